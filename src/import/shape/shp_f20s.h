#pragma once
// The Shapefile converter: one object per import run. It reads the shape, index and
// dBASE files of each layer with its own little-endian reader and writes one F20S file
// set (records, metric, semantics and passport) from all layers.
//
// The converter asks nothing of widgets: choosers and boxes go through a TUserPrompter,
// so a run works headless in tests.

#include <QDate>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/toutputset.h"

class QTextCodec;
class TResFStore;
class TUserPrompter;

// One dBASE field descriptor as the converter keeps it.
struct TDbfField {
    char name[12] = {};    // the 11 name bytes and a zero byte
    char type[2] = {};     // the type character and a zero byte
    uint8_t length = 0;    // descriptor byte 16
    uint8_t decimals = 0;  // descriptor byte 17
    uint16_t code = 0;     // characteristic code of the field; 0 = not imported
    // Visual FoxPro's field flags (descriptor byte 18: 0x01 a system field, 0x02 one
    // that may hold null); 0 in the tables of other writers, where the byte is reserved.
    uint8_t flags = 0;
    // The bits of the record's "_NullFlags" field that tell this field null, and (a
    // Varchar or Varbinary field) shorter than its length; -1 when it has none.
    int16_t nullBit = -1;
    int16_t lengthBit = -1;
};

// One chosen layer (shape file) and what is known of its coordinate system.
struct TShpLayer {
    QString fileName;
    double axialMeridian = -1.0;  // radians
    double falseEasting = -1.0;   // metres
    double spare = -1.0;
    int32_t ellipsoid = -1;   // 1 SK-42, 9 WGS-84, 0 unrecognised spheroid, -1 unknown
    int32_t projection = -1;  // 0 geodetic degrees, 1 Gauss-Kruger, 15 UTM, -1 unknown
    int32_t state = -1;       // -1 unknown, 1 known, 2 found in NAME_SLOI.TXT
    int32_t zone = -1;        // 6-degree zone in Gauss-Kruger numbering
};

// The contents of one shape record as the reader found it. Coordinates are as stored
// (X then Y per point); parts holds NumParts + 1 point indices, the last NumPoints.
struct TShpShape {
    int32_t type = 0;
    std::vector<int32_t> parts;
    std::vector<double> xy;

    int PartCount() const { return parts.empty() ? 0 : int(parts.size()) - 1; }
    int PointCount() const { return int(xy.size() / 2); }
};

class shp_f20s : public QObject {
    Q_OBJECT
public:
    // Field table size and the largest number of parts of one record.
    static constexpr int kMaxDbfFields = 150;
    static constexpr int kMaxParts = 2999;
    // A code page file names its code page on its first line; no more of it is read.
    static constexpr qint64 kMaxCpgBytes = 256;

    explicit shp_f20s(TUserPrompter* prompter, QObject* parent = nullptr);
    ~shp_f20s() override;

    // --- reports --------------------------------------------------------------------
    enum ErrorKind { kOpenError = 0, kReadError = 1, kWriteError = 2 };
    // The error box (title "shp_f20s") and, while the protocol is open, its line.
    void ErrorMessage(int kind, const QString& path);
    void ShowFinished();
    // Opens the run's protocol for appending (UTF-8 text); false when it does not open.
    bool OpenProtocol(const QString& path);
    void CloseProtocol();
    // Appends lines to the protocol while it is open, each ended by a line end. A write
    // that fails closes the protocol after the write error naming it.
    void Protocol(const QStringList& lines);

    // --- technological tables -------------------------------------------------------
    // Reads KL_KODI.TXT, ATRIBUTI_F20S.TXT, SHP_F20S(height).TXT and NAME_SLOI.TXT from
    // the folder. 0, or -1 after the warning naming the first table that did not open.
    int LoadTables(const QString& folder);
    // The folder the store's technological ini file names for the tables, absolute: a
    // relative name is found as the classifier's files are.
    static QString TablesFolder(const TResFStore& resources);

    // --- reading a layer ------------------------------------------------------------
    // Opens the layer's three files, reads the dBASE header and field table and the
    // shape type, and settles the code page of the layer's dBASE text (dbfCodec).
    int OpenShapeFiles(const QString& path);
    // The dBASE part of OpenShapeFiles: opens the table beside the shape file, reads its
    // header and field table and settles its code page. 0, or -1 with the table closed
    // (after the error box when `report`).
    int OpenDbfTable(const QString& shpPath, bool report);
    void CloseShapeFiles();
    // The next record at shpPos: header, shape type and contents; shpPos moves behind
    // it. Types other than Point, PolyLine and Polygon carry no contents. 0, or -1
    // after the read error (counts that do not fit the file are read errors too), or
    // kTooManyParts for a PolyLine or Polygon of more than kMaxParts parts that the
    // file holds whole: nothing is read of it, shpPos is behind it.
    int ReadShapeRecord(TShpShape& shape);
    static constexpr int kTooManyParts = -3;
    // The values of the dBASE record at dbfPos (the byte after its deletion flag),
    // decoded from the layer's code page and simplified; dbfPos moves to the first field
    // of the next record. A number field whose text begins with '*' (dBASE's empty or
    // overflowed number) and a date of zeros (the empty date GDAL, pyshp and fiona write)
    // are empty, as GDAL reads them. Fields of a binary kind give their values as text
    // (BinaryValue); fields not read and system fields are empty (KindOf), and so is a
    // field whose null bit the record's "_NullFlags" sets. A Varchar whose length bit is
    // set holds as many bytes as its last byte says.
    // 0, or -1 after the read error.
    int ReadDbfRecord(QStringList& values);
    // How the bytes of a dBASE field are read: as text (character C and Varchar V,
    // numbers N and F, date D, logical L); as a Visual FoxPro binary value (integer I
    // and currency Y, double B and date-time T in their lengths, 4 and 8 bytes); not at
    // all: the memo kinds, whose bytes are a block number of a memo file the converter
    // does not read (M, General G, Picture P, Blob W, dBASE's binary memo B in a length
    // other than a double's), Varbinary Q, an I, Y or T field of another length, and any
    // other kind, none of which holds a value known; or as a system field (Visual
    // FoxPro's "_NullFlags", type '0', or a field flagged so), never a value and never a
    // characteristic.
    enum class FieldKind { kText, kBinary, kUnread, kSystem };
    static FieldKind KindOf(const TDbfField& field);
    // The value of a Visual FoxPro binary field of the type, from its 4 (I) or 8 bytes:
    // the integer (int32); the currency (int64 ten-thousandths) as an exact decimal; the
    // double as its shortest text; the date-time (Julian day and milliseconds since
    // midnight, int32 each) as "yyyyMMdd hh:mm:ss", the date as dates are stored, to
    // the second. Empty for the empty date-time (day 0), a date-time out of range, or a
    // double that is no number.
    static QString BinaryValue(char type, const char* bytes);
    // After a layer is settled: the line naming the fields of its table that are imported
    // (a characteristic code) and not read (FieldKind::kUnread); empty when none.
    QString UnreadFieldsLine() const;
    // The lines naming the fields of the current table that share one name with another
    // field, and those without a name; none when every field has a name of its own. Each
    // such field keeps its own entry in the settings file (FieldSettingsKey).
    QStringList FieldNameLines() const;
    // The settings file key of field i of a table whose field names are `names`:
    // "attr_Shapefile_" and the simplified name; a name that an earlier field has too, or
    // an empty one, gets "#" and its number among the fields of that name, so that each
    // field has its own characteristic.
    static QString FieldSettingsKey(const QStringList& names, int i);
    // Whether the dBASE record whose values start at `valuesAt` shows the table misread:
    // its first byte is neither ' ' nor the deletion mark '*', or the spare bytes behind
    // its fields are not blanks (a header or field length that does not match the
    // records, whose values would be read shifted). Bytes the file does not hold are the
    // read error's, not this.
    bool DbfRecordMisread(qint64 valuesAt);
    // Whether dBASE record `index` (from 0) of the open table is marked deleted: its
    // first byte '*'. Such a record, and the shape record of the same index, are no
    // longer part of the layer. A record the file does not hold is not marked.
    bool DbfRecordDeleted(qint64 index);
    // The offset of the first field of dBASE record `index` of the open table.
    qint64 DbfRecordValues(qint64 index) const;
    // The code page of a code page file (".cpg"), named on its first line: UTF-8, the
    // Windows and DOS code pages by number alone or behind their usual prefixes ("1251",
    // "CP1251", "windows-1251", "ANSI 1251", "866", "OEM 866", "IBM866", "65001"),
    // "ANSI" and "OEM" (1251 and 866, the Russian systems' own), the ISO 8859 parts
    // ("88595", "ISO 88591", "ISO-8859-5") and the Windows numbers of KOI8 and ISO 8859
    // (20866, 28595), and any other name the text codecs know ("KOI8-R", "Big5").
    // Null for a text that names none, or a code page that does not read ASCII as
    // ASCII, as a dBASE table's numbers, dates and padding are.
    static QTextCodec* CodePageFromCpg(const QByteArray& text);
    // The first line of a code page file's text, without a byte-order mark or the blanks
    // around it: where the code page is named.
    static QByteArray CpgFirstLine(const QByteArray& text);
    // The code page of a dBASE language driver byte (header byte 29): 0xC9 Windows-1251,
    // 0x26 and 0x65 DOS 866; null for any other.
    static QTextCodec* CodePageFromLdid(unsigned char ldid);
    // The code page the current layer's dBASE text is read in: the one its code page file
    // names, else its language driver byte's, else Windows-1251, the set's own. Null
    // before a table was opened (Windows-1251 then).
    QTextCodec* dbfCodec = nullptr;
    // The current layer's code page file, when it has one: its path, the name on its
    // first line, and whether that name is a code page read (dbfCodec then).
    QString cpgPath, cpgName;
    bool cpgKnown = false;
    // Why the last OpenDbfTable refused the table, when its header disagrees with its
    // field table or it has more fields than the field table holds (UnreadLayerLine's
    // reason); empty otherwise.
    QString dbfRefusal;
    // Whether the current layer's text is read as Windows-1251.
    bool TextInWindows1251() const;
    // dBASE bytes of the current layer as text, in its code page. A byte sequence the
    // code page does not read gives U+FFFD.
    QString DecodeDbfText(const char* bytes, int n) const;
    // The file length a shape file's header announces (bytes 24-27, 16-bit words,
    // big-endian), in bytes: of the open shape file, or of the file at a path; -1 when
    // the header cannot be read.
    qint64 AnnouncedLength();
    static qint64 AnnouncedLength(const QString& shpPath);
    // Whether the record at `at` of the open shape file runs past the end of a file that
    // is shorter than its header announces: the file was cut inside (or in front of)
    // that record, and the records before it are all the layer holds.
    bool RecordCutOff(qint64 at, qint64 announced);
    // Bytes of one dBASE record of the open table, as its header gives them: the deletion
    // flag, the field values and any spare bytes behind the last field.
    int DbfRecordLength() const { return dbfRecordLength_; }

    // --- the output set -------------------------------------------------------------
    // Asks the name of the set and creates its four files under temporary names beside
    // the final ones. 0, -1 when cancelled, or -2 when the set cannot be made (a set a
    // map window holds, a folder not to be written): outputRefusal then names the file
    // and the reason, and nothing is left behind.
    int CreateOutFiles(QString& name);
    QString outputRefusal;
    // Asked by CreateOutFiles with the records file of the set named, then with each file
    // of the set, and by WriteNewSettings with the settings file: 0, or the code of a
    // refusal the program gives of its own (a set its window shows, a file a window
    // holds), told as the hold's. Unset, the files the windows hold are refused all the
    // same (RefuseWritingOverHeldFile).
    std::function<int(const QString& records)> refuseOutput;
    // Closes the four files and puts them in place of an old set of the same names:
    // 0, or -1 after the report (the old set then stays as it was).
    int CommitOutFiles();
    int WriteHeader();
    int WriteObjRecord();
    int WriteRamka();
    static int AngleToText(double angle, char* buffer);
    int WritePasport();
    void CloseOutFiles();
    // The records file, and a companion with the given letter (m, h, p), of the set a
    // chosen name stands for: any of the set's suffixes, only its letter, or none
    // (".s16" then); see F20SSetNames.
    static QString OutputName(const QString& chosen);
    static QString OutputCompanion(const QString& recordsPath, char letter);
    // Writes n bytes at offset of an output file through the write limit (the tests'
    // seam of a full disk), gathered with the writes before it when they follow each
    // other; true when all were taken. A write that cannot be gathered writes out the
    // file's earlier ones first, and a failure of theirs is its failure.
    bool Put(FILE* f, long offset, const void* data, std::size_t n);
    // Writes out what Put gathered for the file: true when all of it was written.
    bool FlushOut(FILE* f);
    // FlushOut of the four files; a failure is reported with its file's name.
    bool FlushAll();
    static constexpr std::size_t kOutBufferSize = 1 << 20;
    // Writes n bytes at offset of an output file, straight to the file (no stream
    // buffer, so a failure shows at once): true when all were written.
    static bool WriteOut(FILE* f, long offset, const void* data, std::size_t n);
    // Reads n bytes at offset of an output file: true when all were read.
    static bool ReadOut(FILE* f, long offset, void* data, std::size_t n);

    // --- converting records ---------------------------------------------------------
    // Makes layer k the current one: its coordinate system, zone, false easting and
    // axial meridian (as the extent pass recorded them) drive the conversion. 0, or -1
    // for an index that is not a layer's.
    int UseLayer(int k);
    // Whether TransformPoint has a row for the current layer's system and the output's.
    bool TransformKnown() const;
    // A record's Y (a) and X (b) to the output map point, x east and y north. 0, or -1
    // when the current system has no row (nothing written).
    int TransformPoint(double a, double b, double& x, double& y) const;
    // Converts every record of the open shape file. `progress` (may be empty) gets
    // progressBase plus the read position after each record, as does progressOut.
    // 0 at the end of the file, or in front of a record a cut file ends inside
    // (RecordCutOff); -1 after a reported failure; -2 when the layer's coordinate
    // system has no transform (reported; nothing converted).
    int ReadShapes(const std::function<void(int)>& progress, int& progressOut, int progressBase);
    // Records of the last ReadShapes: those it converts (Null, and those of the layer's
    // shape type), those of any other type, stepped over, those whose dBASE record is
    // marked deleted, left out whatever their type, and Point, PolyLine or Polygon
    // records of a type other than the one the file's header gives the layer, left out:
    // the layer's code and kind were chosen for the header's type.
    // Records of more parts than the converter takes (kTooManyParts) are left out too.
    int32_t recordsRead = 0, recordsSkipped = 0, recordsDeleted = 0, recordsMismatched = 0;
    int32_t recordsTooManyParts = 0;
    // dBASE records of the last ReadShapes that showed the table misread
    // (DbfRecordMisread): their objects were written without the record's values.
    int32_t recordsMisread = 0;
    // After ReadShapes of the open layer: the protocol and box line telling that the
    // layer was not read whole (fewer or more records than its dBASE file holds, a
    // file length other than its header's, records of a type not converted); empty
    // when it was read whole.
    QString ShortfallLine();
    // " Слой <path> не прочитан: ни одна его запись не вошла в модель", with the reason
    // in front of the second half when one is given.
    static QString UnreadLayerLine(const QString& path, const QString& reason = QString());
    // UnreadLayerLine's reason for a layer of a shape type the converter does not take.
    static QString TypeNotConverted(int32_t type);
    // A shape type by its name in the published format ("PointZ", "MultiPoint"); a
    // number the format does not name, as the number.
    static QString ShapeTypeName(int32_t type);
    // Characters of the last ReadShapes' imported values that Windows-1251 lacks: each
    // was stored as '?'. Counted once per dBASE record, however many objects it gave.
    int32_t replacedChars = 0;
    // The protocol line telling replacedChars of the layer; empty when there were none.
    QString ReplacedCharsLine() const;
    // Characters of the last ReadShapes' imported values that the layer's code page did
    // not read (bytes that are no text in it, as Windows-1251 names read as UTF-8): each
    // was stored as '?'. Counted as replacedChars is, and not among them.
    int32_t unreadChars = 0;
    // The line telling unreadChars of the layer, naming the code page and where it was
    // named; empty when there were none.
    QString UnreadCharsLine() const;
    // The line telling that the layer's code page file names no code page read, and the
    // code page the text was read in instead; empty when it names one, or there is none.
    QString UnknownCodePageLine() const;
    // The protocol line telling recordsDeleted of the layer; empty when there were none.
    QString DeletedRecordsLine() const;
    // The line telling recordsMismatched of the layer; empty when there were none.
    QString MismatchedRecordsLine() const;
    // The line telling `count` records of the layer at `path` left out for their parts;
    // empty when there were none.
    static QString TooManyPartsLine(const QString& path, int count);
    // The line telling recordsMisread of the layer; empty when there were none.
    QString MisreadRecordsLine() const;
    // Records of the last ReadShapes that gave no object, a Null shape or one without a
    // point, while their dBASE record holds values: each a feature of the layer left out.
    int32_t recordsEmptyWithValues = 0;
    // The line telling recordsEmptyWithValues of the layer; empty when there were none.
    QString EmptyShapesLine() const;
    // Whether dBASE record `index` (from 0) of the open table holds a value in a field
    // that is not a system field; false for a record the file does not hold whole.
    bool DbfRecordHasValues(qint64 index);
    // Each converts one record already read and returns the number of objects written,
    // or -1 after a reported failure.
    int ConvertPoint(const TShpShape& shape);
    int ConvertPolyLine(const TShpShape& shape);
    int ConvertPolygon(const TShpShape& shape);
    // The object code names a caption layer.
    bool IsCaptionLayer() const;

    // --- attribute mapping ----------------------------------------------------------
    // Builds and writes the current object's semantics; mode 0 ordinary object, 1 outer
    // contour with inner contours, 2 inner contour. 0, or -1 after a reported failure.
    int MakeSemantics(const QString& extra, int mode);
    // Whether a semantics text already holds a height, by the text test of the
    // attribute mapping ("7:", "4:", "6:", or a "1:" other than that of "91:").
    static bool CarriesHeight(const QString& semantics);

    // --- extent, scale and sheet name -----------------------------------------------
    // 0 with mapScale, axialMeridian, sheetName and sheetCode set; -1 after a reported
    // failure (a file that does not open or read, one cut inside its header, coordinates
    // outside the layer's system, or orientation elements that cannot be found); -3
    // when no layer gave a point. noPointLayers gets a line per layer that gave none,
    // naming it and why.
    int ComputeExtentAndSheet(const QStringList& files);
    QStringList noPointLayers;
    // The scale for a geodetic extent of dL by dB radians; -1 for one that is not a number.
    static int ScaleForExtent(double dL, double dB);
    // Names the sheet of a geodetic extent (radians) at a scale: 0, or -1 when no
    // name can be formed. sheetName gets 16 characters, sheetCode 8.
    static int NameSheet(double B1, double L1, double B2, double L2, int scale, char* sheetName,
                         char* sheetCode);
    static constexpr const char* kOrientationError = "Ошибка при определении элементов ориентирования для цм";
    static constexpr const char* kRangeError = " Координаты вне пределов системы координат слоя в файле ";
    static constexpr const char* kProjectionError = "Неверно выбрана проекция исходного шейпфайла";

    // The date written into the header and the passport; the current date when null.
    QDate runDate;

    // --- layer coordinate systems and the layer settings file -----------------------
    // Fills one layer record per file: fileName, and from its projection file (".prj")
    // ellipsoid, projection, zone and state. A spheroid it does not know leaves the
    // layer's system unknown; nothing is carried over from another layer.
    void ReadPrjFiles(const QStringList& files);
    // Reads one projection text into a layer record (the rules of ReadPrjFiles).
    static void ParsePrjText(const QByteArray& text, TShpLayer& layer);
    // The layer name lookups go by whole base names (QFileInfo::completeBaseName).
    static QString LayerBaseName(const QString& path);
    // The NAME_SLOI.TXT entry whose name before "=" is the layer's, up to its "*"
    // (without it); empty when the layer is not predefined.
    QString PredefinedEntry(const QString& baseName) const;
    bool IsPredefined(const QString& baseName) const { return !PredefinedEntry(baseName).isEmpty(); }
    // Index of the first "MySettings" entry of the settings file whose "name_Shapefile"
    // path has the layer's base name; -1 when none.
    int FindSettingsEntry(QSettings& settings, const QString& baseName);
    // The number of "MySettings" entries, bounded by what the file can hold (a line of
    // at least kMinSettingsEntryBytes an entry); a larger count is refused once per
    // file with a box and a protocol line.
    int SettingsEntryCount(QSettings& settings);
    static constexpr int kMinSettingsEntryBytes = 16;
    QStringList refusedSettings;
    // The lines (UnreadLayerLine, with the refusal of the layer's table as the reason) of
    // the layers the settings stage could not read: they get no entry, and a run left
    // with no entry at all tells them rather than an empty settings file.
    QStringList unreadLayers;
    // A layer the settings stage could not settle, as the settings dialog's preparation
    // gave it (-1 its files not read, -2 a shape type not converted): its line among
    // unreadLayers, and for the shape type the protocol line naming it.
    void NoteUnsettledLayer(const QString& path, int prepared);
    // Writes array entry `index` of "MySettings" (the array open for writing) from the
    // converter's answers and layer record k.
    void WriteSettingsEntry(QSettings& settings, int index, int k);
    // Writes the settings file out: true, or false after the box and the protocol line
    // telling that it could not be written (a full disk, a folder not to be written);
    // the file then stays as it was.
    bool SettingsWritten(QSettings& settings);
    // Settings file stage of a run. 0, or -1 after the user ended the run (the
    // protocol lines are written) or the settings file could not be written (told);
    // the records stay for the caller to free.
    int WriteNewSettings(const QStringList& files, class TShpDialogs& dialogs);
    int CompleteFromSettings(const QStringList& files, class TShpDialogs& dialogs);
    // Settles layer k for conversion from NAME_SLOI.TXT or the settings file. 0, or -1
    // when the settings file has no entry for it. The kind of its objects (xarLoc) is
    // always the layer's own: a predefined layer, and an entry that names none, take
    // LayerKind, never the kind of the layer converted before.
    int SettleLayer(int k, QSettings* settings);
    // The kind of the objects of a layer of the shape type: a Point layer's are points
    // ('1'), a PolyLine layer's lines ('2'), a Polygon layer's areas ('3'), the kinds of
    // the code table sections the settings dialog offers for the three shape types.
    static char LayerKind(int32_t type);
    // Reads the systems of the chosen layers from an existing settings file into their
    // records (state 1), as the input dialog does when the file is picked.
    void ReadSettingsSystems(const QString& path, const QStringList& files);
    // The input dialog's choices. Marks predefined layers (state 2), sets settingsMode
    // and tells whether some layer's system is unknown (the combo is then offered).
    // `items` gets the list lines: each path with the system of a known layer.
    bool ClassifyInputFiles(const QStringList& files, QStringList& items);
    // The accepted input dialog: attributes off, the input system given to every
    // record (when offered), the UTM zone text and the output ellipsoid text.
    void ApplyInputChoice(bool withoutAttributes, bool systemOffered, int comboIndex, const QString& zoneText,
                          const QString& outEllipsoidText);
    // The four input systems of the input dialog, in its order.
    static QStringList InputSystems();
    // The settings dialog's preparation: opens and closes the layer to learn its
    // fields and shape type. 0 with the code items and the kind word; -1 when the
    // layer cannot be read; -2 for a shape type other than 1, 3 or 5.
    int PrepareLayerSettings(const QString& path, QStringList& codeItems, QString& kindWord);
    // Lines of a code text, the last one offered even without a line feed.
    static QStringList CodeItems(const QString& codeText);
    // An accepted code item: objCode and xarLoc.
    void TakeCodeItem(const QString& item);
    // Characteristic code of an attribute item ("NAME /123:text"); -1 when the item
    // is not identified (the field's code then stays as it was).
    static int AttributeItemCode(const QString& item);
    // Identifying and its undo on an attribute item's text.
    static QString IdentifyAttribute(const QString& item, const QString& characteristic);
    static QString UnidentifyAttribute(const QString& item);

    // --- the whole run --------------------------------------------------------------
    // Runs the import: tables, file choice, protocol, dialogs, settings, extent, output
    // set and the layer loop. 0 after a completed conversion, -1 otherwise.
    int Convert(const QString& startFolder, const QString& tablesFolder, class TShpDialogs& dialogs,
                const struct TShpProgress& progress);
    static constexpr const char* kRuleLine = "===============================================";

    // --- state of the run -----------------------------------------------------------
    std::vector<TShpLayer> layers;
    int32_t ellipsoid = 1;
    int32_t outEllipsoid = 1;
    int32_t projection = 0;
    int32_t zone = 0;
    double falseEasting = 0.0;
    QString firstFile;
    int32_t dbfFieldCount = 0;
    std::array<TDbfField, kMaxDbfFields> dbfFields{};
    // The field names decoded once when the table is opened.
    QStringList dbfFieldNames;
    QString heightTable;
    QString layerTable;
    QString objCode;
    char xarLoc[2] = {'1', 0};
    QString attrTable;
    QString pointCodes, lineCodes, areaCodes;
    QString maxHeight;
    int32_t dialogAnswer = 0;
    int32_t shapeType = 0;
    int32_t importXar = 1;
    QString settingsPath;
    int32_t settingsMode = -1;
    int32_t mapScale = 0;
    double axialMeridian = 0.0;
    double mapFrameX0 = 0.0, mapFrameY0 = 0.0, mapFrameSin = 0.0, mapFrameCos = 1.0;
    // The geodetic extent of all layers the extent pass found (radians): smallest L
    // and B, largest L and B.
    double geoExtent[4] = {};
    char sheetName[17] = {};
    char sheetCode[9] = {};

    std::unique_ptr<QFile> protocolFile;
    std::unique_ptr<QFile> shpFile, shxFile, dbfFile;
    QString shpName, shxName, dbfName;
    uint32_t shpPos = 0;
    uint32_t dbfPos = 0;
    uint32_t dbfDataStart = 0;
    unsigned char dbfHeader[32] = {};
    unsigned char dbfDesc[32] = {};

    // The output set under its temporary names (CreateOutFiles to CommitOutFiles); the
    // file names below are the final ones, as the messages name them.
    TOutputSet outputs;
    // Test seam: every write into the output set passes it.
    TWriteLimit writeLimit;
    FILE* recFile = nullptr;
    FILE* metricFile = nullptr;
    FILE* semFile = nullptr;
    FILE* pasportFile = nullptr;
    QString recFileName, metricFileName, semFileName, pasportFileName;
    int32_t objNumber = 1;
    uint32_t recPos = 120;
    int32_t metricPos = 0, semPos = 0;
    int32_t metricLen = 0, semLen = 0;
    double objBounds[4] = {};
    double firstPoint[2] = {};
    double lastPoint[2] = {};
    char areaFlag = '0', holesFlag = '0';
    uint8_t contourType = 0;
    int32_t linkNumber = 0;
    int16_t linkAux = 0;
    int32_t protocolOpen = 0;
    // The layer being converted (UseLayer) and its own axial meridian, radians.
    int currentLayer = -1;
    double layerMeridian = -1.0;

    TUserPrompter* Prompter() const { return prompter_; }

protected:
    TUserPrompter* prompter_;
    // Where the open, read and write errors of a run are shown while Convert runs;
    // outside a run they go to the prompter.
    class TShpDialogs* errorShown_ = nullptr;

private:
    // An open input file as the reader sees it: mapped into memory when the system
    // allows, with its size taken once at opening.
    struct InputView {
        QFile* file = nullptr;
        const uchar* data = nullptr;
        qint64 size = 0;
    };
    InputView shpView_, dbfView_;
    std::vector<char> dbfRecord_;  // a record of a dBASE file that is not mapped
    int dbfRecordLength_ = 0;      // the open table's record length (DbfRecordLength)
    // Where the open table's "_NullFlags" field lies among a record's values, and its
    // length; -1 and 0 when the table has none (no field's null or length bit is read).
    int nullFlagsAt_ = -1;
    int nullFlagsLength_ = 0;
    bool protocolMade_ = false;    // the protocol did not exist before this run opened it
    // The position of the last dBASE record whose values were counted for replacedChars.
    int64_t countedRecord_ = -1;
    // The bytes Put gathered for each output file, and where they go.
    struct OutBuffer {
        FILE* file = nullptr;
        long start = 0;
        std::string bytes;
    };
    std::vector<OutBuffer> outBuffers_;
    InputView& ViewOf(QFile* f);
    // The bytes of the open table's field values in one record.
    int DbfFieldBytes() const;
    // The size of an open input file.
    qint64 InputSize(QFile* f);
    // n bytes of an input file at offset: true only when all were read.
    bool ReadIn(QFile* f, qint64 offset, void* buf, qint64 n);
    // Closes and forgets one output file.
    static void CloseOut(FILE*& f);
    // A critical box titled "shp_f20s" and, while the protocol is open, its line.
    void Report(const QString& text);
    // Writes the current object's metric at metricPos and sets metricLen; 0 or -1.
    int WriteMetric(const std::vector<double>& xy);
    // Writes one polygon contour as an object; 0 or -1.
    int WriteContour(const std::vector<double>& xy, char kind, char area, char holes, uint8_t type,
                     int32_t link, const QString& extra, int mode);
    // Writes a frame object's metric, semantics and record; 0 or -1 (reported).
    int WriteFrameObject(const std::vector<double>& xy, const std::vector<double>& geo);
    QDate RunDate() const;
};

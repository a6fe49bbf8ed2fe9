#pragma once
// The SXF converter: one object per import, holding everything the conversion of SXF
// 4.0 and 3.0 files into F20S file sets works on. Its routines are spread over the
// files of this folder by topic (protocol, semantics text, metric, sheet codes and
// frame). It needs no widgets: dialogs and boxes go through a TUserPrompter, the
// progress bar and wait cursor through a TConvertFeedback.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/sxf/sxfstructs.h"
#include "import/sxf/tboundedarray.h"
#include "import/toutputset.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tf20spassportrec.h"

class TUserPrompter;
class TConvertFeedback;

// Line a·x + b·y + c = 0 of one sheet-frame edge, (a, b) its unit normal.
struct TFrameEdge {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

class QKonvSXF_F20M {
public:
    // Bounds of the fixed work buffers.
    static constexpr int kItemBufSize = 512;     // one characteristic item, code and value
    static constexpr int kSemTableSize = 1024;   // fixed characteristics of a code-table row
    static constexpr int kLabelTextSize = 1024;  // joined texts of a label
    static constexpr int kMaxLabelRefs = 1000;   // linked labels of one object
    static constexpr int kGetValueMax = 63;      // characters GetSemCodeValue returns

    // The files to convert, the technological folder of the code tables, the progress
    // display (may be null) and the prompter that answers the converter's questions
    // and shows its boxes (may be null: nothing is shown, questions count as cancelled).
    QKonvSXF_F20M(const QStringList& files, const QString& technologicalFolder, TConvertFeedback* progress,
                  TUserPrompter* parent);
    ~QKonvSXF_F20M();

    QKonvSXF_F20M(const QKonvSXF_F20M&) = delete;
    QKonvSXF_F20M& operator=(const QKonvSXF_F20M&) = delete;

    // ---- Import driver ----
    // Asks the map type, then prepares and converts every file of the list; the number
    // of files that failed (each reported in a box). Files converted from fewer records
    // than their descriptor counts are told in a box too and counted in shortFiles.
    int ConvertFiles();
    // Source, head, passport, output name and set, protocol and code tables of file
    // `index`: 0, or a negative code.
    int PrepareFile(const QString& source, int index);
    // The four output files of the set `path` names (any of its suffixes, or none) and
    // the protocol, each under a temporary name beside its final one: 0 or -1.
    int OpenOutputFiles(const QString& path);
    // The files written for the set `path` names: records, semantics, metric, passport
    // and protocol, each as it lies on disk where a file of its name exists in another
    // letter case (a set copied from Windows is replaced, not doubled).
    QStringList OutputFiles(const QString& path) const;
    // Opens `source` for reading only: 0, or -1 with the reason kept for the box.
    int OpenSource(const QString& source);
    // Puts the written set and its protocol in place of the old files: 0, or -3 (the
    // old set stays as it was, nothing of the new one is left).
    int CommitOutputs();
    // n bytes of the source at pos, with the identifiers of the records marked converted
    // read as -1: true only when all were there.
    bool ReadSource(qint64 pos, void* data, qint64 n) const;
    // Up to n bytes of the file itself at pos: the count read (short only where the file
    // ends), or -1 when the system cannot read it.
    qint64 ReadSourceBytes(qint64 pos, unsigned char* data, qint64 n) const;
    // Marks the record at pos as converted: its identifier reads as -1 from then on.
    // The mark is kept in memory; the source is never written.
    bool MarkRecordDead(qint64 pos);
    // Writes n bytes at pos of an output file: true when all were taken; otherwise the
    // file and the system's reason are kept for the box.
    bool WriteOutput(QFile* file, qint64 pos, const void* data, qint64 n);
    // The final name of an output file (or the protocol) of the set being written.
    QString FinalNameOf(const QFile* file) const;
    // Keeps the file and the system's reason of the first failure of the file.
    void NoteFailure(const QString& file, const QString& reason);
    // The object and characteristic tables of the map kind and scale: 0, or -1.
    int LoadCodeTables();
    // Converts one prepared file into its output set: 0, or a negative code.
    int ConvertFile(int index);
    // One live record at posRecord (head in recHead, characteristics in semSxf) into its
    // object and subobjects: 0, or the negative code the conversion was aborted with.
    int ConvertRecord();

    // ---- SXF head and passport ----
    // 4 for SXF 4.0, 3 for SXF 3.0; -2 read error, -10 wrong structure or edition.
    int CheckHead();
    // Passport and descriptor into the 4.0 layout: 0; -2, -10 or -11.
    int ReadPasport(int format);
    // The layout constants of an edition (3 or 4; other values change nothing).
    void SetFormatConstants(int version);
    // Map kind, real-coordinate flags and projection from the passport, with a box for
    // every finding: 0, or -11 for real coordinates of a projection that cannot be
    // converted (the conversion pass then refuses the file).
    int CheckPasport();
    // An exclamation box through the prompter, when there is one.
    void ShowWarning(const QString& title, const QString& text);

    // ---- Conversion protocol and abort ----
    // Mark bytes EF BB BF at the start of the protocol file, then its head.
    void WriteProtocolHead();
    // "Объект SXF <own> (<key>) -> Объект F20S <number> --- ".
    static QString ProtocolObjectPrefix(const QKonvSXF_F20M& k, int32_t sxfNumber, int f20sNumber,
                                        const QString& key);
    // "    Дата/время формирования:   dd.MM.yyyy HH:mm:ss" at the converter's clock.
    static QString ProtocolDateLine(const QKonvSXF_F20M& k);
    // One line of the protocol; nothing when no protocol is open.
    void WriteProtocolLine(const QString& line);
    // Flushes and closes the protocol: true only when it was written whole (no stream
    // or file error, nothing left unwritten, not empty).
    bool CloseProtocol();
    // The remark line of the current record: its prefix and the text.
    void WriteObjectRemark(const QString& text);
    // The tail of a formed output set: blank, the object count line, blank, date line.
    void WriteProtocolSuccessTail(int objectCount);
    // "Файл SXF прочитан не полностью: прочитано записей <found> из <count> по дескриптору
    // данных" when the file ended before the records its descriptor counts; else empty.
    QString ShortfallLine() const;
    // Writes the failure tail (when the message is not empty), hides the progress,
    // restores the cursor and closes the work files.
    void AbortConversion(QString message);
    // Frees the work buffers, removes empty outputs, closes the source and the rest.
    void CloseWorkFiles();

    // ---- Semantics text and the DOS code page ----
    // Decodes a raw SXF semantics block of `length` bytes into items "code:value/";
    // `length` returns the text's length. False when the block was damaged and the
    // decoding stopped early (a protocol line says why); the items before stay.
    bool SemanticsToText(const char* block, std::string& text, int& length);
    // Position of the item `pattern` ("214:") at the start of the text or after a
    // '/', or -1.
    int FindSemCode(std::string_view text, std::string_view pattern) const;
    // Removes that item with its '/'; lenSemOut becomes the text's length.
    void DeleteSemCode(std::string& text, std::string_view pattern);
    // The item's value (at most 63 characters), its first '.' turned into ',' for the
    // codes read as texts with a decimal comma; nothing when the item is absent.
    std::optional<std::string> GetSemCodeValue(std::string_view text, std::string_view pattern) const;
    // An angle as "[-]DГMMМSSСmmm" (Windows-1251 letters); returns the text's length.
    static int AngleToDmsText(const QKonvSXF_F20M& k, double angle, std::string& text);
    // The "17:" and "19:" corner items of a frame object from count / 2 + 1 points of
    // each array (count is twice the number of frame segments); returns the length.
    static int FormatFrameCorners(const QKonvSXF_F20M& k, const double* geo, const double* rect, int count,
                                  std::string& text);
    // The leading decimal integer of a text as atoi reads it (blanks, a sign, digits),
    // saturated beyond the 32-bit range at 4294967296 either way.
    static long long LeadingNumber(std::string_view s);
    // The same within int, for codes and template numbers.
    static int LeadingInt(std::string_view s) {
        return int(std::clamp<long long>(LeadingNumber(s), INT32_MIN, INT32_MAX));
    }
    // Code page 866 to Windows-1251, byte by byte.
    static unsigned char Dos866ToWin1251(unsigned char c);
    static void Dos866ToWin1251(const char* source, char* target);
    static std::string Dos866ToWin1251(std::string_view source);

    // ---- Metric conversion and device transform ----
    // Zone number x 1000000 + 500000 of the Gauss-Kruger zone of an axial meridian
    // (radians): what real eastings carry in front.
    static double ZoneOffset(double axialMeridian);
    // Device constants of the file; returns metricFactor (the caller stores it).
    double InitDeviceScale();
    // Rotation and origin of the sheet from two points of its south edge (B, L in
    // radians, west end first), projected by the Krassowsky series on `axial`.
    static void FrameOrigin(const QKonvSXF_F20M& k, double B1, double L1, double B2, double L2, int scale,
                            double& cosine, double& sine, double& x0, double& y0, double axial);
    // FrameOrigin over the least B and the least and greatest L of the frame corners.
    int FrameTransformFromCorners();
    // Value `index` (two a point) of the metric in metricRaw, read as metricType.
    double RawMetricValue(int index) const;
    // The raw device point the sheet's device coordinates are counted from.
    void DeviceOffset(double& dx0, double& dy0) const;
    // The next subobject of a label at posMetric: its head into subHead and subPoints,
    // its points into metricRaw (lenMetricRead), normalised; posMetric moves past them.
    // 0; -2 (the conversion aborted) after a short read; -10 as NormalizeMetric.
    int ReadSubobjectMetric();
    // `count` points of the normalised metric into `points` from point `base` on (room
    // for at least four there): real ones as they are, device ones onto the plane. The
    // number of device points outside the sheet's raw extent, or -10 (with a protocol
    // line) when the metric does not hold them.
    int LabelPointsToPlane(int base, int count);
    // nPoints label points into output coordinates: real Gauss-Kruger points swapped to
    // easting first with the zone dropped, device points by DeviceUnitsToOutput. 0 or -10.
    int LabelPointsToOutput();
    // In place on metricRaw: drops the heights of 3D points and adds up increments.
    // 0; -10 (with a protocol line) when the metric read does not fit the buffer.
    int NormalizeMetric();
    // Normalised device coordinates of nPoints points into `points`; returns the number
    // of points outside the sheet's raw extent, or -10 (with a protocol line) when the
    // record claims more points than its metric holds.
    int DeviceToPlane();
    // Output coordinates of nPoints points into `points`, with the record's extent and
    // end points; returns nPoints x 16. -10 as DeviceToPlane; -11 when real UTM
    // coordinates cannot be brought into the sheet's system (the conversion is then
    // aborted with a protocol line).
    int TransformMetric();
    // The device transform of TransformMetric on points already in normalised device
    // units: 0, or -10 (with a protocol line) for a resolution that gives no scale.
    int DeviceUnitsToOutput();
    // recOut's extent and first and last point from the nPoints output points.
    void FillExtentAndEnds();

    // ---- Sheet codes, scale checks and the output name ----
    // 2 with `scale` set for a valid dotted or compact topographic sheet code, else -1.
    static int CheckNomenclature(const char* code, int& scale);
    // 0 with `scale` set for a valid overview code (a hyphenated code is rebuilt in
    // place first), else -1.
    static int CheckOverviewCode(char* code, int& scale);
    // 0 with `scale` set for a valid chart code, else -1.
    static int CheckChartCode(const char* code, int& scale);
    // sheetCode, frame corners and axial meridian of a topographic sheet: 0, or -1
    // when no frame outline follows from the code.
    int PrepareTopoSheet();
    int PrepareOverviewSheet();
    int PrepareChartSheet();
    // Town plans (map kinds 4 and 5): sheetCode from the first frame corner.
    int SheetCodeFromPoint();
    int SheetCodeFromPoint2();
    // The proposed output file name: a plain file name (base name plus extOut).
    QString MakeOutputName() const;

    // ---- Sheet frame corners and the frame object ----
    // Outline of the sheet `code` (dotted or compact) at `scale` into `points` as B, L
    // pairs in degrees, nCorners segments and a closing point, and its axial meridian
    // in degrees. 0; -1 (no outline, nCorners 0) for a scale and multiplicity the
    // outline table does not cover.
    static int FrameCornersFromCode(const char* code, int scale, double& axial,
                                    TBoundedArray<double, 512>& points, int& nCorners);
    // Record, metric and semantics of the sheet-frame object from frameRect and
    // frameGeo; the caller has set recOut's number. 0, or -1 without an outline.
    int MakeFrameObject();

    // ---- Object code and characteristic tables ----
    // Indexes linesKtiObj and linesKtiKhar (8-bit copies keyed by SXF key and by
    // characteristic header); the look-ups call it themselves when the tables changed
    // size, the loader calls it after reading them.
    void IndexCodeTables();
    // codeF20S, kindF20S and semTable for keySxf: 0 found; -1 no rule; -2 a line of the
    // key without '='; -3 such a line without '*' on its left side.
    int FindObjectCode();
    // The F20S code and value of one SXF characteristic (8-bit texts): 0 translated;
    // -1 no header for the code; -2 the first header beginning with the code is
    // another's; -3 no line for the value; -4 the value has no correspondence.
    int FindCharacteristic(std::string_view code, std::string_view value, std::string& outCode,
                           std::string& outValue);
    // Reshaping code 0 to 5 of keySxf.
    int SpecialCodeKind() const;

    // ---- F20S output records ----
    void SetRecordDefaults();
    // recOut's link, shade, text style, order and auxiliary code fields to none.
    void ClearRecordLinks();
    void SetClassDigit();
    void MarkPlaneDigit();
    // Blanks trimmed at both ends and every run of white space inside made one blank
    // (ASCII white space only, so Windows-1251 letters stay as they are).
    static void NormalizeSemantics(std::string& text);
    // 0, or -3 after a failed write (the conversion is aborted).
    int WriteObject();
    int WriteHeader();
    int WritePasport();

    // ---- Object metric, frame contact and parameter objects ----
    // Output points of the main contour with extent, end points, closed flag and frame
    // contact; bytes of output metric (16 a point), or a negative code of the
    // transform (-10, -11).
    int ConvertObjectMetric();
    // Edge lines of the frame outline; the last edge closes the outline to its first point.
    void BuildFrameEdges();
    // Byte 15 of recOut from `count` coordinates of points (normalised device units). 0.
    int CheckFrameContact(int count);
    // An extra object carrying one projection parameter as item 19: 0, or -3.
    int WriteParameterObject(const QString& code, double value);

    // ---- Label links and characteristics of one object ----
    // Appends the numbers of every "218:" item of semSxf to labelRefs; links beyond its
    // capacity are refused with one protocol line. The number of links appended.
    int CollectLabelRefs();
    // Keeps the entries of labelRefs that name a label linking back to the record.
    void CheckLabelLinks();
    // semOut from semSxf through the characteristic table: 0, or -2 after an abort.
    int ConvertCharacteristics();

    // ---- Label objects ----
    // A label's texts, its boxes (four points a part) and text kind: output metric
    // bytes; -2 after a read failure (aborted); -10 (with a protocol line) for a part
    // claiming more points than its metric holds.
    int ConvertLabelMetric(int format);
    // A label template's box from all its contours, its words, the characteristics
    // read from them and item 179: 64, or -2 after a read failure (aborted); -10 (with a
    // protocol line) for a contour claiming more points than its metric holds.
    int ConvertTemplateLabel(int format);
    // Characteristics of template value220 from the label's words, appended to semOut.
    void RecoverCharacteristics();
    // Item 179 of template value220 from the words or the characteristics; item 9 goes
    // when it is appended.
    void BuildLabelTemplate();
    // Appends the words of a text to labelWords: the metric rule, or with `item9` the
    // rule of item 9 ('|' a separator too, '&' to '|' dropped from template 27 on, the
    // first blank ending the scan from template 29 on in SXF 4.0).
    void SplitLabelWords(std::string_view text, bool item9, int format);

    // ---- Fields ----
    TUserPrompter* parentWindow = nullptr;              // answers the choosers, shows the boxes
    std::unique_ptr<QFile> fileKti;                     // the code table being read
    std::unique_ptr<QFile> fileSxf;                     // the source, read only
    std::unique_ptr<QFile> fileProtocol;                // conversion protocol, write-only text
    std::unique_ptr<QFile> fileS, fileH, fileM, fileP;  // output records, semantics, metric, passport
    QTextStream protocol;                               // on fileProtocol
    TConvertFeedback* progressBar = nullptr;
    QStringList listFiles;
    int nFiles = 0;
    QString nameSxf;
    QString dirKti;
    QString dirOut;
    int ktiScale = -1;
    QString extOut;
    std::string semSxf;                    // per file: decoded characteristics of the record
    std::string semOut;                    // per file: output semantics of the object
    std::vector<char> semRaw;              // per file: raw characteristics bytes
    std::vector<unsigned char> metricRaw;  // per file: raw metric of the record
    int16_t metricElemSize = 2;
    char metricType = 's';
    std::vector<double> points;  // per file: output points, x, y pairs
    int16_t subHead = 0, subPoints = 0;
    std::vector<QString> linesKtiObj;
    std::vector<QString> linesKtiKhar;
    int32_t lenPasport = 0, lenDescriptor = 0, lenRecordHead = 32, identSxf = 0, versionSxf = 0, identDat = 0;
    int formatSxf = 4;
    TF20SObjRec recOut;
    TF20SObjRec recRef;
    TF20SHeader headOut;
    TF20SPassportRec pasportOut;  // the second record is encoded from it
    TSxfRecordHeader recHead;
    TSxfDescriptor descriptor;
    TSxfPassport pasport;
    QString codeF20S;
    QString codeSxf;
    char kindF20S = 0;
    char locSxf = 0;
    QString keySxf;
    int maxMetricLen = 0, maxSemLen = 0, maxSemOutLen = 0;
    int lenSemSxf = 0;
    int lenMetricRead = 0;
    int lenMetricPlain = 0;  // bytes of two-value points after NormalizeMetric
    int lenSubMetric = 0;
    int sizeMOut = 0, lenMOut = 0;
    int sizeHOut = 0, lenSemOut = 0;
    int ownerNumber = 0;
    int nSubObjects = 0;
    int firstSubNumber = 0;
    QString pathSxf;
    QString pathOut;
    std::string itemBuf;                   // bounded by kItemBufSize
    std::string semTable;                  // bounded by kSemTableSize
    TBoundedArray<double, 512> frameGeo;   // B, L pairs; the last pair repeats the first
    TBoundedArray<double, 512> frameRect;  // x (north), y (zoned east) pairs, likewise
    double axialMeridian = 0.0, parallel1 = 0.0, parallel2 = 0.0;
    double frameX0 = 0.0, frameY0 = 0.0, frameSin = 0.0, frameCos = 1.0;
    TBoundedArray<double, 256> framePoints;  // sheet outline, x, y pairs
    TBoundedArray<TFrameEdge, 256> frameEdges;
    int scale = 0;
    int frameObjNumber = 0;
    int nFramePoints = 0;
    int nCorners = 0;
    std::array<char, 17> sheetCode{};
    unsigned char mapKind = 0;
    unsigned char userMapKind = 0;
    QString protocolLine;
    int16_t specialKind = 0;
    qint64 posMetric = 0, posRecord = 0, posSem = 0;
    int nPoints = 0;
    int lenLabelText = 0;
    int codeResult = 0;
    int16_t linkMode = 0;
    int value220 = 0;
    double textScale = 1.3;
    static constexpr int kMaxLabelWords = 64;
    static constexpr int kMaxWordLength = 63;
    std::vector<std::string> labelWords;  // at most kMaxLabelWords of kMaxWordLength
    int nLabelWords = 0;
    bool labelWordsCut = false;  // the protocol has said that words were dropped or cut
    int16_t labelHeight = 0;
    std::string labelText;  // bounded by kLabelTextSize
    int refObjNumber = 0;
    std::array<char, 16> refKey{};
    int nLabelRefs = 0;
    TBoundedArray<uint32_t, kMaxLabelRefs> labelRefs;
    TBoundedArray<uint32_t, kMaxLabelRefs> labelPos;
    qint64 resumePos = 0;
    char mainPass = 1;
    int16_t deviceKind = 0;
    int deviceResolution = 1;
    double metricFactor = 1.0;
    int16_t deviceOriginX = 1024, deviceOriginY = 2048;
    double boundsSxf[4] = {};
    char objOutsideSheet = 0;
    qint64 sizeSxf = 0;

    // Indexes of the tables, built once per load (see IndexCodeTables).
    std::vector<std::string> ktiObj8, ktiKhar8;                     // 8-bit copies of the tables
    std::unordered_map<std::string, std::vector<int>> ktiObjByKey;  // "code*l" -> lines, in order
    std::unordered_map<std::string, int> ktiKharByPrefix;           // "@..." prefix -> first line
    size_t ktiIndexedObj = size_t(-1), ktiIndexedKhar = size_t(-1);
    // Own number and position of every record, by own number and then position (the
    // first record of an own number first).
    std::vector<std::pair<int32_t, qint64>> recordByOwnNumber;
    bool recordsIndexed = false;  // cleared when a new file opens

    // Driver state: the code tables' file name last loaded, the projection refusal of
    // CheckPasport, and the output sets written in this run (never overwritten).
    QString ktiTableName;
    bool projectionRefused = false;
    QStringList writtenOutputs;
    bool batchCancelled = false;  // the output folder of a batch was not chosen
    // The sources of a batch passed over because an output file of theirs exists, each
    // with the file in the way ("source (file)"): told once, in the box at the end.
    QStringList skippedSources;
    bool sourceSkipped = false;  // the file being prepared is one of them
    // Records the first pass found of those the descriptor counts (it stops at the count).
    int recordsFound = 0;
    int shortFiles = 0;  // files of the run converted from fewer records than counted
    // The map type answered for the run, kept for tests and the shell.
    QString mapTypeAnswer;

    // The output set under its temporary names (OpenOutputFiles, CommitOutputs): the
    // records, semantics, metric and passport files, then the protocol.
    TOutputSet outputs;
    // Test seam: every write into the outputs and the protocol passes it.
    TWriteLimit writeLimit;
    // The write buffer of each output file (tests make it 0, so that every write goes
    // to the disk as it comes).
    qint64 outputBuffer = TLimitedFile::kDefaultBuffer;
    // The two windows the source is read through (ReadSource): each read of the file fills
    // one whole, the one used least recently.
    static constexpr qint64 kSourceWindow = qint64(1) << 17;
    static constexpr qint64 kSourceWindowBack = qint64(1) << 13;  // bytes before the read
    struct TSourceWindow {
        std::vector<unsigned char> bytes;
        const QFile* file = nullptr;  // the file they came from
        qint64 at = 0;                // the file position of bytes[0]
        qint64 size = 0;              // bytes held; 0 for none
        quint64 lastUse = 0;
    };
    mutable TSourceWindow sourceWindows[2];
    mutable quint64 sourceClock = 0;
    // The positions of the records marked converted, in ascending order (MarkRecordDead).
    std::vector<qint64> deadRecords;
    // Why the file being converted failed, for the box: the abort text, the file
    // concerned and the system's reason.
    QString failureMessage, failureFile, failureReason;
    // The output set is one a map window holds: the file and the reason are all there
    // is to tell, nothing about the source.
    bool outputHeld = false;

    // The clock of the protocol's date line (tests fix it).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Asked first about the passport of the set a file is converted into, then about each
    // file of the output: 0, or the code refusing it (the shell says kErrMapShownHere for
    // a set its active window alone shows, where the hold would blame another window, and
    // for a file that window holds). Unset, the files the windows hold are refused all
    // the same (RefuseWritingOverHeldFile).
    std::function<int(const QString& passport)> refuseOutput;
};

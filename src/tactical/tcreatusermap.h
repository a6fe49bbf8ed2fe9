#pragma once
// The writer of new, empty user-map file sets: the records, metric and semantics files
// with a header record (record 0) and the frame object (record 1) outlining the area,
// and the passport companion the user sees (x.ppc, x.pvc).
//
// A set is made over the area of a region passport (CreateFiles) or beside a map shown
// in a window (CreateEmptyFiles: from a region's region record, else from the map's
// bounds, geodetic corners and scale). The records are written field by field in
// little-endian order at fixed offsets. Both write the new set whole under temporary
// names beside the files it replaces (those of an old set of the name, found in any
// letter case) and rename it over them one by one only when every file is on the disk:
// a failure before that leaves an old set byte for byte and no temporary behind. Boxes
// go through the prompter given at construction; without one nothing is shown and a
// question counts as "no".

#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>

class TMap;
class TObj;
class TSetHold;
class TPasportReg0;
class TResFStore;
class TUserPrompter;

// Whether a user map of `fileName` is drawn with the tactical sign set: ".PPC|.ppc" found
// past the name's first character, the dots matching any character ("map_ppc.pvc"
// counts too), as the opening of a user map has always read it.
bool NeedsTacticalSignSet(const QString& fileName);
// Reads the tactical sign set into `store` where it lacks its library or its table: 0,
// or the store's negative code, `text` then what the user is told ("Не  найдена
// библиотека знаков ОТО  " or "Не  найдена таблица соответствия знаков ОТО  " and the
// kind of the file missing). Without a store, 0.
int LoadTacticalSignSet(TResFStore* store, QString* text);

// A copy of text with one 8-bit (Windows-1251) character appended, or put in front.
QString AppendChar(QString text, char c);
QString PrependChar(char c, QString text);

class TCreatUserMap {
public:
    // own: the hold of the one map whose set the writer may replace, the user map of the
    // window it writes for (null: none). Any other set a map of the program, or of
    // another copy of it, holds is refused, the sheets of the window's own maps included.
    explicit TCreatUserMap(TUserPrompter* prompter = nullptr, TSetHold* own = nullptr)
        : prompter_(prompter), own_(own) {}
    virtual ~TCreatUserMap() = default;

    // The set of a new user map over the region of `passport` (a ".rag" file); `name`
    // is the chosen file name on entry and the created map's passport on return, as it
    // lies on disk (DerivedName). `kind` gives the extension when the chosen name gives
    // none of a user map (5: ".ppc", else ".pvc"); value1 and value2 go to header bytes
    // 112 and 116. False, with an old set of the derived name as it was, when the chosen
    // name has no base name (told), the passport is not a region passport or cannot be
    // read, that set is held by a map other than `own` (told before anything is asked),
    // the user declines to replace it, the passport companion cannot be copied, or a
    // file of the set cannot be made or written (the box names the file and the reason).
    // Files of the set the user agreed to replace already (AgreeToReplace) are not asked
    // about again; the others that exist are, every one named.
    bool CreateFiles(QString passport, QString& name, int kind, int value1, int value2);

    // The files a save chooser's question named and the user agreed to replace.
    void AgreeToReplace(const QStringList& files) { agreed_ = files; }

    // Record 0 from a region record, at offset 0; false when the write fails.
    bool WriteHeader(FILE* records, const TPasportReg0& region);
    // The frame object (record 1) with its metric and corner text, projected from the
    // region record's geodetic corners; false when a write fails.
    bool WriteFrameObject(FILE* records, FILE* metric, FILE* semantics, const TPasportReg0& region);

    // The records, metric and semantics files of a new user map at `path` (and its
    // passport companion when `path` is not one of those), with header and frame object
    // taken from `source`: a region (its region record) or a vector or user map (its
    // bounds, geodetic corners, scale and coordinate system). A source without bounds
    // gets a header only. False without a source (with a message), for a region whose
    // first sheet has no file name, a path without a dot, or a file of the set that
    // cannot be made or written (with a box naming the file and the reason; an old set
    // at the path stays as it was). `tactical` changes nothing.
    // `written`, when given, takes the path the map opens by: the passport as the set has
    // it on disk.
    bool CreateEmptyFiles(QString path, TObj* source, bool tactical, QString* written = nullptr);
    // The same set written into files already open, empty, for reading and writing: the
    // records, metric and semantics files and, when given, the passport companion. Each
    // is flushed; false when the source gives no set or a write fails (what was written
    // stays for the caller to discard).
    bool WriteEmptySet(TObj* source, FILE* records, FILE* metric, FILE* semantics, FILE* passport);

    // The passport of the user-map set a chosen name gives: its folder, "/", its base
    // name and the passport extension. A chosen extension of a user-map set, of either
    // kind, gives that set (the passport's letter in place of a member's: "u2.hpc" gives
    // u2.ppc, "d.SVC" gives d.PVC); any other extension, or none, is not the set's own
    // and `fallbackExtension` is added ("u2.s06" is no user map). The base name is the
    // name up to its first dot when `cutAtFirstDot` ("my.map.ppc" and "u3.txt" give
    // my.ppc and u3.ppc), else the whole name before a set's extension ("u3.txt" gives
    // u3.txt.ppc). Empty for a name with nothing before that (".ppc").
    static QString DerivedName(const QString& chosen, const QString& fallbackExtension, bool cutAtFirstDot = true);
    // The files of the set DerivedName gives, as they lie on disk, the passport first:
    // what a new set of that name replaces. None for a name that gives no set.
    static QStringList SetFilesOf(const QString& chosen, const QString& fallbackExtension, bool cutAtFirstDot = true);
    // What the user is told of a new set the hold refuses (`code`): "Не выполнено", the
    // reason and the set's file as it lies on disk (FileOnDisk), one to a line.
    static QString RefusalText(int code, const QString& file);
    // A sheet file name read from a passport names a file in the passport's own folder
    // only: not empty, no "/" or "\", and not "." or "..".
    static bool IsPlainFileName(const std::string& name);

private:
    // The region record of a region source (whose first sheet names its file), or the
    // map of a vector or user map source; false for any other source.
    static bool SourceOfSet(TObj* source, const TPasportReg0** region, const TMap** map);
    // The header, the frame object over the region and the final header fields.
    bool WriteRegionSet(FILE* records, FILE* metric, FILE* semantics, const TPasportReg0& region, int value1,
                        int value2);
    // The frame object from five map points (x east, y north) and its corner text.
    bool WriteFrameRecord(FILE* records, FILE* metric, FILE* semantics, const double points[10],
                          const std::string& cornerText);
    // Record 0 read back and completed: name, highest number, file sizes, caller values.
    bool FinishHeader(FILE* records, FILE* metric, FILE* semantics, const std::string& name, int lastNumber,
                      int value1, int value2);
    void Warn(const QString& text);
    // Whether the set of `records` may be written whole by this writer; told why not.
    bool SetAllowed(const std::string& records);
    // Whether the files `finals` of a new set may replace what lies at their names: when
    // none exists, or the caller's own question covered `confirmed`, the name it passes,
    // and the set that name opens; else only after a "yes" to a question naming every
    // existing one, in the spelling found (ConfirmReplacing). Without a prompter, no.
    // Never over a file a window shows that is no set's (a region's passport, a raster's
    // world file, a document): told why, before any question.
    bool ReplacingAgreed(const QString& confirmed, const QStringList& finals);
    // The last frame could not be projected from the region's corners (a damaged record).
    bool frameRefused_ = false;

    TUserPrompter* prompter_ = nullptr;
    TSetHold* own_ = nullptr;
    QStringList agreed_;
};

#pragma once
// The region-passport worker: builds a region passport (".rag") from F20S sheets.
//
// The main window creates one worker per passport action, runs one operation on it and
// deletes it. Everything the user is asked or told goes through a TUserPrompter and a
// TMeridianInput, so every operation runs headless under test. The outcome of each
// sheet is appended to "report_load.txt" in the first sheet's folder.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TF20SHeader;
class TF20SPassportRec;
class TMeridianInput;
class TNameListInput;
class TPassportFile;
class TPasportReg0;
class TPasportReg1;
class TUserPrompter;

// The frame outline of one sheet: the frame object's points in the sheet's own plane
// coordinates, and the sheet's axial meridian (radians).
struct TSheetFrame {
    std::vector<double> Points;  // x, y pairs
    double Losqk = 0.0;
};

class TCreatPasportReg {
public:
    // Longest folder and file name a sheet record holds (each field keeps its zero byte).
    static constexpr int kMaxFolderBytes = 263;
    static constexpr int kMaxNameBytes = 63;

    // settingsPath: the per-user settings file holding the remembered "NameMap".
    // The prompter and the inputs are borrowed; a null meridian input keeps the proposed
    // meridian, a null name-list input chooses nothing.
    TCreatPasportReg(const QString& settingsPath, TUserPrompter* prompter, TMeridianInput* meridian,
                     TNameListInput* names = nullptr);
    virtual ~TCreatPasportReg();
    TCreatPasportReg(const TCreatPasportReg&) = delete;
    TCreatPasportReg& operator=(const TCreatPasportReg&) = delete;

    // The whole creation dialogue: sheets, passport name, records, meridian, log.
    void CreateReg();

    // Every operation writes its passport whole under a temporary name of its own in the
    // passport's folder and puts it in the old one's place only when it is complete, so
    // a failure (a full disk, a folder that cannot be written) leaves the old passport
    // byte for byte.

    // Attaches sheets of the passport's folder that it does not hold yet. 1 done (also
    // when nothing was chosen); -1 no passport chosen; -38 the passport or the new one
    // does not open; -2 its region record cannot be read; -69 the file chosen is no
    // region passport (it is left as it is); -3 the new passport cannot be written.
    int AddZapReg();
    // Removes chosen sheets. Removing every sheet deletes the passport. 1 done (also when
    // nothing was chosen); -1 no passport chosen; -38 the passport or the new one does
    // not open; -2 a record cannot be read; -69 the file chosen is no region passport (it
    // is left as it is); -3 the new passport cannot be written or put in place.
    int DeleteZapReg();
    // Shows a critical box with the text of a failed operation's result, and the passport
    // it concerns with the system's reason when a passport could not be opened or
    // written; a cancelled choice (-1) and success show nothing.
    void ShowResult(int result);
    // The text of a failed result: its message, and the passport file and the system's
    // reason when a failure was noted.
    QString FailureText(int result) const;

    // The chosen passport path, empty when cancelled.
    QString ChoosePasportFile();
    // Appends the sheet file names (8-bit, as the records hold them) of the open
    // passport's sheet records, in record order. False when a record cannot be read.
    bool GetZapNames(std::vector<std::string>& names);
    // Adds the frame of a sheet a record names to FrameList. 1, or -35, -36, -37 when
    // the sheet's records, metric or semantics file does not open, -2 when its header
    // cannot be read.
    int ReloadSheetFrame(const TPasportReg1& record);

    // Checks the first sheet, asks for the passport name and creates the passport with
    // its region record, left open in FileReg. 1 created; 0 the user cancelled; a
    // negative code otherwise.
    int CreatePasportFile(const QString& firstSheet);
    // Fills PasportReg from the first sheet's header and first passport record.
    void FillRegionRecord(const TF20SHeader& header, const TF20SPassportRec& passport);

    // Checks one sheet against the region and appends its sheet record to FileReg.
    // 1 appended; a negative code when refused (nothing changed then).
    int AddZap(const QString& sheetFile);

    // Finds the sheet's frame object among its first `objectCount` records: the first
    // record with a non-zero number and code 14000000. Fills the record's frame number,
    // bounds and corners (when the frame's semantics carry "19:") and appends the frame
    // outline to FrameList. The files are records, metric, semantics, passport; the
    // records are read from offset 120. False when no frame is found or the frame's
    // metric or semantics lie outside their files. *hasCorners tells whether "19:" was
    // read.
    bool ReadSheetFrame(FILE* records, FILE* metric, FILE* semantics, FILE* passport, int objectCount,
                        double losqk, TPasportReg1& record, bool* hasCorners = nullptr);

    // Settles the region's axial meridian (mode 0 asks, with the proposal midway between
    // the sheets' meridians; modes 1 and 2 keep it) and the region rectangle from the
    // frames re-projected into it (modes 0 and 2 rebuild it, mode 1 only grows it).
    // Consumes FrameList. False, nothing changed, when FrameList is empty.
    bool SetLosqk(int mode);

    // Derives CodeEllipsoid and CodeProjection from the region record.
    void SetCodesFromRegion();

    FILE* FileReg = nullptr;
    int32_t CountMaps = 0;
    QString NameReg;
    TPasportReg0* PasportReg = nullptr;
    QString NameSetParam;
    std::vector<TSheetFrame> FrameList;
    int32_t CodeEllipsoid = 1;
    int32_t CodeProjection = 1;
    // Whether the running operation has given the region its geodetic corners yet: the
    // first sheet with corners copies its own, later ones widen them.
    bool RegionCornersSet = false;
    // Tests: the new passport's writes fail after this many bytes (negative: never).
    long long PassportWriteLimit = -1;
    // The passport file a failed operation could not open or write, and the system's
    // reason; empty when none.
    QString FailedFile;
    QString FailReason;

protected:
    TUserPrompter* Prompter = nullptr;
    TMeridianInput* Meridian = nullptr;
    TNameListInput* Names = nullptr;

private:
    // The files of the sheets' folders by their names in lower case, listed once per
    // operation to match the height matrices' names ignoring case.
    std::map<QString, QHash<QString, QString>> FolderListings;
    // The block the records files are read through.
    std::vector<unsigned char> RecordBlock;
    // The new passport while an operation writes it; FileReg is its stream then.
    std::unique_ptr<TPassportFile> NewPassport;

    // Widens the region's geodetic corners by a sheet record's corners.
    void WidenRegionCorners(const TPasportReg1& record);
    // Closes FileReg when open; a new passport not yet put in place is removed.
    void CloseRegionFile();
    // Starts the new passport `target` as FileReg (copying `old` into it when given):
    // 1, or, with the failure noted, -38 when it cannot be created and -3 when the copy
    // fails.
    int StartNewPassport(const QString& target, FILE* old = nullptr);
    // Writes the region record at offset 0 of the new passport and puts it in place of
    // the old one. False, with the failure noted and the old passport as it was, when
    // anything fails.
    bool CommitNewPassport();
    // Notes the passport file a failure concerns and the system's reason.
    void NoteFailure(const QString& file, const QString& reason);
    // Before a sheet's set is read: what a whole write of it that was cut left is undone
    // (and the user told so). 0, or the code refusing the sheet, with the failure noted:
    // the undo failed, or another copy of the program is writing the set.
    int TakeBackCutWrite(const std::string& sheet);
};

// The sheet key of a file name: the character after its last '.' replaced by 's'.
std::string SheetKey(const std::string& name);

// The base name of a sheet file: its file name up to the first '.'.
QString SheetBaseName(const QString& path);

#pragma once
// Loading a map sheet or a whole region of sheets into the object tree, as the map-load
// thread runs it. A region's sheets are read in parallel by a team of worker threads.
//
// The loaders know nothing of windows: what they need of the window that asked for the
// load comes in a TLoadHost, and what they report goes out through its callbacks.

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

struct TSheetShortfall;
class TF20Map;
class TObj;
class TReg;
class TResFStore;

// What a load needs of the window that started it.
struct TLoadHost {
    // Per-user settings file (ini format) holding "pr_visualisation"; empty: none.
    std::string SettingsPath;
    // Called with each new progress count, on the worker threads, in any order.
    std::function<void(int)> Progress;
    // Called once, on the load thread, when a region could not be loaded; the window
    // shows it on the GUI thread (queued), never from here.
    std::function<void(const QString& title, const QString& text)> Critical;
    // Worker threads for a region's sheets: 0 one per processor; never more than sheets.
    int Threads = 0;
    // Asked before each sheet of a region, on the worker threads: true skips the
    // sheets not yet begun (the load is being abandoned). Empty: never.
    std::function<bool()> Interrupted;
    // Called on the load thread as the load ends, once for each file it could not write
    // (the load report cut short by a full disk, a sheet's set it could not carry to the
    // region's meridian): the words the user is told, naming the file and why
    // (WriteFailureText). The window shows them on the GUI thread (queued).
    std::function<void(const QString& text)> Unwritten;
};

// The settings key of the reader's restyle flag.
inline constexpr const char* kRestyleKey = "pr_visualisation";

// Whether a map read has something to show: bounds of some width and height. A map
// without is refused by the window, and the sheet reader writes nothing into its set.
bool HasDrawnExtent(const TObj& map);

// Reads one sheet from its passport file name (8-bit path). The new map (the caller
// owns it), or null; result is 1, or the negative code of the failure.
TF20Map* LoadSheet(const TLoadHost& host, const std::string& fileName, TResFStore* store, int& result);

// Reads every sheet of a region built from its passport. The region, or null when none
// of its sheets could be read (result negative); sheets that failed in reading are
// removed, sheets whose files did not open stay empty. A region without sheets is
// handed back with result 1. The report goes to "report_load.txt" beside the passport.
TReg* LoadRegion(const TLoadHost& host, TReg* region, const std::string& fileName, TResFStore* store, int& result);

// What of a sheet could not be read, in the words of the load report: the path (when
// given), the objects declared and loaded, and "Не все объекты загружены  "; empty when
// nothing is missing.
QStringList SheetShortfallLines(const TF20Map& sheet, const QString& path);
// The objects declared and loaded, and "Не все объекты загружены  ", as those lines say.
QStringList ObjectCountLines(int declared, int loaded);

// Which files of a set are damaged and how, one line each naming the file: the records
// file cut inside its header, or short of records it declares; metric or characteristics
// files ending before blocks their records claim. `bareShown`: objects whose
// characteristics are missing are shown without them (a user map). Empty for a whole set.
QStringList SetDamageLines(const TSheetShortfall& damage, bool bareShown);
// The same for the set of the passport `path` as its files are now, followed by the
// objects declared and whole ("Объявлено …", "Загружено …", "Не все объекты загружены");
// empty when the set is whole.
QStringList DamagedSetLines(const std::string& path, bool bareShown);

// The sheets a region record declares but its passport holds no whole record for, in
// the words of the load report ("Нет записи карты 3 в паспорте района"); empty when
// every declared sheet has its record.
QString RegionMissingRecordsLine(const TReg& region);

// The path of a region's sheet: its name in the sheet record joined to the region's
// folder. Empty when the name is empty, absolute or climbs out of the folder with "..":
// a region passport must not lead the loader (which writes into the sheets it reads) to
// files outside its folder.
std::string RegionSheetPath(const std::string& regionFolder, const std::string& sheetName);

// Raises the process's limit of open files to at least `wanted` where the hard limit
// allows; never lowers it. The limit in force afterwards.
long RaiseOpenFileLimit(long wanted);

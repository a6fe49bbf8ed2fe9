#pragma once
// The reader of F20S sheet sets: opens a sheet's files, reads the whole sheet into a
// TF20Map (records only; points stay on disk until needed), styles its objects from
// the classifier, carries a sheet on another axial meridian over to the region's, and
// writes changed display attributes back into the records files. It keeps the load log
// "report_load.txt" in the folder of the map it was made for.
//
// One reader may serve several worker threads at once, each reading its own sheet:
// every ReadMap works on plane lists of its own, log lines are written whole under the
// reader's lock, and the classifier tables are indexed once for all of them.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RegionReport;
class TClassStyleIndex;
class TF20Map;
class TObj;
class TResF;
class TResFStore;
class TSignStyle;
class TVObj;

class TFileF20S_v6 {
public:
    // The plane codes, names and identifiers of a classifier's plane list.
    struct PlaneLists {
        std::vector<std::string> Codes;
        std::vector<std::string> Names;  // Windows-1251, as model strings are
        std::vector<std::string> Idents;
    };

    // A reader without a log.
    TFileF20S_v6();
    // A reader with a log in the folder of mapPath.
    explicit TFileF20S_v6(const std::string& mapPath);
    ~TFileF20S_v6();
    TFileF20S_v6(const TFileF20S_v6&) = delete;
    TFileF20S_v6& operator=(const TFileF20S_v6&) = delete;

    // Opens the records, metric and semantics files of the set and checks the version:
    // 1, or -35, -36, -37 (a file does not open), -2 (header unreadable), -9 (not "06").
    int Open(const std::string& path, TF20Map& map);
    // Reads the whole sheet: the number of object records read (> 0), or a negative
    // code: -2 no records or a read failure, -3 a write failure, -22 no resource store
    // or no plane list, -1 a metric that cannot be carried to the region's meridian.
    // regionMeridian (radians) <= 0 keeps the sheet's own meridian.
    int ReadMap(const std::string& path, TF20Map& map, double* regionMeridian, bool restyle);
    // The plane list of the store into the reader's lists: the number of codes (1 to
    // 149), or 0.
    int ReadPlaneList(TResFStore& store, bool tactical);
    static int ReadPlaneList(const TResFStore& store, bool tactical, PlaneLists& out);
    // The rows of the tactical object table.
    static QStringList ReadTacticalTable(const TResF* table);
    // The style of a user-map object from the tactical object table; true when a row
    // matched.
    static bool ApplyClassifierStyle(TVObj& obj, const QStringList& rows);
    // The style fields of an object from the cells of its tactical object table row (at
    // least 12): library kind, shape, sign number, colour, detail level, order, name.
    static void SetTableFields(TVObj& obj, const QStringList& cells);
    // The width byte of a value of characteristic 19 (the line kind); 0 when unlisted.
    static uint8_t WidthOfLineKind(int value);
    // Writes the changed display attributes of the objects of a map (types 5 and 8) or
    // of every sheet of a region into their records: 1, or -35.
    int WriteBackAttributes(TObj& mapOrRegion);

    // The reader's lists: those of the sheet read last.
    PlaneLists LastPlaneLists() const;

    bool LogOpen() const;
    // Appends one whole line to the log (when it is open).
    void Log(const QString& line);
    // The files the reader could not write (its log, a sheet's set), each in the words
    // the user is told (WriteFailureText), in the order met.
    QStringList WriteFailures() const;
    // tr() in the reader's context.
    static QString tr(const char* text);

    // The text attributes of a tactical caption by its font code, supplied by the
    // tactical subsystem; without it user-map captions keep the table's style.
    using FontOfTypeFn = std::function<void(int fontCode, TSignStyle& style)>;
    static void SetFontOfType(FontOfTypeFn fn);
    // Tests: called before each member of a partly shared set is given a copy of its own
    // (with its number from 0), where the tests stop a copy of the program as a kill does.
    static void SetPartingStepForTest(std::function<void(int)> step);

private:
    const TClassStyleIndex* IndexOf(const TResF* table);
    int WriteBackMap(TF20Map& map);
    void NoteWriteFailure(const QString& text);

    std::unique_ptr<RegionReport> log_;
    bool logFailureNoted_ = false;
    QStringList writeFailures_;
    mutable std::mutex lock_;
    PlaneLists lists_;
    std::map<const TResF*, std::unique_ptr<TClassStyleIndex>> indexes_;
};

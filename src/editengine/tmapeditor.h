#pragma once
// The edit engine of one map window: every change to map objects that the window's
// edit modes ask for, with its undo journal, groups and clipboard.
//
// Objects are changed copy-on-write: a changed object is inserted as a new copy under
// a new number, stored in the map's files (or kept in memory for a memory-only map)
// and the source is marked deleted; undo turns these marks back. The dependents of an
// object (captions through item 18, subordinate parts through item 91, group members
// through item 98) get new copies with it. All operations answer 1 (or a count) for
// success, 0 for nothing done and a negative TErrorCode on failure.
//
// The engine keeps no pointer to a map between calls: a journal record names its
// maps by a key that is compared, never followed.

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QVector>

#include "model/f20sfiles.h"
#include "model/tpnt.h"
#include "model/trectd.h"
#include "model/tsignstyle.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TMap;
class TMtr;
class TObj;
class TPlane;
class TResFStore;
class TVObj;

// What the engine has to tell the user itself; the window supplies a box, tests a
// recorder. Without one the messages are dropped.
class TEditNotifier {
public:
    virtual ~TEditNotifier() = default;
    // A warning with an OK button ("Объект в группе").
    virtual void Warning(const QString& title, const QString& text) = 0;
    // A question with the buttons "Да" and "Нет", "Нет" the default and the escape:
    // true for "Да".
    virtual bool Confirm(const QString& title, const QString& text) = 0;
};

// The classifier code, kind and semantics given to an object created by hand.
class TNewSemantic {
public:
    TNewSemantic() = default;
    virtual ~TNewSemantic() = default;
    std::string code = "31140000";
    char kind = '2';
    std::string semantics;  // stored text, no leading "/"
};

// One object of a template: classifier code, kind letter, font, eleven style values,
// semantics without the items that name other objects, and points relative to the
// template's reference point.
struct TShablonObj {
    std::string code;
    std::string kindLetter;
    std::string fontName;
    uint8_t libraryKind = 0;
    uint8_t colourIndex = 0;
    uint8_t width = 0;
    uint8_t minDetail = 0;
    uint8_t fontResource = 0;
    uint8_t scaleRatio = 0;
    int16_t auxCode = 0;
    int16_t heightValue = 0;
    int16_t signNumber = 0;
    uint8_t styleFlags = 0;
    uint8_t fontCode = 0;
    std::string semantics;
    std::vector<std::pair<double, double>> points;
};

// Trims a semantics text after its last "/" (storage padding or an unfinished item);
// a text without "/" becomes empty.
void CutSemTail(std::string& text);

// The items of an intersection point added to a working text: the height with two
// decimals as item 4 (when given and the text has none), the zoned X and Y in whole
// metres joined by a blank as item 117, and "4" as item 120.
void AddCrossPointItems(std::string& text, double X, double Y, const double* height);
// The caption text (item 179) of an owner's working text: ">", X, "<", Y, "=", H from
// items 117 and 4; empty without item 117.
std::string CrossPointCaptionText(const std::string& ownerText);

// The identity of a map as a journal record keeps it: the address is only compared
// with maps the caller hands in, never followed, together with the file name and the
// sheet index, so that a record of a map that was closed is not applied to another.
struct TMapKey {
    const TMap* Address = nullptr;
    std::string FileName;
    int32_t SheetIndex = 0;

    static TMapKey Of(const TMap* map);
    bool Matches(const TMap* map) const;
    bool IsSet() const { return Address != nullptr; }
};

// The kind of a journal record of a style step ("Масштаб +", "Масштаб -").
inline constexpr int32_t kOtkatStyle = 4;

// One record of the undo journal.
struct TOtkatRec {
    int32_t firstNumber = 0;   // made live again; the object stepped (kind 4)
    int32_t secondNumber = 0;  // made live (kind 1) or deleted (kinds 0 and 3)
    int32_t thirdNumber = 0;   // deleted
    int32_t sheetIndex = 0;    // the map's sheet number in its region; 0 for a lone map
    int32_t kind = 0;
    // The map of each number (they differ for a paste across maps).
    TMapKey firstMap, secondMap, thirdMap;
    // Kind 4: the object before the step and as the step left it: its style, its
    // characteristics block (the text, in a map kept in memory) and its record.
    struct StyleState {
        TSignStyle style;
        uint32_t semOffset = 0;
        uint32_t semLength = 0;
        std::string semText;
        bool hasRecord = false;
        TF20SRecordBytes record{};
        static StyleState Of(const TVObj& obj);
    };
    StyleState styleBefore, styleAfter;
};

// An object named by its map, its plane's code and its number, looked up again when it
// is used: a map closed, a plane cleared or an object gone in the meantime leaves
// nothing dangling, the name just no longer resolves.
struct TObjRef {
    TMapKey map;
    std::string planeCode;
    int32_t number = 0;

    static TObjRef Of(const TVObj* obj);
    // The object among the maps given (a region's sheets are looked at too), or null.
    TVObj* Resolve(const std::vector<TObj*>& maps, TMap** mapOut = nullptr) const;
};

// One clipboard entry: the source object and whether it was copied (1) or cut (0).
struct TBufObj {
    TObjRef source;
    uint8_t copyFlag = 1;
};

// Item codes of the dependent links, as searched in a working text.
inline constexpr const char* kItemParts = "/91:";
inline constexpr const char* kItemCaption = "/18:";
inline constexpr const char* kItemGroup = "/98:";

// Group bits of TVObj::LinkFlags.
inline constexpr uint8_t kGroupHead = 0x80;
inline constexpr uint8_t kGroupMember = 0x40;

// Removes the first item of code (given as "/98:") with its value, keeping the "/"
// before it, and appends code (without its "/"), the numbers joined by "," and "/"
// when the list is not empty.
void SetSemIntList(std::string& text, const std::string& code, const std::vector<int>& numbers);

// The working text of an object: its stored semantics cut after the last "/" with a
// "/" in front ("/" when it has none).
std::string WorkingText(const TVObj& obj);
// A working text as it is stored: without its leading "/".
std::string StoredText(const std::string& working);

class TMapEditor {
public:
    using Selection = QVector<TObj*>;
    using Points = QVector<QPointF>;

    explicit TMapEditor(TResFStore* store);
    ~TMapEditor();
    TMapEditor(const TMapEditor&) = delete;
    TMapEditor& operator=(const TMapEditor&) = delete;

    // The eight options of section OPTIONS of the options file (defaults for missing ones).
    void ReadOptions();
    // The text size of a new caption.
    double CaptionTextSize() const { return FontHeight + 30; }

    // Undo journal.
    // A record of three numbers of one map, keyed to that map: the undo looks for them
    // there and nowhere else.
    void PushOtkat(const TMap* map, int first, int second, int third, int kind);
    // A record with the map of each number.
    void PushOtkat(const TOtkatRec& rec);
    // A record of a style step of the object in its map: the state before it is given,
    // the state after it is the object's now.
    void PushStyleOtkat(const TMap* map, const TVObj& obj, const TOtkatRec::StyleState& before);
    // The sheet index of the newest record; -1 for an empty journal.
    int PeekOtkat() const;
    // The newest record, or null.
    const TOtkatRec* NewestOtkat() const;
    int JournalSize() const { return int(journal.size()); }
    // Undoes the newest record on the map it was written for, which must be one of
    // `maps` (the maps the window holds; a region's sheets are looked at too). 1 done;
    // 0 for an empty journal; -7 when its map is not among them or an object to make
    // live is gone, -70 when a stepped style has been changed since: that record is
    // dropped.
    int Otkat(const std::vector<TObj*>& maps);
    int Otkat(TMap* map);

    // Gives the dependents of an object that got a new copy (numbers oldNumber to
    // newNumber) new copies, shifted by (x, y) map units or, with rotate, turned by
    // angle about the scene point (x, y); newText gets the new lists. A negative
    // result when a copy cannot be stored.
    int RelinkDependents(TMap* map, int newNumber, int oldNumber, double x, double y, double angle,
                         int rotate, std::string ownerText, std::string& newText);

    // Moving, rotating and re-layering.
    int MoveObjs(const Selection& selection, Points points);
    // The angle of the vector from point 1 (the centre) to point 3; a level vector
    // (same scene row) turns by its x length taken as degrees.
    int RotateObjs(const Selection& selection, Points points);
    static constexpr double kDegreesPerRadian = 57.29577951308238;
    // Turns by an explicit angle (radians) about the scene point centre.
    int RotateObjs(const Selection& selection, QPointF centre, double angle);
    // 1 when the objects not yet in the target layer were transferred, 0 when none was
    // (every one was in it already, or none is in the map any more), -34 without a
    // target layer. The source layers' bounds follow their live objects.
    int MoveToActiveLayer(TMap* map, const Selection& selection, TPlane* plane);

    // Groups.
    bool FindGroupHead(TMap* map, std::string memberText, int& headNumber, std::string& headText);
    int CreateGroup(const Selection& selection);
    int InsertIntoGroup(const Selection& selection, const Selection& picked);
    int RemoveFromGroup(const Selection& selection);
    // 1 when a group was dissolved or a member released, 0 for an object in no group.
    int Ungroup(const Selection& selection);
    // Replaces the list by copies of the head and members of its first object's
    // group. The entries it held are not freed (the caller may hold them elsewhere, as
    // the window does its current object); the copies put in are the caller's.
    int ExpandToGroups(Selection& list);
    int TransferLinks(TVObj* first, TVObj* second, TVObj* merged, std::string& text);

    // Creating, deleting and gathering objects.
    int CreateObjFromPoints(TMap* map, std::vector<TPnt> points, const TNewSemantic& ns);
    int DeleteObjs(const Selection& selection);
    int FindUserObjsInRegion(TMap* map, const TRectD& rect, Selection& out);
    int CollectObjsInRegion(TMap* map, const TRectD& rect, const double* outline, int outlineLength,
                            std::vector<std::pair<TVObj*, int>>& hits);
    void SelectObjsOfOneType(TMap* map, std::string code, char kind, Selection& out);

    // Intersection points with their captions. AddCrossPoint answers 1 when the point
    // was added, 0 when the scene point lies outside the map, -5 when the map's
    // parameters convert no coordinates, or the negative code of a failed store (then
    // neither the point nor its caption stays live).
    int AddCrossPoint(TMap* map, QPointF scenePoint, QVector<TMtr*> matrices);
    // Adds to a working text the height of the first matrix that has one at the point
    // (item 4, when the text has none), the zoned coordinates (117) and item 120. 1, or
    // -5 when the map's parameters convert no coordinates (text unchanged).
    int FillCrossPointSem(TMap* map, QVector<TMtr*> matrices, TPnt point, std::string& text);
    // Captions the live object owner in its plane; captionNumber receives the
    // caption's number. 1, or the negative code of a failed store (no caption made).
    int CreateCaption(TVObj* owner, std::string ownerText, int& captionNumber);

    // Object input from text files (UTF-8; "$" items, "@" record parts, one point a
    // line). CreateObjsFromTextFile makes one object per record in the active plane;
    // ReadPointListsFromTextFile appends one point list per record. 1, or -1 (no active
    // plane, a file that does not open, is empty or holds no "$"), -5 (unknown
    // coordinate kind, or map parameters that convert nothing), -32 (a short record,
    // header, point line or degree-minute-second field), -9 (a coordinate that is no
    // number), or the negative code of a failed store; the objects and lists of the
    // records before a failing one stay.
    int CreateObjsFromTextFile(TMap* map, const QString& fileName);
    int ReadPointListsFromTextFile(TMap* map, const QString& fileName, std::vector<std::vector<TPnt>>& lists);
    // The same from the file's bytes.
    int CreateObjsFromText(TMap* map, const QByteArray& bytes);
    int ReadPointListsFromText(TMap* map, const QByteArray& bytes, std::vector<std::vector<TPnt>>& lists);

    // Templates. SaveShablon answers 1, or -3 when the file could not be written (the
    // old file then as it was, *reason saying why);
    // ReadShablonIni the number of objects read, or -1 for a file that does not open,
    // or -9 (nothing read) when it counts more objects or points than its bytes can
    // hold; CreateObjFromShablon 1, or -1 without an active plane or for a missing,
    // unreadable or foreign template (no objects), or -9 for a damaged one.
    int SaveShablon(const Selection& selection, const QString& fileName, QString* reason = nullptr);
    static void CollectShablonObjs(const TVObj& object, std::string text, const std::vector<double>& points,
                                   double refX, double refY, TShablonObj& record);
    static int WriteShablonIni(const QString& fileName, const std::vector<TShablonObj>& records,
                               QString* reason = nullptr);
    static int ReadShablonIni(const QString& fileName, std::vector<TShablonObj>& records);
    int CreateObjFromShablon(TMap* map, QPointF point, const QString& fileName);

    // Clipboard. Fills it from a selection: the live objects of the selected copies
    // (for a cut looked up in the whole map, for a copy in the copy's plane); a copy
    // without plane ends the filling. The number of entries.
    int FillClipboard(const Selection& selection, bool copy);
    // Pastes copies of the entries' sources into the map's active plane, the lower
    // left corner of their common extent on the scene point (the null point: in
    // place). Sources are looked up among `maps` and the target map. 1 when only
    // copies were pasted, 0 when a cut was, -1 without an active plane, or a negative
    // code of a failed store.
    int PasteObjs(TMap* map, const std::vector<TBufObj>& entries, QPointF point,
                  const std::vector<TObj*>& maps = {});

    // Point finding on a scene point list (the window's point-editing handlers); they
    // touch no object.
    static void FindNearestSegment(const Points& points, QPointF point, double& x, double& y, int& index);
    static void FindNearestVertex(const Points& points, QPointF point, int& index, double& distance);
    static void FindVertexInRadius(const Points& points, QPointF point, int& index, double& radius);
    static void InsertVertex(const Points& points, QPointF point, double& x, double& y, int& index);

    // Metric edits of one object: reversal and the quick-scale write-back in place;
    // thinning (mode 0) or smoothing, and the write-back of an edited point list, by a
    // metric replacement with an undo record. Thinning that removes no point, and an
    // edited point list that is the object's own, store nothing and give 0.
    int ReverseDirection(const Selection& selection);
    int ApplyScaledMetrics(const Selection& selection, const QVector<Points>& pointLists);
    int FilterObj(const Selection& selection, double value, int mode);
    int ApplyEditedMetric(const Selection& selection, Points points);
    // Stores the points as a new copy of src (plane code of the plane, or src's own
    // with keepSourceCode), its dependents relinked, src deleted, one undo record
    // (src, 0, copy, kind 1). -26 for fewer than two points, nothing changed.
    int ReplaceMetric(TVObj* src, const std::vector<double>& points, bool keepSourceCode = false);

    // Line surgery.
    int JoinLines(const Selection& selection, Points points);
    int SplitLine(const Selection& selection, Points points);
    int ExtendLine(const Selection& selection, Points points);
    int ShortenLine(const Selection& selection, Points points);
    int ReplaceSection(const Selection& selection, Points points);
    int ReplaceByTrajectory(const Selection& selection, Points points);

    // Union of the two selected areas, through the bridge polygon when points are
    // given: each outline of the overlay that is at least half as large as both areas
    // together and holds both is stored as a copy of the first, with its undo record,
    // and both areas are deleted. 1, also when no outline passed (then nothing
    // changed: the journal did not grow); a negative code on failure (the outlines
    // stored before it stay).
    int UniteAreas(const Selection& selection, Points points);

    void SetNotifier(TEditNotifier* notifier) { notifier_ = notifier; }

    // Quick-edit state of the map window.
    int32_t gripIndex = -1;
    int32_t vertexIndex = -1;
    double frameDX = 0, frameDY = 0;
    double fixedX = 0, fixedY = 0;
    double refX = 0, refY = 0;

    // Options.
    double FilteringCenz = 0.5;
    double SmoothingCenz = 5;
    double MatchingCenz = 40;
    double CenzPrim = 0.5;
    double CenzFind = 4;
    double FontHeight = 48;
    double FontHeightMax = 96;
    double FontHeightMin = 16;

    TResFStore* resStore = nullptr;  // borrowed
    std::deque<std::unique_ptr<TOtkatRec>> journal;
    std::vector<int32_t> touchedNumbers;
    // The map of each touched number, index for index: numbers are the map's own, so a
    // number alone does not name an object of a window that holds several maps.
    std::vector<const TMap*> touchedMaps;
    std::vector<TBufObj> clipboard;
    std::vector<TObjRef> pastedObjs;

    // Steps of the copy-on-write protocol, shared by every operation that keeps an
    // undo record.
    struct CopyResult {
        TVObj* copy = nullptr;
        int result = 1;
    };
    // A clone of src inserted at the end of plane under a new number, its plane code
    // set; src keeps its number.
    static TVObj* InsertCopy(TVObj* src, TPlane* plane);
    // Stores a new copy of src with the points; src's dependents are relinked (shifted
    // by (x, y) or turned by angle about the scene point (x, y)), its semantics are
    // `text` (a working text, updated by the relinking), src is deleted and an undo
    // record (src, 0, copy, kind 1) is written. On failure the copy is withdrawn and
    // src stays live.
    CopyResult ReplaceObject(TMap* map, TVObj* src, const std::vector<double>& points, std::string text,
                             double x, double y, double angle, int rotate);

private:
    // Empties the touched numbers and their maps.
    void ClearTouched();
    // Notes a touched object: its number in its map.
    void Touch(const TMap* map, int32_t number);

    TEditNotifier* notifier_ = nullptr;
};

// Marking objects live and deleted in memory and in their records, following the
// links of 91, 18 and 98 one level (each listed object that map holds).
int MakeObjectLive(TMap* map, TVObj* obj, bool followLinks, bool checkSemLength);
int DeleteObject(TMap* map, TVObj* obj, bool followLinks);
// Steps of the protocol shared by the operations: the mark of one object (live: its
// number back in its record); a copy that could not be finished marked deleted in
// memory and in its record, so that no live duplicate of its source remains; an
// inserted copy taken out of its plane again and freed; a fresh copy stored with its
// points and stored semantics (the clone's semantics block, its source's, is cleared
// first so that the object agrees with the record written).
int MarkObject(TVObj* obj, bool live);
void Withdraw(TVObj* copy);
void RemoveCopy(TVObj* copy);
int StoreCopy(TVObj* copy, const std::vector<double>& pts, const std::string& stored);
// The whole metric of an object as x, y doubles.
std::vector<double> ReadAllMetric(const TVObj& obj);
// Turns map points about the scene point (cx, cy) by angle (radians): each point goes
// to the map window's scene through the map's view transform, is turned there and
// comes back.
void RotateScenePoints(const TMap* map, std::vector<double>& pts, double cx, double cy, double angle);
// The maps among the nodes, a region's sheets in its place.
std::vector<TMap*> ExpandMaps(const std::vector<TObj*>& maps);
// The map that holds a selected copy's plane, or null.
TMap* MapOfPlane(const TPlane* plane);
// The code refusing a write into the map (or into the map of any object of a selection),
// else 0: kErrReadOnlyMap for files that could only be opened for reading, the reason of
// a map carried in memory alone, kErrMapChangedElsewhere for a map whose set another
// window has written since. Every operation that writes asks first, before it changes
// anything in memory, so that memory and files never disagree.
int RefuseReadOnly(const TMap* map);
int RefuseReadOnly(const QVector<TObj*>& selection);
// Grows the bounds of the object's plane, map and region by the object's own: a pick
// looks for objects only inside their map's bounds, so an object edited beyond them
// would not be found again.
void ExtendOwnerBounds(const TVObj* obj);
// Recomputes the bounds of the plane and of its map from their live objects, as a sheet
// read again from its files has them: objects deleted since stretch them no longer. A map
// with no live object left keeps its bounds, so that its window keeps its place.
void RecalcLiveBounds(TPlane* plane);
// The same for every plane of the map, then the map.
void RecalcLiveBounds(TMap* map);
// The sheet index of a map (its passport's position), 0 for a lone map.
int SheetIndexOf(const TMap* map);

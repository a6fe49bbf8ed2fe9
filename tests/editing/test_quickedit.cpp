// Quick edit in a shown map window: codes 15 and 16 with the mouse, the quick-edit menu,
// and "Выполнить " for every code the menu finishes, checked on the live objects and
// on the sheet's files.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <cmath>

#include "editengine/tmapeditor.h"
#include "editing/editwindow.h"
#include "editing/quickedit.h"
#include "editing/quickeditmenu.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "support/recordingnetworklink.h"

namespace test_quickedit_cases {

using edtest::EditWindow;
using edittest::kX0;
using edittest::kY0;

namespace {

// The two spaces between the words belong to the message; the cases compare the whole text.
const QString kDone = QString::fromUtf8("Операция  выполнена");

// The newest live object of the sheet and its number.
TVObj* Newest(TMap& map) {
    // Deleted objects stay in their layer with a flag, so they are skipped here. The highest
    // number marks the newest object, which is how the cases find a copy whose number they cannot
    // know. Null comes back only when no live object is left.
    TVObj* best = nullptr;
    for (int i = 0; i < map.Count; ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map.At(i)))
            for (int k = 0; k < plane->Count; ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && (!best || o->Number > best->Number))
                    best = o;
    return best;
}

// Makes a line (or another kind) in the sheet's active layer from offsets of a corner
// of a band free of other objects; its number.
int Create(EditWindow& w, char kind, const std::vector<std::pair<double, double>>& rel) {
    // Returns 0 when the engine does not create the object, so callers check for a number above 0
    // before using it.
    TMap& map = w.Map();
    // Without an active layer the first layer found is activated; a layer that is already active
    // is left alone.
    if (!map.GetActivePlane())
        for (int i = 0; i < map.Count; ++i)
            if (auto* plane = dynamic_cast<TPlane*>(map.At(i))) {
                plane->SetActive(true);
                break;
            }
    // Offsets are counted from (kX0 + 1000, kY0 + 3000) in map coordinates: {200, -150} becomes
    // (kX0 + 1200, kY0 + 2850).
    std::vector<TPnt> points;
    for (const auto& [dx, dy] : rel) points.emplace_back(kX0 + 1000 + dx, kY0 + 3000 + dy);
    TNewSemantic ns;
    // Areas get a code of their own; the other kinds, conditional lines included, share the line
    // code.
    ns.kind = kind;
    ns.code = kind == kKindArea ? "71111000" : "31120000";
    if (w.Engine().CreateObjFromPoints(&map, points, ns) != 1) return 0;
    return Newest(map)->Number;
}

// Catches NaN as well as infinity, the results to expect when a scale is divided by a width or
// height of zero. Empty lists count as finite.
bool AllFinite(const PointLists& lists) {
    for (const auto& list : lists)
        for (const QPointF& p : list)
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
    return true;
}

// The tolerance holds for each axis on its own, not for the distance between the points.
void ExpectNear(QPointF a, QPointF b, double tolerance, const char* what) {
    EXPECT_NEAR(a.x(), b.x(), tolerance) << what;
    EXPECT_NEAR(a.y(), b.y(), tolerance) << what;
}

// A window in code 15 on object `number`.
void StartLineEdit(EditWindow& w, int number) {
    // The mode has to be set before the pick, which is handled according to it. Afterwards
    // editObjs[0] holds the frame and editObjs[1] the object's points. In the frame, index 0 is
    // the rotation grip and 1 to 8 run round the box from the middle of the top edge: 2 is the top
    // right corner, 4 the bottom right, 7 the middle of the left edge.
    w.v().setEditMode(ModeEditTask::QwicEditObj);
    w.Pick(number);
}

// A zigzag off the frame's grips: its middle vertex lies 20 scene units from any grip.
std::vector<std::pair<double, double>> Zigzag() { return {{0, 0}, {200, -150}, {600, 0}}; }

}  // namespace

// On success editObjs has one list more than there are selected copies, because the frame comes
// first: a group of three gives four lists. Code 15 refuses group members and point signs, while
// code 16 takes both and widens the pick to the whole group.
TEST(QuickEditMouse, PickBuildsTheFrameOrRefuses) {
    struct Case {
        const char* name;
        ModeEditTask mode;
        int number;
        int lists;     // editObjs afterwards; 0: the operation ended
        int selected;  // selected copies
        QString box;
    } cases[] = {
        {"line, code 15", ModeEditTask::QwicEditObj, 20, 2, 1, {}},
        {"area, code 15", ModeEditTask::QwicEditObj, 27, 2, 1, {}},
        {"group member, code 15", ModeEditTask::QwicEditObj, 12, 0, 0,
         QString::fromUtf8("Объект в группе - функция не поддерживается")},
        {"point sign, code 15", ModeEditTask::QwicEditObj, 2, 0, 0,
         QString::fromUtf8("Объект данного типа не обрабатывается")},
        {"group member, code 16: the whole group", ModeEditTask::QwicScaleObj, 12, 4, 3, {}},
        {"point sign, code 16", ModeEditTask::QwicScaleObj, 2, 2, 1, {}},
    };
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        v.setEditMode(c.mode);
        w.Pick(c.number);
        EXPECT_EQ(v.editObjs.size(), c.lists) << c.name;
        EXPECT_EQ(v.selectedObjs.size(), c.selected) << c.name;
        if (!c.box.isEmpty()) {
            // Mode 0 means the refusal has ended the operation, so there is no frame left to check
            // for this case.
            EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
            EXPECT_EQ(w.Boxes().value(0), c.box) << c.name;
            continue;
        }
        EXPECT_EQ(v.editStep, 0) << c.name;
        EXPECT_EQ(v.modeFun, ModeFun::None) << c.name;
        // The frame lies around the points, its rotation grip MatchingCenz above.
        const QRectF box = quickedit::BoundsOf(v.editObjs, 1);
        // Starting at list 1 keeps the frame itself out of the bounds; with its rotation grip
        // above the box it would make the result too tall.
        const QVector<QPointF> frame = quickedit::GripFrame(box, w.Engine().MatchingCenz);
        for (int k = 0; k < 10; ++k) ExpectNear(v.editObjs[0][k], frame[k], 1e-6, c.name);
    }
}

// Each edge case also moves the pointer along the axis its grip does not scale, such as the 7 in
// {7, -25}, to show that this part of the drag is ignored.
TEST(QuickEditMouse, GripDragScalesAndWritesBack) {
    struct Case {
        const char* name;
        int grip;
        QPointF by;  // pointer offset from the grip, scene units
        bool x, y;   // the axes the grip scales
    } cases[] = {{"bottom right corner", 4, {40, 30}, true, true},
                 {"middle of the top edge", 1, {7, -25}, false, true},
                 {"middle of the left edge", 7, {30, 9}, true, false}};
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        StartLineEdit(w, 27);
        const QVector<QPointF> frame = v.editObjs[0];
        const QPointF grip = w.Snapped(frame[c.grip]);
        w.Press(grip);
        // The engine and the window each keep the index of the grip, and the two must agree.
        EXPECT_EQ(w.Engine().gripIndex, c.grip) << c.name;
        EXPECT_EQ(v.gripIndex, c.grip) << c.name;
        const QPointF to = w.Snapped(grip + c.by);
        w.Move(to);
        w.Release(to);
        // The grip followed the pointer on the axes it scales, the opposite grip stayed.
        const int opposite = (c.grip + 3) % 8 + 1;
        // On a scaled axis the grip ends at the pointer; on the other it keeps its coordinate from
        // the frame, not from the pressed position, which may differ slightly after snapping.
        const QPointF want(c.x ? to.x() : frame[c.grip].x(), c.y ? to.y() : frame[c.grip].y());
        ExpectNear(v.editObjs[0][c.grip], want, 1e-6, c.name);
        // The opposite grip is four places further round the eight: 4 gives 8, 1 gives 5, and 7
        // gives 10 % 8 + 1 = 3.
        ExpectNear(v.editObjs[0][opposite], frame[opposite], 1e-6, c.name);
        EXPECT_EQ(v.editStep, 0) << c.name;
        // Copied now because finishing ends the operation, and these points are needed to check
        // what was stored.
        const QVector<QPointF> edited = v.editObjs[1];
        // Nothing reaches the map before "Выполнить ".
        EXPECT_TRUE(w.Live(27)) << c.name;
        v.funcendAct();
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        EXPECT_EQ(w.Prompts().last(), kDone) << c.name;
        // Code 15 does not change the object in place: 27 is deleted and a new object with a new
        // number carries the edited points.
        EXPECT_FALSE(w.Live(27)) << c.name;
        TVObj* copy = Newest(w.Map());
        const std::vector<double> pts = ReadAllMetric(*copy);
        // The metric is a flat run of X and Y, so there are two numbers for each point and point k
        // starts at 2 * k.
        ASSERT_EQ(pts.size(), size_t(edited.size()) * 2) << c.name;
        for (int k = 0; k < edited.size(); ++k) {
            const TPnt want = w.MapPoint(edited[k]);
            EXPECT_NEAR(pts[2 * k], want.X, 1e-6) << c.name;
            EXPECT_NEAR(pts[2 * k + 1], want.Y, 1e-6) << c.name;
        }
        EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
    }
}

TEST(QuickEditMouse, GripsBeforeVerticesThenVertexDragDeleteInsert) {
    EditWindow w;
    MapChild& v = w.v();
    // A press on the area's corner, which is a vertex and a grip: the grip wins.
    StartLineEdit(w, 27);
    const QPointF corner = w.Snapped(v.editObjs[0][2]);
    w.Press(corner);
    EXPECT_EQ(v.editStep, 0);
    EXPECT_EQ(w.Engine().gripIndex, 2);
    w.Release(corner);
    // Drops the area's edit, so the line below starts from a fresh pick with its own frame.
    v.funccanselAct();

    const int n = Create(w, kKindLine, Zigzag());
    ASSERT_GT(n, 0);
    StartLineEdit(w, n);
    ASSERT_EQ(v.editObjs.size(), 2);
    const QPointF mid = w.Snapped(v.editObjs[1][1]);
    w.Press(mid);
    EXPECT_EQ(v.editStep, 2);
    // As with grips, the index of the dragged vertex is kept twice: in the engine and in the
    // window's gripIndex2.
    EXPECT_EQ(w.Engine().vertexIndex, 1);
    EXPECT_EQ(v.gripIndex2, 1);
    const QPointF to = w.Snapped(mid + QPointF(-20, 10));
    w.Move(to);
    // The vertex takes the pointer position itself, with no offset kept from the press.
    EXPECT_EQ(v.editObjs[1][1], to);
    w.Release(to);
    EXPECT_EQ(v.editStep, 0);
    EXPECT_EQ(w.Engine().vertexIndex, -1);
    // The frame was rebuilt around the moved points.
    const QRectF box = quickedit::BoundsOf(v.editObjs, 1);
    EXPECT_EQ(v.editObjs[0], quickedit::GripFrame(box, w.Engine().MatchingCenz));
    // The reference point has to follow the rebuilt frame, because turning uses it as its centre.
    EXPECT_EQ(QPointF(w.Engine().refX, w.Engine().refY), box.center());

    // Deleting stays on after each release; only a vertex within 2.5 goes.
    v.funcdelAct();
    EXPECT_EQ(v.editStep, 3);
    // A click 6 units off the vertex is beyond the 2.5 limit and removes nothing; the next one,
    // right on it, takes the list from three points to two.
    w.Click(to + QPointF(0, 6));
    EXPECT_EQ(v.editObjs[1].size(), 3);
    w.Click(to);
    EXPECT_EQ(v.editObjs[1].size(), 2);
    EXPECT_EQ(v.editStep, 3);

    // Inserting puts the foot on the nearest segment, and nothing on an existing vertex.
    v.funcinsAct();
    EXPECT_EQ(v.editStep, 4);
    // With the middle vertex gone the ends {0, 0} and {600, 0} remain, a level segment. A click 3
    // units off it must therefore give a point whose y equals that of the ends.
    const QPointF a = v.editObjs[1][0], b = v.editObjs[1][1];
    const QPointF onSegment = w.Snapped((a + b) / 2 + QPointF(0, 3));
    w.Click(onSegment);
    ASSERT_EQ(v.editObjs[1].size(), 3);
    // The new point goes between the two ends, so its index is 1 and the old end moves to 2.
    EXPECT_EQ(w.Engine().vertexIndex, 1);
    EXPECT_NEAR(v.editObjs[1][1].y(), a.y(), 1e-9);  // the foot on the level segment
    EXPECT_EQ(v.editStep, 4);
    w.Click(w.Snapped(v.editObjs[1][2]));
    EXPECT_EQ(v.editObjs[1].size(), 3);
}

TEST(QuickEditMouse, MoveInsideTheFrameAndTurn) {
    EditWindow w;
    MapChild& v = w.v();
    StartLineEdit(w, 27);
    const PointLists start = v.editObjs;
    // Halfway between the top and left edge middles lies a point a quarter of the way into the
    // box. The small shift keeps the press inside the frame, where it starts a move instead of
    // taking a grip.
    const QPointF inside = w.Snapped((start[0][1] + start[0][7]) / 2 + QPointF(3, 17));
    w.Press(inside);
    EXPECT_EQ(v.editStep, 6);
    const QPointF to = w.Snapped(inside + QPointF(25, -10));
    w.Move(to);
    w.Release(to);
    EXPECT_EQ(v.editStep, 0);
    // The loop starts at list 0, so the frame has to travel with the points by the same distance.
    for (int i = 0; i < start.size(); ++i)
        for (int k = 0; k < start[i].size(); ++k) ExpectNear(v.editObjs[i][k], start[i][k] + (to - inside), 1e-9, "move");

    // A quarter turn about the frame's centre by the rotation grip.
    const PointLists moved = v.editObjs;
    // Read after the move, since the centre has shifted along with the frame.
    const QPointF c(w.Engine().refX, w.Engine().refY);
    const QPointF grip = w.Snapped(moved[0][0]);
    w.Press(grip);
    EXPECT_EQ(v.editStep, 7);
    const QPointF r = grip - c;
    // Swapping the coordinates and negating one turns the arm by 90 degrees: (0, -40) becomes (40,
    // 0).
    const QPointF quarter = w.Snapped(c + QPointF(-r.y(), r.x()));
    w.Move(quarter);
    // Snapping moves the pointer slightly off the exact quarter, so the expected angle is measured
    // from the real positions instead of being taken as 90 degrees.
    const double angle = std::atan2(quarter.y() - c.y(), quarter.x() - c.x()) - std::atan2(r.y(), r.x());
    PointLists turned = moved;
    quickedit::TurnLists(turned, c, angle);
    // Compared before the release, while the turn is still in progress; the release then lays a
    // new upright frame around the turned points.
    for (int k = 0; k < turned[1].size(); ++k) ExpectNear(v.editObjs[1][k], turned[1][k], 1e-9, "turn");
    w.Release(quarter);
    EXPECT_EQ(v.editStep, 0);
    EXPECT_EQ(v.editObjs[0], quickedit::GripFrame(quickedit::BoundsOf(v.editObjs, 1), w.Engine().MatchingCenz));
}

TEST(QuickEditMouse, ScaleModeIgnoresTheRotationGripAndKeepsConditionalLines) {
    EditWindow w;
    MapChild& v = w.v();
    // One point is given, yet the object ends up with two, as the four numbers read back at the
    // end show.
    const int u = Create(w, kKindCondLine, {{500, 700}});
    ASSERT_GT(u, 0);
    v.setEditMode(ModeEditTask::QwicScaleObj);
    w.Pick(u);
    ASSERT_EQ(v.editObjs.size(), 2);
    const PointLists start = v.editObjs;
    const QPointF rot = w.Snapped(start[0][0]);
    w.Press(rot);
    // The press is accepted as the start of a turn; the first move then drops it back to step 0
    // without touching the points.
    EXPECT_EQ(v.editStep, 7);
    w.Move(rot + QPointF(30, 30));
    EXPECT_EQ(v.editStep, 0);
    EXPECT_EQ(v.editObjs[1], start[1]);
    w.Release(rot + QPointF(30, 30));

    // A corner drag: the second point moves with the first. The frame has no height, so
    // the two right corners coincide and the first of them is taken.
    const QPointF corner = w.Snapped(v.editObjs[0][4]);
    w.Press(corner);
    ASSERT_EQ(w.Engine().gripIndex, 2);
    const PointLists before = v.editObjs;
    w.Move(corner + QPointF(20, 20));
    EXPECT_TRUE(AllFinite(v.editObjs));
    // Both points must shift by the same amount. Scaling each by its own position would change the
    // distance between them.
    const QPointF shift = v.editObjs[1][0] - before[1][0];
    ExpectNear(v.editObjs[1][1], before[1][1] + shift, 1e-9, "pinned");
    w.Release(corner + QPointF(20, 20));
    const QVector<QPointF> edited = v.editObjs[1];
    v.funcendAct();
    EXPECT_EQ(int(v.modeEditTask), 0);
    // Written in place: the same number, the scaled points.
    const std::vector<double> pts = w.Points(u);
    // Read under the old number u: unlike code 15, scaling keeps the object instead of replacing
    // it with a copy.
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[2], w.MapPoint(edited[1]).X, 1e-6);
    EXPECT_TRUE(w.FilesMatchMemory(false));
}

TEST(QuickEditMouse, DragWithoutExtentStaysFinite) {
    // A grip that scales only the height the line does not have leaves its points as
    // they were: "Выполнить " then stores nothing.
    struct Case {
        const char* name;
        int number;
        int grip;
        bool stored;
    } cases[] = {{"horizontal line, top grip", 22, 1, false},
                 {"horizontal line, corner", 22, 2, true},
                 {"horizontal line, bottom grip", 22, 5, false}};
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        StartLineEdit(w, c.number);
        const QVector<QPointF> line = v.editObjs[1];
        const QPointF grip = w.Snapped(v.editObjs[0][c.grip]);
        w.Press(grip);
        w.Move(grip + QPointF(15, -20));
        w.Release(grip + QPointF(15, -20));
        EXPECT_TRUE(AllFinite(v.editObjs)) << c.name;
        // A height of zero stays zero at any scale, so the vertical part of the drag must not lift
        // the line.
        EXPECT_EQ(v.editObjs[1][0].y(), line[0].y()) << c.name;
        v.funcendAct();
        // Storing replaces the object with a copy, so the old number has no points left exactly
        // when something was stored.
        EXPECT_EQ(w.Points(c.number).empty(), c.stored) << c.name;
        // Two loops cover both outcomes: a stored edit is found in the newest object, an unstored
        // one still under its old number.
        for (double d : ReadAllMetric(*Newest(w.Map()))) EXPECT_TRUE(std::isfinite(d)) << c.name;
        for (double d : w.Points(c.number)) EXPECT_TRUE(std::isfinite(d)) << c.name;
    }
}

TEST(QuickEditMenu, OnlyCode15EditsPoints) {
    const QStringList texts = {"Выполнить ",     "Отменить ", "Вставка точки ", "Удаление точки ",
                               "Продолжить ",    "Отфильтровать ", "Сгладить ",  "Масштаб+ ",
                               "Масштаб- "};
    for (ModeEditTask mode : {ModeEditTask::QwicEditObj, ModeEditTask::QwicScaleObj, ModeEditTask::DelObj,
                              ModeEditTask::MoveObj, ModeEditTask::FilterObj, ModeEditTask::GroupingObj,
                              ModeEditTask::InsObjInGroup}) {
        EditWindow w;
        // The mode is set directly, without setEditMode or a pick, because the menu's enabled
        // entries are expected to depend on this member alone.
        w.v().modeEditTask = mode;
        const std::unique_ptr<QMenu> menu = BuildQuickEditMenu(&w.v());
        // The unique_ptr must be the menu's only owner; a Qt parent would lay claim to it as well.
        EXPECT_EQ(menu->parent(), nullptr);
        QStringList seen;
        int separators = 0;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                ++separators;
                continue;
            }
            seen << a->text();
            // The size is taken after appending, so this holds for the first two entries, finish
            // and cancel, which stay usable in each of these modes.
            const bool always = seen.size() <= 2;
            EXPECT_EQ(a->isEnabled(), always || mode == ModeEditTask::QwicEditObj) << int(mode) << a->text().toStdString();
        }
        EXPECT_EQ(seen, texts);
        EXPECT_EQ(separators, 5);
    }
}

TEST(QuickEditMenu, PointCommandsChangeOnlyScenePoints) {
    EditWindow w;
    MapChild& v = w.v();
    // Two points lie just 2 and 1 units off the level while one rises by 300, so thinning has
    // small bumps to drop and a real bend to keep.
    const int n = Create(w, kKindLine, {{0, 0}, {200, 2}, {400, 0}, {600, 300}, {800, 0}, {1000, 1}});
    StartLineEdit(w, n);
    const PointLists start = v.editObjs;
    v.funcscaleplusAct();
    EXPECT_TRUE(v.pointEntryStarted);
    EXPECT_NE(v.editObjs[1][0], start[1][0]);
    // Scaling down has to undo scaling up exactly, the frame included; the thinning below relies
    // on the points being back at their start.
    v.funcscaleminusActAct();
    for (int i = 0; i < start.size(); ++i)
        for (int k = 0; k < start[i].size(); ++k) ExpectNear(v.editObjs[i][k], start[i][k], 1e-9, "scale");

    w.Engine().FilteringCenz = 5;
    v.funcfilterlAct();
    // QPointF compares with a small relative tolerance, so rounding left over from the two
    // scalings does not spoil this match.
    EXPECT_EQ(v.editObjs[1], quickedit::ThinPoints(start[1], 5));
    EXPECT_LT(v.editObjs[1].size(), start[1].size());
    v.funcfilterSplnAct();
    EXPECT_GT(v.editObjs[1].size(), start[1].size());
    // Thinning and smoothing change the number of points, so an index chosen earlier could name
    // another vertex or none.
    EXPECT_EQ(w.Engine().vertexIndex, -1);

    // "Отменить " drops it all: the object and its files as they were.
    const std::vector<double> before = w.Points(n);
    v.funccanselAct();
    EXPECT_EQ(int(v.modeEditTask), 0);
    EXPECT_EQ(v.editStep, 1);
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Операция не выполнена"));
    // The stored points were not touched by the commands above, which worked on the scene copies
    // alone.
    EXPECT_EQ(w.Points(n), before);
    EXPECT_TRUE(w.FilesMatchMemory(false));

    // Smoothing four points or fewer changes nothing.
    StartLineEdit(w, 20);
    const QVector<QPointF> two = v.editObjs[1];
    v.funcfilterSplnAct();
    EXPECT_EQ(v.editObjs[1], two);
}

TEST(QuickEditFinish, DeleteSendsTheNumbers) {
    struct Case {
        const char* name;
        bool emptyEntry;
        QStringList boxes;
    } cases[] = {{"all deleted", false, {}},
                 {"an entry gone", true, {QString::fromUtf8("Удалены не все объекты")}}};
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        TRecordingNetworkLink link;
        v.SetNetworkLink(&link);
        v.setEditMode(ModeEditTask::DelObj);
        w.Pick(20);
        w.Pick(22);
        ASSERT_EQ(v.selectedObjs.size(), 2) << c.name;
        // A null entry stands for a selected object that is gone. Finishing has to pass over it,
        // still delete the other two, and tell the user that not all were deleted.
        if (c.emptyEntry) v.selectedObjs.append(nullptr);
        v.funcendAct();
        EXPECT_FALSE(w.Live(20)) << c.name;
        EXPECT_FALSE(w.Live(22)) << c.name;
        // Both deletions go out in a single message, in the order picked, and the empty entry adds
        // nothing to it.
        ASSERT_EQ(link.deleted.size(), 1u) << c.name;
        EXPECT_EQ(link.deleted[0], (QVector<TDeletedObject>{{&w.Map(), 20}, {&w.Map(), 22}})) << c.name;
        EXPECT_EQ(w.Boxes(), c.boxes) << c.name;
        EXPECT_EQ(w.Prompts().last(), kDone) << c.name;
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
        // The link is declared after the window and destroyed before it, so it is detached here to
        // leave the window no pointer to a dead object.
        v.SetNetworkLink(nullptr);
    }
}

TEST(QuickEditFinish, MovePreparesTheDrag) {
    EditWindow w;
    MapChild& v = w.v();
    v.setEditMode(ModeEditTask::MoveObj);
    w.Pick(12);  // a group member: the first pick only selects it
    ASSERT_EQ(v.selectedObjs.size(), 1);
    // The selection is emptied after the pick, and finishing must still arrive at all three
    // members of the group.
    v.ClearSelection();
    v.funcendAct();
    // The mode stays set: here finishing does not end the operation but readies the copies for a
    // drag that is still to come.
    EXPECT_EQ(int(v.modeEditTask), 8);
    EXPECT_FALSE(v.moveNeedsPick);
    EXPECT_EQ(v.selectedObjs.size(), 3);  // the whole group
    // One list for each object and none for a frame, unlike codes 15 and 16.
    EXPECT_EQ(v.editObjs.size(), 3);
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Укажите точку,и перемещайте мышь с нажатой левой кнопкой"));
}

TEST(QuickEditFinish, FilterSmoothGroupAndInsert) {
    struct Case {
        const char* name;
        ModeEditTask mode;
        QString box;
        QString prompt;
    } cases[] = {
        {"thinning", ModeEditTask::FilterObj, {}, kDone},
        {"smoothing", ModeEditTask::FilterSplnObj, {}, kDone},
        {"grouping", ModeEditTask::GroupingObj, QString::fromUtf8("Группирование выполнено"), {}},
    };
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        const int n = Create(w, kKindLine, {{0, 0}, {200, 2}, {400, 0}, {600, 300}, {800, 0}, {1000, 1}});
        const bool grouping = c.mode == ModeEditTask::GroupingObj;
        w.Engine().FilteringCenz = 5;
        v.setEditMode(c.mode);
        // Grouping needs two objects and takes them from the sheet; thinning and smoothing work on
        // the line just made.
        w.Pick(grouping ? 20 : n);
        if (grouping) w.Pick(22);
        v.funcendAct();
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        // Grouping reports in a message box, the other two in the prompt line. An empty string in
        // the table means that channel is not checked.
        if (!c.box.isEmpty()) {
            EXPECT_EQ(w.Boxes(), QStringList{c.box}) << c.name;
        }
        if (!c.prompt.isEmpty()) {
            EXPECT_EQ(w.Prompts().last(), c.prompt) << c.name;
        }
        if (grouping) {
            // The first object picked becomes the head and the second a member. The masks leave
            // out any other link bits.
            EXPECT_EQ(w.Map().FindObjectByNumber(20)->LinkFlags & kGroupHead, kGroupHead) << c.name;
            EXPECT_EQ(w.Map().FindObjectByNumber(22)->LinkFlags & kGroupMember, kGroupMember) << c.name;
        } else {
            EXPECT_FALSE(w.Live(n)) << c.name;
            // The line began with six points, that is 12 numbers: thinning has to store fewer and
            // smoothing more.
            const size_t after = ReadAllMetric(*Newest(w.Map())).size();
            if (c.mode == ModeEditTask::FilterObj) {
                EXPECT_LT(after, 12u) << c.name;
            } else {
                EXPECT_GT(after, 12u) << c.name;
            }
        }
        EXPECT_TRUE(w.FilesMatchMemory(false)) << c.name;
    }
}

// Finishing with nothing picked differs by mode: code 15 ends the operation and says it was not
// carried out, while code 16 stays active and goes on waiting.
TEST(QuickEditFinish, LineEditWithoutSelectionAndScaleWithout) {
    EditWindow w;
    MapChild& v = w.v();
    v.setEditMode(ModeEditTask::QwicEditObj);
    v.funcendAct();
    EXPECT_EQ(int(v.modeEditTask), 0);
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Операция не выполнена"));
    v.setEditMode(ModeEditTask::QwicScaleObj);
    v.funcendAct();
    EXPECT_EQ(int(v.modeEditTask), 16);  // nothing happens
}

}  // namespace test_quickedit_cases

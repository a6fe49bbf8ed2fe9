// Metric edits of one object: point finding, the perpendicular point, reversal, the
// quick-scale write-back, thinning and smoothing, the edited-point write-back and the
// metric replacement with its undo record.

#include <gtest/gtest.h>

#include <cmath>

#include "editengine/mapfixture.h"
#include "editengine/metricedit.h"
#include "editengine/tmapeditor.h"
#include "model/errortext.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_metricedit_cases {

using namespace edittest;

namespace {

using Scene = QVector<QPointF>;

// The pairs are stored as scene coordinates, unconverted. Tests that need a place on the map go
// through the fixture's Scene() instead.
Scene Pts(std::initializer_list<std::pair<double, double>> xy) {
    Scene s;
    for (const auto& p : xy) s.push_back(QPointF(p.first, p.second));
    return s;
}

// Flattens the newest undo record into a vector, so one EXPECT_EQ compares and prints all five
// fields. With no record the result is empty, which fails the comparison instead of reading
// through a null pointer.
std::vector<int> RecordOf(const TMapEditor& engine) {
    const TOtkatRec* rec = engine.NewestOtkat();
    if (rec == nullptr) return {};
    return {rec->firstNumber, rec->secondNumber, rec->thirdNumber, rec->sheetIndex, rec->kind};
}

// Lines of six points (number 20) and of four points (21) beside the fixture's objects.
void AddReshapeObjects(fixtures::F20SSheetSpec& s) {
    // Both lines zigzag by 600 units in y. Each inner vertex lies 600 from the line through its
    // two neighbours, far beyond the 0.5 tolerance of the thinning test.
    const double x0 = kX0, y0 = kY0;
    fixtures::F20SObjectSpec line;
    line.Number = 20;
    line.Code = "31120000";
    line.Kind = '2';
    line.Points = {x0 + 1000, y0 + 4000, x0 + 1500, y0 + 4600, x0 + 2000, y0 + 4000,
                   x0 + 2500, y0 + 4600, x0 + 3000, y0 + 4000, x0 + 3500, y0 + 4600};
    line.Sem = "9:Wave/";
    // push_back stores a copy, so the same spec is reused for object 21, which keeps Code and Kind
    // and replaces the number, points and semantics.
    s.Objects.push_back(line);
    line.Number = 21;
    line.Points = {x0 + 1000, y0 + 5000, x0 + 1500, y0 + 5600, x0 + 2000, y0 + 5000, x0 + 2500, y0 + 5600};
    line.Sem = "9:Four/";
    s.Objects.push_back(line);
}

// The bytes of the fixture sheet's files (a memory-only fixture has none to compare).
std::vector<std::vector<unsigned char>> FileBytes(const MapFixture& f) {
    // For memory storage the result is empty both before and after an operation, so comparing two
    // calls holds trivially there and tests something only for files.
    if (f.StorageKind() != Storage::File) return {};
    const fixtures::F20SSheetFiles& files = f.Files();
    std::vector<std::vector<unsigned char>> out;
    for (const std::string& path : {files.Passport, files.Records, files.Metric, files.Semantics})
        out.push_back(fixtures::ReadAll(path));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Point finding

TEST(PointFinding, NearestVertex) {
    struct Case {
        const char* name;
        Scene points;
        QPointF point;
        int index;
        double distance;
    };
    // An empty list still sets the index to 0 but leaves the distance as it came in. In the tie,
    // (5, 0) is 5 from both vertices, so a later vertex must be strictly nearer to replace an
    // earlier one.
    const Case cases[] = {
        {"empty list keeps distance", {}, {1, 1}, 0, 7.5},
        {"nearest", Pts({{0, 0}, {10, 0}, {10, 10}}), {9, 1}, 1, std::sqrt(2.0)},
        {"tie keeps first", Pts({{0, 0}, {10, 0}}), {5, 0}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting -5 matches no expected index, so a call that fails to write the index is
        // noticed. The starting 7.5 is what the empty list must leave untouched.
        int index = -5;
        double distance = 7.5;
        TMapEditor::FindNearestVertex(c.points, c.point, index, distance);
        EXPECT_EQ(index, c.index);
        EXPECT_DOUBLE_EQ(distance, c.distance);
    }
}

TEST(PointFinding, VertexInRadius) {
    struct Case {
        const char* name;
        double radius;
        int index;
        double radiusOut;
    };
    // Vertices at distances 5 and 3 from the point.
    const Scene points = Pts({{5, 0}, {0, 3}});
    // The radius goes in as the search limit and comes out as the distance found. With limit 4,
    // (5, 0) is too far and (0, 3) is taken, giving 3. With limit 3 the same vertex lies on the
    // limit and is refused: the index becomes -1 and the radius stays as given.
    const Case cases[] = {
        {"both inside: nearer", 10, 1, 3},
        {"vertex exactly at radius not found", 3, -1, 3},
        {"all beyond", 2, -1, 2},
        {"only one inside", 4, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = 7;
        double radius = c.radius;
        TMapEditor::FindVertexInRadius(points, QPointF(0, 0), index, radius);
        EXPECT_EQ(index, c.index);
        EXPECT_DOUBLE_EQ(radius, c.radiusOut);
    }
}

TEST(PointFinding, NearestSegmentTieKeepsEarlier) {
    // A U shape: (5, 5) lies 5 from each of its three sides.
    const Scene u = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    double x = 0, y = 0;
    int index = -1;
    TMapEditor::FindNearestSegment(u, QPointF(5, 5), x, y, index);
    EXPECT_EQ(index, 0);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);
    // (5, 9) is 9 from the bottom side, 5 from the right side and 1 from the top, so segment 2
    // wins, with its foot at (5, 10). An index names the segment by its first vertex.
    TMapEditor::FindNearestSegment(u, QPointF(5, 9), x, y, index);
    EXPECT_EQ(index, 2);
    EXPECT_DOUBLE_EQ(y, 10);
}

TEST(PointFinding, InsertVertex) {
    const Scene square = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    struct Case {
        const char* name;
        Scene points;
        QPointF point;
        int index;
        double x, y;
    };
    // The index is the vertex after which the new point goes. (-1, -1) is equally far from
    // segments 0 and 3, both nearest at the corner (0, 0). Here the last segment wins, unlike the
    // tie in FindNearestSegment, so the new point falls between vertex 3 and the closing vertex 4.
    // With a single point there is no segment: the index becomes -1 and x, y keep their 99.
    const Case cases[] = {
        {"closing-segment tie goes before the closing point", square, {-1, -1}, 3, 0, 0},
        {"first segment", square, {5, -1}, 0, 5, 0},
        {"interior segment", square, {11, 5}, 1, 10, 5},
        {"last segment nearer than first", square, {-1, 4}, 3, 0, 4},
        {"fewer than two points", Pts({{0, 0}}), {1, 1}, -1, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = 99, y = 99;
        int index = 42;
        TMapEditor::InsertVertex(c.points, c.point, x, y, index);
        EXPECT_EQ(index, c.index);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
}

TEST(PointFinding, PerpendicularPoint) {
    struct Case {
        const char* name;
        TPnt a, b, base;
        double distance;
        TPnt expected;
    };
    // The result is the base moved by the distance along the left normal of a to b, (-uy, ux) for
    // a unit direction (ux, uy). For north, (0, 1) gives (-1, 0), so base (0, 5) with distance 2
    // becomes (-2, 5). The base need not lie between a and b, as the west case shows. The
    // direction is normalised even for a length of 0.0005; only a == b has none and returns the
    // base.
    const Case cases[] = {
        {"east, left is up", {0, 0}, {10, 0}, {5, 0}, 2, {5, 2}},
        {"west, left is down", {0, 0}, {-10, 0}, {5, 0}, 2, {5, -2}},
        {"north, left is west", {0, 0}, {0, 10}, {0, 5}, 2, {-2, 5}},
        {"negative distance to the right", {0, 0}, {0, 10}, {0, 5}, -2, {2, 5}},
        {"a == b gives the base", {3, 4}, {3, 4}, {7, 8}, 2, {7, 8}},
        {"nearly vertical hair gives no NaN", {0, 0}, {0, 0.0005}, {1, 1}, 2, {-1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPnt p = PerpendicularPoint(c.a, c.b, c.base, c.distance);
        EXPECT_NEAR(p.X, c.expected.X, 1e-12);
        EXPECT_NEAR(p.Y, c.expected.Y, 1e-12);
    }
}

// ---------------------------------------------------------------------------------------
// Operations on the map

class MetricEdits : public ::testing::TestWithParam<Storage> {
protected:
    // Members are built in declaration order, so the map is set up before the engine receives the
    // store, and the engine is destroyed first. Keep this order.
    MapFixture f{GetParam(), "metric", AddReshapeObjects};
    TMapEditor engine{&Store()};
};

// A thinning that removes no point stores nothing: no copy, no undo record, the
// object live under its number and the sheet's files byte for byte as they were.
TEST_P(MetricEdits, ThinningThatRemovesNothingStoresNothing) {
    const struct Case {
        const char* name;
        int object;
        double tolerance;
    } cases[] = {
        {"two-point line", 14, 0.5},
        {"every point beyond the tolerance", 3, 0.5},
        {"six-point zigzag", 20, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on a map and engine of its own, so the last number and the journal are
        // measured from an untouched state.
        MapFixture g(GetParam(), "thinnothing", AddReshapeObjects);
        TMapEditor e(&Store());
        const int last = g.Map().LastNumber;
        const std::vector<double> old = g.Points(c.object);
        const auto files = FileBytes(g);
        Selection sel;
        g.Select(sel, {c.object});
        // The last argument picks the operation: 0 thins with the second argument as tolerance, 1
        // smooths with it as the number of steps. A result of 0 means nothing changed and is not
        // an error.
        EXPECT_EQ(e.FilterObj(sel.items, c.tolerance, 0), 0);
        EXPECT_EQ(g.Map().LastNumber, last);
        EXPECT_EQ(g.Obj(c.object)->Deleted, 0);
        EXPECT_EQ(g.Points(c.object), old);
        EXPECT_EQ(e.JournalSize(), 0);
        // Comparing inside EXPECT_TRUE makes a failure print the message rather than the bytes of
        // the files.
        EXPECT_TRUE(FileBytes(g) == files) << "the sheet's files were written";
    }
}

TEST_P(MetricEdits, ThinningDropsPointsWithinTolerance) {
    const int last = f.Map().LastNumber;
    const std::vector<double> old = f.Points(3);
    Selection sel;
    f.Select(sel, {3});
    // Object 3 has three points. A tolerance of 5000 drops the middle one, while the end points
    // stay; the result goes to a copy under the next number.
    ASSERT_EQ(engine.FilterObj(sel.items, 5000, 0), 1);
    EXPECT_EQ(f.Points(last + 1), std::vector<double>({old[0], old[1], old[4], old[5]}));
}

TEST_P(MetricEdits, SmoothingTable) {
    struct Case {
        const char* name;
        int object;
        double steps;
        int result;
        int points;  // of the copy, when stored
    };
    // Six points have five spans, so five steps give 5 * 5 + 3 = 28 points and two steps give 13.
    // Four points, or fewer than two steps, are refused with an error.
    const Case cases[] = {
        {"six points, five steps", 20, 5, 1, (6 - 1) * 5 + 3},
        {"two steps (room for the spline)", 20, 2, 1, (6 - 1) * 2 + 3},
        {"four points", 21, 5, kErrSmoothPoints, 0},
        {"SmoothingCenz 0", 20, 0, kErrSmoothPoints, 0},
        {"SmoothingCenz 1", 20, 1, kErrSmoothPoints, 0},
        {"two-point line", 14, 5, kErrSmoothPoints, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture g(GetParam(), "smooth", AddReshapeObjects);
        TMapEditor e(&Store());
        const int last = g.Map().LastNumber;
        const MapState before = StateOf(g.Map());
        Selection sel;
        g.Select(sel, {c.object});
        ASSERT_EQ(e.FilterObj(sel.items, c.steps, 1), c.result);
        // A refused smoothing must leave the map as it was and record nothing, so the checks on
        // the copy do not apply.
        if (c.result < 0) {
            EXPECT_EQ(StateOf(g.Map()), before);
            EXPECT_EQ(e.JournalSize(), 0);
            continue;
        }
        // Points() returns x and y in turn, hence two values a point: 56 for the first case.
        EXPECT_EQ(int(g.Points(last + 1).size()), 2 * c.points);
        // The record holds the source number, 0, the copy's number, the sheet index and the kind.
        // Undo needs both numbers to bring the source back and retire the copy.
        EXPECT_EQ(RecordOf(e), std::vector<int>({c.object, 0, last + 1, 0, 1}));
        ASSERT_EQ(e.Otkat(&g.Map()), 1);
        EXPECT_EQ(StateOf(g.Map()), before);
    }
}

TEST_P(MetricEdits, EditedAreaListIsClosedAndHolesFollow) {
    // Area 4 lists holes 5 and 13: the copy's holes are copies that the new list names.
    const std::vector<double> old = f.Points(4);
    Scene open, closed;
    // The bound stops before the last pair, which repeats the first vertex, so the list is left
    // open. The shift of 100 is added in map units, before the conversion to scene coordinates.
    for (size_t i = 0; i + 2 < old.size(); i += 2) open.push_back(f.Scene(old[i], old[i + 1] + 100));
    closed = open;
    closed.push_back(open.front());
    // Both lists must give the same area: the open one gains its closing point, and the closed one
    // must not gain a second.
    for (const Scene& list : {open, closed}) {
        SCOPED_TRACE(list.size());
        MapFixture g(GetParam(), "edited");
        TMapEditor e(&Store());
        const int last = g.Map().LastNumber;
        const MapState before = StateOf(g.Map());
        Selection sel;
        g.Select(sel, {4});
        ASSERT_EQ(e.ApplyEditedMetric(sel.items, list), 1);
        const int copy = last + 1;
        const std::vector<double> pts = g.Points(copy);
        ASSERT_EQ(pts.size(), old.size());
        for (size_t i = 0; i < pts.size(); i += 2) {
            EXPECT_NEAR(pts[i], old[i], 1e-6);
            EXPECT_NEAR(pts[i + 1], old[i + 1] + 100, 1e-6);
        }
        EXPECT_EQ(g.Obj(copy)->Code2, g.Obj(4)->Code2);
        // Only the selected area is reported as touched; the holes replaced along with it are not.
        EXPECT_EQ(e.touchedNumbers, std::vector<int32_t>{4});
        // The area's copy takes the first free number and the copies of its holes the next two, so
        // the new list names last + 2 and last + 3.
        EXPECT_EQ(LinkItems(g.Text(copy)), "91:" + std::to_string(last + 2) + "," + std::to_string(last + 3) + "/");
        EXPECT_EQ(g.Obj(5)->Deleted, 1);
        EXPECT_EQ(g.Obj(13)->Deleted, 1);
        EXPECT_TRUE(g.FilesMatchMemory());
        ASSERT_EQ(e.Otkat(&g.Map()), 1);
        EXPECT_EQ(StateOf(g.Map()), before);
    }
}

TEST_P(MetricEdits, EditedMetricErrors) {
    Selection sel, none;
    f.Select(sel, {14});
    // An empty point list gives the same error as an empty selection, even though an object is
    // selected.
    EXPECT_EQ(engine.ApplyEditedMetric(sel.items, {}), kErrNoObject);
    EXPECT_EQ(engine.ApplyEditedMetric(none.items, Pts({{1, 1}, {2, 2}})), kErrNoObject);
    Selection orphan;
    // This object was never put into a plane, which is what the next call must report.
    orphan.items.push_back(new TVObj);
    EXPECT_EQ(engine.ApplyEditedMetric(orphan.items, Pts({{1, 1}, {2, 2}})), kErrNoIdentPlane);
    // A list of one point would leave a line without a segment.
    const MapState before = StateOf(f.Map());
    EXPECT_EQ(engine.ApplyEditedMetric(sel.items, Pts({{1, 1}})), kErrPointNotFound);
    EXPECT_EQ(StateOf(f.Map()), before);
    // The journal is checked once for the whole test: none of the four refused calls may have left
    // a record.
    EXPECT_EQ(engine.JournalSize(), 0);
}

TEST_P(MetricEdits, ReversalChangesInPlaceWithNothingToUndo) {
    std::vector<double> old = f.Points(3);
    Selection sel;
    f.Select(sel, {3});
    const int last = f.Map().LastNumber;
    ASSERT_EQ(engine.ReverseDirection(sel.items), 1);
    EXPECT_EQ(f.Map().LastNumber, last);
    EXPECT_EQ(f.Obj(3)->Deleted, 0);
    // Points swap as whole pairs, with x still before y: (p0, p1, p2) becomes (p2, p1, p0).
    EXPECT_EQ(f.Points(3), std::vector<double>({old[4], old[5], old[2], old[3], old[0], old[1]}));
    // FirstPnt is held apart from the point list, so it has to be updated when another vertex
    // becomes the first.
    EXPECT_DOUBLE_EQ(f.Obj(3)->FirstPnt.X, old[4]);
    EXPECT_EQ(engine.JournalSize(), 0);
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(MetricEdits, QuickScaleWriteBack) {
    Selection sel;
    f.Select(sel, {14, 16});
    const int last = f.Map().LastNumber;
    // The lists are offset by one from the selection: entry 0 is unused, entry 1 belongs to object
    // 14 and entry 2 to object 16.
    QVector<Scene> lists = {Scene(), {f.Scene(kX0 + 10, kY0 + 20), f.Scene(kX0 + 30, kY0 + 40)},
                            {f.Scene(kX0 + 50, kY0 + 60), f.Scene(kX0 + 70, kY0 + 80), f.Scene(kX0 + 90, kY0 + 90)}};
    ASSERT_EQ(engine.ApplyScaledMetrics(sel.items, lists), 1);
    EXPECT_EQ(f.Map().LastNumber, last);
    const std::vector<double> p14 = f.Points(14), p16 = f.Points(16);
    ASSERT_EQ(p14.size(), 4u);
    ASSERT_EQ(p16.size(), 6u);
    // Index 2 is the x of the second point and index 5 the y of the third, so the later points are
    // checked and not just the first.
    EXPECT_NEAR(p14[2], kX0 + 30, 1e-6);
    EXPECT_NEAR(p16[5], kY0 + 90, 1e-6);
    EXPECT_EQ(engine.JournalSize(), 0);
    EXPECT_TRUE(f.FilesMatchMemory());

    // A second object that is gone stops the write-back; the first keeps its metric.
    f.Obj(16)->Number = 999;
    lists[1] = {f.Scene(kX0 + 11, kY0 + 21), f.Scene(kX0 + 31, kY0 + 41)};
    EXPECT_EQ(engine.ApplyScaledMetrics(sel.items, lists), kErrNoObject);
    // The error comes after object 14 has been written: its first x is the + 11 of the new list,
    // no longer the + 10 of the first call. There is no rollback of earlier objects.
    EXPECT_NEAR(f.Points(14)[0], kX0 + 11, 1e-6);
}

TEST_P(MetricEdits, FailedStoreLeavesSourceLive) {
    if (GetParam() == Storage::Memory) GTEST_SKIP() << "writes fail only in files";
    for (bool metric : {true, false}) {
        SCOPED_TRACE(metric ? "metric" : "semantics");
        MapFixture g(Storage::File, "metricfail");
        TMapEditor e(&Store());
        const std::vector<int> live = g.LiveNumbers();
        Selection sel;
        g.Select(sel, {3});
        if (metric)
            g.FailMetricWrites();
        else
            g.FailSemanticsWrites();
        // The tolerance must be large enough to drop a point. If nothing were dropped, nothing
        // would be stored, and the failing write would never be reached.
        EXPECT_LT(e.FilterObj(sel.items, 5000, 0), 0);
        g.RestoreWrites();
        // An equal list of live numbers shows both that the source survived and that no
        // half-stored copy stayed live.
        EXPECT_EQ(g.LiveNumbers(), live);
        EXPECT_EQ(g.Obj(3)->Deleted, 0);
        EXPECT_EQ(e.JournalSize(), 0);
    }
}

// Each TEST_P above runs once on files and once in memory, and the storage name ends the test's
// name.
INSTANTIATE_TEST_SUITE_P(Storage, MetricEdits, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

}  // namespace test_metricedit_cases

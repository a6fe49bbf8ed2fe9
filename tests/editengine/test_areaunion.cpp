// Union of areas by the contour overlay: the engine operation with its undo record,
// the overlay's pieces, and agreement with GEOS and Boost.Geometry on random stars.

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <cmath>
#include <functional>
#include <random>

#include "editengine/mapfixture.h"
#include "editengine/overlay.h"
#include "editengine/polyline.h"
#include "editengine/tmapeditor.h"
#include "geomtest.h"
#include "model/errortext.h"
#include "model/geometry.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_areaunion_cases {

using namespace edittest;
using geomtest::Geos;

namespace {

using Pts = std::vector<double>;
using Scene = QVector<QPointF>;

// The ring has five points, or ten numbers: the closing point repeats the first. The other rings
// built here are closed in the same way.
Pts Rect(double x1, double y1, double x2, double y2) {
    // Clockwise (y north), as the importers write areas.
    return {x1, y1, x1, y2, x2, y2, x2, y1, x1, y1};
}

// The points come in by value, so the caller's ring stays as it was and one shape can be placed
// several times. The loop takes x and y in pairs and needs an even count of numbers.
Pts Shift(Pts pts, double dx, double dy) {
    for (size_t i = 0; i < pts.size(); i += 2) {
        pts[i] += dx;
        pts[i + 1] += dy;
    }
    return pts;
}

// Areas of the plane of area 4, in map units from the sheet's corner, numbered from 40.
struct AreaSpec {
    int number;
    Pts points;
    const char* sem;
};

// The returned function holds its own copy of the areas, so it stays valid after the argument list
// that made it is gone. MapFixture calls it before the sheet is written, which makes these areas
// part of the loaded map and not later edits.
std::function<void(fixtures::F20SSheetSpec&)> WithAreas(std::vector<AreaSpec> areas) {
    return [areas](fixtures::F20SSheetSpec& s) {
        for (const AreaSpec& a : areas) {
            fixtures::F20SObjectSpec o;
            o.Number = a.number;
            o.Code = "71111000";
            o.Kind = '3';
            o.LibraryKind = 3;
            // The specs hold offsets, and the sheet needs full coordinates: a corner (100, 9000)
            // becomes (500100, 6009000).
            o.Points = Shift(a.points, kX0, kY0);
            o.Sem = a.sem;
            s.Objects.push_back(o);
        }
    };
}

// Flattens the newest undo record so that a test can compare it in one go: first source, second
// source, result, sheet index, kind. An empty journal gives an empty vector, which fails such a
// comparison without reading through null.
std::vector<int> RecordOf(const TMapEditor& engine) {
    const TOtkatRec* rec = engine.NewestOtkat();
    if (rec == nullptr) return {};
    return {rec->firstNumber, rec->secondNumber, rec->thirdNumber, rec->sheetIndex, rec->kind};
}

// The exterior ring of GEOS's union of the two rings, as a polygon without holes.
Geos::Geom GeosOutline(const Geos& geos, const Pts& a, const Pts& b) {
    Geos::Geom ga = geos.Polygon(a), gb = geos.Polygon(b);
    Geos::Geom u(geos.handle(), GEOSUnion_r(geos.handle(), ga.get(), gb.get()));
    // Areas that do not touch unite into a multipolygon, which has no single outline. That case
    // and a failed union both give a null geometry, which callers can test.
    if (!u || GEOSGeomTypeId_r(geos.handle(), u.get()) != GEOS_POLYGON)
        return Geos::Geom(geos.handle(), nullptr);
    const GEOSGeometry* shell = GEOSGetExteriorRing_r(geos.handle(), u.get());
    // The exterior ring belongs to the union geometry, while the polygon made from it takes
    // ownership of the ring it is given. Without the clone the same ring would be freed twice.
    GEOSGeometry* ring = GEOSGeom_clone_r(geos.handle(), shell);
    return Geos::Geom(geos.handle(), GEOSGeom_createPolygon_r(geos.handle(), ring, nullptr, 0));
}

// The parameter picks the storage, so each TEST_P below runs once on a file-backed map and once on
// a memory-only one.
class AreaUnion : public ::testing::TestWithParam<Storage> {};

}  // namespace

TEST_P(AreaUnion, OverlappingSquares) {
    MapFixture f(GetParam(), "union",
                 WithAreas({{40, Rect(100, 9000, 200, 9100), "9:First/"},
                            {41, Rect(150, 9050, 250, 9150), "9:Second/"}}));
    TMapEditor engine(&Store());
    // The union takes the next free number, so the last number has to be read before the call for
    // the result to be found afterwards.
    const int last = f.Map().LastNumber;
    const MapState before = StateOf(f.Map());
    Selection sel;
    f.Select(sel, {40, 41});
    ASSERT_EQ(engine.UniteAreas(sel.items, {}), 1);
    const int united = last + 1;
    const Pts pts = f.Points(united);
    // Each square loses the one corner that lies inside the other, which leaves 3 + 3 corners, and
    // the two crossings make 8. With the closing point that is 9 points, or 18 numbers.
    EXPECT_EQ(pts.size(), 2u * 9) << "eight vertices and the closing point";
    // Two squares of 10000 share a 50 x 50 corner: 10000 + 10000 - 2500 = 17500.
    EXPECT_NEAR(f.Obj(united)->GetArea(), 17500, 1e-6);
    // Area 40 is already deleted here, but a deleted object stays in the map with its points, so
    // it can still serve as the reference for the direction of the ring.
    const Pts first = f.Points(40);
    EXPECT_EQ(PolygonOrientation(pts.data(), int(pts.size())),
              PolygonOrientation(first.data(), int(first.size())));
    // The union carries the semantics of the first selected area; nothing of "9:Second/" is merged
    // into it.
    EXPECT_EQ(f.Text(united), "/9:First/");
    EXPECT_EQ(f.Obj(40)->Deleted, 1);
    EXPECT_EQ(f.Obj(41)->Deleted, 1);
    EXPECT_EQ(RecordOf(engine), std::vector<int>({40, 41, united, 0, 1}));
    EXPECT_TRUE(f.FilesMatchMemory());

    ASSERT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(StateOf(f.Map()), before);
    EXPECT_TRUE(f.FilesMatchMemory());
}

// A union takes the sources' captions and holes over as they are (no copies). Its undo
// gives them back: both sources live with their own caption, hole and group member
// linked to them (items and link numbers as before), only the union deleted.
TEST_P(AreaUnion, UndoGivesCaptionsHolesAndMembersBack) {
    auto adjust = [](fixtures::F20SSheetSpec& s) {
        auto add = [&s](int number, const char* code, char kind, const Pts& pts, const char* sem) {
            fixtures::F20SObjectSpec o;
            o.Number = number;
            o.Code = code;
            o.Kind = kind;
            // Kinds '2' and '4' get library kind 2, the others used here ('3' and 'W') get 3.
            o.LibraryKind = kind == '2' || kind == '4' ? 2 : 3;
            o.Points = Shift(pts, kX0, kY0);
            o.Sem = sem;
            s.Objects.push_back(o);
            // The pointer lets the caller set link fields on the object just added. Each one is
            // used before the next add, since another push_back may move the objects and leave it
            // dangling.
            return &s.Objects.back();
        };
        // 40: an area heading a group, with its caption 42 and member 44.
        fixtures::F20SObjectSpec* first =
            add(40, "71111000", '3', Rect(100, 9000, 200, 9100), "9:First/18:42/98:44/");
        first->LinkStatus = '1';
        first->LinkFlags = kGroupHead;
        // 41: an area with its hole 43.
        add(41, "71111000", '3', Rect(150, 9050, 250, 9150), "9:Second/91:43/")->LinkStatus = '1';
        // The caption link is held three times: item 18 of the area names 42, item 18 of the
        // caption names 40, and LinkNumber repeats the 40. The union has to move all of them
        // together, and the undo has to move them back.
        add(42, "41100000", '4', {110, 9010, 180, 9010}, "9:Cap/18:40/")->LinkNumber = 40;
        add(43, "71111000", 'W', Rect(210, 9110, 230, 9130), "")->LinkNumber = 41;
        add(44, "71111000", '2', {300, 9000, 400, 9100}, "98:40/")->LinkFlags = kGroupMember;
    };
    MapFixture f(GetParam(), "unionundo", adjust);
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    const MapState before = StateOf(f.Map());
    ASSERT_EQ(f.Obj(42)->LinkNumber, 40);
    ASSERT_EQ(f.Obj(43)->LinkNumber, 41);
    // Keeps the caption's whole text, because the map state compares only items 91, 18 and 98 and
    // would miss a change to its item 9.
    const std::string captionText = f.Text(42);

    Selection sel;
    f.Select(sel, {40, 41});
    ASSERT_EQ(engine.UniteAreas(sel.items, {}), 1);
    const int united = last + 1;
    const std::string unitedValue = std::to_string(united);
    // The union gathers links from both sources: the hole 43 comes from area 41, the caption 42
    // and the member 44 from area 40.
    EXPECT_EQ(LinkItems(f.Text(united)), "91:43/18:42/98:44/");
    EXPECT_EQ(f.Obj(42)->LinkNumber, united) << "the caption follows the union";
    EXPECT_EQ(f.Obj(43)->LinkNumber, united) << "the hole follows the union";
    EXPECT_EQ(LinkItems(f.Text(42)), "18:" + unitedValue + "/");
    EXPECT_TRUE(f.FilesMatchMemory());

    ASSERT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(StateOf(f.Map()), before) << Describe(StateOf(f.Map())) << "\nwas\n" << Describe(before);
    for (int n : {40, 41, 42, 43, 44}) EXPECT_EQ(f.Obj(n)->Deleted, 0) << n;
    // The map state lists live objects only, so the equality above does not tell whether the
    // union's object is still there and marked as deleted.
    EXPECT_EQ(f.Obj(united)->Deleted, 1);
    // ObjState has no LinkNumber, so the owner of the caption and of the hole must be checked
    // apart from the state comparison.
    EXPECT_EQ(f.Obj(42)->LinkNumber, 40);
    EXPECT_EQ(f.Obj(43)->LinkNumber, 41);
    EXPECT_EQ(f.Text(42), captionText);
    EXPECT_EQ(engine.JournalSize(), 0);
    EXPECT_TRUE(f.FilesMatchMemory());
    // Only a file-backed map can be read again. This shows that the undo reached the files as well
    // as the objects in memory.
    if (f.StorageKind() == Storage::File) {
        const std::unique_ptr<TF20Map> again = f.Reload();
        ASSERT_TRUE(again);
        for (auto [number, owner] : {std::pair{42, 40}, std::pair{43, 41}}) {
            const TVObj* o = again->FindObjectByNumber(number);
            ASSERT_NE(o, nullptr) << number;
            EXPECT_EQ(o->Deleted, 0) << number;
            EXPECT_EQ(o->LinkNumber, owner) << number;
        }
        // After a reload the deleted union may be absent or may be present with its mark; both
        // count as deleted. The null test must come first.
        const TVObj* u = again->FindObjectByNumber(united);
        EXPECT_TRUE(u == nullptr || u->Deleted) << "the union stays deleted";
    }
}

TEST_P(AreaUnion, Table) {
    struct Case {
        const char* name;
        std::vector<AreaSpec> areas;
        std::vector<std::pair<double, double>> bridge;
        int result;
        double area;  // of the union object; 0: none made, nothing changed
    };
    // A U open to the north and a bar across its arms enclose a hole of 100 x 150.
    const Pts u = {0, 0, 0, 300, 100, 300, 100, 100, 200, 100, 200, 300, 300, 300, 300, 0, 0, 0};
    // The expected areas follow from the shapes. For the bridge, 50 units at each end lie inside
    // the areas, so of its 300 x 20 only 200 x 20 is new. For the U, the part below the bar counts
    // as filled, 300 x 250 = 75000, and the bar adds 400 x 100 = 40000, together 115000; with the
    // 15000 hole kept it would be 100000.
    const Case cases[] = {
        {"one inside the other",
         {{40, Rect(1000, 8000, 1400, 8400), ""}, {41, Rect(1100, 8100, 1200, 8200), ""}},
         {},
         1,
         160000},
        {"inner one selected first",
         {{40, Rect(1100, 8100, 1200, 8200), ""}, {41, Rect(1000, 8000, 1400, 8400), ""}},
         {},
         1,
         160000},
        {"a bridge joins two areas apart",
         {{40, Rect(100, 9000, 200, 9100), ""}, {41, Rect(400, 9000, 500, 9100), ""}},
         {{150, 9040}, {450, 9040}, {450, 9060}, {150, 9060}},
         1,
         10000 + 10000 + 200 * 20},
        {"a hole is dropped",
         {{40, Shift(u, 500, 8000), ""}, {41, Rect(450, 8250, 850, 8350), ""}},
         {},
         1,
         115000},
        // Answered 1, as every union that fails for want of an outline, with nothing changed.
        {"areas apart stay",
         {{40, Rect(100, 9000, 200, 9100), ""}, {41, Rect(400, 9000, 600, 9200), ""}},
         {},
         1,
         0},
        {"equal areas apart stay",
         {{40, Rect(100, 9000, 200, 9100), ""}, {41, Rect(400, 9000, 500, 9100), ""}},
         {},
         1,
         0},
        {"a bridge that reaches one area only",
         {{40, Rect(100, 9000, 200, 9100), ""}, {41, Rect(400, 9000, 500, 9100), ""}},
         {{150, 9040}, {300, 9040}, {300, 9060}, {150, 9060}},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f(GetParam(), "uniontable", WithAreas(c.areas));
        TMapEditor engine(&Store());
        const int last = f.Map().LastNumber;
        const MapState before = StateOf(f.Map());
        Selection sel;
        f.Select(sel, {40, 41});
        Scene bridge;
        // The bridge is passed in scene points, unlike the areas, so its map coordinates go
        // through the view first. Its ring is left open, with no repeated closing point.
        for (const auto& p : c.bridge) bridge.push_back(f.Scene(kX0 + p.first, kY0 + p.second));
        ASSERT_EQ(engine.UniteAreas(sel.items, bridge), c.result);
        // The return value is 1 whether or not a union was made, so these cases are told apart by
        // the unchanged map and the empty journal. There is no record to undo, hence the continue.
        if (c.area == 0) {
            EXPECT_EQ(StateOf(f.Map()), before);
            EXPECT_EQ(engine.JournalSize(), 0);
            continue;
        }
        EXPECT_EQ(f.Map().LastNumber, last + 1) << "one union object";
        EXPECT_NEAR(f.Obj(last + 1)->GetArea(), c.area, 1e-6);
        EXPECT_EQ(RecordOf(engine), std::vector<int>({40, 41, last + 1, 0, 1}));
        ASSERT_EQ(engine.Otkat(&f.Map()), 1);
        EXPECT_EQ(StateOf(f.Map()), before);
    }
}

TEST_P(AreaUnion, CrossingsLessThanOneUnitApartAreOne) {
    // A thin tip of the second area pokes 0.2 through the top of the first: its two
    // crossings lie 0.06 apart and count as one, so the tip's sliver is not cut out.
    const Pts tip = {149.9, 9100.5, 149.9, 9300, 150.1, 9300, 150.1, 9100.5, 150, 9099.8, 149.9, 9100.5};
    // The tip spans 149.9 to 150.1 and reaches down to 9099.8, so at the edge y = 9100 it is 0.2 *
    // 0.2 / 0.7, about 0.057, wide.
    MapFixture f(GetParam(), "unionnear", WithAreas({{40, Rect(100, 9000, 200, 9100), ""}, {41, tip, ""}}));
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    Selection sel;
    f.Select(sel, {40, 41});
    ASSERT_EQ(engine.UniteAreas(sel.items, {}), 1);
    Geos geos;
    const Pts a = f.Points(40), b = f.Points(41);
    const double expected = geos.Area(GeosOutline(geos, a, b));
    // The overlapping sliver measures about 0.006, well inside the tolerance of 0.1. Losing the
    // tip itself would change the area by about 40, so the test still notices a union that ignores
    // the second area.
    EXPECT_NEAR(f.Obj(last + 1)->GetArea(), expected, 0.1);
}

TEST_P(AreaUnion, CombsWithManyCrossings) {
    // Two combs whose teeth cross 2500 times, more than any fixed crossing room held: the
    // outline of the union with its gaps filled.
    constexpr int kTeeth = 2500;
    // The lower comb's teeth swing between 460 and 540, the upper one's between 480 and 520 and 4
    // units further along, so the edges cross about once every 8 units. As written, the lower ring
    // runs clockwise and the upper one counter-clockwise, so the union also meets sources of
    // opposite direction.
    Pts lower = {0, 0}, upper = {0, 1000};
    for (int k = 0; k <= kTeeth; ++k) {
        lower.push_back(k * 8.0);
        lower.push_back(k % 2 ? 540 : 460);
    }
    lower.insert(lower.end(), {kTeeth * 8.0, 0, 0, 0});
    for (int k = 0; k <= kTeeth; ++k) {
        upper.push_back(k * 8.0 + 4);
        upper.push_back(k % 2 ? 520 : 480);
    }
    upper.insert(upper.end(), {kTeeth * 8.0 + 4, 1000, 0, 1000});
    std::vector<TPolylineCrossing> crossings;
    IntersectPolylines(lower.data(), int(lower.size()), upper.data(), int(upper.size()), false, crossings);
    // Checks the input and not the engine: if the combs crossed less often, the union below would
    // pass without putting any load on the overlay.
    ASSERT_GE(crossings.size(), 2400u);

    MapFixture f(GetParam(), "unioncomb", WithAreas({{40, lower, ""}, {41, upper, ""}}));
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    const MapState before = StateOf(f.Map());
    Selection sel;
    f.Select(sel, {40, 41});
    ASSERT_EQ(engine.UniteAreas(sel.items, {}), 1);
    Geos geos;
    const double expected = geos.Area(GeosOutline(geos, Shift(lower, kX0, kY0), Shift(upper, kX0, kY0)));
    // The area is about 2e7, so the tolerance is about 20 square units. A single gap between the
    // teeth covers about 187, so even one left unfilled would fail the test.
    EXPECT_NEAR(f.Obj(last + 1)->GetArea(), expected, 1e-6 * expected);
    ASSERT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(StateOf(f.Map()), before);
}

TEST_P(AreaUnion, Errors) {
    MapFixture f(GetParam(), "unionerr", WithAreas({{40, Rect(100, 9000, 200, 9100), ""}}));
    TMapEditor engine(&Store());
    Selection one, orphan;
    f.Select(one, {40});
    EXPECT_EQ(engine.UniteAreas(one.items, {}), kErrNoObject);
    // These objects were never put into a map, so no plane can be found for them. The selection
    // owns them and deletes them at the end.
    orphan.items = {new TVObj, new TVObj};
    EXPECT_EQ(engine.UniteAreas(orphan.items, {}), kErrNoIdentPlane);
    Selection same;
    // The same area picked twice passes the check for two objects, yet gives 0: neither an error
    // code nor the 1 of a handled union.
    f.Select(same, {40, 40});
    EXPECT_EQ(engine.UniteAreas(same.items, {}), 0);
}

// Runs on files only, since a memory map has no writes that could fail. The union must return a
// negative code, leave the same objects live and add no undo record.
TEST(AreaUnionFiles, FailedStoreChangesNothing) {
    MapFixture f(
        Storage::File, "unionfail",
        WithAreas({{40, Rect(100, 9000, 200, 9100), "9:First/"}, {41, Rect(150, 9050, 250, 9150), ""}}));
    TMapEditor engine(&Store());
    const std::vector<int> live = f.LiveNumbers();
    Selection sel;
    f.Select(sel, {40, 41});
    f.FailMetricWrites();
    EXPECT_LT(engine.UniteAreas(sel.items, {}), 0);
    f.RestoreWrites();
    EXPECT_EQ(f.LiveNumbers(), live);
    EXPECT_EQ(engine.JournalSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(Storage, AreaUnion, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

// ---------------------------------------------------------------------------------------
// Overlay pieces

TEST(Overlay, PassUnitesCrossingPairsWithinItsBudget) {
    struct Case {
        const char* name;
        int budget;
        bool result;
        int budgetAfter;
        int liveAfter;
    };
    // Each replaced pair uses up one unit of budget: 3 becomes 2 and one live contour remains.
    // With 0 the budget drops to -1, the pass answers false and both contours stay live.
    const Case cases[] = {{"budget left", 3, true, 2, 1}, {"no budget: nothing replaced", 0, false, -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlane plane;
        for (const Pts& p : {Rect(0, 0, 100, 100), Rect(50, 50, 150, 150)}) {
            auto* o = new TVObj;
            o->Number = plane.Count + 1;
            o->Kind = kKindArea;
            // SetPoints counts points, while SetObjBoundsFromPoints on the next line counts
            // numbers, so the same ring is passed as 5 and then as 10.
            o->SetPoints(int(p.size() / 2), p.data());
            SetObjBoundsFromPoints(p.data(), int(p.size()), o);
            plane.Insert(o, -1);
        }
        int budget = c.budget;
        EXPECT_EQ(OverlayContours(&plane, &budget), c.result);
        EXPECT_EQ(budget, c.budgetAfter);
        int live = 0;
        // Replaced contours stay in the plane marked as deleted, so plane.Count alone would not
        // show how many are live.
        for (int i = 0; i < plane.Count; ++i) live += plane.At(i)->Deleted ? 0 : 1;
        EXPECT_EQ(live, c.liveAfter);
        if (c.result) {
            // The union is appended behind its sources and takes the number after 1 and 2. Its
            // Count of 9 is in points: eight vertices and the closing one.
            auto* u = static_cast<TVObj*>(plane.At(plane.Count - 1));
            EXPECT_EQ(u->Number, 3);
            EXPECT_EQ(u->Code.str(), "95300000");
            EXPECT_EQ(u->Count, 9);
            // The budget is still 2 here, so the false answer means that no crossing pair is left,
            // not that the budget ran out.
            EXPECT_FALSE(OverlayContours(&plane, &budget)) << "a second pass finds nothing";
        }
    }
}

TEST(Overlay, RotateRing) {
    const Pts square = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
    struct Case {
        const char* name;
        int segment;
        double x, y;
        Pts expected;
    };
    // The segment is given by the index of its first number: 2 is the side from (10, 0) to (10,
    // 10), 6 the side back to the origin. The new start also closes the ring and the old closing
    // point is written once, so a start inside a side gives six points. A start on a vertex adds
    // none and leaves five.
    const Case cases[] = {
        {"inside a segment", 2, 10, 5, {10, 5, 10, 10, 0, 10, 0, 0, 10, 0, 10, 5}},
        {"at the segment's end", 2, 10, 10, {10, 10, 0, 10, 0, 0, 10, 0, 10, 10}},
        {"on the closing segment", 6, 0, 5, {0, 5, 0, 0, 10, 0, 10, 10, 0, 10, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pts out;
        RotateRing(square.data(), int(square.size()), out, c.segment, c.x, c.y);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Overlay, SortCrossingsThinsAndOrders) {
    // The list is ordered by distance from (0, 0) and thinned. Of the two crossings at (1, 0) the
    // earlier entry stays. (5.5, 0.9) is dropped next to (5, 0) although they are 1.03 apart,
    // because the offsets 0.5 and 0.9 are each below 1. (3, 3), at distance 4.24, moves ahead of
    // (5, 0).
    std::vector<TPolylineCrossing> list = {{5, 0, 0, 0}, {1, 0, 0, 2}, {5.5, 0.9, 0, 4},
                                           {9, 0, 0, 6}, {1, 0, 0, 8}, {3, 3, 0, 10}};
    SortCrossings(0, 0, list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].Segment2, 2);
    EXPECT_EQ(list[1].Segment2, 10);
    EXPECT_EQ(list[2].Segment2, 0);
    EXPECT_EQ(list[3].Segment2, 6);
}

TEST(Overlay, RemoveRepeatedPointsKeepsTheLastOfARun) {
    std::vector<TPnt> pts = {{0, 0}, {1, 1}, {1.00001, 1}, {1.00002, 1.00001}, {2, 2}};
    RemoveRepeatedPoints(pts);
    ASSERT_EQ(pts.size(), 3u);
    // The three points near (1, 1) differ by 0.00002 at most and collapse into one, which has the
    // coordinates of the last and not an average.
    EXPECT_EQ(pts[1], TPnt(1.00002, 1.00001));
}

TEST(Overlay, FindSegmentByEnd) {
    TPlane segments;
    // For these pieces Kind holds the mark and LinkNumber the source contour, the two values the
    // search filters by.
    auto add = [&](int number, char mark, int source, Pts pts) {
        auto* s = new TVObj;
        s->Number = number;
        s->Kind = mark;
        s->LinkNumber = source;
        s->SetPoints(int(pts.size() / 2), pts.data());
        SetObjBoundsFromPoints(pts.data(), int(pts.size()), s);
        segments.Insert(s, -1);
    };
    add(1, '0', 7, {0, 0, 5, 5});
    add(2, '1', 8, {20, 20, 30, 30});
    add(3, '0', 8, {24, 26, 40, 40});
    add(4, '0', 8, {31, 30, 50, 50});
    add(5, '0', 7, {30, 30, 60, 60});
    int number = -1, end = -1;
    // Segment 5 is of the excluded source; 4 is nearer than 3, 2 has the other mark.
    EXPECT_EQ(FindSegmentByEnd(&segments, 30, 30, 10, number, end, '0', 7), 0);
    // Segment 4 starts at (31, 30), 1 unit away, while segment 3 starts at (24, 26), about 7.2
    // away. Segments 2 and 5 have an end exactly on the point but are ruled out by mark and
    // source.
    EXPECT_EQ(number, 4);
    EXPECT_EQ(end, 2);
    // No segment has source 9, so nothing is excluded and segment 5 becomes eligible.
    EXPECT_EQ(FindSegmentByEnd(&segments, 30, 30, 10, number, end, '0', 9), 0);
    EXPECT_EQ(number, 5) << "an exact end is taken at once";
    EXPECT_EQ(FindSegmentByEnd(&segments, 100, 100, 10, number, end, '0', 9), -1);
    // A failed search resets the number to 0, so the 5 from the call before is not left behind.
    EXPECT_EQ(number, 0);
}

TEST(Overlay, SegmentIndexFindsWhatThePlainSearchFinds) {
    std::mt19937 rng(2804);
    std::uniform_real_distribution<double> coord(0, 1000);
    for (int trial = 0; trial < 20; ++trial) {
        Pts ring, line;
        for (int k = 0; k < 200; ++k) {
            ring.push_back(coord(rng));
            ring.push_back(coord(rng));
        }
        ring.push_back(ring[0]);
        ring.push_back(ring[1]);
        for (int k = 0; k < 50; ++k) {
            line.push_back(coord(rng));
            line.push_back(coord(rng));
        }
        TSegmentIndex index(ring.data(), int(ring.size()));
        for (bool stop : {false, true})
            for (int limit : {-1, int(ring.size()) - 2}) {
                std::vector<TPolylineCrossing> plain, fast;
                const int n = limit < 0 ? int(ring.size()) : limit;
                IntersectPolylines(line.data() + 10, int(line.size()) - 10, ring.data(), n, stop, plain);
                // The index takes the whole line and a start offset of 10 numbers, while the plain
                // search gets a pointer moved by 10. Its Segment1 is therefore 10 lower, which the
                // comparison below adds back.
                index.Crossings(line.data(), int(line.size()), 10, stop, fast, limit);
                ASSERT_EQ(plain.size(), fast.size());
                for (size_t i = 0; i < plain.size(); ++i) {
                    // The comparison is exact and goes entry by entry, so the index must give the
                    // same crossings in the same order with the same arithmetic as the plain
                    // search.
                    EXPECT_EQ(plain[i].X, fast[i].X);
                    EXPECT_EQ(plain[i].Segment1 + 10, fast[i].Segment1);
                    EXPECT_EQ(plain[i].Segment2, fast[i].Segment2);
                }
            }
    }
}

// ---------------------------------------------------------------------------------------
// Oracles

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, true>;  // clockwise
using BMulti = bg::model::multi_polygon<BPolygon>;

// A star of n vertices around (cx, cy), clockwise: seven lobes of random phase with a
// jitter of the radius up to a third of the spacing of the vertices, so that no spike
// is thinner than the features the overlay keeps.
Pts Star(std::mt19937& rng, int n, double cx, double cy, double r) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0), phase(0, 2 * M_PI);
    const double spacing = 2 * M_PI * r / n, lobePhase = phase(rng);
    Pts pts;
    for (int k = 0; k < n; ++k) {
        // The angle strays by at most 0.3 of a step, so neighbours stay at least 0.4 of a step
        // apart and keep their order. With the radius always positive the outline cannot cross
        // itself, and the minus sign makes it clockwise.
        const double a = -2 * M_PI * (k + 0.3 * unit(rng)) / n;
        const double rr = r * (1 + 0.2 * std::sin(7 * a + lobePhase)) + spacing / 3 * unit(rng);
        pts.push_back(cx + rr * std::cos(a));
        pts.push_back(cy + rr * std::sin(a));
    }
    pts.push_back(pts[0]);
    pts.push_back(pts[1]);
    return pts;
}

// Inputs the overlay is meant for: no two crossings, and no crossing and vertex,
// within 1 unit of each other.
bool WellSeparated(const Pts& a, const Pts& b) {
    std::vector<TPolylineCrossing> cr;
    IntersectPolylines(a.data(), int(a.size()), b.data(), int(b.size()), false, cr);
    // With fewer than two crossings the outlines do not cut through each other, so there would be
    // nothing for the overlay to join.
    if (cr.size() < 2) return false;
    std::vector<std::pair<double, double>> pts;
    for (const auto& c : cr) pts.push_back({c.X, c.Y});
    // Sorting by x lets the inner loop stop at the first point 1 unit or more to the right, so
    // only near neighbours are compared. Nearness is judged on each axis apart.
    std::sort(pts.begin(), pts.end());
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size() && pts[j].first - pts[i].first < 1.0; ++j)
            if (std::fabs(pts[j].second - pts[i].second) < 1.0) return false;
    for (const Pts* ring : {&a, &b})
        for (size_t k = 0; k < ring->size(); k += 2)
            for (const auto& c : cr)
                if (std::fabs((*ring)[k] - c.X) < 1.0 && std::fabs((*ring)[k + 1] - c.Y) < 1.0) return false;
    return true;
}

// The polygon type expects clockwise, closed rings; a ring in the other direction would come out
// with a negative area.
BPolygon ToBoost(const Pts& pts) {
    BPolygon p;
    for (size_t k = 0; k < pts.size(); k += 2) p.outer().push_back(BPoint(pts[k], pts[k + 1]));
    return p;
}

}  // namespace

TEST(AreaUnionOracle, RandomStarsAgreeWithGeosAndBoost) {
    std::mt19937 rng(28110);
    Geos geos;
    int compared = 0;
    for (int n : {100, 400, 1500, 5000}) {
        for (int trial = 0; trial < 3; ++trial) {
            const double r = 20000;
            Pts a, b;
            do {
                a = Star(rng, n, 0, 0, r);
                // The centres are about 0.95 r apart and the radii stay near 0.8 r or more, so the
                // two stars always overlap. Pairs with crossings too close together are drawn
                // again.
                b = Star(rng, n, r * 0.9, r * 0.3, r);
            } while (!WellSeparated(a, b));
            SCOPED_TRACE(testing::Message() << n << " vertices, trial " << trial);

            MapFixture f(Storage::Memory, "unionoracle", WithAreas({{40, a, ""}, {41, b, ""}}));
            TMapEditor engine(&Store());
            const int last = f.Map().LastNumber;
            Selection sel;
            f.Select(sel, {40, 41});
            ASSERT_EQ(engine.UniteAreas(sel.items, {}), 1);
            const Pts got = f.Points(last + 1);
            // The sources are read back from the map, so both oracles work on the coordinates the
            // engine had, with the sheet's corner already added.
            const Pts ga = f.Points(40), gb = f.Points(41);

            Geos::Geom expected = GeosOutline(geos, ga, gb);
            ASSERT_TRUE(expected);
            Geos::Geom mine = geos.Polygon(got);
            ASSERT_TRUE(mine);
            const double area = geos.Area(mine), want = geos.Area(expected);
            EXPECT_NEAR(area, want, 1e-6 * want);
            // The area tolerance amounts to more than 1000 square units at this size and could
            // hide a misplaced vertex. The Hausdorff distance bounds how far either shape strays
            // from the other.
            EXPECT_LE(geos.Hausdorff(mine, expected), 1e-6);

            BMulti un;
            bg::union_(ToBoost(ga), ToBoost(gb), un);
            ASSERT_EQ(un.size(), 1u);
            BPolygon outer;
            // The stars' lobes can enclose gaps. The engine fills these, so only the outer ring of
            // the Boost result is compared.
            outer.outer() = un.front().outer();
            EXPECT_NEAR(area, bg::area(outer), 1e-6 * want);
            ++compared;
        }
    }
    // Four sizes with three trials each; the count shows that no pair was left out.
    EXPECT_EQ(compared, 12);
}

}  // namespace test_areaunion_cases

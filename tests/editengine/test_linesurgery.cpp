// Line surgery: joining, splitting, extending, shortening and replacing sections, each
// with its undo record and what becomes of the objects linked to the source.

#include <gtest/gtest.h>

#include <cmath>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "model/errortext.h"
#include "model/geometry.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_linesurgery_cases {

using namespace edittest;

namespace {

using Scene = QVector<QPointF>;
using Pts = std::vector<double>;

// Objects of these tests, in map units from the sheet's corner:
//   30 line (1000,500) (2000,500) (3000,500)  "9:J1/"
//   31 line (3100,500) (4000,500)  "9:J2/18:33/", captioned by 33
//   32 closed line
//   34 area square 6000..7000 x 4000..5000 (clockwise)
//   35 line (1500,500) (2000,300) (2500,500), the giver of a section
void AddSurgeryObjects(fixtures::F20SSheetSpec& s) {
    const double x0 = kX0, y0 = kY0;
    // Takes the points by value, because it shifts them from sheet-relative to map coordinates.
    // The returned pointer is meant for use in the same statement: the next push_back may move the
    // stored objects.
    auto add = [&](int number, const char* code, char kind, Pts pts, const char* sem) {
        fixtures::F20SObjectSpec o;
        o.Number = number;
        o.Code = code;
        o.Kind = kind;
        for (size_t i = 0; i < pts.size(); i += 2) {
            pts[i] += x0;
            pts[i + 1] += y0;
        }
        o.Points = pts;
        o.Sem = sem;
        s.Objects.push_back(o);
        return &s.Objects.back();
    };
    add(30, "31120000", '2', {1000, 500, 2000, 500, 3000, 500}, "9:J1/");
    add(31, "31120000", '2', {3100, 500, 4000, 500}, "9:J2/18:33/")->LinkStatus = '1';
    // The last vertex repeats the first, which is what makes the line closed and gets it refused
    // by JoinLines.
    add(32, "31120000", '2', {5000, 500, 5500, 500, 5500, 900, 5000, 500}, "9:Ring/");
    add(33, "41100000", '4', {3200, 600, 3400, 600}, "9:Cap/18:31/")->LinkNumber = 31;
    add(34, "71111000", '3', {6000, 4000, 6000, 5000, 7000, 5000, 7000, 4000, 6000, 4000}, "9:Field/")
        ->LibraryKind = 3;
    add(35, "31120000", '2', {1500, 500, 2000, 300, 2500, 500}, "9:Giver/");
}

// Undoes the corner shift for comparison with the tables. Rounding to six decimals removes the
// noise of the trip through scene coordinates, so the results can be compared with plain equality.
Pts Rel(const Pts& pts) {
    Pts out = pts;
    for (size_t i = 0; i < out.size(); i += 2) {
        out[i] = std::round((out[i] - kX0) * 1e6) / 1e6;
        out[i + 1] = std::round((out[i + 1] - kY0) * 1e6) / 1e6;
    }
    return out;
}

// Flattens the newest undo record in the order first, second, third, sheet index, kind. An empty
// journal gives an empty vector, so a missing record shows as a failed comparison and not as a
// null access.
std::vector<int> RecordOf(const TMapEditor& engine) {
    const TOtkatRec* rec = engine.NewestOtkat();
    if (rec == nullptr) return {};
    return {rec->firstNumber, rec->secondNumber, rec->thirdNumber, rec->sheetIndex, rec->kind};
}

// Gives a test one map with the extra objects and one engine. Table tests that change the map
// build their own pair for each row instead and convert points with that fixture's Scene.
class Surgery : public ::testing::TestWithParam<Storage> {
protected:
    Scene At(std::initializer_list<std::pair<double, double>> xy) const {
        Scene s;
        for (const auto& p : xy) s.push_back(f.Scene(kX0 + p.first, kY0 + p.second));
        return s;
    }
    MapFixture f{GetParam(), "surgery", AddSurgeryObjects};
    TMapEditor engine{&Store()};
};

}  // namespace

TEST_P(Surgery, ExtendAtEitherEnd) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<double, double>> points;
        Pts expected;
    };
    // The first point chooses the end and is not stored: (1010,500) is 10 from the start and 1990
    // from the end. At the start the remaining points go in reversed, so 800,600 and 500,500
    // become 500,500 and 800,600 before the old first vertex. The point (2000,900) is equally far
    // from both ends, and the end wins.
    const Case cases[] = {
        {"at the start",
         {{1010, 500}, {800, 600}, {500, 500}},
         {500, 500, 800, 600, 1000, 500, 2000, 500, 3000, 500}},
        {"at the end", {{2990, 500}, {3500, 600}}, {1000, 500, 2000, 500, 3000, 500, 3500, 600}},
        {"a tie goes to the end", {{2000, 900}, {3200, 500}}, {1000, 500, 2000, 500, 3000, 500, 3200, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture g(GetParam(), "extend", AddSurgeryObjects);
        TMapEditor e(&Store());
        // Taken before the edit: the changed line is stored as a new object, which gets the next
        // free number, last + 1.
        const int last = g.Map().LastNumber;
        Selection sel;
        g.Select(sel, {30});
        Scene scene;
        for (const auto& p : c.points) scene.push_back(g.Scene(kX0 + p.first, kY0 + p.second));
        ASSERT_EQ(e.ExtendLine(sel.items, scene), 1);
        EXPECT_EQ(Rel(g.Points(last + 1)), c.expected);
        EXPECT_EQ(g.Text(last + 1), "/9:J1/");
        // Kind 1 makes the first and second objects live again and deletes the third. The 0 stands
        // where no second source took part.
        EXPECT_EQ(RecordOf(e), std::vector<int>({30, 0, last + 1, 0, 1}));
    }
}

TEST_P(Surgery, ExtendCarriesTheCaption) {
    const int last = f.Map().LastNumber;
    const MapState before = StateOf(f.Map());
    Selection sel;
    f.Select(sel, {31});
    ASSERT_EQ(engine.ExtendLine(sel.items, At({{4000, 500}, {4500, 500}})), 1);
    // The line is numbered before its caption. The caption needs a copy too, because its item 18
    // has to name the new line.
    const int copy = last + 1, caption = last + 2;
    EXPECT_EQ(LinkItems(f.Text(copy)), "18:" + std::to_string(caption) + "/");
    EXPECT_EQ(LinkItems(f.Text(caption)), "18:" + std::to_string(copy) + "/");
    EXPECT_EQ(f.Obj(33)->Deleted, 1);
    EXPECT_TRUE(f.FilesMatchMemory());
    // The record names just the line and its copy. The captions are reached through the links: 33
    // comes back with 31, and the new caption goes with the new line.
    ASSERT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(StateOf(f.Map()), before);
}

TEST_P(Surgery, Shorten) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<double, double>> points;
        Pts expected;
    };
    // The first point chooses the end to cut and the second gives the cut by its foot on the line:
    // (1500,700) falls on (1500,500), which becomes the new first vertex. A foot cannot pass the
    // last vertex, so (3500,500) ends at (3000,500) and the full shape is kept.
    const Case cases[] = {
        {"cut off the start", {{1000, 520}, {1500, 700}}, {1500, 500, 2000, 500, 3000, 500}},
        {"cut off the end", {{3000, 450}, {2500, 400}}, {1000, 500, 2000, 500, 2500, 500}},
        {"beyond the last vertex keeps the shape",
         {{3000, 450}, {3500, 500}},
         {1000, 500, 2000, 500, 3000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture g(GetParam(), "shorten", AddSurgeryObjects);
        TMapEditor e(&Store());
        const int last = g.Map().LastNumber;
        Selection sel;
        g.Select(sel, {30});
        Scene scene;
        for (const auto& p : c.points) scene.push_back(g.Scene(kX0 + p.first, kY0 + p.second));
        // The case that keeps the shape also answers 1 and stores a copy with an undo record; it
        // is not treated as "nothing to do".
        ASSERT_EQ(e.ShortenLine(sel.items, scene), 1);
        EXPECT_EQ(Rel(g.Points(last + 1)), c.expected);
        EXPECT_EQ(RecordOf(e), std::vector<int>({30, 0, last + 1, 0, 1}));
    }
}

TEST_P(Surgery, SplitLine) {
    struct Case {
        const char* name;
        std::pair<double, double> point;
        Pts first, second;
    };
    // The cut point belongs to both pieces, so no gap opens between them. For (2500,800) it is the
    // foot (2500,500), inserted between the vertices 2000 and 3000.
    const Case cases[] = {
        {"at an interior vertex both pieces hold it",
         {2000, 500},
         {1000, 500, 2000, 500},
         {2000, 500, 3000, 500}},
        {"off the line at the foot", {2500, 800}, {1000, 500, 2000, 500, 2500, 500}, {2500, 500, 3000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture g(GetParam(), "split", AddSurgeryObjects);
        TMapEditor e(&Store());
        const int last = g.Map().LastNumber;
        const MapState before = StateOf(g.Map());
        Selection sel;
        g.Select(sel, {30});
        ASSERT_EQ(e.SplitLine(sel.items, {g.Scene(kX0 + c.point.first, kY0 + c.point.second)}), 1);
        EXPECT_EQ(Rel(g.Points(last + 1)), c.first);
        EXPECT_EQ(Rel(g.Points(last + 2)), c.second);
        EXPECT_EQ(g.Text(last + 1), "/9:J1/");
        EXPECT_EQ(g.Text(last + 2), "/9:J1/");
        EXPECT_EQ(g.Obj(30)->Deleted, 1);
        // Kind 3 has one source and two results, so undo revives the first number and deletes the
        // other two. With kind 1 the first piece would be made live instead of deleted.
        EXPECT_EQ(RecordOf(e), std::vector<int>({30, last + 1, last + 2, 0, 3}));
        EXPECT_TRUE(g.FilesMatchMemory());
        ASSERT_EQ(e.Otkat(&g.Map()), 1);
        EXPECT_EQ(StateOf(g.Map()), before);
    }
}

TEST_P(Surgery, SplitPiecesKeepTheSourceSemanticsAndLinks) {
    // Line 31 with its caption 33, and group member 12: both pieces are stored with the
    // source's semantics as they were, and the objects linked to the source are left
    // as they are. Undo makes the source live with them again and deletes the pieces
    // only, not the objects they name.
    for (int number : {31, 12}) {
        SCOPED_TRACE(number);
        MapFixture g(GetParam(), "splitlinks", AddSurgeryObjects);
        TMapEditor e(&Store());
        const int last = g.Map().LastNumber;
        const MapState before = StateOf(g.Map());
        const std::string text = g.Text(number);
        const Pts pts = g.Points(number);
        Selection sel;
        g.Select(sel, {number});
        // The middle of the first segment, so the cut falls inside the line whatever its length.
        // The points are already map coordinates, hence no corner is added.
        const QPointF mid = g.Scene((pts[0] + pts[2]) / 2, (pts[1] + pts[3]) / 2);
        ASSERT_EQ(e.SplitLine(sel.items, {mid}), 1);
        const MapState after = StateOf(g.Map());
        const int first = last + 1, second = last + 2;
        // Both numbers used are taken by the pieces. ExtendLine differs here: it uses the next
        // number for a copy of the caption.
        EXPECT_EQ(g.Map().LastNumber, second) << "no dependent got a copy";
        for (int piece : {first, second}) {
            ASSERT_TRUE(after.count(piece)) << piece;
            EXPECT_EQ(g.Text(piece), text) << piece;
            EXPECT_EQ(after.at(piece).linkStatus, before.at(number).linkStatus) << piece;
            EXPECT_EQ(after.at(piece).groupBits, before.at(number).groupBits) << piece;
        }
        if (number == 31) {
            EXPECT_EQ(g.Obj(33)->Deleted, 0) << "the caption stays";
            // Both pieces name 33 in their semantics, but the caption goes on naming the deleted
            // source 31. Code that follows links from a piece must allow for this one-sided state.
            EXPECT_EQ(g.Obj(33)->LinkNumber, 31);
            EXPECT_EQ(LinkItems(g.Text(33)), "18:31/");
        }
        EXPECT_EQ(RecordOf(e), std::vector<int>({number, first, second, 0, 3}));
        EXPECT_TRUE(g.FilesMatchMemory());
        ASSERT_EQ(e.Otkat(&g.Map()), 1);
        EXPECT_EQ(StateOf(g.Map()), before) << Describe(StateOf(g.Map())) << "\nwas\n" << Describe(before);
        EXPECT_TRUE(g.FilesMatchMemory());
    }
}

// Runs for file storage alone, as it works by making file writes fail.
TEST(SurgeryFiles, SplitWhoseSecondPieceFailsLeavesTheSourceLive) {
    MapFixture g(Storage::File, "splitfail", AddSurgeryObjects);
    TMapEditor e(&Store());
    const std::vector<int> live = g.LiveNumbers();
    Selection sel;
    g.Select(sel, {30});
    g.FailMetricWritesAfter(1);  // the first piece is stored, the second is not
    EXPECT_LT(e.SplitLine(sel.items, {g.Scene(kX0 + 2500, kY0 + 500)}), 0);
    g.RestoreWrites();
    // Compares the live objects: the source must still be among them and the first piece, already
    // written, must not.
    EXPECT_EQ(g.LiveNumbers(), live);
    // A failed split must leave no record, or a later undo would act on pieces that are not there.
    EXPECT_EQ(e.JournalSize(), 0);
    EXPECT_TRUE(g.FilesMatchMemory());
}

TEST_P(Surgery, SplitAreaKeepsTurning) {
    const int last = f.Map().LastNumber;
    // The turning an edit sets from the points (the reader leaves it undecided).
    const Pts source = f.Points(34);
    // Computed with the same function that checks the pieces below, so the test compares like with
    // like.
    const char turning = PolygonOrientation(source.data(), int(source.size()));
    ASSERT_EQ(turning, '2');
    f.Obj(34)->Orientation = turning;
    const MapState before = StateOf(f.Map());
    Selection sel;
    f.Select(sel, {34});
    // The cut runs along x = 6500 from y = 3800 to 5200, beyond both edges of the square at 4000
    // and 5000. It gives two halves of 500 by 1000, an area of 500000 each.
    ASSERT_EQ(engine.SplitLine(sel.items, At({{6500, 3800}, {6500, 5200}})), 1);
    double total = 0;
    for (int n : {last + 1, last + 2}) {
        const Pts p = f.Points(n);
        // Eight numbers are four vertices, the least a closed ring can have: a triangle and its
        // repeated first vertex.
        ASSERT_GE(p.size(), 8u);
        EXPECT_EQ(p[0], p[p.size() - 2]);
        EXPECT_EQ(p[1], p.back());
        EXPECT_EQ(PolygonOrientation(p.data(), int(p.size())), turning);
        EXPECT_NEAR(f.Obj(n)->GetArea(), 500000, 1e-3);
        total += f.Obj(n)->GetArea();
    }
    // The halves add up to the whole square of 1000 by 1000, so nothing is lost or covered twice.
    EXPECT_NEAR(total, 1e6, 1e-3);
    EXPECT_EQ(RecordOf(engine), std::vector<int>({34, last + 1, last + 2, 0, 3}));
    ASSERT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(StateOf(f.Map()), before);
}

TEST_P(Surgery, SplitAtAnEndChangesNothing) {
    const MapState before = StateOf(f.Map());
    Selection sel;
    f.Select(sel, {30});
    // The foot of (900,500) is the first vertex itself, which would leave one piece without
    // length. The call refuses before it stores anything.
    EXPECT_EQ(engine.SplitLine(sel.items, At({{900, 500}})), kErrPointNotFound);
    EXPECT_EQ(StateOf(f.Map()), before);
    EXPECT_EQ(engine.JournalSize(), 0);
}

TEST_P(Surgery, Join) {
    struct Case {
        const char* name;
        int second;
        std::initializer_list<std::pair<double, double>> trajectory;
        Pts expected;
        bool removesCaption;
    };
    // A direct join simply strings the vertices together. Trajectory points go between the lines
    // as they are, repeats included: 3000,500 and 8000,8000 appear twice because the trajectory
    // starts and ends on the lines' own ends.
    const Case cases[] = {
        {"direct", 31, {}, {1000, 500, 2000, 500, 3000, 500, 3100, 500, 4000, 500}, true},
        {"through a trajectory",
         14,
         {{3000, 500}, {5000, 5000}, {8000, 8000}},
         {1000, 500, 2000, 500, 3000, 500, 3000, 500, 5000, 5000, 8000, 8000, 8000, 8000, 8200, 8300},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture g(GetParam(), "join", AddSurgeryObjects);
        TMapEditor e(&Store());
        const int last = g.Map().LastNumber;
        const MapState before = StateOf(g.Map());
        Selection sel;
        g.Select(sel, {30, c.second});
        Scene scene;
        for (const auto& p : c.trajectory) scene.push_back(g.Scene(kX0 + p.first, kY0 + p.second));
        ASSERT_EQ(e.JoinLines(sel.items, scene), 1);
        EXPECT_EQ(Rel(g.Points(last + 1)), c.expected);
        // The first selected line gives its semantics to the result; those of the second are not
        // merged in.
        EXPECT_EQ(g.Text(last + 1), "/9:J1/");
        EXPECT_EQ(g.Obj(30)->Deleted, 1);
        EXPECT_EQ(g.Obj(c.second)->Deleted, 1);
        if (c.removesCaption) {
            EXPECT_EQ(g.Obj(33)->Deleted, 1);
        }
        // Both sources stand in the record, and kind 1 revives both of them, after which the
        // caption returns through the link of 31.
        EXPECT_EQ(RecordOf(e), std::vector<int>({30, c.second, last + 1, 0, 1}));
        EXPECT_TRUE(g.FilesMatchMemory());
        ASSERT_EQ(e.Otkat(&g.Map()), 1);
        EXPECT_EQ(StateOf(g.Map()), before);
    }
}

TEST_P(Surgery, JoinRefusals) {
    struct Case {
        const char* name;
        std::initializer_list<int> numbers;
        int result;
    };
    const Case cases[] = {
        {"a closed line", {30, 32}, kErrAlreadyClosed},
        {"another plane", {30, 34}, kErrDifferentPlanes},
        {"one line only", {30}, kErrNoObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one map, which is sound because a refused join must leave it untouched,
        // as checked after each call.
        const MapState before = StateOf(f.Map());
        Selection sel;
        f.Select(sel, c.numbers);
        EXPECT_EQ(engine.JoinLines(sel.items, {}), c.result);
        EXPECT_EQ(StateOf(f.Map()), before);
        EXPECT_EQ(engine.JournalSize(), 0);
    }
}

TEST_P(Surgery, ReplaceSection) {
    const int last = f.Map().LastNumber;
    Selection sel;
    f.Select(sel, {30, 35});
    ASSERT_EQ(engine.ReplaceSection(sel.items, At({{1500, 500}, {2500, 500}, {2000, 300}})), 1);
    EXPECT_EQ(Rel(f.Points(last + 1)), Pts({1000, 500, 1500, 500, 2000, 300, 2500, 500, 3000, 500}));
    // The giver is not part of the record, since it is neither changed nor deleted.
    EXPECT_EQ(RecordOf(engine), std::vector<int>({30, 0, last + 1, 0, 1}));
    EXPECT_EQ(f.Obj(35)->Deleted, 0);
}

TEST_P(Surgery, ReplaceSectionNotFoundChangesNothing) {
    const MapState before = StateOf(f.Map());
    Selection sel;
    f.Select(sel, {30, 35});
    // Marks 9 km away from the giver: even the widened search does not reach them.
    EXPECT_EQ(engine.ReplaceSection(sel.items, At({{1500, 9500}, {2500, 9500}, {2000, 9300}})),
              kErrPointNotFound);
    EXPECT_EQ(StateOf(f.Map()), before);
    EXPECT_EQ(engine.JournalSize(), 0);
}

TEST_P(Surgery, ReplaceByTrajectory) {
    const int last = f.Map().LastNumber;
    Selection sel;
    f.Select(sel, {30});
    // The first three points become the new section. The last one, (2000,900), does not turn into
    // a vertex.
    ASSERT_EQ(engine.ReplaceByTrajectory(sel.items, At({{1500, 500}, {2000, 800}, {2500, 500}, {2000, 900}})),
              1);
    EXPECT_EQ(Rel(f.Points(last + 1)), Pts({1000, 500, 1500, 500, 2000, 800, 2500, 500, 3000, 500}));
    EXPECT_EQ(RecordOf(engine), std::vector<int>({30, 0, last + 1, 0, 1}));
}

TEST_P(Surgery, EmptySectionResultChangesNothing) {
    // Both trajectory ends with the same foot on one segment: the section replacement
    // has nothing to store, and a line of no points is never written.
    const MapState before = StateOf(f.Map());
    Selection sel;
    f.Select(sel, {30});
    // The section runs from (1500,600) to (1500,700), and both have the foot (1500,500). The
    // section to be replaced has no length, so the call refuses.
    EXPECT_EQ(engine.ReplaceByTrajectory(sel.items, At({{1500, 600}, {1500, 700}, {1500, 900}})),
              kErrPointNotFound);
    EXPECT_EQ(StateOf(f.Map()), before);
    EXPECT_EQ(engine.JournalSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(Storage, Surgery, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

}  // namespace test_linesurgery_cases

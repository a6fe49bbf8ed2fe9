// Creating objects from entered points, deleting with groups and linked objects, and
// gathering objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_create_cases {

using namespace edittest;

namespace {

// Leaves "30000000" as the only active plane, so that objects made or pasted by a test have one
// known place to go. The map must hold that plane, since the result of the search is used
// directly.
void ActivateLines(MapFixture& f) {
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    f.Map().FindPlaneByCode("30000000")->SetActive(true);
}

}  // namespace

// The text is cut back to its last slash: blanks after it go, an unfinished item such as "18:"
// goes whole, and a text with no slash becomes empty.
TEST(CutSemTail, Table) {
    const std::pair<std::string, std::string> cases[] = {
        {"9:a/18:3/   ", "9:a/18:3/"}, {"no slash", ""}, {"", ""}, {"9:a/18:", "9:a/"}};
    for (const auto& [in, out] : cases) {
        std::string text = in;
        CutSemTail(text);
        EXPECT_EQ(text, out) << in;
    }
}

// Carries the storage kind only; each TEST_P below runs once with Storage::File and once with
// Storage::Memory.
class Create : public ::testing::TestWithParam<Storage> {};

TEST_P(Create, ObjectFromPointsTable) {
    struct Case {
        const char* name;
        char kind;
        std::vector<TPnt> points;
        int result;
        // Expected metric as a flat x, y, x, y list; left empty for the refused rows, where it is
        // not looked at.
        std::vector<double> stored;
    };
    const double x = kX0 + 100, y = kY0 + 200;
    const Case cases[] = {
        {"point from one", '1', {TPnt(x, y)}, 1, {x, y}},
        {"point from two keeps the first", '1', {TPnt(x, y), TPnt(x + 5, y)}, 1, {x, y}},
        {"U from one gets a second 10 east", 'U', {TPnt(x, y)}, 1, {x, y, x + 10, y}},
        {"point from three", '1', {TPnt(x, y), TPnt(x, y), TPnt(x, y)}, kErrPointCount, {}},
        {"U from three", 'U', {TPnt(x, y), TPnt(x, y), TPnt(x, y)}, kErrPointCount, {}},
        {"line from two", '2', {TPnt(x, y), TPnt(x + 5, y)}, kErrPointCount, {}},
        {"area from three", '3', {TPnt(x, y), TPnt(x + 5, y), TPnt(x, y + 5)}, 1, {x, y, x + 5, y, x, y + 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own map and engine, so the numbers and the journal start afresh.
        MapFixture f(GetParam());
        ActivateLines(f);
        // A position set by hand, which the undo record must carry as its sheetIndex further down.
        f.Map().Passport->Position = 4;
        TMapEditor engine(&Store());
        TNewSemantic ns;
        ns.kind = c.kind;
        ns.semantics = "9:new/";
        // Read before the call: the new object, if one is made, must be numbered last + 1.
        const int last = f.Map().LastNumber;
        const int got = engine.CreateObjFromPoints(&f.Map(), c.points, ns);
        EXPECT_EQ(got, c.result);
        // Covers an unexpected failure too, as there is then no object last + 1 to look at. A
        // refused call must use up no number and leave no undo record.
        if (c.result != 1 || got != 1) {
            EXPECT_EQ(f.Map().LastNumber, last);
            EXPECT_EQ(engine.JournalSize(), 0);
            continue;
        }
        EXPECT_EQ(f.Points(last + 1), c.stored);
        // The semantics were given without a leading slash and are stored with one.
        EXPECT_EQ(f.Text(last + 1), "/9:new/");
        EXPECT_EQ(f.Obj(last + 1)->Code, "31140000");
        const TOtkatRec* rec = engine.NewestOtkat();
        // With no object before the creation, the first two numbers stay 0 and the new one is in
        // thirdNumber; the sheet index is the passport position 4.
        EXPECT_EQ(std::vector<int>(
                      {rec->firstNumber, rec->secondNumber, rec->thirdNumber, rec->sheetIndex, rec->kind}),
                  std::vector<int>({0, 0, last + 1, 4, 1}));
        EXPECT_TRUE(f.FilesMatchMemory(false));
        // Undoing a creation marks the object deleted; it can still be found by its number.
        EXPECT_EQ(engine.Otkat(&f.Map()), 1);
        EXPECT_EQ(f.Obj(last + 1)->Deleted, 1);
    }
}

TEST_P(Create, ObjectWithoutActiveLayer) {
    MapFixture f(GetParam());
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    TMapEditor engine(&Store());
    EXPECT_EQ(engine.CreateObjFromPoints(&f.Map(), {TPnt(1, 1), TPnt(2, 2), TPnt(3, 1)}, TNewSemantic()),
              kErrNoActivePlane);
}

// Group 11, 12, 15, with 11 as head: selecting member 12 and answering yes deletes all three under
// a single undo record, and one undo revives them all.
TEST_P(Create, DeleteGroupOnYes) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    RecordingNotifier ask;
    ask.answer = true;
    engine.SetNotifier(&ask);
    Selection sel;
    f.Select(sel, {12});
    EXPECT_EQ(engine.DeleteObjs(sel.items), 1);
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0].first, QString::fromUtf8("Удаление"));
    EXPECT_EQ(ask.asked[0].second, QString::fromUtf8("Объект в группе.Удалять всю группу?"));
    for (int n : {11, 12, 15}) EXPECT_EQ(f.Obj(n)->Deleted, 1) << n;
    // The peers are told the selected number only, not the head and members deleted with it.
    EXPECT_EQ(engine.touchedNumbers, std::vector<int32_t>{12});
    EXPECT_EQ(engine.JournalSize(), 1);
    // The record is kept under the head's number, although 12 was selected.
    EXPECT_EQ(engine.NewestOtkat()->firstNumber, 11);
    EXPECT_TRUE(f.FilesMatchMemory());
    EXPECT_EQ(engine.Otkat(&f.Map()), 1);
    for (int n : {11, 12, 15}) EXPECT_EQ(f.Obj(n)->Deleted, 0) << n;
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(Create, DeleteGroupOnNo) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    RecordingNotifier ask;
    // No answer is set here, and the zero result shows that the notifier's starting answer is a
    // refusal.
    engine.SetNotifier(&ask);
    Selection sel;
    f.Select(sel, {15});
    EXPECT_EQ(engine.DeleteObjs(sel.items), 0);
    for (int n : {11, 12, 15}) EXPECT_EQ(f.Obj(n)->Deleted, 0) << n;
    EXPECT_TRUE(engine.touchedNumbers.empty());
    EXPECT_EQ(engine.JournalSize(), 0);
}

// The group goes as a whole with one question and one record, not three. The result is still 1,
// whereas an object deleted before the call brings it down to 0, as
// DeleteAlreadyDeletedOrWithoutPlane shows.
TEST_P(Create, WholeGroupSelectedCountsAsDeleted) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    RecordingNotifier ask;
    ask.answer = true;
    engine.SetNotifier(&ask);
    Selection sel;
    f.Select(sel, {11, 12, 15});
    EXPECT_EQ(engine.DeleteObjs(sel.items), 1);
    EXPECT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(engine.JournalSize(), 1);
}

// Links work one way: deleting point 2 takes caption 10 along, while deleting the caption leaves
// the point.
TEST_P(Create, DeleteLinkedObjectsTable) {
    struct Case {
        const char* name;
        int selected;
        std::set<int> deleted;
    };
    const Case cases[] = {
        {"point with its caption", 2, {2, 10}},
        {"caption alone", 10, {10}},
        {"area with its holes", 4, {4, 5, 13}},
        {"plain line", 14, {14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f(GetParam());
        TMapEditor engine(&Store());
        const std::vector<int> before = f.LiveNumbers();
        Selection sel;
        f.Select(sel, {c.selected});
        EXPECT_EQ(engine.DeleteObjs(sel.items), 1);
        EXPECT_EQ(engine.touchedNumbers, std::vector<int32_t>{c.selected}) << "the selected number only";
        std::set<int> gone;
        for (int n : before)
            if (f.Obj(n)->Deleted) gone.insert(n);
        EXPECT_EQ(gone, c.deleted);
        EXPECT_TRUE(f.FilesMatchMemory());
        EXPECT_EQ(engine.Otkat(&f.Map()), 1);
        EXPECT_EQ(f.LiveNumbers(), before);
    }
}

// A selection over two maps whose objects carry the same number: each deleted number
// comes with the map it counts in, which is what tells the exchange server which object
// went.
TEST_P(Create, DeletedNumbersComeWithTheirMaps) {
    MapFixture first(GetParam(), "editfirst"), second(GetParam(), "editsecond");
    TMapEditor engine(&Store());
    Selection sel;
    first.Select(sel, {14});
    second.Select(sel, {14, 2});
    EXPECT_EQ(engine.DeleteObjs(sel.items), 1);
    // Both lists run in parallel in selection order: entry i of touchedNumbers belongs to entry i
    // of touchedMaps, so the two 14s differ only by their map.
    EXPECT_EQ(engine.touchedNumbers, (std::vector<int32_t>{14, 14, 2}));
    EXPECT_EQ(engine.touchedMaps, (std::vector<const TMap*>{&first.Map(), &second.Map(), &second.Map()}));
    EXPECT_EQ(first.Obj(14)->Deleted, 1);
    EXPECT_EQ(second.Obj(14)->Deleted, 1);
    // The next operation starts both anew.
    Selection none;
    // An empty selection succeeds with 1.
    EXPECT_EQ(engine.DeleteObjs(none.items), 1);
    EXPECT_TRUE(engine.touchedNumbers.empty());
    EXPECT_TRUE(engine.touchedMaps.empty());
}

TEST_P(Create, DeleteAlreadyDeletedOrWithoutPlane) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    Selection sel;
    f.Select(sel, {14, 16});
    // Object 16 is deleted directly after it was selected, so DeleteObjs meets an object already
    // gone.
    ASSERT_EQ(DeleteObject(&f.Map(), f.Obj(16), false), 1);
    // A 0 here does not mean that nothing happened: 14 is deleted all the same.
    EXPECT_EQ(engine.DeleteObjs(sel.items), 0);
    EXPECT_EQ(f.Obj(14)->Deleted, 1);
    TVObj loose;
    EXPECT_EQ(engine.DeleteObjs({&loose}), kErrNoIdentPlane);
}

// A road beyond the sheet's frame is the only object of its layer. Once it is gone from
// the layer, the layer has no bounds and the map's bounds are the frame's again, as the
// sheet read from its files has them; undoing the deletion stretches them again.
TEST_P(Create, BoundsFollowTheLiveObjects) {
    constexpr int kRoad = 17;
    const TRectD frame(kX0, kY0, kX0 + 10000, kY0 + 10000);
    // The road starts 3000 west and 2000 south of the frame and ends inside it, so only x1 and y1
    // differ from the frame's.
    const TRectD withRoad(kX0 - 3000, kY0 - 2000, kX0 + 10000, kY0 + 10000);
    auto addRoad = [](fixtures::F20SSheetSpec& s) {
        fixtures::F20SObjectSpec road;
        road.Number = kRoad;
        road.Code = "61200000";
        road.Kind = '2';
        road.Points = {kX0 - 3000, kY0 - 2000, kX0 + 500, kY0 + 500};
        road.Sem = "9:Road/";
        s.Objects.push_back(road);
    };
    struct Case {
        const char* name;
        // Empties the road's layer in the row's own way and returns the engine's result for
        // comparison with result.
        std::function<int(MapFixture&, TMapEditor&, Selection&)> empty;
        int result;
    };
    const Case cases[] = {
        {"deleted", [](MapFixture&, TMapEditor& e, Selection& sel) { return e.DeleteObjs(sel.items); }, 1},
        {"cut and pasted inside the frame",
         [](MapFixture& f, TMapEditor& e, Selection& sel) {
             // With the lines plane active the pasted copy lands outside the road's layer, which
             // must end up empty.
             ActivateLines(f);
             e.FillClipboard(sel.items, false);
             return e.PasteObjs(&f.Map(), e.clipboard, f.Scene(kX0 + 1000, kY0 + 1000));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f(GetParam(), "bounds", addRoad);
        TPlane* roads = f.Map().FindPlaneByCode("60000000");
        ASSERT_NE(roads, nullptr);
        ASSERT_EQ(f.Obj(kRoad)->OwnerPlane(), roads);
        ASSERT_EQ(f.Map().Bounds, withRoad);
        TMapEditor engine(&Store());
        Selection sel;
        f.Select(sel, {kRoad});
        ASSERT_EQ(c.empty(f, engine, sel), c.result);
        EXPECT_TRUE(roads->Bounds.IsEmpty()) << roads->Bounds.x1 << " " << roads->Bounds.y1;
        EXPECT_EQ(f.Map().Bounds, frame);
        if (GetParam() == Storage::File) {
            const std::unique_ptr<TF20Map> again = f.Reload();
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(f.Map().Bounds, again->Bounds);
        }
        // One undo is enough for either row, the cut and paste included.
        EXPECT_EQ(engine.Otkat(&f.Map()), 1);
        EXPECT_EQ(f.Map().Bounds, withRoad);
        EXPECT_EQ(roads->Bounds, TRectD(kX0 - 3000, kY0 - 2000, kX0 + 500, kY0 + 500));
    }
}

TEST_P(Create, RegionSearch) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    QVector<TObj*> out;
    const TRectD rect(kX0 + 4000, kY0 + 2000, kX0 + 6000, kY0 + 3000);
    // The search is refused with kErrOpenFile until the map's type is set to kObjUserMap.
    EXPECT_EQ(engine.FindUserObjsInRegion(&f.Map(), rect, out), kErrOpenFile);
    f.Map().Type = kObjUserMap;
    // Object 8 lies inside by its bounds; its metric is never needed.
    f.Obj(8)->Bounds = TRectD(kX0 + 4100, kY0 + 2100, kX0 + 4200, kY0 + 2200);
    const int found = engine.FindUserObjsInRegion(&f.Map(), rect, out);
    std::vector<std::pair<TVObj*, int>> hits;
    // The rectangle as a closed ring: five corners with the first repeated, so the 10 passed below
    // counts numbers, not points.
    const double outline[10] = {rect.x1, rect.y1, rect.x1, rect.y2, rect.x2,
                                rect.y2, rect.x2, rect.y1, rect.x1, rect.y1};
    engine.CollectObjsInRegion(&f.Map(), rect, outline, 10, hits);
    f.Map().Type = kObjVectorMap;
    std::map<int, int> flags;
    for (const auto& [obj, flag] : hits) flags[obj->Number] = flag;
    EXPECT_EQ(found, int(hits.size()));
    EXPECT_EQ(flags.count(1), 0u);  // the sheet frame, never
    EXPECT_EQ(flags[8], 0);
    ASSERT_EQ(flags.count(3), 1u);  // line 3 passes through with no vertex inside
    EXPECT_EQ(flags[3], 1);
}

TEST_P(Create, SelectObjectsOfOneType) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    QVector<TObj*> out;
    engine.SelectObjsOfOneType(&f.Map(), "31120000", '2', out);
    std::vector<int> numbers;
    for (TObj* o : out) numbers.push_back(static_cast<TVObj*>(o)->Number);
    // The caller owns the objects handed out, so their numbers are read before they are freed.
    qDeleteAll(out);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{3, 14, 16}));
}

INSTANTIATE_TEST_SUITE_P(Storage, Create, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

}  // namespace test_create_cases

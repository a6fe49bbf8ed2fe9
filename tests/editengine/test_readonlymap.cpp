// A sheet whose files could only be opened for reading: every operation of the engine
// that would write is refused with its own code before it changes anything, so memory
// and files still agree, and the files stay byte for byte.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPointF>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tplane.h"
#include "model/tplanestyle.h"
#include "model/tvobj.h"

namespace test_readonlymap_cases {

namespace {

using namespace edittest;

// Every object of the map, live or deleted, by plane: what an operation that changed
// anything in memory (a copy inserted, a mark set) would show.
std::vector<std::tuple<std::string, int, int, int>> Everything(const TF20Map& map) {
    // Entries of another type fail the dynamic_cast and are passed over. The order is that of the
    // planes and their objects, so a reordering shows as a difference too.
    std::vector<std::tuple<std::string, int, int, int>> out;
    for (int i = 0; i < map.Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map.At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)))
                    out.emplace_back(plane->Code, o->Number, o->Deleted, o->LinkFlags);
    return out;
}

// Maps file name to content, so comparing two snapshots also catches a file that was added or
// removed. Subfolders are not entered, and report_load.txt is left out, so a change in it does not
// count.
std::map<std::string, std::vector<unsigned char>> Snapshot(const std::string& folder) {
    std::map<std::string, std::vector<unsigned char>> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != "report_load.txt")
            out[e.path().filename()] = fixtures::ReadAll(e.path());
    return out;
}

TEST(ReadOnlyMap, EveryWritingOperationIsRefusedFirst) {
    fixtures::ScratchDir dir("readonly_engine");
    const fixtures::F20SSheetFiles files = fixtures::WriteF20SSheet(FixtureSheet(dir.Path()));
    // Taken before the map is loaded, so the final comparison covers loading as well as the
    // refused operations.
    const auto before = Snapshot(dir.Path());
    SetReadOnlyFolderForTest(dir.Path());
    std::unique_ptr<TF20Map> map = LoadFixtureMap(files.Passport);
    // The setting is needed only while loading; afterwards the map carries its own ReadOnly flag.
    // It is cleared before the first assertion, because a failed ASSERT leaves the test and would
    // let the setting reach later tests.
    SetReadOnlyFolderForTest("");
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->ReadOnly);
    TF20Map& m = *map;
    // The active plane is that of the lone line 14.
    TPlane* active = m.FindObjectByNumber(14) ? m.FindObjectByNumber(14)->OwnerPlane() : nullptr;
    ASSERT_NE(active, nullptr);
    // With an active plane present, the operations that need one cannot be turned down for lack of
    // it.
    active->Style.ActiveMarker() = TPlaneStyle::kActiveMarker;

    // Puts clones into the selection, not the map's own objects. A number that is not in the map
    // is passed over without a failure, so the selection may end up shorter than the list.
    auto pick = [&m](Selection& sel, std::initializer_list<int> numbers) {
        for (int n : numbers)
            if (TVObj* o = m.FindObjectByNumber(n)) sel.items.push_back(o->Clone());
    };
    // Not null here: active was found through object 14, and the assertion above has already
    // passed.
    const TVObj* line = m.FindObjectByNumber(14);
    const QPointF a(10, 10), b(40, 25), c(25, 60);
    using Op = std::function<int(TMapEditor&, Selection&)>;
    // Each row prepares its own selection and returns the engine's result. The lambdas hold
    // references to the locals above and run in the loop below, so those locals must outlive the
    // table.
    const std::vector<std::pair<const char*, Op>> ops = {
        {"move",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14});
             return e.MoveObjs(s.items, {a, b});
         }},
        {"turn",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14});
             return e.RotateObjs(s.items, a, 0.3);
         }},
        {"delete",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14, 16});
             return e.DeleteObjs(s.items);
         }},
        {"create",
         [&](TMapEditor& e, Selection&) {
             return e.CreateObjFromPoints(&m, {line->FirstPnt, line->LastPnt}, TNewSemantic());
         }},
        {"group",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14, 16});
             return e.CreateGroup(s.items);
         }},
        {"ungroup",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {11});
             return e.Ungroup(s.items);
         }},
        {"reverse",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14});
             return e.ReverseDirection(s.items);
         }},
        {"thin",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14});
             return e.FilterObj(s.items, 1.0, 0);
         }},
        {"split",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14});
             return e.SplitLine(s.items, {a, c});
         }},
        {"extend",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14});
             return e.ExtendLine(s.items, {a, c});
         }},
        {"join",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14, 16});
             return e.JoinLines(s.items, {});
         }},
        {"unite",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {4, 7});
             return e.UniteAreas(s.items, {});
         }},
        {"to the active layer",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {2});
             return e.MoveToActiveLayer(&m, s.items, active);
         }},
        {"paste",
         [&](TMapEditor& e, Selection& s) {
             pick(s, {14});
             // The clipboard is filled first so that the paste has something to place. Only the
             // result of the paste is returned and checked.
             e.FillClipboard(s.items, false);
             return e.PasteObjs(&m, e.clipboard, b);
         }},
        {"caption",
         [&](TMapEditor& e, Selection&) {
             int number = 0;
             return e.CreateCaption(m.FindObjectByNumber(14), "/9:Lone/", number);
         }},
        {"cross point", [&](TMapEditor& e, Selection&) { return e.AddCrossPoint(&m, b, {}); }},
        {"objects from text", [&](TMapEditor& e, Selection&) { return e.CreateObjsFromText(&m, "$1@x"); }},
    };
    // Taken once, before the first operation. A change made by one row therefore also fails the
    // rows after it, and the first failing trace name is the one to look at.
    const auto state = Everything(m);
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        // A fresh engine for each row: the clipboard of the paste row does not carry over, and the
        // journal size below speaks for this operation alone.
        TMapEditor engine(&Store());
        Selection sel;
        // The exact code matters. Any other error would mean that the operation had gone on to
        // examine its input before it looked at the read-only flag.
        EXPECT_EQ(op(engine, sel), kErrReadOnlyMap);
        EXPECT_EQ(Everything(m), state);
        EXPECT_EQ(engine.JournalSize(), 0);
    }
    // The map is destroyed before the second snapshot, so anything that closing it does to the
    // files is compared too.
    map.reset();
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

}  // namespace

}  // namespace test_readonlymap_cases

// The engine's options, number lists, undo journal and dependent links.

#include <gtest/gtest.h>

#include <fstream>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_mapeditor_cases {

using namespace edittest;

namespace {

std::string WriteOptions(const fixtures::ScratchDir& dir, const std::string& text) {
    const std::string path = dir.Path() + "/tervan_options.ini";
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before a store opens it.
    std::ofstream(path) << text;
    return path;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Options

TEST(EditOptions, FontHeightFromTheFile) {
    fixtures::ScratchDir dir("edit_options");
    TResFStore store("", WriteOptions(dir, "[OPTIONS]\nFontHeight=60\nMatchingCenz=25\n"));
    TMapEditor engine(&store);
    EXPECT_DOUBLE_EQ(engine.FontHeight, 60);
    // The caption size is the font height plus 30: 60 gives 90 here, and the default 48 gives 78
    // in the next test.
    EXPECT_DOUBLE_EQ(engine.CaptionTextSize(), 90);
    EXPECT_DOUBLE_EQ(engine.MatchingCenz, 25);
}

TEST(EditOptions, MissingKeyGivesItsDefault) {
    fixtures::ScratchDir dir("edit_options");
    // The file and its section exist, but FontHeight does not. The default must apply to the
    // single key, not just when the whole file is missing.
    TResFStore store("", WriteOptions(dir, "[OPTIONS]\nSaveTimer=15\n"));
    TMapEditor engine(&store);
    EXPECT_DOUBLE_EQ(engine.FontHeight, 48);
    EXPECT_DOUBLE_EQ(engine.CaptionTextSize(), 78);
}

TEST(EditOptions, NoFileGivesAllEightDefaults) {
    fixtures::ScratchDir dir("edit_options");
    TResFStore store("", dir.Path() + "/missing.ini");
    TMapEditor engine(&store);
    EXPECT_DOUBLE_EQ(engine.FilteringCenz, 0.5);
    EXPECT_DOUBLE_EQ(engine.SmoothingCenz, 5);
    EXPECT_DOUBLE_EQ(engine.MatchingCenz, 40);
    EXPECT_DOUBLE_EQ(engine.CenzPrim, 0.5);
    EXPECT_DOUBLE_EQ(engine.CenzFind, 4);
    EXPECT_DOUBLE_EQ(engine.FontHeight, 48);
    EXPECT_DOUBLE_EQ(engine.FontHeightMax, 96);
    EXPECT_DOUBLE_EQ(engine.FontHeightMin, 16);
    // No valid index is set on a new engine; -1 keeps it apart from index 0.
    EXPECT_EQ(engine.gripIndex, -1);
    EXPECT_EQ(engine.vertexIndex, -1);
}

TEST(EditOptions, ReadOptionsFollowsAnEditedFile) {
    fixtures::ScratchDir dir("edit_options");
    const std::string path = WriteOptions(dir, "[OPTIONS]\nFontHeight=60\n");
    TResFStore store("", path);
    TMapEditor engine(&store);
    // Opening the stream truncates the file, so the old height of 60 is gone. The engine read it
    // when it was built, and ReadOptions must fetch the new values through the same store.
    std::ofstream(path) << "[OPTIONS]\nFontHeight=20\nSmoothingCenz=8\n";
    engine.ReadOptions();
    EXPECT_DOUBLE_EQ(engine.FontHeight, 20);
    EXPECT_DOUBLE_EQ(engine.SmoothingCenz, 8);
}

// ---------------------------------------------------------------------------------------
// Number lists and working texts

TEST(SetSemIntList, Table) {
    struct Case {
        const char* name;
        std::string text, code;
        std::vector<int> numbers;
        std::string expected;
    };
    // The old item is cut out wherever it stands and the new one goes to the end, so replacing can
    // change the order: 98 moves behind 214. An empty list just removes the item. The code
    // includes its leading slash, which keeps "/91:" from matching inside "/191:4/".
    const Case cases[] = {
        {"replaced", "/9:a/98:5,6/214:3/", "/98:", {7}, "/9:a/214:3/98:7/"},
        {"removed", "/9:a/98:5,6/214:3/", "/98:", {}, "/9:a/214:3/"},
        {"at the start", "/98:5/9:a/", "/98:", {7}, "/9:a/98:7/"},
        {"191 is not 91", "/191:4/9:a/", "/91:", {5}, "/191:4/9:a/91:5/"},
        {"added", "/9:a/", "/98:", {1, 2}, "/9:a/98:1,2/"},
        {"empty text", "/", "/18:", {12}, "/18:12/"},
    };
    for (const Case& c : cases) {
        // The function edits its argument in place, so it gets a copy of the constant case text.
        std::string text = c.text;
        SetSemIntList(text, c.code, c.numbers);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(WorkingText, CutsPaddingAndPutsASlashInFront) {
    EXPECT_EQ(MakeWorkingText("9:a/18:3/   "), "/9:a/18:3/");
    // Empty semantics become a single slash, so a search for "/18:" style codes needs no special
    // case, and StoredText turns that slash back into an empty string.
    EXPECT_EQ(MakeWorkingText(""), "/");
    EXPECT_EQ(MakeWorkingText("/9:a/"), "/9:a/");
    EXPECT_EQ(StoredText("/9:a/"), "9:a/");
    EXPECT_EQ(StoredText("/"), "");
}

// ---------------------------------------------------------------------------------------
// Undo journal

class Journal : public ::testing::TestWithParam<Storage> {};

TEST_P(Journal, EmptyJournalDoesNothing) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    // -1 means an empty journal; 0 cannot serve for that, because it is a real sheet index.
    EXPECT_EQ(engine.PeekOtkat(), -1);
    const MapState before = StateOf(f.Map());
    // 0 says there was nothing to undo, as opposed to 1 for an applied record and an error code
    // for a refused one.
    EXPECT_EQ(engine.Otkat(&f.Map()), 0);
    EXPECT_EQ(StateOf(f.Map()), before);
}

TEST_P(Journal, KindsTable) {
    struct Case {
        const char* name;
        int kind, first, second, third;
        std::vector<int> live, deleted;
    };
    // 3 and 8 are deleted beforehand.
    const Case cases[] = {
        {"kind 0", 0, 3, 14, 9, {3}, {14, 9, 8}},
        {"kind 1", 1, 3, 8, 14, {3, 8}, {14}},
        {"kind 3", 3, 3, 14, 0, {3}, {14, 8}},
        {"kind 2 does nothing", 2, 3, 14, 9, {14, 9}, {3, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f(GetParam());
        TMapEditor engine(&Store());
        // With false as the last argument the linked objects are left alone, so the starting state
        // is exactly 3 and 8 deleted.
        ASSERT_EQ(DeleteObject(&f.Map(), f.Obj(3), false), 1);
        ASSERT_EQ(DeleteObject(&f.Map(), f.Obj(8), false), 1);
        engine.PushOtkat(&f.Map(), c.first, c.second, c.third, c.kind);
        EXPECT_EQ(engine.Otkat(&f.Map()), 1);
        // The record is used up even for kind 2, which changes nothing and still answers 1.
        EXPECT_EQ(engine.JournalSize(), 0);
        for (int n : c.live) EXPECT_EQ(f.Obj(n)->Deleted, 0) << n;
        for (int n : c.deleted) EXPECT_EQ(f.Obj(n)->Deleted, 1) << n;
        EXPECT_TRUE(f.FilesMatchMemory());
    }
}

TEST_P(Journal, LinksAreFollowedOneLevel) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    // Making 2 live brings its caption 10; deleting the head 11 takes its members.
    ASSERT_EQ(DeleteObject(&f.Map(), f.Obj(2), true), 1);
    EXPECT_EQ(f.Obj(10)->Deleted, 1);
    // Kind 1 with 2 as the object to revive, no second one, and 11 as the object to delete, so one
    // record shows links followed in both directions.
    engine.PushOtkat(&f.Map(), 2, 0, 11, 1);
    EXPECT_EQ(engine.Otkat(&f.Map()), 1);
    for (int n : {2, 10}) EXPECT_EQ(f.Obj(n)->Deleted, 0) << n;
    for (int n : {11, 12, 15}) EXPECT_EQ(f.Obj(n)->Deleted, 1) << n;
    // One level only: the area 4 lists its holes, but nothing lists 4's owner's owner.
    EXPECT_EQ(f.Obj(4)->Deleted, 0);
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(Journal, MissingObjectIsDroppedAndOlderRecordsStillApply) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    ASSERT_EQ(DeleteObject(&f.Map(), f.Obj(14), false), 1);
    engine.PushOtkat(&f.Map(), 14, 0, 0, 1);
    // Pushed last and so undone first. Object 4242 does not exist: the record is dropped with an
    // error, which keeps it from blocking the older one for 14.
    engine.PushOtkat(&f.Map(), 4242, 0, 0, 1);
    EXPECT_EQ(engine.Otkat(&f.Map()), kErrNoObject);
    EXPECT_EQ(engine.JournalSize(), 1);
    EXPECT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(f.Obj(14)->Deleted, 0);
    EXPECT_EQ(engine.JournalSize(), 0);
}

TEST_P(Journal, RecordOfAnotherMapIsNotAppliedHere) {
    MapFixture a(GetParam(), "edit_a"), b(GetParam(), "edit_b");
    TMapEditor engine(&Store());
    Selection sel;
    a.Select(sel, {14});
    // A move stores a displaced copy and deletes the source, which is why both states are checked
    // in map a at the end.
    ASSERT_EQ(engine.MoveObjs(sel.items, {a.Scene(kX0, kY0), a.Scene(kX0 + 50, kY0)}), 1);
    const int copy = engine.NewestOtkat()->thirdNumber;
    const MapState inB = StateOf(b.Map());
    // The same numbers exist in b: undoing there would revive b's 14 and delete b's copy
    // number; the record names map a, so it is refused and dropped.
    EXPECT_EQ(engine.Otkat(&b.Map()), kErrNoObject);
    EXPECT_EQ(engine.JournalSize(), 0);
    EXPECT_EQ(StateOf(b.Map()), inB);
    EXPECT_EQ(a.Obj(14)->Deleted, 1);
    EXPECT_EQ(a.Obj(copy)->Deleted, 0);
}

TEST_P(Journal, RecordFindsItsMapAmongTheWindowsMaps) {
    MapFixture a(GetParam(), "edit_a"), b(GetParam(), "edit_b");
    TMapEditor engine(&Store());
    Selection sel;
    a.Select(sel, {14});
    ASSERT_EQ(engine.MoveObjs(sel.items, {a.Scene(kX0, kY0), a.Scene(kX0 + 50, kY0)}), 1);
    // Map b is listed first on purpose. It also has an object 14, so taking the first map, or the
    // first with a matching number, would undo in the wrong place.
    EXPECT_EQ(engine.Otkat(std::vector<TObj*>{&b.Map(), &a.Map()}), 1);
    EXPECT_EQ(a.Obj(14)->Deleted, 0);
    EXPECT_EQ(b.Obj(14)->Deleted, 0);
    EXPECT_TRUE(a.FilesMatchMemory());
}

TEST_P(Journal, PeekAnswersTheSheetIndex) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    // The map holds its passport by plain pointer, so the old one is freed before it is replaced.
    delete f.Map().Passport;
    f.Map().Passport = new TPasportReg1;
    // Any value but 0 would do: 0 is what the other tests record, and it could not show that the
    // index comes from the passport.
    f.Map().Passport->Position = 3;
    Selection sel;
    f.Select(sel, {14});
    ASSERT_EQ(engine.MoveObjs(sel.items, {f.Scene(kX0, kY0), f.Scene(kX0 + 50, kY0)}), 1);
    // Peeking leaves the record in place; the Otkat that follows still finds it.
    EXPECT_EQ(engine.PeekOtkat(), 3);
    EXPECT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(engine.PeekOtkat(), -1);
}

INSTANTIATE_TEST_SUITE_P(Storage, Journal, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

// ---------------------------------------------------------------------------------------
// Relinking dependents

class Relink : public ::testing::TestWithParam<Storage> {};

TEST_P(Relink, CaptionPairNamesTheNewOwner) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    // Starts as a copy of the old semantics and is rewritten by the call: the links in it are
    // changed to the numbers of the new dependents.
    std::string newText = f.Text(2);
    // 500 is the new owner's number, 2 the old one, and 10 and 20 the shift given to the
    // dependents. The call works from the number alone, for the fixture has no object 500.
    ASSERT_EQ(engine.RelinkDependents(&f.Map(), 500, 2, 10, 20, 0, 0, f.Text(2), newText), 1);
    const int caption = last + 1;
    EXPECT_EQ(f.Obj(10)->Deleted, 1);
    ASSERT_NE(f.Obj(caption), nullptr);
    EXPECT_EQ(LinkItems(f.Text(caption)), "18:500/");
    EXPECT_EQ(LinkItems(newText), "18:" + std::to_string(caption) + "/");
    // The old caption is marked deleted but can still be read, so its points serve as the
    // reference for the shift.
    const std::vector<double> old = f.Points(10), moved = f.Points(caption);
    ASSERT_EQ(old.size(), moved.size());
    EXPECT_DOUBLE_EQ(moved[0], old[0] + 10);
    EXPECT_DOUBLE_EQ(moved[1], old[1] + 20);
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(Relink, HeadWithMembers12And15) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    std::string newText = f.Text(11);
    ASSERT_EQ(engine.RelinkDependents(&f.Map(), 700, 11, 0, 0, 0, 0, f.Text(11), newText), 1);
    // Copies are numbered in the order of the old list, so 12 becomes last + 1 and 15 becomes last
    // + 2.
    EXPECT_EQ(LinkItems(newText), "98:" + std::to_string(last + 1) + "," + std::to_string(last + 2) + "/");
    EXPECT_EQ(LinkItems(f.Text(last + 1)), "98:700/");
    EXPECT_EQ(LinkItems(f.Text(last + 2)), "98:700/");
    EXPECT_EQ(f.Obj(12)->Deleted, 1);
    EXPECT_EQ(f.Obj(15)->Deleted, 1);
    // The copy must carry the member bit too; an item 98 without it is the mismatch that the group
    // tests have to build by hand.
    EXPECT_EQ(f.Obj(last + 2)->LinkFlags & kGroupMember, kGroupMember);
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(Relink, HolesFollowAndKeepTheirTexts) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    std::string newText = f.Text(4);
    ASSERT_EQ(engine.RelinkDependents(&f.Map(), 800, 4, -100, 0, 0, 0, f.Text(4), newText), 1);
    EXPECT_EQ(LinkItems(newText), "91:" + std::to_string(last + 1) + "," + std::to_string(last + 2) + "/");
    // A hole has no item naming its owner, so its semantics stay empty. The link is seen on the
    // area's side, in item 91.
    EXPECT_EQ(f.Text(last + 1), "/");
    EXPECT_DOUBLE_EQ(f.Points(last + 2)[0], f.Points(13)[0] - 100);
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(Relink, DeletedDependentIsSkipped) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    ASSERT_EQ(DeleteObject(&f.Map(), f.Obj(5), false), 1);
    const int last = f.Map().LastNumber;
    std::string newText = f.Text(4);
    ASSERT_EQ(engine.RelinkDependents(&f.Map(), 800, 4, 0, 0, 0, 0, f.Text(4), newText), 1);
    // The deleted hole 5 gets no copy and its number leaves the list, so "91:5,13" shrinks to the
    // one copy of 13.
    EXPECT_EQ(LinkItems(newText), "91:" + std::to_string(last + 1) + "/");
    EXPECT_EQ(f.Map().LastNumber, last + 1);
    EXPECT_EQ(f.Obj(13)->Deleted, 1);
}

INSTANTIATE_TEST_SUITE_P(Storage, Relink, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

// The fixture's own comparison must see what did not reach the files.
TEST(MapFixtureCheck, SeesAChangeThatStayedInMemory) {
    MapFixture f(Storage::File);
    EXPECT_EQ(f.LiveNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(LinkItems(f.Text(4)), "91:5,13/");
    EXPECT_TRUE(f.FilesMatchMemory());
    // Written straight to the object, bypassing the calls that store it, so memory and file now
    // differ.
    f.Obj(12)->LinkFlags = 0;
    EXPECT_FALSE(f.FilesMatchMemory());
    // Puts the stored value back, so the next failure can come from the Deleted mark alone.
    f.Obj(12)->LinkFlags = kGroupMember;
    f.Obj(14)->Deleted = 1;
    EXPECT_FALSE(f.FilesMatchMemory());
}

}  // namespace test_mapeditor_cases

// Object groups: creating, joining, leaving, dissolving, widening a selection, and the
// links carried over to a merged object.

#include <gtest/gtest.h>

#include <functional>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_groups_cases {

using namespace edittest;

namespace {

// Rewrites an object's semantics (and group bits) before a case runs.
void SetText(MapFixture& f, int number, const std::string& working, uint8_t groupBits) {
    TVObj* o = f.Obj(number);
    // Both group bits are cleared before the new ones go in, so the other bits of LinkFlags
    // survive. Passing 0 with a text such as "/98:3/" makes an object whose semantics name a group
    // while its flags deny it; several cases rest on that mismatch.
    o->LinkFlags = uint8_t((o->LinkFlags & ~(kGroupHead | kGroupMember)) | groupBits);
    // Cases are written as working text with a slash in front, while the object stores the form
    // without it: "/98:77/" is written as "98:77/".
    std::string stored = StoredText(working);
    // A failed ASSERT here leaves just this helper; the calling test records the failure and goes
    // on.
    ASSERT_GT(o->WriteSem(stored, int(stored.size())), 0);
}

// The state one object must have after the operation. A case may list objects that were not
// selected, to show that they were changed along with the selection or left alone.
struct Expect {
    int number;
    std::string text;  // working text
    // Compared after masking with the head and member bits, so a case says nothing about other
    // link flags.
    int groupBits;
    // Not a copy of the head bit: when member 12 leaves group 11, the head still lists 15 and
    // keeps kGroupHead, yet its status is expected to be '0'.
    char linkStatus;
};

struct GroupCase {
    const char* name;
    // May be nullptr, which makes an empty std::function; the runner tests for that before calling
    // it.
    std::function<void(MapFixture&)> setup;
    std::function<int(TMapEditor&, MapFixture&)> op;
    int result;
    std::vector<Expect> expect;
};

// Serves the operations that take one selection. InsertIntoGroup needs two, so its cases build
// their selections themselves. The order of the numbers matters: {14, 16} makes 14 the head, {16,
// 14} makes 16 the head.
int Run(TMapEditor& e, MapFixture& f, std::initializer_list<int> numbers,
        int (TMapEditor::*op)(const QVector<TObj*>&)) {
    Selection sel;
    f.Select(sel, numbers);
    return (e.*op)(sel.items);
}

const std::vector<GroupCase>& GroupCases() {
    // Built on the first call and shared by the runs for both storages. That works because the
    // lambdas capture nothing and get the engine and fixture as arguments.
    static const std::vector<GroupCase> cases = {
        {"one object gives -28", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {14}, &TMapEditor::CreateGroup); }, kErrAlreadyGrouped,
         {{14, "/9:Lone/", 0, '0'}}},
        {"all grouped gives -28", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {12, 15}, &TMapEditor::CreateGroup); },
         kErrAlreadyGrouped, {{12, "/98:11/", kGroupMember, '0'}}},
        {"two planes give -29", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {14, 2}, &TMapEditor::CreateGroup); },
         kErrDifferentPlanes, {{14, "/9:Lone/", 0, '0'}}},
        {"98: inside item 198 is skipped", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {14, 3}, &TMapEditor::CreateGroup); },
         kErrAlreadyGrouped, {{14, "/9:Lone/", 0, '0'}, {3, "/9:A1/198:7/", 0, '0'}}},
        {"head keeps its items, item 98 at the end", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {14, 16}, &TMapEditor::CreateGroup); }, 1,
         {{14, "/9:Lone/98:16/", kGroupHead, '1'}, {16, "/98:14/", kGroupMember, '0'}}},
        {"last member removed leaves no semantics",
         [](MapFixture& f) {
             // A separate engine builds the group, with 16 as head because it is named first. The
             // case then removes 14, its last member, and 16 falls back to the bare "/" with no
             // group bits.
             TMapEditor e(&Store());
             ASSERT_EQ(Run(e, f, {16, 14}, &TMapEditor::CreateGroup), 1);
         },
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {14}, &TMapEditor::RemoveFromGroup); }, 1,
         {{16, "/", 0, '0'}, {14, "/9:Lone/", 0, '0'}}},
        {"one of two members removed", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {12}, &TMapEditor::RemoveFromGroup); }, 1,
         {{11, "/9:Head/98:15/", kGroupHead, '0'}, {12, "/", 0, '0'}, {15, "/9:M15/98:11/", kGroupMember, '0'}}},
        {"removing the head gives -28", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {11}, &TMapEditor::RemoveFromGroup); },
         kErrAlreadyGrouped, {{11, "/9:Head/98:12,15/", kGroupHead, '1'}}},
        {"ungroup through a member", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {12}, &TMapEditor::Ungroup); }, 1,
         {{11, "/9:Head/", 0, '0'}, {12, "/", 0, '0'}, {15, "/9:M15/", 0, '0'}}},
        {"member of a missing head is released alone",
         [](MapFixture& f) { SetText(f, 12, "/98:77/", kGroupMember); },
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {12}, &TMapEditor::Ungroup); }, 1,
         {{12, "/", 0, '0'}, {11, "/9:Head/98:12,15/", kGroupHead, '1'}, {15, "/9:M15/98:11/", kGroupMember, '0'}}},
        {"member of another head stays",
         [](MapFixture& f) { SetText(f, 15, "/9:M15/98:14/", kGroupMember); },
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {11}, &TMapEditor::Ungroup); }, 1,
         {{11, "/9:Head/", 0, '0'}, {12, "/", 0, '0'}, {15, "/9:M15/98:14/", kGroupMember, '0'}}},
        {"an object in no group: nothing dissolved, 0", nullptr,
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {14}, &TMapEditor::Ungroup); }, 0,
         {{14, "/9:Lone/", 0, '0'}, {11, "/9:Head/98:12,15/", kGroupHead, '1'}}},
        {"ungrouped object loses its item 98", [](MapFixture& f) { SetText(f, 14, "/9:Lone/98:3/", 0); },
         [](TMapEditor& e, MapFixture& f) { return Run(e, f, {14}, &TMapEditor::Ungroup); }, 1,
         {{14, "/9:Lone/", 0, '0'}}},
        {"insert into a head: 98:12,15,14,16", nullptr,
         [](TMapEditor& e, MapFixture& f) {
             // The new numbers go behind the existing members in the order picked: "98:12,15"
             // becomes "98:12,15,14,16". Both newcomers name the head 11 in their own item 98.
             Selection group, picked;
             f.Select(group, {11});
             f.Select(picked, {14, 16});
             return e.InsertIntoGroup(group.items, picked.items);
         },
         1,
         {{11, "/9:Head/98:12,15,14,16/", kGroupHead, '1'},
          {14, "/9:Lone/98:11/", kGroupMember, '0'},
          {16, "/98:11/", kGroupMember, '0'}}},
        {"insert through a member", nullptr,
         [](TMapEditor& e, MapFixture& f) {
             // The group is named through its member 15, yet 14 must end up naming the head 11,
             // and the head's list must grow. The member serves as a way to find the head.
             Selection group, picked;
             f.Select(group, {15});
             f.Select(picked, {14});
             return e.InsertIntoGroup(group.items, picked.items);
         },
         1, {{11, "/9:Head/98:12,15,14/", kGroupHead, '1'}, {14, "/9:Lone/98:11/", kGroupMember, '0'}}},
        {"insert that joins nothing answers 0", [](MapFixture& f) { SetText(f, 14, "/9:Lone/98:3/", 0); },
         [](TMapEditor& e, MapFixture& f) {
             // Object 14 has no group bits here, but its item 98 alone is enough to keep it out.
             // With nobody joined the answer is 0 and the head's list stays as it was.
             Selection group, picked;
             f.Select(group, {11});
             f.Select(picked, {14});
             return e.InsertIntoGroup(group.items, picked.items);
         },
         0, {{11, "/9:Head/98:12,15/", kGroupHead, '1'}, {14, "/9:Lone/98:3/", 0, '0'}}},
    };
    return cases;
}

}  // namespace

class Groups : public ::testing::TestWithParam<Storage> {};

TEST_P(Groups, Table) {
    for (const GroupCase& c : GroupCases()) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, since the operations rewrite objects in place and would
        // otherwise leak into the next row.
        MapFixture f(GetParam());
        if (c.setup) c.setup(f);
        TMapEditor engine(&Store());
        // Counted after the setup, so the comparison below measures the operation alone.
        const int before = int(f.LiveNumbers().size());
        EXPECT_EQ(c.op(engine, f), c.result);
        for (const Expect& x : c.expect) {
            SCOPED_TRACE(x.number);
            EXPECT_EQ(f.Text(x.number), x.text);
            EXPECT_EQ(f.Obj(x.number)->LinkFlags & (kGroupHead | kGroupMember), x.groupBits);
            EXPECT_EQ(f.Obj(x.number)->LinkStatus, x.linkStatus);
        }
        // Group operations edit semantics and flags in place: no object is copied or deleted,
        // unlike line surgery, which replaces its source with a new object.
        EXPECT_EQ(int(f.LiveNumbers().size()), before);
        // No undo record is left either, so Otkat cannot take a group change back.
        EXPECT_EQ(engine.JournalSize(), 0);
        EXPECT_TRUE(f.FilesMatchMemory());
    }
}

TEST_P(Groups, InsertWarnsAboutAnObjectInAGroup) {
    MapFixture f(GetParam());
    SetText(f, 14, "/9:Lone/98:3/", 0);
    TMapEditor engine(&Store());
    RecordingNotifier notes;
    engine.SetNotifier(&notes);
    Selection group, picked;
    f.Select(group, {11});
    f.Select(picked, {14, 16});
    // One of the two picked objects joins, and that is enough for 1. The refusal of 14 shows up in
    // the notification, not in the result.
    EXPECT_EQ(engine.InsertIntoGroup(group.items, picked.items), 1);
    // One message for 14, none for 16. Its first part, the title, is empty.
    ASSERT_EQ(notes.seen.size(), 1u);
    EXPECT_EQ(notes.seen[0].first, QString());
    EXPECT_EQ(notes.seen[0].second, QString::fromUtf8("Объект в группе"));
    EXPECT_EQ(f.Text(11), "/9:Head/98:12,15,16/");
}

TEST_P(Groups, LastItem98ForTheHeadFinderFirstForUngroup) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    int head = 0;
    std::string headText;
    // With two items 98 the last one counts: 14 is found, not 11, and headText receives the
    // semantics of object 14.
    EXPECT_TRUE(engine.FindGroupHead(&f.Map(), "/98:11/9:x/98:14/", head, headText));
    EXPECT_EQ(head, 14);
    EXPECT_EQ(headText, "/9:Lone/");
    headText.clear();
    // No object 4242 exists, so the answer is false, head is reset to 0, and headText gets the
    // searched text without its item 98.
    EXPECT_FALSE(engine.FindGroupHead(&f.Map(), "/9:x/98:4242/", head, headText));
    EXPECT_EQ(head, 0);
    EXPECT_EQ(headText, "/9:x/");
    headText.clear();
    // Number 0 is answered with true although it names no object. A caller must look at head as
    // well as at the result.
    EXPECT_TRUE(engine.FindGroupHead(&f.Map(), "/98:0/", head, headText));
    EXPECT_EQ(head, 0);
    EXPECT_EQ(headText, "");

    // Ungroup reads the first item 98: the member of 11 that also names 14.
    SetText(f, 12, "/98:11/98:14/", kGroupMember);
    Selection sel;
    f.Select(sel, {12});
    EXPECT_EQ(engine.Ungroup(sel.items), 1);
    // Group 11 was dissolved, which proves the first item was followed. Reading the last one would
    // have led to 14 and left the head bit of 11 set.
    EXPECT_EQ(f.Obj(11)->LinkFlags & kGroupHead, 0);
}

TEST_P(Groups, ExpandToGroups) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    Selection sel;
    f.Select(sel, {15});
    // The call rewrites the list it is given, so it works on a copy and sel.items stays as
    // selected.
    QVector<TObj*> list = sel.items;
    EXPECT_EQ(engine.ExpandToGroups(list), 1);
    std::vector<int> numbers;
    for (TObj* o : list) numbers.push_back(static_cast<TVObj*>(o)->Number);
    // Member 15 widens to its whole group: the head first, then the members in the order of the
    // head's item "98:12,15".
    EXPECT_EQ(numbers, (std::vector<int>{11, 12, 15}));
    // The objects in the widened list belong to the caller, which has to free them.
    qDeleteAll(list);

    Selection lone;
    f.Select(lone, {14});
    QVector<TObj*> single = lone.items;
    EXPECT_EQ(engine.ExpandToGroups(single), 1);
    // An object in no group is dropped from the list, though the call still answers 1. Callers
    // must be ready for an empty list after success.
    EXPECT_TRUE(single.isEmpty());
}

TEST_P(Groups, TransferLinksKeepsTheHolesOfBothAreas) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    // The two sources get one hole apiece, 5 and 13, so the merged list shows what came from
    // where.
    SetText(f, 4, "/9:Lake/91:5/", 0);
    SetText(f, 14, "/9:Lone/91:13/", 0);
    TVObj* merged = TMapEditor::InsertCopy(f.Obj(4), f.Obj(4)->OwnerPlane());
    std::string text;
    EXPECT_EQ(engine.TransferLinks(f.Obj(4), f.Obj(14), merged, text), 1);
    // The text comes back without the leading slash, so one is put in front before the items are
    // read. The first source's hole stands before the second's.
    EXPECT_EQ(LinkItems("/" + text), "91:5,13/");
    // Extra holds the number of holes taken over, here 5 and 13; the next test expects 0 when none
    // are.
    EXPECT_EQ(merged->Extra, 2);
    EXPECT_EQ(merged->LinkFlags, 16);
    EXPECT_EQ(merged->LinkStatus, '1');
    EXPECT_EQ(merged->LinkNumber, 13);
    // The link is kept on both sides. The holes must name the merged object as well, or they would
    // go on pointing at a source area.
    EXPECT_EQ(f.Obj(5)->LinkNumber, merged->Number);
    EXPECT_EQ(f.Obj(13)->LinkNumber, merged->Number);
}

TEST_P(Groups, TransferLinksWithoutFirstSemanticsGivesNoLinks) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    TVObj* merged = TMapEditor::InsertCopy(f.Obj(16), f.Obj(16)->OwnerPlane());
    // Set to '1' beforehand so that the '0' expected below must have been written by the call and
    // cannot be a leftover.
    merged->LinkStatus = '1';
    std::string text;
    EXPECT_EQ(engine.TransferLinks(f.Obj(16), f.Obj(4), merged, text), 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(merged->LinkStatus, '0');
    EXPECT_EQ(merged->Extra, 0);
    // The second area does have holes, but with an empty first semantics they are not taken over,
    // and hole 5 still names its old owner 4.
    EXPECT_EQ(f.Obj(5)->LinkNumber, 4);
}

INSTANTIATE_TEST_SUITE_P(Storage, Groups, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

}  // namespace test_groups_cases

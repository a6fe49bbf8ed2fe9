// The type trees of the build and route dialogs: how a click propagates check states, and
// which codes the checked entries give.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "route/troadcodelist.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/roadtypetrees.h"
#include "route/ui/routeuitest.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_trees_cases {

namespace {

std::vector<std::string> Codes(const TRoadCodeList& list) {
    std::vector<std::string> out;
    // An entry is read up to its first zero byte, but never past eight characters, so a code that
    // fills all eight needs no terminator.
    for (int i = 0; i < list.count; ++i) out.emplace_back(list.entries[i], strnlen(list.entries[i], 8));
    return out;
}

std::vector<Qt::CheckState> States(const TRoadTypeTree& tree) {
    // The root goes first, so the state of items[i] lies at index i + 1.
    std::vector<Qt::CheckState> out{tree.root->checkState(0)};
    for (QTreeWidgetItem* item : tree.items) out.push_back(item->checkState(0));
    return out;
}

// A click as the tree reports it: the state the user left (or kept), then the slot.
void Click(QTreeWidgetItem* item, Qt::CheckState state) {
    // The state must be set before the call, since PropagateCheckState is given only the item and
    // no state.
    item->setCheckState(0, state);
    PropagateCheckState(item);
}

// Two states are enough here: a group whose children differ is expected unchecked, not
// Qt::PartiallyChecked.
constexpr Qt::CheckState Y = Qt::Checked, N = Qt::Unchecked;

}  // namespace

TEST(RouteTypeTrees, ClicksPropagateDownAndUncheckUp) {
    TestApp();
    struct Case {
        const char* name;
        std::vector<std::pair<int, Qt::CheckState>> clicks;  // entry index (-1 root), state
        std::vector<Qt::CheckState> expect;                   // root, then the nine entries
    };
    // Entry 0 heads entries 1 to 3, entry 4 heads 5 to 7, and entry 8 hangs straight from the
    // root. Unchecking goes down and up, checking only down, so a parent once unchecked stays so.
    // In the fourth case unchecking 5 also unchecks 4 and the root; the next click on 4 keeps it
    // unchecked yet clears 6 and 7; 6 is checked alone, and the last click on 4 clears it again.
    const Case cases[] = {
        {"group unchecked takes its children", {{0, N}}, {N, N, N, N, N, Y, Y, Y, Y, Y}},
        {"group checked again checks its children", {{0, N}, {0, Y}}, {N, Y, Y, Y, Y, Y, Y, Y, Y, Y}},
        {"child unchecked unchecks group and root", {{1, N}}, {N, N, N, Y, Y, Y, Y, Y, Y, Y}},
        {"click on the text of an unchecked group", {{5, N}, {4, N}, {6, Y}, {4, N}},
         {N, Y, Y, Y, Y, N, N, N, N, Y}},
        {"last child checked leaves the group unchecked", {{1, N}, {1, Y}}, {N, N, Y, Y, Y, Y, Y, Y, Y, Y}},
        {"root unchecked takes everything", {{-1, N}}, {N, N, N, N, N, N, N, N, N, N}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh tree, while the clicks within a case build on one another.
        QTreeWidget tree;
        TRoadTypeTree t = FillTypeTree(&tree, "Типы дорог", RoadTypeTable(), true);
        // Stops the whole test before a click could index past the end of the items.
        ASSERT_EQ(t.items.size(), 9);
        for (const auto& [index, state] : c.clicks) Click(index < 0 ? t.root : t.items[index], state);
        EXPECT_EQ(States(t), c.expect) << c.name;
    }
}

TEST(RouteTypeTrees, TreesHaveTheirRootsAndEntries) {
    TestApp();
    auto prompter = std::make_shared<TScriptedPrompter>();
    QCreateRoadGraf build({}, nullptr, prompter);
    QCalcShortWay route(prompter);
    EXPECT_EQ(build.tree1->topLevelItemCount(), 1);
    EXPECT_EQ(build.tree1->topLevelItem(0)->text(0), "Типы дорог");
    EXPECT_EQ(build.tree2->topLevelItem(0)->text(0), "Типы объектов");
    EXPECT_TRUE(build.tree1->isHeaderHidden());
    // Entry 3 is the last child of the first group; entry 8 belongs to no group.
    EXPECT_EQ(build.roadTree.items[3]->parent(), build.roadTree.items[0]);
    EXPECT_EQ(build.roadTree.items[8]->parent(), build.roadTree.root);
    EXPECT_EQ(build.objectTree.items[5]->text(0), "Мосты прочие");
    // The build dialog starts with everything checked, the route dialog's object tree
    // with nothing.
    for (QTreeWidgetItem* item : build.objectTree.items) EXPECT_EQ(item->checkState(0), Qt::Checked);
    for (QTreeWidgetItem* item : route.objectTree.items) EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    for (QTreeWidgetItem* item : route.roadTree.items) EXPECT_EQ(item->checkState(0), Qt::Checked);
}

TEST(RouteTypeTrees, CheckedEntriesGiveTheirCodesInTableOrder) {
    TestApp();
    struct Case {
        const char* name;
        bool objects;
        // The state of the tree before the clicks: from false they add codes, from true they take
        // them away.
        bool startChecked;
        std::vector<std::pair<int, Qt::CheckState>> clicks;
        std::vector<std::string> expect;
    };
    // A group has a code of its own beside those of its children. Checking entry 1 alone gives
    // just 61210000, as its group stays unchecked; unchecking it in a full tree loses 61200000
    // too, which leaves seven of nine codes.
    const Case cases[] = {
        {"all road types", false, true, {},
         {"61200000", "61210000", "61220000", "61230000", "61300000", "61310000", "61320000", "61330000",
          "45200000"}},
        {"all object types", true, true, {},
         {"62310000", "62311000", "62312000", "62313000", "62314000", "62315000", "62320000"}},
        {"only motorways", false, false, {{1, Y}}, {"61210000"}},
        {"bridges group", true, false, {{0, Y}},
         {"62310000", "62311000", "62312000", "62313000", "62314000", "62315000"}},
        {"motorways unchecked", false, true, {{1, N}},
         {"61220000", "61230000", "61300000", "61310000", "61320000", "61330000", "45200000"}},
        {"nothing", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        QTreeWidget tree;
        // The same table must fill the tree and be handed to CollectCheckedCodes, so that entries
        // and codes match.
        const auto& table = c.objects ? ObjectTypeTable() : RoadTypeTable();
        TRoadTypeTree t = FillTypeTree(&tree, "root", table, c.startChecked);
        for (const auto& [index, state] : c.clicks) Click(t.items[index], state);
        TRoadCodeList list;
        // No case expects this code, so a leftover would fail each of them, even the one that
        // expects an empty list.
        list.Add("99999999");  // emptied first
        CollectCheckedCodes(t, table, list);
        EXPECT_EQ(Codes(list), c.expect) << c.name;
    }
}

TEST(RouteTypeTrees, DialogsWriteTheirListsIntoTheRecord) {
    TestApp();
    routeui::ResetRecord();
    auto prompter = std::make_shared<TScriptedPrompter>();
    TRoadGraph& g = TRoadGraph::Instance();
    {
        QCalcShortWay route(prompter);
        // Takes the group's code 61200000 out along with 61210000.
        Click(route.roadTree.items[1], N);
        Click(route.objectTree.items[0], Y);
        route.calcButton->setEnabled(true);
        route.on_calcButton_clicked();  // no start point: stops after storing the lists
        EXPECT_EQ(Codes(g.allowedCodes), (std::vector<std::string>{"61220000", "61230000", "61300000", "61310000",
                                                                   "61320000", "61330000", "45200000"}));
        // Entry 0 and its five children; 62320000 lies outside that group and stays unchecked.
        EXPECT_EQ(g.undesiredCodes.count, 6);
    }
    // Done after the block has destroyed the dialog, so the lists stored above do not reach later
    // tests.
    routeui::ResetRecord();
}

}  // namespace test_trees_cases

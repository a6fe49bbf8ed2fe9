// The layers dock widget, offscreen: the tree it shows, clicks, Apply, the object tab
// and the layer commands on a region of file-backed sheets.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "inspect/dialoglayer.h"
#include "inspect/layerfixture.h"
#include "model/cp1251.h"
#include "model/loadmap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"

namespace test_dialoglayer_cases {

using namespace layertest;

namespace {

// The raw pointer from LoadSheet is owned by the caller from here on, and a result of 1 means the
// sheet was read.
std::unique_ptr<TF20Map> LoadFile(const std::string& passport) {
    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, passport, &Store(), result));
    EXPECT_EQ(result, 1) << passport;
    return map;
}

// The plane that holds the sample sheet's line 3.
TPlane* LinePlane(TMap& map) {
    for (int i = 0; i < map.Size(); ++i)
        if (auto* p = dynamic_cast<TPlane*>(map.At(i)); p && p->FindObjectByNumber(3)) return p;
    return nullptr;
}

// A null plane counts as 0, and null entries and objects marked deleted are left out, so the
// result can be lower than Size().
int LiveObjects(const TPlane* plane) {
    int n = 0;
    for (int i = 0; plane && i < plane->Size(); ++i) n += plane->At(i) && !plane->At(i)->Deleted;
    return n;
}

// The name is in Windows-1251, as planes store it. Without the recursive flag findItems looks at
// top-level items only, so a kind listed under a layer is not matched.
QTreeWidgetItem* ItemNamed(DialogLayer& dock, const std::string& name) {
    const auto found = dock.Tree()->findItems(FromCp1251(name), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Two sample sheets as a region.
struct RegionSetup {
    // Declared first and so destroyed last: the files stay on disk until the region and its sheets
    // are gone.
    fixtures::ScratchDir dir{"layers_region"};
    fixtures::F20SSheetFiles a, b;
    std::unique_ptr<TReg> region;
    std::string lineLayer;
    RegionSetup() {
        a = fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N3701", 0, 0));
        b = fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N3702", 10000, 0));
        std::vector<std::unique_ptr<TF20Map>> sheets;
        sheets.push_back(LoadFile(a.Passport));
        sheets.push_back(LoadFile(b.Passport));
        // Must be read before the move below, which leaves the vector empty.
        lineLayer = LinePlane(*sheets[0])->GetName();
        region = MemoryRegion(std::move(sheets));
    }
    // The unchecked cast holds because this region is filled with TF20Map sheets only.
    TF20Map& Sheet(int i) { return *static_cast<TF20Map*>(region->At(i)); }
};

}  // namespace

// Both sheets have the same layers, so the tree must have as many items as one sheet has planes,
// not twice that.
TEST(DialogLayer, TreeShowsLayersAndKindsOnce) {
    RegionSetup s;
    DialogLayer dock;
    EXPECT_FALSE(dock.InitLayers()) << "no map";
    dock.map = s.region.get();
    ASSERT_TRUE(dock.InitLayers());
    const int layers = dock.Tree()->topLevelItemCount();
    EXPECT_EQ(layers, s.Sheet(0).Size()) << "one item per name across the sheets";
    QTreeWidgetItem* line = ItemNamed(dock, s.lineLayer);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->checkState(0), Qt::Checked);
    ASSERT_GT(line->childCount(), 0);
    EXPECT_EQ(line->child(0)->text(0), "Линейный");

    // A second fill must not add duplicates. The item in `line` was fetched before it and is read
    // after it, so FillTree has to keep existing items instead of recreating them.
    dock.FillTree();
    EXPECT_EQ(dock.Tree()->topLevelItemCount(), layers);
    EXPECT_EQ(line->childCount(), ItemNamed(dock, s.lineLayer)->childCount());
    EXPECT_FALSE(dock.classCodes.isEmpty()) << "the class names of the first sheet";
}

TEST(DialogLayer, ClicksPropagateAndApplyHidesInEverySheet) {
    RegionSetup s;
    DialogLayer dock;
    dock.map = s.region.get();
    dock.InitLayers();
    QSignalSpy viewPlane(&dock, &DialogLayer::ViewPlane);
    QTreeWidgetItem* line = ItemNamed(dock, s.lineLayer);
    ASSERT_NE(line, nullptr);
    // The check state is set first and the two slots are then called by hand, in place of a real
    // mouse click.
    line->setCheckState(0, Qt::Unchecked);
    dock.on_treeWidgetLayer_itemClicked(line, 0);
    dock.slotItemChecked(line, 0);
    for (int k = 0; k < line->childCount(); ++k) EXPECT_EQ(line->child(k)->checkState(0), Qt::Unchecked);
    dock.on_ViewButton_clicked();
    // One Apply gives one signal, though two sheets change.
    EXPECT_EQ(viewPlane.count(), 1);
    for (int i = 0; i < 2; ++i) {
        TPlane* p = LinePlane(s.Sheet(i));
        // Hiding has to reach the plane's own flag and the flags of its objects, in both sheets.
        EXPECT_EQ(p->Visible, 0) << i;
        EXPECT_EQ(p->FindObjectByNumber(3)->Visible, 0) << i;
    }
    // One kind checked again checks its layer.
    line->child(0)->setCheckState(0, Qt::Checked);
    dock.slotItemChecked(line->child(0), 0);
    EXPECT_EQ(line->checkState(0), Qt::Checked);

    // The shown codes go out and come back.
    std::vector<std::string> codes;
    // The layer is ticked again in the tree but Apply was not pressed, so its plane is still
    // hidden and its code must be missing here. The list therefore follows the applied state, not
    // the ticks. The binary search also needs the codes sorted.
    dock.GetViewList(codes);
    EXPECT_FALSE(std::binary_search(codes.begin(), codes.end(), LinePlane(s.Sheet(0))->GetCode()));
    // The button works as a toggle: the first press unticks the layer, the second ticks it again.
    // That leaves it ticked, so the untick after SetViewList and FillTree can only come from the
    // saved codes.
    dock.on_objectReset_clicked();
    EXPECT_EQ(line->checkState(0), Qt::Unchecked);
    dock.on_objectReset_clicked();
    EXPECT_EQ(line->checkState(0), Qt::Checked);
    dock.SetViewList(codes);
    dock.FillTree();
    EXPECT_EQ(line->checkState(0), Qt::Unchecked);
}

TEST(DialogLayer, DeleteAsksAndMarksTheRecordsOnDisk) {
    RegionSetup s;
    DialogLayer dock;
    TScriptedPrompter prompter;
    dock.SetPrompter(&prompter);
    dock.map = s.region.get();
    dock.InitLayers();
    QSignalSpy deleted(&dock, &DialogLayer::DeletePlaneNetwork);
    QSignalSpy going(&dock, &DialogLayer::PlanesGoing);

    // The scripted answers stand in for the user's reply to the question, so they must be set
    // before the command runs.
    prompter.answers = {false};
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, s.lineLayer), 0);
    dock.delAct();
    EXPECT_EQ(prompter.shown.back().title, "Удаление");
    EXPECT_EQ(prompter.shown.back().text, "Удалять слой?");
    EXPECT_NE(LinePlane(s.Sheet(0)), nullptr) << "\"Нет\" changes nothing";
    EXPECT_EQ(deleted.count(), 0);
    // Refusing also drops the selection, which is why the item is clicked again before the second
    // try.
    EXPECT_EQ(dock.currentItem, nullptr);

    prompter.answers = {true};
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, s.lineLayer), 0);
    dock.delAct();
    ASSERT_EQ(going.count(), 1);
    // One signal carries both planes, one from each sheet. Only the number is checked, as the
    // planes have left their sheets by now.
    EXPECT_EQ(going.at(0).at(0).value<QVector<TObj*>>().size(), 2);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(s.Sheet(0).FindPlaneByName(s.lineLayer), nullptr);
    EXPECT_EQ(s.Sheet(1).FindPlaneByName(s.lineLayer), nullptr);
    EXPECT_EQ(ItemNamed(dock, s.lineLayer), nullptr);
    // The records are marked deleted: a reload no longer finds the line.
    auto reloaded = LoadFile(s.a.Passport);
    TPlane* again = LinePlane(*reloaded);
    EXPECT_TRUE(again == nullptr || again->FindObjectByNumber(3) == nullptr);
}

TEST(DialogLayer, ClearIsInMemoryOnly) {
    RegionSetup s;
    DialogLayer dock;
    TScriptedPrompter prompter;
    dock.SetPrompter(&prompter);
    dock.map = s.region.get();
    dock.InitLayers();
    QSignalSpy cleared(&dock, &DialogLayer::ClearPlaneNetwork);
    const int before = LiveObjects(LinePlane(s.Sheet(0)));
    ASSERT_GT(before, 0);
    TPlane* plane = LinePlane(s.Sheet(0));

    prompter.answers = {false};
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, s.lineLayer), 0);
    dock.clrAct();
    EXPECT_EQ(prompter.shown.back().title, "Очистка");
    EXPECT_EQ(prompter.shown.back().text, "Очистить слой?");
    EXPECT_EQ(LiveObjects(plane), before);

    prompter.answers = {true};
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, s.lineLayer), 0);
    dock.clrAct();
    // Clearing takes the objects out of the plane instead of marking them, while the layer itself
    // stays in both sheets.
    EXPECT_EQ(plane->Size(), 0);
    EXPECT_EQ(s.Sheet(1).FindPlaneByName(s.lineLayer)->Size(), 0);
    ASSERT_EQ(cleared.count(), 1);
    EXPECT_EQ(cleared.at(0).at(0).toString(), FromCp1251(s.lineLayer));
    // The file was not touched, so a fresh load gives the original number of objects.
    auto reloaded = LoadFile(s.a.Passport);
    EXPECT_EQ(LiveObjects(LinePlane(*reloaded)), before);
}

// Activation is exclusive and works as a toggle: B is made active, A takes over from it, and A
// chosen again leaves no active layer. Items are looked up by name before each click, so nothing
// here relies on an item pointer surviving a command.
TEST(DialogLayer, ActiveAndMoveRebuildTheTree) {
    auto map = MemoryMap();
    TPlane* a = AddPlane(*map, "10000000", "A");
    TPlane* b = AddPlane(*map, "20000000", "B");
    DialogLayer dock;
    dock.map = map.get();
    dock.InitLayers();
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, "B"), 0);
    dock.activAct();
    EXPECT_TRUE(b->IsActive());
    ASSERT_NE(dock.activeItem, nullptr);
    EXPECT_EQ(dock.activeItem->text(0), "B");
    EXPECT_EQ(dock.activeItem->background(0).color(), QColor(Qt::cyan));
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, "A"), 0);
    dock.activAct();
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, "A"), 0);
    dock.activAct();
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(dock.activeItem, nullptr);

    // The order goes from A, B to B, A and back to A, B. The last check reads the map itself, so
    // the move has to change the plane order and not just the tree.
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, "B"), 0);
    dock.moveUpwardsAct();
    EXPECT_EQ(dock.Tree()->topLevelItem(0)->text(0), "B");
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, "B"), 0);
    dock.moveDownwardsAct();
    EXPECT_EQ(dock.Tree()->topLevelItem(0)->text(0), "A");
    // A command needs a fresh click.
    dock.moveDownwardsAct();
    EXPECT_EQ(map->At(0), a);
}

// Layer A is the only one that may give rows. The others each have one reason to be left out: the
// captions name, a hidden plane, or a single object that is marked deleted.
TEST(DialogLayer, ObjectTabMessagesAndAllObjects) {
    auto map = MemoryMap();
    const std::string captions = Cp1251("Подписи");
    TPlane* a = AddPlane(*map, "10000000", "A");
    AddObj(*a, "31120000", '2');
    AddObj(*a, "31110000", '2')->Visible = 0;
    TPlane* names = AddPlane(*map, "90000000", captions);
    AddObj(*names, "91000000", '4');
    TPlane* hidden = AddPlane(*map, "20000000", "Hidden");
    AddObj(*hidden, "21000000", '1');
    hidden->Visible = 0;
    TPlane* empty = AddPlane(*map, "30000000", "Empty");
    AddObj(*empty, "31000000", '2')->Deleted = 1;

    DialogLayer dock;
    TScriptedPrompter prompter;
    dock.SetPrompter(&prompter);
    dock.map = map.get();
    dock.InitLayers();
    QSignalSpy viewObject(&dock, &DialogLayer::ViewObject);

    // Double-clicking a kind only brings up a message, and so does a layer without live objects.
    // Neither may switch to the object tab.
    dock.slotItemDoubleClicked(ItemNamed(dock, "A")->child(0), 0);
    EXPECT_EQ(prompter.shown.back().title, "Объекты");
    EXPECT_EQ(prompter.shown.back().text, "Характер локализации не обрабатывается");
    dock.slotItemDoubleClicked(ItemNamed(dock, "Empty"), 0);
    EXPECT_EQ(prompter.shown.back().text, "Данный слой не имеет объектов");
    EXPECT_EQ(dock.Tabs()->currentIndex(), 0);

    dock.on_objectButton_clicked();
    EXPECT_EQ(dock.Tabs()->currentIndex(), 1);
    // Only layer A: "Подписи", the hidden layer and the empty one add no rows.
    ASSERT_EQ(dock.Table()->rowCount(), 2);
    // Rows are sorted by code, so 31110000 comes first although it was added second. Row 0
    // therefore stands for a->At(1) and row 1 for a->At(0), and the ticks start from the objects'
    // Visible flags.
    EXPECT_EQ(dock.Table()->item(0, 0)->text(), "31110000");
    EXPECT_EQ(dock.Table()->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dock.Table()->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_NE(dock.Table()->item(1, 1)->text(), " ") << "the classifier's name";

    // The ticks are swapped and applied. Unticked row 1 hides At(0) and ticked row 0 shows At(1),
    // which proves that rows are matched to objects by more than their position.
    dock.Table()->item(0, 0)->setCheckState(Qt::Checked);
    dock.Table()->item(1, 0)->setCheckState(Qt::Unchecked);
    dock.on_ViewObjectButton_clicked();
    EXPECT_EQ(viewObject.count(), 1);
    EXPECT_EQ(a->At(0)->Visible, 0);
    EXPECT_EQ(a->At(1)->Visible, 1);

    // With one row ticked and one not, the reset unticks both instead of inverting each.
    dock.on_ResetObjectButton_clicked();
    EXPECT_EQ(dock.Table()->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dock.Table()->item(1, 0)->checkState(), Qt::Unchecked);

    // A refill while the object tab is current keeps the table.
    dock.InitLayers();
    EXPECT_NE(dock.Table()->item(0, 0), nullptr);
}

TEST(DialogLayer, RemovedMapLeavesTheDock) {
    RegionSetup s;
    DialogLayer dock;
    dock.map = s.region.get();
    dock.InitLayers();
    const int layers = dock.Tree()->topLevelItemCount();
    dock.RemoveMapEntries(&s.Sheet(0));
    // The list has one entry per plane of each sheet, so removing a sheet leaves just the other's
    // entries. The tree keeps its item count because the remaining sheet has the same layer names.
    EXPECT_EQ(dock.List().Items().size(), size_t(s.Sheet(1).Size()));
    EXPECT_EQ(dock.Tree()->topLevelItemCount(), layers);
    // Removing the region itself, not one of its sheets, must also clear the dock's map pointer,
    // so that it is not left pointing at a map that may be deleted next.
    dock.RemoveMapEntries(s.region.get());
    EXPECT_EQ(dock.map, nullptr);
    EXPECT_EQ(dock.Tree()->topLevelItemCount(), 0);
}

TEST(DialogLayer, ReadFromFileRendersBeforeTheClosingMessage) {
    fixtures::ScratchDir dir("layers_dockread");
    auto map = EmptyUserMap(dir.Path() + "/dock.ppc", 0.68, {{"10100000", "Target"}});
    const auto set = WriteUserSet(dir.Path(), "src", 0.68,
                                  {Obj(1, "10110000", '1', {1, 2}), Obj(2, "10120000", '2', {0, 0, 5, 5})});
    DialogLayer dock;
    TScriptedPrompter prompter;
    // Queued before the command, as the scripted file chooser returns this list instead of opening
    // a dialog.
    prompter.nameLists.push_back({QString::fromStdString(set.Passport)});
    dock.SetPrompter(&prompter);
    dock.map = map.get();
    dock.InitLayers();
    // Starts at a number the prompter will not reach here, so the check fails if ViewPlane is not
    // sent at all.
    size_t shownAtRender = 99;
    QObject::connect(&dock, &DialogLayer::ViewPlane, [&] { shownAtRender = prompter.shown.size(); });
    QSignalSpy objects(&dock, &DialogLayer::LoadObjectPlaneNetwork);
    dock.on_treeWidgetLayer_itemClicked(ItemNamed(dock, "Target"), 0);
    dock.addfromfileAct();
    // One signal for each object read from the file.
    EXPECT_EQ(objects.count(), 2);
    ASSERT_EQ(prompter.shown.size(), 2u);  // the chooser, then the result
    // Only the chooser had been shown when ViewPlane arrived, so the new objects are drawn before
    // the result message appears.
    EXPECT_EQ(shownAtRender, 1u);
    EXPECT_EQ(prompter.shown.back().text, "Операция выполнена ");
    EXPECT_EQ(map->FindPlaneByName("Target")->Size(), 2);
}

}  // namespace test_dialoglayer_cases

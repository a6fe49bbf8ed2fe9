// The layers dock in the main window, offscreen: it lists the active window's map and
// follows the active window; the shown layer codes survive a workspace save and restore.

#include <gtest/gtest.h>

#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <map>

#include "app/brevane.h"
#include "app/startup.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "inspect/dialoglayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/tmap.h"
#include "model/cp1251.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "mapwindow/mapmodes.h"
#include "support/testapp.h"

#include "appworld.h"
#include "menuclicks.h"

namespace test_layersdock_cases {

namespace {

using apptest::SpinUntil;
using apptest::Std;

struct LayersWorld : apptest::AppWorld {
    QString sheetA, sheetB;

    LayersWorld() {
        QDir().mkpath(dir.filePath("maps"));
        sheetA = QString::fromStdString(
            fixtures::WriteF20SSheet(fixtures::SampleSheet(Std(dir.filePath("maps")), "N3701", 0, 0)).Passport);
        sheetB = QString::fromStdString(
            fixtures::WriteF20SSheet(fixtures::SampleSheet(Std(dir.filePath("maps")), "N3702", 0, 0)).Passport);
    }

    std::unique_ptr<Brevane> Window() { return StartWindow(); }
};

MapChild* Open(Brevane& w, const QString& file) {
    if (!apptest::LoadMap(w, file)) return nullptr;
    return qobject_cast<MapChild*>(w.mdiArea->subWindowList(QMdiArea::CreationOrder).last()->widget());
}

// Sheet A open in the main window and "Слои карты" shown.
struct SheetAShown {
    LayersWorld world;
    std::unique_ptr<Brevane> w = world.Window();
    MapChild* child = w ? Open(*w, world.sheetA) : nullptr;
    SheetAShown() {
        if (child) w->ui.layersAct->trigger();
    }
};

TPlane* FirstPlane(MapChild* child) {
    auto* map = static_cast<TMap*>(child->adminMaps->GetActiveMap());
    return map ? static_cast<TPlane*>(map->At(0)) : nullptr;
}

}  // namespace

TEST(LayersDock, FollowsTheActiveWindow) {
    TestApp();
    LayersWorld world;
    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->layerDialog, nullptr);
    EXPECT_EQ(w->layersDock->widget(), w->layerDialog);
    MapChild* a = Open(*w, world.sheetA);
    MapChild* b = Open(*w, world.sheetB);
    ASSERT_TRUE(a && b);

    w->layers(true);
    EXPECT_TRUE(w->layersDock->isVisible());
    EXPECT_EQ(w->layerDialog->map, b->adminMaps->GetActiveMap());
    EXPECT_GT(w->layerDialog->Tree()->topLevelItemCount(), 0);

    w->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->layerDialog->map, a->adminMaps->GetActiveMap());

    // Apply re-renders the active window.
    const int renders = a->renderCount;
    emit w->layerDialog->ViewPlane();
    EXPECT_GT(a->renderCount, renders);
    w->layers(false);
    EXPECT_FALSE(w->layersDock->isVisible());
}

TEST(LayersDock, ShownCodesSurviveTheWorkspace) {
    TestApp();
    LayersWorld world;
    std::string hiddenCode;
    std::map<std::string, int> shown;  // visible byte of each plane when saved
    {
        auto w = world.Window();
        ASSERT_NE(w, nullptr);
        MapChild* a = Open(*w, world.sheetA);
        ASSERT_NE(a, nullptr);
        w->layers(true);
        QTreeWidgetItem* first = w->layerDialog->Tree()->topLevelItem(0);
        ASSERT_NE(first, nullptr);
        first->setCheckState(0, Qt::Unchecked);
        w->layerDialog->slotItemChecked(first, 0);
        w->layerDialog->on_ViewButton_clicked();
        hiddenCode = FirstPlane(a)->GetCode();
        EXPECT_EQ(FirstPlane(a)->Visible, 0);
        auto* saved = static_cast<TMap*>(a->adminMaps->GetActiveMap());
        for (int i = 0; i < saved->Size(); ++i) {
            auto* plane = static_cast<TPlane*>(saved->At(i));
            shown[plane->GetCode()] = plane->Visible;
        }
        w->SaveWorkspace();
        ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
    }
    QSettings ini(world.folders.userDir + "/UserSaveParam.ini", QSettings::IniFormat);
    const int count = ini.value("ChildWindow/child0/profileMap/count_code").toInt();
    EXPECT_GT(count, 0);
    QStringList codes;
    for (int k = 0; k < count; ++k) codes << ini.value("ChildWindow/child0/profileMap/" + QString::number(k)).toString();
    EXPECT_FALSE(codes.contains(QString::fromStdString(hiddenCode)));

    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    w->readMapSettings();
    ASSERT_TRUE(SpinUntil([&] { return !w->IsRestoringWorkspace() && w->loadThread == nullptr; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
    auto* child = qobject_cast<MapChild*>(w->mdiArea->subWindowList().first()->widget());
    ASSERT_NE(child, nullptr);
    auto* map = static_cast<TMap*>(child->adminMaps->GetActiveMap());
    ASSERT_EQ(size_t(map->Size()), shown.size());
    for (int i = 0; i < map->Size(); ++i) {
        auto* plane = static_cast<TPlane*>(map->At(i));
        EXPECT_EQ(plane->Visible, shown[plane->GetCode()]) << plane->GetCode();
    }
    EXPECT_EQ(shown[hiddenCode], 0);
}

TEST(LayersDock, DeletingALayerDropsWhatTheWindowsHoldOfIt) {
    TestApp();
    SheetAShown d;
    ASSERT_NE(d.child, nullptr);
    Brevane* w = d.w.get();
    MapChild* a = d.child;
    auto* map = static_cast<TMap*>(a->adminMaps->GetActiveMap());
    TVObj* line = map->FindObjectByNumber(3);
    TVObj* point = map->FindObjectByNumber(2);
    ASSERT_TRUE(line && point);
    auto* plane = static_cast<TPlane*>(line->Parent);
    ASSERT_NE(plane, point->Parent);
    a->selectedObjs = {point->Clone(), line->Clone()};
    a->editObjs = {{}, {QPointF(1, 1)}, {QPointF(2, 2)}};
    a->foundObjs = {line->Clone()};
    a->currentObj.reset(line->Clone());

    TScriptedPrompter prompter;
    prompter.answers = {true};
    w->layerDialog->SetPrompter(&prompter);
    const auto items =
        w->layerDialog->Tree()->findItems(FromCp1251(plane->GetName()), Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty());
    w->layerDialog->on_treeWidgetLayer_itemClicked(items.first(), 0);
    w->layerDialog->delAct();

    ASSERT_EQ(a->selectedObjs.size(), 1);
    EXPECT_EQ(static_cast<TVObj*>(a->selectedObjs[0])->Number, 2);
    ASSERT_EQ(a->editObjs.size(), 2);
    EXPECT_EQ(a->editObjs[1].first(), QPointF(1, 1));
    EXPECT_TRUE(a->foundObjs.isEmpty());
    EXPECT_EQ(a->currentObj, nullptr);
}

// The rows of the layers dock the user sees highlighted: those drawn, at the row's right
// end (clear of the box and the text), in another colour than the tree's own rows.
QStringList HighlightedRows(QTreeWidget* tree) {
    const QImage shot = tree->viewport()->grab().toImage();
    const QColor base = tree->viewport()->palette().color(QPalette::Base);
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QRect r = tree->visualItemRect(tree->topLevelItem(i));
        if (shot.pixelColor(r.right() - 3, r.center().y()) != base) rows << tree->topLevelItem(i)->text(0);
    }
    return rows;
}

// A right click on a layer nobody clicked before opens its menu; "Активный " there
// makes it the active layer, the only row drawn highlighted (and cyan), and the same on
// another layer moves the mark.
TEST(LayersDock, RightClickOpensTheMenuOfTheRowUnderIt) {
    TestApp();
    SheetAShown d;
    ASSERT_NE(d.child, nullptr);
    Brevane* w = d.w.get();
    ASSERT_TRUE(w->layersDock->isVisible());
    auto* map = static_cast<TMap*>(d.child->adminMaps->GetActiveMap());
    QTreeWidget* tree = w->layerDialog->Tree();
    ASSERT_GE(tree->topLevelItemCount(), 3);

    for (int row : {2, 1}) {
        QTreeWidgetItem* item = tree->topLevelItem(row);
        const QString name = item->text(0);
        apptest::MenuChoice choice(QStringLiteral("Активный "));
        apptest::RightClick(tree->viewport(), tree->visualItemRect(item).center(), choice);
        ASSERT_TRUE(choice.chosen) << "no menu on a row not clicked before";
        for (int i = 0; i < map->Size(); ++i) {
            auto* plane = static_cast<TPlane*>(map->At(i));
            EXPECT_EQ(plane->IsActive(), FromCp1251(plane->GetName()).simplified() == name) << plane->GetName();
        }
        QApplication::processEvents();
        EXPECT_EQ(HighlightedRows(tree), QStringList{name});
        ASSERT_NE(w->layerDialog->activeItem, nullptr);
        EXPECT_EQ(w->layerDialog->activeItem->text(0), name);
        const QImage shot = tree->viewport()->grab().toImage();
        const QRect r = tree->visualItemRect(w->layerDialog->activeItem);
        EXPECT_EQ(shot.pixelColor(r.right() - 3, r.center().y()), QColor(Qt::cyan));
    }
}

// The sheets of a region may come with different layers marked active (a paste onto a
// sheet without an active layer marks a layer of that sheet only): the dock shows both
// rows cyan, and "Активный " on a third layer leaves that one marked, in every sheet.
TEST(LayersDock, MakingALayerActiveLeavesOneRowMarked) {
    TestApp();
    LayersWorld world;
    const QString rag =
        apptest::WriteTwoSheetRegion(world.dir.filePath("region"), world.dir.filePath("region/two.rag"), 0.0);
    auto w = world.Window();
    ASSERT_NE(w, nullptr);
    MapChild* child = Open(*w, rag);
    ASSERT_NE(child, nullptr);
    auto* region = dynamic_cast<CObjContainer*>(child->adminMaps->GetActiveMap());
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->Size(), 2);
    for (int s = 0; s < 2; ++s) static_cast<TPlane*>(static_cast<TMap*>(region->At(s))->At(s))->SetActive(true);
    w->ui.layersAct->trigger();
    QTreeWidget* tree = w->layerDialog->Tree();
    ASSERT_GE(tree->topLevelItemCount(), 3);
    QApplication::processEvents();
    ASSERT_EQ(HighlightedRows(tree).size(), 2);

    QTreeWidgetItem* third = tree->topLevelItem(2);
    const QString name = third->text(0);
    apptest::MenuChoice choice(QStringLiteral("Активный "));
    apptest::RightClick(tree->viewport(), tree->visualItemRect(third).center(), choice);
    ASSERT_TRUE(choice.chosen);
    QApplication::processEvents();
    EXPECT_EQ(HighlightedRows(tree), QStringList{name});
    for (int s = 0; s < 2; ++s) {
        auto* sheet = static_cast<TMap*>(region->At(s));
        for (int i = 0; i < sheet->Size(); ++i) {
            auto* plane = static_cast<TPlane*>(sheet->At(i));
            EXPECT_EQ(plane->IsActive(), FromCp1251(plane->GetName()).simplified() == name)
                << "sheet " << s << ", " << plane->GetName();
        }
    }
}

// With no layer active, "Копирование " and "Вставка в точку" of the map window's menu and
// a click put the copy into the sheet's first layer of code "1..." and make that layer
// active; the layers dock, shown all along, marks its row at once, as it marks a layer
// made active in the dock itself.
TEST(LayersDock, MarksTheLayerAPasteMadeActive) {
    TestApp();
    TScriptedPrompter said;  // answers the window's boxes; outlives the window
    SheetAShown d;
    ASSERT_NE(d.child, nullptr);
    Brevane* w = d.w.get();
    MapChild* child = d.child;
    child->prompter = &said;
    ASSERT_TRUE(w->layersDock->isVisible());
    auto* map = static_cast<TMap*>(child->adminMaps->GetActiveMap());
    for (int i = 0; i < map->Size(); ++i) static_cast<TPlane*>(map->At(i))->SetActive(false);
    TPlane* first = map->FindPlaneByCodeLetter("1");
    ASSERT_NE(first, nullptr);
    const QString firstName = FromCp1251(first->GetName()).simplified();
    QTreeWidget* tree = w->layerDialog->Tree();
    w->layers(true);  // the dock as the user last saw it: no layer active
    QApplication::processEvents();
    ASSERT_TRUE(HighlightedRows(tree).isEmpty());

    // A point inside the sample sheet's forest, and one beside it to paste at.
    auto viewAt = [child](double x, double y) {
        double sx = 0, sy = 0;
        child->MapToScene(x, y, &sx, &sy);
        return child->mapFromScene(QPointF(sx, sy));
    };
    const QPoint forest = viewAt(5000, 6500), target = viewAt(7000, 4000);
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(child->modeFun, ModeFun::PickObjects);
    QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, forest);
    ASSERT_NE(child->currentObj, nullptr);
    for (const char* entry : {"Копирование ", "Вставка в точку"}) {
        apptest::MenuChoice choice(QString::fromUtf8(entry));
        QTest::mouseClick(child->viewport(), Qt::RightButton, {}, forest);
        ASSERT_TRUE(choice.chosen) << entry << ": " << choice.shown.join('|').toStdString();
    }
    const int before = first->Size();
    QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, target);
    ASSERT_EQ(first->Size(), before + 1);
    ASSERT_TRUE(first->IsActive());
    ASSERT_FALSE(said.shown.empty());
    EXPECT_TRUE(said.shown.front().text.startsWith(QStringLiteral("Не указан активный слой"))) << said.shown.front().text.toStdString();

    QApplication::processEvents();
    EXPECT_EQ(HighlightedRows(tree), QStringList{firstName});
    ASSERT_NE(w->layerDialog->activeItem, nullptr);
    EXPECT_EQ(w->layerDialog->activeItem->text(0), firstName);
    QTest::mouseClick(child->viewport(), Qt::RightButton, {}, target);  // ends the paste
    child->prompter = nullptr;
}

}  // namespace test_layersdock_cases

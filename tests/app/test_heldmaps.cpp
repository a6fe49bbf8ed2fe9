// Dialogs that work on a map of a window while the user takes that map away: the map
// removed in "Список карт", a user map replaced by a new one, the window closed. Driven
// on the demo region as the user drives it (keys, menus, clicks on the map, the list's
// row menus, the dialogs' buttons). Each dialog lets go of the map as it goes; under the
// checked build a touch of the freed map ends the program.
// - "Перемещение в точку": the keyboard dialog closes and the move ends;
// - "Привязка снимка...": the photo's window closed, the dialog's buttons go on working;
// - "Расчет оптимального маршрута...": the dialog closes with its sheet; the command
//   opens it again on the map active then;
// - "Создать граф дорог": the build dialog closes with its sheet.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "app/brevane.h"
#include "demoworld.h"
#include "desk.h"
#include "editing/qaddpoint.h"
#include "filedialoganswers.h"
#include "inspect/windowlayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "model/tmap.h"
#include "model/tvobj.h"
#include "raster/photoui/qaddreppointimg.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "support/fittedreference.h"
#include "support/scriptedprompter.h"

namespace test_heldmaps_cases {

namespace {

using apptest::MenuChoice;

// The demo data as written, copied for every desk (a desk changes its files).
const apptest::DemoWorld& Written() {
    static const apptest::DemoWorld world("heldmaps_written");
    return world;
}

// The program on demo data of its own, the region opened in one map window.
struct HeldDesk {
    apptest::DemoWorld demo{"heldmaps", Written()};
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    MapChild* child = nullptr;

    HeldDesk() {
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = demo.StartWindow(std::move(script), QSize(1000, 800));
        if (!w) return;
        child = apptest::OpenMap(*w, demo.Region());
        if (child) child->prompter = said;
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    ~HeldDesk() {
        if (!w) return;
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (auto* c = qobject_cast<MapChild*>(sub->widget())) c->prompter = nullptr;
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        w.reset();
    }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }
    QString Folder() const { return QFileInfo(demo.Region()).path(); }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key(key), mods);
        QApplication::processEvents();
    }
    // "Список карт" shown (Ctrl+M when it is not).
    bool ShowMapList() {
        if (!w->mapList->isVisible()) Key(Qt::Key_M, Qt::ControlModifier);
        return w->mapList->isVisible();
    }
    // The row of "Список карт" whose name holds `part`, -1 for none.
    int Row(const QString& part) const {
        QTableWidget* table = w->mapList->layerWidget;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 1) && table->item(r, 1)->text().contains(part)) return r;
        return -1;
    }
    // A right click on the row of `part` and its menu's `entry`.
    bool RowCommand(const QString& part, const QString& entry) {
        if (!ShowMapList()) return false;
        const int row = Row(part);
        if (row < 0) return false;
        QTableWidget* table = w->mapList->layerWidget;
        MenuChoice choice(entry);
        apptest::RightClick(table->viewport(), table->visualItemRect(table->item(row, 1)).center(), choice);
        QApplication::processEvents();
        return choice.chosen;
    }
    // A demo sheet added over the region with "Карту..." and made the active map.
    TObj* AddActiveSheet(int index) {
        const QString file = QString::fromStdString(demo.demo.sheets[size_t(index)]);
        const int before = child->adminMaps->Count();
        // "Карту..." of the object editor's tool bar, shown from the "Вид" menu unless the
        // window's last state showed it.
        if (!w->ui.objectEditorToolBar->isVisible() && !apptest::ChooseFromMenu(w->ui.menuBar, w->ui.objectEditorAct))
            return nullptr;
        {
            apptest::FileDialogAnswers answers({file});
            QTest::mouseClick(w->ui.objectEditorToolBar->widgetForAction(w->ui.addMapAct), Qt::LeftButton);
            if (!apptest::SpinUntil([&] { return !w->loadThread && child->adminMaps->Count() == before + 1; }, 20000))
                return nullptr;
        }
        if (!RowCommand(QFileInfo(file).fileName(), QStringLiteral("Активная "))) return nullptr;
        TObj* active = child->adminMaps->GetActiveMap();
        return active && active->Type == kObjVectorMap ? active : nullptr;
    }
    // A user map made with "Создать пользовательскую карту..." (Ctrl+N) as `name` beside
    // the region; it is the active map then.
    TObj* CreateUserMap(const QString& name) {
        said->names.push_back(Folder() + QLatin1Char('/') + name);
        Key(Qt::Key_N, Qt::ControlModifier);
        TObj* user = child->adminMaps->GetUserMap();
        return user && child->adminMaps->GetActiveMap() == user ? user : nullptr;
    }
    // A viewport point where the pick finds an object of `map` (a 5-pixel grid from the
    // middle out), the map scrolled into view; (-1, -1) when none.
    QPoint PointOnObjectOf(TObj* map) {
        // The map brought into view first, as the user scrolls to it.
        const QRectF extent = child->GetMapSceneRect(map);
        if (!child->VisibleSceneRect().intersects(extent)) child->centerOn(extent.center());
        const QRect room = child->viewport()->rect().adjusted(10, 10, -10, -10);
        const QPoint centre = room.center();
        for (int ring = 0; ring < 120; ++ring)
            for (int dy = -ring; dy <= ring; ++dy)
                for (int dx = -ring; dx <= ring; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                    const QPoint at = centre + QPoint(dx, dy) * 5;
                    if (!room.contains(at)) continue;
                    child->adminMaps->IdentifyAt(child->mapToScene(at), true);
                    for (const auto& hit : child->adminMaps->hits) {
                        const auto* obj = dynamic_cast<const TVObj*>(hit.get());
                        if (obj && obj->OwnerMap() == map) {
                            child->adminMaps->ClearHits();
                            return at;
                        }
                    }
                }
        child->adminMaps->ClearHits();
        return {-1, -1};
    }
    // "Идентификация" on (Ctrl+A), the object at `at` picked, then "Перемещение в точку"
    // from its right-click menu: the keyboard dialog it opened, or null.
    QAddPoint* MoveToPoint(QPoint at) {
        if (child->modeFun != ModeFun::PickObjects) Key(Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, at);
        if (child->adminMaps->hits.empty()) return nullptr;
        MenuChoice move(QStringLiteral("Перемещение в точку"));
        apptest::RightClick(child->viewport(), at, move);
        QApplication::processEvents();
        return move.chosen ? child->addPointDialog.data() : nullptr;
    }
    // The route dialog of "Расчет оптимального маршрута..." chosen from the menu.
    QCalcShortWay* RouteDialog() {
        if (!apptest::ChooseFromMenu(w->ui.menuBar, Act("routeCalkAct"))) return nullptr;
        QApplication::processEvents();
        return child->routeDialog && child->routeDialog->isVisible() ? child->routeDialog.data() : nullptr;
    }
};

// Presses every button of a keyboard point dialog that still shows, as the user would
// go on with it: a point typed in metres, "Принять ", "Выполнить", "Закрыть".
void PressOn(QPointer<QAddPoint> dialog) {
    if (!dialog || !dialog->isVisible()) return;
    dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget_point"))->setCurrentIndex(1);
    dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_x"))->setText(QStringLiteral("6100000"));
    dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_y"))->setText(QStringLiteral("6400000"));
    for (const char* name : {"pushButton_AddPoint_List", "pushButton", "pushButton_Close"}) {
        if (!dialog || !dialog->isVisible()) return;
        auto* b = dialog->findChild<QPushButton*>(QLatin1String(name));
        if (b && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
}

}  // namespace

// "Перемещение в точку" opened on an object of a map that then leaves the window: the
// keyboard dialog goes with the map, the move ends (no edit mode, no prompt left), and
// the region is still picked and moved as before.
TEST(HeldMaps, MoveToPointDialogGoesWithItsMap) {
    struct Row {
        const char* name;
        // Makes the map the move works in, the active map; null when it did not come.
        std::function<TObj*(HeldDesk&)> make;
        // Takes that map away from the window; false when a step did not come about.
        std::function<bool(HeldDesk&, TObj*)> remove;
    };
    const Row rows[] = {
        {"a user map removed in Список карт",
         [](HeldDesk& d) { return d.CreateUserMap(QStringLiteral("moved.ppc")); },
         [](HeldDesk& d, TObj*) {
             return d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")) &&
                    d.RowCommand(QStringLiteral("moved.ppc"), QStringLiteral("Удалить")) &&
                    d.Row(QStringLiteral("moved.ppc")) < 0;
         }},
        {"a user map replaced by a new one",
         [](HeldDesk& d) { return d.CreateUserMap(QStringLiteral("moved.ppc")); },
         [](HeldDesk& d, TObj* old) {
             TObj* made = d.CreateUserMap(QStringLiteral("other.ppc"));
             return made && d.child->adminMaps->IndexOfMap(old) < 0;
         }},
        {"a sheet added with Карту... removed in Список карт",
         [](HeldDesk& d) { return d.AddActiveSheet(1); },
         [](HeldDesk& d, TObj* sheet) {
             const QString name = QFileInfo(QString::fromStdString(d.demo.demo.sheets[1])).fileName();
             return d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")) &&
                    d.RowCommand(name, QStringLiteral("Удалить")) && d.child->adminMaps->IndexOfMap(sheet) < 0;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HeldDesk d;
        ASSERT_NE(d.child, nullptr);
        TObj* map = row.make(d);
        ASSERT_NE(map, nullptr) << d.said->shown.size();
        const QPoint at = d.PointOnObjectOf(map);
        ASSERT_GE(at.x(), 0) << "no object of the map on the screen";
        QPointer<QAddPoint> dialog = d.MoveToPoint(at);
        ASSERT_TRUE(dialog) << "no keyboard dialog";
        ASSERT_TRUE(dialog->isVisible());
        ASSERT_EQ(dialog->map, map);

        ASSERT_TRUE(row.remove(d, map));
        PressOn(dialog);
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog stays with its map gone";
        EXPECT_EQ(d.child->addPointDialog, nullptr);
        EXPECT_EQ(d.child->modeEditTask, ModeEditTask::NoEdit) << "the move stays armed";
        EXPECT_NE(desk::StatusField(*d.w, 0), QStringLiteral("Укажите точку"));

        // The region's objects still take the command: its dialog converts with the
        // region's sheet.
        TObj* region = d.child->adminMaps->GetMainMap();
        if (d.child->adminMaps->GetActiveMap() != region)
            ASSERT_TRUE(d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")));
        ASSERT_EQ(d.child->adminMaps->GetActiveMap(), region);
        // A sheet added over the region hid it: it is shown again by its eye.
        if (!region->Visible) {
            QTableWidget* table = d.w->mapList->layerWidget;
            const int r = d.Row(QStringLiteral("region.rag"));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(r, 0)).center());
            QApplication::processEvents();
            ASSERT_TRUE(region->Visible);
        }
        const QPoint sheetPoint = d.PointOnObjectOf(d.child->adminMaps->GetActiveMapAt(
            d.child->mapToScene(d.child->viewport()->rect().center())));
        ASSERT_GE(sheetPoint.x(), 0);
        QPointer<QAddPoint> again = d.MoveToPoint(sheetPoint);
        ASSERT_TRUE(again);
        EXPECT_NE(again->map, nullptr);
        QTest::mouseClick(again->findChild<QPushButton*>(QStringLiteral("pushButton_Close")), Qt::LeftButton);
    }
}

// "Привязка снимка..." on the demo raster, then its window closed ("Окно" → "Закрыть"):
// the dialog keeps working on the photo's file; "Загрузить опору из файла" loads the
// reference points and touches no window map.
TEST(HeldMaps, PhotoBindingOutlivesThePhotosWindow) {
    HeldDesk d;
    ASSERT_NE(d.child, nullptr);
    const QString photo = QString::fromStdString(d.demo.demo.raster);
    const QString reference = QFileInfo(photo).path() + QStringLiteral("/kept.itc");
    WriteFittedReference(reference, 12, 8, 32.0, 32.1, 33.0, 55.1, 55.0, '1');
    {
        apptest::FileDialogAnswers answers({photo});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("OpenImageAct")));
        ASSERT_TRUE(apptest::SpinUntil([&] { return d.w->mdiArea->subWindowList().size() == 2; }, 20000));
    }
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("bindingImageAct")));
    QPointer<QAddRepPointImg> dialog = d.w->repPointImgDialog;
    ASSERT_TRUE(dialog);
    ASSERT_NE(dialog->rastrMap, nullptr);

    // The raster window in front, closed from the menu.
    QMdiSubWindow* rasterWindow = nullptr;
    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
        if (qobject_cast<MapChild*>(sub->widget()) != d.child) rasterWindow = sub;
    ASSERT_NE(rasterWindow, nullptr);
    d.w->mdiArea->setActiveSubWindow(rasterWindow);
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("closeAct")));
    ASSERT_TRUE(apptest::SpinUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return d.w->mdiArea->subWindowList().size() == 1;
        },
        10000));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rastrMap, nullptr) << "the dialog keeps the closed window's raster";

    d.said->names.push_back(reference);
    QTest::mouseClick(dialog->pushButton_Load, Qt::LeftButton);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->table_Point->rowCount(), 4) << "the reference points are loaded";
}

// The route dialog opened on a sheet added over the region; the region made active and
// the sheet removed: the dialog closes with its sheet, and the command opens it again on
// the region.
TEST(HeldMaps, RouteDialogGoesWithItsSheet) {
    HeldDesk d;
    ASSERT_NE(d.child, nullptr);
    TObj* sheet = d.AddActiveSheet(1);
    ASSERT_NE(sheet, nullptr);
    QPointer<QCalcShortWay> route = d.RouteDialog();
    ASSERT_TRUE(route);
    ASSERT_EQ(route->routeObject, sheet);
    // A build dialog opened from it, not started.
    QTest::mouseClick(route->CreateRGButton, Qt::LeftButton);
    ASSERT_EQ(route->buildDialogs.size(), 1);
    QPointer<QCreateRoadGraf> build = route->buildDialogs.front();
    ASSERT_TRUE(build && build->isVisible());

    const QString name = QFileInfo(QString::fromStdString(d.demo.demo.sheets[1])).fileName();
    ASSERT_TRUE(d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")));
    ASSERT_TRUE(d.RowCommand(name, QStringLiteral("Удалить")));
    ASSERT_LT(d.child->adminMaps->IndexOfMap(sheet), 0);

    // What still shows is pressed as the user would go on.
    if (build && build->isVisible()) QTest::mouseClick(build->CreateRoad, Qt::LeftButton);
    QApplication::processEvents();
    d.said->names.push_back(QString());  // the graph file chooser cancelled
    for (QPushButton* b : {route->LoadRGButton, route->SaveRGButton, route->calcButton})
        if (route && route->isVisible() && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(build && build->isVisible()) << "the build dialog stays with its sheet gone";
    EXPECT_TRUE(build.isNull() || (build->buildMaps.isEmpty() && build->buildObject == nullptr));
    ASSERT_TRUE(route);
    EXPECT_FALSE(route->isVisible()) << "the route dialog stays with its sheet gone";
    EXPECT_TRUE(route->routeMaps.isEmpty());
    EXPECT_EQ(d.child->modeFunTask, ModeFunTask::NoTask);

    // Chosen again, the dialog serves the region active now.
    TObj* region = d.child->adminMaps->GetMainMap();
    ASSERT_EQ(d.child->adminMaps->GetActiveMap(), region);
    ASSERT_EQ(d.RouteDialog(), route.data());
    EXPECT_EQ(route->routeObject, region);
    EXPECT_EQ(route->routeMaps.size(), 4);
    d.said->names.push_back(QString());
    const size_t asked = d.said->shown.size();
    QTest::mouseClick(route->LoadRGButton, Qt::LeftButton);
    EXPECT_EQ(d.said->shown.size(), asked + 1) << "no graph file chooser";
}

}  // namespace test_heldmaps_cases

// The map-list dock and the navigator in the main window: shown from menu "Вид",
// filled from the active map window, and talking back through the main window's slots.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "app/brevane.h"
#include "countingrenderer.h"
#include "desk.h"
#include "inspect/navigator.h"
#include "inspect/windowlayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "menuclicks.h"
#include "support/testapp.h"

namespace test_mapviews_cases {

namespace {

// The main window, shown, with one map window holding a large memory-only sheet.
struct ViewsWindow {
    ViewsWindow() {
        TestApp();
        w = std::make_unique<Brevane>();
        w->resize(1000, 700);
        w->show();
        child = new MapChild(nullptr, QString());
        child->SetRenderer(&renderer);
        sub = w->mdiArea->addSubWindow(child);
        sub->show();
        w->mdiArea->setActiveSubWindow(sub);
        auto map = std::make_unique<TF20Map>();
        map->StorageFlags = kMemoryOnlyFlags;
        map->FileName = "/maps/a.p06";
        map->Scale = 25000;
        map->Bounds = TRectD(0, 0, 50000, 40000);
        map->Param->NominalScale = 25000;
        map->Param->Extent = map->Bounds;
        map->Param->VisibleRect = map->Bounds;
        loaded = child->LoadMap(QString(), map.get(), nullptr, {}, {}, false, 0);
        if (loaded == 1) map.release();
    }
    ~ViewsWindow() {
        w->mdiArea->closeAllSubWindows();
        w.reset();
    }
    apptest::CountingRenderer renderer{false};
    std::unique_ptr<Brevane> w;
    MapChild* child = nullptr;
    QMdiSubWindow* sub = nullptr;
    int loaded = 0;
};

TEST(MapViews, MapListDockShowsTheWindowsMapsAndRerendersOnTheEye) {
    ViewsWindow v;
    ASSERT_EQ(v.loaded, 1);
    v.w->windowLayers(true);
    EXPECT_TRUE(v.w->mapListDock->isVisible());
    EXPECT_TRUE(v.w->ui.windowLayersAct->isChecked());
    ASSERT_EQ(v.w->mapList->adminMaps, v.child->adminMaps);
    ASSERT_EQ(v.w->mapList->layerWidget->rowCount(), 1);
    EXPECT_EQ(v.w->mapList->layerWidget->item(0, 1)->text(), QStringLiteral("a.p06(/maps/a.p06)"));
    const int before = v.renderer.calls;
    v.w->mapList->changeIcon(v.w->mapList->layerWidget->item(0, 0));
    EXPECT_EQ(v.child->adminMaps->GetMap(0)->Visible, 0);
    v.w->mapList->changeIcon(v.w->mapList->layerWidget->item(0, 0));
    EXPECT_EQ(v.child->adminMaps->GetMap(0)->Visible, 1);
    // Hidden, nothing to render; shown again, rendered again.
    EXPECT_GT(v.renderer.calls, before);
    v.w->windowLayers(false);
    EXPECT_FALSE(v.w->mapListDock->isVisible());
}

TEST(MapViews, NavigatorFollowsAndScrollsTheWindow) {
    ViewsWindow v;
    ASSERT_EQ(v.loaded, 1);
    v.w->navigator(true);
    ASSERT_TRUE(v.w->navigatorView->isVisible());
    EXPECT_EQ(v.w->navigatorView->adminMaps, v.child->adminMaps);
    const NavigatorGeometry& g = v.w->navigatorView->Geometry();
    ASSERT_TRUE(g.Fitted());
    EXPECT_EQ(g.extent, v.child->adminMaps->sceneRect);
    EXPECT_EQ(g.visible, v.child->GetVisibleSceneRect());
    // A click in the lower right part of the overview scrolls the window there.
    QSignalSpy spy(v.w->navigatorView, &qNavigator::scroll_Rect);
    const QPoint target = g.frame.bottomRight().toPoint() - QPoint(4, 4);
    QTest::mouseClick(v.w->navigatorView, Qt::LeftButton, {}, target);
    ASSERT_EQ(spy.count(), 1);
    const QRectF asked = spy[0][0].toRectF();
    const QRectF shown = v.child->GetVisibleSceneRect();
    EXPECT_GT(shown.x(), 0);
    EXPECT_NEAR(shown.x(), asked.x(), 1.0);
    EXPECT_NEAR(shown.y(), asked.y(), 1.0);
    // The window's ScrollChange brought the navigator in line with the real view.
    EXPECT_EQ(v.w->navigatorView->Geometry().visible, shown);
}

TEST(MapViews, ClosingTheWindowLetsGoOfItsStack) {
    ViewsWindow v;
    ASSERT_EQ(v.loaded, 1);
    v.w->windowLayers(true);
    v.w->navigator(true);
    v.sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.w->mapList->adminMaps, nullptr);
    EXPECT_EQ(v.w->navigatorView->adminMaps, nullptr);
    v.w->navigatorView->repaint();
    // Commands on the rows left in the table do nothing.
    v.w->mapList->layerWidget->setCurrentCell(0, 1);
    v.w->mapList->changeIcon(v.w->mapList->layerWidget->item(0, 1));
    v.w->mapList->delMap();
}

}  // namespace

// A right click on a row of "Список карт" that was not clicked before opens the menu of
// that row's map: "Активная " makes it the active map, whose row the list then shows on
// white.
TEST(MapViews, MapListRightClickOpensTheMenuOfTheRowUnderIt) {
    desk::Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.rag);
    ASSERT_NE(child, nullptr);
    d.said->names.push_back(QFileInfo(d.rag).path() + QStringLiteral("/situation.ppc"));
    d.Act("CreateUserMapAct")->trigger();
    ASSERT_NE(child->adminMaps->GetUserMap(), nullptr);
    d.Act("windowLayersAct")->trigger();
    windowlayer* list = d.w->mapList;
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->layerWidget->rowCount(), 2);
    auto activeRows = [&] {
        QList<int> rows;
        for (int r = 0; r < list->layerWidget->rowCount(); ++r)
            if (list->layerWidget->item(r, 1)->background() == QBrush(Qt::white)) rows << r;
        return rows;
    };
    const QList<int> before = activeRows();
    ASSERT_EQ(before.size(), 1);
    const int row = 1 - before.first();
    TObj* chosen = child->adminMaps->GetMap(row);

    QTableWidget* table = list->layerWidget;
    apptest::MenuChoice choice(QStringLiteral("Активная "));
    apptest::RightClick(table->viewport(), table->visualItemRect(table->item(row, 1)).center(), choice);
    ASSERT_TRUE(choice.chosen) << "no menu on a row not clicked before";
    EXPECT_EQ(child->adminMaps->GetActiveMap(), chosen);
    EXPECT_EQ(activeRows(), QList<int>{row});
}

}  // namespace test_mapviews_cases

// The route dialogs of several map windows over the one road-graph record: a route kept
// in one window is a route of its graph's maps, never listed, kept or taken in a window
// of other maps; obstacles, the start and the end are those of the maps of the window
// they were set in, listed, deleted, drawn and used only in the windows of those maps and
// dropped with the last of them, and a dialog of other maps keeps a start and an end of
// its own; a build started in one window is heard at its end by
// the route dialogs of every window, a dialog opened while it runs included; and a window
// closed while the build merges its sheets stops the merge.

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/routeuitest.h"
#include "route/ui/troadbuildstate.h"

namespace test_routewindows_cases {

using Icon = TUserPrompter::Icon;
using routeui::BuildHold;
using routeui::Spin;

namespace {

class RouteWindows : public routeui::RouteUiTest {
protected:
    // A region of two road sheets side by side, A1 at (0, 0) and B1 at (10000, 0), in a
    // folder of its own; its passport.
    QString WriteRegion(const std::string& name) {
        const std::string at = folder + "/" + name;
        QDir().mkpath(QString::fromStdString(at));
        const fixtures::F20SSheetSpec a = routeui::RoadSheet(at, "A1", 0, 0);
        const fixtures::F20SSheetSpec b = routeui::RoadSheet(at, "B1", 10000, 0);
        fixtures::WriteF20SSheet(a);
        fixtures::WriteF20SSheet(b);
        const std::string rag = at + "/roads.rag";
        fixtures::WriteRegionPassport(rag, {a, b});
        return QString::fromStdString(rag);
    }
    void Activate(MapChild* child) {
        for (QMdiSubWindow* sub : window->mdiArea->subWindowList())
            if (sub->widget() == child) window->mdiArea->setActiveSubWindow(sub);
        QApplication::processEvents();
    }
    void Close(MapChild* child) {
        for (QMdiSubWindow* sub : window->mdiArea->subWindowList())
            if (sub->widget() == child) sub->close();
        // The closed sub window goes by a deferred delete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // The window's route dialog shown by its menu command, the window made active first.
    QCalcShortWay* RouteOn(MapChild* child) {
        Activate(child);
        return RouteCommand(child);
    }
    // The build dialog opened by "Создать граф дорог" in the window's route dialog, which
    // its menu command shows.
    QCreateRoadGraf* BuildDialogOn(MapChild* child) {
        QCalcShortWay* route = RouteOn(child);
        return route ? OpenBuildDialog(route) : nullptr;
    }
    // The graph of the window's active map built there (the save chooser cancelled); the
    // window's route dialog.
    QCalcShortWay* BuildOn(MapChild* child) {
        QCreateRoadGraf* build = BuildDialogOn(child);
        if (!build || !BuildAndWait(build) || TRoadGraph::Instance().nodeCount == 0) return nullptr;
        return child->routeDialog;
    }
    // "Рассчитать" between two map points: true when a route was found.
    bool FindRoute(MapChild* child, QCalcShortWay* route, QPointF start, QPointF end) {
        Activate(child);
        if (!SetEnds(child, route, start, end)) return false;
        prompter.shown.clear();
        QTest::mouseClick(route->calcButton, Qt::LeftButton);
        return prompter.shown.empty() && TRoadGraph::Instance().pathReady == 1;
    }
    // A tab of the dialog chosen by a click on it.
    static void ChooseTab(QCalcShortWay* route, const char* name) {
        QTabBar* bar = route->tabWidget->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QString::fromUtf8(name))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QApplication::processEvents();
    }
    static void ResultsTab(QCalcShortWay* route) { ChooseTab(route, "Результаты"); }
    // The obstacle table's rows as they read.
    static QStringList ObstacleRows(const QCalcShortWay* route) {
        QStringList rows;
        for (int r = 0; r < route->tableWidget->rowCount(); ++r)
            rows << (route->tableWidget->item(r, 0) ? route->tableWidget->item(r, 0)->text() : QString());
        return rows;
    }
    // A click on a row of the obstacle table, on its tab.
    static void ClickObstacleRow(QCalcShortWay* route, int row) {
        ChooseTab(route, "Доп. режим расчета");
        const QTableWidgetItem* cell = route->tableWidget->item(row, 0);
        ASSERT_TRUE(cell) << "no row " << row;
        const QRect at = route->tableWidget->visualItemRect(cell);
        QTest::mouseClick(route->tableWidget->viewport(), Qt::LeftButton, {}, at.center());
    }
    // The window's viewport as drawn now.
    QImage Shot(MapChild* child) {
        Activate(child);
        child->scene->update();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        return child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Whether the colour is within a pixel of the viewport point `offset` from the map
    // point, the view centred on it.
    bool ColourAt(MapChild* child, QPointF at, QPoint offset, const QColor& colour) {
        Show(child, at, at);
        const QImage shot = Shot(child);
        const QPoint p = ViewPoint(child, at.x(), at.y());
        EXPECT_GE(p.x(), 0) << "not in view";
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = p + offset + QPoint(dx, dy);
                if (shot.rect().contains(q) && shot.pixelColor(q) == colour) return true;
            }
        return false;
    }
    // Whether a point obstacle's mark (a red disc round a white bar) is drawn at each of
    // the map points.
    std::vector<bool> ObstaclesDrawn(MapChild* child, const std::vector<QPointF>& points) {
        std::vector<bool> drawn;
        for (const QPointF& at : points) drawn.push_back(ColourAt(child, at, {0, -5}, QColor(255, 0, 0)));
        return drawn;
    }
    // Whether the start mark (green) and the end mark (red) are drawn at the map points.
    std::vector<bool> EndsDrawn(MapChild* child, QPointF start, QPointF end) {
        return {ColourAt(child, start, {-6, 0}, QColor(0, 255, 0)), ColourAt(child, end, {-6, 0}, QColor(255, 0, 0))};
    }
    // "Рассчитать" with "Учитывать нанесенные препятствия" checked: the warnings shown.
    QStringList CalcWithObstacles(QCalcShortWay* route) {
        if (!route->roadObjectCheckBox->isChecked()) QTest::mouseClick(route->roadObjectCheckBox, Qt::LeftButton);
        EXPECT_TRUE(route->roadObjectCheckBox->isChecked());
        prompter.shown.clear();
        QTest::mouseClick(route->calcButton, Qt::LeftButton);
        return Warnings();
    }
    // Whether the path found is drawn at the map point (its inner colour).
    bool PathDrawn(MapChild* child, QPointF at) { return ColourAt(child, at, {0, 0}, QColor(255, 224, 64)); }
    // A click on a row of the results table (which toggles it).
    static void ClickRow(QCalcShortWay* route, int row) {
        const QRect cell = route->tableView->visualRect(route->routeModel->index(row, 0));
        QTest::mouseClick(route->tableView->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The warnings shown since the last clear, each checked to be the dialogs' error box.
    QStringList Warnings() {
        for (const auto& s : prompter.shown) EXPECT_EQ(s.title, "Ошибка") << s.text.toStdString();
        return prompter.Texts(Icon::Warning);
    }
    static std::vector<bool> GraphButtons(const QCalcShortWay* route) {
        return {route->SaveRGButton->isEnabled(), route->calcButton->isEnabled(), route->setP1Button->isEnabled(),
                route->setP2Button->isEnabled()};
    }
};

// Whether the files name the same maps as the sheets' passports (however spelt).
bool SameMaps(const std::vector<std::string>& files, const std::vector<std::string>& expected) {
    if (files.size() != expected.size()) return false;
    for (size_t i = 0; i < files.size(); ++i)
        if (!AnyMapAmong({files[i]}, {expected[i]})) return false;
    return true;
}

}  // namespace

// A route found on the region, then "Добавить" and "Взять точки" in the window of another
// sheet: refused with the reason "Рассчитать" gives there, nothing kept, listed or taken.
// The region's window keeps it; the other sheet's own route, kept in its window, is the
// only one its table lists and the one it takes; each table shows and hides only its own.
TEST_F(RouteWindows, ARouteIsKeptListedAndTakenOnlyInTheWindowsOfItsMaps) {
    const QString rag = WriteRegion("region");
    const QString c1 = WriteSheet("C1", 40000, 0);
    MapChild* region = Open(rag);
    MapChild* other = Open(c1);
    ASSERT_TRUE(region && other);
    QCalcShortWay* regionRoute = BuildOn(region);
    ASSERT_TRUE(regionRoute);
    ASSERT_TRUE(FindRoute(region, regionRoute, {1500, 5000}, {8500, 5000}));
    TRoadGraph& g = TRoadGraph::Instance();
    const std::vector<std::string> regionSheets = {folder + "/region/A1.p06", folder + "/region/B1.p06"};

    QCalcShortWay* otherRoute = RouteOn(other);
    ASSERT_TRUE(otherRoute);
    ResultsTab(otherRoute);
    auto pairOf = [](const TRoadEnds* ends) {
        return ends ? std::vector<double>({ends->startX, ends->startY, ends->endX, ends->endY})
                    : std::vector<double>();
    };
    const std::vector<double> regionEnds = pairOf(routeui::EndsOf(regionRoute));
    ASSERT_EQ(regionEnds.size(), 4u);
    prompter.shown.clear();
    QTest::mouseClick(otherRoute->addRoad, Qt::LeftButton);
    EXPECT_EQ(Warnings(), QStringList("Граф дорог построен по другой карте"));
    EXPECT_EQ(otherRoute->routeModel->rowCount(), 0);
    EXPECT_TRUE(g.savedRoutes.isEmpty());
    prompter.shown.clear();
    QTest::mouseClick(otherRoute->getPoint, Qt::LeftButton);
    EXPECT_EQ(Warnings(), QStringList("Не выбран маршрут"));
    EXPECT_EQ(routeui::EndsOf(otherRoute), nullptr);
    EXPECT_EQ(pairOf(routeui::EndsOf(regionRoute)), regionEnds);
    // The same refusal as "Рассчитать" gives there.
    prompter.shown.clear();
    QTest::mouseClick(otherRoute->calcButton, Qt::LeftButton);
    EXPECT_EQ(Warnings(), QStringList("Граф дорог построен по другой карте"));

    // The region's window keeps it, with its graph's maps.
    ASSERT_TRUE(FindRoute(region, regionRoute, {1500, 5000}, {8500, 5000}));
    ResultsTab(regionRoute);
    prompter.shown.clear();
    QTest::mouseClick(regionRoute->addRoad, Qt::LeftButton);
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_EQ(g.savedRoutes.size(), 1);
    EXPECT_TRUE(SameMaps(g.savedRoutes[0].maps, regionSheets));
    EXPECT_EQ(regionRoute->routeModel->rowCount(), 1);

    // The other sheet's own graph and route: its table lists that route alone.
    ASSERT_TRUE(BuildOn(other));
    ASSERT_TRUE(FindRoute(other, otherRoute, {41500, 5000}, {45000, 8500}));
    prompter.shown.clear();
    QTest::mouseClick(otherRoute->addRoad, Qt::LeftButton);
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_EQ(g.savedRoutes.size(), 2);
    const TRoadRoute& own = g.savedRoutes[1];
    ASSERT_EQ(otherRoute->routeModel->rowCount(), 1);
    EXPECT_EQ(otherRoute->routeModel->item(0, 0)->text(), QCalcShortWay::RouteLengthCell(own.length));
    // "Взять точки" takes its ends.
    prompter.shown.clear();
    QTest::mouseClick(otherRoute->getPoint, Qt::LeftButton);
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_GT(own.pointCount, 1);
    EXPECT_EQ(pairOf(routeui::EndsOf(otherRoute)),
              std::vector<double>({own.x.front(), own.y.front(), own.x.back(), own.y.back()}));
    // The region's row unselected and "Показать": the region's route goes, the other stays.
    ClickRow(regionRoute, 0);
    QTest::mouseClick(regionRoute->paintRoad, Qt::LeftButton);
    EXPECT_EQ(g.savedRoutes[0].shown, 0);
    EXPECT_EQ(g.savedRoutes[1].shown, 1);
}

// The region's route found and kept: a window of another sheet at the same place of the
// plane, its route dialog open, draws none of it, where it lay drawn through that sheet's
// frame; the region's window draws it.
TEST_F(RouteWindows, ARouteIsDrawnOnlyInTheWindowsOfItsMaps) {
    const QString rag = WriteRegion("region");
    const QString d1 = WriteSheet("D1", 0, 0);
    // Tall enough for the other window to show where the route lies.
    window->resize(1200, 1400);
    MapChild* region = Open(rag);
    MapChild* other = Open(d1);
    ASSERT_TRUE(region && other);
    // The route layer is drawn in a window while its route dialog is open.
    ASSERT_TRUE(RouteOn(other));
    const QImage otherBefore = Shot(other);
    const QImage regionBefore = Shot(region);
    QCalcShortWay* regionRoute = BuildOn(region);
    ASSERT_TRUE(regionRoute);
    ASSERT_TRUE(FindRoute(region, regionRoute, {1500, 5000}, {8500, 5000}));
    ResultsTab(regionRoute);
    QTest::mouseClick(regionRoute->addRoad, Qt::LeftButton);
    ASSERT_EQ(TRoadGraph::Instance().savedRoutes.size(), 1);
    ASSERT_EQ(TRoadGraph::Instance().savedRoutes[0].shown, 1);

    EXPECT_NE(Shot(region), regionBefore) << "the region's window draws its route";
    EXPECT_EQ(Shot(other), otherBefore) << "another sheet's window draws the region's route";
}

// A graph read with "Загрузить граф дорог" in one window: the route dialog of another
// window of the same maps, open without a graph, takes it at once (its graph buttons on).
TEST_F(RouteWindows, EveryRouteDialogHearsAGraphLoaded) {
    const QString rag = WriteRegion("region");
    MapChild* a = Open(rag);
    MapChild* b = Open(rag);
    ASSERT_TRUE(a && b);
    TRoadGraph& g = TRoadGraph::Instance();
    QCalcShortWay* routeA = BuildOn(a);
    ASSERT_TRUE(routeA);
    const std::string grf = folder + "/region.grf";
    ASSERT_EQ(g.WriteGrf(grf), 1);
    g.ClearGraph();

    QCalcShortWay* routeB = RouteOn(b);
    ASSERT_TRUE(routeB);
    ASSERT_EQ(GraphButtons(routeB), std::vector<bool>(4, false));

    Activate(a);
    prompter.names = {QString::fromStdString(grf)};
    QTest::mouseClick(routeA->LoadRGButton, Qt::LeftButton);
    ASSERT_EQ(g.graphReady, 1);
    EXPECT_EQ(GraphButtons(routeA), std::vector<bool>(4, true));
    EXPECT_EQ(GraphButtons(routeB), std::vector<bool>(4, true)) << "B did not hear the graph loaded in A";
}

// Two windows; the build started in A and held before it reads its sheet; the route dialog
// of B opened for the first time by its menu command meanwhile shows the building state.
// When the build ends, B's graph buttons follow its result: on after a graph was made, off
// after a build that made none or was stopped (its window closed).
TEST_F(RouteWindows, EveryRouteDialogHearsTheBuildsEnd) {
    const struct {
        const char* name;
        bool noRoadType;  // every road type unchecked in the build dialog
        bool closeA;      // A's window closed while the build is held
        bool made;
    } cases[] = {
        {"a graph made", false, false, true},
        {"no road type: no graph", true, false, false},
        {"A closed: stopped", false, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routeui::ResetRecord();
        prompter.shown.clear();
        MapChild* a = Open(WriteSheet("A" + std::to_string(n), 0, 0));
        MapChild* b = Open(WriteSheet("B" + std::to_string(n), 20000, 0));
        ++n;
        ASSERT_TRUE(a && b);
        QCreateRoadGraf* build = BuildDialogOn(a);
        ASSERT_TRUE(build);
        if (c.noRoadType) {
            QTreeWidgetItem* root = build->tree1->topLevelItem(0);
            ASSERT_TRUE(root);
            QStyleOptionViewItem row;
            row.initFrom(build->tree1);
            row.rect = build->tree1->visualItemRect(root);
            row.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            const QRect box = build->tree1->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &row,
                                                                    build->tree1);
            QTest::mouseClick(build->tree1->viewport(), Qt::LeftButton, {}, box.center());
            ASSERT_EQ(root->checkState(0), Qt::Unchecked);
        }
        QSignalSpy ended(build, &QCreateRoadGraf::endWork);
        {
            BuildHold hold(0);
            QTest::mouseClick(build->CreateRoad, Qt::LeftButton);
            ASSERT_TRUE(Spin([&] { return hold.Held(); }, 60000));

            QCalcShortWay* routeB = RouteOn(b);
            ASSERT_TRUE(routeB);
            EXPECT_EQ(GraphButtons(routeB), std::vector<bool>(4, false)) << "building";
            EXPECT_FALSE(routeB->LoadRGButton->isEnabled());

            if (c.closeA) {
                Close(a);
            } else {
                hold.Release();
                ASSERT_TRUE(Spin([&] { return ended.count() > 0; }));
            }
            ASSERT_TRUE(Spin([&] { return !TRoadBuildState::Running(); }));
            EXPECT_EQ(GraphButtons(routeB), std::vector<bool>(4, c.made));
            EXPECT_TRUE(routeB->LoadRGButton->isEnabled());
            EXPECT_EQ(TRoadGraph::Instance().graphReady, c.made ? 1 : 0);
            if (c.made) {
                // B's window shows no map of that graph: its route is refused with the reason.
                prompter.shown.clear();
                ASSERT_TRUE(SetEnds(b, routeB, {21500, 5000}, {28500, 5000}));
                QTest::mouseClick(routeB->calcButton, Qt::LeftButton);
                EXPECT_EQ(Warnings(), QStringList("Граф дорог построен по другой карте"));
            }
            window->mdiArea->closeAllSubWindows();
            QApplication::processEvents();
        }
    }
}

// The same with the build let run on a sheet of twenty thousand roads while B's route
// dialog is opened and B's window draws the route layer again and again: the window's
// thread and the build's run side by side (a run under ThreadSanitizer sees any read of
// what the build writes), and B's buttons come on at the end.
TEST_F(RouteWindows, ARouteDialogOpenedDuringALongBuildTakesItsEnd) {
    // Twenty thousand short roads apart from each other, 200 rows of 100.
    fixtures::F20SSheetSpec big = routeui::RoadSheet(folder, "A1", 0, 0);
    for (int i = 0; i < 20000; ++i) {
        const double x = 100.0 * (i % 100), y = 200.0 + 48.0 * (i / 100);
        fixtures::F20SObjectSpec road;
        road.Code = "61220000";
        road.Kind = '2';
        road.Points = {x, y, x + 40, y + 3, x + 80, y};
        big.Objects.push_back(road);
    }
    MapChild* a = Open(QString::fromStdString(fixtures::WriteF20SSheet(big).Passport));
    MapChild* b = Open(WriteSheet("B1", 20000, 0));
    ASSERT_TRUE(a && b);
    QCreateRoadGraf* build = BuildDialogOn(a);
    ASSERT_TRUE(build);
    QSignalSpy ended(build, &QCreateRoadGraf::endWork);
    QTest::mouseClick(build->CreateRoad, Qt::LeftButton);
    QCalcShortWay* routeB = RouteOn(b);
    ASSERT_TRUE(routeB);
    int draws = 0;
    bool buildingAll = true;
    ASSERT_TRUE(Spin([&] {
        buildingAll = buildingAll && (!TRoadBuildState::Running() || !routeB->calcButton->isEnabled());
        b->viewport()->repaint();
        ++draws;
        return ended.count() > 0;
    }));
    EXPECT_TRUE(ended.first().first().toBool());
    EXPECT_TRUE(buildingAll);
    EXPECT_GT(draws, 1);
    EXPECT_EQ(GraphButtons(routeB), std::vector<bool>(4, true));
}

// A window closed while the build of its region is held before its second sheet is merged:
// the close asks the build to stop, the merge stops, and the build ends as a stopped one:
// the graph of the other window stays as it was, nobody is told of a build's end, and
// another build runs whole.
TEST_F(RouteWindows, ClosingTheWindowDuringTheMergeStopsIt) {
    MapChild* keep = Open(WriteSheet("K1", 50000, 0));
    ASSERT_TRUE(keep);
    QCalcShortWay* keepRoute = BuildOn(keep);
    ASSERT_TRUE(keepRoute);
    TRoadGraph& g = TRoadGraph::Instance();
    const int nodes = g.nodeCount;
    const std::vector<std::string> maps = g.graphMaps;
    const QVector<TRectD> rects = g.sheetRects;
    prompter.shown.clear();

    MapChild* region = Open(WriteRegion("merged"));
    ASSERT_TRUE(region);
    QCreateRoadGraf* build = BuildDialogOn(region);
    ASSERT_TRUE(build);
    QSignalSpy ended(build, &QCreateRoadGraf::endWork);
    {
        BuildHold hold(1, BuildHold::kMerge);
        QTest::mouseClick(build->CreateRoad, Qt::LeftButton);
        ASSERT_TRUE(Spin([&] { return hold.Held(); }, 60000));
        Close(region);
        EXPECT_FALSE(TRoadBuildState::Running());
    }
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(g.lastOk, 0);
    EXPECT_EQ(g.nodeCount, nodes);
    EXPECT_EQ(g.graphMaps, maps);
    EXPECT_EQ(g.sheetRects, rects);
    EXPECT_EQ(GraphButtons(keepRoute), std::vector<bool>(4, true));

    QCreateRoadGraf* again = OpenBuildDialog(keepRoute);
    ASSERT_TRUE(again);
    ASSERT_TRUE(BuildAndWait(again));
    EXPECT_EQ(g.nodeCount, nodes);
}

// The region open in windows A and B, a point obstacle set in each: both belong to the
// region's maps, so both dialogs list both and both windows draw both. "Удалить" in B on
// the row of B's obstacle removes that one; A's stays, listed and drawn in both windows.
TEST_F(RouteWindows, AnObstacleIsListedDrawnAndDeletedInEveryWindowOfItsMaps) {
    const QString rag = WriteRegion("region");
    MapChild* a = Open(rag);
    MapChild* b = Open(rag);
    ASSERT_TRUE(a && b);
    QCalcShortWay* routeA = RouteOn(a);
    QCalcShortWay* routeB = RouteOn(b);
    ASSERT_TRUE(routeA && routeB);
    const QPointF ofA(3000, 7000), ofB(7000, 7000);
    ASSERT_TRUE(DrawPointObstacle(a, routeA, ofA));
    ASSERT_TRUE(DrawPointObstacle(b, routeB, ofB));
    const QStringList one("Точечный"), two = {"Точечный", "Точечный"};
    EXPECT_EQ(ObstacleRows(routeA), two);
    EXPECT_EQ(ObstacleRows(routeB), two);
    for (MapChild* w : {a, b}) EXPECT_EQ(ObstaclesDrawn(w, {ofA, ofB}), std::vector<bool>({true, true}));

    ClickObstacleRow(routeB, 1);
    QTest::mouseClick(routeB->delButton, Qt::LeftButton);
    const TRoadGraph& g = TRoadGraph::Instance();
    ASSERT_EQ(g.obstacles.size(), 1);
    ASSERT_EQ(g.obstacles[0].points.size(), 1);
    EXPECT_NEAR(g.obstacles[0].points[0].x(), ofA.x(), 100.0) << "B's row removed A's obstacle";
    EXPECT_EQ(ObstacleRows(routeA), one);
    EXPECT_EQ(ObstacleRows(routeB), one);
    for (MapChild* w : {a, b}) EXPECT_EQ(ObstaclesDrawn(w, {ofA, ofB}), std::vector<bool>({true, false}));
}

// The region in windows A and B, another sheet at the same place of the plane in window
// C; an obstacle set in A and one in C. Each window lists and draws only its maps' own;
// "Удалить все" in B clears the region's (A's) and leaves C's, listed and drawn in C.
TEST_F(RouteWindows, DeleteAllClearsOnlyTheObstaclesOfItsMaps) {
    const QString rag = WriteRegion("region");
    MapChild* a = Open(rag);
    MapChild* b = Open(rag);
    MapChild* c = Open(WriteSheet("D1", 0, 0));
    ASSERT_TRUE(a && b && c);
    QCalcShortWay* route[3] = {};
    MapChild* windows[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        route[i] = RouteOn(windows[i]);
        ASSERT_TRUE(route[i]) << i;
    }
    const QPointF ofA(3000, 7000), ofC(7000, 7000);
    ASSERT_TRUE(DrawPointObstacle(a, route[0], ofA));
    ASSERT_TRUE(DrawPointObstacle(c, route[2], ofC));
    const QStringList one("Точечный");
    EXPECT_EQ(ObstacleRows(route[0]), one);
    EXPECT_EQ(ObstacleRows(route[1]), one);
    EXPECT_EQ(ObstacleRows(route[2]), one);
    EXPECT_EQ(ObstaclesDrawn(a, {ofA, ofC}), std::vector<bool>({true, false}));
    EXPECT_EQ(ObstaclesDrawn(b, {ofA, ofC}), std::vector<bool>({true, false}));
    EXPECT_EQ(ObstaclesDrawn(c, {ofA, ofC}), std::vector<bool>({false, true}));

    ChooseTab(route[1], "Доп. режим расчета");
    QTest::mouseClick(route[1]->delAllButton, Qt::LeftButton);
    const TRoadGraph& g = TRoadGraph::Instance();
    ASSERT_EQ(g.obstacles.size(), 1);
    ASSERT_EQ(g.obstacles[0].points.size(), 1);
    EXPECT_NEAR(g.obstacles[0].points[0].x(), ofC.x(), 100.0) << "C's obstacle was cleared from B";
    EXPECT_EQ(ObstacleRows(route[0]), QStringList());
    EXPECT_EQ(ObstacleRows(route[1]), QStringList());
    EXPECT_EQ(ObstacleRows(route[2]), one);
    EXPECT_EQ(ObstaclesDrawn(a, {ofA, ofC}), std::vector<bool>({false, false}));
    EXPECT_EQ(ObstaclesDrawn(c, {ofA, ofC}), std::vector<bool>({false, true}));
}

// The region's graph built in window A, the start, the end and an obstacle across the only
// road between them set there. Closed while window B shows the region, A leaves them to B,
// which lists, draws and uses them (no route); closed with the last window of the region,
// they go: a new window of the region lists and draws none of them, has no start, and with
// its own start and end finds the route the obstacle blocked, obstacles considered.
TEST_F(RouteWindows, ClosingTheLastWindowOfTheirMapsDropsObstaclesAndPoints) {
    const QString rag = WriteRegion("region");
    MapChild* a = Open(rag);
    MapChild* b = Open(rag);
    ASSERT_TRUE(a && b);
    QCalcShortWay* routeB = RouteOn(b);
    ASSERT_TRUE(routeB);
    QCalcShortWay* routeA = BuildOn(a);
    ASSERT_TRUE(routeA);
    const QPointF start(1500, 5000), end(8500, 5000), across(6000, 5000);
    ASSERT_TRUE(SetEnds(a, routeA, start, end));
    ASSERT_TRUE(DrawPointObstacle(a, routeA, across));
    Close(a);

    const QStringList one("Точечный");
    EXPECT_EQ(ObstacleRows(routeB), one);
    EXPECT_EQ(ObstaclesDrawn(b, {across}), std::vector<bool>({true}));
    EXPECT_EQ(EndsDrawn(b, start, end), std::vector<bool>({true, true}));
    EXPECT_EQ(CalcWithObstacles(routeB), QStringList("По заданным параметрам рассчитать путь не удалось."));
    Close(b);

    MapChild* c = Open(rag);
    ASSERT_TRUE(c);
    QCalcShortWay* routeC = RouteOn(c);
    ASSERT_TRUE(routeC);
    EXPECT_EQ(ObstacleRows(routeC), QStringList());
    EXPECT_EQ(ObstaclesDrawn(c, {across}), std::vector<bool>({false}));
    EXPECT_EQ(EndsDrawn(c, start, end), std::vector<bool>({false, false}));
    EXPECT_EQ(CalcWithObstacles(routeC), QStringList("Не задана точка начала пути"));
    EXPECT_FALSE(PathDrawn(c, across));

    ASSERT_TRUE(FindRoute(c, routeC, start, end)) << Warnings().join(" | ").toStdString();
    EXPECT_NEAR(TRoadGraph::Instance().pathLength, 7000.0, 50.0);
    EXPECT_TRUE(routeC->SizeStr->text().startsWith("Длина пути: 7.0")) << routeC->SizeStr->text().toStdString();
    EXPECT_TRUE(PathDrawn(c, across));
}

// The region's graph; a start (or an end) set in the window of another sheet at the same
// place of the plane, the other point in a new window of the region: "Рассчитать" there
// names the point it lacks and finds and draws nothing; with both set in the region's
// window it finds the 7 km route.
TEST_F(RouteWindows, AStartOrEndOfAnotherMapIsNotSetOnTheGraphsMaps) {
    const QString rag = WriteRegion("region");
    MapChild* builder = Open(rag);
    ASSERT_TRUE(builder);
    ASSERT_TRUE(BuildOn(builder));
    // Its points go with the last window of the region: each case starts without any.
    Close(builder);
    MapChild* other = Open(WriteSheet("D1", 0, 0));
    ASSERT_TRUE(other);
    QCalcShortWay* otherRoute = RouteOn(other);
    ASSERT_TRUE(otherRoute);
    const QPointF start(1500, 5000), end(8500, 5000), between(6000, 5000);
    const struct {
        const char* name;
        bool startElsewhere;  // else the end
        const char* missing;
    } cases[] = {
        {"start in the other window", true, "Не задана точка начала пути"},
        {"end in the other window", false, "Не задана точка конца пути"},
    };
    const TRoadGraph& g = TRoadGraph::Instance();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        MapChild* region = Open(rag);
        ASSERT_TRUE(region);
        QCalcShortWay* regionRoute = RouteOn(region);
        ASSERT_TRUE(regionRoute);
        ASSERT_TRUE(SetPoint(k.startElsewhere ? other : region, k.startElsewhere ? otherRoute : regionRoute, true,
                             start));
        ASSERT_TRUE(SetPoint(k.startElsewhere ? region : other, k.startElsewhere ? regionRoute : otherRoute, false,
                             end));
        Activate(region);
        prompter.shown.clear();
        QTest::mouseClick(regionRoute->calcButton, Qt::LeftButton);
        EXPECT_EQ(Warnings(), QStringList(k.missing));
        EXPECT_EQ(g.pathReady, 0);
        EXPECT_FALSE(regionRoute->SizeStr->isVisible() && regionRoute->SizeStr->text().contains("км"))
            << regionRoute->SizeStr->text().toStdString();
        EXPECT_FALSE(PathDrawn(region, between));
        Close(region);
    }
    MapChild* region = Open(rag);
    ASSERT_TRUE(region);
    QCalcShortWay* regionRoute = RouteOn(region);
    ASSERT_TRUE(regionRoute);
    ASSERT_TRUE(FindRoute(region, regionRoute, start, end)) << Warnings().join(" | ").toStdString();
    EXPECT_NEAR(g.pathLength, 7000.0, 50.0);
    EXPECT_TRUE(regionRoute->SizeStr->text().startsWith("Длина пути: 7.0"));
    EXPECT_TRUE(PathDrawn(region, between));
}

// The region's graph, its route found between a start and an end set in its window; a
// start and an end set then in the window of another sheet at the same place of the
// plane, elsewhere. They are that window's own: the region's window still draws its own
// start and end and not the other's, and its "Рассчитать" finds the 7 km route again;
// the other window draws its own pair alone.
TEST_F(RouteWindows, EachRouteDialogKeepsTheStartAndEndOfItsMaps) {
    const QString rag = WriteRegion("region");
    MapChild* region = Open(rag);
    MapChild* other = Open(WriteSheet("D1", 0, 0));
    ASSERT_TRUE(region && other);
    QCalcShortWay* regionRoute = BuildOn(region);
    ASSERT_TRUE(regionRoute);
    QCalcShortWay* otherRoute = RouteOn(other);
    ASSERT_TRUE(otherRoute);
    const QPointF start(1500, 5000), end(8500, 5000), between(6000, 5000);
    const QPointF otherStart(3000, 8000), otherEnd(7000, 8000);
    ASSERT_TRUE(FindRoute(region, regionRoute, start, end)) << Warnings().join(" | ").toStdString();

    Activate(other);
    ASSERT_TRUE(SetEnds(other, otherRoute, otherStart, otherEnd));
    EXPECT_EQ(EndsDrawn(other, otherStart, otherEnd), std::vector<bool>({true, true}));
    EXPECT_EQ(EndsDrawn(other, start, end), std::vector<bool>({false, false}));
    EXPECT_EQ(EndsDrawn(region, start, end), std::vector<bool>({true, true}));
    EXPECT_EQ(EndsDrawn(region, otherStart, otherEnd), std::vector<bool>({false, false}));

    Activate(region);
    prompter.shown.clear();
    QTest::mouseClick(regionRoute->calcButton, Qt::LeftButton);
    EXPECT_EQ(Warnings(), QStringList());
    EXPECT_EQ(TRoadGraph::Instance().pathReady, 1);
    EXPECT_NEAR(TRoadGraph::Instance().pathLength, 7000.0, 50.0);
    EXPECT_TRUE(regionRoute->SizeStr->text().startsWith("Длина пути: 7.0")) << regionRoute->SizeStr->text().toStdString();
    EXPECT_TRUE(PathDrawn(region, between));
}

// The region's route found and drawn; the route dialog of another window pressed: each
// refusal there ("Граф дорог построен по другой карте" for the region's graph, "Точка
// старта вне графа дорог" on that window's own graph) leaves the region's route found and
// drawn, as a repaint shows. Before, the refusal cleared the one path of the record,
// whichever window had found it.
TEST_F(RouteWindows, ARefusalInAnotherWindowLeavesTheRegionsRoute) {
    const struct {
        const char* name;
        bool ownGraph;  // the other window builds its graph first
        const char* refusal;
    } cases[] = {
        {"the region's graph", false, "Граф дорог построен по другой карте"},
        {"the other window's graph, a start beyond its roads", true, "Точка старта вне графа дорог"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        routeui::ResetRecord();
        const QString rag = WriteRegion(std::string("region_") + (k.ownGraph ? "own" : "other"));
        MapChild* region = Open(rag);
        MapChild* other = Open(WriteSheet(k.ownGraph ? "C2" : "C1", 40000, 0));
        ASSERT_TRUE(region && other);
        QCalcShortWay* regionRoute = BuildOn(region);
        ASSERT_TRUE(regionRoute);
        const QPointF start(1500, 5000), end(8500, 5000), between(6000, 5000);
        ASSERT_TRUE(FindRoute(region, regionRoute, start, end)) << Warnings().join(" | ").toStdString();
        ASSERT_TRUE(PathDrawn(region, between));
        const double length = TRoadGraph::Instance().pathLength;

        QCalcShortWay* otherRoute = k.ownGraph ? BuildOn(other) : RouteOn(other);
        ASSERT_TRUE(otherRoute);
        if (k.ownGraph) {
            // Far from every road of its sheet.
            ASSERT_TRUE(SetEnds(other, otherRoute, {40020, 20}, {45000, 5000}));
        }
        Activate(other);
        prompter.shown.clear();
        QTest::mouseClick(otherRoute->calcButton, Qt::LeftButton);
        EXPECT_EQ(Warnings(), QStringList(k.refusal));
        EXPECT_EQ(TRoadGraph::Instance().pathReady, 1) << "the region's route is kept";
        EXPECT_EQ(TRoadGraph::Instance().pathLength, length);
        EXPECT_TRUE(PathDrawn(region, between)) << "and drawn in its window";
        Close(other);
        Close(region);
    }
}

// Each window's route dialog says whose it is: its title is the dialog's own with the
// window's title, and the second one shown is not put over the first: on the test's
// small screen the first's title stays in sight (see RouteDialogPlace for a screen with
// room). Before, both came at the same place with the same title.
TEST_F(RouteWindows, EachRouteDialogNamesItsWindowAndLeavesTheOtherInSight) {
    MapChild* region = Open(WriteRegion("region"));
    MapChild* other = Open(WriteSheet("C1", 40000, 0));
    ASSERT_TRUE(region && other);
    QCalcShortWay* regionRoute = RouteOn(region);
    QCalcShortWay* otherRoute = RouteOn(other);
    ASSERT_TRUE(regionRoute && otherRoute);
    EXPECT_EQ(regionRoute->windowTitle(), "Рассчитать кратчайший путь - " + region->windowTitle());
    EXPECT_EQ(otherRoute->windowTitle(), "Рассчитать кратчайший путь - " + other->windowTitle());
    EXPECT_NE(regionRoute->windowTitle(), otherRoute->windowTitle());
    const QRect first = regionRoute->frameGeometry(), second = otherRoute->frameGeometry();
    EXPECT_NE(first.topLeft(), second.topLeft());
    EXPECT_FALSE(second.intersects(QRect(first.left(), first.top(), first.width(), 32)))
        << "the first dialog's title lies under the second";
    EXPECT_TRUE(otherRoute->screen()->availableGeometry().contains(second)) << "on the screen";
}

// Where a route dialog goes beside those shown: where it would go when it meets none;
// the nearest place on the screen meeting none where there is room; on a screen without
// room, a place on it that leaves the others' title strips in sight and covers a corner
// of them at most.
TEST(RouteDialogPlace, BesideTheOthersOnTheScreen) {
    const QRect big(0, 0, 1920, 1080), small(0, 0, 800, 600);
    const QRect centred(610, 334, 700, 412), smallCentred(50, 94, 700, 412), corner(0, 0, 700, 412);
    const struct {
        const char* name;
        QRect wanted;
        QVector<QRect> taken;
        QRect screen;
        QPoint at;     // (-1, -1): any place that covers a corner at most
        double share;  // the share of the dialog's area it may cover
    } cases[] = {
        {"none shown", centred, {}, big, centred.topLeft(), 0},
        {"one elsewhere", centred, {QRect(0, 0, 300, 200)}, big, centred.topLeft(), 0},
        {"one at the same place, room below", corner, {corner}, big, QPoint(0, 412), 0},
        {"one at the same place, room to the right", QRect(0, 300, 700, 412), {QRect(0, 300, 700, 412)}, big,
         QPoint(700, 300), 0},
        {"two in the corners, room between", corner, {corner, QRect(1220, 0, 700, 412)}, big, QPoint(0, 412), 0},
        {"centred: no room apart", centred, {centred}, big, QPoint(-1, -1), 0.03},
        {"too small a screen", smallCentred, {smallCentred}, small, QPoint(-1, -1), 0.75},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QPoint at = QCalcShortWay::PlaceApart(k.wanted, k.taken, k.screen);
        if (k.at != QPoint(-1, -1)) EXPECT_EQ(at, k.at);
        const QRect placed(at, k.wanted.size());
        EXPECT_TRUE(k.screen.contains(placed));
        qint64 area = 0;
        for (const QRect& t : k.taken) {
            EXPECT_FALSE(placed.intersects(QRect(t.left(), t.top(), t.width(), 32))) << "a title covered";
            const QRect both = placed.intersected(t);
            if (!both.isEmpty()) area += qint64(both.width()) * both.height();
        }
        EXPECT_LE(double(area), k.share * placed.width() * placed.height());
    }
}

}  // namespace test_routewindows_cases

// The one road graph of the program serves the maps it was built from (or loaded over): a
// route asked on a window that shows none of them, or from or to a point far from every
// road of the graph, is refused with its reason and nothing is drawn. Before, the search
// tied the points to the nearest node however far, and a sheet 2000 km away gave a
// "route" of 4000 km drawn as two straight legs off its map.

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/routeuitest.h"

namespace test_routeongraph_cases {

using Icon = TUserPrompter::Icon;

namespace {

class RouteOnGraph : public routeui::RouteUiTest {
protected:
    void SetUp() override {
        RouteUiTest::SetUp();
        n1 = WriteSheet("N1", 0, 0);
    }
    // A sheet without roads at (x0, y0), 10 km square.
    QString BareSheet(const std::string& base, double x0, double y0) {
        return QString::fromStdString(fixtures::WriteF20SSheet(fixtures::SampleSheet(folder, base, x0, y0)).Passport);
    }
    // The window as the user sees it.
    static QImage Shot(MapChild* child) {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        return child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The graph of sheet N1 built with "Создать граф дорог" in its window, saved as
    // `grf` when given (else the chooser is cancelled); the window stays.
    MapChild* BuildOnN1(const QString& grf = QString()) {
        MapChild* child = Open(n1);
        QCalcShortWay* route = child ? RouteCommand(child) : nullptr;
        QCreateRoadGraf* build = route ? OpenBuildDialog(route) : nullptr;
        if (!build) return nullptr;
        prompter.names.push_back(grf);
        if (!BuildAndWait(build) || TRoadGraph::Instance().nodeCount == 0) return nullptr;
        prompter.shown.clear();
        return child;
    }
    void CloseAll() {
        window->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
    }
    // "Рассчитать" on the active window's dialog; the warnings it showed.
    QStringList Calculate(QCalcShortWay* route) {
        prompter.shown.clear();
        QTest::mouseClick(route->calcButton, Qt::LeftButton);
        return prompter.Texts(Icon::Warning);
    }

    QString n1;
};

}  // namespace

// The graph of N1, then a route asked on another sheet's window (N1's window closed):
// refused, the figures empty, nothing drawn. N1 opened again routes on it as before.
TEST_F(RouteOnGraph, AGraphOfAnotherMapGivesNoRoute) {
    const struct {
        const char* name;
        double x0, y0;
    } others[] = {
        {"a sheet 2000 km away", 0.0, 2000000.0},
        {"a sheet without roads at the graph's own place", 0.0, 0.0},
    };
    int n = 0;
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        routeui::ResetRecord();  // no route of the case before on the screen
        ASSERT_TRUE(BuildOnN1());
        CloseAll();
        MapChild* child = Open(BareSheet("B" + std::to_string(n++), other.x0, other.y0));
        ASSERT_TRUE(child);
        QCalcShortWay* route = RouteCommand(child);
        ASSERT_TRUE(route);
        ASSERT_TRUE(route->calcButton->isEnabled());
        ASSERT_TRUE(SetEnds(child, route, {other.x0 + 1500, other.y0 + 5000}, {other.x0 + 8500, other.y0 + 5000}));
        const QImage before = Shot(child);
        EXPECT_EQ(Calculate(route), QStringList("Граф дорог построен по другой карте"));
        EXPECT_EQ(TRoadGraph::Instance().pathReady, 0);
        EXPECT_EQ(route->SizeStr->text(), "Длина пути: ");
        EXPECT_EQ(route->TimeStr->text(), "Время в пути: ");
        EXPECT_TRUE(Shot(child) == before) << "something was drawn";
        CloseAll();

        // N1 again, from its files: the graph is its own.
        child = Open(n1);
        ASSERT_TRUE(child);
        route = RouteCommand(child);
        ASSERT_TRUE(route);
        ASSERT_TRUE(SetEnds(child, route, {1500, 5000}, {8500, 5000}));
        EXPECT_TRUE(Calculate(route).isEmpty());
        EXPECT_EQ(TRoadGraph::Instance().pathReady, 1);
        EXPECT_NEAR(TRoadGraph::Instance().pathLength, 7000.0, 50.0);
        CloseAll();
    }
}

// A start or an end farther than 5 km from every road of the graph: refused with which
// of the two, nothing drawn; within it the route is found and drawn.
TEST_F(RouteOnGraph, EndsFarFromEveryRoadAreRefused) {
    MapChild* child = BuildOnN1();
    ASSERT_TRUE(child);
    QCalcShortWay* route = child->routeDialog;
    // The sheet's roads: the motorway along y 5000 from x 1000 to 9000, a dirt road along
    // x 5000 from y 5000 to 9000. A corner of the sheet lies 5.1 km from both.
    ASSERT_EQ(TRoadGraph::kMaxReach, 5000.0);
    const struct {
        const char* name;
        QPointF start, end;
        const char* warning;
    } cases[] = {
        {"start at a corner", {20, 20}, {8500, 5000}, "Точка старта вне графа дорог"},
        {"end at a corner", {1500, 5000}, {9980, 20}, "Точка финиша вне графа дорог"},
        {"both near roads", {500, 1000}, {9500, 9000}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetEnds(child, route, c.start, c.end));
        const QImage before = Shot(child);
        const QStringList warnings = Calculate(route);
        if (c.warning) {
            EXPECT_EQ(warnings, QStringList(QString::fromUtf8(c.warning)));
            EXPECT_EQ(TRoadGraph::Instance().pathReady, 0);
            EXPECT_EQ(route->SizeStr->text(), "Длина пути: ");
            EXPECT_TRUE(Shot(child) == before) << "something was drawn";
        } else {
            EXPECT_TRUE(warnings.isEmpty());
            EXPECT_EQ(TRoadGraph::Instance().pathReady, 1);
            EXPECT_FALSE(Shot(child) == before) << "the route is not drawn";
        }
    }
}

// A graph saved, then loaded with "Загрузить граф дорог" over N1's window: it serves N1;
// on another sheet's window it gives no route.
TEST_F(RouteOnGraph, ALoadedGraphServesTheMapItWasLoadedOver) {
    const QString grf = QString::fromStdString(folder) + "/n1.grf";
    ASSERT_TRUE(BuildOnN1(grf));
    ASSERT_TRUE(QFileInfo::exists(grf));
    CloseAll();
    routeui::ResetRecord();

    MapChild* child = Open(n1);
    ASSERT_TRUE(child);
    QCalcShortWay* route = RouteCommand(child);
    ASSERT_TRUE(route);
    prompter.names.push_back(grf);
    QTest::mouseClick(route->LoadRGButton, Qt::LeftButton);
    ASSERT_GT(TRoadGraph::Instance().nodeCount, 0);
    ASSERT_TRUE(SetEnds(child, route, {1500, 5000}, {8500, 5000}));
    EXPECT_TRUE(Calculate(route).isEmpty());
    EXPECT_EQ(TRoadGraph::Instance().pathReady, 1);

    MapChild* bare = Open(BareSheet("B", 0, 0));
    ASSERT_TRUE(bare);
    QCalcShortWay* other = RouteCommand(bare);
    ASSERT_TRUE(other);
    ASSERT_TRUE(SetEnds(bare, other, {1500, 5000}, {8500, 5000}));
    EXPECT_EQ(Calculate(other), QStringList("Граф дорог построен по другой карте"));
}

}  // namespace test_routeongraph_cases

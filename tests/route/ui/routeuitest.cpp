#include "route/ui/routeuitest.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>

#include "mapwindow/mapchild.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/troadbuildstate.h"
#include "support/testapp.h"

namespace routeui {

fixtures::F20SSheetSpec RoadSheet(const std::string& folder, const std::string& baseName, double x0, double y0,
                                  int extraRoads) {
    fixtures::F20SSheetSpec s = fixtures::SampleSheet(folder, baseName, x0, y0);
    auto add = [&s](const char* code, std::vector<double> pts) {
        fixtures::F20SObjectSpec o;
        o.Code = code;
        o.Kind = '2';
        o.Points = std::move(pts);
        s.Objects.push_back(o);
    };
    add("61210000", {x0 + 1000, y0 + 5000, x0 + 5000, y0 + 5000, x0 + 9000, y0 + 5000});
    add("61320000", {x0 + 5000, y0 + 5000, x0 + 5000, y0 + 9000});
    add("62311000", {x0 + 2990, y0 + 4990, x0 + 3010, y0 + 5010});
    for (int i = 0; i < extraRoads; ++i) {
        const double y = y0 + 500 + (i % 40) * 20.0, x = x0 + 500 + (i / 40) * 9.0;
        add("61220000", {x, y, x + 300, y + 7, x + 600, y});
    }
    return s;
}

void ResetRecord() {
    TRoadGraph& g = TRoadGraph::Instance();
    g.ClearGraph();
    g.ClearSearchCopy();
    g.ClearJunctions();
    g.ClearPath();
    g.savedRoutes.clear();
    g.obstacles.clear();
    g.startSet = g.endSet = 0;
    g.pathLength = g.pathTime = 0.0;
    g.pathReady = 0;
    g.drawPath = g.drawPathObjects = 1;
    g.byTime = 0;
    g.markHindering = 0;
    g.useObstacles = 0;
    g.speedMotorway = g.speedPaved = g.speedDirt = 40.0;
    g.progress.store(0.0);
    g.lastOk = 0;
    g.stopRequested.store(false);
    TRoadBuildState::Instance().SetRunning(false);
}

bool Spin(const std::function<bool()>& done, int ms) { return apptest::SpinUntil(done, ms); }

void RouteUiTest::SetUp() {
    TestApp();
    ResetRecord();
    scratch = std::make_unique<fixtures::ScratchDir>("route_ui");
    folder = scratch->Path();
    world = std::make_unique<apptest::AppWorld>();
    window = world->StartWindow();
    ASSERT_TRUE(window);
}

void RouteUiTest::TearDown() {
    // Every window (with its route dialog and builds) goes before the record is emptied.
    if (window) {
        window->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        window.reset();
    }
    ResetRecord();
}

QString RouteUiTest::WriteSheet(const std::string& base, double x0, double y0, int extraRoads) {
    const fixtures::F20SSheetFiles files = fixtures::WriteF20SSheet(RoadSheet(folder, base, x0, y0, extraRoads));
    return QString::fromStdString(files.Passport);
}

MapChild* RouteUiTest::Open(const QString& file) {
    if (!apptest::LoadMap(*window, file)) return nullptr;
    MapChild* child = window->activeMapChild();
    if (child) child->prompter = &prompter;
    return child;
}

QCalcShortWay* RouteUiTest::RouteDialog(MapChild* child) {
    if (!child || child->ShowCalcShortWay() != 1) return nullptr;
    return child->routeDialog;
}

QCreateRoadGraf* RouteUiTest::OpenBuildDialog(QCalcShortWay* route) {
    const int before = int(route->buildDialogs.size());
    route->CreateRGButton->click();
    if (route->buildDialogs.size() != before + 1) return nullptr;
    return route->buildDialogs.last();
}

bool RouteUiTest::BuildAndWait(QCreateRoadGraf* build) {
    QSignalSpy ended(build, &QCreateRoadGraf::endWork);
    build->CreateRoad->click();
    return Spin([&] { return ended.count() > 0; });
}

}  // namespace routeui

#pragma once
// What the route dialog tests share: the main window over a generated program folder,
// sheets with two roads and a bridge, the process's road-graph record emptied between
// tests, and a scripted prompter the windows and dialogs answer through.

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/appworld.h"
#include "fixtures/f20sfixture.h"
#include "support/scriptedprompter.h"

class MapChild;
class QCalcShortWay;
class QCreateRoadGraf;

namespace routeui {

// A sample sheet at (x0, y0), 10 km square, with a motorway along y0 + 5000 from
// x0 + 1000 to x0 + 9000, a dirt road along x0 + 5000 from y0 + 5000 to y0 + 9000,
// and a bridge on the motorway at x0 + 3000. extraRoads more motorway pieces make a
// build take longer.
fixtures::F20SSheetSpec RoadSheet(const std::string& folder, const std::string& baseName, double x0, double y0,
                                  int extraRoads = 0);

// Empties the road-graph record: graph, path, routes, obstacles, points, flags.
void ResetRecord();

// Runs the event loop until done holds; false after ms.
bool Spin(const std::function<bool()>& done, int ms = 120000);

class RouteUiTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the sheets into the scratch folder; their passports' paths.
    QString WriteSheet(const std::string& base, double x0, double y0, int extraRoads = 0);
    // Opens a file through the main window into a new map window, which answers through
    // `prompter`; null when it did not open.
    MapChild* Open(const QString& file);
    // The window's route dialog after ShowCalcShortWay (null when refused).
    QCalcShortWay* RouteDialog(MapChild* child);
    // The build dialog opened by "Создать граф дорог" in the route dialog.
    QCreateRoadGraf* OpenBuildDialog(QCalcShortWay* route);
    // Starts the build and waits until its end has been handled.
    bool BuildAndWait(QCreateRoadGraf* build);

    std::unique_ptr<apptest::AppWorld> world;
    std::unique_ptr<Brevane> window;
    std::unique_ptr<fixtures::ScratchDir> scratch;
    TScriptedPrompter prompter;
    std::string folder;
};

}  // namespace routeui

#pragma once
// What the route dialog tests share: the main window over a generated program folder,
// sheets with two roads and a bridge, the process's road-graph record emptied between
// tests, and a scripted prompter the windows and dialogs answer through.

#include <gtest/gtest.h>

#include <QPoint>
#include <QPointF>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/appworld.h"
#include "fixtures/f20sfixture.h"
#include "support/scriptedprompter.h"

class MapChild;
class QCalcShortWay;
class QCreateRoadGraf;
struct TRoadEnds;

namespace routeui {

// A sample sheet at (x0, y0), 10 km square, with a motorway along y0 + 5000 from
// x0 + 1000 to x0 + 9000, a dirt road along x0 + 5000 from y0 + 5000 to y0 + 9000,
// and a bridge on the motorway at x0 + 3000. extraRoads more motorway pieces make a
// build take longer.
fixtures::F20SSheetSpec RoadSheet(const std::string& folder, const std::string& baseName, double x0, double y0,
                                  int extraRoads = 0);

// Empties the road-graph record: graph, path, routes, obstacles, points, flags.
void ResetRecord();

// The start and the end the route dialog works with: those set for its maps; null when
// none was set.
const TRoadEnds* EndsOf(const QCalcShortWay* route);

// Runs the event loop until done holds; false after ms.
bool Spin(const std::function<bool()>& done, int ms = 120000);

// Holds a build's thread until the test lets it go or the build is asked to stop: before
// it reads sheet `at`, or before it merges sheet `at` into the sheets before it. It is
// destroyed only once no build runs (its windows gone, or its build ended), and takes
// its hook from the record.
class BuildHold {
public:
    enum Where { kRead, kMerge };
    explicit BuildHold(int at, Where where = kRead);
    ~BuildHold();
    bool Held();
    void Release();

private:
    void Wait();
    Where where_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool held_ = false, released_ = false;
};

// Answers the next QTypeObject: checks the given type (-1 keeps the preset) and presses
// OK, or Cancel; reports the preset it found.
struct TypeAnswer {
    explicit TypeAnswer(int choose, bool ok = true);
    TypeAnswer(const TypeAnswer&) = delete;
    TypeAnswer& operator=(const TypeAnswer&) = delete;
    bool seen = false;
    int preset = -1;
};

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
    // "Расчет оптимального маршрута..." chosen from the menu on the active window: its
    // route dialog when shown.
    QCalcShortWay* RouteCommand(MapChild* child);
    // The viewport point of a map point; (-1, -1) when the view does not show it.
    static QPoint ViewPoint(MapChild* child, double x, double y);
    // Both map points brought into view: the view centred between them, and zoomed out
    // with Ctrl and the wheel while they do not fit.
    static void Show(MapChild* child, QPointF a, QPointF b);
    // The start and the end put with the dialog's two buttons and a click on the map each.
    static bool SetEnds(MapChild* child, QCalcShortWay* route, QPointF start, QPointF end);
    // The start (or the end) alone put the same way, the view centred on it first.
    static bool SetPoint(MapChild* child, QCalcShortWay* route, bool start, QPointF at);
    // A point obstacle put with "Нанести препятствие", a click on the map and a right click
    // answered "Точечный"; false when the point is not in view or no question came.
    static bool DrawPointObstacle(MapChild* child, QCalcShortWay* route, QPointF at);

    std::unique_ptr<apptest::AppWorld> world;
    std::unique_ptr<Brevane> window;
    std::unique_ptr<fixtures::ScratchDir> scratch;
    TScriptedPrompter prompter;
    std::string folder;
};

}  // namespace routeui

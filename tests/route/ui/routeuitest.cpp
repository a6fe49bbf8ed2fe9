/*
 * Drives the route dialogs with real clicks, menu choices and wheel events, and gives each test a
 * known starting state. SetUp empties the process-wide road-graph record, then makes the scratch
 * folder and the main window. A test then writes a sheet, opens it, gets its route dialog and from
 * that a build dialog. Clicks on the map go through Show, which brings the points into view, and
 * ViewPoint, which turns map coordinates into viewport pixels. BuildHold works from the build's
 * thread through hooks in the same record, so TearDown destroys the windows before it clears those
 * hooks.
 */
#include "route/ui/routeuitest.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/brevane.h"
#include "app/menuclicks.h"
#include "mapwindow/mapchild.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/qtypeobject.h"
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
    // The middle vertex at x0 + 5000 is also the first vertex of the next road, so the two roads
    // share a point and can be joined there.
    add("61210000", {x0 + 1000, y0 + 5000, x0 + 5000, y0 + 5000, x0 + 9000, y0 + 5000});
    add("61320000", {x0 + 5000, y0 + 5000, x0 + 5000, y0 + 9000});
    // The midpoint of the two points, (x0 + 3000, y0 + 5000), lies on the first road.
    add("62311000", {x0 + 2990, y0 + 4990, x0 + 3010, y0 + 5010});
    for (int i = 0; i < extraRoads; ++i) {
        // Extra roads fill rows of 40, 20 apart, and each further set of 40 starts 9 to the right.
        // For i = 45, y is y0 + 500 + 5 * 20 = y0 + 600 and x is x0 + 500 + 9 = x0 + 509. Each
        // piece is 600 long, so pieces in one row overlap and give the build near-coincident lines
        // to work through.
        const double y = y0 + 500 + (i % 40) * 20.0, x = x0 + 500 + (i / 40) * 9.0;
        add("61220000", {x, y, x + 300, y + 7, x + 600, y});
    }
    return s;
}

const TRoadEnds* EndsOf(const QCalcShortWay* route) {
    return route ? TRoadGraph::Instance().EndsOf(route->RouteMapFiles()) : nullptr;
}

// The record is a singleton that outlives each test, so the settings go back to fixed values along
// with the data. The two build hooks are left alone here; TearDown clears them.
void ResetRecord() {
    TRoadGraph& g = TRoadGraph::Instance();
    g.ClearGraph();
    g.ClearSearchCopy();
    g.ClearJunctions();
    g.ClearPath();
    g.savedRoutes.clear();
    g.obstacles.clear();
    g.routeEnds.clear();
    g.pathLength = g.pathTime = 0.0;
    g.pathReady = 0;
    g.drawPath = g.drawPathObjects = 1;
    g.byTime = 0;
    g.markHindering = 0;
    g.useObstacles = 0;
    g.speedMotorway = g.speedPaved = g.speedDirt = 40.0;
    g.progress.store(0.0);
    g.lastOk = 0;
    // A stop request left set would make BuildHold::Wait return at once in the next test.
    g.stopRequested.store(false);
    TRoadBuildState::Instance().SetRunning(false);
}

bool Spin(const std::function<bool()>& done, int ms) { return apptest::SpinUntil(done, ms); }

BuildHold::BuildHold(int at, Where where) : where_(where) {
    // Captures the sheet number by value, because the hook runs long after the constructor has
    // returned.
    auto hold = [this, at](int m) {
        if (m == at) Wait();
    };
    if (where == kRead)
        TRoadGraph::Instance().beforeSheetRead = hold;
    else
        TRoadGraph::Instance().beforeSheetMerge = hold;
}

BuildHold::~BuildHold() {
    if (where_ == kRead)
        TRoadGraph::Instance().beforeSheetRead = nullptr;
    else
        TRoadGraph::Instance().beforeSheetMerge = nullptr;
}

// Runs on the build's thread. A stop request is a plain atomic that does not notify wake_, so the
// wait wakes every 10 ms to look at it. Neither flag is ever set back: Held stays true after the
// release, and a released hold lets later builds pass.
void BuildHold::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = true;
    while (!released_ && !TRoadGraph::Instance().stopRequested.load())
        wake_.wait_for(lock, std::chrono::milliseconds(10));
}

// Can be called while the build's thread is held, since wait_for gives up the mutex as it sleeps.
bool BuildHold::Held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

void BuildHold::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    wake_.notify_all();
}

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
        // Members are destroyed in reverse order of declaration, which would take prompter before
        // window. Resetting the window here keeps the prompter alive for as long as the map
        // windows point to it.
        window.reset();
    }
    ResetRecord();
    // The windows and their builds are gone: no thread calls the hooks now.
    TRoadGraph::Instance().beforeSheetRead = nullptr;
    TRoadGraph::Instance().beforeSheetMerge = nullptr;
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

// The list must grow by exactly one. If the click also drops a closed dialog, the count stays
// level and the result is null, although a new dialog exists.
QCreateRoadGraf* RouteUiTest::OpenBuildDialog(QCalcShortWay* route) {
    const int before = int(route->buildDialogs.size());
    route->CreateRGButton->click();
    if (route->buildDialogs.size() != before + 1) return nullptr;
    return route->buildDialogs.last();
}

bool RouteUiTest::BuildAndWait(QCreateRoadGraf* build) {
    // The spy is connected before the click so that no end can be missed. True means the build
    // ended, whatever its outcome.
    QSignalSpy ended(build, &QCreateRoadGraf::endWork);
    build->CreateRoad->click();
    return Spin([&] { return ended.count() > 0; });
}

QCalcShortWay* RouteUiTest::RouteCommand(MapChild* child) {
    if (!apptest::ChooseFromMenu(window->ui.menuBar, window->ui.routeCalkAct)) return nullptr;
    QApplication::processEvents();
    return child->routeDialog && child->routeDialog->isVisible() ? child->routeDialog.data() : nullptr;
}

// A point inside the viewport has no negative coordinate, so callers need to test x alone.
QPoint RouteUiTest::ViewPoint(MapChild* child, double x, double y) {
    double sx = 0.0, sy = 0.0;
    child->MapToScene(x, y, &sx, &sy);
    const QPoint at = child->mapFromScene(QPointF(sx, sy));
    return child->viewport()->rect().contains(at) ? at : QPoint(-1, -1);
}

// Centres first and zooms out one notch at a time, so points that already fit cause no zoom. After
// 12 notches it gives up silently, which is why callers check ViewPoint again.
void RouteUiTest::Show(MapChild* child, QPointF a, QPointF b) {
    for (int notch = 0; notch < 12; ++notch) {
        double sx = 0.0, sy = 0.0;
        child->MapToScene((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, &sx, &sy);
        child->centerOn(QPointF(sx, sy));
        QApplication::processEvents();
        if (ViewPoint(child, a.x(), a.y()).x() >= 0 && ViewPoint(child, b.x(), b.y()).x() >= 0) return;
        const QPoint at = child->viewport()->rect().center();
        QWheelEvent e(QPointF(at), QPointF(child->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(child->viewport(), &e);
        QApplication::processEvents();
    }
}

bool RouteUiTest::SetEnds(MapChild* child, QCalcShortWay* route, QPointF start, QPointF end) {
    Show(child, start, end);
    // Both positions are taken before the first click, so the view must not move until the last
    // one.
    const QPoint a = ViewPoint(child, start.x(), start.y()), b = ViewPoint(child, end.x(), end.y());
    if (a.x() < 0 || b.x() < 0) {
        ADD_FAILURE() << "not in view: " << a.x() << "," << a.y() << " " << b.x() << "," << b.y() << " of "
                      << child->viewport()->width() << "x" << child->viewport()->height();
        return false;
    }
    QTest::mouseClick(route->setP1Button, Qt::LeftButton);
    QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, a);
    QTest::mouseClick(route->setP2Button, Qt::LeftButton);
    QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, b);
    const TRoadEnds* ends = EndsOf(route);
    return ends && ends->startSet == 1 && ends->endSet == 1;
}

bool RouteUiTest::SetPoint(MapChild* child, QCalcShortWay* route, bool start, QPointF at) {
    Show(child, at, at);
    const QPoint p = ViewPoint(child, at.x(), at.y());
    if (p.x() < 0) return false;
    QTest::mouseClick(start ? route->setP1Button : route->setP2Button, Qt::LeftButton);
    QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, p);
    const TRoadEnds* ends = EndsOf(route);
    return ends && (start ? ends->startSet : ends->endSet) == 1;
}

bool RouteUiTest::DrawPointObstacle(MapChild* child, QCalcShortWay* route, QPointF at) {
    Show(child, at, at);
    const QPoint p = ViewPoint(child, at.x(), at.y());
    if (p.x() < 0) return false;
    QTest::mouseClick(route->AddPointPushButton, Qt::LeftButton);
    QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, p);
    // Queued before the right click, because a modal question would keep that click from returning
    // until it is answered.
    TypeAnswer answer(0);
    QTest::mouseClick(child->viewport(), Qt::RightButton, {}, p);
    return answer.seen;
}

TypeAnswer::TypeAnswer(int choose, bool ok) {
    // The zero-delay timer fires once an event loop runs, which is the modal dialog's own when one
    // opens. With no QTypeObject active, seen stays false and preset stays -1.
    QTimer::singleShot(0, [this, choose, ok] {
        auto* d = qobject_cast<QTypeObject*>(QApplication::activeModalWidget());
        if (!d) return;
        seen = true;
        // Presets count from 1 while choose counts from 0: choose 0 ticks the button reported as
        // preset 1. A preset of 0 means that none was ticked.
        preset = d->radioButton->isChecked() ? 1 : d->radioButton_2->isChecked() ? 2
                                             : d->radioButton_3->isChecked() ? 3 : 0;
        if (choose == 0) d->radioButton->setChecked(true);
        if (choose == 1) d->radioButton_2->setChecked(true);
        if (choose == 2) d->radioButton_3->setChecked(true);
        (ok ? d->OKPushButton : d->CancelPushButton)->click();
    });
}

}  // namespace routeui

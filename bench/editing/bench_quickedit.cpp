// Quick edit on an area of 100 000 points in a map window of one full-HD screen:
//   - one grip drag step (the move handler rescales every point, then the window's
//     foreground is painted with the frame, the grips and the points), printed as a ratio
//     to scaling the same point array alone, the floor no handler can go below; the goal
//     is a step under 16 ms;
//   - "Отфильтровать " (thinning) and "Сгладить " (smoothing) of the same points.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "editengine/tmapeditor.h"
#include "editing/quickedit.h"
#include "mapwindow/mapchild.h"
#include "model/tvobj.h"

namespace {

constexpr int kPoints = 100000;

QApplication* App() {
    static int argc = 1;
    static char name[] = "bench_editing";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept to the end of the process: an application torn down by exit handlers crashes.
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// A wavy closed outline around (960, 540), some 800 by 600 scene units.
QVector<QPointF> Outline() {
    QVector<QPointF> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints - 1; ++i) {
        const double t = 2 * M_PI * i / (kPoints - 1);
        const double r = 1.0 + 0.02 * std::sin(400 * t);
        points.append(QPointF(960 + 400 * r * std::cos(t), 540 + 300 * r * std::sin(t)));
    }
    points.append(points.front());
    return points;
}

// A window in quick edit of one area: the frame and the points in editObjs, one
// selected copy, grip 4 (bottom right) held.
struct QuickWindow {
    QuickWindow() {
        App();
        view = std::make_unique<MapChild>(nullptr, QString());
        view->resize(1920, 1080);
        view->scene->setSceneRect(0, 0, 1920, 1080);
        auto* area = new TVObj;
        area->Kind = kKindArea;
        view->selectedObjs.append(area);
        view->modeEditTask = ModeEditTask::QwicEditObj;
        Reset();
    }
    ~QuickWindow() { view->ClearSelection(); }
    void Reset() {
        const QVector<QPointF> points = Outline();
        view->editObjs = {quickedit::GripFrame(quickedit::BoundsOf({points}, 0), 40), points};
        view->editStep = 0;
        view->pointEntryStarted = true;
        TMapEditor* engine = view->editEngine;
        engine->gripIndex = 4;
        const QPointF anchor = quickedit::GripAnchor(view->editObjs[0], 4);
        engine->fixedX = anchor.x();
        engine->fixedY = anchor.y();
    }
    void Paint(QImage& image) {
        QPainter painter(&image);
        view->render(&painter);
    }
    std::unique_ptr<MapChild> view;
};

using Clock = std::chrono::steady_clock;

// Scaling the frame and the points once, with nothing else: the floor of a drag step.
double FloorSeconds(const PointLists& start) {
    PointLists lists = start;
    const QPointF anchor = quickedit::GripAnchor(lists[0], 4);
    const int runs = 20;
    const auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i) {
        const QPointF pointer = lists[0][4] + QPointF(i % 2 ? -3 : 3, i % 2 ? -2 : 2);
        const QPointF f = quickedit::GripFactors(lists[0], 4, anchor, pointer);
        quickedit::ScaleLists(lists, anchor, f, 40);
        benchmark::DoNotOptimize(lists[1][0]);
    }
    return std::chrono::duration<double>(Clock::now() - t0).count() / runs;
}

void BM_GripDragStep(benchmark::State& state) {
    QuickWindow w;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const double floor = FloorSeconds(w.view->editObjs);
    double handler = 0, total = 0;
    long steps = 0;
    for (auto _ : state) {
        const QPointF pointer = w.view->editObjs[0][4] + QPointF(steps % 2 ? -3 : 3, steps % 2 ? -2 : 2);
        const auto t0 = Clock::now();
        QuickEditMove(w.view.get(), pointer);
        const auto t1 = Clock::now();
        w.Paint(image);
        const auto t2 = Clock::now();
        handler += std::chrono::duration<double>(t1 - t0).count();
        total += std::chrono::duration<double>(t2 - t0).count();
        ++steps;
    }
    state.counters["step_ms"] = 1000 * total / steps;
    state.counters["handler_ms"] = 1000 * handler / steps;
    state.counters["floor_ms"] = 1000 * floor;
    state.counters["handler_to_floor"] = handler / steps / floor;
    state.counters["step_to_floor"] = total / steps / floor;
    state.counters["under_16ms"] = total / steps < 0.016 ? 1 : 0;
}
BENCHMARK(BM_GripDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThinAndSmooth(benchmark::State& state) {
    QuickWindow w;
    w.view->editEngine->FilteringCenz = 0.5;
    w.view->editEngine->SmoothingCenz = 5;
    const bool smooth = state.range(0) == 1;
    long pointsOut = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset();
        state.ResumeTiming();
        if (smooth)
            w.view->funcfilterSplnAct();
        else
            w.view->funcfilterlAct();
        pointsOut = w.view->editObjs[1].size();
    }
    state.SetLabel(smooth ? "Сгладить" : "Отфильтровать");
    state.counters["points_out"] = double(pointsOut);
    state.counters["points_per_s"] = benchmark::Counter(double(kPoints) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThinAndSmooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

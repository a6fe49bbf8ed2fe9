// The distance read-out of task 8 while the mouse moves: a 20-segment line of about
// 100 km zigzagging over a 2000 x 2000 matrix of 5 m cells, its last point following
// the cursor. Each move re-reads the whole line: with the sums over the fixed segments
// kept, only the moving segment is measured again over the relief; measured from
// scratch, every segment is. The floor is one relief length of the moving segment.
// The goal is a move under 5 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "fixtures/matrixfixture.h"
#include "mapwindow/mapchild.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "model/tpnt.h"
#include "terrain/measurements.h"

namespace {

constexpr double kX1 = 1000.0, kY2 = 6111000.0;  // the matrix: 1000 .. 11000, 6101000 .. 6111000

struct Setup {
    Setup() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Kept to the end of the process: an application torn down by exit handlers crashes.
        app = new QApplication(argc, argv);
        MatrixFixture f;
        f.SetGrid(2000, 2000, 5, kX1, kY2);
        f.AxialMeridian = 27.0 / 57.29577951308238;
        f.Fill([](int r, int c) { return 200 + 40 * std::sin(r * 0.0031) * std::cos(c * 0.0047) + 0.01 * c; });
        const std::string file = dir.filePath("relief.mvr").toStdString();
        WriteMatrixFile(file, f);

        window = std::make_unique<MapChild>(nullptr, QString());
        window->resize(1200, 900);
        auto map = std::make_unique<TF20Map>();
        map->StorageFlags = kMemoryOnlyFlags;
        map->Scale = 50000;
        map->Bounds = TRectD(0, 6100000, 12000, 6112000);
        map->Param->NominalScale = 50000;
        map->Param->Extent = map->Bounds;
        map->Param->VisibleRect = map->Bounds;
        if (window->LoadMap(QString(), map.get(), nullptr, {}, {}, false, 0) == 1) map.release();
        window->LoadMatrices({QString::fromStdString(file)});
        // 21 points: 20 segments of about 5 km each.
        for (int i = 0; i <= 20; ++i) fixed << Scene(i % 2 ? 7000 : 2000, 6102000 + 400.0 * i);
    }
    QPointF Scene(double x, double y) {
        double sx = 0, sy = 0;
        window->MapToScene(x, y, &sx, &sy);
        return QPointF(sx, sy);
    }
    // The line with its last point moved a little, as by the next mouse move.
    void Move(int step) {
        window->inputPoints = fixed;
        window->inputPoints.back() += QPointF(step % 7, step % 5);
    }

    int argc = 1;
    char name[16] = "bench_terrain";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<MapChild> window;
    QVector<QPointF> fixed;
};

Setup& TheSetup() {
    static Setup* s = new Setup;
    return *s;
}

// Relief length of the moving segment alone: the floor of a move.
double MovingSegment(Setup& s) {
    const QVector<QPointF>& p = s.window->inputPoints;
    TPnt a, b;
    s.window->SceneToMap(p[p.size() - 2].x(), p[p.size() - 2].y(), &a.X, &a.Y);
    s.window->SceneToMap(p.back().x(), p.back().y(), &b.X, &b.Y);
    return ReliefSegmentLength(s.window.get(), a, b);
}

using Clock = std::chrono::steady_clock;

// Seconds per call of f over n calls.
template <class F>
double SecondsPerCall(int n, F f) {
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) f(i);
    return std::chrono::duration<double>(Clock::now() - start).count() / n;
}

// Time per move, and its ratio to the floor measured in the same run.
void Report(benchmark::State& state, double perMove) {
    Setup& s = TheSetup();
    const double floor = SecondsPerCall(200, [&s](int i) {
        s.Move(i);
        benchmark::DoNotOptimize(MovingSegment(s));
    });
    state.counters["ms_per_move"] = perMove * 1000.0;
    state.counters["x_floor"] = perMove / floor;
}

void BM_MoveWithKeptSums(benchmark::State& state) {
    Setup& s = TheSetup();
    TDistanceSums sums;
    int step = 0;
    double total = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        s.Move(++step);
        total = MeasureDistance(s.window.get(), &sums);
        benchmark::DoNotOptimize(total);
    }
    Report(state, std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations()));
    state.counters["line_km"] = total / 1000.0;
}
BENCHMARK(BM_MoveWithKeptSums)->Unit(benchmark::kMillisecond);

void BM_MoveFromScratch(benchmark::State& state) {
    Setup& s = TheSetup();
    int step = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        s.Move(++step);
        benchmark::DoNotOptimize(MeasureDistance(s.window.get()));
    }
    Report(state, std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations()));
}
BENCHMARK(BM_MoveFromScratch)->Unit(benchmark::kMillisecond);

void BM_MovingSegmentOnly(benchmark::State& state) {
    Setup& s = TheSetup();
    int step = 0;
    for (auto _ : state) {
        s.Move(++step);
        benchmark::DoNotOptimize(MovingSegment(s));
    }
}
BENCHMARK(BM_MovingSegmentOnly)->Unit(benchmark::kMillisecond);

}  // namespace

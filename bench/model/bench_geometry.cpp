// Speed of the polyline simplification on a long, noisy line.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "model/geometry.h"

namespace {

constexpr int kPoints = 100000;

// A winding road with metre-scale noise, 1 m between points.
std::vector<double> NoisyLine() {
    // The fixed seed gives each run the same noise, so timings and points_kept stay comparable
    // between runs.
    std::mt19937 gen(5);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::vector<double> xy;
    xy.reserve(2 * kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double t = i;
        xy.push_back(t + noise(gen));
        xy.push_back(300 * std::sin(t / 700) + 80 * std::sin(t / 90) + noise(gen));
    }
    return xy;
}

void BM_SimplifyPolyline100k(benchmark::State& state) {
    const std::vector<double> line = NoisyLine();
    std::vector<double> work;
    std::vector<int> stack(2 * line.size());
    // The benchmark argument is in tenths, since it must be an integer: 5 gives a tolerance of
    // 0.5, 20 gives 2.0.
    const double tolerance = double(state.range(0)) / 10.0;
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The call below gets pointers to the coordinates and their count, so each pass starts
        // from a fresh copy, made while the clock is stopped.
        work = line;
        int n = int(work.size());
        state.ResumeTiming();
        // Counts are in coordinates, two per point, hence the halving.
        kept = SimplifyPolyline(stack.data(), work.data(), &n, &tolerance) / 2;
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["points_kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SimplifyPolyline100k)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

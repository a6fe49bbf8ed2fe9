// Speed of height matrices and relief measurements: slope look-ups, a long surface
// distance, and opening a large matrix without reading its cells.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fixtures/matrixfixture.h"
#include "geodesy/projections.h"
#include "model/relief.h"
#include "model/tmtr.h"
#include "model/tpnt.h"

namespace {

const double kL0 = 39.0 / kDegPerRad;
constexpr double kX1 = 20000.0;
constexpr double kY2 = 6100000.0;

// Rolling terrain of 1100 x 1100 nodes 10 m apart (11 km square), written once.
struct TerrainFile {
    TerrainFile() {
        MatrixFixture f;
        f.SetGrid(1100, 1100, 10, kX1, kY2);
        f.AxialMeridian = kL0;
        f.Fill([](int r, int c) { return 200 + 40 * std::sin(r * 0.013) * std::cos(c * 0.021) + 0.05 * c; });
        path = dir.filePath("terrain.mvr").toStdString();
        ok = WriteMatrixFile(path, f);
    }
    QTemporaryDir dir;
    std::string path;
    bool ok = false;
};

const TerrainFile& Terrain() {
    static const TerrainFile t;
    return t;
}

constexpr int kLookups = 1000000;

// Geodetic points spread over the terrain.
std::vector<double> GeoPoints(int count) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> dx(100.0, 10900.0), dy(100.0, 10900.0);
    std::vector<double> out;
    out.reserve(2 * size_t(count));
    for (int i = 0; i < count; ++i) {
        double b, l;
        GaussToGeo(kX1 + dx(gen), kY2 - dy(gen), b, l, kL0, 1, 1);
        out.push_back(b);
        out.push_back(l);
    }
    return out;
}

// One million slope look-ups on one matrix (the landing-site search's pattern).
void BM_MtrSlopeAt(benchmark::State& state) {
    TMtr m;
    if (!Terrain().ok || m.Open(Terrain().path, true) != 0) {
        state.SkipWithError("matrix not written");
        return;
    }
    const std::vector<double> pts = GeoPoints(kLookups);
    for (auto _ : state) {
        double slope = 0, aspect = 0, sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            if (MtrSlopeAt(&m, pts[2 * i], pts[2 * i + 1], &slope, &aspect) >= 0) sum += slope;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_MtrSlopeAt)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same look-ups through a list of two matrices (the first not covering them).
void BM_MtrListSlopeAt(benchmark::State& state) {
    TMtr m;
    if (!Terrain().ok || m.Open(Terrain().path, true) != 0) {
        state.SkipWithError("matrix not written");
        return;
    }
    TMtr empty;
    TMtr* list[] = {&empty, &m};
    const double count = 2;
    const std::vector<double> pts = GeoPoints(kLookups);
    for (auto _ : state) {
        double slope = 0, aspect = 0, sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            if (MtrListSlopeAt(list, &count, &pts[2 * i], &pts[2 * i + 1], &slope, &aspect) >= 0)
                sum += slope;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_MtrListSlopeAt)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 10 km line over the 10 m matrix: about a thousand interpolated heights.
void BM_SurfaceDistance10km(benchmark::State& state) {
    TMtr m;
    if (!Terrain().ok || m.Open(Terrain().path, true) != 0) {
        state.SkipWithError("matrix not written");
        return;
    }
    TMtr* list[] = {&m};
    const double count = 1;
    const TPnt a(kX1 + 500, kY2 - 500), b(kX1 + 500 + 8000, kY2 - 500 - 6000);
    double d = 0;
    for (auto _ : state) {
        d = SurfaceDistance(list, &count, a, b);
        benchmark::DoNotOptimize(d);
    }
    state.counters["plane_m"] = a.Distance(b);
    state.counters["surface_m"] = d;
    state.SetItemsProcessed(state.iterations() * int64_t(a.Distance(b) / 10));
}
BENCHMARK(BM_SurfaceDistance10km)->Unit(benchmark::kMicrosecond);

// Opening a 200 MB matrix mapped: the header is parsed, the cells are not read. The
// counter "x_read_whole" is how many times longer reading the same file whole takes,
// measured once in the same run.
void BM_OpenMapped200MB(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("big.mvr").toStdString();
    MatrixFixture f;
    f.SetGrid(7100, 7100, 10, kX1, kY2);  // 7100 x 7100 float cells: 201.6 MB
    f.Values.clear();
    if (!WriteSparseMatrixFile(path, f)) {
        state.SkipWithError("cannot write the matrix");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double readWhole = 0;
    {
        TMtr m;
        const auto t0 = Clock::now();
        const int rc = m.Open(path, false);
        readWhole = std::chrono::duration<double>(Clock::now() - t0).count();
        if (rc != 0) {
            state.SkipWithError("read-whole open failed");
            return;
        }
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        TMtr m;
        if (m.Open(path, true) != 0) state.SkipWithError("mapped open failed");
        benchmark::DoNotOptimize(m.Rows);
    }
    const double mapped =
        std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["read_whole_ms"] = readWhole * 1e3;
    state.counters["x_read_whole"] = readWhole / mapped;
}
BENCHMARK(BM_OpenMapped200MB)->Unit(benchmark::kMicrosecond);

}  // namespace

// Road-graph build on a generated sheet of 10 x 10 km (400 straight roads with a vertex
// every 40 m, 1250 bridges, tolerance 5 m): the whole build with one and with all
// threads (wall time, peak memory, speed-up against one thread), the tiles, the join of
// the 40 tiles and the merge of a 2 x 2 region timed apart, a window closed during the
// merge of a 4 x 4 region (how long its close waits for the build), and the .grf write
// and read as a ratio to copying the same bytes.

#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "route/troadbuildsource.h"
#include "route/troadgraph.h"

namespace {

// A memory-only sheet at (x0, y0) of the given size: half the roads run east, half
// north, each across the whole sheet with a vertex every 40 m; bridges lie on random
// east-running roads.
std::unique_ptr<TF20Map> MakeSheet(double x0, double y0, double size, int roads, int bridges,
                                   uint32_t variant) {
    auto map = std::make_unique<TF20Map>();
    map->StorageFlags = kMemoryOnlyFlags;
    map->SheetRect = TRectD(x0, y0, x0 + size, y0 + size);
    auto* plane = static_cast<TPlane*>(map->Insert(new TPlane, -1));
    const int half = roads / 2;
    const double spacing = size / half;
    std::vector<double> xy;
    for (int r = 0; r < roads; ++r) {
        const bool east = r < half;
        const double offset = (r % half + 0.3) * spacing;
        xy.clear();
        for (double s = 0.0; s <= size; s += 40.0) {
            xy.push_back(east ? x0 + s : x0 + offset);
            xy.push_back(east ? y0 + offset : y0 + s);
        }
        auto* o = static_cast<TVObj*>(plane->Insert(new TVObj, -1));
        o->Code = r % 5 ? "61210000" : "61300000";
        o->SetPoints(int(xy.size() / 2), xy.data());
    }
    std::mt19937 rng(variant);
    std::uniform_real_distribution<double> along(0.0, size);
    std::uniform_int_distribution<int> which(0, half - 1);
    for (int b = 0; b < bridges; ++b) {
        const double x = x0 + along(rng), y = y0 + (which(rng) + 0.3) * spacing + 1.0;
        const double pts[4] = {x - 6.0, y, x + 6.0, y};
        auto* o = static_cast<TVObj*>(plane->Insert(new TVObj, -1));
        o->Code = "45200000";
        o->SetPoints(2, pts);
        o->SemText = "12:" + std::to_string(10 + b % 50) + "/";
    }
    plane->RecalcBounds();
    map->RecalcBounds();
    return map;
}

void Configure(TRoadGraph& g) {
    g.mergeTolerance = 5;
    g.roadCodes.Add("61200000");
    g.roadCodes.Add("61300000");
    g.crossCodes.Add("45200000");
}

TF20Map& Sheet() {
    static std::unique_ptr<TF20Map> sheet = MakeSheet(7'400'000.0, 5'500'000.0, 10'000.0, 400, 1250, 7);
    return *sheet;
}

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double oneThreadSeconds = 0.0;

void BM_Build(benchmark::State& state) {
    const int saved = omp_get_max_threads();
    const int threads = state.range(0) > 0 ? int(state.range(0)) : omp_get_num_procs();
    omp_set_num_threads(threads);
    TF20Map& sheet = Sheet();
    int nodes = 0;
    double seconds = 0.0;
    int runs = 0;
    for (auto _ : state) {
        auto g = std::make_unique<TRoadGraph>();
        Configure(*g);
        const auto t0 = std::chrono::steady_clock::now();
        nodes = g->Build({&sheet}, g->roadCodes);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        benchmark::DoNotOptimize(nodes);
    }
    omp_set_num_threads(saved);
    const double mean = seconds / runs;
    if (threads == 1) oneThreadSeconds = mean;
    state.counters["threads"] = threads;
    state.counters["nodes"] = nodes;
    state.counters["peak_MB"] = double(PeakKb()) / 1024.0;
    if (oneThreadSeconds > 0.0) state.counters["speedup"] = oneThreadSeconds / mean;
    state.counters["vertices/s"] = benchmark::Counter(double(nodes) * runs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Build)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The stages apart, with all threads: the 40 tiles, then their join into the sheet graph.
void BM_Tiles(benchmark::State& state) {
    TF20Map& sheet = Sheet();
    for (auto _ : state) {
        auto g = std::make_unique<TRoadGraph>();
        Configure(*g);
        auto tiles = g->BuildTiles(sheet, g->roadCodes, 1);
        benchmark::DoNotOptimize(tiles.data());
    }
}
BENCHMARK(BM_Tiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_JoinTiles(benchmark::State& state) {
    auto g = std::make_unique<TRoadGraph>();
    Configure(*g);
    const std::vector<TRoadSubGraph> tiles = g->BuildTiles(Sheet(), g->roadCodes, 1);
    int nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TRoadSubGraph> copy = tiles;
        state.ResumeTiming();
        nodes = g->JoinSheetTiles(std::move(copy)).nodeCount;
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_JoinTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A 2 x 2 region of 10 km sheets: the merge of the four sheet graphs alone.
void BM_MergeRegion(benchmark::State& state) {
    std::vector<std::unique_ptr<TF20Map>> sheets;
    auto g = std::make_unique<TRoadGraph>();
    Configure(*g);
    std::vector<TRoadSubGraph> sheetGraphs;
    for (int i = 0; i < 4; ++i) {
        sheets.push_back(MakeSheet(7'400'000.0 + (i % 2) * 10'000.0, 5'500'000.0 + (i / 2) * 10'000.0,
                                   10'000.0, 400, 1250, 11 + i));
        sheetGraphs.push_back(g->JoinSheetTiles(g->BuildTiles(*sheets.back(), g->roadCodes, 4)));
    }
    TRoadSubGraph merged;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TRoadSubGraph> copy = sheetGraphs;
        state.ResumeTiming();
        merged = g->MergeSheets(std::move(copy));
    }
    state.counters["nodes"] = merged.nodeCount;
    state.counters["edges"] = merged.edgeCount;
}
BENCHMARK(BM_MergeRegion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A map window closed while the build merges the sheets of a large region (4 x 4 sheets
// of 10 km, 1000 roads each: 16 000 roads, 4 million vertices): the closing window asks
// the build to stop and waits for its thread. Measured, one build each: the whole merge
// of the sixteen sheets and its longest step (merging one sheet into those before it),
// then the close's wait when the stop is asked halfway through merging sheet 8
// (`close_wait_s`), and that wait as a share of the merge still to do then
// (`close_x_merge_left`: about 1 when the merge runs on regardless of the stop).
void BM_CloseDuringMerge(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    constexpr int kSide = 4, kStopAt = 8;
    std::vector<std::unique_ptr<TF20Map>> sheets;
    std::vector<TMap*> maps;
    for (int i = 0; i < kSide * kSide; ++i) {
        sheets.push_back(MakeSheet(7'400'000.0 + (i % kSide) * 10'000.0, 5'500'000.0 + (i / kSide) * 10'000.0,
                                   10'000.0, 1000, 200, 31 + i));
        maps.push_back(sheets.back().get());
    }
    double merge = 0.0, longest = 0.0, step = 0.0, left = 0.0, wait = 0.0;
    int nodes = 0;
    for (auto _ : state) {
        // A whole build: when each merge step starts, and when the build ends.
        {
            auto g = std::make_unique<TRoadGraph>();
            Configure(*g);
            std::vector<Clock::time_point> steps;
            g->beforeSheetMerge = [&steps](int) { steps.push_back(Clock::now()); };
            nodes = g->Build(maps, g->roadCodes);
            steps.push_back(Clock::now());
            merge = Seconds(steps.back() - steps.front()).count();
            longest = 0.0;
            for (size_t k = 1; k < steps.size(); ++k) longest = std::max(longest, Seconds(steps[k] - steps[k - 1]).count());
            step = Seconds(steps[kStopAt] - steps[kStopAt - 1]).count();
            left = Seconds(steps.back() - steps[kStopAt - 1]).count() - step / 2;
        }
        // The same build, the stop asked half a step after sheet 8 began to be merged.
        auto g = std::make_unique<TRoadGraph>();
        Configure(*g);
        std::atomic<bool> merging{false};
        g->beforeSheetMerge = [&merging](int k) {
            if (k == kStopAt) merging.store(true);
        };
        const std::vector<TRoadBuildSource> sources = TakeBuildSources(maps, g->roadCodes, g->crossCodes);
        std::thread build([&] { g->Build(sources); });
        while (!merging.load()) std::this_thread::yield();
        std::this_thread::sleep_for(Seconds(step / 2));
        const auto asked = Clock::now();
        g->stopRequested.store(true);
        build.join();
        wait = Seconds(Clock::now() - asked).count();
    }
    state.counters["roads"] = 1000.0 * kSide * kSide;
    state.counters["nodes"] = nodes;
    state.counters["merge_s"] = merge;
    state.counters["longest_step_s"] = longest;
    state.counters["merge_left_s"] = left;
    state.counters["close_wait_s"] = wait;
    state.counters["close_x_merge_left"] = wait / left;
}
BENCHMARK(BM_CloseDuringMerge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Writing and reading the sheet's .grf, against copying the same bytes file to file.
void BM_GrfFile(benchmark::State& state) {
    auto g = std::make_unique<TRoadGraph>();
    Configure(*g);
    g->Build({&Sheet()}, g->roadCodes);
    QTemporaryDir dir;
    const std::string path = dir.filePath("sheet.grf").toStdString();
    const QString copyPath = dir.filePath("copy.grf");
    g->WriteGrf(path);
    const qint64 bytes = QFile(QString::fromStdString(path)).size();
    double write = 0.0, read = 0.0, copy = 0.0;
    auto seconds = [](auto&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    auto r = std::make_unique<TRoadGraph>();
    for (auto _ : state) {
        write += seconds([&] { benchmark::DoNotOptimize(g->WriteGrf(path)); });
        read += seconds([&] { benchmark::DoNotOptimize(r->ReadGrf(path)); });
        copy += seconds([&] {
            QFile in(QString::fromStdString(path)), out(copyPath);
            in.open(QIODevice::ReadOnly);
            out.open(QIODevice::WriteOnly);
            out.write(in.readAll());
        });
    }
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["write/copy"] = write / copy;
    state.counters["read/copy"] = read / copy;
}
BENCHMARK(BM_GrfFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

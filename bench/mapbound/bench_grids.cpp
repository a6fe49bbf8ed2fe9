// The geometry behind the map window's grid overlays and the sheet cover:
//  - the kilometre and degree grids of each standard sheet and of a region across two
//    zones, worked out as they are on every repaint (lines per second and the time of
//    one repaint's grid);
//  - the sheets covering a 6 x 4 degree outline at 1:25000 and 1:10000 (sheets per
//    second).
// Painting itself is left out: it is the same few hundred lines whatever computed them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../../tests/mapbound/gridtestmaps.h"
#include "mapbound/degreegrid.h"
#include "mapbound/kmgrid.h"
#include "mapbound/tsheetcover.h"

namespace {

struct Sheet {
    const char* name;
    int scale;
    double height, width;  // degrees
};

const Sheet kSheets[] = {
    {"1:10000", 10000, 2.5 / 60, 3.75 / 60},  {"1:25000", 25000, 5.0 / 60, 7.5 / 60},
    {"1:50000", 50000, 10.0 / 60, 0.25},      {"1:100000", 100000, 20.0 / 60, 0.5},
    {"1:200000", 200000, 40.0 / 60, 1.0},     {"1:500000", 500000, 2.0, 3.0},
    {"1:1000000", 1000000, 4.0, 6.0},
};

TDegreeLabelMetrics Metrics() {
    TDegreeLabelMetrics m;
    m.Ascent = 13;
    m.Width = [](const std::string& t) { return 8 * static_cast<int>(t.size()); };
    return m;
}

void KmSheet(benchmark::State& state, const Sheet& s) {
    auto map = gridtest::SheetMap(52.0, 36.0, 52.0 + s.height, 36.0 + s.width, 39.0, s.scale);
    size_t lines = 0;
    for (auto _ : state) {
        TGridPicture pic;
        benchmark::DoNotOptimize(PlanKmGrid(map.get(), s.scale, pic));
        lines += pic.Lines.size();
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void DegreeSheet(benchmark::State& state, const Sheet& s) {
    auto map = gridtest::SheetMap(52.0, 36.0, 52.0 + s.height, 36.0 + s.width, 39.0, s.scale);
    const TDegreeLabelMetrics metrics = Metrics();
    size_t lines = 0;
    for (auto _ : state) {
        TGridPicture pic;
        benchmark::DoNotOptimize(PlanDegreeGrid(map.get(), metrics, pic));
        lines += pic.Lines.size();
    }
    state.counters["segments/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

// A 1:200000 region of 2 x 4 degrees across the border of zones 7 and 8.
void KmTwoZones(benchmark::State& state) {
    auto reg = gridtest::Region(54.0, 40.0, 56.0, 44.0, 42.0, 200000);
    size_t lines = 0;
    for (auto _ : state) {
        TGridPicture pic;
        benchmark::DoNotOptimize(PlanKmGrid(reg.get(), 200000, pic));
        lines += pic.Lines.size();
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void DegreeTwoZones(benchmark::State& state) {
    auto reg = gridtest::Region(54.0, 40.0, 56.0, 44.0, 42.0, 200000);
    const TDegreeLabelMetrics metrics = Metrics();
    size_t lines = 0;
    for (auto _ : state) {
        TGridPicture pic;
        benchmark::DoNotOptimize(PlanDegreeGrid(reg.get(), metrics, pic));
        lines += pic.Lines.size();
    }
    state.counters["segments/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

// A 6 x 4 degree outline (52 to 56 N, 36 to 42 E, one 1:1000000 sheet) with a slanted
// eastern side, so that the touch tests do real work.
void Cover(benchmark::State& state, int scale) {
    const std::vector<TCoverPoint> outline = {{52 * 3600, 36 * 3600},
                                              {56 * 3600, 36 * 3600},
                                              {56 * 3600, 42 * 3600},
                                              {54 * 3600, 41 * 3600},
                                              {52 * 3600, 42 * 3600},
                                              {52 * 3600, 36 * 3600}};
    size_t sheets = 0;
    for (auto _ : state) {
        TSheetCover cover;
        cover.CoverRegion(outline, scale);
        sheets += cover.Codes.size();
        benchmark::DoNotOptimize(cover.Codes.data());
    }
    state.counters["sheets/s"] = benchmark::Counter(static_cast<double>(sheets), benchmark::Counter::kIsRate);
    state.counters["sheets"] = static_cast<double>(sheets) / static_cast<double>(state.iterations());
}

const int kRegistered = [] {
    for (const Sheet& s : kSheets) {
        benchmark::RegisterBenchmark((std::string("KmGrid/") + s.name).c_str(), KmSheet, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("DegreeGrid/") + s.name).c_str(), DegreeSheet, s)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("KmGrid/two_zone_region", KmTwoZones)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DegreeGrid/two_zone_region", DegreeTwoZones)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SheetCover/6x4deg/1:25000", Cover, 25000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SheetCover/6x4deg/1:10000", Cover, 10000)->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

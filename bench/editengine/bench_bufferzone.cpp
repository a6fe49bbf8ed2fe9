// Buffer zones against GEOS on the same input in the same run. Each case reports the time of
// one zone and "vs_geos", the ratio of that time to GEOS's buffer (3 segments a quadrant,
// round caps, mitre joins of limit 10) of the same points.
//
// Both sides allocate blocks of hundreds of kilobytes per zone. With glibc's default
// settings whether such a block comes from fresh pages of the system (a page fault per
// 4 KiB) or from memory freed before depends on what ran earlier in the process, which
// moved either side's time by a factor of up to 4 between runs; the program therefore
// keeps freed memory in the heap for both (mallopt below) and times what the code does.

#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <cmath>
#include <random>
#include <vector>

#include "editengine/bufferzone.h"

#include "../support/threadclock.h"

namespace {

// Blocks below 256 MiB come from the heap, and the heap is not given back to the system.
[[maybe_unused]] const bool kHeapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

using Pts = std::vector<double>;
// A power line: pylons about 300 apart, zigzagging 40 to either side of its way east.
Pts PowerLine(int vertices, unsigned variant) {
    std::mt19937 rng(variant);
    std::uniform_real_distribution<double> span(250.0, 350.0), side(20.0, 60.0);
    Pts p;
    double x = 500000.0;
    for (int k = 0; k < vertices; ++k) {
        p.push_back(x);
        p.push_back(6000000.0 + ((k % 2) ? side(rng) : -side(rng)));
        x += span(rng);
    }
    return p;
}

// A comb of sharp teeth, 1000 high and 10 apart: every vertex turns by almost 180 degrees.
Pts Comb(int teeth) {
    Pts p;
    for (int k = 0; k <= 2 * teeth; ++k) {
        p.push_back(500000.0 + 5.0 * k);
        p.push_back(6000000.0 + ((k % 2) ? 1000.0 : 0.0));
    }
    return p;
}

// A closed wavy contour, counterclockwise: radius 50 km with bays of 2 km.
Pts Contour(int vertices) {
    Pts p;
    for (int k = 0; k < vertices; ++k) {
        const double a = 2 * M_PI * k / vertices;
        const double r = 50000.0 + 2000.0 * std::sin(40 * a);
        p.push_back(500000.0 + r * std::cos(a));
        p.push_back(6000000.0 + r * std::sin(a));
    }
    p.push_back(p[0]);
    p.push_back(p[1]);
    return p;
}

class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h_); }
    // Seconds for one buffer of each line (the lines built beforehand, outside the time).
    double BufferSeconds(const std::vector<Pts>& lines, bool closedAsArea, double d) {
        std::vector<GEOSGeometry*> geoms;
        for (const Pts& l : lines) {
            GEOSCoordSequence* seq =
                GEOSCoordSeq_copyFromBuffer_r(h_, l.data(), unsigned(l.size() / 2), 0, 0);
            GEOSGeometry* g =
                closedAsArea ? GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, seq), nullptr, 0)
                             : GEOSGeom_createLineString_r(h_, seq);
            geoms.push_back(g);
        }
        int reps = 0;
        const auto t0 = Clock::now();
        double elapsed = 0.0;
        do {
            for (GEOSGeometry* g : geoms) {
                GEOSGeometry* b =
                    GEOSBufferWithStyle_r(h_, g, d, 3, GEOSBUF_CAP_ROUND, GEOSBUF_JOIN_MITRE, 10.0);
                benchmark::DoNotOptimize(b);
                GEOSGeom_destroy_r(h_, b);
            }
            ++reps;
            elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        } while (elapsed < 0.3 && reps < 1000);
        for (GEOSGeometry* g : geoms) GEOSGeom_destroy_r(h_, g);
        return elapsed / reps;
    }

private:
    GEOSContextHandle_t h_;
};

// Buffers every line (a copy each time: closed contours are rewritten in place), and
// reports the ratio to GEOS.
void RunCase(benchmark::State& state, const std::vector<Pts>& lines, char kind, double d, bool closed) {
    size_t biggest = 0;
    for (const Pts& l : lines) biggest = std::max(biggest, l.size());
    Pts work(biggest);
    Pts out(4 * biggest + 1000);
    int built = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        built = 0;
        for (const Pts& l : lines) {
            std::copy(l.begin(), l.end(), work.begin());
            int n = 0;
            built += BuildBufferZone(work.data(), int(l.size()), kind, d, kBufferBoth, out.data(),
                                     int(out.size()), &n, 30) == 1;
            benchmark::DoNotOptimize(out.data());
        }
    }
    const double mine = std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
    Geos geos;
    const double ref = geos.BufferSeconds(lines, closed, d);
    state.counters["vs_geos"] = mine / ref;
    state.counters["geos_ms"] = ref * 1e3;
    state.counters["zones"] = built;
    state.counters["vertices"] = double(biggest / 2);
}

void BM_PowerLine(benchmark::State& state) {
    RunCase(state, {PowerLine(int(state.range(0)), 7)}, '2', double(state.range(1)), false);
}
BENCHMARK(BM_PowerLine)
    ->ArgsProduct({{1000, 10000, 100000}, {50, 500, 1000}})
    ->ArgNames({"vertices", "d"})
    ->Unit(benchmark::kMillisecond);

void BM_Comb(benchmark::State& state) {
    RunCase(state, {Comb(10000)}, '2', double(state.range(0)), false);
}
BENCHMARK(BM_Comb)->Arg(50)->Arg(500)->ArgName("d")->Unit(benchmark::kMillisecond);

void BM_ClosedContour(benchmark::State& state) {
    RunCase(state, {Contour(10000)}, '3', double(state.range(0)), true);
}
BENCHMARK(BM_ClosedContour)->Arg(600)->Arg(800)->ArgName("d")->Unit(benchmark::kMillisecond);

// The site search: every power line of an area, one after another.
void BM_SiteSearchLines(benchmark::State& state) {
    std::vector<Pts> lines;
    for (int k = 0; k < 5000; ++k) lines.push_back(PowerLine(2 + k % 20, 100 + k));
    RunCase(state, lines, '2', 100.0, false);
}
BENCHMARK(BM_SiteSearchLines)->Unit(benchmark::kMillisecond);

}  // namespace

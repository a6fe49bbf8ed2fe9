// Buffer zones against GEOS on the same input in the same run. Each case reports the time of
// one zone and "vs_geos", the ratio of that time to GEOS's buffer (3 segments a quadrant,
// round caps, mitre joins of limit 10) of the same points as a line, and how far the areas
// of the two differ (a difference beyond the case's tolerance is reported as an error). A
// closed contour's zone is the band on both sides of it, as GEOS's buffer of the closed
// line is.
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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "editengine/bufferzone.h"

#include "../../tests/editengine/geomtest.h"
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


// The area a ring list encloses, from the shoelace sum over consecutive points taken
// relative to the first (a zone's outer and inner rings, joined where they meet, add up
// to the band between them).
double ShoelaceArea(const double* xy, int count) {
    if (count < 6) return 0.0;
    const double x0 = xy[0], y0 = xy[1];
    double s = 0.0;
    for (int k = 0; k + 3 < count; k += 2)
        s += (xy[k] - x0) * (xy[k + 3] - y0) - (xy[k + 2] - x0) * (xy[k + 1] - y0);
    s += (xy[count - 2] - x0) * (xy[1] - y0) - (xy[0] - x0) * (xy[count - 1] - y0);
    return std::fabs(s) / 2.0;
}

class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h_); }
    // Seconds for one buffer of each line (the lines built beforehand, outside the time),
    // and the areas of the buffers. A closed line is buffered as a line: both sides of it,
    // the band the zone of a closed contour is.
    double BufferSeconds(const std::vector<Pts>& lines, double d, std::vector<double>& areas) {
        std::vector<GEOSGeometry*> geoms;
        for (const Pts& l : lines) {
            GEOSCoordSequence* seq =
                GEOSCoordSeq_copyFromBuffer_r(h_, l.data(), unsigned(l.size() / 2), 0, 0);
            geoms.push_back(GEOSGeom_createLineString_r(h_, seq));
        }
        areas.assign(lines.size(), 0.0);
        int reps = 0;
        const auto t0 = Clock::now();
        double elapsed = 0.0;
        do {
            for (size_t i = 0; i < geoms.size(); ++i) {
                GEOSGeometry* b =
                    GEOSBufferWithStyle_r(h_, geoms[i], d, 3, GEOSBUF_CAP_ROUND, GEOSBUF_JOIN_MITRE, 10.0);
                benchmark::DoNotOptimize(b);
                if (reps == 0) GEOSArea_r(h_, b, &areas[i]);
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
// reports the ratio to GEOS. The zones must cover the area GEOS's buffers cover, within
// `tolerance` (relative) summed over the lines and for the largest difference of one
// line; otherwise the run reports an error.
void RunCase(benchmark::State& state, const std::vector<Pts>& lines, char kind, double d, double tolerance) {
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
    // The zones' areas, outside the time.
    std::vector<double> ours;
    for (const Pts& l : lines) {
        std::copy(l.begin(), l.end(), work.begin());
        int n = 0;
        ours.push_back(BuildBufferZone(work.data(), int(l.size()), kind, d, kBufferBoth, out.data(),
                                       int(out.size()), &n, 30) == 1
                           ? ShoelaceArea(out.data(), n)
                           : 0.0);
    }
    // A closed contour's zone is built around the contour as PrepareClosedContour leaves
    // it (corners that would turn into spikes dropped, and for d > 700 the deep bays
    // bridged): GEOS buffers that contour, the same figure.
    std::vector<Pts> geosLines = lines;
    if (kind == '3')
        for (Pts& l : geosLines) {
            Pts copy = l, prepared(l.size() + 16);
            int n = 0;
            if (PrepareClosedContour(copy.data(), int(copy.size()), d, prepared.data(), int(prepared.size()),
                                     &n))
                l.assign(prepared.begin(), prepared.begin() + n);
        }
    Geos geos;
    std::vector<double> theirs;
    const double ref = geos.BufferSeconds(geosLines, d, theirs);
    double sumOurs = 0.0, sumTheirs = 0.0, worst = 0.0;
    for (size_t i = 0; i < lines.size(); ++i) {
        sumOurs += ours[i];
        sumTheirs += theirs[i];
        worst = std::max(worst, std::fabs(ours[i] - theirs[i]) / theirs[i]);
    }
    const double total = std::fabs(sumOurs - sumTheirs) / sumTheirs;
    state.counters["vs_geos"] = mine / ref;
    state.counters["geos_ms"] = ref * 1e3;
    state.counters["zones"] = built;
    state.counters["vertices"] = double(biggest / 2);
    state.counters["area_diff_pct"] = 100.0 * total;
    state.counters["worst_area_diff_pct"] = 100.0 * worst;
    if (built != int(lines.size()) || !(total <= tolerance) || !(worst <= 10 * tolerance)) {
        char why[160];
        std::snprintf(why, sizeof why,
                      "zones %d of %zu; areas differ from GEOS's by %.4f %% (worst line %.4f %%)", built,
                      lines.size(), 100.0 * total, 100.0 * worst);
        state.SkipWithError(why);
    }
}

// The zones of open lines join their offsets with the bisector of each corner and cut
// their loops where GEOS unions round joins of limit 10: the areas agree within 1 %.
constexpr double kLineTolerance = 0.01;
// A closed contour's band: within 0.1 %, also beyond d = 700, where the contour's deep
// bays are bridged first.
constexpr double kBandTolerance = 0.001;

void BM_PowerLine(benchmark::State& state) {
    RunCase(state, {PowerLine(int(state.range(0)), 7)}, '2', double(state.range(1)), kLineTolerance);
}
BENCHMARK(BM_PowerLine)
    ->ArgsProduct({{1000, 10000, 100000}, {50, 500, 1000}})
    ->ArgNames({"vertices", "d"})
    ->Unit(benchmark::kMillisecond);

// A comb of 10 000 teeth 5 apart: every vertex turns back, which the offset lines thin
// out (their sharp vertices) and cut (their loops) at every tooth; the time of that
// alone. No peer: the zone of such a line is the band along the teeth's inner ends, not
// GEOS's cover of the teeth, so the areas differ by design.
void BM_Comb(benchmark::State& state) {
    const Pts line = Comb(10000);
    Pts work(line.size()), out(4 * line.size() + 1000);
    const double d = double(state.range(0));
    int built = 0;
    for (auto _ : state) {
        std::copy(line.begin(), line.end(), work.begin());
        int n = 0;
        built = BuildBufferZone(work.data(), int(line.size()), '2', d, kBufferBoth, out.data(),
                                int(out.size()), &n, 30) == 1;
        benchmark::DoNotOptimize(out.data());
    }
    if (!built) state.SkipWithError("no zone");
}
BENCHMARK(BM_Comb)->Arg(50)->Arg(500)->ArgName("d")->Unit(benchmark::kMillisecond);

// The band of both sides of the contour, against GEOS's buffer of the prepared contour
// as a closed line.
void BM_ClosedContour(benchmark::State& state) {
    const double d = double(state.range(0));
    RunCase(state, {geomtest::WavyContour(10000)}, '3', d, kBandTolerance);
}
BENCHMARK(BM_ClosedContour)->Arg(600)->Arg(800)->ArgName("d")->Unit(benchmark::kMillisecond);

// The site search: every power line of an area, one after another.
void BM_SiteSearchLines(benchmark::State& state) {
    std::vector<Pts> lines;
    for (int k = 0; k < 5000; ++k) lines.push_back(PowerLine(2 + k % 20, 100 + k));
    RunCase(state, lines, '2', 100.0, kLineTolerance);
}
BENCHMARK(BM_SiteSearchLines)->Unit(benchmark::kMillisecond);

}  // namespace

// Union of areas by the contour overlay against GEOS's GEOSUnion_r on the same input in the
// same run. Each case times the overlay as the union of two areas runs it (the contours in
// a plane of their own, passes until nothing changes, the outline picked by its area) and
// reports "vs_geos", the ratio of that time to GEOS's union of the same polygons. The
// outline must enclose the area of the outer ring of GEOS's union (within 1e-9 of it), or
// the run reports an error.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "editengine/overlay.h"
#include "editengine/polyline.h"
#include "model/tplane.h"
#include "model/tvobj.h"

#include "../support/threadclock.h"

namespace {

using Pts = std::vector<double>;

// A regular polygon of n vertices, clockwise, turned by `turn` steps.
Pts Regular(int n, double cx, double cy, double r, double turn) {
    Pts p;
    for (int k = 0; k < n; ++k) {
        const double a = -2 * M_PI * (k + turn) / n;
        p.push_back(cx + r * std::cos(a));
        p.push_back(cy + r * std::sin(a));
    }
    p.push_back(p[0]);
    p.push_back(p[1]);
    return p;
}

// Two combs whose zigzag edges cross about `teeth` times.
Pts Comb(int teeth, bool upper) {
    Pts p = upper ? Pts{0, 1000} : Pts{0, 0};
    for (int k = 0; k <= teeth; ++k) {
        p.push_back(k * 8.0 + (upper ? 4 : 0));
        p.push_back(upper ? (k % 2 ? 520 : 480) : (k % 2 ? 540 : 460));
    }
    const double end = teeth * 8.0 + (upper ? 4 : 0);
    if (upper)
        p.insert(p.end(), {end, 1000, 0, 1000});
    else
        p.insert(p.end(), {end, 0, 0, 0});
    return p;
}

Pts Rect(double x1, double y1, double x2, double y2) {
    return {x1, y1, x1, y2, x2, y2, x2, y1, x1, y1};
}

// The overlay as the union runs it; the number of outline vertices found, and the area
// the outline encloses.
int OverlayUnion(const std::vector<Pts>& contours, double* area = nullptr) {
    auto plane = std::make_unique<TPlane>();
    int number = 1;
    double total = 0;
    for (const Pts& c : contours) {
        auto* o = new TVObj;
        o->Number = number++;
        o->Kind = kKindArea;
        o->SetPoints(int(c.size() / 2), c.data());
        SetObjBoundsFromPoints(c.data(), int(c.size()), o);
        plane->Insert(o, -1);
    }
    for (size_t i = 0; i < 2 && i < contours.size(); ++i) {
        double s = 0;
        const Pts& c = contours[i];
        for (size_t k = 0; k + 3 < c.size(); k += 2) s += c[k] * c[k + 3] - c[k + 2] * c[k + 1];
        total += std::fabs(s) / 2;
    }
    int budget = 4 * int(contours.size());
    while (OverlayContours(plane.get(), &budget)) {
    }
    for (int i = 0; i < plane->Count; ++i) {
        auto* o = static_cast<TVObj*>(plane->At(i));
        if (o->Deleted || o->Count < 3) continue;
        Pts pts(size_t(o->Count) * 2);
        o->GetPoints(pts.data());
        double s = 0;
        for (size_t k = 0; k + 3 < pts.size(); k += 2) s += pts[k] * pts[k + 3] - pts[k + 2] * pts[k + 1];
        if (std::fabs(s) >= total) {
            if (area) *area = std::fabs(s) / 2;
            return o->Count;
        }
    }
    return 0;
}

class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h_); }
    // Seconds for one union of the polygons, folded left to right (built beforehand), and
    // the area the union's outer ring encloses.
    double UnionSeconds(const std::vector<Pts>& contours, double* outerArea) {
        std::vector<GEOSGeometry*> geoms;
        for (const Pts& c : contours) {
            GEOSCoordSequence* seq =
                GEOSCoordSeq_copyFromBuffer_r(h_, c.data(), unsigned(c.size() / 2), 0, 0);
            geoms.push_back(GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, seq), nullptr, 0));
        }
        int reps = 0;
        const auto t0 = Clock::now();
        double elapsed = 0.0;
        do {
            GEOSGeometry* acc = GEOSGeom_clone_r(h_, geoms[0]);
            for (size_t i = 1; i < geoms.size(); ++i) {
                GEOSGeometry* u = GEOSUnion_r(h_, acc, geoms[i]);
                GEOSGeom_destroy_r(h_, acc);
                acc = u;
            }
            benchmark::DoNotOptimize(acc);
            if (reps == 0) *outerArea = OuterArea(acc);
            GEOSGeom_destroy_r(h_, acc);
            ++reps;
            elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        } while (elapsed < 0.3 && reps < 1000);
        for (GEOSGeometry* g : geoms) GEOSGeom_destroy_r(h_, g);
        return elapsed / reps;
    }

private:
    // The area inside the outer ring of a polygon (of the largest polygon of a collection).
    double OuterArea(const GEOSGeometry* g) {
        double best = 0.0;
        const int parts = GEOSGetNumGeometries_r(h_, g);
        for (int i = 0; i < parts; ++i) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(h_, g, i);
            const GEOSGeometry* ring = GEOSGetExteriorRing_r(h_, part);
            if (!ring) continue;
            GEOSGeometry* solid = GEOSGeom_createPolygon_r(h_, GEOSGeom_clone_r(h_, ring), nullptr, 0);
            double a = 0.0;
            GEOSArea_r(h_, solid, &a);
            GEOSGeom_destroy_r(h_, solid);
            best = std::max(best, a);
        }
        return best;
    }

    GEOSContextHandle_t h_;
};

void RunCase(benchmark::State& state, const std::vector<Pts>& contours) {
    int outline = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        outline = OverlayUnion(contours);
        benchmark::DoNotOptimize(outline);
    }
    const double mine = std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
    double ours = 0.0, theirs = 0.0;
    OverlayUnion(contours, &ours);
    Geos geos;
    const double ref = geos.UnionSeconds(contours, &theirs);
    state.counters["vs_geos"] = mine / ref;
    state.counters["geos_ms"] = ref * 1e3;
    state.counters["outline_vertices"] = outline;
    const double diff = std::fabs(ours - theirs) / theirs;
    state.counters["area_diff"] = diff;
    if (!(diff <= 1e-9)) {
        char why[120];
        std::snprintf(why, sizeof why, "the outline encloses %.6f, GEOS's union %.6f", ours, theirs);
        state.SkipWithError(why);
    }
}

// Two regular polygons overlapping by half a radius.
void BM_RegularPolygons(benchmark::State& state) {
    const int n = int(state.range(0));
    const double r = 10000;
    RunCase(state, {Regular(n, 0, 0, r, 0), Regular(n, 1.5 * r, 0, r, 0.5)});
}
BENCHMARK(BM_RegularPolygons)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->ArgName("vertices")
    ->Unit(benchmark::kMillisecond);

void BM_Combs(benchmark::State& state) {
    const int teeth = int(state.range(0));
    RunCase(state, {Comb(teeth, false), Comb(teeth, true)});
}
BENCHMARK(BM_Combs)->Arg(200)->Arg(1000)->Arg(1999)->ArgName("crossings")->Unit(benchmark::kMillisecond);

// Two 10k areas apart, joined by a bridge crossing both.
void BM_Bridge(benchmark::State& state) {
    const double r = 10000;
    RunCase(state, {Regular(10000, 0, 0, r, 0), Regular(10000, 3 * r, 0, r, 0.5),
                    Rect(0.5 * r, -0.1 * r + 0.37, 2.5 * r, 0.1 * r + 0.37)});
}
BENCHMARK(BM_Bridge)->Unit(benchmark::kMillisecond);

}  // namespace

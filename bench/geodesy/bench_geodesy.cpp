// Points per second of the Gauss-Kruger projection (forward and inverse) and of the
// SK-42 to WGS-84 datum shift, against PROJ's proj_trans_generic on the same points in
// the same run. At the end it prints the speed-up over PROJ and the largest difference
// between the two results, so that speed is never read without accuracy.

#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"

namespace {

constexpr int kPoints = 100000;
constexpr double kAxialDeg = 39.0;

// Random points of zone 7 (36 to 42 degrees east) between 40 and 70 degrees north,
// radians, with heights for the datum shift.
struct Points {
    std::vector<double> B, L, H;
    std::vector<double> easting, northing;  // Gauss-Kruger about kAxialDeg, for the inverse
    Points() {
        std::mt19937_64 rng(20261214);
        std::uniform_real_distribution<double> lat(40.0, 70.0), lon(36.0, 42.0), h(0.0, 2000.0);
        for (int i = 0; i < kPoints; ++i) {
            B.push_back(lat(rng) / kDegPerRad);
            L.push_back(lon(rng) / kDegPerRad);
            H.push_back(h(rng));
        }
        easting.resize(kPoints);
        northing.resize(kPoints);
        for (int i = 0; i < kPoints; ++i)
            GeoToGauss(B[i], L[i], kAxialDeg / kDegPerRad, easting[i], northing[i], kEllipsoidKrassowsky,
                       kProjectionGaussKruger);
    }
};

const Points& Data() {
    static const Points points;
    return points;
}

// One PROJ operation for the whole run; the context is created outside the timed loops.
struct ProjOp {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* op = nullptr;
    explicit ProjOp(const char* definition) { op = proj_create(ctx, definition); }
    ~ProjOp() {
        proj_destroy(op);
        proj_context_destroy(ctx);
    }
};

const char* kTmerc = "+proj=tmerc +a=6378245 +rf=298.3 +lon_0=39 +k=1 +x_0=0 +y_0=0";
const char* kHelmert =
    "+proj=pipeline +step +proj=cart +a=6378245 +rf=298.3 "
    "+step +proj=helmert +x=23 +y=-140.73 +z=-80.9 +rx=0 +ry=-0.35 +rz=-0.82 +s=-0.12 "
    "+convention=coordinate_frame +step +inv +proj=cart +a=6378137 +rf=298.257223563";

std::map<std::string, double> g_maxDiff;  // largest difference to PROJ per operation, metres

void Forward(benchmark::State& state) {
    const Points& p = Data();
    std::vector<double> e(kPoints), n(kPoints);
    const double L0 = kAxialDeg / kDegPerRad;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            GeoToGauss(p.B[i], p.L[i], L0, e[i], n[i], kEllipsoidKrassowsky, kProjectionGaussKruger);
        benchmark::DoNotOptimize(e.data());
        benchmark::DoNotOptimize(n.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void ForwardKras(benchmark::State& state) {
    const Points& p = Data();
    std::vector<double> e(kPoints), n(kPoints);
    const double L0 = kAxialDeg / kDegPerRad;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) GeoToGaussKras(p.B[i], p.L[i], L0, e[i], n[i]);
        benchmark::DoNotOptimize(e.data());
        benchmark::DoNotOptimize(n.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void ForwardProj(benchmark::State& state) {
    const Points& p = Data();
    ProjOp proj(kTmerc);
    if (!proj.op) {
        state.SkipWithError("PROJ could not create the projection");
        return;
    }
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        // proj_trans_generic works in place: the copy of the input is part of its price.
        std::copy(p.L.begin(), p.L.end(), x.begin());
        std::copy(p.B.begin(), p.B.end(), y.begin());
        proj_trans_generic(proj.op, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);

    double worst = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        double e, n;
        GeoToGauss(p.B[i], p.L[i], kAxialDeg / kDegPerRad, e, n, kEllipsoidKrassowsky, kProjectionGaussKruger);
        worst = std::max({worst, std::fabs(e - x[i]), std::fabs(n - y[i])});
    }
    g_maxDiff["forward"] = worst;
}

void Inverse(benchmark::State& state) {
    const Points& p = Data();
    std::vector<double> B(kPoints), L(kPoints);
    const double L0 = kAxialDeg / kDegPerRad;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            GaussToGeo(p.easting[i], p.northing[i], B[i], L[i], L0, kEllipsoidKrassowsky, kProjectionGaussKruger);
        benchmark::DoNotOptimize(B.data());
        benchmark::DoNotOptimize(L.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void InverseProj(benchmark::State& state) {
    const Points& p = Data();
    ProjOp proj(kTmerc);
    if (!proj.op) {
        state.SkipWithError("PROJ could not create the projection");
        return;
    }
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        std::copy(p.easting.begin(), p.easting.end(), x.begin());
        std::copy(p.northing.begin(), p.northing.end(), y.begin());
        proj_trans_generic(proj.op, PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);

    // The speed-up over PROJ as a counter: both timed in turns, best of five each, so
    // that a busy machine slows both alike.
    {
        using Clock = std::chrono::steady_clock;
        std::vector<double> B(kPoints), L(kPoints);
        const double L0 = kAxialDeg / kDegPerRad;
        double ours = 1e30, theirs = 1e30;
        for (int round = 0; round < 5; ++round) {
            const auto t0 = Clock::now();
            for (int i = 0; i < kPoints; ++i)
                GaussToGeo(p.easting[i], p.northing[i], B[i], L[i], L0, kEllipsoidKrassowsky, kProjectionGaussKruger);
            benchmark::DoNotOptimize(B.data());
            const auto t1 = Clock::now();
            std::copy(p.easting.begin(), p.easting.end(), x.begin());
            std::copy(p.northing.begin(), p.northing.end(), y.begin());
            proj_trans_generic(proj.op, PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                               kPoints, nullptr, 0, 0, nullptr, 0, 0);
            benchmark::DoNotOptimize(x.data());
            const auto t2 = Clock::now();
            ours = std::min(ours, std::chrono::duration<double>(t1 - t0).count());
            theirs = std::min(theirs, std::chrono::duration<double>(t2 - t1).count());
        }
        state.counters["tervan_x_faster"] = theirs / ours;
    }

    double worst = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        double B, L;
        GaussToGeo(p.easting[i], p.northing[i], B, L, kAxialDeg / kDegPerRad, kEllipsoidKrassowsky,
                   kProjectionGaussKruger);
        worst = std::max(worst, 6378000.0 * std::hypot(B - y[i], (L - x[i]) * std::cos(B)));
    }
    g_maxDiff["inverse"] = worst;
}

void Shift(benchmark::State& state) {
    const Points& p = Data();
    std::vector<double> B(kPoints), L(kPoints), H(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) DatumShift(p.B[i], p.L[i], p.H[i], B[i], L[i], H[i], kShiftSk42ToWgs84);
        benchmark::DoNotOptimize(B.data());
        benchmark::DoNotOptimize(H.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void ShiftProj(benchmark::State& state) {
    const Points& p = Data();
    ProjOp proj(kHelmert);
    if (!proj.op) {
        state.SkipWithError("PROJ could not create the pipeline");
        return;
    }
    std::vector<double> x(kPoints), y(kPoints), z(kPoints);
    for (auto _ : state) {
        std::copy(p.L.begin(), p.L.end(), x.begin());
        std::copy(p.B.begin(), p.B.end(), y.begin());
        std::copy(p.H.begin(), p.H.end(), z.begin());
        proj_trans_generic(proj.op, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           z.data(), sizeof(double), kPoints, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);

    double worst = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        double B, L, H;
        DatumShift(p.B[i], p.L[i], p.H[i], B, L, H, kShiftSk42ToWgs84);
        worst = std::max({worst, 6378000.0 * std::hypot(B - y[i], (L - x[i]) * std::cos(B)), std::fabs(H - z[i])});
    }
    g_maxDiff["shift"] = worst;
}

BENCHMARK(Forward)->Name("GaussKruger/forward/tervan")->Unit(benchmark::kMillisecond);
BENCHMARK(ForwardKras)->Name("GaussKruger/forward/tervan_short_series")->Unit(benchmark::kMillisecond);
BENCHMARK(ForwardProj)->Name("GaussKruger/forward/proj")->Unit(benchmark::kMillisecond);
BENCHMARK(Inverse)->Name("GaussKruger/inverse/tervan")->Unit(benchmark::kMillisecond);
BENCHMARK(InverseProj)->Name("GaussKruger/inverse/proj")->Unit(benchmark::kMillisecond);
BENCHMARK(Shift)->Name("DatumShift/sk42_to_wgs84/tervan")->Unit(benchmark::kMillisecond);
BENCHMARK(ShiftProj)->Name("DatumShift/sk42_to_wgs84/proj")->Unit(benchmark::kMillisecond);

// Console output plus a closing table of points per second and speed-up over PROJ.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) rates_[r.benchmark_name()] = it->second.value;
        }
    }
    void Summary() const {
        struct Row {
            const char* what;
            const char* ours;
            const char* proj;
            const char* diff;
        } rows[] = {
            {"Gauss-Kruger forward", "GaussKruger/forward/tervan", "GaussKruger/forward/proj", "forward"},
            {"Gauss-Kruger inverse", "GaussKruger/inverse/tervan", "GaussKruger/inverse/proj", "inverse"},
            {"SK-42 -> WGS-84 shift", "DatumShift/sk42_to_wgs84/tervan", "DatumShift/sk42_to_wgs84/proj", "shift"},
        };
        std::printf("\n%-24s %14s %14s %9s %16s\n", "operation", "tervan pt/s", "PROJ pt/s", "speed-up",
                    "max diff to PROJ");
        for (const Row& row : rows) {
            const auto a = rates_.find(row.ours), b = rates_.find(row.proj);
            if (a == rates_.end() || b == rates_.end()) continue;
            const auto d = g_maxDiff.find(row.diff);
            std::printf("%-24s %14.0f %14.0f %8.2fx %14.4f m\n", row.what, a->second, b->second,
                        a->second / b->second, d == g_maxDiff.end() ? NAN : d->second);
        }
    }

private:
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Summary();
    benchmark::Shutdown();
    return 0;
}

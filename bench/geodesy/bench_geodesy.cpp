// Points per second of the Gauss-Kruger projection (forward and inverse) and of the
// SK-42 to WGS-84 datum shift, against PROJ's proj_trans_generic on the same points in
// the same run: the projection both against PROJ's default tmerc (the exact algorithm)
// and against tmerc +approx (a series like ours). At the end it prints the speed-up over
// PROJ and the largest difference between the two results, so that speed is never read
// without accuracy; a difference beyond the
// projection tests' tolerances is an error of the run.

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

// PROJ's tmerc is the exact transverse Mercator (Poder/Engsager); +approx selects the
// series of Evenden and Snyder, the kind of series the Gauss-Kruger formulas are. Both
// are measured.
const char* kTmerc = "+proj=tmerc +a=6378245 +rf=298.3 +lon_0=39 +k=1 +x_0=0 +y_0=0";
const char* kTmercApprox = "+proj=tmerc +approx +a=6378245 +rf=298.3 +lon_0=39 +k=1 +x_0=0 +y_0=0";
const char* kHelmert =
    "+proj=pipeline +step +proj=cart +a=6378245 +rf=298.3 "
    "+step +proj=helmert +x=23 +y=-140.73 +z=-80.9 +rx=0 +ry=-0.35 +rz=-0.82 +s=-0.12 "
    "+convention=coordinate_frame +step +inv +proj=cart +a=6378137 +rf=298.257223563";

// Largest difference to PROJ per operation, metres; a difference above the operation's
// agreement is an error of the run. The series agree with PROJ's transverse Mercator to
// about a centimetre inside a zone, plus the centimetre the forward projection drops (the
// tolerances of the projection tests); the datum shift to a centimetre.
std::map<std::string, double> g_maxDiff;
constexpr double kForwardAgreement = 0.02;
constexpr double kInverseAgreement = 0.005;
constexpr double kShiftAgreement = 0.01;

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

void Inverse(benchmark::State& state) {
    const Points& p = Data();
    std::vector<double> B(kPoints), L(kPoints);
    const double L0 = kAxialDeg / kDegPerRad;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            GaussToGeo(p.easting[i], p.northing[i], B[i], L[i], L0, kEllipsoidKrassowsky,
                       kProjectionGaussKruger);
        benchmark::DoNotOptimize(B.data());
        benchmark::DoNotOptimize(L.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// PROJ's forward or inverse projection of every point, with the copy of the input it
// works on in place.
void ProjPass(const ProjOp& proj, bool forward, std::vector<double>& x, std::vector<double>& y) {
    const Points& p = Data();
    std::copy(forward ? p.L.begin() : p.easting.begin(), forward ? p.L.end() : p.easting.end(), x.begin());
    std::copy(forward ? p.B.begin() : p.northing.begin(), forward ? p.B.end() : p.northing.end(), y.begin());
    proj_trans_generic(proj.op, forward ? PJ_FWD : PJ_INV, x.data(), sizeof(double), kPoints, y.data(),
                       sizeof(double), kPoints, nullptr, 0, 0, nullptr, 0, 0);
}

// Ours for every point, forward or inverse.
void OurPass(bool forward, std::vector<double>& a, std::vector<double>& b) {
    const Points& p = Data();
    const double L0 = kAxialDeg / kDegPerRad;
    if (forward)
        for (int i = 0; i < kPoints; ++i)
            GeoToGauss(p.B[i], p.L[i], L0, a[i], b[i], kEllipsoidKrassowsky, kProjectionGaussKruger);
    else
        for (int i = 0; i < kPoints; ++i)
            GaussToGeo(p.easting[i], p.northing[i], a[i], b[i], L0, kEllipsoidKrassowsky,
                       kProjectionGaussKruger);
}

// PROJ's projection (forward or inverse, exact or approx) of the same points; its
// counters: the speed-up of ours over it (both timed in turns, best of five each, so
// that a busy machine slows both alike) and the largest difference between the two.
void ProjProjection(benchmark::State& state, const char* definition, bool forward, const char* key) {
    ProjOp proj(definition);
    if (!proj.op) {
        state.SkipWithError("PROJ could not create the projection");
        return;
    }
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        ProjPass(proj, forward, x, y);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);

    using Clock = std::chrono::steady_clock;
    std::vector<double> a(kPoints), b(kPoints);
    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        OurPass(forward, a, b);
        benchmark::DoNotOptimize(a.data());
        const auto t1 = Clock::now();
        ProjPass(proj, forward, x, y);
        benchmark::DoNotOptimize(x.data());
        const auto t2 = Clock::now();
        ours = std::min(ours, std::chrono::duration<double>(t1 - t0).count());
        theirs = std::min(theirs, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["tervan_x_faster"] = theirs / ours;

    double worst = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        if (forward)  // a, b: easting, northing; x, y: PROJ's easting, northing
            worst = std::max({worst, std::fabs(a[i] - x[i]), std::fabs(b[i] - y[i])});
        else  // a, b: latitude, longitude; x, y: PROJ's longitude, latitude
            worst = std::max(worst, 6378000.0 * std::hypot(a[i] - y[i], (b[i] - x[i]) * std::cos(a[i])));
    }
    g_maxDiff[key] = worst;
    state.counters["max_diff_m"] = worst;
    const double agreement = forward ? kForwardAgreement : kInverseAgreement;
    if (!(worst <= agreement)) {
        const std::string why = "the results differ from PROJ's by " + std::to_string(worst) +
                                " m, more than " + std::to_string(agreement) + " m";
        state.SkipWithError(why.c_str());
    }
}

void ForwardProj(benchmark::State& state) {
    ProjProjection(state, kTmerc, true, "forward");
}
void ForwardProjApprox(benchmark::State& state) {
    ProjProjection(state, kTmercApprox, true, "forward approx");
}
void InverseProj(benchmark::State& state) {
    ProjProjection(state, kTmerc, false, "inverse");
}
void InverseProjApprox(benchmark::State& state) {
    ProjProjection(state, kTmercApprox, false, "inverse approx");
}

void Shift(benchmark::State& state) {
    const Points& p = Data();
    std::vector<double> B(kPoints), L(kPoints), H(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            DatumShift(p.B[i], p.L[i], p.H[i], B[i], L[i], H[i], kShiftSk42ToWgs84);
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
        proj_trans_generic(proj.op, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                           kPoints, z.data(), sizeof(double), kPoints, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);

    double worst = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        double B, L, H;
        DatumShift(p.B[i], p.L[i], p.H[i], B, L, H, kShiftSk42ToWgs84);
        worst = std::max(
            {worst, 6378000.0 * std::hypot(B - y[i], (L - x[i]) * std::cos(B)), std::fabs(H - z[i])});
    }
    g_maxDiff["shift"] = worst;
    state.counters["max_diff_m"] = worst;
    if (!(worst <= kShiftAgreement)) {
        const std::string why =
            "the results differ from PROJ's by " + std::to_string(worst) + " m, more than 1 cm";
        state.SkipWithError(why.c_str());
    }
}

BENCHMARK(Forward)->Name("GaussKruger/forward/tervan")->Unit(benchmark::kMillisecond);
BENCHMARK(ForwardKras)->Name("GaussKruger/forward/tervan_short_series")->Unit(benchmark::kMillisecond);
BENCHMARK(ForwardProj)->Name("GaussKruger/forward/proj")->Unit(benchmark::kMillisecond);
BENCHMARK(ForwardProjApprox)->Name("GaussKruger/forward/proj_approx")->Unit(benchmark::kMillisecond);
BENCHMARK(Inverse)->Name("GaussKruger/inverse/tervan")->Unit(benchmark::kMillisecond);
BENCHMARK(InverseProj)->Name("GaussKruger/inverse/proj")->Unit(benchmark::kMillisecond);
BENCHMARK(InverseProjApprox)->Name("GaussKruger/inverse/proj_approx")->Unit(benchmark::kMillisecond);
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
            {"  against tmerc +approx", "GaussKruger/forward/tervan", "GaussKruger/forward/proj_approx",
             "forward approx"},
            {"Gauss-Kruger inverse", "GaussKruger/inverse/tervan", "GaussKruger/inverse/proj", "inverse"},
            {"  against tmerc +approx", "GaussKruger/inverse/tervan", "GaussKruger/inverse/proj_approx",
             "inverse approx"},
            {"SK-42 -> WGS-84 shift", "DatumShift/sk42_to_wgs84/tervan", "DatumShift/sk42_to_wgs84/proj",
             "shift"},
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

// Speed of the geo-referencing core with a full block of 250 reference points.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../support/threadclock.h"
#include "geodesy/projections.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"

namespace {

// A photo block of 250 points: pixels of a 4000 x 3000 image, SK-42 longitude and latitude near 27 E, 54 N.
TRepPointBlock FullBlock() {
    TRepPointBlock b{};
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> px(0.0, 4000.0), py(0.0, 3000.0), noise(-1e-6, 1e-6);
    for (int i = 0; i < kRefMaxPoints; ++i) {
        const double x = px(gen), y = py(gen);
        b.SrcX[i] = x;
        b.SrcY[i] = y;
        b.DstX[i] = 27.2 + 9.5e-5 * x + 2e-9 * x * y + noise(gen);
        b.DstY[i] = 54.6 - 6e-5 * y + 1e-9 * y * y + noise(gen);
    }
    b.PointCount = kRefMaxPoints;
    b.Degree = 3;
    b.AxialMeridian = 27.0 / kRefDegPerRad;
    b.Resolution = 30.0;
    b.Direction = '1';
    b.GeoFlag = '1';
    b.OuterField = '1';
    b.ImageKind = 'S';
    b.FramePointCount = kRefMaxPoints;
    return b;
}

std::vector<double> QueryPixels(int count) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> px(-200.0, 4200.0), py(-200.0, 3200.0);
    std::vector<double> out;
    out.reserve(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        out.push_back(px(gen));
        out.push_back(py(gen));
    }
    return out;
}

constexpr int kConversions = 1000000;

// One million conversions of pixels to longitude and latitude, against their floor:
// the block's polynomial evaluated inline from coefficients laid out once
// (RefPolynomialOf), and the inverse projection (GaussToGeoKras) the conversion needs
// to give degrees. Counters:
//   x_polynomial        a conversion against the polynomial alone;
//   x_floor             against the polynomial plus the inverse projection;
//   x_floor_batch       the many-point form against the polynomial plus the many-point
//                       inverse projection;
//   *_ns                nanoseconds a point of each part measured alone: the polynomial,
//                       the inverse (one and many at a time), the search of the triangle
//                       that holds the point, and what remains of a conversion (the
//                       triangle's correction, the calls and the conversion to degrees).
// All are timed by the thread's CPU time in turns, and each figure is the best of its
// rounds, so that a machine busy with other work slows no side of a ratio more than
// the other. The run checks that the many-point form gives each point's bits of the
// one-point form, and that a point in no triangle converts to exactly the floor's value.
void BM_PixelToGeo250(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.itc");
    TRepPointBlock block = FullBlock();
    {
        QBlock_Pr fit(path);
        fit.block = &block;
        if (fit.Fit() != 1) {
            state.SkipWithError("fit failed");
            return;
        }
    }
    QCoor_Pr coor(path);
    if (coor.ReadRefFile() != 1) {
        state.SkipWithError("reference file does not read");
        return;
    }
    const TRefPolynomial poly = RefPolynomialOf(*coor.Block(), coor.Cubic());
    const double meridian = coor.Block()->AxialMeridian;
    const std::vector<double> pixels = QueryPixels(kConversions);
    std::vector<double> X(kConversions), Y(kConversions), B(kConversions), L(kConversions);
    for (int i = 0; i < kConversions; ++i)
        RefEvaluatePolynomial(poly, pixels[2 * size_t(i)], pixels[2 * size_t(i) + 1], X[size_t(i)],
                              Y[size_t(i)]);

    constexpr int kRounds = 5;
    double convert = 1e30, batch = 1e30, polynomial = 1e30, inverse = 1e30, inverseBatch = 1e30,
           search = 1e30;
    std::vector<double> converted(pixels.size());
    auto best = [](double& keep, Clock::time_point t0, Clock::time_point t1) {
        keep = std::min(keep, std::chrono::duration<double>(t1 - t0).count());
    };
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double sum = 0.0;
            const auto t0 = Clock::now();
            for (int i = 0; i < kConversions; ++i) {
                double out[2];
                coor.PixelToGeo(&pixels[2 * size_t(i)], out);
                sum += out[0] + out[1];
            }
            const auto t1 = Clock::now();
            coor.PixelToGeo(pixels.data(), converted.data(), kConversions);
            const auto t2 = Clock::now();
            for (int i = 0; i < kConversions; ++i) {
                double x, y;
                RefEvaluatePolynomial(poly, pixels[2 * size_t(i)], pixels[2 * size_t(i) + 1], x, y);
                sum += x + y;
            }
            const auto t3 = Clock::now();
            for (int i = 0; i < kConversions; ++i) {
                double b, l;
                GaussToGeoKras(X[size_t(i)], Y[size_t(i)], b, l, meridian);
                sum += l * kRefDegPerRad + b * kRefDegPerRad;
            }
            const auto t4 = Clock::now();
            GaussToGeoKras(X.data(), Y.data(), B.data(), L.data(), size_t(kConversions), meridian);
            const auto t5 = Clock::now();
            int32_t triangles = 0;
            for (int i = 0; i < kConversions; ++i)
                triangles += coor.FindTriangle(pixels[2 * size_t(i)], pixels[2 * size_t(i) + 1]);
            const auto t6 = Clock::now();
            sum += converted[0] + converted.back() + B[0] + L.back() + triangles;
            benchmark::DoNotOptimize(sum);
            best(convert, t0, t1);
            best(batch, t1, t2);
            best(polynomial, t2, t3);
            best(inverse, t3, t4);
            best(inverseBatch, t4, t5);
            best(search, t5, t6);
        }
    }
    // The checks, outside the time.
    int outside = 0;
    for (int i = 0; i < kConversions; ++i) {
        double one[2];
        coor.PixelToGeo(&pixels[2 * size_t(i)], one);
        if (std::memcmp(one, &converted[2 * size_t(i)], sizeof one) != 0) {
            state.SkipWithError("the many-point form differs from the one-point form");
            return;
        }
        if (coor.FindTriangle(pixels[2 * size_t(i)], pixels[2 * size_t(i) + 1]) >= 0) continue;
        ++outside;
        double b, l;
        GaussToGeoKras(X[size_t(i)], Y[size_t(i)], b, l, meridian);
        if (one[0] != l * kRefDegPerRad || one[1] != b * kRefDegPerRad) {
            state.SkipWithError("a point in no triangle does not convert to the polynomial's value");
            return;
        }
    }
    const double n = kConversions;
    state.counters["conversions_per_s"] = benchmark::Counter(n / convert);
    state.counters["x_polynomial"] = convert / polynomial;
    state.counters["x_floor"] = convert / (polynomial + inverse);
    state.counters["x_floor_batch"] = batch / (polynomial + inverseBatch);
    state.counters["convert_ns"] = convert / n * 1e9;
    state.counters["convert_batch_ns"] = batch / n * 1e9;
    state.counters["polynomial_ns"] = polynomial / n * 1e9;
    state.counters["inverse_ns"] = inverse / n * 1e9;
    state.counters["inverse_batch_ns"] = inverseBatch / n * 1e9;
    state.counters["search_ns"] = search / n * 1e9;
    state.counters["rest_ns"] = (convert - polynomial - inverse - search) / n * 1e9;
    state.counters["points_in_no_triangle"] = outside;
}
BENCHMARK(BM_PixelToGeo250)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Fit250Degree3(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("fit.itc");
    for (auto _ : state) {
        TRepPointBlock block = FullBlock();
        QBlock_Pr fit(path);
        fit.block = &block;
        if (fit.Fit() != 1) state.SkipWithError("fit failed");
    }
}
BENCHMARK(BM_Fit250Degree3)->Unit(benchmark::kMillisecond);

void BM_WriteRefFile250(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("write.itc");
    TRepPointBlock block = FullBlock();
    QBlock_Pr fit(path);
    fit.block = &block;
    if (fit.Fit() != 1) {
        state.SkipWithError("fit failed");
        return;
    }
    for (auto _ : state) {
        if (fit.WriteRefFile() != 1) state.SkipWithError("write failed");
    }
    state.counters["triangles"] = block.TriangleCount;
}
BENCHMARK(BM_WriteRefFile250)->Unit(benchmark::kMillisecond);

}  // namespace

// Speed of the geo-referencing core with a full block of 250 reference points.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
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

// One million conversions; the counter "x_polynomial" is their time over that of evaluating the fitted
// polynomial alone at the same pixels, measured in the same run; "x_polynomial_batch" the same for the
// conversion of all the pixels in one call. All three are timed by the thread's CPU time, in turns, and
// each figure is the best of its rounds, so that a machine busy with other work slows neither side of a
// ratio more than the other.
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
    const std::vector<double> pixels = QueryPixels(kConversions);
    constexpr int kRounds = 5;
    double convertSeconds = 1e30, polySeconds = 1e30, batchSeconds = 1e30;
    std::vector<double> converted(pixels.size());
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double sum = 0.0;
            const auto t0 = Clock::now();
            for (int i = 0; i < kConversions; ++i) {
                double out[2];
                coor.PixelToGeo(&pixels[2 * static_cast<size_t>(i)], out);
                sum += out[0] + out[1];
            }
            const auto t1 = Clock::now();
            for (int i = 0; i < kConversions; ++i) {
                double X, Y;
                RefEvaluatePolynomial(*coor.Block(), coor.Cubic(), pixels[2 * static_cast<size_t>(i)],
                                      pixels[2 * static_cast<size_t>(i) + 1], X, Y);
                sum += X + Y;
            }
            const auto t2 = Clock::now();
            coor.PixelToGeo(pixels.data(), converted.data(), kConversions);
            const auto t3 = Clock::now();
            sum += converted[0] + converted.back();
            benchmark::DoNotOptimize(sum);
            convertSeconds = std::min(convertSeconds, std::chrono::duration<double>(t1 - t0).count());
            polySeconds = std::min(polySeconds, std::chrono::duration<double>(t2 - t1).count());
            batchSeconds = std::min(batchSeconds, std::chrono::duration<double>(t3 - t2).count());
        }
    }
    state.counters["conversions_per_s"] = benchmark::Counter(kConversions / convertSeconds);
    state.counters["x_polynomial"] = convertSeconds / polySeconds;
    state.counters["x_polynomial_batch"] = batchSeconds / polySeconds;
}
BENCHMARK(BM_PixelToGeo250)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// Transparency and brightness of the map-list dock over one cached map image as large
// as the union of the screens (7680 x 2160, half of it drawn), step 30 and alpha 128.
// Each prints its time and its ratio to the floor: copying the same image once, row by
// row, measured in the same run.

#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "inspect/windowlayerrules.h"

namespace {

constexpr int kWidth = 7680;
constexpr int kHeight = 2160;

// A cached image as the renderer leaves it: background transparent white, drawn parts
// opaque; every other run of 64 pixels is drawn.
QImage MakeCache() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = (x / 64) % 2 ? qRgba((x * 7) & 0xFF, (y * 3) & 0xFF, 120, 255) : 0x00FFFFFFu;
    }
    return image;
}

const QImage& Cache() {
    static const QImage image = MakeCache();
    return image;
}

// The floor: the best of a few row-by-row copies of the image, in seconds.
double CopyFloorSeconds() {
    static const double floor = [] {
        const QImage& source = Cache();
        QImage target(kWidth, kHeight, QImage::Format_ARGB32);
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(target.scanLine(y), source.constScanLine(y), size_t(source.bytesPerLine()));
            benchmark::DoNotOptimize(target.constBits());
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return floor;
}

template <typename Change>
void Run(benchmark::State& state, Change change) {
    QImage image = Cache();
    image.detach();
    const double floor = CopyFloorSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        change(image);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["ratio_to_copy"] = total / double(state.iterations()) / floor;
    state.counters["Mpixel_per_s"] =
        benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_CopyFloor(benchmark::State& state) {
    const QImage& source = Cache();
    CopyFloorSeconds();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32);
    target.fill(0);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(target.scanLine(y), source.constScanLine(y), size_t(source.bytesPerLine()));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["floor_ms"] = CopyFloorSeconds() * 1e3;
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond);

void BM_Transparency128(benchmark::State& state) {
    Run(state, [](QImage& image) { ApplyTransparency(image, 128); });
}
BENCHMARK(BM_Transparency128)->Unit(benchmark::kMillisecond);

void BM_Brightness30(benchmark::State& state) {
    // Alternating signs keep the image from saturating over the iterations.
    int step = 30;
    Run(state, [&step](QImage& image) {
        ApplyBrightness(image, step);
        step = -step;
    });
}
BENCHMARK(BM_Brightness30)->Unit(benchmark::kMillisecond);

}  // namespace

// Speed and peak memory of the imaging layer: loading a large RGB LZW TIFF into the
// planes and the display image, against GDAL reading the same file into one buffer (the
// run checks that the loaded planes hold GDAL's pixels), and saving a transformed-size
// RGB image with alpha as TIFF and as BMP.
//
// TERVAN_BENCH_IMAGE_SIDE sets the loaded image's side (default 10000: 300 MB of pixels,
// large enough that the load streams its strips, small enough for the whole run's time).

#include <benchmark/benchmark.h>

#include <cpl_string.h>
#include <gdal.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "raster/imimage.h"
#include "raster/trastrimage.h"

namespace {

int LoadSide() {
    const char* v = std::getenv("TERVAN_BENCH_IMAGE_SIDE");
    const int side = v ? std::atoi(v) : 10000;
    return side > 0 ? side : 10000;
}

// Peak resident memory of the process in bytes since the last reset.
double PeakBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    return 0.0;
}
double ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    return 0.0;
}
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// The large RGB LZW TIFF, written once in strips of a smooth pattern.
const QString& BigTiff() {
    static const QString path = [] {
        GDALAllRegister();
        const QString file = Folder().filePath("big.tif");
        const int side = LoadSide();
        char** options = nullptr;
        options = CSLSetNameValue(options, "COMPRESS", "LZW");
        options = CSLSetNameValue(options, "BIGTIFF", "IF_SAFER");
        options = CSLSetNameValue(options, "PHOTOMETRIC", "RGB");
        GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), QFile::encodeName(file).constData(), side,
                                     side, 3, GDT_Byte, options);
        CSLDestroy(options);
        // Whole strips of all three bands at once: a compressed block is written once.
        const int rows = 256;
        std::vector<uint8_t> strip(size_t(side) * rows * 3);
        for (int y = 0; y < side; y += rows) {
            const int n = std::min(rows, side - y);
            for (int band = 0; band < 3; ++band)
                for (int r = 0; r < n; ++r)
                    for (int x = 0; x < side; ++x)
                        strip[(size_t(band) * rows + r) * side + x] =
                            uint8_t((x / 7 + (y + r) / 5) * (band + 1));
            if (GDALDatasetRasterIO(ds, GF_Write, 0, y, side, n, strip.data(), side, n, GDT_Byte, 3, nullptr,
                                    1, side, side * rows) != CE_None)
                std::abort();
        }
        GDALClose(ds);
        return file;
    }();
    return path;
}

// GDAL reading the file into one pixel-interleaved buffer: the reference, in seconds.
double GdalReferenceSeconds(double* peak) {
    static double seconds = 0.0, peakBytes = 0.0;
    if (seconds == 0.0) {
        const QString& file = BigTiff();
        ResetPeak();
        const double before = ResidentBytes();
        const auto t0 = std::chrono::steady_clock::now();
        GDALDatasetH ds = GDALOpen(QFile::encodeName(file).constData(), GA_ReadOnly);
        const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
        std::vector<uint8_t> buffer(size_t(w) * size_t(h) * 3);
        if (GDALDatasetRasterIO(ds, GF_Read, 0, 0, w, h, buffer.data(), w, h, GDT_Byte, 3, nullptr, 3, 3 * w,
                                1) != CE_None)
            std::abort();
        GDALClose(ds);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        peakBytes = PeakBytes() - before;
    }
    *peak = peakBytes;
    return seconds;
}

void BM_LoadLargeRgbTiff(benchmark::State& state) {
    const QString& file = BigTiff();
    double gdalPeak = 0.0;
    const double gdalSeconds = GdalReferenceSeconds(&gdalPeak);
    double seconds = 0.0, peak = 0.0, held = 0.0;
    for (auto _ : state) {
        ResetPeak();
        const double before = ResidentBytes();
        const auto t0 = std::chrono::steady_clock::now();
        TRastrImage loader;
        if (loader.Load(file) != 1) {
            state.SkipWithError("the image did not load");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        peak = std::max(peak, PeakBytes() - before);
        // What the two images hold, whatever the allocator kept resident from before.
        held = double(loader.ImImagePtr()->data.size()) + double(loader.Image()->sizeInBytes());
    }
    // The loaded planes hold GDAL's pixels: every 97th row compared whole (planes keep
    // the bottom row first).
    {
        TRastrImage loader;
        if (loader.Load(file) != 1) {
            state.SkipWithError("the image did not load");
            return;
        }
        const ImImage& im = *loader.ImImagePtr();
        GDALDatasetH ds = GDALOpen(QFile::encodeName(file).constData(), GA_ReadOnly);
        const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
        if (im.width != w || im.height != h || im.ColorPlanes() != 3) {
            GDALClose(ds);
            state.SkipWithError("the loaded image's size differs from GDAL's");
            return;
        }
        std::vector<uint8_t> row(static_cast<size_t>(w));
        long long differing = 0;
        for (int r = 0; r < h; r += 97)
            for (int b = 0; b < 3; ++b) {
                if (GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Read, 0, r, w, 1, row.data(), w, 1,
                                 GDT_Byte, 0, 0) != CE_None)
                    std::abort();
                const uint8_t* ours =
                    im.data.data() + size_t(b) * im.PlaneSize() + size_t(h - 1 - r) * size_t(w);
                for (int x = 0; x < w; ++x) differing += ours[x] != row[size_t(x)];
            }
        GDALClose(ds);
        state.counters["differing_samples"] = double(differing);
        if (differing != 0) {
            state.SkipWithError("the loaded pixels differ from GDAL's");
            return;
        }
    }
    const double mean = seconds / double(std::max<int64_t>(1, state.iterations()));
    state.counters["megapixels_per_s"] = double(LoadSide()) * LoadSide() / 1e6 / mean;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["images_MB"] = held / 1e6;
    state.counters["gdal_one_buffer_s"] = gdalSeconds;
    state.counters["gdal_peak_MB"] = gdalPeak / 1e6;
    state.counters["time_ratio_to_gdal"] = mean / gdalSeconds;
    state.counters["memory_ratio_to_gdal"] = gdalPeak > 0 ? peak / gdalPeak : 0.0;
}
BENCHMARK(BM_LoadLargeRgbTiff)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A transformed-size RGB image with its alpha plane (the outer field transparent).
const ImImage& OutputImage() {
    static const std::shared_ptr<ImImage> im = [] {
        auto image = ImImageCreate(10000, 8000, kImRGB);
        ImImageAddAlpha(*image);
        for (int p = 0; p < 4; ++p) {
            uint8_t* plane = image->Plane(p);
            for (size_t i = 0; i < image->PlaneSize(); ++i)
                plane[i] = p == 3 ? ((i % 10000) < 300 ? 0 : 255) : uint8_t((i / 13 + i / 10000) * (p + 1));
        }
        return image;
    }();
    return *im;
}

void BM_SaveTransformed(benchmark::State& state, const char* format, const char* name) {
    const ImImage& im = OutputImage();
    const QString file = Folder().filePath(QString::fromLatin1(name));
    for (auto _ : state)
        if (ImFileSave(file, format, im) != 1) {
            state.SkipWithError("the image was not written");
            break;
        }
    state.counters["megapixels_per_s"] = benchmark::Counter(
        double(im.width) * im.height / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(QFile(file).size()) / 1e6;
    QFile::remove(file);
}
BENCHMARK_CAPTURE(BM_SaveTransformed, Tiff, "TIFF", "out.tif")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveTransformed, Bmp, "BMP", "out.bmp")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

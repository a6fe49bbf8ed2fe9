// Speed of the raster-map transformation, as a ratio to gdalwarp (first-order polynomial,
// bilinear, the same points, pixel size and extent) measured in the same run, and the
// peak memory of the largest case (this process's, and gdalwarp's as /usr/bin/time
// measures it when that is installed). The two images are compared pixel by pixel on
// every tenth row (the first band, where gdalwarp's alpha covers the pixel): the
// transformation's own triangle corrections move pixels by about a pixel against
// gdalwarp's plain polynomial, which changes pixels only where the test pattern jumps
// (it wraps from 255 to 0): at most 2 % of the pixels may differ by more than 4 levels.

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <sys/resource.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geodesy/projections.h"
#include "raster/imimage.h"
#include "raster/qblock_pr.h"
#include "raster/qrastr_map.h"

namespace {

struct Case {
    int width, height;
    int32_t colorSpace;
    int controls;
};

struct Sheet {
    TRepPointBlock block{};
    std::vector<double> e, n;  // plane coordinates of the points, for the GCPs
    double minE = 1e300, minN = 1e300, maxE = -1e300, maxN = -1e300;
};

// A sheet from 27.0 to 27.5 E and 54.0 to 54.3333 N over the whole image, turned a
// little, with control points a pixel or so off the affine.
Sheet MakeSheet(const Case& c) {
    Sheet s;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0.02, 0.98), noise(-1.0, 1.0);
    const double L0 = 27.0 / kRefDegPerRad;
    const double frame[4][2] = {{27.0, 54.3333333}, {27.5, 54.3333333}, {27.5, 54.0}, {27.0, 54.0}};
    auto project = [&](double lon, double lat, double& e, double& n) {
        GeoToGaussKras(lat / kRefDegPerRad, lon / kRefDegPerRad, L0, e, n);
    };
    double e0, n0, e1, n1;
    project(27.0, 54.3333333, e0, n0);
    project(27.5, 54.0, e1, n1);
    const double sx = (c.width - 40) / (e1 - e0), sy = (c.height - 40) / (n0 - n1), theta = 0.01;
    auto toPixel = [&](double e, double n, double& x, double& y) {
        const double a = (e - e0) * sx, b = (n0 - n) * sy;
        x = 20 + std::cos(theta) * a - std::sin(theta) * b;
        y = 20 + std::sin(theta) * a + std::cos(theta) * b;
    };
    int i = 0;
    auto add = [&](double lon, double lat, bool jitter) {
        double e, n, x, y;
        project(lon, lat, e, n);
        toPixel(e, n, x, y);
        s.block.SrcX[i] = x + (jitter ? noise(gen) : 0.0);
        s.block.SrcY[i] = y + (jitter ? noise(gen) : 0.0);
        s.block.DstX[i] = lon;
        s.block.DstY[i] = lat;
        s.e.push_back(e);
        s.n.push_back(n);
        ++i;
    };
    for (const auto& f : frame) add(f[0], f[1], false);
    for (int k = 0; k < c.controls; ++k) add(27.0 + 0.5 * u(gen), 54.0 + 0.3333333 * u(gen), true);
    for (int k = 0; k < 4; ++k) {
        s.minE = std::min(s.minE, s.e[k]), s.maxE = std::max(s.maxE, s.e[k]);
        s.minN = std::min(s.minN, s.n[k]), s.maxN = std::max(s.maxN, s.n[k]);
    }
    TRepPointBlock& b = s.block;
    b.PointCount = i;
    b.Degree = 1;
    b.AxialMeridian = L0;
    b.Resolution = 70.0;
    b.Direction = '1';
    b.GeoFlag = '1';
    b.OuterField = '1';
    b.ImageKind = 'R';
    b.FramePointCount = 4;
    return s;
}

std::shared_ptr<ImImage> MakeImage(const Case& c) {
    auto im = ImImageCreate(c.width, c.height, c.colorSpace);
    if (!im) return im;
    for (int p = 0; p < im->ColorPlanes(); ++p) {
        uint8_t* plane = im->Plane(p);
        for (int r = 0; r < c.height; ++r)
            for (int col = 0; col < c.width; ++col)
                plane[static_cast<size_t>(r) * c.width + col] =
                    static_cast<uint8_t>((col * (p + 1) + r * 3) >> 3);
    }
    return im;
}

// The share of the compared pixels of the first band that differ by more than 4 levels
// between two images of the same grid, on every tenth row, where the reference's last
// band (gdalwarp's alpha) covers the pixel whole; -1 when they cannot be compared.
double DifferingShare(const QString& ours, const QString& reference, long long* compared) {
    GDALAllRegister();
    GDALDatasetH a = GDALOpen(QFile::encodeName(ours).constData(), GA_ReadOnly);
    GDALDatasetH b = GDALOpen(QFile::encodeName(reference).constData(), GA_ReadOnly);
    double share = -1.0;
    *compared = 0;
    if (a && b && GDALGetRasterXSize(a) == GDALGetRasterXSize(b) &&
        GDALGetRasterYSize(a) == GDALGetRasterYSize(b) && GDALGetRasterCount(b) >= 2) {
        const int w = GDALGetRasterXSize(a), h = GDALGetRasterYSize(a);
        std::vector<uint8_t> va(static_cast<size_t>(w)), vb(va.size()), alpha(va.size());
        auto read = [&](GDALDatasetH ds, int band, int row, std::vector<uint8_t>& out) {
            return GDALRasterIO(GDALGetRasterBand(ds, band), GF_Read, 0, row, w, 1, out.data(), w, 1,
                                GDT_Byte, 0, 0) == CE_None;
        };
        long long differing = 0;
        bool ok = true;
        for (int row = 0; row < h && ok; row += 10) {
            ok = read(a, 1, row, va) && read(b, 1, row, vb) && read(b, GDALGetRasterCount(b), row, alpha);
            for (int x = 0; x < w && ok; ++x) {
                if (alpha[size_t(x)] != 255) continue;
                ++*compared;
                differing += std::abs(int(va[size_t(x)]) - int(vb[size_t(x)])) > 4;
            }
        }
        if (ok && *compared > 0) share = double(differing) / double(*compared);
    }
    if (a) GDALClose(a);
    if (b) GDALClose(b);
    return share;
}

double PeakMegabytes(int who) {
    rusage u{};
    getrusage(who, &u);  // kilobytes
    return u.ru_maxrss / 1024.0;
}

void RunCase(benchmark::State& state, const Case& c) {
    QTemporaryDir dir;
    Sheet sheet = MakeSheet(c);
    {
        QBlock_Pr fit(dir.filePath("sheet.itc"));
        fit.block = &sheet.block;
        if (fit.Fit() != 1) {
            state.SkipWithError("fit failed");
            return;
        }
    }
    auto image = MakeImage(c);
    if (!image || ImFileSave(dir.filePath("src.tif"), "TIFF", *image) != 1) {
        state.SkipWithError("source not made");
        return;
    }
    QStringList translate = {"-q", "-of", "VRT"};
    for (size_t i = 0; i < sheet.e.size(); ++i)
        translate << "-gcp" << QString::number(sheet.block.SrcX[i], 'f', 6)
                  << QString::number(sheet.block.SrcY[i], 'f', 6) << QString::number(sheet.e[i], 'f', 3)
                  << QString::number(sheet.n[i], 'f', 3);
    translate << dir.filePath("src.tif") << dir.filePath("gcp.vrt");
    if (QProcess::execute("gdal_translate", translate) != 0) {
        state.SkipWithError("gdal_translate does not run");
        return;
    }

    using Clock = std::chrono::steady_clock;
    double ours = 0.0, gdal = 0.0, pixelSize = 0.0, gdalPeak = 0.0;
    for (auto _ : state) {
        QFile::remove(dir.filePath("T.tif"));
        const auto t0 = Clock::now();
        std::shared_ptr<ImImage> result;
        QRastr_Map transform(dir.filePath("sheet.itc"));
        const int r = transform.Transform(*image, result, dir.filePath("T.tif"));
        const auto t1 = Clock::now();
        if (r != 1) {
            state.SkipWithError("transformation failed");
            return;
        }
        pixelSize = transform.PixelSize();
        const int W = result->width, H = result->height;
        result.reset();
        QFile::remove(dir.filePath("W.tif"));
        const QString P = QString::number(pixelSize, 'f', 5);
        const QStringList warp = {"-q",
                                  "-order",
                                  "1",
                                  "-r",
                                  "bilinear",
                                  "-dstalpha",
                                  "-co",
                                  "COMPRESS=LZW",
                                  "-co",
                                  "BIGTIFF=IF_SAFER",
                                  "-tr",
                                  P,
                                  P,
                                  "-te",
                                  QString::number(sheet.minE, 'f', 6),
                                  QString::number(sheet.minN, 'f', 6),
                                  QString::number(sheet.minE + W * pixelSize, 'f', 6),
                                  QString::number(sheet.minN + H * pixelSize, 'f', 6),
                                  dir.filePath("gcp.vrt"),
                                  dir.filePath("W.tif")};
        const bool timed = QFile::exists("/usr/bin/time");
        const QString memory = dir.filePath("warp.mem");
        const auto t2 = Clock::now();
        const int g = timed ? QProcess::execute("/usr/bin/time",
                                                QStringList{"-f", "%M", "-o", memory, "gdalwarp"} + warp)
                            : QProcess::execute("gdalwarp", warp);
        const auto t3 = Clock::now();
        QFile mem(memory);
        if (timed && mem.open(QIODevice::ReadOnly)) gdalPeak = mem.readAll().trimmed().toDouble() / 1024.0;
        if (g != 0) {
            state.SkipWithError("gdalwarp failed");
            return;
        }
        ours += std::chrono::duration<double>(t1 - t0).count();
        gdal += std::chrono::duration<double>(t3 - t2).count();
    }
    long long compared = 0;
    const double share = DifferingShare(dir.filePath("T.tif"), dir.filePath("W.tif"), &compared);
    state.counters["differing_share"] = share;
    state.counters["pixels_compared"] = double(compared);
    if (!(share >= 0.0 && share <= 0.02)) {
        const std::string why = "the image differs from gdalwarp's: " + std::to_string(100.0 * share) +
                                " % of the pixels by more than 4 levels";
        state.SkipWithError(why.c_str());
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["gdalwarp_s"] = gdal / n;
    state.counters["x_gdalwarp"] = ours / gdal;
    state.counters["points"] = sheet.block.PointCount;
    state.counters["peak_MB"] = PeakMegabytes(RUSAGE_SELF);
    state.counters["gdalwarp_peak_MB"] = gdalPeak;
}

// Sheets of 5000 x 4000 pixels and a grey one of 8000 x 8000: large enough that both
// sides stream their rows, small enough for the whole run's time.
void BM_RgbSheet24Points(benchmark::State& state) {
    RunCase(state, {5000, 4000, kImRGB, 20});
}
void BM_RgbSheet250Points(benchmark::State& state) {
    RunCase(state, {5000, 4000, kImRGB, 246});
}
// Run last: its peak memory is the process's.
void BM_GreySheet8000(benchmark::State& state) {
    RunCase(state, {8000, 8000, kImGray, 20});
}

BENCHMARK(BM_RgbSheet24Points)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RgbSheet250Points)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GreySheet8000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Speed of the photo transformation: a 5000 x 5000 RGB photo bound by 40 control points,
// resampled at the proposed resolution and written as TIFF, against gdalwarp (first-order
// polynomial of the same points, bilinear, LZW) on the same pixels in the same run. The
// two results must cover as many pixels (within 2 %) with the same mean value in each
// band (within 2 levels), counted where each one's alpha says the photo is.
//
// TERVAN_BENCH_PHOTO_SIDE sets the photo's side (default 5000).

#include <benchmark/benchmark.h>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "geodesy/projections.h"
#include "raster/imimage.h"
#include "raster/qblock_pr.h"
#include "raster/qtransfrm.h"
#include "raster/trepointblock.h"

namespace {

int PhotoSide() {
    const char* v = std::getenv("TERVAN_BENCH_PHOTO_SIDE");
    const int side = v ? std::atoi(v) : 5000;
    return side > 0 ? side : 5000;
}

constexpr double kMeridianDeg = 39.0;
constexpr double kTurn = 0.3;   // the photo's own turn against the grid, radians
constexpr double kPixel = 0.5;  // metres

// Ground of a pixel: 0.5 m a pixel, turned, about 90 km west of the axial meridian.
void Ground(double x, double y, double& e, double& n) {
    e = -90000.0 + kPixel * (std::cos(kTurn) * x + std::sin(kTurn) * y);
    n = 6100000.0 + kPixel * (std::sin(kTurn) * x - std::cos(kTurn) * y);
}

struct Photo {
    QTemporaryDir dir;
    int side = PhotoSide();
    std::shared_ptr<ImImage> image;
    QString itc;
    // The control points: pixel, then plane easting and northing as the fit sees them.
    std::vector<double> px, py, pe, pn;
};

Photo& ThePhoto() {
    static Photo* photo = [] {
        auto* p = new Photo;
        const int s = p->side;
        p->image = ImImageCreate(s, s, kImRGB);
        for (int b = 0; b < 3; ++b) {
            uint8_t* plane = p->image->Plane(b);
            for (int r = 0; r < s; ++r)
                for (int c = 0; c < s; ++c)
                    plane[size_t(r) * size_t(s) + size_t(c)] = uint8_t((c / 7 + r / 5) * (b + 1));
        }
        auto block = std::make_unique<TRepPointBlock>();
        *block = TRepPointBlock{};
        int i = 0;
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 8; ++gx, ++i) {
                const double x = s * gx / 7.0, y = s * gy / 4.0;
                double e = 0, n = 0, B = 0, L = 0;
                Ground(x, y, e, n);
                GaussToGeoKras(e, n, B, L, kMeridianDeg / kRefDegPerRad);
                block->SrcX[i] = x;
                block->SrcY[i] = y;
                block->DstX[i] = L * kRefDegPerRad;
                block->DstY[i] = B * kRefDegPerRad;
                // The plane position the transformation itself projects the point to.
                GeoToGaussKras(B, L, kMeridianDeg / kRefDegPerRad, e, n);
                p->px.push_back(x), p->py.push_back(y), p->pe.push_back(e), p->pn.push_back(n);
            }
        block->PointCount = i;
        block->FramePointCount = int16_t(i);
        block->Degree = 1;
        block->Direction = '1';
        block->GeoFlag = '1';
        block->ImageKind = 'S';
        block->OuterField = '1';
        block->AxialMeridian = kMeridianDeg / kRefDegPerRad;
        p->itc = p->dir.filePath("photo.itc");
        QBlock_Pr fit(p->itc);
        fit.block = block.get();
        if (fit.Fit() != 1) std::abort();
        return p;
    }();
    return *photo;
}

double ProposedResolution() {
    QTransfrm t(ThePhoto().itc);
    double proposal = 0;
    if (t.ProposeResolution(*ThePhoto().image, proposal) != 1) std::abort();
    return proposal;
}

// gdalwarp on the same pixels (an in-memory dataset with the control points): seconds.
double GdalwarpSeconds(double resolution) {
    static double seconds = 0.0;
    if (seconds > 0.0) return seconds;
    GDALAllRegister();
    Photo& p = ThePhoto();
    const int s = p.side;
    GDALDatasetH src = GDALCreate(GDALGetDriverByName("MEM"), "", s, s, 3, GDT_Byte, nullptr);
    // Rows from the top, as GDAL has them; the image stores them from the bottom.
    for (int b = 0; b < 3; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(src, b + 1);
        for (int r = 0; r < s; ++r) {
            const uint8_t* from = p.image->Plane(b) + size_t(s - 1 - r) * size_t(s);
            if (GDALRasterIO(band, GF_Write, 0, r, s, 1, const_cast<uint8_t*>(from), s, 1, GDT_Byte, 0, 0) !=
                CE_None)
                std::abort();
        }
    }
    std::vector<GDAL_GCP> gcps(p.px.size());
    GDALInitGCPs(int(gcps.size()), gcps.data());
    for (size_t i = 0; i < gcps.size(); ++i) {
        gcps[i].dfGCPPixel = p.px[i];
        gcps[i].dfGCPLine = p.py[i];
        gcps[i].dfGCPX = p.pe[i];
        gcps[i].dfGCPY = p.pn[i];
    }
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromProj4(srs,
                       "+proj=tmerc +lat_0=0 +lon_0=39 +k=1 +x_0=0 +y_0=0 +ellps=krass +units=m +no_defs");
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetGCPs(src, int(gcps.size()), gcps.data(), wkt);
    const std::string tr = std::to_string(resolution);
    const char* args[] = {"-order",   "1",         "-r",  "bilinear",     "-tr",        tr.c_str(),
                          tr.c_str(), "-dstalpha", "-co", "COMPRESS=LZW", "-overwrite", nullptr};
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(const_cast<char**>(args), nullptr);
    const QByteArray out = QFile::encodeName(p.dir.filePath("gdalwarp.tif"));
    const auto t0 = std::chrono::steady_clock::now();
    int usageError = 0;
    GDALDatasetH dst = GDALWarp(out.constData(), nullptr, 1, &src, options, &usageError);
    if (!dst) std::abort();
    GDALClose(dst);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    GDALWarpAppOptionsFree(options);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    GDALDeinitGCPs(int(gcps.size()), gcps.data());
    GDALClose(src);
    return seconds;
}

// The pixels a result covers (its alpha above zero) and the mean of each colour band
// over them; false when the file does not open or has no alpha band.
bool Coverage(const QString& file, double* pixels, double means[3]) {
    GDALDatasetH ds = GDALOpen(QFile::encodeName(file).constData(), GA_ReadOnly);
    if (!ds) return false;
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds), bands = GDALGetRasterCount(ds);
    bool ok = bands >= 4;
    double sum[3] = {0, 0, 0}, count = 0;
    std::vector<uint8_t> rows[4];
    for (int r = 0; r < h && ok; ++r) {
        for (int b = 0; b < 4 && ok; ++b) {
            rows[b].resize(size_t(w));
            ok = GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Read, 0, r, w, 1, rows[b].data(), w, 1,
                              GDT_Byte, 0, 0) == CE_None;
        }
        for (int x = 0; x < w && ok; ++x) {
            if (rows[3][size_t(x)] == 0) continue;
            ++count;
            for (int b = 0; b < 3; ++b) sum[b] += rows[b][size_t(x)];
        }
    }
    GDALClose(ds);
    *pixels = count;
    for (int b = 0; b < 3; ++b) means[b] = count > 0 ? sum[b] / count : 0.0;
    return ok && count > 0;
}

void BM_PhotoTransform(benchmark::State& state) {
    Photo& p = ThePhoto();
    const double r = ProposedResolution();
    const double gdal = GdalwarpSeconds(r);
    double seconds = 0.0;
    int64_t outPixels = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QTransfrm t(p.itc);
        double proposal = 0;
        std::shared_ptr<ImImage> out;
        if (t.ProposeResolution(*p.image, proposal) != 1 || t.TryOutputSize(*p.image, out, r) != 1 ||
            t.Transform(*p.image, out, p.dir.filePath("T.tif"), r) != 1) {
            state.SkipWithError("the transformation failed");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        outPixels = int64_t(out->width) * out->height;
    }
    double ourPixels = 0, theirPixels = 0, ourMeans[3], theirMeans[3];
    if (!Coverage(p.dir.filePath("T.tif"), &ourPixels, ourMeans) ||
        !Coverage(p.dir.filePath("gdalwarp.tif"), &theirPixels, theirMeans)) {
        state.SkipWithError("a result does not read back with its alpha");
        return;
    }
    double worstMean = 0.0;
    for (int b = 0; b < 3; ++b) worstMean = std::max(worstMean, std::fabs(ourMeans[b] - theirMeans[b]));
    const double pixelRatio = ourPixels / theirPixels;
    state.counters["covered_ratio_to_gdalwarp"] = pixelRatio;
    state.counters["largest_mean_difference"] = worstMean;
    if (!(std::fabs(pixelRatio - 1.0) <= 0.02 && worstMean <= 2.0)) {
        state.SkipWithError("the result differs from gdalwarp's");
        return;
    }
    const double mean = seconds / double(std::max<int64_t>(1, state.iterations()));
    state.counters["resolution_m"] = r;
    state.counters["output_megapixels"] = double(outPixels) / 1e6;
    state.counters["megapixels_per_s"] = double(outPixels) / 1e6 / mean;
    state.counters["gdalwarp_s"] = gdal;
    state.counters["time_ratio_to_gdalwarp"] = mean / gdal;
}
BENCHMARK(BM_PhotoTransform)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

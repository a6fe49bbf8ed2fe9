/*
 * Converts height rasters that GDAL can open into matrix files: a 256-byte header followed by one
 * 32-bit float per cell. The folder pass registers the GDAL drivers, sorts the files and hands
 * each candidate to the single conversion, which therefore needs registered drivers when called on
 * its own. That one checks the grid and the plane system, reads band 1 into memory, builds the
 * whole file in a buffer and only then writes it. A raster that does not fit is logged with its
 * reason, and the pass goes on to the next.
 */
#include "formmtr.h"

#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "geodesy/projections.h"
#include "model/bytecodec.h"
#include "terrain/matrixbuildlog.h"

namespace formmtr {
namespace {

namespace words = matrixbuildlog;

// Marks cells without a height in the output. A float holds it exactly, so the plain comparison in
// ConvertRaster works; a source cell with this very value also counts as empty.
constexpr double kNoData = -32768.0;

// Filled by SystemOf and usable only when that returned true; after a refusal some fields may be
// set already.
struct System {
    int ellipsoid = 0;   // 1 Krassowsky, 9 WGS-84
    int projection = 0;  // 1 Gauss-Kruger, 15 UTM
    double axial = 0.0;  // radians
    double falseEasting = 0.0, falseNorthing = 0.0;
};

// The limit itself counts as near. A NaN on either side gives false, so the checks built on this
// refuse it.
bool Near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// The plane system of a raster's spatial reference; false (reason given) when it is
// not one a matrix can carry.
bool SystemOf(const char* wkt, System& s, std::string& why) {
    if (!wkt || !*wkt) {
        why = words::kNoSystem;
        return false;
    }
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs.importFromWkt(wkt) != OGRERR_NONE) {
        why = words::kSystemUnknown;
        return false;
    }
    const char* method = srs.GetAttrValue("PROJECTION");
    // The null test has to come before std::string is built from the pointer.
    if (!srs.IsProjected() || !method || std::string(method) != SRS_PT_TRANSVERSE_MERCATOR) {
        why = words::kNotTransverseMercator;
        return false;
    }
    const double a = srs.GetSemiMajor(), invf = srs.GetInvFlattening();
    // Both size and flattening must agree. GRS 80 has the radius of WGS-84, but its 298.257222101
    // differs by about 1.5e-6 and is refused.
    if (Near(a, 6378245.0, 0.5) && Near(invf, 298.3, 1e-6))
        s.ellipsoid = 1;
    else if (Near(a, 6378137.0, 0.5) && Near(invf, 298.257223563, 1e-6))
        s.ellipsoid = 9;
    else {
        why = words::kEllipsoid;
        return false;
    }
    const double k = srs.GetNormProjParm(SRS_PP_SCALE_FACTOR, 1.0);
    if (Near(k, 1.0, 1e-9))
        s.projection = 1;
    else if (Near(k, 0.9996, 1e-9))
        s.projection = 15;
    else {
        why = words::kScaleFactor;
        return false;
    }
    if (!Near(srs.GetNormProjParm(SRS_PP_LATITUDE_OF_ORIGIN, 0.0), 0.0, 1e-9)) {
        why = words::kLatitudeOfOrigin;
        return false;
    }
    // The cell size and the coordinates go into the header as metres without conversion.
    if (srs.GetLinearUnits() != 1.0) {
        why = words::kUnits;
        return false;
    }
    // The parameter is in degrees: 39 becomes about 0.6807.
    s.axial = srs.GetNormProjParm(SRS_PP_CENTRAL_MERIDIAN, 0.0) / kDegPerRad;
    s.falseEasting = srs.GetNormProjParm(SRS_PP_FALSE_EASTING, 0.0);
    s.falseNorthing = srs.GetNormProjParm(SRS_PP_FALSE_NORTHING, 0.0);
    return true;
}

// Writes two ASCII digits without a terminator: 9 becomes "09", 15 becomes "15".
void PutDigits(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>('0' + (v / 10) % 10);
    p[1] = static_cast<unsigned char>('0' + v % 10);
}

}  // namespace

// Every check and the whole buffer come before the first write, and `out` itself changes only with
// the final rename. A refusal leaves an earlier matrix as it was.
bool ConvertRaster(const std::string& raster, const std::string& out, const Log& log) {
    const std::string name = std::filesystem::path(raster).filename().string();
    auto skip = [&](const std::string& why) {
        log(words::kSkipped + name + ": " + why);
        return false;
    };
    // Files that are no rasters are expected in a folder, so GDAL's own messages are silenced, but
    // only while opening.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    std::unique_ptr<GDALDataset> ds(GDALDataset::Open(raster.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    CPLPopErrorHandler();
    if (!ds) return skip(words::kNotRaster);
    if (ds->GetRasterCount() < 1) return skip(words::kNoBand);
    const int columns = ds->GetRasterXSize(), rows = ds->GetRasterYSize();
    // The header keeps both counts in 16 bits, hence 65535.
    if (rows < 2 || columns < 2 || rows > 65535 || columns > 65535) return skip(words::kGridSize);
    double gt[6];
    if (ds->GetGeoTransform(gt) != CE_None) return skip(words::kNoGeotransform);
    // The two zero terms rule out rotation. The negated comparisons also refuse NaN.
    if (gt[2] != 0.0 || gt[4] != 0.0 || !(gt[1] > 0.0) || !(gt[5] < 0.0)) return skip(words::kNotNorthUp);
    const double cell = gt[1];
    if (!Near(cell, -gt[5], 1e-6 * cell)) return skip(words::kNotSquare);
    if (!Near(cell, std::round(cell), 1e-6) || cell < 1.0 || cell > 65535.0)
        return skip(words::kCellNotWhole);
    System sys;
    std::string why;
    if (!SystemOf(ds->GetProjectionRef(), sys, why)) return skip(why);

    GDALRasterBand* band = ds->GetRasterBand(1);
    int hasNoData = 0;
    const double noData = band->GetNoDataValue(&hasNoData);
    std::vector<float> values;
    try {
        // Widened before multiplying: 65535 x 65535 does not fit a 32-bit int.
        values.resize(size_t(rows) * size_t(columns));
    } catch (const std::bad_alloc&) {
        return skip(words::kTooLarge);
    }
    if (band->RasterIO(GF_Read, 0, 0, columns, rows, values.data(), columns, rows, GDT_Float32, 0, 0) != CE_None)
        return skip(words::kCellsUnread);

    // Node (0, 0) is the centre of the north-west cell; plane coordinates without the
    // false easting and northing, as the matrices keep them.
    const double x1 = gt[0] + cell / 2.0 - sys.falseEasting;
    const double y2 = gt[3] - cell / 2.0 - sys.falseNorthing;
    // Centres are one cell apart, so the span has one step fewer than there are columns.
    const double x2 = x1 + double(columns - 1) * cell;
    const double y1 = y2 - double(rows - 1) * cell;

    std::vector<unsigned char> bytes;
    try {
        // Zero-filled, so header fields not set below read as 0.
        bytes.assign(256 + values.size() * 4, 0);
    } catch (const std::bad_alloc&) {
        return skip(words::kTooLarge);
    }
    // Start values the wrong way round: if no cell has a height, high stays below low and the
    // raster is refused further down.
    double high = -std::numeric_limits<double>::infinity(), low = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < values.size(); ++i) {
        double v = values[i];
        // The tolerance grows with the marker: for -9999 it is about 0.00001.
        if (!std::isfinite(v) || (hasNoData && Near(v, noData, 1e-9 * std::max(1.0, std::fabs(noData))))) v = kNoData;
        if (v != kNoData) {
            high = std::max(high, v);
            low = std::min(low, v);
        }
        bytecodec::PutF32(&bytes[256 + 4 * i], float(v));
    }
    if (!(high >= low)) return skip(words::kNoHeight);

    using namespace bytecodec;
    unsigned char* h = bytes.data();
    const char tag[] = "FORMMTR RELIEF";
    // Copies the 14 letters without the terminating zero.
    std::copy(tag, tag + sizeof tag - 1, h);
    PutI32(h + 20, 1);
    const char digits[] = {'2', '1', '3', '1', '1', '6'};  // float cells, no-data -32768
    std::copy(digits, digits + 6, h + 24);
    PutU16(h + 30, uint16_t(std::lround(cell)));
    PutU16(h + 32, uint16_t(rows));
    PutU16(h + 34, uint16_t(columns));
    PutDigits(h + 44, sys.ellipsoid);
    PutDigits(h + 46, sys.projection);
    PutF32(h + 48, float(high));
    PutF32(h + 52, float(low));
    // Two geodetic points on the southern edge: the west and the east corner. Their
    // equal northings orient the slope indicator's rose with north up.
    double b = 0.0, l = 0.0;
    GaussToGeo(x1, y1, b, l, sys.axial, sys.ellipsoid, sys.projection);
    PutF64(h + 56, b);
    PutF64(h + 64, l);
    GaussToGeo(x2, y1, b, l, sys.axial, sys.ellipsoid, sys.projection);
    PutF64(h + 104, b);
    PutF64(h + 112, l);
    PutF64(h + 120, sys.axial);
    PutF64(h + 144, x1);
    PutF64(h + 152, y1);
    PutF64(h + 160, x2);
    PutF64(h + 168, y2);

    // Written under another name first, so an interrupted run cannot leave half a matrix under the
    // final one. The inner block closes the stream before the rename.
    const std::string partial = out + ".part";
    {
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        if (!f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
            std::remove(partial.c_str());
            return skip(words::kCannotWrite + out);
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, out, ec);
    if (ec) {
        std::remove(partial.c_str());
        return skip(words::kCannotWrite + out);
    }
    log(words::kBuilt + std::filesystem::path(out).filename().string() + " from " + name + ": " + std::to_string(rows) +
        " x " + std::to_string(columns) + " cells of " + std::to_string(std::lround(cell)) + " m");
    return true;
}

// Returns the number of matrices built, or -1 when the folder cannot be read.
int ConvertFolder(const std::string& folder, const Log& log) {
    GDALAllRegister();
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    if (ec) {
        log(words::kNoFolder + folder);
        return -1;
    }
    // Makes the order of work and log repeatable. Rasters that differ only in extension share one
    // output name, and the later one replaces the earlier.
    std::sort(files.begin(), files.end());
    int built = 0;
    for (const auto& path : files) {
        std::string ext = path.extension().string();
        // Through unsigned char, because tolower is undefined for negative values, which bytes of
        // non-Latin names can be.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // The program's own files (the map window's overview picture among them) and
        // what GDAL keeps beside a raster are no rasters.
        std::string name = path.filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        const std::string overview = "_tmp_nav.png";
        // The length test guards the subtraction, which would wrap round for a name shorter than
        // the suffix.
        if (ext == ".mvr" || ext == ".mvm" || ext == ".log" || ext == ".part" || ext == ".xml" || ext == ".prj" ||
            ext == ".tfw" || ext == ".aux" || ext == ".ovr" ||
            (name.size() >= overview.size() && name.compare(name.size() - overview.size(), overview.size(), overview) == 0))
            continue;
        std::filesystem::path out = path;
        out.replace_extension(".mvr");
        if (ConvertRaster(path.string(), out.string(), log)) ++built;
    }
    log(words::kCount + std::to_string(built));
    GDALDestroyDriverManager();
    return built;
}

}  // namespace formmtr

// The common extent of all layers, the output map's scale, sheet name, file base name
// and axial meridian.

#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "geodesy/geodetic.h"
#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "import/shape/shp_f20s.h"
#include "model/bytecodec.h"
#include "model/tuserprompter.h"

namespace {

constexpr double kSheet10000Width = 0.0010908307824964549;   // 3'45"
constexpr double kSheet10000Height = 0.0007272205216643032;  // 2'30"
constexpr double kSixDegrees = 0.10471975511965967;
// Plane coordinates a zone can hold: eastings with the zone number in front (at most
// 90 for a UTM zone counted from 31), northings of either hemisphere, and eastings from
// the axial meridian, generously beyond a zone's width.
constexpr double kMaxPlaneEasting = 100000000.0;
constexpr double kMaxPlaneNorthing = 10100000.0;
constexpr double kMaxZoneEasting = 1000000.0;

// Sheet height u and width v (radians) of a standard scale, the width for the band
// of the smallest latitude.
bool SheetSize(int scale, double minB, double& u, double& v) {
    const double deg = 1.0 / kDegPerRad;
    double width = 0;
    switch (scale) {
        case 25000:
            u = 0.0014544410433286064, width = 0.125 * deg;
            break;
        case 50000:
            u = 0.002908882086657213, width = 0.25 * deg;
            break;
        case 100000:
            u = 0.005817764173314426, width = 0.5 * deg;
            break;
        case 200000:
            u = 0.011635528346628852, width = 1.0 * deg;
            break;
        case 500000:
            u = 0.034906585039886556, width = 3.0 * deg;
            break;
        case 1000000:
            u = 0.06981317007977311, width = 6.0 * deg;
            break;
        case 10000:
            u = 1.0, v = 1.0;
            return true;
        default:
            return false;
    }
    double band = 0;
    if (minB < 0)
        band = 0;
    else if (minB < 1.0471975511965967)
        band = 1;
    else if (minB < 1.256637061435916)
        band = 2;
    else
        band = scale == 200000 ? 3 : 4;
    v = band * width;
    return true;
}

// How far a value lies from the nearest multiple of a step, in the value's units.
double OffGrid(double value, double step) {
    double q = value / step;
    q -= std::floor(q);
    if (q > 0.5) q = 1.0 - q;
    return q * step;
}

}  // namespace

int shp_f20s::ScaleForExtent(double dL, double dB) {
    const double sheets = std::max(dL / kSheet10000Width, dB / kSheet10000Height);
    if (!std::isfinite(sheets)) return -1;
    const double m = std::trunc(sheets) * 10000.0;
    const int ladder[] = {10000, 25000, 50000, 100000, 200000, 500000, 1000000};
    for (int scale : ladder)
        if (m <= scale) return scale;
    return m > double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(m);
}

int shp_f20s::NameSheet(double B1, double L1, double B2, double L2, int scale, char* name, char* code) {
    char n1[kSheetCodeSize] = {}, n2[kSheetCodeSize] = {};
    if (!std::isfinite(B1) || !std::isfinite(L1) || !std::isfinite(B2) || !std::isfinite(L2) || scale <= 0)
        return -1;
    const auto whole = [&](const char* n) {
        std::memcpy(name, n, 16);
        std::memcpy(code, n + 1, 8);
        name[16] = 0;
        code[8] = 0;
        return 0;
    };
    double u = 0, v = 0;
    // A single sheet: the lower-left corner lies on the sheet grid of the scale.
    if (SheetSize(scale, B1, u, v) && v > 0 && OffGrid(B1, u) <= 0.001 && OffGrid(L1, v) <= 0.001) {
        const double B = (B1 + B2) / 2, L = (L1 + L2) / 2;
        if (NomenclatureFromGeo(B, L, scale, n1) != 0) return -1;
        return whole(n1);
    }
    if (NomenclatureFromGeo(B1 + 0.001, L1 + 0.001, scale, n1) != 0) return -1;
    if (NomenclatureFromGeo(B2 - 0.001, L2 - 0.001, scale, n2) != 0) return -1;
    int diff = -1;
    for (int i = 0; i < 15 && diff < 0; ++i)
        if (n1[i] != n2[i]) diff = i;
    if (diff < 0) return whole(n1);
    if (diff >= 3) {
        // The corner rule names no map of 1:1 000 000 or smaller here.
        if (scale >= 1000000) return -1;
        std::memcpy(name, n1, 4);
        std::memcpy(name + 4, "SA", 2);
        std::memcpy(name + 6, n1 + 4, 3);
        std::memcpy(name + 9, "0100000", 7);
        std::memcpy(code, n1 + 4, 3);
        std::memcpy(code + 3, "SA010", 5);
    } else {
        std::memcpy(name, n1, 4);
        name[4] = 'S';
        std::memcpy(name + 5, n2, 4);
        std::memcpy(name + 9, "0000000", 7);
        std::memcpy(code, n1 + 1, 3);
        code[3] = 'S';
        code[4] = B1 >= 0 ? '1' : (B2 < 0 ? '2' : '3');
        std::memcpy(code + 5, n2 + 1, 3);
    }
    name[16] = 0;
    code[8] = 0;
    return 0;
}

int shp_f20s::ComputeExtentAndSheet(const QStringList& files) {
    bool merged = false;
    double minL = 0, minB = 0, maxL = 0, maxB = 0;
    noPointLayers.clear();
    const auto orientationError = [this]() {
        Report(tr(kOrientationError));
        return -1;
    };
    for (int k = 0; k < files.size(); ++k) {
        const QString& path = files[k];
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            if (prompter_ != nullptr)
                prompter_->Message(TUserPrompter::Icon::Critical, QStringLiteral("shp_f20s"),
                                   tr("Не открывается файл %1 ").arg(path));
            return -1;
        }
        TShpLayer* layer = k < int(layers.size()) ? &layers[std::size_t(k)] : nullptr;
        ellipsoid = layer ? layer->ellipsoid : -1;
        projection = layer ? layer->projection : -1;
        zone = layer ? layer->zone : -1;

        // The layer's records are walked with the converter's own reader.
        CloseShapeFiles();
        shpFile = std::move(file);
        shpName = path;
        unsigned char type[4];
        if (!ReadIn(shpFile.get(), 32, type, 4)) {
            ErrorMessage(kReadError, path);
            CloseShapeFiles();
            return -1;
        }
        shapeType = bytecodec::GetI32(type);
        // A file cut inside its 100-byte header is damaged, not empty.
        if (InputSize(shpFile.get()) < 100) {
            ErrorMessage(kReadError, path);
            CloseShapeFiles();
            return -1;
        }
        if (shapeType != 1 && shapeType != 3 && shapeType != 5) {
            noPointLayers << UnreadLayerLine(path, TypeNotConverted(shapeType));
            CloseShapeFiles();
            continue;
        }
        if (ellipsoid == -1 || projection == -1) {
            noPointLayers << UnreadLayerLine(path, tr("система координат шейпфайла не обрабатывается"));
            CloseShapeFiles();
            continue;
        }
        // One projected extent per layer: layers in different systems are merged only
        // as geodetic extents.
        bool any = false;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        shpPos = 100;
        const qint64 size = InputSize(shpFile.get());
        const qint64 announced = AnnouncedLength();
        // Coordinates the layer's system cannot hold are refused: degrees beyond the
        // sphere, plane coordinates beyond any zone, or no number at all.
        const bool geodetic = projection != 1 && projection != 15;
        const auto outOfRange = [&]() {
            Report(tr(kRangeError) + path);
            CloseShapeFiles();
            return -1;
        };
        // The records the table marks deleted are no part of the layer: their shapes
        // neither widen the extent nor refuse it. A table that cannot be read marks
        // none here; the layer loop tells its error.
        const bool table = OpenDbfTable(path, false) == 0;
        // Records of more parts than the converter takes are left out of the layer.
        int tooManyParts = 0;
        for (qint64 index = 0; qint64(shpPos) < size; ++index) {
            // A file cut inside a record: the extent is that of the records before it,
            // which are all the layer loop converts.
            if (RecordCutOff(shpPos, announced)) break;
            TShpShape shape;
            const int read = ReadShapeRecord(shape);
            if (read == kTooManyParts) {
                ++tooManyParts;
                continue;
            }
            if (read != 0) {
                CloseShapeFiles();
                return -1;
            }
            if (table && DbfRecordDeleted(index)) continue;
            for (int i = 0; i < shape.PointCount(); ++i) {
                const double x = shape.xy[2 * std::size_t(i)], y = shape.xy[2 * std::size_t(i) + 1];
                if (!std::isfinite(x) || !std::isfinite(y) ||
                    (geodetic ? std::fabs(x) > 180.0 || std::fabs(y) > 90.0
                              : std::fabs(x) >= kMaxPlaneEasting || std::fabs(y) > kMaxPlaneNorthing))
                    return outOfRange();
                if (!any) {
                    x1 = x2 = x, y1 = y2 = y;
                    any = true;
                } else {
                    x1 = std::min(x1, x), x2 = std::max(x2, x);
                    y1 = std::min(y1, y), y2 = std::max(y2, y);
                }
            }
        }
        CloseShapeFiles();
        if (!any) {
            noPointLayers << (tooManyParts > 0 ? TooManyPartsLine(path, tooManyParts)
                                               : tr(" Нет объектов в файле  ") + path);
            continue;
        }

        // The layer's outline in geodetic coordinates: the corners of its plane extent,
        // and for projected layers the points of its south and north edges on the
        // axial meridian, where a parallel reaches furthest north on a grid line. A
        // plane rectangle's westernmost longitude may be at its north-west corner and
        // its northernmost latitude between its corners.
        std::vector<std::pair<double, double>> outline;  // B, L in radians
        if (projection == 1 || projection == 15) {
            // Gauss-Kruger eastings are expected with a fractional part: a smallest
            // easting that prints as a whole number (12 significant digits) tells that
            // the layer's projection was chosen wrongly.
            if (projection == 1 && !QString::number(x1, 'g', 12).contains(QLatin1Char('.'))) {
                if (prompter_ != nullptr)
                    prompter_->Message(TUserPrompter::Icon::Critical, QStringLiteral("shp_f20s"),
                                       tr(kProjectionError));
                return -1;
            }
            int z = zone;
            if (projection == 1 && z <= 0) {
                // No zone known: the digits in front of the six of the easting give it
                // (none, as for 500000 to 999999, gives 0: the meridian -3 degrees).
                const double n = std::trunc(x1);
                z = std::fabs(n) < 500000 ? 5 : int(std::trunc(n / 1000000.0));
                if (z < 0) return orientationError();
            } else if (z <= 0) {
                return orientationError();
            }
            if (z > 60) return orientationError();
            const double meridianDeg = 6.0 * z - 3.0;
            // The number in front of a zoned UTM easting is the UTM zone itself.
            const int prefix = projection == 15 ? (z > 30 ? z - 30 : z + 30) : z;
            const double fe = x1 < 1000000.0 ? 500000.0 : prefix * 1000000.0 + 500000.0;
            if (std::fabs(x1 - fe) > kMaxZoneEasting || std::fabs(x2 - fe) > kMaxZoneEasting) {
                Report(tr(kRangeError) + path);
                return -1;
            }
            zone = z;
            falseEasting = fe;
            if (layer) {
                layer->zone = z;
                layer->falseEasting = fe;
                layer->axialMeridian = meridianDeg / kDegPerRad;
            }
            std::vector<std::pair<double, double>> plane = {{x1, y1}, {x1, y2}, {x2, y1}, {x2, y2}};
            if (x1 < fe && fe < x2) plane.insert(plane.end(), {{fe, y1}, {fe, y2}});
            for (const auto& [x, y] : plane) {
                double B = 0, L = 0;
                if (GaussToGeo(x - fe, y, B, L, meridianDeg / kDegPerRad, ellipsoid, projection) != 0 ||
                    !std::isfinite(B) || !std::isfinite(L))
                    return orientationError();
                outline.emplace_back(B, L);
            }
        } else {
            for (const auto& [x, y] :
                 {std::pair{x1, y1}, std::pair{x1, y2}, std::pair{x2, y1}, std::pair{x2, y2}})
                outline.emplace_back(y / kDegPerRad, x / kDegPerRad);
        }
        const int shift = ellipsoid == 9 && outEllipsoid == 1   ? kShiftWgs84ToSk42
                          : ellipsoid == 1 && outEllipsoid == 9 ? kShiftSk42ToWgs84
                                                                : 0;
        for (auto& [B, L] : outline) {
            if (shift != 0) {
                double b = 0, l = 0, h = 0;
                DatumShift(B, L, kDefaultShiftHeight, b, l, h, shift);
                B = b, L = l;
            }
            if (!merged) {
                minL = maxL = L, minB = maxB = B;
                merged = true;
            } else {
                minL = std::min(minL, L), minB = std::min(minB, B);
                maxL = std::max(maxL, L), maxB = std::max(maxB, B);
            }
        }
    }
    if (!merged) return -3;
    geoExtent[0] = minL, geoExtent[1] = minB, geoExtent[2] = maxL, geoExtent[3] = maxB;

    const int scale = ScaleForExtent(maxL - minL, maxB - minB);
    char name[17] = {}, code[9] = {};
    if (scale <= 0 || NameSheet(minB, minL, maxB, maxL, scale, name, code) != 0) return orientationError();
    std::memcpy(sheetName, name, sizeof sheetName);
    std::memcpy(sheetCode, code, sizeof sheetCode);
    mapScale = scale;
    const int n = int(std::trunc((minL + maxL) / 2 / kSixDegrees)) + 1;
    axialMeridian = (6.0 * n - 3.0) / kDegPerRad;
    return 0;
}

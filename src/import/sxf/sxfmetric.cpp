// SXF metric into plane coordinates of the sheet: the device constants, the sheet's
// rotation and origin, normalisation of the raw values, and the transform.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geodesy/projections.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"

// The number is cut to its whole part: 40 degrees gives 7.17, zone 7, and an offset of 7500000. An
// unusable meridian yields 500000; it is caught before the cast because converting such a value to
// int is undefined.
double QKonvSXF_F20M::ZoneOffset(double axialMeridian) {
    double z = (axialMeridian * kDegPerRad - 3.0) / 6.0 + 1.0;
    if (!(z == z) || z > 1000.0 || z < -1000.0) z = 0.0;  // no zone for a meridian that is none
    return double(int(z)) * 1000000.0 + 500000.0;
}

// Device metric is brought to a resolution of 40000: a passport value of 20000 returns the factor
// 2. The factor is returned, not stored here. Real coordinates keep 1 for both.
double QKonvSXF_F20M::InitDeviceScale() {
    deviceResolution = 1;
    double factor = 1.0;
    if (!pasport.HasRealCoordinates()) {
        deviceResolution = pasport.DeviceResolution;
        // A resolution of 0 or less cannot be scaled; TransformMetric refuses it.
        if (pasport.DeviceResolution > 0 && pasport.DeviceResolution != 40000) {
            deviceResolution = 40000;
            factor = 40000.0 / pasport.DeviceResolution;
        }
    }
    deviceOriginX = 1024;
    deviceOriginY = 2048;
    return factor;
}

// Gives the sheet's rotation as the direction from the first point to the second on the Gauss
// plane, and its origin as the first point. Ends 30 east and 40 north apart give cosine 0.6 and
// sine 0.8.
void QKonvSXF_F20M::FrameOrigin(const QKonvSXF_F20M&, double B1, double L1, double B2, double L2, int,
                                double& cosine, double& sine, double& x0, double& y0, double axial) {
    double e1 = 0.0, n1 = 0.0, e2 = 0.0, n2 = 0.0;
    GeoToGaussKras(B1, L1, axial, e1, n1);
    GeoToGaussKras(B2, L2, axial, e2, n2);
    const double d = std::sqrt((e2 - e1) * (e2 - e1) + (n2 - n1) * (n2 - n1));
    // Coinciding ends or a NaN distance have no direction; the sheet is then taken as unrotated
    // instead of dividing by zero.
    if (d == 0.0 || !(d == d)) {
        cosine = 1.0;
        sine = 0.0;
    } else {
        cosine = (e2 - e1) / d;
        sine = (n2 - n1) / d;
    }
    x0 = e1;
    y0 = n1;
}

// Takes the lower edge of the corners' extent: the least latitude, from the least to the greatest
// longitude. The count is limited to the pairs frameGeo really holds; with none, the previous
// transform stays.
int QKonvSXF_F20M::FrameTransformFromCorners() {
    const int n = std::min<int>(nCorners, int(frameGeo.size() / 2));
    if (n <= 0) return 0;
    double minB = frameGeo[0], minL = frameGeo[1], maxL = frameGeo[1];
    for (int i = 1; i < n; ++i) {
        minB = std::min(minB, frameGeo[2 * i]);
        minL = std::min(minL, frameGeo[2 * i + 1]);
        maxL = std::max(maxL, frameGeo[2 * i + 1]);
    }
    FrameOrigin(*this, minB, minL, minB, maxL, scale, frameCos, frameSin, frameX0, frameY0, axialMeridian);
    return 0;
}

// Rewrites metricRaw in place so that every point is two absolute values, and sets lenMetricPlain
// to the bytes that remain valid. That length is zeroed first, so after a refusal the later size
// checks find no metric for the points.
int QKonvSXF_F20M::NormalizeMetric() {
    lenMetricPlain = 0;
    const int elem = metricElemSize;
    if ((elem != 2 && elem != 4 && elem != 8) || lenMetricRead < 0 || lenMetricRead > int(metricRaw.size())) {
        WriteObjectRemark(QStringLiteral("метрика объекта (%1 байт) не помещается в буфер, объект не записан")
                              .arg(lenMetricRead));
        return -10;
    }
    unsigned char* m = metricRaw.data();
    // Integer division drops an incomplete value at the end.
    int values = lenMetricRead / elem;
    if (recHead.Is3D()) {
        // Keep the first two values of every point; an int16 point keeps its height in
        // two more int16 words.
        const int group = metricType == 's' ? 4 : 3;
        const int pts = values / group;
        // Point 0 is already in place. Going upwards never overwrites a point still to be moved,
        // and memmove is needed because in groups of three the values 3 and 4 go to 2 and 3. For
        // 's', 24 bytes hold 3 points and shrink to 12 bytes.
        for (int i = 1; i < pts; ++i)
            std::memmove(m + size_t(2 * i * elem), m + size_t(i * group * elem), size_t(2 * elem));
        values = pts * 2;
    }
    lenMetricPlain = values * elem;
    // Every point read after the first holds the difference to the one before. The
    // count is the points really read, whatever the header claims.
    if (recHead.IsIncrement()) {
        // Follows the removal of heights, since the step of two values below assumes plain pairs.
        const int pts = values / 2;
        // The point before is already absolute when it is added. The pairs (100, 200), (5, -3),
        // (1, 1) become (100, 200), (105, 197), (106, 198).
        for (int i = 2; i < 2 * pts; ++i) {
            unsigned char* cur = m + size_t(i * elem);
            const unsigned char* prev = m + size_t((i - 2) * elem);
            switch (metricType) {
                case 's':
                    // Unsigned addition wraps without undefined behaviour and still handles
                    // negative differences: 100 plus -3, stored as 65533, gives 97.
                    bytecodec::PutU16(cur, uint16_t(bytecodec::GetU16(cur) + bytecodec::GetU16(prev)));
                    break;
                case 'l':
                    bytecodec::PutU32(cur, bytecodec::GetU32(cur) + bytecodec::GetU32(prev));
                    break;
                case 'f':
                    bytecodec::PutF32(cur, bytecodec::GetF32(cur) + bytecodec::GetF32(prev));
                    break;
                default:
                    bytecodec::PutF64(cur, bytecodec::GetF64(cur) + bytecodec::GetF64(prev));
                    break;
            }
        }
    }
    return 0;
}

// The index counts values, so point i lies at 2i and 2i + 1. There is no bounds check: callers
// compare their point count with lenMetricPlain first. metricType and metricElemSize have to
// agree.
double QKonvSXF_F20M::RawMetricValue(int index) const {
    const unsigned char* p = metricRaw.data() + size_t(index) * size_t(metricElemSize);
    switch (metricType) {
        case 's':
            return bytecodec::GetI16(p);
        case 'l':
            return bytecodec::GetI32(p);
        case 'f':
            return bytecodec::GetF32(p);
        default:
            return bytecodec::GetF64(p);
    }
}

// The raw values that stand for the sheet's origin. The second rule overrides the first: a working
// kind of 255 uses the fixed device origin in place of the passport's first corner, unless
// userMapKind is 9.
void QKonvSXF_F20M::DeviceOffset(double& dx0, double& dy0) const {
    dx0 = 0.0;
    dy0 = 0.0;
    if ((pasport.Flags & 0x04) != 0 || !pasport.HasRealCoordinates()) {
        dx0 = pasport.DeviceCorners[0];
        dy0 = pasport.DeviceCorners[1];
    }
    if (mapKind == 255 && userMapKind != 9) {
        dx0 = deviceOriginX;
        dy0 = deviceOriginY;
    }
}

// The record's points lie wholly in the normalised metric and fit the output buffer.
static bool PointsFit(QKonvSXF_F20M& k) {
    // Computed in 64 bits so that a large point count cannot overflow. Each point needs two values
    // in the metric and two doubles in `points`.
    const long long need = 2LL * k.nPoints;
    if (k.nPoints >= 0 && need * k.metricElemSize <= k.lenMetricPlain && need <= (long long)k.points.size() &&
        k.lenMetricPlain <= int(k.metricRaw.size()))
        return true;
    k.WriteObjectRemark(QStringLiteral("число точек объекта (%1) больше, чем содержит его метрика (%2 байт), "
                                       "объект не записан")
                            .arg(k.nPoints)
                            .arg(k.lenMetricPlain));
    return false;
}

// Places the raw points in the device plane of the sheet and returns how many lie outside its
// bounds, or -10.
int QKonvSXF_F20M::DeviceToPlane() {
    objOutsideSheet = 0;
    if (!PointsFit(*this)) return -10;
    double dx0 = 0.0, dy0 = 0.0;
    DeviceOffset(dx0, dy0);
    int outside = 0;
    for (int i = 0; i < nPoints; ++i) {
        const double a = RawMetricValue(2 * i);
        const double b = RawMetricValue(2 * i + 1);
        const double da = a - dx0, db = b - dy0;
        // The axes change places: the first raw value feeds the second output coordinate.
        // Unrotated, with factor 1 and no offset, raw (10, 20) becomes (1044, 2058).
        points[size_t(2 * i)] = (db * frameCos + da * frameSin) * metricFactor + deviceOriginX;
        points[size_t(2 * i + 1)] = (da * frameCos - db * frameSin) * metricFactor + deviceOriginY;
        // The test uses the raw values, before offset and rotation, so boundsSxf must be in the
        // same units. A point on the border is inside.
        if (a < boundsSxf[0] || a > boundsSxf[2] || b < boundsSxf[1] || b > boundsSxf[3]) ++outside;
    }
    return outside;
}

// Fills `points` with output coordinates and returns their size in bytes, or a negative code. How
// many points were outside the sheet is not passed on.
int QKonvSXF_F20M::TransformMetric() {
    if (pasport.HasRealCoordinates()) {
        if (!PointsFit(*this)) return -10;
        const int projection = pasport.Projection;
        if (projection == 1) {
            // The file has the northing first and the output the easting. The offset is taken off
            // only where the easting carries it: with Z 7500000, an easting of 7412000 becomes
            // -88000, while 412000 is kept.
            const double Z = ZoneOffset(axialMeridian);
            for (int i = 0; i < nPoints; ++i) {
                double x = RawMetricValue(2 * i + 1);
                const double y = RawMetricValue(2 * i);
                if (x >= Z - 500000.0) x -= Z;
                points[size_t(2 * i)] = x;
                points[size_t(2 * i + 1)] = y;
            }
        } else if (projection == 17) {
            // UTM: through geodetic coordinates onto the sheet's own UTM plane, the easting
            // from its axial meridian. An easting with a zone number in front names its zone.
            const int ellipsoid = (pasport.Ellipsoid == 1 || pasport.Ellipsoid == 6 ||
                                   pasport.Ellipsoid == 9 || pasport.Ellipsoid == 20)
                                      ? pasport.Ellipsoid
                                      : 9;
            for (int i = 0; i < nPoints; ++i) {
                const double north = RawMetricValue(2 * i);
                const double east = RawMetricValue(2 * i + 1);
                double axialDeg = axialMeridian * kDegPerRad;
                double falseEasting = 500000.0;
                bool ok = std::isfinite(north) && std::isfinite(east);
                if (ok && east >= 1000000.0) {
                    // An easting of 37412000 names zone 37: axial meridian 6 * 37 - 183 = 39
                    // degrees, false easting 37500000. Smaller eastings use the sheet's own
                    // meridian.
                    const double zone = std::floor(east / 1000000.0);
                    ok = zone >= 1.0 && zone <= 60.0;
                    axialDeg = 6.0 * zone - 183.0;
                    falseEasting = zone * 1000000.0 + 500000.0;
                }
                double B = 0.0, L = 0.0, x = 0.0, y = 0.0;
                // The chain stops at the first failure, so nothing is projected from unusable
                // degrees. One point that fails ends the whole conversion, not just this object.
                ok = ok && UtmToGeoDeg(east, north, falseEasting, 0.0, axialDeg, ellipsoid, B, L) >= 0 &&
                     std::isfinite(B) && std::isfinite(L) && std::fabs(B) <= 90.0 &&
                     GeoToGauss(B / kDegPerRad, L / kDegPerRad, axialMeridian, x, y, ellipsoid, 15) >= 0 &&
                     std::isfinite(x) && std::isfinite(y);
                if (!ok) {
                    AbortConversion(
                        QStringLiteral("Прерван процесс конвертирования: координаты UTM объекта SXF %1 "
                                       "не приводятся к системе листа!")
                            .arg(recHead.OwnNumber));
                    return -11;
                }
                points[size_t(2 * i)] = x;
                points[size_t(2 * i + 1)] = y;
            }
        } else {
            // Other projections keep the order of values in the file.
            for (int i = 0; i < 2 * nPoints; ++i) points[size_t(i)] = RawMetricValue(i);
        }
    } else {
        const int outside = DeviceToPlane();
        if (outside < 0) return outside;
        const int placed = DeviceUnitsToOutput();
        if (placed < 0) return placed;
    }
    FillExtentAndEnds();
    return nPoints * 16;
}

// Turns device units into output coordinates: at scale 100000, resolution 20000 and factor 2 one
// unit is 2.5. The rotation here undoes that of DeviceToPlane, so the two must use the same
// frameCos and frameSin; what remains is a scaling by scale / DeviceResolution and the shift to
// the frame's origin.
int QKonvSXF_F20M::DeviceUnitsToOutput() {
    const double denominator = double(pasport.DeviceResolution) * metricFactor;
    // Written as a negation so that NaN is refused together with zero and negative values.
    if (!(denominator > 0.0)) {
        WriteObjectRemark(QStringLiteral("неверна разрешающая способность местности (%1), объект не записан")
                              .arg(pasport.DeviceResolution));
        return -10;
    }
    const double k = double(scale) / denominator;
    for (int i = 0; i < nPoints; ++i) {
        const double du = points[size_t(2 * i)] - deviceOriginX;
        const double dv = points[size_t(2 * i + 1)] - deviceOriginY;
        points[size_t(2 * i)] = k * (du * frameCos - dv * frameSin) + frameX0;
        points[size_t(2 * i + 1)] = k * (du * frameSin + dv * frameCos) + frameY0;
    }
    return 0;
}

// posMetric must stand on the part's 4-byte head and is left just behind its metric, where a
// label's text begins. The part replaces metricRaw and lenMetricRead, so the previous one has to
// be finished with.
int QKonvSXF_F20M::ReadSubobjectMetric() {
    const QString readError =
        QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");
    unsigned char head[4];
    if (!ReadSource(posMetric, head, 4)) {
        AbortConversion(readError);
        return -2;
    }
    subHead = bytecodec::GetI16(head);
    subPoints = bytecodec::GetI16(head + 2);
    posMetric += 4;
    // A negative count is read as no points; subPoints itself keeps the value from the file.
    const int count = std::max<int>(0, subPoints);
    const qint64 length = qint64(recHead.PointBytes()) * count;
    // Compared with the file size before the buffer grows, so a false count ends here and not in a
    // large allocation.
    if (posMetric + length > sizeSxf) {
        AbortConversion(readError);
        return -2;
    }
    // The buffer only grows; lenMetricRead tells which part of it is current.
    if (metricRaw.size() < size_t(length)) metricRaw.resize(size_t(length));
    if (length > 0 && !ReadSource(posMetric, metricRaw.data(), length)) {
        AbortConversion(readError);
        return -2;
    }
    lenMetricRead = int(length);
    posMetric += length;
    if (NormalizeMetric() < 0) return -10;
    return 0;
}

// Writes `count` points from point index `base` on, behind the boxes already built, and returns
// how many are outside the sheet. Real coordinates are not tested, so their count is 0.
int QKonvSXF_F20M::LabelPointsToPlane(int base, int count) {
    if (count < 0 || 2LL * count * metricElemSize > lenMetricPlain ||
        lenMetricPlain > int(metricRaw.size())) {
        WriteObjectRemark(
            QStringLiteral("число точек объекта (%1) больше, чем содержит его метрика (%2 байт), "
                           "объект не записан")
                .arg(count)
                .arg(lenMetricPlain));
        return -10;
    }
    const bool real = pasport.HasRealCoordinates();
    double dx0 = 0.0, dy0 = 0.0;
    DeviceOffset(dx0, dy0);
    // Room for at least four points, because MakeBox turns one or two anchors into a box at the
    // same place.
    if (points.size() < size_t(2 * (base + std::max(count, 4))))
        points.resize(size_t(2 * (base + std::max(count, 4))));
    int outside = 0;
    for (int i = 0; i < count; ++i) {
        const double a = RawMetricValue(2 * i);
        const double b = RawMetricValue(2 * i + 1);
        if (real) {
            // Copied in file order; LabelPointsToOutput exchanges the axes once all boxes exist.
            points[size_t(2 * (base + i))] = a;
            points[size_t(2 * (base + i) + 1)] = b;
            continue;
        }
        const double da = a - dx0, db = b - dy0;
        // The same placement as in DeviceToPlane, so labels and other objects fall on the same
        // plane.
        points[size_t(2 * (base + i))] = (db * frameCos + da * frameSin) * metricFactor + deviceOriginX;
        points[size_t(2 * (base + i) + 1)] = (da * frameCos - db * frameSin) * metricFactor + deviceOriginY;
        if (a < boundsSxf[0] || a > boundsSxf[2] || b < boundsSxf[1] || b > boundsSxf[3]) ++outside;
    }
    return outside;
}

int QKonvSXF_F20M::LabelPointsToOutput() {
    if (!pasport.HasRealCoordinates()) return DeviceUnitsToOutput();
    if (pasport.Projection == 1) {
        const double Z = ZoneOffset(axialMeridian);
        // Covers the box corners of all parts at once. Both values are read before either is
        // written, since they exchange places within the point.
        for (int i = 0; i < nPoints; ++i) {
            double east = points[size_t(2 * i + 1)];
            const double north = points[size_t(2 * i)];
            if (east >= Z - 500000.0) east -= Z;
            points[size_t(2 * i)] = east;
            points[size_t(2 * i + 1)] = north;
        }
    }
    return 0;
}

// Needs the final output coordinates, so it is called after the transforms. Without points recOut
// stays as it was.
void QKonvSXF_F20M::FillExtentAndEnds() {
    if (nPoints > 0) {
        double x1 = points[0], y1 = points[1], x2 = points[0], y2 = points[1];
        for (int i = 1; i < nPoints; ++i) {
            x1 = std::min(x1, points[size_t(2 * i)]);
            x2 = std::max(x2, points[size_t(2 * i)]);
            y1 = std::min(y1, points[size_t(2 * i + 1)]);
            y2 = std::max(y2, points[size_t(2 * i + 1)]);
        }
        recOut.Bounds[0] = x1;
        recOut.Bounds[1] = y1;
        recOut.Bounds[2] = x2;
        recOut.Bounds[3] = y2;
        recOut.FirstPoint[0] = points[0];
        recOut.FirstPoint[1] = points[1];
        // For kind '1' the last point is the first one again.
        const size_t last = kindF20S == '1' ? 0 : size_t(2 * (nPoints - 1));
        recOut.LastPoint[0] = points[last];
        recOut.LastPoint[1] = points[last + 1];
    }
}

/*
 * Turns a geodetic point into two display texts. The system number selects a target datum, the
 * point is shifted there in place, and it is then either split into degrees, minutes and seconds
 * or projected to zoned plane coordinates. The shift has to come first, because the projection
 * takes its zone from the shifted longitude.
 */
#include "geodesy/readout.h"

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"

namespace {

// These values must match EllipsoidCode: they are compared with the map's ellipsoid code and
// passed on to GeoToGaussZoned.
constexpr int kSk42 = 1;
constexpr int kWgs84 = 9;
constexpr int kPz90 = 20;

bool KnownDatum(int ellipsoid) { return ellipsoid == kSk42 || ellipsoid == kWgs84 || ellipsoid == kPz90; }

QString DmsText(const char* prefix, double angle) {
    int degrees = 0, minutes = 0, seconds = 0, milliseconds = 0;
    RadToDms(angle, degrees, minutes, seconds, milliseconds);
    return QString(QStringLiteral("%1= %2%3 %4%5 %6%7%8"))
        .arg(QLatin1String(prefix))
        .arg(degrees)
        .arg(QChar(0x00B0))
        .arg(minutes)
        .arg(QChar('\''))
        .arg(seconds + milliseconds * 0.001, 2, 'f', 2)
        .arg(QChar('\''))
        .arg(QChar('\''));
}

}  // namespace

bool IsGeoReadout(int system) { return system >= 3 && system <= 10; }

int ReadoutDatum(int system) {
    switch (system) {
    case 3:
    case 6:
    case 9:
        return kSk42;
    case 4:
    case 7:
    case 10:
        return kWgs84;
    case 5:
    case 8:
        return kPz90;
    default:
        return 0;
    }
}

int ReadoutShiftKinds(int mapEllipsoid, int target, int kinds[2]) {
    // A system outside 3 to 10 has datum 0, which fails here, so kinds stays unwritten.
    if (!KnownDatum(mapEllipsoid) || !KnownDatum(target) || mapEllipsoid == target) return 0;
    int n = 0;
    // Every shift the geodesy knows starts or ends on SK-42.
    if (mapEllipsoid == kWgs84) kinds[n++] = kShiftWgs84ToSk42;
    if (mapEllipsoid == kPz90) kinds[n++] = kShiftPz90ToSk42;
    // Must follow the shifts into SK-42: map 9 with target 20 gives WGS-84 to SK-42, then SK-42 to
    // PZ-90.
    if (target == kWgs84) kinds[n++] = kShiftSk42ToWgs84;
    if (target == kPz90) kinds[n++] = kShiftSk42ToPz90;
    return n;
}

int ShiftForReadout(double& B, double& L, int mapEllipsoid, int system, const ReadoutHeightFn& height) {
    int kinds[2] = {0, 0};
    const int n = ReadoutShiftKinds(mapEllipsoid, ReadoutDatum(system), kinds);
    if (n == 0) return 0;
    double H = kDefaultShiftHeight;
    double found = 0.0;
    // Calling an empty std::function throws, hence the first test; a separate variable keeps the
    // default height when the lookup returns false.
    if (height && height(B, L, found)) H = found;
    for (int i = 0; i < n; ++i) DatumShift(B, L, H, B, L, H, kinds[i]);
    return n;
}

TReadoutText FormatDmsReadout(double B, double L) { return {DmsText("B", B), DmsText("L", L)}; }

TReadoutText FormatGeoReadout(double B, double L, int mapEllipsoid, int system, const ReadoutHeightFn& height) {
    if (!IsGeoReadout(system)) return {};
    ShiftForReadout(B, L, mapEllipsoid, system, height);
    if (system <= 5) return FormatDmsReadout(B, L);
    const int ellipsoid = ReadoutDatum(system);
    // Systems 3 to 5 have already returned, so 6 to 8 are left for Gauss-Kruger.
    const int projection = system >= 9 ? kProjectionUtm : kProjectionGaussKruger;
    double X = 0.0, Y = 0.0;
    if (GeoToGaussZoned(B, L, X, Y, ellipsoid, projection) < 0) return {};
    return {QStringLiteral("X= %1 m").arg(X, 0, 'f', 1), QStringLiteral("Y= %1 m").arg(Y, 0, 'f', 1)};
}

TReadoutText FormatMapReadout(double x, double y, const QString& formatX, const QString& formatY) {
    return {formatX.arg(x, 0, 'f', 1), formatY.arg(y, 0, 'f', 1)};
}

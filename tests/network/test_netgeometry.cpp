// Geometry records: which points each type takes, the rectangle and circle encodings
// and their decoding back into map coordinates.

#include <gtest/gtest.h>

#include <QLineF>
#include <cmath>

#include "geodesy/projections.h"
#include "network/netgeometry.h"

namespace test_netgeometry_cases {

namespace {

// The projection calls take radians, hence the division; this central meridian is shared by
// Conversion and MapOf.
constexpr double kL0 = 39.0 / kDegPerRad;
constexpr int kEllipsoid = 1;

// Gauss-Kruger about 39 degrees east: x easting, y northing. Heights 150 m north of
// 55.5 degrees, 0 elsewhere (as where no matrix covers the point).
TNetGeoConversion Conversion(int ellipsoid = kEllipsoid) {
    // `ellipsoid` only fills the field of that name. The lambdas keep using kEllipsoid, so
    // Conversion(0) projects just as Conversion(1) does.
    TNetGeoConversion c;
    c.mapToGeo = [](double x, double y, double* B, double* L) {
        return GaussToGeo(x, y, *B, *L, kL0, kEllipsoid, 1) == 0;
    };
    c.geoToMap = [](double B, double L, double* x, double* y) {
        return GeoToGauss(B, L, kL0, *x, *y, kEllipsoid, 1) == 0;
    };
    c.heightAt = [](double B, double) { return B * kDegPerRad > 55.5 ? 150.0 : 0.0; };
    c.ellipsoid = ellipsoid;
    return c;
}

QPointF MapOf(double latDeg, double lonDeg) {
    double x = 0, y = 0;
    GeoToGauss(latDeg / kDegPerRad, lonDeg / kDegPerRad, kL0, x, y, kEllipsoid, 1);
    return {x, y};
}

// The points lie on one straight line, enough for tests that count points and ignore the shape.
QVector<QPointF> Line(int n) {
    QVector<QPointF> pts;
    const QPointF o = MapOf(55.0, 39.5);
    for (int i = 0; i < n; ++i) pts << o + QPointF(100.0 * i, 50.0 * i);
    return pts;
}

// Five points, the last repeating the first. The first side runs along x with length w, the second
// along y with length len.
QVector<QPointF> Rectangle(QPointF o, double w, double len) {
    return {o, o + QPointF(w, 0), o + QPointF(w, len), o + QPointF(0, len), o};
}

}  // namespace

TEST(NetGeometry, PointsTakenPerType) {
    struct Row {
        const char* name;
        quint32 type;
        int inputs;
        int points;
    };
    // Types 1 and 2 drop surplus points, while four points for a rectangle or three for a circle
    // give none at all. The rectangle of five gets five points in a row and still yields 2: the
    // count decides, not the shape. The type is kept even when no points are.
    const Row rows[] = {
        {"point of three", 1, 3, 1},
        {"two points of one", 2, 1, 1},
        {"two points of three", 2, 3, 2},
        {"polyline", 3, 4, 4},
        {"nothing given", 1, 0, 0},
        {"rectangle of four", 4, 4, 0},
        {"rectangle of five", 4, 5, 2},
        {"circle of three", 5, 3, 0},
        {"circle of two", 5, 2, 2},
        {"unknown type", 6, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const NetworkObject rec = FormMetricsNetwork(Line(row.inputs), row.type, Conversion());
        EXPECT_EQ(rec.points.size(), row.points);
        EXPECT_EQ(rec.type, int32_t(row.type));
        EXPECT_EQ(rec.header.id, -1);
        EXPECT_EQ(rec.header.flag, 1);
        EXPECT_EQ(rec.code, 0);
        EXPECT_TRUE(rec.payload.isEmpty());
        EXPECT_TRUE(rec.header.name.isEmpty());
    }
}

TEST(NetGeometry, PointsAreDegreesWithHeights) {
    // 55.7 lies above the 55.5 limit of heightAt and gets 150; 55.2 gets 0.
    const QVector<QPointF> pts = {MapOf(55.2, 39.5), MapOf(55.7, 39.6)};
    const NetworkObject rec = FormMetricsNetwork(pts, 2, Conversion());
    ASSERT_EQ(rec.points.size(), 2);
    EXPECT_NEAR(rec.points[0].lat, 55.2, 1e-6);
    EXPECT_NEAR(rec.points[0].lon, 39.5, 1e-6);
    EXPECT_EQ(rec.points[0].height, 0.0);  // outside the matrices
    EXPECT_EQ(rec.points[1].height, 150.0);
    const TNetMetric back = DecodeMetricsNetwork(rec, Conversion());
    EXPECT_EQ(back.kind, 'U');
    ASSERT_EQ(back.points.size(), 2);
    // In metres: the way to degrees and back may cost up to 5 cm.
    EXPECT_LT(QLineF(back.points[1], pts[1]).length(), 0.05);
}

TEST(NetGeometry, KindCharacters) {
    struct Row {
        const char* name;
        int32_t type;
        int points;
        char kind;
        int decoded;
    };
    // Kind 0 marks a number of points that does not fit the type, or an unknown type. Types 1 to 3
    // still return the points they have, so a filled list alone does not prove a valid record.
    const Row rows[] = {
        {"point", 1, 1, '1', 1},         {"point of two", 1, 2, 0, 2},  {"two points", 2, 2, 'U', 2},
        {"two points of one", 2, 1, 0, 1}, {"line", 3, 3, '2', 3},      {"line of one", 3, 1, 0, 1},
        {"rectangle of one", 4, 1, 0, 0}, {"circle of one", 5, 1, 0, 0}, {"unknown", 9, 2, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NetworkObject rec;
        rec.type = row.type;
        for (int i = 0; i < row.points; ++i) rec.points.push_back({55.0 + 0.01 * i, 39.5, 0.0});
        const TNetMetric m = DecodeMetricsNetwork(rec, Conversion());
        EXPECT_EQ(m.kind, row.kind);
        EXPECT_EQ(m.points.size(), row.decoded);
    }
}

// Encoded with plane distances, decoded along geodesics: the corners come back within
// the difference between the two.
TEST(NetGeometry, RectangleRoundTrip) {
    const QPointF o = MapOf(55.3, 39.8);
    const QVector<QPointF> rect = Rectangle(o, 800.0, 1500.0);
    QString status;
    const NetworkObject rec = FormMetricsNetwork(rect, 4, Conversion(), &status);
    // The second point is no position: it holds the width in lat, the length in lon and the
    // azimuth of the second side in height.
    ASSERT_EQ(rec.points.size(), 2);
    EXPECT_DOUBLE_EQ(rec.points[1].lat, 800.0);
    EXPECT_DOUBLE_EQ(rec.points[1].lon, 1500.0);
    // North along the second side, off by the meridian convergence.
    double azimuth = rec.points[1].height;
    // Brings a direction just west of north next to 0: 359.4 becomes -0.6. The convergence
    // expected here is about 0.8 * sin(55.3) = 0.66 degrees, as 39.8 is 0.8 degrees from the
    // central meridian.
    if (azimuth > 180.0) azimuth -= 360.0;
    EXPECT_NEAR(azimuth, 0.0, 1.5);
    EXPECT_TRUE(status.startsWith(" 800.0 1500.0 ")) << status.toStdString();
    // The two sides and two more words, which are absent when no azimuth is sent.
    EXPECT_EQ(status.split(' ', Qt::SkipEmptyParts).size(), 4);

    const TNetMetric m = DecodeMetricsNetwork(rec, Conversion());
    EXPECT_EQ(m.kind, '3');
    ASSERT_EQ(m.points.size(), 5);
    EXPECT_EQ(m.points[0], m.points[4]);
    // A + 90 from the first side's midpoint is the second corner, A - 90 the first.
    const QPointF expected[4] = {rect[1], rect[0], rect[3], rect[2]};
    // The decoded ring starts at the second corner, so the corners are compared in the order 2, 1,
    // 4, 3.
    for (int i = 0; i < 4; ++i) EXPECT_LT(QLineF(m.points[i], expected[i]).length(), 1.0) << i;

    // Without a virtual map only the midpoint is sent, and the status has no azimuth.
    const NetworkObject plain = FormMetricsNetwork(rect, 4, Conversion(0), &status);
    EXPECT_EQ(plain.points.size(), 1);
    EXPECT_EQ(status, QStringLiteral(" 800.0 1500.0"));
}

TEST(NetGeometry, CircleRadiusAndRing) {
    const QPointF a = MapOf(55.1, 39.2);
    struct Row {
        const char* name;
        QPointF corner;
        double radius;
    };
    // The radius is half the longer side of the box between the two points: 300 by 100 gives 150,
    // 100 by 500 gives 250. In the reversed row both offsets are negative, so the sides count
    // without sign: 400 / 2 = 200.
    const Row rows[] = {
        {"wider", a + QPointF(300, 100), 150},
        {"taller", a + QPointF(100, 500), 250},
        {"reversed", a - QPointF(400, 200), 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const NetworkObject rec = FormMetricsNetwork({a, row.corner}, 5, Conversion());
        ASSERT_EQ(rec.points.size(), 2);
        EXPECT_DOUBLE_EQ(rec.points[1].lat, row.radius);
        EXPECT_EQ(rec.points[1].lon, 0.0);
        EXPECT_EQ(rec.points[1].height, 0.0);
        const TNetMetric m = DecodeMetricsNetwork(rec, Conversion());
        EXPECT_EQ(m.kind, '3');
        ASSERT_EQ(m.points.size(), 61);
        // The circle is centred in the middle of the box, not on either given point.
        const QPointF centre = (a + row.corner) / 2.0;
        // The centre goes through the projection and back (about a centimetre).
        for (const QPointF& p : m.points) EXPECT_NEAR(QLineF(p, centre).length(), row.radius, 0.05);
    }
}

}  // namespace test_netgeometry_cases

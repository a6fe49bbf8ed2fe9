/*
 * Checks the Gauss-Kruger and UTM conversions between latitude and longitude, plane coordinates,
 * zoned coordinates and map frames. Reference rows are read from a table, turned from degrees to
 * radians and run through the forward and inverse calls, and the ground error is held to a
 * tolerance. Further tests set the batch inverse against the single call bit by bit, and the fast
 * inverses against the same formulas written out plainly. The last tests use short hand-written
 * cases for zone edges, truncation, grid lines and rejected ellipsoids. The tests share helpers
 * and constants but no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geodesy/projections.h"
#include "golden.h"

namespace test_projections_cases {

namespace {

// One reference point: angles in degrees, plane values in metres. zonedEasting carries the 500000
// m offset but no zone number, so the tests subtract 500000 for a plain easting and add zone * 1e6
// for a zoned one.
struct TmercRow {
    int ellipsoid, projection;
    double lat, lon, lon0, zonedEasting, northing;
};

// The field order here is the column order of the table: two integer codes stored as numbers, then
// five values. It must change together with the column count given to ReadGoldenTable.
std::vector<TmercRow> TmercRows() {
    std::vector<TmercRow> rows;
    for (const auto& r : ReadGoldenTable("tmerc.txt", 7))
        rows.push_back({int(r[0]), int(r[1]), r[2], r[3], r[4], r[5], r[6]});
    return rows;
}

// Takes differences in radians and shrinks the longitude part by cos(B), because meridians
// converge: at 60 degrees a longitude difference counts half. The caller must first reduce dL to
// the short way round.
double GroundError(double dB, double dL, double B) {
    return kMetresPerRad * std::hypot(dB, dL * std::cos(B));
}

// The series agree with PROJ's transverse Mercator to about a centimetre inside a zone
// (plus the centimetre the forward projection drops).
constexpr double kForwardTolerance = 0.02;
// Tighter than the forward limit, because the inverse returns angles that go through no centimetre
// truncation.
constexpr double kInverseTolerance = 0.005;

TEST(Projections, ForwardMatchesProj) {
    const auto rows = TmercRows();
    // Guards against a missing or shortened table, with which the loop would pass without testing
    // anything. The other tests that loop over these rows do not repeat this check.
    ASSERT_EQ(rows.size(), 4608u);
    double worst = 0.0;
    for (const auto& r : rows) {
        // The huge start values make a call that returns 0 without writing its results fail the
        // tolerance.
        double e = 1e30, n = 1e30;
        ASSERT_EQ(GeoToGauss(r.lat / kRad, r.lon / kRad, r.lon0 / kRad, e, n, r.ellipsoid, r.projection), 0);
        // The larger of the two axis errors, not the distance. The projection returns an easting
        // measured from the axial meridian, hence the 500000 added before comparing.
        const double err = std::max(std::fabs(e + 500000.0 - r.zonedEasting), std::fabs(n - r.northing));
        worst = std::max(worst, err);
        EXPECT_LT(err, kForwardTolerance) << "ellipsoid " << r.ellipsoid << " projection " << r.projection
                                          << " at " << r.lat << " " << r.lon << " about " << r.lon0;
    }
    // EXPECT_LT lets the loop go on, so this is the worst of the whole table even when some rows
    // fail. A failed ASSERT leaves the test before it is recorded.
    RecordProperty("worst_forward_m", std::to_string(worst));
}

TEST(Projections, InverseMatchesProj) {
    double worst = 0.0;
    for (const auto& r : TmercRows()) {
        double B = 1e30, L = 1e30;
        ASSERT_EQ(GaussToGeo(r.zonedEasting - 500000.0, r.northing, B, L, r.lon0 / kRad, r.ellipsoid,
                             r.projection),
                  0);
        // std::remainder brings the longitude difference into -pi..pi, so 359 and -1 degrees count
        // as the same meridian.
        const double err = GroundError(B - r.lat / kRad, std::remainder(L - r.lon / kRad, 2 * M_PI), B);
        worst = std::max(worst, err);
        EXPECT_LT(err, kInverseTolerance) << "ellipsoid " << r.ellipsoid << " projection " << r.projection
                                          << " at " << r.lat << " " << r.lon << " about " << r.lon0;
    }
    RecordProperty("worst_inverse_m", std::to_string(worst));
}

// The fixed Krassowsky series of Gauss-Kruger, forward and both inverses.
TEST(Projections, KrassowskySeriesMatchProj) {
    double worstFwd = 0.0, worstInv = 0.0, worstProj = 0.0;
    for (const auto& r : TmercRows()) {
        // The functions below take no ellipsoid argument, so rows on another ellipsoid cannot be
        // compared with them.
        if (r.ellipsoid != kEllipsoidKrassowsky) continue;
        const double easting = (r.zonedEasting - 500000.0);
        // GeoToGaussKras and GaussToGeoKras take no projection either and are compared with
        // Gauss-Kruger rows only. GaussToGeoKrasProj, after this block, takes the projection and
        // is run on the UTM rows as well.
        if (r.projection == kProjectionGaussKruger) {
            double e, n;
            GeoToGaussKras(r.lat / kRad, r.lon / kRad, r.lon0 / kRad, e, n);
            const double fwd = std::max(std::fabs(e - easting), std::fabs(n - r.northing));
            worstFwd = std::max(worstFwd, fwd);
            EXPECT_LT(fwd, kForwardTolerance) << r.lat << " " << r.lon << " about " << r.lon0;

            double B, L;
            GaussToGeoKras(easting, r.northing, B, L, r.lon0 / kRad);
            const double inv = GroundError(B - r.lat / kRad, std::remainder(L - r.lon / kRad, 2 * M_PI), B);
            worstInv = std::max(worstInv, inv);
            EXPECT_LT(inv, kInverseTolerance) << r.lat << " " << r.lon << " about " << r.lon0;
        }
        double B, L;
        GaussToGeoKrasProj(easting, r.northing, B, L, r.lon0 / kRad, r.projection);
        const double inv = GroundError(B - r.lat / kRad, std::remainder(L - r.lon / kRad, 2 * M_PI), B);
        worstProj = std::max(worstProj, inv);
        EXPECT_LT(inv, kInverseTolerance) << r.projection << " " << r.lat << " " << r.lon << " about " << r.lon0;
    }
    RecordProperty("worst_kras_forward_m", std::to_string(worstFwd));
    RecordProperty("worst_kras_inverse_m", std::to_string(worstInv));
    RecordProperty("worst_kras_proj_inverse_m", std::to_string(worstProj));
}

// Zoned coordinates: the reference rows lie inside the zone of their axial meridian.
TEST(Projections, ZonedCoordinatesMatchProj) {
    for (const auto& r : TmercRows()) {
        // Zones are 6 degrees wide with the meridian in the middle: lon0 = 39 gives floor(6.5) + 1
        // = 7.
        const double zone = std::floor(r.lon0 / 6.0) + 1.0;
        // The zoned calls choose the meridian themselves. If they chose another than the row's
        // lon0, the plane values below would not be comparable, so the test stops here.
        ASSERT_DOUBLE_EQ(ZoneAxialMeridianDeg(r.lon), r.lon0) << r.lon;
        double written = zone;
        // UTM counts its zones from 180 degrees west and not from Greenwich, so the numbers differ
        // by 30 around a circle of 60: zone 7 is written as 37, and zone 34 as 4.
        if (r.projection == kProjectionUtm) written = zone <= 30 ? zone + 30 : zone - 30;
        double X = 0, Y = 0;
        // X is the northing and Y the zoned easting. GeoToGaussZonedKras below returns them the
        // other way round, easting first, and since both are doubles the compiler will not notice
        // a swap.
        ASSERT_EQ(GeoToGaussZoned(r.lat / kRad, r.lon / kRad, X, Y, r.ellipsoid, r.projection), 0);
        EXPECT_NEAR(X, r.northing, kForwardTolerance);
        EXPECT_NEAR(Y, written * 1e6 + r.zonedEasting, kForwardTolerance) << r.lat << " " << r.lon;

        if (r.ellipsoid == kEllipsoidKrassowsky && r.projection == kProjectionGaussKruger) {
            double Yk, Xk;
            GeoToGaussZonedKras(r.lat / kRad, r.lon / kRad, Yk, Xk);
            EXPECT_NEAR(Xk, r.northing, kForwardTolerance);
            EXPECT_NEAR(Yk, zone * 1e6 + r.zonedEasting, kForwardTolerance);

            double Bd, Ld;
            // No meridian is passed: it has to come from the millions of the easting, where 7
            // means 7 * 6 - 3 = 39 degrees. The input is the reference value and not the forward
            // result, so forward truncation does not enter the error.
            GaussZonedToGeoDeg(r.northing, zone * 1e6 + r.zonedEasting, Bd, Ld);
            EXPECT_LT(GroundError((Bd - r.lat) / kRad, std::remainder(Ld - r.lon, 360.0) / kRad, r.lat / kRad),
                      kInverseTolerance);
        }
        if (r.projection == kProjectionUtm) {
            double Bd, Ld;
            // The false easting and northing are arguments here, so the easting goes in with its
            // 500000 still included, and the meridian is given in degrees.
            ASSERT_EQ(UtmToGeoDeg(r.zonedEasting, r.northing, 500000.0, 0.0, r.lon0, r.ellipsoid, Bd, Ld), 0);
            EXPECT_LT(GroundError((Bd - r.lat) / kRad, std::remainder(Ld - r.lon, 360.0) / kRad, r.lat / kRad),
                      kInverseTolerance);
        }
    }
}

// The batch inverse gives the single call's bits for every point: ordinary eastings
// and northings, northings beyond the series' range (near and past the pole), and
// counts that leave one to three points over a whole number of vectors.
TEST(Projections, KrassowskyInverseBatchHasTheSingleCallsBits) {
    // A fixed seed gives the same points on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(25);
    std::uniform_real_distribution<double> east(-400000.0, 400000.0), north(-9000000.0, 9000000.0);
    std::vector<double> e, n;
    for (int k = 0; k < 997; ++k) {
        e.push_back(east(rng));
        n.push_back(north(rng));
    }
    // The quarter meridian is about 10002137 m (6367558.497 * pi / 2), so 10185000 already lies
    // past the pole. The signed zero and the tiny northing are there because bits are compared,
    // not values.
    const double edges[][2] = {{0.0, 0.0}, {-0.0, 1.0}, {1.0, 10185000.0}, {250000.0, 10190000.0},
                               {-250000.0, -10300000.0}, {5e5, 2e7}, {1e7, 6e6}, {3.0, -1e-300}};
    for (const auto& p : edges) {
        e.push_back(p[0]);
        n.push_back(p[1]);
    }
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(8), e.size()}) {
        SCOPED_TRACE(count);
        // Short counts take the tail of the arrays, where the edge points are: a count of 8 covers
        // exactly the eight edges. The full count is 997 + 8 = 1005, which leaves one point over
        // after groups of four.
        const size_t first = e.size() - count;
        std::vector<double> B(count), L(count);
        // This overload takes arrays and a count. With a count of 0 the output vectors are empty
        // and the call must touch nothing.
        GaussToGeoKras(e.data() + first, n.data() + first, B.data(), L.data(), count, 0.69);
        for (size_t k = 0; k < count; ++k) {
            double b, l;
            GaussToGeoKras(e[first + k], n[first + k], b, l, 0.69);
            // memcmp is stricter than ==: it tells 0.0 from -0.0, and it also accepts a NaN when
            // both calls give the same one.
            EXPECT_EQ(std::memcmp(&B[k], &b, sizeof b), 0) << e[first + k] << " " << n[first + k];
            EXPECT_EQ(std::memcmp(&L[k], &l, sizeof l), 0) << e[first + k] << " " << n[first + k];
        }
    }
}

// The inverses as their formulas read, with the library's sin and cos, against which the
// fast forms (sine and cosine from a table and short series) are checked.
void GaussToGeoKrasPlain(double y, double x, double& B, double& L, double L0) {
    // y is the easting and x the northing. The northing becomes an angle beta, then the footpoint
    // latitude B1, and the rest is a series in z around B1. On the axial meridian y = 0 makes z =
    // 0, so B = B1 and L = L0.
    const double beta = x / 6367558.497;
    const double cb2 = std::cos(beta) * std::cos(beta);
    const double B1 = beta + std::sin(beta) * std::cos(beta) * (50221747.0 + 293609.0 * cb2 + 2382.0 * cb2 * cb2) * 1e-10;
    const double s = std::sin(B1), c = std::cos(B1), c2 = c * c, c4 = c2 * c2, c6 = c4 * c2, s2 = s * s;
    const double N1 = 6378245.0 + 21346.142 * s2 + 107.155 * s2 * s2 + 0.605 * s2 * s2 * s2;
    const double z = y / (N1 * c), z2 = z * z, z4 = z2 * z2, z6 = z4 * z2;
    const double b2 = 0.25 + 0.1616128 * c2 + 0.0056154 * c4 - 0.0000151 * c6;
    const double b4 = 0.125 - 0.00168 * c2 + 0.0431 * c4 + 0.00389 * c6;
    const double b6 = 0.078 - 0.031 * c2 + 0.008 * c4 + 0.013 * c6;
    // Only even powers of z enter the latitude, so points equally far east and west of the
    // meridian get the same B. The longitude below is odd in z and changes sign with y.
    B = B1 - z2 * (0.5 + 0.003369263 * c2) * s * c * (1.0 - b2 * z2 + b4 * z4 - b6 * z6);
    const double l3 = -0.33333333 + 0.16666667 * c2 - 0.00112309 * c4;
    const double l5 = 0.2 - 0.166667 * c2 + 0.008783 * c4 - 0.000112 * c6;
    const double l7 = -0.1429 + 0.1667 * c2 - 0.0361 * c4;
    L = L0 + z * (1.0 + l3 * z2 + l5 * z4 + l7 * z6);
}

// Returns nothing because ASSERT_TRUE, which leaves the function on failure, needs a void
// function. B and L are then left unwritten.
void GaussToGeoPlain(double y, double x, double& B, double& L, double L0, int ellipsoid) {
    double a, f;
    ASSERT_TRUE(EllipsoidParams(ellipsoid, a, f));
    const double b = a * (1.0 - f), e2 = (a * a - b * b) / (a * a), ep2 = (a * a - b * b) / (b * b);
    const double n = (a - b) / (a + b);
    // The divisor is the radius of a circle with the meridian's length, so mu grows evenly with
    // the northing. With f = 0 it is just a, the correction below vanishes and B1 = x / a.
    const double mu = x / (a / (1.0 + n) * (1.0 + n * n / 4.0 + n * n * n * n / 64.0));
    const double sm2 = std::sin(mu) * std::sin(mu);
    const double B1 = mu + std::sin(mu) * std::cos(mu) *
                               (0.75 * ep2 - 3.0 / 64.0 * ep2 * ep2 + 7.0 / 256.0 * ep2 * ep2 * ep2 -
                                sm2 * (21.0 / 32.0 * ep2 * ep2 + 25.0 / 192.0 * ep2 * ep2 * ep2 -
                                       151.0 / 192.0 * ep2 * ep2 * ep2 * sm2));
    const double s1 = std::sin(B1), c1 = std::cos(B1), t1 = s1 / c1, t2 = t1 * t1, t4 = t2 * t2, t6 = t4 * t2;
    const double eta2 = ep2 * c1 * c1, eta4 = eta2 * eta2;
    const double N1 = a / std::sqrt(1.0 - e2 * s1 * s1), N2 = N1 * N1, N4 = N2 * N2, N6 = N4 * N2;
    const double y2 = y * y, y4 = y2 * y2, y6 = y4 * y2;
    // V has the opposite sign to the footpoint latitude, so a point off the axial meridian comes
    // out nearer the equator than its footpoint, in both hemispheres.
    const double V = -t1 * (1.0 + eta2) / (2.0 * N2);
    B = B1 + V * y2 *
                 (1.0 - y2 * (5.0 + 3.0 * t2 + eta2 - 9.0 * t2 * eta2 - 4.0 * eta4) / (12.0 * N2) +
                  y4 * (61.0 + 90.0 * t2 + 45.0 * t4 + 46.0 * eta2 - 252.0 * t2 * eta2 - 90.0 * t4 * eta2) /
                      (360.0 * N4) -
                  y6 * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) / (20160.0 * N6));
    L = L0 + y / (N1 * c1) *
                 (1.0 - y2 * (1.0 + 2.0 * t2 + eta2) / (6.0 * N2) +
                  y4 * (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) / (120.0 * N4) -
                  y6 * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) / (5040.0 * N6));
}

// The fast inverses give the plain formulas' values to rounding: across the zone and
// beyond its edges, from the equator to 85 degrees both sides, and at the angles where
// the sine table passes from one node to the next (every 1/128 rad), where a wrong
// node or remainder would show first. (Nearer the pole the longitude's 1 / cos of the
// footpoint latitude magnifies any rounding, so no comparison says anything there.)
TEST(Projections, FastInversesAgreeWithThePlainFormulas) {
    std::vector<double> northings;
    // The step of 2.5 is exact in binary, so the loop does reach 85. The scaling treats the angle
    // as proportional to northing, so these are only roughly the latitudes named.
    for (double latDeg = -85.0; latDeg <= 85.0; latDeg += 2.5) northings.push_back(latDeg / kRad * 6367558.497);
    // The outermost switches are at 94.5 / 64 = 1.477 rad, about 84.6 degrees, which keeps them
    // inside the 85 degree limit on both sides.
    for (int j = -95; j <= 94; j += 3) {
        const double edge = (j + 0.5) / 64.0 * 6367558.497;  // a node switch of the footpoint argument
        // A micrometre either way puts one northing just before the switch and one just after it.
        for (double off : {-1e-6, 0.0, 1e-6}) northings.push_back(edge + off);
    }
    const double eastings[] = {0.0, 1.0, -1.0, 5000.0, -120000.0, 250000.0, -334000.0, 400000.0};
    const double L0 = 39.0 / kRad;
    // 1e-12 rad is 6 micrometres on the ground: far below any tolerance of the
    // projections, far above the rounding by which the two forms may differ.
    constexpr double kAgree = 1e-12;
    double worst = 0.0;
    for (double x : northings) {
        for (double y : eastings) {
            double B, L, Bp, Lp;
            GaussToGeoKras(y, x, B, L, L0);
            GaussToGeoKrasPlain(y, x, Bp, Lp, L0);
            worst = std::max({worst, std::fabs(B - Bp), std::fabs(L - Lp)});
            // Assertions stop at the first disagreement, since one wrong node could otherwise
            // report a great many points.
            ASSERT_NEAR(B, Bp, kAgree) << "Krassowsky short inverse at " << y << ", " << x;
            ASSERT_NEAR(L, Lp, kAgree) << "Krassowsky short inverse at " << y << ", " << x;
            for (int ellipsoid : {kEllipsoidKrassowsky, kEllipsoidWgs84}) {
                // Gauss-Kruger only, as the plain formulas apply no scale factor to the plane
                // coordinates.
                ASSERT_EQ(GaussToGeo(y, x, B, L, L0, ellipsoid, kProjectionGaussKruger), 0);
                GaussToGeoPlain(y, x, Bp, Lp, L0, ellipsoid);
                worst = std::max({worst, std::fabs(B - Bp), std::fabs(L - Lp)});
                ASSERT_NEAR(B, Bp, kAgree) << "ellipsoid " << ellipsoid << " at " << y << ", " << x;
                ASSERT_NEAR(L, Lp, kAgree) << "ellipsoid " << ellipsoid << " at " << y << ", " << x;
            }
        }
    }
    RecordProperty("worst_difference_rad", std::to_string(worst));
}

TEST(Projections, OriginAndTruncation) {
    for (int ellipsoid : {1, 6, 9, 20}) {
        for (int projection : {1, 15}) {
            // Starting from 1 shows that the zeros are really written.
            double e = 1, n = 1;
            ASSERT_EQ(GeoToGauss(0.0, 0.7, 0.7, e, n, ellipsoid, projection), 0);
            EXPECT_EQ(e, 0.0);
            EXPECT_EQ(n, 0.0);
        }
    }
    // On the equator the easting is a * l to far below a millimetre at these distances.
    struct Case {
        // The expected values are cut toward zero, not rounded or floored: -0.019 gives -0.01,
        // where a floor would give -0.02, and 0.0099 gives 0.
        double metres, expected;
    } cases[] = {{0.019, 0.01}, {-0.019, -0.01}, {0.0099, 0.0}, {1234.567, 1234.56}, {-1234.567, -1234.56}};
    for (const auto& c : cases) {
        double e, n;
        // Dividing by the equatorial radius turns metres into the longitude difference that should
        // give them back: 1234.567 m is about 0.00019356 rad.
        GeoToGauss(0.0, c.metres / 6378245.0, 0.0, e, n, kEllipsoidKrassowsky, kProjectionGaussKruger);
        EXPECT_DOUBLE_EQ(e, c.expected) << c.metres;
        GeoToGaussKras(0.0, c.metres / 6378245.0, 0.0, e, n);
        EXPECT_DOUBLE_EQ(e, c.expected) << c.metres;
    }
}

TEST(Projections, ZoneRule) {
    // An edge belongs to the zone west of it, with a margin between half a second and one second
    // of longitude. So 36 gives 33, and 0 gives 357. Results are in 0 to 360 degrees even for
    // western input: -6 is the edge at 354 and gives 351.
    struct Case {
        const char* name;
        double lonDeg, axialDeg;
    } cases[] = {
        {"on a zone edge", 36.0, 33.0},
        {"half a second east of the edge", 36.0 + 0.5 / 3600.0, 33.0},
        {"one second east of the edge", 36.0 + 1.0 / 3600.0, 39.0},
        {"Greenwich", 0.0, 357.0},
        {"west of Greenwich", -3.0, 357.0},
        {"east of Greenwich", 3.0, 3.0},
        {"far east", 200.0, 201.0},
        {"just below 360", 359.5, 357.0},
        {"half a second west of Greenwich", -0.5 / 3600.0, 357.0},
        {"on the meridian 6 degrees west", -6.0, 351.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ZoneAxialMeridianDeg(c.lonDeg), c.axialDeg) << c.name;
}

TEST(Projections, ZonedEastings) {
    struct Case {
        const char* name;
        double lonDeg;
        int projection;
        double zonePrefix;  // zone * 1000000 + 500000
    } cases[] = {
        {"zone 7 Gauss-Kruger", 39.0, kProjectionGaussKruger, 7500000.0},
        {"zone 7 UTM becomes 37", 39.0, kProjectionUtm, 37500000.0},
        {"zone 34 UTM becomes 4", 200.0, kProjectionUtm, 4500000.0},
        {"zone 0 west of Greenwich", -3.0, kProjectionGaussKruger, 500000.0},
        {"zone 0 west of Greenwich off the meridian", -1.0, kProjectionGaussKruger, 500000.0},
    };
    for (const auto& c : cases) {
        const double B = 50.0 / kRad, L = c.lonDeg / kRad;
        const double axial = ZoneAxialMeridianDeg(c.lonDeg) / kRad;
        double X, Y, e, n;
        ASSERT_EQ(GeoToGaussZoned(B, L, X, Y, kEllipsoidKrassowsky, c.projection), 0);
        // For the western cases L is negative while axial is about 357 degrees, so the projection
        // must take the short way round. Otherwise the easting would fail the 300000 m check
        // below; half a zone at this latitude is about 215 km.
        ASSERT_EQ(GeoToGauss(B, L, axial, e, n, kEllipsoidKrassowsky, c.projection), 0);
        EXPECT_DOUBLE_EQ(Y, c.zonePrefix + e) << c.name;
        EXPECT_DOUBLE_EQ(X, n) << c.name;
        EXPECT_LT(std::fabs(e), 300000.0) << c.name << ": the point lies inside its zone";
    }
    // Zone 0 read back from its easting: axial meridian 357 again.
    double Y, X, Bd, Ld;
    // -1 degree is 2 degrees east of meridian 357, so the easting lies above 500000 but below a
    // million, which leaves the zone digits at 0.
    GeoToGaussZonedKras(50.0 / kRad, -1.0 / kRad, Y, X);
    EXPECT_GT(Y, 500000.0);
    EXPECT_LT(Y, 1000000.0);
    GaussZonedToGeoDeg(X, Y, Bd, Ld);
    EXPECT_NEAR(Bd, 50.0, 1e-7);
    EXPECT_NEAR(Ld, 359.0, 1e-7);
}

TEST(Projections, MapFrame) {
    struct Frame {
        const char* name;
        double x0, y0, angle;
    } frames[] = {{"identity", 0, 0, 0}, {"shift", 300000, 6100000, 0}, {"rotated", -1500, 6200000, 0.0123},
                  {"upside down", 10, 20, M_PI}};
    for (const auto& f : frames) {
        const double s = std::sin(f.angle), c = std::cos(f.angle);
        double u, v;
        // With a zero angle the frame is a plain shift: in the second frame u = 312345.67 - 300000
        // = 12345.67.
        GaussToMapFrame(312345.67, 6187654.32, f.x0, f.y0, s, c, u, v);
        if (f.angle == 0.0) {
            EXPECT_DOUBLE_EQ(u, 312345.67 - f.x0) << f.name;
            EXPECT_DOUBLE_EQ(v, 6187654.32 - f.y0) << f.name;
        }
        // Geodetic -> frame -> geodetic returns the point within the centimetre truncation.
        const double B = 55.75 / kRad, L = 37.6 / kRad, L0 = 39.0 / kRad;
        for (int ellipsoid : {1, 6, 9, 20}) {
            for (int projection : {1, 15}) {
                // Projection comes before ellipsoid here, the reverse of GeoToGauss. Both are
                // ints, so a swap compiles.
                ASSERT_EQ(GeoToMapFrame(B, L, L0, projection, ellipsoid, f.x0, f.y0, s, c, u, v), 0);
                double B2, L2;
                ASSERT_EQ(MapFrameToGeo(u, v, L0, projection, ellipsoid, f.x0, f.y0, s, c, B2, L2), 0);
                // Losing up to a centimetre on both axes moves the point by at most 1.42 cm, which
                // fits the 0.02 limit.
                EXPECT_LT(GroundError(B2 - B, L2 - L, B), 0.02) << f.name;
            }
        }
        // Zoned coordinates into the frame and back.
        double X, Y;
        MapFrameToGaussZoned(1234.5, -987.25, L0, f.x0, f.y0, s, c, X, Y);
        // Meridian 39 is zone 7. The frame point is about 1581 m from the frame's origin, so no
        // rotation can take the easting 5000 m below x0.
        EXPECT_GT(Y, 7000000.0 + f.x0 - 5000.0) << f.name;
        GaussZonedToMapFrame(X, Y, L0, f.x0, f.y0, s, c, u, v);
        // Only shifts and a rotation are involved, with no projection, so the round trip is held
        // to a micrometre.
        EXPECT_NEAR(u, 1234.5, 1e-6) << f.name;
        EXPECT_NEAR(v, -987.25, 1e-6) << f.name;
    }
}

TEST(Projections, KmGridIndex) {
    // The indices are whole kilometres cut down to a multiple of the grid step. The expected
    // values fit steps of 1 km up to 1:50000, then 2, 4, 10 and 20 km: at 1:200000, 6187 becomes
    // 1546 * 4 = 6184. Other scales return -23 and leave the outputs at their starting -7.
    struct Case {
        int scale;
        double first, second;
        int rc;
        double expFirst, expSecond;
    } cases[] = {
        {10000, 6187654.3, 7412345.6, 0, 6187, 7412},
        {25000, 6187654.3, 7412345.6, 0, 6187, 7412},
        {50000, 6187654.3, 7412345.6, 0, 6187, 7412},
        {100000, 6187654.3, 7412345.6, 0, 6186, 7412},
        {200000, 6187654.3, 7412345.6, 0, 6184, 7412},
        {500000, 6187654.3, 7412345.6, 0, 6180, 7410},
        {1000000, 6187654.3, 7412345.6, 0, 6180, 7400},
        {10000, -1500.0, 999.9, 0, -1, 0},  // truncation: a negative value gives the line above it
        {300000, 6187654.3, 7412345.6, -23, -7, -7},
        {0, 1.0, 1.0, -23, -7, -7},
    };
    for (const auto& c : cases) {
        double a = -7, b = -7;
        EXPECT_EQ(KmGridIndex(c.first, c.second, c.scale, a, b), c.rc) << c.scale;
        EXPECT_EQ(a, c.expFirst) << c.scale;
        EXPECT_EQ(b, c.expSecond) << c.scale;
    }
}

TEST(Projections, UnknownEllipsoidWritesNothing) {
    for (int ellipsoid : {0, 2, 7, 21, -1}) {
        // Both variables go through all six calls, so the two checks at the end catch a write by
        // any of them.
        double a = 11, b = 22;
        EXPECT_EQ(GeoToGauss(0.9, 0.6, 0.6, a, b, ellipsoid, 1), -1);
        EXPECT_EQ(GaussToGeo(1000, 6e6, a, b, 0.6, ellipsoid, 1), -1);
        EXPECT_EQ(GeoToGaussZoned(0.9, 0.6, a, b, ellipsoid, 15), -1);
        // The 0, 1 before the outputs are the sine and cosine of a zero rotation.
        EXPECT_EQ(MapFrameToGeo(1, 2, 0.6, 1, ellipsoid, 0, 0, 0, 1, a, b), -1);
        EXPECT_EQ(GeoToMapFrame(0.9, 0.6, 0.6, 1, ellipsoid, 0, 0, 0, 1, a, b), -1);
        EXPECT_EQ(UtmToGeoDeg(500000, 6e6, 500000, 0, 39, ellipsoid, a, b), -1);
        EXPECT_EQ(a, 11);
        EXPECT_EQ(b, 22);
    }
}

}  // namespace

}  // namespace test_projections_cases

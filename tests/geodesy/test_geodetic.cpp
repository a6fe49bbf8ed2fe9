/*
 * Checks datum shifts, the inverse and direct geodesic problems and the splitting of radians into
 * degrees, minutes and seconds. The functions under test take and return radians while the
 * reference tables hold degrees, so values pass through kRad, and angular errors are scaled by
 * kMetresPerRad to be judged as ground distances. The table tests assert the row count before
 * looping, because ReadGoldenTable returns nothing for a missing or malformed table and an empty
 * loop would pass. The remaining tests need no table: they cover round trips, special and nearly
 * antipodal lines, and selectors that must be refused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"
#include "golden.h"

namespace test_geodetic_cases {

namespace {

// The remainder folds the difference into -180..180, so 359.9999 and 0.0001 are 0.0002 apart, not
// 359.9998. Callers can therefore add 180 to an azimuth without wrapping it first.
double AngleDiffDeg(double a, double b) {
    return std::fabs(std::remainder(a - b, 360.0));
}

// Datum shifts against PROJ's seven-parameter Helmert between cartesian coordinates.
TEST(DatumShift, MatchesProjHelmert) {
    // Columns: kind, then latitude, longitude and height before the shift, then the same three
    // after it, in degrees and metres.
    const auto rows = ReadGoldenTable("helmert.txt", 7);
    ASSERT_EQ(rows.size(), 1200u);
    double worstPlan = 0.0, worstHeight = 0.0;
    for (const auto& r : rows) {
        const int kind = int(r[0]);
        double B, L, H;
        ASSERT_EQ(DatumShift(r[1] / kRad, r[2] / kRad, r[3], B, L, H, kind), 0);
        const double dB = (B - r[4] / kRad) * kMetresPerRad;
        // Wrapping by a full turn keeps a point near the 180th meridian from showing a false error
        // of 360 degrees; cos(B) shrinks the longitude difference to its ground length at that
        // latitude.
        const double dL = std::remainder(L - r[5] / kRad, 2 * M_PI) * kMetresPerRad * std::cos(B);
        const double plan = std::hypot(dB, dL);
        const double height = std::fabs(H - r[6]);
        worstPlan = std::max(worstPlan, plan);
        worstHeight = std::max(worstHeight, height);
        EXPECT_LT(plan, 0.002) << "kind " << kind << " at " << r[1] << " " << r[2] << " " << r[3];
        EXPECT_LT(height, 0.002) << "kind " << kind << " at " << r[1] << " " << r[2] << " " << r[3];
    }
    RecordProperty("worst_plan_m", std::to_string(worstPlan));
    RecordProperty("worst_height_m", std::to_string(worstHeight));
}

TEST(DatumShift, KindsAndAliasing) {
    const double B0 = 55.75 / kRad, L0 = 37.6 / kRad, H0 = kDefaultShiftHeight;
    // There and back lands near, but not on, the start.
    for (const auto& pair : {std::pair{1, 2}, std::pair{3, 4}}) {
        double B, L, H, B2, L2, H2;
        ASSERT_EQ(DatumShift(B0, L0, H0, B, L, H, pair.first), 0);
        ASSERT_EQ(DatumShift(B, L, H, B2, L2, H2, pair.second), 0);
        EXPECT_LT(std::fabs(B2 - B0) * kMetresPerRad, 0.01);
        EXPECT_LT(std::fabs(L2 - L0) * kMetresPerRad, 0.01);
        EXPECT_LT(std::fabs(H2 - H0), 0.01);
        EXPECT_TRUE(B2 != B0 || L2 != L0 || H2 != H0);
    }
    // The outputs may be the input variables.
    for (int kind = 1; kind <= 4; ++kind) {
        // The first call, with separate outputs, gives the reference. The second must match it
        // exactly, since the same arithmetic runs on the same numbers; an input overwritten before
        // its last use would show here.
        double B, L, H;
        DatumShift(B0, L0, H0, B, L, H, kind);
        double b = B0, l = L0, h = H0;
        ASSERT_EQ(DatumShift(b, l, h, b, l, h, kind), 0);
        EXPECT_EQ(b, B);
        EXPECT_EQ(l, L);
        EXPECT_EQ(h, H);
    }
    // The scale difference of kinds 1 and 2 lifts the height by about (a^2/N + H) m.
    double a1, f1, a2, f2;
    EllipsoidParams(kEllipsoidKrassowsky, a1, f1);
    EllipsoidParams(kEllipsoidWgs84, a2, f2);
    // The two calls differ in the scale term alone, m against zero, so the height difference
    // isolates it: -1.2e-7 times roughly 6.37e6 m is about -0.76 m.
    const double dX = 23.0, dY = -140.73, dZ = -80.9, wx = 0, wy = -0.35, wz = -0.82, m = -1.2e-7, none = 0.0;
    double B, L, H, Bn, Ln, Hn;
    MolodenskyShift(B0, L0, H0, a1, f1, B, L, H, a2, f2, dX, dY, dZ, wx, wy, wz, m);
    MolodenskyShift(B0, L0, H0, a1, f1, Bn, Ln, Hn, a2, f2, dX, dY, dZ, wx, wy, wz, none);
    EXPECT_NEAR(H - Hn, -0.77, 0.01);
    // Unknown kinds write nothing.
    for (int kind : {0, 5, -1}) {
        // The outputs start from recognisable values, so a write before the kind is refused would
        // be seen.
        double b = 1, l = 2, h = 3;
        EXPECT_EQ(DatumShift(B0, L0, H0, b, l, h, kind), -1);
        EXPECT_EQ(b, 1);
        EXPECT_EQ(l, 2);
        EXPECT_EQ(h, 3);
    }
}

// Inverse problem against GeographicLib. Azimuths within 1e-6 degree also for lines of a
// metre, where stopping after the first pass used to leave them off by hundredths of a degree.
TEST(GeodesicProblems, InverseMatchesGeodSolve) {
    // Columns: ellipsoid, both points as latitude and longitude, the azimuth at the first point,
    // the forward azimuth at the second, and the distance in metres.
    const auto rows = ReadGoldenTable("geod_inverse.txt", 8);
    ASSERT_EQ(rows.size(), 532u);
    double worstRel = 0.0, worstAz = 0.0;
    for (const auto& r : rows) {
        const int ell = int(r[0]);
        double s = -1, A12 = -1, A21 = -1;
        const int rc = GeodesicInverse(r[1] / kRad, r[2] / kRad, r[3] / kRad, r[4] / kRad, s, A12, A21, ell);
        ASSERT_EQ(rc, 0) << r[1] << " " << r[2] << " " << r[3] << " " << r[4];
        const double ref = r[7];
        // The limit below grows with the line: 1000 km allows 1 mm plus 5 mm.
        const double distErr = std::fabs(s - ref);
        // Bessel's fixed series: a millimetre up to a few hundred kilometres, a few
        // millimetres per thousand kilometres beyond.
        EXPECT_LT(distErr, 0.001 + ref * 5e-9) << r[1] << " " << r[2] << " " << r[3] << " " << r[4];
        // Lines shorter than a metre count by their absolute error, which also avoids dividing by
        // a zero distance.
        worstRel = std::max(worstRel, distErr / std::max(ref, 1.0));
        EXPECT_GE(A12, 0.0);
        // The upper bound is included because a line due north gives 2 pi, not 0.
        EXPECT_LE(A12, 2 * M_PI);
        EXPECT_GE(A21, 0.0);
        EXPECT_LE(A21, 2 * M_PI);
        const double az = AngleDiffDeg(A12 * kRad, r[5]);
        // The table's second azimuth continues the line beyond the second point, while A21 looks
        // back to the first, hence the half turn.
        const double back = AngleDiffDeg(A21 * kRad, r[6] + 180.0);
        worstAz = std::max({worstAz, az, back});
        EXPECT_LT(az, 2e-6) << r[1] << " " << r[2] << " " << r[3] << " " << r[4] << " s " << ref;
        EXPECT_LT(back, 2e-6) << r[1] << " " << r[2] << " " << r[3] << " " << r[4] << " s " << ref;
    }
    RecordProperty("worst_relative_distance", std::to_string(worstRel));
    RecordProperty("worst_azimuth_deg", std::to_string(worstAz));
}

TEST(GeodesicProblems, DirectMatchesGeodSolve) {
    // Columns: ellipsoid, start latitude and longitude, azimuth, distance, end latitude and
    // longitude, forward azimuth at the end. The call takes the distance before the azimuth, so
    // r[4] precedes r[3].
    const auto rows = ReadGoldenTable("geod_direct.txt", 8);
    ASSERT_EQ(rows.size(), 540u);
    double worst = 0.0;
    for (const auto& r : rows) {
        const int ell = int(r[0]);
        double B2, L2, A21;
        ASSERT_EQ(GeodesicDirect(r[1] / kRad, r[2] / kRad, r[4], r[3] / kRad, B2, L2, A21, ell), 0);
        const double dB = (B2 - r[5] / kRad) * kMetresPerRad;
        const double dL = std::remainder(L2 - r[6] / kRad, 2 * M_PI) * kMetresPerRad * std::cos(B2);
        const double err = std::hypot(dB, dL);
        worst = std::max(worst, err / r[4]);
        // The direct series carry a bias of a few millimetres whatever the distance.
        EXPECT_LT(err, 0.008 + r[4] * 5e-9) << r[1] << " az " << r[3] << " s " << r[4];
        // Close to a pole the meridians converge and a tiny shift of the end point swings its
        // azimuth widely, so the back azimuth is compared below 89 degrees alone.
        if (std::fabs(r[5]) < 89.0) {
            EXPECT_LT(AngleDiffDeg(A21 * kRad, r[7] + 180.0), 1e-6) << r[1] << " az " << r[3] << " s " << r[4];
        }
    }
    RecordProperty("worst_relative_direct", std::to_string(worst));
}

TEST(GeodesicProblems, InverseThenDirectReturnsThePoint) {
    // The pairs include a southern line across more than 130 degrees of longitude, a start on the
    // equator, and a line of about 11 m due north (0.0001 degree of latitude).
    struct Case {
        double B1, L1, B2, L2;
    } cases[] = {{55.75, 37.6, 59.95, 30.3}, {-33.9, 18.4, -34.1, 151.2}, {0.0, 10.0, 1.0, 10.5}, {70, 10, 70.0001, 10}};
    for (int ell : {1, 9}) {
        for (const auto& c : cases) {
            double s, A12, A21, B, L, back;
            ASSERT_EQ(GeodesicInverse(c.B1 / kRad, c.L1 / kRad, c.B2 / kRad, c.L2 / kRad, s, A12, A21, ell), 0);
            ASSERT_EQ(GeodesicDirect(c.B1 / kRad, c.L1 / kRad, s, A12, B, L, back, ell), 0);
            // The longitude difference is not wrapped here, so the pairs must keep their end
            // points away from the 180th meridian.
            EXPECT_LT(std::hypot(B - c.B2 / kRad, (L - c.L2 / kRad) * std::cos(B)) * kMetresPerRad, 0.008);
            // Both angles point from the second point back to the first, so no half turn is added.
            EXPECT_LT(AngleDiffDeg(back * kRad, A21 * kRad), 1e-7);
        }
    }
}

TEST(GeodesicProblems, SpecialLines) {
    for (int ell : {1, 9}) {
        // Starting at -1 proves that the zeros expected for identical points were really written.
        double s = -1, A12 = -1, A21 = -1;
        // Two identical points: no NaN.
        ASSERT_EQ(GeodesicInverse(0.9, 0.6, 0.9, 0.6, s, A12, A21, ell), 0);
        EXPECT_EQ(s, 0.0);
        EXPECT_EQ(A12, 0.0);
        EXPECT_EQ(A21, 0.0);
        ASSERT_EQ(GeodesicInverse(0.0, 0.6, 0.0, 0.6, s, A12, A21, ell), 0);
        EXPECT_EQ(s, 0.0);

        // Due north: A12 is 2 pi by the quadrant rule, the way back due south.
        ASSERT_EQ(GeodesicInverse(50.0 / kRad, 30.0 / kRad, 60.0 / kRad, 30.0 / kRad, s, A12, A21, ell), 0);
        EXPECT_NEAR(A12, 2 * M_PI, 1e-12);
        EXPECT_NEAR(A21, M_PI, 1e-12);
        // Due south.
        ASSERT_EQ(GeodesicInverse(60.0 / kRad, 30.0 / kRad, 50.0 / kRad, 30.0 / kRad, s, A12, A21, ell), 0);
        EXPECT_NEAR(A12, M_PI, 1e-12);
        // North may come back as 0 or as 2 pi, so the angle is compared modulo a full turn.
        EXPECT_NEAR(std::remainder(A21, 2 * M_PI), 0.0, 1e-12);

        // Along the equator: finite, a quarter of the equator is a * pi / 2.
        double a, f;
        EllipsoidParams(ell, a, f);
        ASSERT_EQ(GeodesicInverse(0.0, 0.0, 0.0, M_PI / 2, s, A12, A21, ell), 0);
        EXPECT_NEAR(s, a * M_PI / 2, 0.001);
        EXPECT_NEAR(A12, M_PI / 2, 1e-12);

        // Direct problem from a point on the equator.
        double B2, L2, back;
        ASSERT_EQ(GeodesicDirect(0.0, 0.0, 100000.0, 0.3, B2, L2, back, ell), 0);
        EXPECT_TRUE(std::isfinite(B2) && std::isfinite(L2) && std::isfinite(back));
        ASSERT_EQ(GeodesicDirect(0.0, 0.0, 100000.0, M_PI / 2, B2, L2, back, ell), 0);
        EXPECT_NEAR(B2, 0.0, 1e-12);
        // The equator is a circle of radius a, so the longitude in radians times a is the distance
        // travelled.
        EXPECT_NEAR(L2 * a, 100000.0, 0.001);
    }
}

// Nearly antipodal points end within the pass limit with finite values.
TEST(GeodesicProblems, NearlyAntipodalEnds) {
    struct Case {
        double B1, L1, B2, L2;
    } cases[] = {{0, 0, 0, 179.9}, {0, 0, 0.1, 179.8}, {0, 0, 0, 180}, {10, 0, -10, 179.95}, {0.5, 0, -0.5, 179.6},
                 {45, 0, -45, 180}, {90, 0, -90, 0}};
    for (const auto& c : cases) {
        double s = -1, A12 = -1, A21 = -1;
        const auto start = std::chrono::steady_clock::now();
        const int rc = GeodesicInverse(c.B1 / kRad, c.L1 / kRad, c.B2 / kRad, c.L2 / kRad, s, A12, A21, 9);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // The time limit catches an iteration that fails to stop.
        EXPECT_LT(ms.count(), 1000);
        // Either return code will do for these lines, but the outputs must be usable with both.
        EXPECT_TRUE(rc == 0 || rc == -2);
        EXPECT_TRUE(std::isfinite(s) && std::isfinite(A12) && std::isfinite(A21)) << c.B1 << " " << c.L2;
        EXPECT_GT(s, 19000000.0);
        // Half the equator is about 20037.5 km and half a meridian about 20004 km, so the upper
        // limit sits just above the longest possible answer.
        EXPECT_LT(s, 20040000.0);
    }
}

// Both problems get the same three output variables, so one set of comparisons covers both.
TEST(GeodesicProblems, UnknownEllipsoidWritesNothing) {
    for (int ell : {0, 6, 20}) {
        double a = 1, b = 2, c = 3;
        EXPECT_EQ(GeodesicInverse(0.9, 0.6, 0.91, 0.61, a, b, c, ell), -1);
        EXPECT_EQ(GeodesicDirect(0.9, 0.6, 1000, 0.5, a, b, c, ell), -1);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2);
        EXPECT_EQ(c, 3);
    }
}

TEST(AngleFormats, DegreesMinutesSeconds) {
    // RadToDms rounds to whole milliseconds, and RadToDmsFrac leaves the half millisecond used for
    // rounding in its seconds: 59.9996 + 0.0005 passes 60 and carries to 11 0 0.0001. The bias
    // follows the sign, and zero takes the negative one. Negative angles carry the sign on each
    // non-zero part, so -0.5 degree is 0 and -30.
    struct Case {
        const char* name;
        double degrees;
        int d, m, s, ms;
        double fracSeconds;  // the seconds of RadToDmsFrac, bias included
    } cases[] = {
        {"zero", 0.0, 0, 0, 0, 0, -0.0005},
        {"just below one degree", 0.99999999, 1, 0, 0, 0, 0.000464},
        {"minus thirty and a half", -30.5, -30, -30, 0, 0, -0.0005},
        {"55 45 30.123", 55.0 + 45.0 / 60 + 30.123 / 3600, 55, 45, 30, 123, 30.1235},
        {"rounds up to the next minute", 10.0 + 59.0 / 60 + 59.9996 / 3600, 11, 0, 0, 0, 0.0001},
        {"negative rounds away from zero", -(10.0 + 59.0 / 60 + 59.9996 / 3600), -11, 0, 0, 0, -0.0001},
        {"negative below a degree", -0.5, 0, -30, 0, 0, -0.0005},
        {"millisecond below a second", 1.0 / 3600 - 0.0004 / 3600, 0, 0, 1, 0, 1.0001},
        {"half a millisecond", 0.0004 / 3600, 0, 0, 0, 0, 0.0009},
        {"357 degrees", 357.0, 357, 0, 0, 0, 0.0005},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that parts expected to be zero are really written.
        int d = 99, m = 99, s = 99, ms = 99;
        RadToDms(c.degrees / kRad, d, m, s, ms);
        EXPECT_EQ(d, c.d) << c.name;
        EXPECT_EQ(m, c.m) << c.name;
        EXPECT_EQ(s, c.s) << c.name;
        EXPECT_EQ(ms, c.ms) << c.name;
        double sec;
        RadToDmsFrac(c.degrees / kRad, d, m, sec);
        // Both functions must carry into minutes and degrees alike, so the same expected d and m
        // serve for both.
        EXPECT_EQ(d, c.d) << c.name;
        EXPECT_EQ(m, c.m) << c.name;
        EXPECT_NEAR(sec, c.fracSeconds, 1e-6) << c.name;
    }
}

}  // namespace

}  // namespace test_geodetic_cases

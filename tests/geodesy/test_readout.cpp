// The coordinate read-out texts: the datum a system shows, the shifts from each map
// datum (against PROJ), the height the shift takes, and the text formats.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

#include "geodesy/readout.h"
#include "golden.h"

namespace test_readout_cases {

namespace {

// Degrees of a "B= 53° 54' 7.50''" text.
double DmsValue(const QString& text) {
    // A minus is allowed on degrees, minutes and seconds alike, because the texts repeat the sign
    // on each non-zero part.
    static const QRegularExpression re(QStringLiteral("^[BL]= (-?\\d+)\u00B0 (-?\\d+)' (-?\\d+\\.\\d\\d)''$"));
    const auto m = re.match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    // The parts can simply be added since each has its own sign: 0, -30 and -1.25 give -0.5 -
    // 0.000347. After a failed match the captures are empty and the result is 0.
    return m.captured(1).toDouble() + m.captured(2).toDouble() / 60 + m.captured(3).toDouble() / 3600;
}

// Metres of a "X= 6190000.0 m" text.
double PlaneValue(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[XY]= (-?\\d+\\.\\d) m$"));
    const auto m = re.match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    return m.captured(1).toDouble();
}

}  // namespace

TEST(Readout, DatumAndShiftsBySystem) {
    // The kinds are listed in the order they are applied. Kind 1 goes from SK-42 to WGS-84, 2 back
    // again, 3 from SK-42 to PZ-90 and 4 back. WGS-84 and PZ-90 have no direct shift between them
    // and go through SK-42, hence the pairs {2, 3} and {4, 1}.
    struct Case {
        const char* name;
        int mapEllipsoid, system;
        std::vector<int> kinds;
    } cases[] = {
        {"SK-42 map, SK-42 geodetic", 1, 3, {}},
        {"SK-42 map, WGS-84 geodetic", 1, 4, {1}},
        {"SK-42 map, PZ-90 geodetic", 1, 5, {3}},
        {"WGS-84 map, SK-42 geodetic", 9, 3, {2}},
        {"WGS-84 map, WGS-84 UTM", 9, 10, {}},
        {"WGS-84 map, PZ-90 Gauss-Kruger", 9, 8, {2, 3}},
        {"PZ-90 map, SK-42 Gauss-Kruger", 20, 6, {4}},
        {"PZ-90 map, WGS-84 geodetic", 20, 4, {4, 1}},
        {"PZ-90 map, PZ-90 geodetic", 20, 5, {}},
        {"WGS-84 map, UTM on Krassowsky", 9, 9, {2}},
        {"unknown datum, WGS-84", 6, 4, {}},
        {"map coordinates", 9, 1, {}},
        {"raster pixels", 1, 2, {}},
    };
    for (const auto& c : cases) {
        int kinds[2] = {-1, -1};
        const int n = ReadoutShiftKinds(c.mapEllipsoid, ReadoutDatum(c.system), kinds);
        // Has to be an assertion: the loop below indexes c.kinds by n.
        ASSERT_EQ(n, int(c.kinds.size())) << c.name;
        for (int i = 0; i < n; ++i) EXPECT_EQ(kinds[i], c.kinds[i]) << c.name;
    }
    // 0 and 11 lie just outside the system numbers used in these tests.
    EXPECT_EQ(ReadoutDatum(0), 0);
    EXPECT_EQ(ReadoutDatum(11), 0);
}

// Every system from every map datum against PROJ's Helmert and transverse Mercator.
TEST(Readout, MatchesProjForEverySystemAndMapDatum) {
    // Columns are map ellipsoid, system, latitude and longitude in degrees, then the two expected
    // values, which are degrees for systems up to 5 and metres above.
    const auto rows = ReadGoldenTable("readout.txt", 6);
    ASSERT_EQ(rows.size(), 192u);
    for (const auto& r : rows) {
        const int mapEllipsoid = int(r[0]), system = int(r[1]);
        const TReadoutText t = FormatGeoReadout(r[2] / kRad, r[3] / kRad, mapEllipsoid, system, nullptr);
        const std::string where = "map " + std::to_string(mapEllipsoid) + " system " + std::to_string(system) +
                                  " at " + std::to_string(r[2]) + " " + std::to_string(r[3]);
        if (system <= 5) {
            // Texts keep a hundredth of a second: 0.3 m of latitude.
            EXPECT_NEAR(DmsValue(t.First), r[4], 0.011 / 3600) << where;
            EXPECT_NEAR(DmsValue(t.Second), r[5], 0.011 / 3600) << where;
        } else {
            // Rounding to one decimal can account for 0.05 m, which leaves 0.02 m for the shift
            // and the projection.
            EXPECT_NEAR(PlaneValue(t.First), r[4], 0.07) << where;
            EXPECT_NEAR(PlaneValue(t.Second), r[5], 0.07) << where;
        }
    }
}

TEST(Readout, HeightIsAskedOnlyForAShiftAndOnTheMapsPoint) {
    const double B = 55.75 / kRad, L = 37.6 / kRad;
    int asked = 0;
    double askedB = 0, askedL = 0;
    // Counts the calls and keeps the last point asked for. The captures are by reference, so the
    // counter runs on through the whole test.
    auto height = [&](double b, double l, double& h) {
        ++asked;
        askedB = b;
        askedL = l;
        h = 2500.0;
        return true;
    };
    // None of these three needs a shift: the first two stay on the map's own datum, and the third
    // map has an unknown one.
    FormatGeoReadout(B, L, 1, 3, height);
    FormatGeoReadout(B, L, 1, 6, height);
    FormatGeoReadout(B, L, 6, 4, height);
    EXPECT_EQ(asked, 0);

    // A two-step shift asks once, on the unshifted point.
    const TReadoutText high = FormatGeoReadout(B, L, 9, 5, height);
    EXPECT_EQ(asked, 1);
    // Exact equality is meant: a height asked for after the first step would come with slightly
    // different angles.
    EXPECT_EQ(askedB, B);
    EXPECT_EQ(askedL, L);

    // A height moves the shifted point slightly against the 150 m taken without one
    // (below the hundredth of a second the texts show); no answer is 150 m.
    double hB = B, hL = L, pB = B, pL = L, nB = B, nL = L;
    // ShiftForReadout changes the angles in place and returns the number of steps, so each variant
    // starts from its own copy of the point.
    EXPECT_EQ(ShiftForReadout(hB, hL, 9, 5, height), 2);
    EXPECT_EQ(ShiftForReadout(pB, pL, 9, 5, nullptr), 2);
    EXPECT_EQ(ShiftForReadout(nB, nL, 9, 5, [](double, double, double&) { return false; }), 2);
    EXPECT_EQ(nB, pB);
    EXPECT_EQ(nL, pL);
    const double metres = std::hypot(hB - pB, (hL - pL) * std::cos(B)) * kMetresPerRad;
    // The lower bound shows that the 2500 m height is really used. The upper one keeps the effect
    // well under the 0.3 m that a hundredth of a second spans.
    EXPECT_GT(metres, 1e-6);
    EXPECT_LT(metres, 0.05);
    EXPECT_EQ(high.First, FormatGeoReadout(B, L, 9, 5, nullptr).First);
}

TEST(Readout, TextFormats) {
    struct Case {
        const char* name;
        double B, L;  // degrees
        const char* first;
        const char* second;
    } cases[] = {
        {"seconds with two decimals", 53 + 54 / 60.0 + 7.5 / 3600, 27.0, "B= 53\u00B0 54' 7.50''", "L= 27\u00B0 0' 0.00''"},
        {"south and west: a sign on every part", -30.5, -0.5 - 1.25 / 3600, "B= -30\u00B0 -30' 0.00''",
         "L= 0\u00B0 -30' -1.25''"},
        {"just south of the equator", -0.25, 10.0, "B= 0\u00B0 -15' 0.00''", "L= 10\u00B0 0' 0.00''"},
    };
    for (const auto& c : cases) {
        // System 3 on map ellipsoid 1 needs no shift, so the text shows the input angles
        // themselves. West of Greenwich by less than a degree, only the minutes and seconds can
        // show the sign, as the degrees print as 0.
        const TReadoutText t = FormatGeoReadout(c.B / kRad, c.L / kRad, 1, 3, nullptr);
        EXPECT_EQ(t.First, QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(t.Second, QString::fromUtf8(c.second)) << c.name;
    }

    // Zone 5 in Gauss-Kruger, UTM zone 35 for the same point.
    const TReadoutText gk = FormatGeoReadout(54.0 / kRad, 27.5 / kRad, 1, 6, nullptr);
    EXPECT_TRUE(gk.First.startsWith("X= 5")) << gk.First.toStdString();
    // 27.5 degrees is half a degree, about 33 km, east of meridian 27, so the easting is near
    // 5533000: zone 5, then the 500000 offset. UTM adds 30 to the zone, which gives the 355 below.
    EXPECT_TRUE(gk.Second.startsWith("Y= 55")) << gk.Second.toStdString();
    EXPECT_TRUE(gk.Second.endsWith(".0 m") || gk.Second.contains(QRegularExpression("\\.\\d m$")));
    const TReadoutText utm = FormatGeoReadout(54.0 / kRad, 27.5 / kRad, 1, 9, nullptr);
    EXPECT_TRUE(utm.Second.startsWith("Y= 355")) << utm.Second.toStdString();

    // Map coordinates are written with one decimal and, unlike the plane texts, without a unit.
    const TReadoutText map = FormatMapReadout(12.5, -7);
    EXPECT_EQ(map.First, "X= 12.5");
    EXPECT_EQ(map.Second, "Y= -7.0");
    // System 1 stands for map coordinates, which FormatMapReadout writes, so the geodetic
    // formatter leaves the text empty.
    EXPECT_TRUE(FormatGeoReadout(0.9, 0.5, 1, 1, nullptr).First.isEmpty());
}

}  // namespace test_readout_cases

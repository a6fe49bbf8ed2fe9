// Typed numbers of the binding dialogs: the C locale, degrees-minutes-seconds with their
// sign, and the axial meridian of a longitude.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/refpointinput.h"

namespace test_refpointinput_cases {

TEST(AxialMeridian, OfLongitudes) {
    const struct {
        double longitude, meridian;
    } rows[] = {
        {27.5, 27},  {24.0, 21},  {0.0, 357},     {-3.0, 357}, {177.5, 177}, {20.0, 21},
        {40.0, 39},  {3.0, 3},    {0.001, 3},     {0.0002, 357}, {-0.5, 357}, {-6.1, 351}, {105.0, 105},
        {180.0, 177}, {24.001, 27}, {24.0001, 21}, {23.9999, 21},
        // Whole turns count for nothing, however many.
        {400.0, 39}, {-370.0, 351}, {720.0 + 27.5, 27}, {1e300, AxialMeridianOfLongitude(std::fmod(1e300, 360.0))},
    };
    for (const auto& r : rows) EXPECT_EQ(AxialMeridianOfLongitude(r.longitude), r.meridian) << r.longitude;
}

// The meridian proposed for a sheet or a photo is that of the zone holding its middle, so
// a frame starting on a zone boundary, or a hair west of it, lies in the zone east of it.
TEST(AxialMeridian, ProposedForTheMiddleOfThePoints) {
    const struct {
        const char* name;
        std::vector<double> longitudes;
        double meridian;
    } rows[] = {
        {"west edge on the boundary (N-36-001)", {30.0, 30.5, 30.5, 30.0}, 33},
        {"west edge a hair west of it", {29.99999, 30.5, 30.50001, 29.99998}, 33},
        {"east edge on the boundary", {29.5, 30.0, 30.0, 29.5}, 27},
        {"inside a zone", {32.0, 32.5, 32.5, 32.0}, 33},
        {"photo points typed in one zone", {32.1, 32.4, 32.25}, 33},
        {"one point", {37.6}, 39},
        {"a span over two zones: its middle's", {27.0, 35.0}, 33},
        {"west of Greenwich", {-0.5, -0.25}, 357},
        {"across the 180th meridian, east of it", {179.9, -179.5}, 183},
        {"across the 180th meridian, west of it", {179.5, -179.9}, 177},
    };
    for (const auto& r : rows) {
        double meridian = -1.0;
        EXPECT_TRUE(ProposeAxialMeridian(r.longitudes, meridian)) << r.name;
        EXPECT_EQ(meridian, r.meridian) << r.name;
    }
    double untouched = 27.0;
    EXPECT_FALSE(ProposeAxialMeridian({}, untouched));
    EXPECT_EQ(untouched, 27.0);
}

TEST(TypedNumbers, CLocaleAndNoNumberAsZero) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } rows[] = {
        {"54.5", true, 54.5}, {" -3.25 ", true, -3.25}, {"1e2", true, 100.0}, {"54,5", false, 0.0},
        {"", false, 0.0},     {"abc", false, 0.0},      {"inf", false, 0.0},  {"nan", false, 0.0},
    };
    for (const auto& r : rows) {
        double v = -1.0;
        EXPECT_EQ(ReadNumber(QString::fromLatin1(r.text), v), r.ok) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
        EXPECT_EQ(ReadNumber(QString::fromLatin1(r.text)), r.value) << r.text;
    }
}

TEST(TypedNumbers, DegreesMinutesSecondsTakeTheSignOfTheFirstField) {
    const struct {
        const char *d, *m, *s;
        double degrees;
    } rows[] = {
        {"-10", "30", "0", -10.5}, {"10", "30", "0", 10.5},  {"55", "30", "36", 55.51},
        {"-0", "30", "0", -0.5},   {"0", "-30", "0", -0.5},  {"0", "0", "-36", -0.01},
        {"", "", "", 0.0},         {"x", "30", "", 0.5},     {"-27", "15", "36", -27.26},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(DmsToDegrees(QString::fromLatin1(r.d), QString::fromLatin1(r.m), QString::fromLatin1(r.s)),
                    r.degrees, 1e-12)
            << r.d << " " << r.m << " " << r.s;
}

}  // namespace test_refpointinput_cases

// Typed numbers of the binding dialogs: the C locale, degrees-minutes-seconds with their
// sign, and the axial meridian of a longitude.

#include <gtest/gtest.h>

#include "raster/refpointinput.h"

namespace test_refpointinput_cases {

TEST(AxialMeridian, OfLongitudes) {
    const struct {
        double longitude, meridian;
    } rows[] = {
        {27.5, 27},  {24.0, 21},  {0.0, 357},     {-3.0, 357}, {177.5, 177}, {20.0, 21},
        {40.0, 39},  {3.0, 3},    {0.001, 3},     {0.0002, 357}, {-0.5, 357}, {-6.1, 351}, {105.0, 105},
        {180.0, 177}, {24.001, 27}, {24.0001, 21}, {23.9999, 21},
    };
    for (const auto& r : rows) EXPECT_EQ(AxialMeridianOfLongitude(r.longitude), r.meridian) << r.longitude;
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

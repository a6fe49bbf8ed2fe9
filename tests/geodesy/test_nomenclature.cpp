/*
 * Checks the path from a point to its map sheet and back, and the text that stores sheet corners.
 * CodeOf turns degrees into a 16-character compact code, Expand turns that code into the dotted
 * nomenclature, and ScaleFromNomenclature and SheetCornersFromNomenclature read the nomenclature.
 * Most tests pin one step with fixed cases; NamedSheetContainsThePoint runs the whole chain and
 * asks that the sheet cover the point it was named for. The corner tests format points into
 * numbered items and parse them again. Angles are radians in the calls and degrees in the case
 * tables, with kRad between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "geodesy/nomenclature.h"
#include "golden.h"

namespace test_nomenclature_cases {

namespace {

// The buffer starts with a marker text, so a refused call that writes nothing returns "untouched".
// The return code goes out through rc when the caller passes one.
std::string CodeOf(double Bdeg, double Ldeg, int scale, int* rc = nullptr) {
    char code[kSheetCodeSize] = "untouched";
    const double B = Bdeg / kRad, L = Ldeg / kRad;
    const int r = NomenclatureFromGeo(B, L, scale, code);
    if (rc) *rc = r;
    return code;
}

std::string Expand(const std::string& code, int* rc = nullptr) {
    // Zeroed, so the result is an empty string when the call writes nothing.
    char out[kSheetCodeSize] = {};
    const int r = NomenclatureFromCode(code.c_str(), out);
    if (rc) *rc = r;
    return out;
}

// Sheets at every scale, in the single, double (P-S) and quadruple (T-V) rows, from a
// point to the code and on to the nomenclature.
TEST(Nomenclature, SheetsAtEveryScale) {
    // The code holds the hemisphere, row letter, two-digit column, three characters for the sheet,
    // the 1:50000 and 1:25000 digits, the band, and the 1:10000 digit at index 12. In the
    // nomenclature the last two digits merge into one letter, A to P, at position (q25 - 1) + 4 *
    // (q10 - 1): digits 3 and 2 give 2 + 4 = 6, which is G. Bands 1, 2, 3 and 4 end the name as A,
    // B, D and C.
    struct Case {
        const char* name;
        double B, L;
        int scale;
        const char* code;
        const char* nomenclature;
    } cases[] = {
        {"1:1M", 52.5, 37.5, 1000000, "0N37000001000000", "0.N-37-000-0-0.A"},
        {"56 degrees is row N", 56.0, 37.5, 1000000, "0N37000001000000", "0.N-37-000-0-0.A"},
        {"42 degrees is column 37", 52.5, 42.0, 1000000, "0N37000001000000", "0.N-37-000-0-0.A"},
        {"1:500k", 55.75, 37.6, 500000, "0N37501001000000", "0.N-37-501-0-0.A"},
        {"1:250k", 55.75, 37.6, 250000, "0N37K02001000000", "0.N-37-K02-0-0.A"},
        {"1:200k", 55.75, 37.6, 200000, "0N37202001000000", "0.N-37-202-0-0.A"},
        {"1:100k", 55.75, 37.6, 100000, "0N37004001000000", "0.N-37-004-0-0.A"},
        {"1:50k", 55.75, 37.6, 50000, "0N37004301000000", "0.N-37-004-3-0.A"},
        {"1:25k", 55.75, 37.6, 25000, "0N37004331000000", "0.N-37-004-3-3.A"},
        {"1:10k", 55.75, 37.6, 10000, "0N37004331002000", "0.N-37-004-3-G.A"},
        {"other scales as 1:10k", 55.75, 37.6, 5000, "0N37004331002000", "0.N-37-004-3-G.A"},
        {"south 1:1M", -33.9, 18.4, 1000000, "1I34000001000000", "1.I-34-000-0-0.A"},
        {"south 1:100k", -33.9, 18.4, 100000, "1I34061001000000", "1.I-34-061-0-0.A"},
        {"west as L + 360", 51.5, -0.1, 100000, "0M30024001000000", "0.M-30-024-0-0.A"},
        {"on the equator: row A of the south", 0.0, 37.6, 100000, "1A37004001000000", "1.A-37-004-0-0.A"},
        {"on the 180th meridian: column 60", 52.5, 180.0, 1000000, "0N60000001000000", "0.N-60-000-0-0.A"},
        {"on Greenwich: east edge of column 30", 52.5, 0.0, 100000, "0N30132001000000", "0.N-30-132-0-0.A"},
        // Double sheets, row P.
        {"P 1:1M column 38 pairs to 37", 63.0, 46.5, 1000000, "0P37000002000000", "0.P-37-000-0-0.B"},
        {"P 1:500k column stays 38", 63.0, 46.5, 500000, "0P38501002000000", "0.P-38-501-0-0.B"},
        {"P 1:500k", 62.9, 46.45, 500000, "0P38501002000000", "0.P-38-501-0-0.B"},
        {"P 1:250k", 62.9, 46.45, 250000, "0P38K07002000000", "0.P-38-K07-0-0.B"},
        {"P 1:200k", 62.9, 46.45, 200000, "0P38211002000000", "0.P-38-211-0-0.B"},
        {"P 1:100k", 62.9, 46.45, 100000, "0P38045002000000", "0.P-38-045-0-0.B"},
        {"P 1:50k", 62.9, 46.45, 50000, "0P38045102000000", "0.P-38-045-1-0.B"},
        {"P 1:25k", 62.9, 46.45, 25000, "0P38045232000000", "0.P-38-045-2-3.B"},
        {"P 1:10k", 62.9, 46.45, 10000, "0P38045242001000", "0.P-38-045-2-D.B"},
        // Quadruple sheets, row T; triple at 1:200000.
        {"T 1:1M", 77.1, 40.9, 1000000, "0T35000004000000", "0.T-35-000-0-0.C"},
        {"T 1:500k", 77.1, 40.9, 500000, "0T37503004000000", "0.T-37-503-0-0.C"},
        {"T 1:250k", 77.1, 40.9, 250000, "0T37K11004000000", "0.T-37-K11-0-0.C"},
        {"T 1:200k is band 3", 77.1, 40.9, 200000, "0T37228003000000", "0.T-37-228-0-0.D"},
        {"T 1:100k", 77.1, 40.9, 100000, "0T37105004000000", "0.T-37-105-0-0.C"},
        {"T 1:50k", 77.1, 40.9, 50000, "0T37105304000000", "0.T-37-105-3-0.C"},
        {"T 1:25k", 77.1, 40.9, 25000, "0T37106314000000", "0.T-37-106-3-1.C"},
        {"T 1:10k", 77.1, 40.9, 10000, "0T37106414003000", "0.T-37-106-4-I.C"},
        {"T 1:1M column 35", 78.0, 27.0, 1000000, "0T35000004000000", "0.T-35-000-0-0.C"},
        {"T 1:1M column 36", 78.0, 33.0, 1000000, "0T35000004000000", "0.T-35-000-0-0.C"},
        {"T 1:1M column 38", 78.0, 45.0, 1000000, "0T35000004000000", "0.T-35-000-0-0.C"},
        {"T 1:1M column 59", 78.0, 171.0, 1000000, "0T59000004000000", "0.T-59-000-0-0.C"},
        {"T 1:1M column 60", 78.0, 177.0, 1000000, "0T59000004000000", "0.T-59-000-0-0.C"},
        {"T 1:1M column 1", 78.0, 183.0, 1000000, "0T59000004000000", "0.T-59-000-0-0.C"},
        {"T 1:1M column 2", 78.0, 189.0, 1000000, "0T59000004000000", "0.T-59-000-0-0.C"},
        {"row V", 86.0, 37.6, 1000000, "0V35000004000000", "0.V-35-000-0-0.C"},
    };
    for (const auto& c : cases) {
        // Neither call is expected to return -99, so an rc left unset fails the check.
        int rc = -99;
        const std::string code = CodeOf(c.B, c.L, c.scale, &rc);
        EXPECT_EQ(rc, 0) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        // The code just computed is expanded, not the expected one, so a wrong code shows up in
        // both comparisons.
        EXPECT_EQ(Expand(code, &rc), c.nomenclature) << c.name;
        EXPECT_EQ(rc, 0) << c.name;
        // A nomenclature is its own expansion.
        EXPECT_EQ(Expand(c.nomenclature), c.nomenclature) << c.name;
    }
}

TEST(Nomenclature, AboveRowVNothingIsWritten) {
    int rc = 0;
    // Rows are 4 degrees high and V is the 22nd letter, so the last row ends at 88 degrees in
    // either hemisphere.
    EXPECT_EQ(CodeOf(88.5, 37.6, 100000, &rc), "untouched");
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(CodeOf(-89.0, 37.6, 1000000, &rc), "untouched");
    EXPECT_EQ(rc, -1);
    // Latitudes far out of range, infinite or not a number are refused the same way
    // (the row number once overflowed its integer).
    for (const double b : {1e12, -1e30, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(CodeOf(b, 37.6, 100000, &rc), "untouched");
        EXPECT_EQ(rc, -1);
    }
    // The latitude is valid here, so the refusal comes from the longitude alone.
    EXPECT_EQ(CodeOf(54.8, HUGE_VAL, 100000, &rc), "untouched");
    EXPECT_EQ(rc, -1);
}

// Two results are told apart: -5 for a character outside its range or a text too short, and -1 for
// a 1:10000 digit whose 1:25000 digit is 0, since the finer sheet has no parent to lie in.
TEST(Nomenclature, ExpansionErrors) {
    struct Case {
        const char* name;
        const char* code;
        int rc;
    } cases[] = {
        {"bad hemisphere", "2N37000001000000", -5},
        {"bad band", "0N37000005000000", -5},
        {"bad 1:10000 digit", "0N37004331007000", -5},
        {"1:10000 part without a 1:25000 digit", "0N37004301002000", -1},
        {"short text", "0N37", -5},
        {"empty", "", -5},
    };
    for (const auto& c : cases) {
        // Starting from 0 makes a missing error report fail, as no case expects success.
        int rc = 0;
        Expand(c.code, &rc);
        EXPECT_EQ(rc, c.rc) << c.name;
    }
    char out[kSheetCodeSize];
    EXPECT_EQ(NomenclatureFromCode(nullptr, out), -5);
}

// The sheet characters decide the scale, each with its own upper limit: K16 at 1:250000, 236 at
// 1:200000, 144 at 1:100000, and letters to P at 1:10000. Further digits may follow a 1:100000
// number alone, so K16-1 is refused. The closing letter must suit the row: A for N, B for P, and
// for T either D at 1:200000 or C at the other scales. The compact code is accepted as well.
TEST(Nomenclature, ScaleFromNomenclature) {
    struct Case {
        const char* text;
        int scale;
    } cases[] = {
        {"0.N-37-000-0-0.A", 1000000}, {"0N37000001000000", 1000000}, {"0.N-37-503-0-0.A", 500000},
        {"0.N-37-505-0-0.A", -1},      {"0.N-37-513-0-0.A", -1},      {"0.N-37-K16-0-0.A", 250000},
        {"0.N-37-K17-0-0.A", -5},      {"0.N-37-K16-1-0.A", -5},      {"0.N-37-236-0-0.A", 200000},
        {"0.N-37-237-0-0.A", -5},      {"0.N-37-144-0-0.A", 100000},  {"0.N-37-145-0-0.A", -5},
        {"0.N-37-144-4-0.A", 50000},   {"0.N-37-144-5-0.A", -5},      {"0.N-37-144-4-4.A", 25000},
        {"0.N-37-144-4-P.A", 10000},   {"0.N-37-144-4-Q.A", -5},      {"0N37004331002000", 10000},
        {"0.N-37-000-0-0.B", -5},      {"0.P-38-045-2-D.B", 10000},   {"0.P-38-045-2-D.A", -5},
        {"0.T-37-228-0-0.D", 200000},  {"0.T-37-228-0-0.C", -5},      {"0.T-37-105-0-0.D", -5},
        {"0.T-37-K11-0-0.C", 250000},  {"0.V-35-000-0-0.C", -5},      {"0.N-61-000-0-0.A", -1},
        {"0.N-00-000-0-0.A", -1},      {"0.N_37-000-0-0.A", -1},      {"0.N-37-X00-0-0.A", 0},
        {"", -5},
    };
    for (const auto& c : cases) EXPECT_EQ(ScaleFromNomenclature(c.text), c.scale) << c.text;
}

struct Box {
    double south, north, west, east;
};

// Takes count points, not doubles, as latitude and longitude pairs in radians, and gives degrees.
// The extreme starting values let the first point set all four sides; with no points the box stays
// inside out and contains nothing.
Box CornersBox(const double* pts, int count) {
    Box b{1e9, -1e9, 1e9, -1e9};
    for (int i = 0; i < count; ++i) {
        b.south = std::min(b.south, pts[2 * i] * kRad);
        b.north = std::max(b.north, pts[2 * i] * kRad);
        b.west = std::min(b.west, pts[2 * i + 1] * kRad);
        b.east = std::max(b.east, pts[2 * i + 1] * kRad);
    }
    return b;
}

TEST(Nomenclature, SheetCorners) {
    int count = 0;
    // Two doubles per point, sized for the largest sheet so that one buffer serves all the cases.
    double pts[2 * kMaxSheetCornerPoints];
    double L0 = 0;
    // A single 1:100000 sheet: three points along each edge, 15 minutes apart.
    ASSERT_EQ(SheetCornersFromNomenclature("0.N-37-004-0-0.A", 100000, count, pts, L0), 0);
    ASSERT_EQ(count, 6);
    // The points run round the sheet: along the southern edge from west to east, then along the
    // northern edge from east to west.
    const double expected[6][2] = {{55 + 40 / 60.0, 37.5}, {55 + 40 / 60.0, 37.75}, {55 + 40 / 60.0, 38.0},
                                   {56.0, 38.0},           {56.0, 37.75},           {56.0, 37.5}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(pts[2 * i] * kRad, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(pts[2 * i + 1] * kRad, expected[i][1], 1e-12) << i;
    }
    // The axial meridian belongs to the 6-degree column, not to the sheet: column 37 spans 36 to
    // 42 degrees, so it is 39 although the sheet is centred on 37.75.
    EXPECT_NEAR(L0 * kRad, 39.0, 1e-12);

    // A sheet joined across columns takes the middle of their common span: P-37 at 1:1000000
    // covers 36 to 48 degrees and gives 42, T-35 covers 24 to 48 and gives 36. The count depends
    // on both width and spacing, with half the points on each edge: N-37 has 7 at one-degree
    // steps, so 14.
    struct Case {
        const char* name;
        int scale;
        int count;
        double axial;
    } cases[] = {
        {"0.N-37-000-0-0.A", 1000000, 14, 39},  {"0.P-37-000-0-0.B", 1000000, 26, 42},
        {"0.Q-37-000-0-0.B", 1000000, 14, 42},  {"0.T-35-000-0-0.C", 1000000, 26, 36},
        {"0.N-37-501-0-0.A", 500000, 14, 39},   {"0.P-38-501-0-0.B", 500000, 26, 45},
        {"0.T-37-503-0-0.C", 500000, 26, 42},   {"0.N-37-K02-0-0.A", 250000, 14, 39},
        {"0.T-37-K11-0-0.C", 250000, 26, 39},   {"0.N-37-202-0-0.A", 200000, 10, 39},
        {"0.P-38-211-0-0.B", 200000, 18, 45},   {"0.T-37-228-0-0.D", 200000, 14, 39},
        {"0.P-38-045-0-0.B", 100000, 10, 45},   {"0.T-37-105-0-0.C", 100000, 18, 39},
        {"0.N-37-004-3-0.A", 50000, 4, 39},     {"0.P-38-045-1-0.B", 50000, 6, 45},
        {"0.T-37-105-3-0.C", 50000, 10, 39},    {"0.N-37-004-3-3.A", 25000, 4, 39},
        {"0.T-37-106-3-1.C", 25000, 6, 39},     {"0.N-37-004-3-G.A", 10000, 4, 39},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SheetCornersFromNomenclature(c.name, c.scale, count, pts, L0), 0) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_NEAR(L0 * kRad, c.axial, 1e-12) << c.name;
    }
    // A scale outside the sheet series is refused even though the name itself is valid.
    EXPECT_EQ(SheetCornersFromNomenclature("0.N-37-000-0-0.A", 300000, count, pts, L0), -5);
}

// Both directions: the sheet named for a point, read back at the same scale, contains
// the point, and its scale reads back (row V excepted, which no scale check accepts).
TEST(Nomenclature, NamedSheetContainsThePoint) {
    // The latitudes reach the south, the equator itself, and single, double (60 to 76 degrees) and
    // quadruple rows; the longitudes include 0 and 180 and values close to either side. With eight
    // scales this makes 880 sheets.
    const double lats[] = {-33.9, 0.0, 0.3, 10.1, 55.75, 61.3, 63.0, 71.9, 77.1, 79.9, 85.5};
    const double lons[] = {0.0, 0.3, 18.4, 37.6, 46.45, 100.7, 177.2, 180.0, 183.3, 359.7};
    const int scales[] = {1000000, 500000, 250000, 200000, 100000, 50000, 25000, 10000};
    for (double B : lats) {
        for (double L : lons) {
            for (int scale : scales) {
                int rc = 0;
                const std::string code = CodeOf(B, L, scale, &rc);
                ASSERT_EQ(rc, 0) << B << " " << L << " " << scale;
                const std::string name = Expand(code, &rc);
                ASSERT_EQ(rc, 0) << code;
                // 85.5 is the one latitude here above 84 degrees, where row V begins.
                EXPECT_EQ(ScaleFromNomenclature(name.c_str()), B > 84 ? -5 : scale) << name;
                int count = 0;
                double pts[2 * kMaxSheetCornerPoints];
                double L0;
                ASSERT_EQ(SheetCornersFromNomenclature(name.c_str(), scale, count, pts, L0), 0);
                const Box box = CornersBox(pts, count);
                // Points on a sheet edge, such as latitude 0 or longitude 180, could otherwise
                // fall outside through rounding in the conversion to degrees.
                const double tol = 1e-9;
                EXPECT_TRUE(B >= box.south - tol && B <= box.north + tol) << name << " B " << B;
                // Longitude 0 is named as the east edge of column 30, which spans 354 to 360
                // degrees, so the point is also tried a full turn further on.
                const bool inLon = (L >= box.west - tol && L <= box.east + tol) ||
                                   (L + 360 >= box.west - tol && L + 360 <= box.east + tol);
                EXPECT_TRUE(inLon) << name << " L " << L << " box " << box.west << ".." << box.east;
            }
        }
    }
}

// The name joins the first four characters of the south-west sheet, an S and the first four of the
// north-east sheet, padded with zeros; when both lie in the same column and row, A stands for the
// second part. The axial meridian is the middle of the columns covered, counted eastwards through
// Greenwich: 29 to 34 spans 348 to 384, so 366 becomes 6.
TEST(Nomenclature, RegionName) {
    struct Case {
        const char* sw;
        const char* ne;
        const char* name;
        double axial;
    } cases[] = {
        {"0N37004331000000", "0N37001000000000", "0N37SA0000000000", 39},
        {"0N37000001000000", "0O38000001000000", "0N37S0O380000000", 42},
        {"0N36000001000000", "0O38000001000000", "0N36S0O380000000", 39},
        {"1B37000001000000", "1A38000001000000", "1B37S1A380000000", 42},
        {"1A37000001000000", "0A38000001000000", "1A37S0A380000000", 42},
        {"0N30000001000000", "0N31000001000000", "0N30S0N310000000", 0},
        {"0N29000001000000", "0N31000001000000", "0N29S0N310000000", 357},
        {"0N30000001000000", "0N32000001000000", "0N30S0N320000000", 3},
        {"0N28000001000000", "0N32000001000000", "0N28S0N320000000", 357},
        {"0N29000001000000", "0N34000001000000", "0N29S0N340000000", 6},
        {"0N60000001000000", "0N01000001000000", "0N60S0N010000000", 180},
    };
    for (const auto& c : cases) {
        char name[kSheetCodeSize];
        // No case expects -1, so an axial meridian that was never written is noticed.
        double L0 = -1;
        EXPECT_EQ(RegionNameFromSheets(c.sw, c.ne, L0, name), 0);
        EXPECT_STREQ(name, c.name) << c.sw << " " << c.ne;
        EXPECT_NEAR(L0 * kRad, c.axial, 1e-12) << c.sw << " " << c.ne;
    }
}

// The sign comes from the degrees, so -1, 30 means minus one and a half degrees. Angles between 0
// and -1 degree cannot carry a sign there and need it on the minutes: 0, -15 gives minus a quarter
// of a degree.
double Dms(double d, double m, double s, double ms) {
    const double sign = d < 0 ? -1 : 1;
    return sign * (std::fabs(d) + m / 60 + (s + ms / 1000) / 3600) / kRad;
}

TEST(CornerSemantics, Format) {
    const double geo[8] = {Dms(55, 40, 0, 0),  Dms(37, 30, 0, 5),  Dms(55, 40, 0, 50), Dms(37, 37, 30, 123),
                           Dms(55, 45, 0, 0), Dms(37, 37, 30, 0), Dms(55, 45, 0, 0),  Dms(37, 30, 0, 0)};
    const double plane[8] = {7412345.5, 6187654.25, 7421345.125, 6187654.0, -0.5, 12.0625, 0.0, 0.0};
    std::string text;
    // The 8 counts doubles, which makes four points.
    const int n = FormatCornerSemantics(geo, plane, 8, text);
    // Item 17 holds the plane pairs with three decimals, and item 19 the angles, with two-digit
    // minutes and seconds. Milliseconds have three digits, 5 as 005, except that zero is a single
    // 0. The literals are split after each hex escape because a following digit would be read as
    // part of it. 12.0625 is an exact tie and prints as 12.062.
    const std::string expected =
        "17:7412345.500 6187654.250,7421345.125 6187654.000,-0.500 12.062,0.000 0.000/"
        "19:55\xC3" "40\xCC" "00\xD1" "0 37\xC3" "30\xCC" "00\xD1" "005,55\xC3" "40\xCC" "00\xD1" "050 37\xC3"
        "37\xCC" "30\xD1" "123,55\xC3" "45\xCC" "00\xD1" "0 37\xC3" "37\xCC" "30\xD1" "0,55\xC3" "45\xCC"
        "00\xD1" "0 37\xC3" "30\xCC" "00\xD1" "0/";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(n, int(expected.size()));

    // Items whose probe values (0, 1, 2 and 4) are all zero are left out.
    const double zeros[8] = {0, 0, 0, 5, 0, 7, 8, 9};
    // Elements 3, 5, 6 and 7 are non-zero here, yet item 17 is still left out, because they are
    // not among the probed ones.
    const int length = FormatCornerSemantics(geo, zeros, 8, text);
    EXPECT_EQ(length, int(text.size()));
    EXPECT_EQ(text.rfind("17:", 0), std::string::npos);
    // rfind with position 0 tests the beginning of the text, so item 19 must now come first.
    EXPECT_EQ(text.rfind("19:", 0), 0u);
    // The string still holds the previous result, so this also shows that it is cleared when both
    // items are left out.
    EXPECT_EQ(FormatCornerSemantics(zeros, zeros, 8, text), 0);
    EXPECT_EQ(text, "");
}

TEST(CornerSemantics, RoundTripToTheMillisecond) {
    struct Case {
        const char* name;
        double pts[8];
    } cases[] = {
        {"north", {Dms(55, 40, 0, 0), Dms(37, 30, 0, 1), Dms(55, 40, 0, 999), Dms(37, 37, 30, 123), Dms(55, 45, 0, 0),
                   Dms(37, 37, 30, 0), Dms(55, 45, 0, 0), Dms(37, 30, 0, 0)}},
        {"south and west", {Dms(-34, 0, 0, 0), Dms(-1, 30, 0, 7), Dms(-34, 0, 0, 0), Dms(0, -15, 0, 0),
                            Dms(0, -20, 0, 0), Dms(0, -15, 0, 0), Dms(-33, 40, 0, 250), Dms(-1, 30, 0, 0)}},
    };
    for (const auto& c : cases) {
        std::string text;
        const double plane[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        FormatCornerSemantics(c.pts, plane, 8, text);
        // Item 19 then no longer opens the text and has to be searched for behind other items.
        text = "9:Name/" + text;  // other items in front
        double minB, minL, secondB, maxL;
        ASSERT_EQ(ParseCornerSemantics(text.c_str(), int(text.size()), minB, minL, secondB, maxL), 1) << c.name;
        // One millisecond of arc in radians. The text keeps whole milliseconds, so a value read
        // back may be off by half of one.
        const double ms = 1.0 / 3600000 / kRad;
        EXPECT_NEAR(minB, std::min({c.pts[0], c.pts[2], c.pts[4], c.pts[6]}), ms / 2) << c.name;
        // This output is simply the latitude of the second point, not an extreme.
        EXPECT_NEAR(secondB, c.pts[2], ms / 2) << c.name;
        // The longitude of the first point takes no part in minL or maxL; the extremes come from
        // the second point onwards.
        EXPECT_NEAR(minL, std::min({c.pts[3], c.pts[5], c.pts[7]}), ms / 2) << c.name;
        EXPECT_NEAR(maxL, std::max({c.pts[3], c.pts[5], c.pts[7]}), ms / 2) << c.name;
    }
}

TEST(CornerSemantics, ParseErrorsAndBounds) {
    double a = 1, b = 2, c = 3, d = 4;
    // The "19:" here stands inside item 9 and must not be taken for the start of an item.
    const std::string noItem = "17:1.000 2.000,3.000 4.000/9:x19:/";
    EXPECT_EQ(ParseCornerSemantics(noItem.c_str(), int(noItem.size()), a, b, c, d), -7);
    // A single point is not enough, since the second latitude would have no source.
    const std::string one = "19:55\xC3" "40\xCC" "00\xD1" "0 37\xC3" "30\xCC" "00\xD1" "0/";
    EXPECT_EQ(ParseCornerSemantics(one.c_str(), int(one.size()), a, b, c, d), -7);
    const std::string garbage = "19:abc/";
    EXPECT_EQ(ParseCornerSemantics(garbage.c_str(), int(garbage.size()), a, b, c, d), -7);
    EXPECT_EQ(ParseCornerSemantics(nullptr, 10, a, b, c, d), -7);
    // The failed calls above must leave the outputs as they were.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(d, 4);

    // The given length bounds the reading: the points after it are not seen.
    const std::string two = "19:55\xC3" "40\xCC" "00\xD1" "0 37\xC3" "30\xCC" "00\xD1" "0,56\xC3" "00\xCC" "00\xD1"
                            "0 38\xC3" "00\xCC" "00\xD1" "0,54\xC3" "00\xCC" "00\xD1" "0 36\xC3" "00\xCC" "00\xD1"
                            "0/";
    const int cut = int(two.find(",54"));
    // The cut falls before the third point, leaving 55 40, 37 30 and 56 00, 38 00. With the first
    // longitude ignored, 38 is both the smallest and the largest.
    ASSERT_EQ(ParseCornerSemantics(two.c_str(), cut, a, b, c, d), 1);
    EXPECT_NEAR(a * kRad, 55 + 40 / 60.0, 1e-9);
    EXPECT_NEAR(c * kRad, 56.0, 1e-9);
    EXPECT_NEAR(b * kRad, 38.0, 1e-9);
    EXPECT_NEAR(d * kRad, 38.0, 1e-9);
    // At full length the third point, 54 and 36, lowers the smallest latitude and longitude, while
    // the largest longitude stays 38.
    ASSERT_EQ(ParseCornerSemantics(two.c_str(), int(two.size()), a, b, c, d), 1);
    EXPECT_NEAR(a * kRad, 54.0, 1e-9);
    EXPECT_NEAR(b * kRad, 36.0, 1e-9);
    EXPECT_NEAR(d * kRad, 38.0, 1e-9);
}

}  // namespace

}  // namespace test_nomenclature_cases

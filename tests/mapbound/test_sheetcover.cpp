// The sheets that cover an outline, checked against the nomenclature functions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mapbound/tsheetcover.h"
#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"

namespace test_sheetcover_cases {

namespace {

// A closed box of whole arc seconds around (lat, lon) degrees, `half` seconds each way.
std::vector<TCoverPoint> Box(double latDeg, double lonDeg, double half) {
    const double lat = std::round(latDeg * 3600.0), lon = std::round(lonDeg * 3600.0);
    return {{lat - half, lon - half}, {lat + half, lon - half}, {lat + half, lon + half},
            {lat - half, lon + half}, {lat - half, lon - half}};
}

// A box given by its edges in arc seconds.
std::vector<TCoverPoint> Rect(double lat0, double lon0, double lat1, double lon1) {
    return {{lat0, lon0}, {lat1, lon0}, {lat1, lon1}, {lat0, lon1}, {lat0, lon0}};
}

std::string CodeAt(double latDeg, double lonDeg, int scale) {
    const double B = latDeg / kDegPerRad;
    const double L = (lonDeg < 0.0 ? lonDeg + 360.0 : lonDeg) / kDegPerRad;
    char code[kSheetCodeSize] = {};
    EXPECT_EQ(NomenclatureFromGeo(B, L, scale, code), 0);
    return code;
}

std::vector<std::string> Cover(const std::vector<TCoverPoint>& outline, int scale) {
    TSheetCover cover;
    cover.CoverRegion(outline, scale);
    std::vector<std::string> codes = cover.Codes;
    std::sort(codes.begin(), codes.end());
    return codes;
}

const int kScales[] = {1000000, 500000, 250000, 200000, 100000, 50000, 25000, 10000};

}  // namespace

// A small outline well inside one sheet names exactly the sheet NomenclatureFromGeo
// gives for its centre: every scale, rows of single, paired and quadrupled sheets, both
// hemispheres, east and west of Greenwich.
TEST(SheetCover, SmallOutlineNamesTheNomenclatureSheet) {
    struct Case {
        const char* name;
        double lat, lon;
        std::vector<int> scales;
    };
    const std::vector<int> all(std::begin(kScales), std::end(kScales));
    const Case cases[] = {
        {"row N east", 54.71, 37.31, all},
        {"row A south", -2.37, 21.13, all},
        {"row M south", -49.1, 141.4, all},
        {"west of Greenwich", 51.47, -0.61, all},
        {"row P, even column", 63.3, 46.7, all},
        {"row S, south", -74.9, 100.2, all},
        {"row T, column 32", 78.4, 8.3, {1000000, 500000, 200000, 100000, 50000, 25000}},
        {"row U, column 37", 81.9, 40.4, {1000000, 500000, 200000, 100000, 50000, 25000}},
        {"row T, column 60", 76.2, 178.9, {1000000, 500000, 200000, 100000, 50000, 25000}},
        {"row U, west", 80.7, -27.3, {1000000, 500000, 200000, 100000, 50000, 25000}},
        {"row T, south", -77.3, 63.9, {1000000, 500000, 200000, 100000, 50000, 25000}},
    };
    for (const Case& c : cases) {
        for (int scale : c.scales) {
            SCOPED_TRACE(std::string(c.name) + " 1:" + std::to_string(scale));
            const std::vector<std::string> codes = Cover(Box(c.lat, c.lon, 5), scale);
            ASSERT_EQ(codes.size(), 1u);
            EXPECT_EQ(codes[0], CodeAt(c.lat, c.lon, scale));
        }
    }
}

// The paired and quadrupled 1:1000000 sheets are named as NomenclatureFromGeo names
// them: double columns from Greenwich, quadruple columns 31, 35, ... from Greenwich (not
// 33, 37, ... from 12 degrees east); every 6-degree column of a wide sheet names it.
TEST(SheetCover, WideMillionSheetsFollowTheNomenclature) {
    struct Case {
        const char* name;
        double lat, lon;
        const char* code;
    };
    const Case cases[] = {
        {"row T, 1 E", 77.0, 1.0, "0T31000004000000"},
        {"row T, 13 E", 77.0, 13.0, "0T31000004000000"},
        {"row T, 23 E", 77.0, 23.0, "0T31000004000000"},
        {"row T, 25 E", 77.0, 25.0, "0T35000004000000"},
        {"row U, 170 E", 81.0, 170.0, "0U59000004000000"},
        {"row U, 185 E", 81.0, 185.0, "0U59000004000000"},
        {"row V, 200 E", 85.0, 200.0, "0V03000004000000"},
        {"row T, 350 E", 77.0, 350.0, "0T27000004000000"},
        {"row P, 7 E", 61.0, 7.0, "0P31000002000000"},
        {"row S, 181 E", 73.0, 181.0, "0S01000002000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeAt(c.lat, c.lon, 1000000), c.code);
        if (c.lat > 84.0) continue;  // the cover takes latitudes up to 84 degrees
        const std::vector<std::string> codes = Cover(Box(c.lat, c.lon, 30), 1000000);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0], c.code);
    }
    // An outline over the whole 24 degrees of a quadruple sheet lists it once.
    const std::vector<std::string> codes = Cover(Rect(278000, 3600, 286000, 82800), 1000000);
    EXPECT_EQ(codes, std::vector<std::string>({"0T31000004000000"}));
}

// 1:200000 in rows T to V: three-degree sheets numbered 1 and 4 in the pole-side row,
// 7 and 10 in the next; each the name NomenclatureFromGeo gives.
TEST(SheetCover, TripleSheetsAtTwoHundredThousand) {
    // Row T, column 37 (36..42 E): the whole sheet minus a margin of 10 seconds.
    const std::vector<std::string> codes =
        Cover(Rect(76 * 3600 + 10, 36 * 3600 + 10, 80 * 3600 - 10, 42 * 3600 - 10), 200000);
    ASSERT_EQ(codes.size(), 12u);
    std::vector<std::string> expected;
    for (int n : {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34}) {
        char code[17];
        std::snprintf(code, sizeof code, "0T372%02d003000000", n);
        expected.push_back(code);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(codes, expected);
    for (int row = 0; row < 6; ++row) {
        for (int half = 0; half < 2; ++half) {
            const double lat = 80.0 - (row + 0.5) * 40.0 / 60.0;
            const double lon = 36.0 + half * 3.0 + 1.5;
            EXPECT_NE(std::find(codes.begin(), codes.end(), CodeAt(lat, lon, 200000)), codes.end())
                << lat << " " << lon;
        }
    }
    char nom[kSheetCodeSize];
    ASSERT_EQ(NomenclatureFromCode("0T37204003000000", nom), 0);
    EXPECT_EQ(std::string(nom), "0.T-37-204-0-0.D");
}

// An outline straddling the prime meridian is split into a western and an eastern
// part: both halves name sheets of columns 30 and 31; an outline across the equator
// names sheets of both hemispheres.
TEST(SheetCover, OutlinesAcrossGreenwichAndTheEquator) {
    EXPECT_EQ(Cover(Rect(50 * 3600, -3600, 51 * 3600, 3600), 1000000),
              std::vector<std::string>({"0M30000001000000", "0M31000001000000"}));
    const std::vector<std::string> hundred = Cover(Rect(50 * 3600 + 60, -600, 50 * 3600 + 600, 600), 100000);
    EXPECT_EQ(hundred, std::vector<std::string>({CodeAt(50.1, -0.05, 100000), CodeAt(50.1, 0.05, 100000)}));
    EXPECT_EQ(hundred[0].substr(0, 4), "0M30");
    EXPECT_EQ(hundred[1].substr(0, 4), "0M31");
    EXPECT_EQ(Cover(Rect(-3600, 30 * 3600, 3600, 31 * 3600), 1000000),
              std::vector<std::string>({"0A36000001000000", "1A36000001000000"}));
    // Around the origin itself: four quarters, four sheets.
    EXPECT_EQ(Cover(Rect(-60, -60, 60, 60), 1000000),
              std::vector<std::string>(
                  {"0A30000001000000", "0A31000001000000", "1A30000001000000", "1A31000001000000"}));
}

// An outline lying along a sheet's edge: the neighbouring 1:1000000 sheet is listed
// (cells are tested whole), its sub-sheets are not (they are shrunk by one second).
TEST(SheetCover, OutlineTouchingNeighbours) {
    // One 1:100000 sheet of N-37 exactly: 0N37001 spans 55 deg 40' to 56 N, 36 to 36.5 E.
    const double lat0 = 55 * 3600 + 2400, lat1 = 56 * 3600, lon0 = 36 * 3600, lon1 = 36 * 3600 + 1800;
    EXPECT_EQ(Cover(Rect(lat0, lon0, lat1, lon1), 100000), std::vector<std::string>({"0N37001001000000"}));
    EXPECT_EQ(Cover(Rect(lat0, lon0, lat1, lon1), 50000),
              std::vector<std::string>(
                  {"0N37001101000000", "0N37001201000000", "0N37001301000000", "0N37001401000000"}));
    // An L of three 1:1000000 sheets whose inner corner is the corner of a fourth: the
    // fourth is listed whole, none of its parts.
    const std::vector<TCoverPoint> ell = {{52.5 * 3600, 36.5 * 3600}, {59.5 * 3600, 36.5 * 3600},
                                          {59.5 * 3600, 42 * 3600},   {56 * 3600, 42 * 3600},
                                          {56 * 3600, 47.5 * 3600},   {52.5 * 3600, 47.5 * 3600}};
    EXPECT_EQ(Cover(ell, 1000000), std::vector<std::string>({"0N37000001000000", "0N38000001000000",
                                                             "0O37000001000000", "0O38000001000000"}));
    for (const std::string& code : Cover(ell, 500000)) EXPECT_NE(code.substr(0, 4), "0O38");
    // A southern sheet mirrored: 1:100000 number 1 is the north-west sheet there too.
    const std::vector<std::string> south = Cover(Rect(-(52 * 3600), lon0, -(52 * 3600) + 1200, lon1), 100000);
    EXPECT_EQ(south, std::vector<std::string>({"1M37133001000000"}));
    EXPECT_EQ(south[0], CodeAt(-51.9, 36.1, 100000));
}

// Wrong input appends nothing: unknown scales, too few points, non-finite points,
// outlines without extent.
TEST(SheetCover, DegenerateInput) {
    struct Case {
        const char* name;
        std::vector<TCoverPoint> outline;
        int scale;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"scale 300000", Box(55, 37, 60), 300000},
        {"empty", {}, 100000},
        {"one point", {{200000, 130000}}, 100000},
        {"not a number", {{200000, 130000}, {nan, 130100}, {200100, 130100}}, 100000},
        {"a line along a parallel", {{200000, 130000}, {200000, 131000}}, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Cover(c.outline, c.scale).empty());
    }
    // The result list is kept across calls; the caller clears it.
    TSheetCover cover;
    cover.CoverRegion(Box(55, 37, 5), 1000000);
    cover.CoverRegion(Box(55, 37, 5), 500000);
    EXPECT_EQ(cover.Codes.size(), 2u);
}

// The sub-sheet tables number their cells as the nomenclature numbers parts.
TEST(SheetCover, TableNumbering) {
    struct Case {
        int level, band;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {500000, 1, {1, 2, 3, 4}},
        {500000, 4, {1, 3}},
        {200000, 3, {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34}},
        {50000, 2, {1, 3}},
        {10000, 1, {1, 2, 3, 4}},
        {200000, 4, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> numbers;
        for (const TSheetCell& cell : TSheetCover::BuildTable(c.level, c.band)) numbers.push_back(cell.Number);
        EXPECT_EQ(numbers, c.numbers) << c.level << " band " << c.band;
    }
    EXPECT_EQ(TSheetCover::BuildTable(100000, 4).size(), 36u);
}

}  // namespace test_sheetcover_cases

// The landing-site grid and its blocking by map objects: the grid's size and edges,
// the cell look-up against the literal scan of every cell, the clipping cases, the
// edge cases of the blocking rules one by one, and random maps scored against
// Boost.Geometry as the geometric truth.

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <random>

#include "mapwindow/mapchild.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "sitestest.h"
#include "terrain/tppoisk_set.h"

namespace test_sitegrid_cases {

using namespace sitestest;

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgBox = bg::model::box<BgPoint>;
using BgLine = bg::model::linestring<BgPoint>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;  // counter-clockwise, open

TEST(SiteGrid, SizeAndEdges) {
    struct Case {
        const char* name;
        TRectD rect;
        double length, width;
        int cols, rows;
    };
    const Case cases[] = {
        {"1000 x 700 by 200 x 200", TRectD(5000.0, 6000.0, 6000.0, 6700.0), 200, 200, 5, 3},
        {"drifting sizes", TRectD(0.0, 0.0, 1.0, 1000.0), 0.1, 333.3, 10, 3},
        {"smaller than a site", TRectD(0.0, 0.0, 150.0, 150.0), 200, 200, 0, 0},
        {"narrower than a site", TRectD(0.0, 0.0, 1000.0, 150.0), 200, 200, 0, 0},
        {"zero size", TRectD(0.0, 0.0, 1000.0, 1000.0), 0, 200, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tppoisk_set s(nullptr, nullptr);
        s.SetGrid(c.rect, c.length, c.width);
        EXPECT_EQ(s.nCols, c.cols);
        EXPECT_EQ(s.nRows, c.rows);
        ASSERT_EQ(int(s.grid.size()), c.rows);
        if (c.rows == 0) continue;
        // Edges by repeated addition west to east and subtraction north to south.
        double x = c.rect.x1, y = c.rect.y2;
        for (int i = 0; i < c.cols - 1; ++i) x += c.length;
        for (int i = 0; i < c.rows - 1; ++i) y -= c.width;
        double cell[10];
        s.CellContour(c.rows - 1, c.cols - 1, cell);
        EXPECT_EQ(cell[0], x);
        EXPECT_EQ(cell[1], y);
        EXPECT_EQ(cell[2], x + c.length);
        EXPECT_EQ(cell[5], y - c.width);
    }
    // The southern strip of the first case is not covered by any cell.
    Tppoisk_set s(nullptr, nullptr);
    s.SetGrid(TRectD(5000.0, 6000.0, 6000.0, 6700.0), 200, 200);
    double x = 5500, y = 6050;
    int r = -1, c = -1;
    EXPECT_FALSE(s.CellOf(x, y, r, c));
}

TEST(SiteGrid, CellArithmeticAgreesWithTheScan) {
    struct Case {
        const char* name;
        TRectD rect;
        double length, width;
        bool exact;  // whether the scan keeps every tie
    };
    const Case cases[] = {
        {"round sizes", TRectD(5000.0, 6000.0, 6000.0, 6700.0), 200, 200, true},
        {"drifting sizes", TRectD(0.3, 0.0, 1.7, 1000.0), 0.1, 333.3, true},
        {"real coordinates", TRectD(7412345.25, 6101234.5, 7414000.0, 6102500.0), 50.5, 33.3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Tppoisk_set s(nullptr, nullptr);
        s.SetGrid(k.rect, k.length, k.width);
        std::vector<std::pair<double, double>> probes;
        // Every corner and edge middle of every cell, cell centres, and points around
        // and outside the grid.
        for (int r = 0; r < s.nRows; ++r)
            for (int c = 0; c < s.nCols; ++c) {
                double cell[10];
                s.CellContour(r, c, cell);
                for (int i = 0; i < 8; i += 2) {
                    probes.push_back({cell[i], cell[i + 1]});
                    probes.push_back({(cell[i] + cell[i + 2]) / 2, (cell[i + 1] + cell[i + 3]) / 2});
                    probes.push_back({std::nextafter(cell[i], -1e300), cell[i + 1]});
                    probes.push_back({cell[i], std::nextafter(cell[i + 1], 1e300)});
                }
                probes.push_back({(cell[0] + cell[2]) / 2, (cell[1] + cell[5]) / 2});
            }
        probes.push_back({k.rect.x1 - 1, k.rect.y2});
        probes.push_back({k.rect.x2, k.rect.y1});
        probes.push_back({k.rect.x2 + 1, k.rect.y2 + 1});
        probes.push_back({(k.rect.x1 + k.rect.x2) / 2, k.rect.y1});
        for (auto [px, py] : probes) {
            double ax = px, ay = py, bx = px, by = py;
            int ar = -1, ac = -1, br = -1, bc = -1;
            const bool a = s.CellOf(ax, ay, ar, ac);
            const bool b = s.CellOfScan(bx, by, br, bc);
            ASSERT_EQ(a, b) << px << " " << py;
            if (!a) continue;
            if (k.exact) {
                EXPECT_EQ(ar, br);
                EXPECT_EQ(ac, bc);
                EXPECT_EQ(ax, bx);
                EXPECT_EQ(ay, by);
                continue;
            }
            // At real coordinates the point-in-polygon test can lose a point lying
            // exactly on a horizontal edge to rounding and give the next cell south;
            // the arithmetic keeps the tie rule: the cell holds the point on its closed
            // contour and is never south or east of the scan's.
            double cell[10];
            s.CellContour(ar, ac, cell);
            EXPECT_TRUE(px >= cell[0] - 1e-12 && px <= cell[2] + 1e-12 && py <= cell[1] + 1e-12 &&
                        py >= cell[5] - 1e-12)
                << px << " " << py;
            EXPECT_LE(ar, br);
            EXPECT_LE(ac, bc);
        }
    }
    // The tie rule: a point on the edge between two cells is the northern or western
    // one's, a common corner the north-western one's.
    Tppoisk_set s(nullptr, nullptr);
    s.SetGrid(TRectD(0.0, 0.0, 1000.0, 600.0), 200, 200);
    double x = 200, y = 400;
    int r = -1, c = -1;
    ASSERT_TRUE(s.CellOf(x, y, r, c));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 600);
}

// The rows and columns whose closed bands meet an interval; grid 0..1000 x 0..700 of
// 200 m cells, so rows 0..2 have their tops at 700, 500 and 300 and the southern strip
// 0..100 lies in no row.
TEST(SiteGrid, RowAndColumnSpans) {
    Tppoisk_set s(nullptr, nullptr);
    s.SetGrid(TRectD(0.0, 0.0, 1000.0, 700.0), 200, 200);
    struct Case {
        const char* name;
        double low, high;
        bool found;
        int first, last;
    };
    const Case rows[] = {
        {"inside one row", 550, 650, true, 0, 0},
        {"an edge exactly on a row boundary", 500, 500, true, 0, 1},
        {"from a row boundary down", 350, 500, true, 0, 1},
        {"up to a row boundary", 500, 600, true, 0, 1},
        {"the top edge", 700, 700, true, 0, 0},
        {"the bottom edge of the last row", 100, 100, true, 2, 2},
        {"across every row", -50, 900, true, 0, 2},
        {"above the grid", 701, 800, false, 0, 0},
        {"in the uncovered strip", 20, 99, false, 0, 0},
        {"reversed", 600, 550, false, 0, 0},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.name);
        int first = -1, last = -1;
        ASSERT_EQ(s.RowSpan(c.low, c.high, first, last), c.found);
        if (!c.found) continue;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    const Case columns[] = {
        {"inside one column", 450, 550, true, 2, 2},
        {"an edge exactly on a column boundary", 400, 400, true, 1, 2},
        {"from a column boundary east", 400, 450, true, 1, 2},
        {"up to a column boundary", 250, 400, true, 1, 2},
        {"the west edge", 0, 0, true, 0, 0},
        {"the east edge", 1000, 1000, true, 4, 4},
        {"across every column", -5, 1200, true, 0, 4},
        {"west of the grid", -20, -1, false, 0, 0},
        {"east of the grid", 1001, 1100, false, 0, 0},
    };
    for (const Case& c : columns) {
        SCOPED_TRACE(c.name);
        int first = -1, last = -1;
        ASSERT_EQ(s.ColumnSpan(c.low, c.high, first, last), c.found);
        if (!c.found) continue;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST(SiteGrid, ClipToSearchRect) {
    struct Case {
        const char* name;
        TRectD box;
        int caseCode;
        double left, top, right, bottom;
    };
    // Search rectangle 0..1000 x 0..700.
    const Case cases[] = {
        {"box inside", TRectD(100.0, 100.0, 300.0, 200.0), 1, 100, 200, 300, 100},
        {"box on the border", TRectD(0.0, 0.0, 1000.0, 700.0), 1, 0, 700, 1000, 0},
        {"box around the rectangle", TRectD(-10.0, -10.0, 2000.0, 800.0), 3, 0, 700, 1000, 0},
        {"box over the north-east corner", TRectD(900.0, 600.0, 1200.0, 800.0), 2, 0, 700, 1000, 0},
        {"box across the east edge", TRectD(900.0, 100.0, 1200.0, 200.0), 2, 900, 200, 1000, 100},
        {"box across the middle", TRectD(400.0, -100.0, 500.0, 800.0), 2, 0, 700, 1000, 0},
        {"box with a corner on the border only", TRectD(1000.0, 700.0, 1200.0, 800.0), 2, 0, 700, 1000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Tppoisk_set s(nullptr, nullptr);
        s.SetGrid(TRectD(0.0, 0.0, 1000.0, 700.0), 200, 200);
        double l = 0, t = 0, r = 0, b = 0;
        EXPECT_EQ(s.ClipToSearchRect(k.box, l, t, r, b), k.caseCode);
        EXPECT_EQ(l, k.left);
        EXPECT_EQ(t, k.top);
        EXPECT_EQ(r, k.right);
        EXPECT_EQ(b, k.bottom);
    }
}

// The blocking rules case by case on a grid of 5 x 3 cells of 200 m over 1000 x 700
// (a southern strip of 100 m uncovered); x 0..1000, y 0..700, rows north to south.
TEST(SiteBlocking, EdgeCasesAndMends) {
    const std::vector<double> squareInCell1 = {250, 550, 350, 550, 350, 650, 250, 650, 250, 550};
    struct Case {
        const char* name;
        std::vector<SiteObj> objects;
        std::vector<std::string> picture;
        int ticked = kSiteClassesTicked;
        double distance = 100;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {".....", ".....", "....."}},
        {"point in a cell", {{"52000000", '1', {450, 450}}}, {".....", "..#..", "....."}},
        {"point in the uncovered strip", {{"52000000", '1', {450, 50}}}, {".....", ".....", "....."}},
        {"point on an edge: the northern cell", {{"52000000", '1', {450, 500}}}, {"..#..", ".....", "....."}},
        {"point on a corner: the north-western cell",
         {{"52000000", '1', {400, 500}}},
         {".#...", ".....", "....."}},
        {"stretched sign 'U' by its centre",
         {{"52000000", 'U', {610, 150, 790, 350}}},
         {".....", ".....", "...#."}},
        {"text blocks nothing", {{"52000000", '4', {450, 450, 460, 450}}}, {".....", ".....", "....."}},
        {"never-blocking line", {{"21300000", '2', {50, 650, 950, 150}}}, {".....", ".....", "....."}},
        {"the same line as a road", {{"21300001", '2', {50, 650, 950, 150}}}, {"##...", ".###.", "...##"}},
        // A code matches when it occurs within a fixed code: an empty code is within the
        // power-line codes (its zone blocks), "213" within a never-blocking line's.
        {"line with an empty code: a power line",
         {{"", '2', {50, 450, 350, 450}}},
         {"###..", "###..", "....."}},
        {"line with a short code: never blocking",
         {{"213", '2', {50, 450, 350, 450}}},
         {".....", ".....", "....."}},
        {"line along a row boundary: the northern row",
         {{"61000000", '2', {50, 500, 950, 500}}},
         {"#####", ".....", "....."}},
        {"code in other letter case",
         {{"51320000", '2', {-500, 450, -400, 450}}},
         {".....", ".....", "....."}},
        {"line straight through, no vertex inside",
         {{"61000000", '2', {-500, 250, 1500, 250}}},
         {".....", ".....", "#####"}},
        {"deleted line", {{"61000000", '2', {-500, 300, 1500, 300}, true}}, {".....", ".....", "....."}},
        {"power line on both sides",
         {{"51320000", '2', {-500, 400, 1500, 400}}},
         {"#####", "#####", "#####"},
         12,
         150},
        {"power line, zone north only",
         {{"51320000", '2', {-500, 420, 1500, 420}}},
         {"#####", "#####", "....."}},
        {"power line outside, zone inside",
         {{"51330000", '2', {-500, 760, 1500, 760}}},
         {"#####", ".....", "....."}},
        {"power line with zone 0",
         {{"51320000", '2', {-500, 450, 1500, 450}}},
         {".....", "#####", "....."},
         12,
         0},
        {"grass, row 0 ticked",
         {{"71300000", '3', {50, 50, 950, 50, 950, 650, 50, 650, 50, 50}}},
         {".....", ".....", "....."}},
        {"grass, row 0 unticked",
         {{"71300000", '3', {50, 50, 950, 50, 950, 650, 50, 650, 50, 50}}},
         {"#####", "#####", "#####"},
         0},
        {"lake",
         {{"31120000", '3', {250, 250, 750, 250, 750, 450, 250, 450, 250, 250}}},
         {".....", ".###.", ".###."}},
        {"lake as inner contour 'W'",
         {{"31120000", 'W', {250, 250, 750, 250, 750, 450, 250, 450}}},
         {".....", ".###.", ".###."}},
        {"big area around every cell",
         {{"31120000", '3', {-100, -100, 1100, -100, 1100, 800, -100, 800}}},
         {"#####", "#####", "#####"}},
        {"small area inside one cell", {{"31120000", '3', squareInCell1}}, {".#...", ".....", "....."}},
        {"south edge on a row boundary",
         {{"31120000", '3', {450, 500, 550, 500, 550, 650, 450, 650}}},
         {"..#..", "..#..", "....."}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto map = MapOf(k.objects);
        Tppoisk_set s(map.get(), nullptr);
        Prepare(s, TRectD(0.0, 0.0, 1000.0, 700.0), 200, 200, k.distance, k.ticked);
        s.BlockByMap(map.get());
        EXPECT_EQ(Picture(s), k.picture);
    }
}

// Which planes and maps are examined: the first nine planes, hidden ones too, except
// those whose code begins above '8'; a hidden map blocks nothing.
TEST(SiteBlocking, PlanesAndMaps) {
    const SiteObj point = {"52000000", '1', {100, 100}};
    struct Case {
        const char* name;
        int planesBefore;  // empty planes between the map's first plane and the one with the point
        std::string planeCode;
        bool planeHidden;
        bool mapHidden;
        bool blocked;
    };
    const Case cases[] = {
        {"first plane", 0, "10000000", false, false, true},
        {"hidden plane", 0, "10000000", true, false, true},
        {"ninth plane", 7, "10000000", false, false, true},
        {"tenth plane", 8, "10000000", false, false, false},
        {"plane code from '9'", 0, "90000000", false, false, false},
        {"plane code of a letter", 0, "T1000000", false, false, false},
        {"hidden map", 0, "10000000", false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto map = MapOf({});
        for (int i = 0; i < k.planesBefore; ++i) AddPlane(*map, "20000000", {});
        TPlane* plane = AddPlane(*map, k.planeCode, {point});
        if (k.planeHidden) plane->Visible = 0;
        if (k.mapHidden) map->Visible = 0;
        Tppoisk_set s(map.get(), nullptr);
        Prepare(s, TRectD(0.0, 0.0, 400.0, 400.0), 200, 200);
        s.BlockByMap(map.get());
        EXPECT_EQ(s.grid[1][0] == 0, k.blocked);
    }
}

TEST(SiteBlocking, RegionSheetsInViewOnly) {
    auto region = std::make_unique<TReg>();
    const TRectD sheetBounds[] = {TRectD(0.0, 0.0, 400.0, 400.0), TRectD(400.0, 0.0, 800.0, 400.0)};
    const double points[][2] = {{100, 300}, {500, 300}};
    for (int i = 0; i < 2; ++i) {
        auto sheet = MapOf({{"52000000", '1', {points[i][0], points[i][1]}}});
        sheet->Bounds = sheetBounds[i];
        sheet->Param = &region->Param;
        region->Insert(sheet.release(), -1);
    }
    region->Bounds = TRectD(0.0, 0.0, 800.0, 400.0);
    // Only the first sheet is in the region's view.
    region->Param.VisibleRect = TRectD(0.0, 0.0, 300.0, 400.0);
    Tppoisk_set s(region.get(), nullptr);
    Prepare(s, TRectD(0.0, 0.0, 800.0, 400.0), 200, 200);
    s.BlockByMap(region.get());
    EXPECT_EQ(Picture(s), (std::vector<std::string>{"#...", "...."}));
    region->Param.VisibleRect = TRectD(0.0, 0.0, 800.0, 400.0);
    s.BlockByMap(region.get());
    EXPECT_EQ(Picture(s), (std::vector<std::string>{"#.#.", "...."}));
    region->Visible = 0;
    s.SetGrid(TRectD(0.0, 0.0, 800.0, 400.0), 200, 200);
    s.BlockByMap(region.get());
    EXPECT_EQ(Picture(s), (std::vector<std::string>{"....", "...."}));
}

// Random maps scored cell by cell: every cell whose inside meets a blocking object (a
// power line: whose inside comes nearer than the zone distance) is blocked, and every
// blocked cell touches one. The power-line zones include lines that cross and turn
// back on themselves.
TEST(SiteBlocking, RandomMapsAgreeWithBoostGeometry) {
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> at(-300.0, 1300.0);
    std::uniform_real_distribution<double> step(-120.0, 120.0);
    std::uniform_real_distribution<double> radius(20.0, 260.0);
    const TRectD rect(0.0, 0.0, 1000.0, 730.0);
    const double distance = 60.0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::vector<SiteObj> objects;
        std::vector<BgPoint> points;
        std::vector<BgLine> lines, powerLines;
        std::vector<BgPolygon> areas;
        for (int i = 0; i < 4; ++i) {
            const double x = at(rng), y = at(rng);
            objects.push_back({"52000000", '1', {x, y}});
            points.push_back(BgPoint(x, y));
        }
        for (int i = 0; i < 4; ++i) {
            const bool power = i == 0;
            std::vector<double> xy = {at(rng), at(rng)};
            const int n = 2 + int(rng() % 8);
            for (int k = 1; k < n; ++k) {
                xy.push_back(xy[size_t(2 * k - 2)] + step(rng) * 3);
                xy.push_back(xy[size_t(2 * k - 1)] + step(rng) * 3);
            }
            BgLine line;
            for (size_t k = 0; k < xy.size(); k += 2) line.push_back(BgPoint(xy[k], xy[k + 1]));
            (power ? powerLines : lines).push_back(line);
            objects.push_back({power ? "51320000" : "62000000", '2', xy});
        }
        // A never-blocking road and a permitted grassland area add nothing.
        objects.push_back({"21100000", '2', {at(rng), at(rng), at(rng), at(rng)}});
        objects.push_back({"71300000", '3', {100, 100, 900, 100, 500, 600}});
        for (int i = 0; i < 3; ++i) {
            // Star-shaped areas, counter-clockwise.
            const double cx = at(rng), cy = at(rng);
            std::vector<double> xy;
            BgPolygon polygon;
            const int n = 3 + int(rng() % 9);
            for (int k = 0; k < n; ++k) {
                const double a = 2 * M_PI * k / n, r = radius(rng);
                xy.push_back(cx + r * std::cos(a));
                xy.push_back(cy + r * std::sin(a));
                polygon.outer().push_back(BgPoint(xy[xy.size() - 2], xy.back()));
            }
            // The contour is stored closed, as area metrics are.
            xy.push_back(xy[0]);
            xy.push_back(xy[1]);
            areas.push_back(polygon);
            objects.push_back({"31120000", '3', xy});
        }
        auto map = MapOf(objects);
        Tppoisk_set s(map.get(), nullptr);
        Prepare(s, rect, 50, 73, distance);
        s.BlockByMap(map.get());
        int blocked = 0;
        for (int r = 0; r < s.nRows; ++r)
            for (int c = 0; c < s.nCols; ++c) {
                double cell[10];
                s.CellContour(r, c, cell);
                const BgBox inner(BgPoint(cell[0] + 1e-6, cell[5] + 1e-6),
                                  BgPoint(cell[2] - 1e-6, cell[1] - 1e-6));
                const BgBox outer(BgPoint(cell[0] - 1e-6, cell[5] - 1e-6),
                                  BgPoint(cell[2] + 1e-6, cell[1] + 1e-6));
                bool must = false, may = false;
                for (const BgPoint& p : points) {
                    must = must || bg::within(p, inner);
                    may = may || bg::covered_by(p, outer);
                }
                for (const BgLine& l : lines) {
                    must = must || bg::intersects(l, inner);
                    may = may || bg::intersects(l, outer);
                }
                for (const BgPolygon& a : areas) {
                    must = must || bg::intersects(a, inner);
                    may = may || bg::intersects(a, outer);
                }
                const bool mustBeforePower = must;
                for (const BgLine& l : powerLines) {
                    must = must || bg::distance(l, inner) < distance;
                    may = may || bg::distance(l, outer) <= distance;
                }
                const bool isBlocked = s.grid[size_t(r)][size_t(c)] == 0;
                blocked += isBlocked;
                if (must)
                    EXPECT_TRUE(isBlocked) << "cell " << r << ", " << c << " meets an object and stays free"
                                           << (mustBeforePower ? "" : " (a power line's zone)");
                if (isBlocked) EXPECT_TRUE(may) << "cell " << r << ", " << c << " is blocked by nothing";
            }
        EXPECT_GT(blocked, 0);
    }
}

// A long power line turning back on itself in a tight zigzag: a zone contour would be
// far longer than twice the line; the whole zone blocks and nothing overruns (run
// under AddressSanitizer, an overrun would show).
TEST(SiteBlocking, LongPowerLineIsNeverLeftOut) {
    std::vector<double> xy;
    for (int i = 0; i < 5000; ++i) {
        // A tight zigzag: many joins, each adding its round part to the zone.
        xy.push_back(100.0 + i * 0.18);
        xy.push_back(i % 2 ? 300.0 : 310.0);
    }
    for (int i = 0; i < 5000; ++i) {
        xy.push_back(1000.0 - i * 0.18);
        xy.push_back(i % 2 ? 500.0 : 490.0);
    }
    ASSERT_EQ(xy.size(), 20000u);
    auto map = MapOf({{"51320000", '2', xy}});
    Tppoisk_set s(map.get(), nullptr);
    Prepare(s, TRectD(0.0, 0.0, 1200.0, 800.0), 100, 100, 50);
    s.BlockByMap(map.get());
    // The outward run's zone spans y 250..360, the return's 440..550, both x 50..1050.
    const std::vector<std::string> expected = {
        "............", "............", "###########.", "###########.",
        "###########.", "###########.", "............", "............",
    };
    EXPECT_EQ(Picture(s), expected);
}

// A power line that crosses itself: east along y 400, then north, west and down through
// its own course along x 500. Where the two stretches of its zone overlap, a zone drawn
// as one contour and filled by the crossing rule leaves a hole, and the cells that the
// line itself passes through there would be landing sites. Every cell well within the
// zone distance of the line is blocked.
TEST(SiteBlocking, PowerLineCrossingItselfBlocksItsWholeZone) {
    const std::vector<double> xy = {100, 400, 900, 400, 900, 650, 500, 650, 500, 50};
    auto map = MapOf({{"51320000", '2', xy}});
    Tppoisk_set s(map.get(), nullptr);
    Prepare(s, TRectD(0.0, 0.0, 1000.0, 700.0), 50, 50, 100);
    s.BlockByMap(map.get());
    BgLine line;
    for (size_t k = 0; k < xy.size(); k += 2) line.push_back(BgPoint(xy[k], xy[k + 1]));
    for (int r = 0; r < s.nRows; ++r)
        for (int c = 0; c < s.nCols; ++c) {
            double cell[10];
            s.CellContour(r, c, cell);
            const BgBox box(BgPoint(cell[0], cell[5]), BgPoint(cell[2], cell[1]));
            // Well inside the zone (its round ends and joins may be drawn as polygons),
            // among them the four cells the line runs along around the crossing.
            const double d = bg::distance(line, box);
            if (d < 95)
                EXPECT_EQ(s.grid[size_t(r)][size_t(c)], 0) << "cell " << r << ", " << c << " within " << d;
        }
}

}  // namespace

}  // namespace test_sitegrid_cases

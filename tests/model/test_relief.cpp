// Relief measurements on analytic surfaces: interpolation, heights over a list of
// matrices, surface distance and slope with aspect.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/matrixfixture.h"
#include "geodesy/projections.h"
#include "model/relief.h"
#include "model/tmtr.h"
#include "model/tpnt.h"

namespace test_relief_cases {

namespace {

constexpr double kNoData = -32768.0;
// Axial meridian and the origin of the test grids: about 55 N, 38.7 E.
const double kL0 = 39.0 / kDegPerRad;
constexpr double kX0 = 20000.0;
constexpr double kY0 = 6100000.0;

class ReliefTest : public ::testing::Test {
protected:
    // A grid with node (0, 0) at (x1, y2) filled with f(x, y) of the node's plane
    // coordinates relative to (x1, y2).
    MatrixFixture Grid(uint16_t rows, uint16_t columns, uint16_t cell, double x1, double y2,
                       const std::function<double(double, double)>& f) {
        MatrixFixture m;
        m.SetGrid(rows, columns, cell, x1, y2);
        m.AxialMeridian = kL0;
        m.Fill([&](int r, int c) { return f(double(c) * cell, -double(r) * cell); });
        return m;
    }

    TMtr* Open(const MatrixFixture& f) {
        const std::string path = (dir.path() + "/m" + QString::number(opened.size()) + ".mvr").toStdString();
        EXPECT_TRUE(WriteMatrixFile(path, f));
        opened.push_back(std::make_unique<TMtr>());
        EXPECT_EQ(opened.back()->Open(path, true), 0);
        return opened.back().get();
    }

    // Geodetic position of a plane point of the test grids. Projecting back truncates
    // to whole centimetres, so the point is taken half a centimetre further on to come
    // back exactly.
    static void Geo(double x, double y, double& b, double& l) {
        ASSERT_EQ(GaussToGeo(x + 0.005, y + 0.005, b, l, kL0, 1, 1), 0);
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<TMtr>> opened;
};

TEST_F(ReliefTest, InterpolatedHeightInOneMatrix) {
    // 4 x 4 nodes, 10 m apart, node (r, c) at (10 c, 30 - 10 r) holding 10 r + c;
    // node (2, 1) has no data.
    MatrixFixture f;
    f.SetGrid(4, 4, 10, 0, 30);
    f.Fill([](int r, int c) { return 10.0 * r + c; });
    f.At(2, 1) = kNoData;
    const TMtr* m = Open(f);
    struct Case {
        const char* name;
        double x, y, expected;
    } cases[] = {
        {"on node (1, 1)", 10, 20, 11},
        {"halfway down to node (2, 2)", 20, 15, 17},
        {"a quarter right of node (0, 0)", 2.5, 30, 0.25},
        {"centre of cell (0, 0)", 5, 25, 5.5},
        // Node (2, 1) is missing: h of node (1, 1) stands in for it.
        {"halfway down to the missing node", 10, 15, 11},
        // Cell (r, c) outside the grid: the nearest cell.
        {"0.3 cells left of column 0", -3, 20, 10},
        {"0.6 cells left of column 0", -6, 20, kNoData},
        {"last column, no node to the right", 30, 25, 3 + 5},
        {"on the missing node itself", 10, 10, kNoData},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MtrInterpolatedHeight(m, &c.x, &c.y), c.expected) << c.name;
    const double x = 0, y = 0;
    EXPECT_EQ(MtrInterpolatedHeight(nullptr, &x, &y), -40);
}

TEST_F(ReliefTest, ListLookupsAndInterpolation) {
    // Plane z = x + 2 (y2 - y) over two matrices side by side: A spans x 0..30 with its
    // last column without data, B spans x 30..60.
    auto plane = [](double dx, double dy) { return dx - 2 * dy; };
    MatrixFixture fa = Grid(4, 4, 10, 0, 30, plane);
    for (int r = 0; r < 4; ++r) fa.At(r, 3) = kNoData;
    MatrixFixture fb = Grid(4, 4, 10, 30, 30, [&](double dx, double dy) { return plane(dx + 30, dy); });
    TMtr* a = Open(fa);
    TMtr* b = Open(fb);
    TMtr* list[] = {nullptr, a, b};
    const double count = 3;

    const double x = 24, y = 16;  // in A's cell (1, 2); its right nodes lie in B only
    EXPECT_EQ(FindMtrWithDataAtMap(list, &count, &x, &y), a);
    const double xb = 30, yb = 14;  // A holds the point but has no data there
    EXPECT_EQ(FindMtrWithDataAtMap(list, &count, &xb, &yb), b);
    double h = 0;
    EXPECT_TRUE(MtrListHeightAtMap(list, &count, &xb, &yb, &h));
    EXPECT_EQ(h, 30 + 2 * 20) << "B's cell (2, 0)";
    const double xo = 61, yo = 14;
    EXPECT_EQ(FindMtrWithDataAtMap(list, &count, &xo, &yo), nullptr);
    EXPECT_FALSE(MtrListHeightAtMap(list, &count, &xo, &yo, &h));

    // The list supplies A's missing nodes from B and so gives the plane's value; A on
    // its own stands in neighbouring nodes.
    EXPECT_NEAR(MtrListInterpolatedHeight(list, &count, &x, &y), 24 + 2 * 14, 1e-9);
    EXPECT_NEAR(MtrInterpolatedHeight(a, &x, &y), 52.8, 1e-9);
    // Without B the missing nodes cannot be found: the nearest-cell value of A.
    const double one = 2;
    EXPECT_EQ(MtrListInterpolatedHeight(list, &one, &x, &y), 20 + 2 * 10);
    // No matrix has data: a no-data value.
    EXPECT_EQ(MtrListInterpolatedHeight(list, &count, &xo, &yo), kNoData);
}

TEST_F(ReliefTest, HeightAtGeodeticPoint) {
    auto plane = [](double dx, double dy) { return 100 + 0.5 * dx - 0.25 * dy; };
    TMtr* m = Open(Grid(21, 21, 10, kX0, kY0, plane));
    TMtr* list[] = {m};
    const double one = 1, zero = 0;
    double b, l;
    Geo(kX0 + 55, kY0 - 72, b, l);

    double h = -1;
    EXPECT_EQ(MtrListHeightAt(list, &zero, b, l, &h), -40);
    EXPECT_EQ(h, -1) << "height untouched";
    EXPECT_EQ(MtrListHeightAt(list, &one, b, l, &h), 0);
    EXPECT_EQ(h, plane(60, -70)) << "nearest cell, not interpolated";
    EXPECT_EQ(MtrHeightAtGeo(m, b, l, &h), 0);
    EXPECT_NEAR(h, plane(55, -72), 0.01);
    EXPECT_EQ(MtrHeightAtGeo(nullptr, b, l, &h), -40);

    double bo, lo;
    Geo(kX0 - 500, kY0, bo, lo);
    h = -1;
    EXPECT_EQ(MtrListHeightAt(list, &one, bo, lo, &h), -41);
    EXPECT_EQ(MtrHeightAtGeo(m, bo, lo, &h), -41);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(FindMtrWithDataAtGeo(list, &one, &bo, &lo, &h), nullptr);
}

TEST_F(ReliefTest, SurfaceDistance) {
    // 1 m rise per 10 m eastwards over 101 x 11 nodes, 10 m apart.
    TMtr* slope = Open(Grid(11, 101, 10, 0, 100, [](double dx, double) { return 0.1 * dx; }));
    TMtr* flat = Open(Grid(11, 101, 10, 0, 100, [](double, double) { return 42; }));
    MatrixFixture holed = Grid(11, 101, 10, 0, 100, [](double, double) { return 42; });
    holed.At(5, 50) = kNoData;
    TMtr* hole = Open(holed);
    const double one = 1, zero = 0;

    TMtr* s[] = {slope};
    TMtr* f[] = {flat};
    TMtr* h[] = {hole};
    const TPnt a(5, 50), b(905, 50), c(5, 90), d(605, 10);
    EXPECT_NEAR(SurfaceDistance(s, &one, a, b), 900 * std::sqrt(1.01), 1e-6) << "1:10 slope, 1.005 x";
    EXPECT_NEAR(SurfaceDistance(f, &one, c, d), c.Distance(d), 1e-6) << "flat: plane distance";
    EXPECT_EQ(SurfaceDistance(f, &one, a, a), 0) << "equal points";
    EXPECT_EQ(SurfaceDistance(f, &one, a, TPnt(2000, 50)), -41) << "p2 outside";
    EXPECT_EQ(SurfaceDistance(f, &one, TPnt(-100, 50), a), -41) << "p1 outside";
    EXPECT_EQ(SurfaceDistance(f, &zero, a, b), -40) << "no matrix";
    EXPECT_EQ(SurfaceDistance(h, &one, a, b), -41) << "line through a cell without data";
    // The line crosses from the first matrix into the second.
    TMtr* east = Open(Grid(11, 101, 10, 1000, 100, [](double, double) { return 42; }));
    TMtr* two[] = {flat, east};
    const double n2 = 2;
    EXPECT_NEAR(SurfaceDistance(two, &n2, a, TPnt(1805, 50)), 1800, 1e-6);
}

struct SlopeCase {
    const char* name;
    double gx, gy;  // height gain per metre east and north
    double slope, aspect;
};

TEST_F(ReliefTest, SlopeAndAspectOfPlanes) {
    const double s45 = 45, sDiag = std::atan(std::sqrt(2.0)) * kDegPerRad;
    const SlopeCase cases[] = {
        {"rising east, falls west", 1, 0, s45, 270},
        {"rising west, falls east", -1, 0, s45, 90},
        {"rising north, falls south", 0, 1, s45, 180},
        {"rising south, falls north", 0, -1, s45, 360},
        {"rising north-east, falls south-west", 1, 1, sDiag, 225},
        {"gentle rise east", 0.125, 0, std::atan(0.125) * kDegPerRad, 270},
    };
    double b, l;
    Geo(kX0 + 10, kY0 - 10, b, l);
    for (const auto& c : cases) {
        // Cell size 1: one metre per cell.
        TMtr* m = Open(
            Grid(21, 21, 1, kX0, kY0, [&](double dx, double dy) { return 500 + c.gx * dx + c.gy * dy; }));
        TMtr* list[] = {m};
        const double one = 1;
        double slope = -1, aspect = -1;
        EXPECT_EQ(MtrSlopeAt(m, b, l, &slope, &aspect), 0) << c.name;
        EXPECT_NEAR(slope, c.slope, 1e-4) << c.name;
        EXPECT_NEAR(aspect, c.aspect, 1e-4) << c.name;
        slope = aspect = -1;
        EXPECT_EQ(MtrListSlopeAt(list, &one, &b, &l, &slope, &aspect), 0) << c.name;
        EXPECT_NEAR(slope, c.slope, 1e-4) << c.name;
        EXPECT_NEAR(aspect, c.aspect, 1e-4) << c.name;
    }
}

TEST_F(ReliefTest, SlopeFlatMissingAndErrors) {
    TMtr* flat = Open(Grid(21, 21, 1, kX0, kY0, [](double, double) { return 150; }));
    TMtr* list[] = {flat};
    const double one = 1, zero = 0;
    double b, l;
    Geo(kX0 + 10, kY0 - 10, b, l);
    double slope = -1, aspect = -7;
    EXPECT_EQ(MtrSlopeAt(flat, b, l, &slope, &aspect), 2);
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(aspect, -7) << "flat leaves the aspect alone";
    EXPECT_EQ(MtrListSlopeAt(list, &one, &b, &l, &slope, &aspect), 2);
    EXPECT_EQ(aspect, -7);

    EXPECT_EQ(MtrSlopeAt(nullptr, b, l, &slope, &aspect), -40);
    EXPECT_EQ(MtrListSlopeAt(list, &zero, &b, &l, &slope, &aspect), -40);
    double bo, lo;
    Geo(kX0 - 50, kY0, bo, lo);
    EXPECT_EQ(MtrSlopeAt(flat, bo, lo, &slope, &aspect), -41);
    EXPECT_EQ(MtrListSlopeAt(list, &one, &bo, &lo, &slope, &aspect), -41);

    // 0.4 cells inside the east edge: the east neighbours have no data, and the
    // values standing in for them look flat. The slope is unknown, not flat.
    double be, le;
    Geo(kX0 + 19.6, kY0 - 10, be, le);
    slope = -1;
    aspect = -7;
    EXPECT_EQ(MtrSlopeAt(flat, be, le, &slope, &aspect), -41);
    EXPECT_EQ(slope, 0) << "slope still written";
    EXPECT_EQ(MtrListSlopeAt(list, &one, &be, &le, &slope, &aspect), -41);
}

TEST_F(ReliefTest, SlopeNeighbourWithoutData) {
    // Rising east; the north-west neighbour of node (10, 10) has no data.
    MatrixFixture f = Grid(21, 21, 1, kX0, kY0, [](double dx, double) { return 500 + dx; });
    f.At(9, 9) = kNoData;
    TMtr* m = Open(f);
    TMtr* list[] = {m};
    const double one = 1;
    double b, l;
    Geo(kX0 + 10, kY0 - 10, b, l);
    double slope = -1, aspect = -7;
    EXPECT_EQ(MtrListSlopeAt(list, &one, &b, &l, &slope, &aspect), -41);
    EXPECT_EQ(slope, -1) << "nothing written";
    EXPECT_EQ(aspect, -7) << "nothing written";
    EXPECT_EQ(MtrSlopeAt(m, b, l, &slope, &aspect), -41);
    EXPECT_NE(slope, -1) << "the single-matrix form writes the slope it computed";

    // A second matrix supplying the missing cell lets the list form succeed.
    TMtr* patch = Open(Grid(3, 3, 1, kX0 + 8, kY0 - 8, [](double dx, double) { return 508 + dx; }));
    TMtr* two[] = {m, patch};
    const double n2 = 2;
    EXPECT_EQ(MtrListSlopeAt(two, &n2, &b, &l, &slope, &aspect), 0);
    EXPECT_NEAR(slope, 45, 1e-6);
    EXPECT_NEAR(aspect, 270, 1e-6);
}

}  // namespace

}  // namespace test_relief_cases

// Conversion of source points through a reference file: polynomial plus the triangle correction.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <random>
#include <memory>
#include <set>
#include <vector>

#include "geodesy/projections.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "reffixtures.h"

namespace test_pixeltogeo_cases {

namespace {

// Degrees per radian. The projection helpers work in radians while blocks and results hold
// degrees, so targets are divided by this on the way in and results multiplied by it on the way
// out. Some tests compare L * kDeg bit for bit, so even its last digit matters.
constexpr double kDeg = 57.29577951308238;

// gtest builds a fresh fixture for each test, so each test has its own directory. Inside one test,
// cases that reuse a name such as "self.itc" write over the previous case's file.
class PixelToGeoTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Fits the block, writes its reference file and reads it back.
    std::unique_ptr<QCoor_Pr> FitAndRead(TRepPointBlock& block, const char* name) {
        const QString path = Path(name);
        QBlock_Pr fit(path);
        // The fit works on the caller's block through this pointer, so the block must outlive it
        // and must not be const. This is why tests with const case tables copy the block first.
        fit.block = &block;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and this function
        // returns a value. After a failed fit the code still goes on to the read.
        EXPECT_EQ(fit.Fit(), 1) << name;
        auto coor = std::make_unique<QCoor_Pr>(path);
        EXPECT_EQ(coor->ReadRefFile(), 1) << name;
        return coor;
    }
    QTemporaryDir dir;
};

std::vector<RefPoint> CurvedPlanePoints() {
    std::vector<RefPoint> out;
    const double xy[][2] = {{0, 0},     {400, 20},  {810, 0},   {790, 600}, {420, 580}, {10, 610},
                            {200, 300}, {600, 280}, {380, 330}, {700, 450}, {120, 470}};
    for (const auto& p : xy) {
        // The sine repeats about every 565 units of x and the cosine about every 440 of y, so both
        // bend noticeably within the 810 by 610 frame. Point (0, 0) gets target (5000, 9006).
        const double x = p[0], y = p[1];
        // Not a quadratic, so a degree-2 fit leaves residuals for the correction to remove.
        out.push_back({x, y, 5000 + 1.2 * x - 0.1 * y + 2e-4 * x * y + 8 * std::sin(x / 90),
                       9000 - 0.9 * y + 0.05 * x + 3e-4 * x * x + 6 * std::cos(y / 70)});
    }
    return out;
}

// The correction is the affine map of the fitted triangle onto the targets: the polynomial value's
// barycentric coordinates in F0 F1 F2, applied to T0 T1 T2.
void Barycentric(const QCoor_Pr& coor, int32_t t, double px, double py, double& X, double& Y) {
    // Each triangle is three consecutive point indices. The same index addresses the fitted pair
    // at 2 * v and the targets in DstX and DstY.
    const int32_t* v = &coor.Triangles()[static_cast<size_t>(3) * t];
    const std::vector<double>& F = coor.FitPoints();
    const TRepPointBlock& b = *coor.Block();
    const double x0 = F[2 * v[0]], y0 = F[2 * v[0] + 1];
    const double x1 = F[2 * v[1]], y1 = F[2 * v[1] + 1];
    const double x2 = F[2 * v[2]], y2 = F[2 * v[2] + 1];
    // Twice the signed area of the fitted triangle; the caller must pass one whose area is not
    // zero. With corners (0,0), (10,0), (0,10) and the point (2,3), det is 100, l1 is 0.2, l2 is
    // 0.3 and l0 is 0.5. The winding does not matter, since the sign cancels in the division.
    const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    const double l1 = ((px - x0) * (y2 - y0) - (x2 - x0) * (py - y0)) / det;
    const double l2 = ((x1 - x0) * (py - y0) - (px - x0) * (y1 - y0)) / det;
    const double l0 = 1.0 - l1 - l2;
    // The weights sum to 1, so a polynomial value that falls on a fitted corner gives that
    // corner's target, and the residual there vanishes.
    X = l0 * b.DstX[v[0]] + l1 * b.DstX[v[1]] + l2 * b.DstX[v[2]];
    Y = l0 * b.DstY[v[0]] + l1 * b.DstY[v[1]] + l2 * b.DstY[v[2]];
}

// Index of a triangle holding source point (x, y), or -1.
int32_t TriangleAt(const QCoor_Pr& coor, double x, double y) {
    QSolveM s;
    const TRepPointBlock& b = *coor.Block();
    for (int32_t t = 0; t < b.TriangleCount; ++t) {
        const int32_t* v = &coor.Triangles()[static_cast<size_t>(3) * t];
        // The search uses the source corners, while Barycentric uses the fitted ones: the source
        // point chooses the triangle and its polynomial value is what gets corrected. On a side
        // shared by two triangles the lower index wins.
        if (s.InTriangle(b.SrcX[v[0]], b.SrcY[v[0]], b.SrcX[v[1]], b.SrcY[v[1]], b.SrcX[v[2]], b.SrcY[v[2]],
                         x, y)) {
            return t;
        }
    }
    return -1;
}

TEST_F(PixelToGeoTest, CorrectionIsTheAffineMapOfTheFittedTriangle) {
    TRepPointBlock block = MakeBlock('S', '0', 2, CurvedPlanePoints());
    const auto coor = FitAndRead(block, "plane.itc");
    // With several triangles, correcting with the wrong one shows up as a wrong value.
    ASSERT_GT(block.TriangleCount, 2);
    int inside = 0, outside = 0;
    // The grid has 25 by 24 points and runs past the frame on every side, so both the corrected
    // and the uncorrected path are reached.
    for (double x = -50; x <= 860; x += 37) {
        for (double y = -40; y <= 650; y += 29) {
            const double in[2] = {x, y};
            double out[2], P[2];
            coor->PixelToGeo(in, out);
            RefEvaluatePolynomial(*coor->Block(), coor->Cubic(), x, y, P[0], P[1]);
            const int32_t t = TriangleAt(*coor, x, y);
            if (t < 0) {
                ++outside;
                // Equality is exact here: no correction applies outside the triangles, and with
                // geo flag '0' nothing is projected afterwards.
                EXPECT_EQ(out[0], P[0]) << x << ", " << y;
                EXPECT_EQ(out[1], P[1]) << x << ", " << y;
                continue;
            }
            ++inside;
            double X, Y;
            Barycentric(*coor, t, P[0], P[1], X, Y);
            // The helper's order of arithmetic need not match the converter's, so inside a
            // triangle only closeness is required.
            EXPECT_NEAR(out[0], X, 1e-8) << x << ", " << y;
            EXPECT_NEAR(out[1], Y, 1e-8) << x << ", " << y;
        }
    }
    // Without these two counts the test could pass with one of the branches hardly visited.
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 50);
    QBlock_Pr fit(Path("plane-check.itc"));
    fit.block = &block;
    // If the polynomial already hit the targets, the correction would change nothing, and a
    // converter that skipped it would pass as well.
    EXPECT_GT(fit.RmsError(), 1.0) << "the fit must leave something to correct";
}

TEST_F(PixelToGeoTest, ReferencePointsConvertToThemselves) {
    struct Case {
        const char* name;
        TRepPointBlock block;
    };
    std::vector<RefPoint> photo = {
        {50, 40, 27.354757045, 54.617598523},     {30, 1470, 27.352937782, 54.534349010},
        {1980, 1460, 27.549762344, 54.532066583}, {1950, 60, 27.541188354, 54.616285610},
        {1000, 750, 27.447998150, 54.574924735},  {500, 300, 27.398173279, 54.601956363},
        {1500, 320, 27.496834698, 54.600444187},  {1480, 1200, 27.497436095, 54.547950893},
        {520, 1180, 27.401033310, 54.550259071},  {1000, 100, 27.446700308, 54.613911587},
        {1020, 1400, 27.451318505, 54.536922186}, {200, 760, 27.369365434, 54.574940278},
    };
    const Case cases[] = {
        {"raster map, degree 1", RasterExampleBlock()},
        {"photo, degree 1", MakeBlock('S', '1', 1, photo)},
        {"photo, degree 3", MakeBlock('S', '1', 0, photo)},
    };
    for (const Case& c : cases) {
        TRepPointBlock block = c.block;
        const auto coor = FitAndRead(block, "self.itc");
        // The set removes repeats, since neighbouring triangles share corners. Only corners are
        // checked because a reference point that is no triangle's corner is not bound to return
        // its own target.
        std::set<int32_t> corners(coor->Triangles().begin(), coor->Triangles().end());
        ASSERT_GE(corners.size(), 3u) << c.name;
        for (int32_t i : corners) {
            const double in[2] = {block.SrcX[i], block.SrcY[i]};
            double out[2];
            coor->PixelToGeo(in, out);
            // What the target becomes through the projection pair: truncated to centimetres, then inverted.
            double e, n, B, L;
            // DstX holds longitude and DstY latitude, but the projection takes latitude first,
            // hence the swapped order here and in the comparisons below.
            GeoToGaussKras(block.DstY[i] / kDeg, block.DstX[i] / kDeg, block.AxialMeridian, e, n);
            GaussToGeoKras(e, n, B, L, block.AxialMeridian);
            EXPECT_NEAR(out[0], L * kDeg, 1e-10) << c.name << " point " << i;
            EXPECT_NEAR(out[1], B * kDeg, 1e-10) << c.name << " point " << i;
            // The looser limit against the original target leaves room for the centimetre
            // truncation: 2e-7 degrees of latitude is about 2 cm on the ground. The 1e-10 limit
            // above applies because its expected value has been through the same truncation.
            EXPECT_NEAR(out[0], block.DstX[i], 2e-7) << c.name << " point " << i;
            EXPECT_NEAR(out[1], block.DstY[i], 2e-7) << c.name << " point " << i;
        }
    }
}

// Converting many points in one call gives each point the bits of the single call, for
// blocks that project to degrees, that do not, that take degrees in, and before a
// reference file is read; counts of 0, 1 and past one batch with an odd point over.
TEST_F(PixelToGeoTest, ManyPointsConvertAsEachAlone) {
    std::vector<RefPoint> photo = {
        {50, 40, 27.354757045, 54.617598523},     {30, 1470, 27.352937782, 54.534349010},
        {1980, 1460, 27.549762344, 54.532066583}, {1950, 60, 27.541188354, 54.616285610},
        {1000, 750, 27.447998150, 54.574924735},  {500, 300, 27.398173279, 54.601956363},
        {1500, 320, 27.496834698, 54.600444187},  {1480, 1200, 27.497436095, 54.547950893},
    };
    std::vector<RefPoint> reverse;
    // Swaps source and target, so the degrees become the input and the pixels the result.
    for (const RefPoint& p : photo) reverse.push_back({p.dx, p.dy, p.sx, p.sy});
    TRepPointBlock reversed = MakeBlock('S', '1', 1, reverse);
    reversed.Direction = '2';
    struct Case {
        const char* name;
        TRepPointBlock block;
        double x0, x1, y0, y1;  // the source points' range
    };
    const Case cases[] = {
        {"raster map to degrees", RasterExampleBlock(), -300, 3000, -300, 2500},
        {"photo, degree 0, to degrees", MakeBlock('S', '1', 0, photo), -100, 2100, -100, 1600},
        {"plane to plane", MakeBlock('S', '0', 2, CurvedPlanePoints()), -50, 860, -40, 650},
        {"degrees to the image", reversed, 27.3, 27.6, 54.5, 54.65},
    };
    // A fixed seed makes every run draw the same points, so a failure can be repeated.
    std::mt19937 rng(62);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRepPointBlock block = c.block;
        const auto coor = FitAndRead(block, "many.itc");
        // ReadRefFile is never called on this one, which covers conversion before any reference
        // file is loaded.
        QCoor_Pr unread(Path("none.itc"));
        std::uniform_real_distribution<double> x(c.x0, c.x1), y(c.y0, c.y1);
        std::vector<double> in;
        for (int k = 0; k < 601; ++k) {
            in.push_back(x(rng));
            in.push_back(y(rng));
        }
        // Random points practically never hit a triangle corner, so the reference points are added
        // to cover those positions. The photo cases end up with 601 + 8 = 609 points.
        for (int32_t i = 0; i < block.PointCount; ++i) {
            in.push_back(block.SrcX[i]);
            in.push_back(block.SrcY[i]);
        }
        for (const QCoor_Pr* conv : {static_cast<const QCoor_Pr*>(coor.get()), static_cast<const QCoor_Pr*>(&unread)}) {
            for (size_t count : {size_t(0), size_t(1), in.size() / 2}) {
                // One extra element holds a marker just past the results. With a count of 0 it is
                // the whole vector, so even a single stray write is noticed.
                std::vector<double> out(2 * count + 1, -7.0);
                conv->PixelToGeo(in.data(), out.data(), count);
                EXPECT_EQ(out.back(), -7.0);
                for (size_t k = 0; k < count; ++k) {
                    double one[2];
                    conv->PixelToGeo(&in[2 * k], one);
                    // Comparing bytes is stricter than ==: it tells 0.0 from -0.0, and it accepts
                    // equal NaN patterns that == would reject.
                    EXPECT_EQ(std::memcmp(&out[2 * k], one, sizeof one), 0) << in[2 * k] << ", " << in[2 * k + 1];
                }
            }
        }
    }
}

TEST_F(PixelToGeoTest, ReverseDirectionTakesLongitudeAndLatitude) {
    // Direction '2': the ground pair is the source, the image the target.
    std::vector<RefPoint> pts;
    const RefPoint forward[] = {
        {50, 40, 27.354757045, 54.617598523},     {30, 1470, 27.352937782, 54.534349010},
        {1980, 1460, 27.549762344, 54.532066583}, {1950, 60, 27.541188354, 54.616285610},
        {1000, 750, 27.447998150, 54.574924735},  {500, 300, 27.398173279, 54.601956363},
    };
    for (const RefPoint& p : forward) pts.push_back({p.dx, p.dy, p.sx, p.sy});
    TRepPointBlock block = MakeBlock('S', '1', 1, pts);
    block.Direction = '2';
    const auto coor = FitAndRead(block, "reverse.itc");
    std::set<int32_t> corners(coor->Triangles().begin(), coor->Triangles().end());
    ASSERT_GE(corners.size(), 3u);
    for (int32_t i : corners) {
        const double in[2] = {block.SrcX[i], block.SrcY[i]};
        double out[2];
        coor->PixelToGeo(in, out);
        // The targets are image coordinates, so the result is not rounded through the ground
        // projection and the limit can be much tighter than for degrees.
        EXPECT_NEAR(out[0], block.DstX[i], 1e-8) << "point " << i;
        EXPECT_NEAR(out[1], block.DstY[i], 1e-8) << "point " << i;
    }
}

TEST_F(PixelToGeoTest, SharedSidesGiveOneValue) {
    // The two corrections agree on the fitted side of the two triangles. A degree-1 polynomial carries
    // the source side onto that fitted side; a curved one bends it off, and there the triangles differ
    // by up to the size of the residuals.
    TRepPointBlock block = MakeBlock('S', '0', 1, CurvedPlanePoints());
    const auto coor = FitAndRead(block, "shared.itc");
    const std::vector<int32_t>& tris = coor->Triangles();
    int shared = 0;
    for (int32_t s = 0; s < block.TriangleCount; ++s) {
        // Starting t at s + 1 visits each pair once and never compares a triangle with itself.
        for (int32_t t = s + 1; t < block.TriangleCount; ++t) {
            std::vector<int32_t> common;
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) {
                    if (tris[3 * s + a] == tris[3 * t + b]) common.push_back(tris[3 * s + a]);
                }
            }
            // Two common corners mean a shared side; one means the triangles only touch at a
            // point, and none that they are apart.
            if (common.size() != 2) continue;
            ++shared;
            // A point on the side but away from its middle: for corners at x 0 and 400, in that
            // order, x becomes 0.3 * 0 + 0.7 * 400 = 280.
            const double w = 0.3;
            const double x = w * block.SrcX[common[0]] + (1 - w) * block.SrcX[common[1]];
            const double y = w * block.SrcY[common[0]] + (1 - w) * block.SrcY[common[1]];
            double P[2], viaS[2], viaT[2], out[2];
            RefEvaluatePolynomial(block, coor->Cubic(), x, y, P[0], P[1]);
            Barycentric(*coor, s, P[0], P[1], viaS[0], viaS[1]);
            Barycentric(*coor, t, P[0], P[1], viaT[0], viaT[1]);
            const double in[2] = {x, y};
            coor->PixelToGeo(in, out);
            EXPECT_NEAR(viaS[0], viaT[0], 1e-8);
            EXPECT_NEAR(viaS[1], viaT[1], 1e-8);
            // Rounding may place the point in either triangle. As both corrections agree here,
            // comparing with one of them is enough.
            EXPECT_NEAR(out[0], viaS[0], 1e-8);
            EXPECT_NEAR(out[1], viaS[1], 1e-8);
        }
    }
    // Guards against a triangulation without shared sides, for which the loops would check
    // nothing.
    EXPECT_GT(shared, 0);
}

TEST_F(PixelToGeoTest, OutsideEveryTriangleThePolynomialHolds) {
    TRepPointBlock block = RasterExampleBlock();
    const auto coor = FitAndRead(block, "outside.itc");
    struct Case {
        const char* name;
        double x, y;
    };
    const Case cases[] = {
        {"outside the frame", -100, -100},
        {"beyond the largest source x", 5000, 300},
        {"below the frame", 500, 1200},
    };
    for (const Case& c : cases) {
        const double in[2] = {c.x, c.y};
        double out[2], X, Y, B, L;
        coor->PixelToGeo(in, out);
        RefEvaluatePolynomial(block, coor->Cubic(), c.x, c.y, X, Y);
        // The polynomial yields plane coordinates for this block. The inverse projection returns
        // latitude before longitude, while the converter's output puts longitude first.
        GaussToGeoKras(X, Y, B, L, block.AxialMeridian);
        EXPECT_EQ(out[0], L * kDeg) << c.name;
        EXPECT_EQ(out[1], B * kDeg) << c.name;
    }
}

// Beyond every triangle the conversion is the block's polynomial to the last bit, for
// each degree (their coefficients sit in different places of the block and the trailer),
// and for the degree-1 photo block whose result is projected back to degrees.
TEST_F(PixelToGeoTest, PolynomialOfEveryDegreeHasTheBlocksBits) {
    struct Case {
        const char* name;
        char geoFlag;
        int32_t degree;
    };
    const Case cases[] = {
        {"linear", '0', 1},
        {"quadratic", '0', 2},
        {"cubic", '0', 3},
        {"linear to degrees", '1', 1},
    };
    std::vector<RefPoint> points = CurvedPlanePoints();
    std::vector<RefPoint> degrees;
    // Scales the plane targets into a small patch of degrees: 5000 becomes 27.35 and 9000 becomes
    // 54.59.
    for (const RefPoint& p : points) degrees.push_back({p.sx, p.sy, 27.3 + p.dx * 1e-5, 54.5 + p.dy * 1e-5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRepPointBlock block = MakeBlock('S', c.geoFlag, c.degree, c.geoFlag == '1' ? degrees : points);
        const auto coor = FitAndRead(block, "degree.itc");
        int outside = 0;
        for (double x = -400; x <= 1300; x += 85) {
            for (double y = -300; y <= 1000; y += 65) {
                // Inside a triangle the correction would alter the value, so only the rest of the
                // 21 by 21 grid is compared with the bare polynomial.
                if (TriangleAt(*coor, x, y) >= 0) continue;
                ++outside;
                const double in[2] = {x, y};
                double out[2], X, Y;
                coor->PixelToGeo(in, out);
                RefEvaluatePolynomial(*coor->Block(), coor->Cubic(), x, y, X, Y);
                if (c.geoFlag == '1') {
                    double B, L;
                    GaussToGeoKras(X, Y, B, L, block.AxialMeridian);
                    X = L * kDeg;
                    Y = B * kDeg;
                }
                // ASSERT ends the test at the first differing point instead of reporting hundreds
                // of them.
                ASSERT_EQ(std::memcmp(&out[0], &X, sizeof X), 0) << x << ", " << y;
                ASSERT_EQ(std::memcmp(&out[1], &Y, sizeof Y), 0) << x << ", " << y;
            }
        }
        EXPECT_GT(outside, 100);
    }
}

TEST_F(PixelToGeoTest, ExactFitNeedsNoCorrection) {
    // Three points are fitted exactly by degree 1, so inside their triangle nothing changes.
    TRepPointBlock block = MakeBlock('S', '0', 1, {{0, 0, 100, 200}, {50, 5, 160, 180}, {10, 40, 90, 260}});
    const auto coor = FitAndRead(block, "three.itc");
    ASSERT_EQ(block.TriangleCount, 1);
    // Two of these points are corners, (5, 20) is the middle of a side, and the other three lie
    // inside.
    const double pts[][2] = {{0, 0}, {20, 15}, {30, 10}, {5, 20}, {50, 5}, {25, 22.5}};
    for (const auto& p : pts) {
        double out[2], P[2];
        coor->PixelToGeo(p, out);
        // A degree-1 fit has no cubic coefficients to pass, hence the null pointer.
        RefEvaluatePolynomial(block, nullptr, p[0], p[1], P[0], P[1]);
        EXPECT_NEAR(out[0], P[0], 1e-9);
        EXPECT_NEAR(out[1], P[1], 1e-9);
    }
}

TEST_F(PixelToGeoTest, DegenerateFittedTriangleKeepsThePolynomial) {
    struct Case {
        const char* name;
        std::vector<double> fitPoints;
    };
    // The first two determinants are exactly zero. The third is 1e-8 * 1e-8 = 1e-16, which a plain
    // test against zero would let through to the division.
    const Case cases[] = {
        {"collinear", {0, 0, 5, 5, 10, 10}},
        {"coincident", {1, 1, 1, 1, 1, 1}},
        {"determinant below the limit", {0, 0, 1e-8, 0, 0, 1e-8}},
    };
    for (const Case& c : cases) {
        ItcParts parts = SmallValidParts();
        parts.fitPoints = c.fitPoints;
        const QString path = Path("degenerate.itc");
        // The file is assembled by hand, because these fitted points are set directly instead of
        // coming from a fit.
        WriteBytes(path, BuildItc(parts));
        QCoor_Pr coor(path);
        ASSERT_EQ(coor.ReadRefFile(), 1);
        const double in[2] = {2.0, 3.0};
        double out[2];
        coor.PixelToGeo(in, out);
        // The polynomial in these parts returns (2, 3) unchanged, so any other result means the
        // degenerate triangle was used.
        EXPECT_EQ(out[0], 2.0) << c.name;
        EXPECT_EQ(out[1], 3.0) << c.name;
    }
}

TEST_F(PixelToGeoTest, CoveredPointNoLongerLosesItsTarget) {
    // The largest-angle rule alone gives (2, 1, 0) and (3, 1, 0); the second holds point 2, whose pixel
    // would then be carried by the wrong triangle.
    TRepPointBlock block =
        MakeBlock('S', '0', 1, {{14, 8, 140, 90}, {0, 19, 3, 200}, {10, 9, 97, 95}, {12, 2, 125, 18}});
    const auto coor = FitAndRead(block, "covered.itc");
    std::set<int32_t> corners(coor->Triangles().begin(), coor->Triangles().end());
    for (int32_t i = 0; i < 4; ++i) {
        // A point left out of the triangulation has no corner that would restore its target.
        if (!corners.count(i)) continue;
        const double in[2] = {block.SrcX[i], block.SrcY[i]};
        double out[2];
        coor->PixelToGeo(in, out);
        EXPECT_NEAR(out[0], block.DstX[i], 1e-9) << "point " << i;
        EXPECT_NEAR(out[1], block.DstY[i], 1e-9) << "point " << i;
    }
    // Without this, a triangulation that dropped point 2 would skip it in the loop and still pass.
    EXPECT_TRUE(corners.count(2));
}

}  // namespace

}  // namespace test_pixeltogeo_cases

// Polynomial fit of reference points: degree choice, refusals, exactness, the centre rule, GDAL's GCP
// polynomials as the oracle of the evaluation, and rank-deficient fits against Eigen.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <vector>

#include "fixtures/filesizelimit.h"
#include "geodesy/projections.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "reffixtures.h"

namespace test_fit_cases {

namespace {

// Pixels and SK-42 longitude/latitude of the GDAL oracle (gdal_oracle.sh holds their projections).
const RefPoint kOraclePoints[] = {
    {50, 40, 27.354757045, 54.617598523},     {1950, 60, 27.541188354, 54.616285610},
    {1980, 1460, 27.549762344, 54.532066583}, {30, 1470, 27.352937782, 54.534349010},
    {1000, 750, 27.447998150, 54.574924735},  {500, 300, 27.398173279, 54.601956363},
    {1500, 320, 27.496834698, 54.600444187},  {1480, 1200, 27.497436095, 54.547950893},
    {520, 1180, 27.401033310, 54.550259071},  {1000, 100, 27.446700308, 54.613911587},
    {1020, 1400, 27.451318505, 54.536922186}, {200, 760, 27.369365434, 54.574940278},
    {1800, 740, 27.528522577, 54.574923591},  {760, 980, 27.424555234, 54.561608945},
};
// The easting and northing given to gdaltransform for each point above.
const double kOracleProjected[][2] = {
    {22918.10, 6054825.38}, {34963.01, 6054756.01}, {35590.22, 6045385.39}, {22847.09, 6045557.71},
    {28971.92, 6050109.47}, {25732.73, 6053099.16}, {32110.07, 6052971.43}, {32190.27, 6047128.35},
    {25950.39, 6047345.44}, {28860.41, 6054448.83}, {29213.79, 6045880.55}, {23886.78, 6050081.64},
    {34179.37, 6050145.51}, {27464.83, 6048617.80},
};
// One expected result: the pixel px, py carried to the plane by GDAL's polynomial of the given
// order. EvaluationMatchesGdalPolynomials expects seven rows for each order, so a change to the
// included table must keep to that or change the test too.
struct OracleRow {
    int order;
    double px, py, easting, northing;
};
const OracleRow kGdal[] = {
#include "gdal_oracle.inc"
};

std::vector<RefPoint> OraclePoints() {
    return {std::begin(kOraclePoints), std::end(kOraclePoints)};
}

// Plane points related by X = 2 + 0.5x - 0.25y, Y = -1 + 0.3x + 0.8y.
std::vector<RefPoint> AffinePoints(int count) {
    // The table has seven points, so count must not exceed 7. The first three are not in line and
    // already fix the map; (10, 1) goes to (6.75, 2.8).
    const double xs[][2] = {{0, 0}, {10, 1}, {3, 9}, {7, 4}, {12, 12}, {-4, 6}, {5, -3}};
    std::vector<RefPoint> out;
    for (int i = 0; i < count; ++i) {
        const double x = xs[i][0], y = xs[i][1];
        out.push_back({x, y, 2 + 0.5 * x - 0.25 * y, -1 + 0.3 * x + 0.8 * y});
    }
    return out;
}

// Scattered plane points with a mildly curved target.
std::vector<RefPoint> CurvedPoints(int count) {
    std::vector<RefPoint> out;
    for (int i = 0; i < count; ++i) {
        // The remainders jump about as i grows, which keeps the points off a common line. For i =
        // 1 this gives x = 37 * 7 + 3 = 262 and y = 29 * 5 - 2 = 143. The x * y and x * x terms of
        // the target cannot be met by a degree 1 polynomial, so such a fit of enough points keeps
        // a residual.
        const double x = 37.0 * ((i * 7) % 11) + 3.0 * i;
        const double y = 29.0 * ((i * 5) % 13) - 2.0 * i;
        out.push_back({x, y, 1000 + 2 * x + 0.001 * x * y, 500 - 1.5 * y + 0.002 * x * x});
    }
    return out;
}

// GoogleTest builds a new fixture object for each test, so each has its own folder, and
// QTemporaryDir deletes it afterwards. Files of the same name in two tests cannot meet.
class FitTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// Degree 0 in the block asks Fit to choose, and the choice is written back to the block. The cases
// sit on both sides of each step: 3 to 5 points give degree 1, 6 to 9 give 2, and 10 or more give
// 3, matching the 3, 6 and 10 coefficients a polynomial of that degree has per axis.
TEST_F(FitTest, DegreeFollowsThePointCount) {
    struct Case {
        int points;
        int degree;
    };
    const Case cases[] = {{3, 1}, {5, 1}, {6, 2}, {9, 2}, {10, 3}, {14, 3}};
    for (const Case& c : cases) {
        // The first three run so that the start chain finds a triangle on their right.
        const int order[] = {0, 3, 2, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        std::vector<RefPoint> pts;
        for (int i = 0; i < c.points; ++i) pts.push_back(kOraclePoints[order[i]]);
        TRepPointBlock block = MakeBlock('S', '1', 0, pts);
        const QString path = Path("auto.itc");
        QBlock_Pr fit(path);
        // Fit works on the caller's block through this pointer, reading the points and storing its
        // results there, so the block must outlive the fit.
        fit.block = &block;
        ASSERT_EQ(fit.Fit(), 1) << c.points << " points";
        EXPECT_EQ(block.Degree, c.degree) << c.points << " points";
        // A fresh reader shows that the chosen degree reached the file and not just the block in
        // memory.
        QCoor_Pr coor(path);
        ASSERT_EQ(coor.ReadRefFile(), 1);
        EXPECT_EQ(coor.Block()->Degree, c.degree);
        // The band count is the same for 3 points as for 14.
        EXPECT_EQ(coor.Block()->BandCount, 8);
    }
}

// A refusal returns -3, leaves each byte of the block as it was and creates no file. Each case is
// meant to break one condition while the rest of the block stays usable.
TEST_F(FitTest, UnfittableBlocksAreRefusedUntouched) {
    struct Case {
        const char* name;
        TRepPointBlock block;
    };
    std::vector<Case> cases;
    auto add = [&cases](const char* name, TRepPointBlock b) { cases.push_back({name, b}); };
    add("no point", MakeBlock('S', '0', 1, {}));
    add("two points", MakeBlock('S', '0', 1, AffinePoints(2)));
    {
        TRepPointBlock b = MakeBlock('S', '0', 1, AffinePoints(5));
        // MakeBlock takes the count from its points, so the excessive count is set by hand
        // afterwards.
        b.PointCount = 251;
        add("more than the block holds", b);
    }
    add("degree 4", MakeBlock('S', '0', 4, AffinePoints(5)));
    add("degree -1", MakeBlock('S', '0', -1, AffinePoints(5)));
    // Three points are enough for degree 1, so it is their lack of any extent that must cause the
    // refusal, here on the source side and in the next case on the target side.
    add("all sources coincide", MakeBlock('S', '0', 1, {{1, 1, 0, 0}, {1, 1, 5, 0}, {1, 1, 0, 5}}));
    add("all targets coincide", MakeBlock('S', '0', 1, {{0, 0, 7, 7}, {5, 0, 7, 7}, {0, 5, 7, 7}}));
    // There are 14 points, so the frame count alone is wrong: 2 is too few for a frame, and 20 in
    // the next case is more than the points present.
    add("raster map with 2 frame points", MakeBlock('R', '1', 1, OraclePoints(), 2));
    add("raster frame beyond the points", MakeBlock('R', '1', 1, OraclePoints(), 20));
    {
        TRepPointBlock b = MakeBlock('S', '0', 1, AffinePoints(5));
        // The bad value sits in the fourth point, so a check of the first three would miss it.
        b.DstY[3] = std::nan("");
        add("coordinate not a number", b);
    }
    for (Case& c : cases) {
        const QString path = Path("refused.itc");
        // All cases share one path; removing the file first ties the existence check below to this
        // case.
        QFile::remove(path);
        const TRepPointBlock before = c.block;
        QBlock_Pr fit(path);
        fit.block = &c.block;
        EXPECT_EQ(fit.Fit(), -3) << c.name;
        // Comparing bytes also works for the block with the NaN, which would not equal itself
        // under ==.
        EXPECT_EQ(std::memcmp(&before, &c.block, sizeof before), 0) << c.name << ": block changed";
        EXPECT_FALSE(QFile::exists(path)) << c.name << ": a file was written";
    }
}

// Three points determine an affine map exactly and seven overdetermine it, yet both must come back
// without residual because the targets follow one affine formula.
TEST_F(FitTest, ExactAffineLeavesNoResidual) {
    const int counts[] = {3, 7};
    for (int count : counts) {
        TRepPointBlock block = MakeBlock('S', '0', 1, AffinePoints(count));
        QBlock_Pr fit(Path("affine.itc"));
        fit.block = &block;
        ASSERT_EQ(fit.Fit(), 1);
        std::vector<double> residuals;
        fit.Residuals(residuals);
        ASSERT_EQ(residuals.size(), static_cast<size_t>(count));
        for (double r : residuals) EXPECT_LT(r, 1e-12);
        EXPECT_LT(block.RmsError, 1e-12);
        double out[2];
        // This pixel lies outside the points, so the polynomial itself is tested and not just its
        // values at the points; the expected result is (64.5, -11).
        fit.Evaluate(100.0, -50.0, out);
        EXPECT_NEAR(out[0], 2 + 50 + 12.5, 1e-10);
        EXPECT_NEAR(out[1], -1 + 30 - 40, 1e-10);
    }
}

TEST_F(FitTest, ResidualsAndRmsError) {
    TRepPointBlock block = MakeBlock('S', '0', 1, CurvedPoints(8));
    QBlock_Pr fit(Path("curved.itc"));
    fit.block = &block;
    ASSERT_EQ(fit.Fit(), 1);
    // The vector starts with two old values; a size of 8 afterwards proves that Residuals replaces
    // the content and does not append to it.
    std::vector<double> residuals{1.0, 2.0};
    fit.Residuals(residuals);
    ASSERT_EQ(residuals.size(), 8u);
    double sum = 0.0;
    for (int i = 0; i < 8; ++i) {
        double out[2];
        fit.Evaluate(block.SrcX[i], block.SrcY[i], out);
        EXPECT_DOUBLE_EQ(residuals[i], std::hypot(block.DstX[i] - out[0], block.DstY[i] - out[1]));
        sum += residuals[i] * residuals[i];
    }
    EXPECT_GT(block.RmsError, 0.0);
    // The mean is taken over the number of points, not over the 16 coordinates or the degrees of
    // freedom.
    EXPECT_DOUBLE_EQ(block.RmsError, std::sqrt(sum / 8));
    EXPECT_DOUBLE_EQ(fit.RmsError(), block.RmsError);
}

// The centre is the point with the smallest sum of distances to the others, and on equal sums the
// last one wins. In the 3 by 4 rectangle each sum is 3 + 4 + 5 = 12, so index 3 is taken. In the
// rhombus points 0 and 2 have 5 + 5 + 6 = 16 against 18 for the other two, so index 2 is taken.
TEST_F(FitTest, CentreTiesGoToTheHighestIndex) {
    struct Case {
        const char* name;
        std::vector<RefPoint> points;
        int centre;
    };
    const Case cases[] = {
        // Every distance is 2.0 exactly, so the three sums tie.
        {"equilateral", {{0, 0, 0, 0}, {2, 0, 4, 1}, {1, 1.7320508075688772, 1, 5}}, 2},
        {"rectangle, four ties", {{0, 0, 0, 0}, {3, 0, 3, 1}, {3, 4, 2, 5}, {0, 4, -1, 4}}, 3},
        {"rhombus, 0 and 2 tie", {{-3, 0, 0, 0}, {0, 4, 1, 4}, {3, 0, 3, 1}, {0, -4, 2, -4}}, 2},
        {"clear minimum", {{0, 0, 0, 0}, {1, 1, 1, 1}, {10, 0, 10, 0}, {0, 10, 0, 10}}, 1},
    };
    for (const Case& c : cases) {
        TRepPointBlock block = MakeBlock('S', '0', 1, c.points);
        QBlock_Pr fit(Path("centre.itc"));
        fit.block = &block;
        ASSERT_EQ(fit.Fit(), 1) << c.name;
        const RefPoint& p = c.points[static_cast<size_t>(c.centre)];
        EXPECT_EQ(block.Center[0], p.sx) << c.name;
        EXPECT_EQ(block.Center[1], p.sy) << c.name;
        EXPECT_EQ(block.Center[2], p.dx) << c.name;
        EXPECT_EQ(block.Center[3], p.dy) << c.name;
    }
}

TEST_F(FitTest, CentreIsTakenOnTheImageSide) {
    // Direction '2': the image is the target pair, so the sums are taken there.
    std::vector<RefPoint> pts = {{0, 0, 0, 0}, {100, 0, 1, 1}, {0, 100, 10, 0}, {1, 1, 0, 10}};
    // The two sides disagree on purpose. Among the sources the last point, (1, 1), has the
    // smallest sum, about 199.4 against 201.4 for the first; among the targets it is the second
    // point, also (1, 1). Choosing by the sources would put (0, 10) into the target half of
    // Center.
    TRepPointBlock block = MakeBlock('S', '0', 1, pts);
    block.Direction = '2';
    QBlock_Pr fit(Path("reverse.itc"));
    fit.block = &block;
    ASSERT_EQ(fit.Fit(), 1);
    EXPECT_EQ(block.Center[2], 1.0);
    EXPECT_EQ(block.Center[3], 1.0);
}

TEST_F(FitTest, GeodeticTargetsAreProjectedOnTheAxialMeridian) {
    for (size_t i = 0; i < std::size(kOraclePoints); ++i) {
        double e, n;
        // Latitude goes first, then longitude, both in radians, while RefPoint keeps longitude in
        // dx and latitude in dy.
        GeoToGaussKras(kOraclePoints[i].dy / 57.29577951308238, kOraclePoints[i].dx / 57.29577951308238,
                       27.0 / 57.29577951308238, e, n);
        // Equality is exact although the table has two decimals, so the projection has to deliver
        // values rounded to the centimetre. Eastings count from the axial meridian with no offset
        // added.
        EXPECT_EQ(e, kOracleProjected[i][0]) << "point " << i;
        EXPECT_EQ(n, kOracleProjected[i][1]) << "point " << i;
    }
}

// Fits all 14 points at each degree and compares with GDAL at the pixels of the table, to 1e-7
// metres. The block holds degrees, but results are on the plane, so the fit has to project the
// targets first.
TEST_F(FitTest, EvaluationMatchesGdalPolynomials) {
    for (int order = 1; order <= 3; ++order) {
        TRepPointBlock block = MakeBlock('S', '1', order, OraclePoints());
        QBlock_Pr fit(Path("gdal.itc"));
        fit.block = &block;
        ASSERT_EQ(fit.Fit(), 1);
        int rows = 0;
        for (const OracleRow& r : kGdal) {
            if (r.order != order) continue;
            ++rows;
            double out[2];
            fit.Evaluate(r.px, r.py, out);
            EXPECT_NEAR(out[0], r.easting, 1e-7) << "order " << order << " at " << r.px << ", " << r.py;
            EXPECT_NEAR(out[1], r.northing, 1e-7) << "order " << order << " at " << r.px << ", " << r.py;
        }
        // Without this count an order with no rows in the table would pass unnoticed.
        EXPECT_EQ(rows, 7);
        // Residuals of a geodetic block are metres on the Gauss-Kruger plane.
        std::vector<double> residuals;
        fit.Residuals(residuals);
        for (size_t i = 0; i < residuals.size(); ++i) {
            double out[2];
            fit.Evaluate(kOraclePoints[i].sx, kOraclePoints[i].sy, out);
            EXPECT_NEAR(residuals[i],
                        std::hypot(kOracleProjected[i][0] - out[0], kOracleProjected[i][1] - out[1]), 1e-9);
        }
    }
}

// Minimum-norm least squares of the normalised system, by Eigen's complete orthogonal decomposition.
void ExpectMinimumNorm(const TRepPointBlock& block, const double* coefX, const double* coefY, int termCount) {
    // DstX and DstY are used as they stand, so this check suits plane blocks only; a geodetic one
    // would need its targets projected first.
    const int n = block.PointCount;
    Eigen::MatrixXd a(n, termCount);
    Eigen::VectorXd bx(n), by(n);
    for (int i = 0; i < n; ++i) {
        // The system is rebuilt in centred and scaled coordinates, because the coefficients under
        // test belong to them. When many solutions exist, the one of least norm depends on this
        // scaling, so raw coordinates would lead to another answer.
        const double u = (block.SrcX[i] - block.Center[0]) * block.Scale[0];
        const double v = (block.SrcY[i] - block.Center[1]) * block.Scale[1];
        // The order of the terms must match the coefficient storage. Lower degrees are a prefix of
        // it: the first 3 terms are linear, the first 6 quadratic, and all 10 cubic.
        const double t[10] = {1.0, v, u, v * u, v * v, u * u, u * u * v, v * v * u, v * v * v, u * u * u};
        for (int k = 0; k < termCount; ++k) a(i, k) = t[k];
        bx(i) = (block.DstX[i] - block.Center[2]) * block.Scale[2];
        by(i) = (block.DstY[i] - block.Center[3]) * block.Scale[3];
    }
    // This decomposition finds the numerical rank and still solves with fewer points than terms,
    // where plain normal equations would be singular.
    const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod(a);
    const Eigen::VectorXd x = cod.solve(bx);
    const Eigen::VectorXd y = cod.solve(by);
    for (int k = 0; k < termCount; ++k) {
        // The tolerance grows with the largest coefficient but does not fall below 1e-9.
        EXPECT_NEAR(coefX[k], x(k), 1e-9 * std::max(1.0, x.cwiseAbs().maxCoeff())) << "X term " << k;
        EXPECT_NEAR(coefY[k], y(k), 1e-9 * std::max(1.0, y.cwiseAbs().maxCoeff())) << "Y term " << k;
    }
}

// Each block leaves more than one polynomial that fits equally well, so small residuals alone
// would prove little; the coefficients themselves are compared with the unique solution of least
// norm.
TEST_F(FitTest, RankDeficientFitsGiveTheMinimumNormSolution) {
    {
        // Four points, ten cubic unknowns.
        TRepPointBlock block = MakeBlock('S', '0', 3, CurvedPoints(4));
        QBlock_Pr fit(Path("cubic4.itc"));
        fit.block = &block;
        ASSERT_EQ(fit.Fit(), 1);
        ASSERT_NE(fit.Cubic(), nullptr);
        // Cubic holds 20 values, ten for X followed by ten for Y.
        ExpectMinimumNorm(block, fit.Cubic(), fit.Cubic() + 10, 10);
        QCoor_Pr coor(Path("cubic4.itc"));
        ASSERT_EQ(coor.ReadRefFile(), 1);
        // Exact equality holds because the file must keep the doubles bit for bit, without
        // rounding through text.
        for (int k = 0; k < 20; ++k) EXPECT_EQ(coor.Cubic()[k], fit.Cubic()[k]);
    }
    {
        // Five points, six quadratic unknowns.
        TRepPointBlock block = MakeBlock('S', '0', 2, CurvedPoints(5));
        QBlock_Pr fit(Path("quad5.itc"));
        fit.block = &block;
        ASSERT_EQ(fit.Fit(), 1);
        // Up to degree 2 the coefficients live in the block, split into linear and quadratic
        // arrays with the X half before the Y half; they are joined here into the term order of
        // the check.
        const double cx[6] = {block.CoefLin[0],  block.CoefLin[1],  block.CoefLin[2],
                              block.CoefQuad[0], block.CoefQuad[1], block.CoefQuad[2]};
        const double cy[6] = {block.CoefLin[3],  block.CoefLin[4],  block.CoefLin[5],
                              block.CoefQuad[3], block.CoefQuad[4], block.CoefQuad[5]};
        ExpectMinimumNorm(block, cx, cy, 6);
    }
    {
        // Eight points on three vertical lines: the v^3 column repeats lower terms.
        std::vector<RefPoint> pts;
        // With x limited to three values, u^3 can be written through 1, u and u^2 at all the
        // points, so that column adds nothing to the rank.
        const double xs[] = {0, 10, 20};
        for (double x : xs) {
            for (double y : {0.0, 7.0, 15.0}) pts.push_back({x, y + x / 10, 3 * x + y * y / 50, x * y / 20});
        }
        // Dropping the ninth point leaves eight equations for ten unknowns per axis.
        pts.pop_back();
        TRepPointBlock block = MakeBlock('S', '0', 3, pts);
        QBlock_Pr fit(Path("lines.itc"));
        fit.block = &block;
        ASSERT_EQ(fit.Fit(), 1);
        ExpectMinimumNorm(block, fit.Cubic(), fit.Cubic() + 10, 10);
    }
}

// A cubic fit keeps its coefficients in its own array. The marker values 100 to 105 and 200 to 205
// would reveal any write to the block's linear and quadratic entries.
TEST_F(FitTest, CubicFitKeepsTheBlockLowerCoefficients) {
    TRepPointBlock block = MakeBlock('S', '0', 3, CurvedPoints(12));
    for (int k = 0; k < 6; ++k) {
        block.CoefLin[k] = 100.0 + k;
        block.CoefQuad[k] = 200.0 + k;
    }
    QBlock_Pr fit(Path("keep.itc"));
    fit.block = &block;
    ASSERT_EQ(fit.Fit(), 1);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(block.CoefLin[k], 100.0 + k);
        EXPECT_EQ(block.CoefQuad[k], 200.0 + k);
    }
}

TEST_F(FitTest, ExistingFileIsReplacedAndFailedWritesReport) {
    const QString path = Path("replace.itc");
    // The old file is large and filled with one byte value, so anything left of it behind the new
    // content would break the comparison below.
    WriteBytes(path, std::vector<unsigned char>(100000, 0x5A));
    TRepPointBlock block = MakeBlock('S', '0', 1, CurvedPoints(6));
    {
        QBlock_Pr fit(path);
        fit.block = &block;
        ASSERT_EQ(fit.Fit(), 1);
    }
    const std::vector<unsigned char> bytes = ReadBytes(path);
    QCoor_Pr coor(path);
    ASSERT_EQ(coor.ReadRefFile(), 1);
    // Serialising what the reader holds must give back the whole file, which shows that no byte is
    // lost or left over.
    EXPECT_EQ(SerializeRead(coor), bytes);

    QBlock_Pr nowhere(Path("missing-folder/ref.itc"));
    nowhere.block = &block;
    // A path that cannot be written gives -1, distinct from the -3 of a refused block.
    EXPECT_EQ(nowhere.Fit(), -1);
}

TEST_F(FitTest, FailedWriteKeepsTheOldFile) {
    const QString path = Path("old.itc");
    const std::vector<unsigned char> old(3000, 0x42);
    WriteBytes(path, old);
    TRepPointBlock block = MakeBlock('S', '0', 1, CurvedPoints(6));

    // A file-size limit below the new file's size makes its write fail part way.
    int result = 0;
    {
        fixtures::FileSizeLimit small(4096);
        // If the limit were not in force, the fit could succeed and the test would say nothing
        // about failed writes.
        ASSERT_TRUE(small.Active());
        QBlock_Pr fit(path);
        fit.block = &block;
        result = fit.Fit();
    }

    EXPECT_EQ(result, -1);
    // The old bytes survive only if the new content is not written straight over them.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.itc"}) << "no temporary file is left";
}

}  // namespace

}  // namespace test_fit_cases

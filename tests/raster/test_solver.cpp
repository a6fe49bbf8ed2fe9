// Least-squares solver and the small geometric operations, with LAPACK's dgelsd as the oracle.

#include <gtest/gtest.h>
#include <lapacke.h>

#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <vector>

#include "raster/qsolvem.h"

namespace test_solver_cases {

namespace {

// Checks the solver's geometry helpers against hand-worked tables and its singular value solve
// against LAPACK. For the solve, each system is given as plain rows and a right-hand side;
// Augmented copies it into the 1-based matrix that SolveSvd reads, Dgelsd lays the same rows out
// as a flat array, and the two solutions are compared element by element. CubicTerms fixes the
// order of the polynomial terms for both the solver cases and the check of FillTerms. The last
// test pins the storage rules of the matrices and which cells the fill methods may touch.
constexpr double kPi = 3.141592653589793;

TEST(SolveMGeometry, Hypot) {
    QSolveM s;
    struct Case {
        double a, b, expected;
    };
    // The extreme rows rule out a plain square root of the sum of squares: 1e300 squared overflows
    // to infinity and 1e-300 squared underflows to zero. The pair of zeros guards a scaled formula
    // against dividing zero by zero.
    const Case cases[] = {{3, 4, 5},
                          {0, 0, 0},
                          {-3, 4, 5},
                          {5, 0, 5},
                          {0, -2, 2},
                          {-6, -8, 10},
                          {1e300, 1e300, 1e300 * std::sqrt(2.0)},
                          {1e-300, 0, 1e-300}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(s.Hypot(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST(SolveMGeometry, AngleBetween) {
    QSolveM s;
    struct Case {
        double x1, y1, x2, y2, expected;
    };
    // The expected values equal the second direction's atan2 minus the first's, brought back into
    // -pi to pi. For the row across the branch cut the raw difference is about -2 pi + 0.002,
    // which a full turn brings to 0.002.
    const Case cases[] = {
        {1, 0, 0, 1, kPi / 2},                          // quarter turn counter-clockwise
        {0, 1, 1, 0, -kPi / 2},                         // quarter turn clockwise
        {1, 0, -1, 0, kPi},                             // half turn from the positive x axis: +pi
        {0, 1, 0, -1, -kPi},                            // half turn from the positive y axis: -pi
        {1, 1, -1, -1, -kPi},                           // wraps to the lower end
        {-1, -1, 1, 1, kPi},                            // and to the upper end
        {-1, 0.001, -1, -0.001, 2 * std::atan(0.001)},  // across the branch cut, not a full turn
        {2, 0, 7, 0, 0},
    };
    for (const Case& c : cases) {
        const double a = s.AngleBetween(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(a, c.expected, 1e-12) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        // No tolerance here: both ends of the range are allowed, but a result even slightly beyond
        // pi fails.
        EXPECT_LE(std::fabs(a), kPi);
    }
}

TEST(SolveMGeometry, InTriangle) {
    QSolveM s;
    struct Case {
        const char* name;
        double t[6];
        double x, y;
        bool inside;
    };
    // The border counts as inside and both vertex orders are accepted. For three collinear points
    // the cross products with (3, 3) are all zero, so the whole line counts as inside, even beyond
    // the points; (1, 0) gives -1, -1 and 2, whose mixed signs put it outside.
    const Case cases[] = {
        {"inside", {0, 0, 4, 0, 0, 4}, 1, 1, true},
        {"vertex", {0, 0, 4, 0, 0, 4}, 4, 0, true},
        {"edge", {0, 0, 4, 0, 0, 4}, 2, 2, true},
        {"outside beyond hypotenuse", {0, 0, 4, 0, 0, 4}, 2.5, 2, false},
        {"outside on edge line", {0, 0, 4, 0, 0, 4}, 5, 0, false},
        {"clockwise inside", {0, 0, 0, 4, 4, 0}, 1, 1, true},
        {"clockwise edge", {0, 0, 0, 4, 4, 0}, 0, 3, true},
        {"clockwise outside", {0, 0, 0, 4, 4, 0}, -1, 1, false},
        {"collinear on the line beyond", {0, 0, 1, 1, 2, 2}, 3, 3, true},
        {"collinear between", {0, 0, 1, 1, 2, 2}, 0.5, 0.5, true},
        {"collinear off the line", {0, 0, 1, 1, 2, 2}, 1, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.InTriangle(c.t[0], c.t[1], c.t[2], c.t[3], c.t[4], c.t[5], c.x, c.y), c.inside) << c.name;
    }
}

// A 1-based augmented matrix holding rows of terms and their right-hand side.
class Augmented {
public:
    // Needs at least one row, and rows as long as the first. Row 0 and column 0 are left unused,
    // the terms take columns 1 to n and the right-hand side column n + 1, so a 3 by 3 system
    // occupies a 4 by 5 matrix. The solver is held by reference and must outlive this object,
    // whose destructor frees through it.
    Augmented(const QSolveM& s, const std::vector<std::vector<double>>& rows, const std::vector<double>& rhs)
        : solver(s), m(static_cast<int>(rows.size())), n(static_cast<int>(rows[0].size())) {
        solver.NewMatrix(a, m + 1, n + 2);
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) a[i + 1][j + 1] = rows[i][j];
            a[i + 1][n + 1] = rhs[i];
        }
    }
    ~Augmented() { solver.FreeMatrix(a); }
    const QSolveM& solver;
    int m, n;
    double** a = nullptr;
};

// Here x counts from 0, while SolveSvd counts its solution from 1, hence the shifted index where
// the two are compared.
struct Lstsq {
    std::vector<double> x;
    int rank;
};

// dgelsd with the solver's threshold: values at or below n * smax * 5e-16 count as zero.
Lstsq Dgelsd(const std::vector<std::vector<double>>& rows, const std::vector<double>& rhs) {
    const lapack_int m = static_cast<lapack_int>(rows.size());
    const lapack_int n = static_cast<lapack_int>(rows[0].size());
    // dgelsd returns the n unknowns in the array that brought the m right-hand sides, so it needs
    // room for the larger number: with three points and six terms, six elements.
    const lapack_int ldb = std::max(m, n);
    std::vector<double> a(static_cast<size_t>(m) * n);
    std::vector<double> b(static_cast<size_t>(ldb), 0.0);
    for (lapack_int i = 0; i < m; ++i) {
        for (lapack_int j = 0; j < n; ++j) a[static_cast<size_t>(i) * n + j] = rows[i][j];
        b[i] = rhs[i];
    }
    std::vector<double> sv(static_cast<size_t>(std::min(m, n)));
    lapack_int rank = 0;
    // The threshold passed is relative to the largest singular value, so n * 5e-16 matches the
    // solver's n * smax * 5e-16. The leading dimension of b is 1 because in row-major order it
    // counts right-hand sides.
    const lapack_int info =
        LAPACKE_dgelsd(LAPACK_ROW_MAJOR, m, n, 1, a.data(), n, b.data(), 1, sv.data(), n * 5e-16, &rank);
    EXPECT_EQ(info, 0);
    return {std::vector<double>(b.begin(), b.begin() + n), static_cast<int>(rank)};
}

// The order is part of the contract: the first 3 terms are the linear ones, the first 6 the
// quadratic set, and v comes before u. For u = 2, v = 3 the row is 1, 3, 2, 6, 9, 4, 12, 18, 27,
// 8.
std::vector<double> CubicTerms(double u, double v) {
    return {1.0, v, u, v * u, v * v, u * u, u * u * v, v * v * u, v * v * v, u * u * u};
}

TEST(SolveSvd, AgreesWithLapack) {
    QSolveM s;
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;
        std::vector<double> rhs;
        // True when no singular value falls under the threshold, which is what SolveSvd must
        // return and what full rank in the oracle means.
        bool allUsed;
        double tolerance;
    };
    std::vector<Case> cases = {
        {"regular 3x3", {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, {1, 2, 3}, true, 1e-14},
        {"duplicated rows", {{1, 2, 3}, {1, 2, 3}, {0, 1, 1}}, {6, 6, 2}, false, 1e-13},
        {"inconsistent duplicates", {{1, 2, 3}, {1, 2, 3}, {0, 1, 1}}, {6, 7, 2}, false, 1e-13},
        {"three points, six terms", {}, {5, -1, 2}, false, 1e-13},
        {"overdetermined", {{1, 0}, {1, 1}, {1, 2}, {1, 3}}, {0.1, 0.9, 2.1, 2.9}, true, 1e-14},
        {"all zero", {{0, 0}, {0, 0}}, {1, 2}, false, 0.0},
    };
    const double pts[3][2] = {{0.1, 0.2}, {-0.7, 0.4}, {0.5, -0.9}};
    for (const auto& p : pts) {
        std::vector<double> t = CubicTerms(p[0], p[1]);
        t.resize(6);
        // Fills the fourth case, whose rows were left empty in the table; the index 3 depends on
        // the order of the cases.
        cases[3].rows.push_back(t);
    }
    // An ill-conditioned cubic: twelve points crowded into a small patch, so the ten term columns are
    // nearly dependent, yet every singular value stays above the threshold.
    Case cubic{"ill-conditioned cubic", {}, {}, true, 0.0};
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> patch(0.99, 1.01);
    for (int i = 0; i < 12; ++i) {
        const double u = patch(gen), v = patch(gen);
        cubic.rows.push_back(CubicTerms(u, v));
        cubic.rhs.push_back(std::sin(u) + std::cos(2 * v));
    }
    cubic.tolerance = 1e-7;  // about the condition number times the rounding unit
    {
        Eigen::MatrixXd m(12, 10);
        for (int i = 0; i < 12; ++i) {
            for (int j = 0; j < 10; ++j) m(i, j) = cubic.rows[i][j];
        }
        // Eigen sorts singular values in decreasing order, so first over last is the condition
        // number.
        const Eigen::VectorXd sv = Eigen::JacobiSVD<Eigen::MatrixXd>(m).singularValues();
        EXPECT_GT(sv(0) / sv(9), 1e8) << "the cubic case must be ill-conditioned";
    }
    cases.push_back(cubic);

    for (const Case& c : cases) {
        Augmented aug(s, c.rows, c.rhs);
        std::vector<double> x(static_cast<size_t>(aug.n) + 1, -99.0);
        const bool used = s.SolveSvd(aug.a, aug.m, aug.n, x.data());
        const Lstsq ref = Dgelsd(c.rows, c.rhs);
        EXPECT_EQ(used, c.allUsed) << c.name;
        EXPECT_EQ(ref.rank == aug.n, c.allUsed) << c.name << ": the oracle sees another rank";
        // Starting from 1 makes the tolerance relative for large solutions and absolute for small
        // ones. In the all-zero case the tolerance is 0, so both solutions must be equal exactly.
        double scale = 1.0;
        for (double v : ref.x) scale = std::max(scale, std::fabs(v));
        for (int k = 0; k < aug.n; ++k)
            EXPECT_NEAR(x[k + 1], ref.x[k], c.tolerance * scale) << c.name << " x" << k + 1;
        EXPECT_EQ(x[0], -99.0) << c.name << ": element 0 is not part of the solution";
    }
}

TEST(SolveSvd, MinimumNormForDuplicatedRows) {
    // x + y = 2 twice, with z free and absent: the minimum-norm solution is (1, 1, 0).
    QSolveM s;
    Augmented aug(s, {{1, 1, 0}, {1, 1, 0}}, {2, 2});
    double x[4];
    // Any (1 + t, 1 - t, z) solves the system, and its length is least at t = 0, z = 0. With rank
    // 1 for three unknowns, singular values are dropped and the result is false.
    EXPECT_FALSE(s.SolveSvd(aug.a, aug.m, aug.n, x));
    EXPECT_NEAR(x[1], 1.0, 1e-14);
    EXPECT_NEAR(x[2], 1.0, 1e-14);
    EXPECT_NEAR(x[3], 0.0, 1e-14);
}

TEST(SolveMMatrices, FillTermsAndDesignMatrix) {
    QSolveM s;
    const int count = 2;
    double** src = nullptr;
    double** dst = nullptr;
    double** terms = nullptr;
    ASSERT_TRUE(s.NewMatrix(src, 2, count));
    ASSERT_TRUE(s.NewMatrix(dst, 2, count));
    ASSERT_TRUE(s.NewMatrix(terms, count, 15));
    EXPECT_EQ(src[1], src[0] + count);  // rows are contiguous
    src[0][0] = 2.0;                    // u
    src[1][0] = 3.0;                    // v
    src[0][1] = -1.0;
    src[1][1] = 0.5;
    dst[0][0] = 10.0;
    dst[1][0] = 20.0;
    dst[0][1] = 11.0;
    dst[1][1] = 21.0;

    struct Case {
        int termCount;
        int written;
    };
    // A count of 7 matches no complete degree, and ten terms are expected to be written for it.
    const Case termCases[] = {{3, 3}, {6, 6}, {10, 10}, {7, 10}};
    for (const Case& c : termCases) {
        // The marker -1 is none of the term values for u = 2, v = 3, so a column left unwritten
        // cannot be mistaken for a written one.
        for (int i = 0; i < count; ++i) std::fill(terms[i], terms[i] + 15, -1.0);
        double rhsX[count], rhsY[count];
        s.FillTerms(count, c.termCount, src, dst, terms, rhsX, rhsY);
        const std::vector<double> all = CubicTerms(2.0, 3.0);
        for (int k = 0; k < 15; ++k) {
            EXPECT_EQ(terms[0][k], k < c.written ? all[k] : -1.0)
                << "termCount " << c.termCount << " column " << k;
        }
        EXPECT_EQ(rhsX[1], 11.0);
        EXPECT_EQ(rhsY[1], 21.0);
    }

    const int degrees[] = {1, 2, 3};
    for (int degree : degrees) {
        // Degrees 1, 2 and 3 give 3, 6 and 10 terms. The largest index checked below is t + 2 =
        // 12, within the 17 columns.
        const int t = (degree + 1) * (degree + 2) / 2;
        double** a = nullptr;
        ASSERT_TRUE(s.NewMatrix(a, count + 1, 17));
        for (int r = 0; r <= count; ++r) std::fill(a[r], a[r] + 17, -7.0);
        for (int i = 0; i < count; ++i) {
            // Each value encodes its place, for example 103 for row 1, column 3, so a swapped or
            // shifted copy is noticed.
            for (int k = 0; k < 15; ++k) terms[i][k] = 100.0 * i + k;
        }
        const double rhs[count] = {0.5, 1.5};
        s.FillDesignMatrix(count, terms, a, degree, rhs);
        for (int j = 0; j < 17; ++j) EXPECT_EQ(a[0][j], -7.0) << "row 0 stays untouched";
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(a[i + 1][0], -7.0) << "column 0 stays untouched";
            for (int k = 1; k <= t; ++k) EXPECT_EQ(a[i + 1][k], 100.0 * i + (k - 1));
            EXPECT_EQ(a[i + 1][t + 1], rhs[i]) << "degree " << degree;
            EXPECT_EQ(a[i + 1][t + 2], -7.0);
        }
        s.FreeMatrix(a);
        // FreeMatrix must reset the caller's pointer; the repeated call at the end of the test
        // relies on this.
        EXPECT_EQ(a, nullptr);
    }
    s.FreeMatrix(src);
    s.FreeMatrix(dst);
    s.FreeMatrix(terms);
    s.FreeMatrix(terms);  // a null matrix is left alone
}

}  // namespace

}  // namespace test_solver_cases

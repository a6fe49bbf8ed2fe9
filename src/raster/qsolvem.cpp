/*
 * Turns control points into polynomial coefficients by least squares. Points become term rows
 * through FillTerms, the rows go with one right-hand side into an augmented matrix through
 * FillDesignMatrix, and SolveSvd reduces that matrix to coefficients; FitFirstDegree runs the
 * chain once for x and once for y. Term rows count from 0, while the augmented matrix and the
 * solutions count from 1, so their buffers need one extra element. No state is kept between calls:
 * the caller owns each matrix and releases it with FreeMatrix.
 */
#include "raster/qsolvem.h"

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

bool QSolveM::NewMatrix(double**& m, int32_t rows, int32_t cols) const {
    m = nullptr;
    if (rows <= 0 || cols <= 0) return false;
    m = new (std::nothrow) double*[static_cast<size_t>(rows)];
    if (m == nullptr) return false;
    double* data = new (std::nothrow) double[static_cast<size_t>(rows) * static_cast<size_t>(cols)]();
    if (data == nullptr) {
        // The null first row lets FreeMatrix release the row array alone, so a caller passes m to
        // it after a failure too.
        m[0] = nullptr;
        return false;
    }
    for (int32_t r = 0; r < rows; ++r) m[r] = data + static_cast<size_t>(r) * static_cast<size_t>(cols);
    return true;
}

void QSolveM::FreeMatrix(double**& m) const {
    if (m == nullptr) return;
    delete[] m[0];
    delete[] m;
    m = nullptr;
}

void QSolveM::FillTerms(int32_t count, int32_t termCount, double** src, double** dst, double** terms,
                        double* rhsX, double* rhsY) const {
    const int32_t written = (termCount == 3 || termCount == 6) ? termCount : 10;
    for (int32_t i = 0; i < count; ++i) {
        const double u = src[0][i];
        const double v = src[1][i];
        // The terms are ordered by degree, so a prefix of 3, 6 or 10 is a complete polynomial. For
        // u = 2, v = 3 the row is 1, 3, 2, 6, 9, 4, 12, 18, 27, 8.
        const double t[10] = {1.0, v, u, v * u, v * v, u * u, u * u * v, v * v * u, v * v * v, u * u * u};
        std::copy(t, t + written, terms[i]);
        rhsX[i] = dst[0][i];
        rhsY[i] = dst[1][i];
    }
}

void QSolveM::FillDesignMatrix(int32_t count, double** terms, double** a, int32_t degree,
                               const double* rhs) const {
    // Degrees 1, 2 and 3 give 3, 6 and 10 terms; a needs count + 1 rows and t + 2 columns.
    const int32_t t = (degree + 1) * (degree + 2) / 2;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t k = 0; k < t; ++k) a[i + 1][k + 1] = terms[i][k];
        a[i + 1][t + 1] = rhs[i];
    }
}

bool QSolveM::SolveSvd(double** a, int32_t m, int32_t n, double* x) const {
    if (n <= 0) return true;
    if (m <= 0) {
        std::fill(x + 1, x + n + 1, 0.0);
        return false;
    }
    Eigen::MatrixXd design(m, n);
    Eigen::VectorXd rhs(m);
    for (int32_t i = 0; i < m; ++i) {
        for (int32_t j = 0; j < n; ++j) design(i, j) = a[i + 1][j + 1];
        rhs(i) = a[i + 1][n + 1];
    }
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(design, Eigen::ComputeThinU | Eigen::ComputeThinV);
    if (svd.info() != Eigen::Success) {
        // Infinite or undefined input: no value is usable.
        std::fill(x + 1, x + n + 1, 0.0);
        return false;
    }
    const Eigen::VectorXd& w = svd.singularValues();
    const double wmax = w.size() > 0 ? w.cwiseAbs().maxCoeff() : 0.0;
    // The limit scales with the largest singular value: n = 3 and wmax = 2 give 3e-15. An all-zero
    // matrix gives 0, and the strict comparison below then drops everything, leaving a zero
    // solution.
    const double tol = n * wmax * 5e-16;

    // With m < n the decomposition has only m values; the other n - m are zero and dropped.
    bool allUsed = w.size() == n;
    Eigen::VectorXd coef = Eigen::VectorXd::Zero(w.size());
    const Eigen::VectorXd c = svd.matrixU().transpose() * rhs;
    for (Eigen::Index j = 0; j < w.size(); ++j) {
        if (std::fabs(w(j)) > tol) {
            // Dividing by a value near zero would blow rounding noise up into huge coefficients,
            // so dropped ones keep their 0.
            coef(j) = c(j) / w(j);
        } else {
            allUsed = false;
        }
    }
    const Eigen::VectorXd solution = svd.matrixV() * coef;
    for (int32_t k = 0; k < n; ++k) x[k + 1] = solution(k);
    return allUsed;
}

int QSolveM::FitFirstDegree(double* const plane[2], double* const pixel[2], int32_t n, const int32_t extreme[4],
                            double centre[4], double& scalePlane, double& scalePixel, double cx[4],
                            double cy[4]) const {
    int32_t centreIndex = -1;
    double best = 0.0;
    for (int32_t k = n - 1; k >= 0; --k) {
        if (std::find(extreme, extreme + 4, k) != extreme + 4) continue;
        double sum = 0.0;
        for (int e = 0; e < 4; ++e) {
            const int32_t j = extreme[e];
            sum += Hypot(plane[0][k] - plane[0][j], plane[1][k] - plane[1][j]);
        }
        // Dividing by n rather than 4 scales every candidate alike, so the choice of centre is
        // unaffected.
        const double dk = sum / n;
        if (centreIndex < 0 || dk < best) {
            centreIndex = k;
            best = dk;
        }
    }
    // Every point is an extreme, as with three points; the first one serves as centre.
    if (centreIndex < 0) centreIndex = 0;
    centre[0] = plane[0][centreIndex];
    centre[1] = plane[1][centreIndex];
    centre[2] = pixel[0][centreIndex];
    centre[3] = pixel[1][centreIndex];
    double sumPlane = 0.0, sumPixel = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        plane[0][i] -= centre[0];
        plane[1][i] -= centre[1];
        pixel[0][i] -= centre[2];
        pixel[1][i] -= centre[3];
        sumPlane += Hypot(plane[0][i], plane[1][i]);
        sumPixel += Hypot(pixel[0][i], pixel[1][i]);
    }
    // The negated test also catches NaN sums. Both sets have already been shifted by now, so the
    // caller's arrays are changed even on -9.
    if (!(sumPlane > 0.0) || !(sumPixel > 0.0)) return -9;
    scalePlane = 1.0 / std::sqrt(sumPlane);
    scalePixel = 1.0 / std::sqrt(sumPixel);
    for (int32_t i = 0; i < n; ++i) {
        plane[0][i] *= scalePlane;
        plane[1][i] *= scalePlane;
        pixel[0][i] *= scalePixel;
        pixel[1][i] *= scalePixel;
    }

    double** terms = nullptr;
    double** design = nullptr;
    const bool haveTerms = NewMatrix(terms, n, 15);
    // One row more than there are points, since row 0 stays unused.
    const bool haveDesign = NewMatrix(design, n + 1, 17);
    if (!haveTerms || !haveDesign) {
        FreeMatrix(terms);
        FreeMatrix(design);
        return -4;
    }
    std::vector<double> rhsX(static_cast<size_t>(n)), rhsY(static_cast<size_t>(n));
    double* src[2] = {plane[0], plane[1]};
    double* dst[2] = {pixel[0], pixel[1]};
    FillTerms(n, 3, src, dst, terms, rhsX.data(), rhsY.data());
    FillDesignMatrix(n, terms, design, 1, rhsX.data());
    SolveSvd(design, n, 3, cx);
    // Only the right-hand side differs from the x fit, but the whole matrix is refilled because
    // SolveSvd is allowed to overwrite it.
    FillDesignMatrix(n, terms, design, 1, rhsY.data());
    SolveSvd(design, n, 3, cy);
    FreeMatrix(terms);
    FreeMatrix(design);
    return 1;
}

double QSolveM::Hypot(double a, double b) const {
    const double fa = std::fabs(a);
    const double fb = std::fabs(b);
    if (fb > fa) {
        // Dividing by the larger magnitude keeps the ratio within 1, so squaring cannot overflow:
        // 3 and 4 give r = 0.75 and 4 * 1.25 = 5.
        const double r = a / b;
        return fb * std::sqrt(1.0 + r * r);
    }
    if (a != 0.0) {
        const double r = b / a;
        return fa * std::sqrt(1.0 + r * r);
    }
    return a;
}

double QSolveM::AngleBetween(double x1, double y1, double x2, double y2) const {
    constexpr double kPi = 3.141592653589793;
    // The difference of two atan2 results can reach a full turn either way, so it is folded back:
    // from 170 to -170 degrees it is -340, which becomes 20.
    double theta = std::atan2(y2, x2) - std::atan2(y1, x1);
    while (theta > kPi) theta -= 2.0 * kPi;
    while (theta < -kPi) theta += 2.0 * kPi;
    return theta;
}

bool QSolveM::InTriangle(double x0, double y0, double x1, double y1, double x2, double y2, double x,
                         double y) const {
    // Each cross product's sign tells on which side of one edge the point lies. Mixed signs mean
    // outside, and a zero, on the edge's line, counts for neither. For (0,0), (4,0), (0,4), the
    // point (1,1) gives 4, 8, 4 and is inside; (5,0) gives 0, -4, 20 and is outside.
    const double c0 = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    const double c1 = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
    const double c2 = (x0 - x2) * (y - y2) - (y0 - y2) * (x - x2);
    const bool anyPositive = c0 > 0.0 || c1 > 0.0 || c2 > 0.0;
    const bool anyNegative = c0 < 0.0 || c1 < 0.0 || c2 < 0.0;
    return !(anyPositive && anyNegative);
}

#include "raster/qtransfrm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "geodesy/projections.h"
#include "model/geometry.h"
#include "raster/imimage.h"
#include "raster/qcoor_pr.h"

namespace {

constexpr double kPi = 3.141592653589793;
// How close (in pixels, in x and in y) a control point must lie to an image corner to stand for it.
constexpr double kCornerReach = 1.5;

double FoldAngle(double a) {
    while (a > kPi) a -= 2.0 * kPi;
    while (a < -kPi) a += 2.0 * kPi;
    return a;
}

// Row pointers over the columns of a vector pair, as the solver takes matrices.
struct Rows {
    double* r[2];
    explicit Rows(std::vector<double>* v) : r{v[0].data(), v[1].data()} {}
    double** get() { return r; }
};

}  // namespace

QTransfrm::QTransfrm(const QString& refPath) : path(refPath) {}

QTransfrm::~QTransfrm() = default;

double QTransfrm::Turn() const { return std::atan2(sinT, cosT); }

void QTransfrm::TurnedExtent(double out[4]) const {
    out[0] = minX;
    out[1] = minY;
    out[2] = maxX;
    out[3] = maxY;
}

int QTransfrm::ReadRefFile() {
    QCoor_Pr reader(path);
    const int rc = reader.ReadRefFile();
    if (rc != 1) return rc;
    try {
        block = std::make_unique<TRepPointBlock>(*reader.Block());
        triangles = reader.Triangles();
        // Each triangle once, at its first place in the order the correction scans them:
        // the bands from the last, each band's list from its last entry.
        searchOrder.clear();
        std::vector<char> seen(triangles.size() / 3, 0);
        const auto& lists = reader.BandLists();
        for (size_t b = lists.size(); b-- > 0;) {
            for (size_t k = lists[b].size(); k-- > 0;) {
                const int32_t t = lists[b][k];
                if (seen[size_t(t)]) continue;
                seen[size_t(t)] = 1;
                searchOrder.push_back(t);
            }
        }
    } catch (const std::bad_alloc&) {
        return -4;
    }
    return 1;
}

void QTransfrm::FillPointMatrices() {
    const double L0 = block->AxialMeridian;
    for (int32_t i = 0; i < pointCount; ++i) {
        double e = 0.0, n = 0.0;
        GeoToGaussKras(block->DstY[i] / kRefDegPerRad, block->DstX[i] / kRefDegPerRad, L0, e, n);
        plane[0][size_t(i)] = e;
        plane[1][size_t(i)] = n;
        pixel[0][size_t(i)] = block->SrcX[i];
        pixel[1][size_t(i)] = block->SrcY[i];
    }
}

int QTransfrm::ProposeResolution(const ImImage& source, double& proposal) {
    prepared = false;
    try {
        const int rc = Prepare(source, proposal);
        prepared = rc == 1;
        return rc;
    } catch (const std::bad_alloc&) {
        return -4;
    }
}

int QTransfrm::Prepare(const ImImage& source, double& proposal) {
    const int rc = ReadRefFile();
    if (rc != 1) return rc;
    sourceWidth = source.width;
    sourceHeight = source.height;
    if (sourceWidth <= 0 || sourceHeight <= 0) return -9;
    pointCount = block->PointCount;
    workingCount = pointCount;
    // The world file carries the false easting of the meridian's zone.
    if (!IsZoneAxialMeridian(block->AxialMeridian)) return -9;

    outBlock = *block;
    std::fill(outBlock.Scale, outBlock.Scale + 4, 0.0);
    std::fill(outBlock.Center, outBlock.Center + 4, 0.0);
    std::fill(outBlock.CoefLin, outBlock.CoefLin + 6, 0.0);
    outBlock.PointCount = outBlock.Degree = outBlock.BandCount = outBlock.TriangleCount = 0;
    std::fill(outBlock.CoefQuad, outBlock.CoefQuad + 6, 0.0);
    outBlock.OuterField = '1';

    for (auto* m : {plane, pixel})
        for (int r = 0; r < 2; ++r) m[r].assign(size_t(pointCount) + 4, 0.0);
    FillPointMatrices();
    for (int32_t i = 0; i < pointCount; ++i)
        if (!std::isfinite(plane[0][size_t(i)]) || !std::isfinite(plane[1][size_t(i)]) ||
            !std::isfinite(pixel[0][size_t(i)]) || !std::isfinite(pixel[1][size_t(i)]))
            return -9;

    // The three points spanning the largest triangle on the ground; the first largest stays.
    const std::vector<double>& E = plane[0];
    const std::vector<double>& N = plane[1];
    double best = 0.0;
    int32_t bi = -1, bj = -1, bk = -1;
    double eLo = 0, eHi = 0, nLo = 0, nHi = 0;
    for (int32_t i = 0; i < pointCount; ++i) {
        eLo = i == 0 ? E[size_t(i)] : std::min(eLo, E[size_t(i)]);
        eHi = i == 0 ? E[size_t(i)] : std::max(eHi, E[size_t(i)]);
        nLo = i == 0 ? N[size_t(i)] : std::min(nLo, N[size_t(i)]);
        nHi = i == 0 ? N[size_t(i)] : std::max(nHi, N[size_t(i)]);
    }
    for (int32_t i = 0; i < pointCount; ++i)
        for (int32_t j = i + 1; j < pointCount; ++j)
            for (int32_t k = j + 1; k < pointCount; ++k) {
                const double area = std::fabs((N[size_t(j)] - N[size_t(k)]) * E[size_t(i)] +
                                              (N[size_t(k)] - N[size_t(i)]) * E[size_t(j)] +
                                              (N[size_t(i)] - N[size_t(j)]) * E[size_t(k)]);
                if (area > best) {
                    best = area;
                    bi = i, bj = j, bk = k;
                }
            }
    // Points on one line (within rounding) span nothing: no affine of the photo can be solved.
    const double span = std::hypot(eHi - eLo, nHi - nLo);
    if (bi < 0 || !(best > 1e-9 * span * span)) return -9;
    // The affine is solved from the pixels: they must span the triangle too (ground positions
    // truncated to centimetres can lift pixels on one line off it).
    {
        const std::vector<double>& X = pixel[0];
        const std::vector<double>& Y = pixel[1];
        const double pixelArea = std::fabs((Y[size_t(bj)] - Y[size_t(bk)]) * X[size_t(bi)] +
                                           (Y[size_t(bk)] - Y[size_t(bi)]) * X[size_t(bj)] +
                                           (Y[size_t(bi)] - Y[size_t(bj)]) * X[size_t(bk)]);
        const double pixelSpan = std::max({std::hypot(X[size_t(bi)] - X[size_t(bj)], Y[size_t(bi)] - Y[size_t(bj)]),
                                           std::hypot(X[size_t(bj)] - X[size_t(bk)], Y[size_t(bj)] - Y[size_t(bk)]),
                                           std::hypot(X[size_t(bk)] - X[size_t(bi)], Y[size_t(bk)] - Y[size_t(bi)])});
        if (!(pixelArea > 1e-9 * pixelSpan * pixelSpan)) return -9;
    }

    // The exact affine from pixel to ground through those three points.
    {
        std::vector<double> src[2] = {{pixel[0][size_t(bi)], pixel[0][size_t(bj)], pixel[0][size_t(bk)]},
                                      {pixel[1][size_t(bi)], pixel[1][size_t(bj)], pixel[1][size_t(bk)]}};
        std::vector<double> dst[2] = {{E[size_t(bi)], E[size_t(bj)], E[size_t(bk)]},
                                      {N[size_t(bi)], N[size_t(bj)], N[size_t(bk)]}};
        double** terms = nullptr;
        double** design = nullptr;
        if (!NewMatrix(terms, 3, 15) || !NewMatrix(design, 4, 17)) {
            FreeMatrix(terms);
            FreeMatrix(design);
            return -4;
        }
        double rhsX[3], rhsY[3], x[4];
        Rows s(src), t(dst);
        FillTerms(3, 3, s.get(), t.get(), terms, rhsX, rhsY);
        FillDesignMatrix(3, terms, design, 1, rhsX);
        SolveSvd(design, 3, 3, x);
        std::copy(x + 1, x + 4, affine);
        FillDesignMatrix(3, terms, design, 1, rhsY);
        SolveSvd(design, 3, 3, x);
        std::copy(x + 1, x + 4, affine + 3);
        FreeMatrix(terms);
        FreeMatrix(design);
    }

    // The outline: the image corners, each replaced by a control point within reach.
    const double corners[4][2] = {{0.0, 0.0},
                                  {double(sourceWidth), 0.0},
                                  {double(sourceWidth), double(sourceHeight)},
                                  {0.0, double(sourceHeight)}};
    for (int v = 0; v < 4; ++v) {
        int32_t found = -1;
        for (int32_t i = 0; i < pointCount && found < 0; ++i)
            if (std::fabs(pixel[0][size_t(i)] - corners[v][0]) < kCornerReach &&
                std::fabs(pixel[1][size_t(i)] - corners[v][1]) < kCornerReach)
                found = i;
        if (found < 0) {
            found = workingCount++;
            const double px = corners[v][0], py = corners[v][1];
            pixel[0][size_t(found)] = px;
            pixel[1][size_t(found)] = py;
            plane[0][size_t(found)] = affine[0] + affine[1] * py + affine[2] * px;
            plane[1][size_t(found)] = affine[3] + affine[4] * py + affine[5] * px;
        }
        planeOutline[2 * v] = plane[0][size_t(found)];
        planeOutline[2 * v + 1] = plane[1][size_t(found)];
        pixelOutline[2 * v] = pixel[0][size_t(found)];
        pixelOutline[2 * v + 1] = pixel[1][size_t(found)];
    }
    planeOutline[8] = planeOutline[0];
    planeOutline[9] = planeOutline[1];
    pixelOutline[8] = pixelOutline[0];
    pixelOutline[9] = pixelOutline[1];

    // The extreme working points, scanning down so that among equals the highest index stays.
    int32_t minE = workingCount - 1, maxN = minE, maxE = minE, minN = minE;
    for (int32_t i = workingCount - 2; i >= 0; --i) {
        if (E[size_t(i)] < E[size_t(minE)]) minE = i;
        if (E[size_t(i)] > E[size_t(maxE)]) maxE = i;
        if (N[size_t(i)] < N[size_t(minN)]) minN = i;
        if (N[size_t(i)] > N[size_t(maxN)]) maxN = i;
    }
    extreme[0] = minE, extreme[1] = maxN, extreme[2] = maxE, extreme[3] = minN;

    // The turn: the inclination of the parallel through the southernmost point between the
    // longitudes of the westernmost and the southernmost point.
    const double L0 = block->AxialMeridian;
    double latA = 0, lonA = 0, latB = 0, lonB = 0;
    GaussToGeoKras(E[size_t(minE)], N[size_t(minE)], latA, lonA, L0);
    GaussToGeoKras(E[size_t(minN)], N[size_t(minN)], latB, lonB, L0);
    double ex = 0, ny = 0;
    GeoToGaussKras(latB, lonA, L0, cx, cy);
    GeoToGaussKras(latB, lonB, L0, ex, ny);
    if (std::fabs(ex - cx) < 0.01) {
        // One longitude for both: the parallel is measured over a step of about 6 km east.
        GeoToGaussKras(latB, lonA + 1e-3, L0, ex, ny);
    }
    const double theta = FoldAngle(std::atan2(ny - cy, ex - cx) - std::atan2(0.0, ex - cx));
    if (!std::isfinite(theta)) return -9;
    sinT = std::sin(theta);
    cosT = std::cos(theta);

    bool first = true;
    for (int32_t idx : extreme) {
        const double e = E[size_t(idx)] - cx, n = N[size_t(idx)] - cy;
        const double X = cx + cosT * e + sinT * n;
        const double Y = cy - sinT * e + cosT * n;
        minX = first ? X : std::min(minX, X);
        maxX = first ? X : std::max(maxX, X);
        minY = first ? Y : std::min(minY, Y);
        maxY = first ? Y : std::max(maxY, Y);
        first = false;
    }
    const double gsd = std::min(std::fabs(maxX - minX) / sourceWidth, std::fabs(maxY - minY) / sourceHeight);
    if (!std::isfinite(gsd)) return -9;
    const double hundredths = gsd * 100.0;
    // Whole centimetres, truncated through an int where one holds them.
    proposal = (hundredths < double(INT_MAX) ? double(static_cast<int>(hundredths)) : std::floor(hundredths)) / 100.0 +
               1e-13;
    return 1;
}

bool QTransfrm::OutputSize(double r, int32_t& w, int32_t& h) const {
    if (!(r > 0.0) || !std::isfinite(r)) return false;
    const double W = std::ceil(std::fabs(maxX - minX) / r);
    const double H = std::ceil(std::fabs(maxY - minY) / r);
    // The imaging layer's own limit decides, as it would refuse to create the image.
    if (!(W >= 1.0) || !(H >= 1.0) || W > double(INT32_MAX) || H > double(INT32_MAX) ||
        W * H > double(kImMaxPixels))
        return false;
    w = static_cast<int32_t>(W);
    h = static_cast<int32_t>(H);
    return true;
}

int QTransfrm::TryOutputSize(const ImImage&, std::shared_ptr<ImImage>& slot, double resolution) {
    slot.reset();
    if (!prepared) return -9;
    int32_t w = 0, h = 0;
    return OutputSize(resolution, w, h) ? 1 : -4;
}

void QTransfrm::Predict(double e, double n, double& px, double& py) const {
    const double u = (e - centre[0]) * scalePlane;
    const double v = (n - centre[1]) * scalePlane;
    px = (c[0] + c[1] * v + c[2] * u) / scalePixel + centre[2];
    py = (d[0] + d[1] * v + d[2] * u) / scalePixel + centre[3];
}

int QTransfrm::FitGroundToPixel() {
    // The first-degree fit about the centre point; distinct points (the triangle found had
    // an area) give both sets an extent.
    double x[4], y[4];
    Rows s(plane), t(pixel);
    if (const int fit = FitFirstDegree(s.get(), t.get(), pointCount, extreme, centre, scalePlane, scalePixel, x, y);
        fit != 1)
        return fit;
    std::copy(x + 1, x + 4, c);
    std::copy(y + 1, y + 4, d);
    FillPointMatrices();
    return 1;
}

void QTransfrm::BuildTriangleIndex() {
    const size_t count = triangles.size() / 3;
    maps.assign(count, TriangleMap{});
    for (size_t t = 0; t < count; ++t) {
        const int32_t* tri = &triangles[3 * t];
        double q[3][2], p[3][2];
        for (int k = 0; k < 3; ++k) {
            Predict(plane[0][size_t(tri[k])], plane[1][size_t(tri[k])], q[k][0], q[k][1]);
            p[k][0] = pixel[0][size_t(tri[k])];
            p[k][1] = pixel[1][size_t(tri[k])];
        }
        // The affine map of the predicted triangle onto the measured one.
        const double a1 = q[1][0] - q[0][0], b1 = q[1][1] - q[0][1];
        const double a2 = q[2][0] - q[0][0], b2 = q[2][1] - q[0][1];
        const double det = a1 * b2 - a2 * b1;
        TriangleMap& m = maps[t];
        if (!(std::fabs(det) > 1e-15) || !std::isfinite(det)) continue;  // degenerate: the fit stands
        const double c1 = p[1][0] - p[0][0], d1 = p[1][1] - p[0][1];
        const double c2 = p[2][0] - p[0][0], d2 = p[2][1] - p[0][1];
        const double inv = 1.0 / det;
        // Barycentric l1 = (b2 dx - a2 dy) / det, l2 = (a1 dy - b1 dx) / det.
        m.m00 = (c1 * b2 - c2 * b1) * inv;
        m.m01 = (c2 * a1 - c1 * a2) * inv;
        m.m10 = (d1 * b2 - d2 * b1) * inv;
        m.m11 = (d2 * a1 - d1 * a2) * inv;
        m.q0x = q[0][0], m.q0y = q[0][1], m.p0x = p[0][0], m.p0y = p[0][1];
        m.usable = true;
    }

    // A grid over the ground bounds of the listed triangles; a point meets only the triangles
    // whose bounds overlap its cell, still in search order, so the first one holding it is the
    // one a scan of the whole list would find.
    cellStart.clear();
    cellTriangles.clear();
    gridN = 0;
    if (searchOrder.empty()) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (int32_t t : searchOrder)
        for (int k = 0; k < 3; ++k) {
            const double x = plane[0][size_t(triangles[3 * size_t(t) + k])];
            const double y = plane[1][size_t(triangles[3 * size_t(t) + k])];
            x0 = first ? x : std::min(x0, x), x1 = first ? x : std::max(x1, x);
            y0 = first ? y : std::min(y0, y), y1 = first ? y : std::max(y1, y);
            first = false;
        }
    gridN = std::clamp(int(std::sqrt(double(searchOrder.size()))) * 2, 1, 64);
    gridX0 = x0, gridY0 = y0;
    gridW = (x1 - x0) / gridN;
    gridH = (y1 - y0) / gridN;
    if (!(gridW > 0.0)) gridW = 1.0;
    if (!(gridH > 0.0)) gridH = 1.0;
    auto cellOf = [this](double v, double v0, double w) {
        const double f = std::floor((v - v0) / w);
        return f < 0.0 ? 0 : (f >= gridN ? gridN - 1 : int(f));
    };
    std::vector<std::vector<int32_t>> cells(size_t(gridN) * size_t(gridN));
    for (int32_t t : searchOrder) {
        double tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;
        for (int k = 0; k < 3; ++k) {
            const double x = plane[0][size_t(triangles[3 * size_t(t) + k])];
            const double y = plane[1][size_t(triangles[3 * size_t(t) + k])];
            tx0 = k == 0 ? x : std::min(tx0, x), tx1 = k == 0 ? x : std::max(tx1, x);
            ty0 = k == 0 ? y : std::min(ty0, y), ty1 = k == 0 ? y : std::max(ty1, y);
        }
        for (int cy_ = cellOf(ty0, gridY0, gridH); cy_ <= cellOf(ty1, gridY0, gridH); ++cy_)
            for (int cx_ = cellOf(tx0, gridX0, gridW); cx_ <= cellOf(tx1, gridX0, gridW); ++cx_)
                cells[size_t(cy_) * size_t(gridN) + size_t(cx_)].push_back(t);
    }
    cellStart.reserve(cells.size() + 1);
    for (const auto& cell : cells) {
        cellStart.push_back(int32_t(cellTriangles.size()));
        cellTriangles.insert(cellTriangles.end(), cell.begin(), cell.end());
    }
    cellStart.push_back(int32_t(cellTriangles.size()));
    // Points outside the grid's bounds are in no triangle.
    gridX1 = x1, gridY1 = y1;
}

bool QTransfrm::CorrectByTriangle(double e, double n, double& px, double& py) const {
    if (gridN == 0 || e < gridX0 || n < gridY0 || e > gridX1 || n > gridY1) return false;
    auto cellOf = [this](double v, double v0, double w) {
        const double f = std::floor((v - v0) / w);
        return f < 0.0 ? 0 : (f >= gridN ? gridN - 1 : int(f));
    };
    const size_t cell = size_t(cellOf(n, gridY0, gridH)) * size_t(gridN) + size_t(cellOf(e, gridX0, gridW));
    for (int32_t k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
        const int32_t t = cellTriangles[size_t(k)];
        const int32_t* tri = &triangles[3 * size_t(t)];
        if (!InTriangle(plane[0][size_t(tri[0])], plane[1][size_t(tri[0])], plane[0][size_t(tri[1])],
                        plane[1][size_t(tri[1])], plane[0][size_t(tri[2])], plane[1][size_t(tri[2])], e, n))
            continue;
        const TriangleMap& m = maps[size_t(t)];
        if (m.usable) {
            const double dx = px - m.q0x, dy = py - m.q0y;
            const double x = m.p0x + m.m00 * dx + m.m01 * dy;
            const double y = m.p0y + m.m10 * dx + m.m11 * dy;
            px = x;
            py = y;
        }
        return true;
    }
    return false;
}

void QTransfrm::Resample(const ImImage& source, ImImage& out, double r) const {
    const int32_t W = out.width, H = out.height;
    const int32_t Ws = source.width, Hs = source.height;
    const bool topDown = (source.color_space & kImTopDown) != 0;
    const int planes = out.ColorPlanes();
    uint8_t* alpha = out.Plane(planes);
    // Rows are independent (every step reads only what Transform prepared): they may be worked
    // in parallel, with the same result.
#pragma omp parallel for schedule(dynamic, 8)
    for (int32_t l = 0; l < H; ++l) {
        const double Yt = minY + l * r - cy;
        for (int32_t m = 0; m < W; ++m) {
            const size_t at = size_t(l) * size_t(W) + size_t(m);
            const double Xt = minX + m * r - cx;
            const double ge = cx + cosT * Xt - sinT * Yt;
            const double gn = cy + sinT * Xt + cosT * Yt;
            if (PointInPolygon(planeOutline, &outlineLength, ge, gn) == -1) {
                alpha[at] = 0;
                continue;
            }
            double x = 0, y = 0;
            Predict(ge, gn, x, y);
            CorrectByTriangle(ge, gn, x, y);
            if (PointInPolygon(pixelOutline, &outlineLength, x, y) == -1) {
                alpha[at] = 0;
                continue;
            }
            const double fc = std::floor(x), fr = std::floor(Hs - y);
            if (!(fc >= 0.0 && fc < Ws && fr >= 0.0 && fr < Hs)) {
                alpha[at] = 0;
                continue;
            }
            const int32_t col0 = int32_t(fc), row0 = int32_t(fr);
            const int32_t col1 = col0 + 1 < Ws ? col0 + 1 : col0;
            const int32_t row1 = row0 + 1 < Hs ? row0 + 1 : row0;
            const double fx = x - col0, fy = (Hs - y) - row0;
            // Rows are counted from the bottom; a top-down source stores them the other way.
            const int32_t s0 = topDown ? Hs - 1 - row0 : row0;
            const int32_t s1 = topDown ? Hs - 1 - row1 : row1;
            for (int p = 0; p < planes; ++p) {
                const uint8_t* src = source.Plane(p);
                const double v00 = src[size_t(s0) * size_t(Ws) + size_t(col0)];
                const double v01 = src[size_t(s0) * size_t(Ws) + size_t(col1)];
                const double v10 = src[size_t(s1) * size_t(Ws) + size_t(col0)];
                const double v11 = src[size_t(s1) * size_t(Ws) + size_t(col1)];
                // The bilinear value in difference form, so that a uniform area keeps its value exactly.
                const double lower = v00 + (v01 - v00) * fx;
                const double upper = v10 + (v11 - v10) * fx;
                const double v = lower + (upper - lower) * fy;
                // The photo comes out with its samples inverted (255 minus the truncated value),
                // where the raster map keeps the value itself.
                out.Plane(p)[at] = uint8_t(255 - std::clamp(int(v), 0, 255));
            }
        }
    }
}

int QTransfrm::Transform(const ImImage& source, std::shared_ptr<ImImage>& result, const QString& outName,
                         double resolution) {
    if (!prepared || transformed) return -9;
    if (source.width != sourceWidth || source.height != sourceHeight) return -9;
    const int planes = source.ColorPlanes();
    if (source.data_type != kImByte || source.data.size() < size_t(planes) * source.PlaneSize()) return -9;
    transformed = true;
    const double r = resolution;
    int32_t W = 0, H = 0;
    if (!OutputSize(r, W, H)) return -4;
    try {
        const int rc = FitGroundToPixel();
        if (rc != 1) return rc;
        BuildTriangleIndex();
        std::shared_ptr<ImImage> out = ImImageCreate(W, H, source.color_space & 0xFF);
        if (!out || !ImImageAddAlpha(*out)) return -4;
        std::fill(out->data.begin() + std::ptrdiff_t(size_t(out->ColorPlanes()) * out->PlaneSize()), out->data.end(),
                  uint8_t(255));
        result = out;
        Resample(source, *out, r);

        // The world file: columns along the turned parallels, rows down the turned meridian.
        const int64_t zone = ZoneOfAxialMeridian(block->AxialMeridian);
        const double T = minY + H * r;
        const double X0 = cx + cosT * (minX - cx) - sinT * (T - cy);
        const double Y0 = cy + sinT * (minX - cx) + cosT * (T - cy);
        double* a = outBlock.CoefLin;
        a[0] = r * cosT;
        a[1] = r * sinT;
        a[3] = r * sinT;
        a[4] = -r * cosT;
        a[2] = double(zone) * 1000000.0 + 500000.0 + X0;
        a[5] = Y0;
        outBlock.Resolution = r;
        // The image corners with their positions in degrees.
        outBlock.PointCount = 4;
        const double cornerPixels[4][2] = {{0.0, double(H)}, {0.0, 0.0}, {double(W), 0.0}, {double(W), double(H)}};
        for (int k = 0; k < 4; ++k) {
            const double x = cornerPixels[k][0], y = cornerPixels[k][1];
            const double e = a[0] * x + a[1] * y + X0;
            const double n = a[3] * x + a[4] * y + Y0;
            double B = 0, L = 0;
            GaussToGeoKras(e, n, B, L, block->AxialMeridian);
            outBlock.SrcX[k] = x;
            outBlock.SrcY[k] = y;
            outBlock.DstX[k] = L * kRefDegPerRad;
            outBlock.DstY[k] = B * kRefDegPerRad;
        }
        block.reset();
        return SaveTransformed(*out, outName, outBlock, &failedFile, &failedReason);
    } catch (const std::bad_alloc&) {
        return -4;
    }
}

#include "raster/qcoor_pr.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "geodesy/projections.h"
#include "raster/refsections.h"

QCoor_Pr::QCoor_Pr(const QString& refPath) : path(refPath) {}

QCoor_Pr::~QCoor_Pr() = default;

int QCoor_Pr::ReadRefFile() {
    ready = false;
    try {
        return ReadSections();
    } catch (const std::bad_alloc&) {
        return -4;
    }
}

int QCoor_Pr::ReadSections() {
    triangles.clear();
    fitPoints.clear();
    bands.clear();
    bandLists.clear();
    cubic.clear();
    srcFit.clear();
    dstFit.clear();
    block.reset(new (std::nothrow) TRepPointBlock{});
    if (!block) return -4;
    TRefSections sections;
    const int read = ReadRefSections(path, 1, *block, sections);
    if (read != 1) return read;
    // A cubic fit whose coefficients are missing cannot convert anything.
    if (sections.cubic.empty() && block->Degree == 3) return -9;
    triangles = std::move(sections.triangles);
    fitPoints = std::move(sections.fitPoints);
    bands = std::move(sections.bands);
    bandLists = std::move(sections.bandLists);
    cubic = std::move(sections.cubic);

    const int32_t n = block->PointCount;
    srcFit.resize(static_cast<size_t>(2) * n);
    dstFit.resize(static_cast<size_t>(2) * n);
    for (int32_t i = 0; i < n; ++i) {
        RefSourceFitPoint(*block, i, srcFit[2 * i], srcFit[2 * i + 1]);
        RefTargetFitPoint(*block, i, dstFit[2 * i], dstFit[2 * i + 1]);
    }
    BuildSearchGrid();

    const TRepPointBlock& b = *block;
    polynomial = RefPolynomialOf(b, Cubic());
    projectIn = b.GeoFlag == '1' && b.Direction != '1';
    projectOut = b.GeoFlag == '1' && b.Direction == '1';
    ready = true;
    return 1;
}

void QCoor_Pr::BuildSearchGrid() {
    const size_t triangleCount = triangles.size() / 3;
    // The correction's per-triangle parts (see ApplyCorrection): the affine map taking
    // the fitted corners F0 F1 F2 onto the targets T0 T1 T2, as T0 plus a matrix applied
    // to P - F0.
    std::vector<TriangleFit> fits(triangleCount);
    for (size_t t = 0; t < triangleCount; ++t) {
        const int32_t* tri = &triangles[3 * t];
        TriangleFit& f = fits[t];
        const double* F0 = &fitPoints[2 * tri[0]];
        const double* F1 = &fitPoints[2 * tri[1]];
        const double* F2 = &fitPoints[2 * tri[2]];
        const double* T0 = &dstFit[2 * tri[0]];
        const double* T1 = &dstFit[2 * tri[1]];
        const double* T2 = &dstFit[2 * tri[2]];
        f.f0x = F0[0], f.f0y = F0[1];
        f.t0x = T0[0], f.t0y = T0[1];
        const double f1x = F1[0] - F0[0], f1y = F1[1] - F0[1];
        const double f2x = F2[0] - F0[0], f2y = F2[1] - F0[1];
        // Degenerate as before the map was written this way: the determinants of the
        // sides F0F1 and F2F1 against F0F2 (both twice the signed area) near zero.
        const double e2x = f1x - f2x, e2y = f1y - f2y;
        const double det1 = f2y * (-f1x) - (-f2x) * f1y;
        const double det2 = f2y * (-e2x) - (-f2x) * e2y;
        const double det = f1x * f2y - f2x * f1y;
        f.usable = std::fabs(det1) > 1e-15 && std::fabs(det2) > 1e-15 && det != 0.0;
        if (!f.usable) continue;
        const double t1x = T1[0] - T0[0], t1y = T1[1] - T0[1];
        const double t2x = T2[0] - T0[0], t2y = T2[1] - T0[1];
        // Barycentric l1 = (f2y dx - f2x dy) / det, l2 = (f1x dy - f1y dx) / det.
        const double inv = 1.0 / det;
        f.ax = (f2y * t1x - f1y * t2x) * inv;
        f.bx = (f1x * t2x - f2x * t1x) * inv;
        f.ay = (f2y * t1y - f1y * t2y) * inv;
        f.by = (f1x * t2y - f2x * t1y) * inv;
    }

    searchOrder.clear();
    for (size_t j = bands.size(); j-- > 0;) {
        for (size_t i = bandLists[j].size(); i-- > 0;) {
            const int32_t t = bandLists[j][i];
            const double* p0 = &srcFit[2 * triangles[3 * static_cast<size_t>(t)]];
            const double* p1 = &srcFit[2 * triangles[3 * static_cast<size_t>(t) + 1]];
            const double* p2 = &srcFit[2 * triangles[3 * static_cast<size_t>(t) + 2]];
            searchOrder.push_back({bands[j].lower, bands[j].upper, p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], t,
                                   fits[static_cast<size_t>(t)]});
        }
    }

    // Bounds of every triangle in source fit coordinates. A triangle too thin for its
    // bounds to decide (its corner tests can hold for points along its long side beyond
    // it) is tested for every point.
    struct Bounds {
        double x1, y1, x2, y2;
        double margin;
        bool thin;
    };
    std::vector<Bounds> bounds(triangleCount);
    bool any = false;
    double ex1 = 0, ey1 = 0, ex2 = 0, ey2 = 0;
    for (size_t t = 0; t < triangleCount; ++t) {
        const double* p0 = &srcFit[2 * triangles[3 * t]];
        const double* p1 = &srcFit[2 * triangles[3 * t + 1]];
        const double* p2 = &srcFit[2 * triangles[3 * t + 2]];
        Bounds& b = bounds[t];
        b.x1 = std::min({p0[0], p1[0], p2[0]});
        b.x2 = std::max({p0[0], p1[0], p2[0]});
        b.y1 = std::min({p0[1], p1[1], p2[1]});
        b.y2 = std::max({p0[1], p1[1], p2[1]});
        const double area2 = std::fabs((p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0]));
        const double span = std::max(b.x2 - b.x1, b.y2 - b.y1);
        b.thin = !(area2 > 1e-3 * span * span) || !std::isfinite(span);
        if (b.thin) continue;
        // Far above the rounding of the corner tests near the bounds.
        const double margin = 1e-6 * span + 1e-9 * std::max({std::fabs(b.x1), std::fabs(b.x2), std::fabs(b.y1),
                                                             std::fabs(b.y2)}) + 1e-12;
        b.margin = margin;
        b.x1 -= margin, b.y1 -= margin, b.x2 += margin, b.y2 += margin;
        ex1 = any ? std::min(ex1, b.x1) : b.x1;
        ey1 = any ? std::min(ey1, b.y1) : b.y1;
        ex2 = any ? std::max(ex2, b.x2) : b.x2;
        ey2 = any ? std::max(ey2, b.y2) : b.y2;
        any = true;
    }
    gridNx = gridNy = 0;
    thinEntries.clear();
    cellFirst.clear();
    cellEntries.clear();
    if (any) {
        // About four cells per triangle: most cells then list one to three triangles.
        gridNx = gridNy = std::clamp(static_cast<int>(4.0 * std::sqrt(static_cast<double>(triangleCount))), 1, 256);
        gridX0 = ex1, gridY0 = ey1;
        cellW = (ex2 - ex1) / gridNx;
        cellH = (ey2 - ey1) / gridNy;
        if (!(cellW > 0.0)) cellW = 1.0, gridNx = 1;
        if (!(cellH > 0.0)) cellH = 1.0, gridNy = 1;
    }
    cellInvW = 1.0 / cellW;
    cellInvH = 1.0 / cellH;
    auto cell = [](double v, double v0, double inv, int n) {
        const double c = (v - v0) * inv;
        if (!(c > 0.0)) return 0;
        if (c >= n - 1) return n - 1;
        return static_cast<int>(c);
    };
    std::vector<std::vector<int32_t>> lists(static_cast<size_t>(gridNx) * gridNy);
    // Cells an entry covers whole: the search of any of their points ends there at the
    // latest, so later entries need not be listed.
    std::vector<uint8_t> covered(lists.size(), 0);
    for (size_t k = 0; k < searchOrder.size(); ++k) {
        const Bounds& b = bounds[static_cast<size_t>(searchOrder[k].triangle)];
        if (b.thin) {
            thinEntries.push_back(static_cast<int32_t>(k));
            continue;
        }
        const SearchEntry& e = searchOrder[k];
        const double px[3] = {e.x0, e.x1, e.x2}, py[3] = {e.y0, e.y1, e.y2};
        for (int cy = cell(b.y1, gridY0, cellInvH, gridNy); cy <= cell(b.y2, gridY0, cellInvH, gridNy); ++cy)
            for (int cx = cell(b.x1, gridX0, cellInvW, gridNx); cx <= cell(b.x2, gridX0, cellInvW, gridNx); ++cx) {
                // A cell, grown by the triangle's margin, that lies wholly outside one
                // of its sides holds no point of it: every point of the cell is then
                // farther from that side than the corner tests' rounding reaches.
                const double cx1 = gridX0 + cx * cellW - b.margin, cx2 = gridX0 + (cx + 1) * cellW + b.margin;
                const double cy1 = gridY0 + cy * cellH - b.margin, cy2 = gridY0 + (cy + 1) * cellH + b.margin;
                const size_t c = static_cast<size_t>(cy) * gridNx + cx;
                if (covered[c]) continue;
                const double qx[4] = {cx1, cx2, cx1, cx2}, qy[4] = {cy1, cy1, cy2, cy2};
                // Nor does a cell outside the entry's band. The grown cell inside every
                // side and the band holds only points the entry holds.
                bool outside = cx2 < e.lower || cx1 > e.upper;
                bool inside = e.lower <= cx1 && cx2 <= e.upper;
                for (int side = 0; side < 3 && !outside; ++side) {
                    const int i = side, j = (side + 1) % 3, o = (side + 2) % 3;
                    auto at = [&](double x, double y) {
                        return (px[j] - px[i]) * (y - py[i]) - (py[j] - py[i]) * (x - px[i]);
                    };
                    const double inner = at(px[o], py[o]);
                    bool allOut = true, allIn = true;
                    for (int q = 0; q < 4; ++q) {
                        const double v = at(qx[q], qy[q]) * inner;
                        allOut = allOut && v < 0.0;
                        allIn = allIn && v > 0.0;
                    }
                    outside = allOut;
                    inside = inside && allIn;
                }
                if (outside) continue;
                lists[c].push_back(static_cast<int32_t>(k));
                if (inside) covered[c] = 1;
            }
    }
    cellFirst.push_back(0);
    for (const auto& l : lists) {
        cellEntries.insert(cellEntries.end(), l.begin(), l.end());
        cellFirst.push_back(static_cast<int32_t>(cellEntries.size()));
    }
    // The answer for a point in no triangle: no triangle, no correction.
    searchOrder.push_back({std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0, 0,
                           0, 0, 0, 0, -1, TriangleFit{}});
    gridX1 = ex2, gridY1 = ey2;
}

int32_t QCoor_Pr::FindTriangle(double x, double y) const {
    if (!ready) return -1;
    return SearchTriangle(x, y).triangle;
}

namespace {

// The entry's band holds x and QSolveM::InTriangle holds for its corners: the point
// lies in the closed triangle when the three side products do not differ in sign.
template <class Entry>
inline bool EntryHolds(const Entry& e, double x, double y) {
    if (!(e.lower <= x && x <= e.upper)) return false;
    const double c0 = (e.x1 - e.x0) * (y - e.y0) - (e.y1 - e.y0) * (x - e.x0);
    const double c1 = (e.x2 - e.x1) * (y - e.y1) - (e.y2 - e.y1) * (x - e.x1);
    const double c2 = (e.x0 - e.x2) * (y - e.y2) - (e.y0 - e.y2) * (x - e.x2);
    const bool anyPositive = c0 > 0.0 || c1 > 0.0 || c2 > 0.0;
    const bool anyNegative = c0 < 0.0 || c1 < 0.0 || c2 < 0.0;
    return !(anyPositive && anyNegative);
}

// The cell of a coordinate, the outermost one for coordinates beyond the grid (and
// the first for NaN).
inline int GridCell(double v, double v0, double inv, int n) {
    double c = (v - v0) * inv;
    c = c > 0.0 ? c : 0.0;
    c = c < n - 1 ? c : n - 1;
    return static_cast<int>(c);
}

}  // namespace

inline const QCoor_Pr::SearchEntry& QCoor_Pr::SearchTriangle(double x, double y) const {
    const SearchEntry& none = searchOrder.back();
    if (thinEntries.empty()) {
        if (!(gridNx > 0 && x >= gridX0 && x <= gridX1 && y >= gridY0 && y <= gridY1)) return none;
        const size_t c = static_cast<size_t>(GridCell(y, gridY0, cellInvH, gridNy)) * gridNx +
                         GridCell(x, gridX0, cellInvW, gridNx);
        for (const int32_t *k = cellEntries.data() + cellFirst[c], *kEnd = cellEntries.data() + cellFirst[c + 1];
             k != kEnd; ++k) {
            const SearchEntry& e = searchOrder[static_cast<size_t>(*k)];
            if (EntryHolds(e, x, y)) return e;
        }
        return none;
    }

    // With thin triangles, tested for every point: the cell's entries and the thin
    // ones, merged in search order; the first triangle of a band holding x that holds
    // the point is the one a scan of the bands finds.
    const int32_t* a = nullptr;
    const int32_t* aEnd = nullptr;
    if (gridNx > 0 && x >= gridX0 && x <= gridX1 && y >= gridY0 && y <= gridY1) {
        const size_t c =
            static_cast<size_t>(GridCell(y, gridY0, cellInvH, gridNy)) * gridNx + GridCell(x, gridX0, cellInvW, gridNx);
        a = cellEntries.data() + cellFirst[c];
        aEnd = cellEntries.data() + cellFirst[c + 1];
    }
    const int32_t* b = thinEntries.data();
    const int32_t* bEnd = b + thinEntries.size();
    while (a != aEnd || b != bEnd) {
        const int32_t k = (b == bEnd || (a != aEnd && *a < *b)) ? *a++ : *b++;
        const SearchEntry& e = searchOrder[static_cast<size_t>(k)];
        if (EntryHolds(e, x, y)) return e;
    }
    return none;
}

// The correction inside the triangle carries the polynomial value P by the affine map
// of the fitted triangle F0 F1 F2 onto the targets T0 T1 T2, so that the conversion
// passes through the reference points and stays continuous across shared sides. False
// when the fitted triangle is degenerate.
inline bool QCoor_Pr::ApplyCorrection(const TriangleFit& f, double& X, double& Y) {
    // A degenerate fitted triangle keeps the polynomial value.
    if (!f.usable) return false;
    const double px = X - f.f0x, py = Y - f.f0y;
    X = f.t0x + (f.ax * px + f.bx * py);
    Y = f.t0y + (f.ay * px + f.by * py);
    return true;
}

inline void QCoor_Pr::FitValue(const double in[2], double& X, double& Y) const {
    double x = in[0];
    double y = in[1];
    if (projectIn) RefProjectLonLat(*block, in[0], in[1], x, y);

    RefEvaluatePolynomial(polynomial, x, y, X, Y);
    // No triangle (the closing entry) keeps the polynomial value, as a degenerate one does.
    ApplyCorrection(SearchTriangle(x, y).fit, X, Y);
}

void QCoor_Pr::PixelToGeo(const double in[2], double out[2]) const {
    if (!ready) {
        out[0] = in[0];
        out[1] = in[1];
        return;
    }
    double X, Y;
    FitValue(in, X, Y);
    if (projectOut) {
        double B, L;
        GaussToGeoKras(X, Y, B, L, block->AxialMeridian);
        out[0] = L * kRefDegPerRad;
        out[1] = B * kRefDegPerRad;
    } else {
        out[0] = X;
        out[1] = Y;
    }
}

void QCoor_Pr::PixelToGeo(const double* in, double* out, size_t count) const {
    if (!ready) {
        std::copy(in, in + 2 * count, out);
        return;
    }
    constexpr size_t kBatch = 256;
    double X[kBatch], Y[kBatch], B[kBatch], L[kBatch];
    for (size_t first = 0; first < count; first += kBatch) {
        const size_t n = std::min(kBatch, count - first);
        for (size_t k = 0; k < n; ++k) FitValue(in + 2 * (first + k), X[k], Y[k]);
        double* o = out + 2 * first;
        if (!projectOut) {
            for (size_t k = 0; k < n; ++k) o[2 * k] = X[k], o[2 * k + 1] = Y[k];
            continue;
        }
        GaussToGeoKras(X, Y, B, L, n, block->AxialMeridian);
        for (size_t k = 0; k < n; ++k) o[2 * k] = L[k] * kRefDegPerRad, o[2 * k + 1] = B[k] * kRefDegPerRad;
    }
}

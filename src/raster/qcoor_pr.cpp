#include "raster/qcoor_pr.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <new>

#include "geodesy/projections.h"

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;

    // Reads exactly `size` bytes into `buf`; false on a short read.
    auto readExact = [&file](std::vector<unsigned char>& buf, qint64 size) {
        buf.resize(static_cast<size_t>(size));
        return size == 0 || file.read(reinterpret_cast<char*>(buf.data()), size) == size;
    };
    auto remaining = [&file]() { return file.size() - file.pos(); };

    std::vector<unsigned char> buf;
    if (!readExact(buf, kRefBlockSize)) return -1;
    DecodeRepPointBlock(buf.data(), *block);

    const int32_t n = block->PointCount;
    const int32_t triangleCount = block->TriangleCount;
    const int32_t bandCount = block->BandCount;
    if (n < 0 || n > kRefMaxPoints) return -9;
    if (triangleCount < 1 || triangleCount > 3 * n) return -9;
    if (bandCount < 0) return -9;
    // Every count is checked against the bytes really there before anything is sized by it.
    const qint64 fixedSections = static_cast<qint64>(kRefTriangleSize) * triangleCount +
                                 static_cast<qint64>(kRefFitPointSize) * n +
                                 static_cast<qint64>(kRefBandSize) * bandCount;
    if (fixedSections > remaining()) return -9;

    if (!readExact(buf, static_cast<qint64>(kRefTriangleSize) * triangleCount)) return -1;
    triangles.resize(static_cast<size_t>(3) * triangleCount);
    for (size_t i = 0; i < triangles.size(); ++i) {
        triangles[i] = GetInt32LE(buf.data() + 4 * i);
        if (triangles[i] < 0 || triangles[i] >= n) return -9;
    }

    if (!readExact(buf, static_cast<qint64>(kRefFitPointSize) * n)) return -1;
    fitPoints.resize(static_cast<size_t>(2) * n);
    for (size_t i = 0; i < fitPoints.size(); ++i) fitPoints[i] = GetDoubleLE(buf.data() + 8 * i);

    bands.resize(static_cast<size_t>(bandCount));
    bandLists.resize(static_cast<size_t>(bandCount));
    for (int32_t j = 0; j < bandCount; ++j) {
        if (!readExact(buf, kRefBandSize)) return -1;
        DecodeRefBand(buf.data(), bands[j]);
        const int32_t count = bands[j].count;
        const qint64 bandsAfter = static_cast<qint64>(kRefBandSize) * (bandCount - 1 - j);
        if (count < 0 || count > triangleCount || 4 * static_cast<qint64>(count) > remaining() - bandsAfter) {
            return -9;
        }
        if (!readExact(buf, 4 * static_cast<qint64>(count))) return -1;
        bandLists[j].resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const int32_t t = GetInt32LE(buf.data() + 4 * i);
            if (t < 0 || t >= triangleCount) return -9;
            bandLists[j][i] = t;
        }
    }

    if (remaining() > 0) {
        if (!readExact(buf, kRefCubicSize)) return -1;
        cubic.resize(kRefCubicCount);
        for (int k = 0; k < kRefCubicCount; ++k) cubic[k] = GetDoubleLE(buf.data() + 8 * k);
    } else if (block->Degree == 3) {
        // A cubic fit whose coefficients are missing cannot convert anything.
        return -9;
    }

    srcFit.resize(static_cast<size_t>(2) * n);
    dstFit.resize(static_cast<size_t>(2) * n);
    for (int32_t i = 0; i < n; ++i) {
        RefSourceFitPoint(*block, i, srcFit[2 * i], srcFit[2 * i + 1]);
        RefTargetFitPoint(*block, i, dstFit[2 * i], dstFit[2 * i + 1]);
    }
    BuildSearchGrid();
    ready = true;
    return 1;
}

void QCoor_Pr::BuildSearchGrid() {
    const size_t triangleCount = triangles.size() / 3;
    // The correction's per-triangle parts (see ApplyCorrection): the
    // similarity of a side taking F onto T, scale |T| / |F| and rotation by the angle
    // between them, is multiplication by the complex number T / F.
    fits.assign(triangleCount, TriangleFit{});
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
        f.f1x = F1[0] - F0[0], f.f1y = F1[1] - F0[1];
        f.f2x = F2[0] - F0[0], f.f2y = F2[1] - F0[1];
        f.dx = f.f2x, f.dy = f.f2y;
        f.det1 = f.dy * (-f.f1x) - (-f.dx) * f.f1y;
        f.e2x = f.f1x - f.f2x, f.e2y = f.f1y - f.f2y;
        f.c2 = f.e2y * f.f2x - f.e2x * f.f2y;
        f.det2 = f.dy * (-f.e2x) - (-f.dx) * f.e2y;
        f.usable = std::fabs(f.det1) > 1e-15 && std::fabs(f.det2) > 1e-15;
        f.inv1 = f.usable ? 1.0 / f.det1 : 0.0;
        f.inv2 = f.usable ? 1.0 / f.det2 : 0.0;
        f.t0x = T0[0], f.t0y = T0[1], f.t2x = T2[0], f.t2y = T2[1];
        if (f.usable) {
            // (T1 - T0) / (F1 - F0) and (T1 - T2) / (F1 - F2).
            const double a = T1[0] - T0[0], b = T1[1] - T0[1];
            const double n1 = f.f1x * f.f1x + f.f1y * f.f1y;
            f.s1re = (a * f.f1x + b * f.f1y) / n1;
            f.s1im = (b * f.f1x - a * f.f1y) / n1;
            const double c = T1[0] - T2[0], d = T1[1] - T2[1];
            const double n2 = f.e2x * f.e2x + f.e2y * f.e2y;
            f.s2re = (c * f.e2x + d * f.e2y) / n2;
            f.s2im = (d * f.e2x - c * f.e2y) / n2;
        }
    }

    searchOrder.clear();
    for (size_t j = bands.size(); j-- > 0;) {
        for (size_t i = bandLists[j].size(); i-- > 0;) {
            const int32_t t = bandLists[j][i];
            const double* p0 = &srcFit[2 * triangles[3 * static_cast<size_t>(t)]];
            const double* p1 = &srcFit[2 * triangles[3 * static_cast<size_t>(t) + 1]];
            const double* p2 = &srcFit[2 * triangles[3 * static_cast<size_t>(t) + 2]];
            searchOrder.push_back({bands[j].lower, bands[j].upper, p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], t});
        }
    }

    // Bounds of every triangle in source fit coordinates. A triangle too thin for its
    // bounds to decide (its corner tests can hold for points along its long side beyond
    // it) is tested for every point.
    struct Bounds {
        double x1, y1, x2, y2;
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
        gridNx = gridNy = std::clamp(static_cast<int>(2.0 * std::sqrt(static_cast<double>(triangleCount))), 1, 128);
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
    for (size_t k = 0; k < searchOrder.size(); ++k) {
        const Bounds& b = bounds[static_cast<size_t>(searchOrder[k].triangle)];
        if (b.thin) {
            thinEntries.push_back(static_cast<int32_t>(k));
            continue;
        }
        for (int cy = cell(b.y1, gridY0, cellInvH, gridNy); cy <= cell(b.y2, gridY0, cellInvH, gridNy); ++cy)
            for (int cx = cell(b.x1, gridX0, cellInvW, gridNx); cx <= cell(b.x2, gridX0, cellInvW, gridNx); ++cx)
                lists[static_cast<size_t>(cy) * gridNx + cx].push_back(static_cast<int32_t>(k));
    }
    cellFirst.push_back(0);
    for (const auto& l : lists) {
        cellEntries.insert(cellEntries.end(), l.begin(), l.end());
        cellFirst.push_back(static_cast<int32_t>(cellEntries.size()));
    }
    gridX1 = ex2, gridY1 = ey2;
}

int32_t QCoor_Pr::FindTriangle(double x, double y) const {
    if (!ready) return -1;
    // The cell's entries and the thin ones, merged in search order; the first triangle
    // of a band holding x that holds the point is the one a scan of the bands finds.
    const int32_t* a = nullptr;
    const int32_t* aEnd = nullptr;
    if (gridNx > 0 && x >= gridX0 && x <= gridX1 && y >= gridY0 && y <= gridY1) {
        // The same cells as at building.
        auto cell = [](double v, double v0, double inv, int n) {
            const double c = (v - v0) * inv;
            if (!(c > 0.0)) return 0;
            if (c >= n - 1) return n - 1;
            return static_cast<int>(c);
        };
        const size_t c =
            static_cast<size_t>(cell(y, gridY0, cellInvH, gridNy)) * gridNx + cell(x, gridX0, cellInvW, gridNx);
        a = cellEntries.data() + cellFirst[c];
        aEnd = cellEntries.data() + cellFirst[c + 1];
    }
    const int32_t* b = thinEntries.data();
    const int32_t* bEnd = b + thinEntries.size();
    while (a != aEnd || b != bEnd) {
        int32_t k;
        if (b == bEnd || (a != aEnd && *a < *b))
            k = *a++;
        else
            k = *b++;
        const SearchEntry& e = searchOrder[static_cast<size_t>(k)];
        if (!(e.lower <= x && x <= e.upper)) continue;
        const double p0[2] = {e.x0, e.y0}, p1[2] = {e.x1, e.y1}, p2[2] = {e.x2, e.y2};
        // QSolveM::InTriangle, written out here so that the loop needs no call.
        const double c0 = (p1[0] - p0[0]) * (y - p0[1]) - (p1[1] - p0[1]) * (x - p0[0]);
        const double c1 = (p2[0] - p1[0]) * (y - p1[1]) - (p2[1] - p1[1]) * (x - p1[0]);
        const double c2 = (p0[0] - p2[0]) * (y - p2[1]) - (p0[1] - p2[1]) * (x - p2[0]);
        const bool anyPositive = c0 > 0.0 || c1 > 0.0 || c2 > 0.0;
        const bool anyNegative = c0 < 0.0 || c1 < 0.0 || c2 < 0.0;
        if (!(anyPositive && anyNegative)) return e.triangle;
    }
    return -1;
}

// The correction inside the triangle: the point P (the polynomial value, in X, Y) is carried by the
// line through P parallel to F0F2, whose ends A1 on F0F1 and A2 on F2F1 follow the similarities of
// those sides onto the targets. False when the fitted triangle is degenerate.
bool QCoor_Pr::ApplyCorrection(int32_t triangle, double& X, double& Y) const {
    const TriangleFit& f = fits[static_cast<size_t>(triangle)];
    // A degenerate fitted triangle keeps the polynomial value.
    if (!f.usable) return false;
    const double px = X - f.f0x, py = Y - f.f0y;
    const double cP = f.dy * px - f.dx * py;
    const double a1x = (cP * (-f.f1x)) * f.inv1;
    const double a1y = (-f.f1y * cP) * f.inv1;
    const double a2x = (cP * (-f.e2x) - (-f.dx) * f.c2) * f.inv2;
    const double a2y = (f.dy * f.c2 - f.e2y * cP) * f.inv2;
    const double ta1x = f.t0x + (f.s1re * a1x - f.s1im * a1y);
    const double ta1y = f.t0y + (f.s1im * a1x + f.s1re * a1y);
    const double r2x = a2x - f.f2x, r2y = a2y - f.f2y;
    const double ta2x = f.t2x + (f.s2re * r2x - f.s2im * r2y);
    const double ta2y = f.t2y + (f.s2im * r2x + f.s2re * r2y);
    const double ax = a2x - a1x, ay = a2y - a1y;
    const double tx = ta2x - ta1x, ty = ta2y - ta1y;
    const double qx = px - a1x, qy = py - a1y;
    const double len2 = ax * ax + ay * ay;
    // (T(A2) - T(A1)) / (A2 - A1), none when A1 and A2 coincide.
    if (!(std::sqrt(len2) >= 1e-10)) {
        X = ta1x;
        Y = ta1y;
        return true;
    }
    const double inv = 1.0 / len2;
    const double sre = (tx * ax + ty * ay) * inv, sim = (ty * ax - tx * ay) * inv;
    X = ta1x + (sre * qx - sim * qy);
    Y = ta1y + (sim * qx + sre * qy);
    return true;
}

void QCoor_Pr::PixelToGeo(const double in[2], double out[2]) const {
    if (!ready) {
        out[0] = in[0];
        out[1] = in[1];
        return;
    }
    const TRepPointBlock& b = *block;
    double x = in[0];
    double y = in[1];
    if (b.GeoFlag == '1' && b.Direction != '1') RefProjectLonLat(b, in[0], in[1], x, y);

    double X, Y;
    RefEvaluatePolynomial(b, Cubic(), x, y, X, Y);
    const int32_t t = FindTriangle(x, y);
    if (t >= 0) ApplyCorrection(t, X, Y);

    if (b.GeoFlag == '1' && b.Direction == '1') {
        double B, L;
        GaussToGeoKras(X, Y, B, L, b.AxialMeridian);
        out[0] = L * kRefDegPerRad;
        out[1] = B * kRefDegPerRad;
    } else {
        out[0] = X;
        out[1] = Y;
    }
}

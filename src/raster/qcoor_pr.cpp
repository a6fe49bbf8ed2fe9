#include "raster/qcoor_pr.h"

#include <QFile>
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
    ready = true;
    return 1;
}

// The correction inside the triangle: the point P (the polynomial value, in X, Y) is carried by the
// line through P parallel to F0F2, whose ends A1 on F0F1 and A2 on F2F1 follow the similarities of
// those sides onto the targets. False when the fitted triangle is degenerate.
bool QCoor_Pr::Correct(const int32_t* tri, double& X, double& Y) const {
    const double* F0 = &fitPoints[2 * tri[0]];
    const double* F1 = &fitPoints[2 * tri[1]];
    const double* F2 = &fitPoints[2 * tri[2]];
    const double* T0 = &dstFit[2 * tri[0]];
    const double* T1 = &dstFit[2 * tri[1]];
    const double* T2 = &dstFit[2 * tri[2]];

    // Coordinates relative to F0 keep the line constants small.
    const double px = X - F0[0], py = Y - F0[1];
    const double f1x = F1[0] - F0[0], f1y = F1[1] - F0[1];
    const double f2x = F2[0] - F0[0], f2y = F2[1] - F0[1];
    const double dx = f2x, dy = f2y;  // direction of F0F2

    // Line through P parallel to F0F2: dy*X - dx*Y = cP.
    const double cP = dy * px - dx * py;
    // Line F0F1 through the origin: e1y*X - e1x*Y = 0.
    const double det1 = dy * (-f1x) - (-dx) * f1y;
    // Line F2F1: e2y*X - e2x*Y = c2.
    const double e2x = f1x - f2x, e2y = f1y - f2y;
    const double c2 = e2y * f2x - e2x * f2y;
    const double det2 = dy * (-e2x) - (-dx) * e2y;
    if (!(std::fabs(det1) > 1e-15) || !(std::fabs(det2) > 1e-15)) return false;

    const double a1x = (cP * (-f1x) - (-dx) * 0.0) / det1;
    const double a1y = (dy * 0.0 - f1y * cP) / det1;
    const double a2x = (cP * (-e2x) - (-dx) * c2) / det2;
    const double a2y = (dy * c2 - e2y * cP) / det2;

    // Similarity of side F0F1 onto T0T1, applied to A1.
    const double k1 = Hypot(T1[0] - T0[0], T1[1] - T0[1]) / Hypot(f1x, f1y);
    const double th1 = AngleBetween(f1x, f1y, T1[0] - T0[0], T1[1] - T0[1]);
    const double ta1x = T0[0] + k1 * (std::cos(th1) * a1x - std::sin(th1) * a1y);
    const double ta1y = T0[1] + k1 * (std::sin(th1) * a1x + std::cos(th1) * a1y);
    // Similarity of side F2F1 onto T2T1, applied to A2.
    const double k2 = Hypot(T1[0] - T2[0], T1[1] - T2[1]) / Hypot(e2x, e2y);
    const double th2 = AngleBetween(e2x, e2y, T1[0] - T2[0], T1[1] - T2[1]);
    const double r2x = a2x - f2x, r2y = a2y - f2y;
    const double ta2x = T2[0] + k2 * (std::cos(th2) * r2x - std::sin(th2) * r2y);
    const double ta2y = T2[1] + k2 * (std::sin(th2) * r2x + std::cos(th2) * r2y);

    const double ax = a2x - a1x, ay = a2y - a1y;
    const double tx = ta2x - ta1x, ty = ta2y - ta1y;
    const double len = Hypot(ax, ay);
    const double s = len < 1e-10 ? 0.0 : Hypot(tx, ty) / len;
    const double th = AngleBetween(ax, ay, tx, ty);
    const double qx = px - a1x, qy = py - a1y;
    X = ta1x + s * (std::cos(th) * qx - std::sin(th) * qy);
    Y = ta1y + s * (std::sin(th) * qx + std::cos(th) * qy);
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
    bool found = false;
    for (size_t j = bands.size(); j-- > 0 && !found;) {
        if (!(bands[j].lower <= x && x <= bands[j].upper)) continue;
        const std::vector<int32_t>& list = bandLists[j];
        for (size_t i = list.size(); i-- > 0;) {
            const int32_t* tri = &triangles[static_cast<size_t>(3) * list[i]];
            const double* p0 = &srcFit[2 * tri[0]];
            const double* p1 = &srcFit[2 * tri[1]];
            const double* p2 = &srcFit[2 * tri[2]];
            if (InTriangle(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], x, y)) {
                // A degenerate fitted triangle keeps the polynomial value.
                double cx = X, cy = Y;
                if (Correct(tri, cx, cy)) {
                    X = cx;
                    Y = cy;
                }
                found = true;
                break;
            }
        }
    }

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

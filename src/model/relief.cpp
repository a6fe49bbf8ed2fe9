#include "model/relief.h"

#include <cmath>

#include "geodesy/projections.h"
#include "model/errortext.h"
#include "model/tmtr.h"
#include "model/tpnt.h"

namespace {

// The list length as a count of entries; anything but a positive whole number is 0.
int ListLength(const TMtr* const* list, const double* count) {
    if (!list || !count || !(*count >= 1.0) || *count > 1e9) return 0;
    return int(*count);
}

bool InGridRect(const TMtr& m, double x, double y) {
    return x >= m.GridX1 && x <= m.GridX2 && y >= m.GridY1 && y <= m.GridY2;
}

// A cell of m, or false when it lies outside the grid or holds no data.
bool CellWithData(const TMtr& m, int row, int column, double& value) {
    if (row < 0 || column < 0 || row >= m.Rows || column >= m.Columns) return false;
    value = m.CellValue(row, column);
    return !m.IsNoData(value);
}

// The cell (r, c) at or before a plane point and the fractions past it; false when
// the position is not a number.
bool CellAndFractions(const TMtr& m, double x, double y, int& r, int& c, double& fr, double& fc) {
    double R, C;
    m.MapToCell(x, y, R, C);
    const double rf = std::floor(R), cf = std::floor(C);
    if (!std::isfinite(rf) || !std::isfinite(cf) || std::fabs(rf) > 1e9 || std::fabs(cf) > 1e9) return false;
    r = int(rf);
    c = int(cf);
    fr = R - rf;
    fc = C - cf;
    return true;
}

double Bilinear(double fr, double fc, double h, double e, double s, double d) {
    return (1 - fr) * ((1 - fc) * h + fc * e) + fr * ((1 - fc) * s + fc * d);
}

// Plane point of a geodetic point in a matrix's projection, without its map frame.
void GeoToMatrixPlane(const TMtr& m, double b, double l, double& x, double& y) {
    x = 0.0;
    y = 0.0;
    GeoToGauss(b, l, m.AxialMeridian, x, y, m.EllipsoidCode, m.ProjectionCode);
}

// Slope and aspect from the eight neighbours z[0..7] (z1..z8: NW, N, NE, W, E, SW,
// S, SE) at spacing k. 2 for a flat point (aspect not written), else 0.
int SlopeFromNeighbours(const double z[8], double k, double* slope, double* aspect) {
    const double dzdx = (2 * (z[4] - z[3]) + (z[2] - z[0]) + (z[7] - z[5])) / (8 * k);
    const double dzdy = (2 * (z[1] - z[6]) + (z[2] - z[7]) + (z[0] - z[5])) / (8 * k);
    const double degPerRad = 180.0 / (4.0 * std::atan(1.0));
    *slope = std::atan(std::sqrt(dzdx * dzdx + dzdy * dzdy)) * degPerRad;
    if (std::fabs(*slope) < 1e-5) return 2;
    double a = 270.0 + std::atan2(-dzdy, dzdx) * degPerRad;
    if (a > 360.0) a -= 360.0;
    *aspect = a;
    return 0;
}

// Offsets of the eight neighbours in units of the spacing, in the order z1..z8.
constexpr int kNeighbour[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};

}  // namespace

TMtr* FindMtrWithDataAtGeo(TMtr* const* list, const double* count, const double* b, const double* l,
                           double* height) {
    const int n = ListLength(list, count);
    for (int i = 0; i < n; ++i) {
        TMtr* m = list[i];
        int row, column;
        // One projection answers both whether the matrix covers the point and where.
        if (!m || !m->GeoToCell(*b, *l, row, column)) continue;
        *height = m->CellValue(row, column);
        if (!m->IsNoData(*height)) return m;
    }
    return nullptr;
}

TMtr* FindMtrWithDataAtMap(TMtr* const* list, const double* count, const double* x, const double* y) {
    const int n = ListLength(list, count);
    for (int i = 0; i < n; ++i) {
        TMtr* m = list[i];
        if (!m || !InGridRect(*m, *x, *y)) continue;
        if (!m->IsNoData(m->HeightAtMap(*x, *y))) return m;
    }
    return nullptr;
}

bool MtrListHeightAtMap(TMtr* const* list, const double* count, const double* x, const double* y,
                        double* height) {
    const int n = ListLength(list, count);
    for (int i = 0; i < n; ++i) {
        TMtr* m = list[i];
        if (!m || !InGridRect(*m, *x, *y)) continue;
        *height = m->HeightAtMap(*x, *y);
        if (!m->IsNoData(*height)) return true;
    }
    return false;
}

double MtrInterpolatedHeight(const TMtr* mtr, const double* x, const double* y) {
    if (!mtr) return kErrNoMatrix;
    const TMtr& m = *mtr;
    const double h0 = m.HeightAtMap(*x, *y);
    int r, c;
    double fr, fc, h;
    if (!CellAndFractions(m, *x, *y, r, c, fr, fc) || !CellWithData(m, r, c, h)) return h0;
    // A missing node takes the value of the one before it in the order h, s, d, e.
    double s, d, e;
    if (!CellWithData(m, r + 1, c, s)) s = h;
    if (!CellWithData(m, r + 1, c + 1, d)) d = s;
    if (!CellWithData(m, r, c + 1, e)) e = d;
    return Bilinear(fr, fc, h, e, s, d);
}

double MtrListInterpolatedHeight(TMtr* const* list, const double* count, const double* x, const double* y) {
    const int n = ListLength(list, count);
    // A point without data anywhere answers a no-data value: the one of the last
    // matrix that held the point, else the last matrix's.
    double fallback = -32768.0;
    for (int i = n - 1; i >= 0; --i)
        if (list[i]) {
            fallback = list[i]->NoDataValue;
            break;
        }
    MtrListHeightAtMap(list, count, x, y, &fallback);

    const TMtr* m = FindMtrWithDataAtMap(list, count, x, y);
    if (!m) return fallback;
    int r, c;
    double fr, fc, h;
    if (!CellAndFractions(*m, *x, *y, r, c, fr, fc) || !CellWithData(*m, r, c, h)) return fallback;

    // A node without data in m is read from the first matrix with data one cell
    // further towards it.
    const double k = m->CellSize;
    auto node = [&](int dr, int dc, double& value) {
        if (CellWithData(*m, r + dr, c + dc, value)) return true;
        const double nx = *x + dc * k, ny = *y - dr * k;
        return MtrListHeightAtMap(list, count, &nx, &ny, &value);
    };
    double s, d, e;
    if (!node(1, 0, s) || !node(1, 1, d) || !node(0, 1, e)) return fallback;
    return Bilinear(fr, fc, h, e, s, d);
}

int MtrListHeightAt(TMtr* const* list, const double* count, double b, double l, double* height) {
    if (ListLength(list, count) == 0) return kErrNoMatrix;
    double h = 0.0;
    if (!FindMtrWithDataAtGeo(list, count, &b, &l, &h)) return kErrNoHeightData;
    *height = h;
    return 0;
}

int MtrHeightAtGeo(const TMtr* mtr, double b, double l, double* height) {
    if (!mtr) return kErrNoMatrix;
    if (mtr->IsNoData(mtr->HeightAtGeo(b, l))) return kErrNoHeightData;
    double x, y;
    GeoToMatrixPlane(*mtr, b, l, x, y);
    *height = MtrInterpolatedHeight(mtr, &x, &y);
    return 0;
}

double SurfaceDistance(TMtr* const* list, const double* count, const TPnt& p1, const TPnt& p2) {
    if (ListLength(list, count) == 0) return kErrNoMatrix;
    if (!FindMtrWithDataAtMap(list, count, &p2.X, &p2.Y)) return kErrNoHeightData;
    const TMtr* first = FindMtrWithDataAtMap(list, count, &p1.X, &p1.Y);
    if (!first) return kErrNoHeightData;

    const double step = first->CellSize;
    const double length = p1.Distance(p2);
    const double ux = length > 0 ? (p2.X - p1.X) / length : 0.0;
    const double uy = length > 0 ? (p2.Y - p1.Y) / length : 0.0;

    TPnt prev = p1;
    double prevHeight = MtrListInterpolatedHeight(list, count, &p1.X, &p1.Y);
    double sum = 0.0;
    for (long k = 1;; ++k) {
        // The distance is k steps, not a running sum, so no rounding drift piles up
        // along a long line.
        const double along = double(k) * step;
        const bool last = std::fabs(along) < 1e-12 || along > length;
        const TPnt next = last ? p2 : TPnt(p1.X + along * ux, p1.Y + along * uy);
        if (!FindMtrWithDataAtMap(list, count, &next.X, &next.Y)) return kErrNoHeightData;
        const double h = MtrListInterpolatedHeight(list, count, &next.X, &next.Y);
        const double planar = prev.Distance(next);
        sum += std::sqrt(planar * planar + (h - prevHeight) * (h - prevHeight));
        if (last) break;
        prev = next;
        prevHeight = h;
    }
    return sum;
}

int MtrSlopeAt(const TMtr* mtr, double b, double l, double* slope, double* aspect) {
    if (!mtr) return kErrNoMatrix;
    int row, column;
    if (!mtr->GeoToCell(b, l, row, column) || mtr->IsNoData(mtr->CellValue(row, column)))
        return kErrNoHeightData;
    double x, y;
    GeoToMatrixPlane(*mtr, b, l, x, y);
    const double k = mtr->CellSize;
    double z[8];
    bool missing = false;
    for (int i = 0; i < 8; ++i) {
        const double nx = x + kNeighbour[i][0] * k, ny = y + kNeighbour[i][1] * k;
        if (mtr->IsNoData(mtr->HeightAtMap(nx, ny))) missing = true;
        z[i] = MtrInterpolatedHeight(mtr, &nx, &ny);
    }
    const int rc = SlopeFromNeighbours(z, k, slope, aspect);
    // A neighbour without data makes the slope unknown, even where the values that
    // stand in for it happen to look flat.
    return missing ? int(kErrNoHeightData) : rc;
}

int MtrListSlopeAt(TMtr* const* list, const double* count, const double* b, const double* l, double* slope,
                   double* aspect) {
    if (ListLength(list, count) == 0) return kErrNoMatrix;
    double h;
    const TMtr* m = FindMtrWithDataAtGeo(list, count, b, l, &h);
    if (!m) return kErrNoHeightData;
    double x, y;
    GeoToMatrixPlane(*m, *b, *l, x, y);
    const double k = m->CellSize;
    double z[8];
    for (int i = 0; i < 8; ++i) {
        const double nx = x + kNeighbour[i][0] * k, ny = y + kNeighbour[i][1] * k;
        double nearest;
        if (!MtrListHeightAtMap(list, count, &nx, &ny, &nearest)) return kErrNoHeightData;
        z[i] = MtrListInterpolatedHeight(list, count, &nx, &ny);
    }
    return SlopeFromNeighbours(z, k, slope, aspect);
}

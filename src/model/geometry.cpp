#include "model/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kEps = 1e-12;

bool Near(double a, double b, double tol) {
    return std::fabs(a - b) < tol;
}

// Bounding boxes of segments (ax0, ay0)-(ax1, ay1) and (bx0, by0)-(bx1, by1) are apart
// (touching boxes are not).
bool BoxesApart(const double* a, const double* b) {
    return std::min(a[0], a[2]) > std::max(b[0], b[2]) || std::min(b[0], b[2]) > std::max(a[0], a[2]) ||
           std::min(a[1], a[3]) > std::max(b[1], b[3]) || std::min(b[1], b[3]) > std::max(a[1], a[3]);
}

// Crossing parameters of segment P + t r (a) and Q + u s (b). False for parallel or
// collinear segments.
bool SolveCrossing(const double* a, const double* b, double& t, double& u) {
    const double rx = a[2] - a[0], ry = a[3] - a[1];
    const double sx = b[2] - b[0], sy = b[3] - b[1];
    const double g = rx * sy - ry * sx;
    if (std::fabs(g) < kEps) return false;
    const double dx = a[0] - b[0], dy = a[1] - b[1];
    t = (dy * sx - dx * sy) / g;
    u = (rx * dy - dx * ry) / g;
    return true;
}

bool InUnit(double v) {
    return v >= 0.0 && v <= 1.0;
}

double Dist2(double ax, double ay, double bx, double by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

}  // namespace

namespace {

// The crossing count of PointInPolygon and the half crossings of vertices on the ray.
struct RayCount {
    int crossings = 0, f = 0, g = 0;
};

// One side (sx, sy)-(x1, y1) of the border against the ray from (px, py) towards -y:
// false when the point lies on the side or on its end vertex (the answer is then 0),
// else its share is added to c. A side whose x range, widened by kEps, misses px adds
// nothing.
bool CountSide(double sx, double sy, double x1, double y1, double px, double py, RayCount& c) {
    if (Near(x1, px, kEps) && Near(y1, py, kEps)) return false;
    if (std::min(sy, y1) - py > kEps) return true;
    if (std::min(sx, x1) - px > kEps || px - std::max(sx, x1) > kEps) return true;
    const bool startOnRay = Near(sx, px, kEps), endOnRay = Near(x1, px, kEps);
    if (startOnRay && endOnRay && py - std::max(sy, y1) > kEps) return true;

    // L: the end with the smaller x (the segment's end when both x are equal).
    const bool endIsLeft = x1 <= sx;
    const double ly = endIsLeft ? y1 : sy;
    const double ry = endIsLeft ? sy : y1;
    const bool leftOnRay = endIsLeft ? endOnRay : startOnRay;
    const bool rightOnRay = endIsLeft ? startOnRay : endOnRay;
    const int dir = x1 > sx ? -1 : 1;
    // A vertex on the ray counts half a crossing from each of its two segments, with
    // the sign of the segment's x direction: a border passing through sums to +-2,
    // a turning point in x to 0.
    if (leftOnRay && !rightOnRay) {
        if (ly - py <= kEps) c.f += dir;
        return true;
    }
    if (rightOnRay && !leftOnRay) {
        if (ry - py <= kEps) c.g += dir;
        return true;
    }

    double a = sy - y1, b = x1 - sx;
    double k = -a * sx - b * sy;
    const double norm = std::sqrt(a * a + b * b);
    if (norm == 0.0) return true;
    a /= norm;
    b /= norm;
    k /= norm;
    if (k > 0) {
        a = -a;
        b = -b;
        k = -k;
    }
    if (std::fabs(b) > kEps && py > -(a * px + k) / b) ++c.crossings;
    if (std::fabs(a * px + b * py + k) < kEps) return false;
    return true;
}

int RayAnswer(const RayCount& c) {
    return ((c.crossings + std::abs(c.f + c.g) / 2) % 2) ? 1 : -1;
}

// The sides of a border as PointInPolygon walks them (a repeated vertex makes no side)
// in a grid of columns by x, so that a point meets only the sides whose x range holds
// it. Every side can change the answer only for points within its x range widened by
// kEps, and the counts are sums, so the sides of the point's column give the answer of
// the whole walk.
class SideIndex {
public:
    // False when the border does not suit an index (too few sides, or sides spanning
    // so many columns that the index would not pay).
    bool Build(const double* polygon, int n) {
        sides_.clear();
        sides_.reserve(size_t(n / 2));
        double x0 = polygon[0], y0 = polygon[1];
        bool any = false;
        for (int i = 2; i + 1 < n; i += 2) {
            const double x1 = polygon[i], y1 = polygon[i + 1];
            if (Near(x1, polygon[i - 2], kEps) && Near(y1, polygon[i - 1], kEps)) continue;
            const bool finite =
                std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
            sides_.push_back({x0, y0, x1, y1, finite});
            if (finite) {
                lo_ = any ? std::min({lo_, x0, x1}) : std::min(x0, x1);
                hi_ = any ? std::max({hi_, x0, x1}) : std::max(x0, x1);
                any = true;
            }
            x0 = x1;
            y0 = y1;
        }
        const int m = int(sides_.size());
        if (m < 16 || !any) return false;
        columns_ = m;
        width_ = (hi_ - lo_) / columns_;
        if (!(width_ > 0.0) || !std::isfinite(width_)) return false;
        // Any monotonic mapping of x to columns serves, as long as Build and Locate share it.
        perWidth_ = 1.0 / width_;
        loLimit_ = lo_ - Margin(lo_);
        hiLimit_ = hi_ + Margin(hi_);
        first_.assign(size_t(columns_) + 1, 0);
        always_.clear();
        // The column range of every finite side, worked out once for both passes.
        span_.resize(size_t(m));
        int64_t total = 0;
        for (int i = 0; i < m; ++i) {
            const Side& s = sides_[size_t(i)];
            if (!s.finite) {
                always_.push_back(i);
                span_[size_t(i)] = {0, -1};
                continue;
            }
            const int c1 = Column(std::min(s.sx, s.x1) - Margin(s.sx)), c2 = Column(std::max(s.sx, s.x1) + Margin(s.x1));
            span_[size_t(i)] = {c1, c2};
            total += c2 - c1 + 1;
            for (int c = c1; c <= c2; ++c) ++first_[size_t(c) + 1];
        }
        if (total > 32 * int64_t(m)) return false;
        for (int c = 0; c < columns_; ++c) first_[size_t(c) + 1] += first_[size_t(c)];
        ids_.resize(size_t(total));
        std::vector<int32_t> fill(first_.begin(), first_.end() - 1);
        for (int i = 0; i < m; ++i) {
            const auto [c1, c2] = span_[size_t(i)];
            for (int c = c1; c <= c2; ++c) ids_[size_t(fill[size_t(c)]++)] = i;
        }
        return true;
    }

    // PointInPolygon's answer for a point with finite coordinates.
    int Locate(double px, double py) const {
        RayCount c;
        for (int32_t i : always_)
            if (!Step(i, px, py, c)) return 0;
        if (px >= loLimit_ && px <= hiLimit_) {
            const int col = Column(px);
            for (int32_t k = first_[size_t(col)]; k < first_[size_t(col) + 1]; ++k)
                if (!Step(ids_[size_t(k)], px, py, c)) return 0;
        }
        return RayAnswer(c);
    }

private:
    struct Side {
        double sx, sy, x1, y1;
        bool finite;
    };
    bool Step(int32_t i, double px, double py, RayCount& c) const {
        const Side& s = sides_[size_t(i)];
        return CountSide(s.sx, s.sy, s.x1, s.y1, px, py, c);
    }
    // Far wider than kEps and the rounding of the column arithmetic.
    static double Margin(double v) { return 4.0 * kEps + 1e-9 * std::fabs(v); }
    int Column(double x) const {
        const double c = (x - lo_) * perWidth_;
        if (!(c > 0.0)) return 0;
        if (c >= double(columns_ - 1)) return columns_ - 1;
        return int(c);
    }

    std::vector<Side> sides_;
    std::vector<int32_t> first_, ids_, always_;
    std::vector<std::pair<int32_t, int32_t>> span_;
    double lo_ = 0.0, hi_ = 0.0, width_ = 1.0, perWidth_ = 1.0, loLimit_ = 0.0, hiLimit_ = 0.0;
    int columns_ = 0;
};

// One point against an indexed border, with PointInPolygon's answers: a point that is
// not finite takes the plain walk, and the border's first vertex counts as on it.
int LocateIndexed(const SideIndex& index, const double* polygon, int count, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return PointInPolygon(polygon, &count, x, y);
    if (Near(polygon[0], x, kEps) && Near(polygon[1], y, kEps)) return 0;
    return index.Locate(x, y);
}

}  // namespace

int PointInPolygon(const double* polygon, const int* count, double px, double py) {
    const int n = count ? *count : 0;
    if (!polygon || n < 2) return -1;
    if (Near(polygon[0], px, kEps) && Near(polygon[1], py, kEps)) return 0;

    RayCount c;
    double x0 = polygon[0], y0 = polygon[1];
    for (int i = 2; i + 1 < n; i += 2) {
        const double x1 = polygon[i], y1 = polygon[i + 1];
        // A repeated vertex makes no segment and does not become a segment start.
        if (Near(x1, polygon[i - 2], kEps) && Near(y1, polygon[i - 1], kEps)) continue;
        const double sx = x0, sy = y0;
        x0 = x1;
        y0 = y1;
        if (!CountSide(sx, sy, x1, y1, px, py, c)) return 0;
    }
    return RayAnswer(c);
}

int PointsInPolygonPlain(const double* polygon, int count, const double* points, int pointCount, short mode) {
    if (mode == 0) {
        if (pointCount < 0) return -1;
        for (int i = 0; i + 1 < pointCount; i += 2)
            if (PointInPolygon(polygon, &count, points[i], points[i + 1]) == -1) return -1;
        return 1;
    }
    if (pointCount < 2) return -1;
    return PointInPolygon(polygon, &count, points[0], points[1]) != -1 ? 1 : -1;
}

int PointsInPolygon(const double* polygon, int count, const double* points, int pointCount, short mode) {
    // Many points against a long border: each point meets only the sides of its column.
    if (mode == 0 && polygon && count >= 64 && pointCount >= 32) {
        // A set that leaves the polygon often does so at its first point: answer that
        // before the index is built.
        if (PointInPolygon(polygon, &count, points[0], points[1]) == -1) return -1;
        SideIndex index;
        if (index.Build(polygon, count)) {
            for (int i = 2; i + 1 < pointCount; i += 2)
                if (LocateIndexed(index, polygon, count, points[i], points[i + 1]) == -1) return -1;
            return 1;
        }
    }
    return PointsInPolygonPlain(polygon, count, points, pointCount, mode);
}

namespace {

// PolygonOrientation with the point-in-polygon test given.
template <class InsideFn>
char OrientationWith(const double* polygon, int count, InsideFn&& inside) {
    if (!polygon || count <= 4) return '0';
    for (int i = 0; i + 5 < count; i += 2) {
        const double x0 = polygon[i], y0 = polygon[i + 1];
        const double x1 = polygon[i + 2], y1 = polygon[i + 3];
        const double x2 = polygon[i + 4], y2 = polygon[i + 5];
        const bool used = count == 8 || inside((x0 + x2) * 0.5, (y0 + y2) * 0.5) == 1;
        if (!used) continue;
        const double d = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
        if (std::fabs(d) > kEps) return d < 0 ? '2' : '1';
    }
    return '0';
}

}  // namespace

char PolygonOrientation(const double* polygon, int count) {
    return OrientationWith(polygon, count,
                           [&](double x, double y) { return PointInPolygon(polygon, &count, x, y); });
}

struct TPolygonSides::Index {
    SideIndex sides;
};

TPolygonSides::TPolygonSides(const double* polygon, int count) : polygon_(polygon), count_(count) {
    // The same borders as PointsInPolygon indexes.
    if (polygon && count >= 64) {
        index_ = std::make_unique<Index>();
        if (!index_->sides.Build(polygon, count)) index_.reset();
    }
}

TPolygonSides::~TPolygonSides() = default;

int TPolygonSides::PointInPolygon(double x, double y) const {
    if (!index_) return ::PointInPolygon(polygon_, &count_, x, y);
    return LocateIndexed(index_->sides, polygon_, count_, x, y);
}

int TPolygonSides::PointsInPolygon(const double* points, int pointCount) const {
    if (!index_) return ::PointsInPolygon(polygon_, count_, points, pointCount, 0);
    if (pointCount < 0) return -1;
    for (int i = 0; i + 1 < pointCount; i += 2)
        if (PointInPolygon(points[i], points[i + 1]) == -1) return -1;
    return 1;
}

char TPolygonSides::Orientation() const {
    return OrientationWith(polygon_, count_, [this](double x, double y) { return PointInPolygon(x, y); });
}

bool PolygonsOverlap(const double* polygonA, const int* countA, const double* polygonB, const int* countB,
                     const TRectD& boundsB) {
    const int na = countA ? *countA : 0;
    const int nb = countB ? *countB : 0;
    if (!polygonA || !polygonB || na < 2 || nb < 2) return false;
    if (PointInPolygon(polygonA, countA, polygonB[0], polygonB[1]) != -1) return true;

    for (int i = 0; i + 3 < na; i += 2) {
        const double* a = polygonA + i;
        if ((a[0] < boundsB.x1 && a[2] < boundsB.x1) || (a[0] > boundsB.x2 && a[2] > boundsB.x2) ||
            (a[1] < boundsB.y1 && a[3] < boundsB.y1) || (a[1] > boundsB.y2 && a[3] > boundsB.y2))
            continue;
        for (int j = 0; j + 3 < nb; j += 2) {
            const double* b = polygonB + j;
            if (BoxesApart(a, b)) continue;
            double t, u;
            if (SolveCrossing(a, b, t, u) && InUnit(t) && InUnit(u)) return true;
        }
    }
    if (nb >= 8 && std::fabs(polygonB[nb - 2] - polygonB[0]) <= 0.001 &&
        std::fabs(polygonB[nb - 1] - polygonB[1]) <= 0.001)
        return PointInPolygon(polygonB, countB, polygonA[0], polygonA[1]) != -1;
    return false;
}

bool SegmentsCross(const TRectD& s1, const TRectD& s2, double out[2]) {
    const double nx = -(s1.y2 - s1.y1), ny = s1.x2 - s1.x1;
    const double sc = nx * (s2.x1 - s1.x1) + ny * (s2.y1 - s1.y1);
    const double sd = nx * (s2.x2 - s1.x1) + ny * (s2.y2 - s1.y1);
    if (sc * sd > 0) return false;
    double cx, cy;
    if (sc == 0.0) {
        cx = s2.x1;
        cy = s2.y1;
    } else if (sd == 0.0) {
        cx = s2.x2;
        cy = s2.y2;
    } else {
        const double r = sc / (sc - sd);
        cx = s2.x1 + (s2.x2 - s2.x1) * r;
        cy = s2.y1 + (s2.y2 - s2.y1) * r;
    }
    out[0] = cx;
    out[1] = cy;
    auto inBox = [cx, cy](const TRectD& s) {
        return cx >= std::min(s.x1, s.x2) && cx <= std::max(s.x1, s.x2) && cy >= std::min(s.y1, s.y2) &&
               cy <= std::max(s.y1, s.y2);
    };
    return inBox(s1) && inBox(s2);
}

void PointsBounds(const double* points, const int* count, TRectD& out) {
    const int n = count ? *count : 0;
    if (!points || n < 2) {
        out.SetZero();
        return;
    }
    out = TRectD(points[0], points[1], points[0], points[1]);
    for (int i = 2; i + 1 < n; i += 2) {
        out.x1 = std::min(out.x1, points[i]);
        out.x2 = std::max(out.x2, points[i]);
        out.y1 = std::min(out.y1, points[i + 1]);
        out.y2 = std::max(out.y2, points[i + 1]);
    }
}

namespace {

// Every crossing of the two lines handed to onCrossing in segment order; with stopAtFirst the
// search ends after the first segment of line1 that crosses. The number found.
template <typename OnCrossing>
int ForEachCrossing(const double* line1, int n1, const double* line2, int n2, bool stopAtFirst, OnCrossing onCrossing) {
    int found = 0;
    if (!line1 || !line2) return 0;
    for (int i = 0; i + 3 < n1; i += 2) {
        const double* a = line1 + i;
        for (int j = 0; j + 3 < n2; j += 2) {
            const double* b = line2 + j;
            if (BoxesApart(a, b)) continue;
            double t, u;
            if (!SolveCrossing(a, b, t, u) || !InUnit(t) || !InUnit(u)) continue;
            TPolylineCrossing c;
            c.X = a[0] + t * (a[2] - a[0]);
            c.Y = a[1] + t * (a[3] - a[1]);
            c.Segment1 = i;
            c.Segment2 = j;
            onCrossing(c);
            ++found;
        }
        if (stopAtFirst && found > 0) break;
    }
    return found;
}

}  // namespace

bool IntersectPolylines(const double* line1, const int* count1, const double* line2, const int* count2,
                        bool stopAtFirst, TPolylineCrossing* out, int* outCount) {
    *outCount = 0;
    const int n1 = count1 ? *count1 : 0;
    const int n2 = count2 ? *count2 : 0;
    ForEachCrossing(line1, n1, line2, n2, stopAtFirst, [&](const TPolylineCrossing& c) { out[(*outCount)++] = c; });
    return *outCount > 0;
}

bool IntersectPolylines(const double* line1, int count1, const double* line2, int count2, bool stopAtFirst,
                        std::vector<TPolylineCrossing>& out) {
    out.clear();
    ForEachCrossing(line1, count1, line2, count2, stopAtFirst, [&](const TPolylineCrossing& c) { out.push_back(c); });
    return !out.empty();
}

void NearestPointOnSegment(const double segment[4], const double point[2], double out[2]) {
    const double ax = segment[0], ay = segment[1], bx = segment[2], by = segment[3];
    const double abx = bx - ax, aby = by - ay;
    const double dotA = (point[0] - ax) * abx + (point[1] - ay) * aby;
    if (dotA <= 0) {
        out[0] = ax;
        out[1] = ay;
        return;
    }
    if ((point[0] - bx) * -abx + (point[1] - by) * -aby <= 0) {
        out[0] = bx;
        out[1] = by;
        return;
    }
    const double r = dotA / (abx * abx + aby * aby);
    out[0] = ax + abx * r;
    out[1] = ay + aby * r;
}

double PolylinesNearestPoints(const double* line1, const int* count1, const double* line2, const int* count2,
                              double out1[2], double out2[2]) {
    const int n1 = count1 ? *count1 : 0;
    const int n2 = count2 ? *count2 : 0;
    if (!line1 || !line2 || n1 < 2 || n2 < 2) return -1.0;
    out1[0] = line1[0];
    out1[1] = line1[1];
    out2[0] = line2[0];
    out2[1] = line2[1];
    double best = Dist2(out1[0], out1[1], out2[0], out2[1]);
    auto offer = [&](const double* p1, const double* p2) {
        const double d = Dist2(p1[0], p1[1], p2[0], p2[1]);
        if (d < best) {
            best = d;
            out1[0] = p1[0];
            out1[1] = p1[1];
            out2[0] = p2[0];
            out2[1] = p2[1];
        }
    };
    for (int i = 0; i + 3 < n1; i += 2) {
        const double* s1 = line1 + i;
        if (s1[0] == s1[2] && s1[1] == s1[3]) continue;
        for (int j = 0; j + 3 < n2; j += 2) {
            const double* s2 = line2 + j;
            if (s2[0] == s2[2] && s2[1] == s2[3]) continue;
            double foot[2];
            NearestPointOnSegment(s1, s2, foot);
            offer(foot, s2);
            NearestPointOnSegment(s1, s2 + 2, foot);
            offer(foot, s2 + 2);
            NearestPointOnSegment(s2, s1, foot);
            offer(s1, foot);
            NearestPointOnSegment(s2, s1 + 2, foot);
            offer(s1 + 2, foot);
        }
    }
    return std::sqrt(best);
}

namespace {

// Perpendicular distance of (x, y) to the line through a and b; for coinciding a and
// b (a loop back to its start) the distance to a, so the loop is not lost.
double LineDistance(const double* a, const double* b, double x, double y) {
    const double len = std::sqrt(Dist2(a[0], a[1], b[0], b[1]));
    if (len == 0.0) return std::sqrt(Dist2(a[0], a[1], x, y));
    return std::fabs((b[0] - a[0]) * y + (a[1] - b[1]) * x + a[0] * b[1] - b[0] * a[1]) / len;
}

}  // namespace

int SimplifyPolyline(int* work, double* points, int* count, const double* tolerance) {
    const int n = *count;
    if (n <= 4) return n;
    const double tol = *tolerance;
    const int last = n - 2;

    // work holds the stack of segment ends still to be reached, nearest on top; their
    // indexes fall from the bottom of the stack to its top.
    int top = 0;
    work[top++] = last;
    if (Near(points[0], points[last], 1e-5) && Near(points[1], points[last + 1], 1e-5)) {
        // A closed line: its chord from first to last point is empty, so split it at
        // the vertex farthest from the start (none when every vertex lies on it).
        int far = -1;
        double farDist = 0.0;
        for (int i = 2; i < last; i += 2) {
            const double d = Dist2(points[0], points[1], points[i], points[i + 1]);
            if (d > farDist) {
                farDist = d;
                far = i;
            }
        }
        if (far > 0) work[top++] = far;
    }

    int written = 0;
    int a = 0;
    while (top > 0) {
        const int b = work[top - 1];
        int best = -1;
        double bestDist = tol;
        for (int i = a + 2; i < b; i += 2) {
            const double d = LineDistance(points + a, points + b, points[i], points[i + 1]);
            if (d > bestDist) {
                bestDist = d;
                best = i;
            }
        }
        if (best >= 0 && bestDist - tol > 1e-4) {
            work[top++] = best;
            continue;
        }
        // A is final: either nothing between A and B stands out, or B is a vertex that
        // barely does, and everything between A and it is dropped.
        const double ax = points[a], ay = points[a + 1];
        points[written++] = ax;
        points[written++] = ay;
        if (best >= 0) {
            a = best;
        } else {
            a = b;
            --top;
        }
    }
    if (!(Near(points[written - 2], points[last], 1e-5) &&
          Near(points[written - 1], points[last + 1], 1e-5))) {
        const double lx = points[last], ly = points[last + 1];
        points[written++] = lx;
        points[written++] = ly;
    }
    *count = written;
    return written;
}

double BSplineValue(const double c[4], double t) {
    const double t2 = t * t, t3 = t2 * t;
    const double u = 1.0 - t;
    return (u * u * u * c[0] + (3 * t3 - 6 * t2 + 4) * c[1] + (-3 * t3 + 3 * t2 + 3 * t + 1) * c[2] +
            t3 * c[3]) /
           6.0;
}

void SampleBSpline(const double* values, int valueCount, int steps, double* out, int* lastIndex) {
    if (valueCount < 4) {
        for (int i = 0; i < valueCount; ++i) out[i] = values[i];
        *lastIndex = valueCount - 1;
        return;
    }
    if (steps < 1) steps = 1;
    // t is k / steps, never a running sum: a sum of 1/steps can overshoot 1 and lose
    // the last sample of a run.
    const int runs = valueCount - 3;
    for (int r = 0; r < runs; ++r)
        for (int k = 0; k <= steps; ++k) out[r * steps + k] = BSplineValue(values + r, double(k) / steps);
    *lastIndex = runs * steps;
}

int SmoothPolyline(double* points, int* count, int steps) {
    const int n2 = *count;
    if (n2 <= 8 || steps < 2) return -1;
    const int n = n2 / 2;
    const int total = (n - 1) * steps + 3;
    std::vector<double> control(n + 2);
    std::vector<double> samples((n - 1) * steps + 1);
    // x first, then y: writing the x places of the result leaves the input's y
    // places intact.
    for (int axis = 0; axis < 2; ++axis) {
        auto in = [&](int i) { return points[2 * i + axis]; };
        control[0] = in(0);
        control[1] = (in(0) + in(1)) * 0.5;
        for (int i = 1; i <= n - 2; ++i) control[i + 1] = in(i);
        control[n] = (in(n - 2) + in(n - 1)) * 0.5;
        control[n + 1] = in(n - 1);
        int lastIndex = 0;
        SampleBSpline(control.data(), n + 2, steps, samples.data(), &lastIndex);
        const double first = control[0], lastValue = control[n + 1];
        points[axis] = first;
        for (int k = 0; k <= lastIndex; ++k) points[2 * (k + 1) + axis] = samples[k];
        points[2 * (total - 1) + axis] = lastValue;
    }
    *count = 2 * total;
    return 0;
}

/*
 * Computes crossings, distances, centres and tiles from plain coordinates, without any state kept
 * between calls. Tiles come from a chain: MakeTiles joins two rectangles into one extent,
 * SplitRect cuts it recursively, and GrowRects then widens the pieces so that neighbours overlap.
 * ObjectTouchesRect decides whether an object belongs to such a rectangle, first by its points and
 * then by running SegmentCrossing against the four sides. Object metrics are decoded by
 * ReadObjectPoints, whose result is empty on failure, so a centre taken from it falls back to the
 * origin.
 */
#include "route/roadgeometry.h"

#include <algorithm>
#include <cmath>

#include "model/bytecodec.h"
#include "model/tmap.h"
#include "model/tvobj.h"

int32_t SegmentCrossing(const TPnt& a1, const TPnt& a2, const TPnt& b1, const TPnt& b2, double* x,
                        double* y) {
    if (a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2) return 0;
    const bool aVertical = a1.X == a2.X;
    const bool bVertical = b1.X == b2.X;
    if (aVertical && bVertical) return 0;
    // A vertical segment has no slope; the 0 is a placeholder that the branches below do not use.
    const double ka = aVertical ? 0.0 : (a2.Y - a1.Y) / (a2.X - a1.X);
    const double kb = bVertical ? 0.0 : (b2.Y - b1.Y) / (b2.X - b1.X);
    // Equal slopes must leave here, as the general case divides by ka - kb.
    if (!aVertical && !bVertical && ka == kb) return 0;

    double cx, cy;
    if (aVertical) {
        cx = a1.X;
        cy = b1.Y + kb * (cx - b1.X);
    } else if (bVertical) {
        cx = b1.X;
        cy = a1.Y + ka * (cx - a1.X);
    } else {
        // Both line equations solved for x: (0, 0)-(4, 4) and (0, 4)-(4, 0) have slopes 1 and -1,
        // so x = 4 / 2 = 2 and y = 2.
        cx = (b1.Y - a1.Y + ka * a1.X - kb * b1.X) / (ka - kb);
        cy = a1.Y + ka * (cx - a1.X);
    }
    auto within = [](double v, double e1, double e2) {
        return v >= std::min(e1, e2) && v <= std::max(e1, e2);
    };
    // For a sloping segment the x range alone proves the point lies on it. A vertical one has a
    // single x, so its y range is tested as well.
    if (!within(cx, a1.X, a2.X) || !within(cx, b1.X, b2.X)) return 0;
    if (aVertical && !within(cy, a1.Y, a2.Y)) return 0;
    if (bVertical && !within(cy, b1.Y, b2.Y)) return 0;
    // The outputs are written only on a crossing and either may be null.
    if (x) *x = cx;
    if (y) *y = cy;
    return 1;
}

double SegmentDistance(double ax, double ay, double bx, double by, double px, double py) {
    const double e = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    const double f = std::sqrt((bx - px) * (bx - px) + (by - py) * (by - py));
    const double g = std::sqrt((ax - px) * (ax - px) + (ay - py) * (ay - py));
    // The cosine of the angle at B by the law of cosines. For A (0, 0), B (10, 0), P (3, 4), f * q
    // is 7, the distance from B to P's foot on AB, and the result is 4. At 0 or less B is nearest;
    // once the foot reaches A, A is.
    double q = (f * f + e * e - g * g) / (2.0 * e * f);
    if (q <= 0.0) return f;
    if (e <= f * q) return g;
    // For points on the segment the cosine can round just past 1; the angle is then 0.
    // Not-a-number (A on B, or P on B) stays so: no comparison ever holds for it.
    if (q > 1.0) q = 1.0;
    return f * std::sin(std::acos(q));
}

// Averages the listed points, not the area: a closing point that repeats the first counts twice.
TPnt PointsCentre(const double* xy, int n) {
    if (n <= 0 || xy == nullptr) return TPnt(0.0, 0.0);
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < n; ++i) {
        sx += xy[2 * i];
        sy += xy[2 * i + 1];
    }
    return TPnt(sx / n, sy / n);
}

TPnt PointsCentre(const TVObj& object) {
    std::vector<double> xy = ReadObjectPoints(object);
    return PointsCentre(xy.data(), int(xy.size() / 2));
}

std::vector<double> ReadObjectPoints(const TVObj& object) {
    const uint32_t length = object.MetricLength;
    const uint32_t n = length / 16;
    // A record claiming more than any map object holds is damaged; nothing is read.
    if (n == 0 || length > uint32_t(kMaxSerialMetricBytes)) return {};
    std::vector<unsigned char> raw(size_t(n) * 16);
    const int got = object.ReadMetric(raw.data(), int(raw.size()));
    if (got <= 0) return {};
    // A short read keeps only its whole points: 40 bytes give 2.
    const int points = std::min(got, int(raw.size())) / 16;
    std::vector<double> xy(size_t(points) * 2);
    for (int i = 0; i < points * 2; ++i) xy[size_t(i)] = bytecodec::GetF64(raw.data() + 8 * i);
    return xy;
}

std::vector<TRectD> SplitRect(const TRectD& rect, int n) {
    std::vector<TRectD> out;
    if (n <= 0) return out;
    if (n == 1) {
        out.push_back(rect);
        return out;
    }
    // Needs n of at least 2, so that both parts get a tile and the recursion ends. The cut follows
    // the tile counts: n = 5 on a width of 100 cuts at 40, leaving 2 tiles and 3 tiles of equal
    // area.
    const int a = n / 2;
    const int b = n - a;
    const double width = rect.x2 - rect.x1;
    const double height = rect.y2 - rect.y1;
    TRectD first = rect, second = rect;
    if (width >= height) {
        const double cut = rect.x1 + a * width / n;
        first.x2 = cut;
        second.x1 = cut;
    } else {
        const double cut = rect.y1 + a * height / n;
        first.y2 = cut;
        second.y1 = cut;
    }
    out = SplitRect(first, a);
    std::vector<TRectD> rest = SplitRect(second, b);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::vector<TRectD> GrowRects(const std::vector<TRectD>& rects, double percent) {
    double largest = 0.0;
    for (const TRectD& r : rects) largest = std::max({largest, r.x2 - r.x1, r.y2 - r.y1});
    // One margin serves all: 10 percent with a largest side of 40 adds 4 on each side, even to
    // narrow tiles.
    const double margin = percent / 100.0 * largest;
    std::vector<TRectD> out;
    out.reserve(rects.size());
    for (const TRectD& r : rects)
        out.emplace_back(r.x1 - margin, r.y1 - margin, r.x2 + margin, r.y2 + margin);
    return out;
}

std::vector<TRectD> MakeTiles(const TMap& map, int n, double percent) {
    return MakeTiles(map.Bounds, map.SheetRect, n, percent);
}

std::vector<TRectD> MakeTiles(const TRectD& bounds, const TRectD& sheetRect, int n, double percent) {
    // A rectangle never set (all zero) does not pull the extent to the origin.
    const TRectD zero;
    const TRectD& b = bounds == zero ? sheetRect : bounds;
    const TRectD& s = sheetRect == zero ? bounds : sheetRect;
    TRectD extent(std::min(b.x1, s.x1), std::min(b.y1, s.y1), std::max(b.x2, s.x2), std::max(b.y2, s.y2));
    return GrowRects(SplitRect(extent, n), percent);
}

bool ObjectTouchesRect(const TRectD& rect, const double* xy, int count) {
    if (xy == nullptr || count <= 0) return false;
    // The cheap test comes first. A point exactly on a side does not count here, though a segment
    // through it can still be found below.
    for (int i = 0; i < count; ++i)
        if (StrictlyInside(rect, xy[2 * i], xy[2 * i + 1])) return true;
    const TPnt corner11(rect.x1, rect.y1), corner21(rect.x2, rect.y1);
    const TPnt corner12(rect.x1, rect.y2), corner22(rect.x2, rect.y2);
    const TPnt sides[4][2] = {
        {corner11, corner21}, {corner12, corner22}, {corner21, corner22}, {corner11, corner12}};
    for (const auto& side : sides) {
        // Finds segments that pass through with no point inside. The last point is not joined to
        // the first, and an outline that surrounds the rectangle without meeting a side gives
        // false.
        for (int i = 0; i + 1 < count; ++i) {
            const TPnt p(xy[2 * i], xy[2 * i + 1]), q(xy[2 * i + 2], xy[2 * i + 3]);
            if (SegmentCrossing(p, q, side[0], side[1], nullptr, nullptr)) return true;
        }
    }
    return false;
}

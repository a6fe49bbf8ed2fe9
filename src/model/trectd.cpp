/*
 * Tests, combines and moves rectangles given by two corners. The containment tests and Unite take
 * (x1, y1) as the low corner, so swapped corners need Normalize first; Width and Height use
 * absolute differences and work either way.
 */
#include "model/trectd.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEps = 1e-12;

bool Inside(double x, double y, const TRectD& r) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }
}  // namespace

TRectD TPnt::GetRect() const { return TRectD(X, Y, X, Y); }

bool TRectD::IsEmpty() const { return x1 < kEps && y1 < kEps && x2 < kEps && y2 < kEps; }

bool TRectD::IsDegenerate() const { return std::fabs(x2 - x1) < kEps && std::fabs(y2 - y1) < kEps; }

unsigned char TRectD::ContainsPoint(double x, double y) const {
    if (x < x1 || x > x2 || y < y1 || y > y2) return 0;
    // Only points within the closed bounds get here, so one lying 1e-13 outside an edge gives 0,
    // not 2.
    if (std::fabs(x - x1) < kEps || std::fabs(x - x2) < kEps || std::fabs(y - y1) < kEps ||
        std::fabs(y - y2) < kEps)
        return 2;
    return 1;
}

void TRectD::Normalize() {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

bool TRectD::Intersects(const TRectD& o) const {
    if (Inside(x1, y1, o) || Inside(x1, y2, o) || Inside(x2, y1, o) || Inside(x2, y2, o)) return true;
    if (Inside(o.x1, o.y1, *this) || Inside(o.x1, o.y2, *this) || Inside(o.x2, o.y1, *this) ||
        Inside(o.x2, o.y2, *this))
        return true;
    // A cross: one is narrower in x and taller in y than the other.
    bool thisNarrowTall = x1 >= o.x1 && x2 <= o.x2 && y1 <= o.y1 && y2 >= o.y2;
    bool otherNarrowTall = o.x1 >= x1 && o.x2 <= x2 && o.y1 <= y1 && o.y2 >= y2;
    // Without the cross test, (4, 0, 6, 10) and (0, 4, 10, 6) would be missed: they overlap, yet
    // neither has a corner in the other.
    return thisNarrowTall || otherNarrowTall;
}

bool TRectD::IsInside(const TRectD& o) const {
    return Inside(x1, y1, o) && Inside(x1, y2, o) && Inside(x2, y1, o) && Inside(x2, y2, o);
}

// An empty rectangle is not skipped: uniting (5, 5, 8, 8) with all zeros gives (0, 0, 8, 8).
void TRectD::Unite(const TRectD& o) {
    x1 = std::min(x1, o.x1);
    y1 = std::min(y1, o.y1);
    x2 = std::max(x2, o.x2);
    y2 = std::max(y2, o.y2);
}

// Each axis is handled alone, and the result is true even when the rectangle cannot fit. One too
// tall lines up with o at y2 and overhangs at y1: height 12 against 0..10 ends at -2..10. One too
// wide lines up at x1 instead.
bool TRectD::KeepInside(const TRectD& o) {
    if (Height() > o.Height()) {
        Translate(0.0, o.y2 - y2);
    } else {
        if (o.y1 > y1) Translate(0.0, o.y1 - y1);
        if (y2 > o.y2) Translate(0.0, o.y2 - y2);
    }
    if (Width() > o.Width()) {
        Translate(o.x1 - x1, 0.0);
    } else {
        if (o.x1 > x1) Translate(o.x1 - x1, 0.0);
        if (x2 > o.x2) Translate(o.x2 - x2, 0.0);
    }
    return true;
}

double TRectD::Width() const { return std::fabs(x2 - x1); }

double TRectD::Height() const { return std::fabs(y2 - y1); }

void TRectD::ToPolygon(double out[10]) const {
    const double pts[10] = {x1, y1, x1, y2, x2, y2, x2, y1, x1, y1};
    std::copy(pts, pts + 10, out);
}

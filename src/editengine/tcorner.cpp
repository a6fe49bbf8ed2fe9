/*
 * Computes, for one vertex of a polyline, the two points beside it at a given offset, sorted into
 * left and right of the direction of travel. One method offsets square to the chord P0-P2, the
 * other along the angle bisector; both settle the side by the sign of a triangle's area and change
 * no member.
 */
#include "editengine/tcorner.h"

#include <cmath>

void TCorner::OffsetPair(double d, int* firstCallFlag, TPnt* left, TPnt* right) const {
    TPnt e, f;
    if (x0 == x2) {
        e = TPnt(x1 + d, y1);
        f = TPnt(x1 - d, y1);
    } else if (y0 == y2) {
        e = TPnt(x1, y1 + d);
        f = TPnt(x1, y1 - d);
    } else {
        // Slope of x over y, so the perpendicular is (1, -s): chord (3, 4) with d = 5 gives dx =
        // 4, dy = 3 and e = P1 + (-4, 3).
        const double s = (x2 - x0) / (y2 - y0);
        const double dx = d / std::sqrt(s * s + 1.0);
        const double dy = dx * std::fabs(s);
        if (s < 0.0) {
            e = TPnt(x1 + dx, y1 + dy);
            f = TPnt(x1 - dx, y1 - dy);
        } else {
            e = TPnt(x1 - dx, y1 + dy);
            f = TPnt(x1 + dx, y1 - dy);
        }
    }
    TPnt q(x1, y1);
    // At the first vertex P0 equals P1, so the area would be zero for either side; P2 supplies the
    // direction instead.
    if (*firstCallFlag == 1) {
        q = TPnt(x2, y2);
        *firstCallFlag = 2;
    }
    // Twice the signed area of the triangle P0, Q, E, in the trapezoid form.
    const double g = (q.X - e.X) * (q.Y + e.Y) + (x0 - q.X) * (q.Y + y0) + (e.X - x0) * (y0 + e.Y);
    if (g > 0.0) {
        *left = e;
        *right = f;
    } else {
        *left = f;
        *right = e;
    }
}

int TCorner::BisectorPair(double d, TPnt* left, TPnt* right) const {
    const double a = std::hypot(x0 - x1, y0 - y1);
    const double b = std::hypot(x1 - x2, y1 - y2);
    const double c = std::hypot(x0 - x2, y0 - y2);
    if (a == 0.0 || b == 0.0) return 0;
    // Rounding may push the cosine of a full reversal past 1; that is a zero half-angle.
    const double h = (1.0 - (b * b + a * a - c * c) / (2.0 * a * b)) * 0.5;
    // Sine of half the inner angle, by the half-angle formula from the cosine rule.
    const double r = std::sqrt(h > 0.0 ? h : 0.0);
    // Below this the mitre would reach beyond 10 * d.
    if (r < 0.1) return 1;
    if (r == 1.0) return 0;
    const double k = a / b;
    // The bisector meets P0-P2 where it divides that side as a to b.
    const double dx = (x0 + k * x2) / (k + 1.0), dy = (y0 + k * y2) / (k + 1.0);
    if (x1 == dx && y1 == dy) return 0;
    const double len = std::hypot(dx - x1, dy - y1);
    const double reach = d / r;
    const double ux = reach * (dx - x1) / len, uy = reach * (dy - y1) / len;
    const TPnt inner(x1 + ux, y1 + uy), outer(x1 - ux, y1 - uy);
    const double a2 = x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1);
    // Positive means a left turn, which puts the inner point on the left.
    if (a2 > 0.0) {
        *left = inner;
        *right = outer;
    } else {
        *left = outer;
        *right = inner;
    }
    return 1;
}

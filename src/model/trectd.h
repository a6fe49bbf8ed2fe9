#pragma once
// The model's rectangle: two corners (x1, y1) and (x2, y2), not a corner with a size.
//
// Nothing keeps it normalised. It carries object bounds, view rectangles and, in the
// plane-geometry functions, one segment from (x1, y1) to (x2, y2).

#include "model/tpnt.h"

class TRectD {
public:
    TRectD() = default;
    TRectD(int ax1, int ay1, int ax2, int ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
    TRectD(double ax1, double ay1, double ax2, double ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
    TRectD(const TRectD&) = default;
    TRectD& operator=(const TRectD&) = default;

    void SetZero() { x1 = y1 = x2 = y2 = 0.0; }

    // All four coordinates below 1e-12 (signed): the model's "no bounds yet". A
    // rectangle lying wholly at non-positive coordinates therefore counts as empty.
    bool IsEmpty() const;
    bool IsDegenerate() const;
    // 0 outside, 1 inside, 2 within 1e-12 of an edge line. Expects a normalised rectangle.
    unsigned char ContainsPoint(double x, double y) const;
    void Normalize();
    TPnt Center() const { return TPnt((x1 + x2) * 0.5, (y1 + y2) * 0.5); }
    void Inflate(double dx1, double dy1, double dx2, double dy2) {
        x1 += dx1;
        y1 += dy1;
        x2 += dx2;
        y2 += dy2;
    }
    void Translate(double dx, double dy) {
        x1 += dx;
        x2 += dx;
        y1 += dy;
        y2 += dy;
    }
    // Closed rectangles sharing at least one point; no tolerance.
    bool Intersects(const TRectD& other) const;
    // All four corners within the other, bounds inclusive.
    bool IsInside(const TRectD& other) const;
    void Unite(const TRectD& other);
    // Moves this rectangle, without resizing, into the other.
    bool KeepInside(const TRectD& other);
    double Width() const;
    double Height() const;
    // The closed outline (x1,y1), (x1,y2), (x2,y2), (x2,y1), (x1,y1).
    void ToPolygon(double out[10]) const;

    bool operator==(const TRectD& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }

    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

#pragma once
// Three consecutive points of a polyline: the previous point P0, the vertex P1 and the next
// point P2. At a line's first vertex P0 and P1 are both the first point, at its last vertex
// P1 and P2 are both the last point.

#include "model/tpnt.h"

class TCorner {
public:
    TCorner() = default;
    TCorner(double ax0, double ay0, double ax1, double ay1, double ax2, double ay2)
        : x0(ax0), y0(ay0), x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}

    // The points at distance d from P1 on the perpendicular to the chord P0-P2, sorted into
    // left and right. *firstCallFlag is 1 before the first call of a line (the side is then
    // judged against P2) and is set to 2 by it (later calls judge against P1).
    void OffsetPair(double d, int* firstCallFlag, TPnt* left, TPnt* right) const;
    // The mitre points on the angle bisector at P1. 0 when the corner is not handled here
    // (a zero-length side, a straight continuation, P1 on the chord); 1 otherwise, with the
    // points written unless the inner angle is below about 11.48 degrees.
    int BisectorPair(double d, TPnt* left, TPnt* right) const;

    double x0 = 0.0, y0 = 0.0;
    double x1 = 0.0, y1 = 0.0;
    double x2 = 0.0, y2 = 0.0;
};

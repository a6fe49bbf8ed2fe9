#pragma once
// Plane geometry of the road graph: segment crossings and distances, centres of
// objects, and the tiles a sheet is cut into for the parallel build.

#include <cstdint>
#include <vector>

#include "model/tpnt.h"
#include "model/trectd.h"

class TMap;
class TVObj;

// 1 and the crossing point when segments a1-a2 and b1-b2 cross (bounds inclusive);
// 0 when they share an end point exactly, are parallel or collinear, or miss each other.
int32_t SegmentCrossing(const TPnt& a1, const TPnt& a2, const TPnt& b1, const TPnt& b2, double* x, double* y);

// Distance from P to segment AB, computed from the angle at B. Not a number when A and B
// coincide or P lies exactly on B: such a pair is never nearer than any bound. A point
// on the segment gives 0.
double SegmentDistance(double ax, double ay, double bx, double by, double px, double py);

// The mean of n points given as x, y pairs; (0, 0) for none.
TPnt PointsCentre(const double* xy, int n);
// The mean of an object's metric points.
TPnt PointsCentre(const TVObj& object);

// The object's whole metric as x, y pairs (16 bytes a point); empty when it cannot be read.
std::vector<double> ReadObjectPoints(const TVObj& object);

// Recursive halving of rect into n tiles, the first part's tiles first; none for n <= 0.
std::vector<TRectD> SplitRect(const TRectD& rect, int n);
// Every rectangle grown on all sides by percent of the largest width or height among them.
std::vector<TRectD> GrowRects(const std::vector<TRectD>& rects, double percent);
// The grown tiles of the union of the map's bounds and its sheet rectangle (one that was
// never set, all zero, is left out).
std::vector<TRectD> MakeTiles(const TMap& map, int n, double percent);
// The same from a map's bounds and sheet rectangle.
std::vector<TRectD> MakeTiles(const TRectD& bounds, const TRectD& sheetRect, int n, double percent);

// Some point strictly inside rect, or some segment of consecutive points crossing one of
// its sides. xy holds count points as x, y pairs.
bool ObjectTouchesRect(const TRectD& rect, const double* xy, int count);

// Strictly inside (x1 < x < x2 and y1 < y < y2).
inline bool StrictlyInside(const TRectD& r, double x, double y) {
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}

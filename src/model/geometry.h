#pragma once
// Plane geometry shared by rendering, hit tests, editing and measurements.
//
// Point arrays are flat doubles x0, y0, x1, y1, ... in map coordinates (x east,
// y north); their lengths are counts of doubles (twice the number of points).
// Segments reported by index give the position of their first double (0, 2, 4, ...).
// A polygon is a polyline whose last point repeats the first; no function closes a
// ring on its own. Coordinates and determinants compare with a tolerance of 1e-12
// unless a function says otherwise.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/trectd.h"

// One crossing found by IntersectPolylines: the point, then the double index of the
// segment of the first line and of the second line (24 bytes as laid out in memory).
struct TPolylineCrossing {
    double X = 0.0;
    double Y = 0.0;
    int32_t Segment1 = 0;
    int32_t Segment2 = 0;
};

// 1 inside, 0 on the border (an edge or a vertex), -1 outside. Crossing-number test
// with a ray towards -y; a ray through a vertex counts a crossing only where the
// border passes from one side of the ray to the other.
int PointInPolygon(const double* polygon, const int* count, double x, double y);

// Mode 0: 1 when no point is outside the polygon (an empty list too; a negative
// count gives -1), else -1. Other modes: 1 when the first point is not outside,
// -1 otherwise or for an empty list.
int PointsInPolygon(const double* polygon, int count, const double* points, int pointCount, short mode);
// The same by testing every point against every side (what PointsInPolygon does for
// short borders or few points); kept so that the two can be compared.
int PointsInPolygonPlain(const double* polygon, int count, const double* points, int pointCount, short mode);

// '1' counter-clockwise, '2' clockwise (y north), '0' undecided.
char PolygonOrientation(const double* polygon, int count);

// One polygon's sides indexed once for several questions, each answered exactly as the
// free function of the same question does. The polygon's points must outlive the object.
class TPolygonSides {
public:
    TPolygonSides(const double* polygon, int count);
    ~TPolygonSides();
    TPolygonSides(const TPolygonSides&) = delete;
    TPolygonSides& operator=(const TPolygonSides&) = delete;

    // PointsInPolygon(polygon, count, points, pointCount, 0).
    int PointsInPolygon(const double* points, int pointCount) const;
    // PolygonOrientation(polygon, count).
    char Orientation() const;

private:
    struct Index;
    int PointInPolygon(double x, double y) const;
    const double* polygon_;
    int count_;
    std::unique_ptr<Index> index_;  // null where the border does not suit an index
};

// Whether polygon B (with its bounding rectangle boundsB) meets polygon A: B's first
// point not outside A, a crossing of edges, or (B closed within 0.001) A's first
// point not outside B.
bool PolygonsOverlap(const double* polygonA, const int* countA, const double* polygonB, const int* countB,
                     const TRectD& boundsB);

// Segments (x1, y1)-(x2, y2) of the two rectangles; out = the crossing point
// (written whenever the ends of segment2 do not lie strictly on one side).
bool SegmentsCross(const TRectD& segment1, const TRectD& segment2, double out[2]);

// The bounding rectangle of the points (the first point alone for a count of 2 or less).
void PointsBounds(const double* points, const int* count, TRectD& out);

// Every crossing of line1 with line2, in segment order of line1 then line2; parallel
// and collinear segments never cross. With stopAtFirst the search ends after the
// first segment of line1 that crosses anything. The caller's out array must hold
// every crossing it can receive. True when at least one crossing was found.
bool IntersectPolylines(const double* line1, const int* count1, const double* line2, const int* count2,
                        bool stopAtFirst, TPolylineCrossing* out, int* outCount);
// The same, the crossings appended to `out` (cleared first), which grows as needed: no
// count of crossings can overrun it. Counts are counts of doubles.
bool IntersectPolylines(const double* line1, int count1, const double* line2, int count2, bool stopAtFirst,
                        std::vector<TPolylineCrossing>& out);

// The smallest distance between the two polylines; out1 on line1, out2 on line2.
double PolylinesNearestPoints(const double* line1, const int* count1, const double* line2, const int* count2,
                              double out1[2], double out2[2]);

// out = the point of segment (x0, y0, x1, y1) nearest to point.
void NearestPointOnSegment(const double segment[4], const double point[2], double out[2]);

// Douglas-Peucker reduction written over the front of points. work must hold
// 2 x *count ints. Returns the new count of doubles, also stored in *count.
int SimplifyPolyline(int* work, double* points, int* count, const double* tolerance);

// Replaces the polyline by a sampled uniform cubic B-spline of `steps` samples per
// span: n points become (n - 1) x steps + 3. The array must have room for
// 2 x ((n - 1) x steps + 3) doubles. 0, or -1 (nothing changed) for four points or
// fewer or fewer than 2 steps.
int SmoothPolyline(double* points, int* count, int steps);

// The uniform cubic B-spline of control values c0..c3 at t in [0, 1].
double BSplineValue(const double c[4], double t);

// Samples runs of four consecutive values at t = k / steps, k = 0..steps, each run
// starting where the previous one ended; *lastIndex = index of the last value
// written, (valueCount - 3) x steps. Fewer than 4 values are copied as they are.
void SampleBSpline(const double* values, int valueCount, int steps, double* out, int* lastIndex);

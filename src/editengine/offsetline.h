#pragma once
// One-side offset lines of a polyline or closed contour: for every vertex a point at the
// distance d on the left and on the right of the direction of travel (x east, y north),
// with the loops cut out where an offset line crosses itself and sharp vertices thinned.
// Flat x, y arrays, counts and indices in doubles.

#include "model/trectd.h"

// Left and right offset lines of points[0 .. lastIndex] (at least two points) at distance
// d; a negative d exchanges the sides. Each side array has room for `room` doubles
// (2 x count + 16 always suffices: the inner side of a corner whose mitre point lies
// beyond one of its sides takes both sides' offset ends, and the loop cut then finds
// where the offset turns). 1 on success, -1 with nothing written when a side does not
// fit. From gridFrom source points on, the earlier offset segments are kept in a grid to
// find the loop crossings; the result is the same as with the plain scan.
int OffsetPolyline(const double* points, int lastIndex, double d, double* left, double* right, int* leftCount,
                   int* rightCount, int room, int gridFrom = 64);

// The loop cut of an offset side: the side holds *count doubles and a pending new point
// at points[*count], so room must be at least *count + 2 (else nothing is done). The first
// earlier segment that the new segment properly crosses closes a loop, which is cut out.
// The call is final when processed == lastIndex + 1. Returns true when the side is
// finished (no further point may be added). The left side also takes the bounding
// rectangle of a closed source line (zeros for an open one).
bool CutOffsetLoopLeft(const TRectD& rect, double* points, int* count, int room, int processed, int lastIndex,
                       bool closed);
bool CutOffsetLoopRight(double* points, int* count, int room, int processed, int lastIndex, bool closed);

// Removes inner vertices with an inner angle of about 66.42 degrees or less (angle cosine
// 0.4 or more), in whole passes until a pass removes nothing; the ends stay.
void ThinSharpVertices(double* points, int* count);

#pragma once
// Free functions on points, segments and polylines given as flat arrays x0, y0, x1, y1, ...
// in map metres (x east, y north). Every count is a count of doubles and every point or
// segment index is the index of its x coordinate; segment i runs from the point at i to
// the point at i + 2. The caller owns every array; no function keeps state.

#include "model/tpnt.h"
#include "model/trectd.h"

class TVObj;

// The rectangle of the points (count at least 2), also written into out.
TRectD PointsBounds(TRectD& out, const double* points, int count);

// Crossing of segment (x1, y1)-(x2, y2) with (x3, y3)-(x4, y4). code: 0 crossing (point
// written), 1 none, 2 collinear overlap. Only axis-parallel overlaps are detected; the
// point may be written while the code stays 1, and is left untouched when nothing is found.
void IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double* outX, double* outY, int* code);

// Extent, first and last point, orientation byte and node bounds of obj from the points.
void SetObjBoundsFromPoints(const double* points, int count, TVObj* obj);

// Cosine of the angle at b between the directions to a and c; 0 for a zero-length side.
double VertexAngleCos(TPnt a, TPnt b, TPnt c);
double PointDistance(TPnt a, TPnt b);
// The point of segment a-b nearest to p, snapping to an end within 1e-7 of p.
TPnt NearestPointOnSegment(TPnt a, TPnt b, TPnt p);

// 0 when count < 4; else 1 with the foot on the nearest segment (the first of equal
// distances) and that segment's index.
int NearestPointOnPolyline(int count, const double* points, double* outX, double* outY, double x, double y,
                           int* segIndex);
// Squared distance from (px, py) to the segment, and its nearest point (the start for a
// projection within 1 of both ends in x and y).
double NearestOnSegmentSq(double* outX, double* outY, double px, double py, double x1, double y1, double x2,
                          double y2);
// 0 none, 1 crossing (point written), 2 collinear overlap (an end point written).
int SegmentIntersection(TPnt a, TPnt b, TPnt c, TPnt d, TPnt* out);
// Index of the first segment accepted within the squared tolerance *tolSq, or -1.
int FindSegmentNear(int count, const double* points, double* outX, double* outY, double px, double py,
                    double* tolSq);

// Joins two open lines, directly or through a trajectory. 0 with the result, -24 when a
// line is closed (or the trajectory closes line1). May reverse line1, line2 and the
// trajectory in place. out needs count1 + countT + count2 doubles.
int JoinPolylines(double* line1, int count1, double* line2, int count2, double* trajectory, int countT,
                  double* out, int* outCount);
// Cuts a line by a trajectory into two pieces; each output needs count + countT + 2 doubles.
int SplitPolyline(const double* line, int count, const double* trajectory, int countT, double* out1,
                  int* count1, double* out2, int* count2);
// Replaces the section between the feet of the trajectory's ends; the trajectory's last
// point is the side point. Always writes the output count; out needs count + countT doubles.
int ReplacePolylineSection(const double* line, int count, const double* trajectory, int countT, double* out,
                           int* outCount);
// The section of a line between marks M0 and M1 (on a closed line the one holding M2).
// 0 on success, -1 when a mark finds no segment; out needs count + 4 doubles.
int ExtractSection(const double* points, int count, double tolSq, const double marks[6], double* out,
                   int* outCount);

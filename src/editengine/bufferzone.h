#pragma once
// Buffer zones around a point, a line or an area, built from the one-side offset lines,
// and the preparation of closed contours before they are offset. Flat x, y arrays with
// counts in doubles; point lists where vertices are removed one by one.

#include <vector>

#include "model/tpnt.h"

using TPntList = std::vector<TPnt>;

// One run of vertices with the same curvature sign.
struct TCurveRun {
    double Deviation = -1.0;  // largest distance of a vertex from the chord; -1 without inner vertex
    TPnt Farthest;            // the vertex at that distance
    int Start = 0;            // index of the first vertex in the point list
    int End = 0;              // index of the last vertex
    int Direction = 1;        // +1 curvature 0 or greater, -1 negative
};

// The side code of BuildBufferZone.
enum BufferSide : int {
    kBufferBoth = 0,   // both sides with round caps
    kBufferRight = 1,  // band between the line and its right offset
    kBufferLeft = 2,   // band between the line and its left offset
    kBufferInner = 3,  // inner offset of a closed contour
    kBufferOuter = 4,  // outer offset of a closed contour
};

// The zone contour around points of the kind ('1' point, '2' line, '3' area) at distance d
// with caps of `step` degrees per vertex. 1 with the closed zone in out and its count in
// *outCount; -1 when it cannot be built or does not fit into outRoom doubles (no count is
// written then). A closed input is rotated in place to start at its rightmost (or lowest)
// point.
int BuildBufferZone(double* points, int count, char kind, double d, int side, double* out, int outRoom,
                    int* outCount, int step);

// Appends at out[*outCount] the half ring of radius r around the line end nearer (x0, y0),
// on the side away from the band polygon. False, with nothing written, when the polygon's
// orientation is degenerate or the cap does not fit into outRoom doubles.
bool AppendRoundCap(double x0, double y0, double r, int step, const double* polygon, int polygonCount,
                    const double* line, int lineCount, double* out, int* outCount, int outRoom);

// Rotates a counterclockwise closed contour in place to start at its rightmost point (or its
// lowest one when it is taller than wide) and writes into out the clockwise reversal with
// small corners removed (for d > 700 also the bays deeper than 10). False when the contour
// is not counterclockwise or the result does not fit into outRoom doubles.
bool PrepareClosedContour(double* points, int count, double d, double* out, int outRoom, int* outCount);

// Drops a vertex nearer than tol to the previous kept one in x and y, or collinear with its
// neighbours. False for a missing list.
bool DropNearAndCollinear(TPntList* list, double tol);
// Drops the vertices of corners that an offset at distance dist would turn into spikes.
bool RemoveSmallCorners(TPntList* list, double dist);
// One signed curvature per vertex.
void ComputeCurvatures(const TPntList& list, std::vector<double>* curv);
// The runs of equal curvature sign; consecutive runs share two vertices.
void SplitByCurvatureSign(const TPntList& list, const std::vector<double>& curv,
                          std::vector<TCurveRun>* runs);

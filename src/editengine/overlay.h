#pragma once
// Contour overlay: the union of closed contours held in a temporary plane.
//
// A pass replaces every pair of crossing contours of a plane by the closed outlines of
// their union: both contours are brought to the same turning, cut at their crossings
// into segments (kept in a second temporary plane), the segments lying outside the
// other contour are chained into closed contours. Both planes belong to no map and are
// never written. Point arrays are flat x, y doubles, counts are counts of doubles.

#include <vector>

#include "model/geometry.h"
#include "model/tpnt.h"

class TPlane;

// Finds the crossings of a line with a fixed ring through a grid of the ring's
// segments: the same crossings, in the same order, as IntersectPolylines gives for the
// line against the ring's first `limit` doubles, without comparing every pair.
class TSegmentIndex {
public:
    TSegmentIndex(const double* ring, int count);
    // Crossings of the line's segments from the one starting at double index `from`
    // on; Segment1 counts from the line's start. With stopAtFirst the search ends after
    // the first segment of the line that crosses. limit < 0: the whole ring.
    bool Crossings(const double* line, int lineCount, int from, bool stopAtFirst, std::vector<TPolylineCrossing>& out,
                   int limit = -1);

private:
    void CellRange(double lo, double hi, double origin, double width, int cells, int& first, int& last) const;
    const double* ring_;
    int count_;
    int cellsX_ = 1, cellsY_ = 1;
    double x0_ = 0, y0_ = 0, w_ = 1, h_ = 1;
    std::vector<int> cellStart_;  // cellsX_ * cellsY_ + 1 offsets into cellItems_
    std::vector<int> cellItems_;  // segment double indexes, ascending within a cell
    std::vector<int> stamp_;
    int query_ = 0;
    std::vector<int> candidates_;
};

// One pass over a plane of contour objects (kind '3', or kind '2' closed within
// 1e-12). True when at least one pair was replaced. budget, when given, is the number
// of pair replacements still allowed; a pass that would need more stops and sets it
// to -1.
bool OverlayContours(TPlane* plane, int* budget = nullptr);

// Cuts two closed contours into the segments of segmentPlane. 0 when cut, -1 when they
// do not cross or one is degenerate. pointsB may be reversed in place.
int IntersectContours(int numberA, const double* pointsA, int countA, int numberB, double* pointsB, int countB,
                      TPlane* segmentPlane);

// The ring (last point repeating the first) restarted at (x, y), which lies on the
// segment starting at double index segmentIndex.
void RotateRing(const double* ring, int count, std::vector<double>& out, int segmentIndex, double x, double y);

// Thins the crossings (one kept of those less than 1 unit apart in x and in y) and
// orders them by distance from (x, y), nearest first, ties in list order.
void SortCrossings(double x, double y, std::vector<TPolylineCrossing>& crossings);

// Cuts a ring that starts and ends at a crossing with the other ring into segments of
// segmentPlane; nextNumber is read and advanced.
void CutContour(int& nextNumber, const double* ring, int count, int sourceNumber, const double* otherRing,
                int otherCount, TPlane* segmentPlane, TSegmentIndex* otherIndex = nullptr);

// Ends the piece at (x, y) and stores it as a segment marked '1' when it lies inside
// the other ring, '0' outside or on it.
void AddSegment(TPlane* segmentPlane, int& nextNumber, int sourceNumber, std::vector<double>& piece, double x,
                double y, const double* otherRing, int otherCount);

// The segment not yet chained, of the mark, from another source than excludedSource,
// with an end in the box of half side tolerance around (x, y), nearest first. 0 with
// its number and end (2 its first point, also on a tie, 1 its last), -1 (number 0)
// when none. index, when given, receives its place in the plane.
int FindSegmentByEnd(TPlane* segmentPlane, double x, double y, double tolerance, int& number, int& end, char mark,
                     int excludedSource, int* index = nullptr);

// Chains the outside segments into closed contours (area above 40) appended to
// contours. Returns 0.
int AssembleContours(TPlane* segmentPlane, std::vector<std::vector<TPnt>>& contours);

// Drops every point lying within 1e-4 in x and y of the point after it.
void RemoveRepeatedPoints(std::vector<TPnt>& points);

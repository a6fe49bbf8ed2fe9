#pragma once
// Relief measurements over the height matrices of a map window: heights, heights
// interpolated between grid nodes, length over the surface and slope with aspect.
//
// A matrix list is an array of TMtr pointers (null entries are skipped) with its
// length passed by pointer as a double holding a whole number; matrices are examined
// in list order and each point is answered by the first matrix with data there.
// Results follow the shared codes: -40 no matrix, -41 no data at a point the
// computation needs. Everything here only reads the matrices.

class TMtr;
class TPnt;
class TVObj;

// The first matrix that covers the geodetic point (radians) with data at its nearest
// cell, or null; *height = its value (a covering matrix without data there leaves its
// no-data value).
TMtr* FindMtrWithDataAtGeo(TMtr* const* list, const double* count, const double* b, const double* l,
                           double* height);
// The first matrix whose grid rectangle (bounds inclusive) holds the plane point and
// has data at its nearest cell, or null.
TMtr* FindMtrWithDataAtMap(TMtr* const* list, const double* count, const double* x, const double* y);
// Whether a matrix has data at the plane point; *height = its nearest-cell value.
bool MtrListHeightAtMap(TMtr* const* list, const double* count, const double* x, const double* y,
                        double* height);

// Height at a plane point interpolated bilinearly between the four grid nodes around
// it; the nearest-cell value where that cannot be done. -40 for a null matrix.
double MtrInterpolatedHeight(const TMtr* mtr, const double* x, const double* y);
// The same over the list: nodes missing in the matrix found at the point are taken
// from the other matrices. A point without data in any matrix gives a no-data value.
double MtrListInterpolatedHeight(TMtr* const* list, const double* count, const double* x, const double* y);

// Nearest-cell height at a geodetic point over the list: 0, -40, -41 (*height
// written only on success).
int MtrListHeightAt(TMtr* const* list, const double* count, double b, double l, double* height);
// Interpolated height at a geodetic point of one matrix: 0, -40, -41.
int MtrHeightAtGeo(const TMtr* mtr, double b, double l, double* height);

// Length of the straight line p1 -> p2 over the relief, sampled once per cell size;
// -40 or -41.
double SurfaceDistance(TMtr* const* list, const double* count, const TPnt& p1, const TPnt& p2);
// Surface distance between the nearest points of two objects (0 when they cross);
// *distance = -1 or a failure code of SurfaceDistance when false.
bool SurfaceDistanceBetweenObjects(TMtr* const* list, const double* count, const TVObj& a, const TVObj& b,
                                   double* distance, TPnt* p1, TPnt* p2);

// Slope (degrees) and aspect (azimuth of the downhill direction, degrees clockwise
// from north, in (0, 360]) at a geodetic point: 0, 2 flat (aspect not written), -40,
// -41. -41 also when a neighbour lacks data, with slope (and aspect) still written.
int MtrSlopeAt(const TMtr* mtr, double b, double l, double* slope, double* aspect);
// The same over the list; a neighbour without data gives -41 with nothing written.
int MtrListSlopeAt(TMtr* const* list, const double* count, const double* b, const double* l, double* slope,
                   double* aspect);

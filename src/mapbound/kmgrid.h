#pragma once
// Geometry of the kilometre grid: the lines of constant Gauss-Kruger easting and
// northing at whole multiples of a step, clipped to a map's sheet frame and the visible
// area, with the kilometre numbers at their north and east ends. Zones are handled
// piece by piece, each in its own plane. All polygons grow as needed, so wide regions
// at large scales are gridded whole.

#include <vector>

#include "mapbound/gridpicture.h"

class TObj;
class TParamMap;

// The longitude step h (radians) of the frame polygon and the grid step d (metres) of a
// scale denominator; false (h 3.75', no step) for a scale without a grid.
bool KmGridSteps(int scale, double& h, double& d);

// The frame polygon (B, L pairs) of four corners SW, NW, NE, SE: the south-west corner,
// the north edge sampled every h from west to east, the south edge from east to west;
// 2k + 1 points for k = trunc((L_NE - L_NW) / h + 1.5). Empty when the frame has no
// width or is not a sane size.
std::vector<double> KmGridFramePolygon(const double corners[8], double h);

// The whole grid of a map at the nominal `scale`, in window pixels, appended to `out`:
// 1 drawn (the number of zones of a single-zone frame), 0 not a map, region or user
// map, -1 not Gauss-Kruger, -21 frame outside the visible area, -23 no grid at this scale.
int PlanKmGrid(const TObj* map, int scale, TGridPicture& out);

// Leaves out labels of the grid that would run together, keeping every line: of the
// labels of one kind in one zone, those of every k-th line (its number a multiple of k,
// so that the labelled values stay round as the view moves), k the first of 1, 2, 5,
// 10, 20, 50 ... at which none of them overlaps another; then any label that still
// overlaps one kept before it (eastings first, zones from west to east). A text covers
// the advance width of `metrics` from its baseline start, from the ascent above the
// baseline to the descent below it; labels side by side keep at least the width of a
// digit between them. Where labels stand apart, all of them stay.
void ThinKmGridLabels(TGridPicture& picture, const TGridTextMetrics& metrics);

// The grid of one 6-degree zone: `visible` holds the visible rectangle's corners and the
// first again (five x, y points) in the zone's plane, `polygon` a geodetic chain (B, L
// pairs), `L0` the zone's axial meridian, `zone` the zone number of the labels;
// `labelNorthings` allows the northing labels. `param` gives the map's axial meridian
// and pixel placement. Returns 0.
int PlanKmZoneGrid(const TParamMap& param, const double visible[10], const std::vector<double>& polygon,
                   double L0, double step, int zone, int labelNorthings, TGridPicture& out);

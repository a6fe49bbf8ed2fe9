#pragma once
// Geometry of the degree grid: parallels and meridians at round values across a map's
// sheet frame, traced through the map's projection and frame, each labelled at one end
// in degrees, minutes and seconds with the line resuming after the label.

#include <functional>
#include <string>

#include "mapbound/gridpicture.h"

class TObj;
class TViewTransform;

// What label placement needs of the font: its ascent and the advance width of a text.
using TDegreeLabelMetrics = TGridTextMetrics;

// Latitude and longitude ranges inside a frame of corners SW, NW, NE, SE (B, L pairs,
// radians), each end rounded to the nearest whole arc second. 1, or -6 for an empty range.
int DegreeGridBounds(const double corners[8], double latRange[2], double lonRange[2]);

// The step (arc seconds) and interval count for a range of `span` arc seconds: the
// first table step that gives more than four intervals. False when none fits.
bool DegreeGridStep(long long span, long long& step, int& intervals);

// 'g' degrees only, 'm' degrees and minutes, 's' degrees, minutes and seconds.
char DegreeLabelMode(long long step);

// The label of one line at start point (sx, sy), facing the other point (ox, oy), which
// is moved to where the line resumes after the label.
void PlanDegreeLabel(const TDegreeLabelMetrics& metrics, double angle, char mode, double sx, double sy, double& ox,
                     double& oy, TGridPicture& out);

// The whole degree grid of a vector map, user map or region: 1 drawn, 0 nothing to grid
// (no map, region without sheets, unknown ellipsoid), -6 no range or no step.
int PlanDegreeGrid(const TObj* map, const TDegreeLabelMetrics& metrics, TGridPicture& out);

#pragma once
// The degree grid: parallels and meridians at round values across a map's sheet frame,
// traced through the map's projection and frame, each labelled in degrees, minutes and
// seconds at one end. Drawn by the map window on each foreground paint while its degree
// grid overlay is on.

class QFontMetrics;
class QPainter;
class QPointF;
class TObj;
struct TGridTextMetrics;

// 1 drawn; 0 nothing to grid (no map, a region without sheets, a raster map); -6 the
// frame leaves no latitude or longitude range, or no step fits. The painter is set up
// only when drawing.
int DrawSetkaBL(TObj* map, QPainter* painter);

// Draws the label of one line (angle in radians, label mode 'g', 'm' or 's') at `start`
// and moves `other` to where the line resumes after the label.
void DrawDegreeLabel(QPainter* painter, const QFontMetrics& metrics, double angle, char mode, const QPointF& start,
                     QPointF& other);

// The sizes of the texts a grid draws with the font of `metrics`, for placing and
// thinning its labels.
TGridTextMetrics GridTextMetrics(const QFontMetrics& metrics);

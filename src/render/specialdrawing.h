#pragma once
// Drawing helpers shared by the shapes of the special line painter (QMyLines): pens,
// whole-number lines, arrowheads and the geometry of a segment.

#include <QColor>
#include <QLineF>
#include <QPen>
#include <QPointF>
#include <QVector>

class QPainter;

namespace speciallines {

// Truncation toward zero into an int. Values outside the int range are clamped and a
// NaN gives 0, so that no conversion is undefined for absurd coordinates.
int Trunc(double v);

// The larger of k and v: "a width of at least k".
inline double AtLeast(double k, double v) { return v > k ? v : k; }

// Direction of a->b in degrees as QLineF::angle() gives it (counter-clockwise on
// screen from +x, 0 for coinciding points) and its length.
double Direction(QPointF a, QPointF b);
double Length(QPointF a, QPointF b);
// Both coordinates equal within 1e-12.
bool Coincide(QPointF a, QPointF b);
// The point at distance `dist` from `from` in direction `angleDeg` (QLineF convention).
QPointF PointAt(QPointF from, double dist, double angleDeg);

// Solid pen with square caps and bevel joins; the rounded pen has round caps and joins.
QPen LinePen(const QColor& color, double width);
QPen RoundPen(const QColor& color, double width);
// Pen brush fading linearly from `from` at (0, 0) to white at (x2, 0) of the frame the
// stroke is drawn in.
QBrush FadeToWhite(const QColor& from, double x2);
// A custom dash pattern of dash and gap lengths in pen widths. An odd-length pattern
// gets a closing gap of 1, as the painting library itself completes it.
void SetPattern(QPen& pen, const QVector<qreal>& pattern);

// The line with every coordinate truncated to a whole number, drawn as an integer line.
void IntLine(QPainter* p, double x1, double y1, double x2, double y2);

// Arrowhead pointing along +x with its tip at `tip`: length l, half-width h, notched
// at 0.7 of its length; odd-even fill by the current brush, outlined by the current pen.
void ArrowHead(QPainter* p, QPointF tip, double l, double h);
// Open chevron (-3k, 10k), (0, 0), (3k, 10k): tip at the origin, arms towards +y.
void OpenHead(QPainter* p, double k);

// Arc angles in sixteenths of a degree, truncated.
inline int Arc16(double degrees) { return Trunc(degrees * 16.0); }

}  // namespace speciallines

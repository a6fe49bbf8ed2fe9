#pragma once
// Quick edit of a map window: codes 15 (one line or area) and 16 (the selection with its
// groups) reshape scene points with a ten-point grip frame; nothing reaches the map
// until "Выполнить " of the quick-edit menu writes the points back through the engine.
//
// The arithmetic on the frame and the point lists is kept apart from the window so
// that it can be checked and timed on its own.

#include <QPointF>
#include <QRectF>
#include <QVector>

class MapChild;

using PointLists = QVector<QVector<QPointF>>;

namespace quickedit {

// Hit radii in scene units: a grip or a vertex is hit below kPickRadius; a vertex is
// deleted below kDeleteRadius. The scale buttons change sizes by kScaleStep.
inline constexpr double kPickRadius = 5.0;
inline constexpr double kDeleteRadius = 2.5;
inline constexpr double kScaleStep = 1.05;

// The ten-point frame around a rectangle (top the edge of smaller y): 0 the rotation
// grip `lift` above the middle of the top edge, 1 to 8 clockwise from the middle of the
// top edge, 9 the middle of the top edge again.
QVector<QPointF> GripFrame(const QRectF& bounds, double lift);
// The bounding rectangle of the lists from index `from` on (a null rectangle at none).
QRectF BoundsOf(const PointLists& lists, int from);

// The grip (0 to 8) the point hits, the nearest below kPickRadius, the first of equals;
// -1 for none. Point 9 closes the outline and is never a grip.
int GripAt(const QVector<QPointF>& frame, QPointF point);
// The vertex of the list hit by the point below the radius; -1 for none.
int VertexAt(const QVector<QPointF>& points, QPointF point, double radius);
// The point that stays where it is while grip 1 to 8 is dragged: the opposite side or
// corner. Only the coordinates of the axes the grip scales are meaningful.
QPointF GripAnchor(const QVector<QPointF>& frame, int grip);
// Whether the point lies inside the frame's extent, edges included.
bool InsideFrame(const QVector<QPointF>& frame, QPointF point);

// The per-axis factors of a drag of grip 1 to 8 from where it is to the pointer. An axis
// the grip does not scale, or on which the grip sits on the anchor (a frame without
// extent there), keeps the factor 1, so no coordinate ever becomes infinite.
QPointF GripFactors(const QVector<QPointF>& frame, int grip, QPointF anchor, QPointF pointer);
// Scales every point of every list about the anchor by the factors; in entry 0 (the
// frame) the rotation grip is skipped and then put `lift` above the middle of the top
// edge. Lists flagged in `pinned` (conditional lines of two points) scale their first
// point and move the second by the same displacement.
void ScaleLists(PointLists& lists, QPointF anchor, QPointF factors, double lift, const QVector<bool>& pinned = {});
// Scales every point of every list, the frame included, about the anchor by one factor.
void ScaleAll(PointLists& lists, QPointF anchor, double factor);
void ShiftLists(PointLists& lists, QPointF by);
void TurnLists(PointLists& lists, QPointF centre, double angle);

// Thinning with the tolerance (Douglas-Peucker) and smoothing with the steps per span
// (cubic B-spline); lists too short for either come back unchanged.
QVector<QPointF> ThinPoints(const QVector<QPointF>& points, double tolerance);
QVector<QPointF> SmoothPoints(const QVector<QPointF>& points, double steps);

}  // namespace quickedit

// The mouse of codes 15 and 16, called by the edit input of the window.
void QuickEditPress(MapChild* window, QPointF point, bool* pointEntryStarted);
void QuickEditMove(MapChild* window, QPointF point);
void QuickEditRelease(MapChild* window, QPointF point, bool* pointEntryStarted);

#pragma once
// The mouse input of tactical signs: while a sign is placed (or a geometry request of
// the exchange server waits for an answer) the window's specInputKind says which shape
// of input the sign needs, and the task handlers pass every mouse event here. The
// points are collected in scene coordinates, shown as rubber bands, and at the end
// handed over in map coordinates to the window's tactical-object builder or, while
// the window's netGeomRequest is set, to the geometry reply.
//
// Input kinds: 1 one point; 2 two points drawn by the sign drawer; 3 two label
// points; 4 line or area points; 5 circle by a square; 6 square; 7 rectangle from a
// side and a width; 8 special line sign; 9 and 10 special two- and three-point signs;
// 11 smoothed spline; 12 keyboard or file input (nothing here).

#include <QPointF>
#include <QVector>

class MapChild;
class QMouseEvent;

class TSignInput {
public:
    // A left press after the task branch. False when the press ends here (the first
    // point of kinds 2 and 3), so the binding picks do not run.
    static bool Press(MapChild* window, QMouseEvent* event);
    static void Move(MapChild* window, QMouseEvent* event);
    static void RightPress(MapChild* window, QMouseEvent* event);
    static void DoubleClick(MapChild* window, QMouseEvent* event);

    // The signed distance of p from the line through p0 and p1: positive on the side
    // the direction p0 -> p1 turned by +90 degrees points to (scene coordinates), 0
    // when p0 equals p1 or p equals p1.
    static double SignedOffset(QPointF p0, QPointF p1, QPointF p);
    // The points of a smoothed spline through the points, with the edit engine's
    // number of samples per span; the points themselves for four points or fewer or
    // fewer than 2 steps.
    static QVector<QPointF> SmoothedSpline(const QVector<QPointF>& points, double smoothing);

private:
    // Converts the scene points, closes them with Shift, and sends them as the reply of
    // geometryType (0: never sent) or gives them to the builder; without a builder the
    // points are dropped. An empty list or an undefined coordinate goes nowhere.
    static void HandOver(MapChild* window, const QVector<QPointF>& scenePoints, int geometryType, bool shiftCloses);
    static void RectPress(MapChild* window, QPointF p);
    static void RectHandOver(MapChild* window, int geometryType);
    static void WidthRectPress(MapChild* window, QPointF p);
    static void WidthRectHandOver(MapChild* window);
    static void LineHandOver(MapChild* window, int geometryType, bool shiftCloses);
    static void SplineHandOver(MapChild* window, bool shiftCloses);
    static void DrawerHandOver(MapChild* window, bool shiftCloses);
};

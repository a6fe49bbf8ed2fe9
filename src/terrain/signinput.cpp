/*
 * Collects the points of one shape from mouse events and passes the finished list on. Press adds
 * points or corners, Move updates the preview of the kinds that need it, and RightPress or
 * DoubleClick ends an input of open length; every finished shape goes through HandOver. The class
 * has no state of its own: the clicks, the smoothed curve, the rectangle, the guide line and the
 * input kind live in the window, and some kinds keep their points in the sign drawer. The
 * finishing code copies the points and clears the input before it calls HandOver, so the receiver
 * meets a window ready for new input.
 */
#include "terrain/signinput.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <cmath>
#include <vector>

#include "editengine/metricedit.h"
#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/tacticalbuilder.h"
#include "model/geometry.h"
#include "tactical/myswichspec.h"

namespace {

// mapToScene takes whole viewport pixels, so the fractional event position is rounded first.
QPointF ScenePoint(MapChild* w, const QMouseEvent* event) { return w->mapToScene(event->position().toPoint()); }

// Truncates towards zero: 10.9 becomes 10 and -10.9 becomes -10. The guide line is a QLine and
// holds whole numbers.
QPoint Whole(QPointF p) { return QPoint(int(p.x()), int(p.y())); }

bool Shift(const QMouseEvent* event) { return event->modifiers() & Qt::ShiftModifier; }

// Null when the window has no sign drawer or one of another class; the helpers below then do
// nothing or report no points.
MyswichSpec* Drawer(MapChild* w) { return dynamic_cast<MyswichSpec*>(w->specSign); }

int DrawerPointCount(MapChild* w) {
    const MyswichSpec* drawer = Drawer(w);
    return drawer ? int(drawer->points.size()) : 0;
}

QVector<QPointF> DrawerPoints(MapChild* w) {
    const MyswichSpec* drawer = Drawer(w);
    return drawer ? drawer->points : QVector<QPointF>();
}

void ClearDrawer(MapChild* w) {
    if (MyswichSpec* drawer = Drawer(w)) drawer->ClearPoints();
}

void DrawerAdd(MapChild* w, QMouseEvent* event, QPointF p) {
    if (MyswichSpec* drawer = Drawer(w)) drawer->AddPoint(event, p, 0);
}

void HideGuideLine(MapChild* w) {
    w->measureLine = QLine();
    w->measureLineShown = false;
}

// Shows the guide line with both ends at p when it is not shown.
void StartGuideLine(MapChild* w, QPointF p) {
    // A line already shown keeps its ends, so the second click of a pair does not restart it.
    if (w->measureLineShown) return;
    w->measureLineShown = true;
    w->measureLine = QLine(Whole(p), Whole(p));
}

// The guide line's free end at p when it is not shown; its start at p.
void FollowGuideLine(MapChild* w, QPointF p) {
    if (!w->measureLineShown) {
        w->measureLineShown = true;
        w->measureLine.setP2(Whole(p));
    }
    w->measureLine.setP1(Whole(p));
}

// Resets the kind and the cursor only. The collected points stay, so a hand-over has to clear them
// itself.
void EndInputState(MapChild* w) {
    w->specInputKind = ModeSpecInput::None;
    w->viewport()->setCursor(Qt::ArrowCursor);
}

TPnt Pnt(QPointF p) { return TPnt(p.x(), p.y()); }
QPointF Point(TPnt p) { return QPointF(p.X, p.Y); }

bool RectEntered(const QRectF& r) { return r.width() > 0 && r.height() > 0; }

void Repaint(MapChild* w) { w->scene->update(); }

}  // namespace

// The zero test on the side also prevents a division by zero. With p0 = (0, 0), p1 = (10, 0) and p
// = (10, 5) the cross product is 50, and over the length 10 this gives an offset of 5.
double TSignInput::SignedOffset(QPointF p0, QPointF p1, QPointF p) {
    const QPointF side = p1 - p0, out = p - p1;
    if (side.isNull() || out.isNull()) return 0.0;
    // |p - p1| sin(a2 - a1) is the cross product over the side's length.
    return (side.x() * out.y() - side.y() * out.x()) / std::hypot(side.x(), side.y());
}

QVector<QPointF> TSignInput::SmoothedSpline(const QVector<QPointF>& points, double smoothing) {
    const int steps = int(smoothing);
    const int n = int(points.size());
    if (n == 0) return {};
    std::vector<double> xy(size_t(std::max(steps, 0)) * 2 * n + 8);
    for (int i = 0; i < n; ++i) {
        xy[2 * i] = points[i].x();
        xy[2 * i + 1] = points[i].y();
    }
    // Counts doubles, not points: 5 points go in as 10. SmoothPolyline works in the same buffer
    // and changes the count, so the result is read back in pairs up to the new value.
    int count = 2 * n;
    SmoothPolyline(xy.data(), &count, steps);
    QVector<QPointF> out;
    out.reserve(count / 2);
    for (int i = 0; i + 1 < count; i += 2) out.append(QPointF(xy[i], xy[i + 1]));
    return out;
}

void TSignInput::HandOver(MapChild* w, const QVector<QPointF>& scenePoints, int geometryType, bool shiftCloses) {
    if (scenePoints.isEmpty()) return;
    QVector<QPointF> points;
    points.reserve(scenePoints.size() + 1);
    // All points are converted before anything is sent, so one bad point drops the whole shape
    // instead of sending a part of it.
    for (const QPointF& s : scenePoints) {
        double x = 0.0, y = 0.0;
        w->SceneToMap(s.x(), s.y(), &x, &y);
        // An undefined coordinate would become an object nobody can draw or find.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        points.append(QPointF(x, y));
    }
    // Closing after the conversion repeats the first map point exactly, so both ends of the ring
    // are equal without rounding differences.
    if (shiftCloses) points.append(points.first());
    // The reply has precedence: while a request is set, a list with a type above 0 does not reach
    // the builder. Type 0 skips this branch and goes to the builder even then.
    if (geometryType > 0 && w->netGeomRequest)
        w->sendMetricsNetwork(points, geometryType);
    else if (w->otoBuilder)
        w->otoBuilder->CreateObject(points);
}

// ---------------------------------------------------------------------------------------
// Left press.

bool TSignInput::Press(MapChild* w, QMouseEvent* event) {
    // The clicks of a zoom tool zoom; they place no point of the sign being entered.
    if (w->ZoomToolOn()) return true;
    const QPointF p = ScenePoint(w, event);
    switch (w->specInputKind) {
        // One click is a whole sign. The kind is not reset here, so the next press can place
        // another.
        case ModeSpecInput::OnePoint:
            ClearDrawer(w);
            HandOver(w, {p}, 1, false);
            break;
        case ModeSpecInput::TwoPoints:
        case ModeSpecInput::LabelPoints: {
            w->inputPoints.append(p);
            StartGuideLine(w, p);
            // Label points are not drawn by the sign drawer, so only the other two-point kind
            // passes its clicks to it.
            if (w->specInputKind == ModeSpecInput::TwoPoints) DrawerAdd(w, event, p);
            Repaint(w);
            if (w->inputPoints.size() < 2) return false;
            HideGuideLine(w);
            // Copied before the clear below. Without that clear the next sign would start with two
            // points already counted.
            const QVector<QPointF> points = w->inputPoints.mid(0, 2);
            ClearDrawer(w);
            w->inputPoints.clear();
            HandOver(w, points, 2, false);
            break;
        }
        case ModeSpecInput::LinePoints:
            w->inputPoints.append(p);
            // The first click starts the guide line at p. On later clicks the line's free end
            // becomes the vertex in place of the raw click, so the stored vertex is where the line
            // was shown, in whole scene units; the next segment then starts there.
            if (!w->measureLineShown) {
                StartGuideLine(w, p);
            } else {
                w->measureLine.setP1(w->measureLine.p2());
                w->inputPoints.last() = QPointF(w->measureLine.p2());
            }
            Repaint(w);
            break;
        case ModeSpecInput::Circle:
        case ModeSpecInput::Square:
            RectPress(w, p);
            break;
        case ModeSpecInput::Rectangle:
            WidthRectPress(w, p);
            break;
        case ModeSpecInput::SpecialLine:
            DrawerAdd(w, event, p);
            Repaint(w);
            break;
        case ModeSpecInput::SpecialTwoPoint:
        case ModeSpecInput::SpecialThreePoint: {
            DrawerAdd(w, event, p);
            Repaint(w);
            // The drawer's own count decides when the sign is complete. Without a drawer the count
            // is 0 and nothing is handed over.
            if (DrawerPointCount(w) != (w->specInputKind == ModeSpecInput::SpecialTwoPoint ? 2 : 3)) break;
            const QVector<QPointF> points = DrawerPoints(w);
            ClearDrawer(w);
            HandOver(w, points, 0, false);
            break;
        }
        case ModeSpecInput::Spline:
            w->inputPoints.append(p);
            FollowGuideLine(w, p);
            // The curve is recomputed from all clicks each time. Up to the fourth click
            // inputPoints2 is left alone, and without a curve in it neither a right press nor a
            // double click hands a spline over.
            if (w->inputPoints.size() > 4)
                w->inputPoints2 =
                    SmoothedSpline(w->inputPoints, w->editEngine ? w->editEngine->SmoothingCenz : 0.0);
            Repaint(w);
            break;
        default:
            break;
    }
    return true;
}

void TSignInput::RectPress(MapChild* w, QPointF p) {
    if (!w->inputRectDragging) {
        // The window keeps the rectangle a square about this point while the mouse moves.
        w->inputRect = QRectF(p, QSizeF(0.0, 0.0));
        w->inputRectDragging = true;
        return;
    }
    // The second press ends the input kind, not just this shape: with the kind at None a following
    // right press returns at once.
    w->specInputKind = ModeSpecInput::None;
    w->inputRectDragging = false;
    w->viewport()->setCursor(Qt::ArrowCursor);
    emit w->SendStatusBar(QStringLiteral(" "), 4);
    RectHandOver(w, 5);
}

// The corner (x, y) and the opposite corner (x + width, y + height) in this order: a
// square drawn leftwards has a negative size and gives them the other way round.
void TSignInput::RectHandOver(MapChild* w, int geometryType) {
    // Copied and reset before the hand-over, so a repaint during it no longer finds the old
    // rectangle.
    const QRectF r = w->inputRect;
    w->inputRect = QRectF(0, 0, 0, 0);
    HandOver(w, {QPointF(r.x(), r.y()), QPointF(r.x() + r.width(), r.y() + r.height())}, geometryType, false);
    Repaint(w);
}

void TSignInput::WidthRectPress(MapChild* w, QPointF p) {
    // This press only confirms. Its position is not used, because the width was already set by the
    // last move.
    if (w->inputPoints.size() >= 5) {
        WidthRectHandOver(w);
        return;
    }
    if (w->inputPoints.size() < 2) {
        w->inputPoints.append(p);
        FollowGuideLine(w, p);
    }
    if (w->inputPoints.size() == 2) {
        // The closed rectangle of width 0 on the base side p0 - p1; the moves give it
        // its width.
        const QPointF p0 = w->inputPoints[0], p1 = w->inputPoints[1];
        // Clicks A and B give the list A, B, B, A, A. Move shifts entries 2 and 3 to the far side,
        // and the last A closes the outline, which is why a size of 5 means that the base is
        // fixed.
        w->inputPoints << p1 << p0 << p0;
        HideGuideLine(w);
    }
    Repaint(w);
}

void TSignInput::WidthRectHandOver(MapChild* w) {
    // The copy must come before the clear below. The list is already closed, so no Shift closing
    // is passed on.
    const QVector<QPointF> points = w->inputPoints.mid(0, 5);
    EndInputState(w);
    emit w->SendStatusBar(QStringLiteral(" "), 4);
    w->inputPoints.clear();
    HandOver(w, points, 4, false);
    Repaint(w);
}

// ---------------------------------------------------------------------------------------
// Move.

void TSignInput::Move(MapChild* w, QMouseEvent* event) {
    const QPointF p = ScenePoint(w, event);
    switch (w->specInputKind) {
        case ModeSpecInput::TwoPoints:
        case ModeSpecInput::SpecialLine:
        case ModeSpecInput::SpecialTwoPoint:
        case ModeSpecInput::SpecialThreePoint:
            if (MyswichSpec* drawer = Drawer(w)) {
                // The drawer keeps the preview of these kinds itself; the window's own point list
                // is not changed by the move.
                drawer->MovePoint(event, p, w->heldKey);
                Repaint(w);
            }
            break;
        case ModeSpecInput::Rectangle: {
            // Before the second click there is no base side to measure a width from.
            if (w->inputPoints.size() != 5) break;
            const QPointF p0 = w->inputPoints[0], p1 = w->inputPoints[1];
            // A base of zero length has no side to measure from: the width stays 0.
            const double d = std::trunc(SignedOffset(p0, p1, p));
            // Both far corners use the same signed width, so the far side stays parallel to the
            // base and changes sides when the mouse crosses it. The width is cut to whole units:
            // an offset of -5.7 gives -5.
            w->inputPoints[2] = Point(PerpendicularPoint(Pnt(p0), Pnt(p1), Pnt(p1), d));
            w->inputPoints[3] = Point(PerpendicularPoint(Pnt(p0), Pnt(p1), Pnt(p0), d));
            Repaint(w);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------
// Right press and double click.

void TSignInput::LineHandOver(MapChild* w, int geometryType, bool shiftCloses) {
    // The copy is needed because the window's list is emptied before the hand-over.
    const QVector<QPointF> points = w->inputPoints;
    ClearDrawer(w);
    w->inputPoints.clear();
    HideGuideLine(w);
    HandOver(w, points, geometryType, shiftCloses);
    Repaint(w);
}

void TSignInput::SplineHandOver(MapChild* w, bool shiftCloses) {
    // The spline and the points it was made from go at once, so the next spline starts
    // afresh and an old one no longer counts as entered input.
    const QVector<QPointF> points = w->inputPoints2;
    w->inputPoints2.clear();
    w->inputPoints.clear();
    ClearDrawer(w);
    HideGuideLine(w);
    HandOver(w, points, 0, shiftCloses);
    Repaint(w);
}

// The drawer holds the only copy of these points, so they are read before it is cleared. Type 0
// keeps them out of a geometry reply.
void TSignInput::DrawerHandOver(MapChild* w, bool shiftCloses) {
    const QVector<QPointF> points = DrawerPoints(w);
    ClearDrawer(w);
    HandOver(w, points, 0, shiftCloses);
    Repaint(w);
}

void TSignInput::RightPress(MapChild* w, QMouseEvent* event) {
    // Read once, so the branch below follows the kind at the time of the press even if the
    // window's field changes while the question is open.
    const ModeSpecInput kind = w->specInputKind;
    if (kind == ModeSpecInput::None) return;
    const bool rect = RectEntered(w->inputRect);
    const int drawerPoints = DrawerPointCount(w);
    // With nothing entered, a right press just leaves the input mode.
    if (w->inputPoints.isEmpty() && !rect && w->inputPoints2.isEmpty() && drawerPoints == 0) {
        EndInputState(w);
        return;
    }
    // A single clicked point is not worth a question: a line of one point goes on to the hand-over
    // without one, while a rectangle, a curve or any drawer point is asked about.
    if (w->inputPoints.size() > 1 || rect || !w->inputPoints2.isEmpty() || drawerPoints > 0) {
        // Without a builder there is nobody to ask; the input is dropped below.
        if (w->otoBuilder &&
            !w->otoBuilder->AskYesNo(QObject::tr("Создание объекта ОТО"), QObject::tr("Сохранить объект?"))) {
            EndInputState(w);
            return;
        }
    }
    const bool closes = Shift(event);
    switch (kind) {
        // Ends a square that is still being dragged. Type 0 sends it to the builder even during a
        // geometry request, whereas the second left press hands it over with type 5. Shift has no
        // effect here.
        case ModeSpecInput::Circle:
        case ModeSpecInput::Square:
            w->inputRectDragging = false;
            w->viewport()->setCursor(Qt::ArrowCursor);
            RectHandOver(w, 0);
            break;
        case ModeSpecInput::Rectangle:
            // The outline already ends on its first point, so Shift is not needed to close it.
            if (w->inputPoints.size() >= 5) {
                WidthRectHandOver(w);
                break;
            }
            // A rectangle without its base goes as a line.
            if (!w->inputPoints.isEmpty()) LineHandOver(w, 3, closes);
            break;
        case ModeSpecInput::LinePoints:
            if (!w->inputPoints.isEmpty()) LineHandOver(w, 3, closes);
            break;
        case ModeSpecInput::Spline:
            if (!w->inputPoints2.isEmpty()) SplineHandOver(w, closes);
            break;
        case ModeSpecInput::SpecialLine:
        case ModeSpecInput::SpecialTwoPoint:
        case ModeSpecInput::SpecialThreePoint:
            DrawerHandOver(w, closes);
            break;
        default:
            break;
    }
}

// Qt delivers the second click of a pair as a double click rather than a press. The first one has
// already gone through Press and placed its vertex, so no point is added here. Unlike a right
// press, this finishes without a question.
void TSignInput::DoubleClick(MapChild* w, QMouseEvent* event) {
    if (w->ZoomToolOn()) return;
    const bool closes = Shift(event);
    switch (w->specInputKind) {
        case ModeSpecInput::LinePoints:
            w->viewport()->setCursor(Qt::ArrowCursor);
            // A double click always ends in the builder, also during a geometry request.
            if (!w->inputPoints.isEmpty()) LineHandOver(w, 0, closes);
            break;
        case ModeSpecInput::SpecialLine:
        case ModeSpecInput::SpecialTwoPoint:
        case ModeSpecInput::SpecialThreePoint:
            DrawerHandOver(w, closes);
            break;
        case ModeSpecInput::Spline:
            w->viewport()->setCursor(Qt::ArrowCursor);
            if (!w->inputPoints2.isEmpty()) SplineHandOver(w, closes);
            break;
        default:
            break;
    }
}

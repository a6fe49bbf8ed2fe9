/*
 * Reshapes selected map objects as lists of scene points: entry 0 of editObjs is the grip frame,
 * the following entries hold the objects' points. A press picks the object when nothing is
 * selected yet; a later one hit-tests grips, then vertices, then the frame's inside, and records
 * the outcome in editStep and the engine's grip, vertex and anchor. Moves apply small changes to
 * the already changed lists, so each event continues from the last one. The release carries out a
 * vertex insertion or deletion, refreshes the turning centre and rebuilds the frame where its
 * shape no longer fits.
 */
#include "editing/quickedit.h"

#include <QGraphicsScene>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "editengine/tmapeditor.h"
#include "editing/editsupport.h"
#include "mapwindow/mapchild.h"
#include "model/errortext.h"
#include "model/geometry.h"
#include "model/tvobj.h"

namespace quickedit {

namespace {

// Smoothing asks for room of twice the point count times the steps: an option value
// that would need more doubles than this leaves the points as they are.
constexpr double kMaxSmoothDoubles = 64.0 * 1024 * 1024;

// Grips of the frame and the axes they scale.
bool ScalesX(int grip) { return grip == 2 || grip == 3 || grip == 4 || grip == 6 || grip == 7 || grip == 8; }
// Corner grips 2, 4, 6 and 8 are in both lists and scale both axes; the side grips are in one
// only.
bool ScalesY(int grip) { return grip == 1 || grip == 2 || grip == 4 || grip == 5 || grip == 6 || grip == 8; }

// The factor that carries the grip onto the pointer. With anchor 0 and grip 10, a pointer at 15
// gives 1.5 and one at -5 gives -0.5, which mirrors the points across the anchor. The finite check
// catches a span so small that the division overflows.
double AxisFactor(double pointer, double grip, double anchor) {
    const double span = grip - anchor;
    if (span == 0.0) return 1.0;
    const double f = (pointer - anchor) / span;
    return std::isfinite(f) ? f : 1.0;
}

QPointF ScaleAbout(QPointF p, QPointF anchor, QPointF f) {
    return QPointF(anchor.x() + (p.x() - anchor.x()) * f.x(), anchor.y() + (p.y() - anchor.y()) * f.y());
}

}  // namespace

// Sorting the edges first lets a rectangle with negative width or height give the same numbering.
// For corners (0,0) and (10,20) with lift 5, grip 0 is (5,-5), grip 4 is (10,20) and grip 7 is
// (0,10).
QVector<QPointF> GripFrame(const QRectF& b, double lift) {
    const double left = std::min(b.left(), b.right()), right = std::max(b.left(), b.right());
    const double top = std::min(b.top(), b.bottom()), bottom = std::max(b.top(), b.bottom());
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    return {QPointF(cx, top - lift), QPointF(cx, top),      QPointF(right, top), QPointF(right, cy),
            QPointF(right, bottom),  QPointF(cx, bottom),   QPointF(left, bottom), QPointF(left, cy),
            QPointF(left, top),      QPointF(cx, top)};
}

QRectF BoundsOf(const PointLists& lists, int from) {
    bool any = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int i = std::max(from, 0); i < lists.size(); ++i)
        for (const QPointF& p : lists[i]) {
            // The first point seeds all four limits; starting from the zeros would pull the origin
            // into every rectangle.
            if (!any) {
                x1 = x2 = p.x();
                y1 = y2 = p.y();
                any = true;
                continue;
            }
            x1 = std::min(x1, p.x());
            x2 = std::max(x2, p.x());
            y1 = std::min(y1, p.y());
            y2 = std::max(y2, p.y());
        }
    return any ? QRectF(QPointF(x1, y1), QPointF(x2, y2)) : QRectF();
}

int VertexAt(const QVector<QPointF>& points, QPointF point, double radius) {
    int index = -1;
    TMapEditor::FindVertexInRadius(points, point, index, radius);
    return index;
}

int GripAt(const QVector<QPointF>& frame, QPointF point) {
    // Point 9 coincides with point 1, so it is cut off before the search. The cut starts at 0,
    // which keeps list indexes equal to grip numbers.
    return VertexAt(frame.mid(0, 9), point, kPickRadius);
}

// Side grips return 0 on the axis they do not scale. That is harmless because the factor there is
// 1, and scaling by 1 about any anchor leaves the coordinate where it was.
QPointF GripAnchor(const QVector<QPointF>& f, int grip) {
    if (f.size() < 9) return QPointF();
    switch (grip) {
        case 1: return QPointF(0, f[5].y());
        case 2: return f[6];
        case 3: return QPointF(f[7].x(), 0);
        case 4: return f[8];
        case 5: return QPointF(0, f[1].y());
        case 6: return f[2];
        case 7: return QPointF(f[3].x(), 0);
        case 8: return f[4];
        default: return QPointF();
    }
}

bool InsideFrame(const QVector<QPointF>& frame, QPointF p) {
    if (frame.size() < 9) return false;
    // The extent is recomputed from points 1 to 8 because a drag past the anchor mirrors the frame
    // and swaps its sides. Point 0 is left out so that the strip up to the rotation grip does not
    // count as inside.
    const QRectF r = BoundsOf(PointLists{frame.mid(1, 8)}, 0);
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

QPointF GripFactors(const QVector<QPointF>& frame, int grip, QPointF anchor, QPointF pointer) {
    if (grip < 1 || grip > 8 || grip >= frame.size()) return QPointF(1, 1);
    const QPointF g = frame[grip];
    // The grip is read from the frame as it is now, so factors are relative to the previous move.
    // With anchor 0 and grip 10, moves to 12 and then 15 give 1.2 and 1.25, together 1.5.
    return QPointF(ScalesX(grip) ? AxisFactor(pointer.x(), g.x(), anchor.x()) : 1.0,
                   ScalesY(grip) ? AxisFactor(pointer.y(), g.y(), anchor.y()) : 1.0);
}

void ScaleLists(PointLists& lists, QPointF anchor, QPointF f, double lift, const QVector<bool>& pinned) {
    for (int i = 0; i < lists.size(); ++i) {
        QVector<QPointF>& list = lists[i];
        if (i == 0) {
            for (int k = 1; k < list.size(); ++k) list[k] = ScaleAbout(list[k], anchor, f);
            // Uses the already scaled middle of the top edge, so the distance to the rotation grip
            // stays constant however large the frame becomes.
            if (list.size() > 1) list[0] = QPointF(list[1].x(), list[1].y() - lift);
            continue;
        }
        if (i < pinned.size() && pinned[i] && list.size() == 2) {
            const QPointF first = ScaleAbout(list[0], anchor, f);
            // The second point must be moved before the first is overwritten, since the
            // displacement needs the old first point. Doubling about 0 turns x values 10 and 13
            // into 20 and 23, so the line keeps its length and direction.
            list[1] += first - list[0];
            list[0] = first;
            continue;
        }
        for (QPointF& p : list) p = ScaleAbout(p, anchor, f);
    }
}

// Unlike ScaleLists, this also scales the distance of the rotation grip and both points of a
// two-point conditional line.
void ScaleAll(PointLists& lists, QPointF anchor, double factor) {
    for (QVector<QPointF>& list : lists)
        for (QPointF& p : list) p = anchor + (p - anchor) * factor;
}

void ShiftLists(PointLists& lists, QPointF by) {
    for (QVector<QPointF>& list : lists)
        for (QPointF& p : list) p += by;
}

// The angle is in radians, and a positive one turns +x towards +y: a quarter turn about the origin
// takes (1,0) to (0,1).
void TurnLists(PointLists& lists, QPointF c, double angle) {
    const double s = std::sin(angle), k = std::cos(angle);
    for (QVector<QPointF>& list : lists)
        for (QPointF& q : list) {
            // Both offsets are taken before the point is overwritten, as each new coordinate
            // depends on both old ones.
            const double u = q.x() - c.x(), v = q.y() - c.y();
            q = QPointF(u * k - v * s + c.x(), v * k + u * s + c.y());
        }
}

QVector<QPointF> ThinPoints(const QVector<QPointF>& points, double tolerance) {
    if (points.size() < 3) return points;
    std::vector<double> xy;
    xy.reserve(size_t(points.size()) * 2);
    for (const QPointF& p : points) {
        xy.push_back(p.x());
        xy.push_back(p.y());
    }
    // The count is in doubles, not points, on the way in and out; the result is read back as x, y
    // pairs from the front of the same buffer.
    int count = int(xy.size());
    std::vector<int> work(size_t(count) * 2);
    SimplifyPolyline(work.data(), xy.data(), &count, &tolerance);
    QVector<QPointF> out;
    out.reserve(count / 2);
    for (int i = 0; i + 1 < count; i += 2) out.append(QPointF(xy[size_t(i)], xy[size_t(i) + 1]));
    return out;
}

QVector<QPointF> SmoothPoints(const QVector<QPointF>& points, double stepsValue) {
    const double steps = std::trunc(stepsValue);
    // Written as a negated comparison so that a NaN step value also leaves the points unchanged.
    // Fractions are dropped first, so 2.9 counts as 2 and 1.9 is refused.
    if (points.size() <= 4 || !(steps >= 2)) return points;
    // Computed in double so that a huge option value cannot overflow an integer before the limit
    // is tested. Ten points with 5 steps ask for 104 doubles.
    const double room = 2.0 * points.size() * steps + 4;
    if (room > kMaxSmoothDoubles) return points;
    std::vector<double> xy(size_t(room), 0.0);
    for (int i = 0; i < points.size(); ++i) {
        xy[2 * size_t(i)] = points[i].x();
        xy[2 * size_t(i) + 1] = points[i].y();
    }
    int count = int(points.size()) * 2;
    // The curve is written over the input in the buffer, so on a negative result the buffer is
    // dropped and the caller's points are returned.
    if (SmoothPolyline(xy.data(), &count, int(steps)) < 0) return points;
    QVector<QPointF> out;
    out.reserve(count / 2);
    for (int i = 0; i + 1 < count; i += 2) out.append(QPointF(xy[size_t(i)], xy[size_t(i) + 1]));
    return out;
}

}  // namespace quickedit

// ---------------------------------------------------------------------------------------
// The mouse of codes 15 and 16

using namespace quickedit;

namespace {

int Code(const MapChild* w) { return int(w->modeEditTask); }

// Keeps the grips the foreground draws in step with the engine's.
void SyncGrips(MapChild* w) {
    w->gripIndex = w->editEngine->gripIndex;
    w->gripIndex2 = w->editEngine->vertexIndex;
}

void StoreFrameSize(MapChild* w) {
    const QVector<QPointF>& f = w->editObjs[0];
    if (f.size() < 9) return;
    // Width is right minus left, but the second value is top minus bottom, hence negative for a
    // freshly built frame of some height.
    w->editEngine->frameDX = f[4].x() - f[6].x();
    w->editEngine->frameDY = f[2].y() - f[4].y();
}

bool IsGrouped(const TObj* obj) {
    const auto* v = dynamic_cast<const TVObj*>(obj);
    // A null object or one of another class fails the cast and counts as not grouped.
    return v && (v->LinkFlags & (kGroupHead | kGroupMember)) != 0;
}

void PickForLineEdit(MapChild* w) {
    TObj* current = w->currentObj.get();
    if (IsGrouped(current)) {
        editsupport::EndAfterReset(w, kErrGroupMember);
        return;
    }
    const auto* v = dynamic_cast<const TVObj*>(current);
    if (!v || (v->Kind != kKindLine && v->Kind != kKindArea)) {
        editsupport::EndAfterReset(w, kErrObjectKind);
        return;
    }
    w->inputPoints.clear();
    // The selection receives a clone, so the current object itself is not what gets reshaped.
    w->selectedObjs.append(current->Clone());
    w->editObjs.clear();
    w->ObjMetrToVec(&w->selectedObjs, true);
    w->editStep = 0;
    editsupport::ResetViewTool(w);
}

void PickForScale(MapChild* w) {
    w->inputPoints.clear();
    w->editEngine->vertexIndex = -1;
    w->selectedObjs.append(w->currentObj->Clone());
    // The selection must be complete before ObjMetrToVec receives it, because moves are ignored
    // unless there is one list per selected object plus the frame.
    editsupport::ExpandSelection(w);
    editsupport::ResetViewTool(w);
    w->inputPoints.clear();
    w->editObjs.clear();
    if (w->ObjMetrToVec(&w->selectedObjs, true)) w->editStep = 0;
}

// The conditional lines of two points among the selection, by their entry in editObjs.
QVector<bool> PinnedLists(const MapChild* w) {
    QVector<bool> pinned(w->editObjs.size(), false);
    for (int i = 0; i < w->selectedObjs.size() && i + 1 < pinned.size(); ++i) {
        const auto* v = dynamic_cast<const TVObj*>(w->selectedObjs[i]);
        // Shifted by one because entry 0 of editObjs is the frame. ScaleLists itself checks that a
        // flagged list has exactly two points.
        pinned[i + 1] = v && v->Kind == kKindCondLine;
    }
    return pinned;
}

}  // namespace

void QuickEditPress(MapChild* w, QPointF p, bool* pointEntryStarted) {
    TMapEditor* engine = w->editEngine;
    if (w->selectedObjs.isEmpty()) {
        if (!w->currentObj) return;
        if (Code(w) == 15)
            PickForLineEdit(w);
        else
            PickForScale(w);
        // The picking press ends here; grips, vertices and the frame can be hit from the next
        // press on.
        SyncGrips(w);
        return;
    }
    if (w->editObjs.isEmpty()) return;
    const bool lineEdit = Code(w) == 15;
    const QVector<QPointF>& frame = w->editObjs[0];
    if (w->editStep == 0) {
        engine->gripIndex = GripAt(frame, p);
        engine->fixedX = engine->fixedY = 0;
        const int grip = engine->gripIndex;
        // The press points of a move or a turn start afresh, so that a second turn
        // measures its angle from its own press, not from where the last one ended.
        if (grip == 0) {
            w->editStep = 7;
            w->inputPoints.clear();
            // Three entries are needed: a turn measures from entry 1, the previous position, to
            // entry 2, the current one.
            w->inputPoints << p << p << p;
        } else if (grip > 0) {
            const QPointF a = GripAnchor(frame, grip);
            // A scaling drag keeps editStep at 0; the move recognises it by a grip index of 1 to 8
            // and scales about this stored anchor.
            engine->fixedX = a.x();
            engine->fixedY = a.y();
        } else {
            // Vertices can be grabbed in code 15 only, and a grip lying over a vertex wins because
            // it was tested first.
            const int vertex = lineEdit && w->editObjs.size() > 1 ? VertexAt(w->editObjs[1], p, kPickRadius) : -1;
            if (vertex >= 0) {
                w->editStep = 2;
                engine->vertexIndex = vertex;
            } else if (InsideFrame(frame, p)) {
                w->editStep = 6;
                w->inputPoints.clear();
                w->inputPoints << p << p;
            }
        }
    } else if (w->editStep == 2 && lineEdit && w->editObjs.size() > 1) {
        const int vertex = VertexAt(w->editObjs[1], p, kPickRadius);
        // A miss keeps the vertex that is already held.
        if (vertex >= 0) engine->vertexIndex = vertex;
    }
    if (w->editStep != 1) *pointEntryStarted = true;
    SyncGrips(w);
}

void QuickEditMove(MapChild* w, QPointF p) {
    // One list per selected object besides the frame, or the lists do not belong to the
    // selection any more.
    if (w->editObjs.size() != w->selectedObjs.size() + 1) return;
    TMapEditor* engine = w->editEngine;
    const int grip = engine->gripIndex;
    switch (w->editStep) {
        case 0:
            if (grip >= 1 && grip <= 8) {
                StoreFrameSize(w);
                const QPointF anchor(engine->fixedX, engine->fixedY);
                const QPointF f = GripFactors(w->editObjs[0], grip, anchor, p);
                ScaleLists(w->editObjs, anchor, f, engine->MatchingCenz, PinnedLists(w));
            }
            break;
        case 2:
            if (Code(w) == 15 && engine->vertexIndex >= 0 && engine->vertexIndex < w->editObjs[1].size())
                w->editObjs[1][engine->vertexIndex] = p;
            break;
        case 6:
            // The shift is the distance since the last event, as pressPoint is advanced at the end
            // of every handled move.
            ShiftLists(w->editObjs, p - w->pressPoint);
            break;
        case 7:
            if (Code(w) == 15 && w->inputPoints.size() >= 3) {
                QVector<QPointF>& in = w->inputPoints;
                in[2] = p;
                const QPointF c(engine->refX, engine->refY);
                // The difference can jump by a full circle where atan2 changes sign, but sine and
                // cosine are periodic: going from 179 to -179 degrees gives -358, the same turn as
                // 2.
                const double angle = std::atan2(in[2].y() - c.y(), in[2].x() - c.x()) -
                                     std::atan2(in[1].y() - c.y(), in[1].x() - c.x());
                TurnLists(w->editObjs, c, angle);
                in[1] = p;
            } else {
                // In code 16 the rotation grip turns nothing; the first move drops the step back
                // to 0.
                w->editStep = 0;
            }
            break;
        default:
            break;
    }
    w->pressPoint = p;
    w->scene->update();
}

void QuickEditRelease(MapChild* w, QPointF p, bool* pointEntryStarted) {
    TMapEditor* engine = w->editEngine;
    *pointEntryStarted = false;
    // Reset before the step is examined below, so a plain move does not rebuild the frame, which
    // was shifted along with the points.
    if (w->editStep == 6) w->editStep = 0;
    const bool hasPoints = w->editObjs.size() > 1;
    if (w->editStep == 4 && hasPoints) {
        engine->vertexIndex = -1;
        QVector<QPointF>& points = w->editObjs[1];
        double x = 0, y = 0;
        int index = -1;
        TMapEditor::InsertVertex(points, p, x, y, index);
        if (index >= 0) {
            const QPointF foot(x, y);
            // No vertex is added when the found position equals the next vertex, which would give
            // two equal neighbours.
            if (index + 1 >= points.size() || points[index + 1] != foot) {
                points.insert(index + 1, foot);
                engine->vertexIndex = index + 1;
            }
        }
    } else if (w->editStep == 3 && hasPoints) {
        // The radius is tighter than for grabbing: a click 3 units from a vertex can grab it but
        // does not delete it.
        const int index = VertexAt(w->editObjs[1], p, kDeleteRadius);
        if (index >= 0) {
            engine->vertexIndex = index;
            w->editObjs[1].remove(index);
        }
    }
    // The frame follows the objects' points: in code 15 the one object, in code 16 all
    // of them.
    const QRectF bounds = BoundsOf(w->editObjs, 1);
    if (hasPoints) {
        // The centre stays fixed during a turn and is refreshed only here, ready for the next one.
        engine->refX = bounds.center().x();
        engine->refY = bounds.center().y();
    }
    const int step = w->editStep;
    if ((step == 2 || step == 3 || step == 7) && hasPoints) {
        // A turn leaves the frame tilted and a vertex change can alter the extent, so an upright
        // frame is built anew around the points.
        w->editObjs[0] = GripFrame(bounds, engine->MatchingCenz);
        StoreFrameSize(w);
    }
    if (step == 2) {
        // Dragging a vertex and turning last for one drag. Steps 3 and 4 are left set, so further
        // clicks go on deleting or inserting.
        w->editStep = 0;
        engine->vertexIndex = -1;
    } else if (step == 7) {
        w->editStep = 0;
    }
    SyncGrips(w);
    w->scene->update();
}

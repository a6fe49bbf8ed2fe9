#include "editing/editkeys.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <cmath>
#include <memory>

#include "editengine/tmapeditor.h"
#include "editing/editsupport.h"
#include "editing/teditinput.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/tobj.h"

namespace {

int Code(const MapChild* w) {
    return int(w->modeEditTask);
}

QVector<TObj*> Live(const MapChild* w) {
    QVector<TObj*> live;
    for (TObj* obj : w->selectedObjs)
        if (obj) live.append(obj);
    return live;
}

// What the keys act on: the selection, else the current object while the screen shows
// it picked. A current object whose highlight went with the pick tool (put down, or
// left for a task) is not what the user sees the keys act on.
bool CurrentTaken(const MapChild* w) {
    return w->selectedObjs.isEmpty() && w->currentObj && w->PickShown();
}

// An empty selection takes a copy of the picked object, which is then no longer the
// current one.
void TakeCurrent(MapChild* w) {
    if (!CurrentTaken(w)) return;
    w->selectedObjs.append(w->currentObj->Clone());
    w->currentObj = nullptr;
}

using editsupport::ResetViewTool;

// Fills editObjs with the selection's points; false when that fails.
bool FillEditObjs(MapChild* w) {
    w->editObjs.clear();
    return w->ObjMetrToVec(&w->selectedObjs, false);
}

int DigitOf(const QKeyEvent* event) {
    const int key = event->key();
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}

void Done(MapChild* w, int result) {
    if (result > 0) emit w->SendStatusBar(QObject::tr("Операция  выполнена"), 0);
}

}  // namespace

// The window's edit input hands its keys to the edit keys.
void TEditInput::EditKeyPress(MapChild* window, QKeyEvent* event) {
    TEditKeys::EditKeyPress(window, event);
}

void TEditKeys::EditKeyPress(MapChild* w, QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) Escape(w);

    w->heldKey = 0;
    if (key == Qt::Key_H || key == Qt::Key_R || key == Qt::Key_V) w->heldKey = key;

    const int digit = DigitOf(event);
    if (digit == 2 || digit == 4 || digit == 6 || digit == 8) MoveKey(w, digit);
    if (digit == 1 || digit == 3) TurnKey(w, digit);
    // The keypad Enter applies; the main Return key does not.
    if (digit == 5 || key == Qt::Key_Enter) Apply(w);
    if (key == Qt::Key_Delete) Delete(w);
}

void TEditKeys::Escape(MapChild* w) {
    if (w->inputPoints.size() > 1) {
        w->inputPoints.removeLast();
        if (w->measureLineShown) {
            const QPointF last = w->inputPoints.last();
            w->measureLine.setP1(QPoint(int(last.x()), int(last.y())));
        }
    }
    const int kind = int(w->specInputKind);
    if (w->specSign && (kind == 2 || kind == 8 || kind == 9 || kind == 10)) {
        QVector<QPointF>* points = w->specSign->EnteredPoints();
        if (points && points->size() > 1) points->removeLast();
    }
    w->scene->update();
}

void TEditKeys::MoveKey(MapChild* w, int key) {
    TakeCurrent(w);
    if (w->selectedObjs.isEmpty()) return;
    if (Code(w) == 0) {
        w->inputPoints = {w->pressPoint, w->pressPoint};
        // Started by the key itself: no set-up and no announcement of the mode.
        w->modeEditTask = ModeEditTask::MoveObj;
        w->editPressPoint = w->pressPoint;
        if (!FillEditObjs(w)) return;
        ResetViewTool(w);
    }
    if (Code(w) != 8 && Code(w) != 15) return;
    QPointF next = w->pressPoint;
    switch (key) {
        case 2:
            next.ry() += kStep;
            break;
        case 4:
            next.rx() -= kStep;
            break;
        case 6:
            next.rx() += kStep;
            break;
        default:
            next.ry() -= kStep;
            break;
    }
    // The steps add to what the mouse moved; nothing reaches the map before key 5.
    const QPointF d = next - w->pressPoint;
    for (QVector<QPointF>& list : w->editObjs)
        for (QPointF& q : list) q += d;
    w->pressPoint = next;
    w->scene->update();
}

void TEditKeys::TurnKey(MapChild* w, int key) {
    TakeCurrent(w);
    if (!w->selectedObjs.isEmpty() && Code(w) == 0) {
        w->modeEditTask = ModeEditTask::MoveTurnObj;
        if (!FillEditObjs(w)) return;
        ResetViewTool(w);
        w->inputPoints = {w->pressPoint, w->pressPoint, w->pressPoint};
    }
    if (Code(w) == 15 && w->editStep == 0) {
        w->inputPoints = {w->pressPoint, w->pressPoint, w->pressPoint};
        w->editStep = 2;
    }
    const bool turning = Code(w) == 2 || (Code(w) == 15 && w->editStep == 2);
    if (!turning || w->inputPoints.size() < 3) return;
    QVector<QPointF>& in = w->inputPoints;
    in[2] = in[1] + QPointF(key == 1 ? -kStep : kStep, 0.0);
    const double a = (in[2].x() - in[1].x()) / kUnitsPerRadian;
    const double s = std::sin(a), c = std::cos(a);
    const QPointF o = in[0];
    for (QVector<QPointF>& list : w->editObjs)
        for (QPointF& q : list) {
            const double u = q.x() - o.x(), v = q.y() - o.y();
            q = QPointF(o.x() + u * c - v * s, o.y() + v * c + u * s);
        }
    in[1] = in[2];
    w->scene->update();
}

void TEditKeys::Apply(MapChild* w) {
    int result = 0;
    bool unchanged = false;  // the edited points were the object's own: nothing stored
    switch (Code(w)) {
        case 8: {
            if (w->inputPoints.size() < 2) break;
            w->editPressPoint = QPointF(0, 0);
            w->editObjs.clear();
            w->inputPoints[1] = w->pressPoint;
            const QVector<TObj*> live = Live(w);
            if (!live.isEmpty()) result = w->editEngine->MoveObjs(live, w->inputPoints);
            if (live.isEmpty() || result < 1) {
                w->EditErrorDialog(QObject::tr("Операция не выполнена"));
            } else {
                Done(w, result);
                if (live.size() < w->selectedObjs.size())
                    w->EditErrorDialog(QObject::tr("Перемещены не все объекты"));
            }
            break;
        }
        case 2: {
            if (w->inputPoints.size() < 3) break;
            // The keys build a level vector from the centre whose length is the turn in
            // degrees, which the engine reads as such.
            result = w->editEngine->RotateObjs(w->selectedObjs, w->inputPoints);
            Done(w, result);
            break;
        }
        case 15:
            if (w->editObjs.size() < 2) break;
            result = w->editEngine->ApplyEditedMetric(w->selectedObjs, w->editObjs[1]);
            Done(w, result);
            unchanged = result == 0;
            break;
        default:
            break;
    }
    w->FinishEditOp(result);
    if (unchanged) emit w->SendStatusBar(QObject::tr("Объект не изменен"), 0);
}

void TEditKeys::Delete(MapChild* w) {
    if (CurrentTaken(w)) w->selectedObjs.append(w->currentObj->Clone());
    const QVector<TObj*> live = Live(w);
    const int result = live.isEmpty() ? 0 : w->editEngine->DeleteObjs(live);
    w->ClearSelection();
    // What is deleted is no longer picked: its highlight goes with it, and the selection
    // menu is not offered for it. A refused deletion leaves the pick as it was.
    w->DropDeletedPicks();
    if (!live.isEmpty()) emit w->EditFinished();
    // The deletion is in the files at once; the picture follows it, so the window does
    // not go on showing what is gone. A refusal (a read-only map, a failed write) says why.
    if (result < 0) w->EditCriticalBox(GetErrorText(result), QObject::tr("ТЕРВАН"));
    if (result != 0) {
        w->adminMaps->RecalcExtents();
        w->scene->setSceneRect(w->adminMaps->sceneRect);
        w->RefreshActiveMap(w->adminMaps->GetActiveMap());
    }
}

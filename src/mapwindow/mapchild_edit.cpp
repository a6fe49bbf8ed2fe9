// The edit cycle's share of the map window: the common end of every edit operation,
// the point lists and grip frame of the objects under edit, and the boxes the edit
// modes show. The modes themselves belong to the editing tools.

#include <QErrorMessage>
#include <QGraphicsScene>
#include <QMessageBox>
#include <algorithm>
#include <vector>

#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/tuserprompter.h"
#include "model/tvobj.h"

// Ends edit operations and builds the point lists that the edit modes show. ObjMetrToVec appends
// scene points to editObjs, first the grip frame if asked for and then one list for each object
// whose points can be read, and leaves the frame's size and centre in editEngine. FinishEditOp
// clears those lists with the selection and the grip indices, then signals the end. Messages go to
// the prompter when one is set, otherwise to Qt dialogs.
void MapChild::EditCriticalBox(const QString& text, const QString& title) {
    if (prompter) {
        prompter->Message(TUserPrompter::Icon::Critical, title, text);
        return;
    }
    QMessageBox::critical(this, title, text, QMessageBox::Ok);
}

void MapChild::EditErrorDialog(const QString& text) {
    if (prompter) {
        prompter->Message(TUserPrompter::Icon::Warning, QString(), text);
        return;
    }
    // showMessage returns at once, so the box has to outlive this call and deletes itself when
    // closed.
    auto* message = new QErrorMessage(this);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->showMessage(text);
}

// A negative code is reported first, with told in place of the standard text when it is not empty;
// the clean-up below then runs for success and failure alike.
void MapChild::FinishEditOp(int code, const QString& told) {
    if (code < 0) {
        const QString text = told.isEmpty() ? GetErrorText(code) : told;
        emit changeMode(0);
        EditCriticalBox(text, tr("ТЕРВАН"));
        SendPrompt(tr("Операция  не выполнена"));
    }
    SetViewCursor(Qt::ArrowCursor);
    currentObj = nullptr;
    DropDeletedPicks();
    ClearSelection();
    editObjs.clear();
    inputPoints.clear();
    if (editEngine) {
        editEngine->gripIndex = -1;
        editEngine->vertexIndex = -1;
        // The clipboard entries name their objects and own nothing else.
        editEngine->clipboard.clear();
    }
    gripIndex = -1;
    gripIndex2 = -1;
    multiPick = false;
    pointEntryStarted = false;
    RefreshActiveMap(adminMaps->GetActiveMap());
    // Reset before the signals, so that a slot they call directly already finds no edit running.
    modeEditTask = ModeEditTask::NoEdit;
    emit changeEditMode(0);
    emit EditFinished();
}

bool MapChild::ObjMetrToVec(QVector<TObj*>* objs, bool priz) {
    if (!objs) return false;
    if (priz) {
        TRectD bounds;
        bool first = true;
        for (TObj* obj : *objs) {
            if (!obj) continue;
            if (first)
                bounds = obj->Bounds;
            else
                bounds.Unite(obj->Bounds);
            first = false;
        }
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        MapToScene(bounds.x1, bounds.y1, &x1, &y1);
        MapToScene(bounds.x2, bounds.y2, &x2, &y2);
        // Sorted again after the conversion, as the scene's axes may run against the map's.
        const double left = std::min(x1, x2), right = std::max(x1, x2);
        const double top = std::min(y1, y2), bottom = std::max(y1, y2);
        const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        const double lift = editEngine ? editEngine->MatchingCenz : 40.0;
        // Point 0 is the grip lifted above the frame, and the top middle stands at both 1 and 9 so
        // that one polyline draws stalk and closed frame. With left 0, right 100, top 0, bottom 60
        // and lift 40, point 0 is (50, -40) and point 4 is (100, 60).
        editObjs.append(QVector<QPointF>{QPointF(cx, top - lift), QPointF(cx, top), QPointF(right, top),
                                         QPointF(right, cy), QPointF(right, bottom), QPointF(cx, bottom),
                                         QPointF(left, bottom), QPointF(left, cy), QPointF(left, top),
                                         QPointF(cx, top)});
        if (editEngine) {
            editEngine->frameDX = right - left;
            editEngine->frameDY = top - bottom;
            editEngine->refX = cx;
            editEngine->refY = cy;
        }
    }
    for (TObj* obj : *objs) {
        if (!obj) return false;
        auto* v = dynamic_cast<TVObj*>(obj);
        // A point takes 16 bytes, two doubles, so 48 bytes give three points; an object with no
        // points or a broken length gets no list.
        if (!v || v->MetricLength == 0 || v->MetricLength % 16 != 0) continue;
        // The whole metric is read; a metric that cannot be read whole gives no list.
        std::vector<unsigned char> bytes(v->MetricLength);
        const int read = v->ReadMetric(bytes.data(), int(bytes.size()));
        if (read != int(v->MetricLength)) continue;
        QVector<QPointF> list;
        list.reserve(int(bytes.size() / 16));
        for (size_t i = 0; i + 16 <= bytes.size(); i += 16) {
            double x = 0, y = 0;
            MapToScene(bytecodec::GetF64(&bytes[i]), bytecodec::GetF64(&bytes[i + 8]), &x, &y);
            list.append(QPointF(x, y));
        }
        if (!list.isEmpty()) editObjs.append(list);
    }
    return true;
}

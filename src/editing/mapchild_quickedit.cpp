// The quick-edit menu of a map window and its commands: the point commands of code 15,
// thinning, smoothing and the scale buttons on the scene points, and "Выполнить ",
// which finishes every code the menu serves by its own engine operation.

#include <QGraphicsScene>
#include <QMenu>
#include <memory>

#include "editengine/tmapeditor.h"
#include "editing/editsupport.h"
#include "editing/quickedit.h"
#include "editing/quickeditmenu.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/tvobj.h"

using editsupport::DeletedObjects;
using editsupport::InformationBox;
using editsupport::NonNullObjs;
using editsupport::Prompt;
using editsupport::ResetViewTool;

// Builds the menu and carries out its commands on state held by the window and the engine. The
// point items only set editStep and forget the picked point, while thinning, smoothing and scaling
// change the scene points in editObjs at once and leave the selected objects alone. Those changes
// reach the objects through funcendAct, which picks the engine operation by modeEditTask;
// funccanselAct ends the operation without calling one. The caller owns the returned menu, whose
// entries call slots of the window passed in.
std::unique_ptr<QMenu> BuildQuickEditMenu(MapChild* w) {
    auto menu = std::make_unique<QMenu>();
    struct Item {
        const char* text;
        void (MapChild::*slot)();
        bool separatorAfter;
    };
    // funcendAct must stay the first entry: the loop enables it by position, through `first`, and
    // not by its slot. In a mode other than QwicEditObj only that entry and funccanselAct are
    // enabled.
    const Item items[] = {
        {"Выполнить ", &MapChild::funcendAct, false},
        {"Отменить ", &MapChild::funccanselAct, true},
        {"Вставка точки ", &MapChild::funcinsAct, false},
        {"Удаление точки ", &MapChild::funcdelAct, true},
        {"Продолжить ", &MapChild::funccontAct, true},
        {"Отфильтровать ", &MapChild::funcfilterlAct, false},
        {"Сгладить ", &MapChild::funcfilterSplnAct, true},
        {"Масштаб+ ", &MapChild::funcscaleplusAct, false},
        {"Масштаб- ", &MapChild::funcscaleminusActAct, true},
    };
    const bool lineEdit = w->modeEditTask == ModeEditTask::QwicEditObj;
    bool first = true;
    for (const Item& item : items) {
        QAction* action = menu->addAction(QObject::tr(item.text));
        QObject::connect(action, &QAction::triggered, w, item.slot);
        // Only code 15 edits points; the other codes are finished or cancelled.
        action->setEnabled(lineEdit || first || item.slot == &MapChild::funccanselAct);
        first = false;
        if (item.separatorAfter) menu->addSeparator();
    }
    return menu;
}

void MapChild::ContextMenuQwicEditObj(QPoint globalPos) {
    const std::unique_ptr<QMenu> menu = BuildQuickEditMenu(this);
    // exec blocks until the menu closes and the chosen slot runs inside it, so the menu must live
    // until the call returns.
    menu->exec(globalPos);
}

void MapChild::funcinsAct() {
    // -1 means that no point is picked. Both indexes are reset so that a point picked in an
    // earlier sub-step is not taken for the new one.
    editEngine->vertexIndex = -1;
    gripIndex2 = -1;
    // The sub-steps set by these commands are 1 for cancel, 2 for dragging a point, 3 for
    // deleting, 4 for inserting and 5 for finishing.
    editStep = 4;
    viewport()->setCursor(crossCursor);
    Prompt(this, tr("Вставьте точку "));
}

void MapChild::funcdelAct() {
    editEngine->vertexIndex = -1;
    gripIndex2 = -1;
    editStep = 3;
    viewport()->setCursor(crossCursor);
    Prompt(this, tr("Удалите точку "));
}

void MapChild::funccontAct() {
    editStep = 2;
    editEngine->vertexIndex = -1;
    gripIndex2 = -1;
    viewport()->setCursor(Qt::ArrowCursor);
    Prompt(this, tr("Укажите точку,и перемещайте мышь с нажатой левой кнопкой"));
}

void MapChild::funccanselAct() {
    editStep = 1;
    Prompt(this, tr("Операция не выполнена"));
    FinishEditOp(0);
}

namespace {

// Said when a thinning found every point further from the line than the tolerance
// ("Допуск фильтрации метрики" of the options), in its unit.
void SayNothingThinned(MapChild* w, const QString& unit) {
    InformationBox(w, QObject::tr("Фильтрация не удалила ни одной точки (допуск %1 %2)")
                          .arg(QString::number(w->editEngine->FilteringCenz), unit));
}

}  // namespace

void MapChild::funcfilterlAct() {
    // The edited line is the second list of editObjs, so with fewer than two lists there is
    // nothing to thin.
    if (editObjs.size() < 2) return;
    const int before = int(editObjs[1].size());
    editObjs[1] = quickedit::ThinPoints(editObjs[1], editEngine->FilteringCenz);
    // The indexes referred to the list just replaced, and in a shorter one they could point past
    // its end.
    editEngine->vertexIndex = -1;
    gripIndex2 = -1;
    scene->update();
    // The points are thinned on the screen, so the tolerance is in screen pixels.
    if (int(editObjs[1].size()) == before) SayNothingThinned(this, tr("пикс."));
}

void MapChild::funcfilterSplnAct() {
    if (editObjs.size() < 2) return;
    editObjs[1] = quickedit::SmoothPoints(editObjs[1], editEngine->SmoothingCenz);
    // Unlike thinning, smoothing is not checked for a change in the number of points, and no
    // message is given.
    editEngine->vertexIndex = -1;
    gripIndex2 = -1;
    scene->update();
}

namespace {

void ScaleStep(MapChild* w, bool up) {
    w->editEngine->gripIndex = -1;
    w->gripIndex = -1;
    // The first list is the frame the anchor is computed from. With fewer than nine points no
    // scaling is done, though both grip indexes are already reset.
    if (w->editObjs.isEmpty() || w->editObjs[0].size() < 9) return;
    const QVector<QPointF>& f = w->editObjs[0];
    // x lies midway between points 4 and 6, y midway between 2 and 4. With f[2] = (10, 0), f[4] =
    // (10, 8) and f[6] = (0, 8) the anchor is (5, 4). It is a copy taken before ScaleAll, which
    // changes the list f refers to.
    const QPointF anchor((f[4].x() + f[6].x()) / 2.0, (f[2].y() + f[4].y()) / 2.0);
    w->editEngine->fixedX = anchor.x();
    w->editEngine->fixedY = anchor.y();
    // The step down is the reciprocal of the step up, so one of each restores the size, apart from
    // rounding.
    quickedit::ScaleAll(w->editObjs, anchor, up ? quickedit::kScaleStep : 1.0 / quickedit::kScaleStep);
    w->pointEntryStarted = true;
    w->scene->update();
}

// The view tool's reset blanks status field 0: the success text goes after it.
void FinishDelete(MapChild* w) {
    const QVector<TObj*> live = NonNullObjs(w->selectedObjs);
    bool done = false;
    if (!w->selectedObjs.isEmpty() && !live.isEmpty()) {
        const int result = w->editEngine->DeleteObjs(live);
        // A negative result is an error and nothing is sent to the network. Zero still sends the
        // deleted objects, but shows the box about objects left over and no success text.
        if (result < 0) {
            w->EditErrorDialog(QObject::tr("Операция не выполнена"));
        } else {
            w->sendDeleteObjectNetwork(DeletedObjects(w));
            // Null entries count as objects not deleted: with three selected, one of them null, a
            // positive result gives both this box and the success text.
            if (result == 0 || live.size() < w->selectedObjs.size())
                InformationBox(w, QObject::tr("Удалены не все объекты"));
            done = result > 0;
        }
    }
    w->adminMaps->RecalcExtents();
    w->scene->setSceneRect(w->adminMaps->sceneRect);
    ResetViewTool(w);
    if (done) Prompt(w, QObject::tr("Операция  выполнена"));
    // The outcome has been told above, so the operation ends with 0 even after a failed deletion.
    w->FinishEditOp(0);
}

void PrepareMove(MapChild* w) {
    w->moveNeedsPick = false;
    // An existing selection is kept as it is; GroupFill is used only when there is none.
    if (w->selectedObjs.isEmpty()) editsupport::GroupFill(w);
    w->inputPoints.clear();
    w->editObjs.clear();
    // The lists were emptied just above, so a failure here leaves no points to drag and the
    // operation ends at once.
    if (!w->ObjMetrToVec(&w->selectedObjs, false)) {
        w->FinishEditOp(0);
        return;
    }
    w->pointEntryStarted = false;
    ResetViewTool(w);
    w->viewport()->setCursor(w->crossCursor);
    Prompt(w, QObject::tr("Укажите точку,и перемещайте мышь с нажатой левой кнопкой"));
}

void FinishGrouping(MapChild* w) {
    const QVector<TObj*> live = NonNullObjs(w->selectedObjs);
    if (!w->selectedObjs.isEmpty()) {
        // A null entry makes the whole grouping fail without calling the engine. An empty
        // selection skips both messages and just ends the operation.
        if (live.size() == w->selectedObjs.size()) {
            if (w->editEngine->CreateGroup(live) < 1)
                w->EditErrorDialog(QObject::tr("Операция не выполнена"));
            else
                InformationBox(w, QObject::tr("Группирование выполнено"));
        } else {
            w->EditErrorDialog(QObject::tr("Операция не выполнена"));
        }
    }
    editsupport::EndAfterReset(w, 0);
}

void FinishInsertIntoGroup(MapChild* w) {
    // Returns with the clipboard and the edit mode untouched, so objects can still be selected and
    // the command chosen again.
    if (w->selectedObjs.isEmpty()) return;
    TMapEditor* engine = w->editEngine;
    // The group named by the clipboard, looked up among the window's maps.
    QVector<TObj*> group;
    // The maps are taken as the window holds them now. If the clipboard is empty or its reference
    // no longer resolves, the group stays empty and InsertIntoGroup is still called, its result
    // deciding the message.
    const std::vector<TObj*> maps(w->adminMaps->maps.begin(), w->adminMaps->maps.end());
    if (!engine->clipboard.empty())
        if (TVObj* head = engine->clipboard.front().source.Resolve(maps)) group.append(head);
    const int result = engine->InsertIntoGroup(group, w->selectedObjs);
    if (result < 1)
        w->EditCriticalBox(QObject::tr("Операция не выполнена"), QObject::tr("ТЕРВАН"));
    else
        InformationBox(w, QObject::tr("Вставка в группу выполнена"));
    // Cleared on failure too, so another attempt has to begin with insObjInGroup.
    engine->clipboard.clear();
    ResetViewTool(w);
    if (result >= 1) Prompt(w, QObject::tr("Операция  выполнена"));
    w->FinishEditOp(result);
}

}  // namespace

void MapChild::funcscaleplusAct() { ScaleStep(this, true); }
void MapChild::funcscaleminusActAct() { ScaleStep(this, false); }

void MapChild::funcendAct() {
    editStep = 5;
    TMapEditor* engine = editEngine;
    // The labels are the numeric values of ModeEditTask. A value without a case changes nothing
    // but editStep.
    switch (int(modeEditTask)) {
        case 7:
            FinishDelete(this);
            break;
        case 8:
            PrepareMove(this);
            break;
        case 15: {
            if (selectedObjs.isEmpty()) {
                Prompt(this, tr("Операция не выполнена"));
                FinishEditOp(1);
                break;
            }
            const int result =
                engine->ApplyEditedMetric(selectedObjs, editObjs.size() > 1 ? editObjs[1] : QVector<QPointF>());
            if (result > 0) Prompt(this, tr("Операция  выполнена"));
            FinishEditOp(result);
            // Zero means that the object was left as it was. The text is sent after FinishEditOp,
            // so it is the last one put in the status bar.
            if (result == 0) Prompt(this, tr("Объект не изменен"));
            break;
        }
        case 16: {
            if (selectedObjs.isEmpty()) break;
            const int result = engine->ApplyScaledMetrics(selectedObjs, editObjs);
            // Here zero counts as success, unlike in case 15.
            if (result >= 0) Prompt(this, tr("Операция  выполнена"));
            FinishEditOp(result);
            break;
        }
        case 17:
        case 18: {
            // Both codes share one engine call: thinning passes FilteringCenz and 0, smoothing
            // passes SmoothingCenz and 1.
            const bool thin = modeEditTask == ModeEditTask::FilterObj;
            const int result = engine->FilterObj(selectedObjs, thin ? engine->FilteringCenz : engine->SmoothingCenz,
                                                 thin ? 0 : 1);
            ResetViewTool(this);
            // Zero is a success for smoothing, but for thinning it means that no point was
            // removed, which gets its own message below.
            if (result > 0 || (result == 0 && !thin)) Prompt(this, tr("Операция  выполнена"));
            // The metric is thinned in map units, metres on the ground.
            if (result == 0 && thin) SayNothingThinned(this, tr("м"));
            FinishEditOp(result);
            break;
        }
        case 20:
            FinishGrouping(this);
            break;
        case 26:
            FinishInsertIntoGroup(this);
            break;
        default:
            break;
    }
}

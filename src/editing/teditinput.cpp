/*
 * Turns mouse events on a map window into edit operations, choosing the handler by the number of
 * the window's modeEditTask. Progress between events is kept in the window: selectedObjs holds the
 * objects to work on, inputPoints the entered scene points, and editStep the stage of the
 * operation. Typically one press picks an object and adds its clone, later presses or a drag
 * supply points, and the engine runs on the last point, the release, a double click or a right
 * press. The result then goes to FinishEditOp or EndAfterReset. The pointEntryStarted flag belongs
 * to the caller, which passes it with the events.
 */
#include "editing/teditinput.h"

#include <QGraphicsScene>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>
#include <memory>
#include <vector>

#include "editengine/tmapeditor.h"
#include "editing/editsupport.h"
#include "editing/quickedit.h"
#include "editing/quickeditmenu.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/geometry.h"
#include "model/tmap.h"
#include "model/tuserprompter.h"
#include "model/tvobj.h"

namespace {

// Two points are one when they agree within this in both coordinates.
constexpr double kSamePoint = 1e-12;

// The switches below compare the mode as a plain number, so renumbering ModeEditTask would change
// which handler runs.
int Code(const MapChild* w) { return int(w->modeEditTask); }
void Prompt(MapChild* w, const QString& text) { emit w->SendStatusBar(text, 0); }
void Update(MapChild* w) { w->scene->update(); }
void CrossCursor(MapChild* w) {
    w->viewport()->setCursor(w->crossCursor);
}
QPointF ScenePoint(MapChild* w, const QMouseEvent* e) { return w->mapToScene(e->position().toPoint()); }
// Compares the whole modifier set, so Ctrl with Shift does not count as Ctrl alone.
bool CtrlOnly(const QMouseEvent* e) { return e->modifiers() == Qt::ControlModifier; }

// The cast gives null both for a null object and for one of another type. The helpers below turn
// that into kind none, not grouped or an empty point list, so they accept a null selection entry.
const TVObj* AsVObj(const TObj* obj) {
    return dynamic_cast<const TVObj*>(obj);
}
char KindOf(const TObj* obj) {
    const TVObj* v = AsVObj(obj);
    return v ? v->Kind : char(kKindNone);
}
bool IsGrouped(const TObj* obj) {
    const TVObj* v = AsVObj(obj);
    return v && (v->LinkFlags & (kGroupHead | kGroupMember)) != 0;
}
bool SamePoint(double x1, double y1, double x2, double y2) {
    // Doubles near 1,000,000 lie about 1e-10 apart, so for coordinates that large this tolerance
    // amounts to exact equality.
    return std::fabs(x1 - x2) <= kSamePoint && std::fabs(y1 - y2) <= kSamePoint;
}
std::vector<double> PointsOf(const TObj* obj) {
    const TVObj* v = AsVObj(obj);
    return v ? ReadAllMetric(*v) : std::vector<double>();
}
bool IsClosed(const TObj* obj) {
    const std::vector<double> p = PointsOf(obj);
    // Four numbers are two points, so a lone point does not count as closed although it is its own
    // first and last point.
    return p.size() >= 4 && SamePoint(p[0], p[1], p[p.size() - 2], p[p.size() - 1]);
}
// Whether an end of a meets an end of b.
bool EndsMeet(const TObj* a, const TObj* b) {
    // Lines may run in either direction, so both ends of a are compared with both ends of b; an
    // object without points meets nothing.
    const std::vector<double> p = PointsOf(a), q = PointsOf(b);
    if (p.size() < 2 || q.size() < 2) return false;
    const double pe[2][2] = {{p[0], p[1]}, {p[p.size() - 2], p[p.size() - 1]}};
    const double qe[2][2] = {{q[0], q[1]}, {q[q.size() - 2], q[q.size() - 1]}};
    for (const auto& u : pe)
        for (const auto& v : qe)
            if (SamePoint(u[0], u[1], v[0], v[1])) return true;
    return false;
}
// Whether the outlines of two areas cross; the list of crossings grows as needed.
bool Cross(const TObj* a, const TObj* b) {
    const TVObj* u = AsVObj(a);
    const TVObj* v = AsVObj(b);
    if (!u || !v) return false;
    std::vector<TPolylineCrossing> crossings;
    // Either a nonzero answer or a filled list counts as a crossing.
    return u->Intersections(*v, crossings) || !crossings.empty();
}

// Entries of selectedObjs can be null when their objects are gone. Comparing the size of this list
// with that of the selection tells whether objects were lost, as PressUngroup and the release of a
// move do.
QVector<TObj*> Live(const MapChild* w) {
    QVector<TObj*> live;
    for (TObj* obj : w->selectedObjs)
        if (obj) live.append(obj);
    return live;
}

// Dereferences obj, so callers test currentObj first. The clone is appended, so repeated picks
// pile up unless the selection is cleared between them.
void AddCopy(MapChild* w, const TObj* obj) {
    w->selectedObjs.append(obj->Clone());
}

using editsupport::ResetViewTool;

using editsupport::EndAfterReset;

// "Operation done": the success text for an answer above 0.
void Done(MapChild* w, int result) {
    // An answer of 0 or less prints nothing here; the callers still pass it on to FinishEditOp.
    if (result > 0) Prompt(w, QObject::tr("Операция  выполнена"));
}

// The answer to a union of areas. The engine answers 1 also when no outline held both
// areas and nothing changed (its journal did not grow); that is said as a failure, not
// as "operation done".
void ReportUnion(MapChild* w, int result, int recordsBefore) {
    if (result < 0) return;
    if (w->editEngine->JournalSize() == recordsBefore)
        Prompt(w, QObject::tr("Операция  не выполнена"));
    else
        Prompt(w, QObject::tr("Операция  выполнена"));
}

int UniteAndReport(MapChild* w) {
    // Taken before the call, because ReportUnion compares it with the journal size afterwards.
    const int records = w->editEngine->JournalSize();
    const int result = w->editEngine->UniteAreas(w->selectedObjs, w->inputPoints);
    ReportUnion(w, result, records);
    return result;
}

void InformationBox(MapChild* w, const QString& text) {
    // When a prompter is set it takes the message and the modal Qt box is not opened; AskContinue
    // branches the same way.
    if (w->prompter) {
        w->prompter->Message(TUserPrompter::Icon::Information, QObject::tr("ТЕРВАН"), text);
        return;
    }
    QMessageBox::information(w, QObject::tr("ТЕРВАН"), text, QMessageBox::Ok);
}

// The question of code 24, without a parent window: "Нет" is the default and the escape.
bool AskContinue(MapChild* w) {
    const QString title = QObject::tr("Подтвердите");
    const QString text = QObject::tr("Продолжить ввод точек пересечения ?");
    if (w->prompter) return w->prompter->Ask(title, text);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No);
    box.setIcon(QMessageBox::Warning);
    box.button(QMessageBox::Yes)->setText(QObject::tr("Да"));
    box.button(QMessageBox::No)->setText(QObject::tr("Нет"));
    // Enter and Escape both give No, which ends the point entry in PressCrossPoint, so going on
    // needs a deliberate Yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// The double-click end of codes 19 and 29: the line operation over the picked points,
// which needs two of them at least (fewer end the operation with -1).
void EndLineOperation(MapChild* w,
                      int (TMapEditor::*operation)(const TMapEditor::Selection&, TMapEditor::Points)) {
    if (w->inputPoints.size() <= 1) {
        w->FinishEditOp(-1);
        return;
    }
    TMapEditor* engine = w->editEngine;
    // The member pointer lets one function serve both SplitLine and ExtendLine. Qt reports the
    // first click of a double click as an ordinary press, so the points come from the press
    // handlers and the double click adds none.
    const int result = (engine->*operation)(w->selectedObjs, w->inputPoints);
    Done(w, result);
    w->FinishEditOp(result);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Hooks of later tools

void TEditInput::QuickEditMenu(MapChild* window, QPoint globalPos) {
    // Run as the other edit menus are, so that one hook answers them all.
    const std::unique_ptr<QMenu> menu = BuildQuickEditMenu(window);
    // The menu is owned here and deleted on return, so nothing may keep a pointer to it or its
    // actions after RunMenu.
    RunMenu(menu.get(), globalPos);
}
void TEditInput::EditCharacteristics(MapChild* window, TObj* object) {
    window->EditObjSemantics(object);
}
void TEditInput::PasteAtPoint(MapChild* window, QPointF point) {
    window->PasteAtPoint(point);
}
void TEditInput::InsertShablonAt(MapChild* window, QPointF point) {
    window->InsertShablonAt(point);
}

// ---------------------------------------------------------------------------------------
// Press

void TEditInput::EditMousePress(MapChild* w, QMouseEvent* event, bool* pointEntryStarted,
                                bool* taskRectDragging) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = ScenePoint(w, event);
    // Both are set before the dispatch because handlers such as the paste and the crossing point
    // read pressPoint. A move drag then advances pressPoint, while editPressPoint keeps the place
    // of the press.
    w->pressPoint = p;
    w->editPressPoint = p;
    switch (Code(w)) {
        case 1:
            PressModify(w, pointEntryStarted);
            break;
        case 2:
            PressTurn(w, p, pointEntryStarted, taskRectDragging);
            break;
        case 7:
        case 26:
            // With Ctrl alone the view tool has already toggled the object.
            if (w->currentObj && !CtrlOnly(event)) AddCopy(w, w->currentObj.get());
            break;
        case 8:
            PressMove(w, p, pointEntryStarted);
            break;
        case 15:
        case 16:
            QuickEditPress(w, p, pointEntryStarted);
            break;
        case 17:
        case 18:
            // The group test comes before the copy, so a refused member does not enter the
            // selection. The points are cleared but the selection is not, so another press adds a
            // further copy.
            if (!w->currentObj) break;
            w->inputPoints.clear();
            if (IsGrouped(w->currentObj.get())) {
                EndAfterReset(w, kErrGroupMember);
                break;
            }
            AddCopy(w, w->currentObj.get());
            break;
        case 21:
            PressUngroup(w);
            break;
        case 25:
            // Unlike the picks above, this hands over the current object itself, not a clone, and
            // leaves selectedObjs alone.
            if (w->currentObj) EditCharacteristics(w, w->currentObj.get());
            break;
        case 28:
            // Nothing here leaves the mode, so a further press can paste again until the right
            // press ends it. Code 31 is handled the same way.
            PasteAtPoint(w, w->pressPoint);
            break;
        case 31:
            InsertShablonAt(w, w->pressPoint);
            break;
        case 12:
        case 19:
            PressDivide(w, p);
            break;
        case 13:
            PressJoin(w);
            break;
        case 14:
            // Points of the connecting trajectory are just collected; EndJoinTrajectory uses them
            // at the double click or right press.
            w->inputPoints.append(p);
            Update(w);
            break;
        case 22:
            PressReplaceSection(w, p, pointEntryStarted);
            break;
        case 23:
            PressReplaceByTrajectory(w, p, pointEntryStarted);
            break;
        case 24:
            PressCrossPoint(w);
            break;
        case 29:
        case 30:
            PressExtendShorten(w, p, pointEntryStarted);
            break;
        default:
            break;
    }
}

void TEditInput::PressModify(MapChild* w, bool* pointEntryStarted) {
    // The first press picks an object and loads its vertices; once the selection is filled, a
    // press just arms the drag for EditMouseMove. editStep decides what follows: 2 drags a vertex,
    // 3 removes the nearest one at release, 4 inserts one, 1 gives the edit up and 5 writes it.
    if (!w->selectedObjs.isEmpty()) {
        *pointEntryStarted = true;
        return;
    }
    if (!w->currentObj) return;
    if (IsGrouped(w->currentObj.get())) {
        EndAfterReset(w, kErrGroupMember);
        return;
    }
    w->inputPoints.clear();
    AddCopy(w, w->currentObj.get());
    const std::vector<double> xy = PointsOf(w->selectedObjs.last());
    // The points keep their order, so an index in inputPoints is also the vertex number in the
    // list that ApplyEditedMetric receives. The i + 1 bound drops an unpaired last number and
    // copes with an empty list, where size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        double x = 0, y = 0;
        w->MapToScene(xy[i], xy[i + 1], &x, &y);
        w->inputPoints.append(QPointF(x, y));
    }
    if (w->inputPoints.isEmpty()) {
        EndAfterReset(w, kErrReadFile);
        return;
    }
    ResetViewTool(w);
    *pointEntryStarted = false;
    w->editStep = 2;
    // -1 means that no vertex is held, so the first move of the next drag looks for the nearest
    // one.
    w->editEngine->gripIndex = -1;
    w->editEngine->vertexIndex = -1;
    CrossCursor(w);
    Prompt(w, QObject::tr("Укажите точку метрики и перемещайте мышь с нажатой левой клавишей"));
    Update(w);
}

// Takes two presses: the first picks and prepares the object, the second sets the centre of the
// turn and starts the drag.
void TEditInput::PressTurn(MapChild* w, QPointF p, bool* pointEntryStarted, bool* taskRectDragging) {
    if (!w->selectedObjs.isEmpty()) {
        // Index 0 is the centre, 1 the previous mouse position and 2 the current one. They are
        // appended, so inputPoints has to be empty here, or the centre would be an old point.
        w->inputPoints << p << p << p;
        w->pressPoint = p;
        *pointEntryStarted = true;
        return;
    }
    if (!w->currentObj) return;
    if (IsGrouped(w->currentObj.get())) {
        EndAfterReset(w, kErrGroupMember);
        return;
    }
    AddCopy(w, w->currentObj.get());
    *taskRectDragging = false;
    *pointEntryStarted = false;
    w->inputPoints.clear();
    // The move handler turns whatever editObjs holds as the preview, so outlines of an earlier
    // operation are dropped before the new object is converted.
    w->editObjs.clear();
    if (!w->ObjMetrToVec(&w->selectedObjs, false)) {
        EndAfterReset(w, 0);
        return;
    }
    ResetViewTool(w);
    CrossCursor(w);
    Prompt(w, QObject::tr("Укажите точку и перемещайте мышь с нажатой левой кнопкой"));
}

// While moveNeedsPick is set, presses collect copies and no drag starts. Once it is clear, a press
// starts the drag and leaves the selection as it is.
void TEditInput::PressMove(MapChild* w, QPointF p, bool* pointEntryStarted) {
    if (w->moveNeedsPick) {
        if (w->currentObj) {
            AddCopy(w, w->currentObj.get());
            // The drag is armed from the quick-edit menu, which the prompt names.
            Prompt(w, QObject::tr("Укажите объект или правой кнопкой мыши выберите \"Выполнить\""));
        }
        return;
    }
    // Index 0 keeps the start and index 1 is overwritten with the end at release. The release
    // reads these two indexes, so the list has to be empty before this line.
    w->inputPoints << p << p;
    w->pressPoint = p;
    *pointEntryStarted = true;
}

void TEditInput::PressUngroup(MapChild* w) {
    if (!w->currentObj) return;
    AddCopy(w, w->currentObj.get());
    const QVector<TObj*> live = Live(w);
    int result = 0;
    // One null entry is enough to refuse the whole operation, so a partly lost group is not taken
    // apart; result then stays 0.
    if (live.size() == w->selectedObjs.size()) {
        result = w->editEngine->Ungroup(live);
        if (result < 1)
            w->EditErrorDialog(QObject::tr("Операция не выполнена"));
        else
            InformationBox(w, QObject::tr("Разруппирование выполнено"));
    } else {
        w->EditErrorDialog(QObject::tr("Операция не выполнена"));
    }
    EndAfterReset(w, result);
}

// Serves the one-point split of a line (code 12) and the split by a trajectory (code 19). The
// first press picks the object, and its kind decides the way: a line or an area goes on to point
// entry, another kind ends with an error.
void TEditInput::PressDivide(MapChild* w, QPointF p) {
    if (w->selectedObjs.isEmpty()) {
        if (!w->currentObj) return;
        if (IsGrouped(w->currentObj.get())) {
            EndAfterReset(w, kErrGroupMember);
            return;
        }
        w->ClearSelection();
        w->inputPoints.clear();
        AddCopy(w, w->currentObj.get());
        const char kind = KindOf(w->selectedObjs.first());
        if (kind == kKindLine) {
            ResetViewTool(w);
            CrossCursor(w);
            Prompt(w, QObject::tr("Введите точку деления"));
        } else if (kind == kKindArea) {
            ResetViewTool(w);
            CrossCursor(w);
            // From here on presses are dispatched under the new mode, so the points for an area do
            // not run into the one-point branch below.
            w->modeEditTask = ModeEditTask::ClipLineTraject;
            Prompt(w, QObject::tr("Введите траекторию деления"));
        } else {
            EndAfterReset(w, kErrObjectKind);
        }
        return;
    }
    w->inputPoints.append(p);
    // One point is enough here, so the engine runs at once; otherwise points gather until the
    // double click or the right press.
    if (Code(w) == 12) {
        const int result = w->editEngine->SplitLine(w->selectedObjs, w->inputPoints);
        Done(w, result);
        w->FinishEditOp(result);
        return;
    }
    Update(w);
}

// Has three successful ways on. Two areas, or two closed lines, whose outlines cross are united at
// once; two open lines with a common end are joined at once; other pairs of the same sort go on to
// a connecting trajectory.
void TEditInput::PressJoin(MapChild* w) {
    if (w->selectedObjs.size() < 2) return;
    TObj* first = w->selectedObjs[0];
    TObj* second = w->selectedObjs[1];
    if (!first || !second) return;
    if (IsGrouped(first) || IsGrouped(second)) {
        EndAfterReset(w, kErrGroupMember);
        return;
    }
    w->inputPoints.clear();
    const char k1 = KindOf(first), k2 = KindOf(second);
    const bool lines = k1 == kKindLine && k2 == kKindLine;
    const bool areas = k1 == kKindArea && k2 == kKindArea;
    if (!lines && !areas) {
        w->EditCriticalBox(QObject::tr("Не выполнено,объекты не контурные"), QObject::tr("ТЕРВАН"));
        EndAfterReset(w, 1);
        return;
    }
    bool asAreas = areas;
    if (lines) {
        const bool firstClosed = IsClosed(first), secondClosed = IsClosed(second);
        if (firstClosed != secondClosed) {
            w->EditCriticalBox(QObject::tr("Не выполнено,один линейный объект замкнут"),
                               QObject::tr("ТЕРВАН"));
            EndAfterReset(w, 1);
            return;
        }
        // Both lines are known to be equally closed or open here, so the first one stands for
        // both. Closed lines are treated as areas from now on.
        asAreas = firstClosed;
        if (!asAreas && EndsMeet(first, second)) {
            // inputPoints was emptied above, so the engine gets no connecting points.
            const int result = w->editEngine->JoinLines(w->selectedObjs, w->inputPoints);
            // The view tool's reset blanks the prompt: it goes first, the message after.
            ResetViewTool(w);
            Done(w, result);
            w->FinishEditOp(result);
            return;
        }
    }
    if (asAreas && Cross(first, second)) {
        const int records = w->editEngine->JournalSize();
        const int result = w->editEngine->UniteAreas(w->selectedObjs, w->inputPoints);
        // The view tool's reset blanks the prompt: it goes first, the answer after.
        ResetViewTool(w);
        ReportUnion(w, result, records);
        w->FinishEditOp(result);
        return;
    }
    // The two do not meet: a connecting trajectory is entered.
    ResetViewTool(w);
    // With the mode changed, the next press counts as trajectory input instead of repeating this
    // choice.
    w->modeEditTask = ModeEditTask::ConLineTraject;
    CrossCursor(w);
    w->inputPoints.clear();
    Prompt(w, QObject::tr("Введите траекторию"));
}

void TEditInput::EndJoinTrajectory(MapChild* w, bool rightButton) {
    // An input that cannot be joined is refused with its reason: a bridge of fewer than
    // three points, or objects gone meanwhile, is no file error.
    int result = 0;
    // Time has passed since the objects were chosen, so the selection is tested again. The
    // refusals in this function leave result at 0.
    if (w->selectedObjs.size() < 2 || !w->selectedObjs[0] || !w->selectedObjs[1]) {
        w->EditErrorDialog(QObject::tr("Операция не выполнена"));
    } else if (w->inputPoints.size() <= 2) {
        w->EditCriticalBox(QObject::tr("Не выполнено,в траектории меньше трех точек"), QObject::tr("ТЕРВАН"));
    } else {
        TObj* first = w->selectedObjs[0];
        TObj* second = w->selectedObjs[1];
        const char k1 = KindOf(first), k2 = KindOf(second);
        TMapEditor* engine = w->editEngine;
        if (k1 == kKindArea && k2 == kKindArea) {
            result = UniteAndReport(w);
        } else if (k1 == kKindLine && k2 == kKindLine) {
            // A double click joins two lines as lines, closed or not. A right press does so when
            // the first is open; if the first is closed, a closed second is united with it as an
            // area and an open one is refused.
            if (!rightButton || !IsClosed(first)) {
                result = engine->JoinLines(w->selectedObjs, w->inputPoints);
                Done(w, result);
            } else if (IsClosed(second)) {
                result = UniteAndReport(w);
            } else {
                w->EditCriticalBox(QObject::tr("Не выполнено,один линейный объект замкнут"), QObject::tr("ТЕРВАН"));
            }
        } else {
            w->EditCriticalBox(QObject::tr("Не выполнено,объекты не контурные"), QObject::tr("ТЕРВАН"));
        }
    }
    w->FinishEditOp(result);
}

// pointEntryStarted separates the press that completed the pair of objects from the presses that
// give points. A null entry passes the group test, since IsGrouped answers false for it.
void TEditInput::PressReplaceSection(MapChild* w, QPointF p, bool* pointEntryStarted) {
    if (w->selectedObjs.size() < 2) return;
    if (IsGrouped(w->selectedObjs[0]) || IsGrouped(w->selectedObjs[1])) {
        EndAfterReset(w, kErrGroupMember);
        return;
    }
    if (!*pointEntryStarted) {
        // The press that picked the second object starts the point entry.
        ResetViewTool(w);
        CrossCursor(w);
        w->inputPoints.clear();
        *pointEntryStarted = true;
        Prompt(w, QObject::tr("Введите начальную и конечную точку участка"));
        return;
    }
    w->inputPoints.append(p);
    Update(w);
    if (w->inputPoints.size() == 2) Prompt(w, QObject::tr("Введите дополнительную точку участка "));
    // The points come in the order start, end, additional point, and the third one runs the
    // operation.
    if (w->inputPoints.size() >= 3) {
        const int result = w->editEngine->ReplaceSection(w->selectedObjs, w->inputPoints);
        if (result == 1) Prompt(w, QObject::tr("Операция  выполнена"));
        w->FinishEditOp(result);
    }
}

// Runs as pick, trajectory, closing point. Left presses after the pick add trajectory points; the
// right press sets editStep to 2, and the next left press adds the additional point and starts the
// replacement.
void TEditInput::PressReplaceByTrajectory(MapChild* w, QPointF p, bool* pointEntryStarted) {
    if (!w->currentObj) return;
    if (!*pointEntryStarted) {
        if (IsGrouped(w->currentObj.get())) {
            EndAfterReset(w, kErrGroupMember);
            return;
        }
        AddCopy(w, w->currentObj.get());
        ResetViewTool(w);
        Prompt(w, QObject::tr("Введите траекторию замены"));
        CrossCursor(w);
        *pointEntryStarted = true;
        return;
    }
    w->inputPoints.append(p);
    if (w->editStep != 2) {
        Update(w);
        return;
    }
    Prompt(w, QObject::tr("Выполнение"));
    // If the selection has been emptied since the pick, the mode is left without calling the
    // engine.
    if (!w->selectedObjs.isEmpty()) {
        const int result = w->editEngine->ReplaceByTrajectory(w->selectedObjs, w->inputPoints);
        Done(w, result);
        w->FinishEditOp(result);
        return;
    }
    Prompt(w, QObject::tr("Операция  не выполнена"));
    w->setEditMode(ModeEditTask::NoEdit);
    w->EditErrorDialog(QObject::tr("Операция не выполнена не выбран объект"));
}

void TEditInput::PressCrossPoint(MapChild* w) {
    w->viewport()->setCursor(Qt::ArrowCursor);
    TObj* target = w->adminMaps->GetActiveVectorMap();
    // The active map may be absent or of another type; in both cases the cast gives null and the
    // mode is left.
    auto* map = dynamic_cast<TMap*>(target);
    if (!map) {
        w->EditCriticalBox(QObject::tr("Не выбрана активная карта"), QString());
        w->modeEditTask = ModeEditTask::NoEdit;
        emit w->changeEditMode(0);
        return;
    }
    // A positive answer means success, 0 a point outside the map, and a negative one is an error
    // code for GetErrorText.
    const int result = w->editEngine->AddCrossPoint(map, w->pressPoint, w->reliefMatrices);
    if (result > 0) {
        Prompt(w, QObject::tr("Операция  выполнена"));
        w->RefreshActiveMap(target);
    } else if (result == 0) {
        w->EditCriticalBox(QObject::tr("Точка за пределами карты"), QString());
    } else {
        w->EditCriticalBox(GetErrorText(result), QString());
    }
    // Yes keeps the mode, so the next press tries another point, also after a failure. No finishes
    // with 1 whatever the last answer was, as its outcome has been reported already.
    if (AskContinue(w)) {
        CrossCursor(w);
        Prompt(w, QObject::tr("Укажите точку пересечения"));
        return;
    }
    w->FinishEditOp(1);
}

// The first press picks a line and the second marks the end that changes. Code 29 then collects
// trajectory points until the double click, while code 30 runs on the third press.
void TEditInput::PressExtendShorten(MapChild* w, QPointF p, bool* pointEntryStarted) {
    if (w->selectedObjs.isEmpty()) {
        if (!w->currentObj) return;
        if (KindOf(w->currentObj.get()) != kKindLine) {
            EndAfterReset(w, kErrObjectKind);
            return;
        }
        if (IsGrouped(w->currentObj.get())) {
            EndAfterReset(w, kErrGroupMember);
            return;
        }
        w->ClearSelection();
        w->inputPoints.clear();
        AddCopy(w, w->currentObj.get());
        ResetViewTool(w);
        Prompt(w, QObject::tr("Укажите конец объекта, который изменяется "));
        CrossCursor(w);
        *pointEntryStarted = false;
        return;
    }
    w->inputPoints.append(p);
    if (!*pointEntryStarted) {
        // This point marks the end of the line that changes.
        *pointEntryStarted = true;
        if (Code(w) == 29) {
            Prompt(w, QObject::tr("Введите траекторию удлинения"));
        } else {
            Prompt(w, QObject::tr("Введите точку укорочения"));
            Update(w);
        }
        return;
    }
    if (Code(w) == 29) {
        Update(w);
        return;
    }
    // Point 0 is the marked end and point 1 the place of shortening, so the engine needs both.
    if (w->inputPoints.size() >= 2) {
        const int result = w->editEngine->ShortenLine(w->selectedObjs, w->inputPoints);
        Done(w, result);
        w->FinishEditOp(result);
    }
}

// ---------------------------------------------------------------------------------------
// Move and release

void TEditInput::EditMouseMove(MapChild* w, QMouseEvent* event, bool, bool pointEntryStarted) {
    if (!pointEntryStarted) return;
    const QPointF p = ScenePoint(w, event);
    switch (Code(w)) {
        case 1: {
            if (w->editStep != 2 || w->inputPoints.isEmpty()) return;
            TMapEditor* engine = w->editEngine;
            // The vertex is chosen once per drag and kept until the release clears gripIndex. A
            // new search on later moves could jump to another vertex as the mouse passes it.
            if (engine->gripIndex < 0) {
                int index = -1;
                double distance = 0;
                TMapEditor::FindNearestVertex(w->inputPoints, p, index, distance);
                engine->gripIndex = index;
            }
            if (engine->gripIndex >= 0 && engine->gripIndex < w->inputPoints.size())
                w->inputPoints[engine->gripIndex] = p;
            Update(w);
            break;
        }
        case 2: {
            if (w->inputPoints.size() < 3) return;
            QVector<QPointF>& in = w->inputPoints;
            in[2] = p;
            const QPointF c = in[0];
            // The angle is the change of direction since the last move. With centre (0,0),
            // previous (10,0) and current (0,10) it is a quarter turn, s is 1 and k is 0, and an
            // outline point (5,0) goes to (0,5). On the first move the previous position is the
            // centre itself, where atan2(0, 0) gives 0, so that step counts from the x axis.
            const double angle = std::atan2(in[2].y() - c.y(), in[2].x() - c.x()) -
                                 std::atan2(in[1].y() - c.y(), in[1].x() - c.x());
            const double s = std::sin(angle), k = std::cos(angle);
            for (QVector<QPointF>& list : w->editObjs)
                for (QPointF& q : list) {
                    const double u = q.x() - c.x(), v = q.y() - c.y();
                    q = QPointF(u * k - v * s + c.x(), v * k + u * s + c.y());
                }
            // Becomes the previous position. Without this the next move would add the angle
            // already applied to outlines that are already turned.
            in[1] = p;
            Update(w);
            break;
        }
        case 15:
        case 16:
            QuickEditMove(w, p);
            break;
        case 8: {
            // The outlines are shifted in place, so the step is taken from the last position and
            // not from the start: a drag from x 100 through 103 to 110 adds 3 and then 7, together
            // 10.
            const QPointF d = p - w->pressPoint;
            for (QVector<QPointF>& list : w->editObjs)
                for (QPointF& q : list) q += d;
            w->pressPoint = p;
            Update(w);
            break;
        }
        default:
            break;
    }
}

// A turn or a move is completed here when pointEntryStarted is set, so the release after a press
// that merely picked an object has no effect. A vertex edit does not look at the flag and follows
// editStep.
void TEditInput::EditMouseRelease(MapChild* w, QMouseEvent* event, bool* pointEntryStarted, bool*) {
    const QPointF p = ScenePoint(w, event);
    switch (Code(w)) {
        case 1: {
            *pointEntryStarted = false;
            TMapEditor* engine = w->editEngine;
            if (w->editStep == 3) {
                int index = -1;
                double distance = 0;
                TMapEditor::FindNearestVertex(w->inputPoints, p, index, distance);
                // An index still at -1 or out of range removes nothing.
                if (index >= 0 && index < w->inputPoints.size()) w->inputPoints.remove(index);
            } else if (w->editStep == 4) {
                double x = 0, y = 0;
                int index = -1;
                TMapEditor::InsertVertex(w->inputPoints, p, x, y, index);
                // The release point itself goes in, not its foot on the segment.
                if (index >= 0) {
                    // With index 1 the point becomes vertex 2 and the old vertex 2 moves up to 3;
                    // vertexIndex then names the new vertex.
                    w->inputPoints.insert(index + 1, p);
                    engine->vertexIndex = index + 1;
                }
            } else {
                // Lets go of the vertex, so the next drag chooses again.
                engine->gripIndex = -1;
            }
            Update(w);
            break;
        }
        case 2: {
            if (!*pointEntryStarted) return;
            *pointEntryStarted = false;
            if (w->inputPoints.size() < 3) {
                w->FinishEditOp(0);
                return;
            }
            // The angle the preview showed, given to the engine as it is: a drag that
            // ends level turns by 0 or by a half turn, as drawn.
            const QPointF c = w->inputPoints[0], e = w->inputPoints[2];
            if (e == c) {
                // A click without a drag turns nothing: nothing is written and the
                // selection waits for the drag.
                w->inputPoints.clear();
                Prompt(w, QObject::tr("Укажите точку и перемещайте мышь с нажатой левой кнопкой"));
                return;
            }
            // The preview steps add up to this direction, apart from whole turns, because the
            // first one counted from the x axis. Centre (0,0) and last position (0,10) give a
            // quarter turn, as drawn.
            const double angle = std::atan2(e.y() - c.y(), e.x() - c.x());
            const int result = w->editEngine->RotateObjs(w->selectedObjs, c, angle);
            Done(w, result);
            w->FinishEditOp(result);
            break;
        }
        case 15:
        case 16:
            if (*pointEntryStarted) QuickEditRelease(w, p, pointEntryStarted);
            break;
        case 8: {
            if (!*pointEntryStarted) return;
            *pointEntryStarted = false;
            // pressPoint follows the drag, so equality with the start means that the mouse did not
            // move or came back to where it began.
            if (w->inputPoints.size() > 1 && w->pressPoint == w->inputPoints[0]) {
                // A click without a drag moves nothing: nothing is written and the
                // prepared selection waits for the drag.
                w->inputPoints.clear();
                Prompt(w, QObject::tr("Укажите точку,и перемещайте мышь с нажатой левой кнопкой"));
                return;
            }
            // The selection may have lost its objects since the move was prepared (their
            // layer deleted or cleared, their map removed): nothing is moved, and the
            // user is told so, not given a file error.
            const QVector<TObj*> live = Live(w);
            int result = 0;
            if (w->inputPoints.size() > 1) {
                // The end is the last position the move handler saw, not the release point, so the
                // shift matches the preview.
                w->inputPoints[1] = w->pressPoint;
                if (live.isEmpty()) {
                    w->EditErrorDialog(QObject::tr("Операция не выполнена"));
                } else {
                    // Null entries are left out and the remaining objects still move, unlike
                    // PressUngroup, which refuses the whole selection.
                    result = w->editEngine->MoveObjs(live, w->inputPoints);
                    if (result < 1) {
                        w->EditErrorDialog(QObject::tr("Операция не выполнена"));
                    } else {
                        Done(w, result);
                        if (live.size() < w->selectedObjs.size())
                            w->EditErrorDialog(QObject::tr("Перемещены не все объекты"));
                    }
                }
            }
            w->FinishEditOp(result);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------
// Double click and right press

void TEditInput::EndModify(MapChild* w, bool* pointEntryStarted) {
    // Acts on steps 1 and 5 alone; in the other steps a double click or right press leaves the
    // edit open.
    if (w->editStep == 1) {
        Prompt(w, QObject::tr("Операция не выполнена"));
        w->FinishEditOp(0);
    } else if (w->editStep == 5) {
        *pointEntryStarted = false;
        if (w->selectedObjs.isEmpty()) {
            Prompt(w, QObject::tr("Операция не выполнена"));
            w->FinishEditOp(0);
            return;
        }
        const int result = w->editEngine->ApplyEditedMetric(w->selectedObjs, w->inputPoints);
        Done(w, result);
        w->FinishEditOp(result);
        // Set after FinishEditOp, so that this text is the last one sent to the status bar.
        if (result == 0) Prompt(w, QObject::tr("Объект не изменен"));
    }
}

void TEditInput::EditMouseDoubleClick(MapChild* w, QMouseEvent*, bool* pointEntryStarted) {
    // These operations take an open number of points, so a separate gesture has to end them. The
    // position of the double click is not read.
    switch (Code(w)) {
        case 1:
            EndModify(w, pointEntryStarted);
            break;
        case 19:
            EndLineOperation(w, &TMapEditor::SplitLine);
            break;
        case 14:
            EndJoinTrajectory(w, false);
            break;
        case 29:
            EndLineOperation(w, &TMapEditor::ExtendLine);
            break;
        default:
            break;
    }
}

void TEditInput::EditMouseRightPress(MapChild* w, QMouseEvent* event, bool* pointEntryStarted) {
    w->pressPoint = ScenePoint(w, event);
    const QPoint global = event->globalPosition().toPoint();
    const int code = Code(w);
    if (!w->selectedObjs.isEmpty()) {
        // Shown before EndModify runs below, which acts on the editStep it finds after the menu.
        if (code == 1) w->ContextMenuPoint(global);
        switch (code) {
            case 7:
            case 8:
            case 15:
            case 16:
            case 17:
            case 18:
            case 20:
            case 26:
                QuickEditMenu(w, global);
                break;
            default:
                break;
        }
    }
    // The menu may have ended the operation.
    switch (int(w->modeEditTask)) {
        case 1:
            EndModify(w, pointEntryStarted);
            break;
        case 19: {
            // The right press adds no point of its own; the split uses those of the left presses.
            const int result = w->editEngine->SplitLine(w->selectedObjs, w->inputPoints);
            Done(w, result);
            w->FinishEditOp(result);
            break;
        }
        case 14:
            EndJoinTrajectory(w, true);
            break;
        case 23:
            // Before the object is picked the flag is not set and the right press changes nothing
            // here. Afterwards editStep 2 makes the next left press the closing one in
            // PressReplaceByTrajectory.
            if (*pointEntryStarted) {
                w->editStep = 2;
                Prompt(w, QObject::tr("Укажите дополнительную точу на объекте"));
            }
            break;
        case 28:
            // Pasted objects may lie outside the old extents, so these are computed again before
            // the scene takes its rectangle from them.
            w->adminMaps->RecalcExtents();
            w->scene->setSceneRect(w->adminMaps->sceneRect);
            w->editEngine->clipboard.clear();
            EndAfterReset(w, 1);
            break;
        case 31:
            // Ends like the paste above, but leaves the clipboard as it is.
            w->adminMaps->RecalcExtents();
            w->scene->setSceneRect(w->adminMaps->sceneRect);
            EndAfterReset(w, 1);
            break;
        default:
            break;
    }
}

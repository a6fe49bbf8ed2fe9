// Mouse and key input of the map window: what the window does itself (Shift panning, the
// view tools, rubber bands, zoom keys, the cursor read-out) and the fixed order in which
// it hands each event on to the task and edit handlers.

#include <QErrorMessage>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/tvobj.h"

namespace {

// A zoom-in drag must exceed this in both directions to zoom into the rectangle.
constexpr double kZoomDragMinimum = 40.0;
// How far a zoom key moves the cursor when it grows or shrinks an input square.
constexpr int kInputSquareStep = 2;
// Group head and group member bits of an object's group byte.
constexpr uint8_t kGroupBits = 0x80 | 0x40;

bool ShiftOnly(const QInputEvent* event) { return event->modifiers() == Qt::ShiftModifier; }
bool CtrlOnly(const QInputEvent* event) { return event->modifiers() == Qt::ControlModifier; }

int ObjectNumber(const TObj* obj) {
    const auto* v = dynamic_cast<const TVObj*>(obj);
    return v ? v->Number : -1;
}

// Two copies of the same object of a map: of one layer, with one number. The numbers
// go by sheet, so in a region the sheets share them.
bool SameObject(const TObj* a, const TObj* b) {
    return a && b && a->Parent == b->Parent && ObjectNumber(a) == ObjectNumber(b) && ObjectNumber(a) > 0;
}

bool IsGroupObject(const TObj* obj) {
    const auto* v = dynamic_cast<const TVObj*>(obj);
    return v && (v->LinkFlags & kGroupBits) != 0;
}

// The square about the rectangle's centre whose half side is d.
QRectF SquareAbout(const QRectF& rect, double d) {
    const QPointF c = rect.center();
    return QRectF(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
}

}  // namespace

// Hand-on points: each skips its step when no handler of its kind is installed.

void MapChild::TaskMousePress(QMouseEvent* event) {
    if (RegionOutlinePress(event, false)) return;
    if (RouteTaskPress(event, false)) return;
    if (taskInput_) taskInput_->TaskMousePress(this, event);
}
void MapChild::TaskMouseRightPress(QMouseEvent* event) {
    if (RegionOutlinePress(event, true)) return;
    if (RouteTaskPress(event, true)) return;
    if (taskInput_) taskInput_->TaskMouseRightPress(this, event);
}
void MapChild::TaskMouseMove(QMouseEvent* event) {
    if (RegionOutlineMove(event)) return;
    if (taskInput_) taskInput_->TaskMouseMove(this, event);
}
void MapChild::TaskMouseRelease(QMouseEvent* event) {
    if (taskInput_) taskInput_->TaskMouseRelease(this, event);
}
void MapChild::TaskMouseDoubleClick(QMouseEvent* event) {
    if (taskInput_) taskInput_->TaskMouseDoubleClick(this, event);
}
void MapChild::EditMousePress(QMouseEvent* event, bool* pointEntryStartedFlag, bool* taskRectDraggingFlag) {
    if (editInput_) editInput_->EditMousePress(this, event, pointEntryStartedFlag, taskRectDraggingFlag);
}
void MapChild::EditMouseRightPress(QMouseEvent* event, bool* pointEntryStartedFlag) {
    if (editInput_) editInput_->EditMouseRightPress(this, event, pointEntryStartedFlag);
}
void MapChild::EditMouseMove(QMouseEvent* event, bool taskRectDraggingFlag, bool pointEntryStartedFlag) {
    if (editInput_) editInput_->EditMouseMove(this, event, taskRectDraggingFlag, pointEntryStartedFlag);
}
void MapChild::EditMouseRelease(QMouseEvent* event, bool* pointEntryStartedFlag, bool* taskRectDraggingFlag) {
    if (editInput_) editInput_->EditMouseRelease(this, event, pointEntryStartedFlag, taskRectDraggingFlag);
}
void MapChild::EditMouseDoubleClick(QMouseEvent* event, bool* pointEntryStartedFlag) {
    if (editInput_) editInput_->EditMouseDoubleClick(this, event, pointEntryStartedFlag);
}
void MapChild::EditKeyPress(QKeyEvent* event) {
    if (editInput_) editInput_->EditKeyPress(this, event);
}
void MapChild::ContextMenuEdit(QPoint globalPos) {
    if (editInput_) editInput_->ContextMenuEdit(this, globalPos);
}
void MapChild::ContextMenuGroupObj(QPoint globalPos) {
    if (editInput_) editInput_->ContextMenuGroupObj(this, globalPos);
}
void MapChild::ContextMenuPoint(QPoint globalPos) {
    if (editInput_) editInput_->ContextMenuPoint(this, globalPos);
}
void MapChild::PickPrintObject() {
    if (currentObj) {
        // The picked object's colour, sign and library numbers; objects without a sign
        // style (maps, planes) report zeros.
        const auto* styled = dynamic_cast<const TVObj*>(currentObj.get());
        const TSignStyle style = styled ? styled->Style : TSignStyle();
        emit IdSObject(int(style.ColourIndex), int(style.SignNumber), int(style.LibraryKind));
    }
    // The print input ignores a pick without an object itself.
    if (printInput_) printInput_->PickPrintObject(this);
}
void MapChild::CreateSaveFragDialog() {
    if (printInput_) printInput_->CreateSaveFragDialog(this);
}

void MapChild::ShowObjectInfo() {
    if (adminMaps->hits.empty())
        QMessageBox::warning(nullptr, tr(" "), tr("Не выделен объект для информации!"), QMessageBox::Ok);
    else
        ChooseAmongHits();
    emit changeTaskMode(0);
}

bool MapChild::ChooseAmongHits() {
    // The chooser's dialog runs an event loop of its own, in which the hit list may be
    // emptied or refilled: the objects it shows are held here until it has answered.
    const std::vector<std::shared_ptr<TObj>> held = adminMaps->hits;
    QVector<TObj*> objects;
    for (const auto& hit : held)
        if (hit) objects.append(hit.get());
    if (objects.isEmpty()) return false;
    TObj* chosen = nullptr;
    const bool taken = objectChooser_ && objectChooser_->ChooseObject(this, objects, &chosen) && chosen;
    if (taken) {
        const auto hit =
            std::find_if(held.begin(), held.end(), [chosen](const auto& h) { return h.get() == chosen; });
        currentObj = hit != held.end() ? *hit : ShareOrCopy(chosen);
    }
    adminMaps->HideOtherHits(currentObj.get());
    return taken;
}

bool MapChild::TakeObjectAt(QPointF scenePoint) {
    std::vector<std::shared_ptr<TObj>> before = adminMaps->hits;
    const int n = adminMaps->IdentifyAt(scenePoint, true);
    // The same object of the map: a copy made by another hit test, or a selected copy.
    bool currentPressed = false;
    std::shared_ptr<TObj> selectedPressed;  // the first selected object under the press
    for (const auto& hit : adminMaps->hits) {
        if (SameObject(hit.get(), currentObj.get())) currentPressed = true;
        for (const TObj* selected : selectedObjs)
            if (!selectedPressed && SameObject(hit.get(), selected)) selectedPressed = hit;
    }
    if (n == 0 && adminMaps->ObjectOfOtherMapAt(scenePoint)) {
        // An object of a map that is not the active one: the commands of the menu act on
        // the active map only, and the pick of another object is not what was pressed.
        adminMaps->hits = std::move(before);
        SendPrompt(tr("Объект не принадлежит активной карте"));
        return false;
    }
    if (n == 0 || currentPressed) {
        adminMaps->hits = std::move(before);
        return true;
    }
    if (selectedPressed) {
        // A selected object other than the current one: it becomes the current one and
        // the selection stays, so that a command of one object ("Масштаб +",
        // "Модификация ", "Справка ") acts on the object pressed and a command of the
        // selection on the whole selection.
        currentObj = std::move(selectedPressed);
        adminMaps->HideOtherHits(currentObj.get());
        scene->update();
        return true;
    }
    std::shared_ptr<TObj> taken = adminMaps->hits.front();
    if (n > 1) {
        const std::shared_ptr<TObj> current = currentObj;
        taken = ChooseAmongHits() ? currentObj : nullptr;
        currentObj = current;
    }
    if (!taken) {
        // Nothing chosen: everything stays as it was, and no menu comes.
        adminMaps->hits = std::move(before);
        return false;
    }
    StopFoundBlink();
    ClearSelection();
    currentObj = std::move(taken);
    scene->update();
    return true;
}

bool MapChild::AnyObjectAt(QPointF scenePoint) {
    std::vector<std::shared_ptr<TObj>> before = adminMaps->hits;
    const int n = adminMaps->IdentifyAt(scenePoint, true);
    adminMaps->hits = std::move(before);
    return n > 0;
}

bool MapChild::PickShown() const { return modeFun == ModeFun::PickObjects && !adminMaps->hits.empty(); }

void MapChild::StopFoundBlink() {
    blinkTimer.stop();
    blinkPhase = true;
}

void MapChild::mousePressEvent(QMouseEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    pressPoint = p;
    if (ShiftOnly(event)) SetViewCursor(Qt::OpenHandCursor);

    if (event->button() == Qt::LeftButton) {
        // The tool tip shows what this press reads (a slope, a kilometre square): one
        // left from an earlier press would be shown here as a reading of this place.
        tooltipText.clear();
        switch (int(modeFun)) {
            case int(ModeFun::ZoomIn):
            case int(ModeFun::PickFragment):
                taskRect = QRectF(p, QSizeF(0.0, 0.0));
                taskRectDragging = true;
                break;
            case int(ModeFun::ZoomOut):
                ZoomAtPoint(ZoomStepFactor(-1), cursorPoint);
                scene->update();
                break;
            case int(ModeFun::PickObjects): {
                currentObj = nullptr;
                const int n = adminMaps->IdentifyAt(p, true);
                if (n == 1)
                    currentObj = adminMaps->hits.front();
                else if (n > 1)
                    ShowObjectInfo();
                if ((multiPick || CtrlOnly(event)) && currentObj) {
                    const TObj* picked = currentObj.get();
                    const auto same = std::find_if(selectedObjs.begin(), selectedObjs.end(),
                                                   [picked](TObj* o) { return SameObject(o, picked); });
                    if (same != selectedObjs.end()) {
                        delete *same;
                        selectedObjs.erase(same);
                        currentObj = nullptr;
                    } else {
                        selectedObjs.append(currentObj->Clone());
                    }
                }
                scene->update();
                PickPrintObject();
                break;
            }
            case int(ModeFun::CopyCoordinates):
                ReportKoordinates(p, modeCoord, true);
                break;
            default:
                // The keyboard point input takes the pressed point into its fields.
                if (!addPointDialog.isNull()) ReportKoordinates(p, modeCoord, true);
                break;
        }
        // A click of a zoom tool zooms and is nothing else: no measuring task, edit
        // operation or read-out takes it as one of its points.
        if (!ZoomToolOn()) {
            TaskMousePress(event);
            EditMousePress(event, &pointEntryStarted, &taskRectDragging);
        }
        if (!tooltipText.isEmpty()) {
            QToolTip::showText(viewport()->mapToGlobal(event->position().toPoint()), tooltipText, this);
            return;
        }
    } else if (event->button() == Qt::RightButton) {
        // A right press that ends a tactical object hands it to the builder, which arms
        // input again for the next object of the same type: that input stays.
        const bool signInput = specInputKind != ModeSpecInput::None;
        // An edit operation that this press ends (with "Выполнить " of its menu, say)
        // leaves its outcome in status field 0; the reset of the view tool keeps it.
        const bool editing = modeEditTask != ModeEditTask::NoEdit;
        const unsigned writesBefore = fieldZeroWrites_;
        TaskMouseRightPress(event);
        EditMouseRightPress(event, &pointEntryStarted);
        // A picked object the screen no longer shows picked (a task, a zoom tool or the
        // tool put down took its highlight away) is no target for a press on no object:
        // the press ends what it ends (a task's input, the view tool) as without a pick,
        // instead of bringing up the menu of an object the user neither sees nor clicked.
        const bool unseenPick = modeEditTask == ModeEditTask::NoEdit && currentObj &&
                                selectedObjs.isEmpty() && !PickShown() && !AnyObjectAt(p) &&
                                !adminMaps->ObjectOfOtherMapAt(p);
        if ((!selectedObjs.isEmpty() || currentObj) && modeEditTask == ModeEditTask::NoEdit && !unseenPick) {
            if (!currentObj) {
                // A selection without a current object (found objects, a finished
                // pick) is cleared here; otherwise nothing would ever end it.
                StopFoundBlink();
                ClearSelection();
                scene->update();
                return;
            }
            // The menu acts on what was pressed: another object than the current or a
            // selected one is picked first.
            if (!TakeObjectAt(p)) return;
            const QPoint global = event->globalPosition().toPoint();
            if (IsGroupObject(currentObj.get()))
                ContextMenuGroupObj(global);
            else
                ContextMenuEdit(global);
            return;
        }
        if (modeEditTask == ModeEditTask::NoEdit) {
            const bool outcomeShown = editing && fieldZeroWrites_ != writesBefore;
            if (!(signInput && specInputKind != ModeSpecInput::None)) LeavePalette(!outcomeShown);
            scene->update();
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void MapChild::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    if (ShiftOnly(event)) {
        SetViewCursor(Qt::ClosedHandCursor);
        scene->update();
    }
    ReportKoordinates(p, modeCoord, false);
    cursorPoint = p;
    if (taskRectDragging) {
        scene->update(taskRect.normalized());
        taskRect.setBottomRight(p);
        scene->update(taskRect.normalized());
    }
    if (measureLineShown) {
        QPoint end(int(p.x()), int(p.y()));
        if (heldKey == 'H') end.setY(measureLine.y1());
        if (heldKey == 'V') end.setX(measureLine.x1());
        measureLine.setP2(end);
        scene->update();
    }
    if (inputRectDragging) {
        scene->update(inputRect.normalized());
        inputRect = SquareAbout(inputRect, p.x() - inputRect.center().x());
        scene->update(inputRect.normalized());
    }
    TaskMouseMove(event);
    EditMouseMove(event, taskRectDragging, pointEntryStarted);
    QGraphicsView::mouseMoveEvent(event);
}

void MapChild::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    if (ShiftOnly(event)) {
        const int dx = int(pressPoint.x() - p.x());
        const int dy = int(pressPoint.y() - p.y());
        QPointF to = GetVisibleSceneRect().topLeft() + QPointF(dx, dy);
        ScrollToPoint(&to);
        scene->update();
        emit ScrollChange();
        SetViewCursor(Qt::ArrowCursor);
    }
    // The release of a zoom tool's click ends the zoom alone (see the press).
    const bool zoomClick = event->button() == Qt::LeftButton && ZoomToolOn();
    if (event->button() == Qt::LeftButton) {
        ReportSheetNomenclature(p);
        if (!zoomClick) EditMouseRelease(event, &pointEntryStarted, &taskRectDragging);
        if (modeFun == ModeFun::ZoomIn) {
            taskRectDragging = false;
            if (taskRect.width() > kZoomDragMinimum && taskRect.height() > kZoomDragMinimum) {
                taskRect = taskRect.normalized();
                const double k = std::min(width() / taskRect.width(), height() / taskRect.height());
                ZoomAtPoint(k, taskRect.center());
            } else {
                ZoomAtPoint(ZoomStepFactor(+1), p);
            }
            taskRect = QRectF();
            scene->update();
        }
        if (taskRectDragging) {
            scene->update(taskRect.normalized());
            taskRectDragging = false;
            if (int(modeFunTask) == 21 && printInput_ && printInput_->WaitsForFragment(this)) {
                printInput_->SetPrintRect(this, taskRect);
                ClosePalitra();
            } else if (int(modeFunTask) == 49) {
                CreateSaveFragDialog();
            }
        }
    }
    if (!zoomClick) TaskMouseRelease(event);
    QGraphicsView::mouseReleaseEvent(event);
}

void MapChild::mouseDoubleClickEvent(QMouseEvent* event) {
    pressPoint = mapToScene(event->position().toPoint());
    // A double click of a zoom tool ends no input (see the press).
    if (event->button() == Qt::LeftButton && ZoomToolOn()) return;
    if (event->button() == Qt::LeftButton) EditMouseDoubleClick(event, &pointEntryStarted);
    TaskMouseDoubleClick(event);
}

void MapChild::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
        TObj* active = adminMaps->GetActiveMap();
        if (!active || active->Type != kObjRegion) {
            auto* message = new QErrorMessage(this);
            message->setAttribute(Qt::WA_DeleteOnClose);
            message->showMessage(tr("Не выполнено\n,Установите активной топокарту!"));
            return;
        }
        const QPointF c = GetVisibleSceneRect().center();
        double a = 0.0, b = 0.0;
        SceneToGeo(c.x(), c.y(), &a, &b);
        emit SendMousePoint(QPointF(a, b));
    }
    const bool zoomIn = key == Qt::Key_Period || key == 0x42E;  // 'Ю' shares the key
    const bool zoomOut = key == Qt::Key_Comma || key == 0x411;  // 'Б' shares the key
    if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
    } else if (zoomIn || zoomOut) {
        if (inputRectDragging) {
            scene->update(inputRect.normalized());
            const int x = int(cursorPoint.x()) + (zoomIn ? kInputSquareStep : -kInputSquareStep);
            inputRect = SquareAbout(inputRect, x - inputRect.center().x());
            scene->update(inputRect.normalized());
            QCursor::setPos(viewport()->mapToGlobal(mapFromScene(QPointF(x, int(cursorPoint.y())))));
            return;
        }
        ZoomAtPoint(ZoomStepFactor(zoomIn ? +1 : -1), cursorPoint);
        scene->update();
    } else if (key == Qt::Key_Equal) {
        // The main map at its nominal scale; nothing without one or without a scale.
        const TParamMap* prm = adminMaps->GetMainParamMap();
        if (prm && prm->NominalScale > 0 && prm->PixelsPerUnit >= 1e-12) {
            ZoomAtPoint(prm->GetDisplayScale() / (prm->NominalScale / 100.0), cursorPoint);
            scene->update();
        }
    } else if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        scrollPending = true;
    }
    EditKeyPress(event);
    QGraphicsView::keyPressEvent(event);
}

void MapChild::keyReleaseEvent(QKeyEvent* event) {
    heldKey = 0;
    QGraphicsView::keyReleaseEvent(event);
}

// The mode setters of the map window: what each resets, the cursor and prompt each
// mode brings and the signals that tell the main window which actions to check.

#include <QGraphicsScene>
#include <QMessageBox>

#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"

void MapChild::slotSetMode(ModeFun mode) {
    // A zoom tool taken up or put down while a sign is entered leaves the sign's input
    // as it is: its points scale with each zoom (the tool's clicks place none), and
    // input goes on when the tool is put down.
    const bool zoomTool = mode == ModeFun::ZoomIn || mode == ModeFun::ZoomOut ||
                          (mode == ModeFun::None && ZoomToolOn());
    const bool keepSign = zoomTool && specInputKind != ModeSpecInput::None;
    if (!keepSign) DropSignInput();
    switch (mode) {
        case ModeFun::ZoomIn:
            SetViewCursor(zoomInCursor);
            break;
        case ModeFun::ZoomOut:
            SetViewCursor(zoomOutCursor);
            break;
        case ModeFun::PickObjects:
            // A paste or a template waiting for its point ends, as its right press ends
            // it: the clicks of the pick tool pick objects and place no copies, and the
            // objects placed answer as any other.
            if (modeEditTask == ModeEditTask::PasteObjPoint || modeEditTask == ModeEditTask::InsShablonObj)
                FinishEditOp(1);
            SetViewCursor(Qt::PointingHandCursor);
            SendPrompt(tr("Укажите объект"));
            ClearSelection();
            currentObj = nullptr;
            break;
        case ModeFun::PickFragment:
        case ModeFun::RegionContour:
            taskRect = QRectF();
            taskRectDragging = false;
            if (mode == ModeFun::PickFragment) {
                SendPrompt(tr("Укажите фрагмент карты"));
            } else {
                SendPrompt(tr("Введите контур района "));
                inputPoints.clear();
            }
            SetViewCursor(crossCursor);
            break;
        case ModeFun::CopyCoordinates:
            SetViewCursor(crossCursor);
            break;
        default:
            SetViewCursor(keepSign ? crossCursor : QCursor(Qt::ArrowCursor));
            SendPrompt(IdlePrompt());
            if (modeFun == ModeFun::PickObjects) DropHits();
            break;
    }
    modeFun = mode;
    emit changeMode(int(mode));
}

void MapChild::setTaskMode(ModeFunTask mode) {
    if (slopeWidget) slopeWidget->close();
    if (modeFunTask != ModeFunTask::NoTask) {
        SetTaskModeNo();
        scene->update();
    }
    ClosePalitra();
    if (mode != ModeFunTask::NoTask) {
        // One measuring task at a time: the heights read-out goes with the task started
        // (its last height with it), and a region of interest not yet dragged is dropped,
        // so that its end does not end the new task at the first click.
        if (modeVid & VidHeights) {
            modeVid &= ~int(VidHeights);
            emit SendStatusBar(tr("  "), 4);
        }
        if (regionInteresState == 1 && mode != ModeFunTask::RegionInteres) regionInteresState = 0;
    }

    switch (int(mode)) {
        case 1:
        case 9:
            slotSetMode(ModeFun::PickObjects);
            SendPrompt(tr("Укажите объекты с нажатой кнопкой Ctrl"));
            ClearSelection();
            break;
        case 3:
        case 10:
        case 11:
            slotSetMode(ModeFun::PickObjects);
            SendPrompt(tr("Укажите объект"));
            ClearSelection();
            break;
        case 5:
        case 6:
        case 7:
        case 35:
        case 38:
        case 53:
        case 54:
            if (regionInteresState == 2) {
                // The region of interest is the rectangle: nothing to enter.
                modeFunTask = mode;
                inputPoints.clear();
                emit changeTaskMode(int(mode));
                return;
            }
            SendPrompt(tr("Введите прямоугольник рамки региона"));
            SetViewCursor(crossCursor);
            break;
        case 8:
        case 12:
            inputPoints.clear();
            SendPrompt(tr("Вводите точки"));
            SetViewCursor(crossCursor);
            break;
        case 15:
        case 16:
            inputPoints.clear();
            SendPrompt(tr("Укажите точку"));
            SetViewCursor(crossCursor);
            break;
        case 20:
            SendPrompt(tr("Укажите точку"));
            SetViewCursor(crossCursor);
            break;
        case 24:
        case 25:
            SendPrompt(tr("Вводите точки"));
            SetViewCursor(crossCursor);
            break;
        case 34:
            SendPrompt(tr("Укажите точку наблюдения "));
            SetViewCursor(Qt::ArrowCursor);
            break;
        case 36:
            SendPrompt(tr("Укажите фрагмент карты"));
            SetViewCursor(crossCursor);
            break;
        case 37:
            SendPrompt(tr("Укажите точку интереса"));
            SetViewCursor(Qt::ArrowCursor);
            break;
        default:
            SendPrompt(tr(" "));
            ClearSelection();
            currentObj = nullptr;
            SetViewCursor(Qt::ArrowCursor);
            break;
    }
    modeFunTask = mode;
    inputPoints.clear();
    emit changeTaskMode(int(mode));
}

void MapChild::SetTaskModeNo(int mode) {
    Q_UNUSED(mode);
    if (taskRect.width() != 0.0 || taskRect.height() != 0.0) taskRect = QRectF();
    taskRectDragging = false;
    inputPoints.clear();
    editObjs.clear();
    for (int field : {0, 3, 4}) emit SendStatusBar(tr(" "), field);
    ClearSelection();
    currentObj = nullptr;
    measureLineShown = false;
    measureLine = QLine(0, 0, 0, 0);
    SetViewCursor(Qt::ArrowCursor);
    emit changeTaskMode(0);
}

void MapChild::setEditMode(ModeEditTask mode) {
    ClearSelection();
    currentObj = nullptr;
    modeEditTask = mode;
    inputPoints.clear();
    ApplyEditMode(int(mode));
    emit changeEditMode(int(modeEditTask));
}

void MapChild::ApplyEditMode(int mode) {
    if (!editModeSetup) return;
    const int rc = editModeSetup(mode);
    if (rc == 1) return;
    // A failed undo has been reported by FinishEditOp already and is reported here a
    // second time, as every refused set-up is.
    modeEditTask = ModeEditTask::NoEdit;
    emit changeMode(0);
    EditCriticalBox(GetErrorText(rc), tr("ТЕРВАН"));
    SendPrompt(tr("Операция  не выполнена"));
}

void MapChild::setCoordMode(ModeCoord mode) {
    modeCoord = mode;
}

void MapChild::setModeVid(ModeVid mode) {
    modeVid |= int(mode);
    scene->update();
}

void MapChild::noModeVid(ModeVid mode) {
    modeVid &= ~int(mode);
    tooltipText.clear();
    scene->update();
}

// Leaves the view tool: no sign input, arrow cursor, empty prompt, no picked objects.
void MapChild::ClosePalitra() { LeavePalette(true); }

void MapChild::LeavePalette(bool blankPrompt) {
    DropSignInput();
    SetViewCursor(Qt::ArrowCursor);
    if (blankPrompt) SendPrompt(tr(" "));
    if (modeFun == ModeFun::PickObjects) DropHits();
    modeFun = ModeFun::None;
    emit changeMode(0);
}

// A sign being entered is dropped whole: its points and its guide line go from the
// screen with it, not only its input state.
void MapChild::DropSignInput() {
    if (specInputKind == ModeSpecInput::None) return;
    specInputKind = ModeSpecInput::None;
    inputPoints.clear();
    if (QVector<QPointF>* sign = specSign ? specSign->EnteredPoints() : nullptr) sign->clear();
    measureLine = QLine();
    measureLineShown = false;
    scene->update();
}

void MapChild::DropHits() {
    adminMaps->ClearHits();
    // The picks drawn over the map go from the screen too.
    scene->update();
}

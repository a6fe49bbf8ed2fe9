// Menu and tool-bar commands of the main window on the active map window. Each slot
// turns its action into one mode setter or operation of that window; the window
// reports the change back by its signals, which check the matching actions, so these
// slots never check other actions themselves. Without an active map window a slot does
// nothing unless it needs no map window at all.

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include "app/brevane.h"
#include "app/qeditoptions.h"
#include "inspect/navigator.h"
#include "inspect/windowlayer.h"
#include "documents/textchild.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"

namespace {

// Option groups of the options file.
constexpr int kEditingOptions = 1;
constexpr int kDisplayOptions = 2;

TextChild* ActiveTextChild(const QMdiArea* area) {
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    return sub ? qobject_cast<TextChild*>(sub->widget()) : nullptr;
}

// A toggle of the analysis task: the task when its action is checked, none when not.
void ToggleTask(MapChild* child, const QAction* action, ModeFunTask task) {
    if (!child) return;
    child->setTaskMode(action->isChecked() ? task : ModeFunTask::NoTask);
}

// A toggle of the view tool.
void ToggleViewTool(MapChild* child, const QAction* action, ModeFun tool) {
    if (!child) return;
    child->slotSetMode(action->isChecked() ? tool : ModeFun::None);
}

// A toggle of one display overlay bit.
void ToggleOverlay(MapChild* child, const QAction* action, ModeVid bit) {
    if (!child) return;
    if (action->isChecked())
        child->setModeVid(bit);
    else
        child->noModeVid(bit);
}

// An editing command: the tool button (when named) shows and repeats the action, then
// the window enters the edit mode.
void StartEditMode(MapChild* child, ModeEditTask mode, QToolButton* button = nullptr, QAction* action = nullptr) {
    if (!child) return;
    if (button) button->setDefaultAction(action);
    child->setEditMode(mode);
}

// The dock commands, called by the menu action and by the dock's own toggle action
// with the new checked state. With an active map window both check marks follow the
// state and the dock is shown and raised or hidden; without one the dock is hidden and
// the check marks are left as they are. The caller fills a dock it has shown.
void ShowDock(MapChild* child, QDockWidget* dock, QAction* menuAction, bool check) {
    QAction* toggle = dock->toggleViewAction();
    if (child) {
        toggle->setChecked(check);
        menuAction->setChecked(check);
        if (check) {
            dock->show();
            dock->raise();
            return;
        }
    }
    dock->hide();
}

// Shows a tool bar that was hidden, hides one that was not.
void FlipToolBar(QToolBar* bar) { bar->setVisible(bar->isHidden()); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Menu "Файл".

// The print preview of a map window comes with the printing tools; until then only a
// document window prints.
void Brevane::printPreview() {
    if (TextChild* document = ActiveTextChild(mdiArea)) {
        document->print();
        return;
    }
    if (MapChild* child = activeMapChild()) child->printPreview();
}

void Brevane::saveTxtAs() {
    if (TextChild* document = ActiveTextChild(mdiArea)) document->SaveAs();
}

// ---------------------------------------------------------------------------------------
// Menu "Вид": docks, overlays and the object editor tool bar.

void Brevane::navigator(bool check) {
    MapChild* child = activeMapChild();
    ShowDock(child, navigatorDock, ui.navigatorAct, check);
    if (!child || !check) return;
    navigatorView->show();
    UpdateNavigator();
}

void Brevane::layers(bool check) {
    MapChild* child = activeMapChild();
    ShowDock(child, layersDock, ui.layersAct, check);
    if (child && check) FillLayersDock(child->adminMaps->GetActiveMap());
}

void Brevane::windowLayers(bool check) {
    MapChild* child = activeMapChild();
    ShowDock(child, mapListDock, ui.windowLayersAct, check);
    if (!child || !check) return;
    WatchMapChild(child);
    child->InitWindowLayers(mapList);
}

void Brevane::objectEditor() { FlipToolBar(ui.objectEditorToolBar); }

void Brevane::setkaBL() { ToggleOverlay(activeMapChild(), ui.SetkaBLAct, VidDegreeGrid); }

void Brevane::setkaGK() { ToggleOverlay(activeMapChild(), ui.SetkaGKAct, VidKmGrid); }

// ---------------------------------------------------------------------------------------
// Tool-bar bookkeeping.

void Brevane::editItems() { FlipToolBar(ui.editItemsToolBar); }

void Brevane::ToggleObjectEditorToolBar(bool visibile) { ui.objectEditorAct->setChecked(visibile); }

void Brevane::ToggleEditItemsToolBar(bool visibile) { ui.editItemsAct->setChecked(visibile); }

void Brevane::scaleRotateModeChanged(bool scale_mode) {
    // Only the check marks follow: a mode an item took from its own menu is not passed
    // on to the other items through the actions' toggles.
    const QSignalBlocker blockScale(ui.scaleItemAct);
    const QSignalBlocker blockRotate(ui.rotateItemAct);
    ui.scaleItemAct->setChecked(scale_mode);
    ui.rotateItemAct->setChecked(!scale_mode);
}

// ---------------------------------------------------------------------------------------
// Menu "Карта".

void Brevane::scalePlus() { ToggleViewTool(activeMapChild(), ui.scalePlusAct, ModeFun::ZoomIn); }

void Brevane::scaleMinus() { ToggleViewTool(activeMapChild(), ui.scaleMinusAct, ModeFun::ZoomOut); }

void Brevane::allMap() {
    if (MapChild* child = activeMapChild()) child->SetNominalScale();
}

void Brevane::identObj() { ToggleViewTool(activeMapChild(), ui.identObjAct, ModeFun::PickObjects); }

void Brevane::IdentObjs() { ToggleTask(activeMapChild(), ui.IdentObjsAct, ModeFunTask::IdentObjs); }

void Brevane::objSpr() {
    MapChild* child = activeMapChild();
    if (!child) return;
    if (ui.objSprAct->isChecked())
        child->ShowObjectInfo();
    else
        child->setTaskMode(ModeFunTask::NoTask);
}

// ---------------------------------------------------------------------------------------
// Menu "Измерения".

void Brevane::area() { ToggleTask(activeMapChild(), ui.areaAct, ModeFunTask::Area); }

void Brevane::hight() {
    MapChild* child = activeMapChild();
    if (!child) return;
    child->slotSetMode(ModeFun::None);
    // The heights read-out takes the clicks as a measuring task does: one running
    // (an area being entered, say) ends first instead of going on under it.
    const bool on = ui.hightAct->isChecked();
    if (on && child->modeFunTask != ModeFunTask::NoTask) child->setTaskMode(ModeFunTask::NoTask);
    ui.hightAct->setChecked(on);
    ToggleOverlay(child, ui.hightAct, VidHeights);
}

void Brevane::distance() {
    MapChild* child = activeMapChild();
    if (!child) return;
    child->slotSetMode(ModeFun::None);
    ToggleTask(child, ui.distanceAct, ModeFunTask::Distance);
}

void Brevane::objectLenght() { ToggleTask(activeMapChild(), ui.objectLenghtAct, ModeFunTask::ObjectLenght); }

void Brevane::objectDistance() { ToggleTask(activeMapChild(), ui.objectDistanceAct, ModeFunTask::ObjectDistance); }

void Brevane::pointObjectDistance() {
    ToggleTask(activeMapChild(), ui.pointObjectDistanceAct, ModeFunTask::PointObjectDistance);
}

void Brevane::slopAngle() { ToggleTask(activeMapChild(), ui.slopAngleAct, ModeFunTask::SlopAngle); }

void Brevane::horizontAngle() { ToggleTask(activeMapChild(), ui.horizontAngleAct, ModeFunTask::HorizontAngle); }

void Brevane::slotFindPointfromAngle() {
    ToggleTask(activeMapChild(), ui.findPointAngleAct, ModeFunTask::FindPointfromAngle);
}

// ---------------------------------------------------------------------------------------
// Menus "Задачи" and "Спецзадачи".

void Brevane::Frag3DView() { ToggleTask(activeMapChild(), ui.Frag3DAct, ModeFunTask::Frag3DView); }

void Brevane::Map3DView() { ToggleTask(activeMapChild(), ui.Map3DAct, ModeFunTask::Map3DView); }

void Brevane::searchSites() { ToggleTask(activeMapChild(), ui.searchSitesAct, ModeFunTask::SearchSites); }

// The region of interest: checked, the task is stored without its set-up (no cursor,
// prompt or signal) and the window takes the fragment tool; unchecked, only the
// contour goes and the task stays.
void Brevane::slotRegionInteres() {
    const bool checked = ui.RegionInteresAct->isChecked();
    MapChild* child = activeMapChild();
    if (!child) return;
    if (checked) {
        // A task running (an area being entered, say) ends first instead of staying
        // marked while its clicks go to the region.
        if (child->modeFunTask != ModeFunTask::NoTask && child->modeFunTask != ModeFunTask::RegionInteres) {
            child->setTaskMode(ModeFunTask::NoTask);
            ui.RegionInteresAct->setChecked(true);
        }
        child->modeFunTask = ModeFunTask::RegionInteres;
        child->SetRegionInteres(true);
    } else {
        child->SetRegionInteres(false);
    }
}

void Brevane::Network() {}

// ---------------------------------------------------------------------------------------
// Menu "Параметры": the options editor on the options file, for one group of options.

namespace {

void RunOptionsEditor(Brevane* window, int group) {
    auto* editor = new QEditOptions(window, window->optionsPath, group);
    // The active window's edit engine follows the options file as soon as it is saved.
    const int answer = editor->exec();
    delete editor;
    if (answer == QDialog::Accepted)
        if (MapChild* child = window->activeMapChild()) child->ReloadOptions();
}

}  // namespace

void Brevane::editParam() { RunOptionsEditor(this, kDisplayOptions); }

void Brevane::computeParam() { RunOptionsEditor(this, kEditingOptions); }

// ---------------------------------------------------------------------------------------
// Editing commands: each enters an edit mode of the active map window; the tool
// button named shows and repeats the command last chosen.

void Brevane::edmapModifPoint() { StartEditMode(activeMapChild(), ModeEditTask::ModifPoint); }

void Brevane::edmapMoveTurnObj() {
    StartEditMode(activeMapChild(), ModeEditTask::MoveTurnObj, objOperationsButton, ui.moveTurnObjAct);
}

void Brevane::edmapMoveObj() {
    StartEditMode(activeMapChild(), ModeEditTask::MoveObj, objOperationsButton, ui.moveObjAct);
}

void Brevane::edmapDelObj() {
    StartEditMode(activeMapChild(), ModeEditTask::DelObj, objOperationsButton, ui.delObjAct);
}

void Brevane::edmapFilterObj() {
    StartEditMode(activeMapChild(), ModeEditTask::FilterObj, objOperationsButton, ui.edmapFilterObjAct);
}

void Brevane::edmapFilterSplnObj() {
    StartEditMode(activeMapChild(), ModeEditTask::FilterSplnObj, objOperationsButton, ui.edmapFilterSplnObjAct);
}

void Brevane::edmapLongLine() { StartEditMode(activeMapChild(), ModeEditTask::LongLine); }

void Brevane::edmapCutLine() { StartEditMode(activeMapChild(), ModeEditTask::CutLine); }

void Brevane::edmapConLine() {
    StartEditMode(activeMapChild(), ModeEditTask::ConLine, objsOperationsButton, ui.edmapConLineAct);
}

void Brevane::edmapClipLine() {
    StartEditMode(activeMapChild(), ModeEditTask::ClipLine, objsOperationsButton, ui.edmapClipLineAct);
}

void Brevane::edmapRepTr1_2() {
    StartEditMode(activeMapChild(), ModeEditTask::RepTr1_2, objsOperationsButton, ui.edmapRepTr1_2Act);
}

void Brevane::edmapRepNewTraject() {
    StartEditMode(activeMapChild(), ModeEditTask::RepNewTraject, repTrajectButton, ui.edmapRepNewTrajectAct);
}

void Brevane::edmapQwicEditObj() { StartEditMode(activeMapChild(), ModeEditTask::QwicEditObj); }

void Brevane::edmapQwicScaleObj() { StartEditMode(activeMapChild(), ModeEditTask::QwicScaleObj); }

void Brevane::edmapChangeSemObj() { StartEditMode(activeMapChild(), ModeEditTask::ChangeSemObj); }

void Brevane::edmapOtkatObj() { StartEditMode(activeMapChild(), ModeEditTask::OtkatObj); }

void Brevane::edmapManualInput() { StartEditMode(activeMapChild(), ModeEditTask::ManualInput); }

// Called by two actions; the button always takes the one of the editing menu.
void Brevane::edmapPointInput() {
    StartEditMode(activeMapChild(), ModeEditTask::PointInput, newObjInputButton, ui.edmapPointInputAct);
}

void Brevane::edmapGroupingObj() {
    StartEditMode(activeMapChild(), ModeEditTask::GroupingObj, objsOperationsButton, ui.edmapGroupingObjAct);
}

void Brevane::edmapNoGroupingObj() {
    StartEditMode(activeMapChild(), ModeEditTask::NoGroupingObj, objsOperationsButton, ui.edmapNoGroupingObjAct);
}

// These only choose what the tool button shows and repeats.
void Brevane::edmapRepTr1_F() {
    if (activeMapChild()) repTrajectButton->setDefaultAction(ui.edmapRepTr1_FAct);
}

void Brevane::edmapRepTr1_G() {
    if (activeMapChild()) repTrajectButton->setDefaultAction(ui.edmapRepTr1_GAct);
}

void Brevane::edmapManualSplnInput() {
    if (activeMapChild()) newObjInputButton->setDefaultAction(ui.edmapManualSplnInputAct);
}

void Brevane::edmapInputPodObj() {}
void Brevane::edmapSaveObj() {}
void Brevane::EdmapMovementObj() {}
void Brevane::edmapInputNewPodObj() {}
void Brevane::edmapColorObj() {}

// ---------------------------------------------------------------------------------------
// Commands whose actions stand in no menu or tool bar.

void Brevane::relfProfile() { ToggleTask(activeMapChild(), ui.relfProfileAct, ModeFunTask::RelfProfile); }

void Brevane::relfProfileM() { ToggleTask(activeMapChild(), ui.relfProfileMAct, ModeFunTask::RelfProfileM); }

void Brevane::objProfile() { ToggleTask(activeMapChild(), ui.objProfileAct, ModeFunTask::ObjProfile); }

void Brevane::SelectRamka() { ToggleTask(activeMapChild(), ui.SelectRamkaAct, ModeFunTask::SelectRamka); }

// The map window's object view editor does nothing.
void Brevane::objectViewEditor() {}

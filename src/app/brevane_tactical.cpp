// The tactical situation in the main window: "Спецобстановка" and the map windows'
// request for the dock make the active window's tactical builder for the dock's dialog,
// show the dock and start task 17.

#include <QDockWidget>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "tactical/ui/qcreateoto.h"

namespace {

// The builder of the window for the dock's dialog, the dock shown and task 17 set;
// false (with the window's message) when the window shows no user map.
bool StartTacticalInput(MapChild* child, QCreateOTO* dialog, QDockWidget* dock) {
    if (child == nullptr || !child->InitOTOTreel(dialog)) return false;
    dock->show();
    dock->raise();
    child->setTaskMode(ModeFunTask::SpecSituation);
    return true;
}

}  // namespace

void Brevane::specSituation(bool on) {
    MapChild* child = activeMapChild();
    if (!on) {
        specSituationDock->hide();
        if (child) child->setTaskMode(ModeFunTask::NoTask);
        return;
    }
    if (!StartTacticalInput(child, createOTO, specSituationDock)) specSituationDock->hide();
}

void Brevane::slotShowDialogOto() { StartTacticalInput(activeMapChild(), createOTO, specSituationDock); }

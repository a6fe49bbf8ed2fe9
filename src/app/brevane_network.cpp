// The main window's commands around the operational map.

#include "app/brevane.h"
#include "mapwindow/mapchild.h"

// The buffer-zone command: checked, task 1 and the window's operational map; unchecked,
// no task.
void Brevane::loadZone() {
    MapChild* child = activeMapChild();
    if (!child) return;
    if (ui.zoneAct->isChecked()) {
        child->setTaskMode(ModeFunTask::LoadZone);
        child->load_Zone(userDir);
    } else {
        child->setTaskMode(ModeFunTask::NoTask);
    }
}

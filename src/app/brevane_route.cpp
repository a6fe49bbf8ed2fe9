// The route command of the main window: task 43 on the active map window and its
// shortest-route dialog.

#include "app/brevane.h"
#include "mapwindow/mapchild.h"

// The action is not checkable: every trigger starts the task; a window whose active map
// takes no route leaves it again.
void Brevane::routeCalc() {
    MapChild* child = activeMapChild();
    if (!child) return;
    child->setTaskMode(ModeFunTask::RouteCalc);
    if (child->ShowCalcShortWay() < 0) child->setTaskMode(ModeFunTask::NoTask);
}

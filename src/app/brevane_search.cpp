// The main window's search commands: both act on the active map window.

#include "app/brevane.h"
#include "mapwindow/mapchild.h"

void Brevane::findName() {
    if (MapChild* child = activeMapChild()) child->findByName();
}

void Brevane::find_key() {
    // The key search has no paths to use yet; the window only records the task.
    if (MapChild* child = activeMapChild()) child->find_key(QString(), QString());
}

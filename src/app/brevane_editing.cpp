// The main window's template command: places objects of a template file on the active
// map window's user map.

#include <QToolButton>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "model/tresfstore.h"

void Brevane::edmapDuplicatingObj() {
    MapChild* child = activeMapChild();
    if (!child || !resourceStore) return;
    const QString folder = QString::fromStdString(
        TResFStore::ReadIniValue("SHABLON", "DirShablon", "NoFound", resourceStore->IniPath()));
    // Without a template folder in the technological ini file there is nothing to offer.
    if (folder.contains(QLatin1String("NoFound"))) return;
    newObjInputButton->setDefaultAction(ui.edmapDuplicatingObjAct);
    child->CreatNewObjOfShablon(folder);
}

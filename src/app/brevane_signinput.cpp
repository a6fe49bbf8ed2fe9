// "Ввод объектов из файла": objects read from a text file into the active window's user map.

#include <QAction>
#include <QToolButton>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"

void Brevane::edmapObjFromFile() {
    newObjInputButton->setDefaultAction(ui.edmapObjFromFileAct);
    if (MapChild* child = activeMapChild()) child->CreatNewObjOfFile(settingsPath);
}

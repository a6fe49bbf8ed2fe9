// The map window's part of the map-list dock.

#include "inspect/windowlayer.h"
#include "mapwindow/mapchild.h"

void MapChild::InitWindowLayers(windowlayer* dock) {
    if (!dock) return;
    dock->show();
    if (!dock->isVisible()) return;
    dock->adminMaps = adminMaps;
    dock->initwindowlayers();
}

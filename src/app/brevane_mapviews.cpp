// The main window's side of the map-list dock and the navigator: both are refilled
// from the active map window, and talk back only through the signals connected here.

#include <QDockWidget>

#include "app/brevane.h"
#include "inspect/dialoglayer.h"
#include "inspect/navigator.h"
#include "inspect/windowlayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"

void Brevane::ConnectMapViews() {
    connect(mapList, &windowlayer::UpdateWindow, this, &Brevane::UpdateActivWindow);
    connect(mapList, &windowlayer::UpdateScene, this, &Brevane::updateTask);
    connect(mapList, &windowlayer::DeleteUserMap, this, &Brevane::updateMenus);
    // "Удалить" on a user map with objects its files do not hold asks first, as closing
    // its window does.
    mapList->SetRemoveGuard([this](TObj* map) { return KeepUserMap(map); });
    connect(navigatorView, &qNavigator::scroll_Rect, this, &Brevane::RefreshRect);
    // A map about to leave a window's stack: the layers dock and every window drop
    // what they hold of it while it still exists.
    connect(mapList, &windowlayer::mapRemoved, this, [this](TObj* map) {
        if (layerDialog) layerDialog->RemoveMapEntries(map);
        DropPlaneEntries(QVector<TObj*>{map});
    });
    // A dock behind another tab is hidden and not refilled; it catches up when its tab
    // comes to the front.
    connect(mapListDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) Updatelayers();
    });
    connect(navigatorDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) UpdateNavigator();
    });
}

// The docks keep a window's stack only while the window lives: when it is destroyed
// they let go of it (each dock only while it lives itself; the main window may be
// going away at the same time).
void Brevane::WatchMapChild(MapChild* child) {
    static const char kWatched[] = "tervanMapViewsWatched";
    if (child->property(kWatched).toBool()) return;
    child->setProperty(kWatched, true);
    QAdminMaps* stack = child->adminMaps;
    connect(child, &QObject::destroyed, mapList, [list = mapList, stack] {
        if (list->adminMaps == stack) list->adminMaps = nullptr;
    });
    connect(child, &QObject::destroyed, navigatorView, [nav = navigatorView, stack] {
        if (nav->adminMaps != stack) return;
        nav->adminMaps = nullptr;
        nav->update();
    });
}

void Brevane::Updatelayers() {
    MapChild* child = activeMapChild();
    if (!child) return;
    WatchMapChild(child);
    if (mapList->isVisible()) {
        mapList->adminMaps = child->adminMaps;
        mapList->initwindowlayers();
    }
    UpdateNavigator();
}

void Brevane::UpdateNavigator() {
    MapChild* child = activeMapChild();
    if (!child || !navigatorView->isVisible()) return;
    WatchMapChild(child);
    navigatorView->adminMaps = child->adminMaps;
    navigatorView->drawWindow(child->GetVisibleSceneRect(), false);
}

// The map-list dock, the navigator and the layers dock follow the active window.
void Brevane::updateTask() {
    Updatelayers();
    MapChild* child = activeMapChild();
    if (!child) return;
    if (layersDock && layersDock->isVisible())
        if (TObj* map = child->adminMaps->GetActiveMap()) FillLayersDock(map);
}

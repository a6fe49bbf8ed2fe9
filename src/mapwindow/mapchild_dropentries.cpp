// Dropping what the window holds of planes or maps that are about to go.

#include <algorithm>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/tobj.h"

namespace {

// Whether the node lies under (or is) one of the nodes: its plane, map or region.
bool Under(const TObj* node, const QVector<TObj*>& nodes) {
    for (const TObj* p = node; p; p = p->Parent)
        if (nodes.contains(const_cast<TObj*>(p))) return true;
    return false;
}

}  // namespace

void MapChild::DropEntriesOf(const QVector<TObj*>& nodes) {
    if (nodes.isEmpty()) return;
    for (int i = int(selectedObjs.size()) - 1; i >= 0; --i) {
        if (!Under(selectedObjs[i], nodes)) continue;
        delete selectedObjs[i];
        selectedObjs.remove(i);
        // Edit list i + 1 holds the points of selected object i.
        if (i + 1 < editObjs.size()) editObjs.remove(i + 1);
    }
    bool foundDropped = false;
    for (int i = int(foundObjs.size()) - 1; i >= 0; --i) {
        if (!Under(foundObjs[i], nodes)) continue;
        delete foundObjs[i];
        foundObjs.remove(i);
        foundDropped = true;
    }
    if (currentObj && Under(currentObj, nodes)) currentObj = nullptr;
    if (adminMaps) {
        auto& hits = adminMaps->hits;
        hits.erase(std::remove_if(hits.begin(), hits.end(),
                                  [&nodes](const std::shared_ptr<TObj>& hit) { return Under(hit.get(), nodes); }),
                   hits.end());
    }
    if (foundDropped) emit FoundListDropped();
    if (scene) scene->update();
}

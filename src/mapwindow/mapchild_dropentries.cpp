// Dropping what the window holds of planes or maps that are about to go.

#include <algorithm>

#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "route/ui/qcalcshortway.h"
#include "model/nodetree.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tplane.h"

namespace {

// Whether a clipboard entry names an object of one of the nodes: a map, a region's
// sheet, or a plane (by its map and code).
bool NamesObjectOf(const TBufObj& entry, const QVector<TObj*>& nodes) {
    const std::vector<TObj*> list(nodes.begin(), nodes.end());
    for (const TMap* map : ExpandMaps(list))
        if (entry.source.map.Matches(map)) return true;
    for (const TObj* node : nodes)
        if (const auto* plane = dynamic_cast<const TPlane*>(node))
            if (entry.source.map.Matches(MapOfPlane(plane)) && entry.source.planeCode == plane->Code) return true;
    return false;
}

}  // namespace

void MapChild::DropEntriesOf(const QVector<TObj*>& nodes) {
    if (nodes.isEmpty()) return;
    // The route dialog's builds read the maps on their own thread: they stop, and are
    // waited for, before anything of the maps goes.
    if (routeDialog) routeDialog->LetGoOf(nodes);
    emit NodesLeaving(nodes);
    for (int i = int(selectedObjs.size()) - 1; i >= 0; --i) {
        if (!LiesUnder(selectedObjs[i], nodes)) continue;
        delete selectedObjs[i];
        selectedObjs.remove(i);
        // Edit list i + 1 holds the points of selected object i.
        if (i + 1 < editObjs.size()) editObjs.remove(i + 1);
    }
    bool foundDropped = false;
    for (int i = int(foundObjs.size()) - 1; i >= 0; --i) {
        if (!LiesUnder(foundObjs[i], nodes)) continue;
        delete foundObjs[i];
        foundObjs.remove(i);
        foundDropped = true;
    }
    if (currentObj && LiesUnder(currentObj.get(), nodes)) currentObj = nullptr;
    if (replaceCopy && LiesUnder(replaceCopy.get(), nodes)) replaceCopy = nullptr;
    if (adminMaps) {
        auto& hits = adminMaps->hits;
        hits.erase(std::remove_if(hits.begin(), hits.end(),
                                  [&nodes](const std::shared_ptr<TObj>& hit) { return LiesUnder(hit.get(), nodes); }),
                   hits.end());
    }
    // A map that goes may be followed by another at the same address under the same
    // file name (a user map replaced): entries naming it must not find objects there.
    if (editEngine) {
        auto& clipboard = editEngine->clipboard;
        clipboard.erase(std::remove_if(clipboard.begin(), clipboard.end(),
                                       [&nodes](const TBufObj& e) { return NamesObjectOf(e, nodes); }),
                        clipboard.end());
    }
    if (foundDropped) emit FoundListDropped();
    if (scene) scene->update();
}

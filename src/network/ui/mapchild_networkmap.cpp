// The operational map that holds a window's network layer, built for the shared user
// map and for the buffer-zone command.

#include <QMessageBox>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/tmap.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tuserprompter.h"
#include "network/ui/networkwindowlink.h"

namespace {

// Builds the operational map over `source`; null (told) when it is not made.
TOtoMap* BuildOperationalMap(MapChild* window, TObj* source) {
    TOtoMap* made = window->CreateVirtMap(source, true);
    // No file holds what is put on it: from its empty start on, its objects are work
    // that closing it would lose, and the user is asked first as for a user map.
    if (made) {
        made->KeptLayers.KeepAll(*made);
        emit window->OperationalMapMade();
    } else {
        const QString title = QStringLiteral("ТЕРВАН");
        const QString text = MapChild::tr("Не выполнено,не создана виртуальная карта");
        if (window->prompter) window->prompter->Message(TUserPrompter::Icon::Warning, title, text);
        else QMessageBox::warning(window, title, text);
    }
    return made;
}

}  // namespace

void MapChild::createNetworkUserMap() {
    // Over the window's main map (its sheet or region): the active map may be a user map
    // (one opened over the region, one a workspace brings back active), over which no
    // operational map is built.
    TObj* main = adminMaps->GetMainMap();
    if (!main) return;
    TObj* active = adminMaps->GetActiveMap();
    // Only the operational map's layer is emptied: a user map of the user's own files
    // (memory-only as well) keeps what it holds.
    if (TObj* virt = adminMaps->GetOperationalMap()) {
        if (auto* map = dynamic_cast<TMap*>(virt)) {
            if (TPlane* layer = map->FindPlaneByCode("T0000000")) {
                DropEntriesOf({layer});
                layer->Clear();
                // The window draws the map from its render image: drawn again at once,
                // it shows what the map holds now, not the signs just emptied.
                RefreshActiveMap(virt);
            }
        }
    }
    TOtoMap* made = BuildOperationalMap(this, main);
    if (made && active && active->Type == kObjRegion) {
        if (TParamMap* p = QAdminMaps::GetParamMap(active)) p->Flags = uint8_t(p->Flags & ~kParamActiveMap);
        if (made->Param) made->Param->Flags = uint8_t(made->Param->Flags | kParamActiveMap);
    }
}

bool MapChild::load_Zone(QString pachfile) {
    (void)pachfile;
    TObj* active = adminMaps->GetActiveMap();
    return !active || BuildOperationalMap(this, active) != nullptr;
}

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

// Builds the operational map over the active map; null (told) when it is not made.
TOtoMap* BuildOperationalMap(MapChild* window, TObj* active) {
    TOtoMap* made = window->CreateVirtMap(active, true);
    // No file holds what is put on it: from its empty start on, its objects are work
    // that closing it would lose, and the user is asked first as for a user map.
    if (made) made->KeptLayers.KeepAll(*made);
    if (!made) {
        const QString title = QStringLiteral("ТЕРВАН");
        const QString text = MapChild::tr("Не выполнено,не создана виртуальная карта");
        if (window->prompter) window->prompter->Message(TUserPrompter::Icon::Warning, title, text);
        else QMessageBox::warning(window, title, text);
    }
    return made;
}

}  // namespace

void MapChild::createNetworkUserMap() {
    TObj* active = adminMaps->GetActiveMap();
    if (!active) return;
    if (TObj* virt = adminMaps->GetVirtualMap()) {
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
    TOtoMap* made = BuildOperationalMap(this, active);
    if (made && active->Type == kObjRegion) {
        if (TParamMap* p = QAdminMaps::GetParamMap(active)) p->Flags = uint8_t(p->Flags & ~kParamActiveMap);
        if (made->Param) made->Param->Flags = uint8_t(made->Param->Flags | kParamActiveMap);
    }
}

bool MapChild::load_Zone(QString pachfile) {
    (void)pachfile;
    TObj* active = adminMaps->GetActiveMap();
    return !active || BuildOperationalMap(this, active) != nullptr;
}

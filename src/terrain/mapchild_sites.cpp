// The map window's landing-site search (task 35) and the identification of user-map
// objects by a rectangle (task 53), both handed a rectangle by the task mouse handling.

#include <QGraphicsScene>
#include <memory>

#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/trectd.h"
#include "model/ui/tdialogprompter.h"
#include "terrain/tppoisk_set.h"

namespace {

TUserPrompter* PrompterOf(MapChild* window, std::unique_ptr<TDialogPrompter>& boxes) {
    if (window->prompter) return window->prompter;
    boxes = std::make_unique<TDialogPrompter>(window);
    return boxes.get();
}

}  // namespace

void MapChild::SearchSites(const TRectD& mapRect) {
    std::unique_ptr<TDialogPrompter> boxes;
    TUserPrompter* ask = PrompterOf(this, boxes);
    if (reliefMatrices.isEmpty() &&
        !ask->Ask(tr("Поиск площадок"), tr("Не найдена матрица высот, продолжить без учета рельефа?"))) {
        scene->update();
        setTaskMode(ModeFunTask::NoTask);
        return;
    }
    TObj* main = adminMaps->GetMainMap();
    // A raster main map has no objects to block by and no projection for the relief:
    // it is no map to search, and the task stays on as without a main map.
    if (!main || (main->Type != kObjVectorMap && main->Type != kObjRegion)) return;
    TObj* target = adminMaps->GetVirtualMap();
    if (!target) target = CreateUserMapFile(main, false);
    auto* targetMap = dynamic_cast<TMap*>(target);
    if (!targetMap) {
        ask->Message(TUserPrompter::Icon::Warning, QStringLiteral("ТЕРВАН"),
                     tr("Не создана пользовательская карта"));
        scene->update();
        setTaskMode(ModeFunTask::NoTask);
        return;
    }
    SendPrompt(tr("Укажите размеры площадки"));

    // The sites of an earlier search go now, also when the dialog is then cancelled. The
    // window's lists that name them (clipboard, found objects) forget them first.
    if (TPlane* old = targetMap->FindPlaneByCode("T1000000")) DropEntriesOf({old});
    TPlane* plane = targetMap->GetOrAddPlane("T1000000", Cp1251("Площадки "), true);
    if (plane) {
        plane->Clear();
        plane->Order = 1;
        plane->Visible = 1;
        Tppoisk_set search(main, &reliefMatrices, ask);
        search.Run(mapRect, plane);
    }
    // The earlier sites are gone from the map, also outside this rectangle: its picture
    // is drawn anew rather than over the old one, which still shows them.
    RefreshNavImage(targetMap);
    RefreshActiveMap(targetMap);
    scene->update();
    setTaskMode(ModeFunTask::NoTask);
}

void MapChild::IdentObjsInRect(const TRectD& mapRect) {
    if (auto* userMap = dynamic_cast<TMap*>(adminMaps->GetActiveUserMap())) {
        slotSetMode(ModeFun::PickObjects);
        // The engine answers the map's own objects; the selection holds copies it owns,
        // so emptying it never frees an object of the map.
        TMapEditor::Selection hits;
        if (editEngine) editEngine->FindUserObjsInRegion(userMap, mapRect, hits);
        for (TObj* hit : hits)
            if (TObj* copy = hit ? hit->Clone() : nullptr) selectedObjs.append(copy);
        if (!selectedObjs.isEmpty()) {
            SendPrompt(tr("Найдено объектов %1").arg(selectedObjs.size()));
            // A copy of its own: the selection's copies go with the selection.
            currentObj.reset(hits.front()->Clone());
        } else {
            slotSetMode(ModeFun::None);
            SendPrompt(tr("Объектов не найдено в пользовательской карте"));
        }
    } else if (!adminMaps->GetUserMap()) {
        // Nothing to search: the task ends with the reason in place of its prompt.
        SendPrompt(tr("Нет открытой пользовательской карты"));
    } else {
        // The prompt for the frame is no longer asked for.
        SendPrompt(QStringLiteral(" "));
    }
    modeFunTask = ModeFunTask::NoTask;
    emit SendStatusBar(QStringLiteral(" "), 4);
    emit changeTaskMode(0);
}

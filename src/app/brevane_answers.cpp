// What a command answers when the window it acts on is missing. The commands of the
// map window do nothing without an active map window, and a document command nothing
// without a document window; the user is told so in status field 0, and a command that
// a check mark shows as running is not shown so.

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/brevane.h"
#include "documents/textchild.h"
#include "mapwindow/mapchild.h"

namespace {

// The commands that need a map window in front.
const char* const kMapWindowCommands[] = {
    "openUserMapAct",
    "addUserMapAct",
    "geodCK42Act",
    "geodWGSAct",
    "geodPZ90Act",
    "gausKrugAct",
    "gausKrugPZ90Act",
    "utmWGS84Act",
    "modelAct",
    "scalePlusAct",
    "scaleMinusAct",
    "allMapAct",
    "identObjAct",
    "IdentObjsAct",
    "addImageAct",
    "addRastrAct",
    "addMatrAct",
    "areaAct",
    "hightAct",
    "distanceAct",
    "objectLenghtAct",
    "objectDistanceAct",
    "pointObjectDistanceAct",
    "slopAngleAct",
    "horizontAngleAct",
    "findPointAngleAct",
    "zoneAct",
    "findNameAct",
    "findAct",
    "copyKoordAct",
    "SetkaBLAct",
    "SetkaGKAct",
    "modifPointAct",
    "edmapConLineAct",
    "edmapClipLineAct",
    "edmapRepTr1_2Act",
    "moveTurnObjAct",
    "moveObjAct",
    "delObjAct",
    "edmapFilterObjAct",
    "edmapFilterSplnObjAct",
    "edmapLongLineAct",
    "edmapCutLineAct",
    "edmapRepNewTrajectAct",
    "edmapQwicEditObjAct",
    "edmapQwicScaleObjAct",
    "edmapChangeSemObjAct",
    "otkatObjAct",
    "Frag3DAct",
    "Map3DAct",
    "searchSitesAct",
    "routeCalkAct",
    "RegionInteresAct",
    "dynamicMarkAct",
    "DocumentAct",
    "relfProfileAct",
    "relfProfileMAct",
    "manualInputAct",
    "pointInputAct",
    "objProfileAct",
    "SelectRamkaAct",
    "edmapGroupingObjAct",
    "edmapNoGroupingObjAct",
    "edmapRepTr1_FAct",
    "edmapRepTr1_GAct",
    "edmapManualSplnInputAct",
    "edmapDuplicatingObjAct",
    "edmapPointInputAct",
    "edmapObjFromFileAct",
    "copyAct",
    "cutAct",
    "pasteAct",
    "loadPixFromFileAct",
    "editTextItemAct",
    "scaleItemAct",
    "rotateItemAct",
    "saveGraphicReportAct",
    "openGraphicReportAct",
};

// The commands that need a document window in front.
const char* const kDocumentWindowCommands[] = {"SaveTxtAct"};

}  // namespace

void Brevane::ConnectWindowlessAnswers() {
    auto answer = [this](QAction* action, bool documentCommand) {
        QMdiSubWindow* front = mdiArea->activeSubWindow();
        QWidget* widget = front ? front->widget() : nullptr;
        if (documentCommand ? qobject_cast<TextChild*>(widget) != nullptr
                            : qobject_cast<MapChild*>(widget) != nullptr)
            return;
        bool mapWindows = false;
        for (QMdiSubWindow* sub : mdiArea->subWindowList())
            mapWindows = mapWindows || qobject_cast<MapChild*>(sub->widget());
        const QString text = documentCommand ? tr("Нет активного окна документа")
                             : mapWindows    ? tr("Нет активного окна карты")
                                             : tr("Нет открытой карты");
        updateStatusBar(text, 0);
        // A task or mode that did not start is not shown as running; the item modes and
        // the coordinate systems keep their marks, as they are settings.
        if (action->isCheckable() && action->isChecked() && !action->actionGroup() &&
            action != ui.scaleItemAct && action != ui.rotateItemAct) {
            const QSignalBlocker quiet(action);
            action->setChecked(false);
        }
    };
    for (const char* name : kMapWindowCommands)
        if (QAction* action = ui.ActionByName(QLatin1String(name)))
            connect(action, &QAction::triggered, this, [answer, action] { answer(action, false); });
    for (const char* name : kDocumentWindowCommands)
        if (QAction* action = ui.ActionByName(QLatin1String(name)))
            connect(action, &QAction::triggered, this, [answer, action] { answer(action, true); });
}

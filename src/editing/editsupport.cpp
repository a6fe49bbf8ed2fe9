/*
 * Helpers for ending edit operations, showing message boxes and reshaping the window's selection.
 * The selection holds copies that the window owns, so replaced entries must be deleted and added
 * ones cloned. GroupFill seeds an empty selection and passes it to ExpandSelection, which needs an
 * edit engine.
 */
#include "editing/editsupport.h"

#include <QMessageBox>
#include <memory>

#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tplane.h"
#include "model/tuserprompter.h"

namespace editsupport {

void Prompt(MapChild* w, const QString& text) { emit w->SendStatusBar(text, 0); }

void ResetViewTool(MapChild* w) { w->slotSetMode(ModeFun::None); }

void EndAfterReset(MapChild* w, int result) {
    ResetViewTool(w);
    w->FinishEditOp(result);
}

namespace {

void Box(MapChild* w, TUserPrompter::Icon icon, const QString& text) {
    const QString title = QObject::tr("ТЕРВАН");
    // With a prompter the function returns here, so no modal box opens.
    if (w->prompter) {
        w->prompter->Message(icon, title, text);
        return;
    }
    if (icon == TUserPrompter::Icon::Warning)
        QMessageBox::warning(w, title, text, QMessageBox::Ok);
    else
        QMessageBox::information(w, title, text, QMessageBox::Ok);
}

}  // namespace

void InformationBox(MapChild* w, const QString& text) { Box(w, TUserPrompter::Icon::Information, text); }
void WarningBox(MapChild* w, const QString& text) { Box(w, TUserPrompter::Icon::Warning, text); }

QString LayerName(const TPlane* plane) {
    // Trims the name and collapses inner spaces; a null layer gives «».
    const QString name = plane ? FromCp1251(plane->GetName()).simplified() : QString();
    return QStringLiteral("«") + name + QStringLiteral("»");
}

QVector<TObj*> NonNullObjs(const QVector<TObj*>& objs) { return MapChild::NonNullObjs(objs); }

void ExpandSelection(MapChild* w) {
    // Copies the pointers, not the objects, so they can be either restored or deleted below.
    const QVector<TObj*> before = w->selectedObjs;
    w->editEngine->ExpandToGroups(w->selectedObjs);
    if (w->selectedObjs.isEmpty()) {
        w->selectedObjs = before;
        return;
    }
    // The engine put in copies of its own; the copies it replaced are the window's.
    qDeleteAll(before);
}

void GroupFill(MapChild* w, const TObj* current) {
    if (!current) current = w->currentObj.get();
    if (!w->selectedObjs.isEmpty() || !current) return;
    // A clone, because ExpandSelection deletes the entries it replaces.
    w->selectedObjs.append(current->Clone());
    ExpandSelection(w);
}

QVector<TDeletedObject> DeletedObjects(const MapChild* w) {
    QVector<TDeletedObject> out;
    const TMapEditor& engine = *w->editEngine;
    for (size_t i = 0; i < engine.touchedNumbers.size(); ++i) {
        // If there are fewer maps than numbers, say two for three, the third entry gets a null
        // map.
        const TMap* map = i < engine.touchedMaps.size() ? engine.touchedMaps[i] : nullptr;
        out.append({map, uint(engine.touchedNumbers[i])});
    }
    return out;
}

}  // namespace editsupport

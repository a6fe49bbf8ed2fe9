// The main window's binding commands: the raster-map binding dialog opened on the raster
// of the raster window, the photo binding dialog on its photo, and the end of each.

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/timmap.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/ui/qaddreppoint.h"

namespace {

// The binding actions unchecked, so that the menu shows no binding in progress.
void UncheckBindingActions(Brevane& w) {
    if (!w.activeMapChild()) return;
    w.ui.bindingImageAct->setChecked(false);
    w.ui.bindingRastrAct->setChecked(false);
    w.ui.brightImageAct->setChecked(false);
}

}  // namespace

void Brevane::bindingRastrMap() {
    const QString title = tr("ТЕРВАН");
    if (rasterFileName.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Warning, title, tr("Нет открытого снимка"));
        UncheckBindingActions(*this);
        return;
    }
    QMdiSubWindow* sub = FindMapWindow(rasterFileName);
    auto* child = sub ? qobject_cast<MapChild*>(sub->widget()) : nullptr;
    TImMap* raster = child ? dynamic_cast<TImMap*>(child->adminMaps->GetActiveRasterMap()) : nullptr;
    if (!raster) {
        Prompter()->Message(TUserPrompter::Icon::Warning, title, tr("Нет открытого растра"));
        UncheckBindingActions(*this);
        return;
    }
    mdiArea->setActiveSubWindow(sub);
    // One binding dialog at a time; the command does not raise the open one.
    if (repPointDialog) return;

    auto* dialog = new QAddRepPoint(rasterFileName, this);
    repPointDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    dialog->setWindowTitle(tr("Привязка по рамке карты"));
    dialog->SetPrompter(Prompter());
    connect(dialog, &QAddRepPoint::mySignalEnd, this, &Brevane::CloseImageDialog);
    dialog->SetRastrMap(raster);
    // The node goes with its window; the dialog keeps its share of the image.
    connect(child, &QObject::destroyed, dialog, [dialog] { dialog->SetRastrMap(nullptr); });
    dialog->show();
}

void Brevane::CloseImageDialog() {
    UncheckBindingActions(*this);
    // Released later, once the signal that ended it has been delivered; the guard is
    // empty from here on, whichever way the dialog was closed.
    if (QAddRepPoint* dialog = repPointDialog.data()) {
        repPointDialog.clear();
        dialog->deleteLater();
    }
}

void Brevane::bindingImage() {
    QMdiSubWindow* sub = rasterFileName.isEmpty() ? nullptr : FindMapWindow(rasterFileName);
    auto* child = sub ? qobject_cast<MapChild*>(sub->widget()) : nullptr;
    auto* raster = child ? dynamic_cast<TImMap*>(child->adminMaps->GetActiveRasterMap()) : nullptr;
    if (!raster) {
        // Both refusals say the same: there is no photo to bind.
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), tr("Нет открытого снимка"));
        UncheckBindingActions(*this);
        return;
    }
    mdiArea->setActiveSubWindow(sub);
    if (repPointImgDialog) return;

    auto* dialog = new QAddRepPointImg(rasterFileName, this);
    repPointImgDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    dialog->setWindowTitle(tr("Привязка по опорным точкам"));
    dialog->prompter = Prompter();
    connect(dialog, &QAddRepPointImg::mySignalEnd, this, &Brevane::ClosePhotoDialog);
    dialog->rastrMap = raster;
    dialog->rastrImage = raster->Raster;
    dialog->coorPr = coorPr;
    dialog->show();
}

void Brevane::ClosePhotoDialog() {
    UncheckBindingActions(*this);
    if (repPointImgDialog) {
        // Let go after the signal that got here has been delivered; closing it by its title
        // bar or Escape deletes it too, and the guarded pointer forgets it then.
        repPointImgDialog->deleteLater();
        repPointImgDialog.clear();
    }
}

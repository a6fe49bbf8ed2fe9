// The main window's photo binding command: the binding dialog opened on the photo of the
// raster window, and its end.

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/timmap.h"
#include "raster/photoui/qaddreppointimg.h"

namespace {

void UncheckBindingActions(Brevane* window) {
    if (!window->activeMapChild()) return;
    window->ui.bindingImageAct->setChecked(false);
    window->ui.bindingRastrAct->setChecked(false);
    window->ui.brightImageAct->setChecked(false);
}

}  // namespace

void Brevane::bindingImage() {
    QMdiSubWindow* sub = rasterFileName.isEmpty() ? nullptr : FindMapWindow(rasterFileName);
    auto* child = sub ? qobject_cast<MapChild*>(sub->widget()) : nullptr;
    auto* raster = child ? dynamic_cast<TImMap*>(child->adminMaps->GetActiveRasterMap()) : nullptr;
    if (!raster) {
        // Both refusals say the same: there is no photo to bind.
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), tr("Нет открытого снимка"));
        UncheckBindingActions(this);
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
    UncheckBindingActions(this);
    if (repPointImgDialog) {
        // Let go after the signal that got here has been delivered; closing it by its title
        // bar or Escape deletes it too, and the guarded pointer forgets it then.
        repPointImgDialog->deleteLater();
        repPointImgDialog.clear();
    }
}

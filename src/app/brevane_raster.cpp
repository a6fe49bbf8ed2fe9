// The main window's raster commands: an image opened in a raster window of its own with
// the markers of its reference file, and photos and raster maps laid over the active map
// window.

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <algorithm>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "model/errortext.h"
#include "model/regularfile.h"
#include "raster/qcoor_pr.h"

namespace {

const char* const kNameImage = "NameImage";
const char* const kNameAddImage = "NameAddImage";
const char* const kNameAddRastrMap = "NameAddRastrMap";

QString RasterFileFilter() {
    return Brevane::tr("TIF файлы (*.tif);;BMP файлы (*.bmp);;JPG файлы (*.jpg);;Все файлы (*.*)");
}

// The reference file of an image: its name up to the last dot of the file's own name,
// plus ".itc".
QString ReferenceFileOf(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const int slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return (dot > slash ? fileName.left(dot) : fileName) + QStringLiteral(".itc");
}

void CloseNewWindow(QMdiArea* area, MapChild* child) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
        area->removeSubWindow(sub);
        sub->deleteLater();
    }
}

}  // namespace

void Brevane::ShowRastrWindow(MapChild* child, const QString& fileName) {
    ui.statusBar->showMessage(tr("Растр загружен"), 2000);
    child->SetCurrentFile(fileName);
    child->setAccessibleName(QFileInfo(fileName).canonicalFilePath());
    child->setWindowTitle(tr("Окно Растра") + fileName);
    child->show();
    child->setCoordMode(ModeCoord::RasterImage);
    rastrFileName = fileName;
    mdiArea->tileSubWindows();
}

void Brevane::openRastr() {
    const QString fileName = GetRememberedFileName(settingsPath, kNameImage, RasterFileFilter(), true, true);
    if (fileName.isEmpty()) return;
    // A raster window is never loaded again in place.
    if (QMdiSubWindow* existing = FindMapWindow(fileName)) {
        mdiArea->setActiveSubWindow(existing);
        return;
    }
    MapChild* child = CreateMapChild();
    if (!child) return;
    child->prompter = Prompter();
    if (!child->OpenRastrForBinding(fileName, resourceStore)) {
        CloseNewWindow(mdiArea, child);
        return;
    }
    ShowRastrWindow(child, fileName);

    const QString reference = ReferenceFileOf(fileName);
    auto converter = std::make_shared<QCoor_Pr>(reference);
    if (converter->ReadRefFile() < 0) {
        // The window stays for picking, without markers. What lies at the reference
        // file's name and is no file (a folder, a pipe: not waited on) is told as such.
        coorPr.reset();
        TOpenRefusal refusal;
        CheckRegularFile(reference, &refusal);
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("Привязка"),
                            refusal.notAFile ? ReadFailureText(reference, refusal.why)
                                             : tr("Не найден файл привязки %1").arg(reference));
        return;
    }
    // The previous converter lives on with whoever still holds it.
    coorPr = converter;
    child->coorPr = converter;
    child->RefreshVecPointsImage(false);
    if (!mapFileName.isEmpty()) child->SetMarkerMode(1);
}

void Brevane::addImage() {
    MapChild* child = activeMapChild();
    if (!child) return;
    const QString fileName =
        GetRememberedFileName(settingsPath, kNameAddImage, RasterFileFilter(), true, true);
    if (fileName.isEmpty()) return;
    child->prompter = Prompter();
    child->LoadGeoImage(fileName);
    updateTask();
}

void Brevane::addRastr() {
    MapChild* child = activeMapChild();
    if (!child) return;
    const QString fileName =
        GetRememberedFileName(settingsPath, kNameAddRastrMap, RasterFileFilter(), true, true);
    if (fileName.isEmpty()) return;
    child->prompter = Prompter();
    child->LoadGeoRastr(fileName);
    updateTask();
}

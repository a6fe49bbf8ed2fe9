// The main window's binding commands: the raster-map binding dialog opened on the raster
// of the raster window, the photo binding dialog on its photo, and the end of each.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

#include "app/brevane.h"
#include "inspect/mapparamtext.h"
#include "raster/qcoor_pr.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/nodetree.h"
#include "model/timmap.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/ui/qaddreppoint.h"

namespace {

// The binding actions unchecked, so that the menu shows no binding in progress.
// The map window showing a remembered file; null when the name is empty or no sub window shows it.
MapChild* WindowShowing(const Brevane& w, const QString& fileName, QMdiSubWindow** sub = nullptr) {
    if (fileName.isEmpty()) return nullptr;
    QMdiSubWindow* found = w.FindMapWindow(fileName);
    if (sub) *sub = found;
    return found ? qobject_cast<MapChild*>(found->widget()) : nullptr;
}

// "Lat= 55° 30' 0''": whole degrees, minutes and whole seconds of an angle in degrees,
// written as the map parameters write the axial meridian.
QString DmsText(const QString& label, double degrees) {
    return label + AxialMeridianText(degrees / 57.29577951308238);
}

void UncheckBindingActions(Brevane& w) {
    if (!w.activeMapChild()) return;
    w.ui.bindingImageAct->setChecked(false);
    w.ui.bindingRastrAct->setChecked(false);
    w.ui.brightImageAct->setChecked(false);
}

// The end of either binding: the binding actions unchecked, and the dialog released later,
// once the signal that ended it has been delivered. The guard is empty from here on,
// whichever way the dialog was closed.
template <typename Dialog>
void EndBinding(Brevane& w, QPointer<Dialog>& guard) {
    UncheckBindingActions(w);
    if (Dialog* dialog = guard.data()) {
        guard.clear();
        dialog->deleteLater();
    }
}

// The map windows where the map point of a binding pair may be picked, the one the pair
// goes to first: the window of the remembered map when it is still open, then every other
// window with an active vector map, the last active first. The raster window is none.
std::vector<std::pair<QMdiSubWindow*, MapChild*>> MapPickWindows(const Brevane& w) {
    std::vector<std::pair<QMdiSubWindow*, MapChild*>> windows;
    QMdiSubWindow* preferred = nullptr;
    if (MapChild* map = WindowShowing(w, w.mapFileName, &preferred)) windows.emplace_back(preferred, map);
    const MapChild* raster = WindowShowing(w, w.rastrFileName);
    const QList<QMdiSubWindow*> history = w.mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        auto* child = qobject_cast<MapChild*>((*it)->widget());
        if (!child || child == raster || *it == preferred || !child->adminMaps->GetActiveVectorMap()) continue;
        windows.emplace_back(*it, child);
    }
    return windows;
}

// A binding dialog borrows the raster node of a raster window: `drop` lets go of it when
// the node leaves the window or the window goes (the dialog keeps its share of the image).
void LendRaster(TPointBindingDialog* dialog, MapChild* child, std::function<void()> drop) {
    QObject::connect(child, &MapChild::NodesLeaving, dialog, [dialog, drop](const QVector<TObj*>& nodes) {
        if (LiesUnder(dialog->rastrMap, nodes)) drop();
    });
    QObject::connect(child, &QObject::destroyed, dialog, drop);
}

}  // namespace

void Brevane::bindingRastrMap() {
    const QString title = tr("ТЕРВАН");
    if (rastrFileName.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Warning, title, tr("Нет открытого снимка"));
        UncheckBindingActions(*this);
        return;
    }
    QMdiSubWindow* sub = FindMapWindow(rastrFileName);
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

    auto* dialog = new QAddRepPoint(rastrFileName, this);
    repPointDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    dialog->setWindowTitle(tr("Привязка по рамке карты"));
    dialog->SetPrompter(Prompter());
    connect(dialog, &QAddRepPoint::mySignalEnd, this, &Brevane::CloseImageDialog);
    connect(dialog, &QAddRepPoint::SigAddPointImage, this, &Brevane::AddRepPoint);
    connect(dialog, &QAddRepPoint::SigUpdateWindows, this, &Brevane::UpdatePointsRastrOp);
    dialog->SetRastrMap(raster);
    LendRaster(dialog, child, [dialog] { dialog->SetRastrMap(nullptr); });
    dialog->show();
}

// Whichever binding dialog ended, both end: the other one's markers are hidden as its own
// end would hide them.
void Brevane::CloseImageDialog() {
    if (repPointImgDialog) UpdateWindowsPointsOp(true);
    EndBinding(*this, repPointDialog);
    EndBinding(*this, repPointImgDialog);
}

void Brevane::bindingImage() {
    QMdiSubWindow* sub = rastrFileName.isEmpty() ? nullptr : FindMapWindow(rastrFileName);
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

    auto* dialog = new QAddRepPointImg(rastrFileName, this);
    repPointImgDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    dialog->setWindowTitle(tr("Привязка по опорным точкам"));
    dialog->prompter = Prompter();
    connect(dialog, &QAddRepPointImg::mySignalEnd, this, &Brevane::ClosePhotoDialog);
    connect(dialog, &QAddRepPointImg::SigAddPointImage, this, &Brevane::AddRepPoint);
    connect(dialog, &QAddRepPointImg::SigUpdateWindows, this, &Brevane::UpdateWindowsPointsOp);
    dialog->rastrMap = raster;
    dialog->rastrImage = raster->Raster;
    dialog->coorPr = coorPr;
    LendRaster(dialog, child, [dialog] { dialog->rastrMap = nullptr; });
    dialog->show();
}

void Brevane::ClosePhotoDialog() {
    if (repPointDialog) UpdatePointsRastrOp(true);
    EndBinding(*this, repPointImgDialog);
    EndBinding(*this, repPointDialog);
}

void Brevane::StartMapPick() {
    const auto windows = MapPickWindows(*this);
    if (windows.empty()) {
        // No map to pick on: the point's coordinates can still be typed in the dialog.
        updateStatusBar(tr("Нет открытой карты: введите координаты точки"), 0);
        return;
    }
    // Any of the map windows takes the click; the first one is brought forward.
    for (const auto& [sub, child] : windows) {
        child->SetImageMode(4);
        child->viewport()->setCursor(child->pointCursor);
    }
    mdiArea->setActiveSubWindow(windows.front().first);
}

void Brevane::AddRepPoint(int cou) {
    if (cou <= 0) {
        StartMapPick();
        return;
    }
    updateStatusBar(tr("Вводите точку на снимке"), 0);
    QMdiSubWindow* sub = nullptr;
    MapChild* child = WindowShowing(*this, rastrFileName, &sub);
    if (!child) return;
    mdiArea->setActiveSubWindow(sub);
    child->SetImageMode(3);
    child->viewport()->setCursor(child->pointCursor);
}

void Brevane::GetRepPoint(int mode, QPointF pnt) {
    if (mode == 3) {
        // Each dialog through its guard: one closed meanwhile gets nothing.
        if (QAddRepPoint* d = repPointDialog.data()) {
            d->pointX = pnt.x();
            d->pointY = pnt.y();
        }
        if (QAddRepPointImg* d = repPointImgDialog.data()) {
            d->pointX = pnt.x();
            d->pointY = pnt.y();
        }
        StartMapPick();
    } else if (mode == 4) {
        // The pair's map is the window clicked: the others stop waiting for the point, and
        // the markers and the transfer follow that window from now on.
        auto* from = qobject_cast<MapChild*>(sender());
        for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
            auto* child = qobject_cast<MapChild*>(sub->widget());
            if (!child || child == from || child->imageMode != 4) continue;
            child->imageMode = 0;
            child->viewport()->setCursor(Qt::ArrowCursor);
        }
        if (from && from != WindowShowing(*this, rastrFileName) && !from->GetCurrentFile().isEmpty())
            mapFileName = from->GetCurrentFile();
        if (QAddRepPointImg* d = repPointImgDialog.data()) {
            d->pointLat = pnt.x();
            d->pointLon = pnt.y();
            d->AddPickedPoint();
            updateStatusBar(QStringLiteral(" "), 0);
            UpdateWindowsPointsOp(false);
        }
        if (QAddRepPoint* d = repPointDialog.data()) {
            d->pointLat = pnt.x();
            d->pointLon = pnt.y();
            d->AddPickedPoint();
            UpdatePointsRastrOp(false);
        }
    }
}

void Brevane::UpdateWindowsPointsOp(bool pr_exit) {
    QAddRepPointImg* dialog = repPointImgDialog.data();
    if (!dialog) return;
    QMdiSubWindow* sub = nullptr;
    if (MapChild* map = WindowShowing(*this, mapFileName, &sub)) {
        mdiArea->setActiveSubWindow(sub);
        dialog->FillMapPointsOp(&map->pointOps);
        map->EndPointMode(pr_exit);
    }
    if (MapChild* raster = WindowShowing(*this, rastrFileName, &sub)) {
        mdiArea->setActiveSubWindow(sub);
        // The converters are shared: the one replaced here lives on while anyone holds it.
        raster->coorPr = dialog->coorPr;
        coorPr = dialog->coorPr;
        dialog->FillPointsOp(&raster->pointOps);
        raster->EndPointMode(pr_exit);
    }
}

void Brevane::UpdatePointsRastrOp(bool pr_exit) {
    QAddRepPoint* dialog = repPointDialog.data();
    if (!dialog) return;
    QMdiSubWindow* sub = nullptr;
    if (MapChild* raster = WindowShowing(*this, rastrFileName, &sub)) {
        mdiArea->setActiveSubWindow(sub);
        dialog->FillPointsOp(raster->pointOps);
        raster->EndPointMode(pr_exit);
    }
}

void Brevane::markerslot() {
    MapChild* child = activeMapChild();
    if (!child) return;
    child->SetMarkerMode(ui.dynamicMarkAct->isChecked() ? 1 : 0);
}

void Brevane::TransfRepPoint(int mode, QPointF pnt) {
    QMdiSubWindow* sub = nullptr;
    switch (mode) {
        case 0:
            // The switch-off ends at the map window: nothing is sent back.
            if (MapChild* map = WindowShowing(*this, mapFileName)) {
                map->markerMode = 0;
                emit map->changeMarkerMode(0);
                emit map->SendStatusBar(QStringLiteral("  "), 0);
                map->RemoveTransfMarker();
            }
            break;
        case 1: {
            MapChild* raster = WindowShowing(*this, rastrFileName, &sub);
            if (!raster || !raster->coorPr) {
                // The marker follows the cursor from a bound raster to its map: without
                // one it cannot run, and the user is told why instead of seeing nothing.
                if (MapChild* asking = activeMapChild()) {
                    asking->markerMode = 0;
                    emit asking->changeMarkerMode(0);
                }
                ui.dynamicMarkAct->setChecked(false);
                Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"),
                                    raster ? tr("Снимок не привязан к карте") : tr("Нет открытого снимка"));
                break;
            }
            mdiArea->setActiveSubWindow(sub);
            raster->markerMode = 2;
            coorPr = raster->coorPr;
            if (MapChild* map = WindowShowing(*this, mapFileName)) {
                map->markerMode = 3;
                map->coorPr = coorPr;
                map->ShowTransfMarker(0, 0);
            }
            break;
        }
        case 2: {
            // A local share: the converter stays alive through this transfer whatever is replaced.
            const std::shared_ptr<QCoor_Pr> converter = coorPr;
            if (!converter) break;
            const double in[2] = {pnt.x(), pnt.y()};
            double out[2] = {0.0, 0.0};
            converter->PixelToGeo(in, out);
            const double lon = out[0], lat = out[1];
            updateStatusBar(DmsText(QStringLiteral("Lat= "), lat), 1);
            updateStatusBar(DmsText(QStringLiteral("Lon= "), lon), 2);
            if (MapChild* map = WindowShowing(*this, mapFileName)) {
                if (map->markerMode < 1) map->markerMode = 1;
                if (!map->ShowTransfMarker(lat, lon)) updateStatusBar(tr("За пределами карты"), 2);
            }
            break;
        }
        default:
            break;
    }
}

// The map window's cursor read-out and its coordinate pick-up window.

#include <QCursor>
#include <cmath>
#include <limits>

#include "geodesy/readout.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/qcopykoord.h"
#include "model/relief.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"

void MapChild::ReportKoordinates(const QPointF& scenePoint, ModeCoord system, bool copy) {
    if (!adminMaps->GetMainMap()) return;
    const int code = int(system);
    TReadoutText texts;
    if (IsGeoReadout(code)) {
        const double unset = std::numeric_limits<double>::quiet_NaN();
        double B = unset, L = unset;
        SceneToGeo(scenePoint.x(), scenePoint.y(), &B, &L);
        // Without an active vector map there is no geodetic point: the fields keep
        // what they show.
        if (std::isnan(B) || std::isnan(L)) return;
        const TMtr* matrix = readoutMatrix;
        texts = FormatGeoReadout(B, L, refEllipsoid, code, [matrix](double b, double l, double& h) {
            return matrix && MtrHeightAtGeo(matrix, b, l, &h) == 0;
        });
        if (texts.First.isEmpty()) return;
    } else {
        const TParamMap* param = adminMaps->GetMainParamMap();
        if (!param) return;
        double x = 0.0, y = 0.0;
        if (TViewTransform(*param).ScreenToMap(scenePoint.x(), scenePoint.y(), &x, &y) != 0) return;
        texts = FormatMapReadout(x, y, tr("X= %1"), tr("Y= %1"));
    }
    emit SendStatusBar(texts.First, 1);
    emit SendStatusBar(texts.Second, 2);
    if (copy) emit SendKoordinates(texts.First, texts.Second, code);
}

void MapChild::RefreshReadout() {
    // Nothing of another window's maps stays in the fields.
    for (int field : {1, 2, 3}) emit SendStatusBar(QString(16, QLatin1Char(' ')), field);
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(at)) return;
    const QPointF p = mapToScene(at);
    ReportKoordinates(p, modeCoord, false);
    ReportSheetNomenclature(p);
}

void MapChild::copyKoordinate() {
    auto* dialog = new QCopyKoord(this);
    copyDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &MapChild::SendKoordinates, dialog, &QCopyKoord::updateKoordinates);
    // Signal to signal by name: the dialog also closes while this window is being
    // destroyed, when no member of the window may be called any more.
    connect(dialog, SIGNAL(CopyKoordClosed()), this, SIGNAL(CopyKoordWClosed()));
    dialog->lower();
    dialog->show();
}

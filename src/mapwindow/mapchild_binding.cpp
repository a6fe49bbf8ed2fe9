// The map window's part in binding an image: the picking modes, the numbered reference
// markers and the transfer marker that shows a raster pixel's place on the map.

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "raster/pointop.h"
#include "raster/qcoor_pr.h"
#include "raster/trepointblock.h"

void MapChild::SetImageMode(int mode) {
    imageMode = mode;
    emit changeImageMode(mode);
}

void MapChild::EndPointMode(bool pr_exit) {
    showPointOps = !pr_exit;
    scene->update();
    viewport()->setCursor(Qt::ArrowCursor);
    emit SendStatusBar(QStringLiteral(" "), 0);
}

void MapChild::RefreshVecPointsImage(bool pr_exit) {
    if (!coorPr || !coorPr->Block()) return;
    const TRepPointBlock& block = *coorPr->Block();
    pointOps.clear();
    const int count = std::clamp(block.PointCount, 0, kRefMaxPoints);
    for (int i = 0; i < count; ++i)
        pointOps.push_back(std::make_unique<PointOp>(0, i + 1, block.SrcX[i], block.SrcY[i]));
    showPointOps = !pr_exit;
    scene->update();
}

void MapChild::RefreshVecPointsMap(bool pr_exit) {
    if (!coorPr || !coorPr->Block()) return;
    const TRepPointBlock& block = *coorPr->Block();
    pointOps.clear();
    const int count = std::clamp(block.PointCount, 0, kRefMaxPoints);
    // The binding dialogs keep longitude in DstX when GeoFlag is '1', latitude otherwise.
    const bool lonFirst = block.GeoFlag == '1';
    for (int i = 0; i < count; ++i) {
        const double lat = lonFirst ? block.DstY[i] : block.DstX[i];
        const double lon = lonFirst ? block.DstX[i] : block.DstY[i];
        pointOps.push_back(std::make_unique<PointOp>(1, i + 1, lat / kRefDegPerRad, lon / kRefDegPerRad));
    }
    showPointOps = !pr_exit;
    scene->update();
}

void MapChild::SetMarkerMode(int mode) {
    markerMode = mode;
    emit changeMarkerMode(mode);
    if (mode != 0) {
        emit SendPointTransf(mode, QPointF(0, 0));
        return;
    }
    emit SendStatusBar(QStringLiteral("  "), 0);
    if (!RemoveTransfMarker()) emit SendPointTransf(0, QPointF(0, 0));
}

bool MapChild::RemoveTransfMarker() {
    if (!markerItem) return false;
    scene->removeItem(markerItem);
    delete markerItem;
    markerItem = nullptr;
    return true;
}

bool MapChild::ShowTransfMarker(double latitude, double longitude) {
    if (markerMode != 3) return false;
    // While a map point is being picked the cross stays where it is.
    if (imageMode == 4) return true;
    if (!markerItem) {
        auto* item = new QGraphicsPixmapItem(QPixmap(QStringLiteral(":/Brevane/Resources/point_cross_blue.png")));
        item->setScale(1.0);
        item->setOffset(-item->pixmap().width() / 2.0, -item->pixmap().height() / 2.0);
        scene->addItem(item);
        markerItem = item;
    }
    const TParamMap* main = adminMaps->GetMainParamMap();
    const auto* map = dynamic_cast<const TMap*>(adminMaps->GetActiveVectorMap());
    if (!main || !map) return false;
    // The scene is laid out in the main map's plane: the point is projected with its
    // meridian, projection and ellipsoid (the active map may lie in another zone), into
    // the active map's frame.
    const TMapFrame& frame = map->Frame;
    double x = 0.0, y = 0.0;
    if (GeoToMapFrame(latitude / kRefDegPerRad, longitude / kRefDegPerRad, main->AxialMeridian, main->Projection,
                      main->Ellipsoid, frame.X0, frame.Y0, frame.Sin, frame.Cos, x, y) < 0)
        return false;
    TRectD extent = main->Extent;
    extent.Normalize();
    if (!extent.ContainsPoint(x, y)) return false;  // an edge point counts as inside
    double sx = 0.0, sy = 0.0;
    MapToScene(x, y, &sx, &sy);
    const QRectF visible = GetVisibleSceneRect();
    if (visible.contains(sx, sy)) {
        scene->update();
    } else {
        QPointF corner(sx - visible.width() / 2.0, sy - visible.height() / 2.0);
        ScrollToPoint(&corner);
    }
    markerItem->setPos(sx, sy);
    return true;
}

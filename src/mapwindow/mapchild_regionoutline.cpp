// The outline of an accumulation area (task 27): left clicks enter the points, the
// cursor drags the rim point of an oval or sector, the right button ends the outline.

#include <QGraphicsScene>
#include <QMouseEvent>

#include "mapwindow/mapchild.h"
#include "mapwindow/mapmodes.h"
#include "mapwindow/qadminmaps.h"
#include "model/tparammap.h"
#include "regions/tmapregionoutline.h"

namespace {

// Points an outline of a shape takes: an oval its centre and a rim point, a sector its
// centre and two rim points; a polygon any number.
int MaxPoints(int shape) { return shape == 1 ? 2 : shape == 2 ? 3 : -1; }

}  // namespace

bool MapChild::RegionOutlinePress(QMouseEvent* event, bool right) {
    if (int(modeFunTask) != int(ModeFunTask::AccumRegion) || !regionOutline_ || !regionOutline_->OutlineWanted())
        return false;
    if (right) {
        FinishRegionOutline();
        return true;
    }
    const QPointF p = mapToScene(event->position().toPoint());
    const int max = MaxPoints(regionOutline_->OutlineShape());
    if (max < 0 || inputPoints.size() < max) {
        inputPoints.append(p);
        // The next point of an oval or sector follows the cursor until it is clicked.
        if (max > 0 && inputPoints.size() < max) inputPoints.append(p);
    } else {
        inputPoints.last() = p;
    }
    scene->update();
    return true;
}

bool MapChild::RegionOutlineMove(QMouseEvent* event) {
    if (int(modeFunTask) != int(ModeFunTask::AccumRegion) || !regionOutline_ || !regionOutline_->OutlineWanted())
        return false;
    if (regionOutline_->OutlineShape() > 0 && inputPoints.size() >= 2) {
        inputPoints.last() = mapToScene(event->position().toPoint());
        scene->update();
    }
    return true;
}

void MapChild::FinishRegionOutline() {
    if (!regionOutline_) return;
    QVector<QPointF> points = inputPoints;
    if (regionOutline_->OutlineShape() == 0 && !points.isEmpty()) points.append(points.first());
    TParamMap* param = QAdminMaps::GetParamMap(adminMaps->GetMainMap());
    if (param) regionOutline_->FinishReg(points, *param);
    inputPoints.clear();
    scene->update();
    emit SendStatusBar(QStringLiteral(" "), 0);
    slotSetMode(ModeFun::None);
}

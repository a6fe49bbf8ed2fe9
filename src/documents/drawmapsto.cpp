#include "documents/drawmapsto.h"

#include <QPainter>

#include "mapwindow/qadminmaps.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"
#include "render/drawmap.h"

int DrawMapsToDevice(QPaintDevice* device, const QAdminMaps& maps, const QRectF& source, const QRectF& target,
                     DrawFlags flags, double sizeFactor, TSceneToWorld conversion) {
    if (!device || source.width() <= 0.0 || source.height() <= 0.0) return 0;
    const TParamMap* mainParam = maps.GetMainParamMap();
    if (conversion == TSceneToWorld::MainMap && !mainParam) return 0;
    QPainter painter(device);
    if (!painter.isActive()) return 0;
    int drawn = 0;
    const int n = maps.Count();
    for (int order = 0; order <= n; ++order) {
        for (int i = 0; i < n; ++i) {
            TObj* map = maps.GetMap(i);
            if (!map || map->Visible != 1 || map->Order != order) continue;
            if (map->Type != kObjVectorMap && map->Type != kObjUserMap && map->Type != kObjRegion) continue;
            TParamMap* param = QAdminMaps::GetParamMap(map);
            if (!param) continue;
            const TViewTransform t(conversion == TSceneToWorld::MainMap ? *mainParam : *param);
            double x1 = 0.0, yTop = 0.0, x2 = 0.0, yBottom = 0.0;
            if (t.ScreenToMap(source.left(), source.top(), &x1, &yTop) != 0) continue;
            if (t.ScreenToMap(source.right(), source.bottom(), &x2, &yBottom) != 0) continue;
            const TRectD world(x1, yBottom, x2, yTop);
            if (!world.Intersects(map->Bounds)) continue;
            const TParamMap saved = *param;
            param->VisibleRect = world;
            param->ScreenRect = TRectD(target.x(), target.y(), target.x() + target.width(), target.y() + target.height());
            if (param->SetScale(-1.0)) {
                painter.save();
                if (DrawMap(&painter, map, flags, nullptr, sizeFactor)) ++drawn;
                painter.restore();
            }
            *param = saved;
        }
    }
    return drawn;
}

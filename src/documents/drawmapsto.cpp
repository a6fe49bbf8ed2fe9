#include "documents/drawmapsto.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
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
    // The maps are drawn as the window draws them and magnified to the device by a whole
    // factor: lines and fill patterns keep on paper the weight and colour they have on the
    // screen (drawn at the device's own pixels they came out a hairline and a haze), and
    // stay sharp. The rest of the size factor goes to the signs as before.
    const double h = sizeFactor > 0.0 ? sizeFactor : 1.0;
    const double k = std::max(1.0, std::round(h));
    const QRectF screen(target.x() / k, target.y() / k, target.width() / k, target.height() / k);
    painter.scale(k, k);
    painter.setClipRect(screen);
    const double kx = screen.width() / source.width(), ky = screen.height() / source.height();
    int drawn = 0;
    const int n = maps.Count();
    for (int order = 0; order <= n; ++order) {
        for (int i = 0; i < n; ++i) {
            TObj* map = maps.GetMap(i);
            if (!map || map->Visible != 1 || map->Order != order) continue;
            if (map->Type == kObjRaster) {
                // A raster laid over the maps: its image where the window shows it.
                const TImage* image = maps.GetImage(i);
                if (!image || !image->image || image->image->isNull() || !image->rect.intersects(source))
                    continue;
                const QRectF r = image->rect;
                painter.drawImage(
                    QRectF(screen.x() + (r.x() - source.x()) * kx, screen.y() + (r.y() - source.y()) * ky,
                           r.width() * kx, r.height() * ky),
                    *image->image);
                ++drawn;
                continue;
            }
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
            param->ScreenRect =
                TRectD(screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height());
            if (param->SetScale(-1.0)) {
                painter.save();
                if (DrawMap(&painter, map, flags, nullptr, h / k)) ++drawn;
                painter.restore();
            }
            *param = saved;
        }
    }
    return drawn;
}

// Conversions of the map window between scene points and geodetic coordinates, through
// the window's active vector map (the first sheet of an active region).

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "geodesy/projections.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"

namespace {

const TMap* ActiveVectorMap(const QAdminMaps* maps) {
    const TMap* map = dynamic_cast<const TMap*>(maps->GetActiveVectorMap());
    return map && map->Param ? map : nullptr;
}

}  // namespace

void MapChild::SceneToGeo(double x, double y, double* B, double* L) {
    const TMap* map = ActiveVectorMap(adminMaps);
    if (!map) return;
    TViewTransform(*map->Param, map->Frame).ScreenToGeo(x, y, B, L);
}

void MapChild::GeoToScene(double B, double L, double* x, double* y) {
    const TMap* map = ActiveVectorMap(adminMaps);
    if (!map) return;
    const TParamMap& p = *map->Param;
    const TMapFrame& f = map->Frame;
    double u = 0.0, v = 0.0;
    if (GeoToMapFrame(B, L, p.AxialMeridian, p.Projection, p.Ellipsoid, f.X0, f.Y0, f.Sin, f.Cos, u, v) < 0) return;
    TViewTransform(p).MapToScreenScrolled(u, v, x, y);
}

// Conversions of the map window between scene points, map points, geodetic and zoned
// plane coordinates through the window's maps, and the heights of its relief matrices.

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "geodesy/projections.h"
#include "model/relief.h"
#include "model/tmap.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"

namespace {

// Converts points by way of one map's parameters and frame, and looks up heights in the relief
// matrices. The geodetic conversions use the active vector map, SceneToZoned the active map at the
// point; without such a map, or if it has no parameters, they return false. They write their
// results only on success, whereas the height queries set the height to 0 first. GeoToScene builds
// on GeoToMap, and GetHeightAtScenePoint on SceneToGeo and GetHeightAtGeo.
const TMap* WithParam(const TObj* obj) {
    const TMap* map = dynamic_cast<const TMap*>(obj);
    return map && map->Param ? map : nullptr;
}

const TMap* ActiveVectorMap(const QAdminMaps* maps) {
    return WithParam(maps->GetActiveVectorMap());
}

}  // namespace

bool MapChild::SceneToGeo(double x, double y, double* B, double* L) {
    const TMap* map = ActiveVectorMap(adminMaps);
    if (!map) return false;
    double b = 0.0, l = 0.0;
    if (TViewTransform(*map->Param, map->Frame).ScreenToGeo(x, y, &b, &l) != 0) return false;
    *B = b;
    *L = l;
    return true;
}

bool MapChild::GeoToScene(double B, double L, double* x, double* y) {
    double u = 0.0, v = 0.0;
    if (!GeoToMap(B, L, &u, &v)) return false;
    // GeoToMap has just succeeded, so the map and its parameters exist and need no second test. It
    // has also applied the frame, which is why the transform is built without one.
    TViewTransform(*ActiveVectorMap(adminMaps)->Param).MapToScreenScrolled(u, v, x, y);
    return true;
}

bool MapChild::GeoToMap(double B, double L, double* mapX, double* mapY) {
    const TMap* map = ActiveVectorMap(adminMaps);
    if (!map) return false;
    const TParamMap& p = *map->Param;
    const TMapFrame& f = map->Frame;
    double u = 0.0, v = 0.0;
    if (GeoToMapFrame(B, L, p.AxialMeridian, p.Projection, p.Ellipsoid, f.X0, f.Y0, f.Sin, f.Cos, u, v) < 0)
        return false;
    *mapX = u;
    *mapY = v;
    return true;
}

bool MapChild::MapToGeo(double mapX, double mapY, double* B, double* L) {
    const TMap* map = ActiveVectorMap(adminMaps);
    if (!map) return false;
    const TParamMap& p = *map->Param;
    const TMapFrame& f = map->Frame;
    double b = 0.0, l = 0.0;
    if (MapFrameToGeo(mapX, mapY, p.AxialMeridian, p.Projection, p.Ellipsoid, f.X0, f.Y0, f.Sin, f.Cos, b, l) != 0)
        return false;
    *B = b;
    *L = l;
    return true;
}

bool MapChild::SceneToZoned(double x, double y, double* X, double* Y) {
    const TMap* map = WithParam(adminMaps->GetActiveMapAt(QPointF(x, y)));
    if (!map) return false;
    double u = 0.0, v = 0.0;
    // Built without the frame, so u and v are still in the map's own frame; MapFrameToGaussZoned
    // below takes them out of it.
    if (TViewTransform(*map->Param).ScreenToMap(x, y, &u, &v) != 0) return false;
    const TMapFrame& f = map->Frame;
    MapFrameToGaussZoned(u, v, map->Param->AxialMeridian, f.X0, f.Y0, f.Sin, f.Cos, *X, *Y);
    return true;
}

bool MapChild::GetHeightAtGeo(double B, double L, double* height) {
    *height = 0.0;
    if (reliefMatrices.isEmpty()) return false;
    // MtrListHeightAt takes the number of matrices through a pointer to double, hence the named
    // copy.
    const double count = double(reliefMatrices.size());
    return MtrListHeightAt(reliefMatrices.data(), &count, B, L, height) == 0;
}

bool MapChild::GetHeightAtScenePoint(QPointF scenePoint, double* height) {
    *height = 0.0;
    double B = 0.0, L = 0.0;
    // Without a map to place the point there is no height to give.
    if (!SceneToGeo(scenePoint.x(), scenePoint.y(), &B, &L)) return false;
    return GetHeightAtGeo(B, L, height);
}

TMtr* MapChild::ReliefMatrixAtGeo(double B, double L) {
    // The first matrix with a height at the point wins, so where matrices overlap their order in
    // the list decides; null entries are skipped.
    for (TMtr* m : reliefMatrices)
        if (m && !m->IsNoData(m->HeightAtGeo(B, L))) return m;
    return nullptr;
}

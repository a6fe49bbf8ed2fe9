#pragma once
// Map windows for the tests of scene items, legend files and the task log.

#include <QImage>
#include <memory>

#include "fixtures/renderfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/tparammap.h"

namespace doctest {

// A window with a 20 x 20 km main map on 1000 x 1000 scene pixels whose display-scale
// ratio (pixels per centimetre over pixels per unit) is `ratio`; without a map when
// ratio is 0. The map's file is `mapFile`.
inline std::unique_ptr<MapChild> MakeWindow(TResFStore* store, double ratio, const std::string& mapFile = {}) {
    auto window = std::make_unique<MapChild>(store, QString());
    window->resize(400, 300);
    if (ratio == 0.0) return window;
    fixtures::MemoryMap map(store);
    map.SetView(0, 0, 20000, 20000, 1000, 1000, 25000);
    TParamMap& p = *map.Map().Param;
    p.PixelsPerCm = ratio * p.PixelsPerUnit;
    p.Flags |= kParamMainMap;
    map.Map().Bounds = TRectD(0.0, 0.0, 20000.0, 20000.0);
    map.Map().SetFileName(mapFile);
    auto* cache = new TImage(new QImage(10, 10, QImage::Format_ARGB32), QRectF(0, 0, 1000, 1000), nullptr);
    cache->sceneExtent = QRectF(0, 0, 1000, 1000);
    window->adminMaps->InsertMap(cache, map.Release(), -1);
    window->adminMaps->sceneRect = QRectF(0, 0, 1000, 1000);
    return window;
}

}  // namespace doctest

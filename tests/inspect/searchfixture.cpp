/*
 * Builds memory-only maps on one fixed frame and fills them with objects that carry semantics, on
 * top of the layer fixture's store and object maker. A found list is reduced to codes for
 * comparing and then freed by Release.
 */
#include "inspect/searchfixture.h"

#include "model/cp1251.h"
#include "model/totomap.h"
#include "model/tparammap.h"

namespace searchtest {

std::unique_ptr<TF20Map> Map(bool user) {
    std::unique_ptr<TF20Map> map = user ? std::make_unique<TOtoMap>() : std::make_unique<TF20Map>();
    map->StorageFlags = kMemoryOnlyFlags;
    map->Store = &layertest::Store();
    map->Param->AxialMeridian = kMeridian39;
    map->Frame.Y0 = kFrameY0;
    map->Bounds = TRectD(0.0, 0.0, 400000.0, 400000.0);
    map->Param->Extent = map->Bounds;
    map->Param->VisibleRect = map->Bounds;
    map->Scale = 25000;
    map->Param->NominalScale = 25000;
    return map;
}

TVObj* Add(TPlane& plane, const std::string& code, char kind, const std::string& semUtf8,
           std::vector<double> points) {
    TVObj* obj = layertest::AddObj(plane, code, kind, points);
    // The two stored end points, as a record carries them.
    if (points.size() >= 2) {
        // A single point {5, 6} becomes both ends.
        obj->FirstPnt = TPnt(points[0], points[1]);
        obj->LastPnt = TPnt(points[points.size() - 2], points[points.size() - 1]);
    }
    obj->SemText = Cp1251(semUtf8.c_str());
    // Counts stored bytes, not UTF-8 ones: "При" is 6 bytes in UTF-8 and 3 here.
    obj->SemLength = uint32_t(obj->SemText.str().size());
    return obj;
}

std::vector<std::string> Codes(const QVector<TObj*>& found) {
    std::vector<std::string> out;
    // The cast is unchecked, so the list may hold only TVObj.
    for (TObj* o : found) out.push_back(static_cast<TVObj*>(o)->Code.str());
    return out;
}

// Clearing after the delete leaves no dangling pointers, so a second call does nothing.
void Release(QVector<TObj*>& found) {
    qDeleteAll(found);
    found.clear();
}

}  // namespace searchtest

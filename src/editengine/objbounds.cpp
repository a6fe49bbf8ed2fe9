// SetObjBoundsFromPoints lives apart from the array functions: it is the one that touches
// a model object.
#include <algorithm>

#include "editengine/polyline.h"
#include "model/geometry.h"
#include "model/tvobj.h"

// Sets an object's extent, end points and orientation from a flat x, y array whose count is in
// doubles; without a full point the object stays untouched.
void SetObjBoundsFromPoints(const double* points, int count, TVObj* obj) {
    if (obj == nullptr || points == nullptr || count < 2) return;
    double minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    // The first pair seeds the extremes, so count 2 skips the loop and gives a zero-size
    // rectangle.
    for (int k = 2; k + 1 < count; k += 2) {
        minX = std::min(minX, points[k]);
        maxX = std::max(maxX, points[k]);
        minY = std::min(minY, points[k + 1]);
        maxY = std::max(maxY, points[k + 1]);
    }
    const TRectD rect(minX, minY, maxX, maxY);
    obj->Extent = rect;
    obj->FirstPnt = TPnt(points[0], points[1]);
    obj->LastPnt = TPnt(points[count - 2], points[count - 1]);
    obj->Orientation = PolygonOrientation(points, count);
    // Clearing comes first, so earlier bounds cannot widen the new ones.
    obj->ClearBounds();
    obj->ExtendBounds(rect, true);
}

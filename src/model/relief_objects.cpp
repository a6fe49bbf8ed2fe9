// Surface distance between map objects.

#include "model/relief.h"
#include "model/tpnt.h"
#include "model/tvobj.h"

// Takes one pair of nearest points from the objects, then measures the relief length between that
// pair only.
bool SurfaceDistanceBetweenObjects(TMtr* const* list, const double* count, const TVObj& a, const TVObj& b,
                                   double* distance, TPnt* p1, TPnt* p2) {
    // The negated comparison also refuses a NaN count.
    if (!count || !(*count >= 1.0)) return false;
    *distance = -1.0;
    if (!a.NearestPoints(b, distance, p1, p2)) return false;
    *distance = SurfaceDistance(list, count, *p1, *p2);
    return *distance >= 0.0;
}

/*
 * Answers, for the kilometre and degree grids alike, where a node's sheet frame lies and which
 * parameters and projection apply to it. Each function branches on the node's Type and then checks
 * the class by dynamic_cast, so a mismatch gives false or null. Returned pointers lead into the
 * node or its sheets and are not the caller's to delete.
 */
#include "mapbound/gridpicture.h"

#include <cmath>

#include "model/tmap.h"
#include "model/tpasportreg0.h"
#include "model/treg.h"

bool GridFrameCorners(const TObj* map, double corners[8]) {
    if (!map) return false;
    if (map->Type == kObjVectorMap || map->Type == kObjUserMap) {
        const TMap* m = dynamic_cast<const TMap*>(map);
        if (!m) return false;
        // Stored as SW, SE, NW, NE: taken first, third, fourth, second.
        static const int kOrder[4] = {0, 2, 3, 1};
        // North-west, k = 1, is stored corner 2 and so comes from Corners[4] and Corners[5].
        for (int k = 0; k < 4; ++k) {
            corners[2 * k] = m->Corners[2 * kOrder[k]];
            corners[2 * k + 1] = m->Corners[2 * kOrder[k] + 1];
        }
    } else if (map->Type == kObjRegion) {
        const TReg* r = dynamic_cast<const TReg*>(map);
        if (!r || !r->Passport) return false;
        for (int i = 0; i < 8; ++i) corners[i] = r->Passport->Corners[i];
    } else {
        return false;
    }
    // Corners come from the map's files: latitudes beyond the poles or longitudes beyond
    // two turns are damage, and would ask for endless grid lines.
    for (int i = 0; i < 8; i += 2) {
        // The negated tests also refuse NaN. On false the array may already be filled and must not
        // be used.
        if (!(std::fabs(corners[i]) <= 1.5707963267948966 + 1e-9)) return false;
        if (!(std::fabs(corners[i + 1]) <= 4.0 * 3.141592653589793)) return false;
    }
    return true;
}

const TParamMap* GridViewParams(const TObj* map) {
    if (!map) return nullptr;
    if (map->Type == kObjVectorMap || map->Type == kObjUserMap) {
        const TMap* m = dynamic_cast<const TMap*>(map);
        return m ? m->Param : nullptr;
    }
    if (map->Type == kObjRegion) {
        const TReg* r = dynamic_cast<const TReg*>(map);
        // Points at a member of the region, so it lives as long as the region does.
        return r ? &r->Param : nullptr;
    }
    return nullptr;
}

const TMap* GridProjectionMap(const TObj* map) {
    if (!map) return nullptr;
    if (map->Type == kObjVectorMap || map->Type == kObjUserMap) return dynamic_cast<const TMap*>(map);
    if (map->Type == kObjRegion) {
        const TReg* r = dynamic_cast<const TReg*>(map);
        if (!r || r->Size() == 0) return nullptr;
        const TMap* first = dynamic_cast<const TMap*>(r->At(0));
        return first && first->Param ? first : nullptr;
    }
    return nullptr;
}

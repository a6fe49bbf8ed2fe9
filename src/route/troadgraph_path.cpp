// The route of least weight over the junction graph, its points, length, travel time
// and crossings, and the marks of the hindering crossing objects met on it.

#include <cmath>
#include <cstring>

#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "route/roadgeometry.h"
#include "route/roadsearch.h"
#include "route/troadgraph.h"
#include "route/troadsubgraph.h"

namespace {

constexpr double kUnreached = 1e8;
// A route replaces another only when it is better by more than this.
constexpr double kImprovement = 0.0001;
const char kMarkPlaneCode[] = "I0000000";

}  // namespace

int TRoadGraph::FindPath(TMap* map) {
    lastOk = 0;
    pathReady = 0;
    ClearPath();
    if (searchCut != 0) return 0;
    if (startJunction < 0 || endJunction < 0 || startJunction >= junctionCount || endJunction >= junctionCount ||
        junctionCount > int32_t(junctions.size()) || junctionCount > int32_t(junctionEdges.size()))
        return 0;

    for (int32_t j = 0; j < junctionCount; ++j) {
        TRoadNode& n = junctions[size_t(j)];
        n.dist = kUnreached;
        n.predEdge = -1;
        n.predNode = -1;
    }
    junctions[size_t(endJunction)].dist = 0.0;

    // Sweeps in junction order, from the end back towards the start, until nothing
    // changes; a distance lowered in a sweep serves the rest of that sweep at once.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t j = 0; j < junctionCount; ++j) {
            TRoadNode& jn = junctions[size_t(j)];
            const std::vector<TRoadEdge>& list = junctionEdges[size_t(j)];
            for (int32_t k = 0; k < int32_t(list.size()); ++k) {
                const TRoadEdge& e = list[size_t(k)];
                // A negative weight (a negative speed or a damaged length) would let the
                // sweeps lower distances for ever; such an edge is never used.
                if (!(e.weight >= 0.0)) continue;
                const double via = junctions[size_t(e.to)].dist + e.weight;
                if (jn.dist > via + kImprovement) {
                    jn.dist = via;
                    jn.predEdge = k;
                    jn.predNode = e.to;
                    changed = true;
                }
            }
        }
    }
    if (junctions[size_t(startJunction)].dist == kUnreached) return 0;

    // The junction edges of the route, start first. Distances fall strictly along the
    // links, so the walk reaches the end within junctionCount steps.
    std::vector<const TRoadEdge*> route;
    for (int32_t j = startJunction; junctions[size_t(j)].dist > 0.0;) {
        const TRoadNode& jn = junctions[size_t(j)];
        if (jn.predEdge < 0 || int32_t(route.size()) >= junctionCount) return 0;
        route.push_back(&junctionEdges[size_t(j)][size_t(jn.predEdge)]);
        j = jn.predNode;
    }

    // The search copy shares the stored crossing records; a graph replaced since the
    // copy was made may no longer hold them.
    auto crossingsInRange = [this](const TRoadEdge& e) {
        return e.crossCount <= 0 || (e.crosses >= 0 && e.crosses + e.crossCount <= int64_t(crosses.size()));
    };

    // Calls back for every segment of the route with the search-copy edge it runs on.
    auto forEachSegment = [&](auto&& onPoint, auto&& onSegment) {
        for (const TRoadEdge* je : route) {
            const int32_t* chain = junctionChains.data() + je->chain;
            for (int32_t k = 0; k < je->chainCount; ++k) {
                const TRoadNode& v = searchNodes[size_t(chain[k])];
                if (k > 0) {
                    const TRoadEdge* step = nullptr;
                    for (const TRoadEdge& e : searchEdges[size_t(chain[k - 1])])
                        if (e.to == v.id) {
                            step = &e;
                            break;
                        }
                    onSegment(v, step);
                }
                onPoint(v);
            }
        }
    };

    int32_t points = 0;
    for (const TRoadEdge* je : route) points += je->chainCount;
    pathX.reserve(size_t(points));
    pathY.reserve(size_t(points));
    pathLength = 0.0;
    pathTime = 0.0;
    forEachSegment(
        [&](const TRoadNode& v) {
            pathX.push_back(v.x);
            pathY.push_back(v.y);
        },
        [&](const TRoadNode& v, const TRoadEdge* step) {
            const double dx = v.x - pathX.back(), dy = v.y - pathY.back();
            const double s = std::sqrt(dx * dx + dy * dy);
            pathLength += s;
            TRoadEdge plain;
            const TRoadEdge& e = step ? *step : plain;
            // A segment of no length takes no time, whatever its road's speed.
            if (s > 0.0) pathTime += s * 3.6 / RoadSpeed(*this, e);
            if (!crossingsInRange(e)) return;
            for (int32_t c = 0; c < e.crossCount; ++c) {
                const TRoadCross& rec = crosses[size_t(e.crosses + c)];
                pathCrossX.push_back(rec.x);
                pathCrossY.push_back(rec.y);
            }
        });
    pathPointCount = int32_t(pathX.size());
    pathCrossCount = int32_t(pathCrossX.size());
    pathReady = 1;
    ++pathNumber;
    lastOk = 1;

    if (markHindering != 1) return 1;
    TPlane* marks = nullptr;
    bool emptied = false;
    forEachSegment([](const TRoadNode&) {},
                   [&](const TRoadNode&, const TRoadEdge* step) {
                       if (!step || map == nullptr || !crossingsInRange(*step)) return;
                       for (int32_t c = 0; c < step->crossCount; ++c) {
                           const TRoadCross& rec = crosses[size_t(step->crosses + c)];
                           if (undesiredCodes.Match(rec.code, RoadCodeLength(rec.code)) == 0) continue;
                           if (!marks) marks = map->FindPlaneByCode(kMarkPlaneCode);
                           if (!marks) return;
                           if (!emptied) {
                               marks->Clear();
                               emptied = true;
                           }
                           for (const auto& child : *map->Children) {
                               const auto* plane = dynamic_cast<const TPlane*>(child.get());
                               if (!plane || plane->Code == kMarkPlaneCode) continue;
                               for (const auto& item : *plane->Children) {
                                   const auto* object = dynamic_cast<const TVObj*>(item.get());
                                   if (!object || std::memcmp(ObjectCode(*object).data(), rec.code, 8) != 0) continue;
                                   const TPnt centre = PointsCentre(*object);
                                   if (!(std::fabs(centre.X - rec.x) <= 1.0 && std::fabs(centre.Y - rec.y) <= 1.0))
                                       continue;
                                   auto* copy = new TVObj(*object);
                                   if (!marks->Insert(copy, -1)) {
                                       delete copy;
                                       continue;
                                   }
                                   copy->Kind = kKindPoint;
                                   copy->SetSignStyle(12, 195, 2, 2);
                               }
                           }
                       }
                   });
    return 1;
}

/*
 * Computes shortest distances to the end junction by repeated relaxation and reads a route back
 * from them. Distances spread backwards from the end, so each predNode names the next junction
 * towards it, and following these links from the start gives the route in travel order.
 */
#include "plainsweep.h"

#include <span>

namespace searchtest {

SweepLabels PlainSweep(const TRoadGraph& g) {
    const int32_t count = g.junctionCount;
    SweepLabels l;
    // 1e8 means unreached, and SweepRoute compares against exactly this value.
    l.dist.assign(size_t(count), 1e8);
    l.predEdge.assign(size_t(count), -1);
    l.predNode.assign(size_t(count), -1);
    if (g.endJunction < 0 || g.endJunction >= count) return l;
    l.dist[size_t(g.endJunction)] = 0.0;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t j = 0; j < count; ++j) {
            const std::span<const TJunctionEdge> list = g.junctionEdges[size_t(j)];
            for (int32_t k = 0; k < int32_t(list.size()); ++k) {
                const TJunctionEdge& e = list[size_t(k)];
                // Written as a negation so that a NaN weight is skipped along with negative ones.
                if (!(e.weight >= 0.0)) continue;
                const double via = l.dist[size_t(e.to)] + e.weight;
                // Gains of 0.0001 or less are ignored: 9.99995 does not replace 10.
                if (l.dist[size_t(j)] > via + 0.0001) {
                    l.dist[size_t(j)] = via;
                    l.predEdge[size_t(j)] = k;
                    l.predNode[size_t(j)] = e.to;
                    changed = true;
                }
            }
        }
    }
    return l;
}

std::vector<int32_t> SweepRoute(const TRoadGraph& g, const SweepLabels& l) {
    std::vector<int32_t> route;
    if (g.startJunction < 0 || g.startJunction >= g.junctionCount || l.dist[size_t(g.startJunction)] == 1e8)
        return route;
    for (int32_t j = g.startJunction;; j = l.predNode[size_t(j)]) {
        route.push_back(j);
        if (!(l.dist[size_t(j)] > 0.0)) break;
    }
    return route;
}

}  // namespace searchtest

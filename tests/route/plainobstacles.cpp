/*
 * Sets the blocked flag on the edges of a stored road graph that obstacles close. Flags from an
 * earlier call are cleared first, and a flag set for one obstacle then stays set for the rest of
 * the call. A type 1 obstacle blocks the edge nearest its first point, type 2 the edges its line
 * crosses, and type 3 the edges at nodes inside its area plus those that cross its sides. Other
 * types have no effect. Node ranges and edge ends are checked before they are used as indices.
 */
#include "plainobstacles.h"

#include <algorithm>

#include "model/tpnt.h"
#include "route/roadgeometry.h"
#include "route/roadsearch.h"

namespace searchtest {

void PlainApplyObstacles(TRoadGraph& g, double threshold) {
    auto& edges = g.edges;
    const auto& nodes = g.nodes;
    const auto& obstacles = g.obstacles;
    const int32_t nodeCount = g.nodeCount;
    for (TRoadEdge& e : edges) e.blocked = 0;

    // The loops trust neither the count nor the array alone: a nodeCount of 10 over 7 nodes gives
    // 7, and a negative one gives 0.
    const int32_t stored = int32_t(std::clamp<int64_t>(nodeCount, 0, int64_t(nodes.size())));
    const int64_t edgeTotal = int64_t(edges.size());
    // The stored edges of node i as a range of indices; none where the node's range
    // does not lie in the edge array.
    auto range = [&](int32_t i, int64_t* first, int64_t* last) {
        const TRoadNode& n = nodes[size_t(i)];
        *first = *last = 0;
        // With 6 edges in all, a node that claims 3 from index 4 is refused, since 4 + 3 exceeds
        // 6. Both bounds are then 0, an empty range.
        if (n.edgeCount <= 0 || n.edges < 0 || n.edges + n.edgeCount > edgeTotal) return false;
        *first = n.edges;
        *last = n.edges + n.edgeCount;
        return true;
    };
    auto validEnd = [&](const TRoadEdge& e) { return e.to >= 0 && e.to < stored; };
    // The twin of an edge of node i; a twin the graph lacks is simply not blocked.
    auto blockWithTwin = [&](int32_t i, TRoadEdge& e) {
        // The edge itself is blocked before its end is checked, so an edge with a bad target is
        // still closed.
        e.blocked = 1;
        if (!validEnd(e)) return;
        int64_t first, last;
        if (!range(e.to, &first, &last)) return;
        for (int64_t k = first; k < last; ++k) {
            if (edges[size_t(k)].to == i) {
                edges[size_t(k)].blocked = 1;
                return;
            }
        }
    };
    // Every stored edge that crosses one of the sides p[m]-p[m+1].
    auto blockCrossing = [&](const QVector<QPointF>& p) {
        // A single point has no side, and the bounds below read p[0].
        if (p.size() < 2) return;
        double minX = p[0].x(), maxX = p[0].x();
        for (const QPointF& q : p) {
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
        }
        for (int32_t i = 0; i < stored; ++i) {
            int64_t first, last;
            if (!range(i, &first, &last)) continue;
            const TRoadNode& a = nodes[size_t(i)];
            for (int64_t k = first; k < last; ++k) {
                TRoadEdge& e = edges[size_t(k)];
                // No twin lookup is needed here: a stored twin is reached by this same scan and
                // tested in its turn.
                if (e.blocked == 1 || !validEnd(e)) continue;
                const TRoadNode& b = nodes[size_t(e.to)];
                // A crossing lies within the x ranges of both segments: an edge beside
                // the whole obstacle needs no test.
                if (std::max(a.x, b.x) < minX || std::min(a.x, b.x) > maxX) continue;
                const TPnt a1(a.x, a.y), a2(b.x, b.y);
                for (qsizetype m = 0; m + 1 < p.size(); ++m) {
                    if (SegmentCrossing(a1, a2, TPnt(p[m].x(), p[m].y()), TPnt(p[m + 1].x(), p[m + 1].y()), nullptr,
                                        nullptr) == 1) {
                        e.blocked = 1;
                        break;
                    }
                }
            }
        }
    };

    for (const TRoadObstacle& obstacle : obstacles) {
        const QVector<QPointF>& p = obstacle.points;
        switch (obstacle.type) {
        case 1: {
            if (p.isEmpty()) break;
            // Both comparisons are strict: an edge exactly at the threshold does not qualify, and
            // of equally near edges the first in scan order wins. With a threshold of 100 and
            // distances 120, 40, 40 the second edge is taken.
            double best = 1e9;
            int32_t owner = -1;
            int64_t nearest = -1;
            for (int32_t i = 0; i < stored; ++i) {
                int64_t first, last;
                if (!range(i, &first, &last)) continue;
                const TRoadNode& a = nodes[size_t(i)];
                for (int64_t k = first; k < last; ++k) {
                    const TRoadEdge& e = edges[size_t(k)];
                    if (!validEnd(e)) continue;
                    const TRoadNode& b = nodes[size_t(e.to)];
                    const double d = SegmentDistance(a.x, a.y, b.x, b.y, p[0].x(), p[0].y());
                    if (d < threshold && d < best) {
                        best = d;
                        owner = i;
                        nearest = k;
                    }
                }
            }
            // Stays -1 when no edge is near enough, and the obstacle then blocks nothing.
            if (nearest >= 0) blockWithTwin(owner, edges[size_t(nearest)]);
            break;
        }
        case 2:
            blockCrossing(p);
            break;
        case 3: {
            if (p.isEmpty()) break;
            double minX = p[0].x(), minY = p[0].y(), maxY = p[0].y();
            for (const QPointF& q : p) {
                minX = std::min(minX, q.x());
                minY = std::min(minY, q.y());
                maxY = std::max(maxY, q.y());
            }
            for (int32_t i = 0; i < stored; ++i) {
                int64_t first, last;
                if (!range(i, &first, &last)) continue;
                // Below, above or left of every point the area test counts no side.
                const TRoadNode& n = nodes[size_t(i)];
                if (n.y < minY || n.y > maxY || n.x < minX) continue;
                if (PointInArea(n.x, n.y, p) == 0) continue;
                // Blocking the twins as well closes the way into the area, not just the way out of
                // it.
                for (int64_t k = first; k < last; ++k) blockWithTwin(i, edges[size_t(k)]);
            }
            // An edge can pass through the area with both ends outside it, which the node test
            // above cannot notice.
            blockCrossing(p);
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace searchtest

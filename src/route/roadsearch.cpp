#include "route/roadsearch.h"

#include <algorithm>
#include <cstring>

#include "route/troadgraph.h"

double RoadSpeed(const TRoadGraph& graph, const TRoadEdge& edge) {
    if (std::memcmp(edge.code, "613", 3) == 0) return graph.speedDirt;
    if (std::memcmp(edge.code, "6121", 4) == 0) return graph.speedMotorway;
    return graph.speedPaved;
}

int RoadCodeLength(const char (&code)[8]) {
    int n = 0;
    while (n < 8 && code[n] != '\0') ++n;
    return n;
}

int PointInArea(double x, double y, const QVector<QPointF>& ring) {
    const qsizetype n = ring.size();
    if (n < 3) return 0;
    int count = 0;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[i + 1];
        if ((a.x() == x && a.y() == y) || (b.x() == x && b.y() == y)) return 2;
        if (a.y() == y && b.y() == y) {
            // A side along the ray's line is boundary or nothing: the sides before and
            // after it decide whether the ring crosses the line there.
            if (x >= std::min(a.x(), b.x()) && x <= std::max(a.x(), b.x())) return 2;
            continue;
        }
        if (y < std::min(a.y(), b.y()) || y > std::max(a.y(), b.y())) continue;
        if (x < a.x() && x < b.x()) continue;
        const double xc = a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
        if (xc == x) return 2;
        // A side counts when its ends lie on different sides of the line, an end on the
        // line counting as below: a vertex on the line is then counted once where the
        // ring crosses there and twice or not at all where it only touches.
        if ((a.y() > y) != (b.y() > y) && x > xc) ++count;
    }
    return count % 2 == 1 ? 1 : 0;
}

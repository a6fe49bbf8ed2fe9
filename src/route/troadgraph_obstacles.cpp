// The user's obstacles on the stored graph: a point blocks its nearest road segment, a
// line every segment it crosses, an area every road at a node inside it and every
// segment that crosses its outline. Blocked edges are left out of the search copy
// while useObstacles is 1.
//
// Every obstacle blocks its own set of edges whatever the others do, so one pass over
// the graph serves them all: the obstacles' sides and reach are kept in a coarse grid
// by extent, and each node and edge is tested only against the obstacles whose extent
// it meets. Every test that can block is the same as in a scan of all obstacles.

#include <algorithm>
#include <bit>
#include <cmath>

#include "model/tpnt.h"
#include "route/roadgeometry.h"
#include "route/roadsearch.h"
#include "route/troadgraph.h"

namespace {

// A closed interval; intervals with an end that is not finite are kept aside.
struct Span {
    double lo, hi;
    bool Finite() const { return std::isfinite(lo) && std::isfinite(hi); }
};

// A dense one-dimensional grid of ids by interval; every query also returns the ids
// kept aside.
class SpanGrid {
public:
    void Build(const std::vector<Span>& spans) {
        always_.clear();
        cells_.clear();
        bool any = false;
        for (const Span& s : spans) {
            if (!s.Finite()) continue;
            lo_ = any ? std::min(lo_, s.lo) : s.lo;
            hi_ = any ? std::max(hi_, s.hi) : s.hi;
            any = true;
        }
        n_ = 0;
        if (any) {
            n_ = std::clamp(int(spans.size()) * 4, 1, 4096);
            width_ = (hi_ - lo_) / n_;
            if (!(width_ > 0.0) || !std::isfinite(width_)) width_ = 1.0, n_ = 1;
        }
        std::vector<int32_t> counts(size_t(n_) + 1, 0);
        for (size_t i = 0; i < spans.size(); ++i) {
            if (!spans[i].Finite()) {
                always_.push_back(int32_t(i));
                continue;
            }
            for (int c = Cell(spans[i].lo); c <= Cell(spans[i].hi); ++c) ++counts[size_t(c) + 1];
        }
        for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
        first_ = counts;
        cells_.resize(size_t(counts.back()));
        for (size_t i = 0; i < spans.size(); ++i) {
            if (!spans[i].Finite()) continue;
            for (int c = Cell(spans[i].lo); c <= Cell(spans[i].hi); ++c)
                cells_[size_t(counts[size_t(c)]++)] = int32_t(i);
        }
    }

    // Calls f(id) for every id whose cells the interval meets (an id may come more than
    // once) and for every id kept aside. An interval that is not finite meets all.
    template <class F>
    void Query(double lo, double hi, F&& f) const {
        for (int32_t id : always_) f(id);
        if (n_ == 0) return;
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            for (int32_t id : cells_) f(id);
            return;
        }
        if (hi < lo_ || lo > hi_) return;
        const int c2 = Cell(hi);
        for (int c = Cell(lo); c <= c2; ++c)
            for (int32_t k = first_[size_t(c)]; k < first_[size_t(c) + 1]; ++k) f(cells_[size_t(k)]);
    }

private:
    int Cell(double v) const {
        const double c = (v - lo_) / width_;
        if (!(c > 0.0)) return 0;
        if (c >= double(n_ - 1)) return n_ - 1;
        return int(c);
    }

    double lo_ = 0.0, hi_ = 0.0, width_ = 1.0;
    int n_ = 0;
    std::vector<int32_t> first_;
    std::vector<int32_t> cells_;
    std::vector<int32_t> always_;
};

// What the edge grid holds: one side of a line or area obstacle, or the reach of a
// point obstacle.
struct Item {
    enum Kind { kSide, kPoint } kind;
    int32_t obstacle;  // index in the obstacle list
    int32_t side;      // kSide: index m of the side p[m]-p[m+1]
    double x1, x2;     // x range: of the side, or of the point's reach
    double y1, y2;     // kPoint: y range of the reach
};

// The same obstacles point for point (QPointF's own comparison is fuzzy).
bool SameObstacles(const QVector<TRoadObstacle>& a, const QVector<TRoadObstacle>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        if (a[k].type != b[k].type || a[k].points.size() != b[k].points.size()) return false;
        for (qsizetype m = 0; m < a[k].points.size(); ++m) {
            const QPointF& p = a[k].points[m];
            const QPointF& q = b[k].points[m];
            if (std::bit_cast<uint64_t>(p.x()) != std::bit_cast<uint64_t>(q.x()) ||
                std::bit_cast<uint64_t>(p.y()) != std::bit_cast<uint64_t>(q.y()))
                return false;
        }
    }
    return true;
}

}  // namespace

void TRoadGraph::ApplyObstacles(double threshold) { ApplyObstacles(threshold, obstacles); }

void TRoadGraph::ApplyObstacles(double threshold, const QVector<TRoadObstacle>& list) {
    // The marks of the same obstacles on the same graph are already there.
    if (keptObstacles_.valid && keptObstacles_.graph == Stamp() &&
        std::bit_cast<uint64_t>(keptObstacles_.threshold) == std::bit_cast<uint64_t>(threshold) &&
        SameObstacles(keptObstacles_.obstacles, list))
        return;
    // The marks change: a kept search copy that left blocked edges out is stale.
    GraphChanged();
    keptObstacles_.valid = true;
    keptObstacles_.graph = Stamp();
    keptObstacles_.threshold = threshold;
    keptObstacles_.obstacles = list;

    for (TRoadEdge& e : edges) e.blocked = 0;

    const int32_t stored = int32_t(std::clamp<int64_t>(nodeCount, 0, int64_t(nodes.size())));
    const int64_t edgeTotal = int64_t(edges.size());
    // The stored edges of node i as a range of indices; none where the node's range
    // does not lie in the edge array.
    auto range = [&](int32_t i, int64_t* first, int64_t* last) {
        const TRoadNode& n = nodes[size_t(i)];
        *first = *last = 0;
        if (n.edgeCount <= 0 || n.edges < 0 || n.edges + n.edgeCount > edgeTotal) return false;
        *first = n.edges;
        *last = n.edges + n.edgeCount;
        return true;
    };
    auto validEnd = [&](const TRoadEdge& e) { return e.to >= 0 && e.to < stored; };
    // The twin of an edge of node i; a twin the graph lacks is simply not blocked.
    auto blockWithTwin = [&](int32_t i, TRoadEdge& e) {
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

    // The obstacles' parts by x range: a crossing lies within the x ranges of both
    // segments, and a segment nearer to a point than the threshold lies within the
    // point's reach. The areas by y range: below or above every point the inside test
    // counts no side.
    std::vector<Item> items;
    std::vector<Span> itemSpans;
    std::vector<int32_t> areas;
    std::vector<Span> areaSpans;
    std::vector<double> areaMinX;
    const int32_t obstacleCount = int32_t(list.size());
    std::vector<double> pointBest(size_t(obstacleCount), 1e9);
    std::vector<int32_t> pointOwner(size_t(obstacleCount), -1);
    std::vector<int64_t> pointEdge(size_t(obstacleCount), -1);
    for (int32_t o = 0; o < obstacleCount; ++o) {
        const TRoadObstacle& obstacle = list[o];
        const QVector<QPointF>& p = obstacle.points;
        if (obstacle.type == 1) {
            if (p.isEmpty()) continue;
            const double x = p[0].x(), y = p[0].y();
            // The margin covers the rounding of the distance computed from the angle.
            const double reach =
                threshold + 1e-6 * (std::fabs(threshold) + std::fabs(x) + std::fabs(y)) + 1e-9;
            items.push_back({Item::kPoint, o, 0, x - reach, x + reach, y - reach, y + reach});
            itemSpans.push_back({x - reach, x + reach});
        } else if (obstacle.type == 2 || obstacle.type == 3) {
            if (obstacle.type == 3 && !p.isEmpty()) {
                double minX = p[0].x(), minY = p[0].y(), maxY = p[0].y();
                for (const QPointF& q : p) {
                    minX = std::min(minX, q.x());
                    minY = std::min(minY, q.y());
                    maxY = std::max(maxY, q.y());
                }
                areas.push_back(o);
                areaSpans.push_back({minY, maxY});
                areaMinX.push_back(minX);
            }
            for (qsizetype m = 0; m + 1 < p.size(); ++m) {
                const double x1 = std::min(p[m].x(), p[m + 1].x()), x2 = std::max(p[m].x(), p[m + 1].x());
                items.push_back({Item::kSide, o, int32_t(m), x1, x2, 0.0, 0.0});
                itemSpans.push_back({x1, x2});
            }
        }
    }

    // Nodes inside an area block all their roads, both ways.
    if (!areas.empty()) {
        SpanGrid areaGrid;
        areaGrid.Build(areaSpans);
        for (int32_t i = 0; i < stored; ++i) {
            int64_t first, last;
            if (!range(i, &first, &last)) continue;
            const TRoadNode& n = nodes[size_t(i)];
            bool inside = false;
            areaGrid.Query(n.y, n.y, [&](int32_t id) {
                if (inside) return;
                const Span& s = areaSpans[size_t(id)];
                if (n.y < s.lo || n.y > s.hi || n.x < areaMinX[size_t(id)]) return;
                if (PointInArea(n.x, n.y, list[areas[size_t(id)]].points) != 0) inside = true;
            });
            if (inside)
                for (int64_t k = first; k < last; ++k) blockWithTwin(i, edges[size_t(k)]);
        }
    }
    if (items.empty()) return;

    // Every edge against the sides and points whose x ranges it meets.
    SpanGrid grid;
    grid.Build(itemSpans);
    std::vector<uint32_t> seen(items.size(), 0);
    uint32_t stamp = 0;
    for (int32_t i = 0; i < stored; ++i) {
        int64_t first, last;
        if (!range(i, &first, &last)) continue;
        const TRoadNode& a = nodes[size_t(i)];
        for (int64_t k = first; k < last; ++k) {
            TRoadEdge& e = edges[size_t(k)];
            if (!validEnd(e)) continue;
            const TRoadNode& b = nodes[size_t(e.to)];
            const double ex1 = std::min(a.x, b.x), ex2 = std::max(a.x, b.x);
            if (++stamp == 0) {
                std::fill(seen.begin(), seen.end(), 0u);
                stamp = 1;
            }
            grid.Query(ex1, ex2, [&](int32_t id) {
                if (seen[size_t(id)] == stamp) return;
                seen[size_t(id)] = stamp;
                const Item& it = items[size_t(id)];
                if (it.kind == Item::kSide) {
                    if (e.blocked == 1) return;
                    if (ex2 < it.x1 || ex1 > it.x2) return;
                    const QVector<QPointF>& p = list[it.obstacle].points;
                    const QPointF& s1 = p[it.side];
                    const QPointF& s2 = p[it.side + 1];
                    if (SegmentCrossing(TPnt(a.x, a.y), TPnt(b.x, b.y), TPnt(s1.x(), s1.y()),
                                        TPnt(s2.x(), s2.y()), nullptr, nullptr) == 1)
                        e.blocked = 1;
                } else {
                    if (ex2 < it.x1 || ex1 > it.x2 || std::max(a.y, b.y) < it.y1 ||
                        std::min(a.y, b.y) > it.y2)
                        return;
                    const QPointF& q = list[it.obstacle].points[0];
                    const double d = SegmentDistance(a.x, a.y, b.x, b.y, q.x(), q.y());
                    double& best = pointBest[size_t(it.obstacle)];
                    if (d < threshold && d < best) {
                        best = d;
                        pointOwner[size_t(it.obstacle)] = i;
                        pointEdge[size_t(it.obstacle)] = k;
                    }
                }
            });
        }
    }
    for (int32_t o = 0; o < obstacleCount; ++o)
        if (pointEdge[size_t(o)] >= 0)
            blockWithTwin(pointOwner[size_t(o)], edges[size_t(pointEdge[size_t(o)])]);
}

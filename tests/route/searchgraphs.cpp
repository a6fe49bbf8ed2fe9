/*
 * Builds road graphs by hand, runs the route search on them and reads back what it left in the
 * graph. A test loads nodes and segments into a new graph, calls Search, and then inspects the
 * search edges, junction chains or path points. The readers index straight into the graph's
 * arrays, so they need valid indices and a search that has already filled those arrays.
 */
#include "searchgraphs.h"

#include <cmath>
#include <cstring>

namespace searchtest {

namespace {
void SetCode(char (&dst)[8], const std::string& code) {
    // Clears all 8 bytes, so a short code leaves nothing undefined behind it.
    std::memset(dst, 0, 8);
    std::memcpy(dst, code.data(), std::min<size_t>(code.size(), 8));
}
}  // namespace

TRoadCross Cross(const std::string& code, double x, double y, int32_t limit) {
    TRoadCross c;
    SetCode(c.code, code);
    c.x = x;
    c.y = y;
    c.limit = limit;
    return c;
}

std::unique_ptr<TRoadGraph> NewGraph() {
    auto g = std::make_unique<TRoadGraph>();
    g->allowedCodes.Add("60000000");
    return g;
}

void LoadGraph(TRoadGraph& g, const std::vector<std::pair<double, double>>& nodes, const std::vector<Seg>& segs) {
    struct Out {
        int to;
        const Seg* seg;
    };
    // Edges are gathered per node first because the graph stores each node's edges as one block,
    // while segs may name the nodes in any order. Within a block the order of segs is kept.
    std::vector<std::vector<Out>> lists(nodes.size());
    for (const Seg& s : segs) {
        lists[size_t(s.a)].push_back({s.b, &s});
        // Without twin the segment can be followed from a to b only.
        if (s.twin) lists[size_t(s.b)].push_back({s.a, &s});
    }
    g.ClearGraph();
    for (size_t i = 0; i < nodes.size(); ++i) {
        TRoadNode n;
        n.id = int32_t(i);
        n.x = nodes[i].first;
        n.y = nodes[i].second;
        n.edgeCount = int32_t(lists[i].size());
        n.edges = n.edgeCount > 0 ? int64_t(g.edges.size()) : -1;
        n.dist = 0.0;
        n.predEdge = n.predNode = 0;
        for (const Out& o : lists[i]) {
            TRoadEdge e;
            SetCode(e.code, o.seg->code);
            e.from = int32_t(i);
            e.to = o.to;
            e.length = std::hypot(nodes[size_t(o.to)].first - n.x, nodes[size_t(o.to)].second - n.y);
            e.crossCount = int32_t(o.seg->crosses.size());
            // Each direction gets its own copy of the crossings: a segment with 2 crossings and a
            // twin adds 4 records.
            e.crosses = e.crossCount > 0 ? int64_t(g.crosses.size()) : -1;
            g.crosses.insert(g.crosses.end(), o.seg->crosses.begin(), o.seg->crosses.end());
            g.edges.push_back(e);
        }
        g.nodes.push_back(n);
    }
    g.nodeCount = int32_t(g.nodes.size());
    g.edgeCount = int32_t(g.edges.size());
    g.crossCount = int32_t(g.crosses.size());
    g.graphReady = 1;
}

int Search(TRoadGraph& g, double sx, double sy, double ex, double ey, TMap* map) {
    g.startX = sx;
    g.startY = sy;
    g.endX = ex;
    g.endY = ey;
    // Obstacles are applied before PrepareSearch, and only when the graph asks for them.
    if (g.useObstacles == 1) g.ApplyObstacles(100.0);
    g.PrepareSearch();
    return g.FindPath(map);
}

const TSearchEdge* SearchEdge(const TRoadGraph& g, int from, int to) {
    // Returns the first match as a pointer into the graph's own list, so it is valid only while
    // that list is unchanged.
    for (const TSearchEdge& e : g.searchEdges[size_t(from)])
        if (e.to == to) return &e;
    return nullptr;
}

std::vector<int> SearchTargets(const TRoadGraph& g, int node) {
    std::vector<int> out;
    for (const TSearchEdge& e : g.searchEdges[size_t(node)]) out.push_back(e.to);
    return out;
}

std::vector<int> Chain(const TRoadGraph& g, const TJunctionEdge& junctionEdge) {
    return std::vector<int>(g.junctionChains.begin() + junctionEdge.chain,
                            g.junctionChains.begin() + junctionEdge.chain + junctionEdge.chainCount);
}

std::vector<int> RouteNodes(const TRoadGraph& g) {
    std::vector<int> out;
    // Needs a start junction from which the end was reached. If its distance is already 0, the
    // result is empty.
    int j = g.startJunction;
    // Chains after the first begin with the junction the previous one ended at.
    while (g.junctions[size_t(j)].dist > 0.0) {
        const TRoadNode& jn = g.junctions[size_t(j)];
        const std::vector<int> chain = Chain(g, g.junctionEdges[size_t(j)][size_t(jn.predEdge)]);
        // The shared junction is skipped: chains 4, 7, 9 and 9, 2 give 4, 7, 9, 2.
        for (size_t k = out.empty() ? 0 : 1; k < chain.size(); ++k) out.push_back(chain[k]);
        j = jn.predNode;
    }
    return out;
}

std::vector<std::pair<double, double>> PathPoints(const TRoadGraph& g) {
    std::vector<std::pair<double, double>> out;
    // pathPointCount, not the size of the arrays, decides how many points are read.
    for (int i = 0; i < g.pathPointCount; ++i) out.emplace_back(g.pathX[size_t(i)], g.pathY[size_t(i)]);
    return out;
}

}  // namespace searchtest

#pragma once
// Stored road graphs for the route-search tests, given as node positions and segments
// in the order each node lists its edges, and the usual search calls.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "route/troadgraph.h"

class TMap;

namespace searchtest {

struct Seg {
    int a = 0, b = 0;
    std::string code = "61100000";
    std::vector<TRoadCross> crosses = {};
    // False: only the edge a->b is stored (a damaged graph).
    bool twin = true;
};

TRoadCross Cross(const std::string& code, double x, double y, int32_t limit = 0);

// A record with every road admitted ("60000000").
std::unique_ptr<TRoadGraph> NewGraph();

// Replaces the stored graph: segment s adds a->b to a's edges and b->a to b's, in the
// order of the list; lengths are the straight distances; crossing records go on both.
void LoadGraph(TRoadGraph& g, const std::vector<std::pair<double, double>>& nodes, const std::vector<Seg>& segs);

// ApplyObstacles(100) when useObstacles is 1, PrepareSearch, FindPath.
int Search(TRoadGraph& g, double sx, double sy, double ex, double ey, TMap* map = nullptr);

// The search-copy edge from -> to, or null.
const TSearchEdge* SearchEdge(const TRoadGraph& g, int from, int to);
// The `to` ids of a search node's edges, in order.
std::vector<int> SearchTargets(const TRoadGraph& g, int node);
// The chain node ids of a junction edge.
std::vector<int> Chain(const TRoadGraph& g, const TJunctionEdge& junctionEdge);
// The search nodes of the found route, start first, each once, from the junction
// graph's links.
std::vector<int> RouteNodes(const TRoadGraph& g);
// The path points as pairs.
std::vector<std::pair<double, double>> PathPoints(const TRoadGraph& g);

}  // namespace searchtest

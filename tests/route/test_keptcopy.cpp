// The search copy and the obstacle marks kept between searches: one graph record that
// searches again and again, its parameters, obstacles and stored graph changed between
// rounds through the record's own methods, against a record made afresh for every
// search from the same stored graph and parameters. Both must give the same search copy
// (list by list, where each list lies), the same junction graph, the same marks and the
// same route.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "searchgraphs.h"

namespace test_keptcopy_cases {

namespace {

using namespace searchtest;

template <class T>
bool SameBytes(std::span<const T> a, std::span<const T> b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return SameBytes(std::span<const T>(a), std::span<const T>(b));
}
// The same lists, each with the same bytes at the same place of the array.
template <class Edge>
bool SameLists(const TEdgeLists<Edge>& a, const TEdgeLists<Edge>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameBytes(a[i], b[i]) || (!a[i].empty() && a.First(i) != b.First(i))) return false;
    return true;
}

// A jittered lattice of crossroads with a bend on every road, three road classes, a
// few roads left out and a bridge with a load limit on every fifth road.
void LoadLattice(TRoadGraph& g, int side, std::mt19937& rng) {
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), unit(0.0, 1.0);
    std::uniform_int_distribution<int> klass(0, 2);
    const char* codes[3] = {"61210000", "61100000", "61300000"};
    std::vector<std::pair<double, double>> nodes;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) nodes.push_back({c * 2 + jitter(rng), r * 2 + jitter(rng)});
    std::vector<Seg> segs;
    int roads = 0;
    auto road = [&](int a, int b) {
        if (unit(rng) < 0.1) return;
        const std::string code = codes[klass(rng)];
        nodes.push_back({(nodes[size_t(a)].first + nodes[size_t(b)].first) / 2 + jitter(rng) / 3,
                         (nodes[size_t(a)].second + nodes[size_t(b)].second) / 2 + jitter(rng) / 3});
        const int v = int(nodes.size()) - 1;
        std::vector<TRoadCross> bridge;
        if (++roads % 5 == 0)
            bridge.push_back(Cross("45200000", nodes[size_t(v)].first, nodes[size_t(v)].second, 20));
        segs.push_back({a, v, code, bridge});
        segs.push_back({v, b, code});
    };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int i = r * side + c;
            if (c + 1 < side) road(i, i + 1);
            if (r + 1 < side) road(i, i + side);
        }
    LoadGraph(g, nodes, segs);
}

// A record made afresh with the kept one's stored graph, parameters and obstacles.
std::unique_ptr<TRoadGraph> FreshCopyOf(const TRoadGraph& g) {
    auto f = std::make_unique<TRoadGraph>();
    f->nodes = g.nodes;
    f->edges = g.edges;
    f->crosses = g.crosses;
    f->nodeCount = g.nodeCount;
    f->edgeCount = g.edgeCount;
    f->crossCount = g.crossCount;
    f->graphReady = g.graphReady;
    f->allowedCodes = g.allowedCodes;
    f->undesiredCodes = g.undesiredCodes;
    f->vehicleMass = g.vehicleMass;
    f->speedMotorway = g.speedMotorway;
    f->speedPaved = g.speedPaved;
    f->speedDirt = g.speedDirt;
    f->byTime = g.byTime;
    f->markHindering = g.markHindering;
    f->useObstacles = g.useObstacles;
    f->obstacles = g.obstacles;
    return f;
}

// The same junction graph: every junction's record, its list of edges and each edge's
// chain of nodes, bit for bit. Where the lists and chains lie in their arrays may
// differ: the first search of a copy builds the junction graph whole, a repeated one
// changes the lists of the few junctions its start and end touch and puts them last.
bool SameJunctionGraph(const TRoadGraph& a, const TRoadGraph& b) {
    if (a.junctionCount != b.junctionCount || a.junctions.size() != b.junctions.size() ||
        a.junctionEdges.size() != b.junctionEdges.size())
        return false;
    for (size_t j = 0; j < a.junctions.size(); ++j) {
        TRoadNode x = a.junctions[j], y = b.junctions[j];
        x.edges = y.edges = 0;
        if (!SameBytes(std::span<const TRoadNode>(&x, 1), std::span<const TRoadNode>(&y, 1))) return false;
    }
    for (size_t j = 0; j < a.junctionEdges.size(); ++j) {
        const std::span<const TJunctionEdge> la = a.junctionEdges[j], lb = b.junctionEdges[j];
        if (la.size() != lb.size()) return false;
        for (size_t k = 0; k < la.size(); ++k) {
            TJunctionEdge x = la[k], y = lb[k];
            auto chain = [](const TRoadGraph& g, const TJunctionEdge& e) {
                return std::vector<int32_t>(g.junctionChains.begin() + e.chain,
                                            g.junctionChains.begin() + e.chain + e.chainCount);
            };
            if (chain(a, x) != chain(b, y)) return false;
            x.chain = y.chain = 0;
            if (!SameBytes(std::span<const TJunctionEdge>(&x, 1), std::span<const TJunctionEdge>(&y, 1)))
                return false;
        }
    }
    return true;
}

void ExpectSameSearch(const TRoadGraph& kept, const TRoadGraph& fresh, bool found) {
    EXPECT_EQ(kept.searchNodeCount, fresh.searchNodeCount);
    EXPECT_TRUE(SameBytes(kept.searchNodes, fresh.searchNodes));
    EXPECT_TRUE(SameLists(kept.searchEdges, fresh.searchEdges));
    EXPECT_EQ(kept.junctionCount, fresh.junctionCount);
    EXPECT_TRUE(SameJunctionGraph(kept, fresh));
    EXPECT_EQ(kept.startJunction, fresh.startJunction);
    EXPECT_EQ(kept.endJunction, fresh.endJunction);
    EXPECT_TRUE(SameBytes(kept.edges, fresh.edges));  // the marks of the obstacles
    EXPECT_EQ(kept.pathX, fresh.pathX);
    EXPECT_EQ(kept.pathY, fresh.pathY);
    EXPECT_EQ(kept.pathCrossX, fresh.pathCrossX);
    // A search that finds nothing leaves the last route's length and time.
    if (!found) return;
    EXPECT_EQ(kept.pathLength, fresh.pathLength);
    EXPECT_EQ(kept.pathTime, fresh.pathTime);
}

TEST(KeptSearchCopy, ChangesThroughTheRecordGiveTheRoutesOfAFreshCopy) {
    std::mt19937 rng(777);
    auto g = NewGraph();
    LoadLattice(*g, 9, rng);
    g->speedMotorway = 90.0, g->speedPaved = 60.0, g->speedDirt = 30.0;

    std::uniform_real_distribution<double> at(-0.5, 16.5), size(0.5, 3.0);
    std::uniform_int_distribution<int> crossroads(0, 8);
    auto randomArea = [&] {
        // One draw at a time, so every compiler makes the same areas (the arguments of
        // one call are evaluated in an order each compiler picks).
        const double y = at(rng);
        const double x = at(rng);
        const QPointF p(x, y);
        const double w = size(rng), h = size(rng);
        return TRoadObstacle{3, {p, p + QPointF(w, 0), p + QPointF(w, h), p + QPointF(0, h), p}};
    };
    struct Round {
        const char* name;
        std::function<void(TRoadGraph&)> change;
    };
    const Round rounds[] = {
        {"unchanged", [](TRoadGraph&) {}},
        {"by time", [](TRoadGraph& r) { r.byTime = 1; }},
        {"other speeds", [](TRoadGraph& r) { r.speedDirt = 15.0; }},
        {"fewer codes",
         [](TRoadGraph& r) {
             r.allowedCodes.Clear();
             r.allowedCodes.Add("61100000");
             r.allowedCodes.Add("61300000");
         }},
        {"all codes again",
         [](TRoadGraph& r) {
             r.allowedCodes.Clear();
             r.allowedCodes.Add("60000000");
         }},
        {"heavy vehicle", [](TRoadGraph& r) { r.vehicleMass = 30.0; }},
        {"bridges undesired, marked",
         [](TRoadGraph& r) {
             r.undesiredCodes.Add("45200000");
             r.markHindering = 1;
         }},
        {"obstacles on",
         [&](TRoadGraph& r) {
             for (int k = 0; k < 4; ++k) r.obstacles.push_back(randomArea());
             r.obstacles.push_back({2, {QPointF(at(rng), at(rng)), QPointF(at(rng), at(rng))}});
             r.useObstacles = 1;
         }},
        {"an obstacle moved", [&](TRoadGraph& r) { r.obstacles[1] = randomArea(); }},
        {"obstacles off", [](TRoadGraph& r) { r.useObstacles = 0; }},
        {"obstacles on again", [](TRoadGraph& r) { r.useObstacles = 1; }},
        {"a road lengthened in place",
         [](TRoadGraph& r) {
             for (TRoadEdge& e : r.edges)
                 if ((e.from == 0 && e.to == 81) || (e.from == 81 && e.to == 0)) e.length *= 5.0;
             r.GraphChanged();
         }},
        {"another graph", [&](TRoadGraph& r) { LoadLattice(r, 8, rng); }},
    };
    int found = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        round.change(*g);
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(k);
            // Random points, points on crossroads (attached to the node), and an end on
            // the very segment the start splits.
            double sx = at(rng), sy = at(rng), ex = at(rng), ey = at(rng);
            if (k % 3 == 1) sx = crossroads(rng) * 2.0, sy = crossroads(rng) * 2.0;
            if (k % 3 == 2) ex = sx + 0.05, ey = sy + 0.02;
            const int result = Search(*g, sx, sy, ex, ey);
            auto fresh = FreshCopyOf(*g);
            EXPECT_EQ(Search(*fresh, sx, sy, ex, ey), result);
            ExpectSameSearch(*g, *fresh, result == 1);
            found += result;
        }
    }
    // Most searches find a route.
    EXPECT_GT(found, 13 * 12 / 2);
}

}  // namespace

}  // namespace test_keptcopy_cases

// The search copy of the road graph: which edges a search admits, how the start and
// end points attach, the contraction into the junction graph, and damaged graphs whose
// chains go round in circles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "roadtestsupport.h"
#include "searchgraphs.h"

namespace test_search_cases {

namespace {

using namespace searchtest;

// Both directions of the road 0-1 are in the search copy.
bool BothAdmitted(const TRoadGraph& g) { return SearchEdge(g, 0, 1) && SearchEdge(g, 1, 0); }
bool NoneAdmitted(const TRoadGraph& g) { return !SearchEdge(g, 0, 1) && !SearchEdge(g, 1, 0); }

struct AdmitCase {
    const char* name;
    std::string road;
    std::vector<std::string> allowed;
    bool bridge;       // a crossing record "45200000" on the road
    int32_t limit;
    double mass;
    bool undesired;    // "45200000" is undesired
    int32_t markHindering;
    int32_t blocked;   // the stored edges' flag as a previous ApplyObstacles left it
    int32_t useObstacles;
    bool admitted;
};

TEST(SearchCopy, AdmitsEdgesByCodeLoadAndCrossings) {
    const AdmitCase cases[] = {
        {"allowed group", "61210000", {"61200000"}, false, 0, 0.0, false, 0, 0, 0, true},
        {"exact code", "61210000", {"61210000"}, false, 0, 0.0, false, 0, 0, 0, true},
        {"other group", "61210000", {"61300000"}, false, 0, 0.0, false, 0, 0, 0, false},
        {"empty list", "61210000", {}, false, 0, 0.0, false, 0, 0, 0, false},
        {"mass at limit", "61210000", {"60000000"}, true, 30, 30.0, false, 0, 0, 0, true},
        {"mass over limit", "61210000", {"60000000"}, true, 30, 30.1, false, 0, 0, 0, false},
        {"no limit", "61210000", {"60000000"}, true, 0, 1000.0, false, 0, 0, 0, true},
        {"undesired", "61210000", {"60000000"}, true, 0, 0.0, true, 0, 0, 0, false},
        {"undesired marked", "61210000", {"60000000"}, true, 0, 0.0, true, 1, 0, 0, true},
        // An undesired record is not weighed against the limit.
        {"undesired marked over limit", "61210000", {"60000000"}, true, 30, 40.0, true, 1, 0, 0, true},
        {"blocked, obstacles off", "61210000", {"60000000"}, false, 0, 0.0, false, 0, 1, 0, true},
        {"blocked, obstacles on", "61210000", {"60000000"}, false, 0, 0.0, false, 0, 1, 1, false},
    };
    for (const AdmitCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = NewGraph();
        Seg road{0, 1, c.road};
        if (c.bridge) road.crosses.push_back(Cross("45200000", 500.0, 0.0, c.limit));
        LoadGraph(*g, {{0.0, 0.0}, {1000.0, 0.0}}, {road});
        for (TRoadEdge& e : g->edges) e.blocked = c.blocked;
        g->allowedCodes.Clear();
        for (const std::string& code : c.allowed) g->allowedCodes.Add(code);
        if (c.undesired) g->undesiredCodes.Add("45200000");
        g->vehicleMass = c.mass;
        g->markHindering = c.markHindering;
        g->useObstacles = c.useObstacles;
        g->startX = 0.0, g->startY = 0.0, g->endX = 1000.0, g->endY = 0.0;
        g->PrepareSearch();
        EXPECT_TRUE(c.admitted ? BothAdmitted(*g) : NoneAdmitted(*g));
        EXPECT_EQ(g->FindPath(nullptr), c.admitted ? 1 : 0);
        // The stored graph keeps its edges and flags.
        EXPECT_EQ(g->edges[0].blocked, c.blocked);
        EXPECT_EQ(g->edges.size(), 2u);
    }
}

TEST(SearchCopy, EmptiedObstacleListAdmitsEverythingAgain) {
    auto g = NewGraph();
    LoadGraph(*g, {{0.0, 0.0}, {1000.0, 0.0}}, {{0, 1}});
    g->useObstacles = 1;
    g->obstacles.push_back({1, {QPointF(500.0, 10.0)}});
    EXPECT_EQ(Search(*g, 0.0, 0.0, 1000.0, 0.0), 0);
    EXPECT_TRUE(NoneAdmitted(*g));
    g->obstacles.clear();
    EXPECT_EQ(Search(*g, 0.0, 0.0, 1000.0, 0.0), 1);
    EXPECT_TRUE(BothAdmitted(*g));
}

TEST(FindNearest, PointOnNodeAttachesByZeroLengthEdge) {
    auto g = NewGraph();
    LoadGraph(*g, {{0.0, 0.0}, {100.0, 0.0}, {200.0, 0.0}}, {{0, 1}, {1, 2}});
    g->startX = 100.0, g->startY = 0.0, g->endX = 0.0, g->endY = 0.0;
    g->PrepareSearch();
    ASSERT_EQ(g->startNode, 3);
    ASSERT_EQ(g->endNode, 4);
    EXPECT_EQ(SearchTargets(*g, 3), (std::vector<int>{1}));
    EXPECT_EQ(SearchTargets(*g, 1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(SearchEdge(*g, 3, 1)->length, 0.0);
    EXPECT_EQ(SearchEdge(*g, 1, 3)->length, 0.0);
    EXPECT_EQ(g->searchNodes[3].fixed, 1);
    EXPECT_EQ(SearchTargets(*g, 4), (std::vector<int>{0}));
    EXPECT_EQ(g->searchNodeCount, 5);
    // The temporary edges copy no stored edge: no code and no crossings.
    EXPECT_EQ(SearchEdge(*g, 3, 1)->source, -1);
    EXPECT_EQ(g->SourceEdge(*SearchEdge(*g, 3, 1)), nullptr);
}

TEST(FindNearest, PointBesideSegmentSplitsIt) {
    auto g = NewGraph();
    LoadGraph(*g, {{0.0, 0.0}, {1000.0, 0.0}, {1000.0, 1000.0}},
              {{0, 1, "61100000", {Cross("45200000", 500.0, 0.0)}}, {1, 2}});
    EXPECT_EQ(Search(*g, 500.0, 10.0, 1000.0, 1000.0), 1);
    const int t = g->startNode;
    EXPECT_FALSE(SearchEdge(*g, 0, 1));
    EXPECT_FALSE(SearchEdge(*g, 1, 0));
    EXPECT_EQ(SearchTargets(*g, t), (std::vector<int>{0, 1}));
    EXPECT_EQ(SearchTargets(*g, 1), (std::vector<int>{2, t}));
    const double side = std::sqrt(500.0 * 500.0 + 10.0 * 10.0);
    for (auto [a, b] : {std::pair{t, 0}, {0, t}, {t, 1}, {1, t}}) EXPECT_DOUBLE_EQ(SearchEdge(*g, a, b)->length, side);
    // The temporary node stands at the point itself; the split road's bridge is gone.
    EXPECT_EQ(PathPoints(*g).front(), (std::pair{500.0, 10.0}));
    EXPECT_EQ(g->pathCrossCount, 0);
    EXPECT_DOUBLE_EQ(g->pathLength, side + 1000.0);
}

TEST(FindNearest, StartAndEndNearestToOneSegment) {
    auto g = NewGraph();
    LoadGraph(*g, {{0.0, 0.0}, {1000.0, 0.0}}, {{0, 1}});
    EXPECT_EQ(Search(*g, 300.0, 10.0, 700.0, 10.0), 1);
    // The start split the segment; the end cannot use the start's edges and takes node 1.
    const int s = g->startNode, e = g->endNode;
    EXPECT_EQ(SearchTargets(*g, s), (std::vector<int>{0, 1}));
    EXPECT_EQ(SearchTargets(*g, e), (std::vector<int>{1}));
    EXPECT_EQ(SearchTargets(*g, 1), (std::vector<int>{s, e}));
    EXPECT_EQ(PathPoints(*g), (std::vector<std::pair<double, double>>{{300.0, 10.0}, {1000.0, 0.0}, {700.0, 10.0}}));
}

TEST(FindNearest, NoCandidateLeavesAnIsolatedNode) {
    auto g = NewGraph();
    LoadGraph(*g, {{0.0, 0.0}, {1000.0, 0.0}}, {{0, 1}});
    // 2e8 m and more from every node and segment.
    EXPECT_EQ(Search(*g, 0.0, 0.0, 3e8, 0.0), 0);
    EXPECT_EQ(g->searchNodes[size_t(g->endNode)].edgeCount, 0);
    EXPECT_EQ(g->endJunction, -1);
    EXPECT_EQ(g->lastOk, 0);
}

// Crossroads A (0, 0) and B (1000, 0) with two stubs each and a road of 10 segments
// between them.
std::unique_ptr<TRoadGraph> LongRoad(std::vector<int>* inner, double* length) {
    std::vector<std::pair<double, double>> nodes = {{0.0, 0.0}, {1000.0, 0.0}, {0, 100}, {0, -100}, {1000, 100},
                                                    {1000, -100}};
    std::vector<Seg> segs = {{0, 2}, {0, 3}, {1, 4}, {1, 5}};
    int prev = 0;
    *length = 0.0;
    for (int k = 1; k < 10; ++k) {
        nodes.push_back({k * 100.0, k % 2 ? 30.0 : -20.0});
        const int v = int(nodes.size()) - 1;
        inner->push_back(v);
        segs.push_back({prev, v});
        *length += std::hypot(nodes[size_t(v)].first - nodes[size_t(prev)].first,
                              nodes[size_t(v)].second - nodes[size_t(prev)].second);
        prev = v;
    }
    segs.push_back({prev, 1});
    *length += std::hypot(1000.0 - nodes[size_t(prev)].first, nodes[size_t(prev)].second);
    auto g = NewGraph();
    LoadGraph(*g, nodes, segs);
    return g;
}

TEST(Contraction, PolylineBetweenCrossroadsBecomesOneEdge) {
    std::vector<int> inner;
    double length = 0.0;
    auto g = LongRoad(&inner, &length);
    g->startX = 0.0, g->startY = 100.0, g->endX = 1000.0, g->endY = -100.0;
    g->PrepareSearch();
    // Junctions: A, B, the two stub ends without a point, the start and the end; the
    // stub ends that start and end attach to are of degree 2.
    EXPECT_EQ(g->junctionCount, 6);
    const TJunctionEdge& road = g->junctionEdges[0][2];
    EXPECT_EQ(road.from, 0);
    EXPECT_EQ(road.to, 1);
    EXPECT_EQ(road.firstEdge, 2);  // A's third search edge starts the chain
    std::vector<int> chain = {0};
    chain.insert(chain.end(), inner.begin(), inner.end());
    chain.push_back(1);
    EXPECT_EQ(Chain(*g, road), chain);
    EXPECT_EQ(road.chainCount, 11);
    EXPECT_NEAR(road.length, length, 1e-9);
    EXPECT_EQ(road.weight, road.length);
    // And back from B.
    const TJunctionEdge& back = g->junctionEdges[1][2];
    EXPECT_EQ(back.to, 0);
    EXPECT_EQ(Chain(*g, back), std::vector<int>(chain.rbegin(), chain.rend()));

    EXPECT_EQ(g->FindPath(nullptr), 1);
    // Start, stub end and A; A, the 9 vertices and B; B, stub end and end.
    EXPECT_EQ(g->pathPointCount, 3 + 11 + 3);
}

TEST(Contraction, LoopHangingOnOneJunction) {
    auto g = NewGraph();
    // J with a stub and the loop J-a-b-c-J.
    LoadGraph(*g, {{0, 0}, {-100, 0}, {100, 50}, {200, 0}, {100, -50}}, {{0, 1}, {0, 2}, {2, 3}, {3, 4}, {4, 0}});
    g->startX = -100.0, g->startY = 0.0, g->endX = -100.0, g->endY = 0.0;
    g->PrepareSearch();
    ASSERT_GE(g->junctionCount, 1);
    const std::span<const TJunctionEdge> list = std::as_const(g->junctionEdges)[0];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].to, 0);
    EXPECT_EQ(Chain(*g, list[1]), (std::vector<int>{0, 2, 3, 4, 0}));
    EXPECT_EQ(list[2].to, 0);
    EXPECT_EQ(Chain(*g, list[2]), (std::vector<int>{0, 4, 3, 2, 0}));
    EXPECT_DOUBLE_EQ(list[1].length, list[2].length);
}

template <class T>
bool SameBytes(std::span<const T> a, std::span<const T> b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return SameBytes(std::span<const T>(a), std::span<const T>(b));
}
// Every list of a, read through the lists' accessor, the same bytes as b's.
template <class Edge>
bool SameLists(const TEdgeLists<Edge>& a, const TEdgeLists<Edge>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameBytes(a[i], b[i])) return false;
    return true;
}

TEST(Contraction, PreparingTwiceGivesTheSameGraphs) {
    std::vector<int> inner;
    double length = 0.0;
    auto g = LongRoad(&inner, &length);
    g->byTime = 1;
    g->startX = 500.0, g->startY = 40.0, g->endX = 1000.0, g->endY = -100.0;
    g->PrepareSearch();
    const auto nodes = g->searchNodes;
    const auto edges = g->searchEdges;
    const auto junctions = g->junctions;
    const auto junctionEdges = g->junctionEdges;
    const auto chains = g->junctionChains;
    const auto stored = g->edges;
    g->PrepareSearch();
    EXPECT_TRUE(SameBytes(nodes, g->searchNodes));
    EXPECT_TRUE(SameLists(edges, g->searchEdges));
    EXPECT_TRUE(SameBytes(junctions, g->junctions));
    EXPECT_TRUE(SameLists(junctionEdges, g->junctionEdges));
    EXPECT_EQ(chains, g->junctionChains);
    EXPECT_TRUE(SameBytes(stored, g->edges));
}

// The lists of the search copy share one array: every node's `edges` and `edgeCount`
// name its slice, and no two slices overlap, also after the start and end split
// segments and attach to nodes whose lists then moved to the array's end.
TEST(SearchCopy, NodesNameDisjointSlicesOfOneEdgeArray) {
    std::vector<int> inner;
    double length = 0.0;
    auto g = LongRoad(&inner, &length);
    struct Row {
        double sx, sy, ex, ey;
    } rows[] = {{500.0, 40.0, 1000.0, -100.0}, {0.0, 100.0, 1000.0, -100.0}, {500.0, 40.0, 520.0, 40.0}};
    for (const Row& r : rows) {
        g->startX = r.sx, g->startY = r.sy, g->endX = r.ex, g->endY = r.ey;
        g->PrepareSearch();
        std::vector<std::pair<int64_t, int64_t>> slices;
        for (int i = 0; i < g->searchNodeCount; ++i) {
            const TRoadNode& n = g->searchNodes[size_t(i)];
            ASSERT_EQ(size_t(n.edgeCount), g->searchEdges[size_t(i)].size()) << i;
            if (n.edgeCount == 0) {
                EXPECT_EQ(n.edges, -1) << i;
                continue;
            }
            EXPECT_EQ(n.edges, g->searchEdges.First(size_t(i))) << i;
            for (const TSearchEdge& e : g->searchEdges[size_t(i)]) {
                EXPECT_EQ(e.from, i);
                // A copied edge names the stored edge it copies, with the same ends.
                if (const TRoadEdge* source = g->SourceEdge(e)) {
                    EXPECT_EQ(source->from, e.from);
                    EXPECT_EQ(source->to, e.to);
                }
            }
            slices.push_back({n.edges, n.edges + n.edgeCount});
        }
        std::sort(slices.begin(), slices.end());
        for (size_t k = 1; k < slices.size(); ++k) EXPECT_LE(slices[k - 1].second, slices[k].first);
        ASSERT_FALSE(slices.empty());
        EXPECT_LE(size_t(slices.back().second), g->searchEdges.EdgeRoom());
        for (int j = 0; j < g->junctionCount; ++j)
            EXPECT_EQ(g->junctions[size_t(j)].edges, g->junctionEdges[size_t(j)].empty() ? -1 : g->junctionEdges.First(size_t(j)));
        EXPECT_EQ(g->FindPath(nullptr), 1);
    }
}

TEST(SearchCopy, TimeWeightsByRoadClass) {
    struct Row {
        const char* code;
        double weight;  // of 1000 m
    } rows[] = {{"61210000", 10.0}, {"61300000", 50.0}, {"61100000", 20.0}, {"61220000", 20.0}, {"61310000", 50.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        auto g = NewGraph();
        LoadGraph(*g, {{0.0, 0.0}, {1000.0, 0.0}, {1000.0, 1000.0}}, {{0, 1, r.code}, {1, 2, r.code}});
        g->byTime = 1;
        g->speedMotorway = 100.0, g->speedDirt = 20.0, g->speedPaved = 50.0;
        // The start splits 1-2; its edges have no code and go at the paved speed.
        g->startX = 1100.0, g->startY = 500.0, g->endX = 0.0, g->endY = 0.0;
        g->PrepareSearch();
        EXPECT_DOUBLE_EQ(SearchEdge(*g, 0, 1)->weight, r.weight);
        const TSearchEdge* temporary = SearchEdge(*g, g->startNode, 1);
        ASSERT_TRUE(temporary);
        EXPECT_DOUBLE_EQ(temporary->weight, temporary->length / 50.0);
    }
}

// A road of many classes in one graph: more codes than the copy keeps facts for, in an
// order where neighbouring segments always differ, and codes that differ only in their
// last bytes. Each copied edge must be admitted and weighed by its own code.
TEST(SearchCopy, ManyCodesInOneGraphEachEdgeByItsOwnCode) {
    constexpr int kSegments = 300;
    const char* groups[3] = {"611", "612", "613"};
    std::vector<std::pair<double, double>> nodes;
    std::vector<Seg> segs;
    std::vector<std::string> codes;
    for (int i = 0; i <= kSegments; ++i) nodes.push_back({100.0 * i, 0.0});
    for (int i = 0; i < kSegments; ++i) {
        // 150 distinct codes, each used twice, far apart.
        const int k = i % 150;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%d%04d", (k / 3) % 10, k);
        codes.push_back(std::string(groups[k % 3]) + digits);
        segs.push_back({i, i + 1, codes.back()});
    }
    auto g = NewGraph();
    LoadGraph(*g, nodes, segs);
    g->allowedCodes.Clear();
    g->allowedCodes.Add("61200000");
    g->allowedCodes.Add("61300000");
    g->byTime = 1;
    g->speedMotorway = 100.0, g->speedDirt = 20.0, g->speedPaved = 50.0;
    // On nodes 1 and 151, whose segment before is not admitted: both attach to their
    // node and split no segment.
    g->startX = 100.0, g->startY = 0.0, g->endX = 15100.0, g->endY = 0.0;
    g->PrepareSearch();
    for (int i = 0; i < kSegments; ++i) {
        SCOPED_TRACE(codes[size_t(i)]);
        const std::string& code = codes[size_t(i)];
        const bool allowed = code.compare(0, 3, "611") != 0;
        const double speed = code.compare(0, 3, "613") == 0    ? 20.0
                             : code.compare(0, 4, "6121") == 0 ? 100.0
                                                               : 50.0;
        for (auto [from, to] : {std::pair{i, i + 1}, std::pair{i + 1, i}}) {
            const TSearchEdge* e = SearchEdge(*g, from, to);
            if (!allowed) {
                EXPECT_EQ(e, nullptr);
                continue;
            }
            ASSERT_NE(e, nullptr);
            EXPECT_DOUBLE_EQ(e->weight, 100.0 / speed);
        }
    }
}

// J with two stubs, and the triangle a-b-c whose edges have their twins, reached by
// J->a alone: a is of degree 2 and leads round the triangle for ever.
void LoadCircle(TRoadGraph& g) {
    LoadGraph(g, {{0, 0}, {-100, 50}, {-100, -50}, {100, 0}, {200, 50}, {200, -50}},
              {{0, 1}, {0, 2}, {3, 4}, {4, 5}, {5, 3}, {0, 3, "61100000", {}, false}});
}

TEST(DamagedGraph, ChainWithoutTwinsEndsAndFindsNoPath) {
    // Through a file: the counts add up, so the reader takes it.
    auto source = NewGraph();
    LoadCircle(*source);
    auto g = NewGraph();
    const std::vector<unsigned char> bytes = roadtest::GrfBytes(*source);
    ASSERT_EQ(g->ReadGrf(bytes.data(), int64_t(bytes.size())), 2);
    g->lastOk = 1;
    EXPECT_EQ(Search(*g, -100.0, 50.0, -100.0, -50.0), 0);
    EXPECT_EQ(g->searchCut, 1);
    EXPECT_EQ(g->lastOk, 0);
    EXPECT_EQ(g->pathReady, 0);
    EXPECT_EQ(g->pathPointCount, 0);

    // The chain filler stops as well, after as many steps as the copy has nodes.
    TJunctionEdge edge;
    g->searchCut = 0;
    const int n = g->FillJunctionEdge(0, 2, edge);
    EXPECT_EQ(n, g->searchNodeCount + 2);
    EXPECT_EQ(edge.chainCount, n);
    EXPECT_EQ(g->searchCut, 1);

    // A sound graph searched next is found again.
    LoadGraph(*g, {{0.0, 0.0}, {1000.0, 0.0}}, {{0, 1}});
    EXPECT_EQ(Search(*g, 0.0, 0.0, 1000.0, 0.0), 1);
    EXPECT_EQ(g->searchCut, 0);
}

TEST(DamagedGraph, OneWayEdgeIntoDeadEndGivesNoJunctionEdge) {
    // Crossroads 1 with roads to 0 and 3, and 1->2 without its twin: node 2 has no
    // edges, no chain ends there.
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {100, 0}, {200, 0}, {100, 100}}, {{0, 1}, {1, 3}, {1, 2, "61100000", {}, false}});
    EXPECT_EQ(Search(*g, 0.0, 0.0, 100.0, 100.0), 1);
    EXPECT_EQ(g->searchCut, 0);
    EXPECT_EQ(g->searchNodes[1].edgeCount, 3);
    EXPECT_EQ(g->junctions[0].x, 100.0);  // node 1 is junction 0
    EXPECT_EQ(g->junctions[0].edgeCount, 2);
    EXPECT_EQ(g->junctionEdges[0].size(), 2u);
    EXPECT_EQ(g->pathPointCount, 6);
}

TEST(DamagedGraph, EdgesOutsideTheArraysAreLeftOut) {
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {100, 0}, {200, 0}}, {{0, 1}, {1, 2, "61100000", {Cross("45200000", 150, 0)}}});
    g->edges[1].to = 7;                 // node 1's edge to 0 points past the nodes
    g->edges[2].crosses = 5;            // node 1's edge to 2: records past the array
    g->nodes[2].edges = 40;             // node 2's edges lie past the edge array
    g->PrepareSearch();
    EXPECT_EQ(SearchTargets(*g, 0), (std::vector<int>{1, g->startNode, g->endNode}));
    EXPECT_EQ(SearchTargets(*g, 1), std::vector<int>{});
    EXPECT_EQ(g->FindPath(nullptr), 1);
    g->obstacles = {{1, {QPointF(150, 5)}}, {2, {QPointF(50, -10), QPointF(150, 10)}},
                    {3, {QPointF(-10, -10), QPointF(300, -10), QPointF(300, 10), QPointF(-10, 10), QPointF(-10, -10)}}};
    g->ApplyObstacles(100.0);
    EXPECT_EQ(g->edges[0].blocked, 1);
}

}  // namespace

}  // namespace test_search_cases

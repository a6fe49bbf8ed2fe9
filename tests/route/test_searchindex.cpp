// What repeated searches keep between them, against what a single search works out in
// full: the grid of the copy's nodes gives the start and end the candidate the scan of
// every node gives (ties included), and the junction graph the search keeps and changes
// around the attached points is, list by list, the contraction of the attached copy.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "route/roadnearest.h"
#include "searchgraphs.h"

namespace test_searchindex_cases {

namespace {

using namespace searchtest;
using Points = std::vector<std::pair<double, double>>;

// Crossroads `spacing` apart (jittered by up to `jitter`), each joined to its east and
// north neighbours by a road with a bend (a node of degree 2) in its middle; a fraction
// `gaps` of the roads is left out, so that dead ends and crossroads of degree 2 occur.
void LoadLattice(TRoadGraph& g, int side, double spacing, double jitter, double gaps, std::mt19937& rng) {
    std::uniform_real_distribution<double> shift(-jitter, jitter), unit(0.0, 1.0);
    Points nodes;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) nodes.push_back({c * spacing + shift(rng), r * spacing + shift(rng)});
    std::vector<Seg> segs;
    auto road = [&](int a, int b) {
        if (unit(rng) < gaps) return;
        nodes.push_back({(nodes[size_t(a)].first + nodes[size_t(b)].first) / 2 + shift(rng),
                         (nodes[size_t(a)].second + nodes[size_t(b)].second) / 2 + shift(rng)});
        const int v = int(nodes.size()) - 1;
        segs.push_back({a, v});
        segs.push_back({v, b});
    };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int i = r * side + c;
            if (c + 1 < side) road(i, i + 1);
            if (r + 1 < side) road(i, i + side);
        }
    LoadGraph(g, nodes, segs);
}

struct Found {
    NearestCandidate::Kind kind;
    double best;
    int32_t d, t, edge;
};

Found Summary(const NearestCandidate& c) {
    return {c.kind, c.best, c.d, c.kind == NearestCandidate::kSegment ? c.t : -1,
            c.kind == NearestCandidate::kSegment ? c.edge : -1};
}

// Query points: random ones in and around the graph, the nodes themselves, points
// halfway between two nodes and on the perpendicular of a segment (equal distances to
// neighbouring roads), and points far outside.
Points QueryPoints(const TRoadGraph& g, std::mt19937& rng, double lo, double hi) {
    std::uniform_real_distribution<double> at(lo, hi);
    std::uniform_int_distribution<int> node(0, g.nodeCount - 1);
    Points q;
    for (int k = 0; k < 150; ++k) q.push_back({at(rng), at(rng)});
    for (int k = 0; k < 60; ++k) {
        const TRoadNode& a = g.nodes[size_t(node(rng))];
        const TRoadNode& b = g.nodes[size_t(node(rng))];
        q.push_back({a.x, a.y});
        q.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        q.push_back({a.x + 0.5, a.y});
    }
    const double span = hi - lo;
    q.push_back({lo - 10 * span, lo - 10 * span});
    q.push_back({hi + 3 * span, (lo + hi) / 2});
    q.push_back({(lo + hi) / 2, hi + 0.25 * span});
    return q;
}

TEST(NearestGrid, GivesTheCandidateOfTheScan) {
    struct Case {
        const char* name;
        int side;
        double spacing, jitter, gaps;
        bool longRoad;  // one road across the whole graph (a box of many cells)
    } cases[] = {
        {"jittered lattice", 14, 500.0, 120.0, 0.1, false},
        {"exact lattice (ties everywhere)", 12, 2.0, 0.0, 0.0, false},
        {"sparse lattice with a long road", 12, 100.0, 20.0, 0.4, true},
        {"one crossroads", 2, 10.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(515);
        auto g = NewGraph();
        LoadLattice(*g, c.side, c.spacing, c.jitter, c.gaps, rng);
        if (c.longRoad) {
            Points nodes;
            for (const TRoadNode& n : g->nodes) nodes.push_back({n.x, n.y});
            std::vector<Seg> segs;
            for (const TRoadNode& n : g->nodes)
                for (int64_t k = n.edges; k < n.edges + n.edgeCount; ++k)
                    if (g->edges[size_t(k)].from < g->edges[size_t(k)].to)
                        segs.push_back({g->edges[size_t(k)].from, g->edges[size_t(k)].to});
            nodes.push_back({-c.spacing, -c.spacing});
            nodes.push_back({c.side * c.spacing, c.side * c.spacing});
            nodes.push_back({c.spacing * 3.3, c.spacing * 7.1});  // a node without roads
            segs.push_back({int(nodes.size()) - 3, int(nodes.size()) - 2});
            LoadGraph(*g, nodes, segs);
        }
        g->startX = g->startY = g->endX = g->endY = 0.0;
        g->PrepareSearch();  // the copy, with its start and end attached
        const int32_t stored = g->nodeCount;
        TNearestGrid grid;
        ASSERT_TRUE(grid.Build(g->nodes.data(), g->searchEdges, stored));
        const double span = (c.side - 1) * c.spacing;
        int segments = 0, onNodes = 0;
        for (const auto& [x, y] : QueryPoints(*g, rng, -0.2 * span, 1.2 * span)) {
            NearestCandidate scan(x, y), fast(x, y);
            for (int32_t i = 0; i < stored; ++i)
                scan.Offer(i, g->nodes[size_t(i)].x, g->nodes[size_t(i)].y,
                           std::as_const(g->searchEdges)[size_t(i)], stored, g->nodes.data());
            grid.Find(fast, g->nodes.data(), g->searchEdges);
            const Found a = Summary(scan), b = Summary(fast);
            ASSERT_EQ(a.kind, b.kind) << x << " " << y;
            EXPECT_EQ(a.best, b.best) << x << " " << y;
            EXPECT_EQ(a.d, b.d) << x << " " << y;
            EXPECT_EQ(a.t, b.t) << x << " " << y;
            EXPECT_EQ(a.edge, b.edge) << x << " " << y;
            segments += a.kind == NearestCandidate::kSegment;
            onNodes += a.kind == NearestCandidate::kNode;
        }
        EXPECT_GT(segments, 0);
        EXPECT_GT(onNodes, 0);
    }
}

// The first search of a graph finds the start's and end's nodes or segments by a scan
// that passes over the nodes too far away to hold them: each point attaches where the
// scan of every node attaches it (ties, a node without roads and a road across the whole
// graph included), for every kind of query point.
TEST(NearestGrid, FirstSearchAttachesWhereTheScanDoes) {
    struct Case {
        const char* name;
        int side;
        double spacing, jitter, gaps;
        bool longRoad;
        double offset;  // added to every position (map coordinates of millions of metres)
    } cases[] = {
        {"jittered lattice", 10, 500.0, 120.0, 0.1, false, 0.0},
        {"exact lattice (ties everywhere)", 9, 2.0, 0.0, 0.0, false, 0.0},
        {"sparse lattice with a long road", 10, 100.0, 20.0, 0.4, true, 0.0},
        {"far from the origin", 8, 500.0, 120.0, 0.1, false, 7.3e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(516);
        auto g = NewGraph();
        LoadLattice(*g, c.side, c.spacing, c.jitter, c.gaps, rng);
        Points nodes;
        const double offset = c.offset;
        for (const TRoadNode& n : g->nodes) nodes.push_back({n.x + offset, n.y + offset});
        std::vector<Seg> segs;
        for (const TRoadNode& n : g->nodes)
            for (int64_t k = n.edges; k < n.edges + n.edgeCount; ++k)
                if (g->edges[size_t(k)].from < g->edges[size_t(k)].to)
                    segs.push_back({g->edges[size_t(k)].from, g->edges[size_t(k)].to});
        if (c.longRoad) {
            nodes.push_back({-c.spacing, -c.spacing});
            nodes.push_back({c.side * c.spacing, c.side * c.spacing});
            nodes.push_back({c.spacing * 3.3, c.spacing * 7.1});  // a node without roads
            segs.push_back({int(nodes.size()) - 3, int(nodes.size()) - 2});
        }
        LoadGraph(*g, nodes, segs);
        const int32_t stored = g->nodeCount;
        // The copy of every road, as the search makes it with every code admitted.
        auto lists = std::vector<std::vector<TSearchEdge>>(size_t(stored));
        for (int32_t i = 0; i < stored; ++i) {
            const TRoadNode& n = g->nodes[size_t(i)];
            for (int64_t k = n.edges; k < n.edges + n.edgeCount; ++k) {
                TSearchEdge e;
                e.from = i;
                e.to = g->edges[size_t(k)].to;
                lists[size_t(i)].push_back(e);
            }
        }
        auto scan = [&](double x, double y) {
            NearestCandidate found(x, y);
            for (int32_t i = 0; i < stored; ++i)
                found.Offer(i, g->nodes[size_t(i)].x, g->nodes[size_t(i)].y, lists[size_t(i)], stored,
                            g->nodes.data());
            return found;
        };
        // The temporary node's edges: to the node, or to both ends of the segment.
        auto attached = [](const NearestCandidate& n) {
            if (n.kind == NearestCandidate::kNode) return std::vector<int>{n.d};
            if (n.kind == NearestCandidate::kSegment) return std::vector<int>{n.d, n.t};
            return std::vector<int>{};
        };
        const double span = (c.side - 1) * c.spacing;
        const Points queries = QueryPoints(*g, rng, offset - 0.2 * span, offset + 1.2 * span);
        int segments = 0, onNodes = 0;
        for (size_t q = 0; q < queries.size(); ++q) {
            const auto [sx, sy] = queries[q];
            const auto [ex, ey] = queries[(q * 7 + 3) % queries.size()];
            auto fresh = NewGraph();
            LoadGraph(*fresh, nodes, segs);
            fresh->startX = sx, fresh->startY = sy, fresh->endX = ex, fresh->endY = ey;
            fresh->PrepareSearch();
            const NearestCandidate start = scan(sx, sy), end = scan(ex, ey);
            ASSERT_EQ(SearchTargets(*fresh, stored), attached(start)) << sx << " " << sy;
            // The end looks again only when the start split its very segment.
            const bool sameSegment =
                start.kind == NearestCandidate::kSegment && end.kind == NearestCandidate::kSegment &&
                ((end.d == start.d && end.t == start.t) || (end.d == start.t && end.t == start.d));
            if (!sameSegment && fresh->endNode == stored + 1)
                EXPECT_EQ(SearchTargets(*fresh, stored + 1), attached(end)) << ex << " " << ey;
            segments += start.kind == NearestCandidate::kSegment;
            onNodes += start.kind == NearestCandidate::kNode;
        }
        EXPECT_GT(segments, 0);
        EXPECT_GT(onNodes, 0);
    }
}

// The junction graph of the search copy worked out from scratch: the junctions in node
// order, each with its chains in the order of its edges.
struct PlainJunctionEdge {
    int32_t to, firstEdge;
    double length, weight;
    std::vector<int> chain;
};
struct PlainJunctions {
    std::vector<int32_t> nodeOf;
    std::vector<std::vector<PlainJunctionEdge>> lists;
};

PlainJunctions Contract(const TRoadGraph& g) {
    PlainJunctions p;
    std::vector<int32_t> junctionOf(size_t(g.searchNodeCount), -1);
    auto junction = [&](int32_t i) {
        const TRoadNode& s = g.searchNodes[size_t(i)];
        return s.edgeCount > 0 && (s.edgeCount != 2 || s.fixed == 1);
    };
    for (int32_t i = 0; i < g.searchNodeCount; ++i)
        if (junction(i)) {
            junctionOf[size_t(i)] = int32_t(p.nodeOf.size());
            p.nodeOf.push_back(i);
        }
    for (int32_t s : p.nodeOf) {
        std::vector<PlainJunctionEdge> list;
        const std::span<const TSearchEdge> edges = std::as_const(g.searchEdges)[size_t(s)];
        for (int32_t k = 0; k < int32_t(edges.size()); ++k) {
            PlainJunctionEdge e{-1, k, edges[size_t(k)].length, edges[size_t(k)].weight, {s}};
            int32_t prev = s, at = edges[size_t(k)].to;
            while (!junction(at) && g.searchNodes[size_t(at)].edgeCount == 2) {
                const std::span<const TSearchEdge> two = std::as_const(g.searchEdges)[size_t(at)];
                const TSearchEdge& next = two[0].to != prev ? two[0] : two[1];
                e.chain.push_back(at);
                e.length += next.length;
                e.weight += next.weight;
                prev = at;
                at = next.to;
            }
            if (junctionOf[size_t(at)] < 0) continue;
            e.chain.push_back(at);
            e.to = junctionOf[size_t(at)];
            list.push_back(e);
        }
        p.lists.push_back(list);
    }
    return p;
}

void ExpectContraction(const TRoadGraph& g) {
    const PlainJunctions p = Contract(g);
    ASSERT_EQ(g.junctionCount, int32_t(p.nodeOf.size()));
    for (int32_t j = 0; j < g.junctionCount; ++j) {
        const TRoadNode& s = g.searchNodes[size_t(p.nodeOf[size_t(j)])];
        const TRoadNode& n = g.junctions[size_t(j)];
        ASSERT_EQ(n.id, j);
        ASSERT_EQ(std::make_pair(n.x, n.y), std::make_pair(s.x, s.y)) << "junction " << j;
        const std::span<const TJunctionEdge> list = std::as_const(g.junctionEdges)[size_t(j)];
        ASSERT_EQ(list.size(), p.lists[size_t(j)].size()) << "junction " << j;
        ASSERT_EQ(n.edgeCount, int32_t(list.size()));
        if (!list.empty()) {
            EXPECT_EQ(n.edges, g.junctionEdges.First(size_t(j)));
        }
        for (size_t k = 0; k < list.size(); ++k) {
            const PlainJunctionEdge& want = p.lists[size_t(j)][k];
            EXPECT_EQ(list[k].from, j);
            EXPECT_EQ(list[k].to, want.to) << "junction " << j << " edge " << k;
            EXPECT_EQ(list[k].firstEdge, want.firstEdge);
            EXPECT_EQ(list[k].length, want.length);
            EXPECT_EQ(list[k].weight, want.weight);
            EXPECT_EQ(Chain(g, list[k]), want.chain) << "junction " << j << " edge " << k;
        }
    }
}

// One record searching again and again: random points (splitting segments), points on
// crossroads and on bends (attached to nodes, a bend then turning into a junction), and
// ends on the very segment the start splits.
TEST(KeptJunctionGraph, IsTheContractionOfTheAttachedCopy) {
    std::mt19937 rng(9090);
    auto g = NewGraph();
    LoadLattice(*g, 9, 2.0, 0.3, 0.15, rng);
    g->byTime = 1;
    std::uniform_real_distribution<double> at(-0.5, 16.5);
    std::uniform_int_distribution<int> node(0, g->nodeCount - 1);
    int found = 0;
    for (int k = 0; k < 80; ++k) {
        SCOPED_TRACE(k);
        double sx = at(rng), sy = at(rng), ex = at(rng), ey = at(rng);
        if (k % 4 == 1) sx = g->nodes[size_t(node(rng))].x, sy = g->nodes[size_t(node(rng))].y;
        if (k % 4 == 2) {
            const TRoadNode& n = g->nodes[size_t(node(rng))];
            ex = n.x, ey = n.y;
        }
        if (k % 4 == 3) ex = sx + 0.05, ey = sy + 0.02;
        g->startX = sx, g->startY = sy, g->endX = ex, g->endY = ey;
        g->PrepareSearch();
        ExpectContraction(*g);
        found += g->FindPath(nullptr);
        // The labels the search leaves: unreached but on the junctions it settled.
        for (const TRoadNode& n : g->junctions)
            if (n.dist == TRoadGraph::kUnreachedDist) {
                EXPECT_EQ(std::make_pair(n.predEdge, n.predNode), std::make_pair(-1, -1));
            }
    }
    EXPECT_GT(found, 40);
}

}  // namespace

}  // namespace test_searchindex_cases

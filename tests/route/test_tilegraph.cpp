// Building one tile: vertex merging, segment splitting, roads crossing without a
// junction, tolerance 0, and crossing records.

#include <gtest/gtest.h>

#include <cstring>

#include "roadtestsupport.h"

namespace test_tilegraph_cases {

namespace {

using namespace roadtest;

struct TileCase {
    const char* name;
    int tolerance;
    std::vector<Road> roads;
    std::vector<Point> nodes;                  // in index order
    std::vector<std::array<double, 4>> segments;
};

const std::string kRoad = "61210000";

const TileCase kTileCases[] = {
    {"one-point object is an isolated node", 5, {{kRoad, {10, 10}}}, {{10, 10}}, {}},
    {"consecutive vertices on one node add no edge",
     5,
     {{kRoad, {0, 0, 3, -5, 50, 0}}},
     {{0, 0}, {50, 0}},
     {{0, 0, 50, 0}}},
    {"a vertex exactly T away on both axes reuses the node",
     5,
     {{kRoad, {0, 0, 100, 0}}, {kRoad, {105, 5, 105, 100}}},
     {{0, 0}, {100, 0}, {105, 100}},
     {{0, 0, 100, 0}, {100, 0, 105, 100}}},
    {"the first node in index order is reused",
     5,
     {{kRoad, {0, 0, 0, 100}}, {kRoad, {6, 0, 6, 100}}, {kRoad, {3, -50, 3, 0}}},
     {{0, 0}, {0, 100}, {6, 0}, {6, 100}, {3, -50}},
     {{0, 0, 0, 100}, {6, 0, 6, 100}, {3, -50, 0, 0}}},
    {"a vertex within T of a segment splits it",
     5,
     {{kRoad, {0, 0, 100, 0}}, {kRoad, {50, 3, 50, 80}}},
     {{0, 0}, {100, 0}, {50, 3}, {50, 80}},
     {{0, 0, 50, 3}, {50, 3, 100, 0}, {50, 3, 50, 80}}},
    {"a vertex on a segment splits it",
     5,
     {{kRoad, {0.1, 0.7, 1234.5, 987.3}}, {kRoad, {617.3, 494.0, 617.3, 2000}}},
     {{0.1, 0.7}, {1234.5, 987.3}, {617.3, 494.0}, {617.3, 2000}},
     {{0.1, 0.7, 617.3, 494.0}, {617.3, 494.0, 1234.5, 987.3}, {617.3, 494.0, 617.3, 2000}}},
    // Nodes A0 (30, 2), B0 (70, -2) and D (15, -1) lie near the new road C: C splits at A0,
    // then its part towards C0 at D and its part towards C1 at B0.
    {"existing nodes split a new segment on both parts, recursively",
     5,
     {{kRoad, {30, 2, 30, 50}}, {kRoad, {70, -2, 70, -50}}, {kRoad, {15, -1}}, {kRoad, {0, 0, 100, 0}}},
     {{30, 2}, {30, 50}, {70, -2}, {70, -50}, {15, -1}, {0, 0}, {100, 0}},
     {{30, 2, 30, 50}, {70, -2, 70, -50}, {0, 0, 15, -1}, {15, -1, 30, 2}, {30, 2, 70, -2}, {70, -2, 100, 0}}},
    {"roads crossing without a vertex near each other make no junction",
     5,
     {{kRoad, {0, 0, 100, 100}}, {kRoad, {0, 100, 100, 0}}},
     {{0, 0}, {100, 100}, {0, 100}, {100, 0}},
     {{0, 0, 100, 100}, {0, 100, 100, 0}}},
    // With T = 0 only equal vertices merge; a new vertex exactly on a segment still splits
    // it (distance 0 is within 0), an existing node on a new segment does not.
    {"tolerance 0",
     0,
     {{kRoad, {0, 0, 100, 0}}, {kRoad, {50, 0, 50, 50}}, {kRoad, {100, 0, 100, 50}}, {kRoad, {0, 50, 100, 50}},
      {kRoad, {25, -50, 25, 40}}, {kRoad, {1, 0, 1, -9}}},
     {{0, 0}, {100, 0}, {50, 0}, {50, 50}, {100, 50}, {0, 50}, {25, -50}, {25, 40}, {1, 0}, {1, -9}},
     {{0, 0, 1, 0}, {1, 0, 50, 0}, {50, 0, 100, 0}, {50, 0, 50, 50}, {100, 0, 100, 50}, {0, 50, 100, 50},
      {25, -50, 25, 40}, {1, 0, 1, -9}}},
};

TEST(RoadTileGraph, MergingAndSplitting) {
    for (bool linear : {false, true}) {
        for (const TileCase& c : kTileCases) {
            const TRoadSubGraph g = BuildTile(c.tolerance, c.roads, {-1e5, -1e5, 1e5, 1e5}, {}, linear);
            EXPECT_EQ(PointsOf(g.nodes), c.nodes) << c.name;
            EXPECT_EQ(SegmentsOf(g.nodes, g.edges), MakeSegments(c.segments)) << c.name;
            EXPECT_EQ(CheckInvariants(g.nodes, g.edges, g.crosses), "") << c.name;
        }
    }
}

TEST(RoadTileGraph, SharedSegmentKeepsTheFirstCode) {
    const TRoadSubGraph g = BuildTile(5, {{"61210000", {0, 0, 100, 0}}, {"61300000", {0, 0, 100, 0, 100, 80}}});
    ASSERT_EQ(g.nodeCount, 3);
    for (const TRoadEdge& e : g.edges) {
        const bool first = (e.from == 0 && e.to == 1) || (e.from == 1 && e.to == 0);
        EXPECT_EQ(std::memcmp(e.code, first ? "61210000" : "61300000", 8), 0);
    }
}

// Crossing objects attach by their first point to the nearest segment, on both twins.
struct CrossCase {
    const char* name;
    int tolerance;
    double x, y;
    std::vector<std::pair<int, int>> edges;  // (from, to) carrying the record
};

TEST(RoadTileGraph, CrossingRecords) {
    // Nodes 0 (0, 0), 1 (100, 0), 2 (100, 100); node 1 lists 1->0 before 1->2.
    const std::vector<Road> roads = {{kRoad, {0, 0, 100, 0, 100, 100}}};
    const CrossCase cases[] = {
        {"on a segment", 5, 50, 0, {{0, 1}, {1, 0}}},
        {"near a segment", 5, 50, 4.9, {{0, 1}, {1, 0}}},
        {"nearer the second segment", 5, 98, 60, {{1, 2}, {2, 1}}},
        {"on a node: the first segment leaving it", 5, 100, 0, {{1, 0}, {0, 1}}},
        {"just beyond T", 5, 50, 5.01, {}},
        {"farther than T", 5, 50, 6, {}},
        {"tolerance 0", 0, 50, 0, {}},
    };
    for (const CrossCase& c : cases) {
        const TRoadSubGraph g = BuildTile(c.tolerance, roads, {-1e5, -1e5, 1e5, 1e5}, {Source("45200000", c.x, c.y, 7)});
        ASSERT_EQ(g.nodeCount, 3) << c.name;
        std::set<std::pair<int, int>> carrying;
        for (const TRoadEdge& e : g.edges) {
            if (e.crossCount == 0) continue;
            carrying.insert({e.from, e.to});
            EXPECT_EQ(e.crossCount, 1) << c.name;
            const TRoadCross& r = g.crosses[size_t(e.crosses)];
            EXPECT_EQ(std::memcmp(r.code, "45200000", 8), 0);
            EXPECT_EQ(r.limit, 7);
        }
        const std::set<std::pair<int, int>> expected(c.edges.begin(), c.edges.end());
        EXPECT_EQ(carrying, expected) << c.name;
        EXPECT_EQ(CheckInvariants(g.nodes, g.edges, g.crosses), "") << c.name;
    }
    // A bridge on a slanted road: the cosine at either end rounds past 1 for this point,
    // which must still attach at distance 0.
    const TRoadSubGraph slanted = BuildTile(5, {{kRoad, {0.1, 0.7, 1234.5, 987.3}}}, {-1e5, -1e5, 1e5, 1e5},
                                            {Source("45200000", 569.15840000000014, 455.52259999999995)});
    EXPECT_EQ(slanted.crossCount, 2);

    // Codes outside the tile's crossing codes make no record.
    const TRoadSubGraph other = BuildTile(5, roads, {-1e5, -1e5, 1e5, 1e5}, {Source("44100000", 50, 0)});
    EXPECT_EQ(other.crossCount, 0);
}

// The grid behind the searches must give exactly the graph of the plain scans: random
// roads with many near misses, merges and splits.
TEST(RoadTileGraph, GridAndPlainScansAgree) {
    uint32_t variant = 12345;
    auto next = [&] {
        variant = variant * 1103515245u + 12345u;
        return double((variant >> 8) % 10000) / 10.0;  // 0 .. 999.9, steps of 0.1
    };
    for (int round = 0; round < 6; ++round) {
        std::vector<Road> roads;
        std::vector<TCrossingSource> sources;
        for (int r = 0; r < 60; ++r) {
            Road road{r % 3 ? "61210000" : "61300000", {}};
            double x = next(), y = next();
            const int n = 2 + int(next()) % 6;
            for (int k = 0; k < n; ++k) {
                road.xy.push_back(x);
                road.xy.push_back(y);
                x += (next() - 500.0) / 8.0;
                y += (next() - 500.0) / 8.0;
            }
            roads.push_back(road);
            // One draw at a time: the arguments of one call are evaluated in an order
            // each compiler picks (g++ from the right, clang from the left), and the
            // rounds, which are chosen to have crossings, must be the same everywhere.
            const double sourceY = next();
            const double sourceX = next();
            sources.push_back(Source("45200000", sourceX, sourceY));
        }
        const int t = 2 + round * 3;
        const TRoadSubGraph indexed = BuildTile(t, roads, {-1e5, -1e5, 1e5, 1e5}, sources, false);
        const TRoadSubGraph linear = BuildTile(t, roads, {-1e5, -1e5, 1e5, 1e5}, sources, true);
        ASSERT_EQ(indexed.nodeCount, linear.nodeCount) << round;
        ASSERT_EQ(indexed.edgeCount, linear.edgeCount) << round;
        ASSERT_EQ(indexed.crossCount, linear.crossCount) << round;
        // Byte for byte (an empty list has no storage to compare).
        const auto sameBytes = [](const auto& a, const auto& b) {
            return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
        };
        EXPECT_TRUE(sameBytes(indexed.nodes, linear.nodes)) << round;
        EXPECT_TRUE(sameBytes(indexed.edges, linear.edges)) << round;
        EXPECT_TRUE(sameBytes(indexed.crosses, linear.crosses)) << round;
        EXPECT_EQ(CheckInvariants(indexed.nodes, indexed.edges, indexed.crosses), "") << round;
        EXPECT_GT(indexed.crossCount, 0);
    }
}

}  // namespace

}  // namespace test_tilegraph_cases

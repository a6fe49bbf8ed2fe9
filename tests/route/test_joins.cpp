// Joining tile graphs and merging sheet graphs.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "roadtestsupport.h"

namespace test_joins_cases {

namespace {

using namespace roadtest;

const std::string kRoad = "61210000";
const TRectD kLeft(0, -10, 60, 110), kRight(50, -10, 110, 110);

struct JoinCase {
    const char* name;
    int tolerance;
    std::vector<Road> a, b;
    std::vector<Point> nodes;
    std::vector<std::array<double, 4>> segments;
};

const JoinCase kJoinCases[] = {
    {"nodes closer than T are joined",
     5,
     {{kRoad, {10, 50, 55, 50}}},
     {{kRoad, {59, 50, 100, 50}}},
     {{10, 50}, {55, 50}, {100, 50}},
     {{10, 50, 55, 50}, {55, 50, 100, 50}}},
    {"nodes exactly T apart are not joined",
     5,
     {{kRoad, {10, 50, 55, 50}}},
     {{kRoad, {60, 50, 100, 50}}},
     {{10, 50}, {55, 50}, {60, 50}, {100, 50}},
     {{10, 50, 55, 50}, {60, 50, 100, 50}}},
    {"a road in both tiles stays single",
     5,
     {{kRoad, {40, 50, 70, 50, 70, 90}}},
     {{kRoad, {40, 50, 70, 50, 70, 90}}},
     {{40, 50}, {70, 50}, {70, 90}},
     {{40, 50, 70, 50}, {70, 50, 70, 90}}},
    {"tolerance 0 joins nothing",
     0,
     {{kRoad, {40, 50, 70, 50}}},
     {{kRoad, {40, 50, 70, 50}}},
     {{40, 50}, {70, 50}, {40, 50}, {70, 50}},
     {{40, 50, 70, 50}}},
    // The second graph's edge between two partnered nodes is the same road as the first
    // graph's: it is not copied again.
    {"an edge between partners present in both is taken from the first",
     5,
     {{kRoad, {52, 10, 52, 90}}},
     {{kRoad, {54, 12, 54, 88}}},
     {{52, 10}, {52, 90}},
     {{52, 10, 52, 90}}},
    // A road that only the second graph has, between two nodes both graphs have (ends of
    // roads of both tiles), is kept.
    {"an edge between partners missing in the first is kept",
     5,
     {{kRoad, {10, 20, 80, 20}}, {kRoad, {10, 80, 80, 80}}},
     {{kRoad, {10, 20, 80, 20}}, {kRoad, {10, 80, 80, 80}}, {kRoad, {80, 20, 80, 80}}},
     {{10, 20}, {80, 20}, {10, 80}, {80, 80}},
     {{10, 20, 80, 20}, {10, 80, 80, 80}, {80, 20, 80, 80}}},
    // Two nodes of the first graph 6 apart, both within T of one node of the second: only
    // the first takes it, so the road of the second is joined once and keeps its twin.
    {"partners are one-to-one",
     5,
     {{kRoad, {52, 50, 52, 0}}, {kRoad, {58, 50, 58, 100}}},
     {{kRoad, {55, 50, 100, 50}}},
     {{52, 50}, {52, 0}, {58, 50}, {58, 100}, {100, 50}},
     {{52, 50, 52, 0}, {58, 50, 58, 100}, {52, 50, 100, 50}}},
};

TEST(RoadJoins, JoinTiles) {
    for (bool linear : {false, true}) {
        for (const JoinCase& c : kJoinCases) {
            auto g = std::make_unique<TRoadGraph>();
            g->mergeTolerance = c.tolerance;
            g->linearSearch = linear;
            TRoadSubGraph j = g->JoinTiles(BuildTile(c.tolerance, c.a, kLeft, {}, linear),
                                           BuildTile(c.tolerance, c.b, kRight, {}, linear));
            j.Renumber();
            EXPECT_EQ(PointsOf(j.nodes), c.nodes) << c.name;
            EXPECT_EQ(SegmentsOf(j.nodes, j.edges), MakeSegments(c.segments)) << c.name;
            EXPECT_EQ(CheckInvariants(j.nodes, j.edges, j.crosses), "") << c.name;
            ASSERT_EQ(j.rects.size(), 2u);
            EXPECT_EQ(j.rects[0], kLeft);
            EXPECT_EQ(j.rects[1], kRight);
        }
    }
}

TEST(RoadJoins, OverlapKeepsTheFirstInputsCrossings) {
    const std::vector<Road> road = {{kRoad, {40, 50, 70, 50}}};
    auto g = std::make_unique<TRoadGraph>();
    g->mergeTolerance = 5;
    TRoadSubGraph j = g->JoinTiles(BuildTile(5, road, kLeft, {Source("45200000", 45, 50, 10)}),
                                   BuildTile(5, road, kRight, {Source("45211111", 65, 50, 20)}));
    j.Renumber();
    ASSERT_EQ(j.nodeCount, 2);
    ASSERT_EQ(j.crossCount, 2);
    for (const TRoadCross& c : j.crosses) EXPECT_EQ(c.limit, 10);
    EXPECT_EQ(CheckInvariants(j.nodes, j.edges, j.crosses), "");
}

// A road of the second graph leading away from a partnered node is re-pointed: its length
// is the distance from the partner.
TEST(RoadJoins, RepointedEdgesTakeTheirNewLength) {
    auto g = std::make_unique<TRoadGraph>();
    g->mergeTolerance = 5;
    TRoadSubGraph j = g->JoinTiles(BuildTile(5, {{kRoad, {10, 50, 55, 50}}}, kLeft),
                                   BuildTile(5, {{kRoad, {58, 53, 100, 50}}}, kRight));
    j.Renumber();
    ASSERT_EQ(j.nodeCount, 3);
    for (const TRoadEdge& e : j.edges)
        if (e.from == 2 || e.to == 2) { EXPECT_DOUBLE_EQ(e.length, 45.0); }
    EXPECT_EQ(CheckInvariants(j.nodes, j.edges, j.crosses), "");
}

// A sheet graph with one rectangle, from roads.
TRoadSubGraph Sheet(const TRectD& rect, const std::vector<Road>& roads) {
    TRoadSubGraph s = BuildTile(5, roads, rect);
    s.rects.assign(1, rect);
    return s;
}

struct MergeCase {
    const char* name;
    int tolerance;
    TRectD first, second;
    std::vector<Road> a, b;
    int nodes;
    int components;
};

TEST(RoadJoins, MergeSheets) {
    const std::vector<Road> west = {{kRoad, {50, 50, 99, 50}}}, east = {{kRoad, {107, 50, 150, 50}}};
    const MergeCase cases[] = {
        {"ends inside each other's area join within 2T", 5, {0, 0, 110, 100}, {95, 0, 200, 100}, west, east, 3, 1},
        {"an end short of the other's area stays apart", 5, {0, 0, 100, 100}, {95, 0, 200, 100}, west, east, 4, 2},
        {"the other end short of the area stays apart", 5, {0, 0, 110, 100}, {100, 0, 200, 100}, west, east, 4, 2},
        {"2T is the bound", 5, {0, 0, 110, 100}, {95, 0, 200, 100}, west, {{kRoad, {109, 50, 150, 50}}}, 4, 2},
        {"tolerance 0 leaves sheets apart", 0, {0, 0, 110, 100}, {95, 0, 200, 100}, {{kRoad, {50, 50, 100, 50}}},
         {{kRoad, {100, 50, 150, 50}}}, 4, 2},
    };
    for (const MergeCase& c : cases) {
        auto g = std::make_unique<TRoadGraph>();
        g->mergeTolerance = c.tolerance;
        std::vector<TRoadSubGraph> sheets;
        sheets.push_back(Sheet(c.first, c.a));
        sheets.push_back(Sheet(c.second, c.b));
        const TRoadSubGraph m = g->MergeSheets(std::move(sheets));
        EXPECT_EQ(m.nodeCount, c.nodes) << c.name;
        EXPECT_EQ(ComponentCount(m.nodes, m.edges), c.components) << c.name;
        EXPECT_EQ(CheckInvariants(m.nodes, m.edges, m.crosses), "") << c.name;
        ASSERT_EQ(m.rects.size(), 2u) << c.name;
        EXPECT_EQ(m.rects[0], c.first);
        EXPECT_EQ(m.rects[1], c.second);
    }
}

TEST(RoadJoins, MergeOfEmptySheetsIsAnEmptyGraph) {
    auto g = std::make_unique<TRoadGraph>();
    std::vector<TRoadSubGraph> sheets;
    sheets.push_back(Sheet({0, 0, 10, 10}, {}));
    sheets.push_back(Sheet({10, 0, 20, 10}, {}));
    const TRoadSubGraph m = g->MergeSheets(std::move(sheets));
    EXPECT_EQ(m.nodeCount, 0);
    EXPECT_TRUE(m.nodes.empty() && m.edges.empty() && m.crosses.empty());
    EXPECT_EQ(m.rects.size(), 2u);
}

// A build asked to stop (its window closing waits for it) gives up a join of tiles or
// sheets under way: nothing of it is left to use, and the next join runs whole.
TEST(RoadJoins, AStopGivesUpTheJoins) {
    auto g = std::make_unique<TRoadGraph>();
    g->mergeTolerance = 5;
    auto west = [] { return Sheet({0, 0, 110, 100}, {{kRoad, {50, 50, 99, 50}}}); };
    auto east = [] { return Sheet({95, 0, 200, 100}, {{kRoad, {107, 50, 150, 50}}}); };
    auto merge = [&] {
        std::vector<TRoadSubGraph> sheets;
        sheets.push_back(west());
        sheets.push_back(east());
        return g->MergeSheets(std::move(sheets));
    };
    const JoinCase& c = kJoinCases[0];
    auto join = [&] { return g->JoinTiles(BuildTile(5, c.a, kLeft), BuildTile(5, c.b, kRight)); };
    g->stopRequested.store(true);
    EXPECT_EQ(join().nodeCount, 0);
    EXPECT_LT(merge().nodeCount, 3);
    g->stopRequested.store(false);
    EXPECT_EQ(join().nodeCount, 3);
    EXPECT_EQ(merge().nodeCount, 3);
}

}  // namespace

}  // namespace test_joins_cases

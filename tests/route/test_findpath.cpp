// The route over the junction graph: ties, unreachable ends, the path's points, length,
// travel time and crossings, the marks of hindering crossing objects, and agreement
// with Boost.Graph's Dijkstra on random graphs.

#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "roadtestsupport.h"
#include "route/roadgeometry.h"
#include "route/roadsearch.h"
#include "searchgraphs.h"

namespace test_findpath_cases {

namespace {

using namespace searchtest;
using Points = std::vector<std::pair<double, double>>;

TEST(FindPath, EqualRoutesKeepTheFirstInSweepOrder) {
    // S, A, B, E with S-A, S-B, A-E, B-E all of one length; A and B have stubs, so all
    // four are junctions; S lists A before B.
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {100, 100}, {100, -100}, {200, 0}, {100, 200}, {100, -200}},
              {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 5}});
    ASSERT_EQ(Search(*g, 0.0, 0.0, 200.0, 0.0), 1);
    // The end's node E is at zero distance from the end: the path stops there.
    EXPECT_EQ(RouteNodes(*g), (std::vector<int>{g->startNode, 0, 1, 3}));
    EXPECT_EQ(PathPoints(*g), (Points{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100}, {200, 0}}));
    EXPECT_DOUBLE_EQ(g->pathLength, 2.0 * std::hypot(100.0, 100.0));
}

TEST(FindPath, UnreachableEndFindsNothing) {
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {100, 0}, {1000, 0}, {1100, 0}}, {{0, 1}, {2, 3}});
    g->lastOk = 1;
    EXPECT_EQ(Search(*g, 0.0, 0.0, 1100.0, 0.0), 0);
    EXPECT_EQ(g->pathReady, 0);
    EXPECT_EQ(g->lastOk, 0);
    EXPECT_EQ(g->pathNumber, 0);
    EXPECT_EQ(g->pathPointCount, 0);
    EXPECT_TRUE(g->pathX.empty());
}

TEST(FindPath, StartAndEndOnOneNode) {
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {100, 0}}, {{0, 1}});
    EXPECT_EQ(Search(*g, 100.0, 0.0, 100.0, 0.0), 1);
    EXPECT_EQ(g->junctions[size_t(g->startJunction)].dist, 0.0);
    EXPECT_EQ(g->pathPointCount, 0);
    EXPECT_EQ(g->pathLength, 0.0);
    EXPECT_EQ(g->pathTime, 0.0);
    EXPECT_EQ(g->pathReady, 1);
    EXPECT_EQ(g->pathNumber, 1);
    EXPECT_EQ(g->lastOk, 1);
}

TEST(FindPath, PointsAreTheChainsWithCrossroadsTwice) {
    // Crossroads C (0, 0) with a stub; from C a road of 5 segments to D (500, 0), which
    // has a stub too; start and end beyond the stubs' ends.
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {0, 100}, {100, 10}, {200, -10}, {300, 10}, {400, -10}, {500, 0}, {500, 100}, {-100, 0},
                   {600, 0}},
              {{0, 1}, {0, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {0, 8}, {6, 9}});
    ASSERT_EQ(Search(*g, -100.0, 0.0, 600.0, 0.0), 1);
    int chainSum = 0;
    for (int j = g->startJunction; g->junctions[size_t(j)].dist > 0.0; j = g->junctions[size_t(j)].predNode)
        chainSum += g->junctionEdges[size_t(j)][size_t(g->junctions[size_t(j)].predEdge)].chainCount;
    EXPECT_EQ(g->pathPointCount, chainSum);
    // Start; stub end 8 and C; C, the 4 vertices and D; D, stub end 9; end.
    EXPECT_EQ(PathPoints(*g), (Points{{-100, 0}, {-100, 0}, {0, 0}, {0, 0}, {100, 10}, {200, -10}, {300, 10},
                                      {400, -10}, {500, 0}, {500, 0}, {600, 0}, {600, 0}}));
    double length = 0.0;
    for (int i = 1; i < g->pathPointCount; ++i)
        length += std::hypot(g->pathX[size_t(i)] - g->pathX[size_t(i - 1)], g->pathY[size_t(i)] - g->pathY[size_t(i - 1)]);
    EXPECT_DOUBLE_EQ(g->pathLength, length);
}

TEST(FindPath, TravelTimeBySegmentRoadClass) {
    struct Row {
        const char* code;
        double motorway, paved, dirt;
        double seconds;  // for 1000 m
    } rows[] = {
        {"61210000", 100.0, 40.0, 40.0, 36.0},
        {"61300000", 100.0, 100.0, 40.0, 90.0},
        {"61100000", 10.0, 60.0, 10.0, 60.0},
        {"61220000", 10.0, 72.0, 10.0, 50.0},
    };
    for (const Row& r : rows) {
        for (int byTime : {0, 1}) {
            SCOPED_TRACE(std::string(r.code) + (byTime ? " by time" : " by length"));
            auto g = NewGraph();
            LoadGraph(*g, {{0, 0}, {1000, 0}}, {{0, 1, r.code}});
            g->speedMotorway = r.motorway, g->speedPaved = r.paved, g->speedDirt = r.dirt;
            g->byTime = byTime;
            ASSERT_EQ(Search(*g, 0.0, 0.0, 1000.0, 0.0), 1);
            EXPECT_DOUBLE_EQ(g->pathTime, r.seconds);
            EXPECT_DOUBLE_EQ(g->pathLength, 1000.0);
        }
    }
}

TEST(FindPath, CriterionChoosesTheRouteButTimeIsAlwaysSummed) {
    // From 0 to 1: straight 1000 m of dirt road, or 1400 m of motorway over node 2.
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {1000, 0}, {500, std::sqrt(700.0 * 700.0 - 500.0 * 500.0)}},
              {{0, 1, "61300000"}, {0, 2, "61210000"}, {2, 1, "61210000"}});
    g->speedDirt = 20.0, g->speedMotorway = 100.0;
    ASSERT_EQ(Search(*g, 0.0, 0.0, 1000.0, 0.0), 1);
    EXPECT_DOUBLE_EQ(g->pathLength, 1000.0);
    EXPECT_DOUBLE_EQ(g->pathTime, 180.0);
    g->byTime = 1;
    ASSERT_EQ(Search(*g, 0.0, 0.0, 1000.0, 0.0), 1);
    EXPECT_NEAR(g->pathLength, 1400.0, 1e-9);
    EXPECT_NEAR(g->pathTime, 50.4, 1e-9);
    EXPECT_EQ(g->pathNumber, 2);
}

TEST(FindPath, BridgeOnTheRouteListedOnce) {
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {500, 0}, {1000, 0}},
              {{0, 1, "61100000", {Cross("45200000", 250.0, 3.0, 20)}}, {1, 2}});
    ASSERT_EQ(Search(*g, 0.0, 0.0, 1000.0, 0.0), 1);
    ASSERT_EQ(g->pathCrossCount, 1);
    EXPECT_EQ(g->pathCrossX[0], 250.0);
    EXPECT_EQ(g->pathCrossY[0], 3.0);
    // The other way round it is met once as well.
    ASSERT_EQ(Search(*g, 1000.0, 0.0, 0.0, 0.0), 1);
    EXPECT_EQ(g->pathCrossCount, 1);
}

// A memory-only map with a plane of bridges and other objects, and the marking plane
// holding an object of an earlier search.
struct MarkMap {
    MarkMap() : map({-1000, -1000, 3000, 3000}) {
        bridgeA = map.Add("45200000", {245, 0, 255, 0});
        bridgeB = map.Add("45200000", {1495, 0, 1505, 0});
        map.Add("45200000", {2500, 0, 2510, 0});    // not on the route
        map.Add("45300000", {245, 0, 255, 0});      // another kind at the same place
        map.Add("45200000", {245, 1.5, 255, 1.5});  // 1.5 m off the record's centre
        marks = static_cast<TPlane*>(map.map.Insert(new TPlane, -1));
        marks->Code = "I0000000";
        auto* old = static_cast<TVObj*>(marks->Insert(new TVObj, -1));
        old->Code = "45200000";
        old->Kind = '1';
        map.Finish();
    }
    roadtest::MemoryMap map;
    TVObj* bridgeA = nullptr;
    TVObj* bridgeB = nullptr;
    TPlane* marks = nullptr;
};

// 0-1-2-3 along the x axis; bridges on 0-1 at 250 and on 2-3 at 1500, a load limit of
// 10 t on 1-2; a lone road 4-5 far away.
void LoadBridges(TRoadGraph& g) {
    LoadGraph(g, {{0, 0}, {500, 0}, {1000, 0}, {2000, 0}, {5000, 5000}, {6000, 5000}},
              {{0, 1, "61100000", {Cross("45200000", 250, 0)}},
               {1, 2, "61100000", {Cross("45300000", 750, 0, 10)}},
               {2, 3, "61100000", {Cross("45200000", 1500, 0)}},
               {4, 5}});
    g.undesiredCodes.Add("45200000");
    g.markHindering = 1;
}

TEST(FindPath, HinderingCrossingsAreCopiedIntoTheMarkingPlane) {
    MarkMap m;
    auto g = NewGraph();
    LoadBridges(*g);
    ASSERT_EQ(Search(*g, 0.0, 0.0, 2000.0, 0.0, &m.map.map), 1);
    EXPECT_EQ(g->pathCrossCount, 3);
    ASSERT_EQ(m.marks->Size(), 2);
    const TVObj* sources[2] = {m.bridgeA, m.bridgeB};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto* copy = dynamic_cast<const TVObj*>(m.marks->At(i));
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, sources[i]);
        EXPECT_EQ(copy->Code, "45200000");
        EXPECT_EQ(PointsCentre(*copy).X, PointsCentre(*sources[i]).X);
        EXPECT_EQ(copy->Kind, '1');
        EXPECT_EQ(copy->Style.ColourIndex, 12);
        EXPECT_EQ(copy->Style.SignNumber, 195);
        EXPECT_EQ(copy->Style.AuxCode, 2);
        EXPECT_EQ(copy->Order, 2);
        EXPECT_EQ(copy->Style.LibraryKind, 1);
        EXPECT_EQ(copy->Style.StyleFlags, 12);
        EXPECT_EQ(copy->OwnerPlane(), m.marks);
    }
    // The sources stay as they were.
    EXPECT_EQ(m.bridgeA->Kind, '2');
    EXPECT_EQ(m.map.plane->Size(), 5);
}

TEST(FindPath, MarkingNeedsAMapAndItsPlane) {
    struct Row {
        const char* name;
        bool map;
        bool markHindering;
        bool routeHinders;
        bool marked;  // the marking plane holds the copy of bridge B instead of the old mark
    } rows[] = {
        {"no map", false, true, true, false},
        {"not marking", true, false, true, false},
        {"no hindering crossing met", true, true, false, false},
        {"marking", true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MarkMap m;
        auto g = NewGraph();
        LoadBridges(*g);
        g->markHindering = r.markHindering ? 1 : 0;
        const double endX = r.routeHinders ? 2000.0 : 1000.0;
        ASSERT_EQ(Search(*g, 500.0, 0.0, endX, 0.0, r.map ? &m.map.map : nullptr), 1);
        EXPECT_EQ(g->pathReady, 1);
        ASSERT_EQ(m.marks->Size(), 1);
        const auto* mark = dynamic_cast<const TVObj*>(m.marks->At(0));
        EXPECT_EQ(mark->Style.SignNumber, r.marked ? 195 : 0);
        if (r.marked) { EXPECT_EQ(PointsCentre(*mark).X, 1500.0); }
    }
    // A map without the marking plane: the route is found all the same.
    roadtest::MemoryMap plain({0, 0, 10, 10});
    auto g = NewGraph();
    LoadBridges(*g);
    EXPECT_EQ(Search(*g, 0.0, 0.0, 2000.0, 0.0, &plain.map), 1);
    EXPECT_EQ(plain.map.Size(), 1);
}

TEST(FindPath, FailedSearchKeepsTheLastLengthAndTime) {
    auto g = NewGraph();
    LoadBridges(*g);
    g->markHindering = 0;
    g->undesiredCodes.Clear();
    ASSERT_EQ(Search(*g, 0.0, 0.0, 2000.0, 0.0), 1);
    const double length = g->pathLength, time = g->pathTime;
    EXPECT_DOUBLE_EQ(length, 2000.0);
    EXPECT_DOUBLE_EQ(time, 180.0);
    EXPECT_EQ(Search(*g, 0.0, 0.0, 6000.0, 5000.0), 0);
    EXPECT_EQ(g->pathReady, 0);
    EXPECT_EQ(g->pathPointCount, 0);
    EXPECT_EQ(g->pathCrossCount, 0);
    EXPECT_EQ(g->pathLength, length);
    EXPECT_EQ(g->pathTime, time);
    EXPECT_EQ(g->pathNumber, 1);
    EXPECT_EQ(g->lastOk, 0);
}

TEST(FindPath, NegativeOrZeroSpeedRoadsAreNeverUsed) {
    // A triangle of dirt roads between junctions 0, 1, 2, each with a paved stub: a
    // negative speed makes a circle of negative weight, which must not keep the sweeps
    // going.
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {1000, 0}, {500, 800}, {-100, 0}, {1100, 0}, {500, 900}},
              {{0, 1, "61300000"}, {1, 2, "61300000"}, {2, 0, "61300000"}, {0, 3}, {1, 4}, {2, 5}});
    g->byTime = 1;
    for (double speed : {-40.0, 0.0}) {
        SCOPED_TRACE(speed);
        g->speedDirt = speed;
        EXPECT_EQ(Search(*g, -100.0, 0.0, 1100.0, 0.0), 0);
        EXPECT_EQ(Search(*g, -100.0, 0.0, -100.0, 0.0), 1);
    }
    g->speedDirt = 40.0;
    EXPECT_EQ(Search(*g, -100.0, 0.0, 1100.0, 0.0), 1);
    EXPECT_DOUBLE_EQ(g->pathTime, 100 * 3.6 / 40.0 * 2 + 1000 * 3.6 / 40.0);
}

TEST(FindPath, SegmentsOfNoLengthTakeNoTime) {
    // Start and end lie on the nodes: their edges have no length and no code, and the
    // paved speed they would take is 0.
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {1000, 0}}, {{0, 1, "61210000"}});
    g->speedMotorway = 100.0, g->speedPaved = 0.0;
    ASSERT_EQ(Search(*g, 0.0, 0.0, 1000.0, 0.0), 1);
    EXPECT_EQ(g->pathPointCount, 4);
    EXPECT_DOUBLE_EQ(g->pathTime, 36.0);
}

TEST(FindPath, GraphReplacedAfterPreparation) {
    // The search copy still names crossing records the new graph does not have.
    auto g = NewGraph();
    LoadBridges(*g);
    g->startX = 0.0, g->startY = 0.0, g->endX = 2000.0, g->endY = 0.0;
    g->PrepareSearch();
    LoadGraph(*g, {{0, 0}, {1000, 0}}, {{0, 1}});
    MarkMap m;
    EXPECT_EQ(g->FindPath(&m.map.map), 1);
    EXPECT_EQ(g->pathCrossCount, 0);
    EXPECT_EQ(m.marks->Size(), 1);
}

TEST(FindPath, WithoutPreparationFindsNothing) {
    auto g = NewGraph();
    LoadGraph(*g, {{0, 0}, {1000, 0}}, {{0, 1}});
    EXPECT_EQ(g->FindPath(nullptr), 0);
}

// Random road networks: nodes joined to their nearest neighbours, roads of three
// classes, and every other vertex of a road a degree-2 node.
void LoadRandomGraph(TRoadGraph& g, std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> coord(0.0, 5000.0);
    std::uniform_int_distribution<int> neighbours(1, 3), klass(0, 2);
    const char* codes[3] = {"61210000", "61100000", "61300000"};
    std::vector<std::pair<double, double>> nodes;
    for (int i = 0; i < n; ++i) nodes.push_back({coord(rng), coord(rng)});
    std::vector<Seg> segs;
    std::vector<std::vector<bool>> joined(size_t(n), std::vector<bool>(size_t(n), false));
    for (int i = 0; i < n; ++i) {
        std::vector<std::pair<double, int>> byDistance;
        for (int j = 0; j < n; ++j)
            if (j != i)
                byDistance.push_back(
                    {std::hypot(nodes[size_t(j)].first - nodes[size_t(i)].first,
                                nodes[size_t(j)].second - nodes[size_t(i)].second),
                     j});
        std::sort(byDistance.begin(), byDistance.end());
        const int k = neighbours(rng);
        for (int m = 0; m < k; ++m) {
            const int j = byDistance[size_t(m)].second;
            if (joined[size_t(i)][size_t(j)]) continue;
            joined[size_t(i)][size_t(j)] = joined[size_t(j)][size_t(i)] = true;
            // A vertex between them, off the straight line.
            std::uniform_real_distribution<double> off(-30.0, 30.0);
            nodes.push_back({(nodes[size_t(i)].first + nodes[size_t(j)].first) / 2 + off(rng),
                             (nodes[size_t(i)].second + nodes[size_t(j)].second) / 2 + off(rng)});
            const int v = int(nodes.size()) - 1;
            const char* code = codes[klass(rng)];
            segs.push_back({i, v, code});
            segs.push_back({v, j, code});
        }
    }
    LoadGraph(g, nodes, segs);
}

TEST(FindPathOracle, AgreesWithDijkstraOnRandomGraphs) {
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, double>>;
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> coord(0.0, 5000.0), speed(10.0, 110.0);
    int found = 0, missed = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        auto g = NewGraph();
        LoadRandomGraph(*g, rng, 40 + round * 3);
        g->byTime = round % 2;
        g->speedMotorway = speed(rng), g->speedPaved = speed(rng), g->speedDirt = speed(rng);
        g->startX = coord(rng), g->startY = coord(rng), g->endX = coord(rng), g->endY = coord(rng);
        g->PrepareSearch();

        // Dijkstra over the search copy before contraction.
        Graph graph(size_t(g->searchNodeCount));
        for (int i = 0; i < g->searchNodeCount; ++i)
            for (const TSearchEdge& e : g->searchEdges[size_t(i)]) boost::add_edge(size_t(i), size_t(e.to), e.weight, graph);
        std::vector<double> dist(size_t(g->searchNodeCount));
        std::vector<size_t> pred(size_t(g->searchNodeCount));
        boost::dijkstra_shortest_paths(graph, size_t(g->startNode),
                                       boost::distance_map(dist.data()).predecessor_map(pred.data()));
        const double reached = dist[size_t(g->endNode)];

        const int result = g->FindPath(nullptr);
        if (reached == std::numeric_limits<double>::max()) {
            EXPECT_EQ(result, 0);
            ++missed;
            continue;
        }
        ASSERT_EQ(result, 1);
        ++found;
        std::vector<int> expected;
        for (size_t v = size_t(g->endNode);; v = pred[v]) {
            expected.insert(expected.begin(), int(v));
            if (v == size_t(g->startNode)) break;
        }
        EXPECT_EQ(RouteNodes(*g), expected);
        int junctionEdges = 0;
        for (int j = g->startJunction; g->junctions[size_t(j)].dist > 0.0; j = g->junctions[size_t(j)].predNode)
            ++junctionEdges;
        EXPECT_NEAR(g->junctions[size_t(g->startJunction)].dist, reached, 1e-4 * junctionEdges);

        // Length and time again from the points, each segment at its road's speed.
        double length = 0.0, time = 0.0;
        std::vector<std::pair<double, double>> points = PathPoints(*g);
        size_t at = 1;
        for (size_t k = 1; k < expected.size(); ++k) {
            while (at < points.size() && points[at] == points[at - 1]) ++at;  // the doubled crossroads
            ASSERT_LT(at, points.size());
            const TRoadNode& v = g->searchNodes[size_t(expected[k])];
            ASSERT_EQ(points[at], (std::pair{v.x, v.y}));
            const double s = std::hypot(points[at].first - points[at - 1].first, points[at].second - points[at - 1].second);
            length += s;
            const TRoadEdge* road = g->SourceEdge(*SearchEdge(*g, expected[k - 1], expected[k]));
            time += s * 3.6 / RoadSpeed(*g, road ? *road : TRoadEdge{});
            ++at;
        }
        EXPECT_NEAR(g->pathLength, length, 1e-9 * length);
        EXPECT_NEAR(g->pathTime, time, 1e-9 * time);
    }
    // Both outcomes occurred.
    EXPECT_GT(found, 20);
    EXPECT_GT(missed, 0);
}

}  // namespace

}  // namespace test_findpath_cases

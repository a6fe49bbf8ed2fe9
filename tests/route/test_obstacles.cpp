// The user's obstacles on the stored graph (points, lines, areas) and the point-in-area
// test of area obstacles.

#include <gtest/gtest.h>

#include <QPolygonF>
#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "route/roadsearch.h"
#include "searchgraphs.h"

namespace test_obstacles_cases {

namespace {

using namespace searchtest;
using Ring = QVector<QPointF>;
using EdgeSet = std::set<std::pair<int, int>>;  // (from, to) of the blocked stored edges

// Collects directed edges, so a road stored both ways gives two pairs and a road without its twin
// gives one. Only the flag value 1 counts as blocked.
EdgeSet Blocked(const TRoadGraph& g) {
    EdgeSet out;
    for (const TRoadEdge& e : g.edges)
        if (e.blocked == 1) out.insert({e.from, e.to});
    return out;
}

// Most roads here are stored as two opposite edges, and an obstacle has to mark both; a one-way
// edge has to be listed by hand instead.
EdgeSet BothWays(std::initializer_list<std::pair<int, int>> segments) {
    EdgeSet out;
    for (auto [a, b] : segments) {
        out.insert({a, b});
        out.insert({b, a});
    }
    return out;
}

// Two parallel roads: 0-1-2 along y = 0 and 3-4 along y = 500, and a road 2-5 going
// north-east.
void LoadRoads(TRoadGraph& g) {
    LoadGraph(g, {{0, 0}, {500, 0}, {1000, 0}, {0, 500}, {1000, 500}, {1500, 300}}, {{0, 1}, {1, 2}, {3, 4}, {2, 5}});
}

TEST(Obstacles, PointsLinesAndAreasBlockEdges) {
    // The point rows bracket the 100 m reach. From node 0, (-59.4, -79.2) is 99 m away and blocks;
    // (-60, -80) is exactly 100 m away and does not, so the bound is exclusive. In the polyline
    // row, the second leg stays above y = 0 until x = 1400, past node 2, and meets road 2-5 near
    // (1026, 16); road 1-2 therefore stays free.
    struct Row {
        const char* name;
        std::vector<TRoadObstacle> obstacles;
        // The whole set is compared, so an edge blocked by mistake fails a row just as a missed
        // one does.
        EdgeSet blocked;
    } rows[] = {
        {"point 99 m away", {{1, {QPointF(250, 99)}}}, BothWays({{0, 1}})},
        {"point 101 m away", {{1, {QPointF(250, 101)}}}, {}},
        {"point 99 m beyond the end", {{1, {QPointF(-59.4, -79.2)}}}, BothWays({{0, 1}})},
        {"point 100 m beyond the end", {{1, {QPointF(-60, -80)}}}, {}},
        {"point nearest the other road", {{1, {QPointF(750, 401)}}}, BothWays({{3, 4}})},
        {"two points", {{1, {QPointF(250, -50)}}, {1, {QPointF(750, 450)}}}, BothWays({{0, 1}, {3, 4}})},
        {"point uses its first point only", {{1, {QPointF(750, 10), QPointF(250, 10)}}}, BothWays({{1, 2}})},
        {"line across both roads", {{2, {QPointF(600, -100), QPointF(600, 600)}}}, BothWays({{1, 2}, {3, 4}})},
        {"polyline", {{2, {QPointF(200, -50), QPointF(200, 50), QPointF(1400, 0)}}}, BothWays({{0, 1}, {2, 5}})},
        {"line of one point", {{2, {QPointF(600, -100)}}}, {}},
        {"area over the crossroads",
         {{3, {QPointF(900, -50), QPointF(1100, -50), QPointF(1100, 50), QPointF(900, 50), QPointF(900, -50)}}},
         BothWays({{1, 2}, {2, 5}})},
        {"area between the roads",
         {{3, {QPointF(100, 100), QPointF(900, 100), QPointF(900, 400), QPointF(100, 400), QPointF(100, 100)}}},
         {}},
        {"unknown kind", {{4, {QPointF(250, 0)}}}, {}},
        {"no points", {{1, {}}, {3, {}}}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto g = NewGraph();
        LoadRoads(*g);
        // The four roads make eight directed edges, so index 5 exists. Rows that expect an empty
        // set fail if ApplyObstacles keeps old marks instead of starting afresh.
        g->edges[5].blocked = 1;  // left from an earlier search
        g->obstacles = QVector<TRoadObstacle>(r.obstacles.begin(), r.obstacles.end());
        g->ApplyObstacles(100.0);
        EXPECT_EQ(Blocked(*g), r.blocked);
    }
}

TEST(Obstacles, AreaAroundCrossroadsBlocksEveryRoadLeavingIt) {
    // Crossroads C (0, 0) with four roads; the east road has a vertex inside the area, so
    // its first segment lies wholly inside. The ring's vertices lie on the diagonals, the
    // roads leave through the middle of its sides.
    auto g = NewGraph();
    // Segment 0-1 ends at x = 20, inside the ring that reaches x = 50, so it crosses no side and
    // can only be caught by testing its ends against the area. Segment 2-6 starts at x = 1000 and
    // is the one road left free.
    LoadGraph(*g, {{0, 0}, {20, 0}, {1000, 0}, {0, 1000}, {-1000, 0}, {0, -1000}, {2000, 0}},
              {{0, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}, {2, 6}});
    g->obstacles = {{3, {QPointF(-50, -50), QPointF(50, -50), QPointF(50, 50), QPointF(-50, 50), QPointF(-50, -50)}}};
    g->ApplyObstacles(100.0);
    EXPECT_EQ(Blocked(*g), BothWays({{0, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}}));

    // A search from the north road's end then keeps off the crossroads: the start
    // attaches straight to the nearest road left; with obstacles off it goes through.
    const std::pair<double, double> crossroads{0.0, 0.0};
    g->useObstacles = 1;
    // The start stands on node 3, whose only road is blocked. The nearest point of the free road
    // 2-6 is its end at (1000, 0), which becomes the second point of the route.
    ASSERT_EQ(Search(*g, 0.0, 1000.0, 2000.0, 0.0), 1);
    const auto around = PathPoints(*g);
    EXPECT_EQ(std::count(around.begin(), around.end(), crossroads), 0);
    EXPECT_EQ(around[1], (std::pair{1000.0, 0.0}));
    // The marks may stay on the stored edges: a search with this switch off admits blocked edges
    // too.
    g->useObstacles = 0;
    ASSERT_EQ(Search(*g, 0.0, 1000.0, 2000.0, 0.0), 1);
    const auto through = PathPoints(*g);
    // The crossroads is a junction, and a route repeats the point where two chains meet, so the
    // count may exceed one.
    EXPECT_GT(std::count(through.begin(), through.end(), crossroads), 0);
}

TEST(Obstacles, TwinMissingBlocksWhatExists) {
    auto g = NewGraph();
    // The false leaves out edge 1->0. The point must still block 0->1 alone, while the area round
    // node 2 blocks both directions of road 2-3.
    LoadGraph(*g, {{0, 0}, {1000, 0}, {0, 500}, {1000, 500}}, {{0, 1, "61100000", {}, false}, {2, 3}});
    g->obstacles = {{1, {QPointF(500, 10)}},
                    {3, {QPointF(-10, 490), QPointF(10, 490), QPointF(10, 510), QPointF(-10, 510), QPointF(-10, 490)}}};
    g->ApplyObstacles(100.0);
    EXPECT_EQ(Blocked(*g), (EdgeSet{{0, 1}, {2, 3}, {3, 2}}));
}

struct AreaCase {
    const char* name;
    Ring ring;
    double x, y;
    // 0 is outside, 1 inside and 2 on a side or vertex.
    int expected;
};

// The first point is repeated at the end because PointInArea adds no closing side itself.
const Ring kSquare = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10), QPointF(0, 0)};

TEST(PointInArea, BoundariesAndOpenRings) {
    const Ring open = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
    // An apex on the first vertex whose sides both go up.
    const Ring apex = {QPointF(0, 0), QPointF(10, 5), QPointF(-10, 5), QPointF(0, 0)};
    // A side along y = 0 between a side coming down and one going on down.
    const Ring step = {QPointF(0, 5),   QPointF(0, 0),  QPointF(10, 0), QPointF(10, -5),
                       QPointF(20, -5), QPointF(20, 5), QPointF(0, 5)};
    // The apex and step rings put vertices level with the tested point, where crossings are easily
    // miscounted. Left of (30, 0) lie the side at x = 20 and the step; the step must count as one
    // crossing, giving two and so outside. Left of (15, 0) there is only the step, giving one and
    // so inside.
    const AreaCase cases[] = {
        {"inside", kSquare, 5, 5, 1},
        {"outside", kSquare, 15, 5, 0},
        {"left of it", kSquare, -5, 5, 0},
        {"first vertex", kSquare, 0, 0, 2},
        {"vertex", kSquare, 10, 10, 2},
        {"bottom side", kSquare, 5, 0, 2},
        {"top side", kSquare, 5, 10, 2},
        {"right side", kSquare, 10, 5, 2},
        {"left side", kSquare, 0, 5, 2},
        {"on the line of the bottom, outside", kSquare, 15, 0, 0},
        {"on the line of the top, outside", kSquare, -5, 10, 0},
        {"open ring: no closing side", open, 5, 5, 0},
        {"open ring: on the missing side", open, 0, 5, 0},
        {"open ring: last vertex", open, 0, 10, 2},
        {"two points", {QPointF(0, 0), QPointF(10, 0)}, 5, 0, 0},
        {"no points", {}, 0, 0, 0},
        {"touching apex first: level with it", apex, 5, 0, 0},
        {"touching apex first: inside", apex, 0, 3, 1},
        {"level step: right of it", step, 30, 0, 0},
        {"level step: inside", step, 15, 0, 1},
        {"level step: on it", step, 5, 0, 2},
        {"level step: left of it", step, -5, 0, 0},
        {"level step: level with the top", step, 25, 5, 0},
    };
    for (const AreaCase& c : cases) EXPECT_EQ(PointInArea(c.x, c.y, c.ring), c.expected) << c.name;
}

// Random vertices make rings that cross themselves, so the comparison also covers regions where
// the odd-even rule differs from a winding rule.
TEST(PointInArea, AgreesWithOddEvenFillAwayFromBoundaries) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> coord(-100.0, 100.0);
    std::uniform_int_distribution<int> sides(3, 12);
    int inside = 0;
    for (int k = 0; k < 2000; ++k) {
        Ring ring;
        const int n = sides(rng);
        for (int i = 0; i < n; ++i) ring.push_back(QPointF(coord(rng), coord(rng)));
        ring.push_back(ring.front());
        const QPolygonF polygon(ring);
        for (int p = 0; p < 10; ++p) {
            const double x = coord(rng), y = coord(rng);
            const int got = PointInArea(x, y, ring);
            // A boundary result has no counterpart in the yes-or-no answer of containsPoint.
            // Ruling it out also leaves got as 0 or 1, so the sum below counts inside points.
            ASSERT_NE(got, 2);
            ASSERT_EQ(got == 1, polygon.containsPoint(QPointF(x, y), Qt::OddEvenFill)) << k << " " << x << " " << y;
            inside += got;
        }
    }
    // Of 20000 sampled points, more than a tenth must lie inside; otherwise the agreement would
    // rest almost wholly on outside points.
    EXPECT_GT(inside, 2000);
}

}  // namespace

}  // namespace test_obstacles_cases

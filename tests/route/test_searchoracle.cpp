// The route search against the plain sweeps it replaced, on random graphs with a fixed
// rng: the same junctions of the route, node for node, the same labels along it and the
// same points, length and time. Graphs with real coordinates have no two routes within
// the tolerance; graphs on a unit lattice are full of equal routes, where the tie rule
// (the first found in sweep order) decides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "plainobstacles.h"
#include "plainsweep.h"
#include "searchgraphs.h"

namespace test_searchoracle_cases {

namespace {

using namespace searchtest;

struct OracleCase {
    const char* name;
    int side;          // crossroads per side of the lattice
    bool lattice;      // integer positions: many routes of equal length
    int byTime;
    double dropShare;  // share of lattice roads left out
};

// A side x side lattice of crossroads with a bend vertex on every road, some roads
// left out, three road classes.
void MakeGraph(TRoadGraph& g, const OracleCase& c, std::mt19937& rng) {
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), unit(0.0, 1.0);
    std::uniform_int_distribution<int> klass(0, 2);
    const char* codes[3] = {"61210000", "61100000", "61300000"};
    std::vector<std::pair<double, double>> nodes;
    for (int r = 0; r < c.side; ++r)
        for (int col = 0; col < c.side; ++col)
            nodes.push_back(c.lattice ? std::pair{double(col * 2), double(r * 2)}
                                      : std::pair{col * 2 + jitter(rng), r * 2 + jitter(rng)});
    std::vector<Seg> segs;
    auto road = [&](int a, int b) {
        if (unit(rng) < c.dropShare) return;
        const std::string code = codes[klass(rng)];
        nodes.push_back(c.lattice ? std::pair{(nodes[size_t(a)].first + nodes[size_t(b)].first) / 2,
                                              (nodes[size_t(a)].second + nodes[size_t(b)].second) / 2}
                                  : std::pair{(nodes[size_t(a)].first + nodes[size_t(b)].first) / 2 + jitter(rng) / 3,
                                              (nodes[size_t(a)].second + nodes[size_t(b)].second) / 2 +
                                                  jitter(rng) / 3});
        const int v = int(nodes.size()) - 1;
        segs.push_back({a, v, code});
        segs.push_back({v, b, code});
    };
    for (int r = 0; r < c.side; ++r)
        for (int col = 0; col < c.side; ++col) {
            const int i = r * c.side + col;
            if (col + 1 < c.side) road(i, i + 1);
            if (r + 1 < c.side) road(i, i + c.side);
        }
    LoadGraph(g, nodes, segs);
    g.byTime = c.byTime;
    g.speedMotorway = 90.0;
    g.speedPaved = 60.0;
    g.speedDirt = c.lattice ? 60.0 : 30.0;
}

TEST(SearchOracle, SameRoutesAsThePlainSweeps) {
    const OracleCase cases[] = {
        {"real positions, by length", 12, false, 0, 0.1},
        {"real positions, by time", 12, false, 1, 0.1},
        {"real positions, sparse", 15, false, 0, 0.35},
        {"lattice, by length", 10, true, 0, 0.0},
        {"lattice with gaps, by length", 12, true, 0, 0.2},
        {"lattice, by time", 10, true, 1, 0.1},
    };
    for (const OracleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(4242);
        auto g = NewGraph();
        MakeGraph(*g, c, rng);
        const double span = (c.side - 1) * 2.0;
        std::uniform_real_distribution<double> at(-0.5, span + 0.5);
        std::uniform_int_distribution<int> crossroads(0, c.side - 1);
        int found = 0;
        for (int k = 0; k < 40; ++k) {
            // Half the points on the lattice's crossroads themselves, where ties abound.
            if (k % 2 == 0) {
                g->startX = at(rng), g->startY = at(rng), g->endX = at(rng), g->endY = at(rng);
            } else {
                g->startX = crossroads(rng) * 2.0, g->startY = crossroads(rng) * 2.0;
                g->endX = crossroads(rng) * 2.0, g->endY = crossroads(rng) * 2.0;
            }
            g->PrepareSearch();
            const SweepLabels plain = PlainSweep(*g);
            const std::vector<int32_t> expected = SweepRoute(*g, plain);
            const int result = g->FindPath(nullptr);
            ASSERT_EQ(result, expected.empty() ? 0 : 1) << "pair " << k;
            if (result == 0) continue;
            ++found;
            std::vector<int32_t> route;
            for (int32_t j = g->startJunction;; j = g->junctions[size_t(j)].predNode) {
                route.push_back(j);
                if (!(g->junctions[size_t(j)].dist > 0.0)) break;
            }
            ASSERT_EQ(route, expected) << "pair " << k;
            for (int32_t j : route) {
                EXPECT_EQ(g->junctions[size_t(j)].dist, plain.dist[size_t(j)]) << "pair " << k << " junction " << j;
                EXPECT_EQ(g->junctions[size_t(j)].predEdge, plain.predEdge[size_t(j)]) << "pair " << k;
            }
            // Points, length and time follow from the route; check them against the
            // plain labels' chains all the same.
            std::vector<std::pair<double, double>> points;
            for (size_t r = 0; r + 1 < expected.size(); ++r) {
                const TJunctionEdge& je = g->junctionEdges[size_t(expected[r])][size_t(plain.predEdge[size_t(expected[r])])];
                for (int v : Chain(*g, je)) points.push_back({g->searchNodes[size_t(v)].x, g->searchNodes[size_t(v)].y});
            }
            EXPECT_EQ(PathPoints(*g), points) << "pair " << k;
        }
        EXPECT_GT(found, 20);
    }
}

// The obstacles applied in one indexed pass block exactly the edges the scan of every
// obstacle over the whole graph blocks: points near and far (the nearest segment of
// each, ties included), lines, closed areas and areas left open, on lattice and on real
// positions.
TEST(SearchOracle, ObstaclesBlockWhatTheScanBlocks) {
    const OracleCase graphs[] = {
        {"real positions", 15, false, 0, 0.1},
        {"lattice", 12, true, 0, 0.1},
    };
    for (const OracleCase& c : graphs) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(5150);
        auto g = NewGraph();
        MakeGraph(*g, c, rng);
        const double span = (c.side - 1) * 2.0;
        std::uniform_real_distribution<double> at(-1.0, span + 1.0), size(0.5, 5.0);
        std::uniform_int_distribution<int> lattice(0, int(span)), kind(1, 4);
        size_t blocked = 0;
        for (int round = 0; round < 30; ++round) {
            g->obstacles.clear();
            const int count = 1 + round % 8;
            for (int k = 0; k < count; ++k) {
                // On the lattice the obstacles' points lie on the roads' lines too.
                auto point = [&] { return c.lattice ? QPointF(lattice(rng), lattice(rng)) : QPointF(at(rng), at(rng)); };
                const QPointF p = point();
                switch (kind(rng)) {
                case 1:
                    g->obstacles.push_back({1, {p}});
                    break;
                case 2:
                    g->obstacles.push_back({2, {p, point(), point()}});
                    break;
                case 3: {
                    const double w = c.lattice ? 2.0 : size(rng), h = c.lattice ? 4.0 : size(rng);
                    g->obstacles.push_back({3, {p, p + QPointF(w, 0), p + QPointF(w, h), p + QPointF(0, h), p}});
                    break;
                }
                default:
                    // An area taken from a map object whose ring is not closed.
                    g->obstacles.push_back({3, {p, p + QPointF(3, 1), p + QPointF(1, 3)}});
                    break;
                }
            }
            const double threshold = round % 3 == 0 ? 100.0 : 0.6;
            g->ApplyObstacles(threshold);
            std::vector<int32_t> indexed;
            for (const TRoadEdge& e : g->edges) indexed.push_back(e.blocked);
            PlainApplyObstacles(*g, threshold);
            std::vector<int32_t> plain;
            for (const TRoadEdge& e : g->edges) plain.push_back(e.blocked);
            ASSERT_EQ(indexed, plain) << "round " << round;
            blocked += size_t(std::count(plain.begin(), plain.end(), 1));
        }
        // The obstacles blocked something, and not everything.
        EXPECT_GT(blocked, 100u);
        EXPECT_LT(blocked, 30 * g->edges.size() / 2);
    }
}

}  // namespace

}  // namespace test_searchoracle_cases

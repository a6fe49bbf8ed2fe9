// Route search on grid-like road networks of 10 000 and 100 000 crossroads (jittered
// positions, so every road has its own length; a vertex of degree 2 in the middle of
// every road; three road classes), 20 random start and end pairs, with and without 50
// area obstacles: ApplyObstacles + PrepareSearch + FindPath per pair, against Boost's
// dijkstra_shortest_paths on the same search copy in the same run. Both sides are timed
// by the thread's CPU time (the machines are often shared).
//
// The graph keeps its search copy and obstacle marks between searches with the same
// parameters, as the route dialog's repeated searches do; the first search of a graph,
// which makes them, is timed apart (first_search_ms) and left out of the ratio.

#include <benchmark/benchmark.h>

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "../support/threadclock.h"
#include "route/troadgraph.h"

namespace {

constexpr double kSpacing = 500.0;

// A side x side grid of crossroads; each crossroads is joined to its east and north
// neighbours by a road of two segments.
std::unique_ptr<TRoadGraph> MakeGrid(int side, uint32_t variant) {
    std::mt19937 rng(variant);
    std::uniform_real_distribution<double> jitter(-150.0, 150.0), bend(-60.0, 60.0);
    std::uniform_int_distribution<int> klass(0, 2);
    const char* codes[3] = {"61210000", "61100000", "61300000"};

    std::vector<std::pair<double, double>> xy;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) xy.push_back({c * kSpacing + jitter(rng), r * kSpacing + jitter(rng)});
    std::vector<std::vector<std::pair<int, int>>> out(xy.size());  // (to, code)
    auto road = [&](int a, int b) {
        const int code = klass(rng);
        xy.push_back({(xy[size_t(a)].first + xy[size_t(b)].first) / 2 + bend(rng),
                      (xy[size_t(a)].second + xy[size_t(b)].second) / 2 + bend(rng)});
        const int v = int(xy.size()) - 1;
        out.resize(xy.size());
        out[size_t(a)].push_back({v, code});
        out[size_t(v)].push_back({a, code});
        out[size_t(v)].push_back({b, code});
        out[size_t(b)].push_back({v, code});
    };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int i = r * side + c;
            if (c + 1 < side) road(i, i + 1);
            if (r + 1 < side) road(i, i + side);
        }

    auto g = std::make_unique<TRoadGraph>();
    for (size_t i = 0; i < xy.size(); ++i) {
        TRoadNode n;
        n.id = int32_t(i);
        n.x = xy[i].first;
        n.y = xy[i].second;
        n.edgeCount = int32_t(out[i].size());
        n.edges = int64_t(g->edges.size());
        for (auto [to, code] : out[i]) {
            TRoadEdge e;
            std::memcpy(e.code, codes[code], 8);
            e.from = int32_t(i);
            e.to = to;
            e.length = std::hypot(xy[size_t(to)].first - n.x, xy[size_t(to)].second - n.y);
            g->edges.push_back(e);
        }
        g->nodes.push_back(n);
    }
    g->nodeCount = int32_t(g->nodes.size());
    g->edgeCount = int32_t(g->edges.size());
    g->graphReady = 1;
    g->allowedCodes.Add("60000000");
    g->byTime = 1;
    g->speedMotorway = 90.0, g->speedPaved = 60.0, g->speedDirt = 30.0;
    return g;
}

void AddAreas(TRoadGraph& g, int side, int count, uint32_t variant) {
    std::mt19937 rng(variant);
    std::uniform_real_distribution<double> at(0.0, (side - 1) * kSpacing), size(200.0, 900.0);
    for (int k = 0; k < count; ++k) {
        const double x = at(rng), y = at(rng), w = size(rng), h = size(rng);
        g.obstacles.push_back({3, {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h),
                                   QPointF(x, y)}});
    }
}

double Dijkstra(const TRoadGraph& g) {
    using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property,
                                                     boost::property<boost::edge_weight_t, double>>;
    std::vector<std::pair<size_t, size_t>> ends;
    std::vector<double> weights;
    for (int i = 0; i < g.searchNodeCount; ++i)
        for (const TSearchEdge& e : g.searchEdges[size_t(i)]) {
            ends.push_back({size_t(i), size_t(e.to)});
            weights.push_back(e.weight);
        }
    const Graph graph(boost::edges_are_unsorted_multi_pass, ends.begin(), ends.end(), weights.begin(),
                      size_t(g.searchNodeCount));
    std::vector<double> dist(size_t(g.searchNodeCount));
    const auto t0 = Clock::now();
    boost::dijkstra_shortest_paths(
        graph, size_t(g.startNode),
        boost::distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, graph))));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(dist[size_t(g.endNode)]);
    return std::chrono::duration<double>(t1 - t0).count();
}

// Arguments: crossroads per side, area obstacles.
void BM_RouteSearch(benchmark::State& state) {
    const int side = int(state.range(0));
    const int areas = int(state.range(1));
    auto g = MakeGrid(side, 11);
    AddAreas(*g, side, areas, 12);
    g->useObstacles = areas > 0 ? 1 : 0;
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> at(0.0, (side - 1) * kSpacing);
    std::vector<std::array<double, 4>> pairs;
    for (int k = 0; k < 20; ++k) pairs.push_back({at(rng), at(rng), at(rng), at(rng)});

    double ours = 0.0, reference = 0.0, prepare = 0.0;
    int found = 0, junctions = 0;
    {
        // The first search makes the copy and the marks the others reuse.
        const auto& p = pairs.back();
        g->startX = p[0], g->startY = p[1], g->endX = p[2], g->endY = p[3];
        const auto t0 = Clock::now();
        if (g->useObstacles == 1) g->ApplyObstacles(100.0);
        g->PrepareSearch();
        g->FindPath(nullptr);
        state.counters["first_search_ms"] = std::chrono::duration<double>(Clock::now() - t0).count() * 1e3;
    }
    for (auto _ : state) {
        double iteration = 0.0;
        for (const auto& p : pairs) {
            g->startX = p[0], g->startY = p[1], g->endX = p[2], g->endY = p[3];
            const auto t0 = Clock::now();
            if (g->useObstacles == 1) g->ApplyObstacles(100.0);
            g->PrepareSearch();
            const auto tp = Clock::now();
            found += g->FindPath(nullptr);
            const auto t1 = Clock::now();
            iteration += std::chrono::duration<double>(t1 - t0).count();
            prepare += std::chrono::duration<double>(tp - t0).count();
            junctions = g->junctionCount;
            reference += Dijkstra(*g);
        }
        state.SetIterationTime(iteration);
        ours += iteration;
    }
    const double runs = double(state.iterations()) * double(pairs.size());
    state.counters["junctions"] = junctions;
    state.counters["found"] = found / double(state.iterations());
    state.counters["search_ms"] = ours / runs * 1e3;
    // The part of it that makes the search copy and the junction graph (with the
    // obstacles applied).
    state.counters["prepare_ms"] = prepare / runs * 1e3;
    state.counters["dijkstra_ms"] = reference / runs * 1e3;
    state.counters["ratio_to_dijkstra"] = ours / reference;
}
BENCHMARK(BM_RouteSearch)
    ->Args({100, 0})
    ->Args({100, 50})
    ->Args({317, 0})
    ->Args({317, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

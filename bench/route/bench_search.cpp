// Route search on grid-like road networks of 10 000 and 100 000 crossroads (jittered
// positions, so every road has its own length; a vertex of degree 2 in the middle of
// every road; three road classes), 20 random start and end pairs, with and without 50
// area obstacles: ApplyObstacles + PrepareSearch + FindPath per pair, against Boost's
// dijkstra_shortest_paths on the same search copy in the same run, stopped by its
// visitor as soon as it settles the end (as FindPath stops once the start is settled).
// Both sides are timed by the thread's CPU time (the machines are often shared), and
// every pair's route must cost the same on both sides, or the run reports an error.
//
// The graph keeps its search copy and obstacle marks between searches with the same
// parameters, as the route dialog's repeated searches do (BM_RouteSearch). The first
// search of a graph makes them; BM_RouteFirstSearch times it on fresh graphs against
// Boost making its graph from the same stored graph and searching it.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <array>

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../support/threadclock.h"
#include "route/roadsearch.h"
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
        g.obstacles.push_back(
            {3, {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h), QPointF(x, y)}});
    }
}

using BoostGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property,
                                                      boost::property<boost::edge_weight_t, double>>;

size_t SearchEdgeCount(const TRoadGraph& g) {
    size_t n = 0;
    for (int i = 0; i < g.searchNodeCount; ++i) n += g.searchEdges[size_t(i)].size();
    return n;
}

// Boost's edge list: the ends and the weight of each edge.
struct BoostEdges {
    std::vector<std::pair<size_t, size_t>> ends;
    std::vector<double> weights;
    void Reserve(size_t n) {
        ends.reserve(n);
        weights.reserve(n);
    }
    void Add(size_t from, size_t to, double weight) {
        ends.push_back({from, to});
        weights.push_back(weight);
    }
    // The edges of search node i in the search copy.
    void AddFromCopy(const TRoadGraph& g, int32_t i) {
        for (const TSearchEdge& e : g.searchEdges[size_t(i)])
            if (e.to >= 0 && e.to < g.searchNodeCount) Add(size_t(i), size_t(e.to), e.weight);
    }
};

// Boost's graph of the search copy: every edge of every search node with its weight.
BoostGraph MakeBoostGraph(const TRoadGraph& g) {
    BoostEdges edges;
    edges.Reserve(SearchEdgeCount(g));
    for (int32_t i = 0; i < g.searchNodeCount; ++i) edges.AddFromCopy(g, i);
    return BoostGraph(boost::edges_are_unsorted_multi_pass, edges.ends.begin(), edges.ends.end(),
                      edges.weights.begin(), size_t(g.searchNodeCount));
}

// Boost's graph made as a first search makes its search copy: from the stored graph, each
// stored edge the search admits (to a stored node, not blocked while obstacles count,
// its road code allowed; the benchmark's roads cross nothing) weighed by its road class,
// each code's facts looked up once in a small table. The start and end the search
// attached are taken from the search copy (the temporary nodes from nodeCount on, and
// the stored nodes they attach to, whose lists the attachment changed), so that both
// sides search from and to the same points. The edges come in node order, which Boost's
// sorted constructor takes in one pass.
BoostGraph MakeBoostGraphFromStored(const TRoadGraph& g) {
    const int32_t stored = g.nodeCount, count = g.searchNodeCount;
    std::vector<int32_t> attached;
    for (int32_t t = stored; t < count; ++t)
        for (const TSearchEdge& e : g.searchEdges[size_t(t)])
            if (e.to >= 0 && e.to < stored) attached.push_back(e.to);
    std::sort(attached.begin(), attached.end());
    struct Facts {
        uint64_t raw = 0;
        bool known = false, allowed = false;
        double speed = 0.0;
    };
    std::array<Facts, 64> facts{};
    const bool obstaclesOn = g.useObstacles == 1, byTime = g.byTime == 1;
    BoostEdges edges;
    edges.Reserve(g.edges.size() + 16);
    auto next = attached.begin();
    for (int32_t i = 0; i < stored; ++i) {
        if (next != attached.end() && *next == i) {
            edges.AddFromCopy(g, i);
            while (next != attached.end() && *next == i) ++next;
            continue;
        }
        const TRoadNode& n = g.nodes[size_t(i)];
        if (n.edgeCount <= 0 || n.edges < 0 || size_t(n.edges + n.edgeCount) > g.edges.size()) continue;
        for (const TRoadEdge *e = &g.edges[size_t(n.edges)], *end = e + n.edgeCount; e != end; ++e) {
            uint64_t raw;
            std::memcpy(&raw, e->code, 8);
            Facts& f = facts[size_t((raw * 0x9E3779B97F4A7C15ull) >> 58)];
            if (!f.known || f.raw != raw)
                f = {raw, true, g.allowedCodes.Match(e->code, RoadCodeLength(e->code)) != 0,
                     RoadSpeed(g, *e)};
            if (e->to < 0 || e->to >= stored || (obstaclesOn && e->blocked == 1) || !f.allowed) continue;
            edges.Add(size_t(i), size_t(e->to), byTime ? e->length / f.speed : e->length);
        }
    }
    for (int32_t t = stored; t < count; ++t) edges.AddFromCopy(g, t);
    return BoostGraph(boost::edges_are_sorted, edges.ends.begin(), edges.ends.end(), edges.weights.begin(),
                      size_t(count));
}

// Ends Boost's search when it settles the end node.
struct EndSettled {};
struct StopAtEnd : boost::default_dijkstra_visitor {
    size_t end;
    explicit StopAtEnd(size_t e) : end(e) {}
    template <class Graph>
    void examine_vertex(size_t v, const Graph&) const {
        if (v == end) throw EndSettled{};
    }
};

// The cost of the least route from the start node to the end node by Boost's Dijkstra,
// stopped once the end is settled; infinity when the end is not reached.
double StoppedDijkstra(const BoostGraph& graph, const TRoadGraph& g) {
    std::vector<double> dist(size_t(g.searchNodeCount));
    try {
        boost::dijkstra_shortest_paths(
            graph, size_t(g.startNode),
            boost::distance_map(
                boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, graph)))
                .visitor(StopAtEnd(size_t(g.endNode))));
    } catch (const EndSettled&) {
        return dist[size_t(g.endNode)];
    }
    return std::numeric_limits<double>::infinity();
}

// Both sides found the same: no route on either, or routes of one cost. FindPath's cost
// is the start junction's label, the least total up to its tolerance of 1e-4 for each
// junction edge of the route.
bool SameCost(const TRoadGraph& g, int found, double boost, std::string& why) {
    const bool boostFound = std::isfinite(boost);
    if ((found == 1) != boostFound) {
        why =
            found == 1 ? "FindPath found a route Boost does not reach" : "FindPath found no route, Boost did";
        return false;
    }
    if (found != 1) return true;
    const double ours = g.junctions[size_t(g.startJunction)].dist;
    int steps = 0;
    for (int32_t j = g.startJunction; g.junctions[size_t(j)].dist > 0.0 && steps <= g.junctionCount;
         j = g.junctions[size_t(j)].predNode)
        ++steps;
    if (std::fabs(ours - boost) <= 1e-4 * steps + 1e-12 * std::fabs(boost)) return true;
    why = "route costs differ: FindPath " + std::to_string(ours) + ", Boost " + std::to_string(boost);
    return false;
}

struct Case {
    std::unique_ptr<TRoadGraph> graph;
    std::vector<std::array<double, 4>> pairs;
};

Case MakeCase(int side, int areas, uint32_t variant = 11) {
    Case c;
    c.graph = MakeGrid(side, variant);
    AddAreas(*c.graph, side, areas, 12);
    c.graph->useObstacles = areas > 0 ? 1 : 0;
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> at(0.0, (side - 1) * kSpacing);
    for (int k = 0; k < 20; ++k) c.pairs.push_back({at(rng), at(rng), at(rng), at(rng)});
    return c;
}

// The page faults of this thread so far.
long Faults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// One search as the route dialog makes it: the obstacles, the search copy, the route.
int Search(TRoadGraph& g, const std::array<double, 4>& p) {
    g.startX = p[0], g.startY = p[1], g.endX = p[2], g.endY = p[3];
    if (g.useObstacles == 1) g.ApplyObstacles(100.0);
    g.PrepareSearch();
    return g.FindPath(nullptr);
}

// Arguments: crossroads per side, area obstacles. The repeated searches of one graph.
void BM_RouteSearch(benchmark::State& state) {
    const int side = int(state.range(0));
    const int areas = int(state.range(1));
    Case c = MakeCase(side, areas);
    TRoadGraph& g = *c.graph;
    std::string why;
    // The first search makes the copy and the marks the others reuse (BM_RouteFirstSearch
    // times it). A round of every pair beforehand also grows the searches' working arrays
    // to the size the largest of them needs, once, as the dialog's first searches do; the
    // rounds timed then show repeated searches as they go on (faults_ours).
    for (const auto& p : c.pairs) {
        const int found = Search(g, p);
        if (why.empty()) SameCost(g, found, StoppedDijkstra(MakeBoostGraph(g), g), why);
    }

    double ours = 0.0, reference = 0.0, prepare = 0.0;
    long faultsOurs = 0, faultsBoost = 0;
    int found = 0, junctions = 0;
    for (auto _ : state) {
        double iteration = 0.0;
        for (const auto& p : c.pairs) {
            g.startX = p[0], g.startY = p[1], g.endX = p[2], g.endY = p[3];
            const long fo = Faults();
            const auto t0 = Clock::now();
            if (g.useObstacles == 1) g.ApplyObstacles(100.0);
            g.PrepareSearch();
            const auto tp = Clock::now();
            const int result = g.FindPath(nullptr);
            const auto t1 = Clock::now();
            faultsOurs += Faults() - fo;
            found += result;
            iteration += Seconds(t0, t1);
            prepare += Seconds(t0, tp);
            junctions = g.junctionCount;
            const BoostGraph graph = MakeBoostGraph(g);
            const long f0 = Faults();
            const auto b0 = Clock::now();
            const double cost = StoppedDijkstra(graph, g);
            reference += Seconds(b0, Clock::now());
            faultsBoost += Faults() - f0;
            if (why.empty()) SameCost(g, result, cost, why);
        }
        state.SetIterationTime(iteration);
        ours += iteration;
    }
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const double runs = double(state.iterations()) * double(c.pairs.size());
    state.counters["junctions"] = junctions;
    state.counters["found"] = found / double(state.iterations());
    state.counters["search_ms"] = ours / runs * 1e3;
    // The part of it that makes the search copy and the junction graph (with the
    // obstacles applied).
    state.counters["prepare_ms"] = prepare / runs * 1e3;
    state.counters["dijkstra_ms"] = reference / runs * 1e3;
    // Page faults within each side's time: fresh memory a side asks for would charge it
    // with faulting its pages in.
    state.counters["faults_ours"] = double(faultsOurs) / runs;
    state.counters["faults_boost"] = double(faultsBoost) / runs;
    state.counters["ratio_to_dijkstra"] = ours / reference;
}
// The small graph's searches take a millisecond or two: five rounds of them, so that
// the ratio does not hang on a few moments of a busy machine.
BENCHMARK(BM_RouteSearch)
    ->Args({100, 0})
    ->Args({100, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_RouteSearch)
    ->Args({317, 0})
    ->Args({317, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The first search of a graph, which makes the search copy and the junction graph: each
// iteration on a fresh graph (made outside the time) with the next pair, against Boost
// making its graph from the same stored graph and searching it (the ratio), and against
// Boost making it from the search copy, which our side has already read the stored
// graph, filtered and weighed for it (ratio_to_dijkstra_from_copy). The obstacles are
// marked on the stored graph before (obstacles_ms); both sides read the marks, so their
// time stays out of the ratios.
void BM_RouteFirstSearch(benchmark::State& state) {
    const int side = int(state.range(0));
    const int areas = int(state.range(1));
    // Both sides make arrays of tens of megabytes. Whether they come from fresh pages of
    // the system (a page fault every 4 KiB, slow on a virtual machine) or from memory
    // freed before depends on what ran earlier in the process; for these rows freed
    // memory stays in the heap for both, so that the figure is what the code does.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    Case c = MakeCase(side, areas);
    double ours = 0.0, reference = 0.0, fromCopy = 0.0, obstacles = 0.0;
    long faultsOurs = 0, faultsBoost = 0;
    size_t next = 0;
    std::string why;
    {
        // Once beforehand, so that the heap holds the memory both sides ask for.
        Case warm = MakeCase(side, areas);
        Search(*warm.graph, c.pairs.back());
        StoppedDijkstra(MakeBoostGraphFromStored(*warm.graph), *warm.graph);
        StoppedDijkstra(MakeBoostGraph(*warm.graph), *warm.graph);
    }
    {
        // The searches' arrays may not come back at the same places every time (what
        // stays allocated between them splits the heap differently), and an array
        // placed beyond the memory the heap has touched so far faults its pages in
        // within the time of whichever side asked for it. Room touched beforehand, as
        // large again as the heap, keeps those faults out of both sides.
        const size_t room = mallinfo2().arena;
        std::unique_ptr<char[]> touched(new char[room]);
        for (size_t k = 0; k < room; k += 4096) touched[k] = 1;
        benchmark::DoNotOptimize(touched.get());
    }
    for (auto _ : state) {
        state.PauseTiming();
        Case fresh = MakeCase(side, areas);
        const auto& p = c.pairs[next++ % c.pairs.size()];
        state.ResumeTiming();
        TRoadGraph& g = *fresh.graph;
        g.startX = p[0], g.startY = p[1], g.endX = p[2], g.endY = p[3];
        const auto t0 = Clock::now();
        if (g.useObstacles == 1) g.ApplyObstacles(100.0);
        const long f1 = Faults();
        const auto t1 = Clock::now();
        g.PrepareSearch();
        const int result = g.FindPath(nullptr);
        const auto t2 = Clock::now();
        const long f2 = Faults();
        const double cost = StoppedDijkstra(MakeBoostGraphFromStored(g), g);
        const auto t3 = Clock::now();
        const long f3 = Faults();
        const double costFromCopy = StoppedDijkstra(MakeBoostGraph(g), g);
        const auto t4 = Clock::now();
        faultsOurs += f2 - f1;
        faultsBoost += f3 - f2;
        state.SetIterationTime(Seconds(t1, t2));
        obstacles += Seconds(t0, t1);
        ours += Seconds(t1, t2);
        reference += Seconds(t2, t3);
        fromCopy += Seconds(t3, t4);
        if (why.empty()) SameCost(g, result, cost, why);
        if (why.empty() && !SameCost(g, result, costFromCopy, why))
            why += " (Boost making its graph from the search copy)";
    }
    // glibc's defaults again.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const double runs = double(state.iterations());
    state.counters["first_search_ms"] = ours / runs * 1e3;
    // Page faults within each side's time: none while the room made above serves.
    state.counters["faults_ours"] = double(faultsOurs) / runs;
    state.counters["faults_boost"] = double(faultsBoost) / runs;
    // Marking the obstacles on the stored graph, which the search copy then leaves out
    // (and Boost's graph with it): apart from the ratio.
    state.counters["obstacles_ms"] = obstacles / runs * 1e3;
    state.counters["dijkstra_with_graph_ms"] = reference / runs * 1e3;
    state.counters["ratio_to_dijkstra"] = ours / reference;
    state.counters["dijkstra_from_copy_ms"] = fromCopy / runs * 1e3;
    state.counters["ratio_to_dijkstra_from_copy"] = ours / fromCopy;
}
BENCHMARK(BM_RouteFirstSearch)
    ->Args({100, 0})
    ->Args({100, 50})
    ->Args({317, 0})
    ->Args({317, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    // Every pair once, as BM_RouteSearch searches them: the ratio is that of all the
    // pairs, not of the first few.
    ->Iterations(20);

}  // namespace

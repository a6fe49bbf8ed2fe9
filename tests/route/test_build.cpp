// Building the graph from the road objects of maps: code lists, objects taking part,
// crossing records, progress and flags, thread counts, random networks checked against
// their lattice and with Boost.Graph, and the file round trip.

#include <gtest/gtest.h>
#include <omp.h>

#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <thread>

#include "roadtestsupport.h"
#include "route/roadgeometry.h"
#include "route/troadbuildsource.h"

namespace test_build_cases {

namespace {

using namespace roadtest;

std::unique_ptr<TRoadGraph> NewGraph(int tolerance, std::vector<std::string> roadCodes = {"61200000"}) {
    auto g = std::make_unique<TRoadGraph>();
    g->mergeTolerance = tolerance;
    for (const std::string& c : roadCodes) g->roadCodes.Add(c);
    g->crossCodes.Add("45200000");
    return g;
}

TEST(RoadBuild, ObjectsTakingPart) {
    MemoryMap m({0, 0, 1000, 1000});
    m.Add("61210000", {100, 100, 100, 900});                           // motorway
    m.Add("61230000", {200, 100, 200, 900}, "", '3');                  // an area kind still counts
    m.Add("61210000", {300, 100, 300, 900}, "", '2', true);            // deleted: on no map
    m.Add("61300000", {400, 100, 400, 900});                           // dirt road: not in the list
    m.Add("6121", {500, 100, 500, 900});                               // shorter than the group prefix? no: "612" taken
    m.Add("61210000", {505.5, 505.5});                                 // one point in the overlap of tiles
    m.Finish();
    auto g = NewGraph(5);
    const int n = g->Build({&m.map}, g->roadCodes);
    // Two two-point roads, "6121" (its first characters 612 match the group), and the
    // isolated node once, although several tiles hold it.
    EXPECT_EQ(n, 7);
    EXPECT_EQ(g->nodeCount, 7);
    EXPECT_EQ(g->edgeCount, 6);
    EXPECT_EQ(g->graphReady, 1);
    EXPECT_EQ(g->lastOk, 1);
    EXPECT_EQ(g->progress.load(), 101.0);
    EXPECT_EQ(CheckInvariants(*g), "");
    ASSERT_EQ(g->sheetRects.size(), 1);
    EXPECT_LT(g->sheetRects[0].x1, 100.0);
    EXPECT_GT(g->sheetRects[0].x2, 900.0);

    // No road of the codes: no graph is made.
    auto only452 = NewGraph(5, {"45200000"});
    EXPECT_EQ(only452->Build({&m.map}, only452->roadCodes), 0);
    EXPECT_EQ(only452->lastOk, 0);
    EXPECT_EQ(only452->graphReady, 0);
    EXPECT_EQ(only452->progress.load(), 101.0);
}

TEST(RoadBuild, EmptyMapListChangesNothing) {
    auto g = NewGraph(5);
    g->progress = 55.0;
    g->lastOk = 1;
    g->graphReady = 1;
    EXPECT_EQ(g->Build({}, g->roadCodes), 0);
    EXPECT_EQ(g->progress.load(), 0.0);
    EXPECT_EQ(g->lastOk, 0);
    EXPECT_EQ(g->graphReady, 1);
}

// A build that makes no graph leaves the stored graph, its sheets and its maps as they
// were and ends as a failure: a stop asked for before it reads, before a sheet is
// merged (its maps are about to go), or no road of the codes on its maps.
TEST(RoadBuild, BuildWithoutAGraphKeepsTheStoredOne) {
    MemoryMap m({0, 0, 1000, 1000});
    m.Add("61210000", {100, 100, 100, 900});
    m.Add("61210000", {300, 100, 300, 900});
    m.Finish();
    m.map.SetFileName("/nowhere/first.p06");
    MemoryMap other({1000, 0, 2000, 1000});
    other.Add("61210000", {1500, 100, 1500, 900});
    other.Finish();
    other.map.SetFileName("/nowhere/other.p06");

    const struct {
        const char* name;
        bool stopFirst;           // asked before the build starts
        bool stopAtMerge;         // asked as the second sheet is about to be merged
        std::vector<std::string> codes;
    } cases[] = {
        {"stopped before it reads", true, false, {"61200000"}},
        {"stopped at the merge", false, true, {"61200000"}},
        {"no road of the codes", false, false, {"45200000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = NewGraph(5);
        ASSERT_EQ(g->Build({&m.map}, g->roadCodes), 4);
        const std::vector<unsigned char> before = GrfBytes(*g);
        const QVector<TRectD> rects = g->sheetRects;
        const std::vector<std::string> maps = g->graphMaps;
        ASSERT_EQ(maps, std::vector<std::string>{"/nowhere/first.p06"});

        g->roadCodes.Clear();
        for (const std::string& code : c.codes) g->roadCodes.Add(code);
        g->stopRequested.store(c.stopFirst);
        int merges = 0;
        g->beforeSheetMerge = [&](int) {
            ++merges;
            if (c.stopAtMerge) g->stopRequested.store(true);
        };
        EXPECT_EQ(g->Build({&other.map, &other.map}, g->roadCodes), 0);
        EXPECT_EQ(merges, c.stopAtMerge ? 1 : 0);
        EXPECT_EQ(g->lastOk, 0);
        EXPECT_EQ(g->graphReady, 1);
        EXPECT_EQ(g->progress.load(), 101.0);
        EXPECT_EQ(GrfBytes(*g), before);
        EXPECT_EQ(g->sheetRects, rects);
        EXPECT_EQ(g->graphMaps, maps);

        // The flag belongs to whoever asked; cleared, the next build runs whole.
        g->stopRequested.store(false);
        g->beforeSheetMerge = nullptr;
        g->roadCodes.Clear();
        g->roadCodes.Add("61200000");
        EXPECT_EQ(g->Build({&other.map}, g->roadCodes), 2);
        EXPECT_EQ(g->lastOk, 1);
        EXPECT_EQ(g->graphMaps, std::vector<std::string>{"/nowhere/other.p06"});
    }
}

TEST(RoadBuild, CrossingRecordsFromMapObjects) {
    MemoryMap m({0, 0, 1000, 1000});
    m.Add("61210000", {100, 500, 900, 500});
    m.Add("45200000", {400, 502, 410, 502, 410, 498, 400, 498}, "1:abc/12:35.7/");  // centre (405, 500)
    m.Add("45210000", {600, 497}, "12:x/");   // limit not a number
    m.Add("45220000", {700, 520}, "12:80/");  // 20 m off the road: no record
    m.Add("45230000", {}, "12:9/");           // no points: never attached
    m.Finish();
    auto g = NewGraph(5);
    g->Build({&m.map}, g->roadCodes);
    ASSERT_EQ(g->crossCount, 4);
    EXPECT_EQ(CheckInvariants(*g), "");
    std::map<std::string, TRoadCross> byCode;
    for (const TRoadCross& c : g->crosses) byCode[std::string(c.code, 8)] = c;
    ASSERT_EQ(byCode.size(), 2u);
    EXPECT_EQ(byCode["45200000"].limit, 35);
    EXPECT_EQ(byCode["45200000"].x, 405.0);
    EXPECT_EQ(byCode["45200000"].y, 500.0);
    EXPECT_EQ(byCode["45210000"].limit, 0);
    EXPECT_EQ(byCode["45210000"].x, 600.0);

    EXPECT_EQ(CrossingLimit(""), 0);
    EXPECT_EQ(CrossingLimit("12:60/"), 60);
    EXPECT_EQ(CrossingLimit("3:1/12:-4.9/"), -4);
    EXPECT_EQ(CrossingLimit("112:7/"), 0);
    EXPECT_EQ(CrossingLimit("12:1e30/"), 0);
}

// Roads as walks on a lattice of 10 m with axis-parallel steps: roads meet only at shared
// vertices and no vertex lies within T of another's segment, so the graph must equal the
// lattice graph of the walks (nodes, segments, components) whatever the tiles.
struct Network {
    std::vector<Road> roads;
    std::set<Point> points;
    std::set<Segment> segments;
};

Network RandomNetwork(uint32_t variant, double x0, double y0, double size, int roads) {
    std::mt19937 rng(variant);
    const int cells = int(size / 10.0);
    std::uniform_int_distribution<int> cell(0, cells), dir(0, 3), len(2, 120);
    Network net;
    for (int r = 0; r < roads; ++r) {
        int cx = cell(rng), cy = cell(rng);
        Road road{r % 4 ? "61210000" : "61230000", {}};
        const int n = len(rng);
        int d = dir(rng);
        for (int k = 0; k < n; ++k) {
            const Point p{x0 + cx * 10.0, y0 + cy * 10.0};
            road.xy.push_back(p.first);
            road.xy.push_back(p.second);
            net.points.insert(p);
            if (rng() % 4 == 0) d = dir(rng);
            int nx = cx + (d == 0) - (d == 1), ny = cy + (d == 2) - (d == 3);
            if (nx < 0 || ny < 0 || nx > cells || ny > cells) break;
            cx = nx;
            cy = ny;
        }
        net.roads.push_back(road);
    }
    for (const Road& r : net.roads)
        for (size_t k = 0; k + 3 < r.xy.size(); k += 2)
            net.segments.insert(std::minmax(Point{r.xy[k], r.xy[k + 1]}, Point{r.xy[k + 2], r.xy[k + 3]}));
    return net;
}

int LatticeComponents(const Network& net) {
    std::map<Point, Point> parent;
    for (const Point& p : net.points) parent[p] = p;
    std::function<Point(Point)> find = [&](Point p) { return parent[p] == p ? p : parent[p] = find(parent[p]); };
    for (const Segment& s : net.segments) parent[find(s.first)] = find(s.second);
    int n = 0;
    for (const Point& p : net.points) n += find(p) == p;
    return n;
}

void AddRoads(MemoryMap& m, const Network& net) {
    for (const Road& r : net.roads) m.Add(r.code, r.xy);
}

TEST(RoadBuild, RandomNetworksKeepTheInvariants) {
    for (uint32_t variant : {1u, 2u, 3u, 4u}) {
        const Network net = RandomNetwork(variant, 7000.0, 3000.0, 2000.0, 60);
        MemoryMap m({7000, 3000, 9000, 5000});
        AddRoads(m, net);
        for (int i = 0; i < 40; ++i) m.Add("45200000", {7000.0 + 50.0 * i + 3.0, 3000.0 + 45.0 * i + 2.0});
        m.Finish();
        auto g = NewGraph(2);
        g->Build({&m.map}, g->roadCodes);
        ASSERT_EQ(CheckInvariants(*g), "") << variant;
        EXPECT_EQ(g->nodeCount, int(net.points.size())) << variant;
        EXPECT_EQ(SegmentsOf(g->nodes, g->edges), net.segments) << variant;
        EXPECT_EQ(ComponentCount(g->nodes, g->edges), LatticeComponents(net)) << variant;
    }
}

// Four sheets of a 2 x 2 region, each with its own roads cut at its frame: roads of
// neighbouring sheets meet on the sheet lines, which lie inside both sheets' grown areas,
// so the region's graph must equal the lattice of all walks.
TEST(RoadBuild, RegionOfFourSheetsIsItsLattice) {
    std::vector<std::unique_ptr<MemoryMap>> sheets;
    std::vector<TMap*> maps;
    Network all;
    uint32_t variant = 40;
    for (int sx = 0; sx < 2; ++sx) {
        for (int sy = 0; sy < 2; ++sy) {
            const TRectD r(sx * 2000.0, sy * 2000.0, sx * 2000.0 + 2000.0, sy * 2000.0 + 2000.0);
            const Network net = RandomNetwork(++variant, r.x1, r.y1, 2000.0, 50);
            auto m = std::make_unique<MemoryMap>(r);
            AddRoads(*m, net);
            m->Finish();
            maps.push_back(&m->map);
            sheets.push_back(std::move(m));
            all.points.insert(net.points.begin(), net.points.end());
            all.segments.insert(net.segments.begin(), net.segments.end());
        }
    }
    auto g = NewGraph(2);
    g->Build(maps, g->roadCodes);
    ASSERT_EQ(CheckInvariants(*g), "");
    EXPECT_EQ(g->sheetRects.size(), 4);
    EXPECT_EQ(g->nodeCount, int(all.points.size()));
    EXPECT_EQ(SegmentsOf(g->nodes, g->edges), all.segments);
    EXPECT_EQ(ComponentCount(g->nodes, g->edges), LatticeComponents(all));
}

TEST(RoadBuild, SameFileForEveryThreadCountAndSearch) {
    const Network net = RandomNetwork(7, 0.0, 0.0, 1500.0, 50);
    MemoryMap m({0, 0, 1500, 1500});
    AddRoads(m, net);
    for (int i = 0; i < 30; ++i) m.Add("45200000", {30.0 * i + 1.0, 40.0 * i + 1.0});
    // Some roads off the lattice, for merges and splits.
    m.Add("61210000", {3, 4, 501, 498, 1203, 1101});
    m.Add("61210000", {250.5, 251.5, 251, 700, 800, 701.2});
    m.Finish();
    const int saved = omp_get_max_threads();
    std::vector<unsigned char> reference;
    for (int threads : {1, 2, 8}) {
        for (bool linear : {false, true}) {
            if (linear && threads != 2) continue;
            omp_set_num_threads(threads);
            auto g = NewGraph(5);
            g->linearSearch = linear;
            g->Build({&m.map}, g->roadCodes);
            ASSERT_EQ(CheckInvariants(*g), "");
            const std::vector<unsigned char> bytes = GrfBytes(*g);
            if (reference.empty())
                reference = bytes;
            else
                EXPECT_TRUE(bytes == reference) << threads << " threads, linear " << linear;
        }
    }
    omp_set_num_threads(saved);
    ASSERT_GT(reference.size(), 16u);

    // The file reads back into the same graph and writes the same bytes.
    QTemporaryDir dir;
    auto g = NewGraph(5);
    g->Build({&m.map}, g->roadCodes);
    const std::string path = dir.filePath("net.grf").toStdString();
    ASSERT_EQ(g->WriteGrf(path), 1);
    auto r = std::make_unique<TRoadGraph>();
    ASSERT_EQ(r->ReadGrf(path), 2);
    EXPECT_EQ(CheckInvariants(*r), "");
    EXPECT_TRUE(GrfBytes(*r) == reference);
    EXPECT_EQ(std::memcmp(r->nodes.data(), g->nodes.data(), g->nodes.size() * sizeof(TRoadNode)), 0);
    EXPECT_EQ(std::memcmp(r->edges.data(), g->edges.data(), g->edges.size() * sizeof(TRoadEdge)), 0);
    EXPECT_EQ(std::memcmp(r->crosses.data(), g->crosses.data(), g->crosses.size() * sizeof(TRoadCross)), 0);
}

TEST(RoadBuild, ProgressPerSheetAndAtTheEnd) {
    MemoryMap a({0, 0, 1000, 1000}), b({1000, 0, 2000, 1000});
    const Network na = RandomNetwork(5, 0.0, 0.0, 1000.0, 30), nb = RandomNetwork(6, 1000.0, 0.0, 1000.0, 30);
    AddRoads(a, na);
    AddRoads(b, nb);
    a.Finish();
    b.Finish();

    auto g = NewGraph(2);
    g->BuildTiles(a.map, g->roadCodes, 2);
    EXPECT_NEAR(g->progress.load(), 50.0, 1e-6);
    g->BuildTiles(b.map, g->roadCodes, 2);
    EXPECT_NEAR(g->progress.load(), 100.0, 1e-6);

    // A build's thread makes its graph apart and touches nothing of the record but its
    // progress: the record holds its graph only once the result is put in place.
    auto h = NewGraph(2);
    const std::vector<TRoadBuildSource> sources = TakeBuildSources({&a.map, &b.map}, h->roadCodes, h->crossCodes);
    TRoadBuildResult made;
    std::thread build([&] { made = h->MakeGraph(sources); });
    build.join();
    EXPECT_EQ(h->progress.load(), 101.0);
    EXPECT_EQ(h->graphReady, 0);
    EXPECT_EQ(h->nodeCount, 0);
    EXPECT_TRUE(h->nodes.empty() && h->sheetRects.isEmpty());
    ASSERT_TRUE(made.Made());
    const int nodes = made.graph.nodeCount;
    EXPECT_EQ(h->InstallBuild(std::move(made)), nodes);
    EXPECT_EQ(h->nodeCount, nodes);
    EXPECT_EQ(h->graphReady, 1);
    EXPECT_EQ(h->lastOk, 1);
    EXPECT_EQ(h->sheetRects.size(), 2);
    EXPECT_EQ(CheckInvariants(*h), "");
}

}  // namespace

}  // namespace test_build_cases

// A map kept in files: the build reads the roads' and bridges' metric and semantics
// through descriptors of its own on the map's files and gives the graph of the same map
// held in memory, whatever the map does once the build has taken what it reads.

#include <gtest/gtest.h>
#include <omp.h>

#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "model/bytecodec.h"
#include "route/roadgeometry.h"
#include "route/troadbuildsource.h"
#include "roadtestsupport.h"

namespace test_filebacked_cases {

namespace {

using namespace roadtest;

struct ObjectSpec {
    std::string code;
    std::vector<double> xy;
    std::string sem;
};

std::vector<ObjectSpec> Objects() {
    std::vector<ObjectSpec> out;
    for (int i = 0; i < 12; ++i) {
        std::vector<double> xy;
        for (int k = 0; k <= 40; ++k) {
            xy.push_back(i % 2 ? 25.0 * k : 40.0 * i + 5.0);
            xy.push_back(i % 2 ? 40.0 * i + 5.0 : 25.0 * k);
        }
        out.push_back({i % 3 ? "61210000" : "61300000", xy, ""});
    }
    for (int i = 0; i < 30; ++i) {
        const double x = 45.0 + 31.0 * i, y = 85.0 + 27.0 * (i % 11);
        out.push_back({"45200000", {x - 1.0, y + 0.5, x + 1.0, y + 0.5}, "1:a/12:" + std::to_string(10 + i) + ".5/"});
    }
    return out;
}

// The objects written into a metric and a semantics file of their own, read by a map
// kept in files; the same objects in a map held in memory.
struct TwoMaps {
    QTemporaryDir dir;
    MemoryMap memory{{0, 0, 1000, 1000}};
    std::unique_ptr<TF20Map> file = std::make_unique<TF20Map>();
    TPlane* plane = nullptr;
    bool ok = false;

    explicit TwoMaps(const std::vector<ObjectSpec>& objects) {
        const std::string metricPath = dir.filePath("sheet.m06").toStdString();
        const std::string semPath = dir.filePath("sheet.h06").toStdString();
        file->SheetRect = TRectD(0.0, 0.0, 1000.0, 1000.0);
        file->Bounds = file->SheetRect;
        plane = static_cast<TPlane*>(file->Insert(new TPlane, -1));
        FILE* m = std::fopen(metricPath.c_str(), "wb");
        FILE* h = std::fopen(semPath.c_str(), "wb");
        if (!m || !h) return;
        std::fputs("pad", h);  // nothing starts at offset 0
        for (const ObjectSpec& o : objects) {
            memory.Add(o.code, o.xy, o.sem);
            auto* obj = static_cast<TVObj*>(plane->Insert(new TVObj, -1));
            obj->Code = o.code;
            obj->Kind = '2';
            obj->MetricOffset = uint32_t(std::ftell(m));
            obj->MetricLength = uint32_t(o.xy.size() * 8);
            for (double v : o.xy) {
                unsigned char b[8];
                bytecodec::PutF64(b, v);
                std::fwrite(b, 1, 8, m);
            }
            obj->SemOffset = uint32_t(std::ftell(h));
            obj->SemLength = uint32_t(o.sem.size());
            std::fwrite(o.sem.data(), 1, o.sem.size(), h);
        }
        std::fclose(m);
        std::fclose(h);
        memory.Finish();
        memory.map.Bounds = file->Bounds;
        file->MetricFile = std::fopen(metricPath.c_str(), "r+b");
        file->SemFile = std::fopen(semPath.c_str(), "rb");
        ok = file->MetricFile && file->SemFile;
    }
};

std::unique_ptr<TRoadGraph> NewGraph() {
    auto g = std::make_unique<TRoadGraph>();
    g->mergeTolerance = 5;
    g->roadCodes.Add("61200000");
    g->roadCodes.Add("61300000");
    g->crossCodes.Add("45200000");
    return g;
}

TEST(RoadBuildFromFiles, SameGraphAsInMemory) {
    TwoMaps maps(Objects());
    ASSERT_TRUE(maps.ok);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(8);
    auto fromMemory = NewGraph();
    auto fromFiles = NewGraph();
    fromMemory->Build({&maps.memory.map}, fromMemory->roadCodes);
    fromFiles->Build({maps.file.get()}, fromFiles->roadCodes);
    omp_set_num_threads(saved);

    EXPECT_EQ(CheckInvariants(*fromFiles), "");
    EXPECT_GT(fromFiles->crossCount, 0);
    bool limits = false;
    for (const TRoadCross& c : fromFiles->crosses) limits = limits || c.limit > 10;
    EXPECT_TRUE(limits);
    EXPECT_TRUE(GrfBytes(*fromFiles) == GrfBytes(*fromMemory));
}

// What a build reads is taken of the map at its start; the build then reads its own
// descriptors. Whatever the map does afterwards (its objects moved to new blocks, an
// object emptied, the map and its files gone) the graph is the one of the map as it was
// taken.
TEST(RoadBuildFromFiles, ASourceTakenOutlivesItsMap) {
    TwoMaps maps(Objects());
    ASSERT_TRUE(maps.ok);
    auto whole = NewGraph();
    ASSERT_GT(whole->Build({maps.file.get()}, whole->roadCodes), 0);

    auto g = NewGraph();
    std::vector<TRoadBuildSource> sources = TakeBuildSources({maps.file.get()}, g->roadCodes, g->crossCodes);
    // Every object moved 100 m east into a block appended as an edit appends it.
    for (int o = 0; o < maps.plane->Size(); ++o) {
        auto* obj = static_cast<TVObj*>(maps.plane->At(o));
        std::vector<double> xy = ReadObjectPoints(*obj);
        for (size_t k = 0; k < xy.size(); k += 2) xy[k] += 100.0;
        std::vector<unsigned char> block(xy.size() * 8);
        for (size_t k = 0; k < xy.size(); ++k) bytecodec::PutF64(block.data() + 8 * k, xy[k]);
        uint32_t at = 0, end = 0;
        ASSERT_TRUE(maps.file->AppendMetric(block.data(), block.size(), &at, &end));
        obj->MetricOffset = at;
    }
    maps.plane->Clear();
    maps.file.reset();

    ASSERT_GT(g->Build(sources), 0);
    EXPECT_TRUE(GrfBytes(*g) == GrfBytes(*whole));
}

// Records that claim blocks beyond their files (or longer than any object) read nothing:
// the roads are left out, a crossing keeps no limit, and nothing that large is allocated.
TEST(RoadBuildFromFiles, BlocksBeyondTheFilesAreNotRead) {
    std::vector<ObjectSpec> objects = Objects();
    TwoMaps maps(objects);
    ASSERT_TRUE(maps.ok);
    auto* road = static_cast<TVObj*>(maps.plane->At(0));
    road->MetricLength = 0xFFFFFFF0u;
    auto* shifted = static_cast<TVObj*>(maps.plane->At(1));
    shifted->MetricOffset = 0x7FFFFFF0u;
    auto* bridge = static_cast<TVObj*>(maps.plane->At(12));
    ASSERT_EQ(bridge->Code.str(), "45200000");
    bridge->SemLength = 0xFFFFFFF0u;

    auto g = NewGraph();
    const std::vector<TRoadBuildSource> sources = TakeBuildSources({maps.file.get()}, g->roadCodes, g->crossCodes);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_TRUE(sources[0].ReadPoints(sources[0].roads[0]).empty());
    EXPECT_TRUE(sources[0].ReadPoints(sources[0].roads[1]).empty());
    EXPECT_FALSE(sources[0].ReadPoints(sources[0].roads[2]).empty());
    std::string sem;
    EXPECT_FALSE(sources[0].ReadSem(sources[0].crossings[0], sem));
    EXPECT_EQ(sources[0].ReadCrossingSources()[0].limit, 0);
    EXPECT_GT(g->Build(sources), 0);
    EXPECT_EQ(CheckInvariants(*g), "");
}

}  // namespace

}  // namespace test_filebacked_cases

// A map kept in files: the build reads the roads' and bridges' metric and semantics
// from the map's shared files (never from two threads at once) and gives the graph of
// the same map held in memory.

#include <gtest/gtest.h>
#include <omp.h>

#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "model/bytecodec.h"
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

TEST(RoadBuildFromFiles, SameGraphAsInMemory) {
    const std::vector<ObjectSpec> objects = Objects();
    QTemporaryDir dir;
    const std::string metricPath = dir.filePath("sheet.m06").toStdString();
    const std::string semPath = dir.filePath("sheet.h06").toStdString();

    MemoryMap memory({0, 0, 1000, 1000});
    auto file = std::make_unique<TF20Map>();
    file->SheetRect = TRectD(0.0, 0.0, 1000.0, 1000.0);
    file->Bounds = file->SheetRect;
    auto* plane = static_cast<TPlane*>(file->Insert(new TPlane, -1));
    {
        FILE* m = std::fopen(metricPath.c_str(), "wb");
        FILE* h = std::fopen(semPath.c_str(), "wb");
        ASSERT_TRUE(m && h);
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
    }
    memory.Finish();
    memory.map.Bounds = file->Bounds;
    file->MetricFile = std::fopen(metricPath.c_str(), "rb");
    file->SemFile = std::fopen(semPath.c_str(), "rb");
    ASSERT_TRUE(file->MetricFile && file->SemFile);

    const int saved = omp_get_max_threads();
    omp_set_num_threads(8);
    auto fromMemory = std::make_unique<TRoadGraph>();
    auto fromFiles = std::make_unique<TRoadGraph>();
    for (TRoadGraph* g : {fromMemory.get(), fromFiles.get()}) {
        g->mergeTolerance = 5;
        g->roadCodes.Add("61200000");
        g->roadCodes.Add("61300000");
        g->crossCodes.Add("45200000");
    }
    fromMemory->Build({&memory.map}, fromMemory->roadCodes);
    fromFiles->Build({file.get()}, fromFiles->roadCodes);
    omp_set_num_threads(saved);

    EXPECT_EQ(CheckInvariants(*fromFiles), "");
    EXPECT_GT(fromFiles->crossCount, 0);
    bool limits = false;
    for (const TRoadCross& c : fromFiles->crosses) limits = limits || c.limit > 10;
    EXPECT_TRUE(limits);
    EXPECT_TRUE(GrfBytes(*fromFiles) == GrfBytes(*fromMemory));
}

}  // namespace

}  // namespace test_filebacked_cases

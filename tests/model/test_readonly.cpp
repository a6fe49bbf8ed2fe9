// Sheets and regions whose files cannot be written (a read-only folder or medium): they
// load as writable ones do, styled and carried to the region's meridian in memory, their
// files stay byte for byte, and every write into them is refused before it starts.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tpasportreg0.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "support/classifierstore.h"

namespace test_readonly_cases {

namespace {

using fixtures::F20SSheetSpec;
using fixtures::ReadAll;
using fixtures::ScratchDir;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("readonly_classifier");
    return *classifier.store;
}

// The ways a folder cannot be written: a read-only mount (as the loader meets it when
// running as root, which permissions do not stop) and, for any other user, permissions.
struct Lock {
    const char* name;
    bool usable;
    std::function<void(const std::string&)> lock, unlock;
};

std::vector<Lock> Locks() {
    auto chmodAll = [](const std::string& folder, mode_t files, mode_t dir) {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.is_regular_file()) ::chmod(e.path().c_str(), files);
        ::chmod(folder.c_str(), dir);
    };
    return {
        {"read-only mount", true, [](const std::string& f) { SetReadOnlyFolderForTest(f); },
         [](const std::string&) { SetReadOnlyFolderForTest(""); }},
        {"permissions", ::geteuid() != 0, [=](const std::string& f) { chmodAll(f, 0444, 0555); },
         [=](const std::string& f) { chmodAll(f, 0644, 0755); }},
    };
}

// Every file of a folder but the load report, byte for byte.
std::map<std::string, std::vector<unsigned char>> Snapshot(const std::string& folder) {
    std::map<std::string, std::vector<unsigned char>> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (e.is_regular_file() && name != "report_load.txt") out[name] = ReadAll(e.path());
    }
    return out;
}

// The points of an object as the map reads them.
std::vector<double> PointsOf(const TVObj& obj) {
    std::vector<unsigned char> raw(obj.MetricLength);
    const int got = raw.empty() ? 0 : obj.ReadMetric(raw.data(), 0);
    std::vector<double> xy(std::size_t(std::max(got, 0)) / 8);
    std::memcpy(xy.data(), raw.data(), xy.size() * 8);
    return xy;
}

// What the map shows of each object: number, code, style and points.
using Shown = std::vector<std::tuple<int, std::string, int, int, int, std::vector<double>>>;
Shown ShownOf(const TF20Map& map) {
    Shown out;
    for (int i = 0; i < map.Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map.At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted)
                    out.emplace_back(o->Number, std::string(o->Code), o->Style.SignNumber,
                                     o->Style.ColourIndex, o->Style.LibraryKind, PointsOf(*o));
    std::sort(out.begin(), out.end());
    return out;
}

// Two sheets on 39 degrees and a region passport that puts them on 42: loading carries
// every object over to 42 degrees.
struct TwoZoneRegion {
    explicit TwoZoneRegion(const std::string& tag) : dir(tag) {
        std::vector<F20SSheetSpec> specs;
        for (int i = 0; i < 2; ++i) {
            F20SSheetSpec s = fixtures::SampleSheet(dir.Path(), "N37" + std::to_string(10 + i), 0, 0, 55.0,
                                                    37.0 + 0.125 * i);
            s.OriginX = 10000.0 * i;
            specs.push_back(s);
            sheets.push_back(fixtures::WriteF20SSheet(s).Passport);
        }
        rag = dir.Path() + "/region.rag";
        fixtures::WriteRegionPassport(rag, specs);
        auto bytes = ReadAll(rag);
        TPasportReg0 record;
        record.FromBytes(bytes.data());
        record.AxialMeridian = 42 * kDeg;
        record.ToBytes(bytes.data());
        fixtures::WriteAll(rag, bytes);
    }
    std::unique_ptr<TReg> Load(int& result) {
        FILE* f = std::fopen(rag.c_str(), "rb");
        auto region = std::make_unique<TReg>(f, &Store(), rag);
        std::fclose(f);
        region->PassportFile = nullptr;
        TLoadHost host;
        host.Threads = 1;
        if (LoadRegion(host, region.get(), rag, &Store(), result) != region.get()) return nullptr;
        return region;
    }
    ScratchDir dir;
    std::vector<std::string> sheets;
    std::string rag;
};

TEST(ReadOnlyMaps, SheetLoadsAsAWritableOneAndRefusesWrites) {
    for (const Lock& lock : Locks()) {
        if (!lock.usable) continue;
        SCOPED_TRACE(lock.name);
        ScratchDir writable("readonly_sheet_rw"), locked("readonly_sheet_ro");
        const std::string rw =
            fixtures::WriteF20SSheet(fixtures::SampleSheet(writable.Path(), "N3701", 0, 0)).Passport;
        const std::string ro =
            fixtures::WriteF20SSheet(fixtures::SampleSheet(locked.Path(), "N3701", 0, 0)).Passport;
        TLoadHost host;
        int result = 0;
        std::unique_ptr<TF20Map> expected(LoadSheet(host, rw, &Store(), result));
        ASSERT_NE(expected, nullptr);
        EXPECT_FALSE(expected->ReadOnly);

        const auto before = Snapshot(locked.Path());
        lock.lock(locked.Path());
        std::unique_ptr<TF20Map> map(LoadSheet(host, ro, &Store(), result));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(map->ReadOnly);
        EXPECT_EQ(ShownOf(*map), ShownOf(*expected));

        // Every write of an object into the files is refused before it starts.
        TVObj* obj = map->FindObjectByNumber(2);
        ASSERT_NE(obj, nullptr);
        const std::vector<double> points = PointsOf(*obj);
        std::string sem = "9:x/";
        EXPECT_EQ(obj->WriteSem(sem, int(sem.size())), kErrReadOnlyMap);
        EXPECT_EQ(obj->WriteMetric(points.data(), int(points.size() * 8)), kErrReadOnlyMap);
        EXPECT_EQ(obj->SaveMetric(), kErrReadOnlyMap);
        EXPECT_EQ(obj->UpdateRecord(), kErrReadOnlyMap);
        EXPECT_EQ(obj->SetRecordActive(0), kErrReadOnlyMap);
        EXPECT_EQ(obj->WriteNew(points.data(), int(points.size() * 8), sem, int(sem.size())),
                  kErrReadOnlyMap);
        map.reset();
        lock.unlock(locked.Path());
        EXPECT_EQ(Snapshot(locked.Path()), before);
    }
}

TEST(ReadOnlyMaps, RegionIsCarriedToItsMeridianInMemory) {
    for (const Lock& lock : Locks()) {
        if (!lock.usable) continue;
        SCOPED_TRACE(lock.name);
        TwoZoneRegion writable("readonly_region_rw"), locked("readonly_region_ro");
        int result = 0;
        std::unique_ptr<TReg> expected = writable.Load(result);
        ASSERT_NE(expected, nullptr);

        const auto before = Snapshot(locked.dir.Path());
        lock.lock(locked.dir.Path());
        std::unique_ptr<TReg> region = locked.Load(result);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(region->Size(), 2);
        for (int i = 0; i < 2; ++i) {
            auto* sheet = static_cast<TF20Map*>(region->At(i));
            auto* want = static_cast<TF20Map*>(expected->At(i));
            EXPECT_TRUE(sheet->ReadOnly);
            EXPECT_FALSE(want->ReadOnly);
            // The same objects in the same places as a writable region shows after the
            // loader rewrote its files.
            EXPECT_EQ(ShownOf(*sheet), ShownOf(*want)) << i;
            EXPECT_EQ(sheet->SheetRect, want->SheetRect);
        }
        region.reset();
        lock.unlock(locked.dir.Path());
        EXPECT_EQ(Snapshot(locked.dir.Path()), before);
    }
}

}  // namespace

}  // namespace test_readonly_cases

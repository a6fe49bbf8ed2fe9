// Speed of the search by name, the results table and the layer statistics on
// file-backed sheets written by the fixture writer:
//  - one sheet of 200k objects (semantics of 40 to 200 bytes, 30% with a Cyrillic
//    name) searched for an exact name, "река*", "*ка" and "*";
//  - a region of 25 sheets of 40k objects searched for "река*";
//  - FillTable of 100k found entries;
//  - the statistics of a layer of 100k lines of 50 vertices.
// Each search reports "vs_floor", its time over reading the sheet's semantics file
// once in the same run, and "sem_reads" the reads of semantics files it made (one per
// sheet: the search reads a sheet's semantics file at once); the
// statistics report their time over reading the metric file once.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "inspect/namesearch.h"
#include "inspect/objinfotext.h"
#include "inspect/qsearchresult.h"
#include "model/cp1251.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

namespace {

QApplication* App() {
    static int argc = 1;
    static char name[] = "bench_search";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

fixtures::ScratchDir& Folder() {
    static fixtures::ScratchDir dir("bench_search");
    return dir;
}

TResFStore& Store() {
    static std::unique_ptr<TResFStore> store = [] {
        const auto set = fixtures::WriteClassifierSet(Folder().Path() + "/classif");
        auto s = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        s->LoadMain();
        return s;
    }();
    return *store;
}

// Semantics of 40 to 200 bytes; every third-ish object (30%) named in Cyrillic.
std::string Semantics(int i) {
    std::string sem;
    if (i % 10 < 3) sem += Cp1251(i % 2 ? "9:Река Быстрая/" : "9:Малая речка/");
    sem += "4:" + std::to_string(100 + i % 900) + "/";
    const size_t target = 40 + size_t(i * 7919 % 161);
    while (sem.size() + 8 <= target) sem += "77:" + std::to_string(1 + i % 3) + "/";
    return sem;
}

fixtures::F20SSheetFiles WriteSheet(const std::string& base, int objects, int vertices, bool names) {
    fixtures::F20SSheetSpec spec;
    spec.Folder = Folder().Path();
    spec.BaseName = base;
    spec.Objects.reserve(size_t(objects));
    for (int i = 0; i < objects; ++i) {
        fixtures::F20SObjectSpec o;
        o.Number = i + 1;
        o.Code = "22100000";
        o.Code2 = std::to_string(20000000 + (i % 50) * 10000);
        o.Kind = '2';
        const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        for (int v = 0; v < vertices; ++v) {
            o.Points.push_back(x + v);
            o.Points.push_back(y + (v % 2));
        }
        if (names) o.Sem = Semantics(i);
        spec.Objects.push_back(std::move(o));
    }
    return fixtures::WriteF20SSheet(spec);
}

struct Sheet {
    fixtures::F20SSheetFiles files;
    std::unique_ptr<TF20Map> map;
    int objects = 0;
    Sheet(const std::string& base, int n, int vertices, bool names) : objects(n) {
        files = WriteSheet(base, n, vertices, names);
        int result = 0;
        map.reset(LoadSheet(TLoadHost{}, files.Passport, &Store(), result));
    }
};

Sheet& BigSheet() {
    static Sheet s("N3701", 200000, 2, true);
    return s;
}

struct Region {
    std::unique_ptr<TReg> region = std::make_unique<TReg>();
    std::vector<std::string> semFiles;
    Region() {
        for (int i = 0; i < 25; ++i) {
            Sheet s("R" + std::to_string(100 + i), 40000, 2, true);
            semFiles.push_back(s.files.Semantics);
            region->Insert(s.map.release(), -1);
        }
    }
};

Region& TheRegion() {
    static Region r;
    return r;
}

// Reading a file once, in blocks: the floor of any pass over it.
double ReadOnceSeconds(const std::vector<std::string>& files) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> buffer(1 << 20);
    size_t total = 0;
    for (const std::string& f : files) {
        FILE* in = std::fopen(f.c_str(), "rb");
        if (!in) continue;
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) total += got;
        std::fclose(in);
    }
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Search(benchmark::State& state, TObj* node, const QString& pattern, int objects,
            const std::vector<std::string>& semFiles) {
    const double floor = ReadOnceSeconds(semFiles);
    double seconds = 0.0;
    size_t found = 0;
    for (auto _ : state) {
        QVector<TObj*> list;
        const auto start = std::chrono::steady_clock::now();
        SearchByName(node, pattern, &list);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        found = size_t(list.size());
        qDeleteAll(list);
    }
    const double per = seconds / double(state.iterations());
    state.counters["found"] = double(found);
    state.counters["objects"] = objects;
    // The search reads each sheet's semantics file once.
    state.counters["sem_reads"] = double(semFiles.size());
    state.counters["vs_floor"] = floor > 0.0 ? per / floor : 0.0;
}

void BM_SearchSheet(benchmark::State& state, const char* pattern) {
    Sheet& s = BigSheet();
    Search(state, s.map.get(), QString::fromUtf8(pattern), s.objects, {s.files.Semantics});
}

void BM_SearchRegion(benchmark::State& state) {
    Region& r = TheRegion();
    Search(state, r.region.get(), QStringLiteral("река*"), 25 * 40000, r.semFiles);
}

void BM_FillTable(benchmark::State& state) {
    App();
    Sheet& s = BigSheet();
    QVector<TObj*> found;
    for (int i = 0; i < s.map->Size() && found.size() < 100000; ++i) {
        auto* plane = static_cast<TPlane*>(s.map->At(i));
        for (int j = 0; j < plane->Size() && found.size() < 100000; ++j) found.append(plane->At(j)->Clone());
    }
    QSearchResult window(nullptr, &found);
    window.resize(800, 400);
    for (auto _ : state) window.FillTable(&found);
    state.counters["rows"] = double(found.size());
    qDeleteAll(found);
}

void BM_Statistics(benchmark::State& state) {
    static Sheet lines("L3701", 100000, 50, false);
    TVObj* first = nullptr;
    for (int i = 0; i < lines.map->Size() && !first; ++i) {
        auto* plane = static_cast<TPlane*>(lines.map->At(i));
        if (plane->Size() > 0) first = static_cast<TVObj*>(plane->At(0));
    }
    if (!first) {
        state.SkipWithError("no lines");
        return;
    }
    const double floor = ReadOnceSeconds({lines.files.Metric});
    double seconds = 0.0;
    int counted = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        counted = LayerStatistics(*first).count;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["counted"] = counted;
    state.counters["vs_floor"] = floor > 0.0 ? seconds / double(state.iterations()) / floor : 0.0;
}

}  // namespace

BENCHMARK_CAPTURE(BM_SearchSheet, exact, "Река Быстрая")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchSheet, prefix, "река*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchSheet, contains, "*ка")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchSheet, all, "*")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

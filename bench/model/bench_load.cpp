// Speed and memory of loading a region: 64 sheets of 20 000 objects each (lines and
// areas of 40 points), styled from a classifier of realistic size, read with 1, 4
// and 8 workers, once restyling and writing the records back (no settings file) and
// once as a region already styled is loaded (restyle flag off). Prints objects per
// second, the speed-up over one worker (and per worker), the processor time of the
// load against the one-worker load (and the speed-up that gives with as many free
// processors as workers), and the ratio of the load to merely reading the files the
// load reads (records and semantics) with as many threads (the floor), in wall-clock
// and in processor time. The
// memory figure is the growth of the resident set over one load per loaded object and
// against the bytes the load read. Beside the read floor the load is set against merely
// making as many objects with as many threads (the object floor). A second pair
// compares styling one sheet's objects with one plain table search per object against
// the shared table index.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <omp.h>
#include <time.h>
#include <unistd.h>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/regionfixture.h"
#include "model/loadmap.h"
#include "model/tclassstyleindex.h"
#include "model/tf20map.h"
#include "model/tnoderef.h"
#include "model/tobjarena.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 8;           // 8 x 8 sheets
constexpr int kObjects = 20000;    // per sheet
constexpr int kExtraCodes = 1500;  // per style table
constexpr int kLinePoints = 40;    // points of each line and area

struct Setup {
    Setup() : dir("bench_load") {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classifier");
        codes = fixtures::GrowStyleTables(set, kExtraCodes);
        store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        ok = set.ok && store->LoadMain() == 0;
        fixtures::GeneratedRegionSpec spec;
        spec.Folder = dir.Path();
        spec.Columns = spec.Rows = kSide;
        spec.ObjectsPerSheet = kObjects;
        spec.Codes = codes;
        spec.LinePoints = kLinePoints;
        region = fixtures::WriteGeneratedRegion(spec);
        // Settings that ask for no restyle: the load of a region already styled.
        settings = dir.Path() + "/settings.ini";
        std::ofstream(settings) << "[General]\npr_visualisation=false\n";
    }
    fixtures::ScratchDir dir;
    std::vector<fixtures::StyleCode> codes;
    std::unique_ptr<TResFStore> store;
    fixtures::GeneratedRegion region;
    std::string settings;
    bool ok = false;
};

Setup& Data() {
    static Setup s;
    return s;
}

std::unique_ptr<TReg> BuildRegion(const Setup& s) {
    FILE* f = std::fopen(s.region.Rag.c_str(), "r+b");
    if (f == nullptr) return nullptr;
    auto region = std::make_unique<TReg>(f, s.store.get(), s.region.Rag);
    std::fclose(f);
    region->PassportFile = nullptr;
    return region;
}

// Processor time of the whole process: on a shared machine the wall-clock speed-up
// also depends on what else runs, the processor time of a load only on the load.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Wall-clock and processor seconds of a floor.
struct Floor {
    double wall = 0.0, cpu = 0.0;
};

// Every byte of the files a load reads (records and semantics), read whole with
// `threads` threads.
Floor ReadFloorSeconds(const Setup& s, int threads) {
    const double c0 = ProcessCpuSeconds();
    const auto t0 = Clock::now();
    long long total = 0;
    const int n = int(s.region.ReadWhole.size());
#pragma omp parallel for num_threads(threads) schedule(static) reduction(+ : total)
    for (int i = 0; i < n; ++i) {
        std::ifstream in(s.region.ReadWhole[size_t(i)], std::ios::binary);
        std::vector<char> buf(1 << 20);
        while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount() > 0) total += in.gcount();
    }
    benchmark::DoNotOptimize(total);
    return {std::chrono::duration<double>(Clock::now() - t0).count(), ProcessCpuSeconds() - c0};
}

// Making as many empty map objects as a load makes, in the object blocks, held in
// plane-like slots, with `threads` threads, and freeing them again; the seconds of the
// making alone. A load must write every object's bytes into fresh memory, more bytes
// than it reads, so this bounds the load from below beside the read floor.
Floor ObjectFloorSeconds(long long objects, int threads) {
    const int sheets = kSide * kSide;
    const long long perSheet = objects / sheets;
    std::vector<std::vector<TNodeRef>> held(static_cast<std::size_t>(sheets));
    const double c0 = ProcessCpuSeconds();
    const auto t0 = Clock::now();
#pragma omp parallel for num_threads(threads) schedule(dynamic)
    for (int i = 0; i < sheets; ++i) {
        auto& v = held[std::size_t(i)];
        v.reserve(std::size_t(perSheet));
        for (long long k = 0; k < perSheet; ++k) v.emplace_back(objarena::New<TVObj>());
    }
    const Floor f{std::chrono::duration<double>(Clock::now() - t0).count(), ProcessCpuSeconds() - c0};
    held.clear();
    return f;
}

// Bytes of the files a load reads; with recordsOnly, of the records files alone (the
// even entries: records, then semantics, sheet by sheet).
long long BytesReadByLoad(const Setup& s, bool recordsOnly) {
    long long total = 0;
    for (size_t i = 0; i < s.region.ReadWhole.size(); ++i) {
        if (recordsOnly && i % 2 != 0) continue;
        std::ifstream in(s.region.ReadWhole[i], std::ios::binary | std::ios::ate);
        total += static_cast<long long>(in.tellg());
    }
    return total;
}

long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// One load with all workers: the resident set's growth over the load per object, and
// its ratio to the bytes the load read per object. Runs first, before other loads have
// left freed memory behind in the allocator.
void BM_LoadRegionMemory(benchmark::State& state) {
    Setup& s = Data();
    if (!s.ok) {
        state.SkipWithError("classifier not loaded");
        return;
    }
    TLoadHost host;
    host.Threads = 8;
    for (auto _ : state) {
        auto region = BuildRegion(s);
        if (!region) {
            state.SkipWithError("region passport not read");
            return;
        }
        malloc_trim(0);
        const long before = ResidentBytes();
        const std::size_t heapBefore = mallinfo2().uordblks;
        const std::size_t blocksBefore = objarena::BlocksHeld();
        const auto t0 = Clock::now();
        int result = 0;
        TReg* loaded = LoadRegion(host, region.get(), s.region.Rag, s.store.get(), result);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        const long after = ResidentBytes();
        const std::size_t heapAfter = mallinfo2().uordblks;
        const std::size_t blocksAfter = objarena::BlocksHeld();
        if (loaded == nullptr || result != 1 || region->Size() != kSide * kSide) {
            state.SkipWithError("region not loaded");
            return;
        }
        long long objects = 0;
        for (int i = 0; i < region->Size(); ++i) {
            const auto* sheet = static_cast<TF20Map*>(region->At(i));
            for (int k = 0; k < sheet->Size(); ++k)
                if (const auto* plane = dynamic_cast<const TPlane*>(sheet->At(k))) objects += plane->Size();
        }
        const double perObject = double(after - before) / double(objects);
        const double readPerObject = double(BytesReadByLoad(s, false)) / double(objects);
        const double recordsPerObject = double(BytesReadByLoad(s, true)) / double(objects);
        state.counters["objects"] = double(objects);
        state.counters["bytes_per_object"] = perObject;
        state.counters["read_bytes_per_object"] = readPerObject;
        state.counters["x_bytes_read"] = perObject / readPerObject;
        state.counters["x_records_read"] = perObject / recordsPerObject;
        state.counters["sizeof_TVObj"] = double(sizeof(TVObj));
        // Where the bytes are: the object blocks (the objects, 2 MiB each) and the
        // allocator's bytes in use (planes' slots and the rest).
        state.counters["block_bytes_per_object"] =
            double(blocksAfter - blocksBefore) * (2 << 20) / double(objects);
        state.counters["heap_bytes_per_object"] = (double(heapAfter) - double(heapBefore)) / double(objects);
        state.PauseTiming();
        region.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadRegionMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Seconds of a load by (restyle, threads).
std::map<std::pair<int, int>, double>& SecondsByThreads() {
    static std::map<std::pair<int, int>, double> m;
    return m;
}

double& OneThreadCpuSeconds(int restyle) {
    static double s[2] = {0, 0};
    return s[restyle];
}

void BM_LoadRegion(benchmark::State& state) {
    Setup& s = Data();
    if (!s.ok) {
        state.SkipWithError("classifier not loaded");
        return;
    }
    const int threads = int(state.range(0));
    const int restyle = int(state.range(1));
    TLoadHost host;
    host.Threads = threads;
    // Without a settings file every load restyles and writes its records back; with
    // the flag off the sheets (styled by an earlier load) are only read.
    if (!restyle) host.SettingsPath = s.settings;
    double seconds = 0, cpu = 0;
    long long objects = 0;
    for (auto _ : state) {
        auto region = BuildRegion(s);
        if (!region) {
            state.SkipWithError("region passport not read");
            return;
        }
        const auto t0 = Clock::now();
        const double c0 = ProcessCpuSeconds();
        int result = 0;
        TReg* loaded = LoadRegion(host, region.get(), s.region.Rag, s.store.get(), result);
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
        state.SetIterationTime(t);
        if (loaded == nullptr || result != 1 || region->Size() != kSide * kSide) {
            state.SkipWithError("region not loaded");
            return;
        }
        seconds += t;
        for (int i = 0; i < region->Size(); ++i) objects += static_cast<TF20Map*>(region->At(i))->LastNumber;
        state.PauseTiming();
        region.reset();
        state.ResumeTiming();
    }
    const double perLoad = seconds / double(state.iterations());
    SecondsByThreads()[{restyle, threads}] = perLoad;
    state.counters["objects_per_s"] = benchmark::Counter(double(objects) / seconds);
    const auto one = SecondsByThreads().find({restyle, 1});
    if (one != SecondsByThreads().end()) {
        const double speedup = one->second / perLoad;
        state.counters["speedup"] = speedup;
        state.counters["per_thread"] = speedup / threads;
    }
    // The floors in wall-clock time, and in processor time: on a machine busy with other
    // work the wall-clock figures of both sides depend on what else runs, the processor
    // time less so.
    const double cpuPerLoad = cpu / double(state.iterations());
    const Floor read = ReadFloorSeconds(s, threads);
    const Floor made = ObjectFloorSeconds(objects / state.iterations(), threads);
    state.counters["x_floor"] = perLoad / read.wall;
    state.counters["x_object_floor"] = perLoad / made.wall;
    state.counters["x_floor_cpu"] = cpuPerLoad / read.cpu;
    state.counters["x_object_floor_cpu"] = cpuPerLoad / made.cpu;
    // Processor time of a load against the one-worker load's: what the parallel load
    // costs over the serial one, whatever else the machine runs; and the speed-up it
    // would have with `threads` processors of its own (threads / x_cpu_of_one).
    if (threads == 1) OneThreadCpuSeconds(restyle) = cpuPerLoad;
    if (OneThreadCpuSeconds(restyle) > 0) {
        const double ofOne = cpuPerLoad / OneThreadCpuSeconds(restyle);
        state.counters["x_cpu_of_one"] = ofOne;
        state.counters["cpu_speedup"] = threads / ofOne;
    }
    state.counters["load_cpu_s"] = cpuPerLoad;
    state.SetLabel(restyle ? "restyle and write back" : "no restyle");
}

void LoadArgs(benchmark::internal::Benchmark* b) {
    for (int restyle : {1, 0})
        for (int t : {1, 4, 8}) b->Args({t, restyle});
    b->ArgNames({"threads", "restyle"});
}
BENCHMARK(BM_LoadRegion)->Apply(LoadArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// One sheet's objects in a memory-only map, styled from the grown line and fill tables.
struct StyleSet {
    StyleSet() {
        Setup& s = Data();
        map.StorageFlags = kMemoryOnlyFlags;
        plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));
        for (int i = 0; i < kObjects; ++i) {
            const fixtures::StyleCode& c = s.codes[size_t((uint64_t(i) * 7919u) % s.codes.size())];
            auto* o = new TVObj;
            o->Bounds = TRectD(1.0, 1.0, 2.0, 2.0);
            plane->Insert(o, -1);
            o->Code = c.Code;
            o->Kind = c.Kind;
            if (i % 2 == 0) {
                o->SemText = "9:N/77:" + std::to_string(i % 5) + "/98:1/";
                o->SemLength = uint32_t(o->SemText.size());
            }
            objs.push_back(o);
        }
    }
    TF20Map map;
    TPlane* plane = nullptr;
    std::vector<TVObj*> objs;
};

StyleSet& Styles() {
    static StyleSet s;
    return s;
}

double& PlainSeconds() {
    static double s = 0;
    return s;
}

void BM_StyleSheetPlainSearch(benchmark::State& state) {
    StyleSet& set = Styles();
    const TResFStore& store = *Data().store;
    const auto t0 = Clock::now();
    for (auto _ : state)
        for (TVObj* o : set.objs)
            benchmark::DoNotOptimize(o->ApplyClassStyle(store.GetTextResource(o->Kind, false)));
    PlainSeconds() = std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(set.objs.size()));
}
BENCHMARK(BM_StyleSheetPlainSearch)->Unit(benchmark::kMillisecond);

void BM_StyleSheetIndexed(benchmark::State& state) {
    StyleSet& set = Styles();
    const TResFStore& store = *Data().store;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        // A fresh index each time: what one load pays, building included.
        const TClassStyleIndex signs(store.GetTextResource('1', false)),
            lines(store.GetTextResource('2', false)), fills(store.GetTextResource('3', false));
        for (TVObj* o : set.objs) {
            const TClassStyleIndex& index = o->Kind == '2' ? lines : o->Kind == '3' ? fills : signs;
            benchmark::DoNotOptimize(o->ApplyClassStyle(index));
        }
    }
    const double t = std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
    if (PlainSeconds() > 0) state.counters["x_faster_than_plain"] = PlainSeconds() / t;
    state.SetItemsProcessed(state.iterations() * int64_t(set.objs.size()));
}
BENCHMARK(BM_StyleSheetIndexed)->Unit(benchmark::kMillisecond);

}  // namespace

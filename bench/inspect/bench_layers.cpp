// Speed of the layers dock's rules on a memory-only region of 20 sheets x 50 planes x
// 1000 objects (one million objects) with a view list of 500 codes: filling the layer
// tree, Apply of the layer tab and SetViewList. Each case reports "vs_floor", its time
// over the time of the floor measured in the same run: one loop setting every object's
// visible byte.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "inspect/layerlist.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"

namespace {

constexpr int kSheets = 20, kPlanes = 50, kObjects = 1000, kCodes = 2000, kViewCodes = 500;

std::string Code(int i) { return std::to_string(10000000 + i * 37); }

struct Region {
    std::unique_ptr<TReg> region;
    std::vector<std::string> view;
    Region() {
        region = std::make_unique<TReg>();
        const char kinds[] = {'1', '2', '3', 'W', '4', 'U'};
        for (int s = 0; s < kSheets; ++s) {
            auto* sheet = new TF20Map;
            sheet->StorageFlags = kMemoryOnlyFlags;
            for (int p = 0; p < kPlanes; ++p) {
                auto* plane = new TPlane;
                plane->SetCode(Code(p * 40));
                plane->SetName("Layer " + std::to_string(p));
                sheet->Insert(plane, -1);
                for (int o = 0; o < kObjects; ++o) {
                    auto* obj = new TVObj;
                    obj->Code = Code((p * 40 + o) % kCodes);
                    obj->Kind = kinds[o % 6];
                    plane->Insert(obj, -1);
                }
            }
            region->Insert(sheet, -1);
        }
        for (int i = 0; i < kViewCodes; ++i) view.push_back(Code(i * 4));
    }
};

Region& TheRegion() {
    static Region r;
    return r;
}

// The floor: every object's visible byte set in one plain loop.
double FloorSeconds(TReg& region) {
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < region.Size(); ++s) {
        auto* sheet = static_cast<TMap*>(region.At(s));
        for (int p = 0; p < sheet->Size(); ++p) {
            auto* plane = static_cast<TPlane*>(sheet->At(p));
            for (int o = 0; o < plane->Size(); ++o) plane->At(o)->Visible = uint8_t(o & 1);
        }
    }
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Op>
void Measure(benchmark::State& state, Op op) {
    Region& r = TheRegion();
    double opSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floorSeconds += FloorSeconds(*r.region);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        op(r);
        benchmark::ClobberMemory();
        opSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_floor"] = floorSeconds > 0 ? opSeconds / floorSeconds : 0;
    state.counters["objects_per_s"] =
        benchmark::Counter(double(kSheets) * kPlanes * kObjects * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FillTree(benchmark::State& state) {
    Measure(state, [](Region& r) {
        TLayerList list;
        list.Init(r.region.get());
        benchmark::DoNotOptimize(list.Nodes().size());
    });
}

void BM_Apply(benchmark::State& state) {
    TLayerList list;
    list.Init(TheRegion().region.get());
    for (size_t i = 0; i < list.Nodes().size(); i += 2) list.ItemClicked(int(i), 0, false);
    Measure(state, [&list](Region&) { list.ApplyLayerVisibility(); });
}

void BM_SetViewList(benchmark::State& state) {
    TLayerList list;
    list.Init(TheRegion().region.get());
    Measure(state, [&list](Region& r) { list.SetViewList(r.view); });
}

}  // namespace

BENCHMARK(BM_FillTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Apply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetViewList)->Unit(benchmark::kMillisecond);

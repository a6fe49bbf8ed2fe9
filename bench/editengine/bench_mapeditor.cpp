// Speed of the edit engine on a file-backed sheet: 5000 single moves then 5000 undos
// on maps of 10 000 and 100 000 objects, and one move of a group of 1000 members.
// Prints the time per move and per undo at the start and at the end of the run (they
// must not grow with the journal), their ratio between the two map sizes (it must not
// grow with the map), and the ratio to the floor: appending the same bytes (metric,
// record, header, deletion mark) to files held open.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editengine/tmapeditor.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 5000;
constexpr int kGroupMembers = 1000;
constexpr double kX0 = 500000.0, kY0 = 6000000.0;
const char* const kCodes[] = {"31120000", "41100000", "61100000", "71111000", "81100000"};

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A sheet of `objects` lines over five planes; the last 1001 objects are a group head
// and its members.
struct Sheet {
    explicit Sheet(int objects) : dir("bench_edit") {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classifier");
        store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        store->LoadMain();
        fixtures::F20SSheetSpec layout;
        layout.Folder = dir.Path();
        layout.OriginX = kX0;
        layout.OriginY = kY0;
        layout.Objects.reserve(size_t(objects));
        const int head = objects - kGroupMembers;
        std::string members;
        for (int i = 1; i <= objects; ++i) {
            fixtures::F20SObjectSpec o;
            o.Number = i;
            o.Code = i >= head ? "31120000" : kCodes[i % 5];
            const double x = kX0 + (i % 1000) * 10.0, y = kY0 + (i / 1000) * 10.0;
            o.Points = {x, y, x + 5, y + 3, x + 8, y - 2};
            o.Sem = "9:obj" + std::to_string(i) + "/";
            if (i == head) {
                o.LinkFlags = kGroupHead;
                o.LinkStatus = '1';
            } else if (i > head) {
                o.LinkFlags = kGroupMember;
                o.Sem += "98:" + std::to_string(head) + "/";
                members += (members.empty() ? "" : ",") + std::to_string(i);
            }
            layout.Objects.push_back(o);
        }
        layout.Objects[size_t(head - 1)].Sem += "98:" + members + "/";
        headNumber = head;
        files = fixtures::WriteF20SSheet(layout);
    }
    std::unique_ptr<TF20Map> Load() const {
        int result = 0;
        std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, files.Passport, store.get(), result));
        if (map) {
            TParamMap& p = *map->Param;
            p.VisibleRect = TRectD(kX0, kY0, kX0 + 10000, kY0 + 10000);
            p.ScreenRect = TRectD(0, 0, 2000, 2000);
            p.PixelsPerUnit = 0.2;
        }
        return map;
    }
    fixtures::ScratchDir dir;
    std::unique_ptr<TResFStore> store;
    fixtures::F20SSheetFiles files;
    int headNumber = 0;
};

Sheet& SheetOf(int objects) {
    static std::map<int, std::unique_ptr<Sheet>> sheets;
    auto& s = sheets[objects];
    if (!s) s = std::make_unique<Sheet>(objects);
    return *s;
}

// The floor: per move, the bytes a move writes, appended to files held open.
double FloorMicrosPerMove(const std::string& folder) {
    const std::string m = folder + "/floor.m", s = folder + "/floor.s";
    FILE* metric = std::fopen(m.c_str(), "w+b");
    FILE* records = std::fopen(s.c_str(), "w+b");
    std::vector<unsigned char> block(48, 1), rec(120, 2);
    const auto t0 = Clock::now();
    for (int i = 0; i < kMoves; ++i) {
        std::fseek(metric, 0, SEEK_END);
        std::fwrite(block.data(), 1, block.size(), metric);  // metric of the copy
        std::fflush(metric);
        std::fseek(records, 0, SEEK_END);
        std::fwrite(rec.data(), 1, rec.size(), records);  // the copy's record
        std::fseek(records, 0, SEEK_SET);
        std::fwrite(rec.data(), 1, rec.size(), records);  // header
        std::fseek(records, 120, SEEK_SET);
        std::fwrite(rec.data(), 1, 4, records);  // the source's deletion mark
        std::fflush(records);
    }
    const double us = Micros(Clock::now() - t0) / kMoves;
    std::fclose(metric);
    std::fclose(records);
    std::remove(m.c_str());
    std::remove(s.c_str());
    return us;
}

// Per-move and per-undo micro-seconds of one map size, as (moves first 500, last 500,
// undos first 500, last 500, moves and undos that answered 1).
std::vector<double> MoveUndoRun(Sheet& sheet) {
    std::unique_ptr<TF20Map> map = sheet.Load();
    TMapEditor engine(sheet.store.get());
    const TViewTransform vt(*map->Param);
    std::vector<Clock::duration> moves(kMoves), undos(kMoves);
    int done = 0;
    for (int i = 0; i < kMoves; ++i) {
        // Objects spread over the whole map, never a group member.
        const int number = 1 + int((long(i) * 7919) % (sheet.headNumber - 1));
        TVObj* live = map->FindObjectByNumber(number);
        if (live == nullptr || live->Deleted) continue;
        std::unique_ptr<TObj> copy(live->Clone());
        QVector<TObj*> sel{copy.get()};
        const auto t0 = Clock::now();
        done += engine.MoveObjs(sel, {QPointF(100, 100), QPointF(101, 100)}) == 1;
        moves[size_t(i)] = Clock::now() - t0;
    }
    for (int i = 0; i < kMoves; ++i) {
        const auto t0 = Clock::now();
        done += engine.Otkat(map.get()) == 1;
        undos[size_t(i)] = Clock::now() - t0;
    }
    auto mean = [](const std::vector<Clock::duration>& v, size_t from) {
        double sum = 0;
        for (size_t i = from; i < from + 500; ++i) sum += Micros(v[i]);
        return sum / 500;
    };
    return {mean(moves, 0), mean(moves, kMoves - 500), mean(undos, 0), mean(undos, kMoves - 500),
            double(done)};
}

void BM_MovesThenUndos(benchmark::State& state) {
    std::vector<double> small, large;
    for (auto _ : state) {
        small = MoveUndoRun(SheetOf(10000));
        large = MoveUndoRun(SheetOf(100000));
    }
    const double floor = FloorMicrosPerMove(SheetOf(100000).dir.Path());
    state.counters["move_us_first"] = large[0];
    state.counters["move_us_last"] = large[1];
    state.counters["undo_us_first"] = large[2];
    state.counters["undo_us_last"] = large[3];
    state.counters["move_last/first"] = large[1] / large[0];
    state.counters["move_100k/10k"] = large[0] / small[0];
    state.counters["undo_100k/10k"] = large[2] / small[2];
    state.counters["floor_us"] = floor;
    state.counters["done_of_10000"] = large[4];
    state.counters["move/floor"] = large[0] / floor;
}
BENCHMARK(BM_MovesThenUndos)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MoveGroupOf1000(benchmark::State& state) {
    Sheet& sheet = SheetOf(100000);
    double us = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TF20Map> map = sheet.Load();
        TMapEditor engine(sheet.store.get());
        TVObj* live = map->FindObjectByNumber(sheet.headNumber);
        if (live == nullptr || live->Deleted) {
            state.SkipWithError("the group head is not live");
            break;
        }
        std::unique_ptr<TObj> head(live->Clone());
        QVector<TObj*> sel{head.get()};
        state.ResumeTiming();
        const auto t0 = Clock::now();
        engine.MoveObjs(sel, {QPointF(100, 100), QPointF(101, 100)});
        us = Micros(Clock::now() - t0);
        // The sheet's files follow every edit: the group is given back for the next run.
        state.PauseTiming();
        engine.Otkat(map.get());
        state.ResumeTiming();
    }
    state.counters["us_per_object"] = us / (kGroupMembers + 1);
    state.counters["members"] = kGroupMembers;
}
BENCHMARK(BM_MoveGroupOf1000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Pasting the same 1000 copied objects ten times: the time of each paste must stay
// flat as the map and the journal grow.
void BM_Paste1000TenTimes(benchmark::State& state) {
    Sheet& sheet = SheetOf(100000);
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TF20Map> map = sheet.Load();
        TMapEditor engine(sheet.store.get());
        TPlane* target = map->FindPlaneByCode("30000000");
        for (int i = 0; i < map->Count; ++i)
            static_cast<TPlane*>(map->At(i))->SetActive(static_cast<TPlane*>(map->At(i)) == target);
        QVector<TObj*> sel;
        for (int n = 1; n <= 5000 && sel.size() < 1000; n += 5)
            if (TVObj* o = map->FindObjectByNumber(n); o && !o->Deleted) sel.push_back(o->Clone());
        engine.FillClipboard(sel, true);
        qDeleteAll(sel);
        state.ResumeTiming();
        ms.clear();
        for (int k = 0; k < 10; ++k) {
            const auto t0 = Clock::now();
            engine.PasteObjs(map.get(), engine.clipboard, QPointF(100 + k, 100));
            ms.push_back(Micros(Clock::now() - t0) / 1000);
        }
    }
    state.counters["paste_ms_first"] = ms.front();
    state.counters["paste_ms_last"] = ms.back();
    state.counters["last/first"] = ms.back() / ms.front();
    state.counters["us_per_object"] = ms.back() * 1000 / 1000;
}
BENCHMARK(BM_Paste1000TenTimes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

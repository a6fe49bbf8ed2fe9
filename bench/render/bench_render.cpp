// Speed of map drawing: a generated 20 000-object sheet and a 16-sheet region drawn
// into 1920 x 1080 and 3200 x 1080 ARGB32 images at an overview and a detail scale.
// Each figure is objects drawn per second, for the whole map and for each kind on its
// own (point signs, patterned lines, hatched areas, captions: one plane each). The
// overview shows the whole sheet (or region), its full height on the image's height.
// BM_WholeSheet draws the whole sheet at 1920 x 1080: milliseconds a frame, objects a
// second, and the share of a frame's time each kind takes, all timed in turns.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../support/threadclock.h"
#include "fixtures/renderfixture.h"
#include "model/tparammap.h"
#include "render/drawmap.h"

namespace {

constexpr int kSheetObjects = 20000;
constexpr int kRegionSheetObjects = 5000;
constexpr double kSheetSize = 10000.0;  // metres
// Metres of one screen pixel at 96 dots per inch.
constexpr double kPixelMetres = 0.0254 / 96.0;

void EnsureGui() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Everything the benchmarks draw, written and loaded once.
struct Data {
    fixtures::ScratchDir dir{"bench_render"};
    std::unique_ptr<TResFStore> store = fixtures::MakeRenderStore();
    std::unique_ptr<TF20Map> sheet;
    std::unique_ptr<TReg> region;
    Data() {
        EnsureGui();
        sheet = fixtures::LoadSheetForDrawing(
            fixtures::WriteF20SSheet(fixtures::GeneratedSheet(dir.Path(), "S0000", 0, 0, kSheetObjects, 1)),
            store.get());
        std::vector<std::unique_ptr<TF20Map>> sheets;
        for (int i = 0; i < 16; ++i) {
            const double x0 = (i % 4) * kSheetSize, y0 = (i / 4) * kSheetSize;
            std::string name = "R";
            name += std::to_string(1000 + i);
            auto s =
                fixtures::LoadSheetForDrawing(fixtures::WriteF20SSheet(fixtures::GeneratedSheet(
                                                  dir.Path(), name, x0, y0, kRegionSheetObjects, 100 + i)),
                                              store.get());
            s->Bounds = TRectD(x0, y0, x0 + kSheetSize, y0 + kSheetSize);
            sheets.push_back(std::move(s));
        }
        region = fixtures::MakeRegion(std::move(sheets), store.get());
    }
};

Data& TheData() {
    static Data data;
    return data;
}

// The planes of the generated sheets by kind, and their names.
const char* const kKindPlanes[] = {"", "40000000", "60000000", "70000000", "90000000"};
const char* const kKindNames[] = {"all", "point signs", "patterned lines", "hatched areas", "captions"};

void ShowOnly(TMap& map, int kind) {
    for (const auto& child : *map.Children)
        if (auto* plane = dynamic_cast<TPlane*>(child.get()))
            plane->Visible = (kind == 0 || plane->Code == kKindPlanes[kind]) ? 1 : 0;
}

// Objects of the shown planes whose bounds meet the view.
int ObjectsInView(const TMap& map, const TParamMap& param) {
    int n = 0;
    for (const auto& child : *map.Children)
        if (const auto* plane = dynamic_cast<const TPlane*>(child.get()); plane && plane->Visible == 1)
            for (const auto& o : *plane->Children)
                if (param.VisibleRect.Intersects(o->Bounds)) ++n;
    return n;
}

// A view `span` metres wide starting at (x0, y0), on width x height pixels.
void SetView(TParamMap& param, double x0, double y0, double span, int width, int height) {
    const double ppu = width / span;
    fixtures::SetView(param, x0, y0, x0 + span, y0 + span, width, height, 1.0 / ppu / kPixelMetres, 25000);
}

void RunDraw(benchmark::State& state, TObj* node, const std::vector<TMap*>& maps, TParamMap& param) {
    const int width = int(state.range(0));
    const int height = 1080;
    const int kind = int(state.range(2));
    int objects = 0;
    for (TMap* m : maps) {
        ShowOnly(*m, kind);
        objects += ObjectsInView(*m, param);
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        DrawMap(&p, node, kDrawNormal, nullptr, 1.0);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
    for (TMap* m : maps) ShowOnly(*m, 0);
    state.counters["objects"] = objects;
    state.counters["objects/s"] = benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::string(kKindNames[kind]) + (state.range(1) == 0 ? ", overview" : ", detail"));
}

// A view of the square [x0, x0 + size] x [y0, y0 + size] whole: its height fills the
// image, its middle at the image's.
void SetWholeView(TParamMap& param, double x0, double y0, double size, int width, int height) {
    const double span = size * width / height;
    const double ppu = width / span;
    fixtures::SetView(param, x0 + size / 2 - span / 2, y0, x0 + size / 2 + span / 2, y0 + size, width, height,
                      1.0 / ppu / kPixelMetres, 25000);
}

// Sheet: the overview shows the whole sheet, the detail view a quarter of its width.
void BM_DrawSheet(benchmark::State& state) {
    Data& d = TheData();
    TParamMap& param = *d.sheet->Param;
    if (state.range(1) == 0)
        SetWholeView(param, 0, 0, kSheetSize, int(state.range(0)), 1080);
    else
        SetView(param, 3000, 3000, kSheetSize / 4, int(state.range(0)), 1080);
    RunDraw(state, d.sheet.get(), {d.sheet.get()}, param);
}

// Region: the overview shows all 16 sheets, the detail view one sheet's width across
// the corner of four.
void BM_DrawRegion(benchmark::State& state) {
    Data& d = TheData();
    TParamMap& param = d.region->Param;
    if (state.range(1) == 0)
        SetWholeView(param, 0, 0, 4 * kSheetSize, int(state.range(0)), 1080);
    else
        SetView(param, 15000, 15000, kSheetSize, int(state.range(0)), 1080);
    std::vector<TMap*> maps;
    for (const auto& child : *d.region->Children) maps.push_back(dynamic_cast<TMap*>(child.get()));
    RunDraw(state, d.region.get(), maps, param);
}

void Arguments(benchmark::internal::Benchmark* b) {
    for (int width : {1920, 3200})
        for (int scale : {0, 1})
            for (int kind = 0; kind <= 4; ++kind) b->Args({width, scale, kind});
    b->ArgNames({"width", "detail", "kind"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DrawSheet)->Apply(Arguments);
BENCHMARK(BM_DrawRegion)->Apply(Arguments);

// The whole sheet at 1920 x 1080, all of it, each kind alone and nothing drawn in turns,
// the best of the rounds for each: milliseconds a frame, objects drawn a second, and the
// share each kind takes of the frame's drawing (its time alone less the empty frame's,
// against the sum of the four; the empty frame's clearing and set-up are fixed_pct of a
// frame). Every object must be in view. Times are the drawing thread's processor time:
// drawing runs on one thread, and on a machine busy with other work its wall-clock time
// says more about the others.
void BM_WholeSheet(benchmark::State& state) {
    constexpr int kWidth = 1920, kHeight = 1080;
    Data& d = TheData();
    TF20Map& sheet = *d.sheet;
    TParamMap& param = *sheet.Param;
    SetWholeView(param, 0, 0, kSheetSize, kWidth, kHeight);
    ShowOnly(sheet, 0);
    const int objects = ObjectsInView(sheet, param);
    if (objects != kSheetObjects) {
        state.SkipWithError("the view does not show the whole sheet");
        return;
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    // kind 0 all, 1-4 one kind, 5 nothing.
    auto frame = [&](int kind) {
        ShowOnly(sheet, kind);
        if (kind == 5)
            for (const auto& child : *sheet.Children)
                if (auto* plane = dynamic_cast<TPlane*>(child.get())) plane->Visible = 0;
        const auto t0 = Clock::now();
        image.fill(Qt::white);
        QPainter p(&image);
        DrawMap(&p, d.sheet.get(), kDrawNormal, nullptr, 1.0);
        p.end();
        benchmark::DoNotOptimize(image.bits());
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double best[6] = {1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
    for (auto _ : state)
        for (int kind = 0; kind <= 5; ++kind) best[kind] = std::min(best[kind], frame(kind));
    ShowOnly(sheet, 0);
    double drawn[5] = {};
    for (int kind = 1; kind <= 4; ++kind) drawn[kind] = std::max(0.0, best[kind] - best[5]);
    const double kinds = drawn[1] + drawn[2] + drawn[3] + drawn[4];
    state.counters["objects"] = objects;
    state.counters["ms_per_frame"] = best[0] * 1e3;
    state.counters["objects_per_s"] = objects / best[0];
    state.counters["signs_pct"] = 100.0 * drawn[1] / kinds;
    state.counters["lines_pct"] = 100.0 * drawn[2] / kinds;
    state.counters["fills_pct"] = 100.0 * drawn[3] / kinds;
    state.counters["captions_pct"] = 100.0 * drawn[4] / kinds;
    state.counters["fixed_pct"] = 100.0 * best[5] / best[0];
}
BENCHMARK(BM_WholeSheet)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

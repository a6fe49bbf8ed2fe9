// Speed of map drawing: a generated 20 000-object sheet and a 16-sheet region drawn
// into 1920 x 1080 and 3200 x 1080 ARGB32 images at an overview and a detail scale.
// Each figure is objects drawn per second, for the whole map and for each kind on its
// own (point signs, patterned lines, hatched areas, captions: one plane each).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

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
            fixtures::WriteF20SSheet(fixtures::GeneratedSheet(dir.Path(), "S0000", 0, 0, kSheetObjects, 1)), store.get());
        std::vector<std::unique_ptr<TF20Map>> sheets;
        for (int i = 0; i < 16; ++i) {
            const double x0 = (i % 4) * kSheetSize, y0 = (i / 4) * kSheetSize;
            auto s = fixtures::LoadSheetForDrawing(
                fixtures::WriteF20SSheet(fixtures::GeneratedSheet(dir.Path(), "R" + std::to_string(1000 + i), x0, y0,
                                                                  kRegionSheetObjects, 100 + i)),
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

// Sheet: the overview shows the whole sheet, the detail view a quarter of its width.
void BM_DrawSheet(benchmark::State& state) {
    Data& d = TheData();
    TParamMap& param = *d.sheet->Param;
    if (state.range(1) == 0)
        SetView(param, 0, 0, kSheetSize, int(state.range(0)), 1080);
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
        SetView(param, 0, 0, 4 * kSheetSize, int(state.range(0)), 1080);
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

}  // namespace

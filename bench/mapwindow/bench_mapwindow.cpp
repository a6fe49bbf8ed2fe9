// The map window on a region of 16 generated sheets (4 x 4, 10 km each, drawn with the
// real renderer and classifier libraries) on one 1920 x 1080 screen:
//   - the first show (render buffer, sheets in view, navigator image of the whole region);
//   - one zoom step;
//   - a scroll that leaves the rendered area, against one that stays inside it (which
//     draws nothing: the view is checked to lie on the map drawn whole);
//   - a burst of four Ctrl+wheel notches, coalesced into one re-render, against four
//     separate zoom steps.
// Each prints the renderer calls per operation next to its time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/renderfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/maprenderer.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/tparammap.h"

namespace {

constexpr int kSheetsPerSide = 4;
constexpr int kObjectsPerSheet = 400;
constexpr double kSheetSide = 10000.0;

// The library renderer, counted.
class CountingRenderer : public TMapRenderer {
public:
    bool DrawMap(QPainter* painter, TObj* map, int flags, QProgressBar* bar, double factor) override {
        ++calls;
        return DefaultMapRenderer()->DrawMap(painter, map, flags, bar, factor);
    }
    bool DrawUserMap(QPainter* painter, TObj* map, int flags, bool log, double factor) override {
        ++calls;
        return DefaultMapRenderer()->DrawUserMap(painter, map, flags, log, factor);
    }
    long calls = 0;
};

// The application on one full-HD offscreen screen, and the sheet files, made once.
struct Setup {
    Setup() {
        const QString config = dir.filePath("screen.json");
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "hd", "x": 0, "y": 0, "width": 1920, "height": 1080,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        const QByteArray platform = "offscreen:configfile=" + config.toLocal8Bit();
        setenv("QT_QPA_PLATFORM", platform.constData(), 1);
        // Kept to the end of the process: an application torn down by exit handlers crashes.
        app = new QApplication(argc, argv);
        store = fixtures::MakeRenderStore();
        const std::string folder = dir.path().toStdString();
        for (int i = 0; i < kSheetsPerSide; ++i)
            for (int j = 0; j < kSheetsPerSide; ++j) {
                const std::string name = "S" + std::to_string(i) + std::to_string(j);
                files.push_back(fixtures::WriteF20SSheet(fixtures::GeneratedSheet(
                    folder, name, 7400000.0 + i * kSheetSide, 6100000.0 + j * kSheetSide, kObjectsPerSheet,
                    unsigned(17 + i * kSheetsPerSide + j))));
            }
    }
    // A freshly read region, its view the whole region, as the passport reader leaves it.
    TReg* Region() {
        std::vector<std::unique_ptr<TF20Map>> sheets;
        for (const auto& f : files) sheets.push_back(fixtures::LoadSheetForDrawing(f, store.get()));
        TReg* reg = fixtures::MakeRegion(std::move(sheets), store.get()).release();
        reg->Param.Extent = reg->Bounds;
        reg->Param.VisibleRect = reg->Bounds;
        return reg;
    }
    int argc = 1;
    char name[16] = "bench_mapwindow";
    char* argv[2] = {name, nullptr};
    QTemporaryDir dir;
    QApplication* app = nullptr;
    std::unique_ptr<TResFStore> store;
    std::vector<fixtures::F20SSheetFiles> files;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// A shown window with the region at its nominal scale.
struct RegionWindow {
    RegionWindow() : view(Shared().store.get(), QString()) {
        view.SetRenderer(&renderer);
        view.resize(1200, 800);
        view.show();
        QApplication::processEvents();
        view.LoadMap(QString(), Shared().Region(), nullptr, {}, {}, false, 0);
        QApplication::processEvents();
        renderer.calls = 0;
    }
    CountingRenderer renderer;
    MapChild view;
};

void BM_FirstShowOf16SheetRegion(benchmark::State& state) {
    Setup& s = Shared();
    CountingRenderer renderer;
    long shows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TReg* reg = s.Region();
        auto view = std::make_unique<MapChild>(s.store.get(), QString());
        view->SetRenderer(&renderer);
        state.ResumeTiming();
        benchmark::DoNotOptimize(view->LoadMap(QString(), reg, nullptr, {}, {}, false, 0));
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
        ++shows;
    }
    state.counters["renderer_calls_per_show"] = double(renderer.calls) / double(shows);
    state.counters["sheets"] = kSheetsPerSide * kSheetsPerSide;
}
BENCHMARK(BM_FirstShowOf16SheetRegion)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ZoomStep(benchmark::State& state) {
    RegionWindow w;
    long zooms = 0;
    for (auto _ : state) {
        const QPointF at = w.view.GetVisibleSceneRect().center();
        w.view.ZoomAtPoint(zooms % 2 == 0 ? 2.0 : 0.5, at);
        ++zooms;
    }
    state.counters["renderer_calls_per_zoom"] = double(w.renderer.calls) / double(zooms);
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

// Whether the view lies on the main map's render image and the image holds the map over
// all of it (its visible rectangle spans it): what a scroll inside the rendered area
// shows, without drawing anything, is then the map, whole.
bool ViewDrawnWhole(MapChild& view) {
    TObj* main = view.adminMaps->GetMainMap();
    const TParamMap* p = view.adminMaps->GetMainParamMap();
    const TImage* image = view.adminMaps->GetImageOfMap(main);
    if (!p || !image || !image->image || image->image->isNull()) return false;
    const QRectF drawn(image->rect.topLeft(), QSizeF(image->image->size()));
    return drawn.contains(view.GetVisibleSceneRect()) &&
           std::fabs(p->VisibleRect.Width() * p->PixelsPerUnit - image->image->width()) < 1.0 &&
           std::fabs(p->VisibleRect.Height() * p->PixelsPerUnit - image->image->height()) < 1.0;
}

// Scrolls as a scroll-bar action does, between two places half the region apart (the
// rendered area is one screen and a bit: each scroll leaves it), or by small steps
// inside it. Each scroll goes through the window's own test of the rendered area; the
// view is checked to be drawn whole at the end.
void Scroll(benchmark::State& state, bool leave) {
    RegionWindow w;
    QScrollBar* bar = w.view.horizontalScrollBar();
    const int far = bar->maximum() / 2;
    long scrolls = 0;
    for (auto _ : state) {
        const int to = leave ? (scrolls % 2 == 0 ? far : 0) : int(scrolls % 2 == 0 ? 40 : 0);
        w.view.sliderUp();
        bar->setValue(to);
        ++scrolls;
    }
    state.counters["renderer_calls_per_scroll"] = double(w.renderer.calls) / double(scrolls);
    if (!ViewDrawnWhole(w.view)) state.SkipWithError("the view shows a part of the map not drawn");
}
void BM_ScrollLeavingRenderedArea(benchmark::State& state) {
    Scroll(state, true);
}
void BM_ScrollInsideRenderedArea(benchmark::State& state) {
    Scroll(state, false);
}
BENCHMARK(BM_ScrollLeavingRenderedArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollInsideRenderedArea)->Unit(benchmark::kMicrosecond);

// Four queued notches in and four out; the window folds each burst into one zoom.
void BM_WheelBurstCoalesced(benchmark::State& state) {
    RegionWindow w;
    QWidget* port = w.view.viewport();
    const QPointF at(600, 400);
    long bursts = 0;
    for (auto _ : state) {
        const int delta = bursts % 2 == 0 ? 120 : -120;
        for (int i = 0; i < 4; ++i) {
            QWheelEvent e(at, port->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(port, &e);
        }
        QApplication::processEvents();
        ++bursts;
    }
    state.counters["renderer_calls_per_burst"] = double(w.renderer.calls) / double(bursts);
}
BENCHMARK(BM_WheelBurstCoalesced)->Unit(benchmark::kMillisecond);

// The reference: the same four steps, one zoom each.
void BM_WheelBurstStepByStep(benchmark::State& state) {
    RegionWindow w;
    const QPointF at(600, 400);
    long bursts = 0;
    for (auto _ : state) {
        const double factor = bursts % 2 == 0 ? 2.0 : 0.5;
        for (int i = 0; i < 4; ++i) w.view.ZoomAtPoint(factor, w.view.mapToScene(at.toPoint()));
        QApplication::processEvents();  // the same repaint as the coalesced burst
        ++bursts;
    }
    state.counters["renderer_calls_per_burst"] = double(w.renderer.calls) / double(bursts);
}
BENCHMARK(BM_WheelBurstStepByStep)->Unit(benchmark::kMillisecond);

}  // namespace

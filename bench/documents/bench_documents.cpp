// Speed of printing and fragment images against the bare drawing of the same areas.
// Printing: a generated sheet of 12 000 objects at 1:25000 on A4 portrait at 300 dpi
// into a PDF; time per page, peak memory and the ratio to drawing the same page areas
// into images alone (the floor). Fragments: 2000 x 1500 scene pixels at 300 dpi, and
// the nominal-scale image at factor 3 of 1000 x 1000, each against the bare drawing of
// an image of the same size.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPrinter>
#include <QSpinBox>
#include <memory>

#include "documents/drawmapsto.h"
#include "documents/previewdialog.h"
#include "documents/qpageitem.h"
#include "documents/qsavefrag.h"
#include "fixtures/renderfixture.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/tparammap.h"

namespace {

constexpr int kObjects = 12000;

void EnsureApp() {
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_documents";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The sheet of 10 x 10 km shown on 2000 x 2000 scene pixels at 1:25000.
struct Data {
    fixtures::ScratchDir dir{"bench_documents"};
    std::unique_ptr<TResFStore> store;
    QAdminMaps maps;
    Data() {
        EnsureApp();
        store = fixtures::MakeRenderStore();
        auto sheet = fixtures::LoadSheetForDrawing(
            fixtures::WriteF20SSheet(fixtures::GeneratedSheet(dir.Path(), "P0000", 0, 0, kObjects, 7)), store.get());
        sheet->Bounds = TRectD(0.0, 0.0, 10000.0, 10000.0);
        TParamMap& p = *sheet->Param;
        p.ScreenRect = TRectD(0.0, 0.0, 2000.0, 2000.0);
        p.VisibleRect = sheet->Bounds;
        p.PixelsPerUnit = 0.2;
        p.PixelsPerCm = 250.0 * p.PixelsPerUnit;
        p.NominalScale = 25000;
        p.Flags = kParamMainMap;
        auto* nav = new QImage(500, 500, QImage::Format_ARGB32);
        nav->fill(Qt::white);
        auto* cache = new TImage(new QImage(10, 10, QImage::Format_ARGB32), QRectF(0, 0, 2000, 2000), nav);
        cache->sceneExtent = QRectF(0, 0, 2000, 2000);
        maps.InsertMap(cache, sheet.release(), -1);
        maps.sceneRect = QRectF(0, 0, 2000, 2000);
    }
};

Data& Shared() {
    static Data data;
    return data;
}

class QuietPreview : public PreviewDialog {
protected:
    void ShowMessage(const QString&) override {}
    QString AskPdfFileName() override { return QString(); }
};

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_PrintSheetToPdf(benchmark::State& state) {
    Data& data = Shared();
    QuietPreview dialog;
    dialog.adminMaps = &data.maps;
    dialog.SetupForWindow();
    dialog.setPrinterName(kPdfPrinterName);
    dialog.dpi->setValue(300);
    dialog.pdfFileName = QString::fromStdString(data.dir.Path()) + "/sheet.pdf";
    const int pages = dialog.PageCount();
    double printSeconds = 0.0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        dialog.on_Ok_clicked();
        printSeconds += t.nsecsElapsed() / 1e9;
    }
    // The floor: the same page areas drawn into page images alone.
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setResolution(300);
    const QRectF page = probe.pageRect(QPrinter::DevicePixel);
    const double g = 2000.0 / (40.0 / 2.54 * 300.0);  // scene pixels per device pixel: 40 cm on paper
    QElapsedTimer floor;
    floor.start();
    for (int y = 0; y * page.height() * g < 2000.0; ++y)
        for (int x = 0; x * page.width() * g < 2000.0; ++x) {
            QImage image(page.size().toSize(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            DrawMapsToDevice(&image, data.maps,
                             QRectF(x * page.width() * g, y * page.height() * g, page.width() * g, page.height() * g),
                             QRectF(QPointF(0, 0), page.size()), kDrawNormal, 1.0, TSceneToWorld::MainMap);
        }
    const double floorSeconds = floor.nsecsElapsed() / 1e9;
    const double perRun = printSeconds / double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["s_per_page"] = pages > 0 ? perRun / pages : 0.0;
    state.counters["ratio_to_floor"] = floorSeconds > 0.0 ? perRun / floorSeconds : 0.0;
    state.counters["peak_MiB"] = PeakKiB() / 1024.0;
}
BENCHMARK(BM_PrintSheetToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FragmentAt300Dpi(benchmark::State& state) {
    Data& data = Shared();
    for (auto _ : state) {
        auto* frag = new QSaveFrag(QRectF(0, 0, 2000, 1500), nullptr, &data.maps, nullptr);
        frag->DpiBox()->setValue(300);
        benchmark::DoNotOptimize(frag->FormImage());
        delete frag;
    }
}
BENCHMARK(BM_FragmentAt300Dpi)->Unit(benchmark::kMillisecond);

void BM_FragmentAt300DpiFloor(benchmark::State& state) {
    Data& data = Shared();
    // The size FormImage makes at 300 dpi over the default image resolution.
    const double ratio = 300.0 / int(QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterY() / 39.4);
    const QSize size(int(2000 * ratio + 0.5), int(1500 * ratio + 0.5));
    for (auto _ : state) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        DrawMapsToDevice(&image, data.maps, QRectF(0, 0, 2000, 1500), QRectF(QPointF(0, 0), QSizeF(size)), kDrawNormal,
                         1.0, TSceneToWorld::OwnMap);
    }
}
BENCHMARK(BM_FragmentAt300DpiFloor)->Unit(benchmark::kMillisecond);

void BM_FormImageScaled3(benchmark::State& state) {
    Data& data = Shared();
    for (auto _ : state) {
        QSaveFrag frag(QRectF(0, 0, 1000, 1000), &data.maps);
        std::unique_ptr<QImage> image(frag.FormImageScaled(3.0));
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(BM_FormImageScaled3)->Unit(benchmark::kMillisecond);

void BM_FormImageScaled3Floor(benchmark::State& state) {
    Data& data = Shared();
    for (auto _ : state) {
        QImage image(3000, 3000, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        DrawMapsToDevice(&image, data.maps, QRectF(0, 0, 1000, 1000), QRectF(0, 0, 3000, 3000), kDrawNormal, 1.0,
                         TSceneToWorld::OwnMap);
    }
}
BENCHMARK(BM_FormImageScaled3Floor)->Unit(benchmark::kMillisecond);

}  // namespace

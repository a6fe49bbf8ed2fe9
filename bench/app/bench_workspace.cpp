// The workspace save of three map windows, each showing a region of four generated
// sheets on one 1920 x 1080 screen:
//   - how long the GUI thread is blocked by the save (what the user feels as a freeze of
//     editing during an auto-save);
//   - the whole save until its files are on disk;
//   - for reference, encoding the same images on the GUI thread as PNG at Qt's default
//     compression, which is what the save would block for if it wrote them itself.
// And the reading of a workspace ini whose count of windows (numchild 100000) runs far
// beyond the 20 window groups it holds, against the reference of looking each window's
// group up in a group list read anew for each window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "app/workspacefile.h"
#include "fixtures/renderfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/treg.h"

namespace {

constexpr int kWindows = 3;
constexpr int kSheetsPerSide = 2;
constexpr int kObjectsPerSheet = 400;
constexpr double kSheetSide = 10000.0;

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
        app = new QApplication(argc, argv);
        QDir().mkpath(dir.filePath("UnName"));
        QDir().mkpath(dir.filePath("bin"));
        const std::string folder = dir.path().toStdString();
        window = std::make_unique<Brevane>();
        window->appDir = dir.filePath("bin");
        window->resourceStore = fixtures::MakeRenderStore().release();  // the window owns it
        window->resize(1200, 800);
        window->show();
        for (int w = 0; w < kWindows; ++w) {
            std::vector<std::unique_ptr<TF20Map>> sheets;
            for (int i = 0; i < kSheetsPerSide; ++i)
                for (int j = 0; j < kSheetsPerSide; ++j) {
                    const std::string name = "W" + std::to_string(w) + std::to_string(i) + std::to_string(j);
                    const auto files = fixtures::WriteF20SSheet(fixtures::GeneratedSheet(
                        folder, name, 7400000.0 + i * kSheetSide, 6100000.0 + j * kSheetSide,
                        kObjectsPerSheet, unsigned(17 + w * 8 + i * kSheetsPerSide + j)));
                    sheets.push_back(fixtures::LoadSheetForDrawing(files, window->resourceStore));
                }
            auto reg = fixtures::MakeRegion(std::move(sheets), window->resourceStore);
            reg->Param.Extent = reg->Bounds;
            reg->Param.VisibleRect = reg->Bounds;
            const QString file = dir.filePath(QStringLiteral("region%1.rag").arg(w));
            reg->FileName = QFile::encodeName(file).toStdString();
            MapChild* child = window->CreateMapChild();
            child->LoadMap(file, reg.release(), nullptr, {}, {}, false, 0);
            child->setAccessibleName(file);
            child->show();
        }
        QApplication::processEvents();
    }
    int argc = 1;
    char name[16] = "bench_app";
    char* argv[2] = {name, nullptr};
    QTemporaryDir dir;
    QApplication* app = nullptr;
    std::unique_ptr<Brevane> window;
};

Setup& Shared() {
    static Setup* setup = new Setup;  // kept to the end: the application dies with the process
    return *setup;
}

void BM_SaveThreeWindows_GuiThreadBlocked(benchmark::State& state) {
    Brevane& w = *Shared().window;
    for (auto _ : state) {
        w.SaveWorkspace();
        state.PauseTiming();
        w.WaitWorkspaceSaved();
        state.ResumeTiming();
    }
    state.counters["windows"] = kWindows;
}
BENCHMARK(BM_SaveThreeWindows_GuiThreadBlocked)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveThreeWindows_UntilWritten(benchmark::State& state) {
    Brevane& w = *Shared().window;
    for (auto _ : state) {
        w.SaveWorkspace();
        benchmark::DoNotOptimize(w.WaitWorkspaceSaved());
    }
    state.counters["windows"] = kWindows;
}
BENCHMARK(BM_SaveThreeWindows_UntilWritten)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Reference_DefaultPngOnGuiThread(benchmark::State& state) {
    Setup& s = Shared();
    std::vector<QImage> images;
    for (QMdiSubWindow* sub : s.window->mdiArea->subWindowList())
        if (auto* child = qobject_cast<MapChild*>(sub->widget()))
            for (TImage* image : child->adminMaps->images) {
                if (image && image->image) images.push_back(*image->image);
                if (image && image->navImage) images.push_back(*image->navImage);
            }
    const QString path = s.dir.filePath("reference.png");
    for (auto _ : state)
        for (const QImage& image : images) benchmark::DoNotOptimize(image.save(path));
    state.counters["images"] = double(images.size());
}
BENCHMARK(BM_Reference_DefaultPngOnGuiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kCountedWindows = 100000;
constexpr int kWindowGroups = 20;

// An ini that counts kCountedWindows windows and holds kWindowGroups groups of a saved map
// window, with all their keys.
QString FarCountedIni(const QTemporaryDir& dir) {
    const QString ini = dir.filePath("UserSaveParam.ini");
    QSettings s(ini, QSettings::IniFormat);
    s.setValue("ChildWindow/numchild", kCountedWindows);
    for (int n = 0; n < kWindowGroups; ++n) {
        const QString g = QStringLiteral("ChildWindow/child%1/").arg(n * 997);
        s.setValue(g + "type", "map");
        s.setValue(g + "filename", "/maps/region.rag");
        s.setValue(g + "admin", "/u/region.adm");
        for (const char* key : {"BoundWind_l", "BoundWind_r", "BoundWind_t", "BoundWind_b", "rectw_l", "rectw_t"})
            s.setValue(g + "geometry/" + key, 1.5);
        s.setValue(g + "profileMap/count_code", 30);
        for (int k = 0; k < 30; ++k) s.setValue(g + QStringLiteral("profileMap/%1").arg(k), "L100");
    }
    return ini;
}

void BM_ReadPlan_CountFarBeyondItsGroups(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ini = FarCountedIni(dir);
    for (auto _ : state) {
        WorkspacePlan plan;
        benchmark::DoNotOptimize(WorkspaceFile::ReadPlan(ini, &plan));
    }
    state.counters["windows/s"] =
        benchmark::Counter(double(kCountedWindows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadPlan_CountFarBeyondItsGroups)->Unit(benchmark::kMillisecond)->Iterations(5);

// What a reading that asks for the group list at each window pays, for 1000 windows.
void BM_Reference_GroupListPerWindow(benchmark::State& state) {
    QTemporaryDir dir;
    QSettings s(FarCountedIni(dir), QSettings::IniFormat);
    s.beginGroup("ChildWindow");
    constexpr int kWindows = 1000;
    for (auto _ : state)
        for (int n = 0; n < kWindows; ++n)
            benchmark::DoNotOptimize(s.childGroups().contains(QStringLiteral("child%1").arg(n)));
    state.counters["windows/s"] = benchmark::Counter(double(kWindows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Reference_GroupListPerWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

/*
 * Starts one QApplication for the test program and supplies the maps, stores and window the map
 * window tests share. The environment chooses the Qt platform before the application exists, and
 * the builders make their maps in memory. Window joins a store and a recording renderer to a
 * MapChild, and Show gives it a map. Each draw is logged and then fills the map's bounds with the
 * colour registered for it, which PixelAt reads back from the viewport. DialogCloser has to be
 * built before the call that opens the dialog.
 */
#include "mapwindowtest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"

namespace mwtest {
namespace {

// The application for the whole program, on the fixed screens.
class MapWindowEnvironment : public testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString config = dir_->filePath("screens.json");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": false, "screens": [
            {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closing flushes the JSON to disk; the platform plugin opens the file by its path when
        // the application is built.
        f.close();
        // A program whose tests need a real display (OpenGL under Xvfb) names its
        // platform in TERVAN_TEST_PLATFORM.
        const QByteArray chosen = qgetenv("TERVAN_TEST_PLATFORM");
        // qgetenv gives an empty array both for an unset and for an empty variable, so either one
        // selects the offscreen platform.
        const QByteArray platform = chosen.isEmpty() ? "offscreen:configfile=" + config.toLocal8Bit() : chosen;
        // Qt reads this while constructing the QApplication, so it has to be set first; the 1
        // replaces a value inherited from the shell.
        setenv("QT_QPA_PLATFORM", platform.constData(), 1);
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and outlive SetUp.
        static int argc = 1;
        static char name[] = "test_mapwindow";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        app_.reset();
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QApplication> app_;
};

// Registration happens during static initialisation, before the tests are run. Googletest owns and
// deletes the environment, so nothing here frees it.
[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new MapWindowEnvironment);

}  // namespace

void RecordingRenderer::Paint(QPainter* painter, TObj* map) {
    TObj* keyed = map;
    // A sheet without a colour of its own takes its parent's, so one entry for a region colours
    // all its sheets. With no colour found, or no view parameters, nothing is painted, though the
    // call is already recorded.
    if (!colours.count(keyed) && map->Parent) keyed = map->Parent;
    const auto it = colours.find(keyed);
    if (it == colours.end()) return;
    TParamMap* p = QAdminMaps::GetParamMap(map);
    if (!p) return;
    const TViewTransform t(*p);
    auto fill = [&](const TRectD& b) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        // Map y grows upwards and device y downwards, so (x1, y2) becomes the top left corner and
        // (x2, y1) the bottom right.
        t.MapToScreen(b.x1, b.y2, &ax, &ay);
        t.MapToScreen(b.x2, b.y1, &bx, &by);
        painter->fillRect(QRectF(QPointF(ax, ay), QPointF(bx, by)), it->second);
    };
    if (TReg* reg = dynamic_cast<TReg*>(map)) {
        // A region is filled sheet by sheet, not by its own bounds, so gaps between sheets and
        // sheets out of view stay unpainted.
        for (int i = 0; i < reg->Size(); ++i)
            if (reg->At(i) && reg->IsInView(reg->At(i))) fill(reg->At(i)->Bounds);
    } else {
        fill(map->Bounds);
    }
}

namespace {

QSizeF VisibleInPixels(TObj* map) {
    const TParamMap* p = QAdminMaps::GetParamMap(map);
    if (!p) return QSizeF();
    // A visible width of 1000 map units at 0.5 pixels per unit gives 500. Without parameters the
    // size returned above is invalid, not zero.
    return QSizeF(p->VisibleRect.Width() * p->PixelsPerUnit, p->VisibleRect.Height() * p->PixelsPerUnit);
}

}  // namespace

bool RecordingRenderer::DrawMap(QPainter* painter, TObj* map, int flags, QProgressBar* bar, double) {
    calls.push_back({map, flags, false, bar != nullptr,
                     QSize(painter->device()->width(), painter->device()->height()), VisibleInPixels(map)});
    Paint(painter, map);
    return true;
}

bool RecordingRenderer::DrawUserMap(QPainter* painter, TObj* map, int flags, bool, double) {
    calls.push_back({map, flags, true, false, QSize(painter->device()->width(), painter->device()->height()),
                     VisibleInPixels(map)});
    Paint(painter, map);
    return true;
}

int RecordingRenderer::CountFor(const TObj* map) const {
    int n = 0;
    // Compares pointers and counts both kinds of call, so a sheet's draw does not count for its
    // region.
    for (const auto& c : calls) n += c.map == map ? 1 : 0;
    return n;
}

std::unique_ptr<TF20Map> MakeMap(double x1, double y1, double x2, double y2, int nominal, bool user) {
    std::unique_ptr<TF20Map> map = user ? std::make_unique<TOtoMap>() : std::make_unique<TF20Map>();
    map->StorageFlags = kMemoryOnlyFlags;
    map->Scale = nominal;
    map->Bounds = TRectD(x1, y1, x2, y2);
    map->Param->NominalScale = nominal;
    map->Param->Extent = map->Bounds;
    map->Param->VisibleRect = map->Bounds;
    return map;
}

std::unique_ptr<TReg> MakeRegion(const std::vector<TRectD>& sheets, int nominal) {
    auto reg = std::make_unique<TReg>();
    reg->Param.NominalScale = nominal;
    // The first sheet replaces the region's initial bounds instead of uniting with them, so only
    // real sheets shape the union: x 480000 to 500000 and 500000 to 520000 give 480000 to 520000.
    bool first = true;
    for (const TRectD& b : sheets) {
        auto* sheet = new TF20Map;
        sheet->Scale = nominal;
        sheet->Bounds = b;
        // The sheets point into the region, so a change to its parameters or style shows in all of
        // them, and they must not be used after it is gone.
        sheet->Param = &reg->Param;
        sheet->Style = &reg->Style;
        reg->Insert(sheet, -1);
        if (first)
            reg->Bounds = b;
        else
            reg->Bounds.Unite(b);
        first = false;
    }
    reg->Param.Extent = reg->Bounds;
    reg->Param.VisibleRect = reg->Bounds;
    return reg;
}

TImMap* MakeRaster(double x1, double y1, double x2, double y2) {
    auto* raster = new TImMap(nullptr);
    raster->Type = kObjRaster;
    raster->Order = 0;
    raster->Bounds = TRectD(x1, y1, x2, y2);
    raster->Param->Flags = 0;
    return raster;
}

std::unique_ptr<TResFStore> MakeStore(const std::string& paletteBytes) {
    auto store = std::make_unique<TResFStore>("", "");
    if (!paletteBytes.empty()) {
        TResF palette;
        char* data = new char[paletteBytes.size()];
        std::copy(paletteBytes.begin(), paletteBytes.end(), data);
        palette.Adopt(data, int32_t(paletteBytes.size()));
        palette.Name = "LogPal";
        store->Add("PALITRA", palette);
    }
    return store;
}

Window::Window()
    : store(MakeStore(std::string(128, '\x10'))), renderer(std::make_unique<RecordingRenderer>()) {
    view = std::make_unique<MapChild>(store.get(), QString());
    view->SetRenderer(renderer.get());
    view->resize(800, 600);
}

Window::~Window() {
    // The view was given raw pointers to the store and the renderer, so it goes before both.
    view.reset();
}

int Show(MapChild& view, TObj* map, const QString& file) {
    return view.LoadMap(file, map, nullptr, {}, {}, false, 0);
}

QColor PixelAt(MapChild& view, QPointF scenePoint) {
    // grab paints synchronously, so no event loop run is needed. A point outside the viewport
    // gives an invalid colour.
    const QImage shot = view.viewport()->grab().toImage();
    const QPoint at = view.mapFromScene(scenePoint);
    if (!shot.rect().contains(at)) return QColor();
    return shot.pixelColor(at);
}

std::string ScratchFolder(const std::string& tag) {
    const QString path = QDir::temp().filePath(
        QString("tervan_mw_%1_%2").arg(QString::fromStdString(tag)).arg(QCoreApplication::applicationPid()));
    // Asking twice for the same tag in one process gives the same path and empties it; the process
    // id keeps parallel runs apart.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path.toStdString();
}

DialogCloser::DialogCloser(QString choose) {
    // The zero timer fires inside the dialog's own event loop. The closer must live until then, as
    // the lambda holds this; if no modal dialog is open at that moment it gives up and seen stays
    // false.
    QTimer::singleShot(0, [this, choose] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        seen = true;
        seenTitle = w->windowTitle();
        if (auto* input = qobject_cast<QInputDialog*>(w)) {
            seenLabel = input->labelText();
            seenText = input->textValue();
            if (choose.isEmpty()) {
                input->reject();
            } else {
                input->setTextValue(choose);
                input->accept();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            seenText = box->text();
            box->accept();
        } else {
            w->close();
        }
    });
}

}  // namespace mwtest

#include "view3dtest.h"

#include <dlfcn.h>
#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "terraintest.h"

namespace {

// Before main: the map-window test environment creates the application on this platform.
[[maybe_unused]] const bool kPlatform = [] {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("TERVAN_TEST_PLATFORM", "xcb", 1);
    // Mesa's software driver draws on the calling thread and keeps no shader cache
    // thread: the leak check at exit then never stops the world beside driver threads
    // (their state under ptrace crashed its tracer on a loaded machine).
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    setenv("MESA_GLTHREAD", "false", 1);
    SetDefault3DSurfaceFormat();
    // Mesa's driver is unloaded at exit, leaving what it keeps for the process without
    // a module name the leak check could suppress: keep it loaded.
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
          "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) break;
    return true;
}();

}  // namespace

namespace view3dtest {

std::unique_ptr<TMtr> OpenMatrix(int rows, int columns, const std::function<double(int, int)>& f, double low,
                                 double high, int cell) {
    MatrixFixture m;
    m.SetGrid(uint16_t(rows), uint16_t(columns), uint16_t(cell), 0, 10000);
    m.Fill(f);
    m.MinHeight = low;
    m.MaxHeight = high;
    static int n = 0;
    const QString path = terraintest::WriteMatrix(m, "view3d_" + std::to_string(++n) + ".mvr");
    auto mtr = std::make_unique<TMtr>();
    if (mtr->Open(path.toStdString(), false) != 0) return nullptr;
    return mtr;
}

QImage ShowAndGrab(q3DView& view, int w, int h) {
    view.resize(w, h);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    return view.grabFramebuffer();
}

Rgba PixelOf(const QImage& frame, int x, int y) {
    const uchar* p = frame.constScanLine(y) + 4 * x;
    switch (frame.format()) {
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
        case QImage::Format_RGBX8888:
            return {p[0], p[1], p[2], p[3]};
        default: {
            const QRgb v = reinterpret_cast<const QRgb*>(frame.constScanLine(y))[x];
            return {qRed(v), qGreen(v), qBlue(v), qAlpha(v)};
        }
    }
}

QList<q3DView*> OpenViews() {
    QList<q3DView*> views;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<q3DView*>(w)) views.append(v);
    return views;
}

}  // namespace view3dtest

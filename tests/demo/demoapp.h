#pragma once
// The application object of the demo tests and waiting for the window's background work.

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <functional>

namespace demoapp {

// A real display when there is one (xvfb-run gives one), else the offscreen platform.
inline void MakeApp() {
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "test_demo";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Runs the event loop until `done` holds or `ms` pass; whether it holds.
inline bool SpinUntil(const std::function<bool()>& done, int ms = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace demoapp

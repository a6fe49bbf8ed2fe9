#pragma once
// The one application object of a test program, created on first use and kept for the
// program's life (painting, fonts and widgets need it; Qt allows only one).

#include <QCoreApplication>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
// For tests of widgets.
inline QApplication* TestApp() {
    static int argc = 1;
    static char name[] = "tervan_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}
#else
#include <QGuiApplication>
// For tests that paint or measure text.
inline QGuiApplication* TestApp() {
    static int argc = 1;
    static char name[] = "tervan_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app;
}
#endif

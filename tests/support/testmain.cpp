// The main() of every test program.
//
// Widget tests draw on Qt's offscreen platform unless the caller chose another, and
// AddressSanitizer reports leaks, except allocations the platform libraries keep for
// the life of the process. Settings are compiled in so that a test program run by
// hand checks exactly what CTest checks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

#include "support/testsettings.h"

extern "C" const char* __asan_default_options() {
#ifdef TERVAN_NO_LEAK_CHECK
    return "detect_leaks=0";
#else
    return "detect_leaks=1";
#endif
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libdbus-1\n"
           "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:libGL.so\n"
           "leak:swrast_dri\n"
           "leak:libgallium\n"
           "leak:libX11\n"
           "leak:libxcb\n";
}

QString TestSettingsFolder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tervan-test-settings-XXXXXX"));
    return folder.path();
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings and other per-user files the code under test writes go to Qt's test
    // folders, never into the real user's configuration.
    QStandardPaths::setTestModeEnabled(true);
    // Each test process keeps the settings it writes (window state, file dialog history) in a
    // folder of its own: shards of one program run side by side, and none may read the tool
    // bars or docks another has just saved.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestSettingsFolder());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, TestSettingsFolder());
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}

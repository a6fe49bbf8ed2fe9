#pragma once
// The folder of the per-user settings of this test process (the native and ini stores of
// QSettings point there from the start of main and are removed with it at exit).

#include <QString>

QString TestSettingsFolder();

#pragma once
// "Импорт из SXF...": the SXF files are asked for, converted with the code tables of
// the technological ini's folder (key ImpExpSXF of section SXF), and the end reported.
// The shell passes its prompter, progress bar and status line.

#include <QString>
#include <functional>
#include <string>

class TUserPrompter;
class TConvertFeedback;

// The number of files that failed; -1 when no file was chosen. `status` receives the
// status-bar text shown at the end.
int ImportSxf(const QString& userSettingsPath, const std::string& technologicalIniPath, TUserPrompter* prompter,
              TConvertFeedback* progress, const std::function<void(const QString&)>& status);

#pragma once
// "Импорт из SXF...": the SXF files are asked for, converted with the code tables of
// the folder the technological ini file names (key ImpExpSXF of section SXF; a relative
// name is found as the classifier's files are), and the end reported. The shell passes
// its classifier store, prompter, progress bar and status line.

#include <QString>
#include <functional>

class TConvertFeedback;
class TResFStore;
class TUserPrompter;

// The number of files that failed; -1 when no file was chosen. `status` receives the
// status-bar text shown at the end. `refuseOutput`, when given, is asked first about the
// passport of each set to be written, then about each of its files
// (QKonvSXF_F20M::refuseOutput).
int ImportSxf(const QString& userSettingsPath, const TResFStore& resources, TUserPrompter* prompter,
              TConvertFeedback* progress, const std::function<void(const QString&)>& status,
              std::function<int(const QString& passport)> refuseOutput = {});

#pragma once
// What the Shapefile import run asks through its own two dialogs, and the progress
// display it drives. The program answers with the Qt dialogs of the widgets library
// (shp_settings, shp_input_data); tests answer from a script, so whole runs execute
// headless.

#include <QString>
#include <QStringList>

#include <functional>

class shp_f20s;

class TShpDialogs {
public:
    virtual ~TShpDialogs() = default;
    // The input data dialog, prepared for the files and executed. On return the
    // converter holds its answers (settingsMode, settingsPath, importXar, outEllipsoid,
    // the layer records). True when it was accepted.
    virtual bool InputData(shp_f20s& converter, const QStringList& files) = 0;
    // The layer settings dialog for one layer. -1 or -2 as the preparation gave them
    // (nothing shown), 1 when it was accepted (the converter holds the answers, or
    // dialogAnswer -1 to end the run), 0 when it was closed without an answer.
    virtual int LayerSettings(shp_f20s& converter, const QString& path) = 0;
    // An open, read or write error of the run (its text names the file). The run goes
    // on behind it: an import with many errors must not wait on each of them.
    virtual void ErrorMessage(const QString& text) = 0;
};

// The main window's progress bar and wait cursor, each call optional.
struct TShpProgress {
    std::function<void(const QString&)> setFormat;
    std::function<void(int, int)> setRange;
    std::function<void(int)> setValue;
    std::function<void(bool)> setVisible;
    std::function<void(bool)> setBusy;
};

class TResFStore;
class TUserPrompter;

// The menu command's run: the start folder from key NameDirShape of the user's
// settings file (default "NoMap"), the table folder from the technological ini file
// of the classifier's store (shp_f20s::TablesFolder), one converter run, then the
// folder of the first chosen layer remembered. `refuseOutput`, when given, is asked about
// the set named for the output and each of its files (shp_f20s::refuseOutput).
int ImportShapefile(const QString& userSettingsPath, const TResFStore& resources, TUserPrompter* prompter,
                    TShpDialogs& dialogs, const TShpProgress& progress,
                    std::function<int(const QString& records)> refuseOutput = {});

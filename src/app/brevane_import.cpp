// "Импорт из Shape...": one Shapefile import run with the main window's progress bar.

#include <QApplication>
#include <QFile>
#include <QProgressBar>

#include "app/brevane.h"
#include "app/tdialogprompter.h"
#include "import/shape/shp_dialogs.h"
#include "import/shape/widgets/tshpqtdialogs.h"
#include "model/tresfstore.h"

void Brevane::importShapefile() {
    TDialogPrompter prompter(nullptr);
    TShpQtDialogs dialogs;
    TShpProgress progress;
    if (progressBar != nullptr) {
        progress.setFormat = [this](const QString& format) { progressBar->setFormat(format); };
        progress.setRange = [this](int low, int high) { progressBar->setRange(low, high); };
        progress.setValue = [this](int value) { progressBar->setValue(value); };
        progress.setVisible = [this](bool visible) { progressBar->setVisible(visible); };
    }
    progress.setBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    const std::string technologicalIni = resourceStore != nullptr ? resourceStore->IniPath() : std::string();
    ImportShapefile(settingsPath, technologicalIni, &prompter, dialogs, progress);
}

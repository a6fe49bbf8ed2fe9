// "Импорт из Shape..." and "Импорт из SXF...": one import run with the main window's
// progress bar.

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QStatusBar>

#include "app/brevane.h"
#include "import/shape/shp_dialogs.h"
#include "import/shape/widgets/tshpqtdialogs.h"
#include "import/sxf/sxfimport.h"
#include "import/sxf/tconvertfeedback.h"
#include "model/tresfstore.h"
#include "model/ui/tdialogprompter.h"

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

namespace {

// The SXF converter's progress on the main window's progress bar and the wait cursor.
class TBarFeedback : public TConvertFeedback {
public:
    explicit TBarFeedback(QProgressBar* bar) : bar_(bar) {}
    ~TBarFeedback() override {
        while (cursors_-- > 0) QApplication::restoreOverrideCursor();
    }
    void SetRange(int minimum, int maximum) override {
        if (bar_) bar_->setRange(minimum, maximum);
    }
    void SetFormat(const QString& format) override {
        if (bar_) bar_->setFormat(format);
    }
    void SetValue(int value) override {
        if (bar_) bar_->setValue(value);
    }
    void Show() override {
        if (bar_) bar_->show();
    }
    void Hide() override {
        if (bar_) bar_->hide();
    }
    void SetWaitCursor() override {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++cursors_;
    }
    void RestoreCursor() override {
        if (cursors_ <= 0) return;
        QApplication::restoreOverrideCursor();
        --cursors_;
    }

private:
    QProgressBar* bar_;
    int cursors_ = 0;
};

}  // namespace

void Brevane::importSXF() {
    TDialogPrompter prompter(this);
    TBarFeedback feedback(progressBar);
    const std::string technologicalIni = resourceStore != nullptr ? resourceStore->IniPath() : std::string();
    ImportSxf(settingsPath, technologicalIni, &prompter, &feedback,
              [this](const QString& text) { ui.statusBar->showMessage(text, 2000); });
    if (progressBar != nullptr) progressBar->hide();
}

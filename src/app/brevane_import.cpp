// "Импорт из Shape..." and "Импорт из SXF...": one import run with the main window's
// progress bar.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>

#include "app/brevane.h"
#include "app/tellingprompter.h"
#include "import/shape/shp_dialogs.h"
#include "import/shape/widgets/tshpqtdialogs.h"
#include "import/sxf/sxfimport.h"
#include "import/sxf/tconvertfeedback.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/tresfstore.h"
#include "model/tsethold.h"
#include "model/userfiles.h"
#include "model/ui/tdialogprompter.h"

namespace {

// The classifier's store; a window started without one reads an ini that names nothing.
const TResFStore& ResourcesOf(const TResFStore* store) {
    static const TResFStore none{std::string(), std::string()};
    return store != nullptr ? *store : none;
}

}  // namespace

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
    ImportShapefile(settingsPath, ResourcesOf(resourceStore), &prompter, dialogs, progress,
                    [this](const QString& records) { return RefuseAsShownHere(records); });
}

int Brevane::RefuseAsShownHere(const QString& member) {
    MapChild* here = activeMapChild();
    // A file a window holds that is no set's (a region's passport, a raster's world file,
    // a document): as shown here when the active window holds it.
    if (const int held = here ? RefuseWritingOverHeldFile(member, here->adminMaps->maps, here->adminMaps)
                              : RefuseWritingOverHeldFile(member))
        return held;
    // A set that the active map window shows, and no other window does, is refused as
    // shown in this window: the hold's own refusal would blame another window.
    const std::string key = TSetHold::KeyOf(QFile::encodeName(member).toStdString());
    if (here == nullptr || !ShowsSet(here->adminMaps->maps, key)) return 0;
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (auto* child = qobject_cast<MapChild*>(sub->widget());
            child && child != here && ShowsSet(child->adminMaps->maps, key))
            return 0;
    return int(kErrMapShownHere);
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
    TTellingPrompter said(Prompter());
    int result = -1;
    {
        TBarFeedback feedback(progressBar);
        result = ImportSxf(
            settingsPath, ResourcesOf(resourceStore), &said, &feedback,
            [this](const QString& text) { ui.statusBar->showMessage(text, 2000); },
            [this](const QString& passport) { return RefuseAsShownHere(passport); });
    }
    if (progressBar != nullptr) progressBar->hide();
    // One file converted ends with a passing status-bar line only: the end is told in a
    // box as for several, unless the conversion has said something already.
    if (result < 0 || said.told > 0) return;
    if (QFileInfo(said.lastOpened).suffix().compare(QLatin1String("sxf"), Qt::CaseInsensitive) != 0) {
        said.Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"),
                     tr("Не выполнено\nФайл не в формате SXF: ") + said.lastOpened);
        return;
    }
    said.Message(TUserPrompter::Icon::Information, tr("ТЕРВАН"),
                 result == 0 ? tr("Конвертация завершена успешно")
                             : tr("Конвертация завершена ") + QStringLiteral("\n") + said.lastOpened);
}

#pragma once
// The profile commands of the main window driven as the user drives them: the command
// from the menu, the file's name typed into Qt's own file dialog and Return pressed, and
// the boxes that come answered with the mouse (support/typedfilenames.h).

#include <QApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

#include "desk.h"
#include "menuclicks.h"
#include "model/ui/tdialogprompter.h"
#include "support/typedfilenames.h"

namespace desk {

// The desk with the program's own prompter: Qt's file dialogs and boxes, as the user
// has them.
struct RealDialogsDesk : Desk {
    RealDialogsDesk() { RealDialogs(); }
    // Opens a map as "Открыть карту..." does; the window answers through Qt's boxes.
    MapChild* OpenOwn(const QString& file) {
        if (!apptest::LoadMap(*w, file)) return nullptr;
        QApplication::processEvents();
        return w->activeMapChild();
    }
    // The main window closed and started again, with Qt's dialogs.
    void RestartReal() {
        Restart();
        RealDialogs();
    }

private:
    void RealDialogs() {
        if (!w) return;
        w->SetPrompter(std::make_unique<TDialogPrompter>(w.get()));
        said = nullptr;
    }
};

// What a command driven through Qt's own dialogs met: whether it took every step (and,
// for a save, wrote), the texts of the boxes answered "OK", and of those that came unasked
// (each closed by its first button).
struct Typed {
    bool done = false;
    QStringList boxes, unexpected;
};

// "Сохранить настройки программы..." (saveAct) or "Загрузить настройки программы..."
// (loadOptionsAct) from the menu, `file` typed into Qt's file dialog and Return pressed
// ("Да" when the dialog asks whether to replace the file), then `oks` boxes answered
// "OK"; for a load, until the windows are rebuilt.
inline Typed TypedCommand(RealDialogsDesk& d, const char* action, const QString& file, int oks = 0) {
    using namespace typednames;
    const bool save = QLatin1String(action) == QLatin1String("saveAct");
    std::deque<Step> steps{TypeName(file)};
    if (save && QFileInfo::exists(file)) steps.push_back(PressButton(QStringLiteral("Да")));
    for (int i = 0; i < oks; ++i) steps.push_back(PressButton(QStringLiteral("OK")));
    TypedFileNames answers(steps);
    Typed t;
    if (!apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act(action))) return t;
    apptest::SpinUntil(
        [&] { return answers.Done() && !d.w->IsRestoringWorkspace() && d.w->loadThread == nullptr; }, 30000);
    t.done = answers.Done() && (!save || d.w->WaitWorkspaceSaved() == 1);
    t.boxes = answers.boxes;
    t.unexpected = answers.unexpected;
    return t;
}

}  // namespace desk

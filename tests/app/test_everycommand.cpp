// Every command of the main window's menus, chosen before any map is open, gives the user
// a visible answer: it is greyed, or it opens a window or a box, writes in the status bar,
// shows or hides a dock or a tool bar. The commands that do nothing by design are the
// ones the README lists under what the system does not do.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <set>

#include "app/thelpassistant.h"
#include "desk.h"
#include "support/testpaths.h"

namespace test_everycommand_cases {

using desk::Desk;

namespace {

// Closes every modal dialog that comes up while it lives and counts them.
class ModalCloser {
public:
    ModalCloser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (modal != last_) {
                last_ = modal;
                ++seen;
            }
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer_.start();
    }
    int seen = 0;

private:
    QTimer timer_;
    QPointer<QWidget> last_;
};

// What the user sees of the main window besides the menus.
struct Seen {
    explicit Seen(Brevane& w) {
        QLabel* fields[] = {w.statusField0, w.statusField1, w.statusField2,
                            w.statusField3, w.statusField4, w.statusField5};
        for (QLabel* f : fields) status << f->text();
        status << w.ui.statusBar->currentMessage();
        for (QDockWidget* d : w.findChildren<QDockWidget*>()) shown << d->isVisible();
        for (QToolBar* t : w.findChildren<QToolBar*>()) shown << t->isVisible();
        shown << w.ui.statusBar->isVisible();
        windows = int(w.mdiArea->subWindowList().size());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &w) tops.insert(top);
    }
    QStringList status;
    QList<bool> shown;
    int windows = 0;
    std::set<QWidget*> tops;
};

void CollectActions(QMenu* menu, const QString& path, QList<std::pair<QString, QAction*>>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
            CollectActions(a->menu(), path + a->menu()->title() + " > ", out);
            continue;
        }
        out.append({path + a->text(), a});
    }
}

// The commands the README lists as doing nothing by design: the texts in double quotes
// of the list under "What the system does not do", up to its item on shortcuts.
QStringList DocumentedNoOps() {
    QFile readme(QString::fromStdString(testpaths::ProjectDir()) + "/README.md");
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    QStringList names;
    bool inSection = false, inList = false;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("## "))) {
            inSection = line == QStringLiteral("## What the system does not do");
            continue;
        }
        if (!inSection) continue;
        if (line.startsWith(QStringLiteral("- Shortcuts"))) break;
        if (line.startsWith(QStringLiteral("- "))) inList = true;
        if (!inList || !(line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("  "))))
            continue;
        for (int i = line.indexOf('"'); i >= 0; i = line.indexOf('"', i + 1)) {
            const int close = line.indexOf('"', i + 1);
            if (close < 0) break;
            names << line.mid(i + 1, close - i - 1);
            i = close;
        }
    }
    return names;
}

}  // namespace

TEST(EveryCommand, AVisibleAnswerWithoutAMap) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    // The help viewer is not started here: one that cannot start says so in a box.
    delete d.w->helpAssistant;
    d.w->helpAssistant =
        new THelpAssistant(QStringLiteral("/nonexistent/assistant"), QStringLiteral("x.qhc"));
    const QStringList documented = DocumentedNoOps();
    QList<std::pair<QString, QAction*>> actions;
    for (QAction* top : d.w->ui.menuBar->actions())
        if (top->menu() && top->menu() != d.w->ui.windowMenu)
            CollectActions(top->menu(), top->text() + " > ", actions);
    // The window menu as the user opens it.
    emit d.w->ui.windowMenu->aboutToShow();
    CollectActions(d.w->ui.windowMenu, d.w->ui.windowMenu->title() + " > ", actions);
    // The tool bars' commands (the object editor's can be shown before any map is open).
    for (QToolBar* bar : {d.w->ui.mainToolBar, d.w->ui.objectEditorToolBar, d.w->ui.editItemsToolBar})
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || a->text().isEmpty()) continue;
            bool listed = false;
            for (const auto& entry : actions) listed = listed || entry.second == a;
            if (!listed) actions.append({bar->windowTitle() + " > " + a->text(), a});
        }
    ASSERT_GT(actions.size(), 50);

    QStringList silent;
    for (const auto& [path, action] : actions) {
        // "Выход" closes the program: its answer is that the program goes.
        if (action == d.Act("exitAct")) continue;
        if (!action->isEnabled() || !action->isVisible()) continue;
        if (documented.contains(action->text())) continue;
        // Each command from a clean state: no map, status fields as at the start.
        for (int field = 0; field <= 5; ++field) d.w->updateStatusBar(QStringLiteral(" "), field);
        d.w->ui.statusBar->clearMessage();
        const Seen before(*d.w);
        const size_t boxes = d.said->shown.size();
        int modals = 0;
        {
            ModalCloser closer;
            action->trigger();
            QApplication::processEvents();
            modals = closer.seen;
        }
        const Seen after(*d.w);
        const bool answered = modals > 0 || d.said->shown.size() > boxes || after.status != before.status ||
                              after.shown != before.shown || after.windows != before.windows ||
                              after.tops != before.tops;
        if (!answered) silent << path;
        // Back to the start: no window, no dock, no tool bar the command showed.
        for (QWidget* top : after.tops)
            if (!before.tops.count(top)) top->close();
        d.w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
    }
    EXPECT_TRUE(silent.isEmpty()) << "no visible answer:\n" << silent.join('\n').toStdString();
}

}  // namespace test_everycommand_cases

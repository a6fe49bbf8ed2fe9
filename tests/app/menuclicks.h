#pragma once
// Drives the main window's menus, the context menus of docks and map windows, and the
// modal dialogs they bring up, as the user does: a click on the menu's title in the menu
// bar, on the entries of the submenus on the way, then on the command's entry; a right
// click for a context menu and a click on its entry; a dialog handed to the test while its
// own event loop runs.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <utility>

#include "appworld.h"

namespace apptest {

// The menus from `menu` down to the one that holds `action`; empty when none does.
inline QList<QMenu*> MenuPathTo(QMenu* menu, QAction* action) {
    if (!menu) return {};
    if (menu->actions().contains(action)) return {menu};
    for (QAction* entry : menu->actions()) {
        QList<QMenu*> below = MenuPathTo(entry->menu(), action);
        if (below.isEmpty()) continue;
        below.prepend(menu);
        return below;
    }
    return {};
}

// Clicks through the menu bar to `action`; false when no menu holds it or a menu did
// not open. A command that opens a modal dialog returns when the dialog is answered.
inline bool ChooseFromMenu(QMenuBar* bar, QAction* action) {
    for (QAction* title : bar->actions()) {
        const QList<QMenu*> path = MenuPathTo(title->menu(), action);
        if (path.isEmpty()) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        if (!SpinUntil([&] { return path.first()->isVisible(); }, 10000)) return false;
        for (int i = 1; i < path.size(); ++i) {
            QTest::mouseClick(path[i - 1], Qt::LeftButton, {}, path[i - 1]->actionGeometry(path[i]->menuAction()).center());
            if (!SpinUntil([&] { return path[i]->isVisible(); }, 10000)) return false;
        }
        QTest::mouseClick(path.last(), Qt::LeftButton, {}, path.last()->actionGeometry(action).center());
        return true;
    }
    return false;
}

// The tool bar buttons of an action: what the user sees pressed or not, and clicks.
inline QList<QToolButton*> ToolButtonsOf(const QWidget& window, QAction* action) {
    QList<QToolButton*> out;
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) out << button;
    return out;
}

// The visible entry `text` of `actions`, or null.
inline QAction* MenuEntry(const QList<QAction*>& actions, const QString& text) {
    for (QAction* a : actions)
        if (!a->isSeparator() && a->isVisible() && a->text() == text) return a;
    return nullptr;
}

// Clicks through the menu bar along the entries' texts ("Карта", "Открыть  матрицы...");
// false, with nothing clicked, when an entry of the path is missing or disabled or the
// last one is a submenu.
inline bool ChooseFromMenu(QMenuBar* bar, const QStringList& path) {
    if (!bar || path.size() < 2) return false;
    QList<QAction*> actions = bar->actions();
    QAction* entry = nullptr;
    for (const QString& text : path) {
        entry = MenuEntry(actions, text);
        if (!entry || !entry->isEnabled()) return false;
        actions = entry->menu() ? entry->menu()->actions() : QList<QAction*>{};
    }
    return !entry->menu() && ChooseFromMenu(bar, entry);
}

// Picks the entry `text` of the next context menu that comes up, with the mouse (blanks
// around the entry's text do not count). A menu without that entry, or with it disabled,
// is closed, so a test that meets one fails instead of waiting.
struct MenuChoice {
    QString text;
    QTimer timer;
    bool chosen = false;
    QStringList shown;  // the entries of the menu that came up
    explicit MenuChoice(QString entry) : text(std::move(entry).trimmed()) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen) return;
            for (QAction* a : menu->actions()) shown << a->text();
            timer.stop();
            for (QAction* a : menu->actions()) {
                if (a->text().trimmed() != text || !a->isEnabled()) continue;
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
            menu->close();
        });
        timer.start(5);
    }
    bool MenuCame() const { return !shown.isEmpty(); }
};

// A right click at `at` on a widget (a view's viewport), as the window system gives it:
// the press and the release, then the context-menu event, which events sent to a widget
// directly come without.
inline void RightClick(QWidget* widget, QPoint at, const MenuChoice& choice) {
    QTest::mouseClick(widget, Qt::RightButton, {}, at);
    if (choice.MenuCame()) return;
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &e);
}

// A right click at `at` on a view's viewport and the entry `entry` of the context menu
// it brings up.
inline void ContextCommand(QWidget* viewport, QPoint at, const QString& entry) {
    MenuChoice choice(entry);
    RightClick(viewport, at, choice);
}

// Hands each modal dialog of the class that comes up while it lives to `act` once, while
// the dialog's own loop runs; `act` ends it (a click on its buttons, or reject()).
template <class Dialog>
struct DialogAnswer {
    std::function<void(Dialog&)> act;
    QTimer timer;
    int answered = 0;
    explicit DialogAnswer(std::function<void(Dialog&)> answer) : act(std::move(answer)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer.stop();
            ++answered;
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
            timer.start(5);
        });
        timer.start(5);
    }
};

// "Выход" chosen from the menu, any question on the way answered "Да": true once the main
// window is gone from the screen (the program's end; the window is still to be deleted).
inline bool ExitFromMenu(Brevane& w) {
    DialogAnswer<QMessageBox> yes([](QMessageBox& box) {
        for (QAbstractButton* b : box.buttons())
            if (b->text() == QStringLiteral("Да")) b->click();
    });
    return ChooseFromMenu(w.ui.menuBar, w.ui.exitAct) && SpinUntil([&] { return !w.isVisible(); }, 30000);
}

}  // namespace apptest

#pragma once
// Chooses a command from the main window's menus as the user does: a click on the
// menu's title in the menu bar, on the entries of the submenus on the way, then on the
// command's entry; and an entry of a context menu, brought up by a right click.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QTest>
#include <QTimer>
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

// Picks the entry `text` of the next context menu that comes up, with the mouse (blanks
// around the entry's text do not count).
struct MenuChoice {
    QString text;
    QTimer timer;
    bool chosen = false;
    explicit MenuChoice(QString entry) : text(std::move(entry).trimmed()) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen) return;
            for (QAction* a : menu->actions()) {
                if (a->text().trimmed() != text) continue;
                chosen = true;
                timer.stop();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        });
        timer.start(5);
    }
};

// A right click at `at` on a view's viewport and the entry `entry` of the context menu
// it brings up.
inline void ContextCommand(QWidget* viewport, QPoint at, const QString& entry) {
    MenuChoice choice(entry);
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    // The window system follows a right press with a context-menu event; events sent
    // to a widget directly come without it, so it is sent as the platform would.
    if (!choice.chosen) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &e);
    }
}

}  // namespace apptest

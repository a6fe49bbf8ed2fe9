#pragma once
// Chooses a command from the main window's menus as the user does: a click on the
// menu's title in the menu bar, on the entries of the submenus on the way, then on the
// command's entry.

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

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

}  // namespace apptest

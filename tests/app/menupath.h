#pragma once
// Chooses a command from the main window's menu bar as the user does: a click on the
// menu's title in the bar, then a click on each entry down the path in the menus that
// come up (a sub-menu opens on its entry, the last entry triggers its command).

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTest>

namespace apptest {

namespace menupath {

inline QAction* EntryOf(const QList<QAction*>& actions, const QString& text) {
    for (QAction* a : actions)
        if (!a->isSeparator() && a->isVisible() && a->text() == text) return a;
    return nullptr;
}

// Closes the menus still open after a path that was not found.
inline void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

}  // namespace menupath

// False when an entry of the path is missing or disabled (the menus are closed again).
inline bool ChooseFromMenu(QMenuBar* bar, const QStringList& path) {
    if (!bar || path.size() < 2) return false;
    QAction* top = menupath::EntryOf(bar->actions(), path.first());
    if (!top || !top->menu() || !top->isEnabled()) return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    for (int i = 1; i < path.size(); ++i) {
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) break;
        QAction* entry = menupath::EntryOf(menu->actions(), path[i]);
        if (!entry || !entry->isEnabled()) break;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        if (i + 1 == path.size()) return !entry->menu();
        if (!entry->menu()) break;
        menu = entry->menu();
    }
    menupath::CloseMenus();
    return false;
}

}  // namespace apptest

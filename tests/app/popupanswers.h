#pragma once
// Answers the context menus and modal dialogs the docks and map windows bring up, for
// tests that drive the real ones: a menu's entry is clicked where the menu shows it, a
// dialog is handed to the test while its own event loop runs.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

namespace apptest {

// Picks the entry `text` of the next context menu that comes up, with the mouse. A menu
// without that entry is closed, so a test that meets one fails instead of waiting.
struct MenuChoice {
    QString text;
    QTimer timer;
    bool chosen = false;
    QStringList shown;  // the entries of the menu that came up
    explicit MenuChoice(QString entry) : text(std::move(entry)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen) return;
            for (QAction* a : menu->actions()) shown << a->text();
            timer.stop();
            for (QAction* a : menu->actions()) {
                if (a->text() != text || !a->isEnabled()) continue;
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

}  // namespace apptest

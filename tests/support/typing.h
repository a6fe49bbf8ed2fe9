#pragma once
// Typing into a line edit as a user does, with key events: QTest::keyClicks knows only
// Latin-1 keys, a key event that carries its text types any character.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace testtyping {

// Replaces the line edit's text with `text`: all of it selected, then typed over (an
// empty text deletes it).
inline void TypeOver(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
        return;
    }
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

}  // namespace testtyping

#pragma once
// Types a value into a cell of a table widget as a user does: a click on the cell, F2 for
// its editor, the old text selected and the new one typed, Return.

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTableWidget>
#include <QTest>

namespace apptest {

// False when no line edit opened on the cell.
inline bool TypeIntoCell(QTableWidget* table, int row, int column, const QString& text) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) return false;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualItemRect(item).center());
    QTest::keyClick(table, Qt::Key_F2);
    auto* edit = table->viewport()->findChild<QLineEdit*>();
    if (!edit) return false;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    // The delegate commits the typed text from the event loop.
    QApplication::processEvents();
    return true;
}

}  // namespace apptest

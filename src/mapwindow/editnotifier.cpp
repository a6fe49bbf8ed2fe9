/*
 * Runs modal Qt message boxes that hold up the calling edit code until the user answers.
 */
#include "mapwindow/editnotifier.h"

#include <QAbstractButton>
#include <QMessageBox>

void MapEditNotifier::Warning(const QString& title, const QString& text) {
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

bool MapEditNotifier::Confirm(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent_);
    // Only the captions change; the buttons keep their standard ids, which exec() returns below.
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("Да"));
    box.button(QMessageBox::No)->setText(QString::fromUtf8("Нет"));
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box thus counts as No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

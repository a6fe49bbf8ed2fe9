/*
 * Asks yes/no questions in a message box without a parent, and passes choices of buttons and items
 * to the base prompter.
 */
#include "inspect/layerprompter.h"

#include <QMessageBox>
#include <QPushButton>

bool TLayerPrompter::Ask(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    // Only the captions change; the buttons keep their standard roles, so exec still returns Yes
    // or No.
    box.button(QMessageBox::Yes)->setText(QObject::tr("Да"));
    box.button(QMessageBox::No)->setText(QObject::tr("Нет"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int TLayerPrompter::Choose(const QString& title, const QString& text, const QStringList& buttons,
                           int escapeButton) {
    // The qualified call skips whatever TDialogPrompter does and takes TUserPrompter's own
    // version.
    return TUserPrompter::Choose(title, text, buttons, escapeButton);
}

bool TLayerPrompter::ChooseItem(const QString& title, const QString& label, const QStringList& items, int current,
                                QString& choice) {
    return TUserPrompter::ChooseItem(title, label, items, current, choice);
}

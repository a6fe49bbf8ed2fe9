#include "model/ui/tdialogprompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

QString TDialogPrompter::OpenFileName(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, folder, filter);
}

QStringList TDialogPrompter::OpenFileNames(const QString& title, const QString& folder,
                                           const QString& filter) {
    return QFileDialog::getOpenFileNames(parent_, title, folder, filter);
}

QString TDialogPrompter::SaveFileName(const QString& title, const QString& proposed, const QString& filter) {
    QString selected;
    const QString name = QFileDialog::getSaveFileName(parent_, title, proposed, filter, &selected);
    return WithFilterSuffix(name, selected.isEmpty() ? filter : selected);
}

QString TDialogPrompter::WithFilterSuffix(const QString& name, const QString& selectedFilter) {
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = pattern.match(selectedFilter);
    return m.hasMatch() ? name + QLatin1Char('.') + m.captured(1) : name;
}

QString TDialogPrompter::ExistingFolder(const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent_, title, folder);
}

void TDialogPrompter::Message(Icon icon, const QString& title, const QString& text) {
    switch (icon) {
        case Icon::Information:
            QMessageBox::information(parent_, title, text);
            break;
        case Icon::Warning:
            QMessageBox::warning(parent_, title, text);
            break;
        case Icon::Critical:
            QMessageBox::critical(parent_, title, text);
            break;
        case Icon::Question:
            QMessageBox::question(parent_, title, text, QMessageBox::StandardButtons(QMessageBox::Ok));
            break;
    }
}

bool TDialogPrompter::Ask(const QString& title, const QString& text) {
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

int TDialogPrompter::Choose(const QString& title, const QString& text, const QStringList& buttons,
                            int escapeButton) {
    // No parent: the box stands on its own, as the confirmations of the main window do.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, nullptr);
    QList<QAbstractButton*> added;
    for (const QString& b : buttons) added << box.addButton(b, QMessageBox::ActionRole);
    // Without an escape button Qt's box ignores Escape and its close button.
    if (escapeButton >= 0 && escapeButton < added.size()) box.setEscapeButton(added[escapeButton]);
    box.exec();
    return int(added.indexOf(box.clickedButton()));
}

bool TDialogPrompter::InputText(const QString& title, const QString& label, QString& value) {
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, title, label, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}

bool TDialogPrompter::ChooseItem(const QString& title, const QString& label, const QStringList& items,
                                 int current, QString& choice) {
    bool ok = false;
    const QString answer = QInputDialog::getItem(parent_, title, label, items, current, false, &ok);
    if (ok) choice = answer;
    return ok;
}

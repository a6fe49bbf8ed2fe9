#include "inspect/layerprompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

QString TLayerPrompter::OpenFileName(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, folder, filter);
}

QStringList TLayerPrompter::OpenFileNames(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent_, title, folder, filter);
}

QString TLayerPrompter::SaveFileName(const QString& title, const QString& proposed, const QString& filter) {
    return QFileDialog::getSaveFileName(parent_, title, proposed, filter);
}

QString TLayerPrompter::ExistingFolder(const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent_, title, folder);
}

void TLayerPrompter::Message(Icon icon, const QString& title, const QString& text) {
    QMessageBox::Icon shown = QMessageBox::Warning;
    if (icon == Icon::Information) shown = QMessageBox::Information;
    if (icon == Icon::Critical) shown = QMessageBox::Critical;
    if (icon == Icon::Question) shown = QMessageBox::Question;
    QMessageBox box(shown, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool TLayerPrompter::Ask(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QObject::tr("Да"));
    box.button(QMessageBox::No)->setText(QObject::tr("Нет"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool TLayerPrompter::InputText(const QString& title, const QString& label, QString& value) {
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, title, label, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}

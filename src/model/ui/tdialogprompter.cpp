#include "model/ui/tdialogprompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "model/userfiles.h"

QString TDialogPrompter::OpenFileName(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, folder, filter);
}

QStringList TDialogPrompter::OpenFileNames(const QString& title, const QString& folder,
                                           const QString& filter) {
    return QFileDialog::getOpenFileNames(parent_, title, folder, filter);
}

QString TDialogPrompter::SaveFileName(const QString& title, const QString& proposed, const QString& filter) {
    return AskSaveFileName(parent_, title, proposed, filter);
}

QString TDialogPrompter::SaveFileNameOf(const QString& title, const QString& proposed, const QString& filter,
                                        const FilesOfName& filesOf, QStringList* agreed) {
    return AskSaveFileName(parent_, title, proposed, filter, filesOf, agreed);
}

QString TDialogPrompter::FilterSuffix(const QString& filter) {
    // A literal suffix only: "*.s**" or "*.*" names none to add.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)(?=[\\s;)]|$)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

namespace {

// Qt's save dialog that adds the chosen filter's suffix to a name typed without one
// before it checks whether the file exists: "u2" beside u2.ppc is asked about as u2.ppc,
// the name that is then written. Added after the dialog, the suffix would make a name
// nobody was asked about. The suffix is taken from the filter chosen as the dialog is
// accepted, however it was chosen.
//
// For a command that writes files derived from the name (filesOf), Qt's own question,
// which would name the typed file, is not asked: the files that the name gives and that
// exist are asked about instead, every one named, before the dialog takes the name.
class SuffixedSaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    TUserPrompter::FilesOfName filesOf;
    QStringList agreed;  // the files the user agreed to replace

    void accept() override {
        setDefaultSuffix(TDialogPrompter::FilterSuffix(selectedNameFilter()));
        agreed.clear();
        const QString name = selectedFiles().value(0);
        // Qt's own dialog (not a platform's): a folder typed is entered, as Qt does.
        if (filesOf && findChild<QLineEdit*>() != nullptr && !name.isEmpty() && !QFileInfo(name).isDir()) {
            const QStringList existing = ::ExistingFiles(filesOf(name));
            TDialogPrompter ask(this);
            // "Нет": the dialog stays for another name.
            if (!existing.isEmpty() && !ConfirmReplacing(&ask, existing)) return;
            agreed = existing;
        }
        QFileDialog::accept();
    }
};

}  // namespace

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& proposed, const QString& filter,
                        const TUserPrompter::FilesOfName& filesOf, QStringList* agreed) {
    if (agreed) agreed->clear();
    SuffixedSaveDialog dialog(parent, title, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.filesOf = filesOf;
    if (filesOf) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QString name = dialog.selectedFiles().value(0);
    if (name.isEmpty()) return name;
    // A platform's own dialog (a desktop's native one) checks the name as typed, and Qt
    // adds the suffix only after it: an existing file by the completed name, or the files
    // the command derives from it, are asked about here.
    TDialogPrompter ask(parent);
    const bool ownDialog = dialog.findChild<QLineEdit*>() != nullptr;
    if (ownDialog) {
        if (agreed) *agreed = dialog.agreed;
        return name;
    }
    const QStringList files = filesOf ? filesOf(name) : QStringList{name};
    if (!ConfirmReplacing(&ask, files)) return {};
    if (agreed) *agreed = ExistingFiles(files);
    return name;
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

#pragma once
// A prompter that passes every question and box on to the window's own and remembers
// what the command told the user and which file it was given: the main window's
// commands that run a worker use it to end with a word of their own when the worker
// itself said nothing.

#include <QString>
#include <QStringList>

#include "model/tuserprompter.h"

class TTellingPrompter : public TUserPrompter {
public:
    explicit TTellingPrompter(TUserPrompter* inner) : inner_(inner) {}

    QString OpenFileName(const QString& title, const QString& folder, const QString& filter) override {
        lastOpened = inner_ ? inner_->OpenFileName(title, folder, filter) : QString();
        return lastOpened;
    }
    QStringList OpenFileNames(const QString& title, const QString& folder, const QString& filter) override {
        const QStringList files = inner_ ? inner_->OpenFileNames(title, folder, filter) : QStringList();
        if (!files.isEmpty()) lastOpened = files.first();
        return files;
    }
    QString SaveFileName(const QString& title, const QString& proposed, const QString& filter) override {
        return inner_ ? inner_->SaveFileName(title, proposed, filter) : QString();
    }
    QString SaveFileNameOf(const QString& title, const QString& proposed, const QString& filter,
                           const FilesOfName& filesOf, QStringList* agreed) override {
        if (agreed) agreed->clear();
        return inner_ ? inner_->SaveFileNameOf(title, proposed, filter, filesOf, agreed) : QString();
    }
    QString ExistingFolder(const QString& title, const QString& folder) override {
        return inner_ ? inner_->ExistingFolder(title, folder) : QString();
    }
    void Message(Icon icon, const QString& title, const QString& text) override {
        ++told;
        if (icon == Icon::Critical) ++failures;
        if (inner_) inner_->Message(icon, title, text);
    }
    bool Ask(const QString& title, const QString& text) override { return inner_ && inner_->Ask(title, text); }
    int Choose(const QString& title, const QString& text, const QStringList& buttons, int escapeButton) override {
        return inner_ ? inner_->Choose(title, text, buttons, escapeButton) : escapeButton;
    }
    bool InputText(const QString& title, const QString& label, QString& value) override {
        return inner_ && inner_->InputText(title, label, value);
    }
    bool ChooseItem(const QString& title, const QString& label, const QStringList& items, int current,
                    QString& choice) override {
        return inner_ && inner_->ChooseItem(title, label, items, current, choice);
    }

    int told = 0;        // boxes shown
    int failures = 0;    // of them critical
    QString lastOpened;  // the file last chosen to open

private:
    TUserPrompter* inner_;
};

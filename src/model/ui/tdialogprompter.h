#pragma once
// The program's answers to TUserPrompter: Qt's file dialogs and message boxes over the
// given parent window.

#include "model/tuserprompter.h"

class QWidget;

// Qt's save dialog over `parent`, starting at `proposed` (a folder, or a file name to
// offer): the name chosen, empty when cancelled. A name typed without a suffix gets the
// chosen filter's (as the platform dialogs on Windows add it) before the dialog checks
// whether it exists, so the name returned is the very name the user was asked about
// replacing; every save dialog of the program goes through here.
//
// With `filesOf` (see TUserPrompter::SaveFileNameOf) the question is about the files the
// command writes for the name, every one that exists named, not about the name as typed;
// "Нет" keeps Qt's own dialog open for another name. `agreed` takes the files agreed to.
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& proposed, const QString& filter,
                        const TUserPrompter::FilesOfName& filesOf = {}, QStringList* agreed = nullptr);

class TDialogPrompter : public TUserPrompter {
public:
    explicit TDialogPrompter(QWidget* parent) : parent_(parent) {}

    QString OpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QStringList OpenFileNames(const QString& title, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& proposed, const QString& filter) override;
    QString SaveFileNameOf(const QString& title, const QString& proposed, const QString& filter,
                           const FilesOfName& filesOf, QStringList* agreed) override;
    // The suffix Qt's save dialog adds to a name typed without one while `filter` is
    // chosen: the filter's first literal suffix ("Граф (*.grf)" gives "grf"), none for a
    // filter without one ("*", "*.s**").
    static QString FilterSuffix(const QString& filter);
    QString ExistingFolder(const QString& title, const QString& folder) override;
    void Message(Icon icon, const QString& title, const QString& text) override;
    bool Ask(const QString& title, const QString& text) override;
    int Choose(const QString& title, const QString& text, const QStringList& buttons,
               int escapeButton = -1) override;
    bool InputText(const QString& title, const QString& label, QString& value) override;
    bool ChooseItem(const QString& title, const QString& label, const QStringList& items, int current,
                    QString& choice) override;

private:
    QWidget* parent_;
};

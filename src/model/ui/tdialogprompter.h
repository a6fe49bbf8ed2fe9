#pragma once
// The program's answers to TUserPrompter: Qt's file dialogs and message boxes over the
// given parent window.

#include "model/tuserprompter.h"

class QWidget;

class TDialogPrompter : public TUserPrompter {
public:
    explicit TDialogPrompter(QWidget* parent) : parent_(parent) {}

    QString OpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QStringList OpenFileNames(const QString& title, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& proposed, const QString& filter) override;
    // The chosen name with the first suffix of the chosen filter ("Граф (*.grf)" gives
    // ".grf") when it has none, as the platform's own dialogs on Windows add it; a name
    // with a suffix, or a filter without one ("*"), is kept as it is.
    static QString WithFilterSuffix(const QString& name, const QString& selectedFilter);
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

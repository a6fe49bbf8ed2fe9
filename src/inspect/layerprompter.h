#pragma once
// The layers dock's own answers to TUserPrompter: Qt file dialogs and message boxes,
// the questions with the buttons "Да" (default) and "Нет" (escape).

#include "model/tuserprompter.h"

class QWidget;

class TLayerPrompter : public TUserPrompter {
public:
    explicit TLayerPrompter(QWidget* parent) : parent_(parent) {}
    QString OpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QStringList OpenFileNames(const QString& title, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& proposed, const QString& filter) override;
    QString ExistingFolder(const QString& title, const QString& folder) override;
    void Message(Icon icon, const QString& title, const QString& text) override;
    // Without a parent window, as the layer questions are asked.
    bool Ask(const QString& title, const QString& text) override;
    bool InputText(const QString& title, const QString& label, QString& value) override;

private:
    QWidget* parent_;
};

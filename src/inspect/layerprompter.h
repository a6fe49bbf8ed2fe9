#pragma once
// The layers dock's own answers to TUserPrompter: the program's Qt dialogs, but the
// questions stand without a parent window and have the buttons "Да" (default) and
// "Нет" (escape); boxes of chosen buttons and lists of items are asked as the plain
// prompter asks them.

#include "model/ui/tdialogprompter.h"

class TLayerPrompter : public TDialogPrompter {
public:
    explicit TLayerPrompter(QWidget* parent) : TDialogPrompter(parent) {}
    bool Ask(const QString& title, const QString& text) override;
    int Choose(const QString& title, const QString& text, const QStringList& buttons,
               int escapeButton = -1) override;
    bool ChooseItem(const QString& title, const QString& label, const QStringList& items, int current,
                    QString& choice) override;
};

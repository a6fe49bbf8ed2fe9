#pragma once
// The program's answer to the worker's name-list question: the modal QSelectNameFileList.

#include "regions/tnamelistinput.h"

class QWidget;

class TDialogNameListInput : public TNameListInput {
public:
    explicit TDialogNameListInput(QWidget* parent) : parent_(parent) {}
    bool ChooseNames(const QString& title, const QStringList& names, QStringList& chosen) override;

private:
    QWidget* parent_;
};

#pragma once
// A prompter for the fuzz targets: answers nothing (every chooser cancelled, every
// question "no") and shows nothing.

#include "model/tuserprompter.h"

class TSilentPrompter : public TUserPrompter {
public:
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString ExistingFolder(const QString&, const QString&) override { return {}; }
    void Message(Icon, const QString&, const QString&) override {}
    bool Ask(const QString&, const QString&) override { return false; }
    bool InputText(const QString&, const QString&, QString&) override { return false; }
};

#pragma once
// Russian for what Qt itself says in the program's windows: Qt's own translations as the
// system ships them (Debian's qt6-translations-l10n), the few texts of Qt's file dialogs
// they lack, and the program's name as the title of every box that has none of its own.

#include <QList>
#include <QTranslator>

class QCoreApplication;

// The texts Qt's Russian catalogue leaves in English (the kinds of entries in the file
// dialogs' list: "Folder", "Drive", "Unknown") and the program's own texts written in
// English (file dialog titles and filters, the help and document messages).
class QtRussianSupplement : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs Qt's Russian catalogue (when the system has it) and the supplement, and names
// the application "ТЕРВАН". The translators installed are returned; they belong to `app`.
QList<QTranslator*> InstallRussianTexts(QCoreApplication* app);

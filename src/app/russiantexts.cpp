/*
 * Supplies Russian texts through Qt's translator chain. Installation puts Qt's own catalogue in
 * first and the supplement after it; Qt asks the latest installed translator first, so the table
 * here wins over the catalogue. A text missing from the table falls through to the catalogue.
 */
#include "app/russiantexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <cstring>

QString QtRussianSupplement::translate(const char* context, const char* sourceText, const char*, int) const {
    if (context == nullptr || sourceText == nullptr) return QString();
    struct Entry {
        const char* context;  // null: any context
        const char* source;
        const char* russian;
    };
    // Sources are compared byte for byte, so "&", "%1" and line breaks must equal those in the
    // calling code. The Russian side keeps %1 and %2 for the caller to fill in.
    static const Entry kEntries[] = {
        // Qt's file dialogs.
        {"QAbstractFileIconProvider", "Folder", "Папка"},
        {"QAbstractFileIconProvider", "Drive", "Диск"},
        {"QAbstractFileIconProvider", "Unknown", "Неизвестный"},
        // The program's own texts written in English.
        {nullptr, "Simple Text Viewer", "ТЕРВАН"},
        {nullptr, "Unable to launch Qt Assistant (%1)", "Не удалось запустить справочную систему (%1)"},
        {nullptr, "Cannot read file %1:\n%2.", "Не удается прочитать файл %1:\n%2."},
        {nullptr, "Cannot write file %1:\n%2.", "Не удается записать файл %1:\n%2."},
        {nullptr, "Save File", "Сохранить файл"},
        {nullptr, "Open File", "Открыть файл"},
        {nullptr, "Legend Files (*.lgd)", "Файлы легенды карты (*.lgd)"},
        {nullptr, "Format Actions", "Форматирование"},
        {nullptr, "&Bold", "&Полужирный"},
        {nullptr, "&Italic", "&Курсив"},
        {nullptr, "&Underline", "&Подчеркнутый"},
        {nullptr, "itc-file (*.itc *.ITC);;All Files(*.*)", "Файлы опоры (*.itc *.ITC);;Все файлы (*.*)"},
    };
    // The first match wins: "Folder" is translated only in context QAbstractFileIconProvider,
    // "Open File" in whichever context asks.
    for (const Entry& e : kEntries)
        if ((e.context == nullptr || std::strcmp(context, e.context) == 0) &&
            std::strcmp(sourceText, e.source) == 0)
            return QString::fromUtf8(e.russian);
    // A null string, unlike an empty one, tells Qt to go on to the next translator.
    return QString();
}

QList<QTranslator*> InstallRussianTexts(QCoreApplication* app) {
    QList<QTranslator*> installed;
    // A box without a title of its own shows the application's name.
    QCoreApplication::setApplicationName(QStringLiteral("ТЕРВАН"));
    // Without a loadable catalogue this object is deleted at once, and the returned list holds the
    // supplement alone.
    auto* qt = new QTranslator(app);
    if (qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qt))
        installed << qt;
    else
        delete qt;
    auto* supplement = new QtRussianSupplement(app);
    QCoreApplication::installTranslator(supplement);
    installed << supplement;
    return installed;
}

#include "app/russiantexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <cstring>

QString QtRussianSupplement::translate(const char* context, const char* sourceText, const char*, int) const {
    if (context == nullptr || sourceText == nullptr) return QString();
    struct Entry {
        const char* context;
        const char* source;
        const char* russian;
    };
    static const Entry kEntries[] = {
        {"QAbstractFileIconProvider", "Folder", "Папка"},
        {"QAbstractFileIconProvider", "Drive", "Диск"},
        {"QAbstractFileIconProvider", "Unknown", "Неизвестный"},
    };
    for (const Entry& e : kEntries)
        if (std::strcmp(context, e.context) == 0 && std::strcmp(sourceText, e.source) == 0)
            return QString::fromUtf8(e.russian);
    return QString();
}

QList<QTranslator*> InstallRussianTexts(QCoreApplication* app) {
    QList<QTranslator*> installed;
    // A box without a title of its own shows the application's name.
    QCoreApplication::setApplicationName(QStringLiteral("ТЕРВАН"));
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

#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

StartupFolders ComputeStartupFolders(const QString& programPath, const QString& userName) {
    StartupFolders f;
    if (!programPath.isEmpty()) {
        QFileInfo program(programPath);
        f.appDir = QDir(program.absolutePath()).absolutePath();
        QDir base(f.appDir);
        base.cdUp();
        f.baseDir = base.absolutePath();
    }
    f.masterOptions = f.baseDir + QStringLiteral("/tervan_options.ini");
    f.userDir = f.baseDir + QStringLiteral("/") + userName + QStringLiteral("/");
    f.workingOptions = f.userDir + QStringLiteral("tervan_options.ini");
    return f;
}

bool PrepareUserFolder(const StartupFolders& f) {
    QDir user(f.userDir);
    if (!user.exists()) QDir().mkdir(f.userDir);
    if (!QFileInfo::exists(f.masterOptions)) return false;
    if (!QFileInfo::exists(f.workingOptions)) QFile::copy(f.masterOptions, f.workingOptions);
    return true;
}

QString SettingsPathFor(const QString& appDir, const QString& userName) {
    return appDir + QStringLiteral("/../") + userName + QStringLiteral("/SetParam.ini");
}

QString FindTechnologicalFile(const QString& settingsPath, const QString& appDir) {
    const QString noIni = QStringLiteral("NoINI");
    QSettings settings(settingsPath, QSettings::IniFormat);
    QString path = settings.value(QStringLiteral("NAMEINI"), noIni).toString();
    if (path.isEmpty() || path == noIni) {
        const QString fallback = appDir + QStringLiteral("/../tervanw.ini");
        if (QFileInfo::exists(fallback)) {
            settings.setValue(QStringLiteral("NAMEINI"), fallback);
            path = fallback;
        } else {
            path = noIni;
        }
    }
    return path;
}

#pragma once
// Settings files as bytes, read as QSettings reads them.

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

// What QSettings reads from `bytes` by each key it gives back, under a name no settings
// object of this process has read (QSettings answers a name it read from what it kept).
inline QVariantMap ReadableSettingsValues(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("read.ini");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    f.close();
    const QSettings s(path, QSettings::IniFormat);
    QVariantMap out;
    for (const QString& key : s.allKeys())
        if (s.contains(key)) out.insert(key, s.value(key));
    return out;
}

#include "model/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QVariant>

#include <cerrno>
#include <cmath>
#include <memory>

#include "model/replacedfile.h"

namespace {

// Whether a value read back from the file is the value that was set: the same after the
// text of the file is taken back to the type set (numbers, sizes, points, flags), else
// the same text.
bool SameValue(const QVariant& set, QVariant read) {
    if (!set.isValid()) return !read.isValid();
    // An empty list is kept as no value.
    if (!read.isValid()) {
        const int type = set.metaType().id();
        return (type == QMetaType::QStringList || type == QMetaType::QVariantList) && set.toList().isEmpty();
    }
    if (read.metaType() != set.metaType()) {
        QVariant converted = read;
        if (!converted.convert(set.metaType())) return set.toString() == read.toString();
        read = converted;
    }
    const int type = set.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double a = set.toDouble(), b = read.toDouble();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    return set == read;
}

// A scratch folder of its own: in the system's temporary folder, else beside `near`.
std::unique_ptr<QTemporaryDir> ScratchFolder(const QString& near) {
    auto dir = std::make_unique<QTemporaryDir>();
    if (dir->isValid() || near.isEmpty()) return dir;
    return std::make_unique<QTemporaryDir>(QDir(near).filePath(QStringLiteral(".tervan~settings-XXXXXX")));
}

// Why a scratch that did not read back whole was not written: the disk it lies on full
// (what is left of it less than a few blocks), or an error of the disk.
QString ScratchFailure(const QString& folder) {
    constexpr qint64 kNoRoom = 64 * 1024;
    const QStorageInfo disk(folder);
    return SystemErrorText(disk.isValid() && disk.bytesAvailable() < kNoRoom ? ENOSPC : EIO);
}

}  // namespace

namespace {

// The settings `s` holds, key by key.
QList<std::pair<QString, QVariant>> AllValues(const QSettings& s) {
    QList<std::pair<QString, QVariant>> out;
    for (const QString& key : s.allKeys()) out.append({key, s.value(key)});
    return out;
}

// The bytes of the scratch `written` of `scratch`, once they read back as `set` under a
// name no settings object has used (QSettings would otherwise give back what it kept of
// its own write rather than what the file holds). An entry whose value QSettings itself
// cannot give back by its key (one read from an odd section such as "[]") need only be
// there.
bool CheckedScratchBytes(const QTemporaryDir& scratch, const QString& written,
                         const QList<std::pair<QString, QVariant>>& set, QByteArray* bytes, QString* reason) {
    bytes->clear();
    const QString check = scratch.filePath(QStringLiteral("check.ini"));
    if (!QFile::rename(written, check)) {
        if (reason) *reason = ScratchFailure(scratch.path());
        return false;
    }
    bool whole = true;
    {
        QSettings r(check, QSettings::IniFormat);
        whole = r.status() == QSettings::NoError && r.allKeys().size() == set.size();
        for (qsizetype i = 0; whole && i < set.size(); ++i)
            whole = r.contains(set[i].first) &&
                    (!set[i].second.isValid() || SameValue(set[i].second, r.value(set[i].first)));
    }
    QFile file(check);
    if (whole && file.open(QIODevice::ReadOnly)) {
        *bytes = file.readAll();
        whole = file.error() == QFileDevice::NoError;
    } else {
        whole = false;
    }
    if (!whole) {
        bytes->clear();
        if (reason) *reason = ScratchFailure(scratch.path());
    }
    return whole;
}

}  // namespace

bool SettingsFileBytes(const TSettingsFill& fill, QByteArray* bytes, QString* reason, const QString& near) {
    bytes->clear();
    const std::unique_ptr<QTemporaryDir> scratch = ScratchFolder(near);
    if (!scratch->isValid()) {
        if (reason) *reason = SystemErrorText(EACCES);
        return false;
    }
    const QString written = scratch->filePath(QStringLiteral("written.ini"));
    QList<std::pair<QString, QVariant>> set;
    {
        QSettings s(written, QSettings::IniFormat);
        fill(s);
        s.sync();
        if (s.status() != QSettings::NoError) {
            if (reason) *reason = ScratchFailure(scratch->path());
            return false;
        }
        set = AllValues(s);
    }
    return CheckedScratchBytes(*scratch, written, set, bytes, reason);
}

bool ChangedSettingsBytes(const QByteArray& old, const TSettingsFill& change, QByteArray* bytes, bool* changed,
                          QString* reason, const QString& near) {
    bytes->clear();
    *changed = false;
    const std::unique_ptr<QTemporaryDir> scratch = ScratchFolder(near);
    if (!scratch->isValid()) {
        if (reason) *reason = SystemErrorText(EACCES);
        return false;
    }
    // The old bytes in a scratch of their own, read back before they are read as settings:
    // a copy cut short would drop keys.
    const QString written = scratch->filePath(QStringLiteral("written.ini"));
    {
        QFile copy(written);
        bool whole = copy.open(QIODevice::WriteOnly) && copy.write(old) == old.size() && copy.flush();
        copy.close();
        whole = whole && copy.error() == QFileDevice::NoError && copy.open(QIODevice::ReadOnly) &&
                copy.readAll() == old;
        if (!whole) {
            if (reason) *reason = ScratchFailure(scratch->path());
            return false;
        }
    }
    QList<std::pair<QString, QVariant>> set;
    {
        QSettings s(written, QSettings::IniFormat);
        const QList<std::pair<QString, QVariant>> before = AllValues(s);
        change(s);
        set = AllValues(s);
        if (set == before) {
            *bytes = old;
            return true;
        }
        *changed = true;
        // Nothing left to remember is an empty file, which QSettings would not write.
        if (set.isEmpty()) return true;
        // QSettings' own save of what it read and what was changed: every entry of the old
        // file is kept as QSettings keeps it, odd ones included.
        s.sync();
        if (s.status() != QSettings::NoError) {
            if (reason) *reason = ScratchFailure(scratch->path());
            return false;
        }
    }
    return CheckedScratchBytes(*scratch, written, set, bytes, reason);
}

bool ReplaceSettingsFile(const QString& target, const TSettingsFill& fill, QString* reason) {
    QByteArray bytes;
    if (!SettingsFileBytes(fill, &bytes, reason, QFileInfo(target).absolutePath())) return false;
    return ReplaceFileWith(target, bytes, reason);
}

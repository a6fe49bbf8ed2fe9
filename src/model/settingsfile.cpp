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
        for (const QString& key : s.allKeys()) set.append({key, s.value(key)});
    }
    // Read back under a name no settings object has used: QSettings would otherwise give
    // back what it kept of its own write rather than what the file holds.
    const QString check = scratch->filePath(QStringLiteral("check.ini"));
    if (!QFile::rename(written, check)) {
        if (reason) *reason = ScratchFailure(scratch->path());
        return false;
    }
    bool whole = true;
    {
        QSettings r(check, QSettings::IniFormat);
        whole = r.status() == QSettings::NoError && r.allKeys().size() == set.size();
        for (qsizetype i = 0; whole && i < set.size(); ++i)
            whole = r.contains(set[i].first) && SameValue(set[i].second, r.value(set[i].first));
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
        if (reason) *reason = ScratchFailure(scratch->path());
    }
    return whole;
}

bool ReplaceSettingsFile(const QString& target, const TSettingsFill& fill, QString* reason) {
    QByteArray bytes;
    if (!SettingsFileBytes(fill, &bytes, reason, QFileInfo(target).absolutePath())) return false;
    return ReplaceFileWith(target, bytes, reason);
}

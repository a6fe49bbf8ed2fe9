#include "model/settingsfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>

#include "model/replacedfile.h"
#include "model/scratchfolder.h"

// Whether a value read back from the file is the value that was set: the same after the
// text of the file is taken back to the type set (numbers, sizes, points, flags), else
// the same text.
bool SameSettingsValue(const QVariant& set, QVariant read) {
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

namespace {

// How the work in a scratch folder ended: done; stopped by the folder (its disk full, a
// write or QSettings' save failed there), where another folder may serve; or refused
// whatever the folder (a key whose value the save would change).
enum class TScratchEnd { Done, FolderFailed, Refused };

using TScratchWork = std::function<TScratchEnd(const TScratchFolder& scratch, QString* reason)>;

// Does `work` in a scratch folder of the system's temporary folder and, when that folder
// stopped it, again in one beside the file `target` is written into: a file that can be
// written where it lies is written whatever the state of the temporary folder (a /tmp that
// filled up). A failure says why in the words of the last folder tried, the one on the
// file's own disk. Each scratch folder is gone before the next is made.
bool InScratchFolder(const QString& target, const TScratchWork& work, QString* reason) {
    QStringList patterns{TemporaryScratchPattern("settings")};
    if (!target.isEmpty()) {
        const QString beside = PlacedFolder(target);
        // What copies killed while they wrote a file of this folder left goes first.
        RemoveLeftScratchFolders(beside, "settings");
        patterns << HiddenScratchPattern(beside, "settings");
    }
    QString why;
    for (const QString& pattern : patterns) {
        TScratchEnd end = TScratchEnd::FolderFailed;
        why.clear();
        {
            const TScratchFolder scratch(pattern);
            if (scratch.Made())
                end = work(scratch, &why);
            else
                why = SystemErrorText(scratch.Error());
        }
        if (end == TScratchEnd::Done) return true;
        if (end == TScratchEnd::Refused) break;
    }
    if (reason) *reason = why;
    return false;
}

// Writes `bytes` as the new file `path`: 0, or the system's error number of the step that
// failed.
int WriteNewFile(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = WriteAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// The whole content of the file `path` into *bytes: 0, or the system's error number.
int ReadWholeFile(const QString& path, QByteArray* bytes) {
    bytes->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes->append(buffer, qsizetype(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    if (error != 0) bytes->clear();
    return error;
}

// The system's words for a settings file that QSettings' own save would change beyond
// the change made: a key whose value it reads would read otherwise once the file is
// written (a key spelt in two ways that the save puts into one, say). Only the user who
// edited the file by hand can tell which value is meant.
QString ValueWouldChangeText(const QString& key) {
    // The key as QSettings looks it up ("/NameMtr" and "k//x" are "NameMtr" and "k/x").
    const QString spelt = key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    return QCoreApplication::translate("SettingsFile",
                                       "значение ключа %1 изменилось бы при записи файла: исправьте этот ключ в "
                                       "файле")
        .arg(spelt);
}

// The settings `s` holds, key by key.
QList<std::pair<QString, QVariant>> AllValues(const QSettings& s) {
    QList<std::pair<QString, QVariant>> out;
    for (const QString& key : s.allKeys()) out.append({key, s.value(key)});
    return out;
}

// What a written settings file must hold, as QSettings reads it by key: each key of
// `kept` with its value, none of `gone`. An entry QSettings reads from the file but cannot
// give back by its key (one of an odd section such as "[]", a key whose spelling its own
// save changes) is in neither: it goes as QSettings' own save writes it.
struct TExpectedSettings {
    QList<std::pair<QString, QVariant>> kept;
    QStringList gone;
};

// The entries of `s` it gives back by their keys, with their values.
QList<std::pair<QString, QVariant>> ReadableValues(const QSettings& s) {
    QList<std::pair<QString, QVariant>> out;
    for (const QString& key : s.allKeys())
        if (s.contains(key)) out.append({key, s.value(key)});
    return out;
}

// The first key that `read` does not hold as `expected` says; a null string when it holds
// every one.
QString FirstDiffering(const QSettings& read, const TExpectedSettings& expected) {
    // QSettings parses a section of the file only when a key of that section's name is
    // looked up: a key spelt under another section ("1\file" under [General]) is found
    // only once every section is parsed, as it was when the old file was read.
    (void)read.allKeys();
    for (const auto& [key, value] : expected.kept)
        if (!read.contains(key) || !SameSettingsValue(value, read.value(key))) return key;
    for (const QString& key : expected.gone)
        if (read.contains(key)) return key;
    return QString();
}

// The bytes of the scratch file `written` that QSettings saved, once a settings object of
// a name none has used reads them as `expected` says (QSettings would otherwise give back
// what it kept of its own write rather than what the file holds). `saveFailed`: QSettings
// said its save failed. The check catches a save that put a short file in place without
// a word (a full disk at the flush): a key it lost or cut does not read back.
TScratchEnd CheckedScratchBytes(const TScratchFolder& scratch, const QString& written,
                                const TExpectedSettings& expected, bool saveFailed, QByteArray* bytes,
                                QString* reason) {
    bytes->clear();
    auto failed = [&](int error) {
        bytes->clear();
        *reason = SystemErrorText(error);
        return TScratchEnd::FolderFailed;
    };
    const QString check = scratch.FilePath("check.ini");
    if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(check).constData()) != 0) {
        const int error = errno;
        // QSettings writes no file when nothing was set: the file is empty.
        if (error == ENOENT && !saveFailed && expected.kept.isEmpty()) return TScratchEnd::Done;
        // A save that made no file, or one that cannot be found, says why by its disk.
        if (const int disk = DiskErrorAt(scratch.Path())) return failed(disk);
        return failed(saveFailed ? EIO : error);
    }
    QString differing;
    {
        const QSettings read(check, QSettings::IniFormat);
        differing = FirstDiffering(read, expected);
    }
    if (saveFailed || !differing.isNull()) {
        // The disk first: a save cut short by it leaves a file that reads otherwise too.
        if (const int error = DiskErrorAt(scratch.Path())) return failed(error);
        if (saveFailed) return failed(EIO);
        *reason = ValueWouldChangeText(differing);
        return TScratchEnd::Refused;
    }
    if (const int error = ReadWholeFile(check, bytes)) return failed(error);
    return TScratchEnd::Done;
}

// QSettings' status after its save: the save failed when it says AccessError. A
// FormatError says only that the file it read before writing held lines it skipped (a
// byte order mark, a "#" note, a line without "=", bytes after the last entry); the save
// itself went on. That status is kept once set, so it can hide an AccessError of the same
// save: the check of what the save wrote tells.
bool SaveFailed(const QSettings& s) {
    return s.status() == QSettings::AccessError;
}

}  // namespace

bool SettingsFileBytes(const TSettingsFill& fill, QByteArray* bytes, QString* reason, const QString& target) {
    bytes->clear();
    return InScratchFolder(
        target,
        [&](const TScratchFolder& scratch, QString* why) {
            const QString written = scratch.FilePath("written.ini");
            TExpectedSettings expected;
            bool saveFailed = false;
            {
                QSettings s(written, QSettings::IniFormat);
                fill(s);
                s.sync();
                saveFailed = SaveFailed(s);
                expected.kept = ReadableValues(s);
            }
            return CheckedScratchBytes(scratch, written, expected, saveFailed, bytes, why);
        },
        reason);
}

bool ChangedSettingsBytes(const QByteArray& old, const TSettingsFill& change, QByteArray* bytes, bool* changed,
                          QString* reason, const QString& target) {
    bytes->clear();
    *changed = false;
    return InScratchFolder(
        target,
        [&](const TScratchFolder& scratch, QString* why) {
            bytes->clear();
            *changed = false;
            // The old bytes in a scratch of their own, read back before they are read as
            // settings: a copy cut short would drop keys.
            const QString written = scratch.FilePath("written.ini");
            {
                int error = WriteNewFile(written, old);
                QByteArray copied;
                if (error == 0) error = ReadWholeFile(written, &copied);
                if (error == 0 && copied != old) error = DiskErrorAt(scratch.Path());
                // Every write and the sync succeeded and yet the copy reads otherwise.
                if (error == 0 && copied != old) error = EIO;
                if (error != 0) {
                    *why = SystemErrorText(error);
                    return TScratchEnd::FolderFailed;
                }
            }
            TExpectedSettings expected;
            bool saveFailed = false;
            {
                QSettings s(written, QSettings::IniFormat);
                const QList<std::pair<QString, QVariant>> before = AllValues(s);
                QStringList readableBefore;
                for (const auto& [key, value] : before)
                    if (s.contains(key)) readableBefore.append(key);
                change(s);
                const QList<std::pair<QString, QVariant>> set = AllValues(s);
                if (set == before) {
                    *bytes = old;
                    return TScratchEnd::Done;
                }
                *changed = true;
                // Nothing left to remember is an empty file, which QSettings would not write.
                if (set.isEmpty()) return TScratchEnd::Done;
                // The changed keys with their new values, the others that QSettings reads by
                // their keys with the values it read, and none of those the change removed.
                expected.kept = ReadableValues(s);
                for (const QString& key : readableBefore)
                    if (!s.contains(key)) expected.gone.append(key);
                // QSettings' own save of what it read and what was changed: every entry of
                // the old file is kept as QSettings keeps it, odd ones included.
                s.sync();
                saveFailed = SaveFailed(s);
            }
            return CheckedScratchBytes(scratch, written, expected, saveFailed, bytes, why);
        },
        reason);
}

bool ReplaceSettingsFile(const QString& target, const TSettingsFill& fill, QString* reason) {
    QByteArray bytes;
    if (!SettingsFileBytes(fill, &bytes, reason, target)) return false;
    return ReplaceFileWith(target, bytes, reason);
}

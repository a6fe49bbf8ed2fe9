#include "model/usersettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "model/replacedfile.h"
#include "model/settingsfile.h"

namespace {

// The changes of this process, one at a time: each reads the file the one before wrote.
std::mutex& ChangeLock() {
    static std::mutex lock;
    return lock;
}

struct Listeners {
    std::mutex lock;
    int next = 1;
    std::map<int, std::pair<QString, TUserSettingsListener>> byId;
};

Listeners& TheListeners() {
    static Listeners listeners;
    return listeners;
}

// A settings file by its place, however its path was spelt ("bin/../UnName/SetParam.ini").
QString FileKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void Tell(const QString& path, bool written, const QString& reason) {
    Listeners& all = TheListeners();
    const QString key = FileKey(path);
    std::lock_guard<std::mutex> held(all.lock);
    for (const auto& [id, entry] : all.byId)
        if (entry.first == key && entry.second) entry.second(written, reason);
}

// QSettings in this process knows a file it read by its size and time of change: a new
// file of the old size, written within the millisecond of the old one, would be read
// as the old one. The new one is made a millisecond newer.
void KeepNewerThan(const QString& path, const QDateTime& was) {
    if (!was.isValid() || QFileInfo(path).lastModified() > was) return;
    const qint64 ms = was.toMSecsSinceEpoch() + 1;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000L;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

enum class Outcome { Unchanged, Written, Failed };

// The change made and written, under the change lock.
Outcome WriteChange(const QString& path, const TUserSettingsChange& change, QString* why) {
    QByteArray old;
    QFile file(path);
    const bool existed = file.exists();
    const QDateTime was = existed ? QFileInfo(path).lastModified() : QDateTime();
    if (existed) {
        // A file that cannot be read is not written over: what it remembers would go.
        if (!file.open(QIODevice::ReadOnly)) {
            *why = file.errorString();
            return Outcome::Failed;
        }
        old = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            *why = file.errorString();
            return Outcome::Failed;
        }
    }
    // The change is made on a copy of the file's bytes, not by the file's name: QSettings
    // answers a name from what it kept of that file in this process, which a write by
    // another name (the writer's rename) leaves behind.
    QByteArray bytes;
    bool changed = false;
    if (!ChangedSettingsBytes(old, change, &bytes, &changed, why, path))
        return Outcome::Failed;
    if (!changed) return Outcome::Unchanged;
    // The same value set again (a flag read as text, set as a number) changes no byte.
    if (existed && bytes == old) return Outcome::Unchanged;
    if (!ReplaceFileWith(path, bytes, why)) return Outcome::Failed;
    if (existed && bytes.size() == old.size()) KeepNewerThan(path, was);
    return Outcome::Written;
}

}  // namespace

bool ChangeUserSettings(const QString& path, const TUserSettingsChange& change, QString* reason) {
    if (path.isEmpty()) {
        if (reason) *reason = SystemErrorText(ENOENT);
        return false;
    }
    QString why;
    Outcome outcome;
    {
        std::lock_guard<std::mutex> held(ChangeLock());
        outcome = WriteChange(path, change, &why);
        // In the order of the writes; nothing written because nothing changed is no write.
        if (outcome != Outcome::Unchanged) Tell(path, outcome == Outcome::Written, why);
    }
    if (reason) *reason = outcome == Outcome::Failed ? why : QString();
    return outcome != Outcome::Failed;
}

int AddUserSettingsListener(const QString& path, TUserSettingsListener listener) {
    Listeners& all = TheListeners();
    std::lock_guard<std::mutex> held(all.lock);
    const int id = all.next++;
    all.byId[id] = {FileKey(path), std::move(listener)};
    return id;
}

void RemoveUserSettingsListener(int id) {
    Listeners& all = TheListeners();
    std::lock_guard<std::mutex> held(all.lock);
    all.byId.erase(id);
}

#include "model/scratchfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/replacedfile.h"

namespace {

// How deep the removal of a scratch folder goes: the program puts files alone in them.
constexpr int kDeepest = 8;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names the folder open as `fd` holds, "." and ".." left out.
std::vector<QByteArray> NamesIn(int fd) {
    std::vector<QByteArray> names;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return names;
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) {
        ::close(own);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes what the folder open as `fd` holds that is this user's, through the handle: a
// symbolic link goes as a link, a folder is entered only by a handle of its own.
void EmptyFolder(int fd, int depth) {
    for (const QByteArray& name : NamesIn(fd)) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(fd, name.constData(), 0);
            continue;
        }
        if (depth >= kDeepest) continue;
        const int sub = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        struct stat opened {};
        if (::fstat(sub, &opened) == 0 && SameFile(opened, st)) EmptyFolder(sub, depth + 1);
        ::close(sub);
        ::unlinkat(fd, name.constData(), AT_REMOVEDIR);
    }
}

// Removes the folder open as `fd` under its name `name` in the folder open as `parent`:
// its contents through its handle, then the name, when it still names that folder.
void RemoveFolderAt(int parent, const QByteArray& name, int fd) {
    EmptyFolder(fd, 0);
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::fstatat(parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(held, named))
        ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

// Whether `name` is one mkdtemp makes from `prefix` and six X: six letters or digits.
bool IsScratchName(const QByteArray& name, const QByteArray& prefix) {
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

QByteArray HiddenPrefix(const char* kind) {
    return QByteArray(".tervan~") + kind + '-';
}

// Writes `bytes` at the descriptor's place and syncs them: 0, or the system's error
// number of the step that failed.
int WriteAndSync(int fd, const QByteArray& bytes) {
    const int error = WriteAll(fd, bytes);
    if (error != 0) return error;
    return ::fsync(fd) != 0 ? errno : 0;
}

}  // namespace

TScratchFolder::TScratchFolder(const QString& pattern) {
    // A sweep by another copy may take a folder just made before it is locked here: it
    // then goes, and another is made.
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray name = QFile::encodeName(pattern);
        if (::mkdtemp(name.data()) == nullptr) {
            error_ = errno;
            return;
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error_ = errno;
            // Gone already: a sweep took it.
            if (error_ == ENOENT) continue;
            ::rmdir(name.constData());
            return;
        }
        // Where the file system takes no lock, the folder serves unlocked: no sweep
        // removes a folder whose lock it cannot take either.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool takenBySweep = !locked && errno == EWOULDBLOCK;
        struct stat st {};
        if (!takenBySweep && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            path_ = QFile::decodeName(name);
            fd_ = fd;
            error_ = 0;
            return;
        }
        ::close(fd);
    }
    error_ = EBUSY;
}

TScratchFolder::~TScratchFolder() {
    if (fd_ < 0) return;
    const QFileInfo info(path_);
    const int parent =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0) {
        RemoveFolderAt(parent, QFile::encodeName(info.fileName()), fd_);
        ::close(parent);
    } else {
        EmptyFolder(fd_, 0);
    }
    // The lock goes last: no sweep meets the folder half removed.
    ::close(fd_);
}

QString TemporaryScratchPattern(const char* kind) {
    return QDir::tempPath() + QStringLiteral("/tervan-") + QLatin1String(kind) + QStringLiteral("-XXXXXX");
}

QString HiddenScratchPattern(const QString& folder, const char* kind) {
    return folder + QLatin1Char('/') + QString::fromLatin1(HiddenPrefix(kind)) + QStringLiteral("XXXXXX");
}

void RemoveLeftScratchFolders(const QString& folder, const char* kind) {
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const QByteArray prefix = HiddenPrefix(kind);
    for (const QByteArray& name : NamesIn(dir)) {
        if (!IsScratchName(name, prefix)) continue;
        // Never through a link; a folder in use is locked by the copy that uses it.
        const int fd =
            ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveFolderAt(dir, name, fd);
        ::close(fd);
    }
    ::close(dir);
}

std::unique_ptr<TScratchFolder> ScratchFolderFor(const QString& besideFolder, const char* kind,
                                                 QString* reason) {
    RemoveLeftScratchFolders(besideFolder, kind);
    const std::pair<QString, QString> places[] = {
        {QDir::tempPath(), TemporaryScratchPattern(kind)},
        {besideFolder, HiddenScratchPattern(besideFolder, kind)},
    };
    QStringList why;
    for (const auto& [folder, pattern] : places) {
        auto scratch = std::make_unique<TScratchFolder>(pattern);
        const int error = scratch->Made() ? DiskErrorAt(scratch->Path()) : scratch->Error();
        if (error == 0) return scratch;
        why << QDir::toNativeSeparators(folder) + QStringLiteral(": ") + SystemErrorText(error);
    }
    if (reason) *reason = why.join(QLatin1Char('\n'));
    return nullptr;
}

int OpenUnnamedFile(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
#ifdef O_TMPFILE
    const int unnamed = ::open(path.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
    // Only a file system that makes no unnamed file goes on to a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
#endif
    QByteArray name = path + "/.tervan~scratch-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    ::unlink(name.constData());
    return fd;
}

int DiskErrorAt(const QString& folder) {
    constexpr qint64 kNoRoom = 64 * 1024;
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < kNoRoom) return ENOSPC;
    const int fd = OpenUnnamedFile(folder);
    if (fd < 0) return errno;
    int error = WriteAndSync(fd, QByteArray(kNoRoom, '\0'));
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

int WriteFailureCauseAt(const QString& folder) {
    const int disk = DiskErrorAt(folder);
    return disk != 0 ? disk : EIO;
}

#include "model/replacedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "model/limitedstream.h"
#include "model/tsetjournal.h"

namespace {

// The permission bits a new file gets: the process's umask applied to rw-rw-rw-.
// Read from the process's status rather than set and reset, which would race with
// files made meanwhile on other threads.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return mode_t(0666 & ~std::strtol(line.c_str() + 6, nullptr, 8));
    return 0644;
}

// A rename is durable once the folder that holds the name is synced.
void SyncFolder(const QString& file) {
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

QString SidePrefix(const QString& fileName) { return QString::fromLatin1(SideNamePrefix(QFile::encodeName(fileName))); }

}  // namespace

// The mark of a file name in the names of what its writes leave beside it: 16 hex digits
// of the name's FNV-1a hash, so that nothing of the name (its dots, its extension) shows.
QByteArray SideNamePrefix(const QByteArray& fileName) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : fileName) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return ".tervan~" + QByteArray::number(qulonglong(h), 16).rightJustified(16, '0') + '~';
}

bool CopyFileInto(const std::string& source, FILE* to) {
    FILE* from = std::fopen(source.c_str(), "rb");
    if (from == nullptr) return false;
    std::vector<char> buf(std::size_t(64) * 1024);
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), from);
        if (n > 0 && std::fwrite(buf.data(), 1, n, to) != n) {
            ok = false;
            break;
        }
        if (n < buf.size()) break;
    }
    if (std::ferror(from)) ok = false;
    std::fclose(from);
    return ok && std::fflush(to) == 0;
}

int WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            return ENOSPC;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString NotAFileText(mode_t mode) {
    if (S_ISDIR(mode)) return QObject::tr("это папка, а не файл");
    return QObject::tr("это не обычный файл (устройство, канал или сокет)");
}

QString HiddenSideName(const QString& placed, const char* kind) {
    const QFileInfo info(placed);
    return info.absolutePath() + QLatin1Char('/') + SidePrefix(info.fileName()) + QStringLiteral("XXXXXX.") +
           QLatin1String(kind);
}

void RemoveLeftSideFiles(const QString& placed) {
    const QFileInfo info(placed);
    const QString prefix = SidePrefix(info.fileName());
    const QDir folder(info.absolutePath());
    const QStringList left =
        folder.entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
    // While a journal lies in the folder, an old file's second name may be the only copy
    // of it: the journal's next reader decides.
    const bool journaled = !left.isEmpty() && FolderHasSetJournals(info.absolutePath());
    for (const QString& name : left) {
        const bool temporary = name.endsWith(QLatin1String(".tmp"));
        if (!temporary && (journaled || !name.endsWith(QLatin1String(".old")))) continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        if (temporary)
            RemoveUnheldSideFile(path);
        else
            ::unlink(path.constData());
    }
}

void RemoveUnheldSideFile(const QByteArray& path, std::optional<uid_t> owner) {
    RemoveUnheldSideFileAt(AT_FDCWD, path, owner);
}

void RemoveUnheldSideFileAt(int folder, const QByteArray& name, std::optional<uid_t> owner) {
    // A writer keeps its side files locked while it lives.
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    struct stat named {};
    // What goes is the file looked at and locked, still under its name.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!owner || st.st_uid == *owner) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == st.st_dev && named.st_ino == st.st_ino)
        ::unlinkat(folder, name.constData(), 0);
    ::close(fd);
}

namespace {

// The file a write of `target` replaces: the one its symbolic link names, else `target`.
QString PlacedFile(const QString& target) {
    const QString canonical = QFileInfo(target).canonicalFilePath();
    return canonical.isEmpty() ? target : canonical;
}

}  // namespace

QString PlacedFolder(const QString& target) {
    return QFileInfo(PlacedFile(target)).absolutePath();
}

TReplacedFile::TReplacedFile(const QString& target, TWriteLimit limit)
    : target_(target), limit_(std::move(limit)), placed_(PlacedFile(target)) {}

TReplacedFile::~TReplacedFile() { Discard(); }

bool TReplacedFile::RefusedByFolder() const { return refused_; }

QString TReplacedFile::Reason() const { return error_ == 0 ? QString() : SystemErrorText(error_); }

bool TReplacedFile::Make() {
    Discard();
    error_ = 0;
    refused_ = false;
    RemoveLeftSideFiles(placed_);
    QByteArray pattern = QFile::encodeName(HiddenSideName(placed_, "tmp"));
    const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        refused_ = error_ == EACCES || error_ == EPERM || error_ == EROFS;
        return false;
    }
    // In use while this object lives: the next writer of the target leaves it alone.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    temp_ = QFile::decodeName(pattern);
    // The new file keeps the old one's permissions and, where the system lets it, its
    // owner (a new one those of any new file).
    struct stat st {};
    const bool existed = ::stat(QFile::encodeName(placed_).constData(), &st) == 0;
    if (existed) (void)::fchown(fd, st.st_uid, st.st_gid);
    ::fchmod(fd, existed ? (st.st_mode & 07777) : NewFileMode());
    fd_ = fd;
    return true;
}

FILE* TReplacedFile::Open() { return Make() ? OpenStream() : nullptr; }

FILE* TReplacedFile::OpenStream() {
    if (fd_ < 0) return nullptr;
    if (stream_) return stream_;
    const int own = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    stream_ = own < 0 ? nullptr : OpenLimitedStream(own, "w+", limit_ ? limit_ : FileWriteLimit(), &error_);
    if (!stream_) {
        if (error_ == 0) error_ = own < 0 ? errno : EIO;
        const int error = error_;
        Discard();
        error_ = error;
        return nullptr;
    }
    return stream_;
}

bool TReplacedFile::Commit() { return Finish() && Place(); }

bool TReplacedFile::Finish() {
    if (fd_ < 0) return false;
    // A write that failed on the way fails the whole file, even when its caller went on.
    bool ok = error_ == 0;
    if (stream_) {
        ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && error_ == 0 && ok;
        if (std::fclose(stream_) != 0) ok = false;
        stream_ = nullptr;
    }
    if (ok && ::fsync(fd_) != 0) {
        error_ = errno;
        ok = false;
    }
    if (!ok) {
        if (error_ == 0) error_ = EIO;
        const int error = error_;
        Discard();
        error_ = error;
    }
    return ok;
}

bool TReplacedFile::Place() {
    if (stream_ || temp_.isEmpty()) return false;
    const bool ok = std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(placed_).constData()) == 0;
    if (!ok) {
        error_ = errno != 0 ? errno : EIO;
        ::unlink(QFile::encodeName(temp_).constData());
    } else {
        SyncFolder(placed_);
    }
    temp_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return ok;
}

void TReplacedFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ReplaceFileWith(const QString& target, const QByteArray& bytes, QString* reason, bool* refusedByFolder) {
    TReplacedFile file(target);
    FILE* f = file.Open();
    bool ok = f != nullptr;
    if (ok && !bytes.isEmpty()) ok = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f) == std::size_t(bytes.size());
    if (ok) ok = file.Commit();
    if (refusedByFolder) *refusedByFolder = file.RefusedByFolder();
    if (!ok) {
        if (reason) *reason = file.Reason().isEmpty() ? SystemErrorText(EIO) : file.Reason();
        file.Discard();
    }
    return ok;
}

#include "model/replacedfile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "model/limitedstream.h"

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

}  // namespace

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

TReplacedFile::TReplacedFile(const QString& target, TWriteLimit limit) : target_(target), limit_(std::move(limit)) {
    const QString canonical = QFileInfo(target).canonicalFilePath();
    placed_ = canonical.isEmpty() ? target : canonical;
}

TReplacedFile::~TReplacedFile() { Discard(); }

bool TReplacedFile::RefusedByFolder() const { return refused_; }

QString TReplacedFile::Reason() const { return error_ == 0 ? QString() : SystemErrorText(error_); }

FILE* TReplacedFile::Open() {
    Discard();
    error_ = 0;
    refused_ = false;
    const QFileInfo info(placed_);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + "/" + info.fileName() + "-XXXXXX.tmp");
    const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        refused_ = error_ == EACCES || error_ == EPERM || error_ == EROFS;
        return nullptr;
    }
    temp_ = QFile::decodeName(pattern);
    // The new file keeps the old one's permissions and, where the system lets it, its
    // owner (a new one those of any new file).
    struct stat st {};
    const bool existed = ::stat(QFile::encodeName(placed_).constData(), &st) == 0;
    if (existed) (void)::fchown(fd, st.st_uid, st.st_gid);
    ::fchmod(fd, existed ? (st.st_mode & 07777) : NewFileMode());
    stream_ = OpenLimitedStream(fd, "w+", limit_ ? limit_ : FileWriteLimit(), &error_);
    if (!stream_) {
        if (error_ == 0) error_ = EIO;
        ::unlink(pattern.constData());
        temp_.clear();
        return nullptr;
    }
    fd_ = fd;
    return stream_;
}

bool TReplacedFile::Commit() { return Finish() && Place(); }

bool TReplacedFile::Finish() {
    if (!stream_) return false;
    // A write that failed on the way fails the whole file, even when its caller went on.
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && error_ == 0;
    if (ok && ::fsync(fd_) != 0) {
        error_ = errno;
        ok = false;
    }
    if (std::fclose(stream_) != 0) ok = false;
    stream_ = nullptr;
    fd_ = -1;
    if (!ok) {
        if (error_ == 0) error_ = EIO;
        ::unlink(QFile::encodeName(temp_).constData());
        temp_.clear();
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
    return ok;
}

void TReplacedFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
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

#include "regions/tpassportfile.h"

#include "model/limitedstream.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The permission bits a new file gets: the process's umask applied to rw-rw-rw-.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return mode_t(0666 & ~std::strtol(line.c_str() + 6, nullptr, 8));
    }
    return 0644;
}

// The limit a test set for passports written without one of their own.
long long g_testWriteLimit = -1;

}  // namespace

void SetPassportWriteLimitForTest(long long limit) {
    g_testWriteLimit = limit;
}

TPassportFile::TPassportFile(const QString& target, long long writeLimit)
    : target_(target), limit_(writeLimit >= 0 ? writeLimit : g_testWriteLimit) {}

TPassportFile::~TPassportFile() {
    Discard();
}

QString TPassportFile::Reason() const {
    return error_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error_));
}

FILE* TPassportFile::Open() {
    Discard();
    error_ = 0;
    const QFileInfo info(target_);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + "/" + info.fileName() + "-XXXXXX.tmp");
    const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return nullptr;
    }
    temp_ = QFile::decodeName(pattern);
    // The new passport keeps the old one's permissions (a new one those of any new file).
    struct stat st {};
    const mode_t mode =
        ::stat(QFile::encodeName(target_).constData(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    ::fchmod(fd, mode);

    stream_ = OpenLimitedStream(fd, "w+", limit_ >= 0 ? FailAfterBytes(limit_) : TWriteLimit(), &error_);
    if (!stream_) {
        ::unlink(pattern.constData());
        temp_.clear();
        return nullptr;
    }
    fd_ = fd;
    return stream_;
}

bool TPassportFile::CopyFrom(FILE* source) {
    if (!stream_ || !source || std::fseek(source, 0, SEEK_SET) != 0) {
        if (source && error_ == 0) error_ = errno ? errno : EIO;
        return false;
    }
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), source);
        if (n > 0 && std::fwrite(buf.data(), 1, n, stream_) != n) {
            if (error_ == 0) error_ = EIO;
            return false;
        }
        if (n < buf.size()) break;
    }
    if (std::ferror(source)) {
        if (error_ == 0) error_ = EIO;
        return false;
    }
    return std::fflush(stream_) == 0;
}

bool TPassportFile::Commit() {
    if (!stream_) return false;
    // A write that failed on the way fails the whole passport, even when its caller
    // went on.
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && error_ == 0;
    if (ok && ::fsync(fd_) != 0) {
        error_ = errno;
        ok = false;
    }
    if (std::fclose(stream_) != 0) ok = false;
    stream_ = nullptr;
    fd_ = -1;
    if (ok &&
        std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0) {
        error_ = errno;
        ok = false;
    }
    if (!ok) {
        if (error_ == 0) error_ = EIO;
        ::unlink(QFile::encodeName(temp_).constData());
    }
    temp_.clear();
    return ok;
}

void TPassportFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
}

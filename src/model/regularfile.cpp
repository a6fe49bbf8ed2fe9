/*
 * Opens and reads files only after checking that they are regular ones. The descriptor form of
 * OpenRegularFile does the checking; the stream, QFile, check and whole-read forms go through it
 * and differ in what they do with the descriptor. A refused open passes through Refuse or
 * RefuseNotAFile, which fill the caller's TOpenRefusal and set errno.
 */
#include "model/regularfile.h"

#include <QFile>
#include <QObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/replacedfile.h"

namespace {

// Why a file could not be looked at or opened, in the user's words.
QString OpenFailureText(int error) {
    if (error == ENOENT || error == ENOTDIR) return QObject::tr("файл не найден");
    if (error == EACCES || error == EPERM) return QObject::tr("нет прав на чтение файла");
    return SystemErrorText(error != 0 ? error : EIO);
}

QString TooLargeText(qint64 maxBytes) {
    // The shift divides by 1048576 and rounds down, so a limit of 1572864 bytes is shown as 1.
    return QObject::tr("файл слишком велик (больше %1 МБ)").arg(maxBytes >> 20);
}

int Refuse(TOpenRefusal* refusal, int error) {
    if (refusal) {
        refusal->why = OpenFailureText(error);
        refusal->error = error;
        refusal->missing = error == ENOENT || error == ENOTDIR;
        refusal->notAFile = false;
    }
    // Set last, since building the text above may change errno; the -1 lets a caller return this
    // call's result as its own.
    errno = error;
    return -1;
}

int RefuseNotAFile(TOpenRefusal* refusal, mode_t mode) {
    const int error = S_ISDIR(mode) ? EISDIR : EINVAL;
    if (refusal) {
        refusal->why = NotAFileText(mode);
        refusal->error = error;
        refusal->missing = false;
        refusal->notAFile = true;
    }
    errno = error;
    return -1;
}

}  // namespace

int OpenRegularFile(const QByteArray& path, int flags, TOpenRefusal* refusal) {
    if (refusal) *refusal = TOpenRefusal();
    if (path.isEmpty()) return Refuse(refusal, ENOENT);
    // Only the access mode is taken from `flags`: O_WRONLY becomes O_RDONLY, and bits such as
    // O_CREAT or O_TRUNC are dropped, so opening never creates or empties a file.
    const int access = (flags & O_ACCMODE) == O_RDWR ? O_RDWR : O_RDONLY;
    // Looked at before it is opened: a device is not opened at all, and a pipe not waited on.
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return Refuse(refusal, errno);
    if (!S_ISREG(st.st_mode)) return RefuseNotAFile(refusal, st.st_mode);
    const int fd = ::open(path.constData(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Refuse(refusal, errno);
    // What was opened is looked at again: something else may have come in its place.
    if (::fstat(fd, &st) != 0) {
        // Kept before close(), which may overwrite errno.
        const int error = errno;
        ::close(fd);
        return Refuse(refusal, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return RefuseNotAFile(refusal, st.st_mode);
    }
    // A regular file is read as ever: its reads and writes wait for the disk.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return Refuse(refusal, error);
    }
    return fd;
}

FILE* OpenRegularStream(const QByteArray& path, const char* mode, TOpenRefusal* refusal) {
    int flags = -1;
    if (mode && std::strcmp(mode, "rb") == 0) flags = O_RDONLY;
    if (mode && std::strcmp(mode, "r+b") == 0) flags = O_RDWR;
    // The modes are compared as exact strings, so "rb+" is refused although stdio takes it for
    // "r+b".
    if (flags < 0) {
        Refuse(refusal, EINVAL);
        return nullptr;
    }
    const int fd = OpenRegularFile(path, flags, refusal);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor and fclose() closes it; on failure it is still
    // ours to close.
    FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        const int error = errno;
        ::close(fd);
        Refuse(refusal, error);
    }
    return f;
}

bool OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, TOpenRefusal* refusal) {
    file.close();
    // ReadWrite contains the WriteOnly bit, so one test tells both writing modes from ReadOnly.
    const int fd = OpenRegularFile(QFile::encodeName(path),
                                   mode.testFlag(QIODevice::WriteOnly) ? O_RDWR : O_RDONLY, refusal);
    if (fd < 0) return false;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Refuse(refusal, EIO);
        return false;
    }
    return true;
}

bool CheckRegularFile(const QString& path, TOpenRefusal* refusal) {
    const int fd = OpenRegularFile(QFile::encodeName(path), O_RDONLY, refusal);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

QString ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* missing) {
    if (bytes) bytes->clear();
    if (missing) *missing = false;
    TOpenRefusal refusal;
    const int fd = OpenRegularFile(QFile::encodeName(path), O_RDONLY, &refusal);
    if (fd < 0) {
        if (missing) *missing = refusal.missing;
        return refusal.why;
    }
    QString why;
    struct stat st {};
    // A file already over the limit is refused here before any of it is read.
    if (::fstat(fd, &st) != 0)
        why = OpenFailureText(errno);
    else if (st.st_size > maxBytes)
        why = TooLargeText(maxBytes);
    QByteArray read;
    char buf[65536];
    // Without `bytes` the loop is skipped: only the opening and the size are tested.
    while (bytes && why.isEmpty()) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal has taken nothing and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = OpenFailureText(errno);
        } else if (n == 0) {
            // The limit itself is allowed: with maxBytes 100000, chunks of 65536 and 34464 bytes
            // pass, and one byte more is refused.
            break;
        } else if (read.size() + n > maxBytes) {
            why = TooLargeText(maxBytes);  // it grew while read
        } else {
            read.append(buf, qsizetype(n));
        }
    }
    ::close(fd);
    // Handed over only after a complete read, so a failure midway leaves *bytes empty, not cut
    // short.
    if (why.isEmpty() && bytes) *bytes = read;
    return why;
}

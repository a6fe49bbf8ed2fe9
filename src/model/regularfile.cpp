#include "model/regularfile.h"

#include <QFile>
#include <QObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/replacedfile.h"

namespace {

// Why a file could not be looked at or opened, in the user's words.
QString OpenFailureText(int error) {
    if (error == ENOENT || error == ENOTDIR) return QObject::tr("файл не найден");
    if (error == EACCES || error == EPERM) return QObject::tr("нет прав на чтение файла");
    return SystemErrorText(error != 0 ? error : EIO);
}

QString TooLargeText(qint64 maxBytes) {
    return QObject::tr("файл слишком велик (больше %1 МБ)").arg(maxBytes >> 20);
}

}  // namespace

QString ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* missing) {
    if (bytes) bytes->clear();
    if (missing) *missing = false;
    const QByteArray name = QFile::encodeName(path);
    auto notThere = [missing](int error) {
        if (missing) *missing = error == ENOENT || error == ENOTDIR;
        return OpenFailureText(error);
    };
    if (name.isEmpty()) return notThere(ENOENT);
    // Looked at before it is opened: a device is not opened at all, and a pipe not waited on.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) return notThere(errno);
    if (!S_ISREG(st.st_mode)) return NotAFileText(st.st_mode);
    if (st.st_size > maxBytes) return TooLargeText(maxBytes);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return notThere(errno);
    QString why;
    // What was opened is looked at again: something else may have come in its place.
    if (::fstat(fd, &st) != 0)
        why = OpenFailureText(errno);
    else if (!S_ISREG(st.st_mode))
        why = NotAFileText(st.st_mode);
    else if (st.st_size > maxBytes)
        why = TooLargeText(maxBytes);
    QByteArray read;
    char buf[65536];
    while (bytes && why.isEmpty()) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = OpenFailureText(errno);
        } else if (n == 0) {
            break;
        } else if (read.size() + n > maxBytes) {
            why = TooLargeText(maxBytes);  // it grew while read
        } else {
            read.append(buf, qsizetype(n));
        }
    }
    ::close(fd);
    if (why.isEmpty() && bytes) *bytes = read;
    return why;
}

#include "model/regionreport.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/limitedstream.h"
#include "model/replacedfile.h"

RegionReport::RegionReport(const QString& folder) : path_(folder + "/report_load.txt") {
    // Opened without waiting, and only as a regular file: a pipe at the report's name
    // would keep the load (and a start that restores the map) waiting for a reader for
    // ever. What lies there and is no file is a report that does not open.
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return;
    struct stat st {};
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    file_ = OpenLimitedStream(fd, "a", FileWriteLimit(), &error_);
    // A line is one write: nothing stays behind in a buffer to be written later, after
    // a line that failed.
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
}

RegionReport::~RegionReport() { Close(); }

void RegionReport::Line(const QString& line) {
    if (!file_ || failed_) return;
    const QByteArray bytes = (line + '\n').toUtf8();
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file_) != std::size_t(bytes.size()) ||
        std::fflush(file_) != 0) {
        failed_ = true;
        if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    }
}

void RegionReport::Close() {
    if (!file_) return;
    if (std::fclose(file_) != 0 && !failed_) {
        failed_ = true;
        if (error_ == 0) error_ = EIO;
    }
    file_ = nullptr;
}

QString RegionReport::Reason() const { return failed_ ? SystemErrorText(error_ != 0 ? error_ : EIO) : QString(); }

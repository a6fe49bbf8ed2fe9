#pragma once
// A small disk of a test's own: a tmpfs of a few hundred kilobytes mounted at a folder
// (a new one in the system's temporary folder, or a folder the test names, whose files it
// then hides), filled up when the test says so, unmounted when it goes. The tests run as
// root, who may mount one; a test whose disk could not be mounted fails.
//
// And the system's temporary folder (TMPDIR) moved to another folder while an object
// lives, as a user whose /tmp is another disk starts the program.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace smalldisk {

class SmallDisk {
public:
    static constexpr long kBytes = 512 * 1024;

    // A disk of `bytes` at a new folder of the system's temporary folder.
    explicit SmallDisk(long bytes = kBytes) : bytes_(bytes) {
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tervan-small-disk-XXXXXX"));
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = QStringLiteral("mkdtemp: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        path_ = QFile::decodeName(pattern);
        made_ = true;
        Mount();
    }
    // Over the folder `folder`, whose own files it hides while it lives.
    explicit SmallDisk(const QString& folder, long bytes = kBytes) : path_(folder), bytes_(bytes) { Mount(); }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
        if (made_) ::rmdir(QFile::encodeName(path_).constData());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Why it is not mounted.
    const QString& Error() const { return error_; }
    const QString& Path() const { return path_; }

    // Writes the file "fill" until the disk takes no more: true once a write met ENOSPC.
    bool Fill() {
        const QByteArray fill = QFile::encodeName(path_ + QStringLiteral("/fill"));
        const int fd = ::open(fill.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::vector<char> block(4096, 'f');
        bool full = false;
        // Block by block, then byte by byte: not a byte of room left.
        for (size_t size : {block.size(), size_t(1)}) {
            for (;;) {
                const ssize_t n = ::write(fd, block.data(), size);
                if (n > 0) continue;
                full = n < 0 && errno == ENOSPC;
                break;
            }
        }
        ::close(fd);
        return full;
    }

    // The names the folder holds, hidden ones and folders too.
    QStringList Names() const {
        return QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
    }

private:
    void Mount() {
        const QByteArray options = "size=" + QByteArray::number(qlonglong(bytes_)) + ",mode=0755";
        if (::mount("tervan-test", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            error_ = QStringLiteral("mount tmpfs at ") + path_ + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }

    QString path_;
    long bytes_;
    QString error_;
    bool made_ = false;
    bool mounted_ = false;
};

// TMPDIR names `folder` while this lives; then what it named before (or nothing).
class TemporaryFolderAt {
public:
    explicit TemporaryFolderAt(const QString& folder) : had_(qEnvironmentVariableIsSet("TMPDIR")) {
        if (had_) was_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderAt() {
        if (had_)
            qputenv("TMPDIR", was_);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

private:
    bool had_;
    QByteArray was_;
};

}  // namespace smalldisk

#pragma once
// A small disk of a test's own: a tmpfs of a few hundred kilobytes mounted at a folder
// (a new one in the system's temporary folder, or a folder the test names, whose files it
// then hides), filled up or made read-only when the test says so, unmounted when it goes.
// The tests run as root, who may mount one; a test whose disk could not be mounted fails.
//
// And the system's temporary folder (TMPDIR) moved to another folder while an object
// lives, as a user whose /tmp is another disk starts the program; or /tmp itself full,
// for a test run in a process of its own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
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
    bool Fill() { return FillFolder(path_); }

    // The disk made read-only, its files kept: true when it is.
    bool MakeReadOnly() {
        return mounted_ && ::mount(nullptr, QFile::encodeName(path_).constData(), nullptr,
                                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    // Writes the file "fill" of `folder` until its disk takes no more: true once a write
    // met ENOSPC.
    static bool FillFolder(const QString& folder) {
        const QByteArray fill = QFile::encodeName(folder + QStringLiteral("/fill"));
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

// The system's own temporary folder, /tmp, on a small disk that filled up, for the calling
// thread and every thread it starts from then on: a mount namespace of their own, whose
// mounts stay out of the machine's. What the C library puts in /tmp whatever TMPDIR says
// (tmpfile) meets a full disk there. The thread does not come back to the machine's
// namespace: for a test run in a child process of its own. What lay in /tmp is hidden
// meanwhile, so the test's files lie in a folder TMPDIR names elsewhere.
class FullSystemTemporaryFolder {
public:
    FullSystemTemporaryFolder() {
        if (::unshare(CLONE_NEWNS) != 0) {
            error_ = Failed("unshare");
            return;
        }
        // Nothing mounted here reaches the machine's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            error_ = Failed("mount --make-rprivate /");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(qlonglong(SmallDisk::kBytes)) + ",mode=1777";
        if (::mount("tervan-test", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            error_ = Failed("mount tmpfs at /tmp");
            return;
        }
        mounted_ = true;
        if (!SmallDisk::FillFolder(QStringLiteral("/tmp"))) error_ = QStringLiteral("/tmp not filled");
    }
    ~FullSystemTemporaryFolder() {
        if (mounted_) ::umount2("/tmp", MNT_DETACH);
    }
    FullSystemTemporaryFolder(const FullSystemTemporaryFolder&) = delete;
    FullSystemTemporaryFolder& operator=(const FullSystemTemporaryFolder&) = delete;

    bool Full() const { return mounted_ && error_.isEmpty(); }
    const QString& Error() const { return error_; }

private:
    static QString Failed(const char* what) {
        return QString::fromLatin1(what) + QStringLiteral(": ") +
               QString::fromLocal8Bit(std::strerror(errno));
    }

    QString error_;
    bool mounted_ = false;
};

}  // namespace smalldisk

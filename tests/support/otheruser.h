#pragma once
// Other accounts of the machine, for the tests of what one user's program does with what
// another user left in a folder both can write. The tests run as root: a child process
// takes another account to leave files there, or to run a second copy of the program as
// a user who is not the administrator (who may rename anything even in a folder with the
// sticky bit).

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/replacedfile.h"
#include "model/tsetjournal.h"

namespace otheruser {

// Accounts nobody on the machine has (each its group of the same number): another user
// who leaves files, and a user of the program who is not the administrator.
constexpr uid_t kOther = 54321;
constexpr uid_t kUser = 54322;

// Whether this process may take other accounts.
inline bool CanTakeOtherAccounts() {
    return ::geteuid() == 0;
}

// Takes the account `uid` in this process: its group, no other groups.
inline bool TakeAccount(uid_t uid) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid_t(uid)) == 0 && ::setuid(uid) == 0;
}

// A file another user leaves: `bytes` with the permissions `mode`, or a symbolic link to
// `linkTo`.
struct Planted {
    Planted(std::string path, std::string bytes, mode_t mode = 0644)
        : path(std::move(path)), bytes(std::move(bytes)), mode(mode) {}
    static Planted Link(std::string path, std::string linkTo) {
        Planted link(std::move(path), std::string());
        link.linkTo = std::move(linkTo);
        return link;
    }
    std::string path;
    std::string bytes;
    mode_t mode;
    std::string linkTo;
};

// Makes `files` as the user `uid`, in a child process of that account, none over anything
// there: true when each was made.
inline bool PlantAs(uid_t uid, const std::vector<Planted>& files) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // System calls alone from here: another thread of the parent may hold any lock.
        if (!TakeAccount(uid)) ::_exit(2);
        for (const Planted& f : files) {
            if (!f.linkTo.empty()) {
                if (::symlink(f.linkTo.c_str(), f.path.c_str()) != 0) ::_exit(3);
                continue;
            }
            const int fd = ::open(f.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) ::_exit(4);
            for (std::size_t done = 0; done < f.bytes.size();) {
                const ssize_t n = ::write(fd, f.bytes.data() + done, f.bytes.size() - done);
                if (n <= 0) ::_exit(5);
                done += std::size_t(n);
            }
            if (::fchmod(fd, f.mode) != 0 || ::close(fd) != 0) ::_exit(6);
        }
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The name a write gives a side file of `file` (a temporary "tmp", an old file's second
// name "old"), with the unique part `unique` (six letters).
inline std::string SideName(const std::string& file, const char* unique, const char* kind) {
    return (SideNamePrefix(QByteArray::fromStdString(file)) + unique + '.' + kind).toStdString();
}

// A journal of a cut write of the set or group led by `lead` in `folder`, under the name a
// writer gives it (".jnl"): it says, for each of `files`, that the write put
// what lies there now in place, over the old file kept under the second name given (none:
// there was no old file).
inline Planted CutWriteJournal(const std::string& folder, TSetJournal::Kind kind, const std::string& lead,
                               const std::vector<std::pair<std::string, std::string>>& files,
                               mode_t mode = 0644) {
    TSetJournal journal;
    journal.kind = kind;
    journal.lead = QByteArray::fromStdString(lead);
    for (const auto& [final, kept] : files) {
        TSetJournal::Entry e;
        e.final = QByteArray::fromStdString(final);
        e.temp = QByteArray::fromStdString(SideName(final, "ghijkl", "tmp"));
        e.kept = QByteArray::fromStdString(kept);
        struct stat st {};
        // A file not there: an inode the write's own file would have had.
        if (::lstat((folder + "/" + final).c_str(), &st) == 0)
            NoteNewFile(&e, st);
        else
            e.newInode = 7;
        journal.entries.push_back(e);
    }
    const QByteArray pattern = SetJournalPattern(QString::fromStdString(folder), journal.lead);
    const std::string path = pattern.left(pattern.size() - 10).toStdString() + "zzzzzz.jnl";
    return Planted(path, EncodeSetJournal(journal).toStdString(), mode);
}

// A copy of the program `program` that every account can start: the checkout, and the
// build in it, may lie in a folder only its own user can enter (root's home, a folder made
// by mktemp -d), which another account cannot pass through to reach the program. Made
// once per test program, in a folder of its own in the system's temporary folder (which
// the tests' shared folders lie in too), readable and runnable by all; removed when the
// test program ends. The programs the tests run this way load only system libraries.
// Empty when the copy could not be made.
inline QString ProgramForOtherAccounts(const QString& program) {
    struct Copies {
        std::string folder;
        std::vector<std::pair<QString, QString>> made;
        ~Copies() {
            if (folder.empty()) return;
            for (const auto& [from, to] : made) ::unlink(QFile::encodeName(to).constData());
            ::rmdir(folder.c_str());
        }
    };
    static Copies copies;
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    for (const auto& [from, to] : copies.made)
        if (from == program) return to;
    if (copies.folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tervan_programs_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return QString();
        copies.folder = pattern;
        if (::chmod(copies.folder.c_str(), 0755) != 0) return QString();
    }
    QFile source(program);
    if (!source.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError || bytes.isEmpty()) return QString();
    const QString copy = QFile::decodeName(QByteArray::fromStdString(copies.folder)) + QLatin1Char('/') +
                         QString::number(copies.made.size()) + QLatin1Char('_') + QFileInfo(program).fileName();
    const int fd = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0) return QString();
    bool whole = true;
    for (qsizetype done = 0; whole && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        whole = n > 0;
        done += whole ? qsizetype(n) : 0;
    }
    whole = ::fchmod(fd, 0755) == 0 && whole;
    whole = ::close(fd) == 0 && whole;
    copies.made.emplace_back(program, copy);
    return whole ? copy : QString();
}

// `process` runs as the user `uid`, its program started from a copy that account can
// reach (ProgramForOtherAccounts): set the program before.
inline void RunAs(QProcess& process, uid_t uid) {
    process.setProgram(ProgramForOtherAccounts(process.program()));
    process.setChildProcessModifier([uid] {
        if (!TakeAccount(uid)) ::_exit(127);
    });
}

// A child process of the user `uid` that swaps the names `a` and `b` (renameat2 with
// RENAME_EXCHANGE: a folder and a symbolic link, say) over and over, as fast as it can,
// while it is let (Start); Pause stops it with each name as it was before Start.
class Swapper {
public:
    Swapper(uid_t uid, std::string a, std::string b) {
        void* shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return;
        shared_ = new (shared) Shared;
        std::fflush(nullptr);
        child_ = ::fork();
        if (child_ != 0) return;
        // System calls and lock-free atomics alone from here.
        if (!TakeAccount(uid)) ::_exit(2);
        long swaps = 0;  // odd: the names lie swapped
        for (;;) {
            if (shared_->go.load()) {
                if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
                    ++swaps;
                    shared_->swapping.store(1);
                }
            } else if (swaps % 2 != 0) {
                if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
            } else {
                shared_->swapping.store(0);
                const struct timespec pause {0, 20000};
                ::nanosleep(&pause, nullptr);
            }
        }
    }
    ~Swapper() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
        if (shared_ != nullptr) ::munmap(shared_, sizeof(Shared));
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    // Lets it swap: true once it has made its first swap.
    bool Start() {
        if (child_ <= 0) return false;
        shared_->go.store(1);
        return Until(1);
    }
    // Stops it: true once the names are back as they were.
    bool Pause() {
        if (child_ <= 0) return false;
        shared_->go.store(0);
        return Until(0);
    }

private:
    struct Shared {
        std::atomic<int> go{0};        // the test lets it swap
        std::atomic<int> swapping{0};  // it has swapped since it was let; 0 once the names are back
    };
    static_assert(std::atomic<int>::is_always_lock_free);

    bool Until(int swapping) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (shared_->swapping.load() != swapping) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::yield();
        }
        return true;
    }

    Shared* shared_ = nullptr;
    pid_t child_ = -1;
};

}  // namespace otheruser

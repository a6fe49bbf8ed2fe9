#include "model/tsetjournal.h"

#include <QFile>
#include <QObject>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/replacedfile.h"
#include "model/tsethold.h"

namespace {

constexpr char kMagic1[8] = {'T', 'V', 'S', 'E', 'T', 'J', '0', '1'};
constexpr char kMagic2[8] = {'T', 'V', 'S', 'E', 'T', 'J', '0', '2'};
// The magic, the whole length, the count of files (and in version 2 the kind); the check
// sum at the end.
constexpr int kHeadBytes = 8 + 4 + 2;
constexpr int kSumBytes = 8;
constexpr int kNameMax = 255;
// The unique part mkstemps and the writer's second names put in a name.
constexpr int kUniqueChars = 6;

uint64_t CheckSum(const char* data, qsizetype n) {
    uint64_t h = 1469598103934665603ull;
    for (qsizetype i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

void PutName(QByteArray& out, const QByteArray& name) {
    unsigned char n[2];
    bytecodec::PutU16(n, uint16_t(name.size()));
    out.append(reinterpret_cast<const char*>(n), 2);
    out.append(name);
}

// Reads fields one after another from bytes, every read checked against what is there.
class Reader {
public:
    explicit Reader(const QByteArray& bytes, qsizetype end) : bytes_(bytes), end_(end) {}
    bool U16(uint16_t* v) {
        if (end_ - pos_ < 2) return false;
        *v = bytecodec::GetU16(Data());
        pos_ += 2;
        return true;
    }
    bool U8(uint8_t* v) {
        if (end_ - pos_ < 1) return false;
        *v = *Data();
        pos_ += 1;
        return true;
    }
    bool U64(uint64_t* v) {
        if (end_ - pos_ < 8) return false;
        *v = bytecodec::GetU64(Data());
        pos_ += 8;
        return true;
    }
    bool Name(QByteArray* name) {
        uint16_t n = 0;
        if (!U16(&n) || n > kNameMax || end_ - pos_ < n) return false;
        *name = bytes_.mid(pos_, n);
        pos_ += n;
        return true;
    }
    qsizetype Pos() const { return pos_; }
    void Skip(qsizetype n) { pos_ += n; }

private:
    const unsigned char* Data() const {
        return reinterpret_cast<const unsigned char*>(bytes_.constData()) + pos_;
    }
    const QByteArray& bytes_;
    qsizetype end_;
    qsizetype pos_ = 0;
};

bool IsAscii(const QByteArray& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

QByteArray Lower(const QByteArray& name) {
    if (IsAscii(name)) return name.toLower();
    return QFile::encodeName(QFile::decodeName(name).toLower());
}

bool SameIgnoringCase(const QByteArray& a, const QByteArray& b) {
    if (a == b) return true;
    if (IsAscii(a) && IsAscii(b)) return a.compare(b, Qt::CaseInsensitive) == 0;
    return QFile::decodeName(a).compare(QFile::decodeName(b), Qt::CaseInsensitive) == 0;
}

// A name of one file in a folder: no folder in it, not the folder itself or its parent.
bool IsPlainName(const QByteArray& name) {
    return !name.isEmpty() && name.size() <= kNameMax && !name.contains('/') && !name.contains('\0') &&
           name != "." && name != "..";
}

bool IsUniqueChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// `name` is "<prefix>" + the unique part + `suffix`.
bool HasSideShape(const QByteArray& name, const QByteArray& prefix, const char* suffix) {
    const QByteArray tail(suffix);
    if (name.size() != prefix.size() + kUniqueChars + tail.size()) return false;
    if (!name.startsWith(prefix) || !name.endsWith(tail)) return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + kUniqueChars; ++i)
        if (!IsUniqueChar(name[i])) return false;
    return true;
}

QByteArray Encoded(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray FolderBytes(const QString& folder) {
    QByteArray dir = Encoded(folder);
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

// The folder a recovery acts in, held open from its first look to its last step. Every
// look (fstatat, not through a link) and every step (unlinkat, renameat) goes through it
// by a plain name, so that what a step acts on lies in the folder that was looked at:
// another folder put under the same path meanwhile (a link to a folder of the user's
// swapped in for another user's) is never acted in.
class JournalFolder {
public:
    JournalFolder() = default;
    ~JournalFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    JournalFolder(const JournalFolder&) = delete;
    JournalFolder& operator=(const JournalFolder&) = delete;

    // Opens the folder `path` (a real path) names: 0, or the error number. Its last name
    // is not followed through a link, and what opens must be the folder the path named
    // when it was looked at first.
    int Open(const QString& path) {
        path_ = path;
        dir_ = FolderBytes(path);
        const QByteArray encoded = Encoded(path);
        struct stat named {};
        if (::lstat(encoded.constData(), &named) != 0) return errno != 0 ? errno : EIO;
        if (S_ISLNK(named.st_mode)) return ELOOP;
        if (!S_ISDIR(named.st_mode)) return ENOTDIR;
        int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A folder this user may enter but not list: nothing in it is found, but the
        // writer's own undo takes its steps there all the same.
        if (fd < 0 && errno == EACCES) fd = ::open(encoded.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return errno != 0 ? errno : EIO;
        fd_ = fd;
        if (::fstat(fd_, &held_) != 0) return Close(errno != 0 ? errno : EIO);
        if (held_.st_dev != named.st_dev || held_.st_ino != named.st_ino) return Close(ESTALE);
        return 0;
    }
    // 0 while the path names the folder held still; else why not: a link in its place,
    // the error of looking, or another folder there (ESTALE).
    int StillNamed() const {
        struct stat named {};
        if (::lstat(Encoded(path_).constData(), &named) != 0) return errno != 0 ? errno : EIO;
        if (S_ISLNK(named.st_mode)) return ELOOP;
        if (!S_ISDIR(named.st_mode) || named.st_dev != held_.st_dev || named.st_ino != held_.st_ino) return ESTALE;
        return 0;
    }

    const QString& Path() const { return path_; }
    int Fd() const { return fd_; }
    // The file `name` of the folder by its path, for the user and for the tests' seams.
    QByteArray PathOf(const QByteArray& name) const { return dir_ + name; }
    QString Text(const QByteArray& name) const { return QFile::decodeName(dir_ + name); }

    // Every name in the folder; none when it cannot be listed.
    std::vector<QByteArray> Names() const {
        std::vector<QByteArray> out;
        const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return out;
        DIR* d = ::fdopendir(fd);
        if (d == nullptr) {
            ::close(fd);
            return out;
        }
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..") out.push_back(name);
        }
        ::closedir(d);
        return out;
    }
    // What lies at `name`, not followed through a link.
    bool Look(const QByteArray& name, struct stat* st) const {
        return ::fstatat(fd_, name.constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // The file at `name` opened, not through a link: the descriptor, or -1 (errno).
    int OpenFile(const QByteArray& name, int flags) const {
        return ::openat(fd_, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    }
    // Each step: 0, or the error number.
    int Remove(const QByteArray& name) const { return Done(::unlinkat(fd_, name.constData(), 0)); }
    int Rename(const QByteArray& from, const QByteArray& to) const {
        return Done(::renameat(fd_, from.constData(), fd_, to.constData()));
    }
    int RenameNoReplace(const QByteArray& from, const QByteArray& to) const {
        return Done(::renameat2(fd_, from.constData(), fd_, to.constData(), RENAME_NOREPLACE));
    }
    // Names made and removed in it are on the disk.
    void Sync() const { (void)::fsync(fd_); }

private:
    static int Done(int result) { return result == 0 ? 0 : (errno != 0 ? errno : EIO); }
    int Close(int error) {
        ::close(fd_);
        fd_ = -1;
        return error;
    }

    QString path_;
    QByteArray dir_;
    int fd_ = -1;
    struct stat held_ {};
};

// Why the folder of a group could not be opened to act in, for the reading: nothing when
// there is no folder to look in or it may not be entered (no journal is found there, as
// none was before), else the error (a folder put in its place since its path was found).
TSetRecovery Unopened(const QString& folder, int error) {
    TSetRecovery r;
    if (error == ENOENT || error == ENOTDIR || error == EACCES) return r;
    r.error = error;
    r.file = folder;
    return r;
}

// The names in `folder` that start with `prefix`, have the unique part and end with
// one of `suffixes`.
std::vector<QByteArray> SideNames(const JournalFolder& folder, const QByteArray& prefix,
                                  std::initializer_list<const char*> suffixes) {
    std::vector<QByteArray> out;
    for (const QByteArray& name : folder.Names())
        for (const char* suffix : suffixes)
            if (HasSideShape(name, prefix, suffix)) {
                out.push_back(name);
                break;
            }
    return out;
}

// The journals of the group whose lead is `lead` in `folder`: being written (".jnt"),
// cut (".jnl") and done (".jnd").
std::vector<QByteArray> JournalsOf(const JournalFolder& folder, const QByteArray& lead) {
    return SideNames(folder, SideNamePrefix(Lower(lead)), {".jnl", ".jnd", ".jnt"});
}

// Those whose renames may have begun: what a reader must wait for or act on. A journal
// still being written tells of a write whose files are all as they were.
std::vector<QByteArray> ActiveJournalsOf(const JournalFolder& folder, const QByteArray& lead) {
    return SideNames(folder, SideNamePrefix(Lower(lead)), {".jnl", ".jnd"});
}

// The name of the file `name` in `folder` as it lies there, as a set's companion is
// found: the name itself when something lies there under it, else a name of the folder
// that matches it whatever the case of its letters, else the name.
QByteArray FoundIn(const JournalFolder& folder, const QByteArray& name) {
    struct stat st {};
    if (folder.Look(name, &st)) return name;
    for (const QByteArray& other : folder.Names())
        if (SameIgnoringCase(other, name)) return other;
    return name;
}

// The name of the member `letter` of the set whose records file is `records` (a name),
// as it lies in `folder`; empty for a name of no set.
QByteArray MemberIn(const JournalFolder& folder, const QByteArray& records, char letter) {
    const std::string name = CompanionName(records.toStdString(), letter);
    return name.empty() ? QByteArray() : FoundIn(folder, QByteArray::fromStdString(name));
}

// What a write whose journal was damaged on the disk left: its temporaries (their names
// in the folder). The old files' second names stay: no journal says whether they are
// the only copy.
std::vector<QByteArray> CutWriteTemporaries(const JournalFolder& folder, const QByteArray& lead,
                                            TSetJournal::Kind kind) {
    std::vector<QByteArray> names{lead};
    if (kind == TSetJournal::Kind::Set) {
        names.clear();
        for (const char letter : {'s', 'm', 'h', 'p'}) {
            const QByteArray member = MemberIn(folder, lead, letter);
            if (!member.isEmpty()) names.push_back(member);
        }
        names.push_back(lead.left(lead.lastIndexOf('.') + 1) + "txt");
    }
    std::vector<QByteArray> temps;
    for (const QByteArray& name : names)
        for (const QByteArray& temp : SideNames(folder, SideNamePrefix(name), {".tmp"}))
            temps.push_back(temp);
    return temps;
}

// Whether the journal's records file is the set's: the same name, or another name of the
// same file in the folder.
bool SameSet(const JournalFolder& folder, const QByteArray& journalRecords, const QByteArray& records) {
    if (journalRecords == records) return true;
    struct stat a {};
    struct stat b {};
    return folder.Look(journalRecords, &a) && folder.Look(records, &b) && S_ISREG(a.st_mode) &&
           S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray ReadJournal(int fd) {
    QByteArray bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buf, qsizetype(n));
        if (bytes.size() > kSetJournalMaxBytes) break;
    }
    return bytes;
}

// Whether the file at a final's name, as lstat found it, is the new file the write put
// there: the same inode, and in a version 2 journal the same device, size and
// modification time (a copy of the user's written into it in place changes them).
bool IsWritersOwn(const struct stat& f, const TSetJournal& journal, const TSetJournal::Entry& e) {
    if (!S_ISREG(f.st_mode) || uint64_t(f.st_ino) != e.newInode) return false;
    if (journal.version < 2) return true;
    TSetJournal::Entry now;
    NoteNewFile(&now, f);
    return now.newDevice == e.newDevice && now.newSize == e.newSize && now.newModifiedNs == e.newModifiedNs;
}

// The visible name an old file is kept under beside a final that is no longer the
// write's own: "<stem>_old<n>.<ext>" (n empty for 1), so that the old files of one set
// make a set of their own that opens.
QByteArray KeptBothName(const QByteArray& final, int n) {
    const qsizetype dot = final.lastIndexOf('.');
    const QByteArray mark = "_old" + (n > 1 ? QByteArray::number(n) : QByteArray());
    return dot > 0 ? final.left(dot) + mark + final.mid(dot) : final + mark;
}

// The user `uid` is, for the user: the name, else the number.
QString UserText(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (::getpwuid_r(uid, &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// Whose files acting on a journal may touch: any, for a journal of the user running the
// program (its write may have replaced files of other users); else only those of the
// journal's owner.
using JournalWriter = std::optional<uid_t>;

// Whether the file `name` of `folder`, as it lies now (not followed through a link), may
// be removed, replaced or moved for `writer`.
bool WritersFile(const JournalFolder& folder, const QByteArray& name, const JournalWriter& writer) {
    if (!writer) return true;
    struct stat st {};
    return folder.Look(name, &st) && S_ISREG(st.st_mode) && st.st_uid == *writer;
}

// Whether `name` in `folder` is a regular file owned by someone other than `writer`.
bool OthersFile(const JournalFolder& folder, const QByteArray& name, uid_t writer) {
    struct stat st {};
    return folder.Look(name, &st) && S_ISREG(st.st_mode) && st.st_uid != writer;
}

enum class JournalState { Written, Cut, Done };  // ".jnt", ".jnl", ".jnd"

// The first file that acting on `journal` in `state` would remove, replace or move and
// that is not `writer`'s (its name in the folder), or empty when there is none. It
// follows the decisions of UndoWrite and RemoveLeftovers file by file.
QByteArray FirstFileNotOf(const JournalFolder& folder, const TSetJournal& journal, JournalState state,
                          uid_t writer) {
    for (const TSetJournal::Entry& e : journal.entries) {
        if (OthersFile(folder, e.temp, writer)) return e.temp;
        if (state == JournalState::Written) continue;
        struct stat f {};
        const bool finalThere = folder.Look(e.final, &f);
        if (!e.kept.isEmpty()) {
            struct stat k {};
            if (!folder.Look(e.kept, &k) || !S_ISREG(k.st_mode)) continue;
            if (k.st_uid != writer) return e.kept;
            // Done: only the second name goes. Cut: the old file goes back over a final
            // that is the write's own, which is replaced.
            if (state == JournalState::Cut && finalThere && !(f.st_dev == k.st_dev && f.st_ino == k.st_ino) &&
                IsWritersOwn(f, journal, e) && f.st_uid != writer)
                return e.final;
        } else if (state == JournalState::Cut && finalThere && IsWritersOwn(f, journal, e) &&
                   f.st_uid != writer) {
            return e.final;
        }
    }
    return {};
}

// The undo of UndoSetWrite in `folder`, touching only `writer`'s files: each is looked at
// again at its step, so that a file put in the place of one meanwhile stops the undo
// there. *changed tells whether anything was changed before a failure.
int UndoWrite(const JournalFolder& folder, const TSetJournal& journal, const JournalWriter& writer, QString* file,
              TUndoneWrite* done, bool* changed) {
    *changed = false;
    // A folder on a medium the tests made read only takes no rename.
    if (!journal.entries.empty() &&
        InReadOnlyFolderForTest(folder.PathOf(journal.entries.front().final).toStdString())) {
        *file = folder.Text(journal.entries.front().final);
        return EROFS;
    }
    auto failed = [&](const QByteArray& name, int error) {
        *file = folder.Text(name);
        return error;
    };
    auto refused = [&](const QByteArray& name) { return failed(name, EPERM); };
    TUndoneWrite report;
    // The old files whose finals are no longer the write's own: kept beside them.
    std::vector<const TSetJournal::Entry*> keepBoth;
    // The old files back first, the new files put where there was none removed; the
    // temporaries only then, so that a cut undo is undone again from where it stopped.
    for (const TSetJournal::Entry& e : journal.entries) {
        struct stat f {};
        const bool finalThere = folder.Look(e.final, &f);
        if (!e.kept.isEmpty()) {
            struct stat k {};
            // Never made: the old file is at its name still.
            if (!folder.Look(e.kept, &k) || !S_ISREG(k.st_mode)) continue;
            if (finalThere && f.st_dev == k.st_dev && f.st_ino == k.st_ino) {
                // A second link, and the old file never left its name.
                if (!WritersFile(folder, e.kept, writer)) return refused(e.kept);
                if (folder.Remove(e.kept) == 0) *changed = true;
                continue;
            }
            if (finalThere && !IsWritersOwn(f, journal, e)) {
                keepBoth.push_back(&e);
                continue;
            }
            if (!WritersFile(folder, e.kept, writer)) return refused(e.kept);
            if (writer && folder.Look(e.final, &f) && !WritersFile(folder, e.final, writer)) return refused(e.final);
            if (const int error = folder.Rename(e.kept, e.final)) return failed(e.final, error);
            *changed = true;
            report.restored << folder.Text(e.final);
        } else if (finalThere && IsWritersOwn(f, journal, e)) {
            if (!WritersFile(folder, e.final, writer)) return refused(e.final);
            if (const int error = folder.Remove(e.final)) return failed(e.final, error);
            *changed = true;
            report.removed << folder.Text(e.final);
        }
    }
    // One number for the whole group where it can be, so the old files of a set make one
    // set again.
    int n = 1;
    for (bool free = false; !keepBoth.empty() && !free && n < 1000; n += free ? 0 : 1) {
        free = true;
        for (const TSetJournal::Entry* e : keepBoth) {
            struct stat st {};
            if (folder.Look(KeptBothName(e->final, n), &st)) free = false;
        }
    }
    for (const TSetJournal::Entry* e : keepBoth) {
        if (!WritersFile(folder, e->kept, writer)) return refused(e->kept);
        // A file of another user's under the old file's second name is told as his.
        struct stat k {};
        const QString owner =
            folder.Look(e->kept, &k) && k.st_uid != ::geteuid() ? UserText(k.st_uid) : QString();
        int error = EEXIST;
        QByteArray name;
        for (int m = n; error == EEXIST && m < n + 1000; ++m) {
            name = KeptBothName(e->final, m);
            error = folder.RenameNoReplace(e->kept, name);
        }
        if (error != 0) return failed(e->kept, error);
        *changed = true;
        report.keptBoth.push_back({folder.Text(e->final), folder.Text(name), owner});
    }
    folder.Sync();
    for (const TSetJournal::Entry& e : journal.entries) RemoveUnheldSideFileAt(folder.Fd(), e.temp, writer);
    if (done) {
        done->restored << report.restored;
        done->removed << report.removed;
        done->keptBoth.insert(done->keptBoth.end(), report.keptBoth.begin(), report.keptBoth.end());
    }
    return 0;
}

// RemoveSetWriteLeftovers in `folder`, removing only `writer`'s files.
void RemoveLeftovers(const JournalFolder& folder, const TSetJournal& journal, const JournalWriter& writer) {
    for (const TSetJournal::Entry& e : journal.entries) {
        if (!e.kept.isEmpty()) {
            struct stat k {};
            if (folder.Look(e.kept, &k) && S_ISREG(k.st_mode) && WritersFile(folder, e.kept, writer))
                (void)folder.Remove(e.kept);
        }
        RemoveUnheldSideFileAt(folder.Fd(), e.temp, writer);
    }
}

TSetRecovery RecoverJournals(const JournalFolder& folder, const QByteArray& lead, TSetJournal::Kind kind) {
    TSetRecovery r;
    const uid_t user = ::geteuid();
    auto leave = [&](const QByteArray& name, uid_t owner, const QString& reason, bool acted) {
        r.foreign.push_back({folder.Text(name), UserText(owner), reason, acted});
    };
    for (const QByteArray& name : JournalsOf(folder, lead)) {
        // Read only: a lock and a read are all a journal asks of its reader.
        const int fd = folder.OpenFile(name, O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT) continue;
            // Another user's journal that this user may not read (or a link in its place)
            // tells nothing that could be acted on.
            struct stat st {};
            if (folder.Look(name, &st) && st.st_uid != user) {
                leave(name, st.st_uid, SystemErrorText(error), false);
                continue;
            }
            r.error = error;
            r.file = folder.Text(name);
            return r;
        }
        const std::unique_ptr<int, void (*)(int*)> closing(new int(fd), [](int* f) {
            ::close(*f);
            delete f;
        });
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        // A writer that lives keeps its journal locked. One still being written tells of
        // files that are all as they were: nothing to wait for.
        const bool written = name.endsWith(".jnt");
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (!written) r.busy = true;
            continue;
        }
        // Acted on by another opening meanwhile.
        if (!folder.Look(name, &named) || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) continue;
        const QByteArray bytes = ReadJournal(fd);
        TSetJournal journal;
        const bool whole = DecodeSetJournal(bytes, &journal);
        // Another group's journal of the same mark: left.
        if (whole && (journal.kind != kind ||
                      (kind == TSetJournal::Kind::Set && !SameSet(folder, journal.lead, lead)) ||
                      (kind == TSetJournal::Kind::Group && !SameIgnoringCase(journal.lead, lead))))
            continue;
        const JournalState state = written                 ? JournalState::Written
                                   : name.endsWith(".jnd") ? JournalState::Done
                                                           : JournalState::Cut;
        const uid_t owner = opened.st_uid;
        const bool foreign = owner != user;
        const JournalWriter writer = foreign ? JournalWriter(owner) : std::nullopt;
        const std::vector<QByteArray> temps =
            whole ? std::vector<QByteArray>() : CutWriteTemporaries(folder, lead, kind);
        // Another user's journal acts on that user's files alone, or not at all.
        if (foreign) {
            QByteArray other;
            if (whole) {
                other = FirstFileNotOf(folder, journal, state, owner);
            } else {
                for (const QByteArray& temp : temps)
                    if (other.isEmpty() && OthersFile(folder, temp, owner)) other = temp;
            }
            if (!other.isEmpty()) {
                leave(name, owner, QObject::tr("файл %1 ему не принадлежит").arg(folder.Text(other)), false);
                continue;
            }
        }
        // The folder looked at is the one the path names still: one put in its place
        // since (a link to another) stops the reading here, before its first step.
        if (const int error = folder.StillNamed()) {
            r.error = error;
            r.file = folder.Path();
            return r;
        }
        if (!whole) {
            for (const QByteArray& temp : temps) RemoveUnheldSideFileAt(folder.Fd(), temp, writer);
        } else if (state == JournalState::Written) {
            // No rename had begun, no old file had its second name: only the write's
            // temporaries go.
            for (const TSetJournal::Entry& e : journal.entries) RemoveUnheldSideFileAt(folder.Fd(), e.temp, writer);
        } else if (state == JournalState::Done) {
            RemoveLeftovers(folder, journal, writer);
        } else {
            QString file;
            bool changed = false;
            if (const int error = UndoWrite(folder, journal, writer, &file, &r.done, &changed)) {
                // Another user's write that the folder lets this user undo no step of (a
                // folder with the sticky bit, one this user may not write): left as it lies.
                if (foreign && !changed) {
                    leave(name, owner, QStringLiteral("%1: %2").arg(file, SystemErrorText(error)), false);
                    continue;
                }
                r.error = error;
                r.file = file;
                return r;
            }
        }
        if (const int error = folder.Remove(name)) {
            // Another user's journal whose write is undone or complete, in a folder that
            // lets only its owner remove it: the files are whole, and are read.
            if (foreign) {
                leave(name, owner, SystemErrorText(error), true);
                ++r.undone;
                continue;
            }
            r.error = error;
            r.file = folder.Text(name);
            return r;
        }
        folder.Sync();
        ++r.undone;
    }
    return r;
}

std::atomic<int>& WriteWait() {
    static std::atomic<int> wait{kSetWriteWaitMs};
    return wait;
}

}  // namespace

void NoteNewFile(TSetJournal::Entry* e, const struct stat& st) {
    e->newDevice = uint64_t(st.st_dev);
    e->newInode = uint64_t(st.st_ino);
    e->newSize = uint64_t(st.st_size);
    e->newModifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QByteArray EncodeSetJournal(const TSetJournal& journal) {
    const bool v1 = journal.version < 2;
    QByteArray out(v1 ? kMagic1 : kMagic2, 8);
    out.append(4, '\0');  // the whole length, below
    unsigned char n[8];
    bytecodec::PutU16(n, uint16_t(journal.entries.size()));
    out.append(reinterpret_cast<const char*>(n), 2);
    if (!v1) out.append(char(journal.kind));
    PutName(out, journal.lead);
    for (const TSetJournal::Entry& e : journal.entries) {
        PutName(out, e.final);
        PutName(out, e.temp);
        PutName(out, e.kept);
        if (!v1) {
            bytecodec::PutU64(n, e.newDevice);
            out.append(reinterpret_cast<const char*>(n), 8);
        }
        bytecodec::PutU64(n, e.newInode);
        out.append(reinterpret_cast<const char*>(n), 8);
        if (!v1) {
            bytecodec::PutU64(n, e.newSize);
            out.append(reinterpret_cast<const char*>(n), 8);
            bytecodec::PutU64(n, uint64_t(e.newModifiedNs));
            out.append(reinterpret_cast<const char*>(n), 8);
        }
    }
    bytecodec::PutU32(reinterpret_cast<unsigned char*>(out.data()) + 8, uint32_t(out.size() + kSumBytes));
    bytecodec::PutU64(n, CheckSum(out.constData(), out.size()));
    out.append(reinterpret_cast<const char*>(n), 8);
    return out;
}

bool DecodeSetJournal(const QByteArray& bytes, TSetJournal* journal) {
    const qsizetype size = bytes.size();
    if (size < kHeadBytes + 2 + kSumBytes || size > kSetJournalMaxBytes) return false;
    TSetJournal j;
    if (bytes.startsWith(QByteArray(kMagic1, 8)))
        j.version = 1;
    else if (bytes.startsWith(QByteArray(kMagic2, 8)))
        j.version = 2;
    else
        return false;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (bytecodec::GetU32(raw + 8) != uint32_t(size)) return false;
    if (bytecodec::GetU64(raw + size - kSumBytes) != CheckSum(bytes.constData(), size - kSumBytes))
        return false;
    Reader in(bytes, size - kSumBytes);
    in.Skip(12);
    uint16_t count = 0;
    if (!in.U16(&count) || count < 1 || count > kSetJournalMaxEntries) return false;
    if (j.version >= 2) {
        uint8_t kind = 0;
        if (!in.U8(&kind) || kind > uint8_t(TSetJournal::Kind::Group)) return false;
        j.kind = TSetJournal::Kind(kind);
    }
    if (!in.Name(&j.lead)) return false;
    for (int i = 0; i < count; ++i) {
        TSetJournal::Entry e;
        if (!in.Name(&e.final) || !in.Name(&e.temp) || !in.Name(&e.kept)) return false;
        if (j.version >= 2 && !in.U64(&e.newDevice)) return false;
        if (!in.U64(&e.newInode)) return false;
        uint64_t modified = 0;
        if (j.version >= 2 && (!in.U64(&e.newSize) || !in.U64(&modified))) return false;
        e.newModifiedNs = int64_t(modified);
        j.entries.push_back(std::move(e));
    }
    if (in.Pos() != size - kSumBytes || !SetJournalNamesFit(j)) return false;
    *journal = std::move(j);
    return true;
}

bool IsSetFileName(const QByteArray& records, const QByteArray& name) {
    if (!IsPlainName(records) || !IsPlainName(name)) return false;
    const qsizetype rd = records.lastIndexOf('.'), nd = name.lastIndexOf('.');
    if (rd <= 0 || nd <= 0 || records.size() - rd != 4 || name.size() - nd != 4) return false;
    if (records[rd + 1] != 's' && records[rd + 1] != 'S') return false;
    if (!SameIgnoringCase(records.left(rd), name.left(nd))) return false;
    const QByteArray ext = name.mid(nd + 1).toLower();
    if (ext == "txt") return true;
    const char letter = ext[0];
    return (letter == 's' || letter == 'm' || letter == 'h' || letter == 'p') &&
           ext.mid(1) == records.mid(rd + 2).toLower();
}

bool SetJournalNamesFit(const TSetJournal& journal) {
    if (journal.entries.empty() || journal.entries.size() > size_t(kSetJournalMaxEntries)) return false;
    const bool set = journal.kind == TSetJournal::Kind::Set;
    // A group's files are plain names of its folder, never a write's own side files; its
    // lead is one of them.
    auto groupName = [](const QByteArray& name) { return IsPlainName(name) && !name.startsWith(".tervan~"); };
    if (set ? !IsSetFileName(journal.lead, journal.lead) : !groupName(journal.lead)) return false;
    bool leadNamed = set;
    for (size_t i = 0; i < journal.entries.size(); ++i) {
        const TSetJournal::Entry& e = journal.entries[i];
        if (set ? !IsSetFileName(journal.lead, e.final) : !groupName(e.final)) return false;
        if (e.newInode == 0) return false;
        leadNamed = leadNamed || e.final == journal.lead;
        const QByteArray prefix = SideNamePrefix(e.final);
        if (!HasSideShape(e.temp, prefix, ".tmp")) return false;
        if (!e.kept.isEmpty() && !HasSideShape(e.kept, prefix, ".old")) return false;
        for (size_t k = 0; k < i; ++k)
            if (journal.entries[k].final == e.final) return false;
    }
    return leadNamed;
}

bool SetJournalPlace(const std::string& lead, QString* folder, QByteArray* name) {
    if (lead.empty()) return false;
    char resolved[PATH_MAX];
    std::string real;
    if (::realpath(lead.c_str(), resolved) != nullptr) {
        real = resolved;
    } else {
        const std::size_t slash = lead.find_last_of('/');
        const std::string dir = slash == std::string::npos ? std::string(".") : lead.substr(0, slash);
        if (::realpath(dir.empty() ? "/" : dir.c_str(), resolved) == nullptr) return false;
        const std::string base = slash == std::string::npos ? lead : lead.substr(slash + 1);
        real = std::string(resolved) + (resolved[1] == '\0' ? "" : "/") + base;
    }
    const std::size_t slash = real.find_last_of('/');
    if (slash == std::string::npos || slash + 1 >= real.size()) return false;
    *folder =
        QFile::decodeName(QByteArray::fromStdString(slash == 0 ? std::string("/") : real.substr(0, slash)));
    *name = QByteArray::fromStdString(real.substr(slash + 1));
    return true;
}

QByteArray SetJournalPattern(const QString& folder, const QByteArray& name) {
    return FolderBytes(folder) + SideNamePrefix(Lower(name)) + "XXXXXX.jnl";
}

QByteArray SetJournalDoneName(const QByteArray& path) {
    return path.chopped(4) + ".jnd";
}

int UndoSetWrite(const QString& folder, const TSetJournal& journal, QString* file, TUndoneWrite* done) {
    JournalFolder held;
    if (const int error = held.Open(folder)) {
        *file = folder;
        return error;
    }
    bool changed = false;
    return UndoWrite(held, journal, std::nullopt, file, done, &changed);
}

void RemoveSetWriteLeftovers(const QString& folder, const TSetJournal& journal) {
    JournalFolder held;
    if (held.Open(folder) == 0) RemoveLeftovers(held, journal, std::nullopt);
}

void SyncSetFolder(const QString& folder) {
    const int fd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int SetWriteWaitMs() { return WriteWait().load(); }

void SetSetWriteWaitForTest(int ms) { WriteWait().store(ms < 0 ? kSetWriteWaitMs : ms); }

QStringList SetRecoveryTexts(const TSetRecovery& r) {
    QStringList texts;
    const QString line = QStringLiteral("\n");
    if (!r.done.restored.isEmpty())
        texts << QObject::tr("Запись файлов была прервана: прежние файлы восстановлены") + line +
                     r.done.restored.join(line);
    if (!r.done.removed.isEmpty())
        texts << QObject::tr("Запись файлов была прервана: недописанные файлы удалены") + line +
                     r.done.removed.join(line);
    for (const TUndoneWrite::Kept& k : r.done.keptBoth)
        texts << (k.owner.isEmpty()
                      ? QObject::tr("Запись файлов была прервана, а файл %1 с тех пор заменен: он оставлен как есть, "
                                    "прежний файл сохранен как %2")
                            .arg(k.final, k.kept)
                      : QObject::tr("Запись файлов была прервана, а файл %1 с тех пор заменен: он оставлен как есть, "
                                    "прежний файл другого пользователя (%3) сохранен как %2")
                            .arg(k.final, k.kept, k.owner));
    for (const TForeignJournal& j : r.foreign) {
        const QString text =
            j.acted ? QObject::tr("Журнал прерванной записи %1 оставлен другим пользователем (%2) и не удален: "
                                  "%3. Удалить журнал может его владелец")
                    : QObject::tr("Журнал прерванной записи %1 оставлен другим пользователем (%2) и не применен: "
                                  "%3. Файлы оставлены как есть; удалить журнал может его владелец");
        texts << text.arg(j.journal, j.owner, j.reason);
    }
    return texts;
}

QString SetRecoveryFailureText(const TSetRecovery& r) {
    if (r.error != 0)
        return QObject::tr("Прерванная запись не отменена - файл %1: %2").arg(r.file, SystemErrorText(r.error));
    if (r.busy) return QObject::tr("Файлы записывает другая программа: откройте их, когда запись закончится");
    return QString();
}

namespace {

// Acts on the journals of the group whose lead is `lead` in `folder`, while `hold` (when
// given) keeps the group from every other writer: it gives null while another holds it.
// A journal still held by its writer, or a group held by another, is waited for up to
// `waitMs` (negative: SetWriteWaitMs); still held after the wait, the group is busy.
TSetRecovery RecoverWaiting(const JournalFolder& folder, const QByteArray& lead, TSetJournal::Kind kind, int waitMs,
                            const std::function<std::shared_ptr<void>()>& hold) {
    // The common case, at the cost of one look into the folder: nothing was cut.
    if (JournalsOf(folder, lead).empty()) return {};
    // Only journals still being written: their files are all as they were.
    if (ActiveJournalsOf(folder, lead).empty()) return RecoverJournals(folder, lead, kind);
    if (waitMs < 0) waitMs = SetWriteWaitMs();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    for (;;) {
        const std::shared_ptr<void> held = hold ? hold() : std::make_shared<int>(0);
        if (held) {
            TSetRecovery r = RecoverJournals(folder, lead, kind);
            // A writer that holds no set (a new set, its records file not in place; any
            // other group) keeps only its journal locked: its write is waited for too.
            if (!r.busy || r.error != 0 || std::chrono::steady_clock::now() >= until) return r;
        } else if (std::chrono::steady_clock::now() >= until) {
            TSetRecovery r;
            r.busy = true;
            return r;
        }
        // A writer is at work (another copy, or another thread of this program): its
        // write ends, or the copy dies and leaves the journal to this reading.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (ActiveJournalsOf(folder, lead).empty()) return {};
    }
}

// RecoverSetWrites for the set whose records file `name` lies in `folder`, held by its
// path `records`.
TSetRecovery RecoverSetIn(const JournalFolder& folder, const QByteArray& name, const std::string& records,
                          int waitMs) {
    return RecoverWaiting(folder, name, TSetJournal::Kind::Set, waitMs, [&records]() -> std::shared_ptr<void> {
        int refused = 0;
        return TSetHold::BeginReplacing(records, nullptr, &refused);
    });
}

}  // namespace

TSetRecovery RecoverSetWrites(const std::string& path, int waitMs) {
    const std::string records = FindCompanion(path, 's');
    QString place;
    QByteArray name;
    if (records.empty() || !SetJournalPlace(records, &place, &name)) return {};
    JournalFolder folder;
    if (const int error = folder.Open(place)) return Unopened(place, error);
    return RecoverSetIn(folder, name, records, waitMs);
}

bool RecoveredWhole(const TSetRecovery& r, QString* told) {
    if (r.error != 0 || r.busy) {
        *told = SetRecoveryFailureText(r);
        return false;
    }
    *told = SetRecoveryTexts(r).join(QStringLiteral("\n"));
    return true;
}

TSetRecovery RecoverHeldSetWrites(const std::string& records) {
    QString place;
    QByteArray name;
    if (records.empty() || !SetJournalPlace(records, &place, &name)) return {};
    JournalFolder folder;
    if (const int error = folder.Open(place)) return Unopened(place, error);
    return RecoverJournals(folder, name, TSetJournal::Kind::Set);
}

TSetRecovery RecoverGroupWrites(const QString& lead, int waitMs) {
    QString place;
    QByteArray name;
    if (lead.isEmpty() || !SetJournalPlace(Encoded(lead).toStdString(), &place, &name)) return {};
    JournalFolder folder;
    if (const int error = folder.Open(place)) return Unopened(place, error);
    return RecoverWaiting(folder, name, TSetJournal::Kind::Group, waitMs, nullptr);
}

bool FolderHasSetJournals(const QString& folder) {
    DIR* d = ::opendir(Encoded(folder).constData());
    if (d == nullptr) return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name.startsWith(".tervan~") &&
            (name.endsWith(".jnl") || name.endsWith(".jnd") || name.endsWith(".jnt"))) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

namespace {

// Whether `name` is a side file of the shape a writer gives it (the mark of some file's
// name, the unique part), ending with `suffix`.
bool IsSideFileName(const QByteArray& name, const char* suffix) {
    static const qsizetype kPrefixChars = SideNamePrefix(QByteArray()).size();
    const QByteArray mark = name.left(kPrefixChars);
    if (!mark.startsWith(".tervan~") || !mark.endsWith('~')) return false;
    for (qsizetype i = 8; i + 1 < kPrefixChars; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(mark[i]))) return false;
    return HasSideShape(name, mark, suffix);
}

void Merge(TSetRecovery* into, const TSetRecovery& r) {
    if (into->error == 0 && r.error != 0) {
        into->error = r.error;
        into->file = r.file;
    }
    into->undone += r.undone;
    into->done.restored << r.done.restored;
    into->done.removed << r.done.removed;
    into->done.keptBoth.insert(into->done.keptBoth.end(), r.done.keptBoth.begin(), r.done.keptBoth.end());
    into->foreign.insert(into->foreign.end(), r.foreign.begin(), r.foreign.end());
}

}  // namespace

TSetRecovery RecoverUnreachedWrites(const QString& path) {
    char resolved[PATH_MAX];
    if (path.isEmpty() || ::realpath(Encoded(path).constData(), resolved) == nullptr) return {};
    const QString place = QFile::decodeName(resolved);
    JournalFolder folder;
    if (const int error = folder.Open(place)) return Unopened(place, error);
    TSetRecovery r;
    std::vector<QByteArray> journals, temps;
    for (const QByteArray& name : folder.Names()) {
        if (IsSideFileName(name, ".jnl") || IsSideFileName(name, ".jnd") || IsSideFileName(name, ".jnt"))
            journals.push_back(name);
        else if (IsSideFileName(name, ".tmp"))
            temps.push_back(name);
    }
    // The groups the journals tell of, each once, by its lead and kind.
    std::vector<std::pair<QByteArray, TSetJournal::Kind>> groups;
    for (const QByteArray& name : journals) {
        const int fd = folder.OpenFile(name, O_RDONLY | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        TSetJournal journal;
        const bool whole =
            ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && DecodeSetJournal(ReadJournal(fd), &journal);
        ::close(fd);
        // One being written that does not read whole was cut before any rename began.
        if (!whole && name.endsWith(".jnt")) temps.push_back(name);
        if (!whole) continue;
        const std::pair<QByteArray, TSetJournal::Kind> group{journal.lead, journal.kind};
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    }
    for (const auto& [lead, kind] : groups) {
        // A lead in place is reached by its readers, which act on its journals.
        struct stat st {};
        if (folder.Look(lead, &st)) continue;
        if (kind == TSetJournal::Kind::Group) {
            Merge(&r, RecoverWaiting(folder, lead, kind, 0, nullptr));
            continue;
        }
        const QByteArray records = MemberIn(folder, lead, 's');
        if (!records.isEmpty()) Merge(&r, RecoverSetIn(folder, records, folder.PathOf(records).toStdString(), 0));
    }
    // A temporary is never the only copy of anything: those of this user no live writer
    // holds go.
    for (const QByteArray& name : temps) RemoveUnheldSideFileAt(folder.Fd(), name, ::geteuid());
    return r;
}

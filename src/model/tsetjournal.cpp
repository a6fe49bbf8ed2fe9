#include "model/tsetjournal.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <thread>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/replacedfile.h"
#include "model/tsethold.h"

namespace {

constexpr char kMagic[8] = {'T', 'V', 'S', 'E', 'T', 'J', '0', '1'};
// The magic, the whole length, the count of files; the check sum at the end.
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

// The names in `folder` that start with `prefix`, have the unique part and end with
// one of `suffixes`.
std::vector<QByteArray> SideNames(const QString& folder, const QByteArray& prefix,
                                  std::initializer_list<const char*> suffixes) {
    std::vector<QByteArray> out;
    DIR* d = ::opendir(Encoded(folder).constData());
    if (d == nullptr) return out;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        for (const char* suffix : suffixes)
            if (HasSideShape(name, prefix, suffix)) {
                out.push_back(name);
                break;
            }
    }
    ::closedir(d);
    return out;
}

std::vector<QByteArray> JournalsOf(const QString& folder, const QByteArray& records) {
    return SideNames(folder, SideNamePrefix(Lower(records)), {".jnl", ".jnd"});
}

// Removes a temporary unless a writer that lives holds it (it keeps it locked).
void RemoveUnheld(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path.constData());
    ::close(fd);
}

// What a write whose journal was cut before it was synced left: its temporaries (no
// rename had begun, no old file had its second name).
void RemoveCutWriteTemporaries(const QString& folder, const QByteArray& records) {
    const QByteArray dir = FolderBytes(folder);
    const std::string path = (dir + records).toStdString();
    std::vector<QByteArray> names;
    for (const char letter : {'s', 'm', 'h', 'p'}) {
        const std::string member = FindCompanion(path, letter);
        if (!member.empty()) names.push_back(QByteArray::fromStdString(member.substr(member.rfind('/') + 1)));
    }
    names.push_back(records.left(records.lastIndexOf('.') + 1) + "txt");
    for (const QByteArray& name : names)
        for (const QByteArray& temp : SideNames(folder, SideNamePrefix(name), {".tmp"}))
            RemoveUnheld(dir + temp);
}

// Whether the journal's records file is the set's: the same name, or another spelling
// the program takes for the same set.
bool SameSet(const QString& folder, const QByteArray& journalRecords, const QByteArray& records,
             const std::string& recordsPath) {
    if (journalRecords == records) return true;
    return TSetHold::KeyOf((FolderBytes(folder) + journalRecords).toStdString()) ==
           TSetHold::KeyOf(recordsPath);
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

TSetRecovery RecoverJournals(const QString& folder, const QByteArray& records,
                             const std::string& recordsPath) {
    TSetRecovery r;
    const QByteArray dir = FolderBytes(folder);
    for (const QByteArray& name : JournalsOf(folder, records)) {
        const QByteArray path = dir + name;
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            r.error = errno;
            r.file = QFile::decodeName(path);
            return r;
        }
        const std::unique_ptr<int, void (*)(int*)> closing(new int(fd), [](int* f) {
            ::close(*f);
            delete f;
        });
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        // A writer that lives keeps its journal locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            r.busy = true;
            continue;
        }
        // Acted on by another opening meanwhile.
        if (::lstat(path.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino)
            continue;
        const QByteArray bytes = ReadJournal(fd);
        TSetJournal journal;
        const bool whole = DecodeSetJournal(bytes, &journal);
        if (whole && !SameSet(folder, journal.records, records, recordsPath)) continue;
        if (!whole) {
            RemoveCutWriteTemporaries(folder, records);
        } else if (name.endsWith(".jnd")) {
            RemoveSetWriteLeftovers(folder, journal);
        } else if (const int error = UndoSetWrite(folder, journal, &r.file)) {
            r.error = error;
            return r;
        }
        if (::unlink(path.constData()) != 0) {
            r.error = errno;
            r.file = QFile::decodeName(path);
            return r;
        }
        SyncSetFolder(folder);
        ++r.undone;
    }
    return r;
}

}  // namespace

QByteArray EncodeSetJournal(const TSetJournal& journal) {
    QByteArray out(kMagic, sizeof kMagic);
    out.append(4, '\0');  // the whole length, below
    unsigned char n[8];
    bytecodec::PutU16(n, uint16_t(journal.entries.size()));
    out.append(reinterpret_cast<const char*>(n), 2);
    PutName(out, journal.records);
    for (const TSetJournal::Entry& e : journal.entries) {
        PutName(out, e.final);
        PutName(out, e.temp);
        PutName(out, e.kept);
        bytecodec::PutU64(n, e.newInode);
        out.append(reinterpret_cast<const char*>(n), 8);
    }
    bytecodec::PutU32(reinterpret_cast<unsigned char*>(out.data()) + 8, uint32_t(out.size() + kSumBytes));
    bytecodec::PutU64(n, CheckSum(out.constData(), out.size()));
    out.append(reinterpret_cast<const char*>(n), 8);
    return out;
}

bool DecodeSetJournal(const QByteArray& bytes, TSetJournal* journal) {
    const qsizetype size = bytes.size();
    if (size < kHeadBytes + 2 + kSumBytes || size > kSetJournalMaxBytes) return false;
    if (!bytes.startsWith(QByteArray(kMagic, sizeof kMagic))) return false;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (bytecodec::GetU32(raw + 8) != uint32_t(size)) return false;
    if (bytecodec::GetU64(raw + size - kSumBytes) != CheckSum(bytes.constData(), size - kSumBytes))
        return false;
    Reader in(bytes, size - kSumBytes);
    in.Skip(12);
    uint16_t count = 0;
    TSetJournal j;
    if (!in.U16(&count) || count < 1 || count > kSetJournalMaxEntries || !in.Name(&j.records)) return false;
    for (int i = 0; i < count; ++i) {
        TSetJournal::Entry e;
        if (!in.Name(&e.final) || !in.Name(&e.temp) || !in.Name(&e.kept) || !in.U64(&e.newInode))
            return false;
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
    if (!IsSetFileName(journal.records, journal.records)) return false;
    for (size_t i = 0; i < journal.entries.size(); ++i) {
        const TSetJournal::Entry& e = journal.entries[i];
        if (!IsSetFileName(journal.records, e.final) || e.newInode == 0) return false;
        const QByteArray prefix = SideNamePrefix(e.final);
        if (!HasSideShape(e.temp, prefix, ".tmp")) return false;
        if (!e.kept.isEmpty() && !HasSideShape(e.kept, prefix, ".old")) return false;
        for (size_t k = 0; k < i; ++k)
            if (journal.entries[k].final == e.final) return false;
    }
    return true;
}

bool SetJournalPlace(const std::string& records, QString* folder, QByteArray* name) {
    if (records.empty()) return false;
    char resolved[PATH_MAX];
    std::string real;
    if (::realpath(records.c_str(), resolved) != nullptr) {
        real = resolved;
    } else {
        const std::size_t slash = records.find_last_of('/');
        const std::string dir = slash == std::string::npos ? std::string(".") : records.substr(0, slash);
        if (::realpath(dir.empty() ? "/" : dir.c_str(), resolved) == nullptr) return false;
        const std::string base = slash == std::string::npos ? records : records.substr(slash + 1);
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

int UndoSetWrite(const QString& folder, const TSetJournal& journal, QString* file) {
    const QByteArray dir = FolderBytes(folder);
    // The old files back first, the new files put where there was none removed; the
    // temporaries only then, so that a cut undo is undone again from where it stopped.
    for (const TSetJournal::Entry& e : journal.entries) {
        const QByteArray final = dir + e.final;
        struct stat f {};
        const bool finalThere = ::lstat(final.constData(), &f) == 0;
        if (!e.kept.isEmpty()) {
            const QByteArray kept = dir + e.kept;
            struct stat k {};
            // Never made: the old file is at its name still.
            if (::lstat(kept.constData(), &k) != 0 || !S_ISREG(k.st_mode)) continue;
            if (finalThere && f.st_dev == k.st_dev && f.st_ino == k.st_ino) {
                // A second link, and the old file never left its name.
                ::unlink(kept.constData());
                continue;
            }
            if (::rename(kept.constData(), final.constData()) != 0) {
                *file = QFile::decodeName(final);
                return errno != 0 ? errno : EIO;
            }
        } else if (finalThere && S_ISREG(f.st_mode) && uint64_t(f.st_ino) == e.newInode) {
            if (::unlink(final.constData()) != 0) {
                *file = QFile::decodeName(final);
                return errno != 0 ? errno : EIO;
            }
        }
    }
    SyncSetFolder(folder);
    for (const TSetJournal::Entry& e : journal.entries) RemoveUnheld(dir + e.temp);
    return 0;
}

void RemoveSetWriteLeftovers(const QString& folder, const TSetJournal& journal) {
    const QByteArray dir = FolderBytes(folder);
    for (const TSetJournal::Entry& e : journal.entries) {
        if (!e.kept.isEmpty()) {
            const QByteArray kept = dir + e.kept;
            struct stat k {};
            if (::lstat(kept.constData(), &k) == 0 && S_ISREG(k.st_mode)) ::unlink(kept.constData());
        }
        RemoveUnheld(dir + e.temp);
    }
}

void SyncSetFolder(const QString& folder) {
    const int fd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

TSetRecovery RecoverSetWrites(const std::string& path, int waitMs) {
    const std::string records = FindCompanion(path, 's');
    QString folder;
    QByteArray name;
    if (records.empty() || !SetJournalPlace(records, &folder, &name)) return {};
    // The common case, at the cost of one look into the folder: nothing was cut.
    if (JournalsOf(folder, name).empty()) return {};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    for (;;) {
        int refused = 0;
        if (auto hold = TSetHold::BeginReplacing(records, nullptr, &refused))
            return RecoverJournals(folder, name, records);
        if (std::chrono::steady_clock::now() >= until) {
            TSetRecovery r;
            r.busy = true;
            return r;
        }
        // A writer holds the set (another copy, or another thread of this program): its
        // write ends, or the copy dies and leaves the journal to this opening.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (JournalsOf(folder, name).empty()) return {};
    }
}

TSetRecovery RecoverHeldSetWrites(const std::string& records) {
    QString folder;
    QByteArray name;
    if (records.empty() || !SetJournalPlace(records, &folder, &name)) return {};
    return RecoverJournals(folder, name, records);
}

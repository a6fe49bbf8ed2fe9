#include "model/tsetjournal.h"

#include <QFile>
#include <QObject>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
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

// The journals of the group whose lead is `lead` in `folder`: being written (".jnt"),
// cut (".jnl") and done (".jnd").
std::vector<QByteArray> JournalsOf(const QString& folder, const QByteArray& lead) {
    return SideNames(folder, SideNamePrefix(Lower(lead)), {".jnl", ".jnd", ".jnt"});
}

// Those whose renames may have begun: what a reader must wait for or act on. A journal
// still being written tells of a write whose files are all as they were.
std::vector<QByteArray> ActiveJournalsOf(const QString& folder, const QByteArray& lead) {
    return SideNames(folder, SideNamePrefix(Lower(lead)), {".jnl", ".jnd"});
}

// What a write whose journal was damaged on the disk left: its temporaries. The old
// files' second names stay: no journal says whether they are the only copy.
void RemoveCutWriteTemporaries(const QString& folder, const QByteArray& lead, TSetJournal::Kind kind) {
    const QByteArray dir = FolderBytes(folder);
    std::vector<QByteArray> names{lead};
    if (kind == TSetJournal::Kind::Set) {
        names.clear();
        const std::string path = (dir + lead).toStdString();
        for (const char letter : {'s', 'm', 'h', 'p'}) {
            const std::string member = FindCompanion(path, letter);
            if (!member.empty()) names.push_back(QByteArray::fromStdString(member.substr(member.rfind('/') + 1)));
        }
        names.push_back(lead.left(lead.lastIndexOf('.') + 1) + "txt");
    }
    for (const QByteArray& name : names)
        for (const QByteArray& temp : SideNames(folder, SideNamePrefix(name), {".tmp"})) RemoveUnheldSideFile(dir + temp);
}

// Whether the journal's records file is the set's: the same name, or another spelling
// the program takes for the same set.
bool SameSet(const QString& folder, const QByteArray& journalRecords, const QByteArray& records,
             const std::string& recordsPath) {
    if (journalRecords == records) return true;
    return TSetHold::KeyOf((FolderBytes(folder) + journalRecords).toStdString()) ==
           TSetHold::KeyOf(recordsPath);
}

// The name without its last extension.
QByteArray Stem(const QByteArray& name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}

// Whether a group's journal (opened as `st`) is one to act on: the user running the
// program wrote it, or every file it names has its lead's base name.
bool TrustedGroupJournal(const TSetJournal& journal, const struct stat& st) {
    if (st.st_uid == ::geteuid()) return true;
    for (const TSetJournal::Entry& e : journal.entries)
        if (!SameIgnoringCase(Stem(e.final), Stem(journal.lead))) return false;
    return true;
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

TSetRecovery RecoverJournals(const QString& folder, const QByteArray& lead, TSetJournal::Kind kind,
                             const std::string& leadPath) {
    TSetRecovery r;
    const QByteArray dir = FolderBytes(folder);
    for (const QByteArray& name : JournalsOf(folder, lead)) {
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
        // A writer that lives keeps its journal locked. One still being written tells of
        // files that are all as they were: nothing to wait for.
        const bool written = name.endsWith(".jnt");
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (!written) r.busy = true;
            continue;
        }
        // Acted on by another opening meanwhile.
        if (::lstat(path.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino)
            continue;
        const QByteArray bytes = ReadJournal(fd);
        TSetJournal journal;
        const bool whole = DecodeSetJournal(bytes, &journal);
        if (whole) {
            // Another group's journal of the same mark, or one not to be trusted: left.
            if (journal.kind != kind) continue;
            if (kind == TSetJournal::Kind::Set && !SameSet(folder, journal.lead, lead, leadPath)) continue;
            if (kind == TSetJournal::Kind::Group &&
                (!SameIgnoringCase(journal.lead, lead) || !TrustedGroupJournal(journal, opened)))
                continue;
        }
        if (!whole) {
            RemoveCutWriteTemporaries(folder, lead, kind);
        } else if (written) {
            // No rename had begun, no old file had its second name: only the write's
            // temporaries go.
            for (const TSetJournal::Entry& e : journal.entries) RemoveUnheldSideFile(dir + e.temp);
        } else if (name.endsWith(".jnd")) {
            RemoveSetWriteLeftovers(folder, journal);
        } else if (const int error = UndoSetWrite(folder, journal, &r.file, &r.done)) {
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

std::atomic<int>& WriteWait() {
    static std::atomic<int> wait{kSetWriteWaitMs};
    return wait;
}

QString FileText(const QString& folder, const QByteArray& name) {
    return QFile::decodeName(FolderBytes(folder) + name);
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
    const QByteArray dir = FolderBytes(folder);
    // A folder on a medium the tests made read only takes no rename.
    if (!journal.entries.empty() && InReadOnlyFolderForTest((dir + journal.entries.front().final).toStdString())) {
        *file = FileText(folder, journal.entries.front().final);
        return EROFS;
    }
    TUndoneWrite report;
    // The old files whose finals are no longer the write's own: kept beside them.
    std::vector<const TSetJournal::Entry*> keepBoth;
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
            if (finalThere && !IsWritersOwn(f, journal, e)) {
                keepBoth.push_back(&e);
                continue;
            }
            if (::rename(kept.constData(), final.constData()) != 0) {
                *file = QFile::decodeName(final);
                return errno != 0 ? errno : EIO;
            }
            report.restored << FileText(folder, e.final);
        } else if (finalThere && IsWritersOwn(f, journal, e)) {
            if (::unlink(final.constData()) != 0) {
                *file = QFile::decodeName(final);
                return errno != 0 ? errno : EIO;
            }
            report.removed << FileText(folder, e.final);
        }
    }
    // One number for the whole group where it can be, so the old files of a set make one
    // set again.
    int n = 1;
    for (bool free = false; !keepBoth.empty() && !free && n < 1000; n += free ? 0 : 1) {
        free = true;
        for (const TSetJournal::Entry* e : keepBoth) {
            struct stat st {};
            if (::lstat((dir + KeptBothName(e->final, n)).constData(), &st) == 0) free = false;
        }
    }
    for (const TSetJournal::Entry* e : keepBoth) {
        const QByteArray kept = dir + e->kept;
        int error = EEXIST;
        QByteArray name;
        for (int m = n; error == EEXIST && m < n + 1000; ++m) {
            name = KeptBothName(e->final, m);
            error = ::renameat2(AT_FDCWD, kept.constData(), AT_FDCWD, (dir + name).constData(), RENAME_NOREPLACE) == 0
                        ? 0
                        : errno;
        }
        if (error != 0) {
            *file = QFile::decodeName(kept);
            return error;
        }
        report.keptBoth.emplace_back(FileText(folder, e->final), FileText(folder, name));
    }
    SyncSetFolder(folder);
    for (const TSetJournal::Entry& e : journal.entries) RemoveUnheldSideFile(dir + e.temp);
    if (done) {
        done->restored << report.restored;
        done->removed << report.removed;
        done->keptBoth.insert(done->keptBoth.end(), report.keptBoth.begin(), report.keptBoth.end());
    }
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
        RemoveUnheldSideFile(dir + e.temp);
    }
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
    for (const auto& [final, kept] : r.done.keptBoth)
        texts << QObject::tr("Запись файлов была прервана, а файл %1 с тех пор заменен: он оставлен как есть, "
                             "прежний файл сохранен как %2")
                     .arg(final, kept);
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
TSetRecovery RecoverWaiting(const QString& folder, const QByteArray& lead, TSetJournal::Kind kind,
                            const std::string& leadPath, int waitMs,
                            const std::function<std::shared_ptr<void>()>& hold) {
    // The common case, at the cost of one look into the folder: nothing was cut.
    if (JournalsOf(folder, lead).empty()) return {};
    // Only journals still being written: their files are all as they were.
    if (ActiveJournalsOf(folder, lead).empty()) return RecoverJournals(folder, lead, kind, leadPath);
    if (waitMs < 0) waitMs = SetWriteWaitMs();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    for (;;) {
        const std::shared_ptr<void> held = hold ? hold() : std::make_shared<int>(0);
        if (held) {
            TSetRecovery r = RecoverJournals(folder, lead, kind, leadPath);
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

}  // namespace

TSetRecovery RecoverSetWrites(const std::string& path, int waitMs) {
    const std::string records = FindCompanion(path, 's');
    QString folder;
    QByteArray name;
    if (records.empty() || !SetJournalPlace(records, &folder, &name)) return {};
    return RecoverWaiting(folder, name, TSetJournal::Kind::Set, records, waitMs, [&records]() -> std::shared_ptr<void> {
        int refused = 0;
        return TSetHold::BeginReplacing(records, nullptr, &refused);
    });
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
    QString folder;
    QByteArray name;
    if (records.empty() || !SetJournalPlace(records, &folder, &name)) return {};
    return RecoverJournals(folder, name, TSetJournal::Kind::Set, records);
}

TSetRecovery RecoverGroupWrites(const QString& lead, int waitMs) {
    QString folder;
    QByteArray name;
    const std::string path = Encoded(lead).toStdString();
    if (lead.isEmpty() || !SetJournalPlace(path, &folder, &name)) return {};
    return RecoverWaiting(folder, name, TSetJournal::Kind::Group, path, waitMs, nullptr);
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

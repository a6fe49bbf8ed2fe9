#include "model/toutputset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/replacedfile.h"
#include "model/theldfile.h"
#include "model/tsethold.h"
#include "model/tsetjournal.h"

namespace {

QByteArray Bytes(const QString& path) {
    return QFile::encodeName(path);
}

char LetterOf(const QString& name) {
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? '\0' : char(suffix[0].toLower().toLatin1());
}

// A name for the old file `final` of `folder` while the new one takes its place, free
// in the folder: its writes' hidden prefix and a unique part. Empty when none is found.
QByteArray FreeKeptName(const QByteArray& dir, const QByteArray& final) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray prefix = SideNamePrefix(final);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int k = 0; k < 6; ++k) name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
        name += ".old";
        struct stat st {};
        if (::lstat((dir + name).constData(), &st) != 0 && errno == ENOENT) return name;
    }
    return {};
}

// Gives the old file its second name: a hard link where the file system makes one (the
// old file stays at its name meanwhile), else the old file moved there. 0, or the error.
int KeepOld(const QByteArray& dir, const QByteArray& final, const QByteArray& kept) {
    const QByteArray from = dir + final, to = dir + kept;
    if (::link(from.constData(), to.constData()) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// A file removed with a group (TOutputSet::RemoveWith), set aside as the old file of a
// replaced one: the second name `e.kept`, and a name of a temporary that does not exist
// (the entry's shape asks one; no content goes there). What the entry says of the new
// file is the old file itself, so that no file put at the name afterwards passes for the
// write's own: an undo puts the old file back where the name is free, and keeps both
// where another file came. False when no free names are found.
bool PlanRemoval(const QByteArray& dir, const QByteArray& name, const struct stat& old, TSetJournal::Entry* e) {
    e->final = name;
    NoteNewFile(e, old);
    for (int attempt = 0; attempt < 100; ++attempt) {
        e->kept = FreeKeptName(dir, name);
        if (e->kept.isEmpty()) return false;
        const QByteArray temp = e->kept.chopped(4) + ".tmp";
        struct stat st {};
        if (::lstat((dir + temp).constData(), &st) != 0 && errno == ENOENT) {
            e->temp = temp;
            return true;
        }
    }
    return false;
}

// The step of a removal that stands for a rename: the name goes, once its file has its
// second name. Where the second name was made by moving the file the name is free
// already; a file put at the name since is not the one set aside and stays. 0, or the
// error.
int RemoveAfterKept(const QByteArray& dir, const TSetJournal::Entry& e) {
    const QByteArray final = dir + e.final;
    struct stat f {}, k {};
    if (::lstat(final.constData(), &f) != 0) return errno == ENOENT ? 0 : errno;
    if (::lstat((dir + e.kept).constData(), &k) != 0) return errno != 0 ? errno : EIO;
    if (f.st_dev != k.st_dev || f.st_ino != k.st_ino) return 0;
    return ::unlink(final.constData()) == 0 ? 0 : errno;
}

// The journal of one commit on disk, locked while this writer lives.
class JournalFile {
public:
    ~JournalFile() { Close(); }
    // Written and synced under its ".jnt" name, locked, then given its ".jnl" name and
    // the folder synced: 0, or the error (nothing is then left). Only a journal that is
    // whole and locked ever lies under a name that the next reader acts on.
    int Write(const QString& folder, const TSetJournal& plan, const std::function<void(TOutputSet::Point, int)>& at) {
        QByteArray pattern = SetJournalPattern(folder, plan.lead);
        pattern.replace(pattern.size() - 4, 4, ".jnt");
        fd_ = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
        if (fd_ < 0) return errno;
        path_ = pattern;
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
        const QByteArray bytes = EncodeSetJournal(plan);
        int error = WriteAll(fd_, bytes);
        if (error == 0 && at) at(TOutputSet::Point::JournalWritten, 0);
        if (error == 0 && ::fsync(fd_) != 0) error = errno;
        const QByteArray named = path_.chopped(4) + ".jnl";
        if (error == 0 && ::renameat2(AT_FDCWD, path_.constData(), AT_FDCWD, named.constData(), RENAME_NOREPLACE) != 0)
            error = errno != 0 ? errno : EIO;
        if (error != 0) {
            Remove();
            return error;
        }
        path_ = named;
        SyncSetFolder(folder);
        folder_ = folder;
        return 0;
    }
    // Every rename was made: the journal says so before the old files' second names go.
    int MarkDone() {
        const QByteArray done = SetJournalDoneName(path_);
        if (::rename(path_.constData(), done.constData()) != 0) return errno != 0 ? errno : EIO;
        path_ = done;
        SyncSetFolder(folder_);
        return 0;
    }
    void Remove() {
        if (!path_.isEmpty()) ::unlink(path_.constData());
        if (!folder_.isEmpty()) SyncSetFolder(folder_);
        path_.clear();
        Close();
    }
    // Left as it is for the next opening or write of the set.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    QByteArray path_;
    QString folder_;
};

// Whether `final` names a set the write holds: a member by its name whose records file
// is on disk or among the files written. A file of another kind whose extension only
// looks like a member's (a picture "x.png" of the workspace) names none.
bool NamesSet(const QString& final, const QStringList& finals) {
    if (!IsF20SSetMember(final)) return false;
    const QFileInfo records(QFile::decodeName(QByteArray::fromStdString(FindCompanion(Bytes(final).toStdString(), 's'))));
    if (records.isFile()) return true;
    for (const QString& other : finals)
        if (IsF20SSetMember(other) && LetterOf(other) == 's' &&
            QFileInfo(other).absoluteFilePath().compare(records.absoluteFilePath(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

bool IsF20SSetMember(const QString& name) {
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.size() != 3) return false;
    const char l = LetterOf(name);
    return l == 's' || l == 'm' || l == 'h' || l == 'p';
}

TOutputSet::TOutputSet() = default;

TOutputSet::~TOutputSet() { Discard(); }

QString TOutputSet::Temp(int i) const {
    return i >= 0 && i < Count() ? files_[size_t(i)]->TempName() : QString();
}

void TOutputSet::Fail(const QString& file, int error, bool creating) {
    Fail(file, SystemErrorText(error != 0 ? error : EIO), creating);
}

void TOutputSet::Fail(const QString& file, const QString& reason, bool creating) {
    errorFile_ = file;
    errorText_ = reason.isEmpty() ? SystemErrorText(EIO) : reason;
    createFailed_ = creating;
    refusal_ = 0;
}

bool TOutputSet::Create(const QStringList& finals, TSetHold* own, TWriteLimit limit) {
    Discard();
    errorFile_.clear();
    errorText_.clear();
    refusal_ = 0;
    createFailed_ = false;
    // The set the members name is held for the whole write, before anything is made, and
    // what a write of it that was cut left is undone.
    for (const QString& final : finals) {
        if (!NamesSet(final, finals)) continue;
        const std::string records = FindCompanion(Bytes(final).toStdString(), 's');
        int refused = 0;
        rewrite_ = TSetHold::BeginReplacing(records, own, &refused);
        if (!rewrite_) {
            errorFile_ = final;
            errorText_ = GetErrorText(refused);
            refusal_ = refused;
            createFailed_ = true;
            return false;
        }
        if (!SetJournalPlace(records, &folder_, &leadName_)) {
            Fail(final, ENOENT, true);
            Discard();
            return false;
        }
        const TSetRecovery left = RecoverHeldSetWrites(records);
        if (left.error != 0) {
            Fail(left.file, left.error, true);
            Discard();
            return false;
        }
        break;
    }
    // A group of other files (an image with its transform and world files) is journaled
    // by its first file: what a write of it that was cut left is undone first, and a
    // write of it another copy of the program has under way refuses this one.
    if (!rewrite_ && !finals.isEmpty()) {
        const TSetRecovery left = RecoverGroupWrites(finals.first(), 0);
        if (left.error != 0 || left.busy) {
            Fail(left.error != 0 ? left.file : finals.first(), left.error != 0 ? left.error : EBUSY, true);
            Discard();
            return false;
        }
    }
    for (const QString& final : finals) {
        const QFileInfo info(final);
        if (info.exists() && !info.isFile()) {
            // A folder is told by the system's words; a pipe, device or socket is no
            // folder, and is told what it is.
            struct stat st {};
            const bool folder = ::stat(Bytes(final).constData(), &st) != 0 || S_ISDIR(st.st_mode);
            if (folder)
                Fail(final, EISDIR, true);
            else
                Fail(final, NotAFileText(st.st_mode), true);
            Discard();
            return false;
        }
        // A read-only medium is told as every writer of a set meets it: the member does
        // not open for writing. Opened, it is closed again untouched.
        if (IsF20SSetMember(final)) {
            const char letter[] = {LetterOf(final), '\0'};
            errno = 0;
            if (FILE* probe = OpenMapFile(Bytes(final).toStdString(), letter, "r")) {
                std::fclose(probe);
            } else if (errno == EROFS) {
                Fail(final, EROFS, true);
                Discard();
                return false;
            }
        }
        auto file = std::make_unique<TReplacedFile>(final, limit);
        // Every file is renamed within one folder, where the journal names it: a file
        // whose real one lies elsewhere (a symbolic link into another folder, or to a
        // file of another set's name) cannot go in place with the others.
        const QFileInfo placed(file->Placed());
        const QString folder = QDir(placed.absolutePath()).canonicalPath();
        if (folder_.isEmpty()) folder_ = folder;
        if (leadName_.isEmpty()) leadName_ = Bytes(placed.fileName());
        if (folder.isEmpty() || folder != folder_ ||
            (rewrite_ && !IsSetFileName(leadName_, Bytes(placed.fileName())))) {
            Fail(final, QStringLiteral("Файл набора лежит не в одной папке с остальными его файлами: набор не заменяется"),
                 true);
            Discard();
            return false;
        }
        if (!file->Make()) {
            Fail(final, file->Reason(), true);
            Discard();
            return false;
        }
        if (rewrite_ && IsF20SSetMember(final) && LetterOf(final) == 's') records_ = int(files_.size());
        files_.push_back(std::move(file));
        finals_ << final;
    }
    return true;
}

FILE* TOutputSet::Open(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    TReplacedFile& file = *files_[size_t(i)];
    FILE* f = file.OpenStream();
    if (!f) Fail(finals_[i], file.Reason(), true);
    return f;
}

bool TOutputSet::NoteFailedWrite() {
    for (int i = 0; i < Count(); ++i) {
        const QString reason = files_[size_t(i)]->Reason();
        if (reason.isEmpty()) continue;
        Fail(finals_[i], reason, false);
        return true;
    }
    return false;
}

bool TOutputSet::Commit(std::vector<int> which) {
    if (which.empty())
        for (int i = 0; i < Count(); ++i) which.push_back(i);
    bool members = false;
    for (int i : which) {
        TReplacedFile& file = *files_[size_t(i)];
        if (!file.Finish()) {
            Fail(finals_[i], file.Reason(), false);
            Discard();
            return false;
        }
        members = members || IsF20SSetMember(finals_[i]);
    }
    // The new records file is locked against other copies before it takes the name.
    for (int i : which)
        if (i == records_ && rewrite_ && !rewrite_->LockNewRecords(files_[size_t(i)]->Fd())) {
            Fail(finals_[i], EBUSY, false);
            Discard();
            return false;
        }

    // The plan of the renames: each file, its temporary, and the free second name its
    // old file gets until the new set is in place.
    const QByteArray dir = Bytes(folder_) + '/';
    TSetJournal plan;
    plan.kind = rewrite_ ? TSetJournal::Kind::Set : TSetJournal::Kind::Group;
    plan.lead = leadName_;
    for (int i : which) {
        TReplacedFile& file = *files_[size_t(i)];
        TSetJournal::Entry e;
        e.final = Bytes(QFileInfo(file.Placed()).fileName());
        e.temp = Bytes(QFileInfo(file.TempName()).fileName());
        struct stat st {};
        if (::fstat(file.Fd(), &st) == 0) NoteNewFile(&e, st);
        if (::stat(Bytes(file.Placed()).constData(), &st) == 0 && (e.kept = FreeKeptName(dir, e.final)).isEmpty()) {
            Fail(finals_[i], EEXIST, false);
            Discard();
            return false;
        }
        plan.entries.push_back(std::move(e));
    }
    // The files removed with the group, after those written: each a plain file of the
    // group's folder that no window shows and no file written here is, as long as the
    // journal has room (a file it cannot name stays where it is).
    const std::size_t written = plan.entries.size();
    QStringList removing;
    for (const QString& path : removed_) {
        if (plan.entries.size() >= std::size_t(kSetJournalMaxEntries)) break;
        const QFileInfo info(path);
        if (QDir(info.absolutePath()).canonicalPath() != folder_) continue;
        const QByteArray name = Bytes(info.fileName());
        // A set's journal names the set's files alone.
        if (plan.kind == TSetJournal::Kind::Set && !IsSetFileName(plan.lead, name)) continue;
        struct stat st {};
        if (::lstat((dir + name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (std::any_of(plan.entries.begin(), plan.entries.end(),
                        [&](const TSetJournal::Entry& e) { return e.final == name; }))
            continue;
        const std::string bytes = Bytes(path).toStdString();
        if (!THeldFile::OwnersOf(bytes).empty() || (IsF20SSetMember(path) && TSetHold::Holders(bytes) > 0))
            continue;
        TSetJournal::Entry e;
        if (!PlanRemoval(dir, name, st, &e)) {
            Fail(path, EEXIST, false);
            Discard();
            return false;
        }
        plan.entries.push_back(std::move(e));
        removing << path;
    }
    // The file entry k of the plan is for, as the user knows it.
    auto fileOf = [&](std::size_t k) { return k < written ? finals_[which[k]] : removing[qsizetype(k - written)]; };
    // A group whose first file is not written this time is journaled by the first that is.
    if (plan.kind == TSetJournal::Kind::Group && !plan.entries.empty() &&
        std::none_of(plan.entries.begin(), plan.entries.end(),
                     [&](const TSetJournal::Entry& e) { return e.final == plan.lead; }))
        plan.lead = plan.entries.front().final;
    // A group whose journal could not be read back is not begun: cut, it could not be undone.
    if (plan.entries.size() > std::size_t(kSetJournalMaxEntries)) {
        Fail(finals_[which.front()], EMFILE, false);
        Discard();
        return false;
    }
    // The journal is on the disk before anything of the old files moves.
    JournalFile journal;
    const bool journaled = !plan.entries.empty();
    if (journaled) {
        if (const int error = journal.Write(folder_, plan, atPoint)) {
            Fail(finals_[which.front()], error, false);
            Discard();
            return false;
        }
        At(Point::JournalSynced, 0);
    }

    bool ok = true;
    int kept = 0;
    for (std::size_t k = 0; ok && k < plan.entries.size(); ++k) {
        const TSetJournal::Entry& e = plan.entries[k];
        if (e.kept.isEmpty()) continue;
        if (const int error = KeepOld(dir, e.final, e.kept)) {
            Fail(fileOf(k), error, false);
            ok = false;
        } else {
            At(Point::OldKept, kept++);
        }
    }
    // The second names are on the disk before the first rename.
    if (ok) SyncSetFolder(folder_);
    for (std::size_t n = 0; ok && n < which.size(); ++n) {
        const int i = which[n];
        TReplacedFile& file = *files_[size_t(i)];
        At(Point::Rename, int(n));
        if (renameFault && !renameFault(int(n))) {
            Fail(finals_[i], EIO, false);
            ok = false;
        } else if (!file.Place()) {
            Fail(finals_[i], file.Reason(), false);
            ok = false;
        }
    }
    for (std::size_t r = 0; ok && r < std::size_t(removing.size()); ++r) {
        const int n = int(which.size() + r);
        At(Point::Rename, n);
        if (renameFault && !renameFault(n)) {
            Fail(removing[qsizetype(r)], EIO, false);
            ok = false;
        } else if (const int error = RemoveAfterKept(dir, plan.entries[written + r])) {
            Fail(removing[qsizetype(r)], error, false);
            ok = false;
        }
    }
    if (ok) {
        At(Point::Renamed, 0);
        if (journaled) {
            if (const int error = journal.MarkDone()) {
                Fail(finals_[which.back()], error, false);
                ok = false;
            } else {
                At(Point::Complete, 0);
            }
        }
    }
    if (!ok) {
        // Back to the old set, by the journal's own undo. Where that fails the journal
        // stays, and the next opening or write of the set takes the undo up again.
        QString file;
        if (UndoSetWrite(folder_, plan, &file) == 0)
            journal.Remove();
        else
            journal.Close();
        Discard();
        return false;
    }
    kept = 0;
    for (const TSetJournal::Entry& e : plan.entries) {
        if (e.kept.isEmpty()) continue;
        ::unlink((dir + e.kept).constData());
        At(Point::KeptRemoved, kept++);
    }
    journal.Remove();
    // The maps holding a set written here are out of date with it from now on; the
    // writer's own is not.
    if (rewrite_ && members) rewrite_->Done();
    Discard();
    return true;
}

bool TOutputSet::WriteWhole(const QStringList& finals, const QVector<QByteArray>& contents, TSetHold* own,
                            std::vector<int> order, const QStringList& removed) {
    if (!Create(finals, own)) return false;
    RemoveWith(removed);
    for (int i = 0; i < Count(); ++i) {
        FILE* f = Open(i);
        if (!f) {
            Discard();
            return false;
        }
        const QByteArray bytes = contents.value(i);
        if ((!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) != size_t(bytes.size())) ||
            std::fflush(f) != 0) {
            if (!NoteFailedWrite()) Fail(finals_[i], EIO, false);
            Discard();
            return false;
        }
    }
    return Commit(std::move(order));
}

void TOutputSet::Discard() {
    files_.clear();
    finals_.clear();
    removed_.clear();
    folder_.clear();
    leadName_.clear();
    records_ = -1;
    rewrite_.reset();
}

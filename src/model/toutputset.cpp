#include "model/toutputset.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/replacedfile.h"

namespace {

QByteArray Bytes(const QString& path) {
    return QFile::encodeName(path);
}

char LetterOf(const QString& name) {
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? '\0' : char(suffix[0].toLower().toLatin1());
}

// A second name for the old file `placed` while the new one takes its place: a hard link
// where the file system makes one (the old file stays at its name meanwhile), else the
// old file moved there. Empty when neither can be made (*error says why).
QByteArray KeepOld(const QString& placed, bool* linked, int* error) {
    const QByteArray from = Bytes(placed);
    const QString pattern = HiddenSideName(placed, "old");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = pattern;
        const qsizetype x = name.lastIndexOf(QStringLiteral("XXXXXX"));
        static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int k = 0; k < 6; ++k)
            name[x + k] = QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
        const QByteArray to = Bytes(name);
        if (::link(from.constData(), to.constData()) == 0) {
            *linked = true;
            return to;
        }
        if (errno == EEXIST) continue;
        if (::rename(from.constData(), to.constData()) == 0) {
            *linked = false;
            return to;
        }
        if (errno == EEXIST) continue;
        *error = errno;
        return {};
    }
    *error = EEXIST;
    return {};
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
    // The set the members name is held for the whole write, before anything is made.
    for (const QString& final : finals) {
        if (!IsF20SSetMember(final)) continue;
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
        break;
    }
    for (const QString& final : finals) {
        const QFileInfo info(final);
        if (info.exists() && !info.isFile()) {
            Fail(final, EISDIR, true);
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

    struct Backup {
        int index;
        QByteArray name;
        bool linked;  // a second link: the old file stayed in place
    };
    std::vector<Backup> backups;
    std::vector<int> done;
    bool ok = true;
    for (int i : which) {
        const QString placed = files_[size_t(i)]->Placed();
        struct stat old {};
        if (::stat(Bytes(placed).constData(), &old) != 0) continue;
        bool linked = false;
        int error = 0;
        const QByteArray name = KeepOld(placed, &linked, &error);
        if (name.isEmpty()) {
            Fail(finals_[i], error, false);
            ok = false;
            break;
        }
        backups.push_back({i, name, linked});
    }
    if (ok) {
        for (int i : which) {
            TReplacedFile& file = *files_[size_t(i)];
            if (renameFault && !renameFault(int(done.size()))) {
                Fail(finals_[i], EIO, false);
                ok = false;
                break;
            }
            if (!file.Place()) {
                Fail(finals_[i], file.Reason(), false);
                ok = false;
                break;
            }
            done.push_back(i);
        }
    }
    auto backupOf = [&](int i) -> const Backup* {
        for (const Backup& b : backups)
            if (b.index == i) return &b;
        return nullptr;
    };
    if (!ok) {
        // Back to the old set: the new files put in place go, the old ones return.
        for (int i : done) {
            const QByteArray placed = Bytes(files_[size_t(i)]->Placed());
            if (const Backup* b = backupOf(i))
                ::rename(b->name.constData(), placed.constData());
            else
                ::unlink(placed.constData());
        }
        for (const Backup& b : backups) {
            if (std::find(done.begin(), done.end(), b.index) != done.end()) continue;
            if (b.linked)
                ::unlink(b.name.constData());
            else
                ::rename(b.name.constData(), Bytes(files_[size_t(b.index)]->Placed()).constData());
        }
        Discard();
        return false;
    }
    for (const Backup& b : backups) ::unlink(b.name.constData());
    // The maps holding a set written here are out of date with it from now on; the
    // writer's own is not.
    if (rewrite_ && members) rewrite_->Done();
    Discard();
    return true;
}

void TOutputSet::Discard() {
    files_.clear();
    finals_.clear();
    records_ = -1;
    rewrite_.reset();
}

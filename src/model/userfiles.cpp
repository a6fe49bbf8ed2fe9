#include "model/userfiles.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/theldfile.h"
#include "model/toutputset.h"
#include "model/treg.h"
#include "model/tsethold.h"
#include "model/tuserprompter.h"

namespace {

std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Whether the map (a sheet, a user map) is read from the set whose key is `key`.
bool OfSet(const TObj* node, const std::string& key) {
    const auto* map = dynamic_cast<const TMap*>(node);
    if (!map || map->GetFileName().empty()) return false;
    if (const auto* f20 = dynamic_cast<const TF20Map*>(map); f20 && f20->IsMemoryOnly()) return false;
    return TSetHold::KeyOf(map->GetFileName()) == key;
}

// The names a writer given `path` may replace: `path`, and for a symbolic link the file
// it leads to, which is what a writer replaces (it writes through the link).
QStringList NamesReached(const QString& path) {
    QStringList names{path};
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty() && target != path) names << target;
    }
    return names;
}

// The name among those `path` reaches that is a member of a set a map holds; empty when
// there is none.
QString HeldSetMember(const QString& path) {
    for (const QString& name : NamesReached(path))
        if (IsF20SSetMember(name) && TSetHold::Holders(Bytes(name)) > 0) return name;
    return QString();
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

QString HeldAsText(THeldFile::Kind kind) {
    switch (kind) {
        case THeldFile::Kind::Passport:
            return QStringLiteral("Файл открыт как паспорт района");
        case THeldFile::Kind::Raster:
            return QStringLiteral("Файл открыт как растр");
        case THeldFile::Kind::Photo:
            return QStringLiteral("Файл открыт как снимок");
        case THeldFile::Kind::Matrix:
            return QStringLiteral("Файл открыт как матрица высот");
        case THeldFile::Kind::Document:
            return QStringLiteral("Файл открыт как документ");
    }
    return QString();
}

}  // namespace

bool PlainFileOfThisUser(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid();
}

bool MayWriteKeptFile(const QString& path) {
    // The holds go by the name as well as by the file: a name whose file is gone is held.
    if (RefuseWritingOverShownSet(path) != 0) return false;
    struct stat st {};
    // Nothing there (or nothing this user may look at: the write tells why it fails).
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return true;
    return PlainFileOfThisUser(path);
}

bool MayWriteKeptPicture(const QString& path) {
    if (!MayWriteKeptFile(path)) return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return true;
    // A plain file of this user's: read without following a link or waiting on a pipe
    // put in its place since.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return false;
    static const char kPng[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    char head[sizeof kPng] = {};
    ssize_t n = 0;
    do n = ::read(fd, head, sizeof head);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    return n == ssize_t(sizeof head) && std::memcmp(head, kPng, sizeof head) == 0;
}

bool ShowsSet(const QVector<TObj*>& maps, const std::string& key) {
    if (key.empty()) return false;
    for (const TObj* node : maps) {
        if (const auto* region = dynamic_cast<const TReg*>(node)) {
            for (int i = 0; i < region->Count; ++i)
                if (OfSet(region->At(i), key)) return true;
        } else if (OfSet(node, key)) {
            return true;
        }
    }
    return false;
}

int RefuseWritingOverShownSet(const QString& path, const QVector<TObj*>& here, const void* window,
                              const void* own) {
    if (path.isEmpty()) return 0;
    for (const QString& reached : NamesReached(path)) {
        if (!IsF20SSetMember(reached)) continue;
        const std::string name = Bytes(reached);
        if (ShowsSet(here, TSetHold::KeyOf(name))) return kErrMapShownHere;
        if (const int refused = TSetHold::RefuseReplacing(name, nullptr)) return refused;
    }
    return RefuseWritingOverHeldFile(path, here, window, own);
}

int RefuseWritingOverHeldFile(const QString& path, const QVector<TObj*>& here, const void* window,
                              const void* own) {
    if (path.isEmpty()) return 0;
    bool held = false;
    for (const void* owner : THeldFile::OwnersOf(Bytes(path))) {
        if (own != nullptr && owner == own) continue;
        if (window != nullptr && owner == window) return kErrMapShownHere;
        for (const TObj* node : here)
            if (owner == node) return kErrMapShownHere;
        held = true;
    }
    return held ? kErrMapHeldElsewhere : 0;
}

int RefuseWritingOverHeldFiles(const QStringList& files, QString* which, const QVector<TObj*>& here,
                               const void* window) {
    for (const QString& file : files) {
        if (const int refused = RefuseWritingOverHeldFile(file, here, window)) {
            if (which) *which = file;
            return refused;
        }
    }
    return 0;
}

QString ShownSetRefusalText(int code, const QString& path) {
    return QStringLiteral("Не выполнено\n") + RefusalReason(code, path) + QLatin1Char('\n') +
           RefusedFile(path);
}

QString RefusalReason(int code, const QString& path) {
    // A set is told by the code, which knows whose window shows it; another file by what
    // it is open as, wherever that is (a writer working for no window cannot tell).
    if ((code == kErrMapHeldElsewhere || code == kErrMapShownHere) && !path.isEmpty() &&
        HeldSetMember(path).isEmpty()) {
        const std::vector<THeldFile::Holder> holders = THeldFile::HoldersOf(Bytes(path));
        if (!holders.empty()) return HeldAsText(holders.front().kind);
    }
    return GetErrorText(code);
}

QString RefusedFile(const QString& path) {
    if (path.isEmpty()) return path;
    // A set's member: the member of that letter of the set as the maps found it, when it
    // is the very file given (a link to it, or another spelling of its name).
    if (const QString member = HeldSetMember(path); !member.isEmpty()) {
        const std::string records = TSetHold::HeldRecordsOf(Bytes(member));
        const char letter = char(QFileInfo(member).suffix().at(0).toLower().toLatin1());
        const std::string shown = records.empty() ? std::string() : FindCompanion(records, letter);
        if (!shown.empty() && SameFile(shown, FindOnDisk(Bytes(member))))
            return QFile::decodeName(QByteArray::fromStdString(shown));
        return FileOnDisk(member);
    }
    // Another file the program holds: by its own name, as the hold took it (links resolved).
    const std::vector<THeldFile::Holder> holders = THeldFile::HoldersOf(Bytes(path));
    if (!holders.empty()) return QFile::decodeName(QByteArray::fromStdString(holders.front().path));
    // The file as it lies on disk, whatever spelling the user typed.
    return FileOnDisk(path);
}

QString FileOnDisk(const QString& path) {
    if (path.isEmpty()) return path;
    return QFile::decodeName(QByteArray::fromStdString(FindOnDisk(Bytes(path))));
}

QStringList ExistingFiles(const QStringList& files) {
    QStringList existing;
    for (const QString& file : files)
        if (QFileInfo(file).isFile()) existing << file;
    return existing;
}

QString ReplaceFilesQuestion(const QStringList& existing) {
    if (existing.size() == 1)
        return QStringLiteral("Файл %1 уже существует, заменить?").arg(existing.first());
    return QStringLiteral("Файлы уже существуют:\n%1\nЗаменить их?").arg(existing.join(QLatin1Char('\n')));
}

std::string SetMemberOnDisk(const std::string& path, char letter) {
    if (CompanionName(path, letter).empty()) return {};
    const char own = char(std::tolower(static_cast<unsigned char>(path[path.rfind('.') + 1])));
    if (own != letter) return FindCompanion(path, letter);
    if (QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isFile()) return path;
    const std::string found = FindCompanion(path, letter);
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(found))).isFile() ? found : path;
}

namespace {

// Whether `file` is what the user agreed to replace by confirming `confirmed`: that name
// itself, or another member of the map set it names (the same name but for the member's
// letter, in any case).
bool CoveredBy(const QString& file, const QString& confirmed) {
    const QFileInfo a(file), b(confirmed);
    if (a.absoluteFilePath() == b.absoluteFilePath()) return true;
    if (!IsF20SSetMember(file) || !IsF20SSetMember(confirmed) || a.absolutePath() != b.absolutePath()) return false;
    const QString x = QFile::decodeName(QByteArray::fromStdString(CompanionName(Bytes(a.fileName()), 'p')));
    const QString y = QFile::decodeName(QByteArray::fromStdString(CompanionName(Bytes(b.fileName()), 'p')));
    return !x.isEmpty() && x.compare(y, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool CompleteChosenName(TUserPrompter* ask, QString* name, const QString& suffix) {
    if (name->isEmpty() || suffix.isEmpty() || !QFileInfo(*name).suffix().isEmpty()) return true;
    *name += QLatin1Char('.') + suffix;
    return ConfirmReplacing(ask, {FileOnDisk(*name)});
}

bool AllAgreed(const QStringList& files, const QStringList& agreed) {
    for (const QString& file : ExistingFiles(files))
        if (!agreed.contains(file)) return false;
    return true;
}

bool HasNoBaseName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() || name.startsWith(QLatin1Char('.'));
}

QString NoBaseNameText(const QString& typed) {
    return QStringLiteral("Не выполнено\nНе задано имя файла: ") + typed;
}

bool ConfirmReplacing(TUserPrompter* ask, const QStringList& files, const QString& confirmed) {
    const QStringList existing = ExistingFiles(files);
    if (existing.isEmpty()) return true;
    if (!confirmed.isEmpty() && QFileInfo(confirmed).isFile()) {
        bool covered = true;
        for (const QString& file : existing) covered = covered && CoveredBy(file, confirmed);
        if (covered) return true;
    }
    return ask && ask->Choose(QStringLiteral("Подтвердите"), ReplaceFilesQuestion(existing),
                      {QStringLiteral("Да"), QStringLiteral("Нет")}, 1) == 0;
}

TFilesBefore::TFilesBefore(const QStringList& files) {
    for (const QString& name : files) {
        File file{name, QFileInfo(name).isFile(), {}};
        if (file.existed) {
            QFile in(name);
            if (in.open(QIODevice::ReadOnly)) file.bytes = in.readAll();
            if (unread_.isEmpty() && (!in.isOpen() || in.error() != QFileDevice::NoError))
                unread_ = name + QLatin1Char('\n') + in.errorString();
        }
        files_.push_back(std::move(file));
    }
}

QString TFilesBefore::PutBack(TSetHold* own) const {
    if (!unread_.isEmpty()) return unread_;
    QStringList finals;
    QVector<QByteArray> contents;
    for (const File& file : files_)
        if (file.existed) {
            finals << file.name;
            contents << file.bytes;
        }
    if (!finals.isEmpty()) {
        TOutputSet set;
        if (!set.WriteWhole(finals, contents, own)) return set.ErrorFile() + QLatin1Char('\n') + set.ErrorText();
    }
    for (const File& file : files_) {
        if (file.existed || !QFileInfo(file.name).isFile()) continue;
        QFile made(file.name);
        if (!made.remove()) return file.name + QLatin1Char('\n') + made.errorString();
    }
    return QString();
}

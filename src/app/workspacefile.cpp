#include "app/workspacefile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTime>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cerrno>

#include "model/regularfile.h"
#include "model/replacedfile.h"
#include "model/settingsfile.h"
#include "model/toutputset.h"
#include "model/userfiles.h"

namespace {

constexpr int kErrOpen = -1;
constexpr int kErrFormat = -9;
constexpr quint32 kNullString = 0xFFFFFFFFu;

}  // namespace

QByteArray WorkspaceFile::EncodeMapList(const QStringList& entries) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(entries.size());
    for (const QString& s : entries) out << s;
    return bytes;
}

int WorkspaceFile::DecodeMapList(const QByteArray& bytes, QStringList* entries) {
    entries->clear();
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    if (size < 4) return kErrFormat;
    const quint32 count = qFromBigEndian<quint32>(p);
    at = 4;
    // Every string takes at least its 4-byte length: a larger count cannot be there.
    if (count > quint64(size - at) / 4) return kErrFormat;
    QStringList out;
    out.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        if (size - at < 4) return kErrFormat;
        const quint32 length = qFromBigEndian<quint32>(p + at);
        at += 4;
        if (length == kNullString) {
            out.append(QString());
            continue;
        }
        if (length % 2 != 0 || length > quint64(size - at)) return kErrFormat;
        QString s(qsizetype(length / 2), Qt::Uninitialized);
        for (quint32 k = 0; k < length / 2; ++k) s[k] = QChar(qFromBigEndian<quint16>(p + at + 2 * k));
        at += length;
        out.append(s);
    }
    if (at != size) return kErrFormat;
    *entries = out;
    return int(count);
}

QString WorkspaceFile::ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray* bytes) {
    return ReadRegularFile(path, maxBytes, bytes);
}

int WorkspaceFile::ReadMapList(const QString& path, QStringList* entries, QString* reason) {
    entries->clear();
    QByteArray bytes;
    const QString why = ReadWholeFile(path, kMaxMapListBytes, &bytes);
    if (!why.isEmpty()) {
        if (reason) *reason = why;
        return kErrOpen;
    }
    const int n = DecodeMapList(bytes, entries);
    if (n < 0 && reason) *reason = QObject::tr("файл поврежден: это не список карт");
    return n;
}

QString WorkspaceFile::WorkspacePath(const QString& appDir, const QString& userName) {
    return appDir + QStringLiteral("/../") + userName + QStringLiteral("/UserSaveParam.ini");
}

QString WorkspaceFile::BaseName(const QString& path) {
    return QFileInfo(path).baseName();
}

int WorkspaceFile::AutoSaveIntervalMs(double minutes) {
    constexpr double kMaxMinutes = double(INT_MAX / 60000);
    if (!(minutes >= 1.0)) minutes = 1.0;  // also NaN
    minutes = std::min(std::floor(minutes), kMaxMinutes);
    return int(minutes) * 60000;
}

QStringList WorkspaceFile::MapGroup(const QString& kind, const QString& file, const QString& imagePrefix,
                                    const QString& legend) {
    return {kind, file, imagePrefix + QStringLiteral(".png"), imagePrefix + QStringLiteral("_nav.png"),
            legend};
}

int WorkspaceFile::ReadPlan(const QString& iniPath, WorkspacePlan* plan, QString* reason) {
    *plan = WorkspacePlan();
    if (reason) reason->clear();
    if (!QFileInfo::exists(iniPath)) return 0;
    // Only a regular file of a bounded size goes to QSettings, which reads it whole and
    // would wait on a pipe for ever.
    if (const QString why = ReadWholeFile(iniPath, kMaxIniBytes, nullptr); !why.isEmpty()) {
        if (reason) *reason = why;
        return 0;
    }
    QSettings s(iniPath, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("ChildWindow"));
    const int count = s.value(QStringLiteral("numchild"), 0).toInt();
    // A count far beyond what the file could hold is not trusted for allocation.
    const int groups = std::clamp(count, 0, 100000);
    // The groups there are, looked up once: a count far beyond them costs a lookup each.
    const QStringList present = s.childGroups();
    const QSet<QString> there(present.begin(), present.end());
    for (int n = 0; n < groups; ++n) {
        const QString group = QStringLiteral("child") + QString::number(n);
        WorkspaceChild c;
        c.index = n;
        if (!there.contains(group)) {
            plan->children.append(c);
            continue;
        }
        s.beginGroup(group);
        c.type = s.value(QStringLiteral("type")).toString();
        c.fileName = s.value(QStringLiteral("filename")).toString();
        c.admin = s.value(QStringLiteral("admin")).toString();
        c.size = s.value(QStringLiteral("geometry/size"), QSize(200, 200)).toSize();
        c.pos = s.value(QStringLiteral("geometry/pos"), QPoint(0, 0)).toPoint();
        static const char* const kSides[4] = {"l", "r", "t", "b"};
        for (int k = 0; k < 4; ++k) {
            const QString side = QLatin1String(kSides[k]);
            c.boundWind[k] = s.value(QStringLiteral("geometry/BoundWind_") + side, 0.0).toDouble();
            c.boundWindP[k] = s.value(QStringLiteral("geometry/BoundWindP_") + side, 0.0).toDouble();
            c.rectw[k] = s.value(QStringLiteral("geometry/rectw_") + side, 0.0).toDouble();
        }
        c.transp = s.value(QStringLiteral("Transp"), 0).toInt();
        c.bview = s.value(QStringLiteral("bview"), true).toBool();
        c.scaleNav = s.value(QStringLiteral("Scale_nav"), 1.0).toDouble();
        c.activ = s.value(QStringLiteral("activ"), false).toBool();
        c.windowState = s.value(QStringLiteral("windstates"), 0u).toUInt();
        c.placed = s.contains(QStringLiteral("geometry/size")) && s.contains(QStringLiteral("windstates"));
        s.beginGroup(QStringLiteral("maps"));
        for (const QString& key : s.childGroups()) {
            bool number = false;
            WorkspaceMapView view;
            view.group = key.toInt(&number);
            if (!number || view.group < 0) continue;
            view.bview = s.value(key + QStringLiteral("/bview"), true).toBool();
            view.transp = s.value(key + QStringLiteral("/Transp"), 255).toInt() & 0xFF;
            c.mapViews.append(view);
        }
        s.endGroup();
        std::sort(c.mapViews.begin(), c.mapViews.end(),
                  [](const WorkspaceMapView& a, const WorkspaceMapView& b) { return a.group < b.group; });
        const int codes = std::clamp(s.value(QStringLiteral("profileMap/count_code"), 0).toInt(), 0, 1000000);
        for (int k = 0; k < codes; ++k) {
            const QString key = QStringLiteral("profileMap/") + QString::number(k);
            if (!s.contains(key)) break;
            c.codes.append(s.value(key).toString());
        }
        s.endGroup();
        plan->children.append(c);
    }
    WorkspaceDocks& d = plan->docks;
    const std::pair<const char*, bool*> flags[] = {
        {"showLayers", &d.showLayers},         {"showWindowLayers", &d.showWindowLayers},
        {"showNavigator", &d.showNavigator},   {"showSpecsituation", &d.showSpecsituation},
        {"checkLayers", &d.checkLayers},       {"checkWindowLayers", &d.checkWindowLayers},
        {"checkNavigator", &d.checkNavigator}, {"checkSpecsituation", &d.checkSpecsituation},
        {"showEditBar", &d.showEditBar},       {"showEditItemsBar", &d.showEditItemsBar},
    };
    for (const auto& [key, flag] : flags) *flag = s.value(QLatin1String(key), false).toBool();
    s.endGroup();
    s.beginGroup(QStringLiteral("SavedFiles"));
    const int saved = std::clamp(s.value(QStringLiteral("count"), 0).toInt(), 0, 1000000);
    for (int k = 0; k < saved; ++k) {
        const QString number = QString::number(k);
        WorkspaceSavedFile file;
        file.path = s.value(number).toString();
        if (file.path.isEmpty()) break;
        // What the save wrote there, when the entry says it whole: a size and 64 hex digits.
        bool sized = false;
        const qint64 size = s.value(QStringLiteral("size/") + number).toString().toLongLong(&sized);
        const QString hex = s.value(QStringLiteral("sha256/") + number).toString();
        static const QRegularExpression kHex(QStringLiteral("^[0-9a-f]{64}$"));
        if (sized && size >= 0 && kHex.match(hex).hasMatch()) {
            file.size = size;
            file.sha256 = QByteArray::fromHex(hex.toLatin1());
        }
        plan->savedFiles << file;
    }
    s.endGroup();
    return count > 0 ? count : 0;
}

namespace {

// A file by its place on disk, however its path was spelt.
QString PlaceOf(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A name by its folder's place on disk and its own name: a symbolic link at the name is
// that name, not the file it leads to.
QString NamePlace(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
}

}  // namespace

QString WorkspaceFile::TakeStem(QHash<QString, QString>& taken, const QString& stem, const QString& owner,
                                const std::function<bool(const QString&)>& free) {
    QString candidate = stem;
    for (int n = 2;; ++n) {
        auto it = taken.constFind(candidate);
        if (it == taken.constEnd() && free(candidate)) {
            taken.insert(candidate, owner);
            return candidate;
        }
        if (it != taken.constEnd() && it.value() == owner) return candidate;
        candidate = stem + QLatin1Char('_') + QString::number(n);
    }
}

QString WorkspaceFile::UniqueStem(const QString& stem, const QString& owner) {
    return TakeStem(imageStems_, stem, owner, [](const QString&) { return true; });
}

QString WorkspaceFile::UniqueListStem(const QString& stem, const QString& owner) {
    return TakeStem(listStems_, stem, owner, [](const QString&) { return true; });
}

QString WorkspaceFile::ImagePrefix(const QString& folder, const QString& stem, int window,
                                   const QString& file) {
    const QString start = folder + QLatin1Char('/') + filePrefix_;
    // The images and the legend a stem names may be written by this save, each of them,
    // or the stem is not taken: one of them this ini's does not make the others its own.
    auto free = [&](const QString& candidate) {
        const QString prefix = start + candidate + QStringLiteral("_tmp");
        const QString names[] = {prefix + QStringLiteral(".png"), prefix + QStringLiteral("_nav.png"),
                                 prefix + QStringLiteral(".lgd")};
        return std::all_of(std::begin(names), std::end(names),
                           [&](const QString& name) { return Writable(name); });
    };
    return start + TakeStem(imageStems_, stem, QString::number(window) + QLatin1Char('\n') + file, free) +
           QStringLiteral("_tmp");
}

QString WorkspaceFile::MapListPath(const QString& folder, const QString& name, int window) {
    const QString start = folder + QLatin1Char('/') + filePrefix_;
    auto free = [&](const QString& candidate) {
        return Writable(start + candidate + QStringLiteral(".adm"));
    };
    const QString stem = TakeStem(listStems_, name.isEmpty() ? QStringLiteral("map") : BaseName(name),
                                  QString::number(window), free);
    return start + stem + QStringLiteral(".adm");
}

QString WorkspaceFile::ProfilePrefix(const QString& iniPath) {
    return QFileInfo(iniPath).fileName() + QLatin1Char('_');
}

namespace {

// The files a map list's entries name: the saved images and legend of each group of
// five ("UnName" and empty entries name none).
QStringList ListedFiles(const QStringList& entries) {
    QStringList listed;
    for (int at = 0; at + WorkspaceFile::kGroupSize <= entries.size(); at += WorkspaceFile::kGroupSize)
        for (int k = 2; k < WorkspaceFile::kGroupSize; ++k)
            if (!entries[at + k].isEmpty() && entries[at + k] != QLatin1String(WorkspaceFile::kUnName))
                listed << entries[at + k];
    return listed;
}

// The files `plan` names beside its ini: its map lists and what they list.
QStringList NamedBy(const WorkspacePlan& plan) {
    QStringList named;
    for (const WorkspaceChild& c : plan.children) {
        if (c.admin.isEmpty()) continue;
        named << c.admin;
        QStringList entries;
        if (WorkspaceFile::ReadMapList(c.admin, &entries) >= 0) named << ListedFiles(entries);
    }
    return named;
}

}  // namespace

QStringList WorkspaceFile::NamedFiles(const QString& iniPath) {
    WorkspacePlan plan;
    ReadPlan(iniPath, &plan);
    return NamedBy(plan);
}

namespace {

// What lies at `path` now, as a stamp; false when it is no plain file of this user's (not
// followed when it is a symbolic link).
bool StampOf(const QString& path, WorkspaceFile::FileStamp* stamp) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    *stamp = {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
              qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
              qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    return true;
}

// Whether the file at `path` holds what `written` says a save wrote there (a plain file of
// this user's of that size and SHA-256), read without following a link or waiting on a
// pipe; *stamp then says how it lay on disk as it was read.
bool HoldsWhatWasWritten(const QString& path, const WorkspaceSavedFile& written,
                         WorkspaceFile::FileStamp* stamp) {
    if (!written.Written() || !StampOf(path, stamp) || stamp->size != written.size) return false;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 read = 0;
    bool whole = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        read += n;
        if (read > written.size) break;
        hash.addData(QByteArrayView(buf, n));
    }
    struct stat st {};
    // The file read is the one looked at, and it did not change while it was read.
    const bool same =
        ::fstat(fd, &st) == 0 && quint64(st.st_dev) == stamp->device && quint64(st.st_ino) == stamp->inode;
    ::close(fd);
    WorkspaceFile::FileStamp after;
    return whole && same && read == written.size && hash.result() == written.sha256 &&
           StampOf(path, &after) && after == *stamp;
}

}  // namespace

void WorkspaceFile::KeepFilesOfOthers(const QString& iniPath) {
    keepOthers_ = true;
    ownIni_ = PlaceOf(iniPath);
    ownFolder_ = QDir(QFileInfo(iniPath).absolutePath()).canonicalPath();
    WorkspacePlan plan;
    ReadPlan(iniPath, &plan);
    // What earlier saves wrote, as their record says. A name of another rule (another
    // folder, another ini's prefix: a copy of another ini's record) gives this save
    // nothing, nor does an entry that does not say what was written there.
    recorded_.clear();
    recordedAt_.clear();
    ownFiles_.clear();
    lookedAt_.clear();
    for (const WorkspaceSavedFile& file : plan.savedFiles) {
        if (!file.Written() || !OwnFileName(file.path)) continue;
        const QString place = NamePlace(file.path);
        if (recordedAt_.contains(place)) continue;
        recordedAt_.insert(place, file);
        recorded_ << file;
    }
}

void WorkspaceFile::OwnFileAt(const QString& path) {
    const QString place = NamePlace(path);
    if (lookedAt_.contains(place)) return;
    lookedAt_.insert(place);
    const auto it = recordedAt_.constFind(place);
    FileStamp stamp;
    if (it != recordedAt_.constEnd() && HoldsWhatWasWritten(path, *it, &stamp))
        ownFiles_.insert(place, stamp);
}

bool WorkspaceFile::Writable(const QString& path) {
    if (keepOthers_) OwnFileAt(path);
    return MayTake(path);
}

bool WorkspaceFile::MayTake(const QString& path) const {
    // A name a window holds (its file there or not), a link, a folder, a pipe, another
    // user's file: never.
    if (!MayWriteKeptFile(path)) return false;
    if (!keepOthers_) return true;
    if (PlaceOf(path) == ownIni_ || NamePlace(path) == ownIni_) return false;
    FileStamp now;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return true;  // nothing there
    // A file lies there: only the one a save of this ini wrote, still as it was found.
    const auto it = ownFiles_.constFind(NamePlace(path));
    return it != ownFiles_.constEnd() && StampOf(path, &now) && now == *it;
}

bool WorkspaceFile::OwnFileName(const QString& path) const {
    const QFileInfo info(path);
    if (ownFolder_.isEmpty() || QDir(info.absolutePath()).canonicalPath() != ownFolder_) return false;
    const QString name = info.fileName();
    if (!name.startsWith(filePrefix_)) return false;
    // The stem is a base name (no dot) with its "_img", "_user" or "_2" ...
    for (const char* end : {"_tmp.png", "_tmp_nav.png", "_tmp.lgd", ".adm"}) {
        const QLatin1String ending(end);
        if (!name.endsWith(ending)) continue;
        const QString stem = name.mid(filePrefix_.size(), name.size() - filePrefix_.size() - ending.size());
        return !stem.isEmpty() && !stem.contains(QLatin1Char('.'));
    }
    return false;
}

void WorkspaceFile::RecordOwnFiles() {
    record_.clear();
    if (!keepOthers_) return;
    QSet<QString> places;
    auto add = [&](const WorkspaceSavedFile& file) {
        if (!OwnFileName(file.path)) return;
        const QString place = NamePlace(file.path);
        if (places.contains(place)) return;
        places.insert(place);
        record_ << file;
    };
    // What this save names, written or not (a picture a map lacks is named all the same):
    // what it writes is added as it is written; a file it leaves as an earlier save wrote
    // it keeps what that save wrote...
    auto named = [&](const QString& path) {
        WorkspaceSavedFile file{path, -1, {}};
        const QString place = NamePlace(path);
        if (ownFiles_.contains(place)) file = recordedAt_.value(place);
        file.path = path;
        add(file);
    };
    for (const auto& [path, entries] : mapLists) {
        named(path);
        for (const QString& file : ListedFiles(entries)) named(file);
    }
    // ... and what earlier saves wrote that is still there: its name stays this ini's.
    for (const WorkspaceSavedFile& file : recorded_) {
        FileStamp stamp;
        if (StampOf(file.path, &stamp) && stamp.size == file.size) add(file);
    }
}

QVector<std::pair<QString, QVariant>> WorkspaceFile::RecordValues(const QStringList& finals,
                                                                  const QVector<QByteArray>& contents) const {
    QVector<std::pair<QString, QVariant>> keys;
    // A save that has given no name keeps to the keys it has always written.
    if (record_.isEmpty()) return keys;
    const QString group = QStringLiteral("SavedFiles/");
    keys.append({group + QStringLiteral("count"), int(record_.size())});
    for (qsizetype k = 0; k < record_.size(); ++k) {
        WorkspaceSavedFile file = record_[k];
        if (const qsizetype at = finals.indexOf(file.path); at > 0) {
            file.size = contents[at].size();
            file.sha256 = QCryptographicHash::hash(contents[at], QCryptographicHash::Sha256);
        }
        const QString number = QString::number(k);
        keys.append({group + number, file.path});
        if (!file.Written()) continue;
        keys.append({group + QStringLiteral("size/") + number, QString::number(file.size)});
        keys.append({group + QStringLiteral("sha256/") + number, QString::fromLatin1(file.sha256.toHex())});
    }
    return keys;
}

void WorkspaceFile::SetHead(uint mdiAreaState, int windows) {
    SetValue(QStringLiteral("Date"), QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd ")));
    SetValue(QStringLiteral("Time"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    SetValue(QStringLiteral("ChildWindow/mdiAreastates"), mdiAreaState);
    SetValue(QStringLiteral("ChildWindow/numchild"), windows);
}

void WorkspaceFile::SetChild(const WorkspaceChild& c) {
    const QString group = QStringLiteral("ChildWindow/child") + QString::number(c.index) + QLatin1Char('/');
    if (c.type == QLatin1String("doc")) {
        SetValue(group + QStringLiteral("type"), c.type);
        SetValue(group + QStringLiteral("filename"), c.fileName);
        return;
    }
    const std::pair<const char*, QVariant> keys[] = {
        {"geometry/size", c.size},
        {"geometry/pos", c.pos},
        {"geometry/BoundWind_l", c.boundWind[0]},
        {"geometry/BoundWind_r", c.boundWind[1]},
        {"geometry/BoundWind_t", c.boundWind[2]},
        {"geometry/BoundWind_b", c.boundWind[3]},
        {"geometry/BoundWindP_l", c.boundWindP[0]},
        {"geometry/BoundWindP_r", c.boundWindP[1]},
        {"geometry/BoundWindP_t", c.boundWindP[2]},
        {"geometry/BoundWindP_b", c.boundWindP[3]},
        {"geometry/rectw_l", c.rectw[0]},
        {"geometry/rectw_r", c.rectw[1]},
        {"geometry/rectw_t", c.rectw[2]},
        {"geometry/rectw_b", c.rectw[3]},
        {"filename", c.fileName},
        {"type", c.type},
        {"admin", c.admin},
        {"Transp", c.transp},
        {"bview", c.bview},
        {"Scale_nav", c.scaleNav},
        {"profileMap/count_code", int(c.codes.size())},
        {"windstates", c.windowState},
        {"activ", c.activ},
    };
    for (const auto& [key, value] : keys) SetValue(group + QLatin1String(key), value);
    for (qsizetype k = 0; k < c.codes.size(); ++k)
        SetValue(group + QStringLiteral("profileMap/") + QString::number(k), c.codes[k]);
    for (const WorkspaceMapView& view : c.mapViews) {
        const QString at = group + QStringLiteral("maps/") + QString::number(view.group) + QLatin1Char('/');
        SetValue(at + QStringLiteral("bview"), view.bview);
        SetValue(at + QStringLiteral("Transp"), view.transp);
    }
}

void WorkspaceFile::SetTail(const WorkspaceDocks& d) {
    const std::pair<const char*, bool> flags[] = {
        {"showLayers", d.showLayers},         {"showWindowLayers", d.showWindowLayers},
        {"showNavigator", d.showNavigator},   {"showSpecsituation", d.showSpecsituation},
        {"checkLayers", d.checkLayers},       {"checkWindowLayers", d.checkWindowLayers},
        {"checkNavigator", d.checkNavigator}, {"checkSpecsituation", d.checkSpecsituation},
        {"showEditBar", d.showEditBar},       {"showEditItemsBar", d.showEditItemsBar},
    };
    for (const auto& [key, value] : flags)
        SetValue(QStringLiteral("ChildWindow/") + QLatin1String(key), value);
    SetValue(QStringLiteral("Time_end"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

bool WorkspaceFile::WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    return ReplaceFileWith(path, bytes);
}

bool WorkspaceFile::IniBytes(QByteArray* bytes, QString* reason, const QString& iniPath) const {
    return SettingsFileBytes(
        [this](QSettings& s) {
            for (const auto& [key, value] : values) s.setValue(key, value);
        },
        bytes, reason, iniPath);
}

int WorkspaceFile::Write(const QString& iniPath, int pngQuality, QString* errorFile, QString* errorText) const {
    auto fail = [&](const QString& file, const QString& reason) {
        if (errorFile) *errorFile = file;
        if (errorText) *errorText = reason.isEmpty() ? SystemErrorText(EIO) : reason;
        return kErrOpen;
    };
    const QFileInfo folder(QFileInfo(iniPath).absolutePath());
    if (!folder.isDir()) return fail(iniPath, SystemErrorText(folder.exists() ? ENOTDIR : ENOENT));
    // The content of every file; a name given twice is written once. The ini comes first,
    // for the group's journal goes by it (its reader undoes a save cut by a kill before
    // anything of it is read), and is put in place last.
    QStringList finals{iniPath};
    QVector<QByteArray> contents{QByteArray()};
    auto add = [&](const QString& path, const QByteArray& bytes) {
        if (finals.contains(path) || path == iniPath) return;
        finals << path;
        contents << bytes;
    };
    for (const auto& [path, entries] : mapLists) add(path, EncodeMapList(entries));
    for (const auto& [path, image] : images) {
        if (image.isNull()) continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(pngQuality);
        if (!writer.write(image)) return fail(path, writer.errorString());
        add(path, png);
    }
    for (const auto& [path, bytes] : files) add(path, bytes);
    // The ini as QSettings writes it, read back and checked before it goes into the set;
    // its record says what each of its files holds.
    QByteArray ini;
    QString reason;
    const QVector<std::pair<QString, QVariant>> record = RecordValues(finals, contents);
    if (!SettingsFileBytes(
            [&](QSettings& s) {
                for (const auto& [key, value] : values) s.setValue(key, value);
                for (const auto& [key, value] : record) s.setValue(key, value);
            },
            &ini, &reason, iniPath))
        return fail(iniPath, reason);
    contents[0] = ini;

    // The ini is put in place last.
    std::vector<int> order;
    for (int i = 1; i < finals.size(); ++i) order.push_back(i);
    order.push_back(0);
    // Each file beside the ini by the rule its name was given by: one a window has come to
    // hold since, or something put at its name in place of what was there, is not
    // replaced: the save fails, and the next one passes the name over.
    for (const QString& file : finals.mid(1)) {
        if (MayTake(file)) continue;
        if (const int refused = RefuseWritingOverShownSet(file))
            return fail(RefusedFile(file), RefusalReason(refused, file));
        struct stat st {};
        const bool there = ::lstat(QFile::encodeName(file).constData(), &st) == 0;
        return fail(file, there && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) ? NotAFileText(st.st_mode)
                                                                                : SystemErrorText(EEXIST));
    }
    TOutputSet set;
    if (!set.WriteWhole(finals, contents, nullptr, order)) return fail(set.ErrorFile(), set.ErrorText());
    return 1;
}

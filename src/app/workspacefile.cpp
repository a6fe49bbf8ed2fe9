#include "app/workspacefile.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QObject>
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
        const QString file = s.value(QString::number(k)).toString();
        if (file.isEmpty()) break;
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
    // The images and the legend a stem names are written by this save, or none of them.
    // A stem the previous save gave (it named one of its files) is its own, its other
    // files with it.
    auto free = [&](const QString& candidate) {
        const QString prefix = start + candidate + QStringLiteral("_tmp");
        const QString names[] = {prefix + QStringLiteral(".png"), prefix + QStringLiteral("_nav.png"),
                                 prefix + QStringLiteral(".lgd")};
        const bool own = std::any_of(std::begin(names), std::end(names), [&](const QString& name) {
            return keepOthers_ && ownFiles_.contains(NamePlace(name));
        });
        return std::all_of(std::begin(names), std::end(names),
                           [&](const QString& name) { return Writable(name, own); });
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

void WorkspaceFile::KeepFilesOfOthers(const QString& iniPath) {
    keepOthers_ = true;
    ownIni_ = PlaceOf(iniPath);
    ownFolder_ = QDir(QFileInfo(iniPath).absolutePath()).canonicalPath();
    WorkspacePlan plan;
    ReadPlan(iniPath, &plan);
    // What the last save named, and what earlier ones gave and recorded. A name of
    // another rule (another folder, another ini's prefix: a copy of another ini's record)
    // gives this save nothing.
    ownNamed_.clear();
    ownFiles_.clear();
    for (const QString& file : NamedBy(plan) + plan.savedFiles) {
        if (!OwnFileName(file)) continue;
        const QString place = NamePlace(file);
        if (ownFiles_.contains(place)) continue;
        ownFiles_.insert(place);
        ownNamed_ << file;
    }
}

bool WorkspaceFile::Writable(const QString& path, bool ownStem) const {
    if (!keepOthers_) return true;
    if (PlaceOf(path) == ownIni_ || NamePlace(path) == ownIni_) return false;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    // Something lies there: only a plain file of this user's, of a name of this ini's own,
    // that no window shows, is written again; anything else moves the name on.
    if (!MayWriteKeptFile(path)) return false;
    return ownStem || ownFiles_.contains(NamePlace(path));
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
    if (!keepOthers_) return;
    QStringList record;
    QSet<QString> places;
    auto add = [&](const QString& file) {
        if (!OwnFileName(file)) return;
        const QString place = NamePlace(file);
        if (places.contains(place)) return;
        places.insert(place);
        record << file;
    };
    // What this save names, written or not (a picture a map lacks is named all the same)...
    for (const auto& [path, entries] : mapLists) {
        add(path);
        for (const QString& file : ListedFiles(entries)) add(file);
    }
    // ... and what earlier saves gave that is still there: its name stays this ini's.
    for (const QString& file : ownNamed_)
        if (PlainFileOfThisUser(file)) add(file);
    // A save that has given no name keeps to the keys it has always written.
    if (record.isEmpty()) return;
    SetValue(QStringLiteral("SavedFiles/count"), int(record.size()));
    for (qsizetype k = 0; k < record.size(); ++k)
        SetValue(QStringLiteral("SavedFiles/") + QString::number(k), record[k]);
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
    // The ini as QSettings writes it, read back and checked before it goes into the set.
    QByteArray ini;
    QString reason;
    if (!IniBytes(&ini, &reason, iniPath)) return fail(iniPath, reason);
    contents[0] = ini;

    // The ini is put in place last.
    std::vector<int> order;
    for (int i = 1; i < finals.size(); ++i) order.push_back(i);
    order.push_back(0);
    // A file beside the ini that a window has come to show since its name was given is
    // not replaced under it: the save fails, and the next one passes the name over.
    QString held;
    if (const int refused = RefuseWritingOverHeldFiles(finals.mid(1), &held))
        return fail(RefusedFile(held), RefusalReason(refused, held));
    TOutputSet set;
    if (!set.WriteWhole(finals, contents, nullptr, order)) return fail(set.ErrorFile(), set.ErrorText());
    return 1;
}

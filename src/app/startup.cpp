#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <string>
#include <utility>

#include "app/workspacefile.h"
#include "model/cp1251.h"
#include "model/regularfile.h"
#include "model/settingsfile.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/usersettings.h"

StartupFolders ComputeStartupFolders(const QString& programPath, const QString& userName) {
    StartupFolders f;
    if (!programPath.isEmpty()) {
        QFileInfo program(programPath);
        f.appDir = QDir(program.absolutePath()).absolutePath();
        QDir base(f.appDir);
        base.cdUp();
        f.baseDir = base.absolutePath();
    }
    f.masterOptions = f.baseDir + QStringLiteral("/tervan_options.ini");
    f.userDir = f.baseDir + QStringLiteral("/") + userName + QStringLiteral("/");
    f.workingOptions = f.userDir + QStringLiteral("tervan_options.ini");
    return f;
}

bool PrepareUserFolder(const StartupFolders& f) {
    // A folder started from a new place first takes its files along.
    RelocateBaseFolder(f.baseDir);
    QDir user(f.userDir);
    if (!user.exists()) QDir().mkdir(f.userDir);
    if (!QFileInfo::exists(f.masterOptions)) return false;
    if (!QFileInfo::exists(f.workingOptions)) QFile::copy(f.masterOptions, f.workingOptions);
    return true;
}

QString SettingsPathFor(const QString& appDir, const QString& userName) {
    return appDir + QStringLiteral("/../") + userName + QStringLiteral("/SetParam.ini");
}

QString FindTechnologicalFile(const QString& settingsPath, const QString& appDir) {
    const QString noIni = QStringLiteral("NoINI");
    QString path =
        QSettings(settingsPath, QSettings::IniFormat).value(QStringLiteral("NAMEINI"), noIni).toString();
    if (path.isEmpty() || path == noIni) {
        const QString fallback = appDir + QStringLiteral("/../tervanw.ini");
        if (QFileInfo::exists(fallback)) {
            ChangeUserSettings(settingsPath, [&fallback](QSettings& settings) {
                settings.setValue(QStringLiteral("NAMEINI"), fallback);
            });
            path = fallback;
        } else {
            path = noIni;
        }
    }
    return path;
}

QString BaseRecordPath(const QString& baseDir) {
    return baseDir + QStringLiteral("/tervan_base.ini");
}

namespace {

const char* const kRecordKey = "Base/Folder";

// A path under `from` moved under `to`; false when the path does not lie under `from`.
bool Rebase(QString* path, const QString& from, const QString& to) {
    if (*path == from) {
        *path = to;
        return true;
    }
    for (QChar separator : {QLatin1Char('/'), QLatin1Char('\\')}) {
        if (path->startsWith(from + separator)) {
            *path = to + path->mid(from.size());
            return true;
        }
    }
    return false;
}

// The same in the text of an ini file that is not Qt's own: each `from` that starts a
// value (after '=', a quote or a line start) and ends at a separator, a quote or the end
// of the line. The bytes around the paths stay as they are.
QByteArray RebaseBytes(const QByteArray& bytes, const QByteArray& from, const QByteArray& to, int* count) {
    static constexpr QByteArrayView kBefore("=\"\r\n");
    static constexpr QByteArrayView kAfter("/\\\"\r\n");
    QByteArray out;
    qsizetype at = 0;
    for (qsizetype hit = bytes.indexOf(from, at); hit >= 0; hit = bytes.indexOf(from, at)) {
        const qsizetype end = hit + from.size();
        const bool starts = hit == 0 || kBefore.contains(bytes[hit - 1]);
        const bool ends = end == bytes.size() || kAfter.contains(bytes[end]);
        out += bytes.mid(at, hit - at);
        if (starts && ends) {
            out += to;
            ++*count;
        } else {
            out += from;
        }
        at = end;
    }
    out += bytes.mid(at);
    return out;
}

// 1 rewritten, 0 nothing under the old folder, -1 not rewritten.
int RebaseTextFile(const QString& path, const QString& from, const QString& to) {
    QFile file(path);
    if (!file.exists()) return 0;
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    file.close();
    int count = 0;
    QByteArray out = RebaseBytes(bytes, QFile::encodeName(from), QFile::encodeName(to), &count);
    const std::string from1251 = ToCp1251(from);
    if (QByteArray::fromStdString(from1251) != QFile::encodeName(from))
        out = RebaseBytes(out, QByteArray::fromStdString(from1251), QByteArray::fromStdString(ToCp1251(to)),
                          &count);
    if (count == 0) return 0;
    return WorkspaceFile::WriteFileAtomic(path, out) ? 1 : -1;
}

// A Qt settings file: every text value under the old folder. `lists` gets the map lists
// the file names (keys ending in "/admin"), as they are after the rewrite.
int RebaseSettingsFile(const QString& path, const QString& from, const QString& to, QStringList* lists) {
    // Nothing there, or nothing a settings file can be read from without waiting (a pipe):
    // nothing to rebase.
    if (!CheckRegularFile(path)) return 0;
    QList<std::pair<QString, QVariant>> values;
    bool changed = false;
    {
        QSettings settings(path, QSettings::IniFormat);
        for (const QString& key : settings.allKeys()) {
            QVariant value = settings.value(key);
            if (value.typeId() == QMetaType::QString) {
                QString text = value.toString();
                if (Rebase(&text, from, to)) {
                    value = text;
                    changed = true;
                }
                if (lists && key.endsWith(QLatin1String("/admin"))) lists->append(text);
            } else if (value.typeId() == QMetaType::QStringList) {
                QStringList texts = value.toStringList();
                bool any = false;
                for (QString& text : texts) any = Rebase(&text, from, to) || any;
                if (any) {
                    value = texts;
                    changed = true;
                }
            }
            values.append({key, value});
        }
    }
    if (!changed) return 0;
    // The whole file anew, checked, in place of the old one.
    return ReplaceSettingsFile(path,
                               [&values](QSettings& s) {
                                   for (const auto& [key, value] : values) s.setValue(key, value);
                               })
               ? 1
               : -1;
}

int RebaseMapList(const QString& path, const QString& from, const QString& to) {
    QStringList entries;
    if (WorkspaceFile::ReadMapList(path, &entries) < 0) return 0;  // missing or not a list
    bool changed = false;
    for (QString& entry : entries) changed = Rebase(&entry, from, to) || changed;
    if (!changed) return 0;
    return WorkspaceFile::WriteFileAtomic(path, WorkspaceFile::EncodeMapList(entries)) ? 1 : -1;
}

int RebasePassport(const QString& path, const QString& from, const QString& to) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QByteArray bytes = file.readAll();
    file.close();
    const int rc = RebasePassportFolders(&bytes, from, to);
    if (rc <= 0) return rc;
    return WorkspaceFile::WriteFileAtomic(path, bytes) ? 1 : -1;
}

}  // namespace

int RebasePassportFolders(QByteArray* bytes, const QString& from, const QString& to) {
    // Where the folder lies in a sheet record, and its room with the closing zero.
    constexpr qsizetype kFolderOffset = 152;
    constexpr qsizetype kFolderSize = sizeof(TPasportReg1::Folder);
    if (bytes->size() < TPasportReg0::kSize) return 0;
    QByteArray out = *bytes;
    TPasportReg0 head;
    head.FromBytes(reinterpret_cast<const unsigned char*>(out.constData()));
    // Only the records that are really there.
    const qsizetype room = (out.size() - TPasportReg0::kSize) / TPasportReg1::kSize;
    const qsizetype sheets = std::clamp<qsizetype>(head.SheetCount, 0, room);
    int changed = 0;
    for (qsizetype i = 0; i < sheets; ++i) {
        const qsizetype at = TPasportReg0::kSize + i * TPasportReg1::kSize;
        TPasportReg1 sheet;
        sheet.FromBytes(reinterpret_cast<const unsigned char*>(out.constData() + at));
        const std::string stored = sheet.GetFolder();
        // Written as the format has it, or by a writer that took the UTF-8 bytes.
        QString folder = FromCp1251(stored);
        if (!Rebase(&folder, from, to)) {
            folder = QString::fromUtf8(stored);
            if (!Rebase(&folder, from, to)) continue;
        }
        const std::string moved = ToCp1251(folder);
        if (qsizetype(moved.size()) >= kFolderSize) return -1;  // the new folder does not fit
        char* field = out.data() + at + kFolderOffset;
        std::fill(field, field + kFolderSize, '\0');
        std::copy(moved.begin(), moved.end(), field);
        ++changed;
    }
    if (changed > 0) *bytes = out;
    return changed;
}

int RelocateBaseFolder(const QString& baseDir) {
    if (baseDir.isEmpty()) return 0;
    const QString to = QDir::cleanPath(baseDir);
    const QString recordPath = BaseRecordPath(to);
    if (!CheckRegularFile(recordPath)) return 0;
    QSettings record(recordPath, QSettings::IniFormat);
    const QString from = QDir::cleanPath(record.value(QLatin1String(kRecordKey)).toString());
    if (from.isEmpty() || from == QLatin1String(".") || from == to) return 0;
    // The same folder under another name (a link) is no new place.
    const QString fromCanonical = QFileInfo(from).canonicalFilePath();
    if (!fromCanonical.isEmpty() && fromCanonical == QFileInfo(to).canonicalFilePath()) return 0;

    int rewritten = 0;
    bool failed = false;
    auto count = [&](int rc) {
        if (rc < 0) failed = true;
        if (rc > 0) rewritten += rc;
    };
    count(RebaseTextFile(to + QStringLiteral("/tervanw.ini"), from, to));
    const QDir base(to);
    for (const QString& sub : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = to + QLatin1Char('/') + sub;
        count(RebaseSettingsFile(folder + QStringLiteral("/SetParam.ini"), from, to, nullptr));
        QStringList lists;
        count(RebaseSettingsFile(folder + QStringLiteral("/UserSaveParam.ini"), from, to, &lists));
        lists.removeDuplicates();
        for (const QString& list : lists)
            if (!list.isEmpty()) count(RebaseMapList(list, from, to));
        for (const QString& rag : QDir(folder).entryList({QStringLiteral("*.rag"), QStringLiteral("*.RAG")},
                                                         QDir::Files, QDir::Name))
            count(RebasePassport(folder + QLatin1Char('/') + rag, from, to));
    }
    if (failed) return -1;
    record.setValue(QLatin1String(kRecordKey), to);
    record.sync();
    return record.status() == QSettings::NoError ? rewritten : -1;
}

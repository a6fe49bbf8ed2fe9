#include "model/userfiles.h"

#include <QFile>
#include <QFileInfo>

#include <string>

#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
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

}  // namespace

int RefuseWritingOverShownSet(const QString& path, const QVector<TObj*>& here) {
    if (path.isEmpty() || !IsF20SSetMember(path)) return 0;
    const std::string name = Bytes(path);
    const std::string key = TSetHold::KeyOf(name);
    for (const TObj* node : here) {
        if (const auto* region = dynamic_cast<const TReg*>(node)) {
            for (int i = 0; i < region->Count; ++i)
                if (OfSet(region->At(i), key)) return kErrMapShownHere;
        } else if (OfSet(node, key)) {
            return kErrMapShownHere;
        }
    }
    return TSetHold::RefuseReplacing(name, nullptr);
}

QString ShownSetRefusalText(int code, const QString& path) {
    return QStringLiteral("Не выполнено\n") + GetErrorText(code) + QLatin1Char('\n') + path;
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

bool ConfirmReplacing(TUserPrompter& ask, const QStringList& files, const QString& confirmed) {
    const QStringList existing = ExistingFiles(files);
    if (existing.isEmpty()) return true;
    if (!confirmed.isEmpty() && existing.size() == 1 &&
        QFileInfo(existing.first()).absoluteFilePath() == QFileInfo(confirmed).absoluteFilePath())
        return true;
    return ask.Choose(QStringLiteral("Подтвердите"), ReplaceFilesQuestion(existing),
                      {QStringLiteral("Да"), QStringLiteral("Нет")}, 1) == 0;
}

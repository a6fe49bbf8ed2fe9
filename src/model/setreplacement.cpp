/*
 * Finds the name under which a member of a map set lies on disk, tells which files about to be
 * written are there without the user's consent, and words the question about them.
 */
#include "model/setreplacement.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>

#include "model/f20sfiles.h"

namespace {

QString Text(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A file the writer would replace: a folder in the way is no such file (the writer
// refuses it), a symbolic link whose file is gone still is.
bool Exists(const QString& path) {
    const QFileInfo info(path);
    return (info.exists() && !info.isDir()) || info.isSymLink();
}

}  // namespace

std::string SetMemberOnDisk(const std::string& path, char letter) {
    if (CompanionName(path, letter).empty()) return {};
    const char own = char(std::tolower(static_cast<unsigned char>(path[path.rfind('.') + 1])));
    if (own != letter) return FindCompanion(path, letter);
    // The exact spelling wins over any other in the folder; FindCompanion is asked only when path
    // itself is absent.
    if (Exists(Text(path))) return path;
    const std::string found = FindCompanion(path, letter);
    return Exists(Text(found)) ? found : path;
}

QStringList UnconfirmedReplacements(const QStringList& finals, const QString& confirmed, const QString& passport) {
    QStringList existing;
    for (const QString& f : finals)
        if (Exists(f)) existing << f;
    if (existing.isEmpty()) return existing;
    // A confirmation counts only for the passport's own path, letter case included: a "yes" to
    // "U2.PPC" does not cover "u2.ppc".
    if (!confirmed.isEmpty() && QFileInfo(confirmed).absoluteFilePath() == QFileInfo(passport).absoluteFilePath() &&
        Exists(confirmed))
        return {};
    return existing;
}

QString ReplaceQuestion(const QStringList& files) {
    // Needs at least one file: an empty list would give the plural question with no names.
    if (files.size() == 1) return QStringLiteral("Файл %1 уже существует, заменить?").arg(files.front());
    return QStringLiteral("Файлы %1 уже существуют, заменить?").arg(files.join(QStringLiteral(", ")));
}

/*
 * Loads the user list from an ini file and makes and checks the password hashes stored in it.
 * Construction reads the list at once: ReadList first makes sure the path is a regular file,
 * ReadEntries then parses it and reports which passwords are still plain, and ReadList replaces
 * those with HashPassword results in memory and in the file. CheckPassword is independent of the
 * list: it needs only the typed password and one stored string.
 */
#include "app/tlistpersons.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

#include "model/regularfile.h"

namespace {

const QString kFileName = QStringLiteral("listPersons.ini");
// Also the mark that tells a hash from plain text: with another value here IsHashed fails for the
// hashes already stored, and the next read would hash them again as if they were passwords.
const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Used for new hashes only; CheckPassword takes the count from the stored string, so changing this
// leaves older hashes valid.
constexpr int kIterations = 100000;
// CheckPassword refuses a stored key of any other length, so a change here invalidates every
// existing hash.
constexpr int kKeyBytes = 32;
// The fewest bytes one entry of the list takes in the file.
constexpr qint64 kMinEntryBytes = 5;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

// Time independent of where the two first differ.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered with OR, so no later equal byte can clear one: 0x41 against 0x43
    // leaves 0x02 set to the end.
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

TListPersons::TListPersons(const QString& folder, const QString& secondFolder)
    : folder_(folder), secondFolder_(secondFolder) {
    persons = ReadList();
}

QString TListPersons::HashPassword(const QString& password) {
    QByteArray salt(16, '\0');
    for (auto& c : salt) c = char(QRandomGenerator::system()->bounded(256));
    QByteArray key = Derive(password, salt, kIterations);
    // Base64 has no '$', so splitting at it always gives back these four parts: scheme, count, 24
    // characters of salt, 44 of key.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool TListPersons::IsHashed(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    return parts.size() == 4 && parts[0] == kScheme;
}

bool TListPersons::CheckPassword(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    int iterations = parts[1].toInt(&ok);
    // The count comes from the file: the upper bound keeps a damaged one from stalling the check.
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || key.size() != kKeyBytes) return false;
    return SameBytes(Derive(password, salt, iterations), key);
}

bool TListPersons::ReadEntries(QSettings& settings, qint64 fileBytes, QList<TPerson>* list,
                               QList<int>* plain) {
    list->clear();
    plain->clear();
    if (!settings.childGroups().contains(QStringLiteral("LIST_PERSONS"), Qt::CaseSensitive)) return true;
    settings.beginGroup(QStringLiteral("LIST_PERSONS"));
    const int size = settings.beginReadArray(QStringLiteral("persons"));
    // Every entry takes a line of the file at least ("1\a=" and its line end): a count
    // beyond that is a damaged file, not millions of persons "NoData".
    const bool fits = size <= fileBytes / kMinEntryBytes;
    for (int i = 0; fits && i < size; ++i) {
        settings.setArrayIndex(i);
        TPerson p;
        p.name = settings.value(QStringLiteral("name"), QStringLiteral("NoData")).toString();
        p.pass = settings.value(QStringLiteral("pass"), QStringLiteral("NoData")).toString();
        bool ok = false;
        int positions = settings.value(QStringLiteral("positions/size"), -1).toInt(&ok);
        p.positions = ok ? positions : -1;
        // An entry without a password key is left out, or its default "NoData" would be hashed and
        // stored as a real password. The index is taken before the append, so it is this entry's
        // own.
        if (settings.contains(QStringLiteral("pass")) && !IsHashed(p.pass)) plain->append(int(list->size()));
        list->append(p);
    }
    settings.endArray();
    settings.endGroup();
    return fits;
}

QList<TPerson> TListPersons::ReadList() {
    problem_.clear();
    QList<TPerson> list;
    const QString path = QDir(folder_).filePath(kFileName);
    const QFileInfo info(path);
    if (!info.exists()) return list;
    // Read by its name: anything there that is no file (a pipe would keep the start
    // waiting) is told and left as it is.
    TOpenRefusal refusal;
    if (!CheckRegularFile(path, &refusal) && refusal.notAFile) {
        problem_ = QCoreApplication::translate("TListPersons", "Список пользователей не прочитан: %2 (%1)")
                       .arg(QDir::toNativeSeparators(path), refusal.why);
        return list;
    }
    QSettings settings(path, QSettings::IniFormat);
    QList<int> plain;
    if (!ReadEntries(settings, info.size(), &list, &plain)) {
        problem_ = QCoreApplication::translate("TListPersons",
                                               "Список пользователей не прочитан: файл поврежден ! (%1)")
                       .arg(QDir::toNativeSeparators(path));
        return {};
    }
    if (plain.isEmpty()) return list;
    // Passwords still in the clear: keep only their hashes, in memory and in the file.
    settings.beginGroup(QStringLiteral("LIST_PERSONS"));
    // Opened for reading although values are set: a write array would store its own size at the
    // end, so rehashing only the first of three persons would cut the count to 1.
    settings.beginReadArray(QStringLiteral("persons"));
    for (int i : plain) {
        settings.setArrayIndex(i);
        list[i].pass = HashPassword(list[i].pass);
        settings.setValue(QStringLiteral("pass"), list[i].pass);
    }
    settings.endArray();
    settings.endGroup();
    settings.sync();
    return list;
}

#include "app/tlistpersons.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

namespace {

const QString kFileName = QStringLiteral("listPersons.ini");
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 100000;
constexpr int kKeyBytes = 32;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

// Time independent of where the two first differ.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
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
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || key.size() != kKeyBytes) return false;
    return SameBytes(Derive(password, salt, iterations), key);
}

QList<TPerson> TListPersons::ReadList() {
    QList<TPerson> list;
    const QString path = QDir(folder_).filePath(kFileName);
    if (!QFileInfo::exists(path)) return list;
    QSettings settings(path, QSettings::IniFormat);
    if (!settings.childGroups().contains(QStringLiteral("LIST_PERSONS"), Qt::CaseSensitive)) return list;

    bool rewrite = false;
    settings.beginGroup(QStringLiteral("LIST_PERSONS"));
    const int size = settings.beginReadArray(QStringLiteral("persons"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        TPerson p;
        p.name = settings.value(QStringLiteral("name"), QStringLiteral("NoData")).toString();
        p.pass = settings.value(QStringLiteral("pass"), QStringLiteral("NoData")).toString();
        bool ok = false;
        int positions = settings.value(QStringLiteral("positions/size"), -1).toInt(&ok);
        p.positions = ok ? positions : -1;
        if (settings.contains(QStringLiteral("pass")) && !IsHashed(p.pass)) {
            // A password still in the clear: keep only its hash, in memory and in the file.
            p.pass = HashPassword(p.pass);
            settings.setValue(QStringLiteral("pass"), p.pass);
            rewrite = true;
        }
        list.append(p);
    }
    settings.endArray();
    settings.endGroup();
    if (rewrite) settings.sync();
    return list;
}

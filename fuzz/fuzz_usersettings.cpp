// The per-user settings file ("SetParam.ini") as the program changes it: whatever the old
// file holds, a change either lands whole (the key reads back, and the file keeps every
// key QSettings' own save of the same change keeps) or the old file is left byte for byte
// and the user is told why. A file QSettings reads is never refused: when QSettings' own
// save of the same change keeps every value QSettings reads by its key, the program's
// change must land.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "model/replacedfile.h"
#include "model/settingsfile.h"
#include "model/usersettings.h"

namespace {

std::vector<std::string> SampleInputs() {
    const std::string remembered =
        "[General]\nNAMEINI=/opt/tervan/tervanw.ini\nNAMEOPTION=/opt/tervan/UnName/tervan_options.ini\n"
        "NameMap=/data/Demo/region.rag\nNameMtr=1\n\n[Mtr]\n1\\file=/data/Demo/relief.mvr\nsize=1\n";
    return {
        "",
        remembered,
        "[General]\nNameUser=\"/data/\\xd0\\xba\\xd0\\xb0\\xd1\\x80\\xd1\\x82\\xd1\\x8b/u1.ppc\"\n",
        "NameMap=NoMap\r\n[%General]\r\na=b\r\n",
        // Files edited by hand as the program meets them.
        "\xEF\xBB\xBF" + remembered,
        "# a note\n" + remembered,
        "; a note\n" + remembered,
        remembered + "a line without its sign\n",
        "[General]\nk\\\\x=1\nNAMEINI=/opt/tervan/tervanw.ini\n",
        remembered + "\x01\x02\xff\xfe",
        "[]\nNAMEINI=/opt/tervan/tervanw.ini\n[General]\nNameUser=/u.ppc\n",
    };
}

// A file of the scratch folder under a name no earlier run used: QSettings answers a name
// it read before from what it kept of it.
std::string FreshPath(const char* kind) {
    static int run = 0;
    return fuzzsupport::ScratchFolder() + "/" + kind + "_" + std::to_string(++run) + ".ini";
}

// Every entry a file's bytes hold as QSettings reads them.
QVariantMap Read(const QByteArray& bytes) {
    const std::string path = FreshPath("read");
    fuzzsupport::WriteFile(path, bytes.toStdString());
    QVariantMap out;
    {
        QSettings s(QString::fromStdString(path), QSettings::IniFormat);
        for (const QString& key : s.allKeys()) out.insert(key, s.value(key));
    }
    QFile::remove(QString::fromStdString(path));
    return out;
}

// Whether QSettings gives back each entry of `expected` by its key from a file of `bytes`,
// with its value (a key spelt oddly, "/NameMap", is looked up as QSettings looks it up).
bool HoldsByKey(const QByteArray& bytes, const QVariantMap& expected) {
    const std::string path = FreshPath("keys");
    fuzzsupport::WriteFile(path, bytes.toStdString());
    bool holds = true;
    {
        QSettings s(QString::fromStdString(path), QSettings::IniFormat);
        // Every section parsed, as when the values expected were taken: QSettings parses a
        // section only when a key of its name is looked up.
        (void)s.allKeys();
        for (auto it = expected.constBegin(); holds && it != expected.constEnd(); ++it)
            holds = s.contains(it.key()) && SameSettingsValue(it.value(), s.value(it.key()));
    }
    QFile::remove(QString::fromStdString(path));
    return holds;
}

// QSettings' own save of the same change, the reference: the file's bytes after it, and
// in *expected the values QSettings holds by their keys once the change is made (those it
// read, the changed key's new value).
QByteArray SavedByQSettings(const QByteArray& old, const QString& key, const QString& value, QVariantMap* expected) {
    const std::string path = FreshPath("own");
    fuzzsupport::WriteFile(path, old.toStdString());
    {
        QSettings s(QString::fromStdString(path), QSettings::IniFormat);
        s.setValue(key, value);
        for (const QString& k : s.allKeys())
            if (s.contains(k)) expected->insert(k, s.value(k));
    }
    const QByteArray out = QByteArray::fromStdString(fuzzsupport::ReadFile(path));
    QFile::remove(QString::fromStdString(path));
    return out;
}

// Whether `read` holds every entry of `expected` with its value.
bool Holds(const QVariantMap& read, const QVariantMap& expected) {
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        if (!read.contains(it.key()) || !SameSettingsValue(it.value(), read.value(it.key()))) return false;
    return true;
}

QByteArray FileBytes(const std::string& path) {
    return QByteArray::fromStdString(fuzzsupport::ReadFile(path));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    static int qtArgc = 1;
    static char name[] = "tervan_fuzz";
    static char* qtArgv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("SetParam.ini", data, size);
    const QString file = QString::fromStdString(path);
    const QByteArray old = FileBytes(path);
    const QString key = QStringLiteral("NameMap");
    const QString value = QStringLiteral("/data/Demo/N-36-029.p06");
    // Whether QSettings' own save of the change keeps what QSettings reads by key: the
    // value set, and every other value read from the old file. Such a file must take the
    // change.
    QVariantMap expected;
    const QByteArray own = SavedByQSettings(old, key, value, &expected);
    const QVariantMap reference = Read(own);
    const bool readable = HoldsByKey(own, expected);

    QString reason;
    const bool written = ChangeUserSettings(file, [&](QSettings& s) { s.setValue(key, value); }, &reason);
    const QByteArray now = FileBytes(path);
    if (!written) {
        // A change that did not land leaves the old file as it was, and says why: not as
        // a disk's error when the disk was never at fault.
        if (now != old || reason.isEmpty() || reason == SystemErrorText(EIO)) __builtin_trap();
        // A file QSettings reads and its own save keeps is never refused.
        if (readable) __builtin_trap();
        return 0;
    }
    const QVariantMap after = Read(now);
    if (after.value(key).toString() != value) __builtin_trap();
    // Every value QSettings reads by its key is kept, and a file written anew holds every
    // entry QSettings' own save keeps, with its value (a change that changes no value
    // leaves the old file as it is).
    if (!HoldsByKey(now, expected) || (now != old && !Holds(after, reference))) __builtin_trap();
    return 0;
}

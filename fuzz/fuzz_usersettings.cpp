// The per-user settings file ("SetParam.ini") as the program changes it: whatever the old
// file holds, a change either lands whole (the key reads back, and the file keeps every
// key QSettings' own save of the same change keeps) or the old file is left byte for byte.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "model/usersettings.h"

namespace {

std::vector<std::string> SampleInputs() {
    return {
        "",
        "[General]\nNAMEINI=/opt/tervan/tervanw.ini\nNAMEOPTION=/opt/tervan/UnName/tervan_options.ini\n"
        "NameMap=/data/Demo/region.rag\nNameMtr=1\n\n[Mtr]\n1\\file=/data/Demo/relief.mvr\nsize=1\n",
        "[General]\nNameUser=\"/data/\\xd0\\xba\\xd0\\xb0\\xd1\\x80\\xd1\\x82\\xd1\\x8b/u1.ppc\"\n",
        "NameMap=NoMap\r\n[%General]\r\na=b\r\n",
    };
}

// The settings a file's bytes hold, read under a name no earlier run used: QSettings
// answers a name it read before from what it kept of it.
QVariantMap Read(const QByteArray& bytes) {
    static int run = 0;
    const std::string path = fuzzsupport::ScratchFolder() + "/read_" + std::to_string(++run) + ".ini";
    fuzzsupport::WriteFile(path, bytes.toStdString());
    QVariantMap out;
    {
        QSettings s(QString::fromStdString(path), QSettings::IniFormat);
        for (const QString& key : s.allKeys()) out.insert(key, s.value(key));
    }
    QFile::remove(QString::fromStdString(path));
    return out;
}

// The settings QSettings' own save of the same change leaves: the reference.
QVariantMap SavedByQSettings(const QByteArray& old, const QString& key, const QString& value) {
    static int run = 0;
    const std::string path = fuzzsupport::ScratchFolder() + "/own_" + std::to_string(++run) + ".ini";
    fuzzsupport::WriteFile(path, old.toStdString());
    {
        QSettings s(QString::fromStdString(path), QSettings::IniFormat);
        s.setValue(key, value);
    }
    const QVariantMap out = Read(QByteArray::fromStdString(fuzzsupport::ReadFile(path)));
    QFile::remove(QString::fromStdString(path));
    return out;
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
    const QString value = QStringLiteral("/data/Demo/N-36-029.p06");
    QString reason;
    const bool written = ChangeUserSettings(file, [&](QSettings& s) { s.setValue(QStringLiteral("NameMap"), value); },
                                            &reason);
    const QByteArray now = FileBytes(path);
    if (!written) {
        // A change that did not land leaves the old file as it was, and says why.
        if (now != old || reason.isEmpty()) __builtin_trap();
        return 0;
    }
    const QVariantMap after = Read(now);
    if (after.value(QStringLiteral("NameMap")).toString() != value) __builtin_trap();
    // Every key QSettings itself keeps is there, with its value.
    const QVariantMap reference = SavedByQSettings(old, QStringLiteral("NameMap"), value);
    for (auto it = reference.constBegin(); it != reference.constEnd(); ++it)
        if (!after.contains(it.key()) || after.value(it.key()) != it.value()) __builtin_trap();
    return 0;
}

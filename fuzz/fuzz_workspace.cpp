// The workspace's map-list files (".adm"): the list decoded from bytes and read from a
// file, as a restore reads them; and the same bytes read as a workspace ini, into the plan
// of its windows and the files it names (each list it names read only when it is a
// regular file of a bounded size), and a save over that ini, whose names pass over every
// file the ini's record does not say a save wrote as it is.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

#include "app/workspacefile.h"
#include "fuzzsupport.h"

namespace {

// What lies at the map list's name in the scratch folder, as a save of the ini would have
// written it; taken again only when the ini's record says so.
const std::string kOwnList = "a map list a save wrote";

std::string OwnListHash() {
    return QCryptographicHash::hash(QByteArray::fromStdString(kOwnList), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    const QStringList lists[] = {
        {},
        {QStringLiteral("/data/N3701.p06"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("map"),
         QStringLiteral("UnName")},
        {QString::fromUtf8("/данные/район.rag"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("r"),
         QStringLiteral("x"), QStringLiteral("/data/user.ppc"), QStringLiteral("0"), QStringLiteral("0"),
         QStringLiteral("u"), QStringLiteral("")},
    };
    for (const QStringList& list : lists) {
        const QByteArray bytes = WorkspaceFile::EncodeMapList(list);
        inputs.emplace_back(bytes.constData(), size_t(bytes.size()));
    }
    // A workspace ini: a window whose list is a device, one of a count far beyond its groups.
    inputs.emplace_back(
        "[ChildWindow]\nnumchild=3\nchild0\\type=map\nchild0\\admin=/dev/zero\n"
        "child2\\type=doc\nchild2\\filename=/d/notes.txt\n");
    inputs.emplace_back("[ChildWindow]\nnumchild=999\nchild5\\type=map\nchild5\\admin=maps.adm\n");
    // The names earlier saves gave, the ini itself and a folder among them.
    inputs.emplace_back(
        "[SavedFiles]\ncount=4\n0=plan.ini_m.adm\n1=plan.ini\n2=.\n3=/dev/zero\n");
    // What a save wrote there: the very file the scratch folder holds at the map list's
    // name, a size that does not fit it, digits that are no hash.
    inputs.emplace_back(
        "[SavedFiles]\ncount=3\n0=<dir>/plan.ini_m.adm\nsize\\0=" + std::to_string(kOwnList.size()) +
        "\nsha256\\0=" + OwnListHash() + "\n1=plan.ini_m_tmp.png\nsize\\1=7\nsha256\\1=" + OwnListHash() +
        "\n2=plan.ini_m_tmp.lgd\nsize\\2=-1\nsha256\\2=xyz\n");
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList entries;
    const int n = WorkspaceFile::DecodeMapList(bytes, &entries);
    if (n >= 0 && n != entries.size()) __builtin_trap();
    const std::string path = fuzzsupport::WriteInput("maps.adm", data, size);
    QStringList fromFile;
    QString reason;
    const int read = WorkspaceFile::ReadMapList(QString::fromStdString(path), &fromFile, &reason);
    if (read != n || (read < 0) == reason.isEmpty()) __builtin_trap();
    // Read as an ini, "<dir>" stands for the folder it lies in, which a record names.
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string text;
    for (size_t from = 0;;) {
        const size_t at = input.find("<dir>", from);
        text.append(input, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) break;
        text += fuzzsupport::ScratchFolder();
        from = at + 5;
    }
    const std::string ini = fuzzsupport::ScratchFolder() + "/plan.ini";
    fuzzsupport::WriteFile(ini, text);
    WorkspacePlan plan;
    const int windows = WorkspaceFile::ReadPlan(QString::fromStdString(ini), &plan);
    if (windows < 0 || plan.children.size() > 100000 || (windows > 0 && plan.children.isEmpty())) __builtin_trap();
    WorkspaceFile::NamedFiles(QString::fromStdString(ini));
    // A save over that ini takes its names, whatever the ini says it gave before, and
    // never takes the ini itself for one of its files.
    // A file lies at the map list's name: it is taken only when the ini's record says
    // a save wrote there just what it holds.
    const QString iniPath = QString::fromStdString(ini);
    const QString folder = QFileInfo(iniPath).absolutePath();
    const QString ownList = folder + QStringLiteral("/plan.ini_m.adm");
    fuzzsupport::WriteFile(ownList.toStdString(), kOwnList);
    WorkspaceFile save;
    save.SetFilePrefix(WorkspaceFile::ProfilePrefix(iniPath));
    save.KeepFilesOfOthers(iniPath);
    const QString list = save.MapListPath(folder, QStringLiteral("/m/m.rag"), 0);
    const QString prefix = save.ImagePrefix(folder, QStringLiteral("m"), 0, QStringLiteral("/m/m.rag"));
    if (QFileInfo(list).fileName() == QFileInfo(iniPath).fileName() || prefix.isEmpty()) __builtin_trap();
    if (list == ownList) {
        const QByteArray hash = QByteArray::fromHex(QByteArray::fromStdString(OwnListHash()));
        const bool recorded =
            std::any_of(plan.savedFiles.begin(), plan.savedFiles.end(), [&](const WorkspaceSavedFile& f) {
                return f.Written() && f.size == qint64(kOwnList.size()) && f.sha256 == hash;
            });
        if (!recorded) __builtin_trap();
    }
    for (const WorkspaceSavedFile& f : plan.savedFiles)
        if (f.sha256.size() != 0 && f.sha256.size() != 32) __builtin_trap();
    save.AddMapList(list, {});
    save.RecordOwnFiles();
    return 0;
}

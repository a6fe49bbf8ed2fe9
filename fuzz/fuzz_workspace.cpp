// The workspace's map-list files (".adm"): the list decoded from bytes and read from a
// file, as a restore reads them.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "app/workspacefile.h"
#include "fuzzsupport.h"

namespace {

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
    if (WorkspaceFile::ReadMapList(QString::fromStdString(path), &fromFile) != n) __builtin_trap();
    return 0;
}

// The sheet folders of region passports (.rag) moved into a base folder started from a
// new place, as the program's start does with a copied base folder.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

#include "app/startup.h"
#include "fixtures/f20sfixture.h"
#include "sheetfuzzsupport.h"

namespace {

std::vector<std::string> SampleInputs() {
    return fuzzsupport::RegionPassportInputs(fuzzsupport::ScratchFolder() + "/old/Demo", 2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString from = QString::fromStdString(fuzzsupport::ScratchFolder() + "/old");
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& to : {QStringLiteral("/new"), QString(300, QLatin1Char('n'))}) {
        QByteArray bytes = input;
        const int rc = RebasePassportFolders(&bytes, from, to);
        // The bytes keep their length; a refusal leaves them as they were.
        if (bytes.size() != input.size()) __builtin_trap();
        if (rc <= 0 && bytes != input) __builtin_trap();
    }
    return 0;
}

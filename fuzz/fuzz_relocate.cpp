// The sheet folders of region passports (.rag) moved into a base folder started from a
// new place, as the program's start does with a copied base folder.

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fixtures/f20sfixture.h"
#include "fuzzsupport.h"

namespace {

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    const std::string folder = fuzzsupport::ScratchFolder() + "/old/Demo";
    std::filesystem::create_directories(folder);
    std::vector<fixtures::F20SSheetSpec> sheets;
    for (int i = 0; i < 2; ++i) {
        sheets.push_back(fixtures::SampleSheet(folder, "N370" + std::to_string(i + 1), 10000.0 * i, 0.0));
        const std::string rag = folder + "/r" + std::to_string(i) + ".rag";
        fixtures::WriteRegionPassport(rag, sheets);
        inputs.push_back(fuzzsupport::ReadFile(rag));
    }
    return inputs;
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

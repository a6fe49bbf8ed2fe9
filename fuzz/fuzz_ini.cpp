// The ini and options readers: the technological ini file's sections and keys, section
// OPTIONS of the options file, the numbers read from them, and the options editor's
// reading of the same text from a file.

#include <QString>

#include <string>
#include <vector>

#include "app/optionsfile.h"
#include "fixtures/classifierfixture.h"
#include "fuzzsupport.h"
#include "model/iniread.h"

namespace {

std::vector<std::string> SampleInputs() {
    const auto set = fixtures::WriteClassifierSet(fuzzsupport::ScratchFolder() + "/initial");
    return {fuzzsupport::ReadFile(set.iniPath), fuzzsupport::ReadFile(set.optionsPath), fixtures::OptionsText(),
            "[OPTIONS]\r\nSaveTimer = 15\r\n[TEXT]\r\nSaveTimer=Общие-Период\r\n",
            "; see [OPTIONS]\n[OPTIONS]\n; units [m]\nName=a[1]\n# note\nB\n  [TEXT]\nName=1-x\n"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("options.ini", data, size);
    std::string text;
    if (iniread::ReadTextFile(path, text) != iniread::kReadOk) return 0;
    std::string value;
    for (const char* section : {"PALITRA", "LIB", "TABLIB", "OPTIONS", "", "["})
        for (const char* key : {"LogPal", "Sign", "Line", "Brush", "SaveTimer", "", "="})
            if (iniread::FindValue(text, section, key, value)) (void)iniread::LeadingDecimal(value);
    for (const char* key : {"SaveTimer", "Scale", "Save", "", " "})
        if (iniread::FindOption(text, key, value)) (void)iniread::LeadingDecimal(value);
    (void)iniread::LeadingDecimal(text);

    OptionsFile options(QString::fromStdString(path));
    for (const QString& key : options.ScanKeys()) {
        (void)options.Value(key, QString());
        (void)options.Text(key, QString());
    }
    (void)options.Value(QStringLiteral("SaveTimer"), QStringLiteral("15"));
    // The editor's write of a changed value, over the same bytes.
    const QStringList keys = options.ScanKeys();
    if (!keys.isEmpty()) (void)options.WriteValues({{keys.first(), QStringLiteral("1.5")}, {keys.last(), QString()}});
    return 0;
}

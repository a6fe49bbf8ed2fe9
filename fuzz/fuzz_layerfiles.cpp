// The files the layers dock reads: a user-map file set read into a layer (one input
// split into the records, metric and semantics files, fuzzsupport::Split), and the two
// class files it takes names from. The first byte chooses: 0 the set (into a memory-only
// user map, points converted when bit 3 is set), 1 the class file, 2 the user-map
// object file.

#include <memory>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "fuzzsupport.h"
#include "inspect/layerclasses.h"
#include "inspect/layerexchange.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tuserprompter.h"

namespace {

// Answers nothing and shows nothing.
class SilentPrompter : public TUserPrompter {
public:
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString ExistingFolder(const QString&, const QString&) override { return {}; }
    void Message(Icon, const QString&, const QString&) override {}
    bool Ask(const QString&, const QString&) override { return false; }
    bool InputText(const QString&, const QString&, QString&) override { return false; }
};

const std::string& SetPassport() {
    static const std::string path = [] {
        fixtures::F20SSheetSpec spec;
        spec.Folder = fuzzsupport::ScratchFolder();
        spec.BaseName = "LAYER";
        spec.Suffix = "pc";
        return fixtures::WriteF20SSheet(spec).Passport;
    }();
    return path;
}

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    const std::string folder = fuzzsupport::ScratchFolder() + "/initial";
    std::filesystem::create_directories(folder);
    for (int mode : {0, 8}) {
        fixtures::F20SSheetSpec spec = fixtures::SampleSheet(folder, "S" + std::to_string(mode), 0.0, 0.0);
        spec.Suffix = "pc";
        const auto files = fixtures::WriteF20SSheet(spec);
        inputs.push_back(std::string(1, char(mode)) +
                         fuzzsupport::Join({fuzzsupport::ReadFile(files.Records), fuzzsupport::ReadFile(files.Metric),
                                            fuzzsupport::ReadFile(files.Semantics)}));
    }
    inputs.push_back("\x01" "00000000:Title/\r\n31120000:Canal/\n31130000\n");
    inputs.push_back("\x02" "head\n$\n101\t10110000\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tName\r\n@\n");
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int mode = data[0];
    if ((mode & 7) == 1 || (mode & 7) == 2) {
        TLayerClassNames classes;
        const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
        if ((mode & 7) == 1)
            classes.ParseClassFile(bytes);
        else
            classes.ParseUserClassFile(bytes);
        for (const QString& code : classes.codes) (void)classes.DisplayName(code);
        return 0;
    }
    const auto parts = fuzzsupport::Split(data + 1, size - 1, 3);
    const std::string passport = SetPassport();
    const std::string stem = passport.substr(0, passport.size() - 3);
    fuzzsupport::WriteFile(stem + ".spc", parts[0]);
    fuzzsupport::WriteFile(stem + ".mpc", parts[1]);
    fuzzsupport::WriteFile(stem + ".hpc", parts[2]);

    TOtoMap map;
    map.StorageFlags = kMemoryOnlyFlags;
    if (mode & 8) map.Param->AxialMeridian = 0.733038285837618;  // 42 degrees
    auto* plane = new TPlane;
    plane->SetName("Target");
    map.Insert(plane, -1);
    SilentPrompter prompter;
    TLayerExchange exchange(&prompter);
    exchange.ReadLayerFrom(&map, "Target", passport, {});
    return 0;
}

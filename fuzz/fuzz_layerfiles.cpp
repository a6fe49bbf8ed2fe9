// The files the layers dock reads: a user-map file set read into a layer (one input
// split into the records, metric and semantics files, fuzzsupport::Split), and the two
// class files it takes names from. The first byte chooses: 0 the set (into a memory-only
// user map, points converted when bit 3 is set), 1 the class file, 2 the user-map
// object file.

#include <memory>
#include <string>
#include <vector>

#include "sheetfuzzsupport.h"
#include "silentprompter.h"
#include "inspect/layerclasses.h"
#include "inspect/layerexchange.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tuserprompter.h"

namespace {

const std::string& SetPassport() {
    static const std::string path = fuzzsupport::WritePassportOnce("LAYER", "pc");
    return path;
}

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    for (int mode : {0, 8}) inputs.push_back(fuzzsupport::SampleSheetInput(char(mode), "S" + std::to_string(mode), "pc"));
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
    TSilentPrompter prompter;
    TLayerExchange exchange(&prompter);
    exchange.ReadLayerFrom(&map, "Target", passport, {});
    return 0;
}

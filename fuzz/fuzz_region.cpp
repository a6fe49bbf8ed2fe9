// Region passports (.rag): the region built from the passport, then loaded as the load
// thread loads it (the sheets it names are looked for in the scratch folder, where
// none is); and the sheet names read from it as a changed passport is read for the
// windows that show it.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "sheetfuzzsupport.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/treg.h"
#include "model/tresfstore.h"

namespace {

TResFStore* Store() {
    static TResFStore* store = [] {
        const auto set = fixtures::WriteClassifierSet(fuzzsupport::ScratchFolder() + "/classifier");
        auto* s = new TResFStore(set.iniPath, set.optionsPath);
        s->LoadMain();
        return s;
    }();
    return store;
}

std::vector<std::string> SampleInputs() {
    return fuzzsupport::RegionPassportInputs(fuzzsupport::ScratchFolder() + "/initial", 3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("region.rag", data, size);
    const std::vector<std::string> names = PassportSheetNames(path);
    FILE* rag = std::fopen(path.c_str(), "r+b");
    if (!rag) return 0;
    auto* region = new TReg(rag, Store(), path);
    std::fclose(rag);
    region->PassportFile = nullptr;
    if (!region->Passport) {
        // No region: no sheet names either.
        if (!names.empty()) __builtin_trap();
        delete region;
        return 0;
    }
    // Every sheet the passport holds whole is named, and only those.
    if (names.size() != std::size_t(region->HeldSheets)) __builtin_trap();
    TLoadHost host;
    host.Threads = 1;
    int result = 0;
    LoadRegion(host, region, path, Store(), result);  // the region stays the caller's
    delete region;
    return 0;
}

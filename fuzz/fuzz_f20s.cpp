// The F20S sheet reader: one input split into the records, metric and semantics files
// of a sheet (fuzzsupport::Split, after one mode byte: bit 0 a user map, bit 1 a
// region meridian that makes the reader re-project, bit 2 a map that lives in memory
// only and reads its set without writing, bit 3 a passport made of the semantics file's
// bytes instead of a whole one). The set is checked file by file for damage as the
// user-map command tells it, the sheet is read as the loader reads it, then every
// object's semantics and metric are read and the map is serialised; last a road graph is
// built from what a build takes of the map, read once the map has closed its files.

#include <memory>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "sheetfuzzsupport.h"
#include "model/loadmap.h"
#include "model/sheetshortfall.h"
#include "model/tf20map.h"
#include "model/tfilef20s_v6.h"
#include "model/tmapstyle.h"
#include "model/totomap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "route/troadbuildsource.h"
#include "route/troadgraph.h"

namespace {

constexpr int kMaxSerialBuffer = 1 << 26;

TResFStore* Store() {
    static TResFStore* store = [] {
        const auto set = fixtures::WriteClassifierSet(fuzzsupport::ScratchFolder() + "/classifier");
        auto* s = new TResFStore(set.iniPath, set.optionsPath);
        s->LoadMain();
        s->LoadOtoTexts();
        return s;
    }();
    return store;
}

// The passport of each kind of sheet, written once; the three other files per input.
std::string Passport(bool userMap) {
    static const std::string paths[2] = {fuzzsupport::WritePassportOnce("N3701", "06"),
                                         fuzzsupport::WritePassportOnce("USER", "pc")};
    return paths[userMap ? 1 : 0];
}

std::string Stem(const std::string& passport) { return passport.substr(0, passport.size() - 3); }

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    for (int mode = 0; mode < 16; ++mode)
        inputs.push_back(fuzzsupport::SampleSheetInput(char(mode), "S" + std::to_string(mode), (mode & 1) ? "pc" : "06"));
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
    const bool userMap = mode & 1;
    const auto parts = fuzzsupport::Split(data + 1, size - 1, 3);
    const std::string passport = Passport(userMap);
    const std::string stem = Stem(passport);
    const std::string suffix = userMap ? "pc" : "06";
    fuzzsupport::WriteFile(stem + ".s" + suffix, parts[0]);
    fuzzsupport::WriteFile(stem + ".m" + suffix, parts[1]);
    fuzzsupport::WriteFile(stem + ".h" + suffix, parts[2]);
    static const std::string wholePassports[2] = {fuzzsupport::ReadFile(Passport(false)),
                                                  fuzzsupport::ReadFile(Passport(true))};
    fuzzsupport::WriteFile(passport, (mode & 8) ? parts[2] : wholePassports[userMap ? 1 : 0]);

    const TSheetShortfall damage = CheckSheetFiles(passport);
    (void)SetDamageLines(damage, userMap);

    std::unique_ptr<TF20Map> map(userMap ? new TOtoMap : new TF20Map);
    if (mode & 4) map->StorageFlags = kMemoryOnlyFlags;
    TFileF20S_v6 reader(passport);
    if (reader.Open(passport, *map) < 0) return 0;
    if (map->ReadCoordSystem() < 0) return 0;
    map->Store = Store();
    map->Style->Init(Store());
    map->FileName = passport;
    double meridian = (mode & 2) ? 0.733038285837618 : -1.0;  // 42 degrees
    const int n = reader.ReadMap(passport, *map, &meridian, true);
    map->CloseFiles(true, false, false);
    if (n <= 0) return 0;

    for (int i = 0; i < map->Size(); ++i) {
        auto* plane = dynamic_cast<TPlane*>(map->At(i));
        if (!plane) continue;
        for (int k = 0; k < plane->Size(); ++k) {
            auto* obj = dynamic_cast<TVObj*>(plane->At(k));
            if (!obj) continue;
            std::string sem;
            obj->ReadSem(sem);
            (void)obj->GetLength();
            (void)obj->GetArea();
        }
    }
    const int bytes = map->GetSerialSize();
    if (bytes > 0 && bytes <= kMaxSerialBuffer) {
        std::vector<char> buf(static_cast<size_t>(bytes));
        map->Serialize(buf.data(), bytes);
    }

    // Every code is a road or a crossing here: whatever the records claim is read.
    TRoadGraph graph;
    graph.mergeTolerance = 5;
    for (const char* code : {"10000000", "20000000", "30000000", "40000000", "50000000", "60000000",
                             "70000000", "80000000", "90000000"})
        graph.roadCodes.Add(code);
    graph.crossCodes = graph.roadCodes;
    const std::vector<TRoadBuildSource> sources = TakeBuildSources({map.get()}, graph.roadCodes, graph.crossCodes);
    map.reset();
    graph.Build(sources);
    return 0;
}

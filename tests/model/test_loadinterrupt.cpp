// A region load asked to stop reads no further sheets (the load thread asks so when
// its window closes).

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/loadmap.h"
#include "model/treg.h"
#include "model/tresfstore.h"

namespace test_loadinterrupt_cases {

namespace {

// Four sheets, the region passport naming them and a loaded classifier store, written once in one
// scratch folder. Each call of Build makes a new region over the same files, so every case starts
// with sheets not yet read.
struct InterruptRegion {
    InterruptRegion() : dir("load_interrupt") {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif");
        store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        EXPECT_EQ(store->LoadMain(), 0);
        std::vector<fixtures::F20SSheetSpec> specs;
        for (int i = 0; i < 4; ++i) {
            specs.push_back(fixtures::SampleSheet(dir.Path(), "N37" + std::to_string(10 + i), 10000.0 * i, 0, 55.0,
                                                  37.0 + 0.125 * i));
            fixtures::WriteF20SSheet(specs.back());
        }
        rag = dir.Path() + "/region.rag";
        fixtures::WriteRegionPassport(rag, specs);
    }
    TReg* Build() {
        FILE* f = std::fopen(rag.c_str(), "r+b");
        auto* region = new TReg(f, store.get(), rag);
        std::fclose(f);
        // The handle was closed just above, so the region must not keep a pointer to it.
        region->PassportFile = nullptr;
        return region;
    }
    fixtures::ScratchDir dir;
    std::unique_ptr<TResFStore> store;
    std::string rag;
};

}  // namespace

TEST(LoadInterrupt, SheetsAfterTheRequestAreNotRead) {
    InterruptRegion r;
    struct Case {
        const char* name;
        int allowed;  // sheets begun before the request
        bool loaded;
    } cases[] = {{"never asked", 99, true}, {"asked at once", 0, false}, {"asked after two", 2, true}};
    for (const auto& c : cases) {
        std::unique_ptr<TReg> region(r.Build());
        TLoadHost host;
        // One worker takes the sheets one after another, so the count of allowed sheets has a
        // fixed meaning.
        host.Threads = 1;
        std::atomic<int> asked{0};
        // fetch_add returns the count before adding: with 2 allowed, the four answers are no, no,
        // yes, yes.
        host.Interrupted = [&] { return asked.fetch_add(1) >= c.allowed; };
        int result = 0;
        TReg* out = LoadRegion(host, region.get(), r.rag, r.store.get(), result);
        EXPECT_EQ(out != nullptr, c.loaded) << c.name;
        // Each of the four sheets asks once, even after an earlier sheet was told to stop. Two
        // sheets read are enough for a loaded region; none gives null and a negative result.
        EXPECT_EQ(asked.load(), 4) << c.name;
        if (!c.loaded) { EXPECT_LT(result, 0) << c.name; }
    }
}

}  // namespace test_loadinterrupt_cases

#pragma once
// The loaded classifier a test program shares among its tests: a classifier set written
// by the fixtures into a scratch folder of its own and read by the store, which must
// report success.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/tresfstore.h"

namespace classifierstore {

// Keep one in a function-local static; the folder, named after `tag`, goes with it.
struct LoadedClassifier {
    fixtures::ScratchDir dir;
    std::unique_ptr<TResFStore> store;

    explicit LoadedClassifier(const std::string& tag) : dir(tag) {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path());
        store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        EXPECT_EQ(store->LoadMain(), 0);
    }
};

}  // namespace classifierstore

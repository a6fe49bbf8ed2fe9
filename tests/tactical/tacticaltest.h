#pragma once
// Stores and resources of the tactical tests: texts made on the spot and the fixture
// classifier set written to a scratch folder.

#include <cstring>
#include <memory>
#include <string>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/tresf.h"
#include "model/tresfstore.h"

namespace tactest {

// A resource of the given bytes; texts get their closing zero byte as the loader does.
inline TResF Resource(const std::string& key, const std::string& bytes, bool text) {
    TResF r;
    const int32_t size = int32_t(bytes.size() + (text ? 1 : 0));
    char* data = new char[std::size_t(size)];
    std::memcpy(data, bytes.data(), bytes.size());
    if (text) data[bytes.size()] = '\0';
    r.Adopt(data, size);
    r.Name = key;
    return r;
}

// A store that reads no files: only what the test adds.
inline std::unique_ptr<TResFStore> EmptyStore() { return std::make_unique<TResFStore>("", ""); }

// The whole fixture set, tactical part included, loaded.
inline std::unique_ptr<TResFStore> FixtureStore(const std::string& tag) {
    // The store keeps the bytes it loaded; the files may go with the folder.
    fixtures::ScratchDir dir(tag);
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path());
    auto store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
    if (store->LoadMain() != 0 || store->LoadOtoLibs() != 1 || store->LoadOtoTexts() != 1) return nullptr;
    return store;
}

}  // namespace tactest

/*
 * Hands out a resource's bytes without copying them: both look-ups go through Take, which leaves
 * the caller's pointer and size untouched on failure, and the pointer serves only while the
 * resource keeps its data.
 */
#include "model/storelookup.h"

#include "model/tresf.h"
#include "model/tresfstore.h"

namespace {
bool Take(const TResF* res, const unsigned char** data, int32_t* size) {
    if (!res || !res->Data) return false;
    *data = reinterpret_cast<const unsigned char*>(res->Data);
    *size = res->Size;
    return true;
}
}  // namespace

bool FindStorePalette(const TResFStore* store, const unsigned char** data, int32_t* size) {
    return store && Take(store->First("PALITRA"), data, size);
}

bool FindStoreLibrary(const TResFStore* store, int libraryKind, const unsigned char** data, int32_t* size) {
    return store && Take(store->GetLibResource(libraryKind), data, size);
}

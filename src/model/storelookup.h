#pragma once
// The few look-ups the model nodes make in the classifier resource store.

#include <cstdint>

class TResFStore;

// The bytes of the store's palette (the first resource of "PALITRA"); false when the
// store is null or holds none.
bool FindStorePalette(const TResFStore* store, const unsigned char** data, int32_t* size);
// The bytes of a sign library by library kind; false when there is none.
bool FindStoreLibrary(const TResFStore* store, int libraryKind, const unsigned char** data, int32_t* size);

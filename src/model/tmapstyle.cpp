#include "model/tmapstyle.h"

#include <cstring>

void TMapStyle::Init(TResFStore* store) {
    std::memset(Bytes, 0, sizeof Bytes);
    Bytes[1] = 255;
    Bytes[2] = 100;
    Bytes[3] = 0;
    Bytes[5] = 5;
    Bytes[24] = Bytes[25] = Bytes[26] = 255;
    Palette = nullptr;
    ColourCount = kDefaultColourCount;
    if (store) SetPalette(store);
}

int TMapStyle::SetPaletteBytes(const unsigned char* data, int32_t size) {
    if (!data) return ColourCount;
    Palette = data;
    ColourCount = PaletteColourCount(size);
    return ColourCount;
}

#if __has_include("model/tresfstore.h")
#include "model/tresfstore.h"

int TMapStyle::SetPalette(TResFStore* store) {
    if (!store) return ColourCount;
    const TResF* pal = store->Find("PALITRA", "LogPal");
    if (!pal) return ColourCount;
    return SetPaletteBytes(reinterpret_cast<const unsigned char*>(pal->Data), pal->Size);
}
#else
// The resource store is not part of the build yet: no palette can be found.
int TMapStyle::SetPalette(TResFStore*) { return ColourCount; }
#endif

/*
 * Sets a map's display record to its defaults and points it at a store's palette, whose bytes are
 * borrowed and must outlive the record.
 */
#include "model/tmapstyle.h"

#include <cstring>

#include "model/storelookup.h"

void TMapStyle::Init(TResFStore* store) {
    std::memset(Bytes, 0, sizeof Bytes);
    Bytes[1] = 255;
    Bytes[2] = 100;
    Bytes[3] = 0;
    Bytes[5] = 5;
    Bytes[24] = Bytes[25] = Bytes[26] = 255;
    Palette = nullptr;
    ColourCount = kDefaultColourCount;
    // Comes last, so that a palette found replaces the null pointer and default count set above.
    if (store) SetPalette(store);
}

int TMapStyle::SetPaletteBytes(const unsigned char* data, int32_t size) {
    if (!data) return ColourCount;
    Palette = data;
    ColourCount = PaletteColourCount(size);
    return ColourCount;
}

int TMapStyle::SetPalette(TResFStore* store) {
    const unsigned char* data = nullptr;
    int32_t size = 0;
    if (!FindStorePalette(store, &data, &size)) return ColourCount;
    return SetPaletteBytes(data, size);
}

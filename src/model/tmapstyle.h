#pragma once
// The display record of a map, or of a region for all its sheets, in memory only.
// The palette is borrowed from the resource store.

#include <cstdint>

class TResFStore;

class TMapStyle {
public:
    static constexpr int kByteCount = 28;
    static constexpr int32_t kDefaultColourCount = 20;

    // The defaults of Init without a store.
    TMapStyle() { Init(nullptr); }
    TMapStyle(const TMapStyle&) = default;
    TMapStyle& operator=(const TMapStyle&) = default;

    // Opacity 255, brightness 100, no palette, 20 colours; then the palette of the
    // store, when one is given.
    void Init(TResFStore* store);
    // Takes the first palette resource of the store: its bytes, and its size / 4 as the
    // colour count; returns the colour count. Without a store or a palette the record
    // keeps its palette and count.
    int SetPalette(TResFStore* store);
    // The same from a palette's bytes: size / 4 whole colours.
    int SetPaletteBytes(const unsigned char* data, int32_t size);

    // Opacity of the whole map, 255 opaque.
    uint8_t& Opacity() { return Bytes[1]; }
    uint8_t Opacity() const { return Bytes[1]; }
    // Brightness in percent.
    uint8_t& Brightness() { return Bytes[2]; }
    uint8_t Brightness() const { return Bytes[2]; }

    // Bytes other than 1 and 2 travel with the record and are never read.
    uint8_t Bytes[kByteCount] = {};
    const unsigned char* Palette = nullptr;
    int32_t ColourCount = kDefaultColourCount;
};

// Colours of a palette resource of `size` bytes: whole 4-byte entries only.
inline int32_t PaletteColourCount(int32_t size) { return size > 0 ? size / 4 : 0; }

#pragma once
// The drawing style block of a vector object: 18 bytes, fixed layout, part of the
// object's serialised form and mostly stored in its record of the map files.

#include <cstdint>

class TSignStyle {
public:
    static constexpr int kSize = 18;

    // The all-zero style of an object that has not been styled yet.
    TSignStyle() = default;
    TSignStyle(const TSignStyle&) = default;
    // Copies all 18 bytes, the uninterpreted ones included.
    TSignStyle& operator=(const TSignStyle&) = default;
    bool operator==(const TSignStyle&) const = default;

    // Every byte to its default, the library kind to the given one.
    void Init(uint8_t libraryKind);

    // The 18 bytes in their stored order, little-endian.
    void ToBytes(unsigned char out[kSize]) const;
    void FromBytes(const unsigned char in[kSize]);

    int16_t SignNumber = 0;   // bytes 0-1: sign, line or pattern number; texts: font weight
    int16_t AuxCode = 0;      // bytes 2-3: auxiliary code; texts: 1 when italic
    uint8_t ColourIndex = 0;  // byte 4: palette colour index, 255 the sign's own colours
    uint8_t ShadeIndex = 0;   // byte 5: shading colour of special lines, 0 none
    uint8_t Alpha = 0;        // byte 6: 255 opaque
    uint8_t Byte7 = 0;        // byte 7: carried with the style, never interpreted
    uint8_t LibraryKind = 0;  // byte 8: 1 signs, 2 lines, 3 patterns; 11-13 tactical ones
    uint8_t MinDetail = 0;    // byte 9: drawn only at this detail level or a finer one
    uint8_t StyleFlags = 0;   // byte 10: ORed into the drawing flags
    uint8_t ScaleRatio = 0;   // byte 11: display to nominal scale, written by the renderer
    int16_t PenWidth = 0;     // bytes 12-13: pen width; texts: text size
    uint8_t CaptionBox = 0;   // byte 14: texts: 0 none, 1 yellow box, 2 cyan box
    uint8_t FontCode = 0;     // byte 15: texts: font code
    uint8_t ChangeMark = 0;   // byte 16: 5 when the style must be written back to the records
    uint8_t SizeStep = 0;     // byte 17: size step of tactical signs
};

// Value of TSignStyle::ChangeMark that asks for a write-back into the records file.
constexpr uint8_t kStyleChanged = 5;

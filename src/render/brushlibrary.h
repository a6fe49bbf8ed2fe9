#pragma once
// The brush library of the classifier: bitmap fill patterns.
//
// Layout (little-endian): int32 count K at 0, 4 bytes not read, then K 8-byte records
// (pattern p at 8 x p), then the bitmap area. A record gives the bitmap's offset in the
// bitmap area, its width w and height h; the bitmap is h rows of ceil(w / 8) bytes, most
// significant bit first, and every byte is inverted before use: a 0 bit in the file is
// a painted pixel.

#include <cstdint>
#include <cstddef>
#include <vector>

constexpr int kBrushHeaderSize = 8;
constexpr int kBrushRecordSize = 8;
// A pattern covers at most this many pixels (w x h).
constexpr int kBrushMaxPixels = 1040;

struct TBrushRec {
    int32_t Offset = 0;
    int16_t Width = 0;
    int8_t Height = 0;
};

TBrushRec ReadBrushRec(const unsigned char* p);

// One pattern, already inverted: true is a painted pixel.
struct TBrushPattern {
    int Width = 0;
    int Height = 0;
    std::vector<bool> Painted;  // row after row, Width x Height
    bool At(int x, int y) const {
        if (x < 0 || x >= Width || y < 0 || y >= Height) return false;
        return Painted[size_t(y * Width + x)];
    }
};

// A checked view of a brush library's bytes (borrowed).
class TBrushLibrary {
public:
    TBrushLibrary() = default;
    TBrushLibrary(const char* data, int size) { Attach(data, size); }

    // 1 when the header and all K records lie within the bytes (K >= 0); kErrFormat
    // (the view is then empty) otherwise.
    int Attach(const char* data, int size);
    bool IsValid() const { return data_ != nullptr; }
    int PatternCount() const { return patternCount_; }

    // Pattern p (1 .. K). kErrFormat when p is outside 1 .. K, or its size is not
    // positive, exceeds 1040 pixels, or its bytes lie outside the bitmap area.
    int GetPattern(int p, TBrushRec& rec, TBrushPattern& pattern) const;
    // The pattern a style's number draws: numbers of 0 or less, or above K, take the
    // last pattern K and force the outline style 2. 0 when the library has no pattern.
    int ResolvePatternNumber(int p, bool& outlineForced) const;

private:
    const unsigned char* data_ = nullptr;
    int size_ = 0;
    int patternCount_ = 0;
};

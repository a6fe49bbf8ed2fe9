#pragma once
// The line library of the classifier: bitmap line types.
//
// Layout (little-endian): int32 count M at 0, 4 bytes not read, then M 8-byte records
// (record r at 8 x r, for line number r + 14), then the pattern area. A record gives the
// pattern's offset in the pattern area, its length L along the line, its number of rows
// W across it and the row on the line's centre; the pattern is L x W bits row after row,
// most significant bit first, of which L x W / 8 whole bytes are stored.

#include <bitset>
#include <cstddef>
#include <cstdint>

constexpr int kLineHeaderSize = 8;
constexpr int kLineRecordSize = 8;
constexpr int kLinePatternMaxRows = 32;
constexpr int kLinePatternMaxBits = 1024;
// Line numbers of the library's first record; lower numbers are the built-in pens.
constexpr int kFirstLibraryLine = 15;
// Fixed line numbers drawn without the library: dash types and picture frames.
constexpr int kFirstFixedLine = 316;
constexpr int kLastFixedLine = 323;

struct TLineStyleRec {
    int32_t Offset = 0;
    int16_t Length = 0;     // L, pixels along the line
    int8_t Rows = 0;        // W
    int8_t CentreRow = 0;   // C
};

TLineStyleRec ReadLineStyleRec(const unsigned char* p);

// The unpacked bits of one line pattern. Bits of an incomplete last byte, which the
// file does not hold, are unset.
struct TLinePattern {
    int Length = 0;
    int Rows = 0;
    int CentreRow = 0;
    std::bitset<kLinePatternMaxBits> Bits;
    bool Bit(int row, int step) const {
        if (row < 0 || row >= Rows || step < 0 || step >= Length) return false;
        return Bits[size_t(row * Length + step)];
    }
};

// A checked view of a line library's bytes (borrowed).
class TLineLibrary {
public:
    TLineLibrary() = default;
    TLineLibrary(const char* data, int size) { Attach(data, size); }

    // 1 when the header and all M records lie within the bytes (M >= 0); kErrFormat
    // (the view is then empty) otherwise.
    int Attach(const char* data, int size);
    bool IsValid() const { return data_ != nullptr; }
    int LineCount() const { return lineCount_; }

    // Record r (1 .. M) and its pattern. kErrFormat when r is outside 1 .. M, or the
    // record's length, rows (1 to 32, at most 1024 bits) or pattern bytes do not fit.
    int GetLine(int r, TLineStyleRec& rec, TLinePattern& pattern) const;
    // The same by line number (15 .. M + 14).
    int GetLineByNumber(int number, TLineStyleRec& rec, TLinePattern& pattern) const {
        return GetLine(number - (kFirstLibraryLine - 1), rec, pattern);
    }

    // The line number a style's number draws: a number of M + 15 or more, other than
    // the fixed numbers 316 to 323, draws as number 1; a negative number as 0 (nothing).
    int ResolveLineNumber(int number) const;

private:
    const unsigned char* data_ = nullptr;
    int size_ = 0;
    int lineCount_ = 0;
};

#pragma once
// Fixed-width text fields of the binary map records.
//
// The files keep 8-bit text in slots of a fixed width without a terminator (padded
// with blanks, '0' characters or zero bytes, as each layout says) or, for file names,
// zero-terminated within the slot. A field is kept as the bytes of its slot so that a
// record read and written back is byte for byte what it was.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
using FixedField = std::array<char, N>;

// Copies at most N bytes of text and fills the rest of the slot with pad.
template <std::size_t N>
void SetFixed(FixedField<N>& field, std::string_view text, char pad) {
    field.fill(pad);
    std::memcpy(field.data(), text.data(), text.size() < N ? text.size() : N);
}

// Fills the whole slot with one character.
template <std::size_t N>
void FillFixed(FixedField<N>& field, char c) {
    field.fill(c);
}

// All N bytes, zero bytes included.
template <std::size_t N>
std::string FixedBytes(const FixedField<N>& field) {
    return std::string(field.data(), N);
}

// The bytes up to the first zero byte, at most max of them.
template <std::size_t N>
std::string FixedUntilZero(const FixedField<N>& field, std::size_t max = N) {
    std::size_t n = 0;
    const std::size_t limit = max < N ? max : N;
    while (n < limit && field[n] != '\0') ++n;
    return std::string(field.data(), n);
}

// A zero-terminated text: at most N - 1 bytes, the rest of the slot zero.
template <std::size_t N>
void SetZeroTerminated(FixedField<N>& field, std::string_view text) {
    field.fill('\0');
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field.data(), text.data(), n);
}

template <std::size_t N>
void PutFixed(unsigned char* p, const FixedField<N>& field) {
    std::memcpy(p, field.data(), N);
}

template <std::size_t N>
void GetFixed(const unsigned char* p, FixedField<N>& field) {
    std::memcpy(field.data(), p, N);
}

// A two-character decimal code ("01", "15") read the way a C decimal conversion
// reads it: leading blanks, an optional sign, then digits up to the first other
// character. "0x" gives 0.
inline int DecimalOfTwo(const char* p) {
    int i = 0;
    while (i < 2 && (p[i] == ' ' || p[i] == '\t')) ++i;
    bool negative = false;
    if (i < 2 && (p[i] == '-' || p[i] == '+')) {
        negative = p[i] == '-';
        ++i;
    }
    int v = 0;
    while (i < 2 && p[i] >= '0' && p[i] <= '9') v = v * 10 + (p[i++] - '0');
    return negative ? -v : v;
}

// The ellipsoid and projection codes of headers and passports: a value of 0 or less
// means 1.
inline int CodeOfTwo(const char* p) {
    const int v = DecimalOfTwo(p);
    return v <= 0 ? 1 : v;
}

// The coordinate-system character of headers and region records: '0' stands for 3.
inline int CoordSystemOfChar(char c) { return c == '0' ? 3 : c - '0'; }

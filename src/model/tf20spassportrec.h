#pragma once
// The first of the two 144-byte records of an F20S passport file ('p'), the only one
// the system reads. The second record is written by the set's creators only; it has
// its own encoder below.

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/fixedfield.h"

class TF20SPassportRec {
public:
    static constexpr int kSize = 144;

    // A record as the converters write one, with an empty name and title.
    TF20SPassportRec();

    void ToBytes(unsigned char out[kSize]) const;
    void FromBytes(const unsigned char in[kSize]);

    // The first record at offset 0: 1, or kErrReadFile (-2) on a short read.
    int Read(FILE* passport);
    // Writes the first record at offset 0 and flushes: 1, or kErrWriteFile (-3).
    int Write(FILE* passport) const;

    // The title as readers take it: at most 32 bytes, ending at a zero byte.
    std::string GetTitle() const { return FixedUntilZero(Title, 32); }
    // The scale digits as a number.
    int GetScale() const;
    // Puts the scale as eight decimal digits, right-aligned, padded with '0'.
    void SetScale(int scale);

    FixedField<8> Date{};         // 0
    FixedField<2> Flag8{};        // 8: "00" or "11"
    FixedField<16> SheetName{};   // 10
    FixedField<8> ScaleDigits{};  // 26
    FixedField<2> Code34{};       // 34: "01"
    int16_t Value36 = 0;          // 36: 0 or 112
    FixedField<2> Ellipsoid{};    // 38: read
    FixedField<2> Code40{};       // 40
    FixedField<2> Projection{};   // 42: read
    FixedField<2> Code44{};       // 44: read
    int16_t Number46 = 1;         // 46: read
    FixedField<12> Digits48{};    // 48
    FixedField<4> Digits60{};     // 60
    int32_t Value64 = 2;          // 64
    FixedField<4> FormatTag{};    // 68: "0000" or "F20S"
    FixedField<2> Version{};      // 72: "06"
    char Byte74 = '0';            // 74
    uint8_t Byte75 = 1;           // 75: read
    FixedField<4> Reserved76{};   // 76
    FixedField<40> Title{};       // 80: first 32 bytes read
    double Values120[2] = {};     // 120
    FixedField<8> Reserved136{};  // 136
};

// The second passport record: the sheet name at 8, the scale digits at 24 and 72,
// "01" at 32, the format tag at 64 and "06" at 68; the other bytes '0' characters.
void EncodeSecondPassportRecord(unsigned char out[TF20SPassportRec::kSize], const std::string& sheetName,
                                int scale, const std::string& formatTag);

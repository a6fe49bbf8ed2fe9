#pragma once
// Record n (n >= 1) of an F20S records file: the 120-byte record of object number n,
// at byte offset n x 120.

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/fixedfield.h"

class TVObj;

class TF20SObjRec {
public:
    static constexpr int kSize = 120;

    TF20SObjRec() = default;

    void ToBytes(unsigned char out[kSize]) const;
    void FromBytes(const unsigned char in[kSize]);

    // Record `number` (>= 1) at number x 120: 1; kErrReadFile (-2) when the record is
    // not wholly in the file or the number is not a record's.
    int ReadAt(FILE* records, int number);
    // Writes record `number` (>= 1) in place and flushes: 1, or kErrWriteFile (-3).
    int WriteAt(FILE* records, int number) const;
    // Copies the record into an object as the sheet reader takes it (defined with the
    // reader); the points, font name and semantics text are not touched.
    static void ToObject(const TF20SObjRec& record, TVObj& obj);

    // Code texts as the record stores them: the text as an unsigned decimal number
    // (digits up to the first other character, 0 for none), and back without leading
    // zeros.
    static uint32_t CodeToNumber(const std::string& code);
    static std::string NumberToCode(uint32_t number);
    // The kind character as the reader takes it: upper-cased.
    char GetKind() const;
    // The link status as the reader takes it: values below '0' (signed) become '0'.
    char GetLinkStatus() const;

    // Whether the record carries a style the user set ("Масштаб +", "Масштаб -"), which
    // a load keeps rather than taking the classifier's, and the size step of a tactical
    // sign kept with it (0 when none). The mark is byte 19, padding that no reader
    // interprets and that converters fill with '0' or zero.
    bool HasUserStyle() const { return (uint8_t(Pad17[2]) & 0xF0) == kUserStyleMark; }
    uint8_t UserSizeStep() const { return HasUserStyle() ? uint8_t(Pad17[2]) & 0x0F : 0; }
    // Marks the record with the size step (0 to 15), or takes a mark away (leaving a
    // byte without one as it is).
    void SetUserStyle(bool user, uint8_t sizeStep);
    static constexpr uint8_t kUserStyleMark = 0xF0;

    int32_t Number = 0;          // 0: the object number (= record index), 0 when deleted
    uint32_t Code = 0;           // 4
    uint32_t SecondCode = 0;     // 8
    char Kind = '0';             // 12
    FixedField<3> Pad13{};       // 13
    uint8_t ColourIndex = 0;     // 16: style byte 4
    FixedField<3> Pad17{};       // 17
    char LinkStatus = '0';       // 20
    uint8_t LinkFlags = 0;       // 21
    uint8_t ShadeIndex = 0;      // 22: style byte 5
    uint8_t TextStyle = 0;       // 23: style byte 14, caption box
    int32_t LinkNumber = 0;      // 24
    int16_t Extra = 0;           // 28
    uint8_t Order = 0;           // 30
    uint8_t AuxCode = 0;         // 31: style bytes 2-3, low byte
    double Bounds[4] = {};       // 32: x1, y1, x2, y2
    uint32_t MetricOffset = 0;   // 64
    uint32_t MetricLength = 0;   // 68
    uint32_t SemOffset = 0;      // 72
    uint32_t SemLength = 0;      // 76
    double FirstPoint[2] = {};   // 80
    double LastPoint[2] = {};    // 96
    int16_t SignNumber = 0;      // 112: style bytes 0-1
    uint8_t LibraryKind = 0;     // 114: style byte 8
    uint8_t MinDetail = 0;       // 115: style byte 9
    int16_t PenWidth = 0;        // 116: style bytes 12-13
    uint8_t FontCode = 0;        // 118: style byte 15
    uint8_t StyleFlags = 0;      // 119: style byte 10
};

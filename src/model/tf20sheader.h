#pragma once
// Record 0 of an F20S records file: the 120-byte header of a map sheet.
//
// Every byte of the record has a field here, also the ones nothing reads, so that a
// header read, changed and written back keeps what other programs put there.

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/fixedfield.h"

class TF20SHeader {
public:
    static constexpr int kSize = 120;

    // A header of a new set, laid out as the user-map creator writes one: version
    // "06", tag "F20S", zero sizes, coordinate system '3', ellipsoid and projection "01".
    TF20SHeader();

    void ToBytes(unsigned char out[kSize]) const;
    void FromBytes(const unsigned char in[kSize]);

    // Reads the 120 bytes at offset 0: 1, or kErrReadFile (-2) when fewer are there.
    int Read(FILE* records);
    // Writes the 120 bytes at offset 0 and flushes: 1, or kErrWriteFile (-3).
    int Write(FILE* records) const;

    // Bytes 30-31 are "06".
    bool IsVersionOk() const { return Version[0] == '0' && Version[1] == '6'; }
    // The decoded codes as the reader takes them.
    int GetCoordSystem() const { return CoordSystemOfChar(CoordSystem); }
    int GetEllipsoid() const { return CodeOfTwo(Ellipsoid.data()); }
    int GetProjection() const { return CodeOfTwo(Projection.data()); }
    // All 16 bytes of the name, embedded zero bytes included.
    std::string GetSheetName() const { return FixedBytes(SheetName); }

    FixedField<16> SheetName{};  // 0
    FixedField<2> SetSuffix{};   // 16: "06", "vc", "pc" ...
    FixedField<4> FormatTag{};   // 18: "F20S"
    FixedField<8> Date{};        // 22: yyyyMMdd
    FixedField<2> Version{};     // 30: "06"
    int32_t Scale = 0;           // 32: scale denominator
    int32_t LastNumber = 0;      // 36: highest object number written
    int32_t RecordsSize = 0;     // 40: records file size after the last append
    int32_t MetricSize = 0;      // 44
    int32_t SemanticsSize = 0;   // 48
    uint8_t Byte52 = 3;          // 52: 3, or a converter's source value
    char CoordSystem = '3';      // 53: coordinate-system code as a character
    FixedField<2> Reserved54{};  // 54
    FixedField<4> Creator{};     // 56: creator-specific characters
    float Factor60 = 0.0f;       // 60: 0.0 or 1.0 from the converters
    int32_t ObjectCount = 0;     // 64: the converters' object count, else 0
    FixedField<2> Reserved68{};  // 68: "00" or zeros
    FixedField<2> Ellipsoid{};   // 70: two decimal digits
    FixedField<2> Projection{};  // 72: two decimal digits
    char Byte74 = '0';           // 74: '0' or '1'
    uint8_t InUse = 0;           // 75: 0 in a new set, 1 once loaded
    FixedField<4> Reserved76{};  // 76: "0000" or zeros
    double AxialMeridian = 0.0;  // 80: radians
    double OriginX = 0.0;        // 88: map-frame origin x0, metres
    double OriginY = 0.0;        // 96: map-frame origin y0, metres
    double Rotation = 0.0;       // 104: map-frame rotation, degrees
    int32_t UserParam = 0;       // 112: 1 in user-map sets
    int32_t UserParam2 = 0;      // 116: 3 in user-map sets
};

#pragma once
// The region record of a region passport (.rag): 296 bytes at offset 0, followed by
// one 992-byte sheet record (TPasportReg1) per sheet.

#include <cstdint>
#include <cstdio>

#include "model/fixedfield.h"

class TPasportReg0 {
public:
    static constexpr int kSize = 296;

    // A new record: zero numbers, '0' characters in the text fields, zero dates.
    TPasportReg0();
    TPasportReg0(const TPasportReg0&) = default;
    TPasportReg0& operator=(const TPasportReg0&) = default;
    virtual ~TPasportReg0() = default;

    void ToBytes(unsigned char out[kSize]) const;
    void FromBytes(const unsigned char in[kSize]);

    // The 296 bytes at offset 0; true when all were read. A short read leaves the
    // record as it was.
    bool Read(FILE* rag);
    // The 296 bytes at offset 0, flushed; true when written.
    bool Write(FILE* rag) const;

    // Whether the record is a region record at all: it holds the sizes of the region and
    // sheet records that every passport writer puts at 4 and 12. Any other file read as
    // a passport (a sheet's passport, a text, random bytes) fails it.
    bool IsRegionRecord() const;
    // Read, and what the file is: 1 a region passport (the record read); kErrNotRegion a
    // file that is none (its record is no region record, or it is shorter than the
    // record without beginning with the record sizes, as a sheet's passport is);
    // kErrReadFile a passport cut inside its region record, or a read that failed.
    int ReadRegion(FILE* rag);

    // The decoded codes as the region takes them.
    int GetCoordSystem() const { return CoordSystemOfChar(CoordSystem); }
    int GetEllipsoid() const { return CodeOfTwo(Ellipsoid.data()); }
    int GetProjection() const { return CodeOfTwo(Projection.data()); }

    int32_t Unused0 = 0;           // 0
    int32_t RecordSize = 0;        // 4: 296
    int32_t SheetCount = 0;        // 8
    int32_t SheetRecordSize = 0;   // 12: 992
    FixedField<12> Date{};         // 16: yyyyMMdd, a blank, zero bytes
    int16_t Unused28 = 0;          // 28
    uint8_t Unused30 = 0;          // 30
    char CoordSystem = '0';        // 31: the sheets' header byte 53
    int32_t Scale = 0;             // 32
    FixedField<32> Unused36{};     // 36
    FixedField<2> Ellipsoid{};     // 68: two digits
    FixedField<2> Projection{};    // 70: two digits
    FixedField<2> Code72{};        // 72: passport bytes 44-45
    int16_t Number74 = 0;          // 74: passport bytes 46-47
    char Byte76 = '0';             // 76: passport byte 75
    uint8_t Byte77 = '0';          // 77: 1 as the builder writes it
    int16_t Unused78 = 0;          // 78
    FixedField<16> Unused80{};     // 80
    double AxialMeridian = 0.0;    // 96: radians
    FixedField<8> Unused104{};     // 104
    double Corners[8] = {};        // 112: geodetic corners 1..4 (radians), pairs
    double OriginX = 0.0;          // 176
    double OriginY = 0.0;          // 184
    double Rect[4] = {};           // 192: region rectangle x1, y1, x2, y2
    FixedField<72> Unused224{};    // 224
};

#pragma once
// One sheet record of a region passport (.rag): 992 bytes; sheet record i (from 1)
// lies at 296 + (i - 1) x 992. Each map sheet owns one.

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/fixedfield.h"

class TPasportReg1 {
public:
    static constexpr int kSize = 992;

    // Offset of sheet record i (from 1) in the file.
    static long OffsetOf(int i) { return long(i) * kSize - 696; }

    // A new record: zero numbers, '0' characters in the text fields, zero names.
    TPasportReg1();
    TPasportReg1(const TPasportReg1&) = default;
    TPasportReg1& operator=(const TPasportReg1&) = default;
    virtual ~TPasportReg1() = default;
    virtual TPasportReg1* Clone() const { return new TPasportReg1(*this); }

    void ToBytes(unsigned char out[kSize]) const;
    void FromBytes(const unsigned char in[kSize]);

    // Sheet record i (from 1); true when all 992 bytes were read. A short read or a
    // number below 1 leaves the record as it was.
    bool Read(FILE* rag, int i);
    // Appends the 992 bytes at the end of the file, flushed; true when written.
    bool Append(FILE* rag) const;

    // All 16 bytes of the sheet name, zero bytes included.
    std::string GetSheetName() const { return FixedBytes(SheetName); }
    // The title up to its first zero byte, at most 32 bytes.
    std::string GetTitle() const { return FixedUntilZero(Title); }
    std::string GetFileName() const { return FixedUntilZero(FileName); }
    std::string GetFolder() const { return FixedUntilZero(Folder); }

    int32_t Position = 0;          // 0: 1 for the first sheet record
    int32_t ObjectCount = 0;       // 4: the sheet header's LastNumber
    int32_t Unused8 = 0;           // 8
    int32_t FrameNumber = 0;       // 12: number of the sheet frame object
    double SheetRect[4] = {};      // 16: the frame object's record bounds
    FixedField<32> Unused48{};     // 48
    FixedField<20> Unused80{};     // 80
    FixedField<16> SheetName{};    // 100
    FixedField<4> Unused116{};     // 116
    FixedField<32> Title{};        // 120
    FixedField<264> Folder{};      // 152: zero-terminated
    double FrameCorners[8] = {};   // 416: P1..P4 in map-frame coordinates
    double GeoCorners[8] = {};     // 480: P1..P4 geodetic, radians
    FixedField<64> FileName{};     // 544: relative to the region's folder
    FixedField<64> MetricName{};   // 608
    FixedField<64> SemName{};      // 672
    FixedField<64> MvrName{};      // 736
    FixedField<64> MvmName{};      // 800
    FixedField<64> MvsName{};      // 864
    FixedField<64> MvoName{};      // 928
};

#pragma once
// The three SXF structures the converter reads: the passport (kept in the 4.0 layout,
// 400 bytes), the data descriptor (4.0 layout, 52 bytes) and the 32-byte header of an
// object record. Each is decoded from and encoded to bytes field by field,
// little-endian; the bytes no field names are kept so that a structure read and
// written back is what it was.

#include <array>
#include <cstdint>
#include <string>

#include "model/fixedfield.h"

inline constexpr uint32_t kSxfFileIdent = 0x00465853;    // "SXF" and a zero byte
inline constexpr uint32_t kSxfDataIdent = 0x00544144;    // "DAT" and a zero byte
inline constexpr uint32_t kSxfRecordIdent = 0x7FFF7FFF;  // a live object record
inline constexpr int32_t kSxfEdition40 = 0x00040000;

class TSxfPassport {
public:
    static constexpr int kSize = 400;

    TSxfPassport() = default;

    // Every field and every unnamed byte 0.
    void Clear();
    void FromBytes(const unsigned char in[kSize]);
    void ToBytes(unsigned char out[kSize]) const;

    // Flags bits 3-4: the metric holds real (plane or geodetic) coordinates; clear:
    // device coordinates of the sheet.
    bool HasRealCoordinates() const { return (Flags & 0x18) != 0; }
    // The 32-byte texts up to their width, ending early only at a zero byte.
    std::string NomenclatureText() const { return FixedUntilZero(Nomenclature); }
    std::string SheetNameText() const { return FixedUntilZero(SheetName); }

    uint32_t Identifier = 0;           // 0
    int32_t Length = 0;                // 4
    int32_t Edition = 0;               // 8
    int32_t Checksum = 0;              // 12
    FixedField<12> CreationDate{};     // 16
    FixedField<32> Nomenclature{};     // 28
    int32_t Scale = 0;                 // 60
    FixedField<32> SheetName{};        // 64
    uint8_t Flags = 0;                 // 96
    uint8_t TextEncoding = 0;          // 97: 0 code page 866
    uint8_t Byte98 = 0;                // 98
    uint16_t ClassifierCode = 0;       // 100
    double RectCorners[8] = {};        // 104: SW, NW, NE, SE as x (north), y (east)
    double GeoCorners[8] = {};         // 168: the same corners as B, L (radians)
    uint8_t Ellipsoid = 0;             // 232
    uint8_t HeightSystem = 0;          // 233
    uint8_t Projection = 0;            // 234
    uint8_t CoordSystem = 0;           // 235
    uint8_t PlanUnit = 0;              // 236
    uint8_t HeightUnit = 0;            // 237
    uint8_t FrameKind = 0;             // 238
    uint8_t MapKind = 0;               // 239
    FixedField<12> SurveyDate{};       // 240
    uint8_t Source252 = 0;             // 252
    uint8_t Source253 = 0;             // 253
    double Declination = 0.0;          // 256
    double Convergence = 0.0;          // 264
    double AnnualChange = 0.0;         // 272
    FixedField<12> DeclinationDate{};  // 280
    double ReliefHeight = 0.0;         // 296
    int32_t DeviceResolution = 0;      // 312: units per metre
    int32_t DeviceCorners[8] = {};     // 316: SW, NW, NE, SE as x, y
    int32_t FrameCode = 0;             // 348
    double Parallel1 = 0.0;            // 352
    double Parallel2 = 0.0;            // 360
    double AxialMeridian = 0.0;        // 368
    double MainPointLatitude = 0.0;    // 376

private:
    std::array<unsigned char, kSize> raw_{};
};

class TSxfDescriptor {
public:
    static constexpr int kSize = 52;

    TSxfDescriptor() = default;

    void Clear();
    void FromBytes(const unsigned char in[kSize]);
    void ToBytes(unsigned char out[kSize]) const;

    // Flags bits 0-1: 3 when the data may be processed.
    int DataState() const { return Flags & 0x03; }

    uint32_t Identifier = 0;        // 0
    int32_t Length = 0;             // 4
    FixedField<32> Nomenclature{};  // 8
    int32_t RecordCount = 0;        // 40
    uint16_t Flags = 0;             // 44
    uint16_t Reserved = 0;          // 46
    int16_t Value48 = 0;            // 48
    int16_t Value50 = 0;            // 50
};

// Metric element types of a record: 's' int16, 'l' int32, 'f' float, 'd' double.
struct TSxfMetricElement {
    char type = 's';
    int16_t size = 2;  // bytes per coordinate
};

class TSxfRecordHeader {
public:
    static constexpr int kSize = 32;

    void FromBytes(const unsigned char in[kSize]);
    void ToBytes(unsigned char out[kSize]) const;

    // First flag word.
    int Localisation() const { return Flags1 & 0x0F; }
    bool HasSemantics() const { return (Flags1 & 0x0200) != 0; }
    // Second flag word.
    bool IsIncrement() const { return (Flags2 & 0x0001) != 0; }
    bool Is3D() const { return (Flags2 & 0x0002) != 0; }
    bool IsFloating() const { return (Flags2 & 0x0004) != 0; }
    bool HasTextInMetric() const { return (Flags2 & 0x0008) != 0; }
    bool HasExtraMetric() const { return (Flags2 & 0x0010) != 0; }

    // The element type the two flag words give.
    TSxfMetricElement Element() const;
    // Values stored per point: 2, or 3 with three coordinates.
    int ValuesPerPoint() const { return Is3D() ? 3 : 2; }
    // Bytes of one point: 2 or 3 values of the element size; a three-coordinate int16
    // point keeps its height in 4 bytes (8 bytes a point).
    int PointBytes() const;

    uint32_t Identifier = 0;      // 0
    int32_t RecordLength = 0;     // 4: header included
    int32_t MetricLength = 0;     // 8
    uint32_t Code = 0;            // 12
    int32_t OwnNumber = 0;        // 16
    uint16_t Flags1 = 0;          // 20
    uint16_t Flags2 = 0;          // 22
    FixedField<4> Bytes24{};      // 24
    uint16_t SubObjectCount = 0;  // 28
    uint16_t PointCount = 0;      // 30
};

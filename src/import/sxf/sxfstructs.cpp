/*
 * Moves the passport, descriptor and record header between fixed-size byte buffers and named
 * fields, each value at a literal offset. FromBytes and ToBytes of a type mirror each other, so an
 * offset changed in one must change in the other. The passport has bytes that no field covers and
 * carries them in raw_; the other two types are fully covered by their fields. Nothing here checks
 * identifiers, lengths or editions, so decoding accepts any content. The record header also
 * derives the size of a point from its flag words.
 */
#include "import/sxf/sxfstructs.h"

#include <cstring>

#include "model/bytecodec.h"

using namespace bytecodec;

// Assigning a fresh object also zeroes the private raw_, so unnamed bytes of an earlier passport
// cannot reach a later ToBytes.
void TSxfPassport::Clear() {
    *this = TSxfPassport();
}

// The caller must supply kSize readable bytes: the array bound in the parameter is not enforced by
// the language.
void TSxfPassport::FromBytes(const unsigned char in[kSize]) {
    // Keeps the whole block, because gaps such as byte 99, bytes 102-103 and bytes 384-399 have no
    // field to hold them.
    std::memcpy(raw_.data(), in, kSize);
    Identifier = GetU32(in + 0);
    Length = GetI32(in + 4);
    Edition = GetI32(in + 8);
    Checksum = GetI32(in + 12);
    GetFixed(in + 16, CreationDate);
    GetFixed(in + 28, Nomenclature);
    Scale = GetI32(in + 60);
    GetFixed(in + 64, SheetName);
    Flags = in[96];
    TextEncoding = in[97];
    Byte98 = in[98];
    ClassifierCode = GetU16(in + 100);
    // Three arrays share one index but not one stride: doubles step by 8, int32 by 4. For i = 7
    // the offsets are 160, 224 and 344.
    for (int i = 0; i < 8; ++i) {
        RectCorners[i] = GetF64(in + 104 + 8 * i);
        GeoCorners[i] = GetF64(in + 168 + 8 * i);
        DeviceCorners[i] = GetI32(in + 316 + 4 * i);
    }
    Ellipsoid = in[232];
    HeightSystem = in[233];
    Projection = in[234];
    CoordSystem = in[235];
    PlanUnit = in[236];
    HeightUnit = in[237];
    FrameKind = in[238];
    MapKind = in[239];
    GetFixed(in + 240, SurveyDate);
    Source252 = in[252];
    Source253 = in[253];
    Declination = GetF64(in + 256);
    Convergence = GetF64(in + 264);
    AnnualChange = GetF64(in + 272);
    GetFixed(in + 280, DeclinationDate);
    ReliefHeight = GetF64(in + 296);
    DeviceResolution = GetI32(in + 312);
    FrameCode = GetI32(in + 348);
    Parallel1 = GetF64(in + 352);
    Parallel2 = GetF64(in + 360);
    AxialMeridian = GetF64(in + 368);
    MainPointLatitude = GetF64(in + 376);
}

void TSxfPassport::ToBytes(unsigned char out[kSize]) const {
    // Must come before the Put calls: it fills the gaps from raw_, and the current field values
    // then overwrite their own places. Run last, it would undo every field edit made since
    // decoding.
    std::memcpy(out, raw_.data(), kSize);
    PutU32(out + 0, Identifier);
    PutI32(out + 4, Length);
    PutI32(out + 8, Edition);
    PutI32(out + 12, Checksum);
    PutFixed(out + 16, CreationDate);
    PutFixed(out + 28, Nomenclature);
    PutI32(out + 60, Scale);
    PutFixed(out + 64, SheetName);
    out[96] = Flags;
    out[97] = TextEncoding;
    out[98] = Byte98;
    PutU16(out + 100, ClassifierCode);
    for (int i = 0; i < 8; ++i) {
        PutF64(out + 104 + 8 * i, RectCorners[i]);
        PutF64(out + 168 + 8 * i, GeoCorners[i]);
        PutI32(out + 316 + 4 * i, DeviceCorners[i]);
    }
    out[232] = Ellipsoid;
    out[233] = HeightSystem;
    out[234] = Projection;
    out[235] = CoordSystem;
    out[236] = PlanUnit;
    out[237] = HeightUnit;
    out[238] = FrameKind;
    out[239] = MapKind;
    PutFixed(out + 240, SurveyDate);
    out[252] = Source252;
    out[253] = Source253;
    PutF64(out + 256, Declination);
    PutF64(out + 264, Convergence);
    PutF64(out + 272, AnnualChange);
    PutFixed(out + 280, DeclinationDate);
    PutF64(out + 296, ReliefHeight);
    PutI32(out + 312, DeviceResolution);
    PutI32(out + 348, FrameCode);
    PutF64(out + 352, Parallel1);
    PutF64(out + 360, Parallel2);
    PutF64(out + 368, AxialMeridian);
    PutF64(out + 376, MainPointLatitude);
}

void TSxfDescriptor::Clear() {
    *this = TSxfDescriptor();
}

void TSxfDescriptor::FromBytes(const unsigned char in[kSize]) {
    Identifier = GetU32(in + 0);
    Length = GetI32(in + 4);
    GetFixed(in + 8, Nomenclature);
    RecordCount = GetI32(in + 40);
    Flags = GetU16(in + 44);
    Reserved = GetU16(in + 46);
    Value48 = GetI16(in + 48);
    Value50 = GetI16(in + 50);
}

// The fields tile all 52 bytes without a gap, so out is completely written with no saved copy
// beneath.
void TSxfDescriptor::ToBytes(unsigned char out[kSize]) const {
    PutU32(out + 0, Identifier);
    PutI32(out + 4, Length);
    PutFixed(out + 8, Nomenclature);
    PutI32(out + 40, RecordCount);
    PutU16(out + 44, Flags);
    PutU16(out + 46, Reserved);
    PutI16(out + 48, Value48);
    PutI16(out + 50, Value50);
}

void TSxfRecordHeader::FromBytes(const unsigned char in[kSize]) {
    Identifier = GetU32(in + 0);
    RecordLength = GetI32(in + 4);
    MetricLength = GetI32(in + 8);
    Code = GetU32(in + 12);
    OwnNumber = GetI32(in + 16);
    Flags1 = GetU16(in + 20);
    Flags2 = GetU16(in + 22);
    GetFixed(in + 24, Bytes24);
    SubObjectCount = GetU16(in + 28);
    PointCount = GetU16(in + 30);
}

void TSxfRecordHeader::ToBytes(unsigned char out[kSize]) const {
    PutU32(out + 0, Identifier);
    PutI32(out + 4, RecordLength);
    PutI32(out + 8, MetricLength);
    PutU32(out + 12, Code);
    PutI32(out + 16, OwnNumber);
    PutU16(out + 20, Flags1);
    PutU16(out + 22, Flags2);
    PutFixed(out + 24, Bytes24);
    PutU16(out + 28, SubObjectCount);
    PutU16(out + 30, PointCount);
}

// Width comes from Flags1 and the integer or floating choice from Flags2, so both words must be
// set first. With 0x0400 set and IsFloating() false the result is 'l', 4 bytes.
TSxfMetricElement TSxfRecordHeader::Element() const {
    const bool wide = (Flags1 & 0x0400) != 0;
    if (IsFloating()) return wide ? TSxfMetricElement{'d', 8} : TSxfMetricElement{'f', 4};
    return wide ? TSxfMetricElement{'l', 4} : TSxfMetricElement{'s', 2};
}

int TSxfRecordHeader::PointBytes() const {
    const TSxfMetricElement e = Element();
    if (!Is3D()) return 2 * e.size;
    // ValuesPerPoint() times the element size would give 6 for 's', so strides should come from
    // here. The other types are uniform: 12 bytes for 'l' or 'f', 24 for 'd'.
    return e.type == 's' ? 8 : 3 * e.size;
}

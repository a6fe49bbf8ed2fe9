/*
 * Moves the region record between its fields and the start of a passport file. Write packs the
 * fields through ToBytes into a local buffer and stores that; Read goes the other way through
 * FromBytes. ReadRegion builds on Read and IsRegionRecord to tell a region passport from a foreign
 * or truncated file.
 */
#include "model/tpasportreg0.h"

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tpasportreg1.h"

TPasportReg0::TPasportReg0() {
    FillFixed(Date, '\0');
    FillFixed(Unused36, '0');
    FillFixed(Ellipsoid, '0');
    FillFixed(Projection, '0');
    FillFixed(Code72, '0');
    FillFixed(Unused80, '\0');
    FillFixed(Unused104, '\0');
    FillFixed(Unused224, '0');
}

// The fields cover all 296 bytes without a gap, so callers may pass an uninitialised buffer. Every
// offset here must match the one in FromBytes.
void TPasportReg0::ToBytes(unsigned char out[kSize]) const {
    using namespace bytecodec;
    PutI32(out + 0, Unused0);
    PutI32(out + 4, RecordSize);
    PutI32(out + 8, SheetCount);
    PutI32(out + 12, SheetRecordSize);
    PutFixed(out + 16, Date);
    PutI16(out + 28, Unused28);
    PutU8(out + 30, Unused30);
    out[31] = uint8_t(CoordSystem);
    PutI32(out + 32, Scale);
    PutFixed(out + 36, Unused36);
    PutFixed(out + 68, Ellipsoid);
    PutFixed(out + 70, Projection);
    PutFixed(out + 72, Code72);
    PutI16(out + 74, Number74);
    out[76] = uint8_t(Byte76);
    PutU8(out + 77, Byte77);
    PutI16(out + 78, Unused78);
    PutFixed(out + 80, Unused80);
    PutF64(out + 96, AxialMeridian);
    PutFixed(out + 104, Unused104);
    // Eight doubles take bytes 112 to 175: the last starts at 112 + 8 * 7 = 168, and OriginX
    // follows at 176.
    for (int i = 0; i < 8; ++i) PutF64(out + 112 + 8 * i, Corners[i]);
    PutF64(out + 176, OriginX);
    PutF64(out + 184, OriginY);
    for (int i = 0; i < 4; ++i) PutF64(out + 192 + 8 * i, Rect[i]);
    PutFixed(out + 224, Unused224);
}

void TPasportReg0::FromBytes(const unsigned char in[kSize]) {
    using namespace bytecodec;
    Unused0 = GetI32(in + 0);
    RecordSize = GetI32(in + 4);
    SheetCount = GetI32(in + 8);
    SheetRecordSize = GetI32(in + 12);
    GetFixed(in + 16, Date);
    Unused28 = GetI16(in + 28);
    Unused30 = GetU8(in + 30);
    CoordSystem = char(in[31]);
    Scale = GetI32(in + 32);
    GetFixed(in + 36, Unused36);
    GetFixed(in + 68, Ellipsoid);
    GetFixed(in + 70, Projection);
    GetFixed(in + 72, Code72);
    Number74 = GetI16(in + 74);
    Byte76 = char(in[76]);
    Byte77 = GetU8(in + 77);
    Unused78 = GetI16(in + 78);
    GetFixed(in + 80, Unused80);
    AxialMeridian = GetF64(in + 96);
    GetFixed(in + 104, Unused104);
    for (int i = 0; i < 8; ++i) Corners[i] = GetF64(in + 112 + 8 * i);
    OriginX = GetF64(in + 176);
    OriginY = GetF64(in + 184);
    for (int i = 0; i < 4; ++i) Rect[i] = GetF64(in + 192 + 8 * i);
    GetFixed(in + 224, Unused224);
}

bool TPasportReg0::Read(FILE* rag) {
    unsigned char buf[kSize];
    if (!ReadFileAt(rag, 0, buf, kSize)) return false;
    FromBytes(buf);
    return true;
}

int TPasportReg0::ReadRegion(FILE* rag) {
    // A complete read has already replaced the fields, even when the answer is kErrNotRegion.
    if (Read(rag)) return IsRegionRecord() ? 1 : kErrNotRegion;
    const long size = FileSizeOf(rag);
    if (size < 0 || size >= kSize) return kErrReadFile;  // the bytes are there: the read failed
    // The file is shorter than a record here. One of 200 bytes with 296 at 4 and 992 at 12 is a
    // truncated passport; one of 10 bytes cannot hold both sizes and counts as no region.
    unsigned char head[16];
    const bool sizes = size >= long(sizeof head) && ReadFileAt(rag, 0, head, sizeof head) &&
                       bytecodec::GetI32(head + 4) == kSize && bytecodec::GetI32(head + 12) == TPasportReg1::kSize;
    return sizes ? kErrReadFile : kErrNotRegion;
}

bool TPasportReg0::IsRegionRecord() const {
    return RecordSize == kSize && SheetRecordSize == TPasportReg1::kSize;
}

// The size fields go out as they stand. A new record has zeros there, so unless the caller sets
// them the file read back fails IsRegionRecord.
bool TPasportReg0::Write(FILE* rag) const {
    unsigned char buf[kSize];
    ToBytes(buf);
    return WriteFileAt(rag, 0, buf, kSize);
}

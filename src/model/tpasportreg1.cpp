/*
 * Moves one sheet record between its fields and its place in a region passport. Read finds a
 * record by its number and decodes it with FromBytes, while Append encodes with ToBytes and adds
 * the bytes at the end of the file, so the order of appends decides the numbers.
 */
#include "model/tpasportreg1.h"

#include "model/bytecodec.h"
#include "model/f20sfiles.h"

TPasportReg1::TPasportReg1() {
    FillFixed(Unused48, '0');
    FillFixed(Unused80, '\0');
    FillFixed(SheetName, '0');
    FillFixed(Unused116, '0');
    FillFixed(Title, '0');
    FillFixed(Folder, '0');
}

void TPasportReg1::ToBytes(unsigned char out[kSize]) const {
    using namespace bytecodec;
    PutI32(out + 0, Position);
    PutI32(out + 4, ObjectCount);
    PutI32(out + 8, Unused8);
    PutI32(out + 12, FrameNumber);
    for (int i = 0; i < 4; ++i) PutF64(out + 16 + 8 * i, SheetRect[i]);
    PutFixed(out + 48, Unused48);
    PutFixed(out + 80, Unused80);
    PutFixed(out + 100, SheetName);
    PutFixed(out + 116, Unused116);
    PutFixed(out + 120, Title);
    PutFixed(out + 152, Folder);
    // Each corner array takes 64 bytes: FrameCorners fills 416 to 479, GeoCorners 480 to 543, and
    // FileName starts at 544. FromBytes repeats these offsets and must change with them.
    for (int i = 0; i < 8; ++i) PutF64(out + 416 + 8 * i, FrameCorners[i]);
    for (int i = 0; i < 8; ++i) PutF64(out + 480 + 8 * i, GeoCorners[i]);
    PutFixed(out + 544, FileName);
    PutFixed(out + 608, MetricName);
    PutFixed(out + 672, SemName);
    PutFixed(out + 736, MvrName);
    PutFixed(out + 800, MvmName);
    PutFixed(out + 864, MvsName);
    PutFixed(out + 928, MvoName);
}

void TPasportReg1::FromBytes(const unsigned char in[kSize]) {
    using namespace bytecodec;
    Position = GetI32(in + 0);
    ObjectCount = GetI32(in + 4);
    Unused8 = GetI32(in + 8);
    FrameNumber = GetI32(in + 12);
    for (int i = 0; i < 4; ++i) SheetRect[i] = GetF64(in + 16 + 8 * i);
    GetFixed(in + 48, Unused48);
    GetFixed(in + 80, Unused80);
    GetFixed(in + 100, SheetName);
    GetFixed(in + 116, Unused116);
    GetFixed(in + 120, Title);
    GetFixed(in + 152, Folder);
    for (int i = 0; i < 8; ++i) FrameCorners[i] = GetF64(in + 416 + 8 * i);
    for (int i = 0; i < 8; ++i) GeoCorners[i] = GetF64(in + 480 + 8 * i);
    GetFixed(in + 544, FileName);
    GetFixed(in + 608, MetricName);
    GetFixed(in + 672, SemName);
    GetFixed(in + 736, MvrName);
    GetFixed(in + 800, MvmName);
    GetFixed(in + 864, MvsName);
    GetFixed(in + 928, MvoName);
}

bool TPasportReg1::Read(FILE* rag, int i) {
    // Sheets are numbered from 1; zero and negative numbers are refused before an offset is
    // computed.
    if (i < 1) return false;
    unsigned char buf[kSize];
    if (!ReadFileAt(rag, OffsetOf(i), buf, kSize)) return false;
    FromBytes(buf);
    return true;
}

// The region record must already be in the file: with its 296 bytes there, the first sheet lands
// at 296 and the second at 1288. SheetCount in the region record is not touched here.
bool TPasportReg1::Append(FILE* rag) const {
    unsigned char buf[kSize];
    ToBytes(buf);
    const long size = FileSizeOf(rag);
    return size >= 0 && WriteFileAt(rag, size, buf, kSize);
}

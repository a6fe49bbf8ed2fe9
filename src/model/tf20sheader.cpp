/*
 * Moves a set's header between typed fields and a fixed 120-byte image. ToBytes and FromBytes
 * mirror each other: a field has the same offset in both, and together the offsets cover the
 * record without a gap, so a change of offset or width has to be made in both. Read and Write pass
 * that image through a stack buffer to and from offset 0 of the stream.
 */
#include "model/tf20sheader.h"

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"

// Sets only character fields; the numeric ones, SheetName and Reserved54 keep what their in-class
// initialisers give them.
TF20SHeader::TF20SHeader() {
    SetFixed(SetSuffix, "06", '0');
    SetFixed(FormatTag, "F20S", ' ');
    SetFixed(Date, "00000000", '0');
    SetFixed(Version, "06", '0');
    SetFixed(Creator, "3201", '0');
    SetFixed(Reserved68, "00", '0');
    SetFixed(Ellipsoid, "01", '0');
    SetFixed(Projection, "01", '0');
    SetFixed(Reserved76, "0000", '0');
}

void TF20SHeader::ToBytes(unsigned char out[kSize]) const {
    using namespace bytecodec;
    PutFixed(out + 0, SheetName);
    PutFixed(out + 16, SetSuffix);
    PutFixed(out + 18, FormatTag);
    PutFixed(out + 22, Date);
    PutFixed(out + 30, Version);
    PutI32(out + 32, Scale);
    PutI32(out + 36, LastNumber);
    PutI32(out + 40, RecordsSize);
    PutI32(out + 44, MetricSize);
    PutI32(out + 48, SemanticsSize);
    PutU8(out + 52, Byte52);
    // Stored as a character code, so the default '3' goes out as 0x33, while Byte52 before it goes
    // out as the plain number 3.
    out[53] = uint8_t(CoordSystem);
    PutFixed(out + 54, Reserved54);
    PutFixed(out + 56, Creator);
    PutF32(out + 60, Factor60);
    PutI32(out + 64, ObjectCount);
    PutFixed(out + 68, Reserved68);
    PutFixed(out + 70, Ellipsoid);
    PutFixed(out + 72, Projection);
    out[74] = uint8_t(Byte74);
    PutU8(out + 75, InUse);
    PutFixed(out + 76, Reserved76);
    PutF64(out + 80, AxialMeridian);
    PutF64(out + 88, OriginX);
    PutF64(out + 96, OriginY);
    PutF64(out + 104, Rotation);
    PutI32(out + 112, UserParam);
    PutI32(out + 116, UserParam2);
}

void TF20SHeader::FromBytes(const unsigned char in[kSize]) {
    using namespace bytecodec;
    GetFixed(in + 0, SheetName);
    GetFixed(in + 16, SetSuffix);
    GetFixed(in + 18, FormatTag);
    GetFixed(in + 22, Date);
    GetFixed(in + 30, Version);
    Scale = GetI32(in + 32);
    LastNumber = GetI32(in + 36);
    RecordsSize = GetI32(in + 40);
    MetricSize = GetI32(in + 44);
    SemanticsSize = GetI32(in + 48);
    Byte52 = GetU8(in + 52);
    CoordSystem = char(in[53]);
    GetFixed(in + 54, Reserved54);
    GetFixed(in + 56, Creator);
    Factor60 = GetF32(in + 60);
    ObjectCount = GetI32(in + 64);
    GetFixed(in + 68, Reserved68);
    GetFixed(in + 70, Ellipsoid);
    GetFixed(in + 72, Projection);
    Byte74 = char(in[74]);
    InUse = GetU8(in + 75);
    GetFixed(in + 76, Reserved76);
    AxialMeridian = GetF64(in + 80);
    OriginX = GetF64(in + 88);
    OriginY = GetF64(in + 96);
    Rotation = GetF64(in + 104);
    UserParam = GetI32(in + 112);
    UserParam2 = GetI32(in + 116);
}

int TF20SHeader::Read(FILE* records) {
    unsigned char buf[kSize];
    // Decoding waits for all 120 bytes, so a failed read leaves the fields as they were. The tag
    // and version are not checked here; IsVersionOk answers for the version.
    if (!ReadFileAt(records, 0, buf, kSize)) return kErrReadFile;
    FromBytes(buf);
    return 1;
}

int TF20SHeader::Write(FILE* records) const {
    unsigned char buf[kSize];
    ToBytes(buf);
    return WriteFileAt(records, 0, buf, kSize) ? 1 : kErrWriteFile;
}

/*
 * Converts one object's record between typed fields and its 120-byte image, and reads or rewrites
 * it in place by number. ToBytes and FromBytes must agree on every offset, as in the header
 * record. Raw characters are kept as read; the getters normalise them on the way out, so a rewrite
 * does not alter them.
 */
#include "model/tf20sobjrec.h"

#include <cctype>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"

void TF20SObjRec::ToBytes(unsigned char out[kSize]) const {
    using namespace bytecodec;
    PutI32(out + 0, Number);
    PutU32(out + 4, Code);
    PutU32(out + 8, SecondCode);
    out[12] = uint8_t(Kind);
    PutFixed(out + 13, Pad13);
    PutU8(out + 16, ColourIndex);
    PutFixed(out + 17, Pad17);
    out[20] = uint8_t(LinkStatus);
    PutU8(out + 21, LinkFlags);
    PutU8(out + 22, ShadeIndex);
    PutU8(out + 23, TextStyle);
    PutI32(out + 24, LinkNumber);
    PutI16(out + 28, Extra);
    PutU8(out + 30, Order);
    PutU8(out + 31, AuxCode);
    // Four doubles fill bytes 32 to 63: i = 3 lands at 56, just before MetricOffset at 64.
    for (int i = 0; i < 4; ++i) PutF64(out + 32 + 8 * i, Bounds[i]);
    PutU32(out + 64, MetricOffset);
    PutU32(out + 68, MetricLength);
    PutU32(out + 72, SemOffset);
    PutU32(out + 76, SemLength);
    PutF64(out + 80, FirstPoint[0]);
    PutF64(out + 88, FirstPoint[1]);
    PutF64(out + 96, LastPoint[0]);
    PutF64(out + 104, LastPoint[1]);
    PutI16(out + 112, SignNumber);
    PutU8(out + 114, LibraryKind);
    PutU8(out + 115, MinDetail);
    PutI16(out + 116, PenWidth);
    PutU8(out + 118, FontCode);
    PutU8(out + 119, StyleFlags);
}

void TF20SObjRec::FromBytes(const unsigned char in[kSize]) {
    using namespace bytecodec;
    Number = GetI32(in + 0);
    Code = GetU32(in + 4);
    SecondCode = GetU32(in + 8);
    Kind = char(in[12]);
    GetFixed(in + 13, Pad13);
    ColourIndex = GetU8(in + 16);
    GetFixed(in + 17, Pad17);
    LinkStatus = char(in[20]);
    LinkFlags = GetU8(in + 21);
    ShadeIndex = GetU8(in + 22);
    TextStyle = GetU8(in + 23);
    LinkNumber = GetI32(in + 24);
    Extra = GetI16(in + 28);
    Order = GetU8(in + 30);
    AuxCode = GetU8(in + 31);
    for (int i = 0; i < 4; ++i) Bounds[i] = GetF64(in + 32 + 8 * i);
    MetricOffset = GetU32(in + 64);
    MetricLength = GetU32(in + 68);
    SemOffset = GetU32(in + 72);
    SemLength = GetU32(in + 76);
    FirstPoint[0] = GetF64(in + 80);
    FirstPoint[1] = GetF64(in + 88);
    LastPoint[0] = GetF64(in + 96);
    LastPoint[1] = GetF64(in + 104);
    SignNumber = GetI16(in + 112);
    LibraryKind = GetU8(in + 114);
    MinDetail = GetU8(in + 115);
    PenWidth = GetI16(in + 116);
    FontCode = GetU8(in + 118);
    StyleFlags = GetU8(in + 119);
}

// Byte 19 holds the mark in its high four bits and the step in the low four: step 3 gives 0xF3,
// and a step above 15 loses its higher bits. Clearing touches only a marked byte, so a '0' filler
// (0x30) survives.
void TF20SObjRec::SetUserStyle(bool user, uint8_t sizeStep) {
    if (user)
        Pad17[2] = char(kUserStyleMark | (sizeStep & 0x0F));
    else if (HasUserStyle())
        Pad17[2] = 0;
}

int TF20SObjRec::ReadAt(FILE* records, int number) {
    // Slot 0 is the header, so it is refused here and in WriteAt.
    if (number < 1) return kErrReadFile;
    unsigned char buf[kSize];
    if (!ReadFileAt(records, long(number) * kSize, buf, kSize)) return kErrReadFile;
    FromBytes(buf);
    return 1;
}

// The argument alone picks the slot, 3 going to byte 360; the Number field is written as it stands
// and is not compared with it.
int TF20SObjRec::WriteAt(FILE* records, int number) const {
    if (number < 1) return kErrWriteFile;
    unsigned char buf[kSize];
    ToBytes(buf);
    return WriteFileAt(records, long(number) * kSize, buf, kSize) ? 1 : kErrWriteFile;
}

uint32_t TF20SObjRec::CodeToNumber(const std::string& code) {
    std::size_t i = 0;
    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
    if (i < code.size() && code[i] == '+') ++i;
    uint32_t v = 0;
    // Unsigned arithmetic wraps at 2^32, so "4294967297" gives 1. "-5" stops at once and gives 0.
    for (; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i) v = v * 10u + uint32_t(code[i] - '0');
    return v;
}

// Zero gives "0", so the text has at least one character and a caller may look at the first.
std::string TF20SObjRec::NumberToCode(uint32_t number) { return std::to_string(number); }

char TF20SObjRec::GetKind() const {
    // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
    // accept.
    return char(std::toupper(static_cast<unsigned char>(Kind)));
}

char TF20SObjRec::GetLinkStatus() const {
    // The explicit signed cast gives one result whether plain char is signed or not: 0xC0 counts
    // as -64 and becomes '0'.
    return static_cast<signed char>(LinkStatus) < '0' ? '0' : LinkStatus;
}

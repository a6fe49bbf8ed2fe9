/*
 * Builds and parses the 144-byte records of a passport, in which numbers are partly decimal text
 * and partly binary. The class handles the first record: ToBytes and FromBytes share one gapless
 * set of offsets, and Read and Write use them at offset 0. A free function fills a caller's buffer
 * with the second record, whose layout differs, and leaves writing it to the caller. Both records
 * get their scale text from the same digit helper.
 */
#include "model/tf20spassportrec.h"

#include <cstring>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"

namespace {

// Eight decimal digits, right-aligned, '0'-padded; negative scales are stored as 0.
void ScaleToDigits(int scale, char out[8]) {
    // A scale of 200000 becomes "00200000". Only the low eight digits fit, so 123456789 becomes
    // "23456789". No terminating zero is added.
    unsigned v = scale > 0 ? unsigned(scale) : 0u;
    for (int i = 7; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
}

}  // namespace

// Fills the text fields; the binary numbers, Byte74 and Byte75 keep their in-class defaults.
TF20SPassportRec::TF20SPassportRec() {
    SetFixed(Date, "00000000", '0');
    SetFixed(Flag8, "00", '0');
    SetFixed(SheetName, "", '\0');
    SetScale(0);
    SetFixed(Code34, "01", '0');
    SetFixed(Ellipsoid, "01", '0');
    SetFixed(Code40, "00", '0');
    SetFixed(Projection, "01", '0');
    SetFixed(Code44, "00", '0');
    SetFixed(Digits48, "", '0');
    SetFixed(Digits60, "", '0');
    SetFixed(FormatTag, "F20S", '0');
    SetFixed(Version, "06", '0');
    SetFixed(Reserved76, "0000", '0');
    SetFixed(Title, "", '\0');
    SetFixed(Reserved136, "", '0');
}

void TF20SPassportRec::ToBytes(unsigned char out[kSize]) const {
    using namespace bytecodec;
    PutFixed(out + 0, Date);
    PutFixed(out + 8, Flag8);
    PutFixed(out + 10, SheetName);
    PutFixed(out + 26, ScaleDigits);
    PutFixed(out + 34, Code34);
    // A two-byte binary number between digit texts, as is Number46 below; neither may be treated
    // as characters.
    PutI16(out + 36, Value36);
    PutFixed(out + 38, Ellipsoid);
    PutFixed(out + 40, Code40);
    PutFixed(out + 42, Projection);
    PutFixed(out + 44, Code44);
    PutI16(out + 46, Number46);
    PutFixed(out + 48, Digits48);
    PutFixed(out + 60, Digits60);
    PutI32(out + 64, Value64);
    PutFixed(out + 68, FormatTag);
    PutFixed(out + 72, Version);
    out[74] = uint8_t(Byte74);
    PutU8(out + 75, Byte75);
    PutFixed(out + 76, Reserved76);
    PutFixed(out + 80, Title);
    PutF64(out + 120, Values120[0]);
    PutF64(out + 128, Values120[1]);
    PutFixed(out + 136, Reserved136);
}

void TF20SPassportRec::FromBytes(const unsigned char in[kSize]) {
    using namespace bytecodec;
    GetFixed(in + 0, Date);
    GetFixed(in + 8, Flag8);
    GetFixed(in + 10, SheetName);
    GetFixed(in + 26, ScaleDigits);
    GetFixed(in + 34, Code34);
    Value36 = GetI16(in + 36);
    GetFixed(in + 38, Ellipsoid);
    GetFixed(in + 40, Code40);
    GetFixed(in + 42, Projection);
    GetFixed(in + 44, Code44);
    Number46 = GetI16(in + 46);
    GetFixed(in + 48, Digits48);
    GetFixed(in + 60, Digits60);
    Value64 = GetI32(in + 64);
    GetFixed(in + 68, FormatTag);
    GetFixed(in + 72, Version);
    Byte74 = char(in[74]);
    Byte75 = GetU8(in + 75);
    GetFixed(in + 76, Reserved76);
    GetFixed(in + 80, Title);
    Values120[0] = GetF64(in + 120);
    Values120[1] = GetF64(in + 128);
    GetFixed(in + 136, Reserved136);
}

int TF20SPassportRec::Read(FILE* passport) {
    unsigned char buf[kSize];
    // On a short read the function returns before FromBytes, so the previous field values stay.
    if (!ReadFileAt(passport, 0, buf, kSize)) return kErrReadFile;
    FromBytes(buf);
    return 1;
}

int TF20SPassportRec::Write(FILE* passport) const {
    unsigned char buf[kSize];
    ToBytes(buf);
    return WriteFileAt(passport, 0, buf, kSize) ? 1 : kErrWriteFile;
}

int TF20SPassportRec::GetScale() const {
    int v = 0;
    for (char c : ScaleDigits) {
        // Stops at the first character that is no digit: "50000" followed by spaces gives 50000, a
        // leading space gives 0. Eight digits reach at most 99999999, which fits an int.
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

void TF20SPassportRec::SetScale(int scale) { ScaleToDigits(scale, ScaleDigits.data()); }

void EncodeSecondPassportRecord(unsigned char out[TF20SPassportRec::kSize], const std::string& sheetName,
                                int scale, const std::string& formatTag) {
    // Fills with the character '0' (0x30), not zero bytes, so whatever is not overwritten below
    // reads as digits. This has to come first.
    std::memset(out, '0', TF20SPassportRec::kSize);
    FixedField<16> name;
    SetFixed(name, sheetName, '\0');
    // Offsets here are not those of the first record: the name is at 8 instead of 10, the scale at
    // 24 instead of 26, the tag at 64 instead of 68.
    PutFixed(out + 8, name);
    char digits[8];
    ScaleToDigits(scale, digits);
    std::memcpy(out + 24, digits, 8);
    std::memcpy(out + 72, digits, 8);
    std::memcpy(out + 32, "01", 2);
    FixedField<4> tag;
    SetFixed(tag, formatTag, '0');
    PutFixed(out + 64, tag);
    std::memcpy(out + 68, "06", 2);
}

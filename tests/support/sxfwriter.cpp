/*
 * Builds SXF map files of version 3 or 4 byte by byte in memory, so that tests have input whose
 * every field they choose. Encode joins the passport, its descriptor and the records, each made as
 * a string of its own, and Save writes the result to disk. The low-level writers append to the end
 * of a string, so in the version 4 passport and the records the order of the calls is the layout;
 * the version 3 passport is filled in at fixed offsets instead. Optional fields of the input
 * replace a computed identifier, length or count in the header alone: the bytes that follow stay
 * as they are, which gives files that contradict themselves.
 */
#include "support/sxfwriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sxfw {
namespace {

// Little-endian writers of this file alone.
void Le(std::string& out, uint64_t v, int bytes) {
    // Shifting the value makes the result independent of the machine's byte order: 0x0102 in 2
    // bytes gives 02 01. Higher bytes that do not fit are dropped, and `bytes` may be at most 8,
    // the width of the value.
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void U8(std::string& o, uint8_t v) {
    Le(o, v, 1);
}
void U16(std::string& o, uint16_t v) {
    Le(o, v, 2);
}
void I16(std::string& o, int16_t v) {
    Le(o, uint16_t(v), 2);
}
void U32(std::string& o, uint32_t v) {
    Le(o, v, 4);
}
void I32(std::string& o, int32_t v) {
    Le(o, uint32_t(v), 4);
}
void F32(std::string& o, float v) {
    uint32_t u;
    // The bit pattern is copied, not the number converted: 1.0f becomes 0x3F800000 and is written
    // 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    Le(o, u, 4);
}
void F64(std::string& o, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    Le(o, u, 8);
}
// A text in a slot of `width` bytes, cut or padded with zero bytes.
void Slot(std::string& o, const std::string& text, size_t width) {
    // A text that fills the slot has no zero byte after it: 12 characters in a slot of 12 are
    // stored bare.
    std::string s = text.substr(0, width);
    s.resize(width, '\0');
    o += s;
}
// Overwrites bytes of `o` at `at`.
void Poke(std::string& o, size_t at, const std::string& bytes) {
    // The range must lie inside the string: past its end replace() would lengthen it and break the
    // fixed size, and a start beyond the end throws.
    o.replace(at, bytes.size(), bytes);
}

std::string LeBytes(uint64_t v, int bytes) {
    std::string s;
    Le(s, v, bytes);
    return s;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Round32(double v) {
    return int32_t(std::lround(v));
}

// Two bytes for 's', four for 'l' and 'f', eight for the rest. An 's' value must lie within
// -32768..32767, as the cast keeps only 16 bits.
void PutValue(std::string& o, char element, double v) {
    switch (element) {
        case 's':
            I16(o, int16_t(Round32(v)));
            break;
        case 'l':
            I32(o, Round32(v));
            break;
        case 'f':
            F32(o, float(v));
            break;
        default:
            F64(o, v);
            break;
    }
}

// The height of a point: a 4-byte float for every element type but double, as GDAL
// reads it (an int16 point is then 8 bytes).
void PutHeight(std::string& o, char element, double h) {
    if (element == 'd')
        F64(o, h);
    else
        F32(o, float(h));
}

// Values as the element type stores them, so that increments add up exactly.
double Stored(char element, double v) {
    // Taking differences of unrounded values would drift: 10.4, 10.8, 11.2 as integers would give
    // 10, then 0 and 0, and a reader ends at 10. Rounded first they are 10, 11, 11, so the
    // increments are 1 and 0 and the sum is 11.
    switch (element) {
        case 's':
        case 'l':
            return double(Round32(v));
        case 'f':
            return double(float(v));
        default:
            return v;
    }
}

// Writes both coordinates of each point, then its height when the record is 3D. With increments
// the first point is absolute and each later one is the difference from the point before it; since
// `prev` starts afresh in each call, every subobject begins with an absolute point again.
void PutPoints(std::string& o, const Record& r, const std::vector<Point>& pts) {
    Point prev{};
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point p = pts[i];
        double a = Stored(r.element, p.a), b = Stored(r.element, p.b), h = p.h;
        if (r.increments && i > 0) {
            a -= Stored(r.element, prev.a);
            b -= Stored(r.element, prev.b);
            h -= prev.h;
        }
        PutValue(o, r.element, a);
        PutValue(o, r.element, b);
        if (r.is3d) PutHeight(o, r.element, h);
        prev = p;
    }
}

void PutText(std::string& o, const std::string& text) {
    // The length has one byte, so the text is cut at 255. "abc" is written 03 61 62 63 00; an
    // empty text still takes two bytes.
    const std::string t = text.substr(0, 255);
    U8(o, uint8_t(t.size()));
    o += t;
    U8(o, 0);
}

// A passport of 400 bytes followed by a descriptor of 52. The numbers beside the lines are offsets
// from the start of the file; a field added, dropped or resized moves all those after it, so the
// zero fillers must stay. An overridden length changes the number stored, not the bytes written.
std::string EncodePassport4(const Passport& p, int32_t recordCount, const File& f) {
    std::string o;
    U32(o, p.identifier.value_or(0x00465853));
    I32(o, p.length.value_or(400));
    U32(o, p.edition.value_or(0x00040000));
    I32(o, 0);                          // 12 checksum
    Slot(o, p.creationDate, 12);        // 16
    Slot(o, p.nomenclature, 32);        // 28
    I32(o, p.scale);                    // 60
    Slot(o, p.sheetName, 32);           // 64
    U8(o, p.flags);                     // 96
    U8(o, p.textEncoding);              // 97
    U8(o, p.byte98);                    // 98
    U8(o, 0);                           // 99
    U16(o, p.classifierCode);           // 100
    U16(o, 0);                          // 102
    for (double v : p.rect) F64(o, v);  // 104
    for (double v : p.geo) F64(o, v);   // 168
    for (uint8_t v : {p.ellipsoid, p.heightSystem, p.projection, p.coordSystem, p.planUnit, p.heightUnit,
                      p.frameKind, p.mapKind})
        U8(o, v);               // 232
    Slot(o, p.surveyDate, 12);  // 240
    U8(o, p.source252);         // 252
    U8(o, p.source253);
    U16(o, 0);                             // 254
    F64(o, 0.0);                           // 256 declination
    F64(o, 0.0);                           // 264 convergence
    F64(o, 0.0);                           // 272 annual change
    Slot(o, "", 12);                       // 280
    I32(o, 0);                             // 292
    F64(o, p.reliefHeight);                // 296
    Slot(o, "", 8);                        // 304
    I32(o, p.resolution);                  // 312
    for (int32_t v : p.device) I32(o, v);  // 316
    I32(o, p.frameCode);                   // 348
    F64(o, p.parallel1);                   // 352
    F64(o, p.parallel2);                   // 360
    F64(o, p.axialMeridian);               // 368
    F64(o, 0.0);                           // 376
    Slot(o, "", 16);                       // 384
    // Descriptor, 52 bytes.
    U32(o, f.descriptorIdentifier.value_or(0x00544144));
    I32(o, f.descriptorLength.value_or(52));
    Slot(o, p.nomenclature, 32);
    I32(o, recordCount);
    U16(o, uint16_t(f.dataState & 0x03));
    U16(o, 0);
    I16(o, 0);
    I16(o, 0);
    return o;
}

// The passport is 256 zero bytes into which the fields are put at their offsets, so whatever is
// not set stays zero. Coordinates are stored as 32-bit tenths and angles as 32-bit integers of
// 1e-8 radian, where version 4 stores doubles.
std::string EncodePassport3(const Passport& p, int32_t recordCount, const File& f) {
    std::string o(256, '\0');
    Poke(o, 0, LeBytes(p.identifier.value_or(0x00465853), 4));
    Poke(o, 4, LeBytes(uint32_t(p.length.value_or(256)), 4));
    Poke(o, 8, LeBytes(p.edition.value_or(0x0300), 4));
    std::string s;
    Slot(s, p.creationDate, 8);
    Poke(o, 14, s);
    // Slot appends, so without clearing, the previous text would be written again in front of this
    // one and run over the next fields.
    s.clear();
    Slot(s, p.nomenclature, 24);
    Poke(o, 24, s);
    Poke(o, 48, LeBytes(uint32_t(p.scale), 4));
    s.clear();
    Slot(s, p.sheetName, 26);
    Poke(o, 52, s);
    Poke(o, 78, LeBytes(p.flags, 2));
    Poke(o, 84, LeBytes(p.classifierCode, 2));
    for (int i = 0; i < 8; ++i) {
        // A corner at 4836871.4 is stored as 48368714, and a latitude of 0.7621271067 as 76212711.
        // The device coordinates have only 16 bits here, against 32 in version 4.
        Poke(o, 94 + 4 * i, LeBytes(uint32_t(Round32(p.rect[i] * 10.0)), 4));
        Poke(o, 126 + 4 * i, LeBytes(uint32_t(int32_t(std::llround(p.geo[i] * 1e8))), 4));
        Poke(o, 216 + 2 * i, LeBytes(uint16_t(int16_t(p.device[i])), 2));
    }
    const uint8_t codes[8] = {p.ellipsoid, p.heightSystem, p.projection, p.coordSystem,
                              p.planUnit,  p.heightUnit,   p.frameKind,  p.mapKind};
    // The explicit length matters: a code may be 0, which would otherwise end the string early.
    Poke(o, 158, std::string(reinterpret_cast<const char*>(codes), 8));
    s.clear();
    Slot(s, p.surveyDate, 8);
    Poke(o, 166, s);
    o[176] = char(p.source252);
    o[177] = char(p.source253);
    Poke(o, 186, LeBytes(uint16_t(int16_t(std::lround(p.reliefHeight))), 2));
    Poke(o, 212, LeBytes(uint32_t(p.resolution), 4));
    Poke(o, 232, LeBytes(uint32_t(p.frameCode), 4));
    const double params[4] = {p.parallel1, p.parallel2, p.axialMeridian, 0.0};
    for (int i = 0; i < 4; ++i)
        Poke(o, 236 + 4 * i, LeBytes(uint32_t(int32_t(std::llround(params[i] * 1e8))), 4));
    // Descriptor, 44 bytes.
    std::string d(44, '\0');
    Poke(d, 0, LeBytes(f.descriptorIdentifier.value_or(0x00544144), 4));
    Poke(d, 4, LeBytes(uint32_t(f.descriptorLength.value_or(44)), 4));
    s.clear();
    Slot(s, p.nomenclature, 24);
    Poke(d, 8, s);
    Poke(d, 32, LeBytes(uint32_t(recordCount), 4));
    Poke(d, 36, LeBytes(uint16_t(f.dataState & 0x03), 2));
    return o + d;
}

}  // namespace

// The scale byte carries the text's length without its closing zero, hence the cut at 255: "abc"
// gives scale byte 3 and four value bytes.
SemBlock& SemBlock::Text866(uint16_t code, const std::string& cp866) {
    const std::string t = cp866.substr(0, 255);
    return Head(code, 0, uint8_t(t.size()), t + std::string(1, '\0'));
}

SemBlock& SemBlock::TextRaw(uint16_t code, uint8_t type, const std::string& bytes) {
    const std::string t = bytes.substr(0, 255);
    return Head(code, type, uint8_t(t.size()), t + std::string(1, '\0'));
}

// The type is also the width of the value in bytes: -5 with type 2 is stored FB FF. It may be at
// most 8.
SemBlock& SemBlock::Int(uint16_t code, uint8_t type, int64_t value, int8_t scale) {
    return Head(code, type, uint8_t(scale), LeBytes(uint64_t(value), type));
}

SemBlock& SemBlock::Double(uint16_t code, double value, int8_t scale) {
    std::string v;
    F64(v, value);
    return Head(code, 8, uint8_t(scale), v);
}

SemBlock& SemBlock::LongText(uint16_t code, const std::string& text) {
    char digits[8];
    // The length goes in front as exactly four decimal digits: 300 bytes give "0300". The
    // remainder keeps it at four digits, so from 10000 bytes on only the last four digits of the
    // length are stored, while the text itself is written whole.
    std::snprintf(digits, sizeof digits, "%04d", int(text.size() % 10000));
    return Head(code, 128, 255, std::string(digits, 4) + text);
}

SemBlock& SemBlock::LongTextBinary(uint16_t code, const std::string& text) {
    // The same head as LongText, but the length is a 4-byte integer: 300 is stored 2C 01 00 00.
    return Head(code, 128, 255, LeBytes(uint32_t(text.size()), 4) + text);
}

SemBlock& SemBlock::Head(uint16_t code, uint8_t type, uint8_t scaleByte, const std::string& value) {
    U16(bytes_, code);
    U8(bytes_, type);
    U8(bytes_, scaleByte);
    bytes_ += value;
    return *this;
}

SemBlock& SemBlock::Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

// The metric is built first because the 32-byte header in front of it states its size. It holds
// the main points and their text, then for each subobject a zero, its point count, its points and
// its text.
std::string EncodeRecord(const Record& r) {
    std::string metric;
    PutPoints(metric, r, r.points);
    if (r.textInMetric) PutText(metric, r.text);
    for (const Subobject& sub : r.subobjects) {
        U16(metric, 0);
        U16(metric, uint16_t(sub.points.size()));
        PutPoints(metric, r, sub.points);
        if (r.textInMetric) PutText(metric, sub.text);
    }
    // Two bits in different flag words together name the element type: 's' sets neither, 'l' only
    // the wide one, 'f' only the floating one, 'd' both. They must agree with the widths PutValue
    // writes.
    const bool wide = r.element == 'l' || r.element == 'd';
    const bool floating = r.element == 'f' || r.element == 'd';
    uint16_t flags1 = uint16_t(r.localisation & 0x0F);
    if (!r.semantics.empty()) flags1 |= 0x0200;
    if (wide) flags1 |= 0x0400;
    uint16_t flags2 = 0;
    if (r.increments) flags2 |= 0x0001;
    if (r.is3d) flags2 |= 0x0002;
    if (floating) flags2 |= 0x0004;
    if (r.textInMetric) flags2 |= 0x0008;
    if (r.textInMetric || !r.subobjects.empty()) flags2 |= 0x0010;

    std::string o;
    U32(o, r.identifier.value_or(0x7FFF7FFF));
    // The record length includes the header: two 2D points of type 's' make 8 bytes of metric, so
    // without semantics it is 40.
    I32(o, r.recordLength.value_or(int32_t(32 + metric.size() + r.semantics.size())));
    I32(o, r.metricLength.value_or(int32_t(metric.size())));
    U32(o, r.code);
    I32(o, r.ownNumber);
    U16(o, flags1);
    U16(o, flags2);
    I32(o, 0);
    U16(o, r.subobjectCount.value_or(uint16_t(r.subobjects.size())));
    U16(o, r.pointCount.value_or(uint16_t(r.points.size())));
    return o + metric + r.semantics;
}

std::string Encode(const File& f) {
    const int32_t count = f.recordCount.value_or(int32_t(f.records.size()));
    // Any version other than 3 gets the version 4 layout.
    std::string out = f.passport.version == 3 ? EncodePassport3(f.passport, count, f)
                                              : EncodePassport4(f.passport, count, f);
    for (const Record& r : f.records) out += EncodeRecord(r);
    // The cut comes last, so the counts and lengths in the headers still describe the whole file.
    // A cut at or beyond the end changes nothing.
    if (f.cutAt && *f.cutAt < out.size()) out.resize(*f.cutAt);
    return out;
}

bool Save(const std::string& path, const File& file) {
    const std::string bytes = Encode(file);
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // too, since buffered bytes may fail to reach the disk only then.
    return std::fclose(fp) == 0 && ok;
}

Passport RealSheet100k() {
    Passport p;
    p.flags = 0x1F;
    // Corners of K-37-007 (north, zoned east) and their geodetic values.
    const double rect[8] = {4836871.4, 7500000.0, 4873908.4, 7500000.0,
                            4874029.9, 7540103.8, 4836992.9, 7540327.6};
    // In radians, in the same corner order as `rect`: south-west, north-west, north-east,
    // south-east, from 43°40' to 44° north and from 39° to 39°30' east.
    const double geo[8] = {0.7621271067041906, 0.6806784082777885, 0.767944870877505,  0.6806784082777885,
                           0.767944870877505,  0.6894050545377601, 0.7621271067041906, 0.6894050545377601};
    for (int i = 0; i < 8; ++i) {
        p.rect[i] = rect[i];
        p.geo[i] = geo[i];
    }
    // The same corners in device units of 5 m on the ground: the west side, 37037 m long, spans
    // 8407 - 1000 = 7407 units.
    const int32_t device[8] = {1000, 1000, 8407, 1000, 8432, 9021, 1024, 9066};
    for (int i = 0; i < 8; ++i) p.device[i] = device[i];
    p.axialMeridian = 39.0 / 57.29577951308238;
    return p;
}

// The corners stay those of RealSheet100k whatever name and scale are given, and the line's two
// points lie inside them.
File OneLineSheet(const std::string& nomenclature, int32_t scale) {
    File f;
    f.passport = RealSheet100k();
    f.passport.byte98 = 1;
    f.passport.frameCode = 10000000;
    f.passport.nomenclature = nomenclature;
    f.passport.scale = scale;
    Record r;
    r.code = 31120000;
    r.ownNumber = 1;
    r.points = {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}};
    f.records = {r};
    return f;
}

Passport DeviceSheet100k(int32_t resolution) {
    Passport p = RealSheet100k();
    p.flags = 0x07;
    p.resolution = resolution;
    // The device frame scales with the resolution: 1 m on the sheet is `resolution` units.
    const double k = double(resolution) / 20000.0;
    const int32_t device[8] = {1000, 1000, 8407, 1000, 8432, 9021, 1024, 9066};
    // Only the distance from the origin at 1000 is scaled: at resolution 40000, k is 2 and 8407
    // becomes 1000 + 7407 * 2 = 15814. Above a resolution of about 78700 the largest value no
    // longer fits the 16 bits of a version 3 passport.
    for (int i = 0; i < 8; ++i) p.device[i] = int32_t(std::lround(1000 + (device[i] - 1000) * k));
    return p;
}

}  // namespace sxfw

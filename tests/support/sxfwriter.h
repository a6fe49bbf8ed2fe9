#pragma once
// A small SXF writer for tests: SXF 4.0 and 3.0 passports and descriptors, object
// records with every metric element type (2D and 3D, increments, subobjects, label
// texts in the metric), semantics blocks of every characteristic type, and the
// malformed variants the importer must refuse. Written from the published layouts,
// independently of the importer's own codecs, so that a layout fault cannot hide on
// both sides; every well-formed file it writes is checked against GDAL's SXF driver.
//
// Coordinates follow SXF: the first value of a point runs along the north axis, the
// second along the east axis.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sxfw {

// A semantics block: characteristics appended one after another.
class SemBlock {
public:
    // Type 0: a text in code page 866, length in the scale byte, then a zero byte.
    SemBlock& Text866(uint16_t code, const std::string& cp866);
    // Types 126 and 127: a text taken byte for byte (126 is Windows-1251 text).
    SemBlock& TextRaw(uint16_t code, uint8_t type, const std::string& bytes);
    // Types 1, 2, 4: a signed integer of that many bytes; scale is the power of ten.
    SemBlock& Int(uint16_t code, uint8_t type, int64_t value, int8_t scale = 0);
    // Type 8: a double.
    SemBlock& Double(uint16_t code, double value, int8_t scale = 0);
    // Type 128 with scale byte 255: four decimal length digits, then the text.
    SemBlock& LongText(uint16_t code, const std::string& text);
    // Type 128 with scale byte 255 and a 4-byte binary length, the form GDAL reads.
    SemBlock& LongTextBinary(uint16_t code, const std::string& text);
    // A head of any type and scale byte followed by raw value bytes (hostile blocks).
    SemBlock& Head(uint16_t code, uint8_t type, uint8_t scaleByte, const std::string& value = {});
    SemBlock& Raw(const std::string& bytes);

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

struct Point {
    double a = 0.0;  // first value: north
    double b = 0.0;  // second value: east
    double h = 0.0;  // height, written for 3D records only
};

// A subobject: its points and, for labels with texts in the metric, its text.
struct Subobject {
    std::vector<Point> points;
    std::string text;
};

struct Record {
    uint32_t code = 0;
    int32_t ownNumber = 0;
    int localisation = 0;  // 0 line, 1 area, 2 point, 3 label, 4 vector, 5 template
    char element = 'd';    // 's' int16, 'l' int32, 'f' float, 'd' double
    bool is3d = false;
    bool increments = false;  // every point after the first as a difference
    bool textInMetric = false;
    std::vector<Point> points;
    std::string text;  // label text of the main contour (textInMetric)
    std::vector<Subobject> subobjects;
    std::string semantics;  // a SemBlock's bytes; the 0x0200 flag follows from it

    // Overrides for malformed records.
    std::optional<uint32_t> identifier;
    std::optional<int32_t> recordLength;
    std::optional<int32_t> metricLength;
    std::optional<uint16_t> pointCount;
    std::optional<uint16_t> subobjectCount;
};

struct Passport {
    int version = 4;  // 4 or 3
    std::string creationDate = "20240115";
    std::string nomenclature = "0.K-37-007";  // Windows-1251 (4.0) or code page 866 (3.0) bytes
    int32_t scale = 100000;
    std::string sheetName = "SHEET";
    uint8_t flags = 0x1B;      // bits 0-1 data state 3; bits 3-4: real coordinates (clear: device)
    uint8_t textEncoding = 1;  // 0: code page 866
    uint8_t byte98 = 0;
    uint16_t classifierCode = 0;
    double rect[8] = {};  // SW, NW, NE, SE as x (north), y (east), metres
    double geo[8] = {};   // the same corners as B, L, radians
    uint8_t ellipsoid = 1, heightSystem = 1, projection = 1, coordSystem = 1;
    uint8_t planUnit = 0, heightUnit = 0, frameKind = 1, mapKind = 1;
    std::string surveyDate = "20000101";
    uint8_t source252 = 1, source253 = 2;
    double reliefHeight = 20.0;
    int32_t resolution = 20000;
    int32_t device[8] = {};  // SW, NW, NE, SE as x, y device units
    int32_t frameCode = 91000000;
    double parallel1 = 0.0, parallel2 = 0.0, axialMeridian = 0.0;

    // Overrides for malformed heads.
    std::optional<uint32_t> identifier;
    std::optional<int32_t> length;
    std::optional<uint32_t> edition;  // 3.0: the whole 32-bit word at 8
};

struct File {
    Passport passport;
    std::vector<Record> records;
    uint16_t dataState = 3;              // descriptor flag bits 0-1
    std::optional<int32_t> recordCount;  // default: the number of records
    std::optional<uint32_t> descriptorIdentifier;
    std::optional<int32_t> descriptorLength;
    std::optional<size_t> cutAt;  // keep only this many bytes
};

// The bytes of one record and of a whole file.
std::string EncodeRecord(const Record& record);
std::string Encode(const File& file);
// Writes the file; false when it cannot be written.
bool Save(const std::string& path, const File& file);

// A 1:100 000 sheet K-37-007 in real Gauss-Kruger coordinates (zone 7 in front of the
// easting), with its corners in the passport and its device frame at 20000 units a metre.
Passport RealSheet100k();
// The same sheet in device coordinates at the given resolution, the frame's south-west
// corner at (1000, 1000).
Passport DeviceSheet100k(int32_t resolution = 20000);
// RealSheet100k under another nomenclature and scale, with the frame code 10000000
// and one line of code 31120000 (own number 1): the smallest sheet an import converts.
File OneLineSheet(const std::string& nomenclature = "0.K-37-007", int32_t scale = 100000);

}  // namespace sxfw

#pragma once
// The point-sign library of the classifier and the decoder of its elements.
//
// Layout (little-endian; coordinates in library units of a sixth of a screen pixel):
// a 28-byte header whose int32 at 0 is the number of signs N, then N 28-byte sign
// records (sign s at 28 x s), then the element area of 24-byte element records.
// Every offset, count and index read from the bytes is checked against the bytes
// really there: a damaged library gives kErrFormat, never a read out of bounds.

#include <QPoint>
#include <array>
#include <cstdint>
#include <string>

constexpr int kSignHeaderSize = 28;
constexpr int kSignRecordSize = 28;
constexpr int kSignElementSize = 24;
// An element has at most this many points; the painters keep buffers of this size.
constexpr int kSignElementMaxPoints = 100;
// Characters of a stored text: the bytes of its record from offset 6 on.
constexpr int kSignStoredTextMax = kSignElementSize - 6;

using TSignPoints = std::array<QPoint, kSignElementMaxPoints>;

// The header record: only the sign count is read.
struct TSignLibHeader {
    int32_t SignCount = 0;
};

// One sign: its frame and the numbers of its first and last element records.
struct TSignRecord {
    int32_t Reserved = 0;
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t FirstElement = 0;
    int32_t LastElement = 0;
};

// The 8-byte text attribute block of a 'T' element.
struct TSignTextAttr {
    uint8_t Height = 0;      // library units in the file, pixels after decoding
    uint8_t Italic = 0;      // 1 italic
    uint8_t Horizontal = 0;  // 0 along the base line, else horizontal
    uint8_t Reserved = 0;
    int16_t Source = 0;      // 0 stored text, else a semantics code
    uint8_t Weight = 0;      // 2 and 3 heavier, else normal
    uint8_t Align = 0;       // 1 left, 2 right, 4 centre, 32 top, 64 bottom, 128 vcentre
};

// The common part of an element record, as the painters need it.
struct TSignElementRec {
    int32_t Number = 0;      // the record's own number; 0 or less after a sign's last
    char Kind = 0;
    int8_t Width = 0;        // pen width in pixels at scale 1
    int16_t PenColour = 0;   // 'A'-'C': byte 6; others: int16 at 6
    int16_t FillColour = 0;  // 'A'-'C': byte 7; 'G' and 'P': int16 at 10; others 0
    int16_t PointCount = 0;  // 'L' and 'P': int16 at 8; others 0
};

// The element area of a library: whole records only.
struct TSignElementArea {
    const unsigned char* Data = nullptr;
    int Count = 0;
};

// One record layout each.
TSignLibHeader ReadSignLibHeader(const unsigned char* p);
TSignRecord ReadSignRecord(const unsigned char* p);
TSignElementRec ReadSignElementRec(const unsigned char* p);
TSignTextAttr ReadSignTextAttr(const unsigned char* p);

// A checked view of a sign library's bytes (borrowed, not copied).
class TSignLibrary {
public:
    TSignLibrary() = default;
    TSignLibrary(const char* data, int size) { Attach(data, size); }

    // 1 when the header and all N sign records lie within the bytes and N >= 1;
    // kErrFormat (the view is then empty) otherwise.
    int Attach(const char* data, int size);
    bool IsValid() const { return signCount_ > 0; }
    int SignCount() const { return signCount_; }

    // The record of sign `number`; a number outside 1 .. N gives sign 1. 1, or
    // kErrFormat for an empty view.
    int GetSign(int number, TSignRecord& rec) const;
    TSignElementArea Elements() const { return elements_; }
    // The element record at index k of the element area; kErrFormat outside it.
    int GetElement(int k, TSignElementRec& rec) const;

private:
    const unsigned char* data_ = nullptr;
    int signCount_ = 0;
    TSignElementArea elements_;
};

// Decodes the element whose first record is `index` into pixel points (library units
// / 6, rounded). On return `index` is its last record; the next element starts one
// further. `text` is the element's text for 'T' (kept as it came in when the source is
// a semantics code and the semantics are empty). Bit 0 of `mirror` negates x (and
// turns a text round). Returns the number of points, 0 for kinds without points, or
// kErrFormat when a record lies outside the area or the point count is negative or
// beyond the buffer; `index` is then unchanged.
int DecodeSignElement(const TSignElementArea& area, int& index, TSignPoints& points, TSignTextAttr& attr,
                      const std::string& semantics, std::string& text, int mirror);

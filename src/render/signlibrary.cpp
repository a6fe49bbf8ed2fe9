/*
 * Reads a sign library in place from borrowed bytes. Attach checks the sizes and sets up the view;
 * GetSign and GetElement then copy out single records, and DecodeSignElement turns one element,
 * which may span several records, into pixel points and text. The Read functions check no bounds
 * themselves, so their callers must first make sure that the whole record is there. The bytes must
 * outlive the view and the element areas taken from it.
 */
#include "render/signlibrary.h"

#include <cmath>
#include <cstring>

#include "model/bytecodec.h"
#include "model/errortext.h"

using namespace bytecodec;

TSignLibHeader ReadSignLibHeader(const unsigned char* p) {
    TSignLibHeader h;
    h.SignCount = GetI32(p);
    return h;
}

TSignRecord ReadSignRecord(const unsigned char* p) {
    TSignRecord r;
    r.Reserved = GetI32(p);
    r.X1 = GetI32(p + 4);
    r.Y1 = GetI32(p + 8);
    r.X2 = GetI32(p + 12);
    r.Y2 = GetI32(p + 16);
    r.FirstElement = GetI32(p + 20);
    r.LastElement = GetI32(p + 24);
    return r;
}

TSignElementRec ReadSignElementRec(const unsigned char* p) {
    TSignElementRec e;
    e.Number = GetI32(p);
    e.Kind = char(p[4]);
    e.Width = int8_t(p[5]);
    // What the bytes from offset 6 on mean depends on the kind. The arc kinds keep both colours in
    // single bytes because their points already start at byte 8; 'P' has its point count at 8,
    // between its two colours.
    switch (e.Kind) {
    case 'A':
    case 'B':
    case 'C':
        e.PenColour = p[6];
        e.FillColour = p[7];
        break;
    case 'G':
        e.PenColour = GetI16(p + 6);
        e.FillColour = GetI16(p + 10);
        break;
    case 'P':
        e.PenColour = GetI16(p + 6);
        e.FillColour = GetI16(p + 10);
        e.PointCount = GetI16(p + 8);
        break;
    case 'L':
        e.PenColour = GetI16(p + 6);
        e.PointCount = GetI16(p + 8);
        break;
    default:
        e.PenColour = GetI16(p + 6);
        break;
    }
    return e;
}

TSignTextAttr ReadSignTextAttr(const unsigned char* p) {
    TSignTextAttr a;
    a.Height = p[0];
    a.Italic = p[1];
    a.Horizontal = p[2];
    a.Reserved = p[3];
    a.Source = GetI16(p + 4);
    a.Weight = p[6];
    a.Align = p[7];
    return a;
}

int TSignLibrary::Attach(const char* data, int size) {
    // The view is emptied before any check, so a failed call does not leave the previous library
    // attached.
    data_ = nullptr;
    signCount_ = 0;
    elements_ = {};
    if (!data || size < kSignHeaderSize) return kErrFormat;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    int64_t n = ReadSignLibHeader(p).SignCount;
    if (n < 1) return kErrFormat;
    // The header takes the room of one record, hence n + 1: with two signs the elements start at
    // byte 84. The product is formed in 64 bits because a damaged count such as 100,000,000 gives
    // 2,800,000,028, more than an int holds.
    int64_t areaStart = int64_t(kSignRecordSize) * (n + 1);
    if (areaStart > size) return kErrFormat;
    data_ = p;
    signCount_ = int(n);
    elements_.Data = p + areaStart;
    // The division drops an incomplete record at the end, and the area may have no records at all.
    elements_.Count = int((size - areaStart) / kSignElementSize);
    return 1;
}

int TSignLibrary::GetSign(int number, TSignRecord& rec) const {
    if (!IsValid()) return kErrFormat;
    if (number < 1 || number > signCount_) number = 1;
    // Signs are numbered from 1 and the header fills slot 0, so the number serves as the slot
    // without subtracting one.
    rec = ReadSignRecord(data_ + int64_t(kSignRecordSize) * number);
    return 1;
}

int TSignLibrary::GetElement(int k, TSignElementRec& rec) const {
    if (k < 0 || k >= elements_.Count) return kErrFormat;
    rec = ReadSignElementRec(elements_.Data + int64_t(kSignElementSize) * k);
    return 1;
}

namespace {

const unsigned char* Record(const TSignElementArea& area, int k) {
    if (!area.Data || k < 0 || k >= area.Count) return nullptr;
    return area.Data + int64_t(kSignElementSize) * k;
}

QPoint ReadPoint(const unsigned char* p) { return QPoint(GetI16(p), GetI16(p + 2)); }

// Rounds to the nearest pixel with halves away from zero: 9 units give 2 and -9 give -2.
int ToPixels(int v) { return int(std::lround(v / 6.0)); }

// The value of "/code:" in "/" + semantics, up to the next '/'; false when the key or
// the closing '/' is missing or the value is empty.
bool SemanticsValue(const std::string& semantics, int code, std::string& value) {
    // The added slash lets the first key match like the others, and the slash in the key keeps
    // code 3 from matching inside "13:". With "9:5/13:M2/" code 13 gives "M2".
    const std::string text = "/" + semantics;
    const std::string key = "/" + std::to_string(code) + ":";
    size_t at = text.find(key);
    if (at == std::string::npos) return false;
    size_t from = at + key.size();
    size_t end = text.find('/', from);
    if (end == std::string::npos || end == from) return false;
    value = text.substr(from, end - from);
    return true;
}

}  // namespace

int DecodeSignElement(const TSignElementArea& area, int& index, TSignPoints& points, TSignTextAttr& attr,
                      const std::string& semantics, std::string& text, int mirror) {
    const unsigned char* rec = Record(area, index);
    if (!rec) return kErrFormat;
    const char kind = char(rec[4]);
    int last = index;
    int count = 0;

    switch (kind) {
    case 'A':
    case 'B':
    case 'C':
        for (int i = 0; i < 4; ++i) points[i] = ReadPoint(rec + 8 + 4 * i);
        count = 4;
        break;
    case 'E':
    case 'G':
    case 'V':
        points[0] = ReadPoint(rec + 12);
        points[1] = ReadPoint(rec + 16);
        count = 2;
        break;
    case 'L':
    case 'P': {
        const int n = GetI16(rec + 8);
        // Checked before the loop, since a larger count would write past the end of the points
        // buffer.
        if (n < 0 || n > kSignElementMaxPoints) return kErrFormat;
        // A record holds three points, so the count is rounded up: 7 points take 3 records. A
        // count of 0 still takes one.
        const int records = n < 3 ? 1 : (n + 2) / 3;
        if (!Record(area, index + records - 1)) return kErrFormat;
        for (int i = 0; i < n; ++i) {
            const unsigned char* r = Record(area, index + i / 3);
            // Point 4, for example, comes from the second record (4 / 3 = 1) at byte 12 + 4 * 1 =
            // 16.
            points[i] = ReadPoint(r + 12 + 4 * (i % 3));
        }
        last = index + records - 1;
        // Every record repeats the count and the last one read is the one that counts;
        // a count beyond the points really read would hand out points never set.
        count = GetI16(Record(area, last) + 8);
        if (count < 0 || count > n) return kErrFormat;
        break;
    }
    case 'T': {
        attr = ReadSignTextAttr(rec + 8);
        attr.Height = uint8_t(attr.Height / 6);
        points[0] = ReadPoint(rec + 16);
        points[1] = ReadPoint(rec + 20);
        count = 2;
        if (attr.Source == 0) {
            const unsigned char* t = Record(area, index + 1);
            if (!t) return kErrFormat;
            last = index + 1;
            // The length is a signed byte, so a value above 127 turns negative and gives an empty
            // text. The loop also stops at a zero byte and at the end of the record.
            const int length = int8_t(t[5]);
            text.clear();
            for (int i = 0; i < length && i < kSignStoredTextMax && t[6 + i] != 0; ++i) text.push_back(char(t[6 + i]));
        } else if (!semantics.empty()) {
            std::string value;
            if (SemanticsValue(semantics, attr.Source, value))
                text = value;
            else
                text.clear();
        }
        break;
    }
    default:
        count = 0;
        break;
    }

    for (int i = 0; i < count; ++i) points[i] = QPoint(ToPixels(points[i].x()), ToPixels(points[i].y()));

    if (mirror & 1) {
        for (int i = 0; i < count; ++i) points[i].setX(-points[i].x());
        if (kind == 'T') {
            // Negating x has put the first point to the right of the second. Swapping them makes
            // the base line run from left to right again, so the text stays readable.
            std::swap(points[0], points[1]);
            const int side = attr.Align & 3;
            // The exclusive or turns left (1) into right (2) and back while keeping the vertical
            // bits: 33 becomes 34. Centred text needs no change.
            if (side == 1 || side == 2) attr.Align = uint8_t(attr.Align ^ 3);
        }
    }
    index = last;
    return count;
}

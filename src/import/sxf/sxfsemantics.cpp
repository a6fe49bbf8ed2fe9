// SXF characteristics into the F20S semantics text, single items of such texts, the
// angle and frame-corner items, and the DOS code page.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geodesy/nomenclature.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"

namespace {

// 180 divided by pi.
constexpr double kDegPerRad = 57.29577951308238;

// "%lf" of the value, independent of the C locale the Qt application has set.
void AppendFixed(std::string& out, double value) {
    // The longest finite double takes 317 characters in this form: a sign, 309 digits, the point
    // and six decimals.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (res.ec == std::errc())
        out.append(buf, res.ptr);
    else
        out += "0";
}

// Cuts trailing '0' characters, then a trailing '.' or ','.
void TrimNumber(std::string& item) {
    // Without this test a whole number would lose its own zeros, "100" becoming "1". With a point,
    // "4:12.500000" is cut to "4:12.5" and "4:12.000000" to "4:12".
    if (item.find_first_of(".,") == std::string::npos) return;
    while (!item.empty() && item.back() == '0') item.pop_back();
    if (!item.empty() && (item.back() == '.' || item.back() == ',')) item.pop_back();
}

// The four length characters of a long text: leading blanks, then digits, then
// nothing but blanks or zero bytes. A sign or any other character makes it invalid.
bool LongTextLength(const unsigned char* p, int& n) {
    // "  12" gives 12, and "5" followed by blanks or zero bytes gives 5. "1 2 " is refused, as a
    // digit follows the blank. Four digits at most means n stays below 10000 and cannot overflow.
    int i = 0;
    while (i < 4 && p[i] == ' ') ++i;
    if (i == 4 || p[i] < '0' || p[i] > '9') return false;
    n = 0;
    while (i < 4 && p[i] >= '0' && p[i] <= '9') n = n * 10 + (p[i++] - '0');
    while (i < 4 && (p[i] == ' ' || p[i] == 0)) ++i;
    return i == 4;
}

// Converting a double outside the range of int is undefined in C++, so NaN becomes 0 and large
// values stop at two thousand million, which still fits into 32 bits.
int SaturatedInt(double v) {
    if (!(v == v)) return 0;
    if (v > 2.0e9) return 2000000000;
    if (v < -2.0e9) return -2000000000;
    return int(v);
}

}  // namespace

// Two ranges are moved by a fixed distance: 0x80 becomes 0xC0 and 0xE0 becomes 0xF0. Codes without
// a rule, among them 0xB0 to 0xDF, pass unchanged. Convert a text just once: a second pass would
// turn 0xA0, already moved to 0xE0, into 0xF0.
unsigned char QKonvSXF_F20M::Dos866ToWin1251(unsigned char c) {
    if (c >= 0x80 && c <= 0xAF) return static_cast<unsigned char>(c + 0x40);
    if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c + 0x10);
    switch (c) {
        case 0xF0:
            return 0xA8;
        case 0xF1:
            return 0xB8;
        case 0xF2:
            return 0xAA;
        case 0xF3:
            return 0xBA;
        case 0xF4:
            return 0xAF;
        case 0xF5:
            return 0xBF;
        case 0xF6:
            return 0xA1;
        case 0xF7:
            return 0xA2;
        case 0xF8:
            return 0xB0;
        case 0xFA:
            return 0xB7;
        case 0xFC:
            return 0xB9;
        default:
            return c;
    }
}

// The target needs room for the text and its zero byte. Each byte is read before its place is
// written, so source and target may be the same buffer.
void QKonvSXF_F20M::Dos866ToWin1251(const char* source, char* target) {
    size_t i = 0;
    for (; source[i] != '\0'; ++i)
        target[i] = static_cast<char>(Dos866ToWin1251(static_cast<unsigned char>(source[i])));
    target[i] = '\0';
}

std::string QKonvSXF_F20M::Dos866ToWin1251(std::string_view source) {
    std::string out(source);
    for (char& c : out) c = static_cast<char>(Dos866ToWin1251(static_cast<unsigned char>(c)));
    return out;
}

// Walks the block item by item: a two-byte code, a type byte, a scale byte, then the value. Each
// item kept is appended with a closing '/'. On entry length is the size of the block, on return
// the size of the text. A null or empty block gives an empty text and true; a broken item gives
// false, with the items before it kept in text.
bool QKonvSXF_F20M::SemanticsToText(const char* block, std::string& text, int& length) {
    text.clear();
    const int total = (block && length > 0) ? length : 0;
    const auto* b = reinterpret_cast<const unsigned char*>(block);
    int pos = 0;
    bool whole = true;
    // Clearing whole ends the loop at its next test. The cases use continue after it, so the
    // half-read item is not appended.
    auto stop = [&](int code, const char* why) {
        WriteObjectRemark(QStringLiteral("характеристика %1: %2, разбор семантики прекращен")
                              .arg(code)
                              .arg(QString::fromUtf8(why)));
        whole = false;
    };

    while (whole && pos < total) {
        lenLabelText = 0;
        const int left = total - pos;
        // The four header bytes must lie inside the block before they are read; -1 stands in the
        // remark for a code that could not be read.
        if (left < 4) {
            stop(-1, "заголовок выходит за конец блока");
            break;
        }
        const int code = bytecodec::GetU16(b + pos);
        const int type = b[pos + 2];
        const unsigned char scaleByte = b[pos + 3];
        itemBuf = std::to_string(code);
        itemBuf += ':';
        bool numeric = false;
        // A type without a case of its own advances by the header alone.
        int next = pos + 4;

        switch (type) {
            case 0:
            case 126:
            case 127: {
                // For these texts the scale byte is the length, and a zero byte follows the text:
                // length 5 makes an item of 4 + 5 + 1 = 10 bytes. Type 0 alone is converted from
                // the DOS code page.
                const int n = scaleByte;
                if (4 + n + 1 > left) {
                    stop(code, "текст выходит за конец блока");
                    continue;
                }
                if (n == 0) {
                    // An empty text drops its code too, so just the separator is added for it.
                    itemBuf.clear();
                } else {
                    // The text ends at its zero byte at the latest: the output text holds none.
                    const char* t = block + pos + 4;
                    const std::string_view value(t, strnlen(t, size_t(n)));
                    itemBuf += type == 0 ? Dos866ToWin1251(value) : std::string(value);
                }
                next = pos + 4 + n + 1;
                break;
            }
            case 1:
            case 2:
            case 4:
            case 8: {
                // For the numeric types the type is also the size of the value in bytes.
                if (4 + type > left) {
                    stop(code, "значение выходит за конец блока");
                    continue;
                }
                const unsigned char* v = b + pos + 4;
                double value = 0.0;
                if (type == 1)
                    value = static_cast<signed char>(v[0]);
                else if (type == 2)
                    value = bytecodec::GetI16(v);
                else if (type == 4)
                    value = bytecodec::GetI32(v);
                else
                    value = bytecodec::GetF64(v);
                // The scale byte is a signed power of ten. A stored 1250 with scale -2 becomes
                // 12.5, so code 4 yields "4:12.5/" once its zeros are trimmed.
                value *= std::pow(10.0, static_cast<signed char>(scaleByte));
                AppendFixed(itemBuf, value);
                numeric = true;
                next = pos + 4 + type;
                break;
            }
            case 128: {
                if (scaleByte != 255) break;  // nothing appended, the walk goes on 4 bytes further
                if (8 > left) {
                    stop(code, "длина текста выходит за конец блока");
                    continue;
                }
                int n = 0;
                if (!LongTextLength(b + pos + 4, n)) {
                    stop(code, "неверна длина длинного текста");
                    continue;
                }
                if (8 + n > left) {
                    stop(code, "длинный текст выходит за конец блока");
                    continue;
                }
                // Unlike the short texts, a long text has no zero byte counted after it.
                next = pos + 8 + n;
                if (n == 0) break;
                // A text too long for the buffer costs just this item: the walk goes on behind it
                // and the result stays true.
                if (int(itemBuf.size()) + 4 + n > kItemBufSize) {
                    WriteObjectRemark(
                        QStringLiteral("характеристика %1: длинный текст (%2 байт) не помещается в буфер, "
                                       "характеристика пропущена")
                            .arg(code)
                            .arg(n));
                    pos = next;
                    continue;
                }
                // The four length characters are copied in front of the text, so a reader of the
                // item finds them after the colon.
                itemBuf.append(block + pos + 4, 4);
                itemBuf.append(block + pos + 8, size_t(n));
                break;
            }
            default:
                break;
        }

        // Texts are left alone, since a trailing zero in them may be part of the wording.
        if (numeric) TrimNumber(itemBuf);
        // An item emptied above carries no value, so value220 then keeps what it had.
        if (code == 220 && !itemBuf.empty())
            value220 = QKonvSXF_F20M::LeadingInt(std::string_view(itemBuf).substr(itemBuf.find(':') + 1));
        // '/' separates the items of the result, so one inside a text would split it in two; it is
        // replaced by a backslash.
        if (type == 0 || type > 125)
            for (char& c : itemBuf)
                if (c == '/') c = '\\';
        text += itemBuf;
        text += '/';
        pos = next;
    }
    length = int(text.size());
    return whole;
}

// A match counts at the start of the text or right after a '/', so "4:" is not found inside
// "14:7/". The pattern should include its colon, since a bare "4" would also match "45:". Returns
// the position, or -1.
int QKonvSXF_F20M::FindSemCode(std::string_view text, std::string_view pattern) const {
    if (pattern.empty()) return -1;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t p = text.find(pattern, from);
        if (p == std::string_view::npos) return -1;
        if (p == 0 || text[p - 1] == '/') return int(p);
        from = p + pattern.size();
    }
    return -1;
}

// Removes the first matching item together with its separator: "4:7/5:1/" without "4:" is "5:1/".
// The new size goes to lenSemOut, so the text passed should be the one that this length describes.
void QKonvSXF_F20M::DeleteSemCode(std::string& text, std::string_view pattern) {
    const int p = FindSemCode(text, pattern);
    if (p < 0) return;
    const size_t end = text.find('/', size_t(p));
    if (end == std::string::npos)
        text.erase(size_t(p));
    else
        text.erase(size_t(p), end - size_t(p) + 1);
    lenSemOut = int(text.size());
}

// No value means that the code is absent, while an empty string means that it is present without
// content. Values are cut at kGetValueMax bytes.
std::optional<std::string> QKonvSXF_F20M::GetSemCodeValue(std::string_view text,
                                                          std::string_view pattern) const {
    const int p = FindSemCode(text, pattern);
    if (p < 0) return std::nullopt;
    const size_t start = size_t(p) + pattern.size();
    size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    std::string value(text.substr(start, std::min<size_t>(end - start, kGetValueMax)));
    // Values that the label templates read as texts with a decimal comma.
    static const int kCommaCodes[] = {1, 2, 7, 11, 12, 25, 26, 28, 46, 60, 61};
    // The code is read back from the pattern. For "26:" the item "26:3.5/" gives "3,5", while code
    // 4 would keep its point; just the first point is changed.
    const int code = QKonvSXF_F20M::LeadingInt(pattern);
    for (int c : kCommaCodes) {
        if (c == code) {
            const size_t dot = value.find('.');
            if (dot != std::string::npos) value[dot] = ',';
            break;
        }
    }
    return value;
}

int QKonvSXF_F20M::AngleToDmsText(const QKonvSXF_F20M&, double angle, std::string& text) {
    // 3600000 is the number of thousandths of a second in a degree. The steps below cut off
    // fractions, so half a thousandth is added here to round a positive angle.
    double d = (angle * kDegPerRad * 3600000.0 + 0.5) / 3600000.0;
    if (!std::isfinite(d)) d = 0.0;
    if (d > 180.0) d -= 360.0;
    text.clear();
    if (d < 0.0) {
        text += '-';
        d = -d;
    }
    // The degrees go through SaturatedInt because the angle may be far beyond the range of int.
    const int deg = SaturatedInt(d);
    double rest = (d - std::trunc(d)) * 60.0;
    const int min = int(rest);
    rest = (rest - min) * 60.0;
    const int sec = int(rest);
    rest = (rest - sec) * 1000.0;
    const int ms = int(rest);
    char buf[64];
    // 0xC3, 0xCC, 0xD1: the Windows-1251 letters Г, М, С.
    std::snprintf(buf, sizeof buf, "%d\xC3%02d\xCC%02d\xD1", deg, min, sec);
    text += buf;
    // The thousandths follow the seconds sign: 5 is written as "005", but zero as a single "0", so
    // 30.5 degrees ends in "00", the sign and "0".
    std::snprintf(buf, sizeof buf, ms > 0 ? "%03d" : "%d", ms);
    text += buf;
    return int(text.size());
}

int QKonvSXF_F20M::FormatFrameCorners(const QKonvSXF_F20M&, const double* geo, const double* rect, int count,
                                      std::string& text) {
    // count is twice the number of segments; the closing point comes on top.
    if (count < 0) count = 0;
    // Four segments mean a count of 8, and the two coordinates of the closing point make it 10.
    return FormatCornerSemantics(geo, rect, count + 2, text);
}

// Skips blanks, takes one optional sign and reads digits up to the first other character. Without
// digits the result is 0.
long long QKonvSXF_F20M::LeadingNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        // Values above the unsigned 32-bit maximum stay at one more than it, which marks them as
        // too large and keeps the sum from overflowing on long digit runs.
        if (v > 4294967295LL) v = 4294967296LL;
    }
    return negative ? -v : v;
}

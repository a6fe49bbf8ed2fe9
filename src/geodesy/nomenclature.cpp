/*
 * Converts between coordinates, compact 16-character sheet codes, dotted nomenclatures, scales and
 * sheet corner points, and writes and reads corner lists as text. NomenclatureFromGeo builds a
 * code; ScaleFromNomenclature and SheetCornersFromNomenclature first pass their input through
 * NomenclatureFromCode, so they take either form. The band, a digit at position 9 of a code and a
 * letter at position 15 of a nomenclature, links these steps: it tells how many ordinary sheet
 * widths are joined at high latitudes, and the naming and corner code must agree on it. Sheet
 * arithmetic runs in arc seconds, while angles enter and leave in radians. The functions share
 * constants but no changing state.
 */
#include "geodesy/nomenclature.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"

namespace {

constexpr double kRowSec = 14400.0;     // 4 degrees
constexpr double kColSec = 21600.0;     // 6 degrees
constexpr double kHalfTurnSec = 648000.0;
constexpr double kFullTurnSec = 1296000.0;

// Fixed 16-character working copy of a code or nomenclature, zero padded, so that
// short or unterminated input never reads past its end.
struct SheetText {
    char c[kSheetCodeSize] = {};
    explicit SheetText(const char* s) {
        if (!s) return;
        // The bound is tested before the character is read, so a full 16-character input needs no
        // terminator. The last element stays zero.
        for (int i = 0; i < 16 && s[i]; ++i) c[i] = s[i];
    }
};

// Gives -1 unless both characters are digits. "00" gives 0, so callers that need a number from 1
// up must check the range themselves.
int TwoDigits(const char* p) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

int ThreeDigits(const char* p) {
    const int hi = p[0] >= '0' && p[0] <= '9' ? p[0] - '0' : -1;
    const int rest = TwoDigits(p + 1);
    if (hi < 0 || rest < 0) return -1;
    return hi * 100 + rest;
}

// Index along a side, counted from 1 at the equator-side (or western) edge; a position
// on a cell boundary belongs to the cell before it. Kept inside 1..cells so that a point
// on the equator or within the truncated second above a row edge still names a sheet.
int SideIndex(double position, double size, int cells) {
    // With cells of 7200, position 7200 gives 1 and 7201 gives 2. Position 0 would give 0 and is
    // raised to 1.
    const double q = std::floor(position / size);
    int index = static_cast<int>(q) + (std::fmod(position, size) == 0.0 ? 0 : 1);
    if (index < 1) index = 1;
    if (index > cells) index = cells;
    return index;
}

// Position inside a cell of `size`: a point on the pole-side (eastern) boundary stays in
// the cell as its full size; a point on the equator-side edge of the whole sheet stays 0.
double InnerPosition(double position, double size) {
    // Must agree with SideIndex: 1200 in cells of 1200 belongs to the first cell, so it stays 1200
    // and falls in the second half at the next level. A remainder of 0 would move the point to the
    // opposite edge.
    const double r = std::fmod(position, size);
    return r == 0.0 && position > 0.0 ? size : r;
}

// Joined sheets carry the number of their western member: 3 and 4 both give 3. Indexes start at 1.
int PairEven(int index) {
    return index % 2 == 0 ? index - 1 : index;
}

// Part number of a level: columns counted from the west, rows from the northern edge
// (the row index comes from the equator side).
int PartNumber(int rowIndex, int colIndex, int rows, int cols, bool north) {
    // In the north, row 1 of 12 lies at the equator and is the lowest on the map, so column 12
    // there gives 12 + 12 * 11 = 144. In the south the equator side is already the northern edge,
    // so row 1 comes first.
    const int rowFromNorth = north ? rows - rowIndex : rowIndex - 1;
    return colIndex + cols * rowFromNorth;
}

// Pads with zeros on the left and drops digits beyond the width. The value must not be negative.
void WriteDigits(char* p, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

double DegToRad(double deg) {
    return deg / kDegPerRad;
}

// Band multiplicity from the nomenclature band letter.
int BandFromLetter(char letter) {
    switch (letter) {
        case 'A':
            return 1;
        case 'B':
            return 2;
        case 'D':
            return 3;
        case 'C':
            return 4;
        default:
            return 1;
    }
}

// Reads one decimal number at text[pos] (bounded by `length`); false when none is there.
bool ReadNumber(const char* text, int length, int& pos, double& value, bool& negative) {
    int p = pos;
    while (p < length && (text[p] == ' ' || text[p] == '\t')) ++p;
    negative = false;
    if (p < length && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    double v = 0.0;
    int digits = 0;
    while (p < length && text[p] >= '0' && text[p] <= '9') {
        // Summing in a double keeps a long run of digits from overflowing an integer.
        v = v * 10.0 + (text[p] - '0');
        ++p;
        ++digits;
    }
    if (p < length && text[p] == '.') {
        ++p;
        double scale = 0.1;
        while (p < length && text[p] >= '0' && text[p] <= '9') {
            v += (text[p] - '0') * scale;
            scale *= 0.1;
            ++p;
            ++digits;
        }
    }
    if (digits == 0) return false;
    value = negative ? -v : v;
    pos = p;
    return true;
}

// One angle of "19:": degrees, minutes, seconds, milliseconds, one separator after each.
// The sign of the degrees applies to the whole angle.
bool ReadDmsAngle(const char* text, int length, int& pos, double& radians) {
    double parts[4];
    bool negative = false;
    for (int i = 0; i < 4; ++i) {
        bool neg;
        if (!ReadNumber(text, length, pos, parts[i], neg)) return false;
        if (i == 0) negative = neg;
        if (i < 3) ++pos;  // the letter after degrees, minutes and seconds
    }
    const double ms = std::fabs(parts[0]) * 3600000.0 + std::fabs(parts[1]) * 60000.0 +
                      std::fabs(parts[2]) * 1000.0 + std::fabs(parts[3]);
    radians = DegToRad((negative ? -ms : ms) / 3600000.0);
    return true;
}

// Converting a double outside the int range is undefined in C++, so such values stop at the limits
// and NaN gives 0.
int SaturatedInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return static_cast<int>(v);
}

void AppendPlaneValue(std::string& out, double value) {
    // The fraction is cut after three digits, not rounded. Its sign is dropped because the whole
    // part carries it: -12.5 is written as -12.500.
    const double whole = std::trunc(value);
    const int frac = SaturatedInt(std::fabs((value - whole) * 1000.0));
    char buf[40];
    // A value in (-1, 0) keeps its sign, which "%d" of a zero whole part would lose.
    if (value < 0.0 && whole == 0.0)
        std::snprintf(buf, sizeof buf, "-0.%03d", frac);
    else
        std::snprintf(buf, sizeof buf, "%d.%03d", SaturatedInt(whole), frac);
    out += buf;
}

void AppendDmsValue(std::string& out, double radians) {
    int d, m, s, ms;
    RadToDms(radians, d, m, s, ms);
    char buf[64];
    // RadToDms makes each part of a negative angle zero or negative. The degrees print their own
    // minus, except when they are 0, where it has to be added: -0.5 degrees would otherwise read
    // back as positive.
    const char* sign = (radians < 0.0 && d == 0) ? "-" : "";
    // 0xC3, 0xCC, 0xD1 are the Windows-1251 letters of degrees, minutes and seconds.
    std::snprintf(buf, sizeof buf, "%s%d\xC3%02d\xCC%02d\xD1", sign, d, std::abs(m), std::abs(s));
    out += buf;
    const int msAbs = std::abs(ms);
    if (msAbs == 0)
        std::snprintf(buf, sizeof buf, "0");
    else
        std::snprintf(buf, sizeof buf, "%03d", msAbs);
    out += buf;
}

bool AllZero(const double* v, int count) {
    // Only these four positions are probed: the first pair and the first value of the second and
    // third pairs. The count check keeps short arrays from being read past their end.
    static const int kProbe[4] = {0, 1, 2, 4};
    for (int i : kProbe)
        if (i < count && v[i] != 0.0) return false;
    return true;
}

}  // namespace

// Takes radians and needs room for kSheetCodeSize characters. The result is copied out only at the
// end, so a return of -1 leaves `code` untouched. The scale is not checked: a value without a
// branch of its own is named down to the smallest quarter. For 55.75 N, 37.6 E at 1:50000 the code
// is 0N37004301000000.
int NomenclatureFromGeo(const double& B, const double& L, int scale, char* code) {
    const bool north = B > 0.0;
    const double phi = std::fabs(B) * kDegPerRad * 3600.0;
    double lambda = L * kDegPerRad * 3600.0;
    // West longitudes name the same column as L + 360; the parts inside need it too.
    if (lambda < 0.0) lambda = std::fmod(lambda, kFullTurnSec) + kFullTurnSec;
    // Catches a full turn produced by the line above: exactly -360 degrees becomes 1296000 there
    // and 0 here.
    if (lambda >= kFullTurnSec) lambda = std::fmod(lambda, kFullTurnSec);
    // Has to come before the conversions to int below, which are undefined for NaN and infinity.
    if (!std::isfinite(phi) || !std::isfinite(lambda)) return -1;
    // Above row V (22) there are no sheets; refusing here also keeps the row number
    // within an int for latitudes far out of range.
    if (phi > 22.0 * kRowSec) return -1;

    // 55.75 degrees is 200700 seconds, or 13.94 rows, which gives row 14, letter N. Exactly 56
    // degrees also stays in row 14, because a boundary belongs to the row nearer the equator.
    int row = static_cast<int>(std::floor(phi / kRowSec)) + (std::fmod(phi, kRowSec) == 0.0 ? 0 : 1);
    if (row > 22) return -1;
    if (row < 1) row = 1;  // a point on the equator belongs to row A of its hemisphere
    // Sheets are single up to row 15 (60 degrees) and double up to row 19 (76 degrees). Beyond
    // that they are triple at 1:200000 and quadruple otherwise. ScaleFromNomenclature checks the
    // same limits by letter, so change both together.
    const char band = row <= 15 ? '1' : row <= 19 ? '2' : (scale == 200000 ? '3' : '4');

    int column = static_cast<int>(std::floor(lambda / kColSec)) + (std::fmod(lambda, kColSec) == 0.0 ? 0 : 1);
    // Columns count eastward from the 180th meridian: 37.6 E lies in the seventh six-degree strip
    // from Greenwich, which is column 37. Longitude 0 itself falls in column 30.
    column += lambda < kHalfTurnSec ? 30 : -30;
    if (column == 0) column = 60;  // the 180th meridian closes column 60
    if (band == '2' && scale == 1000000) column = PairEven(column);
    if (band == '4' && scale == 1000000) {
        // Groups of four start at columns 3, 7, 11 and so on, so 35 to 38 all give 35. Columns 1
        // and 2 come out as -1 and belong to the group that starts at 59 and crosses the 180th
        // meridian.
        column -= (column + 1) % 4;
        if (column < 0) column = 59;
    }
    if (band == '4' && scale == 500000) column = PairEven(column);

    char out[kSheetCodeSize];
    out[0] = north ? '0' : '1';
    out[1] = static_cast<char>('A' + row - 1);
    WriteDigits(out + 2, column, 2);
    for (int i = 4; i < 16; ++i) out[i] = '0';
    out[9] = band;
    out[16] = '\0';
    if (scale == 1000000) {
        std::memcpy(code, out, kSheetCodeSize);
        return 0;
    }

    double o = std::fmod(std::floor(phi), kRowSec);
    // A point exactly on the pole-side edge of its row has remainder 0 but lies at the far end, so
    // it takes the full height. A fraction of a second above the lower edge also has remainder 0
    // after the floor, and it stays 0.
    if (o == 0.0 && phi == row * kRowSec) o = kRowSec;
    // Number of strips from Greenwich to the eastern edge of the column: 37 gives 7, that is
    // 151200 seconds or 42 degrees. Columns below 30 lie past 180 degrees and need the extra 60.
    int colEdge = column - 30;
    if (colEdge < 0) colEdge += 60;
    double l = std::fmod(lambda, kColSec);
    if (l == 0.0 && lambda == colEdge * kColSec) l = kColSec;

    const bool b2 = band == '2';
    const bool b34 = band == '3' || band == '4';
    if (scale == 500000) {
        const int r = SideIndex(o, 7200.0, 2);
        int c = SideIndex(l, 10800.0, 2);
        if (b2 || b34) c = PairEven(c);
        // Position 4 marks the scale, position 5 stays '0' and position 6 is the quarter. The
        // marks '5', 'K' and '2' cannot clash with 1:100000 numbers, which begin with 0 or 1.
        out[4] = '5';
        out[6] = static_cast<char>('0' + PartNumber(r, c, 2, 2, north));
    } else if (scale == 250000) {
        const int r = SideIndex(o, 3600.0, 4);
        int c = SideIndex(l, 5400.0, 4);
        if (b2 || b34) c = PairEven(c);
        out[4] = 'K';
        WriteDigits(out + 5, PartNumber(r, c, 4, 4, north), 2);
    } else if (scale == 200000) {
        const int r = SideIndex(o, 2400.0, 6);
        int c = SideIndex(l, 3600.0, 6);
        if (b2) c = PairEven(c);
        // Columns 1 to 3 give 1 and columns 4 to 6 give 4, the western member of each triple.
        if (band == '3') {
            if (c == 2 || c == 5) c -= 1;
            if (c == 3 || c == 6) c -= 2;
        }
        out[4] = '2';
        WriteDigits(out + 5, PartNumber(r, c, 6, 6, north), 2);
    } else {
        // For 55.75 N, 37.6 E the offsets in the sheet are 13500 and 5760 seconds, giving row 12
        // and column 4. Row 12 is the northernmost, so the part number is 004.
        const int r100 = SideIndex(o, 1200.0, 12);
        int c100 = SideIndex(l, 1800.0, 12);
        if (b2 && scale == 100000) c100 = PairEven(c100);
        // Columns 5 to 8 all give 5, the first of their group of four.
        if (b34 && scale == 100000) c100 -= (c100 - 1) % 4;
        if (b34 && scale == 50000) c100 = PairEven(c100);
        WriteDigits(out + 4, PartNumber(r100, c100, 12, 12, north), 3);
        if (scale != 100000) {
            // Sheets of 1:50000 and larger pair up only at the levels that make up their
            // own width (two or four cells across), so that the named sheet contains the point.
            const double o50 = InnerPosition(o, 1200.0);
            const double l50 = InnerPosition(l, 1800.0);
            const int r50 = SideIndex(o50, 600.0, 2);
            int c50 = SideIndex(l50, 900.0, 2);
            if (b2 && scale == 50000) c50 = PairEven(c50);
            if (b34 && (scale == 50000 || scale == 25000)) c50 = PairEven(c50);
            out[7] = static_cast<char>('0' + PartNumber(r50, c50, 2, 2, north));
            if (scale != 50000) {
                const double o25 = InnerPosition(o50, 600.0);
                const double l25 = InnerPosition(l50, 900.0);
                const int r25 = SideIndex(o25, 300.0, 2);
                int c25 = SideIndex(l25, 450.0, 2);
                if (b2 && scale == 25000) c25 = PairEven(c25);
                if (b34) c25 = PairEven(c25);
                out[8] = static_cast<char>('0' + PartNumber(r25, c25, 2, 2, north));
                if (scale != 25000) {
                    const double o10 = InnerPosition(o25, 300.0);
                    const double l10 = InnerPosition(l25, 450.0);
                    const int r10 = SideIndex(o10, 150.0, 2);
                    int c10 = SideIndex(l10, 225.0, 2);
                    if (b2 || b34) c10 = PairEven(c10);
                    // Position 9 already holds the band, so this quarter goes to position 12.
                    // NomenclatureFromCode looks for it there.
                    out[12] = static_cast<char>('0' + PartNumber(r10, c10, 2, 2, north));
                }
            }
        }
    }
    std::memcpy(code, out, kSheetCodeSize);
    return 0;
}

// Both pointers are dereferenced at once, so neither may be null.
int NomenclatureFromGeo(const double* B, const double* L, int scale, char* code) {
    return NomenclatureFromGeo(*B, *L, scale, code);
}

// Turns 0N37004301000000 into 0.N-37-004-3-0.A. The input is copied first, so both arguments may
// be the same buffer. With a bad hemisphere character the output is just that copy; the later
// errors still write a complete nomenclature along with the negative result.
int NomenclatureFromCode(const char* code, char* nomenclature) {
    const SheetText in(code);
    const char* c = in.c;
    std::memcpy(nomenclature, c, kSheetCodeSize);
    if (c[0] != '0' && c[0] != '1') return -5;
    // A dot here means the text is already a nomenclature, and it is returned without further
    // checks.
    if (c[1] == '.') return 0;

    char out[kSheetCodeSize];
    out[0] = c[0];
    out[1] = '.';
    out[2] = c[1];
    out[3] = '-';
    out[4] = c[2];
    out[5] = c[3];
    out[6] = '-';
    out[7] = c[4];
    out[8] = c[5];
    out[9] = c[6];
    out[10] = '-';
    out[11] = c[7];
    out[12] = '-';
    out[14] = '.';
    out[16] = '\0';
    int rc = 0;
    if (c[12] == '0') {
        out[13] = c[8];
    } else if (c[12] < '1' || c[12] > '4') {
        out[13] = c[8];
        rc = -5;
    } else if (c[8] < '1' || c[8] > '4') {
        out[13] = c[8];
        rc = -1;
    } else {
        // Two quarters share one letter: 2 at position 8 and 3 at position 12 give offset 4 * 2 +
        // 1 = 9, letter J. SheetCornersFromNomenclature splits it back with the remainder and
        // quotient by 4.
        out[13] = static_cast<char>('A' + 4 * (c[12] - '1') + (c[8] - '1'));
    }
    switch (c[9]) {
        case '1':
            out[15] = 'A';
            break;
        case '2':
            out[15] = 'B';
            break;
        case '3':
            out[15] = 'D';
            break;
        case '4':
            out[15] = 'C';
            break;
        default:
            out[15] = c[9];
            // An error found earlier takes precedence over an unknown band.
            if (rc == 0) rc = -5;
            break;
    }
    std::memcpy(nomenclature, out, kSheetCodeSize);
    return rc;
}

int ScaleFromNomenclature(const char* name) {
    char T[kSheetCodeSize];
    // The result is ignored because the checks below examine the converted text itself.
    NomenclatureFromCode(name, T);
    if (T[2] < 'A' || T[2] > 'U') return -5;
    if (T[3] != '-' || T[6] != '-' || T[10] != '-') return -1;
    const int column = TwoDigits(T + 4);
    if (column < 1 || column > 60) return -1;

    const auto zeroParts = [&] { return T[11] == '0' && T[13] == '0'; };
    int scale = 0;
    if (T[7] == '5') {
        if (T[8] != '0' || T[9] < '1' || T[9] > '4') return -1;
        scale = 500000;
    } else if (T[7] == '0' && T[8] == '0' && T[9] == '0') {
        // Three zeros mean that there is no part number. This has to be tested before the 1:100000
        // branch, where 000 would fail the range check.
        scale = 1000000;
    } else if (T[7] == 'K') {
        const int n = TwoDigits(T + 8);
        if (n < 1 || n > 16 || !zeroParts()) return -5;
        scale = 250000;
    } else if (T[7] == '2') {
        const int n = TwoDigits(T + 8);
        if (n < 1 || n > 36 || !zeroParts()) return -5;
        scale = 200000;
    } else if (T[7] == '0' || T[7] == '1') {
        const int n = ThreeDigits(T + 7);
        if (n < 1 || n > 144) return -5;
        if (zeroParts()) {
            scale = 100000;
        } else {
            if (T[11] < '1' || T[11] > '4') return -5;
            if (T[13] == '0')
                scale = 50000;
            else if (T[13] >= '1' && T[13] <= '4')
                scale = 25000;
            else if (T[13] == '5' || (T[13] >= 'A' && T[13] <= 'P'))
                scale = 10000;
            else
                return -5;
        }
    }

    // The band must fit the row, by the same latitude limits that NomenclatureFromGeo uses.
    char expected;
    if (T[2] <= 'O')
        expected = 'A';
    else if (T[2] <= 'S')
        expected = 'B';
    else
        expected = T[7] == '2' ? 'D' : 'C';
    if (T[15] != expected) return -5;
    return scale;
}

// Writes latitude and longitude pairs in radians. `points` needs room for 52 doubles, since the
// largest outline has 26 points. The scale is taken from the caller and not compared with the
// name. Only an unknown scale is refused, before anything is written; unreadable numbers fall back
// to column 0 or part 1.
int SheetCornersFromNomenclature(const char* name, int scale, int& count, double* points, double& L0) {
    switch (scale) {
        case 1000000:
        case 500000:
        case 250000:
        case 200000:
        case 100000:
        case 50000:
        case 25000:
        case 10000:
            break;
        default:
            return -5;
    }
    char T[kSheetCodeSize];
    NomenclatureFromCode(name, T);

    // Work in arc seconds: every edge of every scale is a whole number of them.
    const int row = T[2] - 'A' + 1;
    const int column = TwoDigits(T + 4) < 0 ? 0 : TwoDigits(T + 4);
    const int m = BandFromLetter(T[15]);
    const bool north = T[0] == '0';
    // This is the northern edge: row 14 gives 56 degrees in the north, while row 1 in the south
    // gives 0, the equator.
    const double N0 = (north ? 4.0 * row : 4.0 - 4.0 * row) * 3600.0;
    // Column 37 starts at 222 - 186 = 36 degrees. Column 1 gives -180, which becomes 180, so
    // western longitudes come out between 180 and 360.
    double W0deg = 6.0 * column - 186.0;
    if (W0deg < 0.0) W0deg += 360.0;
    const double W0 = W0deg * 3600.0;

    const auto digit = [](char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; };
    const auto number100 = [&](double& N, double& W) {
        const int n = ThreeDigits(T + 7) < 0 ? 1 : ThreeDigits(T + 7);
        // Subtracting a half keeps the last number of a row in that row: 12 gives 11.5 / 12, row
        // 0, and 13 gives row 1.
        const int r = static_cast<int>(std::floor((n - 0.5) / 12.0));
        W = W0 + 1800.0 * (n - 12 * r - 1);
        N = N0 - 1200.0 * r;
    };
    const auto quarter = [](int q, double half_w, double half_h, double& N, double& W) {
        // Quarters run 1 and 2 along the north, then 3 and 4 along the south. 0 leaves the
        // north-west corner in place.
        if (q == 2 || q == 4) W += half_w;
        if (q == 3 || q == 4) N -= half_h;
    };

    double N = N0, W = W0, h = 0.0, w = 0.0;
    switch (scale) {
        case 1000000:
            h = 14400.0;
            // Growing eastward from W is enough, because a joined sheet is named after its western
            // member.
            w = m * 21600.0;
            break;
        case 500000:
            quarter(digit(T[9]), 10800.0, 7200.0, N, W);
            h = 7200.0;
            w = m * 10800.0;
            break;
        case 250000: {
            const int n = TwoDigits(T + 8) < 0 ? 1 : TwoDigits(T + 8);
            const int r = static_cast<int>(std::floor((n - 0.5) / 4.0));
            W = W0 + 5400.0 * (n - 4 * r - 1);
            N = N0 - 3600.0 * r;
            h = 3600.0;
            w = m * 5400.0;
            break;
        }
        case 200000: {
            const int n = TwoDigits(T + 8) < 0 ? 1 : TwoDigits(T + 8);
            const int r = static_cast<int>(std::floor((n - 0.5) / 6.0));
            W = W0 + 3600.0 * (n - 6 * r - 1);
            N = N0 - 2400.0 * r;
            h = 2400.0;
            w = m * 3600.0;
            break;
        }
        default: {
            number100(N, W);
            h = 1200.0;
            w = m * 1800.0;
            if (scale == 100000) break;
            // Each finer level moves the corner found by the level above. Part 004 with quarter 3
            // of N-37 starts at 37 degrees 30 minutes east, and its northern edge is 55 degrees 50
            // minutes.
            quarter(digit(T[11]), 900.0, 600.0, N, W);
            h = 600.0;
            w = m * 900.0;
            if (scale == 50000) break;
            int q25 = 0, q10 = 0;
            if (scale == 10000 && T[13] >= 'A' && T[13] <= 'P') {
                q25 = (T[13] - 'A') % 4 + 1;
                q10 = (T[13] - 'A') / 4 + 1;
            } else {
                q25 = digit(T[13]);
            }
            quarter(q25, 450.0, 300.0, N, W);
            h = 300.0;
            w = m * 450.0;
            if (scale == 25000) break;
            quarter(q10, 225.0, 150.0, N, W);
            h = 150.0;
            w = m * 225.0;
            break;
        }
    }
    const double S = N - h;
    const double E = W + w;

    // Points per sheet and the step between them (arc seconds) by scale and band;
    // 0 step means the four corners.
    int n = 4;
    // In the table below, (n / 2 - 1) * step must equal the sheet width, or the last point of an
    // edge would miss the corner. A single 1:1000000 sheet has 7 points per edge and 6 * 3600 =
    // 21600 seconds.
    double step = 0.0;
    const int band = m;
    switch (scale) {
        case 1000000:
            if (band == 1) n = 14, step = 3600.0;
            if (band == 2) {
                if (T[2] == 'P')
                    n = 26, step = 3600.0;
                else
                    n = 14, step = 7200.0;
            }
            if (band == 4) n = 26, step = 7200.0;
            break;
        case 500000:
            if (band == 1) n = 14, step = 1800.0;
            if (band == 2) n = 26, step = 1800.0;
            if (band == 4) n = 26, step = 3600.0;
            break;
        case 250000:
            if (band == 1) n = 14, step = 900.0;
            if (band == 2) n = 26, step = 900.0;
            if (band == 4) n = 26, step = 1800.0;
            break;
        case 200000:
            if (band == 1) n = 10, step = 900.0;
            if (band == 2) n = 18, step = 900.0;
            if (band == 3) n = 14, step = 1800.0;
            break;
        case 100000:
            if (band == 1) n = 6, step = 900.0;
            if (band == 2) n = 10, step = 900.0;
            if (band == 4) n = 18, step = 900.0;
            break;
        case 50000:
            if (band == 2) n = 6, step = 900.0;
            if (band == 4) n = 10, step = 900.0;
            break;
        case 25000:
            if (band == 4) n = 6, step = 900.0;
            break;
        default:
            break;
    }
    // With four corners each edge has two points, so one step covers the full width.
    if (step == 0.0) step = w;
    const int half = n / 2;
    // The outline runs along the southern edge from west to east and returns along the northern
    // edge from east to west.
    for (int i = 0; i < half; ++i) {
        points[2 * i] = DegToRad(S / 3600.0);
        points[2 * i + 1] = DegToRad((W + i * step) / 3600.0);
        points[2 * (half + i)] = DegToRad(N / 3600.0);
        points[2 * (half + i) + 1] = DegToRad((E - i * step) / 3600.0);
    }
    count = n;

    // The middle of one six-degree zone: 36 + 3 = 39 for column 37. Sheets 12 and 24 degrees wide
    // take their own middle instead, 6 or 12 degrees from the western edge.
    double axial = W0deg + 3.0;
    if ((scale == 1000000 && band == 2) || (scale == 500000 && band == 4)) axial = W0deg + 6.0;
    if (scale == 1000000 && band == 4) axial = W0deg + 12.0;
    L0 = DegToRad(axial);
    return 0;
}

int RegionNameFromSheets(const char* southWest, const char* northEast, double& L0, char* name) {
    const SheetText sw(southWest);
    const SheetText ne(northEast);
    const int col1 = TwoDigits(sw.c + 2) < 0 ? 0 : TwoDigits(sw.c + 2);
    const int col2 = TwoDigits(ne.c + 2) < 0 ? 0 : TwoDigits(ne.c + 2);
    // Zones count eastward from Greenwich, so column 37 is zone 7 and column 30 is zone 60.
    const int z1 = col1 > 30 ? col1 - 30 : col1 + 30;
    const int z2 = col2 > 30 ? col2 - 30 : col2 + 30;

    // True when the region runs from west of Greenwich to east of it. Zone numbers then restart at
    // 1, hence the 61 in the count: zones 60 and 1 make 1 - 60 + 61 = 2.
    const bool spans = col1 <= 30 && col2 >= 31;
    const int n = spans ? z2 - z1 + 61 : z2 - z1 + 1;
    const int q = n / 2;
    const int r = n % 2;
    double axial;
    if (!spans) {
        // An odd count takes the centre of its middle zone, an even count the boundary between the
        // middle two: zones 7 to 9 give 45 degrees, zones 7 and 8 give 42.
        axial = r == 1 ? 6.0 * (z1 + q) - 3.0 : 6.0 * (z1 + q - 1);
    } else if (z1 + z2 < 61) {
        // Here the middle lies west of Greenwich. Zones 58 to 1 are four, so the result is 6 * (1
        // - 2 + 60) = 354 degrees, the boundary between zones 59 and 60.
        axial = 6.0 * (z2 - q + 60);
        if (r == 1) axial -= 3.0;
    } else {
        // The middle zone of an odd count is z1 + q - 60 (east of Greenwich); the boundary
        // of an even count lies east of zone z1 + q - 61.
        axial = r == 1 ? 6.0 * (q + z1 - 60) - 3.0 : 6.0 * (q + z1 - 61);
    }
    L0 = DegToRad(axial);

    char out[kSheetCodeSize];
    for (int i = 0; i < 16; ++i) out[i] = '0';
    out[16] = '\0';
    // If both corners fall in the same row and column, the name holds that sheet once, followed by
    // SA.
    if (std::memcmp(sw.c, ne.c, 4) == 0) {
        std::memcpy(out, sw.c, 4);
        out[4] = 'S';
        out[5] = 'A';
    } else {
        const bool swSouth = sw.c[0] == '1';
        const bool neSouth = ne.c[0] == '1';
        if (swSouth && neSouth) {
            out[0] = out[5] = '1';
            // South of the equator a later letter lies farther south, so the larger one goes
            // first, in the south-west half of the name.
            out[1] = sw.c[1] > ne.c[1] ? sw.c[1] : ne.c[1];
            out[6] = sw.c[1] > ne.c[1] ? ne.c[1] : sw.c[1];
        } else if (swSouth != neSouth) {
            out[0] = '1';
            out[5] = '0';
            out[1] = swSouth ? sw.c[1] : ne.c[1];
            out[6] = swSouth ? ne.c[1] : sw.c[1];
        } else {
            out[0] = out[5] = '0';
            out[1] = sw.c[1];
            out[6] = ne.c[1];
        }
        // The columns keep the caller's west and east order. Sheets N-37 and O-38 in the north
        // give 0N37S0O380000000.
        out[2] = sw.c[2];
        out[3] = sw.c[3];
        out[4] = 'S';
        out[7] = ne.c[2];
        out[8] = ne.c[3];
    }
    std::memcpy(name, out, kSheetCodeSize);
    return 0;
}

// `count` is the number of values, two per point. A section is left out when its array is null or
// AllZero accepts it, so the text may be empty and the result 0.
int FormatCornerSemantics(const double* geo, const double* plane, int count, std::string& text) {
    text.clear();
    const int points = count > 0 ? count / 2 : 0;
    if (points > 0 && plane && !AllZero(plane, count)) {
        text += "17:";
        for (int i = 0; i < points; ++i) {
            AppendPlaneValue(text, plane[2 * i]);
            text += ' ';
            AppendPlaneValue(text, plane[2 * i + 1]);
            text += ',';
        }
        // Replaces the comma after the last point. ParseCornerSemantics relies on this slash to
        // end a section and to recognise the start of the next.
        text.back() = '/';
    }
    if (points > 0 && geo && !AllZero(geo, count)) {
        text += "19:";
        for (int i = 0; i < points; ++i) {
            AppendDmsValue(text, geo[2 * i]);
            text += ' ';
            AppendDmsValue(text, geo[2 * i + 1]);
            text += ',';
        }
        text.back() = '/';
    }
    return static_cast<int>(text.size());
}

// Returns 1, or -7 with the outputs untouched. The text needs no terminator because reading is
// bounded by `length`.
int ParseCornerSemantics(const char* text, int length, double& minFirst, double& minSecond,
                         double& secondPointFirst, double& maxSecond) {
    if (!text || length < 3) return -7;
    int pos = -1;
    for (int i = 0; i + 3 <= length; ++i) {
        if (text[i] == '1' && text[i + 1] == '9' && text[i + 2] == ':' &&
            (i == 0 || text[i - 1] == '/')) {
            pos = i + 3;
            break;
        }
    }
    if (pos < 0) return -7;

    double bMin = 0.0, lMin = 0.0, lMax = 0.0, b2 = 0.0;
    int read = 0;
    while (pos < length) {
        double B, L;
        // A malformed angle ends the reading but keeps the complete points before it. A latitude
        // without its longitude does not count.
        if (!ReadDmsAngle(text, length, pos, B)) break;
        ++pos;  // blank after B
        if (!ReadDmsAngle(text, length, pos, L)) break;
        ++read;
        if (read == 1) {
            bMin = B;
            lMin = lMax = L;
        } else if (read == 2) {
            b2 = B;
            // The longitude range restarts at the second point, so the first longitude counts only
            // if a later point repeats it. The outline from SheetCornersFromNomenclature does so
            // with its last point.
            lMin = lMax = L;
            if (B < bMin) bMin = B;
        } else {
            if (B < bMin) bMin = B;
            if (L < lMin) lMin = L;
            if (L > lMax) lMax = L;
        }
        if (pos >= length || text[pos] == '/') break;
        ++pos;  // comma between points
    }
    if (read < 2) return -7;
    minFirst = bMin;
    minSecond = lMin;
    secondPointFirst = b2;
    maxSecond = lMax;
    return 1;
}

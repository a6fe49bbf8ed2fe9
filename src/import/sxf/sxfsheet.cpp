// Sheet codes from the SXF nomenclature by map kind, their checks, and the proposed
// output name.

#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <string>

#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "model/cp1251.h"

namespace {

bool Digit(char c) {
    return c >= '0' && c <= '9';
}
bool In(char c, char lo, char hi) {
    return c >= lo && c <= hi;
}
// Changes ASCII letters alone; Cyrillic bytes pass through.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
bool RowLetter(char c) {
    return In(c, 'A', 'U') || In(c, 'a', 'u');
}

// A number of `n` digits at p, or -1 when one is no digit.
int Number(const char* p, int n) {
    // The caller must make sure that n characters can be read. The range tests below begin at 0 or
    // 1, so the -1 for a non-digit fails them without a test of its own.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!Digit(p[i])) return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

bool AllZeroChars(const char* c, std::initializer_list<int> positions) {
    for (int i : positions)
        if (c[i] != '0') return false;
    return true;
}

// A letter or digit of a Windows-1251 name: ASCII letters and digits, Cyrillic letters.
bool NameChar(unsigned char c) {
    // 0xA8 and 0xB8 are listed singly because these two Cyrillic letters lie outside the block
    // that starts at 0xC0.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 ||
           c == 0xA8 || c == 0xB8;
}

// A geodetic point a sheet can be named from: a latitude within the poles and a finite
// longitude (passport values come from the file and may be anything).
bool NameableGeo(double B, double L) {
    return std::isfinite(B) && std::isfinite(L) && std::fabs(B) <= M_PI / 2.0 && std::fabs(L) <= 1000.0;
}

}  // namespace

// Accepts two layouts of 16 characters, one with separators and one without, and reads the scale
// from whichever positions are not '0'. Returns 2 for a valid code and -1 otherwise; scale is
// written just on success, so a caller's value survives a refusal.
int QKonvSXF_F20M::CheckNomenclature(const char* code, int& scale) {
    if (!code) return -1;
    char c[17];
    for (int i = 0; i < 16; ++i) {
        if (code[i] == '\0') return -1;  // shorter than 16 characters
        c[i] = code[i];
    }
    c[16] = '\0';

    // The layout with separators: "0.N-37-144-0-0.A" has the row at 2, the column at 4, a
    // three-digit sheet number at 7, finer divisions at 11 and 13, and a letter from A to D at 15.
    // This example is a 1:100000 sheet.
    if (c[1] == '.' && c[3] == '-' && c[14] == '.') {
        if (!In(c[15], 'A', 'D') || Number(c + 4, 2) < 0) return -1;
        int s = 0;
        if (AllZeroChars(c, {7, 8, 9, 11, 13})) {
            // The numbers 501 to 504 and 201 to 236 mark two coarser scales. They cannot be
            // confused with 1:100000 sheets, whose numbers end at 144.
            s = 1000000;
        } else if (c[7] == '5' && c[8] == '0' && In(c[9], '1', '4') && AllZeroChars(c, {11, 13})) {
            s = 500000;
        } else if (c[7] == '2' && Number(c + 8, 2) >= 1 && Number(c + 8, 2) <= 36 &&
                   AllZeroChars(c, {11, 13})) {
            s = 200000;
        } else {
            const int m = Number(c + 7, 3);
            if (m < 1 || m > 144) return -1;
            if (c[11] == '0' && c[13] == '0')
                s = 100000;
            else if (c[13] == '0' && In(c[11], '1', '4'))
                s = 50000;
            else if (In(c[13], '1', '4'))
                s = 25000;
            else if (In(c[13], 'A', 'P') && RowLetter(c[2]))
                s = 10000;
            else
                return -1;
        }
        scale = s;
        return 2;
    }

    // The layout without separators has the row at 1, the column at 2 and the sheet number at 4.
    // "0N37144001000000" is sheet 144 at 1:100000; a digit from 1 to 4 at 7, 8 or 12 marks a finer
    // scale.
    if (AllZeroChars(c, {13, 14, 15}) && In(c[9], '1', '4') && RowLetter(c[1]) && Number(c + 2, 2) >= 0) {
        int s = 0;
        if (AllZeroChars(c, {4, 5, 6, 7, 8, 10, 11, 12})) {
            s = 1000000;
        } else if (c[4] == '5' && c[5] == '0' && In(c[6], '1', '4') && AllZeroChars(c, {7, 8, 10, 11, 12})) {
            s = 500000;
        } else if (c[4] == '2' && Number(c + 5, 2) >= 1 && Number(c + 5, 2) <= 36 &&
                   AllZeroChars(c, {7, 8, 10, 11, 12})) {
            s = 200000;
        } else {
            const int m = Number(c + 4, 3);
            if (m < 1 || m > 144) return -1;
            if (AllZeroChars(c, {7, 8, 10, 11, 12}))
                s = 100000;
            else if (AllZeroChars(c, {8, 10, 11, 12}) && In(c[7], '1', '4'))
                s = 50000;
            else if (AllZeroChars(c, {10, 11, 12}) && In(c[8], '1', '4'))
                s = 25000;
            else if (AllZeroChars(c, {10, 11}) && In(c[12], '1', '4'))
                s = 10000;
            else
                return -1;
        }
        scale = s;
        return 2;
    }
    return -1;
}

// Brings the passport's nomenclature into the 16-character layout with separators, checks it, and
// falls back to a code computed from the passport's corners. The frame is then derived from the
// code, in geographic and in rectangular coordinates. Returns 0, or -1 when no code or no frame
// can be had.
int QKonvSXF_F20M::PrepareTopoSheet() {
    const std::string nomenclature = pasport.NomenclatureText();
    int n = int(nomenclature.size());
    // A working copy long enough for every position written below.
    std::string b = nomenclature;
    b.resize(std::max<size_t>(b.size(), 16), '\0');

    // The closing letter defaults by row: A, then B from P to S, and for T and U either C at
    // 1:200000 or D. A letter in the nomenclature itself takes precedence through own.
    const char row = Upper(b[2]);
    char letter = 'A';
    if (In(row, 'P', 'S'))
        letter = 'B';
    else if (row == 'T' || row == 'U')
        letter = scale == 200000 ? 'C' : 'D';
    auto own = [&](int length, int pos) {
        if (n == length && In(b[size_t(pos)], 'A', 'D')) letter = b[size_t(pos)];
    };

    // Sheet numbers are padded to three digits, so that later positions are fixed: "0.N-37-5"
    // becomes "0.N-37-005" and "0.N-37-44" becomes "0.N-37-044". At 1:200000 two digits are
    // enough, as a '2' is put before them below.
    if (scale == 100000 && n < 10) {
        if (n == 8) {
            b.insert(7, "00");
            n = 10;
        } else if (n == 9) {
            b.insert(7, "0");
            n = 10;
        }
    } else if (scale == 200000 && n == 8) {
        b.insert(7, "0");
        n = 9;
    }

    auto put = [&](int pos, char c) { b[size_t(pos)] = c; };
    // The code's tail: `fill` from `pos` up to the dot at 14, then the letter at 15.
    auto finish = [&](int pos, std::string_view fill) {
        // Each case calls own before this, because the tail overwrites the place where the sheet's
        // own letter stands.
        for (char c : fill) put(pos++, c);
        put(14, '.');
        put(15, letter);
    };
    switch (scale) {
        case 10000:
            if (pasport.MapKind == 1) {
                // The two last digits from 1 to 4 become one letter from A to P: 2 and 3 give 1 +
                // 4 * 2 = 9, which is J. Both are read first, since finish then overwrites
                // position 15.
                const char g = b[13], v = b[15];
                if (In(g, '1', '4') && In(v, '1', '4')) put(13, char('A' + (g - '1') + 4 * (v - '1')));
                finish(14, "");
            }
            break;
        case 25000:
            if (pasport.MapKind == 1) {
                own(16, 15);
                finish(14, "");
            }
            break;
        case 50000:
            own(14, 13);
            finish(12, "-0");
            break;
        case 100000:
            own(12, 11);
            finish(10, "-0-0");
            break;
        case 200000: {
            own(11, 10);
            // The two digits move one place to the right to make room for the '2': "0.N-37-05"
            // becomes "0.N-37-205-0-0.A".
            const char d1 = b[7], d2 = b[8];
            put(7, '2');
            put(8, d1);
            put(9, d2);
            finish(10, "-0-0");
            break;
        }
        case 500000: {
            // Taken from the untouched text; "0.N-37-2" becomes "0.N-37-502-0-0.A". A missing
            // digit leaves a zero byte, which CheckNomenclature refuses, and the corners decide.
            const char q = nomenclature.size() > 7 ? nomenclature[7] : '\0';
            own(10, 9);
            put(7, '5');
            put(8, '0');
            put(9, q);
            finish(10, "-0-0");
            break;
        }
        case 1000000:
            own(8, 7);
            finish(6, "-000-0-0");
            break;
        default:
            break;
    }

    sheetCode.fill('\0');
    std::memcpy(sheetCode.data(), b.data(), 16);
    sheetCode[16] = '\0';

    // On success the check also sets the member scale to the one found in the code. Otherwise the
    // point halfway between two passport corners names the sheet at the scale already known.
    if (CheckNomenclature(sheetCode.data(), scale) != 2) {
        const double B = (pasport.GeoCorners[0] + pasport.GeoCorners[4]) / 2.0;
        const double L = (pasport.GeoCorners[1] + pasport.GeoCorners[5]) / 2.0;
        if (!NameableGeo(B, L) || NomenclatureFromGeo(B, L, scale, sheetCode.data()) != 0) return -1;
    }

    double axialDeg = 0.0;
    if (FrameCornersFromCode(sheetCode.data(), scale, axialDeg, frameGeo, nCorners) != 0) return -1;
    axialMeridian = axialDeg / kDegPerRad;
    // The corners come in degrees, while the projection below takes radians, so the conversion
    // must be done first and just once.
    for (size_t i = 0; i < frameGeo.size(); ++i) frameGeo[i] /= kDegPerRad;

    const double Z = ZoneOffset(axialMeridian);
    frameRect.clear();
    // Points are pairs: latitude and longitude in frameGeo, north and east in frameRect, in the
    // same order. The zone offset is added to the east value alone.
    for (size_t i = 0; i + 1 < frameGeo.size(); i += 2) {
        double e = 0.0, north = 0.0;
        GeoToGaussKras(frameGeo[i], frameGeo[i + 1], axialMeridian, e, north);
        frameRect.push_back(north);
        frameRect.push_back(e + Z);
    }
    return 0;
}

// Moves characters from fixed places of the passport field into a code filled with '0'. If the
// field is too short, zero bytes end up in the code, and CheckOverviewCode refuses it for them.
int QKonvSXF_F20M::PrepareOverviewSheet() {
    const auto& nom = pasport.Nomenclature;  // the 32-byte field, zero bytes where unused
    const int n = int(pasport.NomenclatureText().size());
    sheetCode.fill('0');
    sheetCode[16] = '\0';
    sheetCode[1] = nom[0];
    sheetCode[7] = nom[1];
    sheetCode[4] = '6';
    sheetCode[5] = nom[3];
    sheetCode[6] = nom[4];
    if (n > 5) {
        sheetCode[2] = nom[6];
        sheetCode[3] = nom[7];
    }
    if (n > 8) {
        // Two binary digits are turned into a quarter from 1 to 4, "10" giving 3.
        const char a = nom[9], b = nom[10];
        if (a == '0' && b == '0') sheetCode[8] = '1';
        if (a == '0' && b == '1') sheetCode[8] = '2';
        if (a == '1' && b == '0') sheetCode[8] = '3';
        if (a == '1' && b == '1') sheetCode[8] = '4';
    }
    if (pasport.Scale > 1000000) sheetCode[10] = '1';
    scale = pasport.Scale;
    return CheckOverviewCode(sheetCode.data(), scale);
}

// Both parameters can change: a code written with dashes is rearranged in place, and scale is set
// when the code is accepted. As the rearranged code is stored before the checks, its content
// cannot be relied on after -1.
int QKonvSXF_F20M::CheckOverviewCode(char* code, int& scale) {
    if (!code) return -1;
    for (int i = 0; i < 16; ++i)
        if (code[i] == '\0') return -1;

    // A dash at 2 or 3 means a nomenclature as written, not yet the fixed layout. One that starts
    // with "12-01-01" becomes "0101601201000000": family 1 at 1, sheet 01 at 5, part 01 at 2, and
    // scale digit 2 at 7. It then passes as 1:5000000.
    if (code[2] == '-' || code[3] == '-') {
        char c[16];
        std::memcpy(c, code, 16);
        char r[16];
        std::memset(r, '0', 16);
        r[1] = c[0];
        r[4] = '6';
        if (c[2] == '-') {
            switch (c[1]) {
                case '1':
                    r[7] = '1';
                    r[5] = c[3];
                    r[6] = c[4];
                    r[9] = '1';
                    break;
                case '2':
                case '3':
                case '4':
                    r[7] = c[1];
                    r[5] = c[3];
                    r[6] = c[4];
                    r[2] = c[6];
                    r[3] = c[7];
                    if (c[1] == '2') r[9] = '1';
                    break;
                case '5':
                    r[7] = '5';
                    r[5] = c[3];
                    r[6] = c[4];
                    r[2] = c[6];
                    r[3] = c[7];
                    if (c[9] == '0' && c[10] == '0') r[8] = '1';
                    if (c[9] == '0' && c[10] == '1') r[8] = '2';
                    if (c[9] == '1' && c[10] == '0') r[8] = '3';
                    if (c[9] == '1' && c[10] == '1') r[8] = '4';
                    break;
                default:
                    break;
            }
        } else if (c[1] == '1' && c[2] == '0') {
            // Here the dash stands at 3 and one digit follows it. In family 2 both 1 and 2 are
            // accepted, giving 00 and 01; in the others just 1 is, giving 01.
            r[7] = '1';
            r[9] = '3';
            bool ok = true;
            if (c[0] == '2') {
                if (c[4] == '1') {
                    r[5] = '0';
                    r[6] = '0';
                } else if (c[4] == '2') {
                    r[5] = '0';
                    r[6] = '1';
                } else {
                    ok = false;
                }
            } else if (c[4] == '1') {
                r[5] = '0';
                r[6] = '1';
            } else {
                ok = false;
            }
            if (!ok) {
                std::memcpy(code, r, 16);
                return -1;
            }
        } else if (c[1] == '0' && c[2] == '5') {
            // The scale mark takes two characters in this form, so the parts are read one place
            // further right than above.
            r[7] = '2';
            r[5] = c[4];
            r[6] = c[5];
            r[2] = c[7];
            r[3] = c[8];
            r[9] = '3';
        }
        std::memcpy(code, r, 16);
    }

    const char* c = code;
    // From here on the code is in the fixed layout, whichever way it came in, and its tail must be
    // '0' throughout.
    for (int i = 10; i < 16; ++i)
        if (c[i] != '0') return -1;
    if (!In(c[1], '1', '8') || c[4] != '6') return -1;
    // The family at 1 limits the sheet digits at 5 and 6. Family 3 has the sheets 00 and 01,
    // families 6 and 7 go up to 22, family 8 up to 24, and the rest up to 11, digit by digit.
    switch (c[1]) {
        case '3':
            if (c[5] != '0' || !In(c[6], '0', '1')) return -1;
            break;
        case '6':
        case '7':
            if (!In(c[5], '0', '2') || !In(c[6], '0', '2')) return -1;
            break;
        case '8':
            if (!In(c[5], '0', '2') || !In(c[6], '0', '4')) return -1;
            break;
        default:
            if (!In(c[5], '0', '1') || !In(c[6], '0', '1')) return -1;
            break;
    }
    // The digit at 7 decides the scale, from 1 for 1:10000000 to 5 for 1:500000, and with it the
    // range of the part digits at 2 and 3.
    switch (c[7]) {
        case '1':
        case '2': {
            const char hi = c[7] == '1' ? '0' : '1';
            if (!In(c[2], '0', hi) || !In(c[3], '0', hi) || c[8] != '0' || !In(c[9], '1', '4')) return -1;
            // The digits at 9 and 0 belong together: 2 or 4 needs a 1 or 2 at the start, 1 or 3
            // needs a '0' there.
            if ((c[9] == '2' || c[9] == '4') && !In(c[0], '1', '2')) return -1;
            if ((c[9] == '1' || c[9] == '3') && c[0] != '0') return -1;
            scale = c[7] == '1' ? 10000000 : 5000000;
            return 0;
        }
        case '3':
            if (!In(c[2], '0', '3') || !In(c[3], '0', '3') || c[8] != '0' || c[9] != '0' || c[0] != '0')
                return -1;
            scale = 2500000;
            return 0;
        case '4':
            if (!Digit(c[2]) || !Digit(c[3]) || c[8] != '0' || c[9] != '0' || c[0] != '0') return -1;
            scale = 1000000;
            return 0;
        case '5':
            if (!Digit(c[2]) || !Digit(c[3]) || !In(c[8], '1', '4') || c[9] != '0' || c[0] != '0') return -1;
            scale = 500000;
            return 0;
        default:
            return -1;
    }
}

// Characters at fixed places are copied, and the separators between them are not looked at:
// "1-1-05-07" becomes "0W05707101000000". An unknown first digit leaves '0' as the family, which
// CheckChartCode refuses.
int QKonvSXF_F20M::PrepareChartSheet() {
    const auto& nom = pasport.Nomenclature;
    sheetCode.fill('0');
    sheetCode[16] = '\0';
    if (nom[0] == '1') sheetCode[1] = 'W';
    if (nom[0] == '2') sheetCode[1] = 'X';
    if (nom[0] == '3') sheetCode[1] = 'Z';
    sheetCode[4] = '7';
    sheetCode[2] = nom[4];
    sheetCode[3] = nom[5];
    // Family W alone has a column; X and Z must keep "00" there to pass the check.
    if (sheetCode[1] == 'W') {
        sheetCode[5] = nom[7];
        sheetCode[6] = nom[8];
    }
    sheetCode[7] = nom[2];
    sheetCode[9] = '1';
    scale = pasport.Scale;
    return CheckChartCode(sheetCode.data(), scale);
}

int QKonvSXF_F20M::CheckChartCode(const char* code, int& scale) {
    if (!code) return -1;
    for (int i = 0; i < 16; ++i)
        if (code[i] == '\0') return -1;
    const char* c = code;
    if (c[0] != '0' || c[4] != '7' || !In(c[8], '0', '1')) return -1;
    const char family = Upper(c[1]);
    // A non-digit gives -1, which the lower limits below refuse for family W; X and Z compare the
    // column characters directly.
    const int band = Number(c + 2, 2);
    const int column = Number(c + 5, 2);
    if (c[7] == '1') {
        if (family == 'W') {
            // The variant 2 at position 9 exists for band 1 alone.
            if (!In(c[9], '1', '2') || band < 1 || band > 12 || (c[9] == '2' && band != 1) || column < 1 ||
                column > 20)
                return -1;
        } else if (family == 'X' || family == 'Z') {
            if (band < 1 || band > 12 || c[5] != '0' || c[6] != '0' || c[9] != '1') return -1;
        } else {
            return -1;
        }
        scale = 2000000;
        return 0;
    }
    if (c[7] == '2') {
        if (c[9] != '1') return -1;
        if (family == 'W') {
            if (c[2] != '0' || !In(c[3], '1', '6') || column < 1 || column > 10) return -1;
        } else if (family == 'X' || family == 'Z') {
            if (c[2] != '0' || !In(c[3], '1', '4') || c[5] != '0' || c[6] != '0') return -1;
        } else {
            return -1;
        }
        scale = 4000000;
        return 0;
    }
    return -1;
}

// Needs frameGeo and scale to be set. Without a usable first point the code stays filled with '0'
// before the marks are put in, and the result is 0 all the same.
int QKonvSXF_F20M::SheetCodeFromPoint() {
    sheetCode.fill('0');
    sheetCode[16] = '\0';
    if (frameGeo.size() >= 2 && NameableGeo(frameGeo[0], frameGeo[1]))
        NomenclatureFromGeo(frameGeo[0], frameGeo[1], 100000, sheetCode.data());
    // The mark at 4 is A or B, telling whether a '0' stood there. It keeps these codes apart from
    // overview codes, with '6' there, and chart codes, with '7'.
    sheetCode[4] = sheetCode[4] == '0' ? 'A' : 'B';
    sheetCode[7] = scale == 10000 ? '2' : '1';
    return 0;
}

int QKonvSXF_F20M::SheetCodeFromPoint2() {
    sheetCode.fill('0');
    sheetCode[16] = '\0';
    if (frameGeo.size() >= 2 && NameableGeo(frameGeo[0], frameGeo[1]))
        NomenclatureFromGeo(frameGeo[0], frameGeo[1], 100000, sheetCode.data());
    // The same rule with 8 and 9, so position 4 also tells which of the two functions made the
    // code.
    sheetCode[4] = sheetCode[4] == '0' ? '8' : '9';
    sheetCode[7] = scale == 10000 ? '2' : '1';
    return 0;
}

// Builds the name from a nomenclature with dashes, or takes one without dashes as it is.
// "0.N-37-05" at 1:200000 gives N37, the mark 2 and 05, padded with zeros to "N3720500"; the
// extension is added last.
QString QKonvSXF_F20M::MakeOutputName() const {
    const std::string nom = pasport.NomenclatureText();
    std::string name;
    if (nom.find('-') != std::string::npos) {
        auto at = [&](size_t i) { return i < nom.size() ? nom[i] : '\0'; };
        for (size_t i : {size_t(2), size_t(4), size_t(5)})
            if (at(i) != '\0') name += at(i);
        if (scale == 200000) name += '2';
        if (scale == 500000) name += "50";
        for (size_t i = 7; i < nom.size() && nom[i] != '.'; ++i)
            if (nom[i] != '-') name += nom[i];
        if (name.size() < 8) name.resize(8, '0');
        bool plain = true;
        for (size_t i = 0; i < 8; ++i)
            if (!NameChar(static_cast<unsigned char>(name[i]))) plain = false;
        if (!plain) {
            name = "NoData";
        } else if (scale == 10000 && name.size() > 8) {
            // As in PrepareTopoSheet, two digits are folded into a letter: "0.N-37-144-1-2-3" is
            // first "N37144123" and then "N371441J", which brings the name back to eight
            // characters.
            const char g = name[7], v = name[8];
            if (In(g, '1', '4') && In(v, '1', '4')) {
                name[7] = char('A' + (g - '1') + 4 * (v - '1'));
                name.resize(8);
            }
        }
    } else {
        name = nom;
    }
    // Text from the file never leaves the output folder: only letters, digits, '-' and
    // '_' are kept, so no separator, dot name or control byte reaches the file name.
    std::string plainName;
    // "NoData" is not copied, so that the name of the source file is tried first; the word itself
    // is used just when that is empty as well.
    if (name != "NoData")
        for (char c : name)
            if (NameChar(static_cast<unsigned char>(c)) || c == '-' || c == '_') plainName += c;
    QString base = FromCp1251(plainName);
    if (base.isEmpty()) base = QFileInfo(pathSxf).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("NoData");
    return base + extOut;
}

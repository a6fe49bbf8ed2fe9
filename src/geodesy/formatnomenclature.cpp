/*
 * Builds the printed sheet name from fixed positions of the compact code: the row letter at 1, the
 * column at 2 and 3, the part number from 4 or 5, and the quarter at 7. The scale, given as a
 * denominator or a key, decides which of these positions are read.
 */
#include "geodesy/formatnomenclature.h"

namespace {

// Digits that are not numbers read as 0.
int Digit(const QString& code, int at) {
    const QChar c = at < code.size() ? code[at] : QChar('0');
    return c.isDigit() ? c.digitValue() : 0;
}

int Number(const QString& code, int from, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i) n = n * 10 + Digit(code, from + i);
    return n;
}

// A number outside 1 to 4 gives an empty string, so the name then ends at its last hyphen.
QString QuarterLetter(int n) {
    static const char* const letters[] = {"А", "Б", "В", "Г"};
    return n >= 1 && n <= 4 ? QString::fromUtf8(letters[n - 1]) : QString();
}

}  // namespace

QString FormatNomenclature(int scale, const QString& code) {
    int key = scale;
    if (scale > 10) {
        switch (scale) {
            case 1000000: key = 1; break;
            case 500000: key = 2; break;
            case 200000: key = 3; break;
            case 100000: key = 4; break;
            case 50000: key = 5; break;
            default: return code;
        }
    }
    // Numbers lose their leading zeros: column "05" prints as 5.
    const QString row = code.size() > 1 ? QString(code[1]) : QString('0');
    const QString base = row + "-" + QString::number(Number(code, 2, 2));
    switch (key) {
        case 1:
            return base;
        case 2:
            // Position 4 holds the scale mark, so the part starts at 5: "03" gives the third
            // letter.
            return base + "-" + QuarterLetter(Number(code, 5, 2));
        case 3: {
            static const char* const tens[] = {"", "X", "XX", "XXX"};
            static const char* const units[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
            // Tens and units are written separately: "36" becomes XXX and VI, that is XXXVI.
            const int t = Digit(code, 5);
            return base + "-" + (t <= 3 ? tens[t] : "") + units[Digit(code, 6)];
        }
        case 4:
            return base + "-" + QString::number(Number(code, 4, 3));
        case 5:
            return base + "-" + QString::number(Number(code, 4, 3)) + "-" + QuarterLetter(Digit(code, 7));
        default:
            return base;
    }
}

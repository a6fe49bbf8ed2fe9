// The code page of a layer's dBASE text: the layer's code page file (".cpg", one line
// naming it, as GIS programs write it beside the table) or else the table's language
// driver byte. The values are converted from it to the set's Windows-1251.

#include "import/shape/shp_f20s.h"
#include "model/cp1251.h"

namespace {

// The code page a number names; "65001" is the Windows name of UTF-8.
shp_f20s::DbfCodePage CodePageNumbered(const QByteArray& digits) {
    if (digits == "1251") return shp_f20s::kCodePage1251;
    if (digits == "866") return shp_f20s::kCodePage866;
    if (digits == "65001") return shp_f20s::kCodePageUtf8;
    return shp_f20s::kCodePageUnstated;
}

bool AllDigits(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

shp_f20s::DbfCodePage shp_f20s::CodePageFromCpg(const QByteArray& text) {
    // The first line, without a byte-order mark, blanks or case.
    QByteArray name = text;
    if (name.startsWith("\xEF\xBB\xBF")) name.remove(0, 3);
    const int end = name.indexOf('\n');
    if (end >= 0) name.truncate(end);
    name = name.trimmed().toUpper();
    if (name == "UTF-8" || name == "UTF8") return kCodePageUtf8;
    // "ANSI" and "OEM" alone name the system's own code pages, which on the Russian
    // systems the sets are made for are 1251 and 866.
    if (name == "ANSI") return kCodePage1251;
    if (name == "OEM") return kCodePage866;
    // A number, alone or behind the prefix of one of its usual spellings.
    for (const char* prefix : {"", "CP", "CP-", "WINDOWS-", "WINDOWS", "ANSI ", "OEM ", "IBM", "IBM-"}) {
        if (!name.startsWith(prefix)) continue;
        const QByteArray digits = name.mid(int(qstrlen(prefix)));
        if (AllDigits(digits)) return CodePageNumbered(digits);
    }
    return kCodePageUnstated;
}

shp_f20s::DbfCodePage shp_f20s::CodePageFromLdid(unsigned char ldid) {
    switch (ldid) {
        case 0xC9:
            return kCodePage1251;
        case 0x26:
        case 0x65:
            return kCodePage866;
        default:
            return kCodePageUnstated;
    }
}

QString shp_f20s::DecodeDbfText(const char* bytes, int n) const {
    if (n <= 0) return QString();
    switch (dbfCodePage) {
        case kCodePageUtf8:
            return QString::fromUtf8(bytes, n);
        case kCodePage866:
            return FromCp866(bytes, n);
        default:
            return FromCp1251(bytes, n);
    }
}

QString shp_f20s::ReplacedCharsLine() const {
    if (replacedChars <= 0) return {};
    return tr(" Слой %1: знаков, которых нет в кодировке Windows-1251, заменено на \"?\": %2")
        .arg(shpName)
        .arg(replacedChars);
}

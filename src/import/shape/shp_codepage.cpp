// The code page of a layer's dBASE text: the layer's code page file (".cpg", one line
// naming it, as GIS programs write it beside the table) or else the table's language
// driver byte. The values are converted from it to the set's Windows-1251.

#include <QRegularExpression>
#include <QTextCodec>

#include "import/shape/shp_f20s.h"
#include "model/cp1251.h"

namespace {

constexpr int kMibUtf8 = 106;
constexpr int kMib1251 = 2251;

QTextCodec* Named(const QByteArray& name) {
    return QTextCodec::codecForName(name);
}

// Whether a codec reads and writes the printable ASCII characters as themselves: a
// dBASE table keeps its numbers, dates and padding in ASCII whatever the code page of
// its text, and its values are cut at their blanks before they are decoded.
bool ReadsAsciiAsAscii(QTextCodec* codec) {
    if (codec == nullptr) return false;
    QByteArray ascii;
    for (char c = ' '; c < 0x7F; ++c) ascii += c;
    const QString latin = QString::fromLatin1(ascii);
    return codec->toUnicode(ascii) == latin && codec->fromUnicode(latin) == ascii;
}

// The code page of a Windows code page number: the numbers whose code pages the text
// codecs know by another name, then "CP" and the number.
QTextCodec* CodePageNumbered(int number) {
    switch (number) {
        case 65001:
            return Named("UTF-8");
        case 20866:
            return Named("KOI8-R");
        case 21866:
            return Named("KOI8-U");
        case 10000:
            return Named("macintosh");
        case 10007:
            return Named("x-mac-cyrillic");
        case 20127:
            return Named("US-ASCII");
        case 932:
            return Named("Shift_JIS");
        case 936:
            return Named("GBK");
        case 949:
            return Named("windows-949");
        case 950:
            return Named("Big5");
        case 51932:
            return Named("EUC-JP");
        case 51949:
            return Named("EUC-KR");
        case 54936:
            return Named("GB18030");
        default:
            break;
    }
    if (number >= 28591 && number <= 28606) return Named("ISO-8859-" + QByteArray::number(number - 28590));
    return Named("CP" + QByteArray::number(number));
}

QTextCodec* CodePageNamed(const QByteArray& name) {
    if (name.isEmpty()) return nullptr;
    if (name == "UTF-8" || name == "UTF8") return Named("UTF-8");
    // "ANSI" and "OEM" alone name the system's own code pages, which on the Russian
    // systems the sets are made for are 1251 and 866.
    if (name == "ANSI") return Named("windows-1251");
    if (name == "OEM") return Named("IBM866");
    // A part of ISO 8859, as ArcGIS numbers it ("88595") or by its name.
    static const QRegularExpression iso(QStringLiteral("^(?:ISO[-_ ]?)?8859[-_ ]?([0-9]{1,2})$"));
    const QRegularExpressionMatch part = iso.match(QString::fromLatin1(name));
    if (part.hasMatch()) return Named("ISO-8859-" + part.captured(1).toLatin1());
    // A number, alone or behind the prefix of one of its usual spellings.
    static const QRegularExpression numbered(
        QStringLiteral("^(?:CP|CP-|CP |WINDOWS-|WINDOWS|ANSI |OEM |IBM|IBM-)?([0-9]{1,6})$"));
    const QRegularExpressionMatch number = numbered.match(QString::fromLatin1(name));
    if (number.hasMatch()) return CodePageNumbered(number.captured(1).toInt());
    // Any other name the codecs know ("KOI8-R", "Big5", "Shift_JIS").
    return Named(name);
}

}  // namespace

QByteArray shp_f20s::CpgFirstLine(const QByteArray& text) {
    QByteArray line = text;
    if (line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    const int end = line.indexOf('\n');
    if (end >= 0) line.truncate(end);
    return line.trimmed();
}

QTextCodec* shp_f20s::CodePageFromCpg(const QByteArray& text) {
    // The first line, without case.
    QTextCodec* codec = CodePageNamed(CpgFirstLine(text).toUpper());
    return ReadsAsciiAsAscii(codec) ? codec : nullptr;
}

QTextCodec* shp_f20s::CodePageFromLdid(unsigned char ldid) {
    switch (ldid) {
        case 0xC9:
            return Named("windows-1251");
        case 0x26:
        case 0x65:
            return Named("IBM866");
        default:
            return nullptr;
    }
}

bool shp_f20s::TextInWindows1251() const {
    return dbfCodec == nullptr || dbfCodec->mibEnum() == kMib1251;
}

QString shp_f20s::DecodeDbfText(const char* bytes, int n) const {
    if (n <= 0) return QString();
    if (TextInWindows1251()) return FromCp1251(bytes, n);
    if (dbfCodec->mibEnum() == kMibUtf8) return QString::fromUtf8(bytes, n);
    // A codec reading without a state keeps the bytes of a character its input ends
    // inside for a next call that never comes: a blank behind them ends that character
    // as one not read (U+FFFD), and is taken off again.
    QByteArray ended(bytes, n);
    ended += ' ';
    QString text = dbfCodec->toUnicode(ended);
    if (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

namespace {

// A code page as the lines name it: the set's own by its usual name, the others by the
// codecs' names.
QString CodePageTitle(const QTextCodec* codec) {
    if (codec == nullptr || codec->mibEnum() == kMib1251) return QStringLiteral("Windows-1251");
    return QString::fromLatin1(codec->name());
}

}  // namespace

QString shp_f20s::ReplacedCharsLine() const {
    if (replacedChars <= 0) return {};
    return tr(" Слой %1: знаков, которых нет в кодировке Windows-1251, заменено на \"?\": %2")
        .arg(shpName)
        .arg(replacedChars);
}

QString shp_f20s::UnreadCharsLine() const {
    if (unreadChars <= 0) return {};
    // Where the code page was named: the code page file, else the table's language
    // driver byte (or nothing, for the set's own).
    const QString named = !cpgPath.isEmpty() && cpgKnown ? cpgPath : dbfName;
    return tr(" Слой %1: текст не в кодировке %2 файла %3; знаков, которые в ней не читаются, заменено "
              "на \"?\": %4")
        .arg(shpName, CodePageTitle(dbfCodec), named)
        .arg(unreadChars);
}

QString shp_f20s::UnknownCodePageLine() const {
    if (cpgPath.isEmpty() || cpgKnown) return {};
    return tr(" Слой %1: кодировка \"%2\" файла %3 неизвестна; текст прочитан в кодировке %4")
        .arg(shpName, cpgName, cpgPath, CodePageTitle(dbfCodec));
}

QString shp_f20s::DeletedRecordsLine() const {
    if (recordsDeleted <= 0) return {};
    return tr(" Слой %1: записей, помеченных в файле dBASE как удаленные, пропущено: %2")
        .arg(shpName)
        .arg(recordsDeleted);
}

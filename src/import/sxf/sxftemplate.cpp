// SXF label templates (localisation 5): the box of all contours, the words of their
// texts, the characteristics read back from the words by the template number, and the
// caption item 179 laid out by the template.

#include <cmath>
#include <functional>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"

namespace {

// Turns one SXF template label into a four-cornered box and a caption item 179.
// ConvertTemplateLabel drives the work: it reads the contour texts and points, hands the texts to
// SplitLabelWords, reduces the points to the box, then calls RecoverCharacteristics and
// BuildLabelTemplate. They share the word list labelWords, the template number value220 and the
// string semOut, whose items have the form "code:value/". The order matters: characteristics are
// recovered from contour words alone, item 9 is split only when the contours gave no word, and the
// caption is laid out last, from the words or else from the characteristics.
const QString kReadSourceError =
    QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A contour text that says something: not empty, and not a single character other
// than a blank, a digit, a Latin letter or a byte from 0x80 on.
bool Usable(const std::string& t) {
    if (t.empty()) return false;
    if (t.size() > 1) return true;
    const unsigned char c = static_cast<unsigned char>(t[0]);
    // A single blank passes, so its contour still widens the box although SplitLabelWords gets no
    // word from it; a single "-" fails and its contour is left out of the box.
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           c >= 0x80;
}

// One wood species, looked up both ways: RecoverCharacteristics goes from a word's beginning to
// the code, BuildLabelTemplate from the code back to the abbreviation. Words are compared as
// Windows-1251 bytes, so the match is case-sensitive.
struct Species {
    const char* abbreviation;  // UTF-8
    int code;
};
const Species kSpecies[] = {
    {"ель", 101}, {"сос", 102}, {"лис", 103}, {"кед", 104}, {"пих", 105}, {"сек", 106}, {"кип", 107},
    {"туя", 108}, {"тис", 109}, {"бер", 201}, {"оси", 202}, {"ясе", 203}, {"дуб", 204}, {"кле", 205},
    {"топ", 206}, {"оль", 207}, {"бук", 208}, {"вяз", 209}, {"ива", 210}, {"лип", 211}, {"гра", 212},
    {"пал", 213}, {"иль", 214}, {"оре", 215}, {"каш", 216}, {"эвк", 217}, {"тут", 218}, {"гр.", 219},
    {"шип", 220}, {"ака", 221}, {"баг", 222},
};

// The sign that follows the species names in the caption, by template number. Numbers without a
// sign give an empty string, so callers can append the result without a check.
const char* ClosingMark(int t) {
    switch (t) {
        case 29:
        case 33:
        case 37:
            return "!";
        case 30:
        case 39:
            return "!?";
        case 31:
        case 34:
        case 38:
            return "?";
        case 32:
        case 41:
            return "?!";
        case 40:
            return "^";
        default:
            return "";
    }
}

// Material word of a characteristic-10 value (its first character).
std::string MaterialWord(const std::string& value) {
    // An empty value is mapped to '\0' and ends in the default branch. The empty result tells
    // BuildLabelTemplate to leave out the "=" part; the digits are the same ones that the material
    // step of RecoverCharacteristics writes.
    switch (value.empty() ? '\0' : value[0]) {
        case '1':
            return Cp1251("Бет");
        case '2':
            return Cp1251("ЖБ");
        case '3':
            return Cp1251("М");
        case '4':
            return Cp1251("К");
        case '5':
            return Cp1251("Д");
        case '6':
            return Cp1251("Зем");
        default:
            return {};
    }
}

// Letter of a characteristic-34 value.
std::string Letter34(const std::string& value) {
    // Reverses the letter step of RecoverCharacteristics: "34:2/" comes from a word starting with
    // К and gives К again. Value 1 gives a Latin B, also where the word had the Cyrillic letter.
    switch (value.empty() ? '\0' : value[0]) {
        case '1':
            return "B";
        case '2':
            return Cp1251("К");
        case '3':
            return Cp1251("П");
        case '6':
            return Cp1251("Т");
        default:
            return {};
    }
}

}  // namespace

// Appends the words of one text to labelWords, so the contours of a label add up to a single list.
// Blanks, hyphens and backslashes separate: "12-34 К" gives "12", "34" and "К". A run of
// separators yields no empty word, which means a missing value moves the later words down one
// index.
void QKonvSXF_F20M::SplitLabelWords(std::string_view text, bool item9, int format) {
    std::string word;
    auto store = [&] {
        if (word.empty()) return;
        bool cut = false;
        // Both limits cut instead of failing: a long word keeps its first kMaxWordLength bytes,
        // and words beyond kMaxLabelWords are dropped.
        if (int(word.size()) > kMaxWordLength) {
            word.resize(size_t(kMaxWordLength));
            cut = true;
        }
        if (nLabelWords < kMaxLabelWords) {
            labelWords.push_back(word);
            nLabelWords = int(labelWords.size());
        } else {
            cut = true;
        }
        // The flag is reset once per label in ConvertTemplateLabel, so many cut words still lead
        // to one remark.
        if (cut && !labelWordsCut) {
            labelWordsCut = true;
            WriteObjectRemark(
                QStringLiteral("слов подписи больше %1 или слово длиннее %2 знаков: лишнее отброшено")
                    .arg(kMaxLabelWords)
                    .arg(kMaxWordLength));
        }
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') break;
        // In item 9 of templates from 27 on, the stretch from "&" to the next "|" is skipped:
        // "сос&xx|20" gives "сос" and "20". The word before "&" is stored first, so it survives
        // even when no bar follows and the rest of the text is given up.
        if (item9 && value220 >= 27 && c == '&') {
            const size_t bar = text.find('|', i);
            store();
            if (bar == std::string_view::npos) return;
            i = bar;
            continue;
        }
        if (c == ' ' || c == '-' || c == '\\' || (item9 && c == '|')) {
            store();
            // Here the first blank ends the text, not just the word; what follows it in item 9 is
            // not split.
            if (item9 && c == ' ' && value220 >= 29 && format == 4) return;
            continue;
        }
        word += c;
    }
    // The last word has no separator behind it and would be lost without this call.
    store();
}

// Returns 64 when the label went through and a negative code when reading or converting failed.
// Points of all accepted contours are collected one behind the other in `points`, with nPoints as
// the fill mark, and are replaced at the end by the four corners of their box.
int QKonvSXF_F20M::ConvertTemplateLabel(int format) {
    // The words and flags belong to one label. SplitLabelWords only appends, so without this reset
    // the words of the previous label would end up in this one's caption.
    objOutsideSheet = 0;
    labelWords.clear();
    nLabelWords = 0;
    labelWordsCut = false;
    labelText.clear();
    int outside = 0;
    const bool real = pasport.HasRealCoordinates();
    const bool textInMetric = recHead.HasTextInMetric();
    // Adding 2.5 before the cut to an integer means rounding to the nearest and adding 2: 12.3
    // gives 14 and 12.6 gives 15. Without real coordinates, a label whose first contour has four
    // or more points gets no extra height.
    if (real)
        labelHeight = int16_t(int(double(scale) * textScale / 1000.0 + 2.5));
    else
        labelHeight =
            nPoints < 4 ? int16_t(int(double(deviceResolution) * textScale / 1000.0 + 2.5)) : int16_t(0);

    // A contour text at `pos`: the length byte, then the text; -1 after a short read.
    auto readText = [&](qint64 pos) -> int {
        unsigned char n = 0;
        if (!ReadSource(pos, &n, 1)) return -1;
        std::string text(n, '\0');
        if (n > 0 && !ReadSource(pos + 1, text.data(), n)) return -1;
        // Text behind a zero byte is padding. When there is none, find returns npos and min keeps
        // the full size.
        text.resize(std::min(text.size(), text.find('\0')));
        if (pasport.TextEncoding == 0 || format == 3) text = Dos866ToWin1251(text);
        labelText = text;
        lenLabelText = n;
        // The stored length is returned, not the length after the cut at the zero byte, because
        // the caller needs it to step over the text in the source.
        return n;
    };
    // `count` points of metricRaw behind the `base` points collected; the contour's
    // words at its first point. Points outside the sheet, or -10.
    auto convert = [&](int base, int count) -> int {
        // The new points go behind the `base` points already held. A negative result is passed on,
        // and the contour's words are then not added.
        const int out = LabelPointsToPlane(base, count);
        if (out >= 0 && count > 0) {
            SplitLabelWords(labelText, false, format);
            labelText.clear();
        }
        return out;
    };

    int rawLength = 0;
    if (textInMetric) {
        rawLength = readText(posRecord + lenRecordHead + lenMetricRead);
        if (rawLength < 0) {
            AbortConversion(kReadSourceError);
            return -2;
        }
        // With nPoints at 0 the contour neither widens the box nor gives words, and the first
        // usable subobject is stored from index 0 in its place.
        if (!Usable(labelText)) nPoints = 0;
    }
    if (nPoints > 0) {
        const int r = convert(0, nPoints);
        if (r < 0) return r;
        outside += r;
    }

    const int subCount = recHead.SubObjectCount;
    for (int s = 0; s < subCount; ++s) {
        // Steps over the text of the contour before: its length byte, its bytes and one byte more,
        // so a text of 5 moves the position by 7. rawLength still belongs to the previous contour
        // here, so this has to come before the next readText.
        if (textInMetric) posMetric += rawLength + 2;
        if (const int r = ReadSubobjectMetric(); r < 0) return r;
        const int count = std::max<int>(0, subPoints);
        if (textInMetric) {
            rawLength = readText(posMetric);
            if (rawLength < 0) {
                AbortConversion(kReadSourceError);
                return -2;
            }
        }
        // An unusable text skips the contour: nPoints stays as it is and the next contour takes
        // the same place. Without texts in the metric, each subobject counts.
        if (!textInMetric || Usable(labelText)) {
            const int r = convert(nPoints, count);
            if (r < 0) return r;
            outside += r;
            // Raised only after convert, which needs the old value as the base for the new points.
            nPoints += count;
        }
        labelText.clear();
    }

    // Runs once over all collected points and before the box is formed, so the minimum and maximum
    // are taken from the converted values.
    if (const int r = LabelPointsToOutput(); r < 0) return r;

    if (outside > 0) WriteObjectRemark(QStringLiteral("метрика исходного объекта выходит за пределы листа"));
    // The label counts as outside only when all its points are; a label left with no points
    // compares 0 with 0 and is marked too.
    if (outside == nPoints) objOutsideSheet = 1;

    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    // Without points the box stays all zeros, and the label height is not added.
    if (nPoints > 0) {
        x1 = x2 = points[0];
        y1 = y2 = points[1];
        for (int i = 1; i < nPoints; ++i) {
            x1 = std::min(x1, points[size_t(2 * i)]);
            x2 = std::max(x2, points[size_t(2 * i)]);
            y1 = std::min(y1, points[size_t(2 * i + 1)]);
            y2 = std::max(y2, points[size_t(2 * i + 1)]);
        }
        // The points mark where the texts stand, so the box is extended by the text height on the
        // side of the larger y.
        y2 += labelHeight;
    }
    // One to three collected points take fewer than the eight numbers of the box; a longer array
    // is not shortened, and nPoints = 4 below sets the valid part.
    if (points.size() < 8) points.resize(8);
    const double box[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    std::copy(box, box + 8, points.begin());
    recOut.Bounds[0] = x1;
    recOut.Bounds[1] = y1;
    recOut.Bounds[2] = x2;
    recOut.Bounds[3] = y2;
    // First and last point are corners 0 and 3 of the box, in the order in which the corners were
    // just written.
    recOut.FirstPoint[0] = x1;
    recOut.FirstPoint[1] = y1;
    recOut.LastPoint[0] = x1;
    recOut.LastPoint[1] = y2;
    nPoints = 4;

    // Comes before the split of item 9, so characteristics are never recovered from item 9 words.
    // It can also change value220, which both following steps read.
    if (!linkMode && value220 >= 1) RecoverCharacteristics();
    if (nLabelWords == 0) {
        if (const auto item = GetSemCodeValue(semOut, "9:")) SplitLabelWords(*item, true, format);
    }
    BuildLabelTemplate();
    return 64;
}

// Appends items to semOut by the position of each word, with the template number saying which code
// stands where. A missing word adds no item, and items already present are not looked up first.
void QKonvSXF_F20M::RecoverCharacteristics() {
    auto w = [&](int i) -> std::string { return i < nLabelWords ? labelWords[size_t(i)] : std::string(); };
    auto put = [&](int code, int i) {
        const std::string v = w(i);
        if (v.empty()) return false;
        semOut += std::to_string(code) + ":" + v + "/";
        return true;
    };
    auto material = [&](int i) {
        const std::string v = w(i);
        static const std::pair<const char*, const char*> kMaterials[] = {{"ЖБ", "10:2/"},  {"М", "10:3/"},
                                                                         {"К", "10:4/"},   {"Д", "10:5/"},
                                                                         {"Зем", "10:6/"}, {"Бет", "10:1/"}};
        for (const auto& [start, item] : kMaterials) {
            // The beginning of the word is enough, so "Мет" gives "10:3/". A word that matches
            // nothing adds no item.
            if (StartsWith(v, Cp1251(start))) {
                semOut += item;
                return;
            }
        }
    };
    auto letter = [&](int i, bool latinB) {
        const std::string v = w(i);
        if (v.empty()) return;
        const char c = v[0];
        // Template 5 is read with the Cyrillic В (byte C2), templates 9 to 11 with the Latin B.
        // The other bytes are К, П and Т in Windows-1251.
        if (c == (latinB ? 'B' : '\xC2'))
            semOut += "34:1/";
        else if (c == '\xCA')
            semOut += "34:2/";
        else if (c == '\xCF')
            semOut += "34:3/";
        else if (c == '\xD2')
            semOut += "34:6/";
    };

    int t = value220;
    if (t > 41) {
        t = 30;
        // The member is changed too, so the item 9 split and BuildLabelTemplate go on with
        // template 30.
        value220 = 30;
    }
    switch (t) {
        case 1:
        case 2:
            put(4, 0);
            // Code 31 holds a range and needs both ends: words "5" and "8" give "31:5-8/", and one
            // alone gives nothing.
            if (!w(1).empty() && !w(2).empty()) semOut += "31:" + w(1) + "-" + w(2) + "/";
            break;
        case 3:
        case 4:
            put(11, 0);
            put(7, 1);
            break;
        case 5:
            put(11, 0);
            put(7, 1);
            letter(2, false);
            break;
        case 6:
        case 8:
            put(77, 0);
            put(78, 1);
            if (put(80, 2)) put(81, 3);
            break;
        case 7:
            // Counting starts at word 1 because word 0 is the leading text of this template, the
            // part that table A puts behind "=". Templates 9 to 12 and 26 do the same.
            put(77, 1);
            put(78, 2);
            if (put(80, 3)) put(81, 4);
            break;
        case 9:
        case 10:
        case 11:
            put(7, 1);
            put(2, 2);
            letter(3, true);
            put(28, 4);
            break;
        case 12:
            put(11, 1);
            put(2, 2);
            put(46, 3);
            put(12, 4);
            break;
        case 13:
            put(11, 0);
            put(2, 1);
            put(46, 2);
            put(12, 3);
            break;
        case 14:
            material(0);
            put(2, 1);
            put(11, 2);
            put(83, 3);
            put(76, 4);
            break;
        case 15:
            put(27, 0);
            put(2, 1);
            put(11, 2);
            put(7, 3);
            break;
        case 16:
        case 17:
            material(0);
            put(11, 1);
            put(1, 2);
            break;
        case 18:
            material(0);
            put(2, 1);
            put(46, 2);
            put(12, 3);
            break;
        case 19:
        case 20:
        case 21:
            material(0);
            put(1, 1);
            put(2, 2);
            put(46, 3);
            put(12, 4);
            break;
        case 22:
            material(0);
            put(2, 1);
            put(46, 2);
            // Word 3 is skipped: it is text that table A joins directly to word 4, as in "св."
            // before the value.
            put(12, 4);
            break;
        case 23:
        case 24:
            put(2, 0);
            put(46, 1);
            put(12, 2);
            break;
        case 25:
            put(1, 0);
            put(2, 1);
            put(46, 2);
            put(12, 3);
            break;
        case 26:
            put(2, 1);
            put(1, 2);
            put(11, 3);
            break;
        default:
            if (t >= 27 && t <= 41) {
                // s counts the name words at the front and so gives the index of the first number.
                // With "сос", "бер", "20" it becomes 2, the list is "62:102,201/" and "20" goes to
                // code 1.
                int s = 0;
                if (t == 33 || t == 34 || t == 40) {
                    // These templates have a fixed species and no name word, so s stays 0 and the
                    // numbers start at word 0.
                    semOut += t == 33 ? "62:100/" : t == 34 ? "62:200/" : "62:213/";
                } else {
                    std::string list;
                    for (int i = 0; i < 2; ++i) {
                        const std::string v = w(i);
                        // Bytes from C0 on are the Russian letters А to я in Windows-1251. An
                        // unknown name still raises s, so the numbers behind it keep their places
                        // although it adds no code.
                        if (v.empty() || static_cast<unsigned char>(v[0]) < 0xC0) continue;
                        ++s;
                        for (const Species& sp : kSpecies) {
                            if (StartsWith(v, Cp1251(sp.abbreviation))) {
                                list += std::to_string(sp.code) + ",";
                                break;
                            }
                        }
                    }
                    if (!list.empty()) {
                        list.pop_back();
                        semOut += "62:" + list + "/";
                    }
                }
                put(1, s);
                if (t <= 35) {
                    put(60, s + 1);
                    put(61, s + 2);
                }
            }
            break;
    }
    lenSemOut = int(semOut.size());
    WriteObjectRemark(QStringLiteral("возможно некорректно воостановлена подпись-шаблон"));
}

// Table A fills the layout from the words when their count suits the template. Otherwise table B
// builds it from the characteristics in semOut, and a remark is written when those give nothing
// beyond the fixed beginning.
void QKonvSXF_F20M::BuildLabelTemplate() {
    const int t = value220;
    const int n = nLabelWords;
    auto w = [&](int i) -> std::string { return i >= 0 && i < n ? labelWords[size_t(i)] : std::string(); };
    auto has = [&](int code) { return FindSemCode(semOut, std::to_string(code) + ":") >= 0; };
    auto v = [&](int code) {
        return GetSemCodeValue(semOut, std::to_string(code) + ":").value_or(std::string());
    };
    const std::string mark = ClosingMark(t);
    const QString cannot = QStringLiteral("невозможно воостановить текст подписи-шаблона");

    auto append = [&](const std::string& text) {
        // A refused caption leaves semOut untouched, so item 9 stays; it is deleted only once item
        // 179 has been added in its place.
        if (text.size() > 255) {
            WriteObjectRemark(QStringLiteral("текст подписи-шаблона длиннее 255 знаков, шаблон не записан"));
            return;
        }
        semOut += text;
        lenSemOut = int(semOut.size());
        DeleteSemCode(semOut, "9:");
        lenSemOut = int(semOut.size());
    };

    // Table A: from the words.
    if (n >= 1) {
        std::string a = "179:";
        bool fits = false;
        bool row = true;
        switch (t) {
            case 1:
            case 3:
            case 36:
                // The string is built before the count is known to fit; w gives an empty string
                // beyond the list, so a short list is harmless and the result is simply not used.
                fits = n == 2;
                a += ">" + w(0) + "<" + w(1) + "/";
                break;
            case 2:
                fits = n >= 2;
                a += ">" + w(0) + "<(" + w(1) + (n == 3 ? "-" + w(2) : "") + ")/";
                break;
            case 4:
            case 5:
                fits = n >= 2;
                a += ">" + w(0) + "<" + w(1) + (n == 3 ? " " + w(2) : "") + "/";
                break;
            case 7:
                fits = n >= 4;
                a += "=" + w(0) + ">" + w(1) + "-" + w(2) + "<" + w(3) + "-" + w(4) + "/";
                break;
            case 8:
                fits = n >= 4;
                a += ">" + w(0) + "-" + w(1) + "<" + w(2) + "-" + w(3) + "/";
                break;
            case 9:
            case 10:
            case 11:
                fits = n == 4 || n == 5;
                // Four words mean that the leading text is absent and "бр." is put in; with five,
                // word 0 is that text.
                if (n == 4)
                    a += Cp1251("=бр.") + ">" + w(0) + "-" + w(1) + "<" + w(2) + "-" + w(3) + "/";
                else
                    a += "=" + w(0) + ">" + w(1) + "-" + w(2) + "<" + w(3) + "-" + w(4) + "/";
                break;
            case 12:
                fits = n >= 4;
                a += "=" + w(0) + ">" + w(1) + "-" + w(2) + "x" + w(3) + "<" + w(4) + "/";
                break;
            case 13:
                fits = n >= 4;
                a += ">" + w(0) + "-" + w(1) + "x" + w(2) + "<" + w(3) + "/";
                break;
            case 14:
                fits = n == 5;
                a += "=" + w(0) + ">" + w(1) + "-" + w(2) + "<" + w(3) + "-" + w(4) + "/";
                break;
            case 15:
            case 18:
            case 25:
                fits = n == 4;
                a += "=" + w(0) + ">" + w(1) + "-" + w(2) + "<" + w(3) + "/";
                break;
            case 16:
            case 24:
                fits = n == 3;
                a += ">" + w(0) + "-" + w(1) + "<" + w(2) + "/";
                break;
            case 17:
                fits = n == 3;
                a += "=" + w(0) + ">" + w(1) + "<" + w(2) + "/";
                break;
            case 21:
                fits = n == 5;
                a += "=" + w(0) + " " + w(1) + ">" + w(2) + "-" + w(3) + "<" + w(4) + "/";
                break;
            case 22:
                fits = n == 5;
                a += "=" + w(0) + ">" + w(1) + "-" + w(2) + "<" + w(3) + w(4) + "/";
                break;
            case 26:
                fits = n == 4;
                a += "=" + w(0) + ">" + w(1) + "<" + w(2) + "-" + w(3) + "/";
                break;
            case 29:
            case 30:
            case 31:
            case 32: {
                fits = n >= 4;
                // Five words mean two species names. For template 30, "сос", "бер", "20", "25",
                // "5" give "=сос,бер!?>20<25=5/"; with four words only word 0 is a name and the
                // values start at word 1.
                const std::string h = n == 5 ? w(0) + "," + w(1) : w(0);
                const int e = n == 5 ? 2 : 1;
                a += "=" + h + mark + ">" + w(e) + "<" + w(e + 1) + "=" + w(e + 2) + "/";
                break;
            }
            case 33:
            case 34:
                fits = n == 3;
                a += "=" + mark + ">" + w(0) + "<" + w(1) + "=" + w(2) + "/";
                break;
            case 37:
            case 38:
            case 39:
            case 40:
            case 41: {
                fits = true;
                // The last of up to three words is the value and those before it are names: "дуб"
                // and "15" in template 41 give "=дуб?!15/".
                const std::string h = n == 3 ? w(0) + "," + w(1) : n == 2 ? w(0) : std::string();
                const int e = n == 3 ? 2 : n == 2 ? 1 : 0;
                a += "=" + h + mark + w(e) + "/";
                break;
            }
            default:
                row = false;
                break;
        }
        // Templates without a row (6, 19, 20, 23, 27, 28 and 35 among 1 to 41) end here when there
        // are words: no item 179 is added, and item 9 stays.
        if (!row) return;
        if (fits) {
            append(a);
            return;
        }
    }

    // Table B: from the characteristics.
    if (t < 1) {
        WriteObjectRemark(cannot);
        return;
    }
    std::string b;
    // The size of the fixed beginning in bytes, with one byte per Windows-1251 letter: "179:" is 4
    // and "179:=бр." is 8. A result no longer than this carries no value and is refused below.
    size_t threshold = 4;
    // A chain of parts: each one's code must be present for it and the ones after it.
    auto chain = [&](std::initializer_list<std::pair<int, std::function<std::string()>>> parts) {
        for (const auto& [code, text] : parts) {
            // Stops at the first missing code, so a later value can't slip into an earlier place.
            // Code 0 marks a part without a condition.
            if (code != 0 && !has(code)) return;
            b += text();
        }
    };
    auto val = [&](int code) { return [&, code] { return v(code); }; };
    auto lit = [](std::string s) { return [s] { return s; }; };
    auto elseValue = [&](int first, int second) { return has(first) ? v(first) : v(second); };
    // A number above 41 still gets here when RecoverCharacteristics was skipped in link mode, so
    // it is treated as 30 again.
    const int tt = t > 41 ? 30 : t;
    switch (tt) {
        case 1:
            b = "179:";
            chain({{69, [&] { return ">" + v(69) + "<"; }}, {4, [&] { return v(4) + "/"; }}});
            break;
        case 2:
            b = "179:";
            chain({{4, [&] { return ">" + v(4) + "<"; }}, {31, [&] { return "(" + v(31) + ")/"; }}});
            break;
        case 3:
            b = "179:";
            chain({{23, [&] { return ">" + v(23) + "<"; }}, {7, [&] { return v(7) + "/"; }}});
            break;
        case 4:
            b = "179:";
            chain({{11, [&] { return ">" + v(11) + "<"; }}, {7, [&] { return v(7) + "/"; }}});
            break;
        case 5:
            b = "179:";
            chain({{11, [&] { return ">" + v(11) + "<"; }},
                   {7, [&] { return v(7) + (has(34) ? " " + Letter34(v(34)) : std::string()) + "/"; }}});
            break;
        case 6:
            return;
        case 7:
        case 8:
            b = tt == 7 ? Cp1251("179:=вдхр.") : std::string("179:");
            threshold = 10;
            chain({{77, [&] { return ">" + v(77) + "-"; }},
                   {78, val(78)},
                   {80, [&] { return "<" + v(80) + "-"; }},
                   {81, [&] { return v(81) + "/"; }}});
            break;
        case 9:
        case 10:
        case 11:
            b = Cp1251("179:=бр.");
            threshold = 8;
            chain({{7, [&] { return ">" + v(7) + "-"; }},
                   {2, val(2)},
                   {34, [&] { return "<" + Letter34(v(34)) + "-"; }},
                   {28, [&] { return v(28) + "/"; }}});
            break;
        case 12:
        case 13:
            b = tt == 12 ? Cp1251("179:=пар.") : std::string("179:");
            threshold = 9;
            chain({{11, [&] { return ">" + v(11) + "-"; }},
                   {2, val(2)},
                   {46, [&] { return "x" + v(46); }},
                   {12, [&] { return "<" + v(12) + "/"; }}});
            break;
        case 14:
            threshold = 0;
            // Without code 10, b stays empty, and the threshold of 0 turns that into the remark.
            if (!has(10)) break;
            b = "179:";
            {
                const std::string m = MaterialWord(v(10));
                if (!m.empty()) b += "=" + m + " ";
            }
            chain({{2, [&] { return ">" + v(2) + "-"; }}, {0, lit("")}});
            if (has(2) && (has(11) || has(46))) {
                // Code 11 is preferred and 46 used only in its absence.
                b += elseValue(11, 46);
                chain({{83, [&] { return "<" + v(83); }}, {76, [&] { return "-" + v(76) + "/"; }}});
            }
            break;
        case 15:
            b = "179:";
            if (has(27)) b += "=" + v(27);
            chain({{2, [&] { return ">" + v(2) + "-"; }}, {11, val(11)}, {7, [&] {
                                                                              return "<" + v(7) + "/";
                                                                          }}});
            break;
        case 16:
            b = "179:";
            chain({{2, [&] { return ">" + v(2) + "-"; }}, {11, val(11)}, {7, [&] {
                                                                              return "<" + v(7) + "/";
                                                                          }}});
            break;
        case 17:
            threshold = 0;
            if (!has(10)) break;
            b = "179:";
            {
                const std::string m = MaterialWord(v(10));
                if (!m.empty()) b += "=" + m;
            }
            b += ">";
            if (has(11) || has(46)) {
                b += elseValue(11, 46) + "<";
                chain({{1, [&] { return v(1) + "/"; }}});
            }
            break;
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
            b = "179:";
            if (!has(10)) break;
            {
                const std::string m = MaterialWord(v(10));
                if (!m.empty()) b += "=" + m;
            }
            // "=" opens the leading part and may stand once, so a value after a material is set
            // off by a blank. Values 10:1, 1:50, 2:120, 11:8 and 12:30 give "=Бет 50>120-8<30/".
            if (has(1)) b += (b == "179:" ? "=" : " ") + v(1);
            b += ">";
            if (has(2)) {
                b += v(2) + "-";
                if (has(11) || has(46)) {
                    b += elseValue(11, 46) + "<";
                    b +=
                        has(12) ? (tt == 22 ? Cp1251("св.") : std::string()) + v(12) + "/" : std::string("/");
                }
            }
            break;
        case 26:
            b = Cp1251("179:=тун.");
            threshold = 9;
            chain({{2, [&] { return ">" + v(2); }},
                   {1, [&] { return "<" + v(1); }},
                   {11, [&] { return "-" + v(11) + "/"; }}});
            break;
        case 36:
            b = "179:";
            chain({{25, [&] { return ">" + v(25); }}, {26, [&] { return "<" + v(26) + "/"; }}});
            break;
        default:
            if (tt >= 27 && tt <= 41) {
                threshold = 5;
                b = "179:=";
                // Code 262 comes before the species codes and is taken as text, without a hyphen
                // at its end.
                if (has(262)) {
                    std::string s = v(262);
                    if (!s.empty() && s.back() == '-') s.pop_back();
                    b += s;
                } else if (has(62)) {
                    // Only the first code of the list is used: "102,201" gives "сос". Codes 100
                    // and 200 have no row in kSpecies, so just the closing sign is written for
                    // them.
                    const std::string code = v(62).substr(0, 3);
                    for (const Species& sp : kSpecies) {
                        if (std::to_string(sp.code) == code) {
                            b += Cp1251(sp.abbreviation);
                            break;
                        }
                    }
                }
                // Uses tt and not the `mark` from above, which was chosen by the unreplaced number
                // and is empty beyond 41.
                b += ClosingMark(tt);
                if (has(1)) {
                    if (tt >= 37)
                        b += v(1) + "/";
                    else
                        chain({{1, [&] { return ">" + v(1); }},
                               {60, [&] { return "<" + v(60); }},
                               {61, [&] { return "=" + v(61) + "/"; }}});
                } else {
                    b += "/";
                }
            } else {
                return;
            }
            break;
    }
    if (b.size() <= threshold) {
        WriteObjectRemark(cannot);
        return;
    }
    // A chain that broke off has not written the closing slash: template 4 with code 11 = 12 but
    // no code 7 gives "179:>12<", which becomes "179:>12</". b is not empty here, since its size
    // exceeds the threshold.
    if (b.back() != '/') b += '/';
    append(b);
}

/*
 * Cuts the classifier's framed texts into layers and object rows and derives line widths from
 * characteristic texts. A text passes through the frame cutter first, then through the line and
 * cell splitters, and the cells are read last. The row splitter guarantees the cell count that
 * later indexing relies on. Styling a received object runs this whole path on each call and keeps
 * nothing between calls. The three width readers share one parser and differ in the digits they
 * seek and the table they look up.
 */
#include "tactical/tacticaltable.h"

#include <cstring>

#include "model/cp1251.h"
#include "model/tfilef20s_v6.h"
#include "model/totoobj.h"
#include "model/tresf.h"

namespace {

bool HasDigit(const QString& s) {
    for (QChar c : s)
        if (c.isDigit()) return true;
    return false;
}

// Two letters of А..я (Ё and ё not included) next to each other.
bool HasTwoCyrillic(const QString& s) {
    auto cyr = [](QChar c) { return c.unicode() >= 0x0410 && c.unicode() <= 0x044F; };
    for (int i = 0; i + 1 < s.size(); ++i)
        if (cyr(s[i]) && cyr(s[i + 1])) return true;
    return false;
}

int CellInt(const QString& cell) {
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// With "," as separator, "9119:4,640:2" read for 19 finds the digits at index 2, starts the value
// at index 5, takes "4" and looks that up.
uint8_t WidthCodeFrom(const std::string& text, const char* code, const std::string& sep,
                      uint8_t (*lookup)(int)) {
    const std::size_t at = text.find(code);
    if (at == std::string::npos) return 0;
    const std::size_t start = at + std::strlen(code) + 1;
    // The digits stand at the end of the text or have just one character after them, which counts
    // as an empty value.
    if (start >= text.size()) return 249;
    std::size_t end = sep.empty() ? std::string::npos : text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    const std::string value = text.substr(start, end - start);
    if (value.empty()) return 249;
    bool ok = false;
    const int v = QString::fromStdString(value).toInt(&ok);
    // A value that is not a number is looked up as 0. Larger numbers keep their low byte, so 258
    // is looked up as 2.
    return lookup(ok ? (v & 0xFF) : 0);
}

uint8_t Width640(int v) {
    switch (v) {
    case 2: return 13;
    case 3: return 12;
    case 4: return 11;
    default: return 0;
    }
}

uint8_t Width790(int v) {
    switch (v) {
    case 2: return 14;
    case 3: return 24;
    case 4: return 12;
    case 5: return 10;
    case 6: return 5;
    case 7: return 3;
    case 8: return 6;
    case 9: return 11;
    case 10: return 8;
    default: return 0;
    }
}

uint8_t Width19(int v) { return TFileF20S_v6::WidthOfLineKind(v); }

}  // namespace

bool TacticalContent(const char* bytes, int size, QString& content) {
    if (bytes == nullptr || size <= 0) return false;
    // The scan for the zero byte is bounded by the size, so the text need not be terminated.
    const QString text = QString::fromUtf8(bytes, int(strnlen(bytes, std::size_t(size))));
    const int dollar = text.indexOf(QLatin1Char('$'));
    if (dollar < 0) return false;
    const int at = text.indexOf(QLatin1Char('@'), dollar + 1);
    if (at < 0) return false;
    content = text.mid(dollar + 1, at - dollar - 1);
    return true;
}

bool TacticalContent(const TResF* resource, QString& content) {
    if (resource == nullptr) return false;
    return TacticalContent(resource->Data, resource->Size, content);
}

TTacticalLayerList ParseLayerList(const QString& content) {
    TTacticalLayerList out;
    for (const QString& line : content.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString code = colon < 0 ? line : line.left(colon);
        // The digit test looks at the code alone, so a heading line without digits before its
        // colon is dropped.
        if (!HasDigit(code)) continue;
        const QString name = colon < 0 ? QString() : line.mid(colon + 1);
        out.codes.append(code);
        out.names.append(HasTwoCyrillic(name) ? name.simplified() : QString());
    }
    return out;
}

QStringList SplitTableLine(const QString& line) { return line.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

std::vector<QStringList> TacticalTableRows(const QString& content) {
    std::vector<QStringList> rows;
    for (const QString& line : content.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList cells = SplitTableLine(line);
        if (cells.size() < kTacticalRowCells) continue;
        // Cutting the surplus cells also drops a carriage return that stood behind the twelfth
        // cell; in a row of exactly twelve it stays in the name.
        cells.erase(cells.begin() + kTacticalRowCells, cells.end());
        rows.push_back(std::move(cells));
    }
    return rows;
}

TTacticalObjectRow ObjectRowFromCells(const QStringList& c) {
    TTacticalObjectRow r;
    if (c.size() < kTacticalRowCells) return r;
    r.layer = c[0];
    r.code = c[1];
    r.local = CellInt(c[2]);
    r.semRequired = c[3];
    r.semPossible = c[4];
    r.lib = CellInt(c[5]);
    r.typesh = CellInt(c[6]);
    r.num = CellInt(c[7]);
    r.color = CellInt(c[8]);
    r.detail = CellInt(c[9]);
    r.order = CellInt(c[10]);
    r.name = c[11];
    return r;
}

bool SetOtoObjFromTable(const char* tableBytes, TOtoObj& obj) {
    QString content;
    // The length includes the terminating zero, so an empty text still has size 1 and fails for
    // want of a "$".
    if (tableBytes == nullptr || !TacticalContent(tableBytes, int(std::strlen(tableBytes)) + 1, content))
        return false;
    const QString code = FromCp1251(std::string(obj.Code));
    bool result = false;
    bool more = false;
    for (const QStringList& cells : TacticalTableRows(content)) {
        if (cells[1] != code) continue;
        // A later matching row overwrites what an earlier one set. Rows with "19:3", "19:4" and
        // "19:1" are applied in turn, and the search ends at the third.
        TFileF20S_v6::SetTableFields(obj, cells);
        result = true;
        const QString& required = cells[3];
        // This test must come before the one for "19:", which would match the same text and let
        // the search go on. It is a prefix match, so "19:10" ends the search as well.
        if (required.contains(QLatin1String("19:1"))) break;
        if (required.contains(QLatin1String("19:"))) {
            more = true;
            continue;
        }
        // Once a row with "19:" has been seen, a row without it no longer ends the search. If no
        // "19:1" follows, the last row of the code decides.
        if (!more) break;
    }
    // Reached whenever the table has content, so the form changes even if no row matched.
    obj.Form = 2;
    return result;
}

uint8_t WidthCodeFrom19(const std::string& text, const std::string& sep) {
    return WidthCodeFrom(text, "19", sep, Width19);
}
uint8_t WidthCodeFrom640(const std::string& text, const std::string& sep) {
    return WidthCodeFrom(text, "640", sep, Width640);
}
uint8_t WidthCodeFrom790(const std::string& text, const std::string& sep) {
    return WidthCodeFrom(text, "790", sep, Width790);
}

uint8_t WidthCodeOfRequired(const std::string& required) {
    uint8_t w = 0;
    if (required.empty()) return w;
    // The order sets the priority, with 790 strongest. "19:3,640:2" gives 10 first, then 13, and
    // 790 is absent and returns 0, so the result is 13.
    for (auto fn : {WidthCodeFrom19, WidthCodeFrom640, WidthCodeFrom790})
        if (const uint8_t v = fn(required, ","); v != 0) w = v;
    return w;
}

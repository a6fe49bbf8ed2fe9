// Drawing styles of vector objects from the classifier's text tables, and the
// characteristics of captions.

#include <algorithm>
#include <string>
#include <string_view>

#include "model/errortext.h"
#include "model/semantics.h"
#include "model/tclassstyleindex.h"
#include "model/tvobj.h"

namespace {

// The number after "code:" of an item as GetSemItem gives it.
int ItemValue(const std::string& item) {
    // An item without a colon, an empty one included, counts as 0; otherwise the number is read
    // from just past the first colon.
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) return 0;
    return TableNumber(item, colon + 1, nullptr);
}

// The name points at a string literal, so a row stays valid after FontOfCode returns.
// ApplyTextStyle stores the italic value in Style.AuxCode and the weight in Style.SignNumber.
struct FontRow {
    const char* name;
    int italic;
    int weight;
};

// Codes not listed, 0 included, get upright Arial Narrow of weight 50, the same font
// ApplyTextStyle sets as its default.
FontRow FontOfCode(int f) {
    switch (f) {
    case 1: return {"Palatino Linotype", 0, 50};
    case 2: return {"Palatino Linotype", 1, 50};
    case 3: return {"Garamond", 1, 50};
    case 4: return {"Consolas", 1, 50};
    case 5: return {"Calibry", 1, 50};
    case 6: return {"Consolas", 1, 75};
    case 7: return {"Consolas", 1, 50};
    case 11: return {"Nina", 0, 75};
    case 12: return {"Nina", 0, 50};
    case 13: return {"Segoe Condensed", 0, 50};
    case 15: return {"Segoe Condensed", 0, 75};
    case 19:
    case 20:
    case 21: return {"Cambria", 0, 75};
    default: return {"Arial Narrow", 0, 50};
    }
}

// An unlisted code gives colour 0. The caller still counts the colour as fixed, so a caption style
// from the table does not replace it.
uint8_t ColourOfTextCode(int k) {
    switch (k) {
    case 111: return 8;
    case 151: return 15;
    case 201: return 5;
    case 301: return 1;
    case 401: return 3;
    case 501: return 6;
    case 601: return 11;
    case 611: return 14;
    case 701: return 12;
    case 711:
    case 801: return 13;
    case 901: return 2;
    case 951:
    case 952: return 10;
    default: return 0;
    }
}

// One condition "/code:A-B/", "/code:A,B/" or "/code:A/" of a style line against the
// object's characteristics S ("/" + semantics). A condition without ':' never holds.
bool ConditionHolds(std::string_view table, std::size_t at, std::string_view cond, const std::string* s) {
    const std::size_t colon = cond.find(':');
    if (colon == std::string_view::npos || s == nullptr) return false;
    // The key keeps its leading '/' and its colon, so "/9:" cannot match inside "/19:5". This is
    // why S must begin with '/'.
    const std::string_view key = cond.substr(0, colon + 1);
    std::size_t end = 0;
    const int a = TableNumber(table, at + colon + 1, &end);
    // The second number starts one character past the end of the first, so for "/12:5-9/" it is 9.
    // For a single value it is whatever follows and goes unused below.
    const int b = TableNumber(table, std::min(end + 1, table.size()), nullptr);
    const std::size_t found = s->find(key);
    if (found == std::string::npos) return false;
    const int v = TableNumber(*s, found + key.size(), nullptr);
    // The form is chosen by '-' first, then ','. Both ends of a range belong to it: "/12:5-9/"
    // holds for 5 and for 9.
    if (cond.find('-') != std::string_view::npos) return v >= a && v <= b;
    if (cond.find(',') != std::string_view::npos) return v == a || v == b;
    return v == a;
}

// The object's semantics block: from the semantics file read beforehand when given,
// else read through the object's map. False when it cannot be read.
bool ReadCharacteristics(const TVObj& obj, const std::string* file, std::string& sem) {
    if (obj.SemLength == 0) return false;
    if (file == nullptr) return obj.ReadSem(sem) > 0;
    // The sum is taken in 64 bits so that it does not wrap in a narrower type. Without this check
    // assign would throw for an offset past the end, or quietly take a shorter block.
    if (uint64_t(obj.SemOffset) + obj.SemLength > file->size()) return false;
    sem.assign(*file, obj.SemOffset, obj.SemLength);
    return true;
}

}  // namespace

void TVObj::SetSignStyle(uint8_t colour, int16_t sign, int16_t aux, uint8_t order) {
    switch (Kind) {
    case kKindPoint:
    case kKindCondLine: Style.LibraryKind = 1; break;
    case kKindLine: Style.LibraryKind = 2; break;
    case kKindArea:
    case kKindHole: Style.LibraryKind = 3; break;
    // Another kind keeps the library kind it already had, while the fields below are still set.
    default: break;
    }
    Style.SignNumber = sign;
    Style.AuxCode = aux;
    Style.ColourIndex = colour;
    Style.StyleFlags = 12;
    Order = order;
}

// Restyles what a table line has just set, so it must run after the line's numbers are stored.
// Library kind 2 turns into 1, kind 3 stays, and any other kind changes only in colour and order.
// Each call lowers the order by one more.
uint8_t TVObj::ApplyInnerContourStyle() {
    if (Style.LibraryKind == 3) {
        Style.AuxCode = 2;
        Style.SignNumber = 49;
    } else if (Style.LibraryKind == 2) {
        Style.AuxCode = 1;
        Style.SignNumber = 1;
        Style.LibraryKind = 1;
    }
    Style.ColourIndex = 15;
    Order = uint8_t(Order - 1);
    return Style.LibraryKind;
}

// Builds an index for this one call. To style many objects, build one index and pass it to the
// other overload.
int TVObj::ApplyClassStyle(const TResF* table) {
    const TClassStyleIndex index(table, false);
    return ApplyClassStyle(index);
}

int TVObj::ApplyClassStyle(const TClassStyleIndex& table, const std::string* semanticsFile) {
    // An empty table leaves the object untouched. Past this point the style is reset even when the
    // result is 0.
    if (table.Empty()) return 0;
    Style.Init(2);
    Order = 0;
    Visible = 1;
    if (Code.empty()) return 0;
    std::size_t p = table.FindStyleLine(Code, Kind);
    if (p == TClassStyleIndex::npos) return 0;
    const std::string_view t = table.Text();

    // The characteristics are read only when a condition needs them.
    bool semTried = false;
    std::string s;
    const std::string* sp = nullptr;
    auto characteristics = [&]() -> const std::string* {
        // A failed read is remembered as well, so it is not tried again for every condition; the
        // pointer then stays null and no condition holds.
        if (!semTried) {
            semTried = true;
            std::string sem;
            if (ReadCharacteristics(*this, semanticsFile, sem)) {
                s = "/" + sem;
                sp = &s;
            }
        }
        return sp;
    };
    auto applies = [this]() {
        if (Kind == kKindHole) ApplyInnerContourStyle();
        return 1;
    };

    int matches = 0;
    while (p < t.size()) {
        // Six numbers, each one character after the previous one.
        Style.PenWidth = 1;
        int values[6];
        for (int& v : values) {
            std::size_t end = p;
            v = TableNumber(t, p, &end);
            p = std::min(end + 1, t.size());
        }
        // The numbers are stored before the conditions are tested. A line that does not apply is
        // overwritten by the next one, so the fields are settled only when 1 is returned.
        Style.LibraryKind = uint8_t(values[0]);
        Style.AuxCode = int16_t(values[1]);
        Style.SignNumber = int16_t(values[2]);
        Style.ColourIndex = uint8_t(values[3]);
        Order = uint8_t(values[4]);
        Style.MinDetail = uint8_t(values[5]);

        // The line's conditions, joined by '&', up to the end of the line.
        for (;;) {
            const std::size_t q = t.find('/', p);
            if (q == std::string_view::npos) return 0;
            // An empty condition, "//", makes the line apply without reading the characteristics
            // for it.
            if (q + 1 < t.size() && t[q + 1] == '/') return applies();
            std::size_t r = t.find('/', q + 1);
            if (r == std::string_view::npos) r = t.size();
            const std::string_view cond = t.substr(q, r - q);
            const bool holds = cond.find(':') != std::string_view::npos &&
                               ConditionHolds(t, q, cond, characteristics());
            matches = holds ? matches + 1 : 0;
            const std::size_t e = t.find_first_of("&\r\n", q);
            if (e == std::string_view::npos) {
                p = std::min(q + cond.size() + 2, t.size());
                continue;
            }
            if (t[e] == '&') {
                p = e + 1;
                continue;
            }
            // A '\r' is skipped together with the '\n' after it, leaving p at the start of the
            // next line.
            p = std::min(e + (t[e] == '\r' ? 2 : 1), t.size());
            break;
        }
        if (matches > 0 && sp != nullptr) return applies();
        // When the next line has '/' as its second character, the search ends here and the line
        // just read applies even though its conditions failed.
        if (p + 1 < t.size() && t[p + 1] == '/') return applies();
    }
    return 0;
}

int TVObj::ApplyTextStyle(const TResF* table) {
    const TClassStyleIndex index(table, false);
    return ApplyTextStyle(index);
}

int TVObj::ApplyTextStyle(const TClassStyleIndex& table, const std::string* semanticsFile) {
    Style.ColourIndex = 0;
    // For captions the sign fields carry font data: AuxCode the italic value, SignNumber the
    // weight and PenWidth the size.
    Style.AuxCode = 0;
    Style.PenWidth = 48;
    Style.SignNumber = 50;
    FontName = "Arial Narrow";
    Style.MinDetail = 0;
    Style.StyleFlags = 12;

    std::string sem;
    // The defaults above are set first, so they remain when the characteristics cannot be read.
    if (!ReadCharacteristics(*this, semanticsFile, sem)) return 0;

    // The caption's own items take precedence: each flag keeps the table's caption style from
    // replacing what an item has set.
    bool sizeFixed = false, fontFixed = false, colourFixed = false;
    if (const std::string item = GetSemItem(sem, "214"); !item.empty()) {
        // Reckoned in double and held within the pen width's range: a damaged file's
        // number (held at the int range by the reader) must not overflow the conversion.
        const double size = ((double(ItemValue(item)) - 1) * 0.1 + 1) * 40;
        // Step 3 gives ((3 - 1) * 0.1 + 1) * 40 = 48, the default size, and BuildTextSem turns 48
        // back into 3. Step 16 would give 100 and is held at 96.
        Style.PenWidth = int16_t(std::clamp(size, -32768.0, 96.0));
        sizeFixed = true;
    }
    if (const std::string item = GetSemItem(sem, "134"); !item.empty()) {
        const int f = ItemValue(item);
        Style.FontCode = uint8_t(f);
        const FontRow row = FontOfCode(f);
        FontName = row.name;
        Style.AuxCode = int16_t(row.italic);
        Style.SignNumber = int16_t(row.weight);
        fontFixed = true;
    }
    if (const std::string item = GetSemItem(sem, "94"); !item.empty()) {
        Style.ColourIndex = ColourOfTextCode(ItemValue(item));
        colourFixed = true;
    }

    const std::string owner = GetSemItem(sem, "X99");
    if (!owner.empty()) {
        const TClassStyleIndex::CaptionMatch match = table.FindCaptionStyle(Code, owner);
        if (match.valuesAt != TClassStyleIndex::npos) {
            const std::string_view t = table.Text();
            std::size_t p = match.valuesAt;
            // In order: colour, weight, italic and size, followed by the font name up to the next
            // '/'. The size is used as it stands, not as a step.
            int values[4];
            for (int& v : values) {
                std::size_t end = p;
                v = TableNumber(t, p, &end);
                p = std::min(end + 1, t.size());
            }
            std::string font;
            for (std::size_t i = p; i < t.size() && t[i] != '/' && font.size() < 128; ++i) font.push_back(t[i]);
            if (!colourFixed) Style.ColourIndex = uint8_t(values[0]);
            // Weight, italic and name are taken together, so a font never mixes the item's values
            // with the table's.
            if (!fontFixed) {
                Style.SignNumber = int16_t(values[1]);
                Style.AuxCode = int16_t(values[2]);
                FontName = font;
            }
            if (!sizeFixed) Style.PenWidth = int16_t(values[3]);
        }
        // An incomplete match returns 0, though any values found have already been applied.
        if (!match.complete) return 0;
    }
    return 1;
}

int TVObj::BuildTextSem(std::string text, TVObj* linked, std::string* sem) {
    if (text.empty()) return kErrNoOrientation;  // -5: the caption has no text
    std::string c;
    // The X99 item written here is the one ApplyTextStyle later looks up to find the caption's
    // style by its owner.
    if (linked != nullptr) {
        c = "X99:" + linked->Code + "/" + "X101:" + std::string(1, linked->Kind) + "/" + "18:" +
            std::to_string(linked->Number) + "/";
    }
    // Size steps of 4 from 36: floor division, also for a (damaged) negative size.
    const int size = Style.PenWidth;
    // Size 36 gives 0 and 48 gives 3. For -5 the floor is -2, so the step is -11; plain division
    // would round to -1.
    const int step = (size >= 0 ? size / 4 : -((-size + 3) / 4)) - 9;
    c += "9:" + text + "/" + "214:" + std::to_string(step) + "/";
    if (linked != nullptr) {
        // The link is recorded even when sem is null, and it takes this object's Number as it is
        // now, so the number must be final before the call.
        linked->LinkStatus = '1';
        linked->LinkNumber = Number;
        linked->LinkFlags |= 1;
    }
    // The items are appended, so whatever sem already holds is kept.
    if (sem != nullptr) *sem += c;
    return 1;
}

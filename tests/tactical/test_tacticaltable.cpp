// The texts of the tactical classifier: framing, the layer list, the object table,
// the style of received objects and the width codes.

#include <gtest/gtest.h>

#include <QString>

#include "model/cp1251.h"
#include "model/totoobj.h"
#include "tactical/tacticaltable.h"

namespace test_tacticaltable_cases {

namespace {

// The literals in this file are UTF-8, and the Cyrillic ones have to be decoded as such before
// they are compared with a QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// The content runs from the first dollar sign to the first at sign after it, both left out. For
// "x@y$a$b@c@" the at sign at index 1 comes too early, and the second dollar sign is plain
// content, which gives "a$b".
TEST(TacticalContent, DollarAndAtFrameTheContent) {
    struct Case {
        const char* name;
        const char* text;
        bool found;
        const char* content;
    } cases[] = {
        {"between", "head\n$\nA\n@\ntail", true, "\nA\n"},
        {"first dollar, first at after it", "x@y$a$b@c@", true, "a$b"},
        {"at before dollar ignored", "@ $abc", false, ""},
        {"no dollar", "abc@", false, ""},
        {"no at", "$abc", false, ""},
        {"empty content", "$@", true, ""},
        {"stops at a zero byte", "$a\0@", false, ""},
    };
    for (const Case& c : cases) {
        QString content = QStringLiteral("untouched");
        // For "$a\0@" strlen gives 2, so the size passed is 5 and covers the at sign behind the
        // zero byte. The expected false shows that the zero byte ends the search before the given
        // size does.
        const int size = int(std::strlen(c.text)) + 3;  // the zero byte ends the text
        EXPECT_EQ(TacticalContent(c.text, size, content), c.found) << c.name;
        // On failure the output string must keep its old value, so a caller has to look at the
        // result and not at the string.
        EXPECT_EQ(content, c.found ? U(c.content) : QStringLiteral("untouched")) << c.name;
    }
    QString content;
    EXPECT_FALSE(TacticalContent(static_cast<const char*>(nullptr), 10, content));
}

// Codes and names are parallel lists: entry i of one belongs to entry i of the other. A line with
// a code but no usable name therefore adds an empty name, as 105 does, while a line without a code
// adds to neither list.
TEST(TacticalLayerList, CodesAndNamesPairOnTheirLine) {
    struct Case {
        const char* name;
        const char* content;
        QStringList codes;
        QStringList names;
    } cases[] = {
        {"two layers", "01:Боевые порядки\n02:Тыл", {"01", "02"}, {U("Боевые порядки"), U("Тыл")}},
        // A name with a digit once gave every later layer the name of the one before.
        {"name with a digit", "01:Группа 2\n02:Тыл\n03:Связь",
         {"01", "02", "03"}, {U("Группа 2"), U("Тыл"), U("Связь")}},
        {"blanks normalised", "101:  Свои   войска \r\n102:Противник\r",
         {"101", "102"}, {U("Свои войска"), U("Противник")}},
        {"lines without a code skipped", "Слои\n\n101:Свои войска\nабв:Тыл", {"101"}, {U("Свои войска")}},
        {"code without a name", "105\n106:Labels\n107:Тыл", {"105", "106", "107"}, {"", "", U("Тыл")}},
        {"Ё is not a Cyrillic pair", "1:Ёё", {"1"}, {""}},
        {"further colons stay in the name", "1:Тыл:резерв", {"1"}, {U("Тыл:резерв")}},
    };
    for (const Case& c : cases) {
        const TTacticalLayerList l = ParseLayerList(U(c.content));
        EXPECT_EQ(l.codes, c.codes) << c.name;
        EXPECT_EQ(l.names, c.names) << c.name;
    }
}

// A row needs at least twelve non-empty cells, since empty ones are dropped before counting. The
// row with code 4 has thirteen cells with one empty, so it still passes with twelve.
TEST(TacticalObjectTable, RowsNeedTwelveCells) {
    const QString content = U(
        "\n"
        "101\t1\t1\t9:\t9\t11\t0\t1\t2\t0\t10\n"                    // 11 cells: not read
        "101\t2\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tДвенадцать\n"        // 12
        "101\t3\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tТринадцать\tлишняя\n"  // 13: the last ignored
        "101\t4\t1\t9:\t\t11\t0\t1\t2\t0\t10\tСдвиг\tX\n"           // empty cell: shifted
        "101\t5\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tВозврат\r\n"         // CR stays
        "\n");
    const std::vector<QStringList> rows = TacticalTableRows(content);
    // Five rows have text and the one with eleven cells is dropped, so rows[0] is the row with
    // code 2 and rows[3] the one with code 5.
    ASSERT_EQ(rows.size(), 4u);
    // The row with thirteen filled cells must come out at the same length, cut after its twelfth
    // cell.
    for (const QStringList& r : rows) EXPECT_EQ(r.size(), kTacticalRowCells);
    EXPECT_EQ(rows[0][1], "2");
    EXPECT_EQ(rows[1][11], U("Тринадцать"));
    // The empty cell between "9:" and "11" moves every later cell one column left.
    const TTacticalObjectRow shifted = ObjectRowFromCells(rows[2]);
    // The 11 was written in the library column, the sixth, and is now read as the fifth. In the
    // same way lib receives 0, num receives 2 and the name becomes the extra last cell.
    EXPECT_EQ(shifted.semPossible, "11");
    EXPECT_EQ(shifted.lib, 0);
    EXPECT_EQ(shifted.num, 2);
    EXPECT_EQ(shifted.name, "X");
    // Rows are split at the line feed only, so a Windows line end leaves its carriage return in
    // the last cell. The layer list differs here: it removes it from names.
    EXPECT_EQ(rows[3][11], U("Возврат\r"));
}

TEST(TacticalObjectTable, CellsReadAsTheirColumns) {
    const TTacticalObjectRow r = ObjectRowFromCells(SplitTableLine(
        U("101\t10110000\t1\t19:3,640:2\t9,98\t11\t6\t270\t300\tx\t10\tКомандный пункт")));
    EXPECT_EQ(r.layer, "101");
    EXPECT_EQ(r.code, "10110000");
    EXPECT_EQ(r.local, 1);
    EXPECT_EQ(r.semRequired, "19:3,640:2");
    EXPECT_EQ(r.semPossible, "9,98");
    EXPECT_EQ(r.lib, 11);
    EXPECT_EQ(r.typesh, 6);
    EXPECT_EQ(r.num, 270);
    EXPECT_EQ(r.color, 300);  // kept whole here; stored as a byte it is 44
    // The cell holds "x", and text that is no number reads as 0 without the row being refused.
    EXPECT_EQ(r.detail, 0);   // not a number
    EXPECT_EQ(r.order, 10);
    EXPECT_EQ(r.name, U("Командный пункт"));
}

// A table of rows "code, required characteristics, sign number".
std::string Table(std::initializer_list<std::tuple<const char*, const char*, int>> rows) {
    // The heading stands before the dollar sign and so lies outside the content that is searched.
    std::string t = "Таблица\n$\n";
    // Only code, required characteristics and sign number vary. The fixed cells are library 12,
    // shape 1, colour 7, detail 2 and order 5, which are the values the style checks below expect.
    for (const auto& [code, required, sign] : rows)
        t += std::string("101\t") + code + "\t2\t" + required + "\t9\t12\t1\t" + std::to_string(sign) +
             "\t7\t2\t5\tИмя " + std::to_string(sign) + "\n";
    return t + "@\n";
}

// A matching row with 19:1 ends the search, and so does one without 19 if no 19 row came before
// it. After a row such as 19:2 the search goes on: with 19:2, 9: and 19:1 in turn, sign 3 is
// taken.
TEST(SetOtoObjFromTable, CharacteristicNineteenChoosesTheRow) {
    struct Case {
        const char* name;
        std::string table;
        bool result;
        int sign;  // 0: the style is untouched
    } cases[] = {
        {"19:2 then 19:1 takes the second", Table({{"555", "19:2", 1}, {"555", "19:1", 2}, {"555", "9:", 3}}), true,
         2},
        {"neither takes the first only", Table({{"555", "9:", 1}, {"555", "19:1", 2}}), true, 1},
        {"19:1 first stops at once", Table({{"555", "19:1", 1}, {"555", "19:2", 2}}), true, 1},
        {"after 19: a row with neither goes on", Table({{"555", "19:2", 1}, {"555", "9:", 2}, {"555", "19:1", 3}}),
         true, 3},
        {"without 19:1 the last row wins", Table({{"555", "19:2", 1}, {"555", "19:3", 2}}), true, 2},
        {"19:10 holds 19:1", Table({{"555", "19:2", 1}, {"555", "19:10", 2}, {"555", "9:", 3}}), true, 2},
        {"other codes skipped", Table({{"5550", "9:", 1}, {"555", "9:", 2}}), true, 2},
        {"no match", Table({{"556", "9:", 1}}), false, 0},
    };
    for (const Case& c : cases) {
        TOtoObj obj;
        // The code must match as a whole: 5550 begins with 555 and is still passed over.
        obj.Code = std::string("555");
        // Zero is no sign number used in these tables, so finding it afterwards means that no row
        // was taken.
        obj.Style.SignNumber = 0;
        EXPECT_EQ(SetOtoObjFromTable(c.table.c_str(), obj), c.result) << c.name;
        // Form becomes 2 even in the "no match" case, so it tells that the table had content and
        // not that a row was found.
        EXPECT_EQ(obj.Form, 2) << c.name;
        EXPECT_EQ(obj.Style.SignNumber, c.sign) << c.name;
        if (c.sign != 0) {
            EXPECT_EQ(obj.Style.LibraryKind, 12) << c.name;
            EXPECT_EQ(obj.Style.AuxCode, 1) << c.name;
            EXPECT_EQ(obj.Style.ColourIndex, 7) << c.name;
            EXPECT_EQ(obj.Style.MinDetail, 2) << c.name;
            EXPECT_EQ(obj.Order, 5) << c.name;
            // The row's name ends up in FontName as Windows-1251 bytes and has to be converted
            // back before the comparison.
            EXPECT_EQ(FromCp1251(std::string(obj.FontName)), U("Имя ") + QString::number(c.sign)) << c.name;
        }
    }
}

// The three inputs are a null pointer, a text without any frame and a frame that is never closed.
// Form stays at 1 here, unlike a framed table without a match, which sets it to 2.
TEST(SetOtoObjFromTable, WithoutContentTheObjectStaysAsItWas) {
    for (const char* bytes : {static_cast<const char*>(nullptr), "no frame", "$ no end"}) {
        TOtoObj obj;
        obj.Code = std::string("555");
        EXPECT_FALSE(SetOtoObjFromTable(bytes, obj));
        EXPECT_EQ(obj.Form, 1);
        EXPECT_EQ(obj.Style.LibraryKind, 0);
    }
}

TEST(WidthCodes, ValueAfterTheCodeDigits) {
    using Fn = uint8_t (*)(const std::string&, const std::string&);
    // The three functions share one signature, so a row can name its function and one loop serves
    // them all.
    struct Case {
        const char* name;
        Fn fn;
        const char* text;
        const char* sep;
        int width;
    } cases[] = {
        {"19 with ,", WidthCodeFrom19, "19:5,640:3", ",", 11},
        {"19 absent", WidthCodeFrom19, "640:3", ",", 0},
        {"19 empty value", WidthCodeFrom19, "19:,640:3", ",", 249},
        {"19 inside 9119", WidthCodeFrom19, "9119:4", ",", 5},
        {"19 at the end", WidthCodeFrom19, "9:a,19:7", ",", 14},
        {"19 unlisted", WidthCodeFrom19, "19:8", ",", 0},
        {"19 low byte", WidthCodeFrom19, "19:259", ",", 10},
        {"19 with /", WidthCodeFrom19, "9:x/19:6/", "/", 13},
        {"19 nothing after", WidthCodeFrom19, "19", ",", 249},
        {"640", WidthCodeFrom640, "19:5,640:3", ",", 12},
        {"640 with /", WidthCodeFrom640, "640:2/", "/", 13},
        {"640 other sep not cut", WidthCodeFrom640, "640:4/", ",", 0},
        {"790 with /", WidthCodeFrom790, "790:3/", "/", 24},
        {"790 unlisted 11", WidthCodeFrom790, "790:11", "/", 0},
        {"790 10", WidthCodeFrom790, "790:10,19:3", ",", 8},
    };
    // The code is searched as plain text: in "9119:4" the 19 is found at index 2 and the value 4
    // gives 5. The value is cut to its low byte, so 259 counts as 3 and gives 10. An empty value
    // gives 249, an unlisted one 0. The cast to int makes a failure print numbers instead of
    // characters.
    for (const Case& c : cases) EXPECT_EQ(int(c.fn(c.text, c.sep)), c.width) << c.name;
}

// The codes are tried in the order 19, 640, 790, and a later result replaces an earlier one only
// when it is not zero.
TEST(WidthCodes, RequiredCharacteristicsTakeTheLastNonZero) {
    EXPECT_EQ(WidthCodeOfRequired(""), 0);
    EXPECT_EQ(WidthCodeOfRequired("19:5,640:3"), 12);
    // 19:5 gives 11, and 640:9 is not listed and gives 0, so the 11 stays.
    EXPECT_EQ(WidthCodeOfRequired("19:5,640:9"), 11);
    // The later result wins even when it is smaller: 790:6 gives 5 and replaces the 11 from 19:5.
    EXPECT_EQ(WidthCodeOfRequired("19:5,790:6"), 5);
    EXPECT_EQ(WidthCodeOfRequired("9:"), 0);
}

}  // namespace

}  // namespace test_tacticaltable_cases

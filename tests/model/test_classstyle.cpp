// Object styles from the classifier's text tables: style lines with conditions on the
// object's characteristics, inner contours, caption styles, captions' characteristics.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures/classifierfixture.h"
#include "model/errortext.h"
#include "model/tclassstyleindex.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tresf.h"
#include "model/tvobj.h"

namespace test_classstyle_cases {

namespace {

// The buffer takes one byte more than the text and that byte is set to NUL, and the length given
// to Adopt counts it too, so the table ends in a terminator. The buffer is not freed here after
// the hand-over.
TResF Table(const std::string& text) {
    TResF r;
    char* data = new char[text.size() + 1];
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    r.Adopt(data, int32_t(text.size() + 1));
    r.Name = "Line TextFile";
    return r;
}

// An object of a memory-only map, so that its characteristics are its own text.
struct Obj {
    // Each new node is handed to its parent through Insert, and the raw pointers kept here are for
    // access only, so the fixture never deletes them. SemLength is set together with SemText
    // because the length is stored apart from the text; a test that swaps one must set the other.
    Obj(const std::string& code, char kind, const std::string& sem) {
        map.StorageFlags = kMemoryOnlyFlags;
        plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));
        obj = new TVObj;
        plane->Insert(obj, -1);
        obj->Code = code;
        obj->Kind = kind;
        obj->SemText = sem;
        obj->SemLength = uint32_t(sem.size());
    }
    TF20Map map;
    TPlane* plane = nullptr;
    TVObj* obj = nullptr;
};

// Three variants of a line type: the first for characteristic 77 in 1..3, the second
// for 77 being 4 or 6 together with 9 being 5, the third for any other object. A
// variant whose conditions fail goes on to the next line; at the end of the table
// nothing applies.
const char* const kVariants =
    "Line table\n"
    "221000002 2 0 11 5 3 1 /77:1-3/\n"
    " 2 0 12 6 4 2 /77:4,6/&/9:5/\n"
    " 2 0 13 7 5 0 // any other\n"
    "311400002 2 0 2 3 5 0 // river\n"
    "711100003 3 3 1 8 5 0 //\n"
    "722000002 2 1 16 5 3 0 /4/\n"
    " 2 1 17 5 3 0 //\n"
    "723000002 2 1 18 5 3 0 /77:9/\n"
    "// a comment line makes the variant above it apply\n"
    "731000002 2 0 21 1 2 0 /77:1/\r\n"
    " 2 0 22 2 2 0 //\r\n"
    "311200003 3 2 3 6 1 0 /94:7/\n";

// The numbers from library to detail stand in the same order as the columns of a style line: "2 0
// 11 5 3 1" is library 2, aux 0, sign 11, colour 5, order 3, detail 1. The code is given without
// the kind character that follows it in the table.
struct StyleCase {
    const char* name;
    const char* code;
    char kind;
    const char* sem;
    int result;
    int library, aux, sign, colour, order, detail;
};

// Reading a row: "77:6/9:5/" misses the range 1-3 of the first variant, then meets both the list
// 4,6 and 9:5 of the second, so sign 12 is expected. When a single line fails with no variant
// after it, the result is 0, yet the style still holds that line's numbers. The inner contour row
// starts from the line "3 3 1 8 5 0" and ends as aux 2, sign 49, colour 15 and order 5 - 1 = 4.
const StyleCase kStyleCases[] = {
    {"unconditional", "31140000", '2', "", 1, 2, 0, 2, 3, 5, 0},
    {"code without its kind", "31140000", '1', "", 1, 2, 0, 2, 3, 5, 0},
    {"range low end", "22100000", '2', "77:1/", 1, 2, 0, 11, 5, 3, 1},
    {"range inside", "22100000", '2', "9:x/77:2/", 1, 2, 0, 11, 5, 3, 1},
    {"range high end", "22100000", '2', "77:3/", 1, 2, 0, 11, 5, 3, 1},
    {"range missed, list and both", "22100000", '2', "77:6/9:5/", 1, 2, 0, 12, 6, 4, 2},
    {"list first value with &", "22100000", '2', "77:4/9:5/", 1, 2, 0, 12, 6, 4, 2},
    {"list, last condition fails", "22100000", '2', "77:4/9:6/", 1, 2, 0, 13, 7, 5, 0},
    // The match counter restarts at every failed condition: after '&' the last
    // condition decides, as the classifier tables in use were written for.
    {"list missed, last condition decides", "22100000", '2', "77:5/9:5/", 1, 2, 0, 12, 6, 4, 2},
    {"list missed, last fails too", "22100000", '2', "77:5/9:4/", 1, 2, 0, 13, 7, 5, 0},
    {"no characteristics", "22100000", '2', "", 1, 2, 0, 13, 7, 5, 0},
    {"key only at an item boundary", "22100000", '2', "177:2/", 1, 2, 0, 13, 7, 5, 0},
    {"single value holds", "31120000", '3', "94:7/", 1, 3, 2, 3, 6, 1, 0},
    {"single value fails, no next line", "31120000", '3', "94:8/", 0, 3, 2, 3, 6, 1, 0},
    {"condition without a colon", "72200000", '2', "4:1/", 1, 2, 1, 17, 5, 3, 0},
    {"comment line after a failed variant", "72300000", '2', "", 1, 2, 1, 18, 5, 3, 0},
    {"CR LF lines, first holds", "73100000", '2', "77:1/", 1, 2, 0, 21, 1, 2, 0},
    {"CR LF lines, second line", "73100000", '2', "77:2/", 1, 2, 0, 22, 2, 2, 0},
    {"inner contour of a fill", "71110000", 'W', "", 1, 3, 2, 49, 15, 4, 0},
};

// Every row runs through both overloads of ApplyClassStyle, which must agree. The style fields are
// compared even for a result of 0, because a failed condition leaves them filled from the line.
TEST(ClassStyle, ConditionsOfStyleLines) {
    const TResF table = Table(kVariants);
    const TClassStyleIndex index(&table);
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(c.name);
        // The same answers from a one-off look-up and from the shared index.
        for (int shared = 0; shared < 2; ++shared) {
            // A fresh object for each pass keeps the first look-up's style from making the second
            // one pass by accident.
            Obj o(c.code, c.kind, c.sem);
            const int r = shared ? o.obj->ApplyClassStyle(index) : o.obj->ApplyClassStyle(&table);
            EXPECT_EQ(r, c.result);
            EXPECT_EQ(o.obj->Style.LibraryKind, c.library);
            EXPECT_EQ(o.obj->Style.AuxCode, c.aux);
            EXPECT_EQ(o.obj->Style.SignNumber, c.sign);
            EXPECT_EQ(o.obj->Style.ColourIndex, c.colour);
            EXPECT_EQ(o.obj->Order, c.order);
            EXPECT_EQ(o.obj->Style.MinDetail, c.detail);
            EXPECT_EQ(o.obj->Style.PenWidth, 1);
            EXPECT_EQ(o.obj->Visible, 1);
        }
    }
}

// The reference is std::string::find: for any key the index must give the offset of the first
// occurrence, even when that lies in the middle of a longer code or across a line end.
TEST(ClassStyle, IndexAnswersAsThePlainSearch) {
    // Codes inside longer codes, a code only under another kind, keys of every length.
    const std::string text = std::string(kVariants) + "3114000U 1 0 4 0 0 0 //\n91100000 X99:31140000\n";
    const TResF table = Table(text);
    const TClassStyleIndex index(&table);
    for (size_t i = 0; i < text.size(); ++i)
        for (size_t len = 1; len <= 12 && i + len <= text.size(); ++len) {
            // Lengths 1 to 12 reach both below and beyond the nine characters of a full code with
            // its kind. The bound i + len keeps substr from cutting a key short at the end of the
            // text.
            const std::string key = text.substr(i, len);
            ASSERT_EQ(index.FirstOccurrence(key), text.find(key)) << key;
        }
    // "X" and "0" do occur in this text, the two long keys do not; both outcomes are compared with
    // the plain search, so a missing key has to give npos.
    for (const char* absent : {"99999999", "3114000012", "X", "0"})
        EXPECT_EQ(index.FirstOccurrence(absent), text.find(absent)) << absent;
    // The offset returned lies one character past the code, which skips the kind. With 'U' the
    // exact "3114000U" is found near the end of the text. With '2' there is no "31140002", so the
    // first "3114000" under another kind is taken, again with 7 + 1 = 8 added.
    EXPECT_EQ(index.FindStyleLine("3114000", 'U'), text.find("3114000U") + 8);
    EXPECT_EQ(index.FindStyleLine("3114000", '2'), text.find("3114000") + 8);
    EXPECT_EQ(index.FindStyleLine("71110000", 'W'), text.find("711100003") + 9);
    EXPECT_EQ(index.FindStyleLine("88888", '2'), TClassStyleIndex::npos);
}

// When a file text is passed, SemOffset and SemLength cut the object's characteristics out of it.
// "9:a/" fills bytes 0-3 and "77:2/" bytes 4-8, followed by three blanks, so only a piece that
// holds bytes 4-8 gives sign 11; the others fall to the last variant, 13.
TEST(ClassStyle, CharacteristicsFromAFileReadBeforehand) {
    const TResF table = Table(kVariants);
    const TClassStyleIndex index(&table);
    const std::string file = "9:a/77:2/   ";
    struct Case {
        // The pair {8, 8} runs to 16 in a text of 12 bytes, and {4, 0} is an empty piece at a
        // valid offset; both must behave as an object without characteristics.
        uint32_t offset, length;
        int sign;
    } cases[] = {{4, 8, 11}, {0, 12, 11}, {0, 4, 13}, {8, 8, 13}, {4, 0, 13}};
    for (const Case& c : cases) {
        Obj o("22100000", '2', "77:9/");  // its own text is not what is read
        o.obj->SemOffset = c.offset;
        o.obj->SemLength = c.length;
        EXPECT_EQ(o.obj->ApplyClassStyle(index, &file), 1);
        EXPECT_EQ(o.obj->Style.SignNumber, c.sign) << c.offset << " " << c.length;
    }
    Obj caption("91100000", '4', "");
    const std::string captions = "X99:31140000/214:2/";
    // The object's own text is empty, so the length has to be that of the outer string for it to
    // be read.
    caption.obj->SemLength = uint32_t(captions.size());
    const TResF texts = Table(fixtures::TextTable());
    EXPECT_EQ(caption.obj->ApplyTextStyle(TClassStyleIndex(&texts), &captions), 1);
    // The owner's line for 31140000 alone gives size 40 and colour 3. The caption's own 214:2 then
    // replaces the size with 44, while the colour stays the owner's.
    EXPECT_EQ(caption.obj->Style.PenWidth, 44);
    EXPECT_EQ(caption.obj->Style.ColourIndex, 3);
}

// Two kinds of failure both return 0 but differ in effect: a code missing from a filled table
// resets the style, an empty table leaves the object as it was.
TEST(ClassStyle, CodesNotInTheTable) {
    const TResF table = Table(kVariants);
    Obj absent("55500000", '2', "");
    // Starts hidden so that the later check for 1 shows the reset really happened.
    absent.obj->Visible = 0;
    EXPECT_EQ(absent.obj->ApplyClassStyle(&table), 0);
    // Reset to the defaults of a line before the search.
    TSignStyle defaults;
    defaults.Init(2);
    EXPECT_EQ(absent.obj->Style, defaults);
    EXPECT_EQ(absent.obj->Order, 0);
    EXPECT_EQ(absent.obj->Visible, 1);

    // An empty code must count as not found, although a plain string search finds an empty key at
    // position 0.
    Obj empty("", '2', "");
    EXPECT_EQ(empty.obj->ApplyClassStyle(&table), 0);

    // An empty table changes nothing.
    const TResF none;
    Obj untouched("31140000", '2', "");
    // A marker value: had the reset run for the empty table, 77 would be lost.
    untouched.obj->Style.SignNumber = 77;
    EXPECT_EQ(untouched.obj->ApplyClassStyle(&none), 0);
    EXPECT_EQ(untouched.obj->Style.SignNumber, 77);
}

// Library 3 gets aux 2 and sign 49, library 2 gets aux 1 and sign 1, and library 1 keeps its 7 and
// 8. Colour 15 and an order lowered by one, 5 to 4, apply to all three. The return value is 3 for
// library 3 and 1 otherwise.
TEST(ClassStyle, InnerContourAdjustment) {
    struct Case {
        uint8_t library;
        int aux, sign, returned;
    } cases[] = {{3, 2, 49, 3}, {2, 1, 1, 1}, {1, 7, 8, 1}};
    for (const Case& c : cases) {
        TVObj o;
        o.Style.LibraryKind = c.library;
        o.Style.AuxCode = 7;
        o.Style.SignNumber = 8;
        o.Order = 5;
        EXPECT_EQ(o.ApplyInnerContourStyle(), c.returned);
        EXPECT_EQ(o.Style.AuxCode, c.aux);
        EXPECT_EQ(o.Style.SignNumber, c.sign);
        EXPECT_EQ(o.Style.ColourIndex, 15);
        EXPECT_EQ(o.Order, 4);
    }
}

// The arguments are colour, sign, aux and order, in that sequence. Kind picks the library, and
// kind '4' has none, so the preset 9 must survive there while the other fields are still set.
TEST(ClassStyle, SetSignStyleByKind) {
    struct Case {
        char kind;
        int library;
    } cases[] = {{'1', 1}, {'U', 1}, {'2', 2}, {'3', 3}, {'W', 3}, {'4', 9}};
    for (const Case& c : cases) {
        TVObj o;
        o.Kind = c.kind;
        o.Style.LibraryKind = 9;
        o.SetSignStyle(4, 17, 2, 6);
        EXPECT_EQ(o.Style.LibraryKind, c.library) << c.kind;
        EXPECT_EQ(o.Style.SignNumber, 17);
        EXPECT_EQ(o.Style.AuxCode, 2);
        EXPECT_EQ(o.Style.ColourIndex, 4);
        EXPECT_EQ(o.Style.StyleFlags, 12);
        EXPECT_EQ(o.Order, 6);
    }
}

// Captions reuse the sign fields: size is held in PenWidth, weight in SignNumber and italic in
// AuxCode.
struct TextCase {
    const char* name;
    const char* sem;
    int result;
    int size, weight, italic, colour, fontCode;
    const char* font;
};

// Sizes follow 36 + 4 * step: step 2 gives 44, and step 30 would give 156 but is held at 96.
// Values under 94, 134 and 214 are applied over the owner's style from X99. An unknown font or
// colour still returns 1, and the unknown font's code 99 is stored although the font name stays
// the default.
const TextCase kTextCases[] = {
    {"no characteristics", "", 0, 48, 50, 0, 0, 0, "Arial Narrow"},
    {"size step 2", "9:a/214:2/", 1, 44, 50, 0, 0, 0, "Arial Narrow"},
    {"size step 30 held at 96", "9:a/214:30/", 1, 96, 50, 0, 0, 0, "Arial Narrow"},
    {"size beyond the numbers held at 96", "214:99999999999/", 1, 96, 50, 0, 0, 0, "Arial Narrow"},
    {"size below the numbers held at the pen's least", "214:-99999999999/", 1, -32768, 50, 0, 0, 0, "Arial Narrow"},
    {"font 2", "134:2/", 1, 48, 50, 1, 0, 2, "Palatino Linotype"},
    {"font 6", "134:6/", 1, 48, 75, 1, 0, 6, "Consolas"},
    {"font 20", "134:20/", 1, 48, 75, 0, 0, 20, "Cambria"},
    {"unknown font", "134:99/", 1, 48, 50, 0, 0, 99, "Arial Narrow"},
    {"colour 301", "94:301/", 1, 48, 50, 0, 1, 0, "Arial Narrow"},
    {"colour 711", "94:711/", 1, 48, 50, 0, 13, 0, "Arial Narrow"},
    {"unknown colour", "94:5/", 1, 48, 50, 0, 0, 0, "Arial Narrow"},
    {"owner's style", "9:River/X99:31140000/", 1, 40, 50, 1, 3, 0, "Arial Narrow"},
    {"owner's style, other line", "X99:41200000/", 1, 56, 75, 0, 0, 0, "Arial"},
    {"owner's style under fixed values", "X99:31120000/94:701/214:3/", 1, 48, 50, 1, 12, 0, "Arial Narrow"},
    {"owner without a line", "X99:55500000/", 0, 48, 50, 0, 0, 0, "Arial Narrow"},
};

TEST(ClassStyle, TextStyles) {
    const TResF table = Table(fixtures::TextTable());
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        Obj o("91100000", '4', c.sem);
        // Both fields start with values other than the expected 0 and 12, so the checks prove they
        // are written even when the result is 0.
        o.obj->Style.MinDetail = 3;
        o.obj->Style.StyleFlags = 0;
        EXPECT_EQ(o.obj->ApplyTextStyle(&table), c.result);
        EXPECT_EQ(o.obj->Style.PenWidth, c.size);
        EXPECT_EQ(o.obj->Style.SignNumber, c.weight);
        EXPECT_EQ(o.obj->Style.AuxCode, c.italic);
        EXPECT_EQ(o.obj->Style.ColourIndex, c.colour);
        EXPECT_EQ(o.obj->Style.FontCode, c.fontCode);
        EXPECT_EQ(o.obj->FontName, c.font);
        EXPECT_EQ(o.obj->Style.MinDetail, 0);
        EXPECT_EQ(o.obj->Style.StyleFlags, 12);
    }
}

// The size is written back as a step, the reverse of reading it: 48 gives (48 - 36) / 4 = 3 and 40
// gives 1. New items are appended to the string, so existing characteristics stay in front.
TEST(ClassStyle, CaptionCharacteristics) {
    TVObj caption;
    caption.Style.PenWidth = 48;
    caption.Number = 12;
    std::string sem = "98:1/";
    EXPECT_EQ(caption.BuildTextSem("A", nullptr, &sem), 1);
    EXPECT_EQ(sem, "98:1/9:A/214:3/");

    TVObj owner;
    owner.Code = "31140000";
    owner.Kind = '2';
    owner.Number = 7;
    caption.Style.PenWidth = 40;
    sem.clear();
    EXPECT_EQ(caption.BuildTextSem("Волга", &owner, &sem), 1);
    // X99 carries the owner's code, X101 its kind and 18 its number. The call changes the owner
    // too, linking it to the caption's number 12.
    EXPECT_EQ(sem, "X99:31140000/X101:2/18:7/9:Волга/214:1/");
    EXPECT_EQ(owner.LinkStatus, '1');
    EXPECT_EQ(owner.LinkNumber, 12);
    EXPECT_EQ(owner.LinkFlags & 1, 1);

    sem = "x";
    // An empty caption is refused with an error code, and the string must come back unchanged.
    EXPECT_EQ(caption.BuildTextSem("", &owner, &sem), kErrNoOrientation);
    EXPECT_EQ(sem, "x");
}

// Leading blanks are skipped and end is the offset just past the last digit: " 12 3" gives 12 and
// 3. Without digits the value and end are both 0. A number too large is held at the int maximum,
// but all of its 11 digits are consumed.
TEST(ClassStyle, TableNumbers) {
    struct Case {
        const char* text;
        int value;
        size_t end;
    } cases[] = {{" 12 3", 12, 3}, {"-4/", -4, 2}, {"x", 0, 0}, {"99999999999", 2147483647, 11}, {"", 0, 0}};
    for (const Case& c : cases) {
        // Preset to a value no case expects, so an end of 0 has to be written by the call.
        size_t end = 99;
        EXPECT_EQ(TableNumber(c.text, 0, &end), c.value) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

}  // namespace

}  // namespace test_classstyle_cases

// Label fonts reach the texts of user maps through the sheet reader's hook.

#include <gtest/gtest.h>

#include <memory>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/tf20sobjrec.h"
#include "model/tfilef20s_v6.h"
#include "model/totomap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "tactical/labelfonts.h"

namespace test_readerfonts_cases {

namespace {

// The caption a user map holds: with a table row it is code 4000000000, whose row gives
// text type 28 on colour 24; without one it is 4010000000, which the table does not list.
// Either way a text object (kind '4') of the caption codes 400..403 x 10^7.
struct Caption {
    bool tableRow = true;
    uint8_t FontCode = 0;
    uint8_t TextStyle = 0;
    int16_t SignNumber = 1;
    uint8_t AuxCode = 0;
    int16_t PenWidth = 1;
};

struct ReadCaption {
    TSignStyle style;
    uint8_t storedFontCode = 0;  // the font code the reader wrote back into the record
};

// Reads a user map of one live caption through the sheet reader; answers the caption's
// style and its record as written back.
ReadCaption CaptionAfterRead(const std::string& tag, const Caption& c = {}) {
    fixtures::ScratchDir dir(tag);
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/set");
    std::string table = fixtures::ObjQorTable();
    table.insert(table.rfind('@'), "104\t4000000000\t5\t9:\t9\t14\t0\t28\t24\t0\t12\tПодпись\n");
    EXPECT_TRUE(fixtures::WriteBytes(set.files.at("TABLIBQOR/ObjQor TextFile"), table));
    TResFStore store(set.iniPath, set.optionsPath);
    EXPECT_EQ(store.LoadMain(), 0);
    EXPECT_EQ(store.LoadOtoTexts(), 1);

    fixtures::F20SSheetSpec spec;
    spec.Folder = dir.Path();
    spec.Suffix = "pc";
    fixtures::F20SObjectSpec caption;
    caption.Number = 1;
    caption.Code = c.tableRow ? "4000000000" : "4010000000";
    caption.Code2 = "10400000";
    caption.Kind = '4';
    // A base line on the slant: a map whose objects span no area shows nothing, and the
    // reader writes nothing back into its set.
    caption.Points = {0, 0, 10, 2};
    caption.Sem = "9:abc/";
    caption.FontCode = c.FontCode;
    caption.TextStyle = c.TextStyle;
    caption.SignNumber = c.SignNumber;
    caption.AuxCode = c.AuxCode;
    caption.PenWidth = c.PenWidth;
    spec.Objects.push_back(caption);
    const auto files = fixtures::WriteF20SSheet(spec);

    ReadCaption out;
    TFileF20S_v6 reader(files.Passport);
    TOtoMap map;
    EXPECT_EQ(reader.Open(files.Passport, map), 1);
    map.ReadCoordSystem();
    map.Store = &store;
    map.FileName = files.Passport;
    double meridian = -1.0;
    EXPECT_EQ(reader.ReadMap(files.Passport, map, &meridian, true), 1);
    TF20SObjRec rec;
    EXPECT_EQ(rec.ReadAt(map.RecFile, 1), 1);
    out.storedFontCode = rec.FontCode;
    map.CloseFiles(true, true, true);
    for (int i = 0; i < map.Size(); ++i)
        if (auto* p = dynamic_cast<TPlane*>(map.At(i)))
            for (int k = 0; k < p->Size(); ++k) {
                auto* o = static_cast<TVObj*>(p->At(k));
                if (o->Number == 1) {
                    out.style = o->Style;
                    return out;
                }
            }
    ADD_FAILURE() << "caption not read";
    return out;
}

TSignStyle CaptionStyleAfterRead(const std::string& tag) { return CaptionAfterRead(tag).style; }

TEST(ReaderFonts, UserMapCaptionsTakeTheFontOfTheirTextType) {
    TFileF20S_v6::SetFontOfType({});
    const TSignStyle plain = CaptionStyleAfterRead("fonts_plain");
    EXPECT_EQ(plain.SignNumber, 28);  // the table's sign number, not yet a weight

    RegisterFontOfTypeForReader();
    const TSignStyle styled = CaptionStyleAfterRead("fonts_hooked");
    TFileF20S_v6::SetFontOfType({});
    EXPECT_EQ(styled.FontCode, 28);
    EXPECT_EQ(styled.SignNumber, 75);   // weight
    EXPECT_EQ(styled.AuxCode, 1);       // italic
    EXPECT_EQ(styled.PenWidth, 240);    // 6 x 40
    EXPECT_EQ(styled.CaptionBox, 2);    // the boxed row on colour 24
    EXPECT_EQ(styled.ColourIndex, 24);
}

// A caption the table has no row for keeps the text attributes of its record: the font
// hook gets the record's text type, not the 0 of a reset style, so the caption is not
// drawn at height 0; and the record keeps its type when the style is written back.
TEST(ReaderFonts, CaptionsWithoutATableRowKeepTheirRecordsTextType) {
    struct Case {
        const char* tag;
        Caption caption;
        int16_t weight, italic, height;
        uint8_t box;
    };
    const Case cases[] = {
        // type 5: a boxed row, 4.0 high
        {"fonts_norow_5", {false, 5, 0, 1, 0, 1}, 75, 0, 160, 1},
        // type 29: narrow italic, 7.0 high; the record's box stays
        {"fonts_norow_29", {false, 29, 1, 1, 0, 1}, 75, 1, 280, 1},
        // type 50, in no row: height 50
        {"fonts_norow_50", {false, 50, 0, 1, 0, 1}, 75, 0, 2000, 0},
        // type 77 leaves the style: the record's own weight, italics and size
        {"fonts_norow_77", {false, 77, 2, 63, 1, 200}, 63, 1, 200, 2},
    };
    RegisterFontOfTypeForReader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const ReadCaption read = CaptionAfterRead(c.tag, c.caption);
        EXPECT_EQ(read.style.FontCode, c.caption.FontCode);
        EXPECT_EQ(read.storedFontCode, c.caption.FontCode);
        EXPECT_EQ(read.style.SignNumber, c.weight);
        EXPECT_EQ(read.style.AuxCode, c.italic);
        EXPECT_EQ(read.style.PenWidth, c.height);
        EXPECT_GT(read.style.PenWidth, 0);
        EXPECT_EQ(read.style.CaptionBox, c.box);
        // The rest is the table's style of an object without a row.
        EXPECT_EQ(read.style.LibraryKind, 12);
        EXPECT_EQ(read.style.ColourIndex, 13);
    }
    TFileF20S_v6::SetFontOfType({});

    // Without the hook the caption keeps its record's text attributes as they are.
    const ReadCaption plain = CaptionAfterRead("fonts_norow_plain", {false, 29, 1, 75, 1, 280});
    EXPECT_EQ(plain.style.FontCode, 29);
    EXPECT_EQ(plain.style.SignNumber, 75);
    EXPECT_EQ(plain.style.AuxCode, 1);
    EXPECT_EQ(plain.style.PenWidth, 280);
    EXPECT_EQ(plain.style.CaptionBox, 1);
}

// A caption with a row takes the row's type whatever its record carries.
TEST(ReaderFonts, CaptionsWithATableRowTakeTheRowsTextType) {
    RegisterFontOfTypeForReader();
    const ReadCaption read = CaptionAfterRead("fonts_row_over_record", {true, 5, 0, 63, 1, 160});
    TFileF20S_v6::SetFontOfType({});
    EXPECT_EQ(read.style.FontCode, 28);
    EXPECT_EQ(read.storedFontCode, 28);
    EXPECT_EQ(read.style.SignNumber, 75);
    EXPECT_EQ(read.style.AuxCode, 1);
    EXPECT_EQ(read.style.PenWidth, 240);
    EXPECT_EQ(read.style.CaptionBox, 2);
    EXPECT_EQ(read.style.ColourIndex, 24);
}

}  // namespace

}  // namespace test_readerfonts_cases

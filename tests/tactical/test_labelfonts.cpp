// Fonts of label text types: the table rows, the computed types, type 77, the boxes.

#include <gtest/gtest.h>

#include "model/tsignstyle.h"
#include "tactical/labelfonts.h"

namespace test_labelfonts_cases {

namespace {

TEST(GetFontOfType, RowsAndComputedTypes) {
    struct Case {
        int type;
        const char* family;
        // Types 50, 0 and 100 get a height equal to the type number itself, in Arial without a
        // box; the other rows have heights of their own, such as 1.8 for type 1.
        double height;
        // Each expected field is forty times the height: 1.8 gives 72, 14.8 gives 592 and 100.0
        // gives 4000.
        int heightField;
        int weight;
        int italic;
        int box;  // from a style whose box is 0 and colour 0
    } cases[] = {
        {1, "Arial", 1.8, 72, 63, 0, 1},         {6, "Arial", 4.5, 180, 75, 0, 1},
        {7, "Arial", 6.0, 240, 75, 0, 0},        {11, "Arial", 17.0, 680, 63, 0, 0},
        {14, "Arial", 10.5, 420, 75, 1, 0},      {15, "Arial", 15.0, 600, 75, 0, 0},
        {20, "Arial Narrow", 2.0, 80, 75, 1, 0}, {28, "Arial Narrow", 6.0, 240, 75, 1, 1},
        {35, "Arial Narrow", 14.8, 592, 75, 1, 0}, {38, "Arial Narrow", 23.0, 920, 75, 1, 0},
        {50, "Arial", 50.0, 2000, 75, 0, 0},     {0, "Arial", 0.0, 0, 75, 0, 0},
        {100, "Arial", 100.0, 4000, 75, 0, 0},
    };
    for (const Case& c : cases) {
        TSignStyle s;
        s.Init(14);
        QString family;
        // Starting from -1 shows that type 0 really writes its height of 0.0 and does not just
        // leave the variable alone.
        double height = -1;
        GetFontOfType(c.type, s, family, height);
        EXPECT_EQ(family, QString::fromLatin1(c.family)) << c.type;
        EXPECT_DOUBLE_EQ(height, c.height) << c.type;
        EXPECT_EQ(s.PenWidth, c.heightField) << c.type;
        EXPECT_EQ(s.SignNumber, c.weight) << c.type;
        EXPECT_EQ(s.AuxCode, c.italic) << c.type;
        EXPECT_EQ(s.CaptionBox, c.box) << c.type;
        EXPECT_EQ(s.LibraryKind, 14) << c.type;
    }
}

TEST(GetFontOfType, Type77LeavesTheStyle) {
    TSignStyle s;
    s.Init(14);
    s.CaptionBox = 1;
    s.ColourIndex = 24;
    // The style holds box 1 on colour 24, the pair that type 7 turns into box 2. Comparing the
    // whole copy shows that type 77 returns only a family and a height.
    const TSignStyle before = s;
    QString family = "x";
    double height = 0;
    GetFontOfType(77, s, family, height);
    EXPECT_EQ(family, "Arial");
    EXPECT_DOUBLE_EQ(height, 6.0);
    EXPECT_EQ(s, before);
}

TEST(GetFontOfType, BoxOnColour24TurnsCyan) {
    struct Case {
        const char* name;
        int type;
        int colour;
        // A row without a box does not clear a box the style already has. On colour 24 whatever
        // box results becomes 2: type 7 turns 1 into 2 there, but leaves 0 at 0.
        int boxBefore;
        int boxAfter;
    } cases[] = {
        {"box row, colour 24", 1, 24, 0, 2},   {"box row, colour 0", 1, 0, 0, 1},
        {"no box row keeps 0", 7, 24, 0, 0},   {"no box row keeps a box, cyan on 24", 7, 24, 1, 2},
        {"no box row keeps box 1 on 0", 7, 0, 1, 1}, {"row 28 on 24", 28, 24, 0, 2},
    };
    for (const Case& c : cases) {
        TSignStyle s;
        s.Init(14);
        s.ColourIndex = uint8_t(c.colour);
        s.CaptionBox = uint8_t(c.boxBefore);
        QString family;
        double height = 0;
        GetFontOfType(c.type, s, family, height);
        EXPECT_EQ(s.CaptionBox, c.boxAfter) << c.name;
    }
}

}  // namespace

}  // namespace test_labelfonts_cases

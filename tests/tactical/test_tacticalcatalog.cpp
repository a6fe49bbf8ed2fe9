// The tactical classifier as the dialog reads it: layers, objects, item models with
// their roles, and the sign previews probed pixel by pixel.

#include <gtest/gtest.h>

#include <QStandardItemModel>

#include <memory>

#include "model/tsignstyle.h"
#include "support/testapp.h"
#include "tactical/tacticalcatalog.h"
#include "tacticaltest.h"

namespace test_tacticalcatalog_cases {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Gives each test its own store and catalog with only the palette loaded. Layers and objects are
// left to the test, which calls LoadLayers before LoadObjectTable.
class TacticalCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        store = tactest::FixtureStore("catalog");
        // A fatal failure in SetUp keeps the test body from running, so no test sees a null store
        // or a missing palette.
        ASSERT_NE(store, nullptr);
        catalog.SetStore(store.get());
        ASSERT_EQ(catalog.LoadPalette(), 1);
    }
    // The catalog is handed a raw pointer to this store. Declared first, the store is destroyed
    // after the catalog.
    std::unique_ptr<TResFStore> store;
    TTacticalCatalog catalog;
};

TEST_F(TacticalCatalogTest, LayersAndObjectsOfTheFixtureSet) {
    ASSERT_EQ(catalog.LoadLayers(), 4);
    EXPECT_EQ(catalog.LayerCodes(), QStringList({"101", "102", "103", "104"}));
    EXPECT_EQ(catalog.LayerNames()[2], U("Инженерные заграждения"));
    ASSERT_EQ(catalog.LoadObjectTable(), 10);
    ASSERT_EQ(catalog.Layers().size(), 4u);
    // Ranges are half open: layer 0 owns rows 0 to 3 and end 4 is where layer 1 starts. Together
    // they cover all 10 rows without a gap.
    const int firsts[] = {0, 4, 6, 8}, ends[] = {4, 6, 8, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(catalog.Layers()[i].first, firsts[i]);
        EXPECT_EQ(catalog.Layers()[i].end, ends[i]);
    }
    EXPECT_EQ(catalog.Layers()[1].name, U("Противник"));
    EXPECT_EQ(catalog.Objects()[8].name, U("Надпись"));
    EXPECT_EQ(catalog.ObjectsWithPossible(), 10);
}

TEST_F(TacticalCatalogTest, MissingTextsLeaveTheListsUntouched) {
    ASSERT_EQ(catalog.LoadLayers(), 4);
    ASSERT_EQ(catalog.LoadObjectTable(), 10);
    auto empty = tactest::EmptyStore();
    empty->Add("TABLIBQOR", tactest::Resource("Plane_SpecUz", "no frame", true));
    // This text has its frame of $ and @, but its only row is too short to be an object; the layer
    // text above has no frame at all.
    empty->Add("TABLIBQOR", tactest::Resource("ObjQor TextFile", "$\nshort\trow\n@", true));
    auto nothing = tactest::EmptyStore();
    // Three ways to have nothing to read: no store, an empty store and a store with unusable
    // texts. Each load must answer 0 and leave the earlier lists whole. The cast on nullptr gives
    // the list's elements one type.
    for (TResFStore* s : {static_cast<TResFStore*>(nullptr), nothing.get(), empty.get()}) {
        catalog.SetStore(s);
        EXPECT_EQ(catalog.LoadLayers(), 0);
        EXPECT_EQ(catalog.LoadObjectTable(), 0);
        EXPECT_EQ(catalog.LayerCodes().size(), 4);
        EXPECT_EQ(catalog.Objects().size(), 10u);
        EXPECT_EQ(catalog.Layers().size(), 4u);
    }
}

TEST_F(TacticalCatalogTest, CodeListedTwiceIsReadTwiceAndShownOnce) {
    auto s = tactest::EmptyStore();
    s->Add("TABLIBQOR", tactest::Resource("Plane_SpecUz", "$\n1:Первый\n2:Второй\n1:Первый снова\n3:Пустой\n@", true));
    s->Add("TABLIBQOR", tactest::Resource("ObjQor TextFile",
                                          "$\n1\tA\t1\t9:\t9\t11\t0\t1\t2\t0\t10\tАа\n"
                                          "2\tB\t1\t9:\t9\t11\t0\t2\t2\t0\t10\tБб\n"
                                          "1\tC\t1\t9:\t9\t11\t0\t3\t2\t0\t10\tВв\n@",
                                          true));
    catalog.SetStore(s.get());
    ASSERT_EQ(catalog.LoadLayers(), 4);
    // Rows are gathered per listed layer: the first "1" takes two, "2" takes one, the repeated "1"
    // takes the same two again and "3" finds none, 2 + 1 + 2 + 0 = 5.
    EXPECT_EQ(catalog.LoadObjectTable(), 5);
    // Four layers were read but two are shown: the repeated "1" adds no second entry and keeps its
    // first name, and "3" has no objects.
    ASSERT_EQ(catalog.Layers().size(), 2u);
    EXPECT_EQ(catalog.Layers()[0].code, "1");
    EXPECT_EQ(catalog.Layers()[0].name, U("Первый"));
    EXPECT_EQ(catalog.Layers()[0].end - catalog.Layers()[0].first, 2);
    EXPECT_EQ(catalog.Layers()[1].code, "2");
    EXPECT_EQ(catalog.Layers()[1].first, 2);
}

TEST_F(TacticalCatalogTest, ModelsColumnsSizesAndRoles) {
    ASSERT_EQ(catalog.LoadLayers(), 4);
    ASSERT_EQ(catalog.LoadObjectTable(), 10);
    QString code, name;
    // The caller owns the returned model. The empty code and name are filled by the call, for this
    // layer with those of its first row.
    std::unique_ptr<QStandardItemModel> table(catalog.BuildObjectTableModel(0, QSize(42, 42), code, name));
    EXPECT_EQ(code, "10110000");
    EXPECT_EQ(name, U("Командный пункт"));
    ASSERT_EQ(table->columnCount(), 3);
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->headerData(0, Qt::Horizontal).toString(), " Код    ");
    EXPECT_EQ(table->headerData(1, Qt::Horizontal).toString(), U("Объект"));
    EXPECT_EQ(table->item(1, 1)->text(), U("Рубеж обороны"));
    // The table's picture is wider than the size asked for, 75 instead of 42; the icon model below
    // keeps 42 by 42.
    EXPECT_EQ(table->item(1, 2)->data(Qt::DecorationRole).value<QImage>().size(), QSize(75, 42));
    EXPECT_TRUE(table->item(1, 0)->data(Qt::DecorationRole).isNull());

    code.clear();
    std::unique_ptr<QStandardItemModel> icons(catalog.BuildObjectIconModel(3, QSize(42, 42), code, name));
    EXPECT_EQ(code, "4020000000");
    ASSERT_EQ(icons->columnCount(), 1);
    ASSERT_EQ(icons->rowCount(), 2);
    EXPECT_EQ(icons->item(0)->data(Qt::DecorationRole).value<QImage>().size(), QSize(42, 42));

    // Row 101 10110000: local 2, "9:", "9,98", kind 11, shape 9, sign 1, colour 2, detail 0.
    const QStandardItem* t = table->item(0, 0);
    const QStandardItem* i = nullptr;
    std::unique_ptr<QStandardItemModel> icons0(catalog.BuildObjectIconModel(0, QSize(42, 42), code, name));
    i = icons0->item(0);
    struct Role {
        int role;
        const char* value;
    } roles[] = {
        {Qt::WhatsThisRole, "9,98"}, {kRoleSignNumber, "1"}, {kRoleCode, "10110000"},
        {kRoleName, "Командный пункт"}, {kRoleLibrary, "11"}, {kRoleColour, "2"}, {kRoleWidth, "0"},
        {kRoleShape, "9"}, {kRoleLocal, "2"}, {kRoleRequired, "9:"}, {kRoleDetail, "0"},
    };
    // Both models carry the same role values, so a reader of the selection need not know which
    // view it came from. They differ in text, tool tip and where the picture sits.
    for (const Role& r : roles) {
        EXPECT_EQ(t->data(r.role).toString(), U(r.value)) << r.role;
        EXPECT_EQ(i->data(r.role).toString(), U(r.value)) << r.role;
    }
    EXPECT_EQ(t->text(), "10110000");
    EXPECT_TRUE(i->text().isEmpty());
    EXPECT_EQ(t->toolTip(), "11 1");
    // The icon item shows no text, so its tip carries the code, the name and the sign number; the
    // table's tip has only library and sign number.
    EXPECT_EQ(i->toolTip(), U("10110000 Командный пункт (1)"));
    EXPECT_FALSE(i->data(Qt::DecorationRole).isNull());

    // A row that is not a layer gives empty models and leaves the search texts.
    code = "keep";
    // Only rows 0 to 3 are layers here, so 9 is out of range.
    std::unique_ptr<QStandardItemModel> none(catalog.BuildObjectIconModel(9, QSize(42, 42), code, name));
    EXPECT_EQ(none->rowCount(), 0);
    EXPECT_EQ(code, "keep");
}

// The table looks for "9119:1" anywhere in the required items, while the icon model counts it only
// when a comma follows. So "9:,9119:1" on colour 24 gives box 2 in the table and 0 as an icon.
// Colour 0 gives box 1, colour 24 box 2, and colour 5 none.
TEST(TacticalPreviewStyle, BoxRuleDiffersBetweenTheModels) {
    struct Case {
        const char* required;
        int colour;
        int tableBox;
        int iconBox;
    } cases[] = {
        {"9119:1", 0, 1, 0},     {"9119:1,9:", 0, 1, 1},  {"9119:1", 24, 2, 0},
        {"9:,9119:1", 24, 2, 0}, {"9119:1,9:", 24, 2, 2}, {"9119:1,9:", 5, 0, 0},
        {"19:1,9:", 0, 0, 0},
    };
    for (const Case& c : cases) {
        TTacticalObjectRow row;
        row.semRequired = QString::fromLatin1(c.required);
        row.color = c.colour;
        row.lib = 14;
        row.num = 7;
        EXPECT_EQ(TTacticalCatalog::PreviewStyle(row, false).CaptionBox, c.tableBox) << c.required << " " << c.colour;
        EXPECT_EQ(TTacticalCatalog::PreviewStyle(row, true).CaptionBox, c.iconBox) << c.required << " " << c.colour;
    }
    TTacticalObjectRow row;
    row.semRequired = "19:3,640:2";
    row.lib = 12;
    row.typesh = 6;
    row.num = 270;
    row.color = 300;
    row.detail = 2;
    const TSignStyle s = TTacticalCatalog::PreviewStyle(row, true);
    EXPECT_EQ(s.ShadeIndex, 13);
    EXPECT_EQ(s.LibraryKind, 12);
    EXPECT_EQ(s.AuxCode, 6);
    EXPECT_EQ(s.SignNumber, 270);
    // The colour keeps only its low byte, 300 - 256 = 44, while the sign number 270 above comes
    // through whole.
    EXPECT_EQ(s.ColourIndex, 44);
    EXPECT_EQ(s.MinDetail, 2);
    EXPECT_EQ(s.StyleFlags, 12);
}

// Pixels of a preview that are neither white nor the frame's blue, inside the frame.
int InkInside(const QImage& img) {
    int n = 0;
    // The margin of 4 pixels keeps the count clear of the frame, which runs 2 pixels from the
    // edge.
    for (int y = 4; y < img.height() - 4; ++y)
        for (int x = 4; x < img.width() - 4; ++x) {
            // Forces alpha to opaque, so only the colour decides whether a pixel is ink.
            const QRgb p = img.pixel(x, y) | 0xFF000000u;
            if (p != 0xFFFFFFFFu && p != 0xFF0000FFu) ++n;
        }
    return n;
}
bool Framed(const QImage& img) {
    // Probes the middle of the left, top and right sides for exact blue; in a 42 by 42 image these
    // are (2, 21), (21, 2) and (40, 21). The bottom side is not probed.
    return img.pixel(2, img.height() / 2) == 0xFF0000FFu && img.pixel(img.width() / 2, 2) == 0xFF0000FFu &&
           img.pixel(img.width() - 2, img.height() / 2) == 0xFF0000FFu;
}
bool WhiteOutsideFrame(const QImage& img) {
    return img.pixel(0, 0) == 0xFFFFFFFFu && img.pixel(img.width() - 1, img.height() - 1) == 0xFFFFFFFFu;
}

QImage Draw(const TTacticalCatalog& c, int lib, int aux, int sign, int colour, QSize size) {
    TTacticalObjectRow row;
    row.lib = lib;
    row.typesh = aux;
    row.num = sign;
    row.color = colour;
    QImage img(size, QImage::Format_ARGB32);
    // Starting from black makes the white checks meaningful: any white in the result was painted
    // by DrawSignPreview.
    img.fill(Qt::black);
    // Uses the table's style and the catalog's own palette, so LoadPalette must have run. The call
    // is expected to succeed even when the sign's library is missing.
    EXPECT_TRUE(c.DrawSignPreview(img, TTacticalCatalog::PreviewStyle(row, false), c.Palette(), 0.7));
    return img;
}

TEST_F(TacticalCatalogTest, PreviewsByPixelProbes) {
    struct Case {
        const char* name;
        int lib, aux, sign, colour;
        QSize size;
        bool framed;
    } cases[] = {
        {"tactical sign", 11, 0, 1, 2, {42, 42}, true},
        {"line through three points", 12, 0, 15, 3, {75, 42}, true},
        {"line in the icon size", 12, 0, 15, 3, {42, 42}, true},
        {"hatch fill, no frame", 13, 2, 1, 2, {75, 42}, false},
        {"special line", 12, 6, 270, 2, {75, 42}, true},
        {"map sign", 1, 0, 2, 255, {42, 42}, true},
        {"label", 14, 0, 1, 2, {75, 42}, false},
    };
    for (const Case& c : cases) {
        const QImage img = Draw(catalog, c.lib, c.aux, c.sign, c.colour, c.size);
        EXPECT_EQ(Framed(img), c.framed) << c.name;
        EXPECT_TRUE(WhiteOutsideFrame(img)) << c.name;
        EXPECT_GT(InkInside(img), 20) << c.name;
    }
    // The line runs from (8, h/2) up to (w-8, h/4): ink near the middle of that stretch.
    const QImage line = Draw(catalog, 12, 0, 15, 3, {75, 42});
    // For 75 by 42 the line goes from (8, 21) to (67, 10.5), with its middle near (37, 16).
    // Between x 30 and 40 it stays at y 15 to 17, well inside the probed window.
    int near = 0;
    for (int y = 10; y <= 22; ++y)
        for (int x = 30; x <= 40; ++x) near += (line.pixel(x, y) | 0xFF000000u) != 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(near, 3);
    // The label "ОЛДЕН" stands on the line h-4: its ink lies in the lower part.
    const QImage label = Draw(catalog, 14, 0, 1, 2, {75, 42});
    // The base line is at y = 38, so the top ten rows must be pure white. This works because a
    // label has no frame; a frame's top side would be counted here.
    int top = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 75; ++x) top += (label.pixel(x, y) | 0xFF000000u) != 0xFFFFFFFFu ? 1 : 0;
    EXPECT_EQ(top, 0);
}

TEST_F(TacticalCatalogTest, MissingLibraryLeavesTheBlankPreview) {
    auto s = tactest::EmptyStore();
    // The store gets the palette and nothing else, so drawing can start but each library look-up
    // fails.
    s->Add("PALITRA", *store->Find("PALITRA", "LogPal"));
    TTacticalCatalog bare;
    bare.SetStore(s.get());
    ASSERT_EQ(bare.LoadPalette(), 1);
    int count = -1;
    EXPECT_EQ(bare.GetLibrary(11, count), nullptr);
    struct Case {
        const char* name;
        int lib, aux, sign;
        bool framed;
    } cases[] = {
        {"sign", 11, 0, 1, true}, {"line", 12, 0, 15, true}, {"fill", 13, 0, 1, false},
        {"map sign", 1, 0, 1, true}, {"unknown kind", 7, 0, 1, false},
    };
    for (const Case& c : cases) {
        const QImage img = Draw(bare, c.lib, c.aux, c.sign, 2, {42, 42});
        // The frame follows from the kind alone: 11, 12 and 1 are framed even with no library to
        // draw from, 13 and the unknown 7 are not.
        EXPECT_EQ(Framed(img), c.framed) << c.name;
        EXPECT_EQ(InkInside(img), 0) << c.name;
        EXPECT_TRUE(WhiteOutsideFrame(img)) << c.name;
    }
}

TEST_F(TacticalCatalogTest, LibraryLookUp) {
    struct Case {
        int kind;
        // Kind 14 has no library, yet PreviewsByPixelProbes expects ink for it: a null result here
        // does not mean that the kind cannot be drawn.
        bool found;
    } cases[] = {{1, true}, {2, true}, {3, true}, {11, true}, {12, true}, {13, true}, {4, false}, {14, false}, {0, false}};
    for (const Case& c : cases) {
        int count = -1;
        const char* bytes = catalog.GetLibrary(c.kind, count);
        EXPECT_EQ(bytes != nullptr, c.found) << c.kind;
        // The count is checked only beside a found library; for the other kinds nothing is
        // promised about it.
        if (c.found) {
            EXPECT_GT(count, 0) << c.kind;
        }
    }
    int count = 0;
    catalog.GetLibrary(11, count);
    EXPECT_EQ(count, 4);
}

}  // namespace

}  // namespace test_tacticalcatalog_cases

// Captions: the three text kinds of DrawObjectLabel, boxes, directions, simple and
// fraction captions, by bounding boxes of ink on small renders.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "model/cp1251.h"
#include "render/captions.h"
#include "render/renderfonts.h"
#include "test_render_support.h"

namespace test_render_captions_cases {

using namespace rendertest;

namespace {

struct Caption {
    std::string paletteBytes = fixtures::MapPalette();
    TPaletteRef palette{reinterpret_cast<const unsigned char*>(paletteBytes.data()), int(paletteBytes.size() / 4)};
    TSignStyle style;
    Caption() {
        style.Init(0);
        style.SignNumber = 50;
        style.ColourIndex = fixtures::kColourBlack;
    }
};

// Ink within the columns [x0, x1) and the rows [y0, y1).
QRect InkIn(const QImage& image, int x0, int x1, int y0 = 0, int y1 = 1 << 20) {
    QRect box;
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x)
            if (Ink(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// Points of a caption: every fourth point a position on the base line y = 40, the next
// one 10 pixels to its right (the direction); the two in between unused.
std::vector<QPointF> Pieces(std::vector<double> xs) {
    std::vector<QPointF> pts;
    for (double x : xs) {
        pts.push_back({x, 40});
        pts.push_back({x + 10, 40});
        pts.push_back({x, 40});
        pts.push_back({x, 40});
    }
    return pts;
}

QImage Label(const Caption& c, const std::vector<QPointF>& pts, int count, const std::string& sem, char kind,
             int* result = nullptr) {
    QImage image = White(300, 60);
    QPainter p(&image);
    const int r = DrawObjectLabel(&p, pts.data(), count, sem, kind, c.style, c.palette, "Arial", 14);
    if (result) *result = r;
    return image;
}

}  // namespace

TEST(RenderObjectLabel, PiecesByTextKind) {
    EnsureGui();
    const Caption c;
    const auto pts = Pieces({10, 110, 210});
    // Spaced text: one letter per piece, the fourth letter has no piece.
    const QImage spaced = Label(c, pts, 12, "9:WXYZ/", '6');
    for (int x : {10, 110, 210}) {
        const QRect letter = InkIn(spaced, x - 2, x + 40);
        EXPECT_FALSE(letter.isNull()) << x;
        EXPECT_LT(letter.width(), 25) << x;  // one letter, not the word
    }
    // Whole text at each piece: kind '4' with 8 points twice, with 2 points once.
    const QImage twice = Label(c, pts, 8, "9:WXYZ/", '4');
    EXPECT_GT(InkIn(twice, 8, 100).width(), 40);
    EXPECT_GT(InkIn(twice, 108, 200).width(), 40);
    EXPECT_TRUE(InkIn(twice, 200, 300).isNull());
    const QImage once = Label(c, pts, 2, "9:WXYZ/", '4');
    EXPECT_GT(InkIn(once, 8, 100).width(), 40);
    EXPECT_TRUE(InkIn(once, 100, 300).isNull());
    // Compact text: the words split at '>' over the pieces; one piece takes it all.
    const QImage compact = Label(c, pts, 8, "9:WW>XX/", '5');
    const int ww = InkIn(compact, 8, 100).width(), xx = InkIn(compact, 108, 200).width();
    EXPECT_GT(ww, 10);
    EXPECT_GT(xx, 10);
    const QImage whole = Label(c, pts, 4, "9:WW>XX/", '5');
    EXPECT_GT(InkIn(whole, 8, 100).width(), ww + xx);
}

TEST(RenderObjectLabel, ResultsAndMissingItems) {
    EnsureGui();
    const Caption c;
    const auto pts = Pieces({10, 110});
    int r = -1;
    EXPECT_EQ(Count(Label(c, pts, 3, "9:Name/", '4', &r), Ink), 0);
    EXPECT_EQ(r, 1);  // item 9 found, three points give no piece
    Label(c, pts, 2, "19:Name/91:5/", '4', &r);
    EXPECT_EQ(r, 0);
    Label(c, pts, 2, "", '4', &r);
    EXPECT_EQ(r, 0);
}

TEST(RenderObjectLabel, CyanBoxAsWideAsTheTextAndAsHighAsTheAscent) {
    EnsureGui();
    Caption c;
    c.style.CaptionBox = 2;
    const QImage image = Label(c, Pieces({20}), 2, "9:WXYZ/", '4');
    const QRect cyan = Box(image, Is(Qt::cyan));
    const QRect yellow = Box(image, Is(Qt::yellow));
    ASSERT_FALSE(cyan.isNull());
    EXPECT_TRUE(yellow.isNull());
    const QFontMetrics fm(MapFont("Arial", 50, false, 14), &image);
    EXPECT_NEAR(cyan.left(), 20, 1);
    EXPECT_NEAR(cyan.width(), fm.horizontalAdvance("WXYZ"), 2);
    EXPECT_NEAR(cyan.height(), fm.ascent(), 1);
    EXPECT_NEAR(cyan.bottom(), 39, 1);
    c.style.CaptionBox = 1;
    EXPECT_FALSE(Box(Label(c, Pieces({20}), 2, "9:WXYZ/", '4'), Is(Qt::yellow)).isNull());
}

TEST(RenderObjectLabel, DirectionTurnsThePiece) {
    EnsureGui();
    const Caption c;
    QImage image = White(60, 200);
    QPainter p(&image);
    const std::vector<QPointF> pts = {{30, 20}, {30, 60}};
    DrawObjectLabel(&p, pts.data(), 2, "9:WXYZWXYZ/", '4', c.style, c.palette, "Arial", 14);
    p.end();
    const QRect box = Box(image, Ink);
    EXPECT_GT(box.height(), 2 * box.width());  // written downwards
    EXPECT_NEAR(box.top(), 20, 2);
    EXPECT_EQ(CaptionDirection({0, 0}, {-5, 0}), 180.0);
    EXPECT_EQ(CaptionDirection({0, 0}, {0, 5}), 90.0);
    EXPECT_EQ(CaptionDirection({0, 0}, {0, -5}), -90.0);
    EXPECT_NEAR(CaptionDirection({0, 0}, {5, 5}), 45.0, 1e-9);
}

TEST(RenderFractionLabel, ValueParsing) {
    const struct Case {
        const char* value;
        bool fraction;
        const char *left, *num, *den, *right;
    } cases[] = {
        {"=A>12<5=20//", true, "A", "12", "5", "20"},
        {">12<5//", true, "", "12", "5", ""},
        {">12<5=20//", true, "", "12", "5", "20"},
        {"=A>12<5//", true, "A", "12", "5", ""},
        {"12//", false, "12", "", "", ""},
        {"12<5//", false, "12<5", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TFractionParts p = ParseFractionValue(c.value);
        EXPECT_EQ(p.fraction, c.fraction);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.numerator, c.num);
        EXPECT_EQ(p.denominator, c.den);
        EXPECT_EQ(p.right, c.right);
    }
}

TEST(RenderFractionLabel, LeftPartFractionAndRightPart) {
    EnsureGui();
    const Caption c;
    QImage image = White(200, 80);
    QPainter p(&image);
    const std::vector<QPointF> pts = {{20, 50}, {60, 50}};
    const double size = 16;
    ASSERT_TRUE(DrawFractionLabel(&p, pts.data(), 2, "179:=A>12<5=20/", c.style, c.palette, "Arial", size));
    p.end();
    const QFontMetrics fm(MapFont("Arial", 50, false, int(size) + 1), &image);
    const int wL = fm.boundingRect("A").width(), hN = fm.boundingRect("12").height();
    const int x0 = 20 + wL;
    // The letter at the first point, raised by half the size.
    const QRect letter = InkIn(image, 18, x0);
    EXPECT_NEAR(letter.bottom(), 50 - size / 2, 2);
    // The bar at 50 - size / 4 - hN / 2, from the end of the left part.
    const int barRow = int(50 - size / 4 - hN / 2.0);
    int barLeft = -1, barLength = 0;
    for (int x = x0 - 2; x < image.width() && (barLeft < 0 || Ink(image.pixel(x, barRow))); ++x)
        if (Ink(image.pixel(x, barRow))) {
            if (barLeft < 0) barLeft = x;
            ++barLength;
        }
    EXPECT_NEAR(barLeft, x0, 1);
    EXPECT_GT(barLength, 15);
    // The narrower denominator centred under the bar.
    const QRect below = InkIn(image, barLeft, barLeft + barLength, barRow + 2);
    EXPECT_NEAR(below.center().x(), barLeft + barLength / 2.0, 2);
    EXPECT_LT(below.width(), barLength - 4);
    // The right part beyond the wider numerator, on the raised base line.
    const QRect right = InkIn(image, barLeft + barLength, 200);
    EXPECT_FALSE(right.isNull());
    EXPECT_NEAR(right.bottom(), 50 - size / 2, 2);
}

TEST(RenderFractionLabel, PlainValuesAreTurnedAndBlanksSimplified) {
    EnsureGui();
    const Caption c;
    auto draw = [&](const std::string& sem, std::vector<QPointF> pts, bool* r = nullptr) {
        QImage image = White(120, 120);
        QPainter p(&image);
        const bool drawn = DrawFractionLabel(&p, pts.data(), int(pts.size()), sem, c.style, c.palette, "Arial", 14);
        if (r) *r = drawn;
        return image;
    };
    // A plain 12 follows its first two points.
    const QRect down = Box(draw("179:1212/", {{60, 10}, {60, 100}}), Ink);
    EXPECT_GT(down.height(), down.width());
    // Runs of blanks in item 179 become one blank.
    EXPECT_EQ(Box(draw("179:a     b/", {{10, 60}, {100, 60}}), Ink), Box(draw("179:a b/", {{10, 60}, {100, 60}}), Ink));
    // Items 1, 2, 4 and 7 in turn; none of them: nothing.
    EXPECT_FALSE(Box(draw("7:77/", {{10, 60}, {100, 60}}), Ink).isNull());
    bool r = true;
    EXPECT_TRUE(Box(draw("9:a/", {{10, 60}, {100, 60}}, &r), Ink).isNull());
    EXPECT_FALSE(r);
}

TEST(RenderSimpleLabel, ItemNineElseItem179) {
    EnsureGui();
    const Caption c;
    auto draw = [&](const std::string& sem, bool* r) {
        QImage image = White(200, 60);
        QPainter p(&image);
        const std::vector<QPointF> pts = {{10, 40}, {100, 40}};
        *r = DrawSimpleLabel(&p, pts.data(), 2, sem, c.style, c.palette, "Times New Roman", 14);
        return image;
    };
    bool r = false;
    const QRect nine = Box(draw("179:WWWWWWWW/9:W/", &r), Ink);
    EXPECT_TRUE(r);
    EXPECT_LT(nine.width(), 25);
    const QRect other = Box(draw("179:WWWWWWWW/", &r), Ink);
    EXPECT_TRUE(r);
    EXPECT_GT(other.width(), 60);
    EXPECT_NEAR(other.left(), 10, 2);
    draw("4:12/", &r);
    EXPECT_FALSE(r);
}


// What a click is tested against is what the painters draw: every inked pixel of a
// caption lies within its layout's cells (or a fraction's bar), and a pixel well clear of
// the ink does not, for each painter, turned or level, in pieces or as a fraction of two
// lines.
TEST(RenderCaptionLayout, CoversTheInkItPaints) {
    EnsureGui();
    Caption c;
    enum Painter { kObject, kSimple, kFraction };
    const struct Row {
        const char* name;
        Painter painter;
        std::vector<QPointF> points;
        const char* semantics;
        char kind;
        int box;
    } rows[] = {
        {"level name", kObject, {{20, 60}, {120, 60}}, "9:Высота 249/", '4', 0},
        {"name on a box", kObject, {{20, 60}, {120, 60}}, "9:WXYZ/", '4', 2},
        {"turned name", kObject, {{60, 20}, {100, 100}}, "9:Река Быстрая/", '4', 0},
        {"compact pieces", kObject, Pieces({10, 110}), "9:WW>XX/", '5', 0},
        {"spaced letters", kObject, Pieces({10, 60, 110}), "9:ABC/", '6', 0},
        {"simple, upwards", kSimple, {{100, 150}, {100, 20}}, "179:ЖБ 185-6/", '4', 0},
        {"fraction of two lines", kFraction, {{20, 80}, {60, 80}}, "179:=А>6<0.5=Т/", '7', 0},
        {"fraction, wider denominator", kFraction, {{20, 80}, {60, 80}}, "179:>40<ЖБ 185-6/", '7', 0},
        {"plain value, turned", kFraction, {{40, 20}, {120, 120}}, "179:12345/", '7', 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        c.style.CaptionBox = uint8_t(r.box);
        QImage image = White(240, 180);
        TCaptionLayout layout;
        const int count = int(r.points.size());
        const std::string sem = ToCp1251(QString::fromUtf8(r.semantics));
        bool laid = false;
        switch (r.painter) {
        case kObject:
            laid = LayOutObjectLabel(&layout, r.points.data(), count, sem, r.kind, c.style, "Arial", 14) == 1;
            break;
        case kSimple:
            laid = LayOutSimpleLabel(&layout, r.points.data(), count, sem, c.style, "Arial", 14);
            break;
        case kFraction:
            laid = LayOutFractionLabel(&layout, &image, r.points.data(), count, sem, c.style, "Arial", 14);
            break;
        }
        ASSERT_TRUE(laid);
        ASSERT_FALSE(layout.runs.empty());
        {
            QPainter p(&image);
            PaintCaption(&p, layout, c.style, c.palette);
        }
        // Painted pixels summed over the image: a pixel is clear when none lies within 12
        // of it either way. Every third clear pixel each way is looked at.
        const int w = image.width(), h = image.height();
        std::vector<int> sum(size_t(w + 1) * size_t(h + 1), 0);
        auto at = [&](int x, int y) -> int& { return sum[size_t(y) * size_t(w + 1) + size_t(x)]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + (image.pixel(x, y) != qRgb(255, 255, 255));
        auto paintedNear = [&](int x, int y) {
            const int x0 = std::max(0, x - 12), y0 = std::max(0, y - 12);
            const int x1 = std::min(w, x + 13), y1 = std::min(h, y + 13);
            return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
        };
        int inked = 0, uncovered = 0, clear = 0, coveredClear = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    ++inked;
                    if (!CaptionCovers(layout, &image, centre, 1.0)) ++uncovered;
                } else if (x % 3 == 0 && y % 3 == 0 && paintedNear(x, y) == 0) {
                    ++clear;
                    if (CaptionCovers(layout, &image, centre, 1.0)) ++coveredClear;
                }
            }
        EXPECT_GT(inked, 30);
        EXPECT_EQ(uncovered, 0) << "of " << inked << " inked pixels";
        EXPECT_GT(clear, 200);
        EXPECT_EQ(coveredClear, 0) << "of " << clear << " clear pixels";
    }
}

}  // namespace test_render_captions_cases

// Line types, bitmap lines, hatch fills, the plain pens and the key-colour function,
// by pixel probes on small renders.

#include <gtest/gtest.h>

#include <QPainter>

#include <thread>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "render/brushlibrary.h"
#include "render/linelibrary.h"
#include "render/linetypes.h"
#include "test_render_support.h"

namespace test_render_lines_cases {

using namespace rendertest;

namespace {

// Draws small images with the line, hatch, plain-pen and key-colour functions and compares single
// pixels or pixel counts with expected colours. Libraries keeps the fixture bytes beside the
// objects built over them, and the strings stand first because members are initialised in
// declaration order and the later ones take pointers into those strings. LineStyle fills a style,
// DrawHorizontal paints it on a white image, and ColumnCount then reads the line's thickness from
// one pixel column. The pattern tests call DrawLinePattern segment by segment, with a flag that
// marks the first segment and a point, owned by the caller, that carries the position to the next
// call.
struct Libraries {
    std::string paletteBytes = fixtures::MapPalette();
    std::string lineBytes = fixtures::MapLineLibrary();
    std::string brushBytes = fixtures::MapBrushLibrary();
    TLineLibrary line{lineBytes.data(), int(lineBytes.size())};
    TBrushLibrary brush{brushBytes.data(), int(brushBytes.size())};
    // The second value counts colours, not bytes: four bytes make one colour, so 16 bytes give a
    // palette of 4.
    TPaletteRef palette{reinterpret_cast<const unsigned char*>(paletteBytes.data()), int(paletteBytes.size() / 4)};
    QColor Colour(int i) const { return palette.Colour(i); }
};

// Init runs first, so whatever it puts in these four fields is overwritten by the arguments. The
// casts cut the colour and the ratio to 8 bits; a colour of 256 would become 0.
TSignStyle LineStyle(int number, int colour, int casing, int ratio) {
    TSignStyle s;
    s.Init(2);
    s.SignNumber = int16_t(number);
    s.ColourIndex = uint8_t(colour);
    s.AuxCode = int16_t(casing);
    s.ScaleRatio = uint8_t(ratio);
    return s;
}

// A horizontal line across a 100 x 100 image on the pixel row 50.
QImage DrawHorizontal(const Libraries& lib, const TSignStyle& style, double a = 1.0) {
    QImage image = White(100, 100);
    QPainter p(&image);
    // A y of 50.5 is the middle of pixel row 50, so a pen of odd width spreads evenly around that
    // row. The ends at x 10 and 90 stay well away from column 50, where the tests count rows.
    const QPointF pts[] = {{10, 50.5}, {90, 50.5}};
    DrawLineStyle(&p, pts, 2, style, lib.palette, lib.line, a, 1.0);
    return image;
}

// Walks the full height at one x, so for a horizontal line the result is the number of rows
// showing the matched colour. The column must lie inside the image.
int ColumnCount(const QImage& image, int x, const std::function<bool(QRgb)>& match) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        if (match(image.pixel(x, y))) ++n;
    return n;
}

}  // namespace

TEST(RenderLineStyle, CasingsAndWidthsByScaleRatio) {
    EnsureGui();
    const Libraries lib;
    // From ratio 2 on every colour of a line is drawn at half its alpha.
    auto blended = [](const QColor& c, int ratio) {
        if (ratio < 2) return c;
        // Blends one channel over white at alpha 127: a value of 0 gives 255 - 127 = 128, and 200
        // gives 255 - 27 = 228. The integer division drops the fraction, which the tolerance of 2
        // in the checks below absorbs.
        auto mix = [](int v) { return 255 - (255 - v) * 127 / 255; };
        return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
    };
    const struct Case {
        const char* name;
        int number, ratio;
        int casingRows, mainRows, centreRows, inkRows;
    } cases[] = {
        {"12 at r 1: casing 5, line 3, centre 1", 12, 1, 2, 2, 1, 5},
        // The half-alpha centre row lies over the half-alpha main line.
        {"12 at r 2: line 2 and centre only", 12, 2, 0, 1, 0, 2},
        {"11 at r 1: casing 5, line 3", 11, 1, 2, 3, 0, 5},
        {"11 at r 2: line 2 only", 11, 2, 0, 2, 0, 2},
        {"13 at r 1 keeps its casing", 13, 1, 2, 1, 0, 3},
        {"13 at r 2 drops it", 13, 2, 0, 1, 0, 1},
        {"14 at r 1: casing 4, line 2", 14, 1, 2, 2, 0, 4},
        {"14 at r 2 drops its casing", 14, 2, 0, 2, 0, 2},
        {"3 is one 3-pixel line", 3, 1, 0, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The main line and the casing get different palette colours, so the rows of each layer
        // can be told apart in one column.
        const QImage image =
            DrawHorizontal(lib, LineStyle(c.number, fixtures::kColourOrange, fixtures::kColourDarkGrey, c.ratio));
        EXPECT_EQ(ColumnCount(image, 50, Near(blended(lib.Colour(fixtures::kColourDarkGrey), c.ratio), 2)), c.casingRows);
        EXPECT_EQ(ColumnCount(image, 50, Near(blended(lib.Colour(fixtures::kColourOrange), c.ratio), 2)), c.mainRows);
        // The centre line is expected in palette colour 0, whatever colours the style itself
        // names.
        EXPECT_EQ(ColumnCount(image, 50, Near(blended(lib.Colour(0), c.ratio), 2)), c.centreRows);
        EXPECT_EQ(ColumnCount(image, 50, Ink), c.inkRows);
    }
}

TEST(RenderLineStyle, HalfAlphaFromRatioTwo) {
    EnsureGui();
    const Libraries lib;
    TSignStyle style = LineStyle(2, fixtures::kColourBlue, 0, 3);
    const QImage half = DrawHorizontal(lib, style);
    // Nothing but the ratio changes between the two renders, so a difference in the pixels comes
    // from the ratio.
    style.ScaleRatio = 1;
    const QImage full = DrawHorizontal(lib, style);
    const QColor blue = lib.Colour(fixtures::kColourBlue);
    EXPECT_EQ(QColor(full.pixel(50, 50)).rgb(), blue.rgb());
    // The expected mix is red 255 - 117 = 138 and green 255 - 97 = 158.
    const QColor blended(half.pixel(50, 50));
    // 127 / 255 of blue (20, 60, 200) over white.
    EXPECT_NEAR(blended.red(), 255 - (255 - 20) * 127 / 255, 2);
    EXPECT_NEAR(blended.green(), 255 - (255 - 60) * 127 / 255, 2);
}

TEST(RenderLineStyle, NumbersPastTheLibraryDrawAsNumberOne) {
    EnsureGui();
    const Libraries lib;
    // Library lines are numbered from kFirstLibraryLine without gaps, so this sum is the first
    // number after the last one.
    const int pastLast = lib.line.LineCount() + kFirstLibraryLine;
    const QColor main = lib.Colour(fixtures::kColourRed);
    const QImage one = DrawHorizontal(lib, LineStyle(1, fixtures::kColourRed, 0, 1), 2.0);
    const QImage past = DrawHorizontal(lib, LineStyle(pastLast, fixtures::kColourRed, 0, 1), 2.0);
    EXPECT_EQ(Count(one, Is(main)), Count(past, Is(main)));
    EXPECT_EQ(ColumnCount(past, 50, Is(main)), 2);
    // The dash and frame types keep their own drawing: gaps along the line, or the image.
    const QImage dashed = DrawHorizontal(lib, LineStyle(316, fixtures::kColourRed, 0, 1), 2.0);
    // Fewer pixels than the solid line proves the gaps, and the check for more than zero proves
    // that something was drawn.
    EXPECT_LT(Count(dashed, Is(main)), Count(one, Is(main)));
    EXPECT_GT(Count(dashed, Is(main)), 0);
    for (int frame : {321, 322, 323}) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(FrameImage(frame).isNull());
        const QImage framed = DrawHorizontal(lib, LineStyle(frame, fixtures::kColourRed, 0, 1), 2.0);
        // A frame line is painted from its image, so the style's red must not appear; the box
        // below is therefore measured on any painted pixel.
        EXPECT_EQ(Count(framed, Is(main)), 0);
        const QRect box = Box(framed, Ink);
        EXPECT_GE(box.height(), 12);  // the 16-pixel strip at a = 2, size factor 1
        EXPECT_LE(box.left(), 12);
        EXPECT_GE(box.right(), 88);
    }
}

TEST(RenderLinePattern, ShortSegmentsLeaveADotUntilThePatternLengthIsReached) {
    EnsureGui();
    fixtures::LineLibraryWriter w;
    // Add returns the number under which the new line is found again; the tests pass that on
    // instead of assuming a value.
    const int number = w.Add(0, {"########"});
    const std::string bytes = w.Bytes();
    TLineLibrary line(bytes.data(), int(bytes.size()));
    TLineStyleRec rec;
    TLinePattern pattern;
    // A result of 1 means the line was found. The assertion ends the test otherwise, since the
    // pattern would have nothing useful to draw.
    ASSERT_EQ(line.GetLineByNumber(number, rec, pattern), 1);

    QImage image = White(40, 10);
    QPainter p(&image);
    const QColor black(Qt::black);
    const double xs[] = {10, 13, 16, 19, 22};
    QPointF last;
    // These three segments run from 10 to 19. The third ends 6 pixels past x = 13, less than the 8
    // dots of the pattern, so a dot at 13 is expected and 15 to 18 stay white.
    for (int i = 0; i < 3; ++i) DrawLinePattern(&p, {xs[i], 5.0}, {xs[i + 1], 5.0}, black, pattern, i == 0, last);
    p.end();
    for (int x = 15; x <= 18; ++x) EXPECT_TRUE(Is(Qt::white)(image.pixel(x, 5))) << x;
    EXPECT_FALSE(Is(Qt::white)(image.pixel(13, 5)));

    // Beginning again on the same image keeps what is already painted, and the point in last
    // survives because it lives outside the painter.
    p.begin(&image);
    // This segment ends at 22, which is 9 pixels from the dot at 13 and so past the pattern
    // length. The whole stretch from 13 to 21 must now be filled, including the part the earlier
    // calls left white.
    DrawLinePattern(&p, {xs[3], 5.0}, {xs[4], 5.0}, black, pattern, false, last);
    p.end();
    for (int x = 13; x <= 21; ++x) EXPECT_TRUE(Is(black)(image.pixel(x, 5))) << x;
}

// Each line carries its own pattern position: two bitmap lines drawn segment by
// segment in turn (as two windows' renders, or two threads, would) come out as each
// does drawn alone.
TEST(RenderLinePattern, InterleavedLinesDrawAsEachAlone) {
    EnsureGui();
    fixtures::LineLibraryWriter w;
    const int number = w.Add(1, {"##..#...", "#####...", "##......"});
    const std::string bytes = w.Bytes();
    TLineLibrary line(bytes.data(), int(bytes.size()));
    TLineStyleRec rec;
    TLinePattern pattern;
    ASSERT_EQ(line.GetLineByNumber(number, rec, pattern), 1);
    // Short segments, so that the position carried over decides where dots go.
    const std::vector<QPointF> lineA = {{5, 10}, {8, 12}, {11, 11}, {19, 15}, {23, 14}, {40, 30}, {44, 31}};
    // Both paths need the same number of points: the interleaved loop below takes its limit from
    // lineA and uses the same index for lineB.
    const std::vector<QPointF> lineB = {{60, 70}, {58, 66}, {50, 61}, {47, 62}, {30, 50}, {28, 47}, {10, 45}};
    // Draws one path with its own painter and its own carried point, which gives the reference for
    // the interleaved run.
    auto alone = [&](const std::vector<QPointF>& path) {
        QImage image = White(80, 80);
        QPainter p(&image);
        QPointF last;
        for (size_t k = 0; k + 1 < path.size(); ++k)
            DrawLinePattern(&p, path[k], path[k + 1], Qt::black, pattern, k == 0, last);
        return image;
    };
    const QImage soloA = alone(lineA), soloB = alone(lineB);
    // Two blank images would also compare equal, so the reference must hold some dots first.
    ASSERT_GT(Count(soloA, Ink), 20);

    QImage imageA = White(80, 80), imageB = White(80, 80);
    {
        // The block ends both painters before the images are compared.
        QPainter pa(&imageA), pb(&imageB);
        // One carried point per line; sharing a single point would let one line's position shift
        // the dots of the other.
        QPointF lastA, lastB;
        for (size_t k = 0; k + 1 < lineA.size(); ++k) {
            DrawLinePattern(&pa, lineA[k], lineA[k + 1], Qt::black, pattern, k == 0, lastA);
            DrawLinePattern(&pb, lineB[k], lineB[k + 1], Qt::black, pattern, k == 0, lastB);
        }
    }
    EXPECT_EQ(imageA, soloA);
    EXPECT_EQ(imageB, soloB);

    // And from two threads at once, whole lines through the line-style entry point.
    QImage threadA = White(80, 80), threadB = White(80, 80);
    TSignStyle style;
    style.Init(2);
    style.SignNumber = int16_t(number);
    const std::string paletteBytes = fixtures::MapPalette();
    const TPaletteRef palette{reinterpret_cast<const unsigned char*>(paletteBytes.data()),
                              int(paletteBytes.size() / 4)};
    // The threads share the style, palette and line library, while the image, painter and path are
    // separate. Many rounds make it likely that the two really overlap, and the fill at the start
    // of a round leaves the result of a single drawing at the end. The painter is created inside
    // the loop so that it is gone before the next fill.
    auto drawMany = [&](QImage* image, const std::vector<QPointF>* path) {
        for (int round = 0; round < 50; ++round) {
            image->fill(Qt::white);
            QPainter p(image);
            DrawLineStyle(&p, path->data(), int(path->size()), style, palette, line, 1.0, 1.0);
        }
    };
    // Pointers are passed because std::thread copies its arguments; an image passed by value would
    // be painted as a copy.
    std::thread t1(drawMany, &threadA, &lineA), t2(drawMany, &threadB, &lineB);
    // Both joins must come before the images are read, and before the locals captured by reference
    // go out of scope.
    t1.join();
    t2.join();
    QImage styleA = White(80, 80), styleB = White(80, 80);
    // The reference comes from the same function run in turn on this thread, so the comparison
    // shows the effect of running in parallel and nothing else.
    drawMany(&styleA, &lineA);
    drawMany(&styleB, &lineB);
    EXPECT_EQ(threadA, styleA);
    EXPECT_EQ(threadB, styleB);
}

TEST(RenderLinePattern, RowsLieAcrossTheLineAroundTheCentreRow) {
    EnsureGui();
    fixtures::LineLibraryWriter w;
    // The first argument, 1, puts the middle of the three rows on the line itself, so at y = 10
    // the rows fall on 9, 10 and 11.
    const int number = w.Add(1, {"#.......", "########", "#......."});
    const std::string bytes = w.Bytes();
    TLineLibrary line(bytes.data(), int(bytes.size()));
    TLineStyleRec rec;
    TLinePattern pattern;
    ASSERT_EQ(line.GetLineByNumber(number, rec, pattern), 1);
    QImage image = White(40, 20);
    QPainter p(&image);
    QPointF last;
    // The 32 pixels hold four repeats of the 8-dot pattern: 32 dots on the centre row, and ticks
    // at x 4, 12, 20 and 28 on both outer rows, 40 dots together.
    DrawLinePattern(&p, {4.0, 10.0}, {36.0, 10.0}, Qt::black, pattern, true, last);
    p.end();
    // Travelling right, row 0 lies above the line and row 2 below; ticks every 8 pixels.
    EXPECT_EQ(Count(image, Ink), 32 + 2 * 4);
    EXPECT_TRUE(Ink(image.pixel(4, 9)));
    EXPECT_TRUE(Ink(image.pixel(12, 11)));
    EXPECT_FALSE(Ink(image.pixel(5, 9)));
}

TEST(RenderHatchFill, PatternAndOutlineStyles) {
    EnsureGui();
    const Libraries lib;
    // The first point is repeated at the end to close the outline, hence 5 points for four
    // corners.
    const QPointF square[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}};
    // The aux value selects the outline style and the pattern number selects the brush; the
    // remaining fields stay as Init(3) leaves them.
    auto fill = [&](int pattern, int aux) {
        QImage image = White(100, 100);
        QPainter p(&image);
        TSignStyle s;
        s.Init(3);
        s.SignNumber = int16_t(pattern);
        s.ColourIndex = fixtures::kColourGreen;
        s.AuxCode = int16_t(aux);
        DrawHatchFill(&p, square, 5, s, lib.palette, lib.brush);
        return image;
    };
    const QColor green = lib.Colour(fixtures::kColourGreen);
    // The expected outline keeps the hue and saturation of the fill and halves its value. Rounding
    // in the HSV conversion is why dark is matched with a tolerance of 1.
    const QColor dark = QColor::fromHsv(green.hsvHue(), green.hsvSaturation(), green.value() / 2);

    // Pattern 0: the library's last pattern (cross) with a solid darkened outline.
    const QImage zero = fill(0, 9);
    EXPECT_TRUE(Near(dark, 1)(zero.pixel(50, 10)));
    EXPECT_TRUE(Near(dark, 1)(zero.pixel(10, 50)));
    // Drawn without an outline, so the comparison is held to x and y from 16 to 23, clear of the
    // edge at 10 that the other image has outlined.
    const QImage cross = fill(fixtures::kBrushCross, 0);
    for (int y = 16; y < 24; ++y)
        for (int x = 16; x < 24; ++x) EXPECT_EQ(zero.pixel(x, y), cross.pixel(x, y)) << x << "," << y;

    // The water pattern: its first row of every four is painted, the others clear.
    const QImage water = fill(fixtures::kBrushWater, 0);
    // Painted rows fall on multiples of four in the image, such as 40 and 44. Counted from the
    // square's top edge at 10 they would be 38 and 42 instead.
    EXPECT_TRUE(Is(green)(water.pixel(40, 40)));
    EXPECT_TRUE(Is(Qt::white)(water.pixel(40, 41)));
    EXPECT_TRUE(Is(Qt::white)(water.pixel(40, 43)));
    EXPECT_TRUE(Is(green)(water.pixel(40, 44)));

    // Style 1: no outline, the solid fill under the pattern in the shade colour.
    const QImage solid = fill(fixtures::kBrushWater, 1);
    EXPECT_EQ(Count(solid, Near(dark, 1)), 0);
    // Row 41 is a gap in the pattern and shows the solid fill, while row 40 belongs to the pattern
    // and turns black. The style colour has thus moved from the pattern rows to the gaps.
    EXPECT_TRUE(Is(green)(solid.pixel(40, 41)));
    EXPECT_TRUE(Is(Qt::black)(solid.pixel(40, 40)));

    // Style 6 and 7: 2-pixel outlines in palette colours 12 and 3.
    const QImage six = fill(fixtures::kBrushWater, 6);
    // Column 50 crosses the top and the bottom edge, 2 pixels each, which makes 4.
    EXPECT_EQ(ColumnCount(six, 50, Is(lib.Colour(12))), 4);
    const QImage seven = fill(fixtures::kBrushWater, 7);
    EXPECT_EQ(ColumnCount(seven, 50, Is(lib.Colour(3))), 4);
    // Style 0: no outline at all.
    EXPECT_EQ(Count(fill(fixtures::kBrushWater, 0), Near(dark, 1)), 0);
}

TEST(RenderSimplePens, TypeTable) {
    EnsureGui();
    const Libraries lib;
    const QColor red = lib.Colour(fixtures::kColourRed);
    // The two functions differ outside the known types: for 11 and -3 the polyline is still drawn
    // and the single line is not. Type 0 draws nothing in either.
    const struct Case {
        int type;
        bool polylineDraws, lineDraws;
    } cases[] = {{0, false, false}, {1, true, true}, {4, true, true}, {7, true, true}, {10, true, true}, {11, true, false}, {-3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Separate images keep the two results apart, as both functions draw over the same points.
        QImage a = White(60, 20), b = White(60, 20);
        QPainter pa(&a), pb(&b);
        const QPointF pts[] = {{5, 10}, {55, 10}};
        DrawSimplePolyline(&pa, pts, 2, lib.palette, fixtures::kColourRed, c.type);
        DrawSimpleLine(&pb, QLineF(pts[0], pts[1]), lib.palette, fixtures::kColourRed, c.type);
        pa.end();
        pb.end();
        EXPECT_EQ(Count(a, Ink) > 0, c.polylineDraws);
        EXPECT_EQ(Count(b, Ink) > 0, c.lineDraws);
        (void)red;
    }
}

TEST(RenderKeyColour, OnlyVisibleKeyPixelsChange) {
    // This format is not premultiplied, so a pixel with alpha 0 keeps its red, green and blue and
    // can still be compared in full.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(150, 50, 255, 255));
    image.setPixel(1, 0, qRgba(150, 50, 255, 0));
    // One step away in blue is enough not to match: the key colour is compared exactly.
    image.setPixel(2, 0, qRgba(150, 50, 254, 255));
    SetKeyColorAlpha(image, 0);
    EXPECT_EQ(image.pixel(0, 0), qRgba(150, 50, 255, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgba(150, 50, 255, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgba(150, 50, 254, 255));
    // RGB32 has no alpha channel, so the function has to change the format of the caller's image
    // before the new alpha of 10 can be stored.
    QImage rgb(1, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(150, 50, 255));
    SetKeyColorAlpha(rgb, 10);
    EXPECT_EQ(rgb.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(rgb.pixel(0, 0)), 10);
}

TEST(RenderPalette, IndicesBeyondThePaletteUseTheDefaultColour) {
    EnsureGui();
    // A palette of exactly four colours in a buffer of its own size: any read past it
    // is caught by the address sanitizer.
    std::vector<unsigned char> four = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 9, 9, 9, 0};
    const TPaletteRef palette{four.data(), 4};
    const std::string lineBytes = fixtures::MapLineLibrary();
    TLineLibrary line(lineBytes.data(), int(lineBytes.size()));
    // With four colours the last valid index is 3. So 4 is the first one past the end, and 255 is
    // the largest the 8-bit field can hold.
    for (int index : {4, 200, 255}) {
        SCOPED_TRACE(index);
        QImage image = White(100, 100);
        QPainter p(&image);
        const QPointF pts[] = {{10, 50.5}, {90, 50.5}};
        DrawLineStyle(&p, pts, 2, LineStyle(12, index, index, 1), palette, line, 1.0, 1.0);
        p.end();
        EXPECT_TRUE(Is(PaletteDefaultColour())(image.pixel(50, 48)));
    }
    // Fills and the plain pens alike.
    const std::string brushBytes = fixtures::MapBrushLibrary();
    TBrushLibrary brush(brushBytes.data(), int(brushBytes.size()));
    for (int index : {4, 255}) {
        SCOPED_TRACE(index);
        QImage image = White(100, 100);
        QPainter p(&image);
        const QPointF square[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}};
        TSignStyle s;
        s.Init(3);
        s.SignNumber = fixtures::kBrushWater;
        s.ColourIndex = uint8_t(index);
        // Style 1 puts a solid fill under the pattern. Row 50 is not a multiple of four, so the
        // probe at (50, 50) sees that fill and not the black pattern.
        s.AuxCode = 1;
        DrawHatchFill(&p, square, 5, s, palette, brush);
        DrawSimplePolyline(&p, square, 5, palette, index, 1);
        p.end();
        EXPECT_TRUE(Is(PaletteDefaultColour())(image.pixel(50, 50)));
        EXPECT_TRUE(Is(PaletteDefaultColour())(image.pixel(10, 50)));
    }
}

// Bitmap lines are written straight into plain 32-bit images; on any other device they
// go dot by dot through the painter. Both must set exactly the same pixels, clipped and
// shifted alike.
TEST(RenderLinePattern, DirectPixelsEqualTheDotByDotPixels) {
    EnsureGui();
    const Libraries lib;
    std::vector<TLinePattern> patterns;
    // Runs through the whole library, so a line added to the fixture is covered without a change
    // here.
    for (int number = kFirstLibraryLine; number < kFirstLibraryLine + lib.line.LineCount(); ++number) {
        TLineStyleRec rec;
        TLinePattern pattern;
        ASSERT_EQ(lib.line.GetLineByNumber(number, rec, pattern), 1);
        patterns.push_back(pattern);
    }
    // Segments inside, through and far beyond the image.
    const std::vector<QPointF> path = {{5.3, 7.9},    {60.5, 9.5},     {61.2, 70.4},  {20.7, 95.5},
                                       {2.5, 40.49},  {90.1, 3.3},     {90.1, 3.4},   {-3000.2, 50.7},
                                       {4000.6, 20.2}, {-90.3, -4000.1}, {-95.0, -4100.0}};
    for (size_t i = 0; i < patterns.size(); ++i) {
        SCOPED_TRACE(i);
        // The image format chooses the drawing path: ARGB32 has 32-bit pixels and is written
        // directly, RGB888 has 24-bit pixels and goes through the painter.
        auto draw = [&](QImage::Format format) {
            QImage image(100, 100, format);
            image.fill(Qt::white);
            QPainter p(&image);
            p.translate(3, -2);
            // Set after the shift, the clip moves with it: the rectangle covers x 3 to 82 and y 3
            // to 92 of the image. Swapping the two calls would clip a different area.
            p.setClipRect(QRect(0, 5, 80, 90));
            QPointF last;
            for (size_t k = 0; k + 1 < path.size(); ++k)
                DrawLinePattern(&p, path[k], path[k + 1], QColor(200, 30, 40), patterns[i], k == 0, last);
            p.end();
            return image.convertToFormat(QImage::Format_RGB32);
        };
        const QImage direct = draw(QImage::Format_ARGB32);
        const QImage dotted = draw(QImage::Format_RGB888);
        int painted = 0, differ = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                painted += Ink(direct.pixel(x, y));
                // Counts positions painted in one image and not in the other, so dots that are
                // missing and dots that are extra both add up.
                differ += Ink(direct.pixel(x, y)) != Ink(dotted.pixel(x, y));
            }
        // Without this lower bound, two empty images would pass as equal.
        EXPECT_GT(painted, 50);
        EXPECT_EQ(differ, 0);
    }
}

// Only the part of a long bitmap-line segment near the device is walked; the dots that
// land on the device are the same as when the whole segment is walked.
TEST(RenderLinePattern, LongSegmentsWalkOnlyTheirVisiblePart) {
    EnsureGui();
    const Libraries lib;
    TLineStyleRec rec;
    TLinePattern pattern;
    ASSERT_EQ(lib.line.GetLineByNumber(fixtures::kLineBoundary, rec, pattern), 1);
    // The segment is about 7001 pixels long and passes through the small image near y = 37, far
    // from both of its ends.
    const QPointF a(-3000.3, 50.7), b(4000.6, 20.2);
    QImage small = White(100, 100);
    QPainter ps(&small);
    QPointF last;
    DrawLinePattern(&ps, a, b, Qt::black, pattern, true, last);
    ps.end();
    QImage whole = White(7200, 100);  // the whole segment on the device
    QPainter pw(&whole);
    // The shift brings the ends to x 99.7 and 7100.6, both inside the 7200 pixels. It is a whole
    // number, so the fractions of the coordinates, and with them the rounding to pixels, stay as
    // in the small image.
    pw.translate(3100, 0);
    DrawLinePattern(&pw, a, b, Qt::black, pattern, true, last);
    pw.end();
    int painted = 0, differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            painted += Ink(small.pixel(x, y));
            // Adding 3100 undoes the shift, so both reads refer to the same point of the line.
            differ += Ink(small.pixel(x, y)) != Ink(whole.pixel(x + 3100, y));
        }
    EXPECT_GT(painted, 40);
    EXPECT_EQ(differ, 0);
}

}  // namespace test_render_lines_cases

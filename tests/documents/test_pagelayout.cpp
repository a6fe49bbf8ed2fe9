// The arithmetic of printing and fragment images: the page grid, the chosen-pages text,
// the scale texts and list, the page areas of a print job and fragment image sizes.

#include <gtest/gtest.h>

#include "documents/drawmapsto.h"
#include "documents/pagelayout.h"
#include "model/tparammap.h"

namespace test_pagelayout_cases {

namespace {

// The scale denominator is PixelsPerCm / PixelsPerUnit x 100, so passing 250.0 stands for 1:25000.
// The factor 0.5 cancels out exactly in binary, so the quotient is the very number passed in.
TParamMap ParamAt(double pixelsPerCmOverUnit) {
    TParamMap p;
    p.PixelsPerUnit = 0.5;
    p.PixelsPerCm = pixelsPerCmOverUnit * 0.5;
    return p;
}

}  // namespace

// The ratio stretches the printable size before the image is divided by it: at ratio 2 a 600 x 800
// page covers 1200 x 1600 and holds the whole 1000 x 700 image. The left offset uses up room in
// the first column: 300 + 1000 no longer fits in two pages of 600, while 100 + 1000 does.
TEST(PageLayout, PageGrid) {
    struct Case {
        const char* name;
        double w, h, offsetX, offsetY;
        int pw, ph;
        double ratio;
        int columns, rows;
    } cases[] = {
        {"1000 x 700 on 600 x 800", 1000, 700, 0, 0, 600, 800, 1.0, 2, 1},
        {"exact fit is one page", 600, 800, 0, 0, 600, 800, 1.0, 1, 1},
        {"one pixel over adds a row", 600, 801, 0, 0, 600, 800, 1.0, 1, 2},
        {"left offset over the border adds a column", 1000, 700, 300, 0, 600, 800, 1.0, 3, 1},
        {"left offset inside the border adds nothing", 1000, 700, 100, 0, 600, 800, 1.0, 2, 1},
        {"ratio 2 halves the pages", 1000, 700, 0, 0, 600, 800, 2.0, 1, 1},
        {"no printable width", 1000, 700, 0, 0, 0, 800, 1.0, 0, 0},
        {"no printable height", 1000, 700, 0, 0, 600, 0, 1.0, 0, 0},
        {"no ratio (nominal scale 0)", 1000, 700, 0, 0, 600, 800, 0.0, 0, 0},
        {"no image", 0, 0, 0, 0, 600, 800, 1.0, 0, 0},
    };
    for (const auto& c : cases) {
        const TPageGrid g = CountPageGrid(c.w, c.h, c.offsetX, c.offsetY, c.pw, c.ph, c.ratio);
        EXPECT_EQ(g.columns, c.columns) << c.name;
        EXPECT_EQ(g.rows, c.rows) << c.name;
        // The rows with a zero size or ratio must give a count of 0 as well, so a caller can rely
        // on the count alone.
        EXPECT_EQ(g.count, c.columns * c.rows) << c.name;
    }
}

TEST(PageLayout, PageRatios) {
    // Print scale over display scale: a print at 1:50000 of a view at 1:25000 puts two scene
    // pixels on each page pixel.
    EXPECT_DOUBLE_EQ(PageRatioForScale(50000, 25000), 2.0);
    // A display scale of 0 gives ratio 0 instead of a division by zero, and the page grid turns
    // that into no pages.
    EXPECT_DOUBLE_EQ(PageRatioForScale(50000, 0), 0.0);
    // One page: the larger side ratio, so the image fits on one page.
    const double r = PageRatioForOnePage(1000, 700, 0, 0, 600, 800);
    // Width decides here: 1000 / 600 is about 1.67, while 700 / 800 is only 0.875.
    EXPECT_DOUBLE_EQ(r, 1000.0 / 600.0);
    // The ratio is fed back because 1000 / 600 is not exact in binary, and a rounding error must
    // not spill into a second column.
    EXPECT_EQ(CountPageGrid(1000, 700, 0, 0, 600, 800, r).count, 1);
    EXPECT_DOUBLE_EQ(r * 25000, 1000.0 / 600.0 * 25000);  // the print scale in that mode
    EXPECT_DOUBLE_EQ(PageRatioForOnePage(1000, 700, 0, 0, 0, 800), 0.0);
}

// Index 0 is page 1. A run of two is already written with a dash, and a run that reaches the last
// page must still be closed.
TEST(PageLayout, PageFromToText) {
    struct Case {
        const char* name;
        std::vector<bool> chosen;
        const char* text;
    } cases[] = {
        {"runs and singles", {true, true, true, false, true, false, true, true}, "1-3,5,7-8"},
        {"none", {false, false, false}, ""},
        {"no pages", {}, ""},
        {"all", {true, true, true, true}, "1-4"},
        {"single", {false, true}, "2"},
        {"long run across ten", {false, false, false, false, false, false, false, false, true, true, true, true},
         "9-12"},
        {"pair", {true, true, false, true}, "1-2,4"},
    };
    for (const auto& c : cases) EXPECT_EQ(PageFromToText(c.chosen).toStdString(), c.text) << c.name;
}

// Both work in whole hundreds. For 250.65 the rounded value is int(251.15) x 100 = 25100 and the
// cut one int(250.65) x 100 = 25000.
TEST(PageLayout, ScaleTexts) {
    struct Case {
        const char* name;
        double p;
        int rounded, cut;
    } cases[] = {
        {"65 above a hundred rounds up", 250.65, 25100, 25000},
        {"49 above a hundred rounds down", 250.49, 25000, 25000},
        {"24990 cut to 24900", 249.90, 25000, 24900},
        {"exact", 250.0, 25000, 25000},
    };
    for (const auto& c : cases) {
        const TParamMap p = ParamAt(c.p);
        EXPECT_EQ(DisplayScaleRounded(p), c.rounded) << c.name;
        EXPECT_EQ(DisplayScaleCut(p), c.cut) << c.name;
    }
    TParamMap zero;
    zero.PixelsPerUnit = 0.0;
    // The conversion to int drops the fraction towards zero, so -5.5 becomes -5 and not -6.
    EXPECT_EQ(DisplayScaleRounded(zero), -500);  // int(-6 + 0.5) x 100
}

TEST(PageLayout, ScaleListKeepsOneExtraEntry) {
    const QStringList form = {"25000", "50000", "100000", "200000", "250000", "500000", "1000000", "2000000"};
    QStringList list = form;
    EXPECT_EQ(PlaceScaleEntry(list, 8, "50000"), 1);
    EXPECT_EQ(list.size(), 8);
    // An unknown scale goes behind the eight fixed entries, at index 8.
    EXPECT_EQ(PlaceScaleEntry(list, 8, "25100"), 8);
    // The next unknown scale takes the place of 25100, so the list stays at nine entries however
    // often the display scale changes.
    EXPECT_EQ(PlaceScaleEntry(list, 8, "33300"), 8);
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(list[8], "33300");
    EXPECT_EQ(PlaceScaleEntry(list, 8, "33300"), 8);
}

TEST(PageLayout, PageAreas) {
    // Pages of 600 x 800 device pixels, two scene pixels each, the first column 10 device
    // pixels to the right.
    const QRectF printRect(100, 50, 2000, 1000);
    const QSizeF printable(600, 800);
    const TPageArea first = PageAreaFor(0, 0, printable, 10, 0, 2.0, printRect);
    // The offset narrows the first column to 590 device pixels, or 1180 scene pixels. The full
    // height would be 1600, but the print area is only 1000 high.
    EXPECT_EQ(first.source, QRectF(100, 50, 1180, 1000));  // cut at the print area's bottom
    EXPECT_EQ(first.target, QRectF(10, 0, 590, 500));
    // The second column continues exactly where the first ended and is narrower.
    const TPageArea second = PageAreaFor(1, 0, printable, 10, 0, 2.0, printRect);
    // It starts at 100 + 1180 = 1280. The print area ends at 2100, which leaves 820 scene pixels,
    // or 410 on the device. The offset no longer applies, so the target starts at 0.
    EXPECT_EQ(second.source, QRectF(1280, 50, 820, 1000));
    EXPECT_EQ(second.target, QRectF(0, 0, 410, 500));
    // A page wholly outside keeps its areas.
    const TPageArea outside = PageAreaFor(5, 0, printable, 0, 0, 2.0, printRect);
    // The target stays a full page rather than becoming empty, so its size does not tell that the
    // page lies outside.
    EXPECT_EQ(outside.target, QRectF(0, 0, 600, 800));
}

TEST(PageLayout, FragmentSizes) {
    struct Case {
        const char* name;
        int w0, h0;
        double dpiRatio, f;
        int ww, hh;
    } cases[] = {
        {"screen resolution, same scale", 400, 300, 1.0, 1.0, 400, 300},
        {"half the scale", 400, 300, 1.0, 0.5, 200, 150},
        {"twice the resolution", 400, 300, 2.0, 1.0, 800, 600},
        {"rounded twice", 3, 3, 1.5, 1.5, 8, 8},  // round(4.5) = 5, round(7.5) = 8
        {"empty", 0, 10, 1.0, 1.0, 0, 10},
    };
    // The order of rounding shows in the 3 x 3 case: one rounding of 3 x 2.25 = 6.75 would give 7,
    // not 8.
    for (const auto& c : cases) EXPECT_EQ(FragmentImageSize(c.w0, c.h0, c.dpiRatio, c.f), QSize(c.ww, c.hh)) << c.name;
    // The factor is 39.4 dots per metre for each dot per inch: 300 x 39.4 = 11820.
    EXPECT_EQ(DotsPerMetre(300), 11820);
    EXPECT_TRUE(ImageSizeAllowed(QSize(8000, 6000)));
    EXPECT_FALSE(ImageSizeAllowed(QSize(0, 10)));
    // Refused for its length alone: it has 400,000 pixels, far fewer than the 48 million of the
    // allowed 8000 x 6000.
    EXPECT_FALSE(ImageSizeAllowed(QSize(40000, 10)));
    EXPECT_FALSE(ImageSizeAllowed(QSize(30000, 30000)));
    EXPECT_EQ(DotsPerMetre(96), 3782);
}

// In the filter png moves to the front, gif is left out and the others keep their order.
TEST(PageLayout, FragmentFilterAndPrintFlags) {
    EXPECT_EQ(FragmentFilter({"bmp", "gif", "jpeg", "jpg", "png"}).toStdString(),
              "png (*.png);;bmp (*.bmp);;jpeg (*.jpeg);;jpg (*.jpg)");
    // With png alone the separator after it remains.
    EXPECT_EQ(FragmentFilter({"png"}).toStdString(), "png (*.png);;");
    // The value for a user-map window holds the ordinary 12 plus 192.
    EXPECT_EQ(PrintDrawFlags(true), 204);
    EXPECT_EQ(PrintDrawFlags(false), 12);
}

}  // namespace test_pagelayout_cases

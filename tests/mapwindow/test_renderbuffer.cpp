// Render buffer size from the screens, bounded allocation, the wheel notch sum.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "mapwindow/renderbuffer.h"
#include "mapwindow/twheelzoom.h"
#include "mapwindowtest.h"

namespace test_renderbuffer_cases {

// Table-driven checks of three independent pieces: the buffer size derived from screen rectangles,
// the allocation that shrinks until an image fits, and the summing of wheel deltas into zoom
// steps. Plain rectangles and an allocator callback are passed in, so odd layouts and failed
// allocations need no real hardware or memory shortage. Most loops add the case name to a failure
// message. The wheel object carries a remainder between calls, so the order of deltas matters
// there.
TEST(RenderBuffer, SizeFromScreens) {
    struct Case {
        const char* name;
        QList<QRect> screens;
        int primary;
        QSize size;
    };
    // Extents count from the default screen's top-left corner. With that corner at (100, 50), the
    // furthest right edge 1700 and bottom edge 900 give 1600 x 850.
    const Case cases[] = {
        {"one screen", {QRect(0, 0, 1920, 1080)}, 0, QSize(1920, 1080)},
        {"side by side, default left",
         {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)},
         0,
         QSize(3200, 1080)},
        {"stacked", {QRect(0, 0, 1920, 1080), QRect(0, 1080, 1280, 1024)}, 0, QSize(1920, 2104)},
        // Only the right and bottom edges are pushed out.
        {"default right of another",
         {QRect(-1280, 0, 1280, 1024), QRect(0, 0, 1920, 1080)},
         1,
         QSize(1920, 1080)},
        {"default at an offset", {QRect(100, 50, 800, 600), QRect(900, 0, 800, 900)}, 0, QSize(1600, 850)},
        {"no screens", {}, 0, QSize()},
        {"bad index", {QRect(0, 0, 10, 10)}, 2, QSize()},
    };
    for (const Case& c : cases) EXPECT_EQ(RenderBufferSize(c.screens, c.primary), c.size) << c.name;
}

TEST(RenderBuffer, FixedScreenConfiguration) {
    // The expected constants hold for a two-screen setup, so another count stops the test here.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    EXPECT_EQ(RenderBufferSize(), QSize(mwtest::kBufferWidth, mwtest::kBufferHeight));
}

TEST(RenderBuffer, AllocationIsClearedAndFallsBackInBoundedSteps) {
    struct Case {
        const char* name;
        int failAbove;  // widths above this fail
        QSize size;     // expected size, empty for a failure
        int attempts;
    };
    // Each retry drops a tenth of the full size: with a limit of 750, widths 1000, 900 and 800
    // fail and 700 succeeds on attempt four.
    const Case cases[] = {
        {"first attempt", 100000, QSize(1000, 500), 1},
        {"three steps down", 750, QSize(700, 350), 4},
        {"last step", 100, QSize(100, 50), 10},
        {"nothing fits: a null answer after ten attempts", 50, QSize(), 10},
    };
    for (const Case& c : cases) {
        int attempts = 0;
        QImage* image = AllocateRenderImage(QSizeF(1000, 500), 1.0, [&](int w, int h) {
            ++attempts;
            // Failure is simulated by a null QImage object, not a null pointer.
            return w > c.failAbove ? new QImage() : new QImage(w, h, QImage::Format_ARGB32);
        });
        EXPECT_EQ(attempts, c.attempts) << c.name;
        if (c.size.isEmpty()) {
            EXPECT_EQ(image, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->size(), c.size) << c.name;
        EXPECT_EQ(image->format(), QImage::Format_ARGB32);
        EXPECT_EQ(image->pixel(0, 0), kRenderClearPixel);
        // The opposite corner shows that clearing reaches the last row and column.
        EXPECT_EQ(image->pixel(image->width() - 1, image->height() - 1), kRenderClearPixel);
        // The caller owns the returned image.
        delete image;
    }
    int calls = 0;
    auto counting = [&](int, int) {
        ++calls;
        return static_cast<QImage*>(nullptr);
    };
    // These inputs must be rejected before the allocator is called, hence zero calls below.
    EXPECT_EQ(AllocateRenderImage(QSizeF(0, 0), 1.0, counting), nullptr);
    EXPECT_EQ(AllocateRenderImage(QSizeF(100, 100), 0.05, counting), nullptr);
    EXPECT_EQ(AllocateRenderImage(QSizeF(100, 100), std::nan(""), counting), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST(WheelZoom, NotchesFromDeltas) {
    struct Case {
        const char* name;
        std::vector<int> deltas;
        std::vector<int> steps;
    };
    // For 100, 100, 40 the sums are 100, 200 and, after one notch is taken, 80 + 40 = 120.
    const Case cases[] = {
        {"mouse notches", {120, -120, 120}, {1, -1, 1}},
        {"a double notch is one step", {240}, {1}},
        {"touchpad deltas add up", {30, 30, 30, 30, 30}, {0, 0, 0, 1, 0}},
        {"half notches", {60, 60, -60, -60}, {0, 1, 0, -1}},
        {"a change of direction starts afresh", {90, -30, -90}, {0, 0, -1}},
        {"remainders carry", {100, 100, 40}, {0, 1, 1}},
        {"no delta", {0}, {0}},
    };
    for (const Case& c : cases) {
        // A fresh object per case keeps leftovers from leaking into the next.
        TWheelZoom w;
        std::vector<int> got;
        for (int d : c.deltas) got.push_back(w.Add(d));
        EXPECT_EQ(got, c.steps) << c.name;
    }
    TWheelZoom w;
    EXPECT_EQ(w.Add(INT32_MAX), 1);
    // A leftover plus INT32_MAX could overflow an int, so the repeat matters.
    EXPECT_EQ(w.Add(INT32_MAX), 1);
    EXPECT_LT(w.Pending(), TWheelZoom::kNotch);
}

}  // namespace test_renderbuffer_cases

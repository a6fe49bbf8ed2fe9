// Transparency and brightness of a cached map image, on tiny generated images.

#include <gtest/gtest.h>

#include <QImage>

#include "inspect/windowlayerrules.h"

namespace test_mappixels_cases {

namespace {

QImage OnePixel(QRgb p) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, p);
    return image;
}

TEST(MapPixelRules, Transparency) {
    struct Case {
        const char* name;
        QRgb in;
        int alpha;
        QRgb out;
    } cases[] = {
        {"background stays transparent", qRgba(255, 255, 255, 0), 128, qRgba(255, 255, 255, 0)},
        {"drawn pixel takes alpha, colour kept", qRgba(10, 20, 30, 255), 128, qRgba(10, 20, 30, 128)},
        {"half transparent pixel takes alpha", qRgba(10, 20, 30, 7), 200, qRgba(10, 20, 30, 200)},
        {"minimum 1 keeps the pixel drawn", qRgba(10, 20, 30, 255), 1, qRgba(10, 20, 30, 1)},
        {"0 is raised to 1", qRgba(10, 20, 30, 255), 0, qRgba(10, 20, 30, 1)},
        {"back to opaque", qRgba(10, 20, 30, 1), 255, qRgba(10, 20, 30, 255)},
    };
    for (const Case& c : cases) {
        QImage image = OnePixel(c.in);
        ApplyTransparency(image, c.alpha);
        EXPECT_EQ(image.pixel(0, 0), c.out) << c.name;
    }
}

TEST(MapPixelRules, TransparencyRoundTripOverAnImage) {
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(0x00FFFFFFu);
    for (int x = 0; x < 5; x += 2) image.setPixel(x, 1, qRgba(x * 40, 100, 200, 255));
    const QImage before = image;
    ApplyTransparency(image, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(qAlpha(image.pixel(x, y)), qAlpha(before.pixel(x, y)) ? 1 : 0);
    ApplyTransparency(image, 255);
    EXPECT_EQ(image, before);
}

TEST(MapPixelRules, Brightness) {
    struct Case {
        const char* name;
        QRgb in;
        int step;
        QRgb out;
    } cases[] = {
        {"raised and clamped", qRgba(240, 10, 20, 255), 30, qRgba(255, 40, 50, 255)},
        {"all channels reach 255: left alone", qRgba(250, 255, 255, 255), 30, qRgba(250, 255, 255, 255)},
        {"the kept colour", qRgba(150, 50, 255, 255), 30, qRgba(150, 50, 255, 255)},
        {"the kept colour, darker step", qRgba(150, 50, 255, 90), -30, qRgba(150, 50, 255, 90)},
        {"alpha kept", qRgba(100, 100, 100, 77), 30, qRgba(130, 130, 130, 77)},
        {"darker, clamped at 0", qRgba(20, 100, 200, 255), -30, qRgba(0, 70, 170, 255)},
        {"all below 0: left alone", qRgba(10, 20, 5, 255), -30, qRgba(10, 20, 5, 255)},
    };
    for (const Case& c : cases) {
        QImage image = OnePixel(c.in);
        ApplyBrightness(image, c.step);
        EXPECT_EQ(image.pixel(0, 0), c.out) << c.name;
    }
}

TEST(MapPixelRules, OtherFormatsAndEmptyImages) {
    QImage premultiplied(2, 2, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(qRgba(200, 0, 0, 255));
    ApplyTransparency(premultiplied, 100);
    EXPECT_EQ(premultiplied.format(), QImage::Format_ARGB32);
    EXPECT_EQ(premultiplied.pixel(1, 1), qRgba(200, 0, 0, 100));
    QImage empty;
    ApplyTransparency(empty, 10);
    ApplyBrightness(empty, 10);
    EXPECT_TRUE(empty.isNull());
}

}  // namespace

}  // namespace test_mappixels_cases

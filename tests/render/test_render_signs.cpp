// Point and vector signs: centre offsets, number fall-backs, own colours, placement
// modes and stretching, text sizes, and damaged sign libraries under the sanitizers.

#include <gtest/gtest.h>

#include <QPainter>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/bytecodec.h"
#include "render/signs.h"
#include "test_render_support.h"
#include "support/testpaths.h"

namespace test_render_signs_cases {

using fixtures::LibPoint;
using fixtures::SignLibraryWriter;
using namespace rendertest;

namespace {

struct SignSet {
    std::string paletteBytes = fixtures::MapPalette();
    std::string bytes;
    TSignLibrary library;
    TPaletteRef palette{reinterpret_cast<const unsigned char*>(paletteBytes.data()), int(paletteBytes.size() / 4)};
    explicit SignSet(std::string b) : bytes(std::move(b)) { library.Attach(bytes.data(), int(bytes.size())); }
};

TSignStyle SignStyle(int number, int colour, int aux = 0) {
    TSignStyle s;
    s.Init(1);
    s.SignNumber = int16_t(number);
    s.ColourIndex = uint8_t(colour);
    s.AuxCode = int16_t(aux);
    return s;
}

QImage PointSign(const SignSet& set, const TSignStyle& style, double factor, QPointF at = {50, 50},
                 const std::string& sem = {}, bool* result = nullptr) {
    QImage image = White(100, 100);
    QPainter p(&image);
    const bool r = DrawPointSign(&p, at, style, set.palette, set.library, factor, sem, 1.0);
    if (result) *result = r;
    return image;
}

QImage VectorSign(const SignSet& set, const TSignStyle& style, QPointF a, QPointF b, double factor,
                  bool* result = nullptr) {
    QImage image = White(100, 100);
    QPainter p(&image);
    const bool r = DrawVectorSign(&p, a, b, style, set.palette, set.library, {}, factor, factor, 1.0);
    if (result) *result = r;
    return image;
}

// Two discs of 60 library units (10 pixels): one on a frame centred on the origin,
// one on a frame from 0 to 60.
std::string CentredDiscs() {
    SignLibraryWriter w;
    w.BeginSign(-30, -30, 30, 30);
    w.Ellipse('G', 1, 2, 2, {-30, -30}, {30, 30});
    w.EndSign();
    w.BeginSign(0, 0, 60, 60);
    w.Ellipse('G', 1, 2, 2, {0, 0}, {60, 60});
    w.EndSign();
    return w.Bytes();
}

}  // namespace

TEST(RenderPointSign, CentreOffsetFromTheFrameIsNotScaled) {
    EnsureGui();
    const SignSet set(CentredDiscs());
    const struct Case {
        const char* name;
        int sign;
        double factor;
        QRect box;  // the disc's pixels, antialiased edges included
    } cases[] = {
        {"frame -30..30 at scale 1", 1, 1.0, QRect(45, 45, 11, 11)},
        {"frame 0..60 at scale 1", 2, 1.0, QRect(45, 45, 11, 11)},
        {"frame -30..30 at scale 2", 1, 2.0, QRect(40, 40, 21, 21)},
        {"frame 0..60 at scale 2: offset 5 unscaled", 2, 2.0, QRect(45, 45, 21, 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect box = Box(PointSign(set, SignStyle(c.sign, fixtures::kColourRed), c.factor), Ink);
        EXPECT_NEAR(box.left(), c.box.left(), 1);
        EXPECT_NEAR(box.top(), c.box.top(), 1);
        EXPECT_NEAR(box.right(), c.box.right(), 1);
        EXPECT_NEAR(box.bottom(), c.box.bottom(), 1);
    }
}

// Frames at the int limits (the library the sign-library fuzz target found, kept under
// data/): the centre of the frame is taken in 64 bits, so a disc drawn at a point that
// cancels it lands where it would for a frame round the origin.
TEST(RenderPointSign, FramesAtTheIntLimitsCentreWithoutOverflow) {
    EnsureGui();
    const auto bytes = fixtures::ReadAll(testpaths::SourceDir() + "/data/sign_frames_at_int_limits.bin");
    const SignSet set(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(set.library.SignCount(), 2);
    const struct Case {
        const char* name;
        int sign;
        double centre;  // (x1 + x2) / 6 / 2 of the frame, both axes
    } cases[] = {
        {"frame up to INT32_MAX", 1, 357913936.0},
        {"frame from INT32_MIN", 2, -357913936.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool drawn = false;
        const QImage image = PointSign(set, SignStyle(c.sign, fixtures::kColourRed), 1.0,
                                       QPointF(c.centre + 50.0, c.centre + 50.0), {}, &drawn);
        EXPECT_TRUE(drawn);
        const QRect box = Box(image, Ink);
        EXPECT_NEAR(box.left(), 45, 1);
        EXPECT_NEAR(box.top(), 45, 1);
        EXPECT_NEAR(box.right(), 55, 1);
        EXPECT_NEAR(box.bottom(), 55, 1);
    }
}

TEST(RenderPointSign, NumbersOutsideTheLibraryDrawSignOne) {
    EnsureGui();
    const SignSet set(fixtures::MapSignLibrary());
    const QImage one = PointSign(set, SignStyle(1, 255), 1.0);
    for (int number : {0, -4, set.library.SignCount() + 1, 32000}) {
        SCOPED_TRACE(number);
        const QImage other = PointSign(set, SignStyle(number, 255), 1.0);
        EXPECT_EQ(Box(other, Ink), Box(one, Ink));
        EXPECT_EQ(Count(other, Ink), Count(one, Ink));
    }
    EXPECT_NE(Box(PointSign(set, SignStyle(2, 255), 1.0), Ink), Box(one, Ink));
}

TEST(RenderPointSign, TinySignsAreOnePointMark) {
    EnsureGui();
    const SignSet set(fixtures::MapSignLibrary());
    const QImage image = PointSign(set, SignStyle(2, fixtures::kColourRed), 0.09);
    EXPECT_EQ(Count(image, Ink), 1);
    EXPECT_TRUE(Is(set.palette.Colour(fixtures::kColourRed))(image.pixel(50, 50)));
}

TEST(RenderPointSign, OwnColoursOutsideTheRangeFallBack) {
    EnsureGui();
    SignLibraryWriter w;
    w.BeginSign(-60, -60, 60, 60);
    w.Ellipse('G', 2, 40, 40, {-60, -60}, {60, 60});
    w.EndSign();
    const SignSet set(w.Bytes());
    const QImage image = PointSign(set, SignStyle(1, 255), 1.0);
    EXPECT_TRUE(Is(set.palette.Colour(15))(image.pixel(50, 50)));  // fill: colour 15
    EXPECT_GT(Count(image, Is(set.palette.Colour(0))), 20);        // pen: colour 0
    // In the style's colour the whole sign takes it.
    // A palette of four colours has no colour 15 or 20: the default colour, never a
    // read past the palette's bytes.
    SignLibraryWriter w20;
    w20.BeginSign(-60, -60, 60, 60);
    w20.Ellipse('G', 2, 20, 20, {-60, -60}, {60, 60});
    w20.EndSign();
    SignSet shortPalette(w20.Bytes());
    std::vector<unsigned char> four(16, 200);
    shortPalette.palette = TPaletteRef{four.data(), 4};
    const QImage defaulted = PointSign(shortPalette, SignStyle(1, 255), 1.0);
    EXPECT_TRUE(Is(PaletteDefaultColour())(defaulted.pixel(50, 50)));
    const QImage styled = PointSign(set, SignStyle(1, fixtures::kColourBlue), 1.0);
    EXPECT_TRUE(Is(set.palette.Colour(fixtures::kColourBlue))(styled.pixel(50, 50)));
    EXPECT_EQ(Count(styled, Is(set.palette.Colour(0))), 0);
}

TEST(RenderPointSign, TextFromSemanticsOrNothing) {
    EnsureGui();
    const SignSet set(fixtures::MapSignLibrary());
    const TSignStyle style = SignStyle(fixtures::kSignSpotHeight, 255);
    const QImage withText = PointSign(set, style, 1.0, {30, 50}, "9:x/4:1234/");
    const QImage without = PointSign(set, style, 1.0, {30, 50}, "");
    const QImage otherItem = PointSign(set, style, 1.0, {30, 50}, "14:1234/");
    const QRect dot = Box(without, Ink);
    EXPECT_LE(dot.right(), 33);
    EXPECT_GT(Box(withText, Ink).right(), 45);  // the height to the right of the dot
    EXPECT_EQ(Box(otherItem, Ink), dot);
}

TEST(RenderSignText, PointSize) {
    const struct Case {
        int height;
        double scale;
        int points;
    } cases[] = {{10, 1.0, 8}, {10, 100.0, 72}, {10, 81.0, 648}, {10, 81.3, 72}, {10, 80.0, 640}, {0, 1.0, 1}, {1, 0.5, 1}};
    for (const Case& c : cases) EXPECT_EQ(SignTextPointSize(c.height, c.scale), c.points) << c.height << " x " << c.scale;
}

TEST(RenderVectorSign, PlacementModes) {
    EnsureGui();
    // A bar from the sign's origin 60 units (10 pixels) along +x.
    SignLibraryWriter w;
    w.BeginSign(0, -6, 60, 6);
    w.Line(1, 2, {0, 0}, {60, 0});
    w.EndSign();
    const SignSet set(w.Bytes());
    const struct Case {
        const char* name;
        int mode;
        QPointF a, b;
        QRect box;
    } cases[] = {
        {"mode 10, second point right: as drawn", 10, {50, 50}, {80, 50}, QRect(50, 50, 11, 1)},
        {"mode 10, second point left: mirrored, not turned", 10, {50, 50}, {20, 50}, QRect(40, 50, 11, 1)},
        {"mode 10, second point left and up: mirrored, not turned", 10, {50, 50}, {20, 20}, QRect(40, 50, 11, 1)},
        {"mode 9: at the first point, not turned", 9, {50, 50}, {50, 20}, QRect(50, 50, 11, 1)},
        {"mode 2: at the second point", 2, {50, 50}, {20, 70}, QRect(20, 70, 11, 1)},
        {"mode 1: turned towards the second point", 1, {50, 50}, {50, 90}, QRect(50, 50, 1, 11)},
        {"other modes: at the midpoint, turned", 0, {20, 30}, {20, 70}, QRect(20, 50, 1, 11)},
        {"coinciding points: not turned", 1, {50, 50}, {50, 50}, QRect(50, 50, 11, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Antialiased: a 1-pixel bar on a pixel edge covers two rows or columns.
        const QRect box = Box(VectorSign(set, SignStyle(1, fixtures::kColourRed, c.mode), c.a, c.b, 1.0), Ink);
        EXPECT_NEAR(box.left(), c.box.left(), 1);
        EXPECT_NEAR(box.top(), c.box.top(), 1);
        EXPECT_NEAR(box.right(), c.box.right(), 1);
        EXPECT_NEAR(box.bottom(), c.box.bottom(), 1);
    }
}

TEST(RenderVectorSign, ModeElevenStretchesToThePoints) {
    EnsureGui();
    // Frame 60 units wide; a cross of 60 by 60 units centred on the origin.
    SignLibraryWriter w;
    w.BeginSign(-30, -30, 30, 30);
    w.Line(1, 2, {-30, 0}, {30, 0});
    w.Line(1, 2, {0, -30}, {0, 30});
    w.EndSign();
    const SignSet set(w.Bytes());
    // Points 20 pixels apart: K = 20 / (60 / 6) = 2; x scaled by 2, y by 4/3.
    const QRect box = Box(VectorSign(set, SignStyle(1, fixtures::kColourRed, 11), {50, 50}, {70, 50}, 1.0), Ink);
    EXPECT_NEAR(box.width(), 21, 1);
    EXPECT_GE(box.height(), 14);  // 13.3 pixels with caps and antialiased ends
    EXPECT_LE(box.height(), 16);
    EXPECT_NEAR(box.center().x(), 50, 1);
}

TEST(RenderVectorSign, TinyAndPlainSigns) {
    EnsureGui();
    const SignSet set(fixtures::MapSignLibrary());
    // Below an x scale of 0.1: a 2-pixel line between the points, no library read.
    const QImage tiny = VectorSign(set, SignStyle(fixtures::kSignBridge, fixtures::kColourRed, 11), {20, 50}, {80, 50}, 0.05);
    const QRect box = Box(tiny, Ink);
    EXPECT_NEAR(box.left(), 20, 1);
    EXPECT_NEAR(box.right(), 80, 1);
    EXPECT_LE(box.height(), 4);
    // Without flag 0x08 in the style: one point at the anchor.
    TSignStyle plain = SignStyle(fixtures::kSignBridge, fixtures::kColourRed, 9);
    plain.StyleFlags = 0;
    plain.PenWidth = 1;
    const QImage dot = VectorSign(set, plain, {50, 50}, {80, 50}, 1.0);
    EXPECT_LE(Count(dot, Ink), 4);
    EXPECT_TRUE(Box(dot, Ink).contains(50, 50));
}

// Damaged sign libraries: every case must end without a read outside the bytes (the
// sanitizers watch), and inconsistent element numbers stop the sign with false.
TEST(RenderSignLibrary, HostileRecordsNeverCrash) {
    EnsureGui();
    using bytecodec::PutI16;
    using bytecodec::PutI32;
    const std::string good = fixtures::MapSignLibrary();
    const int n = bytecodec::GetI32(reinterpret_cast<const unsigned char*>(good.data()));
    const size_t elements = size_t(28) * (n + 1);
    auto sign = [&](std::string& b, int s, int off) { return reinterpret_cast<unsigned char*>(b.data()) + 28 * s + off; };
    auto element = [&](std::string& b, int k) { return reinterpret_cast<unsigned char*>(b.data()) + elements + 24 * k; };
    const struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool drawn;
    } cases[] = {
        {"first above last", [&](std::string& b) { PutI32(sign(b, 1, 20), 5); PutI32(sign(b, 1, 24), 2); }, true},
        {"negative first", [&](std::string& b) { PutI32(sign(b, 1, 20), -3); }, false},
        {"last far beyond the area", [&](std::string& b) { PutI32(sign(b, 1, 24), 0x7FFFFFFF); PutI32(element(b, 3), 3); }, true},
        {"first beyond the area", [&](std::string& b) { PutI32(sign(b, 1, 20), 100000); PutI32(sign(b, 1, 24), 100001); }, false},
        {"polygon count beyond the buffer", [&](std::string& b) { PutI16(element(b, 1) + 8, 30000); }, false},
        {"negative polygon count", [&](std::string& b) { PutI16(element(b, 1) + 8, -5); }, false},
        {"polygon running past the end", [&](std::string& b) { b.resize(elements + 24 * 2); PutI16(element(b, 1) + 8, 90); }, false},
        {"stored text record missing", [&](std::string& b) { b.resize(b.size() - 24); }, true},
        {"truncated header", [&](std::string& b) { b.resize(20); }, false},
        {"sign count beyond the bytes", [&](std::string& b) { PutI32(reinterpret_cast<unsigned char*>(b.data()), 1 << 28); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        const SignSet set(bytes);
        for (int number = 1; number <= n; ++number) {
            bool r1 = false, r2 = false;
            PointSign(set, SignStyle(number, 255), 1.0, {50, 50}, "4:12/", &r1);
            VectorSign(set, SignStyle(number, 255, 11), {30, 50}, {70, 50}, 1.0, &r2);
            if (number == 1) {
                EXPECT_EQ(r1, c.drawn);
                EXPECT_EQ(r2, c.drawn);
            }
        }
    }
}

TEST(RenderVectorSign, MirroredTextKeepsItsReadingDirection) {
    EnsureGui();
    // A stored "L" right of the anchor, left-aligned on its base line.
    SignLibraryWriter w;
    w.BeginSign(0, -100, 240, 100);
    fixtures::LibTextAttr a;
    a.height = 240;  // 40 pixels: a 32-point letter
    a.horizontal = 0;
    a.align = 1 | 64;
    w.Text(2, a, {12, 60}, {240, 60}, "L");
    w.EndSign();
    const SignSet set(w.Bytes());
    auto stemSide = [](const QImage& image) {
        const QRect box = Box(image, Ink);
        int left = 0, right = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            left += Ink(image.pixel(box.left() + 1, y));
            right += Ink(image.pixel(box.right() - 1, y));
        }
        return std::make_pair(box, left > right ? 'L' : 'R');
    };
    const auto [plain, plainStem] = stemSide(VectorSign(set, SignStyle(1, 0, 10), {50, 50}, {90, 50}, 1.0));
    const auto [mirrored, mirroredStem] = stemSide(VectorSign(set, SignStyle(1, 0, 10), {50, 50}, {10, 50}, 1.0));
    EXPECT_GE(plain.left(), 50);
    EXPECT_LE(mirrored.right(), 50);  // placed on the other side of the anchor
    EXPECT_EQ(plainStem, 'L');
    EXPECT_EQ(mirroredStem, 'L');  // and still an L, not its mirror image
}

}  // namespace test_render_signs_cases

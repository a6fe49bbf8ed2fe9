// Display styles: the object style's defaults and byte layout, the plane and map
// records, and how palettes are counted.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <cstring>

#include "model/tmapstyle.h"
#include "model/tplanestyle.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tsignstyle.h"

namespace test_styles_cases {

namespace {

TEST(SignStyle, NewStyleIsAllZero) {
    TSignStyle s;
    std::array<unsigned char, TSignStyle::kSize> b;
    // The 0xAA fill makes a byte that ToBytes skips show up as 170; a zeroed buffer would hide the
    // gap.
    b.fill(0xAA);
    s.ToBytes(b.data());
    for (int i = 0; i < TSignStyle::kSize; ++i) EXPECT_EQ(b[size_t(i)], 0) << "byte " << i;
}

TEST(SignStyle, InitGivesTheDefaults) {
    TSignStyle s;
    // The argument ends up in LibraryKind, stored at byte 8, so the 3 in the expected array comes
    // from this call and is not a fixed default.
    s.Init(3);
    std::array<unsigned char, TSignStyle::kSize> b{};
    s.ToBytes(b.data());
    // byte: value, in stored order
    const std::array<unsigned char, TSignStyle::kSize> expected = {1, 0, 0, 0, 0, 0, 255, 255, 3,
                                                                   0, 12, 1, 1, 0, 0, 0, 0, 1};
    // Comparing the whole array also covers bytes with no named check below, such as byte 7, which
    // Init sets to 255 just like Alpha at byte 6.
    EXPECT_EQ(b, expected);
    EXPECT_EQ(s.SignNumber, 1);
    EXPECT_EQ(s.AuxCode, 0);
    EXPECT_EQ(s.Alpha, 255);
    EXPECT_EQ(s.LibraryKind, 3);
    EXPECT_EQ(s.StyleFlags, 12);
    EXPECT_EQ(s.ScaleRatio, 1);
    EXPECT_EQ(s.PenWidth, 1);
    EXPECT_EQ(s.SizeStep, 1);
}

TEST(SignStyle, ByteLayoutIsLittleEndianAtFixedPositions) {
    struct Case {
        const char* name;
        void (*set)(TSignStyle&);
        int byte;
        std::vector<unsigned char> value;
    };
    // Each row sets one field on a new, all-zero record and names its first byte and stored value.
    // Together the rows cover all 18 bytes, so a new or moved field needs its row changed here.
    const Case cases[] = {
        {"sign number", [](TSignStyle& s) { s.SignNumber = 0x1234; }, 0, {0x34, 0x12}},
        {"negative aux code", [](TSignStyle& s) { s.AuxCode = -2; }, 2, {0xFE, 0xFF}},
        {"colour", [](TSignStyle& s) { s.ColourIndex = 30; }, 4, {30}},
        {"shade", [](TSignStyle& s) { s.ShadeIndex = 7; }, 5, {7}},
        {"alpha", [](TSignStyle& s) { s.Alpha = 128; }, 6, {128}},
        {"carried byte 7", [](TSignStyle& s) { s.Byte7 = 0x5A; }, 7, {0x5A}},
        {"library kind", [](TSignStyle& s) { s.LibraryKind = 12; }, 8, {12}},
        {"min detail", [](TSignStyle& s) { s.MinDetail = 4; }, 9, {4}},
        {"flags", [](TSignStyle& s) { s.StyleFlags = 0x42; }, 10, {0x42}},
        {"scale ratio", [](TSignStyle& s) { s.ScaleRatio = 9; }, 11, {9}},
        {"pen width", [](TSignStyle& s) { s.PenWidth = 300; }, 12, {0x2C, 0x01}},
        {"caption box", [](TSignStyle& s) { s.CaptionBox = 2; }, 14, {2}},
        {"font code", [](TSignStyle& s) { s.FontCode = 77; }, 15, {77}},
        {"change mark", [](TSignStyle& s) { s.ChangeMark = kStyleChanged; }, 16, {5}},
        {"size step", [](TSignStyle& s) { s.SizeStep = 3; }, 17, {3}},
    };
    for (const Case& c : cases) {
        TSignStyle s;
        c.set(s);
        std::array<unsigned char, TSignStyle::kSize> b{};
        s.ToBytes(b.data());
        for (int i = 0; i < TSignStyle::kSize; ++i) {
            // k is the offset inside the field under test. For pen width 300 (0x012C) at byte 12,
            // i = 12 gives k = 0 and wants 0x2C, i = 13 gives k = 1 and wants 0x01, and every
            // other byte must stay 0, which catches a setter spilling into its neighbours.
            int k = i - c.byte;
            unsigned char want = (k >= 0 && k < int(c.value.size())) ? c.value[size_t(k)] : 0;
            EXPECT_EQ(b[size_t(i)], want) << c.name << ", byte " << i;
        }
        // Reading the bytes back checks that FromBytes uses the same positions and restores signs,
        // as with aux code -2 stored as FE FF.
        TSignStyle back;
        back.FromBytes(b.data());
        EXPECT_EQ(back, s) << c.name;
    }
}

TEST(SignStyle, AssignmentCopiesEveryByte) {
    std::array<unsigned char, TSignStyle::kSize> src;
    // Values 200 to 217 are all different, non-zero and within a byte, so a dropped or swapped
    // byte changes the result.
    for (int i = 0; i < TSignStyle::kSize; ++i) src[size_t(i)] = static_cast<unsigned char>(200 + i);
    TSignStyle a;
    a.FromBytes(src.data());
    TSignStyle b;
    b = a;
    std::array<unsigned char, TSignStyle::kSize> out{};
    b.ToBytes(out.data());
    EXPECT_EQ(out, src);
}

TEST(PlaneStyle, NewRecordAndCopy) {
    TPlaneStyle s;
    const std::array<uint8_t, 8> fresh = {0, 255, 0, 0, 0, 5, 0, 0};
    for (int i = 0; i < TPlaneStyle::kByteCount; ++i) EXPECT_EQ(s.Bytes[i], fresh[size_t(i)]) << i;
    EXPECT_EQ(s.Palette, nullptr);
    EXPECT_EQ(s.ColourCount, 0);

    static const unsigned char palette[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    s.PlaneFlags() = TPlaneStyle::kAntialias;
    s.ActiveMarker() = TPlaneStyle::kActiveMarker;
    s.Palette = palette;
    s.ColourCount = 2;
    TPlaneStyle c;
    c = s;
    EXPECT_EQ(c.PlaneFlags(), TPlaneStyle::kAntialias);
    EXPECT_EQ(c.ActiveMarker(), 127);
    EXPECT_EQ(c.Palette, palette);  // shared, not copied
    EXPECT_EQ(c.ColourCount, 2);
}

TEST(MapStyle, InitSetsDefaultsAndCarriedBytes) {
    TMapStyle s;
    // These values differ from what Init must leave, so the checks on byte 24 (0 to 255) and the
    // count (3 to 20) can't pass on leftovers.
    s.Bytes[1] = 1;
    s.Bytes[24] = 0;
    s.ColourCount = 3;
    s.Init(nullptr);
    EXPECT_EQ(s.Opacity(), 255);
    EXPECT_EQ(s.Brightness(), 100);
    EXPECT_EQ(s.Bytes[3], 0);
    EXPECT_EQ(s.Bytes[5], 5);
    EXPECT_EQ(s.Bytes[24], 255);
    EXPECT_EQ(s.Bytes[25], 255);
    EXPECT_EQ(s.Bytes[26], 255);
    EXPECT_EQ(s.Palette, nullptr);
    EXPECT_EQ(s.ColourCount, 20);
}

TEST(MapStyle, PaletteCountsWholeEntries) {
    struct Case {
        int size;
        int colours;
    };
    // An entry takes four bytes and a partial one is dropped: 83 / 4 gives 20, with 3 bytes left
    // over. Sizes 3 and 0 give no colours, yet Palette is still set, so a non-null pointer doesn't
    // mean there is an entry to read.
    const Case cases[] = {{80, 20}, {83, 20}, {84, 21}, {3, 0}, {0, 0}};
    static const unsigned char bytes[84] = {};
    for (const Case& c : cases) {
        TMapStyle s;
        EXPECT_EQ(s.SetPaletteBytes(bytes, c.size), c.colours) << c.size;
        EXPECT_EQ(s.ColourCount, c.colours);
        EXPECT_EQ(s.Palette, bytes);
    }
}

TEST(MapStyle, NoStoreOrNoPaletteKeepsTheRecord) {
    TMapStyle s;
    // 7 differs from both 0 and the default 20, so it shows that a null store or null bytes leave
    // the count untouched.
    s.ColourCount = 7;
    EXPECT_EQ(s.SetPalette(nullptr), 7);
    EXPECT_EQ(s.SetPaletteBytes(nullptr, 80), 7);
    EXPECT_EQ(s.Palette, nullptr);
}

TEST(MapStyle, PaletteFromTheStore) {
    struct Case {
        int size;
        int colours;
    };
    const Case cases[] = {{80, 20}, {83, 20}, {1024, 256}};
    for (const Case& c : cases) {
        TResFStore store("", "");
        TResF pal;
        char* bytes = new char[size_t(c.size)];
        std::memset(bytes, 7, size_t(c.size));
        pal.Adopt(bytes, c.size);
        pal.Name = "LogPal";
        store.Add("PALITRA", pal);
        // The style is declared after the store and so is destroyed first; its Palette points into
        // the store's data and must not be used once that is gone.
        TMapStyle s;
        s.Opacity() = 3;
        s.Init(&store);
        EXPECT_EQ(s.ColourCount, c.colours) << c.size;
        EXPECT_EQ(s.Opacity(), 255);
        ASSERT_NE(s.Palette, nullptr);
        // Borrowed from the store, not copied.
        EXPECT_EQ(static_cast<const void*>(s.Palette), static_cast<const void*>(store.First("PALITRA")->Data));
    }
    TResFStore empty("", "");
    TMapStyle s;
    // With no palette record to find, the count is 20 while Palette stays null, so a positive
    // count alone doesn't make Palette readable.
    EXPECT_EQ(s.SetPalette(&empty), 20);
    EXPECT_EQ(s.Palette, nullptr);
}

}  // namespace

}  // namespace test_styles_cases

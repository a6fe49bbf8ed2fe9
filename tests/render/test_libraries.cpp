// The sign, line and brush libraries and the palette: decoding every element kind, the
// number fall-backs, and damaged libraries refused without reading out of bounds.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "model/errortext.h"
#include "model/tmapstyle.h"
#include "render/brushlibrary.h"
#include "render/linelibrary.h"
#include "render/palette.h"
#include "render/signlibrary.h"

namespace test_libraries_cases {

using fixtures::LibPoint;
using fixtures::LibTextAttr;
using fixtures::SignLibraryWriter;

namespace {

// One decoded element as a painter sees it.
struct Decoded {
    // The kind letter as stored in the element's first record, kept even when the decoder does not
    // know the kind.
    char kind = 0;
    // The decoder's return value, so it equals points.size(); an element that fails to decode is
    // never stored here.
    int count = 0;
    int first = 0;  // index of its first record
    int last = 0;   // index of its last record
    std::vector<QPoint> points;
    TSignTextAttr attr;
    // One string is passed through the whole walk, so this is its state after this element. For an
    // element that is not a text it need not be text the element set itself.
    std::string text;
};

// Walks a sign as the painters do: from its first element record while the number is
// within the sign, stopping at a record numbered 0 or less. An error ends the walk
// and is reported in `error`.
std::vector<Decoded> WalkSign(const TSignLibrary& lib, int number, const std::string& sem, int mirror, int& error) {
    std::vector<Decoded> out;
    error = 0;
    TSignRecord rec;
    // A number outside the library does not fail here, since GetSign answers with sign 1; an error
    // means the library itself gave no sign record.
    if (lib.GetSign(number, rec) != 1) {
        error = kErrFormat;
        return out;
    }
    std::string text;
    int k = rec.FirstElement;
    // LastElement comes from the file and may be damaged, so the guard limits the walk to 10000
    // elements however large it is.
    for (int guard = 0; k <= rec.LastElement && guard < 10000; ++guard) {
        TSignElementRec el;
        // The decoder moves k through a reference, so k is checked against both ends of the sign
        // on each pass. GetElement then checks it against the element area.
        if (k < rec.FirstElement || lib.GetElement(k, el) != 1) {
            error = kErrFormat;
            break;
        }
        // A record numbered 0 or less is a normal end of the sign, so error stays 0 and the
        // elements gathered so far are returned.
        if (el.Number <= 0) break;
        Decoded d;
        d.kind = el.Kind;
        // Taken before decoding, because the call below moves k to the last record the element
        // uses.
        d.first = k;
        TSignPoints pts;
        // Zero is a valid result, given for an unknown kind; a negative result is an error code
        // and goes out through error.
        d.count = DecodeSignElement(lib.Elements(), k, pts, d.attr, sem, text, mirror);
        if (d.count < 0) {
            error = d.count;
            break;
        }
        d.last = k;
        // The buffer has a fixed size and is larger than most elements need, so only its first
        // count points are copied.
        d.points.assign(pts.begin(), pts.begin() + d.count);
        d.text = text;
        out.push_back(d);
        // The decoder leaves k on the last record it read, not behind it. Without this step the
        // walk would decode from that record again.
        ++k;
    }
    return out;
}

// The result of Attach is dropped here, so a test that depends on a good library has to check
// IsValid or SignCount itself.
TSignLibrary Attach(const std::string& bytes) {
    TSignLibrary lib;
    lib.Attach(bytes.data(), int(bytes.size()));
    return lib;
}

// ---------------------------------------------------------------------------------------
// Sign elements

TEST(SignLibrary, EveryKindOfTheMapSetDecodes) {
    const std::string bytes = fixtures::MapSignLibrary();
    TSignLibrary lib = Attach(bytes);
    ASSERT_TRUE(lib.IsValid());
    // Nine signs make 9 the last valid number and 10 the first one outside, which the fall-back
    // test below relies on.
    ASSERT_EQ(lib.SignCount(), 9);

    struct Expect {
        int sign;
        std::string kinds;         // kinds in element order
        std::vector<int> counts;   // point counts
    };
    const Expect expected[] = {
        {fixtures::kSignGeodeticPoint, "LG", {4, 2}},
        {fixtures::kSignSettlement, "GE", {2, 2}},
        {fixtures::kSignTree, "GV", {2, 2}},
        {fixtures::kSignSpotHeight, "GT", {2, 2}},
        {fixtures::kSignSpring, "CBA", {4, 4, 4}},
        {fixtures::kSignBridge, "VVVVVV", {2, 2, 2, 2, 2, 2}},
        {fixtures::kSignWell, "ET", {2, 2}},
        {fixtures::kSignChurch, "PVV", {7, 2, 2}},
        {fixtures::kSignTower, "LCB", {3, 4, 4}},
    };
    // Kinds and point counts are gathered in walk order and compared as wholes, so a missing,
    // extra or swapped element fails the check just as a wrong count does.
    for (const Expect& e : expected) {
        int error = 0;
        auto els = WalkSign(lib, e.sign, "4:152.3/", 0, error);
        EXPECT_EQ(error, 0) << "sign " << e.sign;
        std::string kinds;
        std::vector<int> counts;
        for (const auto& d : els) {
            kinds.push_back(d.kind);
            counts.push_back(d.count);
        }
        EXPECT_EQ(kinds, e.kinds) << "sign " << e.sign;
        EXPECT_EQ(counts, e.counts) << "sign " << e.sign;
    }

    int error = 0;
    auto height = WalkSign(lib, fixtures::kSignSpotHeight, "4:152.3/", 0, error);
    ASSERT_EQ(height.size(), 2u);
    // The text is what stands between "4:" and the closing slash of the semantics.
    EXPECT_EQ(height[1].text, "152.3");
    EXPECT_EQ(height[1].attr.Height, 9);  // 54 library units
    EXPECT_EQ(height[1].points[0], QPoint(3, 5));
    EXPECT_EQ(height[1].points[1], QPoint(25, 5));

    auto well = WalkSign(lib, fixtures::kSignWell, "", 0, error);
    ASSERT_EQ(well.size(), 2u);
    // With empty semantics the text can come only from the library, and it is expected as the
    // single byte 0xCA, not as a multi-byte character.
    EXPECT_EQ(well[1].text, "\xCA");
    EXPECT_EQ(well[1].last, well[1].first + 1);  // the stored text takes the next record

    // The tactical set: a hexagon of exactly six points, a ten-point star and a text
    // whose source is the object's name.
    const std::string tbytes = fixtures::TacticalSignLibrary();
    TSignLibrary tlib = Attach(tbytes);
    ASSERT_EQ(tlib.SignCount(), 4);
    auto hex = WalkSign(tlib, 2, "", 0, error);
    ASSERT_EQ(hex.size(), 1u);
    EXPECT_EQ(hex[0].count, 6);
    // A polygon record holds three points, so six points fill exactly two records and first and
    // last differ by 1.
    EXPECT_EQ(hex[0].last - hex[0].first, 1);
    auto star = WalkSign(tlib, 3, "", 0, error);
    ASSERT_EQ(star.size(), 1u);
    EXPECT_EQ(star[0].count, 10);
    // Ten points need four records, three full ones and one with a single point, so the indices
    // differ by 3.
    EXPECT_EQ(star[0].last - star[0].first, 3);
    auto post = WalkSign(tlib, 4, "9:Берёзовый/98:2/", 0, error);
    ASSERT_EQ(post.size(), 2u);
    // The value ends at the slash, so the following item 98 does not run into the name.
    EXPECT_EQ(post[1].text, "Берёзовый");
    EXPECT_EQ(post[1].attr.Italic, 1);
    EXPECT_EQ(post[1].attr.Horizontal, 0);
}

TEST(SignLibrary, SignNumbersOutsideTheLibraryDrawSignOne) {
    const std::string bytes = fixtures::MapSignLibrary();
    TSignLibrary lib = Attach(bytes);
    TSignRecord one, r;
    ASSERT_EQ(lib.GetSign(1, one), 1);
    // Zero, a negative number, the first number past the nine signs and the largest 16-bit value
    // all take the same fall-back.
    for (int n : {0, -3, 10, 32767}) {
        ASSERT_EQ(lib.GetSign(n, r), 1);
        EXPECT_EQ(r.FirstElement, one.FirstElement) << n;
        EXPECT_EQ(r.X1, one.X1) << n;
    }
    // The last valid number must give a record of its own; without this check, a GetSign that
    // returned sign 1 for everything would pass.
    ASSERT_EQ(lib.GetSign(9, r), 1);
    EXPECT_NE(r.FirstElement, one.FirstElement);
}

TEST(SignLibrary, PolygonRecordsAndReturnedIndex) {
    struct Case {
        const char* name;
        int points;
        int records;
    };
    // The record count is the point count divided by three, rounded up: 4 points take 2 records, 7
    // take 3, and 100 take 33 full records and one more.
    const Case cases[] = {{"one", 1, 1}, {"two", 2, 1}, {"three", 3, 1}, {"four", 4, 2}, {"six", 6, 2},
                          {"seven", 7, 3}, {"hundred", 100, 34}};
    for (const Case& c : cases) {
        SignLibraryWriter w;
        w.BeginSign(-6, -6, 6, 6);
        std::vector<LibPoint> pts;
        // Six library units make one pixel, so writing (6i, -6i) must give back exactly (i, -i)
        // with no rounding involved.
        for (int i = 0; i < c.points; ++i) pts.push_back({6 * i, -6 * i});
        w.Poly('P', 1, 0, 5, pts);
        // A line written right behind the polygon serves as a marker: it is found at k + 1 only if
        // the decoder stopped on the polygon's true last record.
        w.Line(1, 0, {0, 0}, {6, 6});
        w.EndSign();
        const std::string bytes = w.Bytes();
        TSignLibrary lib = Attach(bytes);
        // The writer's first element is at index 1. Starting there, an element of n records leaves
        // k at n, which is why k is compared with the record count directly.
        int k = 1;
        TSignPoints out;
        TSignTextAttr attr;
        std::string text;
        ASSERT_EQ(DecodeSignElement(lib.Elements(), k, out, attr, "", text, 0), c.points) << c.name;
        EXPECT_EQ(k, c.records) << c.name;  // the last record read
        for (int i = 0; i < c.points; ++i) EXPECT_EQ(out[size_t(i)], QPoint(i, -i)) << c.name << " " << i;
        // The next element starts right after.
        ++k;
        TSignElementRec next;
        ASSERT_EQ(lib.GetElement(k, next), 1);
        EXPECT_EQ(next.Kind, 'V') << c.name;
    }
}

TEST(SignLibrary, PointsRoundToPixels) {
    struct Case {
        LibPoint in;
        QPoint out;
    };
    // Coordinates are divided by 6 and rounded to the nearest pixel, with halves going away from
    // zero: 9 / 6 = 1.5 gives 2 and -9 / 6 gives -2. The last case takes both ends of the 16-bit
    // range, where 32767 / 6 = 5461.17 gives 5461.
    const Case cases[] = {{{7, -7}, {1, -1}}, {{8, 9}, {1, 2}},   {{-9, 3}, {-2, 1}},
                          {{2, -2}, {0, 0}},  {{600, -600}, {100, -100}}, {{32767, -32768}, {5461, -5461}}};
    for (const Case& c : cases) {
        SignLibraryWriter w;
        w.BeginSign(0, 0, 1, 1);
        // Both ends of the line lie on the point under test, so checking the first decoded point
        // is enough.
        w.Line(1, 0, c.in, c.in);
        w.EndSign();
        const std::string bytes = w.Bytes();
        TSignLibrary lib = Attach(bytes);
        int k = 1;
        TSignPoints out;
        TSignTextAttr attr;
        std::string text;
        ASSERT_EQ(DecodeSignElement(lib.Elements(), k, out, attr, "", text, 0), 2);
        EXPECT_EQ(out[0], c.out) << c.in.x << "," << c.in.y;
    }
}

TEST(SignLibrary, ArcsEllipsesLinesAndUnknownKinds) {
    SignLibraryWriter w;
    w.BeginSign(-60, -60, 60, 60);
    w.Arc('A', 2, 3, 7, {-60, -60}, {60, 60}, {60, 0}, {0, -60});
    w.Ellipse('G', 1, 4, 9, {-12, -18}, {12, 18});
    // A kind the decoder does not know, placed between known ones to show that the walk steps over
    // its one record and still decodes the line after it.
    w.Raw('Z', 1, 2, {1, 2, 3, 4});
    w.Line(3, 1, {-6, 0}, {6, 0});
    w.EndSign();
    const std::string bytes = w.Bytes();
    TSignLibrary lib = Attach(bytes);
    TSignElementRec rec;
    ASSERT_EQ(lib.GetElement(1, rec), 1);
    EXPECT_EQ(rec.Kind, 'A');
    EXPECT_EQ(rec.Width, 2);
    EXPECT_EQ(rec.PenColour, 3);
    EXPECT_EQ(rec.FillColour, 7);
    ASSERT_EQ(lib.GetElement(2, rec), 1);
    EXPECT_EQ(rec.PenColour, 4);
    EXPECT_EQ(rec.FillColour, 9);

    int error = 0;
    auto els = WalkSign(lib, 1, "", 0, error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(els.size(), 4u);
    // An arc gives four points in stored order: the two corners of its box, then its two further
    // points, each divided by 6.
    EXPECT_EQ(els[0].points, (std::vector<QPoint>{{-10, -10}, {10, 10}, {10, 0}, {0, -10}}));
    EXPECT_EQ(els[1].points, (std::vector<QPoint>{{-2, -3}, {2, 3}}));
    EXPECT_EQ(els[2].count, 0);  // unknown kind: no points, one record
    EXPECT_EQ(els[2].last, els[2].first);
    EXPECT_EQ(els[3].points, (std::vector<QPoint>{{-1, 0}, {1, 0}}));

    auto mirrored = WalkSign(lib, 1, "", 1, error);
    ASSERT_EQ(mirrored.size(), 4u);
    // Mirroring negates x and leaves y and the order of the points alone. The first corner of the
    // box is therefore now the right one, and a user of these points must not expect it to be the
    // left.
    EXPECT_EQ(mirrored[0].points, (std::vector<QPoint>{{10, -10}, {-10, 10}, {-10, 0}, {0, -10}}));
}

struct TextCase {
    const char* name;
    // The code of the semantics item whose value becomes the text; semantics are written as
    // code:value/ items one after another.
    int16_t source;
    const char* semantics;
    // What the string holds before decoding, so that a case can tell a cleared text from one left
    // untouched.
    const char* textIn;
    const char* expected;
};

// An item counts only if its whole code matches, so 9 is not found in 19, 91 or X99. When
// semantics are given but the code is missing, its value is empty or the closing slash is absent,
// the old text is cleared. Wholly empty semantics leave it as it was.
const TextCase kTextCases[] = {
    {"item 9 before item 91", 9, "9:Ока/91:12/", "", "Ока"},
    {"item 9 after item 91", 9, "91:12/9:Ока/", "", "Ока"},
    {"only item 19 is not item 9", 9, "19:55/", "old", ""},
    {"code at the very start", 4, "4:120/", "", "120"},
    {"missing closing slash", 9, "9:Ока", "old", ""},
    {"empty value", 9, "9:/", "old", ""},
    {"empty semantics keep the text", 9, "", "previous", "previous"},
    {"codes compare by their digits", 9, "X99:9/", "old", ""},
};

class SignTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SignTextTest, TextFromSemantics) {
    const TextCase& c = GetParam();
    SignLibraryWriter w;
    w.BeginSign(0, 0, 6, 6);
    LibTextAttr a;
    a.source = c.source;
    // 61 is not a multiple of six: 61 / 6 = 10.17, so the decoded height must be 10.
    a.height = 61;
    w.Text(0, a, {0, 0}, {60, 0});
    w.EndSign();
    const std::string bytes = w.Bytes();
    TSignLibrary lib = Attach(bytes);
    int k = 1;
    TSignPoints out;
    TSignTextAttr attr;
    // The string is both input and output of the decoder, so it is filled before the call.
    std::string text = c.textIn;
    ASSERT_EQ(DecodeSignElement(lib.Elements(), k, out, attr, c.semantics, text, 0), 2);
    EXPECT_EQ(k, 1);  // a semantics text takes no record
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(attr.Height, 10);
    EXPECT_EQ(attr.Source, c.source);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignTextTest, ::testing::ValuesIn(kTextCases), [](const auto& info) {
    std::string n = info.param.name;
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so everything
    // else becomes an underscore. The cast to unsigned char is needed because isalnum is undefined
    // for negative char values. Case names must still differ after this replacement.
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(SignLibrary, StoredTextIsCutToItsLengthAndItsRecord) {
    struct Case {
        const char* name;
        int length;            // written into offset 5
        std::string bytes;     // written from offset 6 (at most 18)
        std::string expected;
    };
    // The string with a zero inside is built with an explicit length of 5; without it the
    // constructor would stop at the zero and the case would test nothing but a short text.
    const Case cases[] = {
        {"cut to length", 3, "ABCDE", "ABC"},
        {"zero first", 5, std::string("AB\0CD", 5), "AB"},
        {"negative length", -1, "ABC", ""},
        {"length beyond the record", 100, std::string(18, 'x'), std::string(18, 'x')},
    };
    for (const Case& c : cases) {
        SignLibraryWriter w;
        w.BeginSign(0, 0, 6, 6);
        LibTextAttr a;
        // The question mark makes the writer add a text record, whose contents are then
        // overwritten by hand with lengths the writer might not produce.
        w.Text(0, a, {0, 0}, {60, 0}, "?");
        w.EndSign();
        std::string bytes = w.Bytes();
        // The text record is element 2: header and one sign record, then records 0 to 2.
        const size_t at = 28 * 2 + 24 * 2;
        // Clears bytes 5 to 23 of the 24-byte record, that is the length byte and the 18 bytes of
        // text, so nothing of the question mark remains behind a shorter text.
        std::memset(&bytes[at + 5], 0, 19);
        // The length is one signed byte: -1 is stored as 0xFF and must give an empty text, while
        // 100 is larger than the 18 bytes available and must be cut to them.
        bytes[at + 5] = char(int8_t(c.length));
        std::memcpy(&bytes[at + 6], c.bytes.data(), c.bytes.size());
        TSignLibrary lib = Attach(bytes);
        int k = 1;
        TSignPoints out;
        TSignTextAttr attr;
        std::string text;
        // The semantics hold a value for item 9 on purpose: the expected texts show that a stored
        // text is not replaced by it.
        ASSERT_EQ(DecodeSignElement(lib.Elements(), k, out, attr, "9:x/", text, 0), 2) << c.name;
        EXPECT_EQ(k, 2) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(SignLibrary, MirroredTextTurnsRound) {
    struct Case {
        uint8_t align;
        uint8_t mirroredAlign;
    };
    // Values 1 and 2 change places when mirrored and bit 128 is carried over unchanged; 0, 3 and 4
    // stay as they are.
    const Case cases[] = {{1, 2}, {2, 1}, {1 | 128, 2 | 128}, {3, 3}, {4, 4}, {0, 0}};
    for (const Case& c : cases) {
        SignLibraryWriter w;
        w.BeginSign(0, 0, 6, 6);
        LibTextAttr a;
        a.align = c.align;
        w.Text(0, a, {6, 12}, {60, 18}, "N");
        w.EndSign();
        const std::string bytes = w.Bytes();
        TSignLibrary lib = Attach(bytes);
        int k = 1;
        TSignPoints out;
        TSignTextAttr attr;
        std::string text;
        ASSERT_EQ(DecodeSignElement(lib.Elements(), k, out, attr, "", text, 1), 2);
        // The points (1, 2) and (10, 3) become (-1, 2) and (-10, 3) and are then swapped, so the
        // text still runs from left to right instead of being drawn backwards.
        EXPECT_EQ(out[0], QPoint(-10, 3));
        EXPECT_EQ(out[1], QPoint(-1, 2));
        EXPECT_EQ(attr.Align, c.mirroredAlign) << int(c.align);
        // Only bit 0 of the mirror flags counts.
        k = 1;
        // The first call left k on the stored text's record, so it had to be set back to 1 before
        // decoding the same element again.
        ASSERT_EQ(DecodeSignElement(lib.Elements(), k, out, attr, "", text, 2), 2);
        EXPECT_EQ(out[0], QPoint(1, 2));
        EXPECT_EQ(attr.Align, c.align);
    }
}

// ---------------------------------------------------------------------------------------
// Damaged sign libraries

TEST(SignLibrary, DamagedHeadersAreRefused) {
    std::string good = fixtures::MapSignLibrary();
    // Returns a copy of the good library with its sign count, the first four bytes, replaced; the
    // low byte comes first.
    auto withCount = [&](int32_t n) {
        std::string b = good;
        b[0] = char(n & 0xFF);
        b[1] = char((n >> 8) & 0xFF);
        b[2] = char((n >> 16) & 0xFF);
        b[3] = char((n >> 24) & 0xFF);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The header and each sign record take 28 bytes, so 27 bytes miss the header by one and 28 *
    // 10 - 1 bytes cut the ninth sign. The huge count multiplied by 28 does not fit in 32 bits, so
    // a size check that overflowed could let it through.
    const Case cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 27)},
        {"no signs", withCount(0)},
        {"negative count", withCount(-1)},
        {"count beyond the file", withCount(1000)},
        {"huge count", withCount(0x7FFFFFFF)},
        {"last sign record cut", good.substr(0, 28 * 10 - 1)},
    };
    for (const Case& c : cases) {
        TSignLibrary lib;
        EXPECT_EQ(lib.Attach(c.bytes.data(), int(c.bytes.size())), kErrFormat) << c.name;
        EXPECT_FALSE(lib.IsValid()) << c.name;
        TSignRecord r;
        // In a refused library the fall-back to sign 1 does not apply: even sign 1 gives an error.
        EXPECT_EQ(lib.GetSign(1, r), kErrFormat) << c.name;
        TSignElementRec e;
        EXPECT_EQ(lib.GetElement(0, e), kErrFormat) << c.name;
    }
    // One object is used for the refused call and the good one after it, so a failed Attach must
    // not keep a later one from succeeding.
    TSignLibrary lib;
    EXPECT_EQ(lib.Attach(nullptr, 100), kErrFormat);
    // Exactly the sign records and no element: valid, but no element to read.
    EXPECT_EQ(lib.Attach(good.data(), 28 * 10), 1);
    EXPECT_EQ(lib.Elements().Count, 0);
}

TEST(SignLibrary, DamagedElementsGiveAnErrorAndKeepTheIndex) {
    SignLibraryWriter w;
    w.BeginSign(0, 0, 6, 6);
    w.Poly('P', 1, 0, 5, {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}});  // records 1, 2
    LibTextAttr a;
    w.Text(0, a, {0, 0}, {60, 0}, "AB");                               // records 3, 4
    w.EndSign();
    const std::string good = w.Bytes();
    // The element area starts after the 28-byte header and the single 28-byte sign record; element
    // n lies 24 * n bytes further on.
    const size_t area = 28 * 2;
    // Writes a 16-bit value low byte first. At offset 8 of a polygon's record this is its point
    // count.
    auto poke16 = [](std::string& b, size_t at, int16_t v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    };
    struct Case {
        const char* name;
        std::string bytes;
        int index;
    };
    std::vector<Case> cases;
    {
        // Every damaged case starts from a fresh copy, so each one carries a single fault.
        std::string b = good;
        poke16(b, area + 24 * 1 + 8, 101);  // beyond the 100-point buffer
        cases.push_back({"count above 100", b, 1});
    }
    {
        std::string b = good;
        poke16(b, area + 24 * 1 + 8, -4);
        cases.push_back({"negative count", b, 1});
    }
    {
        std::string b = good;
        poke16(b, area + 24 * 1 + 8, 100);  // 34 records needed, the area has 6
        cases.push_back({"count beyond the area", b, 1});
    }
    {
        std::string b = good;
        // Record 1 keeps the count written for five points, so the decoder gets as far as record 2
        // before it meets the wrong value.
        poke16(b, area + 24 * 2 + 8, 6);  // the last record claims more points than were read
        cases.push_back({"last record count above the points read", b, 1});
    }
    // Records 0 to 3 remain: the text element itself is whole, but the record with its characters
    // is gone.
    cases.push_back({"text record cut off", good.substr(0, area + 24 * 4), 3});
    cases.push_back({"index past the area", good, 6});
    cases.push_back({"negative index", good, -1});
    // Close to the largest int, where a byte offset worked out as index times 24 would overflow in
    // 32 bits.
    cases.push_back({"index far past the area", good, 0x7FFFFFF0});
    for (const Case& c : cases) {
        TSignLibrary lib = Attach(c.bytes);
        // Attach accepts all of these libraries, since it does not check the elements; the damage
        // shows only when the element is decoded.
        ASSERT_TRUE(lib.IsValid()) << c.name;
        int k = c.index;
        TSignPoints out;
        TSignTextAttr attr;
        std::string text = "kept";
        EXPECT_EQ(DecodeSignElement(lib.Elements(), k, out, attr, "", text, 0), kErrFormat) << c.name;
        EXPECT_EQ(k, c.index) << c.name;
    }
}

// Every prefix of a library and deterministic byte damage: walking every sign never
// reads outside the bytes (checked by the address sanitizer) and either decodes or
// reports kErrFormat.
std::vector<std::string> DamagedCopies(const std::string& good) {
    // The library passed in must not be empty, since the damage loop takes a remainder by its
    // size.
    std::vector<std::string> out;
    // The prefixes run from no bytes at all to one byte short of the whole; the undamaged library
    // is not among them.
    for (size_t n = 0; n < good.size(); ++n) out.push_back(good.substr(0, n));
    // A fixed start value gives the same damage on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps round by definition.
    uint32_t variant = 12345;
    auto next = [&variant] {
        variant = variant * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very short periods, so the lowest eight
        // are thrown away.
        return variant >> 8;
    };
    for (int i = 0; i < 400; ++i) {
        std::string b = good;
        const int flips = 1 + int(next() % 4);
        // Since C++17 the right side of an assignment is evaluated first, so the new byte is drawn
        // before its position. Splitting the statement the other way round would change all the
        // damaged copies. A drawn byte may equal the old one, so a copy can come out unchanged.
        for (int f = 0; f < flips; ++f) b[next() % b.size()] = char(next() & 0xFF);
        out.push_back(b);
    }
    return out;
}

TEST(SignLibrary, TruncatedAndCorruptedLibrariesNeverReadOutside) {
    for (const std::string& good : {fixtures::MapSignLibrary(), fixtures::TacticalSignLibrary()}) {
        int decoded = 0, refused = 0;
        for (const std::string& damaged : DamagedCopies(good)) {
            // Copied into a buffer of exactly its size, so any overread is caught.
            std::vector<char> exact(damaged.begin(), damaged.end());
            TSignLibrary lib;
            // A refused header is a correct outcome and is counted; there are then no signs to
            // walk.
            if (lib.Attach(exact.data(), int(exact.size())) != 1) {
                ++refused;
                continue;
            }
            // Runs one past either end of the valid numbers, so the fall-back to sign 1 is walked
            // on damaged data as well.
            for (int s = 0; s <= lib.SignCount() + 1; ++s) {
                int error = 0;
                // Odd sign numbers are walked mirrored and even ones plain, which takes both paths
                // through the decoder in one pass.
                WalkSign(lib, s, "4:1/9:x/", s & 1, error);
                (error ? refused : decoded)++;
            }
        }
        // Both outcomes must occur: if every copy were refused at once, the walk would never have
        // been tried on damaged elements.
        EXPECT_GT(decoded, 0);
        EXPECT_GT(refused, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Line library

TEST(LineLibrary, PatternsOfTheMapSet) {
    const std::string bytes = fixtures::MapLineLibrary();
    TLineLibrary lib(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(lib.IsValid());
    ASSERT_EQ(lib.LineCount(), 5);
    TLineStyleRec rec;
    TLinePattern p;
    ASSERT_EQ(lib.GetLineByNumber(fixtures::kLineRailway, rec, p), 1);
    EXPECT_EQ(p.Length, 16);
    EXPECT_EQ(p.Rows, 5);
    EXPECT_EQ(p.CentreRow, 2);
    // The arguments are row, then position along the line, both counted from 0, so (0, 15) is the
    // last bit of the first row.
    EXPECT_TRUE(p.Bit(0, 15));
    EXPECT_TRUE(p.Bit(2, 7));
    EXPECT_FALSE(p.Bit(2, 8));
    EXPECT_TRUE(p.Bit(4, 8));
    EXPECT_FALSE(p.Bit(5, 0));  // outside the pattern
    EXPECT_FALSE(p.Bit(0, 16));

    // 10 bits: one whole byte is stored, the bits of the incomplete byte are unset.
    ASSERT_EQ(lib.GetLineByNumber(fixtures::kLineHedge, rec, p), 1);
    EXPECT_EQ(p.Length, 10);
    std::string bits;
    for (int j = 0; j < 10; ++j) bits.push_back(p.Bit(0, j) ? '#' : '.');
    EXPECT_EQ(bits, "#.#.#.#...");

    ASSERT_EQ(lib.GetLineByNumber(fixtures::kLineBoundary, rec, p), 1);
    // A length that is not a multiple of eight is reported as stored, not rounded down to the
    // whole bytes.
    EXPECT_EQ(p.Length, 25);

    // The library's own line numbers start at 15, so five lines take 15 to 19 and both neighbours
    // fail. GetLineByNumber does not substitute another line; that is left to ResolveLineNumber.
    EXPECT_EQ(lib.GetLineByNumber(14, rec, p), kErrFormat);
    EXPECT_EQ(lib.GetLineByNumber(20, rec, p), kErrFormat);  // M + 15
    // GetLine takes the record number instead, which counts from 1.
    EXPECT_EQ(lib.GetLine(0, rec, p), kErrFormat);

    // Numbers past the library draw as number 1, except the fixed dash and frame types.
    const std::pair<int, int> numbers[] = {{0, 0},     {1, 1},     {14, 14},   {15, 15},   {19, 19},
                                           {20, 1},    {315, 1},   {316, 316}, {320, 320}, {323, 323},
                                           {324, 1},   {-1, 0}};
    // Numbers 0 to 14 and 316 to 323 pass through although the library has no record for them, and
    // negative numbers become 0. A caller must therefore not hand every resolved number to
    // GetLineByNumber.
    for (const auto& [in, out] : numbers) EXPECT_EQ(lib.ResolveLineNumber(in), out) << in;

    const std::string tbytes = fixtures::TacticalLineLibrary();
    TLineLibrary tlib(tbytes.data(), int(tbytes.size()));
    EXPECT_EQ(tlib.LineCount(), 2);
    // With two lines the library's numbers are 15 and 16, so this is the last one; the range
    // depends on the library's count.
    EXPECT_EQ(tlib.GetLineByNumber(16, rec, p), 1);
}

TEST(LineLibrary, RecordsBeyondTheLimitsOrTheFileAreRefused) {
    struct Case {
        const char* name;
        int32_t offset;
        int16_t length;
        int8_t rows;
        int result;
    };
    // The pattern area holds 8 bytes.
    const Case cases[] = {
        {"fits", 0, 8, 8, 1},
        {"fits at the end", 7, 8, 1, 1},
        {"one byte past the area", 7, 16, 1, kErrFormat},
        {"negative offset", -1, 8, 1, kErrFormat},
        {"offset far out", 0x7FFFFFFF, 8, 1, kErrFormat},
        {"zero length", 0, 0, 1, kErrFormat},
        {"negative length", 0, -8, 1, kErrFormat},
        {"zero rows", 0, 8, 0, kErrFormat},
        {"negative rows", 0, 8, -1, kErrFormat},
        {"33 rows", 0, 8, 33, kErrFormat},
        {"1025 bits", 0, 1025, 1, kErrFormat},
        {"1024 bits beyond the area", 0, 32, 32, kErrFormat},
    };
    for (const Case& c : cases) {
        fixtures::LineLibraryWriter w;
        // Eight rows of eight bits fill the pattern area with exactly 8 bytes. The raw record
        // added next brings no pattern of its own and points into this area.
        w.Add(0, {"########", "########", "########", "########", "########", "########", "########",
                  "########"});
        w.AddRaw(c.offset, c.length, c.rows, 0);
        const std::string bytes = w.Bytes();
        std::vector<char> exact(bytes.begin(), bytes.end());
        TLineLibrary lib(exact.data(), int(exact.size()));
        TLineStyleRec rec;
        TLinePattern p;
        // Length is in bits and each row takes whole bytes: 16 bits in one row need 2 bytes, which
        // fit at offset 6 but not at 7. 32 rows of 32 bits need 128 bytes.
        EXPECT_EQ(lib.GetLine(2, rec, p), c.result) << c.name;
    }
    for (const std::string& damaged : DamagedCopies(fixtures::MapLineLibrary())) {
        std::vector<char> exact(damaged.begin(), damaged.end());
        TLineLibrary lib;
        if (lib.Attach(exact.data(), int(exact.size())) != 1) continue;
        TLineStyleRec rec;
        TLinePattern p;
        // The results are ignored on purpose: damaged records may be read or refused, and the loop
        // matters only for catching reads outside the buffer. It tries record numbers beyond both
        // ends too.
        for (int r = -1; r <= lib.LineCount() + 1; ++r) lib.GetLine(r, rec, p);
    }
    TLineLibrary lib;
    // One byte less than the 8-byte header.
    const char shortHeader[7] = {};
    EXPECT_EQ(lib.Attach(shortHeader, 7), kErrFormat);
    // The remaining bytes are zero. The count says two lines, but 16 bytes are too few for the
    // header and two records.
    const char countTooLarge[16] = {2, 0, 0, 0};
    EXPECT_EQ(lib.Attach(countTooLarge, 16), kErrFormat);
    // Four 0xFF bytes make the count -1. The casts are needed because 255 does not fit a signed
    // char and braces do not allow the narrowing.
    const char negativeCount[8] = {char(0xFF), char(0xFF), char(0xFF), char(0xFF)};
    EXPECT_EQ(lib.Attach(negativeCount, 8), kErrFormat);
}

// ---------------------------------------------------------------------------------------
// Brush library

TEST(BrushLibrary, PatternsAreInverted) {
    const std::string bytes = fixtures::MapBrushLibrary();
    TBrushLibrary lib(bytes.data(), int(bytes.size()));
    ASSERT_EQ(lib.PatternCount(), 5);
    TBrushRec rec;
    TBrushPattern p;
    ASSERT_EQ(lib.GetPattern(fixtures::kBrushDots, rec, p), 1);
    EXPECT_EQ(p.Width, 4);
    EXPECT_EQ(p.Height, 4);
    std::string rows;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rows.push_back(p.At(x, y) ? '#' : '.');
    // The four rows joined in order: the painted pixels are column 0 of row 0 and column 2 of row
    // 2, at position 2 * 4 + 2 = 10.
    EXPECT_EQ(rows, "#.........#.....");
    // In the file a painted pixel is a 0 bit.
    const auto* area = reinterpret_cast<const unsigned char*>(bytes.data()) + 8 * 6 + rec.Offset;
    // The bitmaps start after the 8-byte header and five 8-byte records. 0x7F is 0111 1111: the
    // highest bit is the leftmost pixel and its 0 means painted, while the four bits beyond the
    // pattern's width are 1.
    EXPECT_EQ(area[0], 0x7F);

    ASSERT_EQ(lib.GetPattern(fixtures::kBrushForest, rec, p), 1);
    EXPECT_EQ(p.Width, 16);
    EXPECT_EQ(p.Height, 16);
    EXPECT_TRUE(p.At(3, 1));
    EXPECT_FALSE(p.At(0, 0));
    // A position outside the pattern counts as not painted instead of wrapping round to column 0.
    EXPECT_FALSE(p.At(16, 0));

    bool forced = false;
    EXPECT_EQ(lib.ResolvePatternNumber(3, forced), 3);
    EXPECT_FALSE(forced);
    // A number outside the library becomes the last pattern, here 5, and forced tells the caller
    // that it was replaced. Signs differ in this: they fall back to the first.
    EXPECT_EQ(lib.ResolvePatternNumber(0, forced), 5);
    EXPECT_TRUE(forced);
    EXPECT_EQ(lib.ResolvePatternNumber(6, forced), 5);
    EXPECT_TRUE(forced);
    EXPECT_EQ(lib.ResolvePatternNumber(-2, forced), 5);
    EXPECT_TRUE(forced);
    // GetPattern makes no such replacement, so a number has to go through ResolvePatternNumber
    // first.
    EXPECT_EQ(lib.GetPattern(0, rec, p), kErrFormat);
    EXPECT_EQ(lib.GetPattern(6, rec, p), kErrFormat);

    const std::string empty = fixtures::BrushLibraryWriter().Bytes();
    TBrushLibrary none(empty.data(), int(empty.size()));
    ASSERT_TRUE(none.IsValid());
    // With no patterns there is no last one to fall back to, so the result is 0, which is not a
    // pattern number; a caller has to check for it.
    EXPECT_EQ(none.ResolvePatternNumber(1, forced), 0);
}

TEST(BrushLibrary, RecordsBeyondTheLimitsOrTheFileAreRefused) {
    struct Case {
        const char* name;
        int32_t offset;
        int16_t width;
        int8_t height;
        int result;
    };
    // The bitmap area holds 8 bytes (one 8 x 8 pattern).
    const Case cases[] = {
        {"fits", 0, 8, 8, 1},
        {"fits at the end", 6, 16, 1, 1},
        {"one byte past the area", 7, 16, 1, kErrFormat},
        {"negative offset", -8, 8, 1, kErrFormat},
        {"zero width", 0, 0, 1, kErrFormat},
        {"zero height", 0, 8, 0, kErrFormat},
        {"negative height", 0, 8, -8, kErrFormat},
        {"1041 pixels", 0, 1041, 1, kErrFormat},
        {"1040 pixels past the area", 0, 1040, 1, kErrFormat},
    };
    for (const Case& c : cases) {
        fixtures::BrushLibraryWriter w;
        // Eight rows of one byte each make up the whole bitmap area, into which the raw record's
        // offset points.
        w.Add({"########", "........", "########", "........", "########", "........", "########", "........"});
        w.AddRaw(c.offset, c.width, c.height);
        const std::string bytes = w.Bytes();
        std::vector<char> exact(bytes.begin(), bytes.end());
        TBrushLibrary lib(exact.data(), int(exact.size()));
        TBrushRec rec;
        TBrushPattern p;
        // Width is in pixels, eight to a byte: 16 pixels at offset 6 end exactly at byte 8, while
        // at offset 7 they run one byte over. 1040 pixels need 130 bytes.
        EXPECT_EQ(lib.GetPattern(2, rec, p), c.result) << c.name;
    }
    for (const std::string& damaged : DamagedCopies(fixtures::MapBrushLibrary())) {
        std::vector<char> exact(damaged.begin(), damaged.end());
        TBrushLibrary lib;
        if (lib.Attach(exact.data(), int(exact.size())) != 1) continue;
        TBrushRec rec;
        TBrushPattern p;
        // Pattern numbers from -1 to one past the count are tried, and the results do not matter;
        // the exact-size buffer is there to expose a read outside it.
        for (int n = -1; n <= lib.PatternCount() + 1; ++n) lib.GetPattern(n, rec, p);
    }
}

// ---------------------------------------------------------------------------------------
// Palette

TEST(Palette, ColoursAndTheDefaultForEntriesItLacks) {
    const std::string full = fixtures::MapPalette();
    // 32 entries of four bytes each, which the cut to 126 bytes below depends on.
    ASSERT_EQ(full.size(), 128u);
    // 126 bytes: the entry at bytes 124 to 126 is incomplete and so not there.
    const std::vector<unsigned char> shortPal(full.begin(), full.begin() + 126);
    const int count = PaletteColourCount(int32_t(shortPal.size()));
    EXPECT_EQ(count, 31);
    // An incomplete entry at the end is dropped: 80 and 83 bytes both hold 20 whole colours.
    EXPECT_EQ(PaletteColourCount(80), 20);
    EXPECT_EQ(PaletteColourCount(83), 20);

    struct Case {
        const char* name;
        int index;
        QColor expected;
    };
    const Case cases[] = {
        {"first", 0, QColor(0, 0, 0)},
        {"red", fixtures::kColourRed, QColor(220, 30, 30)},
        {"last whole entry", 30, QColor(240, 240, 240)},
        {"incomplete entry", 31, PaletteDefaultColour()},
        {"beyond", 255, PaletteDefaultColour()},
        {"negative", -1, PaletteDefaultColour()},
    };
    // Entry 30 takes bytes 120 to 123 and is the last whole one. QColor's comparison includes the
    // alpha, so this also shows that a colour asked for without an alpha is opaque.
    for (const Case& c : cases) EXPECT_EQ(PaletteColour(shortPal.data(), count, c.index), c.expected) << c.name;
    // Without palette data the default is returned even though the count and index given would be
    // in range.
    EXPECT_EQ(PaletteColour(nullptr, 20, 0), PaletteDefaultColour());
    EXPECT_EQ(PaletteColour(shortPal.data(), count, 2, 100).alpha(), 100);
    // An alpha above 255 is limited to fully opaque.
    EXPECT_EQ(PaletteColour(shortPal.data(), count, 2, 300).alpha(), 255);
}

}  // namespace

}  // namespace test_libraries_cases

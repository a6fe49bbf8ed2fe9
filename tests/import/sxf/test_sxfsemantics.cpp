// SXF characteristics decoded into semantics text, the single-item routines, the angle
// and frame-corner texts, and the DOS code page.

#include <gtest/gtest.h>

#include <climits>

#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/cp1251.h"
#include "support/sxfwriter.h"

namespace test_sxfsemantics_cases {

namespace {

using sxfw::SemBlock;

// Checks how binary characteristics become text of the form code:value/ and how that text is
// searched, cut and formatted afterwards. Blocks are assembled byte by byte with SemBlock, decoded
// through Decode, and compared as Windows-1251 bytes. Tests that do not depend on a converter's
// earlier state share one static instance; those that look at its protocol or at a value it
// remembers build their own. Tables hold the cases, and the row's name or input is printed on
// failure.
struct Decoded {
    std::string text;
    int length = 0;
    bool whole = false;
};

// The length argument works both ways: it goes in as the size of the block and comes back as the
// length of the text, which is why callers compare it with text.size().
Decoded Decode(QKonvSXF_F20M& k, const std::string& block) {
    Decoded d;
    d.length = int(block.size());
    d.whole = k.SemanticsToText(block.data(), d.text, d.length);
    return d;
}

// The instance is built on first use and lives until the program ends, so whatever one test leaves
// in its fields is still there for the next.
QKonvSXF_F20M& Converter() {
    static QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    return k;
}

}  // namespace

TEST(SxfSemanticsToText, TypesAndScales) {
    struct Row {
        const char* name;
        std::string block;
        std::string text;
    };
    // 200 does not fit a signed byte. For text the scale byte is a length and has to be read
    // unsigned, while for numbers the same byte is signed, as in the rows with scale -2.
    const std::string longText200(200, 'x');
    // A '/' closes an item, so one inside a value becomes a backslash. For type 0 the scale byte
    // gives the text length and one zero byte follows it, hence 5 data bytes for scale 4. Numbers
    // are multiplied by ten to the scale: 1234 at -2 gives 12.34. Where a second item follows an
    // odd one, its correct text proves that the first was stepped over by exactly its own size. An
    // empty type 0 item loses even its code, whereas an empty type 128 item keeps it.
    const Row rows[] = {
        {"type 0, code page 866 recoded", SemBlock().Text866(9, "\x8f\xe0\xa8").Bytes(), "9:\xcf\xf0\xe8/"},
        {"type 0 with '/' in the text", SemBlock().Text866(9, "a/b").Bytes(), "9:a\\b/"},
        {"type 0 with scale byte 0 gives an empty item", SemBlock().Text866(9, "").Int(4, 4, 5).Bytes(),
         "/4:5/"},
        {"type 0, 200 characters", SemBlock().Text866(9, longText200).Int(4, 2, 7).Bytes(),
         "9:" + longText200 + "/4:7/"},
        {"type 126 taken byte for byte", SemBlock().TextRaw(10, 126, "\xcf\xf0\xe8/\x8f").Bytes(),
         "10:\xcf\xf0\xe8\\\x8f/"},
        {"type 127 taken byte for byte", SemBlock().TextRaw(11, 127, "xyz").Bytes(), "11:xyz/"},
        {"type 0 text ends at a zero byte", SemBlock().Head(9, 0, 4, std::string("ab\0d\0", 5)).Bytes(),
         "9:ab/"},
        {"type 1 signed", SemBlock().Int(1, 1, -5).Bytes(), "1:-5/"},
        {"type 2 at scale -2", SemBlock().Int(2, 2, 1234, -2).Bytes(), "2:12.34/"},
        {"type 2 at scale 0", SemBlock().Int(2, 2, 1234).Bytes(), "2:1234/"},
        {"type 2 at scale 2", SemBlock().Int(2, 2, 12, 2).Bytes(), "2:1200/"},
        {"type 4", SemBlock().Int(4, 4, -100000).Bytes(), "4:-100000/"},
        {"type 4 at scale -1", SemBlock().Int(4, 4, 125, -1).Bytes(), "4:12.5/"},
        {"type 8", SemBlock().Double(5, 12.5).Bytes(), "5:12.5/"},
        {"type 8, whole value", SemBlock().Double(5, 3.0).Bytes(), "5:3/"},
        {"type 8 at scale -3", SemBlock().Double(5, 1.0, -3).Bytes(), "5:0.001/"},
        {"type 128 long text", SemBlock().LongText(6, "long/text").Bytes(), "6:0009long\\text/"},
        {"type 128 of length 0", SemBlock().LongText(6, "").Int(4, 4, 1).Bytes(), "6:/4:1/"},
        {"type 128 with another scale byte", SemBlock().Head(6, 128, 0).Int(4, 4, 1).Bytes(), "6:/4:1/"},
        {"unknown type", SemBlock().Head(7, 16, 3).Int(4, 4, 1).Bytes(), "7:/4:1/"},
        {"items follow each other", SemBlock().Int(1, 4, 1).Text866(9, "T").Double(5, 0.25).Bytes(),
         "1:1/9:T/5:0.25/"},
        {"an empty block", std::string(), std::string()},
    };
    for (const Row& r : rows) {
        const Decoded d = Decode(Converter(), r.block);
        EXPECT_EQ(d.text, r.text) << r.name;
        EXPECT_EQ(d.length, int(r.text.size())) << r.name;
        EXPECT_TRUE(d.whole) << r.name;
    }
}

TEST(SxfSemanticsToText, Characteristic220SetsValue220) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    Decode(k, SemBlock().Int(220, 2, 27).Bytes());
    EXPECT_EQ(k.value220, 27);
    // 315 at scale -1 is 31.5; the remembered value is whole and drops the fraction, giving 31.
    Decode(k, SemBlock().Int(220, 4, 315, -1).Bytes());
    EXPECT_EQ(k.value220, 31);
}

// Blocks that run past their end stop the decoding with a protocol line; the items
// before the damage stay, nothing is read past the block.
TEST(SxfSemanticsToText, HostileBlocks) {
    struct Row {
        const char* name;
        std::string block;
        std::string text;
        bool whole;
    };
    // Each block below starts with this sound item, so "1:7/" in the result shows that text
    // decoded before the damage is kept.
    const std::string good = SemBlock().Int(1, 4, 7).Bytes();
    // A long text's length is four ASCII digits. "-001" would move the read position backwards if
    // it were used, so it ends the decoding like the other bad lengths. The last row differs: its
    // 600 characters are all present but exceed the item buffer, so just that item is left out,
    // decoding goes on to "4:2/" and the block still counts as whole.
    const Row rows[] = {
        {"a head cut short", good + std::string("\x09\x00", 2), "1:7/", false},
        {"a text past the end", good + SemBlock().Head(9, 0, 200, "abc").Bytes(), "1:7/", false},
        {"a text without room for its zero", good + SemBlock().Head(9, 0, 3, "abc").Bytes(), "1:7/", false},
        {"an int32 cut short", good + SemBlock().Head(4, 4, 0, "\x01\x02").Bytes(), "1:7/", false},
        {"a double cut short", good + SemBlock().Head(5, 8, 0, "1234567").Bytes(), "1:7/", false},
        {"long text length cut short", good + SemBlock().Head(6, 128, 255, "00").Bytes(), "1:7/", false},
        {"long text past the end", good + SemBlock().Head(6, 128, 255, "0050abc").Bytes(), "1:7/", false},
        {"long text of negative length", good + SemBlock().Head(6, 128, 255, "-001x").Int(4, 4, 1).Bytes(),
         "1:7/", false},
        {"long text with a binary length", good + SemBlock().LongTextBinary(6, "abc").Bytes(), "1:7/", false},
        {"long text longer than the item buffer is skipped",
         good + SemBlock().LongText(6, std::string(600, 'y')).Int(4, 4, 2).Bytes(), "1:7/4:2/", true},
    };
    for (const Row& r : rows) {
        // Declared before the converter so that it is destroyed after it: the protocol file the
        // converter owns is gone before the folder is removed.
        QTemporaryDir dir;
        QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
        k.fileProtocol = std::make_unique<QFile>(dir.filePath(QStringLiteral("p.txt")));
        ASSERT_TRUE(k.fileProtocol->open(QIODevice::WriteOnly | QIODevice::Text));
        k.protocol.setDevice(k.fileProtocol.get());
        k.keySxf = QStringLiteral("31120000*1");
        const Decoded d = Decode(k, r.block);
        EXPECT_EQ(d.text, r.text) << r.name;
        EXPECT_EQ(d.whole, r.whole) << r.name;
        // The stream buffers its text; it has to be flushed before the file is closed, or the line
        // read back below could be missing.
        k.protocol.flush();
        k.fileProtocol->close();
        QFile f(dir.filePath(QStringLiteral("p.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString protocol = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(protocol.startsWith(QStringLiteral("Объект SXF 0 (31120000*1) -> Объект F20S 0 --- ")))
            << r.name << ": " << protocol.toStdString();
        // One line per block, also for the overlong text that is skipped without stopping the
        // decoding.
        EXPECT_EQ(protocol.count(QLatin1Char('\n')), 1) << r.name;
    }
}

TEST(SxfSemanticsToText, AnItemBuiltFromTheLargestValuesFitsTheItemBuffer) {
    const Decoded d =
        Decode(Converter(), SemBlock().Double(65535, 1.7e308, 0).Double(65535, 1e300, 127).Bytes());
    EXPECT_TRUE(d.whole);
    // 309 whole digits and six decimals cut away: the item fits the 512-byte buffer.
    const size_t end = d.text.find('/');
    EXPECT_EQ(end, 6u + 309u);
    // 1e300 times ten to the 127 is beyond the range of a double and becomes infinity; it is
    // written as "inf" and the item is still closed with '/'.
    EXPECT_EQ(d.text.substr(end), "/65535:inf/");
}

TEST(SxfSemCode, FindDeleteAndGet) {
    // A code matches only at the start of the text or straight after a '/'. "19:a/" takes five
    // characters, so "9:" in the first check is found at 5.
    QKonvSXF_F20M& k = Converter();
    // "9:" is found after "19:", not inside it.
    EXPECT_EQ(k.FindSemCode("19:a/9:b/", "9:"), 5);
    EXPECT_EQ(k.FindSemCode("9:b/19:a/", "9:"), 0);
    EXPECT_EQ(k.FindSemCode("19:a/219:b/", "9:"), -1);
    EXPECT_EQ(k.FindSemCode("", "9:"), -1);
    EXPECT_EQ(k.FindSemCode("19:a/9:b", "9:"), 5);  // a last item without '/'

    // An absent optional means that the code does not occur; an empty string means that it occurs
    // with no value. The rows "19:x/" and "9:/" keep the two apart.
    struct GetRow {
        const char* text;
        const char* pattern;
        std::optional<std::string> value;
    };
    // For codes 7, 1 and 61 the first decimal point turns into a comma, and only the first:
    // "1.2.3" gives "1,2.3". The values of 214 and 9 keep their point.
    const GetRow gets[] = {
        {"7:123.5/214:1.5/", "7:", "123,5"},
        {"7:123.5/214:1.5/", "214:", "1.5"},
        {"1:1.2.3/", "1:", "1,2.3"},
        {"61:0.5/", "61:", "0,5"},
        {"9:12.5/", "9:", "12.5"},
        {"9:last", "9:", "last"},
        {"9:/", "9:", ""},
        {"19:x/", "9:", std::nullopt},
    };
    for (const GetRow& g : gets)
        EXPECT_EQ(k.GetSemCodeValue(g.text, g.pattern), g.value) << g.text << g.pattern;
    const std::string longValue = "9:" + std::string(100, 'v') + "/";
    // A value longer than 63 characters is cut to 63, not rejected.
    EXPECT_EQ(k.GetSemCodeValue(longValue, "9:"), std::string(63, 'v'));

    struct DelRow {
        const char* text;
        const char* pattern;
        const char* result;
    };
    const DelRow dels[] = {
        {"19:a/9:b/4:c/", "9:", "19:a/4:c/"},
        {"9:b/4:c/", "9:", "4:c/"},
        {"4:c/9:last", "9:", "4:c/"},
        {"9:only", "9:", ""},
        {"4:c/", "9:", "4:c/"},
    };
    for (const DelRow& d : dels) {
        std::string text = d.text;
        // An impossible length is planted first, so the check below can only pass if the deletion
        // itself stored the new length. It is made only for rows where an item was really removed.
        k.lenSemOut = -1;
        k.DeleteSemCode(text, d.pattern);
        EXPECT_EQ(text, d.result) << d.text;
        if (std::string(d.text) != d.result) {
            EXPECT_EQ(k.lenSemOut, int(text.size())) << d.text;
        }
    }
}

TEST(SxfAngleToDmsText, Table) {
    struct Row {
        double degrees;
        const char* text;  // UTF-8, compared as Windows-1251
    };
    // The angle goes in as radians. 0.5 rad is 28 degrees 38 minutes 52.4031 seconds; for the
    // negative angle the half millisecond brings this to 52.4026, and cutting to milliseconds
    // gives 402. Degrees are not padded, minutes and seconds take two digits, and milliseconds are
    // either a single 0 or three digits, as in 005.
    const Row rows[] = {
        {-0.5 * 57.29577951308238, "-28Г38М52С402"},
        {27.5, "27Г30М00С0"},
        {0.0, "0Г00М00С0"},
        {39.0, "39Г00М00С0"},
        // The half millisecond is added before the wrap, so the wrapped angle's
        // truncations stay just short of -170 degrees.
        {190.0, "-169Г59М59С999"},
        // For a negative angle the half millisecond moves toward zero (as -0.5 rad shows).
        {-27.5, "-27Г29М59С999"},
        {45.0 + 7.0 / 60 + 3.005 / 3600, "45Г07М03С005"},
    };
    for (const Row& r : rows) {
        std::string text;
        const int n = QKonvSXF_F20M::AngleToDmsText(Converter(), r.degrees / 57.29577951308238, text);
        EXPECT_EQ(text, Cp1251(r.text)) << r.degrees;
        EXPECT_EQ(n, int(text.size()));
    }
    std::string text;
    // Not a number is written like a zero angle instead of reaching the digit arithmetic.
    QKonvSXF_F20M::AngleToDmsText(Converter(), std::nan(""), text);
    EXPECT_EQ(text, Cp1251("0Г00М00С0"));
}

TEST(SxfFormatFrameCorners, Table) {
    const double d = 1.0 / 57.29577951308238;
    // Four corners and the closing one.
    const double geo[10] = {52 * d, 36 * d, 56 * d, 36 * d, 56 * d, 42 * d, 52 * d, 42 * d, 52 * d, 36 * d};
    // 7295678.9996 shows that metres are cut to three decimals: rounding would give 7295679.000,
    // the expected text has 7295678.999.
    const double rect[10] = {5763343.125, 7295678.9996, 6207000.5, 7300000.0,   6207000.5,
                             7700000.0,   5763343.125,  7704321.0, 5763343.125, 7295678.9996};
    const double zeros[10] = {};
    struct Row {
        const char* name;
        const double* geo;
        const double* rect;
        const char* text;
    };
    // Section 17 holds plane corners in metres and section 19 geodetic ones as angles. A set that
    // is all zeros counts as absent and its section is left out, down to an empty text when both
    // are.
    const Row rows[] = {
        {"both", geo, rect,
         "17:5763343.125 7295678.999,6207000.500 7300000.000,6207000.500 7700000.000,5763343.125 7704321.000,"
         "5763343.125 7295678.999/"
         "19:52Г00М00С0 36Г00М00С0,56Г00М00С0 36Г00М00С0,56Г00М00С0 42Г00М00С0,52Г00М00С0 42Г00М00С0,"
         "52Г00М00С0 36Г00М00С0/"},
        {"geodetic only", geo, zeros,
         "19:52Г00М00С0 36Г00М00С0,56Г00М00С0 36Г00М00С0,56Г00М00С0 42Г00М00С0,52Г00М00С0 42Г00М00С0,"
         "52Г00М00С0 36Г00М00С0/"},
        {"plane only", zeros, rect,
         "17:5763343.125 7295678.999,6207000.500 7300000.000,6207000.500 7700000.000,5763343.125 7704321.000,"
         "5763343.125 7295678.999/"},
        {"neither", zeros, zeros, ""},
    };
    for (const Row& r : rows) {
        std::string text;
        // The count is twice the number of edges, 8 for four corners, yet five pairs are written:
        // the arrays must hold the closing pair behind the counted values.
        const int n = QKonvSXF_F20M::FormatFrameCorners(Converter(), r.geo, r.rect, 8, text);
        EXPECT_EQ(text, Cp1251(r.text)) << r.name;
        EXPECT_EQ(n, int(text.size())) << r.name;
    }
}

TEST(SxfDos866ToWin1251, AllBytesAgreeWithTheCodePageConverters) {
    int unchanged = 0;
    for (int c = 0; c < 256; ++c) {
        const unsigned char got = QKonvSXF_F20M::Dos866ToWin1251(static_cast<unsigned char>(c));
        if (c < 0x80) {
            EXPECT_EQ(got, c) << c;  // ASCII, control bytes included, pass unchanged
            continue;
        }
        // The expected byte comes from the two general converters, 866 to Unicode to 1251, so the
        // table under test is not compared with a copy of itself.
        const QString character = FromCp866(std::string(1, char(c)));
        const std::string expected = ToCp1251(character);
        if (c >= 0xB0 && c <= 0xDF) {
            EXPECT_EQ(got, c) << "box drawing " << c;  // passes unchanged
            ++unchanged;
            continue;
        }
        // These bytes are passed through as they are as well, so they are taken out before the
        // comparison with the converters.
        if (c == 0xF9 || c == 0xFB || c >= 0xFD) {
            EXPECT_EQ(got, c) << c;
            continue;
        }
        // A character without a single-byte result would make expected[0] meaningless, so the size
        // is settled first.
        ASSERT_EQ(expected.size(), 1u) << c;
        EXPECT_EQ(got, static_cast<unsigned char>(expected[0])) << "byte " << c;
    }
    // 0xB0 to 0xDF is 48 bytes; the count shows that the branch above saw the whole range.
    EXPECT_EQ(unchanged, 48);

    // The overload with a target writes a closing zero, so three letters need four bytes. The
    // string_view overload takes its length from the view.
    char target[8];
    QKonvSXF_F20M::Dos866ToWin1251("\x8f\xe0\xa8", target);
    EXPECT_STREQ(target, "\xcf\xf0\xe8");
    EXPECT_EQ(QKonvSXF_F20M::Dos866ToWin1251(std::string_view("\xf0\xf1 A", 4)),
              std::string("\xa8\xb8 A", 4));
}

TEST(SxfLeadingNumber, AsAtoiReadsItSaturated) {
    // Blanks and one sign are accepted in front, and reading stops at the first character that is
    // no digit. The long result saturates at 4294967296 either way, so 99999999999 gives that
    // limit while 4294967295 is still exact; the int result is then clamped to the range of int.
    const struct {
        const char* text;
        long long number;
        int asInt;
    } rows[] = {
        {"12x", 12, 12},
        {" \t-5/", -5, -5},
        {"+7", 7, 7},
        {"", 0, 0},
        {"x12", 0, 0},
        {"4294967295", 4294967295LL, INT_MAX},
        {"99999999999", 4294967296LL, INT_MAX},
        {"-99999999999", -4294967296LL, INT_MIN},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(QKonvSXF_F20M::LeadingNumber(r.text), r.number) << r.text;
        EXPECT_EQ(QKonvSXF_F20M::LeadingInt(r.text), r.asInt) << r.text;
    }
}

}  // namespace test_sxfsemantics_cases

// The F20S records byte for byte (header, object record, passport record), the code
// and kind conversions, semantics padding, and companion names on Linux.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "geodesy/nomenclature.h"
#include "model/bytecodec.h"
#include "model/f20sfiles.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tf20spassportrec.h"

namespace test_f20s_records_cases {

namespace {

// Pins the F20S records and file helpers to known results. Hex texts, turned into bytes two digits
// at a time, are compared with what the codecs write from structs filled field by field, then
// decoded and encoded again, so an error made alike in reading and writing still shows. Tables of
// input and expected output cover the conversions and companion names. The folder tests write
// small files and open them through the passport's path and a letter. The last tests use the same
// codecs to check that the fixture writer's sheet agrees with itself.
std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The golden records, laid out independently of the codecs.
const char* kHeaderHex =
    "304e333730303131333130303030303030364632305332303236313231343036a861000009000000b004000080020000"
    "6000000003330000333230310000803f090000003030303131353001303030309dafd4151ec8e53f00000020dc755741"
    "00000010903a5c41000000000000f8bf0100000003000000";
const char* kObjRecHex =
    "07000000a028db0100000000340000000c0000003101050204000000feff038100000000002059400000000000086940"
    "0000000000c0724000000000000279403000000020000000080000000c00000000000000002059400000000000086940"
    "0000000000c072400000000000027940bc0201022800090c";
const char* kPassportHex =
    "30303030303030303030304e333730303131333130303030303030303032353030303031700030393030313530370100"
    "30303030303030303030303030303030020000004632305330363001303030305368656574207469746c650000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000003030303030303030";

// Fields not set here, the version among them, keep what TF20SHeader gives them by itself, so
// changing a default there can break the byte comparison. The sizes fit together: nine objects and
// the header in slots of 120 bytes make (9 + 1) * 120 = 1200 for RecordsSize.
TF20SHeader GoldenHeader() {
    TF20SHeader h;
    SetFixed(h.SheetName, "0N37001131000000", '\0');
    SetFixed(h.Date, "20261214", '0');
    h.Scale = 25000;
    h.LastNumber = 9;
    h.RecordsSize = 1200;
    h.MetricSize = 640;
    h.SemanticsSize = 96;
    h.CoordSystem = '3';
    h.Factor60 = 1.0f;
    h.ObjectCount = 9;
    SetFixed(h.Ellipsoid, "01", '0');
    SetFixed(h.Projection, "15", '0');
    h.InUse = 1;
    h.AxialMeridian = 0.6806784082777885;
    h.OriginX = 6150000.5;
    h.OriginY = 7400000.25;
    h.Rotation = -1.5;
    h.UserParam = 1;
    h.UserParam2 = 3;
    return h;
}

// The values obey the rules the sample sheet is checked for: a metric length of 32 is two points
// of 16 bytes, and a semantics length of 12 is a multiple of 4. With two points, FirstPoint equals
// Bounds[0] and Bounds[1], and LastPoint equals Bounds[2] and Bounds[3].
TF20SObjRec GoldenObjRec() {
    TF20SObjRec r;
    r.Number = 7;
    r.Code = 31140000;
    r.SecondCode = 0;
    r.Kind = '4';
    r.Pad13 = {0, 0, 0};
    r.ColourIndex = 12;
    r.Pad17 = {0, 0, 0};
    r.LinkStatus = '1';
    r.LinkFlags = 1;
    r.ShadeIndex = 5;
    r.TextStyle = 2;
    r.LinkNumber = 4;
    r.Extra = -2;
    r.Order = 3;
    r.AuxCode = 0x81;
    const double b[4] = {100.5, 200.25, 300.0, 400.125};
    for (int i = 0; i < 4; ++i) r.Bounds[i] = b[i];
    r.MetricOffset = 48;
    r.MetricLength = 32;
    r.SemOffset = 8;
    r.SemLength = 12;
    r.FirstPoint[0] = 100.5;
    r.FirstPoint[1] = 200.25;
    r.LastPoint[0] = 300.0;
    r.LastPoint[1] = 400.125;
    r.SignNumber = 700;
    r.LibraryKind = 1;
    r.MinDetail = 2;
    r.PenWidth = 40;
    r.FontCode = 9;
    r.StyleFlags = 12;
    return r;
}

// Byte75 is not set here, yet the decoded golden record is expected to hold 1 in it, so that value
// has to come from the record type itself.
TF20SPassportRec GoldenPassport() {
    TF20SPassportRec p;
    SetFixed(p.SheetName, "0N37001131000000", '\0');
    p.SetScale(25000);
    p.Value36 = 112;
    SetFixed(p.Ellipsoid, "09", '0');
    SetFixed(p.Projection, "15", '0');
    SetFixed(p.Code44, "07", '0');
    p.Number46 = 1;
    SetFixed(p.Title, "Sheet title", '\0');
    return p;
}

TEST(F20SRecords, HeaderIsByteExact) {
    const auto golden = FromHex(kHeaderHex);
    // This must be an ASSERT: FromBytes below gets a bare pointer with no length, so a golden text
    // that is too short has to stop the test before it is read past its end.
    ASSERT_EQ(golden.size(), size_t(TF20SHeader::kSize));
    unsigned char out[TF20SHeader::kSize];
    GoldenHeader().ToBytes(out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + TF20SHeader::kSize), golden);

    // The second direction starts from the golden bytes instead of a filled struct. A byte that
    // FromBytes drops or puts in the wrong field comes out different when the record is written
    // again.
    TF20SHeader back;
    back.FromBytes(golden.data());
    unsigned char again[TF20SHeader::kSize];
    back.ToBytes(again);
    EXPECT_EQ(std::vector<unsigned char>(again, again + TF20SHeader::kSize), golden);
    EXPECT_EQ(back.LastNumber, 9);
    EXPECT_EQ(back.GetSheetName(), "0N37001131000000");
    EXPECT_TRUE(back.IsVersionOk());
    // These fields are held as text digits and the getters turn them into numbers: "15" gives 15,
    // "01" gives 1 and '3' gives 3.
    EXPECT_EQ(back.GetProjection(), 15);
    EXPECT_EQ(back.GetEllipsoid(), 1);
    EXPECT_EQ(back.GetCoordSystem(), 3);
}

TEST(F20SRecords, ObjectRecordIsByteExact) {
    const auto golden = FromHex(kObjRecHex);
    ASSERT_EQ(golden.size(), size_t(TF20SObjRec::kSize));
    unsigned char out[TF20SObjRec::kSize];
    GoldenObjRec().ToBytes(out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + TF20SObjRec::kSize), golden);

    TF20SObjRec back;
    back.FromBytes(golden.data());
    EXPECT_EQ(back.Number, 7);
    // Extra has to keep its sign while AuxCode must not gain one. Read as a signed byte, 0x81
    // would be -127 instead of 129.
    EXPECT_EQ(back.Extra, -2);
    EXPECT_EQ(back.AuxCode, 0x81);  // zero-extended, not sign-extended
    EXPECT_EQ(back.Bounds[3], 400.125);
    EXPECT_EQ(back.SignNumber, 700);
    unsigned char again[TF20SObjRec::kSize];
    back.ToBytes(again);
    EXPECT_EQ(std::vector<unsigned char>(again, again + TF20SObjRec::kSize), golden);
}

TEST(F20SRecords, PassportRecordIsByteExact) {
    const auto golden = FromHex(kPassportHex);
    ASSERT_EQ(golden.size(), size_t(TF20SPassportRec::kSize));
    unsigned char out[TF20SPassportRec::kSize];
    GoldenPassport().ToBytes(out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + TF20SPassportRec::kSize), golden);

    TF20SPassportRec back;
    back.FromBytes(golden.data());
    EXPECT_EQ(back.GetTitle(), "Sheet title");
    EXPECT_EQ(back.GetScale(), 25000);
    EXPECT_EQ(back.Number46, 1);
    EXPECT_EQ(back.Byte75, 1);
}

// Forty characters go in and thirty-two come back, so GetTitle stops at its limit and does not
// depend on finding a terminating zero in the text.
TEST(F20SRecords, PassportTitleIsReadToThirtyTwoBytes) {
    TF20SPassportRec p;
    SetFixed(p.Title, std::string(40, 'T'), '\0');
    EXPECT_EQ(p.GetTitle(), std::string(32, 'T'));
}

TEST(F20SRecords, SecondPassportRecordLayout) {
    unsigned char out[TF20SPassportRec::kSize];
    EncodeSecondPassportRecord(out, "0N37001131000000", 25000, "F20M");
    // The length is given explicitly because the record may contain zero bytes. Built from the
    // pointer alone, the string would end at the first of them and the later offsets could not be
    // checked.
    const std::string s(reinterpret_cast<const char*>(out), sizeof out);
    EXPECT_EQ(s.substr(8, 16), "0N37001131000000");
    // The scale is written as eight decimal digits padded with zeros, 25000 becoming "00025000",
    // and it stands in the record twice, at 24 and at 72.
    EXPECT_EQ(s.substr(24, 8), "00025000");
    EXPECT_EQ(s.substr(72, 8), "00025000");
    EXPECT_EQ(s.substr(32, 2), "01");
    EXPECT_EQ(s.substr(64, 4), "F20M");
    EXPECT_EQ(s.substr(68, 2), "06");
}

// Going to a number and back does not always return the same text. Leading zeros are lost
// ("00000000" becomes "0"), an empty text counts as 0, and reading stops at the first character
// that is not a digit ("12ab" becomes 12). The largest case, 4294967295, is the top of the
// unsigned 32-bit range and would not fit a signed int.
TEST(F20SRecords, CodesAreStoredAsUnsignedNumbers) {
    struct Case {
        const char* text;
        uint32_t number;
        const char* back;
    } cases[] = {
        {"31140000", 31140000u, "31140000"},
        {"00000000", 0u, "0"},
        {"14000000", 14000000u, "14000000"},
        {"4294967295", 4294967295u, "4294967295"},
        {"", 0u, "0"},
        {"12ab", 12u, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TF20SObjRec::CodeToNumber(c.text), c.number);
        EXPECT_EQ(TF20SObjRec::NumberToCode(c.number), c.back);
    }
}

TEST(F20SRecords, KindAndLinkStatusAsRead) {
    TF20SObjRec r;
    r.Kind = 'w';
    // The getter changes the letter to upper case on the way out, so callers compare with 'W'
    // whichever case was stored.
    EXPECT_EQ(r.GetKind(), 'W');
    r.LinkStatus = char(0x80);  // negative as signed 8-bit
    EXPECT_EQ(r.GetLinkStatus(), '0');
    // This is the byte with value one, not the digit '1', and it has to read as '0' just like the
    // negative byte above.
    r.LinkStatus = '\x01';
    EXPECT_EQ(r.GetLinkStatus(), '0');
    r.LinkStatus = '1';
    EXPECT_EQ(r.GetLinkStatus(), '1');
}

// A result below 1 or a text that does not start as a number falls back to 1: "00", "-5" and "x7"
// all give 1. A leading blank is skipped (" 9" gives 9), and a trailing letter ends the number
// ("7x" gives 7).
TEST(F20SRecords, TwoDigitCodes) {
    struct Case {
        const char* digits;
        int code;
    } cases[] = {{"15", 15}, {"01", 1}, {"09", 9}, {"00", 1}, {"-5", 1}, {"7x", 7}, {"x7", 1}, {" 9", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(CodeOfTwo(c.digits), c.code);
    }
    // The digit '0' is replaced by 3 here, while '6' stands for itself.
    EXPECT_EQ(CoordSystemOfChar('0'), 3);
    EXPECT_EQ(CoordSystemOfChar('6'), 6);
}

// The block length is the text length rounded up to a multiple of 4. Nine characters need 12
// bytes, so three blanks are added; eight stay eight, and an empty text stays empty and gets no
// block.
TEST(F20SRecords, SemanticsBlocksArePaddedToFourBytes) {
    struct Case {
        int length;
        int block;
    } cases[] = {{7, 8}, {8, 8}, {9, 12}, {1, 4}, {5, 8}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string sem(size_t(c.length), 'a');
        EXPECT_EQ(SemBlockLength(c.length), c.block);
        // PadSemText lengthens the string in place and also returns the new length, so the size
        // and the tail can be checked only after this call.
        EXPECT_EQ(PadSemText(sem, c.length), c.block);
        EXPECT_EQ(sem.size(), size_t(c.block));
        // When nothing was added, the start position equals the size. For substr that is still
        // valid and gives an empty string, so the lengths 8 and 0 need no special case.
        EXPECT_EQ(sem.substr(size_t(c.length)), std::string(size_t(c.block - c.length), ' '));
    }
}

// The letter replaces the first character after the last dot of the file name, and the extension
// is cut to three characters: "N.p06extra" becomes "N.s06". The other two characters keep their
// case, as in "N.hVc", and a dot in a folder name does not count. A path that cannot be converted
// gives an empty string.
TEST(F20SFiles, CompanionNames) {
    struct Case {
        const char* path;
        char letter;
        const char* name;
    } cases[] = {
        {"D:/maps/N3701.p06", 's', "D:/maps/N3701.s06"},
        {"D:/maps/N3701.p06", 'm', "D:/maps/N3701.m06"},
        {"D:/maps/N3701.p06", 'h', "D:/maps/N3701.h06"},
        {"a.b/x.pvc", 's', "a.b/x.svc"},
        {"/data/N3701.P06", 's', "/data/N3701.s06"},
        {"N.pVc", 'h', "N.hVc"},
        {"N.p06extra", 's', "N.s06"},
        // refused: no dot in the file name, or fewer than three characters after it
        {"noext", 's', ""},
        {"a.b/noext", 's', ""},
        {"x.p0", 's', ""},
        {"x.", 's', ""},
        {"", 's', ""},
        {".", 's', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CompanionName(c.path, c.letter), c.name);
    }
    // A path with no companion name makes OpenMapFile return null, so callers see the same result
    // as for a file that is missing.
    EXPECT_EQ(OpenMapFile("noext", "s", "r"), nullptr);
    EXPECT_EQ(OpenMapFile("x.p0", "s", "r"), nullptr);
}

// Gives each test an empty folder of its own. The process id and the test name are both part of
// the folder name, so tests run at the same time in separate processes do not meet in one folder.
class F20SFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tervan_f20s_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder under the same name, and old files in it
        // would upset the checks for missing names. Removing a folder that does not exist is not
        // an error.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Dir() const { return dir_.string(); }
    std::filesystem::path dir_;
};

// The derived companion name has a small letter, N3701.s06, but the disk holds capitals, so the
// lookup has to go on ignoring case. FindCompanion must then return the name as it stands on disk,
// because that is the one that opens on Linux.
TEST_F(F20SFolder, CompanionsOfAWindowsCopyAreFoundIgnoringCase) {
    fixtures::F20SSheetSpec spec = fixtures::SampleSheet(Dir(), "N3701", 0, 0);
    spec.UpperCaseExtension = true;
    const auto files = fixtures::WriteF20SSheet(spec);
    ASSERT_EQ(files.Passport, Dir() + "/N3701.P06");

    FILE* s = OpenMapFile(files.Passport, "s", "r");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(F20SVersionOk(s));
    std::fclose(s);
    EXPECT_EQ(FindCompanion(files.Passport, 'm'), Dir() + "/N3701.M06");
    EXPECT_EQ(FindCompanion(files.Passport, 'h'), Dir() + "/N3701.H06");
}

// This needs a file system that tells case apart, or the second write would replace the first
// file. No passport is written, so the lookup works from the path alone. Even for N.P06 the name
// with the small letter is tried as the exact one and wins.
TEST_F(F20SFolder, ExactNameWinsOverCaseInsensitiveMatch) {
    fixtures::WriteAll(Dir() + "/N.s06", {1});
    fixtures::WriteAll(Dir() + "/N.S06", {2});
    EXPECT_EQ(FindCompanion(Dir() + "/N.p06", 's'), Dir() + "/N.s06");
    EXPECT_EQ(FindCompanion(Dir() + "/N.P06", 's'), Dir() + "/N.s06");
}

// The steps build on one another: "r" must fail while the file is missing, "w" then creates it,
// "r" extends it without truncating, and "ro" reads the result.
TEST_F(F20SFolder, OpenModes) {
    const std::string p = Dir() + "/new.p06";
    EXPECT_EQ(OpenMapFile(p, "s", "r"), nullptr);  // missing
    EXPECT_EQ(OpenMapFile(p, "s", "a"), nullptr);  // unknown mode
    EXPECT_EQ(OpenMapFile(p, "x", "w"), nullptr);  // unknown letter
    EXPECT_EQ(OpenMapFile(p, "ss", "w"), nullptr);
    FILE* f = OpenMapFile(p, "s", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileSizeOf(f), 0);
    ASSERT_TRUE(WriteFileAt(f, 0, "abc", 3));
    std::fclose(f);
    f = OpenMapFile(p, "s", "r");  // read-write on the existing file
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::ftell(f), 0);
    EXPECT_TRUE(WriteFileAt(f, 3, "d", 1));
    std::fclose(f);
    // The size is taken after fclose, when buffered bytes have reached the file. Three bytes from
    // the first opening and one from the second make 4, which shows that "r" kept the old content.
    EXPECT_EQ(fixtures::SizeOf(Dir() + "/new.s06"), 4);
    f = OpenMapFile(p, "s", "ro");  // read-only: reads, never writes
    ASSERT_NE(f, nullptr);
    char bytes[4] = {};
    EXPECT_TRUE(ReadFileAt(f, 0, bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "abcd");
    EXPECT_FALSE(WriteFileAt(f, 4, "e", 1));
    std::fclose(f);
    EXPECT_EQ(fixtures::SizeOf(Dir() + "/new.s06"), 4);
    EXPECT_EQ(OpenMapFile(Dir() + "/missing.p06", "s", "ro"), nullptr);
}

// The two digits at offsets 30 and 31 decide, not the size of the file: 32 bytes ending in "06"
// pass, while 120 bytes with "05" do not. With 31 bytes the second digit is missing, and the check
// fails.
TEST_F(F20SFolder, VersionCheck) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool ok;
    } cases[] = {
        {"v06", [] {
             std::vector<unsigned char> b(32, 0);
             b[30] = '0';
             b[31] = '6';
             return b;
         }(),
         true},
        {"v05", [] {
             std::vector<unsigned char> b(120, 0);
             b[30] = '0';
             b[31] = '5';
             return b;
         }(),
         false},
        {"short", std::vector<unsigned char>(31, '6'), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::WriteAll(Dir() + "/v.s06", c.bytes);
        FILE* f = OpenMapFile(Dir() + "/v.p06", "s", "r");
        // Opening succeeds for each of these files, even the empty one. OpenMapFile does not look
        // at the version, so callers have to ask F20SVersionOk themselves.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(F20SVersionOk(f), c.ok);
        std::fclose(f);
    }
}

TEST_F(F20SFolder, TruncatedRecordsAreRefused) {
    // Record n starts at n * 120, so 200 bytes hold the header and the first 80 of the 120 bytes
    // of record 1.
    fixtures::WriteAll(Dir() + "/t.s06", std::vector<unsigned char>(200, 0));
    FILE* f = OpenMapFile(Dir() + "/t.p06", "s", "r");
    ASSERT_NE(f, nullptr);
    TF20SHeader h;
    // The bytes are all zero and Read still reports 1, so it checks only that the header is
    // complete and leaves the version to the caller.
    EXPECT_EQ(h.Read(f), 1);
    TF20SObjRec r;
    r.Number = 42;
    EXPECT_EQ(r.ReadAt(f, 1), -2);  // only 80 bytes of record 1
    EXPECT_EQ(r.Number, 42);        // left as it was
    EXPECT_EQ(r.ReadAt(f, 0), -2);  // record 0 is the header
    EXPECT_EQ(r.ReadAt(f, -1), -2);
    EXPECT_EQ(r.WriteAt(f, 0), -3);  // never over the header
    std::fclose(f);
    EXPECT_EQ(fixtures::SizeOf(Dir() + "/t.s06"), 200);

    fixtures::WriteAll(Dir() + "/t.s06", std::vector<unsigned char>(119, 0));
    f = OpenMapFile(Dir() + "/t.p06", "s", "r");
    // The earlier read succeeded and filled h, so a marker is set here to show that a failed read
    // leaves the old fields alone.
    h.LastNumber = 5;
    EXPECT_EQ(h.Read(f), -2);
    EXPECT_EQ(h.LastNumber, 5);
    std::fclose(f);

    // A passport file shorter than its first record.
    fixtures::WriteAll(Dir() + "/t.p06", std::vector<unsigned char>(143, '1'));
    // The letter "p" opens the passport itself, through the same name rule as its companions.
    f = OpenMapFile(Dir() + "/t.p06", "p", "r");
    ASSERT_NE(f, nullptr);
    TF20SPassportRec p;
    EXPECT_EQ(p.Read(f), -2);
    EXPECT_EQ(p.GetTitle(), "");
    std::fclose(f);
    EXPECT_EQ(p.Read(nullptr), -2);
    EXPECT_EQ(h.Read(nullptr), -2);
    EXPECT_EQ(h.Write(nullptr), -3);
}

}  // namespace

namespace {

// The sample sheet of the fixture writer is a complete, consistent set: what every
// reader test stands on.
TEST(F20SFixture, SampleSheetIsACompleteSet) {
    fixtures::ScratchDir dir("f20s_sample");
    const auto spec = fixtures::SampleSheet(dir.Path(), "N3701", 6150000.0, 7400000.0);
    const auto files = fixtures::WriteF20SSheet(spec);

    const auto s = fixtures::ReadAll(files.Records);
    const auto m = fixtures::ReadAll(files.Metric);
    const auto h = fixtures::ReadAll(files.Semantics);
    TF20SHeader header;
    header.FromBytes(s.data());
    EXPECT_TRUE(header.IsVersionOk());
    EXPECT_EQ(header.LastNumber, 9);
    // The header carries the sizes of all three files. A reader that relies on them would go past
    // the end or miss data if one differed from the real file.
    EXPECT_EQ(size_t(header.RecordsSize), s.size());
    EXPECT_EQ(size_t(header.MetricSize), m.size());
    EXPECT_EQ(size_t(header.SemanticsSize), h.size());
    EXPECT_EQ(header.OriginX, 6150000.0);
    ASSERT_EQ(s.size(), size_t(10 * 120));

    std::string kinds;
    int deleted = 0;
    // Slot 0 is the header, so objects start at 1. A deleted object has Number 0 but keeps its
    // slot and its Kind, which is why nine letters are collected although one object is gone.
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        TF20SObjRec r;
        r.FromBytes(s.data() + n * 120);
        if (r.Number == 0) ++deleted;
        else
            EXPECT_EQ(r.Number, n);
        kinds += r.Kind;
        // A point is two doubles, 16 bytes, so a metric length that is not a multiple of 16 would
        // cut a point in half.
        EXPECT_EQ(r.MetricLength % 16, 0u);
        EXPECT_LE(r.MetricOffset + r.MetricLength, m.size());
        EXPECT_EQ(r.SemLength % 4, 0u);
        EXPECT_LE(r.SemOffset + r.SemLength, h.size());
        // Without a whole point there is nothing to compare. Otherwise the metric begins with the
        // x of FirstPoint and its last 8 bytes are the y of LastPoint; for a length of 32 that is
        // offset 24.
        if (r.MetricLength >= 16) {
            EXPECT_EQ(bytecodec::GetF64(m.data() + r.MetricOffset), r.FirstPoint[0]);
            EXPECT_EQ(bytecodec::GetF64(m.data() + r.MetricOffset + r.MetricLength - 8), r.LastPoint[1]);
        }
    }
    EXPECT_EQ(kinds, "2123W2456");
    EXPECT_EQ(deleted, 1);

    // The frame object: code 14000000, its corner item readable by the corner parser.
    TF20SObjRec frame;
    frame.FromBytes(s.data() + 120);
    EXPECT_EQ(frame.Code, 14000000u);
    EXPECT_EQ(frame.Bounds[2] - frame.Bounds[0], 10000.0);
    const std::string sem(reinterpret_cast<const char*>(h.data() + frame.SemOffset), frame.SemLength);
    double a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(ParseCornerSemantics(sem.c_str(), int(sem.size()), a, b, c, d), 1);
    const double deg = 3.14159265358979323846 / 180.0;
    // The parser returns radians. The first corner is 55 and 37 degrees; the other is 5 minutes
    // and 7.5 minutes further, 55.0833 and 37.125 degrees.
    EXPECT_NEAR(a, 55.0 * deg, 1e-9);
    EXPECT_NEAR(b, 37.0 * deg, 1e-9);
    EXPECT_NEAR(c, (55.0 + 5.0 / 60.0) * deg, 1e-9);
    EXPECT_NEAR(d, (37.0 + 7.5 / 60.0) * deg, 1e-9);

    // The passport: two records, the first with name, scale and title.
    const auto p = fixtures::ReadAll(files.Passport);
    // The size is asserted first because the second record is read directly below, at 144 plus the
    // offset 8 of its sheet name.
    ASSERT_EQ(p.size(), size_t(2 * TF20SPassportRec::kSize));
    TF20SPassportRec first;
    first.FromBytes(p.data());
    EXPECT_EQ(FixedBytes(first.SheetName), "0N37001131000000");
    EXPECT_EQ(first.GetScale(), 25000);
    EXPECT_EQ(first.GetTitle(), "Test sheet");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 144 + 8), 16), "0N37001131000000");
}

TEST(F20SFixture, CornerItemFormat) {
    const double corners[8] = {55.0, 37.0, 55.5, 37.0, 55.5, 37.25, 55.0, 37.25};
    const std::string item = fixtures::CornerItem(corners);
    EXPECT_EQ(item.substr(0, 3), "19:");
    EXPECT_EQ(item.back(), '/');
    // 55 degrees 00 minutes 00 seconds, milliseconds 0 written as "0"
    EXPECT_EQ(item.substr(3, 10), "55\xC3" "00\xCC" "00\xD1" "0");
    const double odd[8] = {55.0 + 1.005 / 3600.0, 37.0, 0, 0, 0, 0, 0, 0};
    // One second and 5 milliseconds are written as "01" and "005", the milliseconds filled to
    // three digits. The literal is split after \xD1 because a hex escape takes in every hex digit
    // that follows, and the zeros would become part of it.
    EXPECT_NE(fixtures::CornerItem(odd).find("01\xD1" "005"), std::string::npos);
}

}  // namespace

}  // namespace test_f20s_records_cases

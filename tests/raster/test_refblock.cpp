// The reference-point block codec and the reading of ".itc" files.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "raster/trepointblock.h"
#include "reffixtures.h"

namespace test_refblock_cases {

namespace {

// Pins the byte layout of the reference block and band records, then feeds whole reference files
// to QCoor_Pr and checks the status, sections and conversions that come back. The file tests work
// through RefFileTest: a file comes either from QBlock_Pr::Fit or from ItcParts that a test alters
// and BuildItc turns into bytes, and a reader then opens it by path. The expected statuses are 1
// for a good file, -1 for one that is missing or cut short in its block or trailer, and -9 for
// contents that contradict each other or exceed their limits.
TEST(RefBlockCodec, FieldsLandAtTheirOffsets) {
    TRepPointBlock b{};
    b.SrcX[0] = 1.5;
    b.SrcX[249] = 2.5;
    b.SrcY[0] = 3.5;
    b.DstX[0] = 4.5;
    b.DstY[249] = 5.5;
    b.Scale[3] = 6.5;
    b.Center[0] = 7.5;
    b.CoefLin[5] = 8.5;
    b.PointCount = 0x01020304;
    b.Degree = 3;
    b.BandCount = 8;
    b.TriangleCount = -2;
    b.AxialMeridian = 0.25;
    b.Resolution = 70.0;
    b.RmsError = 9.5;
    b.Direction = '1';
    b.GeoFlag = '2';
    b.OuterField = '0';
    b.Reserved[0] = 0x11;
    b.Reserved[1] = 0x22;
    b.ImageKind = 'R';
    b.FramePointCount = -3;
    b.CoefQuad[0] = 10.5;
    b.CoefQuad[5] = 11.5;

    std::vector<unsigned char> bytes(kRefBlockSize);
    EncodeRepPointBlock(b, bytes.data());
    const unsigned char* p = bytes.data();
    // Offsets follow from the arrays in front: four arrays of 250 doubles fill bytes 0 to 7999, so
    // DstY[249] sits at 6000 + 249 * 8 = 7992. Probing last elements catches a wrong array length
    // as well as a wrong start.
    struct DoubleAt {
        int offset;
        double value;
    };
    const DoubleAt doubles[] = {{0, 1.5},    {1992, 2.5},  {2000, 3.5}, {4000, 4.5},  {7992, 5.5},
                                {8024, 6.5}, {8032, 7.5},  {8104, 8.5}, {8128, 0.25}, {8136, 70.0},
                                {8144, 9.5}, {8160, 10.5}, {8200, 11.5}};
    for (const auto& d : doubles) EXPECT_EQ(GetDoubleLE(p + d.offset), d.value) << "offset " << d.offset;
    // Little-endian int32.
    EXPECT_EQ(p[8112], 0x04);
    EXPECT_EQ(p[8115], 0x01);
    EXPECT_EQ(GetInt32LE(p + 8116), 3);
    EXPECT_EQ(GetInt32LE(p + 8120), 8);
    EXPECT_EQ(GetInt32LE(p + 8124), -2);
    EXPECT_EQ(p[8152], '1');
    EXPECT_EQ(p[8153], '2');
    EXPECT_EQ(p[8154], '0');
    EXPECT_EQ(p[8155], 0x11);
    EXPECT_EQ(p[8156], 0x22);
    EXPECT_EQ(p[8157], 'R');
    // As a two-byte little-endian value -3 is 0xFFFD, so FD comes first; the field ends at 8159
    // and CoefQuad starts right after it.
    EXPECT_EQ(p[8158], 0xFD);
    EXPECT_EQ(p[8159], 0xFF);

    TRepPointBlock back{};
    DecodeRepPointBlock(p, back);
    // Encoding the decoded block again compares the whole record, so a field the decoder misses
    // shows up as zero bytes where a value was set above.
    std::vector<unsigned char> again(kRefBlockSize);
    EncodeRepPointBlock(back, again.data());
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(back.FramePointCount, -3);
}

TEST(RefBlockCodec, BandRecordZeroesItsReservedBytes) {
    unsigned char bytes[kRefBandSize];
    // The buffer starts with a non-zero pattern, so bytes 20 to 23 can read as zero only if the
    // encoder writes them.
    std::memset(bytes, 0xAB, sizeof bytes);
    EncodeRefBand(TRefBand{-1.25, 3.5, 7}, bytes);
    EXPECT_EQ(GetDoubleLE(bytes), -1.25);
    EXPECT_EQ(GetDoubleLE(bytes + 8), 3.5);
    EXPECT_EQ(GetInt32LE(bytes + 16), 7);
    EXPECT_EQ(GetInt32LE(bytes + 20), 0);
}

// googletest builds a new fixture object for each test, so each has its own temporary directory,
// which QTemporaryDir removes at the end. Read reuses one file name but opens it with a new
// reader, so no reader state carries over between calls.
class RefFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    int Read(const std::vector<unsigned char>& bytes) const {
        const QString path = Path("damaged.itc");
        WriteBytes(path, bytes);
        QCoor_Pr coor(path);
        return coor.ReadRefFile();
    }
    QTemporaryDir dir;
};

TEST_F(RefFileTest, RasterExampleRoundTripsByteForByte) {
    TRepPointBlock block = RasterExampleBlock();
    const QString path = Path("sheet.itc");
    QBlock_Pr fit(path);
    fit.block = &block;
    ASSERT_EQ(fit.Fit(), 1);

    const std::vector<unsigned char> file = ReadBytes(path);
    QCoor_Pr coor(path);
    ASSERT_EQ(coor.ReadRefFile(), 1);
    const TRepPointBlock& read = *coor.Block();
    EXPECT_EQ(read.PointCount, 6);
    EXPECT_EQ(read.FramePointCount, 4);
    EXPECT_EQ(read.BandCount, 8);
    EXPECT_EQ(read.ImageKind, 'R');
    EXPECT_EQ(read.Resolution, 70.0);
    // The meridian is kept in radians: 27 degrees come to about 0.4712. The comparison is exact
    // because the file holds the double's own bytes.
    EXPECT_EQ(read.AxialMeridian, 27.0 / 57.29577951308238);
    EXPECT_GT(read.TriangleCount, 0);

    std::vector<unsigned char> inMemory(kRefBlockSize);
    EncodeRepPointBlock(block, inMemory.data());
    // This form of std::equal needs file to hold at least kRefBlockSize bytes; the read asserted
    // above implies that, since a shorter file gives -1.
    EXPECT_TRUE(std::equal(inMemory.begin(), inMemory.end(), file.begin()));
    // Rebuilding the file from what the reader holds also covers the sections after the block,
    // which the field checks above barely touch.
    EXPECT_EQ(SerializeRead(coor), file);
    ASSERT_NE(coor.Cubic(), nullptr);
}

TEST_F(RefFileTest, TrailerPresentAbsentAndShort) {
    ItcParts parts = SmallValidParts();
    const std::vector<unsigned char> full = BuildItc(parts);
    ASSERT_EQ(Read(full), 1);

    std::vector<unsigned char> noTrailer(full.begin(), full.end() - kRefCubicSize);
    {
        const QString path = Path("plain.itc");
        WriteBytes(path, noTrailer);
        QCoor_Pr coor(path);
        ASSERT_EQ(coor.ReadRefFile(), 1);
        EXPECT_EQ(coor.Cubic(), nullptr);
        const double in[2] = {2.0, 3.0};
        double out[2];
        coor.PixelToGeo(in, out);
        EXPECT_DOUBLE_EQ(out[0], 2.0);
        EXPECT_DOUBLE_EQ(out[1], 3.0);
    }
    // The cuts leave a trailer that lacks one byte, lacks 80 bytes, or has just one byte left.
    // Removing it whole is the valid case above, so a partial trailer must not pass for an absent
    // one.
    const size_t shortBy[] = {1, 80, kRefCubicSize - 1};
    for (size_t cut : shortBy) {
        std::vector<unsigned char> bytes(full.begin(), full.end() - static_cast<long>(cut));
        EXPECT_EQ(Read(bytes), -1) << "trailer short by " << cut;
    }

    // Degree 3 cannot convert without its coefficients.
    parts.block.Degree = 3;
    // The file now ends cleanly before the trailer, so the status is -9 for contradictory contents
    // and not the -1 of a cut file.
    parts.cubic.clear();
    EXPECT_EQ(Read(BuildItc(parts)), -9);
    parts.cubic.assign(kRefCubicCount, 0.5);
    const QString path = Path("cubic.itc");
    WriteBytes(path, BuildItc(parts));
    QCoor_Pr coor(path);
    ASSERT_EQ(coor.ReadRefFile(), 1);
    ASSERT_NE(coor.Cubic(), nullptr);
    EXPECT_EQ(coor.Cubic()[19], 0.5);
}

// With three points the limit is 3 * 3 = 9 triangles: nine pass and a tenth is refused. The same
// triple is repeated because its indices are valid, which leaves the count as the sole reason for
// the refusal.
TEST_F(RefFileTest, TriangleCountUpToThreeTimesThePoints) {
    ItcParts parts = SmallValidParts();
    parts.triangles.clear();
    for (int t = 0; t < 9; ++t) parts.triangles.insert(parts.triangles.end(), {0, 2, 1});
    parts.block.TriangleCount = 9;
    EXPECT_EQ(Read(BuildItc(parts)), 1);
    parts.triangles.insert(parts.triangles.end(), {0, 2, 1});
    parts.block.TriangleCount = 10;
    EXPECT_EQ(Read(BuildItc(parts)), -9);
}

TEST_F(RefFileTest, DamagedFilesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(ItcParts&)> damage;
        std::function<void(std::vector<unsigned char>&)> cut;
        int expected;
    };
    auto none = [](std::vector<unsigned char>&) {};
    const Case cases[] = {
        {"no triangle",
         [](ItcParts& p) {
             // The triangle list is emptied along with the count, so the sections still agree and
             // the zero itself is what gets refused.
             p.block.TriangleCount = 0;
             p.triangles.clear();
         },
         none, -9},
        {"negative point count", [](ItcParts& p) { p.block.PointCount = -1; }, none, -9},
        {"251 points", [](ItcParts& p) { p.block.PointCount = 251; }, none, -9},
        {"negative band count", [](ItcParts& p) { p.block.BandCount = -1; }, none, -9},
        {"band count the file cannot hold", [](ItcParts& p) { p.block.BandCount = 100000000; }, none, -9},
        {"triangle count the file cannot hold",
         [](ItcParts& p) {
             // 750 is exactly three times 250 and passes the count limit, so the refusal has to
             // come from the size of the file.
             p.block.PointCount = 250;
             p.block.TriangleCount = 750;
         },
         none, -9},
        {"triangle index equal to the point count", [](ItcParts& p) { p.triangles[1] = 3; }, none, -9},
        {"negative triangle index", [](ItcParts& p) { p.triangles[2] = -1; }, none, -9},
        {"band entry equal to the triangle count", [](ItcParts& p) { p.lists[0][0] = 1; }, none, -9},
        {"negative band entry", [](ItcParts& p) { p.lists[0][0] = -1; }, none, -9},
        {"band list longer than the triangles",
         [](ItcParts& p) {
             // Both entries name the one existing triangle and are valid alone; the list is
             // refused for having two entries over a single triangle.
             p.bands[0].count = 2;
             p.lists[0] = {0, 0};
         },
         none, -9},
        {"negative band list count", [](ItcParts& p) { p.bands[0].count = -1; }, none, -9},
        {"band list beyond the end",
         [](ItcParts& p) {
             // Each count is within its limit here: 700 triangles are under 750, and a list of 700
             // does not exceed the triangles. The list announces 700 entries but holds 10, and
             // without the trailer no other bytes follow it.
             p.block.PointCount = 250;
             p.block.TriangleCount = 700;
             p.triangles.assign(3 * 700, 0);
             p.fitPoints.assign(500, 0.0);
             p.bands[0].count = 700;
             p.lists[0].assign(10, 0);
             p.cubic.clear();
         },
         none, -9},
        {"short block", [](ItcParts&) {}, [](std::vector<unsigned char>& b) { b.resize(kRefBlockSize - 1); },
         -1},
        {"empty file", [](ItcParts&) {}, [](std::vector<unsigned char>& b) { b.clear(); }, -1},
    };
    for (const Case& c : cases) {
        // Fresh valid parts for each case keep its damage the sole cause of the status. The cut
        // has to come after BuildItc because it shortens the finished bytes.
        ItcParts parts = SmallValidParts();
        c.damage(parts);
        std::vector<unsigned char> bytes = BuildItc(parts);
        c.cut(bytes);
        EXPECT_EQ(Read(bytes), c.expected) << c.name;
    }
}

TEST_F(RefFileTest, ReadingAgainForgetsTheOldSections) {
    const QString path = Path("again.itc");
    const std::vector<unsigned char> full = BuildItc(SmallValidParts());
    WriteBytes(path, full);
    QCoor_Pr coor(path);
    ASSERT_EQ(coor.ReadRefFile(), 1);
    ASSERT_NE(coor.Cubic(), nullptr);
    WriteBytes(path, std::vector<unsigned char>(full.begin(), full.end() - kRefCubicSize));
    ASSERT_EQ(coor.ReadRefFile(), 1);
    EXPECT_EQ(coor.Cubic(), nullptr);
    // One triangle gives three indices; sections appended to those of the first read would give
    // six, and two band lists.
    EXPECT_EQ(coor.Triangles().size(), 3u);
    EXPECT_EQ(coor.BandLists().size(), 1u);
}

TEST_F(RefFileTest, MissingFileDoesNotOpen) {
    QCoor_Pr coor(Path("absent.itc"));
    EXPECT_EQ(coor.ReadRefFile(), -1);
    // A reader whose file failed converts nothing.
    const double in[2] = {5.0, 6.0};
    // The array starts unset, so the checks below hold only if PixelToGeo copies the input through
    // instead of returning without writing.
    double out[2];
    coor.PixelToGeo(in, out);
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(out[1], 6.0);
}

TEST_F(RefFileTest, DegreeZeroEvaluatesToTheTargetCentre) {
    ItcParts parts = SmallValidParts();
    parts.block.Degree = 0;
    parts.block.Center[2] = 123.0;
    parts.block.Center[3] = -45.0;
    // The fitted positions of the three points equal the centre too, in keeping with a polynomial
    // that has just a constant term.
    parts.fitPoints = {123.0, -45.0, 123.0, -45.0, 123.0, -45.0};
    const QString path = Path("zero.itc");
    WriteBytes(path, BuildItc(parts));
    QCoor_Pr coor(path);
    ASSERT_EQ(coor.ReadRefFile(), 1);
    const double pixels[][2] = {{1, 1}, {50, -20}, {0, 0}};
    for (const auto& px : pixels) {
        double out[2];
        coor.PixelToGeo(px, out);
        EXPECT_EQ(out[0], 123.0);
        EXPECT_EQ(out[1], -45.0);
    }
}

}  // namespace

}  // namespace test_refblock_cases

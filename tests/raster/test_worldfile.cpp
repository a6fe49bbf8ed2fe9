// World files, transform-file extents and the transformed-raster output: what is written
// byte for byte, what is read back, and what other tools make of our files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "imfixtures.h"
#include "raster/imimage.h"
#include "raster/qsolvem.h"
#include "raster/trastrimage.h"
#include "raster/trepointblock.h"
#include "raster/worldfile.h"
#include "reffixtures.h"

namespace test_worldfile_cases {

namespace {

// Opening with WriteOnly truncates, so nothing of an older file at the path survives. The ASSERT
// ends only this helper: a test that calls it goes on even when the file could not be opened.
void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The table fixes the layout of one line. A value of zero or more starts with two spaces, a
// negative one with a space and the minus sign. Zero, negative zero and 1e-5 shrink to "0.0",
// while 2e-5 and -0.000001 are written with all their decimals.
TEST(WorldFileText, LinesAsWritten) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.25, 12, "  1.250000000000"},
        {0.0, 12, "  0.0"},
        {-0.0, 12, "  0.0"},
        {-0.000001, 12, " -0.000001000000"},
        {1e-5, 12, "  0.0"},
        {2e-5, 12, "  0.000020000000"},
        {-1.25, 12, " -1.250000000000"},
        {5512345.67, 6, "  5512345.670000"},
        {-3.5, 6, " -3.500000"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(WorldFileLine(k.value, k.decimals).toStdString(), k.text) << k.value;
}

TEST(WorldFileText, ExampleRasterMapByteForByte) {
    // Pixel 1.25 m, smallest easting 12345.67 m in zone 5, northing 6100000 m, 800 rows.
    const double coef[6] = {1.25, 0.0, 5512345.67, 0.0, -1.25, 6101000.0};
    // The numbers follow from the map: 5 zones of a million, the false easting of 500000 and
    // 12345.67 give 5512345.67, and 6100000 + 800 * 1.25 gives 6101000 for the upper edge. The
    // scale terms carry 12 decimals and the two offsets 6, and each line ends in CR LF, the last
    // one included.
    EXPECT_EQ(WorldFileText(coef), QByteArray("  1.250000000000\r\n  0.0\r\n  0.0\r\n -1.250000000000\r\n"
                                              "  5512345.670000\r\n  6101000.000000\r\n"));
}

TEST(WorldFileRead, LinesAndEndings) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray text;
        int numbers;
        double values[6];
    } cases[] = {
        {"CrLf", "2\r\n0\r\n0\r\n-2\r\n300\r\n600\r\n", 6, {2, 0, 0, -2, 300, 600}},
        {"Lf", "2\n0\n0\n-2\n300\n600\n", 6, {2, 0, 0, -2, 300, 600}},
        {"NoFinalBreakAndBlanks", "  2 \n0\n0\n-2\n300\n   600", 6, {2, 0, 0, -2, 300, 600}},
        {"FourLines", "1\n2\n3\n4\n", 4, {1, 2, 3, 4, 99, 99}},
        {"NotANumber", "1\nx\n3\n4\n5\n6\n", 5, {1, 0, 3, 4, 5, 6}},
        {"Empty", "", 0, {99, 99, 99, 99, 99, 99}},
        {"ExtraLinesIgnored", "1\n2\n3\n4\n5\n6\n7\n", 6, {1, 2, 3, 4, 5, 6}},
    };
    // The 99s show which elements the reader left alone. With four lines, v[4] and v[5] keep 99. A
    // line that is no number stores 0 in its own place and is not counted, so the values after it
    // do not shift. Any file that opens returns 1, even an empty one with a count of 0, so a
    // caller has to look at the count.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString path = dir.filePath(QString::fromLatin1(k.name) + ".tfw");
        WriteText(path, k.text);
        double v[6] = {99, 99, 99, 99, 99, 99};
        int numbers = -1;
        EXPECT_EQ(ReadWorldFile(path, v, 6, &numbers), 1);
        EXPECT_EQ(numbers, k.numbers);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], k.values[i]) << i;
    }
    double v[6] = {};
    EXPECT_EQ(ReadWorldFile(dir.filePath("missing.tfw"), v, 6), -1);
}

// The rectangle comes back as lower edge, left edge, height, width. With 10 x 5 pixels of size 2
// and the upper-left corner at (300, 600), the lower edge is 600 - 5 * 2 = 590, the height 10 and
// the width 20.
TEST(WorldFileExtentTest, CornersAndRefusals) {
    auto im = ImImageCreate(10, 5, kImRGB);
    const double v[6] = {2, 0, 0, -2, 300, 600};
    double rect[4] = {-1, -1, -1, -1};
    ASSERT_EQ(WorldFileExtent(im.get(), v, 6, rect), 1);
    EXPECT_EQ(rect[0], 590);
    EXPECT_EQ(rect[1], 300);
    EXPECT_EQ(rect[2], 10);
    EXPECT_EQ(rect[3], 20);
    // A turned file places the picture by its two corners.
    const double turned[6] = {2, 1, 0.5, -2, 300, 600};
    ASSERT_EQ(WorldFileExtent(im.get(), turned, 6, rect), 1);
    EXPECT_EQ(rect[0], 590);
    EXPECT_EQ(rect[1], 302.5);
    EXPECT_EQ(rect[2], 20);
    EXPECT_EQ(rect[3], 17.5);
    // Five numbers instead of six, or no image, are refused with -5 before anything is stored in
    // the rectangle.
    double untouched[4] = {7, 7, 7, 7};
    EXPECT_EQ(WorldFileExtent(im.get(), v, 5, untouched), -5);
    EXPECT_EQ(WorldFileExtent(nullptr, v, 6, untouched), -5);
    for (double x : untouched) EXPECT_EQ(x, 7);
}

TEST(IttExtent, BlockCornersAndShortFiles) {
    QTemporaryDir dir;
    auto block = std::make_unique<TRepPointBlock>();
    *block = TRepPointBlock{};
    block->DstX[0] = 27.5;  // longitude of the lower-left corner
    block->DstY[0] = 55.0;
    // Index 2 is the corner opposite index 0. The extent puts latitude first although DstX holds
    // longitude: 55.0, 27.5, then the height 55.25 - 55.0 = 0.25 and the width 28.0 - 27.5 = 0.5.
    block->DstX[2] = 28.0;
    block->DstY[2] = 55.25;
    std::vector<unsigned char> bytes(kRefBlockSize);
    const struct {
        const char* name;
        char geoFlag;
        size_t size;
        int result;
        bool filled;
    } cases[] = {
        {"Geodetic", '1', kRefBlockSize, 0, true},
        {"NotGeodetic", '2', kRefBlockSize, 0, false},
        {"Short", '1', 8000, -2, false},
    };
    // A block that is not geodetic also returns 0 but leaves the rectangle as it was, so a result
    // of 0 alone does not tell that an extent was stored.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        block->GeoFlag = k.geoFlag;
        // Encoded anew for each case because the flag has just changed. The Short case then writes
        // only the first 8000 bytes of it.
        EncodeRepPointBlock(*block, bytes.data());
        const QString path = dir.filePath(QString::fromLatin1(k.name) + ".itt");
        WriteBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(k.size)));
        double rect[4] = {7, 7, 7, 7};
        EXPECT_EQ(ReadIttExtent(path, rect), k.result);
        if (k.filled) {
            EXPECT_EQ(rect[0], 55.0);
            EXPECT_EQ(rect[1], 27.5);
            EXPECT_EQ(rect[2], 0.25);
            EXPECT_EQ(rect[3], 0.5);
        } else {
            for (double x : rect) EXPECT_EQ(x, 7);
        }
    }
    double rect[4] = {};
    EXPECT_EQ(ReadIttExtent(dir.filePath("missing.itt"), rect), -1);
}

// A 7 x 3 RGB image with alpha: the outer field (column 0) transparent.
std::shared_ptr<ImImage> OutputImage(int colorSpace) {
    auto im = ImImageCreate(7, 3, colorSpace);
    ImImageAddAlpha(*im);
    // Alpha is the last plane once it has been added. The planes are indexed with 7 samples to a
    // row and no padding. A bilevel image gets a checkerboard of 0 and 1, since its samples have
    // just these two values.
    for (int p = 0; p < im->PlaneCount(); ++p)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 7; ++c) {
                const bool alphaPlane = p == im->PlaneCount() - 1;
                uint8_t v = alphaPlane ? (c == 0 ? 0 : 255) : PatternSample(p, c, r);
                if ((colorSpace & 0xFF) == kImBinary && !alphaPlane) v = (c + r) % 2;
                im->Plane(p)[size_t(r) * 7 + c] = v;
            }
    return im;
}

// Pixels of 2 m with the upper-left corner at (5500000, 6100006), so the 3 rows of OutputImage
// reach down to 6100000.
std::unique_ptr<TRepPointBlock> OutputBlock() {
    auto block = std::make_unique<TRepPointBlock>();
    *block = TRepPointBlock{};
    const double coef[6] = {2.0, 0.0, 5500000.0, 0.0, -2.0, 6100006.0};
    for (int i = 0; i < 6; ++i) block->CoefLin[i] = coef[i];
    block->GeoFlag = '1';
    return block;
}

TEST(SaveTransformed, TiffAndBmpReopenWithTheirAlpha) {
    QTemporaryDir dir;
    QSolveM writer;
    auto block = OutputBlock();
    const struct {
        const char* name;
        const char* file;
        int colorSpace;
        const char* info;  // what gdalinfo must say
    } cases[] = {
        {"RgbTiff", "rgb.tif", kImRGB, "Band 4 Block=7x3 Type=Byte, ColorInterp=Alpha"},
        {"GreyTiff", "grey.TIF", kImGray, "Band 2 Block=7x3 Type=Byte, ColorInterp=Alpha"},
        {"BilevelTiff", "bilevel.tif", kImBinary, "NBITS=1"},
        {"RgbBmp", "rgb.bmp", kImRGB, nullptr},
        {"GreyBmp", "grey.BMP", kImGray, "ColorInterp=Palette"},
        {"BilevelBmp", "bilevel.bmp", kImBinary, "ColorInterp=Palette"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto im = OutputImage(k.colorSpace);
        const QString path = dir.filePath(QString::fromLatin1(k.file));
        ASSERT_EQ(writer.SaveTransformed(*im, path, *block), 1);
        // Both companion files take the output's name up to its last dot, whatever the case of the
        // extension.
        const QString base = path.left(path.lastIndexOf('.'));
        EXPECT_EQ(ReadBytes(base + ".itt").size(), size_t(kRefBlockSize));
        EXPECT_EQ(ReadAll(base + ".tfw"), WorldFileText(block->CoefLin));
        EXPECT_TRUE(QDir(dir.path()).entryList({"*~"}).isEmpty()) << "no temporary file is left";
        if (k.info) {
            EXPECT_TRUE(GdalInfo(path).contains(QString::fromLatin1(k.info))) << GdalInfo(path).toStdString(); }

        TRastrImage loader;
        ASSERT_EQ(loader.Load(path), 1);
        const ImImage* back = loader.ImImagePtr();
        EXPECT_EQ(back->color_space, k.colorSpace);
        // TIFF keeps the alpha plane in all three colour spaces, BMP only with RGB. A grey or
        // bilevel BMP is expected to come back without it.
        const bool keepsAlpha = std::string(k.file).find(".tif") != std::string::npos ||
                                std::string(k.file).find(".TIF") != std::string::npos ||
                                k.colorSpace == kImRGB;
        EXPECT_EQ(back->has_alpha > 0, keepsAlpha);
        const int colourPlanes = im->ColorPlanes();
        for (int p = 0; p < back->PlaneCount(); ++p) {
            // Colour planes are compared with the plane of the same index, and an alpha plane read
            // back with the last plane of the source. The loop runs over the planes that came
            // back, so a dropped alpha is not looked for.
            const int from = p < colourPlanes ? p : im->PlaneCount() - 1;
            for (size_t i = 0; i < im->PlaneSize(); ++i) {
                // Bilevel colour samples are compared only as zero or not zero, so the value that
                // stands for a set pixel may differ after loading. Alpha is compared exactly.
                const uint8_t want = k.colorSpace == kImBinary && p < colourPlanes
                                         ? (im->Plane(from)[i] ? 1 : 0)
                                         : im->Plane(from)[i];
                const uint8_t got = k.colorSpace == kImBinary && p < colourPlanes
                                        ? (back->Plane(p)[i] ? 1 : 0)
                                        : back->Plane(p)[i];
                ASSERT_EQ(got, want) << "plane " << p << " sample " << i;
            }
        }
    }
}

TEST(SaveTransformed, GdalPlacesOurWorldFileHalfAPixelOff) {
    QTemporaryDir dir;
    QSolveM writer;
    auto block = OutputBlock();
    auto im = OutputImage(kImRGB);
    const QString path = dir.filePath("placed.tif");
    ASSERT_EQ(writer.SaveTransformed(*im, path, *block), 1);
    // An empty answer is taken to mean that the tool is absent. The save itself has been checked
    // by then, so only the comparison of the origin is skipped.
    const QString info = GdalInfo(path);
    if (info.isEmpty()) GTEST_SKIP() << "gdalinfo is not installed";
    // Our C, F are the image's own corner; GDAL takes them for the centre of the first
    // pixel, so it puts the corner half a pixel (1 m) up and to the left.
    const QRegularExpression origin(QStringLiteral("Origin = \\(([-0-9.]+),([-0-9.]+)\\)"));
    const auto m = origin.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_DOUBLE_EQ(m.captured(1).toDouble(), 5500000.0 - 1.0);
    EXPECT_DOUBLE_EQ(m.captured(2).toDouble(), 6100006.0 + 1.0);
}

TEST(SaveTransformed, FailuresWriteNothing) {
    QTemporaryDir dir;
    QSolveM writer;
    auto block = OutputBlock();
    auto im = OutputImage(kImRGB);
    // The output format is chosen by the extension, and "tiff" is refused although "tif" is
    // accepted. The refusal has to come before the companion files are written, or the folder
    // would not stay empty.
    for (const char* file : {"out.jpg", "out.png", "out.tiff", "noextension"}) {
        SCOPED_TRACE(file);
        const QString path = dir.filePath(QString::fromLatin1(file));
        EXPECT_EQ(writer.SaveTransformed(*im, path, *block), -1);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no image, no .itt, no .tfw";
    // A folder that does not exist: nothing is written.
    EXPECT_EQ(writer.SaveTransformed(*im, dir.filePath("none/out.tif"), *block), -1);
}

TEST(SaveTransformed, OlderFilesAreReplaced) {
    QTemporaryDir dir;
    QSolveM writer;
    auto block = OutputBlock();
    auto im = OutputImage(kImGray);
    const QString path = dir.filePath("again.bmp");
    // The old files are filled with other content on purpose. The new world file has 86 bytes, so
    // if the old 500 were overwritten without being cut, the rest of the x's would break the
    // comparison.
    WriteText(dir.filePath("again.tfw"), QByteArray(500, 'x'));
    WriteText(dir.filePath("again.itt"), QByteArray(9000, 'x'));
    WriteText(path, QByteArray(100000, 'x'));
    ASSERT_EQ(writer.SaveTransformed(*im, path, *block), 1);
    EXPECT_EQ(ReadAll(dir.filePath("again.tfw")), WorldFileText(block->CoefLin));
    EXPECT_EQ(ReadAll(dir.filePath("again.itt")).size(), kRefBlockSize);
    TRastrImage loader;
    EXPECT_EQ(loader.Load(path), 1);
}

}  // namespace

}  // namespace test_worldfile_cases

// The imaging layer and the loader: files written by GDAL's own drivers read into the
// bottom-up planes and the top-first display image, and the refusals with their codes.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cpl_string.h>
#include <gdal.h>

#include "imfixtures.h"
#include "raster/imimage.h"
#include "raster/trastrimage.h"

namespace test_imaging_cases {

namespace {

// Writes small rasters with GDAL, loads them through TRastrImage and checks the two results it
// holds: the QImage for display and the ImImage planes. LoadCases pairs a GdalFixture with the
// expected return code, colour space and sample type. The fixture's sample function produces the
// file and also, through Expected or this checker pattern, the pixels looked for. The two results
// run in opposite row directions, so the comparisons read plane row h - 1 - r for display row r.
// The later tests cover refusals, bit packing in FillQImage, CreateQImage on its own and the
// conversion between scene and pixel points.
int Checker(int, int c, int r) {
    return (c * 3 + r) % 4 == 0 ? 1 : 0;
}

struct LoadCase {
    const char* name;
    const char* file;
    GdalFixture fixture;
    int result;
    int colorSpace;
    int dataType;
    bool exact;  // lossless: every sample is compared
};

GdalFixture Fixture(std::string driver, int bands, std::vector<std::string> options = {}) {
    GdalFixture f;
    f.driver = std::move(driver);
    f.bands = bands;
    f.options = std::move(options);
    return f;
}

std::vector<LoadCase> LoadCases() {
    std::vector<LoadCase> cases;
    cases.push_back({"RgbTiff", "rgb.tif", Fixture("GTiff", 3), 1, kImRGB, kImByte, true});
    cases.push_back({"RgbaPng", "rgba.png", Fixture("PNG", 4), 1, kImRGB, kImByte, true});
    cases.push_back({"GreyTiff", "grey.tif", Fixture("GTiff", 1), 1, kImGray, kImByte, true});
    cases.push_back(
        {"GreyAlphaTiff", "greya.tif", Fixture("GTiff", 2, {"ALPHA=YES"}), 1, kImGray, kImByte, true});
    // Ten columns do not fill whole bytes, so a one-bit row has to spill into a second, partly
    // used byte.
    GdalFixture black = Fixture("GTiff", 1, {"NBITS=1", "PHOTOMETRIC=MINISBLACK"});
    black.width = 10;
    black.sample = [](int b, int c, int r) { return uint8_t(Checker(b, c, r)); };
    cases.push_back({"BilevelMinIsBlack", "black.tif", black, 1, kImBinary, kImByte, true});
    // Copies width and samples from the black case: both files store the same numbers, and just
    // their photometric meaning differs.
    GdalFixture white = black;
    white.options = {"NBITS=1", "PHOTOMETRIC=MINISWHITE"};
    cases.push_back({"BilevelMinIsWhite", "white.tif", white, 1, kImBinary, kImByte, true});
    // The samples c % 3 stay within the three colours of the table. The file is refused with -5,
    // yet the loader still has to report kImMap.
    GdalFixture palette = Fixture("GTiff", 1);
    palette.colourTable = {0xFF0000, 0x00FF00, 0x0000FF};
    palette.sample = [](int, int c, int) { return uint8_t(c % 3); };
    cases.push_back({"Palette", "palette.tif", palette, -5, kImMap, kImByte, false});
    GdalFixture deep = Fixture("GTiff", 1);
    deep.type = "UInt16";
    cases.push_back({"SixteenBit", "deep.tif", deep, -5, kImGray, kImUShort, false});
    cases.push_back({"GreyBmp", "grey.bmp", Fixture("BMP", 1), 1, kImGray, kImByte, true});
    // Each band is flat (60, 120, 180), so JPEG has no edges to blur and the result stays within
    // the small tolerance used below.
    GdalFixture jpeg = Fixture("JPEG", 3, {"QUALITY=100"});
    jpeg.width = 16;
    jpeg.height = 16;
    jpeg.sample = [](int b, int, int) { return uint8_t(60 + 60 * b); };
    cases.push_back({"Jpeg", "photo.jpg", jpeg, 1, kImRGB, kImByte, false});
    return cases;
}

// The display pixel a sample set stands for.
QRgb Expected(const LoadCase& k, int c, int r) {
    const GdalFixture& f = k.fixture;
    // A grey sample is repeated in red, green and blue. With two bands the second one is alpha;
    // with one band the pixel is opaque.
    if (k.colorSpace == kImGray) {
        const int v = f.sample(0, c, r);
        const int a = f.bands == 2 ? f.sample(1, c, r) : 255;
        return qRgba(v, v, v, a);
    }
    const int a = f.bands == 4 ? f.sample(3, c, r) : 255;
    return qRgba(f.sample(0, c, r), f.sample(1, c, r), f.sample(2, c, r), a);
}

// The directory outlives the loop, and each case has its own file name and a new loader, so no
// state carries over from one case to the next.
TEST(ImageLoader, FilesOfEveryKind) {
    QTemporaryDir dir;
    for (const LoadCase& k : LoadCases()) {
        SCOPED_TRACE(k.name);
        const QString path = dir.filePath(QString::fromLatin1(k.file));
        ASSERT_TRUE(WriteGdalFixture(path, k.fixture));
        TRastrImage loader;
        ASSERT_EQ(loader.Load(path), k.result);
        // The mask keeps the low byte, so flag bits above it do not disturb the comparison of the
        // colour space.
        EXPECT_EQ(loader.colorSpace & 0xFF, k.colorSpace);
        EXPECT_EQ(loader.dataType, k.dataType);
        // A refused file still reports its colour space and type, checked just above, but leaves
        // both pointers null. Going on from here would dereference them.
        if (k.result < 0) {
            EXPECT_EQ(loader.Image(), nullptr);
            EXPECT_EQ(loader.ImImagePtr(), nullptr);
            continue;
        }
        const QImage* image = loader.Image();
        const ImImage* im = loader.ImImagePtr();
        ASSERT_TRUE(image && im);
        const int w = k.fixture.width, h = k.fixture.height;
        ASSERT_EQ(image->width(), w);
        ASSERT_EQ(image->height(), h);
        EXPECT_EQ(im->color_space & kImTopDown, 0);
        EXPECT_EQ(im->has_alpha > 0, k.fixture.bands == 2 || k.fixture.bands == 4);
        if (k.colorSpace == kImBinary) {
            // The inversion applies to MINISWHITE. At column 0, row 0 Checker gives 1, which is
            // white in black.tif and black in white.tif.
            ASSERT_EQ(image->format(), QImage::Format_Mono);
            // White is the non-zero sample: in a MINISWHITE file that is the stored 0.
            const bool invert = std::string(k.name) == "BilevelMinIsWhite";
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    const bool white = (Checker(0, c, r) != 0) != invert;
                    const uchar* line = image->constScanLine(r);
                    // Pixel c is bit 7 - c % 8 of byte c / 8: column 9 is bit 6 of byte 1.
                    EXPECT_EQ(((line[c / 8] >> (7 - c % 8)) & 1) != 0, white) << c << "," << r;
                    // With h = 4, display row 0 is compared with plane row 3. The cast to size_t
                    // comes first, so the index is computed in that type and not in int.
                    EXPECT_EQ(im->Plane(0)[size_t(h - 1 - r) * w + c] != 0, white) << "planes are bottom-up";
                }
            continue;
        }
        ASSERT_EQ(image->format(), QImage::Format_ARGB32);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const QRgb want = Expected(k, c, r);
                const QRgb got = image->pixel(c, r);
                // Plane 0 is compared directly, which settles the row order; the other bands are
                // checked through the colour and alpha of the display pixel.
                if (k.exact) {
                    ASSERT_EQ(got, want) << c << "," << r;
                    ASSERT_EQ(im->Plane(0)[size_t(h - 1 - r) * w + c], k.fixture.sample(0, c, r))
                        << "planes are bottom-up";
                } else {
                    EXPECT_NEAR(qRed(got), qRed(want), 3);
                    EXPECT_NEAR(qGreen(got), qGreen(want), 3);
                    EXPECT_NEAR(qBlue(got), qBlue(want), 3);
                    EXPECT_EQ(qAlpha(got), 255);
                }
            }
    }
}

TEST(ImageLoader, FilesThatDoNotRead) {
    QTemporaryDir dir;
    // A TIFF cut in the middle of its pixels opens and does not read.
    GdalFixture big = Fixture("GTiff", 3);
    // 256 x 256 x 3 is 196,608 bytes of samples, so halving the file lands well inside the pixel
    // data.
    big.width = 256;
    big.height = 256;
    const QString cut = dir.filePath("cut.tif");
    ASSERT_TRUE(WriteGdalFixture(cut, big));
    {
        // The inner block closes the file, so the shortened length is on disk before the loader
        // opens it.
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    // A sparse TIFF larger than any image we hold: refused by size before any allocation.
    GdalFixture huge = Fixture("GTiff", 1, {"SPARSE_OK=TRUE", "TILED=YES", "COMPRESS=DEFLATE"});
    // 50,000 x 50,000 is 2,500,000,000 samples, more than a signed 32-bit integer can count.
    huge.width = 50000;
    huge.height = 50000;
    huge.sample = [](int, int, int) { return uint8_t(0); };
    const QString hugePath = dir.filePath("huge.tif");
    {
        // Only the first line is filled; the rest stays sparse.
        GDALAllRegister();
        GDALDriverH drv = GDALGetDriverByName("GTiff");
        char** o = nullptr;
        // CSLAddString may move the list, so its result has to be assigned back. SPARSE_OK lets
        // the driver leave out unwritten blocks, which keeps this file small.
        o = CSLAddString(o, "SPARSE_OK=TRUE");
        o = CSLAddString(o, "TILED=YES");
        GDALDatasetH ds =
            GDALCreate(drv, QFile::encodeName(hugePath).constData(), huge.width, huge.height, 1, GDT_Byte, o);
        // GDALCreate does not take over the option list; the caller frees it.
        CSLDestroy(o);
        ASSERT_NE(ds, nullptr);
        // Closing the dataset writes the header out; without it the loader could find an
        // incomplete file.
        GDALClose(ds);
    }
    const QString text = dir.filePath("text.tif");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image at all\n");
    }
    // The codes tell the stages apart: -1 when nothing could be opened as an image, -4 for the
    // size, -6 when an opened file fails while its pixels are read.
    const struct {
        const char* name;
        QString path;
        int result;
    } cases[] = {
        {"Truncated", cut, -6},     {"Missing", dir.filePath("missing.tif"), -1},
        {"Folder", dir.path(), -1}, {"NoImage", text, -1},
        {"TooBig", hugePath, -4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TRastrImage loader;
        EXPECT_EQ(loader.Load(k.path), k.result);
        EXPECT_EQ(loader.Image(), nullptr);
        EXPECT_EQ(loader.ImImagePtr(), nullptr);
    }
}

// Columns 0 and 8 are each the first pixel of a byte, so both bytes become 0x80. The expected
// values also need the samples not set here to be 0 and the six padding bits of the second byte to
// stay clear.
TEST(ImageLoader, BilevelRowsFillWholeBytesMostSignificantBitFirst) {
    auto im = ImImageCreate(10, 1, kImBinary);
    ASSERT_TRUE(im);
    im->Plane(0)[0] = 1;
    im->Plane(0)[8] = 7;  // any non-zero sample is white
    im->Plane(0)[9] = 0;
    TRastrImage loader;
    ASSERT_EQ(loader.FillQImage(*im), 1);
    const uchar* line = loader.Image()->constScanLine(0);
    EXPECT_EQ(line[0], 0x80);
    EXPECT_EQ(line[1], 0x80);
}

// Colour space and type are recorded even when the call is refused. 70,000 x 70,000 is
// 4,900,000,000 pixels, refused with -4 although RGB bytes are accepted at 3 x 2.
TEST(ImageLoader, CreateQImageRefusals) {
    const struct {
        const char* name;
        int w, h, cs, type, result;
    } cases[] = {
        {"Rgb", 3, 2, kImRGB, kImByte, 1},
        {"Grey", 3, 2, kImGray, kImByte, 1},
        {"Bilevel", 3, 2, kImBinary, kImByte, 1},
        {"Palette", 3, 2, kImMap, kImByte, -5},
        {"Float", 3, 2, kImRGB, kImFloat, -5},
        {"Unknown", 3, 2, 7, kImByte, -5},
        {"TooBig", 70000, 70000, kImRGB, kImByte, -4},
    };
    for (const auto& k : cases) {
        TRastrImage loader;
        EXPECT_EQ(loader.CreateQImage(k.w, k.h, k.cs, k.type), k.result) << k.name;
        EXPECT_EQ(loader.colorSpace, k.cs) << k.name;
        EXPECT_EQ(loader.dataType, k.type) << k.name;
    }
}

// A pixel is the scene point divided by the scale. Top-down images also mirror the row: 40 / 2 =
// 20 becomes 50 - 1 - 20 = 29, and the way back gives (49 - 29) * 2 = 40.
TEST(ImageConversions, SceneAndPixel) {
    auto im = ImImageCreate(100, 50, kImRGB);
    ASSERT_TRUE(im);
    const struct {
        const char* name;
        bool topDown;
        double scale;
        QPointF scene, pixel;
    } cases[] = {
        {"ScaleTwo", false, 2.0, {100, 40}, {50, 20}},
        {"ScaleOne", false, 1.0, {7, 9}, {7, 9}},
        {"TopDownMirrorsRows", true, 2.0, {100, 40}, {50, 29}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        im->color_space = kImRGB | (k.topDown ? kImTopDown : 0);
        // Starts at a value no case expects, so a conversion that wrote nothing would show.
        QPointF pixel(-1, -1);
        ImageSceneToPixel(*im, k.scene, pixel, k.scale);
        EXPECT_EQ(pixel, k.pixel);
        QPointF back;
        ImagePixelToScene(*im, pixel, back, k.scale);
        EXPECT_EQ(back, k.scene);
    }
    im->color_space = kImRGB;
    // The scale is a divisor: zero, a value as small as 1e-13 and a negative one are refused
    // without touching the output.
    for (double scale : {0.0, 1e-13, -1.0}) {
        QPointF pixel(0, 0);
        ImageSceneToPixel(*im, QPointF(100, 40), pixel, scale);
        EXPECT_EQ(pixel, QPointF(0, 0)) << "scale " << scale << " leaves the caller's point";
    }
}

}  // namespace

}  // namespace test_imaging_cases

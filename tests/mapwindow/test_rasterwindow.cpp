// Raster windows and geo-referenced overlays: an image opened in its own pixels, photos
// and raster maps laid over a map by their world or transform files, the failure
// messages in each one's words, and the reference markers of a raster window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QTextEdit>
#include <cmath>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "mapwindowtest.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "overlaytest.h"
#include "raster/imimage.h"
#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "support/fittedreference.h"
#include "support/scriptedprompter.h"

namespace test_rasterwindow_cases {

namespace {

using ovtest::OverlayWindow;

// A W x H RGB image: red rising to the right, blue down; one key-colour pixel at (1, 1).
std::shared_ptr<ImImage> Picture(int w, int h) {
    auto im = ImImageCreate(w, h, kImRGB);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Row r of the picture goes to plane row h - 1 - r. In a 10 x 5 picture the key pixel
            // at column 1, row 1 lands at (5 - 1 - 1) * 10 + 1 = 31.
            const size_t at = size_t(h - 1 - r) * size_t(w) + size_t(c);  // planes are bottom-up
            const bool key = c == 1 && r == 1;
            // The cast keeps the low byte, so red rises only up to column 25 (250) and starts
            // again at column 26, where 260 becomes 4. The tests compare colours in columns 1 to
            // 3, clear of the wrap.
            im->Plane(0)[at] = key ? 150 : uint8_t(10 * c);
            im->Plane(1)[at] = key ? 50 : 100;
            im->Plane(2)[at] = key ? 255 : uint8_t(10 * r);
        }
    return im;
}

// Each test passes a tag of its own, so a world file written by one test does not lie beside the
// images of another.
QString Folder(const char* tag) {
    return QString::fromStdString(mwtest::ScratchFolder(tag));
}

// The part after the last dot, in upper case, picks the writer: "photo.TIF" and "a.b.tif" both
// hold the Picture pattern, while other suffixes get a plain colour without a key pixel. A failed
// ASSERT here leaves only this helper; the calling test goes on with its next line.
void WriteImage(const QString& path, int w = 10, int h = 5) {
    const QString suffix = path.section('.', -1).toUpper();
    if (suffix == "TIF" || suffix == "BMP") {
        ASSERT_EQ(ImFileSave(path, suffix == "TIF" ? "TIFF" : "BMP", *Picture(w, h)), 1);
    } else {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(60, 120, 180));
        ASSERT_TRUE(image.save(path));
    }
}

// The bytes go out unchanged, line ends included. The file is closed when f goes out of scope, so
// the text is on disk before the caller opens a window on it.
void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A world file putting a 10 x 5 image with 10 m pixels at easting 1000 m from the axial
// meridian of 27 degrees (zone 5) and northing 30000 m at its upper-left corner.
const QByteArray kWorld =
    "  10.000000000000\r\n  0.0\r\n  0.0\r\n -10.000000000000\r\n  5501000.000000\r\n  30000.000000\r\n";

// The texts of the window's error-message dialogs, blanks collapsed as the dialog shows
// them.
QStringList ErrorTexts(MapChild& view) {
    // The search covers all descendants of the view. Since the texts come back with blanks
    // collapsed, the tests pass their expected text through simplified() before comparing.
    QStringList texts;
    for (QErrorMessage* m : view.findChildren<QErrorMessage*>())
        if (auto* edit = m->findChild<QTextEdit*>()) texts << edit->toPlainText();
    return texts;
}

// A newly opened raster is expected at the end of the list. The answer is null for an empty list
// and also when the last map is of another type, so callers assert it before use.
TImMap* LastRaster(MapChild& view) {
    QAdminMaps* maps = view.adminMaps;
    return maps->Count() ? dynamic_cast<TImMap*>(maps->GetMap(maps->Count() - 1)) : nullptr;
}

TEST(RasterWindow, ShowsTheImageInItsOwnPixels) {
    const QString dir = Folder("rw_open");
    const QString file = dir + "/sheet.tif";
    WriteImage(file, 30, 20);
    mwtest::Window w;
    MapChild& v = *w.view;
    ASSERT_TRUE(v.OpenRastrForBinding(file, w.store.get()));
    ASSERT_EQ(v.adminMaps->Count(), 1);
    TImMap* map = LastRaster(v);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Type, kObjRaster);
    EXPECT_EQ(QFile::decodeName(map->GetFileName().c_str()), file);
    EXPECT_EQ(map->Order, 0);
    EXPECT_EQ(map->Visible, 1);
    ASSERT_TRUE(map->Raster);
    EXPECT_EQ(map->Raster->width, 30);
    // Elements 6 and 7 hold the far corner of the picture, here simply its width and height in
    // pixels.
    EXPECT_EQ(map->Corners[6], 30.0);
    EXPECT_EQ(map->Corners[7], 20.0);
    const TParamMap& p = *map->Param;
    EXPECT_TRUE(p.Flags & kParamMainMap);
    EXPECT_TRUE(p.Flags & kParamActiveMap);
    EXPECT_EQ(p.Extent.x2, 30.0);
    EXPECT_EQ(p.ScreenRect.y2, 20.0);
    EXPECT_EQ(p.VisibleRect.y2, 20.0);
    // One picture pixel is one map unit and one scene unit, which is why the extent, the screen
    // rectangle and the scene rectangle all come out as 30 x 20.
    EXPECT_EQ(p.PixelsPerUnit, 1.0);
    EXPECT_EQ(v.scene->sceneRect(), QRectF(0, 0, 30, 20));
    EXPECT_EQ(v.adminMaps->GetActiveRasterMap(), map);
    const TImage* image = v.adminMaps->GetImageOfMap(map);
    ASSERT_TRUE(image && image->image);
    EXPECT_EQ(image->rect, QRectF(0, 0, 30, 20));
    // The display image's top row is the picture's top row.
    EXPECT_EQ(image->image->pixel(3, 0), qRgb(30, 100, 0));
    // Blue in row 19 is 10 * 19 = 190 and in row 0 it is 0, so a picture turned upside down would
    // fail both checks.
    EXPECT_EQ(image->image->pixel(3, 19), qRgb(30, 100, 190));
}

// Files that do not load, in the raster window's and in an overlay's words.
TEST(RasterWindow, LoadFailuresInEachOnesWords) {
    const QString dir = Folder("rw_fail");
    // A palette BMP as Qt writes it (an 8-bit colour table that is no grey ramp).
    QImage palette(4, 4, QImage::Format_Indexed8);
    // Only index 1, green, is used by the pixels; the table itself is what makes the format one
    // that is refused.
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0)});
    palette.fill(1);
    ASSERT_TRUE(palette.save(dir + "/palette.bmp"));
    // One of our own BMPs, cut in its pixels.
    WriteImage(dir + "/cut.bmp", 40, 40);
    QFile cut(dir + "/cut.bmp");
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Taking 100 bytes off the end leaves the header whole. The format and size can still be read,
    // and the failure comes only when the pixels are loaded, which has its own message.
    ASSERT_TRUE(cut.resize(cut.size() - 100));
    cut.close();
    // A BMP header claiming more pixels than any image we hold.
    WriteImage(dir + "/huge.bmp", 2, 2);
    QFile huge(dir + "/huge.bmp");
    // ReadWrite keeps the rest of the file; WriteOnly alone would empty it and leave eight bytes
    // instead of a BMP.
    ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
    // In a BMP the width is stored at byte 18 and the height at byte 22, each as four bytes with
    // the lowest first. 50 C3 00 00 therefore reads as 0xC350 = 50000, and the product of
    // 2,500,000,000 pixels is more than a signed 32-bit number holds.
    huge.seek(18);
    const char size[8] = {'\x50', '\xC3', 0, 0, '\x50', '\xC3', 0, 0};  // 50000 x 50000
    huge.write(size, 8);
    huge.close();

    // The two columns of texts differ only for the image that is too big; the other failures are
    // told in the same words by both ways of loading.
    const struct {
        const char* name;
        QString file;
        const char* window;
        const char* overlay;
    } cases[] = {
        {"Missing", dir + "/none.tif", "Ошибка открытия файла растрового изображения",
         "Ошибка открытия файла растрового изображения"},
        {"TooBig", dir + "/huge.bmp", "Растровое изображение слишком велико", "Изображение слишком велико"},
        {"Palette", dir + "/palette.bmp", "Ошибка при определении  формата изображения",
         "Ошибка при определении  формата изображения"},
        {"Cut", dir + "/cut.bmp", "Ошибка загрузки изображения", "Ошибка загрузки изображения"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // One prompter serves both windows, so its list keeps the order of the calls: entry 0 from
        // the raster window, 1 from LoadGeoImage, 2 from LoadGeoRastr.
        TScriptedPrompter prompter;
        mwtest::Window w;
        w.view->prompter = &prompter;
        EXPECT_FALSE(w.view->OpenRastrForBinding(k.file, w.store.get()));
        EXPECT_EQ(w.view->adminMaps->Count(), 0);
        OverlayWindow o;
        o.v().prompter = &prompter;
        o.v().LoadGeoImage(k.file);
        o.v().LoadGeoRastr(k.file);
        // The overlay window starts with its one vector map, so a count of 1 means that neither
        // load added a raster.
        EXPECT_EQ(o.v().adminMaps->Count(), 1) << "nothing added";
        ASSERT_EQ(prompter.shown.size(), 3u);
        const QString tail = QStringLiteral("\n %1:").arg(k.file);
        EXPECT_EQ(prompter.shown[0].title, QString("ТЕРВАН"));
        EXPECT_EQ(prompter.shown[0].text, QString::fromUtf8(k.window) + tail);
        EXPECT_EQ(prompter.shown[1].text, QString::fromUtf8(k.overlay) + tail);
        EXPECT_EQ(prompter.shown[2].text, QString::fromUtf8(k.overlay) + tail);
        for (const auto& s : prompter.shown) EXPECT_EQ(s.icon, TUserPrompter::Icon::Warning);
    }
}

TEST(GeoOverlay, PlacedByItsWorldFile) {
    const QString dir = Folder("ov_place");
    WriteImage(dir + "/photo.TIF");
    // The image is 10 columns by 5 rows of 10 m, that is 100 m wide and 50 m high. From the
    // upper-left corner (1000, 30000) it reaches east to 1100 and south to 29950, the bounds
    // checked below.
    WriteText(dir + "/photo.tfw", kWorld);
    TScriptedPrompter prompter;
    OverlayWindow o(0, 0, 40000, 40000);
    o.v().prompter = &prompter;
    o.v().LoadGeoImage(dir + "/photo.TIF");
    EXPECT_TRUE(prompter.shown.empty()) << "found without asking";
    ASSERT_EQ(o.v().adminMaps->Count(), 2);
    TImMap* map = LastRaster(o.v());
    ASSERT_TRUE(map);
    const TParamMap& p = *map->Param;
    // An overlay must leave the main and active roles with the vector map it lies on, so neither
    // bit may be set.
    EXPECT_FALSE(p.Flags & (kParamMainMap | kParamActiveMap));
    // Lower-left (29950, 1000) and upper-right (30000, 1100) come back through the
    // geodetic corners within the projection's centimetres.
    EXPECT_NEAR(map->Bounds.x1, 1000.0, 0.05);
    EXPECT_NEAR(map->Bounds.y1, 29950.0, 0.05);
    EXPECT_NEAR(map->Bounds.x2, 1100.0, 0.05);
    EXPECT_NEAR(map->Bounds.y2, 30000.0, 0.05);
    EXPECT_NEAR(p.Extent.x2, 1100.0, 0.05);
    // Corners (latitude, longitude): lower-left, upper-left, lower-right, upper-right.
    const double* c = map->TMap::Corners;
    // Even elements are latitudes and odd ones longitudes. The lower corners share a latitude, the
    // left corners a longitude, and so on: the frame is an exact rectangle in degrees, hence
    // EXPECT_EQ and not a tolerance.
    EXPECT_EQ(c[0], c[4]);
    EXPECT_EQ(c[2], c[6]);
    EXPECT_EQ(c[1], c[3]);
    EXPECT_EQ(c[5], c[7]);
    EXPECT_LT(c[0], c[2]);
    EXPECT_LT(c[1], c[5]);
    // So near the equator 1000 m is about 0.009 degrees of longitude, well inside the tolerance
    // around the axial meridian.
    EXPECT_NEAR(c[1], 27.0, 0.1);
    const TImage* image = o.v().adminMaps->GetImageOfMap(map);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rect, o.v().GetMapSceneRect(map));
    EXPECT_EQ(image->sceneExtent, image->rect);
    // A photo is shown as loaded: the key colour stays.
    EXPECT_EQ(qAlpha(image->image->pixel(1, 1)), 255);
}

TEST(GeoOverlay, WorldFileNames) {
    const QString dir = Folder("ov_names");
    const struct {
        const char* name;
        const char* image;
        bool photo;
        const char* world;  // the file that places it; null: the dialog is shown
    } cases[] = {
        {"PhotoTif", "photo.TIF", true, "photo.tfw"},   {"PhotoBmp", "map.bmp", true, "map.bpw"},
        {"PhotoJpg", "photo.jpg", true, nullptr},       {"RasterJpg", "rmap.jpg", false, "rmap.tfw"},
        {"RasterBmp", "rmap2.bmp", false, "rmap2.bpw"}, {"SeveralDots", "a.b.tif", false, "a.b.tfw"},
    };
    // The cases share one folder and run in order. When PhotoJpg runs, the photo.tfw of PhotoTif
    // still lies there, and the dialog must appear all the same: a JPG photo does not take a .tfw
    // by itself, while a JPG raster map does.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WriteImage(dir + "/" + k.image);
        // The world file has a lower-case suffix even beside photo.TIF, and only the last suffix
        // is replaced: a.b.tif goes with a.b.tfw.
        if (k.world) WriteText(dir + "/" + k.world, kWorld);
        // No file name is queued, so a dialog that does appear comes back as cancelled.
        TScriptedPrompter prompter;
        OverlayWindow o;
        o.v().prompter = &prompter;
        const QString file = dir + "/" + k.image;
        if (k.photo)
            o.v().LoadGeoImage(file);
        else
            o.v().LoadGeoRastr(file);
        if (k.world) {
            EXPECT_TRUE(prompter.shown.empty());
            EXPECT_EQ(o.v().adminMaps->Count(), 2);
            continue;
        }
        // The photo's world-file name has no extension; cancelling the dialog names it.
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].title, QString("Открыть файл"));
        EXPECT_EQ(o.v().adminMaps->Count(), 1);
        const QStringList errors = ErrorTexts(o.v());
        ASSERT_EQ(errors.size(), 1);
        // Only the start is compared, so whatever the message says after the file name is left
        // open.
        EXPECT_TRUE(
            errors[0].startsWith(QString("Не найден файл параметров  %1:").arg(dir + "/photo").simplified()))
            << errors[0].toStdString();
    }
}

TEST(GeoOverlay, FilesChosenInTheDialog) {
    const QString dir = Folder("ov_choose");
    // A JPG photo has no world file found for it, so each load below reaches the dialog and takes
    // the name queued there.
    WriteImage(dir + "/photo.jpg");
    // The upper-case suffix is deliberate: the choice of reader must not depend on letter case.
    WriteText(dir + "/good.TFW", kWorld);
    // Four values instead of six: the position of the corner is absent.
    WriteText(dir + "/short.tfw", "10\n0\n0\n-10\n");
    // The contents are the same as in good.TFW, so the refusal of this file can come only from its
    // suffix.
    WriteText(dir + "/other.bpw", kWorld);
    // A transform file whose corners 0 and 2 are in degrees.
    auto block = std::make_unique<TRepPointBlock>();
    *block = TRepPointBlock{};
    block->GeoFlag = '1';
    // X is the longitude and Y the latitude. Corners 1 and 3 stay zero, as the two opposite
    // corners are enough to place the image.
    block->DstX[0] = 27.01;
    block->DstY[0] = 0.27;
    block->DstX[2] = 27.02;
    block->DstY[2] = 0.28;
    std::vector<unsigned char> bytes(kRefBlockSize);
    EncodeRepPointBlock(*block, bytes.data());
    WriteText(dir + "/placed.itt",
              QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));

    const struct {
        const char* name;
        const char* chosen;
        bool placed;
        const char* error;  // start of the error-message text, %1 the chosen file
    } cases[] = {
        {"WorldFile", "good.TFW", true, nullptr},
        {"TransformFile", "placed.itt", true, nullptr},
        {"BpwIsNotRead", "other.bpw", false, "Не удалось загрузить файл параметров  %1:"},
        {"ShortWorldFile", "short.tfw", false, "Не удалось загрузить файл параметров  %1:"},
        {"MissingWorldFile", "gone.tfw", false, "Не удалось загрузить файл параметров  %1:"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TScriptedPrompter prompter;
        const QString chosen = dir + "/" + k.chosen;
        // The scripted prompter answers the file dialog with this name. It is queued even for
        // gone.tfw, which is never written, to cover a file that cannot be opened.
        prompter.names.push_back(chosen);
        OverlayWindow o(0, 0, 40000, 40000);
        o.v().prompter = &prompter;
        o.v().LoadGeoImage(dir + "/photo.jpg");
        EXPECT_EQ(o.v().adminMaps->Count(), k.placed ? 2 : 1);
        const QStringList errors = ErrorTexts(o.v());
        if (k.error) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].startsWith(QString(k.error).arg(chosen).simplified()))
                << errors[0].toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty());
        }
    }
    // Placed by the transform file: its corners in degrees.
    TScriptedPrompter prompter;
    prompter.names.push_back(dir + "/placed.itt");
    OverlayWindow o;
    o.v().prompter = &prompter;
    o.v().LoadGeoImage(dir + "/photo.jpg");
    TImMap* map = LastRaster(o.v());
    ASSERT_TRUE(map);
    // Block corner 0 becomes the lower-left pair in elements 0 and 1, and block corner 2 the
    // upper-right pair in 6 and 7, each with latitude first: (27.01, 0.27) arrives as 0.27, 27.01.
    // The degrees are taken over directly, so the comparison is far tighter than the 0.05 m
    // allowed for a world file.
    EXPECT_DOUBLE_EQ(map->TMap::Corners[0], 0.27);
    EXPECT_DOUBLE_EQ(map->TMap::Corners[1], 27.01);
    EXPECT_DOUBLE_EQ(map->TMap::Corners[6], 0.28);
    EXPECT_DOUBLE_EQ(map->TMap::Corners[7], 27.02);
}

TEST(GeoOverlay, AShortWorldFileBesideTheImageIsRefused) {
    const QString dir = Folder("ov_short");
    WriteImage(dir + "/photo.tif");
    // Five of the six values are there; the northing is absent. The file is found by its name
    // beside the image, so the error names that file and not one chosen in a dialog.
    WriteText(dir + "/photo.tfw", "10\n0\n0\n-10\n5501000\n");
    TScriptedPrompter prompter;
    OverlayWindow o;
    o.v().prompter = &prompter;
    o.v().LoadGeoImage(dir + "/photo.tif");
    EXPECT_EQ(o.v().adminMaps->Count(), 1);
    const QStringList errors = ErrorTexts(o.v());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(
        QString("Не удалось загрузить файл параметров  %1:").arg(dir + "/photo.tfw").simplified()));
}

TEST(GeoOverlay, RasterMapKeyColourIsTransparent) {
    const QString dir = Folder("ov_key");
    WriteImage(dir + "/rmap.tif");
    WriteText(dir + "/rmap.tfw", kWorld);
    OverlayWindow o;
    o.v().LoadGeoRastr(dir + "/rmap.tif");
    TImMap* map = LastRaster(o.v());
    ASSERT_TRUE(map);
    const QImage* image = o.v().adminMaps->GetImageOfMap(map)->image;
    // The format must carry alpha, as qAlpha of a pixel from an image without it is 255
    // everywhere.
    ASSERT_EQ(image->format(), QImage::Format_ARGB32);
    // Pixel (1, 1) has the key colour 150, 50, 255 and its neighbour is 20, 100, 10. The same
    // pixel stays opaque when the file is loaded with LoadGeoImage.
    EXPECT_EQ(qAlpha(image->pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image->pixel(2, 1)), 255);
}

TEST(GeoOverlay, NothingWithoutAMainAndActiveVectorMap) {
    const QString dir = Folder("ov_none");
    WriteImage(dir + "/photo.tif");
    // Image and world file are both good, so the state of the window is the only reason left for
    // nothing being loaded.
    WriteText(dir + "/photo.tfw", kWorld);
    TScriptedPrompter prompter;
    mwtest::Window w;
    w.view->prompter = &prompter;
    w.view->LoadGeoImage(dir + "/photo.tif");
    w.view->LoadGeoRastr(dir + "/photo.tif");
    EXPECT_EQ(w.view->adminMaps->Count(), 0);
    // A raster window has a main map but no vector map.
    ASSERT_TRUE(w.view->OpenRastrForBinding(dir + "/photo.tif", w.store.get()));
    w.view->LoadGeoImage(dir + "/photo.tif");
    EXPECT_EQ(w.view->adminMaps->Count(), 1);
    // The refusal is silent: no message box, no file dialog and no error window.
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(ErrorTexts(*w.view).isEmpty());
}

TEST(RasterWindow, ReferenceMarkersFromTheConverter) {
    const QString dir = Folder("rw_markers");
    mwtest::Window w;
    MapChild& v = *w.view;
    v.RefreshVecPointsImage(false);
    EXPECT_TRUE(v.pointOps.empty());
    EXPECT_FALSE(v.showPointOps) << "without a converter nothing changes";

    // A photo's reference file written by the fit itself.
    const QString itc = dir + "/photo.itc";
    // A fatal failure inside the helper would only return from it; the macro stops this test too,
    // before a half-written file is read.
    ASSERT_NO_FATAL_FAILURE(WriteFittedReference(itc, 100, 80, 27.0, 27.1, 27.0));
    v.coorPr = std::make_shared<QCoor_Pr>(itc);
    // The converter must have read its file before the refresh, since the markers are made from
    // the points it holds.
    ASSERT_EQ(v.coorPr->ReadRefFile(), 1);

    v.RefreshVecPointsImage(false);
    ASSERT_EQ(v.pointOps.size(), 4u);
    EXPECT_TRUE(v.showPointOps);
    // The order runs along x first, then y: marker 2 is (100, 0) and marker 3 is (0, 80). Numbers
    // start at 1, indexes at 0.
    const double corners[4][2] = {{0, 0}, {100, 0}, {0, 80}, {100, 80}};  // the image corners of the fit
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.pointOps[size_t(i)]->kind, 0);
        EXPECT_EQ(v.pointOps[size_t(i)]->number, i + 1);
        EXPECT_EQ(v.pointOps[size_t(i)]->x, corners[i][0]);
        EXPECT_EQ(v.pointOps[size_t(i)]->y, corners[i][1]);
    }
    // With true the markers are switched off although the converter is still set.
    v.RefreshVecPointsImage(true);
    EXPECT_FALSE(v.showPointOps);
}

}  // namespace

}  // namespace test_rasterwindow_cases

// Fragment images: the proposed resolution, scale and file name, image sizes at each
// resolution and scale, files written and read back, the messages, and the images at
// the nominal scale for the 3D view.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSpinBox>

#include <cerrno>
#include <cstring>

#include "documents/drawmapsto.h"
#include "documents/pagelayout.h"
#include "documents/qsavefrag.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/renderfixture.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/timmap.h"
#include "support/testapp.h"

namespace test_savefrag_cases {

namespace {

// A 1:25000 map of (0, 0)-(100, 100) metres, one metre a scene pixel, a green area over
// (20, 20)-(80, 80), in a window stack with its cached 96 dpi image.
struct FragMaps {
    // The store is declared before maps, so it is destroyed after them; the map is built on a raw
    // pointer to it.
    std::unique_ptr<TResFStore> store = fixtures::MakeRenderStore();
    QAdminMaps maps;
    explicit FragMaps(double displayScale = 25000) {
        fixtures::MemoryMap map(store.get());
        TPlane* plane = map.AddPlane("60000000");
        fixtures::ObjectSpec area;
        area.kind = '3';
        area.code = "71100000";
        area.libraryKind = 3;
        area.sign = int16_t(fixtures::kBrushWater);
        area.colour = uint8_t(fixtures::kColourGreen);
        area.aux = 2;
        area.points = {20, 20, 80, 20, 80, 80, 20, 80, 20, 20};
        map.Add(plane, area);
        map.SetView(0, 0, 100, 100, 100, 100, 25000);
        // Set after SetView, so this is the value that stands: 25000 / 100 = 250 metres in a map
        // centimetre, at one pixel a metre, gives 250. A displayScale of 24990 gives 249.9.
        map.Map().Param->PixelsPerCm = displayScale / 100.0 * map.Map().Param->PixelsPerUnit;
        auto* cache = new QImage(100, 100, QImage::Format_ARGB32);
        cache->setDotsPerMeterY(DotsPerMetre(96));
        cache->setDotsPerMeterX(DotsPerMetre(96));
        maps.InsertMap(new TImage(cache, QRectF(0, 0, 100, 100), nullptr), map.Release(), -1);
    }
};

// The dialog with its file dialog and message boxes answered by the test.
class ScriptedSaveFrag : public QSaveFrag {
public:
    using QSaveFrag::QSaveFrag;
    // An empty answer, the default, stands for a cancelled file dialog.
    QString answer;
    QStringList messages;

protected:
    QString AskFileName() override { return answer; }
    void ShowMessage(const QString& text) override { messages << text; }
};

ScriptedSaveFrag* MakeDialog(QAdminMaps& maps, const QRectF& fragment) {
    auto* d = new ScriptedSaveFrag(fragment, nullptr, &maps, nullptr);
    // The tests hold the dialog in a unique_ptr, so it must not also delete itself when closed, or
    // it would be freed twice.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    return d;
}

int CountGreen(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The margin of 40 over both red and blue leaves out white, greys and black, yet still
            // accepts a green slightly altered by JPEG compression: white fails because 255 > 295
            // is false. Fully transparent pixels are skipped whatever colour they hold.
            if (c.alpha() > 0 && c.green() > c.red() + 40 && c.green() > c.blue() + 40) ++n;
        }
    return n;
}

}  // namespace

TEST(SaveFrag, ProposesResolutionScaleAndName) {
    TestApp();
    struct Case {
        const char* name;
        double display;
        const char* scaleText;
        int count;
    } cases[] = {
        {"listed scale", 25000, "25000", 8},
        {"1:24990 is cut to a ninth entry", 24990, "24900", 9},
    };
    for (const auto& c : cases) {
        FragMaps f(c.display);
        std::unique_ptr<ScriptedSaveFrag> d(MakeDialog(f.maps, QRectF(10, 10, 50, 40)));
        // The quotient is 95.99 and is cut, not rounded, so the 96 dpi of the cached image is
        // proposed as 95. The sizes expected in the later tests are measured against this 95.
        EXPECT_EQ(d->DpiBox()->value(), 95) << c.name;  // int(3782 / 39.4)
        // 24990 is cut down to 24900, not rounded to 25000. That is not among the eight listed
        // scales, so it is added and the count becomes nine.
        EXPECT_EQ(d->ScaleBox()->currentText().toStdString(), c.scaleText) << c.name;
        EXPECT_EQ(d->ScaleBox()->count(), c.count) << c.name;
        EXPECT_TRUE(d->FileName().endsWith("/UnName.png")) << c.name;
        EXPECT_EQ(d->FragmentRect(), QRect(10, 10, 50, 40)) << c.name;
    }
}

TEST(SaveFrag, ImageSizeFollowsResolutionAndScale) {
    TestApp();
    struct Case {
        const char* name;
        int dpi;
        const char* scale;
        QSize size;
    } cases[] = {
        {"proposed dpi at the display scale", 95, "25000", QSize(60, 40)},
        {"half the scale", 95, "50000", QSize(30, 20)},
        {"twice the resolution", 190, "25000", QSize(120, 80)},
    };
    // The size is the fragment times dpi / 95 times 25000 / scale: 60 x 40 stays as it is at 95
    // and 25000, halves at 50000 and doubles at 190 dpi.
    for (const auto& c : cases) {
        FragMaps f;
        // A start of (70, 60) with width -60 and height -40 covers (10, 20)-(70, 60), so the sizes
        // below come out only if the negative sides are turned round first.
        std::unique_ptr<ScriptedSaveFrag> d(MakeDialog(f.maps, QRectF(70, 60, -60, -40)));  // dragged backwards
        d->DpiBox()->setValue(c.dpi);
        d->ScaleBox()->setCurrentText(c.scale);
        ASSERT_TRUE(d->FormImage()) << c.name;
        EXPECT_EQ(d->Image().size(), c.size) << c.name;
        EXPECT_EQ(d->Image().dotsPerMeterY(), DotsPerMetre(c.dpi)) << c.name;
        EXPECT_GT(CountGreen(d->Image()), 0) << c.name;  // the area drawn anew from the model
    }
}

TEST(SaveFrag, SavesFormatsAndReportsTheOutcome) {
    TestApp();
    fixtures::ScratchDir dir("savefrag");
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const char* suffix : {"png", "jpg", "bmp"}) {
        // A Qt build may lack the writer for a format; such a format is passed over, not failed.
        if (!writable.contains(suffix)) continue;
        FragMaps f;
        std::unique_ptr<ScriptedSaveFrag> d(MakeDialog(f.maps, QRectF(0, 0, 100, 100)));
        d->DpiBox()->setValue(300);
        d->answer = QString::fromStdString(dir.Path()) + "/frag." + suffix;
        d->on_pushButtonSave_clicked();
        ASSERT_EQ(d->messages.size(), 1) << suffix;
        EXPECT_EQ(d->messages[0], QString("Запись выполнена успешно - файл  %1:\n").arg(d->answer)) << suffix;
        QImageReader reader(d->answer);
        // The format is asked before read(), because Qt gives an empty one once the image has been
        // read. Qt names the format of a .jpg file jpeg.
        EXPECT_EQ(QString::fromLatin1(reader.format()), QString(suffix == std::string("jpg") ? "jpeg" : suffix));
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << suffix;
        EXPECT_EQ(back.size(), QSize(316, 316)) << suffix;  // round(100 x 300 / 95)
        // PNG stores whole dots per metre, so the value comes back exactly: 300 x 39.4 = 11820.
        // The other formats are not held to it.
        if (std::string(suffix) == "png") {
            EXPECT_EQ(back.dotsPerMeterX(), 11820);
        }
        EXPECT_GT(CountGreen(back), 0) << suffix;
    }
    // A folder that does not exist: the write fails and says so.
    FragMaps f;
    std::unique_ptr<ScriptedSaveFrag> d(MakeDialog(f.maps, QRectF(0, 0, 10, 10)));
    d->answer = QString::fromStdString(dir.Path()) + "/missing/frag.png";
    d->on_pushButtonSave_clicked();
    ASSERT_EQ(d->messages.size(), 1);
    // The image itself can be formed; only opening the file fails, so the message ends with the
    // system's text for ENOENT.
    EXPECT_EQ(d->messages[0], QString("Запись не выполнена -  файл  %1:\n").arg(d->answer) +
                                  QString::fromLocal8Bit(std::strerror(ENOENT)));
}

TEST(SaveFrag, FailuresGiveTheMemoryMessage) {
    TestApp();
    const QString memory = "Недостаточно памяти для формирования изображения.\nУменьшите разрешение и/или масштаб";
    fixtures::ScratchDir dir("savefrag_fail");
    struct Case {
        const char* name;
        QRectF fragment;
        int dpi;
        const char* scale;
    } cases[] = {
        {"too large to allocate", QRectF(0, 0, 4000, 4000), 600, "5000"},
        {"no area", QRectF(30, 30, 0, 0), 95, "25000"},
    };
    // In the first case a side would be 4000 x 600 / 95 x 25000 / 5000, about 126316 pixels, or
    // some 64 GB at four bytes a pixel. The second fragment leaves no pixels at all. Both end in
    // the same message.
    for (const auto& c : cases) {
        FragMaps f;
        std::unique_ptr<ScriptedSaveFrag> d(MakeDialog(f.maps, c.fragment));
        d->DpiBox()->setValue(c.dpi);
        d->ScaleBox()->setCurrentText(c.scale);
        // A name is given so that a save that went on regardless would leave a file for the exists
        // check to find.
        d->answer = QString::fromStdString(dir.Path()) + "/x.png";
        d->on_pushButtonSave_clicked();
        ASSERT_EQ(d->messages.size(), 1) << c.name;
        EXPECT_EQ(d->messages[0], memory) << c.name;
        EXPECT_FALSE(QFile::exists(d->answer)) << c.name;
    }
    // Cancelling the file dialog does nothing.
    FragMaps f;
    std::unique_ptr<ScriptedSaveFrag> d(MakeDialog(f.maps, QRectF(0, 0, 10, 10)));
    d->on_pushButtonSave_clicked();
    EXPECT_TRUE(d->messages.isEmpty());
    // Without a main map nothing is formed.
    QAdminMaps empty;
    std::unique_ptr<ScriptedSaveFrag> none(MakeDialog(empty, QRectF(0, 0, 10, 10)));
    EXPECT_FALSE(none->FormImage());
}

TEST(SaveFrag, ImagesAtTheNominalScale) {
    TestApp();
    FragMaps f;
    // The default resolution of a new QImage depends on the platform, so the expected value is
    // worked out from one here and not written as a number.
    const int d0 = int(QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterY() / 39.4);
    for (double factor : {3.0, 1.0}) {
        QSaveFrag frag(QRectF(0, 0, 100, 50), &f.maps);
        std::unique_ptr<QImage> image(frag.FormImageScaled(factor));
        ASSERT_TRUE(image) << factor;
        EXPECT_EQ(image->size(), QSize(int(100 * factor), int(50 * factor))) << factor;
        EXPECT_EQ(image->dotsPerMeterY(), DotsPerMetre(int(d0 * factor))) << factor;
        // The green area starts at pixel 60 at factor 3 and at pixel 20 at factor 1, so (1, 1)
        // lies outside it both times and shows the bare background.
        EXPECT_EQ(image->pixelColor(1, 1).alpha(), 0) << factor;  // transparent where no map is drawn
        EXPECT_GT(CountGreen(*image), 0) << factor;
    }
    QAdminMaps empty;
    QSaveFrag none(QRectF(0, 0, 10, 10), &empty);
    EXPECT_EQ(none.FormImageScaled(3.0), nullptr);
}

TEST(SaveFrag, OnlyVisibleVectorMapsAreDrawn) {
    TestApp();
    struct Case {
        const char* name;
        bool hideVector;
        int drawn;
    } cases[] = {
        {"vector map drawn, raster map never", false, 1},
        {"hidden vector map leaves nothing", true, 0},
    };
    for (const auto& c : cases) {
        FragMaps f;
        auto* raster = new TImMap(nullptr);
        raster->Type = kObjRaster;
        raster->Order = 1;
        raster->Bounds = TRectD(0.0, 0.0, 100.0, 100.0);
        raster->Param->Flags = 0;
        raster->Param->PixelsPerUnit = 1.0;
        raster->Param->VisibleRect = raster->Bounds;
        raster->Param->ScreenRect = TRectD(0.0, 0.0, 100.0, 100.0);
        f.maps.InsertMap(new TImage(nullptr, QRectF(0, 0, 100, 100), nullptr), raster, -1);
        // The fixture inserted the vector map first, so it is map 0; the raster map follows it.
        if (c.hideVector) f.maps.GetMap(0)->Visible = 0;
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Both conversions draw on the same image, which is not cleared between them, so the count
        // is checked for each but the green check after the loop covers the two together.
        for (auto conversion : {TSceneToWorld::MainMap, TSceneToWorld::OwnMap}) {
            EXPECT_EQ(DrawMapsToDevice(&image, f.maps, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100), kDrawNormal,
                                       1.0, conversion),
                      c.drawn)
                << c.name;
        }
        EXPECT_EQ(CountGreen(image) > 0, c.drawn > 0) << c.name;
    }
}

}  // namespace test_savefrag_cases

// Printing as the user meets it: a sheet with a scan laid over it, "Печать..." into a
// PDF file; the page holds the scan and the map's lines and fills with the weight they
// have on the screen; the preview's page column is wide enough to use.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGraphicsView>
#include <QProcess>
#include <QSpinBox>

#include "appworld.h"
#include "documents/previewdialog.h"
#include "filedialoganswers.h"
#include "fixtures/f20sfixture.h"
#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "raster/imimage.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_printing_cases {

namespace {

using apptest::FileDialogAnswers;

constexpr double kDegPerRadian = 57.29577951308238;

// A pure red scan of 100 x 100 pixels at 20 m, its world file placing its upper-left
// corner at the plane point (x, y) of zone 7 (axial meridian 39 degrees).
QString WriteScan(const QString& folder, double x, double y) {
    const QString path = folder + QStringLiteral("/scan.tif");
    auto im = ImImageCreate(100, 100, kImRGB);
    const size_t plane = 100 * 100;
    std::fill(im->data.begin(), im->data.begin() + long(plane), uint8_t(255));
    std::fill(im->data.begin() + long(plane), im->data.end(), uint8_t(0));
    EXPECT_EQ(ImFileSave(path, "TIFF", *im), 1);
    QFile f(folder + QStringLiteral("/scan.tfw"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("  20.0\r\n  0.0\r\n  0.0\r\n -20.0\r\n  %1\r\n  %2\r\n")
                .arg(7500000.0 + x, 0, 'f', 2)
                .arg(y, 0, 'f', 2)
                .toLatin1());
    return path;
}

}  // namespace

TEST(Printing, ScanAndMapOnThePageAsOnTheScreen) {
    TestApp();
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}) < 0)
        GTEST_SKIP() << "pdftoppm missing";
    apptest::AppWorld world;
    const QString folder = world.dir.filePath(QStringLiteral("maps"));
    QDir().mkpath(folder);
    // The sheet where 55 N, 37 E lies in zone 7, in plane coordinates from the axial
    // meridian as sheets hold them.
    double x0 = 0, y0 = 0;
    GeoToGauss(55.0 / kDegPerRadian, 37.0 / kDegPerRadian, 39.0 / kDegPerRadian, x0, y0, 1, 1);
    fixtures::F20SSheetSpec spec = fixtures::SampleSheet(apptest::Std(folder), "N3720", x0, y0);
    spec.OriginX = spec.OriginY = 0.0;  // the frame is the plane itself
    const QString sheet = QString::fromStdString(fixtures::WriteF20SSheet(spec).Passport);
    const QString scan = WriteScan(folder, x0 + 2000.0, y0 + 6000.0);
    auto w = world.StartWindow(std::make_unique<TScriptedPrompter>());
    ASSERT_NE(w, nullptr);
    w->resize(1000, 800);
    ASSERT_TRUE(apptest::LoadMap(*w, sheet));
    MapChild* child = w->activeMapChild();
    ASSERT_NE(child, nullptr);
    {
        FileDialogAnswers answers({scan});
        w->addRastr();
    }
    ASSERT_EQ(child->adminMaps->Count(), 2);
    // The scan's corner in the middle of the window, with the map around it.
    double sx = 0, sy = 0;
    child->MapToScene(x0 + 4000.0, y0 + 6000.0, &sx, &sy);
    child->centerOn(QPointF(sx, sy));
    QApplication::processEvents();

    w->ui.ActionByName(QStringLiteral("printPreviewAct"))->trigger();
    auto* preview = qobject_cast<PreviewDialog*>(child->printPreviewDialog.data());
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    // The page column is usable: as wide as a page tile can be seen and picked.
    auto* pages = preview->findChild<QGraphicsView*>(QStringLiteral("graphicsView"));
    ASSERT_NE(pages, nullptr);
    EXPECT_GE(pages->width(), 300);

    // The area the window shows, drawn at 200 dpi.
    const QRectF area = child->GetVisibleSceneRect();
    QRectF chosen = area;
    preview->SetPrintRect(chosen);
    preview->setPrinterName(kPdfPrinterName);
    preview->findChild<QSpinBox*>(QStringLiteral("dpi"))->setValue(200);
    preview->pdfFileName = folder + QStringLiteral("/page.pdf");
    preview->on_Ok_clicked();
    ASSERT_TRUE(QFile::exists(preview->pdfFileName));
    const QString stem = folder + QStringLiteral("/page");
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "200", "-png", "-f", "1", "-l", "1",
                                                             "-singlefile", preview->pdfFileName, stem}),
              0);
    const QImage printed(stem + QStringLiteral(".png"));
    ASSERT_FALSE(printed.isNull());

    // What the screen shows of the same area. Darkness is summed outside the scan: the
    // scan's area on the page against the screen gives the page's magnification, which the
    // map's lines and fills keep when they keep their weight.
    const QImage screen = child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage page = printed.convertToFormat(QImage::Format_RGB32);
    auto measure = [](const QImage& image, long* red, double* dark) {
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x];
                if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80)
                    ++*red;
                else
                    *dark += 765 - qRed(c) - qGreen(c) - qBlue(c);
            }
        }
    };
    long screenRed = 0, printedRed = 0;
    double screenDark = 0, printedDark = 0;
    measure(screen, &screenRed, &screenDark);
    measure(page, &printedRed, &printedDark);
    ASSERT_GT(screenRed, 0) << "the scan is on the screen";
    EXPECT_GT(printedRed, 0) << "the scan is on the page";
    if (printedRed == 0) return;
    const double magnification = double(printedRed) / double(screenRed);
    EXPECT_GT(printedDark / magnification, 0.8 * screenDark)
        << "the map on the page is paler than on the screen: " << printedDark / magnification / screenDark;
}

}  // namespace test_printing_cases

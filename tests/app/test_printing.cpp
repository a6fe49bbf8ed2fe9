// Printing as the user meets it: a sheet with a scan laid over it, "Печать..." into a
// PDF file; the page holds the scan and the map's lines and fills with the weight they
// have on the screen; the preview's page column is wide enough to use.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QMessageBox>
#include <QTimer>
#include <QGraphicsView>
#include <QProcess>
#include <QSpinBox>

#include "pdfprint.h"
#include "appworld.h"
#include "desk.h"
#include "documents/previewdialog.h"
#include "filedialoganswers.h"
#include "fixtures/f20sfixture.h"
#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "raster/imimage.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"
#include "terrain/paramsearcharea.h"
#include "terrain/tppoisk_set.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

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

namespace {

// The first page of a PDF as an image at 100 dpi; null when it cannot be read.
QImage PageImage(const QString& pdf) {
    const QString stem = pdf.left(pdf.size() - 4);
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {"-r", "100", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, stem}) != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// How many pixels two images of one size differ in.
long Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// "Печать..." of what the window shows into a PDF file at 100 dpi.
PreviewDialog* PrintShown(desk::Desk& d, const QString& pdf) {
    PreviewDialog* preview = apptest::PdfPrintPreview(d, pdf, 100);
    if (preview) preview->on_Ok_clicked();
    return preview;
}

// Answers the message boxes that come up while it lives with the given buttons in turn,
// keeping their texts.
struct BoxAnswers {
    QStringList buttons, texts;
    QTimer timer;
    explicit BoxAnswers(QStringList answers) : buttons(std::move(answers)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || buttons.isEmpty()) return;
            texts << box->text();
            const QString wanted = buttons.takeFirst();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == wanted) {
                    b->click();
                    return;
                }
        });
        timer.start(5);
    }
};

}  // namespace

// The landing sites the window shows after a search are on the preview's pages and on the
// printed page too.
TEST(Printing, LandingSitesOnThePreviewAndThePage) {
    TestApp();
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}) < 0)
        GTEST_SKIP() << "pdftoppm missing";
    desk::Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    const QString folder = QFileInfo(d.sheet).path();
    auto preview = [&] {
        d.Act("printPreviewAct")->trigger();
        auto* dialog = qobject_cast<PreviewDialog*>(child->printPreviewDialog.data());
        QApplication::processEvents();
        const QImage shown = dialog ? dialog->PreviewImage().convertToFormat(QImage::Format_ARGB32) : QImage();
        child->ClosePrintPreview();
        return shown;
    };
    const QImage screenBefore = child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage previewBefore = preview();
    ASSERT_FALSE(previewBefore.isNull());
    ASSERT_NE(PrintShown(d, folder + QStringLiteral("/before.pdf")), nullptr);
    child->ClosePrintPreview();
    const QImage pageBefore = PageImage(folder + QStringLiteral("/before.pdf"));
    ASSERT_FALSE(pageBefore.isNull());

    // "Поиск площадок" over a part of what the window shows, without relief, 200 m sites.
    Tppoisk_set::DialogRunner() = [](ParamSearchArea* dialog) {
        dialog->lineEdit->setText("200");
        dialog->lineEdit_2->setText("200");
        dialog->lineEdit_3->setText("8");
        dialog->pushButton_2->click();
        return dialog->result();
    };
    d.said->answers = {true};
    d.Act("searchSitesAct")->trigger();
    d.Drag(child->mapToScene(QPoint(100, 100)), child->mapToScene(QPoint(500, 400)));
    Tppoisk_set::DialogRunner() = nullptr;
    ASSERT_TRUE(d.Boxes().contains(QString::fromUtf8("Площадки построены"))) << d.Boxes().join('|').toStdString();
    // The test classifier cannot draw the sites' own sign: they take the style of the
    // sheet's area, so that they can be seen, and the window draws them again as after
    // the search.
    TSignStyle drawn;
    bool found = false;
    auto* sheetMap = dynamic_cast<TMap*>(child->adminMaps->GetMainMap());
    ASSERT_NE(sheetMap, nullptr);
    for (int p = 0; p < sheetMap->Size() && !found; ++p)
        if (auto* plane = dynamic_cast<TPlane*>(sheetMap->At(p)))
            for (int i = 0; i < plane->Size() && !found; ++i)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(i)); o && o->Kind == '3') {
                    drawn = o->Style;
                    found = true;
                }
    ASSERT_TRUE(found);
    auto* sitesMap = dynamic_cast<TMap*>(child->adminMaps->GetVirtualMap());
    ASSERT_NE(sitesMap, nullptr);
    TPlane* sites = sitesMap->FindPlaneByCode("T1000000");
    ASSERT_NE(sites, nullptr);
    ASSERT_GT(sites->Size(), 0);
    for (int i = 0; i < sites->Size(); ++i)
        if (auto* site = dynamic_cast<TVObj*>(sites->At(i))) site->Style = drawn;
    child->RefreshVirtMap();
    QApplication::processEvents();
    const QImage screenAfter = child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const long onScreen = Differing(screenBefore, screenAfter);
    ASSERT_GT(onScreen, 50) << "the sites are drawn in the window";

    // The preview's pages with the sites and with their plane hidden differ by them.
    const QImage previewWith = preview();
    sites->Visible = 0;
    child->RefreshVirtMap();
    EXPECT_GT(Differing(previewWith, preview()), 0) << "the sites are on the preview";
    sites->Visible = 1;
    child->RefreshVirtMap();
    ASSERT_NE(PrintShown(d, folder + QStringLiteral("/after.pdf")), nullptr);
    const QImage pageAfter = PageImage(folder + QStringLiteral("/after.pdf"));
    ASSERT_FALSE(pageAfter.isNull());
    EXPECT_GT(Differing(pageBefore, pageAfter), onScreen / 2) << "the sites are on the page";
}

// A second print to PDF under the remembered name asks before writing over the file:
// "Нет" and a cancelled choice of another name leave it as it was; "Да" writes it anew.
TEST(Printing, SecondPrintToPdfAsksBeforeReplacing) {
    TestApp();
    desk::Desk d;
    ASSERT_NE(d.w, nullptr);
    ASSERT_NE(d.Open(d.sheet), nullptr);
    const QString pdf = QFileInfo(d.sheet).path() + QStringLiteral("/page.pdf");
    PreviewDialog* preview = PrintShown(d, pdf);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QFile::exists(pdf));
    const desk::FileStamp first = desk::StampOf(pdf);
    QFile(pdf).setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    const desk::FileStamp aged = desk::StampOf(pdf);

    struct Case {
        const char* name;
        QString answer;  // the button pressed on the question
        bool replaced;
    } cases[] = {
        {"kept", QString::fromUtf8("Нет"), false},
        {"replaced", QString::fromUtf8("Да"), true},
    };
    for (const Case& c : cases) {
        const desk::FileStamp before = desk::StampOf(pdf);
        BoxAnswers boxes({c.answer});
        apptest::FileDialogAnswers files({});  // another name is not given
        preview->on_Ok_clicked();
        ASSERT_EQ(boxes.texts.size(), 1) << c.name;
        EXPECT_TRUE(boxes.texts[0].contains(pdf)) << c.name << boxes.texts[0].toStdString();
        EXPECT_EQ(files.titles.size(), c.replaced ? 0 : 1) << c.name;
        if (c.replaced)
            EXPECT_FALSE(desk::StampOf(pdf) == before) << c.name;
        else
            EXPECT_TRUE(desk::StampOf(pdf) == before) << c.name;
    }
    EXPECT_FALSE(first.bytes.isEmpty());
    EXPECT_FALSE(aged == desk::StampOf(pdf));
}

}  // namespace test_printing_cases

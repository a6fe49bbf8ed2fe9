// The print preview: the page tiles of each print area, the scale list, the chosen-pages
// text, printing the chosen pages into a PDF at the chosen resolution, and the printer's
// failures, with the printer's state, new pages and messages answered by the test.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <array>
#include <cmath>

#include "model/tparammap.h"
#include "render/drawtypes.h"

#include "documents/drawmapsto.h"
#include "documents/pagelayout.h"
#include "documents/previewdialog.h"
#include "documents/qpageitem.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/renderfixture.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "support/testapp.h"

namespace test_previewdialog_cases {

namespace {

// A 1:25000 map of 20 x 20 km shown on 1000 x 1000 scene pixels at 1:25000, a green area
// over its middle, with a cached image and an overview image in the window stack.
struct PrintMaps {
    std::unique_ptr<TResFStore> store = fixtures::MakeRenderStore();
    QAdminMaps maps;
    explicit PrintMaps(double displayScale = 25000, bool hidden = false) {
        fixtures::MemoryMap map(store.get());
        TPlane* plane = map.AddPlane("60000000");
        fixtures::ObjectSpec area;
        area.kind = '3';
        area.code = "71100000";
        area.libraryKind = 3;
        area.sign = int16_t(fixtures::kBrushWater);
        area.colour = uint8_t(fixtures::kColourGreen);
        area.aux = 2;
        area.points = {4000, 4000, 16000, 4000, 16000, 16000, 4000, 16000, 4000, 4000};
        map.Add(plane, area);
        map.SetView(0, 0, 20000, 20000, 1000, 1000, 25000);
        TParamMap& p = *map.Map().Param;
        p.PixelsPerCm = displayScale / 100.0 * p.PixelsPerUnit;
        map.Map().Bounds = TRectD(0.0, 0.0, 20000.0, 20000.0);
        if (hidden) map.Map().Visible = 0;
        auto* nav = new QImage(200, 200, QImage::Format_ARGB32);
        nav->fill(Qt::green);
        auto* cache = new TImage(new QImage(1000, 1000, QImage::Format_ARGB32), QRectF(0, 0, 1000, 1000), nav);
        cache->sceneExtent = QRectF(0, 0, 1000, 1000);
        maps.InsertMap(cache, map.Release(), -1);
        maps.sceneRect = QRectF(0, 0, 1000, 1000);
    }
};

class ScriptedPreview : public PreviewDialog {
public:
    QStringList messages;
    bool unavailable = false;
    bool newPageFails = false;

protected:
    bool PrinterUnavailable() override { return unavailable; }
    bool StartNewPage() override { return newPageFails ? false : PreviewDialog::StartNewPage(); }
    void ShowMessage(const QString& text) override { messages << text; }
    QString AskPdfFileName() override {
        ++namesAsked;
        return otherName;
    }
    bool AskReplacePdf(const QString& fileName) override {
        replaceAsked << fileName;
        return replace;
    }

public:
    QString otherName;  // the answer of the file dialog; empty: cancelled
    int namesAsked = 0;
    QStringList replaceAsked;
    bool replace = false;
};

int PdfPages(const QString& path) {
    QProcess p;
    p.start("pdfinfo", {path});
    if (!p.waitForFinished(30000)) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

}  // namespace

TEST(PreviewDialog, PagesOfTheWholeMap) {
    TestApp();
    PrintMaps m;
    ScriptedPreview d;
    d.adminMaps = &m.maps;
    d.SetupForWindow();
    EXPECT_FALSE(d.PreviewImage().isNull());
    EXPECT_EQ(d.Scale->currentText(), "25000");
    EXPECT_DOUBLE_EQ(d.PageRatio(), 1.0);
    ASSERT_GT(d.PageCount(), 1);
    EXPECT_EQ(d.PageCount(), d.PageColumns() * d.PageRows());
    EXPECT_EQ(int(d.PageItems().size()), d.PageCount());
    EXPECT_EQ(d.numPages->text(), QString::number(d.PageCount()));
    EXPECT_EQ(d.pageFrom->text(), QString("1-%1").arg(d.PageCount()));
    // Pages numbered row by row.
    EXPECT_EQ(d.PageItems()[1]->column, 1);
    EXPECT_EQ(d.PageItems()[d.PageColumns()]->row, 1);
    // Choosing pages 1, 2, 3 and 5.
    for (int i = 0; i < d.PageCount(); ++i) d.PageItems()[i]->setSelected(i < 3 || i == 4);
    EXPECT_EQ(d.pageFrom->text(), "1-3,5");
    // One page: the scale follows the page.
    d.Composition->setCurrentIndex(1);
    EXPECT_EQ(d.PageCount(), 1);
    EXPECT_FALSE(d.Scale->isEnabled());
    // Half the scale: fewer pages; every page chosen again.
    d.Composition->setCurrentIndex(0);
    const int atFull = d.PageCount();
    d.Scale->setCurrentText("50000");
    EXPECT_LT(d.PageCount(), atFull);
    EXPECT_EQ(d.pageFrom->text().left(2), d.PageCount() > 1 ? "1-" : "1");
}

TEST(PreviewDialog, ScaleListHoldsTheLatestDisplayScale) {
    TestApp();
    ScriptedPreview d;
    PrintMaps first(30065);  // 65 above a hundred: rounds up
    d.adminMaps = &first.maps;
    d.SetupForWindow();
    EXPECT_EQ(d.Scale->count(), 9);
    EXPECT_EQ(d.Scale->currentText(), "30100");
    PrintMaps second(40049);  // 49 above: rounds down
    d.adminMaps = &second.maps;
    d.SetupForWindow();
    EXPECT_EQ(d.Scale->count(), 9);
    EXPECT_EQ(d.Scale->itemText(8), "40000");
    EXPECT_EQ(d.Scale->currentIndex(), 8);
}

TEST(PreviewDialog, AreaModes) {
    TestApp();
    PrintMaps m;
    ScriptedPreview d;
    d.adminMaps = &m.maps;
    d.SetupForWindow();
    const int whole = d.PageCount();
    QList<int> modes;
    QObject::connect(&d, &PreviewDialog::PrintModeChange, [&](int mode) {
        modes << mode;
        if (mode == Screen) d.screenRect = QRectF(0, 0, 200, 200);
    });
    // A fragment: zero rectangles are ignored, a real one gives fewer pages.
    d.on_Fragment_clicked();
    EXPECT_EQ(d.areaMode, Fragment);
    QRectF zero(100, 100, 0, 50);
    d.SetPrintRect(zero);
    EXPECT_EQ(d.PageCount(), whole);
    QRectF backwards(300, 300, -200, -200);
    d.SetPrintRect(backwards);
    EXPECT_EQ(backwards, QRectF(100, 100, 200, 200));
    EXPECT_EQ(d.printRect, QRectF(100, 100, 200, 200));
    EXPECT_LT(d.PageCount(), whole);
    EXPECT_TRUE(d.isVisible());
    // The screen.
    d.on_Screen_clicked();
    EXPECT_EQ(d.printRect, QRectF(0, 0, 200, 200));
    // The whole map again.
    d.on_allMap_clicked();
    EXPECT_EQ(d.PageCount(), whole);
    d.on_FragmentResize_clicked();
    EXPECT_EQ(modes, (QList<int>{Fragment, Screen, AllMap, FragmentResize}));
    EXPECT_FALSE(d.isVisible());
}

TEST(PreviewDialog, NoMainMapGivesNoPages) {
    TestApp();
    QAdminMaps empty;
    ScriptedPreview d;
    d.adminMaps = &empty;
    d.SetupForWindow();
    EXPECT_EQ(d.PageCount(), 0);
    EXPECT_TRUE(d.PageItems().isEmpty());
    d.on_Ok_clicked();
    EXPECT_EQ(d.messages, QStringList{"Укажите страницы для печати"});
}

TEST(PreviewDialog, HiddenMapsLeaveNoTrace) {
    TestApp();
    PrintMaps m(25000, true);
    ScriptedPreview d;
    d.adminMaps = &m.maps;
    d.SetupForWindow();
    const QImage& image = d.PreviewImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 0);
}

TEST(PreviewDialog, PrintsChosenPagesToPdf) {
    TestApp();
    if (QProcess::execute("pdfinfo", {"-v"}) < 0) GTEST_SKIP() << "pdfinfo missing";
    fixtures::ScratchDir dir("preview_pdf");
    PrintMaps m;
    ScriptedPreview d;
    d.adminMaps = &m.maps;
    d.SetupForWindow();
    d.setPrinterName(kPdfPrinterName);
    ASSERT_GE(d.PageCount(), 4);
    for (int i = 0; i < d.PageCount(); ++i) d.PageItems()[i]->setSelected(i == 0 || i == 2 || i == 3);
    d.dpi->setValue(100);
    d.pdfFileName = QString::fromStdString(dir.Path()) + "/pages.pdf";
    const int screen = d.Printer()->resolution();
    d.on_Ok_clicked();
    EXPECT_TRUE(d.messages.isEmpty()) << d.messages.join("|").toStdString();
    EXPECT_EQ(PdfPages(d.pdfFileName), 3);
    EXPECT_EQ(d.Printer()->resolution(), screen);  // restored after printing
    EXPECT_EQ(d.pageFrom->text(), "1,3-4");        // the choice stays
}

// A print to a PDF file that is already there: the file is written over only when the
// user agrees; refused, another name is asked for, and without one nothing is written.
TEST(PreviewDialog, PdfFileAlreadyThere) {
    TestApp();
    if (QProcess::execute("pdfinfo", {"-v"}) < 0) GTEST_SKIP() << "pdfinfo missing";
    struct Case {
        const char* name;
        bool replace;
        bool otherName;
        bool oldKept;
    } cases[] = {
        {"replaced", true, false, false},
        {"refused, no other name", false, false, true},
        {"refused, another name", false, true, true},
    };
    for (const Case& c : cases) {
        fixtures::ScratchDir dir("preview_replace");
        const QString old = QString::fromStdString(dir.Path()) + "/pages.pdf";
        const QString other = QString::fromStdString(dir.Path()) + "/other.pdf";
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old file");
        }
        PrintMaps m;
        ScriptedPreview d;
        d.adminMaps = &m.maps;
        d.SetupForWindow();
        d.setPrinterName(kPdfPrinterName);
        d.dpi->setValue(60);
        d.pdfFileName = old;
        d.replace = c.replace;
        d.otherName = c.otherName ? other : QString();
        d.on_Ok_clicked();
        EXPECT_EQ(d.replaceAsked, QStringList{old}) << c.name;
        EXPECT_EQ(d.namesAsked, c.replace ? 0 : 1) << c.name;
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(f.readAll() == "old file", c.oldKept) << c.name;
        EXPECT_EQ(QFile::exists(other), c.otherName) << c.name;
        if (c.otherName) EXPECT_GE(PdfPages(other), 1) << c.name;
    }
}

TEST(PreviewDialog, PrinterFailures) {
    TestApp();
    fixtures::ScratchDir dir("preview_fail");
    struct Case {
        const char* name;
        bool unavailable, newPageFails, noneChosen;
        QStringList messages;
    } cases[] = {
        {"printer in error", true, false, false, {"Выбранный принтер недоступен"}},
        {"no page chosen", false, false, true, {"Укажите страницы для печати"}},
        {"new page fails", false, true, false, {"Принтер не готов"}},
    };
    for (const auto& c : cases) {
        PrintMaps m;
        ScriptedPreview d;
        d.adminMaps = &m.maps;
        d.SetupForWindow();
        d.setPrinterName(kPdfPrinterName);
        d.unavailable = c.unavailable;
        d.newPageFails = c.newPageFails;
        d.dpi->setValue(80);
        for (int i = 0; i < d.PageCount(); ++i) d.PageItems()[i]->setSelected(!c.noneChosen && i < 2);
        d.pdfFileName = QString::fromStdString(dir.Path()) + "/fail.pdf";
        const int screen = d.Printer()->resolution();
        d.on_Ok_clicked();
        EXPECT_EQ(d.messages, c.messages) << c.name;
        EXPECT_EQ(d.Printer()->resolution(), screen) << c.name;
    }
}

TEST(PreviewDialog, PrintedPageMatchesTheDrawnArea) {
    TestApp();
    if (QProcess::execute("pdftoppm", {"-v"}) < 0) GTEST_SKIP() << "pdftoppm missing";
    fixtures::ScratchDir dir("preview_pixels");
    PrintMaps m;
    ScriptedPreview d;
    d.adminMaps = &m.maps;
    d.SetupForWindow();
    d.setPrinterName(kPdfPrinterName);
    for (QSpinBox* box : {d.leftMargin, d.topMargin, d.rightMargin, d.bottomMargin}) box->setValue(0);
    QRectF area(150, 150, 100, 100);  // across the green area's corner at 200
    d.SetPrintRect(area);
    ASSERT_EQ(d.PageCount(), 1);
    const int dpiValue = 100;
    d.dpi->setValue(dpiValue);
    d.pdfFileName = QString::fromStdString(dir.Path()) + "/page.pdf";
    d.on_Ok_clicked();
    ASSERT_TRUE(d.messages.isEmpty());
    const QString stem = QString::fromStdString(dir.Path()) + "/page";
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", QString::number(dpiValue), "-png", "-singlefile", d.pdfFileName, stem}),
              0);
    const QImage printed(stem + ".png");
    ASSERT_FALSE(printed.isNull());
    // The same area drawn directly: scene pixels per device pixel from the scales.
    const TParamMap& p = *m.maps.GetMainParamMap();
    const double di = int(d.PreviewImage().dotsPerMeterY() / 39.4);
    const double screenCorrection = QPrinter(QPrinter::ScreenResolution).resolution() / (p.PixelsPerCm * 2.543);
    const double h = dpiValue / di * screenCorrection;
    const double g = (25000.0 / (p.PixelsPerCm / p.PixelsPerUnit * 100.0)) / h;
    const QSize size(int(area.width() / g), int(area.height() / g));
    QImage drawn(size, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    d.DrawMapsToDevice(&drawn, area, QRectF(QPointF(0, 0), QSizeF(size)));
    // Compared by 8 x 8 blocks: the hatching may fall a device pixel apart after the PDF
    // round trip, the block colours may not.
    auto blockMean = [](const QImage& image, int bx, int by) {
        double r = 0, g = 0, b = 0;
        for (int y = by; y < by + 8; ++y)
            for (int x = bx; x < bx + 8; ++x) {
                const QColor c = image.pixelColor(x, y);
                r += c.red();
                g += c.green();
                b += c.blue();
            }
        return std::array<double, 3>{r / 64, g / 64, b / 64};
    };
    int differing = 0, total = 0;
    for (int by = 0; by + 8 <= size.height() && by + 8 <= printed.height(); by += 8)
        for (int bx = 0; bx + 8 <= size.width() && bx + 8 <= printed.width(); bx += 8) {
            const auto a = blockMean(printed, bx, by), b = blockMean(drawn, bx, by);
            ++total;
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 45) ++differing;
        }
    ASSERT_GT(total, 100);
    EXPECT_LE(differing, total / 20) << differing << " of " << total;
    // Nothing is drawn beyond the print area.
    EXPECT_EQ(printed.pixelColor(printed.width() - 5, printed.height() - 5), QColor(Qt::white));
}

namespace {

// An empty 1:25000 main map and a user map with one tactical star at the middle of the
// 20 x 20 km area, both shown on 1000 x 1000 scene pixels, with overview images.
struct UserMapWindow {
    std::unique_ptr<TResFStore> store = fixtures::MakeRenderStore();
    QAdminMaps maps;
    TMap* userMap = nullptr;
    UserMapWindow() {
        fixtures::MemoryMap main(store.get());
        main.AddPlane("60000000");
        fixtures::MemoryMap user(store.get(), true);
        TPlane* plane = user.AddPlane("60000000");
        fixtures::ObjectSpec star;
        star.kind = '1';
        star.code = "41200000";
        star.libraryKind = 11;
        star.sign = 3;
        star.colour = 255;
        star.tactical = true;
        star.points = {10000, 10000};
        user.Add(plane, star);
        for (fixtures::MemoryMap* m : {&main, &user}) {
            m->SetView(0, 0, 20000, 20000, 1000, 1000, 25000);
            TParamMap& p = *m->Map().Param;
            p.PixelsPerCm = 250.0 * p.PixelsPerUnit;
            m->Map().Bounds = TRectD(0.0, 0.0, 20000.0, 20000.0);
        }
        userMap = &user.Map();
        for (fixtures::MemoryMap* m : {&main, &user}) {
            auto* nav = new QImage(200, 200, QImage::Format_ARGB32);
            nav->fill(Qt::transparent);
            auto* cache = new TImage(new QImage(1000, 1000, QImage::Format_ARGB32), QRectF(0, 0, 1000, 1000), nav);
            cache->sceneExtent = QRectF(0, 0, 1000, 1000);
            maps.InsertMap(cache, m->Release(), -1);
        }
        maps.sceneRect = QRectF(0, 0, 1000, 1000);
    }
};

// The box of the pixels that are not near white.
QRect InkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 3 * 200) box |= QRect(x, y, 1, 1);
        }
    return box;
}

}  // namespace

// A user-map window prints its user maps with fixed-size signs (flags 204), any other
// window with the ordinary flags 12: the star on the printed page has the size of the
// same area drawn directly with the window's flags, not with the other ones.
TEST(PreviewDialog, UserMapsPrintWithTheWindowsFlags) {
    TestApp();
    if (QProcess::execute("pdftoppm", {"-v"}) < 0) GTEST_SKIP() << "pdftoppm missing";
    fixtures::ScratchDir dir("preview_usermap");
    const int dpiValue = 150;
    for (const bool userMapFlag : {true, false}) {
        const std::string name = userMapFlag ? "user-map window" : "ordinary window";
        UserMapWindow w;
        ScriptedPreview d;
        d.adminMaps = &w.maps;
        d.userMapFlag = userMapFlag ? 1 : 0;
        d.SetupForWindow();
        d.setPrinterName(kPdfPrinterName);
        for (QSpinBox* box : {d.leftMargin, d.topMargin, d.rightMargin, d.bottomMargin}) box->setValue(0);
        d.Scale->setCurrentText("50000");  // a print scale away from the display scale
        QRectF area(450, 450, 100, 100);   // around the star at scene (500, 500)
        d.SetPrintRect(area);
        ASSERT_EQ(d.PageCount(), 1) << name;
        d.dpi->setValue(dpiValue);
        // A file of its own for each window: no question about a file already there.
        const QString stem = QString::fromStdString(dir.Path()) + (userMapFlag ? "/user" : "/ordinary");
        d.pdfFileName = stem + ".pdf";
        d.on_Ok_clicked();
        ASSERT_TRUE(d.messages.isEmpty()) << name;
        ASSERT_EQ(QProcess::execute("pdftoppm",
                                    {"-r", QString::number(dpiValue), "-png", "-singlefile", d.pdfFileName, stem}),
                  0);
        const QImage printed(stem + ".png");
        ASSERT_FALSE(printed.isNull()) << name;
        const QRect printedStar = InkBox(printed);
        ASSERT_FALSE(printedStar.isNull()) << name << ": the user map was not printed";

        // The same area drawn directly with each flag set, at the page's scale and sign
        // size factor.
        const TParamMap& p = *w.maps.GetMainParamMap();
        const double di = int(d.PreviewImage().dotsPerMeterY() / 39.4);
        const double screenCorrection = QPrinter(QPrinter::ScreenResolution).resolution() / (p.PixelsPerCm * 2.543);
        const double h = dpiValue / di * screenCorrection;
        const double g = (50000.0 / (p.PixelsPerCm / p.PixelsPerUnit * 100.0)) / h;
        const QSize size(int(area.width() / g), int(area.height() / g));
        auto drawn = [&](DrawFlags flags) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(Qt::white);
            DrawMapsToDevice(&image, w.maps, area, QRectF(QPointF(0, 0), QSizeF(size)), flags, h,
                             TSceneToWorld::MainMap);
            return InkBox(image);
        };
        const QRect fixedStar = drawn(kDrawFixedSize), normalStar = drawn(kDrawNormal);
        // The two flags must give clearly different stars, or the comparison proves nothing.
        ASSERT_GT(std::abs(fixedStar.width() - normalStar.width()), 6) << name;
        const QRect& expected = userMapFlag ? fixedStar : normalStar;
        const QRect& other = userMapFlag ? normalStar : fixedStar;
        EXPECT_NEAR(printedStar.width(), expected.width(), 3) << name;
        EXPECT_NEAR(printedStar.height(), expected.height(), 3) << name;
        EXPECT_NEAR(printedStar.center().x(), expected.center().x(), 3) << name;
        EXPECT_NEAR(printedStar.center().y(), expected.center().y(), 3) << name;
        EXPECT_GT(std::abs(printedStar.width() - other.width()), 3) << name;
    }
}

}  // namespace test_previewdialog_cases

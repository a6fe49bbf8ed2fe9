// The demo data as a new user meets it: written by the demo writer, the region opened in
// the main window on a real X display, and the map window's screenshot showing a drawn
// map, not a blank image. The screenshot is kept as "tervan_demo_screenshot.png" in the
// temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <cstdlib>
#include <set>

#include "app/brevane.h"
#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/mythreadloadw.h"
#include "model/tobj.h"
#include "model/treg.h"
#include "model/tresfstore.h"

namespace {

QApplication* App() {
    // A real display when there is one (xvfb-run gives one), else the offscreen platform.
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "test_demo";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

TEST(Demo, WriterIsDeterministicAndNamesRealSheets) {
    fixtures::ScratchDir a("demo_a"), b("demo_b");
    const DemoData first = WriteDemoData(a.Path());
    const DemoData second = WriteDemoData(b.Path());
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.nomenclature, (std::vector<std::string>{"N-36-41", "N-36-42", "N-36-29", "N-36-30"}));
    EXPECT_GT(first.objects, 200);
    ASSERT_EQ(first.sheets.size(), second.sheets.size());
    for (size_t i = 0; i < first.sheets.size(); ++i) {
        for (const char* suffix : {"p06", "s06", "m06", "h06"}) {
            const std::string fa = first.sheets[i].substr(0, first.sheets[i].size() - 3) + suffix;
            const std::string fb = second.sheets[i].substr(0, second.sheets[i].size() - 3) + suffix;
            EXPECT_EQ(fixtures::ReadAll(fa), fixtures::ReadAll(fb)) << fa;
        }
    }
    EXPECT_EQ(fixtures::ReadAll(first.matrix), fixtures::ReadAll(second.matrix));
    EXPECT_EQ(fixtures::ReadAll(first.regionPassport).size(), fixtures::ReadAll(second.regionPassport).size());
    QSettings settings(QString::fromStdString(a.Path() + "/UnName/SetParam.ini"), QSettings::IniFormat);
    EXPECT_EQ(settings.value("NameMap").toString().toStdString(), first.regionPassport);
}

TEST(Demo, RegionOpensAndShowsADrawnMap) {
    App();
    fixtures::ScratchDir dir("demo_open");
    const DemoData demo = WriteDemoData(dir.Path());
    ASSERT_TRUE(demo.ok);

    Brevane w;
    w.resourceStore = new TResFStore(demo.classifierIni, dir.Path() + "/tervan_options.ini");
    ASSERT_GE(w.resourceStore->LoadMain(), 0);
    w.settingsPath = QString::fromStdString(dir.Path() + "/UnName/SetParam.ini");
    w.resize(1280, 900);
    w.show();
    w.StartMapLoad(QString::fromStdString(demo.regionPassport), {QString::fromStdString(demo.matrix)}, false, false);
    ASSERT_TRUE(WaitFor([&] { return w.activeMapChild() != nullptr || (w.loadThread && w.loadThread->Result < 0 &&
                                                                          w.loadThread->isFinished()); }));
    MapChild* child = w.activeMapChild();
    ASSERT_NE(child, nullptr);
    auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Size(), 4);
    EXPECT_EQ(child->GetMatrixNames().size(), 1);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);

    const QImage shot = child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QDir::temp().filePath("tervan_demo_screenshot.png"));
    w.grab().save(QDir::temp().filePath("tervan_demo_window.png"));
    ASSERT_GT(shot.width(), 400);
    ASSERT_GT(shot.height(), 300);
    // Count the pixels that are not the background and the colours drawn.
    std::map<QRgb, int> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) ++colours[shot.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto& [c, n] : colours)
        if (n > most) most = n, background = c;
    const int total = (shot.width() / 2) * (shot.height() / 2);
    const int drawn = total - most;
    EXPECT_GT(drawn, total / 100) << "drawn pixels " << drawn << " of " << total;
    int distinct = 0;
    for (const auto& [c, n] : colours)
        if (n > total / 2000) ++distinct;
    EXPECT_GE(distinct, 6);
    Q_UNUSED(background);

    // The read-out over the middle of the view lies in the region, in SK-42.
    QSignalSpy status(child, &MapChild::SendStatusBar);
    child->ReportKoordinates(child->GetVisibleSceneRect().center(), ModeCoord::GeoSK42, false);
    ASSERT_EQ(status.size(), 2);
    EXPECT_TRUE(status[0][0].toString().startsWith("B= 54") || status[0][0].toString().startsWith("B= 55"))
        << status[0][0].toString().toStdString();
    EXPECT_TRUE(status[1][0].toString().startsWith("L= 32")) << status[1][0].toString().toStdString();
    w.mdiArea->closeAllSubWindows();
}

// The demo data as a new user meets it: written by the demo writer, the region and a
// single sheet opened in the main window on a real X display, every live object in view
// reaching the renderer (counted through the drawing driver's observer), and the map
// window's screenshot showing a drawn map. The screenshot is kept as
// "tervan_demo_screenshot.png" in the temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "app/brevane.h"
#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/mythreadloadw.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "render/drawmap.h"

namespace test_demo_cases {

namespace {

QApplication* App() {
    // A real display when there is one (xvfb-run gives one), else the offscreen platform.
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "test_demo";
    static char* argv[] = {name, nullptr};
    // One application for the program, whichever test makes it first.
    static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return app;
}

bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Every object the drawing driver hands to the painters.
class DrawnObjects : public TDrawObserver {
public:
    void ObjectDrawn(const TVObj* object) override { drawn.insert(object); }
    std::set<const TVObj*> drawn;
};

// The live objects of a sheet that lie in its view (the sheet's own view test) and the
// codes of those the window's last refresh did not draw.
struct InView {
    int live = 0;
    std::map<std::string, int> missed;
};

void CountInView(const TMap& sheet, const DrawnObjects& counted, InView& out) {
    for (int i = 0; i < sheet.Size(); ++i) {
        const auto* plane = dynamic_cast<const TPlane*>(sheet.At(i));
        if (!plane || plane->Visible != 1) continue;
        for (int j = 0; j < plane->Size(); ++j) {
            const auto* object = dynamic_cast<const TVObj*>(plane->At(j));
            if (!object || object->Deleted != 0 || object->Visible != 1 || !sheet.IsInView(object)) continue;
            ++out.live;
            if (!counted.drawn.count(object)) ++out.missed[object->Code];
        }
    }
}

std::string Describe(const InView& v) {
    std::string out;
    for (const auto& [code, n] : v.missed) out += code + " x" + std::to_string(n) + " ";
    return out;
}

// The main window on the demo's classifier, shown.
struct DemoWindow {
    explicit DemoWindow(const std::string& tag) : dir(tag) {
        demo = WriteDemoData(dir.Path());
        w.resourceStore = new TResFStore(demo.classifierIni, dir.Path() + "/tervan_options.ini");
        ok = demo.ok && w.resourceStore->LoadMain() >= 0;
        w.settingsPath = QString::fromStdString(dir.Path() + "/UnName/SetParam.ini");
        w.resize(1280, 900);
        w.show();
    }
    ~DemoWindow() { w.mdiArea->closeAllSubWindows(); }
    MapChild* Open(const std::string& file) {
        w.StartMapLoad(QString::fromStdString(file), {}, false, false);
        WaitFor([&] {
            return w.activeMapChild() != nullptr ||
                   (w.loadThread && w.loadThread->Result < 0 && w.loadThread->isFinished());
        });
        for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return w.activeMapChild();
    }
    // The application comes before the window.
    bool appMade = App() != nullptr;
    fixtures::ScratchDir dir;
    DemoData demo;
    Brevane w;
    bool ok = false;
};

}  // namespace

TEST(Demo, EveryLiveObjectInViewIsDrawn) {
    // The region, and each sheet opened on its own; the view is the one the window
    // opens with (the whole buffer at the nominal scale).
    DemoWindow d("demo_count");
    ASSERT_TRUE(d.ok);
    std::vector<std::string> files = {d.demo.regionPassport};
    files.insert(files.end(), d.demo.sheets.begin(), d.demo.sheets.end());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        MapChild* child = d.Open(file);
        ASSERT_NE(child, nullptr);
        DrawnObjects counted;
        {
            TScopedDrawObserver scope(&counted);
            child->RefreshMap();
        }
        InView v;
        TObj* main = child->adminMaps->GetMainMap();
        if (auto* region = dynamic_cast<TReg*>(main)) {
            for (int i = 0; i < region->Size(); ++i)
                if (auto* sheet = dynamic_cast<TMap*>(region->At(i)); sheet && region->IsInView(sheet))
                    CountInView(*sheet, counted, v);
        } else {
            auto* sheet = dynamic_cast<TMap*>(main);
            ASSERT_NE(sheet, nullptr);
            CountInView(*sheet, counted, v);
        }
        EXPECT_GT(v.live, 40);
        EXPECT_TRUE(v.missed.empty()) << "not drawn: " << Describe(v);
        EXPECT_EQ(int(counted.drawn.size()), v.live);
        d.w.mdiArea->closeAllSubWindows();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
}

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
    EXPECT_EQ(fixtures::ReadAll(first.regionPassport).size(),
              fixtures::ReadAll(second.regionPassport).size());
    QSettings settings(QString::fromStdString(a.Path() + "/UnName/SetParam.ini"), QSettings::IniFormat);
    EXPECT_EQ(settings.value("NameMap").toString().toStdString(), first.regionPassport);
    // "Высот рельефа" finds the matrix builder beside the program by its bare name.
    EXPECT_EQ(TResFStore::ReadIniValue("UTILITE", "FormMtr", "NoFound", first.classifierIni), "formmtr");
}

// "Импорт из Shape..." on the demo installation offers, for each kind of layer, codes
// the demo classifier draws in that kind: points in its sign table, lines in its line
// table, areas in its fill table (before, the roads were offered as 61100000 and
// 61200000, which it has no line for, and an imported road was drawn as a thin black
// line).
TEST(Demo, ShapefileTablesOfferCodesTheClassifierDraws) {
    fixtures::ScratchDir dir("demo_shape_codes");
    const DemoData demo = WriteDemoData(dir.Path());
    ASSERT_TRUE(demo.ok);
    auto text = [](const std::string& path) {
        const std::vector<unsigned char> bytes = fixtures::ReadAll(path);
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    };
    // The 9-character keys (code and kind) at the start of a table's lines.
    auto keys = [](const QString& table) {
        std::set<std::string> out;
        for (const QString& line : table.split(QLatin1Char('\n')))
            if (line.size() >= 9 && line.at(0).isDigit()) out.insert(line.left(9).toStdString());
        return out;
    };
    const std::string tables = TResFStore::ReadIniValue("KTI_SHP_F20S", "SHP_PRIZN_XA", "", demo.classifierIni);
    const QStringList sections = text(tables + "/KL_KODI.TXT").split(QLatin1Char('#'));
    ASSERT_EQ(sections.size(), 3);
    const char* styleTables[] = {"Sign TextFile", "Line TextFile", "Brush TextFile"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(styleTables[i]);
        const std::set<std::string> styled =
            keys(text(TResFStore::ReadIniValue("TABLIB", styleTables[i], "", demo.classifierIni)));
        const std::set<std::string> offered = keys(sections[i]);
        EXPECT_FALSE(offered.empty());
        for (const std::string& code : offered) EXPECT_EQ(styled.count(code), 1u) << code;
    }
}

TEST(Demo, RelativeBaseFolderWritesAClassifierFoundFromAnywhere) {
    // The program looks for relative classifier names beside itself, not in the folder
    // the demo writer was started from: everything the ini names is absolute.
    fixtures::ScratchDir dir("demo_relative");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path())));
    const DemoData demo = WriteDemoData("base");
    QDir::setCurrent(before);
    ASSERT_TRUE(demo.ok);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(demo.classifierIni)).isAbsolute()) << demo.classifierIni;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(demo.regionPassport)).isAbsolute()) << demo.regionPassport;
    for (const char* key : {"Sign TextFile", "Line TextFile", "Brush TextFile"}) {
        const std::string name = TResFStore::ReadIniValue("TABLIB", key, "", demo.classifierIni);
        EXPECT_TRUE(QFileInfo(QString::fromStdString(name)).isAbsolute()) << key << ": " << name;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(name))) << name;
    }
    TResFStore store(demo.classifierIni, dir.Path() + "/base/tervan_options.ini");
    EXPECT_GE(store.LoadMain(), 0);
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
    w.StartMapLoad(QString::fromStdString(demo.regionPassport), {QString::fromStdString(demo.matrix)}, false,
                   false);
    ASSERT_TRUE(WaitFor([&] {
        return w.activeMapChild() != nullptr ||
               (w.loadThread && w.loadThread->Result < 0 && w.loadThread->isFinished());
    }));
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

    // The first sheet's raster lies over that sheet by its world file.
    child->LoadGeoRastr(QString::fromStdString(demo.raster));
    ASSERT_EQ(child->adminMaps->Count(), 2);
    const TObj* overlay = child->adminMaps->GetMap(1);
    const TObj* sheet = region->At(0);
    ASSERT_TRUE(overlay && sheet);
    EXPECT_NEAR(overlay->Bounds.x1, sheet->Bounds.x1, 25.0);
    EXPECT_NEAR(overlay->Bounds.y2, sheet->Bounds.y2, 25.0);
    EXPECT_NEAR(overlay->Bounds.x2, sheet->Bounds.x2, 25.0);
    EXPECT_NEAR(overlay->Bounds.y1, sheet->Bounds.y1, 25.0);
    w.mdiArea->closeAllSubWindows();
}

}  // namespace test_demo_cases

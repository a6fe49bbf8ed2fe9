// The real sheet K-37-007 (../shared/data/sxf/K37007.SXF) as the demo installation gives
// it to a user: converted with the demo's SXF code tables, opened in the main window and
// drawn. Every key of the sheet has its rule, every object a class with a name and a
// style of its kind, every object in view is drawn, the sea is filled in water blue and
// the forests in green, and little of the map is left black. The screenshot is kept as
// "tervan_demo_realsheet.png" in the temporary folder.
//
// The sheet lies beside the checkout; TERVAN_SHARED_DATA names another folder of shared
// data. Without the sheet the test is skipped.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTextStream>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/brevane.h"
#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "inspect/classlist.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/mythreadloadw.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "render/drawmap.h"
#include "shareddemo.h"
#include "support/testpaths.h"
#include "sxfdemo.h"

namespace test_demorealsheet_cases {

namespace {

QApplication* App() {
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "test_demo";
    static char* argv[] = {name, nullptr};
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

std::string RealSheet() {
    const char* shared = std::getenv("TERVAN_SHARED_DATA");
    return (shared && *shared ? std::string(shared) : testpaths::SharedDataDir()) + "/sxf/K37007.SXF";
}

class DrawnObjects : public TDrawObserver {
public:
    void ObjectDrawn(const TVObj* object) override { drawn.insert(object); }
    std::set<const TVObj*> drawn;
};

QString ReadText(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// "code" followed by the kind, as the style tables begin their lines.
std::set<std::string> StyleKeys(const QString& table) {
    std::set<std::string> keys;
    for (const QString& line : table.split(QLatin1Char('\n')))
        if (line.size() > 9 && line.at(0).isDigit()) keys.insert(line.left(9).toStdString());
    return keys;
}

// Share of the pixels near a colour among the drawn (not background) pixels.
struct Pixels {
    int drawn = 0;
    std::map<std::string, int> near;
};

}  // namespace

TEST(DemoRealSheet, ConvertsWithEveryKeyClassifiedAndDrawsAsAMap) {
    const std::string sxf = RealSheet();
    if (!QFile::exists(QString::fromStdString(sxf))) GTEST_SKIP() << "real SXF sheet not found: " << sxf;
    App();
    const fixtures::ScratchDir& dir = TheSharedDemo().dir;
    const DemoData& demo = TheSharedDemo().demo;
    ASSERT_TRUE(demo.ok);
    const SxfDemoSheet sheet = ConvertSxfDemoSheet(sxf, dir.Path() + "/Demo", demo.classifierIni);
    ASSERT_TRUE(sheet.ok) << sheet.error;
    ASSERT_TRUE(QFile::exists(QString::fromStdString(sheet.passport)));

    // The protocol names no key without a rule and no characteristic without a header.
    const std::string protocolPath = sheet.passport.substr(0, sheet.passport.size() - 3) + "txt";
    const QString protocol = ReadText(protocolPath);
    ASSERT_FALSE(protocol.isEmpty()) << protocolPath;
    EXPECT_EQ(protocol.count(QStringLiteral("не найдена запись для <КЛК*ХЛ>")), 0);
    EXPECT_EQ(protocol.count(QStringLiteral("не найдена запись для кода хар-ки")), 0);

    Brevane w;
    w.resourceStore = new TResFStore(demo.classifierIni, dir.Path() + "/tervan_options.ini");
    ASSERT_GE(w.resourceStore->LoadMain(), 0);
    w.settingsPath = QString::fromStdString(dir.Path() + "/UnName/SetParam.ini");
    w.resize(1280, 900);
    w.show();
    w.StartMapLoad(QString::fromStdString(sheet.passport), {}, false, false);
    ASSERT_TRUE(WaitFor([&] {
        return w.activeMapChild() != nullptr ||
               (w.loadThread && w.loadThread->Result < 0 && w.loadThread->isFinished());
    }));
    MapChild* child = w.activeMapChild();
    ASSERT_NE(child, nullptr);
    auto* map = dynamic_cast<TMap*>(child->adminMaps->GetMainMap());
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);

    // Class names as the search results and the object information read them, and the
    // style keys of the classifier's tables.
    QString classText;
    ASSERT_TRUE(ReadClassText(map, &classText));
    TClassList classes;
    classes.Parse(classText, 7);
    const std::string classif = dir.Path() + "/Classif/";
    const std::set<std::string> signs = StyleKeys(ReadText(classif + "Sign_F20S.txt"));
    const std::set<std::string> lines = StyleKeys(ReadText(classif + "Line_F20S.txt"));
    const std::set<std::string> fills = StyleKeys(ReadText(classif + "Brush_F20S.txt"));

    DrawnObjects counted;
    {
        TScopedDrawObserver scope(&counted);
        child->RefreshMap();
    }
    int live = 0, inView = 0, missed = 0;
    std::map<std::string, int> unnamed, unstyled;
    for (int i = 0; i < map->Size(); ++i) {
        const auto* plane = dynamic_cast<const TPlane*>(map->At(i));
        if (!plane) continue;
        for (int j = 0; j < plane->Size(); ++j) {
            const auto* object = dynamic_cast<const TVObj*>(plane->At(j));
            if (!object || object->Deleted != 0) continue;
            ++live;
            const std::string code = object->Code.str();
            const std::string key = code + (object->Kind == 'W' ? '3' : object->Kind);
            if (classes.NameOf(QString::fromStdString(code)).isEmpty()) ++unnamed[key];
            const char k = object->Kind;
            const bool styled = (k == '1' || k == 'U') ? signs.count(key) && object->Style.LibraryKind == 1
                                : k == '2'             ? lines.count(key) && object->Style.LibraryKind == 2
                                : (k == '3' || k == 'W')
                                    ? fills.count(key) && object->Style.LibraryKind == 3
                                    : true;  // captions are styled by their characteristics
            if (!styled) ++unstyled[key];
            if (object->Visible == 1 && map->IsInView(object)) {
                ++inView;
                if (!counted.drawn.count(object)) ++missed;
            }
        }
    }
    auto describe = [](const std::map<std::string, int>& m) {
        std::string s;
        for (const auto& [key, n] : m) s += key + " x" + std::to_string(n) + " ";
        return s;
    };
    // Every record of the sheet but the deleted ones, the frame included.
    EXPECT_GT(live, 4000);
    EXPECT_TRUE(unnamed.empty()) << "\"Не определен\": " << describe(unnamed);
    EXPECT_TRUE(unstyled.empty()) << "without a style of their kind: " << describe(unstyled);
    EXPECT_GT(inView, 2000);
    EXPECT_EQ(missed, 0);
    RecordProperty("objects", live);
    RecordProperty("drawn", int(counted.drawn.size()));

    // The picture: water and forest colours cover much of it, black little.
    const QImage shot = child->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QDir::temp().filePath("tervan_demo_realsheet.png"));
    ASSERT_GT(shot.width(), 400);
    std::map<QRgb, int> colours;
    int total = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2, ++total) ++colours[shot.pixel(x, y)];
    // The map window's paper is white; the sea may well be the most frequent colour.
    const QRgb background = qRgb(255, 255, 255);
    int drawn = 0, black = 0, water = 0, forest = 0;
    for (const auto& [c, n] : colours) {
        if (c == background) continue;
        drawn += n;
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        if (r < 50 && g < 50 && b < 50) black += n;
        if (std::abs(r - 120) < 12 && std::abs(g - 190) < 12 && std::abs(b - 240) < 12) water += n;
        if (std::abs(r - 170) < 12 && std::abs(g - 220) < 12 && std::abs(b - 140) < 12) forest += n;
    }
    ASSERT_GT(drawn, total / 4) << "drawn pixels " << drawn << " of " << total;
    const double blackShare = double(black) / drawn, waterShare = double(water) / drawn,
                 forestShare = double(forest) / drawn;
    std::printf("objects %d, in view %d, drawn %zu; pixels drawn %d: black %.3f, water %.3f, forest %.3f\n",
                live, inView, counted.drawn.size(), drawn, blackShare, waterShare, forestShare);
    RecordProperty("black share", QString::number(blackShare, 'f', 3).toStdString());
    EXPECT_LT(blackShare, 0.15);
    EXPECT_GT(waterShare, 0.05);
    EXPECT_GT(forestShare, 0.05);
    w.mdiArea->closeAllSubWindows();
}

}  // namespace test_demorealsheet_cases

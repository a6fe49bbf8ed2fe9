// "Километровая сетка" over the demo region, checked against PROJ: every line the grid
// draws stands where the zone's Gauss-Kruger coordinates (SK-42, zone 6, EPSG:28406)
// reach a whole multiple of the 2 km step, its label names that kilometre, and no line
// between the first and the last is missing, so the lines lie evenly, one step apart.
// The window's view as it opens and two zoom steps out are checked.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "app/brevane.h"
#include "demodata.h"
#include "fixtures/f20sfixture.h"
#include "mapbound/gridpicture.h"
#include "mapbound/kmgrid.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/mythreadloadw.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "shareddemo.h"

namespace test_demokmgrid_cases {

namespace {

void EnsureApp() {
    if (QApplication::instance()) return;
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "test_demo";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// cs2cs over a list of coordinate pairs; the first two numbers of every output line.
std::vector<std::pair<double, double>> Cs2cs(const QString& program, const QStringList& args,
                                             const std::vector<std::pair<double, double>>& in) {
    QProcess p;
    p.start(program, QStringList{QStringLiteral("-f"), QStringLiteral("%.4f")} + args);
    if (!p.waitForStarted(30000)) return {};
    QByteArray input;
    for (const auto& [a, b] : in)
        input += QByteArray::number(a, 'f', 6) + ' ' + QByteArray::number(b, 'f', 6) + '\n';
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    std::vector<std::pair<double, double>> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2) out.push_back({parts[0].toDouble(), parts[1].toDouble()});
    }
    return out;
}

// Where a window pixel of the grid lies in the region's plane (x east, y north).
struct PixelToPlane {
    double x1, y2, p, sx, sy;
    double X(double px) const { return (px - sx) / p + x1; }
    double Y(double py) const { return y2 - (py - sy) / p; }
};

}  // namespace

TEST(DemoKmGrid, LinesStandAtWholeKilometresOfTheZoneAsProjComputesThem) {
    const QString cs2cs = QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
    if (cs2cs.isEmpty()) GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
    EnsureApp();
    const fixtures::ScratchDir& dir = TheSharedDemo().dir;
    const DemoData& demo = TheSharedDemo().demo;
    ASSERT_TRUE(demo.ok);
    Brevane w;
    w.resourceStore = new TResFStore(demo.classifierIni, dir.Path() + "/tervan_options.ini");
    ASSERT_GE(w.resourceStore->LoadMain(), 0);
    w.settingsPath = QString::fromStdString(dir.Path() + "/UnName/SetParam.ini");
    w.resize(1280, 900);
    w.show();
    w.StartMapLoad(QString::fromStdString(demo.regionPassport), {}, false, false);
    ASSERT_TRUE(WaitFor([&] {
        return w.activeMapChild() != nullptr ||
               (w.loadThread && w.loadThread->Result < 0 && w.loadThread->isFinished());
    }));
    MapChild* child = w.activeMapChild();
    ASSERT_NE(child, nullptr);
    auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The region's plane is the Gauss-Kruger plane of its axial meridian, 33 degrees.
    ASSERT_NEAR(region->Param.AxialMeridian * 180.0 / M_PI, 33.0, 1e-9);

    for (int view = 0; view < 3; ++view) {
        SCOPED_TRACE("view " + std::to_string(view));
        if (view > 0) {
            child->ZoomAtPoint(0.5, child->GetVisibleSceneRect().center());
            for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        const TParamMap& param = region->Param;
        TGridPicture picture;
        ASSERT_EQ(PlanKmGrid(region, 100000, picture), 1);
        const PixelToPlane plane{param.VisibleRect.x1, param.VisibleRect.y2, param.PixelsPerUnit,
                                 param.ScreenRect.x1 + param.OffsetRect.x1,
                                 param.ScreenRect.y1 + param.OffsetRect.y1};
        const double metresPerPixel = 1.0 / param.PixelsPerUnit;

        // Each line's middle, from the region's plane to SK-42 degrees (the plane's own
        // definition) and on to zone 6 by PROJ.
        std::vector<std::pair<double, double>> middles;
        std::vector<bool> vertical;
        for (const TGridLine& l : picture.Lines) {
            ASSERT_TRUE(std::fabs(l.X1 - l.X2) <= 1.0 || std::fabs(l.Y1 - l.Y2) <= 1.0)
                << "a slanted grid line";
            vertical.push_back(std::fabs(l.X1 - l.X2) <= 1.0);
            middles.push_back({plane.X((l.X1 + l.X2) / 2), plane.Y((l.Y1 + l.Y2) / 2)});
        }
        ASSERT_GT(middles.size(), 10u);
        const auto geo =
            Cs2cs(cs2cs,
                  {QStringLiteral("+proj=tmerc"), QStringLiteral("+lat_0=0"), QStringLiteral("+lon_0=33"),
                   QStringLiteral("+k=1"), QStringLiteral("+x_0=0"), QStringLiteral("+y_0=0"),
                   QStringLiteral("+ellps=krass"), QStringLiteral("+units=m"), QStringLiteral("+no_defs"),
                   QStringLiteral("+to"), QStringLiteral("+proj=longlat"), QStringLiteral("+ellps=krass"),
                   QStringLiteral("+no_defs")},
                  middles);
        ASSERT_EQ(geo.size(), middles.size());
        std::vector<std::pair<double, double>> latLon;
        for (const auto& [lon, lat] : geo) latLon.push_back({lat, lon});
        const auto zone = Cs2cs(cs2cs, {QStringLiteral("EPSG:4284"), QStringLiteral("EPSG:28406")}, latLon);
        ASSERT_EQ(zone.size(), middles.size());

        std::vector<double> columns, rows;      // pixel positions
        std::vector<long> eastings, northings;  // whole 2 km steps, in metres
        for (size_t i = 0; i < zone.size(); ++i) {
            const double value = vertical[i] ? zone[i].second : zone[i].first;  // easting or northing
            const double whole = std::round(value / 2000.0) * 2000.0;
            EXPECT_LT(std::fabs(value - whole), metresPerPixel)
                << (vertical[i] ? "easting " : "northing ") << value;
            if (vertical[i]) {
                columns.push_back(picture.Lines[i].X1);
                eastings.push_back(long(whole));
            } else {
                rows.push_back(picture.Lines[i].Y1);
                northings.push_back(long(whole));
            }
        }
        // One line for every step between the first and the last, a step apart on screen.
        for (auto* axis : {&columns, &rows}) {
            std::vector<double>& v = *axis;
            std::sort(v.begin(), v.end());
            for (size_t i = 1; i < v.size(); ++i)
                EXPECT_NEAR(v[i] - v[i - 1], 2000.0 * param.PixelsPerUnit, 1.01) << "after line " << i - 1;
        }
        std::sort(eastings.begin(), eastings.end());
        for (size_t i = 1; i < eastings.size(); ++i) EXPECT_EQ(eastings[i] - eastings[i - 1], 2000);
        ASSERT_GT(eastings.size(), 3u);

        // The labels at the north ends name the full kilometre: "64" and "38" for 6 438 km.
        std::map<long, int> labelled;
        for (size_t i = 0; i + 1 < picture.Texts.size(); ++i) {
            const TGridText& lead = picture.Texts[i];
            const TGridText& tail = picture.Texts[i + 1];
            // A label is its leading digits ending one pixel left of the line and the last two
            // digits starting one pixel right of it, 10 pixels a character.
            if (lead.Y != tail.Y || tail.Text.size() != 2 ||
                tail.X - lead.X != 10.0 * double(lead.Text.size()) + 2.0)
                continue;
            const double x = plane.X(tail.X - 1.0);
            const long km = std::stol(lead.Text + tail.Text);
            for (size_t k = 0; k < columns.size(); ++k)
                if (std::fabs(plane.X(columns[k]) - x) < 2 * metresPerPixel) ++labelled[km];
        }
        for (const auto& [km, n] : labelled) EXPECT_EQ(km % 2, 0) << km;
        EXPECT_FALSE(labelled.empty());
        for (const auto& [km, n] : labelled)
            EXPECT_TRUE(std::binary_search(eastings.begin(), eastings.end(), km * 1000)) << km;
    }
    w.mdiArea->closeAllSubWindows();
}

}  // namespace test_demokmgrid_cases

// One measuring command at a time: choosing another one from the menus ends the one
// running, so that its clicks no longer go on under the new one, and the menu marks
// show the one that takes the clicks. The clicks of a zoom tool taken up meanwhile zoom
// and are no points of the measurement.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "desk.h"
#include "fixtures/matrixfixture.h"
#include "geodesy/projections.h"
#include "menuclicks.h"
#include "model/errortext.h"
#include "terrain/qanglepoint.h"

namespace test_measuringmodes_cases {

using desk::Desk;

namespace {

struct Opened {
    Desk d;
    MapChild* child = nullptr;
    Opened() {
        child = d.Open(d.sheet);
        if (child) {
            child->centerOn(d.At(4000, 4000));
            QApplication::processEvents();
        }
    }
    bool Menu(const QStringList& path) const { return apptest::ChooseFromMenu(d.w->menuBar(), path); }
    // The mouse goes to each point and clicks there.
    void Clicks(const std::vector<QPointF>& mapPoints) const {
        for (const QPointF& p : mapPoints) {
            d.Send(QEvent::MouseMove, d.At(p.x(), p.y()));
            d.Click(d.At(p.x(), p.y()));
        }
    }
};

// The whole length of the status bar's distance read-out, "D= last (whole)м ...", in
// metres; -1 when it shows none.
double DistanceShown(const QString& field) {
    const qsizetype open = field.indexOf('('), close = field.indexOf(')');
    if (!field.startsWith("D= ") || open < 0 || close < open) return -1;
    bool ok = false;
    const double metres = field.mid(open + 1, close - open - 1).toDouble(&ok);
    return ok ? metres : -1;
}

// The area of the status bar's read-out in square kilometres; -1 when it shows none.
double AreaShown(const QString& field) {
    if (!field.startsWith("S= ") || !field.endsWith(" кв.км")) return -1;
    bool ok = false;
    const double km2 = field.mid(3, field.size() - 3 - 6).toDouble(&ok);
    return ok ? km2 : -1;
}

const QStringList kArea = {"Измерения", "Площадь"};
const QStringList kHeights = {"Измерения", "Высота"};
const QStringList kDistance = {"Измерения", "Расстояние между точкам"};
const QStringList kRegion = {"Спецзадачи", "Создание района интереса..."};
const QStringList kAzimuth = {"Измерения", "Азимут"};

// A relief matrix 2 km square centred on the map point, its heights rising 1 m a cell to
// the east from 100 m (a slope of 0.57°), written into the desk's folder and opened with
// "Открыть  матрицы..."; false when it did not open.
bool OpenReliefAround(Opened& o, QPointF mapPoint) {
    const QPointF scene = o.d.At(mapPoint.x(), mapPoint.y());
    double B = 0, L = 0;
    if (!o.child->SceneToGeo(scene.x(), scene.y(), &B, &L)) return false;
    const double axial = 39.0 / 57.29577951308232;
    double u = 0, v = 0;
    if (GeoToMapFrame(B, L, axial, 1, 1, 0.0, 0.0, 0.0, 1.0, u, v) != 0) return false;
    MatrixFixture m;
    m.AxialMeridian = axial;
    m.SetGrid(21, 21, 100, u - 1000, v + 1000);
    m.Fill([](int, int c) { return 100.0 + c; });
    const QString path = o.d.world.dir.filePath("relief.mvr");
    if (!WriteMatrixFile(apptest::Std(path), m)) return false;
    o.d.said->nameLists.push_back({path});
    if (!apptest::ChooseFromMenu(o.d.w->menuBar(), o.d.Act("addMatrAct"))) return false;
    return o.child->reliefMatrices.size() == 1;
}

// Half of a 2 km square, and half of a 1 km one (the points are clicked in whole
// pixels: the areas come within 1 percent).
const std::vector<QPointF> kBig = {{3000, 3000}, {5000, 3000}, {5000, 5000}};
const std::vector<QPointF> kSmall = {{3000, 3000}, {4000, 3000}, {4000, 4000}};

}  // namespace

TEST(MeasuringModes, HeightsEndTheAreaAndTheAreaEndsTheHeights) {
    Opened o;
    ASSERT_TRUE(o.child);
    ASSERT_TRUE(o.Menu(kArea));
    o.Clicks(kBig);
    EXPECT_NEAR(AreaShown(o.d.Field(4)), 2.0, 0.02);

    // Heights: the area is over, its mark goes, and clicks read heights only.
    ASSERT_TRUE(o.Menu(kHeights));
    EXPECT_FALSE(o.d.Act("areaAct")->isChecked());
    EXPECT_TRUE(o.d.Act("hightAct")->isChecked());
    o.Clicks({{4500, 4500}});
    EXPECT_EQ(o.d.Field(0), GetErrorText(kErrNoMatrix)) << "no matrix is open";
    EXPECT_LT(AreaShown(o.d.Field(4)), 0);

    // The area again: a new one, of the points clicked from now on, without heights.
    ASSERT_TRUE(o.Menu(kArea));
    EXPECT_TRUE(o.d.Act("areaAct")->isChecked());
    EXPECT_FALSE(o.d.Act("hightAct")->isChecked());
    EXPECT_EQ(o.d.Field(4).trimmed().toStdString(), std::string(""));
    o.Clicks(kSmall);
    EXPECT_NEAR(AreaShown(o.d.Field(4)), 0.5, 0.005);
    EXPECT_NE(o.d.Field(0), GetErrorText(kErrNoMatrix));
}

// "Высота" reads the relief matrix where there is one, says a point beside it is outside
// it, and after "Закрыть матрицы..." says that no matrix is open. Before, it said
// "Выход за пределы матрицы" with no matrix at all.
TEST(MeasuringModes, HeightsSayWhenNoMatrixIsOpen) {
    Opened o;
    ASSERT_TRUE(o.child);
    ASSERT_TRUE(OpenReliefAround(o, {4500, 4500})) << o.d.Boxes().join('|').toStdString();
    ASSERT_TRUE(o.Menu(kHeights));
    o.Clicks({{4500, 4500}});
    EXPECT_TRUE(o.d.Field(4).startsWith("H= 1")) << o.d.Field(4).toStdString();
    o.Clicks({{1000, 1000}});
    EXPECT_EQ(o.d.Field(0), "Выход за пределы матрицы");

    o.d.said->choices.push_back(0);  // "Закрыть"
    ASSERT_TRUE(apptest::ChooseFromMenu(o.d.w->menuBar(), o.d.Act("delMatrAct")));
    ASSERT_TRUE(o.child->reliefMatrices.isEmpty());
    ASSERT_TRUE(o.d.Act("hightAct")->isChecked());
    o.Clicks({{4500, 4500}});
    EXPECT_EQ(o.d.Field(0), GetErrorText(kErrNoMatrix));
}

// "Угол склона" shows the slope it reads at the point pressed in a tool tip; a later press
// of another command (a distance, the heights, "Угол склона" after "Закрыть матрицы...",
// whose box says why) shows no tool tip of that reading. Before, every later press popped
// up the old "Угол … Экспозиция …" where nothing had been measured.
TEST(MeasuringModes, TheSlopeReadingIsShownOnlyWhereItWasRead) {
    const QStringList kSlope = {"Измерения", "Угол склона"};
    const struct {
        const char* name;
        std::function<bool(Opened&)> next;  // the command taken up after the slope
    } rows[] = {
        {"distance", [](Opened& o) { return o.Menu(kDistance); }},
        {"heights", [](Opened& o) { return o.Menu(kHeights); }},
        {"the slope again, the matrices closed",
         [](Opened& o) {
             o.d.said->choices.push_back(0);  // "Закрыть"
             return apptest::ChooseFromMenu(o.d.w->menuBar(), o.d.Act("delMatrAct")) &&
                    o.d.Act("slopAngleAct")->isChecked();
         }},
    };
    // The boxes that come, answered with their button (the application first: the answer
    // watches for them with a timer).
    TestApp();
    QStringList boxes;
    apptest::DialogAnswer<QMessageBox> answer([&boxes](QMessageBox& box) {
        boxes << box.text();
        if (QAbstractButton* ok = box.button(QMessageBox::Ok)) QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The tool tip shown while the button is held there (the release takes it away).
    auto tipOfPress = [](Opened& o, QPointF mapPoint) {
        const QPointF at = o.d.At(mapPoint.x(), mapPoint.y());
        o.d.Send(QEvent::MouseMove, at);
        o.d.Send(QEvent::MouseButtonPress, at);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        o.d.Send(QEvent::MouseButtonRelease, at);
        QToolTip::hideText();
        return tip;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Opened o;
        ASSERT_TRUE(o.child);
        ASSERT_TRUE(OpenReliefAround(o, {4500, 4500})) << o.d.Boxes().join('|').toStdString();
        ASSERT_TRUE(o.Menu(kSlope));
        const QString read = tipOfPress(o, {4500, 4500});
        ASSERT_TRUE(read.startsWith("Угол ")) << read.toStdString();
        ASSERT_TRUE(row.next(o));
        boxes.clear();
        EXPECT_EQ(tipOfPress(o, {3500, 3500}), QString());
        const bool closed = o.child->reliefMatrices.isEmpty();
        EXPECT_EQ(boxes, closed ? QStringList{"Не загружена матрица высот"} : QStringList());
    }
}

// The other pairs: each second command ends the first, whose mark goes, and its clicks
// serve the second from the first one on.
TEST(MeasuringModes, EveryPairEndsTheFirst) {
    struct Row {
        const char* name;
        QStringList first;
        std::vector<QPointF> before;  // clicked in the first
        QStringList second;
        const char* firstAction;
        const char* secondAction;
        std::vector<QPointF> clicks;  // clicked in the second
        double area;                  // what they give, -1 for no area
    } rows[] = {
        {"distance, then heights", kDistance, {{3500, 3500}}, kHeights, "distanceAct", "hightAct", {{4500, 4500}}, -1},
        // The region is not dragged yet: its rectangle does not end the area at the first click.
        {"region of interest, then area", kRegion, {}, kArea, "RegionInteresAct", "areaAct", kBig,
         2.0},
        {"area, then region of interest", kArea, {{3500, 3500}}, kRegion, "areaAct", "RegionInteresAct", {}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Opened o;
        ASSERT_TRUE(o.child);
        ASSERT_TRUE(o.Menu(row.first));
        o.Clicks(row.before);
        ASSERT_TRUE(o.Menu(row.second));
        EXPECT_FALSE(o.d.Act(row.firstAction)->isChecked());
        EXPECT_TRUE(o.d.Act(row.secondAction)->isChecked());
        o.Clicks(row.clicks);
        if (row.area > 0) EXPECT_NEAR(AreaShown(o.d.Field(4)), row.area, row.area / 100);
        EXPECT_TRUE(o.d.Act(row.secondAction)->isChecked());
    }
}

// A zoom tool taken up from the tool bar while a measurement takes its points: its click
// zooms and is no point of the measurement, which goes on with the clicks made once the
// tool is put down. Before, the click was taken as a point too: "Масштаб -" over a
// distance begun added a segment ("D= 13826.2 м" after one click), and over an azimuth
// begun opened its result for the zoom's point.
TEST(MeasuringModes, AZoomClickIsNoPointOfTheMeasurement) {
    struct Row {
        const char* name;
        std::function<bool(Opened&)> start;  // the command chosen
        std::vector<QPointF> before;         // clicked before the zoom tool is taken
        std::vector<QPointF> after;          // clicked once it is put down
        // What the user is shown at the end: the status bar, and the length each azimuth
        // dialog that came showed.
        std::function<void(Opened&, const std::vector<double>& dialogs)> check;
    };
    const std::vector<QPointF> corner = {{3000, 3000}};
    const Row rows[] = {
        {"distance",
         [](Opened& o) { return o.Menu(kDistance); },
         corner,
         {{5000, 3000}},
         [](Opened& o, const std::vector<double>&) {
             EXPECT_NEAR(DistanceShown(o.d.Field(4)), 2000.0, 100.0) << o.d.Field(4).toStdString();
         }},
        {"area",
         [](Opened& o) { return o.Menu(kArea); },
         {{3000, 3000}, {5000, 3000}},
         {{5000, 5000}},
         [](Opened& o, const std::vector<double>&) {
             EXPECT_NEAR(AreaShown(o.d.Field(4)), 2.0, 0.1) << o.d.Field(4).toStdString();
         }},
        {"azimuth",
         [](Opened& o) { return o.Menu(kAzimuth); },
         corner,
         {{3000, 5000}},
         [](Opened&, const std::vector<double>& dialogs) {
             ASSERT_EQ(dialogs.size(), 1u);
             EXPECT_NEAR(dialogs[0], 2000.0, 100.0) << "the azimuth of the two points clicked";
         }},
        {"point by azimuth",
         [](Opened& o) { return apptest::ChooseFromMenu(o.d.w->menuBar(), o.d.Act("findPointAngleAct")); },
         {},
         {{3000, 5000}},
         [](Opened&, const std::vector<double>& dialogs) { EXPECT_EQ(dialogs.size(), 1u); }},
    };
    for (const char* tool : {"scaleMinusAct", "scalePlusAct"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(tool) + ", " + row.name);
            Opened o;
            ASSERT_TRUE(o.child);
            std::vector<double> dialogs;
            apptest::DialogAnswer<QAnglePoint> close(
                [&dialogs](QAnglePoint& d) { dialogs.push_back(d.geoLine); });
            ASSERT_TRUE(row.start(o));
            o.Clicks(row.before);
            const QList<QToolButton*> buttons = apptest::ToolButtonsOf(*o.d.w, o.d.Act(tool));
            ASSERT_FALSE(buttons.isEmpty());
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
            ASSERT_TRUE(o.child->ZoomToolOn());
            const double scale = o.child->displayScale;
            o.Clicks({{4000, 4000}});
            ASSERT_NE(o.child->displayScale, scale) << "the click did not zoom";
            EXPECT_TRUE(dialogs.empty()) << "the zoom's click was taken as a point";
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
            ASSERT_FALSE(o.child->ZoomToolOn());
            o.Clicks(row.after);
            row.check(o, dialogs);
        }
    }
}

}  // namespace test_measuringmodes_cases

// One measuring command at a time: choosing another one from the menus ends the one
// running, so that its clicks no longer go on under the new one, and the menu marks
// show the one that takes the clicks.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <string>
#include <vector>

#include "desk.h"
#include "menuclicks.h"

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
    EXPECT_EQ(o.d.Field(0).toStdString(), std::string("Выход за пределы матрицы"));
    EXPECT_LT(AreaShown(o.d.Field(4)), 0);

    // The area again: a new one, of the points clicked from now on, without heights.
    ASSERT_TRUE(o.Menu(kArea));
    EXPECT_TRUE(o.d.Act("areaAct")->isChecked());
    EXPECT_FALSE(o.d.Act("hightAct")->isChecked());
    EXPECT_EQ(o.d.Field(4).trimmed().toStdString(), std::string(""));
    o.Clicks(kSmall);
    EXPECT_NEAR(AreaShown(o.d.Field(4)), 0.5, 0.005);
    EXPECT_NE(o.d.Field(0), "Выход за пределы матрицы");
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

}  // namespace test_measuringmodes_cases

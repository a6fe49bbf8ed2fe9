// "Разделение" from the main menu on a sheet, as the user meets it: a line picked is
// divided at the next click; an area picked asks for a cutting trajectory, which a
// double click finishes; a right press before the trajectory has two points is refused
// by the engine in its own words and changes nothing; a point or a caption is refused as
// an object of a kind that is not divided. The pieces are in the sheet when it is opened
// again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include "desk.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_divide_cases {

using desk::Desk;

namespace {

// The live objects of a kind in the window's active map.
int LiveOfKind(MapChild* child, char kind) {
    const auto* map = dynamic_cast<const TMap*>(child->adminMaps->GetActiveMap());
    int n = 0;
    for (int i = 0; map && i < map->Size(); ++i)
        if (const auto* plane = dynamic_cast<const TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (const auto* o = dynamic_cast<const TVObj*>(plane->At(k));
                    o && !o->Deleted && o->Kind == kind)
                    ++n;
    return n;
}

void DoubleClick(const Desk& d, QPointF scene) {
    d.Click(scene);
    d.Send(QEvent::MouseButtonDblClick, scene);
    d.Send(QEvent::MouseButtonRelease, scene);
}

// Closes the sheet and opens it again from its files.
MapChild* Reopen(Desk& d) {
    d.w->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
    return d.Open(d.sheet);
}

const char* const kDone = "Операция  выполнена";

}  // namespace

// The sample sheet holds one line (object 3, through (5000, 2500)) and one area
// (object 4, the square (2000..6000, 6000..9000) with a hole).
TEST(Divide, ALineAtAPointAndAnAreaAlongATrajectoryReachTheSheet) {
    struct Row {
        const char* what;
        char kind;
        QPointF pick;                 // map point of the pick
        const char* prompt;           // after the pick
        std::vector<QPointF> points;  // clicks after the pick; the last one a double click for an area
    } rows[] = {
        {"line", kKindLine, {5000, 2500}, "Введите точку деления", {{7000, 2550}}},
        {"area", kKindArea, {2500, 8500}, "Введите траекторию деления", {{1500, 7500}, {6500, 7500}}},
    };
    for (const Row& r : rows) {
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr) << r.what;
        const int before = LiveOfKind(child, r.kind);

        d.Act("edmapClipLineAct")->trigger();
        ASSERT_EQ(int(child->modeEditTask), 12) << r.what;
        d.Click(d.At(r.pick.x(), r.pick.y()));
        ASSERT_EQ(child->selectedObjs.size(), 1) << r.what;
        EXPECT_EQ(d.Field(0), QString::fromUtf8(r.prompt)) << r.what;
        for (size_t i = 0; i < r.points.size(); ++i) {
            const QPointF at = d.At(r.points[i].x(), r.points[i].y());
            if (r.kind == kKindArea && i + 1 == r.points.size())
                DoubleClick(d, at);
            else
                d.Click(at);
        }
        EXPECT_EQ(d.Field(0), QString::fromUtf8(kDone))
            << r.what << ": " << d.Boxes().join('|').toStdString();
        EXPECT_TRUE(d.Boxes().isEmpty()) << r.what << ": " << d.Boxes().join('|').toStdString();
        EXPECT_EQ(int(child->modeEditTask), 0) << r.what;
        EXPECT_EQ(LiveOfKind(child, r.kind), before + 1) << r.what;

        child = Reopen(d);
        ASSERT_NE(child, nullptr) << r.what;
        EXPECT_EQ(LiveOfKind(child, r.kind), before + 1) << r.what << ": the pieces are not in the sheet";
    }
}

// An area's cutting line needs two points: a right press after one point (or none) is
// the engine's refusal, shown in its text, and neither the window nor the files change.
TEST(Divide, AnAreaCutByFewerThanTwoPointsIsRefused) {
    for (int clicks : {0, 1}) {
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr);
        desk::AgeSet(d.sheet);
        const auto files = desk::SetStamps(d.sheet);
        const int areas = LiveOfKind(child, kKindArea);

        d.Act("edmapClipLineAct")->trigger();
        d.Click(d.At(2500, 8500));
        ASSERT_EQ(int(child->modeEditTask), 19) << clicks;
        if (clicks) d.Click(d.At(1500, 7500));
        d.Click(d.At(6500, 7500), Qt::RightButton);

        EXPECT_EQ(d.Boxes(), QStringList{GetErrorText(kErrPointCount)}) << clicks;
        EXPECT_EQ(GetErrorText(kErrPointCount),
                  QString::fromUtf8("Количество точек метрики не соответствует типу ( объекта)"));
        EXPECT_EQ(int(child->modeEditTask), 0) << clicks;
        EXPECT_EQ(LiveOfKind(child, kKindArea), areas) << clicks;
        EXPECT_TRUE(desk::SetStamps(d.sheet) == files)
            << clicks << ": a refused division wrote into the sheet";
    }
}

// A point object or a caption is not divided: the pick is refused with the kind's text
// and nothing is selected for a division.
TEST(Divide, PointsAndCaptionsAreRefusedAtThePick) {
    const struct {
        const char* what;
        QPointF pick;
    } rows[] = {
        {"point", {1000, 1000}},
        {"caption", {3250, 3000}},
    };
    for (const auto& r : rows) {
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.sheet);
        ASSERT_NE(child, nullptr) << r.what;
        d.Act("edmapClipLineAct")->trigger();
        d.Click(d.At(r.pick.x(), r.pick.y()));
        EXPECT_EQ(d.Boxes(), QStringList{GetErrorText(kErrObjectKind)}) << r.what;
        EXPECT_EQ(int(child->modeEditTask), 0) << r.what;
    }
}

}  // namespace test_divide_cases

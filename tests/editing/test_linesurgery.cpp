// The codes that divide, join and reshape lines and areas by entered points, as scripts
// of mouse events on a shown sheet; after each the sheet read again from its files must
// hold what the window shows.

#include <gtest/gtest.h>

#include "editengine/tmapeditor.h"
#include "editing/editwindow.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tvobj.h"

namespace test_linesurgery_cases {

using namespace edtest;

namespace {

// Each test opens its own EditWindow, sets a ModeEditTask code and feeds it picks, clicks, double
// clicks and right presses at map offsets. The window is then judged from several sides: the mode
// it is left in, the prompts and boxes shown, which object numbers are still live, the journal and
// the files. Where an operation must be refused, a MapState taken before the events is compared
// with the one after them. The order of events matters, since the same click can pick an object,
// enter a point or run the operation, depending on what came before.
const QString kDone = QString::fromUtf8("Операция  выполнена");
// Prompts are compared as whole strings, so the double space here counts. The box about a missing
// selection further down spells similar words with single spaces and cannot be built from this
// constant.
const QString kFailed = QString::fromUtf8("Операция  не выполнена");

}  // namespace

// The second pick decides the outcome: the pair is joined at once, refused with a box, or left
// waiting in mode 14 for a trajectory.
TEST(EditJoin, PairsOfObjects) {
    struct Case {
        const char* name;
        int first, second;
        int modeAfter;  // 14 when a trajectory is asked for
        // The whole list is compared, so an empty list means that no box at all may appear.
        QStringList boxes;
        // False covers both a refusal and a request for a trajectory; modeAfter and boxes tell the
        // two apart.
        bool joined;  // both gone, one record more
    };
    const QString notContour = QString::fromUtf8("Не выполнено,объекты не контурные");
    const QString oneClosed = QString::fromUtf8("Не выполнено,один линейный объект замкнут");
    // The open and closed pair stands in both orders, 20 with 23 and 23 with 20, because the
    // refusal must not depend on which line is picked first.
    const Case cases[] = {
        {"touching lines are joined without a trajectory", 20, 21, 0, {}, true},
        {"a line and an area", 20, 25, 0, {notContour}, false},
        {"an open and a closed line", 20, 23, 0, {oneClosed}, false},
        {"a closed and an open line", 23, 20, 0, {oneClosed}, false},
        {"two crossing closed lines are united", 23, 24, 0, {}, true},
        {"two crossing areas are united", 25, 26, 0, {}, true},
        {"separate areas ask for a trajectory", 25, 27, 14, {}, false},
        {"separate lines ask for a trajectory", 20, 22, 14, {}, false},
    };
    for (const Case& c : cases) {
        EditWindow w;
        const edittest::MapState before = edittest::StateOf(w.Map());
        w.v().setEditMode(ModeEditTask::ConLine);
        w.Pick(c.first);
        // The first pick only collects the object; nothing may be decided until there are two.
        EXPECT_EQ(w.v().selectedObjs.size(), 1) << c.name;
        w.Pick(c.second);
        EXPECT_EQ(int(w.v().modeEditTask), c.modeAfter) << c.name;
        EXPECT_EQ(w.Boxes(), c.boxes) << c.name;
        // Holds for the waiting rows too: while mode 14 expects points, modeFun stays None.
        EXPECT_EQ(w.v().modeFun, ModeFun::None) << c.name;
        if (c.joined) {
            EXPECT_FALSE(w.Live(c.first)) << c.name;
            EXPECT_FALSE(w.Live(c.second)) << c.name;
            EXPECT_EQ(w.Engine().JournalSize(), 1) << c.name;
            EXPECT_EQ(w.Prompts().last(), kDone) << c.name;
        } else {
            // For the rows that end in mode 14 this shows that asking for a trajectory has not yet
            // touched the sheet.
            EXPECT_EQ(edittest::StateOf(w.Map()), before) << c.name;
        }
        if (c.modeAfter == 14) {
            EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Введите траекторию")) << c.name;
        }
        // Checked for refused and waiting rows as well, so the files must agree with memory even
        // while a trajectory is still expected.
        EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
    }
}

// The same two picks as for a direct join, but on pairs that do not touch; the points entered in
// mode 14 then form the bridge, and ending the input runs the join.
TEST(EditJoin, ThroughATrajectory) {
    struct Case {
        const char* name;
        int first, second;
        std::vector<QPointF> trajectory;  // map offsets; the last is double-clicked
        // When true, the last point is entered by an ordinary click and a right press at the same
        // place ends the input.
        bool rightButton;
    };
    const Case cases[] = {
        {"two lines, double click", 20, 22, {{2000, 5000}, {3000, 4800}, {4000, 5000}}, false},
        {"two areas, right button", 25, 27, {{7400, 6400}, {8000, 6500}, {8500, 6400}}, true},
    };
    for (const Case& c : cases) {
        EditWindow w;
        w.v().setEditMode(ModeEditTask::ConLine);
        w.Pick(c.first);
        w.Pick(c.second);
        // Stops the test here on failure, because outside mode 14 the clicks below would not be
        // trajectory points.
        ASSERT_EQ(int(w.v().modeEditTask), 14) << c.name;
        // Clicks all points but the last, which needs its own ending: with three points i takes 0
        // and 1. Writing i + 1 < size() avoids the wrap that size() - 1 would give for an empty
        // unsigned size, but back() below still needs at least one point.
        for (size_t i = 0; i + 1 < c.trajectory.size(); ++i)
            w.Click(w.At(c.trajectory[i].x(), c.trajectory[i].y()));
        const QPointF last = w.At(c.trajectory.back().x(), c.trajectory.back().y());
        if (c.rightButton) {
            w.Click(last);
            w.RightPress(last);
        } else {
            w.DoubleClick(last);
        }
        EXPECT_EQ(int(w.v().modeEditTask), 0) << c.name;
        // Accepts the prompt at any position, so another prompt may follow it; the boxes are
        // printed on failure to show what the window answered instead.
        EXPECT_TRUE(w.Prompts().contains(kDone)) << c.name << " " << w.Boxes().join("|").toStdString();
        EXPECT_FALSE(w.Live(c.first)) << c.name;
        EXPECT_FALSE(w.Live(c.second)) << c.name;
        // One record undoes the whole join.
        EXPECT_EQ(w.Engine().JournalSize(), 1) << c.name;
        EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
    }
}

// Three points are entered, which meets the minimum for a bridge, so the refusal here comes from
// the geometry and not from the point count.
TEST(EditJoin, TrajectoryReachingOneAreaUnitesNothingAndSaysSo) {
    // The bridge leaves area 25 but stops short of area 27: no outline holds both, and
    // the sheet is left as it was, answered as not done (never "Операция  выполнена").
    for (bool rightButton : {false, true}) {
        // The checks below carry no case name, so this trace tells which way of ending the input
        // failed.
        SCOPED_TRACE(rightButton ? "right button" : "double click");
        EditWindow w;
        const edittest::MapState before = edittest::StateOf(w.Map());
        w.v().setEditMode(ModeEditTask::ConLine);
        w.Pick(25);
        w.Pick(27);
        ASSERT_EQ(int(w.v().modeEditTask), 14);
        // The bridge goes no further east than x = 8000, whereas the one that joins the same two
        // areas in the previous test runs on to 8500.
        w.Click(w.At(7000, 6400));
        w.Click(w.At(8000, 6500));
        const QPointF last = w.At(8000, 6300);
        if (rightButton) {
            w.Click(last);
            w.RightPress(last);
        } else {
            w.DoubleClick(last);
        }
        EXPECT_EQ(int(w.v().modeEditTask), 0);
        EXPECT_TRUE(w.Prompts().contains(kFailed));
        EXPECT_FALSE(w.Prompts().contains(kDone));
        // This failure is told by the prompt alone; a trajectory with too few points is answered
        // with a box instead.
        EXPECT_TRUE(w.Boxes().isEmpty()) << w.Boxes().join("|").toStdString();
        EXPECT_EQ(edittest::StateOf(w.Map()), before);
        // A join that fails must not leave an empty or half-made record, or an undo would have a
        // step with nothing behind it.
        EXPECT_EQ(w.Engine().JournalSize(), 0);
        EXPECT_TRUE(w.FilesMatchMemory());
    }
}

// A bridge ended before its third point joins nothing and says why; it is no file error.
TEST(EditJoin, TooShortATrajectoryIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        int first, second;
        std::vector<QPointF> clicks;  // map offsets; the last ends the input
        bool rightButton;
    };
    const Case cases[] = {
        {"two lines, double click on the first point", 20, 22, {{3000, 4800}}, false},
        {"two lines, right button after two points", 20, 22, {{2000, 5000}, {3000, 4800}}, true},
        {"two areas, double click on the second point", 25, 27, {{7400, 6400}, {8000, 6500}}, false},
    };
    // Comparing with a list of one text also proves that no second box, such as a file error,
    // follows the reason.
    const QStringList reason{QString::fromUtf8("Не выполнено,в траектории меньше трех точек")};
    for (const Case& c : cases) {
        EditWindow w;
        const edittest::MapState before = edittest::StateOf(w.Map());
        w.v().setEditMode(ModeEditTask::ConLine);
        w.Pick(c.first);
        w.Pick(c.second);
        ASSERT_EQ(int(w.v().modeEditTask), 14) << c.name;
        // With a single entry the condition 0 + 1 < 1 is false at once, so the double click is the
        // only input; with two entries just the first is clicked here.
        for (size_t i = 0; i + 1 < c.clicks.size(); ++i) w.Click(w.At(c.clicks[i].x(), c.clicks[i].y()));
        const QPointF last = w.At(c.clicks.back().x(), c.clicks.back().y());
        if (c.rightButton) {
            w.RightPress(last);
        } else {
            w.DoubleClick(last);
        }
        // The refusal ends the mode as well, so the missing points cannot be added afterwards and
        // the user starts again from the picks.
        EXPECT_EQ(int(w.v().modeEditTask), 0) << c.name;
        EXPECT_EQ(w.Boxes(), reason) << c.name;
        EXPECT_FALSE(w.Prompts().contains(kDone)) << c.name;
        EXPECT_EQ(edittest::StateOf(w.Map()), before) << c.name;
        EXPECT_EQ(w.Engine().JournalSize(), 0) << c.name;
        EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
    }
}

// One code serves both kinds of object, and the picked object chooses the path: a line waits for a
// single point, an area switches to mode 19 and waits for a trajectory.
TEST(EditDivide, LineAtAPointAndAreaAlongATrajectory) {
    {
        EditWindow w;
        w.v().setEditMode(ModeEditTask::ClipLine);
        w.Pick(28);
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Введите точку деления"));
        // One click is enough for a line; no double click or right press is needed to run the
        // division.
        w.Click(w.At(2000, 5600));
        EXPECT_EQ(int(w.v().modeEditTask), 0);
        EXPECT_EQ(w.Prompts().last(), kDone);
        // The divided line does not survive under its own number, so anything holding 28 after the
        // operation refers to a dead object.
        EXPECT_FALSE(w.Live(28));
        EXPECT_TRUE(w.FilesMatchMemory());
    }
    {
        EditWindow w;
        w.v().setEditMode(ModeEditTask::ClipLine);
        w.Pick(25);
        EXPECT_EQ(int(w.v().modeEditTask), 19);
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Введите траекторию деления"));
        // A click and a double click suffice to divide an area, while a joining trajectory is
        // refused below three points.
        w.Click(w.At(6500, 6400));
        w.DoubleClick(w.At(7500, 6400));
        EXPECT_EQ(int(w.v().modeEditTask), 0);
        EXPECT_EQ(w.Prompts().last(), kDone) << w.Boxes().join("|").toStdString();
        EXPECT_FALSE(w.Live(25));
        EXPECT_TRUE(w.FilesMatchMemory());
    }
}

TEST(EditDivide, RightPressDividesWithWhateverWasEntered) {
    EditWindow w;
    const edittest::MapState before = edittest::StateOf(w.Map());
    w.v().setEditMode(ModeEditTask::ClipLine);
    w.Pick(25);
    ASSERT_EQ(int(w.v().modeEditTask), 19);
    // No click came before this press, so the trajectory is empty when the input ends.
    w.RightPress(w.At(9500, 9500));
    // The engine decides: no points divide nothing, said in the system's own words
    // ("( объекта)" as the program has always written it).
    EXPECT_EQ(int(w.v().modeEditTask), 0);
    EXPECT_EQ(w.Boxes(),
              QStringList{QString::fromUtf8("Количество точек метрики не соответствует типу ( объекта)")});
    EXPECT_EQ(edittest::StateOf(w.Map()), before);
    EXPECT_TRUE(w.FilesMatchMemory());
}

// Two objects are picked first, then three points entered: the two ends of the section and one
// additional point. The third click runs the operation by itself.
TEST(EditReplaceSection, PickingPressStartsTheEntryAndTheThirdPointRuns) {
    EditWindow w;
    MapChild& v = w.v();
    v.setEditMode(ModeEditTask::RepTr1_2);
    w.Pick(28);
    // One object is not enough to start the point entry, so the next press is still taken as a
    // pick.
    EXPECT_FALSE(v.pointEntryStarted);
    w.Pick(20);
    ASSERT_EQ(v.selectedObjs.size(), 2);
    EXPECT_TRUE(v.pointEntryStarted);
    // The press that picked the second object must not also count as the first point of the
    // section, or the entry would run one click too early.
    EXPECT_TRUE(v.inputPoints.isEmpty());
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Введите начальную и конечную точку участка"));
    w.Click(w.At(1000, 5600));
    w.Click(w.At(3000, 5600));
    // The trailing space belongs to the prompt and is compared with the rest.
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Введите дополнительную точку участка "));
    // The two section ends alone run nothing; the mode is still active and waits for the
    // additional point.
    EXPECT_EQ(int(v.modeEditTask), 22);
    w.Click(w.At(1500, 5000));
    EXPECT_EQ(int(v.modeEditTask), 0);
    // The selection is emptied on completion, so the next code does not inherit these two objects.
    EXPECT_TRUE(v.selectedObjs.isEmpty());
    EXPECT_TRUE(w.FilesMatchMemory());
}

// The entry has two stages: points of the new trajectory up to a right press, then one extra point
// that runs the replacement. The second block removes the selection between the stages.
TEST(EditReplaceByTrajectory, ExtraPointRunsAndEmptySelectionIsRefused) {
    {
        EditWindow w;
        MapChild& v = w.v();
        v.setEditMode(ModeEditTask::RepNewTraject);
        w.Pick(28);
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Введите траекторию замены"));
        EXPECT_TRUE(v.pointEntryStarted);
        w.Click(w.At(1500, 5600));
        w.Click(w.At(2000, 6000));
        w.Click(w.At(2500, 5600));
        // The right press closes the trajectory but does not run anything yet; it only moves
        // editStep to 2, where the next click has a different meaning.
        w.RightPress(w.At(9500, 9500));
        EXPECT_EQ(v.editStep, 2);
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Укажите дополнительную точу на объекте"));
        w.Click(w.At(4000, 5600));
        // Searched for in the whole list because the completion prompt comes after it and is the
        // last one.
        EXPECT_TRUE(w.Prompts().contains(QString::fromUtf8("Выполнение")));
        EXPECT_EQ(int(v.modeEditTask), 0);
        EXPECT_EQ(w.Prompts().last(), kDone) << w.Boxes().join("|").toStdString();
        EXPECT_FALSE(w.Live(28));
        EXPECT_TRUE(w.FilesMatchMemory());
    }
    {
        EditWindow w;
        MapChild& v = w.v();
        v.setEditMode(ModeEditTask::RepNewTraject);
        w.Pick(28);
        w.Click(w.At(1500, 5600));
        w.RightPress(w.At(9500, 9500));
        // Clearing at this moment leaves a finished trajectory without an object, so the check for
        // an empty selection has to be made when the extra point arrives, not only at the pick.
        v.ClearSelection();
        w.Click(w.At(4000, 5600));
        EXPECT_EQ(int(v.modeEditTask), 0);
        EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Операция не выполнена не выбран объект")});
        EXPECT_TRUE(w.Prompts().contains(kFailed));
        EXPECT_TRUE(w.Live(28));
    }
}

TEST(EditCrossPoints, ActiveMapOutsideAndContinue) {
    const QString ask = QString::fromUtf8("Продолжить ввод точек пересечения ?");
    {
        EditWindow w;
        w.v().reliefMatrices.append(new TMtr);
        w.v().setEditMode(ModeEditTask::PointInput);
        // The flag is dropped after the mode was set, so the refusal must come from the click. The
        // complement is computed as int, hence the cast back to uint8_t; the other flags keep
        // their values.
        w.Map().Param->Flags &= uint8_t(~kParamActiveMap);
        // Forgets the changes made while entering the mode, so that the exact comparison with {0}
        // below sees only what the click caused.
        w.editModes->clear();
        w.Click(w.At(6000, 3000));
        EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Не выбрана активная карта")});
        EXPECT_TRUE(w.prompter.shown[0].title.isEmpty());
        EXPECT_EQ(int(w.v().modeEditTask), 0);
        EXPECT_EQ(Ints(*w.editModes), QList<int>{0});
    }
    {
        EditWindow w;
        w.v().reliefMatrices.append(new TMtr);
        w.v().setEditMode(ModeEditTask::PointInput);
        const size_t live = edittest::StateOf(w.Map()).size();
        // Outside the map: the box, then the question; Yes keeps the mode.
        w.prompter.answers = {true, false};
        // The two prepared answers are used in order: true for the question after this click,
        // false for the question after the click inside the map.
        w.Click(w.At(-20000, -20000));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(w.Boxes(), (QStringList{QString::fromUtf8("Точка за пределами карты"), ask}));
        EXPECT_EQ(w.prompter.shown[1].title, QString::fromUtf8("Подтвердите"));
        EXPECT_EQ(int(w.v().modeEditTask), 24);
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Укажите точку пересечения"));
        // Inside: a point object (with its caption), then No ends the mode.
        w.Click(w.At(6000, 3000));
        // Two boxes came from the outside click, and the inside click adds just the question, with
        // no message box before it.
        EXPECT_EQ(w.Boxes().size(), 3);
        EXPECT_TRUE(w.Prompts().contains(kDone));
        EXPECT_EQ(int(w.v().modeEditTask), 0);
        EXPECT_GT(edittest::StateOf(w.Map()).size(), live);
        EXPECT_TRUE(w.FilesMatchMemory(false));
    }
}

TEST(EditExtendShorten, ShortenEndsOnTheSecondPressExtendOnTheDoubleClick) {
    {
        EditWindow w;
        w.v().setEditMode(ModeEditTask::CutLine);
        w.Pick(28, 2);
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Укажите конец объекта, который изменяется "));
        // The same vertex is pressed twice with different meanings: the pick chose the line, this
        // click chooses which of its ends changes.
        w.Click(w.Vertex(28, 2));
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Введите точку укорочения"));
        EXPECT_EQ(int(w.v().modeEditTask), 30);
        // The single click both enters the point and runs the shortening.
        w.Click(w.At(4000, 5600));
        EXPECT_EQ(int(w.v().modeEditTask), 0);
        EXPECT_EQ(w.Prompts().last(), kDone) << w.Boxes().join("|").toStdString();
        // Although only one end changed, the result is stored under another number and 28 is no
        // longer live.
        EXPECT_FALSE(w.Live(28));
        EXPECT_TRUE(w.FilesMatchMemory());
    }
    {
        EditWindow w;
        w.v().setEditMode(ModeEditTask::LongLine);
        w.Pick(28, 2);
        w.Click(w.Vertex(28, 2));
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Введите траекторию удлинения"));
        w.Click(w.At(5500, 5800));
        // Extending takes a trajectory, so the first point leaves the mode at 29 and further
        // points may follow until the double click.
        EXPECT_EQ(int(w.v().modeEditTask), 29);
        w.DoubleClick(w.At(6000, 5800));
        EXPECT_EQ(int(w.v().modeEditTask), 0);
        EXPECT_EQ(w.Prompts().last(), kDone) << w.Boxes().join("|").toStdString();
        EXPECT_FALSE(w.Live(28));
        EXPECT_TRUE(w.FilesMatchMemory());
    }
}

}  // namespace test_linesurgery_cases

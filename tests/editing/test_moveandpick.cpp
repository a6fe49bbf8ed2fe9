// What the user sees after moving an object in a shown sheet: the moved object is
// picked again at its new place, also where it now reaches beyond the sheet's former
// bounds, and a click that did not drag moves nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "editengine/tmapeditor.h"
#include "editing/editwindow.h"
#include "editing/qaddpoint.h"
#include "mapwindow/qadminmaps.h"
#include "model/tf20map.h"
#include "model/tvobj.h"

namespace test_moveandpick_cases {

using namespace edtest;

namespace {

const QString kDone = QString::fromUtf8("Операция  выполнена");

int CurrentNumber(EditWindow& w) {
    const auto* v = dynamic_cast<const TVObj*>(w.v().currentObj.get());
    return v ? v->Number : 0;
}

}  // namespace

TEST(EditMoveAndPick, MovedObjectIsPickedAtItsNewPlace) {
    enum class How { Drag, TypedPoint };
    struct Case {
        const char* name;
        How how;
    } cases[] = {{"dragged after \"Выполнить\"", How::Drag}, {"moved to a point", How::TypedPoint}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow w;
        MapChild& v = w.v();
        // Line 22 runs from (4000, 5000) to (5000, 5000); its first point goes just inside
        // the sheet's east edge, so that its second point lies beyond the sheet's bounds.
        const TRectD bounds = w.Map().Bounds;
        const std::vector<double> before = w.Points(22);
        const QPointF target = w.At(bounds.x2 - edittest::kX0 - 300, 5000);
        const int last = w.Map().LastNumber;

        if (c.how == How::Drag) {
            v.setEditMode(ModeEditTask::MoveObj);
            w.Pick(22);
            v.funcendAct();  // "Выполнить" of the quick-edit menu arms the drag
            const QPointF from = w.Vertex(22, 0);
            w.Press(from);
            w.Move((from + target) / 2);
            w.Move(target);
            w.Release(target);
        } else {
            v.slotSetMode(ModeFun::PickObjects);
            w.Pick(22);
            v.editmovetoPoint();
            QAddPoint* dialog = v.addPointDialog;
            ASSERT_NE(dialog, nullptr);
            // A press on the map fills the dialog's degrees; "Принять", then "Выполнить".
            v.modeCoord = ModeCoord::GeoSK42;
            w.Click(target);
            dialog->findChild<QPushButton*>("pushButton_AddPoint_List")->click();
            ASSERT_EQ(dialog->points.size(), 1);
            dialog->findChild<QPushButton*>("pushButton")->click();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(w.Prompts().last(), kDone);
        EXPECT_FALSE(w.Live(22));
        const int moved = last + 1;
        ASSERT_TRUE(w.Live(moved));
        const std::vector<double> after = w.Points(moved);
        ASSERT_EQ(after.size(), before.size());
        ASSERT_GT(after[2], bounds.x2) << "the second point lies beyond the sheet's former bounds";

        // The pick tool finds the moved line at either of its points, and nothing at its
        // old place.
        v.slotSetMode(ModeFun::PickObjects);
        for (int k : {0, 1}) {
            w.Click(w.Vertex(moved, k));
            EXPECT_EQ(CurrentNumber(w), moved) << "point " << k;
        }
        double oldX = 0, oldY = 0;
        v.MapToScene((before[0] + before[2]) / 2, before[1], &oldX, &oldY);
        w.Click(QPointF(oldX, oldY));
        EXPECT_EQ(CurrentNumber(w), 0);
        EXPECT_TRUE(w.FilesMatchMemory());
    }
}

TEST(EditMoveAndPick, ClickWithoutDragMovesNothingAndTheDragStillWorks) {
    EditWindow w;
    MapChild& v = w.v();
    const edittest::MapState before = edittest::StateOf(w.Map());
    const std::vector<double> line = w.Points(22);
    v.setEditMode(ModeEditTask::MoveObj);
    w.Pick(22);
    v.funcendAct();
    const QString armed = w.Prompts().last();

    // A click where the drag should start: no copy, no record, no "done".
    w.Click(w.At(4500, 5000));
    EXPECT_EQ(v.modeEditTask, ModeEditTask::MoveObj);
    EXPECT_EQ(w.Prompts().last(), armed);
    EXPECT_FALSE(w.Prompts().contains(kDone));
    EXPECT_EQ(w.Engine().JournalSize(), 0);
    EXPECT_EQ(edittest::StateOf(w.Map()), before);

    // The drag the prompt asks for moves the line.
    const QPointF from = w.At(4500, 5000), to = w.At(4500, 3000);
    w.Press(from);
    w.Move(to);
    w.Release(to);
    EXPECT_EQ(w.Prompts().last(), kDone);
    EXPECT_FALSE(w.Live(22));
    const std::vector<double> after = w.Points(w.Map().LastNumber);
    ASSERT_EQ(after.size(), line.size());
    const TPnt a = w.MapPoint(w.Snapped(from)), b = w.MapPoint(w.Snapped(to));
    EXPECT_NEAR(after[1] - line[1], b.Y - a.Y, 1e-6);
    EXPECT_EQ(w.Engine().JournalSize(), 1);
    EXPECT_TRUE(w.FilesMatchMemory());
}

}  // namespace test_moveandpick_cases

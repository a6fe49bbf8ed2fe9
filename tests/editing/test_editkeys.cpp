// The edit keys of a map window: Escape, the held keys, the move and turn steps with
// their apply key, and Delete, each as key presses on a shown sheet; after a change
// the sheet read again from its files must hold what the window shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <cmath>

#include "editengine/tmapeditor.h"
#include "editing/editwindow.h"
#include "mapwindow/mapinput.h"
#include "model/tvobj.h"
#include "support/recordingnetworklink.h"

namespace test_editkeys_cases {

using namespace edtest;

namespace {

// The two spaces between the words belong to the text: prompts are compared as whole strings, so a
// single space would fail.
const QString kDone = QString::fromUtf8("Операция  выполнена");

// sendEvent runs the handlers before it returns and does not take the event over. The event can
// therefore live on the stack, and the window's state can be checked on the next line.
void Key(MapChild& v, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&v, &press);
}
void KeyUp(MapChild& v, int key) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&v, &release);
}
void Keys(MapChild& v, int key, int times, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) Key(v, key, mods);
}

// A sign drawer that only holds its points.
class PointsDrawer : public TMapSignPreview {
public:
    void Draw(QPainter*, int) override {}
    // Hands out the address of its own vector, so when Escape removes a point the test sees it
    // directly in points.
    QVector<QPointF>* EnteredPoints() override { return &points; }
    QVector<QPointF> points;
};

// Picks the object with the view tool in mode 0: it becomes the current object.
void PickInModeZero(EditWindow& w, int number) {
    w.v().slotSetMode(ModeFun::PickObjects);
    w.Pick(number);
    ASSERT_TRUE(w.v().currentObj);
}

// Compares the coordinates separately, so a failure names the axis that is off; what tells which
// of several calls failed.
void ExpectNear(QPointF a, QPointF b, double tol, const char* what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
}

}  // namespace

TEST(EditKeys, EscapeDropsTheLastEnteredPoint) {
    EditWindow w;
    MapChild& v = w.v();
    // The fractions tell truncation from rounding: once the third point is gone, the measure line
    // starts at (30, 40), while rounding (30.2, 40.9) would give (30, 41).
    v.inputPoints = {QPointF(10.5, 20.7), QPointF(30.2, 40.9), QPointF(50, 60)};
    v.measureLineShown = true;
    v.measureLine = QLine(50, 60, 70, 80);
    Key(v, Qt::Key_Escape);
    EXPECT_EQ(v.inputPoints, (QVector<QPointF>{QPointF(10.5, 20.7), QPointF(30.2, 40.9)}));
    EXPECT_EQ(v.measureLine, QLine(30, 40, 70, 80));  // the start on the new last point
    // The first of these presses goes from two points to one; the second finds a single point and
    // must leave it.
    Key(v, Qt::Key_Escape);
    Key(v, Qt::Key_Escape);
    EXPECT_EQ(v.inputPoints, QVector<QPointF>{QPointF(10.5, 20.7)});  // a single point stays

    struct Case {
        int kind;
        int left;  // drawer points after Escape from three
    };
    // Kinds 2, 8, 9 and 10 lose one of the three points; kinds 4, 11 and 0 keep all three, even
    // though the drawer offers its points in every row.
    const Case cases[] = {{2, 2}, {8, 2}, {9, 2}, {10, 2}, {4, 3}, {11, 3}, {0, 3}};
    auto* drawer = new PointsDrawer;  // owned by the window
    v.specSign = drawer;
    for (const Case& c : cases) {
        // Refilled for each row, because an earlier Escape may have shortened the same vector.
        drawer->points = {QPointF(1, 1), QPointF(2, 2), QPointF(3, 3)};
        v.specInputKind = ModeSpecInput(c.kind);
        Key(v, Qt::Key_Escape);
        EXPECT_EQ(drawer->points.size(), c.left) << c.kind;
    }
    // The drawer follows the same lower limit as inputPoints: a lone point survives Escape.
    drawer->points = {QPointF(1, 1)};
    v.specInputKind = ModeSpecInput::SpecialLine;
    Key(v, Qt::Key_Escape);
    EXPECT_EQ(drawer->points.size(), 1);
}

TEST(EditKeys, HeldKeysAreRemembered) {
    EditWindow w;
    MapChild& v = w.v();
    struct Case {
        int key;
        int held;
    };
    const Case cases[] = {{Qt::Key_H, 'H'}, {Qt::Key_R, 'R'}, {Qt::Key_V, 'V'}, {Qt::Key_A, 0}, {Qt::Key_Escape, 0}};
    for (const Case& c : cases) {
        // Starting from 'V' shows that a key outside H, R and V clears the held key: A and Escape
        // must turn it into 0, not leave it as it was.
        v.heldKey = 'V';
        Key(v, c.key);
        EXPECT_EQ(v.heldKey, c.held) << c.key;
        // The release must end in 0 for every row, including A and Escape, whose press has already
        // cleared the value.
        KeyUp(v, c.key);
        EXPECT_EQ(v.heldKey, 0) << c.key;
    }
}

TEST(EditKeys, MoveStepsAndKeypadEnter) {
    EditWindow w;
    MapChild& v = w.v();
    PickInModeZero(w, 22);
    // Both ends are read now, because applying the move leaves 22 no longer live and puts the
    // result under a new number.
    const QPointF a0 = w.Vertex(22, 0), a1 = w.Vertex(22, 1);
    // One step is 2 scene units, so four presses of 6 shift the preview by 4 * 2 = 8 along x.
    Keys(v, Qt::Key_6, 4, Qt::KeypadModifier);
    // The first step key itself takes the window from mode 0 into code 8; no setEditMode call is
    // needed. The object leaves currentObj and its points are held in editObjs until the move is
    // applied or dropped.
    EXPECT_EQ(int(v.modeEditTask), 8);
    EXPECT_EQ(v.modeFun, ModeFun::None);
    EXPECT_EQ(v.currentObj, nullptr);
    ASSERT_EQ(v.editObjs.size(), 1);
    ExpectNear(v.editObjs[0][0], a0 + QPointF(8, 0), 1e-6, "preview");
    // Steps the other ways cancel out.
    Key(v, Qt::Key_2);
    Key(v, Qt::Key_8);
    Key(v, Qt::Key_4);
    Key(v, Qt::Key_6);
    ExpectNear(v.editObjs[0][0], a0 + QPointF(8, 0), 1e-6, "preview after a round");

    Key(v, Qt::Key_Return);  // the main Return key applies nothing
    EXPECT_EQ(int(v.modeEditTask), 8);
    EXPECT_TRUE(w.Live(22));

    // Qt reports the keypad key as Key_Enter and the main one as Key_Return, so the two presses
    // reach the window as different keys. This one applies the move and returns to mode 0.
    Key(v, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(int(v.modeEditTask), 0);
    EXPECT_TRUE(v.selectedObjs.isEmpty());
    EXPECT_EQ(w.Prompts().last(), kDone);
    EXPECT_FALSE(w.Live(22));
    const int moved = w.Map().LastNumber;  // the moved copy is the newest object
    ASSERT_TRUE(w.Live(moved));
    ExpectNear(w.Vertex(moved, 0), a0 + QPointF(8, 0), 1e-6, "first point");
    ExpectNear(w.Vertex(moved, 1), a1 + QPointF(8, 0), 1e-6, "last point");
    EXPECT_TRUE(w.FilesMatchMemory());
}

TEST(EditKeys, FifteenTurnStepsTurnByThirtyDegrees) {
    EditWindow w;
    MapChild& v = w.v();
    PickInModeZero(w, 22);
    // The pick has set pressPoint, and the turn keys use it as the centre. It is copied before the
    // keys are sent, so the later checks do not depend on what they do to it.
    const QPointF centre = v.pressPoint;
    const QPointF a1 = w.Vertex(22, 1);
    // Fifteen steps of 2 units put the second input point 30 to the right of the centre, and the
    // turn is 30 degrees: one degree for each unit.
    Keys(v, Qt::Key_3, 15);
    EXPECT_EQ(int(v.modeEditTask), 2);
    // The size is asserted first because the next line reads index 1.
    ASSERT_EQ(v.inputPoints.size(), 3);
    EXPECT_EQ(v.inputPoints[1], centre + QPointF(30, 0));
    // A copy of the previewed points, kept because applying ends the mode while the result still
    // has to be compared with them.
    const QVector<QPointF> preview = v.editObjs[0];
    // The preview: turned by 30 degrees about the press point (clockwise on the screen).
    const double angle = std::atan2(preview[1].y() - centre.y(), preview[1].x() - centre.x()) -
                         std::atan2(a1.y() - centre.y(), a1.x() - centre.x());
    // Both directions are taken from the same centre, so their difference is the turn alone,
    // whatever direction the line had before.
    EXPECT_NEAR(angle * 180 / M_PI, 30.0, 1e-9);

    // Key 5 applies the turn here without the keypad modifier; in mode 0 the same key drops the
    // selection instead, as the next test shows.
    Key(v, Qt::Key_5);
    EXPECT_EQ(int(v.modeEditTask), 0);
    EXPECT_EQ(w.Prompts().last(), kDone);
    EXPECT_FALSE(w.Live(22));
    const int turned = w.Map().LastNumber;
    ExpectNear(w.Vertex(turned, 0), preview[0], 1e-6, "first point as previewed");
    ExpectNear(w.Vertex(turned, 1), preview[1], 1e-6, "last point as previewed");
    EXPECT_TRUE(w.FilesMatchMemory());
}

TEST(EditKeys, ApplyKeyInModeZeroDropsTheSelection) {
    EditWindow w;
    MapChild& v = w.v();
    PickInModeZero(w, 22);
    // The selection gets a clone, so dropping it must leave the points of the live object 22 as
    // they were.
    v.selectedObjs.append(v.currentObj->Clone());
    const std::vector<double> before = w.Points(22);
    const int renders = v.renderCount;
    Key(v, Qt::Key_5);
    EXPECT_TRUE(v.selectedObjs.isEmpty());
    EXPECT_EQ(v.currentObj, nullptr);
    // Asks for more renders than before, not for an exact number, so extra redraws do not break
    // the test.
    EXPECT_GT(v.renderCount, renders);
    EXPECT_EQ(w.Points(22), before);
    EXPECT_TRUE(w.Boxes().isEmpty());
}

TEST(EditKeys, DeleteMarksTheObjectDeletedWithoutAMessageAndDrawsTheMapAnew) {
    EditWindow w;
    MapChild& v = w.v();
    TRecordingNetworkLink link;
    v.SetNetworkLink(&link);
    PickInModeZero(w, 22);
    // Both counters are read after the pick, so they measure what Delete adds and not what the
    // pick caused.
    const int prompts = w.Prompts().size();
    const int renders = v.renderCount;
    Key(v, Qt::Key_Delete);
    EXPECT_FALSE(w.Live(22));
    EXPECT_TRUE(v.selectedObjs.isEmpty());
    EXPECT_EQ(w.Prompts().size(), prompts);
    EXPECT_TRUE(w.Boxes().isEmpty());
    EXPECT_GT(v.renderCount, renders);  // the picture no longer shows it
    EXPECT_TRUE(link.deleted.empty());
    EXPECT_EQ(int(v.modeEditTask), 0);
    EXPECT_TRUE(w.FilesMatchMemory());
    // link is declared after w and is therefore destroyed first; the window has to let go of its
    // address before that.
    v.SetNetworkLink(nullptr);
}

TEST(EditKeys, StepsAddToTheMouse) {
    {
        SCOPED_TRACE("code 8: a drag and two steps");
        EditWindow w;
        MapChild& v = w.v();
        v.setEditMode(ModeEditTask::MoveObj);
        w.Pick(22);
        // The drag is to move the object already picked, so the press below must not be taken as
        // another pick. ObjMetrToVec then loads the points of the selection for the drag.
        v.moveNeedsPick = false;
        ASSERT_TRUE(v.ObjMetrToVec(&v.selectedObjs, false));
        const QPointF a0 = w.Vertex(22, 0);
        const QPointF a = w.Snapped(w.At(3000, 3000));
        w.Press(a);
        w.Move(a + QPointF(40, 0));
        // The steps come while the button is still down. Two presses of 8 add 2 * -2 = -4 in y to
        // the drag of 40 in x, which gives the expected (40, -4).
        Keys(v, Qt::Key_8, 2);
        // The release repeats the position of the last move, so the key steps must survive it and
        // not be replaced by the bare pointer position.
        w.Release(a + QPointF(40, 0));
        EXPECT_EQ(int(v.modeEditTask), 0);
        ExpectNear(w.Vertex(w.Map().LastNumber, 0), a0 + QPointF(40, -4), 1e-6, "moved");
        EXPECT_TRUE(w.FilesMatchMemory());
    }
    {
        SCOPED_TRACE("code 15: the edited points move with the steps");
        EditWindow w;
        MapChild& v = w.v();
        PickInModeZero(w, 22);
        v.selectedObjs.append(v.currentObj->Clone());
        v.currentObj = nullptr;
        // The mode is set directly, without setEditMode, because the selection and current object
        // have just been put in place by hand.
        v.modeEditTask = ModeEditTask::QwicEditObj;
        ASSERT_TRUE(v.ObjMetrToVec(&v.selectedObjs, true));
        // With true as the second argument, the one selected object gives two entries in editObjs.
        // The keys shift entry 1, which is the one checked below.
        ASSERT_EQ(v.editObjs.size(), 2);
        const QPointF a0 = w.Vertex(22, 0);
        v.pressPoint = QPointF(5, 5);  // where the mouse left it
        // Three steps of -2 move the press point from x = 5 to -1 along with the edited points,
        // which shift by -6.
        Keys(v, Qt::Key_4, 3);
        EXPECT_EQ(v.pressPoint, QPointF(-1, 5));
        ExpectNear(v.editObjs[1][0], a0 - QPointF(6, 0), 1e-6, "edited points");
        Key(v, Qt::Key_Enter);
        EXPECT_EQ(int(v.modeEditTask), 0);
        EXPECT_EQ(w.Prompts().last(), kDone);
        ExpectNear(w.Vertex(w.Map().LastNumber, 0), a0 - QPointF(6, 0), 1e-6, "applied");
        EXPECT_TRUE(w.FilesMatchMemory());
    }
}

}  // namespace test_editkeys_cases

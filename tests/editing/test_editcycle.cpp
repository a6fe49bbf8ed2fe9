// The edit cycle of a map window: the set-up of every code, the common end of an
// operation, the point lists and grip frame of the objects under edit, and the undo.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "editengine/tmapeditor.h"
#include "editing/editwindow.h"
#include "mapwindow/qadminmaps.h"
#include "model/tmtr.h"
#include "model/tvobj.h"

namespace test_editcycle_cases {

using namespace edtest;

namespace {

enum class Cur { Arrow, Hand, Cross };

// Any shape other than hand and arrow counts as Cross, a bitmap cursor included, so Cross does not
// prove an exact shape.
Cur CursorOf(MapChild& v) {
    const Qt::CursorShape shape = v.viewport()->cursor().shape();
    if (shape == Qt::PointingHandCursor) return Cur::Hand;
    if (shape == Qt::ArrowCursor) return Cur::Arrow;
    return Cur::Cross;
}

const QString kPick = QString::fromUtf8("Укажите объект");

}  // namespace

// Builds the expected outcome of every code from 0 to 31, then runs them all through one window,
// so each case starts from what the mode before it left, apart from the fields reset in the loop.
TEST(EditSetup, EveryCode) {
    struct Case {
        int code;
        QList<int> emitted;
        QString prompt;
        Cur cursor;
        ModeFun tool;
        bool multiPick;
        int editStep;  // 7 is the value before the set-up
    };
    const QString blank = QStringLiteral(" ");
    // Codes that begin with picking an object: hand cursor, pick tool on, editStep untouched.
    // Several cases below copy this and change only what differs.
    auto groupA = [&](int code) { return Case{code, {code}, kPick, Cur::Hand, ModeFun::PickObjects, false, 7}; };
    auto groupB = [&](int code) { return Case{code, {code}, blank, Cur::Arrow, ModeFun::None, false, 7}; };
    std::vector<Case> cases;
    for (int code = 0; code <= 31; ++code) {
        switch (code) {
            case 1: case 2: case 7: case 8: case 12: case 16: case 17: case 18: case 21: case 25: case 29:
            case 30:
                cases.push_back(groupA(code));
                break;
            case 13: {
                Case c = groupA(code);
                c.prompt = QString::fromUtf8("Укажите объекты ");
                c.multiPick = true;
                cases.push_back(c);
                break;
            }
            case 15:
            case 23: {
                Case c = groupA(code);
                // Both steps differ from the 7 planted before the call, so setting 0 can be told
                // apart from setting nothing.
                c.editStep = code == 15 ? 1 : 0;
                cases.push_back(c);
                break;
            }
            case 20: {
                Case c = groupA(code);
                c.prompt = QString::fromUtf8("Укажите объекты левую клавишу мыши");
                c.multiPick = true;
                cases.push_back(c);
                break;
            }
            case 22: {
                Case c = groupA(code);
                c.prompt = QString::fromUtf8("Укажите объекты c нажатой левой кнопкой мыши");
                c.multiPick = true;
                cases.push_back(c);
                break;
            }
            case 9:  // an empty journal: nothing undone, no message
                cases.push_back(Case{9, {0, 0}, blank, Cur::Arrow, ModeFun::None, false, 7});
                break;
            case 24:  // no relief matrix in the window
                cases.push_back(Case{24, {24, 0}, QString::fromUtf8("Операция  не выполнена"), Cur::Arrow,
                                     ModeFun::None, false, 7});
                break;
            default:  // 0, 3, 14, 19, 26, 28, 31 and the reserved 4, 5, 6, 10, 11, 27
                cases.push_back(groupB(code));
                break;
        }
    }
    EditWindow w;
    ASSERT_TRUE(w.map);
    for (const Case& c : cases) {
        MapChild& v = w.v();
        // Two flags start opposite to what the set-up must leave (pointEntryStarted true,
        // moveNeedsPick false), so a set-up that ignores them fails. The spies and the box record
        // are emptied so that each case sees only its own output.
        v.multiPick = false;
        v.editStep = 7;
        v.moveNeedsPick = false;
        v.pointEntryStarted = true;
        w.prompter.shown.clear();
        w.status->clear();
        w.editModes->clear();
        v.setEditMode(ModeEditTask(c.code));
        EXPECT_EQ(Ints(*w.editModes), c.emitted) << c.code;
        EXPECT_EQ(int(v.modeEditTask), c.emitted.last()) << c.code;
        ASSERT_FALSE(w.Prompts().isEmpty()) << c.code;
        EXPECT_EQ(w.Prompts().last(), c.prompt) << c.code;
        EXPECT_EQ(CursorOf(v), c.cursor) << c.code;
        EXPECT_EQ(v.modeFun, c.tool) << c.code;
        EXPECT_EQ(v.multiPick, c.multiPick) << c.code;
        EXPECT_EQ(v.editStep, c.editStep) << c.code;
        EXPECT_FALSE(v.pointEntryStarted) << c.code;
        if (c.code != 9 && c.code != 24) { EXPECT_TRUE(v.moveNeedsPick) << c.code; }
        if (c.code == 24)
            EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Нет матрицы высот рельефа")});
        else
            EXPECT_TRUE(w.Boxes().isEmpty()) << c.code;
    }
}

// With one matrix in the list, code 24 stays in force instead of dropping to 0 with the box that
// EveryCode expects.
TEST(EditSetup, IntersectionPointsWithReliefMatrix) {
    EditWindow w;
    w.v().reliefMatrices.append(new TMtr);
    w.v().setEditMode(ModeEditTask::PointInput);
    EXPECT_EQ(int(w.v().modeEditTask), 24);
    EXPECT_EQ(CursorOf(w.v()), Cur::Cross);
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Укажите точку пересечения"));
}

// Runs the common end of an operation for a positive, a zero and a negative result, checking both
// the order of the visible steps and the state cleared. Only the negative result adds the tool
// reset, the box and the status text; the closing render and mode 0 are common to all three.
TEST(EditFinish, StepsInOrder) {
    struct Case {
        const char* name;
        int code;
        QStringList expected;
    };
    const Case cases[] = {
        {"success leaves no message", 1, {"render", "edit 0"}},
        {"nothing done", 0, {"render", "edit 0"}},
        {"failure: tool off, box, status, then the end",
         -66,
         {"mode 0", QString::fromUtf8("box ТЕРВАН: Объект в группе - функция не поддерживается"),
          QString::fromUtf8("status Операция  не выполнена"), "render", "edit 0"}},
    };
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        v.setEditMode(ModeEditTask::MoveObj);
        w.Pick(22);
        ASSERT_EQ(v.selectedObjs.size(), 1) << c.name;
        // From here to the clipboard entry the test fills state that the end must clear, so a
        // forgotten reset cannot pass on a default value.
        v.ObjMetrToVec(&v.selectedObjs, true);
        v.inputPoints = {QPointF(1, 1)};
        v.multiPick = true;
        v.pointEntryStarted = true;
        v.editEngine->gripIndex = 3;
        v.editEngine->vertexIndex = 4;
        v.gripIndex = 3;
        v.editEngine->clipboard.push_back(TBufObj());
        v.editStep = 5;
        QStringList log;
        QObject::connect(&v, &MapChild::changeMode, [&](int m) { log << QString("mode %1").arg(m); });
        QObject::connect(&v, &MapChild::SendStatusBar, [&](QString t, int f) {
            if (f == 0) log << "status " + t;
        });
        QObject::connect(&v, &MapChild::changeEditMode, [&](int m) { log << QString("edit %1").arg(m); });
        const size_t boxesBefore = w.prompter.shown.size();
        const size_t rendersBefore = w.w.renderer->calls.size();
        // Writes boxes into the same log as the signals, since a separate record could not show
        // their order relative to each other.
        struct BoxLog : TScriptedPrompter {
            QStringList* log;
            void Message(Icon, const QString& title, const QString& text) override {
                *log << "box " + title + ": " + text;
            }
        } boxes;
        boxes.log = &log;
        v.prompter = &boxes;
        // The render shows in the log as the first change of the renderer's calls.
        QObject::connect(&v, &MapChild::changeEditMode, [&](int) {
            // Slots run in connection order, so "edit 0" is already last and the insert lands just
            // before it: in the failure case the log has 4 entries and "render" goes in at index
            // 3. This proves that a render came before the mode signal, not where it fell among
            // the earlier steps.
            if (w.w.renderer->calls.size() > rendersBefore) log.insert(log.size() - 1, "render");
        });
        v.FinishEditOp(c.code);
        // boxes lives only for this pass of the loop, so the view gets the fixture's prompter back
        // before it goes out of scope.
        v.prompter = &w.prompter;
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(w.prompter.shown.size(), boxesBefore) << c.name;
        EXPECT_EQ(v.currentObj, nullptr) << c.name;
        EXPECT_TRUE(v.selectedObjs.isEmpty()) << c.name;
        EXPECT_TRUE(v.editObjs.isEmpty()) << c.name;
        EXPECT_TRUE(v.inputPoints.isEmpty()) << c.name;
        EXPECT_EQ(v.editEngine->gripIndex, -1) << c.name;
        EXPECT_EQ(v.editEngine->vertexIndex, -1) << c.name;
        EXPECT_EQ(v.gripIndex, -1) << c.name;
        EXPECT_FALSE(v.multiPick) << c.name;
        EXPECT_FALSE(v.pointEntryStarted) << c.name;
        EXPECT_TRUE(v.editEngine->clipboard.empty()) << c.name;
        EXPECT_EQ(CursorOf(v), Cur::Arrow) << c.name;
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        // Left for the modes that need them.
        EXPECT_EQ(v.editStep, 5) << c.name;
        EXPECT_TRUE(v.moveNeedsPick) << c.name;
        // Holds for the failure too, where changeMode(0) is emitted but the window's own modeFun
        // stays as it was.
        EXPECT_EQ(v.modeFun, ModeFun::PickObjects) << c.name;
    }
}

TEST(EditFrame, TenPointsAroundTheJointBounds) {
    // Two distances show that MatchingCenz shifts only the first frame point, while the other nine
    // follow the bounds.
    for (double matching : {40.0, 80.0}) {
        EditWindow w;
        MapChild& v = w.v();
        v.editEngine->MatchingCenz = matching;
        v.setEditMode(ModeEditTask::MoveObj);
        w.Pick(20);
        w.Pick(22);
        ASSERT_EQ(v.selectedObjs.size(), 2);
        ASSERT_TRUE(v.ObjMetrToVec(&v.selectedObjs, true));
        // Lines 20 and 22 span x 1000 to 5000 at y 5000 (north is up on the scene).
        const QPointF sw = w.At(1000, 5000), ne = w.At(5000, 5000);
        // Both lines lie at y 5000, so top equals bottom and the frame has no height; cx falls at
        // map x 3000.
        const double left = sw.x(), right = ne.x(), top = sw.y(), bottom = sw.y();
        const double cx = (left + right) / 2, cy = (top + bottom) / 2;
        // Point 0 stands off above the top edge. Points 1 to 9 start at the top middle, go round
        // by the right, bottom and left sides and close on the top middle again.
        const QVector<QPointF> frame = {{cx, top - matching}, {cx, top},    {right, top}, {right, cy},
                                        {right, bottom},      {cx, bottom}, {left, bottom}, {left, cy},
                                        {left, top},          {cx, top}};
        ASSERT_EQ(v.editObjs.size(), 3);
        EXPECT_EQ(v.editObjs[0], frame) << matching;
        EXPECT_EQ(v.editObjs[1], (QVector<QPointF>{w.At(1000, 5000), w.At(2000, 5000)}));
        EXPECT_EQ(v.editObjs[2], (QVector<QPointF>{w.At(4000, 5000), w.At(5000, 5000)}));
        EXPECT_DOUBLE_EQ(v.editEngine->frameDX, right - left);
        EXPECT_DOUBLE_EQ(v.editEngine->refX, cx);
    }
}

TEST(EditFrame, HeightIsNegativeAndUnreadableMetricsGetNoList) {
    EditWindow w;
    MapChild& v = w.v();
    v.setEditMode(ModeEditTask::MoveObj);
    w.Pick(25);
    w.Pick(28);
    ASSERT_EQ(v.selectedObjs.size(), 2);
    // The metric of the copy of 28 claims more than the file holds.
    static_cast<TVObj*>(v.selectedObjs[1])->MetricLength += 1600000;
    // An unreadable metric only costs that object its own list; the call as a whole still
    // succeeds.
    ASSERT_TRUE(v.ObjMetrToVec(&v.selectedObjs, true));
    ASSERT_EQ(v.editObjs.size(), 2);  // the frame and area 25
    // Scene y grows downward while north is up, so the top edge has the smaller y and a height
    // taken from bottom to top is negative.
    EXPECT_LT(v.editEngine->frameDY, 0.0);
    // The frame still takes the bounds of 28 (x 1000 to 5000, y 5600 to 6800).
    EXPECT_DOUBLE_EQ(v.editObjs[0][6].x(), w.At(1000, 5600).x());
    EXPECT_DOUBLE_EQ(v.editObjs[0][2].x(), w.At(7400, 6800).x());
    EXPECT_DOUBLE_EQ(v.editObjs[0][2].y(), w.At(7400, 6800).y());

    v.editObjs.clear();
    v.selectedObjs.insert(1, nullptr);
    // Unlike an unreadable metric, a null entry makes the whole call fail.
    EXPECT_FALSE(v.ObjMetrToVec(&v.selectedObjs, false));
    v.selectedObjs.removeAll(nullptr);
}

}  // namespace test_editcycle_cases

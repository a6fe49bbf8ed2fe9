// Input dispatch of the map window: the order in which press, move, release, double
// click and key events reach the task and edit handlers and the base view, picking with
// view tool 3, the right-button branches, rubber bands, Shift panning and the zoom keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QErrorMessage>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "overlaytest.h"

namespace test_input_cases {

using namespace ovtest;

namespace {

using Log = std::vector<std::string>;

// Every handler the window can hand on to, writing one line per call.
class Recorder : public TMapTaskInput, public TMapEditInput, public TMapPrintInput, public TMapObjectChooser {
public:
    // The log is borrowed. The recorder and the probe item write to the same one, which is how the
    // order between handlers and scene can be checked.
    explicit Recorder(Log* log) : log_(log) {}
    void TaskMousePress(MapChild* w, QMouseEvent*) override {
        log_->push_back("task.press");
        // Set from inside the press, as a task reading a value would do it, so the window meets
        // the text after its task handler returns.
        if (!tipOfPress.isEmpty()) w->tooltipText = tipOfPress;
    }
    void TaskMouseRightPress(MapChild*, QMouseEvent*) override { log_->push_back("task.right"); }
    void TaskMouseMove(MapChild*, QMouseEvent*) override { log_->push_back("task.move"); }
    void TaskMouseRelease(MapChild*, QMouseEvent*) override { log_->push_back("task.release"); }
    void TaskMouseDoubleClick(MapChild*, QMouseEvent*) override { log_->push_back("task.dbl"); }
    // The flags passed by pointer are left as the window set them, here and in the other edit
    // handlers, so the recorder does not steer the dispatch.
    void EditMousePress(MapChild*, QMouseEvent*, bool*, bool*) override { log_->push_back("edit.press"); }
    void EditMouseRightPress(MapChild*, QMouseEvent*, bool*) override { log_->push_back("edit.right"); }
    void EditMouseMove(MapChild*, QMouseEvent*, bool, bool) override { log_->push_back("edit.move"); }
    void EditMouseRelease(MapChild*, QMouseEvent*, bool*, bool*) override { log_->push_back("edit.release"); }
    void EditMouseDoubleClick(MapChild*, QMouseEvent*, bool*) override { log_->push_back("edit.dbl"); }
    void EditKeyPress(MapChild*, QKeyEvent* e) override {
        log_->push_back("edit.key");
        lastKeySeen = e->key();
    }
    void ContextMenuEdit(MapChild*, QPoint) override { log_->push_back("menu.edit"); }
    void ContextMenuGroupObj(MapChild*, QPoint) override { log_->push_back("menu.group"); }
    void ContextMenuPoint(MapChild*, QPoint) override { log_->push_back("menu.point"); }
    void PickPrintObject(MapChild*) override { log_->push_back("print.pick"); }
    // A query answered from the field the test sets; it leaves no line in the log.
    bool WaitsForFragment(MapChild*) override { return waitsForFragment; }
    void SetPrintRect(MapChild*, const QRectF& r) override {
        log_->push_back("print.rect");
        printRect = r;
    }
    void CreateSaveFragDialog(MapChild*) override { log_->push_back("frag.dialog"); }
    bool ChooseObject(MapChild*, const QVector<TObj*>& objects, TObj** chosen) override {
        // The number of hits offered goes into the line, so "info.3" says that three objects lay
        // under the point.
        log_->push_back("info." + std::to_string(objects.size()));
        // An index outside the list, such as -1, plays the cancelled dialog: the answer is false
        // and chosen is left alone.
        if (choose < 0 || choose >= objects.size()) return false;
        *chosen = objects[choose];
        return true;
    }

    bool waitsForFragment = false;
    // The tool tip the task's press reads (a slope, say); empty for none.
    QString tipOfPress;
    QRectF printRect;
    int choose = 0;
    int lastKeySeen = 0;

private:
    Log* log_;
};

// A scene item under the test point that notes what reaches the scene.
class ItemProbe : public QGraphicsRectItem {
public:
    ItemProbe(const QRectF& r, Log* log) : QGraphicsRectItem(r), log_(log) {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        log_->push_back("item.press");
        // Accepting the press keeps the scene from offering it to items underneath.
        e->accept();
    }
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) override {
        log_->push_back("item.dbl");
        e->accept();
    }

private:
    Log* log_;
};

// A shown window with every handler recorded and a probe item at the test point.
struct InputWindow : OverlayWindow {
    // The base class has shown and laid out the window by now, so At gives final scene points. One
    // recorder stands in for all four handlers, and the log is declared before it.
    InputWindow() : rec(&log) {
        v().SetTaskInput(&rec);
        v().SetEditInput(&rec);
        v().SetPrintInput(&rec);
        v().SetObjectChooser(&rec);
        // The item covers 380 to 420 by 280 to 320 from the visible corner, which puts kMid at its
        // centre. The scene owns it once it is added.
        item = new ItemProbe(QRectF(At(380, 280), QSizeF(40, 40)), &log);
        v().scene->addItem(item);
    }
    // Sends a mouse event at a viewport position.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Qt reports the buttons held after the event, so a release carries none. A move carries
        // none either, even in the middle of a test's drag.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(v().viewport()->mapToGlobal(at)), button,
                      type == QEvent::MouseMove ? Qt::NoButton : buttons, mods);
        // sendEvent returns after the event has been handled, so the log is complete at once.
        // Mouse events go to the viewport, where a graphics view receives them.
        QApplication::sendEvent(v().viewport(), &e);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        // Keys go to the view itself, not to its viewport.
        QApplication::sendEvent(&v(), &press);
    }
    void KeyUp(int key) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&v(), &release);
    }
    Log log;
    Recorder rec;
    ItemProbe* item = nullptr;
};

const QPoint kMid(400, 300);  // viewport point over the probe item

}  // namespace

// The whole log is compared, so an extra call or a wrong order fails a case just as a missing call
// does.
TEST(InputDispatch, HandlerOrderPerEvent) {
    struct Case {
        const char* name;
        std::function<void(InputWindow&)> act;
        Log expected;
    };
    const Case cases[] = {
        {"left press: tool, task, edit, then the base view",
         [](InputWindow& w) { w.Mouse(QEvent::MouseButtonPress, kMid); },
         {"task.press", "edit.press", "item.press"}},
        {"left press whose task reads a tool tip stops before the base view",
         [](InputWindow& w) {
             // The recorder writes this text during the press; the missing "item.press" shows that
             // the base view was not reached.
             w.rec.tipOfPress = "X= 1 Y= 2";
             w.Mouse(QEvent::MouseButtonPress, kMid);
         },
         {"task.press", "edit.press"}},
        {"a tool tip of an earlier press is not this one's",
         [](InputWindow& w) {
             // This text is there before the press begins, so the window has to tell a leftover
             // from a tip its task has just read, and go on to the base view.
             w.v().tooltipText = "X= 1 Y= 2";
             w.Mouse(QEvent::MouseButtonPress, kMid);
         },
         {"task.press", "edit.press", "item.press"}},
        {"right press without selection",
         [](InputWindow& w) { w.Mouse(QEvent::MouseButtonPress, kMid, Qt::RightButton); },
         {"task.right", "edit.right", "item.press"}},
        {"move",
         [](InputWindow& w) { w.Mouse(QEvent::MouseMove, kMid, Qt::NoButton); },
         {"task.move", "edit.move"}},
        {"left release: edit, then task",
         [](InputWindow& w) { w.Mouse(QEvent::MouseButtonRelease, kMid); },
         {"edit.release", "task.release"}},
        {"right release: task only",
         [](InputWindow& w) { w.Mouse(QEvent::MouseButtonRelease, kMid, Qt::RightButton); },
         {"task.release"}},
        {"left double click never reaches the scene",
         [](InputWindow& w) { w.Mouse(QEvent::MouseButtonDblClick, kMid); },
         {"edit.dbl", "task.dbl"}},
        {"right double click: task only",
         [](InputWindow& w) { w.Mouse(QEvent::MouseButtonDblClick, kMid, Qt::RightButton); },
         {"task.dbl"}},
        {"pick tool press hands the pick to printing first",
         [](InputWindow& w) {
             // The map has no objects here, so the pick finds nothing to choose from and no "info"
             // line appears.
             w.v().modeFun = ModeFun::PickObjects;
             w.Mouse(QEvent::MouseButtonPress, kMid);
         },
         {"print.pick", "task.press", "edit.press", "item.press"}},
        {"any key reaches the edit keys", [](InputWindow& w) { w.Key(Qt::Key_Delete); }, {"edit.key"}},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no tool, tip or log line carries over to the next.
        InputWindow w;
        c.act(w);
        EXPECT_EQ(w.log, c.expected) << c.name;
    }
}

TEST(InputDispatch, PressAndDoubleClickStoreTheScenePoint) {
    InputWindow w;
    w.Mouse(QEvent::MouseButtonPress, QPoint(10, 20));
    EXPECT_EQ(w.v().pressPoint, w.At(10, 20));
    w.Mouse(QEvent::MouseButtonDblClick, QPoint(30, 40));
    EXPECT_EQ(w.v().pressPoint, w.At(30, 40));
    // A move updates cursorPoint, while the two presses before it were checked against pressPoint.
    w.Mouse(QEvent::MouseMove, QPoint(50, 60), Qt::NoButton);
    EXPECT_EQ(w.v().cursorPoint, w.At(50, 60));
}

namespace {

TVObj* AddLine(TPlane* plane, int number, double x1, double y1, double x2, double y2) {
    auto* o = new TVObj;
    // The line joins its plane before it gets its geometry; Extent is copied from Bounds at the
    // end, after SetPoints has taken the coordinates as a flat x, y list.
    plane->Insert(o, -1);
    o->Number = number;
    o->Kind = kKindLine;
    const double xy[] = {x1, y1, x2, y2};
    o->SetPoints(2, xy);
    o->FirstPnt = TPnt(x1, y1);
    o->LastPnt = TPnt(x2, y2);
    o->Extent = o->Bounds;
    return o;
}

// Lines through the map point (20000, 20000): `count` of them.
void AddCrossingLines(InputWindow& w, int count) {
    auto* plane = new TPlane;
    w.map->Insert(plane, -1);
    // Each line is tilted a little more but keeps its midpoint: for i = 1 it runs from (19100,
    // 19000) to (20900, 21000), whose middle is again (20000, 20000). Numbers start at 100, so a
    // test can tell which line was chosen.
    for (int i = 0; i < count; ++i) AddLine(plane, 100 + i, 19000 + i * 100, 19000, 21000 - i * 100, 21000);
}

}  // namespace

TEST(InputDispatch, PickToolChoosesAmongHitsAndCtrlTogglesTheSelection) {
    InputWindow w;
    AddCrossingLines(w, 3);
    // The viewport pixel over the common midpoint, where a press hits every line added.
    const QPoint at = w.v().mapFromScene(w.Scene(20000, 20000));
    // Index 1 is the second hit offered. The test expects number 101 for it, so the hits must come
    // in the order of insertion.
    w.rec.choose = 1;
    w.v().modeFun = ModeFun::PickObjects;

    // Three hits: the information dialog chooses; without Ctrl nothing is selected.
    w.Mouse(QEvent::MouseButtonPress, at);
    // The choice is made before the handlers run, so its line comes first in the log.
    EXPECT_EQ(w.log.front(), "info.3");
    ASSERT_NE(w.v().currentObj, nullptr);
    EXPECT_EQ(dynamic_cast<TVObj*>(w.v().currentObj.get())->Number, 101);
    EXPECT_TRUE(w.v().selectedObjs.isEmpty());

    // With Ctrl the chosen object's copy joins the selection, and leaves it again.
    w.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(w.v().selectedObjs.size(), 1);
    // The pointers differ while the numbers agree: the selection holds a copy, not the current
    // object itself.
    EXPECT_NE(w.v().selectedObjs[0], w.v().currentObj.get());
    EXPECT_EQ(dynamic_cast<TVObj*>(w.v().selectedObjs[0])->Number, 101);
    // The same object is chosen again, and it has to be matched with its copy in the selection.
    // Taking it out also clears the current object.
    w.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(w.v().selectedObjs.isEmpty());
    EXPECT_EQ(w.v().currentObj, nullptr);

    // A cancelled dialog leaves no current object; Ctrl with Shift does not toggle.
    w.rec.choose = -1;
    w.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.v().currentObj, nullptr);
    w.rec.choose = 0;
    // This time an object is chosen, so the empty selection is due to Shift and not to a cancelled
    // dialog.
    w.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.v().selectedObjs.isEmpty());

    // multiPick toggles without Ctrl.
    w.v().multiPick = true;
    // The same press without modifiers left the selection empty at the start of this test; the
    // flag alone makes the difference.
    w.Mouse(QEvent::MouseButtonPress, at);
    EXPECT_EQ(w.v().selectedObjs.size(), 1);
}

TEST(InputDispatch, PickToolSingleHitNeedsNoDialog) {
    InputWindow w;
    AddCrossingLines(w, 1);
    w.v().modeFun = ModeFun::PickObjects;
    w.Mouse(QEvent::MouseButtonPress, w.v().mapFromScene(w.Scene(20000, 20000)));
    ASSERT_NE(w.v().currentObj, nullptr);
    // With one hit there is no "info" line ahead of the printing handler, yet the current object
    // is set.
    EXPECT_EQ(w.log.front(), "print.pick");
}

// Runs a right press over combinations of current object, group link, selection and edit mode.
// Beyond the log it checks the view tool, the mode signal, the selection and the blink, since a
// branch may change these without calling a handler.
TEST(InputDispatch, RightPressBranches) {
    struct Case {
        const char* name;
        bool current, group, selection;
        int edit;
        Log expected;  // after the two handlers
        bool toolReset, selectionLeft;
    };
    const Case cases[] = {
        {"current object opens the edit menu", true, false, false, 0, {"menu.edit"}, false, false},
        {"group head or member opens the group menu", true, true, false, 0, {"menu.group"}, false, false},
        {"selection without current object is cleared", false, false, true, 0, {}, false, false},
        {"nothing: the view tool returns to 0", false, false, false, 0, {"item.press"}, true, false},
        {"an edit mode keeps everything", true, false, true, 8, {"item.press"}, false, true},
        // The zoom tool took the pick's highlight away; the press is on no object.
        {"a current object not shown picked: the view tool returns to 0", true, false, false, 0, {"item.press"},
         true, false},
    };
    for (const Case& c : cases) {
        InputWindow w;
        QSignalSpy mode(&w.v(), &MapChild::changeMode);
        w.v().modeEditTask = ModeEditTask(c.edit);
        auto object = std::make_shared<TVObj>();
        // With this bit set the press opens the group menu; the first case has the same object
        // without it and gets the edit menu.
        if (c.group) object->LinkFlags = 0x40;
        if (c.current) w.v().currentObj = object;
        // A current object is picked and drawn as such by "Идентификация", but in the
        // last case, where a zoom tool has taken its place.
        const bool shown = c.current && std::string(c.name).find("not shown") == std::string::npos;
        // Where nothing is shown picked the tool starts as ZoomIn, not None, so a return to None
        // is a real change and toolReset can tell it from no change.
        w.v().modeFun = shown ? ModeFun::PickObjects : ModeFun::ZoomIn;
        // A pick would have left its object among the hits. The last case lacks both this entry
        // and the pick tool, so its current object does not open a menu.
        if (shown) w.v().adminMaps->hits.push_back(object);
        if (c.selection) {
            w.v().selectedObjs = {new TVObj};
            w.v().blinkTimer.start(200, &w.v());
            // Set to the hidden phase by hand, so the check below proves that clearing the
            // selection puts it back to true and does not just find it so.
            w.v().blinkPhase = false;
        }
        w.Mouse(QEvent::MouseButtonPress, kMid, Qt::RightButton);
        // Both handlers come first in every case; the table lists just what the branch adds after
        // them.
        Log expected = {"task.right", "edit.right"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(w.log, expected) << c.name;
        EXPECT_EQ(w.v().modeFun == ModeFun::None, c.toolReset) << c.name;
        // The signal goes out once when the tool is reset and not at all when it stays.
        EXPECT_EQ(mode.size(), c.toolReset ? 1 : 0) << c.name;
        EXPECT_EQ(!w.v().selectedObjs.isEmpty(), c.selectionLeft) << c.name;
        if (c.selection && !c.selectionLeft) {
            EXPECT_FALSE(w.v().blinkTimer.isActive()) << c.name;
            EXPECT_TRUE(w.v().blinkPhase) << c.name;
        }
        w.v().currentObj = nullptr;
        w.v().blinkTimer.stop();
    }
}

TEST(FoundObjectBlink, StopsWhenTheSelectionIsClearedOrTheSearchCloses) {
    InputWindow w;
    w.v().selectedObjs = {new TVObj};
    // Started directly on the view, without a search. The first tick has to turn blinkPhase from
    // true to false.
    w.v().blinkTimer.start(200, &w.v());
    // Wait for the first tick itself, not for a fixed time: on a loaded machine a fixed
    // wait can span two ticks, which turn the phase back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.v().blinkPhase; }, 10000)) << "the blink runs";
    // A task change clears the selection; the next tick ends the blink instead of
    // filling the selection again.
    w.v().ClearSelection();
    // The timer is not stopped by ClearSelection itself as far as this test requires, so it waits
    // for the tick that ends the blink.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.v().blinkTimer.isActive(); }, 10000));
    EXPECT_TRUE(w.v().blinkPhase);
    EXPECT_TRUE(w.v().selectedObjs.isEmpty());
    // Closing the search stops it at once.
    w.v().selectedObjs = {new TVObj};
    w.v().blinkTimer.start(200, &w.v());
    // The hidden phase is the state in which stopping matters: StopFoundBlink must bring it back
    // to true without waiting for a tick.
    w.v().blinkPhase = false;
    w.v().StopFoundBlink();
    EXPECT_FALSE(w.v().blinkTimer.isActive());
    EXPECT_TRUE(w.v().blinkPhase);
}

TEST(InputDispatch, RubberBandsFollowTheMouse) {
    InputWindow w;
    // The fragment tool drags taskRect from the press point to the cursor.
    w.v().modeFun = ModeFun::PickFragment;
    w.Mouse(QEvent::MouseButtonPress, QPoint(100, 100));
    EXPECT_TRUE(w.v().taskRectDragging);
    w.Mouse(QEvent::MouseMove, QPoint(250, 180), Qt::NoButton);
    // No release has been sent yet, so this is the rectangle in the middle of the drag.
    EXPECT_EQ(w.v().taskRect, QRectF(w.At(100, 100), w.At(250, 180)));

    // The guide line ends at the cursor, held level by 'H' until a key is released.
    w.v().measureLineShown = true;
    // Starts with no length at (10, 10), so each end point checked below comes from the cursor and
    // the held key alone.
    w.v().measureLine = QLine(w.At(10, 10).toPoint(), w.At(10, 10).toPoint());
    w.v().heldKey = 'H';
    w.Mouse(QEvent::MouseMove, QPoint(60, 90), Qt::NoButton);
    // With 'H' the cursor at (60, 90) gives the end (60, 10): x follows and y stays at the start.
    // With 'V' it is the other way round and gives (10, 90).
    EXPECT_EQ(w.v().measureLine.p2(), w.At(60, 10).toPoint());
    w.v().heldKey = 'V';
    w.Mouse(QEvent::MouseMove, QPoint(60, 90), Qt::NoButton);
    EXPECT_EQ(w.v().measureLine.p2(), w.At(10, 90).toPoint());
    w.KeyUp(Qt::Key_V);
    // Releasing a key sets heldKey to 0, after which the same cursor position gives the free end
    // (60, 90).
    EXPECT_EQ(w.v().heldKey, 0);
    w.Mouse(QEvent::MouseMove, QPoint(60, 90), Qt::NoButton);
    EXPECT_EQ(w.v().measureLine.p2(), w.At(60, 90).toPoint());

    // The input square keeps its centre; its half side is the cursor's x distance.
    w.v().inputRectDragging = true;
    w.v().inputRect = QRectF(w.At(200, 200), QSizeF(0, 0));
    w.Mouse(QEvent::MouseMove, QPoint(230, 400), Qt::NoButton);
    // The centre is (200, 200) and the cursor is 30 away in x, so the square runs from 170 to 230
    // both ways. The y distance of 200 plays no part.
    EXPECT_EQ(w.v().inputRect, QRectF(w.At(170, 170), w.At(230, 230)));
}

TEST(InputDispatch, FragmentRubberBandEndsInPrintOrSaveFragment) {
    struct Case {
        const char* name;
        int task;
        bool waits;
        std::string handed;
        bool toolReset;
    };
    const Case cases[] = {
        {"print preview waiting for a fragment", 21, true, "print.rect", true},
        {"print preview not waiting", 21, false, "", false},
        {"save fragment", 49, false, "frag.dialog", false},
        {"another task keeps the rectangle for its handler", 36, false, "", false},
    };
    for (const Case& c : cases) {
        InputWindow w;
        w.v().modeFunTask = ModeFunTask(c.task);
        w.v().modeFun = ModeFun::PickFragment;
        w.rec.waitsForFragment = c.waits;
        w.Mouse(QEvent::MouseButtonPress, QPoint(100, 100));
        w.Mouse(QEvent::MouseMove, QPoint(200, 150), Qt::NoButton);
        // Drops the lines of the press and the move, so the comparison covers the release alone.
        w.log.clear();
        w.Mouse(QEvent::MouseButtonRelease, QPoint(200, 150));
        Log expected = {"edit.release"};
        if (!c.handed.empty()) expected.push_back(c.handed);
        // The task's release comes last, after a fragment has been handed to printing or saving.
        expected.push_back("task.release");
        EXPECT_EQ(w.log, expected) << c.name;
        EXPECT_FALSE(w.v().taskRectDragging) << c.name;
        // The rectangle is still there after the release in every case, so a handler can read it
        // then; only the dragging flag is cleared.
        EXPECT_EQ(w.v().taskRect, QRectF(w.At(100, 100), w.At(200, 150))) << c.name;
        if (c.handed == "print.rect") {
            EXPECT_EQ(w.rec.printRect, w.v().taskRect);
        }
        EXPECT_EQ(w.v().modeFun == ModeFun::None, c.toolReset) << c.name;
    }
}

// A drag that is long enough fits its rectangle into the window: 800 / 200 and 600 / 150 are both
// 4, and 250 / 4 is 62.5. Anything counted as a click halves the display scale to 125, as does the
// drag 40 wide, although it is 100 high.
TEST(InputDispatch, ZoomToolDragOrClick) {
    struct Case {
        const char* name;
        QPoint from, to;
        double display;
    };
    // The window shows the map at 1:25 000 (display 250) in an 800 x 600 widget.
    const Case cases[] = {
        {"a 200 x 150 drag zooms by four", {100, 100}, {300, 250}, 62.5},
        {"a drag of 40 counts as a click", {100, 100}, {140, 200}, 125.0},
        {"a drag up and left counts as a click", {300, 250}, {100, 100}, 125.0},
    };
    for (const Case& c : cases) {
        InputWindow w;
        // The expected figures are all worked out from 250, so a different starting scale ends the
        // test here.
        ASSERT_DOUBLE_EQ(w.v().displayScale, 250.0);
        w.v().slotSetMode(ModeFun::ZoomIn);
        w.Mouse(QEvent::MouseButtonPress, c.from);
        w.Mouse(QEvent::MouseMove, c.to, Qt::NoButton);
        w.Mouse(QEvent::MouseButtonRelease, c.to);
        w.v().ShowDisplayScale();
        EXPECT_DOUBLE_EQ(w.v().displayScale, c.display) << c.name;
        EXPECT_FALSE(w.v().taskRectDragging) << c.name;
        // The zoom tool uses up its rectangle, unlike the fragment tool, which leaves it in place
        // after the release.
        EXPECT_TRUE(w.v().taskRect.isNull()) << c.name;
    }
}

TEST(InputDispatch, ShiftDragPansByTheWholeVector) {
    InputWindow w;
    QSignalSpy scrolled(&w.v(), &MapChild::ScrollChange);
    const QPointF before = w.v().GetVisibleSceneRect().topLeft();
    w.Mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w.v().viewport()->cursor().shape(), Qt::OpenHandCursor);
    w.Mouse(QEvent::MouseMove, QPoint(350, 270), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(w.v().viewport()->cursor().shape(), Qt::ClosedHandCursor);
    w.Mouse(QEvent::MouseButtonRelease, QPoint(350, 270), Qt::LeftButton, Qt::ShiftModifier);
    // The mouse goes by (-50, -30), so the map follows it and the visible corner moves by (50, 30)
    // in the scene.
    EXPECT_EQ(w.v().GetVisibleSceneRect().topLeft(), before + QPointF(50, 30));
    EXPECT_GE(scrolled.size(), 1);
    EXPECT_EQ(w.v().viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(InputKeys, ZoomAndScrollKeys) {
    struct Case {
        const char* name;
        int key;
        QString text;
        double display;  // from 250
    };
    const Case cases[] = {
        {"period zooms in", Qt::Key_Period, ".", 125.0},
        {"Cyrillic YU zooms in", 0x42E, QString::fromUtf8("ю"), 125.0},
        {"comma zooms out", Qt::Key_Comma, ",", 500.0},
        {"Cyrillic BE zooms out", 0x411, QString::fromUtf8("б"), 500.0},
        {"another key leaves the scale", Qt::Key_A, "a", 250.0},
    };
    for (const Case& c : cases) {
        InputWindow w;
        // Gives the window a cursor position inside the viewport before the key arrives.
        w.Mouse(QEvent::MouseMove, QPoint(300, 200), Qt::NoButton);
        w.Key(c.key, Qt::NoModifier, c.text);
        w.v().ShowDisplayScale();
        EXPECT_DOUBLE_EQ(w.v().displayScale, c.display) << c.name;
        // The zoom keys are passed on to the edit handler as well, after or before their own work.
        EXPECT_EQ(w.rec.lastKeySeen, c.key) << c.name;
    }
    // '=' returns to the nominal scale from wherever the window is.
    InputWindow w;
    // Two steps take 250 to 125 and then 62.5, so '=' has to return to the nominal scale at once;
    // a single step back would give 125.
    w.Key(Qt::Key_Period, Qt::NoModifier, ".");
    w.Key(Qt::Key_Period, Qt::NoModifier, ".");
    w.v().ShowDisplayScale();
    ASSERT_DOUBLE_EQ(w.v().displayScale, 62.5);
    w.Key(Qt::Key_Equal, Qt::NoModifier, "=");
    w.v().ShowDisplayScale();
    EXPECT_DOUBLE_EQ(w.v().displayScale, 250.0);
    // An arrow key scrolls through the base view and re-arms the follow-up render.
    const int before = w.v().horizontalScrollBar()->value();
    w.Key(Qt::Key_Right);
    EXPECT_GT(w.v().horizontalScrollBar()->value(), before);
}

TEST(InputKeys, ZoomKeysGrowTheInputSquareWhileItIsDragged) {
    InputWindow w;
    w.v().inputRectDragging = true;
    w.v().inputRect = QRectF(w.At(200, 200), QSizeF(0, 0));
    w.Mouse(QEvent::MouseMove, QPoint(230, 260), Qt::NoButton);
    w.Key(Qt::Key_Period, Qt::NoModifier, ".");
    // The move set a half side of 30 from the x distance. The key adds 2, so the square around
    // (200, 200) grows from 170 to 230 into 168 to 232.
    EXPECT_EQ(w.v().inputRect, QRectF(w.At(168, 168), w.At(232, 232)));
    // The cursor moves in x to the new edge at 232 and keeps its y of 260. Without that, the next
    // move or key would work from the old half side.
    EXPECT_EQ(QCursor::pos(), w.v().viewport()->mapToGlobal(QPoint(232, 260)));
    // The cursor went along, so the next key steps from there.
    w.Key(Qt::Key_Comma, Qt::NoModifier, ",");
    EXPECT_EQ(w.v().inputRect, QRectF(w.At(170, 170), w.At(230, 230)));
    w.v().ShowDisplayScale();
    EXPECT_DOUBLE_EQ(w.v().displayScale, 250.0) << "no zoom";
    // While the square is dragged the keys belong to it: neither the zoom nor the edit handler
    // gets them. The move's own lines may still be in the log.
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "edit.key"), 0) << "the keys stop there";
}

TEST(InputKeys, PlusMinusNeedAnActiveRegion) {
    InputWindow w;
    QSignalSpy sent(&w.v(), &MapChild::SendMousePoint);
    w.Key(Qt::Key_Plus, Qt::NoModifier, "+");
    w.Key(Qt::Key_Minus, Qt::NoModifier, "-");
    EXPECT_EQ(sent.size(), 0);
    // Over a single vector map both keys are refused with a message each, and no point is sent.
    EXPECT_EQ(w.v().findChildren<QErrorMessage*>().size(), 2) << "a new message per press";
    EXPECT_TRUE(w.log.empty());

    mwtest::Window r;
    // The two sheets share the edge x = 500000, so the region spans 480000 to 520000.
    auto reg = mwtest::MakeRegion({TRectD(480000, 5990000, 500000, 6010000), TRectD(500000, 5990000, 520000, 6010000)},
                                  100000);
    // The window takes the region over through release, and the answer 1 is needed before the rest
    // of the test makes sense.
    ASSERT_EQ(mwtest::Show(*r.view, reg.release()), 1);
    r.view->resize(800, 600);
    QSignalSpy regionSent(r.view.get(), &MapChild::SendMousePoint);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
    QApplication::sendEvent(r.view.get(), &plus);
    ASSERT_EQ(regionSent.size(), 1);
    const QPointF c = r.view->GetVisibleSceneRect().center();
    double b = 0, l = 0;
    r.view->SceneToGeo(c.x(), c.y(), &b, &l);
    // The signal carries the centre of the visible area as geographic coordinates, latitude first.
    EXPECT_EQ(regionSent[0][0].toPointF(), QPointF(b, l));
    // 54 degrees is about 0.942 radians, while 0.9 is about 51.6 degrees, so an unset point of
    // zero would fail here.
    EXPECT_GT(b, 0.9);  // about 54 degrees north, in radians
}

TEST(InputReadOuts, LeftReleaseNamesTheSheetInField3) {
    InputWindow w;
    QSignalSpy status(&w.v(), &MapChild::SendStatusBar);
    // The right release comes first because the spy is not cleared: field 3 must still be empty
    // before the left release adds its single text.
    w.Mouse(QEvent::MouseButtonRelease, kMid, Qt::RightButton);
    EXPECT_TRUE(OverlayWindow::Field(status, 3).isEmpty()) << "right release";
    w.Mouse(QEvent::MouseButtonRelease, kMid);
    ASSERT_EQ(OverlayWindow::Field(status, 3).size(), 1);
    EXPECT_EQ(OverlayWindow::Field(status, 3)[0], w.v().ReportSheetNomenclature(w.At(400, 300)));
}

TEST(InputReadOuts, InputCircleRadiusInField4FollowsTheMouse) {
    InputWindow w;
    QSignalSpy status(&w.v(), &MapChild::SendStatusBar);
    w.v().specInputKind = ModeSpecInput::Circle;
    w.v().inputRectDragging = true;
    w.v().inputRect = QRectF(w.At(200, 200), QSizeF(0, 0));
    w.Mouse(QEvent::MouseMove, QPoint(300, 200), Qt::NoButton);
    // Grab forces a paint after each move, so a text sent while painting reaches the spy before
    // the mouse moves on.
    w.Grab();
    // The radius is the distance in map x from the centre to the cursor, here over 100 pixels; the
    // second move leaves 50 and so half the radius.
    const double r1 = w.Map(w.At(300, 200)).X - w.Map(w.At(200, 200)).X;
    w.Mouse(QEvent::MouseMove, QPoint(250, 200), Qt::NoButton);
    w.Grab();
    const double r2 = w.Map(w.At(250, 200)).X - w.Map(w.At(200, 200)).X;
    const QStringList field4 = OverlayWindow::Field(status, 4);
    ASSERT_GE(field4.size(), 2);
    // First and last are compared because repeated paints may send further texts in between.
    EXPECT_EQ(field4.first(), QString::fromUtf8("Радиус = %1 м").arg(r1, 0, 'f', 1));
    EXPECT_EQ(field4.last(), QString::fromUtf8("Радиус = %1 м").arg(r2, 0, 'f', 1));
}

TEST(InputKeys, NominalScaleKeyNeedsAMainMapWithAScale) {
    // Without a main map, and with a main map of no nominal scale, '=' changes nothing.
    mwtest::Window empty;
    QKeyEvent equal(QEvent::KeyPress, Qt::Key_Equal, Qt::NoModifier, "=");
    QApplication::sendEvent(empty.view.get(), &equal);
    EXPECT_EQ(empty.view->adminMaps->Count(), 0);

    InputWindow w;
    // Cleared after the window has been shown at 250, so the key finds a main map but no scale to
    // return to.
    w.map->Param->NominalScale = 0;
    w.Key(Qt::Key_Equal, Qt::NoModifier, "=");
    w.v().ShowDisplayScale();
    EXPECT_DOUBLE_EQ(w.v().displayScale, 250.0);
    // The key goes on to the edit handler even though it changed no scale.
    EXPECT_EQ(w.log, Log{"edit.key"});
}

}  // namespace test_input_cases

// The mode setters: cursor, prompt, the signals they emit and what each resets.

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWidget>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindowtest.h"
#include "model/tvobj.h"

namespace test_modes_cases {

using namespace mwtest;

namespace {

// Status texts of field 0, in order.
QStringList Prompts(const QSignalSpy& spy, int field = 0) {
    // The signal carries the text as argument 0 and the field number as argument 1. Texts sent to
    // other fields are skipped, so an exact list comparison on field 0 isn't upset by messages to
    // fields 3 or 4.
    QStringList out;
    for (const auto& args : spy)
        if (args.at(1).toInt() == field) out << args.at(0).toString();
    return out;
}

// Takes the first argument of each emission in order, so comparing with a one-element list also
// checks that the signal fired exactly once.
QList<int> Ints(const QSignalSpy& spy) {
    QList<int> out;
    for (const auto& args : spy) out << args.at(0).toInt();
    return out;
}

enum CursorKind { Arrow, Hand, ZoomIn, ZoomOut, Cross };

// The tools set their cursor on the viewport, so that is where it is read. The three bitmap
// cursors all report Qt::BitmapCursor as their shape; they are told apart by the pixmap's cache
// key, which copies of one pixmap share.
bool HasCursor(MapChild& v, CursorKind k) {
    const QCursor c = v.viewport()->cursor();
    switch (k) {
        case Arrow:
            return c.shape() == Qt::ArrowCursor;
        case Hand:
            return c.shape() == Qt::PointingHandCursor;
        case ZoomIn:
            return c.shape() == Qt::BitmapCursor &&
                   c.pixmap().cacheKey() == v.zoomInCursor.pixmap().cacheKey();
        case ZoomOut:
            return c.shape() == Qt::BitmapCursor &&
                   c.pixmap().cacheKey() == v.zoomOutCursor.pixmap().cacheKey();
        case Cross:
            return c.shape() == Qt::BitmapCursor &&
                   c.pixmap().cacheKey() == v.crossCursor.pixmap().cacheKey();
    }
    // Reached only by a value outside the enum; each listed kind returns from the switch.
    return false;
}

// A default-constructed object is enough, because the tests only look at whether hits remain,
// which one is current and its Visible flag.
void AddHit(MapChild& v) {
    v.adminMaps->hits.push_back(std::make_shared<TVObj>());
}

}  // namespace

TEST(MapChildConstruction, InitialState) {
    Window w;
    MapChild& v = *w.view;
    EXPECT_EQ(v.modeFun, ModeFun::None);
    EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    EXPECT_EQ(v.modeEditTask, ModeEditTask::NoEdit);
    EXPECT_EQ(v.modeCoord, ModeCoord::GeoSK42);
    EXPECT_EQ(v.refEllipsoid, 1);
    EXPECT_EQ(v.modeVid, 0);
    // The member named scene hides the base class function, hence the qualified call. Both must
    // give the same scene, or items added through the member would not be shown by this view.
    EXPECT_EQ(v.scene, v.QGraphicsView::scene());
    EXPECT_EQ(v.alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(v.focusPolicy(), Qt::StrongFocus);
    // With tracking off, dragging a slider reports its new value on release instead of at each
    // step.
    EXPECT_FALSE(v.horizontalScrollBar()->hasTracking());
    EXPECT_FALSE(v.verticalScrollBar()->hasTracking());
    // Every cursor comes from the window's resources, hot spot in the middle.
    for (const QCursor* c : {&v.zoomInCursor, &v.zoomOutCursor, &v.crossCursor, &v.pointCursor}) {
        // A null pixmap has zero size and would give a meaningless centre, so the test stops here
        // before the hot spot is compared.
        ASSERT_FALSE(c->pixmap().isNull());
        EXPECT_EQ(c->hotSpot(), QPoint(c->pixmap().width() / 2, c->pixmap().height() / 2));
    }
}

// Byte i of the palette holds the value i, so the colour shows which bytes were read. Entries take
// 4 bytes: entry 31 starts at 31 * 4 = 124 and its colour is bytes 124, 125 and 126. A length of
// 127 therefore just suffices, while 126 lacks the last byte and gives white.
TEST(MapChildConstruction, BackgroundFromPaletteEntry31) {
    struct Case {
        const char* name;
        int paletteSize;  // bytes; 0: no palette file
        QColor colour;
    };
    const Case cases[] = {
        {"entry 31", 128, QColor(124, 125, 126)},       {"just long enough", 127, QColor(124, 125, 126)},
        {"one byte short", 126, QColor(255, 255, 255)}, {"tiny palette", 4, QColor(255, 255, 255)},
        {"no palette", 0, QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (int i = 0; i < c.paletteSize; ++i) bytes += char(i);
        auto store = MakeStore(bytes);
        // The view gets a bare pointer to the store. Declared after it, the view is destroyed
        // first and the pointer stays valid for its whole life.
        MapChild v(store.get(), QString());
        EXPECT_EQ(v.backgroundBrush->color(), c.colour) << c.name;
        EXPECT_EQ(v.backgroundBrush->style(), Qt::SolidPattern) << c.name;
    }
    // No store at all falls back to white, as a missing or short palette does.
    MapChild none(nullptr, QString());
    EXPECT_EQ(none.backgroundBrush->color(), QColor(255, 255, 255));
}

// Each piece of state is given a non-default value before the switch, so a reset can be told from
// a value that was never set. Mode 42 is no known tool: it is still stored and emitted, but gets
// the arrow and the blank prompt of the idle tool.
TEST(MapChildModes, ViewTools) {
    struct Case {
        int mode;
        CursorKind cursor;
        const char* prompt;  // null: no prompt
        bool clearsSelection;
        // Rows that leave out the fifth value get false, meaning that the tool ends the sign
        // input.
        bool keepsSignInput = false;  // a zoom tool leaves a sign being entered as it is
    };
    const Case cases[] = {
        {0, Arrow, " ", false},
        {1, ZoomIn, nullptr, false, true},
        {2, ZoomOut, nullptr, false, true},
        {3, Hand, "Укажите объект", true},
        {4, Cross, "Укажите фрагмент карты", false},
        {5, Arrow, " ", false},
        {6, Cross, "Введите контур района ", false},
        {7, Cross, nullptr, false},
        {42, Arrow, " ", false},
    };
    for (const Case& c : cases) {
        Window w;
        MapChild& v = *w.view;
        v.specInputKind = ModeSpecInput::LinePoints;
        v.selectedObjs.append(new TVObj);
        v.currentObj = std::make_shared<TVObj>();
        v.taskRect = QRectF(1, 1, 5, 5);
        v.taskRectDragging = true;
        v.inputPoints = {QPointF(1, 1)};
        // The spies are created after the set-up, so they record just what the one slotSetMode
        // call emits.
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        QSignalSpy mode(&v, &MapChild::changeMode);
        v.slotSetMode(ModeFun(c.mode));
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(int(v.modeFun), c.mode);
        EXPECT_EQ(Ints(mode), QList<int>{c.mode});
        EXPECT_EQ(v.specInputKind, c.keepsSignInput ? ModeSpecInput::LinePoints : ModeSpecInput::None);
        EXPECT_TRUE(HasCursor(v, c.cursor));
        // A null prompt means that nothing was sent to field 0, whereas " " means one message that
        // blanks it.
        EXPECT_EQ(Prompts(status), c.prompt ? QStringList{QString::fromUtf8(c.prompt)} : QStringList{});
        EXPECT_EQ(v.selectedObjs.isEmpty(), c.clearsSelection);
        EXPECT_EQ(v.currentObj == nullptr, c.clearsSelection);
        // Tools 4 and 6 start without a leftover rectangle or drag. Tool 7 also shows the cross
        // but leaves the rectangle (1, 1, 5, 5) and the drag flag as they were.
        const bool band = c.mode == 4 || c.mode == 6;
        EXPECT_EQ(v.taskRect.isNull(), band);
        EXPECT_EQ(v.taskRectDragging, !band);
        // The sign's points go with its input; a zoom tool keeps both.
        EXPECT_EQ(v.inputPoints.isEmpty(), !c.keepsSignInput);
    }
}

// A zoom tool put down again while a sign is entered leaves the input on, with its
// prompt and cross; any other tool taken up from a zoom tool ends the input.
TEST(MapChildModes, ZoomToolsComeAndGoAroundASignBeingEntered) {
    // The input survives only if the old tool is a zoom tool and the new one is idle or a zoom
    // tool. So 2 -> 0 keeps it and brings back the cross and signInputPrompt, 1 -> 2 keeps it
    // without a prompt, and 3 -> 0 ends it because tool 3 is no zoom tool.
    struct Case {
        int from, to;
        bool kept;
        CursorKind cursor;
        const char* prompt;  // null: no prompt
    };
    const Case cases[] = {
        {2, 0, true, Cross, "Вводите точки линии"}, {1, 0, true, Cross, "Вводите точки линии"},
        {1, 2, true, ZoomOut, nullptr},           {2, 3, false, Hand, "Укажите объект"},
        {3, 0, false, Arrow, " "},                {2, 7, false, Cross, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Window w;
        MapChild& v = *w.view;
        v.specInputKind = ModeSpecInput::LinePoints;
        v.signInputPrompt = QString::fromUtf8("Вводите точки линии");
        // The starting tool is written straight into the field. Going through slotSetMode with 3
        // would already end the sign input before the switch under test.
        v.modeFun = ModeFun(c.from);
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        v.slotSetMode(ModeFun(c.to));
        EXPECT_EQ(v.specInputKind, c.kept ? ModeSpecInput::LinePoints : ModeSpecInput::None);
        EXPECT_TRUE(HasCursor(v, c.cursor));
        EXPECT_EQ(Prompts(status), c.prompt ? QStringList{QString::fromUtf8(c.prompt)} : QStringList{});
    }
}

// Both ends of the switch matter. 3 -> 0 and 3 -> 5 drop the hits, 3 -> 3 and 3 -> 1 keep them,
// and 1 -> 0 keeps them because the pick tool was not the one being left.
TEST(MapChildModes, HitsAreDroppedOnlyLeavingPickForAnIdleTool) {
    struct Case {
        int from, to;
        bool kept;
    };
    const Case cases[] = {{3, 1, true}, {3, 2, true},  {3, 4, true},  {3, 7, true},
                          {3, 3, true}, {3, 0, false}, {3, 5, false}, {1, 0, true}};
    for (const Case& c : cases) {
        Window w;
        w.view->slotSetMode(ModeFun(c.from));
        // Added after the first switch, so only the second one can drop it.
        AddHit(*w.view);
        w.view->slotSetMode(ModeFun(c.to));
        EXPECT_EQ(!w.view->adminMaps->hits.empty(), c.kept) << c.from << " -> " << c.to;
    }
}

// A task chooses its own view tool: the object-picking tasks end on tool 3, the others on 0.
// Numbers without a group of their own, such as 99, are stored and emitted but look idle and clear
// the selection.
TEST(MapChildModes, TaskGroups) {
    struct Case {
        int task;
        CursorKind cursor;
        const char* prompt;  // the last prompt sent
        int viewTool;
        bool clearsSelection;
    };
    const Case cases[] = {
        {1, Hand, "Укажите объекты с нажатой кнопкой Ctrl", 3, true},
        {9, Hand, "Укажите объекты с нажатой кнопкой Ctrl", 3, true},
        {3, Hand, "Укажите объект", 3, true},
        {10, Hand, "Укажите объект", 3, true},
        {11, Hand, "Укажите объект", 3, true},
        {5, Cross, "Введите прямоугольник рамки региона", 0, false},
        {54, Cross, "Введите прямоугольник рамки региона", 0, false},
        {8, Cross, "Вводите точки", 0, false},
        {12, Cross, "Вводите точки", 0, false},
        {15, Cross, "Укажите точку", 0, false},
        {16, Cross, "Укажите точку", 0, false},
        {20, Cross, "Укажите точку", 0, false},
        {24, Cross, "Вводите точки", 0, false},
        {25, Cross, "Вводите точки", 0, false},
        {34, Arrow, "Укажите точку наблюдения ", 0, false},
        {36, Cross, "Укажите фрагмент карты", 0, false},
        {37, Arrow, "Укажите точку интереса", 0, false},
        {0, Arrow, " ", 0, true},
        {2, Arrow, " ", 0, true},
        {44, Arrow, " ", 0, true},
        {99, Arrow, " ", 0, true},
    };
    for (const Case& c : cases) {
        Window w;
        MapChild& v = *w.view;
        // Starting from a zoom tool makes this strict: slotSetMode from 1 to 0 would keep a sign
        // input, yet setTaskMode has to end it.
        v.slotSetMode(ModeFun::ZoomIn);
        v.selectedObjs.append(new TVObj);
        v.inputPoints = {QPointF(1, 1)};
        v.specInputKind = ModeSpecInput::TwoPoints;
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        QSignalSpy mode(&v, &MapChild::changeMode);
        QSignalSpy task(&v, &MapChild::changeTaskMode);
        v.setTaskMode(ModeFunTask(c.task));
        SCOPED_TRACE(c.task);
        EXPECT_EQ(int(v.modeFunTask), c.task);
        EXPECT_EQ(int(v.modeFun), c.viewTool);
        EXPECT_TRUE(HasCursor(v, c.cursor));
        // Calling last() on an empty list is not allowed, so the test stops here if no prompt was
        // sent.
        ASSERT_FALSE(Prompts(status).isEmpty());
        EXPECT_EQ(Prompts(status).last(), QString::fromUtf8(c.prompt));
        // The view tool first goes back to 0, then to the one the task needs, so task 1 starts
        // with 0 and ends with 3. Where the task needs tool 0, a single emission meets both
        // checks.
        EXPECT_EQ(Ints(mode).first(), 0);
        EXPECT_EQ(Ints(mode).last(), c.viewTool);
        // No task was running, so there is no leading 0 for one being ended.
        EXPECT_EQ(Ints(task), QList<int>{c.task});
        EXPECT_EQ(v.selectedObjs.isEmpty(), c.clearsSelection);
        EXPECT_TRUE(v.inputPoints.isEmpty());
        EXPECT_EQ(v.specInputKind, ModeSpecInput::None);
    }
}

// Task 5 normally shows the cross and asks for a rectangle. With regionInteresState at 2 it is
// still stored and emitted, but the arrow stays and the only prompt is the blank one.
TEST(MapChildModes, RectangleTaskWithRegionOfInterestSet) {
    Window w;
    MapChild& v = *w.view;
    v.regionInteresState = 2;
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    QSignalSpy task(&v, &MapChild::changeTaskMode);
    v.setTaskMode(ModeFunTask::SelectRamka);
    EXPECT_EQ(v.modeFunTask, ModeFunTask::SelectRamka);
    EXPECT_EQ(Prompts(status), QStringList{" "});
    EXPECT_TRUE(HasCursor(v, Arrow));
    EXPECT_EQ(Ints(task), QList<int>{5});
}

TEST(MapChildModes, NewTaskEndsTheRunningOne) {
    Window w;
    MapChild& v = *w.view;
    // The test reads this widget after the task switch, so setTaskMode has to hide it and not
    // delete it at once.
    auto* slope = new QWidget;
    v.slopeWidget = slope;
    slope->show();
    v.setTaskMode(ModeFunTask::Distance);
    // The hits go when the pick tool is left for the idle one, so the pick tool must be active
    // before the new task starts.
    v.slotSetMode(ModeFun::PickObjects);
    AddHit(v);
    v.measureLineShown = true;
    v.measureLine = QLine(1, 2, 3, 4);
    QSignalSpy task(&v, &MapChild::changeTaskMode);
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    v.setTaskMode(ModeFunTask::Area);
    EXPECT_FALSE(slope->isVisible());
    EXPECT_TRUE(v.adminMaps->hits.empty());
    EXPECT_FALSE(v.measureLineShown);
    EXPECT_EQ(v.measureLine, QLine(0, 0, 0, 0));
    // The 0 ends the running task and the 12 starts the new one. The extra parentheses are needed
    // because the macro would otherwise split its arguments at the comma inside the braces.
    EXPECT_EQ(Ints(task), (QList<int>{0, 12}));
    // Fields 3 and 4 are each blanked once, so no text of the old task stays there.
    EXPECT_EQ(Prompts(status, 3), QStringList{" "});
    EXPECT_EQ(Prompts(status, 4), QStringList{" "});
}

// Runs the same checks with 0 and 7 to show that the argument changes nothing.
TEST(MapChildModes, SetTaskModeNoIgnoresItsArgument) {
    for (int arg : {0, 7}) {
        Window w;
        MapChild& v = *w.view;
        v.setTaskMode(ModeFunTask::Distance);
        v.slotSetMode(ModeFun::ZoomIn);
        v.specInputKind = ModeSpecInput::LabelPoints;
        // A 4 by 0 rectangle is empty but not null, since isNull needs both sides to be zero. The
        // later isNull check thus proves a real reset.
        v.taskRect = QRectF(0, 0, 4, 0);
        v.taskRectDragging = true;
        v.inputPoints = {QPointF(2, 2)};
        v.editObjs = {{QPointF(1, 1)}};
        v.selectedObjs.append(new TVObj);
        QSignalSpy task(&v, &MapChild::changeTaskMode);
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        v.SetTaskModeNo(arg);
        EXPECT_TRUE(v.taskRect.isNull());
        EXPECT_FALSE(v.taskRectDragging);
        EXPECT_TRUE(v.inputPoints.isEmpty());
        EXPECT_TRUE(v.editObjs.isEmpty());
        EXPECT_TRUE(v.selectedObjs.isEmpty());
        EXPECT_TRUE(HasCursor(v, Arrow));
        // Listeners are told 0 although modeFunTask still holds the old task, so a caller that
        // skips its own reset leaves the two out of step.
        EXPECT_EQ(Ints(task), QList<int>{0});
        // Counts the messages to all fields, not just the prompt in field 0.
        EXPECT_EQ(status.size(), 3);
        // The task, the view tool and the sign input are the caller's to reset.
        EXPECT_EQ(v.modeFunTask, ModeFunTask::Distance);
        EXPECT_EQ(v.modeFun, ModeFun::ZoomIn);
        EXPECT_EQ(v.specInputKind, ModeSpecInput::LabelPoints);
    }
}

// The set-up callback decides the outcome. An answer of 1 adopts mode 6 and emits 6; the negative
// answer -34 leaves mode 0, emits 0 and shows a message.
TEST(MapChildModes, EditModeSetUp) {
    struct Case {
        const char* name;
        int setupAnswer;  // 1 or a negative code
        int emitted;
        bool message;
    };
    const Case cases[] = {{"set-up succeeds", 1, 6, false}, {"set-up fails", -34, 0, true}};
    for (const Case& c : cases) {
        Window w;
        MapChild& v = *w.view;
        int seenMode = -1;
        v.SetEditModeSetup([&](int mode) {
            seenMode = mode;
            return c.setupAnswer;
        });
        v.selectedObjs.append(new TVObj);
        v.inputPoints = {QPointF(3, 3)};
        v.slotSetMode(ModeFun::ZoomIn);
        // Starting the task puts the zoom tool back to idle, which is why ModeFun::None is
        // expected at the end.
        v.setTaskMode(ModeFunTask::Distance);
        QSignalSpy edit(&v, &MapChild::changeEditMode);
        // Has to exist before setEditMode is called, because the message appears during that call.
        DialogCloser closer;
        v.setEditMode(ModeEditTask(6));
        EXPECT_EQ(seenMode, 6) << c.name;
        EXPECT_EQ(Ints(edit), QList<int>{c.emitted}) << c.name;
        EXPECT_EQ(int(v.modeEditTask), c.emitted) << c.name;
        EXPECT_EQ(closer.seen, c.message) << c.name;
        if (c.message) { EXPECT_EQ(closer.seenText, QString::fromUtf8("Не указан  активный слой ")) << c.name; }
        EXPECT_TRUE(v.selectedObjs.isEmpty());
        EXPECT_TRUE(v.inputPoints.isEmpty());
        // An edit mode leaves the view tool and the task alone.
        EXPECT_EQ(v.modeFun, ModeFun::None);
        EXPECT_EQ(v.modeFunTask, ModeFunTask::Distance);
    }
}

TEST(MapChildModes, CoordinatesOverlaysAndPalette) {
    Window w;
    MapChild& v = *w.view;
    // Both numbers are stored just as given, with no mapping to a default.
    v.setCoordMode(ModeCoord(10));
    EXPECT_EQ(int(v.modeCoord), 10);
    v.setCoordMode(ModeCoord(77));
    EXPECT_EQ(int(v.modeCoord), 77);

    // Overlays are bit flags that add up: the second call keeps bit 1 and adds 16 and 256, giving
    // 273.
    v.setModeVid(VidDegreeGrid);
    v.setModeVid(ModeVid(VidKmGrid | VidHeights));
    EXPECT_EQ(v.modeVid, 1 | 16 | 256);
    v.tooltipText = "X 6123 Y 7456";
    // Clears only its own bit, 273 - 1 = 272, and also empties the tooltip text.
    v.noModeVid(VidDegreeGrid);
    EXPECT_EQ(v.modeVid, 16 | 256);
    EXPECT_TRUE(v.tooltipText.isEmpty());
    // VidNone has no bits to clear, so the value stays 272.
    v.noModeVid(VidNone);
    EXPECT_EQ(v.modeVid, 16 | 256);

    v.slotSetMode(ModeFun::PickObjects);
    AddHit(v);
    v.specInputKind = ModeSpecInput::Circle;
    QSignalSpy mode(&v, &MapChild::changeMode);
    // Closing the palette acts like a switch from the pick tool to idle: it drops the hits, ends
    // the sign input and emits a single 0.
    v.ClosePalitra();
    EXPECT_EQ(v.specInputKind, ModeSpecInput::None);
    EXPECT_EQ(v.modeFun, ModeFun::None);
    EXPECT_TRUE(v.adminMaps->hits.empty());
    EXPECT_EQ(Ints(mode), QList<int>{0});
}

TEST(MapChildModes, CloseDialogEndsTheTask) {
    Window w;
    MapChild& v = *w.view;
    v.setTaskMode(ModeFunTask::Distance);
    v.markerItem = v.scene->addRect(0, 0, 4, 4);
    v.tooltipText = "tip";
    v.inputPoints = {QPointF(1, 2)};
    // The slot is called by name through the meta-object. Sender and receiver share a thread, so
    // it runs at once and its effects can be checked on the next lines.
    QMetaObject::invokeMethod(&v, "slotCloseDialog");
    EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    EXPECT_EQ(v.modeFun, ModeFun::None);
    EXPECT_EQ(v.markerItem, nullptr);
    // Clearing the pointer alone would leave the rectangle drawn, so the scene itself must be
    // empty too.
    EXPECT_TRUE(v.scene->items().isEmpty());
    EXPECT_TRUE(v.tooltipText.isEmpty());
    EXPECT_TRUE(v.inputPoints.isEmpty());
}

TEST(MapChildModes, RegionOfInterestAndCurrentObject) {
    Window w;
    MapChild& v = *w.view;
    v.SetRegionInteres(true);
    EXPECT_EQ(v.modeFun, ModeFun::PickFragment);
    EXPECT_EQ(v.regionInteresState, 1);
    v.regionInteresContour = {TPnt(1, 1), TPnt(2, 2)};
    // Switching off resets the state and also drops the contour entered so far.
    v.SetRegionInteres(false);
    EXPECT_EQ(v.regionInteresState, 0);
    EXPECT_TRUE(v.regionInteresContour.isEmpty());

    AddHit(v);
    AddHit(v);
    // With two hits, the chosen object can be told from the one that must be hidden.
    TObj* keep = v.adminMaps->hits[1].get();
    // Takes a bare pointer, but currentObj must come from the matching hit: a second shared_ptr
    // built from the bare pointer would delete the object twice.
    v.GetCurrentObj(keep);
    EXPECT_EQ(v.currentObj.get(), keep);
    EXPECT_EQ(v.currentObj, v.adminMaps->hits[1]) << "shared with the hit list";
    EXPECT_EQ(v.adminMaps->hits[0]->Visible, 0);
    EXPECT_EQ(keep->Visible, 1);
}

TEST(MapChildEvents, TimersCloseAndFiles) {
    Window w;
    MapChild& v = *w.view;
    // Only the blink timer counts.
    QTimerEvent other(12345);
    // sendEvent delivers directly, without the event loop, so the result can be checked straight
    // away. An id that is not the blink timer's leaves the phase as it was.
    QCoreApplication::sendEvent(&v, &other);
    EXPECT_TRUE(v.blinkPhase);
    v.selectedObjs.append(new TVObj);  // found objects being blinked
    // Starting the timer gives it a real id. The event built from that id stands for a tick, so
    // the test need not wait 200 ms.
    v.blinkTimer.start(200, &v);
    QTimerEvent blink(v.blinkTimer.timerId());
    QCoreApplication::sendEvent(&v, &blink);
    EXPECT_FALSE(v.blinkPhase);
    v.blinkTimer.stop();

    QSignalSpy closing(&v, &MapChild::CloseChild);
    // The view is used again below, so closing must announce itself once without destroying the
    // object.
    v.close();
    EXPECT_EQ(closing.size(), 1);

    v.SetCurrentFile("/no/such/file.p06");
    EXPECT_TRUE(v.GetCurrentFile().isEmpty());
    const QString folder = QString::fromStdString(ScratchFolder("current"));
    // The path goes up and back down on purpose. The file has to exist, because the canonical path
    // of a missing file is empty, and the ".." must be gone from what GetCurrentFile returns.
    QFile f(folder + "/../" + QFileInfo(folder).fileName() + "/a.p06");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    v.SetCurrentFile(f.fileName());
    EXPECT_EQ(v.GetCurrentFile(), QFileInfo(folder + "/a.p06").canonicalFilePath());

    // A scroll-bar action arms the next scroll for the re-render test.
    v.scrollPending = false;
    // Acts like one click on the scroll bar's arrow, that is, a scroll by the user and not a value
    // set by code.
    v.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(v.scrollPending);

    v.SetSceneColor(QColor(1, 2, 3));
    EXPECT_EQ(v.backgroundBrush->color(), QColor(1, 2, 3));
}

}  // namespace test_modes_cases

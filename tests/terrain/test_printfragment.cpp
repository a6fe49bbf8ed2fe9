// The print fragment adjustment of task 21 against a recording stand-in of the print
// preview: the part under the cursor, the drag of each part, the end of a drag and the
// double click that hands the fragment over.

#include <gtest/gtest.h>

#include "tasktest.h"

namespace test_printfragment_cases {

using namespace tasktest;

namespace {

// The preview as the window sees it: its area mode and grip, and the rectangles handed
// to it.
struct PreviewStandIn : TMapPrintInput {
    void PickPrintObject(MapChild*) override {}
    bool WaitsForFragment(MapChild*) override { return false; }
    void SetPrintRect(MapChild*, const QRectF& rect) override { rects.push_back(rect); }
    void CreateSaveFragDialog(MapChild*) override {}
    int PrintAreaMode(MapChild*) override { return areaMode; }
    int PrintGrip(MapChild*) override { return grip; }
    void SetPrintGrip(MapChild*, int g) override { grip = g; }

    int areaMode = 4;
    int grip = -1;
    std::vector<QRectF> rects;
};

// A window in task 21 with the fragment (100, 100) - (300, 200) in scene units.
struct PrintWindow : TaskWindow {
    PrintWindow() {
        v().SetPrintInput(&preview);
        v().setTaskMode(ModeFunTask::PrintFragment);
        v().taskRect = QRectF(100, 100, 200, 100);
    }
    // The viewport pixel of a scene point.
    QPoint Px(double x, double y) { return v().mapFromScene(QPointF(x, y)); }
    Qt::CursorShape Cursor() { return v().viewport()->cursor().shape(); }
    PreviewStandIn preview;
};

}  // namespace

TEST(PrintFragment, PartUnderTheCursor) {
    const QRectF r(100, 100, 200, 100);
    struct Case {
        const char* name;
        QPointF at;
        int grip;
    };
    const Case cases[] = {
        {"top-left corner before the edges", {103, 104}, 1},
        {"top-right", {297, 96}, 2},
        {"bottom-right", {305, 205}, 3},
        {"bottom-left", {95, 198}, 4},
        {"top edge", {200, 103}, 5},
        {"right edge", {304, 150}, 6},
        {"bottom edge", {200, 196}, 7},
        {"left edge", {96, 150}, 8},
        {"inside", {200, 150}, 0},
        {"box touching the right side", {305, 150}, 6},
        {"box beside the right side", {306, 150}, -1},
        {"below", {200, 230}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TTaskInput::PrintGripAt(r, c.at), c.grip) << c.name;
    // A fragment dragged inside out keeps its corners by name.
    EXPECT_EQ(TTaskInput::PrintGripAt(QRectF(300, 100, -200, 100), QPointF(299, 101)), 1);
}

TEST(PrintFragment, DragOfEachPart) {
    const QRectF r(100, 100, 200, 100);
    struct Case {
        int grip;
        double dx, dy;
        QRectF expected;  // x, y, width, height
    };
    const Case cases[] = {
        {10, 10, -20, {110, 80, 200, 100}},  {11, 10, -20, {110, 80, 190, 120}},
        {12, 10, -20, {100, 80, 210, 120}},  {13, 10, -20, {100, 100, 210, 80}},
        {14, 10, -20, {110, 100, 190, 80}},  {15, 10, -20, {100, 80, 200, 120}},
        {16, 10, -20, {100, 100, 210, 100}}, {17, 10, -20, {100, 100, 200, 80}},
        {18, 10, -20, {110, 100, 190, 100}},
        // Past the opposite side: negative sizes, handed on as they are.
        {16, -250, 0, {100, 100, -50, 100}}, {15, 0, 130, {100, 230, 200, -30}},
        {99, 10, 10, {100, 100, 200, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(TTaskInput::DragPrintRect(r, c.grip, c.dx, c.dy), c.expected) << c.grip;
}

TEST(PrintFragment, HoverSetsGripAndCursor) {
    struct Case {
        QPointF at;
        int grip;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {{101, 101}, 1, Qt::SizeFDiagCursor}, {{299, 101}, 2, Qt::SizeBDiagCursor},
        {{299, 199}, 3, Qt::SizeFDiagCursor}, {{101, 199}, 4, Qt::SizeBDiagCursor},
        {{200, 101}, 5, Qt::SizeVerCursor},   {{299, 150}, 6, Qt::SizeHorCursor},
        {{200, 199}, 7, Qt::SizeVerCursor},   {{101, 150}, 8, Qt::SizeHorCursor},
        {{200, 150}, 0, Qt::SizeAllCursor},
    };
    for (const Case& c : cases) {
        PrintWindow w;
        w.Move(w.Px(c.at.x(), c.at.y()));
        EXPECT_EQ(w.preview.grip, c.grip) << c.grip;
        EXPECT_EQ(w.Cursor(), c.cursor) << c.grip;
        // Off the fragment: the plain cursor, the grip kept.
        w.Move(w.Px(200, 400));
        EXPECT_EQ(w.preview.grip, c.grip);
        EXPECT_EQ(w.Cursor(), Qt::ArrowCursor);
    }
}

TEST(PrintFragment, DragReleaseAndCommit) {
    PrintWindow w;
    MapChild& v = w.v();
    // Hover the right edge, move away, press elsewhere: the edge is still dragged.
    w.Move(w.Px(299, 150));
    w.Move(w.Px(500, 400));
    w.Press(w.Px(500, 400));
    EXPECT_EQ(w.preview.grip, 16);
    w.Move(w.Px(520, 410));
    EXPECT_EQ(v.taskRect, QRectF(100, 100, 220, 100));
    // A double click during the drag commits nothing.
    w.Mouse(QEvent::MouseButtonDblClick, w.Px(520, 410));
    EXPECT_TRUE(w.preview.rects.empty());
    w.Release(w.Px(520, 410));
    EXPECT_EQ(w.preview.grip, -1);

    // Moving the whole fragment, then a double click on it without moving commits it.
    w.Move(w.Px(200, 150));
    EXPECT_EQ(w.preview.grip, 0);
    w.Press(w.Px(200, 150));
    w.Move(w.Px(210, 140));
    w.Release(w.Px(210, 140));
    EXPECT_EQ(v.taskRect, QRectF(110, 90, 220, 100));
    w.DoubleClick(w.Px(210, 140));
    ASSERT_EQ(w.preview.rects.size(), 1u);
    EXPECT_EQ(w.preview.rects[0], QRectF(110, 90, 220, 100));
}

TEST(PrintFragment, OnlyWhileThePreviewAdjusts) {
    for (int mode : {1, 3, -1}) {
        PrintWindow w;
        w.preview.areaMode = mode;
        w.Move(w.Px(101, 101));
        w.Press(w.Px(101, 101));
        w.Move(w.Px(120, 120));
        w.Release(w.Px(120, 120));
        w.Mouse(QEvent::MouseButtonDblClick, w.Px(120, 120));
        EXPECT_EQ(w.preview.grip, -1) << mode;
        EXPECT_EQ(w.v().taskRect, QRectF(100, 100, 200, 100)) << mode;
        EXPECT_TRUE(w.preview.rects.empty()) << mode;
    }
    // An empty fragment is not adjusted.
    PrintWindow w;
    w.v().taskRect = QRectF();
    w.Move(w.Px(101, 101));
    EXPECT_EQ(w.preview.grip, -1);
}

}  // namespace test_printfragment_cases

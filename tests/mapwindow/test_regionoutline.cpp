// The outline of an accumulation area (task 27): the window collects the points while
// the dialog waits and hands the finished outline to it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include "mapwindow/mapchild.h"
#include "mapwindow/mapmodes.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "overlaytest.h"
#include "regions/tmapregionoutline.h"

namespace test_regionoutline_cases {

namespace {

using ovtest::OverlayWindow;

// Plays the dialog's part: the window asks it whether an outline is wanted and of which shape,
// then hands over the points through FinishReg. Clearing wanted there ends the collecting, as a
// dialog that has its outline would.
struct OutlineRecorder : TMapRegionOutline {
    bool wanted = true;
    int shape = 0;
    QVector<QVector<QPointF>> finished;
    // Points at the parameters of the window's map and does not own them, so it is good only while
    // that window lives.
    const TParamMap* param = nullptr;
    bool OutlineWanted() const override { return wanted; }
    int OutlineShape() const override { return shape; }
    void FinishReg(const QVector<QPointF>& points, const TParamMap& mainMap) override {
        finished.append(points);
        param = &mainMap;
        wanted = false;
    }
};

// sendEvent delivers before it returns, so a test can check the window on the next line. A move is
// sent with no button held, a press with its own button down.
void Mouse(MapChild& v, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent e(type, QPointF(at), QPointF(v.viewport()->mapToGlobal(at)), button,
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &e);
}

TEST(RegionOutline, PolygonIsClosedAndHandedToTheDialog) {
    OverlayWindow o;
    OutlineRecorder dialog;
    o.v().SetRegionOutlineInput(&dialog);
    o.v().setTaskMode(ModeFunTask::AccumRegion);
    QSignalSpy status(&o.v(), &MapChild::SendStatusBar);
    const QPoint pts[] = {{100, 100}, {300, 100}, {300, 300}};
    for (QPoint p : pts) Mouse(o.v(), QEvent::MouseButtonPress, p, Qt::LeftButton);
    EXPECT_EQ(o.v().inputPoints.size(), 3);
    // The right press only finishes: its position (50, 50) is not added. Three clicked points and
    // the repeated first one make the four checked below.
    Mouse(o.v(), QEvent::MouseButtonPress, {50, 50}, Qt::RightButton);
    ASSERT_EQ(dialog.finished.size(), 1);
    const QVector<QPointF>& got = dialog.finished[0];
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got.first(), got.last());
    // The points are kept in scene coordinates, not in viewport pixels.
    EXPECT_EQ(got[1], o.v().mapToScene(QPoint(300, 100)));
    EXPECT_EQ(dialog.param, o.map->Param);
    EXPECT_TRUE(o.v().inputPoints.isEmpty());
    EXPECT_TRUE(OverlayWindow::Field(status, 0).contains(" "));
}

TEST(RegionOutline, OvalTakesCentreAndRimAndOnlyWhileTheDialogWaits) {
    OverlayWindow o;
    OutlineRecorder dialog;
    dialog.shape = 1;
    o.v().SetRegionOutlineInput(&dialog);
    o.v().setTaskMode(ModeFunTask::AccumRegion);
    Mouse(o.v(), QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
    Mouse(o.v(), QEvent::MouseMove, {260, 200}, Qt::NoButton);  // the rim follows
    ASSERT_EQ(o.v().inputPoints.size(), 2);
    EXPECT_EQ(o.v().inputPoints[1], o.v().mapToScene(QPoint(260, 200)));
    // This click fixes the rim in place of the point that followed the mouse; it does not add a
    // third, so two points are handed over.
    Mouse(o.v(), QEvent::MouseButtonPress, {280, 200}, Qt::LeftButton);
    Mouse(o.v(), QEvent::MouseButtonPress, {280, 200}, Qt::RightButton);
    ASSERT_EQ(dialog.finished.size(), 1);
    EXPECT_EQ(dialog.finished[0].size(), 2);  // not closed: the dialog shapes it

    // No longer waiting: clicks are no outline points.
    Mouse(o.v(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    EXPECT_TRUE(o.v().inputPoints.isEmpty());
}

}  // namespace

}  // namespace test_regionoutline_cases

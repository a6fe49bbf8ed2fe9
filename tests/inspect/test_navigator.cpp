// The navigator: the fitting maths, clicks and drags on the widget, and what it draws,
// over stacks built in memory.

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "inspect/navigator.h"
#include "inspect/navigatorgeometry.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/tf20map.h"
#include "model/timmap.h"
#include "support/testapp.h"

namespace test_navigator_cases {

namespace {

// Position and size are checked one by one with non-fatal expectations, so a wrong rectangle
// reports each value that is off; the last argument names the rectangle or table case.
void ExpectRect(const QRectF& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.x(), x, 1e-9) << what;
    EXPECT_NEAR(r.y(), y, 1e-9) << what;
    EXPECT_NEAR(r.width(), w, 1e-9) << what;
    EXPECT_NEAR(r.height(), h, 1e-9) << what;
}

NavigatorGeometry Geometry(QRectF extent, QRectF visible) {
    NavigatorGeometry g;
    g.extent = extent;
    g.visible = visible;
    return g;
}

TEST(NavigatorFit, TheReferenceCase) {
    NavigatorGeometry g = Geometry(QRectF(0, 0, 2000, 1000), QRectF(500, 200, 400, 300));
    // Margins of 10 leave 206 by 201 of the widget. The scale is the smaller of 206/2000 = 0.103
    // and 201/1000 = 0.201, so the width decides and F is 206 by 103.
    ASSERT_TRUE(FitNavigator(g, 226, 221));
    EXPECT_NEAR(g.k, 0.103, 1e-12);
    ExpectRect(g.frame, 10, 10, 206, 103, "F");
    // R is V scaled and moved by the margin: x = 10 + 500 * 0.103 = 61.5 and y = 10 + 200 * 0.103
    // = 30.6.
    ExpectRect(g.view, 61.5, 30.6, 41.2, 30.9, "R");
    // And back: R stands for the same visible rectangle.
    ExpectRect(VisibleFromView(g, g.view), 500, 200, 400, 300, "V");
}

TEST(NavigatorFit, NegativeExtentAndShifts) {
    struct Case {
        const char* name;
        QRectF extent, visible;
        double rx, ry;
    } cases[] = {
        // The overview starts at the extent's x: its left edge lands on the margin.
        {"negative x", QRectF(-1000, 0, 2000, 1000), QRectF(-1000, 0, 400, 300), 10, 10},
        {"negative y", QRectF(0, -500, 2000, 1000), QRectF(0, -500, 400, 300), 10, 10},
        // A view wider than the extent is not shifted along that axis.
        {"view wider than extent", QRectF(-1000, 0, 2000, 1000), QRectF(-1000, 0, 2500, 300), 10 - 103, 10},
    };
    // With the shift, a view at x = -1000 lands on 10, as it starts where the extent does. In the
    // third case the shift is left out along x, so the same edge goes to 10 - 1000 * 0.103 = -93.
    for (const Case& c : cases) {
        NavigatorGeometry g = Geometry(c.extent, c.visible);
        ASSERT_TRUE(FitNavigator(g, 226, 221)) << c.name;
        EXPECT_NEAR(g.view.x(), c.rx, 1e-9) << c.name;
        EXPECT_NEAR(g.view.y(), c.ry, 1e-9) << c.name;
    }
    NavigatorGeometry g = Geometry(QRectF(-1000, 0, 2000, 1000), QRectF());
    FitNavigator(g, 226, 221);
    // A map's rectangle is shifted by the extent's left edge too, or this one would start at -93.
    // Its width is 1000 * 0.103 = 103.
    ExpectRect(NavigatorTarget(g, QRectF(-1000, 0, 1000, 1000)), 10, 10, 103, 103, "a map at the left edge");
}

TEST(NavigatorFit, NothingIsFittedWithoutExtentOrRoom) {
    struct Case {
        const char* name;
        QRectF extent;
        double w, h;
    } cases[] = {
        {"zero extent", QRectF(0, 0, 0, 0), 226, 221},
        {"zero width", QRectF(0, 0, 0, 1000), 226, 221},
        {"zero height", QRectF(0, 0, 2000, 0), 226, 221},
        {"negative width", QRectF(0, 0, -5, 1000), 226, 221},
        {"widget narrower than its margins", QRectF(0, 0, 2000, 1000), 20, 221},
        {"widget far too small", QRectF(0, 0, 2000, 1000), 5, 5},
        {"not a number", QRectF(0, 0, std::nan(""), 1000), 226, 221},
    };
    // A width of 20 is used up by the two margins, leaving 0. NaN compares false with everything,
    // so a plain test for "<= 0" would let it through.
    for (const Case& c : cases) {
        NavigatorGeometry g = Geometry(c.extent, QRectF(0, 0, 10, 10));
        EXPECT_FALSE(FitNavigator(g, c.w, c.h)) << c.name;
        EXPECT_FALSE(g.Fitted()) << c.name;
        // After a refused fit F and R are 10 by 10 at the margin, so no zero, negative or NaN size
        // from the input is left in them.
        ExpectRect(g.frame, 10, 10, 10, 10, c.name);
        ExpectRect(g.view, 10, 10, 10, 10, c.name);
        // The visible rectangle is never made from an unfitted geometry.
        ExpectRect(VisibleFromView(g, QRectF(50, 50, 5, 5)), 0, 0, 10, 10, c.name);
    }
}

TEST(NavigatorFit, PushInside) {
    const QRectF f(10, 10, 206, 103);
    struct Case {
        const char* name;
        QRectF in;
        double x, y;
    } cases[] = {
        {"inside stays", QRectF(50, 50, 20, 20), 50, 50},
        {"above goes down", QRectF(50, 0, 20, 20), 50, 10},
        {"below goes up", QRectF(50, 100, 20, 20), 50, 93},
        {"left goes right", QRectF(0, 50, 20, 20), 10, 50},
        {"right goes left", QRectF(210, 50, 20, 20), 196, 50},
        {"larger ends flush bottom right", QRectF(0, 0, 300, 200), -84, -87},
    };
    // F ends at x = 216 and y = 113. A rectangle at y = 100 would reach 120 and moves up to 93.
    // One larger than F cannot fit, and its right and bottom edges win: 216 - 300 = -84 and 113 -
    // 200 = -87.
    for (const Case& c : cases) {
        const QRectF r = PushInside(c.in, f);
        EXPECT_NEAR(r.x(), c.x, 1e-9) << c.name;
        EXPECT_NEAR(r.y(), c.y, 1e-9) << c.name;
        EXPECT_EQ(r.size(), c.in.size()) << c.name;
    }
    ExpectRect(CentreOn(QRectF(0, 0, 40, 30), QPointF(100, 60)), 80, 45, 40, 30, "centred");
}

// A map whose overview image is one colour over its scene extent.
TObj* AddMap(QAdminMaps& stack, QRectF scene, QColor colour, uint8_t order = 1, bool raster = false) {
    TMap* map = raster ? static_cast<TMap*>(new TImMap(nullptr)) : new TF20Map;
    map->Order = order;
    auto* image = new QImage(20, 10, QImage::Format_ARGB32);
    image->fill(colour);
    auto* nav = new QImage(20, 10, QImage::Format_ARGB32);
    nav->fill(colour);
    // A raster map gives its cache the scene rectangle, a vector map the pixel rectangle of its
    // image; the scene extent is then set for both.
    TImage* cache = raster ? new TImage(image, scene, nav) : new TImage(image, QRectF(0, 0, 20, 10), nav);
    cache->sceneExtent = scene;
    stack.InsertMap(cache, map, -1);
    return map;
}

// The application comes before any widget.
struct AppFirst {
    AppFirst() { TestApp(); }
};

// A base class is constructed before the members, so the application exists when nav is built. A
// call in this constructor's own body would come too late.
struct NavFixture : AppFirst {
    NavFixture() {
        // The same widget size and extent as in the reference fit, so the scale 0.103 and F from
        // (10, 10) to (216, 113) hold in the widget tests too.
        nav.resize(226, 221);
        nav.adminMaps = &stack;
        stack.sceneRect = QRectF(0, 0, 2000, 1000);
    }
    QImage Grab() { return nav.grab().toImage(); }
    // Declared before nav and so destroyed after it, since nav keeps a pointer to the stack.
    QAdminMaps stack;
    qNavigator nav;
};

TEST(NavigatorWidget, DrawWindowFitsAndPaints) {
    NavFixture f;
    AddMap(f.stack, QRectF(0, 0, 2000, 1000), Qt::green);
    f.nav.drawWindow(QRectF(500, 200, 400, 300), false);
    EXPECT_NEAR(f.nav.Geometry().k, 0.103, 1e-12);
    ExpectRect(f.nav.Geometry().view, 61.5, 30.6, 41.2, 30.9, "R");
    const QImage shot = f.Grab();
    // This pixel is inside F but right of R, which ends at x = 102.7, so the bare map shows.
    EXPECT_EQ(QColor(shot.pixel(150, 80)), QColor(Qt::green));
    EXPECT_EQ(QColor(shot.pixel(62, 45)), QColor(Qt::red));  // R's left edge
    EXPECT_NE(QColor(shot.pixel(150, 150)), QColor(Qt::green));  // below F
}

TEST(NavigatorWidget, HiddenMapsAndOrderBytes) {
    NavFixture f;
    // Stack order blue, yellow; order bytes put yellow first, so blue lies on top.
    AddMap(f.stack, QRectF(0, 0, 2000, 1000), Qt::blue, 2);
    AddMap(f.stack, QRectF(0, 0, 2000, 1000), Qt::yellow, 1);
    // The hidden map covers x 10 to 113 of the widget: the pixel at x = 30 lies on it, the one at
    // 150 beside it.
    TObj* hidden = AddMap(f.stack, QRectF(0, 0, 1000, 1000), Qt::magenta, 2);
    hidden->Visible = 0;
    // Parks R near (205.7, 102.7), about one pixel wide, away from the pixels looked at.
    f.nav.drawWindow(QRectF(1900, 900, 10, 10), false);
    const QImage shot = f.Grab();
    EXPECT_EQ(QColor(shot.pixel(30, 50)), QColor(Qt::blue));
    EXPECT_EQ(QColor(shot.pixel(150, 50)), QColor(Qt::blue));
    // A raster map is drawn from its cached image at its scene rectangle.
    AddMap(f.stack, QRectF(1000, 0, 1000, 1000), Qt::cyan, 3, true);
    f.nav.drawWindow(QRectF(1900, 900, 10, 10), false);
    EXPECT_EQ(QColor(f.Grab().pixel(150, 50)), QColor(Qt::cyan));
}

TEST(NavigatorWidget, EmptyStackAndZeroExtent) {
    NavFixture f;
    QSignalSpy spy(&f.nav, &qNavigator::scroll_Rect);
    f.nav.drawWindow(QRectF(500, 200, 400, 300), false);
    EXPECT_FALSE(f.nav.Geometry().Fitted());
    // Without maps drawWindow drops the rectangle it is given instead of storing it.
    ExpectRect(f.nav.Geometry().visible, 0, 0, 0, 0, "V unchanged");
    AddMap(f.stack, QRectF(0, 0, 2000, 1000), Qt::green);
    f.stack.sceneRect = QRectF();
    f.nav.drawWindow(QRectF(500, 200, 400, 300), false);
    EXPECT_FALSE(f.nav.Geometry().Fitted());
    f.nav.resize(300, 300);
    EXPECT_FALSE(f.nav.Geometry().Fitted());
    // Nothing drawn, and a click does nothing.
    const QImage shot = f.Grab();
    EXPECT_NE(QColor(shot.pixel(20, 20)), QColor(Qt::green));
    // The point would lie inside F had a fit been made, so it is the missing fit that stops the
    // click.
    QTest::mouseClick(&f.nav, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(spy.count(), 0);
}

TEST(NavigatorWidget, ClickInsideCentresAndScrolls) {
    NavFixture f;
    AddMap(f.stack, QRectF(0, 0, 2000, 1000), Qt::green);
    f.nav.drawWindow(QRectF(500, 200, 400, 300), false);
    // A fake window: it scrolls where it is told and reports its new view back.
    QRectF windowView(500, 200, 400, 300);
    QObject::connect(&f.nav, &qNavigator::scroll_Rect, [&](QRectF r) {
        windowView.moveTopLeft(r.topLeft());
        f.nav.drawWindow(windowView, false);
    });
    QSignalSpy spy(&f.nav, &qNavigator::scroll_Rect);
    QTest::mouseClick(&f.nav, Qt::LeftButton, {}, QPoint(113, 60));
    // The handler calls drawWindow while the signal is being sent. One signal shows that
    // drawWindow does not emit scroll_Rect itself; otherwise the two would call each other without
    // end.
    ASSERT_EQ(spy.count(), 1);
    const QRectF v = spy[0][0].toRectF();
    // (113 - 10) / 0.103 = 1000 and (60 - 10) / 0.103 = 485.4: the scene point under the click
    // becomes the centre of the view.
    EXPECT_NEAR(v.x() + v.width() / 2, (113 - 10) / 0.103, 1e-6);
    EXPECT_NEAR(v.y() + v.height() / 2, (60 - 10) / 0.103, 1e-6);
    EXPECT_EQ(v.size(), QSizeF(400, 300));
    EXPECT_EQ(windowView, v);
    EXPECT_NEAR(f.nav.Geometry().view.center().x(), 113, 1e-9);
    // Near the edge R is pushed back inside F.
    QTest::mouseClick(&f.nav, Qt::LeftButton, {}, QPoint(12, 12), 500);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_NEAR(spy[1][0].toRectF().x(), 0, 1e-9);
    EXPECT_NEAR(spy[1][0].toRectF().y(), 0, 1e-9);
}

TEST(NavigatorWidget, ClickOutsideOrWithAnotherButtonDoesNothing) {
    NavFixture f;
    AddMap(f.stack, QRectF(0, 0, 2000, 1000), Qt::green);
    f.nav.drawWindow(QRectF(500, 200, 400, 300), false);
    QSignalSpy spy(&f.nav, &qNavigator::scroll_Rect);
    QTest::mouseClick(&f.nav, Qt::LeftButton, {}, QPoint(100, 180));  // below F
    QTest::mouseClick(&f.nav, Qt::LeftButton, {}, QPoint(3, 50), 500);  // left of F
    // The point is inside both F and R, so the button alone is the reason for ignoring it.
    QTest::mouseClick(&f.nav, Qt::RightButton, {}, QPoint(100, 50), 500);
    EXPECT_EQ(spy.count(), 0);
    ExpectRect(f.nav.Geometry().view, 61.5, 30.6, 41.2, 30.9, "R unchanged");
}

TEST(NavigatorWidget, DragStopsAtTheLastPositionInside) {
    NavFixture f;
    AddMap(f.stack, QRectF(0, 0, 2000, 1000), Qt::green);
    f.nav.drawWindow(QRectF(500, 200, 400, 300), false);
    QSignalSpy spy(&f.nav, &qNavigator::scroll_Rect);
    // R's top is at 30.6: steps of 10 up are accepted while R stays inside F (top 10).
    QTest::mousePress(&f.nav, Qt::LeftButton, {}, QPoint(80, 45));
    QTest::mouseMove(&f.nav, QPoint(80, 35));
    EXPECT_NEAR(f.nav.Geometry().view.y(), 20.6, 1e-9);
    QTest::mouseMove(&f.nav, QPoint(80, 25));  // would put R's top at 10.6: inside
    EXPECT_NEAR(f.nav.Geometry().view.y(), 10.6, 1e-9);
    QTest::mouseMove(&f.nav, QPoint(80, 15));  // 0.6: refused
    EXPECT_NEAR(f.nav.Geometry().view.y(), 10.6, 1e-9);
    // The step is (10, 0) when measured from the refused point (80, 15), so a refused move still
    // updates the last mouse point. Measured from (80, 25) it would be (10, -10), put R's top at
    // 0.6 and be refused again.
    QTest::mouseMove(&f.nav, QPoint(90, 15));  // sideways from the last point: accepted
    EXPECT_NEAR(f.nav.Geometry().view.x(), 71.5, 1e-9);
    QTest::mouseRelease(&f.nav, Qt::LeftButton, {}, QPoint(90, 15));
    // The whole drag gives one signal, and its rectangle comes from the last accepted R, about
    // (597.1, 5.8) in the scene, not from the mouse position.
    ASSERT_EQ(spy.count(), 1);
    const QRectF v = spy[0][0].toRectF();
    EXPECT_NEAR(v.x(), (71.5 - 10) / 0.103, 1e-6);
    EXPECT_NEAR(v.y(), (10.6 - 10) / 0.103, 1e-6);
}

}  // namespace

}  // namespace test_navigator_cases

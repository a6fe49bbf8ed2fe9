// Zoom with its limits, the display scale, the scale list, scrolling that re-renders
// only on leaving the rendered area, jumps, wheel zoom and scene-map conversions.

#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "mapwindowtest.h"
#include "model/tparammap.h"

namespace test_zoom_cases {

using namespace mwtest;

namespace {

const QString kZoomOutLimit = QString::fromUtf8("Дальнейшее уменьшение масштаба не выполяется");
const QString kZoomInLimit = QString::fromUtf8("Дальнейшее увеличение масштаба не выполяется");

QStringList Field(const QSignalSpy& spy, int field) {
    QStringList out;
    for (const auto& args : spy)
        if (args.at(1).toInt() == field) out << args.at(0).toString();
    return out;
}

// A shown 800 x 600 window with one red map of the given size (metres) at the nominal
// scale, plus a small green marker map where asked.
struct ZoomWindow {
    explicit ZoomWindow(double side = 40000, int nominal = 25000, double markerX = -1, double markerY = -1) {
        auto m = MakeMap(0, 0, side, side, nominal);
        map = m.get();
        w.renderer->colours[map] = Qt::red;
        EXPECT_EQ(Show(*w.view, m.release()), 1);
        if (markerX >= 0) {
            // A further map is shown at the main map's view, as a window adds maps.
            auto mk = MakeMap(markerX, markerY, markerX + 500, markerY + 500, nominal);
            marker = mk.get();
            *mk->Param = *map->Param;
            mk->Param->Flags = 0;
            w.renderer->colours[marker] = Qt::green;
            EXPECT_EQ(w.view->LoadMap("", mk.release(), nullptr, {}, {}, false, 2), 1);
        }
        w.view->resize(800, 600);
        w.view->show();
        QApplication::processEvents();
        w.renderer->Clear();
    }
    MapChild& v() { return *w.view; }
    QPointF Scene(double x, double y) {
        double sx = 0, sy = 0;
        w.view->MapToScene(x, y, &sx, &sy);
        return QPointF(sx, sy);
    }
    TPnt Map(QPointF s) {
        double x = 0, y = 0;
        w.view->SceneToMap(s.x(), s.y(), &x, &y);
        return TPnt(x, y);
    }
    // Scrolls as a scroll-bar action does: armed, then the bars move.
    void ScrollTo(int x, int y) {
        w.view->sliderUp();
        w.view->horizontalScrollBar()->setValue(x);
        w.view->sliderUp();
        w.view->verticalScrollBar()->setValue(y);
    }
    Window w;
    TF20Map* map = nullptr;
    TF20Map* marker = nullptr;
};

void ExpectNear(TPnt a, TPnt b, double tol, const char* what) {
    EXPECT_NEAR(a.X, b.X, tol) << what;
    EXPECT_NEAR(a.Y, b.Y, tol) << what;
}

}  // namespace

TEST(DisplayScale, StatusField) {
    struct Case {
        const char* name;
        double pixelsPerUnit;  // 0: no main map
        double display;
        const char* field;
    };
    const double ppcm = 96.0 / 2.539;
    const Case cases[] = {
        {"no main map", 0, 1.0, "1:100"},
        {"1:25000", ppcm / 250.0, 250.0, "1:25000"},
        {"two decimals kept, fraction cut in the field", ppcm / 123.456, 123.46, "1:12300"},
        {"zero scale", 1e-13, -6.0, "1:-600"},
    };
    for (const Case& c : cases) {
        Window w;
        if (c.pixelsPerUnit > 0) {
            auto m = MakeMap(0, 0, 1000, 1000);
            m->Param->PixelsPerCm = ppcm;
            m->Param->PixelsPerUnit = c.pixelsPerUnit;
            w.view->adminMaps->InsertMap(new TImage(nullptr, {}, nullptr), m.release(), -1);
        }
        QSignalSpy status(w.view.get(), &MapChild::SendStatusBar);
        w.view->ShowDisplayScale();
        EXPECT_NEAR(w.view->displayScale, c.display, 1e-9) << c.name;
        EXPECT_EQ(Field(status, 5), QStringList{c.field}) << c.name;
    }
}

TEST(Zoom, StepAboutAPointKeepsItsMapPoint) {
    ZoomWindow z;
    MapChild& v = z.v();
    EXPECT_EQ(v.ZoomStepFactor(1), 2.0);
    EXPECT_EQ(v.ZoomStepFactor(0), 0.5);
    EXPECT_EQ(v.ZoomStepFactor(-3), 0.5);
    const QPointF at(300, 200);
    const TPnt before = z.Map(at);
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    QSignalSpy scroll(&v, &MapChild::ScrollChange);
    const QRectF sceneBefore = v.adminMaps->sceneRect;
    const QImage* cache = v.adminMaps->GetImageOfMap(z.map)->image;
    v.ZoomAtPoint(2.0, at);
    // The render cache is reused, not allocated again.
    EXPECT_EQ(v.adminMaps->GetImageOfMap(z.map)->image, cache);
    EXPECT_DOUBLE_EQ(v.displayScale, 125.0);
    EXPECT_EQ(Field(status, 0), QStringList{" "});
    EXPECT_EQ(Field(status, 5), QStringList{"1:12500"});
    EXPECT_EQ(scroll.size(), 1);
    EXPECT_NEAR(v.adminMaps->sceneRect.width(), 2 * sceneBefore.width(), 1e-6);
    EXPECT_EQ(v.scene->sceneRect(), v.adminMaps->sceneRect);
    // The zoom point's map point is now in the middle of the view.
    ExpectNear(z.Map(v.GetVisibleSceneRect().center()), before, 1.0 / z.map->Param->PixelsPerUnit, "centre");
    // The rendered area is centred on the zoomed part and the map drawn once.
    EXPECT_EQ(z.w.renderer->CountFor(z.map), 1);
    EXPECT_TRUE(v.renderRect.contains(v.GetVisibleSceneRect()));
    const TImage* image = v.adminMaps->GetImageOfMap(z.map);
    EXPECT_EQ(image->rect.topLeft(), v.renderRect.topLeft());
    EXPECT_EQ(PixelAt(v, v.GetVisibleSceneRect().center()), QColor(Qt::red));
}

TEST(Zoom, InLimit) {
    // 1:1500 on screen: one step in is cut to 1.5, reported before field 0 is blanked.
    ZoomWindow z(2000, 1500);
    MapChild& v = z.v();
    ASSERT_DOUBLE_EQ(v.displayScale, 15.0);
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    const double ppu = z.map->Param->PixelsPerUnit;
    v.ZoomAtPoint(2.0, v.GetVisibleSceneRect().center());
    EXPECT_DOUBLE_EQ(v.displayScale, 10.0);
    EXPECT_NEAR(z.map->Param->PixelsPerUnit, 1.5 * ppu, 1e-12);
    EXPECT_EQ(Field(status, 0), (QStringList{kZoomInLimit, " "}));
    EXPECT_EQ(Field(status, 5), QStringList{"1:1000"});
}

TEST(Zoom, OutLimitDropsANearlyNothingZoom) {
    Window w;
    w.view->resize(800, 600);
    w.view->show();
    QApplication::processEvents();
    const QSizeF viewport = w.view->viewport()->size();
    // A map whose scene measures 0.95 of the view each way.
    const double ppu = 96.0 / 2.539 * 100.0 / 25000.0;
    auto m = MakeMap(0, 0, 0.95 * viewport.width() / ppu, 0.95 * viewport.height() / ppu);
    TF20Map* map = m.get();
    ASSERT_EQ(Show(*w.view, m.release()), 1);
    QApplication::processEvents();
    ASSERT_EQ(w.view->viewport()->size(), viewport.toSize());
    w.renderer->Clear();
    MapChild& v = *w.view;
    v.taskRect = QRectF(10, 10, 20, 20);
    v.inputPoints = {QPointF(5, 5)};
    const QRectF render = v.renderRect;
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    double factor = 0.5;
    QPointF c(10, 10), n;
    QRectF view = v.GetVisibleSceneRect();
    EXPECT_FALSE(v.ZoomRender(&c, &factor, &n, &view));
    EXPECT_EQ(factor, 1.0);
    v.ZoomAtPoint(0.5, QPointF(50, 50));
    EXPECT_TRUE(Field(status, 0).isEmpty());
    EXPECT_TRUE(w.renderer->calls.empty());
    EXPECT_EQ(v.taskRect, QRectF(10, 10, 20, 20));
    EXPECT_EQ(v.inputPoints.front(), QPointF(5, 5));
    EXPECT_EQ(v.renderRect, render);
    EXPECT_DOUBLE_EQ(v.displayScale, 250.0);
    Q_UNUSED(map);
}

TEST(Zoom, OutPastTheWholeMapFillsTheViewOneWay) {
    ZoomWindow z;
    MapChild& v = z.v();
    QRectF view;
    for (int i = 0; i < 8; ++i) {
        view = v.GetVisibleSceneRect();
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        v.ZoomAtPoint(0.5, view.center());
        if (Field(status, 0).contains(kZoomOutLimit)) break;
    }
    const QRectF sr = v.adminMaps->sceneRect;
    EXPECT_NEAR(std::max(sr.width() / view.width(), sr.height() / view.height()), 1.0, 1e-9);
    EXPECT_LE(sr.width(), view.width() + 1e-9);
    EXPECT_LE(sr.height(), view.height() + 1e-9);
}

TEST(Zoom, SceneKeptThingsFollowTheMap) {
    ZoomWindow z;
    MapChild& v = z.v();
    const double tol = 1.0 / z.map->Param->PixelsPerUnit;  // one pixel before the zoom
    const TPnt p1(9000, 31000), p2(12000, 27000), bandA(8000, 33000), bandB(14000, 26000);
    v.inputPoints = {z.Scene(p1.X, p1.Y)};
    v.inputPoints2 = {z.Scene(p2.X, p2.Y)};
    const QPointF start = z.Scene(p1.X, p1.Y);
    v.measureLine = QLine(start.toPoint(), QPoint(400, 400));
    v.measureLineShown = true;
    // A rubber band being dragged keeps its shape on the map.
    v.taskRect = QRectF(z.Scene(bandA.X, bandA.Y), z.Scene(bandB.X, bandB.Y));
    v.taskRectDragging = true;
    v.inputRect = QRectF(z.Scene(bandA.X, bandA.Y), z.Scene(bandB.X, bandB.Y));
    auto* item = v.scene->addRect(0, 0, 10, 10);
    item->setPos(z.Scene(p2.X, p2.Y));
    auto* marker = v.scene->addRect(0, 0, 10, 10);
    marker->setPos(100, 100);
    v.markerItem = marker;

    v.ZoomAtPoint(2.0, z.Scene(10000, 30000));
    ExpectNear(z.Map(v.inputPoints.front()), p1, tol, "entered point");
    ExpectNear(z.Map(v.inputPoints2.front()), p2, tol, "second list");
    ExpectNear(z.Map(QPointF(v.measureLine.p1())), p1, 2 * tol, "measuring line start");
    ExpectNear(z.Map(v.taskRect.topLeft()), bandA, tol, "band corner");
    // The zoom puts the cursor on the zoom point; the ends being dragged follow the
    // mouse, so with the next move they stand on the zoom point of the map.
    const QPoint cursor = v.viewport()->mapFromGlobal(QCursor::pos());
    QMouseEvent move(QEvent::MouseMove, QPointF(cursor), QPointF(v.viewport()->mapToGlobal(cursor)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &move);
    ExpectNear(z.Map(QPointF(v.measureLine.p2())), TPnt(10000, 30000), 2 * tol, "measuring line end");
    ExpectNear(z.Map(v.taskRect.bottomRight()), TPnt(10000, 30000), 2 * tol, "band opposite corner");
    ExpectNear(z.Map(v.inputRect.bottomRight()), bandB, tol, "input square");
    ExpectNear(z.Map(item->pos()), p2, tol, "graphic item");
    EXPECT_DOUBLE_EQ(item->transform().m11(), 2.0);
    EXPECT_EQ(marker->pos(), QPointF(100, 100));
    EXPECT_TRUE(marker->transform().isIdentity());
}

TEST(ScaleList, PreselectionAndChoice) {
    struct Case {
        double display;
        int index;
    };
    const Case cases[] = {{500.0, 2}, {123.45, 3}, {100.0, 0}, {40000.0, 8}, {250.0, 1}, {7.0, 3}};
    Window w;
    for (const Case& c : cases) {
        w.view->displayScale = c.display;
        EXPECT_EQ(w.view->DisplayScaleListIndex(), c.index) << c.display;
    }
    EXPECT_EQ(MapChild::DisplayScaleList().size(), 9);

    // Without a main map nothing is offered.
    DialogCloser none("25000");
    w.view->ChooseDisplayScale();
    QApplication::processEvents();
    EXPECT_FALSE(none.seen);

    ZoomWindow z(40000, 50000);
    MapChild& v = z.v();
    ASSERT_DOUBLE_EQ(v.displayScale, 500.0);
    {
        DialogCloser choose("25000");
        v.ChooseDisplayScale();
        EXPECT_TRUE(choose.seen);
        EXPECT_EQ(choose.seenTitle, QString::fromUtf8("Масштаб "));
        EXPECT_EQ(choose.seenLabel, QString::fromUtf8("Уcтановить масштаб отображения:"));
        EXPECT_EQ(choose.seenText, "50000");
    }
    EXPECT_DOUBLE_EQ(v.displayScale, 250.0);
    {
        DialogCloser cancel;
        v.ChooseDisplayScale();
        EXPECT_TRUE(cancel.seen);
    }
    EXPECT_DOUBLE_EQ(v.displayScale, 250.0);
    // Back to the nominal scale.
    v.SetNominalScale();
    EXPECT_DOUBLE_EQ(v.displayScale, 500.0);
}

TEST(Scroll, ReRendersOnlyOnLeavingTheRenderedArea) {
    // The marker lies beyond the first rendered area (3200 x 1080 pixels from the top-left).
    ZoomWindow z(40000, 25000, 2000, 30000);
    MapChild& v = z.v();
    ASSERT_EQ(v.renderRect, QRectF(0, 0, kBufferWidth, kBufferHeight));
    const QPointF markerScene = z.Scene(2250, 30250);
    ASSERT_GT(markerScene.y(), kBufferHeight);
    QSignalSpy scroll(&v, &MapChild::ScrollChange);

    z.ScrollTo(100, 300);  // inside the rendered area
    EXPECT_TRUE(z.w.renderer->calls.empty());
    EXPECT_EQ(v.renderRect, QRectF(0, 0, kBufferWidth, kBufferHeight));
    EXPECT_GE(scroll.size(), 1);
    EXPECT_FALSE(v.scrollPending);

    // A scroll without an armed action does not test the area at all.
    v.verticalScrollBar()->setValue(900);
    EXPECT_TRUE(z.w.renderer->calls.empty());

    const int y = int(markerScene.y()) - 300;
    const QImage* cache = v.adminMaps->GetImageOfMap(z.map)->image;
    z.ScrollTo(100, y);  // leaves it: one re-render, centred on the view
    EXPECT_EQ(v.adminMaps->GetImageOfMap(z.map)->image, cache);
    EXPECT_EQ(z.w.renderer->CountFor(z.map), 1);
    EXPECT_EQ(z.w.renderer->CountFor(z.marker), 1);
    const QRectF view = v.GetVisibleSceneRect();
    EXPECT_TRUE(v.renderRect.contains(view));
    EXPECT_NEAR(v.renderRect.center().y(), view.center().y(), 1.0);
    EXPECT_EQ(PixelAt(v, markerScene), QColor(Qt::green));
    EXPECT_EQ(PixelAt(v, markerScene + QPointF(0, -120)), QColor(Qt::red));

    // Further steps within the new area render nothing.
    z.w.renderer->Clear();
    z.ScrollTo(120, y + 40);
    z.ScrollTo(60, y - 40);
    EXPECT_TRUE(z.w.renderer->calls.empty());
    EXPECT_EQ(PixelAt(v, markerScene), QColor(Qt::green));
}

TEST(Scroll, JumpReCentresTheRenderedArea) {
    ZoomWindow z(40000, 25000, 2000, 30000);
    MapChild& v = z.v();
    const QPointF markerScene = z.Scene(2250, 30250);
    const QPointF home = v.GetVisibleSceneRect().topLeft();
    v.scrollPending = true;  // an armed scroll must not add a second pan to the jump
    QPointF target(100, markerScene.y() - 300);
    v.ScrollToPoint(&target);
    EXPECT_EQ(v.GetVisibleSceneRect().topLeft(), QPointF(100, int(markerScene.y() - 300 + 0.5)));
    EXPECT_EQ(z.w.renderer->CountFor(z.map), 1);
    EXPECT_TRUE(v.renderRect.contains(v.GetVisibleSceneRect()));
    EXPECT_EQ(PixelAt(v, markerScene), QColor(Qt::green));

    // Back home and a little scroll: every view shows rendered map, nothing empty.
    QPointF back = home;
    v.ScrollToPoint(&back);
    EXPECT_EQ(z.w.renderer->CountFor(z.map), 2);
    z.w.renderer->Clear();
    z.ScrollTo(0, 40);
    EXPECT_TRUE(z.w.renderer->calls.empty());
    EXPECT_EQ(PixelAt(v, QPointF(400, 340)), QColor(Qt::red));
    EXPECT_EQ(PixelAt(v, QPointF(5, 45)), QColor(Qt::red));

    // A short jump inside the rendered area renders nothing.
    QPointF near(30, 60);
    v.ScrollToPoint(&near);
    EXPECT_TRUE(z.w.renderer->calls.empty());
}

TEST(Scroll, PanRenderEdgeCases) {
    ZoomWindow z;
    MapChild& v = z.v();
    QRectF view = v.GetVisibleSceneRect();
    QPointF a(400, 300), r;
    EXPECT_EQ(*v.PanRender(&r, &a, &a, &view), a);
    EXPECT_TRUE(z.w.renderer->calls.empty());
    // Panning moves the rendered area within the same scene.
    const QRectF scene = v.adminMaps->sceneRect;
    QPointF from(400, 500), to(400, 300);
    v.PanRender(&r, &from, &to, &view);
    EXPECT_EQ(v.adminMaps->sceneRect, scene);
    EXPECT_NEAR(r.y(), kBufferHeight / 2.0 + 200, 1e-6);
    EXPECT_NEAR(v.adminMaps->GetImageOfMap(z.map)->rect.y(), 200, 1e-6);

    Window empty;
    QPointF f(1, 1), t(5, 5);
    QRectF ev(0, 0, 10, 10);
    EXPECT_EQ(*empty.view->PanRender(&r, &f, &t, &ev), t);
}

TEST(Conversions, SceneAndMapRoundTrip) {
    ZoomWindow z;
    MapChild& v = z.v();
    v.ZoomAtPoint(2.0, QPointF(500, 400));
    const TPnt points[] = {{0, 0}, {40000, 40000}, {12345.5, 23456.25}, {-100, 50000}};
    for (const TPnt& p : points) {
        const QPointF s = z.Scene(p.X, p.Y);
        ExpectNear(z.Map(s), p, 1e-6, "round trip");
    }
    // North is up: a larger y lies higher on the scene.
    EXPECT_LT(z.Scene(0, 30000).y(), z.Scene(0, 20000).y());

    Window empty;
    double x = 7, y = 8;
    empty.view->SceneToMap(1, 2, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    empty.view->MapToScene(1, 2, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    // Without a main map a zoom changes no scale and renders nothing.
    QSignalSpy status(empty.view.get(), &MapChild::SendStatusBar);
    empty.view->ZoomAtPoint(2.0, QPointF(3, 3));
    EXPECT_TRUE(empty.renderer->calls.empty());
    EXPECT_TRUE(Field(status, 5).isEmpty());
}

namespace {

void Wheel(MapChild& v, int delta, Qt::KeyboardModifiers mods, QPointF at = QPointF(400, 300)) {
    QWheelEvent e(at, v.viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &e);
}

}  // namespace

TEST(WheelZoom, CtrlNotchesTouchpadsAndScrolling) {
    struct Case {
        const char* name;
        std::vector<int> deltas;
        Qt::KeyboardModifiers mods;
        double display;  // after the queue has run (250 before)
        int scrolled;    // 1 the wheel scrolled, 0 nothing moved, -1 a zoom moved the view
    };
    const Case cases[] = {
        {"notch forward zooms in", {120}, Qt::ControlModifier, 125.0, -1},
        {"notch backward zooms out", {-120}, Qt::ControlModifier, 500.0, -1},
        {"a half notch waits, and does not scroll", {60}, Qt::ControlModifier, 250.0, 0},
        {"two half notches zoom", {60, 60}, Qt::ControlModifier, 125.0, -1},
        {"touchpad deltas add up", {15, 15, 15, 15, 15, 15, 15, 15}, Qt::ControlModifier, 125.0, -1},
        {"seven touchpad deltas wait", {15, 15, 15, 15, 15, 15, 15}, Qt::ControlModifier, 250.0, 0},
        {"without Ctrl the view scrolls", {-120}, Qt::NoModifier, 250.0, 1},
        {"Ctrl with Shift scrolls", {-120}, Qt::ControlModifier | Qt::ShiftModifier, 250.0, 1},
    };
    for (const Case& c : cases) {
        ZoomWindow z;
        MapChild& v = z.v();
        const int before = v.verticalScrollBar()->value();
        for (int d : c.deltas) Wheel(v, d, c.mods);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(v.displayScale, c.display) << c.name;
        if (c.scrolled >= 0) { EXPECT_EQ(v.verticalScrollBar()->value() != before, c.scrolled == 1) << c.name; }
    }
}

TEST(WheelZoom, QueuedNotchesBecomeOneReRender) {
    ZoomWindow z;
    MapChild& v = z.v();
    for (int i = 0; i < 3; ++i) Wheel(v, 120, Qt::ControlModifier);
    EXPECT_TRUE(z.w.renderer->calls.empty());  // nothing until the queue runs
    QApplication::processEvents();
    EXPECT_EQ(z.w.renderer->CountFor(z.map), 1);
    EXPECT_DOUBLE_EQ(v.displayScale, 250.0 / 8);
    // Opposite notches in one burst cancel out: no zoom at all.
    z.w.renderer->Clear();
    Wheel(v, 120, Qt::ControlModifier);
    Wheel(v, -120, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(z.w.renderer->calls.empty());
    EXPECT_DOUBLE_EQ(v.displayScale, 250.0 / 8);
}

// A Ctrl+wheel out with nearly the whole map in view is dropped (the scale stays), yet
// the view is still centred on the wheel's point; a map a little larger than the render
// buffer then shows a strip beyond the rendered area, which is drawn.
TEST(WheelZoom, ADroppedZoomOutThatMovesTheViewDrawsWhereTheViewGoes) {
    Window w;
    MapChild& v = *w.view;
    auto m = MakeMap(0, 0, 21500, 6950);  // about 3252 x 1051 pixels at 1:25000
    w.renderer->colours[m.get()] = Qt::red;
    ASSERT_EQ(Show(v, m.release()), 1);
    v.resize(3000, 1000);
    v.show();
    QApplication::processEvents();
    const QRectF scene = v.adminMaps->sceneRect;
    ASSERT_GT(scene.width(), kBufferWidth);
    const QRectF before = v.GetVisibleSceneRect();
    ASSERT_EQ(before.topLeft(), QPointF(0, 0));
    ASSERT_GT(before.width(), 0.9 * scene.width());
    ASSERT_GT(before.height(), 0.9 * scene.height());
    const double scale = v.displayScale;

    Wheel(v, -120, Qt::ControlModifier, QPointF(v.viewport()->width() - 20, v.viewport()->height() / 2));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(v.displayScale, scale);
    const QRectF after = v.GetVisibleSceneRect();
    ASSERT_GT(after.right(), kBufferWidth + 10.0) << "the view did not go past the first rendered area";
    EXPECT_TRUE(v.renderRect.contains(after)) << v.renderRect.x() << "," << v.renderRect.y() << " " << v.renderRect.width() << "x" << v.renderRect.height() << " view " << after.x() << "," << after.y() << " " << after.width() << "x" << after.height() << " scene " << scene.width() << "x" << scene.height();
    EXPECT_EQ(PixelAt(v, QPointF(after.right() - 5, after.center().y())), QColor(Qt::red));
}

TEST(Resize, FitsASmallMapOrReportsTheScroll) {
    Window w;
    QSignalSpy scroll(w.view.get(), &MapChild::ScrollChange);
    w.view->resize(500, 400);
    w.view->show();
    QApplication::processEvents();
    EXPECT_GE(scroll.size(), 1);  // an empty window only reports

    // A map far smaller than the view is zoomed to fit it.
    auto m = MakeMap(0, 0, 1000, 1000);
    ASSERT_EQ(Show(*w.view, m.release()), 1);
    w.view->resize(900, 700);
    QApplication::processEvents();
    const QRectF sr = w.view->adminMaps->sceneRect;
    const QRectF view = w.view->GetVisibleSceneRect();
    EXPECT_NEAR(std::max(sr.width() / view.width(), sr.height() / view.height()), 1.0, 0.05);
}

TEST(Zoom, MapsBesideTheViewButInTheRenderedAreaAreDrawn) {
    ZoomWindow z(40000, 25000, 6000, 37500);
    MapChild& v = z.v();
    // A map far outside the rendered area is not drawn, and not painted from a stale cache.
    auto far = MakeMap(30000, 0, 31000, 1000);
    TF20Map* farMap = far.get();
    *far->Param = *z.map->Param;
    far->Param->Flags = 0;
    ASSERT_EQ(v.LoadMap("", far.release(), nullptr, {}, {}, false, 2), 1);
    z.w.renderer->Clear();
    v.ZoomAtPoint(2.0, QPointF(400, 300));
    EXPECT_EQ(z.w.renderer->CountFor(farMap), 0);
    EXPECT_FALSE(v.adminMaps->GetImageOfMap(farMap)->inView);
    const QPointF marker = z.Scene(6250, 37750);
    ASSERT_FALSE(v.GetVisibleSceneRect().contains(marker));
    ASSERT_TRUE(v.renderRect.contains(marker));
    EXPECT_EQ(z.w.renderer->CountFor(z.marker), 1);
    EXPECT_TRUE(v.adminMaps->GetImageOfMap(z.marker)->inView);

    // Scrolling to it stays inside the rendered area: nothing is rendered, and it is there.
    z.w.renderer->Clear();
    z.ScrollTo(int(marker.x()) - 400, int(marker.y()) - 300);
    EXPECT_TRUE(z.w.renderer->calls.empty());
    EXPECT_EQ(PixelAt(v, marker), QColor(Qt::green));

    // A refresh keeps it too.
    EXPECT_TRUE(v.RefreshMap());
    EXPECT_EQ(z.w.renderer->CountFor(z.marker), 1);
}

namespace {

// The main map's visible rectangle lies within the maps (the union extent), as long as
// it is the smaller of the two on both axes: to the pixel, for the render image's corner
// lies on the nearest whole scene pixel, and may so reach half a pixel past an edge of
// the maps, as the scroll bars reach the pixel the edge is rounded to.
void ExpectKeptInside(MapChild& v, const char* what) {
    const TRectD n = v.adminMaps->GetMainParamMap()->VisibleRect;
    const TRectD u = v.adminMaps->unionExtent;
    ASSERT_LT(n.Width(), u.Width()) << what;
    ASSERT_LT(n.Height(), u.Height()) << what;
    const double eps = 0.5 / v.adminMaps->GetMainParamMap()->PixelsPerUnit + 1e-6;
    EXPECT_GE(n.x1, u.x1 - eps) << what;
    EXPECT_GE(n.y1, u.y1 - eps) << what;
    EXPECT_LE(n.x2, u.x2 + eps) << what;
    EXPECT_LE(n.y2, u.y2 + eps) << what;
}

}  // namespace

TEST(KeepInside, ZoomPanAndJumpKeepTheViewOnTheMaps) {
    // A 40 km map at 1:25000 is about 6000 pixels a side, wider and higher than the
    // rendered area: every operation that would leave the maps is held at their edge.
    struct Case {
        const char* name;
        std::function<void(ZoomWindow&)> act;
        bool viewMoves;  // a bare pan moves the rendered area, not the view
    };
    const Case cases[] = {
        {"zoom in at the north-west corner", [](ZoomWindow& z) { z.v().ZoomAtPoint(2.0, z.Scene(100, 39900)); }, true},
        {"zoom in at the south-east corner", [](ZoomWindow& z) { z.v().ZoomAtPoint(2.0, z.Scene(39900, 100)); }, true},
        {"zoom out at a corner after zooming in",
         [](ZoomWindow& z) {
             z.v().ZoomAtPoint(4.0, z.Scene(20000, 20000));
             z.v().ZoomAtPoint(0.5, z.Scene(39900, 39900));
         },
         true},
        {"pan far west",
         [](ZoomWindow& z) {
             QRectF view = z.v().GetVisibleSceneRect();
             QPointF from(400, 300), to(400 + 5000, 300), r;
             z.v().PanRender(&r, &from, &to, &view);
         },
         false},
        {"pan far south-east",
         [](ZoomWindow& z) {
             QRectF view = z.v().GetVisibleSceneRect();
             QPointF from(400 + 8000, 300 + 8000), to(400, 300), r;
             z.v().PanRender(&r, &from, &to, &view);
         },
         false},
        {"jump to the south-east corner",
         [](ZoomWindow& z) {
             const QRectF scene = z.v().adminMaps->sceneRect;
             QPointF corner(scene.right() - 800, scene.bottom() - 600);
             z.v().ScrollToPoint(&corner);
         },
         true},
    };
    for (const Case& c : cases) {
        ZoomWindow z;
        c.act(z);
        ExpectKeptInside(z.v(), c.name);
        // What the view shows is drawn map, not the empty space beyond it.
        if (c.viewMoves) {
            EXPECT_EQ(PixelAt(z.v(), z.v().GetVisibleSceneRect().center()), QColor(Qt::red)) << c.name; }
    }
}

}  // namespace test_zoom_cases

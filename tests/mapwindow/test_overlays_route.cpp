// The route overlay of task 43 drawn from the process's road graph (kept routes, the
// computed route with its hindering objects, obstacles, start and end marks, the two
// display switches) and the reference points of geo-referencing, geodetic ones staying
// on their map points through zoom and scrolling.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <functional>

#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "raster/imimage.h"
#include "raster/pointop.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "overlaytest.h"
#include "route/troadgraph.h"

namespace test_overlays_route_cases {

using namespace ovtest;

namespace {

const QColor kKept(128, 255, 255);
const QColor kFound(255, 224, 64);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// The process's road graph, emptied before and after each test.
class RouteOverlay : public testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        TRoadGraph& g = TRoadGraph::Instance();
        g.savedRoutes.clear();
        g.obstacles.clear();
        g.nodeCount = 0;
        g.pathReady = 0;
        g.pathPointCount = 0;
        g.pathX.clear();
        g.pathY.clear();
        g.pathCrossCount = 0;
        g.pathCrossX.clear();
        g.pathCrossY.clear();
        g.routeEnds.clear();
        g.drawPath = 1;
        g.drawPathObjects = 1;
    }
    TRoadGraph& g = TRoadGraph::Instance();
};

// A window in task 43 and map points at viewport offsets.
struct RouteWindow : OverlayWindow {
    RouteWindow() { v().modeFunTask = ModeFunTask(43); }
    TPnt M(double dx, double dy) { return Map(At(dx, dy)); }
    bool Has(const QImage& shot, double dx, double dy, const QColor& c) { return Near(shot, At(dx, dy), c); }
};

TRoadRoute Route(RouteWindow& w, std::initializer_list<QPointF> offsets, bool shown = true) {
    TRoadRoute r;
    for (const QPointF& d : offsets) {
        const TPnt m = w.M(d.x(), d.y());
        r.x.push_back(m.X);
        r.y.push_back(m.Y);
    }
    r.pointCount = int(r.x.size());
    r.shown = shown ? 1 : 0;
    return r;
}

TRoadObstacle Obstacle(RouteWindow& w, int type, std::initializer_list<QPointF> offsets) {
    TRoadObstacle o;
    o.type = type;
    for (const QPointF& d : offsets) {
        const TPnt m = w.M(d.x(), d.y());
        o.points << QPointF(m.X, m.Y);
    }
    return o;
}

void SetPath(TRoadGraph& g, const TRoadRoute& r) {
    g.nodeCount = 10;
    g.pathReady = 1;
    g.pathX = r.x;
    g.pathY = r.y;
    g.pathPointCount = r.pointCount;
}

}  // namespace

TEST_F(RouteOverlay, KeptRoutesByTheirShownFlag) {
    RouteWindow w;
    g.savedRoutes << Route(w, {{100, 100}, {300, 100}}) << Route(w, {{100, 300}, {300, 300}}, false);
    QImage shot = w.Grab();
    EXPECT_TRUE(w.Has(shot, 200, 100, kKept));
    EXPECT_TRUE(w.Has(shot, 200, 102, kBlack)) << "black edge under the route";
    EXPECT_TRUE(w.Has(shot, 100 - 6, 100, kGreen)) << "start mark";
    EXPECT_TRUE(w.Has(shot, 300 - 6, 100, kRed)) << "end mark";
    EXPECT_TRUE(w.Has(shot, 100, 100, kWhite)) << "white centre of the mark";
    EXPECT_FALSE(w.Has(shot, 200, 300, kKept)) << "hidden route stays in the list, undrawn";
    EXPECT_EQ(g.savedRoutes.size(), 2);

    // A one-point route: no segment, both marks on the point, the end mark on top.
    g.savedRoutes = {Route(w, {{200, 200}})};
    shot = w.Grab();
    EXPECT_TRUE(w.Has(shot, 200 - 6, 200, kRed));
    EXPECT_FALSE(w.Has(shot, 200 - 6, 200, kGreen));

    // A count beyond the arrays draws only the points really there.
    g.savedRoutes = {Route(w, {{100, 100}, {300, 100}})};
    g.savedRoutes[0].pointCount = 50;
    shot = w.Grab();
    EXPECT_TRUE(w.Has(shot, 200, 100, kKept));

    // Outside task 43 nothing of the graph is drawn.
    w.v().modeFunTask = ModeFunTask::NoTask;
    shot = w.Grab();
    EXPECT_FALSE(w.Has(shot, 200, 100, kKept));
}

TEST_F(RouteOverlay, ComputedRouteAndItsSwitches) {
    struct Case {
        const char* name;
        int nodes;
        bool drawPath, drawObjects;
        bool route, crossing, marks;
    };
    const Case cases[] = {
        {"both switches on", 10, true, true, true, true, true},
        {"hindering objects need both switches", 10, true, false, true, false, true},
        {"route switch off: route and marks vanish", 10, false, true, false, false, false},
        {"no graph nodes: old route points stay undrawn", 0, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        Clear();
        RouteWindow w;
        SetPath(g, Route(w, {{100, 100}, {300, 100}}));
        g.nodeCount = c.nodes;
        g.drawPath = c.drawPath;
        g.drawPathObjects = c.drawObjects;
        const TPnt cross = w.M(200, 250);
        g.pathCrossX = {cross.X};
        g.pathCrossY = {cross.Y};
        g.pathCrossCount = 1;
        const TPnt s = w.M(100, 400), e = w.M(300, 400);
        // The window's map has no file: the pair of its route dialog names no map.
        g.routeEnds = {{{}, s.X, s.Y, e.X, e.Y, 1, 1}};
        g.obstacles << Obstacle(w, 1, {{500, 400}});
        const QImage shot = w.Grab();
        EXPECT_EQ(w.Has(shot, 200, 100, kFound), c.route) << c.name;
        EXPECT_EQ(w.Has(shot, 196, 250, kBlack), c.crossing) << c.name;
        EXPECT_EQ(w.Has(shot, 100 - 6, 400, kGreen), c.marks) << c.name;
        EXPECT_EQ(w.Has(shot, 300 - 6, 400, kRed), c.marks) << c.name;
        EXPECT_TRUE(w.Has(shot, 500 - 6, 400, kRed)) << c.name << ": obstacles stay";
    }
}

TEST_F(RouteOverlay, Obstacles) {
    RouteWindow w;
    // An area: the mark at the mean of its distinct vertices (200, 200), not of all five
    // points with the closing repeat (180, 180).
    g.obstacles << Obstacle(w, 3, {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}});
    // A line with marks at both ends, and a point.
    g.obstacles << Obstacle(w, 2, {{400, 100}, {600, 100}});
    g.obstacles << Obstacle(w, 1, {{500, 400}, {700, 400}});
    const QImage shot = w.Grab();
    EXPECT_TRUE(w.Has(shot, 200, 200, kWhite)) << "no-entry bar";
    EXPECT_TRUE(w.Has(shot, 200, 195, kRed)) << "red disc round the bar";
    EXPECT_FALSE(w.Has(shot, 180, 180, kWhite));
    EXPECT_TRUE(w.Has(shot, 200, 100, kRed)) << "area outline";
    EXPECT_TRUE(w.Has(shot, 500, 100, kRed)) << "line";
    EXPECT_TRUE(w.Has(shot, 400, 100, kWhite) && w.Has(shot, 400, 95, kRed)) << "line start mark";
    EXPECT_TRUE(w.Has(shot, 600, 100, kWhite) && w.Has(shot, 600, 95, kRed)) << "line end mark";
    EXPECT_TRUE(w.Has(shot, 500, 395, kRed)) << "point mark at the first point";
    EXPECT_FALSE(w.Has(shot, 700, 395, kRed));
}

namespace {

constexpr double kDeg = 57.29577951308238;

bool Reddish(const QImage& shot, QPoint at) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = at + QPoint(dx, dy);
            if (!shot.rect().contains(q)) continue;
            const QColor c = shot.pixelColor(q);
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90) return true;
        }
    return false;
}

}  // namespace

TEST(RefPointOverlay, GeodeticPointsStayOnTheirMapPoints) {
    // A map around 54 N, 27 E; the reference point at 54.1 N, 27.2 E.
    OverlayWindow probe(0, 0, 1, 1, 100000);
    const TParamMap& prm = *probe.map->Param;
    double x = 0, y = 0;
    const double B = 54.1 / kDeg, L = 27.2 / kDeg;
    ASSERT_EQ(GeoToMapFrame(B, L, prm.AxialMeridian, prm.Projection, prm.Ellipsoid, 0, 0, 0, 1, x, y), 0);
    OverlayWindow o(x - 10000, y - 10000, x + 10000, y + 10000, 100000);
    o.v().pointOps.push_back(std::make_unique<PointOp>(1, 3, B, L));
    o.v().showPointOps = true;

    auto check = [&](const char* when) {
        const QPointF s = o.Scene(x, y);
        const QImage shot = o.Grab();
        const QPoint at = o.v().mapFromScene(s);
        ASSERT_TRUE(shot.rect().contains(at)) << when;
        EXPECT_TRUE(Reddish(shot, at + QPoint(5, 0))) << when << ": cross arm";
        EXPECT_TRUE(Reddish(shot, at + QPoint(0, -8))) << when << ": red ring";
        const TImage* image = o.v().adminMaps->GetImageOfMap(o.map);
        const QPoint twice = o.v().mapFromScene(s + image->rect.topLeft());
        if (twice != at) {
            EXPECT_FALSE(Reddish(shot, twice + QPoint(5, 0))) << when << ": shifted a second time";
        }
    };
    check("shown");
    o.v().ZoomAtPoint(2.0, o.Scene(x, y));
    check("after a zoom");
    QPointF to = o.v().GetVisibleSceneRect().topLeft() + QPointF(150, 100);
    o.v().ScrollToPoint(&to);
    check("after a jump");
    o.v().sliderUp();
    o.v().horizontalScrollBar()->setValue(o.v().horizontalScrollBar()->value() - 120);
    check("after scrolling");

    // The flag hides them; an empty list draws nothing.
    o.v().showPointOps = false;
    EXPECT_FALSE(Reddish(o.Grab(), o.v().mapFromScene(o.Scene(x, y)) + QPoint(5, 0)));
}

TEST(RefPointOverlay, PixelPointsNeedAnActiveRasterMap) {
    OverlayWindow o;
    const QPointF origin = o.v().GetVisibleSceneRect().topLeft();
    // The visible area starts at the scene origin only when the view is not scrolled;
    // place the raster pixels inside the view either way.
    const PointOp first(0, 1, 100 + origin.x(), 50 + origin.y()), second(0, 2, 200 + origin.x(), 80 + origin.y());
    o.v().pointOps.push_back(std::make_unique<PointOp>(first));
    o.v().pointOps.push_back(std::make_unique<PointOp>(second));
    o.v().showPointOps = true;
    QImage shot = o.Grab();
    EXPECT_FALSE(Reddish(shot, o.v().mapFromScene(QPointF(first.x + 5, first.y))));

    TImMap* map = mwtest::MakeRaster(0, 0, 4000, 4000);
    map->Raster = ImImageCreate(4000, 4000, kImBinary);
    map->Param->Flags = kParamActiveMap;
    map->Param->PixelsPerUnit = 1.0;
    o.v().adminMaps->InsertMap(new TImage(nullptr, QRectF(), nullptr), map, -1);
    shot = o.Grab();
    EXPECT_TRUE(Reddish(shot, o.v().mapFromScene(QPointF(first.x + 5, first.y))));
    EXPECT_TRUE(Reddish(shot, o.v().mapFromScene(QPointF(second.x + 5, second.y))));

    // A raster without rows stops the drawing at the first point.
    map->Raster = std::make_shared<ImImage>();
    shot = o.Grab();
    EXPECT_FALSE(Reddish(shot, o.v().mapFromScene(QPointF(first.x + 5, first.y))));
}

TEST(RefPointOverlay, TheFirstPointDecidesTheKind) {
    // A geodetic first point makes every point geodetic: a pixel point's coordinates
    // are then read as radians too, which lands far off the view.
    OverlayWindow o;
    const QPointF at = o.At(300, 300);
    const PointOp geo(1, 1, 0.9, 0.47), pixel(0, 2, at.x(), at.y());
    TImMap* map = mwtest::MakeRaster(0, 0, 2000, 2000);
    map->Raster = ImImageCreate(2000, 2000, kImBinary);
    map->Param->Flags = kParamActiveMap;
    o.v().adminMaps->InsertMap(new TImage(nullptr, QRectF(), nullptr), map, -1);
    auto setPoints = [&](const PointOp& a, const PointOp& b) {
        o.v().pointOps.clear();
        o.v().pointOps.push_back(std::make_unique<PointOp>(a));
        o.v().pointOps.push_back(std::make_unique<PointOp>(b));
    };
    setPoints(geo, pixel);
    o.v().showPointOps = true;
    EXPECT_FALSE(Reddish(o.Grab(), o.v().mapFromScene(at + QPointF(5, 0))));
    setPoints(pixel, geo);
    EXPECT_TRUE(Reddish(o.Grab(), o.v().mapFromScene(at + QPointF(5, 0))));
}

}  // namespace test_overlays_route_cases

// Foreground overlays: each mode's overlay probed in the painted viewport, the status
// read-outs the overlays write, object highlights with the blink, grips, the grids'
// early end without a main map, and the sheet-nomenclature read-out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QTest>
#include <functional>

#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "geodesy/projections.h"
#include "overlaytest.h"

namespace test_overlays_cases {

using namespace ovtest;

namespace {

// The colours expected in the painted viewport. They must follow the pens and brushes of the
// overlays; kMapGrey in a probe means that nothing was drawn there.
const QColor kMagenta(255, 0, 255);
const QColor kBlue(0, 0, 255);
const QColor kDotRed(255, 25, 25);
const QColor kFrame(28, 28, 28);
const QColor kGuide(128, 128, 128);
const QColor kZone(128, 64, 0);

// One pixel check: a place in the viewport and the colour expected at it.
struct Probe {
    QPointF offset;  // from the visible area's top-left
    QColor colour;
};

// Turns offsets from the visible top-left into the points that inputPoints and editObjs take for
// most overlays, so the cases do not depend on where the window has scrolled.
QVector<QPointF> Offsets(OverlayWindow& o, std::initializer_list<QPointF> offsets) {
    QVector<QPointF> out;
    for (const QPointF& d : offsets) out << o.At(d.x(), d.y());
    return out;
}

// Takes the same offsets on to map coordinates, for the overlays whose lists hold map points: the
// buffer zones and the region of interest. Passing Offsets there would put the outline elsewhere.
QVector<QPointF> MapPoints(OverlayWindow& o, std::initializer_list<QPointF> offsets) {
    QVector<QPointF> out;
    for (const QPointF& d : offsets) {
        const TPnt m = o.Map(o.At(d.x(), d.y()));
        out << QPointF(m.X, m.Y);
    }
    return out;
}

// Degrees in one radian. Angles are divided by it to get radians, for example 54.1 degrees gives
// about 0.944.
constexpr double kRefDeg = 57.29577951308238;

// The side from the last point back to the first runs through (200, 200). That pixel is painted
// only when the outline is closed, so probing it tells a closed line from an open one. The braces
// deduce to an initializer list, the type Offsets takes.
const auto kTriangle = {QPointF(100, 100), QPointF(300, 100), QPointF(300, 300)};

}  // namespace

TEST(ForegroundOverlays, EachModeDrawsItsOverlay) {
    // The setup puts a fresh window into one mode; the probes then look at a single painted
    // picture of it.
    struct Case {
        const char* name;
        std::function<void(OverlayWindow&)> setup;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"area task closes the magenta line",
         [](OverlayWindow& o) {
             // Magenta at (200, 200) is the closing side, which the distance and contour cases
             // below expect to be absent.
             o.v().modeFunTask = ModeFunTask::Area;
             o.v().inputPoints = Offsets(o, kTriangle);
         },
         {{{200, 100}, kMagenta}, {{200, 200}, kMagenta}}},
        {"distance task leaves the line open",
         [](OverlayWindow& o) {
             o.v().modeFunTask = ModeFunTask::Distance;
             o.v().inputPoints = Offsets(o, kTriangle);
         },
         {{{200, 100}, kMagenta}, {{300, 200}, kMagenta}, {{200, 200}, kMapGrey}}},
        {"region contour tool draws the open line",
         [](OverlayWindow& o) {
             o.v().modeFun = ModeFun::RegionContour;
             o.v().inputPoints = Offsets(o, kTriangle);
         },
         {{{200, 100}, kMagenta}, {{200, 200}, kMapGrey}}},
        {"profile task marks the points",
         [](OverlayWindow& o) {
             // The probes go outwards from the point: red in the middle, white 4 pixels above,
             // bare map 10 pixels below. This bounds the size of the mark.
             o.v().modeFunTask = ModeFunTask::ObjProfile;
             o.v().inputPoints = Offsets(o, {{100, 100}});
         },
         {{{100, 100}, kDotRed}, {{100, 96}, Qt::white}, {{100, 110}, kMapGrey}}},
        {"route task: dots on every point and the magenta line",
         [](OverlayWindow& o) {
             // Here the marks and the line appear together, and the line stays open, as (200, 200)
             // is still bare.
             o.v().modeFunTask = ModeFunTask(43);
             o.v().inputPoints = Offsets(o, kTriangle);
         },
         {{{100, 100}, kDotRed},
          {{300, 100}, kDotRed},
          {{300, 300}, kDotRed},
          {{200, 100}, kMagenta},
          {{200, 200}, kMapGrey}}},
        {"rubber band of zero width is drawn",
         [](OverlayWindow& o) { o.v().taskRect = QRectF(o.At(100, 100), QSizeF(0, 100)); },
         {{{100, 150}, kFrame}}},
        {"measuring guide line",
         [](OverlayWindow& o) {
             // The guide is a QLine with whole coordinates, hence toPoint(). The bare pixel 4
             // below shows that the line is thin.
             o.v().measureLine = QLine(o.At(100, 200).toPoint(), o.At(300, 200).toPoint());
         },
         {{{200, 200}, kGuide}, {{200, 204}, kMapGrey}}},
        {"modify edit draws the blue line",
         [](OverlayWindow& o) {
             o.v().modeEditTask = ModeEditTask(1);
             o.v().inputPoints = Offsets(o, {{100, 100}, {300, 100}});
         },
         {{{200, 100}, kBlue}}},
        {"move edit draws the blue point lists",
         [](OverlayWindow& o) {
             // editObjs is a list of point lists; this case has one list and it is drawn blue,
             // unlike the first list in quick edit below.
             o.v().modeEditTask = ModeEditTask(8);
             o.v().editObjs = {Offsets(o, {{100, 300}, {300, 300}})};
         },
         {{{200, 300}, kBlue}}},
        {"quick edit: first list magenta, the others blue",
         [](OverlayWindow& o) {
             // Besides the line colours, the probes 5 pixels off the end points show that only the
             // first list has marks round its points: magenta at (100, 95), bare map at (100,
             // 305).
             o.v().modeEditTask = ModeEditTask(15);
             o.v().editObjs = {Offsets(o, {{100, 100}, {300, 100}}), Offsets(o, {{100, 300}, {300, 300}})};
         },
         {{{200, 100}, kMagenta}, {{200, 300}, kBlue}, {{100, 95}, kMagenta}, {{100, 305}, kMapGrey}}},
        {"buffer zones are map points",
         [](OverlayWindow& o) {
             // The first point is repeated at the end, so the outline has its left side, which the
             // probe at (100, 200) checks.
             o.v().modeFunTask = ModeFunTask::LoadZone;
             o.v().editObjs = {MapPoints(o, {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}})};
         },
         {{{200, 100}, kZone}, {{100, 200}, kZone}}},
        {"region of interest in map points",
         [](OverlayWindow& o) {
             // State 2 is the one in which the contour is drawn; the next case fills the contour
             // with state 1 and expects a bare map.
             o.v().regionInteresState = 2;
             for (const QPointF& m : MapPoints(o, {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}))
                 o.v().regionInteresContour << TPnt(m.x(), m.y());
         },
         {{{200, 100}, kZone}, {{300, 200}, kZone}}},
        {"region of interest not yet set",
         [](OverlayWindow& o) {
             o.v().regionInteresState = 1;
             for (const QPointF& m : MapPoints(o, {{100, 100}, {300, 100}, {300, 300}}))
                 o.v().regionInteresContour << TPnt(m.x(), m.y());
         },
         {{{200, 100}, kMapGrey}}},
        {"label input of a sign",
         [](OverlayWindow& o) {
             o.v().specInputKind = ModeSpecInput::LabelPoints;
             o.v().inputPoints = Offsets(o, {{100, 100}, {300, 100}});
         },
         {{{200, 100}, kMagenta}}},
        {"spline input draws nothing while the first list is empty",
         [](OverlayWindow& o) {
             // Only inputPoints2 is filled. inputPoints is the list that decides whether anything
             // is drawn, so even the filled list stays invisible.
             o.v().specInputKind = ModeSpecInput::Spline;
             o.v().inputPoints2 = Offsets(o, {{100, 100}, {300, 100}});
         },
         {{{200, 100}, kMapGrey}}},
        {"spline input draws both lists",
         [](OverlayWindow& o) {
             o.v().specInputKind = ModeSpecInput::Spline;
             o.v().inputPoints2 = Offsets(o, {{100, 100}, {300, 100}});
             o.v().inputPoints = Offsets(o, {{100, 300}, {300, 300}});
         },
         {{{200, 100}, kMagenta}, {{200, 300}, kMagenta}}},
        {"input circle",
         [](OverlayWindow& o) {
             // A circle in this square touches its left side at (100, 150) and leaves the corner
             // at (101, 101) bare. The corner probe is what tells it from a square.
             o.v().specInputKind = ModeSpecInput::Circle;
             o.v().inputRect = QRectF(o.At(100, 100), QSizeF(100, 100));
         },
         {{{100, 150}, kFrame}, {{101, 101}, kMapGrey}}},
        {"input square",
         [](OverlayWindow& o) {
             // The middles of the left and top sides are both probed, so an inscribed circle would
             // pass here too; the circle case checks the corner.
             o.v().specInputKind = ModeSpecInput::Square;
             o.v().inputRect = QRectF(o.At(100, 100), QSizeF(100, 100));
         },
         {{{100, 150}, kFrame}, {{150, 100}, kFrame}}},
        {"input circle of zero width is not drawn",
         [](OverlayWindow& o) {
             // Unlike the rubber band above, which is drawn at zero width, an input rectangle
             // without width is skipped.
             o.v().specInputKind = ModeSpecInput::Circle;
             o.v().inputRect = QRectF(o.At(100, 100), QSizeF(0, 100));
         },
         {{{100, 150}, kMapGrey}}},
        {"nothing set, nothing drawn",
         [](OverlayWindow& o) { o.v().inputPoints = Offsets(o, kTriangle); },
         {{{200, 100}, kMapGrey}, {{100, 100}, kMapGrey}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own window, so no mode or point list is left over from the case
        // before.
        OverlayWindow o;
        c.setup(o);
        const QImage shot = o.Grab();
        for (const Probe& p : c.probes) {
            const QPointF at = o.At(p.offset.x(), p.offset.y());
            // A bare map is checked on the exact pixel, because a looser match could accept grey
            // beside a drawn line. Overlay colours go through Near instead.
            if (Same(p.colour, kMapGrey))
                EXPECT_EQ(o.Pixel(shot, at).name(), p.colour.name())
                    << c.name << " at " << p.offset.x() << "," << p.offset.y();
            else
                EXPECT_TRUE(o.Near(shot, at, p.colour)) << c.name << " at " << p.offset.x() << "," << p.offset.y();
        }
    }
}

// The read-outs are sent while the overlay is painted, so each change of input needs a Grab()
// before the spy is read.
TEST(ForegroundOverlays, RadiusAndRectangleReadOutsInField4) {
    OverlayWindow o;
    QSignalSpy status(&o.v(), &MapChild::SendStatusBar);
    // The input circle: half the map distance across the square, one decimal.
    o.v().specInputKind = ModeSpecInput::Circle;
    o.v().inputRect = QRectF(o.At(100, 100), QSizeF(100, 100));
    o.Grab();
    // The square is 100 wide and its corners are turned into map points, so half the difference in
    // X is the radius in metres whatever the window's scale.
    const double radius = (o.Map(o.At(200, 200)).X - o.Map(o.At(100, 100)).X) / 2.0;
    ASSERT_FALSE(OverlayWindow::Field(status, 4).isEmpty());
    // The latest message is compared, so a repeated paint that sends the text again does no harm.
    EXPECT_EQ(OverlayWindow::Field(status, 4).last(),
              QString::fromUtf8("Радиус = %1 м").arg(radius, 0, 'f', 1));

    // Zero width: neither drawn nor read out.
    status.clear();
    // The spy was cleared first, so an empty field 4 means that this paint sent nothing.
    o.v().inputRect = QRectF(o.At(100, 100), QSizeF(0, 100));
    o.Grab();
    EXPECT_TRUE(OverlayWindow::Field(status, 4).isEmpty());

    // The rectangle sign: width p0-p1 and depth p1-p2 in metres, from five points on.
    o.v().specInputKind = ModeSpecInput::Rectangle;
    const QPointF a = o.At(100, 100);
    const TPnt m0 = o.Map(a);
    // The corners are laid out in map metres and then turned into scene points, so the expected
    // numbers are exact by construction: p0 to p1 is 125 along X, p1 to p2 is 400 along Y.
    const QPointF p0 = o.Scene(m0.X, m0.Y);
    const QPointF p1 = o.Scene(m0.X + 125.0, m0.Y);
    const QPointF p2 = o.Scene(m0.X + 125.0, m0.Y - 400.0);
    const QPointF p3 = o.Scene(m0.X, m0.Y - 400.0);
    o.v().inputPoints = {p0, p1, p2, p3};
    status.clear();
    o.Grab();
    EXPECT_TRUE(OverlayWindow::Field(status, 4).isEmpty()) << "four points";
    // The fifth point repeats the first and closes the rectangle. The spy held nothing for field 4
    // after four points, so the single message below comes from this paint.
    o.v().inputPoints << p0;
    o.Grab();
    ASSERT_EQ(OverlayWindow::Field(status, 4).size(), 1);
    EXPECT_EQ(OverlayWindow::Field(status, 4).first(), QString::fromUtf8("Ширина = 125.0 м Глубина = 400.0 м"));
}

namespace {

// The arguments of one call to the object drawer, kept for checking after the paint.
struct DrawCall {
    int flags;
    double dx, dy;
    QPointF origin;  // viewport position of the painter's origin
    int count;
};

// Replaces the window's object drawer with one that only notes its arguments and paints nothing.
// The vector is held by pointer, so it must still exist whenever the window paints.
void RecordDraws(MapChild& v, std::vector<DrawCall>* calls) {
    v.SetObjectListDrawer([calls](QPainter* p, const QVector<TObj*>& objs, int flags, double dx, double dy) {
        calls->push_back({flags, dx, dy, p->transform().map(QPointF(0, 0)), int(objs.size())});
        return true;
    });
}

}  // namespace

TEST(ForegroundOverlays, SelectionHighlightFollowsTheBlinkPhase) {
    OverlayWindow o;
    std::vector<DrawCall> calls;
    RecordDraws(o.v(), &calls);
    o.v().selectedObjs = {o.map->Clone(), o.map->Clone()};
    const TImage* image = o.v().adminMaps->GetImageOfMap(o.map);
    ASSERT_NE(image, nullptr);
    // The expected origin is the viewport position of the image's top-left corner. The painter
    // must be moved there before the drawer is called.
    const QPointF origin = o.v().mapFromScene(image->rect.topLeft());

    o.Grab();
    ASSERT_EQ(calls.size(), 1u);
    // The timer has not been started yet, so a window begins in the highlighted phase, flag 0x20.
    EXPECT_EQ(calls[0].flags, 0x20);
    EXPECT_EQ(calls[0].count, 2);
    EXPECT_EQ(calls[0].origin, origin) << "translated to the main map's image";

    // The blink timer alternates the highlight with ordinary drawing.
    // Each phase is awaited and held (timer stopped) while drawn, so a loaded machine
    // cannot slip a second tick in between.
    o.v().blinkTimer.start(200, &o.v());
    // Waiting turns the event loop, which lets the timer tick and flip the phase. At 200 ms a
    // tick, the 10 second limit leaves room for about 50 ticks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !o.v().blinkPhase; }, 10000));
    o.v().blinkTimer.stop();
    // Repaints during the wait may have been recorded too, so the list is emptied and only the
    // next Grab() counts.
    calls.clear();
    o.Grab();
    ASSERT_EQ(calls.size(), 1u);
    // In the other phase the same objects are drawn with flags 12, the ordinary drawing.
    EXPECT_EQ(calls[0].flags, 12);
    o.v().blinkTimer.start(200, &o.v());
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.v().blinkPhase; }, 10000));
    o.v().blinkTimer.stop();
    calls.clear();
    o.Grab();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, 0x20);
    o.v().blinkTimer.stop();
}

// A move shows the selection at its old place and again at the dragged one. The two differ only in
// the offset given to the drawer.
TEST(ForegroundOverlays, MoveDrawsTheSelectionTwiceWithTheDragOffset) {
    OverlayWindow o;
    std::vector<DrawCall> calls;
    RecordDraws(o.v(), &calls);
    o.v().selectedObjs = {o.map->Clone()};
    o.v().modeEditTask = ModeEditTask(8);
    // The second offset is the press point minus the current point: 100 - 130 = -30 and 100 - 160
    // = -60. The first draw has no offset.
    o.v().editPressPoint = o.At(100, 100);
    o.v().pressPoint = o.At(130, 160);
    // These points are given at the dragged position already. The probe at (230, 160) is the
    // middle of the line as stored, so the drag offset must not be added to it again.
    o.v().editObjs = {Offsets(o, {{130, 160}, {330, 160}})};
    const QImage shot = o.Grab();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].dx, 0.0);
    EXPECT_EQ(calls[1].dx, -30.0);
    EXPECT_EQ(calls[1].dy, -60.0);
    EXPECT_EQ(o.Pixel(shot, o.At(230, 160)).name(), kBlue.name()) << "point lists follow the mouse";
}

TEST(ForegroundOverlays, IdentifyHitsDrawOnlyWithPickTool) {
    OverlayWindow o;
    std::vector<DrawCall> calls;
    RecordDraws(o.v(), &calls);
    // The hit list shares ownership of the clone, so nothing has to delete it here.
    o.v().adminMaps->hits.push_back(std::shared_ptr<TObj>(o.map->Clone()));
    o.Grab();
    // A hit alone is not enough; the only change made before the next paint, apart from the phase,
    // is the tool.
    EXPECT_TRUE(calls.empty());
    o.v().modeFun = ModeFun::PickObjects;
    o.v().blinkPhase = false;  // hits are highlighted whatever the phase
    o.Grab();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, 0x20);
}

// One grip at most is marked red. The index into the second list is taken when it is set,
// otherwise the index into the first.
TEST(ForegroundOverlays, ActiveGripPrefersTheSecondList) {
    struct Case {
        const char* name;
        // Indices into the first and second point list, with -1 for none.
        int first, second;
        QPointF red;  // offset of the grip drawn, or negative for none
    };
    // In the first row both indices are set, so a red dot at (100, 100) would mean that the first
    // had won. In the last row 7 lies outside a list of two points, and nothing may be drawn or
    // read there.
    const Case cases[] = {
        {"second index wins", 0, 1, {300, 300}},
        {"first index alone", 1, -1, {300, 100}},
        {"none set", -1, -1, {-1, -1}},
        {"second index outside its list", -1, 7, {-1, -1}},
    };
    for (const Case& c : cases) {
        OverlayWindow o;
        o.v().modeEditTask = ModeEditTask(16);
        o.v().editObjs = {Offsets(o, {{100, 100}, {300, 100}}), Offsets(o, {{100, 300}, {300, 300}})};
        o.v().gripIndex = c.first;
        o.v().gripIndex2 = c.second;
        const QImage shot = o.Grab();
        int reds = 0;
        // All four points are probed, not just the expected one, so a second red grip is found as
        // well.
        for (const QPointF& at : {QPointF(100, 100), QPointF(300, 100), QPointF(100, 300), QPointF(300, 300)}) {
            const bool red = Same(o.Pixel(shot, o.At(at.x(), at.y())), kDotRed);
            reds += red;
            if (red) {
                EXPECT_EQ(at, c.red) << c.name;
            }
        }
        // A negative x in the row means that no grip is expected; otherwise exactly one is.
        EXPECT_EQ(reds, c.red.x() < 0 ? 0 : 1) << c.name;
    }
}

TEST(ForegroundOverlays, KilometreGridWithoutMainMapEndsTheForeground) {
    mwtest::Window w;
    w.view->resize(400, 300);
    w.view->show();
    QApplication::processEvents();
    // The brush serves as a marker: a blue middle pixel shows that the foreground was painted to
    // its end.
    w.view->setForegroundBrush(QColor(0, 0, 255));
    const QPoint mid(200, 150);
    EXPECT_EQ(w.view->viewport()->grab().toImage().pixelColor(mid).name(), QColor(0, 0, 255).name());
    w.view->modeVid |= VidKmGrid;
    // The only change is the grid bit. With no main map to take the grid from, the foreground
    // stops before the blue is painted.
    EXPECT_NE(w.view->viewport()->grab().toImage().pixelColor(mid).name(), QColor(0, 0, 255).name());
    // With a main map the foreground goes on to its end.
    OverlayWindow o;
    o.v().modeVid |= VidKmGrid;
    o.v().setForegroundBrush(QColor(0, 0, 255));
    // The same bit over a main map leaves the pixel blue, so it is the missing map and not the
    // grid that ends the foreground.
    EXPECT_EQ(o.Grab().pixelColor(mid).name(), QColor(0, 0, 255).name());
}

TEST(SheetNomenclature, ReleaseSendsThePrintedSheetToField3) {
    // A 1:100 000 map on the axial meridian 27 degrees, near 54 degrees north: sheet
    // 67 of N-35 (12 x 12 sheets of 20' x 30', counted from the north-west).
    OverlayWindow o(0, 0, 1, 1, 100000);
    double x = 0, y = 0;
    const TParamMap& prm = *o.map->Param;
    // The small window above only supplies the projection parameters. They turn 54.1 north, 27.2
    // east into map metres, and the window below is built 20 km to each side of that point.
    ASSERT_EQ(GeoToMapFrame(54.1 / kRefDeg, 27.2 / kRefDeg, prm.AxialMeridian, prm.Projection, prm.Ellipsoid, 0, 0,
                            0, 1, x, y),
              0);
    OverlayWindow g(x - 20000, y - 20000, x + 20000, y + 20000, 100000);
    QSignalSpy status(&g.v(), &MapChild::SendStatusBar);
    const QPointF p = g.Scene(x, y);
    // N covers 52 to 56 degrees north and 35 covers 24 to 30 east. From 56 down to 54.1 is 114',
    // five full rows of 20'; from 24 to 27.2 is 192', six full columns of 30'. That gives 5 * 12 +
    // 6 + 1 = 67.
    EXPECT_EQ(g.v().ReportSheetNomenclature(p), QString("N-35-67"));
    // The whole list is compared, so the sheet must be sent once and not repeated.
    ASSERT_EQ(OverlayWindow::Field(status, 3), QStringList{"N-35-67"});
}

// Two cases give an empty name and no message: a window without maps, then one whose main map is a
// raster.
TEST(SheetNomenclature, RasterMainMapOrNoMapLeavesField3Alone) {
    mwtest::Window w;
    QSignalSpy status(w.view.get(), &MapChild::SendStatusBar);
    EXPECT_TRUE(w.view->ReportSheetNomenclature(QPointF(10, 10)).isEmpty());
    TImMap* raster = mwtest::MakeRaster(0, 0, 100, 100);
    // The raster is marked both main and active, so the empty answer is due to its kind and not to
    // a missing main map.
    raster->Param->Flags = kParamMainMap | kParamActiveMap;
    w.view->adminMaps->InsertMap(new TImage(nullptr, QRectF(0, 0, 100, 100), nullptr), raster, -1);
    EXPECT_TRUE(w.view->ReportSheetNomenclature(QPointF(10, 10)).isEmpty());
    EXPECT_TRUE(OverlayWindow::Field(status, 3).isEmpty());
}

namespace {

// Stands in for the sign drawer and notes the input kind of each call without painting.
class SignRecorder : public TMapSignPreview {
public:
    void Draw(QPainter*, int kind) override { kinds.push_back(kind); }
    std::vector<int> kinds;
};

}  // namespace

TEST(ForegroundOverlays, SignBeingEnteredIsDrawnForItsInputKinds) {
    // Kinds 0 to 12 are all tried, so the ones that must not draw the sign are checked as well.
    for (int kind = 0; kind <= 12; ++kind) {
        OverlayWindow o;
        auto* sign = new SignRecorder;  // the window owns its drawer
        o.v().specSign = sign;
        o.v().specInputKind = ModeSpecInput(kind);
        o.Grab();
        const bool drawn = kind == 2 || kind == 4 || kind == 8 || kind == 9 || kind == 10 || kind == 11;
        // Comparing the whole list checks three things: whether the sign was drawn, that it was
        // drawn once, and that it got the current kind. This is read while the window still
        // exists, since the drawer goes with it at the end of each turn.
        EXPECT_EQ(sign->kinds, drawn ? std::vector<int>{kind} : std::vector<int>{}) << "kind " << kind;
    }
}

TEST(ForegroundOverlays, GridsDrawOverARealMap) {
    // A 1:100 000 map on the axial meridian 27 degrees near 54 degrees north.
    OverlayWindow probe(0, 0, 1, 1, 100000);
    const TParamMap& prm = *probe.map->Param;
    double x = 0, y = 0;
    ASSERT_EQ(GeoToMapFrame(54.1 / kRefDeg, 27.2 / kRefDeg, prm.AxialMeridian, prm.Projection, prm.Ellipsoid, 0, 0,
                            0, 1, x, y),
              0);
    // The view reaches 20 km to each side of the point. The frame set below reaches 0.2 degrees of
    // latitude, about 22 km, and 0.4 degrees of longitude, about 26 km here, so it encloses the
    // view.
    OverlayWindow o(x - 20000, y - 20000, x + 20000, y + 20000, 100000);
    // The sheet frame, SW, SE, NW, NE (latitude, longitude in radians), round the view.
    const double s = 53.9 / kRefDeg, n = 54.3 / kRefDeg, w = 26.8 / kRefDeg, e = 27.6 / kRefDeg;
    // Latitude comes before longitude in each pair, and the order of corners must be kept: both
    // southern ones first, west before east.
    const double corners[8] = {s, w, s, e, n, w, n, e};
    std::copy(corners, corners + 8, o.map->Corners);
    // Taken after the corners are set, so the pictures compared below differ only by the grid.
    const QImage plain = o.Grab();
    for (int bit : {int(VidDegreeGrid), int(VidKmGrid)}) {
        // The bit is assigned, not added, so each grid is tested alone and the second cannot pass
        // because of the first.
        o.v().modeVid = bit;
        EXPECT_NE(o.Grab(), plain) << "grid bit " << bit;
    }
}

}  // namespace test_overlays_cases

// The measurements of the map window: the distance read-out with its relief part, the
// relief length over a tilted plane (also with the matrix in the next zone), areas,
// the distance from a point to an object and between objects, heights over
// overlapping matrices, and the window's conversions against PROJ.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <memory>

#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "model/relief.h"
#include "model/tf20map.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "terraintest.h"
#include "terrain/measurements.h"

namespace test_measurements_cases {

using namespace terraintest;

namespace {

// The texts sent to one status field, in order.
QStringList Field(const QSignalSpy& spy, int field) {
    QStringList out;
    for (const QList<QVariant>& args : spy)
        if (args.at(1).toInt() == field) out << args.at(0).toString();
    return out;
}

// Rising 0.1 m a metre eastwards over (1000 .. 3000, 6100000 .. 6102000), 100 m cells.
MatrixFixture Tilted() {
    return PlaneMatrix(21, 21, 100, 1000, 6102000, [](double x, double) { return 0.1 * x; });
}

// Records what the window's entered points are while each box is open.
class BoxWatcher : public TScriptedPrompter {
public:
    explicit BoxWatcher(MapChild* w) : window(w) {}
    void Message(Icon icon, const QString& title, const QString& text) override {
        TScriptedPrompter::Message(icon, title, text);
        pointsWhileOpen.push_back(window->inputPoints);
    }
    MapChild* window;
    std::vector<QVector<QPointF>> pointsWhileOpen;
};

// A memory-only map with one plane for objects made in the test.
struct ObjectMap {
    ObjectMap() {
        map.StorageFlags = kMemoryOnlyFlags;
        plane = new TPlane;
        plane->SetCode("31000000");
        map.Insert(plane, -1);
    }
    TVObj* Add(std::vector<double> xy) {
        auto* o = new TVObj;
        plane->Insert(o, -1);
        o->Kind = '2';
        if (!xy.empty()) o->SetPoints(int(xy.size() / 2), xy.data());
        return o;
    }
    TF20Map map;
    TPlane* plane = nullptr;
};

TPnt MapOf(MapChild& v, QPointF scene) {
    TPnt p;
    v.SceneToMap(scene.x(), scene.y(), &p.X, &p.Y);
    return p;
}

}  // namespace

TEST(Readouts, Texts) {
    struct Row {
        QString got;
        const char* want;
    } rows[] = {
        {DistanceReadoutText(125.3, 840.7, 126.0, 862.2), "D= 125.3 (840.7)м R= 126.0 (862.2)м"},
        {DistanceReadoutText(125.3, 840.7, -1, -1), "D= 125.3 (840.7)м  "},
        {DistanceReadoutText(0, 0, 0, 0), "D= 0.0 (0.0)м R= 0.0 (0.0)м"},
        {AreaReadoutText(1000000.0), "S= 1.000000 кв.км"},
        {AreaReadoutText(2500.0), "S= 0.002500 кв.км"},
        {ObjectsDistanceText(true, 412.0, true, 418.6), "По карте 412.0 мС учетом рельефа: 418.6 м"},
        {ObjectsDistanceText(true, 37.46, false, -1), "По карте 37.5 м "},
        {ObjectsDistanceText(false, -1, false, -1), " "},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, QString::fromUtf8(row.want));
}

TEST(Readouts, ShoelaceAreaEitherTurning) {
    const QVector<TPnt> ccw{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    const QVector<TPnt> cw{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    struct Row {
        const char* name;
        QVector<TPnt> points;
        double area;
    } rows[] = {
        {"counter-clockwise square", ccw, 1e6},
        {"clockwise square", cw, 1e6},
        {"triangle", {{10, 10}, {110, 10}, {10, 60}}, 2500},
        {"collinear", {{0, 0}, {50, 50}, {100, 100}, {20, 20}}, 0},
        {"two points", {{0, 0}, {100, 0}}, 0},
    };
    for (const Row& row : rows) EXPECT_NEAR(ShoelaceArea(row.points), row.area, 1e-6) << row.name;
    // Through the window's scene points.
    MapWindow w;
    QVector<QPointF> scene;
    for (const TPnt& p : cw) scene << w.Scene(5000 + p.X, 6100000 + p.Y);
    EXPECT_EQ(AreaReadoutText(PolygonArea(&w.v(), scene)), QString::fromUtf8("S= 1.000000 кв.км"));
}

TEST(MeasureDistance, PlaneAndReliefParts) {
    MapWindow w;
    ASSERT_NE(w.map, nullptr);
    QSignalSpy status(&w.v(), &MapChild::SendStatusBar);
    MapChild& v = w.v();

    // Fewer than two points: nothing.
    v.inputPoints = {w.Scene(1200, 6101000)};
    EXPECT_EQ(MeasureDistance(&v), 0.0);
    EXPECT_TRUE(status.isEmpty());

    // Without matrices: the plane part, its closing blank and one more.
    v.inputPoints = {w.Scene(1200, 6101000), w.Scene(1600, 6101000), w.Scene(1600, 6101300)};
    EXPECT_NEAR(MeasureDistance(&v), 700.0, 1e-6);
    EXPECT_EQ(Field(status, 4), QStringList{QString::fromUtf8("D= 300.0 (700.0)м  ")});
    EXPECT_EQ(Field(status, 0), QStringList{QString::fromUtf8("Нет матрицы рельефа")});

    // Over the plane rising 0.1 eastwards: the east leg is longer by sqrt(1.01).
    ASSERT_EQ(w.Open({WriteMatrix(Tilted(), "tilted.mvr")}), 1);
    status.clear();
    MeasureDistance(&v);
    EXPECT_EQ(Field(status, 4), QStringList{QString::fromUtf8("D= 300.0 (700.0)м R= 300.0 (702.0)м")});
    EXPECT_TRUE(Field(status, 0).isEmpty());

    // Two identical points.
    status.clear();
    v.inputPoints = {w.Scene(1200, 6101000), w.Scene(1200, 6101000)};
    MeasureDistance(&v);
    EXPECT_EQ(Field(status, 4), QStringList{QString::fromUtf8("D= 0.0 (0.0)м R= 0.0 (0.0)м")});

    // The moving point leaves the matrix, or a fixed segment lies partly outside it:
    // the relief part goes, the plane part stays.
    const QVector<QPointF> rows[] = {
        {w.Scene(1200, 6101000), w.Scene(1600, 6101000), w.Scene(5600, 6101000)},
        {w.Scene(1200, 6101000), w.Scene(8000, 6101000), w.Scene(1600, 6101300)},
    };
    for (const QVector<QPointF>& points : rows) {
        status.clear();
        v.inputPoints = points;
        MeasureDistance(&v);
        ASSERT_EQ(Field(status, 4).size(), 1);
        EXPECT_TRUE(Field(status, 4)[0].endsWith(QString::fromUtf8("м  ")));
        EXPECT_EQ(Field(status, 0), QStringList{QString::fromUtf8("Выход за пределы матрицы")});
    }
}

TEST(MeasureDistance, KeptSumsGiveTheSameReadoutAndFollowTheMatrices) {
    MapWindow w;
    MapChild& v = w.v();
    const QString tilted = WriteMatrix(Tilted(), "sums_tilted.mvr");
    const QString steeper = WriteMatrix(
        PlaneMatrix(21, 21, 100, 1000, 6102000, [](double x, double) { return 0.5 * x; }), "sums_steeper.mvr");
    ASSERT_EQ(w.Open({tilted}), 1);
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    TDistanceSums sums;
    const QVector<QPointF> fixed = {w.Scene(1200, 6101000), w.Scene(1600, 6101000), w.Scene(1600, 6101300)};
    // The cursor moves along: every read-out equals the one computed from scratch.
    for (double y : {6101400.0, 6101500.0, 6101700.0}) {
        v.inputPoints = fixed;
        v.inputPoints << w.Scene(2000, y);
        status.clear();
        MeasureDistance(&v, &sums);
        MeasureDistance(&v);
        ASSERT_EQ(Field(status, 4).size(), 2);
        EXPECT_EQ(Field(status, 4)[0], Field(status, 4)[1]);
    }
    EXPECT_TRUE(sums.valid);
    EXPECT_EQ(sums.fixedPoints.size(), 3);
    // Other matrices: the sums are taken again.
    v.CloseAllMatrices();
    ASSERT_EQ(w.Open({steeper}), 1);
    status.clear();
    MeasureDistance(&v, &sums);
    MeasureDistance(&v);
    ASSERT_EQ(Field(status, 4).size(), 2);
    EXPECT_EQ(Field(status, 4)[0], Field(status, 4)[1]);
}

TEST(ReliefLength, TiltedPlaneInTheMapsZoneAndInTheNext) {
    // The map in zone 5 (axial meridian 27), the ground about 55 N, 29.6 to 30.4 E.
    MapWindow w(160000, 6100000, 220000, 6120000);
    ASSERT_NE(w.map, nullptr);
    MapChild& v = w.v();
    const TPnt a(170000, 6112000), b(210000, 6113500);
    const double k = 0.05;

    // In the map's own system: the plane's analytic length.
    ASSERT_EQ(w.Open({WriteMatrix(PlaneMatrix(101, 601, 100, 160000, 6118000,
                                              [k](double x, double) { return k * (x - 160000); }),
                                  "zone5.mvr")}),
              1);
    const double plane = a.Distance(b);
    EXPECT_NEAR(ReliefSegmentLength(&v, a, b), std::hypot(plane, k * (b.X - a.X)), 1e-6);
    v.CloseAllMatrices();

    // A matrix of zone 6 (axial meridian 33): its cells are addressed in its own plane.
    const double axial33 = 33 * kDeg;
    ASSERT_EQ(w.Open({WriteMatrix(PlaneMatrix(101, 601, 100, -220000, 6118000,
                                              [k](double x, double) { return k * (x + 220000); }, axial33),
                                  "zone6.mvr")}),
              1);
    auto inZone6 = [&](const TPnt& p) {
        double B = 0, L = 0;
        EXPECT_TRUE(v.MapToGeo(p.X, p.Y, &B, &L));
        TPnt q;
        GeoToGauss(B, L, axial33, q.X, q.Y, 1, 1);
        return q;
    };
    const TPnt a6 = inZone6(a), b6 = inZone6(b);
    EXPECT_NEAR(ReliefSegmentLength(&v, a, b), std::hypot(a6.Distance(b6), k * (b6.X - a6.X)), 0.05);
    // Taken as they are, the map's points lie nowhere near that matrix's cells.
    const double count = 1;
    EXPECT_EQ(SurfaceDistance(v.reliefMatrices.data(), &count, a, b), -41);
    // The read-out uses the same length.
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    v.inputPoints = {w.Scene(a.X, a.Y), w.Scene(b.X, b.Y)};
    MeasureDistance(&v);
    ASSERT_EQ(Field(status, 4).size(), 1);
    EXPECT_TRUE(Field(status, 4)[0].contains(QStringLiteral("R= ") +
                                             QString::number(ReliefSegmentLength(&v, MapOf(v, v.inputPoints[0]),
                                                                                 MapOf(v, v.inputPoints[1])),
                                                             'f', 1)));
}

TEST(Heights, OverlappingMatricesAndTheirPriority) {
    MapWindow w;
    MapChild& v = w.v();
    // The first matrix has no data in its western half; the second is flat at 77.
    MatrixFixture holed = PlaneMatrix(21, 21, 100, 1000, 6102000,
                                      [](double x, double) { return x < 2000 ? -32768.0 : 150.0; });
    MatrixFixture flat = PlaneMatrix(21, 21, 100, 1000, 6102000, [](double, double) { return 77.0; });
    ASSERT_EQ(w.Open({WriteMatrix(holed, "first.mvr"), WriteMatrix(flat, "second.mvr")}), 1);
    struct Row {
        const char* name;
        double x;
        bool found;
        double height;
        int matrix;  // index in reliefMatrices, -1 none
    } rows[] = {
        {"first has data", 2500, true, 150, 0},
        {"only the second", 1500, true, 77, 1},
        {"outside both", 9000, false, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TPnt g = GeoOf(row.x, 6101000);
        double h = -1;
        EXPECT_EQ(v.GetHeightAtGeo(g.X, g.Y, &h), row.found);
        EXPECT_EQ(h, row.height);
        EXPECT_EQ(v.ReliefMatrixAtGeo(g.X, g.Y), row.matrix < 0 ? nullptr : v.reliefMatrices[row.matrix]);
        h = -1;
        EXPECT_EQ(v.GetHeightAtScenePoint(w.Scene(row.x, 6101000), &h), row.found);
        EXPECT_NEAR(h, row.height, 1e-9);
    }
    // Without an active map a scene point has no height: no data, height 0.
    w.map->Param->Flags &= ~kParamActiveMap;
    double h = -1;
    EXPECT_FALSE(v.GetHeightAtScenePoint(w.Scene(2500, 6101000), &h));
    EXPECT_EQ(h, 0.0);
    w.map->Param->Flags |= kParamActiveMap;
    // Without matrices.
    v.CloseAllMatrices();
    EXPECT_FALSE(v.GetHeightAtScenePoint(w.Scene(2500, 6101000), &h));
}

TEST(PointObjectDistance, ClampedFootLaterSegmentAndPointObjects) {
    MapWindow w;
    MapChild& v = w.v();
    ObjectMap objects;
    const TVObj* line = objects.Add({5000, 6100000, 5100, 6100000, 5100, 6100100});
    const TVObj* point = objects.Add({5300, 6100400});
    const TVObj* empty = objects.Add({});
    struct Row {
        const char* name;
        const TVObj* obj;
        double x, y;
        double distance;
        double nx, ny;  // the nearest point shown
    } rows[] = {
        {"foot on the first segment", line, 5050, 6100030, 30, 5050, 6100000},
        {"foot beyond the start, clamped", line, 4900, 6099960, std::hypot(100, 40), 5000, 6100000},
        {"a tie: the later segment", line, 5070, 6100030, 30, 5100, 6100030},
        {"point object", point, 5300, 6100300, 100, 5300, 6100400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoxWatcher box(&v);
        const QPointF at = w.Scene(row.x, row.y);
        v.inputPoints = {at};
        EXPECT_NEAR(PointObjectDistance(&v, row.obj, at, &box), row.distance, 1e-3);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].title, QString::fromUtf8("Расстояние до объекта"));
        EXPECT_EQ(box.shown[0].text, QString::number(row.distance, 'f', 1) + QString::fromUtf8(" м"));
        ASSERT_EQ(box.pointsWhileOpen[0].size(), 2);
        const TPnt shown = MapOf(v, box.pointsWhileOpen[0][1]);
        EXPECT_NEAR(shown.X, row.nx, 1e-3);
        EXPECT_NEAR(shown.Y, row.ny, 1e-3);
        EXPECT_TRUE(v.inputPoints.isEmpty());
    }
    // An object without metric: nothing shown.
    BoxWatcher box(&v);
    EXPECT_EQ(PointObjectDistance(&v, empty, w.Scene(5000, 6100000), &box), -1.0);
    EXPECT_TRUE(box.shown.empty());
}

TEST(ObjectsDistance, PlaneAndReliefDistanceInOneBox) {
    MapWindow w;
    MapChild& v = w.v();
    ObjectMap objects;
    const TVObj* west = objects.Add({1200, 6100500, 1200, 6101500});
    const TVObj* east = objects.Add({1600, 6100500, 1600, 6101500});
    const TVObj* across = objects.Add({1000, 6101000, 1400, 6101000});
    {
        BoxWatcher box(&v);
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        EXPECT_EQ(ObjectsDistance(&v, west, nullptr, &box), -1.0);
        EXPECT_EQ(Field(status, 0), QStringList{QString::fromUtf8("Укажите объекты")});
        EXPECT_TRUE(box.shown.empty());
    }
    // Without matrices: the plane part alone.
    {
        BoxWatcher box(&v);
        EXPECT_NEAR(ObjectsDistance(&v, west, east, &box), 400, 1e-9);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].title, QString::fromUtf8("Расстояние между объектами"));
        EXPECT_EQ(box.shown[0].text, QString::fromUtf8("По карте 400.0 м "));
        ASSERT_EQ(box.pointsWhileOpen[0].size(), 2);
        EXPECT_NEAR(MapOf(v, box.pointsWhileOpen[0][0]).X, 1200, 1e-3);
        EXPECT_NEAR(MapOf(v, box.pointsWhileOpen[0][1]).X, 1600, 1e-3);
        EXPECT_TRUE(v.inputPoints.isEmpty());
    }
    ASSERT_EQ(w.Open({WriteMatrix(Tilted(), "objects.mvr")}), 1);
    struct Row {
        const char* name;
        const TVObj* a;
        const TVObj* b;
        double plane;
        const char* text;
    } rows[] = {
        {"apart", west, east, 400, "По карте 400.0 мС учетом рельефа: 402.0 м"},
        {"crossing", west, across, 0, "По карте 0.0 мС учетом рельефа: 0.0 м"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoxWatcher box(&v);
        EXPECT_NEAR(ObjectsDistance(&v, row.a, row.b, &box), row.plane, 1e-9);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, QString::fromUtf8(row.text));
    }
}

TEST(Conversions, AgainstProj) {
    // Golden values from PROJ 9 (cs2cs +proj=longlat +ellps=krass +to +proj=tmerc
    // +lon_0=27 +k=1 +x_0=0 +y_0=0 +ellps=krass):
    //   28.2 E 55.5 N      -> 75834.3372 6153656.7030
    //   75000 6150000 (-I) -> 28.1858140070 E 55.4672913192 N
    MapWindow w(70000, 6140000, 80000, 6160000);
    ASSERT_NE(w.map, nullptr);
    MapChild& v = w.v();
    double x = 0, y = 0;
    ASSERT_TRUE(v.GeoToMap(55.5 * kDeg, 28.2 * kDeg, &x, &y));
    // Plane coordinates are kept to whole centimetres.
    EXPECT_NEAR(x, 75834.3372, 0.011);
    EXPECT_NEAR(y, 6153656.7030, 0.011);
    double B = 0, L = 0;
    ASSERT_TRUE(v.MapToGeo(75000, 6150000, &B, &L));
    EXPECT_NEAR(B / kDeg, 55.4672913192, 1e-8);
    EXPECT_NEAR(L / kDeg, 28.1858140070, 1e-8);

    // Scene point: to geodetic and back; to zoned coordinates of zone 5.
    const QPointF scene = w.Scene(75834.3372, 6153656.7030);
    ASSERT_TRUE(v.SceneToGeo(scene.x(), scene.y(), &B, &L));
    EXPECT_NEAR(B / kDeg, 55.5, 1e-7);
    EXPECT_NEAR(L / kDeg, 28.2, 1e-7);
    double sx = 0, sy = 0;
    ASSERT_TRUE(v.GeoToScene(B, L, &sx, &sy));
    EXPECT_NEAR(sx, scene.x(), 1e-2);
    EXPECT_NEAR(sy, scene.y(), 1e-2);
    double X = 0, Y = 0;
    ASSERT_TRUE(v.SceneToZoned(scene.x(), scene.y(), &X, &Y));
    EXPECT_NEAR(X, 6153656.7030, 0.011);
    EXPECT_NEAR(Y, 5575834.3372, 0.011);

    // Without an active map nothing converts and the outputs stay as they were.
    w.map->Param->Flags &= ~kParamActiveMap;
    x = y = B = L = X = Y = sx = sy = -7;
    EXPECT_FALSE(v.GeoToMap(0.9, 0.5, &x, &y));
    EXPECT_FALSE(v.MapToGeo(75000, 6150000, &B, &L));
    EXPECT_FALSE(v.SceneToGeo(scene.x(), scene.y(), &B, &L));
    EXPECT_FALSE(v.GeoToScene(0.9, 0.5, &sx, &sy));
    EXPECT_FALSE(v.SceneToZoned(scene.x(), scene.y(), &X, &Y));
    for (double out : {x, y, B, L, X, Y, sx, sy}) EXPECT_EQ(out, -7);
    w.map->Param->Flags |= kParamActiveMap;
}

}  // namespace test_measurements_cases

// The task modes and the task mouse handling of a map window: the set-up table of
// setTaskMode, and event scripts for the point, object and rectangle tasks, the live
// azimuth read-out, the slope tool tip, the height and grid-square
// read-outs and the picks for the binding dialogs.

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cmath>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"
#include "mapwindow/qadminmaps.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "tasktest.h"

namespace test_taskinput_cases {

using namespace tasktest;
using namespace terraintest;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

double Dist(const TPnt& a, const TPnt& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Converts with the window's own SceneToMap, so expected values rest on the view's current scale
// and position rather than on fixed coordinates. The result is in map units, X first.
TPnt MapOf(MapChild& v, QPointF scene) {
    TPnt m;
    v.SceneToMap(scene.x(), scene.y(), &m.X, &m.Y);
    return m;
}

// Cuts both coordinates to whole scene units towards zero, so 300.7 gives 300 and -3.7 gives -3.
// The distance test needs it for points that come from a mouse move; a clicked starting point is
// compared uncut.
QPointF Whole(QPointF p) { return QPointF(int(p.x()), int(p.y())); }

// A line object in a plane of the window's map, found by the pick tool.
TVObj* AddLine(TF20Map* map, std::vector<double> xy) {
    // The first call creates the plane and later calls add to the same one, so the lines of one
    // test share a plane. If the map already has children, the first must be a TPlane, because the
    // cast result is used without a check.
    TPlane* plane = nullptr;
    if (map->Children->empty()) {
        plane = new TPlane;
        plane->SetCode("31000000");
        map->Insert(plane, -1);
    } else {
        plane = dynamic_cast<TPlane*>(map->Children->front().get());
    }
    auto* o = new TVObj;
    plane->Insert(o, -1);
    // The size is read after Insert, so the first object gets number 1 and not 0.
    o->Number = int(plane->Children->size());  // objects without a number are not picked
    o->Visible = 1;
    o->Kind = kKindLine;
    // xy is a flat list x0, y0, x1, y1 and so on, with at least one pair: six numbers make three
    // points.
    o->SetPoints(int(xy.size() / 2), xy.data());
    // The extent starts as an empty rectangle on the first point and grows by one point at a time.
    // For {5000, 6100000, 5000, 6101000} it ends as X 5000 to 5000 and Y 6100000 to 6101000.
    // Points set through SetPoints are not relied on to give it.
    o->Extent = TRectD(xy[0], xy[1], xy[0], xy[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2) o->Extent.Unite(TRectD(xy[i], xy[i + 1], xy[i], xy[i + 1]));
    return o;
}

}  // namespace

// Each code is set on a fresh window that already runs a Distance task and carries leftovers: a
// slope widget, a special input kind and a selected object. This way one call has to show both
// halves of the change, the clean-up of the old task and the set-up of the new one.
TEST(TaskModes, SetUpOfEveryCode) {
    enum Cursor { Arrow, Hand, Cross };
    struct Case {
        int code;
        const char* prompt;  // the last prompt in field 0
        Cursor cursor;
        int viewTool;
        bool clearsSelection;
    };
    const char* objects = "Укажите объекты с нажатой кнопкой Ctrl";
    const Case cases[] = {
        {0, " ", Arrow, 0, true},
        {1, objects, Hand, 3, true},
        {3, "Укажите объект", Hand, 3, true},
        {5, "Введите прямоугольник рамки региона", Cross, 0, false},
        {8, "Вводите точки", Cross, 0, false},
        {9, objects, Hand, 3, true},
        {10, "Укажите объект", Hand, 3, true},
        {11, "Укажите объект", Hand, 3, true},
        {12, "Вводите точки", Cross, 0, false},
        {13, " ", Arrow, 0, true},
        {14, " ", Arrow, 0, true},
        {15, "Укажите точку", Cross, 0, false},
        {16, "Укажите точку", Cross, 0, false},
        {17, " ", Arrow, 0, true},
        {20, "Укажите точку", Cross, 0, false},
        {21, " ", Arrow, 0, true},
        {24, "Вводите точки", Cross, 0, false},
        {25, "Вводите точки", Cross, 0, false},
        {35, "Введите прямоугольник рамки региона", Cross, 0, false},
        {36, "Укажите фрагмент карты", Cross, 0, false},
        {37, "Укажите точку интереса", Arrow, 0, false},
        {43, " ", Arrow, 0, true},
        {49, " ", Arrow, 0, true},
        {53, "Введите прямоугольник рамки региона", Cross, 0, false},
        // Reserved codes no action sets are stored as given with the empty prompt.
        {18, " ", Arrow, 0, true},
        {19, " ", Arrow, 0, true},
        {47, " ", Arrow, 0, true},
        {52, " ", Arrow, 0, true},
        {55, " ", Arrow, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MapWindow w;
        MapChild& v = w.v();
        // A task must be running before the spies exist. Its end is what produces the first of the
        // two changeTaskMode signals counted below, and its own start must not be among them.
        v.setTaskMode(ModeFunTask::Distance);
        // The window is the Qt parent of the widget and deletes it, so the test must not.
        auto* slope = new QWidget(&v);
        v.slopeWidget = slope;
        slope->show();
        v.specInputKind = ModeSpecInput::LinePoints;
        v.selectedObjs.append(new TVObj);
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        QSignalSpy task(&v, &MapChild::changeTaskMode);
        v.setTaskMode(ModeFunTask(c.code));
        EXPECT_EQ(int(v.modeFunTask), c.code);
        EXPECT_FALSE(slope->isVisible());
        // The last message counts, because ending the running task may write to field 0 before the
        // new prompt does.
        EXPECT_EQ(Field(status, 0).last(), U(c.prompt));
        const Qt::CursorShape shape = v.viewport()->cursor().shape();
        // The cross is compared with the window's own crossCursor, whatever shape that has, while
        // the arrow and the hand are fixed Qt shapes.
        EXPECT_EQ(shape, c.cursor == Arrow  ? Qt::ArrowCursor
                         : c.cursor == Hand ? Qt::PointingHandCursor
                                            : v.crossCursor.shape());
        EXPECT_EQ(int(v.modeFun), c.viewTool);
        EXPECT_EQ(v.selectedObjs.isEmpty(), true);  // the running task's end empties it anyway
        // The running task ends first (0), then the new one is announced.
        EXPECT_EQ(task.size(), 2);
        EXPECT_EQ(task.last().at(0).toInt(), c.code);
        EXPECT_EQ(v.specInputKind, ModeSpecInput::None);
        EXPECT_TRUE(v.inputPoints.isEmpty());
    }
}

// No task runs in these fresh windows, so an emptied selection can come only from setting the new
// code. That separates the two groups of codes, which the table test cannot do because there the
// end of the Distance task empties the list first. Codes 8, 15 and 35 must keep the object.
TEST(TaskModes, SelectionClearedWithoutARunningTask) {
    for (int code : {1, 9, 10, 0, 43}) {
        MapWindow w;
        w.v().selectedObjs.append(new TVObj);
        w.v().setTaskMode(ModeFunTask(code));
        EXPECT_TRUE(w.v().selectedObjs.isEmpty()) << code;
    }
    for (int code : {8, 15, 35}) {
        MapWindow w;
        w.v().selectedObjs.append(new TVObj);
        w.v().setTaskMode(ModeFunTask(code));
        EXPECT_EQ(w.v().selectedObjs.size(), 1) << code;
    }
}

// With regionInteresState at 2, the value a finished region drag leaves, the rectangle tasks have
// nothing to ask for: the prompt is blank and the cursor stays an arrow, where the table test
// expects the rectangle prompt and a cross. No task ran before, so one signal is sent instead of
// two.
TEST(TaskModes, RectangleTasksTakeTheRegionOfInterest) {
    for (int code : {5, 35, 53}) {
        MapWindow w;
        MapChild& v = w.v();
        v.regionInteresState = 2;
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        QSignalSpy task(&v, &MapChild::changeTaskMode);
        v.setTaskMode(ModeFunTask(code));
        EXPECT_EQ(int(v.modeFunTask), code);
        EXPECT_EQ(Field(status, 0), QStringList{" "}) << code;
        EXPECT_EQ(v.viewport()->cursor().shape(), Qt::ArrowCursor) << code;
        ASSERT_EQ(task.size(), 1);
        EXPECT_EQ(task[0][0].toInt(), code);
    }
}

// Walks through a measurement with the points a, b and c. The window's point list holds the fixed
// points plus one that follows the mouse, so its size is one more than the number of clicks. The
// read-out takes the last segment first and the total second.
TEST(TaskInput, DistanceFollowsTheCursor) {
    TaskWindow w;
    MapChild& v = w.v();
    v.setTaskMode(ModeFunTask::Distance);
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    const QPoint a(100, 100), b(300, 100), c(300, 250);

    w.Click(a);
    EXPECT_EQ(Field(status, 4).last(), DistanceReadoutText(0.0, 0.0, -1, -1));
    ASSERT_EQ(v.inputPoints.size(), 2);

    w.Move(b);
    // The click stored a uncut, but the moving point is held in whole scene units, so only b goes
    // through Whole. Without that the texts could differ in their last digit.
    const TPnt pa = MapOf(v, w.At(a)), pb = MapOf(v, Whole(w.At(b)));
    EXPECT_EQ(Field(status, 4).last(), DistanceReadoutText(Dist(pa, pb), Dist(pa, pb), -1, -1));

    // A click fixes the moving point; the last segment is 0.0 until the mouse moves.
    w.Click(b);
    // The new moving point starts on the point just fixed, which makes the last segment zero while
    // the total stays at a to b. That the total still uses the cut pb shows that the click keeps
    // the moving point's position.
    EXPECT_EQ(Field(status, 4).last(), DistanceReadoutText(0.0, Dist(pa, pb), -1, -1));
    EXPECT_EQ(v.inputPoints.size(), 3);

    w.Move(c);
    const TPnt pc = MapOf(v, Whole(w.At(c)));
    EXPECT_EQ(Field(status, 4).last(), DistanceReadoutText(Dist(pb, pc), Dist(pa, pb) + Dist(pb, pc), -1, -1));

    // A double click adds one point only.
    w.DoubleClick(c);
    // The list grows from 3 to 4 although a double click brings more than one mouse event.
    EXPECT_EQ(v.inputPoints.size(), 4);

    // The right button ends the task and clears the result field.
    status.clear();
    // The spy was emptied just before, so the first message in field 4 has to be the one this
    // button writes.
    w.Click(c, Qt::RightButton);
    EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    EXPECT_EQ(Field(status, 4).first(), U("  "));
    EXPECT_TRUE(v.inputPoints.isEmpty());
    EXPECT_FALSE(v.measureLineShown);
}

// An area needs three points that do not lie on one line. The clicks (100,100), (200,100),
// (300,100) span no area, so nothing may be written, just as with two points.
TEST(TaskInput, AreaNeedsThreePointsOffOneLine) {
    struct Case {
        const char* name;
        std::vector<QPoint> clicks;
        bool written;
    };
    const Case cases[] = {
        {"two points", {{100, 100}, {300, 100}}, false},
        {"three on one line", {{100, 100}, {200, 100}, {300, 100}}, false},
        {"triangle", {{100, 100}, {300, 100}, {300, 300}}, true},
    };
    for (const Case& c : cases) {
        TaskWindow w;
        MapChild& v = w.v();
        v.setTaskMode(ModeFunTask::Area);
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        for (QPoint p : c.clicks) {
            w.Move(p);
            w.Click(p);
        }
        // Here the list has as many points as there were clicks, unlike the Distance task, where a
        // moving point comes on top.
        EXPECT_EQ(v.inputPoints.size(), int(c.clicks.size())) << c.name;
        if (!c.written) {
            EXPECT_TRUE(Field(status, 4).isEmpty()) << c.name;
            continue;
        }
        QVector<TPnt> m;
        // The expected area is worked out from the points the window really stored, turned into
        // map units, so rounding of the input cannot make the two texts differ.
        for (const QPointF& p : v.inputPoints) m << MapOf(v, p);
        ASSERT_FALSE(Field(status, 4).isEmpty()) << c.name;
        EXPECT_EQ(Field(status, 4).last(), AreaReadoutText(ShoelaceArea(m))) << c.name;
        // Guards the text comparison above, which would also hold if both sides were zero.
        EXPECT_GT(ShoelaceArea(m), 0.0);
    }
}

TEST(TaskInput, ObjectDistanceMeasuresPairs) {
    TaskWindow w;
    MapChild& v = w.v();
    // Both lines run along Y over the same range, at X 5000 and 4000, so the shortest distance
    // between them is exactly 1000.0.
    TVObj* east = AddLine(w.map, {5000, 6100000, 5000, 6101000});
    TVObj* west = AddLine(w.map, {4000, 6100000, 4000, 6101000});
    v.setTaskMode(ModeFunTask::ObjectDistance);
    // The pick tool's Ctrl-picks leave copies in the selection.
    v.selectedObjs.append(east->Clone());
    // The click position hits neither line and does not matter: the task looks at how many objects
    // are selected. With one it waits, with two it shows the result.
    w.Click(QPoint(10, 10));
    EXPECT_TRUE(w.input.prompter.shown.empty());
    EXPECT_EQ(v.selectedObjs.size(), 1);

    v.selectedObjs.append(west->Clone());
    w.Click(QPoint(10, 10));
    ASSERT_EQ(w.input.prompter.shown.size(), 1u);
    EXPECT_EQ(w.input.prompter.shown[0].title, U("Расстояние между объектами"));
    EXPECT_EQ(w.input.prompter.shown[0].text, U("По карте 1000.0 м "));
    // The emptied selection and hit list are what let the next pick count as the first of a new
    // pair. If an object stayed behind, the third pick below would at once show a second box.
    EXPECT_TRUE(v.selectedObjs.isEmpty());
    EXPECT_TRUE(v.adminMaps->hits.empty());

    // A third pick starts a new pair.
    v.selectedObjs.append(east->Clone());
    w.Click(QPoint(10, 10));
    EXPECT_EQ(w.input.prompter.shown.size(), 1u);
    EXPECT_EQ(v.modeFunTask, ModeFunTask::ObjectDistance);
}

TEST(TaskInput, ObjectLengthOfThePickedObject) {
    TaskWindow w;
    MapChild& v = w.v();
    // A line through the middle of the view, 1500 m long.
    const TPnt mid = w.MapAt(QPoint(400, 300));
    // The middle of the view is a vertex of the line, so the click at (400, 300) hits it whatever
    // the scale. The two parts are 500 and 1000 long, which gives the 1500.0 expected below.
    AddLine(w.map, {mid.X - 500, mid.Y, mid.X, mid.Y, mid.X + 1000, mid.Y});
    v.setTaskMode(ModeFunTask::ObjectLenght);
    QSignalSpy status(&v, &MapChild::SendStatusBar);

    w.Click(QPoint(100, 100));  // nothing there
    EXPECT_TRUE(Field(status, 4).isEmpty());
    EXPECT_EQ(v.modeFunTask, ModeFunTask::ObjectLenght);

    w.Click(QPoint(400, 300));
    // The whole list is compared, so exactly one message may have come from both clicks together.
    EXPECT_EQ(Field(status, 4), QStringList{U("Длина объекта= 1500.0 м")});
    EXPECT_EQ(v.currentObj, nullptr);
}

TEST(TaskInput, PointObjectDistanceFromEachClick) {
    TaskWindow w;
    MapChild& v = w.v();
    const TPnt mid = w.MapAt(QPoint(400, 300));
    // The line runs along X through the middle of the view, and the later clicks lie straight
    // above that middle. The nearest point is therefore inside the line and not at an end, and the
    // distance is simply the difference in Y.
    AddLine(w.map, {mid.X - 1000, mid.Y, mid.X + 1000, mid.Y});
    v.setTaskMode(ModeFunTask::PointObjectDistance);
    QSignalSpy status(&v, &MapChild::SendStatusBar);

    // No object under the click: the task waits for one.
    w.Click(QPoint(400, 550));
    EXPECT_TRUE(v.selectedObjs.isEmpty());
    EXPECT_TRUE(w.input.prompter.shown.empty());

    w.Click(QPoint(400, 300));
    ASSERT_EQ(v.selectedObjs.size(), 1);
    // The pick tool is switched off once the object is found, so that the following clicks are
    // taken as points to measure from and do not pick another object.
    EXPECT_EQ(v.modeFun, ModeFun::None);
    EXPECT_EQ(v.viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Field(status, 0).last(), U("Укажите точку "));

    // The object stays picked between clicks: each point is measured to the same line and opens a
    // box of its own, two in the end.
    for (QPoint p : {QPoint(400, 200), QPoint(400, 100)}) {
        w.Click(p);
        const double expected = std::fabs(MapOf(v, w.At(p)).Y - mid.Y);
        ASSERT_FALSE(w.input.prompter.shown.empty());
        EXPECT_EQ(w.input.prompter.shown.back().text, QString::number(expected, 'f', 1) + U(" м"));
    }
    EXPECT_EQ(w.input.prompter.shown.size(), 2u);

    status.clear();
    w.Click(QPoint(400, 100), Qt::RightButton);
    EXPECT_EQ(Field(status, 4).first(), U("  "));
    EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
}

TEST(TaskInput, AzimuthLiveReadoutAndDialog) {
    TaskWindow w;
    MapChild& v = w.v();
    v.setTaskMode(ModeFunTask::HorizontAngle);
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    const QPoint a(200, 300), east(500, 300), north(200, 100);

    // One point: nothing to read out yet.
    w.Move(east);
    EXPECT_TRUE(Field(status, 4).isEmpty());
    w.Click(a);
    ASSERT_EQ(v.inputPoints.size(), 2);

    struct Row {
        QPoint to;
        Qt::KeyboardModifiers mods;
        const char* prefix;
    };
    // Ctrl held during the move switches the read-out from the geodetic azimuth to the directional
    // angle in the map plane. That angle counts from the top of the map clockwise, so a move to
    // the right gives exactly 90 degrees and a move upwards 0.
    const Row rows[] = {
        {east, Qt::NoModifier, "Азимут= "},
        {east, Qt::ControlModifier, "Дирекционный угол = 90° 0' 0.00''"},
        {north, Qt::ControlModifier, "Дирекционный угол = 0° 0' 0.00''"},
    };
    for (const Row& r : rows) {
        w.Move(r.to, r.mods);
        const QString text = Field(status, 4).last();
        EXPECT_TRUE(text.startsWith(U(r.prefix))) << text.toStdString();
        double plane = 0.0;
        TPnt::AzimuthTo(MapOf(v, w.At(a)), MapOf(v, w.At(r.to)), &plane);
        // The plane length, turned from metres to kilometres, must end the text in both modes. For
        // the azimuth row this needs the geodesic length to agree with the plane one when both are
        // rounded to 0.01 km.
        EXPECT_TRUE(text.endsWith(U(" Длина линии(км) ") + QString::number(plane * 0.001, 'f', 2)))
            << text.toStdString();
    }
    // The geodetic azimuth eastwards differs from 90 degrees by the meridian convergence.
    w.Move(east);
    double B0, L0, B1, L1, s, a12, a21;
    ASSERT_TRUE(v.SceneToGeo(w.At(a).x(), w.At(a).y(), &B0, &L0));
    ASSERT_TRUE(v.SceneToGeo(w.At(east).x(), w.At(east).y(), &B1, &L1));
    // The inverse problem returns 0 on success and gives the length s in metres and the azimuths
    // in radians, which is why a12 is split into degrees, minutes and seconds before the text is
    // built.
    ASSERT_EQ(GeodesicInverse(B0, L0, B1, L1, s, a12, a21, 1), 0);
    int g, m;
    double sec;
    RadToDmsFrac(a12, g, m, sec);
    EXPECT_EQ(Field(status, 4).last(), U("Азимут= %1° %2' %3'' Длина линии(км) %4")
                                           .arg(g)
                                           .arg(m)
                                           .arg(QString::number(sec, 'f', 2))
                                           .arg(QString::number(s * 0.001, 'f', 2)));

    // The right button does nothing to the task.
    w.Press(east, Qt::RightButton);
    EXPECT_EQ(v.modeFunTask, ModeFunTask::HorizontAngle);
    EXPECT_EQ(v.inputPoints.size(), 2);

    // The second click opens the dialog filled with both zoned points; the task ends
    // when it closes.
    QPointF shownPoint1, shownPoint2;
    // Runs while the dialog is open, inside the click below. It copies the coordinates out for the
    // later checks, since the test does not rely on the dialog after the click. It also reads g
    // and s by reference, so both must keep the values of the inverse problem until then.
    w.input.onDialog = [&](QAnglePoint* d) {
        shownPoint1 = QPointF(d->gkx1, d->gky1);
        shownPoint2 = QPointF(d->gkx2, d->gky2);
        EXPECT_EQ(d->g, g);
        EXPECT_EQ(Edit(d, "lineEdit_D")->text(), QString::number(s, 'f', 3));
    };
    status.clear();
    w.Click(east);
    EXPECT_EQ(w.input.log, std::vector<std::string>{"dialog"});
    EXPECT_EQ(w.input.dialogMode, 1);
    EXPECT_EQ(w.input.dialogTitle, U("Расчет азимута по двум точкам"));
    const TPnt ma = MapOf(v, w.At(a)), me = MapOf(v, w.At(east));
    // The axes change places on the way into the dialog: its x is the map's Y, and its y is the
    // map's X plus 5500000. A point with map X 1000 is shown with y = 5501000.
    EXPECT_NEAR(shownPoint1.x(), ma.Y, 1e-6);
    EXPECT_NEAR(shownPoint1.y(), 5500000 + ma.X, 1e-6);
    EXPECT_NEAR(shownPoint2.y(), 5500000 + me.X, 1e-6);
    EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    EXPECT_TRUE(Field(status, 4).contains(U("  ")));

    // With Ctrl at the second click: the directional angle.
    v.setTaskMode(ModeFunTask::HorizontAngle);
    w.Click(a);
    w.input.onDialog = [](QAnglePoint* d) {
        EXPECT_EQ(d->g, 90);
        EXPECT_EQ(d->angleName, U("Угол "));
    };
    w.Click(east, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w.input.dialogMode, 2);
    EXPECT_EQ(w.input.dialogTitle, U("Расчет дирекционного угла по двум точкам"));
}

TEST(TaskInput, NearlyAntipodalPairGivesNoReadout) {
    // The inverse problem does not settle between nearly antipodal points (-2): no text,
    // so the result field keeps what it showed last, and the call returns.
    const double B1 = 0.0, L1 = 0.0, B2 = 0.001, L2 = M_PI - 0.001;
    double s, a12, a21;
    // Makes sure first that this pair really fails in the inverse problem. Otherwise the refusal
    // checked next could have another cause.
    ASSERT_EQ(GeodesicInverse(B1, L1, B2, L2, s, a12, a21, 1), -2);
    QString text = U("kept");
    EXPECT_FALSE(TTaskInput::GeodeticAzimuthReadout(B1, L1, B2, L2, 1, &text));
    EXPECT_EQ(text, U("kept"));
    // An ellipsoid the geodetic problems do not know gives none either.
    EXPECT_FALSE(TTaskInput::GeodeticAzimuthReadout(0.9, 0.5, 0.91, 0.5, 20, &text));
    // An ordinary pair: due north, 0 degrees.
    ASSERT_TRUE(TTaskInput::GeodeticAzimuthReadout(0.9, 0.5, 0.91, 0.5, 1, &text));
    // Both points lie on one meridian, 0.01 rad apart. With an earth radius of about 6370 km that
    // is some 63.7 km; the second decimal is left open.
    EXPECT_TRUE(text.startsWith(U("Азимут= 0° 0' 0.00'' Длина линии(км) 63.7"))) << text.toStdString();
}

// One left click is enough for this task. The dialog comes up in mode 3 with the clicked point as
// its first point, and the task is over when the click returns.
TEST(TaskInput, PointByAzimuthOpensOnTheClickedPoint) {
    TaskWindow w;
    MapChild& v = w.v();
    v.setTaskMode(ModeFunTask::FindPointfromAngle);
    QPointF shown;
    QString label;
    w.input.onDialog = [&](QAnglePoint* d) {
        shown = QPointF(d->gkx1, d->gky1);
        label = d->findChild<QLabel*>("label_angle")->text();
        EXPECT_TRUE(Edit(d, "lineEditX_2")->isReadOnly());
    };
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    w.Press(QPoint(300, 300), Qt::RightButton);  // nothing
    EXPECT_TRUE(w.input.log.empty());
    w.Click(QPoint(300, 300));
    EXPECT_EQ(w.input.dialogMode, 3);
    EXPECT_EQ(w.input.dialogTitle, U("Расчет точки по азимуту и расстоянию"));
    EXPECT_EQ(label, U("Азимут (град, мин, сек)"));
    const TPnt m = w.MapAt(QPoint(300, 300));
    EXPECT_NEAR(shown.x(), m.Y, 1e-6);
    EXPECT_NEAR(shown.y(), 5500000 + m.X, 1e-6);
    EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    EXPECT_TRUE(Field(status, 4).contains(U("  ")));
}

// The slope result is preset in the test input, so just the choice of text by return code is
// tested: 0 gives both angles, 2 the steepness without an aspect, -40 nothing and -41 the message
// about leaving the matrix. Angles are written with two decimals, so 0.004 reads 0.00.
TEST(TaskInput, SlopeToolTipTexts) {
    struct Case {
        int code;
        double steepness, aspect;
        const char* tip;
    };
    const Case cases[] = {
        {0, 12.345, 271.5, "Угол 12.35° Экспозиция 271.50° "},
        {2, 0.004, 0, " Крутизна склона: 0.00 град.\n экспозиция не определена"},
        // Without a matrix the box says so: no reading beside it.
        {-40, 0, 0, ""},
        {-41, 0, 0, "Выход за пределы матрицы"},
    };
    for (const Case& c : cases) {
        TaskWindow w;
        MapChild& v = w.v();
        v.setTaskMode(ModeFunTask::SlopAngle);
        w.input.slopeCode = c.code;
        w.input.steepness = c.steepness;
        w.input.aspect = c.aspect;
        w.Click(QPoint(300, 300));
        EXPECT_EQ(v.tooltipText, U(c.tip)) << c.code;
        EXPECT_EQ(w.input.log, (std::vector<std::string>{"slope.show", "slope.close"})) << c.code;
        // The right button ends the task and its text.
        w.input.log.clear();
        w.Click(QPoint(310, 300), Qt::RightButton);
        EXPECT_TRUE(v.tooltipText.isEmpty());
        EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    }
}

TEST(TaskInput, SlopeIndicatorShownWhileTheButtonIsHeld) {
    TaskWindow w;
    MapChild& v = w.v();
    const TPnt mid = w.MapAt(QPoint(400, 300));
    // The matrix starts 2000 to the left of and above the middle of the view and has 41 cells of
    // 100 each way, so the click falls well inside it. Heights rise by 0.1 per unit of X: the
    // steepness is atan 0.1 = 5.71 degrees, and the slope faces the low side, west, which is 270.
    const MatrixFixture m = PlaneMatrix(41, 41, 100, mid.X - 2000, mid.Y + 2000,
                                        [](double x, double) { return 0.1 * x; });
    ASSERT_EQ(w.Open({WriteMatrix(m, "slope_held.mvr")}), 1);
    w.input.realSlope = true;
    v.setTaskMode(ModeFunTask::SlopAngle);
    w.Press(QPoint(400, 300));
    ASSERT_NE(v.slopeWidget, nullptr);
    EXPECT_TRUE(v.slopeWidget->isVisible());
    EXPECT_TRUE(v.tooltipText.startsWith(U("Угол 5.71° Экспозиция 270.00°"))) << v.tooltipText.toStdString();
    // The release hides the indicator but leaves the text, which the user can still read after
    // letting go.
    w.Release(QPoint(400, 300));
    EXPECT_FALSE(v.slopeWidget->isVisible());
    EXPECT_FALSE(v.tooltipText.isEmpty());
}

TEST(TaskInput, HeightAndGridSquareOnOnePress) {
    TaskWindow w;
    MapChild& v = w.v();
    QSignalSpy status(&v, &MapChild::SendStatusBar);
    // Both bits are set together and no task is running, so a single press has to serve the height
    // and the grid square.
    v.setModeVid(ModeVid(VidHeights | VidKmGrid));

    // Without matrices there is no matrix to read, and the read-out says so.
    w.Click(QPoint(400, 300));
    EXPECT_EQ(Field(status, 0).last(), U("Нет матрицы высот рельефа"));

    const TPnt mid = w.MapAt(QPoint(400, 300));
    const MatrixFixture m =
        PlaneMatrix(21, 21, 100, mid.X - 1000, mid.Y + 1000, [](double, double) { return 123.4; });
    ASSERT_EQ(w.Open({WriteMatrix(m, "flat.mvr")}), 1);
    status.clear();
    w.Click(QPoint(400, 300));
    EXPECT_EQ(Field(status, 4).last(), U("H= 123.4 м"));
    // Kilometre square at 1:25000: whole kilometres of X and of the zoned Y.
    double B, L, X, Y;
    const QPointF p = w.At(QPoint(400, 300));
    ASSERT_TRUE(v.SceneToGeo(p.x(), p.y(), &B, &L));
    ASSERT_EQ(GeoToGaussZoned(B, L, X, Y, 1, 1), 0);
    // Whole kilometres are cut, not rounded: an X of 6100750 gives 6100.
    EXPECT_EQ(v.tooltipText, U("№ квадрата %1 %2 ").arg(int(X / 1000)).arg(int(Y / 1000)));

    // Moving reads the height too.
    status.clear();
    w.Move(QPoint(410, 300));
    EXPECT_EQ(Field(status, 4), QStringList{U("H= 123.4 м")});
}

TEST(TaskInput, BindingPicks) {
    {
        // No active vector map: the pick stays armed.
        TaskWindow w;
        MapChild& v = w.v();
        // Clears just the active-map bit and leaves the other flags as they were.
        w.map->Param->Flags &= ~kParamActiveMap;
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        QSignalSpy sent(&v, &MapChild::SendPoint);
        v.imageMode = 4;
        w.Click(QPoint(300, 300));
        EXPECT_EQ(Field(status, 0).last(), U("Не найдена активная карта"));
        EXPECT_EQ(v.imageMode, 4);
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_FALSE(v.bindPointSent);
    }
    {
        TaskWindow w;
        MapChild& v = w.v();
        QSignalSpy sent(&v, &MapChild::SendPoint);
        v.imageMode = 4;
        w.Click(QPoint(300, 300));
        ASSERT_EQ(sent.size(), 1);
        double B, L;
        const QPointF p = w.At(QPoint(300, 300));
        ASSERT_TRUE(v.SceneToGeo(p.x(), p.y(), &B, &L));
        EXPECT_EQ(sent[0][0].toInt(), 4);
        // The point is sent in degrees, latitude as x and longitude as y, while the axial meridian
        // beside it is passed on as the map stores it.
        EXPECT_NEAR(sent[0][1].toPointF().x(), B * kDegPerRad, 1e-12);
        EXPECT_NEAR(sent[0][1].toPointF().y(), L * kDegPerRad, 1e-12);
        EXPECT_NEAR(sent[0][2].toDouble(), w.map->Param->AxialMeridian, 1e-15);
        EXPECT_EQ(sent[0][3].value<char>(), '2');
        // The pick disarms itself after sending, and this is why the second click below adds no
        // signal. In the case without an active map the mode stays at 4, so the user can try
        // again.
        EXPECT_EQ(v.imageMode, 0);
        EXPECT_TRUE(v.bindPointSent);
        // Delivered once.
        w.Click(QPoint(300, 300));
        EXPECT_EQ(sent.size(), 1);
    }
    {
        // An image pick without a raster image: only the prompt for the map point.
        TaskWindow w;
        MapChild& v = w.v();
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        QSignalSpy sent(&v, &MapChild::SendPoint);
        v.imageMode = 3;
        w.Click(QPoint(300, 300));
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_EQ(Field(status, 0).last(), U("Вводите точку на карте"));
        EXPECT_EQ(v.imageMode, 0);
        EXPECT_TRUE(v.bindPointSent);
    }
}

TEST(TaskInput, RectangleTasksNeedALeftDrag) {
    struct Case {
        int task;
        const char* handed;
    };
    const Case cases[] = {{35, "sites"}, {36, "3d.fragment"}, {53, "ident"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        TaskWindow w;
        MapChild& v = w.v();
        // The task must survive whatever is not a complete left drag: a bare click, a right click
        // and a right release in the middle of a drag. Just the left release after a move hands
        // the rectangle over, once.
        v.setTaskMode(ModeFunTask(c.task));
        // A bare click and a right click start nothing.
        w.Click(QPoint(200, 200));
        w.Click(QPoint(250, 250), Qt::RightButton);
        EXPECT_TRUE(w.input.log.empty());
        EXPECT_EQ(int(v.modeFunTask), c.task);

        // A right release during a left drag does not end it either.
        w.Press(QPoint(200, 400));
        w.Move(QPoint(500, 150));
        w.Mouse(QEvent::MouseButtonRelease, QPoint(500, 150), Qt::RightButton);
        EXPECT_TRUE(w.input.log.empty());
        w.Release(QPoint(500, 150));
        ASSERT_EQ(w.input.log, std::vector<std::string>{c.handed});
        if (c.task != 36) {
            // The drag goes from the lower left to the upper right. Scene y grows downwards and
            // map Y upwards, so the press at y 400 gives the smaller Y. The first corner handed
            // over is therefore south-west and the second north-east.
            const TPnt sw = w.MapAt(QPoint(200, 400)), ne = w.MapAt(QPoint(500, 150));
            EXPECT_NEAR(w.input.rect.x1, sw.X, 1e-6);
            EXPECT_NEAR(w.input.rect.y1, sw.Y, 1e-6);
            EXPECT_NEAR(w.input.rect.x2, ne.X, 1e-6);
            EXPECT_NEAR(w.input.rect.y2, ne.Y, 1e-6);
        }
        // The 3D fragment task ends with its rectangle, while 35 and 53 stay active for another
        // one.
        EXPECT_EQ(int(v.modeFunTask), c.task == 36 ? 0 : c.task);
        if (c.task == 53) {
            EXPECT_TRUE(v.taskRect.isNull());
        }
    }
}

TEST(TaskInput, Map3DViewAtTheClick) {
    TaskWindow w;
    MapChild& v = w.v();
    v.setTaskMode(ModeFunTask::Map3DView);
    QSignalSpy task(&v, &MapChild::changeTaskMode);
    w.Click(QPoint(320, 240));
    EXPECT_EQ(w.input.log, std::vector<std::string>{"3d.point"});
    // The scene point is handed over as clicked, without being cut to whole units.
    EXPECT_EQ(w.input.point, w.At(QPoint(320, 240)));
    EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    // The end is told, so that the command's mark goes with it.
    ASSERT_FALSE(task.isEmpty());
    EXPECT_EQ(task.last().first().toInt(), 0);
}

TEST(TaskInput, RegionOfInterestFromADraggedRectangle) {
    {
        TaskWindow w;
        MapChild& v = w.v();
        v.modeFunTask = ModeFunTask::RegionInteres;
        v.SetRegionInteres(true);
        w.Press(QPoint(100, 400));
        w.Move(QPoint(300, 200));
        w.Release(QPoint(300, 200));
        EXPECT_EQ(v.regionInteresState, 2);
        // The contour is closed: four corners and the first one again. It starts in the south-west
        // and goes over south-east and north-east to north-west, an order the comparison below
        // depends on.
        ASSERT_EQ(v.regionInteresContour.size(), 5);
        const TPnt sw = w.MapAt(QPoint(100, 400)), ne = w.MapAt(QPoint(300, 200));
        const TPnt want[] = {sw, {ne.X, sw.Y}, ne, {sw.X, ne.Y}, sw};
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(v.regionInteresContour[i].X, want[i].X, 1e-6) << i;
            EXPECT_NEAR(v.regionInteresContour[i].Y, want[i].Y, 1e-6) << i;
        }
        EXPECT_EQ(v.modeFun, ModeFun::None);
    }
    {
        TaskWindow w;
        MapChild& v = w.v();
        v.modeFunTask = ModeFunTask::RegionInteres;
        v.SetRegionInteres(true);
        // A click without a drag gives up the region: the state returns to 0, no contour is left
        // and the task ends. The other rectangle tasks go on waiting after such a click.
        w.Click(QPoint(100, 400));
        EXPECT_EQ(v.regionInteresState, 0);
        EXPECT_TRUE(v.regionInteresContour.isEmpty());
        EXPECT_EQ(v.modeFunTask, ModeFunTask::NoTask);
    }
}

}  // namespace test_taskinput_cases

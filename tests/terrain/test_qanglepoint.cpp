// The azimuth dialog and the window's azimuth slots against references made with
// GeographicLib and PROJ:
//   zoned to geodetic:  cct -d 10 -I +proj=tmerc +a=6378245 +rf=298.3 +lon_0=27 +k=1 +x_0=0 +y_0=0
//                       (and +a=6378137 +rf=298.257223563 for WGS-84), input "easting northing"
//   inverse problem:    GeodSolve -i -e 6378245 1/298.3 -p 9   (and GeodSolve -i -p 9)
//   direct problem:     GeodSolve -e 6378245 1/298.3 -p 12
//   geodetic to zoned:  cct -d 6 +proj=tmerc +a=6378245 +rf=298.3 +lon_0=27 (33) +k=1 +x_0=5500000 (6500000)

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "model/tf20map.h"
#include "model/tparammap.h"
#include "tasktest.h"

namespace test_qanglepoint_cases {

using namespace tasktest;
using namespace terraintest;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Sums the parts without regard to sign, so it suits angles from 0 upwards: 45, 7, 42.733 gives
// 45.128537.
double Degrees(int g, int m, double s) { return g + m / 60.0 + s / 3600.0; }

// Starts from -1, which is neither a length nor an angle here, so an unanswered call can't pass
// for an answer of zero. The count tells one signal from several.
struct Azim {
    double line = -1;
    int g = -1, m = -1;
    double s = -1;
    int count = 0;
};

// Runs the window's azimuth slot on two zoned points and catches its answer.
Azim Solve(MapChild& v, QPointF p1, QPointF p2, int mode) {
    Azim a;
    auto c = QObject::connect(&v, &MapChild::updateAzim, [&a](double line, int g, int m, double s) {
        // The right side is built before the assignment, so a.count + 1 still reads the old count
        // and a second signal would show as 2.
        a = {line, g, m, s, a.count + 1};
    });
    // The functor connection is direct, so the answer is already in a when this call returns.
    v.SlotPointFromAngle(p1, p2, mode);
    // The lambda holds a reference to the local a; left connected, a later signal would write to a
    // variable that no longer exists.
    QObject::disconnect(c);
    return a;
}

}  // namespace

TEST(AzimuthSlots, InverseProblemOnTheMapsEllipsoid) {
    struct Case {
        const char* name;
        int ellipsoid;
        double azimuth, distance;  // GeodSolve -i
    };
    // The two azimuths differ by about 0.024 seconds, more than the 0.01 seconds allowed below, so
    // a wrong ellipsoid fails there. The distances differ by some 0.02 mm and can't tell the two
    // apart.
    const Case cases[] = {
        {"Krassowsky", 1, 45.12853698526775, 42426.042714489},
        {"WGS-84", 9, 45.12854369660644, 42426.042696965},
    };
    for (const Case& c : cases) {
        MapWindow w;
        w.map->Param->Ellipsoid = uint8_t(c.ellipsoid);
        // x is the northing and y the easting with the zone in its millions: 5510000 lies 10 km
        // east of the central meridian of zone 5. The plane distance would be 42426.407 and the
        // plane angle exactly 45 degrees, so the tolerances accept the geodesic answer alone.
        const Azim a = Solve(w.v(), QPointF(6100000, 5510000), QPointF(6130000, 5540000), 1);
        ASSERT_EQ(a.count, 1) << c.name;
        EXPECT_NEAR(a.line, c.distance, 0.01) << c.name;
        EXPECT_NEAR(Degrees(a.g, a.m, a.s), c.azimuth, 0.01 / 3600) << c.name;
        // Both points are marked on the map.
        EXPECT_EQ(w.v().inputPoints.size(), 2);
    }
}

// Mode 2 measures in the plane, clockwise from the northing axis, which is x. Equal points have no
// direction but are still answered once, with zeros.
TEST(AzimuthSlots, DirectionalAngleCompass) {
    struct Case {
        const char* name;
        QPointF to;
        int g;
        double line;
    };
    const QPointF from(6100000, 5510000);
    const Case cases[] = {
        {"north", from + QPointF(1000, 0), 0, 1000},   {"east", from + QPointF(0, 1000), 90, 1000},
        {"south", from + QPointF(-1000, 0), 180, 1000}, {"west", from + QPointF(0, -1000), 270, 1000},
        {"equal points", from, 0, 0},
    };
    for (const Case& c : cases) {
        MapWindow w;
        const Azim a = Solve(w.v(), from, c.to, 2);
        ASSERT_EQ(a.count, 1) << c.name;
        EXPECT_EQ(a.g, c.g) << c.name;
        EXPECT_EQ(a.m, 0) << c.name;
        EXPECT_NEAR(a.s, 0.0, 0.001) << c.name;
        // The near check alone would let -0.0005 pass; seconds must not drop below zero at a full
        // degree.
        EXPECT_GE(a.s, 0.0) << c.name;
        EXPECT_NEAR(a.line, c.line, 1e-9) << c.name;
    }
}

// With the active flag cleared both slots must return without a signal: the inverse problem leaves
// the count at 0 and the direct one sends no second point.
TEST(AzimuthSlots, NothingWithoutAnActiveVectorMap) {
    MapWindow w;
    w.map->Param->Flags &= ~kParamActiveMap;
    QSignalSpy point2(&w.v(), &MapChild::updatePoint2);
    EXPECT_EQ(Solve(w.v(), QPointF(6100000, 5510000), QPointF(6101000, 5510000), 1).count, 0);
    w.v().SlotPointFromAngleU(QPointF(6100000, 5510000), 1000, 90, 0, 0);
    EXPECT_TRUE(point2.isEmpty());
}

TEST(AzimuthSlots, PointByAzimuthAndDistance) {
    struct Case {
        const char* name;
        QPointF from;
        double line;
        QPointF expected;  // GeodSolve direct, then PROJ tmerc in the zone of the answer
    };
    // The azimuth counts from true north, so a line leaving due east still gains 2.236 m of grid
    // northing. In the second row 5691000 is 191 km east of the meridian of zone 5, and 5 km
    // further the answer is given in zone 6, 188 km west of its own meridian.
    const Case cases[] = {
        {"90 degrees, 1000 m", {6100000, 5510000}, 1000, {6100002.236042, 5510999.998852}},
        {"into the next zone", {6100000, 5691000}, 5000, {6099871.589772, 6311965.169342}},
    };
    for (const Case& c : cases) {
        MapWindow w;
        QSignalSpy point2(&w.v(), &MapChild::updatePoint2);
        w.v().SlotPointFromAngleU(c.from, c.line, 90, 0, 0.0);
        ASSERT_EQ(point2.size(), 1) << c.name;
        const double X2 = point2[0][0].toDouble(), Y2 = point2[0][1].toDouble();
        // Truncated to whole centimetres.
        EXPECT_NEAR(X2, c.expected.x(), 0.011) << c.name;
        EXPECT_NEAR(Y2, c.expected.y(), 0.011) << c.name;
        // Tells truncation to centimetres from a merely close value: 6100002.236042 has to arrive
        // as 6100002.23.
        EXPECT_NEAR(X2 * 100, std::round(X2 * 100), 1e-4) << c.name;
        EXPECT_TRUE(w.v().measureLineShown);
        EXPECT_EQ(w.v().inputPoints.size(), 2);
    }
}

// Modes 1 and 2 take two points and show the angle and distance; mode 3 takes the angle and
// distance and shows the second point. The read-only fields swap accordingly.
TEST(AnglePointDialog, ModesFieldsAndValidators) {
    struct Case {
        int mode;
        const char* label;
        bool angleReadOnly;
    };
    const Case cases[] = {{1, "Азимут (град, мин, сек)", true},
                          {2, "Угол (град, мин, сек)", true},
                          {3, "Азимут (град, мин, сек)", false}};
    for (const Case& c : cases) {
        QAnglePoint d(nullptr, U("T"), c.mode);
        EXPECT_EQ(d.windowTitle(), U("T"));
        EXPECT_EQ(d.findChild<QLabel*>("label_angle")->text(), U(c.label));
        for (const char* name : {"lineEdit_g", "lineEdit_m", "lineEdit_s", "lineEdit_D"})
            EXPECT_EQ(Edit(&d, name)->isReadOnly(), c.angleReadOnly) << c.mode << name;
        for (const char* name : {"lineEditX_2", "lineEditY_2"})
            EXPECT_EQ(Edit(&d, name)->isReadOnly(), !c.angleReadOnly) << c.mode << name;
        EXPECT_EQ(Edit(&d, "lineEdit_m")->maxLength(), 32763);
    }
    QAnglePoint d(nullptr, U("T"), 3);
    struct Typed {
        const char* field;
        const char* text;
        bool acceptable;
    };
    const Typed typed[] = {
        {"lineEdit_g", "360", true}, {"lineEdit_g", "361", false}, {"lineEdit_g", "-1", false},
        {"lineEdit_m", "60", true},  {"lineEdit_m", "61", false},  {"lineEdit_s", "59", true},
        {"lineEdit_s", "75", false}, {"lineEdit_s", "1.5", false},
    };
    for (const Typed& t : typed) {
        QString text = U(t.text);
        int pos = 0;
        // A validator may call an out-of-range number Intermediate, since more typing could mend
        // it. Comparing with Acceptable counts that as refused, just like Invalid.
        const bool ok = Edit(&d, t.field)->validator()->validate(text, pos) == QValidator::Acceptable;
        EXPECT_EQ(ok, t.acceptable) << t.field << " " << t.text;
    }
}

// Qt sends textEdited for typing but not for setText, so the test emits it by hand to play the
// user.
TEST(AnglePointDialog, ShowsAndSendsTheStoredValues) {
    QAnglePoint d(nullptr, U("T"), 1);
    d.slotInitAllAzim(6100000.1234, 5510000, 6130000, 5540000.5, 42426.0427, 45, 7, 42.7331);
    EXPECT_EQ(Edit(&d, "lineEditX_1")->text(), U("6100000.123"));
    EXPECT_EQ(Edit(&d, "lineEditY_2")->text(), U("5540000.500"));
    EXPECT_EQ(Edit(&d, "lineEdit_D")->text(), U("42426.043"));
    EXPECT_EQ(Edit(&d, "lineEdit_g")->text(), U("45"));
    EXPECT_EQ(Edit(&d, "lineEdit_s")->text(), U("42.733"));

    QSignalSpy koord(&d, &QAnglePoint::mySigEditKoord);
    // "0", "-5" and text that is no number change nothing and send nothing.
    for (const char* text : {"0", "-5", "abc", ""}) emit Edit(&d, "lineEditX_1")->textEdited(U(text));
    EXPECT_TRUE(koord.isEmpty());
    // The fourth decimal is still there although the field shows 6100000.123, so refused text has
    // not overwritten the stored value.
    EXPECT_EQ(d.gkx1, 6100000.1234);
    emit Edit(&d, "lineEditY_2")->textEdited(U("5540100"));
    ASSERT_EQ(koord.size(), 1);
    // The coordinates that were not edited go out at stored precision, not as the rounded text of
    // their fields.
    EXPECT_EQ(koord[0][0].toPointF(), QPointF(6100000.1234, 5510000));
    EXPECT_EQ(koord[0][1].toPointF(), QPointF(6130000, 5540100));
    EXPECT_EQ(koord[0][2].toInt(), 1);
    // The dialog's own setText sends nothing.
    d.slotInitAzim(1, 2, 3, 4);
    EXPECT_EQ(koord.size(), 1);

    QAnglePoint three(nullptr, U("T"), 3);
    three.InitPoint1(6100000, 5510000);
    EXPECT_TRUE(Edit(&three, "lineEditX_2")->text().isEmpty());
    QSignalSpy azim(&three, &QAnglePoint::mySigEditAzim);
    emit Edit(&three, "lineEdit_D")->textEdited(U("1000"));
    emit Edit(&three, "lineEdit_g")->textEdited(U("9x"));  // no integer: 0
    emit Edit(&three, "lineEdit_g")->textEdited(U("90"));
    // Each edit sends, even "9x", which goes out as 0 degrees; a bad coordinate, by contrast, is
    // held back.
    ASSERT_EQ(azim.size(), 3);
    EXPECT_EQ(azim[1][2].toInt(), 0);
    EXPECT_EQ(azim[2][0].toPointF(), QPointF(6100000, 5510000));
    EXPECT_EQ(azim[2][1].toDouble(), 1000.0);
    EXPECT_EQ(azim[2][2].toInt(), 90);
}

// Wires dialog and window in a loop: an edit asks the window for the second point, and its answer
// fills the dialog's fields. An edit of the first point does not start that loop in mode 3.
TEST(AnglePointDialog, NewPoint1TakesEffectAtTheNextDistanceEdit) {
    MapWindow w;
    MapChild& v = w.v();
    QAnglePoint d(&v, U("T"), 3);
    d.InitPoint1(6100000, 5510000);
    QObject::connect(&d, &QAnglePoint::mySigEditAzim, &v, &MapChild::SlotPointFromAngleU);
    QObject::connect(&v, &MapChild::updatePoint2, &d, &QAnglePoint::slotInitPoint2);
    emit Edit(&d, "lineEdit_g")->textEdited(U("90"));
    emit Edit(&d, "lineEdit_D")->textEdited(U("1000"));
    // The reference easting 5510999.998852 is cut to 5510999.99 by the window, then shown with
    // three decimals.
    EXPECT_EQ(Edit(&d, "lineEditY_2")->text(), U("5510999.990"));
    EXPECT_EQ(Edit(&d, "lineEditX_2")->text(), U("6100002.230"));

    emit Edit(&d, "lineEditX_1")->textEdited(U("6101000"));
    EXPECT_EQ(Edit(&d, "lineEditX_2")->text(), U("6100002.230"));
    emit Edit(&d, "lineEdit_D")->textEdited(U("1000"));
    // Moving the start 1000 m north moves the answer by nearly the same amount; the wide tolerance
    // covers the small change in grid direction.
    EXPECT_NEAR(d.gkx2, 6101002.2, 0.1);
}

TEST(AnglePointDialog, ClipboardText) {
    struct Case {
        int mode;
        const char* text;
    };
    const Case cases[] = {
        {1, "X1=6100000.125 Y1=5510000.000\r\nX2=6130000.000 Y2=5540000.500\r\n"
            "Азимут  45° 7' 42.733''\r\nДлина линии(м) 42426.04"},
        {2, "X1=6100000.125 Y1=5510000.000\r\nX2=6130000.000 Y2=5540000.500\r\n"
            "Угол  45° 7' 42.733''\r\nДлина линии(м) 42426.04"},
    };
    for (const Case& c : cases) {
        QAnglePoint d(nullptr, U("T"), c.mode);
        d.slotInitAllAzim(6100000.125, 5510000, 6130000, 5540000.5, 42426.0427, 45, 7, 42.7331);
        // Goes through the button, so its connection is covered along with the text.
        d.findChild<QPushButton*>("pushButton_copy")->click();
        EXPECT_EQ(QApplication::clipboard()->text(), U(c.text)) << c.mode;
    }
    QAnglePoint three(nullptr, U("T"), 3);
    three.InitPoint1(6100000, 5510000);
    // The second point is copied as equal to the first until an answer arrives, although its
    // fields are still empty on screen.
    EXPECT_EQ(three.CopyText(), U("X1=6100000.000 Y1=5510000.000\r\nX2=6100000.000 Y2=5510000.000\r\n"
                                  "Азимут  0° 0' 0.000''\r\nДлина линии(м) 0.00"));
}

TEST(AnglePointDialog, RetypingAShownValueGivesTheShownAnswerOnWgs84) {
    // The first answer of task 15 comes from the scene points; an edit comes back as the
    // zoned values shown. Both go through the map's own ellipsoid, so re-typing a shown
    // value repeats the answer (to the millimetres the display rounds to).
    for (int ellipsoid : {1, 9}) {
        TaskWindow w;
        w.map->Param->Ellipsoid = uint8_t(ellipsoid);
        MapChild& v = w.v();
        v.setTaskMode(ModeFunTask::HorizontAngle);
        double firstLine = 0, againLine = 0, firstAngle = 0, againAngle = 0;
        w.input.onDialog = [&](QAnglePoint* d) {
            firstLine = d->geoLine;
            firstAngle = Degrees(d->g, d->m, d->s);
            // Sends back the text already shown, so the only change is the rounding of X1 to three
            // decimals.
            QLineEdit* x1 = Edit(d, "lineEditX_1");
            emit x1->textEdited(x1->text());
            againLine = d->geoLine;
            againAngle = Degrees(d->g, d->m, d->s);
        };
        w.Click(QPoint(150, 450));
        w.Click(QPoint(650, 120));
        ASSERT_EQ(w.input.dialogMode, 1);
        // Guards the comparisons below: had the callback not run, both lengths would be 0 and
        // would agree.
        EXPECT_GT(firstLine, 1000.0);
        EXPECT_NEAR(againLine, firstLine, 0.005) << ellipsoid;
        // Half a millimetre of the shown X1 turns the direction by some 0.02 seconds.
        EXPECT_NEAR(againAngle, firstAngle, 0.05 / 3600) << ellipsoid;
    }
}

}  // namespace test_qanglepoint_cases

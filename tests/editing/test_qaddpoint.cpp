// The keyboard point input: list lines, conversion into the map's coordinates, the
// extent rule, the fields filled from the read-out, and the degree and metre entries of
// one place landing on one map point (checked against PROJ's cs2cs).

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <cmath>

#include "editing/qaddpoint.h"
#include "geodesy/projections.h"
#include "model/tmap.h"
#include "model/tparammap.h"

namespace test_qaddpoint_cases {

namespace {

// The form's widgets by their object names.
template <class W>
W* Child(const QAddPoint& d, const char* name) {
    // Both the type and the object name must match. EXPECT_NE names the missing widget; the ASSERT
    // form cannot be used here, since it returns without a value.
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Six-degree zones have their axis at 6 * n - 3, and 6 * 7 - 3 = 39. The zone number is also the
// leading 7 of eastings such as 7430000.
constexpr double kAxialDeg = 39.0;  // zone 7

// A map on Krassowsky Gauss-Kruger about 39°, its frame shifted, whose extent spans a
// box around 55°45'30" N, 37°36' E.
struct PointMap {
    // The parameters and the frame must be set before Project is called, because it reads them
    // from the map to place the centre of the extent.
    PointMap() {
        map.Param->AxialMeridian = kAxialDeg / kDegPerRad;
        map.Param->Ellipsoid = kEllipsoidKrassowsky;
        map.Param->Projection = kProjectionGaussKruger;
        // The shift is not zero, so a conversion that left the frame out would give visibly
        // different coordinates.
        map.Frame.X0 = -100000.0;
        map.Frame.Y0 = -6000000.0;
        const QPointF c = Project(55, 45, 30, 37, 36, 0);
        map.Param->SetExtent(c.x() - 20000, c.y() - 20000, c.x() + 20000, c.y() + 20000);
    }
    // Gives the expected map point for a place in degrees, minutes and seconds: 55, 45, 30 becomes
    // 55 + 0.75 + 0.00833 = 55.75833 degrees, then radians. It uses the map's settings as they are
    // at the time of the call.
    QPointF Project(double bd, double bm, double bs, double ld, double lm, double ls) const {
        const double B = (bd + bm / 60 + bs / 3600) / kDegPerRad, L = (ld + lm / 60 + ls / 3600) / kDegPerRad;
        double u = 0, v = 0;
        GeoToMapFrame(B, L, map.Param->AxialMeridian, map.Param->Projection, map.Param->Ellipsoid, map.Frame.X0,
                      map.Frame.Y0, map.Frame.Sin, map.Frame.Cos, u, v);
        return QPointF(u, v);
    }
    // The dialogs are given a pointer to this map and follow later changes of its extent, so a
    // PointMap has to be declared before the dialog and outlive it.
    TMap map;
};

// Expects six texts, degrees, minutes and seconds of latitude and then of longitude; the list is
// indexed without a check. The tab is selected before the click because both kinds of entry go
// through one button.
void TypeDegrees(QAddPoint& d, QStringList f) {
    Child<QTabWidget>(d, "tabWidget_point")->setCurrentIndex(0);
    Child<QLineEdit>(d, "lineEdit_x_g")->setText(f[0]);
    Child<QLineEdit>(d, "lineEdit_x_m")->setText(f[1]);
    Child<QLineEdit>(d, "lineEdit_x_s")->setText(f[2]);
    Child<QLineEdit>(d, "lineEdit_y_g")->setText(f[3]);
    Child<QLineEdit>(d, "lineEdit_y_m")->setText(f[4]);
    Child<QLineEdit>(d, "lineEdit_y_s")->setText(f[5]);
    Child<QPushButton>(d, "pushButton_AddPoint_List")->click();
}

// Here x is the northing and y the easting with its zone number in front, the reverse of the usual
// order in plane geometry.
void TypeMetres(QAddPoint& d, const QString& x, const QString& y) {
    Child<QTabWidget>(d, "tabWidget_point")->setCurrentIndex(1);
    Child<QLineEdit>(d, "lineEdit_x")->setText(x);
    Child<QLineEdit>(d, "lineEdit_y")->setText(y);
    Child<QPushButton>(d, "pushButton_AddPoint_List")->click();
}

QStringList Lines(const QAddPoint& d) {
    QStringList out;
    for (int i = 0; i < Child<QListWidget>(d, "listWidget")->count(); ++i) out << Child<QListWidget>(d, "listWidget")->item(i)->text();
    return out;
}

TEST(AddPoint, StartsEmptyWithTheFormTexts) {
    PointMap m;
    QAddPoint d(&m.map, nullptr);
    EXPECT_EQ(Child<QLineEdit>(d, "lineEdit_x")->text(), "0");
    EXPECT_EQ(Child<QLineEdit>(d, "lineEdit_y")->text(), "0");
    // The button that hands the points over stays disabled until a point has been accepted.
    EXPECT_FALSE(Child<QPushButton>(d, "pushButton")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(d, "pushButton_AddPoint_List")->text(), QString::fromUtf8("Принять "));
    EXPECT_EQ(Child<QTabWidget>(d, "tabWidget_point")->tabText(0), QString::fromUtf8("Град мин сек"));
    EXPECT_EQ(Child<QTabWidget>(d, "tabWidget_point")->tabText(1), QString::fromUtf8("Метры"));
    EXPECT_EQ(Child<QTabWidget>(d, "tabWidget_point")->currentIndex(), 0);
    EXPECT_EQ(d.minimumSize(), QSize(400, 250));
    EXPECT_EQ(d.maximumSize(), QSize(400, 300));
    EXPECT_TRUE(d.points.isEmpty());
    EXPECT_EQ(d.pointCount, 0);
}

TEST(AddPoint, DegreeEntriesAreConvertedAndListed) {
    PointMap m;
    QAddPoint d(&m.map, nullptr);
    TypeDegrees(d, {"55", "45", "30", "37", "36", "0"});
    ASSERT_EQ(d.points.size(), 1);
    EXPECT_EQ(Lines(d), QStringList{QString::fromUtf8("Lat= 55° 45' 30.00'' Lon= 37° 36' 0.00''")});
    const QPointF want = m.Project(55, 45, 30, 37, 36, 0);
    // Compared almost to the last bit, so the dialog has to reach the point by the same
    // calculation as Project, not merely by a close one.
    EXPECT_DOUBLE_EQ(d.points[0].x(), want.x());
    EXPECT_DOUBLE_EQ(d.points[0].y(), want.y());
    EXPECT_TRUE(Child<QPushButton>(d, "pushButton")->isEnabled());

    // Minutes and seconds of 60 or more are taken as they are; no number counts as 0;
    // the fields keep their text.
    m.map.Param->SetExtent(-1e9, -1e9, 1e9, 1e9);
    // 54 degrees and 75 minutes are 55 degrees 15 minutes, some 56 km south of the first point.
    // The original extent reaches only 20 km, so it had to be widened for the entry to be stored.
    TypeDegrees(d, {"54", "75", "x", "37", "36", "0"});
    ASSERT_EQ(d.points.size(), 2);
    const QPointF same = m.Project(55, 15, 0, 37, 36, 0);
    // The sums 54 + 75 / 60 and 55 + 15 / 60 may differ in their last bits and then round to
    // neighbouring centimetres; 0.011 allows one such step.
    EXPECT_NEAR(d.points[1].x(), same.x(), 0.011);
    EXPECT_NEAR(d.points[1].y(), same.y(), 0.011);
    // The list repeats the entry as typed, without carrying 75 minutes over into degrees, and
    // shows the unreadable seconds as 0.00.
    EXPECT_EQ(Lines(d).last(), QString::fromUtf8("Lat= 54° 75' 0.00'' Lon= 37° 36' 0.00''"));
    EXPECT_EQ(Child<QLineEdit>(d, "lineEdit_x_s")->text(), "x");
    EXPECT_EQ(d.pointCount, 2);
}

TEST(AddPoint, MetreEntriesAreConvertedAndListed) {
    PointMap m;
    m.map.Param->SetExtent(-1e9, -1e9, 1e9, 1e9);
    QAddPoint d(&m.map, nullptr);
    TypeMetres(d, "6182000.24", "7430000");
    ASSERT_EQ(d.points.size(), 1);
    double u = 0, v = 0;
    // The 0 and 1 stand where Project passes the frame's sine and cosine, meaning a frame that is
    // not rotated.
    GaussZonedToMapFrame(6182000.24, 7430000, kAxialDeg / kDegPerRad, m.map.Frame.X0, m.map.Frame.Y0, 0, 1, u, v);
    EXPECT_DOUBLE_EQ(d.points[0].x(), u);
    EXPECT_DOUBLE_EQ(d.points[0].y(), v);
    // The line is rounded to one decimal, 6182000.24 becoming 6182000.2, while the stored point
    // above keeps the full value.
    EXPECT_EQ(Lines(d), QStringList{"X= 6182000.2 m Y= 7430000.0 m"});
}

TEST(AddPoint, OnlyPointsOnTheMapAreStored) {
    PointMap m;
    const QPointF c = m.Project(55, 45, 30, 37, 36, 0);
    // Put the extent's west edge exactly on the point.
    TRectD& e = m.map.Param->Extent;
    // With the edge equal to the point's x, the entry is stored only if the comparison includes
    // equality and the dialog computes the very same x.
    e.x1 = c.x();
    QAddPoint d(&m.map, nullptr);
    TypeDegrees(d, {"55", "45", "30", "37", "36", "0"});
    EXPECT_EQ(d.points.size(), 1) << "a point on the edge is stored";

    QAddPoint outside(&m.map, nullptr);
    // Both entries lie far outside the extent. They are dropped without a list line, and the
    // button stays disabled, so tests with distant points must widen the extent first.
    TypeDegrees(outside, {"50", "0", "0", "30", "0", "0"});
    TypeMetres(outside, "0", "0");
    EXPECT_TRUE(outside.points.isEmpty());
    EXPECT_TRUE(Lines(outside).isEmpty());
    EXPECT_FALSE(Child<QPushButton>(outside, "pushButton")->isEnabled());
}

TEST(AddPoint, ExecuteHandsOverAndCloseKeepsThePoints) {
    PointMap m;
    QAddPoint d(&m.map, nullptr);
    QSignalSpy ended(&d, &QAddPoint::SigEndAddPoint);
    TypeDegrees(d, {"55", "45", "30", "37", "36", "0"});
    Child<QPushButton>(d, "pushButton")->click();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(d.points.size(), 1) << "the receiver takes the points";
    EXPECT_EQ(d.pointCount, 0);
    EXPECT_FALSE(Child<QPushButton>(d, "pushButton")->isEnabled()) << "no second hand-over without a new point";
    EXPECT_TRUE(Lines(d).isEmpty());

    // One second of latitude further north is about 31 m, well within the extent, so this counts
    // as a new valid point.
    TypeDegrees(d, {"55", "45", "31", "37", "36", "0"});
    // Shown first, because a dialog that was never visible would pass the check for being hidden
    // whatever the button did.
    d.show();
    Child<QPushButton>(d, "pushButton_Close")->click();
    EXPECT_FALSE(d.isVisible());
    // Closing also ends with Accepted, so the result code does not tell a caller that points were
    // handed over; the signal does.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The hand-over did not empty the list, and with no receiver here the earlier point is still
    // in it. A receiver has to clear the points it takes, or it gets them again.
    EXPECT_EQ(d.points.size(), 2);
    // Counts the entries since the last hand-over, unlike points.size(): one new entry here
    // against two stored points.
    EXPECT_EQ(d.pointCount, 1);
    EXPECT_TRUE(Lines(d).isEmpty());
}

TEST(AddPoint, ReadOutFillsTheFieldsOfItsSystem) {
    const QString b = QString::fromUtf8("B= 55° 45' 30.00''"), l = QString::fromUtf8("L= 37° 36' 0.50''");
    const QString x = "X= 6182000.2 m", y = "Y= 7430000.0 m";
    struct Row {
        int system;
        // Selects which pair of texts is passed in, not what is expected: system 5 receives degree
        // texts and must still leave the fields alone.
        bool geo;
        QStringList degrees;
        // The expected metre texts keep the space that stood before the unit: "X= 6182000.2 m"
        // leaves "6182000.2 ". It does no harm on entry, since FieldNumber accepts surrounding
        // spaces.
        QString mx, my;
    } rows[] = {
        {3, true, {"55", "45", "30.00", "37", "36", "0.50"}, "0", "0"},
        {4, true, {"55", "45", "30.00", "37", "36", "0.50"}, "0", "0"},
        {9, false, {"", "", "", "", "", ""}, "6182000.2 ", "7430000.0 "},
        {10, false, {"", "", "", "", "", ""}, "6182000.2 ", "7430000.0 "},
        {1, false, {"", "", "", "", "", ""}, "0", "0"},
        {5, true, {"", "", "", "", "", ""}, "0", "0"},
        {6, false, {"", "", "", "", "", ""}, "0", "0"},
        {8, false, {"", "", "", "", "", ""}, "0", "0"},
    };
    PointMap m;
    for (const Row& r : rows) {
        QAddPoint d(&m.map, nullptr);
        // Starts from the metre tab, which is not the initial one, so that filling the degree
        // fields would reveal an unwanted switch to tab 0.
        Child<QTabWidget>(d, "tabWidget_point")->setCurrentIndex(1);
        d.mouseKoordinates(r.geo ? b : x, r.geo ? l : y, r.system);
        const QStringList got{Child<QLineEdit>(d, "lineEdit_x_g")->text(), Child<QLineEdit>(d, "lineEdit_x_m")->text(), Child<QLineEdit>(d, "lineEdit_x_s")->text(),
                              Child<QLineEdit>(d, "lineEdit_y_g")->text(), Child<QLineEdit>(d, "lineEdit_y_m")->text(), Child<QLineEdit>(d, "lineEdit_y_s")->text()};
        EXPECT_EQ(got, r.degrees) << "system " << r.system;
        EXPECT_EQ(Child<QLineEdit>(d, "lineEdit_x")->text(), r.mx) << "system " << r.system;
        EXPECT_EQ(Child<QLineEdit>(d, "lineEdit_y")->text(), r.my) << "system " << r.system;
        EXPECT_EQ(Child<QTabWidget>(d, "tabWidget_point")->currentIndex(), 1) << "the tab is not switched";
        EXPECT_TRUE(d.points.isEmpty()) << "nothing is stored before Принять";
    }
    // A text that does not split into three pieces leaves the fields as they are.
    QAddPoint d(&m.map, nullptr);
    // System 3 normally fills the degree fields, so it is the shape of the text that stops it
    // here.
    d.mouseKoordinates("B= 55", "L= 37", 3);
    EXPECT_EQ(Child<QLineEdit>(d, "lineEdit_x_g")->text(), "");
}

// The degree tab and the metre tab name one place by its geodetic and by its zoned
// coordinates; PROJ gives the zoned ones, both entries must land on one map point.
TEST(AddPoint, DegreesAndMetresOfOnePlaceAgreeWithProj) {
    const QString cs2cs = QStandardPaths::findExecutable("cs2cs");
    if (cs2cs.isEmpty()) GTEST_SKIP() << "cs2cs is not installed";
    PointMap m;
    // Each place is written twice, as the texts to type and as decimal degrees for PROJ; the two
    // must be changed together, for example 39 degrees 12 minutes and 39.2.
    struct Place {
        QStringList degrees;
        double lat, lon;
    } places[] = {
        {{"55", "45", "30", "37", "36", "0"}, 55 + 45 / 60.0 + 30 / 3600.0, 37.6},
        {{"55", "59", "59.5", "38", "58", "1.25"}, 55 + 59 / 60.0 + 59.5 / 3600.0, 38 + 58 / 60.0 + 1.25 / 3600.0},
        {{"55", "30", "0", "39", "12", "0"}, 55.5, 39.2},
    };
    // The second and third places lie well over 20 km from the centre of the original extent and
    // would not be stored without this.
    m.map.Param->SetExtent(-1e9, -1e9, 1e9, 1e9);
    for (const Place& p : places) {
        QProcess proc;
        // The false easting 7500000 is the zone number 7 followed by the usual 500 km, which gives
        // the zoned form the metre tab takes. Both sides name the same ellipsoid, so only the
        // projection is compared.
        proc.start(cs2cs, {"-f", "%.4f", "+proj=longlat", "+ellps=krass", "+no_defs", "+to", "+proj=tmerc",
                           "+lat_0=0", "+lon_0=39", "+k=1", "+x_0=7500000", "+y_0=0", "+ellps=krass", "+units=m",
                           "+no_defs"});
        ASSERT_TRUE(proc.waitForStarted());
        // Longitude goes first, as PROJ's longlat order requires, while the dialog takes latitude
        // first.
        proc.write(QStringLiteral("%1 %2\n").arg(p.lon, 0, 'f', 12).arg(p.lat, 0, 'f', 12).toLatin1());
        // End of input lets cs2cs finish; with the channel open it would keep waiting for lines
        // and waitForFinished would time out.
        proc.closeWriteChannel();
        ASSERT_TRUE(proc.waitForFinished());
        // The output is separated by tabs and ends with a line break; simplified() turns these
        // into single spaces, so that split() yields clean numbers.
        const QStringList out = QString::fromLatin1(proc.readAllStandardOutput()).simplified().split(' ');
        ASSERT_GE(out.size(), 2) << proc.readAllStandardError().toStdString();
        const QString easting = out[0], northing = out[1];

        QAddPoint d(&m.map, nullptr);
        TypeDegrees(d, p.degrees);
        // The two are swapped on purpose: cs2cs prints the easting first, and the dialog's x field
        // takes the northing.
        TypeMetres(d, northing, easting);
        ASSERT_EQ(d.points.size(), 2);
        // The forward projection keeps whole centimetres; the series agree with PROJ
        // within millimetres.
        EXPECT_NEAR(d.points[0].x(), d.points[1].x(), 0.02) << p.lat << " " << p.lon;
        EXPECT_NEAR(d.points[0].y(), d.points[1].y(), 0.02) << p.lat << " " << p.lon;
    }
}

// The whole text has to be a number: "12,5" gives 0 and not 12, because the comma is no decimal
// sign in the C locale. Empty text also gives 0, so a cleared field cannot be told from a typed
// zero.
TEST(AddPoint, FieldNumbersReadInTheCLocale) {
    struct Row {
        const char* text;
        double value;
    } rows[] = {{"12.5", 12.5}, {" 7 ", 7}, {"12,5", 0}, {"", 0}, {"abc", 0}, {"-3", -3}, {"1e3", 1000}};
    for (const Row& r : rows) EXPECT_EQ(QAddPoint::FieldNumber(r.text), r.value) << r.text;
}

}  // namespace

}  // namespace test_qaddpoint_cases

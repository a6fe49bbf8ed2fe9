// TransformPoint over its eight rows, and projected layers on another meridian,
// against gdaltransform with the same spatial references and the SK-42 datum
// parameters of the program's datum shift.

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

#include "import/shape/shp_f20s.h"
#include "shapetestsupport.h"
#include "support/scriptedprompter.h"

namespace test_transform_cases {

namespace {

// Checks the shape converter's coordinate transform against gdaltransform as an outside reference.
// Each row describes a source layer and an output system; the same numbers set up the converter
// and build the two PROJ strings, so both sides work from one description. The point then goes
// through TransformPoint and through Gdal, and the results must agree to a few centimetres. A
// second test covers combinations with no transform, which must be refused with the output left as
// it was.
const QString kSk42Datum = "+ellps=krass +towgs84=23,-140.73,-80.9,0,0.35,0.82,-0.12 +no_defs";
const QString kWgsDatum = "+datum=WGS84 +no_defs";

QString Geo(bool sk42) { return "+proj=longlat " + (sk42 ? kSk42Datum : kWgsDatum); }
// The string ends in a space because the datum is appended to it directly. The false easting is
// printed without fraction or exponent, as 7500000.
QString GaussKruger(double lon0, double x0) {
    return QString("+proj=tmerc +lat_0=0 +lon_0=%1 +k=1 +x_0=%2 +y_0=0 ").arg(lon0).arg(x0, 0, 'f', 0) + kSk42Datum;
}
// With UTM spelled out as tmerc and scale 0.9996, the false easting can vary: one row uses
// 37500000, zone number 37 in front of the usual 500000.
QString Utm(double lon0, double x0) {
    return QString("+proj=tmerc +lat_0=0 +lon_0=%1 +k=0.9996 +x_0=%2 +y_0=0 ").arg(lon0).arg(x0, 0, 'f', 0) + kWgsDatum;
}

// gdaltransform of one point at the height the converter gives every datum shift.
std::pair<double, double> Gdal(const QString& from, const QString& to, double x, double y) {
    const QString exe = QStandardPaths::findExecutable("gdaltransform");
    EXPECT_FALSE(exe.isEmpty()) << "gdaltransform is not installed (scripts/deps.sh installs gdal-bin)";
    QProcess p;
    p.start(exe, {"-s_srs", from, "-t_srs", to});
    p.waitForStarted();
    p.write(QString("%1 %2 150\n").arg(x, 0, 'f', 10).arg(y, 0, 'f', 10).toLatin1());
    // gdaltransform reads points until its input ends; with the channel left open it would wait
    // for more and the 30 seconds would run out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    EXPECT_GE(parts.size(), 2) << p.readAllStandardError().toStdString();
    // EXPECT does not leave the function, so short output has to return before parts[1] is read.
    if (parts.size() < 2) return {0, 0};
    return {parts[0].toDouble(), parts[1].toDouble()};
}

}  // namespace

TEST(ShapeTransform, RowsAgreeWithGdal) {
    const struct {
        const char* what;
        // Ellipsoid 1 goes with the SK-42 strings and 9 with WGS 84; projection 0 is geographic, 1
        // Gauss-Kruger, 15 UTM.
        int ellipsoid, projection, out;
        // In degrees. A negative layer meridian marks a geographic layer and is handed on as
        // exactly -1, not converted.
        double layerMeridian, falseEasting, outMeridian;
        double x, y;  // the record's X and Y
    } rows[] = {
        {"geo_sk42_to_sk42", 1, 0, 1, -1, 0, 39, 37.6, 55.75},
        {"gk_sk42_to_sk42", 1, 1, 1, 39, 7500000, 39, 7400000.5, 6180000.25},
        {"geo_wgs_to_sk42", 9, 0, 1, -1, 0, 39, 37.6, 55.75},
        {"utm_wgs_to_sk42", 9, 15, 1, 39, 500000, 39, 400000.5, 6180000.25},
        {"geo_sk42_to_wgs", 1, 0, 9, -1, 0, 39, 37.6, 55.75},
        {"gk_sk42_to_wgs", 1, 1, 9, 39, 7500000, 39, 7400000.5, 6180000.25},
        {"geo_wgs_to_wgs", 9, 0, 9, -1, 0, 39, 37.6, 55.75},
        {"utm_wgs_to_wgs", 9, 15, 9, 39, 37500000, 39, 37400000.5, 6180000.25},
        // Projected layers on another meridian than the output's go through geodetic
        // coordinates.
        {"gk_other_meridian", 1, 1, 1, 39, 7500000, 45, 7400000.5, 6180000.25},
        {"utm_other_meridian", 9, 15, 9, 39, 500000, 33, 400000.5, 6180000.25},
        {"utm_wgs_to_sk42_other_meridian", 9, 15, 1, 39, 500000, 45, 400000.5, 6180000.25},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        conv.outEllipsoid = r.out;
        // The converter holds meridians in radians: 39 degrees become about 0.6807.
        conv.axialMeridian = r.outMeridian / 57.29577951308238;
        TShpLayer layer;
        layer.ellipsoid = r.ellipsoid;
        layer.projection = r.projection;
        layer.falseEasting = r.falseEasting;
        layer.axialMeridian = r.layerMeridian < 0 ? -1.0 : r.layerMeridian / 57.29577951308238;
        conv.layers = {layer};
        ASSERT_EQ(conv.UseLayer(0), 0);
        ASSERT_TRUE(conv.TransformKnown());
        double x = 0, y = 0;
        // TransformPoint takes the northing or latitude first, the rows and gdaltransform the
        // easting or longitude, hence the swap. Results come back easting first and without a
        // false easting, so the target strings use x_0=0.
        ASSERT_EQ(conv.TransformPoint(r.y, r.x, x, y), 0);

        const QString from = r.projection == 0   ? Geo(r.ellipsoid == 1)
                             : r.projection == 1 ? GaussKruger(r.layerMeridian, r.falseEasting)
                                                 : Utm(r.layerMeridian, r.falseEasting);
        const QString to = r.out == 1 ? GaussKruger(r.outMeridian, 0) : Utm(r.outMeridian, 0);
        const auto expected = Gdal(from, to, r.x, r.y);
        EXPECT_NEAR(x, expected.first, 0.05);
        EXPECT_NEAR(y, expected.second, 0.05);
    }
}

TEST(ShapeTransform, SystemsWithoutARow) {
    const struct {
        int ellipsoid, projection, out;
    } cases[] = {{9, 1, 1}, {1, 15, 9}, {0, 0, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 0, 6}};
    for (const auto& c : cases) {
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        conv.outEllipsoid = c.out;
        conv.ellipsoid = c.ellipsoid;
        conv.projection = c.projection;
        // The 7 is a marker: if it is still there after the call, the refusal wrote nothing to x.
        double x = 7, y = 7;
        EXPECT_FALSE(conv.TransformKnown());
        EXPECT_EQ(conv.TransformPoint(55, 37, x, y), -1);
        EXPECT_EQ(x, 7.0);
    }
}

}  // namespace test_transform_cases

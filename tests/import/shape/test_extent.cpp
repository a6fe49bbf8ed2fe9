// The extent pass: scale ladder, sheet names from corner codes, zones and false
// eastings of projected layers, datum shift, and the ends of the pass.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"
#include "import/shape/shp_f20s.h"
#include "shapetestsupport.h"
#include "support/scriptedprompter.h"

namespace test_extent_cases {

namespace {

// Radians in one degree; the conversions and the extent work in radians while the test tables are
// in degrees.
constexpr double kDeg = 1.0 / 57.29577951308238;
// Equals 0.0625 degree in radians, that is 3.75 minutes; the ladder cases give their widths as
// multiples of it.
constexpr double kW = 0.0010908307824964549;
// Equals 2.5 minutes in radians, the matching unit for heights.
constexpr double kH = 0.0007272205216643032;

// A point layer (or a MultiPoint layer, shape type 8) from x, y pairs.
QString Layer(const QString& folder, const QString& name, const std::vector<std::pair<double, double>>& pts,
              bool multi = false) {
    // Builds GeoJSON text and lets OGR write the Shapefile. With multi set, all pairs go into a
    // single feature; otherwise each pair becomes a feature of its own. Coordinates are written
    // with six decimals, so a fraction such as .5 in an easting survives.
    QStringList features;
    if (multi) {
        QStringList c;
        for (const auto& p : pts) c << QString("[%1,%2]").arg(p.first, 0, 'f', 6).arg(p.second, 0, 'f', 6);
        features
            << R"({"type":"Feature","properties":{"n":1},"geometry":{"type":"MultiPoint","coordinates":[)" +
                   c.join(",") + "]}}";
    } else {
        for (const auto& p : pts)
            features
                << QString(
                       R"({"type":"Feature","properties":{"n":1},"geometry":{"type":"Point","coordinates":[%1,%2]}})")
                       .arg(p.first, 0, 'f', 6)
                       .arg(p.second, 0, 'f', 6);
    }
    return shapetest::OgrLayer(folder, name,
                               R"({"type":"FeatureCollection","features":[)" + features.join(",") + "]}");
}

// Describes the coordinate system of a layer and leaves the other fields at their defaults. A zone
// of -1 means none is given, and the pass then has to find it from the eastings.
TShpLayer System(int ellipsoid, int projection, int zone = -1) {
    TShpLayer l;
    l.ellipsoid = ellipsoid;
    l.projection = projection;
    l.zone = zone;
    return l;
}

}  // namespace

TEST(ShapeExtent, ScaleLadder) {
    const struct {
        // Sizes in units of kW and kH. Either one can decide alone: the last row has no width at
        // all and gets 1200000 from its height, while 100.5 widths give 1000000.
        double widths, heights;
        int scale;
    } cases[] = {
        {1.5, 0.8, 10000},   {1.0, 0.0, 10000},     {2.4, 0.0, 25000},
        {2.5, 1.0, 25000},   {5.1, 0.0, 50000},     {11.0, 0.0, 200000},
        {30.0, 0.0, 500000}, {100.5, 0.0, 1000000}, {0.0, 120.0, 1200000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shp_f20s::ScaleForExtent(c.widths * kW, c.heights * kH), c.scale)
            << c.widths << " " << c.heights;
    // Coordinates that are not numbers give no scale.
    EXPECT_EQ(shp_f20s::ScaleForExtent(std::nan(""), 0.0), -1);
}

TEST(ShapeExtent, SheetNamesFromCornerCodes) {
    const struct {
        const char* what;
        // The south-west corner comes first, then the north-east one.
        double B1, L1, B2, L2;  // degrees
        int scale;
        // The numbers follow the usual sheet division. At 1:100 000 a sheet is 30 by 20 minutes,
        // counted in rows of 12 from the north-west corner of the 1:1 000 000 sheet. For latitude
        // 52.4 and longitude 37.2 in N-37 that is row 10 and column 2 from zero, so 10 * 12 + 2 +
        // 1 = 123; longitude 37.8 falls in the next column, 124.
        const char* name;
        const char* code;
    } cases[] = {
        {"sheets_123_124", 52.4, 37.2, 52.6, 37.8, 100000, "0N37SA1230100000", "123SA010"},
        {"rows_N_O", 55.5, 37.2, 56.5, 37.8, 1000000, "0N37S0O370000000", "N37S1O37"},
        {"across_equator", -1, 37.2, 1, 37.8, 1000000, "1A37S0A370000000", "A37S3A37"},
        {"south", -5, 37.2, -1, 37.8, 1000000, "1B37S1A370000000", "B37S2A37"},
        {"single_sheet_on_grid", 55 + 40 / 60.0, 37.5, 55.9, 37.9, 100000, "0N37004001000000", "N3700400"},
        {"same_sheet_by_corners", 55.7, 37.6, 55.9, 37.9, 100000, "0N37004001000000", "N3700400"},
    };
    // The last two rows must agree: one has its south-west corner exactly on the sheet's corner at
    // 55°40' and 37°30', the other inside the same sheet. A corner on the grid line therefore
    // belongs to the sheet north-east of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Room for 16 and 8 characters plus the terminating zero.
        char name[17] = {}, code[9] = {};
        ASSERT_EQ(
            shp_f20s::NameSheet(c.B1 * kDeg, c.L1 * kDeg, c.B2 * kDeg, c.L2 * kDeg, c.scale, name, code), 0);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(code, c.code);
    }
    char name[17] = {}, code[9] = {};
    // Columns 37 and 38 at 1:1 000 000: the corner rule names no such map.
    EXPECT_EQ(shp_f20s::NameSheet(52.5 * kDeg, 41 * kDeg, 53.5 * kDeg, 43 * kDeg, 1000000, name, code), -1);
    // Beyond the nomenclature's latitudes.
    EXPECT_EQ(shp_f20s::NameSheet(88.5 * kDeg, 41 * kDeg, 89 * kDeg, 43 * kDeg, 100000, name, code), -1);
}

// Checks how zone number, false easting and axial meridian follow from the smallest easting and
// the zone given, if there is one.
TEST(ShapeExtent, ZonesAndFalseEastingsOfProjectedLayers) {
    const struct {
        const char* what;
        int projection, zone;
        double x;  // smallest easting as stored; the layer spans 1000 m from it
        // For 7400000.5 the leading 7 is the zone, the false easting is 7 * 1000000 + 500000 =
        // 7500000 and the meridian 7 * 6 - 3 = 39. UTM zones are counted here from Greenwich, so
        // zone 7 carries the prefix 37 and zone 60 the prefix 30, with the meridian 60 * 6 - 3 =
        // 357.
        int zoneAfter;
        double falseEasting, meridianDeg;
    } cases[] = {
        {"gk_zone_prefix", 1, -1, 7400000.5, 7, 7500000, 39},
        {"gk_below_500000", 1, -1, 400000.5, 5, 500000, 27},
        {"gk_no_zone_number", 1, -1, 900000.5, 0, 500000, -3},
        {"gk_own_zone", 1, 8, 400000.5, 8, 500000, 45},
        {"gk_own_zone_prefix", 1, 8, 8400000.5, 8, 8500000, 45},
        {"utm_plain", 15, 7, 400000.5, 7, 500000, 39},
        {"utm_prefix", 15, 7, 37400000.5, 7, 37500000, 39},
        {"utm_west", 15, 60, 30400000.5, 60, 30500000, 357},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // The eastings end in .5 because a Gauss-Kruger layer whose smallest easting is a whole
        // number is refused, as EndsOfThePass shows.
        const QString shp = Layer(dir.path(), "l", {{c.x, 6180000}, {c.x + 1000, 6181000}});
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        // The output ellipsoid is the layer's own, so no change of datum enters these cases.
        conv.outEllipsoid = c.projection == 15 ? 9 : 1;
        conv.layers = {System(c.projection == 15 ? 9 : 1, c.projection, c.zone)};
        ASSERT_EQ(conv.ComputeExtentAndSheet({shp}), 0);
        const TShpLayer& l = conv.layers[0];
        EXPECT_EQ(l.zone, c.zoneAfter);
        EXPECT_EQ(l.falseEasting, c.falseEasting);
        EXPECT_NEAR(l.axialMeridian, c.meridianDeg * kDeg, 1e-12);
        // With a single layer the converter takes over that layer's zone and false easting.
        EXPECT_EQ(conv.zone, c.zoneAfter);
        EXPECT_EQ(conv.falseEasting, c.falseEasting);
        // The extent is taken with the false easting removed, as the records are: the
        // output meridian is the one of the zone the points lie in.
        double B = 0, L = 0;
        // Turns the smallest corner into degrees independently of the pass, about the meridian
        // expected for the layer.
        ASSERT_EQ(GaussToGeo(c.x - c.falseEasting, 6180000, B, L, c.meridianDeg * kDeg, conv.outEllipsoid,
                             c.projection == 15 ? 15 : 1),
                  0);
        // The output meridian need not be the layer's. In gk_no_zone_number the point lies
        // 400000.5 m east of the meridian -3, which at this latitude is more than 6 degrees, so it
        // falls beyond longitude 0 and into the next zone.
        if (conv.outEllipsoid == 1) {
            EXPECT_NEAR(conv.axialMeridian, ZoneAxialMeridianDeg(L / kDeg) * kDeg, 1e-12);
        }
        EXPECT_TRUE(prompter.shown.empty());
    }
}

TEST(ShapeExtent, WgsLayerShiftedToSk42) {
    QTemporaryDir dir;
    const QString shp = Layer(dir.path(), "w", {{37.6, 55.75}, {37.64, 55.77}});
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    conv.outEllipsoid = 1;
    // Ellipsoid 9 without a projection, against an output on ellipsoid 1, so the corners must go
    // through the datum shift before the sheet is named.
    conv.layers = {System(9, 0)};
    ASSERT_EQ(conv.ComputeExtentAndSheet({shp}), 0);
    double B1, L1, B2, L2, h;
    // Latitude goes first here, while Layer takes its pairs with longitude first.
    DatumShift(55.75 * kDeg, 37.6 * kDeg, 150, B1, L1, h, kShiftWgs84ToSk42);
    DatumShift(55.77 * kDeg, 37.64 * kDeg, 150, B2, L2, h, kShiftWgs84ToSk42);
    // The expected scale and name come from the same static functions the pass offers; their own
    // results are pinned to literal values in the ladder and sheet name tests.
    const int scale = shp_f20s::ScaleForExtent(L2 - L1, B2 - B1);
    char name[17] = {}, code[9] = {};
    ASSERT_EQ(shp_f20s::NameSheet(B1, L1, B2, L2, scale, name, code), 0);
    EXPECT_EQ(conv.mapScale, scale);
    EXPECT_STREQ(conv.sheetName, name);
    EXPECT_STREQ(conv.sheetCode, code);
    EXPECT_NEAR(conv.axialMeridian, 39 * kDeg, 1e-12);
}

TEST(ShapeExtent, LayersInDifferentSystemsMergeGeodetically) {
    QTemporaryDir dir;
    double e = 0, n = 0;
    // Gives the easting from the meridian, negative here because 37.61 lies west of 39. The layer
    // stores it with 7500000 added, the form from which the pass reads zone 7.
    ASSERT_EQ(GeoToGauss(55.76 * kDeg, 37.61 * kDeg, 39 * kDeg, e, n, 1, 1), 0);
    const QString geo = Layer(dir.path(), "geo", {{37.6, 55.75}, {37.605, 55.755}});
    const QString gk = Layer(dir.path(), "gk", {{7500000 + e, n}, {7500000 + e + 300, n + 300}});
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    conv.outEllipsoid = 1;
    // Both layers are on ellipsoid 1, the first in degrees and the second in Gauss-Kruger metres.
    conv.layers = {System(1, 0), System(1, 1)};
    ASSERT_EQ(conv.ComputeExtentAndSheet({geo, gk}), 0);
    // The union of the two geodetic extents: a few hundred metres, not the distance
    // between degrees and metres.
    double B2 = 0, L2 = 0;
    // The second layer's far point is the north-east corner of the union, since it lies beyond
    // 37.605 and 55.755; the south-west corner is the first layer's 37.6 and 55.75. The union is
    // about 0.015 degree wide, well within the 0.0625 of kW, hence the scale 10000.
    ASSERT_EQ(GaussToGeo(e + 300, n + 300, B2, L2, 39 * kDeg, 1, 1), 0);
    char name[17] = {}, code[9] = {};
    ASSERT_EQ(shp_f20s::NameSheet(55.75 * kDeg, 37.6 * kDeg, B2, L2, 10000, name, code), 0);
    EXPECT_EQ(conv.mapScale, 10000);
    EXPECT_STREQ(conv.sheetName, name);
    // A geographic layer has no false easting and is marked with -1, so the zero of a real offset
    // can't be confused with it.
    EXPECT_EQ(conv.layers[0].falseEasting, -1.0);
    EXPECT_EQ(conv.layers[1].zone, 7);
}

// Goes through the ways the pass can end without a sheet: with -3 and no message, or with -1 and
// exactly one error message.
TEST(ShapeExtent, EndsOfThePass) {
    QTemporaryDir dir;
    const QString multi = Layer(dir.path(), "multi", {{37.6, 55.75}, {37.7, 55.8}}, true);
    const QString pts = Layer(dir.path(), "pts", {{37.6, 55.75}, {37.7, 55.8}});
    const QString polar = Layer(dir.path(), "polar", {{37.6, 88.5}, {37.7, 89.0}});
    const QString gk = Layer(dir.path(), "gk", {{7400000.5, 6180000}});
    // A layer whose points are not numbers.
    QByteArray nanBytes = shapetest::ReadFile(pts);
    const double nan = std::nan("");
    // Offset 112 is the X of the first point: 100 bytes of file header, 8 of record header and 4
    // of shape type. Only these 8 bytes change, so the bounding box in the header still holds
    // ordinary numbers.
    std::memcpy(nanBytes.data() + 112, &nan, 8);
    const QString nanLayer = dir.path() + "/nan.shp";
    shapetest::WriteFile(nanLayer, nanBytes);
    // The index and attribute files of the source layer fit the copy, because its record sizes and
    // count are unchanged.
    QFile::copy(dir.path() + "/pts.shx", dir.path() + "/nan.shx");
    QFile::copy(dir.path() + "/pts.dbf", dir.path() + "/nan.dbf");
    // A geographic layer with a vertex at longitude -1.67e35, and one cut inside its header.
    QByteArray farBytes = shapetest::ReadFile(pts);
    const double far = -1.67e35;
    std::memcpy(farBytes.data() + 112, &far, 8);
    const QString farLayer = dir.path() + "/far.shp";
    shapetest::WriteFile(farLayer, farBytes);
    const QString cutLayer = dir.path() + "/cut.shp";
    // The main header of a Shapefile is 100 bytes long, so 60 bytes end in the middle of it.
    shapetest::WriteFile(cutLayer, shapetest::ReadFile(pts).left(60));
    for (const char* name : {"far", "cut"}) {
        QFile::copy(dir.path() + "/pts.shx", dir.path() + "/" + name + ".shx");
        QFile::copy(dir.path() + "/pts.dbf", dir.path() + "/" + name + ".dbf");
    }
    // Gauss-Kruger eastings of zone 7 that lie 2400 km east of its meridian, and
    // northings beyond the pole.
    const QString gkFar = Layer(dir.path(), "gkfar", {{9900000.5, 6180000}});
    const QString gkPolar = Layer(dir.path(), "gkpolar", {{7400000.5, 20000000}});
    // Gauss-Kruger layers whose smallest easting is a whole number.
    const QString gkWhole = Layer(dir.path(), "gkwhole", {{7400000, 6180000}, {7400100.5, 6181000}});
    const QString gkWholeSmall = Layer(dir.path(), "gkwholesmall", {{400000, 6180000}});
    const QString projection = QString::fromUtf8("Неверно выбрана проекция исходного шейпфайла");
    const QString orientation = QString::fromUtf8("Ошибка при определении элементов ориентирования для цм");
    // Messages are compared as whole strings, so the leading space belongs to the expected text.
    const auto range = [](const QString& path) {
        return QString::fromUtf8(" Координаты вне пределов системы координат слоя в файле ") + path;
    };
    const struct {
        const char* what;
        QStringList files;
        std::vector<TShpLayer> layers;
        int result;
        // Left empty where the pass must end silently.
        QString message;
    } cases[] = {
        {"shape_type_8_alone", {multi}, {System(1, 0)}, -3, {}},
        {"system_unknown", {pts}, {System(-1, -1)}, -3, {}},
        {"missing_file",
         {dir.path() + "/none.shp"},
         {System(1, 0)},
         -1,
         QString::fromUtf8("Не открывается файл %1 ").arg(dir.path() + "/none.shp")},
        {"ellipsoid_refused", {gk}, {System(0, 1)}, -1, orientation},
        {"beyond_nomenclature", {polar}, {System(1, 0)}, -1, orientation},
        {"not_a_number", {nanLayer}, {System(1, 0)}, -1, range(nanLayer)},
        {"longitude_beyond_the_sphere", {farLayer}, {System(9, 0)}, -1, range(farLayer)},
        {"easting_beyond_the_zone", {gkFar}, {System(1, 1, 7)}, -1, range(gkFar)},
        {"northing_beyond_the_pole", {gkPolar}, {System(1, 1)}, -1, range(gkPolar)},
        {"gk_whole_easting", {gkWhole}, {System(1, 1)}, -1, projection},
        {"gk_whole_easting_own_zone", {gkWholeSmall}, {System(1, 1, 7)}, -1, projection},
        {"gk_whole_easting_second_layer", {pts, gkWhole}, {System(1, 0), System(1, 1)}, -1, projection},
        {"cut_inside_the_header",
         {pts, cutLayer},
         {System(1, 0), System(1, 0)},
         -1,
         QString::fromUtf8(" Ошибка чтения файла ") + cutLayer},
    };
    // In two of the cases a valid layer comes first and the failing one second, so an error must
    // stop the pass wherever in the list it occurs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        conv.outEllipsoid = 1;
        conv.layers = c.layers;
        EXPECT_EQ(conv.ComputeExtentAndSheet(c.files), c.result);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.shown.empty());
        } else {
            // A one-element list, so a second error for the same failure would be noticed.
            EXPECT_EQ(prompter.Texts(TUserPrompter::Icon::Critical), QStringList{c.message});
        }
    }
}

// A layer that reaches beyond the first on any side widens the merged extent on that
// side: the sheet is named from the union of both.
TEST(ShapeExtent, SecondLayerWidensTheMergedExtent) {
    const struct {
        const char* what;
        // The first layer covers 37.6 to 37.61 and 55.75 to 55.76. Each row goes far beyond it on
        // the side it is named after; the north and south rows also reach 0.01 degree further
        // east.
        double L1, B1, L2, B2;  // the second layer's corners, degrees
    } cases[] = {
        {"well_north", 37.61, 55.76, 37.62, 56.4},
        {"well_south", 37.61, 55.1, 37.62, 55.755},
        {"well_east", 37.61, 55.751, 38.9, 55.755},
        {"well_west", 36.2, 55.751, 37.605, 55.755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString first = Layer(dir.path(), "a", {{37.6, 55.75}, {37.61, 55.76}});
        const QString second = Layer(dir.path(), "b", {{c.L1, c.B1}, {c.L2, c.B2}});
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        // Output and layers share ellipsoid 9, so the extent can be compared with the input
        // degrees directly.
        conv.outEllipsoid = 9;
        conv.layers = {System(9, 0), System(9, 0)};
        ASSERT_EQ(conv.ComputeExtentAndSheet({first, second}), 0);
        const double B1 = std::min(55.75, c.B1) * kDeg, L1 = std::min(37.6, c.L1) * kDeg;
        const double B2 = std::max(55.76, c.B2) * kDeg, L2 = std::max(37.61, c.L2) * kDeg;
        // The extent is kept in radians in the order west, south, east, north.
        EXPECT_NEAR(conv.geoExtent[0], L1, 1e-12);
        EXPECT_NEAR(conv.geoExtent[1], B1, 1e-12);
        EXPECT_NEAR(conv.geoExtent[2], L2, 1e-12);
        EXPECT_NEAR(conv.geoExtent[3], B2, 1e-12);
        const int scale = shp_f20s::ScaleForExtent(L2 - L1, B2 - B1);
        char name[17] = {}, code[9] = {};
        ASSERT_EQ(shp_f20s::NameSheet(B1, L1, B2, L2, scale, name, code), 0);
        EXPECT_EQ(conv.mapScale, scale);
        EXPECT_STREQ(conv.sheetName, name);
        // The output meridian is that of the 6-degree zone holding the middle of the extent. In
        // well_east the middle is (37.6 + 38.9) / 2 = 38.25, which gives trunc(6.375) + 1 = 7 and
        // 6 * 7 - 3 = 39.
        const int n = int(std::trunc((L1 + L2) / 2 / (6 * kDeg))) + 1;
        EXPECT_NEAR(conv.axialMeridian, (6.0 * n - 3) * kDeg, 1e-12);
    }
}

// A Gauss-Kruger layer far west of its meridian and tall: its westernmost longitude is
// at its north-west corner and its northernmost latitude on its north edge nearest the
// meridian, not at the corners a plane rectangle has there. The geodetic extent is
// that of the whole outline.
TEST(ShapeExtent, ProjectedLayerTakesTheExtentOfItsWholeOutline) {
    const struct {
        const char* what;
        double x1, x2;  // eastings with the zone number 7 in front
    } cases[] = {
        {"west_of_the_meridian", 7250000.5, 7262000},
        {"east_of_the_meridian", 7738000.5, 7750000},
        {"across_the_meridian", 7495000.5, 7507000},
    };
    // Across the meridian the northernmost point is inside the north edge, where the edge crosses
    // easting 7500000, so neither corner of that edge has it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // A small layer in the south-west corner of the second one, so the full extent is only
        // reached by merging.
        const QString first = Layer(dir.path(), "a", {{c.x1, 6180000}, {c.x1 + 500, 6180500}});
        // Two points are enough: they set the rectangle from x1 to x2 and from 6180000 to 6330000,
        // and the expected extent is that of its four edges, not of the points.
        const QString second = Layer(dir.path(), "b", {{c.x1, 6180000}, {c.x2, 6330000}});
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        conv.outEllipsoid = 1;
        conv.layers = {System(1, 1, 7), System(1, 1, 7)};
        ASSERT_EQ(conv.ComputeExtentAndSheet({first, second}), 0);
        // Starting values in radians that no latitude or longitude reaches, so the first sample
        // replaces them all.
        double B1 = 10, L1 = 10, B2 = -10, L2 = -10;
        // Both ends are included, i = 0 and i = 200, so the corners themselves are sampled as well
        // as the points between them.
        for (int i = 0; i <= 200; ++i) {
            for (const auto& [x, y] : {std::pair{c.x1 + (c.x2 - c.x1) * i / 200.0, 6180000.0},
                                       std::pair{c.x1 + (c.x2 - c.x1) * i / 200.0, 6330000.0},
                                       std::pair{c.x1, 6180000.0 + 150000.0 * i / 200.0},
                                       std::pair{c.x2, 6180000.0 + 150000.0 * i / 200.0}}) {
                double B = 0, L = 0;
                // The eastings carry zone 7, so 7500000 is taken off and the meridian is 39
                // degrees.
                ASSERT_EQ(GaussToGeo(x - 7500000, y, B, L, 39 * kDeg, 1, 1), 0);
                B1 = std::min(B1, B), L1 = std::min(L1, L), B2 = std::max(B2, B), L2 = std::max(L2, L);
            }
        }
        // Within a millimetre of the outline sampled every 60 m.
        EXPECT_NEAR(conv.geoExtent[0], L1, 1e-10);
        // On a radius of about 6371 km, 1e-10 radian is roughly 0.6 mm.
        EXPECT_NEAR(conv.geoExtent[1], B1, 1e-10);
        EXPECT_NEAR(conv.geoExtent[2], L2, 1e-10);
        EXPECT_NEAR(conv.geoExtent[3], B2, 1e-10);
        const int scale = shp_f20s::ScaleForExtent(L2 - L1, B2 - B1);
        char name[17] = {}, code[9] = {};
        ASSERT_EQ(shp_f20s::NameSheet(B1, L1, B2, L2, scale, name, code), 0);
        EXPECT_EQ(conv.mapScale, scale);
        EXPECT_STREQ(conv.sheetName, name);
    }
}

}  // namespace test_extent_cases

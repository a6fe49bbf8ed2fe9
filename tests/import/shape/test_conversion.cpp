// Shape record conversion: points, lines, polygons with holes, multipolygons, Null
// records, caption layers and refused coordinate systems.

#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "convertharness.h"
#include "model/bytecodec.h"
#include "shapetestsupport.h"

namespace test_conversion_cases {

using shapetest::OgrLayer;

namespace {

// Gauss-Kruger coordinates of zone 7 with the zone number in front: converted to the
// map about 39 degrees they lose exactly the false easting.
constexpr double kFE = 7500000.0;

QString Feature(const QString& props, const QString& geometry) {
    return "{\"type\":\"Feature\",\"properties\":{" + props + "},\"geometry\":" + geometry + "}";
}
QString Collection(const QStringList& features) {
    return "{\"type\":\"FeatureCollection\",\"features\":[" + features.join(",\n") + "]}";
}
// x, y of the layer (easting with zone and false easting, northing) as GeoJSON text.
QString P(double x, double y) { return "[" + QString::number(kFE + x, 'f', 3) + "," + QString::number(y, 'f', 3) + "]"; }
QString Ring(const std::vector<std::pair<double, double>>& pts) {
    QStringList s;
    for (const auto& p : pts) s << P(p.first, p.second);
    return "[" + s.join(",") + "]";
}

std::string Str(const char* utf8) { return std::string(utf8); }

// The name field of every layer below gets code 9.
void NameIsCode9(shp_f20s& conv) {
    for (int i = 0; i < conv.dbfFieldCount; ++i)
        if (std::string(conv.dbfFields[std::size_t(i)].name) == "name") conv.dbfFields[std::size_t(i)].code = 9;
}

int Convert(shp_f20s& conv) {
    int out = 0;
    std::vector<int> seen;
    const int r = conv.ReadShapes([&](int v) { seen.push_back(v); }, out, 1000);
    EXPECT_FALSE(seen.empty());
    if (!seen.empty()) {
        EXPECT_EQ(seen.back(), 1000 + int(conv.shpFile->size()));
    }
    return r;
}

}  // namespace

TEST(ShapeConversion, PointsAndNullRecordsKeepTheirDbaseRecords) {
    ConvertHarness h;
    const QString shp = OgrLayer(h.dir.path(), "pts",
                                 Collection({Feature("\"name\":\"a\"", "{\"type\":\"Point\",\"coordinates\":" + P(100, 200) + "}"),
                                             Feature("\"name\":\"b\"", "null"),
                                             Feature("\"name\":\"c\"", "{\"type\":\"Point\",\"coordinates\":" + P(-50.5, 300) + "}")}));
    h.OpenLayer(shp, 1, 1, kFE);
    NameIsCode9(*h.conv);
    h.conv->objCode = "51130000";
    h.conv->xarLoc[0] = '1';
    ASSERT_EQ(Convert(*h.conv), 0);
    const auto recs = h.Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(h.Metric(recs[0]), (std::vector<double>{100, 200}));
    EXPECT_EQ(h.Metric(recs[1]), (std::vector<double>{-50.5, 300}));
    EXPECT_EQ(h.Sem(recs[0]), "9:a/");
    EXPECT_EQ(h.Sem(recs[1]), "9:c/");
    EXPECT_EQ(recs[1].Number, 2);
    EXPECT_EQ(recs[1].Code, 51130000u);
    EXPECT_EQ(recs[1].Kind, '1');
    EXPECT_EQ(recs[0].Bounds[0], 100.0);
    EXPECT_EQ(recs[0].LastPoint[1], 200.0);
    EXPECT_TRUE(h.prompter.Texts(TUserPrompter::Icon::Critical).isEmpty());
}

TEST(ShapeConversion, LinePartsAreObjectsWithTheSameAttributes) {
    ConvertHarness h;
    const QString lines =
        "{\"type\":\"MultiLineString\",\"coordinates\":[" + Ring({{0, 0}, {10, 10}, {10, 10}, {20, 0}, {10, 10}}) +
        "," + Ring({{5, 5}, {5, 5}}) + "," + Ring({{1, 2}, {3, 4}}) + "]}";
    const QString shp = OgrLayer(h.dir.path(), "lines",
                                 Collection({Feature("\"name\":\"road\"", lines),
                                             Feature("\"name\":\"next\"", "{\"type\":\"LineString\",\"coordinates\":[" +
                                                                              P(0, 0) + "," + P(1, 1) + "]}")}));
    h.OpenLayer(shp, 1, 1, kFE);
    NameIsCode9(*h.conv);
    h.conv->objCode = "31120000";
    h.conv->xarLoc[0] = '2';
    ASSERT_EQ(Convert(*h.conv), 0);
    const auto recs = h.Records();
    ASSERT_EQ(recs.size(), 4u);
    // Consecutive duplicates dropped, a later repetition kept; a part of equal points
    // is a one-point line.
    EXPECT_EQ(h.Metric(recs[0]), (std::vector<double>{0, 0, 10, 10, 20, 0, 10, 10}));
    EXPECT_EQ(h.Metric(recs[1]), (std::vector<double>{5, 5}));
    EXPECT_EQ(h.Metric(recs[2]), (std::vector<double>{1, 2, 3, 4}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recs[std::size_t(i)].Number, i + 1);
        EXPECT_EQ(h.Sem(recs[std::size_t(i)]), "9:road/ ");
        EXPECT_EQ(recs[std::size_t(i)].Kind, '2');
        EXPECT_EQ(recs[std::size_t(i)].Pad13[1], '0');
    }
    EXPECT_EQ(h.Sem(recs[3]), "9:next/ ");
}

TEST(ShapeConversion, PolygonWithHolesLinksItsContours) {
    ConvertHarness h;
    // Outer ring clockwise, holes counter-clockwise, as ogr2ogr writes them.
    const QString poly = "{\"type\":\"Polygon\",\"coordinates\":[" + Ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}) +
                         "," + Ring({{10, 10}, {20, 10}, {20, 10}, {20, 20}, {10, 10}}) + "," +
                         Ring({{50, 50}, {60, 50}, {60, 60}, {50, 50}}) + "]}";
    const QString shp = OgrLayer(h.dir.path(), "poly",
                                 Collection({Feature("\"name\":\"lake\"", poly), Feature("\"name\":\"none\"", "null"),
                                             Feature("\"name\":\"one\"", "{\"type\":\"Polygon\",\"coordinates\":[" +
                                                                             Ring({{0, 0}, {0, 1}, {1, 1}, {0, 0}}) + "]}")}));
    h.OpenLayer(shp, 1, 1, kFE);
    NameIsCode9(*h.conv);
    h.conv->objCode = "71111000";
    h.conv->xarLoc[0] = '3';
    // Objects 1 to 9 exist already.
    h.conv->objNumber = 10;
    h.conv->recPos = 1200;
    ASSERT_EQ(Convert(*h.conv), 0);
    const auto recs = h.Records(10);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(h.Sem(recs[0]), "9:lake/91:11,12/");
    EXPECT_EQ(recs[0].LinkNumber, 11);
    EXPECT_EQ(recs[0].LinkFlags, 8);
    EXPECT_EQ(recs[0].LinkStatus, '1');
    EXPECT_EQ(recs[0].Kind, '3');
    for (int i : {1, 2}) {
        EXPECT_EQ(recs[std::size_t(i)].Kind, 'W');
        EXPECT_EQ(recs[std::size_t(i)].LinkNumber, 10);
        EXPECT_EQ(recs[std::size_t(i)].LinkFlags, 16);
        EXPECT_EQ(recs[std::size_t(i)].LinkStatus, '0');
        EXPECT_EQ(recs[std::size_t(i)].Pad13[1], '1');
        EXPECT_EQ(h.Sem(recs[std::size_t(i)]), "91:10/  ");
    }
    // Every point of a ring is kept, repeated ones too; first and last point are the
    // ring's first point.
    EXPECT_EQ(h.Metric(recs[1]), (std::vector<double>{10, 10, 20, 10, 20, 10, 20, 20, 10, 10}));
    EXPECT_EQ(recs[1].LastPoint[0], 10.0);
    // The Null record used up its dBASE record: the one-ring polygon has the third.
    EXPECT_EQ(h.Sem(recs[3]), "9:one/  ");
    EXPECT_EQ(recs[3].LinkFlags, 0);
    EXPECT_EQ(recs[3].LinkStatus, '0');
    EXPECT_EQ(recs[3].LinkNumber, 0);
}

TEST(ShapeConversion, MultipolygonGivesOneOuterContourPerOuterRing) {
    ConvertHarness h;
    const QString multi = "{\"type\":\"MultiPolygon\",\"coordinates\":[[" +
                          Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}) + "],[" +
                          Ring({{20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}}) + "," +
                          Ring({{22, 2}, {24, 2}, {24, 4}, {22, 2}}) + "]]}";
    const QString shp = OgrLayer(h.dir.path(), "multi", Collection({Feature("\"name\":\"isl\"", multi),
                                                                    Feature("\"name\":\"next\"", "null")}));
    h.OpenLayer(shp, 1, 1, kFE);
    NameIsCode9(*h.conv);
    h.conv->objCode = "71111000";
    h.conv->xarLoc[0] = '3';
    ASSERT_EQ(Convert(*h.conv), 0);
    const auto recs = h.Records();
    ASSERT_EQ(recs.size(), 3u);
    // The first outer ring has no hole: an ordinary area.
    EXPECT_EQ(h.Sem(recs[0]), "9:isl/  ");
    EXPECT_EQ(recs[0].LinkFlags, 0);
    EXPECT_EQ(recs[0].Kind, '3');
    // The second owns the hole.
    EXPECT_EQ(h.Sem(recs[1]), "9:isl/91:3/ ");
    EXPECT_EQ(recs[1].LinkNumber, 3);
    EXPECT_EQ(recs[1].LinkFlags, 8);
    EXPECT_EQ(recs[2].Kind, 'W');
    EXPECT_EQ(h.Sem(recs[2]), "91:2/   ");
    EXPECT_EQ(recs[2].LinkNumber, 2);
    EXPECT_EQ(h.Metric(recs[2]).front(), 22.0);
}

TEST(ShapeConversion, PolygonPartWithoutPointsIsSkipped) {
    ConvertHarness h;
    const QString base = h.dir.path() + "/odd";
    shapetest::RunTool("shpcreate", {base, "polygon"});
    shapetest::RunTool("shpadd", {base, "0", "0", "0", "10", "10", "10", "0", "0", "+", "+", "1", "1", "2", "1",
                                  "2", "2", "1", "1"});
    shapetest::RunTool("dbfcreate", {base, "-s", "name", "10"});
    shapetest::RunTool("dbfadd", {base, "x"});
    h.OpenLayer(base + ".shp", 1, 1, 0);
    h.conv->objCode = "71111000";
    h.conv->xarLoc[0] = '3';
    ASSERT_EQ(Convert(*h.conv), 0);
    const auto recs = h.Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(h.Sem(recs[0]), "91:2/   ");
    EXPECT_EQ(recs[1].Kind, 'W');
    EXPECT_EQ(h.Metric(recs[1]).size(), 8u);
}

// A record that gives no object, a Null shape or a polygon of parts without points,
// while its dBASE row holds a value, is a feature of the layer left out: it is counted
// and told, with the values imported or not; one whose row is empty is no loss. A point
// layer ogr2ogr writes (a, b Null, c Null without a value, d) and a polygon layer of
// shapelib's (a square, b and an unnamed one of two parts without points, d Null).
TEST(ShapeConversion, RecordsThatGiveNoObjectAreToldWhenTheirRowHoldsValues) {
    const auto polygons = [](const QString& folder) {
        const QString base = folder + "/empty";
        shapetest::RunTool("shpcreate", {base, "polygon"});
        shapetest::RunTool("shpadd", {base, "0", "0", "0", "10", "10", "10", "10", "0", "0", "0"});
        shapetest::RunTool("shpadd", {base, "+", "+"});
        shapetest::RunTool("shpadd", {base, "+", "+"});
        shapetest::RunTool("shpadd", {base});
        shapetest::RunTool("dbfcreate", {base, "-s", "name", "10"});
        for (const char* name : {"a", "b", "", "d"}) shapetest::RunTool("dbfadd", {base, name});
        return base + ".shp";
    };
    const auto points = [](const QString& folder) {
        return OgrLayer(folder, "empty",
                        Collection({Feature("\"name\":\"a\"", "{\"type\":\"Point\",\"coordinates\":" + P(0, 0) + "}"),
                                    Feature("\"name\":\"b\"", "null"), Feature("\"name\":null", "null"),
                                    Feature("\"name\":\"d\"", "{\"type\":\"Point\",\"coordinates\":" + P(5, 5) + "}")}));
    };
    const struct Case {
        const char* name;
        std::function<QString(const QString&)> layer;
        const char* code;
        char kind;
        double falseEasting;
        int objects, left;
    } cases[] = {
        {"points", points, "51130000", '1', kFE, 2, 1},
        {"polygons", polygons, "71111000", '3', 0, 1, 2},
    };
    for (const Case& c : cases)
        for (const bool attributes : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (attributes ? "" : ", without attributes"));
            ConvertHarness h;
            const QString shp = c.layer(h.dir.path());
            h.OpenLayer(shp, 1, 1, c.falseEasting);
            NameIsCode9(*h.conv);
            h.conv->objCode = c.code;
            h.conv->xarLoc[0] = c.kind;
            h.conv->importXar = attributes ? 1 : 0;
            ASSERT_EQ(Convert(*h.conv), 0);
            EXPECT_EQ(int(h.Records().size()), c.objects);
            EXPECT_EQ(h.conv->recordsRead, 4);
            EXPECT_EQ(h.conv->recordsEmptyWithValues, c.left);
            EXPECT_EQ(h.conv->EmptyShapesLine(),
                      QString::fromUtf8(" Слой %1: записей без геометрии (пустой шейп), значения которых в файле "
                                        "dBASE %2 не вошли в модель: %3")
                          .arg(shp, h.dir.path() + "/empty.dbf")
                          .arg(c.left));
            EXPECT_EQ(h.conv->ShortfallLine(), QString());
            EXPECT_TRUE(h.prompter.Texts(TUserPrompter::Icon::Critical).isEmpty());
        }
}

TEST(ShapeConversion, CaptionLayersWriteTextRectangles) {
    {
        ConvertHarness h;
        const QString shp = OgrLayer(
            h.dir.path(), "cap",
            Collection({Feature(QString::fromUtf8("\"name\":\"Волга\""),
                                "{\"type\":\"Point\",\"coordinates\":" + P(1000, 2000) + "}")}));
        h.OpenLayer(shp, 1, 1, kFE);
        NameIsCode9(*h.conv);
        h.conv->objCode = "92000000";
        h.conv->xarLoc[0] = '1';
        ASSERT_EQ(Convert(*h.conv), 0);
        const auto recs = h.Records();
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(h.Metric(recs[0]), (std::vector<double>{1000, 2000, 1400, 2000, 1400, 2080, 1000, 2080}));
        EXPECT_EQ(recs[0].Kind, '4');
        EXPECT_EQ(recs[0].Bounds[2], 1400.0);
        EXPECT_EQ(recs[0].Bounds[3], 2080.0);
        EXPECT_EQ(recs[0].LastPoint[1], 2080.0);
        EXPECT_EQ(h.Sem(recs[0]), Str("9:\xc2\xee\xeb\xe3\xe0/179:\xc2\xee\xeb\xe3\xe0/  "));
    }
    {
        // A line is anchored at the lower-left corner of its bounds.
        ConvertHarness h;
        const QString shp = OgrLayer(h.dir.path(), "capl",
                                     Collection({Feature("\"name\":\"b\"", "{\"type\":\"LineString\",\"coordinates\":[" +
                                                                              P(30, 40) + "," + P(10, 90) + "]}")}));
        h.OpenLayer(shp, 1, 1, kFE);
        h.conv->objCode = "91000000";
        h.conv->xarLoc[0] = '2';
        ASSERT_EQ(Convert(*h.conv), 0);
        const auto recs = h.Records();
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(h.Metric(recs[0]), (std::vector<double>{10, 40, 410, 40, 410, 120, 10, 120}));
        EXPECT_EQ(recs[0].Kind, '4');
        EXPECT_EQ(recs[0].FirstPoint[0], 10.0);
        EXPECT_EQ(recs[0].LastPoint[1], 120.0);
    }
}

TEST(ShapeConversion, LayerWithoutTransformIsRefused) {
    ConvertHarness h;
    const QString shp = OgrLayer(h.dir.path(), "gkw",
                                 Collection({Feature("\"name\":\"a\"", "{\"type\":\"Point\",\"coordinates\":" + P(1, 2) + "}")}));
    h.OpenLayer(shp, 9, 1, kFE);  // Gauss-Kruger on WGS-84: no row
    ASSERT_TRUE(h.conv->OpenProtocol(h.dir.path() + "/protocol.txt"));
    int out = 0;
    EXPECT_EQ(h.conv->ReadShapes({}, out, 0), -2);
    EXPECT_TRUE(h.Records().empty());
    const QString text = QString::fromUtf8(" Система координат шейпфайла не обрабатывается ") + shp;
    EXPECT_EQ(h.prompter.Texts(TUserPrompter::Icon::Critical), QStringList{text});
    h.conv->CloseProtocol();
    EXPECT_EQ(QString::fromUtf8(shapetest::ReadFile(h.dir.path() + "/protocol.txt")), text + "\n");
}

TEST(ShapeConversion, EachLayerUsesItsOwnFalseEasting) {
    ConvertHarness h;
    const QString a = OgrLayer(h.dir.path(), "a", Collection({Feature("\"name\":\"a\"",
                                                                      "{\"type\":\"Point\",\"coordinates\":[7400000.5,6000000]}")}));
    const QString b = OgrLayer(h.dir.path(), "b", Collection({Feature("\"name\":\"b\"",
                                                                      "{\"type\":\"Point\",\"coordinates\":[400000.5,6000000]}")}));
    TShpLayer la, lb;
    la.ellipsoid = lb.ellipsoid = 1;
    la.projection = lb.projection = 1;
    la.zone = lb.zone = 7;
    h.conv->layers = {la, lb};
    ASSERT_EQ(h.conv->ComputeExtentAndSheet({a, b}), 0);
    EXPECT_EQ(h.conv->layers[0].falseEasting, 7500000.0);
    EXPECT_EQ(h.conv->layers[1].falseEasting, 500000.0);
    h.conv->axialMeridian = 39 / 57.29577951308238;
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(h.conv->OpenShapeFiles(k == 0 ? a : b), 0);
        ASSERT_EQ(h.conv->UseLayer(k), 0);
        h.conv->importXar = 0;
        int out = 0;
        ASSERT_EQ(h.conv->ReadShapes({}, out, 0), 0);
        h.conv->CloseShapeFiles();
    }
    const auto recs = h.Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(h.Metric(recs[0]), (std::vector<double>{-99999.5, 6000000}));
    EXPECT_EQ(h.Metric(recs[1]), (std::vector<double>{-99999.5, 6000000}));
}

// Records marked deleted in the dBASE table ('*') are no part of the layer: neither
// they nor their shapes are converted, and every record left keeps its own attributes,
// with the attributes read or not. A layer of each shape type whose records are a (two
// parts), b, c (Null) and d; each object is named by its record and its first x.
TEST(ShapeConversion, RecordsDeletedFromTheTableAreLeftOutWithTheirShapes) {
    const auto line = [](double x) { return "[" + P(x, 0) + "," + P(x + 1, 1) + "]"; };
    // Clockwise, as the published format has outer rings.
    const auto square = [](double x) {
        return "[" + Ring({{x, 0}, {x, 1}, {x + 1, 1}, {x + 1, 0}, {x, 0}}) + "]";
    };
    const auto geometry = [&](const char* type, double x, bool two) {
        const QString t = QString::fromLatin1(type);
        if (t == "Point") return "{\"type\":\"Point\",\"coordinates\":" + P(x, 0) + "}";
        const QString one = t == "LineString" ? line(x) : square(x);
        if (!two) return "{\"type\":\"" + t + "\",\"coordinates\":" + one + "}";
        const QString other = t == "LineString" ? line(x + 10) : square(x + 10);
        return "{\"type\":\"Multi" + t + "\",\"coordinates\":[" + one + "," + other + "]}";
    };
    struct Layer {
        const char* type;
        const char* code;
        char kind;
        bool twoParts;  // whether record a gives two objects (a single point gives one)
    };
    const Layer layers[] = {{"Point", "51130000", '1', false},
                            {"LineString", "31120000", '2', true},
                            {"Polygon", "71111000", '3', true}};
    const std::vector<std::vector<int>> deletions = {{}, {0}, {1}, {2}, {3}, {0, 2}, {0, 1, 2, 3}};
    for (const Layer& layer : layers)
        for (const std::vector<int>& deleted : deletions)
            for (const bool attributes : {true, false}) {
                QString rows;
                for (const int k : deleted) rows += QString::number(k) + " ";
                SCOPED_TRACE(std::string(layer.type) + ", deleted: " + rows.toStdString() +
                             (attributes ? "" : ", without attributes"));
                ConvertHarness h;
                const QString shp =
                    OgrLayer(h.dir.path(), "del",
                             Collection({Feature("\"name\":\"a\"", geometry(layer.type, 0, layer.twoParts)),
                                         Feature("\"name\":\"b\"", geometry(layer.type, 20, false)),
                                         Feature("\"name\":\"c\"", "null"),
                                         Feature("\"name\":\"d\"", geometry(layer.type, 30, false))}));
                shapetest::MarkDeleted(h.dir.path() + "/del.dbf", deleted);
                h.OpenLayer(shp, 1, 1, kFE);
                NameIsCode9(*h.conv);
                h.conv->objCode = layer.code;
                h.conv->xarLoc[0] = layer.kind;
                h.conv->importXar = attributes ? 1 : 0;
                ASSERT_EQ(Convert(*h.conv), 0);

                // The objects of the records left, in order.
                std::vector<std::pair<std::string, double>> expected;
                const auto gone = [&](int k) { return std::count(deleted.begin(), deleted.end(), k) > 0; };
                if (!gone(0)) {
                    expected.push_back({"a", 0});
                    if (layer.twoParts) expected.push_back({"a", 10});
                }
                if (!gone(1)) expected.push_back({"b", 20});
                if (!gone(3)) expected.push_back({"d", 30});
                std::vector<std::pair<std::string, double>> written;
                for (const TF20SObjRec& r : h.Records()) {
                    std::string sem = h.Sem(r);
                    while (!sem.empty() && sem.back() == ' ') sem.pop_back();
                    const std::string name =
                        sem.size() == 4 && sem.rfind("9:", 0) == 0 ? sem.substr(2, 1) : sem;
                    written.push_back({attributes ? name : "", h.Metric(r).at(0)});
                }
                if (!attributes)
                    for (auto& object : expected) object.first.clear();
                EXPECT_EQ(written, expected);

                EXPECT_EQ(h.conv->recordsDeleted, int(deleted.size()));
                EXPECT_EQ(h.conv->recordsRead + h.conv->recordsDeleted, 4);
                EXPECT_EQ(h.conv->ShortfallLine(), QString()) << "a record deleted is no loss";
                EXPECT_EQ(h.conv->DeletedRecordsLine(),
                          deleted.empty()
                              ? QString()
                              : QString::fromUtf8(" Слой %1: записей, помеченных в файле dBASE как "
                                                  "удаленные, пропущено: %2")
                                    .arg(shp)
                                    .arg(deleted.size()));
            }
}

// The layer's code and kind are chosen for the shape type its file's header gives: a
// Point, PolyLine or Polygon record of another type is left out, never stored as the
// kind of the layer (lines as points, say), and counted in a line naming the layer.
// A line layer of two roads, a and b, its header's type or a record's changed:
TEST(ShapeConversion, RecordsOfAnotherTypeThanTheHeaderSaysAreLeftOut) {
    struct Case {
        const char* name;
        int32_t headerType;
        const char* headerTypeName;  // as the line names it
        int changedRecord;           // whose type becomes 5 (-1: none)
        std::vector<std::string> written;
        int mismatched;
    };
    const Case cases[] = {
        {"header and records agree", 3, "PolyLine", -1, {"a", "b"}, 0},
        {"a header of points over lines", 1, "Point", -1, {}, 2},
        {"a header of areas over lines", 5, "Polygon", -1, {}, 2},
        {"one record an area in a line layer", 3, "PolyLine", 1, {"a"}, 1},
    };
    const auto road = [](double x) {
        return "{\"type\":\"LineString\",\"coordinates\":[" + P(x, 0) + "," + P(x + 1, 1) + "," + P(x, 2) +
               "]}";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertHarness h;
        const QString shp =
            OgrLayer(h.dir.path(), "roads",
                     Collection({Feature("\"name\":\"a\"", road(0)), Feature("\"name\":\"b\"", road(20))}));
        QByteArray bytes = shapetest::ReadFile(shp);
        auto* p = reinterpret_cast<unsigned char*>(bytes.data());
        ASSERT_EQ(bytecodec::GetI32(p + 32), 3);
        bytecodec::PutI32(p + 32, uint32_t(c.headerType));
        if (c.changedRecord >= 0) {
            // Records follow the header, each an 8-byte header (its content length in
            // 16-bit words, big-endian, at 4) and its content, the type first.
            qint64 at = 100;
            for (int k = 0; k < c.changedRecord; ++k)
                at += 8 + 2 * qint64(qFromBigEndian<quint32>(p + at + 4));
            ASSERT_EQ(bytecodec::GetI32(p + at + 8), 3);
            bytecodec::PutI32(p + at + 8, 5);
        }
        shapetest::WriteFile(shp, bytes);
        h.OpenLayer(shp, 1, 1, kFE);
        NameIsCode9(*h.conv);
        h.conv->objCode = "31120000";
        h.conv->xarLoc[0] = shp_f20s::LayerKind(h.conv->shapeType);
        ASSERT_EQ(Convert(*h.conv), 0);
        std::vector<std::string> written;
        for (const TF20SObjRec& r : h.Records()) {
            EXPECT_EQ(r.Kind, '2');
            written.push_back(h.Sem(r).substr(2, 1));
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(h.conv->recordsMismatched, c.mismatched);
        EXPECT_EQ(h.conv->ShortfallLine(), QString()) << "every record was read";
        EXPECT_EQ(h.conv->MismatchedRecordsLine(),
                  c.mismatched == 0
                      ? QString()
                      : QString::fromUtf8(" Слой %1: записей, тип шейпа которых отличается от типа %2 "
                                          "в заголовке файла, пропущено: %3")
                            .arg(shp)
                            .arg(QString::fromLatin1(c.headerTypeName))
                            .arg(c.mismatched));
    }
}

}  // namespace test_conversion_cases

// Layer coordinate systems from projection files, predefined layers, the layer
// settings file and the parsing rules of the two dialogs.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "import/shape/shp_f20s.h"
#include "shapetestsupport.h"
#include "support/scriptedprompter.h"

namespace test_layers_cases {

using shapetest::RunTool;
using shapetest::WriteFile;

namespace {

struct PrjCase {
    const char* name;
    QByteArray text;
    int ellipsoid, projection, zone, state;
};

// The projection text ogr2ogr writes for an EPSG code.
QByteArray OgrPrj(const QString& folder, int epsg) {
    // One CSV row is enough, because only the .prj written beside the shapefile is read. The EPSG
    // code goes into both file names, so several codes can share one folder.
    const QString csv = folder + "/p.csv";
    WriteFile(csv, "x,y\n1,2\n");
    const QString shp = folder + QString("/s%1.shp").arg(epsg);
    // The two open options turn the x and y columns into point geometry. The -a_srs switch assigns
    // the system without reprojecting, so the point 1,2 need not make sense in it.
    RunTool("ogr2ogr", {"-q", "-f", "ESRI Shapefile", shp, csv, "-oo", "X_POSSIBLE_NAMES=x", "-oo",
                        "Y_POSSIBLE_NAMES=y", "-a_srs", QString("EPSG:%1").arg(epsg)});
    return shapetest::ReadFile(folder + QString("/s%1.prj").arg(epsg));
}

}  // namespace

TEST(ShapeLayers, ProjectionTextsGiveTheirSystems) {
    const QByteArray geog =
        "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]]";
    // The spheroid's name decides the ellipsoid, not its numbers: Krasovsky_1940 with the axes 1,2
    // still gives 1. A UTM zone is kept shifted by 30, so 37N becomes 7, while a Gauss-Kruger zone
    // 7 stays 7. An unknown projection leaves -1 in projection and zone but state 1, since state
    // follows the ellipsoid here. In the last row the name is a known one, but without the comma
    // after it the spheroid counts as unknown.
    const PrjCase cases[] = {
        {"utm 37N",
         "PROJCS[\"WGS_1984_UTM_Zone_37N\",GEOGCS[\"GCS_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.25]]]",
         9, 15, 7, 1},
        {"krassowsky gk 7N",
         "PROJCS[\"Pulkovo_1942_GK_Zone_7N\",GEOGCS[\"x\",SPHEROID[\"Krassowsky 1940\",6378245,298.3]]]", 1,
         1, 7, 1},
        {"gk without hemisphere",
         "PROJCS[\"Pulkovo_1942_GK_Zone_7\",GEOGCS[\"x\",SPHEROID[\"Krasovsky_1940\",1,2]]]", 1, 1, 7, 1},
        {"geodetic", geog, 9, 0, -1, 1},
        {"other projection", "PROJCS[\"Lambert\",GEOGCS[\"x\",SPHEROID[\"WGS_84\",1,2]]]", 9, -1, -1, 1},
        {"three-degree zone", "PROJCS[\"Pulkovo_1942_3_Degree_GK_Zone_7\",SPHEROID[\"Krasovsky_1940\",1,2]]",
         1, -1, -1, 1},
        {"unknown spheroid", "GEOGCS[\"x\",SPHEROID[\"Bessel_1841\",6377397,299.15]]", -1, -1, -1, -1},
        {"no spheroid", "LOCAL_CS[\"x\"]", -1, -1, -1, -1},
        {"spheroid without comma", "GEOGCS[\"x\",SPHEROID[\"WGS_1984\"", -1, -1, -1, -1},
    };
    for (const PrjCase& c : cases) {
        // A fresh layer for each case, so that a value left by the case before cannot pass for a
        // parsed one.
        TShpLayer layer;
        shp_f20s::ParsePrjText(c.text, layer);
        EXPECT_EQ(layer.ellipsoid, c.ellipsoid) << c.name;
        EXPECT_EQ(layer.projection, c.projection) << c.name;
        EXPECT_EQ(layer.zone, c.zone) << c.name;
        EXPECT_EQ(layer.state, c.state) << c.name;
    }
}

TEST(ShapeLayers, ProjectionFilesWrittenByOgr2ogr) {
    QTemporaryDir dir;
    struct Row {
        int epsg, ellipsoid, projection, zone;
    };
    // 28467 names its zone by the meridian ("Gauss-Kruger_CM_39E"): a projection the
    // converter does not know, as is the three-degree zone of 2523.
    const Row rows[] = {
        {4326, 9, 0, -1}, {32637, 9, 15, 7}, {28407, 1, 1, 7}, {28467, 1, -1, -1}, {2523, 1, -1, -1}};
    for (const Row& r : rows) {
        TShpLayer layer;
        shp_f20s::ParsePrjText(OgrPrj(dir.path(), r.epsg), layer);
        EXPECT_EQ(layer.ellipsoid, r.ellipsoid) << r.epsg;
        EXPECT_EQ(layer.projection, r.projection) << r.epsg;
        EXPECT_EQ(layer.zone, r.zone) << r.epsg;
        // The rows with projection -1 expect state 1 too: a recognised ellipsoid is enough for it.
        EXPECT_EQ(layer.state, 1) << r.epsg;
    }
}

TEST(ShapeLayers, ReadPrjFilesKeepsEachLayerToItsOwnFile) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/a.shp", b = dir.path() + "/b.shp", c = dir.path() + "/c.shp";
    WriteFile(dir.path() + "/a.prj",
              "PROJCS[\"Pulkovo_1942_GK_Zone_7\",GEOGCS[\"x\",SPHEROID[\"Krasovsky_1940\",1,2]]]");
    // An unknown spheroid after a known one does not inherit it.
    WriteFile(dir.path() + "/b.prj", "GEOGCS[\"x\",SPHEROID[\"Clarke_1866\",1,2]]");
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    // There is no c.prj on disk. The file must still get its layer, in its place in the list and
    // with its name, because layers and input files are matched by index.
    conv.ReadPrjFiles({a, b, c});
    ASSERT_EQ(conv.layers.size(), 3u);
    EXPECT_EQ(conv.layers[0].fileName, a);
    EXPECT_EQ(conv.layers[0].ellipsoid, 1);
    EXPECT_EQ(conv.layers[1].ellipsoid, -1);
    EXPECT_EQ(conv.layers[1].state, -1);
    EXPECT_EQ(conv.layers[2].projection, -1);
    EXPECT_EQ(conv.layers[2].fileName, c);
}

TEST(ShapeLayers, PredefinedNamesMatchWholeBaseNames) {
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    // An asterisk ends an entry and a line break between entries is optional: the first two are
    // parted by both, the last two by the asterisk alone. PredefinedEntry must return neither the
    // asterisk nor the line break.
    conv.layerTable = "rivers=31410000/x*\r\nmainroads=31120000/y*lakes=71111000*";
    EXPECT_EQ(conv.PredefinedEntry("rivers"), "rivers=31410000/x");
    EXPECT_EQ(conv.PredefinedEntry("mainroads"), "mainroads=31120000/y");
    EXPECT_EQ(conv.PredefinedEntry("lakes"), "lakes=71111000");
    // "roads" is the tail of "mainroads" and "ivers" the tail of "rivers", so a plain substring
    // search would find both. A match has to begin where an entry begins.
    EXPECT_FALSE(conv.IsPredefined("roads"));
    EXPECT_FALSE(conv.IsPredefined("ivers"));
    EXPECT_FALSE(conv.IsPredefined(""));
    EXPECT_EQ(shp_f20s::LayerBaseName("/x/y/roads.shp"), "roads");
}

TEST(ShapeLayers, DialogItemParsing) {
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    struct CodeRow {
        const char* item;
        const char* code;
        char kind;
    };
    // The last character before the first colon is not part of the code: "311351002" gives the
    // code 31135100 and the kind '2'. Later colons belong to the description. The short "1234"
    // still gives "123" but no kind, so xarLoc[0] must end as a null character and not keep the
    // '3' of the row before.
    const CodeRow codes[] = {{"311351002: Тропа", "31135100", '2'},
                             {"711110003: Озеро: большое", "71111000", '3'},
                             {"1234: short", "123", '\0'}};
    for (const CodeRow& r : codes) {
        conv.TakeCodeItem(QString::fromUtf8(r.item));
        EXPECT_EQ(conv.objCode, r.code) << r.item;
        EXPECT_EQ(conv.xarLoc[0], r.kind) << r.item;
        EXPECT_EQ(conv.xarLoc[1], '\0');
    }
    struct AttrRow {
        const char* item;
        int code;
    };
    // The two failures differ: -1 means that the item has no slash and so no attribute, 0 that
    // something follows the slash but is not a usable code. A missing colon, a letter before the
    // digits and the five-digit 99999 all give 0. Two blanks before the slash are accepted.
    const AttrRow attrs[] = {
        {"NAME", -1},      {"NAME /9:Название", 9}, {"NAME  /100:Ширина", 100}, {"NAME /Без двоеточия", 0},
        {"NAME /x9:y", 0}, {"NAME /99999:y", 0}};
    for (const AttrRow& r : attrs)
        EXPECT_EQ(shp_f20s::AttributeItemCode(QString::fromUtf8(r.item)), r.code) << r.item;

    // An item that already has an attribute is returned unchanged, so 100 cannot replace 9 until
    // the item is cleared. Clearing cuts from the slash on and leaves the blank before it, and the
    // next assignment adds another. This is where the two blanks in "NAME  /100" come from.
    QString item = shp_f20s::IdentifyAttribute("NAME", "9:Название");
    EXPECT_EQ(item, "NAME /9:Название");
    EXPECT_EQ(shp_f20s::IdentifyAttribute(item, "100:Ширина"), item);
    item = shp_f20s::UnidentifyAttribute(item);
    EXPECT_EQ(item, "NAME ");
    item = shp_f20s::IdentifyAttribute(item, "100:Ширина");
    EXPECT_EQ(item, "NAME  /100:Ширина");
    EXPECT_EQ(shp_f20s::AttributeItemCode(item), 100);
    EXPECT_EQ(shp_f20s::UnidentifyAttribute("PLAIN"), "PLAIN");

    // The last line is offered also without a line feed.
    EXPECT_EQ(shp_f20s::CodeItems("a: 1\n\nb: 2\nc: 3"), (QStringList{"a: 1", "b: 2", "c: 3"}));
}

TEST(ShapeLayers, InputChoiceTable) {
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    struct Row {
        const char* name;
        int combo;
        const char* zone;
        int ellipsoid, projection, expectZone;
    };
    // Only the UTM choice takes the typed zone, moved by 30 within 60 zones: 37 gives 7 and 7
    // gives 37. With an empty text, or with a choice other than UTM, the layer keeps the zone it
    // had, even when "37" or "x" was typed.
    const Row rows[] = {{"utm 37", 1, "37", 9, 15, 7},    {"utm 7", 1, "7", 9, 15, 37},
                        {"utm no zone", 1, "", 9, 15, 5}, {"gk", 3, "37", 1, 1, 5},
                        {"wgs geodetic", 0, "", 9, 0, 5}, {"sk42 geodetic", 2, "x", 1, 0, 5}};
    for (const Row& r : rows) {
        conv.layers.assign(2, TShpLayer{});
        // The starting zone 5 is a result of none of the typed texts, so finding it afterwards
        // proves that the zone was left alone.
        conv.layers[0].zone = conv.layers[1].zone = 5;
        conv.ApplyInputChoice(false, true, r.combo, r.zone, "CK-42");
        for (const TShpLayer& l : conv.layers) {
            EXPECT_EQ(l.ellipsoid, r.ellipsoid) << r.name;
            EXPECT_EQ(l.projection, r.projection) << r.name;
            EXPECT_EQ(l.zone, r.expectZone) << r.name;
        }
    }
    conv.layers.assign(1, TShpLayer{});
    conv.layers[0].ellipsoid = 1;
    conv.layers[0].projection = 1;
    conv.importXar = 1;
    // With the second argument false the combo choice is not applied to the layers: combo 1 would
    // have set projection 15, yet 1 stays. The output system is taken from the last argument
    // regardless, "WGS-84" giving 9 and "CK-42" giving 1.
    conv.ApplyInputChoice(true, false, 1, "37", "WGS-84");
    EXPECT_EQ(conv.importXar, 0);
    EXPECT_EQ(conv.layers[0].projection, 1);
    EXPECT_EQ(conv.outEllipsoid, 9);
    conv.ApplyInputChoice(false, false, 0, "", "CK-42");
    EXPECT_EQ(conv.outEllipsoid, 1);
}

TEST(ShapeLayers, ClassifyInputFilesSetsTheSettingsMode) {
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    conv.layerTable = "rivers=31410000/x*lakes=71111000/y*";
    struct Row {
        const char* name;
        QStringList files;
        std::vector<int> projections;
        int mode;
        bool unknown;
    };
    // The mode is -1 when no layer has a known projection, 2 when one is known and all names are
    // predefined, and 1 when one is known but some name is not predefined. The returned flag is
    // separate and says that at least one projection is unknown. Projection 0 counts as known.
    const Row rows[] = {
        {"all predefined, one known", {"/d/rivers.shp", "/d/lakes.shp"}, {0, -1}, 2, true},
        {"all predefined, none known", {"/d/rivers.shp"}, {-1}, -1, true},
        {"known, not predefined", {"/d/roads.shp", "/d/rivers.shp"}, {15, 0}, 1, false},
        {"unknown after known", {"/d/roads.shp", "/d/other.shp"}, {1, -1}, 1, true},
        {"none known", {"/d/roads.shp"}, {-1}, -1, true},
    };
    for (const Row& r : rows) {
        conv.layers.assign(std::size_t(r.files.size()), TShpLayer{});
        for (std::size_t j = 0; j < r.projections.size(); ++j) {
            conv.layers[j].projection = r.projections[j];
            // The ellipsoid is set even where the projection is -1, so the projection alone makes
            // such a layer unknown.
            conv.layers[j].ellipsoid = 9;
        }
        QStringList items;
        EXPECT_EQ(conv.ClassifyInputFiles(r.files, items), r.unknown) << r.name;
        EXPECT_EQ(conv.settingsMode, r.mode) << r.name;
        EXPECT_EQ(items.size(), r.files.size()) << r.name;
    }
    QStringList items;
    conv.layers.assign(2, TShpLayer{});
    conv.layers[0].ellipsoid = 9;
    conv.layers[0].projection = 15;
    conv.ClassifyInputFiles({"/d/rivers.shp", "/d/x.shp"}, items);
    // A file with a known system is listed with its ellipsoid and projection after the path, and
    // one without is listed by its path only. The call also rewrites the state of both layers, to
    // 2 and -1.
    EXPECT_EQ(items, (QStringList{"/d/rivers.shp -- WGS_84, UTM", "/d/x.shp"}));
    EXPECT_EQ(conv.layers[0].state, 2);
    EXPECT_EQ(conv.layers[1].state, -1);
}

TEST(ShapeLayers, SettingsEntryRoundTrip) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/s.ini";
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    conv.layers.assign(2, TShpLayer{});
    // "mainroads" comes first and must not be taken for "roads".
    conv.layers[0].fileName = dir.path() + "/mainroads.shp";
    conv.layers[1].fileName = dir.path() + "/roads.shp";
    conv.layers[1].ellipsoid = 9;
    conv.layers[1].projection = 15;
    conv.layers[1].zone = 7;
    conv.dbfFieldCount = 2;
    conv.dbfFieldNames = QStringList{"NAME", "WIDTH"};
    {
        // The block ends the life of this QSettings object, which writes its pending changes to
        // disk. The blocks below then open the finished file.
        QSettings s(ini, QSettings::IniFormat);
        s.beginWriteArray("MySettings");
        conv.objCode = "11111111";
        conv.xarLoc[0] = '1';
        conv.WriteSettingsEntry(s, 0, 0);
        conv.objCode = "31120000";
        conv.xarLoc[0] = '2';
        conv.dbfFields[0].code = 9;
        // Code 0 stands for a field without an attribute. No key is written for it, which the
        // check for attr_Shapefile_WIDTH below relies on.
        conv.dbfFields[1].code = 0;
        conv.maxHeight = "25,5";
        conv.WriteSettingsEntry(s, 1, 1);
        s.endArray();
    }
    {
        QSettings s(ini, QSettings::IniFormat);
        s.beginReadArray("MySettings");
        s.setArrayIndex(1);
        // The file holds the zone as the user knows it: the layer's 7 is written as 37, and
        // ReadSettingsSystems turns it back into 7 further down.
        EXPECT_EQ(s.value("zona_UTM").toInt(), 37);
        EXPECT_EQ(s.value("attr_Shapefile_NAME").toString(), "NAME=9");
        EXPECT_FALSE(s.contains("attr_Shapefile_WIDTH"));
        EXPECT_EQ(s.value("attr_Shapefile_Max_h").toString(), "Max_h=25,5");
        // The array has to be closed before the lookups, because QSettings resolves keys relative
        // to the group that is open and FindSettingsEntry names the array itself.
        s.endArray();
        EXPECT_EQ(conv.FindSettingsEntry(s, "roads"), 1);
        EXPECT_EQ(conv.FindSettingsEntry(s, "mainroads"), 0);
        EXPECT_EQ(conv.FindSettingsEntry(s, "oads"), -1);
    }
    // Settled back: codes, kind, height; code 0 stays 0.
    conv.objCode.clear();
    conv.maxHeight.clear();
    conv.dbfFields[0].code = conv.dbfFields[1].code = 0;
    // Everything SettleLayer should restore is first cleared or set to a wrong value, so the
    // checks cannot pass on what was left from writing.
    conv.xarLoc[0] = '9';
    QSettings s(ini, QSettings::IniFormat);
    ASSERT_EQ(conv.SettleLayer(1, &s), 0);
    EXPECT_EQ(conv.objCode, "31120000");
    EXPECT_EQ(conv.xarLoc[0], '2');
    EXPECT_EQ(conv.dbfFields[0].code, 9);
    EXPECT_EQ(conv.dbfFields[1].code, 0);
    EXPECT_EQ(conv.maxHeight, "25,5");
    // The zone comes back from "zona_UTM" when the input dialog reads the file.
    conv.layers[1] = TShpLayer{};
    conv.layers[1].fileName = dir.path() + "/roads.shp";
    conv.ReadSettingsSystems(ini, {dir.path() + "/mainroads.shp", dir.path() + "/roads.shp"});
    EXPECT_EQ(conv.layers[1].projection, 15);
    EXPECT_EQ(conv.layers[1].zone, 7);
    EXPECT_EQ(conv.layers[1].state, 1);
    // No entry: the layer has no settings.
    conv.layers[0].fileName = dir.path() + "/rails.shp";
    EXPECT_EQ(conv.SettleLayer(0, &s), -1);
    EXPECT_EQ(conv.SettleLayer(0, nullptr), -1);
}

TEST(ShapeLayers, PredefinedLayerSettlesFromNameTable) {
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    conv.layerTable = "rivers=31410000/width*";
    conv.layers.assign(1, TShpLayer{});
    conv.layers[0].fileName = "/d/rivers.shp";
    conv.dbfFieldCount = 3;
    // For a predefined layer the attribute codes come from the field names: "F_9" gives 9, "100"
    // gives 100, and "NAME", which holds no number, gives 0. No settings file is needed, hence the
    // null pointer.
    conv.dbfFieldNames = QStringList{"F_9", "100", "NAME"};
    ASSERT_EQ(conv.SettleLayer(0, nullptr), 0);
    EXPECT_EQ(conv.objCode, "31410000");
    EXPECT_EQ(conv.dbfFields[0].code, 9);
    EXPECT_EQ(conv.dbfFields[1].code, 100);
    EXPECT_EQ(conv.dbfFields[2].code, 0);
}

// A settings file whose array claims more entries than its bytes can hold: the lookups
// read what the file can hold and stop at once, and the user is told once per file.
TEST(ShapeLayers, SettingsCountBeyondTheFileIsRefused) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/s.ini";
    const QByteArray text =
        "[MySettings]\n1\\name_Shapefile=/d/roads.shp=31120000\n1\\tip_proj=0\nsize=200000000\n";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    QSettings s(ini, QSettings::IniFormat);
    // The limit is the file's size divided by the least number of bytes an entry can take. The
    // claimed 200000000 is far above it, so the count returned is this quotient.
    const int room = int(text.size() / shp_f20s::kMinSettingsEntryBytes);
    EXPECT_EQ(conv.SettingsEntryCount(s), room);
    EXPECT_EQ(conv.FindSettingsEntry(s, "roads"), 0);
    EXPECT_EQ(conv.FindSettingsEntry(s, "rivers"), -1);
    // SettingsEntryCount and both lookups have met the bad count by now, yet the list holds a
    // single message.
    EXPECT_EQ(
        prompter.Texts(TUserPrompter::Icon::Critical),
        QStringList{QString::fromUtf8("Файл настроек %1 поврежден: в нем не может быть 200000000 записей, "
                                      "читаются первые %2")
                        .arg(ini)
                        .arg(room)});
    // A count the file can hold is taken as it is.
    QSettings whole(ini, QSettings::IniFormat);
    // Passing the size 1 overwrites the stored count, and sync writes it to the file before the
    // count is read again.
    whole.beginWriteArray("MySettings", 1);
    whole.endArray();
    whole.sync();
    EXPECT_EQ(conv.SettingsEntryCount(whole), 1);
}

}  // namespace test_layers_cases

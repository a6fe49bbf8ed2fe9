// End to end: the demo layer through the menu command's run, and layers that ogr2ogr
// writes in WGS-84 UTM and in SK-42 Gauss-Kruger, converted into one set that the
// sheet loader opens with every object.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "demodata.h"
#include "import/shape/shp_dialogs.h"
#include "import/shape/shp_f20s.h"
#include "model/bytecodec.h"
#include "model/cobjcontainer.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tf20sobjrec.h"
#include "model/errortext.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/userfiles.h"
#include "shapetestsupport.h"
#include "support/scriptedprompter.h"

namespace test_endtoend_cases {

namespace {

// Names a new settings file and answers each layer settings dialog with a code item.
struct CodeAnswers : TShpDialogs {
    // Handed to the converter as settingsPath, so it decides where a new settings file is written.
    QString ini;
    // Answers are taken from the front, one for each layer that asks, so they must be queued in
    // the order the layers are listed.
    std::deque<QString> items;
    // Classifies the files first, because ApplyInputChoice needs to be told whether that step
    // offered anything. It accepts every input, so a run can only be stopped by the converter
    // itself.
    bool InputData(shp_f20s& c, const QStringList& files) override {
        QStringList list;
        const bool offered = c.ClassifyInputFiles(files, list);
        // A mode of 2 is kept together with whatever path goes with it; any other mode is replaced
        // by 1 with the test's own path.
        if (c.settingsMode != 2) {
            c.settingsMode = 1;
            c.settingsPath = ini;
        }
        c.ApplyInputChoice(false, offered, 0, "", "CK-42");
        return true;
    }
    // Prepares the layer as the real dialog would, then puts the next queued code item in and
    // returns 1 for an accepted dialog.
    int LayerSettings(shp_f20s& c, const QString& path) override {
        QStringList codes;
        QString kind;
        const int r = c.PrepareLayerSettings(path, codes, kind);
        // A nonzero result of the preparation is passed on and uses up no answer. With the queue
        // empty the 0 is returned as it is, and no code is set.
        if (r != 0 || items.empty()) return r;
        c.TakeCodeItem(items.front());
        items.pop_front();
        // The guard keeps a layer without attribute fields from being indexed at 0.
        if (c.dbfFieldCount > 0) c.dbfFields[0].code = 9;
        return 1;
    }
    QStringList errors;
    void ErrorMessage(const QString& text) override { errors << text; }
};

// Objects of a loaded sheet over all its planes.
int CountObjects(TF20Map& map) {
    int objects = 0;
    // Elements that are not object containers fail the cast and add nothing to the sum.
    for (int i = 0; i < map.Size(); ++i)
        if (auto* plane = dynamic_cast<CObjContainer*>(map.At(i))) objects += plane->Size();
    return objects;
}

// Loads the set the way the program does, from its passport, which is found from the records path
// through OutputCompanion. The checks are EXPECT because ASSERT can't be used in a function that
// returns a value; callers therefore test the pointer for null themselves.
std::unique_ptr<TF20Map> Open(const std::string& base, const std::string& ini, const QString& records) {
    TResFStore store(ini, base + "/tervan_options.ini");
    EXPECT_EQ(store.LoadMain(), 0);
    TLoadHost host;
    int result = 0;
    // The loader takes a byte string, so the name goes through the file system's encoding rather
    // than plain UTF-8.
    const std::string passport = QFile::encodeName(shp_f20s::OutputCompanion(records, 'p')).toStdString();
    std::unique_ptr<TF20Map> map(LoadSheet(host, passport, &store, result));
    EXPECT_EQ(result, 1);
    return map;
}

// gdaltransform of one point.
std::pair<double, double> Gdal(const QString& from, const QString& to, double x, double y) {
    // An independent reference for the converted coordinates: the point goes through standard
    // input and the first two numbers printed are the answer.
    QProcess p;
    p.start("gdaltransform", {"-s_srs", from, "-t_srs", to});
    p.waitForStarted();
    // The third number is a height of 150 m. Six decimals keep the text form far finer than the
    // 0.1 m compared later.
    p.write(QString("%1 %2 150\n").arg(x, 0, 'f', 6).arg(y, 0, 'f', 6).toLatin1());
    // Ends the tool's input. Without it gdaltransform would go on waiting for points and the wait
    // below would run into its 30 second limit.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    EXPECT_GE(parts.size(), 2);
    // With too little output the zero pair is returned instead of indexing past the list; the
    // check above has already marked the test as failed.
    return parts.size() < 2 ? std::pair<double, double>{0, 0}
                            : std::pair{parts[0].toDouble(), parts[1].toDouble()};
}

// The metric of object n of an output set.
std::vector<double> ObjectMetric(const QString& records, int n) {
    // Reads the files directly instead of through the loader. Records are 120 bytes each, and each
    // one gives the place of its coordinates in the metric file as a byte offset and a byte
    // length.
    const QByteArray recs = shapetest::ReadFile(records);
    const QByteArray metric = shapetest::ReadFile(shp_f20s::OutputCompanion(records, 'm'));
    std::vector<double> xy;
    // Record n needs (n + 1) * 120 bytes: for n = 1 the file must hold at least 240. A missing
    // record gives an empty vector, which the caller's size check catches.
    if ((n + 1) * 120 > recs.size()) return xy;
    TF20SObjRec r;
    r.FromBytes(reinterpret_cast<const unsigned char*>(recs.constData()) + n * 120);
    // The length is in bytes and each value is an 8-byte double, so a length of 16 gives two
    // values. The second condition stops at the end of the metric file if the record points past
    // it.
    for (uint32_t i = 0; i < r.MetricLength / 8 && r.MetricOffset + 8 * (i + 1) <= uint32_t(metric.size());
         ++i)
        xy.push_back(bytecodec::GetF64(reinterpret_cast<const unsigned char*>(metric.constData()) +
                                       r.MetricOffset + 8 * i));
    return xy;
}

// Joins all messages the prompter was shown, so a failed import prints its reason along with the
// assertion.
std::string Shown(const TScriptedPrompter& prompter) {
    QString t;
    for (const auto& s : prompter.shown) t += s.title + ": " + s.text + " | ";
    return t.toStdString();
}

}  // namespace

TEST(ShapeEndToEnd, DemoLayerThroughTheMenuCommand) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const DemoData demo = WriteDemoData(base);
    ASSERT_TRUE(demo.ok);
    const QString layer = dir.path() + "/Demo/Shape/roads.shp";
    // The layer is a valid Shapefile as shapelib reads it.
    ASSERT_EQ(shapetest::ShpDump(layer).size(), 3u);
    ASSERT_EQ(shapetest::DbfDump(dir.path() + "/Demo/Shape/roads.dbf").size(), 3u);

    TScriptedPrompter prompter;
    // The scripted prompter is given both answers before the run: the list of layers to open, then
    // the name to save the set under.
    prompter.nameLists.push_back({layer});
    const QString records = dir.path() + "/Demo/Shape/roads.s16";
    prompter.names.push_back(records);
    CodeAnswers dialogs;
    dialogs.ini = dir.path() + "/Demo/Shape/layers.ini";
    // One layer, so one item; the text has the form of a code, a colon and a name.
    dialogs.items.push_back(QString::fromUtf8("611000002: Автомобильная дорога"));
    const QString user = dir.path() + "/UnName/SetParam.ini";
    const TResFStore tech(demo.classifierIni, std::string());
    ASSERT_EQ(ImportShapefile(user, tech, &prompter, dialogs, TShpProgress{}), 0) << Shown(prompter);
    std::unique_ptr<TF20Map> map = Open(base, demo.classifierIni, records);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(CountObjects(*map), 4);  // three roads and the frame
}

TEST(ShapeEndToEnd, UtmAndGaussKrugerLayersMakeOneSet) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const DemoData demo = WriteDemoData(base);
    ASSERT_TRUE(demo.ok);
    const QString data = dir.path() + "/layers";
    QDir().mkpath(data);
    // GeoJSON coordinates are longitude first, then latitude, in degrees.
    const QString points = QString::fromUtf8(R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"Колодец 1"},"geometry":{"type":"Point","coordinates":[38.60,55.30]}},
{"type":"Feature","properties":{"NAME":"Колодец 2"},"geometry":{"type":"Point","coordinates":[38.70,55.35]}},
{"type":"Feature","properties":{"NAME":"Колодец 3"},"geometry":{"type":"Point","coordinates":[38.80,55.40]}}]})");
    const QString lines = QString::fromUtf8(R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"Река"},"geometry":{"type":"LineString","coordinates":[[38.55,55.28],[38.75,55.33],[38.85,55.42]]}},
{"type":"Feature","properties":{"NAME":"Ручей"},"geometry":{"type":"LineString","coordinates":[[38.65,55.31],[38.66,55.38]]}}]})");
    // EPSG:32637 is WGS 84 / UTM zone 37N and EPSG:28407 is Pulkovo 1942 / Gauss-Kruger zone 7.
    // Both have the central meridian 39 degrees, so the two layers cover the same area but differ
    // in datum, scale factor and false easting.
    const QString utm =
        shapetest::OgrLayer(data, "utm", points, {"-s_srs", "EPSG:4326", "-t_srs", "EPSG:32637"});
    const QString gk =
        shapetest::OgrLayer(data, "gk", lines, {"-s_srs", "EPSG:4326", "-t_srs", "EPSG:28407"});
    // Asks GDAL for the number of features, so the expected count doesn't come from the code under
    // test. The label is 15 characters long, hence at + 15; -1 stands for a label that was not
    // found.
    const auto featureCount = [](const QString& shp) {
        const QString info = QString::fromUtf8(shapetest::RunTool("ogrinfo", {"-so", "-al", shp}));
        const int at = info.indexOf("Feature Count: ");
        return at < 0 ? -1 : info.mid(at + 15).section('\n', 0, 0).toInt();
    };

    TScriptedPrompter prompter;
    // The order matters twice: the queued code items below follow it, and the metric check further
    // on expects the UTM points right after the first record.
    prompter.nameLists.push_back({utm, gk});
    const QString records = data + "/out.s16";
    prompter.names.push_back(records);
    CodeAnswers dialogs;
    dialogs.ini = data + "/layers.ini";
    dialogs.items = {QString::fromUtf8("314200001: Колодец"), QString::fromUtf8("311400002: Река")};
    const TResFStore tech(demo.classifierIni, std::string());
    ASSERT_EQ(ImportShapefile(dir.path() + "/UnName/SetParam.ini", tech, &prompter, dialogs, TShpProgress{}),
              0)
        << Shown(prompter);
    std::unique_ptr<TF20Map> map = Open(base, demo.classifierIni, records);
    ASSERT_NE(map, nullptr);
    // Three points and two lines plus one for the frame: 3 + 2 + 1 = 6.
    EXPECT_EQ(CountObjects(*map), featureCount(utm) + featureCount(gk) + 1);

    // The points sit where gdaltransform puts the UTM coordinates on SK-42 Gauss-Kruger
    // about 39 degrees (the project's datum parameters), in metres from the meridian.
    const QString sk42 =
        "+proj=tmerc +lat_0=0 +lon_0=39 +k=1 +x_0=0 +y_0=0 +ellps=krass "
        "+towgs84=23,-140.73,-80.9,0,0.35,0.82,-0.12 +no_defs";
    const auto dumped = shapetest::ShpDump(utm);
    ASSERT_EQ(dumped.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Cuts off the first and last character around the "x,y" text. A layer without points
        // gives an empty string, which splits into one part and is stopped by the size check.
        const QString pt = dumped[std::size_t(i)].points.value(0);
        const QStringList xy = pt.mid(1, pt.size() - 2).split(',');
        ASSERT_EQ(xy.size(), 2) << pt.toStdString();
        const auto expected = Gdal("EPSG:32637", sk42, xy[0].toDouble(), xy[1].toDouble());
        // Record 0 is not one of the points, so point i is looked up as record i + 1.
        const std::vector<double> metric = ObjectMetric(records, i + 1);
        ASSERT_EQ(metric.size(), 2u);
        EXPECT_NEAR(metric[0], expected.first, 0.1) << i;
        EXPECT_NEAR(metric[1], expected.second, 0.1) << i;
    }
}

// Whatever name the save dialog returns for the demo layer, in any of the set's four
// suffixes, with only the letter its filter appends, with none, or with the layer's
// own suffix, the whole set is written and opens as "Открыть карту..." opens it.
TEST(ShapeEndToEnd, AnyAnswerOfTheSaveDialogMakesAWholeSet) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const DemoData demo = WriteDemoData(base);
    ASSERT_TRUE(demo.ok);
    const QString folder = dir.path() + "/Demo/Shape";
    const QString layer = folder + "/roads.shp";
    const QByteArray shp = shapetest::ReadFile(layer);
    struct Case {
        const char* answer;
        // The passport the set must get. Digits in the answer are kept, so out.h06 leads to
        // out.p06; an answer without them gets 16.
        const char* passport;
    };
    const Case cases[] = {{"out.p06", "out.p06"},
                          {"out.h06", "out.p06"},
                          {"out", "out.p16"},
                          {"out.s", "out.p16"},
                          {"roads.shp", "roads.shp.p16"}};
    TResFStore store(demo.classifierIni, base + "/tervan_options.ini");
    ASSERT_EQ(store.LoadMain(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString out = dir.path() + "/out";
        // Files of the previous case would otherwise show up in the directory listing compared
        // below.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        TScriptedPrompter prompter;
        prompter.nameLists.push_back({layer});
        prompter.names.push_back(out + "/" + c.answer);
        CodeAnswers dialogs;
        // Kept outside the output folder, so that the listing holds nothing but the set.
        dialogs.ini = dir.path() + "/layers.ini";
        dialogs.items.push_back(QString::fromUtf8("611000002: Автомобильная дорога"));
        ASSERT_EQ(
            ImportShapefile(dir.path() + "/UnName/SetParam.ini", store, &prompter, dialogs, TShpProgress{}),
            0)
            << Shown(prompter);
        const QString passport = out + "/" + c.passport;
        // Dropping the last three characters leaves everything up to the letter: out.p06 splits
        // into "out." and "06", and the four names become out.h06, out.m06, out.p06 and out.s06.
        // The letters are in alphabetical order to match the listing sorted by name.
        const QString stem = passport.left(passport.size() - 3);
        const QString suffix = passport.right(2);
        QStringList expected;
        for (const char* letter : {"h", "m", "p", "s"})
            expected << QFileInfo(stem + letter + suffix).fileName();
        // Hidden files are listed too, so a leftover temporary file would fail the comparison.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        TLoadHost host;
        int result = 0;
        std::unique_ptr<TF20Map> map(
            LoadSheet(host, QFile::encodeName(passport).toStdString(), &store, result));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(CountObjects(*map), 4);  // three roads and the frame
    }
    EXPECT_EQ(shapetest::ReadFile(layer), shp) << "the layer itself is never written";
}

// A new settings file named as the passport of a region the program shows: the run is
// refused with the hold's reason and the file, the passport byte for byte and no set
// made; under a name of its own the settings file is written and the set made. Before,
// the settings class wrote its ini text over the passport.
TEST(ShapeEndToEnd, NewSettingsAreNotWrittenOverAFileAWindowShows) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const DemoData demo = WriteDemoData(base);
    ASSERT_TRUE(demo.ok);
    const QString passport = QString::fromStdString(demo.regionPassport);
    // The region as a load reads it: its passport held while it lives.
    FILE* rag = std::fopen(demo.regionPassport.c_str(), "rb");
    ASSERT_NE(rag, nullptr);
    TReg region(rag, nullptr, demo.regionPassport);
    std::fclose(rag);
    // The stream has just been closed, so the region's pointer to it is cleared while the region
    // itself lives on to the end of the test.
    region.PassportFile = nullptr;
    ASSERT_EQ(region.Result, 1);
    const QByteArray before = shapetest::ReadFile(passport);
    TResFStore store(demo.classifierIni, base + "/tervan_options.ini");
    ASSERT_EQ(store.LoadMain(), 0);
    const struct {
        const char* name;
        QString settings;
        bool refused;
    } rows[] = {
        {"the region's passport", passport, true},
        {"a settings file of its own", dir.path() + "/layers.ini", false},
    };
    // The region stays held in both rows, so the second one shows that the refusal depends on the
    // settings name and not on a region merely being open.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString out = dir.path() + "/out";
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        TScriptedPrompter prompter;
        prompter.nameLists.push_back({dir.path() + "/Demo/Shape/roads.shp"});
        prompter.names.push_back(out + "/roads.s16");
        CodeAnswers dialogs;
        dialogs.ini = row.settings;
        dialogs.items.push_back(QString::fromUtf8("611000002: Автомобильная дорога"));
        const int result =
            ImportShapefile(dir.path() + "/UnName/SetParam.ini", store, &prompter, dialogs, TShpProgress{});
        // Checked before the branch, since the passport must stay unchanged whether the run is
        // refused or not.
        EXPECT_EQ(shapetest::ReadFile(passport), before) << "the passport byte for byte";
        if (!row.refused) {
            EXPECT_EQ(result, 0) << Shown(prompter);
            EXPECT_TRUE(QFileInfo(row.settings).isFile());
            EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 4);
            continue;
        }
        EXPECT_EQ(result, -1);
        // Comparing with a list of one also proves that no second error was shown.
        EXPECT_EQ(prompter.Texts(TUserPrompter::Icon::Critical),
                  QStringList{ShownSetRefusalText(kErrMapHeldElsewhere, passport)})
            << Shown(prompter);
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no set made";
    }
}

}  // namespace test_endtoend_cases

// Whole import runs with scripted answers: the file choice, the input dialog and the
// layer settings dialogs answered from a script, every end state of a run with its
// boxes and protocol lines.

#include <QCheckBox>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "fixtures/classifierfixture.h"
#include "import/shape/shp_dialogs.h"
#include "import/shape/shp_f20s.h"
#include "import/shape/widgets/tshpqtdialogs.h"
#include "model/bytecodec.h"
#include "model/cobjcontainer.h"
#include "model/cp1251.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tf20sobjrec.h"
#include "model/tparammap.h"
#include "model/tresfstore.h"
#include "shapetestsupport.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_driver_cases {

using shapetest::OgrLayer;
using shapetest::ReadFile;
using shapetest::RunTool;
using shapetest::WriteFile;
using Icon = TUserPrompter::Icon;

namespace {

// Answers the import's own dialogs as a user would, through the converter's rules.
struct ScriptedShpDialogs : TShpDialogs {
    struct Input {
        bool accept = true;
        int mode = 1;  // 0 pick an existing settings file, 1 name a new one, -1 neither
        QString path;
        int combo = 0;
        QString zone;
        QString outEllipsoid = "CK-42";
        bool withoutAttributes = false;
    } input;
    struct Layer {
        bool accept = true;
        bool end = false;
        QString codeItem;
        std::vector<int> codes;
        QString maxHeight;
    };
    std::deque<Layer> layers;
    QStringList asked;
    int inputShown = 0;
    // The run's error messages, in order; also passed on to showError when set.
    QStringList errors;
    std::function<void(const QString&)> showError;

    bool InputData(shp_f20s& c, const QStringList& files) override {
        ++inputShown;
        QStringList items;
        const bool offered = c.ClassifyInputFiles(files, items);
        if (input.mode == 0 && c.settingsMode != 2) {
            c.settingsPath = input.path;
            c.settingsMode = 0;
            c.ReadSettingsSystems(input.path, files);
        } else if (input.mode == 1 && c.settingsMode != 2) {
            c.settingsPath = input.path;
            c.settingsMode = input.path.isEmpty() ? -1 : 1;
        }
        c.ApplyInputChoice(input.withoutAttributes, offered, input.combo, input.zone, input.outEllipsoid);
        return input.accept;
    }
    int LayerSettings(shp_f20s& c, const QString& path) override {
        QStringList items;
        QString kind;
        const int r = c.PrepareLayerSettings(path, items, kind);
        if (r != 0) return r;
        asked << QFileInfo(path).fileName();
        if (layers.empty()) return 0;
        const Layer a = layers.front();
        layers.pop_front();
        if (a.end) {
            c.dialogAnswer = -1;
            return 1;
        }
        if (!a.accept) return 0;
        c.maxHeight = a.maxHeight;
        for (std::size_t i = 0; i < a.codes.size(); ++i) c.dbfFields[i].code = uint16_t(a.codes[i]);
        c.TakeCodeItem(a.codeItem);
        return 1;
    }
    void ErrorMessage(const QString& text) override {
        errors << text;
        if (showError) showError(text);
    }
};

const char* const kRoads = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"Тверская","W":12},"geometry":{"type":"LineString","coordinates":[[37.60,55.75],[37.62,55.76],[37.64,55.77]]}},
{"type":"Feature","properties":{"NAME":"Арбат","W":8},"geometry":{"type":"LineString","coordinates":[[37.58,55.74],[37.59,55.75]]}}]})";
const char* const kRivers = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"F_9":"Москва"},"geometry":{"type":"LineString","coordinates":[[37.55,55.70],[37.65,55.72]]}}]})";
const char* const kWells = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"ID":1},"geometry":{"type":"MultiPoint","coordinates":[[37.61,55.74],[37.62,55.745]]}}]})";

struct ImportRun {
    QTemporaryDir dir;
    QString tables, data;
    TScriptedPrompter prompter;
    ScriptedShpDialogs dialogs;
    std::vector<std::pair<QString, int>> progress;  // what the bar was given
    std::unique_ptr<shp_f20s> conv = std::make_unique<shp_f20s>(&prompter);

    ImportRun() {
        tables = dir.path() + "/tables";
        data = dir.path() + "/data";
        QDir().mkpath(tables);
        QDir().mkpath(data);
        WriteFile(tables + "/KL_KODI.TXT",
                  QString::fromUtf8("511300001: Столб\n#311200002: Дорога\n314100002: Река\n#"
                                    "711110003: Озеро")
                      .toUtf8());
        WriteFile(tables + "/ATRIBUTI_F20S.TXT", QString::fromUtf8("9:Название/ 100:Ширина /").toUtf8());
        WriteFile(tables + "/SHP_F20S(height).TXT", "");
        WriteFile(tables + "/NAME_SLOI.TXT", "rivers=31410000/x*\n");
        conv->runDate = QDate(2016, 5, 3);
    }
    QString Layer(const char* name, const char* json) {
        return OgrLayer(data, name, QString::fromUtf8(json));
    }
    int Convert() {
        TShpProgress p;
        p.setFormat = [this](const QString& f) { progress.push_back({f, -1}); };
        p.setValue = [this](int v) { progress.push_back({QString(), v}); };
        return conv->Convert(dir.path(), tables, dialogs, p);
    }
    QString Protocol() const { return QString::fromUtf8(ReadFile(data + "/Report_Shape_file_F20S.txt")); }
    QString Ini() const { return dir.path() + "/layers.ini"; }
    int Entries() const {
        QSettings s(Ini(), QSettings::IniFormat);
        const int n = s.beginReadArray("MySettings");
        s.endArray();
        return n;
    }
    // The output set proposed and accepted under its default name.
    void AcceptOutput() { prompter.names.push_back(data + "/out.s16"); }
    // The run as the main window's "Импорт из Shape..." makes it: the tables named by
    // the technological ini file, the start folder by the user's settings file.
    int Menu() {
        const QString tech = dir.path() + "/tech.ini";
        WriteFile(tech, ("[KTI_SHP_F20S]\r\nSHP_PRIZN_XA=" + tables + "\r\n").toUtf8());
        const TResFStore store(QFile::encodeName(tech).toStdString(), std::string());
        return ImportShapefile(dir.path() + "/SetParam.ini", store, &prompter, dialogs, TShpProgress{});
    }
    // Objects in the output set, the frame included.
    int OutObjects() const { return int(ReadFile(data + "/out.s16").size() / 120) - 1; }
};

const QString kRule = "===============================================";

// The end box of a run that made the set out.s16: the plain success, which names the
// set's files, when `line` is empty, else the warning with the line under it.
void ExpectEndBox(ImportRun& run, const QString& line) {
    QString made = QString::fromUtf8("\n Преобразование завершено Сформирована цифровая модель местности формата F20S  ");
    for (const char* suffix : {".s16", ".m16", ".h16", ".p16"}) made += "\n" + run.data + "/out" + suffix;
    EXPECT_EQ(run.prompter.Texts(Icon::Information), line.isEmpty() ? QStringList{made} : QStringList());
    EXPECT_EQ(run.prompter.Texts(Icon::Warning), line.isEmpty() ? QStringList() : QStringList{made + "\n" + line});
}

// A shape file of no records made from a layer's: its header alone, announcing its
// 100 bytes (50 words, big-endian).
QByteArray HeaderAlone(const QString& shp) {
    QByteArray header = ReadFile(shp).left(100);
    header[24] = header[25] = header[26] = 0;
    header[27] = 50;
    return header;
}

}  // namespace

TEST(ShapeRun, NewSettingsFileConvertsAndWritesTheProtocol) {
    ImportRun run;
    const QString roads = run.Layer("roads", kRoads), rivers = run.Layer("rivers", kRivers),
                  wells = run.Layer("wells", kWells);
    run.prompter.nameLists.push_back({roads, rivers, wells});
    run.dialogs.input.path = run.Ini();
    run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, "300"});
    run.AcceptOutput();
    ASSERT_EQ(run.Convert(), 0);

    // Only the layer that is neither predefined nor of an unsupported type was asked.
    EXPECT_EQ(run.dialogs.asked, QStringList{"roads.shp"});
    EXPECT_EQ(run.Entries(), 1);
    QSettings s(run.Ini(), QSettings::IniFormat);
    s.beginReadArray("MySettings");
    s.setArrayIndex(0);
    EXPECT_EQ(s.value("name_Shapefile").toString(), QFileInfo(roads).absoluteFilePath() + "=31120000");
    EXPECT_EQ(s.value("xar_loc").toString(), "2");
    EXPECT_EQ(s.value("elipsoid").toInt(), 9);
    EXPECT_EQ(s.value("tip_proj").toInt(), 0);
    EXPECT_EQ(s.value("attr_Shapefile_NAME").toString(), "NAME=9");
    EXPECT_EQ(s.value("attr_Shapefile_Max_h").toString(), "Max_h=300");
    s.endArray();

    const QString protocol = run.Protocol();
    EXPECT_TRUE(protocol.startsWith("\r\n")) << protocol.toStdString();
    const QStringList lines = {
        QString::fromUtf8("      Протокол работы конвертора Shapefile_F20S\n"),
        QString::fromUtf8("\n    Входные данные(слои) в формате Shapefile:\n") + roads + "\n" + rivers +
            "\n" + wells,
        wells + QString::fromUtf8(" - шейпфайл содержит коды шейпов 8\n"),
        QString::fromUtf8("   Выходная цифровая модель в формате F20S:  \n") + run.data + "/out.s16\n",
        QString::fromUtf8("\n Преобразование завершено\n") + kRule + "\n"};
    for (const QString& line : lines)
        EXPECT_TRUE(protocol.contains(line)) << line.toStdString() << "\n---\n" << protocol.toStdString();
    EXPECT_TRUE(protocol.endsWith(kRule + "\n"));
    EXPECT_TRUE(ReadFile(run.data + "/Report_Shape_file_F20S.txt").startsWith("\r\n"));  // no byte-order mark
    // The multipoint wells are not in the model: no plain success.
    const QString wellsLeft = QString::fromUtf8(" Слой ") + wells +
                              QString::fromUtf8(
                                  " не прочитан: шейпы типа MultiPoint не преобразуются; ни одна его запись "
                                  "не вошла в модель");
    EXPECT_TRUE(protocol.contains(wellsLeft + "\n")) << protocol.toStdString();
    ExpectEndBox(run, wellsLeft);
    EXPECT_TRUE(run.prompter.Texts(Icon::Critical).isEmpty());
    ASSERT_FALSE(run.progress.empty());
    EXPECT_EQ(run.progress.front().first, QString::fromUtf8("Импорт из формата Shape... %p%"));
    EXPECT_TRUE(QFile::exists(run.data + "/out.p16"));
    EXPECT_TRUE(run.conv->layers.empty());

    // Two runs append two protocols to one file.
    run.conv = std::make_unique<shp_f20s>(&run.prompter);
    run.prompter.nameLists.push_back({roads, rivers});
    run.dialogs.input.mode = 0;
    run.AcceptOutput();
    ASSERT_EQ(run.Convert(), 0);
    // The layers found in the file are known: nothing is asked, no entry is added.
    EXPECT_EQ(run.dialogs.asked, QStringList{"roads.shp"});
    EXPECT_EQ(run.Entries(), 1);
    EXPECT_EQ(run.Protocol().count(QString::fromUtf8("Протокол работы конвертора")), 2);
}

TEST(ShapeRun, ExistingFileAsksOnlyForUnknownLayersAndSkipsLayersWithoutSettings) {
    ImportRun run;
    const QString roads = run.Layer("roads", kRoads);
    const QString mainroads = run.Layer("mainroads", kRoads);
    const QString tracks = run.Layer("tracks", kRoads);
    QFile::remove(run.data + "/tracks.prj");  // unknown: asked in the second pass
    const QString empty = run.data + "/empty.shp";
    WriteFile(empty, HeaderAlone(roads));
    {
        // An entry for "mainroads" only; "roads" must not take it.
        QSettings s(run.Ini(), QSettings::IniFormat);
        s.beginWriteArray("MySettings");
        s.setArrayIndex(0);
        s.setValue("name_Shapefile", mainroads + "=31120000");
        s.setValue("xar_loc", "2");
        s.setValue("elipsoid", 9);
        s.setValue("tip_proj", 0);
        s.endArray();
    }
    run.prompter.nameLists.push_back({mainroads, roads, tracks, empty});
    run.dialogs.input.mode = 0;
    run.dialogs.input.path = run.Ini();
    run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {}, ""});
    run.AcceptOutput();
    ASSERT_EQ(run.Convert(), 0);
    EXPECT_EQ(run.dialogs.asked, QStringList{"tracks.shp"});
    EXPECT_EQ(run.Entries(), 2);
    const QString protocol = run.Protocol();
    EXPECT_TRUE(
        protocol.contains(QString::fromUtf8("\n Преобразование завершено\n В файле настроек "
                                            "SettingObjs_shp_f20s.ini нет данных для слоя   roads\n")))
        << protocol.toStdString();
    EXPECT_FALSE(protocol.contains(QString::fromUtf8("нет данных для слоя   mainroads")));
    EXPECT_TRUE(protocol.contains(QString::fromUtf8(" Нет объектов в файле  ") + empty + "\n"));
}

TEST(ShapeRun, EndStates) {
    struct Case {
        const char* name;
        std::function<void(ImportRun&, const QString& layer)> prepare;
        int critical;         // critical boxes expected
        QString box;          // text of the last box (empty: none at all)
        QString protocolHas;  // a line the protocol must hold ("" no protocol check, "-" no protocol)
    };
    const QString finished = QString::fromUtf8("\n Преобразование завершено");
    const Case cases[] = {
        {"table missing", [](ImportRun& r, const QString&) { QFile::remove(r.tables + "/NAME_SLOI.TXT"); }, 0,
         QString::fromUtf8("Не открывается технологический файл "), "-"},
        {"no file chosen", [](ImportRun& r, const QString&) { r.prompter.nameLists.clear(); }, 0, "", "-"},
        {"input dialog not accepted", [](ImportRun& r, const QString&) { r.dialogs.input.accept = false; }, 0,
         "", QString::fromUtf8("Протокол работы")},
        {"no settings file", [](ImportRun& r, const QString&) { r.dialogs.input.path.clear(); }, 1,
         QString::fromUtf8("Не указан файл настроек."), ""},
        {"user ends the run in a new file",
         [](ImportRun& r, const QString&) {
             r.dialogs.layers.push_back({true, true, "", {}, ""});
         },
         0, "", QString::fromUtf8("Пограмма завершена оператором  \n\n Преобразование завершено\n") + kRule},
        {"user ends the run while completing",
         [](ImportRun& r, const QString& layer) {
             QFile::remove(QFileInfo(layer).absolutePath() + "/roads.prj");
             WriteFile(r.Ini(), "");
             r.dialogs.input.mode = 0;
             r.dialogs.layers.push_back({true, true, "", {}, ""});
         },
         0, "", QString::fromUtf8("Программа завершена\n\n Преобразование завершено\n") + kRule},
        {"settings file without entries",
         [](ImportRun& r, const QString&) {
             r.dialogs.layers.push_back({false, false, "", {}, ""});
         },
         1, QString::fromUtf8("Нет данных в файле настроек"),
         QString::fromUtf8("  Преобразование не выполнено")},
        {"output not created",
         [](ImportRun& r, const QString&) {
             r.dialogs.layers.push_back({true, false, "311200002: x", {}, ""});
             r.prompter.names.clear();
         },
         0, finished, finished + "\n" + kRule},
    };
    for (const Case& c : cases) {
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads);
        run.prompter.nameLists.push_back({roads});
        run.dialogs.input.path = run.Ini();
        run.AcceptOutput();
        c.prepare(run, roads);
        EXPECT_EQ(run.Convert(), -1) << c.name;
        EXPECT_EQ(run.prompter.Texts(Icon::Critical).size(), c.critical) << c.name;
        // Boxes other than choosers: the last one's text.
        QString last;
        for (const auto& s : run.prompter.shown)
            if (s.icon != Icon::Question) last = s.text;
        if (c.box.isEmpty()) {
            EXPECT_TRUE(last.isEmpty()) << c.name << ": " << last.toStdString();
        } else {
            EXPECT_TRUE(last.startsWith(c.box)) << c.name << ": " << last.toStdString();
        }
        if (c.protocolHas == "-") {
            EXPECT_FALSE(QFile::exists(run.data + "/Report_Shape_file_F20S.txt")) << c.name;
        } else if (!c.protocolHas.isEmpty()) {
            EXPECT_TRUE(run.Protocol().contains(c.protocolHas)) << c.name << "\n"
                                                                << run.Protocol().toStdString();
        }
        EXPECT_TRUE(run.conv->layers.empty()) << c.name;
    }
}

// A run that cannot find the map's extent shows why (in a box, or in the error
// message for a file that cannot be read) as well as in the protocol, and that refusal
// is its last word: no neutral "Преобразование завершено" box follows it. A layer that
// gives no point names itself and why (a shape type not converted, no record, null
// shapes alone), and the run is "не выполнено"; a shape file cut inside its header, a
// vertex beyond the layer's coordinate system are told as such.
TEST(ShapeRun, NoExtentShowsWhy) {
    const QString notDone = QString::fromUtf8("\n Преобразование не выполнено");
    const QString finished = QString::fromUtf8("\n Преобразование завершено");
    struct Case {
        const char* what;
        std::function<QString(ImportRun&)> layer;       // makes the layer
        std::function<QString(const QString&)> reason;  // shown, of the layer's path
        bool errorMessage;                              // shown in the error message, not a box
        QString end;                                    // of the protocol, before the rule line
    };
    const auto unread = [&](const char* why) {
        return [why, notDone](const QString& layer) {
            return QString::fromUtf8(" Слой %1 не прочитан: %2; ни одна его запись не вошла в модель")
                       .arg(layer, QString::fromUtf8(why)) +
                   notDone;
        };
    };
    const auto noObjects = [notDone](const QString& layer) {
        return QString::fromUtf8(" Нет объектов в файле  ") + layer + notDone;
    };
    const Case cases[] = {
        {"a shape type not converted", [](ImportRun& r) { return r.Layer("wells", kWells); },
         unread("шейпы типа MultiPoint не преобразуются"), false, notDone},
        {"no record",
         [](ImportRun& r) {
             const QString roads = r.Layer("roads", kRoads);
             WriteFile(roads, HeaderAlone(roads));
             return roads;
         },
         noObjects, false, notDone},
        {"null shapes alone",
         [](ImportRun& r) {
             return OgrLayer(r.data, "roads",
                             R"({"type":"FeatureCollection","features":[)"
                             R"({"type":"Feature","properties":{"NAME":"x"},"geometry":null}]})",
                             {"-nlt", "LINESTRING"});
         },
         noObjects, false, notDone},
        {"cut inside the header",
         [](ImportRun& r) {
             const QString roads = r.Layer("roads", kRoads);
             WriteFile(roads, ReadFile(roads).left(60));
             return roads;
         },
         [](const QString& layer) { return QString::fromUtf8(" Ошибка чтения файла ") + layer; }, true,
         finished},
        {"longitude beyond the sphere",
         [](ImportRun& r) {
             const QString roads = r.Layer("roads", kRoads);
             QByteArray bytes = ReadFile(roads);
             const double far = -1.67e35;
             std::memcpy(bytes.data() + 100 + 8 + 44 + 4, &far, 8);  // the first vertex's x
             WriteFile(roads, bytes);
             return roads;
         },
         [](const QString& layer) { return QString::fromUtf8(shp_f20s::kRangeError) + layer; }, false,
         finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRun run;
        const QString layer = c.layer(run);
        run.prompter.nameLists.push_back({layer});
        run.dialogs.input.path = run.Ini();
        // A settings file with an entry for the layer, so that the run reaches the extent.
        {
            QSettings s(run.Ini(), QSettings::IniFormat);
            s.beginWriteArray("MySettings");
            s.setArrayIndex(0);
            s.setValue("name_Shapefile", layer + "=31120000");
            s.setValue("elipsoid", 9);
            s.setValue("tip_proj", 0);
            s.endArray();
        }
        run.dialogs.input.mode = 0;
        EXPECT_EQ(run.Convert(), -1);
        const QString reason = c.reason(layer);
        const QStringList boxes = run.prompter.Texts(Icon::Critical);
        EXPECT_EQ(c.errorMessage ? run.dialogs.errors : boxes, QStringList{reason});
        EXPECT_TRUE((c.errorMessage ? boxes : run.dialogs.errors).isEmpty());
        const QString protocol = run.Protocol();
        EXPECT_EQ(protocol.count(reason), 1) << protocol.toStdString();
        EXPECT_TRUE(protocol.endsWith(c.end + "\n" + kRule + "\n")) << protocol.toStdString();
        EXPECT_FALSE(protocol.contains(QString::fromUtf8(shp_f20s::kOrientationError)));
        // Nothing after the refusal: every box shown was a critical one.
        for (const auto& s : run.prompter.shown)
            EXPECT_TRUE(s.icon == Icon::Critical || s.icon == Icon::Question) << s.text.toStdString();
        EXPECT_FALSE(QFile::exists(run.data + "/out.s16"));
    }
}

// The run's open, read and write errors go to the program's error message: no parent,
// not modal, so the run goes on behind it (offscreen an application-modal box would
// wait for ever). A layer without its dBASE file fails twice in one run, when its
// settings are prepared and when it is converted: the repeat waits behind the first,
// and once the user clears the message's own check box it is not shown again, in this
// run or the next.
TEST(ShapeRun, ErrorsGoToOneNonModalMessageWhoseRepeatsCanBeSuppressed) {
    TestApp();
    delete TShpQtDialogs::ErrorDialog(false);  // a fresh message, as at the program's start
    ImportRun run;
    const QString roads = run.Layer("roads", kRoads), tracks = run.Layer("tracks", kRoads);
    QFile::remove(run.data + "/tracks.dbf");
    const QString error = QString::fromUtf8(" Ошибка открытия файла ") + run.data + "/tracks.dbf";
    TShpQtDialogs qt;
    run.dialogs.showError = [&qt](const QString& text) { qt.ErrorMessage(text); };
    run.dialogs.input.path = run.Ini();
    run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
    run.prompter.nameLists.push_back({roads, tracks});
    run.AcceptOutput();
    ASSERT_EQ(run.Menu(), 0);
    EXPECT_EQ(run.dialogs.errors, QStringList({error, error}));
    EXPECT_EQ(run.prompter.Texts(Icon::Critical), QStringList()) << "no modal box for these errors";
    EXPECT_EQ(run.prompter.Texts(Icon::Warning).size(), 1) << "the run went on to its end, the layer missing";
    EXPECT_EQ(run.Protocol().count(error), 2);

    QErrorMessage* message = TShpQtDialogs::ErrorDialog(false);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->parent(), nullptr);
    EXPECT_FALSE(message->isModal());
    EXPECT_EQ(message->windowModality(), Qt::NonModal);
    EXPECT_EQ(message->windowTitle(), QStringLiteral("shp_f20s"));
    auto* text = message->findChild<QTextEdit*>();
    auto* again = message->findChild<QCheckBox*>();
    auto* ok = message->findChild<QPushButton*>();
    ASSERT_TRUE(text && again && ok);
    EXPECT_EQ(text->toPlainText(), error.trimmed());  // shown as rich text: the leading blank goes
    ASSERT_TRUE(again->isChecked());

    // OK with the check box left on: the repeat comes next.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(text->toPlainText(), error.trimmed());
    // The check box cleared: OK closes the message.
    QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(4, again->height() / 2));
    EXPECT_FALSE(again->isChecked());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(message->isVisible());

    // The next run meets the same error: the protocol has it, the message stays away.
    run.conv = std::make_unique<shp_f20s>(&run.prompter);
    run.dialogs.errors.clear();
    run.dialogs.input.mode = 0;
    run.prompter.nameLists.push_back({roads, tracks});
    run.AcceptOutput();
    ASSERT_EQ(run.Menu(), 0);
    EXPECT_EQ(run.dialogs.errors, QStringList({error}));
    EXPECT_EQ(run.Protocol().count(error), 3);
    EXPECT_EQ(TShpQtDialogs::ErrorDialog(false), message);
    EXPECT_FALSE(message->isVisible());
    delete message;
}

// A layer the settings stage cannot read. Completing an existing settings file, the
// protocol names it with the shape-type line (its type unknown: 0, never that of the
// layer asked before it); writing a new settings file passes over it without a line.
TEST(ShapeRun, UnreadableLayerInTheSettingsStage) {
    struct Case {
        const char* name;
        int mode;  // of the input dialog: 0 an existing settings file, 1 a new one
        bool line;
    };
    const Case cases[] = {{"existing settings file", 0, true}, {"new settings file", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads), tracks = run.Layer("tracks", kRoads);
        // Neither system is known, so both layers are asked about; tracks cannot be read.
        for (const char* name : {"/roads.prj", "/tracks.prj", "/tracks.dbf"}) QFile::remove(run.data + name);
        run.dialogs.input.mode = c.mode;
        run.dialogs.input.path = run.Ini();
        run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        run.prompter.nameLists.push_back({roads, tracks});
        run.AcceptOutput();
        ASSERT_EQ(run.Menu(), 0);
        EXPECT_EQ(run.dialogs.asked, QStringList{"roads.shp"});
        const QString protocol = run.Protocol();
        const QString line = tracks + QString::fromUtf8(" - шейпфайл содержит коды шейпов ");
        EXPECT_EQ(protocol.contains(line + "0\n"), c.line) << protocol.toStdString();
        EXPECT_EQ(protocol.count(line), c.line ? 1 : 0);
        EXPECT_EQ(run.OutObjects(), 3) << "the two roads and the frame";
    }
}

// A damaged layer converts what its records give, and the end box and the protocol say
// how much of it was read: the records read of those its dBASE file holds, the file's
// length against its header's, records of a type not converted. A whole layer ends
// with the plain success box; a layer that gives no object makes no set, and the run
// ends with the reason and "Преобразование не выполнено".
TEST(ShapeRun, DamagedLayerIsNoPlainSuccess) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;  // of the shape file
        QString tells;                            // behind the layer's path; empty: whole
        int objects;                              // in the output, the frame included; 0: none made
    };
    const auto cut = [](QByteArray& b) { b.truncate(100 + 4 * 28); };
    const auto flip = [](QByteArray& b) { b[100 + 9 * 28 + 8] = char(b[100 + 9 * 28 + 8] ^ 0x10); };
    const Case cases[] = {
        {"whole", [](QByteArray&) {}, QString(), 26},
        {"cut on a record boundary", cut,
         QString::fromUtf8(
             " прочитан не полностью: прочитано записей 4 из 25 по файлу dBASE; длина файла 212 "
             "байт, по заголовку 800 байт"),
         5},
        {"a record's shape type flipped", flip,
         QString::fromUtf8(" прочитан не полностью: прочитано записей 24 из 25 по файлу dBASE; длина файла "
                           "800 байт, по заголовку 800 байт; пропущено записей неизвестного типа: 1"),
         25},
        {"the header's shape type a line's over points", [](QByteArray& b) { b[32] = 3; },
         QString::fromUtf8(
             ": записей, тип шейпа которых отличается от типа PolyLine в заголовке файла, пропущено: 25"),
         0},
    };
    QString json = R"({"type":"FeatureCollection","features":[)";
    for (int i = 0; i < 25; ++i)
        json +=
            QString(
                R"(%1{"type":"Feature","properties":{"N":%2},"geometry":{"type":"Point","coordinates":[%3,%4]}})")
                .arg(i == 0 ? "" : ",")
                .arg(i)
                .arg(37.60 + 0.001 * i, 0, 'f', 3)
                .arg(55.75 + 0.001 * i, 0, 'f', 3);
    json += "]}";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        const QString posts = OgrLayer(run.data, "posts", json);
        QByteArray bytes = ReadFile(posts);
        ASSERT_EQ(bytes.size(), 800);
        c.damage(bytes);
        WriteFile(posts, bytes);
        run.dialogs.input.path = run.Ini();
        run.dialogs.layers.push_back({true, false, QString::fromUtf8("511300001: Столб"), {9}, ""});
        run.prompter.nameLists.push_back({posts});
        run.AcceptOutput();
        const QString line = c.tells.isEmpty() ? QString() : QString::fromUtf8(" Слой ") + posts + c.tells;
        if (c.objects == 0) {
            const QString text = line + QString::fromUtf8("\n Преобразование не выполнено");
            EXPECT_EQ(run.Menu(), -1);
            EXPECT_EQ(run.prompter.Texts(Icon::Critical), QStringList{text});
            EXPECT_EQ(run.prompter.Texts(Icon::Warning) + run.prompter.Texts(Icon::Information),
                      QStringList());
            EXPECT_TRUE(run.Protocol().endsWith(
                line + QString::fromUtf8("\n\n Преобразование не выполнено\n") + kRule + "\n"))
                << run.Protocol().toStdString();
            EXPECT_FALSE(QFileInfo::exists(run.data + "/out.s16"));
            continue;
        }
        ASSERT_EQ(run.Menu(), 0);
        EXPECT_EQ(run.OutObjects(), c.objects);
        ExpectEndBox(run, line);
        const QString protocol = run.Protocol();
        if (c.tells.isEmpty()) {
            EXPECT_FALSE(protocol.contains(QString::fromUtf8("прочитан не полностью")))
                << protocol.toStdString();
        } else {
            EXPECT_TRUE(protocol.contains(line + "\n\n Преобразование завершено\n" + kRule + "\n"))
                << protocol.toStdString();
        }
    }
}

// A layer whose files cannot be opened or read is left out of the model, with its error
// at the settings stage and again in the layer loop: the end box and the protocol name
// it as missing, so the run is no plain success.
TEST(ShapeRun, UnreadLayerIsNoPlainSuccess) {
    struct Case {
        const char* name;
        const char* file;  // of the second layer
        int keep;          // bytes kept of it; -1: the file is removed
        const char* error;
    };
    const Case cases[] = {
        {"dBASE file missing", "tracks.dbf", -1, " Ошибка открытия файла "},
        {"dBASE file cut inside its header", "tracks.dbf", 20, " Ошибка чтения файла "},
        {"dBASE file cut inside its field descriptors", "tracks.dbf", 40, " Ошибка чтения файла "},
        {"index file missing", "tracks.shx", -1, " Ошибка открытия файла "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads), tracks = run.Layer("tracks", kRoads);
        const QString damaged = run.data + "/" + c.file;
        if (c.keep < 0) {
            ASSERT_TRUE(QFile::remove(damaged));
        } else {
            QByteArray bytes = ReadFile(damaged);
            ASSERT_GT(bytes.size(), c.keep);
            bytes.truncate(c.keep);
            WriteFile(damaged, bytes);
        }
        run.dialogs.input.path = run.Ini();
        run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        run.prompter.nameLists.push_back({roads, tracks});
        run.AcceptOutput();
        ASSERT_EQ(run.Menu(), 0);
        const QString error = QString::fromUtf8(c.error) + damaged;
        EXPECT_EQ(run.dialogs.errors, QStringList({error, error}));
        EXPECT_EQ(run.OutObjects(), 3) << "the two roads and the frame";
        const QString unread = QString::fromUtf8(" Слой ") + tracks +
                               QString::fromUtf8(" не прочитан: ни одна его запись не вошла в модель");
        ExpectEndBox(run, unread);
        const QString protocol = run.Protocol();
        EXPECT_TRUE(
            protocol.contains(error + "\n" + unread + "\n\n Преобразование завершено\n" + kRule + "\n"))
            << protocol.toStdString();
    }
}

// A layer left out of the model, or read only in part, whatever the cause, ends the run
// with the warning box and a protocol line naming the layer and why; a layer that is
// really empty (its header announces no records) is no loss. The second layer of a run
// over two roads:
TEST(ShapeRun, SkippedOrCutLayerIsNoPlainSuccess) {
    struct Case {
        const char* name;
        // Makes the second layer (or changes the one given) and the run's answers; its path.
        std::function<QString(ImportRun&, const QString& tracks)> prepare;
        // The line behind the layer's path, given the run and the length the layer's
        // header announces; none: a plain success.
        std::function<QString(const ImportRun&, qint64 announced)> tells;
        int objects;  // in the output, the frame included
        QStringList critical;
    };
    const auto cut = [](qint64 keep) {
        return [keep](ImportRun&, const QString& tracks) {
            WriteFile(tracks, ReadFile(tracks).left(int(keep)));
            return tracks;
        };
    };
    const auto shortfall = [](int read) {
        return [read](const ImportRun&, qint64 announced) {
            return QString::fromUtf8(" прочитан не полностью: прочитано записей %1 из 2 по файлу dBASE; длина "
                                     "файла %2 байт, по заголовку %3 байт")
                .arg(read)
                .arg(read == 0 ? 100 : 100 + 104 + 20)
                .arg(announced);
        };
    };
    const auto unread = [](const QString& why) {
        return QString::fromUtf8(" не прочитан: ") + why + QString::fromUtf8("; ни одна его запись не вошла в модель");
    };
    const auto because = [&](const char* why) {
        return [why, unread](const ImportRun&, qint64) { return unread(QString::fromUtf8(why)); };
    };
    const Case cases[] = {
        {"whole", [](ImportRun&, const QString& t) { return t; }, {}, 5, {}},
        {"empty: its header announces no records",
         [](ImportRun&, const QString& t) {
             WriteFile(t, HeaderAlone(t));
             return t;
         },
         {},
         3,
         {}},
        {"cut to its header", cut(100), shortfall(0), 3, {}},
        // The first road's record: 8 bytes of record header, 44 of type, box and counts,
        // a part start and three points.
        {"cut inside its second record", cut(100 + 104 + 20), shortfall(1), 4, {}},
        {"coordinate system without a transform",
         [](ImportRun& r, const QString&) {
             // UTM coordinates on the Krassowsky spheroid: SK-42 has no UTM row.
             const QString t = OgrLayer(r.data, "utm", QString::fromUtf8(kRoads), {"-t_srs", "EPSG:32637"});
             QByteArray prj = ReadFile(r.data + "/utm.prj");
             EXPECT_TRUE(prj.contains("SPHEROID[\"WGS_1984\"")) << prj.data();
             prj.replace("SPHEROID[\"WGS_1984\"", "SPHEROID[\"Krassowsky_1940\"");
             WriteFile(r.data + "/utm.prj", prj);
             return t;
         },
         because("система координат шейпфайла не обрабатывается"),
         3,
         {QString::fromUtf8(" Система координат шейпфайла не обрабатывается ")}},
        {"no entry in the settings file",
         [](ImportRun& r, const QString& t) {
             r.dialogs.layers.back().accept = false;
             return t;
         },
         [unread](const ImportRun& r, qint64) {
             return unread(QString::fromUtf8("в файле настроек %1 нет данных для слоя").arg(r.Ini()));
         },
         3,
         {}},
        {"a shape type the converter does not take",
         [](ImportRun& r, const QString&) { return r.Layer("wells", kWells); },
         because("шейпы типа MultiPoint не преобразуются"),
         3,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads);
        for (int i = 0; i < 2; ++i)
            run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        const QString tracks = run.Layer("tracks", kRoads);
        const qint64 announced = ReadFile(tracks).size();
        const QString second = c.prepare(run, tracks);
        run.dialogs.input.path = run.Ini();
        run.prompter.nameLists.push_back({roads, second});
        run.AcceptOutput();
        EXPECT_EQ(run.Menu(), 0);
        EXPECT_EQ(run.OutObjects(), c.objects);
        const QString line = c.tells ? QString::fromUtf8(" Слой ") + second + c.tells(run, announced) : QString();
        ExpectEndBox(run, line);
        QStringList critical;
        for (const QString& text : c.critical) critical << text + second;
        EXPECT_EQ(run.prompter.Texts(Icon::Critical), critical);
        const QString protocol = run.Protocol();
        if (!line.isEmpty())
            EXPECT_TRUE(protocol.contains(line + "\n")) << protocol.toStdString();
        EXPECT_TRUE(protocol.endsWith(QString::fromUtf8("\n Преобразование завершено\n") + kRule + "\n"));
    }
}

// The text of a layer read in a code page guessed (its code page file names none the
// converter reads), or not in the code page named (Windows-1251 names under "UTF-8"),
// was stored garbled or as '?': the run ends with the warning box and a protocol line
// naming the layer and its code page file, as for a layer cut. A code page read is a
// plain success, and so is any code page file when no attributes are imported. The
// second layer of a run over two roads:
TEST(ShapeRun, TextNotReadInItsCodePageIsNoPlainSuccess) {
    struct Case {
        const char* name;
        const char* encoding;  // ogr2ogr's
        const char* cpg;       // null: as ogr2ogr wrote it
        bool withoutAttributes;
        // The line behind the layer's path, given the code page file's path; none: a
        // plain success.
        std::function<QString(const QString& cpg)> tells;
        const char* stored;  // the second road's semantics as the set holds it
    };
    const auto unknown = [](const char* name, const char* readIn) {
        return [name, readIn](const QString& cpg) {
            return QString::fromUtf8(": кодировка \"%1\" файла %2 неизвестна; текст прочитан в кодировке %3")
                .arg(QString::fromUtf8(name), cpg, QString::fromLatin1(readIn));
        };
    };
    const Case cases[] = {
        {"KOI8-R as ogr2ogr writes it", "KOI8-R", nullptr, false, {}, "9:Арбат/"},
        {"ISO 8859-5 as ArcGIS names it", "ISO-8859-5", "88595", false, {}, "9:Арбат/"},
        {"a code page file naming none", "CP1251", "UTF-9", false, unknown("UTF-9", "Windows-1251"),
         "9:Арбат/"},
        {"an empty code page file", "CP1251", "", false, unknown("", "Windows-1251"), "9:Арбат/"},
        {"a code page file naming none, no attributes imported", "CP1251", "UTF-9", true, {}, nullptr},
        {"UTF-8 named over Windows-1251 text", "CP1251", "UTF-8", false,
         [](const QString& cpg) {
             return QString::fromUtf8(
                        ": текст не в кодировке UTF-8 файла %1; знаков, которые в ней не читаются, "
                        "заменено на \"?\": 13")
                 .arg(cpg);
         },
         "9:\?\?\?\?\?/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads);
        for (int i = 0; i < 2; ++i)
            run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        const QString tracks = OgrLayer(run.data, "tracks", QString::fromUtf8(kRoads),
                                        {"-lco", QString("ENCODING=") + c.encoding});
        const QString cpg = run.data + "/tracks.cpg";
        if (c.cpg != nullptr) WriteFile(cpg, c.cpg);
        run.dialogs.input.path = run.Ini();
        run.dialogs.input.withoutAttributes = c.withoutAttributes;
        run.prompter.nameLists.push_back({roads, tracks});
        run.AcceptOutput();
        EXPECT_EQ(run.Menu(), 0);
        EXPECT_EQ(run.OutObjects(), 5);
        const QString line = c.tells ? QString::fromUtf8(" Слой ") + tracks + c.tells(cpg) : QString();
        ExpectEndBox(run, line);
        const QString protocol = run.Protocol();
        if (!line.isEmpty()) EXPECT_TRUE(protocol.contains(line + "\n")) << protocol.toStdString();
        if (c.stored != nullptr) {
            const QByteArray sem = ReadFile(run.data + "/out.h16");
            EXPECT_TRUE(sem.contains(QByteArray::fromStdString(Cp1251(c.stored)))) << sem.toStdString();
        }
    }
}

// Records marked deleted in a layer's dBASE table are left out of the set, and their
// shapes out of its extent: a road far away, or beyond any coordinates, deleted from a
// layer of two roads gives the set of the two, in the sheet of the two, with the plain
// success and a protocol line counting what was left out.
TEST(ShapeRun, RecordsDeletedFromTheTableAreLeftOutOfTheSetAndItsSheet) {
    const char* const twoRoads = kRoads;
    const auto withThird = [](const char* coordinates) {
        QString json = QString::fromUtf8(kRoads);
        json.chop(2);  // "]}"
        return json + QString::fromUtf8(R"(,
{"type":"Feature","properties":{"NAME":"Дальняя","W":4},"geometry":{"type":"LineString","coordinates":)") +
               coordinates + "}}]}";
    };
    // The sheet, scale and objects of the two roads alone.
    ImportRun alone;
    alone.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
    alone.dialogs.input.path = alone.Ini();
    alone.prompter.nameLists.push_back({alone.Layer("roads", twoRoads)});
    alone.AcceptOutput();
    ASSERT_EQ(alone.Convert(), 0);
    ASSERT_EQ(alone.OutObjects(), 3);
    const QByteArray sheet(alone.conv->sheetName);
    const int scale = alone.conv->mapScale;

    struct Case {
        const char* name;
        const char* third;  // the third road's coordinates
        bool deleted;
    };
    const Case cases[] = {
        {"far away, deleted", "[[38.4,55.9],[38.5,56.0]]", true},
        {"beyond any coordinates, deleted", "[[1e35,55.9],[38.5,56.0]]", true},
        {"far away, not deleted: the sheet widens", "[[38.4,55.9],[38.5,56.0]]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        const QString roads = OgrLayer(run.data, "roads", withThird(c.third));
        if (c.deleted) shapetest::MarkDeleted(run.data + "/roads.dbf", {2});
        run.dialogs.input.path = run.Ini();
        run.prompter.nameLists.push_back({roads});
        run.AcceptOutput();
        ASSERT_EQ(run.Convert(), 0);
        ExpectEndBox(run, QString());
        EXPECT_EQ(run.prompter.Texts(Icon::Critical), QStringList());
        const QByteArray sem = ReadFile(run.data + "/out.h16");
        EXPECT_EQ(sem.contains(QByteArray::fromStdString(Cp1251("9:Дальняя/"))), !c.deleted);
        EXPECT_EQ(run.OutObjects(), c.deleted ? 3 : 4);
        EXPECT_EQ(QByteArray(run.conv->sheetName) == sheet && run.conv->mapScale == scale, c.deleted)
            << run.conv->sheetName << " 1:" << run.conv->mapScale;
        const QString deletedLine =
            QString::fromUtf8(" Слой ") + roads +
            QString::fromUtf8(": записей, помеченных в файле dBASE как удаленные, пропущено: 1\n");
        EXPECT_EQ(run.Protocol().contains(deletedLine), c.deleted) << run.Protocol().toStdString();
    }
}

TEST(ShapeRun, AllPredefinedLayersNeedNoSettingsFile) {
    ImportRun run;
    const QString rivers = run.Layer("rivers", kRivers);
    run.prompter.nameLists.push_back({rivers});
    run.dialogs.input.mode = -1;
    run.AcceptOutput();
    ASSERT_EQ(run.Convert(), 0);
    EXPECT_TRUE(run.dialogs.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(run.Ini()));
}

// Every object carries the kind of its layer, whatever layers the run converted before
// it: a predefined layer names no kind of its own and takes its shape type's (points
// '1', lines '2', areas '3'), as does a settings entry without one; a caption layer's
// rectangles are '4', inner contours 'W', and a record's XAR_LOC holds for that record
// only. Runs over the same layers in different orders; the kinds read back from the set.
TEST(ShapeRun, ObjectsTakeTheKindOfTheirLayerWhateverCameBefore) {
    struct Layer {
        const char* json;
        QString codeKinds;  // "code*kind" of its objects, in order
    };
    const std::map<QString, Layer> layers = {
        {"posts",
         {R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"ID":1},"geometry":{"type":"Point","coordinates":[37.61,55.74]}},
{"type":"Feature","properties":{"ID":2},"geometry":{"type":"Point","coordinates":[37.62,55.745]}}]})",
          "51130000*1 51130000*1"}},
        {"rivers", {kRivers, "31410000*2"}},
        {"lakes",
         {R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"ID":1},"geometry":
{"type":"Polygon","coordinates":[[[37.60,55.74],[37.66,55.74],[37.66,55.78],[37.60,55.78],[37.60,55.74]],
[[37.62,55.75],[37.64,55.75],[37.64,55.77],[37.62,55.77],[37.62,55.75]]]}}]})",
          "71111000*3 71111000*W"}},
        {"names",
         {R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"F_9":"Москва"},"geometry":{"type":"Point","coordinates":[37.63,55.76]}}]})",
          "91100000*4"}},
        // Its settings entry says lines; its last record says 'U' for itself.
        {"roads",
         {R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"XAR_LOC":"2"},"geometry":{"type":"LineString","coordinates":[[37.60,55.75],[37.62,55.76]]}},
{"type":"Feature","properties":{"XAR_LOC":"U"},"geometry":{"type":"LineString","coordinates":[[37.58,55.74],[37.59,55.75]]}}]})",
          "31120000*2 31120000*U"}},
        // Its settings entry names no kind.
        {"fields",
         {R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"ID":1},"geometry":
{"type":"Polygon","coordinates":[[[37.65,55.70],[37.66,55.70],[37.66,55.71],[37.65,55.70]]]}}]})",
          "72100000*3"}},
    };
    const std::vector<QStringList> runs = {
        {"rivers"},
        {"names", "rivers"},
        {"lakes", "posts"},
        {"roads", "rivers"},
        {"posts", "lakes", "fields"},
        {"roads", "lakes", "names", "posts", "fields", "rivers"},
        {"rivers", "names", "fields", "lakes", "roads", "posts"},
    };
    ImportRun run;
    WriteFile(run.tables + "/NAME_SLOI.TXT",
              QString::fromUtf8("posts=51130000/Столбы*\nrivers=31410000/Реки*\nlakes=71111000/Озёра*\n"
                                "names=91100000/Подписи*\n")
                  .toUtf8());
    std::map<QString, QString> paths;
    for (const auto& [name, layer] : layers) paths[name] = run.Layer(name.toUtf8().constData(), layer.json);
    {
        QSettings s(run.Ini(), QSettings::IniFormat);
        s.beginWriteArray("MySettings");
        s.setArrayIndex(0);
        s.setValue("name_Shapefile", paths["roads"] + "=31120000");
        s.setValue("xar_loc", "2");
        s.setValue("elipsoid", 9);
        s.setValue("tip_proj", 0);
        s.setArrayIndex(1);
        s.setValue("name_Shapefile", paths["fields"] + "=72100000");
        s.setValue("elipsoid", 9);
        s.setValue("tip_proj", 0);
        s.endArray();
    }
    run.dialogs.input.mode = 0;
    run.dialogs.input.path = run.Ini();
    for (const QStringList& order : runs) {
        SCOPED_TRACE(order.join(", ").toStdString());
        run.conv = std::make_unique<shp_f20s>(&run.prompter);
        QStringList files, expected;
        for (const QString& name : order) {
            files << paths[name];
            expected << layers.at(name).codeKinds.split(' ');
        }
        run.prompter.nameLists.push_back(files);
        run.AcceptOutput();
        ASSERT_EQ(run.Convert(), 0);
        EXPECT_TRUE(run.dialogs.asked.isEmpty());
        const QByteArray bytes = ReadFile(run.data + "/out.s16");
        QStringList written;
        for (int n = 1; (n + 1) * 120 <= bytes.size(); ++n) {
            TF20SObjRec r;
            r.FromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()) + n * 120);
            if (r.Code != 14000000) written << QString::number(r.Code) + "*" + QChar::fromLatin1(r.Kind);
        }
        EXPECT_EQ(written.join(" ").toStdString(), expected.join(" ").toStdString());
    }
}

TEST(ShapeRun, MenuCommandRemembersTheFolder) {
    ImportRun run;
    const QString rivers = run.Layer("rivers", kRivers);
    const QString user = run.dir.path() + "/SetParam.ini";
    const QString tech = run.dir.path() + "/tech.ini";
    WriteFile(tech, ("[KTI_SHP_F20S]\r\nSHP_PRIZN_XA=" + run.tables + "\r\n").toUtf8());
    run.dialogs.input.mode = -1;
    TShpProgress none;
    const TResFStore store(QFile::encodeName(tech).toStdString(), std::string());
    // Cancelling the file choice leaves the key alone.
    EXPECT_EQ(ImportShapefile(user, store, &run.prompter, run.dialogs, none), -1);
    EXPECT_FALSE(QSettings(user, QSettings::IniFormat).contains("NameDirShape"));
    run.prompter.nameLists.push_back({rivers});
    run.AcceptOutput();
    EXPECT_EQ(ImportShapefile(user, store, &run.prompter, run.dialogs, none), 0);
    EXPECT_EQ(QSettings(user, QSettings::IniFormat).value("NameDirShape").toString(), run.data);
}

// A table whose header disagrees with its field table would put every value under
// another field or record, and one of more fields than the converter holds would lose
// some: the layer is refused with the read error naming its table, and the end box and
// the protocol name it and why. Behind a road layer, the run makes the set, whose values
// of the roads are there once each, and warns; alone, the layer leaves the settings file
// without an entry, and the run ends with the layer and why, not with a settings file
// that holds nothing.
TEST(ShapeRun, RefusedTableIsToldWithItsReason) {
    // The roads' table: NAME (80 bytes) and W, a header of 32 + 2 x 32 + 1 bytes.
    const auto patch = [](std::function<void(unsigned char*)> change) {
        return [change](const QString& table) {
            QByteArray bytes = ReadFile(table);
            ASSERT_EQ(bytecodec::GetU16(reinterpret_cast<const unsigned char*>(bytes.constData()) + 8), 97);
            change(reinterpret_cast<unsigned char*>(bytes.data()));
            WriteFile(table, bytes);
        };
    };
    // The roads' table in place of one of 151 fields, over the same two records.
    const auto wide = [](const QString& table) {
        QString json = R"({"type":"FeatureCollection","features":[)";
        for (int k = 0; k < 2; ++k) {
            QStringList props;
            for (int i = 0; i < 151; ++i) props << QString("\"F%1\":%2").arg(i).arg(k);
            json += QString(k == 0 ? "" : ",") + R"({"type":"Feature","properties":{)" + props.join(',') +
                    R"(},"geometry":{"type":"LineString","coordinates":[[37.6,55.75],[37.62,55.76]]}})";
        }
        QTemporaryDir dir;
        OgrLayer(dir.path(), "wide", json + "]}");
        QFile::remove(table);
        ASSERT_TRUE(QFile::copy(dir.path() + "/wide.dbf", table));
    };
    const QString disagrees =
        QString::fromUtf8("заголовок файла dBASE %1 не согласуется с описаниями его полей; ");
    const struct Case {
        const char* name;
        std::function<void(const QString& table)> damage;
        QString reason;  // in the layer's line, "%1" the table's path
        bool alone;      // the layer is the run's only one
    } cases[] = {
        {"its header length 32 bytes short",
         patch([](unsigned char* b) { bytecodec::PutU16(b + 8, 97 - 32); }), disagrees, false},
        {"its record shorter than its fields", patch([](unsigned char* b) { b[10] -= 1; }), disagrees, false},
        {"its descriptors not ended", patch([](unsigned char* b) { b[96] = ' '; }), disagrees, false},
        {"151 fields", wide, QString::fromUtf8("в файле dBASE %1 полей: 151, а читается не более 150; "),
         false},
        {"alone: its record shorter than its fields", patch([](unsigned char* b) { b[10] -= 1; }), disagrees,
         true},
        {"alone: 151 fields", wide,
         QString::fromUtf8("в файле dBASE %1 полей: 151, а читается не более 150; "), true},
        {"alone: cut inside its header",
         [](const QString& table) { WriteFile(table, ReadFile(table).left(20)); }, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads), tracks = run.Layer("tracks", kRoads);
        const QString table = run.data + "/tracks.dbf";
        c.damage(table);
        run.dialogs.input.path = run.Ini();
        for (int i = 0; i < 2; ++i)
            run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        run.prompter.nameLists.push_back(c.alone ? QStringList{tracks} : QStringList{roads, tracks});
        run.AcceptOutput();
        const QString error = QString::fromUtf8(" Ошибка чтения файла ") + table;
        const QString unread =
            QString::fromUtf8(" Слой %1 не прочитан: %2ни одна его запись не вошла в модель")
                .arg(tracks, c.reason.contains("%1") ? c.reason.arg(table) : c.reason);
        if (c.alone) {
            EXPECT_EQ(run.Menu(), -1);
            EXPECT_EQ(run.dialogs.errors, QStringList{error}) << "at the settings stage";
            const QString end = unread + QString::fromUtf8("\n Преобразование не выполнено");
            EXPECT_EQ(run.prompter.Texts(Icon::Critical), QStringList{end});
            EXPECT_EQ(run.prompter.Texts(Icon::Information), QStringList());
            EXPECT_EQ(run.prompter.Texts(Icon::Warning), QStringList());
            EXPECT_TRUE(run.Protocol().contains(end + "\n")) << run.Protocol().toStdString();
            EXPECT_FALSE(QFile::exists(run.data + "/out.s16"));
            continue;
        }
        ASSERT_EQ(run.Menu(), 0);
        EXPECT_EQ(run.dialogs.errors, QStringList({error, error})) << "at the settings stage and in the loop";
        EXPECT_EQ(run.OutObjects(), 3) << "the two roads and the frame";
        ExpectEndBox(run, unread);
        EXPECT_TRUE(run.Protocol().contains(error + "\n" + unread + "\n")) << run.Protocol().toStdString();
        const QByteArray sem = ReadFile(run.data + "/out.h16");
        for (const char* item : {"9:Тверская/", "9:Арбат/"})
            EXPECT_EQ(sem.count(QByteArray::fromStdString(Cp1251(item))), 1) << item << "\n"
                                                                             << sem.toStdString();
    }
}

// Letters the set's Windows-1251 lacks are stored as '?': the run ends with the warning
// box naming the layer and how many were replaced, not with the plain success. A layer
// of cafés in Windows-1252, its code page named as ArcGIS and as ogr2ogr name it, after
// a road layer:
TEST(ShapeRun, LettersTheSetCannotHoldAreNoPlainSuccess) {
    struct Case {
        const char* name;
        const char* cpg;  // null: as ogr2ogr wrote it
    };
    const Case cases[] = {{"1252", "1252"}, {"CP1252 as ogr2ogr writes it", nullptr}};
    const char* const kCafes = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"Café Zürich"},"geometry":{"type":"Point","coordinates":[37.61,55.751]}},
{"type":"Feature","properties":{"NAME":"Bar «Nord»"},"geometry":{"type":"Point","coordinates":[37.62,55.752]}},
{"type":"Feature","properties":{"NAME":"Crème brûlée"},"geometry":{"type":"Point","coordinates":[37.63,55.753]}}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads);
        const QString cafes =
            OgrLayer(run.data, "cafes", QString::fromUtf8(kCafes), {"-lco", "ENCODING=CP1252"});
        if (c.cpg != nullptr) WriteFile(run.data + "/cafes.cpg", c.cpg);
        run.dialogs.input.path = run.Ini();
        run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        run.dialogs.layers.push_back({true, false, QString::fromUtf8("511300001: Столб"), {9}, ""});
        run.prompter.nameLists.push_back({roads, cafes});
        run.AcceptOutput();
        ASSERT_EQ(run.Menu(), 0);
        EXPECT_EQ(run.OutObjects(), 6);
        const QString line =
            QString::fromUtf8(" Слой %1: знаков, которых нет в кодировке Windows-1251, заменено на \"?\": 5")
                .arg(cafes);
        ExpectEndBox(run, line);
        EXPECT_TRUE(run.Protocol().contains(line + "\n")) << run.Protocol().toStdString();
        const QByteArray sem = ReadFile(run.data + "/out.h16");
        for (const char* item : {"9:Caf? Z?rich/", "9:Bar «Nord»/", "9:Cr?me br?l?e/"})
            EXPECT_TRUE(sem.contains(QByteArray::fromStdString(Cp1251(item)))) << item << "\n"
                                                                               << sem.toStdString();
    }
}

// A full disk in the settings stage: the settings file that could not be written is
// named in the box that ends the run, in place of a box saying it holds nothing, and it
// stays as it was; the protocol that could not be written is named in the error message,
// and none is left empty behind. The process's file size limit at 0 bytes fills the disk
// for every file of the run.
TEST(ShapeRun, FullDiskNamesTheFilesThatCouldNotBeWritten) {
    struct Case {
        const char* name;
        bool earlierRun;  // a run before left its settings file and protocol
        int mode;         // of the input dialog: 0 an existing settings file, 1 a new one
    };
    const Case cases[] = {
        {"a new settings file", false, 1},
        {"a new settings file over an old one", true, 1},
        {"an existing settings file completed", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads), tracks = run.Layer("tracks", kRoads);
        run.dialogs.input.path = run.Ini();
        if (c.earlierRun) {
            run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
            run.prompter.nameLists.push_back({roads});
            run.AcceptOutput();
            ASSERT_EQ(run.Convert(), 0);
            ASSERT_EQ(run.Entries(), 1);
            run.conv = std::make_unique<shp_f20s>(&run.prompter);
            run.prompter.shown.clear();
        }
        // The tracks' system is unknown: the run asks for it, and keeps the answer.
        QFile::remove(run.data + "/tracks.prj");
        run.dialogs.input.mode = c.mode;
        run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        run.prompter.nameLists.push_back({tracks});
        run.AcceptOutput();
        const std::map<QString, QByteArray> before = shapetest::FolderFiles(run.dir.path());
        int result = 0;
        {
            const shapetest::FileSizeLimit full(0);
            result = run.Convert();
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(run.prompter.Texts(Icon::Critical),
                  QStringList{QString::fromUtf8(" Ошибка записи файла ") + run.Ini() +
                              QString::fromUtf8("  Преобразование не выполнено")});
        EXPECT_EQ(run.prompter.Texts(Icon::Information), QStringList());
        EXPECT_EQ(run.prompter.Texts(Icon::Warning), QStringList());
        EXPECT_EQ(run.dialogs.errors, QStringList{QString::fromUtf8(" Ошибка записи файла ") + run.data +
                                                  "/Report_Shape_file_F20S.txt"});
        EXPECT_EQ(shapetest::FolderFiles(run.dir.path()), before) << "nothing written, nothing left behind";
    }
}

// A full disk at any write of a run over an existing set: the old set stays byte for
// byte, no temporary or partial file is left, and the box names the file. The seam
// fails the run at the start and in the middle of every write the run makes.
TEST(ShapeRun, FailedWriteKeepsTheOldSet) {
    ImportRun run;
    const QString roads = run.Layer("roads", kRoads), rivers = run.Layer("rivers", kRivers);
    const auto setFiles = [&] {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(run.data).entryList(QDir::Files | QDir::Hidden)) {
            if (name.endsWith(".shp") || name.endsWith(".shx") || name.endsWith(".dbf") ||
                name.endsWith(".prj") || name.endsWith(".cpg") || name.endsWith(".geojson") ||
                name.startsWith("Report_"))
                continue;
            out[name] = ReadFile(run.data + "/" + name);
        }
        return out;
    };
    std::vector<qint64> writes;
    run.prompter.nameLists.push_back({roads, rivers});
    run.dialogs.input.path = run.Ini();
    run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
    run.AcceptOutput();
    run.conv->writeLimit = [&](qint64 n) {
        writes.push_back(n);
        return n;
    };
    ASSERT_EQ(run.Convert(), 0);
    ASSERT_EQ(setFiles().size(), 4u);
    ASSERT_GT(writes.size(), 8u);

    std::map<QString, QByteArray> old;
    for (const char* name : {"out.s16", "out.m16", "out.h16", "out.p16"}) {
        old[name] = QByteArray("old ") + name;
        WriteFile(run.data + "/" + name, old[name]);
    }
    run.dialogs.input.mode = 0;
    qint64 before = 0;
    for (std::size_t w = 0; w < writes.size(); ++w) {
        for (const qint64 part : {qint64(0), writes[w] / 2}) {
            SCOPED_TRACE("write " + std::to_string(w) + ", " + std::to_string(before + part) + " bytes in");
            run.conv = std::make_unique<shp_f20s>(&run.prompter);
            run.conv->runDate = QDate(2016, 5, 3);
            run.conv->writeLimit = FailAfterBytes(before + part);
            run.prompter.shown.clear();
            run.prompter.nameLists.push_back({roads, rivers});
            run.AcceptOutput();
            run.dialogs.errors.clear();
            EXPECT_EQ(run.Convert(), -1);
            EXPECT_EQ(setFiles(), old);
            EXPECT_TRUE(run.prompter.Texts(Icon::Critical).isEmpty());
            const QStringList boxes = run.dialogs.errors;
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8(" Ошибка записи файла ") + run.data + "/out."))
                << boxes[0].toStdString();
        }
        before += writes[w];
    }
}

// A set there by another spelling of the name typed ("OUT.S16" over out.s16), or with
// members the save dialog never confirmed (out.s16 typed, only out.m16 and out.h16
// there): one question names each file there as it lies on disk. "Нет" leaves them byte
// for byte and writes nothing; "Да" replaces the set under the names it has, no second
// set beside.
TEST(ShapeRun, FilesTheDialogDidNotConfirmAreAskedAbout) {
    const struct {
        const char* name;
        const char* typed;
        std::vector<const char*> there;
    } rows[] = {
        {"another spelling", "OUT.S16", {"out.s16", "out.m16", "out.h16", "out.p16"}},
        {"members without the records file", "out.s16", {"out.m16", "out.h16"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads);
        std::map<QString, QByteArray> old;
        for (const char* name : row.there) {
            old[name] = QByteArray("old ") + name;
            WriteFile(run.data + "/" + name, old[name]);
        }
        const auto setFiles = [&] {
            std::map<QString, QByteArray> out;
            for (const QString& name : QDir(run.data).entryList(QDir::Files | QDir::Hidden))
                if (name.toLower().startsWith("out.")) out[name] = ReadFile(run.data + "/" + name);
            return out;
        };
        for (const bool agree : {false, true}) {
            SCOPED_TRACE(agree ? "yes" : "no");
            run.conv = std::make_unique<shp_f20s>(&run.prompter);
            run.conv->runDate = QDate(2016, 5, 3);
            run.prompter.shown.clear();
            run.prompter.nameLists.push_back({roads});
            run.dialogs.input.path = run.Ini();
            run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
            run.prompter.names.push_back(run.data + "/" + row.typed);
            run.prompter.answers.push_back(agree);
            run.Convert();
            int questions = 0;
            for (const auto& box : run.prompter.shown) {
                if (box.title != QString::fromUtf8("Подтвердите")) continue;
                ++questions;
                for (const char* name : row.there)
                    EXPECT_TRUE(box.text.contains(run.data + "/" + name)) << box.text.toStdString();
            }
            EXPECT_EQ(questions, 1);
            if (!agree) EXPECT_EQ(setFiles(), old);
        }
        const auto now = setFiles();
        EXPECT_EQ(now.size(), 4u) << "one set, under the names it had";
        for (const auto& [name, bytes] : old) {
            ASSERT_TRUE(now.count(name)) << name.toStdString();
            EXPECT_NE(now.at(name), bytes) << name.toStdString();
        }
    }
}

// An output named with nothing before its extension (".s16", ".shp") would be a set of
// hidden files with no name of their own: the run is refused with the name and the
// reason, and no file of a set is written.
TEST(ShapeRun, AnOutputWithoutANameIsRefused) {
    for (const char* typed : {".s16", ".shp"}) {
        SCOPED_TRACE(typed);
        ImportRun run;
        const QString roads = run.Layer("roads", kRoads);
        run.prompter.nameLists.push_back({roads});
        run.dialogs.input.path = run.Ini();
        run.dialogs.layers.push_back({true, false, QString::fromUtf8("311200002: Дорога"), {9, 0}, ""});
        run.prompter.names.push_back(run.data + "/" + typed);
        EXPECT_EQ(run.Convert(), -1);
        EXPECT_EQ(run.prompter.Texts(Icon::Critical),
                  QStringList{QString::fromUtf8(" Файл %1/%2: не задано имя файла\n Преобразование не выполнено")
                                  .arg(run.data, QString::fromLatin1(typed))});
        QStringList sets = QDir(run.data).entryList(QDir::Files | QDir::Hidden);
        sets.removeOne(QStringLiteral("Report_Shape_file_F20S.txt"));
        for (const QString& f : QDir(run.data).entryList({QStringLiteral("roads.*")}, QDir::Files)) sets.removeOne(f);
        EXPECT_EQ(sets, QStringList());
    }
}

}  // namespace test_driver_cases

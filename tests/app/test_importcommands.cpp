// "Импорт из SXF..." and "Импорт из Shape..." chosen in the main window's menu with the
// mouse, as an operator does: the code tables the technological file names relative to
// the program are found wherever the program was started from, an SXF sheet that ends
// before the records its descriptor counts and a Shapefile layer cut behind its header
// end with a warning, not a success, Shapefile names in UTF-8 or DOS 866 are found by
// name in the set made, a predefined layer's objects are drawn as their class, a layer
// damaged or mislabelled ends with a warning naming it, dBASE tables as other writers make
// them are imported (a number of '*' or an empty date as no characteristic, Visual
// FoxPro's binary fields as their values, fields of one name or none each under a
// characteristic of its own) while a lone layer passed over
// ends with its reason and writes no set, a full disk is told with the names of the files
// that could not be written, and a set a map window shows is not written over by either
// import.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QtEndian>

#include "appworld.h"
#include "desk.h"
#include "editengine/tmapeditor.h"
#include "filedialoganswers.h"
#include "fixtures/classifierfixture.h"
#include "import/shape/shapetestsupport.h"
#include "import/shape/widgets/shp_input_data.h"
#include "import/shape/widgets/shp_settings.h"
#include "import/shape/widgets/tshpqtdialogs.h"
#include "inspect/qsearchnamedialog.h"
#include "inspect/qsearchresult.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "menuclicks.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "shapedemo.h"
#include "support/scriptedprompter.h"
#include "support/sxfwriter.h"
#include "support/testapp.h"
#include "support/testpaths.h"
#include "support/typing.h"

namespace test_importcommands_cases {

using Icon = TUserPrompter::Icon;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The process's current folder for the life of the object.
struct CurrentFolder {
    QString before = QDir::currentPath();
    explicit CurrentFolder(const QString& folder) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(before); }
};

// Chooses `command` in the menu `title` of the main window's menu bar with the mouse: a
// click on the menu's title, then on the command in the menu that opens. The command
// runs inside the second click.
void ChooseFromMenu(Brevane& w, const QString& title, const QString& command) {
    QMenuBar* bar = w.ui.menuBar;
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() != nullptr && a->text().remove(QLatin1Char('&')) == title) top = a;
    ASSERT_NE(top, nullptr) << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000)) << title.toStdString();
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == command) item = a;
    ASSERT_NE(item, nullptr) << command.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Answers the modal boxes and the Shapefile input dialog that come up while it lives:
// a message box is read (its kind and text) and closed with its first button, the input
// dialog accepted with its OK button, each with a mouse click.
struct ModalAnswers {
    struct Box {
        QMessageBox::Icon icon;
        QString title, text;
    };
    std::vector<Box> boxes;
    int inputDialogs = 0, settingsDialogs = 0;
    // The input dialog's "Создать новый файл настроек" is clicked before its OK (the
    // file dialog it opens answered by the test's FileDialogAnswers).
    bool newSettingsFile = false;
    // In the layer settings dialog, before its code: each pair a field of the layer (a
    // row of "Атрибуты шейпфайла") and the characteristic it is identified with (a row
    // of "Характеристики формата F20S"), clicked, then "Идентифицировать атрибут".
    std::vector<std::pair<int, int>> identify;
    // In place of `identify`: every field the dialog offers identified with the
    // characteristic of its row.
    bool identifyEvery = false;
    // The fields the layer settings dialogs offered ("Атрибуты шейпфайла"), in order.
    QStringList offered;
    QTimer timer;
    ModalAnswers() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (box->buttons().isEmpty()) return;
                boxes.push_back({box->icon(), box->windowTitle(), box->text()});
                QAbstractButton* ok = box->buttons().first();
                QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            } else if (auto* input = qobject_cast<shp_input_data*>(modal)) {
                ++inputDialogs;
                if (newSettingsFile && input->pushButton_5->isVisible())
                    QTest::mouseClick(input->pushButton_5, Qt::LeftButton, {},
                                      input->pushButton_5->rect().center());
                QTest::mouseClick(input->pushButton, Qt::LeftButton, {}, input->pushButton->rect().center());
            } else if (auto* settings = qobject_cast<shp_settings*>(modal)) {
                // The first code offered for the layer, then "Принять".
                ++settingsDialogs;
                std::vector<std::pair<int, int>> pairs = identify;
                for (int row = 0; row < settings->listWidget_2->count(); ++row) {
                    offered << settings->listWidget_2->item(row)->text();
                    if (identifyEvery) pairs.push_back({row, row});
                }
                for (const auto& [field, characteristic] : pairs) {
                    ClickRow(settings->listWidget_2, field);
                    ClickRow(settings->listWidget_3, characteristic);
                    QTest::mouseClick(settings->pushButton_3, Qt::LeftButton, {},
                                      settings->pushButton_3->rect().center());
                }
                QListWidget* codes = settings->listWidget;
                if (codes->count() > 0)
                    QTest::mouseClick(codes->viewport(), Qt::LeftButton, {},
                                      codes->visualItemRect(codes->item(0)).center());
                QTest::mouseClick(settings->pushButton, Qt::LeftButton, {},
                                  settings->pushButton->rect().center());
            }
        });
        timer.start(5);
    }
    // A click on a row of a list; a row too low to be hit (a field without a name) is
    // reached from the row above it with the Down key.
    static void ClickRow(QListWidget* list, int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        if (rect.height() > 2 || row == 0) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            ClickRow(list, row - 1);
            QTest::keyClick(list, Qt::Key_Down);
        }
    }
    // The boxes of one title (the converter's own are "shp_f20s").
    std::vector<Box> Titled(const QString& title) const {
        std::vector<Box> out;
        for (const Box& b : boxes)
            if (b.title == title) out.push_back(b);
        return out;
    }
    QStringList Texts(QMessageBox::Icon icon) const {
        QStringList out;
        for (const Box& b : boxes)
            if (b.icon == icon) out << b.text;
        return out;
    }
};

// An installation moved by hand: the technological file names the classifier's files
// and both converters' table folders relative to the program's folder ("bin").
struct MovedInstallation {
    apptest::AppWorld world;
    QString base;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    std::unique_ptr<Brevane> w;

    MovedInstallation() {
        TestApp();
        base = world.folders.baseDir;
        fixtures::ClassifierSetOptions options;
        options.iniName = "tervanw.ini";
        options.relativeNames = true;
        options.relativeTo = apptest::Std(world.folders.appDir);
        world.classifier = fixtures::WriteClassifierSet(apptest::Std(base), options);
        const QString ini = QString::fromStdString(world.classifier.iniPath);
        // The Shapefile tables and a road layer over Smolensk in WGS-84, the layer named
        // among the predefined ones, so that no settings file is asked for.
        const ShapeDemo shape = WriteShapeDemo(apptest::Std(base), world.classifier.iniPath);
        EXPECT_TRUE(shape.ok);
        WriteBytes(base + "/SHP/NAME_SLOI.TXT", QString::fromUtf8("roads=61100000/Дороги*\n").toUtf8());
        // The SXF code tables.
        QDir().mkpath(base + "/SXF");
        WriteBytes(base + "/SXF/imp_tk_100000.txt", "31120000*0=31120000*2\n");
        WriteBytes(base + "/SXF/imp_khar.txt", "@9=9\n*=*\n");
        QByteArray text = ReadBytes(ini);
        text.replace(QFile::encodeName(base + "/SXF"), "../SXF");
        text.replace(QFile::encodeName(base + "/SHP"), "../SHP");
        WriteBytes(ini, text);
        EXPECT_TRUE(text.contains("ImpExpSXF=../SXF\n") && text.contains("SHP_PRIZN_XA=../SHP\n"))
            << text.data();

        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = world.StartWindow(std::move(script));
    }
    ~MovedInstallation() {
        if (w) w->mdiArea->closeAllSubWindows();
    }
};

const QString kTopo = QString::fromUtf8("Цифровая карта местности");

// The head of the Shapefile import's end box for the set of the records file `out`,
// which it names file by file.
QString Made(const QString& out) {
    QString text = QString::fromUtf8("\n Преобразование завершено Сформирована цифровая модель местности формата F20S  ");
    const QString stem = out.left(out.size() - 4);
    for (const char* suffix : {".s16", ".m16", ".h16", ".p16"}) text += "\n" + stem + QLatin1String(suffix);
    return text;
}

// "Открыть карту..." chosen in the menu with the mouse, the file dialog answering an F20S
// set's passport; the map window it opens in, or null.
MapChild* OpenSet(Brevane& w, const QString& passport) {
    apptest::FileDialogAnswers files({passport});
    files.chosenFilters = {QString::fromUtf8("Карты формата F20S (*.p** *.P**)")};
    if (!apptest::ChooseFromMenu(w.ui.menuBar, w.ui.openMapAct)) return nullptr;
    if (!apptest::SpinUntil([&] { return w.activeMapChild() != nullptr && !w.loadThread; }, 20000))
        return nullptr;
    return w.activeMapChild();
}

// "Поиск по наименованию..." chosen in the menu, the name typed into its dialog and the
// search started with the mouse: the names of the objects this search found (none when
// the window says nothing was found).
QStringList FindByName(Brevane& w, MapChild* child, const QString& name) {
    if (child->searchNameDialog == nullptr || !child->searchNameDialog->isVisible())
        if (!apptest::ChooseFromMenu(w.ui.menuBar, w.ui.findNameAct)) return {"(no command)"};
    QSearchNameDialog* dialog = child->searchNameDialog;
    if (dialog == nullptr || !apptest::SpinUntil([&] { return dialog->isVisible(); }, 10000))
        return {"(no dialog)"};
    testtyping::TypeOver(dialog->lineEditName, name);
    // The results window keeps the finds of every search: this one's come last.
    const int before = child->searchResult ? int(child->searchResult->model->Rows().size()) : 0;
    QTest::mouseClick(dialog->pushButtonOK, Qt::LeftButton, {}, dialog->pushButtonOK->rect().center());
    QStringList found;
    if (child->searchResult != nullptr)
        for (const auto& row : child->searchResult->model->Rows().mid(before)) found << row.name;
    return found;
}

// The objects of a code in the set the window shows.
int ObjectsOfCode(MapChild* child, const char* code) {
    int n = 0;
    const auto* map = dynamic_cast<const TMap*>(child->adminMaps->GetActiveMap());
    for (int i = 0; map && i < map->Size(); ++i)
        if (const auto* plane = dynamic_cast<const TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (const auto* o = dynamic_cast<const TVObj*>(plane->At(k)); o && o->Code.str() == code) ++n;
    return n;
}

// Two survey marks near Smolensk, their names in field F_9 (characteristic 9, the name).
QString TwoMarks() {
    return QString::fromUtf8(R"({"type":"FeatureCollection","features":[)"
                             R"({"type":"Feature","properties":{"ID":200,"F_9":"Пункт 01 Щёлково"},)"
                             R"("geometry":{"type":"Point","coordinates":[32.15,54.85]}},)"
                             R"({"type":"Feature","properties":{"ID":201,"F_9":"Пункт 02 Мытищи"},)"
                             R"("geometry":{"type":"Point","coordinates":[32.25,54.95]}}]})");
}

// A multipolygon of `parts` squares of about 6 m near Smolensk, as GeoJSON: ogr2ogr
// writes it as one polygon of as many parts.
QString ManySquares(int parts) {
    QStringList squares;
    for (int i = 0; i < parts; ++i) {
        const double x = 32.10 + 0.0002 * (i % 60), y = 54.80 + 0.0002 * (i / 60);
        squares << QString("[[[%1,%2],[%1,%4],[%3,%4],[%3,%2],[%1,%2]]]")
                       .arg(x, 0, 'f', 4)
                       .arg(y, 0, 'f', 4)
                       .arg(x + 0.0001, 0, 'f', 4)
                       .arg(y + 0.0001, 0, 'f', 4);
    }
    return R"({"type":"MultiPolygon","coordinates":[)" + squares.join(',') + "]}";
}

}  // namespace

// Started from the root folder, both imports find the tables the technological file
// names beside the program, as the classifier's files are found, and end in success.
TEST(ImportCommands, TablesNamedBesideTheProgramAreFoundFromAnyFolder) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr) << "the classifier named relatively loads";
    const QString maps = m.base + "/maps";
    QDir().mkpath(maps);
    const QString sxf = maps + "/sheet.sxf";
    ASSERT_TRUE(sxfw::Save(sxf.toStdString(), sxfw::OneLineSheet()));
    CurrentFolder root(QStringLiteral("/"));

    // "Импорт из SXF...": the window's prompter answers the file, the map type and the
    // output name.
    m.said->nameLists.push_back({sxf});
    m.said->names = {kTopo, maps + "/sheet.p06"};
    ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из SXF..."));
    EXPECT_EQ(m.said->Texts(Icon::Warning), QStringList());
    EXPECT_EQ(m.said->Texts(Icon::Information),
              QStringList{QString::fromUtf8("Конвертация завершена успешно")});
    for (const char* suffix : {".p06", ".s06", ".m06", ".h06"})
        EXPECT_TRUE(QFile::exists(maps + "/sheet" + suffix)) << suffix;

    // "Импорт из Shape...": its own dialogs, answered with the mouse and the file
    // dialogs' answers.
    const QString layer = m.base + "/Demo/Shape/roads.shp";
    const QString out = maps + "/roads.s16";
    ModalAnswers answers;
    apptest::FileDialogAnswers files({layer, out});
    ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
    EXPECT_EQ(answers.Texts(QMessageBox::Warning), QStringList());
    EXPECT_EQ(answers.inputDialogs, 1);
    EXPECT_EQ(answers.Texts(QMessageBox::Information), QStringList{Made(out)});
    EXPECT_EQ(QFileInfo(out).size(), 5 * 120) << "the header, the three roads and the frame";
    const QString protocol = QString::fromUtf8(ReadBytes(m.base + "/Demo/Shape/Report_Shape_file_F20S.txt"));
    EXPECT_TRUE(protocol.contains(out)) << protocol.toStdString();
}

// The real sheet cut after its 2000th record: "Импорт из SXF..." converts what the file
// holds and ends with a warning that names the records read against those counted.
TEST(ImportCommands, SxfSheetCutOnARecordBoundaryEndsWithAWarning) {
    const QString shared = QString::fromStdString(testpaths::SharedDataDir() + "/sxf/K37007.SXF");
    const QByteArray whole = ReadBytes(shared);
    if (whole.isEmpty()) GTEST_SKIP() << "real SXF sheet not found";
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    // The records start behind the passport (400 bytes) and the descriptor (52); the
    // second word of a record's head is its length.
    qint64 end = 452;
    for (int n = 0; n < 2000; ++n) {
        ASSERT_LE(end + 8, whole.size());
        end += qFromLittleEndian<qint32>(whole.constData() + end + 4);
    }
    const QString maps = m.base + "/maps";
    QDir().mkpath(maps);
    const QString source = maps + "/K37007.SXF";
    WriteBytes(source, whole.left(end));
    m.said->nameLists.push_back({source});
    m.said->names = {kTopo, maps + "/K37007.p06"};
    ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из SXF..."));
    const QString shortfall = QString::fromUtf8(
        "Файл SXF прочитан не полностью: прочитано записей 2000 из 4067 по дескриптору данных");
    EXPECT_EQ(m.said->Texts(Icon::Warning),
              QStringList{QString::fromUtf8("Файл SXF - ") + source + "\n" + shortfall +
                          QString::fromUtf8("\nВыходная ЦКМ (F20S) - ") + maps + "/K37007.p06"});
    EXPECT_EQ(m.said->Texts(Icon::Information), QStringList()) << "no plain success";
    const QString protocol = QString::fromUtf8(ReadBytes(maps + "/K37007.txt"));
    EXPECT_TRUE(protocol.contains("\n" + shortfall + "\n")) << protocol.right(600).toStdString();
    EXPECT_TRUE(QFile::exists(maps + "/K37007.s06"));
}

// Layers as ogr2ogr writes them in a code page each, with its code page file (the one
// ArcGIS writes, "88595", in place of ogr2ogr's where given): "Импорт из Shape..." stores
// their names in the set's Windows-1251 and ends in the plain success, so that "Поиск по
// наименованию..." on the set opened finds "Дорога" and "Лес".
TEST(ImportCommands, ShapeNamesInTheirCodePagesAreFoundByName) {
    const struct {
        const char* road;    // ogr2ogr's encoding of each layer
        const char* forest;
        const char* forestCpg;  // null: as ogr2ogr wrote it
    } rows[] = {
        {"UTF-8", "CP866", nullptr},
        {"KOI8-R", "ISO-8859-5", "88595"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.road) + " " + row.forest);
        MovedInstallation m;
        ASSERT_NE(m.w, nullptr);
        const QString folder = m.base + "/maps/shape";
        QDir().mkpath(folder);
        // Predefined layers: the field F_9 is the name (item 9); no settings file is asked.
        WriteBytes(m.base + "/SHP/NAME_SLOI.TXT",
                   QString::fromUtf8("road=61100000/Дорога*\nforest=71100000/Лес*\n").toUtf8());
        const QString road = shapetest::OgrLayer(
            folder, "road",
            QString::fromUtf8(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
                              R"({"F_9":"Дорога"},"geometry":{"type":"LineString","coordinates":)"
                              R"([[32.10,54.80],[32.30,54.85]]}}]})"),
            {"-lco", QString("ENCODING=") + row.road});
        const QString forest = shapetest::OgrLayer(
            folder, "forest",
            QString::fromUtf8(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
                              R"({"F_9":"Лес"},"geometry":{"type":"Polygon","coordinates":)"
                              R"([[[32.20,54.90],[32.30,54.90],[32.30,55.00],[32.20,55.00],[32.20,54.90]]]}}]})"),
            {"-lco", QString("ENCODING=") + row.forest});
        if (row.forestCpg) WriteBytes(folder + "/forest.cpg", row.forestCpg);
        const QString out = m.base + "/maps/shape.s16";
        // Every box of the test is answered and kept: the import's end, and any the search
        // shows.
        ModalAnswers answers;
        {
            apptest::FileDialogAnswers files({road + "\n" + forest, out});
            ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
            EXPECT_EQ(answers.Texts(QMessageBox::Warning), QStringList());
            EXPECT_EQ(answers.Texts(QMessageBox::Information).size(), 1);
        }
        const QByteArray sem = ReadBytes(m.base + "/maps/shape.h16");
        for (const char* stored : {"9:Дорога/", "9:Лес/"})
            EXPECT_TRUE(sem.contains(QByteArray::fromStdString(Cp1251(stored)))) << sem.toHex(' ').toStdString();

        // "Открыть карту..." on the set's passport, then the search by name typed and
        // started with the mouse.
        MapChild* child = OpenSet(*m.w, m.base + "/maps/shape.p16");
        ASSERT_NE(child, nullptr);
        for (const char* name : {"Дорога", "Лес"})
            EXPECT_EQ(FindByName(*m.w, child, QString::fromUtf8(name)), QStringList{QString::fromUtf8(name)})
                << name;
        EXPECT_EQ(answers.boxes.size(), 1u) << "the import's end box only";
    }
}

// One of three layers cut behind its 100-byte header while the header announces its
// records: the import makes the set of the other two and ends with the converter's
// warning naming the layer and its loss, not with the plain success.
TEST(ImportCommands, ShapeLayerCutToItsHeaderEndsWithAWarning) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    const QString folder = m.base + "/Demo/Shape";
    WriteBytes(m.base + "/SHP/NAME_SLOI.TXT",
               QString::fromUtf8("roads=61100000/Дороги*\ntracks=61100000/Дороги*\nlanes=61100000/Дороги*\n")
                   .toUtf8());
    for (const char* name : {"tracks", "lanes"})
        for (const char* suffix : {".shp", ".shx", ".dbf", ".prj"})
            ASSERT_TRUE(QFile::copy(folder + "/roads" + suffix, folder + "/" + name + suffix));
    const QByteArray whole = ReadBytes(folder + "/tracks.shp");
    WriteBytes(folder + "/tracks.shp", whole.left(100));
    const QString out = m.base + "/maps/roads.s16";
    QDir().mkpath(m.base + "/maps");
    ModalAnswers answers;
    apptest::FileDialogAnswers files(
        {folder + "/roads.shp\n" + folder + "/tracks.shp\n" + folder + "/lanes.shp", out});
    ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
    EXPECT_EQ(answers.Texts(QMessageBox::Information), QStringList());
    ASSERT_EQ(answers.boxes.size(), 1u);
    const ModalAnswers::Box& box = answers.boxes.front();
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.title, QStringLiteral("shp_f20s"));
    EXPECT_EQ(box.text, Made(out) + QString::fromUtf8("\n Слой %1 прочитан не полностью: прочитано записей 0 "
                                          "из 3 по файлу dBASE; длина файла 100 байт, по заголовку %2 байт")
                            .arg(folder + "/tracks.shp")
                            .arg(whole.size()));
    EXPECT_EQ(QFileInfo(out).size(), 8 * 120) << "the header, the six roads of two layers and the frame";
}

// A road layer named among the predefined layers (its code, 61230000, a line in the
// classifier), converted alone and after a caption layer: "Импорт из Shape..." stores
// the roads as lines, the kind the classifier gives their code, and "Открыть карту..."
// on the set draws them in the road's colour all along. A road that took the kind the
// run had before (the point kind at the start, the caption's after the caption layer)
// was drawn as a thin black line, or nowhere.
TEST(ImportCommands, PredefinedRoadLayerIsDrawnAsItsClassWhateverCameBefore) {
    char classKind = 0;
    for (const fixtures::ObjectType& t : fixtures::MapObjectTypes())
        if (std::string(t.code) == "61230000") classKind = t.kind;
    ASSERT_EQ(classKind, '2');
    // The road's colour, also where a thin line blends it with its dark edges: a pixel of
    // its hue, well saturated (the line of an object without a style is black, drawn
    // grey where it blends).
    const fixtures::Rgb rgb = fixtures::MapPaletteColours()[fixtures::kColourOrange];
    const int roadHue = QColor(rgb.r, rgb.g, rgb.b).hue();
    const auto isRoad = [&](QRgb c) {
        const QColor colour(c);
        return colour.saturation() > 100 && std::abs(colour.hue() - roadHue) < 15;
    };
    const QStringList runs[] = {{"roads"}, {"names", "roads"}};
    for (const QStringList& layers : runs) {
        SCOPED_TRACE(layers.join(", ").toStdString());
        MovedInstallation m;
        ASSERT_NE(m.w, nullptr);
        const QString folder = m.base + "/Demo/Shape";
        WriteBytes(m.base + "/SHP/NAME_SLOI.TXT",
                   QString::fromUtf8("names=91100000/Подписи*\nroads=61230000/Дороги*\n").toUtf8());
        shapetest::OgrLayer(
            folder, "names",
            QString::fromUtf8(
                R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
                R"({"F_9":"Смоленск"},"geometry":{"type":"Point","coordinates":[32.2,55.0]}}]})"));
        QStringList chosen;
        for (const QString& name : layers) chosen << folder + "/" + name + ".shp";
        QDir().mkpath(m.base + "/maps");
        ModalAnswers answers;
        {
            apptest::FileDialogAnswers files({chosen.join('\n'), m.base + "/maps/roads.s16"});
            ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
            EXPECT_EQ(answers.Texts(QMessageBox::Information).size(), 1);
        }
        MapChild* child = OpenSet(*m.w, m.base + "/maps/roads.p16");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(answers.boxes.size(), 1u) << "the import's end box only";

        // The roads as the set holds them, with their kind.
        std::vector<const TVObj*> roads;
        QString kinds;
        const auto* map = dynamic_cast<const TMap*>(child->adminMaps->GetActiveMap());
        for (int i = 0; map && i < map->Size(); ++i)
            if (const auto* plane = dynamic_cast<const TPlane*>(map->At(i)))
                for (int k = 0; k < plane->Size(); ++k)
                    if (const auto* o = dynamic_cast<const TVObj*>(plane->At(k));
                        o && o->Code.str() == "61230000") {
                        roads.push_back(o);
                        kinds += QChar::fromLatin1(o->Kind);
                    }
        EXPECT_EQ(kinds.toStdString(), std::string(3, classKind));

        // Along every road where the window shows the map drawn (nine places on each
        // stretch), the road's colour within two pixels.
        const QImage shot = desk::ViewImage(child);
        const TImage* image = child->adminMaps->GetImageOfMap(child->adminMaps->GetMainMap());
        ASSERT_TRUE(image && image->image);
        const QRectF picture =
            QRectF(image->rect.topLeft(), QSizeF(image->image->size())).adjusted(4, 4, -4, -4);
        const QRect inside = child->viewport()->rect().adjusted(4, 4, -4, -4);
        int looked = 0, drawn = 0;
        for (const TVObj* road : roads) {
            const std::vector<double> xy = ReadAllMetric(*road);
            for (std::size_t i = 0; i + 3 < xy.size(); i += 2)
                for (int step = 1; step < 10; ++step) {
                    const double t = step / 10.0;
                    double sx = 0, sy = 0;
                    child->MapToScene(xy[i] + t * (xy[i + 2] - xy[i]),
                                      xy[i + 1] + t * (xy[i + 3] - xy[i + 1]), &sx, &sy);
                    const QPoint at = child->mapFromScene(QPointF(sx, sy));
                    if (!picture.contains(QPointF(sx, sy)) || !inside.contains(at)) continue;
                    ++looked;
                    bool found = false;
                    for (int dy = -2; dy <= 2 && !found; ++dy)
                        for (int dx = -2; dx <= 2 && !found; ++dx)
                            found = isRoad(shot.pixel(at + QPoint(dx, dy)));
                    if (found) ++drawn;
                }
        }
        EXPECT_GE(looked, 15) << "the roads are in view";
        EXPECT_EQ(drawn, looked);
    }
}


// A layer whose code page file names no code page ("UTF-9") and one whose code page
// file says UTF-8 over Windows-1251 names: "Импорт из Shape..." makes the set and ends
// with the converter's warning naming each layer and its code page file, not with the
// plain success. The first layer's names were read in Windows-1251, as before, and are
// found; the second's were stored as '?'.
TEST(ImportCommands, ShapeTextInAnUnknownOrAWrongCodePageEndsWithAWarning) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    const QString folder = m.base + "/maps/shape";
    QDir().mkpath(folder);
    WriteBytes(m.base + "/SHP/NAME_SLOI.TXT",
               QString::fromUtf8("road=61100000/Дорога*\nriver=31410000/Река*\n").toUtf8());
    const auto layer = [&](const char* name, const char* value, const QByteArray& cpg) {
        const QString shp = shapetest::OgrLayer(
            folder, name,
            QString::fromUtf8(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
                              R"({"F_9":")") +
                QString::fromUtf8(value) +
                QString::fromUtf8(R"("},"geometry":{"type":"LineString","coordinates":)"
                                  R"([[32.10,54.80],[32.30,54.85]]}}]})"));
        WriteBytes(folder + "/" + name + ".cpg", cpg);
        return shp;
    };
    const QString road = layer("road", "Дорога", "UTF-9\r\n");
    const QString river = layer("river", "Днепр", "UTF-8");
    const QString out = m.base + "/maps/shape.s16";
    ModalAnswers answers;
    {
        apptest::FileDialogAnswers files({road + "\n" + river, out});
        ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
    }
    EXPECT_EQ(answers.Texts(QMessageBox::Information), QStringList());
    ASSERT_EQ(answers.boxes.size(), 1u);
    const ModalAnswers::Box& box = answers.boxes.front();
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.title, QStringLiteral("shp_f20s"));
    EXPECT_EQ(box.text,
              Made(out) + QString::fromUtf8(
                  "\n"
                  " Слой %1: кодировка \"UTF-9\" файла %2 неизвестна; текст прочитан в кодировке "
                  "Windows-1251\n"
                  " Слой %3: текст не в кодировке UTF-8 файла %4; знаков, которые в ней не читаются, "
                  "заменено на \"?\": 5")
                  .arg(road, folder + "/road.cpg", river, folder + "/river.cpg"));
    const QByteArray sem = ReadBytes(m.base + "/maps/shape.h16");
    EXPECT_TRUE(sem.contains("9:\?\?\?\?\?/")) << sem.toHex(' ').toStdString();
    MapChild* child = OpenSet(*m.w, m.base + "/maps/shape.p16");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(FindByName(*m.w, child, QString::fromUtf8("Дорога")), QStringList{QString::fromUtf8("Дорога")});
}

// A road layer of three records, the middle one marked deleted in its dBASE table as a
// dBASE program deletes it: "Импорт из Shape..." makes the set of the other two, each
// with its own name, and "Поиск по наименованию..." on the set opened finds them and
// not the deleted road.
TEST(ImportCommands, ShapeRecordsDeletedFromTheTableAreNotInTheSet) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    const QString folder = m.base + "/maps/shape";
    QDir().mkpath(folder);
    WriteBytes(m.base + "/SHP/NAME_SLOI.TXT", QString::fromUtf8("road=61230000/Дорога*\n").toUtf8());
    const QString road = shapetest::OgrLayer(
        folder, "road",
        QString::fromUtf8(
            R"({"type":"FeatureCollection","features":[)"
            R"({"type":"Feature","properties":{"F_9":"Тверская"},"geometry":{"type":"LineString",)"
            R"("coordinates":[[32.10,54.80],[32.30,54.85]]}},)"
            R"({"type":"Feature","properties":{"F_9":"Старая"},"geometry":{"type":"LineString",)"
            R"("coordinates":[[32.10,54.90],[32.30,54.95]]}},)"
            R"({"type":"Feature","properties":{"F_9":"Новая"},"geometry":{"type":"LineString",)"
            R"("coordinates":[[32.10,55.00],[32.30,55.05]]}}]})"));
    shapetest::MarkDeleted(folder + "/road.dbf", {1});
    const QString out = m.base + "/maps/shape.s16";
    ModalAnswers answers;
    {
        apptest::FileDialogAnswers files({road, out});
        ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
        EXPECT_EQ(answers.Texts(QMessageBox::Warning), QStringList());
        EXPECT_EQ(answers.Texts(QMessageBox::Information).size(), 1);
    }
    EXPECT_EQ(QFileInfo(out).size(), 4 * 120) << "the header, the two roads and the frame";
    MapChild* child = OpenSet(*m.w, m.base + "/maps/shape.p16");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ObjectsOfCode(child, "61230000"), 2);
    // The deleted road first: the results window keeps the finds of earlier searches,
    // and says that nothing was found only while it holds none.
    EXPECT_EQ(FindByName(*m.w, child, QString::fromUtf8("Старая")), QStringList());
    EXPECT_EQ(answers.Texts(QMessageBox::Warning),
              QStringList{QString::fromUtf8("Не найдены объекты по заданному условию!")});
    for (const char* name : {"Тверская", "Новая"})
        EXPECT_EQ(FindByName(*m.w, child, QString::fromUtf8(name)), QStringList{QString::fromUtf8(name)})
            << name;
}

// A layer whose dBASE header disagrees with its fields, one whose shape file's header
// gives another shape type than its records, one whose letters Windows-1251 lacks, and
// one whose table is misread (a field or the header a byte off: a record's first byte
// not its deletion flag, or its spare bytes not blanks), and one with a polygon of more
// parts than the import takes beside a polygon it takes, each imported after an intact
// river by "Импорт из Shape...": the run makes the set and ends with the converter's
// warning naming the layer, not with the plain success; the set opened holds the river,
// found by name, and of the layer only what it really is (no value read shifted).
TEST(ImportCommands, DamagedOrMislabelledShapeLayerEndsWithAWarning) {
    const QString marks = TwoMarks();
    const QString tracks = QString::fromUtf8(
        R"({"type":"FeatureCollection","features":[)"
        R"({"type":"Feature","properties":{"F_9":"Просёлок"},)"
        R"("geometry":{"type":"LineString","coordinates":[[32.10,54.90],[32.30,54.95]]}},)"
        R"({"type":"Feature","properties":{"F_9":"Гать"},)"
        R"("geometry":{"type":"LineString","coordinates":[[32.10,55.00],[32.30,55.05]]}}]})");
    const QString cafes = QString::fromUtf8(R"({"type":"FeatureCollection","features":[)"
                                            R"({"type":"Feature","properties":{"F_9":"Café Zürich"},)"
                                            R"("geometry":{"type":"Point","coordinates":[32.20,54.90]}}]})");
    // Damage done by code to the bytes of a layer's file.
    const auto patch = [](const char* suffix, std::function<void(unsigned char*)> change) {
        return [suffix, change](const QString& stem) {
            QByteArray bytes = ReadBytes(stem + suffix);
            change(reinterpret_cast<unsigned char*>(bytes.data()));
            WriteBytes(stem + suffix, bytes);
        };
    };
    const auto disagrees = [](const QString& stem) {
        return QString::fromUtf8(
                   " не прочитан: заголовок файла dBASE %1.dbf не согласуется с описаниями его полей; "
                   "ни одна его запись не вошла в модель")
            .arg(stem);
    };
    const auto misread = [](const QString& stem) {
        return QString::fromUtf8(
                   ": записей файла dBASE %1.dbf, не согласующихся с описаниями его полей: 2; их значения "
                   "не записаны")
            .arg(stem);
    };
    const QString namesFirst =
        QString::fromUtf8(R"({"type":"FeatureCollection","features":[)"
                          R"({"type":"Feature","properties":{"F_9":"Пункт 01 Щёлково","ID":200},)"
                          R"("geometry":{"type":"Point","coordinates":[32.15,54.85]}},)"
                          R"({"type":"Feature","properties":{"F_9":"Пункт 02 Мытищи","ID":201},)"
                          R"("geometry":{"type":"Point","coordinates":[32.25,54.95]}}]})");
    const auto mismatched = [](const char* type) {
        return [type](const QString&) {
            return QString::fromUtf8(
                       ": записей, тип шейпа которых отличается от типа %1 в заголовке файла, "
                       "пропущено: 2")
                .arg(QString::fromLatin1(type));
        };
    };
    const struct Row {
        const char* name;
        const char* layer;
        const char* code;  // the layer's, predefined
        QString json;
        QStringList ogr;  // ogr2ogr's options
        std::function<void(const QString& stem)> damage;
        std::function<QString(const QString& stem)> tells;  // behind the layer's path
        int objects;                                        // of the layer's code in the set
        const char* stored;                                 // an item the set holds, or null
        const char* absent;                                 // bytes the set does not hold, or null
    } rows[] = {
        // Two fields (ID, F_9): a header of 32 + 2 x 32 + 1 bytes.
        {"a dBASE header 32 bytes short",
         "marks",
         "21100000",
         marks,
         {},
         patch(".dbf", [](unsigned char* b) { bytecodec::PutI16(b + 8, 97 - 32); }),
         disagrees,
         0,
         nullptr,
         nullptr},
        {"a dBASE record shorter than its fields",
         "marks",
         "21100000",
         marks,
         {},
         patch(".dbf", [](unsigned char* b) { b[10] -= 1; }),
         disagrees,
         0,
         nullptr,
         nullptr},
        {"lines under a header of points",
         "tracks",
         "61200000",
         tracks,
         {},
         patch(".shp", [](unsigned char* b) { bytecodec::PutI32(b + 32, 1); }),
         mismatched("Point"),
         0,
         nullptr,
         nullptr},
        {"lines under a header of areas",
         "tracks",
         "61200000",
         tracks,
         {},
         patch(".shp", [](unsigned char* b) { bytecodec::PutI32(b + 32, 5); }),
         mismatched("Polygon"),
         0,
         nullptr,
         nullptr},
        {"letters Windows-1251 lacks",
         "cafes",
         "41200000",
         cafes,
         {"-lco", "ENCODING=CP1252"},
         [](const QString& stem) { WriteBytes(stem + ".cpg", "1252"); },
         [](const QString&) {
             return QString::fromUtf8(": знаков, которых нет в кодировке Windows-1251, заменено на \"?\": 2");
         },
         1,
         "9:Caf? Z?rich/",
         nullptr},
        // The name first, the number last, as ogr2ogr writes them: no value of the table,
        // shifted or not, goes into the set.
        {"a field's length lowered by one",
         "marks",
         "21100000",
         namesFirst,
         {},
         patch(".dbf", [](unsigned char* b) { b[32 + 16] -= 1; }),
         misread,
         2,
         nullptr,
         "ункт"},
        {"a polygon of more parts than the import takes",
         "forest",
         "71100000",
         QString::fromUtf8(R"({"type":"FeatureCollection","features":[)"
                           R"({"type":"Feature","properties":{"F_9":"Бор"},"geometry":)") +
             ManySquares(3000) +
             QString::fromUtf8(
                 R"(},{"type":"Feature","properties":{"F_9":"Роща"},"geometry":{"type":"Polygon",)"
                 R"("coordinates":[[[32.2,54.9],[32.3,54.9],[32.3,55.0],[32.2,54.9]]]}}]})"),
         {},
         [](const QString&) {},
         [](const QString&) {
             return QString::fromUtf8(": записей, в которых больше 2999 частей, пропущено: 1");
         },
         1,
         "9:Роща/",
         "Бор"},
        {"a dBASE header one byte longer",
         "marks",
         "21100000",
         namesFirst,
         {},
         patch(".dbf",
               [](unsigned char* b) { bytecodec::PutU16(b + 8, uint16_t(bytecodec::GetU16(b + 8) + 1)); }),
         misread,
         2,
         nullptr,
         "ункт"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MovedInstallation m;
        ASSERT_NE(m.w, nullptr);
        const QString folder = m.base + "/maps/shape";
        QDir().mkpath(folder);
        WriteBytes(
            m.base + "/SHP/NAME_SLOI.TXT",
            (QString::fromUtf8("river=31140000/Река*\n") + row.layer + "=" + row.code + "/*\n").toUtf8());
        const QString river = shapetest::OgrLayer(
            folder, "river",
            QString::fromUtf8(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
                              R"({"F_9":"Днепр"},"geometry":{"type":"LineString","coordinates":)"
                              R"([[32.10,54.80],[32.30,54.85]]}}]})"));
        const QString layer = shapetest::OgrLayer(folder, row.layer, row.json, row.ogr);
        const QString stem = folder + "/" + row.layer;
        row.damage(stem);
        const QString out = m.base + "/maps/shape.s16";
        ModalAnswers answers;
        {
            apptest::FileDialogAnswers files({river + "\n" + layer, out});
            ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
        }
        EXPECT_EQ(answers.Texts(QMessageBox::Information), QStringList()) << "no plain success";
        ASSERT_EQ(answers.boxes.size(), 1u);
        const ModalAnswers::Box& box = answers.boxes.front();
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.title, QStringLiteral("shp_f20s"));
        EXPECT_EQ(box.text, Made(out) + QString::fromUtf8("\n Слой ") +
                                layer + row.tells(stem));
        const QByteArray sem = ReadBytes(m.base + "/maps/shape.h16");
        if (row.stored != nullptr)
            EXPECT_TRUE(sem.contains(QByteArray::fromStdString(Cp1251(row.stored))))
                << sem.toHex(' ').toStdString();
        if (row.absent != nullptr)
            EXPECT_FALSE(sem.contains(QByteArray::fromStdString(Cp1251(row.absent))))
                << sem.toHex(' ').toStdString();

        // "Открыть карту..." on the set: the river, found by name, and the layer's own.
        MapChild* child = OpenSet(*m.w, m.base + "/maps/shape.p16");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(ObjectsOfCode(child, "31140000"), 1);
        EXPECT_EQ(ObjectsOfCode(child, row.code), row.objects);
        EXPECT_EQ(FindByName(*m.w, child, QString::fromUtf8("Днепр")),
                  QStringList{QString::fromUtf8("Днепр")});
        EXPECT_EQ(answers.boxes.size(), 1u) << "the import's end box only";
    }
}

// Tables other writers make, that GDAL reads: a Visual FoxPro table as python3-dbf
// writes it (a 263-byte backlink behind the field descriptors), one with spare bytes
// behind the descriptors, one whose records are two bytes (blanks) longer than their
// fields.
// "Импорт из Shape..." of the predefined layer alone ends with the plain success, and the
// set opened holds its points, found by name. Such a table was refused as damaged.
TEST(ImportCommands, ShapeTablesOfOtherWritersAreImported) {
    const struct Row {
        const char* name;
        std::function<void(const QString& dbf)> table;  // over the table ogr2ogr wrote
    } rows[] = {
        {"Visual FoxPro by python3-dbf",
         [](const QString& dbf) {
             QFile::remove(dbf);
             QFile::remove(dbf.left(dbf.size() - 4) + ".cpg");
             shapetest::PythonDbfTable(dbf, "vfp", "ID N(10,0); F_9 C(40)",
                                       {QString::fromUtf8("(200, 'Пункт 01 Щёлково')"),
                                        QString::fromUtf8("(201, 'Пункт 02 Мытищи')")});
             const QByteArray b = ReadBytes(dbf);
             EXPECT_EQ(uchar(b[0]), 0x30);
         }},
        {"300 spare bytes behind the descriptors",
         [](const QString& dbf) {
             QByteArray b = ReadBytes(dbf);
             shapetest::SpareBehindTheDescriptors(b, 300);
             WriteBytes(dbf, b);
         }},
        {"records two bytes longer than their fields",
         [](const QString& dbf) {
             QByteArray b = ReadBytes(dbf);
             shapetest::SpareBehindTheFields(b, 2, ' ');
             WriteBytes(dbf, b);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MovedInstallation m;
        ASSERT_NE(m.w, nullptr);
        const QString folder = m.base + "/maps/shape";
        QDir().mkpath(folder);
        WriteBytes(m.base + "/SHP/NAME_SLOI.TXT", "marks=21100000/*\n");
        const QString layer = shapetest::OgrLayer(folder, "marks", TwoMarks());
        row.table(folder + "/marks.dbf");
        const QString out = m.base + "/maps/shape.s16";
        ModalAnswers answers;
        {
            apptest::FileDialogAnswers files({layer, out});
            ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
        }
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes.front().icon, QMessageBox::Information);
        EXPECT_EQ(
            answers.boxes.front().text, Made(out));
        MapChild* child = OpenSet(*m.w, m.base + "/maps/shape.p16");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(ObjectsOfCode(child, "21100000"), 2);
        for (const char* name : {"Пункт 01 Щёлково", "Пункт 02 Мытищи"})
            EXPECT_EQ(FindByName(*m.w, child, QString::fromUtf8(name)), QStringList{QString::fromUtf8(name)});
    }
}

// "Импорт из Shape..." of one layer whose dBASE table is refused, its settings to go into
// a new settings file: the error message names the table, and the box that ends the run
// names the layer and why, where it told of a settings file that holds nothing. No set is
// made.
TEST(ImportCommands, OnlyShapeLayerWithARefusedTableEndsWithTheReason) {
    // One point with 151 fields.
    QStringList props;
    for (int i = 0; i < 151; ++i) props << QString("\"F%1\":%1").arg(i);
    const QString wide = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{)" +
                         props.join(',') + R"(},"geometry":{"type":"Point","coordinates":[32.15,54.85]}}]})";
    const struct Row {
        const char* name;
        QString json;
        std::function<void(const QString& dbf)> damage;
        const char* reason;  // "%1" the table's path
    } rows[] = {
        {"fields beyond the record", TwoMarks(),
         [](const QString& dbf) {
             QByteArray b = ReadBytes(dbf);
             auto* p = reinterpret_cast<unsigned char*>(b.data()) + 10;
             bytecodec::PutU16(p, uint16_t(bytecodec::GetU16(p) - 1));
             WriteBytes(dbf, b);
         },
         "заголовок файла dBASE %1 не согласуется с описаниями его полей"},
        {"151 fields", wide, [](const QString&) {}, "в файле dBASE %1 полей: 151, а читается не более 150"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MovedInstallation m;
        ASSERT_NE(m.w, nullptr);
        delete TShpQtDialogs::ErrorDialog(false);  // a fresh error message
        const QString folder = m.base + "/maps/shape";
        QDir().mkpath(folder);
        const QString marks = shapetest::OgrLayer(folder, "marks", row.json);
        const QString dbf = folder + "/marks.dbf";
        row.damage(dbf);
        const QString ini = folder + "/layers.ini";
        ModalAnswers answers;
        answers.newSettingsFile = true;
        {
            apptest::FileDialogAnswers files({marks, ini, m.base + "/maps/shape.s16"});
            ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
        }
        EXPECT_EQ(answers.inputDialogs, 1);
        EXPECT_EQ(answers.settingsDialogs, 0) << "nothing to settle";
        ASSERT_EQ(answers.boxes.size(), 1u);
        const ModalAnswers::Box& box = answers.boxes.front();
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, QStringLiteral("shp_f20s"));
        EXPECT_EQ(box.text,
                  QString::fromUtf8(" Слой %1 не прочитан: %2; ни одна его запись не вошла в модель\n "
                                    "Преобразование не выполнено")
                      .arg(marks, QString::fromUtf8(row.reason).arg(dbf)));
        QErrorMessage* message = TShpQtDialogs::ErrorDialog(false);
        ASSERT_NE(message, nullptr);
        auto* text = message->findChild<QTextEdit*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Ошибка чтения файла ") + dbf);
        delete message;
        EXPECT_FALSE(QFileInfo::exists(m.base + "/maps/shape.s16"));
    }
}

// "Импорт из Shape..." onto a full disk (the process's file size limit at 0 bytes: no
// file it writes takes a byte): the run ends with the box naming the settings file that
// could not be written, not with one saying the file holds nothing; the error message
// names the protocol that could not be written, and no empty file is left behind.
TEST(ImportCommands, ShapeImportOntoAFullDiskNamesTheFilesItCouldNotWrite) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    delete TShpQtDialogs::ErrorDialog(false);  // a fresh error message
    const QString folder = m.base + "/maps/shape";
    QDir().mkpath(folder);
    // A layer that is not predefined: its answers go into a new settings file.
    const QString marks = shapetest::OgrLayer(
        folder, "marks",
        QString::fromUtf8(
            R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
            R"({"F_9":"Пункт 01"},"geometry":{"type":"Point","coordinates":[32.15,54.85]}}]})"));
    const QString ini = folder + "/layers.ini";
    const std::map<QString, QByteArray> before = shapetest::FolderFiles(m.base + "/maps");
    ModalAnswers answers;
    answers.newSettingsFile = true;
    {
        apptest::FileDialogAnswers files({marks, ini, m.base + "/maps/shape.s16"});
        const shapetest::FileSizeLimit full(0);
        ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
    }
    EXPECT_EQ(answers.inputDialogs, 1);
    EXPECT_EQ(answers.settingsDialogs, 1);
    ASSERT_EQ(answers.boxes.size(), 1u);
    const ModalAnswers::Box& box = answers.boxes.front();
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, QStringLiteral("shp_f20s"));
    EXPECT_EQ(box.text, QString::fromUtf8(" Ошибка записи файла ") + ini +
                            QString::fromUtf8("  Преобразование не выполнено"));
    QErrorMessage* message = TShpQtDialogs::ErrorDialog(false);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    auto* text = message->findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(),
              QString::fromUtf8("Ошибка записи файла ") + folder + "/Report_Shape_file_F20S.txt");
    EXPECT_EQ(shapetest::FolderFiles(m.base + "/maps"), before) << "nothing written, nothing left behind";
    delete message;
}

}  // namespace test_importcommands_cases

namespace test_importcommands_cases {

// "Импорт из SXF..." into the set a map window shows: the window's model would no longer
// match the files, so the set is not written; the user is told which file and why, and
// "Преобразование не выполнено" (no word of an error opening a source file), and the set
// stays byte for byte. Shown only in the active window, the reason is that it is shown in
// this window (it was told as open in another window); shown in a window behind another
// one, that it is open in another window. With the windows closed the same import
// replaces it.
TEST(ImportCommands, SxfImportLeavesASetAWindowShows) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    const QString maps = m.base + "/maps";
    QDir().mkpath(maps);
    const QString sxf = maps + "/sheet.sxf";
    ASSERT_TRUE(sxfw::Save(sxf.toStdString(), sxfw::OneLineSheet()));
    const QString passport = maps + "/sheet.p06";
    auto import = [&] {
        m.said->nameLists.push_back({sxf});
        m.said->names = {kTopo, passport};
        ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из SXF..."));
    };
    import();
    ASSERT_EQ(m.said->Texts(Icon::Information), QStringList{QString::fromUtf8("Конвертация завершена успешно")});
    MapChild* child = OpenSet(*m.w, passport);
    ASSERT_NE(child, nullptr);
    child->prompter = m.said;
    const std::map<QString, QByteArray> before = shapetest::FolderFiles(maps);

    for (const char* reason :
         {"Карта показана в этом окне: ее файлы не заменяются", "Карта открыта для редактирования в другом окне"}) {
        SCOPED_TRACE(reason);
        m.said->shown.clear();
        import();
        // The file and the reason, nothing that blames the source.
        EXPECT_EQ(m.said->Texts(Icon::Warning),
                  QStringList{maps + QString::fromUtf8("/sheet.s06: ") + QString::fromUtf8(reason) +
                              QString::fromUtf8("\nПреобразование не выполнено")});
        EXPECT_EQ(m.said->Texts(Icon::Critical), QStringList());
        EXPECT_EQ(m.said->Texts(Icon::Information), QStringList()) << "no success told";
        EXPECT_EQ(shapetest::FolderFiles(maps), before);
        // A window of another map in front: the sheet is shown in the one behind.
        if (m.w->mdiArea->subWindowList().size() == 1) {
            const QString other = m.base + "/other";
            QDir().mkpath(other);
            for (const char* suffix : {".s06", ".m06", ".h06", ".p06"})
                ASSERT_TRUE(QFile::copy(maps + "/sheet" + suffix, other + "/sheet" + suffix));
            MapChild* front = OpenSet(*m.w, other + "/sheet.p06");
            ASSERT_NE(front, nullptr);
            ASSERT_EQ(m.w->activeMapChild(), front);
        }
    }

    child->prompter = nullptr;
    m.w->mdiArea->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m.said->shown.clear();
    m.said->answers = {true};  // "Да" to replacing the set and its protocol
    import();
    EXPECT_EQ(m.said->Texts(Icon::Information), QStringList{QString::fromUtf8("Конвертация завершена успешно")});
}

// "Импорт из Shape..." into the set a map window shows: the set is not written, and the
// run ends with one box naming the file, the reason and "Преобразование не выполнено"
// (it said only "Ошибка открытия файла" and then "Преобразование завершено"); the set
// stays byte for byte. Shown only in the active window, the reason is that it is shown
// in this window (it was told as open in another window); shown in a window behind
// another one's set, that it is open in another window. With the windows closed the same
// import replaces it.
TEST(ImportCommands, ShapeImportLeavesASetAWindowShows) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    delete TShpQtDialogs::ErrorDialog(false);  // a fresh error message
    const QString layer = m.base + "/Demo/Shape/roads.shp";
    const QString maps = m.base + "/maps";
    QDir().mkpath(maps);
    const QString out = maps + "/roads.s16";
    // The import's own boxes (the save dialog's question whether to replace the set is
    // answered, and left out).
    const auto import = [&] {
        ModalAnswers answers;
        apptest::FileDialogAnswers files({layer, out});
        ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
        return answers.Titled(QStringLiteral("shp_f20s"));
    };
    const QString made = Made(out);
    auto boxes = import();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes[0].text, made);
    // Another set for a window of its own.
    for (const char* suffix : {".s16", ".m16", ".h16", ".p16"})
        ASSERT_TRUE(QFile::copy(maps + "/roads" + suffix, maps + "/other" + suffix));
    const struct Row {
        const char* name;
        const char* opened;  // the set a new window opens, which becomes the active one
        const char* reason;
    } rows[] = {
        {"shown in the active window alone", "roads", "Карта показана в этом окне: ее файлы не заменяются"},
        {"shown in a window behind the active one", "other",
         "Карта открыта для редактирования в другом окне"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(OpenSet(*m.w, maps + "/" + row.opened + ".p16"), nullptr);
        const std::map<QString, QByteArray> before = shapetest::FolderFiles(maps);
        boxes = import();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        const QString refused = QString::fromUtf8(" Файл ") + out + ": " + QString::fromUtf8(row.reason) +
                                QString::fromUtf8("\n Преобразование не выполнено");
        EXPECT_EQ(boxes[0].text, refused);
        QErrorMessage* message = TShpQtDialogs::ErrorDialog(false);
        EXPECT_TRUE(message == nullptr || !message->isVisible()) << "no error of opening a file";
        EXPECT_EQ(shapetest::FolderFiles(maps), before) << "the set as it was, nothing left behind";
        const QString protocol =
            QString::fromUtf8(ReadBytes(m.base + "/Demo/Shape/Report_Shape_file_F20S.txt"));
        EXPECT_TRUE(protocol.endsWith(refused + "\n===============================================\n"))
            << protocol.right(300).toStdString();
    }

    m.w->mdiArea->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    boxes = import();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, made);
}

// "Импорт из Shape..." of one layer the import passes over: the run ends with one box
// naming the layer and its own reason, and "Преобразование не выполнено", and no set is
// written (an old set of the name stays byte for byte). A predefined layer whose table is
// refused made a set of the frame alone over the old one, told as "Сформирована цифровая
// модель"; a layer of a shape type not converted was told as a settings file without
// data, one without objects as orientation elements not found, a polygon of more parts
// than the import takes as a read error. A shape type not converted is named as users
// know it ("PointZ"), not by its number in the format.
TEST(ImportCommands, OnlyShapeLayerPassedOverEndsWithItsReasonAndWritesNoSet) {
    const auto collection = [](const QString& geometries) {
        return R"({"type":"FeatureCollection","features":[)" + geometries + "]}";
    };
    const auto feature = [](const QString& geometry) {
        return QString::fromUtf8(R"({"type":"Feature","properties":{"F_9":"Пункт"},"geometry":)") + geometry +
               "}";
    };
    const QString pointZ = feature(R"({"type":"Point","coordinates":[32.15,54.85,150]})");
    const auto unread = [](const char* reason) {
        return [reason](const QString& shp) {
            return QString::fromUtf8(" Слой %1 не прочитан: %2; ни одна его запись не вошла в модель")
                .arg(shp, QString::fromUtf8(reason));
        };
    };
    const auto noObjects = [](const QString& shp) {
        return QString::fromUtf8(" Нет объектов в файле  ") + shp;
    };
    const struct Row {
        const char* name;
        bool predefined;  // else its settings go into a new settings file
        QString json;
        QStringList ogr;                                  // ogr2ogr's options
        std::function<void(const QString& stem)> damage;  // of the layer's files
        std::function<QString(const QString& shp)> reason;
    } rows[] = {
        {"a predefined layer whose table lacks its 0x0D",
         true,
         TwoMarks(),
         {},
         [](const QString& stem) {
             QByteArray b = ReadBytes(stem + ".dbf");
             ASSERT_EQ(b[32 + 2 * 32], '\x0D');
             b[32 + 2 * 32] = ' ';
             WriteBytes(stem + ".dbf", b);
         },
         [](const QString& shp) {
             return QString::fromUtf8(
                        " Слой %1 не прочитан: заголовок файла dBASE %2 не согласуется с "
                        "описаниями его полей; ни одна его запись не вошла в модель")
                 .arg(shp, shp.left(shp.size() - 4) + ".dbf");
         }},
        {"PointZ", false, collection(pointZ), {}, {}, unread("шейпы типа PointZ не преобразуются")},
        {"PolyLineZ",
         false,
         collection(feature(R"({"type":"LineString","coordinates":[[32.1,54.8,150],[32.3,54.85,160]]})")),
         {},
         {},
         unread("шейпы типа PolyLineZ не преобразуются")},
        {"PolygonZ",
         false,
         collection(feature(R"({"type":"Polygon","coordinates":[[[32.2,54.9,1],[32.3,54.9,1],[32.3,55.0,1],)"
                            R"([32.2,54.9,1]]]})")),
         {},
         {},
         unread("шейпы типа PolygonZ не преобразуются")},
        {"PointM, predefined",
         true,
         collection(pointZ),
         {"-nlt", "POINTM"},
         {},
         unread("шейпы типа PointM не преобразуются")},
        {"MultiPoint, predefined",
         true,
         collection(feature(R"({"type":"MultiPoint","coordinates":[[32.15,54.85],[32.25,54.95]]})")),
         {},
         {},
         unread("шейпы типа MultiPoint не преобразуются")},
        {"no record", true, collection(""), {"-nlt", "POINT"}, {}, noObjects},
        {"null shapes alone",
         true,
         collection(feature("null") + "," + feature("null")),
         {"-nlt", "POINT"},
         {},
         noObjects},
        {"a polygon of 3000 parts",
         true,
         collection(feature(ManySquares(3000))),
         {},
         {},
         [](const QString& shp) {
             return QString::fromUtf8(" Слой %1: записей, в которых больше 2999 частей, пропущено: 1")
                 .arg(shp);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MovedInstallation m;
        ASSERT_NE(m.w, nullptr);
        const QString folder = m.base + "/maps/shape";
        QDir().mkpath(folder);
        WriteBytes(m.base + "/SHP/NAME_SLOI.TXT",
                   row.predefined ? "marks=21100000/*\n" : "other=21100000/*\n");
        const QString layer = shapetest::OgrLayer(folder, "marks", row.json, row.ogr);
        if (row.damage) row.damage(folder + "/marks");
        // An old set of the name the save dialog is given.
        const QString maps = m.base + "/maps";
        for (const char* suffix : {".s16", ".m16", ".h16", ".p16"})
            WriteBytes(maps + "/shape" + suffix, QByteArray("old set ") + suffix);
        const QStringList before = QDir(maps).entryList(QDir::Files | QDir::Hidden);
        ModalAnswers answers;
        answers.newSettingsFile = !row.predefined;
        {
            QStringList chosen = {layer};
            if (!row.predefined) chosen << folder + "/layers.ini";
            apptest::FileDialogAnswers files(chosen << maps + "/shape.s16");
            ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
        }
        EXPECT_EQ(answers.inputDialogs, 1);
        const std::vector<ModalAnswers::Box> boxes = answers.Titled(QStringLiteral("shp_f20s"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes[0].text, row.reason(layer) + QString::fromUtf8("\n Преобразование не выполнено"));
        EXPECT_EQ(QDir(maps).entryList(QDir::Files | QDir::Hidden), before) << "nothing left behind";
        for (const char* suffix : {".s16", ".m16", ".h16", ".p16"})
            EXPECT_EQ(ReadBytes(maps + "/shape" + suffix), QByteArray("old set ") + suffix) << suffix;
        const QString protocol = QString::fromUtf8(ReadBytes(folder + "/Report_Shape_file_F20S.txt"));
        EXPECT_TRUE(protocol.endsWith(QString::fromUtf8(" Преобразование не выполнено\n") +
                                      "===============================================\n"))
            << protocol.right(400).toStdString();
    }
}

// A number field dBASE leaves empty, or whose number overflowed it, holds '*' (GDAL
// writes a null so, and reads it as null): "Импорт из Shape..." stores no characteristic
// for it, where it stored "32:*********"; the other record's number is stored.
TEST(ImportCommands, ShapeNumberOfStarsGetsNoCharacteristic) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    const QString folder = m.base + "/maps/shape";
    QDir().mkpath(folder);
    WriteBytes(m.base + "/SHP/NAME_SLOI.TXT", "marks=21100000/*\n");
    const QString layer = shapetest::OgrLayer(
        folder, "marks",
        QString::fromUtf8(R"({"type":"FeatureCollection","features":[)"
                          R"({"type":"Feature","properties":{"F_9":"Пункт 01","F_32":5},)"
                          R"("geometry":{"type":"Point","coordinates":[32.15,54.85]}},)"
                          R"({"type":"Feature","properties":{"F_9":"Пункт 02","F_32":null},)"
                          R"("geometry":{"type":"Point","coordinates":[32.25,54.95]}}]})"));
    ASSERT_TRUE(ReadBytes(folder + "/marks.dbf").contains("*********")) << "as GDAL writes a null number";
    ModalAnswers answers;
    {
        apptest::FileDialogAnswers files({layer, m.base + "/maps/shape.s16"});
        ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
    }
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes.front().icon, QMessageBox::Information);
    const QByteArray sem = ReadBytes(m.base + "/maps/shape.h16");
    EXPECT_TRUE(sem.contains("32:5/")) << sem.toStdString();
    EXPECT_FALSE(sem.contains("32:*")) << sem.toStdString();
    MapChild* child = OpenSet(*m.w, m.base + "/maps/shape.p16");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ObjectsOfCode(child, "21100000"), 2);
    EXPECT_EQ(FindByName(*m.w, child, QString::fromUtf8("Пункт 02")),
              QStringList{QString::fromUtf8("Пункт 02")});
}

// The items ("code:value") of the objects of a code in the set the window shows, an
// object's items in the order stored, the objects in the order of the map's planes.
std::vector<QStringList> ItemsOfCode(MapChild* child, const char* code) {
    std::vector<QStringList> objects;
    const auto* map = dynamic_cast<const TMap*>(child->adminMaps->GetActiveMap());
    for (int i = 0; map && i < map->Size(); ++i)
        if (const auto* plane = dynamic_cast<const TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (const auto* o = dynamic_cast<const TVObj*>(plane->At(k)); o && o->Code.str() == code) {
                    std::string sem;
                    o->ReadSem(sem);
                    sem = sem.substr(0, sem.find('\0'));
                    QStringList items;
                    for (const QString& item : FromCp1251(sem.data(), int(sem.size())).split('/'))
                        if (!item.trimmed().isEmpty()) items << item.trimmed();
                    objects.push_back(items);
                }
    return objects;
}

// Tables as GDAL, python3-dbf (Visual FoxPro) and pyshp write them, in one
// "Импорт из Shape...", the third layer's fields identified in its settings dialog with
// the mouse; the set opened holds each value as its writer meant it:
// - an empty date ("00000000", GDAL's null) gets no characteristic (it was stored as a
//   date of zeros);
// - Visual FoxPro's integer, currency, double and date-time are stored as their values
//   (they were their bytes read as text); an integer in a length not its own is left out
//   and named in the end box;
// - two fields of one name and a field without a name keep their own characteristics
//   (both names took the second's, and the nameless field was lost), and the end box
//   names them.
TEST(ImportCommands, ShapeValuesAreStoredAsTheirWritersMeanThem) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    const QString folder = m.base + "/maps/shape";
    QDir().mkpath(folder);
    WriteBytes(m.base + "/SHP/NAME_SLOI.TXT", "dates=21100000/*\nfoxpro=21300000/*\n");
    WriteBytes(m.base + "/SHP/ATRIBUTI_F20S.TXT",
               QString::fromUtf8("9:Название/ 100:Глубина/ 101:Примечание/").toUtf8());
    const QString dates = shapetest::OgrLayer(
        folder, "dates",
        QString::fromUtf8(R"({"type":"FeatureCollection","features":[)"
                          R"({"type":"Feature","properties":{"F_9":"Пункт 01","F_33":"2021-05-07"},)"
                          R"("geometry":{"type":"Point","coordinates":[32.15,54.85]}},)"
                          R"({"type":"Feature","properties":{"F_9":"Пункт 02","F_33":null},)"
                          R"("geometry":{"type":"Point","coordinates":[32.25,54.95]}}]})"));
    ASSERT_TRUE(ReadBytes(folder + "/dates.dbf").contains("00000000")) << "as GDAL writes a null date";

    const QString foxpro = shapetest::OgrLayer(folder, "foxpro", TwoMarks());
    QFile::remove(folder + "/foxpro.dbf");
    QFile::remove(folder + "/foxpro.cpg");
    shapetest::PythonDbfTable(folder + "/foxpro.dbf", "vfp",
                              "F_9 C(20); F_34 I; F_35 Y; F_36 B; F_37 T; F_38 C(3)",
                              {QString::fromUtf8("('Пункт 01', -123456, Decimal('1234.5678'), 2.5, "
                                                 "datetime(2024, 3, 15, 13, 45, 30), '123')"),
                               QString::fromUtf8("('Пункт 02', 7, Decimal('-0.5'), -0.001, None, '456')")});
    // F_38 made an integer of three bytes, a length no writer gives one.
    QByteArray table = ReadBytes(folder + "/foxpro.dbf");
    ASSERT_EQ(table.mid(32 + 5 * 32, 5), QByteArray("F_38\0", 5));
    table[32 + 5 * 32 + 11] = 'I';
    WriteBytes(folder + "/foxpro.dbf", table);

    const QString wells = folder + "/wells.shp";
    shapetest::PyshpPointLayer(wells, "[('NAME', 'C', 20), ('NAME', 'C', 20), ('', 'C', 20)]",
                               {QString::fromUtf8("((32.2, 54.9), ('Колодец 1', 'глубокий', 'у дороги'))")});
    ASSERT_TRUE(QFile::copy(folder + "/dates.prj", folder + "/wells.prj"));

    const QString out = m.base + "/maps/shape.s16";
    ModalAnswers answers;
    answers.newSettingsFile = true;
    answers.identify = {{0, 0}, {1, 1}, {2, 2}};
    {
        apptest::FileDialogAnswers files({dates + "\n" + foxpro + "\n" + wells, folder + "/layers.ini", out});
        ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
    }
    EXPECT_EQ(answers.settingsDialogs, 1) << "the pyshp layer's";
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes.front().icon, QMessageBox::Warning);
    EXPECT_EQ(answers.boxes.front().text,
              Made(out) + QString::fromUtf8(
                  "\n"
                  " Слой %1: значения полей файла dBASE %2 не читаются и не записаны: \"F_38\" (тип "
                  "I, длина 3)\n"
                  " Слой %3: в файле dBASE %4 поля 1, 2 с одним именем \"NAME\"\n"
                  " Слой %3: в файле dBASE %4 поле 3 без имени")
                  .arg(foxpro, folder + "/foxpro.dbf", wells, folder + "/wells.dbf"));

    MapChild* child = OpenSet(*m.w, m.base + "/maps/shape.p16");
    ASSERT_NE(child, nullptr);
    const auto items = [](std::initializer_list<const char*> texts) {
        QStringList list;
        for (const char* t : texts) list << QString::fromUtf8(t);
        return list;
    };
    EXPECT_EQ(ItemsOfCode(child, "21100000"),
              (std::vector<QStringList>{items({"9:Пункт 01", "33:20210507"}), items({"9:Пункт 02"})}));
    EXPECT_EQ(ItemsOfCode(child, "21300000"),
              (std::vector<QStringList>{
                  items({"9:Пункт 01", "34:-123456", "35:1234.5678", "36:2.5", "37:20240315 13:45:30"}),
                  items({"9:Пункт 02", "34:7", "35:-0.5", "36:-0.001"})}));
    EXPECT_EQ(ItemsOfCode(child, "31420000"),
              (std::vector<QStringList>{items({"9:Колодец 1", "100:глубокий", "101:у дороги"})}));
}

// Tables python3-dbf and pyshp write, in one "Импорт из Shape...", the Visual FoxPro
// layer's fields identified in its settings dialog with the mouse, each with the
// characteristic of its row; the set opened holds each value as python3-dbf reads it
// back, and the end box names what was left out:
// - a Visual FoxPro null (its bit of "_NullFlags" set) gets no characteristic (a null
//   integer or currency was stored as "0", a null logical as "?");
// - the system field "_NULLFLAGS" is not offered in the dialog and never stored (it was
//   offered, and stored as a characteristic holding its raw byte);
// - memo fields (Visual FoxPro's and dBASE III's "M") are named as not read (their block
//   numbers, "1" or a raw byte, were stored as the value);
// - a record of values whose shape is Null is told as left out (it was dropped under a
//   plain success).
TEST(ImportCommands, ShapeNullsMemosAndEmptyShapesAreToldNotStored) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    const QString folder = m.base + "/maps/shape";
    QDir().mkpath(folder);
    WriteBytes(m.base + "/SHP/NAME_SLOI.TXT", "memos=21100000/*\nwells=21300000/*\n");
    const int codes[] = {9, 34, 35, 36, 37, 38, 39, 40, 41, 50};
    QStringList characteristics;
    for (const int code : codes) characteristics << QString::number(code) + QString::fromUtf8(":Признак ") +
                                                        QString::number(code);
    WriteBytes(m.base + "/SHP/ATRIBUTI_F20S.TXT", (characteristics.join("/ ") + "/").toUtf8());

    const QString foxpro = shapetest::OgrLayer(folder, "foxpro", TwoMarks());
    QFile::remove(folder + "/foxpro.dbf");
    QFile::remove(folder + "/foxpro.cpg");
    shapetest::PythonDbfTable(
        folder + "/foxpro.dbf", "vfp",
        "F_9 C(20) NULL; F_34 I NULL; F_35 Y NULL; F_36 B NULL; F_37 T NULL; F_38 N(8,2) NULL; F_39 D NULL; "
        "F_40 L NULL; F_41 M",
        {QString::fromUtf8("('Пункт 01', Null, Null, 2.5, Null, 12.25, date(2020, 1, 2), Null, 'заметка')"),
         QString::fromUtf8("(Null, -7, Decimal('3.25'), Null, datetime(2024, 3, 15, 13, 45, 30), Null, Null, True, "
                           "'вторая заметка')")});
    const QString memos = shapetest::OgrLayer(folder, "memos", TwoMarks());
    QFile::remove(folder + "/memos.dbf");
    QFile::remove(folder + "/memos.cpg");
    shapetest::PythonDbfTable(folder + "/memos.dbf", "db3", "F_9 C(20); F_41 M",
                              {QString::fromUtf8("('Пункт 01', 'заметка')"), QString::fromUtf8("('Пункт 02', '')")});
    const QString wells = folder + "/wells.shp";
    shapetest::PyshpPointLayer(wells, "[('F_9', 'C', 20)]",
                               {QString::fromUtf8("((32.2, 54.9), ('Колодец 1',))"),
                                QString::fromUtf8("(None, ('Колодец 2',))"), "(None, ('',))"});

    const QString out = m.base + "/maps/shape.s16";
    ModalAnswers answers;
    answers.newSettingsFile = true;
    answers.identifyEvery = true;
    {
        apptest::FileDialogAnswers files({foxpro + "\n" + memos + "\n" + wells, folder + "/layers.ini", out});
        ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
    }
    EXPECT_EQ(answers.settingsDialogs, 1) << "the Visual FoxPro layer's";
    EXPECT_EQ(answers.offered,
              (QStringList{"F_9", "F_34", "F_35", "F_36", "F_37", "F_38", "F_39", "F_40", "F_41"}));
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes.front().icon, QMessageBox::Warning);
    EXPECT_EQ(answers.boxes.front().text,
              Made(out) + QString::fromUtf8(
                  "\n"
                  " Слой %1: значения полей файла dBASE %2 не читаются и не записаны: \"F_41\" (тип M, длина 4)\n"
                  " Слой %3: значения полей файла dBASE %4 не читаются и не записаны: \"F_41\" (тип M, длина 10)\n"
                  " Слой %5: записей без геометрии (пустой шейп), значения которых в файле dBASE %6 не вошли в "
                  "модель: 1")
                  .arg(foxpro, folder + "/foxpro.dbf", memos, folder + "/memos.dbf", wells, folder + "/wells.dbf"));
    const QString protocol = QString::fromUtf8(ReadBytes(folder + "/Report_Shape_file_F20S.txt"));
    EXPECT_TRUE(protocol.contains(QString::fromUtf8("значения которых в файле dBASE %1 не вошли в модель: 1")
                                      .arg(folder + "/wells.dbf")))
        << protocol.toStdString();

    // The values as python3-dbf reads the table back, each under the characteristic of
    // its field's row; the memo field's none.
    std::vector<QStringList> expected;
    for (const QStringList& record : shapetest::PythonDbfValues(folder + "/foxpro.dbf")) {
        ASSERT_EQ(record.size(), 9);
        QStringList items;
        for (int k = 0; k < 8; ++k)
            if (!record[k].isEmpty()) items << QString::number(codes[k]) + ":" + record[k];
        expected.push_back(items);
    }
    const auto items = [](std::initializer_list<const char*> texts) {
        QStringList list;
        for (const char* t : texts) list << QString::fromUtf8(t);
        return list;
    };
    EXPECT_EQ(expected, (std::vector<QStringList>{items({"9:Пункт 01", "36:2.5", "38:12.25", "39:20200102"}),
                                                   items({"34:-7", "35:3.25", "37:20240315 13:45:30", "40:T"})}))
        << "the values python3-dbf wrote";
    MapChild* child = OpenSet(*m.w, m.base + "/maps/shape.p16");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ItemsOfCode(child, "31420000"), expected);
    EXPECT_EQ(ItemsOfCode(child, "21100000"),
              (std::vector<QStringList>{items({"9:Пункт 01"}), items({"9:Пункт 02"})}));
    EXPECT_EQ(ItemsOfCode(child, "21300000"), (std::vector<QStringList>{items({"9:Колодец 1"})}));
}

}  // namespace test_importcommands_cases

// Sheets and regions opened through "Открыть карту..." as a user meets them: a layer
// whose objects were all deleted stretches the map no further than its live objects
// after the sheet is opened again; a path with Cyrillic letters reads as it is in
// "Список карт" and in the map parameters; a region passport cut short opens its intact
// sheets and tells which are missing.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "desk.h"
#include "filedialoganswers.h"
#include "inspect/viewparammap.h"
#include "inspect/windowlayer.h"
#include "mapwindow/qadminmaps.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"

namespace test_openedsheets_cases {

using desk::Desk;

namespace {

// Opens a file through "Открыть карту...", answering its file dialog; the new map
// window, or null when none came.
MapChild* OpenByCommand(Desk& d, const QString& file) {
    const int before = int(d.w->mdiArea->subWindowList().size());
    {
        apptest::FileDialogAnswers answers({file});
        d.Act("openMapAct")->trigger();
    }
    // A load refused at once starts no thread; one that ends brings its window, or the
    // box that tells why it failed.
    const int boxes = int(d.said->shown.size());
    if (!apptest::SpinUntil([&] {
            return d.w->loadThread == nullptr || d.w->mdiArea->subWindowList().size() > before ||
                   int(d.said->shown.size()) > boxes;
        }))
        return nullptr;
    if (d.w->mdiArea->subWindowList().size() <= before) return nullptr;
    MapChild* child = d.Child();
    if (child) child->prompter = d.said;
    return child;
}

// A folder under the desk's program folder (UTF-8 name), made.
std::string Folder(Desk& d, const char* name) {
    const QString path = d.world.folders.baseDir + QLatin1Char('/') + QString::fromUtf8(name);
    QDir().mkpath(path);
    return apptest::Std(path);
}

}  // namespace

// The only object of a layer deleted with the Delete key: the sheet opened again has
// the bounds of its live objects, not bounds stretched down to (1, 1), and the window's
// scene is the size of the sheet.
TEST(OpenedSheets, ALayerOfDeletedObjectsDoesNotStretchTheMap) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const double x0 = 7400000, y0 = 6100000;
    const fixtures::F20SSheetSpec spec = fixtures::SampleSheet(Folder(d, "far"), "N3901", x0, y0);
    const QString sheet = QString::fromStdString(fixtures::WriteF20SSheet(spec).Passport);
    const TRectD live(x0, y0, x0 + 10000, y0 + 10000);  // the frame holds every live object

    MapChild* child = OpenByCommand(d, sheet);
    ASSERT_NE(child, nullptr);
    auto* map = dynamic_cast<TMap*>(child->adminMaps->GetActiveMap());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Bounds, live);
    // The point (object 2) is the only object of its layer.
    TVObj* point = map->FindObjectByNumber(2);
    ASSERT_NE(point, nullptr);
    auto* layer = static_cast<TPlane*>(point->Parent);
    ASSERT_EQ(layer->Size(), 1);
    const std::string layerCode = layer->Code;

    d.Act("identObjAct")->trigger();
    d.Click(d.At(x0 + 1000, y0 + 1000));
    ASSERT_NE(child->currentObj, nullptr);
    ASSERT_EQ(static_cast<TVObj*>(child->currentObj.get())->Number, 2);
    QTest::keyClick(child, Qt::Key_Delete);
    ASSERT_TRUE(map->FindObjectByNumber(2) == nullptr || map->FindObjectByNumber(2)->Deleted);

    d.w->mdiArea->closeAllSubWindows();
    QApplication::processEvents();
    child = OpenByCommand(d, sheet);
    ASSERT_NE(child, nullptr);
    map = dynamic_cast<TMap*>(child->adminMaps->GetActiveMap());
    ASSERT_NE(map, nullptr);
    TPlane* emptied = map->FindPlaneByCode(layerCode);
    ASSERT_NE(emptied, nullptr);
    ASSERT_EQ(emptied->Size(), 1);
    EXPECT_TRUE(emptied->At(0)->Deleted);
    EXPECT_TRUE(emptied->Bounds.IsEmpty());
    EXPECT_EQ(map->Bounds, live);
    // At the opening scale the scene holds the sheet with its margin, not the way to the
    // origin.
    const QRectF scene = child->sceneRect();
    const QPointF a = d.At(x0, y0), b = d.At(x0 + 10000, y0 + 10000);
    const double sheetWidth = std::abs(b.x() - a.x());
    EXPECT_LT(scene.width(), 10 * sheetWidth + 2000) << scene.width() << " " << sheetWidth;
}

// A sheet and a region in a folder with Cyrillic letters: "Список карт" and the map
// parameters' "Имя файла" show the path as the user chose it.
TEST(OpenedSheets, CyrillicPathsReadAsTheyAre) {
    struct Row {
        const char* name;
        bool region;
        const char* listed;  // the file's name as the row begins
    } rows[] = {
        {"sheet", false, "лист.p06"},
        {"region", true, "район.rag"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const std::string folder = Folder(d, "карты");
        const fixtures::F20SSheetSpec single = fixtures::SampleSheet(folder, "лист", 0, 0);
        const QString sheet = QString::fromStdString(fixtures::WriteF20SSheet(single).Passport);
        const fixtures::F20SSheetSpec member = fixtures::SampleSheet(folder, "N3702", 0, 0);
        fixtures::WriteF20SSheet(member);
        const QString rag = QString::fromStdString(folder) + QString::fromUtf8("/район.rag");
        fixtures::WriteRegionPassport(apptest::Std(rag), {member});
        const QString file = r.region ? rag : sheet;

        MapChild* child = OpenByCommand(d, file);
        ASSERT_NE(child, nullptr);
        d.Act("windowLayersAct")->trigger();  // "Список карт"
        QApplication::processEvents();
        windowlayer* list = d.w->mapList;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->layerWidget->rowCount(), 1);
        QTableWidgetItem* item = list->layerWidget->item(0, 1);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(r.listed) + QLatin1Char('(') + file + QLatin1Char(')'));

        // The name cell chosen with the mouse, "Параметры " from its context menu.
        const QPoint at = list->layerWidget->visualItemRect(item).center();
        QTest::mouseClick(list->layerWidget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        list->menuRunner = [list](QMenu* menu, QPoint) {
            for (QAction* a : menu->actions())
                if (a == list->paramAct) a->trigger();
        };
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->layerWidget->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->layerWidget->viewport(), &menuEvent);
        const auto dialogs = list->findChildren<QViewParamMap*>();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0]->lineEdit_9->text(), file);
        delete dialogs[0];
    }
}

// A region passport whose last sheet record is cut off: the region opens with the sheets
// of its intact records, and the user is told which sheet is missing.
TEST(OpenedSheets, ARegionPassportCutShortOpensItsIntactSheets) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const std::string folder = Folder(d, "cut");
    std::vector<fixtures::F20SSheetSpec> specs;
    for (int i = 0; i < 3; ++i) {
        fixtures::F20SSheetSpec s =
            fixtures::SampleSheet(folder, "N37" + std::to_string(10 + i), 0, 0, 55.0, 37.0 + 0.125 * i);
        s.OriginX = 10000.0 * i;
        fixtures::WriteF20SSheet(s);
        specs.push_back(s);
    }
    const std::string rag = folder + "/region.rag";
    fixtures::WriteRegionPassport(rag, specs);
    auto bytes = fixtures::ReadAll(rag);
    ASSERT_EQ(bytes.size(), 296u + 3 * 992u);
    bytes.resize(296 + 2 * 992 + 400);
    fixtures::WriteAll(rag, bytes);

    MapChild* child = OpenByCommand(d, QString::fromStdString(rag));
    ASSERT_NE(child, nullptr);
    auto* region = dynamic_cast<TReg*>(child->adminMaps->GetActiveMap());
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->Size(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_GT(static_cast<CObjContainer*>(region->At(i))->Size(), 0) << i;

    const QStringList boxes = d.Boxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes[0], QString::fromStdString(rag) +
                            QString::fromUtf8("\nОбъявлено количество карт  3\nЗагружено количество карт  2\n"
                                              "Не все карты загружены  \nНет записи карты 3 в паспорте района"));
}

// Files that are no map sheet opened with "Открыть карту..." under a sheet's name (a
// text, random bytes): the box says the file is not a map sheet, where it said that the
// records file of its set does not open ("Ошибка открытия файла справки"); no window
// comes and the file stays byte for byte. A real passport whose records file is missing
// is still told so.
TEST(OpenedSheets, AFileThatIsNoMapSheetIsToldSo) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const std::string folder = Folder(d, "notmaps");
    std::vector<unsigned char> noise(4096);
    uint32_t seed = 12345;
    for (unsigned char& c : noise) c = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 24);
    noise[72] = 'x';  // no passport's version by chance
    const std::string text = "Список дел\nкупить карту N-37-001\n";
    const std::string lonePassport = folder + "/N3701.p06";
    fixtures::WriteAll(lonePassport, fixtures::ReadAll(apptest::Std(d.sheet)));
    const struct {
        const char* name;
        std::string file;
        std::vector<unsigned char> bytes;  // written unless empty
        const char* says;
    } rows[] = {
        {"a text", folder + "/notes.p06", std::vector<unsigned char>(text.begin(), text.end()),
         "Файл не является паспортом листа карты"},
        {"random bytes", folder + "/noise.p06", noise, "Файл не является паспортом листа карты"},
        {"a passport without its set", lonePassport, {}, "Ошибка открытия файла справки"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.bytes.empty()) fixtures::WriteAll(row.file, row.bytes);
        const std::vector<unsigned char> before = fixtures::ReadAll(row.file);
        const QString file = QString::fromStdString(row.file);
        d.said->shown.clear();
        EXPECT_EQ(OpenByCommand(d, file), nullptr);
        EXPECT_EQ(d.Boxes(), QStringList{QString::fromUtf8("Карта не загружена: %1\n%2").arg(file, QString::fromUtf8(row.says))});
        EXPECT_TRUE(d.w->mdiArea->subWindowList().isEmpty());
        EXPECT_EQ(fixtures::ReadAll(row.file), before);
    }
}

// A sheet opened before, of which no object is now whole (its records file cut in its
// header or behind it, its metric emptied), opened with "Открыть карту...": the box names the damaged file and
// what is missing from it, where it said "Геообъекты в карте отсутствуют", as if the
// sheet were empty; no window comes and the files stay byte for byte.
TEST(OpenedSheets, ASheetOfWhichNothingIsWholeIsToldDamagedNotEmpty) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const struct {
        const char* name;
        char file;     // 's' records, 'm' metric
        size_t keep;   // bytes kept of it
        const char* says;
    } rows[] = {
        {"records cut in their header", 's', 60, "заголовок обрезан (60 байт из 120)"},
        {"records cut behind their header", 's', 120, "обрезан, не хватает записей объектов"},
        {"metric emptied", 'm', 0, "обрезан, не хватает метрики объектов"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = "cut" + std::to_string(++n);
        const fixtures::F20SSheetFiles set =
            fixtures::WriteF20SSheet(fixtures::SampleSheet(Folder(d, name.c_str()), "N3901", 7400000, 6100000));
        // A sheet the user has worked with (its first load marks it and writes its
        // styles), damaged afterwards.
        ASSERT_NE(OpenByCommand(d, QString::fromStdString(set.Passport)), nullptr);
        d.w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        const std::string& cut = row.file == 's' ? set.Records : set.Metric;
        std::vector<unsigned char> bytes = fixtures::ReadAll(cut);
        ASSERT_GT(bytes.size(), row.keep);
        bytes.resize(row.keep);
        fixtures::WriteAll(cut, bytes);
        const std::vector<std::vector<unsigned char>> before = {fixtures::ReadAll(set.Passport), fixtures::ReadAll(set.Records),
                                                                fixtures::ReadAll(set.Metric), fixtures::ReadAll(set.Semantics)};
        const QString passport = QString::fromStdString(set.Passport);
        d.said->shown.clear();
        EXPECT_EQ(OpenByCommand(d, passport), nullptr);
        const QString boxes = d.Boxes().join(QLatin1Char('|'));
        EXPECT_TRUE(boxes.startsWith(QString::fromUtf8("Карта не загружена: ") + passport)) << boxes.toStdString();
        EXPECT_TRUE(boxes.contains(QString::fromUtf8("Файл %1 поврежден: ").arg(QString::fromStdString(cut))))
            << boxes.toStdString();
        EXPECT_TRUE(boxes.contains(QString::fromUtf8(row.says))) << boxes.toStdString();
        EXPECT_FALSE(boxes.contains(QString::fromUtf8("Геообъекты в карте отсутствуют"))) << boxes.toStdString();
        EXPECT_TRUE(d.w->mdiArea->subWindowList().isEmpty());
        const std::vector<std::vector<unsigned char>> after = {fixtures::ReadAll(set.Passport), fixtures::ReadAll(set.Records),
                                                               fixtures::ReadAll(set.Metric), fixtures::ReadAll(set.Semantics)};
        for (size_t k = 0; k < after.size(); ++k)
            EXPECT_TRUE(after[k] == before[k]) << "file " << k << " of the set was written";
    }
}

// Sets never opened before of which nothing can be shown (their metric emptied or cut
// to its first point), opened with "Открыть карту..." alone or as sheets of a region:
// the damaged sets keep their files byte for byte, while a whole sheet of the region is
// written as its first load writes it (its styles, its header marked as loaded). Before,
// the first load marked the header of a damaged set and wrote the styles of what it
// could read, and then the set was refused.
TEST(OpenedSheets, ASetRefusedOnItsFirstOpeningIsLeftAsItWas) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const struct {
        const char* name;
        bool region;
        std::vector<long> metricKept;  // per sheet: bytes of its metric kept, -1 whole
    } rows[] = {
        {"a sheet, metric emptied", false, {0}},
        {"a sheet, metric cut to its first point", false, {16}},
        {"a region, every sheet's metric emptied", true, {0, 0}},
        {"a region, one sheet's metric emptied", true, {0, -1}},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = Folder(d, ("fresh" + std::to_string(++n)).c_str());
        std::vector<fixtures::F20SSheetSpec> specs;
        std::vector<fixtures::F20SSheetFiles> sets;
        for (size_t i = 0; i < row.metricKept.size(); ++i) {
            fixtures::F20SSheetSpec spec =
                fixtures::SampleSheet(folder, "N37" + std::to_string(10 + i), 10000.0 * double(i), 0, 55.0,
                                      37.0 + 0.125 * double(i));
            sets.push_back(fixtures::WriteF20SSheet(spec));
            specs.push_back(spec);
            if (row.metricKept[i] < 0) continue;
            std::vector<unsigned char> metric = fixtures::ReadAll(sets.back().Metric);
            ASSERT_GT(long(metric.size()), row.metricKept[i]);
            metric.resize(size_t(row.metricKept[i]));
            fixtures::WriteAll(sets.back().Metric, metric);
        }
        const std::string rag = folder + "/region.rag";
        if (row.region) fixtures::WriteRegionPassport(rag, specs);
        std::vector<std::map<char, desk::FileStamp>> before;
        for (const auto& set : sets) {
            desk::AgeSet(QString::fromStdString(set.Passport));
            before.push_back(desk::SetStamps(QString::fromStdString(set.Passport)));
        }

        d.said->shown.clear();
        MapChild* opened = OpenByCommand(d, QString::fromStdString(row.region ? rag : sets[0].Passport));
        if (!row.region) EXPECT_EQ(opened, nullptr) << "a sheet of which nothing can be shown is refused";
        for (size_t i = 0; i < sets.size(); ++i) {
            SCOPED_TRACE("sheet " + std::to_string(i));
            const auto after = desk::SetStamps(QString::fromStdString(sets[i].Passport));
            if (row.metricKept[i] >= 0) {
                for (char letter : {'p', 's', 'm', 'h'})
                    EXPECT_TRUE(after.at(letter) == before[i].at(letter)) << "file ." << letter << " was written";
            } else {
                EXPECT_FALSE(after.at('s') == before[i].at('s')) << "the whole sheet's first load wrote nothing";
                EXPECT_EQ(after.at('s').bytes.at(75), 1) << "the whole sheet is marked as loaded";
            }
        }
        d.w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
    }
}

}  // namespace test_openedsheets_cases

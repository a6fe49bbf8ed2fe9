// The landing-site search of a map window from end to end: a sheet written to files and
// loaded as the program loads it, the user map made beside it for the sites, the
// parameter dialog filled and pressed as a user does, relief matrices written and
// opened, and the boxes answered by a script.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <functional>
#include <set>

#include "editengine/polyline.h"
#include "editengine/tmapeditor.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "terrain/paramsearcharea.h"
#include "terrain/tppoisk_set.h"
#include "terraintest.h"

namespace test_sitesearch_cases {

namespace {

using terraintest::kAxial27;
using terraintest::kDeg;

// The search rectangle of most cases: 1000 m x 700 m, 5 x 3 sites of 200 m.
const TRectD kRect(2000.0, 6100000.0, 3000.0, 6100700.0);

// What the dialog is given before "Выполнить" is pressed; empty texts stay as the
// dialog proposes them.
struct DialogInput {
    QString length, width, slope, distance;
    bool slopeChecked = true;
    std::vector<int> untick;  // rows to untick
    bool cancel = false;
};

// Runs the parameter dialog through the inputs given in order and records its texts.
struct DialogScript {
    std::vector<DialogInput> inputs;
    int runs = 0;
    QString title;
    std::vector<QString> codes, names;
    std::vector<bool> ticked;
    QString proposed[4];

    DialogScript() {
        Tppoisk_set::DialogRunner() = [this](ParamSearchArea* d) {
            ++runs;
            title = d->windowTitle();
            proposed[0] = d->lineEdit->text();
            proposed[1] = d->lineEdit_2->text();
            proposed[2] = d->lineEdit_3->text();
            proposed[3] = d->lineEdit_4->text();
            codes.clear();
            names.clear();
            ticked.clear();
            for (int r = 0; r < d->tableWidget->rowCount(); ++r) {
                codes.push_back(d->tableWidget->item(r, 0)->text());
                names.push_back(d->tableWidget->item(r, 1)->text());
                ticked.push_back(d->tableWidget->item(r, 0)->checkState() == Qt::Checked);
            }
            if (inputs.empty()) return int(QDialog::Rejected);
            const DialogInput in = inputs.front();
            inputs.erase(inputs.begin());
            if (in.cancel) {
                d->pushButton_3->click();
                return d->result();
            }
            if (!in.length.isNull()) d->lineEdit->setText(in.length);
            if (!in.width.isNull()) d->lineEdit_2->setText(in.width);
            if (!in.slope.isNull()) d->lineEdit_3->setText(in.slope);
            if (!in.distance.isNull()) d->lineEdit_4->setText(in.distance);
            d->checkBox_3->setChecked(in.slopeChecked);
            for (int r : in.untick) d->tableWidget->item(r, 0)->setCheckState(Qt::Unchecked);
            d->setResult(QDialog::Rejected);
            d->pushButton_2->click();
            // A refused size leaves the dialog open: the next input is typed into it.
            while (d->result() != QDialog::Accepted && !inputs.empty() && !inputs.front().cancel) {
                const DialogInput next = inputs.front();
                inputs.erase(inputs.begin());
                if (!next.length.isNull()) d->lineEdit->setText(next.length);
                if (!next.width.isNull()) d->lineEdit_2->setText(next.width);
                d->pushButton_2->click();
            }
            return d->result();
        };
    }
    ~DialogScript() { Tppoisk_set::DialogRunner() = nullptr; }
};

std::unique_ptr<TResFStore> StoreIn(const std::string& folder) {
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(folder);
    auto store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
    EXPECT_EQ(store->LoadMain(), 0);
    return store;
}

// A window whose main map is a sheet written with the given objects and loaded from its
// files (x 0 .. 20 km east, y 6090 .. 6110 km north about the axial meridian 27°).
struct SiteWindow {
    fixtures::ScratchDir dir{"sitesearch"};
    std::unique_ptr<TResFStore> store;
    TScriptedPrompter prompter;
    std::unique_ptr<MapChild> view;
    TF20Map* main = nullptr;
    QStringList statusTexts;

    explicit SiteWindow(const std::vector<fixtures::F20SObjectSpec>& objects = {}) {
        store = StoreIn(dir.Path() + "/classif");
        fixtures::F20SSheetSpec sheet;
        sheet.Folder = dir.Path();
        sheet.BaseName = "S27";
        sheet.AxialMeridian = kAxial27;
        // A frame object, so that the sheet and the user map beside it have one.
        fixtures::F20SObjectSpec frame;
        frame.Code = "14000000";
        frame.Kind = '2';
        frame.Points = {0, 6090000, 20000, 6090000, 20000, 6110000, 0, 6110000, 0, 6090000};
        sheet.Objects.push_back(frame);
        for (const auto& o : objects) sheet.Objects.push_back(o);
        const fixtures::F20SSheetFiles files = fixtures::WriteF20SSheet(sheet);
        int result = 0;
        std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, files.Passport, store.get(), result));
        EXPECT_EQ(result, 1);
        map->Bounds = TRectD(0.0, 6090000.0, 20000.0, 6110000.0);
        map->Param->AxialMeridian = kAxial27;
        map->Param->Extent = map->Bounds;
        map->Param->VisibleRect = map->Bounds;
        map->Param->Flags = kParamMainMap | kParamActiveMap;
        view = std::make_unique<MapChild>(store.get(), QString());
        view->resize(400, 300);
        view->prompter = &prompter;
        QObject::connect(view.get(), &MapChild::SendStatusBar,
                         [this](QString text, int pos) { statusTexts << QString::number(pos) + ":" + text; });
        main = map.get();
        EXPECT_EQ(
            view->LoadMap(QString::fromStdString(files.Passport), map.release(), nullptr, {}, {}, false, 0),
            1);
    }
    ~SiteWindow() { view.reset(); }

    // Opens a matrix of heights f(x, y) over the whole map, 50 m cells.
    void OpenMatrix(const std::function<double(double, double)>& f, double x1 = 0, double y2 = 6110000,
                    int rows = 401, int columns = 401) {
        const MatrixFixture m = terraintest::PlaneMatrix(rows, columns, 50, x1, y2, f, kAxial27);
        const QString path =
            QString::fromStdString(dir.Path()) + QStringLiteral("/m%1.mvr").arg(view->reliefMatrices.size());
        ASSERT_TRUE(WriteMatrixFile(path.toStdString(), m));
        ASSERT_EQ(view->LoadMatrices({path}), 1);
    }

    void Search(const TRectD& rect = kRect) {
        view->setTaskMode(ModeFunTask::SearchSites);
        view->SearchSites(rect);
    }

    TPlane* SitePlane() const {
        auto* target = dynamic_cast<TMap*>(view->adminMaps->GetVirtualMap());
        return target ? target->FindPlaneByCode("T1000000") : nullptr;
    }
    std::vector<TVObj*> Sites() const {
        std::vector<TVObj*> out;
        if (TPlane* p = SitePlane())
            for (int i = 0; i < p->Size(); ++i) out.push_back(dynamic_cast<TVObj*>(p->At(i)));
        return out;
    }
    // The north-west corners of the sites as "x,y" (metres from the rectangle's x1, y2).
    std::vector<std::string> Corners(const TRectD& rect = kRect) const {
        std::vector<std::string> out;
        for (TVObj* o : Sites()) {
            double xy[10] = {};
            o->ReadMetric(xy, sizeof xy);
            out.push_back(std::to_string(int(std::lround(xy[0] - rect.x1))) + "," +
                          std::to_string(int(std::lround(rect.y2 - xy[1]))));
        }
        return out;
    }
    QString LastBox() const { return prompter.shown.empty() ? QString() : prompter.shown.back().text; }
};

std::vector<std::string> GridCorners(int cols, int rows, int length = 200, int width = 200) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out.push_back(std::to_string(c * length) + "," + std::to_string(r * width));
    return out;
}

TEST(SiteSearch, EmptyMapWithoutMatricesGivesEveryCellAsASite) {
    SiteWindow w;
    DialogScript dialog;
    dialog.inputs = {{}};
    w.prompter.answers = {true};
    w.Search();

    // The question, the dialog with its proposals and class table, the closing message.
    ASSERT_GE(w.prompter.shown.size(), 2u);
    EXPECT_EQ(w.prompter.shown[0].title, "Поиск площадок");
    EXPECT_EQ(w.prompter.shown[0].text, "Не найдена матрица высот, продолжить без учета рельефа?");
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.title, "Установка параметров для поиска объектов \"площадка\"");
    EXPECT_EQ(dialog.proposed[0], "200");
    EXPECT_EQ(dialog.proposed[1], "200");
    EXPECT_EQ(dialog.proposed[2], "2");
    EXPECT_EQ(dialog.proposed[3], "100");
    ASSERT_EQ(dialog.codes.size(), 32u);
    EXPECT_EQ(dialog.codes[0], "71300000");
    EXPECT_EQ(dialog.names[0], "Травянистая растительность");
    EXPECT_EQ(dialog.codes[9], "72530000");
    EXPECT_EQ(dialog.names[9], "Почвы_деpново_подзолистые");
    EXPECT_EQ(dialog.codes[31], "73240000");
    EXPECT_EQ(dialog.names[31], "Пустыри");
    for (int r = 0; r < 32; ++r) EXPECT_EQ(dialog.ticked[size_t(r)], r < 12) << r;
    EXPECT_EQ(w.prompter.shown.back().title, QString::fromUtf8("ТЕРВАН"));
    EXPECT_EQ(w.LastBox(), "Площадки построены");
    EXPECT_TRUE(w.statusTexts.contains("0:Укажите размеры площадки"));
    EXPECT_EQ(w.view->modeFunTask, ModeFunTask::NoTask);

    // The sites went into a user map made beside the sheet, in order from the
    // north-west, 5 x 3 with the southern strip of 100 m left out.
    TObj* target = w.view->adminMaps->GetVirtualMap();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target, w.main);
    EXPECT_EQ(w.Corners(), GridCorners(5, 3));
    TPlane* plane = w.SitePlane();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetName(), Cp1251("Площадки "));
    EXPECT_EQ(plane->Order, 1);
    EXPECT_EQ(plane->Visible, 1);
    std::set<int> numbers;
    auto* targetMap = dynamic_cast<TMap*>(target);
    for (int p = 0; p < targetMap->Size(); ++p)
        if (auto* other = dynamic_cast<TPlane*>(targetMap->At(p)); other && other != plane)
            for (int i = 0; i < other->Size(); ++i)
                numbers.insert(dynamic_cast<TVObj*>(other->At(i))->Number);
    const size_t before = numbers.size();
    for (TVObj* o : w.Sites()) {
        EXPECT_EQ(o->Code.str(), "81180000");
        EXPECT_EQ(o->Kind, '3');
        EXPECT_EQ(o->FontName.str(), Cp1251("Площадки"));
        EXPECT_EQ(o->Order, 0);
        EXPECT_EQ(o->Visible, 1);
        EXPECT_EQ(o->MetricLength, 80u);
        unsigned char style[TSignStyle::kSize];
        o->Style.ToBytes(style);
        // Byte 11 (the scale ratio) is the renderer's, written by whichever drawing of the
        // map came last (its image or its overview), not by the search.
        style[11] = 0;
        const unsigned char expected[TSignStyle::kSize] = {30, 0,  2, 0, 11, 0, 0, 0, 3,
                                                           3,  12, 0, 1, 0,  0, 0, 0, 0};
        EXPECT_EQ(std::vector<unsigned char>(style, style + 18),
                  std::vector<unsigned char>(expected, expected + 18));
        // Numbered by the map, never taking the number of another object of it.
        EXPECT_GT(o->Number, 0);
        numbers.insert(o->Number);
        EXPECT_EQ(targetMap->FindObjectByNumber(o->Number), o);
    }
    EXPECT_EQ(numbers.size(), before + 15);
}

// The user map that takes the sites also takes other objects (tactical ones, for one),
// and the engine finds an object of the map by its number: undoing a deletion makes
// live again the object that carries the deleted one's number. A later search with more
// cells must give no site a number another object of the map holds, or the undo would
// revive a site and leave the deleted object lost.
TEST(SiteSearch, SitesNeverTakeTheNumberOfAnotherObjectOfTheMap) {
    SiteWindow w;
    DialogScript dialog;
    dialog.inputs = {{}, {.length = "100", .width = "100"}};
    w.prompter.answers = {true, true};
    w.Search();
    ASSERT_EQ(w.Sites().size(), 15u);
    auto* target = dynamic_cast<TMap*>(w.view->adminMaps->GetVirtualMap());
    ASSERT_NE(target, nullptr);

    // An object of another plane of that map, numbered by the map after the sites.
    TPlane* other = target->GetOrAddPlane("T2000000", Cp1251("Обстановка"), true);
    ASSERT_NE(other, nullptr);
    const double line[4] = {2100.0, 6100100.0, 2900.0, 6100600.0};
    auto* object = new TVObj;
    SetObjBoundsFromPoints(line, 4, object);
    ASSERT_NE(other->Insert(object, -1), nullptr);
    object->Code = "61000000";
    object->Kind = '2';
    object->Visible = 1;
    object->WriteNew(line, 4 * 8, std::string(), 0);
    const int number = object->Number;
    ASSERT_GT(number, 0);

    // Deleted, then a search of 10 x 7 sites, then the deletion undone.
    std::unique_ptr<TObj> picked(object->Clone());
    ASSERT_EQ(w.view->editEngine->DeleteObjs({picked.get()}), 1);
    ASSERT_EQ(object->Deleted, 1);
    w.Search();
    ASSERT_EQ(w.Sites().size(), 70u);
    std::set<int> numbers = {number};
    for (TVObj* o : w.Sites()) {
        EXPECT_TRUE(numbers.insert(o->Number).second) << o->Number;
        EXPECT_EQ(target->FindObjectByNumber(o->Number), o);
    }
    ASSERT_EQ(w.view->editEngine->Otkat(target), 1);
    EXPECT_EQ(object->Deleted, 0);
    EXPECT_EQ(target->FindObjectByNumber(number), object);
    for (TVObj* o : w.Sites()) EXPECT_EQ(o->Deleted, 0);
}

TEST(SiteSearch, QuestionDeclinedEndsTheTask) {
    SiteWindow w;
    DialogScript dialog;
    w.prompter.answers = {false};
    w.Search();
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_EQ(w.SitePlane(), nullptr);
    EXPECT_EQ(w.view->modeFunTask, ModeFunTask::NoTask);
}

TEST(SiteSearch, SecondSearchReplacesTheFirstEvenWhenCancelled) {
    SiteWindow w;
    DialogScript dialog;
    dialog.inputs = {{}, {.cancel = true}, {}, {.length = "500", .width = "350"}};
    w.prompter.answers = {true, true, true, true};
    w.Search();
    ASSERT_EQ(w.Sites().size(), 15u);

    // Cancelled: the plane was emptied before the dialog, no message, the task ends.
    const size_t boxes = w.prompter.shown.size();
    w.Search();
    ASSERT_NE(w.SitePlane(), nullptr);
    EXPECT_TRUE(w.Sites().empty());
    EXPECT_EQ(w.prompter.shown.size(), boxes + 1);  // the question only
    EXPECT_EQ(w.view->modeFunTask, ModeFunTask::NoTask);

    // Accepted twice: the plane holds the last search's sites only.
    w.Search();
    EXPECT_EQ(w.Sites().size(), 15u);
    w.Search();
    EXPECT_EQ(w.Corners(), GridCorners(2, 2, 500, 350));
    EXPECT_EQ(w.LastBox(), "Площадки построены");
}

TEST(SiteSearch, SiteSizeMustBePositive) {
    SiteWindow w;
    DialogScript dialog;
    dialog.inputs = {{.length = "0"}, {.length = "abc"}, {.length = "-5"}, {.length = "200", .width = "200"}};
    w.prompter.answers = {true};
    w.Search();
    int warnings = 0;
    for (const auto& box : w.prompter.shown)
        if (box.text == "Введите размеры площадки") {
            ++warnings;
            EXPECT_EQ(box.title, "ПРОГРАММЫ И ЗАДАЧИ");
            EXPECT_EQ(box.icon, TUserPrompter::Icon::Warning);
        }
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(w.Sites().size(), 15u);
}

TEST(SiteSearch, ClosingMessages) {
    struct Case {
        const char* name;
        TRectD rect;
        bool partialMatrix;
        QString text;
    };
    const Case cases[] = {
        {"smaller than a site", TRectD(2000.0, 6100000.0, 2150.0, 6100150.0), false,
         "По заданным условиям площадки не сформированы"},
        {"steep where a matrix is, nothing elsewhere", kRect, true,
         "По заданной матрице рельефа площадки не сформированы\r\nВозможно не та матрица"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SiteWindow w;
        DialogScript dialog;
        dialog.inputs = {{}};
        w.prompter.answers = {true};
        // A 10-degree slope covering the rectangle but its southern row.
        if (k.partialMatrix)
            w.OpenMatrix([](double x, double) { return x * std::tan(10 * kDeg); }, 1000, 6101700, 27, 61);
        w.Search(k.rect);
        EXPECT_EQ(w.Sites().size(), 0u);
        EXPECT_EQ(w.LastBox(), k.text);
    }
}

// The slope at each cell's north-west corner against the limit: a plane of 3 degrees, a
// terrace flat in its west half, a cone.
TEST(SiteSearch, SlopeLimit) {
    const auto tilted = [](double x, double) { return 100 + x * std::tan(3 * kDeg); };
    // Flat west of x = 2500: the corners at 2000, 2200 and 2400 and their neighbouring
    // nodes 50 m away.
    const auto terrace = [](double x, double) {
        return x < 2500 ? 100.0 : 100 + (x - 2500) * std::tan(3 * kDeg);
    };
    struct Case {
        const char* name;
        std::function<double(double, double)> relief;
        DialogInput input;
        std::vector<std::string> corners;
        QString text;
    };
    const Case cases[] = {
        {"3 degrees, limit 2", tilted, {.slope = "2"}, {}, "По заданным условиям площадки не сформированы"},
        {"3 degrees, limit 5", tilted, {.slope = "5"}, GridCorners(5, 3), "Площадки построены"},
        {"3 degrees, box cleared",
         tilted,
         {.slope = "5", .slopeChecked = false},
         {},
         "По заданным условиям площадки не сформированы"},
        {"terrace, box cleared: the flat part",
         terrace,
         {.slope = "5", .slopeChecked = false},
         {"0,0", "200,0", "400,0", "0,200", "200,200", "400,200", "0,400", "200,400", "400,400"},
         "Площадки построены"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SiteWindow w;
        w.OpenMatrix(k.relief);
        DialogScript dialog;
        dialog.inputs = {k.input};
        w.Search();
        EXPECT_EQ(w.Corners(), k.corners);
        EXPECT_EQ(w.LastBox(), k.text);
        // With matrices there is no question.
        EXPECT_NE(w.prompter.shown.front().text, "Не найдена матрица высот, продолжить без учета рельефа?");
    }
}

TEST(SiteSearch, ConeLeavesTheRingOutsideItsFlank) {
    // A cone of 20 degrees and radius 1000 m on a plain, its tip at (5000, 6100000):
    // corners nearer than the foot are steep, farther ones flat.
    const double cx = 5000, cy = 6100000;
    SiteWindow w;
    w.OpenMatrix([&](double x, double y) {
        const double r = std::hypot(x - cx, y - cy);
        return 200 + std::max(0.0, 1000 - r) * std::tan(20 * kDeg);
    });
    DialogScript dialog;
    dialog.inputs = {{.length = "100", .width = "100", .slope = "5"}};
    const TRectD rect(3000.0, 6098000.0, 7000.0, 6102000.0);
    w.Search(rect);
    std::set<std::pair<int, int>> sites;
    for (const std::string& c : w.Corners(rect)) {
        const size_t comma = c.find(',');
        sites.insert({std::stoi(c.substr(0, comma)), std::stoi(c.substr(comma + 1))});
    }
    int checked = 0;
    for (int dy = 0; dy < 4000; dy += 100)
        for (int dx = 0; dx < 4000; dx += 100) {
            const double r = std::hypot(rect.x1 + dx - cx, rect.y2 - dy - cy);
            // The slope is read over the matrix's neighbouring nodes: within two cells
            // of the foot it may go either way.
            // At the tip the neighbours balance to no slope at all.
            if (std::fabs(r - 1000) < 120 || r < 120) continue;
            ++checked;
            EXPECT_EQ(sites.count({dx, dy}) == 1, r > 1000) << dx << "," << dy << " r " << r;
        }
    EXPECT_GT(checked, 1400);
}

// Blocking read from the sheet's own files: objects of every rule, a deleted one among
// them, over the 5 x 3 grid.
TEST(SiteSearch, ObjectsOfTheSheetBlockTheirCells) {
    auto object = [](const char* code, char kind, std::vector<double> xy, bool deleted = false) {
        fixtures::F20SObjectSpec o;
        o.Code = code;
        o.Kind = kind;
        for (size_t i = 0; i < xy.size(); i += 2) {
            o.Points.push_back(kRect.x1 + xy[i]);
            o.Points.push_back(kRect.y2 - xy[i + 1]);
        }
        o.Deleted = deleted;
        return o;
    };
    // Offsets east and south of the north-west corner.
    SiteWindow w({
        object("52000000", '1', {450, 50}),                                      // row 0, column 2
        object("61000000", '2', {-300, 450, 1300, 450}),                         // row 2 (a crossing road)
        object("61000000", '2', {-300, 250, 1300, 250}, true),                   // deleted: row 1 stays
        object("31120000", '3', {850, 20, 950, 20, 950, 80, 850, 80, 850, 20}),  // row 0, column 4
        object("71300000", '3', {0, 0, 1000, 0, 1000, 700, 0, 700, 0, 0}),       // permitted grassland
    });
    DialogScript dialog;
    dialog.inputs = {{}};
    w.prompter.answers = {true};
    w.Search();
    EXPECT_EQ(w.Corners(), (std::vector<std::string>{"0,0", "200,0", "600,0", "0,200", "200,200", "400,200",
                                                     "600,200", "800,200"}));
}

}  // namespace

}  // namespace test_sitesearch_cases

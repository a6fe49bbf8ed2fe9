// The shortest-route dialog: what "Рассчитать" stores and says, the labels' texts, the
// collapse, the graph buttons, loading and saving ".grf" files, and obstacles.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

#include "mapwindow/mapchild.h"
#include "model/tmap.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/routeuitest.h"
#include "support/testapp.h"

namespace test_routedialog_cases {

using routeui::RouteUiTest;
using Icon = TUserPrompter::Icon;

namespace {

// Adds two helpers to the route fixture: a prompter handle for dialogs that a test builds itself,
// and a window whose graph is already built. Tests that need no sheet on disk use plain TEST and a
// prompter of their own.
class RouteDialogTest : public RouteUiTest {
protected:
    // The deleter does nothing because the prompter is a member of the fixture: a dialog that
    // drops its last handle must not delete it. In turn, no dialog given this handle may outlive
    // the fixture.
    std::shared_ptr<TUserPrompter> Shared() { return std::shared_ptr<TUserPrompter>(&prompter, [](TUserPrompter*) {}); }
    // A graph in the record from the window's sheet (origin 0, 0), and the window.
    MapChild* Built() {
        // Any step that fails ends in a null result, so callers assert on it before they touch the
        // window or its route dialog.
        MapChild* child = Open(WriteSheet("N1", 0, 0));
        if (!child) return nullptr;
        QCalcShortWay* route = RouteDialog(child);
        QCreateRoadGraf* build = route ? OpenBuildDialog(route) : nullptr;
        if (!build || !BuildAndWait(build)) return nullptr;
        // What the build itself asked or said is dropped, so that a test finds only the messages
        // its own clicks bring.
        prompter.shown.clear();
        return child;
    }
};


}  // namespace

// Lengths come in metres and are rounded to three decimals of a kilometre: 12345.678 gives 12.346.
// Times are cut to whole seconds, not rounded: 3599.5 stays 59 min 59 s and does not become an
// hour.
TEST(RouteDialogTexts, LengthAndTravelTime) {
    TestApp();
    EXPECT_EQ(QCalcShortWay::LengthText(12345.678), "Длина пути: 12.346 км");
    EXPECT_EQ(QCalcShortWay::LengthText(0.0), "Длина пути: 0.000 км");
    // Leading units that are zero are left out, but those after the first shown stay: 3600 gives 1
    // h 0 min 0 s. Hours do not roll over into days: 450000 / 3600 = 125. The last row, 1e300, is
    // finite but fits no integer type, so it must be refused before any conversion.
    const struct {
        double seconds;
        const char* text;
    } times[] = {
        {59.9, "Время в пути: 59 сек"},
        {3599.5, "Время в пути: 59 мин 59 сек"},
        {3600.0, "Время в пути: 1 ч 0 мин 0 сек"},
        {3725.7, "Время в пути: 1 ч 2 мин 5 сек"},
        {0.0, "Время в пути: 0 сек"},
        {450000.0, "Время в пути: 125 ч 0 мин 0 сек"},
        // No figures for a time that is no number of seconds (a speed of 0 gives infinity).
        {INFINITY, "Время в пути: "},
        {NAN, "Время в пути: "},
        {-5.0, "Время в пути: "},
        {1e300, "Время в пути: "},
    };
    // The streamed seconds tell which row failed, since all rows share this one line.
    for (const auto& t : times) EXPECT_EQ(QCalcShortWay::TravelTimeText(t.seconds), t.text) << t.seconds;
    EXPECT_EQ(QCalcShortWay::LengthText(NAN), "Длина пути: ");
}

// The constructor takes its fields from the shared record, so each value has to be set before the
// dialog is made.
TEST(RouteDialogForm, ConstructionFollowsTheRecord) {
    TestApp();
    routeui::ResetRecord();
    TRoadGraph& g = TRoadGraph::Instance();
    auto prompter = std::make_shared<TScriptedPrompter>();
    {
        // The values probe the limits of the fields: 40 passes unchanged, 355 is held at the
        // maximum of 300, 12.9 is cut to 12 rather than rounded to 13, and the mass 12.34 shows
        // with one decimal as 12.3.
        g.speedMotorway = 40.0;
        g.speedPaved = 355.0;
        g.speedDirt = 12.9;
        g.byTime = 1;
        g.markHindering = 1;
        g.vehicleMass = 12.34;
        QCalcShortWay d(prompter);
        EXPECT_EQ(d.speed1->value(), 40);
        EXPECT_EQ(d.speed2->value(), 300);
        EXPECT_EQ(d.speed3->value(), 12);
        EXPECT_TRUE(d.radioButton_2->isChecked());
        EXPECT_TRUE(d.flModeFindObject->isChecked());
        EXPECT_DOUBLE_EQ(d.massa->value(), 12.3);
        EXPECT_FALSE(d.angle->isEnabled());
        EXPECT_TRUE(d.massa->isEnabled());
        EXPECT_TRUE(d.SizeStr->isHidden());
        EXPECT_TRUE(d.TimeStr->isHidden());
        EXPECT_TRUE(d.checkBox->isChecked());
        EXPECT_EQ(d.inputMode, 0);
        EXPECT_EQ(d.tabWidget->currentIndex(), 0);
        EXPECT_EQ(d.size(), QSize(700, 412));
        // No graph: the four graph buttons are off.
        for (QPushButton* b : {d.calcButton, d.SaveRGButton, d.setP1Button, d.setP2Button}) EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(d.LoadRGButton->isEnabled());
        // The buttons follow the argument: false leaves them off, true turns on all four, though
        // the test has not yet set graphReady.
        d.EndCreateRoadGraf(false);
        EXPECT_FALSE(d.calcButton->isEnabled());
        d.EndCreateRoadGraf(true);
        for (QPushButton* b : {d.calcButton, d.SaveRGButton, d.setP1Button, d.setP2Button}) EXPECT_TRUE(b->isEnabled());
    }
    // Set between the two dialogs because the constructor reads it: the second one starts with its
    // search button on, with no call to EndCreateRoadGraf.
    g.graphReady = 1;
    {
        QCalcShortWay d(prompter);
        EXPECT_TRUE(d.calcButton->isEnabled());
        // Collapse to the column of buttons and back.
        d.resize->click();
        EXPECT_TRUE(d.tabWidget->isHidden());
        EXPECT_FALSE(d.tabWidget->isEnabled());
        // Here resize is a button of the form that hides QWidget::resize, hence the click and the
        // text.
        EXPECT_EQ(d.resize->text(), "Развернуть");
        EXPECT_EQ(d.size(), QSize(157, 412));
        // The width is held by limits as well as by the size. A minimum of 700 left over from the
        // open state would keep the form from shrinking to 157, and a maximum of 157 left over
        // would keep it from opening again.
        EXPECT_EQ(d.maximumWidth(), 157);
        d.resize->click();
        EXPECT_FALSE(d.tabWidget->isHidden());
        EXPECT_EQ(d.resize->text(), "Свернуть");
        EXPECT_EQ(d.size(), QSize(700, 412));
        EXPECT_EQ(d.minimumWidth(), 700);
    }
    // The record is a single instance that outlives the dialogs, so the speeds and flags set here
    // would otherwise reach the next test.
    routeui::ResetRecord();
}

// The clicks stop at a missing point and no search runs, yet every field must already be in the
// record by then.
TEST(RouteDialogForm, ParametersAreStoredBeforeThePointChecks) {
    TestApp();
    routeui::ResetRecord();
    TRoadGraph& g = TRoadGraph::Instance();
    g.graphReady = 1;
    auto prompter = std::make_shared<TScriptedPrompter>();
    QCalcShortWay d(prompter);
    d.speed1->setValue(90);
    d.speed2->setValue(60);
    d.speed3->setValue(20);
    d.massa->setValue(7.5);
    d.radioButton_2->setChecked(true);
    d.flModeFindObject->setChecked(true);
    d.roadObjectCheckBox->setChecked(true);
    d.calcButton->click();
    // The road tree is left untouched, so its initial state allows nine codes and marks none as
    // undesired.
    EXPECT_EQ(g.allowedCodes.count, 9);
    EXPECT_EQ(g.undesiredCodes.count, 0);
    EXPECT_EQ(g.speedMotorway, 90.0);
    EXPECT_EQ(g.speedPaved, 60.0);
    EXPECT_EQ(g.speedDirt, 20.0);
    EXPECT_EQ(g.vehicleMass, 7.5);
    EXPECT_EQ(g.byTime, 1);
    EXPECT_EQ(g.markHindering, 1);
    EXPECT_EQ(g.useObstacles, 1);
    // The ends are kept per set of map files, so the flag is set under the key this dialog itself
    // uses. With only the start set, the next click gets past the first check and stops at the
    // second.
    g.EndsFor(d.RouteMapFiles()).startSet = 1;
    d.radioButton->setChecked(true);
    d.calcButton->click();
    EXPECT_EQ(g.byTime, 0);
    // One warning for each click: the first stops at the missing start without going on to the
    // end, the second stops at the end. Were both checks made each time, the first click would add
    // a text of its own.
    EXPECT_EQ(prompter->Texts(Icon::Warning),
              QStringList({"Не задана точка начала пути", "Не задана точка конца пути"}));
    for (const auto& s : prompter->shown) EXPECT_EQ(s.title, "Ошибка");
    EXPECT_TRUE(d.SizeStr->isHidden());
    routeui::ResetRecord();
}

// graphReady is set before the dialog is made because the two point buttons are off without a
// graph, and click() on a disabled button does nothing.
TEST(RouteDialogForm, DrawSwitchesAndInputModes) {
    TestApp();
    routeui::ResetRecord();
    TRoadGraph::Instance().graphReady = 1;
    auto prompter = std::make_shared<TScriptedPrompter>();
    QCalcShortWay d(prompter);
    QSignalSpy updates(&d, &QCalcShortWay::Update);
    // Both drawing boxes start ticked, so a single click on each turns its switch to 0 and asks
    // for one repaint.
    d.checkBox->click();
    EXPECT_EQ(TRoadGraph::Instance().drawPath, 0);
    d.checkBox_2->click();
    EXPECT_EQ(TRoadGraph::Instance().drawPathObjects, 0);
    EXPECT_EQ(updates.count(), 2);
    d.setP1Button->click();
    EXPECT_EQ(d.inputMode, 1);
    d.setP2Button->click();
    EXPECT_EQ(d.inputMode, 2);
    d.AddPointPushButton->click();
    EXPECT_EQ(d.inputMode, 3);
    QSignalSpy ended(&d, &QCalcShortWay::endReg);
    d.show();
    d.close();
    EXPECT_EQ(ended.count(), 1);
    // The count was 2 after the two boxes; choosing the three input modes and closing the form add
    // just one more.
    EXPECT_EQ(updates.count(), 3);
    routeui::ResetRecord();
}

// The type passed in is one less than the type stored: 0, 1 and 2 become 1 (point), 2 (line) and 3
// (area). Of the six calls three add nothing: the line of one point, the area of two and the type
// -1.
TEST(RouteDialogForm, ObstaclesByTypeAndTheirTable) {
    TestApp();
    routeui::ResetRecord();
    auto prompter = std::make_shared<TScriptedPrompter>();
    QCalcShortWay d(prompter);
    const QVector<QPointF> three = {{1, 1}, {2, 2}, {3, 1}};
    d.AddObstacle(three, 2);
    d.AddObstacle(three, 0);
    d.AddObstacle({{5, 5}}, 1);  // a line of one point: dropped
    d.AddObstacle({{5, 5}, {6, 6}}, 2);  // an area of two: dropped
    d.AddObstacle({{5, 5}, {6, 6}}, 1);
    d.AddObstacle(three, -1);
    // A reference to the live list, not a copy, so the checks after each deletion see the current
    // state.
    const auto& obstacles = TRoadGraph::Instance().obstacles;
    ASSERT_EQ(obstacles.size(), 3);
    EXPECT_EQ(obstacles[0].type, 3);
    // An area is closed by repeating its first point, so three points become four.
    EXPECT_EQ(obstacles[0].points, (QVector<QPointF>{{1, 1}, {2, 2}, {3, 1}, {1, 1}}));
    EXPECT_EQ(obstacles[1].type, 1);
    // A point obstacle keeps only the first of the three points given.
    EXPECT_EQ(obstacles[1].points, (QVector<QPointF>{{1, 1}}));
    EXPECT_EQ(obstacles[2].type, 2);
    ASSERT_EQ(d.tableWidget->rowCount(), 3);
    EXPECT_EQ(d.tableWidget->item(0, 0)->text(), "Площадной");
    EXPECT_EQ(d.tableWidget->item(1, 0)->text(), "Точечный");
    EXPECT_EQ(d.tableWidget->item(2, 0)->text(), "Линейный");
    QSignalSpy updates(&d, &QCalcShortWay::Update);
    d.delButton->click();  // no current row: nothing goes, the window still repaints
    EXPECT_EQ(obstacles.size(), 3);
    // Table rows and list entries share one order: deleting row 1 removes the point obstacle, and
    // the line moves up from index 2 to index 1.
    d.tableWidget->setCurrentCell(1, 0);
    d.delButton->click();
    EXPECT_EQ(obstacles.size(), 2);
    EXPECT_EQ(obstacles[1].type, 2);
    d.delAllButton->click();
    EXPECT_TRUE(obstacles.isEmpty());
    EXPECT_EQ(d.tableWidget->rowCount(), 0);
    // Three deletions clicked, three repaints, the one without a current row included.
    EXPECT_EQ(updates.count(), 3);
    routeui::ResetRecord();
}

// Two files that must be refused come first and the good one last, all through the same dialog, so
// a refusal must not spoil a later load.
TEST_F(RouteDialogTest, LoadResults) {
    MapChild* child = Built();
    ASSERT_TRUE(child);
    QCalcShortWay* route = child->routeDialog;
    const std::string good = folder + "/good.grf";
    ASSERT_EQ(TRoadGraph::Instance().WriteGrf(good), 1);
    QFile::copy(QString::fromStdString(good), QString::fromStdString(folder + "/v2.grf"));
    {
        QFile f(QString::fromStdString(folder + "/v2.grf"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // ReadWrite does not truncate, so only the first four bytes, the version, are replaced and
        // the rest remains a valid graph.
        f.write("0200", 4);
    }
    // A dialog of another window, made while no graph was there, takes it from the file.
    TRoadGraph::Instance().graphReady = 0;
    QCalcShortWay other(Shared());
    // This dialog was not opened from a window, so it is given the maps by hand; without them its
    // load button would ask nothing.
    other.routeMaps = route->routeMaps;
    other.routeObject = route->routeObject;
    other.EndCreateRoadGraf(false);
    // Clearing graphReady leaves the counts in place, so this is still the node count of the built
    // graph, to compare with what the good file brings back.
    const int nodes = TRoadGraph::Instance().nodeCount;
    const struct {
        std::string file;
        const char* message;
    } cases[] = {
        {folder + "/missing.grf", "Не удалось открыть файл графа дорожной "},
        {folder + "/v2.grf", "Не совпадает версия файла. Текущая версия 01.00"},
    };
    TRoadGraph::Instance().graphReady = 0;
    for (const auto& c : cases) {
        prompter.shown.clear();
        // The answer is queued before the click because the file chooser is asked during it.
        prompter.names.push_back(QString::fromStdString(c.file));
        other.LoadRGButton->click();
        ASSERT_EQ(prompter.Texts(Icon::Warning), QStringList(c.message)) << c.file;
        EXPECT_EQ(prompter.shown.back().title, "Ошибка");
        EXPECT_FALSE(other.calcButton->isEnabled());
    }
    prompter.shown.clear();
    prompter.names.push_back(QString::fromStdString(good));
    other.LoadRGButton->click();
    EXPECT_TRUE(prompter.Texts(Icon::Warning).isEmpty());
    EXPECT_TRUE(other.calcButton->isEnabled());
    EXPECT_TRUE(other.setP2Button->isEnabled());
    EXPECT_EQ(TRoadGraph::Instance().nodeCount, nodes);
    EXPECT_EQ(TRoadGraph::Instance().graphReady, 1);
    // The chooser opens at the first map's folder with its base name and ".grf".
    EXPECT_EQ(prompter.shown.front().title, "Открыть файл графа дорожной сети");
    // Without a road-graph map nothing is asked.
    QCalcShortWay bare(Shared());
    prompter.shown.clear();
    bare.LoadRGButton->click();
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(RouteDialogTest, SaveWithoutGraphSaysSo) {
    QCalcShortWay d(Shared());
    // Without a graph the button is off and a click would be ignored; turning it on by hand
    // reaches the check made by the save itself.
    d.SaveRGButton->setEnabled(true);
    d.SaveRGButton->click();
    EXPECT_EQ(prompter.Texts(Icon::Warning), QStringList("Отсутствует файл графа дорожной сети"));
}

// A road graph saved under the name of a member of the sheet the window shows, from the
// build dialog's offer and with "Сохранить": refused with the hold's reason, the sheet's
// files byte for byte. Before, the graph was written over the sheet's records.
TEST_F(RouteDialogTest, GraphIsNotSavedOverTheSetTheWindowShows) {
    const QString sheet = WriteSheet("N1", 0, 0);
    MapChild* child = Open(sheet);
    ASSERT_TRUE(child);
    QCalcShortWay* route = RouteDialog(child);
    QCreateRoadGraf* build = route ? OpenBuildDialog(route) : nullptr;
    ASSERT_TRUE(build);
    // Drops the letter and the number at the end of the path, so that the stem with "p", "s", "h"
    // or "m" and "06" names each file of the set.
    const QString stem = sheet.left(sheet.size() - 3);
    auto setBytes = [&] {
        QList<QByteArray> bytes;
        for (const char* letter : {"p", "s", "h", "m"}) {
            QFile f(stem + letter + "06");
            // A file that cannot be opened counts as empty, so a member that is lost or locked
            // after the first reading shows up as a difference.
            bytes << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        return bytes;
    };
    const QList<QByteArray> before = setBytes();
    const QString member = stem + "s06";
    prompter.shown.clear();
    prompter.names.push_back(member);  // the build dialog's offer to save the graph
    ASSERT_TRUE(BuildAndWait(build));
    // Queued only now, since the offer made at the end of the build has used up the first name.
    prompter.names.push_back(member);
    QTest::mouseClick(route->SaveRGButton, Qt::LeftButton);
    const QString refused =
        QStringLiteral("Не выполнено\nКарта показана в этом окне: ее файлы не заменяются\n") + member;
    // The same text twice, once from the build dialog's offer and once from the button: both ways
    // of saving must refuse.
    EXPECT_EQ(prompter.Texts(Icon::Warning), QStringList({refused, refused}));
    EXPECT_EQ(setBytes(), before);
}

// A search between the two ends of the motorway: the labels show its figures; a search
// that fails afterwards shows none; without a road-graph map the search runs all the same.
TEST_F(RouteDialogTest, CalculationShowsTheRouteOrNoFigures) {
    MapChild* child = Built();
    ASSERT_TRUE(child);
    QCalcShortWay* route = child->routeDialog;
    TRoadGraph& g = TRoadGraph::Instance();
    TRoadEnds& ends = g.EndsFor(route->RouteMapFiles());
    // The ends are written straight into the record instead of being picked on the map. Both lie
    // on the motorway along y 5000, so the route is 9000 - 1000 = 8000 m.
    ends.startX = 1000;
    ends.startY = 5000;
    ends.endX = 9000;
    ends.endY = 5000;
    ends.startSet = ends.endSet = 1;
    // Made after the build, so that only the search's own repaint is counted.
    QSignalSpy updates(route, &QCalcShortWay::Update);
    route->calcButton->click();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(g.pathReady, 1);
    EXPECT_NEAR(g.pathLength, 8000.0, 1.0);
    EXPECT_EQ(route->SizeStr->text(), QCalcShortWay::LengthText(g.pathLength));
    EXPECT_EQ(route->TimeStr->text(), QCalcShortWay::TravelTimeText(g.pathTime));
    // The check above compares the label with the function that made it; this one looks for the
    // expected digits themselves.
    EXPECT_TRUE(route->SizeStr->text().contains("8.0"));
    EXPECT_FALSE(route->SizeStr->isHidden());
    EXPECT_EQ(updates.count(), 1);

    // No road type allowed: nothing found, and the labels lose the previous figures.
    for (QTreeWidgetItem* item : route->roadTree.items) item->setCheckState(0, Qt::Unchecked);
    route->roadTree.root->setCheckState(0, Qt::Unchecked);
    // Both ends are still set, so the click passes the point checks and fails in the search
    // itself.
    route->calcButton->click();
    EXPECT_EQ(prompter.Texts(Icon::Warning), QStringList("По заданным параметрам рассчитать путь не удалось."));
    EXPECT_EQ(route->SizeStr->text(), "Длина пути: ");
    EXPECT_EQ(route->TimeStr->text(), "Время в пути: ");
    EXPECT_EQ(g.allowedCodes.count, 0);

    // A dialog with no road-graph map (a region without sheets) shows none of the maps
    // the graph was built from: it finds no route on it.
    QCalcShortWay bare(Shared());
    bare.flModeFindObject->setChecked(true);
    // Turns the search button on whatever the record says, so the click reaches the check of the
    // maps.
    bare.EndCreateRoadGraf(true);
    prompter.shown.clear();
    bare.calcButton->click();
    // The only warning is about the map: no complaint about unset points comes with it, though
    // none were set through this dialog.
    EXPECT_EQ(prompter.Texts(Icon::Warning), QStringList("Граф дорог построен по другой карте"));
    EXPECT_EQ(g.pathReady, 0);
}

}  // namespace test_routedialog_cases

// Obstacles of the route dialog: drawn shapes kept in step with their table, and the
// objects the last search marked as hindering taken as obstacles by their classifier names.

#include <QGraphicsScene>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <memory>

#include "mapwindow/mapchild.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qselectroadobject.h"
#include "route/ui/routeuitest.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_routeobstacles_cases {

namespace {

// A memory-only map whose classifier text names three codes, with the marking plane
// "I0000000" holding the objects a search marked.
struct MarkedMap {
    explicit MarkedMap(bool withText = true) : store("", "") {
        if (withText) {
            // Windows-1251 as the classifier file is; the first code's piece is never a name.
            const std::string bytes = ToCp1251(QStringLiteral("11100000:Начало/\r\n"
                                                              "45200000:Брод\r\n"
                                                              "31400000:Мост/\r\n"
                                                              "КЛАСС\r\n"));
            TResF text;
            char* data = new char[bytes.size() + 1];
            std::copy(bytes.begin(), bytes.end(), data);
            data[bytes.size()] = '\0';
            text.Adopt(data, int32_t(bytes.size() + 1));
            text.Name = "Class TextFile";
            store.Add("SPRAV", text);
        }
        map.StorageFlags = kMemoryOnlyFlags;
        map.Store = &store;
        map.Insert(new TPlane, -1);
        marks = static_cast<TPlane*>(map.Insert(new TPlane, -1));
        marks->Code = "I0000000";
    }
    TVObj* Add(const std::string& code, char kind, const std::vector<double>& xy) {
        auto* o = static_cast<TVObj*>(marks->Insert(new TVObj, -1));
        o->Code = code;
        o->Kind = kind;
        o->SetPoints(int(xy.size() / 2), xy.data());
        return o;
    }
    TResFStore store;
    TF20Map map;
    TPlane* marks = nullptr;
};

QStringList Rows(const QTableWidget& table) {
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) rows << (table.item(r, 0) ? table.item(r, 0)->text() : QString());
    return rows;
}

class RouteObstacles : public testing::Test {
protected:
    void SetUp() override {
        TestApp();
        routeui::ResetRecord();
        prompter = std::make_shared<TScriptedPrompter>();
        dialog = std::make_unique<QCalcShortWay>(prompter);
        // The selection dialog answers from here: the lines offered are kept, the rows
        // listed are selected, and it is accepted unless told to cancel.
        dialog->runObjectSelection = [this](QSelectRoadObject& select) {
            ++runs;
            offered.clear();
            for (int i = 0; i < select.listWidget->count(); ++i) offered << select.listWidget->item(i)->text();
            EXPECT_EQ(select.parent(), nullptr);
            for (int r : choose)
                if (select.listWidget->item(r)) select.listWidget->item(r)->setSelected(true);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }
    void TearDown() override {
        dialog.reset();
        routeui::ResetRecord();
    }

    std::shared_ptr<TScriptedPrompter> prompter;
    std::unique_ptr<QCalcShortWay> dialog;
    int runs = 0;
    QStringList offered;
    std::vector<int> choose;
    bool accept = true;
};

}  // namespace

TEST_F(RouteObstacles, DrawnShapesAndTheirRows) {
    QSignalSpy updates(dialog.get(), &QCalcShortWay::Update);
    const QVector<QPointF> p = {{1, 1}, {2, 2}, {3, 1}};
    dialog->AddObstacle(p, 0);                  // a point of three clicks keeps the first
    dialog->AddObstacle({{5, 5}}, 1);           // a line of one point: dropped
    dialog->AddObstacle({{5, 5}, {6, 6}}, 2);   // an area of two points: dropped
    dialog->AddObstacle(p, 2);
    dialog->AddObstacle(p, 3);                  // no such type
    const auto& obstacles = TRoadGraph::Instance().obstacles;
    ASSERT_EQ(obstacles.size(), 2);
    EXPECT_EQ(obstacles[0].type, 1);
    EXPECT_EQ(obstacles[0].points, QVector<QPointF>{QPointF(1, 1)});
    EXPECT_EQ(obstacles[1].type, 3);
    EXPECT_EQ(obstacles[1].points, (QVector<QPointF>{{1, 1}, {2, 2}, {3, 1}, {1, 1}}));
    EXPECT_EQ(Rows(*dialog->tableWidget), (QStringList{"Точечный", "Площадной"}));
    EXPECT_EQ(dialog->tableWidget->columnCount(), 1);
    EXPECT_EQ(dialog->tableWidget->horizontalHeaderItem(0)->text(), "Тип объекта");
    EXPECT_EQ(updates.count(), 0);  // the window repaints after its right click itself

    dialog->delButton->click();  // no current row: only the repaint
    EXPECT_EQ(obstacles.size(), 2);
    EXPECT_EQ(updates.count(), 1);
    dialog->delAllButton->click();
    EXPECT_TRUE(obstacles.isEmpty());
    EXPECT_EQ(dialog->tableWidget->rowCount(), 0);
    EXPECT_EQ(updates.count(), 2);
}

TEST_F(RouteObstacles, MarkedObjectsByTheirClassifierNames) {
    MarkedMap m;
    m.Add("45200000", '1', {10, 10});
    m.Add("11100000", '2', {0, 0, 5, 0});       // the first code piece: no name
    m.Add("31400000", '3', {0, 0, 4, 0, 4, 4});  // "Мост/\r" loses both characters
    m.Add("99999999", '1', {7, 7});             // not in the classifier
    m.Add("45200000", 'W', {8, 8, 9, 9});       // a kind without an obstacle type
    dialog->routeMaps = {&m.map};
    dialog->AddObstacle({{1, 1}}, 0);  // a drawn one first
    QSignalSpy updates(dialog.get(), &QCalcShortWay::Update);

    choose = {1, 2, 4};
    dialog->AddObjPushButton->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(offered, (QStringList{"Брод\r", "Объект не определен", "Мост", "Объект не определен",
                                    "Брод\r"}));
    const auto& obstacles = TRoadGraph::Instance().obstacles;
    ASSERT_EQ(obstacles.size(), 4);
    EXPECT_EQ(obstacles[1].type, 2);
    EXPECT_EQ(obstacles[1].points, (QVector<QPointF>{{0, 0}, {5, 0}}));
    EXPECT_EQ(obstacles[2].type, 3);
    EXPECT_EQ(obstacles[2].points, (QVector<QPointF>{{0, 0}, {4, 0}, {4, 4}}));  // no closing point
    EXPECT_EQ(obstacles[3].type, 1);
    EXPECT_EQ(obstacles[3].points, QVector<QPointF>{QPointF(8, 8)});
    // Every obstacle has its row, so "Удалить" takes the one chosen.
    EXPECT_EQ(Rows(*dialog->tableWidget), (QStringList{"Точечный", "Линейный", "Площадной", "Точечный"}));
    EXPECT_EQ(m.marks->Size(), 0);
    EXPECT_EQ(updates.count(), 1);
    dialog->tableWidget->setCurrentCell(2, 0);
    dialog->delButton->click();
    ASSERT_EQ(obstacles.size(), 3);
    EXPECT_EQ(obstacles[2].type, 1);
    EXPECT_EQ(Rows(*dialog->tableWidget), (QStringList{"Точечный", "Линейный", "Точечный"}));

    // The plane is empty until the next search with marking.
    dialog->AddObjPushButton->click();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(obstacles.size(), 3);
}

TEST_F(RouteObstacles, TwoChosenObjectsAndCancelling) {
    MarkedMap m;
    m.Add("45200000", '1', {10, 10});
    m.Add("31400000", '1', {20, 20});
    m.Add("11100000", '1', {30, 30});
    dialog->routeMaps = {&m.map};
    QSignalSpy updates(dialog.get(), &QCalcShortWay::Update);

    accept = false;
    choose = {0, 2};
    dialog->AddObjPushButton->click();
    EXPECT_EQ(m.marks->Size(), 3);
    EXPECT_TRUE(TRoadGraph::Instance().obstacles.isEmpty());
    EXPECT_EQ(dialog->tableWidget->rowCount(), 0);
    EXPECT_EQ(updates.count(), 1);

    accept = true;
    dialog->AddObjPushButton->click();
    const auto& obstacles = TRoadGraph::Instance().obstacles;
    ASSERT_EQ(obstacles.size(), 2);
    EXPECT_EQ(obstacles[0].points, QVector<QPointF>{QPointF(10, 10)});
    EXPECT_EQ(obstacles[1].points, QVector<QPointF>{QPointF(30, 30)});
    EXPECT_EQ(dialog->tableWidget->rowCount(), 2);
    EXPECT_EQ(m.marks->Size(), 0);
    EXPECT_EQ(updates.count(), 2);
}

TEST_F(RouteObstacles, NoMapNoPlaneOrNoClassifierText) {
    QSignalSpy updates(dialog.get(), &QCalcShortWay::Update);
    // Without a road-graph map nothing is offered.
    choose = {0};
    dialog->AddObjPushButton->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(updates.count(), 1);

    // A map without the marking plane offers nothing either.
    MarkedMap noPlane;
    noPlane.map.Remove(1, true);
    dialog->routeMaps = {&noPlane.map};
    dialog->AddObjPushButton->click();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(updates.count(), 2);

    // Without the classifier text only the debug line is written.
    MarkedMap noText(false);
    noText.Add("45200000", '1', {10, 10});
    dialog->routeMaps = {&noText.map};
    testing::internal::CaptureStderr();
    dialog->AddObjPushButton->click();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Не назначен текстовый ресурс Class_F20s.txt"), std::string::npos) << err;
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(updates.count(), 2);
    EXPECT_EQ(noText.marks->Size(), 1);
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_TRUE(TRoadGraph::Instance().obstacles.isEmpty());
}

class RouteWindow : public routeui::RouteUiTest {};

// Every slot of the two tabs that changes what the window shows repaints it once.
TEST_F(RouteWindow, RouteAndObstacleSlotsRepaintTheWindow) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    ASSERT_TRUE(child);
    QCalcShortWay* route = RouteDialog(child);
    ASSERT_TRUE(route);
    route->runObjectSelection = [](QSelectRoadObject&) { return int(QDialog::Rejected); };
    TRoadGraph& g = TRoadGraph::Instance();
    g.pathReady = 1;
    g.pathNumber = 1;
    g.pathPointCount = 2;
    g.pathX = {100, 200};
    g.pathY = {100, 100};
    const struct {
        const char* name;
        QPushButton* button;
    } cases[] = {{"addRoad", route->addRoad},       {"paintRoad", route->paintRoad},
                 {"getPoint", route->getPoint},     {"delRoad", route->delRoad},
                 {"delButton", route->delButton},   {"delAllButton", route->delAllButton},
                 {"AddObjPushButton", route->AddObjPushButton}};
    prompter.answers = {true};
    for (const auto& s : cases) {
        SCOPED_TRACE(s.name);
        QSignalSpy updates(route, &QCalcShortWay::Update);
        QSignalSpy changed(child->QGraphicsView::scene(), &QGraphicsScene::changed);
        s.button->click();
        EXPECT_EQ(updates.count(), 1);
        EXPECT_TRUE(routeui::Spin([&] { return changed.count() > 0; }, 5000));
    }
    EXPECT_TRUE(g.savedRoutes.isEmpty());
    const TRoadEnds* ends = routeui::EndsOf(route);
    EXPECT_TRUE(ends && ends->startSet == 1);
}

}  // namespace test_routeobstacles_cases

// The "Результаты" tab of the route dialog: kept routes, their cells, adding, deleting,
// showing and taking a route's ends as the next search's start and end.

#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <memory>

#include "model/tmap.h"
#include "model/tparammap.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/routeuitest.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_routeresults_cases {

namespace {

// A found path in the record: the search number, x, y pairs, length and time.
void SetPath(int number, const std::vector<double>& xy, double length = 1000.0, double time = 90.0) {
    // The record is the program-wide singleton that each dialog here reads, so a path set in one
    // test would still be there in the next without ResetRecord. The map list pathMaps is left as
    // it was; a test that needs it sets it after this call.
    TRoadGraph& g = TRoadGraph::Instance();
    g.pathReady = 1;
    g.pathNumber = number;
    // Two numbers make a point: {0, 0, 20, 0, 20, 5} gives 3. The count has to agree with the
    // vectors filled below.
    g.pathPointCount = int32_t(xy.size() / 2);
    g.pathX.clear();
    g.pathY.clear();
    // Testing i + 1 keeps the loop from running on an empty list and from reading past the end of
    // an odd one.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        g.pathX.push_back(xy[i]);
        g.pathY.push_back(xy[i + 1]);
    }
    // One crossing per path, half a unit off the first point, so a test can tell it from the
    // route's own points: a path starting at (1, 2) gets its crossing at (1.5, 2.5). An empty path
    // has no first point to take it from and gets none.
    g.pathCrossCount = xy.empty() ? 0 : 1;
    g.pathCrossX.clear();
    g.pathCrossY.clear();
    if (!xy.empty()) {
        g.pathCrossX.push_back(xy[0] + 0.5);
        g.pathCrossY.push_back(xy[1] + 0.5);
    }
    g.pathLength = length;
    g.pathTime = time;
}

// Sorted because the selection model promises no order, while the tests compare with ascending
// lists.
std::vector<int> SelectedRows(const QCalcShortWay& d) {
    std::vector<int> rows;
    for (const QModelIndex& i : d.tableView->selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives positions in savedRoutes, not table rows. The two agree only while the dialog lists every
// kept route from the first on.
std::vector<int> Shown() {
    std::vector<int> shown;
    const auto& routes = TRoadGraph::Instance().savedRoutes;
    for (int r = 0; r < routes.size(); ++r)
        if (routes[r].shown) shown.push_back(r);
    return shown;
}

// Each select adds to the rows before it, since the flags carry no Clear. The Rows flag widens the
// one index to its whole row, which selectedRows needs in order to report it. An empty list just
// deselects.
void Select(QCalcShortWay& d, std::initializer_list<int> rows) {
    QItemSelectionModel* s = d.tableView->selectionModel();
    s->clearSelection();
    for (int r : rows) s->select(d.routeModel->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Drives a dialog by its buttons, without a window, and checks three things against each other:
// the table, the kept routes in the record and the count of Update signals.
class RouteResults : public testing::Test {
protected:
    void SetUp() override {
        TestApp();
        routeui::ResetRecord();
        prompter = std::make_shared<TScriptedPrompter>();
        dialog = std::make_unique<QCalcShortWay>(prompter);
    }
    void TearDown() override {
        // The dialog goes before the record is reset, so it does not outlive the routes its table
        // was filled from.
        dialog.reset();
        routeui::ResetRecord();
    }
    // Three kept routes from three searches, all selected and shown.
    void AddThree() {
        // The three paths differ in their points, as a repeated one would not be kept. Their
        // lengths are in metres, so all three are far below one kilometre.
        SetPath(1, {0, 0, 10, 0}, 10.0);
        dialog->addRoad->click();
        SetPath(2, {0, 0, 20, 0, 20, 5}, 25.0);
        dialog->addRoad->click();
        SetPath(3, {5, 5, 7, 7}, 3.0);
        dialog->addRoad->click();
    }

    std::shared_ptr<TScriptedPrompter> prompter;
    std::unique_ptr<QCalcShortWay> dialog;
};

}  // namespace

TEST(RouteResultCells, LengthTimeAndZonedCoordinates) {
    TestApp();
    // Metres become kilometres with one decimal, padded on the left to ten characters: 999 m is
    // 0.999 km and rounds to 1.0. A value that is not a number gives an empty cell.
    const struct {
        double metres;
        const char* text;
    } lengths[] = {{12345.6, "      12.3"}, {0.0, "       0.0"}, {999.0, "       1.0"}, {NAN, ""}};
    for (const auto& l : lengths) EXPECT_EQ(QCalcShortWay::RouteLengthCell(l.metres), l.text) << l.metres;
    // Seconds are cut down to whole minutes, not rounded: 3725.7 s is 1 h 2 min and 5.7 s left
    // over, and 59.9 s is still 00:00. Hours run on past a day, so 450000 s shows as 125:00.
    // Infinite, undefined and negative times give an empty cell.
    const struct {
        double seconds;
        const char* text;
    } times[] = {{3725.7, "01:02"}, {450000.0, "125:00"}, {59.9, "00:00"}, {0.0, "00:00"},
                 {INFINITY, ""}, {NAN, ""}, {-1.0, ""}};
    for (const auto& t : times) EXPECT_EQ(QCalcShortWay::RouteTimeCell(t.seconds), t.text) << t.seconds;

    routeui::ResetRecord();
    auto prompter = std::make_shared<TScriptedPrompter>();
    QCalcShortWay d(prompter);
    // Values no conversion here would give, so the check after the refusal shows that X was left
    // alone.
    double X = -1.0, Y = -1.0;
    EXPECT_FALSE(d.MapToZoned(0.0, 6000000.0, X, Y));  // no road-graph map: nothing to convert with
    EXPECT_EQ(X, -1.0);

    // Without a map the coordinate cells stay empty.
    SetPath(1, {0.0, 6000000.0, 100.0, 6000200.0}, 12345.6, 3725.7);
    d.addRoad->click();
    ASSERT_EQ(d.routeModel->rowCount(), 1);
    EXPECT_EQ(d.routeModel->item(0, 0)->text(), "      12.3");
    EXPECT_EQ(d.routeModel->item(0, 1)->text(), "01:02");
    for (int c = 2; c < 6; ++c) EXPECT_EQ(d.routeModel->item(0, c)->text(), "") << c;

    // On the axial meridian of zone 5 (27 degrees), identity frame.
    TMap map;
    TParamMap param;
    param.AxialMeridian = 27.0 * M_PI / 180.0;
    map.Param = &param;
    map.Frame = TMapFrame();
    d.routeMaps = {&map};
    // The axes change places: X comes from the map's y, and Y from its x with the zone number and
    // the 500 km false easting in front. For x = 0 in zone 5 that is 5 * 1000000 + 500000 =
    // 5500000.
    ASSERT_TRUE(d.MapToZoned(0.0, 6000000.0, X, Y));
    EXPECT_DOUBLE_EQ(X, 6000000.0);
    EXPECT_DOUBLE_EQ(Y, 5500000.0);
    // The route was kept while there was no map. Filling again works its coordinates out anew from
    // the stored points and replaces the row instead of adding a second one.
    d.FillRouteTable();
    ASSERT_EQ(d.routeModel->rowCount(), 1);
    const char* cells[] = {"6000000", "5500000", "6000200", "5500100"};
    for (int c = 2; c < 6; ++c) EXPECT_EQ(d.routeModel->item(0, c)->text(), cells[c - 2]) << c;
    EXPECT_EQ(SelectedRows(d), std::vector<int>{0});
    routeui::ResetRecord();
}

TEST_F(RouteResults, TableStartsEmptyWithItsHeaders) {
    ASSERT_EQ(dialog->routeModel->columnCount(), 6);
    const char* headers[] = {" Протяженность \nпути, км", " Время в пути, \n чч:мин", "Начало\nX",
                             "Начало\nY",                 "Конец\nX",                 "Конец\nY"};
    const int widths[] = {110, 90, 65, 65, 65, 65};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(dialog->routeModel->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(dialog->tableView->columnWidth(c), widths[c]);
    }
    // Several rows can be selected at once, because the selection is the set of routes that
    // showing and deleting act on.
    EXPECT_EQ(dialog->tableView->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_EQ(dialog->tableView->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(dialog->tableView->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(dialog->routeModel->rowCount(), 0);
}

TEST_F(RouteResults, AddKeepsEachPathOnce) {
    QSignalSpy updates(dialog.get(), &QCalcShortWay::Update);
    const auto& routes = TRoadGraph::Instance().savedRoutes;

    dialog->addRoad->click();  // no path found yet
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_EQ(updates.count(), 0);

    SetPath(7, {1, 2, 3, 4, 5, 6}, 500.0, 60.0);
    dialog->addRoad->click();
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(updates.count(), 1);
    // Read only before the next click: a list that grows may move its elements and leave this
    // reference dangling.
    const TRoadRoute& r = routes[0];
    EXPECT_EQ(r.pointCount, 3);
    EXPECT_EQ(r.x, (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(r.y, (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(r.number, 7);
    EXPECT_EQ(r.shown, 1);
    EXPECT_EQ(r.length, 500.0);
    EXPECT_EQ(r.time, 60.0);
    EXPECT_EQ(r.crossCount, 1);
    EXPECT_EQ(r.crossX, std::vector<double>{1.5});
    // The kept route owns its copies.
    TRoadGraph::Instance().pathX[0] = 99.0;
    EXPECT_EQ(routes[0].x[0], 1.0);
    // Put back so that the next click offers the very points already kept; with 99 in place it
    // would be a different path.
    TRoadGraph::Instance().pathX[0] = 1.0;

    dialog->addRoad->click();  // the same path
    // Number, length and time all differ from the kept route here (8, 1000 and 90 against 7, 500
    // and 60), so it is the points that decide what counts as the same path.
    SetPath(8, {1, 2, 3, 4, 5, 6});  // a new search between the same points
    dialog->addRoad->click();
    EXPECT_EQ(routes.size(), 1);
    EXPECT_EQ(dialog->routeModel->rowCount(), 1);
    EXPECT_EQ(updates.count(), 1);

    // A path without points (start and end on one node) is not kept.
    SetPath(9, {});
    // The path is still marked ready at this moment, so it is the missing points that stop it.
    dialog->addRoad->click();
    EXPECT_EQ(routes.size(), 1);
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(RouteResults, NewRouteIsShownWithTheRowsSelectedBefore) {
    AddThree();
    // Only the selection changes here; the shown flags of routes 1 and 2 are still set until the
    // click below brings them in line.
    Select(*dialog, {0});
    SetPath(4, {9, 9, 8, 8});
    dialog->addRoad->click();
    ASSERT_EQ(dialog->routeModel->rowCount(), 4);
    EXPECT_EQ(SelectedRows(*dialog), (std::vector<int>{0, 3}));
    EXPECT_EQ(Shown(), (std::vector<int>{0, 3}));
    // 25 m is 0.025 km, which rounds to 0.0.
    EXPECT_EQ(dialog->routeModel->item(1, 0)->text(), "       0.0");
}

TEST_F(RouteResults, DeleteAsksAndRemovesTheSelectedRoutes) {
    AddThree();
    auto& routes = TRoadGraph::Instance().savedRoutes;
    QSignalSpy updates(dialog.get(), &QCalcShortWay::Update);

    // "Нет" changes nothing, but the flags follow the selection.
    Select(*dialog, {0, 2});
    prompter->answers = {false};
    dialog->delRoad->click();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].title, "Подтвердите");
    EXPECT_EQ(prompter->shown[0].text, "Вы действительно хотитет удалить эти маршруты?");
    EXPECT_EQ(routes.size(), 3);
    EXPECT_EQ(dialog->routeModel->rowCount(), 3);
    EXPECT_EQ(updates.count(), 0);

    prompter->answers = {true};
    dialog->delRoad->click();
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].number, 2);
    // The route was added as shown; its flag fell because its row was not among those selected
    // when the button was clicked.
    EXPECT_EQ(routes[0].shown, 0);
    ASSERT_EQ(dialog->routeModel->rowCount(), 1);
    EXPECT_EQ(dialog->routeModel->item(0, 0)->text(), QCalcShortWay::RouteLengthCell(25.0));
    EXPECT_TRUE(SelectedRows(*dialog).empty());
    EXPECT_EQ(updates.count(), 1);

    // Nothing selected: the question is still asked; "Да" removes nothing.
    prompter->answers = {true};
    dialog->delRoad->click();
    // The prompter's list is not cleared in this test, so this counts all three questions.
    EXPECT_EQ(prompter->shown.size(), 3u);
    EXPECT_EQ(routes.size(), 1);
    // Update follows the answer "Да", not an actual removal, so it comes even though the list
    // stayed the same.
    EXPECT_EQ(updates.count(), 2);
}

TEST_F(RouteResults, ShowAndTakePoints) {
    AddThree();
    TRoadGraph& g = TRoadGraph::Instance();
    QSignalSpy updates(dialog.get(), &QCalcShortWay::Update);

    Select(*dialog, {1});
    dialog->paintRoad->click();
    EXPECT_EQ(Shown(), std::vector<int>{1});
    // An empty selection is a valid choice for showing: it hides every route, where taking the
    // ends below refuses it.
    Select(*dialog, {});
    dialog->paintRoad->click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(updates.count(), 2);

    dialog->getPoint->click();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].icon, TUserPrompter::Icon::Warning);
    EXPECT_EQ(prompter->shown[0].title, "Ошибка");
    EXPECT_EQ(prompter->shown[0].text, "Не выбран маршрут");
    EXPECT_EQ(routeui::EndsOf(dialog.get()), nullptr);
    EXPECT_EQ(updates.count(), 2);

    // Both routes start at (0, 0), but row 0 ends at (10, 0) and row 1 at (20, 5). The end
    // expected below is therefore that of the later row.
    Select(*dialog, {0, 1});
    dialog->getPoint->click();
    EXPECT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(updates.count(), 3);
    const TRoadEnds* ends = routeui::EndsOf(dialog.get());
    ASSERT_NE(ends, nullptr);
    EXPECT_EQ(ends->startSet, 1);
    EXPECT_EQ(ends->endSet, 1);
    EXPECT_EQ(ends->startX, 0.0);
    EXPECT_EQ(ends->startY, 0.0);
    EXPECT_EQ(ends->endX, 20.0);
    EXPECT_EQ(ends->endY, 5.0);

    // A kept route without points (one that came in by another way) is refused.
    g.savedRoutes[2].pointCount = 0;
    g.savedRoutes[2].x.clear();
    g.savedRoutes[2].y.clear();
    // Drops the ends taken in the step before; otherwise they would still be found below and hide
    // whether the refused click wrote any.
    g.routeEnds.clear();
    Select(*dialog, {2});
    dialog->getPoint->click();
    ASSERT_EQ(prompter->shown.size(), 2u);
    EXPECT_EQ(prompter->shown[1].title, "Ошибка");
    EXPECT_EQ(prompter->shown[1].text, "Выбранный маршрут некорректен");
    EXPECT_EQ(routeui::EndsOf(dialog.get()), nullptr);
    EXPECT_EQ(updates.count(), 3);
}

TEST_F(RouteResults, SecondDialogStartsEmptyAndClearsTheFlags) {
    AddThree();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
    QCalcShortWay other(prompter);
    EXPECT_EQ(other.routeModel->rowCount(), 0);
    QSignalSpy updates(&other, &QCalcShortWay::Update);
    // This dialog has no rows and so no selection, yet the click reaches routes it does not list
    // and clears their flags.
    other.paintRoad->click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(TRoadGraph::Instance().savedRoutes.size(), 3);
    EXPECT_EQ(updates.count(), 1);
    // Its own "Добавить" fills its table with every kept route.
    SetPath(5, {30, 30, 40, 40});
    other.addRoad->click();
    EXPECT_EQ(other.routeModel->rowCount(), 4);
    // The three older routes come in unselected, as their flags were cleared above; the new one is
    // shown and selected.
    EXPECT_EQ(SelectedRows(other), std::vector<int>{3});
}

}  // namespace test_routeresults_cases

namespace test_routeresults_cases {

// A path and the kept routes belong to the maps of the graph they were found on: a dialog
// keeps, lists, shows, deletes and takes only those of its own maps, and refuses a path or
// a row of other maps with the reason "Рассчитать" gives.
TEST_F(RouteResults, RoutesOfOtherMapsAreNeitherKeptListedNorTaken) {
    TMap m1, m2;
    m1.SetFileName("/maps/M1.p06");
    m2.SetFileName("/maps/M2.p06");
    TRoadGraph& g = TRoadGraph::Instance();
    const auto& routes = g.savedRoutes;
    // The maps are set after SetPath, which does not touch them. Routes are matched to a dialog by
    // map file name, so these maps need no content.
    auto found = [&g](int number, std::vector<double> xy, const TMap& on) {
        SetPath(number, xy);
        g.pathMaps = {on.GetFileName()};
    };
    QCalcShortWay other(prompter);
    other.routeMaps = {&m2};
    dialog->routeMaps = {&m1};

    found(1, {0, 0, 10, 0}, m1);
    dialog->addRoad->click();
    found(2, {5, 5, 7, 7}, m2);
    dialog->addRoad->click();
    ASSERT_EQ(prompter->Texts(TUserPrompter::Icon::Warning), QStringList("Граф дорог построен по другой карте"));
    EXPECT_EQ(prompter->shown.back().title, "Ошибка");
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].maps, std::vector<std::string>{"/maps/M1.p06"});
    EXPECT_EQ(dialog->routeModel->rowCount(), 1);

    // Kept where it belongs; the first dialog's next refill lists its own two alone.
    other.addRoad->click();
    found(3, {1, 1, 2, 2, 3, 3}, m1);
    dialog->addRoad->click();
    ASSERT_EQ(routes.size(), 3);
    EXPECT_EQ(prompter->shown.size(), 1u);
    ASSERT_EQ(dialog->routeModel->rowCount(), 2);
    // Row 1 of this table is route 2 of the list, since route 1 belongs to M2. A row number cannot
    // be used as a list position here.
    EXPECT_EQ(dialog->routeModel->item(1, 0)->text(), QCalcShortWay::RouteLengthCell(routes[2].length));
    EXPECT_EQ(other.routeModel->rowCount(), 1);

    // Showing and deleting touch the dialog's own routes only.
    Select(*dialog, {});
    dialog->paintRoad->click();
    // Route 1 keeps its flag although nothing is selected: it is not this dialog's to hide.
    EXPECT_EQ(Shown(), std::vector<int>{1});
    Select(*dialog, {0, 1});
    prompter->answers = {true};
    dialog->delRoad->click();
    ASSERT_EQ(routes.size(), 1);
    // Rows 0 and 1 stand for routes 0 and 2. Taking the rows as list positions would have deleted
    // the route of M2 instead.
    EXPECT_EQ(routes[0].number, 2);
    EXPECT_EQ(dialog->routeModel->rowCount(), 0);

    // A row left from the maps the dialog had: its ends are not taken.
    found(4, {20, 20, 30, 30}, m1);
    dialog->addRoad->click();
    ASSERT_EQ(dialog->routeModel->rowCount(), 1);
    // Changing the maps does not refill the table, so the row of M1 stays selectable and the check
    // has to be made when its ends are asked for.
    dialog->routeMaps = {&m2};
    Select(*dialog, {0});
    prompter->shown.clear();
    dialog->getPoint->click();
    EXPECT_EQ(prompter->Texts(TUserPrompter::Icon::Warning), QStringList("Граф дорог построен по другой карте"));
    EXPECT_TRUE(g.routeEnds.empty());
}

}  // namespace test_routeresults_cases

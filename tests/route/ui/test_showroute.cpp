// Opening the route dialog from a map window and the main window's command, the window's
// clicks in task 43, the two obstacle dialogs, and a whole route from the menu command to
// the drawn path.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "model/totomap.h"
#include "model/treg.h"
#include "route/troadgraph.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/qselectroadobject.h"
#include "route/ui/qtypeobject.h"
#include "route/ui/routeuitest.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_showroute_cases {

using routeui::RouteUiTest;
using routeui::Spin;
using routeui::TypeAnswer;
using Icon = TUserPrompter::Icon;

namespace {

class ShowRoute : public RouteUiTest {
protected:
    // The viewport position of a map point, the view centred on it first when asked.
    QPoint ViewAt(MapChild* child, double x, double y) {
        double sx = 0.0, sy = 0.0;
        child->MapToScene(x, y, &sx, &sy);
        return child->mapFromScene(QPointF(sx, sy));
    }
    void Centre(MapChild* child, double x, double y) {
        double sx = 0.0, sy = 0.0;
        child->MapToScene(x, y, &sx, &sy);
        child->centerOn(QPointF(sx, sy));
        QApplication::processEvents();
    }
    QPointF MapOf(MapChild* child, QPoint view) {
        const QPointF s = child->mapToScene(view);
        double x = 0.0, y = 0.0;
        child->SceneToMap(s.x(), s.y(), &x, &y);
        return {x, y};
    }
};

}  // namespace

TEST(ObstacleDialogs, TypePresetsAndResults) {
    TestApp();
    const struct {
        int preset;
        int checked;  // 0 none, 1..3 the radio button
    } presets[] = {{1, 1}, {2, 2}, {5, 3}, {3, 3}, {0, 0}, {-4, 0}};
    for (const auto& p : presets) {
        QTypeObject d(p.preset);
        const int checked = d.radioButton->isChecked() ? 1 : d.radioButton_2->isChecked() ? 2
                                                         : d.radioButton_3->isChecked() ? 3 : 0;
        EXPECT_EQ(checked, p.checked) << p.preset;
        EXPECT_EQ(d.result, -1);
        EXPECT_EQ(d.objectName(), "QTypeObjectClass");
        EXPECT_EQ(d.windowTitle(), "Тип объекта препятствия");
        d.OKPushButton->click();
        EXPECT_EQ(d.result, p.checked - 1) << p.preset;
        EXPECT_EQ(d.QDialog::result(), QDialog::Accepted);
    }
    QTypeObject two(2);
    two.radioButton_3->setChecked(true);  // the user may choose another type
    two.OKPushButton->click();
    EXPECT_EQ(two.result, 2);
    QTypeObject cancelled(1);
    cancelled.CancelPushButton->click();
    EXPECT_EQ(cancelled.result, -1);
    EXPECT_EQ(cancelled.QDialog::result(), QDialog::Rejected);
}

TEST(ObstacleDialogs, SelectionRowsToggle) {
    TestApp();
    QSelectRoadObject d;
    EXPECT_EQ(d.windowTitle(), "Выбор объектов как препятствия");
    for (const char* row : {"Мост", "Объект не определен", "Путепровод"}) d.listWidget->addItem(row);
    d.show();
    auto click = [&](int row) {
        const QRect r = d.listWidget->visualItemRect(d.listWidget->item(row));
        QTest::mouseClick(d.listWidget->viewport(), Qt::LeftButton, {}, r.center());
    };
    click(0);
    click(2);
    EXPECT_EQ(d.listWidget->selectedItems().size(), 2);
    click(0);
    ASSERT_EQ(d.listWidget->selectedItems().size(), 1);
    EXPECT_EQ(d.listWidget->selectedItems()[0]->text(), "Путепровод");
    d.OKPushButton->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ShowRoute, RegionGivesItsVectorSheetsInOrderAndOneDialog) {
    std::vector<fixtures::F20SSheetSpec> sheets;
    for (int i = 0; i < 3; ++i) {
        sheets.push_back(routeui::RoadSheet(folder, "S" + std::to_string(i), 10000.0 * i, 0));
        fixtures::WriteF20SSheet(sheets.back());
    }
    const std::string rag = folder + "/three.rag";
    fixtures::WriteRegionPassport(rag, sheets);
    MapChild* child = Open(QString::fromStdString(rag));
    ASSERT_TRUE(child);
    auto* region = dynamic_cast<TReg*>(child->adminMaps->GetActiveMap());
    ASSERT_TRUE(region);
    ASSERT_EQ(region->Size(), 3);
    std::vector<TObj*> vector;
    for (int i = 0; i < 3; ++i) vector.push_back(region->At(i));
    // Children of other kinds between the sheets are left out.
    auto* user = new TOtoMap();
    ASSERT_TRUE(region->Insert(user, 1));
    region->CObjContainer::Insert(new TImMap(nullptr), 3);

    EXPECT_EQ(child->ShowCalcShortWay(), 1);
    QCalcShortWay* route = child->routeDialog;
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->isVisible());
    EXPECT_EQ(route->parent(), child);
    EXPECT_EQ(route->routeObject, region);
    ASSERT_EQ(route->routeMaps.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(route->routeMaps[i], vector[size_t(i)]) << i;

    route->hide();
    EXPECT_EQ(child->ShowCalcShortWay(), 1);
    EXPECT_EQ(child->routeDialog, route);
    EXPECT_EQ(child->findChildren<QCalcShortWay*>().size(), 1);
    EXPECT_TRUE(route->isVisible());
}

TEST_F(ShowRoute, CommandOnAUserMapWarnsAndEndsTheTask) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    ASSERT_TRUE(child);
    // A user map over the sheet, made the active map as opening one makes it.
    auto* sheet = static_cast<TMap*>(child->adminMaps->GetActiveMap());
    auto user = std::make_unique<TOtoMap>();
    *user->Param = *sheet->Param;
    user->Bounds = sheet->Bounds;
    ASSERT_EQ(child->LoadMap(QString(), user.get(), nullptr, QString(), QString(), false, 2), 1);
    TOtoMap* shown = user.release();
    sheet->Param->Flags &= uint8_t(~2);
    shown->Param->Flags = uint8_t((shown->Param->Flags | 2) & ~1);
    ASSERT_EQ(child->adminMaps->GetActiveMap(), shown);
    ASSERT_EQ(shown->Type, kObjUserMap);

    window->ui.routeCalkAct->trigger();
    EXPECT_EQ(prompter.Texts(Icon::Warning), QStringList("Сделайте активной топографическую карту"));
    EXPECT_EQ(prompter.shown.back().title, "Ошибка");
    EXPECT_EQ(child->modeFunTask, ModeFunTask::NoTask);
    EXPECT_TRUE(child->routeDialog.isNull());
    EXPECT_EQ(child->ShowCalcShortWay(), -1);
}

TEST_F(ShowRoute, CommandStartsTheTaskEveryTime) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    ASSERT_TRUE(child);
    EXPECT_FALSE(window->ui.routeCalkAct->isCheckable());
    for (int i = 0; i < 2; ++i) {
        window->ui.routeCalkAct->trigger();
        EXPECT_EQ(child->modeFunTask, ModeFunTask::RouteCalc) << i;
        ASSERT_TRUE(child->routeDialog);
        EXPECT_TRUE(child->routeDialog->isVisible());
    }
    EXPECT_EQ(child->findChildren<QCalcShortWay*>().size(), 1);
    // Closing the dialog ends the task in the window; the dialog stays for the next time.
    child->inputPoints.append(QPointF(1, 1));
    child->routeDialog->close();
    EXPECT_EQ(child->modeFunTask, ModeFunTask::NoTask);
    EXPECT_TRUE(child->inputPoints.isEmpty());
    EXPECT_FALSE(child->routeDialog.isNull());
}

// The window's clicks in task 43 by the dialog's input mode.
TEST_F(ShowRoute, ClicksSetPointsAndObstacles) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    ASSERT_TRUE(child);
    window->ui.routeCalkAct->trigger();
    QCalcShortWay* route = child->routeDialog;
    ASSERT_TRUE(route);
    TRoadGraph& g = TRoadGraph::Instance();
    QWidget* vp = child->viewport();
    const QPoint a(100, 120), b(300, 200), c(200, 300);

    QTest::mouseClick(vp, Qt::LeftButton, {}, a);  // mode 0: nothing set
    EXPECT_EQ(routeui::EndsOf(route), nullptr);
    route->inputMode = 1;
    QTest::mouseClick(vp, Qt::LeftButton, {}, a);
    const TRoadEnds* ends = routeui::EndsOf(route);
    ASSERT_NE(ends, nullptr);
    EXPECT_EQ(ends->startSet, 1);
    EXPECT_EQ(ends->endSet, 0);
    EXPECT_EQ(route->inputMode, 0);
    const QPointF ma = MapOf(child, a);
    EXPECT_NEAR(ends->startX, ma.x(), 1e-6);
    EXPECT_NEAR(ends->startY, ma.y(), 1e-6);
    route->inputMode = 2;
    QTest::mouseClick(vp, Qt::LeftButton, {}, b);
    EXPECT_EQ(ends->endSet, 1);
    EXPECT_NEAR(ends->endX, MapOf(child, b).x(), 1e-6);
    route->inputMode = 7;
    QTest::mouseClick(vp, Qt::LeftButton, {}, c);
    EXPECT_EQ(route->inputMode, 0);
    EXPECT_TRUE(child->inputPoints.isEmpty());

    // Three points, confirmed as an area with the preset.
    route->AddPointPushButton->click();
    for (const QPoint& p : {a, b, c}) QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    EXPECT_EQ(child->inputPoints.size(), 3);
    EXPECT_EQ(route->inputMode, 3);
    {
        TypeAnswer answer(-1);
        QTest::mouseClick(vp, Qt::RightButton, {}, c);
        EXPECT_TRUE(answer.seen);
        EXPECT_EQ(answer.preset, 3);
    }
    ASSERT_EQ(g.obstacles.size(), 1);
    EXPECT_EQ(g.obstacles[0].type, 3);
    ASSERT_EQ(g.obstacles[0].points.size(), 4);
    EXPECT_NEAR(g.obstacles[0].points[1].x(), MapOf(child, b).x(), 1e-6);
    EXPECT_EQ(route->tableWidget->rowCount(), 1);
    EXPECT_TRUE(child->inputPoints.isEmpty());
    EXPECT_EQ(route->inputMode, 0);
    EXPECT_EQ(child->modeFunTask, ModeFunTask::RouteCalc);

    // Three clicks kept as a point: only the first.
    route->AddPointPushButton->click();
    for (const QPoint& p : {a, b, c}) QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    {
        TypeAnswer answer(0);
        QTest::mouseClick(vp, Qt::RightButton, {}, c);
    }
    ASSERT_EQ(g.obstacles.size(), 2);
    EXPECT_EQ(g.obstacles[1].points.size(), 1);
    EXPECT_NEAR(g.obstacles[1].points[0].x(), ma.x(), 1e-6);

    // Two points preset as a line; cancelled: nothing added, the points dropped.
    route->AddPointPushButton->click();
    for (const QPoint& p : {a, b}) QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    {
        TypeAnswer answer(-1, false);
        QTest::mouseClick(vp, Qt::RightButton, {}, c);
        EXPECT_EQ(answer.preset, 2);
    }
    EXPECT_EQ(g.obstacles.size(), 2);
    EXPECT_TRUE(child->inputPoints.isEmpty());
    EXPECT_EQ(route->inputMode, 0);

    // A right click in another mode only resets the mode; no question.
    route->inputMode = 2;
    QTest::mouseClick(vp, Qt::RightButton, {}, c);
    EXPECT_EQ(route->inputMode, 0);
}

// From the menu command to the drawn route: build with a progress bar, save, start and
// end clicked on the roads, "Рассчитать", the path in its colour on the screen.
TEST_F(ShowRoute, WholeRouteThroughTheMainWindow) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    ASSERT_TRUE(child);
    window->ui.routeCalkAct->trigger();
    QCalcShortWay* route = child->routeDialog;
    ASSERT_TRUE(route);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    ASSERT_TRUE(build);
    const QString grf = QString::fromStdString(folder) + "/N1.grf";
    prompter.names.push_back(grf);
    ASSERT_TRUE(BuildAndWait(build));
    EXPECT_TRUE(QFileInfo::exists(grf));
    EXPECT_TRUE(route->setP1Button->isEnabled());

    // Start on the motorway, end on the dirt road, both near the crossing at (5000, 5000).
    Centre(child, 5000, 5000);
    QWidget* vp = child->viewport();
    const QPoint start = ViewAt(child, 4300, 5000), end = ViewAt(child, 5000, 5700);
    ASSERT_TRUE(vp->rect().contains(start) && vp->rect().contains(end));
    route->setP1Button->click();
    QTest::mouseClick(vp, Qt::LeftButton, {}, start);
    route->setP2Button->click();
    QTest::mouseClick(vp, Qt::LeftButton, {}, end);
    TRoadGraph& g = TRoadGraph::Instance();
    const TRoadEnds* ends = routeui::EndsOf(route);
    ASSERT_TRUE(ends && ends->startSet + ends->endSet == 2);
    route->calcButton->click();
    EXPECT_TRUE(prompter.Texts(Icon::Warning).isEmpty());
    ASSERT_EQ(g.pathReady, 1);
    EXPECT_NEAR(g.pathLength, 1400.0, 30.0);
    EXPECT_TRUE(route->SizeStr->text().startsWith("Длина пути: 1.4"));

    // The path's inner colour halfway along the motorway part and along the dirt road.
    QApplication::processEvents();
    const QImage shot = vp->grab().toImage();
    auto nearColour = [&](QPoint p) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                if (shot.rect().contains(q) && shot.pixelColor(q) == QColor(255, 224, 64)) return true;
            }
        return false;
    };
    EXPECT_TRUE(nearColour(ViewAt(child, 4650, 5000)));
    EXPECT_TRUE(nearColour(ViewAt(child, 5000, 5350)));
    EXPECT_FALSE(nearColour(ViewAt(child, 4650, 5400)));
}

namespace {

// Looks at the screen while a message box is up: the box's own event loop runs (the
// repaints it lets through), then the main window's pixels are read as they stand.
class ScreenAtMessage : public TScriptedPrompter {
public:
    void Message(Icon icon, const QString& title, const QString& text) override {
        TScriptedPrompter::Message(icon, title, text);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        if (onMessage) onMessage(text);
    }
    std::function<void(const QString&)> onMessage;
};

// The window's pixels as its backing store holds them (what is on the screen).
QImage OnScreen(QWidget* widget) {
    QWidget* top = widget->window();
    const QImage whole = top->screen()->grabWindow(top->winId()).toImage();
    return whole.copy(QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()));
}

// Whether the route's inner colour is near the point of the image.
bool RouteColourNear(const QImage& shot, QPoint p) {
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (shot.rect().contains(q) && shot.pixelColor(q) == QColor(255, 224, 64)) return true;
        }
    return false;
}

}  // namespace

// An obstacle across the route's only road and "Учитывать нанесенные препятствия": the
// search fails, and the old route and its length are gone by the time the message is
// read, not shown beside it as if they were the answer.
TEST_F(ShowRoute, FailedRecalculationTakesTheOldRouteAway) {
    MapChild* child = Open(WriteSheet("N1", 0, 0));
    ASSERT_TRUE(child);
    ScreenAtMessage screen;
    child->prompter = &screen;
    window->ui.routeCalkAct->trigger();
    QCalcShortWay* route = child->routeDialog;
    ASSERT_TRUE(route);
    QCreateRoadGraf* build = OpenBuildDialog(route);
    ASSERT_TRUE(build);
    ASSERT_TRUE(BuildAndWait(build));

    // Start and end on the motorway, on either side of its crossing with the dirt road.
    Centre(child, 5000, 5000);
    QWidget* vp = child->viewport();
    const QPoint start = ViewAt(child, 4300, 5000), end = ViewAt(child, 5700, 5000);
    ASSERT_TRUE(vp->rect().contains(start) && vp->rect().contains(end));
    QTest::mouseClick(route->setP1Button, Qt::LeftButton);
    QTest::mouseClick(vp, Qt::LeftButton, {}, start);
    QTest::mouseClick(route->setP2Button, Qt::LeftButton);
    QTest::mouseClick(vp, Qt::LeftButton, {}, end);
    QTest::mouseClick(route->calcButton, Qt::LeftButton);
    TRoadGraph& g = TRoadGraph::Instance();
    ASSERT_EQ(g.pathReady, 1);
    const QString found = route->SizeStr->text();
    ASSERT_TRUE(found.startsWith("Длина пути: 1.4")) << found.toStdString();
    QApplication::processEvents();
    const QPoint onRoute = ViewAt(child, 5500, 5000);
    ASSERT_TRUE(RouteColourNear(OnScreen(vp), onRoute));

    // An area over the crossing, across both roads: nothing is left to drive on.
    QTest::mouseClick(route->AddPointPushButton, Qt::LeftButton);
    for (const auto& [x, y] : {std::pair{4800.0, 4800.0}, {5200.0, 4800.0}, {5200.0, 5200.0}, {4800.0, 5200.0}})
        QTest::mouseClick(vp, Qt::LeftButton, {}, ViewAt(child, x, y));
    {
        TypeAnswer answer(2);
        QTest::mouseClick(vp, Qt::RightButton, {}, ViewAt(child, 4800, 5200));
        ASSERT_TRUE(answer.seen);
    }
    ASSERT_EQ(g.obstacles.size(), 1);
    QTest::mouseClick(route->roadObjectCheckBox, Qt::LeftButton);
    ASSERT_TRUE(route->roadObjectCheckBox->isChecked());

    // Nothing is left to repaint: the old route is what the screen shows.
    QApplication::processEvents();
    ASSERT_TRUE(RouteColourNear(OnScreen(vp), onRoute));
    bool looked = false;
    screen.onMessage = [&](const QString& text) {
        if (text != "По заданным параметрам рассчитать путь не удалось.") return;
        looked = true;
        EXPECT_FALSE(RouteColourNear(OnScreen(vp), onRoute)) << "the old route is drawn beside the message";
        EXPECT_NE(route->SizeStr->text().toStdString(), found.toStdString()) << "the old length is shown beside the message";
    };
    QTest::mouseClick(route->calcButton, Qt::LeftButton);
    EXPECT_TRUE(looked);
    EXPECT_EQ(screen.Texts(Icon::Warning), QStringList("По заданным параметрам рассчитать путь не удалось."));
    EXPECT_EQ(g.pathReady, 0);
    EXPECT_EQ(route->SizeStr->text().toStdString(), "Длина пути: ");
    QApplication::processEvents();
    EXPECT_FALSE(RouteColourNear(OnScreen(vp), onRoute));
    child->prompter = &prompter;
}

}  // namespace test_showroute_cases

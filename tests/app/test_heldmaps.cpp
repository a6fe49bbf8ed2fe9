// Dialogs that work on a map of a window while the user takes that map away: the map
// removed in "Список карт", a user map replaced by a new one, the window closed. Driven
// on the demo region as the user drives it (keys, menus, clicks on the map, the list's
// row menus, the dialogs' buttons). Each dialog lets go of the map as it goes; under the
// checked build a touch of the freed map ends the program.
// - "Перемещение в точку": the keyboard dialog closes and the move ends; so it does when
//   its object goes (its layer deleted or cleared in "Слои карты", the object deleted or
//   moved by another command), saying why, and a sign's keyboard input never takes it
//   over;
// - "Привязка снимка...": the photo's window closed, the dialog's buttons go on working;
// - "Расчет оптимального маршрута...": the dialog closes with its sheet; the command
//   opens it again on the map active then;
// - "Создать граф дорог": the build dialog closes with its sheet.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/brevane.h"
#include "demoworld.h"
#include "desk.h"
#include "editengine/tmapeditor.h"
#include "editing/qaddpoint.h"
#include "editing/qqorharobj.h"
#include "filedialoganswers.h"
#include "geodesy/projections.h"
#include "inspect/dialoglayer.h"
#include "inspect/windowlayer.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "raster/photoui/qaddreppointimg.h"
#include "route/ui/qcalcshortway.h"
#include "route/ui/qcreateroadgraf.h"
#include "support/fittedreference.h"
#include "support/scriptedprompter.h"
#include "tactical/ui/qcreateoto.h"

namespace test_heldmaps_cases {

namespace {

using apptest::MenuChoice;

// The demo data as written, copied for every desk (a desk changes its files).
const apptest::DemoWorld& Written() {
    static const apptest::DemoWorld world("heldmaps_written");
    return world;
}

// The program on demo data of its own, the region opened in one map window.
struct HeldDesk {
    apptest::DemoWorld demo{"heldmaps", Written()};
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    MapChild* child = nullptr;

    HeldDesk() {
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = demo.StartWindow(std::move(script), QSize(1000, 800));
        if (!w) return;
        child = apptest::OpenMap(*w, demo.Region());
        if (child) child->prompter = said;
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    ~HeldDesk() {
        if (!w) return;
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (auto* c = qobject_cast<MapChild*>(sub->widget())) c->prompter = nullptr;
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        w.reset();
    }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }
    QString Folder() const { return QFileInfo(demo.Region()).path(); }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key(key), mods);
        QApplication::processEvents();
    }
    // "Список карт" shown (Ctrl+M when it is not).
    bool ShowMapList() {
        if (!w->mapList->isVisible()) Key(Qt::Key_M, Qt::ControlModifier);
        return w->mapList->isVisible();
    }
    // The row of "Список карт" whose name holds `part`, -1 for none.
    int Row(const QString& part) const {
        QTableWidget* table = w->mapList->layerWidget;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 1) && table->item(r, 1)->text().contains(part)) return r;
        return -1;
    }
    // A right click on the row of `part` and its menu's `entry`.
    bool RowCommand(const QString& part, const QString& entry) {
        if (!ShowMapList()) return false;
        const int row = Row(part);
        if (row < 0) return false;
        QTableWidget* table = w->mapList->layerWidget;
        MenuChoice choice(entry);
        apptest::RightClick(table->viewport(), table->visualItemRect(table->item(row, 1)).center(), choice);
        QApplication::processEvents();
        return choice.chosen;
    }
    // A demo sheet added over the region with "Карту..." and made the active map.
    TObj* AddActiveSheet(int index) {
        const QString file = QString::fromStdString(demo.demo.sheets[size_t(index)]);
        const int before = child->adminMaps->Count();
        // "Карту..." of the object editor's tool bar, shown from the "Вид" menu unless the
        // window's last state showed it.
        if (!w->ui.objectEditorToolBar->isVisible() && !apptest::ChooseFromMenu(w->ui.menuBar, w->ui.objectEditorAct))
            return nullptr;
        {
            apptest::FileDialogAnswers answers({file});
            QTest::mouseClick(w->ui.objectEditorToolBar->widgetForAction(w->ui.addMapAct), Qt::LeftButton);
            if (!apptest::SpinUntil([&] { return !w->loadThread && child->adminMaps->Count() == before + 1; }, 20000))
                return nullptr;
        }
        if (!RowCommand(QFileInfo(file).fileName(), QStringLiteral("Активная "))) return nullptr;
        TObj* active = child->adminMaps->GetActiveMap();
        return active && active->Type == kObjVectorMap ? active : nullptr;
    }
    // A user map made with "Создать пользовательскую карту..." (Ctrl+N) as `name` beside
    // the region; it is the active map then.
    TObj* CreateUserMap(const QString& name) {
        said->names.push_back(Folder() + QLatin1Char('/') + name);
        Key(Qt::Key_N, Qt::ControlModifier);
        TObj* user = child->adminMaps->GetUserMap();
        return user && child->adminMaps->GetActiveMap() == user ? user : nullptr;
    }
    // A viewport point where the pick finds an object of `map` (a 5-pixel grid from the
    // middle out), the map scrolled into view; (-1, -1) when none.
    QPoint PointOnObjectOf(TObj* map) {
        // The map brought into view first, as the user scrolls to it.
        const QRectF extent = child->GetMapSceneRect(map);
        if (!child->VisibleSceneRect().intersects(extent)) child->centerOn(extent.center());
        const QRect room = child->viewport()->rect().adjusted(10, 10, -10, -10);
        const QPoint centre = room.center();
        for (int ring = 0; ring < 120; ++ring)
            for (int dy = -ring; dy <= ring; ++dy)
                for (int dx = -ring; dx <= ring; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                    const QPoint at = centre + QPoint(dx, dy) * 5;
                    if (!room.contains(at)) continue;
                    child->adminMaps->IdentifyAt(child->mapToScene(at), true);
                    for (const auto& hit : child->adminMaps->hits) {
                        const auto* obj = dynamic_cast<const TVObj*>(hit.get());
                        if (obj && obj->OwnerMap() == map) {
                            child->adminMaps->ClearHits();
                            return at;
                        }
                    }
                }
        child->adminMaps->ClearHits();
        return {-1, -1};
    }
    // "Идентификация" on (Ctrl+A), the object at `at` picked, then "Перемещение в точку"
    // from its right-click menu: the keyboard dialog it opened, or null.
    QAddPoint* MoveToPoint(QPoint at) {
        if (child->modeFun != ModeFun::PickObjects) Key(Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, at);
        if (child->adminMaps->hits.empty()) return nullptr;
        MenuChoice move(QStringLiteral("Перемещение в точку"));
        apptest::RightClick(child->viewport(), at, move);
        QApplication::processEvents();
        return move.chosen ? child->addPointDialog.data() : nullptr;
    }
    // "Слои карты" shown (from the "Вид" menu when it is not), its questions answered by
    // the desk's script.
    QTreeWidget* LayersTree() {
        if (!w->ui.layersAct->isChecked() && !apptest::ChooseFromMenu(w->ui.menuBar, w->ui.layersAct))
            return nullptr;
        w->layersDock->raise();
        QApplication::processEvents();
        w->layerDialog->SetPrompter(said);
        return w->layerDialog->Tree();
    }
    // A right click on the row of the layer `name` in "Слои карты", its menu's `entry`
    // and "Да" to the question that follows.
    bool LayerCommand(const QString& name, const QString& entry) {
        QTreeWidget* tree = LayersTree();
        if (!tree) return false;
        const QList<QTreeWidgetItem*> rows = tree->findItems(name, Qt::MatchExactly);
        if (rows.size() != 1) return false;
        tree->scrollToItem(rows.front());
        said->answers.push_back(true);
        MenuChoice choice(entry);
        apptest::RightClick(tree->viewport(), tree->visualItemRect(rows.front()).center(), choice);
        QApplication::processEvents();
        w->layerDialog->SetPrompter(nullptr);
        return choice.chosen;
    }
    // The mouse on the map window's viewport, as the hand gives it.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(child->viewport()->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(child->viewport(), &e);
    }
    // "Идентификация" on (Ctrl+A) and the object at `at` picked; false when nothing was.
    bool PickAt(QPoint at) {
        if (child->modeFun != ModeFun::PickObjects) Key(Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, at);
        return child->currentObj != nullptr;
    }
    // The region's window closed ("Окно" → "Закрыть всё") and the region opened again
    // from its files; false when it did not come.
    bool Reopen() {
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (auto* c = qobject_cast<MapChild*>(sub->widget())) c->prompter = nullptr;
        if (!apptest::ChooseFromMenu(w->ui.menuBar, Act("closeAllAct"))) return false;
        if (!apptest::WindowsGone(*w)) return false;
        child = apptest::OpenMap(*w, demo.Region());
        if (child) child->prompter = said;
        QApplication::processEvents();
        return child != nullptr;
    }
    // "Спецобстановка", the dock's first sign, the way "С клавиатуры" chosen with the
    // arrow key (choosing a sign sets the way back), "Нанести знак"; false when a step
    // did not come about.
    bool ChooseKeyboardSign() {
        if (!apptest::ChooseFromMenu(w->ui.menuBar, Act("specSituationAct"))) return false;
        QApplication::processEvents();
        QCreateOTO* dock = w->createOTO;
        if (!dock) return false;
        auto* layers = dock->findChild<QTableView*>(QStringLiteral("tablePlane"));
        auto* list = dock->findChild<QListView*>(QStringLiteral("listView_Obj"));
        auto* way = dock->findChild<QComboBox*>(QStringLiteral("comboBox_sposob"));
        if (!layers || !list || !way) return false;
        QTest::mouseClick(layers->viewport(), Qt::LeftButton, {},
                          layers->visualRect(layers->model()->index(0, 0)).center());
        if (list->model()->rowCount() == 0) return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        for (int i = 0; i < 10 && way->currentText() != QStringLiteral("С клавиатуры"); ++i)
            QTest::keyClick(way, Qt::Key_Down);
        if (way->currentText() != QStringLiteral("С клавиатуры")) return false;
        QTest::mouseClick(dock->findChild<QPushButton*>(QStringLiteral("Button_OK")), Qt::LeftButton);
        QApplication::processEvents();
        return true;
    }
    // The route dialog of "Расчет оптимального маршрута..." chosen from the menu.
    QCalcShortWay* RouteDialog() {
        if (!apptest::ChooseFromMenu(w->ui.menuBar, Act("routeCalkAct"))) return nullptr;
        QApplication::processEvents();
        return child->routeDialog && child->routeDialog->isVisible() ? child->routeDialog.data() : nullptr;
    }
};

// Presses every button of a keyboard point dialog that still shows, as the user would
// go on with it: a point typed in metres, "Принять ", "Выполнить", "Закрыть".
void PressOn(QPointer<QAddPoint> dialog) {
    if (!dialog || !dialog->isVisible()) return;
    dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget_point"))->setCurrentIndex(1);
    dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_x"))->setText(QStringLiteral("6100000"));
    dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_y"))->setText(QStringLiteral("6400000"));
    for (const char* name : {"pushButton_AddPoint_List", "pushButton", "pushButton_Close"}) {
        if (!dialog || !dialog->isVisible()) return;
        auto* b = dialog->findChild<QPushButton*>(QLatin1String(name));
        if (b && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
}

// An object as the move found it: its sheet, number, code, layer and points (map units).
struct Held {
    std::string sheet;
    int number = 0;
    std::string code;
    QString layer;
    std::vector<double> points;
};

Held HeldOf(const TObj* copy) {
    Held h;
    const auto* obj = dynamic_cast<const TVObj*>(copy);
    if (!obj || !obj->OwnerMap() || !obj->OwnerPlane()) return h;
    h.sheet = obj->OwnerMap()->GetFileName();
    h.number = obj->Number;
    h.code = obj->Code.str();
    h.layer = FromCp1251(obj->OwnerPlane()->GetName()).simplified();
    h.points = ReadAllMetric(*obj);
    return h;
}

// The live objects of a map.
int LiveCount(const TObj* node) {
    int n = 0;
    const auto* map = dynamic_cast<const TMap*>(node);
    for (int i = 0; map && i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<const TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<const TVObj*>(plane->At(k)); o && !o->Deleted) ++n;
    return n;
}

// The sheet of that file among the window's region, null when none.
TMap* SheetOf(HeldDesk& d, const std::string& file) {
    auto* region = dynamic_cast<TReg*>(d.child->adminMaps->GetMainMap());
    for (int i = 0; region && i < region->Size(); ++i)
        if (auto* sheet = dynamic_cast<TMap*>(region->At(i)); sheet && sheet->GetFileName() == file)
            return sheet;
    return nullptr;
}

// The live objects of a map whose first point lies within a metre of (x, y).
std::vector<const TVObj*> LiveAt(const TMap* map, double x, double y) {
    std::vector<const TVObj*> out;
    for (int i = 0; map && i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<const TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<const TVObj*>(plane->At(k)); o && !o->Deleted) {
                    const std::vector<double> p = ReadAllMetric(*o);
                    if (p.size() >= 2 && std::abs(p[0] - x) < 1.0 && std::abs(p[1] - y) < 1.0)
                        out.push_back(o);
                }
    return out;
}

// Types the map point (x, y) of the dialog's map on its tab "Метры" as the zoned X and Y
// (clicks on the tab and into each field, Ctrl+A and the digits) and presses "Принять ".
void TypePoint(QAddPoint* dialog, double x, double y) {
    if (!dialog || !dialog->isVisible() || !dialog->map || !dialog->map->Param) return;
    const TMapFrame& f = dialog->map->Frame;
    double X = 0, Y = 0;
    MapFrameToGaussZoned(x, y, dialog->map->Param->AxialMeridian, f.X0, f.Y0, f.Sin, f.Cos, X, Y);
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget_point"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    for (const auto& [name, value] : {std::pair{"lineEdit_x", X}, std::pair{"lineEdit_y", Y}}) {
        auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::number(value, 'f', 2));
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("pushButton_AddPoint_List")),
                      Qt::LeftButton);
}

// A button of the dialog clicked when it shows and is enabled.
void Press(QPointer<QAddPoint> dialog, const char* name) {
    if (!dialog || !dialog->isVisible()) return;
    auto* b = dialog->findChild<QPushButton*>(QLatin1String(name));
    if (b && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

// Accepts the characteristics dialog of a new sign while it lives, as "Сохранить" does.
struct AcceptCharacteristics {
    AcceptCharacteristics() {
        QQorHarObj::SetRunner([](QQorHarObj&) { return int(QDialog::Accepted); });
    }
    ~AcceptCharacteristics() { QQorHarObj::SetRunner({}); }
};

}  // namespace

// "Перемещение в точку" opened on an object of a map that then leaves the window: the
// keyboard dialog goes with the map, the move ends (no edit mode, no prompt left), and
// the region is still picked and moved as before.
TEST(HeldMaps, MoveToPointDialogGoesWithItsMap) {
    struct Row {
        const char* name;
        // Makes the map the move works in, the active map; null when it did not come.
        std::function<TObj*(HeldDesk&)> make;
        // Takes that map away from the window; false when a step did not come about.
        std::function<bool(HeldDesk&, TObj*)> remove;
    };
    const Row rows[] = {
        {"a user map removed in Список карт",
         [](HeldDesk& d) { return d.CreateUserMap(QStringLiteral("moved.ppc")); },
         [](HeldDesk& d, TObj*) {
             return d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")) &&
                    d.RowCommand(QStringLiteral("moved.ppc"), QStringLiteral("Удалить")) &&
                    d.Row(QStringLiteral("moved.ppc")) < 0;
         }},
        {"a user map replaced by a new one",
         [](HeldDesk& d) { return d.CreateUserMap(QStringLiteral("moved.ppc")); },
         [](HeldDesk& d, TObj* old) {
             TObj* made = d.CreateUserMap(QStringLiteral("other.ppc"));
             return made && d.child->adminMaps->IndexOfMap(old) < 0;
         }},
        {"a sheet added with Карту... removed in Список карт",
         [](HeldDesk& d) { return d.AddActiveSheet(1); },
         [](HeldDesk& d, TObj* sheet) {
             const QString name = QFileInfo(QString::fromStdString(d.demo.demo.sheets[1])).fileName();
             return d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")) &&
                    d.RowCommand(name, QStringLiteral("Удалить")) && d.child->adminMaps->IndexOfMap(sheet) < 0;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HeldDesk d;
        ASSERT_NE(d.child, nullptr);
        TObj* map = row.make(d);
        ASSERT_NE(map, nullptr) << d.said->shown.size();
        const QPoint at = d.PointOnObjectOf(map);
        ASSERT_GE(at.x(), 0) << "no object of the map on the screen";
        QPointer<QAddPoint> dialog = d.MoveToPoint(at);
        ASSERT_TRUE(dialog) << "no keyboard dialog";
        ASSERT_TRUE(dialog->isVisible());
        ASSERT_EQ(dialog->map, map);

        ASSERT_TRUE(row.remove(d, map));
        PressOn(dialog);
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog stays with its map gone";
        EXPECT_EQ(d.child->addPointDialog, nullptr);
        EXPECT_EQ(d.child->modeEditTask, ModeEditTask::NoEdit) << "the move stays armed";
        EXPECT_NE(desk::StatusField(*d.w, 0), QStringLiteral("Укажите точку"));

        // The region's objects still take the command: its dialog converts with the
        // region's sheet.
        TObj* region = d.child->adminMaps->GetMainMap();
        if (d.child->adminMaps->GetActiveMap() != region)
            ASSERT_TRUE(d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")));
        ASSERT_EQ(d.child->adminMaps->GetActiveMap(), region);
        // A sheet added over the region hid it: it is shown again by its eye.
        if (!region->Visible) {
            QTableWidget* table = d.w->mapList->layerWidget;
            const int r = d.Row(QStringLiteral("region.rag"));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(r, 0)).center());
            QApplication::processEvents();
            ASSERT_TRUE(region->Visible);
        }
        const QPoint sheetPoint = d.PointOnObjectOf(d.child->adminMaps->GetActiveMapAt(
            d.child->mapToScene(d.child->viewport()->rect().center())));
        ASSERT_GE(sheetPoint.x(), 0);
        QPointer<QAddPoint> again = d.MoveToPoint(sheetPoint);
        ASSERT_TRUE(again);
        EXPECT_NE(again->map, nullptr);
        QTest::mouseClick(again->findChild<QPushButton*>(QStringLiteral("pushButton_Close")), Qt::LeftButton);
    }
}

// "Перемещение в точку" opened on an object of the region, then what the user does
// before "Выполнить": the object's layer deleted or cleared in "Слои карты" (its row's
// menu), the object deleted with the Delete key or dragged away with "Перемещение ".
// The dialog closes at once, saying why in the status bar, and a point typed into what
// still shows moves nothing; the region opened again from its files holds the object as
// that step left it, and nothing at the typed point. Left alone, the dialog moves the
// object to the point.
TEST(HeldMaps, MoveToPointDialogGoesWithItsObject) {
    enum class After { Moved, Kept, Deleted, Replaced };
    struct Row {
        const char* name;
        // What the user does while the dialog is open; false when a step did not come about.
        std::function<bool(HeldDesk&, const Held&, QPoint)> take;
        const char* said;  // status field 0 afterwards
        After after;       // the object in the files
    };
    const Row rows[] = {
        {"nothing else done", [](HeldDesk&, const Held&, QPoint) { return true; }, "Операция  выполнена",
         After::Moved},
        {"its layer deleted in Слои карты",
         [](HeldDesk& d, const Held& h, QPoint) {
             return d.LayerCommand(h.layer, QStringLiteral("Удалить "));
         },
         "Перемещение в точку прервано: объект удален", After::Deleted},
        {"its layer cleared in Слои карты",
         [](HeldDesk& d, const Held& h, QPoint) {
             return d.LayerCommand(h.layer, QStringLiteral("Очистить "));
         },
         "Перемещение в точку прервано: объект удален", After::Kept},
        {"deleted with the Delete key",
         [](HeldDesk& d, const Held&, QPoint at) {
             if (!d.PickAt(at)) return false;
             QTest::keyClick(d.child, Qt::Key_Delete);
             return true;
         },
         "Перемещение в точку прервано: объект удален", After::Deleted},
        {"dragged away with Перемещение",
         [](HeldDesk& d, const Held&, QPoint at) {
             if (!d.PickAt(at)) return false;
             MenuChoice move(QStringLiteral("Перемещение "));
             apptest::RightClick(d.child->viewport(), at, move);
             if (!move.chosen || d.child->modeEditTask != ModeEditTask::MoveObj) return false;
             d.Mouse(QEvent::MouseButtonPress, at);
             d.Mouse(QEvent::MouseMove, at + QPoint(20, 15));
             d.Mouse(QEvent::MouseMove, at + QPoint(40, 30));
             d.Mouse(QEvent::MouseButtonRelease, at + QPoint(40, 30));
             return d.child->modeEditTask == ModeEditTask::NoEdit;
         },
         "Перемещение в точку прервано: объект изменен другой командой", After::Replaced},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HeldDesk d;
        ASSERT_NE(d.child, nullptr);
        // An object of the sheet the dialog converts with (the region's first active
        // sheet), so that a point beside it is one the dialog takes.
        TObj* sheet = d.child->adminMaps->GetActiveVectorMap();
        ASSERT_NE(sheet, nullptr);
        const QPoint at = d.PointOnObjectOf(sheet);
        ASSERT_GE(at.x(), 0) << "no object of the sheet on the screen";
        QPointer<QAddPoint> dialog = d.MoveToPoint(at);
        ASSERT_TRUE(dialog) << "no keyboard dialog";
        ASSERT_FALSE(d.child->selectedObjs.isEmpty());
        const Held held = HeldOf(d.child->selectedObjs.front());
        ASSERT_GE(held.points.size(), 2u);
        ASSERT_FALSE(held.layer.isEmpty());
        const double tx = held.points[0] + 250.0, ty = held.points[1] + 150.0;

        ASSERT_TRUE(row.take(d, held, at));
        // What still shows is used as the user goes on: the point typed, "Выполнить".
        TypePoint(dialog, tx, ty);
        Press(dialog, "pushButton");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog stays";
        EXPECT_EQ(d.child->addPointDialog, nullptr);
        EXPECT_EQ(desk::StatusField(*d.w, 0), QString::fromUtf8(row.said));
        EXPECT_TRUE(d.child->selectedObjs.isEmpty());

        ASSERT_TRUE(d.Reopen());
        const TMap* read = SheetOf(d, held.sheet);
        ASSERT_NE(read, nullptr);
        const TVObj* old = read->FindObjectByNumber(held.number);
        const bool oldLive = old && !old->Deleted;
        const std::vector<const TVObj*> atTarget = LiveAt(read, tx, ty);
        switch (row.after) {
            case After::Moved:
                EXPECT_FALSE(oldLive);
                ASSERT_EQ(atTarget.size(), 1u) << "the object is not at the typed point";
                EXPECT_EQ(atTarget.front()->Code.str(), held.code);
                EXPECT_EQ(ReadAllMetric(*atTarget.front()).size(), held.points.size());
                break;
            case After::Kept:
                ASSERT_TRUE(oldLive);
                EXPECT_EQ(ReadAllMetric(*old), held.points);
                EXPECT_TRUE(atTarget.empty()) << "something moved to the typed point";
                break;
            case After::Deleted:
                EXPECT_FALSE(oldLive);
                EXPECT_TRUE(atTarget.empty()) << "something moved to the typed point";
                break;
            case After::Replaced: {
                EXPECT_FALSE(oldLive);
                EXPECT_TRUE(atTarget.empty()) << "something moved to the typed point";
                // The drag's copy: the same code and points, shifted.
                bool dragged = false;
                for (int i = 0; i < read->Size(); ++i)
                    if (auto* plane = dynamic_cast<const TPlane*>(read->At(i)))
                        for (int k = 0; k < plane->Size(); ++k) {
                            auto* o = dynamic_cast<const TVObj*>(plane->At(k));
                            if (!o || o->Deleted || o->Code.str() != held.code || o->Number <= held.number)
                                continue;
                            const std::vector<double> p = ReadAllMetric(*o);
                            if (p.size() != held.points.size()) continue;
                            const double dx = p[0] - held.points[0], dy = p[1] - held.points[1];
                            bool shifted = std::abs(dx) + std::abs(dy) > 1.0;
                            for (size_t j = 0; shifted && j + 1 < p.size(); j += 2)
                                shifted = std::abs(p[j] - held.points[j] - dx) < 0.01 &&
                                          std::abs(p[j + 1] - held.points[j + 1] - dy) < 0.01;
                            dragged = dragged || shifted;
                        }
                EXPECT_TRUE(dragged) << "the drag's copy is not in the files";
                break;
            }
        }
    }
}

// "Перемещение в точку" opened on an object of the region, its dialog closed with
// "Закрыть" or left open; then a user map made, and a sign chosen in "Спецобстановка" to
// be entered "С клавиатуры": the sign gets a dialog of its own, converting with the user
// map, whose two points make the sign there; the region's object stays where it was, in
// its files too, and the user map saved and opened again holds the sign.
TEST(HeldMaps, KeyboardSignInputTakesNoDialogOfAMove) {
    const struct {
        const char* name;
        bool closed;
    } rows[] = {{"the move's dialog closed with Закрыть", true}, {"the move's dialog left open", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HeldDesk d;
        ASSERT_NE(d.child, nullptr);
        TObj* sheet = d.child->adminMaps->GetActiveVectorMap();
        ASSERT_NE(sheet, nullptr);
        const QPoint at = d.PointOnObjectOf(sheet);
        ASSERT_GE(at.x(), 0);
        QPointer<QAddPoint> moveDialog = d.MoveToPoint(at);
        ASSERT_TRUE(moveDialog);
        const Held held = HeldOf(d.child->selectedObjs.front());
        ASSERT_GE(held.points.size(), 2u);
        const QString sheetFile = QString::fromStdString(held.sheet);
        desk::AgeSet(sheetFile);
        const auto files = desk::SetStamps(sheetFile);
        if (row.closed) {
            Press(moveDialog, "pushButton_Close");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(!moveDialog || !moveDialog->isVisible());
            EXPECT_EQ(d.child->addPointDialog, nullptr) << "the closed dialog is still held for the move";
            EXPECT_TRUE(d.child->selectedObjs.isEmpty()) << "the move is still under way";
        }

        TObj* user = d.CreateUserMap(QStringLiteral("signs.ppc"));
        ASSERT_NE(user, nullptr);
        const int before = LiveCount(user);
        ASSERT_TRUE(d.ChooseKeyboardSign());

        QPointer<QAddPoint> signDialog = d.child->addPointDialog.data();
        ASSERT_TRUE(signDialog) << "no keyboard dialog for the sign";
        EXPECT_TRUE(signDialog->isVisible());
        EXPECT_NE(signDialog.data(), moveDialog.data()) << "the move's dialog took the sign's input";
        ASSERT_EQ(signDialog->map, user) << "the dialog converts with another map than the user map";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!moveDialog || !moveDialog->isVisible());

        // Two points beside the region's object, "Выполнить", the characteristics accepted.
        const double x = held.points[0] + 250.0, y = held.points[1] + 150.0;
        {
            AcceptCharacteristics accept;
            TypePoint(signDialog, x, y);
            TypePoint(signDialog, x + 400.0, y);
            ASSERT_EQ(signDialog->points.size(), 2);
            Press(signDialog, "pushButton");
        }
        EXPECT_EQ(LiveCount(user), before + 1) << "no sign made";
        EXPECT_EQ(d.child->addPointDialog, nullptr);
        const TMap* region = SheetOf(d, held.sheet);
        ASSERT_NE(region, nullptr);
        const TVObj* object = region->FindObjectByNumber(held.number);
        ASSERT_TRUE(object && !object->Deleted);
        EXPECT_EQ(ReadAllMetric(*object), held.points);
        EXPECT_TRUE(desk::SetStamps(sheetFile) == files) << "the sheet's files were written";

        // Closed: the user map saved into one set ("Сохранить в один файл"), the region
        // opened again, then the set.
        const QString situation = d.Folder() + QStringLiteral("/signs.ppc");
        d.said->choices.push_back(2);
        d.said->names.push_back(situation);
        ASSERT_TRUE(d.Reopen());
        const TMap* reread = SheetOf(d, held.sheet);
        ASSERT_NE(reread, nullptr);
        const TVObj* again = reread->FindObjectByNumber(held.number);
        ASSERT_TRUE(again && !again->Deleted);
        EXPECT_EQ(ReadAllMetric(*again), held.points);
        {
            apptest::FileDialogAnswers answers({situation});
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
        }
        TObj* opened = d.child->adminMaps->GetUserMap();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(LiveCount(opened), before + 1) << "the sign is not in the saved set";
    }
}

// The other way round: a sign of a user map entered "С клавиатуры", its dialog open;
// then the region made active in "Список карт", an object of it picked and "Перемещение
// в точку" chosen. The move gets a dialog of its own, converting with the region's
// sheet, and the sign's goes; a point typed and "Выполнить" move the object there (the
// region opened again from its files shows it there) and make no sign.
TEST(HeldMaps, MoveToPointTakesNoDialogOfASignInput) {
    HeldDesk d;
    ASSERT_NE(d.child, nullptr);
    TObj* user = d.CreateUserMap(QStringLiteral("signs.ppc"));
    ASSERT_NE(user, nullptr);
    const int signs = LiveCount(user);
    ASSERT_TRUE(d.ChooseKeyboardSign());
    QPointer<QAddPoint> signDialog = d.child->addPointDialog.data();
    ASSERT_TRUE(signDialog);
    ASSERT_EQ(signDialog->map, user);

    ASSERT_TRUE(d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")));
    TObj* sheet = d.child->adminMaps->GetActiveVectorMap();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet, user);
    const QPoint at = d.PointOnObjectOf(sheet);
    ASSERT_GE(at.x(), 0);
    QPointer<QAddPoint> moveDialog = d.MoveToPoint(at);
    ASSERT_TRUE(moveDialog) << "no keyboard dialog";
    EXPECT_NE(moveDialog.data(), signDialog.data()) << "the move took the sign's dialog";
    ASSERT_EQ(moveDialog->map, sheet) << "the dialog converts with another map than the region's sheet";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!signDialog || !signDialog->isVisible()) << "the sign's dialog stays";
    const Held held = HeldOf(d.child->selectedObjs.front());
    ASSERT_GE(held.points.size(), 2u);

    const double tx = held.points[0] + 250.0, ty = held.points[1] + 150.0;
    TypePoint(moveDialog, tx, ty);
    Press(moveDialog, "pushButton");
    EXPECT_EQ(desk::StatusField(*d.w, 0), QStringLiteral("Операция  выполнена"));
    EXPECT_EQ(LiveCount(user), signs) << "a sign was made";
    EXPECT_EQ(d.child->addPointDialog, nullptr);

    ASSERT_TRUE(d.Reopen());
    const TMap* read = SheetOf(d, held.sheet);
    ASSERT_NE(read, nullptr);
    const TVObj* old = read->FindObjectByNumber(held.number);
    EXPECT_TRUE(!old || old->Deleted);
    const std::vector<const TVObj*> moved = LiveAt(read, tx, ty);
    ASSERT_EQ(moved.size(), 1u) << "the object is not at the typed point";
    EXPECT_EQ(moved.front()->Code.str(), held.code);
}

// "Привязка снимка..." on the demo raster, then its window closed ("Окно" → "Закрыть"):
// the dialog keeps working on the photo's file; "Загрузить опору из файла" loads the
// reference points and touches no window map.
TEST(HeldMaps, PhotoBindingOutlivesThePhotosWindow) {
    HeldDesk d;
    ASSERT_NE(d.child, nullptr);
    const QString photo = QString::fromStdString(d.demo.demo.raster);
    const QString reference = QFileInfo(photo).path() + QStringLiteral("/kept.itc");
    WriteFittedReference(reference, 12, 8, 32.0, 32.1, 33.0, 55.1, 55.0, '1');
    {
        apptest::FileDialogAnswers answers({photo});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("OpenImageAct")));
        ASSERT_TRUE(apptest::SpinUntil([&] { return d.w->mdiArea->subWindowList().size() == 2; }, 20000));
    }
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("bindingImageAct")));
    QPointer<QAddRepPointImg> dialog = d.w->repPointImgDialog;
    ASSERT_TRUE(dialog);
    ASSERT_NE(dialog->rastrMap, nullptr);

    // The raster window in front, closed from the menu.
    QMdiSubWindow* rasterWindow = nullptr;
    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
        if (qobject_cast<MapChild*>(sub->widget()) != d.child) rasterWindow = sub;
    ASSERT_NE(rasterWindow, nullptr);
    d.w->mdiArea->setActiveSubWindow(rasterWindow);
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("closeAct")));
    ASSERT_TRUE(apptest::SpinUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return d.w->mdiArea->subWindowList().size() == 1;
        },
        10000));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rastrMap, nullptr) << "the dialog keeps the closed window's raster";

    d.said->names.push_back(reference);
    QTest::mouseClick(dialog->pushButton_Load, Qt::LeftButton);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->table_Point->rowCount(), 4) << "the reference points are loaded";
}

// The route dialog opened on a sheet added over the region; the region made active and
// the sheet removed: the dialog closes with its sheet, and the command opens it again on
// the region.
TEST(HeldMaps, RouteDialogGoesWithItsSheet) {
    HeldDesk d;
    ASSERT_NE(d.child, nullptr);
    TObj* sheet = d.AddActiveSheet(1);
    ASSERT_NE(sheet, nullptr);
    QPointer<QCalcShortWay> route = d.RouteDialog();
    ASSERT_TRUE(route);
    ASSERT_EQ(route->routeObject, sheet);
    // A build dialog opened from it, not started.
    QTest::mouseClick(route->CreateRGButton, Qt::LeftButton);
    ASSERT_EQ(route->buildDialogs.size(), 1);
    QPointer<QCreateRoadGraf> build = route->buildDialogs.front();
    ASSERT_TRUE(build && build->isVisible());

    const QString name = QFileInfo(QString::fromStdString(d.demo.demo.sheets[1])).fileName();
    ASSERT_TRUE(d.RowCommand(QStringLiteral("region.rag"), QStringLiteral("Активная ")));
    ASSERT_TRUE(d.RowCommand(name, QStringLiteral("Удалить")));
    ASSERT_LT(d.child->adminMaps->IndexOfMap(sheet), 0);

    // What still shows is pressed as the user would go on.
    if (build && build->isVisible()) QTest::mouseClick(build->CreateRoad, Qt::LeftButton);
    QApplication::processEvents();
    d.said->names.push_back(QString());  // the graph file chooser cancelled
    for (QPushButton* b : {route->LoadRGButton, route->SaveRGButton, route->calcButton})
        if (route && route->isVisible() && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(build && build->isVisible()) << "the build dialog stays with its sheet gone";
    EXPECT_TRUE(build.isNull() || (build->buildMaps.isEmpty() && build->buildObject == nullptr));
    ASSERT_TRUE(route);
    EXPECT_FALSE(route->isVisible()) << "the route dialog stays with its sheet gone";
    EXPECT_TRUE(route->routeMaps.isEmpty());
    EXPECT_EQ(d.child->modeFunTask, ModeFunTask::NoTask);

    // Chosen again, the dialog serves the region active now.
    TObj* region = d.child->adminMaps->GetMainMap();
    ASSERT_EQ(d.child->adminMaps->GetActiveMap(), region);
    ASSERT_EQ(d.RouteDialog(), route.data());
    EXPECT_EQ(route->routeObject, region);
    EXPECT_EQ(route->routeMaps.size(), 4);
    d.said->names.push_back(QString());
    const size_t asked = d.said->shown.size();
    QTest::mouseClick(route->LoadRGButton, Qt::LeftButton);
    EXPECT_EQ(d.said->shown.size(), asked + 1) << "no graph file chooser";
}

}  // namespace test_heldmaps_cases

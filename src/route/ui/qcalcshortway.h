#pragma once
// The shortest-route dialog "Рассчитать кратчайший путь" of a map window: a view on the
// process's road-graph record. It opens the build dialog, loads and saves ".grf" files,
// tells the window what the next click sets (inputMode), takes the search parameters
// and runs the search, and keeps the obstacles the user draws.
//
// While a road-graph build runs anywhere in the process, "Загрузить граф дорог",
// "Сохранить граф дорог" and "Рассчитать" are disabled, and a dialog made meanwhile
// does not read the graph the build is to replace; every dialog takes the graph's state
// at the build's end. The build dialogs it opens are its own: destroying the route
// dialog stops and waits for their builds first, since those read the window's maps.
//
// The kept routes of the record are listed, kept and taken only in the windows of their
// graph's maps: a route found on a region is no route of another sheet's window. The
// obstacles, the start and the end belong to the maps of the dialog they were set in: a
// dialog lists, deletes and uses only those of its own maps, and the window draws only
// those; every dialog lists the obstacles anew when any of them changes them.

#include <QDialog>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "route/ui/roadtypetrees.h"

class QCheckBox;
class QCreateRoadGraf;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSelectRoadObject;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TMap;
class TObj;
class TUserPrompter;
struct TRoadObstacle;

class QCalcShortWay : public QDialog {
    Q_OBJECT

public:
    QCalcShortWay(std::shared_ptr<TUserPrompter> prompter, QWidget* parent = nullptr);
    ~QCalcShortWay() override;

    // Called by the map window: the obstacle just drawn (map points) as type 0 point,
    // 1 line (2 points at least) or 2 area (3 points at least, closed on its first). It
    // belongs to the dialog's maps.
    void AddObstacle(const QVector<QPointF>& points, int type);
    // Rebuilds the obstacle table from the record's obstacles of this dialog's maps.
    void FillObstacleTable();

    // The labels' texts for a path length in metres and a travel time in seconds; a
    // length or time that is not a finite figure shows none.
    static QString LengthText(double metres);
    static QString TravelTimeText(double seconds);

    // Maps among the nodes (or under them) are about to go: a build dialog reading any of
    // them stops its build, waits for it and closes; when the route's own maps go, the
    // dialog drops them and closes (the next "Расчет оптимального маршрута..." gives it
    // the active map again).
    void LetGoOf(const QVector<TObj*>& nodes);

    // The results table's cells of a kept route: the length in km with one decimal
    // right-aligned in ten characters, and the time as hours:minutes (empty for a time
    // that is no number of seconds).
    static QString RouteLengthCell(double metres);
    static QString RouteTimeCell(double seconds);

    // A map point as northing X and zoned easting Y through the first road-graph map's
    // frame and axial meridian; false (X, Y untouched) without such a map.
    bool MapToZoned(double x, double y, double& X, double& Y) const;

    // Rebuilds the results table from the kept routes of this window's maps (those whose
    // graph's maps it shows), selecting the shown ones.
    void FillRouteTable();
    // Every kept route of this window's maps is shown exactly when its row is selected;
    // the routes of other maps keep their flags.
    void SyncShownRoutes();

    // The files of the road-graph maps, those that have one: what the start, the end and
    // the obstacles set here belong to.
    std::vector<std::string> RouteMapFiles() const;
    // Whether this dialog serves one of the maps (a graph's, a route's, a path's, an
    // obstacle's, the start's or the end's): see AnyMapAmong.
    bool ShowsAnyOf(const std::vector<std::string>& maps) const;

    // The dialog's title names the map window it serves: "Рассчитать кратчайший путь - "
    // and the window's title. Each window has a dialog of its own; the title says whose
    // it is.
    void SetOwnerTitle(const QString& ownerTitle);
    // Where a dialog of frame `wanted` goes so as not to cover the frames `taken` (the
    // other windows' route dialogs shown): `wanted` itself when it meets none of them;
    // else, among the places on `screen` whose edges meet theirs or the screen's, one
    // that covers none of their title strips, then as little of them as there is room
    // for (nothing where the screen has room), then the nearest to `wanted`. The frame's
    // new top left corner; an empty screen bounds nothing.
    static QPoint PlaceApart(const QRect& wanted, const QVector<QRect>& taken, const QRect& screen);

    // Runs "Выбор объектов как препятствия" modally; QDialog::exec when unset (tests
    // answer through it).
    std::function<int(QSelectRoadObject&)> runObjectSelection;

    // 0 nothing, 1 the next click sets the start, 2 the end, 3 it adds an obstacle point.
    int inputMode = 0;
    QVector<TMap*> routeMaps;  // not owned; element 0 is the first road-graph map
    TObj* routeObject = nullptr;
    // Whether the graph may be saved as a file (0, or the code refusing it): the window's
    // refusal of a file it shows, given by the window, which the build dialogs it opens
    // take too; unset, the refusal of a file the route map shows or another window does.
    std::function<int(const QString& file)> refuseWriting;

    // The form.
    QPushButton* CreateRGButton = nullptr;
    QPushButton* LoadRGButton = nullptr;
    QPushButton* SaveRGButton = nullptr;
    QPushButton* setP1Button = nullptr;
    QPushButton* setP2Button = nullptr;
    QPushButton* calcButton = nullptr;
    QPushButton* AddPointPushButton = nullptr;
    QPushButton* AddObjPushButton = nullptr;
    QCheckBox* checkBox = nullptr;
    QCheckBox* checkBox_2 = nullptr;
    QLabel* SizeStr = nullptr;
    QLabel* TimeStr = nullptr;
    QPushButton* resize = nullptr;
    QTabWidget* tabWidget = nullptr;
    QTreeWidget* tree1 = nullptr;
    QTreeWidget* tree2 = nullptr;
    QCheckBox* roadObjectCheckBox = nullptr;
    QSpinBox* speed1 = nullptr;
    QSpinBox* speed2 = nullptr;
    QSpinBox* speed3 = nullptr;
    QRadioButton* radioButton = nullptr;
    QRadioButton* radioButton_2 = nullptr;
    QDoubleSpinBox* angle = nullptr;
    QDoubleSpinBox* massa = nullptr;
    QDoubleSpinBox* wide = nullptr;
    QDoubleSpinBox* high = nullptr;
    QCheckBox* flModeFindObject = nullptr;
    QTableWidget* tableWidget = nullptr;
    QPushButton* delButton = nullptr;
    QPushButton* delAllButton = nullptr;
    QTableView* tableView = nullptr;
    QStandardItemModel* routeModel = nullptr;
    QPushButton* addRoad = nullptr;
    QPushButton* delRoad = nullptr;
    QPushButton* paintRoad = nullptr;
    QPushButton* getPoint = nullptr;
    TRoadTypeTree roadTree, objectTree;

    // The build dialogs opened from here that still exist.
    QVector<QPointer<QCreateRoadGraf>> buildDialogs;

signals:
    void Update();
    void endReg();

public slots:
    void EndCreateRoadGraf(bool ok);

    void on_CreateRGButton_clicked();
    void on_LoadRGButton_clicked();
    void on_SaveRGButton_clicked();
    void on_setP1Button_clicked();
    void on_setP2Button_clicked();
    void on_calcButton_clicked();
    void on_AddPointPushButton_clicked();
    void on_checkBox_clicked(bool checked);
    void on_checkBox_2_clicked(bool checked);
    void on_resize_clicked();
    void on_tree1_itemClicked(QTreeWidgetItem* item, int column);
    void on_tree2_itemClicked(QTreeWidgetItem* item, int column);
    void on_delButton_clicked();
    void on_delAllButton_clicked();
    void on_AddObjPushButton_clicked();
    void on_addRoad_clicked();
    void on_delRoad_clicked();
    void on_paintRoad_clicked();
    void on_getPoint_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetupForm();
    void SetupObstacleTable();
    void SetupRouteTable();
    void UpdateButtons();
    // A build started or ended in any window.
    void BuildRunningChanged(bool running);
    void Warn(const QString& text);
    // No route: the path and its figures go, and the user is told why.
    void RefuseRoute(const QString& why);
    // The index among the kept routes of the route a table row lists; -1 when it is no
    // longer kept.
    int RouteOfRow(int row) const;
    // Selects the rows of the shown routes, and only those.
    void SelectShownRows();
    // Appends the row of the record's obstacle `index`: "Точечный", "Линейный" or
    // "Площадной" by type.
    void AppendObstacleRow(int index, int type);
    // Appends the obstacles to the record as this dialog's maps' and has every dialog
    // list them.
    void KeepObstacles(QVector<TRoadObstacle> list);
    // Removes the record's obstacles of the indices (ascending, those listed here), lists
    // anew and has the other dialogs do so.
    void RemoveObstacles(const std::vector<int>& indices);

    std::shared_ptr<TUserPrompter> prompter_;
    // Whether the graph buttons are on: from graphReady at construction (unless a build
    // runs) and at the end of every build, and on after a successful build or load.
    bool graphButtons_ = false;
};

#include "route/ui/qcalcshortway.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QDebug>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "geodesy/projections.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/nodetree.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"
#include "model/tvobj.h"
#include "model/userfiles.h"
#include "route/roadgeometry.h"
#include "route/troadgraph.h"
#include "route/ui/qcreateroadgraf.h"
#include "route/ui/qselectroadobject.h"
#include "route/ui/troadbuildstate.h"

namespace {

// The results table's first cell of a row holds the number of the kept route it lists;
// an obstacle row's cell the index of its obstacle in the record.
constexpr int kRouteNumberRole = Qt::UserRole + 1;
constexpr int kObstacleIndexRole = Qt::UserRole + 1;

constexpr int kWideWidth = 700;
constexpr int kNarrowWidth = 157;
constexpr int kHeight = 412;
// The top of a route dialog's frame that holds its title, kept in sight by another.
constexpr int kTitleStrip = 32;

// A stored speed as the integer box shows it: truncated, within the box's range.
int SpeedShown(double speed) {
    if (!std::isfinite(speed) || speed <= 0.0) return 0;
    return int(std::min(speed, 300.0));
}

QDoubleSpinBox* RealBox(const QString& name, double max, int decimals, bool enabled, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(decimals);
    box->setRange(0.0, max);
    box->setSingleStep(0.1);
    box->setEnabled(enabled);
    box->setValue(std::isfinite(value) ? value : 0.0);
    return box;
}

QSpinBox* SpeedBox(const QString& name, double value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, 300);
    box->setSingleStep(1);
    box->setValue(SpeedShown(value));
    return box;
}

}  // namespace

QCalcShortWay::QCalcShortWay(std::shared_ptr<TUserPrompter> prompter, QWidget* parent)
    : QDialog(parent), prompter_(std::move(prompter)) {
    SetupForm();
    const TRoadGraph& g = TRoadGraph::Instance();
    roadTree = FillTypeTree(tree1, tr("Типы дорог"), RoadTypeTable(), true);
    objectTree = FillTypeTree(tree2, tr("Типы объектов"), ObjectTypeTable(), false);

    SizeStr->hide();
    TimeStr->hide();
    // While a build runs the graph is the build's to replace: the dialog learns it at the
    // build's end.
    graphButtons_ = !TRoadBuildState::Running() && g.graphReady != 0;
    if (g.byTime)
        radioButton_2->setChecked(true);
    else
        radioButton->setChecked(true);
    flModeFindObject->setChecked(g.markHindering != 0);
    inputMode = 0;
    SetupObstacleTable();
    FillObstacleTable();
    SetupRouteTable();
    checkBox->setChecked(true);
    checkBox_2->setChecked(true);

    connect(&TRoadBuildState::Instance(), &TRoadBuildState::runningChanged, this,
            &QCalcShortWay::BuildRunningChanged);
    connect(&TRoadBuildState::Instance(), &TRoadBuildState::graphLoaded, this,
            [this] { BuildRunningChanged(TRoadBuildState::Running()); });
    // The obstacles another dialog changed may be this one's too (the same maps): its
    // rows and its window's drawing follow them.
    connect(&TRoadBuildState::Instance(), &TRoadBuildState::obstaclesChanged, this, [this](const QObject* by) {
        if (by == this) return;
        FillObstacleTable();
        emit Update();
    });
    UpdateButtons();
    QMetaObject::connectSlotsByName(this);
}

QCalcShortWay::~QCalcShortWay() {
    // The builds read this window's maps: they end before the maps can go.
    for (const QPointer<QCreateRoadGraf>& dialog : buildDialogs) delete dialog.data();
    buildDialogs.clear();
}

void QCalcShortWay::SetupForm() {
    const TRoadGraph& g = TRoadGraph::Instance();
    setObjectName(QStringLiteral("QCalcShortWayClass"));
    setWindowTitle(tr("Рассчитать кратчайший путь"));
    setFixedSize(kWideWidth, kHeight);
    auto* outer = new QHBoxLayout(this);

    auto* left = new QVBoxLayout();
    auto button = [this, left](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        left->addWidget(b);
    };
    button(CreateRGButton, "CreateRGButton", tr("Создать граф дорог"));
    button(LoadRGButton, "LoadRGButton", tr("Загрузить граф дорог"));
    button(SaveRGButton, "SaveRGButton", tr("Сохранить граф дорог"));
    button(setP1Button, "setP1Button", tr("Задать начало пути"));
    button(setP2Button, "setP2Button", tr("Задать конец пути"));
    button(calcButton, "calcButton", tr("Рассчитать"));
    button(AddPointPushButton, "AddPointPushButton", tr("Нанести препятствие"));
    button(AddObjPushButton, "AddObjPushButton", tr("Объект как препятствие"));
    checkBox = new QCheckBox(tr("Отрисовка пути"), this);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    left->addWidget(checkBox);
    checkBox_2 = new QCheckBox(tr("Отрисовка объектов"), this);
    checkBox_2->setObjectName(QStringLiteral("checkBox_2"));
    left->addWidget(checkBox_2);
    SizeStr = new QLabel(tr("Длина пути: "), this);
    SizeStr->setObjectName(QStringLiteral("SizeStr"));
    left->addWidget(SizeStr);
    TimeStr = new QLabel(tr("Время в пути"), this);
    TimeStr->setObjectName(QStringLiteral("TimeStr"));
    left->addWidget(TimeStr);
    left->addStretch();
    button(resize, "resize", tr("Свернуть"));
    outer->addLayout(left);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setMinimumWidth(459);
    outer->addWidget(tabWidget, 1);

    // "Типы дорог и объектов"
    auto* types = new QWidget();
    auto* typesLayout = new QVBoxLayout(types);
    typesLayout->addWidget(new QLabel(tr("Типы дорог, по которым \nразрешено движение"), types));
    tree1 = new QTreeWidget(types);
    tree1->setObjectName(QStringLiteral("tree1"));
    typesLayout->addWidget(tree1);
    typesLayout->addWidget(new QLabel(tr("Типы объектов, пересечение \nс которыми нежелательно"), types));
    tree2 = new QTreeWidget(types);
    tree2->setObjectName(QStringLiteral("tree2"));
    typesLayout->addWidget(tree2);
    roadObjectCheckBox = new QCheckBox(tr("Учитывать нанесенные препятствия"), types);
    roadObjectCheckBox->setObjectName(QStringLiteral("roadObjectCheckBox"));
    typesLayout->addWidget(roadObjectCheckBox);
    tabWidget->addTab(types, tr("Типы дорог и объектов"));

    // "Доп. параметры расчета"
    auto* params = new QWidget();
    auto* paramsLayout = new QVBoxLayout(params);
    auto* speeds = new QGroupBox(tr("Скорость движения по дорогам (км/ч)"), params);
    auto* speedGrid = new QGridLayout(speeds);
    speed1 = SpeedBox(QStringLiteral("speed1"), g.speedMotorway, speeds);
    speed2 = SpeedBox(QStringLiteral("speed2"), g.speedPaved, speeds);
    speed3 = SpeedBox(QStringLiteral("speed3"), g.speedDirt, speeds);
    speedGrid->addWidget(new QLabel(tr("автострада"), speeds), 0, 0);
    speedGrid->addWidget(speed1, 0, 1);
    speedGrid->addWidget(new QLabel(tr("дорога с твердым покрытием"), speeds), 1, 0);
    speedGrid->addWidget(speed2, 1, 1);
    speedGrid->addWidget(new QLabel(tr("проселочная дорога"), speeds), 2, 0);
    speedGrid->addWidget(speed3, 2, 1);
    paramsLayout->addWidget(speeds);
    auto* criterion = new QGroupBox(tr("Критерий расчета кратчайшего пути"), params);
    auto* criterionLayout = new QHBoxLayout(criterion);
    radioButton = new QRadioButton(tr("по расстоянию"), criterion);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton_2 = new QRadioButton(tr("по времени"), criterion);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    criterionLayout->addWidget(radioButton);
    criterionLayout->addWidget(radioButton_2);
    paramsLayout->addWidget(criterion);
    auto* realGrid = new QGridLayout();
    angle = RealBox(QStringLiteral("angle"), 10.0, 2, false, g.maxSlope, params);
    massa = RealBox(QStringLiteral("massa"), 200.0, 1, true, g.vehicleMass, params);
    wide = RealBox(QStringLiteral("wide"), 10.0, 2, false, g.vehicleWidth, params);
    high = RealBox(QStringLiteral("high"), 10.0, 2, false, g.vehicleHeight, params);
    realGrid->addWidget(new QLabel(tr("Макс. доп. уклон дороги (град)"), params), 0, 0);
    realGrid->addWidget(angle, 0, 1);
    realGrid->addWidget(new QLabel(tr("Масса транспортного средства (тонны)"), params), 1, 0);
    realGrid->addWidget(massa, 1, 1);
    realGrid->addWidget(new QLabel(tr("Ширина транспортного средства (м)"), params), 2, 0);
    realGrid->addWidget(wide, 2, 1);
    realGrid->addWidget(new QLabel(tr("Высота транспортного средства (м)"), params), 3, 0);
    realGrid->addWidget(high, 3, 1);
    paramsLayout->addLayout(realGrid);
    paramsLayout->addStretch();
    tabWidget->addTab(params, tr("Доп. параметры расчета"));

    // "Доп. режим расчета"
    auto* extra = new QWidget();
    auto* extraLayout = new QVBoxLayout(extra);
    flModeFindObject = new QCheckBox(tr("Помечать объекты, которые мешают расчету кратчайшего пути"), extra);
    flModeFindObject->setObjectName(QStringLiteral("flModeFindObject"));
    extraLayout->addWidget(flModeFindObject);
    auto* drawn = new QGroupBox(tr("Объекты нанесенные пользователем"), extra);
    auto* drawnLayout = new QVBoxLayout(drawn);
    tableWidget = new QTableWidget(drawn);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    drawnLayout->addWidget(tableWidget);
    auto* drawnButtons = new QHBoxLayout();
    delButton = new QPushButton(tr("Удалить"), drawn);
    delButton->setObjectName(QStringLiteral("delButton"));
    delAllButton = new QPushButton(tr("Удалить все"), drawn);
    delAllButton->setObjectName(QStringLiteral("delAllButton"));
    drawnButtons->addWidget(delButton);
    drawnButtons->addWidget(delAllButton);
    drawnLayout->addLayout(drawnButtons);
    extraLayout->addWidget(drawn);
    tabWidget->addTab(extra, tr("Доп. режим расчета"));

    // "Результаты"
    auto* results = new QWidget();
    auto* resultsLayout = new QVBoxLayout(results);
    tableView = new QTableView(results);
    tableView->setObjectName(QStringLiteral("tableView"));
    resultsLayout->addWidget(tableView);
    auto* resultButtons = new QHBoxLayout();
    auto resultButton = [results, resultButtons](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, results);
        b->setObjectName(QString::fromLatin1(name));
        resultButtons->addWidget(b);
    };
    resultButton(addRoad, "addRoad", tr("Добавить"));
    resultButton(delRoad, "delRoad", tr("Удалить"));
    resultButton(paintRoad, "paintRoad", tr("Показать"));
    resultButton(getPoint, "getPoint", tr("Взять точки"));
    resultsLayout->addLayout(resultButtons);
    tabWidget->addTab(results, tr("Результаты"));
    tabWidget->setCurrentIndex(0);
}

void QCalcShortWay::SetupObstacleTable() {
    tableWidget->setColumnCount(1);
    tableWidget->setRowCount(0);
    tableWidget->setHorizontalHeaderLabels(QStringList(tr("Тип объекта")));
}

void QCalcShortWay::SetupRouteTable() {
    routeModel = new QStandardItemModel(0, 6, this);
    routeModel->setHorizontalHeaderLabels({tr(" Протяженность \nпути, км"), tr(" Время в пути, \n чч:мин"),
                                           tr("Начало\nX"), tr("Начало\nY"), tr("Конец\nX"), tr("Конец\nY")});
    tableView->setModel(routeModel);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    const int widths[6] = {110, 90, 65, 65, 65, 65};
    for (int c = 0; c < 6; ++c) tableView->setColumnWidth(c, widths[c]);
}

void QCalcShortWay::UpdateButtons() {
    const bool running = TRoadBuildState::Running();
    LoadRGButton->setEnabled(!running);
    SaveRGButton->setEnabled(graphButtons_ && !running);
    calcButton->setEnabled(graphButtons_ && !running);
    setP1Button->setEnabled(graphButtons_);
    setP2Button->setEnabled(graphButtons_);
}

void QCalcShortWay::BuildRunningChanged(bool running) {
    // A build of any window has ended and its result is in place: the buttons follow the
    // graph it left (the one made, or the one before after a failed or stopped build).
    if (!running) graphButtons_ = TRoadGraph::Instance().graphReady != 0;
    UpdateButtons();
}

void QCalcShortWay::Warn(const QString& text) { prompter_->Message(TUserPrompter::Icon::Warning, tr("Ошибка"), text); }

void QCalcShortWay::LetGoOf(const QVector<TObj*>& nodes) {
    for (const QPointer<QCreateRoadGraf>& dialog : buildDialogs)
        if (dialog) dialog->LetGoOf(nodes);
    if (!HoldsAnyUnder(routeObject, routeMaps, nodes)) return;
    routeMaps.clear();
    routeObject = nullptr;
    inputMode = 0;
    if (isVisible()) close();
}

void QCalcShortWay::EndCreateRoadGraf(bool ok) {
    if (!ok) return;
    graphButtons_ = true;
    UpdateButtons();
}

void QCalcShortWay::on_CreateRGButton_clicked() {
    // Build dialogs closed with no build of theirs left go now; one whose build still
    // runs stays to handle its end.
    for (auto it = buildDialogs.begin(); it != buildDialogs.end();) {
        if (!*it) {
            it = buildDialogs.erase(it);
        } else if ((*it)->isHidden() && !(*it)->BuildPending()) {
            delete it->data();
            it = buildDialogs.erase(it);
        } else {
            ++it;
        }
    }
    auto* dialog = new QCreateRoadGraf(routeMaps, routeObject, prompter_, nullptr);
    dialog->refuseWriting = refuseWriting;
    connect(dialog, &QCreateRoadGraf::endWork, this, &QCalcShortWay::EndCreateRoadGraf);
    buildDialogs.append(dialog);
    dialog->show();
}

void QCalcShortWay::on_LoadRGButton_clicked() {
    if (TRoadBuildState::Running()) return;
    if (routeMaps.isEmpty() || !routeMaps[0]) return;
    const QFileInfo map(QFile::decodeName(QByteArray::fromStdString(routeMaps[0]->GetFileName())));
    const QString proposed = map.absolutePath() + QStringLiteral("/") + map.baseName() + QStringLiteral(".grf");
    const QString name = prompter_->OpenFileName(tr("Открыть файл графа дорожной сети"), proposed,
                                                 tr("Файл графа (*.grf)") + QStringLiteral(";;") +
                                                     tr("Все файлы (*)"));
    if (name.isEmpty()) return;
    const int result = TRoadGraph::Instance().ReadGrf(QFile::encodeName(name).toStdString());
    if (result == 0) {
        Warn(tr("Не удалось открыть файл графа дорожной "));
    } else if (result == 1) {
        Warn(tr("Не совпадает версия файла. Текущая версия 01.00"));
    } else {
        // The graph loaded serves the maps it was loaded over.
        TRoadGraph::Instance().graphMaps = RouteMapFiles();
        graphButtons_ = true;
        UpdateButtons();
    }
    // The route dialogs of the other windows follow the graph the record holds now.
    TRoadBuildState::Instance().TellGraphLoaded();
}

void QCalcShortWay::on_SaveRGButton_clicked() {
    if (TRoadBuildState::Running()) return;
    if (TRoadGraph::Instance().graphReady == 0) {
        Warn(tr("Отсутствует файл графа дорожной сети"));
        return;
    }
    if (routeMaps.isEmpty() || !routeObject ||
        (routeObject->Type != kObjVectorMap && routeObject->Type != kObjRegion))
        return;
    const QString name = prompter_->SaveFileName(tr("Сохранить файл графа дорожной сети"),
                                                 QCreateRoadGraf::DefaultGraphName(routeObject),
                                                 tr("Граф дорожной сети ") + QStringLiteral("(*.grf)"));
    if (name.isEmpty()) return;
    // Not over a file a window shows (a member of a map set, a region's passport...).
    if (const int refused = refuseWriting ? refuseWriting(name) : RefuseWritingOverShownSet(name, {routeObject})) {
        Warn(ShownSetRefusalText(refused, name));
        return;
    }
    QString reason;
    if (TRoadGraph::Instance().WriteGrf(QFile::encodeName(name).toStdString(), &reason) == 0)
        Warn(WriteFailureText(name, reason));
}

void QCalcShortWay::on_setP1Button_clicked() { inputMode = 1; }
void QCalcShortWay::on_setP2Button_clicked() { inputMode = 2; }
void QCalcShortWay::on_AddPointPushButton_clicked() { inputMode = 3; }

void QCalcShortWay::on_tree1_itemClicked(QTreeWidgetItem* item, int) { PropagateCheckState(item); }
void QCalcShortWay::on_tree2_itemClicked(QTreeWidgetItem* item, int) { PropagateCheckState(item); }

QString QCalcShortWay::LengthText(double metres) {
    if (!std::isfinite(metres)) return tr("Длина пути: ");
    return tr("Длина пути: ") + QString::number(metres / 1000.0, 'f', 3) + tr(" км");
}

QString QCalcShortWay::TravelTimeText(double seconds) {
    const QString head = tr("Время в пути: ");
    // Beyond a thousand years no clock reading means anything; and an infinite time (a
    // speed of 0) has no integer at all.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 3.2e10) return head;
    const int64_t s = int64_t(seconds);
    if (seconds < 60.0) return head + tr("%1 сек").arg(s);
    if (seconds < 3600.0) return head + tr("%1 мин %2 сек").arg(s / 60).arg(s % 60);
    return head + tr("%1 ч %2 мин %3 сек").arg(s / 3600).arg((s % 3600) / 60).arg(s % 60);
}

void QCalcShortWay::on_calcButton_clicked() {
    if (TRoadBuildState::Running()) return;
    TRoadGraph& g = TRoadGraph::Instance();
    CollectCheckedCodes(roadTree, RoadTypeTable(), g.allowedCodes);
    CollectCheckedCodes(objectTree, ObjectTypeTable(), g.undesiredCodes);
    g.maxSlope = angle->value();
    g.vehicleMass = massa->value();
    g.vehicleWidth = wide->value();
    g.vehicleHeight = high->value();
    g.speedMotorway = speed1->value();
    g.speedPaved = speed2->value();
    g.speedDirt = speed3->value();
    g.byTime = radioButton->isChecked() ? 0 : 1;
    g.markHindering = flModeFindObject->isChecked() ? 1 : 0;
    g.useObstacles = roadObjectCheckBox->isChecked() ? 1 : 0;

    // A graph of maps this window does not show leads over roads that are not on its map:
    // no route is drawn from it, wherever the points are.
    if (!g.BelongsToAnyOf(RouteMapFiles())) {
        RefuseRoute(tr("Граф дорог построен по другой карте"));
        return;
    }
    // The start and the end set in this dialog's maps: a point set in a window of other
    // maps is no point of these, and sets none of theirs.
    const TRoadEnds* ends = g.EndsOf(RouteMapFiles());
    if (!ends || ends->startSet == 0) {
        Warn(tr("Не задана точка начала пути"));
        return;
    }
    if (ends->endSet == 0) {
        Warn(tr("Не задана точка конца пути"));
        return;
    }
    g.startX = ends->startX;
    g.startY = ends->startY;
    g.endX = ends->endX;
    g.endY = ends->endY;
    if (g.useObstacles) {
        // Only the obstacles this dialog lists: those of other maps lie on no road here.
        QVector<TRoadObstacle> own;
        for (const TRoadObstacle& obstacle : std::as_const(g.obstacles))
            if (ShowsAnyOf(obstacle.maps)) own.append(obstacle);
        g.ApplyObstacles(100.0, own);
    }
    g.PrepareSearch();
    // A point far from every road would reach the graph by a straight leg across country.
    // (Without any road allowed the search itself finds nothing, and says so.)
    auto far = [](double reach) { return std::isfinite(reach) && reach > TRoadGraph::kMaxReach; };
    if (far(g.startReach)) {
        RefuseRoute(tr("Точка старта вне графа дорог"));
        return;
    }
    if (far(g.endReach)) {
        RefuseRoute(tr("Точка финиша вне графа дорог"));
        return;
    }
    // Without a road-graph map no hindering object can be marked: the search gets none.
    TMap* first = routeMaps.isEmpty() ? nullptr : routeMaps[0];
    const int found = g.FindPath(first);
    // The record still holds the previous route's figures after a failed search; they
    // are not this search's. The route and the figures go before the message is read,
    // so the old route is never on the screen beside it as if it were the answer.
    SizeStr->setText(LengthText(found ? g.pathLength : NAN));
    TimeStr->setText(TravelTimeText(found ? g.pathTime : NAN));
    SizeStr->show();
    TimeStr->show();
    emit Update();
    if (found == 0) Warn(tr("По заданным параметрам рассчитать путь не удалось."));
}

std::vector<std::string> QCalcShortWay::RouteMapFiles() const {
    std::vector<std::string> files;
    for (const TMap* map : routeMaps)
        if (map && !map->GetFileName().empty()) files.push_back(map->GetFileName());
    return files;
}

void QCalcShortWay::RefuseRoute(const QString& why) {
    // The path found belongs to the maps of the graph it was found on: a refusal here
    // takes away a path of this dialog's maps, never the one another window's dialog
    // found on maps this one does not show.
    TRoadGraph& g = TRoadGraph::Instance();
    if (ShowsAnyOf(g.pathMaps)) g.ClearPath();
    SizeStr->setText(LengthText(NAN));
    TimeStr->setText(TravelTimeText(NAN));
    emit Update();
    Warn(why);
}

void QCalcShortWay::SetOwnerTitle(const QString& ownerTitle) {
    const QString own = tr("Рассчитать кратчайший путь");
    setWindowTitle(ownerTitle.isEmpty() ? own : own + QStringLiteral(" - ") + ownerTitle);
}

QPoint QCalcShortWay::PlaceApart(const QRect& wanted, const QVector<QRect>& taken, const QRect& screen) {
    // The area of the taken frames a frame covers.
    auto covered = [&taken](const QRect& r) {
        qint64 area = 0;
        for (const QRect& t : taken) {
            const QRect both = r.intersected(t);
            if (!both.isEmpty()) area += qint64(both.width()) * both.height();
        }
        return area;
    };
    if (covered(wanted) == 0) return wanted.topLeft();
    // Whether a frame covers the title strip of a taken one: the title says whose it is.
    auto coversTitle = [&taken](const QRect& r) {
        for (const QRect& t : taken)
            if (r.intersects(QRect(t.left(), t.top(), t.width(), std::min(kTitleStrip, t.height())))) return true;
        return false;
    };
    auto onScreen = [&screen](QRect r) {
        if (screen.isEmpty()) return r;
        r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
        r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
        return r;
    };
    // The places where an edge meets an edge of a taken frame or of the screen.
    QVector<int> xs{wanted.left()}, ys{wanted.top()};
    for (const QRect& t : taken) {
        xs << t.right() + 1 << t.left() - wanted.width();
        ys << t.bottom() + 1 << t.top() - wanted.height();
    }
    if (!screen.isEmpty()) {
        xs << screen.left() << screen.right() + 1 - wanted.width();
        ys << screen.top() << screen.bottom() + 1 - wanted.height();
    }
    // The first that covers no title, then the least area, then the nearest to `wanted`.
    QRect best = onScreen(wanted);
    auto key = [&](const QRect& r) {
        const QPoint d = r.topLeft() - wanted.topLeft();
        return std::tuple(coversTitle(r), covered(r), d.manhattanLength());
    };
    auto bestKey = key(best);
    for (const int y : std::as_const(ys))
        for (const int x : std::as_const(xs)) {
            const QRect r = onScreen(QRect(QPoint(x, y), wanted.size()));
            if (const auto k = key(r); k < bestKey) {
                bestKey = k;
                best = r;
            }
        }
    return best.topLeft();
}

void QCalcShortWay::on_checkBox_clicked(bool checked) {
    TRoadGraph::Instance().drawPath = checked ? 1 : 0;
    emit Update();
}

void QCalcShortWay::on_checkBox_2_clicked(bool checked) {
    TRoadGraph::Instance().drawPathObjects = checked ? 1 : 0;
    emit Update();
}

void QCalcShortWay::on_resize_clicked() {
    // isHidden, not isVisible: the state is the tab widget's own, shown dialog or not.
    if (!tabWidget->isHidden()) {
        tabWidget->hide();
        tabWidget->setEnabled(false);
        resize->setText(tr("Развернуть"));
        setMinimumWidth(kNarrowWidth);
        QDialog::resize(kNarrowWidth, kHeight);
        setMaximumWidth(kNarrowWidth);
    } else {
        tabWidget->show();
        tabWidget->setEnabled(true);
        resize->setText(tr("Свернуть"));
        setMaximumWidth(kWideWidth);
        QDialog::resize(kWideWidth, kHeight);
        setMinimumWidth(kWideWidth);
    }
}

void QCalcShortWay::AppendObstacleRow(int index, int type) {
    const QString text = type == 2 ? tr("Линейный") : type == 3 ? tr("Площадной") : tr("Точечный");
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    auto* cell = new QTableWidgetItem(text);
    cell->setData(kObstacleIndexRole, index);
    tableWidget->setItem(row, 0, cell);
}

void QCalcShortWay::FillObstacleTable() {
    tableWidget->setRowCount(0);
    const QVector<TRoadObstacle>& obstacles = TRoadGraph::Instance().obstacles;
    for (int i = 0; i < obstacles.size(); ++i)
        if (ShowsAnyOf(obstacles[i].maps)) AppendObstacleRow(i, obstacles[i].type);
}

void QCalcShortWay::KeepObstacles(QVector<TRoadObstacle> list) {
    if (list.isEmpty()) return;
    const std::vector<std::string> maps = RouteMapFiles();
    for (TRoadObstacle& obstacle : list) {
        obstacle.maps = maps;
        TRoadGraph::Instance().obstacles.append(std::move(obstacle));
    }
    FillObstacleTable();
    TRoadBuildState::Instance().TellObstaclesChanged(this);
}

void QCalcShortWay::RemoveObstacles(const std::vector<int>& indices) {
    QVector<TRoadObstacle>& obstacles = TRoadGraph::Instance().obstacles;
    bool removed = false;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        if (*it < 0 || *it >= obstacles.size() || !ShowsAnyOf(obstacles[*it].maps)) continue;
        obstacles.remove(*it);
        removed = true;
    }
    if (!removed) return;
    FillObstacleTable();
    TRoadBuildState::Instance().TellObstaclesChanged(this);
}

void QCalcShortWay::AddObstacle(const QVector<QPointF>& points, int type) {
    TRoadObstacle obstacle;
    if (type == 0 && !points.isEmpty()) {
        obstacle.type = 1;
        obstacle.points.append(points.first());
    } else if (type == 1 && points.size() >= 2) {
        obstacle.type = 2;
        obstacle.points = points;
    } else if (type == 2 && points.size() >= 3) {
        obstacle.type = 3;
        obstacle.points = points;
        obstacle.points.append(points.first());
    } else {
        return;
    }
    KeepObstacles({obstacle});
}

void QCalcShortWay::on_delButton_clicked() {
    // The row's obstacle, not the record's obstacle of the row's number: the table lists
    // only this dialog's.
    const QTableWidgetItem* cell = tableWidget->item(tableWidget->currentRow(), 0);
    if (cell) RemoveObstacles({cell->data(kObstacleIndexRole).toInt()});
    emit Update();
}

void QCalcShortWay::on_delAllButton_clicked() {
    std::vector<int> listed;
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        if (const QTableWidgetItem* cell = tableWidget->item(row, 0))
            listed.push_back(cell->data(kObstacleIndexRole).toInt());
    std::sort(listed.begin(), listed.end());
    RemoveObstacles(listed);
    emit Update();
}

QString QCalcShortWay::RouteLengthCell(double metres) {
    if (!std::isfinite(metres)) return QString();
    return QStringLiteral("%1").arg(metres / 1000.0, 10, 'f', 1);
}

QString QCalcShortWay::RouteTimeCell(double seconds) {
    // An infinite time (a speed of 0) or one beyond any clock has no hours to show.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 3.2e10) return QString();
    const int64_t s = int64_t(seconds);
    return QStringLiteral("%1:%2").arg(s / 3600, 2, 10, QLatin1Char('0')).arg((s / 60) % 60, 2, 10, QLatin1Char('0'));
}

bool QCalcShortWay::MapToZoned(double x, double y, double& X, double& Y) const {
    const TMap* map = routeMaps.isEmpty() ? nullptr : routeMaps[0];
    if (!map) return false;
    const double meridian = map->Param ? map->Param->AxialMeridian : 0.0;
    const TMapFrame& f = map->Frame;
    MapFrameToGaussZoned(x, y, meridian, f.X0, f.Y0, f.Sin, f.Cos, X, Y);
    return true;
}

bool QCalcShortWay::ShowsAnyOf(const std::vector<std::string>& maps) const {
    return AnyMapAmong(maps, RouteMapFiles());
}

int QCalcShortWay::RouteOfRow(int row) const {
    const QStandardItem* cell = routeModel->item(row, 0);
    if (!cell) return -1;
    const int number = cell->data(kRouteNumberRole).toInt();
    const QVector<TRoadRoute>& routes = TRoadGraph::Instance().savedRoutes;
    for (int r = 0; r < routes.size(); ++r)
        if (routes[r].number == number) return r;
    return -1;
}

void QCalcShortWay::FillRouteTable() {
    routeModel->removeRows(0, routeModel->rowCount());
    const QVector<TRoadRoute>& routes = TRoadGraph::Instance().savedRoutes;
    for (int r = 0; r < routes.size(); ++r) {
        const TRoadRoute& route = routes[r];
        // A route of another map's graph lies on no road of this window's maps.
        if (!ShowsAnyOf(route.maps)) continue;
        QList<QStandardItem*> row;
        row << new QStandardItem(RouteLengthCell(route.length)) << new QStandardItem(RouteTimeCell(route.time));
        row.front()->setData(route.number, kRouteNumberRole);
        // Without a map to convert with (or without points) the coordinate cells stay empty.
        QString cells[4];
        const size_t n = std::min({size_t(std::max(route.pointCount, 0)), route.x.size(), route.y.size()});
        double X = 0.0, Y = 0.0;
        if (n > 0 && MapToZoned(route.x[0], route.y[0], X, Y)) {
            cells[0] = QString::number(X, 'f', 0);
            cells[1] = QString::number(Y, 'f', 0);
            MapToZoned(route.x[n - 1], route.y[n - 1], X, Y);
            cells[2] = QString::number(X, 'f', 0);
            cells[3] = QString::number(Y, 'f', 0);
        }
        for (const QString& cell : cells) row << new QStandardItem(cell);
        routeModel->appendRow(row);
    }
    SelectShownRows();
}

void QCalcShortWay::SelectShownRows() {
    const QVector<TRoadRoute>& routes = TRoadGraph::Instance().savedRoutes;
    QItemSelectionModel* selection = tableView->selectionModel();
    selection->clearSelection();
    for (int row = 0; row < routeModel->rowCount(); ++row) {
        const int r = RouteOfRow(row);
        if (r >= 0 && routes[r].shown)
            selection->select(routeModel->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void QCalcShortWay::SyncShownRoutes() {
    QVector<TRoadRoute>& routes = TRoadGraph::Instance().savedRoutes;
    // The routes of other maps are not this table's to show or hide.
    for (TRoadRoute& route : routes)
        if (ShowsAnyOf(route.maps)) route.shown = 0;
    for (const QModelIndex& index : tableView->selectionModel()->selectedRows()) {
        const int r = RouteOfRow(index.row());
        if (r >= 0 && ShowsAnyOf(routes[r].maps)) routes[r].shown = 1;
    }
}

void QCalcShortWay::on_addRoad_clicked() {
    TRoadGraph& g = TRoadGraph::Instance();
    if (g.pathReady == 0) return;
    // A path without points (start and end on one node) could be neither drawn nor
    // taken as start and end: it is not kept.
    const size_t points = std::min({size_t(std::max(g.pathPointCount, 0)), g.pathX.size(), g.pathY.size()});
    if (points == 0) return;
    // The path found in a window of other maps runs over their roads: it is no route of
    // this window's maps, as it would be none to find here.
    if (!ShowsAnyOf(g.pathMaps)) {
        Warn(tr("Граф дорог построен по другой карте"));
        return;
    }
    SyncShownRoutes();
    for (const TRoadRoute& route : std::as_const(g.savedRoutes)) {
        if (route.number == g.pathNumber) return;
        if (route.pointCount != g.pathPointCount) continue;
        if (route.pointCount <= 0) return;
        bool same = route.x.size() >= points && route.y.size() >= points;
        for (size_t i = 0; same && i < points; ++i) same = route.x[i] == g.pathX[i] && route.y[i] == g.pathY[i];
        if (same) return;
    }
    TRoadRoute route;
    route.pointCount = int32_t(points);
    route.x.assign(g.pathX.begin(), g.pathX.begin() + std::ptrdiff_t(points));
    route.y.assign(g.pathY.begin(), g.pathY.begin() + std::ptrdiff_t(points));
    route.length = g.pathLength;
    route.time = g.pathTime;
    route.shown = 1;
    route.number = g.pathNumber;
    const size_t crosses =
        std::min({size_t(std::max(g.pathCrossCount, 0)), g.pathCrossX.size(), g.pathCrossY.size()});
    route.crossCount = int32_t(crosses);
    route.crossX.assign(g.pathCrossX.begin(), g.pathCrossX.begin() + std::ptrdiff_t(crosses));
    route.crossY.assign(g.pathCrossY.begin(), g.pathCrossY.begin() + std::ptrdiff_t(crosses));
    route.maps = g.pathMaps;
    g.savedRoutes.append(std::move(route));
    FillRouteTable();
    emit Update();
}

void QCalcShortWay::on_delRoad_clicked() {
    SyncShownRoutes();
    if (!prompter_->Ask(tr("Подтвердите"), tr("Вы действительно хотитет удалить эти маршруты?"))) return;
    QVector<TRoadRoute>& routes = TRoadGraph::Instance().savedRoutes;
    for (int r = int(routes.size()) - 1; r >= 0; --r)
        if (routes[r].shown && ShowsAnyOf(routes[r].maps)) routes.remove(r);
    for (int row = routeModel->rowCount() - 1; row >= 0; --row)
        if (RouteOfRow(row) < 0) routeModel->removeRow(row);
    SelectShownRows();
    emit Update();
}

void QCalcShortWay::on_paintRoad_clicked() {
    SyncShownRoutes();
    emit Update();
}

void QCalcShortWay::on_getPoint_clicked() {
    SyncShownRoutes();
    TRoadGraph& g = TRoadGraph::Instance();
    // The route of the selected rows that was kept last.
    int chosen = -1;
    for (const QModelIndex& index : tableView->selectionModel()->selectedRows())
        chosen = std::max(chosen, RouteOfRow(index.row()));
    if (chosen < 0) {
        Warn(tr("Не выбран маршрут"));
        return;
    }
    const TRoadRoute& route = g.savedRoutes[chosen];
    // A row left from maps the dialog no longer has: its ends are no points of these.
    if (!ShowsAnyOf(route.maps)) {
        Warn(tr("Граф дорог построен по другой карте"));
        return;
    }
    const size_t n = std::min({size_t(std::max(route.pointCount, 0)), route.x.size(), route.y.size()});
    if (route.pointCount <= 0 || n == 0) {
        Warn(tr("Выбранный маршрут некорректен"));
        return;
    }
    TRoadEnds& ends = g.EndsFor(RouteMapFiles());
    ends.startX = route.x[0];
    ends.startY = route.y[0];
    ends.startSet = 1;
    ends.endX = route.x[n - 1];
    ends.endY = route.y[n - 1];
    ends.endSet = 1;
    emit Update();
}

namespace {

const char kMarkPlaneCode[] = "I0000000";

// The names of the classifier text for the codes of the marked objects: pieces between
// ':' and line feeds, codes those with seven digits in a row, names those with three
// Cyrillic letters, '^' or '/' in a row; code i is named by name i.
struct ClassNames {
    QStringList codes, names;

    explicit ClassNames(const TResF& text) {
        int size = std::max(text.Size, 0);
        // A text resource ends in a zero byte of its own.
        while (size > 0 && text.Data[size - 1] == '\0') --size;
        const QString decoded = FromCp1251(text.Data, size);
        static const QRegularExpression cut(QStringLiteral(":|\n"));
        static const QRegularExpression code(QStringLiteral("[0-9]{7}"));
        static const QRegularExpression name(QStringLiteral("[А-Яа-я^/]{3}"));
        for (const QString& piece : decoded.split(cut)) {
            if (code.match(piece).hasMatch()) codes.append(piece);
            if (name.match(piece).hasMatch()) names.append(piece);
        }
    }

    QString Line(const QString& objectCode) const {
        const qsizetype i = codes.indexOf(objectCode);
        if (i <= 0 || i >= names.size()) return QCalcShortWay::tr("Объект не определен");
        QString line = names[i];
        const qsizetype slash = line.indexOf(QLatin1Char('/'));
        if (slash >= 0) line.remove(slash, 2);
        return line;
    }
};

// The object's points in map coordinates: from its map's metric, or its loaded points.
QVector<QPointF> ObjectPoints(const TVObj& object) {
    std::vector<double> xy = ReadObjectPoints(object);
    if (xy.empty() && object.Size() > 0) {
        xy.resize(size_t(object.Size()) * 2);
        xy.resize(size_t(std::max(object.GetPoints(xy.data()), 0)) * 2);
    }
    QVector<QPointF> points;
    points.reserve(qsizetype(xy.size() / 2));
    for (size_t i = 0; i + 1 < xy.size(); i += 2) points.append(QPointF(xy[i], xy[i + 1]));
    return points;
}

}  // namespace

void QCalcShortWay::on_AddObjPushButton_clicked() {
    QSelectRoadObject select(nullptr);
    TMap* map = routeMaps.isEmpty() ? nullptr : routeMaps[0];
    // Without a road-graph map there is nothing to name and nothing to offer.
    TPlane* marks = nullptr;
    if (map) {
        const TResF* text = map->Store ? map->Store->Find("SPRAV", "Class TextFile") : nullptr;
        if (!text || !text->Data) {
            qDebug().noquote() << tr("Не назначен текстовый ресурс Class_F20s.txt");
            return;
        }
        const ClassNames names(*text);
        marks = map->FindPlaneByCode(kMarkPlaneCode);
        if (marks) {
            for (const auto& child : *marks->Children) {
                const auto* object = dynamic_cast<const TVObj*>(child.get());
                if (!object) continue;
                select.listWidget->addItem(names.Line(FromCp1251(object->Code.str())));
            }
        }
    }
    const int answer = runObjectSelection ? runObjectSelection(select) : select.exec();
    if (answer == QDialog::Accepted && marks) {
        QVector<TRoadObstacle> chosen;
        int k = 0;
        for (const auto& child : *marks->Children) {
            const auto* object = dynamic_cast<const TVObj*>(child.get());
            if (!object) continue;
            const QListWidgetItem* item = select.listWidget->item(k++);
            if (!item || !item->isSelected()) continue;
            TRoadObstacle obstacle;
            obstacle.points = ObjectPoints(*object);
            // An object without points marks no place.
            if (obstacle.points.isEmpty()) continue;
            switch (object->Kind) {
                case '1':
                case 'u': obstacle.type = 1; break;
                case '2': obstacle.type = 2; break;
                case '3': obstacle.type = 3; break;
                default:
                    // Any other kind marks the place of its first point.
                    obstacle.type = 1;
                    obstacle.points.resize(1);
                    break;
            }
            chosen.append(obstacle);
        }
        KeepObstacles(chosen);
        marks->Clear();
    }
    emit Update();
}

void QCalcShortWay::closeEvent(QCloseEvent* event) {
    emit endReg();
    emit Update();
    QDialog::closeEvent(event);
}

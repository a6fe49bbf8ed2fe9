/*
 * Shows a map stack as a two-column table and turns clicks, menu commands and slider moves into
 * changes of its maps. Table row i stands for stack position i, so initwindowlayers has to run
 * again whenever the stack changes. Three remembered cells carry a choice from the click to the
 * command: changeIcon sets them, and the commands test them and clear those they do not need.
 * Removing or moving a map does not refill the table here; these commands change the stack and
 * then emit signals for the redraw.
 */
#include "inspect/windowlayer.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QTableWidget>

#include "inspect/inspectresources.h"
#include "inspect/viewparammap.h"
#include "inspect/windowlayerrules.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "mapwindow/waitcursor.h"
#include "model/tobj.h"
#include "model/tparammap.h"

namespace {

const char kEyeIcon[] = ":/Brevane/Resources/eye.png";
const char kNoEyeIcon[] = ":/Brevane/Resources/no_eye.png";
constexpr int kEyeColumnWidth = 36;

}  // namespace

windowlayer::windowlayer(QWidget* parent) : QDialog(parent), thumbnail(36, 36) {
    InitInspectResources();
    setObjectName(QStringLiteral("windowlayerClass"));
    resize(393, 252);
    setWindowTitle(QStringLiteral("windowlayer"));
    setWindowIcon(QIcon(QStringLiteral(":/Brevane/Resources/layerst.png")));
    setSizeGripEnabled(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    label = new QLabel(tr("Прозрачность"), this);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    transparentSlider = new QSlider(Qt::Horizontal, this);
    transparentSlider->setObjectName(QStringLiteral("transparentSlider"));
    // The range starts at 1 because ApplyTransparency takes alpha 0 for an empty pixel and skips
    // it: a map faded to 0 could not be brought back.
    transparentSlider->setRange(1, 255);
    transparentSlider->setPageStep(1);
    // The slot is connected further down, so setting the start value here changes no map.
    transparentSlider->setValue(255);
    transparentSlider->setSliderPosition(255);
    // The value is reported when the handle is released, not while it moves: every
    // report rewrites the whole cached image.
    transparentSlider->setTracking(false);
    transparentSlider->setTickPosition(QSlider::NoTicks);
    transparentSlider->setFixedHeight(26);
    transparentSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette sliderPalette = transparentSlider->palette();
    sliderPalette.setColor(QPalette::Active, QPalette::Base, QColor(238, 235, 218));
    sliderPalette.setColor(QPalette::Inactive, QPalette::Base, QColor(238, 235, 218));
    sliderPalette.setColor(QPalette::Disabled, QPalette::Base, QColor(236, 233, 216));
    transparentSlider->setPalette(sliderPalette);
    horizontalLayout->addWidget(transparentSlider);
    gridLayout->addLayout(horizontalLayout, 0, 0);

    layerWidget = new QTableWidget(this);
    layerWidget->setObjectName(QStringLiteral("layerWidget"));
    layerWidget->setColumnCount(2);
    layerWidget->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("карты")));
    layerWidget->setIconSize(QSize(36, 36));
    layerWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layerWidget->setSelectionMode(QAbstractItemView::NoSelection);
    layerWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
    layerWidget->setDropIndicatorShown(false);
    layerWidget->setAutoScroll(false);
    layerWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    layerWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    layerWidget->setFrameShape(QFrame::Box);
    layerWidget->setFrameShadow(QFrame::Sunken);
    QPalette tablePalette = layerWidget->palette();
    tablePalette.setColor(QPalette::Active, QPalette::Base, QColor(235, 233, 216));
    tablePalette.setColor(QPalette::Inactive, QPalette::Base, Qt::white);
    tablePalette.setColor(QPalette::Disabled, QPalette::Base, QColor(236, 233, 216));
    layerWidget->setPalette(tablePalette);
    gridLayout->addWidget(layerWidget, 1, 0);
    FitNameColumn();

    // The menu has no parent and is deleted in the destructor. Its actions are children of the
    // dialog, and QMenu does not own actions added to it, so they are not deleted twice.
    menu = new QMenu;
    delAct = new QAction(tr("Удалить"), this);
    activAct = new QAction(tr("Активная "), this);
    activAct->setCheckable(true);
    transparentAct = new QAction(tr("Прозрачность "), this);
    brightAct = new QAction(tr("Яркость "), this);
    upAct = new QAction(tr("Переместить вверх "), this);
    downAct = new QAction(tr("Переместить вниз"), this);
    paramAct = new QAction(tr("Параметры "), this);
    statAct = new QAction(tr("Статистика"), this);
    // "Яркость " has no place in the menu: brightness has no control yet.
    for (QAction* a : {delAct, activAct, transparentAct, statAct, paramAct, upAct, downAct}) menu->addAction(a);
    connect(delAct, &QAction::triggered, this, &windowlayer::delMap);
    connect(activAct, &QAction::triggered, this, &windowlayer::activMap);
    connect(transparentAct, &QAction::triggered, this, &windowlayer::transparentMap);
    connect(brightAct, &QAction::triggered, this, &windowlayer::brightMap);
    connect(upAct, &QAction::triggered, this, &windowlayer::dragTopMap);
    connect(downAct, &QAction::triggered, this, &windowlayer::dragBottomMap);
    connect(paramAct, &QAction::triggered, this, &windowlayer::paramMap);
    connect(statAct, &QAction::triggered, this, &windowlayer::Stat);
    menuRunner = [](QMenu* m, QPoint globalPos) { m->exec(globalPos); };

    connect(layerWidget, &QTableWidget::itemClicked, this, &windowlayer::changeIcon);
    // A double click follows the itemClicked of its first click. On a name that click has set
    // chosenItem, which activMap requires; on the eye it has cleared it, so activMap stops early
    // and the active map stays.
    connect(layerWidget, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem*) { activMap(); });
    connect(layerWidget, &QTableWidget::customContextMenuRequested, this,
            &windowlayer::on_layerWidget_customContextMenuRequested);
    connect(transparentSlider, &QSlider::valueChanged, this, &windowlayer::on_transparentSlider_valueChanged);
    thumbnail.fill(Qt::white);
}

windowlayer::~windowlayer() { delete menu; }

TObj* windowlayer::MapAt(int row) const { return adminMaps && row >= 0 ? adminMaps->GetMap(row) : nullptr; }

void windowlayer::ForgetCells() {
    chosenItem = nullptr;
    transparentItem = nullptr;
    brightItem = nullptr;
}

void windowlayer::SetSliderEnabled(bool enabled) {
    transparentSlider->setEnabled(enabled);
    label->setEnabled(enabled);
}

// The eye column keeps its width and the name column takes the rest: a table 300 wide leaves 264.
// The lower bound of 0 covers a table narrower than the eye column.
void windowlayer::FitNameColumn() {
    layerWidget->setColumnWidth(0, kEyeColumnWidth);
    layerWidget->setColumnWidth(1, std::max(0, layerWidget->width() - kEyeColumnWidth));
}

void windowlayer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitNameColumn();
}

void windowlayer::initwindowlayers() {
    const int n = adminMaps ? adminMaps->Count() : 0;
    mapCount = n;
    if (n == 0) return;
    // The cells are about to be replaced: nothing may point at the old ones.
    ForgetCells();
    layerWidget->clearContents();
    layerWidget->setRowCount(n);
    layerWidget->setColumnCount(2);
    for (int i = 0; i < n; ++i) {
        TObj* map = adminMaps->GetMap(i);
        // A stack position without a map gets the closed eye, and so does a Visible value other
        // than 1.
        auto* eye = new QTableWidgetItem(QIcon(QString::fromLatin1(map && map->Visible == 1 ? kEyeIcon : kNoEyeIcon)),
                                         QString());
        layerWidget->setItem(i, 0, eye);
        auto* name = new QTableWidgetItem(MapListRowTextOf(map));
        // One pixmap serves all rows. Without the white fill, transparent parts of this map's
        // image would show the picture of the row before. The icon keeps its own copy, as QPixmap
        // is implicitly shared and detaches when painted on.
        thumbnail.fill(Qt::white);
        const TImage* cache = adminMaps->GetImage(i);
        if (cache && cache->image && !cache->image->isNull()) {
            QPainter painter(&thumbnail);
            painter.drawImage(QRect(QPoint(0, 0), thumbnail.size()), *cache->image);
        }
        name->setIcon(QIcon(thumbnail));
        if (MapListFlags(map) & kParamActiveMap) name->setBackground(Qt::white);
        layerWidget->setItem(i, 1, name);
    }
    // Widens or narrows the column to its longest text, replacing the width set by FitNameColumn
    // until the next resize.
    layerWidget->resizeColumnToContents(1);
    layerWidget->resizeRowsToContents();
    // ForgetCells has cleared transparentItem above, so a refill leaves the slider disabled until
    // a map is chosen again.
    if (!transparentItem) SetSliderEnabled(false);
}

// Every click starts by dropping the former choice, so a click on an eye also ends the choice of a
// name. A click on a name fills all three cells but leaves the slider disabled; transparentMap
// enables it.
void windowlayer::changeIcon(QTableWidgetItem* item) {
    ForgetCells();
    SetSliderEnabled(false);
    if (!item) return;
    if (item->column() == 0) {
        TObj* map = MapAt(item->row());
        if (!map) return;
        if (map->Visible == 1) {
            map->Visible = 0;
            item->setIcon(QIcon(QString::fromLatin1(kNoEyeIcon)));
        } else {
            map->Visible = 1;
            item->setIcon(QIcon(QString::fromLatin1(kEyeIcon)));
        }
        emit UpdateWindow(1);
    } else if (item->column() == 1) {
        chosenItem = item;
        transparentItem = item;
        brightItem = item;
    }
}

void windowlayer::on_layerWidget_customContextMenuRequested(QPoint pos) {
    // A right click on a row chooses its map, as a left click on its name does (a
    // right click on the eye does not hide the map).
    const QModelIndex at = layerWidget->indexAt(pos);
    if (QTableWidgetItem* name = at.isValid() ? layerWidget->item(at.row(), 1) : nullptr) {
        // The commands read the table's current row, so the clicked row must become current as
        // well as chosen.
        layerWidget->setCurrentItem(name);
        changeIcon(name);
    }
    // A click below the rows keeps an earlier choice, and the menu then opens for the current row.
    // Without such a choice there is no menu.
    if (!chosenItem) return;
    // The actions live as long as the dialog, so what the last opening disabled has to be enabled
    // again before the new state is applied.
    for (QAction* a : menu->actions()) a->setEnabled(true);
    activAct->setChecked(true);
    const int row = layerWidget->currentRow();
    if (row < 0) {
        chosenItem = nullptr;
        return;
    }
    const MapListMenuState state = MapListMenuFor(MapAt(row), row, layerWidget->rowCount());
    delAct->setEnabled(state.removeEnabled);
    activAct->setChecked(state.activeChecked);
    downAct->setEnabled(state.downEnabled);
    upAct->setEnabled(state.upEnabled);
    // The default runner blocks until the menu closes, so the command's slot runs inside this
    // call, while chosenItem is still set. A runner that returned earlier would find delMap,
    // activMap and paramMap without a choice.
    menuRunner(menu, layerWidget->viewport()->mapToGlobal(pos));
    // Closing the menu without a command must not leave a choice behind for a later call.
    // transparentItem is kept, as the slider is used after the menu has closed.
    chosenItem = nullptr;
}

void windowlayer::transparentMap() {
    chosenItem = nullptr;
    brightItem = nullptr;
    SetSliderEnabled(true);
    if (!transparentItem) return;
    // Setting a different value emits valueChanged, so changeTransparent runs at once with the
    // stored value. With the slider at 255 and 128 stored, the cached image is rewritten to 128
    // and UpdateWindow is sent; with equal values nothing is emitted.
    if (TObj* map = MapAt(transparentItem->row())) transparentSlider->setValue(StoredTransparency(map));
}

void windowlayer::on_transparentSlider_valueChanged(int value) {
    // The target is taken anew from the current cell, so the slider follows the row that is
    // current when the value changes, not the one chosen when transparentMap ran.
    transparentItem = layerWidget->currentItem();
    if (!transparentItem) {
        SetSliderEnabled(false);
        return;
    }
    changeTransparent(value);
}

void windowlayer::changeTransparent(int alpha) {
    if (!transparentItem) return;
    const int row = transparentItem->row();
    TObj* map = MapAt(row);
    if (!map) return;
    // StoreTransparency refuses a raster, and its result is not tested: the cached image of a
    // raster changes below while its style does not.
    StoreTransparency(map, uint8_t(alpha & 0xFF));
    {
        // The braces end the WaitCursor before the signal is sent, so it spans the pixel work but
        // not the redraw.
        WaitCursor wait;
        if (TImage* cache = adminMaps->GetImage(row); cache && cache->image) ApplyTransparency(*cache->image, alpha & 0xFF);
    }
    emit UpdateWindow(0);
}

// Needs brightItem, set by a click on a name. The cached image receives the signed step, while the
// style receives its low byte: -10 is stored as 246.
void windowlayer::changeBrightness(int procent) {
    if (!brightItem) return;
    const int row = brightItem->row();
    TObj* map = MapAt(row);
    if (!map) return;
    StoreBrightness(map, uint8_t(procent & 0xFF));
    {
        WaitCursor wait;
        if (TImage* cache = adminMaps->GetImage(row); cache && cache->image) ApplyBrightness(*cache->image, procent);
    }
    emit UpdateWindow(0);
}

// Unlike the other commands it keeps brightItem, so that a following changeBrightness still has
// its row.
void windowlayer::brightMap() {
    chosenItem = nullptr;
    transparentItem = nullptr;
    SetSliderEnabled(false);
}

void windowlayer::brightEnable(bool) {}
void windowlayer::on_brightSlider_valueChanged(int) {}
void windowlayer::Stat() {}

// The argument is inverted: true disables the slider and its label.
void windowlayer::transparentEnable(bool disable) { SetSliderEnabled(!disable); }

void windowlayer::activMap() {
    transparentItem = nullptr;
    brightItem = nullptr;
    SetSliderEnabled(false);
    if (!chosenItem || !adminMaps) return;
    chosenItem = nullptr;
    TObj* map = MapAt(layerWidget->currentRow());
    TObj* active = adminMaps->GetActiveMap();
    // Both maps are required before a flag is touched; otherwise the old active map could lose its
    // flag with no successor.
    if (!map || !active) return;
    // Clearing comes before setting so that choosing the map that is already active leaves it
    // active; the other order would end with no active map.
    SetMapActive(active, false);
    SetMapActive(map, true);
    emit UpdateScene();
    emit DeleteUserMap();
}

void windowlayer::delMap() {
    transparentItem = nullptr;
    brightItem = nullptr;
    SetSliderEnabled(false);
    if (!chosenItem || !adminMaps) return;
    chosenItem = nullptr;
    TObj* map = MapAt(layerWidget->currentRow());
    if (!map) return;
    // MapListMenuFor ignores the flags of a raster and leaves "Удалить" enabled for it, so a
    // raster that is the main map is turned away here.
    if (MapListFlags(map) & kParamMainMap) return;
    // Read now because the signals after RemoveMap depend on the type, when the map may no longer
    // exist.
    const int type = map->Type;
    if (type != kObjVectorMap && type != kObjRaster && type != kObjUserMap && type != kObjRegion) return;
    // What the map holds unsaved is asked about first; a map kept stays as it was.
    QAdminMaps* stack = adminMaps;
    if (removeGuard_ && !removeGuard_(map)) return;
    // The question may have refilled the list (a save does): the map is found again.
    const int row = adminMaps == stack ? stack->IndexOfMap(map) : -1;
    if (row < 0) return;
    stack->ClearHits();
    // Whoever keeps pointers into the map lets go of them while it still exists.
    emit mapRemoved(map);
    stack->RemoveMap(row);
    emit UpdateWindow(type == kObjRegion ? 0 : 2);
    emit UpdateScene();
    if (type == kObjUserMap) emit DeleteUserMap();
}

void windowlayer::dragTopMap() {
    // The row of the chosen cell: the same as the current row after a click on a name.
    const int row = chosenItem ? chosenItem->row() : -1;
    ForgetCells();
    SetSliderEnabled(false);
    if (!adminMaps) return;
    // Row 2 changes places with row 1. Row 0 has no upper neighbour and stays, though the signals
    // below are still sent.
    if (row > 0) adminMaps->SwapMaps(row, row - 1);
    emit UpdateScene();
    emit UpdateWindow(0);
}

void windowlayer::dragBottomMap() {
    ForgetCells();
    SetSliderEnabled(false);
    if (!adminMaps) return;
    // ForgetCells leaves the table's current row alone, so it can still be read here. The menu
    // disables this command on the last row, where row + 1 would lie past the end.
    const int row = layerWidget->currentRow();
    if (row >= 0) adminMaps->SwapMaps(row, row + 1);
    emit UpdateScene();
    emit UpdateWindow(0);
}

void windowlayer::paramMap() {
    // Kept just for the null test after ForgetCells; the map itself comes from the current row.
    QTableWidgetItem* chosen = chosenItem;
    ForgetCells();
    SetSliderEnabled(false);
    if (!chosen) return;
    TObj* map = MapAt(layerWidget->currentRow());
    if (!map) return;
    auto* dialog = new QViewParamMap(this);
    // A new dialog is made for each call and deletes itself when closed, so several can be open
    // side by side.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->FillParam(map);
}

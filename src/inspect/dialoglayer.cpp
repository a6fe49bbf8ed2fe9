/*
 * Shows a TLayerList as a tree of check boxes and a table of object classes, and turns clicks and
 * menu commands into calls on that list. InitLayers rebuilds the list from map, and SyncTree
 * copies the state of its nodes to the tree items, matched by index through nodeItems_. A click
 * goes the other way: NodeOf finds the node, the list takes the new state and SyncTree shows the
 * outcome. Commands that change layers read the stored name of currentItem, drop that pointer,
 * change the list and call InitLayers. Other windows learn of changes through signals.
 */
#include "inspect/dialoglayer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "inspect/layerexchange.h"
#include "inspect/layerprompter.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace {

// User data of column 0 of the object table: the code of the row's layer.
constexpr int kLayerCodeRole = Qt::UserRole + 10;
// User data of a layer item: the index of its node in the list.
constexpr int kNodeRole = Qt::UserRole + 11;

// Gives two states only; a box set through here is never partially checked.
Qt::CheckState StateOf(bool checked) { return checked ? Qt::Checked : Qt::Unchecked; }

}  // namespace

// classCodes and classNames are references to the lists inside classes_, so they follow every load
// without copying.
DialogLayer::DialogLayer(QWidget* parent)
    : QDialog(parent), classCodes(classes_.codes), classNames(classes_.names) {
    // Has to come first: the lines below use the widgets it creates.
    BuildForm();
    treeWidgetLayer->header()->hide();
    tableWidgetO->horizontalHeader()->hide();
    tableWidgetO->verticalHeader()->hide();
    tableWidgetO->setColumnWidth(0, 100);
    tabWidget->setCurrentIndex(0);
    connect(treeWidgetLayer, &QTreeWidget::itemDoubleClicked, this, &DialogLayer::slotItemDoubleClicked);
    // BuildForm has already connected on_treeWidgetLayer_itemClicked to the same signal, and Qt
    // calls slots in the order of connection. So currentItem is set before slotItemChecked runs.
    connect(treeWidgetLayer, &QTreeWidget::itemClicked, this, &DialogLayer::slotItemChecked);
}

DialogLayer::~DialogLayer() = default;

void DialogLayer::BuildForm() {
    setObjectName(QStringLiteral("DialogLayer"));
    setModal(false);
    resize(283, 450);
    setMinimumSize(200, 200);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowIcon(QIcon(QStringLiteral(":/Brevane/Resources/layer.png")));
    setSizeGripEnabled(true);
    setWindowTitle(tr("Список слоев"));
    setAccessibleName(QStringLiteral("Layer"));

    hboxLayout = new QHBoxLayout(this);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setContextMenuPolicy(Qt::DefaultContextMenu);
    hboxLayout->addWidget(tabWidget);

    // Made without a parent, because addTab below hands the page to the tab widget, which then
    // owns it.
    TabLayer = new QWidget();
    TabLayer->setObjectName(QStringLiteral("TabLayer"));
    auto* gridLayout = new QGridLayout(TabLayer);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    treeWidgetLayer = new QTreeWidget(TabLayer);
    treeWidgetLayer->setObjectName(QStringLiteral("treeWidgetLayer"));
    treeWidgetLayer->setColumnCount(1);
    treeWidgetLayer->setHeaderLabel(QStringLiteral("1"));
    treeWidgetLayer->setMouseTracking(true);
    // With this policy the tree emits customContextMenuRequested instead of showing a menu itself;
    // the slot of that name builds the menu.
    treeWidgetLayer->setContextMenuPolicy(Qt::CustomContextMenu);
    treeWidgetLayer->setFrameShape(QFrame::WinPanel);
    treeWidgetLayer->setFrameShadow(QFrame::Raised);
    treeWidgetLayer->setLineWidth(2);
    treeWidgetLayer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeWidgetLayer->setDragEnabled(true);
    treeWidgetLayer->setDragDropMode(QAbstractItemView::NoDragDrop);
    treeWidgetLayer->setSelectionMode(QAbstractItemView::SingleSelection);
    gridLayout->addWidget(treeWidgetLayer, 0, 0);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ViewButton = new QPushButton(tr("Применить"), TabLayer);
    ViewButton->setObjectName(QStringLiteral("ViewButton"));
    objectReset = new QPushButton(tr("Сбросить"), TabLayer);
    objectReset->setObjectName(QStringLiteral("objectReset"));
    objectButton = new QPushButton(tr("Все объекты"), TabLayer);
    objectButton->setObjectName(QStringLiteral("objectButton"));
    horizontalLayout->addWidget(ViewButton);
    horizontalLayout->addWidget(objectReset);
    horizontalLayout->addWidget(objectButton);
    gridLayout->addLayout(horizontalLayout, 1, 0);
    tabWidget->addTab(TabLayer, tr("Слои"));

    TabObject = new QWidget();
    TabObject->setObjectName(QStringLiteral("TabObject"));
    auto* gridLayout2 = new QGridLayout(TabObject);
    gridLayout2->setObjectName(QStringLiteral("gridLayout_2"));
    tableWidgetO = new QTableWidget(TabObject);
    tableWidgetO->setObjectName(QStringLiteral("tableWidgetO"));
    // Column 0 holds the class code with its check box, column 1 the class name.
    tableWidgetO->setColumnCount(2);
    tableWidgetO->setMinimumSize(90, 20);
    tableWidgetO->setFrameShape(QFrame::WinPanel);
    tableWidgetO->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidgetO->setShowGrid(false);
    gridLayout2->addWidget(tableWidgetO, 0, 0);
    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    ViewObjectButton = new QPushButton(tr("Применить"), TabObject);
    ViewObjectButton->setObjectName(QStringLiteral("ViewObjectButton"));
    ResetObjectButton = new QPushButton(tr("Сбросить"), TabObject);
    ResetObjectButton->setObjectName(QStringLiteral("ResetObjectButton"));
    horizontalLayout2->addWidget(ViewObjectButton);
    horizontalLayout2->addItem(new QSpacerItem(68, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout2->addWidget(ResetObjectButton);
    gridLayout2->addLayout(horizontalLayout2, 1, 0);
    tabWidget->addTab(TabObject, tr("Объекты"));

    // Connects the slots named on_<object>_<signal> by the object names set above. It must stay
    // after the widgets are named and placed under this dialog, and renaming an object or such a
    // slot breaks the connection.
    QMetaObject::connectSlotsByName(this);
}

// A prompter given through SetPrompter wins and is not owned here. Otherwise the dialog makes its
// own on first use and keeps it, hence the const_cast in a const method. Setting null again brings
// back the dialog's own.
TUserPrompter* DialogLayer::Prompter() const {
    if (prompter_) return prompter_;
    auto* self = const_cast<DialogLayer*>(this);
    if (!self->ownPrompter_) self->ownPrompter_ = std::make_unique<TLayerPrompter>(self);
    return self->ownPrompter_.get();
}

// ---------------------------------------------------------------------------------------
// Layer list and tree.

bool DialogLayer::InitLayers() {
    // The list, nodeItems_ and the tree are emptied together because they are matched by index.
    // Clearing the tree deletes its items, so pointers left in nodeItems_ would dangle.
    list_.Reset();
    nodeItems_.clear();
    treeWidgetLayer->clear();
    // The items are gone: a command needs a fresh click on the new tree.
    currentItem = nullptr;
    activeItem = nullptr;
    // The table cells go only while the layer tab is in front; with the object tab open its rows
    // survive the rebuild.
    if (tabWidget->currentWidget() == TabLayer) EmptyTableCells();
    // Without a map the dock is left empty. RemoveMapEntries relies on this after it sets map to
    // null.
    if (!map) return false;
    if (map->Type == kObjVectorMap || map->Type == kObjUserMap) {
        LoadClassNames(map);
    } else if (map->Type == kObjRegion) {
        auto* region = static_cast<CObjContainer*>(map);
        bool loaded = false;
        // The first sheet whose Load returns true supplies the names for the whole region. A
        // vector map with a store returns true even without a class file, so the search ends there
        // too. A null child ends it as well.
        for (int i = 0; i < region->Size() && !loaded; ++i) {
            if (!region->At(i)) break;
            loaded = LoadClassNames(region->At(i));
        }
    }
    list_.Init(map);
    SyncTree();
    return true;
}

// Lets the list add its nodes first; SyncTree then makes items for those past the end of
// nodeItems_.
bool DialogLayer::FillTree() {
    list_.FillTree();
    SyncTree();
    return true;
}

// Brings the tree up to date with the nodes but only ever adds items: it removes none, moves none
// and takes no highlight away. Whoever drops or reorders nodes, or changes the active one, must
// clear the tree and nodeItems_ first, as InitLayers does.
void DialogLayer::SyncTree() {
    const auto& labels = KindLabels();
    auto& nodes = list_.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TLayerNode& node = nodes[i];
        // With 3 items and 5 nodes, items are made for nodes 3 and 4, while the first three only
        // get new states.
        if (i >= nodeItems_.size()) {
            auto* item = new QTreeWidgetItem(treeWidgetLayer);
            item->setText(0, FromCp1251(node.text));
            item->setStatusTip(0, FromCp1251(node.tip));
            // The index stored here is how NodeOf gets from an item back to its node.
            item->setData(0, kNodeRole, int(i));
            nodeItems_.push_back(item);
        }
        QTreeWidgetItem* item = nodeItems_[i];
        // Setting a state from code does not emit itemClicked, so slotItemChecked is not entered
        // again.
        item->setCheckState(0, StateOf(node.checked));
        if (node.active) {
            item->setBackground(0, QBrush(Qt::cyan));
            activeItem = item;
        }
        for (size_t k = 0; k < node.kinds.size(); ++k) {
            // Kind items are matched to node.kinds by position, and missing ones are appended in
            // that order. slotItemChecked relies on it when it passes a child's index as the kind.
            if (int(k) >= item->childCount()) {
                auto* child = new QTreeWidgetItem(item);
                child->setText(0, labels[size_t(node.kinds[k].label)]);
            }
            item->child(int(k))->setCheckState(0, StateOf(node.kinds[k].checked));
        }
    }
}

// A kind item carries no index of its own and answers with that of its parent layer. A null item
// or one without the data gives -1.
int DialogLayer::NodeOf(const QTreeWidgetItem* item) const {
    if (!item) return -1;
    const QTreeWidgetItem* top = item->parent() ? item->parent() : item;
    const QVariant v = top->data(0, kNodeRole);
    return v.isValid() ? v.toInt() : -1;
}

// Runs on a click anywhere on the item, by which time Qt has already switched the box if the click
// hit it. So it passes on the present state, not a toggle.
void DialogLayer::slotItemChecked(QTreeWidgetItem* item, int) {
    const int node = NodeOf(item);
    if (node < 0 || node >= int(list_.Nodes().size())) return;
    const bool checked = item->checkState(0) == Qt::Checked;
    // -1 stands for the layer item itself; a click on its second kind item gives 1.
    const int kind = item->parent() ? item->parent()->indexOfChild(item) : -1;
    // The list may change other nodes or kinds in answer to one click, so the whole tree is
    // synchronised and not just this item.
    list_.ItemClicked(node, kind, checked);
    SyncTree();
}

void DialogLayer::on_treeWidgetLayer_itemClicked(QTreeWidgetItem* item, int) {
    currentItem = item;
    // The text is kept apart from the pointer: commands set currentItem to null, but currentName
    // stays and addfromfileAct can fall back on it.
    currentName = item ? item->text(0) : QString();
}

// Hands the ticks over to the layers first, then asks for the redraw, so that the view sees the
// new state.
void DialogLayer::on_ViewButton_clicked() {
    list_.ApplyLayerVisibility();
    emit ViewPlane();
}

void DialogLayer::ApplyLayerVisibility(const QString& layerName, QTreeWidgetItem* item) {
    const int node = NodeOf(item);
    if (node < 0) return;
    const TLayerNode& n = list_.Nodes()[size_t(node)];
    // The caller may pass either the shown text or the stored name. A name that fits neither means
    // the item belongs to another layer, and nothing is changed.
    if (FromCp1251(n.text) != layerName && FromCp1251(n.name) != layerName) return;
    list_.ApplyLayerVisibility(n);
}

// The button alternates. The first press sets the flag, unticks everything and offers to set; the
// next one ticks everything and offers to reset. The ticks are applied by on_ViewButton_clicked.
void DialogLayer::on_objectReset_clicked() {
    layerResetState = !layerResetState;
    objectReset->setText(layerResetState ? tr("Установить") : tr("Сбросить"));
    list_.SetAllChecks(!layerResetState);
    SyncTree();
}

int DialogLayer::GetViewList(std::vector<std::string>& codes) { return list_.GetViewList(codes); }

void DialogLayer::SetViewList(std::vector<std::string> codes) { list_.SetViewList(codes); }

// The argument is compared by address with the listed map. If it is that map, the dock is emptied
// through InitLayers; otherwise just its entries leave the list.
void DialogLayer::RemoveMapEntries(const TObj* removed) {
    if (!removed) return;
    if (removed == map) {
        map = nullptr;
        InitLayers();
        return;
    }
    if (!list_.RemoveMapEntries(removed)) return;
    // The remaining nodes have moved to new indexes, so the old items no longer match them. All
    // are dropped and SyncTree makes them anew.
    treeWidgetLayer->clear();
    nodeItems_.clear();
    currentItem = nullptr;
    activeItem = nullptr;
    SyncTree();
}

// ---------------------------------------------------------------------------------------
// Object tab.

bool DialogLayer::LoadClassNames(TObj* node) { return classes_.Load(node); }

int DialogLayer::ParseUserClassFile(const QByteArray& bytes) { return classes_.ParseUserClassFile(bytes); }

// takeItem passes ownership to the caller, hence the delete. The rows themselves stay, with null
// cells, and loops over the table must allow for that.
void DialogLayer::EmptyTableCells() {
    for (int r = 0; r < tableWidgetO->rowCount(); ++r)
        for (int c = 0; c < tableWidgetO->columnCount(); ++c) delete tableWidgetO->takeItem(r, c);
}

// Writes the object classes of one layer from firstRow on and returns the row after the last one
// written. The result serves as the next firstRow: a layer with 3 classes started at 0 returns 3,
// and the next layer goes on from there. A layer without classes returns firstRow and leaves the
// table as it is.
int DialogLayer::FillObjectTable(const QString& layerName, int firstRow, Qt::CheckState layerState) {
    const std::vector<TObjectRow> rows =
        list_.ObjectRows(ToCp1251(layerName), layerState == Qt::Checked, classes_);
    int r = firstRow;
    for (const TObjectRow& row : rows) {
        // Sets the count exactly, so it also cuts off old rows: filling from 0 over a table of 10
        // rows shrinks it to 1 at the first step, then it grows again.
        tableWidgetO->setRowCount(r + 1);
        auto* code = new QTableWidgetItem(QString::fromStdString(row.code));
        code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        code->setCheckState(StateOf(row.checked));
        // The table can mix several layers, so each row remembers which one its class belongs to;
        // on_ViewObjectButton_clicked reads it back.
        code->setData(kLayerCodeRole, QString::fromStdString(row.layerCode));
        tableWidgetO->setItem(r, 0, code);
        auto* name = new QTableWidgetItem(row.name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        tableWidgetO->setItem(r, 1, name);
        ++r;
    }
    return r;
}

void DialogLayer::slotItemDoubleClicked(QTreeWidgetItem* item, int) {
    if (!item) return;
    if (item->parent()) {
        Prompter()->Message(TUserPrompter::Icon::Information, tr("Объекты"),
                            tr("Характер локализации не обрабатывается"));
        return;
    }
    // Starting at row 0 makes the result the number of classes, so 0 means the layer has none.
    const int rows = FillObjectTable(item->text(0), 0, item->checkState(0));
    if (rows != 0) {
        tabWidget->setCurrentWidget(TabObject);
        tableWidgetO->resizeColumnToContents(1);
    } else {
        Prompter()->Message(TUserPrompter::Icon::Information, tr("Объекты"), tr("Данный слой не имеет объектов"));
    }
}

void DialogLayer::on_objectButton_clicked() {
    int row = 0;
    for (int i = 0; i < treeWidgetLayer->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = treeWidgetLayer->topLevelItem(i);
        // Takes ticked layers only and passes over the one shown as "Подписи".
        if (item->checkState(0) != Qt::Checked || item->text(0) == tr("Подписи")) continue;
        row = FillObjectTable(item->text(0), row, Qt::Checked);
    }
    if (row > 0) {
        tableWidgetO->resizeColumnToContents(1);
        tabWidget->setCurrentWidget(TabObject);
    }
}

void DialogLayer::on_ViewObjectButton_clicked() {
    for (int r = 0; r < tableWidgetO->rowCount(); ++r) {
        const QTableWidgetItem* item = tableWidgetO->item(r, 0);
        // EmptyTableCells leaves rows without items.
        if (!item) continue;
        ApplyObjectVisibility(item->data(kLayerCodeRole).toString().toStdString(), item->text().toStdString(),
                              item->checkState() == Qt::Checked);
    }
    // Sent once after all rows, not once for each class.
    emit ViewObject();
}

void DialogLayer::ApplyObjectVisibility(const std::string& layerCode, const std::string& classCode, bool shown) {
    list_.ApplyObjectVisibility(layerCode, classCode, shown);
}

// Works like on_objectReset_clicked, but on the boxes of the table alone; the list hears of them
// through on_ViewObjectButton_clicked.
void DialogLayer::on_ResetObjectButton_clicked() {
    objectResetState = !objectResetState;
    ResetObjectButton->setText(objectResetState ? tr("Установить") : tr("Сбросить"));
    for (int r = 0; r < tableWidgetO->rowCount(); ++r)
        if (QTableWidgetItem* item = tableWidgetO->item(r, 0)) item->setCheckState(StateOf(!objectResetState));
}

// ---------------------------------------------------------------------------------------
// Layer commands.

void DialogLayer::on_treeWidgetLayer_customContextMenuRequested(QPoint pos) {
    // A right click on a row makes it the target of the menu, as a left click does.
    if (QTreeWidgetItem* item = treeWidgetLayer->itemAt(pos)) {
        treeWidgetLayer->setCurrentItem(item);
        on_treeWidgetLayer_itemClicked(item, 0);
    }
    // A click on empty space keeps the target chosen earlier; if there is none, no menu appears.
    if (!currentItem) return;
    QMenu menu(this);
    menu.addAction(tr("Удалить "), this, &DialogLayer::delAct);
    menu.addAction(tr("Вставить слой "), this, &DialogLayer::insert);
    menu.addAction(tr("Переместить вверх"), this, &DialogLayer::moveUpwardsAct);
    menu.addAction(tr("Переместить вниз"), this, &DialogLayer::moveDownwardsAct);
    menu.addAction(tr("Очистить "), this, &DialogLayer::clrAct);
    menu.addAction(tr("Активный "), this, &DialogLayer::activAct);
    menu.addAction(tr("Сохранить в файл "), this, &DialogLayer::savefileAct);
    menu.addAction(tr("Читать из файла "), this, &DialogLayer::addfromfileAct);
    // The position comes in the coordinates of the viewport, not of the tree widget, so the
    // viewport has to map it.
    menu.exec(treeWidgetLayer->viewport()->mapToGlobal(pos));
}

std::string DialogLayer::CurrentStoredName() const {
    // A layer item stands for its stored name (the shown text is simplified).
    for (size_t i = 0; i < nodeItems_.size(); ++i)
        if (nodeItems_[i] == currentItem) return list_.Nodes()[i].name;
    // Reached when currentItem is no layer item, for instance a kind item: the clicked text is
    // then encoded as it stands.
    return ToCp1251(currentName);
}

// Must be called before the planes are deleted or cleared, while the pointers it sends are still
// valid. No signal goes out when no plane has the name.
void DialogLayer::WritePlanesGoing(const std::string& name) {
    QVector<TObj*> planes;
    for (TPlane* plane : list_.PlanesNamed(name)) planes.append(plane);
    if (!planes.isEmpty()) emit PlanesGoing(planes);
}

void DialogLayer::delAct() {
    if (!currentItem) return;
    // The name is copied before currentItem is dropped, because the lookup needs the pointer. The
    // copy also outlives the rebuild of the nodes and serves the signal at the end.
    const std::string name = CurrentStoredName();
    // Dropped before the question, so even a refused deletion needs a fresh click before the next
    // command.
    currentItem = nullptr;
    if (!Prompter()->Ask(tr("Удаление"), tr("Удалять слой?"))) return;
    if (!list_.Items().empty()) {
        // Refused before anything goes: a map of the layer that takes no write says why.
        if (const int refused = list_.LayerWriteRefusal(name)) {
            Prompter()->Message(TUserPrompter::Icon::Critical, tr("ТЕРВАН"), GetErrorText(refused));
            return;
        }
        EmptyTableCells();
        // The order matters: receivers let go of the planes first, then DeleteLayer takes them
        // away.
        WritePlanesGoing(name);
        list_.DeleteLayer(name);
    }
    // The tree is rebuilt before the signals, so a receiver that looks at the dock finds the layer
    // list as it now stands.
    InitLayers();
    emit ViewPlane();
    emit DeletePlaneNetwork(FromCp1251(name));
}

void DialogLayer::clrAct() {
    if (!currentItem) return;
    const std::string name = CurrentStoredName();
    currentItem = nullptr;
    if (!Prompter()->Ask(tr("Очистка"), tr("Очистить слой?"))) return;
    // Sent after the user has agreed and before ClearLayer, so the windows release the objects
    // while these still exist.
    WritePlanesGoing(name);
    list_.ClearLayer(name);
    InitLayers();
    emit ViewPlane();
    emit ClearPlaneNetwork(FromCp1251(name));
}

void DialogLayer::activAct() {
    if (!currentItem) return;
    const std::string name = CurrentStoredName();
    const int active = list_.ActiveNode();
    // The name of the active layer before the change, or an empty string if no layer is active.
    const std::string old = active >= 0 ? list_.Nodes()[size_t(active)].name : std::string();
    currentItem = nullptr;
    list_.ToggleActive(name, old);
    // A full rebuild is needed here, since SyncTree alone would leave the old active item
    // coloured.
    InitLayers();
}

void DialogLayer::moveUpwardsAct() {
    if (!currentItem) return;
    const std::string name = CurrentStoredName();
    currentItem = nullptr;
    // False moves the layer up, true in moveDownwardsAct moves it down. The rebuild then puts the
    // items in the new order.
    list_.MoveLayer(name, false);
    InitLayers();
}

void DialogLayer::moveDownwardsAct() {
    if (!currentItem) return;
    const std::string name = CurrentStoredName();
    currentItem = nullptr;
    list_.MoveLayer(name, true);
    InitLayers();
}

void DialogLayer::insert() {}

void DialogLayer::addfromBufAct() {}

// ---------------------------------------------------------------------------------------
// Exchange with user-map files.

void DialogLayer::addfromfileAct() {
    if (!map) return;
    // This command also works without a current item: the name last clicked is used then, encoded
    // for the list.
    const std::string name = currentItem ? CurrentStoredName() : ToCp1251(currentName);
    TLayerExchange exchange(Prompter());
    // The exchange knows no signals of the dialog; the two lambdas pass its calls on as ViewPlane
    // and LoadObjectPlaneNetwork.
    exchange.beforeResult = [this] { emit ViewPlane(); };
    exchange.ReadLayer(map, name, [this](TObj* obj) { emit LoadObjectPlaneNetwork(obj); });
}

void DialogLayer::savefileAct() {
    if (!currentItem) return;
    const std::string name = CurrentStoredName();
    currentItem = nullptr;
    TPlane* plane = nullptr;
    // Entries without a plane are passed over. If several entries carry the name, the last one is
    // saved.
    for (const TLayerItem& e : list_.Items())
        if (e.plane && e.name == name) plane = e.plane;
    if (!plane || !map) return;
    TLayerExchange exchange(Prompter());
    exchange.SaveLayer(map, plane);
}

int DialogLayer::WriteGroupObjOfFile(TVObj* p_obj, double*, int* idoobj, FILE* fs, FILE* fm, FILE* fh) {
    TLayerExchange::WriteGroup(p_obj, idoobj, fs, fm, fh);
    return 1;
}

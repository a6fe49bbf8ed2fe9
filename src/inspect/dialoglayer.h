#pragma once
// The layers dock "Слои карты": the layers of the active map of a map window as a tree
// with check boxes (a layer item per layer name, a kind item per kind of object it
// holds), the layer commands of its context menu and the object tab, a table of the
// object classes of a layer. The rules live in TLayerList, TLayerClassNames and
// TLayerExchange; this widget shows them and talks back only through its signals.

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "inspect/layerclasses.h"
#include "model/tobj.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "inspect/layerlist.h"

class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TUserPrompter;

class DialogLayer : public QDialog {
    Q_OBJECT

public:
    explicit DialogLayer(QWidget* parent = nullptr);
    ~DialogLayer() override;

    // Rebuilds the list from `map` and fills the tree; false without a map.
    bool InitLayers();
    // Adds the list's entries to the tree; always true.
    bool FillTree();
    // The codes of the shown planes and objects, appended, sorted and unique; the size.
    int GetViewList(std::vector<std::string>& codes);
    // Visible bytes by the listed codes; the caller follows with FillTree.
    void SetViewList(std::vector<std::string> codes);
    // Forgets every entry of a map that is being removed from its window (a sheet, a
    // user map or a region); the dock forgets the map itself when it is that map.
    void RemoveMapEntries(const TObj* removed);

    bool LoadClassNames(TObj* node);
    int ParseUserClassFile(const QByteArray& bytes);
    int FillObjectTable(const QString& layerName, int firstRow, Qt::CheckState layerState);
    void ApplyLayerVisibility(const QString& layerName, QTreeWidgetItem* item);
    void ApplyObjectVisibility(const std::string& layerCode, const std::string& classCode, bool shown);

    // Questions and boxes go through this (the dock's own Qt boxes unless set).
    void SetPrompter(TUserPrompter* prompter) { prompter_ = prompter; }
    TUserPrompter* Prompter() const;

    TLayerList& List() { return list_; }
    QTreeWidget* Tree() const { return treeWidgetLayer; }
    QTableWidget* Table() const { return tableWidgetO; }
    QTabWidget* Tabs() const { return tabWidget; }

    // The map whose layers are listed; callers set it before InitLayers.
    TObj* map = nullptr;
    QTreeWidgetItem* activeItem = nullptr;
    QTreeWidgetItem* currentItem = nullptr;
    QString currentName;
    QStringList& classCodes;
    QStringList& classNames;
    bool layerResetState = false;
    bool objectResetState = false;

signals:
    void ViewPlane();
    void ViewObject();
    void InsertPlaneNetwork(TPlane* plane);
    void ClearPlaneNetwork(QString name);
    void DeletePlaneNetwork(QString name);
    void LoadPlaneNetwork(TPlane* plane);
    void LoadObjectPlaneNetwork(TObj* obj);
    // Before the planes of a layer are deleted or cleared: the map windows drop what
    // they hold of them (selection, found list, edit lists).
    void PlanesGoing(QVector<TObj*> planes);

public slots:
    void slotItemDoubleClicked(QTreeWidgetItem* item, int column);
    void slotItemChecked(QTreeWidgetItem* item, int column);
    void on_treeWidgetLayer_itemClicked(QTreeWidgetItem* item, int column);
    void on_treeWidgetLayer_customContextMenuRequested(QPoint pos);
    void on_ViewObjectButton_clicked();
    void on_objectButton_clicked();
    void on_ViewButton_clicked();
    void on_objectReset_clicked();
    void on_ResetObjectButton_clicked();
    void clrAct();
    void delAct();
    void activAct();
    void moveUpwardsAct();
    void moveDownwardsAct();
    void savefileAct();
    void insert();
    void addfromfileAct();
    void addfromBufAct();
    int WriteGroupObjOfFile(TVObj* p_obj, double* metr, int* idoobj, FILE* fs, FILE* fm, FILE* fh);

private:
    void BuildForm();
    // The tree from the list's nodes: items made for new nodes, states set for all.
    void SyncTree();
    // The list's node of a layer item, or -1; the kind index of a kind item.
    int NodeOf(const QTreeWidgetItem* item) const;
    // The stored layer name of the current command's target (currentName encoded).
    std::string CurrentStoredName() const;
    void EmptyTableCells();
    void WritePlanesGoing(const std::string& name);

    TLayerList list_;
    TLayerClassNames classes_;
    std::vector<QTreeWidgetItem*> nodeItems_;  // parallel to the list's nodes
    TUserPrompter* prompter_ = nullptr;
    std::unique_ptr<TUserPrompter> ownPrompter_;

    QHBoxLayout* hboxLayout = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* TabLayer = nullptr;
    QWidget* TabObject = nullptr;
    QTreeWidget* treeWidgetLayer = nullptr;
    QTableWidget* tableWidgetO = nullptr;
    QPushButton* ViewButton = nullptr;
    QPushButton* objectReset = nullptr;
    QPushButton* objectButton = nullptr;
    QPushButton* ViewObjectButton = nullptr;
    QPushButton* ResetObjectButton = nullptr;
};

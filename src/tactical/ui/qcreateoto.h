#pragma once
// The tactical object dialog, the widget of the dock "Спецобстановка": the user picks a
// layer of the tactical classifier, an object of it (shown with a preview of its sign),
// the drawing method and optionally a label; every request completes the one TObjInfo
// the dialog owns and sends it with ReturnObjInfo. The rules live in TTacticalCatalog
// and otorequest.h; this class shows them and turns clicks into requests.

#include <QDialog>
#include <QSize>
#include <QTextCharFormat>

#include <memory>

#include "model/tsignstyle.h"
#include "tactical/tacticalcatalog.h"

namespace Ui {
class QCreateOTOClass;
}
class QAbstractItemView;
class QStandardItemModel;
class QModelIndex;
class TMap;
class TObjInfo;
class TResFStore;
class TTextEdit;

class QCreateOTO : public QDialog {
    Q_OBJECT
public:
    explicit QCreateOTO(QWidget* parent = nullptr);
    ~QCreateOTO() override;

    // Fills the dialog from the tactical classifier of the store for a user map: 1, -1
    // without a store (nothing else changes), -3 without a palette (the classifier name
    // and the scale written, the lists as they were).
    int Init(TResFStore* store, TMap* userMap);
    // Whether "Повторять  семантику" is checked.
    bool IsSemRepeat() const;

    int LoadLayers() { return catalog_.LoadLayers(); }
    int LoadObjectTable() { return catalog_.LoadObjectTable(); }
    int LoadPalette() { return catalog_.LoadPalette(); }
    const char* GetLibrary(int kind, int& count) const { return catalog_.GetLibrary(kind, count); }
    QStandardItemModel* BuildObjectTableModel(int layerRow);
    QStandardItemModel* BuildObjectIconModel(int layerRow);
    bool DrawSignPreview(QImage& image, TSignStyle style, const TPaletteRef& palette, double factor) const {
        return catalog_.DrawSignPreview(image, style, palette, factor);
    }
    // Shows the objects of a layer row (-1: the current row of the layer table) in the
    // list view ("Таблица" checked) or the table view.
    void ShowLayerObjects(int row);
    // The search over every layer's objects by the code or name flag.
    void FilterObjects();

    // Called by a map window, while the request is being sent, when it cannot enter the
    // chosen sign: the dock then stays open for another choice.
    void RefuseRequest() { requestRefused_ = true; }

    const TObjInfo& ObjInfo() const { return *objInfo; }
    const TTacticalCatalog& Catalog() const { return catalog_; }
    QStandardItemModel* ShownModel() const { return shownModel_; }
    QStandardItemModel* LayerModel() const { return layerModel_; }
    QSize PreviewSize() const { return previewSize; }
    int LabelColor() const { return labelColor; }
    TTextEdit* TextEditor() const { return textEditor_; }

signals:
    void ReturnObjInfo(const TObjInfo* info);
    void MinCloseDlgOto();

public slots:
    void on_Button_OK_clicked();
    void on_Button_OK_Podp_clicked();
    void on_Button_Text_clicked();
    void on_listView_Obj_clicked(const QModelIndex& index);
    void on_tableView_Obj_clicked(const QModelIndex& index);
    void on_listView_Obj_doubleClicked(const QModelIndex& index);
    void on_tablePlane_clicked(const QModelIndex& index);
    void on_radioButtonSpis_toggled(bool checked);
    void on_comboBox_sposob_currentIndexChanged(int index);
    void on_comboBox_podp_currentIndexChanged(int index);
    void LineEditNameClick();
    void LineEditKodeClick();
    void GetParamFont(QTextCharFormat format, QString text);

private:
    void InsertLayerRow(const QString& name, int count);
    void ChooseObject(const QModelIndex& index);
    // The view the radio buttons choose: the icon list or the table.
    QAbstractItemView* ShownView() const;
    // The shown model in the view the radio buttons choose, its first item current.
    void ShowModel();
    // The label fields of objInfo from labelFormat, labelColor and labelText.
    void WriteLabelFields();
    void SetShownModel(QStandardItemModel* model);

    std::unique_ptr<Ui::QCreateOTOClass> form_;
    Ui::QCreateOTOClass& ui;
    std::unique_ptr<TObjInfo> objInfo;
    TTacticalCatalog catalog_;
    QStandardItemModel* layerModel_ = nullptr;
    QStandardItemModel* shownModel_ = nullptr;
    QStandardItemModel* searchModel_ = nullptr;
    int sposobIndex = 0;
    int placementIndex = 0;
    QSize previewSize{-1, -1};
    QString labelText;
    QTextCharFormat labelFormat;
    int labelColor = 0;
    int heightFactor = 1;
    QString codeFind;
    QString nameFind;
    bool codeSearch = false;
    bool nameSearch = false;
    TTextEdit* textEditor_ = nullptr;
    int tableColumnUnit_ = 0;  // a tenth of the object table view's width
    bool requestRefused_ = false;
};

/*
 * Runs the dialog where a user picks a tactical sign or types a free label, and hands the choice
 * on as one TObjInfo. Init comes first: it gives the catalogue its store and fills the layer model
 * and a search model that spans the layers. Choosing a layer or running a search then puts objects
 * into shownModel_, which either the icon list or the table displays. The placing buttons complete
 * objInfo from the current item and the form fields and emit ReturnObjInfo with a pointer to it,
 * so receivers read the dialog's own record.
 */
#include "tactical/ui/qcreateoto.h"

#include <QStandardItemModel>

#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tobjinfo.h"
#include "model/tresfstore.h"
#include "tactical/otorequest.h"
#include "documents/ttextedit.h"
#include "ui_qcreateoto.h"

// ui is a reference into *form_, so form_ has to be declared before ui in the class; members are
// initialised in declaration order, not in the order written here.
QCreateOTO::QCreateOTO(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::QCreateOTOClass>()), ui(*form_), objInfo(std::make_unique<TObjInfo>()) {
    // Registering the pointer type lets ReturnObjInfo cross a queued connection. Only the pointer
    // would be queued, so the receiver would see objInfo as it stands by then.
    qRegisterMetaType<const TObjInfo*>("const TObjInfo*");
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint);
    ui.comboBox_sposob->addItems(SposobItems());
    ui.comboBox_podp->addItems(LabelPlacementItems());
    ui.comboBox_sposob->setCurrentIndex(0);
    ui.comboBox_podp->setCurrentIndex(0);
    // A combo box emits no change signal when it is set to the index it already has, so the fields
    // that mirror the two boxes are set directly.
    sposobIndex = 0;
    placementIndex = 0;
    labelColor = 0;
}

// Defined here because unique_ptr can delete the form and the TObjInfo only where both types are
// complete.
QCreateOTO::~QCreateOTO() = default;

bool QCreateOTO::IsSemRepeat() const { return ui.checkBox_Sem->isChecked(); }

// Returns 1 when the dialog is filled, -1 without a store and -3 when the palette does not load.
// Both failures leave before any model is replaced, so the views keep what they showed. It may run
// again: the models of the earlier run are swapped out and deleted.
int QCreateOTO::Init(TResFStore* store, TMap* userMap) {
    catalog_.SetStore(store);
    if (store == nullptr) return -1;

    labelText.clear();
    previewSize = QSize(42, 42);
    heightFactor = 1;
    labelFormat = QTextCharFormat();
    labelFormat.setFont(QFont(QStringLiteral("Arial"), 18));
    // An editor from an earlier run was built with the old format and text; dropping it makes
    // on_Button_Text_clicked build a new one from the values reset above.
    if (textEditor_ != nullptr) {
        textEditor_->hide();
        textEditor_->deleteLater();
        textEditor_ = nullptr;
    }

    ui.lineEdit_klass->setText(QStringLiteral("obj_qor.txt"));
    codeSearch = nameSearch = false;
    ui.lineEdit_base_scale->setInputMask(QStringLiteral("0:0000000"));
    // The mask has room for seven digits after the colon: a scale of 200000 shows as 1:200000, and
    // no user map gives 1:0.
    ui.lineEdit_base_scale->setText(QStringLiteral("1:") + QString::number(userMap ? userMap->Scale : 0));

    if (catalog_.LoadPalette() == 0) return -3;
    // The store keeps every resource it ever lent (load threads may hold them), so the
    // tactical sets are not dropped and read again: what is missing is loaded.
    store->LoadOtoLibs();
    store->LoadOtoTexts();

    ui.lineEdit_plane_cou->setText(QString::number(catalog_.LoadLayers()));
    ui.lineEdit_obj_cou->setText(QString::number(catalog_.LoadObjectTable()));

    auto* layers = new QStandardItemModel(0, 2, this);
    layers->setHorizontalHeaderLabels({tr("Название"), tr("Количество")});
    auto* search = new QStandardItemModel(0, 1, this);
    search->setHorizontalHeaderLabels({tr("Название"), tr("Количество")});
    QStandardItemModel* oldLayers = layerModel_;
    QStandardItemModel* oldSearch = searchModel_;
    // The members switch to the new models before the loop, because InsertLayerRow appends to
    // layerModel_. The old ones are deleted only after tablePlane has its new model.
    layerModel_ = layers;
    searchModel_ = search;
    for (int i = 0; i < int(catalog_.Layers().size()); ++i) {
        const TTacticalLayer& l = catalog_.Layers()[std::size_t(i)];
        // The end of a layer is one past its last object: first 10 and end 14 make 4 objects.
        InsertLayerRow(l.name, l.end - l.first);
        for (QStandardItem* item : catalog_.IconItems(i, previewSize)) searchModel_->appendRow(item);
    }

    ui.tablePlane->setModel(layerModel_);
    ui.tablePlane->setColumnWidth(0, int(0.8 * ui.tablePlane->width()));
    delete oldLayers;
    delete oldSearch;
    // One tenth of the table width, measured only here. ShowModel shares it out as 1, 6 and 3
    // units, so a width of 500 gives columns of 50, 300 and 150.
    tableColumnUnit_ = int(0.1 * ui.tableView_Obj->width());
    ui.listView_Obj->setGridSize(previewSize);

    SetShownModel(nullptr);
    ui.Button_OK_Podp->setEnabled(false);
    if (layerModel_->rowCount() > 0) ui.tablePlane->selectRow(0);
    // selectRow does not emit clicked, so the objects of the first layer are requested directly.
    ShowLayerObjects(0);

    ui.lineEdit_cou_har->setText(QString::number(catalog_.ObjectsWithPossible()));
    return 1;
}

void QCreateOTO::InsertLayerRow(const QString& name, int count) {
    auto* nameItem = new QStandardItem(name);
    nameItem->setToolTip(name);
    auto* countItem = new QStandardItem(QString::number(count));
    layerModel_->appendRow({nameItem, countItem});
}

QStandardItemModel* QCreateOTO::BuildObjectTableModel(int layerRow) {
    // The dialog becomes the parent, so a model that SetShownModel has not yet deleted is freed
    // with the dialog.
    QStandardItemModel* m = catalog_.BuildObjectTableModel(layerRow, previewSize, codeFind, nameFind);
    m->setParent(this);
    return m;
}

QStandardItemModel* QCreateOTO::BuildObjectIconModel(int layerRow) {
    QStandardItemModel* m = catalog_.BuildObjectIconModel(layerRow, previewSize, codeFind, nameFind);
    m->setParent(this);
    return m;
}

// Takes over the model and deletes the previous one, so a pointer to the old model or its items
// must not be kept across this call. The equality test keeps the model in use from being deleted.
void QCreateOTO::SetShownModel(QStandardItemModel* model) {
    if (model == shownModel_) return;
    QStandardItemModel* old = shownModel_;
    shownModel_ = model;
    // The views let go of a model when it is destroyed.
    delete old;
}

QAbstractItemView* QCreateOTO::ShownView() const {
    if (ui.radioButtonSpis->isChecked()) return ui.listView_Obj;
    return ui.tableView_Obj;
}

// Makes the first row current in the visible view, which gives on_Button_OK_clicked a sign even
// when nothing was clicked. objInfo is not touched here.
void QCreateOTO::ShowModel() {
    if (shownModel_ == nullptr) return;
    if (ui.radioButtonSpis->isChecked()) {
        ui.tableView_Obj->hide();
        ui.listView_Obj->show();
        ui.listView_Obj->setModel(shownModel_);
        if (shownModel_->rowCount() > 0) ui.listView_Obj->setCurrentIndex(shownModel_->index(0, 0));
    } else {
        ui.listView_Obj->hide();
        ui.tableView_Obj->show();
        ui.tableView_Obj->setModel(shownModel_);
        // A new model resets the header, so the widths go with every model shown.
        const int d = tableColumnUnit_;
        ui.tableView_Obj->setColumnWidth(0, d);
        ui.tableView_Obj->setColumnWidth(1, 6 * d);
        ui.tableView_Obj->setColumnWidth(2, 3 * d);
        if (shownModel_->rowCount() > 0) ui.tableView_Obj->selectRow(0);
    }
}

// A negative row means the layer current in tablePlane; the view switch passes -1 to rebuild the
// same layer. The radio button decides the kind of model here and the view in ShowModel, so the
// two agree.
void QCreateOTO::ShowLayerObjects(int row) {
    if (layerModel_ == nullptr) return;
    if (row < 0) row = ui.tablePlane->currentIndex().row();
    SetShownModel(ui.radioButtonSpis->isChecked() ? BuildObjectIconModel(row) : BuildObjectTableModel(row));
    ShowModel();
    codeSearch = nameSearch = false;
    ui.lineEdit_Kode->setText(codeFind);
    ui.lineEdit_Name->setText(nameFind);
}

// Both search flags are cleared after a run, so a search by code and one by name do not combine;
// each line edit handler raises just its own flag.
void QCreateOTO::FilterObjects() {
    if (shownModel_ == nullptr || searchModel_ == nullptr) return;
    TTacticalCatalog::FilterObjects(*searchModel_, *shownModel_, codeSearch, codeFind, nameSearch, nameFind);
    ShowModel();
    codeSearch = nameSearch = false;
    ui.lineEdit_Kode->setText(codeFind);
    ui.lineEdit_Name->setText(nameFind);
}

void QCreateOTO::LineEditKodeClick() {
    codeSearch = true;
    codeFind = ui.lineEdit_Kode->text();
    FilterObjects();
}

void QCreateOTO::LineEditNameClick() {
    nameSearch = true;
    nameFind = ui.lineEdit_Name->text();
    FilterObjects();
}

void QCreateOTO::ChooseObject(const QModelIndex& index) {
    if (shownModel_ == nullptr || !index.isValid()) return;
    // The sign's data sits on the item in column 0, so a click in any column of the table finds
    // it.
    const QStandardItem* item = shownModel_->item(index.row(), 0);
    if (item == nullptr) return;
    TTacticalCatalog::SetObjInfoFromItem(*objInfo, *item);
    // The sign chosen is the one the list highlights, which "Нанести знак" places.
    QAbstractItemView* view = ShownView();
    if (view->model() == shownModel_ && view->currentIndex() != index) view->setCurrentIndex(index);
    // Each newly chosen sign starts again from the first placing method; a double click therefore
    // places with that method.
    ui.comboBox_sposob->setCurrentIndex(0);
    sposobIndex = 0;
    ui.lineEdit_Kode->setText(item->data(kRoleCode).toString());
    ui.lineEdit_Name->setText(item->data(kRoleName).toString());
}

void QCreateOTO::on_listView_Obj_clicked(const QModelIndex& index) { ChooseObject(index); }
void QCreateOTO::on_tableView_Obj_clicked(const QModelIndex& index) { ChooseObject(index); }

void QCreateOTO::on_listView_Obj_doubleClicked(const QModelIndex& index) {
    if (shownModel_ == nullptr) return;
    ChooseObject(index);
    on_Button_OK_clicked();
}

void QCreateOTO::on_tablePlane_clicked(const QModelIndex& index) { ShowLayerObjects(index.row()); }

// The toggled value is not needed, since ShowLayerObjects reads the button itself.
void QCreateOTO::on_radioButtonSpis_toggled(bool) { ShowLayerObjects(-1); }

void QCreateOTO::on_comboBox_sposob_currentIndexChanged(int index) { sposobIndex = index; }

void QCreateOTO::on_comboBox_podp_currentIndexChanged(int index) {
    placementIndex = index;
    if (index == kLabelFree) {
        labelText = ui.lineEdit_text->text();
        // With a free label and no text yet, the buttons stay as they are, which is why
        // on_Button_OK_clicked handles a free label too.
        if (!labelText.isEmpty()) {
            ui.Button_OK->setEnabled(false);
            ui.Button_OK_Podp->setEnabled(true);
        }
        return;
    }
    ui.Button_OK->setEnabled(true);
    ui.Button_OK_Podp->setEnabled(false);
}

void QCreateOTO::WriteLabelFields() {
    TLabelFont font;
    const QStringList families = labelFormat.fontFamilies().toStringList();
    // A format may carry no family list; the family of its resolved font is used then.
    font.family = families.isEmpty() ? labelFormat.font().family() : families.first();
    font.weight = LegacyWeight(labelFormat.fontWeight());
    font.italic = labelFormat.fontItalic();
    font.pointSize = labelFormat.fontPointSize();
    SetLabelFields(*objInfo, font, heightFactor, labelColor, labelText);
}

void QCreateOTO::on_Button_OK_clicked() {
    if (placementIndex == kLabelFree) {
        labelText = ui.lineEdit_text->text();
        if (labelText.isEmpty()) return;
        objInfo->num = 0;
        // Shape 5 is the label: MapChild::slotSpecSituationPoint tests it before the method and
        // asks for two points.
        objInfo->typesh = 5;
        objInfo->oper = 1;
        WriteLabelFields();
        objInfo->box = 0;
        emit ReturnObjInfo(objInfo.get());
        return;
    }
    if (placementIndex == kLabelNone)
        labelText.clear();
    else
        labelText = ui.lineEdit_text->text();
    // The sign placed is the one the list shows as current: the dock opens with a layer's
    // first sign highlighted, and a layer chosen afterwards highlights its own first
    // sign, so the request is filled from that item, not from the sign clicked last.
    const QModelIndex current = ShownView()->currentIndex();
    if (shownModel_ != nullptr && current.isValid())
        if (const QStandardItem* item = shownModel_->item(current.row(), 0))
            TTacticalCatalog::SetObjInfoFromItem(*objInfo, *item);
    // The form's method, scaling and name are written after the item's fields, so the user's
    // choices win over those of the catalogue.
    objInfo->oper = uint8_t(SposobCode(sposobIndex));
    objInfo->scalable = ui.checkBox_scale->isChecked() ? 1 : 0;
    if (!labelText.isEmpty()) WriteLabelFields();
    // For library 11 the frame is read from the library resource by sign number; for other
    // libraries it stays as already set.
    if (objInfo->lib == 11) SignFrameFromLibrary(catalog_.LibraryResource(11), objInfo->num, objInfo->frame);
    objInfo->name = ToCp1251(ui.lineEdit_Name->text());
    // Cleared before the emit because a directly connected receiver runs inside it and may refuse
    // the request; the dialog then stays open for another choice.
    requestRefused_ = false;
    emit ReturnObjInfo(objInfo.get());
    if (!requestRefused_) emit MinCloseDlgOto();
}

void QCreateOTO::on_Button_OK_Podp_clicked() {
    if (placementIndex != kLabelFree) return;
    objInfo->num = 0;
    objInfo->typesh = 5;
    objInfo->oper = 1;
    labelText = ui.lineEdit_text->text();
    WriteLabelFields();
    objInfo->box = 0;
    emit ReturnObjInfo(objInfo.get());
    emit MinCloseDlgOto();
}

void QCreateOTO::on_Button_Text_clicked() {
    if (textEditor_ == nullptr) {
        // The editor takes HTML: the plain label is escaped so that it shows as typed.
        textEditor_ = new TTextEdit(labelFormat, labelText.toHtmlEscaped(), this);
        textEditor_->resize(550, 150);
        connect(textEditor_, &TTextEdit::SetParamFontP, this, &QCreateOTO::GetParamFont);
    }
    textEditor_->show();
}

void QCreateOTO::GetParamFont(QTextCharFormat format, QString text) {
    labelFormat = format;
    labelColor = LabelColorFromRgb(format.foreground().color(), labelColor);
    labelText = text;
    if (textEditor_ != nullptr) textEditor_->hide();
    // The text must reach the line edit, because the placing buttons read labelText from there
    // again.
    ui.lineEdit_text->setText(text);
    show();
}

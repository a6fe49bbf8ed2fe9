/*
 * Shows the settings of one shapefile layer and carries the user's choices into the shared
 * converter. SetLayer must run after layerPath is set and before the dialog is shown: it has the
 * converter read the layer, then fills the lists from it. While the dialog is open, pairings of
 * attributes with characteristics live only in the texts of the attribute rows. on_accept turns
 * those texts into field codes, and the height and chosen code go to the converter with them.
 */
#include "import/shape/widgets/shp_settings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "import/shape/shp_f20s.h"
#include "model/tuserprompter.h"

shp_settings::shp_settings(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Настройки"));
    auto* layout = new QVBoxLayout(this);
    textEdit = new QTextEdit(this);
    textEdit->setObjectName("textEdit");
    textEdit->setReadOnly(true);
    textEdit->setMaximumHeight(40);
    listWidget = new QListWidget(this);
    listWidget->setObjectName("listWidget");
    label = new QLabel(QStringLiteral("Тип проекции шейпфайла"), this);
    label->setObjectName("label");
    comboBox = new QComboBox(this);
    comboBox->setObjectName("comboBox");
    label_5 = new QLabel(QStringLiteral("Максимальная высота (м)"), this);
    label_5->setObjectName("label_5");
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName("lineEdit");

    groupBox = new QGroupBox(QStringLiteral("Идентификация атрибутов"), this);
    groupBox->setObjectName("groupBox");
    auto* group = new QHBoxLayout(groupBox);
    // The three column layouts are made without a parent; the addLayout calls below hand them to
    // the group's layout, which then owns them.
    auto* left = new QVBoxLayout;
    label_3 = new QLabel(QStringLiteral("    Атрибуты шейпфайла"), groupBox);
    label_3->setObjectName("label_3");
    listWidget_2 = new QListWidget(groupBox);
    listWidget_2->setObjectName("listWidget_2");
    left->addWidget(label_3);
    left->addWidget(listWidget_2);
    auto* right = new QVBoxLayout;
    label_4 = new QLabel(QStringLiteral("    Характеристики формата F20S"), groupBox);
    label_4->setObjectName("label_4");
    listWidget_3 = new QListWidget(groupBox);
    listWidget_3->setObjectName("listWidget_3");
    right->addWidget(label_4);
    right->addWidget(listWidget_3);
    auto* middle = new QVBoxLayout;
    pushButton_3 = new QPushButton(QStringLiteral("Идентифицировать атрибут"), groupBox);
    pushButton_3->setObjectName("pushButton_3");
    pushButton_4 = new QPushButton(QStringLiteral("Отменить идентификацию "), groupBox);
    pushButton_4->setObjectName("pushButton_4");
    middle->addStretch();
    middle->addWidget(pushButton_3);
    middle->addWidget(pushButton_4);
    middle->addStretch();
    group->addLayout(left);
    group->addLayout(middle);
    group->addLayout(right);

    auto* buttons = new QHBoxLayout;
    pushButton = new QPushButton(QStringLiteral("Принять"), this);
    pushButton->setObjectName("pushButton");
    pushButton_2 = new QPushButton(QStringLiteral("Выход"), this);
    pushButton_2->setObjectName("pushButton_2");
    buttons->addStretch();
    buttons->addWidget(pushButton);
    buttons->addWidget(pushButton_2);

    layout->addWidget(textEdit);
    layout->addWidget(listWidget);
    layout->addWidget(label);
    layout->addWidget(comboBox);
    layout->addWidget(label_5);
    layout->addWidget(lineEdit);
    layout->addWidget(groupBox);
    layout->addLayout(buttons);

    // The slots are connected by hand. Some of their names also fit Qt's on_object_signal pattern,
    // so adding connectSlotsByName here would make those slots run twice per click.
    connect(pushButton, &QPushButton::clicked, this, &shp_settings::on_accept);
    connect(pushButton_2, &QPushButton::clicked, this, &shp_settings::on_pushButton_2_clicked);
    connect(pushButton_3, &QPushButton::clicked, this, &shp_settings::on_pushButton_3_clicked);
    connect(pushButton_4, &QPushButton::clicked, this, &shp_settings::on_pushButton_4_clicked);
}

// Binds the dialog to the converter and fills it for layerPath. A nonzero result of
// PrepareLayerSettings is passed straight back with the widgets still unfilled, so the caller must
// not show the dialog then.
int shp_settings::SetLayer(shp_f20s* converter) {
    converter_ = converter;
    QStringList codes;
    QString kind;
    const int r = converter_->PrepareLayerSettings(layerPath, codes, kind);
    if (r != 0) return r;
    // The text is set as HTML, so it is escaped first; a path with & or < in it would otherwise be
    // read as markup.
    textEdit->setHtml((kind + tr("объекты слоя ") + layerPath + tr(" соответствуют объектам формата F20S "))
                          .toHtmlEscaped());
    listWidget->clear();
    listWidget->addItems(codes);
    // The user's fields, each row knowing its field; a system field ("_NullFlags") is
    // none of them and is not offered.
    listWidget_2->clear();
    // The loop is bounded by both the field count and the list of names, so a shorter name list is
    // not read past its end.
    for (int i = 0; i < converter_->dbfFieldCount && i < converter_->dbfFieldNames.size(); ++i) {
        if (shp_f20s::KindOf(converter_->dbfFields[std::size_t(i)]) == shp_f20s::FieldKind::kSystem) continue;
        auto* row = new QListWidgetItem(converter_->dbfFieldNames[i], listWidget_2);
        // Skipped fields make row and field numbers differ: if field 0 is a system field, row 0
        // stands for field 1. The stored index lets on_accept find the right field.
        row->setData(Qt::UserRole, i);
    }
    listWidget_3->clear();
    // Blank pieces are dropped and the others trimmed, so "A / B//" gives the two rows "A" and
    // "B".
    for (const QString& piece : converter_->attrTable.split('/', Qt::SkipEmptyParts)) {
        const QString item = piece.trimmed();
        if (!item.isEmpty()) listWidget_3->addItem(item);
    }
    // With no attribute to pair, the characteristics cannot be selected.
    listWidget_3->setEnabled(listWidget_2->count() > 0);
    label->hide();
    comboBox->hide();
    return 0;
}

// Messages go through the converter's prompter; before SetLayer, or without a prompter, the text
// is dropped.
void shp_settings::Tell(const QString& text) {
    if (converter_ != nullptr && converter_->Prompter() != nullptr)
        converter_->Prompter()->Message(TUserPrompter::Icon::Information, QStringLiteral("shp_f20s"), text);
}

void shp_settings::on_pushButton_3_clicked() {
    QListWidgetItem* characteristic = listWidget_3->currentItem();
    QListWidgetItem* attribute = listWidget_2->currentItem();
    if (characteristic == nullptr) {
        Tell(tr("Укажите характеристику формата F20S"));
        return;
    }
    if (attribute == nullptr) {
        Tell(tr("Укажите атрибут шейпфайла"));
        return;
    }
    // Only the row's text changes here. The converter's field gets its code when on_accept parses
    // that text.
    attribute->setText(shp_f20s::IdentifyAttribute(attribute->text(), characteristic->text()));
}

void shp_settings::on_pushButton_4_clicked() {
    QListWidgetItem* attribute = listWidget_2->currentItem();
    if (attribute == nullptr) {
        Tell(tr("Укажите атрибут шейпфайла"));
        return;
    }
    attribute->setText(shp_f20s::UnidentifyAttribute(attribute->text()));
    update();
}

// Stores the answers and closes the dialog only if an F20S code is selected. The height and field
// codes are written before that check, so after a refusal they are already in the converter, and
// the next press writes them again from the widgets.
void shp_settings::on_accept() {
    if (converter_ == nullptr) return;
    converter_->maxHeight = lineEdit->text();
    for (int row = 0; row < listWidget_2->count(); ++row) {
        const QListWidgetItem* item = listWidget_2->item(row);
        const int i = item->data(Qt::UserRole).toInt();
        // The index is checked against the converter's present field count before it is used on
        // dbfFields.
        if (i < 0 || i >= converter_->dbfFieldCount) continue;
        const int code = shp_f20s::AttributeItemCode(item->text());
        // A negative result is not stored, as the cast to uint16_t would turn -1 into 65535.
        if (code >= 0) converter_->dbfFields[std::size_t(i)].code = uint16_t(code);
    }
    QListWidgetItem* item = listWidget->currentItem();
    if (item == nullptr) {
        Tell(tr("Укажите классификационный код в формате F20S для объектов шейпфайла"));
        return;
    }
    converter_->TakeCodeItem(item->text());
    accept();
}

// Leaving by this button also ends in accept(), so exec() reports Accepted just as for on_accept.
// The -1 in dialogAnswer is what tells the two apart.
void shp_settings::on_pushButton_2_clicked() {
    if (converter_ != nullptr) converter_->dialogAnswer = -1;
    accept();
}

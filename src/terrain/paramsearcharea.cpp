/*
 * Builds in code a dialog that asks for the size of a site and the conditions for placing it, and
 * turns the typed text into numbers. The constructor lays out two group boxes and a button row and
 * wires the buttons to the two slots. The confirming slot parses the fields, refuses sizes that
 * are not positive, and only then stores the two conditions and accepts. The cancelling slot
 * stores nothing, so the number fields are meant to be read only after the dialog was accepted.
 */
#include "terrain/paramsearcharea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/cp1251.h"
#include "model/tuserprompter.h"

namespace {

// A decimal number of the 8-bit text; text that is no number gives 0.
double NumberOf(const QLineEdit* edit) {
    // The parse follows the C locale, so the decimal mark is a point: " 12.5 " gives 12.5, while
    // "12,5" fails and gives 0, the same as an empty field.
    bool ok = false;
    const double v = QString::fromLatin1(QByteArray::fromStdString(ToCp1251(edit->text())).trimmed()).toDouble(&ok);
    return ok ? v : 0.0;
}

// Passing the owner to the layout installs it there, so this is called once per widget: a widget
// holds a single top layout.
QGridLayout* Grid(QWidget* owner, const char* name) {
    auto* layout = new QGridLayout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    return layout;
}

// Hands the pointer back with its own type, so a widget can be made, named and stored in a member
// in one expression.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

ParamSearchArea::ParamSearchArea(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ParamSearchAreaClass"));
    resize(374, 358);
    setWindowTitle(tr("Установка параметров для поиска объектов \"площадка\""));
    QGridLayout* top = Grid(this, "gridLayout_3");

    groupBox = Named(new QGroupBox(tr("Размеры площадки в метрах"), this), "groupBox");
    QGridLayout* sizes = Grid(groupBox, "gridLayout");
    // Made without a parent: addLayout below gives the row to the grid, while the widgets in it
    // belong to the group box from the start.
    auto* lengthRow = Named(new QHBoxLayout, "horizontalLayout_3");
    label = Named(new QLabel(tr("длина"), groupBox), "label");
    label->setMinimumWidth(40);
    lineEdit = Named(new QLineEdit(groupBox), "lineEdit");
    lineEdit->setMinimumWidth(120);
    lengthRow->addWidget(label);
    lengthRow->addWidget(lineEdit);
    auto* widthRow = Named(new QHBoxLayout, "horizontalLayout_4");
    label_2 = Named(new QLabel(tr("ширина"), groupBox), "label_2");
    label_2->setMinimumWidth(40);
    lineEdit_2 = Named(new QLineEdit(groupBox), "lineEdit_2");
    lineEdit_2->setMinimumWidth(120);
    widthRow->addWidget(label_2);
    widthRow->addWidget(lineEdit_2);
    sizes->addLayout(lengthRow, 0, 0);
    sizes->addLayout(widthRow, 1, 0);
    top->addWidget(groupBox, 0, 0);

    groupBox_2 = Named(new QGroupBox(tr("Условия построения площадки"), this), "groupBox_2");
    QGridLayout* conditions = Grid(groupBox_2, "gridLayout_2");
    auto* distanceRow = Named(new QHBoxLayout, "horizontalLayout");
    label_4 = Named(new QLabel(tr("расстояние от линии электропередач "), groupBox_2), "label_4");
    lineEdit_4 = Named(new QLineEdit(groupBox_2), "lineEdit_4");
    label_3 = Named(new QLabel(tr("метров"), groupBox_2), "label_3");
    distanceRow->addWidget(label_4);
    distanceRow->addWidget(lineEdit_4);
    distanceRow->addWidget(label_3);
    auto* slopeRow = Named(new QHBoxLayout, "horizontalLayout_2");
    checkBox_3 = Named(new QCheckBox(tr("перепад высот  не более "), groupBox_2), "checkBox_3");
    checkBox_3->setChecked(true);
    lineEdit_3 = Named(new QLineEdit(groupBox_2), "lineEdit_3");
    label_5 = Named(new QLabel(tr("градусов"), groupBox_2), "label_5");
    slopeRow->addWidget(checkBox_3);
    slopeRow->addWidget(lineEdit_3);
    slopeRow->addWidget(label_5);
    auto* classes = Named(new QVBoxLayout, "verticalLayout");
    label_6 = Named(new QLabel(tr("Объекты  для построения площадок"), groupBox_2), "label_6");
    tableWidget = Named(new QTableWidget(groupBox_2), "tableWidget");
    // The constructor adds no rows, and the confirming slot copies nothing from the table into the
    // number fields.
    tableWidget->setColumnCount(2);
    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    tableWidget->setShowGrid(false);
    tableWidget->setGridStyle(Qt::SolidLine);
    classes->addWidget(label_6);
    classes->addWidget(tableWidget);
    conditions->addLayout(distanceRow, 0, 0);
    conditions->addLayout(slopeRow, 1, 0);
    conditions->addLayout(classes, 2, 0);
    top->addWidget(groupBox_2, 1, 0);

    splitter = Named(new QSplitter(Qt::Horizontal, this), "splitter");
    // A QSplitter takes in child widgets as they are created, so no addWidget is needed and the
    // creation order is the order on screen.
    pushButton_2 = Named(new QPushButton(tr("Выполнить"), splitter), "pushButton_2");
    pushButton_3 = Named(new QPushButton(tr("Отменить"), splitter), "pushButton_3");
    top->addWidget(splitter, 2, 0);

    // Nothing here calls connectSlotsByName, so these two connections are what makes the buttons
    // work. The slot names fit its pattern, so calling it as well would run each slot twice per
    // click.
    connect(pushButton_2, &QPushButton::clicked, this, &ParamSearchArea::on_pushButton_2_clicked);
    connect(pushButton_3, &QPushButton::clicked, this, &ParamSearchArea::on_pushButton_3_clicked);
}

void ParamSearchArea::on_pushButton_2_clicked() {
    siteLength = NumberOf(lineEdit);
    siteWidth = NumberOf(lineEdit_2);
    // Negated so that a NaN is refused too, which a test for <= 0 would let through. With sizes 20
    // and 0 the dialog stays open and slopeLimit and lineDistance keep their former values, though
    // the two sizes are already overwritten.
    if (!(siteLength > 0) || !(siteWidth > 0)) {
        const QString title = tr("ПРОГРАММЫ И ЗАДАЧИ"), text = tr("Введите размеры площадки");
        if (prompter)
            prompter->Message(TUserPrompter::Icon::Warning, title, text);
        else
            QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
        return;
    }
    // A cleared box stores 0.0 whatever lineEdit_3 holds, the same value as a typed 0.
    slopeLimit = checkBox_3->isChecked() ? NumberOf(lineEdit_3) : 0.0;
    lineDistance = NumberOf(lineEdit_4);
    accept();
}

void ParamSearchArea::on_pushButton_3_clicked() { reject(); }

/*
 * Places a label, a multi-selection list and two buttons at fixed pixel positions and maps the
 * buttons to the dialog's accept and reject. The list starts empty, and the selected rows are not
 * copied anywhere on accept, so a caller reads them from listWidget while the dialog object still
 * exists.
 */
#include "route/ui/qselectroadobject.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

QSelectRoadObject::QSelectRoadObject(QWidget* parent) : QDialog(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("QSelectRoadObjectClass"));
    resize(312, 261);
    setWindowTitle(tr("Выбор объектов как препятствия"));
    label = new QLabel(tr("Объекты, которые являются препятствиями:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(10, 10, 286, 16);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setGeometry(10, 30, 291, 192);
    // A click toggles one row; several rows may be selected at once.
    listWidget->setSelectionMode(QAbstractItemView::MultiSelection);
    OKPushButton = new QPushButton(tr("Принять"), this);
    OKPushButton->setObjectName(QStringLiteral("OKPushButton"));
    OKPushButton->setGeometry(10, 230, 75, 23);
    cancelPushButton = new QPushButton(tr("Отменить"), this);
    cancelPushButton->setObjectName(QStringLiteral("cancelPushButton"));
    cancelPushButton->setGeometry(220, 230, 75, 23);
    // Pairs each child with its on_<object name>_<signal> slot, so it must come after the children
    // are created and named; changing an object name without its slot would leave that button
    // dead.
    QMetaObject::connectSlotsByName(this);
}

void QSelectRoadObject::on_cancelPushButton_clicked() { reject(); }
void QSelectRoadObject::on_OKPushButton_clicked() { accept(); }

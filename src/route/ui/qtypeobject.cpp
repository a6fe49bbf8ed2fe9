#include "route/ui/qtypeobject.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

QTypeObject::QTypeObject(int preset, QWidget* parent) : QDialog(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("QTypeObjectClass"));
    resize(183, 141);
    setWindowTitle(tr("Тип объекта препятствия"));
    groupBox = new QGroupBox(tr("Выбор типа препятствия"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(10, 10, 161, 91);
    auto radio = [this](const char* name, const QString& text, int y) {
        auto* r = new QRadioButton(text, groupBox);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(10, y, 83, 18);
        return r;
    };
    radioButton = radio("radioButton", tr("точечное"), 20);
    radioButton_2 = radio("radioButton_2", tr("линейное"), 40);
    radioButton_3 = radio("radioButton_3", tr("площадное"), 60);
    OKPushButton = new QPushButton(tr("ОК"), this);
    OKPushButton->setObjectName(QStringLiteral("OKPushButton"));
    OKPushButton->setGeometry(10, 110, 75, 23);
    CancelPushButton = new QPushButton(tr("Отмена"), this);
    CancelPushButton->setObjectName(QStringLiteral("CancelPushButton"));
    CancelPushButton->setGeometry(100, 110, 75, 23);

    if (preset == 1)
        radioButton->setChecked(true);
    else if (preset == 2)
        radioButton_2->setChecked(true);
    else if (preset > 2)
        radioButton_3->setChecked(true);
    result = -1;
    QMetaObject::connectSlotsByName(this);
}

void QTypeObject::on_CancelPushButton_clicked() { reject(); }

void QTypeObject::on_OKPushButton_clicked() {
    if (radioButton->isChecked())
        result = 0;
    else if (radioButton_2->isChecked())
        result = 1;
    else if (radioButton_3->isChecked())
        result = 2;
    accept();
}

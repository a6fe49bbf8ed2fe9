#include "route/ui/qtypeobject.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Width a window manager takes beside a title for its buttons and margins.
constexpr int kTitleBarButtons = 90;

}  // namespace

QTypeObject::QTypeObject(int preset, QWidget* parent) : QDialog(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("QTypeObjectClass"));
    setWindowTitle(tr("Тип объекта препятствия"));
    // Laid out rather than placed: the form's pixel places fitted the fonts it was drawn
    // with, and cut "площадное" and the title with others.
    auto* layout = new QVBoxLayout(this);
    groupBox = new QGroupBox(tr("Выбор типа препятствия"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* choices = new QVBoxLayout(groupBox);
    auto radio = [this, choices](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, groupBox);
        r->setObjectName(QString::fromLatin1(name));
        choices->addWidget(r);
        return r;
    };
    radioButton = radio("radioButton", tr("точечное"));
    radioButton_2 = radio("radioButton_2", tr("линейное"));
    radioButton_3 = radio("radioButton_3", tr("площадное"));
    layout->addWidget(groupBox);
    auto* buttons = new QHBoxLayout;
    OKPushButton = new QPushButton(tr("ОК"), this);
    OKPushButton->setObjectName(QStringLiteral("OKPushButton"));
    CancelPushButton = new QPushButton(tr("Отмена"), this);
    CancelPushButton->setObjectName(QStringLiteral("CancelPushButton"));
    buttons->addWidget(OKPushButton);
    buttons->addWidget(CancelPushButton);
    layout->addLayout(buttons);
    // Room for the title beside the window's buttons as well.
    const int titleWidth = fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarButtons;
    resize(std::max({183, titleWidth, sizeHint().width()}), std::max(141, sizeHint().height()));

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

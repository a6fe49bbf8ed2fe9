/*
 * Edits one angle as three texts. The constructor leaves the edits empty; ShowLosqk splits Losqk
 * into them, and the accept button joins them back into Losqk before the dialog closes. Conversion
 * both ways is left to MeridianToTexts and MeridianFromTexts, so the dialog itself holds no angle
 * arithmetic.
 */
#include "regions/ui/qsetlosqk.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "regions/tmeridianinput.h"

QSetLosqk::QSetLosqk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QSetLosqk"));
    setWindowTitle(tr("Ввод  осевого меридиана"));
    resize(333, 100);
    setMinimumSize(320, 100);
    setMaximumSize(341, 106);

    // Created without a parent: main->addLayout below adopts the grid, while its widgets already
    // belong to the dialog.
    auto* grid = new QGridLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lineEdit_g = edit("lineEdit_g");
    lineEdit_m = edit("lineEdit_m");
    lineEdit_s = edit("lineEdit_s");
    label_2 = label("label_2", tr("Градусы"));
    label_3 = label("label_3", tr("Минуты"));
    label_4 = label("label_4", tr("Секунды"));
    grid->addWidget(label_2, 0, 0);
    grid->addWidget(label_3, 0, 1);
    grid->addWidget(label_4, 0, 2);
    grid->addWidget(lineEdit_g, 1, 0);
    grid->addWidget(lineEdit_m, 1, 1);
    grid->addWidget(lineEdit_s, 1, 2);

    // A plain widget carries the button row, so the buttons are its children and the row enters
    // the main layout as a widget rather than as a nested layout.
    layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    horizontalLayout = new QHBoxLayout(layoutWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    okButton = new QPushButton(tr("Принять"), layoutWidget);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(tr("Отменить"), layoutWidget);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    horizontalLayout->addWidget(okButton);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(cancelButton);

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(layoutWidget);

    connect(okButton, &QPushButton::clicked, this, &QSetLosqk::ok_pushButton_end);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Must be called again after Losqk is changed from outside, since nothing else refreshes the
// edits.
void QSetLosqk::ShowLosqk() {
    const TDmsTexts t = MeridianToTexts(Losqk);
    lineEdit_g->setText(t.Degrees);
    lineEdit_m->setText(t.Minutes);
    lineEdit_s->setText(t.Seconds);
}

void QSetLosqk::ok_pushButton_end() {
    // Losqk is stored before accept ends exec, so the caller reads the new value. Cancelling skips
    // this slot and leaves Losqk as the caller set it.
    Losqk = MeridianFromTexts(lineEdit_g->text(), lineEdit_m->text(), lineEdit_s->text());
    accept();
}

/*
 * Builds the whole about box in its constructor: child labels go into two rows stacked in one
 * vertical layout, then the title and the labels' rich text are set. The parent-child tree owns
 * the widgets, so nothing here is deleted by hand.
 */
#include "app/aboutdialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Looks texts up under the context "AboutDialogClass", not the class name that tr() would use;
// translation entries must carry this context, or the source text is shown.
QString Tr(const char* text) { return QCoreApplication::translate("AboutDialogClass", text); }
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("AboutDialogClass"));
    resize(394, 206);
    setWindowIcon(QIcon(QStringLiteral("images/karta.png")));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    // Made without a parent: addLayout below hands the row to verticalLayout, which then owns it.
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(6);
    label_3 = new QLabel(this);
    label_5 = new QLabel(this);
    label_5->setScaledContents(false);
    label_2 = new QLabel(this);
    horizontalLayout->addWidget(label_3);
    horizontalLayout->addWidget(label_5);
    horizontalLayout->addWidget(label_2);
    verticalLayout->addLayout(horizontalLayout);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setSpacing(6);
    label_4 = new QLabel(this);
    label = new QLabel(this);
    horizontalLayout_2->addWidget(label_4);
    horizontalLayout_2->addWidget(label);
    verticalLayout->addLayout(horizontalLayout_2);

    setWindowTitle(Tr("О программе"));
    // %1 takes the alignment and %2 the content. The two-argument arg() fills both in one pass, so
    // a "%1" inside the content would stay as it is.
    const QString p = QStringLiteral("<p style=\"margin:0px;\" align=\"%1\">%2</p>");
    label_3->setText(p.arg(QStringLiteral("center"),
                           Tr("<span style=\"font-size:10pt; color:#00007f;\">Разработчик</span>")));
    // Two paragraphs in one label put the picture above the name; the zero margins keep them
    // close.
    label_5->setText(p.arg(QStringLiteral("left"),
                           Tr("<img src=\":/Brevane/karta.png\"/>")) +
                     p.arg(QStringLiteral("left"), Tr("<span style=\"font-size:16pt; font-weight:600; "
                                                      "color:#0055ff;\">ТЕРВАН</span>")));
    label_2->setText(p.arg(QStringLiteral("center"),
                           Tr("<span style=\"font-size:10pt; font-weight:600;\">Версия</span>"
                              "<span style=\"font-size:10pt;\"> 3.0</span>")));
    label_4->setText(p.arg(QStringLiteral("left"),
                           Tr("<span style=\"font-size:16pt; vertical-align:sub;\">Дата сборки 2015 г.</span>")));
    label->setText(p.arg(QStringLiteral("center"),
                         Tr("<span style=\"font-size:14pt; font-weight:600; color:#00007f; "
                            "vertical-align:sub;\">ТЕРВАН</span>")));
    QMetaObject::connectSlotsByName(this);
}

/*
 * Shows a list of names and appends the selected ones to a list owned by the caller. The
 * constructor builds the widgets and keeps only the output pointer, so that list must outlive the
 * dialog. form_list is the one place that writes to it, so a rejected dialog leaves it unchanged.
 */
#include "regions/ui/qselectnamefilelist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>

QSelectNameFileList::QSelectNameFileList(const QStringList& names, QStringList* output, QWidget* parent)
    : QDialog(parent), output_(output) {
    setObjectName(QStringLiteral("QSelectNameFileList"));
    setWindowTitle(QStringLiteral("QSelectNameFileList"));
    resize(300, 200);
    setMinimumSize(300, 200);
    setMaximumSize(1320, 1220);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listWidget->setMaximumSize(1270, 1160);
    listWidget->addItems(names);
    gridLayout->addWidget(listWidget, 0, 0);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    // Equal expanding spacers on both sides keep the button centred as the dialog widens.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton = new QPushButton(tr("Применить"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    horizontalLayout->addWidget(pushButton);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout, 1, 0);

    connect(pushButton, &QPushButton::clicked, this, &QSelectNameFileList::form_list);
}

void QSelectNameFileList::form_list() {
    // Names are added after whatever the list already holds. With nothing selected the dialog is
    // still accepted, so the caller must expect acceptance without new names.
    if (output_)
        for (const QListWidgetItem* item : listWidget->selectedItems()) output_->append(item->text());
    accept();
}

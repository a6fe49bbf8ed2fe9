/*
 * Lays out a fixed-size dialog that shows one coordinate pair with the name of its system and
 * copies the pair on request. The constructor builds the form first, since everything later writes
 * to its widgets. Each call of updateKoordinates replaces both the stored texts and what is shown;
 * copyKoord then reads the stored texts, not the edit line.
 */
#include "mapwindow/qcopykoord.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void CopyKoordClass::setupUi(QDialog* dialog) {
    dialog->setObjectName(QStringLiteral("CopyKoordClass"));
    dialog->resize(275, 114);
    dialog->setMinimumSize(275, 114);
    dialog->setMaximumSize(275, 114);
    layoutWidget = new QWidget(dialog);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(QRect(10, 5, 251, 101));
    verticalLayout = new QVBoxLayout(layoutWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 6, 0, 0);
    textLabel = new QLabel(layoutWidget);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    verticalLayout->addWidget(textLabel);
    koordLabel = new QLabel(layoutWidget);
    koordLabel->setObjectName(QStringLiteral("koordLabel"));
    verticalLayout->addWidget(koordLabel);
    koordEditLine = new QLineEdit(layoutWidget);
    koordEditLine->setObjectName(QStringLiteral("koordEditLine"));
    verticalLayout->addWidget(koordEditLine);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    copyButton = new QPushButton(layoutWidget);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    horizontalLayout->addWidget(copyButton);
    horizontalLayout->addItem(new QSpacerItem(64, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancelButton = new QPushButton(layoutWidget);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    horizontalLayout->addWidget(cancelButton);
    // The button row was made without a parent. Adding it here hands it to the outer layout, so
    // Qt's parent chain deletes the whole form with the dialog.
    verticalLayout->addLayout(horizontalLayout);
    retranslateUi(dialog);
    // These slots are looked up by name at run time: renaming copyKoord without changing this text
    // still compiles but leaves the button dead.
    QObject::connect(copyButton, SIGNAL(clicked()), dialog, SLOT(copyKoord()));
    QObject::connect(cancelButton, SIGNAL(clicked()), dialog, SLOT(close()));
    QMetaObject::connectSlotsByName(dialog);
}

void CopyKoordClass::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("CopyKoordClass", "Съем координат"));
    textLabel->setText(QCoreApplication::translate("CopyKoordClass", "Система координат"));
    koordLabel->setText(QCoreApplication::translate("CopyKoordClass", "TextLabel"));
    copyButton->setText(QCoreApplication::translate("CopyKoordClass", "Копировать"));
    cancelButton->setText(QCoreApplication::translate("CopyKoordClass", "Закрыть"));
}

QCopyKoord::QCopyKoord(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    koordX = QStringLiteral(" ");
    koordY = QStringLiteral(" ");
    koordSystem = QStringLiteral(" ");
    // retranslateUi leaves a placeholder in this label, so it is emptied until a system is known.
    ui.koordLabel->clear();
}

// Sent on destruction; close() by itself only hides the dialog unless Qt::WA_DeleteOnClose is set.
QCopyKoord::~QCopyKoord() { emit CopyKoordClosed(); }

QString QCopyKoord::SystemName(int system) {
    switch (system) {
    case 1:
        return tr("карты");
    case 3:
        return tr("Геодезическая (CK-42)");
    case 4:
        return tr("Геодезическая (WGS-84)");
    case 6:
        return tr("Прямоугольная Гаусса-Крюгера (CK-42)");
    case 10:
        return tr("UTM (WGS84)");
    default:
        return QStringLiteral(" ");
    }
}

void QCopyKoord::updateKoordinates(const QString& textx, const QString& texty, int system) {
    koordX = textx;
    koordY = texty;
    // Texts 12 and 34 show as 12 34, the same form that copyKoord puts on the clipboard.
    ui.koordEditLine->setText(koordX + QLatin1Char(' ') + koordY);
    ui.koordEditLine->setReadOnly(true);
    koordSystem = SystemName(system);
    ui.koordLabel->setText(koordSystem);
    repaint();
}

void QCopyKoord::copyKoord() {
    auto* data = new QMimeData;
    data->clear();
    data->setText(koordX + QLatin1Char(' ') + koordY);
    // The clipboard takes ownership of data, so it must not be deleted here. Before the first
    // update the text is three blanks: one from each field and the separator.
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    repaint();
}

#include "app/qeditoptions.h"

#include "model/errortext.h"

#include <QDoubleValidator>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

QWidget* QEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(10);
    auto* validator = new QDoubleValidator(0.0, 999.0, 3, parent);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The readers of the options file take a point only: a comma typed under a locale
    // with a decimal comma is refused rather than stored.
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    return edit;
}

QEditOptions::QEditOptions(QWidget* parent, const QString& optionsPath, int group)
    : QDialog(parent), file_(optionsPath) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("QEditOptions"));
    setFixedSize(598, 500);
    tabWid_Options = new QTableWidget(this);
    tabWid_Options->setObjectName(QStringLiteral("tabWid_Options"));
    tabWid_Options->setColumnCount(3);
    tabWid_Options->setGeometry(20, 40, 561, 401);
    QFont font = tabWid_Options->font();
    font.setPointSize(10);
    tabWid_Options->setFont(font);
    tabWid_Options->setSelectionMode(QAbstractItemView::SingleSelection);
    pushButton_OK = new QPushButton(this);
    pushButton_OK->setObjectName(QStringLiteral("pushButton_OK"));
    pushButton_OK->setGeometry(390, 460, 91, 25);
    pushButton_Cancel = new QPushButton(this);
    pushButton_Cancel->setObjectName(QStringLiteral("pushButton_Cancel"));
    pushButton_Cancel->setGeometry(490, 460, 91, 25);
    setWindowTitle(tr("Опции ТЕРВАН"));
    pushButton_OK->setText(tr("Сохранить"));
    pushButton_Cancel->setText(tr("Отменить"));
    QMetaObject::connectSlotsByName(this);

    keys = file_.ScanKeys();
    FillTable(group);
}

void QEditOptions::FillTable(int group) {
    tabWid_Options->clear();
    unreadValues_.clear();
    tabWid_Options->setRowCount(0);
    delegate = new QEditDelegate(this);
    tabWid_Options->setHorizontalHeaderLabels({tr("Наименование"), tr("Значение"), tr("Комментарий")});
    const int w = tabWid_Options->width();
    tabWid_Options->setColumnWidth(0, int(w * 0.25));
    tabWid_Options->setColumnWidth(1, int(w * 0.2));
    tabWid_Options->setColumnWidth(2, int(w * 0.55 - 1));
    tabWid_Options->verticalHeader()->hide();
    tabWid_Options->setItemDelegateForColumn(1, delegate);

    const QString noData = QStringLiteral("NoData");
    for (const QString& key : keys) {
        const QString valueText = file_.Value(key, QStringLiteral("0"));
        const QString entry = file_.Text(key, noData);
        QString comment;
        if (entry != noData) {
            const QStringList parts = entry.split(QLatin1Char('-'), Qt::SkipEmptyParts);
            if (parts.size() != 2) continue;
            bool ok = false;
            const int entryGroup = parts[0].toInt(&ok, 10);
            if (group != 0 && (!ok || entryGroup != group)) continue;
            comment = parts[1];
        }
        const int row = tabWid_Options->rowCount();
        tabWid_Options->insertRow(row);
        auto* name = new QTableWidgetItem(key);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        tabWid_Options->setItem(row, 0, name);
        auto* value = new QTableWidgetItem;
        bool isNumber = false;
        const float number = valueText.toFloat(&isNumber);
        // A value that is no number is shown as the file holds it, and kept there unless
        // the user types a new one: it is never written over with a 0 it does not hold.
        if (isNumber)
            value->setData(Qt::DisplayRole, number);
        else
            value->setData(Qt::DisplayRole, valueText);
        if (!isNumber) unreadValues_.insert(key, valueText);
        tabWid_Options->setItem(row, 1, value);
        auto* text = new QTableWidgetItem(comment);
        text->setFlags(text->flags() & ~Qt::ItemIsEditable);
        tabWid_Options->setItem(row, 2, text);
    }
}

void QEditOptions::on_pushButton_OK_clicked() {
    QList<QPair<QString, QString>> values;
    for (int row = 0; row < tabWid_Options->rowCount(); ++row) {
        const QString key = tabWid_Options->item(row, 0)->text();
        const QString text = tabWid_Options->item(row, 1)->text();
        const auto unread = unreadValues_.constFind(key);
        if (unread != unreadValues_.constEnd() && text == *unread) continue;
        values.append({key, text});
    }
    QString reason;
    if (!file_.WriteValues(values, &reason)) {
        // The file was left as it was: say so, which file and why, instead of accepting
        // as if it were saved.
        QMessageBox::critical(this, QObject::tr("Ошибка"), WriteFailureText(file_.Path(), reason));
        reject();
        return;
    }
    accept();
}

void QEditOptions::on_pushButton_Cancel_clicked() { reject(); }

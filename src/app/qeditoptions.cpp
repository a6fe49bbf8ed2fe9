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

namespace {

// A number as the file writes it, without the zeros that end its fraction.
QString ShownNumber(QString text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return text;
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+") ? QStringLiteral("0") : text;
}

}  // namespace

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
    rows_.clear();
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
        // The value is shown as the file writes it (a number without the zeros that end
        // its fraction: "15.0" shows 15), never through a single-precision number, which
        // would show and write 0.1 as 0.10000000149011612 and 123456789 as 123456792.
        // No line of the file holds a line feed: it stands for a key without a value.
        const QString missing = QStringLiteral("\n");
        const QString stored = file_.Value(key, missing);
        bool isNumber = false;
        stored.toDouble(&isNumber);
        const QString shown = stored == missing ? QStringLiteral("0") : isNumber ? ShownNumber(stored) : stored;
        rows_.append(Row{key, shown, isNumber ? stored : QString()});
        auto* value = new QTableWidgetItem(shown);
        tabWid_Options->setItem(row, 1, value);
        auto* text = new QTableWidgetItem(comment);
        text->setFlags(text->flags() & ~Qt::ItemIsEditable);
        tabWid_Options->setItem(row, 2, text);
    }
}

void QEditOptions::on_pushButton_OK_clicked() {
    // Only what the user changed is written, as typed. A number left as shown is written
    // again as the file holds it only where its line is not in the form "key=value" the
    // option reader takes (an aligned hand edit); a text that is no number, or a key
    // without a value, left as shown, stays as the file holds it.
    QList<QPair<QString, QString>> values;
    for (int row = 0; row < tabWid_Options->rowCount() && row < rows_.size(); ++row) {
        const Row& r = rows_[row];
        const QString text = tabWid_Options->item(row, 1)->text();
        if (text != r.shown)
            values.append({r.key, text});
        else if (!r.number.isNull())
            values.append({r.key, r.number});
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

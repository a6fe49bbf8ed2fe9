#pragma once
// The options editor: the keys of one group of the options file in a three-column
// table (name, value, comment); OK writes the values back.

#include <QDialog>
#include <QVector>
#include <QItemDelegate>
#include <QStringList>

#include "app/optionsfile.h"

class QPushButton;
class QTableWidget;

// The editor of the value column: at most 10 characters, a number from 0 to 999 with
// at most three decimals and a point as the decimal separator, whatever the locale.
class QEditDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

class QEditOptions : public QDialog {
    Q_OBJECT
public:
    QEditOptions(QWidget* parent, const QString& optionsPath, int group);

    QTableWidget* tabWid_Options = nullptr;
    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;

    QStringList keys;
    QEditDelegate* delegate = nullptr;

public slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    void FillTable(int group);

    OptionsFile file_;
    // Each row as it was filled: its key, the value text it showed, and the number the
    // file holds (null when the file holds no number for it).
    struct Row {
        QString key;
        QString shown;
        QString number;
    };
    QVector<Row> rows_;
};

#pragma once
// The search results window: the map window's found list as a table of code, zoned
// plane coordinates, name and class name, from which the user chooses the objects to
// show, deletes entries and saves an HTML report. It never searches; it reads and
// shortens the found list it is given. A model-based view keeps large lists quick.

#include <QAbstractTableModel>
#include <QDialog>
#include <QPoint>
#include <QStringList>
#include <QVector>

#include "inspect/classlist.h"
#include "inspect/searchreport.h"

class QPushButton;
class QTableView;
class QTableWidgetItem;
class TObj;
class TUserPrompter;

// The table's rows, as the results window fills them.
class TSearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetRows(QVector<TSearchRow> rows);
    const QVector<TSearchRow>& Rows() const { return rows_; }

private:
    QVector<TSearchRow> rows_;
};

class QSearchResult : public QDialog {
    Q_OBJECT
public:
    QSearchResult(QWidget* parent, QVector<TObj*>* found);

    // Refills the table from a found list (the map window's, or the window's own).
    void FillTable(QVector<TObj*>* found);
    // Loads classText from the classifier of the map.
    void LoadClassNames(TObj* map);
    // The entries of the found list that are no longer in it leave the show list, and
    // the table is filled again (after the map window dropped entries).
    void FoundListChanged();

    // The found objects chosen with "Показать" (not owned).
    QVector<TObj*> showList;
    QVector<TObj*>* foundList = nullptr;
    bool allSelected = false;
    QString classText;
    TClassList classes;
    // The map the class lists were read for.
    const TObj* classMap = nullptr;
    QString reportFolder;
    QStringList reportLines;
    // When set (not owned), the warnings and the file question go through it.
    TUserPrompter* prompter = nullptr;

    QTableView* tableWidget = nullptr;
    TSearchResultModel* model = nullptr;
    QPushButton* pushButtonFindNext = nullptr;
    QPushButton* pushButtonFindPrev = nullptr;
    QPushButton* pushButtonSave = nullptr;
    QPushButton* pushButtonOnOff = nullptr;
    QPushButton* pushButtonFind = nullptr;
    QPushButton* pushButtonClose = nullptr;

signals:
    void FindShowSign(int);
    void CloseSearchResultSign();
    void SaveSearchReportSign(QStringList* reportList);

public slots:
    void on_pushButtonClose_clicked();
    void on_pushButtonOnOff_clicked();
    // A click on a table row; it does nothing.
    void on_tableWidget_itemClicked(QTableWidgetItem* ItemClick);
    void on_pushButtonFind_clicked();
    void on_pushButtonSave_clicked();
    void slotMenu(QPoint pnt);
    void slotclr();
    void slotdel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Deletes the copies that left the found list and drops them from the show list.
    void ReleaseEntries(const QVector<TObj*>& removed);
    void Warn(const QString& text);
};

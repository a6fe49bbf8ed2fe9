#pragma once
// The object information dialog: one object at a time out of a list, with a preview of
// its sign, its header data and three tabs (characteristics, metric, statistics of its
// layer). While it fills itself it collects report lines that Save hands out; Select
// hands the shown object back and accepts the dialog.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>

#include "inspect/classlist.h"
#include "mapwindow/mapinput.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TMap;
class TObj;

class QDialogObjInfo : public QDialog {
    Q_OBJECT
public:
    explicit QDialogObjInfo(QWidget* parent);

    void SetObjList(QVector<TObj*> objs, int index);
    // Lets go of the objects: they are the caller's and live only while it runs the
    // dialog. The fields keep what they show; nothing is drawn from the list after.
    void ForgetObjects();

    TObj* curObj = nullptr;
    QStringList reportList;
    QVector<TObj*> objList;
    QString classText;
    QString priznText;
    QStringList classTokens, classCodes, classNames;
    int curIndex = 0;

    QFrame* frame = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* lineEd_klk = nullptr;
    QLineEdit* lineEd_nom = nullptr;
    QLineEdit* lineEd_tip = nullptr;
    QLineEdit* lineEd_dl = nullptr;
    QLineEdit* lineEd_area = nullptr;
    QLineEdit* lineEd_nam = nullptr;
    QLineEdit* lineEd_nam_sloy = nullptr;
    QTabWidget* tabWidget = nullptr;
    QTableWidget* tabWid_sem = nullptr;
    QTableWidget* tabWid_met = nullptr;
    QTableWidget* tabWid_stat = nullptr;
    QPushButton* pushButton_Vibor = nullptr;
    QPushButton* pushButton_Save = nullptr;
    QPushButton* pushButton_prev = nullptr;
    QPushButton* pushButton_next = nullptr;

signals:
    void SendCurrentObj(TObj*);
    void SendReportList(QStringList*);

public slots:
    void on_pushButton_Vibor_clicked();
    void on_pushButton_Save_clicked();
    void on_pushButton_prev_clicked();
    void on_pushButton_next_clicked();
    // Runs when the current tab changes; the tab index decides.
    void on_tabWidget_selected(QString);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillInfo(const QVector<TObj*>& objs, int index);
    void LoadClassText(TMap* map);
    void LoadPriznText(TMap* map);
    QString ClassName(const QString& code);
    void FillMetric();
    void FillSemantics(TObj* obj);
    void FillStatisticsRows(char kind);
    // The column widths of the three tables from the room the semantics table has.
    void FitColumns();
};

// The chooser the map windows use: each window gets one dialog of its own, made on
// first use with the window as parent. The objects must live until ChooseObject
// returns; the dialog keeps none of them afterwards.
class TObjInfoChooser : public TMapObjectChooser {
public:
    bool ChooseObject(MapChild* window, const QVector<TObj*>& objects, TObj** chosen) override;
    // The window's dialog, made and connected when it has none yet.
    static QDialogObjInfo* DialogOf(MapChild* window);
};
// The process's chooser.
TObjInfoChooser* ObjInfoChooser();

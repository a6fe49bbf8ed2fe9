#pragma once
// The map parameters dialog: read-only identity and projection parameters of one map
// or region of a map window, opened non-modally by the map-list dock.

#include <QDialog>

class QLabel;
class QLineEdit;
class TObj;

class QViewParamMap : public QDialog {
    Q_OBJECT
public:
    explicit QViewParamMap(QWidget* parent = nullptr);

    // Shows the map's rows (see FillParamRows); map is a node of type 5, 7, 8 or 9. The
    // dialog keeps the texts, never the node, which may leave its window while it shows.
    void FillParam(TObj* map);

    // The form: labels and read-only line edits at fixed places, top to bottom.
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLineEdit* lineEdit_2 = nullptr;
    QLineEdit* lineEdit_3 = nullptr;
    QLineEdit* lineEdit_4 = nullptr;
    QLineEdit* lineEdit_5 = nullptr;
    QLineEdit* lineEdit_6 = nullptr;
    QLineEdit* lineEdit_7 = nullptr;
    QLineEdit* lineEdit_8 = nullptr;
    QLineEdit* lineEdit_9 = nullptr;

private slots:
    void on_lineEdit_textChanged(QString);
};

#pragma once
// "Тип объекта препятствия": whether the points just drawn make a point, a line or an
// area obstacle. result is -1 until confirmed with a type checked, then 0, 1 or 2.

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

class QTypeObject : public QDialog {
    Q_OBJECT

public:
    // preset 1 checks "точечное", 2 "линейное", above 2 "площадное", 0 or less none.
    explicit QTypeObject(int preset, QWidget* parent = nullptr);

    int result = -1;

    QGroupBox* groupBox = nullptr;
    QRadioButton* radioButton = nullptr;
    QRadioButton* radioButton_2 = nullptr;
    QRadioButton* radioButton_3 = nullptr;
    QPushButton* OKPushButton = nullptr;
    QPushButton* CancelPushButton = nullptr;

public slots:
    void on_CancelPushButton_clicked();
    void on_OKPushButton_clicked();
};

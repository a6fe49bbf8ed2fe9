#pragma once
// The dialog "Ввод  осевого меридиана": the region's axial meridian in degrees, minutes
// and seconds. The caller sets Losqk, calls ShowLosqk, runs the dialog and reads Losqk
// back when it was accepted.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class QSetLosqk : public QDialog {
    Q_OBJECT

public:
    explicit QSetLosqk(QWidget* parent = nullptr);

    // Fills the three edits from Losqk.
    void ShowLosqk();

    double Losqk = 0.0;  // radians

    QLineEdit* lineEdit_g = nullptr;
    QLineEdit* lineEdit_m = nullptr;
    QLineEdit* lineEdit_s = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QWidget* layoutWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    // Reads the edits into Losqk and accepts the dialog.
    void ok_pushButton_end();
};

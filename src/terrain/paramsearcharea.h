#pragma once
// The parameter dialog of the landing-site search: site size, the distance from power
// lines, the slope limit and the land-cover classes a site may lie on.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class TUserPrompter;

class ParamSearchArea : public QDialog {
    Q_OBJECT
public:
    explicit ParamSearchArea(QWidget* parent = nullptr);

    // Set by "Выполнить".
    double siteLength = 0.0;
    double siteWidth = 0.0;
    double slopeLimit = 0.0;  // degrees
    double lineDistance = 0.0;
    // Where the size warning goes (not owned); null shows Qt's box.
    TUserPrompter* prompter = nullptr;

    QGroupBox* groupBox = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_2 = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* lineEdit_4 = nullptr;
    QLabel* label_3 = nullptr;
    QCheckBox* checkBox_3 = nullptr;
    QLineEdit* lineEdit_3 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QTableWidget* tableWidget = nullptr;
    QSplitter* splitter = nullptr;
    QPushButton* pushButton_2 = nullptr;
    QPushButton* pushButton_3 = nullptr;

public slots:
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
};

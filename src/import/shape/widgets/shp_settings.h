#pragma once
// The layer settings dialog: the F20S code and kind for all objects of one layer, its
// maximum height and the characteristics its dBASE attributes become. The answers are
// written into the converter; the parsing rules live there.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class shp_f20s;

class shp_settings : public QDialog {
    Q_OBJECT
public:
    explicit shp_settings(QWidget* parent = nullptr);

    // Path of the layer's shape file, set before SetLayer.
    QString layerPath;
    // 0 when the dialog is ready, -1 when the layer cannot be read, -2 for a shape
    // type other than 1, 3 or 5 (left in the converter's shapeType).
    int SetLayer(shp_f20s* converter);

    QTextEdit* textEdit = nullptr;
    QListWidget* listWidget = nullptr;
    QLabel* label = nullptr;
    QComboBox* comboBox = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* lineEdit = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label_3 = nullptr;
    QListWidget* listWidget_2 = nullptr;
    QLabel* label_4 = nullptr;
    QListWidget* listWidget_3 = nullptr;
    QPushButton* pushButton_3 = nullptr;
    QPushButton* pushButton_4 = nullptr;
    QPushButton* pushButton = nullptr;
    QPushButton* pushButton_2 = nullptr;

private slots:
    void on_accept();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();

private:
    void Tell(const QString& text);
    shp_f20s* converter_ = nullptr;
};

#pragma once
// The input data dialog of a Shapefile import run: the chosen layers, the input
// coordinate system of layers whose own is not known (with the UTM zone), the layer
// settings file, attributes on or off, and the output ellipsoid. The answers go into
// the converter; the rules live there.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class shp_f20s;

class shp_input_data : public QDialog {
    Q_OBJECT
public:
    explicit shp_input_data(QWidget* parent = nullptr);

    void SetFiles(shp_f20s* converter, const QStringList& files);

    QListWidget* listWidget = nullptr;
    QLabel* label_3 = nullptr;
    QComboBox* comboBox = nullptr;
    QCheckBox* checkBox = nullptr;
    QPushButton* pushButton_4 = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* pushButton_5 = nullptr;
    QLineEdit* lineEdit_2 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QComboBox* comboBox_ellips = nullptr;
    QLineEdit* lineEdit_3 = nullptr;
    QPushButton* pushButton = nullptr;

private slots:
    void on_pushButton_r0_clicked();
    void on_pushButton_r2_clicked();
    void on_accept();
    void comboSelectItem(int index);

private:
    void Tell(const QString& text);
    QString FirstFolder() const;
    QString Filter() const;
    shp_f20s* converter_ = nullptr;
    QStringList files_;
};

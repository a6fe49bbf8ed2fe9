#pragma once
// The form of the raster-map binding dialog: coordinate entry, the button column, and the
// tabs of frame points, control points and transformation parameters.

#include <QString>

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

class QAddRepPointClass {
public:
    void setupUi(QDialog* dialog);

    QTabWidget* tabWidget_point = nullptr;
    QLineEdit* lineEdit_lat = nullptr;
    QLineEdit* lineEdit_lon = nullptr;
    QLineEdit* lineEdit_x_g = nullptr;
    QLineEdit* lineEdit_x_m = nullptr;
    QLineEdit* lineEdit_x_s = nullptr;
    QLineEdit* lineEdit_y_g = nullptr;
    QLineEdit* lineEdit_y_m = nullptr;
    QLineEdit* lineEdit_y_s = nullptr;
    QLineEdit* lineEdit_x_r = nullptr;
    QLineEdit* lineEdit_y_r = nullptr;
    QLineEdit* lineEdit_x = nullptr;
    QLineEdit* lineEdit_y = nullptr;

    QPushButton* pushButton_AddPoint = nullptr;
    QPushButton* pushButton_AddPoint_List = nullptr;
    QPushButton* pushButton_Load = nullptr;
    QPushButton* pushButton_Close = nullptr;

    QTabWidget* tabWidget = nullptr;
    QTableWidget* table_Point_2 = nullptr;  // frame points
    QTableWidget* table_Point = nullptr;    // control points
    QLabel* middle_o = nullptr;
    QLabel* middle_sq_o = nullptr;
    QPushButton* pushButton_run = nullptr;
    QLabel* frameCornersNote = nullptr;  // why the sheet cannot be transformed yet, or empty
    QComboBox* comboBox_polinom = nullptr;
    QLineEdit* OS_m = nullptr;
    QComboBox* comboBox_type_image = nullptr;
    QComboBox* comboBox_colour = nullptr;
    QComboBox* comboBox_type_transform_raster = nullptr;
    QLineEdit* lineE_FileNameMap = nullptr;
    QPushButton* pushButton_File = nullptr;
    QPushButton* pushButton_transf = nullptr;
};

#pragma once
// The photo binding dialog: one table of reference points (photo pixel and latitude,
// longitude in degrees), picked, typed or read from the photo's metadata; the fit of the
// table into the photo's reference file with each point's error; and the converter made
// from that file, which the main window hands to its windows.
//
// The dialog talks to the main window only through its three signals; the main window
// writes the current point, rastrMap and coorPr and calls AddPickedPoint, FillPointsOp and
// FillMapPointsOp.

#include <QModelIndex>
#include <QString>
#include <memory>
#include <vector>

#include "raster/photometa.h"
#include "raster/trepointblock.h"
#include "raster/ui/tpointbindingdialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QCoor_Pr;
class QBlock_Pr;
class TImMap;
class TUserPrompter;
struct PointOp;
struct ImImage;

class QAddRepPointImg : public TPointBindingDialog {
    Q_OBJECT
public:
    // The columns of the point table.
    enum Column { ColX = 0, ColY = 1, ColLat = 2, ColLon = 3, ColError = 4 };

    QAddRepPointImg(const QString& photoFileName, QWidget* parent = nullptr);
    ~QAddRepPointImg() override;

    // The current point's pixel is one of the photo; the converter is read from itcFileName.
    // The photo's image, shared with its node, so that it outlives a raster window closed meanwhile.
    std::shared_ptr<ImImage> rastrImage;
    // The converter in use, shared with the main window and the photo window: replacing it
    // here never frees one they still hold.
    std::shared_ptr<QCoor_Pr> coorPr;
    int ellipsoidCode = 1;  // datum of the metadata last read: 1 SK-42, 9 WGS-84
    bool keepResolution = false;
    double resolution = 30.0;  // metres per pixel of the photo
    // Where boxes go; null: Qt's boxes over this dialog. Not owned.
    TUserPrompter* prompter = nullptr;

    // Appends the current point as a row; false when the table already holds a block's 250.
    bool AddRow();
    // A map point was picked for the photo point picked before: appends the pair.
    void AddPickedPoint();
    // Markers of the table's rows: kind 0 from the pixels, kind 1 from the latitudes and
    // longitudes in radians; a missing cell ends the list. Nothing without a list.
    void FillPointsOp(std::vector<std::unique_ptr<PointOp>>* list) const;
    void FillMapPointsOp(std::vector<std::unique_ptr<PointOp>>* list) const;
    // Fits the table's rows into the reference file, shows the errors and replaces the
    // converter; false, after telling the user why, when no fit was made.
    bool FitFromTable();
    // Fills the table from a metadata file: 0 read, -1 the file does not open (nothing changes).
    int ReadMetaFile(const QString& path);
    int ReadDimapFile(const QString& path);
    // Reads a reference file into the block and the table and refits it: 0 read, -1 the
    // file does not open, -2 it is short or no sound reference block (nothing changes).
    int LoadRefFile(const QString& name);
    // The point menu at the mouse cursor.
    void ShowPointMenu();

    // The form's widgets, named as the form has them.
    QTabWidget* tabWidget_point = nullptr;
    QLineEdit *lineEdit_x_g = nullptr, *lineEdit_x_m = nullptr, *lineEdit_x_s = nullptr;
    QLineEdit *lineEdit_y_g = nullptr, *lineEdit_y_m = nullptr, *lineEdit_y_s = nullptr;
    QLineEdit *lineEdit_lat = nullptr, *lineEdit_lon = nullptr;
    QLineEdit *lineEdit_x_r = nullptr, *lineEdit_y_r = nullptr;
    QLineEdit *lineEdit_x = nullptr, *lineEdit_y = nullptr;
    QPushButton *pushButton_Load = nullptr, *pushButton_AddPoint = nullptr, *pushButton_AddPoint_List = nullptr;
    QTableWidget* table_Point = nullptr;
    QLineEdit* lineEdit_resolut_v = nullptr;
    QLabel *middle_o = nullptr, *middle_sq_o = nullptr;
    QPushButton* pushButton_run = nullptr;
    QComboBox *comboBox_polinom = nullptr, *comboBox_colour = nullptr;
    QLineEdit *lineEdit_resolut_w = nullptr, *OS_m = nullptr, *lineE_FileNameMap = nullptr;
    QPushButton *pushButton_File = nullptr, *pushButton_transf = nullptr, *pushButton_Close = nullptr;

signals:
    void RefreshAttachImgMapData();

public:
    // The slots of TPointBindingDialog.
    void on_pushButton_File_clicked() override;
    void on_tabWidget_currentChanged(int) override;
    void on_pushButton_AddPoint_List_clicked() override;
    void on_comboBox_polinom_currentIndexChanged(const QString& text) override;
    void on_pushButton_Close_clicked() override;
    void on_pushButton_AddPoint_clicked() override;
    void on_pushButton_Load_clicked() override;
    void on_pushButton_transf_clicked() override;
    void on_QAddRepPointClass_accepted() override;
    void on_pushButton_run_clicked() override;
    void on_table_Point_clicked(const QModelIndex& index) override;
    void on_table_Point_customContextMenuRequested(const QPoint&) override;
    void clrAct() override;
    void delAct() override;
    void osAct() override;

public slots:
    // Escape ends the binding as "Закрыть" does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    // "Рассчитать коэффициенты": a typed meridian taken, the rows fitted; false, after
    // telling the user why, when no fit was made.
    bool ComputeCoefficients();
    void ShowResiduals(const QBlock_Pr& fit);
    void ShowMeridian();
    // The meridian of the zone holding the middle of the rows' longitudes, shown in the
    // field; the raster-map dialog proposes its meridian by the same rule.
    void ProposeMeridian();
    void Warn(const QString& text);
    void UpdateRunButton(int threshold);
    void FillFromRows(const TPhotoMetaState& state);
    // Reads a metadata file with the reader, starting from the dialog's current state, into
    // the table: 0, or -1 when the reader fails (nothing changes).
    int ReadMetadata(const QString& path, int (*reader)(const QString&, TPhotoMetaState&));
    double CellNumber(int row, int col) const;
    // Sends SigUpdateWindows(true) and mySignalEnd() once, however the dialog is ended.
    void EndBinding();
    // The prompter set, else Qt's boxes over `parent`.
    TUserPrompter& Prompter(QWidget* parent);
    std::unique_ptr<TUserPrompter> ownBoxes;
    bool ended = false;
};

// The axial meridian (degrees) of the 6-degree zone of a longitude in degrees; a zone's
// eastern boundary belongs to it (24 gives 21), 0 and -3 give 357.
double PhotoZoneMeridian(double longitude);

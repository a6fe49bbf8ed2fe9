#pragma once
// The raster-map binding dialog: frame points and control points, each a raster pixel
// paired with a latitude and longitude, fitted into the reference file ".itc" beside the
// raster, loaded from one, and the raster transformed into a north-up image.
//
// The dialog answers the main window only through its three signals; the main window
// writes the picked point into pointX, pointY, pointLat and pointLon.

#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "raster/pointop.h"
#include "raster/qblock_pr.h"
#include "raster/trepointblock.h"
#include "raster/ui/qaddreppointclass.h"
#include "raster/ui/tpointbindingdialog.h"

class QMenu;
class QRastr_Map;
class QTableWidget;
class TImMap;
class TUserPrompter;
struct ImImage;

class QAddRepPoint : public TPointBindingDialog {
    Q_OBJECT
public:
    // The most rows the two tables hold together: the points of one reference block.
    static constexpr int kMaxRows = kRefMaxPoints;

    explicit QAddRepPoint(const QString& rasterPath, QWidget* parent = nullptr);
    ~QAddRepPoint() override;

    // The raster map of the raster window. The dialog keeps a share of its image, so the
    // transformation has its source even after the window is gone; the node itself is
    // borrowed and must be set to none (SetRastrMap(nullptr)) when the window goes.
    void SetRastrMap(TImMap* map);

    // Adds the current point as a row of the table the shown tab names (none while the
    // parameters are shown, or when the tables are full).
    void AddPickedPoint();
    // Markers of kind 0 from the pixels of both tables, numbered from 1; a row without
    // its first cell ends the list.
    void FillPointsOp(std::vector<std::unique_ptr<PointOp>>& list) const;
    // Loads a reference file into the tables: 0; -1 it does not open; -2 it does not read
    // as a reference block (short, or counts and codes out of range), and nothing changes.
    int LoadRefFile(const QString& name);
    // The residuals of the last fit into the tables, with 2 decimals.
    void ShowResiduals();

    // Boxes and file choosers go through the prompter (Qt dialogs unless one is set; not
    // owned).
    void SetPrompter(TUserPrompter* p) { prompter = p; }

    QAddRepPointClass ui;
    int32_t frameRows = 0;
    char imageType = 'R';
    std::unique_ptr<QBlock_Pr> blockPr;
    QTableWidget* curTable = nullptr;
    // The point menu last opened (it deletes itself when closed).
    QPointer<QMenu> pointMenu;

    // The slots of TPointBindingDialog.
    void on_pushButton_File_clicked() override;
    void on_tabWidget_currentChanged(int index) override;
    void on_pushButton_AddPoint_List_clicked() override;
    void on_comboBox_polinom_currentIndexChanged(const QString& text) override;
    void on_pushButton_Close_clicked() override;
    void on_pushButton_AddPoint_clicked() override;
    void on_pushButton_Load_clicked() override;
    void on_pushButton_transf_clicked() override;
    void on_QAddRepPointClass_accepted() override;
    void on_pushButton_run_clicked() override;
    void on_table_Point_clicked(const QModelIndex& index) override;
    void on_table_Point_customContextMenuRequested(const QPoint& pos) override;
    void clrAct() override;
    void delAct() override;
    void osAct() override;

public slots:
    void on_table_Point_2_customContextMenuRequested(const QPoint& pos);
    void on_table_Point_2_clicked(const QModelIndex& index);

    // Escape ends the binding as "Закрыть" does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Appends the current point to the table; false when the tables are full.
    bool AddRow(QTableWidget* table);
    // The last fit's residuals into the error cells, their mean and the RMS error into the
    // fields, the numbers in the given format; with appendRows each block point is first
    // appended as a row (a load), else its row is the one it was fitted from.
    void PutResiduals(bool appendRows, char format, int precision);
    int RowCount() const;
    void ShowPointMenu();
    void ShowMeridian();
    // The meridian of the zone holding the middle of the frame points (of the control
    // points while there is no frame point), shown in the field; a value the user typed
    // there stands.
    void ProposeMeridian();
    // The meridian the user typed into the field, if any, into osMeridian; false, after
    // telling the user, when the text is no meridian.
    bool TakeTypedMeridian();
    // "Рассчитать коэффициенты": the block from the tables, its frame taken round the
    // frame, fitted and written into the reference file; false, after telling the user
    // why, when no fit was made.
    bool ComputeCoefficients();
    // The frame rows put in the order the block now holds them (`former[i]` the row that
    // goes to row i).
    void PutFrameRowsInOrder(const std::vector<int32_t>& former);
    // "нужны 4 угловые точки рамки листа (указано N)".
    static QString FrameCornersText(int framePoints);
    // The reason of a failed transformation, in the user's words.
    QString TransformFaultText(const QRastr_Map& transform) const;
    // Prepares the transformation of the open raster (reads the reference file, finds the
    // frame, fits) without writing anything: empty when it can go on, else the reason.
    QString PrepareFault(QRastr_Map& transform) const;
    // "Трансформировать" is usable whenever an output path and a reference file are set.
    void UpdateTransformButton();
    void UpdateRunButton(bool frameRowsCount);
    // Under the fit's button, while a raster map has fewer than 4 frame points: that 4 are
    // needed and how many there are; empty otherwise.
    void ShowFrameCornersNote();
    // "Закрыть", the title bar and Escape: the markers hidden, then the end, once.
    void EndBinding();
    TUserPrompter* Prompter();

    std::shared_ptr<ImImage> rastrImage;
    TUserPrompter* prompter = nullptr;
    std::unique_ptr<TUserPrompter> ownPrompter;
    bool ended = false;
};

#pragma once
// What the raster-map and the photo binding dialogs have in common: the current point the
// main window writes, the reference file with its block and the fit's settings, the three
// signals to the main window, the slots of the form both share, and the steps between the
// point table, the current point and the block that both dialogs take alike.

#include <QDialog>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/trepointblock.h"

class QLineEdit;
class QTableWidget;
class TImMap;
class TObj;
class TUserPrompter;

class TPointBindingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPointBindingDialog(QWidget* parent = nullptr);
    ~TPointBindingDialog() override;

    // The current point: pixel column and row of the image, latitude and longitude in degrees.
    double pointLat = 0.0;
    double pointLon = 0.0;
    double pointX = 0.0;
    double pointY = 0.0;
    // The reference file the dialog fits into.
    QString itcFileName;
    TImMap* rastrMap = nullptr;  // the image's raster map node, borrowed
    double osMeridian = 27.0;    // degrees
    int32_t polinom = 1;
    char coordOrder = '1';  // '1': longitudes in DstX, latitudes in DstY
    char coordKind = '1';
    char colourCode = '1';
    std::unique_ptr<TRepPointBlock> block;
    int32_t curRow = -1;

public slots:
    // The buttons and fields of the form, each dialog answering them its own way. The
    // dialogs override them as plain functions: a slot declared again would be a second
    // slot of the same name in the dialog's meta-object.
    virtual void on_pushButton_File_clicked() = 0;
    virtual void on_tabWidget_currentChanged(int index) = 0;
    virtual void on_pushButton_AddPoint_List_clicked() = 0;
    virtual void on_comboBox_polinom_currentIndexChanged(const QString& text) = 0;
    virtual void on_pushButton_Close_clicked() = 0;
    virtual void on_pushButton_AddPoint_clicked() = 0;
    virtual void on_pushButton_Load_clicked() = 0;
    virtual void on_pushButton_transf_clicked() = 0;
    virtual void on_QAddRepPointClass_accepted() = 0;
    virtual void on_pushButton_run_clicked() = 0;
    // The point table and its menu ("Удалить точку ", "Очистить все ", "Осевой меридиан ").
    virtual void on_table_Point_clicked(const QModelIndex& index) = 0;
    virtual void on_table_Point_customContextMenuRequested(const QPoint& pos) = 0;
    virtual void clrAct() = 0;
    virtual void delAct() = 0;
    virtual void osAct() = 0;

signals:
    void SigAddPointImage(int count = 1);
    void SigUpdateWindows(bool pr_exit = false);
    void mySignalEnd();

protected:
    // The maps of the image's window, for the refusal of a file it shows: the image's
    // node while the dialog has one.
    QVector<TObj*> ShownHere() const;
    // The output chosen with the dialog's file button: the save chooser asks one question
    // about the files a transformation into the name replaces (the image, its ".itt" and
    // ".tfw", each named where it exists), in place of Qt's own about the typed name;
    // "Нет" leaves it open for another name. Empty when cancelled. A name refused
    // (TransformedOutputRefusal) is asked nothing: "Трансформировать" tells why.
    QString ChooseOutput(TUserPrompter& ask, const QString& title, const QString& proposed,
                         const QString& filter);
    // Whether the transformation into `outName` may replace what exists of its files: yes
    // without a question when the chooser's question named every one of them, else the
    // answer to one question that names them all.
    bool OutputReplacingAgreed(TUserPrompter& ask, const QString& outName);
    // The reference file of an image: everything from the last dot of its file name
    // replaced by ".itc", or ".itc" appended when the name has no dot.
    static QString ReferenceNameOf(const QString& imagePath);
    // Why a reference file's axial meridian (radians) cannot serve a transformation: it is
    // not a 6-degree zone's own, whose false easting the world file carries.
    static QString WrongMeridianText(double meridian, const QString& itc);
    // The meridian the user typed into `field` (degrees, in the C locale) into osMeridian,
    // the field's typed mark cleared: an empty text when taken or when nothing was typed
    // there since the dialog last wrote it, else the warning that the text is no meridian.
    QString TakeTypedMeridian(QLineEdit* field);
    // The warning for a fit (QBlock_Pr::Fit) that failed with `code`, each failure with its
    // own reason: only -1 is told as the write failure `writeText`, with the file.
    static QString FitFailureText(int code, const QString& writeText, const QString& itc);
    // Whether a block read from a file can be one the binding dialogs wrote: counts and
    // codes in range, numbers finite (the resolution too when withResolution).
    static bool IsSoundBlock(const TRepPointBlock& b, bool withResolution);
    // Appends the current point as the last row of the table (pixels with 2 decimals,
    // degrees with 12) with the error cell's text, and shows the row.
    void AppendPointRow(QTableWidget* table, const QString& errorText);
    // The longitudes (column 3) of the table's rows that hold a number.
    static std::vector<double> LongitudesOf(const QTableWidget* table);
    // Makes point i of the block the current point; order '1' reads longitudes from DstX.
    void TakeBlockPoint(int i, char order);
    // Stores a pixel and its latitude and longitude as point i of the block, by coordOrder.
    void PutBlockPoint(int i, double x, double y, double lat, double lon);
    // The block's header from the dialog's settings and the given counts and codes.
    void PutBlockSettings(int pointCount, int framePointCount, char imageKind, double resolution);
    // The dialog's settings from the block's header.
    void TakeBlockSettings();

private:
    // The files the user agreed to replace when the output was chosen.
    QStringList agreedOutput_;
};

#pragma once
// The print preview of one map window: printer, orientation, margins, resolution, print
// scale or a fit on one page, and the print area (the whole map, the visible part, an
// object's bounds or a dragged fragment). The area is cut into printer pages shown as
// paper tiles; the chosen pages are printed, each drawn anew from the model.
//
// The printer sits behind a few virtual steps (its state, a new page, the messages and
// the PDF file name) so tests print to a named PDF and simulate a failing printer.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QRectF>
#include <memory>

class QAdminMaps;
class QCheckBox;
class QComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QPageItem;
class QPainter;
class QPaintDevice;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TObj;

enum PrintAreaMode { AllMap = 0, Fragment = 1, Screen = 2, Object = 3, FragmentResize = 4 };

// The entry of the printer list that prints into a PDF file.
inline const char* kPdfPrinterName = "PDF";

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog();
    ~PreviewDialog() override;

    void SetupForWindow();
    // rect is normalized in place.
    void SetPrintRect(QRectF& rect);
    void SetPrintObject(const TObj* obj);
    // Draws the window's maps for the scene rectangle source into target of device.
    void DrawMapsToDevice(QPaintDevice* device, const QRectF& source, const QRectF& target);

    QGraphicsScene* windowScene = nullptr;  // not owned
    QAdminMaps* adminMaps = nullptr;        // not owned
    int areaMode = AllMap;
    int gripIndex = -1;
    QRectF screenRect;
    QRectF printRect;
    uint8_t userMapFlag = 0;

    // Read by tests and the window.
    const QList<QPageItem*>& PageItems() const { return pageItems; }
    const QImage& PreviewImage() const { return previewImage; }
    QPrinter* Printer() const { return printer.get(); }
    double PageRatio() const { return pageRatio; }
    double NominalScale() const { return nominalScale; }
    int PageCount() const { return pageCount; }
    int PageColumns() const { return pageColumns; }
    int PageRows() const { return pageRows; }
    double ScreenResolution() const { return screenResolution; }
    // The named PDF file of the "PDF" entry; asked for when printing starts if empty.
    QString pdfFileName;

    QComboBox* PrinterList = nullptr;
    QComboBox* Scale = nullptr;
    QComboBox* Composition = nullptr;
    QSpinBox* dpi = nullptr;
    QSpinBox* leftMargin = nullptr;
    QSpinBox* topMargin = nullptr;
    QSpinBox* rightMargin = nullptr;
    QSpinBox* bottomMargin = nullptr;
    QSpinBox* leftPosition = nullptr;
    QSpinBox* topPosition = nullptr;
    QLineEdit* numPages = nullptr;
    QLineEdit* pageFrom = nullptr;
    QRadioButton* bookOrientation = nullptr;
    QRadioButton* albumOrientation = nullptr;
    QGraphicsView* graphicsView = nullptr;

signals:
    void PrintModeChange(int mode);
    void changeM();

public slots:
    void generatePreview(int);
    void generatePreview();
    void on_printerOptions_clicked();
    void PageFromTo();
    void setMargins(QString);
    void moveImage();
    void on_albumOrientation_toggled(bool);
    void on_bookOrientation_toggled(bool);
    void on_Screen_clicked();
    void on_Fragment_clicked();
    void on_Object_clicked();
    void on_FragmentResize_clicked();
    void on_allMap_clicked();
    void on_Cancel_clicked();
    void on_Ok_clicked();
    void setPrinterName(QString);
    void PrinterOption();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Printer seams.
    virtual bool PrinterUnavailable();
    virtual bool StartNewPage();
    virtual void ShowMessage(const QString& text);
    virtual QString AskPdfFileName();
    // Whether a PDF file that is already there may be written over.
    virtual bool AskReplacePdf(const QString& fileName);

private:
    // Puts the PDF file the printer wrote (`printed`) in place of `target` when it is
    // whole, through the program's writer of single files; false (the old file as it
    // was, *reason saying why) when it is not or cannot be written.
    static bool PlacePrintedFile(const QString& printed, const QString& target, QString* reason);
    void BuildForm();
    void ReadPrinterSettings();
    void SetScaleFromMap();
    void BuildMapScene();
    void RenderPreviewImage(const QRectF& source);
    QRectF ScaleToPreview(const QRectF& rect);
    double PreviewFactor() const;
    void CountPages();
    void CreatePageItems();
    void ClearPageItems();
    void ArrangePages();
    void FitPagesInView();
    void PrintPages();
    QRectF MapsSceneRect() const;
    void ClearScenes();

    QGraphicsScene* pageScene = nullptr;
    QGraphicsScene* mapScene = nullptr;
    QList<QPageItem*> pageItems;
    QImage previewImage;
    std::unique_ptr<QPrinter> printer;
    double nominalScale = 0.0;
    double screenResolution = 96.0;
    double pageRatio = 1.0;
    int pageColumns = 0;
    int pageRows = 0;
    int pageCount = 0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    int initialScaleCount = 8;
    double printSizeFactor = 1.0;
    double screenCorrection = 1.0;
};

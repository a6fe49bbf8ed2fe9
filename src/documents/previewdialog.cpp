/*
 * Shows a map area split into page tiles, lets the user choose among them and prints the chosen
 * ones. Overview images of the maps are placed in mapScene, a part of which is rendered into
 * previewImage; generatePreview then derives ratio, offsets, page grid and tiles from that image
 * and the printer's page layout. Printing draws the maps anew from printRect at the chosen
 * resolution, so printRect and previewImage have to describe the same area. The printer's
 * resolution is raised only while printing, because the preview's page sizes are counted in pixels
 * of the screen resolution.
 */
#include "documents/previewdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "documents/drawmapsto.h"
#include "documents/pagelayout.h"
#include "documents/qpageitem.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/errortext.h"
#include "model/replacedfile.h"
#include "model/scratchfolder.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"
#include "model/ui/tdialogprompter.h"
#include "model/userfiles.h"

namespace {

// The scratch folder a print to a file goes into first: a hidden folder in the folder the
// file is written into (that of the file a symbolic link names). Those that prints cut by
// a kill left there go first.
std::unique_ptr<TScratchFolder> PrintScratch(const QString& target) {
    const QString folder = PlacedFolder(target);
    RemoveLeftScratchFolders(folder, "print");
    return std::make_unique<TScratchFolder>(HiddenScratchPattern(folder, "print"));
}

// The smallest page column of the preview: room to see and pick the pages.
const QSize kPageColumnMinimum(340, 420);

QSpinBox* SpinBox(QWidget* parent, const char* name, int lo, int hi) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(lo, hi);
    return box;
}

// The parent owns the button, so BuildForm can keep the result in a local variable and merely
// connect it.
QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* help) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    b->setWhatsThis(QString::fromUtf8(help));
    return b;
}

}  // namespace

// The form comes first because the later steps write into its widgets. The signals of the margins,
// scale, offsets and printer list are connected only after their first values are in, so that
// filling them does not start a preview while the scenes are still missing.
PreviewDialog::PreviewDialog() : QDialog(nullptr) {
    BuildForm();
    printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    // Remembered because PrintPages changes the printer's resolution and on_Ok_clicked has to
    // bring it back.
    screenResolution = printer->resolution();
    {
        QPrinter high(QPrinter::HighResolution);
        // The box has the range 79 to 600 from BuildForm and clamps to it: a printer with 1200
        // dots per inch shows as 600.
        dpi->setValue(high.resolution());
    }
    const QStringList names = QPrinterInfo::availablePrinterNames();
    PrinterList->addItems(names);
    // The PDF entry goes in after the real printers; the selection of the last index below depends
    // on that order.
    PrinterList->addItem(kPdfPrinterName);
    // Without printers the PDF entry is the default.
    if (names.isEmpty() || printer->outputFormat() == QPrinter::PdfFormat) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        PrinterList->setCurrentIndex(PrinterList->count() - 1);
    } else {
        PrinterList->setCurrentIndex(PrinterList->findText(printer->printerName()));
    }
    ReadPrinterSettings();
    // The extra hundredth of a millimetre disappears when ReadPrinterSettings rounds: a margin of
    // 10.01 is shown as 10 again.
    printer->setPageMargins(QMarginsF(leftMargin->value() + 0.01, topMargin->value() + 0.01,
                                      rightMargin->value() + 0.01, bottomMargin->value() + 0.01),
                            QPageLayout::Millimeter);
    auto marginChanged = [this](int) { setMargins(QString()); };
    for (QSpinBox* box : {leftMargin, topMargin, rightMargin, bottomMargin})
        connect(box, &QSpinBox::valueChanged, this, marginChanged);
    connect(Scale, &QComboBox::currentIndexChanged, this, qOverload<int>(&PreviewDialog::generatePreview));
    connect(Composition, &QComboBox::currentIndexChanged, this, qOverload<int>(&PreviewDialog::generatePreview));
    connect(leftPosition, &QSpinBox::valueChanged, this, qOverload<int>(&PreviewDialog::generatePreview));
    connect(topPosition, &QSpinBox::valueChanged, this, qOverload<int>(&PreviewDialog::generatePreview));
    connect(PrinterList, &QComboBox::currentTextChanged, this, &PreviewDialog::setPrinterName);
    // The view owns pageScene and deletes it as its child. mapScene has no parent, so the
    // destructor has to delete it.
    pageScene = new QGraphicsScene(graphicsView);
    pageScene->setBackgroundBrush(QBrush(Qt::gray, Qt::SolidPattern));
    mapScene = new QGraphicsScene;
    connect(pageScene, &QGraphicsScene::selectionChanged, this, &PreviewDialog::PageFromTo);
    graphicsView->setScene(pageScene);
    pageScene->setSceneRect(graphicsView->rect());
    pageRatio = 1.0;
    // Taken while the list holds just the form's entries. PlaceScaleEntry uses this count to tell
    // them from the one extra entry a map's own scale may add.
    initialScaleCount = Scale->count();
}

PreviewDialog::~PreviewDialog() {
    // The destructor's body runs before Qt deletes the child widgets, so pageScene still exists
    // while the tiles are taken out of it.
    ClearPageItems();
    delete mapScene;
}

void PreviewDialog::BuildForm() {
    setWindowTitle("Окно предварительного просмотра");
    graphicsView = new QGraphicsView(this);
    graphicsView->setObjectName("graphicsView");
    // A dragged rubber band selects the tiles it touches; the scene's selectionChanged then leads
    // to PageFromTo, which renews the page numbers.
    graphicsView->setDragMode(QGraphicsView::RubberBandDrag);
    graphicsView->setWhatsThis(
        "изображение макета страниц, которое отображает вид выводимых документов в зависимости от выбора "
        "пользователя");

    auto* printerBox = new QGroupBox("Принтер", this);
    printerBox->setObjectName("groupBox");
    PrinterList = new QComboBox(printerBox);
    PrinterList->setObjectName("PrinterList");
    PrinterList->setWhatsThis(
        "Отображается имя активного принтера, при необходимости можно сделать активным любой принтер из "
        "раскрывающегося списка.");
    QPushButton* printerOptions = Button(printerBox, "printerOptions", "Настройка...",
                                         "Выбор принтера и размера страницы, настройка дополнительных параметров печати");
    auto* printerLayout = new QHBoxLayout(printerBox);
    printerLayout->addWidget(PrinterList, 1);
    printerLayout->addWidget(printerOptions);

    auto* pageBox = new QGroupBox("Параметры страницы", this);
    pageBox->setObjectName("groupBox_3");
    pageBox->setWhatsThis(
        "Настройка параметров страницы осуществляется стандартно. В поле Страниц указывается общее количество "
        "страниц документа. В поле Печатать номера выводятся номера страниц, выделенные в данный момент оператором");
    auto* orientBox = new QGroupBox("Ориентация", pageBox);
    orientBox->setObjectName("groupBox_2");
    // Both radio buttons share one parent, which makes them exclusive: checking one unchecks the
    // other, and both send toggled.
    bookOrientation = new QRadioButton("Книжная", orientBox);
    bookOrientation->setObjectName("bookOrientation");
    // Checked before the toggled signals are connected at the end of this method, so no preview is
    // started from here.
    bookOrientation->setChecked(true);
    albumOrientation = new QRadioButton("Альбомная", orientBox);
    albumOrientation->setObjectName("albumOrientation");
    auto* orientLayout = new QVBoxLayout(orientBox);
    orientLayout->addWidget(bookOrientation);
    orientLayout->addWidget(albumOrientation);
    auto* marginBox = new QGroupBox("Поля (мм)", pageBox);
    marginBox->setObjectName("groupBox_6");
    leftMargin = SpinBox(marginBox, "leftMargin", 0, 500);
    rightMargin = SpinBox(marginBox, "rightMargin", 0, 500);
    topMargin = SpinBox(marginBox, "topMargin", 0, 500);
    bottomMargin = SpinBox(marginBox, "bottomMargin", 0, 500);
    auto* marginLayout = new QGridLayout(marginBox);
    // The labels are made without a parent; the layout hands them to the box it belongs to, which
    // then owns them.
    marginLayout->addWidget(new QLabel("Левое"), 0, 0);
    marginLayout->addWidget(leftMargin, 0, 1);
    marginLayout->addWidget(new QLabel("Правое"), 0, 2);
    marginLayout->addWidget(rightMargin, 0, 3);
    marginLayout->addWidget(new QLabel("Верхнее"), 1, 0);
    marginLayout->addWidget(topMargin, 1, 1);
    marginLayout->addWidget(new QLabel("Нижнее"), 1, 2);
    marginLayout->addWidget(bottomMargin, 1, 3);
    // PrintPages reads the page count back from this field, so its text has to stay a plain
    // number.
    numPages = new QLineEdit(pageBox);
    numPages->setObjectName("numPages");
    numPages->setEnabled(false);
    numPages->setReadOnly(true);
    numPages->setWhatsThis("Общее количество страниц документа");
    pageFrom = new QLineEdit(pageBox);
    pageFrom->setObjectName("pageFrom");
    pageFrom->setReadOnly(true);
    pageFrom->setWhatsThis(
        "Страница, выделенная красной рамкой - выбрана для печати. Для выбора страницы подведите курсор мыши к "
        "требуемой сранице в окне предварительного просмотра и нажмите левую кнопку мыши. Для того, чтобы снять "
        "выделение - повторите операцию выбора страницы. Для выбора нескольких страниц следует осуществлять выбор "
        "страниц с нажатой клавишей \"Ctrl\"");
    auto* pageLayout = new QGridLayout(pageBox);
    pageLayout->addWidget(orientBox, 0, 0);
    pageLayout->addWidget(marginBox, 0, 1);
    pageLayout->addWidget(new QLabel("Страниц"), 1, 0);
    pageLayout->addWidget(numPages, 1, 1);
    pageLayout->addWidget(new QLabel("Печатать номера"), 2, 0);
    pageLayout->addWidget(pageFrom, 2, 1);

    auto* imageBox = new QGroupBox("Настройка изображения", this);
    imageBox->setObjectName("groupBox_7");
    dpi = SpinBox(imageBox, "dpi", 79, 600);
    dpi->setWhatsThis("Укажите требуемое разрешение изображения ");
    auto* areaBox = new QGroupBox("Область печати", imageBox);
    areaBox->setObjectName("groupBox_4");
    areaBox->setWhatsThis("Выбор области печати можно производить многократно");
    QPushButton* screen = Button(areaBox, "Screen", "По размеру окна",
                                 "При нажатии на кнопку По размеру окна в окне предварительного просмотра отображается "
                                 "область карты, видимая в данный момент в окне карты. ");
    QPushButton* object = Button(
        areaBox, "Object", "По объекту",
        "<html><head/><body><p>При нажатии на кнопку По объекту, следует идентифицировать интересующий объект в окне "
        "карты. В окне предварительного просмотра отображается область карты, содержащая указанный "
        "объект.</p></body></html>");
    QPushButton* allMap =
        Button(areaBox, "allMap", "Вся карта", "Отображение в окне предварительного просмотра всей карты.");
    QPushButton* fragment = Button(
        areaBox, "Fragment", "Фрагмент",
        "При нажатии на кнопку Фрагмент, оператору предлагается указать фрагмент в окне карты, после чего в окне "
        "предварительного просмотра отобразится указанный оператором фрагмент карты");
    QPushButton* resizeFrag = Button(
        areaBox, "ResizeFrag", "Изменение фрагмента",
        "<html><head/><body><p>При нажатии на кнопку Изменение фрагмента, в окне карты отображается ранее сохраненный "
        "фрагмент карты. Оператору предоставляется возможность изменить размеры и местоположение фрагмента. После "
        "двойного нажатия на левую кнопку манипулятора мышь в окне предварительного просмотра отобразится указанный "
        "оператором фрагмент карты</p></body></html>");
    auto* areaLayout = new QGridLayout(areaBox);
    areaLayout->addWidget(screen, 0, 0);
    areaLayout->addWidget(object, 0, 1);
    areaLayout->addWidget(allMap, 1, 0);
    areaLayout->addWidget(fragment, 1, 1);
    areaLayout->addWidget(resizeFrag, 2, 0, 1, 2);
    auto* offsetBox = new QGroupBox("Смещение (мм)", imageBox);
    offsetBox->setObjectName("groupBox_8");
    topPosition = SpinBox(offsetBox, "topPosition", 0, 99);
    topPosition->setWhatsThis("Смещение области печати");
    leftPosition = SpinBox(offsetBox, "leftPosition", 0, 99);
    leftPosition->setWhatsThis("Смещение области печати");
    auto* offsetLayout = new QGridLayout(offsetBox);
    offsetLayout->addWidget(new QLabel("Верхнее"), 0, 0);
    offsetLayout->addWidget(topPosition, 0, 1);
    offsetLayout->addWidget(new QLabel("Левое    "), 1, 0);
    offsetLayout->addWidget(leftPosition, 1, 1);
    Scale = new QComboBox(imageBox);
    Scale->setObjectName("Scale");
    Scale->setWhatsThis(
        "Программа печати поддерживает произвольный масштаб печати, который можно выбрать из списка Масштаб");
    // generatePreview and PrintPages turn the current text into a number, so an entry must hold
    // digits alone. A text that does not parse counts as 0 and gives no pages.
    Scale->addItems({"25000", "50000", "100000", "200000", "250000", "500000", "1000000", "2000000"});
    Composition = new QComboBox(imageBox);
    Composition->setObjectName("Composition");
    Composition->setWhatsThis(
        "В режиме По размеру страницы масштаб печати рассчитывается автоматически и изменению не подлежит. "
        "Постраничное деление производится в соответствии с размерами страницы, масштабом, заданной ориентацией "
        "страницы (книжная, альбомная), величиной полей страницы и смещением карты");
    // The order matters: index 1 is tested as the one-page mode in generatePreview and PrintPages.
    Composition->addItems({"Разбить постранично", "На одну страницу"});
    auto* imageLayout = new QGridLayout(imageBox);
    imageLayout->addWidget(new QLabel(" Разрешение изображения dpi(точки/дюйм)"), 0, 0);
    imageLayout->addWidget(dpi, 0, 1);
    imageLayout->addWidget(areaBox, 1, 0, 1, 2);
    imageLayout->addWidget(offsetBox, 2, 0, 1, 2);
    imageLayout->addWidget(new QLabel("Масштаб"), 3, 0);
    imageLayout->addWidget(Scale, 3, 1);
    imageLayout->addWidget(Composition, 4, 0, 1, 2);

    QPushButton* ok = Button(this, "Ok", "Печать", "Печать документа");
    QPushButton* cancel = Button(this, "Cancel", "Закрыть", "Закрыть окно диалога");
    auto* side = new QVBoxLayout;
    side->addWidget(printerBox);
    side->addWidget(pageBox);
    side->addWidget(imageBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(graphicsView, 1);
    layout->addLayout(side);
    // The page column is where the pages are chosen: as wide as the settings beside it.
    graphicsView->setMinimumSize(kPageColumnMinimum);
    resize(sizeHint());

    connect(printerOptions, &QPushButton::clicked, this, &PreviewDialog::on_printerOptions_clicked);
    connect(albumOrientation, &QRadioButton::toggled, this, &PreviewDialog::on_albumOrientation_toggled);
    connect(bookOrientation, &QRadioButton::toggled, this, &PreviewDialog::on_bookOrientation_toggled);
    connect(screen, &QPushButton::clicked, this, &PreviewDialog::on_Screen_clicked);
    connect(fragment, &QPushButton::clicked, this, &PreviewDialog::on_Fragment_clicked);
    connect(object, &QPushButton::clicked, this, &PreviewDialog::on_Object_clicked);
    // This button has two slots, which run in the order they are connected. PrintModeChange is
    // therefore sent first with Fragment and then with FragmentResize, and areaMode ends as
    // FragmentResize. Swapping the two lines would leave the dialog in the plain fragment mode.
    connect(resizeFrag, &QPushButton::clicked, this, &PreviewDialog::on_Fragment_clicked);
    connect(resizeFrag, &QPushButton::clicked, this, &PreviewDialog::on_FragmentResize_clicked);
    connect(allMap, &QPushButton::clicked, this, &PreviewDialog::on_allMap_clicked);
    connect(cancel, &QPushButton::clicked, this, &PreviewDialog::on_Cancel_clicked);
    connect(ok, &QPushButton::clicked, this, &PreviewDialog::on_Ok_clicked);
}

void PreviewDialog::ReadPrinterSettings() {
    // The margins are copied before a box is written. Once the signals are connected, a box that
    // changes calls setMargins, which writes all four boxes back to the printer, including those
    // not updated yet; reading the printer again in between would return old margins.
    const QMarginsF m = printer->pageLayout().margins(QPageLayout::Millimeter);
    leftMargin->setValue(int(m.left() + 0.5));
    topMargin->setValue(int(m.top() + 0.5));
    rightMargin->setValue(int(m.right() + 0.5));
    bottomMargin->setValue(int(m.bottom() + 0.5));
    const bool portrait = printer->pageLayout().orientation() == QPageLayout::Portrait;
    bookOrientation->setChecked(portrait);
    albumOrientation->setChecked(!portrait);
}

QRectF PreviewDialog::MapsSceneRect() const { return adminMaps ? adminMaps->sceneRect : QRectF(); }

// The factor from the maps' scene coordinates to preview pixels. A display scale of 50000 on a map
// with nominal scale 100000 and a correction of 1 gives 0.5, so an area 2000 wide becomes 1000
// preview pixels. Without a main map or nominal scale it is 0, which makes the scaled rectangle
// empty, and RenderPreviewImage then leaves the old picture alone.
double PreviewDialog::PreviewFactor() const {
    if (!adminMaps || !adminMaps->GetMainParamMap() || !(nominalScale > 0.0)) return 0.0;
    return DisplayScaleRounded(*adminMaps->GetMainParamMap()) / nominalScale * screenCorrection;
}

// The order is fixed by PreviewFactor: it needs screenCorrection, set here, and nominalScale, set
// by SetScaleFromMap, before BuildMapScene uses it to place the images.
void PreviewDialog::SetupForWindow() {
    areaMode = AllMap;
    printRect = MapsSceneRect();
    const TParamMap* main = adminMaps ? adminMaps->GetMainParamMap() : nullptr;
    if (main && main->PixelsPerCm > 0.0) {
        QPrinter screenPrinter(QPrinter::ScreenResolution);
        // At 96 dots per inch and 40 PixelsPerCm this gives 96 / 101.72, about 0.94. Without a
        // positive PixelsPerCm the former correction stays in force.
        screenCorrection = screenPrinter.resolution() / (main->PixelsPerCm * 2.543);
    }
    SetScaleFromMap();
    BuildMapScene();
}

void PreviewDialog::SetScaleFromMap() {
    pageRatio = 1.0;
    const TParamMap* main = adminMaps ? adminMaps->GetMainParamMap() : nullptr;
    if (!main) return;
    nominalScale = main->NominalScale;
    QStringList entries;
    for (int i = 0; i < Scale->count(); ++i) entries << Scale->itemText(i);
    const int index = PlaceScaleEntry(entries, initialScaleCount, QString::number(DisplayScaleRounded(*main)));
    // Clearing and refilling the list changes the current index several times. Unblocked, these
    // changes would run generatePreview with an empty or wrong scale; SetupForWindow builds the
    // preview itself right after this.
    const QSignalBlocker block(Scale);
    Scale->clear();
    Scale->addItems(entries);
    Scale->setCurrentIndex(index);
}

void PreviewDialog::BuildMapScene() {
    // items() returns a list of its own, so items can be removed and deleted while the loop walks
    // it.
    for (QGraphicsItem* item : mapScene->items()) {
        mapScene->removeItem(item);
        delete item;
    }
    if (!adminMaps) return;
    const double factor = PreviewFactor();
    const int n = adminMaps->Count();
    // The outer loop goes through the Order values from 0 to n, so maps are added from the lowest
    // to the highest and maps of equal Order keep their index order. A map whose Order lies
    // outside this range is not shown.
    for (int order = 0; order <= n; ++order) {
        for (int i = 0; i < n; ++i) {
            TObj* map = adminMaps->GetMap(i);
            if (!map || map->Order != order) continue;
            if (map->Type != kObjVectorMap && map->Type != kObjUserMap && map->Type != kObjRegion) continue;
            TImage* cache = adminMaps->GetImage(i);
            // Without an overview image the preview keeps what it shows.
            if (!cache || !cache->navImage || cache->navImage->isNull()) return;
            const QRectF bounds = cache->sceneExtent;
            if (bounds.width() <= 0.0 || bounds.height() <= 0.0) continue;
            auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(*cache->navImage));
            item->setZValue(order);
            // Stretches the overview image to the map's extent in preview pixels: an extent 4000
            // wide at factor 0.5 and an image 500 wide give 2000 / 500 = 4. The height uses the
            // same number, which keeps the image's proportions.
            const double e = bounds.width() * factor / cache->navImage->width();
            item->setTransform(QTransform::fromScale(e, e));
            item->setPos(bounds.x() * factor, bounds.y() * factor);
            item->setVisible(map->Visible == 1);
            mapScene->addItem(item);
        }
    }
    // Set explicitly because a scene's automatic rectangle grows with its items but does not
    // shrink when they are removed.
    mapScene->setSceneRect(mapScene->itemsBoundingRect());
    RenderPreviewImage(mapScene->sceneRect());
    generatePreview();
}

void PreviewDialog::RenderPreviewImage(const QRectF& source) {
    // Written as a negated comparison so that NaN is turned away as well. On this return and the
    // next one previewImage keeps its last picture.
    if (!(source.width() > 0.0) || !(source.height() > 0.0)) return;
    // The sides are cut to whole pixels, so a source narrower than one pixel gives a null image,
    // which is caught by the next check.
    QImage image(int(source.width()), int(source.height()), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    mapScene->render(&painter, QRectF(0, 0, image.width(), image.height()), source, Qt::KeepAspectRatio);
    painter.end();
    previewImage = image;
}

// More than a conversion: it also sets gripIndex to -1. A caller that only wants the numbers has
// to reckon with that.
QRectF PreviewDialog::ScaleToPreview(const QRectF& rect) {
    gripIndex = -1;
    const double f = PreviewFactor();
    return QRectF(rect.x() * f, rect.y() * f, rect.width() * f, rect.height() * f);
}

// Takes the int that the combo and spin box signals carry and ignores it; the values are read from
// the widgets.
void PreviewDialog::generatePreview(int) { generatePreview(); }

// Each step uses the one before. The ratio comes first because moveImage multiplies by it,
// CountPages needs ratio and offsets, and the tiles need the grid. PageFromTo is called by hand
// because CreatePageItems silences the scene's selection signal, and the fitting comes last
// because it measures the tiles.
void PreviewDialog::generatePreview() {
    if (Composition->currentIndex() == 1) {
        // In the one-page mode the ratio follows from image and page size, so the scale and the
        // offsets are closed to the user.
        Scale->setEnabled(false);
        leftPosition->setEnabled(false);
        topPosition->setEnabled(false);
        const QRectF p = printer->pageRect(QPrinter::DevicePixel);
        pageRatio = PageRatioForOnePage(previewImage.width(), previewImage.height(), offsetX, offsetY, p.width(),
                                        p.height());
    } else {
        Scale->setEnabled(true);
        leftPosition->setEnabled(true);
        topPosition->setEnabled(true);
        // A scale of 200000 on a nominal scale of 100000 gives 2: a page pixel then covers two
        // preview pixels, and fewer pages are needed than at 100000.
        pageRatio = PageRatioForScale(Scale->currentText().toDouble(), nominalScale);
    }
    moveImage();
    CountPages();
    numPages->setText(QString::number(pageCount));
    CreatePageItems();
    PageFromTo();
    FitPagesInView();
}

void PreviewDialog::moveImage() {
    // Dots per metre over 1000 are dots per millimetre. At 3780 dots per metre, 10 mm and a ratio
    // of 2, the offset is 3.78 x 10 x 2 = 75.6 preview pixels.
    const double k = previewImage.dotsPerMeterY() / 1000.0;
    offsetX = leftPosition->value() * k * pageRatio;
    offsetY = topPosition->value() * k * pageRatio;
}

void PreviewDialog::CountPages() {
    // The page rectangle is rounded to whole device pixels here, as CountPageGrid takes integers.
    // An empty grid sets pageCount to 0, and no tiles are made.
    const QRect p = printer->pageRect(QPrinter::DevicePixel).toRect();
    const TPageGrid grid =
        CountPageGrid(previewImage.width(), previewImage.height(), offsetX, offsetY, p.width(), p.height(), pageRatio);
    pageColumns = grid.columns;
    pageRows = grid.rows;
    pageCount = grid.count;
}

void PreviewDialog::ClearPageItems() {
    // Removing a selected tile announces a selection change: the list is emptied first
    // and the scene kept quiet so nothing walks tiles being deleted.
    const QList<QPageItem*> items = std::exchange(pageItems, {});
    const QSignalBlocker block(pageScene);
    for (QPageItem* item : items) {
        if (pageScene) pageScene->removeItem(item);
        delete item;
    }
}

void PreviewDialog::CreatePageItems() {
    ClearPageItems();
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    // Paper and printable area come in device pixels; times pageRatio they are in preview pixels,
    // the unit of previewImage.
    const QSize paperSize(RoundHalfUp(paper.width() * pageRatio), RoundHalfUp(paper.height() * pageRatio));
    const QRect printable(RoundHalfUp(page.left() * pageRatio), RoundHalfUp(page.top() * pageRatio),
                          RoundHalfUp(page.width() * pageRatio), RoundHalfUp(page.height() * pageRatio));
    // Selecting a tile would otherwise call PageFromTo for each one while the list is half built.
    const QSignalBlocker block(pageScene);
    // Tiles are made row by row, so the tile at index i is page i + 1. PageFromTo and PrintPages
    // rely on this order.
    for (int row = 0; row < pageRows; ++row)
        for (int column = 0; column < pageColumns && int(pageItems.size()) < pageCount; ++column) {
            // The tile is given the address of the member previewImage. That address stays the
            // same when RenderPreviewImage assigns a new picture.
            auto* item = new QPageItem(column, row, &previewImage, paperSize, printable);
            item->offsetX = offsetX;
            item->offsetY = offsetY;
            pageScene->addItem(item);
            // A rebuild selects all pages, so an earlier choice is lost whenever a changed setting
            // leads to generatePreview.
            item->setSelected(true);
            pageItems.append(item);
        }
}

void PreviewDialog::ArrangePages() {
    if (pageItems.isEmpty()) return;
    // One tile can stand for all of them, since CreatePageItems gives every tile the same paper
    // size.
    const double w = pageItems.first()->frameRect.width();
    const double h = pageItems.first()->frameRect.height();
    for (QPageItem* item : pageItems) item->setPos(item->column * w, item->row * h);
    pageScene->setSceneRect(pageScene->itemsBoundingRect());
}

void PreviewDialog::FitPagesInView() {
    ArrangePages();
    // Without tiles the view is left as it is.
    const QRectF items = pageScene->itemsBoundingRect();
    if (pageItems.isEmpty() || items.width() <= 0.0 || items.height() <= 0.0) return;
    // The smaller factor shows all pages: a view of 680 x 420 and tiles spanning 1360 x 1680 give
    // min(0.5, 0.25) = 0.25.
    const double s = std::min(graphicsView->width() / items.width(), graphicsView->height() / items.height());
    // scale() multiplies the present transform, so without the reset repeated calls would add up.
    graphicsView->resetTransform();
    graphicsView->scale(s, s);
}

// Runs on each selection change and at the end of generatePreview. It copies the scene's selection
// into the tiles' chosen flag, asks them to repaint and hands the flags over in page order.
void PreviewDialog::PageFromTo() {
    std::vector<bool> chosen;
    for (QPageItem* item : pageItems) {
        item->chosen = item->isSelected() ? 1 : 0;
        chosen.push_back(item->chosen != 0);
        item->update();
    }
    pageFrom->setText(PageFromToText(chosen));
}

// The text argument is unused. All four boxes are written together because the printer takes its
// margins as one set.
void PreviewDialog::setMargins(QString) {
    printer->setPageMargins(QMarginsF(leftMargin->value() + 0.01, topMargin->value() + 0.01,
                                      rightMargin->value() + 0.01, bottomMargin->value() + 0.01),
                            QPageLayout::Millimeter);
    generatePreview();
}

void PreviewDialog::on_albumOrientation_toggled(bool) {
    // A switch of orientation sends toggled from both buttons; the one being unchecked returns
    // here, so the preview is rebuilt once and not twice.
    if (!albumOrientation->isChecked()) return;
    printer->setPageOrientation(QPageLayout::Landscape);
    generatePreview();
}

void PreviewDialog::on_bookOrientation_toggled(bool) {
    if (!bookOrientation->isChecked()) return;
    printer->setPageOrientation(QPageLayout::Portrait);
    generatePreview();
}

void PreviewDialog::on_Screen_clicked() {
    areaMode = Screen;
    emit PrintModeChange(Screen);
    // screenRect is looked at after the signal has been sent, so a slot that runs directly can
    // still change it. With an empty screenRect the former print area stays.
    if (screenRect.width() > 0.0 && screenRect.height() > 0.0) {
        printRect = screenRect;
        gripIndex = -1;
        const double f = PreviewFactor();
        RenderPreviewImage(QRectF(screenRect.x() * f, screenRect.y() * f, screenRect.width() * f,
                                  screenRect.height() * f));
        generatePreview();
    }
}

void PreviewDialog::on_Fragment_clicked() {
    areaMode = Fragment;
    // The dialog gets out of the way of the map window. SetPrintRect and SetPrintObject show it
    // again once they have taken over an area.
    hide();
    emit PrintModeChange(Fragment);
}

void PreviewDialog::on_Object_clicked() {
    areaMode = Object;
    hide();
    emit PrintModeChange(Object);
}

void PreviewDialog::on_FragmentResize_clicked() {
    areaMode = FragmentResize;
    gripIndex = -1;
    hide();
    emit PrintModeChange(FragmentResize);
}

void PreviewDialog::on_allMap_clicked() {
    areaMode = AllMap;
    emit PrintModeChange(AllMap);
    // The full map needs no answer from outside, so the dialog stays open, and BuildMapScene
    // renders the whole scene and rebuilds the pages.
    printRect = MapsSceneRect();
    BuildMapScene();
}

void PreviewDialog::SetPrintRect(QRectF& rect) {
    // Changes the caller's rectangle too. A rectangle dragged from the lower right to the upper
    // left has a negative width and height, which this turns positive before the check.
    rect = rect.normalized();
    if (rect.width() <= 0.0 || rect.height() <= 0.0) return;
    if (!adminMaps || !adminMaps->GetMainParamMap()) return;
    TObj* main = adminMaps->GetMainMap();
    if (!main || (main->Type != kObjVectorMap && main->Type != kObjUserMap && main->Type != kObjRegion)) return;
    // printRect keeps scene coordinates for printing while the preview gets the scaled copy;
    // setting one without the other would print an area that differs from the one shown.
    printRect = rect;
    RenderPreviewImage(ScaleToPreview(rect));
    generatePreview();
    show();
}

void PreviewDialog::SetPrintObject(const TObj* obj) {
    if (!obj || !adminMaps || !adminMaps->GetMainParamMap()) return;
    const TViewTransform t(*adminMaps->GetMainParamMap());
    double px = 0, py = 0, qx = 0, qy = 0;
    // The corner (x1, y2) gives the top left and (x2, y1) the bottom right, so the rectangle has a
    // positive height when the map's y axis runs upwards and the screen's downwards.
    t.MapToScreenScrolled(obj->Bounds.x1, obj->Bounds.y2, &px, &py);
    t.MapToScreenScrolled(obj->Bounds.x2, obj->Bounds.y1, &qx, &qy);
    printRect = QRectF(px, py, qx - px, qy - py);
    RenderPreviewImage(ScaleToPreview(printRect));
    generatePreview();
    show();
}

void PreviewDialog::setPrinterName(QString name) {
    // This name is the list's own entry and not that of a printer, so it selects the output format
    // and is not passed on as a printer name.
    if (name == kPdfPrinterName) {
        printer->setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPrinterName(name);
    }
}

void PreviewDialog::on_printerOptions_clicked() {
    QPageSetupDialog setup(printer.get(), this);
    if (setup.exec() != QDialog::Accepted) return;
    ReadPrinterSettings();
    // Needed even if no margin changed: a new paper size alters the page rectangle without
    // touching any box whose signal would rebuild the preview.
    generatePreview();
}

void PreviewDialog::PrinterOption() {
    ReadPrinterSettings();
    generatePreview();
}

// Empties both scenes but keeps the scene objects and previewImage, so SetupForWindow can fill the
// dialog again later.
void PreviewDialog::ClearScenes() {
    ClearPageItems();
    for (QGraphicsItem* item : mapScene->items()) {
        mapScene->removeItem(item);
        delete item;
    }
}

void PreviewDialog::on_Cancel_clicked() {
    // The same signals and clean-up, in the same order, as in closeEvent; a step added to one way
    // out belongs in the other too.
    emit PrintModeChange(AllMap);
    ClearScenes();
    emit changeM();
    accept();
}

void PreviewDialog::closeEvent(QCloseEvent* event) {
    emit PrintModeChange(AllMap);
    ClearScenes();
    emit changeM();
    event->accept();
}

void PreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only the zoom is renewed. Calling generatePreview here would select all pages again and undo
    // the user's choice on every resize.
    FitPagesInView();
}

bool PreviewDialog::PrinterUnavailable() {
    return printer->printerState() == QPrinter::Aborted || printer->printerState() == QPrinter::Error;
}

bool PreviewDialog::StartNewPage() { return printer->newPage(); }

void PreviewDialog::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::Information, "Сообщение", text, QMessageBox::Ok);
    box.exec();
}

QString PreviewDialog::AskPdfFileName() {
    return AskSaveFileName(this, "Печать в файл", pdfFileName, "PDF (*.pdf)");
}

bool PreviewDialog::AskReplacePdf(const QString& fileName) {
    QMessageBox box(QMessageBox::Question, "Печать в файл",
                    QStringLiteral("Файл %1 уже существует.\nЗаменить его?").arg(fileName));
    QPushButton* yes = box.addButton("Да", QMessageBox::YesRole);
    box.addButton("Нет", QMessageBox::NoRole);
    box.exec();
    // Anything but a click on the yes button counts as a refusal, and PrintPages then asks for
    // another name.
    return box.clickedButton() == yes;
}

void PreviewDialog::on_Ok_clicked() {
    PrintPages();
    // PrintPages returns early in many places, so these two steps stand outside it and run after
    // every outcome. Without the old resolution the next preview would measure its pages in print
    // pixels and count them wrongly.
    emit PrintModeChange(AllMap);
    printer->setResolution(int(screenResolution));
}

void PreviewDialog::PrintPages() {
    if (PrinterUnavailable()) {
        ShowMessage("Выбранный принтер недоступен");
        return;
    }
    bool anySelected = false;
    for (QPageItem* item : pageItems) anySelected = anySelected || item->isSelected();
    if (!anySelected) {
        ShowMessage("Укажите страницы для печати");
        return;
    }
    // Dots per metre turned into whole dots per inch: 3780 / 39.4 is 95.9, cut to 95.
    int di = int(previewImage.dotsPerMeterY() / 39.4);
    // A null preview image reports 0 dots per metre. A fresh one-pixel image supplies Qt's default
    // then, which keeps the division below from dividing by zero.
    if (di <= 0) di = int(QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterY() / 39.4);
    printer->setResolution(dpi->value());
    double s = Scale->currentText().toDouble();
    // The reverse of PageRatioForScale: the list's text has no effect in the one-page mode, so the
    // scale is taken back from the fitted ratio.
    if (Composition->currentIndex() == 1) s = pageRatio * nominalScale;
    const TParamMap* main = adminMaps ? adminMaps->GetMainParamMap() : nullptr;
    if (!main) return;
    const double d = main->GetDisplayScale() * 100.0;
    // How much finer the print is than the screen: 300 dots per inch over 95 with a correction of
    // 1 gives about 3.16. DrawMapsToDevice reads this member, so it has to be set before the first
    // page is drawn.
    printSizeFactor = dpi->value() / double(di) * screenCorrection;
    // Read after setResolution, so the rectangle counts pixels of the print resolution.
    const QRectF p = printer->pageRect(QPrinter::DevicePixel);
    const int n = numPages->text().toInt();
    if (!(d > 0.0) || !(printSizeFactor > 0.0)) return;
    // Scene pixels per device pixel: printing at 100000 what is displayed at 50000, with a size
    // factor of 4, gives 2 / 4 = 0.5.
    const double g = (s / d) / printSizeFactor;
    // Stays empty for a real printer, which the later steps use as their test. Declared before the
    // name guard and the painter because locals are destroyed in reverse: on an early return the
    // painter lets go first, then the name is put back, and the folder goes last.
    std::unique_ptr<TScratchFolder> scratch;
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        // The name is remembered from the last print; a file already under it is written
        // over only when the user says so, else another name is asked for (the file
        // dialog asks itself about a file it is given).
        if (pdfFileName.isEmpty()) pdfFileName = printer->outputFileName();
        if (pdfFileName.isEmpty() || (QFileInfo::exists(pdfFileName) && !AskReplacePdf(pdfFileName))) {
            const QString chosen = AskPdfFileName();
            if (chosen.isEmpty()) return;
            pdfFileName = chosen;
        }
        // Not over a file a window shows (a member of a map set, a region's passport, a
        // raster's world file...): the map would no longer open.
        if (const int refused = RefuseWritingOverShownSet(
                pdfFileName, adminMaps ? adminMaps->maps : QVector<TObj*>(), adminMaps)) {
            ShowMessage(ShownSetRefusalText(refused, pdfFileName));
            return;
        }
        // The printer writes its file by name and in place: the pages go into a scratch
        // file of their own, which takes the chosen name only once it is whole. The
        // scratch lies beside the file (where its writer puts the file's temporary too), on
        // the disk the print is for: a full temporary folder stops no print, and a failure
        // is that disk's.
        scratch = PrintScratch(pdfFileName);
        if (!scratch->Made()) {
            ShowMessage(WriteFailureText(pdfFileName, SystemErrorText(scratch->Error())));
            return;
        }
        printer->setOutputFileName(scratch->FilePath("print.pdf"));
    }
    // The printer keeps the chosen name, whatever becomes of the print.
    const struct NameBack {
        // Null when no scratch folder is in use; the destructor then leaves the printer alone.
        QPrinter* printer;
        QString name;
        ~NameBack() {
            if (printer) printer->setOutputFileName(name);
        }
    } nameBack{scratch ? printer.get() : nullptr, pdfFileName};
    QPainter painter;
    if (!painter.begin(printer.get())) {
        ShowMessage("Печать на указанный принтер невозможна");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double k = previewImage.dotsPerMeterY() / 1000.0;
    // The same conversion as in moveImage, but with printSizeFactor in place of pageRatio, because
    // PageAreaFor expects the offsets in device pixels.
    const double bx0 = leftPosition->value() * k * printSizeFactor;
    const double by0 = topPosition->value() * k * printSizeFactor;
    // Counted ahead so that a new page is started only between two chosen pages. Starting one
    // after the last would put out an empty sheet.
    int chosenCount = 0;
    for (int i = 0; i < pageItems.size() && i < n; ++i)
        if (pageItems[i]->isSelected()) ++chosenCount;
    int printed = 0;
    for (int i = 0; i < pageItems.size() && i < n; ++i) {
        QPageItem* item = pageItems[i];
        if (!item->isSelected()) continue;
        const TPageArea area = PageAreaFor(item->column, item->row, p.size(), bx0, by0, g, printRect);
        // The overlay has one pixel per scene pixel, while the page below is in device pixels;
        // drawing it over the whole page later stretches it to fit. If its size is not allowed,
        // the page is printed without it.
        const QSize overlaySize(int(area.source.width()), int(area.source.height()));
        QImage overlay;
        if (windowScene && ImageSizeAllowed(overlaySize)) {
            overlay = QImage(overlaySize, QImage::Format_ARGB32);
            overlay.fill(Qt::transparent);
            QPainter op(&overlay);
            windowScene->render(&op, QRectF(0, 0, overlay.width(), overlay.height()), area.source,
                                Qt::KeepAspectRatio);
        }
        const QSize pageSize(int(area.target.width()), int(area.target.height()));
        QImage page;
        if (ImageSizeAllowed(pageSize)) page = QImage(pageSize, QImage::Format_ARGB32);
        // A refused size and a failed allocation both leave a null image and end the print the
        // same way.
        if (page.isNull()) {
            // The wait cursor has to be lifted on this way out too, and before the message box
            // opens. The return also skips the placing step, so the chosen file name is left
            // untouched.
            QApplication::restoreOverrideCursor();
            ShowMessage("Не достаточно памяти для печати страницы!");
            painter.end();
            return;
        }
        page.fill(Qt::white);
        // The maps go onto the white page first and the overlay on top of them; the other order
        // would cover the overlay.
        DrawMapsToDevice(&page, area.source, QRectF(0, 0, page.width(), page.height()));
        if (!overlay.isNull()) {
            QPainter gp(&page);
            gp.drawImage(QRectF(0, 0, page.width(), page.height()), overlay);
        }
        // The target's corner carries the offset in the first column and row and is 0 elsewhere,
        // so continued pages start at the edge of the printable area.
        painter.drawImage(QPointF(area.target.x(), area.target.y()), page);
        ++printed;
        if (printed < chosenCount && !StartNewPage()) ShowMessage("Принтер не готов");
    }
    // Ending the painter completes the PDF file, so this must come before the file is read and
    // placed. A failed end keeps the unfinished file from being placed at all.
    const bool ended = painter.end();
    if (!ended) ShowMessage("Принтер не готов");
    QApplication::restoreOverrideCursor();
    if (scratch && ended) {
        QString reason;
        if (!PlacePrintedFile(scratch->FilePath("print.pdf"), pdfFileName, &reason))
            ShowMessage(WriteFailureText(pdfFileName, reason));
    }
}

bool PreviewDialog::PlacePrintedFile(const QString& printed, const QString& target, QString* reason) {
    // A PDF file is whole when it ends with its end-of-file mark; one cut short is not
    // put in place of anything.
    QFile file(printed);
    const qint64 size = file.size();
    QByteArray tail;
    // Reads at most the last 1024 bytes: a file of 5000 bytes is read from 3976, one of 600 from
    // its start. A missing, empty or unreadable file leaves the tail empty and is treated like one
    // cut short.
    if (file.open(QIODevice::ReadOnly) && size > 0 && file.seek(std::max<qint64>(0, size - 1024)))
        tail = file.read(1024);
    file.close();
    if (!tail.contains("%%EOF")) {
        // The printer does not say why it stopped: its disk does, when it is the cause
        // (full, or gone read-only).
        *reason = SystemErrorText(WriteFailureCauseAt(QFileInfo(printed).absolutePath()));
        return false;
    }
    TReplacedFile placed(target);
    FILE* out = placed.Open();
    // The chain stops at the first failure, so Commit is reached only after the file was opened
    // and fully copied. On failure the reason is fetched before Discard is called, with a general
    // input/output error standing in when none is given.
    if (out && CopyFileInto(QFile::encodeName(printed).toStdString(), out) && placed.Commit()) return true;
    *reason = placed.Reason().isEmpty() ? SystemErrorText(EIO) : placed.Reason();
    placed.Discard();
    return false;
}

void PreviewDialog::DrawMapsToDevice(QPaintDevice* device, const QRectF& source, const QRectF& target) {
    // The leading :: in the call below picks the free function; the member of the same name would
    // hide it otherwise. The flags follow userMapFlag, and the size factor is the one PrintPages
    // has just set.
    if (!adminMaps) return;
    ::DrawMapsToDevice(device, *adminMaps, source, target, PrintDrawFlags(userMapFlag != 0), printSizeFactor,
                       TSceneToWorld::MainMap);
}

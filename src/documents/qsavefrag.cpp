/*
 * Turns a rectangle of the map scene into an image, either through a dialog that saves it to a
 * file or directly in memory. The dialog takes its starting resolution, scale and folder from the
 * main map. Saving asks for a name, checks it, forms the image from the maps with the scene's
 * items on top, encodes it and only then replaces the file. The constructor without a form serves
 * FormImageScaled, which reads no widgets and draws the maps alone.
 */
#include "documents/qsavefrag.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "documents/drawmapsto.h"
#include "documents/pagelayout.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/errortext.h"
#include "model/replacedfile.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "model/ui/tdialogprompter.h"
#include "model/userfiles.h"

namespace {

const char* const kMessageTitle = "Сохранение фрагмента изображения";

// Dots per inch of an image's vertical resolution, as the form shows it.
int ImageDpi(const QImage& image) { return int(image.dotsPerMeterY() / 39.4); }

// The default resolution of a new image: what the window's images carry when none exists.
int DefaultImageDpi() { return ImageDpi(QImage(1, 1, QImage::Format_ARGB32)); }

}  // namespace

QSaveFrag::QSaveFrag(const QRectF& fragmentIn, QGraphicsScene* scene, QAdminMaps* maps, QWidget* parent)
    : QDialog(parent), windowScene(scene), adminMaps(maps), fragment(fragmentIn) {
    // The dialog is destroyed once closed, so it must be created with new and its pointer not used
    // after exec.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildForm();
    if (!adminMaps || !adminMaps->GetMainParamMap()) return;
    // A drag up or left gives negative sizes: from (100, 80) to (40, 20) the width is -60.
    // Normalizing makes it x 40, y 20, 60 by 60, which the size checks and drawing rely on.
    fragmentRect = fragment.normalized().toRect();
    TObj* main = adminMaps->GetMainMap();
    if (!main) return;
    std::string mapFile;
    // The type tag decides the cast. Any other kind of main map leaves the path empty, and the
    // current directory is offered instead.
    if (main->Type == kObjVectorMap) mapFile = static_cast<TMap*>(main)->GetFileName();
    if (main->Type == kObjRegion) mapFile = static_cast<TReg*>(main)->GetFileName();
    const QString folder =
        mapFile.empty() ? QDir::currentPath() : QFileInfo(QString::fromStdString(mapFile)).absolutePath();
    fileName = folder + "/" + tr("UnName.png");
    TImage* cache = adminMaps->GetImageOfMap(main);
    // Borrowed from the map's cache and read again in FormImage, so it has to stay alive as long
    // as the dialog.
    windowImage = cache ? cache->image : nullptr;
    // ImageDpi truncates, so 3780 dots per metre shows as 95. The spin box pulls values outside
    // its range to the nearest limit.
    dpi->setValue(windowImage ? ImageDpi(*windowImage) : DefaultImageDpi());
    const QString text = QString::number(DisplayScaleCut(*adminMaps->GetMainParamMap()));
    int index = scale->findText(text);
    // A window scale that is not in the standard list is appended, so the form still opens on the
    // scale the user sees.
    if (index < 0) {
        scale->addItem(text);
        index = scale->count() - 1;
    }
    scale->setCurrentIndex(index);
}

QSaveFrag::QSaveFrag(const QRectF& fragmentIn, QAdminMaps* maps)
    : adminMaps(maps), fragment(fragmentIn), fragmentRect(fragmentIn.normalized().toRect()) {}

void QSaveFrag::BuildForm() {
    setWindowTitle("Сохранение изображения");
    setWindowModality(Qt::WindowModal);
    setWhatsThis(
        "Диалог позволяет сохранить указанный фрагмент изображения в файл. Если на экран выводится сообщение о "
        "невозможности сохранения изображения, следует уменьшить разрешение изображения и/или увеличить масштаб");
    auto* group = new QGroupBox("Параметры изображения", this);
    group->setObjectName("groupBox_2");
    group->setWhatsThis("Выбор требуемых параметров изображения");
    auto* label = new QLabel("<html><head/><body><p>Разрешение dpi</p><p> (точки/дюйм)</p></body></html>", group);
    label->setObjectName("label");
    dpi = new QSpinBox(group);
    dpi->setObjectName("dpi");
    dpi->setRange(79, 600);
    dpi->setWhatsThis("Укажите требуемое разрешение изображения ");
    auto* label2 = new QLabel("<html><head/><body><p align=\"right\">Масштаб </p></body></html>", group);
    label2->setObjectName("label_2");
    scale = new QComboBox(group);
    scale->setObjectName("scale");
    scale->setWhatsThis("Укажите требуемый масштаб");
    // These texts are parsed as numbers in FormImage and compared with QString::number output in
    // the constructor, so they must stay plain digits without separators.
    scale->addItems({"5000", "10000", "25000", "50000", "100000", "200000", "500000", "1000000"});
    auto* grid = new QGridLayout(group);
    grid->addWidget(label, 0, 0);
    grid->addWidget(dpi, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(scale, 1, 1);
    pushButtonSave = new QPushButton("Сохранить", this);
    pushButtonSave->setObjectName("pushButtonSave");
    pushButtonSave->setWhatsThis("Сохранить изображение в файл");
    pushButtonCancel = new QPushButton("Отменить", this);
    pushButtonCancel->setObjectName("pushButtonCancel");
    pushButtonCancel->setWhatsThis("Закрыть диалог без сохранения изображения");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pushButtonSave);
    buttons->addWidget(pushButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(pushButtonSave, &QPushButton::clicked, this, &QSaveFrag::on_pushButtonSave_clicked);
    connect(pushButtonCancel, &QPushButton::clicked, this, &QSaveFrag::on_pushButtonCancel_clicked);
}

// Callers must have checked adminMaps and its main parameters first, as FormImage does.
double QSaveFrag::ScaleFactorBase() const {
    return adminMaps->GetMainParamMap()->GetDisplayScale();
}

bool QSaveFrag::FormImage() {
    if (!adminMaps || !adminMaps->GetMainParamMap() || !dpi || !scale) return false;
    int di = windowImage ? ImageDpi(*windowImage) : DefaultImageDpi();
    // A resolution below one dot per inch truncates to 0 and would break the division that
    // follows. With 300 chosen against 95, dpiRatio is about 3.16.
    if (di <= 0) di = DefaultImageDpi();
    dpiRatio = double(dpi->value()) / di;
    const double s = scale->currentText().toDouble();
    // Text that is not a number parses as 0 and is refused here, before it becomes a divisor. The
    // negated test also refuses NaN.
    if (!(s > 0.0)) return false;
    // A smaller scale denominator gives a larger factor: if the base times 100 is 100000, choosing
    // 50000 gives 2 and choosing 200000 gives 0.5.
    const double f = ScaleFactorBase() * 100.0 / s;
    const int w0 = fragmentRect.width();
    const int h0 = fragmentRect.height();
    const QSize size = FragmentImageSize(w0, h0, dpiRatio, f);
    // A fragment without area has no image to form.
    if (w0 <= 0 || h0 <= 0 || !ImageSizeAllowed(size)) return false;
    image = QImage(size, QImage::Format_ARGB32);
    if (image.isNull()) return false;
    // A new QImage holds undefined pixels, so it must be filled before drawing. White also shows
    // wherever the maps paint nothing.
    image.fill(Qt::white);
    const QRectF source(fragmentRect.x(), fragmentRect.y(), w0, h0);
    DrawFragmentMaps(image, source, QRectF(0, 0, image.width(), image.height()));
    if (windowScene) {
        // Scene items are rendered at one pixel per scene unit and then stretched over the whole
        // image, so they keep their place and proportions relative to the maps at any resolution
        // or scale.
        QImage overlay(w0, h0, QImage::Format_ARGB32);
        if (!overlay.isNull()) {
            overlay.fill(Qt::transparent);
            {
                // The inner block ends this painter before the overlay is read as a source below.
                QPainter painter(&overlay);
                windowScene->render(&painter, QRectF(0, 0, w0, h0), source, Qt::KeepAspectRatio);
            }
            QPainter painter(&image);
            painter.drawImage(QRectF(0, 0, image.width(), image.height()), overlay);
        }
    }
    // Only records the resolution in the image for programs that compute its physical size; the
    // pixel count was settled by dpiRatio above.
    image.setDotsPerMeterX(DotsPerMetre(dpi->value()));
    image.setDotsPerMeterY(DotsPerMetre(dpi->value()));
    return true;
}

// Returns a new image that the caller must delete, or null when the maps, the nominal scale or the
// size do not allow one. Unlike FormImage, it keeps a transparent background and leaves out the
// scene's items.
QImage* QSaveFrag::FormImageScaled(double factor) {
    if (!adminMaps || !adminMaps->GetMainMap() || !adminMaps->GetMainParamMap()) return nullptr;
    const TParamMap& param = *adminMaps->GetMainParamMap();
    if (param.NominalScale <= 0) return nullptr;
    const int d0 = DefaultImageDpi();
    // The recorded resolution grows with the factor: a default of 95 and a factor of 2 give 190.
    const int dOut = int(d0 * factor);
    dpiRatio = 1.0;
    const double g = param.GetDisplayScale() * 100.0 / param.NominalScale;
    const int w0 = fragmentRect.width();
    const int h0 = fragmentRect.height();
    const QSize size = FragmentImageSize(w0, h0, g, factor);
    if (!ImageSizeAllowed(size)) return nullptr;
    auto* result = new QImage(size, QImage::Format_ARGB32);
    if (result->isNull()) {
        delete result;
        return nullptr;
    }
    result->fill(Qt::transparent);
    DrawFragmentMaps(*result, QRectF(fragmentRect.x(), fragmentRect.y(), w0, h0),
                     QRectF(0, 0, result->width(), result->height()));
    result->setDotsPerMeterX(DotsPerMetre(dOut));
    result->setDotsPerMeterY(DotsPerMetre(dOut));
    return result;
}

void QSaveFrag::DrawFragmentMaps(QImage& target, const QRectF& source, const QRectF& targetRect) {
    // User maps keep the ordinary flags here whatever the window prints them with.
    DrawMapsToDevice(&target, *adminMaps, source, targetRect, kDrawNormal, 1.0, TSceneToWorld::OwnMap);
}

QString QSaveFrag::AskFileName() {
    QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    return AskSaveFileName(this, "Укажите файл", fileName, FragmentFilter(formats));
}

void QSaveFrag::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::Warning, kMessageTitle, text, QMessageBox::Ok, this);
    box.exec();
}

void QSaveFrag::on_pushButtonCancel_clicked() { close(); }

void QSaveFrag::on_pushButtonSave_clicked() {
    fileName = AskFileName();
    if (fileName.isEmpty()) return;
    const QString failure = FileNotWrittenText(fileName, QString());
    // Not over a file a window shows (a member of a map set, a region's passport, a
    // raster's world file...): the map would no longer open. Told before anything is
    // formed, whatever the name's suffix; the dialog stays for another name.
    if (const int refused =
            RefuseWritingOverShownSet(fileName, adminMaps ? adminMaps->maps : QVector<TObj*>(), adminMaps)) {
        ShowMessage(FileNotWrittenText(RefusedFile(fileName), RefusalReason(refused, fileName)));
        return;
    }
    // The format follows the name's suffix: a name that gives none the platform writes is
    // refused before anything is formed or the file is touched, and the dialog stays.
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    // The suffix was lowered first because Qt lists its formats in lower case, so "Map.PNG" is
    // accepted as png.
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        ShowMessage(failure + "Ошибка при определении  формата изображения");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool formed = FormImage();
    // Restored before the result is checked, so the message box does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    // Every refusal in FormImage ends in this one message. The dialog stays open so that other
    // values can be tried.
    if (!formed) {
        ShowMessage("Недостаточно памяти для формирования изображения.\nУменьшите разрешение и/или масштаб");
        return;
    }
    // The picture is encoded whole in memory, then replaces the old file by a temporary
    // and a rename: a full disk leaves the old file as it was and is told as a failure.
    QByteArray bytes;
    // The buffer writes straight into bytes, which must therefore outlive it and the writer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    QString reason;
    // If encoding fails, the file on disk has not been touched yet, and the writer's own error is
    // what gets reported.
    bool written = writer.write(image);
    if (!written)
        reason = writer.errorString();
    else
        written = ReplaceFileWith(fileName, bytes, &reason);
    if (written)
        ShowMessage(QString("Запись выполнена успешно - файл  %1:\n").arg(fileName));
    else
        ShowMessage(failure + reason);
    // Reached after a success and after a failed write alike, while the earlier refusals return
    // with the dialog open. Closing comes last because the dialog is deleted on close.
    close();
}

// Images in map windows: a raster window that shows one image in its own pixels for
// picking reference points, and photos and raster maps laid over a window's maps at
// their place on the ground from their world or transform files.

#include <QErrorMessage>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "mapwindow/waitcursor.h"
#include "model/theldfile.h"
#include "model/timmap.h"
#include "model/tmap.h"
#include "model/tmapstyle.h"
#include "model/tparammap.h"
#include "model/tsetjournal.h"
#include "model/tuserprompter.h"
#include "raster/qcoor_pr.h"
#include "raster/trastrimage.h"
#include "raster/worldfile.h"
#include "render/linetypes.h"

namespace {

// The load failure in the words of the raster window or of an overlay.
QString LoadFailureText(int rc, bool rasterWindow) {
    switch (rc) {
        case -1:
            return MapChild::tr("Ошибка открытия файла растрового изображения");
        case -4:
            return rasterWindow ? MapChild::tr("Растровое изображение слишком велико")
                                : MapChild::tr("Изображение слишком велико");
        case -5:
            return MapChild::tr("Ошибка при определении  формата изображения");
        default:
            return MapChild::tr("Ошибка загрузки изображения");
    }
}

// The reason a file was not read on a line of its own after a text that names the file;
// nothing when there is none to tell.
QString WhyLine(const QString& why) {
    return why.isEmpty() ? QString() : QStringLiteral("\n") + why;
}

// The file name without its extension: cut at the last dot of the file's own name, so
// that a dot in a folder name is never taken for one.
QString BaseWithoutExtension(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const int slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return dot > slash ? fileName.left(dot) : fileName;
}

QString UpperSuffix(const QString& fileName) {
    const QString base = BaseWithoutExtension(fileName);
    return base.size() < fileName.size() ? fileName.mid(base.size() + 1).toUpper() : QString();
}

// Whether the pattern matches the name after its first character.
bool MatchesAfterFirst(const QString& name, const char* pattern) {
    return name.indexOf(QRegularExpression(QString::fromLatin1(pattern)), 1) >= 1;
}

// Before a byte of an image is read: what a write of its group that was cut (the
// transform's image with its transform and world files, written whole) left is undone,
// so the image is never laid by the world file of another write. False when the group
// cannot be read whole now; *told is what the user is to be told either way.
bool ImageGroupWhole(const QString& fileName, QString* told) {
    if (RecoveredWhole(RecoverGroupWrites(fileName), told)) return true;
    *told += QStringLiteral("\n") + fileName;
    return false;
}

}  // namespace

void MapChild::RasterWarning(const QString& text) {
    if (prompter) {
        prompter->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"), text);
        return;
    }
    QMessageBox::warning(this, tr("ТЕРВАН"), text, QMessageBox::Ok);
}

void MapChild::RasterError(const QString& text) {
    // A new dialog each time: the box's "do not show again" never silences a later one.
    auto* message = new QErrorMessage(this);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->showMessage(text);
}

bool MapChild::OpenRastrForBinding(const QString& fileName, TResFStore* store) {
    QString told;
    const bool whole = ImageGroupWhole(fileName, &told);
    if (!told.isEmpty()) RasterWarning(told);
    if (!whole) return false;
    TRastrImage loader;
    int rc = 0;
    QString why;
    {
        WaitCursor wait;
        rc = loader.Load(fileName, &why);
    }
    if (rc < 0) {
        RasterWarning(LoadFailureText(rc, true) + tr("\n %1:").arg(fileName) + WhyLine(why));
        return false;
    }
    if (!loader.Image() || !loader.ImImagePtr()) return false;
    std::unique_ptr<QImage> display = loader.TakeImage();
    std::shared_ptr<ImImage> im = loader.TakeImImage();
    const int w = im->width, h = im->height;

    auto* map = new TImMap(im, w, h);
    map->SetFileName(QFile::encodeName(fileName).toStdString());
    // The image is held while the window shows it (see THeldFile).
    map->FileHolds.push_back(
        THeldFile::Take(map->GetFileName(), static_cast<const TObj*>(map), THeldFile::Kind::Raster));
    map->Order = 0;
    map->Visible = 1;
    if (map->Style) map->Style->Init(store);
    // The image's own pixels are the window's coordinates.
    map->Bounds = TRectD(0.0, 0.0, double(w), double(h));
    TParamMap* p = map->Param;
    p->ScreenRect = p->VisibleRect = p->Extent = TRectD(0.0, 0.0, double(w), double(h));
    p->Flags |= kParamMainMap | kParamActiveMap;
    auto* cache = new TImage(display.release(), QRectF(0, 0, w, h), nullptr);
    cache->sceneExtent = QRectF(0, 0, w, h);

    adminMaps->InsertMap(cache, map, -1);
    adminMaps->sceneRect = QRectF(0, 0, w, h);
    scene->setSceneRect(adminMaps->sceneRect);
    ShowDisplayScale();
    return true;
}

void MapChild::LoadGeoImage(const QString& fileName) {
    LoadGeoOverlay(fileName, true);
}

void MapChild::LoadGeoRastr(const QString& fileName) {
    LoadGeoOverlay(fileName, false);
}

void MapChild::LoadGeoOverlay(const QString& fileName, bool photo) {
    TParamMap* main = adminMaps->GetMainParamMap();
    auto* vector = dynamic_cast<TMap*>(adminMaps->GetActiveVectorMap());
    if (!main || !vector) return;
    const TMapFrame frame = vector->Frame;

    QString told;
    const bool whole = ImageGroupWhole(fileName, &told);
    if (!told.isEmpty()) RasterWarning(told);
    if (!whole) return;
    TRastrImage loader;
    int rc = 0;
    QString why;
    {
        WaitCursor wait;
        rc = loader.Load(fileName, &why);
    }
    if (rc < 0) {
        RasterWarning(LoadFailureText(rc, false) + tr("\n %1:").arg(fileName) + WhyLine(why));
        return;
    }
    const QString notShown = tr("Растр не удалось отобразить файл  %1:\n").arg(fileName);
    if (!loader.Image() || !loader.ImImagePtr()) {
        RasterError(notShown);
        return;
    }
    std::unique_ptr<QImage> display = loader.TakeImage();
    std::shared_ptr<ImImage> im = loader.TakeImImage();
    if (!photo) {
        // A raster map is shown in colour with its key colour see-through, bilevel ones too.
        auto copy = std::make_unique<QImage>(display->convertToFormat(QImage::Format_ARGB32));
        display.reset();
        if (copy->isNull()) {
            RasterError(notShown);
            return;
        }
        SetKeyColorAlpha(*copy, 0);
        display = std::move(copy);
    }

    // The world file beside the image.
    const QString base = BaseWithoutExtension(fileName);
    const QString suffix = UpperSuffix(fileName);
    QString worldName = base;
    if (suffix == QLatin1String("BMP"))
        worldName += QStringLiteral(".bpw");
    else if (!photo || suffix == QLatin1String("TIF"))
        worldName += QStringLiteral(".tfw");

    double values[6] = {0, 0, 0, 0, 0, 0};
    int32_t numbers = 0;
    double geo[4] = {0, 0, 0, 0};  // latitude, longitude of the lower-left corner; extents
    bool fromWorldFile = false;
    QString readName = worldName;
    if (ReadWorldFile(worldName, values, 6, &numbers, &why) == 1) {
        fromWorldFile = true;
    } else if (!why.isEmpty()) {
        // Something lies at the world file's name that is no file (a folder, a pipe): the
        // user is told what, not asked for another file as when there is none.
        RasterWarning(tr("Не удалось загрузить файл параметров  %1:\n").arg(worldName) + why);
        return;
    } else {
        const QString title = tr("Открыть файл");
        const QString folder = QFileInfo(fileName).absolutePath();
        const QString filter = photo ? tr("Мировой файл (*.tfw);;Мировой файл (*.bpw);;Файл параметров "
                                          "трансформирования (*.itt);; "
                                          "Все файлы (*.*)")
                                     : tr("Мировой файл (*.tfw);;Внутренний Файл параметров "
                                          "трансформирования (*.itt);; Все файлы (*.*)");
        const QString chosen = prompter ? prompter->OpenFileName(title, folder, filter)
                                        : QFileDialog::getOpenFileName(this, title, folder, filter);
        if (chosen.isEmpty()) {
            RasterError(tr("Не найден файл параметров  %1:\n").arg(worldName));
            return;
        }
        int last = -1;
        if (MatchesAfterFirst(chosen, "[.]itt|[.]ITT")) last = ReadIttExtent(chosen, geo);
        if (MatchesAfterFirst(chosen, "[.]tfw|[.]TFW")) {
            last = ReadWorldFile(chosen, values, 6, &numbers, &why);
            fromWorldFile = last == 1;
        }
        if (last == -1) {
            RasterError(tr("Не удалось загрузить файл параметров  %1:\n").arg(chosen) + why);
            return;
        }
        readName = chosen;
    }
    if (fromWorldFile) {
        // Six numbers or nothing: a short file would place the image by values it never held.
        if (numbers < 6) {
            RasterError(tr("Не удалось загрузить файл параметров  %1:\n").arg(readName));
            return;
        }
        double extent[4] = {0, 0, 0, 0};
        WorldFileExtent(im.get(), values, 6, extent);
        double B1 = 0, L1 = 0, B2 = 0, L2 = 0;
        GaussZonedToGeoDeg(extent[0], extent[1], B1, L1);
        GaussZonedToGeoDeg(extent[0] + extent[2], extent[1] + extent[3], B2, L2);
        geo[0] = B1;
        geo[1] = L1;
        geo[2] = B2 - B1;
        geo[3] = L2 - L1;
    }
    const double B1 = geo[0], L1 = geo[1], B2 = geo[0] + geo[2], L2 = geo[1] + geo[3];

    const int w = im->width, h = im->height;
    auto* map = new TImMap(im, w, h);
    map->SetFileName(QFile::encodeName(fileName).toStdString());
    // The image and the file that placed it are held while the window shows them: the
    // next start places the image by that file again.
    const THeldFile::Kind kind = photo ? THeldFile::Kind::Photo : THeldFile::Kind::Raster;
    for (const QString& held : {fileName, readName})
        map->FileHolds.push_back(
            THeldFile::Take(QFile::encodeName(held).toStdString(), static_cast<const TObj*>(map), kind));
    map->Order = 0;
    map->Visible = 1;
    if (map->Style) map->Style->Init(adminMaps->GetMainMapResources());
    auto* cache = new TImage(display.release(), QRectF(0, 0, w, h), nullptr);

    TParamMap* p = map->Param;
    p->ScreenRect = main->ScreenRect;
    p->Flags &= ~(kParamMainMap | kParamActiveMap);
    // The corners on the ground: lower-left, upper-left, lower-right, upper-right.
    const double corners[8] = {B1, L1, B2, L1, B1, L2, B2, L2};
    for (int i = 0; i < 8; ++i) map->TMap::Corners[i] = corners[i];
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GeoToMapFrame(B1 / kDegPerRad, L1 / kDegPerRad, main->AxialMeridian, main->Projection, main->Ellipsoid,
                  frame.X0, frame.Y0, frame.Sin, frame.Cos, x1, y1);
    GeoToMapFrame(B2 / kDegPerRad, L2 / kDegPerRad, main->AxialMeridian, main->Projection, main->Ellipsoid,
                  frame.X0, frame.Y0, frame.Sin, frame.Cos, x2, y2);
    map->ExtendBounds(TRectD(x1, y1, x2, y2), true);
    p->VisibleRect = main->VisibleRect;
    p->OffsetRect = main->OffsetRect;
    p->SetExtent(x1, y1, x2, y2);
    p->SetScale(main->PixelsPerUnit);

    adminMaps->InsertMap(cache, map, -1);
    const QRectF placed = GetMapSceneRect(map);
    cache->rect = placed;
    cache->sceneExtent = placed;
    scene->setSceneRect(adminMaps->sceneRect);
    ShowDisplayScale();
    scene->update();
}


// Rendering maps into their cached images and painting those images.

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <utility>

#include "mapwindow/mapchild.h"
#include "mapwindow/maprenderer.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/renderbuffer.h"
#include "mapwindow/timage.h"
#include "mapwindow/waitcursor.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/loadmap.h"
#include "model/pathtext.h"
#include "model/regionreport.h"
#include "model/regularfile.h"
#include "model/replacedfile.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "model/tviewtransform.h"
#include "model/userfiles.h"

namespace {

// The mode of ShowMap that draws the map at the view its parameters hold, fitted into
// the render buffer as the saved images are: the restore's mode 1 without them.
constexpr int kRenderSavedView = 3;
// Dots per inch over this give the pixels per centimetre of an image; the scales of
// the map files were set up with 2.539, not 2.54.
constexpr double kDotsPerInchPerCm = 2.539;

QString MapFilePath(const TObj* map) {
    if (const TReg* reg = dynamic_cast<const TReg*>(map)) return PathText(reg->GetFileName());
    if (const TMap* m = dynamic_cast<const TMap*>(map)) return PathText(m->GetFileName());
    return QString();
}

// A map that lives in memory only has no overview image beside its file: what the
// file holds is not what the map shows, and the operational map has no file at all.
bool LivesInMemoryOnly(const TObj* map) {
    const auto* f20 = dynamic_cast<const TF20Map*>(map);
    return f20 && f20->IsMemoryOnly();
}

// The latest modification time of the files a map is read from: a region's passport
// and the four files of each of its sheets, or a sheet's four files. Invalid when the
// map has none on disk.
QDateTime NewestFileTime(const TObj* map) {
    QDateTime newest;
    auto consider = [&newest](const std::string& path) {
        if (path.empty()) return;
        const QDateTime t = QFileInfo(QFile::decodeName(path.c_str())).lastModified();
        if (t.isValid() && (!newest.isValid() || t > newest)) newest = t;
    };
    auto sheet = [&consider](const TMap* m) {
        if (!m || LivesInMemoryOnly(m)) return;
        for (char letter : {'p', 's', 'm', 'h'}) consider(FindCompanion(m->GetFileName(), letter));
    };
    if (const auto* reg = dynamic_cast<const TReg*>(map)) {
        consider(reg->GetFileName());
        for (int i = 0; i < reg->Size(); ++i) sheet(dynamic_cast<const TMap*>(reg->At(i)));
    } else {
        sheet(dynamic_cast<const TMap*>(map));
    }
    return newest;
}

// A saved picture of a map (the workspace's, or the overview beside the map file) that
// is older than the map's files shows what they no longer hold: edits made after it was
// saved, by a program that then ended without saving it again.
bool OlderThanFiles(const QString& imageFile, const QDateTime& files) {
    return files.isValid() && QFileInfo(imageFile).lastModified() < files;
}

// The most a saved picture is read of. The image reader decodes no picture of more than
// 256 MB of pixels, and a PNG takes hardly more than its pixels: a larger file is no
// saved picture, and is not read into memory.
constexpr qint64 kMaxSavedPictureBytes = qint64(256) << 20;

// A saved picture of a map read back, only as a regular file of a bounded size: a pipe,
// a folder or a device at its name is neither waited on nor read. Null when there is
// none to show. What lies at the name and is not read is added to `failures` in the
// words the user is told, whatever its age; a missing file, one older than the map's
// files `filesTime`, or one that holds no picture, only makes the map be drawn anew, as
// when no picture was saved.
QImage* ReadSavedPicture(const QString& file, const QDateTime& filesTime, QStringList& failures) {
    QByteArray bytes;
    bool missing = false;
    if (const QString why = ReadRegularFile(file, kMaxSavedPictureBytes, &bytes, &missing); !why.isEmpty()) {
        if (!missing) failures << ReadFailureText(file, why);
        return nullptr;
    }
    if (OlderThanFiles(file, filesTime)) return nullptr;
    QImage image = QImage::fromData(bytes);
    return image.isNull() ? nullptr : new QImage(std::move(image));
}

QRectF SceneRectOf(const TViewTransform& t, const TRectD& r) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    t.MapToScreenScrolled(r.x1, r.y2, &ax, &ay);
    t.MapToScreenScrolled(r.x2, r.y1, &bx, &by);
    return QRectF(ax, ay, bx - ax, by - ay);
}

// Whether a picture drawn with these parameters shows the map over the whole of it: the
// visible rectangle, fitted into the picture, leaves no more than a pixel of it uncovered.
bool CoversPicture(const TParamMap& p, QSize size) {
    const TRectD& v = p.VisibleRect;
    if (v.Width() < 1e-12 || v.Height() < 1e-12 || size.isEmpty()) return true;
    const double k = std::min(size.width() / v.Width(), size.height() / v.Height());
    return v.Width() * k >= size.width() - 1.0 && v.Height() * k >= size.height() - 1.0;
}

// The size of the picture a saved view was drawn into, which its scroll rectangle spans;
// empty when that is no size, or more than four times the buffer in either direction
// (images grow past the buffer only with a view larger than the screen): a wrong value
// in the workspace asks for no picture of any size.
QSize SavedPictureSize(const TParamMap& p, QSize buffer) {
    const double w = p.OffsetRect.x2 - p.OffsetRect.x1, h = p.OffsetRect.y2 - p.OffsetRect.y1;
    if (!(w >= 1.0 && h >= 1.0 && w <= 4.0 * buffer.width() && h <= 4.0 * buffer.height())) return QSize();
    return QSize(int(std::lround(w)), int(std::lround(h)));
}

}  // namespace

QRectF MapChild::RenderedArea() const {
    const TImage* image = adminMaps ? adminMaps->GetImageOfMap(adminMaps->GetMainMap()) : nullptr;
    if (!image || !image->image || image->image->isNull()) return renderRect;
    return QRectF(image->rect.topLeft(), QSizeF(image->image->size()));
}

QSize MapChild::RenderImageSize() const {
    QSize size = RenderBufferSize();
    for (int i = 0; i < adminMaps->Count(); ++i) {
        const TImage* image = adminMaps->GetImage(i);
        if (IsRenderable(adminMaps->GetMap(i)) && image && image->image && !image->image->isNull())
            size = size.expandedTo(image->image->size());
    }
    return size;
}

QString MapChild::NavImageFileName(const QString& mapFile) {
    const QFileInfo fi(mapFile);
    return fi.path() + "/" + fi.baseName() + "_tmp" + "_nav.PNG";
}

QStringList MapChild::TakeWriteFailures() {
    QStringList taken;
    taken.swap(writeFailures_);
    return taken;
}

QImage* MapChild::CreateRenderImage(QSizeF size, double factor) {
    return AllocateRenderImage(size, factor, imageAllocator);
}

int MapChild::LoadMap(QString fileName, TObj* map, QProgressBar* bar, QString renderImageFile,
                      QString navImageFile, bool log, int mode) {
    if (!IsRenderable(map)) return kErrMapFormat;
    // The loader wrote into the files only of a map that passes this.
    if (!HasDrawnExtent(*map)) return kErrNoGeoObjects;

    if (navImageFile.isEmpty() && !LivesInMemoryOnly(map)) navImageFile = NavImageFileName(fileName);
    // What is drawn first is what the files hold: a picture older than them is not
    // shown, the map is drawn from the files instead. A saved image that cannot be read
    // is no image either.
    const QDateTime filesTime = NewestFileTime(map);
    QImage* renderImage =
        renderImageFile.isEmpty() ? nullptr : ReadSavedPicture(renderImageFile, filesTime, writeFailures_);
    QImage* navImage = navImageFile.isEmpty() ? nullptr : ReadSavedPicture(navImageFile, filesTime, writeFailures_);
    // Without both saved images the map is drawn from its files at the view the
    // workspace saved, not at its nominal scale, which would not be the view the saved
    // scroll positions belong to.
    if (mode == 1 && (!renderImage || !navImage)) mode = kRenderSavedView;

    QElapsedTimer timer;
    timer.start();
    const QString baseName = QFileInfo(fileName).baseName();
    QString line = baseName + tr(" Время рисования (мс)");

    scrollPending = false;
    bool shown = false;
    {
        WaitCursor wait;
        shown = ShowMap(map, renderImage, navImage, bar, mode);
        if (shown) {
            ShowDisplayScale();
            scene->update();
        } else {
            line = tr("Не удалось нарисовать карту  ") + baseName;
        }
    }
    if (log) {
        RegionReport report(QFileInfo(fileName).absolutePath());
        report.Line(line + QString::number(timer.elapsed()));
        if (report.Failed()) writeFailures_ << WriteFailureText(report.Path(), report.Reason());
    }
    return shown ? 1 : kErrNoMemory;
}

bool MapChild::ShowMap(TObj* map, QImage* renderImage, QImage* navImage, QProgressBar* bar, int mode) {
    if (!IsRenderable(map)) {
        delete renderImage;
        delete navImage;
        return false;
    }
    // A saved picture whose visible rectangle is of another shape than the picture holds
    // the map on part of it only (earlier versions culled the rest away): the map is
    // drawn anew at the saved view instead.
    if (mode == 1 && renderImage && !CoversPicture(*QAdminMaps::GetParamMap(map), renderImage->size()))
        mode = kRenderSavedView;
    // As large as the window's other images: all lie over the same scene area. Drawn anew
    // at a saved view, as large as the picture saved with it (which grew past the buffer
    // with a view larger than the screen), so that the view comes back at its scale;
    // else past a view larger than the screen from the first drawing on.
    QSize size = RenderImageSize();
    if (mode == kRenderSavedView)
        size = size.expandedTo(SavedPictureSize(*QAdminMaps::GetParamMap(map), RenderBufferSize()));
    else
        size = CoveringImageSize(size, viewport()->size());
    renderRect = QRectF(0, 0, size.width(), size.height());
    if (mode != 1) {
        delete renderImage;
        renderImage = CreateRenderImage(QSizeF(size), 1.0);
        navImage = RenderNavImage(map, navImage);
    }
    if (!renderImage || renderImage->isNull() || !navImage || navImage->isNull()) {
        delete renderImage;
        delete navImage;
        return false;
    }

    WaitCursor wait;
    bool savedView = false;
    {
        QPainter painter(renderImage);
        const double pixelsPerCm = renderImage->logicalDpiX() / kDotsPerInchPerCm;
        map->Order = 1;
        const TRectD screen(0.0, 0.0, double(renderImage->width()), double(renderImage->height()));
        TParamMap* p = QAdminMaps::GetParamMap(map);
        const int nominal = map->Type == kObjRegion ? p->NominalScale : static_cast<TMap*>(map)->Scale;
        p->PixelsPerCm = pixelsPerCm;
        p->ScreenRect = screen;
        // Drawn anew at a view the workspace saved: the image goes where the saved one lay.
        savedView = mode == kRenderSavedView && !p->VisibleRect.IsDegenerate();
        // A sheet comes from its loader with its extent but no visible rectangle (a
        // region's passport gives it one); shown from there it would be drawn about the
        // origin of its coordinates, far from every object: a blank window.
        if (p->VisibleRect.IsDegenerate()) p->VisibleRect = p->Extent.IsDegenerate() ? map->Bounds : p->Extent;
        if (map->Type != kObjRegion || savedView) {
            // The scroll rectangle spans the whole image from where it lies in the scene
            // (a region shown anew gets its own from its extent, once added).
            p->OffsetRect.x2 = p->OffsetRect.x1 + screen.x2;
            p->OffsetRect.y2 = p->OffsetRect.y1 + screen.y2;
        }
        if (mode == 1 || mode == kRenderSavedView || (mode == 0 && nominal <= 0)) {
            // Saved images or the view they were saved at, or a map without a nominal
            // scale: fitted into the buffer, and the visible rectangle then spread over
            // the whole buffer, so that the map is drawn over all of it.
            FitToRenderImage(p);
        } else if (mode == 0) {
            p->SetScale(pixelsPerCm * 100.0 / nominal);
        } else {
            SpreadOverRenderImage(p);
        }
        if (mode != 1) {
            if (TReg* reg = dynamic_cast<TReg*>(map)) {
                for (int i = 0; i < reg->Size(); ++i) {
                    TObj* sheet = reg->At(i);
                    if (sheet && reg->IsInView(sheet)) {
                        renderer_->DrawMap(&painter, sheet, kWindowDrawFlags, bar, kWindowSignFactor);
                        ++renderCount;
                    }
                }
            } else {
                renderer_->DrawMap(&painter, map, kWindowDrawFlags, bar, kWindowSignFactor);
                ++renderCount;
            }
        }
    }
    // Drawn at the view the workspace saved, the image lies where the saved one would
    // have: the scene is the one the saved scroll positions belong to.
    const int index = mode == 1 || savedView ? AddMapImage(map, renderImage, navImage)
                                             : AddRenderedMap(map, renderImage, navImage);
    if (index == 0) QAdminMaps::GetParamMap(map)->Flags |= kParamMainMap | kParamActiveMap;
    scene->setSceneRect(adminMaps->sceneRect);
    // Where the images lie: a map added to a window scrolled or zoomed before is drawn
    // over the rendered area of the maps it joins, not at the scene's origin.
    renderRect = RenderedArea();
    return true;
}

QImage* MapChild::RenderNavImage(TObj* map, QImage* navImage, bool saveBeside) {
    TParamMap* p = QAdminMaps::GetParamMap(map);
    if (!p || map->Type == kObjRaster) {
        delete navImage;
        return nullptr;
    }
    const TParamMap saved = *p;
    const double c = map->Type == kObjRegion ? physicalDpiX() / kDotsPerInchPerCm : p->PixelsPerCm;
    p->PixelsPerCm = c;
    const QSize buffer = RenderBufferSize();
    const TRectD& b = map->Bounds;
    const double f = std::min(buffer.width() / b.Width(), buffer.height() / b.Height());
    if (map->Type == kObjRegion && p->NominalScale > 0 && c > 0.0)
        adminMaps->navScale = f / (c * 100.0 / p->NominalScale);

    if (navImage && !navImage->isNull()) {
        *p = saved;
        return navImage;
    }
    delete navImage;
    navImage = nullptr;
    if (std::isfinite(f) && f > 0.0 && b.Width() * f >= 1.0 && b.Height() * f >= 1.0) {
        navImage = new QImage(int(b.Width() * f), int(b.Height() * f), QImage::Format_ARGB32);
        if (navImage->isNull()) {
            delete navImage;
            navImage = nullptr;
        }
    }
    if (navImage) {
        navImage->fill(kRenderClearPixel);
        p->VisibleRect = b;
        p->ScreenRect = TRectD(0.0, 0.0, b.Width() * f, b.Height() * f);
        p->SetScale(f);
        {
            QPainter painter(navImage);
            renderer_->DrawMap(&painter, map, kWindowDrawFlags, nullptr, kWindowSignFactor);
            ++renderCount;
        }
        const QString file = MapFilePath(map);
        // A navigator image that cannot be saved is still used. It is put in place whole
        // or not at all: an empty or cut picture would be taken for the map's next time.
        // A folder that takes no file (a read-only medium) keeps none, without a word; a
        // write that fails (a full disk) is told. What the user put at its name (a link,
        // the picture opened in a window, moved away or not, a file of another user's, a
        // file that is no PNG) is left as it is.
        if (saveBeside && !file.isEmpty() && !LivesInMemoryOnly(map) &&
            MayWriteKeptPicture(NavImageFileName(file))) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            const QString target = NavImageFileName(file);
            QString reason;
            bool refused = false;
            if (navImage->save(&buffer, "PNG") && !ReplaceFileWith(target, png, &reason, &refused) && !refused)
                writeFailures_ << WriteFailureText(target, reason);
        }
    }
    *p = saved;
    return navImage;
}

int MapChild::AddRenderedMap(TObj* map, QImage* renderImage, QImage* navImage) {
    TImage* image = new TImage(renderImage, QRectF(renderImage->rect()), navImage);
    const int index = adminMaps->InsertMap(image, map, -1);
    image->sceneExtent = GetMapSceneRect(map);
    const TRectD& s = QAdminMaps::GetParamMap(map)->OffsetRect;
    image->rect = QRectF(s.x1, s.y1, s.x2 - s.x1, s.y2 - s.y1);
    scene->setSceneRect(adminMaps->sceneRect);
    return index;
}

int MapChild::AddMapImage(TObj* map, QImage* renderImage, QImage* navImage) {
    const int index = adminMaps->AddMap(map, -1);
    TImage* image = new TImage(renderImage, QRectF(renderImage->rect()), navImage);
    adminMaps->AddImage(image, -1);
    const TParamMap p = *QAdminMaps::GetParamMap(map);
    const TViewTransform t(p);
    image->sceneExtent = SceneRectOf(t, p.Extent);
    image->rect = QRectF(p.OffsetRect.x1, p.OffsetRect.y1, p.OffsetRect.x2 - p.OffsetRect.x1,
                         p.OffsetRect.y2 - p.OffsetRect.y1);
    adminMaps->sceneRect = SceneRectOf(t, adminMaps->unionExtent);
    return index;
}

QRectF MapChild::GetMapSceneRect(TObj* map) {
    TParamMap* param = QAdminMaps::GetParamMap(map);
    if (!param) return QRectF();
    const TParamMap p = *param;
    if (map->Type == kObjRegion && (p.Flags & kParamMainMap)) {
        const TViewTransform t(p);
        double sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
        t.MapToScreen(p.Extent.x1, p.Extent.y2, &sx1, &sy1);
        t.MapToScreen(p.Extent.x2, p.Extent.y1, &sx2, &sy2);
        param->OffsetRect = TRectD(sx1, sy1, sx2, sy2);
    }
    const TViewTransform t(p);
    adminMaps->sceneRect = SceneRectOf(t, adminMaps->unionExtent);
    return SceneRectOf(t, map->Bounds);
}

bool MapChild::IsMapInView(TObj* map, QRectF view) {
    const TParamMap* p = adminMaps->GetMainParamMap();
    if (!map) return false;
    if (!p) return true;
    const QRectF r = SceneRectOf(TViewTransform(*p), map->Bounds);
    const TRectD a(r.left(), r.top(), r.right(), r.bottom());
    const TRectD v(view.x(), view.y(), view.x() + view.width(), view.y() + view.height());
    return a.Intersects(v);
}

QVector<int> MapChild::DisplayOrder() const {
    QVector<int> order;
    const int n = adminMaps->Count();
    order.reserve(n);
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i < n; ++i)
            if (const TObj* m = adminMaps->GetMap(i); m && m->Order == k) order.append(i);
    return order;
}

void MapChild::DrawMapImages(QPainter* painter, QRectF rect) {
    for (int i : DisplayOrder()) {
        TObj* m = adminMaps->GetMap(i);
        const TImage* image = adminMaps->GetImage(i);
        if (!m || m->Visible != 1 || !image || !image->image || image->image->isNull()) continue;
        if (m->Type == kObjRaster) {
            painter->drawImage(image->rect, *image->image);
        } else if (IsRenderable(m) && image->inView) {
            // Only the part that is exposed: painting costs no more than the damage.
            const QRectF placed(image->rect.topLeft(), QSizeF(image->image->size()));
            const QRectF part = rect.isValid() ? placed.intersected(rect) : placed;
            if (part.isEmpty()) continue;
            painter->drawImage(part, *image->image, part.translated(-placed.topLeft()));
        }
    }
}

void MapChild::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(sceneRect(), *backgroundBrush);
    DrawMapImages(painter, rect);
    QGraphicsView::drawBackground(painter, rect);
}

bool MapChild::RenderInto(TObj* map, QImage* image, bool clear) {
    if (!map || !image || image->isNull() || closing_) return false;
    if (clear) image->fill(kRenderClearPixel);
    QPainter painter(image);
    ++renderCount;
    if (map->Type == kObjUserMap)
        return renderer_->DrawUserMap(&painter, map, kWindowDrawFlags, false, kWindowSignFactor);
    return renderer_->DrawMap(&painter, map, kWindowDrawFlags, nullptr, kWindowSignFactor);
}

bool MapChild::RefreshMap() {
    // Maps are tested against the whole rendered area, not the view alone, so that a
    // map that scrolls into view without a re-render has been drawn.
    const QRectF view = RenderedArea();
    bool result = false;
    {
        WaitCursor wait;
        for (int i : DisplayOrder()) {
            TObj* m = adminMaps->GetMap(i);
            TImage* image = adminMaps->GetImage(i);
            if (!m || m->Visible != 1 || !image) continue;
            image->inView = IsMapInView(m, view);
            if (image->inView && IsRenderable(m)) result = RenderInto(m, image->image, true);
        }
    }
    scene->update();
    return result;
}

bool MapChild::RefreshActiveMap(TObj* map) {
    if (!map) return false;
    {
        WaitCursor wait;
        if (map->Type == kObjUserMap) {
            if (TImage* image = adminMaps->GetImageOfMap(map)) RenderInto(map, image->image, true);
        } else if (map->Type == kObjVectorMap || map->Type == kObjRegion) {
            TObj* target = map->Parent && map->Parent->Type == kObjRegion ? map->Parent : map;
            if (TImage* image = adminMaps->GetImageOfMap(target)) RenderInto(target, image->image, true);
        }
    }
    scene->update();
    return true;
}

void MapChild::RefreshMapsbyID(QVector<TObj*>* VecObj) {
    if (!VecObj) return;
    QVector<TObj*> maps;
    for (TObj* obj : *VecObj) {
        TObj* plane = obj ? obj->Parent : nullptr;
        TObj* map = plane ? plane->Parent : nullptr;
        if (map && !maps.contains(map)) maps.append(map);
    }
    for (TObj* map : maps) RefreshActiveMap(map);
}

void MapChild::RefreshVirtMap() {
    if (TObj* map = adminMaps->GetVirtualMap()) {
        // The print preview shows the maps' overview images: what was just put into the
        // map (landing sites, tactical objects) is drawn into its overview too. First, so
        // that the objects keep the scale ratio of the window's drawing.
        RefreshNavImage(map);
        if (TImage* image = adminMaps->GetImageOfMap(map); image && image->image && !image->image->isNull()) {
            WaitCursor wait;
            QPainter painter(image->image);
            renderer_->DrawMap(&painter, map, kWindowDrawFlags, nullptr, kWindowSignFactor);
            ++renderCount;
        }
    }
    scene->update();
}

void MapChild::RefreshNavImage(TObj* map) {
    TImage* image = map ? adminMaps->GetImageOfMap(map) : nullptr;
    if (!image || !image->navImage) return;
    QImage* fresh = RenderNavImage(map, nullptr, false);
    if (!fresh) return;
    delete image->navImage;
    image->navImage = fresh;
}

void MapChild::OnRefreshMap(int pr) {
    if (pr != 1) {
        RefreshMap();
        return;
    }
    if (modeFun == ModeFun::PickObjects) adminMaps->ClearHits();
    scene->update();
}

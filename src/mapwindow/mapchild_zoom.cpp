// Zoom, display scale and scrolling of the map window. A zoom scales the scene itself:
// every map is rendered again into its existing image at the new scale and whatever the
// window keeps in scene coordinates is scaled with it. Scrolling re-renders only when
// the view leaves the rendered area. Each render draws the map over its whole image (the
// visible rectangle spans the image), with the image's corner on a whole scene pixel.

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QInputDialog>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "editengine/tmapeditor.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/renderbuffer.h"
#include "mapwindow/timage.h"
#include "mapwindow/waitcursor.h"
#include "model/errortext.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/tviewtransform.h"

namespace {

constexpr double kSmallestDisplayScale = 10.0;  // 1:1000
constexpr double kAbandonZoom = 0.1;
constexpr int kDefaultScaleEntry = 3;  // "100000"

QRectF AreaOf(const TRectD& s) {
    return QRectF(s.x1, s.y1, s.x2 - s.x1, s.y2 - s.y1);
}

// Moves the visible rectangle `n` by less than a pixel so that the top-left pixel of the
// render image lies on the nearest whole scene pixel (`sx`, `sy` its scene point, moved
// with it). An image placed between pixels is painted at the nearest whole pixel all the
// same: the map stood up to half a pixel away from where the window's scene points put
// it (the points a click picks at, the outlines drawn over picked objects). Held at the
// far edge of the maps, the image still reaches the last pixel the view can show there,
// which the scroll bars round the same way.
void ToWholePixels(TRectD* n, double* sx, double* sy, double pixelsPerUnit) {
    if (!(pixelsPerUnit >= 1e-12) || !std::isfinite(*sx) || !std::isfinite(*sy)) return;
    const double x = std::round(*sx), y = std::round(*sy);
    // Scene y grows southwards.
    n->Translate((x - *sx) / pixelsPerUnit, -(y - *sy) / pixelsPerUnit);
    *sx = x;
    *sy = y;
}

}  // namespace

void MapChild::ShowDisplayScale() {
    const TParamMap* p = adminMaps->GetMainParamMap();
    const double s = p ? p->GetDisplayScale() : 1.0;
    displayScale = QString::number(s, 'f', 2).toDouble();
    emit SendStatusBar(QStringLiteral("1:") + QString::number(int(displayScale) * 100), 5);
}

QRectF MapChild::GetVisibleSceneRect() {
    return QRectF(viewport()->rect())
        .translated(horizontalScrollBar()->sliderPosition(), verticalScrollBar()->sliderPosition());
}

void MapChild::SceneToMap(double x, double y, double* mapX, double* mapY) {
    if (const TParamMap* p = adminMaps->GetMainParamMap()) TViewTransform(*p).ScreenToMap(x, y, mapX, mapY);
}

void MapChild::MapToScene(double mapX, double mapY, double* x, double* y) {
    if (const TParamMap* p = adminMaps->GetMainParamMap())
        TViewTransform(*p).MapToScreenScrolled(mapX, mapY, x, y);
}

void MapChild::ScaleItems(double factor, QList<QGraphicsItem*> items) {
    for (QGraphicsItem* item : items) {
        if (!item || item->parentItem() || item == markerItem) continue;
        item->setTransform(QTransform::fromScale(factor, factor), true);
        item->setPos(item->pos() * factor);
    }
}

void MapChild::ScaleEditPoints(double factor) {
    // The outlines and grips of the objects under edit, and the points a drag or a key
    // step of the edit counts from, stay where they were on the map.
    const bool gripFrame = (modeEditTask == ModeEditTask::QwicEditObj || modeEditTask == ModeEditTask::QwicScaleObj) &&
                           !editObjs.isEmpty() && editObjs[0].size() >= 2;
    // The turning grip of the frame stands off its top at a fixed number of pixels.
    const QPointF lift = gripFrame ? editObjs[0][0] - editObjs[0][1] : QPointF();
    for (QVector<QPointF>& list : editObjs)
        for (QPointF& p : list) p *= factor;
    if (gripFrame) editObjs[0][0] = editObjs[0][1] + lift;
    editPressPoint *= factor;
    pressPoint *= factor;
    if (editEngine) {
        // The frame's size, its centre and the fixed point of a scaling are scene values.
        editEngine->frameDX *= factor;
        editEngine->frameDY *= factor;
        editEngine->refX *= factor;
        editEngine->refY *= factor;
        editEngine->fixedX *= factor;
        editEngine->fixedY *= factor;
    }
}

bool MapChild::ZoomAtPoint(double factor, QPointF point) {
    // A scroll armed before the zoom must not pan while the scene is being rescaled.
    scrollPending = false;
    const QRectF v = GetVisibleSceneRect();
    double mx = 0.0, my = 0.0;
    SceneToMap(point.x(), point.y(), &mx, &my);
    QPointF center = point;
    QPointF newCenter(0.0, 0.0);
    QRectF view = v;
    const bool rendered = ZoomRender(&center, &factor, &newCenter, &view);
    if (rendered) {
        QList<QGraphicsItem*> top;
        for (QGraphicsItem* item : scene->items())
            if (!item->parentItem()) top.append(item);
        ScaleItems(factor, top);
        for (QPointF& p : inputPoints) p *= factor;
        for (QPointF& p : inputPoints2) p *= factor;
        ScaleEditPoints(factor);
        // The points of a tactical sign being entered, the first click alone included:
        // the sign is created from them, so they must stay where they were entered.
        if (QVector<QPointF>* sign = specSign ? specSign->EnteredPoints() : nullptr)
            for (QPointF& p : *sign) p *= factor;
        if (measureLineShown)
            measureLine.setP1(QPoint(int(std::floor(measureLine.x1() * factor + 0.5)),
                                     int(std::floor(measureLine.y1() * factor + 0.5))));
        // Both corners: a rubber band keeps its shape on the map through the zoom.
        if (taskRect.width() != 0.0 || taskRect.height() != 0.0)
            taskRect = QRectF(taskRect.topLeft() * factor, taskRect.bottomRight() * factor);
        if (inputRect.width() > 0.0 && inputRect.height() > 0.0)
            inputRect = QRectF(inputRect.topLeft() * factor, inputRect.bottomRight() * factor);
        renderRect = RenderedArea();
    }
    scrollPending = false;
    double x = point.x(), y = point.y();
    if (adminMaps->GetMainParamMap()) {
        x = 0.0;
        y = 0.0;
        MapToScene(mx, my, &x, &y);
    }
    const QPointF at(x, y);
    centerOn(at);
    // A zoom held at its limit, or dropped, still centres the view on its point, which
    // may take the view past the rendered area.
    if (FollowView(GetVisibleSceneRect())) scene->update();
    QCursor::setPos(viewport()->mapToGlobal(mapFromScene(at)));
    emit ScrollChange();
    return rendered;
}

bool MapChild::ZoomRender(QPointF* center, double* factor, QPointF* newCenter, QRectF* view) {
    double k = *factor;
    const QRectF sr = adminMaps->sceneRect;
    const TRectD u = adminMaps->unionExtent;
    TParamMap* p = adminMaps->GetMainParamMap();
    if (!std::isfinite(k) || k <= 0.0) return false;

    double mx = 0.0, my = 0.0;
    SceneToMap(center->x(), center->y(), &mx, &my);

    const bool hasScene = sr.width() > 0.0 && sr.height() > 0.0;
    if (k < 1.0 && hasScene && view->height() > k * sr.height() && view->width() > k * sr.width()) {
        k = std::min(view->height() / sr.height(), view->width() / sr.width());
        if (std::fabs(1.0 - k) < kAbandonZoom) {
            *factor = 1.0;
            return false;
        }
        emit SendStatusBar(tr("Дальнейшее уменьшение масштаба не выполяется"), 0);
    }
    if (k > 1.0 && displayScale / k < kSmallestDisplayScale) {
        k = displayScale / kSmallestDisplayScale;
        emit SendStatusBar(tr("Дальнейшее увеличение масштаба не выполяется"), 0);
    }
    *factor = k;
    // No main map, no scene, or a scale that has gone bad: nothing to render.
    if (!p || !hasScene || !(k > 0.0) || !std::isfinite(k)) return false;

    WaitCursor wait;
    // The new visible rectangle about the zoom point: the map area of the whole render
    // image at the new scale (what a render culls against), kept within the maps.
    const double p2 = k * p->PixelsPerUnit;
    const bool screen = p->ScreenRect.Width() >= 1.0 && p->ScreenRect.Height() >= 1.0;
    const double w = screen ? p->ScreenRect.Width() / p2 : p->VisibleRect.Width() / k;
    const double h = screen ? p->ScreenRect.Height() / p2 : p->VisibleRect.Height() / k;
    TRectD n(mx - w / 2.0, my - h / 2.0, mx + w / 2.0, my + h / 2.0);
    n.KeepInside(u);

    const QRectF sr2(k * sr.x(), k * sr.y(), k * sr.width(), k * sr.height());
    // The union extent's left edge lies at the scene's left, its bottom edge at the bottom.
    double sx = sr2.x() + (n.x1 - u.x1) * p2;
    double sy = sr2.y() + sr2.height() - (n.y2 - u.y1) * p2;
    ToWholePixels(&n, &sx, &sy, p2);
    const TRectD s(sx, sy, sx + n.Width() * p2, sy + n.Height() * p2);
    p->VisibleRect = n;
    p->OffsetRect = s;
    FitToRenderImage(p);

    const TPnt c = n.Center();
    double cx = 0.0, cy = 0.0;
    TViewTransform(*p).MapToScreenScrolled(c.X, c.Y, &cx, &cy);
    *newCenter = QPointF(cx, cy);
    if (!view->contains(*newCenter)) view->moveCenter(*newCenter);

    // Maps are tested against the whole area the images will cover, not the view
    // alone, so that a map scrolled into view without a re-render is there.
    const QRectF area = AreaOf(s);
    for (int i = 0; i < adminMaps->Count(); ++i) {
        TObj* m = adminMaps->GetMap(i);
        TImage* image = adminMaps->GetImage(i);
        if (!m || !image) continue;
        if (IsRenderable(m)) {
            TParamMap* mp = QAdminMaps::GetParamMap(m);
            mp->VisibleRect = n;
            mp->OffsetRect = s;
            FitToRenderImage(mp);
            image->inView = IsMapInView(m, area);
            if (image->inView) RenderInto(m, image->image, true);
            image->sceneExtent = QRectF(image->sceneExtent.x() * k, image->sceneExtent.y() * k,
                                        image->sceneExtent.width() * k, image->sceneExtent.height() * k);
            image->rect = area;
        } else if (m->Type == kObjRaster) {
            image->rect = QRectF(image->rect.x() * k, image->rect.y() * k, image->rect.width() * k,
                                 image->rect.height() * k);
        }
    }
    adminMaps->sceneRect = sr2;
    scene->setSceneRect(sr2);
    SendPrompt(IdlePrompt());
    ShowDisplayScale();
    return true;
}

const QStringList& MapChild::DisplayScaleList() {
    static const QStringList list = {tr("10000"),  tr("25000"),   tr("50000"),   tr("100000"), tr("200000"),
                                     tr("500000"), tr("1000000"), tr("2000000"), tr("4000000")};
    return list;
}

int MapChild::DisplayScaleListIndex() const {
    const QString current = QString::number(int(displayScale * 100.0));
    const QStringList& list = DisplayScaleList();
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[i] == current) return i;
    return kDefaultScaleEntry;
}

void MapChild::ChooseDisplayScale() {
    const TParamMap* p = adminMaps->GetMainParamMap();
    if (!p) return;
    bool ok = false;
    const QString item = QInputDialog::getItem(this, tr("Масштаб "), tr("Уcтановить масштаб отображения:"),
                                               DisplayScaleList(), DisplayScaleListIndex(), false, &ok);
    if (!ok) return;
    const int t = item.toInt();
    p = adminMaps->GetMainParamMap();
    if (!p || t <= 0 || p->PixelsPerUnit < 1e-12) return;
    ZoomAtPoint(p->PixelsPerCm * 100.0 / t / p->PixelsPerUnit, GetVisibleSceneRect().center());
    scene->update();
}

void MapChild::SetNominalScale() {
    const TParamMap* p = adminMaps->GetMainParamMap();
    if (!p || p->NominalScale <= 0) return;
    const double s = p->GetDisplayScale();
    ZoomAtPoint(s / (p->NominalScale / 100.0), GetVisibleSceneRect().center());
    scene->update();
}

void MapChild::scrollContentsBy(int dx, int dy) {
    if (scrollPending) {
        scrollPending = false;
        FollowView(GetVisibleSceneRect());
        emit ScrollChange();
        scene->update();
    }
    QGraphicsView::scrollContentsBy(dx, dy);
}

// The rendered area is moved to be centred on the view, so that the next re-render
// is half a buffer away whichever way the view goes on. `renderRect` is then where the
// images were drawn: kept within the maps, the area need not be centred on the view.
bool MapChild::FollowView(const QRectF& view) {
    renderRect = RenderedArea();
    if (renderRect.contains(view)) return false;
    const QPointF q = view.center();
    QPointF from = q + (q - renderRect.center());
    QPointF to = q;
    QPointF r;
    QRectF v = view;
    PanRender(&r, &from, &to, &v);
    renderRect = RenderedArea();
    return true;
}

void MapChild::ScrollToPoint(QPointF* point) {
    // The jump re-renders once here; the scroll it causes must not pan as well.
    scrollPending = false;
    horizontalScrollBar()->setValue(int(point->x() + 0.5));
    verticalScrollBar()->setValue(int(point->y() + 0.5));
    FollowView(GetVisibleSceneRect());
    scene->update();
}

QPointF* MapChild::PanRender(QPointF* result, QPointF* from, QPointF* to, QRectF* view) {
    TParamMap* p = adminMaps->GetMainParamMap();
    if (!p || (std::fabs(from->x() - to->x()) <= 1e-12 && std::fabs(from->y() - to->y()) <= 1e-12)) {
        *result = *to;
        return result;
    }
    const TRectD v(view->x(), view->y(), view->x() + view->width(), view->y() + view->height());
    if (p->OffsetRect.IsInside(v)) {
        *result = *to;
        return result;
    }
    double fx = 0.0, fy = 0.0, tx = 0.0, ty = 0.0;
    SceneToMap(from->x(), from->y(), &fx, &fy);
    SceneToMap(to->x(), to->y(), &tx, &ty);
    TRectD n0 = p->VisibleRect;
    n0.Translate(fx - tx, fy - ty);
    RenderAt(n0);
    const TPnt c = n0.Center();
    double rx = 0.0, ry = 0.0;
    TViewTransform(*p).MapToScreenScrolled(c.X, c.Y, &rx, &ry);
    *result = QPointF(rx, ry);
    return result;
}

void MapChild::RenderAt(TRectD n) {
    TParamMap* p = adminMaps->GetMainParamMap();
    if (!p) return;
    n.KeepInside(adminMaps->unionExtent);
    double sx1 = 0.0, sy1 = 0.0;
    TViewTransform(*p).MapToScreenScrolled(n.x1, n.y2, &sx1, &sy1);
    const double ppu = p->PixelsPerUnit;
    ToWholePixels(&n, &sx1, &sy1, ppu);
    const TRectD s(sx1, sy1, sx1 + n.Width() * ppu, sy1 + n.Height() * ppu);
    p->VisibleRect = n;
    p->OffsetRect = s;
    FitToRenderImage(p);

    WaitCursor wait;
    const QRectF area = AreaOf(s);
    for (int i : DisplayOrder()) {
        TObj* m = adminMaps->GetMap(i);
        TImage* image = adminMaps->GetImage(i);
        if (!IsRenderable(m) || !image || !image->image) continue;
        TParamMap* mp = QAdminMaps::GetParamMap(m);
        mp->VisibleRect = n;
        mp->OffsetRect = s;
        FitToRenderImage(mp);
        image->rect = area;
        image->inView = IsMapInView(m, area);
        if (image->inView) RenderInto(m, image->image, true);
    }
}

bool MapChild::RenderAround(const QRectF& view) {
    TParamMap* p = adminMaps->GetMainParamMap();
    if (!p || !(p->PixelsPerUnit >= 1e-12)) return false;
    double cx = 0.0, cy = 0.0;
    SceneToMap(view.center().x(), view.center().y(), &cx, &cy);
    TRectD n = p->VisibleRect;
    const TPnt c = n.Center();
    n.Translate(cx - c.X, cy - c.Y);
    RenderAt(n);
    renderRect = RenderedArea();
    return true;
}

bool MapChild::GrowRenderImages(QSize view) {
    // The renderable maps' images are of one size; any smaller than the view grows all.
    QVector<TImage*> images;
    QVector<TObj*> maps;
    QSize size;
    bool small = false;
    for (int i = 0; i < adminMaps->Count(); ++i) {
        TObj* m = adminMaps->GetMap(i);
        TImage* image = adminMaps->GetImage(i);
        if (!IsRenderable(m) || !image || !image->image || image->image->isNull()) continue;
        const QSize have = image->image->size();
        small = small || have.width() < view.width() || have.height() < view.height();
        size = size.expandedTo(have);
        images.append(image);
        maps.append(m);
    }
    if (!small) return false;
    size = CoveringImageSize(size, view);
    QVector<QImage*> fresh;
    for (int i = 0; i < images.size(); ++i) {
        QImage* image = CreateRenderImage(QSizeF(size), 1.0);
        // Cut down by a short memory, an image may still cover the view; all keep one size.
        const bool fits = image && image->width() >= view.width() && image->height() >= view.height() &&
                          (fresh.isEmpty() || image->size() == fresh.first()->size());
        if (!fits) {
            delete image;
            qDeleteAll(fresh);
            emit SendStatusBar(GetErrorText(kErrNoMemory), 0);
            return false;
        }
        fresh.append(image);
    }
    size = fresh.first()->size();
    const TRectD screen(0.0, 0.0, double(size.width()), double(size.height()));
    for (int i = 0; i < images.size(); ++i) {
        delete images[i]->image;
        images[i]->image = fresh[i];
        images[i]->rect.setSize(QSizeF(size));
        TParamMap* p = QAdminMaps::GetParamMap(maps[i]);
        p->ScreenRect = screen;
        // The visible rectangle takes the new image's size at the scale it had.
        SpreadOverRenderImage(p);
        p->OffsetRect.x2 = p->OffsetRect.x1 + screen.x2;
        p->OffsetRect.y2 = p->OffsetRect.y1 + screen.y2;
    }
    renderRect = RenderedArea();
    return true;
}

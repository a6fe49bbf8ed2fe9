/*
 * Sizes and allocates the images that maps are rendered into, and fits a map's view to them. The
 * size comes from the screens and may grow to cover a larger view; AllocateRenderImage settles for
 * a smaller image when memory is short.
 */
#include "mapwindow/renderbuffer.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "model/tobj.h"
#include "model/tparammap.h"

QSize RenderBufferSize(const QList<QRect>& screens, int defaultScreen) {
    if (defaultScreen < 0 || defaultScreen >= screens.size()) return QSize();
    const QRect& d = screens[defaultScreen];
    int right = d.right();
    int bottom = d.bottom();
    for (const QRect& s : screens) {
        right = std::max(right, s.right());
        bottom = std::max(bottom, s.bottom());
    }
    // QRect's right and bottom are the last pixels inside, hence the + 1. A 1920x1080 default
    // screen at the origin with a 2560x1440 one at x 1920 gives right 4479 and a size of
    // 4480x1440.
    return QSize(right - d.left() + 1, bottom - d.top() + 1);
}

QSize RenderBufferSize() {
    QList<QRect> geometries;
    int primary = -1;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        geometries.append(screens[i]->geometry());
        if (screens[i] == QGuiApplication::primaryScreen()) primary = i;
    }
    return RenderBufferSize(geometries, primary);
}

QSize CoveringImageSize(QSize have, QSize view) {
    if (have.width() >= view.width() && have.height() >= view.height()) return have;
    // For have 1920x1080 and view 2000x1000 the result is 2500x1250.
    return have.expandedTo(view + view / 4);
}

QImage* AllocateRenderImage(QSizeF size, double factor, const RenderImageAllocator& allocator) {
    if (!std::isfinite(factor) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return nullptr;
    for (int attempt = 0; attempt < kRenderImageAttempts; ++attempt) {
        // In tenths, so that the last step is 0.1 itself and not just below it.
        const double f = (factor * 10.0 - attempt) / 10.0;
        if (f < 0.1 - 1e-9) break;
        const double w = size.width() * f;
        const double h = size.height() * f;
        if (w < 1.0 || h < 1.0 || w > 1e9 || h > 1e9) {
            // A smaller factor cannot help an image already below one pixel, but it may bring an
            // oversized one under the limit, which also keeps the int casts in range.
            if (w < 1.0 || h < 1.0) break;
            continue;
        }
        QImage* image =
            allocator ? allocator(int(w), int(h)) : new QImage(int(w), int(h), QImage::Format_ARGB32);
        if (image && !image->isNull()) {
            image->fill(kRenderClearPixel);
            return image;
        }
        delete image;
    }
    return nullptr;
}

void SpreadOverRenderImage(TParamMap* p) {
    if (p && p->PixelsPerUnit >= 1e-12 && std::isfinite(p->PixelsPerUnit)) p->SetScale(p->PixelsPerUnit);
}

bool FitToRenderImage(TParamMap* p) {
    if (!p || !p->SetScale(-1.0)) return false;
    SpreadOverRenderImage(p);
    return true;
}

bool IsRenderable(const TObj* map) {
    return map && (map->Type == kObjVectorMap || map->Type == kObjUserMap || map->Type == kObjRegion);
}

/*
 * Draws a small picture of a map stack with a rectangle over the visible part, and turns mouse
 * input on it into a new visible part. The handlers share geometry_: drawWindow and resizeEvent
 * fit it, paintEvent only reads it, and the mouse handlers move its view rectangle. A press inside
 * the frame starts a gesture, moves shift the rectangle, and the release converts it back to scene
 * coordinates and emits scroll_Rect. adminMaps must be set before drawWindow, which otherwise does
 * nothing.
 */
#include "inspect/navigator.h"

#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/tobj.h"

qNavigator::qNavigator(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qNavigatorClass"));
    resize(226, 221);
    setMinimumSize(200, 200);
    setFocusPolicy(Qt::ClickFocus);
    setWindowTitle(tr("Навигатор"));
    gridLayout_ = new QGridLayout(this);
    gridLayout_->setObjectName(QStringLiteral("gridLayout"));
    gridLayout_->setSpacing(6);
    gridLayout_->setContentsMargins(11, 11, 11, 11);
}

void qNavigator::drawWindow(QRectF view_rect, bool) {
    if (!adminMaps || adminMaps->Count() == 0) return;
    geometry_.extent = adminMaps->sceneRect;
    geometry_.visible = view_rect;
    FitNavigator(geometry_, width(), height());
    update();
}

void qNavigator::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (geometry_.extent.width() != 0 || geometry_.extent.height() != 0) FitNavigator(geometry_, width(), height());
}

void qNavigator::paintEvent(QPaintEvent*) {
    // Nothing is drawn without maps or before the overview could be fitted.
    if (!adminMaps || adminMaps->Count() == 0 || !geometry_.Fitted()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(geometry_.frame);
    const int n = adminMaps->Count();
    // Maps in display order: by order byte, stack order within one.
    for (int order = 0; order <= n; ++order) {
        for (int i = 0; i < n; ++i) {
            const TObj* map = adminMaps->GetMap(i);
            // With three maps the orders tried are 0, 1, 2 and 3; a map whose order lies outside 0
            // to the count is not drawn.
            if (!map || map->Order != order || map->Visible != 1) continue;
            const TImage* cache = adminMaps->GetImage(i);
            const QImage* image = nullptr;
            QRectF rect;
            if (cache) {
                // Image and rectangle have to be taken as a pair: a raster's image is placed by
                // rect, the overview image of other maps by sceneExtent.
                if (map->Type == kObjRaster) {
                    image = cache->image;
                    rect = cache->rect;
                } else {
                    image = cache->navImage;
                    rect = cache->sceneExtent;
                }
            }
            // A map without its image ends the overview here.
            if (!image) return;
            if (!image->isNull()) painter.drawImage(NavigatorTarget(geometry_, rect), *image);
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(geometry_.view);
}

void qNavigator::mousePressEvent(QMouseEvent* event) {
    // Both flags are cleared before the checks, so a press with another button or outside the
    // frame also ends a gesture in progress.
    moved_ = false;
    dragging_ = false;
    if (event->button() != Qt::LeftButton || !geometry_.Fitted()) return;
    const QPoint p = event->position().toPoint();
    if (!geometry_.frame.contains(QPointF(p))) return;
    dragging_ = true;
    last_ = p;
    setCursor(Qt::PointingHandCursor);
}

void qNavigator::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    moved_ = true;
    const QPoint p = event->position().toPoint();
    const QRectF next = geometry_.view.translated(p - last_);
    // A step that would carry R across F's border is refused; R stays where it was.
    if (geometry_.frame.contains(next)) {
        geometry_.view = next;
        setCursor(Qt::OpenHandCursor);
        update();
    }
    // The reference point follows the cursor even after a refused step, so the next step is
    // measured from here and not from where the last accepted one ended.
    last_ = p;
}

void qNavigator::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    // No move event since the press makes this a click.
    if (!moved_) {
        geometry_.view = CentreOn(geometry_.view, event->position());
        update();
    }
    moved_ = false;
    dragging_ = false;
    // The push comes before the conversion: a click near the border centres R partly outside the
    // frame, and the emitted rectangle has to match the pushed one.
    geometry_.view = PushInside(geometry_.view, geometry_.frame);
    geometry_.visible = VisibleFromView(geometry_, geometry_.view);
    emit scroll_Rect(geometry_.visible);
    setCursor(Qt::ArrowCursor);
}

/*
 * Paints one sheet of the preview as a scene item. The constructor fixes the bounds from the paper
 * size, leaving room around it for the shadow. Painting then goes from back to front: shadow,
 * white paper, the sheet's share of the image, frame, dimmed margins. The image is only borrowed,
 * so it must outlive the item.
 */
#include "documents/qpageitem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyleOptionGraphicsItem>
#include <algorithm>

QPageItem::QPageItem(int columnIn, int rowIn, const QImage* imageIn, QSize paper, QRect page)
    : column(columnIn), row(rowIn), image(imageIn), paperSize(paper), pageRect(page) {
    const int m = std::max(paper.width(), paper.height()) / 25;
    frameRect = QRectF(-m, -m, paper.width() + 2 * m, paper.height() + 2 * m);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    // Has to follow the flag, because Qt ignores selecting an item that is not selectable.
    setSelected(true);
}

QPageItem::~QPageItem() = default;

void QPageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    const QRectF exposed = option ? option->exposedRect : frameRect;
    painter->setClipRect(exposed);
    const double pw = paperSize.width();
    const double ph = paperSize.height();
    const QRectF r(0, 0, pw, ph);
    const double e = pw / 100.0;
    const QColor opaque(0, 0, 0, 255);
    const QColor clear(0, 0, 0, 0);
    QLinearGradient right(QPointF(pw, e), QPointF(pw + e, e));
    right.setColorAt(0, opaque);
    right.setColorAt(1, clear);
    painter->fillRect(QRectF(pw, e, e, ph - e), right);
    QLinearGradient bottom(QPointF(e, ph), QPointF(e, ph + e));
    bottom.setColorAt(0, opaque);
    bottom.setColorAt(1, clear);
    painter->fillRect(QRectF(e, ph, pw - e, e), bottom);
    QRadialGradient corner(QPointF(pw, ph), e);
    corner.setColorAt(0, opaque);
    corner.setColorAt(1, clear);
    painter->fillRect(QRectF(pw, ph, e, e), corner);

    painter->setClipRect(r.intersected(exposed));
    painter->fillRect(r, Qt::white);
    if (image && !image->isNull()) {
        const int x = pageRect.x(), y = pageRect.y(), w = pageRect.width(), h = pageRect.height();
        // The offset shifts the map only in the first column and row; later pages start reading
        // that much earlier, so nothing is lost or repeated at the joins. With w = 700 and offsetX
        // = 100, column 0 shows image pixels 0 to 600 moved right by 100, and column 1 starts at
        // 600.
        const double dx = column == 0 ? offsetX : 0.0;
        const double dy = row == 0 ? offsetY : 0.0;
        const double sx = column == 0 ? 0.0 : column * w - offsetX;
        const double sy = row == 0 ? 0.0 : row * h - offsetY;
        const QRectF source(sx, sy, w - dx, h - dy);
        painter->drawImage(QRectF(x + dx, y + dy, source.width(), source.height()), *image, source);
    }
    painter->setPen(chosen ? Qt::red : Qt::black);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(pageRect);
    QPainterPath margins;
    margins.addRect(r);
    QPainterPath inner;
    inner.addRect(QRectF(pageRect));
    painter->setPen(Qt::NoPen);
    painter->fillPath(margins.subtracted(inner), QColor(255, 255, 255, 180));
}

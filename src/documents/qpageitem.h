#pragma once
// One printer page of the print preview as a paper tile: the paper with a shadow band,
// the page's part of the preview image, the printable area framed black, or red when
// the page is chosen for printing, and the margins dimmed.

#include <QGraphicsItem>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

class QPageItem : public QGraphicsItem {
public:
    // paperSize and pageRect in preview-image pixels; image is not owned.
    QPageItem(int column, int row, const QImage* image, QSize paperSize, QRect pageRect);
    ~QPageItem() override;
    QRectF boundingRect() const override { return frameRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    uint8_t chosen = 1;
    double offsetX = 0.0;
    double offsetY = 0.0;
    int column = 0;
    int row = 0;
    const QImage* image = nullptr;
    QSize paperSize;
    QRect pageRect;
    QRectF frameRect;
};

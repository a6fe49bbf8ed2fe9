/*
 * Owns both images and deletes them with the cache entry.
 */
#include "mapwindow/timage.h"

#include <QImage>

TImage::TImage(QImage* img, QRectF r, QImage* nav) : image(img), rect(r), navImage(nav) {}

TImage::~TImage() {
    delete image;
    delete navImage;
}

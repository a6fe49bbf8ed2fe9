#pragma once
// The render cache of one map in a map window: the image the map was rendered into,
// where it lies in the scene, the navigator image and whether the map was in view at
// its last re-render.

#include <QRectF>

class QImage;

class TImage {
public:
    // Takes both images (either may be null); the scene extent starts at zero and the
    // map counts as in view.
    TImage(QImage* image, QRectF rect, QImage* navImage);
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;
    virtual ~TImage();

    QImage* image = nullptr;     // owned: the render image
    QRectF rect;                 // scene position (a raster map: the rectangle it is scaled into)
    QImage* navImage = nullptr;  // owned, may be null: the whole map fitted into the render buffer
    QRectF sceneExtent;          // the map's extent in scene coordinates
    bool inView = true;
};

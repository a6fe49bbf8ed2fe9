#pragma once
// The one loader of raster maps and photos: a file's first image as the imaging layer's
// image (for pixel work) and as a display QImage (for the map window), and the two
// conversions between a raster window's scene points and image pixels.

#include <QImage>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <memory>

#include "raster/imimage.h"

class TRastrImage {
public:
    TRastrImage() = default;

    // Reads the first image of the file. 1 loaded (both images held); -1 the file does not
    // open; -4 the image is too big for memory; -5 its samples or colour space are not
    // supported (palette, more than 8 bits); -6 the file opens but does not read. On a
    // negative result both slots are empty. *why (when given) tells, with -1, what lies at
    // the name when it is no file (a folder, a pipe), as ImFileRead.
    int32_t Load(const QString& fileName, QString* why = nullptr);
    // Stores the colour space and sample type and makes an empty display image: ARGB32 for
    // RGB and grey, Mono for bilevel. 1; -5 for another sample type or colour space; -4
    // when the image cannot be made.
    int32_t CreateQImage(int32_t width, int32_t height, int32_t colorSpace, int32_t dataType);
    // CreateQImage for the image's size and kind, then its pixels, top row first.
    int32_t FillQImage(const ImImage& im);

    // The results; a caller takes them and the loader holds nothing more.
    std::unique_ptr<QImage> TakeImage() { return std::move(image); }
    std::shared_ptr<ImImage> TakeImImage() { return std::move(imImage); }
    const QImage* Image() const { return image.get(); }
    const ImImage* ImImagePtr() const { return imImage.get(); }

    QString name;  // unused
    int32_t colorSpace = 0;
    int32_t dataType = 0;

private:
    std::unique_ptr<QImage> image;
    std::shared_ptr<ImImage> imImage;
};

// Reads the file's first image; false only when the file does not open. The code, when
// asked for, is ImFileRead's.
bool ReadImFile(const QString& fileName, std::shared_ptr<ImImage>& out, int* code = nullptr);

// Scene point of a raster window to image pixel: scene / scale, the row mirrored for a
// top-down image. A scale not above 1e-12 leaves the pixel as it was.
void ImageSceneToPixel(const ImImage& im, const QPointF& scene, QPointF& pixel, double scale);
// Image pixel to scene point: the pixel's row is mirrored in place for a top-down image,
// then scene = pixel * scale.
void ImagePixelToScene(const ImImage& im, QPointF& pixel, QPointF& scene, double scale);

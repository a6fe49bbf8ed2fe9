/*
 * Turns an image file into two forms, the imaging layer's planes and a QImage for display. Load
 * reads the planes, FillQImage has CreateQImage allocate a matching display image, then packs the
 * samples into it row by row. The planes are kept only once the display image is complete, so the
 * two slots are filled together or not at all. The free functions at the end read without a
 * display image and convert between scene and pixel positions.
 */
#include "raster/trastrimage.h"

#include <new>

int32_t TRastrImage::Load(const QString& fileName, QString* why) {
    image.reset();
    imImage.reset();
    ImFileHeader header;
    std::shared_ptr<ImImage> im;
    const int rc = ImFileRead(fileName, im, &header, why);
    if (rc == -5) {
        // A refused image is still known for what it is.
        colorSpace = header.color_space;
        dataType = header.data_type;
    }
    if (rc < 0) return rc;
    const int32_t r = FillQImage(*im);
    if (r < 0) {
        image.reset();
        return r;
    }
    imImage = std::move(im);
    return 1;
}

int32_t TRastrImage::CreateQImage(int32_t width, int32_t height, int32_t cs, int32_t type) {
    colorSpace = cs;
    dataType = type;
    if (type != kImByte) return -5;
    QImage::Format format;
    // Only the low byte names the colour space; flags such as kImTopDown are masked off before the
    // comparison.
    switch (cs & 0xFF) {
        case kImRGB:
        case kImGray:
            format = QImage::Format_ARGB32;
            break;
        case kImBinary:
            format = QImage::Format_Mono;
            break;
        default:
            return -5;
    }
    // The display image is refused by size before Qt is asked for it.
    if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > kImMaxPixels) return -4;
    try {
        image = std::make_unique<QImage>(width, height, format);
    } catch (const std::bad_alloc&) {
        image.reset();
        return -4;
    }
    // QImage reports a failed allocation by being null, not by throwing, so the catch above does
    // not cover it.
    if (image->isNull()) {
        image.reset();
        return -4;
    }
    return 1;
}

int32_t TRastrImage::FillQImage(const ImImage& im) {
    const int32_t r = CreateQImage(im.width, im.height, im.color_space, im.data_type);
    if (r < 0) return r;
    const int cs = im.color_space & 0xFF;
    const bool topDown = (im.color_space & kImTopDown) != 0;
    const bool alpha = im.has_alpha > 0;
    const size_t w = size_t(im.width);
    for (int32_t i = 0; i < im.height; ++i) {
        // The display's top row is the last stored row unless the image is top-down: with height
        // 3, i = 0 reads stored row 2.
        const size_t s = size_t(topDown ? i : im.height - 1 - i) * w;
        uchar* line = image->scanLine(i);
        if (cs == kImRGB) {
            const uint8_t* R = im.Plane(0) + s;
            const uint8_t* G = im.Plane(1) + s;
            const uint8_t* B = im.Plane(2) + s;
            const uint8_t* A = alpha ? im.Plane(3) + s : nullptr;
            auto* px = reinterpret_cast<QRgb*>(line);
            for (size_t c = 0; c < w; ++c)
                px[c] =
                    (uint32_t(A ? A[c] : 255) << 24) | (uint32_t(R[c]) << 16) | (uint32_t(G[c]) << 8) | B[c];
        } else if (cs == kImGray) {
            const uint8_t* V = im.Plane(0) + s;
            const uint8_t* A = alpha ? im.Plane(1) + s : nullptr;
            auto* px = reinterpret_cast<QRgb*>(line);
            // The multiplication copies the grey value into red, green and blue: 0x80 becomes
            // 0x808080.
            for (size_t c = 0; c < w; ++c)
                px[c] = (uint32_t(A ? A[c] : 255) << 24) | (uint32_t(V[c]) * 0x010101u);
        } else {
            const uint8_t* V = im.Plane(0) + s;
            // A new QImage is uninitialised and the loop only sets bits, so the whole line,
            // padding included, is cleared first.
            std::fill(line, line + image->bytesPerLine(), uchar(0));
            // The leftmost pixel is the highest bit: column 10 sets 0x20 in byte 1.
            for (size_t c = 0; c < w; ++c)
                if (V[c]) line[c >> 3] |= uchar(0x80 >> (c & 7));
        }
    }
    return 1;
}

bool ReadImFile(const QString& fileName, std::shared_ptr<ImImage>& out, int* code) {
    const int rc = ImFileRead(fileName, out);
    if (code) *code = rc;
    // True also covers files that opened but failed to decode, so code must be checked before out
    // is used.
    return rc != -1;
}

void ImageSceneToPixel(const ImImage& im, const QPointF& scene, QPointF& pixel, double scale) {
    if (scale <= 1e-12) return;
    pixel = QPointF(scene.x() / scale, scene.y() / scale);
    if (im.color_space & kImTopDown) pixel.setY((im.height - 1) - pixel.y());
}

void ImagePixelToScene(const ImImage& im, QPointF& pixel, QPointF& scene, double scale) {
    // The caller's pixel is changed here, so a second call with the same variable mirrors it back.
    if (im.color_space & kImTopDown) pixel.setY((im.height - 1) - pixel.y());
    scene = QPointF(pixel.x() * scale, pixel.y() * scale);
}

#pragma once
// The off-screen buffers maps are rendered into: their size (the union of all
// screens) and their allocation with a bounded fallback when memory is short.

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <functional>

class QImage;
class TObj;
class TParamMap;

// Whether a map gets a render image that the window draws into: vector maps, user maps
// and regions (a raster map's image is its raster, never drawn by the renderer).
bool IsRenderable(const TObj* map);

// Fits the visible rectangle into the screen rectangle (the render image's pixels) and
// then stretches it over the whole screen rectangle at the scale found, about its
// north-west corner. A render culls sheets and objects against the visible rectangle:
// one of another shape than the image would leave a strip of the image blank, which a
// scroll inside the rendered area then shows. False, nothing changed, when the visible
// rectangle is degenerate; a scale that comes out unusable leaves the rectangle fitted.
bool FitToRenderImage(TParamMap* p);
// Stretches the visible rectangle over the whole screen rectangle at the scale the
// parameters hold, about its north-west corner; nothing at a scale that is unusable.
void SpreadOverRenderImage(TParamMap* p);

// The size of render images for a view: `have` when it covers the view, else grown past
// the view by a quarter of it (a view larger than the screen), so that a short scroll or
// a frame dragged a little further needs no new images.
QSize CoveringImageSize(QSize have, QSize view);

// Makes an image of w x h pixels; null, or a null image, when it cannot.
using RenderImageAllocator = std::function<QImage*(int w, int h)>;

// The pixel value every render and navigator image starts from: white, transparent,
// so that lower maps show through the empty parts of an upper map.
constexpr unsigned kRenderClearPixel = 0x00FFFFFFu;

// The allocation is retried at most this many times, each 0.1 of the full size smaller.
constexpr int kRenderImageAttempts = 10;

// The buffer for the given screens: the default screen's geometry with its right and
// bottom edges pushed out to the furthest right and bottom edge of any screen. An
// empty list or a bad index gives an empty size.
QSize RenderBufferSize(const QList<QRect>& screens, int defaultScreen);
// The same for the screens of the running application.
QSize RenderBufferSize();

// An ARGB32 image of size x factor, cleared to kRenderClearPixel. While the allocation
// fails the factor is lowered by 0.1, never below 0.1 and at most kRenderImageAttempts
// times in all; null when no size could be allocated (or the size is empty).
QImage* AllocateRenderImage(QSizeF size, double factor, const RenderImageAllocator& allocator = {});

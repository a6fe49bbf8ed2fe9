/*
 * Draws lines and filled areas from screen points, with colours looked up in the palette.
 * DrawLineStyle resolves the style's number to a bitmap pattern, a picture frame or up to three
 * stacked pens, and falls back to a plain line when a pattern or frame cannot be used. Bitmap
 * lines become dots, clipped to the device and written straight into the image where possible.
 * DrawHatchFill paints areas with cached textures. Pens, brushes, background mode and render hints
 * are left set on the painter, so a caller that needs other values must set them again.
 */
#include "render/linetypes.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "render/brushlibrary.h"
#include "render/linelibrary.h"
#include "render/qmylines.h"

// The picture-frame images live in the render library's own resource file; a static
// library's resources are registered by hand, once, before the first use.
static void InitRenderResources() {
    // Q_INIT_RESOURCE may not be used inside a namespace, which is why this function stands
    // outside the one below. The static initialiser runs once, at the first call.
    static const bool done = [] {
        Q_INIT_RESOURCE(render);
        return true;
    }();
    (void)done;
}

namespace {

int Cut(double v) {
    // Only a NaN differs from itself; it becomes 0. The clamp keeps the conversion to int defined,
    // and the fraction is cut, so 2.9 gives 2. A pen of width 0, as from 0.7, is Qt's cosmetic pen
    // and still draws one pixel wide.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

QPen SolidPen(const QColor& colour, double width, Qt::PenCapStyle cap = Qt::SquareCap,
              Qt::PenJoinStyle join = Qt::BevelJoin) {
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, join);
}

// Each segment on its own with the pen: caps at every vertex, as separate lines give.
void DrawSegments(QPainter* painter, const QPointF* points, int count, const QPen& pen) {
    if (pen.style() == Qt::NoPen || count < 2) return;
    painter->setPen(pen);
    QVector<QLineF> lines;
    lines.reserve(count - 1);
    for (int i = 0; i + 1 < count; ++i) lines.push_back(QLineF(points[i], points[i + 1]));
    painter->drawLines(lines);
}

// Picture frames: an image pen laid along each segment from its end back to its start.
bool DrawFrameLine(QPainter* painter, const QPointF* points, int count, int number, double a, double sizeFactor) {
    const QImage image = FrameImage(number);
    if (image.isNull()) return false;
    // Half the image's size times both factors: a 40 x 20 image with a = 1 and sizeFactor = 2
    // gives w = 40 and h = 20. Sizes cut to 0 or beyond 4096 are refused, and the caller then
    // draws a plain line.
    const int h = Cut(image.height() * a * sizeFactor * 0.5);
    const int w = Cut(image.width() * a * sizeFactor * 0.5);
    if (h < 1 || w < 1 || h > 4096 || w > 4096) return false;
    // The last scaling of each frame is kept: a map's frames share one size.
    static QImage cached[3];
    static QSize cachedSize[3];
    const int slot = number - 321;
    if (cached[slot].isNull() || cachedSize[slot] != QSize(w, h)) {
        cached[slot] = image.scaledToHeight(h, Qt::SmoothTransformation).scaledToWidth(w, Qt::SmoothTransformation);
        cachedSize[slot] = QSize(w, h);
    }
    const QImage& scaled = cached[slot];
    if (scaled.isNull()) return false;
    QBrush brush(scaled);
    // Centre the strip on the line.
    brush.setTransform(QTransform::fromTranslate(-scaled.width() / 2.0, 0.0));
    painter->setPen(QPen(brush, scaled.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i + 1 < count; ++i) {
        const QPointF s = points[i], e = points[i + 1];
        const double dx = e.x() - s.x(), dy = e.y() - s.y();
        const double angle = std::atan2(-dy, dx) * 180.0 / M_PI;  // counter-clockwise on screen
        const QTransform saved = painter->transform();
        // With the origin at the segment's end, the turn points local +y back at the start. From
        // (0,0) to (10,0) the angle is 0 and the turn 90 degrees, which sends +y to the left, so
        // the line from (0,0) to (0,10) covers the segment.
        painter->translate(e);
        painter->rotate(90.0 - angle);
        painter->drawLine(QPoint(0, 0), QPoint(0, Cut(std::hypot(dx, dy))));
        painter->setTransform(saved);
    }
    return true;
}

// An aliased one-pixel dot at (x, y) lights the device pixel (floor(x + 0.5),
// floor(y + 0.5)). For an opaque colour on a plain 32-bit image under a whole-pixel
// shift and a rectangular clip, the dots of a bitmap line are written straight into the
// image: exactly the pixels the painter would set dot by dot, at a fraction of the cost.
// False, with nothing drawn, whenever those conditions do not hold.
bool DrawDotsDirect(QPainter* painter, const QColor& colour, const QVector<QPointF>& dots) {
    if (colour.alpha() != 255 || painter->testRenderHint(QPainter::Antialiasing)) return false;
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0) return false;
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied &&
        format != QImage::Format_RGB32)
        return false;
    // bits() copies the pixels of a shared image, so only an image that already owns its pixels
    // alone is written directly.
    if (!image->isDetached()) return false;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    if (std::fabs(t.dx()) > 1e6 || std::fabs(t.dy()) > 1e6) return false;
    const int dx = int(t.dx()), dy = int(t.dy());
    QRect area = image->rect();
    if (painter->hasClipping()) {
        const QRegion clip = painter->clipRegion();
        if (clip.rectCount() > 1) return false;
        area &= clip.boundingRect().translated(dx, dy);
    }
    // At full alpha the premultiplied value equals the plain one, so one word serves all three
    // formats.
    const QRgb pixel = colour.rgba() | 0xFF000000u;
    const int stride = int(image->bytesPerLine() / 4);
    auto* bits = reinterpret_cast<QRgb*>(image->bits());
    for (const QPointF& p : dots) {
        const double fx = std::floor(p.x() + 0.5) + dx, fy = std::floor(p.y() + 0.5) + dy;
        // Coordinates are compared as doubles before any conversion; the negated test also drops a
        // NaN. For example (2.5, 3.4) with a shift of (10, 0) sets pixel (13, 3).
        if (!(fx >= area.left() && fx <= area.right() && fy >= area.top() && fy <= area.bottom())) continue;
        bits[size_t(fy) * size_t(stride) + size_t(fx)] = pixel;
    }
    return true;
}

// The range [s0, s1] of steps s along from + s x u (|u| <= 1) that come within `margin`
// pixels of the painter's device; false when none does.
bool VisibleSteps(const QPainter* painter, QPointF from, QPointF u, double margin, double& s0, double& s1) {
    const QPaintDevice* device = painter->device();
    if (!device) return false;
    bool invertible = false;
    const QTransform inverse = painter->deviceTransform().inverted(&invertible);
    if (!invertible) return true;  // walk it all
    const QRectF area =
        inverse.mapRect(QRectF(0, 0, device->width(), device->height())).adjusted(-margin, -margin, margin, margin);
    // Liang-Barsky clipping of the step line against the area.
    const double p[4] = {-u.x(), u.x(), -u.y(), u.y()};
    const double q[4] = {from.x() - area.left(), area.right() - from.x(), from.y() - area.top(),
                         area.bottom() - from.y()};
    // s0 and s1 come in as the caller's limits, and this loop only narrows them. On a 100 x 100
    // device with margin 4, from (-50, 10) along (1, 0) with limits 0 and 300, the left edge
    // raises s0 to 46 and the right edge lowers s1 to 154.
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            s0 = std::max(s0, t);
        else
            s1 = std::min(s1, t);
    }
    if (s0 > s1) return false;
    s0 = std::floor(s0);
    s1 = std::ceil(s1);
    return true;
}

// Textures of fill patterns, by pattern bits and colour: areas of one type share one.
struct TextureKey {
    int w, h;
    QRgb colour;
    std::vector<bool> bits;
    bool operator<(const TextureKey& o) const {
        return std::tie(w, h, colour, bits) < std::tie(o.w, o.h, o.colour, o.bits);
    }
};

QImage PatternTexture(const TBrushPattern& pattern, const QColor& colour) {
    static std::map<TextureKey, QImage> cache;
    // The colour's alpha is part of the key, so one pattern at two opacities takes two textures.
    TextureKey key{pattern.Width, pattern.Height, colour.rgba(), pattern.Painted};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    QImage image(pattern.Width, pattern.Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb px = qPremultiply(colour.rgba());
    for (int y = 0; y < pattern.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pattern.Width; ++x)
            if (pattern.At(x, y)) line[x] = px;
    }
    // The whole cache is dropped at once when it has grown past 256 entries; images handed out
    // before stay valid, as QImage shares its data by reference count.
    if (cache.size() > 256) cache.clear();
    cache.emplace(std::move(key), image);
    return image;
}

QPen DashPen(const QColor& colour, double width, const QVector<qreal>& dashes) {
    QPen pen(QBrush(colour), width, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
    // Qt measures dashes in pen widths: {6, 4} at width 2 asks for 12 pixels on and 8 off, and the
    // square caps then lengthen each dash by a width.
    pen.setDashPattern(dashes);
    return pen;
}

QPen SimplePen(const QColor& colour, int type, bool single) {
    // Types 2 to 5 are also the width in pixels. `single` matters for type 10, four pixels wide
    // instead of one, which lengthens its dashes fourfold, and for unknown types, which draw
    // nothing instead of a thin solid line.
    switch (type) {
    case 0: return QPen(Qt::NoPen);
    case 1: return QPen(QBrush(colour), 1, Qt::SolidLine);
    case 2:
    case 3:
    case 4:
    case 5: return QPen(QBrush(colour), type, Qt::SolidLine);
    case 6: return QPen(QBrush(colour), 1, Qt::DashLine);
    case 7: return QPen(QBrush(colour), 1, Qt::DotLine);
    case 8: return QPen(QBrush(colour), 1, Qt::DashDotLine);
    case 9: return QPen(QBrush(colour), 1, Qt::DashDotDotLine);
    case 10: {
        QPen pen(QBrush(colour), single ? 4 : 1, Qt::CustomDashLine);
        pen.setDashPattern({1, 4, 3, 4, 9, 4, 27, 4, 9, 4});
        return pen;
    }
    default: return single ? QPen(Qt::NoPen) : QPen(QBrush(colour), 1, Qt::SolidLine);
    }
}

}  // namespace

QImage FrameImage(int lineNumber) {
    static QImage images[3];
    static bool loaded[3] = {};
    if (lineNumber < 321 || lineNumber > 323) return QImage();
    const int i = lineNumber - 321;
    if (!loaded[i]) {
        InitRenderResources();
        images[i] = QImage(QStringLiteral(":/Brevane/Resources/BAGET_%1.png").arg(i + 1));
        loaded[i] = true;
    }
    return images[i];
}

bool DrawLineStyle(QPainter* painter, const QPointF* points, int count, const TSignStyle& style,
                   const TPaletteRef& palette, const TLineLibrary& library, double a, double sizeFactor) {
    if (!painter || !points || count < 1) return true;
    int number = library.ResolveLineNumber(style.SignNumber);
    const int r = style.ScaleRatio;
    // A ScaleRatio of 2 or more halves the opacity of all three colours, 255 becoming 127.
    const int alpha = r >= 2 ? style.Alpha / 2 : style.Alpha;
    const QColor main = palette.Colour(style.ColourIndex, alpha);
    const QColor casing = palette.Colour(style.AuxCode, alpha);
    const QColor centreColour = palette.Colour(kPaletteCentreLine, alpha);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setBrush(Qt::NoBrush);

    if (number >= kFirstLibraryLine && number < kFirstFixedLine) {
        TLineStyleRec rec;
        TLinePattern pattern;
        if (library.GetLineByNumber(number, rec, pattern) == 1) {
            QPointF last;
            // `last` carries the pattern's restart point from segment to segment, so they must be
            // drawn in order and with `first` set for the first only.
            for (int i = 0; i + 1 < count; ++i)
                DrawLinePattern(painter, points[i], points[i + 1], main, pattern, i == 0, last);
            return true;
        }
        // A damaged record: drawn as the plain line it stands in for.
        number = 1;
    }
    if (number >= 321 && number <= 323) {
        if (DrawFrameLine(painter, points, count, number, a, sizeFactor)) return true;
        number = 1;
    }

    // Up to three pens are laid over each other, so what shows of a casing is its extra width:
    // number 11 with a = 1 and a ScaleRatio below 2 draws 5 pixels of casing under 3 of main
    // colour, leaving 1 on each side.
    QPen outer = SolidPen(main, Cut(a));
    QPen inner(Qt::NoPen), centre(Qt::NoPen);
    switch (number) {
    case 0: return true;
    case 11:
    case 12:
        // A cased line; 12 adds a centre line.
        if (r >= 2 * a) {
            outer = QPen(Qt::NoPen);
            inner = SolidPen(main, Cut(2 * a));
        } else {
            outer = SolidPen(casing, Cut(5 * a));
            inner = SolidPen(main, Cut(3 * a));
        }
        if (number == 12) centre = SolidPen(centreColour, Cut(a));
        break;
    case 13:
        outer = r > a ? QPen(Qt::NoPen) : SolidPen(casing, Cut(3 * a));
        inner = SolidPen(main, Cut(a));
        break;
    case 14:
        outer = r >= 2 * a ? QPen(Qt::NoPen) : SolidPen(casing, Cut(4 * a));
        inner = SolidPen(main, Cut(2 * a));
        break;
    case 316: outer = QPen(QBrush(main), Cut(a), Qt::DashLine, Qt::SquareCap, Qt::BevelJoin); break;
    case 317: outer = QPen(QBrush(main), a, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin); break;
    case 318: outer = QPen(QBrush(main), a, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin); break;
    case 319: outer = QPen(QBrush(main), a, Qt::DashDotDotLine, Qt::SquareCap, Qt::BevelJoin); break;
    case 320: outer = DashPen(main, a, {6, 4}); break;
    default:
        if (number >= 1 && number <= 10)
            outer = SolidPen(main, Cut(number * a), Qt::SquareCap, Qt::RoundJoin);
        else
            outer = SolidPen(main, Cut(a), Qt::SquareCap, Qt::RoundJoin);  // as number 1
        break;
    }
    // The whole path is drawn with one pen before the next begins; segment by segment, the casing
    // of one would cover the main colour of its neighbour at the vertex.
    DrawSegments(painter, points, count, outer);
    DrawSegments(painter, points, count, inner);
    DrawSegments(painter, points, count, centre);
    return true;
}

void DrawLinePattern(QPainter* painter, QPointF start, QPointF end, const QColor& colour,
                     const TLinePattern& pattern, bool first, QPointF& lastPoint) {
    painter->setPen(QPen(QBrush(colour), 1, Qt::SolidLine));
    const int L = pattern.Length;
    if (first) lastPoint = start;
    const QPointF last = lastPoint;
    const QPointF d = end - last;
    const double dist = std::hypot(d.x(), d.y());
    if (L < 1) return;
    // A later segment shorter than the pattern leaves one dot and does not move lastPoint, so
    // short steps add up: with L = 16 and straight steps of 6, distances 6 and 12 give dots, and
    // 18 is drawn as one segment.
    if (!first && std::lround(dist) < L) {
        painter->drawPoint(last);
        return;
    }
    // A first segment shorter than the pattern still gets all L steps, squeezed together: 8 pixels
    // with L = 16 make steps of half a pixel.
    const double len = std::max(dist, double(L));
    if (!std::isfinite(len) || !std::isfinite(last.x()) || !std::isfinite(last.y())) {
        lastPoint = end;
        return;
    }
    const QPointF u = d / len;
    // v is u turned a quarter, so for a line to the right, rows beyond CentreRow lie below it and
    // those before it above.
    const QPointF v(-u.y(), u.x());
    // Only the steps whose dots can land on the device are walked: the pattern restarts
    // at every segment's start, so the phase of a step is its distance from there.
    double s0 = 0.0, s1 = len;
    if (!VisibleSteps(painter, last, u, pattern.Rows + std::abs(pattern.CentreRow) + 2, s0, s1)) {
        lastPoint = end;
        return;
    }
    QVector<QPointF> dots;
    dots.reserve(int(std::min(s1 - s0, 1e6)) * 2 + 1);
    // With L = 10, a walk that begins at step 46 begins in pattern column 6, as if the hidden
    // steps had been walked.
    for (int s = int(std::max(0.0, std::floor(s0))); s < len && s <= s1; ++s) {
        const int j = s % L;
        const QPointF along = last + s * u;
        for (int k = 0; k < pattern.Rows; ++k)
            if (pattern.Bit(k, j)) dots.push_back(along + (k - pattern.CentreRow) * v);
    }
    lastPoint = end;
    if (dots.isEmpty()) return;
    if (!DrawDotsDirect(painter, colour, dots)) painter->drawPoints(dots.constData(), int(dots.size()));
}

bool DrawHatchFill(QPainter* painter, const QPointF* points, int count, const TSignStyle& style,
                   const TPaletteRef& palette, const TBrushLibrary& library) {
    if (!painter || !points || count < 1) return true;
    bool forced = false;
    const int number = library.ResolvePatternNumber(style.SignNumber, forced);
    // Only the low four bits choose the outline, so 0x13 draws as 3; when ResolvePatternNumber
    // sets forced, outline 2 replaces the style's choice.
    const int outline = forced ? 2 : (style.AuxCode & 0x0F);
    const int r = style.ScaleRatio;
    const QColor fill = palette.Colour(style.ColourIndex, style.Alpha);
    QColor dark = fill.toHsv();
    dark.setHsv(dark.hsvHue(), dark.hsvSaturation(), dark.value() / 2, fill.alpha());
    const QColor shade(0, 0, 0, r >= 2 ? style.Alpha / 2 : style.Alpha);

    TBrushRec rec;
    TBrushPattern pattern;
    const bool havePattern = number > 0 && library.GetPattern(number, rec, pattern) == 1;
    const QPolygonF polygon(QVector<QPointF>(points, points + count));

    if (outline == 1) {
        // Solid fill, then the pattern in the shade colour over it, the solid fill
        // showing between the pattern's pixels.
        painter->setBackgroundMode(Qt::OpaqueMode);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(fill));
        painter->drawPolygon(polygon, Qt::OddEvenFill);
        if (havePattern) {
            // In opaque mode the painter would paint the texture's clear pixels in its
            // background colour over the solid fill; the pattern goes on transparently.
            painter->setBackgroundMode(Qt::TransparentMode);
            painter->setBrush(QBrush(PatternTexture(pattern, shade)));
            painter->drawPolygon(polygon, Qt::OddEvenFill);
            painter->setBackgroundMode(Qt::OpaqueMode);
        }
        return true;
    }

    painter->setBackgroundMode(Qt::TransparentMode);
    QPen pen(Qt::NoPen);
    switch (outline) {
    case 2: pen = QPen(QBrush(dark), 1, Qt::SolidLine); break;
    case 3: pen = QPen(QBrush(dark), 1, Qt::DotLine); break;
    case 4: pen = QPen(QBrush(dark), 1, Qt::DashLine); break;
    case 5: pen = QPen(QBrush(shade), 1, Qt::SolidLine); break;
    case 6: pen = QPen(QBrush(palette.Colour(kPaletteOutlineMap)), 2, Qt::SolidLine); break;
    case 7: pen = QPen(QBrush(palette.Colour(kPaletteOutlineA)), 2, Qt::SolidLine); break;
    case 8: pen = DashPen(shade, 1, {6, 3}); break;
    case 9: pen = DashPen(shade, 1, {2, 6}); break;
    default: break;
    }
    painter->setPen(pen);
    // Without a pattern only the outline is drawn, and with outline 0 nothing at all; the answer
    // is true either way.
    painter->setBrush(havePattern ? QBrush(PatternTexture(pattern, fill)) : QBrush(Qt::NoBrush));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
    return true;
}

void DrawSimplePolyline(QPainter* painter, const QPointF* points, int count, const TPaletteRef& palette,
                        int colourIndex, int type) {
    if (!painter || !points) return;
    // The hint stays on after the call, and DrawDotsDirect refuses an antialiased painter, so
    // bitmap lines drawn next take the slower route unless it is switched off.
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setBrush(Qt::NoBrush);
    DrawSegments(painter, points, count, SimplePen(palette.Colour(colourIndex), type, false));
}

void DrawSimpleLine(QPainter* painter, const QLineF& segment, const TPaletteRef& palette, int colourIndex, int type) {
    if (!painter) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPen pen = SimplePen(palette.Colour(colourIndex), type, true);
    if (pen.style() == Qt::NoPen) return;
    painter->setPen(pen);
    painter->drawLine(segment);
}

bool DrawSpecialLine(QPainter* painter, const QPointF* points, int count, const TSignStyle& style,
                     const TPaletteRef& palette, double size, double scale) {
    // Bad input gives false here, where DrawLineStyle and DrawHatchFill answer true. The style's
    // number goes to QMyLines without passing through the line library.
    if (!painter || !points || count < 1) return false;
    const QColor colour = palette.Colour(style.ColourIndex, style.Alpha);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setPen(QPen(QBrush(colour), 1, Qt::SolidLine));
    QMyLines lines;
    return lines.Draw(painter, QVector<QPointF>(points, points + count), style.SignNumber, colour, style.ShadeIndex,
                      size, scale);
}

void SetKeyColorAlpha(QImage& image, int alpha) {
    if (image.isNull()) return;
    // The comparison needs plain channel values: premultiplied ones would shrink with the alpha
    // and miss the key colour. The caller's image itself is replaced.
    if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
    const int a = std::clamp(alpha, 0, 255);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // Pixels already at alpha 0 are left out, so a key pixel set to 0 here is not brought
            // back by a later call with a higher alpha.
            if (qRed(c) == 150 && qGreen(c) == 50 && qBlue(c) == 255 && qAlpha(c) != 0) line[x] = qRgba(150, 50, 255, a);
        }
    }
}

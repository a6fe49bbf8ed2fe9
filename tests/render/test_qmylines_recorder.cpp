/*
 * Gives tests two views of what a QMyLines draws. Record paints on a device whose engine stores
 * lines, shapes, paths and text as PaintCall entries, while Render paints on a real image whose
 * pixels the ink helpers scan. In the recording path QPainter reports state changes through
 * updateState first, and Make then stamps the remembered transform, pen and brush on each entry.
 * Coordinates are stored as the engine receives them and mapped to the screen only on request.
 */
#include "test_qmylines_recorder.h"

#include "render/qmylines.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QTextItem>

#include <climits>

namespace qmylinestest {

void EnsureGuiApp() {
    if (QCoreApplication::instance() != nullptr) return;
    // QGuiApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "test_render";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// With a transform that translates by (100, 200), a stored point (50, 0) comes out as (150, 200).
QVector<QPointF> PaintCall::ScreenPoints() const {
    QVector<QPointF> out;
    for (const QPointF& p : points) out.push_back(transform.map(p));
    return out;
}

// Only the parts flagged dirty are copied; the others keep their last value, since draw calls
// arrive without any state of their own.
void RecordingEngine::updateState(const QPaintEngineState& state) {
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyTransform) transform_ = state.transform();
    if (dirty & DirtyPen) pen_ = state.pen();
    if (dirty & DirtyBrush) brush_ = state.brush();
}

PaintCall RecordingEngine::Make(PaintCall::Kind kind) const {
    PaintCall call;
    call.kind = kind;
    call.transform = transform_;
    call.pen = pen_;
    call.brush = brush_;
    return call;
}

// A batch is split into one entry per line, so counts don't depend on how QPainter groups lines.
void RecordingEngine::drawLines(const QLine* lines, int count) {
    for (int i = 0; i < count; ++i) {
        PaintCall call = Make(PaintCall::IntLine);
        call.points = {QPointF(lines[i].p1()), QPointF(lines[i].p2())};
        calls.push_back(call);
    }
}

void RecordingEngine::drawLines(const QLineF* lines, int count) {
    for (int i = 0; i < count; ++i) {
        PaintCall call = Make(PaintCall::FloatLine);
        call.points = {lines[i].p1(), lines[i].p2()};
        calls.push_back(call);
    }
}

void RecordingEngine::drawEllipse(const QRectF& rect) {
    PaintCall call = Make(PaintCall::Ellipse);
    call.rect = rect;
    calls.push_back(call);
}

void RecordingEngine::drawRects(const QRectF* rects, int count) {
    for (int i = 0; i < count; ++i) {
        PaintCall call = Make(PaintCall::Rect);
        call.rect = rects[i];
        calls.push_back(call);
    }
}

// Goes through the floating-point overload one rectangle at a time, so both forms leave identical
// entries.
void RecordingEngine::drawRects(const QRect* rects, int count) {
    for (int i = 0; i < count; ++i) {
        const QRectF r(rects[i]);
        drawRects(&r, 1);
    }
}

void RecordingEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    // Every mode except PolylineMode becomes Polygon, so the fill rule is not kept.
    PaintCall call = Make(mode == PolylineMode ? PaintCall::Polyline : PaintCall::Polygon);
    for (int i = 0; i < count; ++i) call.points.push_back(points[i]);
    calls.push_back(call);
}

void RecordingEngine::drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) {
    QVector<QPointF> converted;
    for (int i = 0; i < count; ++i) converted.push_back(QPointF(points[i]));
    drawPolygon(converted.constData(), count, mode);
}

void RecordingEngine::drawPath(const QPainterPath& path) {
    PaintCall call = Make(PaintCall::Path);
    call.path = path;
    calls.push_back(call);
}

void RecordingEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
    PaintCall call = Make(PaintCall::Text);
    call.points = {p};
    call.text = item.text();
    call.font = item.font();
    calls.push_back(call);
}

RecordingDevice::RecordingDevice() : engine_(std::make_unique<RecordingEngine>()) {}

RecordingDevice::~RecordingDevice() = default;

// Returns copies in drawing order, which stay valid after Clear.
std::vector<PaintCall> RecordingDevice::OfKind(PaintCall::Kind kind) const {
    std::vector<PaintCall> out;
    for (const PaintCall& call : engine_->calls)
        if (call.kind == kind) out.push_back(call);
    return out;
}

int RecordingDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
    case PdmHeight: return 2000;
    case PdmWidthMM:
    // Matches the pixel size at 96 dpi: 2000 / 96 * 25.4 is about 529 mm.
    case PdmHeightMM: return 529;
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    // Qt expects this ratio multiplied by its fixed scale, so a ratio of 1 is the scale itself.
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return 0;
    }
}

std::unique_ptr<RecordingDevice> Record(QMyLines& lines, const DrawArgs& args, bool* drawn) {
    EnsureGuiApp();
    auto device = std::make_unique<RecordingDevice>();
    QPainter painter(device.get());
    const bool result =
        lines.Draw(&painter, args.points, args.code, args.color, args.shade, args.size, args.scale);
    // Closes the painter before the device passes to the caller.
    painter.end();
    if (drawn != nullptr) *drawn = result;
    return device;
}

QImage Render(QMyLines& lines, const DrawArgs& args, int w, int h) {
    EnsureGuiApp();
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, and Inked relies on a white background.
    image.fill(Qt::white);
    QPainter painter(&image);
    lines.Draw(&painter, args.points, args.code, args.color, args.shade, args.size, args.scale);
    painter.end();
    return image;
}

bool Inked(const QImage& image, int x, int y) {
    // The bounds test comes first, so a probe outside the image yields false without reading a
    // pixel.
    return image.valid(x, y) && image.pixel(x, y) != qRgb(255, 255, 255);
}

int InkCount(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += Inked(image, x, y) ? 1 : 0;
    return count;
}

// Starts from a null rectangle, which a union ignores, so an image without ink returns a null
// QRect. Ink at (3, 4) and (6, 5) gives left 3, top 4, width 4, height 2.
QRect InkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Inked(image, x, y)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

}  // namespace qmylinestest

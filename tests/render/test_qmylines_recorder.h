#pragma once
// A paint device whose engine records every drawing call of a QPainter with the pen,
// brush and world transform in force, so tests can count calls and map their geometry
// to the screen. Also: small image renders for pixel probes.

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <memory>
#include <vector>

class QMyLines;

namespace qmylinestest {

// Creates the process's QGuiApplication when none exists (fonts need one).
void EnsureGuiApp();

struct PaintCall {
    enum Kind { IntLine, FloatLine, Polygon, Polyline, Ellipse, Rect, Path, Text };
    Kind kind = IntLine;
    QVector<QPointF> points;  // lines: 2 points; polygons and polylines: their points
    QRectF rect;              // ellipses and rectangles
    QPainterPath path;        // paths (arcs are stroked as paths)
    QString text;
    QFont font;  // of text items
    QTransform transform;
    QPen pen;
    QBrush brush;

    // Geometry in device (screen) coordinates.
    QLineF ScreenLine() const { return transform.map(QLineF(points.value(0), points.value(1))); }
    QVector<QPointF> ScreenPoints() const;
    QPointF ScreenOrigin() const { return transform.map(QPointF(0, 0)); }
    // Point at fraction t of a path, on the screen.
    QPointF ScreenPathPoint(double t) const { return transform.map(path.pointAtPercent(t)); }
};

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override;
    void drawLines(const QLine* lines, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawEllipse(const QRectF& rect) override;
    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
    void drawRects(const QRectF* rects, int count) override;
    void drawRects(const QRect* rects, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override;
    void drawPath(const QPainterPath& path) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<PaintCall> calls;

private:
    PaintCall Make(PaintCall::Kind kind) const;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice();
    ~RecordingDevice() override;
    QPaintEngine* paintEngine() const override { return engine_.get(); }
    const std::vector<PaintCall>& Calls() const { return engine_->calls; }
    void Clear() { engine_->calls.clear(); }

    std::vector<PaintCall> OfKind(PaintCall::Kind kind) const;
    int Count(PaintCall::Kind kind) const { return static_cast<int>(OfKind(kind).size()); }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<RecordingEngine> engine_;
};

// Draws through `lines` on a fresh recording device and returns the device.
struct DrawArgs {
    QVector<QPointF> points;
    int code = 0;
    QColor color = QColor(0, 0, 255);
    int shade = 0;
    double size = 1;
    double scale = 1;
};
std::unique_ptr<RecordingDevice> Record(QMyLines& lines, const DrawArgs& args,
                                        bool* drawn = nullptr);

// Renders on a white ARGB32 image of w x h without antialiasing.
QImage Render(QMyLines& lines, const DrawArgs& args, int w, int h);
// True when the pixel differs from white.
bool Inked(const QImage& image, int x, int y);
// Number of non-white pixels, and their bounding box.
int InkCount(const QImage& image);
QRect InkBounds(const QImage& image);

}  // namespace qmylinestest

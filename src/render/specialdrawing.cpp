/*
 * Supplies the geometry, pens, brush and small strokes that the special line figures are built
 * from. Direction and Length take a segment apart and PointAt puts a point back from the same two
 * values, so all three share one angle convention. The stroke helpers draw in whatever frame, pen
 * and brush the painter holds at the call, so the caller sets those first. No state is kept
 * between calls.
 */
#include "render/specialdrawing.h"

#include <QLine>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <limits>

namespace speciallines {

int Trunc(double v) {
    if (std::isnan(v)) return 0;
    constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max());
    constexpr double kMin = static_cast<double>(std::numeric_limits<int>::min());
    if (v >= kMax) return std::numeric_limits<int>::max();
    if (v <= kMin) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Direction(QPointF a, QPointF b) { return QLineF(a, b).angle(); }

double Length(QPointF a, QPointF b) { return QLineF(a, b).length(); }

bool Coincide(QPointF a, QPointF b) {
    return std::fabs(a.x() - b.x()) < 1e-12 && std::fabs(a.y() - b.y()) < 1e-12;
}

QPointF PointAt(QPointF from, double dist, double angleDeg) {
    const double rad = angleDeg * M_PI / 180.0;
    // Screen y grows downwards, so the sine is subtracted to keep angles counter-clockwise:
    // distance 10 at 90 degrees from (0, 0) gives (0, -10).
    return QPointF(from.x() + dist * std::cos(rad), from.y() - dist * std::sin(rad));
}

QPen LinePen(const QColor& color, double width) {
    QPen pen(color);
    pen.setWidthF(width);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

QPen RoundPen(const QColor& color, double width) {
    QPen pen = LinePen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush FadeToWhite(const QColor& from, double x2) {
    // The default pad spread continues the end colours: `from` before x = 0 and white beyond x2.
    QLinearGradient gradient(QPointF(0, 0), QPointF(x2, 0));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, QColor(255, 255, 255));
    return QBrush(gradient);
}

void SetPattern(QPen& pen, const QVector<qreal>& pattern) {
    // Qt completes an odd-length pattern with a gap of one pen width and warns each
    // time; completing it here gives the same dashes without a warning per segment.
    QVector<qreal> even = pattern;
    if (even.size() % 2 == 1) even.push_back(1);
    pen.setDashPattern(even);
}

void IntLine(QPainter* p, double x1, double y1, double x2, double y2) {
    // Truncation acts on frame coordinates, before the painter's transform, so a turned line may
    // still end between pixels.
    p->drawLine(QLine(Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2)));
}

void ArrowHead(QPainter* p, QPointF tip, double l, double h) {
    const QPointF head[4] = {QPointF(tip.x() - l, tip.y() - h), tip,
                             QPointF(tip.x() - l, tip.y() + h),
                             QPointF(tip.x() - 0.7 * l, tip.y())};
    p->drawPolygon(head, 4, Qt::OddEvenFill);
}

void OpenHead(QPainter* p, double k) {
    const QPointF chevron[3] = {QPointF(-3 * k, 10 * k), QPointF(0, 0), QPointF(3 * k, 10 * k)};
    p->drawPolyline(chevron, 3);
}

}  // namespace speciallines

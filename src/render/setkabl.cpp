/*
 * Draws a degree grid by having a planner fill a picture of lines, circles and texts and then
 * painting it. The planner needs text sizes, so DrawSetkaBL picks the font before planning and
 * sets that same font on the painter afterwards; with a different one the labels would not fit the
 * places planned for them. DrawDegreeLabel plans and paints a single label with the caller's
 * metrics and painter state.
 */
#include "render/setkabl.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

#include "mapbound/degreegrid.h"

namespace {

QPen GridPen(int width) {
    return QPen(QColor(Qt::darkMagenta), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QFont GridFont() {
    QFont font("Times", 10, QFont::Bold);
    // This replaces the size given to the constructor, so the font is 14 points.
    font.setPointSize(14);
    return font;
}

int Pixel(double v) {
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

// Lines with the grid pen, the degree circles with a pen of width 1, then the texts.
void Paint(QPainter* painter, const TGridPicture& picture) {
    for (const TGridLine& l : picture.Lines) painter->drawLine(QLineF(l.X1, l.Y1, l.X2, l.Y2));
    if (!picture.Circles.empty()) {
        painter->setPen(GridPen(1));
        for (const TGridCircle& c : picture.Circles) {
            const int size = static_cast<int>(c.Size);
            painter->drawEllipse(QRect(Pixel(c.X), Pixel(c.Y), size, size));
        }
        // The texts that follow use the painter's pen, so width 2 is put back here; a pen the
        // caller had set before is not.
        painter->setPen(GridPen(2));
    }
    for (const TGridText& t : picture.Texts) painter->drawText(QPointF(t.X, t.Y), QString::fromLatin1(t.Text.c_str()));
}

}  // namespace

TGridTextMetrics GridTextMetrics(const QFontMetrics& fm) {
    TGridTextMetrics m;
    m.Ascent = fm.ascent();
    m.Descent = fm.descent();
    // The metrics are captured by value because the function object may outlive the reference
    // passed in.
    m.Width = [fm](const std::string& text) { return fm.horizontalAdvance(QString::fromLatin1(text.c_str())); };
    return m;
}

int DrawSetkaBL(TObj* map, QPainter* painter) {
    if (!painter) return 0;
    const QFont font = GridFont();
    const QFontMetrics fm(font, painter->device());
    TGridPicture picture;
    const int result = PlanDegreeGrid(map, GridTextMetrics(fm), picture);
    if (result != 1) return result;
    painter->setPen(GridPen(2));
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setFont(font);
    Paint(painter, picture);
    return 1;
}

void DrawDegreeLabel(QPainter* painter, const QFontMetrics& metrics, double angle, char mode, const QPointF& start,
                     QPointF& other) {
    TGridPicture picture;
    double ox = other.x(), oy = other.y();
    PlanDegreeLabel(GridTextMetrics(metrics), angle, mode, start.x(), start.y(), ox, oy, picture);
    // The resume point is handed back even without a painter, so the call can serve for measuring
    // alone.
    other = QPointF(ox, oy);
    if (painter) Paint(painter, picture);
}

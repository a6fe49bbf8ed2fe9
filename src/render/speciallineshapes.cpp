// Line shapes of the special line painter: band lines over a whole polyline and the
// shapes drawn one segment at a time.

#include "render/qmylines.h"
#include "render/specialdrawing.h"

#include <QPainter>

#include <cmath>

using namespace speciallines;

namespace {

// Colour of the second of the twin lines, whatever colour the object has.
const QColor kBlue(0, 0, 255);

// More ticks than this on one segment are not drawn; it keeps a near-zero spacing from
// stalling the painter (the returned phase stays exact).
constexpr int kMaxTicks = 100000;

// Ticks at y, y - step, ... while y > 0 (at least one), through `drawTick`. Returns
// where the next tick would fall. A spacing that is not positive draws no ticks and
// starts the next segment afresh.
template <typename DrawTick>
double TickRun(double y, double step, DrawTick drawTick) {
    // The test is written as !(step > 0) so that a spacing that is not a number fails it too.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(y)) return 0;
    int count = 0;
    // With y = 10 and step = 4 the ticks fall at 10, 6 and 2 and the result is -2. When y lands on
    // exactly 0 no tick is drawn there; the returned 0 makes the next segment draw it at its own
    // start, so the shared vertex gets one tick, not two.
    do {
        drawTick(y);
        y -= step;
    } while (y > 0 && ++count < kMaxTicks);
    // Still above 0 only when the tick limit ended the loop. The remaining whole steps are then
    // taken at once: 10 with step 4 becomes 10 - 4 * 3 = -2, just as stepping would give.
    if (y > 0) y -= step * std::ceil(y / step);
    return y;
}

// The dash pattern [3k, g, 3k, g, 3k] fitted to a length T.
QVector<qreal> FittedDashes(double t) {
    // For t = 100, k is 4 and g is 0.5 * 12 + 4 = 10, so the pattern is {12, 10, 12, 10, 12}.
    // Below 22 k is 0 and the dashes have no length of their own.
    const double k = std::floor(t / 22.0);
    const double g = 0.5 * Trunc(t - 22.0 * k) + k;
    return {3 * k, g, 3 * k, g, 3 * k};
}

// Row i serves subtype 19 + i of DrawSegmentShape. The dashes apply to each segment, but the bars
// and the head are drawn only where flag is 2.
struct HeadedRow {
    bool dashed;
    int bars;
    bool head;
};
// Codes 391 to 399.
constexpr HeadedRow kHeadedRows[9] = {{false, 0, true}, {true, 0, true},  {true, 1, true},
                                      {true, 2, true},  {true, 3, true},  {true, 0, false},
                                      {false, 1, true}, {false, 2, true}, {false, 3, true}};

// Row i serves subtype 32 + i of DrawSegmentShape. f times the scale sets the pen width, and f
// also stretches the dashes of the two dashed styles.
struct WideRow {
    int style;  // 1 solid, 2 dashed, 3 solid double, 4 dashed double
    double f;
};
// Codes 410 to 419.
constexpr WideRow kWideRows[10] = {{1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4},
                                   {2, 4}, {1, 5}, {2, 5}, {3, 3}, {4, 3}};

}  // namespace

// ---------------------------------------------------------------------------------
// Band lines

void QMyLines::DrawBandLine(QPainter* painter, const QVector<QPointF>& points, int subtype,
                            QColor color, int shade, int w, double scale) {
    if (painter == nullptr) return;
    const double d = w * ThicknPodtush * scale;
    double wb = 0, wl = 0, wr = 0;
    bool hasRight = false, bandDashed = false, leftDashed = false, rightDashed = false;
    QVector<qreal> pattern;
    switch (subtype) {
    case 0: wb = d; wl = d / 2; wr = d / 2; hasRight = true; break;
    case 2: wb = d; wl = d / 2; wr = d / 4; hasRight = true; break;
    case 4:
        wb = d; wl = d / 2; wr = d / 4; hasRight = true;
        pattern = {DShtrix1, HShtrix1};
        rightDashed = true;
        break;
    case 6: wb = d / 2; wl = d / 4; break;
    case 8:
        // The band and the left line share one pattern, and its entries count pen widths. They
        // need equal widths here, or their dashes would differ in length and drift apart along the
        // line.
        wb = 7 * d / 24; wl = 7 * d / 24;
        pattern = {DShtrix1 * w, DShtrix1, 1, DShtrix1};
        bandDashed = leftDashed = true;
        break;
    case 9:
        wb = d / 4; wl = d / 4;
        pattern = {DShtrix1, HShtrix1};
        bandDashed = leftDashed = true;
        break;
    default:
        // Leaving here comes before the save below, so no restore is owed.
        return;  // 271, 281, 291, 301, 311 and codes without a subtype of their own
    }
    double period = 0;
    for (qreal entry : pattern) period += entry;

    painter->save();
    // The caller's transform is kept before any segment frame changes it; the points are given in
    // its coordinates.
    base_ = painter->transform();

    // One stroke over all segments. Dashed strokes carry their phase q (pen widths) from
    // segment to segment so the rhythm runs on across vertices; a phase of 1 or less
    // leaves the pen with the offset it had.
    auto stroke = [&](const QColor& c, double width, bool dashed, double shift, bool screenWhenSolid) {
        // One pen serves the whole polyline, which is why an offset set for one segment is still
        // there for the next.
        QPen pen = RoundPen(c, width);
        if (dashed) SetPattern(pen, pattern);
        double q = 0;
        for (int i = 1; i < points.size(); ++i) {
            const QPointF a = points[i - 1], b = points[i];
            const double len = Length(a, b);
            if (!dashed && screenWhenSolid) {
                // A solid band has no shift and no dash phase, so it is drawn straight from point
                // to point without a segment frame.
                ResetFrame(painter);
                painter->setPen(pen);
                painter->drawLine(QLineF(a, b));
            } else {
                // Saved and restored around each segment so that the sideways shift does not add
                // up from one segment to the next.
                painter->save();
                SegmentFrame(painter, a, b);
                painter->translate(shift, 0);
                if (dashed && q > 1) pen.setDashOffset(q);
                painter->setPen(pen);
                // The frame has B at y = 0 and A at y = len. Drawing from len to 0 makes the
                // dashes start at A, which the carried phase depends on; the other way round the
                // rhythm would break at each vertex.
                IntLine(painter, 0, len, 0, 0);
                painter->restore();
            }
            const double unit = period * width;
            if (dashed && unit > 0 && width > 0) {
                // With period 6 and width 2 the unit is 12, so a segment of 31 leaves 7, which is
                // 3.5 pen widths. A second such segment makes 7, which wraps to 1. Both terms are
                // below the period, so one subtraction is enough.
                q += std::fmod(static_cast<double>(Trunc(len)), unit) / width;
                if (q >= period) q -= period;
            }
        }
    };
    // The band goes first so that the side lines lie on top of it where they overlap.
    if (shade > 0) stroke(ShadeColor(shade), wb, bandDashed, 0, true);
    stroke(color, wl, leftDashed, -wl, false);
    if (hasRight) stroke(color, wr, rightDashed, wl, false);

    ResetFrame(painter);
    painter->restore();
}

// ---------------------------------------------------------------------------------
// Segment shapes

double QMyLines::DrawSegmentShape(QPainter* painter, QPointF a, QPointF b, double phase,
                                  int subtype, QColor color, int shade, double size, int flag,
                                  double scale) {
    if (painter == nullptr) return phase;
    painter->save();
    base_ = painter->transform();
    const double s = size;
    // Shapes without running ticks hand the phase through unchanged; only subtypes 8, 9 and 10
    // replace it.
    double result = phase;
    switch (subtype) {
    case 0: DrawTwinLines(painter, a, b, color, s, false); break;
    case 1: DrawHookLine(painter, a, b, color, s, true, flag); break;
    case 2:
    case 3:
        // The line itself is drawn at size 1 whatever s is, and dashed only when s is not 0; the
        // tick that follows uses the real s.
        DrawHookLine(painter, a, b, color, 1, s != 0, 0);
        DrawMidTick(painter, a, b, color, s, subtype == 3, true);
        break;
    case 4: DrawHookLine(painter, a, b, color, s, false, flag); break;
    case 5:
    case 6:
        // The hook line must come first: it leaves the segment frame in place, and the tick is
        // drawn in that frame.
        DrawHookLine(painter, a, b, color, s, false, 0);
        DrawMidTick(painter, a, b, color, s, subtype == 6, true);
        break;
    case 7: DrawTwinLines(painter, a, b, color, s, true); break;
    case 8: result = DrawTickedAxis(painter, a, b, color, s, phase); break;
    case 9:
    case 10:
        result = DrawHatchedBand(painter, a, b, color, shade, s, scale, subtype == 9 ? 0.8 : 0.5,
                                 phase);
        break;
    case 11: DrawGradientBand(painter, a, b, color, s, 18); break;
    case 12: DrawGradientBand(painter, a, b, color, s, 24); break;
    case 13:
    // The unit is multiplied by the scale here, while subtypes 15 to 18 pass the bare size.
    case 14: DrawBarLine(painter, a, b, color, s * scale, shade, subtype == 13, flag); break;
    case 15:
    case 16:
    case 17:
        DrawBarLine(painter, a, b, color, s, shade, true, flag);
        // Gives one, two or three strokes for subtypes 15, 16 and 17. Strokes and tick both rely
        // on the frame DrawBarLine leaves behind.
        DrawMidStrokes(painter, a, b, color, s, subtype - 14);
        DrawMidTick(painter, a, b, color, s, false, false);
        break;
    case 18:
        // Shades in entry 1 whatever the object's shading index is.
        DrawBarLine(painter, a, b, color, s, 1, flag != 0, 0);
        DrawMidTick(painter, a, b, color, s, false, true);
        break;
    case 28: DrawRing(painter, a, b, color, shade, s, false, 1.0); break;
    case 29: DrawRing(painter, a, b, color, shade, s, true, 1.0); break;
    case 30: DrawRing(painter, a, b, color, shade, s, false, 0.75); break;
    case 31: DrawRing(painter, a, b, color, shade, s, true, 0.75); break;
    case 42: DrawDoubleBentArrow(painter, a, b, color, s); break;
    default:
        // The two ranges match the table sizes, so the index stays within 0 to 8 here and 0 to 9
        // below. A subtype outside all the cases draws nothing.
        if (subtype >= 19 && subtype <= 27) {
            const HeadedRow& row = kHeadedRows[subtype - 19];
            DrawHeadedLine(painter, a, b, color, shade, s, row.dashed, row.bars, row.head, flag);
        } else if (subtype >= 32 && subtype <= 41) {
            const WideRow& row = kWideRows[subtype - 32];
            DrawWideLine(painter, a, b, color, shade, scale, row.style, row.f);
        }
        break;
    }
    ResetFrame(painter);
    painter->restore();
    return result;
}

// Draws one line in the object's colour on the right of the axis and a blue one on the left, 3 * s
// away when solid and 5 * s away when dashed.
void QMyLines::DrawTwinLines(QPainter* p, QPointF a, QPointF b, QColor color, double s,
                             bool dashed) {
    const double len = Length(a, b);
    QPen pen = LinePen(color, AtLeast(2, s));
    if (dashed) {
        pen.setStyle(Qt::DashLine);
        pen.setCapStyle(Qt::RoundCap);
    }
    SegmentFrame(p, a, b);
    if (!dashed) {
        p->translate(3 * s, 0);
        p->setPen(pen);
        IntLine(p, 0, 0, 0, len);
        // From the far end of the right line over to the left side, running back.
        p->translate(0, len);
        p->translate(-6 * s, 0);
        p->rotate(180);
    } else {
        p->translate(5 * s, 0);
        p->setPen(pen);
        IntLine(p, 0, 0, 0, len);
        p->translate(-10 * s, 0);
    }
    pen.setColor(kBlue);
    p->setPen(pen);
    IntLine(p, 0, 0, 0, len);
}

void QMyLines::DrawHookLine(QPainter* p, QPointF a, QPointF b, QColor color, double v,
                            bool dashed, int hook) {
    const double len = Length(a, b);
    QPen pen = LinePen(color, AtLeast(2, v));
    if (dashed) {
        SetPattern(pen, {4, 4, 4});
        pen.setCapStyle(Qt::RoundCap);
    }
    p->setPen(pen);
    SegmentFrame(p, a, b);
    IntLine(p, 0, 0, 0, len);
    // The box has its left edge on the axis and its centre at (10 * v, 0), so its circle touches
    // the axis at the origin. With v = 1 the first arc joins (0, 0) to (10, -10), and the second,
    // after the shift to A, joins (0, 0) to (10, 10). Qt counts arc angles in sixteenths of a
    // degree.
    const QRectF box(0, -10 * v, 20 * v, 20 * v);
    if (hook == 2) {
        p->drawArc(box, 90 * 16, 90 * 16);  // ahead of B, turning right
    } else if (hook == 1) {
        p->translate(0, len);
        p->drawArc(box, 180 * 16, 90 * 16);  // back beyond A, turning right
    }
    // Sets the frame again because the second hook moved the origin to A; DrawMidTick expects it
    // at B.
    SegmentFrame(p, a, b);
}

// Draws a tick from the middle of the segment to the left, with an optional head pointing away
// from the line. It sets no frame of its own, so the segment frame must already be in force.
void QMyLines::DrawMidTick(QPainter* p, QPointF a, QPointF b, QColor color, double s,
                           bool dashed, bool outerHead) {
    if (Coincide(a, b)) return;
    const double len = Length(a, b);
    const double e = AtLeast(2, s);
    // With e equal to s the tick is a fifth of the segment; with s = 1 and e = 2 it is a tenth.
    const double tick = len * s / (5 * e);
    QPen pen = LinePen(color, e);
    if (dashed) SetPattern(pen, FittedDashes(tick));
    p->setPen(pen);
    p->drawLine(QLineF(0, len / 2, -tick, len / 2));
    if (!outerHead) return;
    // A thin solid pen replaces the tick's pen, so that the head's outline is neither dashed nor
    // thickened.
    p->setPen(LinePen(color, 1));
    p->setBrush(QBrush(color));
    // The tip lies 10 * s beyond the tick's outer end. The two back corners sit l behind it, and
    // the fourth point, at 0.7 * l, notches the back edge.
    const double x = -tick - 10 * s;
    const double l = ArrowLenght * s;
    const QPointF head[4] = {QPointF(x + l, len / 2 - 3 * s), QPointF(x, len / 2),
                             QPointF(x + l, len / 2 + 3 * s), QPointF(x + 0.7 * l, len / 2)};
    p->drawPolygon(head, 4, Qt::OddEvenFill);
}

double QMyLines::DrawTickedAxis(QPainter* p, QPointF a, QPointF b, QColor color, double s,
                                double phase) {
    const double len = Length(a, b);
    const double k = s >= 1 ? s : 1;
    QPen tickPen = LinePen(color, k);
    tickPen.setCapStyle(Qt::RoundCap);
    // For QColor::lighter a factor below 100 darkens, so the axis is darker than its ticks.
    const QPen axisPen = RoundPen(color.lighter(80), s >= 1 ? 3 * s : 3);
    SegmentFrame(p, a, b);
    p->setPen(tickPen);
    double y = len + phase;
    // A segment shorter than the carried distance gets no tick and only uses up part of it: len =
    // 3 with phase -5 returns -2. When the two are equal, y is 0 and one tick falls on B.
    if (len >= std::fabs(phase))
        y = TickRun(y, DShtrix2, [&](double at) { IntLine(p, k, at, HShtrix2, at); });
    p->setPen(axisPen);
    IntLine(p, 0, 0, 0, len);
    return y;
}

double QMyLines::DrawHatchedBand(QPainter* p, QPointF a, QPointF b, QColor color, int shade,
                                 double s, double scale, double factor, double phase) {
    const double len = Length(a, b);
    // All widths derive from g. With g = 8 the axis covers -3 to 3 across the line and the shade,
    // centred at -6, covers -10 to -2, so the shade laps over the axis edge and leaves no gap.
    const double g = ThicknPodtush * 0.5 * s * scale;
    QPen axisPen = LinePen(color, 0.75 * g);
    axisPen.setJoinStyle(Qt::RoundJoin);
    SegmentFrame(p, a, b);
    p->setPen(axisPen);
    IntLine(p, 0, 0, 0, len);
    if (shade > 0) {
        const QColor shadeColor = ShadeColor(shade, 200);
        QPen shadePen = LinePen(shadeColor, g);
        shadePen.setJoinStyle(Qt::RoundJoin);
        shadePen.setBrush(FadeToWhite(shadeColor, g));
        p->translate(-0.75 * g, 0);
        p->setPen(shadePen);
        IntLine(p, 0, 0, 0, len);
        // The shift is taken back so that the ticks are measured from the axis.
        p->translate(0.75 * g, 0);
    }
    p->setPen(LinePen(color, 0.5 * g));
    double y = len + phase;
    // Tick length and spacing both grow with size and scale here, unlike in DrawTickedAxis, where
    // they are fixed.
    const double tickEnd = factor * HShtrix2 * s * scale;
    if (len >= std::fabs(phase))
        y = TickRun(y, s * DShtrix2 * scale,
                    [&](double at) { IntLine(p, 0.5 * g, at, tickEnd, at); });
    const double theta = Direction(a, b);
    // The angle outlives this call as a member; one that is not finite leaves the previous value
    // standing.
    if (std::isfinite(theta)) lastAngle = theta;
    return y;
}

void QMyLines::DrawGradientBand(QPainter* p, QPointF a, QPointF b, QColor color, double s,
                                double width) {
    // Both branches agree at s = 2. With a width of 18 the band stays 18 up to there and becomes
    // 27 at s = 3.
    const double w = s > 2 ? s * 0.5 * width : width;
    QColor c = color;
    c.setAlpha(155);
    QPen pen = RoundPen(c, w);
    pen.setBrush(FadeToWhite(c, w));
    SegmentFrame(p, a, b);
    p->setPen(pen);
    IntLine(p, 0, 0, 0, Length(a, b));
}

// Draws a line with a shade on its left and, by position, a crossbar at A (1), at B (2) or at
// neither end. It leaves the segment frame in force for the middle marks drawn after it.
void QMyLines::DrawBarLine(QPainter* p, QPointF a, QPointF b, QColor color, double unit,
                           int shade, bool dashed, int position) {
    const double len = Length(a, b);
    const double m = unit < 1 ? 1 : 2 * unit;
    QPen mainPen = LinePen(color, Trunc(m));
    if (dashed) SetPattern(mainPen, FittedDashes(len));
    SegmentFrame(p, a, b);
    if (shade > 0) {
        const QColor shadeColor = ShadeColor(shade, 155);
        QPen shadePen = LinePen(shadeColor, Trunc(3 * m));
        shadePen.setBrush(FadeToWhite(shadeColor, 3 * m));
        p->setPen(shadePen);
        // The shade is 3 * m wide and centred at -m, so it reaches from -2.5 * m to 0.5 * m, and
        // the main line drawn later covers its right edge.
        p->translate(-m, 0);
        // The shade stops 3 * m short of the end that may carry the bar and m short of the other.
        // With len = 100 and m = 6 it runs from 6 to 82 for a bar at A, otherwise from 18 to 94.
        if (position == 1)
            IntLine(p, 0, m, 0, len - 3 * m);
        else
            IntLine(p, 0, 3 * m, 0, len - m);
        p->translate(m, 0);
    }
    p->setPen(mainPen);
    IntLine(p, 0, 0, 0, len);
    if (position == 1)
        IntLine(p, -5 * unit, len, 5 * unit, len);
    else if (position == 2)
        IntLine(p, -5 * unit, 0, 5 * unit, 0);
}

void QMyLines::DrawMidStrokes(QPainter* p, QPointF a, QPointF b, QColor color, double s,
                              int count) {
    if (Coincide(a, b) || count < 1) return;
    const double len = Length(a, b);
    const double k = s >= 1 ? s : 1;
    p->setPen(LinePen(color, k));
    // With s of 1 or more d is a fifth of the segment. For len = 140, d is 28: the strokes stand
    // at x = -20, -16 and -12 and run from y = 63 to 77, across the middle tick.
    const double d = len * s / 5 / k;
    for (int j = 1; j <= count; ++j) {
        const double x = -(6 - j) * d / 7;
        IntLine(p, x, len / 2 - d / 4, x, len / 2 + d / 4);
    }
}

void QMyLines::DrawHeadedLine(QPainter* p, QPointF a, QPointF b, QColor color, int shade,
                              double s, bool dashed, int bars, bool head, int flag) {
    const double len = Length(a, b);
    const double h = AtLeast(2, s);
    QPen mainPen = LinePen(color, Trunc(h));
    mainPen.setCapStyle(Qt::RoundCap);
    if (dashed) SetPattern(mainPen, {DShtrix1, DShtrix2, DShtrix1});
    SegmentFrame(p, a, b);
    if (shade > 0) {
        const QColor shadeColor = ShadeColor(shade, 155);
        QPen shadePen = LinePen(shadeColor, Trunc(2 * h));
        shadePen.setCapStyle(Qt::RoundCap);
        shadePen.setBrush(FadeToWhite(shadeColor, 2 * h));
        p->setPen(shadePen);
        // The shade lies on the right here, not on the left as in DrawBarLine. Being 2 * h wide
        // and centred at h, it starts at the axis.
        p->translate(h, 0);
        // With a flag other than 0 the shade starts ArrowLenght * s away from B, clear of the
        // arrow head, and ends h before A.
        if (flag == 0)
            IntLine(p, 0, 0, 0, len);
        else
            IntLine(p, 0, ArrowLenght * s, 0, len - h);
        p->translate(-h, 0);
    }
    p->setPen(mainPen);
    IntLine(p, 0, 0, 0, len);
    if (flag != 2) return;

    p->setBrush(QBrush(color));
    // Bars and head share the line's pen, which must lose its dashes first.
    mainPen.setStyle(Qt::SolidLine);
    p->setPen(mainPen);
    TravelFrame(p, a, b);
    // t is both half a bar's length and the distance between bars; u is how far the first bar
    // stands back.
    double t = ArrowWidth * 0.5 * s;
    double u = ArrowLenght * 2 * s;
    const int o = Trunc(len);
    // 2 * t + u is where a third bar would stand. If that is longer than the segment, a length of
    // 30 gives u = 10 and t = 5, so three bars stand at 10, 15 and 20, still within it.
    if (2 * t + u > o) {  // bars squeezed into a short last segment
        u = o / 3.0;
        t = o / 6.0;
    }
    for (int i = 0; i < bars; ++i) {
        const double x = -(u + i * t);
        IntLine(p, x, t, x, -t);
    }
    if (head) ArrowHead(p, QPointF(ArrowLenght, 0), ArrowLenght * s, 3 * s);
}

void QMyLines::DrawRing(QPainter* p, QPointF a, QPointF b, QColor color, int shade, double s,
                        bool dashed, double factor) {
    const double len = Length(a, b);
    const double k = AtLeast(2, s);
    const QVector<qreal> pattern = {DShtrix1, DShtrix2, DShtrix1};
    QPen mainPen = LinePen(color, k);
    if (dashed) SetPattern(mainPen, pattern);
    // Without this the brush already set on the painter would fill the ellipse.
    p->setBrush(Qt::NoBrush);
    ResetFrame(p);
    p->translate(a);
    // With factor 1 this is a circle around A that passes through B. Otherwise it is an ellipse
    // lying along the x axis whatever the segment's direction: for len = 100 and 0.75 it spans -75
    // to 225 by -100 to 100, so A is not its centre.
    const QRectF ring = factor == 1.0 ? QRectF(-len, -len, 2 * len, 2 * len)
                                      : QRectF(-factor * len, -len, 4 * factor * len, 2 * len);
    if (shade > 0) {
        // The circle's shade is a smaller circle with its radius cut by h; the ellipse's shade
        // keeps its size and is moved by h in y.
        const int h = Trunc(2 * k);
        QPen shadePen = LinePen(ShadeColor(shade, 155), h);
        if (dashed) SetPattern(shadePen, pattern);
        p->setPen(shadePen);
        if (factor == 1.0)
            p->drawEllipse(QRectF(h - len, h - len, 2 * (len - h), 2 * (len - h)));
        else
            p->drawEllipse(ring.translated(0, h));
    }
    p->setPen(mainPen);
    p->drawEllipse(ring);
}

void QMyLines::DrawWideLine(QPainter* p, QPointF a, QPointF b, QColor color, int shade,
                            double scale, int style, double f) {
    const double len = Length(a, b);
    const double w = AtLeast(1, f * scale);
    QPen mainPen = LinePen(color, w);
    if (style == 2 || style == 4) {
        SetPattern(mainPen, {HShtrix1 * f, HShtrix1, HShtrix1 * f});
        mainPen.setCapStyle(Qt::RoundCap);
    }
    SegmentFrame(p, a, b);
    p->setPen(mainPen);
    IntLine(p, 0, 0, 0, len);
    if (style >= 3) IntLine(p, -2 * w, 0, -2 * w, len);
    if (shade > 0) {
        p->setPen(LinePen(ShadeColor(shade, 155), w));
        // For a single line the shade sits directly beside it, both being w wide.
        const double o = style <= 2 ? w : 2 * w;
        p->translate(-o, 0);
        IntLine(p, 0, 0, 0, len);
        p->translate(o, 0);
    }
    // The main line is drawn once more so that it lies on top of the shade.
    p->setPen(mainPen);
    IntLine(p, 0, 0, 0, len);
}

void QMyLines::DrawDoubleBentArrow(QPainter* p, QPointF a, QPointF b, QColor color, double s) {
    const double len = Length(a, b);
    const double q = len / 9;
    // Each end bends off the axis and back, which takes q * sqrt(2) of the length. For len = 90, q
    // is 10 and d is 14, so the straight shaft runs from 14 to 76.
    const int d = Trunc(q * std::sqrt(2.0));
    const double l = ArrowLenght * s;
    p->setPen(LinePen(color, AtLeast(1, s)));
    p->setBrush(QBrush(color));
    SegmentFrame(p, a, b);
    IntLine(p, 0, d, 0, len - d);
    p->rotate(45);
    IntLine(p, 0, 0, 0, q);
    p->rotate(180);
    IntLine(p, 0, 0, 1.5 * q, 0);
    ArrowHead(p, QPointF(1.5 * q, 0), l, 3 * s);
    // The origin moves to the outer corner of the bend, the end of the first short stroke. The
    // stroke from there returns to the axis q * sqrt(2) from B, where the shaft begins.
    p->translate(0, -q);
    IntLine(p, 0, 0, -q, 0);

    // The bend at A is built from the base transform again, since the turns and shifts made at B
    // have piled up in the current one.
    ResetFrame(p);
    p->translate(a);
    p->rotate(90 - Direction(a, b));
    p->rotate(135);
    IntLine(p, 0, 0, 0, q);
    IntLine(p, 0, 0, 1.5 * q, 0);
    ArrowHead(p, QPointF(1.5 * q, 0), l, 3 * s);
    // The same closing stroke as at B: it ends at (-q, q) in the turned frame, q * sqrt(2) from A,
    // where the shaft stops.
    p->translate(0, q);
    IntLine(p, 0, 0, -q, 0);
}

// Figure and chain shapes of the special line painter: figures given by two or three
// points, and point chains.

#include "render/qmylines.h"
#include "render/specialdrawing.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace speciallines;

namespace {

const QColor kRed(255, 0, 0);

// Pictograms in the frame the painter has (the screen frame): centre c, radius n x k.
// An arrow pointing up over a bar with two legs, in a circle.
void DrawPictogramA(QPainter* p, QPointF c, double n, double k) {
    const double r = n * k, x = c.x(), y = c.y();
    // The ellipse keeps its fractions while the lines are truncated. With c = (100, 100), n = 10
    // and k = 1 the shaft runs from y 102 up to 94, the bar from x 95 to 105 at y 102, and the
    // legs from y 100 to 104.
    p->drawEllipse(c, r, r);
    IntLine(p, x, y + r / 5, x, y - 3 * r / 5);
    IntLine(p, x - r / 2, y + r / 5, x + r / 2, y + r / 5);
    IntLine(p, x + r / 2, y, x + r / 2, y + 2 * r / 5);
    IntLine(p, x - r / 2, y, x - r / 2, y + 2 * r / 5);
    const QPointF tip[3] = {QPointF(x - r / 5, y - 2 * r / 5), QPointF(x, y - 3 * r / 5),
                            QPointF(x + r / 5, y - 2 * r / 5)};
    p->drawPolyline(tip, 3);
}

// Three upright bars in a circle.
void DrawPictogramB(QPainter* p, QPointF c, double n, double k) {
    const double r = n * k, x = c.x(), y = c.y();
    p->drawEllipse(c, r, r);
    IntLine(p, x, y + 0.7 * r, x, y - 0.7 * r);
    IntLine(p, x + r / 3, y - 0.4 * r, x + r / 3, y + 0.4 * r);
    IntLine(p, x - r / 3, y - 0.4 * r, x - r / 3, y + 0.4 * r);
}

// Box of the arc p/q of the radius n around (0, n), in whole-number division.
QRectF FractionBox(long long n, long long pNum, long long qDen) {
    // P1 lies at (0, n) in the sector frame, so the box is centred there. For n = 100 and 5/6, r
    // is 83 and the side 166, giving the box (-83, 17, 166, 166). The side is divided separately
    // and may exceed 2r by one: n = 7 gives r = 5 and side 11. The 64-bit type holds 2 * pNum * n
    // for an n near the int limit.
    const long long r = pNum * n / qDen;
    const long long side = 2 * pNum * n / qDen;
    return QRectF(static_cast<double>(-r), static_cast<double>(n - r), static_cast<double>(side),
                  static_cast<double>(side));
}

Qt::PenStyle SectorStyle(int subtype) {
    switch (subtype) {
    case 12:
    case 13: return Qt::DashLine;
    case 14: return Qt::DashDotLine;
    case 15: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Figures

void QMyLines::DrawFigure2(QPainter* painter, QPointF p1, QPointF p2, int n, QColor color,
                           int shade, double u) {
    if (painter == nullptr) return;
    QPainter* p = painter;
    p->save();
    // Taken before any shape places its frame, so that base_ holds the caller's transform and not
    // one turned to a segment.
    base_ = p->transform();
    const double len = Length(p1, p2);
    const double theta = Direction(p1, p2);
    switch (figureSubtype) {
    case 0:  // ringed arrow line
        p->setPen(LinePen(color, AtLeast(1, u)));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(p1, 10 * u, 10 * u);
        SegmentFrame(p, p1, p2);
        // The segment frame has its origin at the second point and +y running back to the first.
        // The line therefore stops at the ring's edge around P1, and the head's tip falls on P2:
        // with len 100 and u 1 it runs from y 0 to 90.
        IntLine(p, 0, 0, 0, len - 10 * u);
        OpenHead(p, u);
        break;
    case 1:  // pictogram arrow line
        p->setPen(LinePen(color, AtLeast(1, u)));
        p->setBrush(Qt::NoBrush);
        // Drawn before SegmentFrame so that the pictogram stands upright whatever the direction of
        // the line.
        DrawPictogramA(p, p1, 10, u);
        SegmentFrame(p, p1, p2);
        IntLine(p, 0, 0, 0, len - 10 * u);
        break;
    case 2: {  // barbed twin lines
        p->setPen(LinePen(color, AtLeast(1, u)));
        SegmentFrame(p, p1, p2);
        p->translate(5 * u, 0);
        IntLine(p, 0, 0, 0, len);
        const QPointF right[2] = {QPointF(0, 0), QPointF(5 * u, 10 * u)};
        p->drawPolyline(right, 2);
        // Starting from the right line at +5u, a shift of -10u lands on -5u, the mirrored place
        // for the left line. Each barb leans outwards from its line's end at P2.
        p->translate(-10 * u, 0);
        IntLine(p, 0, 0, 0, len);
        const QPointF left[2] = {QPointF(-5 * u, 10 * u), QPointF(0, 0)};
        p->drawPolyline(left, 2);
        break;
    }
    case 3: DrawAzimuthLine(p, p1, p2, color, u, Qt::SolidLine, true); break;
    case 4: DrawAzimuthLine(p, p1, p2, color, u, Qt::SolidLine, false); break;
    case 5: DrawAzimuthLine(p, p1, p2, color, u, Qt::DashLine, false); break;
    case 6: DrawAzimuthLine(p, p1, p2, color, u, Qt::DashDotLine, false); break;
    case 7: DrawGapLine(p, p1, p2, color, u, Qt::SolidLine); break;
    case 8: DrawGapLine(p, p1, p2, color, u, Qt::DashLine); break;
    case 11:
    case 12:  // plain line
        p->setPen(LinePen(color, AtLeast(1, u)));
        SegmentFrame(p, p1, p2);
        IntLine(p, 0, 0, 0, len);
        break;
    case 16:
    case 17:
        // These subtypes draw here only for n equal to 2; with another n the call adds nothing.
        if (n == 2) DrawSemicircle(p, p1, p2, color, shade, u, true);
        break;
    case 19:
    case 23:
    case 24:
        if (n == 2) DrawSemicircle(p, p1, p2, color, shade, u, false);
        break;
    case 20:
    case 21:
    case 25: DrawBaseLine(p, p1, p2, color, u, false); break;
    case 27: DrawBaseLine(p, p1, p2, color, u, true); break;
    case 22: {  // zigzag line
        p->setPen(LinePen(color, AtLeast(1, u)));
        // Each bend lies a little past the middle, 10 degrees clockwise as seen from its own end,
        // so the bends fall on opposite sides and the middle stroke runs backwards. With len 100,
        // c1 is about 54 along and 10 to the right, c2 about 46 along and 10 to the left.
        const QPointF c1 = PointAt(p1, 0.55 * len, theta - 10);
        const QPointF c2 = PointAt(p2, 0.55 * len, theta + 180 - 10);
        p->drawLine(QLineF(p1, c1));
        p->drawLine(QLineF(c2, c1));
        p->drawLine(QLineF(p2, c2));
        break;
    }
    case 26: {  // curved line
        p->setPen(LinePen(color, AtLeast(1, u)));
        // Pairs of a fraction of the length and degrees clockwise off the line, both measured from
        // P1 and not from the previous bend. The angle shrinks as the distance grows, which brings
        // the curve back to P2: with len 100 the offsets are about 13, 20, 21 and 14.
        const double bends[4][2] = {{0.2, 40}, {0.4, 30}, {0.6, 20}, {0.8, 10}};
        QPointF from = p1;
        for (const auto& bend : bends) {
            const QPointF to = PointAt(p1, bend[0] * len, theta - bend[1]);
            p->drawLine(QLineF(from, to));
            from = to;
        }
        p->drawLine(QLineF(from, p2));
        break;
    }
    default:  // 676, the sector arcs without a line, 695, and no subtype yet
        break;
    }
    ResetFrame(p);
    p->restore();
}

void QMyLines::DrawFigure3(QPainter* painter, QPointF p1, QPointF p2, QPointF p3, QColor color,
                           int shade, double u) {
    if (painter == nullptr) return;
    QPainter* p = painter;
    p->save();
    base_ = p->transform();
    const double len = Length(p1, p2);
    // For the diamond, rectangle, ellipse and half ellipse P1P2 is the axis and P3 supplies only
    // this distance, used as the half-width. The side on which P3 lies makes no difference to
    // them.
    const double w = Length(p2, p3);
    switch (figureSubtype) {
    case 0: DrawRingedRadius(p, p1, p2, p3, color, u); break;
    case 1: DrawTurningRadius(p, p1, p2, p3, color, u); break;
    case 3: DrawAzimuthLine(p, p1, p3, color, u, Qt::SolidLine, true); break;
    case 4: DrawAzimuthLine(p, p1, p3, color, u, Qt::SolidLine, false); break;
    case 5: DrawAzimuthLine(p, p1, p3, color, u, Qt::DashLine, false); break;
    case 6: DrawAzimuthLine(p, p1, p3, color, u, Qt::DashDotLine, false); break;
    case 7: DrawGapLine(p, p1, p3, color, u, Qt::SolidLine); break;
    case 8: DrawGapLine(p, p1, p3, color, u, Qt::DashLine); break;
    case 10:
    case 13:
    case 14:
    case 15: DrawSectorArc(p, p1, p2, p3, color, u, SectorStyle(figureSubtype), false); break;
    case 11:
    case 12: DrawSectorArc(p, p1, p2, p3, color, u, SectorStyle(figureSubtype), true); break;
    case 16:  // diamond
        p->setPen(LinePen(color, AtLeast(2, u)));
        p->setBrush(Qt::NoBrush);
        SegmentFrame(p, p1, p2);
        IntLine(p, -w, len / 2, 0, 0);
        IntLine(p, -w, len / 2, 0, len);
        IntLine(p, w, len / 2, 0, 0);
        IntLine(p, w, len / 2, 0, len);
        break;
    case 17:
    case 18:  // rectangle, 695 filled with a gradient
        p->setPen(LinePen(color, AtLeast(2, u)));
        // The gradient runs from x = 0 to w while the rectangle spans -w to w. The half at
        // negative x is thus plain colour, and only the other half fades to white.
        p->setBrush(figureSubtype == 18 ? FadeToWhite(color, w) : QBrush(Qt::NoBrush));
        SegmentFrame(p, p1, p2);
        p->drawRect(QRectF(-w, 0, 2 * w, len));
        break;
    case 19:  // ellipse
        p->setPen(LinePen(color, AtLeast(2, u)));
        p->setBrush(Qt::NoBrush);
        SegmentFrame(p, p1, p2);
        p->drawArc(QRectF(-w, 0, 2 * w, len), -90 * 16, 360 * 16);
        break;
    case 20: DrawForks(p, p1, p2, p3, color, u, false, 0); break;
    case 21: DrawForks(p, p1, p2, p3, color, u, true, 0); break;
    case 22: DrawForks(p, p1, p2, p3, color, u, true, 10); break;
    case 23: {  // half ellipse
        const double b = AtLeast(2, u);
        // The points are swapped, which puts the origin at P1 and +y towards P2. The arc from -90
        // to 90 degrees is the half at positive x, so it bulges to the left of the way from P1 to
        // P2.
        SegmentFrame(p, p2, p1);
        if (shade > 0) {
            // The shade goes first so that the main stroke covers its outer edge. With b = 2 and w
            // = 30 the shade covers 26 to 30 from the axis and the main stroke 29 to 31, leaving a
            // shaded band on the inside.
            p->setPen(LinePen(ShadeColor(shade, 155), 2 * b));
            p->drawArc(QRectF(-(w - b), b, 2 * w - 2 * b, len - 2 * b), -90 * 16, 180 * 16);
        }
        p->setPen(LinePen(color, b));
        p->drawArc(QRectF(-w, 0, 2 * w, len), -90 * 16, 180 * 16);
        break;
    }
    case 24: {  // tilted arc
        p->setPen(LinePen(color, AtLeast(2, u)));
        const double h = std::fabs(p2.y() - p3.y());
        // A horizontal pixel distance is used directly as an angle in degrees, hence the limit of
        // 45. Both h and t are screen differences and do not follow the direction of P1P2.
        const double t = std::clamp(p2.x() - p3.x(), -45.0, 45.0);
        const QRectF box(-h / 2, 0, h, len - 0.3 * std::fabs(t));
        // Both branches bulge to the right of the way from P1 to P2, but the tilt swings about P2
        // when t is at most 0 and about P1 otherwise. At t = -20 the arc starts at -110 degrees
        // and spans 200; at t = 20 it starts at 90 and again spans 200.
        if (t <= 0) {
            SegmentFrame(p, p1, p2);
            p->rotate(t);
            p->drawArc(box, Arc16(t - 90), Arc16(180 - t));
        } else {
            ResetFrame(p);
            p->translate(p1);
            p->rotate(90 - Direction(p1, p2));
            p->rotate(t + 180);
            p->drawArc(box, 90 * 16, Arc16(t + 180));
        }
        break;
    }
    case 25: DrawSideArrows(p, p1, p2, p3, color, u, 0); break;
    case 26: DrawSideArrows(p, p1, p2, p3, color, u, 40); break;
    case 27: DrawUTurns(p, p1, p2, p3, color, u); break;
    default:  // 660, 676 and no subtype yet add nothing
        break;
    }
    ResetFrame(p);
    p->restore();
}

void QMyLines::DrawSweepArc(QPainter* p, int a, int b, const QRectF& box, int gap) {
    // In the sector frame the ray to P3 points to 90 degrees and the ray to P2 to 90 + a - b. The
    // arc takes the shorter way between them and `gap` lengthens it by half at each end. For a =
    // 60, b = 20 and gap 10 it starts at 85 and spans 50. For a = 350, b = 10 it starts at 95 and
    // spans -30, passing the P2 ray at 70 by 5 degrees.
    const int diff = a - b;
    const int e = std::abs(diff);
    const int startPlus = Trunc((90 + gap / 2.0) * 16);
    const int startMinus = Trunc((90 - gap / 2.0) * 16);
    int start = 0, span = 0;
    if (e >= 180) {
        if (b < a) {
            start = startPlus;
            span = (e - gap - 360) * 16;
        } else {
            start = startMinus;
            span = (gap - e + 360) * 16;
        }
    } else if (b < a) {
        start = startMinus;
        span = (gap + diff) * 16;
    } else {
        start = startPlus;
        span = (diff - gap) * 16;
    }
    p->drawArc(box, start, span);
}

// Origin Q at distance |P1P2| from P1 on the ray P1->P3; P1 lies at (0, |P1P2|).
void QMyLines::SetSectorFrame(QPainter* p, QPointF p1, QPointF p2, QPointF p3) {
    SegmentFrame(p, p1, p3);
    // P3 gives only the direction and |P1P2| the radius. With |P1P3| = 150 and |P1P2| = 100 the
    // origin moves 50 from P3 towards P1; a negative difference moves it beyond P3.
    p->translate(0, Length(p1, p3) - Length(p1, p2));
}

void QMyLines::DrawSectorArc(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color,
                             double u, Qt::PenStyle style, bool radiusLine) {
    const double k = AtLeast(1, u);
    const QPen solid = LinePen(color, k);
    QPen styled = solid;
    styled.setStyle(style);
    const double r = Length(p1, p2);
    SetSectorFrame(p, p1, p2, p3);
    if (radiusLine) {
        p->setPen(solid);
        IntLine(p, 0, 0, 0, r);
    }
    // The radius line is stroked with the solid pen beforehand, so the dash style reaches the arc
    // alone.
    p->setPen(styled);
    // The whole-number radius is used for both offset and size, so the arc still passes through
    // the origin, where the radius line ends. For r = 57.8 the centre is (0, 57), less than a
    // pixel from P1.
    const int g = Trunc(r);
    DrawSweepArc(p, Trunc(Direction(p1, p2)), Trunc(Direction(p1, p3)),
                 QRectF(-g, 0, 2.0 * g, 2.0 * g), 0);
}

void QMyLines::DrawAzimuthLine(QPainter* p, QPointF from, QPointF to, QColor color, double u,
                               Qt::PenStyle style, bool head) {
    QPen pen = LinePen(color, AtLeast(1, u));
    pen.setStyle(style);
    p->setPen(pen);
    const double theta = Direction(from, to);
    SegmentFrame(p, from, to);
    IntLine(p, 0, 0, 0, Length(from, to));
    if (head) OpenHead(p, u);
    // The bearing clockwise from screen up, written horizontally 20u beyond the end.
    const double bearing = theta <= 90 ? 90 - theta : 450 - theta;
    // Directions 0, 90, 91 and 180 give the bearings 90, 0, 359 and 270. The fraction is cut off,
    // not rounded, so 359.9 is written as 359.
    const QString label = QString::number(Trunc(bearing)) + QChar(0x00B0);
    // The shift must come before the turn, while -y still points along the line. The rotation then
    // cancels the 90 - theta of the segment frame and levels the text.
    p->translate(0, -20 * u);
    p->rotate(theta - 90);
    QFont font = p->font();
    // Qt accepts only point sizes above zero, and 8u truncates to 0 for u below 0.125. The font
    // change ends with the restore in the calling figure method.
    font.setPointSize(std::max(1, Trunc(8 * u)));
    p->setFont(font);
    p->drawText(QPointF(0, 0), label);
}

void QMyLines::DrawGapLine(QPainter* p, QPointF from, QPointF to, QColor color, double u,
                           Qt::PenStyle style) {
    QPen pen = LinePen(color, AtLeast(2, u));
    pen.setStyle(style);
    p->setPen(pen);
    SegmentFrame(p, from, to);
    // y = 0 is the far end, so the 20u left open lie at `from`: length 100 with u = 1 draws y 0 to
    // 80.
    IntLine(p, 0, 0, 0, Length(from, to) - 20 * u);
}

void QMyLines::DrawSemicircle(QPainter* p, QPointF p1, QPointF p2, QColor color, int shade,
                              double u, bool straight) {
    const double b = AtLeast(2, u);
    const QPen mainPen = LinePen(color, b);
    const QPen shadePen = LinePen(ShadeColor(shade, 155), 2 * b);
    const double len = Length(p1, p2);
    const QRectF box(-len / 2, 0, len, len);
    if (!straight) SegmentFrame(p, p2, p1);
    // The wide shade pass runs only for a positive shade and must precede the main pass, which
    // would otherwise be hidden. On the straight form with b = 2 the shade shows 1 wide on either
    // side. The arc has P1P2 as its diameter and uses one box for both passes.
    for (int pass = shade > 0 ? 0 : 1; pass < 2; ++pass) {
        p->setPen(pass == 0 ? shadePen : mainPen);
        if (straight)
            p->drawLine(QLineF(p2, p1));
        else
            p->drawArc(box, -90 * 16, 180 * 16);
    }
}

void QMyLines::DrawBaseLine(QPainter* p, QPointF p1, QPointF p2, QColor color, double u,
                            bool dotted) {
    const double w = std::max(u, LineThicknDop);
    QPen pen = LinePen(color, w);
    if (dotted) {
        const double len = Length(p1, p2);
        const double dot = w * (2 * CountPunct - 1);
        // A dot period that is not positive leaves the line solid.
        if (dot > 0 && std::isfinite(dot)) {
            // Entries count pen widths, and SetPattern closes the three of them with a gap of 1.
            // For w = 2, CountPunct = 3 and len = 105, dot is 10, m is 10 and the remainder 5, so
            // the pattern is 20, 15, 20, 1.
            const double m = std::floor(len / dot);
            SetPattern(pen, {2 * m, Trunc(len - m * dot) + m, 2 * m});
        }
    }
    p->setPen(pen);
    // P1 and P2 are given in the caller's coordinates, so the line must not be drawn in a segment
    // frame.
    ResetFrame(p);
    p->drawLine(QLineF(p1, p2));
}

void QMyLines::DrawRingedRadius(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color,
                                double u) {
    p->setPen(LinePen(color, AtLeast(1, u)));
    p->setBrush(Qt::NoBrush);
    const double r = Length(p1, p2);
    const long long n = Trunc(r);
    SetSectorFrame(p, p1, p2, p3);
    IntLine(p, 0, 0, 0, r - Trunc(10 * u));
    OpenHead(p, u);
    // DrawSweepArc compares whole degrees. The gap of 10 lets each arc overshoot both rays by 5
    // degrees; for n = 120 the three radii are 100, 96 and 72, the last two in red.
    const int a2 = Trunc(Direction(p1, p2)), a3 = Trunc(Direction(p1, p3));
    DrawSweepArc(p, a2, a3, FractionBox(n, 5, 6), 10);
    p->setPen(LinePen(kRed, AtLeast(1, u)));
    DrawSweepArc(p, a2, a3, FractionBox(n, 4, 5), 10);
    DrawSweepArc(p, a2, a3, FractionBox(n, 3, 5), 10);
}

void QMyLines::DrawTurningRadius(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color,
                                 double u) {
    const QPen pen = LinePen(color, AtLeast(1, u));
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    const double r = Length(p1, p2);
    const long long n = Trunc(r);
    SetSectorFrame(p, p1, p2, p3);
    IntLine(p, 0, 0, 0, r - 10 * u);
    const int a2 = Trunc(Direction(p1, p2)), a3 = Trunc(Direction(p1, p3));
    DrawSweepArc(p, a2, a3, FractionBox(n, 5, 6), 10);
    p->setPen(LinePen(kRed, AtLeast(1, u)));
    DrawSweepArc(p, a2, a3, FractionBox(n, 2, 4), 10);
    // Back from red to the figure's colour for the two arrows that follow.
    p->setPen(pen);
    // +1 when the ray to P3 lies counter-clockwise of the ray to P2 by less than 180.
    const int turn = ((a3 - a2) % 360 + 360) % 360;
    // The remainder above adds 360 because % keeps the sign: a2 = 350 and a3 = 10 give -340 and
    // then 20, so v is 1. Equal or opposite rays take -1.
    const int v = (turn > 0 && turn < 180) ? 1 : -1;
    // At the end of the P3 ray this short arrow leaves at a right angle towards the P2 side, since
    // +x is clockwise there. The one at P2 uses the opposite sign and points towards the P3 side.
    // Rotating by 90v turns the chevron's arms back along its stroke.
    IntLine(p, 0, 0, 20 * v * u, 0);
    p->translate(20 * v * u, 0);
    p->rotate(90 * v);
    OpenHead(p, u);
    SegmentFrame(p, p1, p2);
    IntLine(p, 0, 0, -20 * v * u, 0);
    p->translate(-20 * v * u, 0);
    p->rotate(-90 * v);
    OpenHead(p, u);
}

void QMyLines::DrawForks(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color, double u,
                         bool both, double turn) {
    p->setPen(LinePen(color, AtLeast(1, u)));
    p->setBrush(QBrush(color));
    const double theta = Direction(p1, p2);
    // P3 seen from P2, turned into the frame of the fork.
    const QPointF rel = PointAt(QPointF(0, 0), Length(p2, p3), Direction(p2, p3) - theta - turn);
    // Without a turn P3 must not lie behind P2 along the line. With a turn the test is on screen x
    // instead, at least 10 to the right of P2. Failing it suppresses both forks, the one at P1
    // included.
    const bool ahead = turn == 0 ? rel.x() >= 0 : p3.x() - p2.x() - 10 >= 0;
    if (!ahead) return;
    ResetFrame(p);
    p->translate(p2);
    p->rotate(turn - theta);
    DrawForkHeads(p, rel.x(), rel.y(), u);
    if (!both) return;
    ResetFrame(p);
    p->translate(p1);
    // This is exactly half a turn from the frame at P2, so with the same rel the second fork has
    // equal size and opens the opposite way.
    p->rotate(180 - theta + turn);
    DrawForkHeads(p, rel.x(), rel.y(), u);
}

void QMyLines::DrawForkHeads(QPainter* p, double x, double y, double u) {
    // Each prong goes from its tip back past the origin and then in to it. For x = 30.5 and y = 12
    // the bend is 10, giving (30, 12), (-10, 12), (0, 0) and the mirror image at -12. The heads
    // use the same truncated tips, so they sit on the line ends.
    const int xi = Trunc(x), yi = Trunc(y), bend = xi / 3;
    IntLine(p, xi, yi, -bend, yi);
    IntLine(p, -bend, yi, 0, 0);
    IntLine(p, xi, -yi, -bend, -yi);
    IntLine(p, -bend, -yi, 0, 0);
    ArrowHead(p, QPointF(xi, yi), ArrowLenght * u, 3 * u);
    ArrowHead(p, QPointF(xi, -yi), ArrowLenght * u, 3 * u);
}

void QMyLines::DrawSideArrows(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color,
                              double u, double turn) {
    p->setPen(LinePen(color, AtLeast(1, u)));
    p->setBrush(QBrush(color));
    // A screen distance, not one along or across the line. With P3 less than 10 below P2 neither
    // arrow is drawn; from there on the truncated length is at least 10, so DrawSideArrow never
    // gets 0.
    const double y = p3.y() - p2.y();
    if (y < 10) return;
    const double theta = Direction(p1, p2);
    ResetFrame(p);
    p->translate(p2);
    p->rotate(-theta - turn);
    DrawSideArrow(p, Trunc(y), u);
    ResetFrame(p);
    p->translate(p1);
    p->rotate(180 - theta + turn);
    // The frame here is turned by half a circle, so the negated length puts the arrow on the same
    // side as the one at P2. For P1P2 running right both point down; a turn of 40 leans them
    // apart, P2's to the right and P1's to the left.
    DrawSideArrow(p, -Trunc(y), u);
}

void QMyLines::DrawSideArrow(QPainter* p, int v, double u) {
    p->drawLine(QLineF(0, 0, 0, v));
    // The origin moves to the end of the stroke and +x turns along it, as ArrowHead needs. The
    // painter is left in that frame, so the caller resets it before the next arrow.
    p->translate(0, v);
    p->rotate(v > 0 ? 90 : -90);
    ArrowHead(p, QPointF(0, 0), ArrowLenght * u, 3 * u);
}

void QMyLines::DrawUTurns(QPainter* p, QPointF p1, QPointF p2, QPointF p3, QColor color,
                          double u) {
    p->setPen(LinePen(color, AtLeast(2, u)));
    p->setBrush(QBrush(color));
    const double b = Length(p2, p3);
    const double l = ArrowLenght * u;
    // The head's tip lies 15 pixels (not scaled) short of the arc's end.
    const QPointF head[4] = {QPointF(-l - 15, -3 * u), QPointF(-15, 0), QPointF(-l - 15, 3 * u),
                             QPointF(-0.7 * l - 15, 0)};
    auto uTurn = [&]() {
        // The half circle of radius b starts at the origin, bulges beyond the segment's end and
        // comes down at (2b, 0). The frame then moves there and turns so that +x points back
        // alongside the segment.
        p->drawArc(QRectF(0, -b, 2 * b, 2 * b), 0, 180 * 16);
        p->translate(2 * b, 0);
        p->rotate(90);
        p->drawPolygon(head, 4, Qt::OddEvenFill);
    };
    SegmentFrame(p, p1, p2);
    uTurn();
    // Swapping the points places a fresh frame at P1, facing the other way, so the second turn
    // lies on the opposite side of the line.
    SegmentFrame(p, p2, p1);
    uTurn();
}

// ---------------------------------------------------------------------------------
// Point chains

void QMyLines::DrawChainSegment(QPainter* painter, QPointF a, QPointF b, QColor color,
                                double size) {
    if (painter == nullptr) return;
    painter->save();
    base_ = painter->transform();
    painter->setPen(LinePen(color, AtLeast(1, size)));
    painter->setBrush(Qt::NoBrush);
    switch (chainSubtype) {
    case 0: DrawChainArc(painter, a, b, static_cast<float>(Radius1), size); break;
    case 1:
    case 2:
    case 3: DrawChainSymbol(painter, a, b, size, chainSubtype); break;
    default: break;
    }
    ResetFrame(painter);
    painter->restore();
}

void QMyLines::DrawChainArc(QPainter* p, QPointF a, QPointF b, double r, double s) {
    const double e = r * s;
    const double theta = Direction(a, b);
    const bool same = Coincide(a, b);
    // Coincident points report direction 0, so only lastAngle could orient an arc here, and 0
    // there means no earlier segment.
    if (same && lastAngle == 0) return;  // nothing drawn, no direction to remember
    ResetFrame(p);
    if (!same) {
        // The segment shortened by the arc radius at both ends.
        const double len = Length(a, b);
        // A vector of length e along the segment; the check on coincident points keeps len from
        // being 0. From (0, 0) to (100, 0) with e = 5 the line runs from x 5 to 95.
        const QPointF cut = (b - a) * (e / len);
        IntLine(p, a.x() + cut.x(), a.y() + cut.y(), b.x() - cut.x(), b.y() - cut.y());
    }
    // The direction left by the previous call, so the segments of a chain must be drawn in order.
    const double phi = lastAngle;
    // The arc opens the circle around `a` counter-clockwise from the outgoing direction theta to
    // phi + 180, the way back to the previous point. The branches bring that difference into one
    // turn: phi = 40, theta = 70 gives 150; phi = 350, theta = 10 gives 160; phi = 10, theta = 350
    // gives 200.
    double sweep;
    if (theta - phi > 180)
        sweep = 540 - theta + phi;
    else if (phi - theta > 180)
        sweep = phi - theta - 180;
    else
        sweep = 180 - theta + phi;
    const QRectF circle(a.x() - e, a.y() - e, 2 * e, 2 * e);
    // Without an earlier direction the joint is a half circle starting at theta. A repeated point
    // has no theta of its own and starts from phi.
    if (phi == 0)
        p->drawArc(circle, Arc16(theta), Arc16(180));
    else if (same)
        p->drawArc(circle, Arc16(phi), Arc16(180));
    else
        p->drawArc(circle, Arc16(theta), Arc16(sweep));
    // A repeated point (or one off the number line) has no direction: the chain goes on
    // from the last real segment.
    if (!same && std::isfinite(theta)) lastAngle = theta;
}

void QMyLines::DrawChainSymbol(QPainter* p, QPointF a, QPointF b, double s, int kind) {
    // Copying the current pen keeps the colour and caps set by DrawChainSegment and raises only
    // the minimum width, from 1 to 2.
    QPen pen = p->pen();
    pen.setWidthF(AtLeast(2, s));
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    const int m = Trunc(Radius1);
    // The symbol is placed at `a` in the caller's coordinates and stays upright; only the line
    // after it follows the segment.
    ResetFrame(p);
    if (kind == 1)
        p->drawEllipse(a, m * s, m * s);
    else if (kind == 2)
        DrawPictogramB(p, a, m, s);
    else
        DrawPictogramA(p, a, m, s);
    SegmentFrame(p, a, b);
    // The line runs beside the segment, to the left of the way from a to b, at the distance of the
    // symbol's radius and half a radius short at each end. With m = 10, s = 1 and length 100 it
    // lies at x = -10 from y 5 to 95.
    IntLine(p, -m * s, 0.5 * s * m, -m * s, Length(a, b) - 0.5 * s * m);
}

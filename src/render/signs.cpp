/*
 * Draws point and vector signs from a sign library. DrawPointSign and DrawVectorSign fetch the
 * sign record and work out colours, scale and anchor; WalkSign then decodes the elements in order
 * and hands each to a callback, which maps its points to the screen and calls DrawSignElement to
 * stroke, fill or write it. Below a factor of 0.1 a plain mark or line takes the sign's place.
 * Once switched on, antialiasing is turned off again before returning, whatever it was before, and
 * the painter's pen and brush are not put back.
 */
#include "render/signs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/cp1251.h"
#include "render/linetypes.h"
#include "render/renderfonts.h"

namespace {

constexpr double kHalfPi = 1.57079632675;
constexpr double kPi = 3.1415926535;
constexpr int kOwnColourMax = 32;

int Cut(double v) {
    // A NaN is unequal to itself. It has to be caught here because clamp lets it through and
    // converting it to int is undefined.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

// Element colours: the style's colour for all, or the element's own.
struct SignColours {
    bool styleColour = false;
    QColor style;
    // Borrowed, so the palette must outlive this object. Pen and Fill use it unchecked when the
    // style colour is off.
    const TPaletteRef* palette = nullptr;

    QColor Pen(const TSignElementRec& e) const {
        if (styleColour) return style;
        const int i = e.PenColour < 0 || e.PenColour > kOwnColourMax ? 0 : e.PenColour;
        return palette->Colour(i);
    }
    QColor Fill(const TSignElementRec& e) const {
        if (styleColour) return style;
        // An index outside 0 to 32 falls back to kPaletteSecondColour, whereas a pen falls back to
        // colour 0.
        const int i = e.FillColour < 0 || e.FillColour > kOwnColourMax ? kPaletteSecondColour : e.FillColour;
        return palette->Colour(i);
    }
};

SignColours ColoursOf(const TSignStyle& style, const TPaletteRef& palette) {
    SignColours c;
    c.palette = &palette;
    // An index of 255 or more leaves the elements their own colours. The style's alpha then has no
    // effect, as it is applied to the style colour alone.
    c.styleColour = style.ColourIndex < 255;
    if (c.styleColour) c.style = palette.Colour(style.ColourIndex, style.Alpha);
    return c;
}

// The element's pen width: its own, the style's for a first element of zero width in
// the style colour, times the size factor.
int PenWidthOf(const TSignElementRec& e, bool firstElement, const SignColours& colours, const TSignStyle& style,
               double sizeFactor) {
    int w = e.Width;
    if (firstElement && colours.styleColour && w <= 0) w = style.PenWidth;
    // The fraction is cut off: width 3 at factor 1.5 gives 4.
    return Cut(w * sizeFactor);
}

// Angle of a line in degrees in [0, 360), counter-clockwise on the screen.
double ScreenAngle(QPointF from, QPointF to) {
    // Screen y grows downwards, so dy is negated to get the counter-clockwise angles that Qt's arc
    // functions expect.
    double a = std::atan2(-(to.y() - from.y()), to.x() - from.x()) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay in
    // the range.
    if (a >= 360.0) a -= 360.0;
    return a;
}

// The direction of a text base line in whole degrees, clockwise on the screen.
int TextDirection(QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double rad;
    // A base line running exactly left is always +180 here; atan2 alone would give -180 for a dy
    // of negative zero.
    if (dy == 0.0 && dx < 0.0)
        rad = M_PI;
    else if (dx == 0.0 && dy != 0.0)
        rad = dy > 0 ? M_PI / 2 : -M_PI / 2;
    else
        rad = std::atan2(dy, dx);
    // The fraction is cut off, so a slope of less than one degree counts as 0 and the text is
    // drawn level. Coinciding points give 0 too.
    return Cut(rad * 180.0 / M_PI);
}

// Walks the elements of sign record `rec`; `place` turns the decoded element into screen
// points and draws it. False on inconsistent numbers or a record outside the library.
template <typename Place>
bool WalkSign(const TSignLibrary& library, const TSignRecord& rec, const std::string& semantics, int mirror,
              Place place) {
    // Declared outside the loop, so when the decoder leaves the text as it came in, the one from
    // an earlier element carries over.
    std::string text;
    TSignPoints points;
    int k = rec.FirstElement;
    // A record whose first number is greater than its last draws nothing and still counts as
    // success.
    while (k <= rec.LastElement) {
        if (k < 0 || k < rec.FirstElement) return false;
        TSignElementRec e;
        if (library.GetElement(k, e) != 1) return false;
        if (e.Number <= 0) break;
        TSignTextAttr attr;
        int index = k;
        const int n = DecodeSignElement(library.Elements(), index, points, attr, semantics, text, mirror);
        // Elements before the bad one have already been drawn by now; a false result does not mean
        // that the painter is untouched.
        if (n < 0) return false;
        place(e, k == rec.FirstElement, points, n, attr, text);
        // The decoder has moved index to the element's last record, which may lie beyond
        // LastElement when an element spans several; such an element is still drawn whole.
        if (index >= rec.LastElement) break;
        k = index + 1;
    }
    return true;
}

}  // namespace

int SignTextPointSize(int height, double textScale) {
    // A height of 20 pixels at scale 1 gives 16 points.
    const double v = height * 0.8 * textScale;
    // Written as a negated less-than so that NaN ends up here as well. Values from 650 on become
    // 72, while smaller ones are used as they are.
    if (!(v < 650.0)) return 72;
    const int size = Cut(v);
    return size <= 0 ? 1 : size;
}

void DrawPointMark(QPainter* painter, QPointF point, const TPaletteRef& palette, int colourIndex) {
    if (!painter) return;
    painter->setPen(QPen(QBrush(palette.Colour(colourIndex)), 1, Qt::SolidLine));
    painter->drawPoint(point);
}

bool DrawPointSign(QPainter* painter, QPointF point, const TSignStyle& style, const TPaletteRef& palette,
                   const TSignLibrary& library, double signFactor, const std::string& semantics, double sizeFactor) {
    if (!painter) return false;
    // Just signFactor is tested; sizeFactor does not take part in the choice.
    if (signFactor < 0.1) {
        DrawPointMark(painter, point, palette, style.ColourIndex);
        return true;
    }
    TSignRecord rec;
    if (library.GetSign(style.SignNumber, rec) != 1) return false;
    const SignColours colours = ColoursOf(style, palette);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The frame's centre in whole pixels (library units / 6), summed in 64 bits: a
    // library may give frames near the int limits.
    const double cx = double((int64_t(rec.X1) + rec.X2) / 6 / 2);
    const double cy = double((int64_t(rec.Y1) + rec.Y2) / 6 / 2);
    const double s = signFactor * sizeFactor;
    // The decoder returns at most this many points, so the callback can fill the buffer without a
    // check of its own.
    QPointF screen[kSignElementMaxPoints];
    const bool ok = WalkSign(library, rec, semantics, 0,
                             [&](const TSignElementRec& e, bool first, const TSignPoints& pts, int n,
                                 const TSignTextAttr& attr, const std::string& text) {
                                 for (int i = 0; i < n; ++i)
                                     screen[i] = QPointF(pts[i].x() * s + point.x() - cx, pts[i].y() * s + point.y() - cy);
                                 // The pen width follows sizeFactor alone, while texts scale with
                                 // both factors through s.
                                 DrawSignElement(painter, screen, n, e.Kind, PenWidthOf(e, first, colours, style, sizeFactor),
                                                 colours.Pen(e), colours.Fill(e), attr, text, s);
                             });
    painter->setRenderHint(QPainter::Antialiasing, false);
    return ok;
}

bool DrawVectorSign(QPainter* painter, QPointF first, QPointF second, const TSignStyle& style,
                    const TPaletteRef& palette, const TSignLibrary& library, const std::string& semantics,
                    double xFactor, double yFactor, double sizeFactor) {
    if (!painter) return false;
    double sx = xFactor * sizeFactor;
    double sy = yFactor * sizeFactor;
    // A negative y factor asks for the same scale as in x.
    if (sy < 0) sy = sx;
    // A second point at the origin is taken as not given, unless the first is there too. It then
    // equals the first, and the sign is drawn at that point without turning.
    if (second.x() == 0.0 && second.y() == 0.0 && !(first.x() == 0.0 && first.y() == 0.0)) second = first;
    if (sx < 0.1) {
        DrawSimpleLine(painter, QLineF(first, second), palette, style.ColourIndex, 2);
        return true;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);

    const int mode = style.AuxCode & 0x0F;
    const double dx = second.x() - first.x(), dy = second.y() - first.y();
    const bool differ = std::fabs(dx) > 1e-12 || std::fabs(dy) > 1e-12;
    const double lineAngle = std::atan2(dy, dx);
    QPointF anchor = first;
    double angle = 0.0;
    int mirror = 0;
    if (differ) {
        // The mode sets where the sign sits and whether it turns: 2 puts it upright at the second
        // point, 9 upright at the first, 10 at the first and perhaps mirrored, 1, 11 and 12 at the
        // first and turned along the line. Others are centred on the line and turned. Coinciding
        // points skip all this and leave the sign upright at the first.
        switch (mode) {
        case 2: anchor = second; break;
        case 9: break;
        case 1:
        case 11:
        case 12: angle = lineAngle; break;
        case 10:
            // Mirrored when the second point lies to the left. A second point exactly
            // to the left gives an angle of +-pi itself, beyond the ten-digit constant:
            // it is taken as the left it is.
            if ((lineAngle > kHalfPi && lineAngle <= kPi) || (lineAngle > -kPi && lineAngle < -kHalfPi) ||
                std::fabs(lineAngle) > kPi)
                mirror = 1;
            break;
        default:
            anchor = (first + second) / 2.0;
            angle = lineAngle;
            break;
        }
    }
    const SignColours colours = ColoursOf(style, palette);
    // Without the library flag a single dot at the anchor stands for the sign, so the library is
    // not read at all.
    if (!(style.StyleFlags & kDrawLibraries)) {
        painter->setPen(QPen(QBrush(colours.styleColour ? colours.style : palette.Colour(style.ColourIndex)),
                             style.PenWidth, Qt::SolidLine));
        painter->drawPoint(anchor);
        painter->setRenderHint(QPainter::Antialiasing, false);
        return true;
    }
    TSignRecord rec;
    if (library.GetSign(style.SignNumber, rec) != 1) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        return false;
    }

    // The longer side of the frame in library units. The subtraction is done in doubles because
    // int coordinates near the limits would overflow.
    const double m = std::max(std::fabs(double(rec.X2) - rec.X1), std::fabs(double(rec.Y2) - rec.Y1));
    const double length = std::hypot(dx, dy);
    double K = 1.0;
    // Modes 11 and 12 stretch the sign to suit the line. With a side of 600 units (100 pixels),
    // factors of 1 and a line of 250 pixels, mode 11 gets K = 2.5, so x grows by 2.5 and y by two
    // thirds of that, about 1.67. Mode 12 aims at 1.2 times the length, so K = 3 for both axes. A
    // frame without extent keeps K at 1.
    if (mode == 11) {
        const double divisor = m * sizeFactor * sizeFactor / 6.0;
        K = divisor > 0 ? length / divisor : 1.0;
        sx *= K;
        sy = sy * K * 2.0 / 3.0;
    } else if (mode == 12) {
        const double divisor = m * sx / 6.0;
        K = divisor > 0 ? length * 1.2 / divisor : 1.0;
        sx *= K;
        sy *= K;
    }
    const double c = std::cos(angle), sn = std::sin(angle);
    const double ax = anchor.x(), ay = anchor.y();
    // Turns a point about the anchor. With y growing downwards a positive angle is clockwise on
    // the screen, which agrees with lineAngle, taken from the same coordinates.
    auto turn = [&](double x, double y) {
        const double rx = x - ax, ry = y - ay;
        return QPointF(ax + rx * c - ry * sn, ay + rx * sn + ry * c);
    };
    // Scaling comes before turning, so the factors act along the sign's own axes, and the sign's
    // point (0, 0) lands on the anchor.
    auto place = [&](QPoint q) { return turn(q.x() * sx + ax, q.y() * sy + ay); };
    auto rounded = [](QPointF p) { return QPointF(std::floor(p.x() + 0.5), std::floor(p.y() + 0.5)); };
    // The x scale without the stretch of modes 11 and 12, used so that texts keep their size on
    // long lines. K is 0 when the points coincide in those modes, and dividing by it must be
    // avoided.
    const double V = K != 0.0 ? sx / K : sx;
    const QPointF mid = (first + second) / 2.0;

    QPointF screen[kSignElementMaxPoints];
    const bool ok = WalkSign(
        library, rec, semantics, mirror,
        [&](const TSignElementRec& e, bool firstElement, const TSignPoints& pts, int n, const TSignTextAttr& attrIn,
            const std::string& text) {
            // A copy, because the text branch below overrides the Horizontal setting.
            TSignTextAttr attr = attrIn;
            double textScale = sx;
            switch (e.Kind) {
            case 'A':
            case 'B':
            case 'C':
            case 'E':
            case 'G': {
                if (n < 2) break;
                // Qt takes an ellipse or arc as an upright box, so the centre alone is turned and
                // the half sizes come from the unturned points. Turning the two corners instead
                // would change the box: one of 40 by 20 keeps that size at any angle here.
                const QPointF centre = turn((pts[0].x() + pts[1].x()) / 2.0 * sx + ax, (pts[0].y() + pts[1].y()) / 2.0 * sy + ay);
                const double hx = std::abs(pts[1].x() - pts[0].x()) * sx / 2.0;
                const double hy = std::abs(pts[1].y() - pts[0].y()) * sy / 2.0;
                screen[0] = rounded(centre - QPointF(hx, hy));
                screen[1] = rounded(centre + QPointF(hx, hy));
                // The start and end points of an arc are turned, unlike its box, so the opening
                // follows the line.
                for (int i = 2; i < n; ++i) screen[i] = rounded(place(pts[i]));
                break;
            }
            case 'T': {
                if (n < 2) break;
                textScale = V;
                const double U = std::abs(pts[1].x() - pts[0].x()) * V;
                if (mode == 12) {
                    // The base line goes half the text height below the middle of the line,
                    // centring the text on it: a height of 20 at scale 1 puts it 10 pixels lower.
                    screen[0] = QPointF(mid.x() - U / 2.0, mid.y() + attr.Height * V / 2.0);
                    screen[1] = QPointF(screen[0].x() + U, screen[0].y());
                    attr.Horizontal = 1;
                } else if (mode == 1) {
                    screen[0] = turn(pts[0].x() * V + ax, pts[0].y() * sy + ay);
                    screen[1] = turn(pts[1].x() * V + ax, pts[1].y() * sy + ay);
                    attr.Horizontal = 0;
                } else {
                    screen[0] = turn(pts[0].x() * V + ax, pts[0].y() * sy + ay);
                    // The second point gets the same y as the first, so the text is level and
                    // starts at the turned position, with U as the width for alignment.
                    screen[1] = QPointF(screen[0].x() + U, screen[0].y());
                }
                break;
            }
            default:
                for (int i = 0; i < n; ++i) screen[i] = place(pts[i]);
                break;
            }
            DrawSignElement(painter, screen, n, e.Kind, PenWidthOf(e, firstElement, colours, style, sizeFactor),
                            colours.Pen(e), colours.Fill(e), attr, text, textScale);
        });
    painter->setRenderHint(QPainter::Antialiasing, false);
    return ok;
}

void DrawSignElement(QPainter* painter, const QPointF* points, int count, char kind, int penWidth,
                     const QColor& penColour, const QColor& fillColour, const TSignTextAttr& attr,
                     const std::string& text, double textScale) {
    if (!painter || !points) return;
    painter->setPen(QPen(QBrush(penColour), std::max(0, penWidth), Qt::SolidLine));
    painter->setBackgroundMode(Qt::TransparentMode);
    switch (kind) {
    case 'A':
    case 'B':
    case 'C': {
        if (count < 4) return;
        // The corners may come in any order; normalizing gives the box a positive width and
        // height.
        const QRectF rect = QRectF(points[0], points[1]).normalized();
        const QPointF centre = rect.center();
        const double a1 = ScreenAngle(centre, points[2]);
        double span = ScreenAngle(centre, points[3]) - a1;
        // Arcs run counter-clockwise from the third point to the fourth. From 90 to 0 degrees the
        // difference is -90, which becomes 270, or 4320 in the sixteenths of a degree that Qt
        // takes.
        if (span < 0) span += 360.0;
        const int start16 = Cut(a1 * 16.0), span16 = Cut(span * 16.0);
        if (kind == 'A') {
            painter->setBrush(Qt::NoBrush);
            painter->drawArc(rect, start16, span16);
        } else {
            painter->setBrush(QBrush(fillColour));
            if (kind == 'B')
                painter->drawChord(rect, start16, span16);
            else
                painter->drawPie(rect, start16, span16);
        }
        return;
    }
    case 'E':
    case 'G': {
        if (count < 2) return;
        painter->setBrush(kind == 'G' ? QBrush(fillColour) : QBrush(Qt::NoBrush));
        painter->drawEllipse(QRectF(points[0], points[1]).normalized());
        return;
    }
    case 'L':
    case 'V':
        if (count < 2) return;
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(points, count);
        return;
    case 'P':
        if (count < 1) return;
        painter->setBrush(QBrush(fillColour));
        painter->drawPolygon(points, count, Qt::OddEvenFill);
        return;
    case 'T':
        break;
    default:
        return;
    }

    // Texts.
    if (text.empty() || count < 2) return;
    const QString str = FromCp1251(text);
    const int weight = attr.Weight == 2 ? 63 : attr.Weight == 3 ? 75 : 50;
    const int pointSize = SignTextPointSize(attr.Height, textScale);
    const QFont font = MapFont(QStringLiteral("Arial Narrow"), weight, attr.Italic == 1, pointSize);
    QFont halo = font;
    // The halo is a heavier white copy drawn first and one pixel up and to the left, so that the
    // text stands out from the map beneath it.
    halo.setWeight(FontWeightFromLegacy(87));
    const QFontMetrics fm(font, painter->device());
    const QPointF p0 = points[0], p1 = points[1];
    // The box stands on the base line: its bottom is at the first point, its height is the font's
    // and its width the distance in x between the two points.
    const QRect box(Cut(p0.x()), Cut(p0.y() - fm.height()), Cut(std::fabs(p1.x() - p0.x())), fm.height());
    // The stored alignment bits have the same values as Qt's alignment flags and are passed on
    // unchanged. A text wider than the box sticks out of it.
    const QRect b = fm.boundingRect(box, attr.Align, str);
    int by = b.top();
    int shift = 0;
    // Semantics code 13 is raised by a quarter of the text height and 14 lowered by half: at 20
    // pixels by 5 and 10.
    if (attr.Source == 13) shift = -(b.height() / 4);
    if (attr.Source == 14) shift = b.height() / 2;
    by += shift;

    int angle = attr.Horizontal == 0 ? TextDirection(p0, p1) : 0;
    painter->setBrush(Qt::NoBrush);
    if (angle == 0) {
        painter->setFont(halo);
        painter->setPen(QPen(Qt::white));
        painter->drawText(QPoint(b.left() - 1, by + b.height() - 1), str);
        painter->setFont(font);
        painter->setPen(QPen(QBrush(penColour), 1));
        painter->drawText(QPoint(b.left(), by + b.height()), str);
        if (attr.Source == 14) {
            const int y = by + b.height() / 3;
            painter->drawLine(QPoint(b.left(), y), QPoint(b.left() + b.width(), y));
        }
        return;
    }
    // Turned text starts at this anchor in the rotated system; the alignment box worked out above
    // is used for level text alone.
    QPointF anchor = p0;
    int lowering = shift;
    bool turned = false;
    // Upside-down directions are turned round, the first rule before the second.
    if (angle >= 90 && angle <= 180) {
        // At 135 degrees the text would be upside down; it is turned to -45 and starts at the
        // second point instead, running back towards the first.
        angle -= 180;
        turned = true;
    }
    if (angle >= -180 && angle <= -90) {
        angle += 180;
        turned = true;
    }
    if (turned) {
        anchor = p1;
        // Turning the text round would move it to the other side of the base line. Lowering it by
        // about its own height brings it back, and this takes the place of the shift for codes 13
        // and 14.
        lowering = pointSize;
    }
    // Save and restore keep the shift and rotation from reaching later elements, and bring back
    // font and pen as well.
    painter->save();
    painter->translate(anchor);
    painter->rotate(angle);
    painter->setFont(halo);
    painter->setPen(QPen(Qt::white));
    painter->drawText(QPoint(-1, lowering - 1), str);
    painter->setFont(font);
    painter->setPen(QPen(QBrush(penColour), 1));
    painter->drawText(QPoint(0, lowering), str);
    painter->restore();
}

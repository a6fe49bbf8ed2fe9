/*
 * Places map captions as runs of text and bars, then paints them or tests whether a point hits
 * them. Each LayOut function picks its text from the object's semantics and fills a
 * TCaptionLayout; the matching Draw function passes that layout to PaintCaption. CaptionCovers
 * measures the same runs with the same font, so a change in how PaintCaption places a run must be
 * repeated there. Without a painter the Draw functions lay out nothing and only return the LayOut
 * result.
 */
#include "render/captions.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "model/cp1251.h"
#include "model/semantics.h"
#include "model/tpnt.h"
#include "render/renderfonts.h"

namespace {

// Truncates toward zero. NaN becomes 0 and large values are clamped first, because converting a
// double outside the range of int is undefined.
int Cut(double v) {
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

// An item that is found but has no positive length counts as absent, so callers go on to their
// next code.
bool HasItem(const std::string& sem, const char* code) {
    int len = -1;
    return FindSemItem(sem, code, &len) >= 0 && len > 0;
}

// The value between "code:" and the item's closing slash.
std::string ItemValue(const std::string& sem, const char* code) {
    std::string v;
    GetSemValue(sem, std::string(code) + ":", &v);
    return v;
}

bool Horizontal(double angle) { return std::fabs(angle) <= 1e-12; }

QFont CaptionFont(const TSignStyle& style, const std::string& fontName, int pointSize) {
    return MapFont(FromCp1251(fontName), style.SignNumber, style.AuxCode == 1, pointSize);
}

// The half-open range from..to. A missing separator (npos) or a reversed range gives an empty
// string, and the size check keeps substr from throwing.
std::string Between(const std::string& s, size_t from, size_t to) {
    if (from == std::string::npos || to == std::string::npos || to <= from || from >= s.size()) return {};
    return s.substr(from, to - from);
}

}  // namespace

// Degrees for QPainter::rotate: with y growing downwards, (0,0) to (1,1) gives 45, clockwise on
// screen. The first case also catches a dy of negative zero, for which atan2 would give -180
// instead of 180. Coinciding points give 0.
double CaptionDirection(QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    if (dy == 0.0 && dx < 0.0) return 180.0;
    if (dx == 0.0 && dy != 0.0) return dy > 0 ? 90.0 : -90.0;
    return std::atan2(dy, dx) * 180.0 / M_PI;
}

// The result tells whether item 9 exists, not whether anything was laid out: it is 1 even with a
// null layout or too few points.
int LayOutObjectLabel(TCaptionLayout* layout, const QPointF* points, int count, const std::string& semantics,
                      char kind, const TSignStyle& style, const std::string& fontName, double size) {
    if (semantics.empty() || !HasItem(semantics, "9")) return 0;
    if (!layout || !points) return 1;
    const QString text = FromCp1251(ItemValue(semantics, "9")).simplified();
    // Each piece owns four points, of which the first two give its place and direction. Two points
    // alone make one piece; 8 points make two, and 3 make none.
    const int pieces = count == 2 ? 1 : count / 4;
    if (pieces < 1) return 1;
    layout->font = CaptionFont(style, fontName, std::abs(Cut(size)));
    int pos = 0;
    for (int i = 0; i < pieces; ++i) {
        QString piece;
        // Kind '5' splits the text at '>', and the last piece takes the whole rest: "A>B>C" gives
        // "A" and "B>C" for two pieces. When the separators run out early, the remaining pieces
        // are empty.
        if (kind == '5') {
            if (i + 1 < pieces) {
                const int gt = text.indexOf(QLatin1Char('>'), pos);
                if (gt < 0) {
                    piece = text.mid(pos);
                    pos = int(text.size());
                } else {
                    piece = text.mid(pos, gt - pos);
                    pos = gt + 1;
                }
            } else {
                piece = text.mid(pos);
            }
        } else if (kind == '6') {
            // Kind '6' gives each piece one character. The position stops at the last one, so "AB"
            // over three pieces gives A, B, B.
            piece = text.mid(pos, 1);
            if (pos + 1 < text.size()) ++pos;
        } else {
            piece = text;
        }
        TCaptionRun run;
        run.at = points[4 * i];
        run.angle = CaptionDirection(run.at, points[4 * i + 1]);
        run.text = piece.simplified();
        run.box = style.CaptionBox;
        layout->runs.push_back(run);
    }
    return 1;
}

int DrawObjectLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics, char kind,
                    const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName, double size) {
    TCaptionLayout layout;
    // The null layout still lets the semantics be checked, so the result is right without a
    // painter; PaintCaption then returns at once.
    const int found =
        LayOutObjectLabel(painter ? &layout : nullptr, points, count, semantics, kind, style, fontName, size);
    PaintCaption(painter, layout, style, palette);
    return found;
}

// Item 9 wins over item 179. Unlike LayOutObjectLabel, this returns true only when a run was
// added.
bool LayOutSimpleLabel(TCaptionLayout* layout, const QPointF* points, int count, const std::string& semantics,
                       const TSignStyle& style, const std::string& fontName, double size) {
    std::string value;
    if (HasItem(semantics, "9"))
        value = ItemValue(semantics, "9");
    else if (HasItem(semantics, "179"))
        value = ItemValue(semantics, "179");
    else
        return false;
    if (!layout || !points || count < 1) return false;
    // The size is truncated and then raised by one: 7.8 gives a point size of 8.
    layout->font = CaptionFont(style, fontName, Cut(size) + 1);
    TCaptionRun run;
    run.at = points[0];
    // A caption of one point has no direction: it is written horizontally.
    run.angle = count >= 2 ? CaptionDirection(points[0], points[1]) : 0.0;
    run.text = FromCp1251(value);
    layout->runs.push_back(run);
    return true;
}

bool DrawSimpleLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics,
                     const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName, double size) {
    TCaptionLayout layout;
    const bool laid = LayOutSimpleLabel(painter ? &layout : nullptr, points, count, semantics, style, fontName, size);
    PaintCaption(painter, layout, style, palette);
    return laid;
}

// Splits a value at its separators. "=B>12<34=C//" gives left "B", numerator "12", denominator
// "34" and right "C". Without a '>' followed later by a '<' it is no fraction, and the text up to
// the first slash becomes the left part.
TFractionParts ParseFractionValue(const std::string& value) {
    TFractionParts p;
    const size_t K = value.find('>');
    const size_t H = value.find('<');
    const size_t J = value.find('/');
    if (K == std::string::npos || H == std::string::npos || H < K) {
        p.left = Between(value, 0, J == std::string::npos ? value.size() : J);
        if (J == 0) p.left.clear();
        return p;
    }
    p.fraction = true;
    const size_t firstEq = value.find('=');
    if (firstEq != std::string::npos && firstEq < K) {
        p.hasLeft = true;
        p.left = Between(value, firstEq + 1, K);
    }
    p.numerator = Between(value, K + 1, H);
    // The search starts at 1 to pass over the '=' that may open the left part. Only an '=' after
    // '<' separates the right part from the denominator.
    const size_t E = value.find('=', 1);
    if (E != std::string::npos && E > H) {
        p.denominator = Between(value, H + 1, E);
        p.right = Between(value, E + 1, J);
    } else {
        p.denominator = Between(value, H + 1, J);
    }
    return p;
}

// Item 179 comes first, then the first filled one of 1, 2, 4 and 7. The left part follows the
// caption's direction; the rest of a fraction is placed from font metrics, so device must be the
// one that is painted on.
bool LayOutFractionLabel(TCaptionLayout* layout, const QPaintDevice* device, const QPointF* points, int count,
                         const std::string& semantics, const TSignStyle& style, const std::string& fontName,
                         double size) {
    std::string value;
    bool found = false;
    if (HasItem(semantics, "179")) {
        // simplified works on a QString, while the parser works on bytes, hence the conversion
        // there and back.
        value = ToCp1251(FromCp1251(ItemValue(semantics, "179")).simplified());
        found = true;
    } else {
        for (const char* code : {"1", "2", "4", "7"})
            if (HasItem(semantics, code)) {
                value = ItemValue(semantics, code);
                found = true;
                break;
            }
    }
    if (!found) return false;
    if (!layout || !points || count < 1) return false;
    // The value as its item holds it, closing slash included, and one slash more.
    value += "//";
    const TFractionParts parts = ParseFractionValue(value);

    layout->font = CaptionFont(style, fontName, Cut(size) + 1);
    const QFontMetrics fm(layout->font, device);
    const QPointF p0 = points[0];
    // A fraction is raised by half its size so that it straddles the caption's base line; plain
    // text stays on it.
    const QPointF o = parts.fraction ? QPointF(0, -size / 2.0) : QPointF(0, 0);
    const double angle = count >= 2 ? CaptionDirection(p0, points[1]) : 0.0;
    auto write = [layout](QPointF at, double turn, QPointF offset, const QString& text) {
        TCaptionRun run;
        run.at = at;
        run.angle = turn;
        run.offset = offset;
        run.text = text;
        layout->runs.push_back(run);
    };

    const QString left = FromCp1251(parts.left);
    if (!left.isEmpty()) write(p0, angle, o, left);
    if (!parts.fraction) return true;

    // The bar, numerator, denominator and right part are written level whatever the
    // caption's direction.
    const QString num = FromCp1251(parts.numerator), den = FromCp1251(parts.denominator);
    const double wL = parts.hasLeft ? fm.boundingRect(left).width() : 0.0;
    const QRect rn = fm.boundingRect(num);
    const double wN = rn.width(), hN = rn.height();
    const double wD = fm.boundingRect(den).width();
    const double x0 = p0.x() + wL;
    const double h = hN / 2.0;
    const double W = std::max(wN, wD);
    const double lineY = p0.y() - size / 4.0 - h;
    TCaptionRun bar;
    bar.bar = true;
    bar.at = QPointF(x0, lineY);
    bar.to = QPointF(x0 + W, lineY);
    layout->runs.push_back(bar);
    const double numY = p0.y() + o.y() - h;
    const double denY = p0.y() + o.y() + h;
    // The wider part starts at x0 and the narrower is centred over the bar: widths 20 and 12 move
    // the denominator right by 4.
    if (wN >= wD) {
        write(QPointF(x0, numY), 0.0, QPointF(), num);
        write(QPointF(x0 + (W - wD) / 2.0, denY), 0.0, QPointF(), den);
    } else {
        write(QPointF(x0 + (W - wN) / 2.0, numY), 0.0, QPointF(), num);
        write(QPointF(x0, denY), 0.0, QPointF(), den);
    }
    if (!parts.right.empty()) {
        // The right part follows the wider of the two, with one pixel more when the denominator is
        // at least as wide as the numerator.
        const double rx = wN <= wD ? p0.x() + wL + wD + 1 : p0.x() + wL + wN;
        write(QPointF(Cut(rx), Cut(p0.y() + o.y())), 0.0, QPointF(), FromCp1251(parts.right));
    }
    return true;
}

bool DrawFractionLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics,
                       const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName,
                       double size) {
    TCaptionLayout layout;
    const bool laid = LayOutFractionLabel(painter ? &layout : nullptr, painter ? painter->device() : nullptr,
                                          points, count, semantics, style, fontName, size);
    PaintCaption(painter, layout, style, palette);
    return laid;
}

// Run positions are in the painter's current coordinates. The font, pen and background mode stay
// changed on the painter afterwards.
void PaintCaption(QPainter* painter, const TCaptionLayout& layout, const TSignStyle& style,
                  const TPaletteRef& palette) {
    if (!painter || layout.runs.empty()) return;
    painter->setFont(layout.font);
    painter->setPen(QPen(QBrush(palette.Colour(style.ColourIndex, style.Alpha)), 1, Qt::SolidLine));
    painter->setBackgroundMode(Qt::TransparentMode);
    // Measured after setFont and for the painter's device, so the box width matches the text as
    // drawn.
    const QFontMetricsF fm(painter->font(), painter->device());
    for (const TCaptionRun& run : layout.runs) {
        if (run.bar) {
            painter->drawLine(run.at, run.to);
            continue;
        }
        const bool box = run.box == 1 || run.box == 2;
        // The box reaches from the ascent down to the base line; descenders hang below it.
        const QRectF boxRect(run.offset.x(), run.offset.y() - fm.ascent(), box ? fm.horizontalAdvance(run.text) : 0.0,
                             fm.ascent());
        const QColor boxColour = run.box == 2 ? QColor(Qt::cyan) : QColor(Qt::yellow);
        if (Horizontal(run.angle)) {
            if (box) painter->fillRect(boxRect.translated(run.at), boxColour);
            painter->drawText(run.at + run.offset, run.text);
            continue;
        }
        // Each turned run rotates about its own point, and the offset then applies along the
        // turned axes. Without restore the next run would inherit the rotation.
        painter->save();
        painter->translate(run.at);
        painter->rotate(run.angle);
        if (box) painter->fillRect(boxRect, boxColour);
        painter->drawText(run.offset, run.text);
        painter->restore();
    }
}

// Any one run is enough for a hit. The margin widens every run on all sides, and empty texts are
// skipped because their cell would still catch points within the margin.
bool CaptionCovers(const TCaptionLayout& layout, const QPaintDevice* device, QPointF point, double margin) {
    const QFontMetricsF fm(layout.font, device);
    for (const TCaptionRun& run : layout.runs) {
        if (run.bar) {
            const TPnt from(run.at.x(), run.at.y()), to(run.to.x(), run.to.y());
            // The extra 0.5 is half the width of the one-pixel pen that draws the bar.
            if (from.DistanceToSegment(to, TPnt(point.x(), point.y())) <= margin + 0.5) return true;
            continue;
        }
        if (run.text.isEmpty()) continue;
        // The point in the run's own frame: turned back about its base-line point, less
        // its offset.
        const double a = -run.angle * M_PI / 180.0;
        const QPointF d = point - run.at;
        const QPointF local = QPointF(d.x() * std::cos(a) - d.y() * std::sin(a),
                                      d.x() * std::sin(a) + d.y() * std::cos(a)) -
                              run.offset;
        // The cell includes the descent, so it reaches lower than the painted box.
        const QRectF cell(0.0, -fm.ascent(), fm.horizontalAdvance(run.text), fm.ascent() + fm.descent());
        if (cell.adjusted(-margin, -margin, margin, margin).contains(local)) return true;
    }
    return false;
}

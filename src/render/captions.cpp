#include "render/captions.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "model/cp1251.h"
#include "model/semantics.h"
#include "render/renderfonts.h"

namespace {

int Cut(double v) {
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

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

void SetTextPen(QPainter* painter, const TSignStyle& style, const TPaletteRef& palette) {
    painter->setPen(QPen(QBrush(palette.Colour(style.ColourIndex, style.Alpha)), 1, Qt::SolidLine));
}

// Draws text at the base-line point, turned along `angle`, with its optional box.
void DrawPiece(QPainter* painter, QPointF at, double angle, const QString& text, int box) {
    const QFontMetricsF fm(painter->font(), painter->device());
    const double width = fm.horizontalAdvance(text);
    const double ascent = fm.ascent();
    const QColor boxColour = box == 2 ? QColor(Qt::cyan) : QColor(Qt::yellow);
    if (!Horizontal(angle)) {
        painter->save();
        painter->translate(at);
        painter->rotate(angle);
        if (box == 1 || box == 2) painter->fillRect(QRectF(0, -ascent, width, ascent), boxColour);
        painter->drawText(QPointF(0, 0), text);
        painter->restore();
        return;
    }
    if (box == 1 || box == 2) painter->fillRect(QRectF(at.x(), at.y() - ascent, width, ascent), boxColour);
    painter->drawText(at, text);
}

void DrawTurned(QPainter* painter, QPointF at, double angle, QPointF offset, const QString& text) {
    if (Horizontal(angle)) {
        painter->drawText(at + offset, text);
        return;
    }
    painter->save();
    painter->translate(at);
    painter->rotate(angle);
    painter->drawText(offset, text);
    painter->restore();
}

std::string Between(const std::string& s, size_t from, size_t to) {
    if (from == std::string::npos || to == std::string::npos || to <= from || from >= s.size()) return {};
    return s.substr(from, to - from);
}

}  // namespace

double CaptionDirection(QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    if (dy == 0.0 && dx < 0.0) return 180.0;
    if (dx == 0.0 && dy != 0.0) return dy > 0 ? 90.0 : -90.0;
    return std::atan2(dy, dx) * 180.0 / M_PI;
}

int DrawObjectLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics, char kind,
                    const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName, double size) {
    if (semantics.empty() || !HasItem(semantics, "9")) return 0;
    if (!painter || !points) return 1;
    const QString text = FromCp1251(ItemValue(semantics, "9")).simplified();
    const int pieces = count == 2 ? 1 : count / 4;
    if (pieces < 1) return 1;
    painter->setFont(CaptionFont(style, fontName, std::abs(Cut(size))));
    SetTextPen(painter, style, palette);
    painter->setBackgroundMode(Qt::TransparentMode);
    int pos = 0;
    for (int i = 0; i < pieces; ++i) {
        QString piece;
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
            piece = text.mid(pos, 1);
            if (pos + 1 < text.size()) ++pos;
        } else {
            piece = text;
        }
        piece = piece.simplified();
        const QPointF at = points[4 * i];
        const QPointF toward = points[4 * i + 1];
        DrawPiece(painter, at, CaptionDirection(at, toward), piece, style.CaptionBox);
    }
    return 1;
}

bool DrawSimpleLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics,
                     const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName, double size) {
    std::string value;
    if (HasItem(semantics, "9"))
        value = ItemValue(semantics, "9");
    else if (HasItem(semantics, "179"))
        value = ItemValue(semantics, "179");
    else
        return false;
    if (!painter || !points || count < 1) return false;
    painter->setFont(CaptionFont(style, fontName, Cut(size) + 1));
    SetTextPen(painter, style, palette);
    painter->setBackgroundMode(Qt::TransparentMode);
    // A caption of one point has no direction: it is written horizontally.
    const double angle = count >= 2 ? CaptionDirection(points[0], points[1]) : 0.0;
    DrawTurned(painter, points[0], angle, QPointF(0, 0), FromCp1251(value));
    return true;
}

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
    const size_t E = value.find('=', 1);
    if (E != std::string::npos && E > H) {
        p.denominator = Between(value, H + 1, E);
        p.right = Between(value, E + 1, J);
    } else {
        p.denominator = Between(value, H + 1, J);
    }
    return p;
}

bool DrawFractionLabel(QPainter* painter, const QPointF* points, int count, const std::string& semantics,
                       const TSignStyle& style, const TPaletteRef& palette, const std::string& fontName,
                       double size) {
    std::string value;
    bool found = false;
    if (HasItem(semantics, "179")) {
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
    if (!painter || !points || count < 1) return false;
    // The value as its item holds it, closing slash included, and one slash more.
    value += "//";
    const TFractionParts parts = ParseFractionValue(value);

    painter->setFont(CaptionFont(style, fontName, Cut(size) + 1));
    SetTextPen(painter, style, palette);
    painter->setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(painter->font(), painter->device());
    const QPointF p0 = points[0];
    const QPointF o = parts.fraction ? QPointF(0, -size / 2.0) : QPointF(0, 0);
    const double angle = count >= 2 ? CaptionDirection(p0, points[1]) : 0.0;

    const QString left = FromCp1251(parts.left);
    if (!left.isEmpty()) DrawTurned(painter, p0, angle, o, left);
    if (!parts.fraction) return true;

    const QString num = FromCp1251(parts.numerator), den = FromCp1251(parts.denominator);
    const double wL = parts.hasLeft ? fm.boundingRect(left).width() : 0.0;
    const QRect rn = fm.boundingRect(num);
    const double wN = rn.width(), hN = rn.height();
    const double wD = fm.boundingRect(den).width();
    const double x0 = p0.x() + wL;
    const double h = hN / 2.0;
    const double W = std::max(wN, wD);
    const double lineY = p0.y() - size / 4.0 - h;
    painter->drawLine(QPointF(x0, lineY), QPointF(x0 + W, lineY));
    const double numY = p0.y() + o.y() - h;
    const double denY = p0.y() + o.y() + h;
    if (wN >= wD) {
        painter->drawText(QPointF(x0, numY), num);
        painter->drawText(QPointF(x0 + (W - wD) / 2.0, denY), den);
    } else {
        painter->drawText(QPointF(x0 + (W - wN) / 2.0, numY), num);
        painter->drawText(QPointF(x0, denY), den);
    }
    if (!parts.right.empty()) {
        const double rx = wN <= wD ? p0.x() + wL + wD + 1 : p0.x() + wL + wN;
        painter->drawText(QPoint(Cut(rx), Cut(p0.y() + o.y())), FromCp1251(parts.right));
    }
    return true;
}

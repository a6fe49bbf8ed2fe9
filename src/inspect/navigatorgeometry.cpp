/*
 * Converts rectangles between scene units and widget pixels with one scale for both axes.
 * FitNavigator has to succeed first: it stores the scale and the shifts that NavigatorTarget uses
 * to go from scene to pixels and VisibleFromView to go back. CentreOn and PushInside move a
 * rectangle without changing its size.
 */
#include "inspect/navigatorgeometry.h"

#include <algorithm>
#include <cmath>

bool FitNavigator(NavigatorGeometry& g, double w, double h) {
    const double ew = g.extent.width();
    const double eh = g.extent.height();
    double k = 0;
    // The smaller ratio keeps the whole extent inside the widget. A 226 x 221 widget with margins
    // of 10 leaves 206 x 201 pixels; an extent of 1000 x 500 gives 0.206 and 0.402, so k is 0.206
    // and the frame 206 x 103.
    if (ew > 0 && eh > 0 && std::isfinite(ew) && std::isfinite(eh))
        k = std::min((w - g.mx - 10) / ew, (h - g.my - 10) / eh);
    // Written as !(k > 0) so that a NaN is refused along with zero and negative scales.
    if (!(k > 0) || !std::isfinite(k)) {
        g.k = 0;
        return false;
    }
    g.k = k;
    g.frame = QRectF(g.mx, g.my, ew * k, eh * k);
    g.sx = g.extent.x() < 0 ? g.extent.x() : 0;
    g.sy = g.extent.y() < 0 ? g.extent.y() : 0;
    // The shift applies only along an axis where the extent is wider than the view.
    const double sx = ew > g.visible.width() ? g.sx : 0;
    const double sy = eh > g.visible.height() ? g.sy : 0;
    g.view = QRectF((g.visible.x() - sx) * k + g.mx, (g.visible.y() - sy) * k + g.my, g.visible.width() * k,
                    g.visible.height() * k);
    return true;
}

QRectF NavigatorTarget(const NavigatorGeometry& g, const QRectF& r) {
    return QRectF((r.x() - g.sx) * g.k + g.mx, (r.y() - g.sy) * g.k + g.my, r.width() * g.k, r.height() * g.k);
}

QRectF CentreOn(const QRectF& r, QPointF point) {
    return QRectF(point.x() - r.width() / 2, point.y() - r.height() / 2, r.width(), r.height());
}

QRectF PushInside(const QRectF& r, const QRectF& f) {
    QRectF out = r;
    if (out.top() < f.top()) out.moveTop(f.top());
    if (out.bottom() > f.bottom()) out.moveBottom(f.bottom());
    if (out.left() < f.left()) out.moveLeft(f.left());
    if (out.right() > f.right()) out.moveRight(f.right());
    return out;
}

QRectF VisibleFromView(const NavigatorGeometry& g, const QRectF& r) {
    if (!g.Fitted()) return g.visible;
    // Undoes NavigatorTarget for the corner: with k 0.2, a margin of 10 and no shift, a pixel x of
    // 110 becomes scene x 500.
    return QRectF((r.x() - g.mx) / g.k + g.sx, (r.y() - g.my) / g.k + g.sy, g.visible.width(), g.visible.height());
}

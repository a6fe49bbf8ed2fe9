#pragma once
// The geometry of the navigator: how the extent of a map window's maps is fitted into
// the navigator widget, where the window's visible part lies on it, and how a click or
// drag on the navigator becomes the window's new visible part.
//
// Scene coordinates are those of the map window's scene; navigator coordinates are
// pixels of the navigator widget.

#include <QPointF>
#include <QRectF>

struct NavigatorGeometry {
    QRectF frame{10, 10, 10, 10};  // F, navigator: where the overview is drawn
    QRectF extent;                 // E, scene: the union of the maps
    QRectF view{10, 10, 10, 10};   // R, navigator: the red rectangle
    QRectF visible;                // V, scene: what the window shows
    double mx = 10;                // margins, pixels
    double my = 10;
    double k = 0;                  // navigator pixels per scene unit; 0 until fitted
    double sx = 0;                 // shifts of a negative extent, scene units
    double sy = 0;

    // Fitted: the scale is above 0, so drawing and clicks make sense.
    bool Fitted() const { return k > 0; }
};

// Fits F and R into a widget of w x h pixels. An extent without width or height, or a
// widget too small to hold its margins, fits nothing: k becomes 0 and false is
// returned; F and R are then left as they were.
bool FitNavigator(NavigatorGeometry& g, double w, double h);

// Where a rectangle in scene coordinates lands on the navigator.
QRectF NavigatorTarget(const NavigatorGeometry& g, const QRectF& scene);

// R centred on a point (its top-left corner at the point less half its size).
QRectF CentreOn(const QRectF& r, QPointF point);

// R pushed into F: down to F's top, then up to F's bottom, then right to F's left,
// then left to F's right (so a larger R ends flush with F's bottom and right edges).
QRectF PushInside(const QRectF& r, const QRectF& f);

// The visible rectangle that R stands for: V's top-left from R's, V's size kept.
// Needs a fitted geometry.
QRectF VisibleFromView(const NavigatorGeometry& g, const QRectF& r);

#pragma once
// Shared pieces of the overlay and input tests: a shown window over one grey map, with
// scene points taken relative to the visible area, and probes of the painted viewport.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSignalSpy>
#include <QStringList>
#include <ostream>

#include "mapwindowtest.h"
#include "model/tpnt.h"

namespace ovtest {

// The colour the grey map is painted in.
const QColor kMapGrey(200, 200, 200);

// An 800 x 600 window showing one memory-only vector map (main and active), painted
// grey by the recording renderer.
struct OverlayWindow {
    explicit OverlayWindow(double x1 = 0, double y1 = 0, double x2 = 40000, double y2 = 40000, int nominal = 25000);
    MapChild& v() { return *w.view; }
    // A scene point at an offset from the top-left corner of the visible area.
    QPointF At(double dx, double dy);
    QPointF Scene(double mapX, double mapY);
    TPnt Map(QPointF scenePoint);
    // The viewport as painted now, and one pixel of it at a scene point.
    QImage Grab();
    QColor Pixel(const QImage& shot, QPointF scenePoint);
    // Whether the colour is painted within one pixel of a scene point (thin lines
    // through converted points may land on either side of a pixel edge).
    bool Near(const QImage& shot, QPointF scenePoint, const QColor& colour);
    // The texts sent to a status-bar field.
    static QStringList Field(const QSignalSpy& spy, int field);

    mwtest::Window w;
    TF20Map* map = nullptr;
};

inline bool Same(const QColor& a, const QColor& b) { return a.rgb() == b.rgb(); }

}  // namespace ovtest

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

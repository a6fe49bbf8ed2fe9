/*
 * Puts a shown window over a single grey map and reads its painted viewport back. The constructor
 * loads and shows the map, runs the pending events and then clears the recorded calls, so a test
 * sees just the renders it causes. Pixel and Near look into an image taken earlier by Grab, so the
 * view must not scroll or zoom in between.
 */
#include "overlaytest.h"

#include <QApplication>

#include "mapwindow/mapchild.h"

namespace ovtest {

OverlayWindow::OverlayWindow(double x1, double y1, double x2, double y2, int nominal) {
    auto m = mwtest::MakeMap(x1, y1, x2, y2, nominal);
    map = m.get();
    // Keyed by the pointer before Show, so that the first paint already finds the colour.
    w.renderer->colours[map] = kMapGrey;
    mwtest::Show(*w.view, m.release());
    w.view->resize(800, 600);
    w.view->show();
    QApplication::processEvents();
    w.renderer->Clear();
}

QPointF OverlayWindow::At(double dx, double dy) { return w.view->GetVisibleSceneRect().topLeft() + QPointF(dx, dy); }

QPointF OverlayWindow::Scene(double mapX, double mapY) {
    double sx = 0, sy = 0;
    w.view->MapToScene(mapX, mapY, &sx, &sy);
    return QPointF(sx, sy);
}

TPnt OverlayWindow::Map(QPointF s) {
    double x = 0, y = 0;
    w.view->SceneToMap(s.x(), s.y(), &x, &y);
    return TPnt(x, y);
}

QImage OverlayWindow::Grab() { return w.view->viewport()->grab().toImage(); }

QColor OverlayWindow::Pixel(const QImage& shot, QPointF scenePoint) {
    const QPoint at = w.view->mapFromScene(scenePoint);
    if (!shot.rect().contains(at)) return QColor();
    return shot.pixelColor(at);
}

bool OverlayWindow::Near(const QImage& shot, QPointF scenePoint, const QColor& colour) {
    const QPoint at = w.view->mapFromScene(scenePoint);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = at + QPoint(dx, dy);
            if (shot.rect().contains(q) && shot.pixel(q) == colour.rgb()) return true;
        }
    return false;
}

QStringList OverlayWindow::Field(const QSignalSpy& spy, int field) {
    QStringList out;
    // Argument 0 of the signal is the text, argument 1 the field number.
    for (const auto& args : spy)
        if (args.at(1).toInt() == field) out << args.at(0).toString();
    return out;
}

}  // namespace ovtest

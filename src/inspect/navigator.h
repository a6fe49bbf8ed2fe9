#pragma once
// The navigator dock: an overview of all maps of the active map window, drawn from
// their cached overview images and fitted into the dock, with a red rectangle on the
// part of the scene the window shows. A click inside the overview or a drag of the
// rectangle scrolls the window there (through scroll_Rect). It never renders maps and
// owns neither the map stack nor the images.

#include <QDialog>
#include <QPoint>
#include <QRectF>

#include "inspect/navigatorgeometry.h"

class QAdminMaps;
class QGridLayout;

class qNavigator : public QDialog {
    Q_OBJECT
public:
    explicit qNavigator(QWidget* parent = nullptr);

    // The map stack of the active window (not owned), set before drawWindow.
    QAdminMaps* adminMaps = nullptr;

    const NavigatorGeometry& Geometry() const { return geometry_; }

public slots:
    // Takes the stack's extent and the window's visible rectangle, fits the overview and
    // repaints; nothing happens while the stack holds no map. m_rect is not used.
    void drawWindow(QRectF view_rect, bool m_rect);

signals:
    // The window's new visible rectangle, at the end of every click or drag.
    void scroll_Rect(QRectF rectw);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    NavigatorGeometry geometry_;
    bool moved_ = false;
    bool dragging_ = false;
    QPoint last_;
    QGridLayout* gridLayout_ = nullptr;
};

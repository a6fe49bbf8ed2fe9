#pragma once
// The slope indicator: a small round widget laid over the map view beside a clicked
// point. It computes the steepness and the aspect (downhill bearing) of the ground at a
// geodetic point from the relief matrices of its window, draws a compass rose oriented
// to the grid of its orientation matrix with an arrow pointing down the slope, and
// carries both values in its tool tip.
//
// It keeps the matrix pointers it was made with (not owned): the window drops it when
// its matrices change.

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QVector>
#include <QWidget>
#include <vector>

#include "model/tpnt.h"

class TMtr;

class Slope : public QWidget {
    Q_OBJECT

public:
    // point: x the latitude, y the longitude, radians.
    Slope(const QVector<TMtr*>* matrices, TPnt point, QWidget* parent);

    // Recomputes values, rose, tool tip and picture for a new point; answers status.
    int SetPoint(TPnt point);
    QSize sizeHint() const override;

    // The rose's orientation from the two geodetic points of a matrix's header, in
    // degrees (0 or 90 when the projected points share an easting or a northing).
    static double RoseAngleOf(const TMtr& matrix);

    std::vector<TMtr*> matrices;    // not owned
    TMtr* orientMatrix = nullptr;   // not owned
    double steepness = 0.0;         // degrees
    double aspect = 0.0;            // degrees, (0, 360]
    double roseAngle = 0.0;         // degrees
    // 0 slope and aspect known, 2 flat (aspect undefined), negative: no data.
    int status = 0;
    QImage image;
    QLinearGradient gradient;
    QBrush backBrush;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The first matrix with data at the point, or null.
    TMtr* ChooseOrientMatrix(const TPnt& point) const;
    void DrawRose(QPainter* painter) const;
};

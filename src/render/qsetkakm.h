#pragma once
// The kilometre grid painter: constructing one draws the Gauss-Kruger grid of a map's
// sheet frame once onto the painter (scene coordinates) and keeps nothing afterwards.
// The map window makes one on the stack for each foreground paint while its kilometre
// grid overlay is on.

#include <QObject>

#include <vector>

#include "model/tparammap.h"

class QPainter;
class TObj;
struct TGridPicture;

class QSetkaKM : public QObject {
    Q_OBJECT
public:
    // Draws the grid of `map` (vector map, user map or region) for the nominal scale
    // denominator `scale`; the result of the drawing is not reported.
    QSetkaKM(TObj* map, QPainter* painter, int scale, QObject* parent = nullptr);
    ~QSetkaKM() override;

    // 1 drawn, 0 nothing to grid, -1 not Gauss-Kruger, -21 frame outside the visible
    // area, -23 no grid step for the scale. The painter is set up only when drawing.
    int DrawGrid(TObj* map, QPainter* painter, int scale);
    // The lines of one zone (see PlanKmZoneGrid): `visible` five plane points of the
    // zone, `polygon` a geodetic chain of `count` doubles. Returns 0.
    int DrawZoneGrid(QPainter* painter, const double visible[10], const double* polygon, double L0, double step,
                     int count, int zone, int labelFlag);

    // The view parameters of the map being gridded.
    TParamMap mapParam;

private:
    static void SetStyle(QPainter* painter);
    // Draws the lines, then the labels that stand apart with the painter's font.
    static void Paint(QPainter* painter, TGridPicture picture);
};

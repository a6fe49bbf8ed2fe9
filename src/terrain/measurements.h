#pragma once
// The measurements of a map window's measuring tasks: distance along an entered
// polyline (plane and over the relief), polygon area, the distance from a point to an
// object and between two objects, and the slope indicator at a point.
//
// Lengths and areas are plane values in the main map's metres (SceneToMap); relief
// lengths add the 3D steps over the window's relief matrices. Read-outs go to the
// window's status fields (SendStatusBar); boxes go through the prompter when one is
// given, else they are Qt message boxes.

#include <QPointF>
#include <QString>
#include <QVector>
#include <string>
#include <vector>

#include "model/tpnt.h"

class MapChild;
class TMtr;
class TUserPrompter;
class TVObj;

// The distance read-out of task 8: "D= d1 (D)м " then "R= r1 (R)м" when R is not
// negative, else " ".
QString DistanceReadoutText(double lastPlane, double totalPlane, double lastRelief, double totalRelief);
// The area read-out of task 12: "S= <km², 6 decimals> кв.км".
QString AreaReadoutText(double squareMetres);
// Shoelace area of a map polygon, square metres (0 for fewer than three points).
double ShoelaceArea(const QVector<TPnt>& points);

// Relief length between two map points of the window (main map's system) over its
// relief matrices. Where the map's plane system (axial meridian, ellipsoid,
// projection, frame) differs from that of the matrix holding the start point, both
// points go through geodetic coordinates into the matrix's system first. -40 without
// matrices, -41 without data along the line.
double ReliefSegmentLength(MapChild* window, const TPnt& a, const TPnt& b);

// The sum over the fixed segments of task 8, kept between mouse moves: the points
// entered so far stay put and only the last segment follows the cursor.
struct TDistanceSums {
    QVector<TPnt> fixedPoints;       // map points the sums were taken over
    std::vector<TMtr*> matrices;     // the relief matrices they were taken with
    std::vector<std::string> files;  // and their files (a freed matrix's address may come back)
    double reliefSum = 0.0;          // -1 when a fixed segment had no data
    bool valid = false;
};

// Task 8 on the window's inputPoints (the last one is the moving point): status field
// 4 gets the read-out, field 0 the relief message; answers the plane total, 0 for
// fewer than two points. sums, when given, keeps the fixed segments' relief length.
double MeasureDistance(MapChild* window, TDistanceSums* sums = nullptr);
// Area in square metres of the polygon of the scene points.
double PolygonArea(MapChild* window, const QVector<QPointF>& points);
// Task 11: the distance from a scene point to the object, shown in a box titled
// "Расстояние до объекта"; -1 for an object without metric (nothing shown).
double PointObjectDistance(MapChild* window, const TVObj* obj, QPointF point, TUserPrompter* prompter = nullptr);
// Task 9: the plane (and relief) distance between two objects in a box titled
// "Расстояние между объектами"; answers the plane distance, -1 when it cannot be had.
double ObjectsDistance(MapChild* window, const TVObj* obj1, const TVObj* obj2, TUserPrompter* prompter = nullptr);
// The text of task 9's box: "По карте %1 м" when the plane distance is known, then
// "С учетом рельефа: %1 м" (or " ") with nothing between them.
QString ObjectsDistanceText(bool planeKnown, double plane, bool reliefKnown, double relief);

// The slope indicator at a scene point (task 20). show false closes it and answers 0.
// -40 without relief matrices (a critical box "Не загружена матрица высот"); -41 when
// the point has no position or data; else 0 (or 2 for flat ground) with steepness and
// aspect written and the indicator shown beside the point.
int ShowSlopeAt(MapChild* window, QPointF scenePoint, double* steepness, double* aspect, bool show,
                TUserPrompter* prompter = nullptr);

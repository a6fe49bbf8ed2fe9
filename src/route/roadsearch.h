#pragma once
// Helpers of the route search: the speed of a road class and the point-in-area test
// of area obstacles.

#include <QPointF>
#include <QVector>
#include <cstdint>

class TRoadGraph;
struct TRoadEdge;

// The speed (km/h) of the edge's road class: speedDirt for codes beginning "613",
// speedMotorway for "6121", speedPaved for any other code and for edges without one.
double RoadSpeed(const TRoadGraph& graph, const TRoadEdge& edge);

// Number of characters of an 8-character code field that may lack its terminator.
int RoadCodeLength(const char (&code)[8]);

// 2 on a vertex or on the boundary, 1 inside, 0 outside (odd-even rule). The ring's
// sides join consecutive points only: it is closed when its last point repeats the
// first. Fewer than 3 points give 0.
int PointInArea(double x, double y, const QVector<QPointF>& ring);

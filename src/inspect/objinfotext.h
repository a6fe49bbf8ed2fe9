#pragma once
// What the object information dialog shows of one object, computed without a widget:
// the kind text, the metric rows in zoned plane coordinates, the object's semantics
// matched with the classifier's characteristics (read by the same rules as the
// characteristics dialog reads them), and the statistics of the like objects of its
// layer.

#include <QString>
#include <QStringList>
#include <QVector>

#include "editing/tprizn.h"

class TVObj;

// The kind character as the dialog names it; empty for any other character.
QString KindText(char kind);

// One shown characteristic of an object and its report line.
struct TSemRow {
    QString name;
    QString value;
    QString report;
};
// The items of the semantics ("code:value/...", already decoded) that have exactly a
// code and a value and whose code is described; the value is replaced by its value
// name when the characteristic names it.
QVector<TSemRow> SemanticsRows(const QString& semantics, const QVector<TPrizn>& defs);

// A point of the metric table: northing X and zoned easting Y. ok is false when the
// map cannot convert it (no map, an unknown ellipsoid).
struct TZonedPoint {
    double X = 0.0;
    double Y = 0.0;
    bool ok = false;
};
// The map point through the map's frame and parameters to geodetic coordinates and on
// to the zoned plane coordinates of the point's own zone.
TZonedPoint MapPointToZoned(const TVObj& obj, double x, double y);
// The five metric rows: first point, last point, centre of the bounds, the bounds'
// minimum and maximum corners.
QVector<TZonedPoint> MetricRows(const TVObj& obj);
extern const char* const kMetricRowLabels[5];

// Statistics of the live objects (deleted flag 0, number not 0) of the object's plane
// with its code and kind: their count and, for lines the lengths, for areas the areas.
struct TLayerStats {
    int count = 0;
    double minimum = 1e12;
    double maximum = 0.0;
    double total = 0.0;
};
TLayerStats LayerStatistics(const TVObj& shown);
// The row labels of the statistics table for a kind: the count row, and for lines and
// areas four more.
QStringList StatisticsLabels(char kind);
// The value texts of those rows; with no object counted the minimum, maximum and mean
// stay empty.
QStringList StatisticsValues(char kind, const TLayerStats& stats);

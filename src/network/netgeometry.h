#pragma once
// Geometry records: the shape of a tactical object or of an entered geometry as a
// NetworkObject with geodetic points (latitude, longitude in degrees, height in metres)
// and a NetGeomType, built from points in map coordinates and turned back into a
// metric in map coordinates. The map window supplies its conversions.

#include <QPointF>
#include <QString>
#include <QVector>
#include <functional>

#include "network/networkobject.h"

// The conversions of a map window: map point to geodetic radians and back (false when
// the window cannot convert), the height at a geodetic point (0 where no matrix covers
// it) and the ellipsoid code of its virtual map for the geodetic problems (0 without a
// virtual map).
struct TNetGeoConversion {
    std::function<bool(double x, double y, double* B, double* L)> mapToGeo;
    std::function<bool(double B, double L, double* x, double* y)> geoToMap;
    std::function<double(double B, double L)> heightAt;
    int ellipsoid = 0;
};

// The geometry record of map points for a geometry type: id -1, flag 1, code 0, no
// name, no payload. Types 1 to 3 take the first point (2 and 3 the second, 3 all);
// type 4 needs the five corners of a rectangle (first repeated last), type 5 the two
// opposite corners of a circle's box; other counts or types give no points. For a
// rectangle `status` gets " width length azimuth backAzimuth" (one decimal each), or
// " width length" without a virtual map. A point the window cannot convert leaves
// the record without points.
NetworkObject FormMetricsNetwork(const QVector<QPointF>& mapPoints, quint32 type, const TNetGeoConversion& conv,
                                 QString* status = nullptr);

// A record turned back into a metric: the kind character ('1' point, 'U' two points,
// '2' line, '3' area; 0 when the record gives none) and the points in map coordinates.
struct TNetMetric {
    char kind = 0;
    QVector<QPointF> points;
};
TNetMetric DecodeMetricsNetwork(const NetworkObject& record, const TNetGeoConversion& conv);

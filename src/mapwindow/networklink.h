#pragma once
// What a map window hands to the exchange server: new tactical objects, the numbers of
// deleted shared objects and the answer to a geometry request. The window holds one
// link (not owned); without a link nothing is sent. The network module supplies the
// real link; tests install a recording one.

#include <QPointF>
#include <QVector>

class TObj;

class TNetworkLink {
public:
    virtual ~TNetworkLink() = default;
    // A new tactical object of the window's user map (message kind 6).
    virtual void InsertObject(TObj* obj) = 0;
    // Local numbers of objects deleted by an edit command; the link sends the server ids
    // of the shared ones among them (message kind 10) and forgets them.
    virtual void DeleteObjects(const QVector<uint>& numbers) = 0;
    // The points entered for the pending geometry request, in map coordinates, with the
    // requested geometry type (1 point, 2 two points, 3 polyline, 4 rectangle, 5 circle).
    virtual void Metrics(const QVector<QPointF>& mapPoints, int geometryType) = 0;
};

#pragma once
// What a map window hands to the exchange server: new tactical objects, the objects its
// deletion commands deleted and the answer to a geometry request. The window holds one
// link (not owned); without a link nothing is sent. The network module supplies the
// real link; tests install a recording one.

#include <QPointF>
#include <QVector>

class TObj;

// An object a deletion took: the map that held it (a region's sheet for an object of
// the region) and its number there. Numbers are each map's own, so the number alone
// does not name the object. The map lives while the call that names it runs; kept
// beyond it, it is only compared, never followed.
struct TDeletedObject {
    const TObj* map = nullptr;
    uint number = 0;
    bool operator==(const TDeletedObject&) const = default;
};

class TNetworkLink {
public:
    virtual ~TNetworkLink() = default;
    // A new tactical object of the window's user map (message kind 6).
    virtual void InsertObject(TObj* obj) = 0;
    // The objects an edit command deleted (none, when it took none); the link sends the
    // server ids of the shared ones among them (message kind 10, also with no id) and
    // forgets them.
    virtual void DeleteObjects(const QVector<TDeletedObject>& objects) = 0;
    // The points entered for the pending geometry request, in map coordinates, with the
    // requested geometry type (1 point, 2 two points, 3 polyline, 4 rectangle, 5 circle).
    virtual void Metrics(const QVector<QPointF>& mapPoints, int geometryType) = 0;
};

#pragma once
// The shared objects a map window knows, one record each in the order they were added:
// of each entry the server id, the payload (the serialised object), and the local map
// that holds the object with its number there are used. It lives with its window and is
// not saved.

#include <QString>
#include <QVector>
#include <cstdint>

#include "network/networkobject.h"

// An object of this station's maps: the map that holds it and its number there. Numbers
// are each map's own (and the copies of received objects keep the sender's), so the
// same number names different objects in different maps.
struct TLocalObject {
    const TObj* map = nullptr;
    int32_t number = -1;
};

class TNetworkObjList {
public:
    QVector<NetworkObject> objects;
    QString text;

    int Size() const { return int(objects.size()); }
    void Append(const NetworkObject& record) { objects.push_back(record); }
    void Clear() { objects.clear(); }
    // Every entry whose payload has the record's bytes gets the record's id; the
    // number of entries changed.
    int SetIdByPayload(const NetworkObject& record);
    // Takes out the first entry of the object, the same map and number, into `taken`;
    // false when none is the object's. An object of no map is no entry's.
    bool Take(const TLocalObject& object, NetworkObject* taken);
    // The maps go: the entries of objects in them name no local object any more.
    void ForgetMaps(const QVector<const TObj*>& maps);
};

// Whether the record's object is the local object: the same map and number.
bool IsLocalObject(const NetworkObject& record, const TLocalObject& object);
// Forgets the record's local map when it is among `maps`.
void ForgetLocalMap(NetworkObject& record, const QVector<const TObj*>& maps);

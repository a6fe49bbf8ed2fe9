#pragma once
// The shared objects a map window knows, one record each in the order they were added:
// of each entry the server id, the payload (the serialised object) and the number of
// the object in the local map are used. It lives with its window and is not saved.

#include <QString>
#include <QVector>
#include <cstdint>

#include "network/networkobject.h"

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
};

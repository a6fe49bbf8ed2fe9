/*
 * Finds and edits the window's records, by payload bytes when the server gives an id and by map
 * and number for a local object. Entries of a forgotten map stay listed, but Take no longer
 * matches them.
 */
#include "network/networkobjlist.h"

int TNetworkObjList::SetIdByPayload(const NetworkObject& record) {
    int changed = 0;
    for (NetworkObject& entry : objects) {
        if (entry.payload == record.payload) {
            entry.header.id = record.header.id;
            ++changed;
        }
    }
    return changed;
}

bool TNetworkObjList::Take(const TLocalObject& object, NetworkObject* taken) {
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (!IsLocalObject(objects[i], object)) continue;
        if (taken) *taken = objects[i];
        objects.removeAt(i);
        return true;
    }
    return false;
}

void TNetworkObjList::ForgetMaps(const QVector<const TObj*>& maps) {
    for (NetworkObject& entry : objects) ForgetLocalMap(entry, maps);
}

bool IsLocalObject(const NetworkObject& record, const TLocalObject& object) {
    // Without the null test, an object of no map would match entries that have no local map and
    // happen to share its number.
    return object.map != nullptr && record.localMap == object.map && record.number == object.number;
}

void ForgetLocalMap(NetworkObject& record, const QVector<const TObj*>& maps) {
    if (record.localMap && maps.contains(record.localMap)) record.localMap = nullptr;
}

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

QVector<int32_t> TNetworkObjList::TakeIdsOf(const QVector<uint>& numbers) {
    QVector<int32_t> ids;
    for (uint number : numbers) {
        for (qsizetype i = 0; i < objects.size(); ++i) {
            if (objects[i].number == int32_t(number)) {
                ids.push_back(objects[i].header.id);
                objects.removeAt(i);
                break;
            }
        }
    }
    return ids;
}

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

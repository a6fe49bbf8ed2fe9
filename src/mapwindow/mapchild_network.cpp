// The window's side of the exchange with the server: each call goes to the installed
// network link, if any.

#include "mapwindow/mapchild.h"
#include "mapwindow/networklink.h"

void MapChild::sendInsertObjectNetwork(TObj* obj) {
    if (networkLink_ && obj) networkLink_->InsertObject(obj);
}

void MapChild::sendDeleteObjectNetwork(QVector<uint> numbers) {
    if (networkLink_ && !numbers.isEmpty()) networkLink_->DeleteObjects(numbers);
}

void MapChild::sendMetricsNetwork(QVector<QPointF> mapPoints, int geometryType) {
    if (networkLink_) networkLink_->Metrics(mapPoints, geometryType);
    networkRequest = false;
}

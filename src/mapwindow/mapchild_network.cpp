// The window's side of the exchange with the server: each call goes to the installed
// network link, if any.

#include "mapwindow/mapchild.h"
#include "mapwindow/networklink.h"

void MapChild::sendInsertObjectNetwork(TObj* obj) {
    if (networkLink_ && obj) networkLink_->InsertObject(obj);
}

void MapChild::sendDeleteObjectNetwork(QVector<TDeletedObject> objects) {
    // Also a deletion that took no object: the server hears of every deletion.
    if (networkLink_) networkLink_->DeleteObjects(objects);
}

void MapChild::sendMetricsNetwork(QVector<QPointF> mapPoints, int geometryType) {
    if (networkLink_) networkLink_->Metrics(mapPoints, geometryType);
    netMetricsRequest = false;
}

void MapChild::receiveMetricsNetworkReq(quint32 type) {
    QString prompt;
    switch (type) {
        case 3:
            specInputKind = ModeSpecInput::LinePoints;
            prompt = tr("Вводите точки линии");
            break;
        case 4:
            specInputKind = ModeSpecInput::Rectangle;
            prompt = tr("Введите точки прямоугольника");
            break;
        case 5:
            specInputKind = ModeSpecInput::Circle;
            prompt = tr("Введите точку и радиус круга");
            break;
        default:
            specInputKind = ModeSpecInput::OnePoint;
            prompt = tr("Введите 1 точку");
            break;
    }
    inputPoints.clear();
    inputRect = QRectF();
    pressPoint = QPointF();
    cursorPoint = QPointF();
    SetViewCursor(crossCursor);
    netMetricsRequest = true;
    PromptSignInput(prompt);
}

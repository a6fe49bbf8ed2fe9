#pragma once
// A network link that records what a map window would send to the exchange server.

#include <QPointF>
#include <QVector>
#include <vector>

#include "mapwindow/networklink.h"

class TRecordingNetworkLink : public TNetworkLink {
public:
    struct MetricsReply {
        QVector<QPointF> points;
        int geometryType = 0;
    };
    void InsertObject(TObj* obj) override { inserted.push_back(obj); }
    void DeleteObjects(const QVector<TDeletedObject>& objects) override { deleted.push_back(objects); }
    void Metrics(const QVector<QPointF>& mapPoints, int geometryType) override {
        replies.push_back({mapPoints, geometryType});
    }

    std::vector<TObj*> inserted;                   // as handed over; may be freed afterwards
    std::vector<QVector<TDeletedObject>> deleted;  // one entry per call
    std::vector<MetricsReply> replies;
};

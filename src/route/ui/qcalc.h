#pragma once
// The worker thread of a road-graph build: runs TRoadGraph::Build over its maps with the
// record's road codes. It reports nothing itself; the build dialog polls the record.

#include <QThread>
#include <vector>

class TMap;

class QCalc : public QThread {
    Q_OBJECT

public:
    explicit QCalc(QObject* parent = nullptr) : QThread(parent) {}

    std::vector<TMap*> buildMaps;  // not owned

protected:
    void run() override;
};

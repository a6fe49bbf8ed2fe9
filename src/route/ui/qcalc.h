#pragma once
// The worker thread of a road-graph build: makes the graph (TRoadGraph::MakeGraph) of
// what the build dialog took of its maps when "Создать" was pressed, and keeps it for the
// dialog, which puts it in place on its own thread once this one has ended. It never
// touches a map: the window goes on using them meanwhile. It reports nothing itself; the
// build dialog polls the record's progress and the thread's end.

#include <QThread>
#include <vector>

#include "route/troadbuildsource.h"
#include "route/troadgraph.h"

class QCalc : public QThread {
    Q_OBJECT

public:
    explicit QCalc(QObject* parent = nullptr) : QThread(parent) {}

    // Waits for the thread to end; everything it wrote (`result` among it) may then be
    // read here.
    void Join();

    std::vector<TRoadBuildSource> sources;
    // What the build made; read only after Join.
    TRoadBuildResult result;

protected:
    void run() override;
};

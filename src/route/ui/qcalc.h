#pragma once
// The worker thread of a road-graph build: runs TRoadGraph::Build over what the build
// dialog took of its maps when "Создать" was pressed. It never touches a map: the window
// goes on using them meanwhile. It reports nothing itself; the build dialog polls the
// record.

#include <QThread>
#include <vector>

#include "route/troadbuildsource.h"

class QCalc : public QThread {
    Q_OBJECT

public:
    explicit QCalc(QObject* parent = nullptr) : QThread(parent) {}

    std::vector<TRoadBuildSource> sources;

protected:
    void run() override;
};

#include "route/ui/qcalc.h"

#include "route/troadgraph.h"

void QCalc::run() {
    TRoadGraph& g = TRoadGraph::Instance();
    g.Build(buildMaps, g.roadCodes);
}

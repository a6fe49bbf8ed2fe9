#include "route/ui/qcalc.h"

#include "route/troadgraph.h"

void QCalc::run() { TRoadGraph::Instance().Build(sources); }

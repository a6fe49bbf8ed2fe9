#pragma once
// The obstacles as first applied: every obstacle against every node and edge of the
// stored graph. Kept as the oracle the indexed pass is checked against.

#include "route/troadgraph.h"

namespace searchtest {

void PlainApplyObstacles(TRoadGraph& g, double threshold);

}  // namespace searchtest

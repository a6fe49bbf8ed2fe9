#pragma once
// The route search as first written: sweeps over every junction in index order until a
// whole sweep changes nothing. Kept as the oracle the faster search is checked against.

#include <cstdint>
#include <vector>

#include "route/troadgraph.h"

namespace searchtest {

struct SweepLabels {
    std::vector<double> dist;
    std::vector<int32_t> predEdge, predNode;
};

// The labels of the junction graph of g (after PrepareSearch) from its end junction.
SweepLabels PlainSweep(const TRoadGraph& g);

// The junctions of the route from the start by those labels, start first (empty when
// the start is not reached).
std::vector<int32_t> SweepRoute(const TRoadGraph& g, const SweepLabels& labels);

}  // namespace searchtest

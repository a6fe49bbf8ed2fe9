// The road-graph file (.grf): read from bytes; a graph that reads is searched from
// corner to corner of its nodes.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "route/roadtestsupport.h"
#include "route/searchgraphs.h"
#include "route/troadgraph.h"

namespace {

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    auto g = searchtest::NewGraph();
    // Nodes 0 to 3 are the corners of a square and node 4 its centre. From 0 to 2 there are two
    // kinds of way: 200 along the sides or about 141 through the centre.
    searchtest::LoadGraph(*g, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 50}},
                        {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 2}});
    for (const TRoadGraph* graph : {g.get()}) {
        const auto bytes = roadtest::GrfBytes(*graph);
        inputs.emplace_back(bytes.begin(), bytes.end());
    }
    // A graph with no nodes or edges gives the smallest input that the writer produces.
    auto empty = searchtest::NewGraph();
    searchtest::LoadGraph(*empty, {}, {});
    const auto bytes = roadtest::GrfBytes(*empty);
    inputs.emplace_back(bytes.begin(), bytes.end());
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRoadGraph g;
    if (g.ReadGrf(data, int64_t(size)) != 2) return 0;
    // front() and back() need at least one node, and the limit bounds the time of one search: 5000
    // nodes are still searched, 5001 are not.
    if (g.nodes.empty() || g.nodes.size() > 5000) return 0;
    const auto& a = g.nodes.front();
    const auto& b = g.nodes.back();
    // With a single node both ends are the same point.
    searchtest::Search(g, a.x, a.y, b.x, b.y);
    return 0;
}

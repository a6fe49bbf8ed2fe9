#pragma once
// Shared helpers of the road-graph tests: memory-only maps with roads and bridges, tile
// graphs built from point lists, the stored-graph invariants, segment sets.

#include <array>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "route/troadgraph.h"
#include "route/troadsubgraph.h"

namespace roadtest {

// A memory-only map with one plane of objects.
class MemoryMap {
public:
    explicit MemoryMap(const TRectD& sheet);
    TVObj* Add(const std::string& code, const std::vector<double>& xy, const std::string& sem = "",
               char kind = '2', bool deleted = false);
    // Bounds follow the objects added.
    void Finish();
    TF20Map map;
    TPlane* plane = nullptr;
};

TRoadCode Code(const std::string& s);

struct Road {
    std::string code;
    std::vector<double> xy;
};

// A tile graph from roads handed to it in order; sources are its crossing objects.
TRoadSubGraph BuildTile(int tolerance, const std::vector<Road>& roads, const TRectD& rect = {-1e5, -1e5, 1e5, 1e5},
                        const std::vector<TCrossingSource>& sources = {}, bool linear = false);

TCrossingSource Source(const std::string& code, double x, double y, int32_t limit = 0);

using Point = std::pair<double, double>;
using Segment = std::pair<Point, Point>;  // smaller point first

// The undirected segments of a packed graph by the positions of their ends.
std::set<Segment> SegmentsOf(const std::vector<TRoadNode>& nodes, const std::vector<TRoadEdge>& edges);
std::set<Segment> MakeSegments(const std::vector<std::array<double, 4>>& list);
std::vector<Point> PointsOf(const std::vector<TRoadNode>& nodes);

// Checks every invariant of a stored graph; an empty string when all hold, else the first
// broken one.
std::string CheckInvariants(const std::vector<TRoadNode>& nodes, const std::vector<TRoadEdge>& edges,
                            const std::vector<TRoadCross>& crosses);
std::string CheckInvariants(const TRoadGraph& g);

// Connected components of the stored graph (Boost.Graph).
int ComponentCount(const std::vector<TRoadNode>& nodes, const std::vector<TRoadEdge>& edges);

// The bytes WriteGrf produces.
std::vector<unsigned char> GrfBytes(const TRoadGraph& g);

}  // namespace roadtest

#pragma once
// The working graph of a road-graph build: one tile, several joined tiles or one whole
// sheet. It exists only while a build runs.
//
// While a tile is built each node keeps its own list of edges; Finish packs them into
// `edges` (each node's edges consecutive, nodes in index order) and the crossing
// records into `crosses` (each edge's records consecutive, edges in order), and the
// nodes' `edges` and the edges' `crosses` hold the index of their first record.

#include <array>
#include <cstdint>
#include <vector>

#include "model/trectd.h"
#include "route/roadrecords.h"
#include "route/troadcodelist.h"
#include "route/troadgrid.h"

class TMap;
class TVObj;

using TRoadCode = std::array<char, 8>;

// The first 8 characters of the object's classifier code, NUL-padded.
TRoadCode ObjectCode(const TVObj& object);

// What a build needs of a crossing object, read once per map before the tiles are built
// in parallel (TRoadBuildSource::ReadCrossingSources).
struct TCrossingSource {
    TRoadCode code{};
    bool hasPoint = false;  // an object without points is never attached
    double firstX = 0.0, firstY = 0.0;
    double centreX = 0.0, centreY = 0.0;
    int32_t limit = 0;
};

// The load limit of a semantics text: the integer part of item 12, 0 without one.
int32_t CrossingLimit(const std::string& sem);

class TRoadSubGraph {
public:
    // Hands an object to the tile: its points (x, y pairs) and its code.
    void AddObjectPoints(const TRoadCode& code, std::vector<double> xy);

    // Makes room for pointTotal nodes; called once before the first AddObject.
    void Begin();
    void AddObject(int i);
    int32_t AddPoint(double x, double y, int32_t prev, const TRoadCode& code);
    void Connect(int32_t a, int32_t b, const TRoadCode& code);
    void Disconnect(int32_t a, int32_t b);
    void SplitAtNodes(int32_t a, int32_t b, const TRoadCode& code);
    // Edge lengths, edge packing, crossing records of the sources whose code is in
    // crossCodes, crossing packing.
    void Finish(const std::vector<TCrossingSource>& sources);
    void AttachCrossing(const TCrossingSource& object);
    void AddCrossing(int32_t edge, const TCrossingSource& object);
    // Node ids become indices; edge end ids follow.
    void Renumber();

    std::vector<TRectD> rects;
    std::vector<std::vector<double>> pointLists;
    std::vector<TRoadCode> objectCodes;  // parallel to pointLists
    int32_t nodeCount = 0;
    std::vector<TRoadNode> nodes;
    int32_t edgeCount = 0;
    std::vector<TRoadEdge> edges;
    int32_t crossCount = 0;
    std::vector<TRoadCross> crosses;
    TRoadCodeList crossCodes;
    int32_t mergeTolerance = 0;
    int32_t pointTotal = 0;
    // Plain scans of all nodes and edges instead of the grid; both give the same graph.
    bool linearSearch = false;

private:
    double Tolerance() const { return double(mergeTolerance); }
    int32_t FindNode(double x, double y) const;
    // Nearest directed edge (owner node, position in its list) within reach of bound.
    bool NearestSegment(double x, double y, double start, double reach, bool packed, int32_t* node,
                        int32_t* position, double* distance) const;
    void RegisterSegment(int32_t a, int32_t b);
    bool Marked(int32_t i) const { return marks_[size_t(i)] == markGeneration_; }
    void Mark(int32_t i) { marks_[size_t(i)] = markGeneration_; }

    std::vector<std::vector<TRoadEdge>> nodeEdges_;
    std::vector<std::vector<TRoadCross>> edgeCrosses_;
    std::vector<uint32_t> marks_;
    uint32_t markGeneration_ = 1;
    TRoadGrid nodeGrid_;
    TRoadGrid segmentGrid_;
    mutable std::vector<int32_t> scratch_;
};

#pragma once
// The road-graph record: the one graph of the process that every map window's route
// dialog, the build and the map window's route layer share. It holds the build settings
// and the stored graph, the search parameters and working graphs, the found path, the
// kept routes and the user's obstacles, and the progress of a running build.
//
// No lock guards the record. A build's thread writes nothing of it but `progress`: it
// makes its graph apart (MakeGraph) and the GUI thread puts it in place once the thread
// has ended (InstallBuild). Meanwhile the build's thread reads only the build settings
// (crossCodes, mergeTolerance, linearSearch), `stopRequested` and the test hooks, which
// nothing changes while a build runs; every other field is the GUI thread's alone. The
// build's thread reads no map either: what it reads was taken of the maps on the GUI
// thread (TRoadBuildSource).

#include <QPointF>
#include <QString>
#include <QVector>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/trectd.h"
#include "route/roadedgelists.h"
#include "route/roadnearest.h"
#include "route/roadrecords.h"
#include "route/troadcodelist.h"
#include "route/troadsubgraph.h"

class QIODevice;
class TMap;
class TRoadBuildSource;

// One kept route; it owns its arrays.
struct TRoadRoute {
    int32_t pointCount = 0;
    std::vector<double> x, y;
    double length = 0.0;  // metres
    double time = 0.0;    // seconds
    uint8_t shown = 1;
    int32_t number = 0;  // the path number it was taken from
    int32_t crossCount = 0;
    std::vector<double> crossX, crossY;
    // The files of the maps of the graph it was found on (TRoadGraph::pathMaps): it is
    // listed and taken only in a window showing one of them.
    std::vector<std::string> maps;
};

// Whether maps of the files `owners` (a graph's, a route's) are among those of `files`,
// however each names the same file; true when owners names no map.
bool AnyMapAmong(const std::vector<std::string>& owners, const std::vector<std::string>& files);

// What a build made of its sources, apart from the stored graph: made on the build's
// thread, put in place on the record's (TRoadGraph::InstallBuild).
struct TRoadBuildResult {
    // A stop was asked for: the graph is not whole.
    bool stopped = false;
    // The merged graph of the sheets; its rects are the sheets' rectangles.
    TRoadSubGraph graph;
    // The files of the maps it was made from, those that have one.
    std::vector<std::string> maps;
    // Whether it is a graph to put in place: not stopped, and with a node.
    bool Made() const { return !stopped && graph.nodeCount > 0; }
};

// One obstacle of the user: 1 point, 2 line, 3 area.
struct TRoadObstacle {
    int32_t type = 1;
    QVector<QPointF> points;
    // The files of the maps of the route dialog it was set in: it is listed, drawn and
    // used only where one of them is shown (empty: everywhere).
    std::vector<std::string> maps = {};
};

// The start and the end of a route as the route dialog of a window sets them. They
// belong to the maps of that dialog (the sheets of its region, or its one sheet): the
// dialog of a window of other maps keeps a pair of its own.
struct TRoadEnds {
    // The files of the dialog's maps.
    std::vector<std::string> maps;
    double startX = 0.0, startY = 0.0, endX = 0.0, endY = 0.0;
    int32_t startSet = 0, endSet = 0;
};

// Whether the two lists name the same maps, however each names a file and in any order.
bool SameMapFiles(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The nearest node or segment of the search copy to a point, as a scan in node and
// edge order finds it: only a strictly smaller distance replaces the candidate.
struct NearestCandidate {
    enum Kind { kNone, kNode, kSegment };
    NearestCandidate(double px, double py) : x(px), y(py) {}
    // Node i at (nx, ny) with its edges; edges to nodes from limit on are no candidates,
    // the other end's position is read from positions.
    void Offer(int32_t i, double nx, double ny, std::span<const TSearchEdge> list, int32_t limit,
               const TRoadNode* positions);
    // The same for nodes offered in any order (each any number of times): among equal
    // distances the candidate first in node and edge order wins, as in the scan.
    void OfferInAnyOrder(int32_t i, double nx, double ny, std::span<const TSearchEdge> list, int32_t limit,
                         const TRoadNode* positions);
    double x, y;
    Kind kind = kNone;
    double best = 2e8;
    int32_t d = -1, t = -1;  // the node, or the segment d-t
    int32_t edge = -1;       // kSegment: index of the edge d->t in d's list
};

class TRoadGraph {
public:
    TRoadGraph();
    TRoadGraph(const TRoadGraph&) = delete;
    TRoadGraph& operator=(const TRoadGraph&) = delete;

    // The record of the process, created on first use and kept until exit.
    static TRoadGraph& Instance();

    // 0: cannot be opened, or damaged (short, or counts that do not add up);
    // 1: not of version "0100"; 2: read. Except for 2 the current graph stays. The name
    // is a UTF-8 path.
    int ReadGrf(const std::string& fileName);
    // The same from bytes already in memory.
    int ReadGrf(const unsigned char* data, int64_t size);
    // 1 written, 0 when the file cannot be created or written (*reason, when given, says
    // why). The file is replaced only once it is written whole: a failed save leaves an
    // existing file as it was.
    int WriteGrf(const std::string& fileName, QString* reason = nullptr) const;
    // Writes the file's bytes to an open device; 0 on a short write.
    int WriteGrf(QIODevice& device) const;

    void ClearGraph();
    // The search copy and the obstacle marks are kept between searches while the stored
    // graph and the parameters they depend on stay the same. A change to nodes, edges or
    // crosses made in place, not through this class's methods, must be followed by this
    // call so that the next search makes them anew.
    void GraphChanged();
    void ClearSearchCopy();
    void ClearJunctions();
    void ClearPath();

    // Builds the stored graph from the road objects (codes matching roadCodes) of the
    // maps; returns the node count. Reads the maps on the calling thread.
    int Build(const std::vector<TMap*>& maps, const TRoadCodeList& roadCodes);
    // The same from what was taken of the maps (TakeBuildSources, with the record's
    // roadCodes and crossCodes): MakeGraph, then InstallBuild.
    int Build(const std::vector<TRoadBuildSource>& sources);
    // Makes the graph of the sources without touching the stored graph: it reads no map
    // and, of the record, only what the comment at the top names, and writes only
    // `progress` (0 at the start, 101 at the end, 0 without a source). It runs on a
    // build's thread while the maps change.
    TRoadBuildResult MakeGraph(const std::vector<TRoadBuildSource>& sources);
    // Puts a build's result in place, on the thread that owns the record: a graph made
    // replaces the stored graph, sheetRects and graphMaps, with graphReady 1 and lastOk 1,
    // and its node count is returned. A build stopped, or one that made no node, leaves
    // the stored graph as it was, with lastOk 0, and returns 0.
    int InstallBuild(TRoadBuildResult result);
    // The stages of Build for one map (index m of mapCount): the 40 tiles built in
    // parallel, then their join into the sheet graph. Asked to stop, both end early with
    // no graph to use.
    std::vector<TRoadSubGraph> BuildTiles(const TMap& map, const TRoadCodeList& roadCodes, int mapCount);
    std::vector<TRoadSubGraph> BuildTiles(const TRoadBuildSource& source, int mapCount);
    TRoadSubGraph JoinSheetTiles(std::vector<TRoadSubGraph> tiles) const;
    // Combines two graphs, recognising doubled nodes within mergeTolerance; consumes both.
    // Asked to stop, it gives up and returns an empty graph.
    TRoadSubGraph JoinTiles(TRoadSubGraph a, TRoadSubGraph b) const;
    // Combines the sheet graphs into one graph whose rects are the sheets' rectangles,
    // in order. It looks at stopRequested before each sheet and while it combines one:
    // asked to stop, it ends at once, and what it returns then is no graph to use.
    TRoadSubGraph MergeSheets(std::vector<TRoadSubGraph> sheets) const;

    // Route search, in the order a search calls them: the user's obstacles mark the
    // stored edges, PrepareSearch builds the search copy and the junction graph for the
    // current parameters, FindPath finds the route on it (1 found, 0 none) and marks the
    // hindering crossing objects met into the plane "I0000000" of the map, if any.
    // ApplyObstacles marks those of `obstacles`, or of the list given.
    void ApplyObstacles(double threshold);
    void ApplyObstacles(double threshold, const QVector<TRoadObstacle>& list);
    void PrepareSearch();
    int FindPath(TMap* map);
    // The parts of PrepareSearch: a temporary node at (x, y) attached to the nearest
    // node or segment (its index in searchNodes); an edge each way between two search
    // nodes; a junction edge a->b standing for the chain that starts with edge firstEdge
    // of a's search node; its length, weight and chain (returns chainCount).
    int FindNearest(double x, double y);
    // Attaches a temporary node at the candidate's point to its node or segment.
    int AttachTemporary(const NearestCandidate& candidate);
    void LinkNodes(int32_t a, int32_t b);
    void AddJunctionEdge(int32_t a, int32_t b, int32_t firstEdge);
    int FillJunctionEdge(int32_t start, int32_t firstEdge, TJunctionEdge& edge);
    // The stored edge a search-copy edge copies; null for an edge of a temporary node.
    const TRoadEdge* SourceEdge(const TSearchEdge& e) const {
        return e.source >= 0 && size_t(e.source) < edges.size() ? &edges[size_t(e.source)] : nullptr;
    }

    // Build settings and the stored graph.
    QVector<TRectD> sheetRects;
    // The files of the maps the stored graph belongs to: those it was built from, or
    // those a ".grf" file was loaded over. A route is found only on a window showing one
    // of them; empty for a graph that names no map.
    std::vector<std::string> graphMaps;
    // Whether the stored graph belongs to a map of the files (the same files, however
    // named): true for a graph that names no map.
    bool BelongsToAnyOf(const std::vector<std::string>& files) const { return AnyMapAmong(graphMaps, files); }
    TRoadCodeList roadCodes;
    TRoadCodeList crossCodes;
    int32_t mergeTolerance = 0;

    // Search parameters.
    TRoadCodeList allowedCodes;
    TRoadCodeList undesiredCodes;
    // The points the search runs between: the start and the end of the dialog that runs it.
    double startX = 0.0, startY = 0.0, endX = 0.0, endY = 0.0;
    double vehicleMass = 0.0;
    double vehicleWidth = 0.0;
    double vehicleHeight = 0.0;
    double maxSlope = 0.0;
    double speedMotorway = 40.0;
    double speedPaved = 40.0;
    double speedDirt = 40.0;
    int32_t byTime = 0;
    // The starts and ends set in the route dialogs, one pair for each list of maps.
    std::vector<TRoadEnds> routeEnds;
    // The pair of the dialog of these maps (SameMapFiles); null when none was set.
    const TRoadEnds* EndsOf(const std::vector<std::string>& maps) const;
    // The same, added unset when there is none.
    TRoadEnds& EndsFor(const std::vector<std::string>& maps);
    int32_t markHindering = 0;
    int32_t graphReady = 0;

    int32_t nodeCount = 0;
    std::vector<TRoadNode> nodes;
    int32_t edgeCount = 0;
    std::vector<TRoadEdge> edges;
    int32_t crossCount = 0;
    std::vector<TRoadCross> crosses;

    // Search copy and junction graph: node i's edges are searchEdges[i] (junctionEdges[i]),
    // a slice of one array whose start is the node's `edges`; every junction edge's chain
    // is a slice of junctionChains.
    int32_t searchNodeCount = 0;
    std::vector<TRoadNode> searchNodes;
    TSearchEdgeLists searchEdges;
    int32_t junctionCount = 0;
    std::vector<TRoadNode> junctions;
    TJunctionEdgeLists junctionEdges;
    std::vector<int32_t> junctionChains;
    // 1 when a chain walk of the last PrepareSearch ran longer than the search copy has
    // nodes (edges without their twins go round in circles); FindPath then finds nothing.
    int32_t searchCut = 0;
    // The label of a junction the search did not reach (dist); such a junction has
    // predEdge and predNode -1. A junction graph is made with every label unreached.
    static constexpr double kUnreachedDist = 1e8;

    uint8_t drawPath = 1;
    uint8_t drawPathObjects = 1;
    int32_t useObstacles = 0;
    int32_t pathReady = 0;
    int32_t pathNumber = 0;
    int32_t pathPointCount = 0;
    std::vector<double> pathX, pathY;
    int32_t pathCrossCount = 0;
    std::vector<double> pathCrossX, pathCrossY;
    double pathLength = 0.0;
    double pathTime = 0.0;
    // The graphMaps of the graph the path was found on: the graph may be replaced while
    // its path stays.
    std::vector<std::string> pathMaps;
    QVector<TRoadRoute> savedRoutes;
    int32_t startNode = 0, endNode = 0;
    // How far the last PrepareSearch found the start and the end from the nearest road
    // of the search copy (metres; infinite without one), and the farthest a route may
    // start or end from a road.
    double startReach = 0.0, endReach = 0.0;
    static constexpr double kMaxReach = 5000.0;
    int32_t startJunction = 0, endJunction = 0;
    // Written by the build (its OpenMP team among others), read by the GUI thread.
    std::atomic<double> progress{0.0};
    int32_t lastOk = 0;
    // One build at a time: set by the GUI thread before it starts a build's thread and
    // cleared once it has seen that thread end and put its result in place; while set,
    // nothing may change the build settings or the maps the build reads, nor read the
    // stored graph as the build's.
    std::atomic<int32_t> buildRunning{0};
    // Asks a running build to stop soon (its maps are about to go away). A stopped build
    // leaves the stored graph as it was, with lastOk 0 and progress 101.
    std::atomic<bool> stopRequested{false};
    QVector<TRoadObstacle> obstacles;
    // Drops the obstacles and the pairs of start and end whose maps are none of `files`
    // (the maps still shown in some window): nobody lists them any more. Those naming no
    // map stay.
    // True when an obstacle went.
    bool DropMarksOfMapsNotAmong(const std::vector<std::string>& files);

    // Plain scans instead of the spatial grids in the build; the graph is the same.
    bool linearSearch = false;
    // Called on the build's thread before it reads sheet m, and before it merges sheet k
    // (from 1 on) into the sheets before it: tests hold a build there while the window
    // acts.
    std::function<void(int m)> beforeSheetRead;
    std::function<void(int k)> beforeSheetMerge;

private:
    // The search labels of the junction graph from the end (dist, predEdge, predNode).
    void SearchJunctions();
    // The edges into each junction, as the Dijkstra search reads them.
    struct Incoming;
    // The labels by a Dijkstra search when they equal those of the sweeps; false (and
    // nothing written) when they may not.
    bool SearchJunctionsDijkstra(const Incoming& in);
    // Makes the edges into every junction anew from the junction lists (scratch_).
    void BuildIncoming();
    // The labels the last search wrote back to unreached.
    void ResetLabels();
    // Working arrays of the search, kept between searches so that a repeated search
    // does not allocate and fault in fresh pages for them.
    struct SearchScratch {
        std::vector<int32_t> junctionOf, searchNodeOf;
        // The edges into each junction n: inEdges[inFirst[n] .. inFirst[n + 1]), each
        // with its source junction, its index in that junction's list and its weight.
        struct InEdge {
            int32_t from, edge;
            double weight;
        };
        std::vector<int32_t> inFirst, inFill;
        std::vector<InEdge> inEdges;
        // The junctions whose labels the last search wrote (all of them after the sweeps);
        // every other junction's label is unreached.
        std::vector<int32_t> labelled, order;
        bool allLabelled = false;
        // A junction's label in the Dijkstra search, in one place for the relaxation.
        struct Label {
            double dist;
            int32_t predEdge, predNode;
        };
        std::vector<Label> labels;
        std::vector<uint8_t> settled;
        std::vector<std::pair<double, int32_t>> queue;
        std::vector<uint64_t> dirty;
        // The first search's scan for the nearest node or segment: the nodes that may
        // hold a candidate, and how far their edges reach.
        std::vector<std::pair<int32_t, double>> nearby;
    };
    SearchScratch scratch_;

    // The junction graph is made from the search copy in two steps: the junction graph
    // of the kept copy before the start and end are attached (the base), made once per
    // copy by its second search (the first builds its junction graph whole: a single
    // search gains nothing from the base), and the changes the attachments bring,
    // which touch the lists of the few junctions whose chains run through the nodes
    // they attach to and add the temporary nodes' junctions. The next search puts the
    // base back as it was. Every junction's list and number are those a build of the
    // attached copy gives; only where the changed lists lie in the arrays differs. A
    // copy whose edges lack their twins, or where an attachment makes or unmakes a
    // junction of a stored node, is built whole instead.
    struct JunctionBase {
        bool known = false;      // decided for the kept copy
        bool patchable = false;  // no chain goes round in circles, no node on more than two
        bool held = false;       // the arrays hold the base, with the changes listed below
        int32_t count = 0;       // junctions of the base
        size_t chains = 0;       // its junctionChains entries
        size_t edgeRoom = 0;     // its junctionEdges array length
        // The junctions whose chains pass each stored node (walks that lead nowhere
        // included), two a node at most: -1 none. A search that changes a node changes
        // the lists of these junctions.
        std::vector<std::array<int32_t, 2>> passedBy;
        bool crowded = false;  // some node lies on the chains of more than two junctions
        // The edges into each base junction.
        std::vector<int32_t> inFirst;
        std::vector<SearchScratch::InEdge> inEdges;
        // The base records and list places of the junctions a search changed.
        struct Saved {
            int32_t junction = 0;
            TRoadNode record;
            int64_t first = 0;
            int32_t count = 0;
        };
        std::vector<Saved> saved;
        // The edges into the junctions whose incoming edges a search changed, in place of
        // the base's: overlayOf[n] indexes overlayFirst, -1 for none.
        std::vector<int32_t> overlayOf, overlaid, overlayFirst;
        std::vector<SearchScratch::InEdge> overlayEdges;
    };
    JunctionBase junctionBase_;
    // True when the current junction graph is the base with a search's changes.
    bool junctionsPatched_ = false;
    // Builds the junction graph of the search copy's first searchNodeCount nodes whole;
    // with base, notes which junctions' chains pass each node.
    void BuildJunctions(JunctionBase* base = nullptr);
    // Appends the junction of search node i (its position, no edges, unreached) after the
    // others and records which node it stands for: its number.
    int32_t AppendJunction(int32_t i);
    // Appends the junction edges of junction m (its search node's chains, in list order);
    // with passedBy, notes m as passing every node its chains pass.
    void WalkJunctionEdges(int32_t m, JunctionBase* passedBy = nullptr);
    // Before the attachments: the arrays hold the base of the kept copy of `stored`
    // nodes (made or put back). False when the copy is built whole instead.
    bool PrepareJunctionBase(int32_t stored);
    void RestoreJunctionBase(int32_t stored);
    // After the attachments: the base changed into the attached copy's junction graph;
    // false (the arrays then need a whole build) when the attachments changed which
    // stored nodes are junctions or a chain went round in circles.
    bool PatchJunctions(int32_t stored);
    void ForgetJunctionBase();

    // What the stored graph is: a count bumped by every change made through this class,
    // and where its arrays lie and how long they are.
    struct GraphStamp {
        uint64_t version = 0;
        const void* nodes = nullptr;
        const void* edges = nullptr;
        const void* crosses = nullptr;
        size_t nodeSize = 0, edgeSize = 0, crossSize = 0;
        int32_t nodeCount = 0;
        bool operator==(const GraphStamp&) const = default;
    };
    GraphStamp Stamp() const;
    uint64_t graphVersion_ = 0;

    // The search copy of the stored nodes as PrepareSearch made it, before the start and
    // end were attached, and what it was made from. Attaching changes the lists of a few
    // stored nodes; they are saved first, and the next search with the same key puts them
    // back instead of copying every stored edge again.
    struct CopyKey {
        GraphStamp graph;
        std::string allowed, undesired;  // the code lists' entries
        // The doubles' bits: -0.0 and 0.0 weigh differently, and NaN never matches.
        uint64_t vehicleMass = 0, speedMotorway = 0, speedPaved = 0, speedDirt = 0;
        int32_t byTime = 0, useObstacles = 0, markHindering = 0;
        bool operator==(const CopyKey&) const = default;
    };
    CopyKey CurrentCopyKey() const;
    struct SavedList {
        int32_t node = 0;
        TRoadNode copy;
        int64_t first = 0;
        std::vector<TSearchEdge> edges;
    };
    struct KeptCopy {
        bool valid = false;
        CopyKey key;
        int32_t stored = 0;
        size_t edgeRoom = 0;  // the edge array's length before anything was attached
        std::vector<SavedList> saved;
        // The copy's nodes in cells, for the start's and end's nearest candidates; made
        // by the second search with the copy (a single search scans).
        TNearestGrid nearest;
        bool nearestTried = false;
    };
    KeptCopy kept_;
    // Saves stored node i's search-copy list before an attachment changes it.
    void SaveKeptList(int32_t i);
    // Puts the kept copy back as it was before the last attachments; false (and the copy
    // dropped) when the arrays no longer have its shape.
    bool RestoreKeptCopy();

    // The obstacles, threshold and graph of the last ApplyObstacles: the same again
    // leaves the marks as they are.
    struct KeptObstacles {
        bool valid = false;
        GraphStamp graph;
        double threshold = 0.0;
        QVector<TRoadObstacle> obstacles;
    };
    KeptObstacles keptObstacles_;

    TRoadSubGraph Combine(TRoadSubGraph& a, TRoadSubGraph& b, const std::vector<int32_t>& partnerA,
                          const std::vector<int32_t>& partnerB) const;
};

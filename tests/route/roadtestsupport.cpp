/*
 * Builds small road inputs and turns the resulting graphs into values a test can compare. A memory
 * map takes its objects first and has its bounds recalculated by Finish afterwards, while
 * BuildTile runs a complete tile build and returns the renumbered graph. The checks work on the
 * packed arrays, where each node owns a consecutive block of edges and each edge a consecutive
 * block of crossings.
 */
#include "roadtestsupport.h"

#include <QBuffer>
#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>
#include <cmath>
#include <cstring>
#include <sstream>

namespace roadtest {

MemoryMap::MemoryMap(const TRectD& sheet) {
    map.StorageFlags = kMemoryOnlyFlags;
    map.SheetRect = sheet;
    plane = static_cast<TPlane*>(map.Insert(new TPlane, -1));
}

TVObj* MemoryMap::Add(const std::string& code, const std::vector<double>& xy, const std::string& sem, char kind,
                      bool deleted) {
    auto* o = static_cast<TVObj*>(plane->Insert(new TVObj, -1));
    o->Code = code;
    o->Kind = kind;
    // xy holds x and y alternately, so six values make three points.
    o->SetPoints(int(xy.size() / 2), xy.data());
    o->SemText = sem;
    o->Deleted = deleted ? 1 : 0;
    return o;
}

void MemoryMap::Finish() {
    plane->RecalcBounds();
    map.RecalcBounds();
}

TRoadCode Code(const std::string& s) {
    // Zero-filled first: a shorter code keeps zero bytes at its end, and a longer one is cut to 8
    // bytes without a terminator.
    TRoadCode c{};
    std::memcpy(c.data(), s.data(), std::min<size_t>(s.size(), 8));
    return c;
}

TRoadSubGraph BuildTile(int tolerance, const std::vector<Road>& roads, const TRectD& rect,
                        const std::vector<TCrossingSource>& sources, bool linear) {
    TRoadSubGraph g;
    g.rects.assign(1, rect);
    g.mergeTolerance = tolerance;
    g.linearSearch = linear;
    g.crossCodes.Add("45200000");
    // The points of all roads are handed over before Begin. The second loop then adds the objects
    // by index, in the same order as roads.
    for (const Road& r : roads) g.AddObjectPoints(Code(r.code), r.xy);
    g.Begin();
    for (int i = 0; i < int(roads.size()); ++i) g.AddObject(i);
    g.Finish(sources);
    g.Renumber();
    return g;
}

TCrossingSource Source(const std::string& code, double x, double y, int32_t limit) {
    TCrossingSource s;
    s.code = Code(code);
    s.hasPoint = true;
    // One position serves as both the first point and the centre.
    s.firstX = s.centreX = x;
    s.firstY = s.centreY = y;
    s.limit = limit;
    return s;
}

std::set<Segment> SegmentsOf(const std::vector<TRoadNode>& nodes, const std::vector<TRoadEdge>& edges) {
    std::set<Segment> out;
    for (const TRoadEdge& e : edges) {
        Point a{nodes[size_t(e.from)].x, nodes[size_t(e.from)].y}, b{nodes[size_t(e.to)].x, nodes[size_t(e.to)].y};
        // Sorting the two ends makes an edge and its twin the same segment, so the set holds
        // (0,0)-(3,4) once whichever way it was stored.
        out.insert(std::minmax(a, b));
    }
    return out;
}

std::set<Segment> MakeSegments(const std::vector<std::array<double, 4>>& list) {
    std::set<Segment> out;
    // std::minmax returns references to the two temporaries. They are copied into the set within
    // this expression; keeping the result in an auto variable would leave it dangling.
    for (const auto& s : list) out.insert(std::minmax(Point{s[0], s[1]}, Point{s[2], s[3]}));
    return out;
}

std::vector<Point> PointsOf(const std::vector<TRoadNode>& nodes) {
    std::vector<Point> out;
    for (const TRoadNode& n : nodes) out.emplace_back(n.x, n.y);
    return out;
}

std::string CheckInvariants(const std::vector<TRoadNode>& nodes, const std::vector<TRoadEdge>& edges,
                            const std::vector<TRoadCross>& crosses) {
    std::ostringstream err;
    // Running totals of the edges and crossings seen so far, which are also where the next block
    // must start. Nodes with 2, 0 and 3 edges must therefore have edges 0, -1 and 2.
    int64_t edgeAt = 0, crossAt = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TRoadNode& n = nodes[i];
        // The comma operator writes the message into err and then yields its text as the return
        // value.
        if (n.id != int32_t(i)) return (err << "node " << i << " has id " << n.id, err.str());
        if (n.edgeCount < 0) return (err << "node " << i << " negative edge count", err.str());
        if (n.edgeCount > 0 && n.edges != edgeAt) return (err << "node " << i << " edges not grouped", err.str());
        if (n.edgeCount == 0 && n.edges != -1) return (err << "node " << i << " points at edges", err.str());
        std::set<int32_t> targets;
        for (int32_t k = 0; k < n.edgeCount; ++k) {
            const int64_t ei = edgeAt + k;
            if (ei >= int64_t(edges.size())) return (err << "edges run out at node " << i, err.str());
            const TRoadEdge& e = edges[size_t(ei)];
            if (e.from != int32_t(i)) return (err << "edge " << ei << " from " << e.from << " in node " << i, err.str());
            if (e.to < 0 || e.to >= int32_t(nodes.size()) || e.to == int32_t(i))
                return (err << "edge " << ei << " to " << e.to, err.str());
            // Insertion fails on a repeated target, so two parallel edges between the same nodes
            // are reported.
            if (!targets.insert(e.to).second) return (err << "node " << i << " twice to " << e.to, err.str());
            const TRoadNode& t = nodes[size_t(e.to)];
            // Compared without tolerance: the stored length has to be the very double that
            // std::hypot gives for these ends.
            if (e.length != std::hypot(t.x - n.x, t.y - n.y))
                return (err << "edge " << ei << " length " << e.length, err.str());
            // These fields must still be zero, so a graph that has had edges blocked by obstacles
            // fails here.
            if (e.weight != 0.0 || e.chainCount != 0 || e.blocked != 0)
                return (err << "edge " << ei << " search fields set", err.str());
            // A twin leads back to node i with the same 8 code bytes and an equal length. Its
            // crossings are not compared.
            bool twin = false;
            for (int32_t m = 0; m < t.edgeCount && !twin; ++m) {
                const TRoadEdge& b = edges[size_t(t.edges + m)];
                twin = b.to == int32_t(i) && std::memcmp(b.code, e.code, 8) == 0 && b.length == e.length;
            }
            if (!twin) return (err << "edge " << ei << " (" << i << "->" << e.to << ") has no twin", err.str());
            if (e.crossCount < 0) return (err << "edge " << ei << " negative crossing count", err.str());
            if (e.crossCount > 0 && e.crosses != crossAt) return (err << "edge " << ei << " crossings not grouped", err.str());
            if (e.crossCount == 0 && e.crosses != -1) return (err << "edge " << ei << " points at crossings", err.str());
            crossAt += e.crossCount;
        }
        edgeAt += n.edgeCount;
    }
    // The walk covers just the blocks the nodes claim, so a smaller sum reveals edges that belong
    // to no node.
    if (edgeAt != int64_t(edges.size())) return (err << "edge sum " << edgeAt << " of " << edges.size(), err.str());
    if (crossAt != int64_t(crosses.size())) return (err << "crossing sum " << crossAt, err.str());
    return {};
}

std::string CheckInvariants(const TRoadGraph& g) {
    // The stored counts are compared first, because the overload below looks at the arrays alone.
    if (g.nodeCount != int32_t(g.nodes.size()) || g.edgeCount != int32_t(g.edges.size()) ||
        g.crossCount != int32_t(g.crosses.size()))
        return "counts differ from the arrays";
    return CheckInvariants(g.nodes, g.edges, g.crosses);
}

int ComponentCount(const std::vector<TRoadNode>& nodes, const std::vector<TRoadEdge>& edges) {
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
    // One vertex per node, so a node without edges is a component of its own: 4 nodes joined only
    // by 0-1 give 3. Of each edge and its twin, the one with from < to is added.
    Graph graph(nodes.size());
    for (const TRoadEdge& e : edges)
        if (e.from < e.to) boost::add_edge(size_t(e.from), size_t(e.to), graph);
    std::vector<int> component(nodes.size());
    return nodes.empty() ? 0 : boost::connected_components(graph, component.data());
}

std::vector<unsigned char> GrfBytes(const TRoadGraph& g) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    g.WriteGrf(buffer);
    return std::vector<unsigned char>(buffer.data().begin(), buffer.data().end());
}

}  // namespace roadtest

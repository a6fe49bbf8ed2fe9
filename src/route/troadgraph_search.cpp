// The search copy of the road graph for the current search parameters, the start and
// end points attached to it, and the junction graph with chains of degree-2 nodes
// contracted into single edges.

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <unordered_map>
#include <utility>

#include "route/roadgeometry.h"
#include "route/roadsearch.h"
#include "route/troadgraph.h"

namespace {

// Temporary nodes the search copy has room for beyond the stored nodes.
constexpr int32_t kTemporaryRoom = 10;

double Distance(double ax, double ay, double bx, double by) {
    return std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
}

// A search or junction node's edges are list i of searchEdges or junctionEdges; its
// `edges` is where that list starts in their array, -1 when it is empty.
template <class Lists>
void SetEdgeCount(TRoadNode& node, const Lists& lists, int32_t i) {
    node.edgeCount = lists.Count(size_t(i));
    node.edges = node.edgeCount > 0 ? lists.First(size_t(i)) : -1;
}

// Whether a code list admits a code, remembered per distinct code: a graph has few
// road codes and many edges.
class CodeMatchCache {
public:
    explicit CodeMatchCache(const TRoadCodeList& list) : list_(list) {}
    int Match(const char (&code)[8]) {
        const int length = RoadCodeLength(code);
        uint64_t key = 0;
        for (int k = 0; k < length; ++k) key |= uint64_t(uint8_t(code[k])) << (8 * k);
        if (haveLast_ && key == lastKey_) return lastResult_;
        auto it = known_.find(key);
        const int result = it != known_.end() ? it->second : (known_[key] = list_.Match(code, length));
        haveLast_ = true;
        lastKey_ = key;
        lastResult_ = result;
        return result;
    }

private:
    const TRoadCodeList& list_;
    std::unordered_map<uint64_t, int> known_;
    bool haveLast_ = false;
    uint64_t lastKey_ = 0;
    int lastResult_ = 0;
};

}  // namespace

void TRoadGraph::PrepareSearch() {
    // The arrays of the previous search are emptied in place: their room serves the new
    // copy, so a repeated search allocates next to nothing.
    searchCut = 0;
    searchNodeCount = 0;
    junctionCount = 0;
    junctions.clear();
    junctionChains.clear();

    // Only what the arrays really hold is read, whatever the counts say.
    const int32_t stored = int32_t(std::clamp<int64_t>(nodeCount, 0, int64_t(nodes.size())));
    const int64_t edgeTotal = int64_t(edges.size());
    const int64_t crossTotal = int64_t(crosses.size());

    CodeMatchCache allowed(allowedCodes), undesired(undesiredCodes);
    auto weightOf = [this](const TRoadEdge& e) {
        return byTime == 1 ? e.length / RoadSpeed(*this, e) : e.length;
    };
    // A copied edge is weighed by its stored road's class; an edge of a temporary node
    // as a road without a code.
    const TRoadEdge plain;
    auto searchWeightOf = [&](const TSearchEdge& e) {
        const TRoadEdge* source = SourceEdge(e);
        return byTime == 1 ? e.length / RoadSpeed(*this, source ? *source : plain) : e.length;
    };
    auto admitted = [&](const TRoadEdge& e) {
        if (e.to < 0 || e.to >= stored) return false;
        if (useObstacles == 1 && e.blocked == 1) return false;
        if (allowed.Match(e.code) == 0) return false;
        if (e.crossCount == 0) return true;
        if (e.crossCount < 0 || e.crosses < 0 || e.crosses + e.crossCount > crossTotal) return false;
        for (int32_t k = 0; k < e.crossCount; ++k) {
            const TRoadCross& c = crosses[size_t(e.crosses + k)];
            if (undesired.Match(c.code) != 0) {
                if (markHindering != 1) return false;
            } else if (c.limit > 0 && vehicleMass > c.limit) {
                return false;
            }
        }
        return true;
    };

    // The start and the end point look for their nearest node or segment in the copy of
    // the stored nodes. The end's look-up comes after the start is attached, which takes
    // the segment the start splits away from it; only when the end found that very
    // segment does it look again.
    NearestCandidate nearStart(startX, startY), nearEnd(endX, endY);
    const CopyKey key = CurrentCopyKey();
    if (kept_.valid && kept_.stored == stored && kept_.key == key && RestoreKeptCopy()) {
        if (!kept_.nearestTried) {
            kept_.nearestTried = true;
            kept_.nearest.Build(nodes.data(), searchEdges, stored);
        }
        if (kept_.nearest.Ready()) {
            kept_.nearest.Find(nearStart, nodes.data(), searchEdges);
            kept_.nearest.Find(nearEnd, nodes.data(), searchEdges);
        } else {
            for (int32_t i = 0; i < stored; ++i) {
                const TRoadNode& n = nodes[size_t(i)];
                const std::span<const TSearchEdge> list = std::as_const(searchEdges)[size_t(i)];
                nearStart.Offer(i, n.x, n.y, list, stored, nodes.data());
                nearEnd.Offer(i, n.x, n.y, list, stored, nodes.data());
            }
        }
    } else {
        kept_.valid = false;
        // Every stored node's entry is overwritten below; only the room for temporary
        // nodes needs clearing.
        searchNodes.resize(size_t(stored + kTemporaryRoom));
        std::fill(searchNodes.begin() + stored, searchNodes.end(), TRoadNode{});
        // Room for every stored edge and for the lists the temporary nodes move.
        searchEdges.Reset(size_t(stored + kTemporaryRoom), size_t(edgeTotal) + 64);
        for (int32_t i = 0; i < stored; ++i) {
            const TRoadNode& source = nodes[size_t(i)];
            TRoadNode& copy = searchNodes[size_t(i)];
            copy = source;
            copy.id = i;
            copy.fixed = 0;
            if (source.edgeCount > 0 && source.edges >= 0 && source.edges + source.edgeCount <= edgeTotal) {
                for (int32_t k = 0; k < source.edgeCount; ++k) {
                    const int64_t index = source.edges + k;
                    const TRoadEdge& e = edges[size_t(index)];
                    if (admitted(e)) {
                        TSearchEdge copyEdge;
                        copyEdge.from = e.from;
                        copyEdge.to = e.to;
                        copyEdge.source = int32_t(index);
                        copyEdge.length = e.length;
                        copyEdge.weight = weightOf(e);
                        searchEdges.Append(size_t(i), copyEdge);
                    }
                }
            }
            SetEdgeCount(copy, searchEdges, i);
            const std::span<const TSearchEdge> list = std::as_const(searchEdges)[size_t(i)];
            // The copy's positions are the stored ones, also of the nodes not copied yet.
            nearStart.Offer(i, copy.x, copy.y, list, stored, nodes.data());
            nearEnd.Offer(i, copy.x, copy.y, list, stored, nodes.data());
        }
        kept_.valid = true;
        kept_.key = key;
        kept_.stored = stored;
        kept_.edgeRoom = searchEdges.EdgeRoom();
        kept_.saved.clear();
        kept_.nearest.Clear();
        kept_.nearestTried = false;
    }

    searchNodeCount = stored;
    int32_t splitTwin = -1;  // the edge of t back to d that the start's split removes
    if (nearStart.kind == NearestCandidate::kSegment) {
        const std::span<const TSearchEdge> back = std::as_const(searchEdges)[size_t(nearStart.t)];
        for (int32_t k = 0; k < int32_t(back.size()); ++k)
            if (back[size_t(k)].to == nearStart.d) {
                splitTwin = k;
                break;
            }
    }
    startNode = AttachTemporary(nearStart);
    const bool endLost = nearStart.kind == NearestCandidate::kSegment &&
                         nearEnd.kind == NearestCandidate::kSegment &&
                         ((nearEnd.d == nearStart.d && nearEnd.edge == nearStart.edge) ||
                          (nearEnd.d == nearStart.t && nearEnd.edge == splitTwin));
    endNode = endLost ? FindNearest(endX, endY) : AttachTemporary(nearEnd);

    // The copied edges got their weights as they were copied; the temporary nodes' edges
    // and those of the nodes they are attached to get theirs now.
    for (int32_t i = stored; i < searchNodeCount; ++i) {
        for (TSearchEdge& e : searchEdges[size_t(i)]) {
            e.weight = searchWeightOf(e);
            if (e.to >= 0 && e.to < searchNodeCount)
                for (TSearchEdge& back : searchEdges[size_t(e.to)]) back.weight = searchWeightOf(back);
        }
    }

    // Junctions: nodes where a route may branch, start or end.
    std::vector<int32_t>& junctionOf = scratch_.junctionOf;
    std::vector<int32_t>& searchNodeOf = scratch_.searchNodeOf;
    junctionOf.assign(size_t(searchNodeCount), -1);
    searchNodeOf.clear();
    size_t junctionEdgeRoom = 0;
    for (int32_t i = 0; i < searchNodeCount; ++i) {
        const TRoadNode& s = searchNodes[size_t(i)];
        if (s.edgeCount > 0 && (s.edgeCount != 2 || s.fixed == 1)) {
            junctionEdgeRoom += size_t(s.edgeCount);
            junctionOf[size_t(i)] = int32_t(searchNodeOf.size());
            TRoadNode j = s;
            j.id = int32_t(searchNodeOf.size());
            j.edgeCount = 0;
            j.edges = -1;
            junctions.push_back(j);
            searchNodeOf.push_back(i);
        }
    }
    junctionCount = int32_t(junctions.size());
    junctionEdges.Reset(junctions.size(), junctionEdgeRoom);

    auto passes = [&](int32_t g) {
        const TRoadNode& n = searchNodes[size_t(g)];
        return n.edgeCount == 2 && n.fixed == 0;
    };
    for (int32_t m = 0; m < junctionCount; ++m) {
        const int32_t s = searchNodeOf[size_t(m)];
        const std::span<const TSearchEdge> list = std::as_const(searchEdges)[size_t(s)];
        for (int32_t e = 0; e < int32_t(list.size()); ++e) {
            // The chain of degree-2 nodes that starts with edge e, walked once: its far
            // junction, and the sums and node ids FillJunctionEdge would give it.
            const TSearchEdge& first = list[size_t(e)];
            const size_t mark = junctionChains.size();
            junctionChains.push_back(s);
            double length = first.length, weight = first.weight;
            int32_t prev = s;
            int32_t g = first.to;
            // A chain longer than the copy has nodes goes round in circles: the edges
            // of some node lack their twins. Such a copy gives no route.
            int32_t steps = 0;
            while (passes(g) && steps <= searchNodeCount) {
                const std::span<const TSearchEdge> ge = std::as_const(searchEdges)[size_t(g)];
                const TSearchEdge& next = ge[0].to != prev ? ge[0] : ge[1];
                junctionChains.push_back(g);
                length += next.length;
                weight += next.weight;
                prev = g;
                g = next.to;
                ++steps;
            }
            if (steps > searchNodeCount) {
                searchCut = 1;
                junctionChains.resize(mark);
                continue;
            }
            // A chain ending in a node without edges (its way back excluded) leads
            // nowhere a route can go on from.
            if (junctionOf[size_t(g)] < 0) {
                junctionChains.resize(mark);
                continue;
            }
            junctionChains.push_back(g);
            AddJunctionEdge(m, junctionOf[size_t(g)], e);
            TJunctionEdge& je = junctionEdges[size_t(m)].back();
            je.length = length;
            je.weight = weight;
            je.chain = int64_t(mark);
            je.chainCount = int32_t(junctionChains.size() - mark);
        }
    }

    startJunction = startNode >= 0 && startNode < searchNodeCount ? junctionOf[size_t(startNode)] : -1;
    endJunction = endNode >= 0 && endNode < searchNodeCount ? junctionOf[size_t(endNode)] : -1;
}

TRoadGraph::CopyKey TRoadGraph::CurrentCopyKey() const {
    CopyKey k;
    k.graph = Stamp();
    auto entries = [](const TRoadCodeList& list) {
        const int32_t n = std::clamp<int32_t>(list.count, 0, TRoadCodeList::kMaxCodes);
        return std::string(&list.entries[0][0], size_t(n) * TRoadCodeList::kEntrySize) +
               std::to_string(list.count);
    };
    k.allowed = entries(allowedCodes);
    k.undesired = entries(undesiredCodes);
    k.vehicleMass = std::bit_cast<uint64_t>(vehicleMass);
    k.speedMotorway = std::bit_cast<uint64_t>(speedMotorway);
    k.speedPaved = std::bit_cast<uint64_t>(speedPaved);
    k.speedDirt = std::bit_cast<uint64_t>(speedDirt);
    k.byTime = byTime;
    k.useObstacles = useObstacles;
    k.markHindering = markHindering;
    return k;
}

void TRoadGraph::SaveKeptList(int32_t i) {
    if (!kept_.valid || i < 0 || i >= kept_.stored || size_t(i) >= searchEdges.size()) return;
    for (const SavedList& s : kept_.saved)
        if (s.node == i) return;
    SavedList s;
    s.node = i;
    s.copy = searchNodes[size_t(i)];
    s.first = searchEdges.First(size_t(i));
    const std::span<const TSearchEdge> list = std::as_const(searchEdges)[size_t(i)];
    s.edges.assign(list.begin(), list.end());
    kept_.saved.push_back(std::move(s));
}

bool TRoadGraph::RestoreKeptCopy() {
    const size_t stored = size_t(kept_.stored);
    const size_t lists = stored + size_t(kTemporaryRoom);
    bool whole = searchNodes.size() >= stored && searchEdges.size() >= stored &&
                 searchEdges.EdgeRoom() >= kept_.edgeRoom;
    for (const SavedList& s : kept_.saved)
        whole = whole && s.first >= 0 && size_t(s.first) + s.edges.size() <= kept_.edgeRoom;
    if (!whole) {
        kept_.valid = false;
        return false;
    }
    // Later saves come from states the earlier ones already changed: put back in reverse.
    for (auto it = kept_.saved.rbegin(); it != kept_.saved.rend(); ++it) {
        searchNodes[size_t(it->node)] = it->copy;
        searchEdges.Restore(size_t(it->node), it->first, it->edges);
    }
    kept_.saved.clear();
    searchEdges.CutBack(lists, stored, kept_.edgeRoom);
    searchNodes.resize(lists);
    std::fill(searchNodes.begin() + std::ptrdiff_t(stored), searchNodes.end(), TRoadNode{});
    return true;
}

void TRoadGraph::LinkNodes(int32_t a, int32_t b) {
    SaveKeptList(a);
    SaveKeptList(b);
    auto link = [this](int32_t from, int32_t to) {
        for (const TSearchEdge& e : std::as_const(searchEdges)[size_t(from)])
            if (e.to == to) return;
        TSearchEdge e;
        e.from = from;
        e.to = to;
        searchEdges.Append(size_t(from), e);
        SetEdgeCount(searchNodes[size_t(from)], searchEdges, from);
    };
    link(a, b);
    link(b, a);
}

namespace {

// NearestCandidate::Offer; kAnyOrder: a candidate as near as the one held also replaces
// it when it comes first in node and edge order.
template <bool kAnyOrder>
void OfferTo(NearestCandidate& c, int32_t i, double nx, double ny, std::span<const TSearchEdge> list,
             int32_t limit, const TRoadNode* positions) {
    if (list.empty()) return;
    // sub: -1 for the node itself, else the index of the edge in its list.
    auto beats = [&](double distance, int32_t sub) {
        if (distance < c.best) return true;
        if constexpr (kAnyOrder) {
            if (distance == c.best && c.kind != NearestCandidate::kNone) {
                const int32_t heldSub = c.kind == NearestCandidate::kNode ? -1 : c.edge;
                return i < c.d || (i == c.d && sub < heldSub);
            }
        }
        return false;
    };
    const double x = c.x, y = c.y;
    const double nd = Distance(nx, ny, x, y);
    if (beats(nd, -1)) {
        c.best = nd;
        c.kind = NearestCandidate::kNode;
        c.d = i;
        c.t = -1;
        c.edge = -1;
    }
    for (int32_t k = 0; k < int32_t(list.size()); ++k) {
        const TSearchEdge& e = list[size_t(k)];
        // Edges to temporary nodes are no candidates: the end never attaches to the
        // start.
        if (e.to < 0 || e.to >= limit) continue;
        const TRoadNode& m = positions[e.to];
        // A segment whose box lies farther than the best distance cannot be nearer;
        // the margin covers the rounding of the distance computed from the angle.
        const double gapX = std::max(std::min(nx, m.x) - x, x - std::max(nx, m.x));
        const double gapY = std::max(std::min(ny, m.y) - y, y - std::max(ny, m.y));
        const double gap = std::max(gapX, gapY);
        if (gap > c.best) {
            const double margin =
                2e-6 * (std::fabs(nx - x) + std::fabs(ny - y) + std::fabs(m.x - x) + std::fabs(m.y - y)) +
                1e-9;
            if (gap - margin > c.best) continue;
        }
        const double sd = SegmentDistance(nx, ny, m.x, m.y, x, y);
        if (beats(sd, k)) {
            c.best = sd;
            c.kind = NearestCandidate::kSegment;
            c.d = i;
            c.t = e.to;
            c.edge = k;
        }
    }
}

}  // namespace

void NearestCandidate::Offer(int32_t i, double nx, double ny, std::span<const TSearchEdge> list,
                             int32_t limit, const TRoadNode* positions) {
    OfferTo<false>(*this, i, nx, ny, list, limit, positions);
}

void NearestCandidate::OfferInAnyOrder(int32_t i, double nx, double ny, std::span<const TSearchEdge> list,
                                       int32_t limit, const TRoadNode* positions) {
    OfferTo<true>(*this, i, nx, ny, list, limit, positions);
}

int TRoadGraph::FindNearest(double x, double y) {
    const int32_t stored = int32_t(std::clamp<int64_t>(nodeCount, 0, int64_t(nodes.size())));
    // Temporary nodes beyond the room made for them are added one at a time.
    if (searchNodeCount >= int32_t(searchNodes.size())) {
        searchNodes.resize(size_t(searchNodeCount) + 1);
        searchEdges.Grow(size_t(searchNodeCount) + 1);
    }
    const int32_t limit = std::min(stored, searchNodeCount);
    NearestCandidate c(x, y);
    for (int32_t i = 0; i < limit; ++i) {
        const TRoadNode& n = searchNodes[size_t(i)];
        if (n.edgeCount <= 0) continue;
        c.Offer(i, n.x, n.y, std::as_const(searchEdges)[size_t(i)], limit, searchNodes.data());
    }
    return AttachTemporary(c);
}

int TRoadGraph::AttachTemporary(const NearestCandidate& c) {
    if (searchNodeCount >= int32_t(searchNodes.size())) {
        searchNodes.resize(size_t(searchNodeCount) + 1);
        searchEdges.Grow(size_t(searchNodeCount) + 1);
    }
    const double x = c.x, y = c.y;
    const int32_t d = c.d, t = c.t;
    const NearestCandidate::Kind kind = c.kind;
    constexpr NearestCandidate::Kind kNode = NearestCandidate::kNode, kSegment = NearestCandidate::kSegment;
    const int32_t tn = searchNodeCount;
    TRoadNode& node = searchNodes[size_t(tn)];
    node = TRoadNode{};
    node.id = tn;
    node.x = x;
    node.y = y;
    node.fixed = 1;
    searchEdges.Clear(size_t(tn));
    SetEdgeCount(node, searchEdges, tn);

    SaveKeptList(d);
    SaveKeptList(t);
    auto removeFirst = [this](int32_t from, int32_t to) {
        const std::span<const TSearchEdge> list = std::as_const(searchEdges)[size_t(from)];
        auto it = std::find_if(list.begin(), list.end(), [to](const TSearchEdge& e) { return e.to == to; });
        if (it != list.end()) searchEdges.Erase(size_t(from), size_t(it - list.begin()));
        SetEdgeCount(searchNodes[size_t(from)], searchEdges, from);
    };
    auto setLength = [this](int32_t a, int32_t b) {
        const double length = Distance(searchNodes[size_t(a)].x, searchNodes[size_t(a)].y,
                                       searchNodes[size_t(b)].x, searchNodes[size_t(b)].y);
        for (int32_t from : {a, b}) {
            const int32_t to = from == a ? b : a;
            for (TSearchEdge& e : searchEdges[size_t(from)])
                if (e.to == to) {
                    e.length = length;
                    break;
                }
        }
    };
    if (kind == kNode) {
        LinkNodes(tn, d);
        setLength(tn, d);
    } else if (kind == kSegment) {
        removeFirst(d, t);
        removeFirst(t, d);
        LinkNodes(tn, d);
        LinkNodes(tn, t);
        setLength(tn, d);
        setLength(tn, t);
    }
    ++searchNodeCount;
    return tn;
}

void TRoadGraph::AddJunctionEdge(int32_t a, int32_t b, int32_t firstEdge) {
    TJunctionEdge e;
    e.from = junctions[size_t(a)].id;
    e.to = junctions[size_t(b)].id;
    e.firstEdge = firstEdge;
    junctionEdges.Append(size_t(a), e);
    SetEdgeCount(junctions[size_t(a)], junctionEdges, a);
}

int TRoadGraph::FillJunctionEdge(int32_t start, int32_t firstEdge, TJunctionEdge& edge) {
    edge.length = edge.weight = 0.0;
    edge.chain = -1;
    edge.chainCount = 0;
    if (start < 0 || start >= searchNodeCount || firstEdge < 0 ||
        firstEdge >= searchNodes[size_t(start)].edgeCount)
        return 0;
    const TSearchEdge& first = searchEdges[size_t(start)][size_t(firstEdge)];
    edge.length = first.length;
    edge.weight = first.weight;
    edge.chain = int64_t(junctionChains.size());
    junctionChains.push_back(start);
    int32_t prev = start;
    int32_t g = first.to;
    int32_t steps = 0;
    while (g >= 0 && g < searchNodeCount && searchNodes[size_t(g)].edgeCount == 2 &&
           searchNodes[size_t(g)].fixed == 0) {
        // The same bound as the chain walk of PrepareSearch: a longer chain is a circle.
        if (++steps > searchNodeCount) {
            searchCut = 1;
            break;
        }
        const std::span<const TSearchEdge> ge = std::as_const(searchEdges)[size_t(g)];
        const TSearchEdge& next = ge[0].to != prev ? ge[0] : ge[1];
        junctionChains.push_back(g);
        edge.length += next.length;
        edge.weight += next.weight;
        prev = g;
        g = next.to;
    }
    junctionChains.push_back(g);
    edge.chainCount = int32_t(int64_t(junctionChains.size()) - edge.chain);
    return edge.chainCount;
}

// The search copy of the road graph for the current search parameters, the start and
// end points attached to it, and the junction graph with chains of degree-2 nodes
// contracted into single edges.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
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

// What the nearest-segment scan allows for the rounding of a distance computed from the
// angle, for a segment and a point whose coordinates differ by `extent` in all. The first
// search passes over nodes with a bound of the same margin, so both come from here.
double RoundingMargin(double extent) {
    return 2e-6 * extent + 1e-9;
}

// A search or junction node's edges are list i of searchEdges or junctionEdges; its
// `edges` is where that list starts in their array, -1 when it is empty.
template <class Lists>
void SetEdgeCount(TRoadNode& node, const Lists& lists, int32_t i) {
    node.edgeCount = lists.Count(size_t(i));
    node.edges = node.edgeCount > 0 ? lists.First(size_t(i)) : -1;
}

// Whether a code list admits a code, remembered per distinct code: a graph has few
// road codes and many edges. The first codes met are looked up in a short list.
class CodeMatchCache {
public:
    explicit CodeMatchCache(const TRoadCodeList& list) : list_(list) {}
    int Match(const char (&code)[8]) {
        // Neighbouring edges mostly carry the same code: the same eight bytes give the
        // same answer.
        uint64_t raw;
        std::memcpy(&raw, code, 8);
        if (haveLast_ && raw == lastRaw_) return lastResult_;
        lastResult_ = Lookup(code);
        lastRaw_ = raw;
        haveLast_ = true;
        return lastResult_;
    }

private:
    int Lookup(const char (&code)[8]) {
        const int length = RoadCodeLength(code);
        uint64_t key = 0;
        for (int k = 0; k < length; ++k) key |= uint64_t(uint8_t(code[k])) << (8 * k);
        for (int k = 0; k < recent_; ++k)
            if (recentKey_[k] == key) return recentResult_[k];
        auto it = known_.find(key);
        const int result = it != known_.end() ? it->second : (known_[key] = list_.Match(code, length));
        if (recent_ < kRecent) {
            recentKey_[recent_] = key;
            recentResult_[recent_++] = result;
        }
        return result;
    }

    static constexpr int kRecent = 16;
    const TRoadCodeList& list_;
    std::unordered_map<uint64_t, int> known_;
    int recent_ = 0;
    uint64_t recentKey_[kRecent] = {};
    int recentResult_[kRecent] = {};
    bool haveLast_ = false;
    uint64_t lastRaw_ = 0;
    int lastResult_ = 0;
};

// NearestCandidate::Offer for each of the candidates, the node's list read once for all;
// kAnyOrder: a candidate as near as the one held also replaces it when it comes first in
// node and edge order.
template <bool kAnyOrder, size_t N>
void OfferTo(const std::array<NearestCandidate*, N>& candidates, int32_t i, double nx, double ny,
             std::span<const TSearchEdge> list, int32_t limit, const TRoadNode* positions) {
    if (list.empty()) return;
    // sub: -1 for the node itself, else the index of the edge in its list.
    auto beats = [i](const NearestCandidate& c, double distance, int32_t sub) {
        if (distance < c.best) return true;
        if constexpr (kAnyOrder) {
            if (distance == c.best && c.kind != NearestCandidate::kNone) {
                const int32_t heldSub = c.kind == NearestCandidate::kNode ? -1 : c.edge;
                return i < c.d || (i == c.d && sub < heldSub);
            }
        } else {
            static_cast<void>(i);  // ties keep the candidate held
        }
        return false;
    };
    for (NearestCandidate* cp : candidates) {
        NearestCandidate& c = *cp;
        const double nd = Distance(nx, ny, c.x, c.y);
        if (beats(c, nd, -1)) {
            c.best = nd;
            c.kind = NearestCandidate::kNode;
            c.d = i;
            c.t = -1;
            c.edge = -1;
        }
    }
    for (int32_t k = 0; k < int32_t(list.size()); ++k) {
        const TSearchEdge& e = list[size_t(k)];
        // Edges to temporary nodes are no candidates: the end never attaches to the
        // start.
        if (e.to < 0 || e.to >= limit) continue;
        const TRoadNode& m = positions[e.to];
        for (NearestCandidate* cp : candidates) {
            NearestCandidate& c = *cp;
            const double x = c.x, y = c.y;
            // A segment whose box lies farther than the best distance cannot be nearer;
            // the margin covers the rounding of the distance computed from the angle.
            const double gapX = std::max(std::min(nx, m.x) - x, x - std::max(nx, m.x));
            const double gapY = std::max(std::min(ny, m.y) - y, y - std::max(ny, m.y));
            const double gap = std::max(gapX, gapY);
            if (gap > c.best) {
                const double margin = RoundingMargin(std::fabs(nx - x) + std::fabs(ny - y) +
                                                     std::fabs(m.x - x) + std::fabs(m.y - y));
                if (gap - margin > c.best) continue;
            }
            const double sd = SegmentDistance(nx, ny, m.x, m.y, x, y);
            if (beats(c, sd, k)) {
                c.best = sd;
                c.kind = NearestCandidate::kSegment;
                c.d = i;
                c.t = e.to;
                c.edge = k;
            }
        }
    }
}

}  // namespace

void TRoadGraph::PrepareSearch() {
    // The arrays of the previous search are emptied in place: their room serves the new
    // copy, so a repeated search allocates next to nothing.
    searchCut = 0;
    searchNodeCount = 0;
    junctionsPatched_ = false;
    startReach = endReach = HUGE_VAL;

    // Only what the arrays really hold is read, whatever the counts say.
    const int32_t stored = int32_t(std::clamp<int64_t>(nodeCount, 0, int64_t(nodes.size())));
    const int64_t edgeTotal = int64_t(edges.size());
    const int64_t crossTotal = int64_t(crosses.size());

    CodeMatchCache allowed(allowedCodes), undesired(undesiredCodes);
    // Whether a road code is allowed and its speed, by the code's eight bytes, held in a
    // small table placed by a hash of those bytes: a graph has few road codes, each
    // looked up once, and an edge then costs one compare that nearly always holds. (A
    // check against the code met last fails unpredictably wherever neighbouring edges
    // differ in class, and the branch mispredicted there cost the copy more than all
    // else it does.) Two codes that hash to one place take it in turn.
    struct CodeFacts {
        uint64_t raw = 0;
        bool known = false;
        int allowed = 0;
        double speed = 0.0;
    };
    constexpr int kFactBits = 6;
    std::array<CodeFacts, size_t(1) << kFactBits> facts{};
    auto factsOf = [&](const TRoadEdge& e) -> const CodeFacts& {
        uint64_t raw;
        std::memcpy(&raw, e.code, 8);
        CodeFacts& f = facts[size_t((raw * 0x9E3779B97F4A7C15ull) >> (64 - kFactBits))];
        if (f.known && f.raw == raw) [[likely]]
            return f;
        f = {raw, true, allowed.Match(e.code), RoadSpeed(*this, e)};
        return f;
    };
    // A copied edge is weighed by its stored road's class; an edge of a temporary node
    // as a road without a code.
    const TRoadEdge plain;
    auto searchWeightOf = [&](const TSearchEdge& e) {
        const TRoadEdge* source = SourceEdge(e);
        return byTime == 1 ? e.length / RoadSpeed(*this, source ? *source : plain) : e.length;
    };
    // Read once: the stores of the copy below could otherwise be taken to change them.
    const bool obstaclesOn = useObstacles == 1, weighByTime = byTime == 1;
    auto admitted = [&](const TRoadEdge& e, const CodeFacts& code) {
        if (e.to < 0 || e.to >= stored) return false;
        if (obstaclesOn && e.blocked == 1) return false;
        if (code.allowed == 0) return false;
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
    bool madeCopy = false;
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
                OfferTo<false, 2>({&nearStart, &nearEnd}, i, n.x, n.y, list, stored, nodes.data());
            }
        }
    } else {
        kept_.valid = false;
        // The stored nodes' entries are appended as they are copied, each written once;
        // the room for temporary nodes comes after them.
        searchNodes.clear();
        searchNodes.reserve(size_t(stored + kTemporaryRoom));
        // Room for every stored edge and for the lists the temporary nodes move.
        searchEdges.Reset(size_t(stored + kTemporaryRoom), size_t(edgeTotal) + 64);
        // Per candidate the least square distance to a node with edges (none counts
        // beyond the scan's first best) and its root, the bound below.
        constexpr double kNoReach = std::numeric_limits<double>::infinity();
        double nodeSquare[2] = {nearStart.best * nearStart.best, nearEnd.best * nearEnd.best};
        double bound[2] = {nearStart.best, nearEnd.best};
        // The candidate is the first node or segment, in node and edge order, at the
        // least distance, and no farther than the nearest node (bound). A node whose
        // segments all lie farther than that by more than the margin the scan allows for
        // rounding can hold neither candidate; the others are scanned in order as before.
        // The margin is the scan's own, bounded from the node's position and how far its
        // edges reach along x or y (r; a position that is not finite reaches everywhere).
        auto mayHold = [&](const TRoadNode& n, double r) {
            for (int c = 0; c < 2; ++c) {
                const NearestCandidate& candidate = c == 0 ? nearStart : nearEnd;
                const double dx = std::fabs(n.x - candidate.x), dy = std::fabs(n.y - candidate.y);
                // The scan's extent for any segment of this node: at most 2 (dx + dy) + 2 r.
                const double margin = RoundingMargin(2.0 * (dx + dy) + 2.0 * r);
                if (!(std::max(dx, dy) - r - margin > bound[c])) return true;
            }
            return false;
        };
        // The nodes that may hold a candidate by the bound of the nodes copied so far,
        // which only falls as the copy goes on, with their reach: the scan below tests
        // them again by the final bound.
        std::vector<std::pair<int32_t, double>>& nearby = scratch_.nearby;
        nearby.clear();
        for (int32_t i = 0; i < stored; ++i) {
            const TRoadNode& source = nodes[size_t(i)];
            // The nearest candidates come after the copy: here only what lets that scan
            // pass over the nodes that cannot hold them (see below), the reach of the
            // copied edges taken as they are copied.
            double r = 0.0;
            if (source.edgeCount > 0 && source.edges >= 0 && source.edges + source.edgeCount <= edgeTotal) {
                for (int32_t k = 0; k < source.edgeCount; ++k) {
                    const int64_t index = source.edges + k;
                    const TRoadEdge& e = edges[size_t(index)];
                    const CodeFacts& code = factsOf(e);
                    if (admitted(e, code)) {
                        TSearchEdge& copyEdge = searchEdges.AppendNew(size_t(i));
                        copyEdge.from = e.from;
                        copyEdge.to = e.to;
                        copyEdge.source = int32_t(index);
                        copyEdge.length = e.length;
                        copyEdge.weight = weighByTime ? e.length / code.speed : e.length;
                        const TRoadNode& m = nodes[size_t(e.to)];
                        const double chord = std::max(std::fabs(m.x - source.x), std::fabs(m.y - source.y));
                        // Without a branch that mispredicts: a position that is not a
                        // number reaches everywhere.
                        r = std::max(r, std::isnan(chord) ? kNoReach : chord);
                    }
                }
            }
            TRoadNode& copy = searchNodes.emplace_back(source);
            copy.id = i;
            copy.fixed = 0;
            SetEdgeCount(copy, searchEdges, i);
            if (copy.edgeCount == 0) continue;
            for (int c = 0; c < 2; ++c) {
                const NearestCandidate& n = c == 0 ? nearStart : nearEnd;
                const double square = (n.x - copy.x) * (n.x - copy.x) + (n.y - copy.y) * (n.y - copy.y);
                if (square < nodeSquare[c]) {
                    nodeSquare[c] = square;
                    bound[c] = std::sqrt(square);
                }
            }
            if (mayHold(source, r)) nearby.push_back({i, r});
        }
        searchNodes.resize(size_t(stored + kTemporaryRoom));
        for (const auto& [i, r] : nearby) {
            const TRoadNode& n = nodes[size_t(i)];
            if (!mayHold(n, r)) continue;
            const std::span<const TSearchEdge> list = std::as_const(searchEdges)[size_t(i)];
            // The copy's positions are the stored ones.
            OfferTo<false, 2>({&nearStart, &nearEnd}, i, n.x, n.y, list, stored, nodes.data());
        }
        kept_.valid = true;
        madeCopy = true;
        kept_.key = key;
        kept_.stored = stored;
        kept_.edgeRoom = searchEdges.EdgeRoom();
        kept_.saved.clear();
        kept_.nearest.Clear();
        kept_.nearestTried = false;
        ForgetJunctionBase();
    }

    searchNodeCount = stored;
    // The copy's base junction graph pays off from its second search on; the first
    // builds its junction graph whole once the start and end are attached.
    const bool patchable = !madeCopy && PrepareJunctionBase(stored);
    int32_t splitTwin = -1;  // the edge of t back to d that the start's split removes
    if (nearStart.kind == NearestCandidate::kSegment) {
        const std::span<const TSearchEdge> back = std::as_const(searchEdges)[size_t(nearStart.t)];
        for (int32_t k = 0; k < int32_t(back.size()); ++k)
            if (back[size_t(k)].to == nearStart.d) {
                splitTwin = k;
                break;
            }
    }
    startReach = nearStart.kind == NearestCandidate::kNone ? HUGE_VAL : nearStart.best;
    endReach = nearEnd.kind == NearestCandidate::kNone ? HUGE_VAL : nearEnd.best;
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

    junctionsPatched_ = patchable && PatchJunctions(stored);
    if (!junctionsPatched_) BuildJunctions();

    const std::vector<int32_t>& junctionOf = scratch_.junctionOf;
    startJunction = startNode >= 0 && startNode < searchNodeCount ? junctionOf[size_t(startNode)] : -1;
    endJunction = endNode >= 0 && endNode < searchNodeCount ? junctionOf[size_t(endNode)] : -1;
}

namespace {

// A node where a route may branch, start or end.
bool IsJunction(const TRoadNode& s) {
    return s.edgeCount > 0 && (s.edgeCount != 2 || s.fixed == 1);
}

// A node a chain passes through.
bool Passes(const TRoadNode& n) {
    return n.edgeCount == 2 && n.fixed == 0;
}

// junctionOf of a node that is no junction: one a chain passes through, or one without
// edges. The chain walks read it there instead of in the node's record.
constexpr int32_t kPassesThrough = -2;
constexpr int32_t kNoEdges = -1;
int32_t NotJunction(const TRoadNode& n) {
    return Passes(n) ? kPassesThrough : kNoEdges;
}

}  // namespace

void TRoadGraph::BuildJunctions(JunctionBase* base) {
    junctionBase_.held = false;
    if (base) {
        base->passedBy.assign(size_t(searchNodeCount), {-1, -1});
        base->crowded = false;
    }
    scratch_.labelled.clear();
    scratch_.allLabelled = false;
    junctions.clear();
    junctionChains.clear();
    std::vector<int32_t>& junctionOf = scratch_.junctionOf;
    std::vector<int32_t>& searchNodeOf = scratch_.searchNodeOf;
    junctionOf.assign(size_t(searchNodeCount), -1);
    searchNodeOf.clear();
    // At most every node a junction, and the temporary nodes a search adds.
    junctions.reserve(size_t(searchNodeCount) + size_t(kTemporaryRoom));
    searchNodeOf.reserve(size_t(searchNodeCount) + size_t(kTemporaryRoom));
    size_t junctionEdgeRoom = 0;
    for (int32_t i = 0; i < searchNodeCount; ++i) {
        const TRoadNode& s = searchNodes[size_t(i)];
        if (IsJunction(s)) {
            junctionEdgeRoom += size_t(s.edgeCount);
            AppendJunction(i);
        } else {
            junctionOf[size_t(i)] = NotJunction(s);
        }
    }
    junctionCount = int32_t(junctions.size());
    // Room for the lists a search changes and adds after this build (the base's), so
    // that they never move the whole array; the chains of a junction edge hold its two
    // junctions and the nodes it passes, each node passed by two chains in a graph whose
    // edges have their twins.
    constexpr size_t kSearchRoom = 4096;
    junctionEdges.Reset(junctions.size(), junctionEdgeRoom + kSearchRoom);
    junctionChains.reserve(2 * junctionEdgeRoom + 2 * size_t(searchNodeCount) + kSearchRoom);
    for (int32_t m = 0; m < junctionCount; ++m) WalkJunctionEdges(m, base);
}

int32_t TRoadGraph::AppendJunction(int32_t i) {
    const int32_t id = int32_t(junctions.size());
    // Filled in place, as the junction edges are.
    TRoadNode& j = junctions.emplace_back(searchNodes[size_t(i)]);
    j.id = id;
    j.edgeCount = 0;
    j.edges = -1;
    j.dist = kUnreachedDist;
    j.predEdge = -1;
    j.predNode = -1;
    scratch_.junctionOf[size_t(i)] = id;
    scratch_.searchNodeOf.push_back(i);
    return id;
}

void TRoadGraph::WalkJunctionEdges(int32_t m, JunctionBase* base) {
    const std::vector<int32_t>& junctionOf = scratch_.junctionOf;
    const int32_t s = scratch_.searchNodeOf[size_t(m)];
    const std::span<const TSearchEdge> list = std::as_const(searchEdges)[size_t(s)];
    auto passes = [&](int32_t g) {
        if (!base) return;
        std::array<int32_t, 2>& by = base->passedBy[size_t(g)];
        if (by[0] == m || by[1] == m) return;
        if (by[0] < 0)
            by[0] = m;
        else if (by[1] < 0)
            by[1] = m;
        else
            base->crowded = true;
    };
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
        while (junctionOf[size_t(g)] == kPassesThrough && steps <= searchNodeCount) {
            passes(g);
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
            passes(g);
            junctionChains.resize(mark);
            continue;
        }
        junctionChains.push_back(g);
        // Filled in place: an edge made aside and copied in waits for its own stores.
        TJunctionEdge& je = junctionEdges.AppendNew(size_t(m));
        je.from = m;
        je.to = junctionOf[size_t(g)];
        je.firstEdge = e;
        je.length = length;
        je.weight = weight;
        je.chain = int64_t(mark);
        je.chainCount = int32_t(junctionChains.size() - mark);
    }
    SetEdgeCount(junctions[size_t(m)], junctionEdges, m);
}

void TRoadGraph::ForgetJunctionBase() {
    JunctionBase& b = junctionBase_;
    b.known = b.patchable = b.held = b.crowded = false;
    b.saved.clear();
    std::vector<std::array<int32_t, 2>>().swap(b.passedBy);
    std::vector<int32_t>().swap(b.inFirst);
    std::vector<SearchScratch::InEdge>().swap(b.inEdges);
    std::vector<int32_t>().swap(b.overlayOf);
    b.overlaid.clear();
    b.overlayFirst.clear();
    b.overlayEdges.clear();
    junctionsPatched_ = false;
}

bool TRoadGraph::PrepareJunctionBase(int32_t stored) {
    JunctionBase& b = junctionBase_;
    if (b.known && !b.patchable) return false;
    if (b.held) {
        RestoreJunctionBase(stored);
        return true;
    }
    BuildJunctions(b.known ? nullptr : &b);
    if (!b.known) {
        b.known = true;
        b.patchable = searchCut == 0 && !b.crowded;
        searchCut = 0;
        if (!b.patchable) {
            std::vector<std::array<int32_t, 2>>().swap(b.passedBy);
            return false;
        }
        BuildIncoming();
        b.inFirst.swap(scratch_.inFirst);
        b.inEdges.swap(scratch_.inEdges);
        b.overlayOf.assign(size_t(junctionCount), -1);
    }
    b.count = junctionCount;
    b.chains = junctionChains.size();
    b.edgeRoom = junctionEdges.EdgeRoom();
    b.saved.clear();
    b.held = true;
    return true;
}

void TRoadGraph::RestoreJunctionBase(int32_t stored) {
    JunctionBase& b = junctionBase_;
    ResetLabels();
    for (auto it = b.saved.rbegin(); it != b.saved.rend(); ++it) {
        junctions[size_t(it->junction)] = it->record;
        junctionEdges.Reslice(size_t(it->junction), it->first, it->count);
    }
    b.saved.clear();
    junctionEdges.CutBack(size_t(b.count), size_t(b.count), b.edgeRoom);
    junctions.resize(size_t(b.count));
    junctionCount = b.count;
    junctionChains.resize(b.chains);
    scratch_.junctionOf.resize(size_t(stored));
    scratch_.searchNodeOf.resize(size_t(b.count));
    for (int32_t n : b.overlaid)
        if (n < int32_t(b.overlayOf.size())) b.overlayOf[size_t(n)] = -1;
    b.overlaid.clear();
    b.overlayFirst.clear();
    b.overlayEdges.clear();
}

bool TRoadGraph::PatchJunctions(int32_t stored) {
    JunctionBase& b = junctionBase_;
    std::vector<int32_t>& junctionOf = scratch_.junctionOf;
    // The stored nodes the attachments changed keep being junctions or not.
    for (const SavedList& m : kept_.saved) {
        const TRoadNode& n = searchNodes[size_t(m.node)];
        if ((junctionOf[size_t(m.node)] >= 0) != IsJunction(n)) return false;
        if (junctionOf[size_t(m.node)] < 0) junctionOf[size_t(m.node)] = NotJunction(n);
    }

    // The temporary nodes' junctions follow the stored ones, in node order.
    junctionOf.resize(size_t(searchNodeCount), -1);
    std::vector<int32_t> added;
    for (int32_t i = stored; i < searchNodeCount; ++i) {
        const TRoadNode& s = searchNodes[size_t(i)];
        junctionOf[size_t(i)] = NotJunction(s);
        if (!IsJunction(s)) continue;
        added.push_back(AppendJunction(i));
    }
    junctionCount = int32_t(junctions.size());
    junctionEdges.Grow(size_t(junctionCount));

    // The stored junctions whose lists change: those the attachments changed, and those
    // whose chains passed a changed node (a chain first changes where it meets a changed
    // node; up to there it is the base's).
    std::vector<int32_t> changed;
    for (const SavedList& m : kept_.saved) {
        const int32_t node = m.node;
        if (junctionOf[size_t(node)] >= 0) changed.push_back(junctionOf[size_t(node)]);
        for (int32_t by : b.passedBy[size_t(node)])
            if (by >= 0) changed.push_back(by);
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());

    // The junctions whose incoming edges change: the ends of the changed lists, before
    // and after.
    std::vector<int32_t> targets;
    for (int32_t a : changed)
        for (const TJunctionEdge& e : std::as_const(junctionEdges)[size_t(a)]) targets.push_back(e.to);
    for (int32_t a : changed) {
        b.saved.push_back(
            {a, junctions[size_t(a)], junctionEdges.First(size_t(a)), junctionEdges.Count(size_t(a))});
        junctionEdges.Clear(size_t(a));
        junctions[size_t(a)].edgeCount = 0;
        junctions[size_t(a)].edges = -1;
        WalkJunctionEdges(a);
    }
    for (int32_t t : added) WalkJunctionEdges(t);
    std::vector<int32_t> sources = changed;
    sources.insert(sources.end(), added.begin(), added.end());
    for (int32_t a : sources)
        for (const TJunctionEdge& e : std::as_const(junctionEdges)[size_t(a)]) targets.push_back(e.to);
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

    // Their incoming edges: the base's from unchanged junctions and the changed lists',
    // in the order of their junctions and lists, as a build of all of them orders them.
    if (b.overlayOf.size() < size_t(junctionCount)) b.overlayOf.resize(size_t(junctionCount), -1);
    b.overlayFirst.push_back(0);
    for (int32_t n : targets) {
        if (n < 0 || n >= junctionCount) continue;
        const size_t from = b.overlayEdges.size();
        if (n < b.count)
            for (int32_t a = b.inFirst[size_t(n)]; a < b.inFirst[size_t(n) + 1]; ++a) {
                const SearchScratch::InEdge& e = b.inEdges[size_t(a)];
                if (!std::binary_search(changed.begin(), changed.end(), e.from)) b.overlayEdges.push_back(e);
            }
        for (int32_t j : sources) {
            const std::span<const TJunctionEdge> list = std::as_const(junctionEdges)[size_t(j)];
            for (int32_t k = 0; k < int32_t(list.size()); ++k)
                if (list[size_t(k)].to == n) b.overlayEdges.push_back({j, k, list[size_t(k)].weight});
        }
        std::sort(b.overlayEdges.begin() + std::ptrdiff_t(from), b.overlayEdges.end(),
                  [](const SearchScratch::InEdge& x, const SearchScratch::InEdge& y) {
                      return x.from != y.from ? x.from < y.from : x.edge < y.edge;
                  });
        b.overlayOf[size_t(n)] = int32_t(b.overlaid.size());
        b.overlaid.push_back(n);
        b.overlayFirst.push_back(int32_t(b.overlayEdges.size()));
    }
    return true;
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

void NearestCandidate::Offer(int32_t i, double nx, double ny, std::span<const TSearchEdge> list,
                             int32_t limit, const TRoadNode* positions) {
    OfferTo<false, 1>({this}, i, nx, ny, list, limit, positions);
}

void NearestCandidate::OfferInAnyOrder(int32_t i, double nx, double ny, std::span<const TSearchEdge> list,
                                       int32_t limit, const TRoadNode* positions) {
    OfferTo<true, 1>({this}, i, nx, ny, list, limit, positions);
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

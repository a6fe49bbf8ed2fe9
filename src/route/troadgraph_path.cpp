// The route of least weight over the junction graph, its points, length, travel time
// and crossings, and the marks of the hindering crossing objects met on it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <span>
#include <utility>
#include <vector>

#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "route/roadgeometry.h"
#include "route/roadsearch.h"
#include "route/troadgraph.h"
#include "route/troadsubgraph.h"

namespace {

constexpr double kUnreached = TRoadGraph::kUnreachedDist;
// A route replaces another only when it is better by more than this.
constexpr double kImprovement = 0.0001;
const char kMarkPlaneCode[] = "I0000000";

}  // namespace

// The labels the sweeps of junctions settle on, found in two ways that give the same
// route.
//
// The sweeps (every junction in index order takes an offer of a neighbour when it beats
// its label by more than kImprovement, until a sweep changes nothing) make a route's
// label the least total up to that tolerance; between routes within it, the one found
// first in sweep order wins. Where no two offers on the route lie within the tolerance,
// the sweeps end with the exact least totals, which a Dijkstra search from the end finds
// directly: every junction of its route that a different edge could offer within the
// tolerance would make the sweeps' answer depend on their order. Only then, or when the
// route weighs nearly as much as an unreached junction, the sweeps themselves are run,
// revisiting only the junctions whose neighbours' labels changed since their last visit:
// that changes nothing of what a full sweep does, since a junction whose neighbours kept
// their labels takes no offer.
struct TRoadGraph::Incoming {
    // Junctions [0, base) find their incoming edges in first/edges unless overlayOf names
    // their own list; the others only there.
    const int32_t* first = nullptr;
    const SearchScratch::InEdge* edges = nullptr;
    int32_t base = 0;
    const int32_t* overlayOf = nullptr;  // null: no junction has a list of its own
    const int32_t* overlayFirst = nullptr;
    const SearchScratch::InEdge* overlayEdges = nullptr;
    std::span<const SearchScratch::InEdge> operator()(int32_t u) const {
        if (overlayOf) {
            const int32_t o = overlayOf[u];
            if (o >= 0) return {overlayEdges + overlayFirst[o], overlayEdges + overlayFirst[o + 1]};
        }
        if (u < base) return {edges + first[u], edges + first[u + 1]};
        return {};
    }
};

void TRoadGraph::BuildIncoming() {
    const int32_t count = junctionCount;
    // The edges leading to each junction n, in the order of their junctions and their
    // lists: inEdges[first[n] .. first[n + 1]).
    std::vector<int32_t>& first = scratch_.inFirst;
    std::vector<int32_t>& fill = scratch_.inFill;
    std::vector<SearchScratch::InEdge>& inEdges = scratch_.inEdges;
    first.assign(size_t(count) + 1, 0);
    for (int32_t j = 0; j < count; ++j)
        for (const TJunctionEdge& e : junctionEdges[size_t(j)])
            if (e.to >= 0 && e.to < count) ++first[size_t(e.to) + 1];
    for (int32_t n = 0; n < count; ++n) first[size_t(n) + 1] += first[size_t(n)];
    inEdges.resize(size_t(first.back()));
    fill.assign(first.begin(), first.end() - 1);
    for (int32_t j = 0; j < count; ++j) {
        const std::span<const TJunctionEdge> list = std::as_const(junctionEdges)[size_t(j)];
        for (int32_t k = 0; k < int32_t(list.size()); ++k) {
            const int32_t to = list[size_t(k)].to;
            if (to < 0 || to >= count) continue;
            inEdges[size_t(fill[size_t(to)]++)] = {j, k, list[size_t(k)].weight};
        }
    }
}

void TRoadGraph::ResetLabels() {
    auto reset = [](TRoadNode& n) {
        n.dist = kUnreached;
        n.predEdge = -1;
        n.predNode = -1;
    };
    if (scratch_.allLabelled) {
        for (TRoadNode& n : junctions) reset(n);
    } else {
        for (int32_t j : scratch_.labelled)
            if (j >= 0 && size_t(j) < junctions.size()) reset(junctions[size_t(j)]);
    }
    scratch_.labelled.clear();
    scratch_.allLabelled = false;
}

void TRoadGraph::SearchJunctions() {
    const int32_t count = junctionCount;
    ResetLabels();
    const JunctionBase& b = junctionBase_;
    Incoming in;
    const bool patched = junctionsPatched_ && b.held && b.overlayOf.size() >= size_t(count);
    if (patched) {
        in = {b.inFirst.data(),   b.inEdges.data(),      b.count,
              b.overlayOf.data(), b.overlayFirst.data(), b.overlayEdges.data()};
    } else {
        BuildIncoming();
        in = {scratch_.inFirst.data(), scratch_.inEdges.data(), count, nullptr, nullptr, nullptr};
    }
    if (SearchJunctionsDijkstra(in)) return;
    if (patched) BuildIncoming();
    const std::vector<int32_t>& first = scratch_.inFirst;
    const std::vector<SearchScratch::InEdge>& inEdges = scratch_.inEdges;

    scratch_.allLabelled = true;
    for (int32_t j = 0; j < count; ++j) {
        TRoadNode& n = junctions[size_t(j)];
        n.dist = kUnreached;
        n.predEdge = -1;
        n.predNode = -1;
    }
    junctions[size_t(endJunction)].dist = 0.0;

    // dirty: the junctions to visit, as bits in index order.
    std::vector<uint64_t>& dirty = scratch_.dirty;
    dirty.assign((size_t(count) + 63) / 64, 0);
    auto markSources = [&](int32_t n) {
        for (int32_t a = first[size_t(n)]; a < first[size_t(n) + 1]; ++a) {
            const int32_t j = inEdges[size_t(a)].from;
            dirty[size_t(j) >> 6] |= uint64_t(1) << (j & 63);
        }
    };
    markSources(endJunction);
    auto anyDirty = [&] {
        for (uint64_t w : dirty)
            if (w != 0) return true;
        return false;
    };
    while (anyDirty()) {
        // One sweep: the marked junctions in index order, including those marked by
        // visits earlier in this sweep; a junction marked at or before the one being
        // visited waits for the next sweep.
        int64_t pos = -1;
        for (size_t w = 0; w < dirty.size(); ++w) {
            const int64_t base = int64_t(w) * 64;
            for (;;) {
                uint64_t avail = dirty[w];
                if (pos >= base) {
                    const int64_t shift = pos - base + 1;
                    avail &= shift >= 64 ? 0 : (~uint64_t(0) << shift);
                }
                if (avail == 0) break;
                const int32_t j = int32_t(base + __builtin_ctzll(avail));
                dirty[w] &= ~(uint64_t(1) << (j & 63));
                pos = j;
                TRoadNode& jn = junctions[size_t(j)];
                const std::span<const TJunctionEdge> list = std::as_const(junctionEdges)[size_t(j)];
                bool changed = false;
                for (int32_t k = 0; k < int32_t(list.size()); ++k) {
                    const TJunctionEdge& e = list[size_t(k)];
                    // A negative weight (a negative speed or a damaged length) would let
                    // the sweeps lower distances for ever; such an edge is never used.
                    if (!(e.weight >= 0.0)) continue;
                    const double via = junctions[size_t(e.to)].dist + e.weight;
                    if (jn.dist > via + kImprovement) {
                        jn.dist = via;
                        jn.predEdge = k;
                        jn.predNode = e.to;
                        changed = true;
                    }
                }
                // Junctions before j see the new label in the next sweep, those after
                // it in this one.
                if (changed) markSources(j);
            }
        }
    }
}

bool TRoadGraph::SearchJunctionsDijkstra(const Incoming& in) {
    const int32_t count = junctionCount;
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    using Label = SearchScratch::Label;
    std::vector<Label>& labelStore = scratch_.labels;
    std::vector<uint8_t>& settledStore = scratch_.settled;
    labelStore.assign(size_t(count), Label{kInfinite, -1, -1});
    settledStore.assign(size_t(count), 0);
    Label* const label = labelStore.data();
    uint8_t* const settled = settledStore.data();
    // A min-heap of (total, junction) with four children a node, over the kept vector.
    // Entries compare as pairs, so junctions of equal totals leave it in index order
    // whatever the heap's shape; a junction whose total fell is pushed again and its
    // older entry skipped.
    using Entry = std::pair<double, int32_t>;
    std::vector<Entry>& heap = scratch_.queue;
    heap.clear();
    auto push = [&heap](const Entry& e) {
        size_t at = heap.size();
        heap.push_back(e);
        Entry* h = heap.data();
        while (at > 0) {
            const size_t parent = (at - 1) / 4;
            if (!(e < h[parent])) break;
            h[at] = h[parent];
            at = parent;
        }
        h[at] = e;
    };
    auto pop = [&heap] {
        const Entry last = heap.back();
        heap.pop_back();
        const size_t n = heap.size();
        if (n == 0) return;
        Entry* h = heap.data();
        size_t at = 0;
        for (;;) {
            const size_t child = 4 * at + 1;
            if (child >= n) break;
            size_t least = child;
            const size_t end = std::min(child + 4, n);
            for (size_t c = child + 1; c < end; ++c)
                if (h[c] < h[least]) least = c;
            if (!(h[least] < last)) break;
            h[at] = h[least];
            at = least;
        }
        h[at] = last;
    };
    // The settled junctions, in the order they were settled.
    std::vector<int32_t>& order = scratch_.order;
    order.clear();
    label[endJunction].dist = 0.0;
    push({0.0, endJunction});
    // Once the start is settled, every junction whose total lies within the tolerance
    // of the start's is settled too; the others cannot beat any label of the route.
    double stopAbove = kInfinite;
    while (!heap.empty()) {
        const auto [d, u] = heap.front();
        if (d > stopAbove) break;
        pop();
        // The junction most likely settled next: its incoming edges start on their way
        // into the cache while this one's are relaxed.
        if (!heap.empty()) __builtin_prefetch(in(heap.front().second).data());
        // An entry whose total is no longer its junction's was overtaken by a later
        // one; no junction is pushed again once settled (no offer beats its total).
        if (d != label[u].dist) continue;
        settled[u] = 1;
        order.push_back(u);
        if (u == startJunction) stopAbove = d + kImprovement;
        // A settled junction's total is at most d, so it takes no offer: the test below
        // answers for it without reading its mark.
        for (const SearchScratch::InEdge& e : in(u)) {
            if (!(e.weight >= 0.0)) continue;
            const double via = d + e.weight;
            Label& l = label[e.from];
            if (via < l.dist) {
                l.dist = via;
                l.predEdge = e.edge;
                l.predNode = u;
                push({via, e.from});
            }
        }
    }
    const bool reached = settled[startJunction] != 0;
    // A route as heavy as an unreached label is left to the sweeps.
    if (reached && !(label[startJunction].dist < kUnreached - 1.0)) return false;
    if (reached) {
        // Every other edge of a junction on the route must offer worse than its label
        // by more than the tolerance; edges to junctions not settled do, since their
        // totals exceed the start's by more than it.
        for (int32_t j = startJunction; label[j].dist > 0.0; j = label[j].predNode) {
            const double bound = label[j].dist + kImprovement;
            const std::span<const TJunctionEdge> list = std::as_const(junctionEdges)[size_t(j)];
            for (int32_t k = 0; k < int32_t(list.size()); ++k) {
                if (k == label[j].predEdge) continue;
                const TJunctionEdge& e = list[size_t(k)];
                if (!(e.weight >= 0.0) || e.to < 0 || e.to >= count || !settled[e.to]) continue;
                if (!(label[e.to].dist + e.weight > bound)) return false;
            }
        }
    }
    // The labels of the settled junctions are final; the others stay unreached (as every
    // label is before a search), which no route from the start passes through.
    for (int32_t j : order) {
        TRoadNode& n = junctions[size_t(j)];
        n.dist = label[j].dist;
        n.predEdge = label[j].predEdge;
        n.predNode = label[j].predNode;
    }
    scratch_.labelled.swap(order);
    return true;
}

int TRoadGraph::FindPath(TMap* map) {
    lastOk = 0;
    pathReady = 0;
    ClearPath();
    if (searchCut != 0) return 0;
    if (startJunction < 0 || endJunction < 0 || startJunction >= junctionCount ||
        endJunction >= junctionCount || junctionCount > int32_t(junctions.size()) ||
        junctionCount > int32_t(junctionEdges.size()))
        return 0;

    SearchJunctions();
    if (junctions[size_t(startJunction)].dist == kUnreached) return 0;

    // The junction edges of the route, start first. Distances fall strictly along the
    // links, so the walk reaches the end within junctionCount steps.
    std::vector<const TJunctionEdge*> route;
    for (int32_t j = startJunction; junctions[size_t(j)].dist > 0.0;) {
        const TRoadNode& jn = junctions[size_t(j)];
        if (jn.predEdge < 0 || int32_t(route.size()) >= junctionCount) return 0;
        route.push_back(&junctionEdges[size_t(j)][size_t(jn.predEdge)]);
        j = jn.predNode;
    }

    // The search copy shares the stored crossing records; a graph replaced since the
    // copy was made may no longer hold them.
    auto crossingsInRange = [this](const TRoadEdge& e) {
        return e.crossCount <= 0 || (e.crosses >= 0 && e.crosses + e.crossCount <= int64_t(crosses.size()));
    };

    // Calls back for every segment of the route with the search-copy edge it runs on.
    auto forEachSegment = [&](auto&& onPoint, auto&& onSegment) {
        for (const TJunctionEdge* je : route) {
            const int32_t* chain = junctionChains.data() + je->chain;
            for (int32_t k = 0; k < je->chainCount; ++k) {
                const TRoadNode& v = searchNodes[size_t(chain[k])];
                if (k > 0) {
                    // The stored edge the step runs on; null for a temporary node's edge
                    // (no road code, no crossings) or when the step is missing.
                    const TRoadEdge* step = nullptr;
                    for (const TSearchEdge& e : searchEdges[size_t(chain[k - 1])])
                        if (e.to == v.id) {
                            step = SourceEdge(e);
                            break;
                        }
                    onSegment(v, step);
                }
                onPoint(v);
            }
        }
    };

    int32_t points = 0;
    for (const TJunctionEdge* je : route) points += je->chainCount;
    pathX.reserve(size_t(points));
    pathY.reserve(size_t(points));
    pathLength = 0.0;
    pathTime = 0.0;
    forEachSegment(
        [&](const TRoadNode& v) {
            pathX.push_back(v.x);
            pathY.push_back(v.y);
        },
        [&](const TRoadNode& v, const TRoadEdge* step) {
            const double dx = v.x - pathX.back(), dy = v.y - pathY.back();
            const double s = std::sqrt(dx * dx + dy * dy);
            pathLength += s;
            TRoadEdge plain;
            const TRoadEdge& e = step ? *step : plain;
            // A segment of no length takes no time, whatever its road's speed.
            if (s > 0.0) pathTime += s * 3.6 / RoadSpeed(*this, e);
            if (!crossingsInRange(e)) return;
            for (int32_t c = 0; c < e.crossCount; ++c) {
                const TRoadCross& rec = crosses[size_t(e.crosses + c)];
                pathCrossX.push_back(rec.x);
                pathCrossY.push_back(rec.y);
            }
        });
    pathPointCount = int32_t(pathX.size());
    pathCrossCount = int32_t(pathCrossX.size());
    pathReady = 1;
    ++pathNumber;
    pathMaps = graphMaps;
    lastOk = 1;

    if (markHindering != 1) return 1;
    TPlane* marks = nullptr;
    bool emptied = false;
    forEachSegment(
        [](const TRoadNode&) {},
        [&](const TRoadNode&, const TRoadEdge* step) {
            if (!step || map == nullptr || !crossingsInRange(*step)) return;
            for (int32_t c = 0; c < step->crossCount; ++c) {
                const TRoadCross& rec = crosses[size_t(step->crosses + c)];
                if (undesiredCodes.Match(rec.code, RoadCodeLength(rec.code)) == 0) continue;
                if (!marks) marks = map->FindPlaneByCode(kMarkPlaneCode);
                if (!marks) return;
                if (!emptied) {
                    marks->Clear();
                    emptied = true;
                }
                for (const auto& child : *map->Children) {
                    const auto* plane = dynamic_cast<const TPlane*>(child.get());
                    if (!plane || plane->Code == kMarkPlaneCode) continue;
                    for (const auto& item : *plane->Children) {
                        const auto* object = dynamic_cast<const TVObj*>(item.get());
                        if (!object || std::memcmp(ObjectCode(*object).data(), rec.code, 8) != 0) continue;
                        const TPnt centre = PointsCentre(*object);
                        if (!(std::fabs(centre.X - rec.x) <= 1.0 && std::fabs(centre.Y - rec.y) <= 1.0))
                            continue;
                        auto* copy = new TVObj(*object);
                        if (!marks->Insert(copy, -1)) {
                            delete copy;
                            continue;
                        }
                        copy->Kind = kKindPoint;
                        copy->SetSignStyle(12, 195, 2, 2);
                    }
                }
            }
        });
    return 1;
}

// The road-graph build: tiles of each sheet built in parallel, joined into sheet graphs,
// and the sheet graphs merged into the stored graph.

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/cobjcontainer.h"
#include "model/tmap.h"
#include "model/tvobj.h"
#include "route/roadgeometry.h"
#include "route/troadbuildsource.h"
#include "route/troadgraph.h"

namespace {

constexpr int kTileCount = 40;
constexpr double kTileGrowPercent = 1.0;

bool InsideAny(const std::vector<TRectD>& rects, double x, double y) {
    for (const TRectD& r : rects)
        if (StrictlyInside(r, x, y)) return true;
    return false;
}

// Partners one-to-one: for every seeker in order, the first eligible node of the other
// side (index order) within the tolerance on both axes (strictly) that has no partner yet.
// The eligible nodes are bucketed once into a dense grid over their extent (cells in one
// array, counting sort), which the joins rebuild for every pair of graphs.
class PartnerFinder {
public:
    PartnerFinder(const std::vector<TRoadNode>& nodes, const std::vector<char>& eligible, double tolerance,
                  bool linear)
        : nodes_(nodes), eligible_(eligible), t_(tolerance), linear_(linear) {
        if (linear_ || !(t_ > 0.0)) return;
        double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;
        int64_t count = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!Usable(i)) continue;
            x1 = std::min(x1, nodes[i].x);
            y1 = std::min(y1, nodes[i].y);
            x2 = std::max(x2, nodes[i].x);
            y2 = std::max(y2, nodes[i].y);
            ++count;
        }
        if (count == 0) {
            empty_ = true;
            return;
        }
        // About one node a cell, never cells smaller than the tolerance, at most 2048 a side.
        const double side = std::max({x2 - x1, y2 - y1, 1.0});
        cell_ = std::max({t_, side / 2048.0, side / std::sqrt(double(count))});
        if (!std::isfinite(cell_)) return;
        x0_ = x1;
        y0_ = y1;
        nx_ = int64_t((x2 - x1) / cell_) + 1;
        ny_ = int64_t((y2 - y1) / cell_) + 1;
        start_.assign(size_t(nx_ * ny_ + 1), 0);
        for (size_t i = 0; i < nodes.size(); ++i)
            if (Usable(i)) ++start_[size_t(CellOf(nodes[i].x, nodes[i].y)) + 1];
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        ids_.resize(size_t(count));
        std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < nodes.size(); ++i)  // index order within every cell
            if (Usable(i)) ids_[size_t(fill[size_t(CellOf(nodes[i].x, nodes[i].y))]++)] = int32_t(i);
        indexed_ = true;
    }

    int32_t Find(double x, double y, const std::vector<int32_t>& taken) const {
        auto matches = [&](int32_t i) {
            return eligible_[size_t(i)] && taken[size_t(i)] < 0 && std::fabs(nodes_[size_t(i)].x - x) < t_ &&
                   std::fabs(nodes_[size_t(i)].y - y) < t_;
        };
        if (!(t_ > 0.0) || empty_) return -1;
        if (indexed_) {
            if (!std::isfinite(x) || !std::isfinite(y)) return -1;  // such a seeker matches nothing
            const double r = t_ + 0.01 + 1e-6 * (std::fabs(x) + std::fabs(y));
            const int64_t cx1 = Clamp((x - r - x0_) / cell_, nx_), cx2 = Clamp((x + r - x0_) / cell_, nx_);
            const int64_t cy1 = Clamp((y - r - y0_) / cell_, ny_), cy2 = Clamp((y + r - y0_) / cell_, ny_);
            int32_t best = -1;
            for (int64_t cx = cx1; cx <= cx2; ++cx) {
                for (int64_t cy = cy1; cy <= cy2; ++cy) {
                    const int64_t c = cx * ny_ + cy;
                    for (int32_t k = start_[size_t(c)]; k < start_[size_t(c) + 1]; ++k) {
                        const int32_t i = ids_[size_t(k)];
                        if (best >= 0 && i > best) break;  // ids ascend within a cell
                        if (matches(i)) {
                            best = i;
                            break;
                        }
                    }
                }
            }
            return best;
        }
        for (int32_t i = 0; i < int32_t(nodes_.size()); ++i)
            if (matches(i)) return i;
        return -1;
    }

private:
    bool Usable(size_t i) const {
        return eligible_[i] && std::isfinite(nodes_[i].x) && std::isfinite(nodes_[i].y);
    }
    static int64_t Clamp(double v, int64_t n) {
        if (!(v > 0.0)) return 0;
        if (v >= double(n - 1)) return n - 1;
        return int64_t(v);
    }
    int64_t CellOf(double x, double y) const {
        return Clamp((x - x0_) / cell_, nx_) * ny_ + Clamp((y - y0_) / cell_, ny_);
    }

    const std::vector<TRoadNode>& nodes_;
    const std::vector<char>& eligible_;
    double t_;
    bool linear_;
    bool indexed_ = false;
    bool empty_ = false;  // no eligible node with finite coordinates
    double cell_ = 1.0, x0_ = 0.0, y0_ = 0.0;
    int64_t nx_ = 0, ny_ = 0;
    std::vector<int32_t> start_;
    std::vector<int32_t> ids_;
};

// Pairs seekers of both sides: first side a's seekers against b's eligible nodes, then
// b's seekers still without a partner against a's.
void MatchNodes(const std::vector<TRoadNode>& a, const std::vector<char>& seekA,
                const std::vector<char>& eligibleA, const std::vector<TRoadNode>& b,
                const std::vector<char>& seekB, const std::vector<char>& eligibleB, double tolerance,
                bool linear, std::vector<int32_t>& partnerA, std::vector<int32_t>& partnerB) {
    partnerA.assign(a.size(), -1);
    partnerB.assign(b.size(), -1);
    if (!(tolerance > 0.0)) return;
    {
        PartnerFinder inB(b, eligibleB, tolerance, linear);
        for (size_t i = 0; i < a.size(); ++i) {
            if (!seekA[i]) continue;
            const int32_t j = inB.Find(a[i].x, a[i].y, partnerB);
            if (j >= 0) {
                partnerA[i] = j;
                partnerB[size_t(j)] = int32_t(i);
            }
        }
    }
    PartnerFinder inA(a, eligibleA, tolerance, linear);
    for (size_t j = 0; j < b.size(); ++j) {
        if (!seekB[j] || partnerB[j] >= 0) continue;
        const int32_t i = inA.Find(b[j].x, b[j].y, partnerA);
        if (i >= 0) {
            partnerB[j] = i;
            partnerA[size_t(i)] = int32_t(j);
        }
    }
}

}  // namespace

TRoadSubGraph TRoadGraph::Combine(TRoadSubGraph& a, TRoadSubGraph& b, const std::vector<int32_t>& partnerA,
                                  const std::vector<int32_t>& partnerB) const {
    const int32_t n1 = a.nodeCount;
    TRoadSubGraph out;
    out.crossCodes = a.crossCodes;
    out.mergeTolerance = a.mergeTolerance;
    out.linearSearch = a.linearSearch;
    out.nodes.reserve(a.nodes.size() + b.nodes.size());
    out.edges.reserve(a.edges.size() + b.edges.size());
    out.crosses.reserve(a.crosses.size() + b.crosses.size());

    // Appends a copy of edge e of graph g with new ends, its crossing records after it.
    auto copyEdge = [&](const TRoadSubGraph& g, const TRoadEdge& e, int32_t from, int32_t to) {
        TRoadEdge c = e;
        c.from = from;
        c.to = to;
        c.crosses = e.crossCount > 0 ? int64_t(out.crosses.size()) : -1;
        for (int32_t k = 0; k < e.crossCount; ++k) out.crosses.push_back(g.crosses[size_t(e.crosses + k)]);
        out.edges.push_back(c);
    };
    std::vector<size_t> repointed;  // combined edges whose ends moved to a partner
    // The nodes of b that are carried over follow a's in order: each gets its index in the
    // combined graph as id at once (the same ids a renumbering of "id + n1" would give).
    std::vector<int32_t> carried(b.nodes.size(), -1);
    {
        int32_t next = n1;
        for (size_t j = 0; j < b.nodes.size(); ++j)
            if (partnerB[j] < 0) carried[j] = next++;
    }

    // A combination of large graphs takes seconds; a build asked to stop (its window
    // closing waits for it) gives it up, and what is returned then is no graph to use.
    auto stopping = [this](int32_t i) {
        return i % 1024 == 0 && stopRequested.load(std::memory_order_relaxed);
    };
    for (int32_t i = 0; i < n1; ++i) {
        if (stopping(i)) return TRoadSubGraph();
        TRoadNode node = a.nodes[size_t(i)];
        const int64_t first = int64_t(out.edges.size());
        for (int32_t k = 0; k < node.edgeCount; ++k) {
            const TRoadEdge& e = a.edges[size_t(node.edges + k)];
            copyEdge(a, e, e.from, e.to);
        }
        const int32_t p = partnerA[size_t(i)];
        if (p >= 0) {
            const TRoadNode& partner = b.nodes[size_t(p)];
            for (int32_t k = 0; k < partner.edgeCount; ++k) {
                const TRoadEdge& e = b.edges[size_t(partner.edges + k)];
                const int32_t q = partnerB[size_t(e.to)];
                if (q < 0) {
                    repointed.push_back(out.edges.size());
                    copyEdge(b, e, node.id, carried[size_t(e.to)]);
                    continue;
                }
                // Both ends have partners: the road is normally doubled in a and taken
                // from there. When a has no edge between the partners (the road touched
                // only b's tile, its ends belong to roads of both), it is kept from b;
                // the partner q does the same from its side, so the twin follows.
                const int32_t target = a.nodes[size_t(q)].id;
                bool present = false;
                for (int64_t m = first; m < int64_t(out.edges.size()) && !present; ++m)
                    present = out.edges[size_t(m)].to == target;
                if (present || target == node.id) continue;
                repointed.push_back(out.edges.size());
                copyEdge(b, e, node.id, target);
            }
        }
        node.edgeCount = int32_t(int64_t(out.edges.size()) - first);
        node.edges = node.edgeCount > 0 ? first : -1;
        out.nodes.push_back(node);
    }
    for (int32_t j = 0; j < b.nodeCount; ++j) {
        if (stopping(j)) return TRoadSubGraph();
        if (partnerB[size_t(j)] >= 0) continue;
        TRoadNode node = b.nodes[size_t(j)];
        node.id = carried[size_t(j)];
        const int64_t first = int64_t(out.edges.size());
        for (int32_t k = 0; k < node.edgeCount; ++k) {
            const TRoadEdge& e = b.edges[size_t(node.edges + k)];
            const int32_t p = partnerB[size_t(e.to)];
            if (p >= 0) repointed.push_back(out.edges.size());
            copyEdge(b, e, node.id, p >= 0 ? a.nodes[size_t(p)].id : carried[size_t(e.to)]);
        }
        node.edgeCount = int32_t(int64_t(out.edges.size()) - first);
        node.edges = node.edgeCount > 0 ? first : -1;
        out.nodes.push_back(node);
    }
    out.nodeCount = int32_t(out.nodes.size());
    out.edgeCount = int32_t(out.edges.size());
    out.crossCount = int32_t(out.crosses.size());

    // An edge moved onto a partner keeps the straight distance between its two nodes
    // (partners may lie up to the tolerance apart); its twin gets the same value.
    for (size_t k : repointed) {
        TRoadEdge& e = out.edges[k];
        const TRoadNode& f = out.nodes[size_t(e.from)];
        const TRoadNode& t = out.nodes[size_t(e.to)];
        e.length = std::hypot(t.x - f.x, t.y - f.y);
    }

    out.rects = a.rects;
    out.rects.insert(out.rects.end(), b.rects.begin(), b.rects.end());
    return out;
}

TRoadSubGraph TRoadGraph::JoinTiles(TRoadSubGraph a, TRoadSubGraph b) const {
    const double t = double(mergeTolerance);
    std::vector<char> borderA(a.nodes.size()), borderB(b.nodes.size());
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const TRoadNode& n = a.nodes[i];
        borderA[i] = InsideAny(b.rects, n.x, n.y) || !InsideAny(a.rects, n.x, n.y);
    }
    for (size_t j = 0; j < b.nodes.size(); ++j) {
        const TRoadNode& n = b.nodes[j];
        borderB[j] = InsideAny(a.rects, n.x, n.y) || !InsideAny(b.rects, n.x, n.y);
    }
    const std::vector<char> allA(a.nodes.size(), 1), allB(b.nodes.size(), 1);
    std::vector<int32_t> partnerA, partnerB;
    MatchNodes(a.nodes, borderA, allA, b.nodes, borderB, allB, t, linearSearch || a.linearSearch, partnerA,
               partnerB);
    return Combine(a, b, partnerA, partnerB);
}

TRoadSubGraph TRoadGraph::JoinSheetTiles(std::vector<TRoadSubGraph> tiles) const {
    TRoadSubGraph sheet;
    if (tiles.empty()) return sheet;
    sheet = std::move(tiles[0]);
    for (size_t k = 1; k < tiles.size(); ++k) {
        if (stopRequested.load(std::memory_order_relaxed)) break;
        sheet = JoinTiles(std::move(sheet), std::move(tiles[k]));
        sheet.Renumber();
    }
    if (!sheet.rects.empty()) {
        TRectD bound = sheet.rects[0];
        for (const TRectD& r : sheet.rects) {
            bound.x1 = std::min(bound.x1, r.x1);
            bound.y1 = std::min(bound.y1, r.y1);
            bound.x2 = std::max(bound.x2, r.x2);
            bound.y2 = std::max(bound.y2, r.y2);
        }
        sheet.rects.assign(1, bound);
    }
    sheet.pointLists.clear();
    sheet.objectCodes.clear();
    sheet.Renumber();
    return sheet;
}

std::vector<TRoadSubGraph> TRoadGraph::BuildTiles(const TMap& map, const TRoadCodeList& codes, int mapCount) {
    return BuildTiles(TRoadBuildSource::Take(map, codes, crossCodes), mapCount);
}

std::vector<TRoadSubGraph> TRoadGraph::BuildTiles(const TRoadBuildSource& source, int mapCount) {
    const std::vector<TRectD> rects = MakeTiles(source.bounds, source.sheetRect, kTileCount, kTileGrowPercent);
    std::vector<TRoadSubGraph> tiles(rects.size());
    for (size_t k = 0; k < rects.size(); ++k) {
        tiles[k].rects.assign(1, rects[k]);
        tiles[k].crossCodes = crossCodes;
        tiles[k].mergeTolerance = mergeTolerance;
        tiles[k].linearSearch = linearSearch;
    }

    // Distribution, on this thread: every road object goes whole to every tile it touches.
    int64_t pairs = 0;
    for (const TRoadBuildSource::Item& road : source.roads) {
        if (stopRequested.load(std::memory_order_relaxed)) break;
        const std::vector<double> xy = source.ReadPoints(road);
        const int n = int(xy.size() / 2);
        for (size_t k = 0; k < tiles.size(); ++k) {
            if (!ObjectTouchesRect(rects[k], xy.data(), n)) continue;
            tiles[k].AddObjectPoints(road.code, xy);
            ++pairs;
        }
    }
    // Crossing objects are read here once, so the team below never reads the files.
    const std::vector<TCrossingSource> sources = source.ReadCrossingSources();
    const double step = pairs > 0 && mapCount > 0 ? 100.0 / mapCount / double(pairs) : 0.0;

    const int tileCount = int(tiles.size());
#pragma omp parallel for schedule(static)
    for (int k = 0; k < tileCount; ++k) {
        TRoadSubGraph& tile = tiles[size_t(k)];
        tile.Begin();
        for (int i = 0; i < int(tile.pointLists.size()); ++i) {
            if (stopRequested.load(std::memory_order_relaxed)) break;
            tile.AddObject(i);
            // One atomic addition, no critical section: libomp's own crashes under
            // ThreadSanitizer, which a run of the build's tests needs.
            progress.fetch_add(step, std::memory_order_relaxed);
        }
        tile.Finish(sources);
        tile.Renumber();
        std::vector<std::vector<double>>().swap(tile.pointLists);
    }
    return tiles;
}

TRoadSubGraph TRoadGraph::MergeSheets(std::vector<TRoadSubGraph> sheets) const {
    int64_t nodeSum = 0;
    for (const TRoadSubGraph& s : sheets) nodeSum += s.nodeCount;
    if (sheets.empty() || nodeSum == 0) {
        TRoadSubGraph none;
        for (const TRoadSubGraph& s : sheets) none.rects.insert(none.rects.end(), s.rects.begin(), s.rects.end());
        return none;
    }
    const double t2 = double(int64_t(mergeTolerance) * 2);

    TRoadSubGraph merged = std::move(sheets[0]);
    merged.Renumber();
    std::vector<TRectD> rects = merged.rects;
    for (size_t k = 1; k < sheets.size(); ++k) {
        if (beforeSheetMerge) beforeSheetMerge(int(k));
        // A window closing waits for the build: a merge asked to stop does not go on.
        if (stopRequested.load(std::memory_order_relaxed)) break;
        TRoadSubGraph s = std::move(sheets[k]);
        s.Renumber();
        std::vector<char> candR(merged.nodes.size()), candS(s.nodes.size());
        for (size_t i = 0; i < merged.nodes.size(); ++i)
            candR[i] = InsideAny(s.rects, merged.nodes[i].x, merged.nodes[i].y);
        for (size_t j = 0; j < s.nodes.size(); ++j) candS[j] = InsideAny(rects, s.nodes[j].x, s.nodes[j].y);
        std::vector<int32_t> partnerR, partnerS;
        MatchNodes(merged.nodes, candR, candR, s.nodes, candS, candS, t2, linearSearch, partnerR, partnerS);
        std::vector<TRectD> sRects = s.rects;
        merged = Combine(merged, s, partnerR, partnerS);
        rects.insert(rects.end(), sRects.begin(), sRects.end());
        merged.rects = rects;
        merged.Renumber();
    }
    return merged;
}

int TRoadGraph::Build(const std::vector<TMap*>& maps, const TRoadCodeList& codes) {
    return Build(TakeBuildSources(maps, codes, crossCodes));
}

int TRoadGraph::Build(const std::vector<TRoadBuildSource>& sources) { return InstallBuild(MakeGraph(sources)); }

TRoadBuildResult TRoadGraph::MakeGraph(const std::vector<TRoadBuildSource>& sources) {
    TRoadBuildResult result;
    progress.store(0.0, std::memory_order_relaxed);
    if (sources.empty()) return result;

    std::vector<TRoadSubGraph> sheets;
    const int mapCount = int(sources.size());
    for (size_t m = 0; m < sources.size(); ++m) {
        if (beforeSheetRead) beforeSheetRead(int(m));
        if (stopRequested.load(std::memory_order_relaxed)) break;
        sheets.push_back(JoinSheetTiles(BuildTiles(sources[m], mapCount)));
    }
    if (!stopRequested.load(std::memory_order_relaxed)) result.graph = MergeSheets(std::move(sheets));
    // Looked at again: a stop asked for during the merge leaves it unfinished.
    result.stopped = stopRequested.load(std::memory_order_relaxed);
    if (result.stopped) {
        result.graph = TRoadSubGraph();
    } else {
        for (const TRoadBuildSource& source : sources)
            if (!source.fileName.empty()) result.maps.push_back(source.fileName);
    }
    progress.store(101.0, std::memory_order_release);
    return result;
}

int TRoadGraph::InstallBuild(TRoadBuildResult result) {
    lastOk = 0;
    if (!result.Made()) return 0;
    TRoadSubGraph& made = result.graph;
    nodes = std::move(made.nodes);
    edges = std::move(made.edges);
    crosses = std::move(made.crosses);
    nodeCount = int32_t(nodes.size());
    edgeCount = int32_t(edges.size());
    crossCount = int32_t(crosses.size());
    sheetRects = QVector<TRectD>(made.rects.begin(), made.rects.end());
    graphMaps = std::move(result.maps);
    GraphChanged();
    graphReady = 1;
    lastOk = 1;
    return nodeCount;
}

/*
 * Builds a road graph from object polylines, then packs it into flat node, edge and crossing
 * arrays. AddObjectPoints queues the vertices, Begin empties the nodes and build lists, AddObject
 * threads one queued polyline through AddPoint, and Finish packs the result and attaches
 * crossings; Renumber serves a graph whose node ids no longer equal their indices. While building,
 * links live in nodeEdges_, one entry per direction, and Finish releases those lists, so adding
 * points again needs another Begin. Two grids narrow the searches, which fall back to full scans.
 */
#include "route/troadsubgraph.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "model/cobjcontainer.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tvobj.h"
#include "route/roadgeometry.h"

namespace {

// Grid queries are widened a little beyond the tolerance, so that a candidate whose
// computed distance rounds to just inside it is never left out.
double Slack(double v) {
    return 0.01 + 1e-6 * std::fabs(v);
}

// Bound the nearest-segment searches start from: a candidate must be strictly nearer.
constexpr double kVertexSearchStart = 2e8;
constexpr double kCrossingSearchStart = 1e8;

}  // namespace

// Codes shorter than eight bytes are padded with zeros, longer ones are cut.
TRoadCode ObjectCode(const TVObj& object) {
    TRoadCode code{};
    std::memcpy(code.data(), object.Code.data(), std::min<size_t>(object.Code.size(), 8));
    return code;
}

// Takes the second colon-separated field, drops its last character and truncates the rest towards
// zero: "12:40.9;" gives "40.9;", then 40.9, then 40. A missing, unparsable or out-of-range value
// gives 0; the range is tested before the cast because converting a double that does not fit is
// undefined.
int32_t CrossingLimit(const std::string& sem) {
    const std::string item = GetSemItem(sem, "12:");
    if (item.empty()) return 0;
    const QList<QByteArray> parts = QByteArray::fromStdString(item).split(':');
    if (parts.size() < 2 || parts[1].isEmpty()) return 0;
    const QByteArray value = parts[1].left(parts[1].size() - 1);
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    const double whole = std::trunc(v);
    if (whole < double(std::numeric_limits<int32_t>::min()) ||
        whole > double(std::numeric_limits<int32_t>::max()))
        return 0;
    return int32_t(whole);
}

void TRoadSubGraph::AddObjectPoints(const TRoadCode& code, std::vector<double> xy) {
    objectCodes.push_back(code);
    pointTotal += int32_t(xy.size() / 2);
    pointLists.push_back(std::move(xy));
}

void TRoadSubGraph::Begin() {
    nodes.clear();
    nodes.reserve(size_t(std::max(pointTotal, 0)));
    nodeCount = 0;
    nodeEdges_.clear();
    nodeEdges_.reserve(size_t(std::max(pointTotal, 0)));
    marks_.clear();
    marks_.reserve(size_t(std::max(pointTotal, 0)));
    markGeneration_ = 1;
    // Cells are at least four tolerances wide, so a search reaching one tolerance each way touches
    // few of them: with a tolerance of 100 the cell is 400 and the search box about 200.
    const double cell = std::max(4.0 * Tolerance(), 64.0);
    nodeGrid_.Reset(cell);
    segmentGrid_.Reset(cell);
}

void TRoadSubGraph::AddObject(int i) {
    if (i < 0 || size_t(i) >= pointLists.size()) return;
    const std::vector<double>& xy = pointLists[size_t(i)];
    const TRoadCode& code = objectCodes[size_t(i)];
    // Starting from -1 keeps the first vertex from being linked to the previous object. A trailing
    // coordinate without a partner is ignored by the loop bound.
    int32_t prev = -1;
    for (size_t k = 0; k + 1 < xy.size(); k += 2) prev = AddPoint(xy[k], xy[k + 1], prev, code);
}

// Matches within a square of half-width Tolerance(), edges included, and returns the lowest
// matching index rather than the nearest node, or -1. Grid candidates come unsorted, so the
// minimum is tracked to agree with the scan.
int32_t TRoadSubGraph::FindNode(double x, double y) const {
    const double t = Tolerance();
    auto matches = [&](int32_t i) {
        const TRoadNode& n = nodes[size_t(i)];
        return std::fabs(n.x - x) <= t && std::fabs(n.y - y) <= t;
    };
    scratch_.clear();
    if (!linearSearch &&
        nodeGrid_.Query(x - t - Slack(x), y - t - Slack(y), x + t + Slack(x), y + t + Slack(y), scratch_)) {
        int32_t best = -1;
        for (int32_t i : scratch_)
            if ((best < 0 || i < best) && matches(i)) best = i;
        return best;
    }
    for (int32_t i = 0; i < nodeCount; ++i)
        if (matches(i)) return i;
    return -1;
}

// Reports the edge as a node plus a position in that node's list: in nodeEdges_ while building, in
// edges once packed. The grid guarantees candidates only within reach, so callers must check the
// distance against their tolerance before using the result. When nothing is nearer than start,
// node and position are left untouched.
bool TRoadSubGraph::NearestSegment(double x, double y, double start, double reach, bool packed, int32_t* node,
                                   int32_t* position, double* distance) const {
    double best = start;
    bool found = false;
    auto visit = [&](int32_t j) {
        const TRoadNode& a = nodes[size_t(j)];
        const int32_t count = packed ? a.edgeCount : int32_t(nodeEdges_[size_t(j)].size());
        for (int32_t k = 0; k < count; ++k) {
            const TRoadEdge& e = packed ? edges[size_t(a.edges + k)] : nodeEdges_[size_t(j)][size_t(k)];
            const TRoadNode& b = nodes[size_t(e.to)];
            const double d = SegmentDistance(a.x, a.y, b.x, b.y, x, y);
            // Strict comparison lets the first of equally near edges win. Each link is seen from
            // both ends, so the order of visits decides which direction is reported; sorting the
            // grid candidates keeps that order the same as in the scan.
            if (d < best) {
                best = d;
                found = true;
                *node = j;
                *position = k;
            }
        }
    };
    scratch_.clear();
    const double r = reach + Slack(x) + Slack(y);
    if (!linearSearch && segmentGrid_.Query(x - r, y - r, x + r, y + r, scratch_)) {
        SortUnique(scratch_);
        for (int32_t j : scratch_) visit(j);
    } else {
        for (int32_t j = 0; j < nodeCount; ++j) visit(j);
    }
    *distance = best;
    return found;
}

// Returns the index of the node standing for the point, reusing one within tolerance or creating
// one. A new node lying on an existing segment also splits it: with a tolerance of 5, adding
// (50,3) near the segment (0,0)-(100,0) replaces it by two links meeting at (50,3), the node
// keeping its own coordinates.
int32_t TRoadSubGraph::AddPoint(double x, double y, int32_t prev, const TRoadCode& code) {
    const double t = Tolerance();
    int32_t result = FindNode(x, y);
    if (result >= 0) {
        if (result == prev || prev == -1) return result;
        Connect(result, prev, code);
    } else {
        int32_t c = -1, position = -1;
        double d = 0.0;
        const bool found = NearestSegment(x, y, kVertexSearchStart, t, false, &c, &position, &d);
        // The far end is copied out now because the Connect and Disconnect calls below change the
        // list that position refers to. The search also has to precede Connect(result, prev), or
        // the new node's own link would be the nearest.
        const int32_t split = found && d <= t ? nodeEdges_[size_t(c)][size_t(position)].to : -1;

        result = nodeCount;
        TRoadNode node;
        node.id = result;
        node.x = x;
        node.y = y;
        nodes.push_back(node);
        nodeEdges_.emplace_back();
        marks_.push_back(0);
        nodeGrid_.Add(result, x, y, x, y);
        ++nodeCount;

        if (prev >= 0) Connect(result, prev, code);
        if (split >= 0) {
            Disconnect(c, split);
            Connect(result, c, code);
            Connect(result, split, code);
        }
    }

    // A new generation retires the marks of earlier points without clearing marks_. When the
    // counter wraps to 0, old values could match again, so they are wiped and counting restarts at
    // 1, leaving 0 for unmarked nodes.
    if (++markGeneration_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0u);
        markGeneration_ = 1;
    }
    if (prev >= 0) {
        // Both ends lie on the segment at distance zero, so unless marked they would be chosen to
        // split it.
        Mark(prev);
        Mark(result);
        SplitAtNodes(prev, result, code);
    }
    return result;
}

// Adds the link in both directions. A direction that already exists is left alone and keeps its
// first code, so repeated calls create no duplicates.
void TRoadSubGraph::Connect(int32_t a, int32_t b, const TRoadCode& code) {
    bool added = false;
    auto link = [&](int32_t from, int32_t to) {
        std::vector<TRoadEdge>& list = nodeEdges_[size_t(from)];
        const int32_t toId = nodes[size_t(to)].id;
        for (const TRoadEdge& e : list)
            if (e.to == toId) return;
        TRoadEdge e;
        std::memcpy(e.code, code.data(), 8);
        e.from = nodes[size_t(from)].id;
        e.to = toId;
        list.push_back(e);
        added = true;
    };
    link(a, b);
    link(b, a);
    if (added) RegisterSegment(a, b);
}

// Removing a link that is absent does nothing. The ids stay in segmentGrid_, which is harmless
// because NearestSegment reads the current edge lists of each candidate.
void TRoadSubGraph::Disconnect(int32_t a, int32_t b) {
    auto unlink = [&](int32_t from, int32_t to) {
        std::vector<TRoadEdge>& list = nodeEdges_[size_t(from)];
        const int32_t toId = nodes[size_t(to)].id;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->to == toId) {
                list.erase(it);
                return;
            }
        }
    };
    unlink(a, b);
    unlink(b, a);
}

// Both ends are stored under the whole segment's box, so a query near its middle finds it from
// either node.
void TRoadSubGraph::RegisterSegment(int32_t a, int32_t b) {
    const TRoadNode& na = nodes[size_t(a)];
    const TRoadNode& nb = nodes[size_t(b)];
    segmentGrid_.Add(a, na.x, na.y, nb.x, nb.y);
    segmentGrid_.Add(b, na.x, na.y, nb.x, nb.y);
}

// A node closer than T to the segment a-b splits it, and the two parts are split in turn,
// the part towards a first. Only the ends and the nodes that split are marked, so that a
// node passed by while one part is searched may still split the other; each split marks
// one more node, which bounds the work. The pending parts are kept on a stack rather than
// in recursive calls, in the same order.
void TRoadSubGraph::SplitAtNodes(int32_t a, int32_t b, const TRoadCode& code) {
    const double t = Tolerance();
    // Distances are compared strictly with the tolerance, so at zero no node could split anything.
    if (!(t > 0.0)) return;
    std::vector<std::pair<int32_t, int32_t>> pending{{a, b}};
    std::vector<int32_t> candidates;
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        const TRoadNode na = nodes[size_t(from)], nb = nodes[size_t(to)];
        candidates.clear();
        const double rx = t + Slack(na.x) + Slack(nb.x) + 1e-6 * std::fabs(nb.x - na.x);
        const double ry = t + Slack(na.y) + Slack(nb.y) + 1e-6 * std::fabs(nb.y - na.y);
        const bool indexed =
            !linearSearch &&
            nodeGrid_.Query(std::min(na.x, nb.x) - rx, std::min(na.y, nb.y) - ry, std::max(na.x, nb.x) + rx,
                            std::max(na.y, nb.y) + ry, candidates);
        if (indexed) {
            // Ascending order makes the lowest-numbered qualifying node split first, not the one
            // closest to an end. For a segment 3-4 with nodes 1 and 2 both near it, node 1 splits
            // it into 3-1 and 1-4, and node 2 is then tried on 3-1 before 1-4.
            SortUnique(candidates);
        } else {
            candidates.resize(size_t(nodeCount));
            for (int32_t i = 0; i < nodeCount; ++i) candidates[size_t(i)] = i;
        }
        for (int32_t i : candidates) {
            if (Marked(i)) continue;
            const TRoadNode& ni = nodes[size_t(i)];
            if (!(SegmentDistance(na.x, na.y, nb.x, nb.y, ni.x, ni.y) < t)) continue;
            Disconnect(from, to);
            Connect(from, i, code);
            Connect(to, i, code);
            Mark(i);
            // The part at from is pushed last so that it is popped first. The break follows
            // because the segment from-to has just been replaced by its two parts.
            pending.emplace_back(to, i);
            pending.emplace_back(from, i);
            break;
        }
    }
}

// Packs in two passes, edges first and crossings second, because AttachCrossing addresses edges by
// their packed index. It needs segmentGrid_ too, so the grids are reset only at the end.
void TRoadSubGraph::Finish(const std::vector<TCrossingSource>& sources) {
    size_t total = 0;
    for (int32_t i = 0; i < nodeCount; ++i) {
        const TRoadNode& a = nodes[size_t(i)];
        for (TRoadEdge& e : nodeEdges_[size_t(i)]) {
            const TRoadNode& b = nodes[size_t(e.to)];
            e.length = std::hypot(b.x - a.x, b.y - a.y);
            e.crossCount = 0;
            e.crosses = -1;
        }
        total += nodeEdges_[size_t(i)].size();
    }
    edges.clear();
    edges.reserve(total);
    for (int32_t i = 0; i < nodeCount; ++i) {
        TRoadNode& n = nodes[size_t(i)];
        std::vector<TRoadEdge>& list = nodeEdges_[size_t(i)];
        n.fixed = 0;
        n.edgeCount = int32_t(list.size());
        // Each node's edges form one contiguous run: lists of 2, 0 and 3 edges give starts 0, -1
        // and 2.
        n.edges = list.empty() ? -1 : int64_t(edges.size());
        edges.insert(edges.end(), list.begin(), list.end());
    }
    edgeCount = int32_t(edges.size());
    std::vector<std::vector<TRoadEdge>>().swap(nodeEdges_);

    edgeCrosses_.assign(edges.size(), {});
    if (Tolerance() > 0.0) {
        for (const TCrossingSource& s : sources)
            if (crossCodes.Match(s.code.data(), 8) != 0) AttachCrossing(s);
    }
    crosses.clear();
    for (size_t k = 0; k < edges.size(); ++k) {
        TRoadEdge& e = edges[k];
        const std::vector<TRoadCross>& list = edgeCrosses_[k];
        e.crossCount = int32_t(list.size());
        e.crosses = list.empty() ? -1 : int64_t(crosses.size());
        crosses.insert(crosses.end(), list.begin(), list.end());
    }
    crossCount = int32_t(crosses.size());
    std::vector<std::vector<TRoadCross>>().swap(edgeCrosses_);
    std::vector<uint32_t>().swap(marks_);
    nodeGrid_.Reset(64.0);
    segmentGrid_.Reset(64.0);
}

// Finds the nearest edge by the object's first point and accepts it only when strictly closer than
// the tolerance; the stored position is the object's centre instead. The crossing is recorded on
// the edge and on its reverse, so travel in either direction meets it.
void TRoadSubGraph::AttachCrossing(const TCrossingSource& object) {
    if (!object.hasPoint) return;
    const double t = Tolerance();
    int32_t j = -1, position = -1;
    double d = 0.0;
    if (!NearestSegment(object.firstX, object.firstY, kCrossingSearchStart, t, true, &j, &position, &d) ||
        !(d < t))
        return;
    const int64_t edge = nodes[size_t(j)].edges + position;
    AddCrossing(int32_t(edge), object);
    const TRoadNode& other = nodes[size_t(edges[size_t(edge)].to)];
    for (int32_t k = 0; k < other.edgeCount; ++k) {
        const int64_t twin = other.edges + k;
        // Ids still equal indices at this stage, so the reverse edge can be recognised by
        // comparing its end with the node's id.
        if (edges[size_t(twin)].to == nodes[size_t(j)].id) {
            AddCrossing(int32_t(twin), object);
            break;
        }
    }
}

void TRoadSubGraph::AddCrossing(int32_t edge, const TCrossingSource& object) {
    if (edge < 0 || size_t(edge) >= edgeCrosses_.size()) return;
    TRoadCross c;
    std::memcpy(c.code, object.code.data(), 8);
    c.limit = object.limit;
    c.x = object.centreX;
    c.y = object.centreY;
    edgeCrosses_[size_t(edge)].push_back(c);
}

// Makes ids equal to array positions and rewrites edge ends to match. Nodes with ids 4, 7, 2
// become 0, 1, 2, so an edge from 7 to 4 becomes 1 to 0; an end whose id belongs to no node
// becomes -1.
void TRoadSubGraph::Renumber() {
    bool identity = true;
    for (int32_t i = 0; i < nodeCount && identity; ++i) identity = nodes[size_t(i)].id == i;
    if (identity) return;  // edge ends already are indices
    int32_t maxId = -1;
    for (const TRoadNode& n : nodes) maxId = std::max(maxId, n.id);
    std::vector<int32_t> index(size_t(maxId + 1), -1);
    for (int32_t i = 0; i < nodeCount; ++i) {
        // The old id must enter the table before the next line overwrites it. Negative ids get no
        // entry.
        if (nodes[size_t(i)].id >= 0) index[size_t(nodes[size_t(i)].id)] = i;
        nodes[size_t(i)].id = i;
    }
    auto map = [&](int32_t id) { return id >= 0 && id <= maxId ? index[size_t(id)] : -1; };
    for (TRoadEdge& e : edges) {
        e.from = map(e.from);
        e.to = map(e.to);
    }
}

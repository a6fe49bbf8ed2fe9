/*
 * Holds the shared road graph with the search copy, junctions, path and marks kept beside it, and
 * moves the graph to and from its binary file. Writing streams the three arrays through a small
 * buffer into a replacement file. Reading checks counts and sums while filling local arrays, and
 * swaps them in only when everything agrees. Replacing or clearing the graph goes through
 * GraphChanged, which advances the version and invalidates the kept results. The clearing methods
 * swap with empty vectors, because clear() alone would keep the memory allocated.
 */
#include "route/troadgraph.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "model/bytecodec.h"
#include "model/replacedfile.h"

namespace {

constexpr char kGrfVersion[4] = {'0', '1', '0', '0'};

// Buffers the file's bytes and hands them to the device in large pieces; remembers a
// short write.
class GrfWriter {
public:
    explicit GrfWriter(QIODevice& device) : device_(device) { buffer_.reserve(kChunk); }

    // Returns n zeroed bytes for the caller to fill. The pointer holds only until the next Take or
    // Flush, which may empty the buffer and reuse it.
    unsigned char* Take(size_t n) {
        if (buffer_.size() + n > kChunk) Flush();
        const size_t at = buffer_.size();
        buffer_.resize(at + n);
        return buffer_.data() + at;
    }
    void Int32(int32_t v) { bytecodec::PutI32(Take(4), v); }
    bool Flush() {
        // After one failed write nothing more reaches the device, yet the buffer is still emptied,
        // so callers may go on and test only the last Flush.
        if (ok_ && !buffer_.empty()) {
            const qint64 n = qint64(buffer_.size());
            ok_ = device_.write(reinterpret_cast<const char*>(buffer_.data()), n) == n;
        }
        buffer_.clear();
        return ok_;
    }

private:
    static constexpr size_t kChunk = 1 << 16;
    QIODevice& device_;
    std::vector<unsigned char> buffer_;
    bool ok_ = true;
};

}  // namespace

TRoadGraph::TRoadGraph() = default;

TRoadGraph& TRoadGraph::Instance() {
    static TRoadGraph graph;
    return graph;
}

void TRoadGraph::ClearGraph() {
    std::vector<TRoadNode>().swap(nodes);
    std::vector<TRoadEdge>().swap(edges);
    std::vector<TRoadCross>().swap(crosses);
    nodeCount = edgeCount = crossCount = 0;
    graphReady = 0;
    graphMaps.clear();
    GraphChanged();
}

namespace {

// Maps are told by the file itself: a name may come with another spelling of the same
// path.
QSet<QString> MapFileSet(const std::vector<std::string>& names) {
    QSet<QString> files;
    for (const std::string& name : names) {
        const QString text = QFile::decodeName(QByteArray::fromStdString(name));
        // canonicalFilePath is empty for a file that does not exist; the name as given then stands
        // for it.
        const QString canonical = QFileInfo(text).canonicalFilePath();
        files.insert(canonical.isEmpty() ? text : canonical);
    }
    return files;
}

}  // namespace

bool AnyMapAmong(const std::vector<std::string>& owners, const std::vector<std::string>& files) {
    // Marks that name no map count as belonging to every map, so DropMarksOfMapsNotAmong keeps
    // them.
    if (owners.empty()) return true;
    return MapFileSet(owners).intersects(MapFileSet(files));
}

bool SameMapFiles(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Compared as sets: order and repeated names do not matter, and two empty lists are equal.
    return MapFileSet(a) == MapFileSet(b);
}

const TRoadEnds* TRoadGraph::EndsOf(const std::vector<std::string>& maps) const {
    for (const TRoadEnds& ends : routeEnds)
        if (SameMapFiles(ends.maps, maps)) return &ends;
    return nullptr;
}

TRoadEnds& TRoadGraph::EndsFor(const std::vector<std::string>& maps) {
    for (TRoadEnds& ends : routeEnds)
        if (SameMapFiles(ends.maps, maps)) return ends;
    routeEnds.push_back({maps});
    return routeEnds.back();
}

// The result tells only whether obstacles were dropped; route ends may have gone even when it is
// false.
bool TRoadGraph::DropMarksOfMapsNotAmong(const std::vector<std::string>& files) {
    std::erase_if(routeEnds, [&files](const TRoadEnds& ends) { return !AnyMapAmong(ends.maps, files); });
    const qsizetype before = obstacles.size();
    obstacles.removeIf([&files](const TRoadObstacle& o) { return !AnyMapAmong(o.maps, files); });
    return obstacles.size() != before;
}

void TRoadGraph::GraphChanged() {
    ++graphVersion_;
    kept_.valid = false;
    keptObstacles_.valid = false;
}

// Addresses and sizes reveal an array that was replaced or resized. An element edited in place
// changes neither, so such an edit shows in the stamp only after GraphChanged has advanced the
// version.
TRoadGraph::GraphStamp TRoadGraph::Stamp() const {
    GraphStamp s;
    s.version = graphVersion_;
    s.nodes = nodes.data();
    s.edges = edges.data();
    s.crosses = crosses.data();
    s.nodeSize = nodes.size();
    s.edgeSize = edges.size();
    s.crossSize = crosses.size();
    s.nodeCount = nodeCount;
    return s;
}

void TRoadGraph::ClearSearchCopy() {
    std::vector<TRoadNode>().swap(searchNodes);
    searchEdges.Release();
    searchNodeCount = 0;
    kept_.valid = false;
    // The nearest lookup is emptied with the nodes it serves, and nearestTried is reset with it.
    kept_.nearest.Clear();
    kept_.nearestTried = false;
    ForgetJunctionBase();
}

void TRoadGraph::ClearJunctions() {
    std::vector<TRoadNode>().swap(junctions);
    junctionEdges.Release();
    std::vector<int32_t>().swap(junctionChains);
    junctionCount = 0;
    ForgetJunctionBase();
}

void TRoadGraph::ClearPath() {
    std::vector<double>().swap(pathX);
    std::vector<double>().swap(pathY);
    std::vector<double>().swap(pathCrossX);
    std::vector<double>().swap(pathCrossY);
    pathPointCount = 0;
    pathCrossCount = 0;
    pathReady = 0;
    pathMaps.clear();
}

// The layout is the version, then each array as a count followed by its records. Two nodes and one
// edge without crossings take 4 + (4 + 112) + (4 + 80) + 4 = 208 bytes. The counts come from the
// vectors, not from nodeCount and its fellows, and the per-node and per-edge counts must add up to
// them or ReadGrf refuses the file.
int TRoadGraph::WriteGrf(QIODevice& device) const {
    GrfWriter w(device);
    std::memcpy(w.Take(4), kGrfVersion, 4);
    w.Int32(int32_t(nodes.size()));
    for (const TRoadNode& n : nodes) EncodeRoadNode(n, w.Take(kRoadNodeSize));
    w.Int32(int32_t(edges.size()));
    for (const TRoadEdge& e : edges) EncodeRoadEdge(e, w.Take(kRoadEdgeSize));
    w.Int32(int32_t(crosses.size()));
    for (const TRoadCross& c : crosses) EncodeRoadCross(c, w.Take(kRoadCrossSize));
    return w.Flush() ? 1 : 0;
}

int TRoadGraph::WriteGrf(const std::string& fileName, QString* reason) const {
    // Written beside the file through the program's writer of single files, which checks
    // every write, the flush and the close before the new file takes the name.
    TReplacedFile file(QString::fromUtf8(fileName.data(), qsizetype(fileName.size())));
    FILE* stream = file.Open();
    bool ok = stream != nullptr;
    if (ok) {
        // The QFile only borrows the stream: DontCloseHandle leaves closing to the replacement
        // writer, and this block ends the QFile's life before Commit. It is unbuffered because
        // GrfWriter already gathers the bytes.
        QFile device;
        ok = device.open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle) &&
             WriteGrf(device) == 1;
    }
    if (ok) ok = file.Commit();
    if (!ok) {
        // The reason is taken before Discard; a generic input/output error stands in when the
        // writer recorded none, as after a short write.
        if (reason) *reason = file.Reason().isEmpty() ? SystemErrorText(EIO) : file.Reason();
        file.Discard();
    }
    return ok ? 1 : 0;
}

int TRoadGraph::ReadGrf(const std::string& fileName) {
    QFile file(QString::fromUtf8(fileName.data(), qsizetype(fileName.size())));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const qint64 size = file.size();
    if (size <= 0) return 0;
    // The mapping lasts as long as the local file object, so parsing copies all it needs before
    // returning. Where mapping fails, the whole file is read instead.
    if (uchar* mapped = file.map(0, size)) return ReadGrf(mapped, size);
    const QByteArray bytes = file.readAll();
    if (qint64(bytes.size()) != size) return 0;
    return ReadGrf(reinterpret_cast<const unsigned char*>(bytes.constData()), size);
}

// Returns 0 for damaged or inconsistent data, 1 for another version mark and 2 once loaded. With 0
// or 1 the present graph is left untouched.
int TRoadGraph::ReadGrf(const unsigned char* data, int64_t size) {
    using bytecodec::GetI32;
    if (data == nullptr || size < 4) return 0;
    if (std::memcmp(data, kGrfVersion, 4) != 0) return 1;

    // The three counts and the size they imply are checked before anything is allocated.
    int64_t at = 4;
    auto count = [&](int recordSize, int32_t* n) {
        if (size - at < 4) return false;
        *n = GetI32(data + at);
        at += 4;
        // Dividing the remaining bytes tells how many whole records fit: with 100 bytes left and
        // 56-byte nodes one fits, so a count of 2 is refused.
        if (*n < 0 || (size - at) / recordSize < *n) return false;
        at += int64_t(*n) * recordSize;
        return true;
    };
    int32_t n = 0, e = 0, k = 0;
    if (!count(kRoadNodeSize, &n)) return 0;
    const int64_t nodeAt = at - int64_t(n) * kRoadNodeSize;
    if (!count(kRoadEdgeSize, &e)) return 0;
    const int64_t edgeAt = at - int64_t(e) * kRoadEdgeSize;
    if (!count(kRoadCrossSize, &k)) return 0;
    const int64_t crossAt = at - int64_t(k) * kRoadCrossSize;
    // Bytes left over after the last record also make the file invalid.
    if (at != size) return 0;

    std::vector<TRoadNode> newNodes(static_cast<size_t>(n));
    int64_t edgeSum = 0;
    for (int32_t i = 0; i < n; ++i) {
        TRoadNode& node = newNodes[size_t(i)];
        node = DecodeRoadNode(data + nodeAt + int64_t(i) * kRoadNodeSize);
        if (node.edgeCount < 0) return 0;
        // Edges lie grouped by node in node order, so a running sum gives each first index: counts
        // 2, 0, 3 give 0, -1, 2.
        node.edges = node.edgeCount > 0 ? edgeSum : -1;
        edgeSum += node.edgeCount;
    }
    // As no count is negative, a sum equal to e also proves that every node's range lies within
    // the edge array.
    if (edgeSum != e) return 0;

    std::vector<TRoadEdge> newEdges(static_cast<size_t>(e));
    int64_t crossSum = 0;
    for (int32_t i = 0; i < e; ++i) {
        TRoadEdge& edge = newEdges[size_t(i)];
        edge = DecodeRoadEdge(data + edgeAt + int64_t(i) * kRoadEdgeSize);
        // The search follows the ends as indices: they must lie in the node array.
        if (edge.crossCount < 0 || edge.from < 0 || edge.from >= n || edge.to < 0 || edge.to >= n) return 0;
        // Crossing records are grouped by edge in the same way, and the sum check below bounds
        // their ranges.
        edge.crosses = edge.crossCount > 0 ? crossSum : -1;
        crossSum += edge.crossCount;
    }
    if (crossSum != k) return 0;

    std::vector<TRoadCross> newCrosses(static_cast<size_t>(k));
    for (int32_t i = 0; i < k; ++i)
        newCrosses[size_t(i)] = DecodeRoadCross(data + crossAt + int64_t(i) * kRoadCrossSize);

    // Reached only after every check has passed. It also invalidates the kept results before the
    // new arrays move in.
    ClearGraph();
    nodes = std::move(newNodes);
    edges = std::move(newEdges);
    crosses = std::move(newCrosses);
    nodeCount = n;
    edgeCount = e;
    crossCount = k;
    graphReady = 1;
    // The file names no map; whoever loads it over a map says which.
    graphMaps.clear();
    return 2;
}

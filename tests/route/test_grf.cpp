// The road-graph records and the ".grf" file: layout, writer, reader, damaged files,
// failed saves.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/filesizelimit.h"
#include "model/bytecodec.h"
#include "route/troadgraph.h"

namespace test_grf_cases {

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the road-graph file against one small graph that is built twice: as records by
// FillSmallGraph and as raw bytes by SmallGraphFile. WrittenBytes turns a graph into bytes, so
// writing, reading back and keeping a graph after a refusal all come down to comparing with that
// image. ReadGrf answers 2 for a loaded file, 1 for another version and 0 for a missing or damaged
// one; WriteGrf answers 1 or 0. The counts in the records drive the reader, which rebuilds the
// in-memory indices from them. A change of the layout therefore has to be made in the byte image
// as well.
void SetCode(char* dst, const char* code) { std::memcpy(dst, code, std::strlen(code) < 8 ? std::strlen(code) + 1 : 8); }

// Three nodes 0 (0, 0), 1 (30, 40), 2 (30, 100); the roads 0-1 and 1-2; a bridge on 0-1.
void FillSmallGraph(TRoadGraph& g) {
    g.ClearGraph();
    const double xy[3][2] = {{0.0, 0.0}, {30.0, 40.0}, {30.0, 100.0}};
    const int counts[3] = {1, 2, 1};
    // Each road is stored twice, once per direction, and the edges are grouped by their starting
    // node: node 0 owns edge 0, node 1 owns edges 1 and 2, node 2 owns edge 3.
    const int targets[4] = {1, 0, 2, 1};
    // The lengths fit the coordinates: from (0, 0) to (30, 40) is 50, from there to (30, 100) is
    // 60.
    const double lengths[4] = {50.0, 50.0, 60.0, 60.0};
    int64_t e = 0;
    for (int i = 0; i < 3; ++i) {
        TRoadNode n;
        n.id = i;
        n.edgeCount = counts[i];
        // Index of the node's first edge, a running sum of the counts before it: 0, 1, 3.
        n.edges = e;
        n.x = xy[i][0];
        n.y = xy[i][1];
        g.nodes.push_back(n);
        e += counts[i];
    }
    const int from[4] = {0, 1, 1, 2};
    for (int k = 0; k < 4; ++k) {
        TRoadEdge edge;
        // An eight-character code fills the field and leaves no room for a terminator, while 613
        // is copied with one. Codes must therefore be compared as eight bytes, not as C strings.
        SetCode(edge.code, k < 2 ? "61210000" : "613");
        edge.from = from[k];
        edge.to = targets[k];
        edge.length = lengths[k];
        edge.crossCount = k < 2 ? 1 : 0;
        // The bridge has one crossing record per direction, so edge 0 owns record 0 and edge 1
        // owns record 1; -1 means none.
        edge.crosses = k < 2 ? k : -1;
        g.edges.push_back(edge);
    }
    for (int k = 0; k < 2; ++k) {
        TRoadCross c;
        SetCode(c.code, "45200000");
        c.limit = 12;
        c.x = 15.0;
        c.y = 20.0;
        g.crosses.push_back(c);
    }
    // The counts are kept beside the vectors and pushing records does not change them, so they are
    // set by hand. graphReady stays 0 after ClearGraph; tests that need a ready graph set it
    // themselves.
    g.nodeCount = 3;
    g.edgeCount = 4;
    g.crossCount = 2;
}

// The expected file, put together from the record tables field by field.
Bytes SmallGraphFile() {
    using namespace bytecodec;
    // The 16 bytes are the version and three counts of four bytes each; with the records this
    // makes 16 + 168 + 320 + 224 = 728. Bytes not set below stay zero, and the writer must produce
    // those zeros too.
    Bytes b(16 + 3 * 56 + 4 * 80 + 2 * 112, 0);
    unsigned char* p = b.data();
    std::memcpy(p, "0100", 4);
    PutI32(p + 4, 3);
    const double xy[3][2] = {{0.0, 0.0}, {30.0, 40.0}, {30.0, 100.0}};
    const int counts[3] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        // The eight bytes at offset 16 stay zero: the in-memory index of the first edge is not
        // stored.
        unsigned char* n = p + 8 + 56 * i;
        PutI32(n + 0, i);
        PutI32(n + 8, counts[i]);
        PutF64(n + 24, xy[i][0]);
        PutF64(n + 32, xy[i][1]);
    }
    unsigned char* e0 = p + 8 + 3 * 56;
    PutI32(e0, 4);
    const int from[4] = {0, 1, 1, 2}, to[4] = {1, 0, 2, 1};
    const double lengths[4] = {50.0, 50.0, 60.0, 60.0};
    for (int k = 0; k < 4; ++k) {
        unsigned char* e = e0 + 4 + 80 * k;
        // Both literals supply all eight bytes, so the copy does not run past the short code.
        std::memcpy(e, k < 2 ? "61210000" : "613\0\0\0\0\0", 8);
        PutI32(e + 12, from[k]);
        PutI32(e + 16, to[k]);
        PutI32(e + 24, k < 2 ? 1 : 0);
        PutF64(e + 56, lengths[k]);
    }
    unsigned char* c0 = e0 + 4 + 4 * 80;
    PutI32(c0, 2);
    for (int k = 0; k < 2; ++k) {
        unsigned char* c = c0 + 4 + 112 * k;
        std::memcpy(c, "45200000", 8);
        PutI32(c + 8, 12);
        PutF64(c + 16, 15.0);
        PutF64(c + 24, 20.0);
    }
    return b;
}

Bytes WrittenBytes(const TRoadGraph& g) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT, because a fatal assertion cannot return from a function with a
    // result.
    EXPECT_EQ(g.WriteGrf(buffer), 1);
    const QByteArray& a = buffer.data();
    return Bytes(a.begin(), a.end());
}

std::string Hex(const Bytes& b, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n && i < b.size(); ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

std::string Utf8(const QString& s) { return s.toStdString(); }

TEST(RoadGraphFile, RecordCodecsFollowTheTables) {
    TRoadNode n;
    n.id = 7;
    n.fixed = 1;
    n.edgeCount = 3;
    n.edges = 12345;  // an index in memory; never in the file
    n.x = 1.5;
    n.y = -2.25;
    n.dist = 9.0;
    n.predEdge = -1;
    n.predNode = 4;
    unsigned char buf[kRoadNodeSize];
    // The filler makes any byte the encoder skips visible; without it, the zero checks at offsets
    // 12 and 16 could pass by chance.
    std::memset(buf, 0xAA, sizeof(buf));
    EncodeRoadNode(n, buf);
    using namespace bytecodec;
    EXPECT_EQ(GetI32(buf + 0), 7);
    EXPECT_EQ(GetI32(buf + 4), 1);
    EXPECT_EQ(GetI32(buf + 8), 3);
    EXPECT_EQ(GetI32(buf + 12), 0);
    EXPECT_EQ(GetU64(buf + 16), 0u);
    EXPECT_EQ(GetF64(buf + 24), 1.5);
    EXPECT_EQ(GetF64(buf + 32), -2.25);
    EXPECT_EQ(GetF64(buf + 40), 9.0);
    EXPECT_EQ(GetI32(buf + 48), -1);
    EXPECT_EQ(GetI32(buf + 52), 4);
    const TRoadNode back = DecodeRoadNode(buf);
    // The stored index is zero, which would be a valid edge, so decoding sets -1 until the reader
    // works out the real one.
    EXPECT_EQ(back.edges, -1);
    EXPECT_EQ(back.predNode, 4);

    TRoadEdge e;
    SetCode(e.code, "61210000");
    e.from = 1;
    e.to = 2;
    e.blocked = 1;
    e.crossCount = 2;
    e.crosses = 99;
    e.chain = 5;
    e.length = 42.0;
    e.weight = 3.0;
    unsigned char eb[kRoadEdgeSize];
    EncodeRoadEdge(e, eb);
    EXPECT_EQ(std::memcmp(eb, "61210000", 8), 0);
    EXPECT_EQ(GetI32(eb + 12), 1);
    EXPECT_EQ(GetI32(eb + 16), 2);
    EXPECT_EQ(GetI32(eb + 20), 1);
    EXPECT_EQ(GetI32(eb + 24), 2);
    // The crossing index 99 and the chain 5 are in-memory values as well, and both are written as
    // zero.
    EXPECT_EQ(GetU64(eb + 32), 0u);
    EXPECT_EQ(GetU64(eb + 48), 0u);
    EXPECT_EQ(GetF64(eb + 56), 42.0);
    EXPECT_EQ(GetF64(eb + 72), 3.0);

    TRoadCross c;
    SetCode(c.code, "45200000");
    c.limit = 60;
    c.x = 10.0;
    c.y = 20.0;
    unsigned char cb[kRoadCrossSize];
    EncodeRoadCross(c, cb);
    EXPECT_EQ(GetI32(cb + 8), 60);
    EXPECT_EQ(GetF64(cb + 16), 10.0);
    EXPECT_EQ(GetF64(cb + 24), 20.0);
    for (int i = 32; i < kRoadCrossSize; ++i) EXPECT_EQ(cb[i], 0) << i;
}

TEST(RoadGraphFile, WritesTheHandBuiltGraph) {
    auto g = std::make_unique<TRoadGraph>();
    FillSmallGraph(*g);
    const Bytes written = WrittenBytes(*g);
    const Bytes expected = SmallGraphFile();
    ASSERT_EQ(written.size(), 728u);
    // The first eight digits are the text 0100, the next eight the node count 3 with its low byte
    // first. Then node 0 begins: id 0, fixed 0, edge count 1 and four zero bytes.
    EXPECT_EQ(Hex(written, 24), "303130300300000000000000000000000100000000000000");
    EXPECT_TRUE(written == expected);
}

TEST(RoadGraphFile, ReadsBackFieldByFieldWithIndices) {
    QTemporaryDir dir;
    const std::string path = Utf8(dir.filePath("graph.grf"));
    auto g = std::make_unique<TRoadGraph>();
    FillSmallGraph(*g);
    ASSERT_EQ(g->WriteGrf(path), 1);

    auto r = std::make_unique<TRoadGraph>();
    ASSERT_EQ(r->ReadGrf(path), 2);
    EXPECT_EQ(r->graphReady, 1);
    ASSERT_EQ(r->nodeCount, 3);
    ASSERT_EQ(r->edgeCount, 4);
    ASSERT_EQ(r->crossCount, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->nodes[size_t(i)].id, i);
        EXPECT_EQ(r->nodes[size_t(i)].x, g->nodes[size_t(i)].x);
        EXPECT_EQ(r->nodes[size_t(i)].edgeCount, g->nodes[size_t(i)].edgeCount);
    }
    // Rebuilt from the edge counts 1, 2, 1: node 1 starts at 0 + 1 = 1 and node 2 at 1 + 2 = 3.
    EXPECT_EQ(r->nodes[0].edges, 0);
    EXPECT_EQ(r->nodes[1].edges, 1);
    EXPECT_EQ(r->nodes[2].edges, 3);
    // Crossing indices are summed the same way, but an edge with no crossings gets -1 and not the
    // next free index.
    EXPECT_EQ(r->edges[0].crosses, 0);
    EXPECT_EQ(r->edges[1].crosses, 1);
    EXPECT_EQ(r->edges[2].crosses, -1);
    EXPECT_EQ(r->edges[3].crosses, -1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(std::memcmp(r->edges[size_t(k)].code, g->edges[size_t(k)].code, 8), 0);
        EXPECT_EQ(r->edges[size_t(k)].to, g->edges[size_t(k)].to);
        EXPECT_EQ(r->edges[size_t(k)].length, g->edges[size_t(k)].length);
    }
    EXPECT_EQ(r->crosses[1].limit, 12);
    EXPECT_TRUE(WrittenBytes(*r) == SmallGraphFile());
}

TEST(RoadGraphFile, NodeWithoutEdgesAndEdgeWithoutCrossingsReadAsNone) {
    Bytes b = SmallGraphFile();
    // Junk in the pointer fields of node 2 and edge 3.
    std::memset(b.data() + 8 + 2 * 56 + 16, 0x5A, 8);
    // The 12 skips the version, the node count and the edge count; 32 is the crossing field within
    // the edge record.
    std::memset(b.data() + 12 + 3 * 56 + 3 * 80 + 32, 0x5A, 8);
    bytecodec::PutI32(b.data() + 8 + 2 * 56 + 8, 0);    // node 2: no edges
    // The counts now read 1, 3, 0 and still add up to the four edges; a different sum would get
    // the file refused.
    bytecodec::PutI32(b.data() + 8 + 1 * 56 + 8, 3);    // node 1 takes edge 3 too
    auto r = std::make_unique<TRoadGraph>();
    ASSERT_EQ(r->ReadGrf(b.data(), int64_t(b.size())), 2);
    EXPECT_EQ(r->nodes[2].edges, -1);
    EXPECT_EQ(r->edges[3].crosses, -1);
    EXPECT_EQ(r->edges[3].chain, -1);
}

TEST(RoadGraphFile, EmptyGraphFile) {
    Bytes b(16, 0);
    std::memcpy(b.data(), "0100", 4);
    auto r = std::make_unique<TRoadGraph>();
    // The graph starts out filled, to show that a successful read replaces the old contents even
    // when the file holds nothing.
    FillSmallGraph(*r);
    EXPECT_EQ(r->ReadGrf(b.data(), 16), 2);
    EXPECT_EQ(r->graphReady, 1);
    EXPECT_EQ(r->nodeCount, 0);
    EXPECT_TRUE(r->nodes.empty() && r->edges.empty() && r->crosses.empty());
    EXPECT_EQ(WrittenBytes(*r), b);
}

// The graph loaded before: still there, unchanged, after a refused file.
void ExpectSmallGraphKept(const TRoadGraph& g) {
    EXPECT_EQ(g.graphReady, 1);
    EXPECT_EQ(g.nodeCount, 3);
    EXPECT_EQ(g.edgeCount, 4);
    EXPECT_EQ(g.crossCount, 2);
    // The file holds no indices, so this comparison covers the stored fields only.
    EXPECT_TRUE(WrittenBytes(g) == SmallGraphFile());
}

TEST(RoadGraphFile, RefusedFilesKeepTheGraph) {
    const Bytes good = SmallGraphFile();
    struct Case {
        const char* name;
        Bytes bytes;
        int expected;
    };
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
    // Copies the good file and overwrites one 32-bit integer, so each such case has a single
    // fault.
    auto with = [&](size_t at, int32_t v) {
        Bytes b = good;
        bytecodec::PutI32(b.data() + at, v);
        return b;
    };
    Bytes longer = good;
    longer.push_back(0);
    Bytes version = good;
    std::memcpy(version.data(), "0101", 4);
    // The edge count lies at 8 + 168 = 176 and the crossing count at 176 + 4 + 320 = 500.
    const size_t edgesAt = 8 + 3 * 56, crossesAt = edgesAt + 4 + 4 * 80;
    // Some faults pass a plain size check. Five edges need 400 bytes and 548 follow the edge
    // count, so they would fit by eating into the crossings, yet the node counts add up to only 4.
    // The huge node count would need about 120 thousand million bytes, a product that overflows 32
    // bits.
    const std::vector<Case> cases = {
        {"other version", version, 1},
        {"empty file", {}, 0},
        {"three bytes", cut(3), 0},
        {"version only", cut(4), 0},
        {"inside the nodes", cut(8 + 56 + 10), 0},
        {"no edge count", cut(edgesAt), 0},
        {"inside the crossings", cut(good.size() - 1), 0},
        {"trailing byte", longer, 0},
        {"negative node count", with(4, -1), 0},
        {"huge node count", with(4, 0x7fffffff), 0},
        {"edge count larger than the edges", with(edgesAt, 5), 0},
        {"crossing count larger than the records", with(crossesAt, 3), 0},
        {"node edge counts add up wrong", with(8 + 8, 2), 0},
        {"edge crossing counts add up wrong", with(edgesAt + 4 + 2 * 80 + 24, 1), 0},
        {"negative node edge count", with(8 + 56 + 8, -2), 0},
        {"edge leading past the nodes", with(edgesAt + 4 + 16, 3), 0},
        {"edge from a negative node", with(edgesAt + 4 + 80 + 12, -1), 0},
    };
    for (const Case& c : cases) {
        // A fresh graph for each case, so that damage done by one does not show up in the next.
        auto g = std::make_unique<TRoadGraph>();
        FillSmallGraph(*g);
        g->graphReady = 1;
        EXPECT_EQ(g->ReadGrf(c.bytes.data(), int64_t(c.bytes.size())), c.expected) << c.name;
        ExpectSmallGraphKept(*g);
    }
}

TEST(RoadGraphFile, FileNames) {
    QTemporaryDir dir;
    auto g = std::make_unique<TRoadGraph>();
    FillSmallGraph(*g);
    g->graphReady = 1;
    EXPECT_EQ(g->ReadGrf(Utf8(dir.filePath("missing.grf"))), 0);
    ExpectSmallGraphKept(*g);

    // UTF-8 names, and a file that can only be read.
    const QString name = dir.filePath(QString::fromUtf8("дороги листа.grf"));
    ASSERT_EQ(g->WriteGrf(Utf8(name)), 1);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(Utf8(name))));
    // Reading must work without write permission, so the reader may not open the file for both.
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner));
    auto r = std::make_unique<TRoadGraph>();
    EXPECT_EQ(r->ReadGrf(Utf8(name)), 2);
    EXPECT_EQ(r->nodeCount, 3);

    // A missing folder is not created; the save just fails.
    EXPECT_EQ(g->WriteGrf(Utf8(dir.filePath("no/such/folder.grf"))), 0);
}

// A device that takes only so many bytes.
class ShortDevice : public QIODevice {
public:
    // Opens itself, so it can be handed to the writer at once.
    explicit ShortDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override {
        // Takes what still fits and reports an error only when nothing does. With room for 100, a
        // write of 168 returns 100 and the next one -1, so the writer has to compare the returned
        // length and not just look for -1.
        const qint64 n = std::min(len, room_);
        room_ -= n;
        return n > 0 ? n : -1;
    }

private:
    qint64 room_;
};

TEST(RoadGraphFile, ShortWritesAreFailures) {
    auto g = std::make_unique<TRoadGraph>();
    FillSmallGraph(*g);
    // The limits fall before the first byte, inside the version, inside the nodes, and one byte
    // short of the full 728.
    for (qint64 room : {0, 3, 100, 727}) {
        ShortDevice d(room);
        EXPECT_EQ(g->WriteGrf(d), 0) << room;
    }
    ShortDevice enough(728);
    EXPECT_EQ(g->WriteGrf(enough), 1);
}

// A save that fails half-way (the file size limit here) leaves the old file whole.
TEST(RoadGraphFile, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const std::string path = Utf8(dir.filePath("keep.grf"));
    auto small = std::make_unique<TRoadGraph>();
    FillSmallGraph(*small);
    ASSERT_EQ(small->WriteGrf(path), 1);

    auto big = std::make_unique<TRoadGraph>();
    // 5000 nodes of 56 bytes are 280000 bytes, far above the limit of 65536, so the save breaks
    // off after part of the data could be written.
    for (int i = 0; i < 5000; ++i) {
        TRoadNode n;
        n.id = i;
        n.x = i;
        big->nodes.push_back(n);
    }
    big->nodeCount = 5000;

    int result = 0;
    {
        // The inner block ends this object's life before the file is read back and checked.
        fixtures::FileSizeLimit limited(64 * 1024);
        ASSERT_TRUE(limited.Active());
        result = big->WriteGrf(path);
    }

    EXPECT_EQ(result, 0);
    auto r = std::make_unique<TRoadGraph>();
    EXPECT_EQ(r->ReadGrf(path), 2);
    EXPECT_TRUE(WrittenBytes(*r) == SmallGraphFile());
    // Only keep.grf may remain; a partly written helper file left in the folder would raise the
    // count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(RoadGraphRecord, DefaultsAndClearing) {
    auto g = std::make_unique<TRoadGraph>();
    EXPECT_EQ(g->speedMotorway, 40.0);
    EXPECT_EQ(g->speedPaved, 40.0);
    EXPECT_EQ(g->speedDirt, 40.0);
    EXPECT_EQ(g->drawPath, 1);
    EXPECT_EQ(g->drawPathObjects, 1);
    EXPECT_EQ(g->graphReady, 0);
    EXPECT_EQ(g->progress.load(), 0.0);

    FillSmallGraph(*g);
    g->graphReady = 1;
    // The path arrays have a count and a ready flag of their own, and ClearPath has to reset all
    // three together.
    g->pathX = {1.0, 2.0};
    g->pathPointCount = 2;
    g->pathReady = 1;
    g->ClearPath();
    EXPECT_EQ(g->pathPointCount, 0);
    EXPECT_EQ(g->pathReady, 0);
    EXPECT_TRUE(g->pathX.empty());
    g->ClearGraph();
    EXPECT_EQ(g->graphReady, 0);
    EXPECT_EQ(g->nodeCount + g->edgeCount + g->crossCount, 0);
}

}  // namespace

}  // namespace test_grf_cases

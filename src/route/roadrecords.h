#pragma once
// The three records of a stored road graph: node (56 bytes), edge (80 bytes) and
// crossing record (112 bytes), laid out in memory as in the ".grf" file.
//
// Where the file has pointer fields, the records in memory hold indices into the
// owning arrays (-1 for none); the file carries zeros there, since no reader uses them.
// The file codecs below read and write the records field by field, little-endian.

#include <array>
#include <cstddef>
#include <cstdint>

struct TRoadNode {
    int32_t id = 0;
    int32_t fixed = 0;  // never contracted (search); work mark of a build
    int32_t edgeCount = 0;
    int32_t reserved0 = 0;
    int64_t edges = -1;  // index of the node's first edge; -1 none
    double x = 0.0;
    double y = 0.0;
    double dist = 0.0;     // junction graph: search distance to the end
    int32_t predEdge = 0;  // junction graph: edge towards the end (-1 none)
    int32_t predNode = 0;  // junction graph: node that edge leads to (-1 none)
};

struct TRoadEdge {
    char code[8] = {};  // road object code, not terminated at 8 characters
    int32_t reserved0 = 0;
    int32_t from = 0;
    int32_t to = 0;
    int32_t blocked = 0;  // blocked by an obstacle
    int32_t crossCount = 0;
    int32_t reserved1 = 0;
    int64_t crosses = -1;  // index of the edge's first crossing record; -1 none
    int32_t chainCount = 0;
    int32_t reserved2 = 0;
    int64_t chain = -1;  // not kept in the file; -1
    double length = 0.0;
    int64_t reserved3 = 0;
    double weight = 0.0;
};

struct TRoadCross {
    char code[8] = {};  // crossing object code, not terminated at 8 characters
    int32_t limit = 0;  // load limit in tonnes from characteristic 12; 0 none
    int32_t reserved0 = 0;
    double x = 0.0;  // centre of the crossing object
    double y = 0.0;
    std::array<uint8_t, 80> reserved{};
};

constexpr int kRoadNodeSize = 56;
constexpr int kRoadEdgeSize = 80;
constexpr int kRoadCrossSize = 112;

static_assert(sizeof(TRoadNode) == kRoadNodeSize);
static_assert(offsetof(TRoadNode, edgeCount) == 8 && offsetof(TRoadNode, edges) == 16);
static_assert(offsetof(TRoadNode, x) == 24 && offsetof(TRoadNode, y) == 32 &&
              offsetof(TRoadNode, dist) == 40);
static_assert(offsetof(TRoadNode, predEdge) == 48 && offsetof(TRoadNode, predNode) == 52);
static_assert(sizeof(TRoadEdge) == kRoadEdgeSize);
static_assert(offsetof(TRoadEdge, from) == 12 && offsetof(TRoadEdge, to) == 16 &&
              offsetof(TRoadEdge, blocked) == 20);
static_assert(offsetof(TRoadEdge, crossCount) == 24 && offsetof(TRoadEdge, crosses) == 32);
static_assert(offsetof(TRoadEdge, chainCount) == 40 && offsetof(TRoadEdge, chain) == 48);
static_assert(offsetof(TRoadEdge, length) == 56 && offsetof(TRoadEdge, reserved3) == 64);
static_assert(offsetof(TRoadEdge, weight) == 72);
static_assert(sizeof(TRoadCross) == kRoadCrossSize);
static_assert(offsetof(TRoadCross, limit) == 8 && offsetof(TRoadCross, x) == 16 &&
              offsetof(TRoadCross, y) == 24);
static_assert(offsetof(TRoadCross, reserved) == 32);

// File codecs; the pointer fields are written as zero and read as -1 (none).
void EncodeRoadNode(const TRoadNode& n, unsigned char* out);
TRoadNode DecodeRoadNode(const unsigned char* in);
void EncodeRoadEdge(const TRoadEdge& e, unsigned char* out);
TRoadEdge DecodeRoadEdge(const unsigned char* in);
void EncodeRoadCross(const TRoadCross& c, unsigned char* out);
TRoadCross DecodeRoadCross(const unsigned char* in);

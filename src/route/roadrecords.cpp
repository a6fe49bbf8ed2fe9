/*
 * Converts one node, edge or crossing record at a time between its struct and its fixed-size file
 * image. Each encoder and its decoder share the same byte offsets, so a change to one must be made
 * in the other and in the size constants. Neither side checks lengths or values: the caller
 * supplies a full record's bytes, and the graph reader judges the counts and edge ends and
 * rebuilds the array indices.
 */
#include "route/roadrecords.h"

#include <cstring>

#include "model/bytecodec.h"

using namespace bytecodec;

void EncodeRoadNode(const TRoadNode& n, unsigned char* out) {
    PutI32(out + 0, n.id);
    PutI32(out + 4, n.fixed);
    PutI32(out + 8, n.edgeCount);
    PutI32(out + 12, n.reserved0);
    // Written although it carries nothing, so that all 56 bytes are set whatever the buffer held.
    PutU64(out + 16, 0);
    PutF64(out + 24, n.x);
    PutF64(out + 32, n.y);
    PutF64(out + 40, n.dist);
    PutI32(out + 48, n.predEdge);
    PutI32(out + 52, n.predNode);
}

TRoadNode DecodeRoadNode(const unsigned char* in) {
    TRoadNode n;
    n.id = GetI32(in + 0);
    n.fixed = GetI32(in + 4);
    n.edgeCount = GetI32(in + 8);
    n.reserved0 = GetI32(in + 12);
    n.edges = -1;
    n.x = GetF64(in + 24);
    n.y = GetF64(in + 32);
    n.dist = GetF64(in + 40);
    n.predEdge = GetI32(in + 48);
    n.predNode = GetI32(in + 52);
    return n;
}

void EncodeRoadEdge(const TRoadEdge& e, unsigned char* out) {
    // All 8 bytes are copied, since a full-length code has no terminator to stop at.
    std::memcpy(out, e.code, 8);
    PutI32(out + 8, e.reserved0);
    PutI32(out + 12, e.from);
    PutI32(out + 16, e.to);
    PutI32(out + 20, e.blocked);
    PutI32(out + 24, e.crossCount);
    PutI32(out + 28, e.reserved1);
    PutU64(out + 32, 0);
    PutI32(out + 40, e.chainCount);
    PutI32(out + 44, e.reserved2);
    PutU64(out + 48, 0);
    PutF64(out + 56, e.length);
    PutU64(out + 64, uint64_t(e.reserved3));
    PutF64(out + 72, e.weight);
}

TRoadEdge DecodeRoadEdge(const unsigned char* in) {
    TRoadEdge e;
    std::memcpy(e.code, in, 8);
    e.reserved0 = GetI32(in + 8);
    e.from = GetI32(in + 12);
    e.to = GetI32(in + 16);
    e.blocked = GetI32(in + 20);
    e.crossCount = GetI32(in + 24);
    e.reserved1 = GetI32(in + 28);
    e.crosses = -1;
    e.chainCount = GetI32(in + 40);
    e.reserved2 = GetI32(in + 44);
    // chainCount may come back nonzero while chain stays -1, so the count alone does not prove
    // that a chain exists.
    e.chain = -1;
    e.length = GetF64(in + 56);
    e.reserved3 = int64_t(GetU64(in + 64));
    e.weight = GetF64(in + 72);
    return e;
}

void EncodeRoadCross(const TRoadCross& c, unsigned char* out) {
    std::memcpy(out, c.code, 8);
    PutI32(out + 8, c.limit);
    PutI32(out + 12, c.reserved0);
    PutF64(out + 16, c.x);
    PutF64(out + 24, c.y);
    std::memcpy(out + 32, c.reserved.data(), c.reserved.size());
}

TRoadCross DecodeRoadCross(const unsigned char* in) {
    TRoadCross c;
    std::memcpy(c.code, in, 8);
    c.limit = GetI32(in + 8);
    c.reserved0 = GetI32(in + 12);
    c.x = GetF64(in + 16);
    c.y = GetF64(in + 24);
    std::memcpy(c.reserved.data(), in + 32, c.reserved.size());
    return c;
}

// Cutting messages out of a byte stream: whole reads, splits, noise, broken lengths,
// and the payloads of the kinds that carry counts.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QVector>

#include "model/bytecodec.h"
#include "network/netframe.h"
#include "network/networkobject.h"

namespace test_netframe_cases {

using namespace netframe;

namespace {

// Uses the codec's own PutI32, so hand-built lengths, counts and kinds share the byte order of the
// code under test.
QByteArray I32(int32_t v) {
    QByteArray b(4, '\0');
    bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()), v);
    return b;
}

QByteArray Marker() {
    // The size is passed because the marker has zero bytes inside and would otherwise be cut at
    // the first one.
    return QByteArray(kMarker, kMarkerSize);
}

// One record with a name and two points, as kinds 6, 7, 8 and 21 carry it.
QByteArray Record(const char* name) {
    NetworkObject r;
    r.header.name = QString::fromUtf8(name);
    r.points = {{55.0, 37.0, 1.0}, {55.5, 37.5, 2.0}};
    r.payload = "obj";
    return r.ToBytes();
}

// A message header (marker, length, kind) that claims `length` bytes.
QByteArray Header(int32_t length, int32_t kind) {
    // The length counts itself and the kind but not the marker: an empty payload gives 8, four
    // payload bytes give 12. Nothing checks the claim here, which lets the tests state lengths
    // that do not fit.
    return Marker() + I32(length) + I32(kind);
}

// Feeds the chunks one by one and collects the kinds and payloads handed out.
struct Fed {
    QVector<int32_t> kinds;
    QVector<QByteArray> payloads;
    int afterChunk = -1;  // chunk after which the first block came out
};

// Appends each chunk and takes out whatever became whole before the next one goes in. A caller
// passes its own receiver to look at Pending() or BrokenFrames() afterwards; otherwise a local one
// is used and dropped.
Fed Feed(const QVector<QByteArray>& chunks, TFrameReceiver* receiver = nullptr) {
    TFrameReceiver local;
    TFrameReceiver& r = receiver ? *receiver : local;
    Fed fed;
    for (int i = 0; i < chunks.size(); ++i) {
        r.Append(chunks[i]);
        QByteArray block;
        // One chunk can finish several messages, so Next is called until it refuses.
        while (r.Next(&block)) {
            if (fed.afterChunk < 0) fed.afterChunk = i;
            fed.kinds.push_back(BlockKind(block));
            fed.payloads.push_back(BlockPayload(block));
        }
    }
    return fed;
}

// With one byte per chunk the chunk's index equals the byte's offset, so a message of n bytes at
// the start comes out after chunk n - 1.
QVector<QByteArray> Bytes1(const QByteArray& all) {
    QVector<QByteArray> out;
    for (char c : all) out.push_back(QByteArray(1, c));
    return out;
}

}  // namespace

TEST(NetFrame, KindOneRequestIs32Bytes) {
    const QByteArray msg = BuildMessage(NetUserMap, I32(0));
    ASSERT_EQ(msg.size(), 32);
    EXPECT_EQ(msg.left(20), QByteArray("#$NETWORK\0DATA\0BLOCK", 20));
    // Length 12 is 4 for itself, 4 for the kind and 4 for the payload; the 20-byte marker makes it
    // 32.
    EXPECT_EQ(msg.mid(20, 4), I32(12));
    EXPECT_EQ(msg.mid(24, 4), I32(1));
    EXPECT_EQ(msg.mid(28), I32(0));
    EXPECT_EQ(Reframe(msg.mid(20)), msg);
}

TEST(NetFrame, FindMarkerNeedsOneByteAfterIt) {
    const QByteArray m = Marker();
    EXPECT_EQ(FindMarker(m, 0), -1);
    EXPECT_EQ(FindMarker(m + "x", 0), 0);
    EXPECT_EQ(FindMarker("ab#$" + m + "x", 0), 4);
    // Searching from 1 passes over the marker at 0 and finds the second, right behind its 20
    // bytes.
    EXPECT_EQ(FindMarker(m + m + "x", 1), 20);
    QByteArray block;
    // The result is the block's offset, past the marker: 2 bytes of noise + 20 = 22.
    EXPECT_EQ(ExtractMessage("zz" + BuildMessage(7, Record("a")) + "tail", &block), 22);
    EXPECT_EQ(block, BuildMessage(7, Record("a")).mid(20));
    EXPECT_EQ(ExtractMessage(BuildMessage(7, Record("a")).chopped(1), &block), -1);
}

TEST(NetFrame, StreamTable) {
    const QByteArray a = BuildMessage(7, Record("first"));
    const QByteArray b = BuildMessage(10, DeletePayload({3, 4}));
    // A length covers at least its own two fields, 8 bytes, so 4 and -20 are impossible; kMaxBlock
    // + 1 fails at the other end.
    QByteArray shortLen = Marker() + I32(4) + I32(7);
    QByteArray hugeLen = Marker() + I32(kMaxBlock + 1) + I32(7);
    QByteArray negLen = Marker() + I32(-20) + I32(7);
    NetworkObject big;
    big.payload = QByteArray(300, 'p');
    const QByteArray reply = BuildMessage(1, UserMapPayload({big, NetworkObject(), big}));
    struct Row {
        const char* name;
        QVector<QByteArray> chunks;
        QVector<int32_t> kinds;
        int afterChunk;
    };
    // In 1-byte splits afterChunk is the index of the message's last byte. The split at 22 falls
    // two bytes into the length field, so the block has to wait for chunk 1. Skipped frames leave
    // no kind, while an unknown kind still reaches the caller.
    const Row rows[] = {
        {"one read", {a}, {7}, 0},
        {"two messages in one read", {a + b}, {7, 10}, 0},
        {"1-byte splits", Bytes1(a + b), {7, 10}, int(a.size()) - 1},
        {"split inside the length", {a.left(22), a.mid(22)}, {7}, 1},
        {"noise before a marker", {"garbage#$NET" + a}, {7}, 0},
        {"marker as the last 20 bytes", {Marker()}, {}, -1},
        {"marker then the rest", {Marker(), a.mid(20)}, {7}, 1},
        {"length below 8 skipped", {shortLen + a}, {7}, 0},
        {"negative length skipped", {negLen + b}, {10}, 0},
        {"length above the bound skipped", {hugeLen + a}, {7}, 0},
        {"unknown kind handed on", {BuildMessage(99, "x") + a}, {99, 7}, 0},
        {"empty payload", {BuildMessage(20, {})}, {20}, 0},
        {"record kind whose payload is no record", {BuildMessage(7, "abc") + a}, {7}, 0},
        {"kind-1 reply in 1-byte splits", Bytes1(reply), {1}, int(reply.size()) - 1},
        {"kind-1 reply with count 0", {BuildMessage(1, I32(0)) + a}, {1, 7}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Fed fed = Feed(row.chunks);
        EXPECT_EQ(fed.kinds, row.kinds);
        EXPECT_EQ(fed.afterChunk, row.afterChunk);
    }
}

TEST(NetFrame, PayloadsSurviveSplitsAndNoiseAfterStays) {
    TFrameReceiver r;
    const Fed fed = Feed({BuildMessage(7, Record("abc")) + "tail-noise"}, &r);
    ASSERT_EQ(fed.payloads.size(), 1);
    EXPECT_EQ(fed.payloads[0], Record("abc"));
    // A tail shorter than the marker is kept, here the 10 bytes of "tail-noise".
    EXPECT_EQ(r.Pending(), 10);
}

// Without a marker the buffer keeps only what may start one: it never grows.
TEST(NetFrame, BufferStaysBoundedWithoutMarker) {
    TFrameReceiver r;
    const QByteArray noise(4096, 'q');
    for (int i = 0; i < 100; ++i) {
        r.Append(noise);
        QByteArray block;
        EXPECT_FALSE(r.Next(&block));
    }
    // At most 19 bytes can belong to an unfinished 20-byte marker, so the rest is dropped; the
    // capacity check shows that the 100 chunks do not pile up in memory either.
    EXPECT_LE(r.Pending(), 19);
    EXPECT_LE(r.Capacity(), 4096 + 19);
    // A marker split over the noise boundary is still found.
    const QByteArray msg = BuildMessage(8, Record("id"));
    // Half the marker arrives behind the noise; trimming has to leave those 10 bytes or the
    // message would be lost.
    r.Append(QByteArray(100, 'z') + msg.left(10));
    QByteArray block;
    EXPECT_FALSE(r.Next(&block));
    r.Append(msg.mid(10));
    ASSERT_TRUE(r.Next(&block));
    EXPECT_EQ(BlockKind(block), 8);
    EXPECT_EQ(r.Pending(), 0);
}

// A huge length that is never satisfied must not wait forever for a later good frame
// when it is out of bounds; within bounds it waits (and a good frame is inside it).
TEST(NetFrame, BrokenFrameDoesNotSwallowTheNext) {
    TFrameReceiver r;
    // The claimed end lies far beyond the next message, so obeying this length would swallow it.
    r.Append(Marker() + I32(0x7fffffff) + I32(6));
    QByteArray block;
    EXPECT_FALSE(r.Next(&block));
    r.Append(BuildMessage(6, Record("ok")));
    ASSERT_TRUE(r.Next(&block));
    EXPECT_EQ(BlockPayload(block), Record("ok"));
    EXPECT_EQ(r.BrokenFrames(), 1);
}

// A length field that does not fit its message's content costs that one frame: the
// messages behind it come out as soon as each is whole, whether the bytes come at once
// or one by one, and ExtractMessage finds the first of them.
TEST(NetFrame, LyingLengthCostsOneFrame) {
    const QByteArray first = BuildMessage(20, I32(3));
    const QByteArray good = first + BuildMessage(10, DeletePayload({1, 2})) + BuildMessage(7, Record("next"));
    const QByteArray rec = Record("liar");
    NetworkObject one;
    one.payload = "x";
    const QByteArray reply = UserMapPayload({one, one});
    struct Row {
        const char* name;
        QByteArray liar;
    };
    // Each liar claims more than it holds. For kind 10 the count tells the true length: 2 ids make
    // 8 + 4 + 8 = 20 bytes, far from the claimed 1 << 20. The rows with a header alone run
    // straight into the next marker.
    const Row rows[] = {
        {"kind 20 longer than its type", Header(1000, 20)},
        {"kind 10 header alone", Header(1 << 20, 10)},
        {"kind 10 with fewer ids than its length", Header(1 << 20, 10) + I32(2) + I32(7) + I32(8)},
        {"record header alone", Header(1 << 20, 7)},
        {"kind 21 header alone", Header(1000, 21)},
        {"whole record, length 4 too long", Header(8 + int32_t(rec.size()) + 4, 6) + rec},
        {"kind 1 header alone", Header(1 << 20, 1)},
        {"whole reply, length 8 too long", Header(8 + int32_t(reply.size()) + 8, 1) + reply},
        {"unknown kind above its bound", Header(kMaxOtherBlock + 1, 99)},
        {"above every bound", Header(kMaxBlock + 1, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool bytewise : {false, true}) {
            SCOPED_TRACE(bytewise ? "byte by byte" : "at once");
            TFrameReceiver r;
            const QByteArray all = row.liar + good;
            const Fed fed = Feed(bytewise ? Bytes1(all) : QVector<QByteArray>{all}, &r);
            EXPECT_EQ(fed.kinds, (QVector<int32_t>{20, 10, 7}));
            // Byte by byte, the first block is due at the last byte of `first`: the receiver may
            // wait neither for the claimed length nor for the messages behind.
            EXPECT_EQ(fed.afterChunk, bytewise ? int(row.liar.size() + first.size()) - 1 : 0);
            EXPECT_EQ(r.BrokenFrames(), 1);
            EXPECT_EQ(r.Pending(), 0);
        }
        QByteArray block;
        EXPECT_EQ(ExtractMessage(row.liar + good, &block), row.liar.size() + kMarkerSize);
        EXPECT_EQ(block, first.mid(kMarkerSize));
    }
}

TEST(NetFrame, UserMapPayloadTable) {
    NetworkObject one;
    one.header.id = 5;
    one.payload = "obj";
    NetworkObject two;
    two.header.name = QString::fromUtf8("Рота");
    const QByteArray good = UserMapPayload({one, two});
    const QByteArray recOne = one.ToBytes();
    struct Row {
        const char* name;
        QByteArray payload;
        int records;
    };
    // The offset skips the count (4), the first record's length (4) and 25 bytes of that record.
    // The record's length stays true, so the reader can still step over it to the second.
    QByteArray badFirst = good;
    bytecodec::PutI32(reinterpret_cast<unsigned char*>(badFirst.data()) + 4 + 4 + 25, -3);  // name length
    // The count is an upper limit: 1000 before two records gives two. A record that cannot be
    // parsed is stepped over by its length, so 20 bytes of recOne followed by a whole recOne give
    // 1. A length that is negative or runs past the end gives no record.
    const Row rows[] = {
        {"empty", {}, 0},
        {"count 0", I32(0), 0},
        {"two records", good, 2},
        {"count past the records", I32(1000) + good.mid(4), 2},
        {"negative count", I32(-1) + good.mid(4), 0},
        {"record length past the end", I32(1) + I32(10000) + recOne, 0},
        {"negative record length", I32(1) + I32(-4) + recOne, 0},
        {"record length shorter than the record",
         I32(2) + I32(20) + recOne.left(20) + I32(recOne.size()) + recOne, 1},
        {"bad record skipped", badFirst, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadUserMapPayload(row.payload).size(), row.records);
    }
    const QVector<NetworkObject> back = ReadUserMapPayload(good);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].header.id, 5);
    EXPECT_EQ(back[0].payload, "obj");
    EXPECT_EQ(back[1].header.name, QString::fromUtf8("Рота"));
}

TEST(NetFrame, DeletePayloadTable) {
    struct Row {
        const char* name;
        QByteArray payload;
        QVector<int32_t> ids;
    };
    // The payload is a count followed by ids. A count of 5 before two ids yields those two; a
    // negative count, or a single byte that cannot hold one, yields an empty list.
    const Row rows[] = {
        {"none", DeletePayload({}), {}},
        {"two", DeletePayload({7, -1}), {7, -1}},
        {"count past the ids", I32(5) + I32(1) + I32(2), {1, 2}},
        {"negative count", I32(-5) + I32(1), {}},
        {"too short", QByteArray("\x01", 1), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadDeletePayload(row.payload), row.ids);
    }
    // An empty list still carries its 4-byte count.
    EXPECT_EQ(DeletePayload({}).size(), 4);
}

}  // namespace test_netframe_cases

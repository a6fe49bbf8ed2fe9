#pragma once
// The frames of the exchange with the server: a 20-byte marker, an int32 length L
// (payload bytes + 8), an int32 kind and the payload. The L bytes after the marker are
// the message block that receivers are handed.

#include <QByteArray>
#include <QVector>
#include <cstdint>

class NetworkObject;

// Message kinds.
enum NetMessageKind : int32_t {
    NetUserMap = 1,
    NetInsertObject = 6,
    NetInsertObjectFromDB = 7,
    NetInsertObjectSetID = 8,
    NetDeleteObject = 10,
    NetMetricsReq = 20,
    NetMetrics = 21,
};

namespace netframe {

inline constexpr int kMarkerSize = 20;
// "#$NETWORK", a zero byte, "DATA", a zero byte, "BLOCK".
extern const char kMarker[kMarkerSize];
// Largest block accepted from a peer. A longer length field marks a broken frame.
inline constexpr int32_t kMaxBlock = 64 * 1024 * 1024;
// Kind and length fields in front of the payload.
inline constexpr int kBlockHeader = 8;
// Largest block of a kind that no station reads (it is cut out and dropped).
inline constexpr int32_t kMaxOtherBlock = 64 * 1024;

// What the bytes of a block seen so far say about its length field.
enum class TLengthVerdict {
    Open,   // not known yet: more bytes must come
    Holds,  // the block's content is as long as the field says (or, kind 20, no longer)
    Lies,   // the content is shorter or longer: the frame is broken
};

// The place reached in a block's content between calls, as more of it arrives.
struct TBlockWalk {
    qsizetype cursor = 0;  // kind 1: block offset of the next record length
    int64_t left = -1;     // kind 1: records still to pass; -1 before the count is read
};

// Follows the content of a block as the readers of its kind do, so that a length field
// that does not fit its content is found as soon as the bytes show it, not after the
// claimed number of bytes arrived: a lying length then costs one frame, never the
// traffic behind it. A kind-20 request holds one int32 (no longer); a kind-10 message
// its count and that many ids; kinds 6, 7, 8 and 21 one record (41 bytes, the name,
// 24 per point, the payload); a kind-1 message its count and that many length-prefixed
// records; a kind-1 or kind-10 block too short for its count holds nothing more. A kind
// no station reads may hold up to kMaxOtherBlock. `block` starts at the length field
// and `have` of its bytes are there (no more than its length); `walk` is kept between
// calls on the same block.
TLengthVerdict CheckBlockLength(const char* block, qsizetype have, TBlockWalk* walk);

// Marker, int32 payload size + 8, int32 kind, payload: one byte array for one write.
QByteArray BuildMessage(int32_t kind, const QByteArray& payload);
// Marker followed by an already received block, unchanged.
QByteArray Reframe(const QByteArray& block);
// The index of the first marker at or after `start` that has at least one byte after
// it, or -1.
qsizetype FindMarker(const char* data, qsizetype size, qsizetype start);
inline qsizetype FindMarker(const QByteArray& buffer, qsizetype start) {
    return FindMarker(buffer.constData(), buffer.size(), start);
}
// The block of the first complete message of `buffer` and the index of the byte after
// its marker, or -1 when no complete, well-formed message is buffered. A frame whose
// length field is out of bounds or does not fit its content is skipped.
qsizetype ExtractMessage(const QByteArray& buffer, QByteArray* block);

// The kind of a block (0 when it is too short to have one) and its payload.
int32_t BlockKind(const QByteArray& block);
QByteArray BlockPayload(const QByteArray& block);

// The records of a kind-1 reply payload: int32 count, then per record its int32 length
// and the record. The count and every length are checked against the payload; a
// record that does not read whole is skipped, and reading stops at the first length
// that runs past the end.
QVector<NetworkObject> ReadUserMapPayload(const QByteArray& payload);
// The reply as the server builds it, for the stand-in side of tests and benchmarks.
QByteArray UserMapPayload(const QVector<NetworkObject>& records);
// The ids of a kind-10 payload: int32 count, then the ids; a count that runs past the
// payload (or is negative) gives the ids that are really there.
QVector<int32_t> ReadDeletePayload(const QByteArray& payload);
QByteArray DeletePayload(const QVector<int32_t>& ids);

}  // namespace netframe

// Cuts messages out of a byte stream. Bytes are appended as they arrive; Next hands
// out the blocks in order. A read cursor is kept instead of cutting each message from
// the front, and the buffer is compacted once per arrival; the marker search resumes
// where it stopped. A length below 8 or above kMaxBlock, or one that does not fit the
// block's content (CheckBlockLength), is a broken frame: its marker is skipped and the
// search goes on. Without a marker only the last 19 bytes (a possible start of one)
// are kept, or the marker that ends the buffer.
class TFrameReceiver {
public:
    void Append(const char* data, qsizetype size);
    void Append(const QByteArray& data) { Append(data.constData(), data.size()); }
    // The next complete block; false when none is buffered.
    bool Next(QByteArray* block);
    // The bytes not handed out yet.
    qsizetype Pending() const { return buffer_.size() - pos_; }
    // The whole buffer including consumed bytes not compacted yet (for tests).
    qsizetype Capacity() const { return buffer_.size(); }
    // Frames dropped for a bad length so far.
    int BrokenFrames() const { return broken_; }
    void Clear();

private:
    void DropWithoutMarker();

    QByteArray buffer_;
    qsizetype pos_ = 0;          // first byte not consumed
    qsizetype searchFrom_ = 0;   // marker search resumes here
    qsizetype marker_ = -1;      // a found marker whose message is incomplete
    netframe::TBlockWalk walk_;  // how far the content of that message was followed
    int broken_ = 0;
};

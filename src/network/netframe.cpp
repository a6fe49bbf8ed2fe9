/*
 * Frames messages in a byte stream and recovers them from it. On the wire a message is the marker,
 * then a block: an int32 length counting the block's header and payload, an int32 kind, and the
 * payload. CheckBlockLength weighs a claimed length against the counts inside the block, so a
 * false length is found early, before the claimed bytes arrive. ExtractMessage applies it to a
 * complete buffer without state, while TFrameReceiver keeps its place between arrivals: Append
 * adds bytes, then Next is called until it returns false.
 */
#include "network/netframe.h"

#include <algorithm>
#include <cstring>

#include "model/bytecodec.h"
#include "network/networkobject.h"

namespace netframe {

// Twenty bytes with zeros among them, so it must be compared by memcmp over kMarkerSize and not as
// a C string.
const char kMarker[kMarkerSize] = {'#', '$', 'N', 'E', 'T',  'W', 'O', 'R', 'K', '\0',
                                   'D', 'A', 'T', 'A', '\0', 'B', 'L', 'O', 'C', 'K'};

QByteArray BuildMessage(int32_t kind, const QByteArray& payload) {
    QByteArray msg(kMarkerSize + kBlockHeader + payload.size(), Qt::Uninitialized);
    unsigned char* p = reinterpret_cast<unsigned char*>(msg.data());
    std::memcpy(p, kMarker, kMarkerSize);
    // The length leaves the marker out: a 4-byte payload gives kBlockHeader + 4.
    bytecodec::PutI32(p + kMarkerSize, int32_t(payload.size() + kBlockHeader));
    bytecodec::PutI32(p + kMarkerSize + 4, kind);
    if (!payload.isEmpty())
        std::memcpy(p + kMarkerSize + kBlockHeader, payload.constData(), size_t(payload.size()));
    return msg;
}

// The block brings its own length and kind, so only the marker goes in front and its bytes stay as
// they were.
QByteArray Reframe(const QByteArray& block) {
    QByteArray msg;
    msg.reserve(kMarkerSize + block.size());
    msg.append(kMarker, kMarkerSize);
    msg.append(block);
    return msg;
}

// Gives the marker's offset, or -1. A marker ending exactly at the end of the data is not
// reported: with size 20, last is 0 and nothing is examined.
qsizetype FindMarker(const char* data, qsizetype size, qsizetype start) {
    if (start < 0) start = 0;
    const qsizetype last = size - kMarkerSize;  // exclusive: one byte must follow
    for (qsizetype i = start; i < last; ++i) {
        const void* hit = std::memchr(data + i, '#', size_t(last - i));
        if (hit == nullptr) return -1;
        i = static_cast<const char*>(hit) - data;
        // i is below size - kMarkerSize, so both the next byte and the whole comparison stay
        // inside the data.
        if (data[i + 1] == '$' && std::memcmp(data + i, kMarker, kMarkerSize) == 0) return i;
    }
    return -1;
}

namespace {

int32_t I32At(const char* p, qsizetype offset) {
    return bytecodec::GetI32(reinterpret_cast<const unsigned char*>(p) + offset);
}

// A block whose content is one record: its size follows from the name length, the
// point count and the payload length, each read where the one before puts it.
TLengthVerdict RecordBlock(const char* block, qsizetype have, qsizetype len) {
    // Block offsets of the record's length fields.
    constexpr qsizetype kRecord = kBlockHeader;
    // In a record with no name, points or payload the three length fields lie at record offsets
    // 25, 33 and 37, so the record ends at 41 and len must be kBlockHeader + 41.
    qsizetype at = kRecord + 25;  // name length
    // The claimed length is tested before the bytes at hand: a field beyond the block's own end is
    // a lie that no further bytes can mend, while one merely not yet received leaves the verdict
    // open.
    if (at + 4 > len) return TLengthVerdict::Lies;
    if (at + 4 > have) return TLengthVerdict::Open;
    const int32_t n = I32At(block, at);
    if (n < 0) return TLengthVerdict::Lies;
    at += 4 + qsizetype(n) + 4;  // point count, after the name and the number
    if (at + 4 > len) return TLengthVerdict::Lies;
    if (at + 4 > have) return TLengthVerdict::Open;
    const int32_t k = I32At(block, at);
    // Dividing what is left of the block bounds k before it is multiplied and moves the offset.
    if (k < 0 || qsizetype(k) > (len - at) / NetworkObject::kPointSize) return TLengthVerdict::Lies;
    at += 4 + qsizetype(k) * NetworkObject::kPointSize;  // payload length
    if (at + 4 > len) return TLengthVerdict::Lies;
    if (at + 4 > have) return TLengthVerdict::Open;
    const int32_t m = I32At(block, at);
    if (m < 0) return TLengthVerdict::Lies;
    return at + 4 + qsizetype(m) == len ? TLengthVerdict::Holds : TLengthVerdict::Lies;
}

// A kind-1 block: the count, then that many records, each behind its int32 length.
TLengthVerdict UserMapBlock(const char* block, qsizetype have, qsizetype len, TBlockWalk* walk) {
    // Too short to hold a count; ReadUserMapPayload reads such a block as no records.
    if (len < kBlockHeader + 4) return TLengthVerdict::Holds;
    // A negative left means the count is still unread. Cursor and left stay in the walk, so a
    // later call with more bytes resumes at the first unread record length.
    if (walk->left < 0) {
        if (have < kBlockHeader + 4) return TLengthVerdict::Open;
        const int32_t count = I32At(block, kBlockHeader);
        walk->cursor = kBlockHeader + 4;
        // Every record takes at least its length field.
        if (count < 0 || qsizetype(count) > (len - walk->cursor) / 4) return TLengthVerdict::Lies;
        walk->left = count;
    }
    while (walk->left > 0) {
        if (walk->cursor + 4 > len) return TLengthVerdict::Lies;
        if (walk->cursor + 4 > have) return TLengthVerdict::Open;
        const int32_t size = I32At(block, walk->cursor);
        if (size < 0 || qsizetype(size) > len - walk->cursor - 4) return TLengthVerdict::Lies;
        walk->cursor += 4 + qsizetype(size);
        --walk->left;
    }
    // Two records of 10 and 20 bytes take 4 + 14 + 24 = 42 bytes, so the cursor must end at
    // kBlockHeader + 42. What the records contain is not checked here.
    return walk->cursor == len ? TLengthVerdict::Holds : TLengthVerdict::Lies;
}

}  // namespace

// Holds speaks of the length only: it can be given before the whole block is there, so callers
// still compare the bytes at hand with it.
TLengthVerdict CheckBlockLength(const char* block, qsizetype have, TBlockWalk* walk) {
    if (have < 4) return TLengthVerdict::Open;
    const qsizetype len = I32At(block, 0);
    if (len < kBlockHeader || len > kMaxBlock) return TLengthVerdict::Lies;
    if (have < kBlockHeader) return TLengthVerdict::Open;
    // Bytes beyond the claimed length belong to whatever follows and must not be read as this
    // block's fields.
    have = std::min(have, len);
    switch (I32At(block, 4)) {
        case NetMetricsReq:
            return len <= kBlockHeader + 4 ? TLengthVerdict::Holds : TLengthVerdict::Lies;
        case NetDeleteObject: {
            if (len < kBlockHeader + 4) return TLengthVerdict::Holds;
            if (have < kBlockHeader + 4) return TLengthVerdict::Open;
            const int64_t count = I32At(block, kBlockHeader);
            // Computed in 64 bits so that a huge count cannot overflow. Three ids need
            // kBlockHeader + 16; a negative count is taken as zero, as ReadDeletePayload does.
            const int64_t holds = kBlockHeader + 4 + 4 * std::max<int64_t>(count, 0);
            return holds == len ? TLengthVerdict::Holds : TLengthVerdict::Lies;
        }
        case NetInsertObject:
        case NetInsertObjectFromDB:
        case NetInsertObjectSetID:
        case NetMetrics:
            return RecordBlock(block, have, len);
        case NetUserMap: {
            TBlockWalk own;
            return UserMapBlock(block, have, len, walk ? walk : &own);
        }
        default:
            return len <= kMaxOtherBlock ? TLengthVerdict::Holds : TLengthVerdict::Lies;
    }
}

// Returns the offset of the block, just past its marker, or -1 when no complete one is found.
qsizetype ExtractMessage(const QByteArray& buffer, QByteArray* block) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype m = FindMarker(buffer, from);
        if (m < 0) return -1;
        const qsizetype after = buffer.size() - m - kMarkerSize;
        TBlockWalk walk;
        const TLengthVerdict verdict = CheckBlockLength(buffer.constData() + m + kMarkerSize, after, &walk);
        if (verdict == TLengthVerdict::Lies) {
            // Only one byte is skipped, since a real marker may lie within the span the false
            // length claimed.
            from = m + 1;
            continue;
        }
        // An undecided block ends the search, even if a complete message lies behind it.
        if (verdict == TLengthVerdict::Open) return -1;
        const int32_t len = I32At(buffer.constData(), m + kMarkerSize);
        if (after < len) return -1;
        if (block) *block = buffer.mid(m + kMarkerSize, len);
        return m + kMarkerSize;
    }
}

int32_t BlockKind(const QByteArray& block) {
    if (block.size() < kBlockHeader) return 0;
    return bytecodec::GetI32(reinterpret_cast<const unsigned char*>(block.constData()) + 4);
}

QByteArray BlockPayload(const QByteArray& block) {
    return block.size() <= kBlockHeader ? QByteArray() : block.mid(kBlockHeader);
}

// A record that FromBytes refuses is skipped by its length and reading goes on; a length that does
// not fit ends the reading, keeping the records already read.
QVector<NetworkObject> ReadUserMapPayload(const QByteArray& payload) {
    QVector<NetworkObject> records;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(payload.constData());
    const qsizetype size = payload.size();
    if (size < 4) return records;
    const int32_t count = bytecodec::GetI32(p);
    qsizetype cursor = 4;
    for (int32_t i = 0; i < count; ++i) {
        if (size - cursor < 4) break;
        const int32_t len = bytecodec::GetI32(p + cursor);
        cursor += 4;
        if (len < 0 || len > size - cursor) break;
        NetworkObject rec;
        if (rec.FromBytes(payload.constData() + cursor, len)) records.push_back(rec);
        cursor += len;
    }
    return records;
}

QByteArray UserMapPayload(const QVector<NetworkObject>& records) {
    QByteArray out(4, '\0');
    bytecodec::PutI32(reinterpret_cast<unsigned char*>(out.data()), int32_t(records.size()));
    for (const NetworkObject& rec : records) {
        const QByteArray bytes = rec.ToBytes();
        unsigned char len[4];
        bytecodec::PutI32(len, int32_t(bytes.size()));
        out.append(reinterpret_cast<const char*>(len), 4);
        out.append(bytes);
    }
    return out;
}

QVector<int32_t> ReadDeletePayload(const QByteArray& payload) {
    QVector<int32_t> ids;
    if (payload.size() < 4) return ids;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(payload.constData());
    const int32_t count = bytecodec::GetI32(p);
    const qsizetype there = (payload.size() - 4) / 4;
    // The count is cut to the ids present: a count of 5 in a 12-byte payload yields (12 - 4) / 4 =
    // 2.
    const qsizetype n = count < 0 ? 0 : std::min<qsizetype>(count, there);
    ids.reserve(n);
    for (qsizetype i = 0; i < n; ++i) ids.push_back(bytecodec::GetI32(p + 4 + 4 * i));
    return ids;
}

QByteArray DeletePayload(const QVector<int32_t>& ids) {
    QByteArray out(4 + 4 * ids.size(), Qt::Uninitialized);
    unsigned char* p = reinterpret_cast<unsigned char*>(out.data());
    bytecodec::PutI32(p, int32_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) bytecodec::PutI32(p + 4 + 4 * i, ids[i]);
    return out;
}

}  // namespace netframe

using namespace netframe;

void TFrameReceiver::Append(const char* data, qsizetype size) {
    if (size <= 0) return;
    if (pos_ > 0) {
        // Compact once per arrival: everything before the cursor is consumed.
        buffer_.remove(0, pos_);
        searchFrom_ = std::max<qsizetype>(0, searchFrom_ - pos_);
        // Offsets move with the removed bytes. The walk's cursor counts from the block's start, so
        // it needs no change.
        if (marker_ >= 0) marker_ -= pos_;
        pos_ = 0;
    }
    buffer_.append(data, size);
}

void TFrameReceiver::DropWithoutMarker() {
    // No marker starts before size - 20. A marker that ends exactly at the buffer end
    // waits for the byte after it; otherwise only a possible marker start is kept.
    const qsizetype size = buffer_.size();
    // With 100 bytes and no marker, the last 19 are kept from offset 81; if a whole marker ends
    // the buffer, it is kept from offset 80.
    qsizetype keepFrom = size - (kMarkerSize - 1);
    if (size - kMarkerSize >= pos_ &&
        std::memcmp(buffer_.constData() + size - kMarkerSize, kMarker, kMarkerSize) == 0)
        keepFrom = size - kMarkerSize;
    if (keepFrom > pos_) pos_ = keepFrom;
    searchFrom_ = std::max(pos_, size - kMarkerSize);
}

// Hands out one block per call. False means more bytes are needed, and the state kept lets the
// next call go on from there.
bool TFrameReceiver::Next(QByteArray* block) {
    for (;;) {
        qsizetype m = marker_;
        if (m < 0) {
            m = FindMarker(buffer_, std::max(pos_, searchFrom_));
            if (m < 0) {
                DropWithoutMarker();
                if (pos_ == buffer_.size()) Clear();
                return false;
            }
        }
        // A walk is valid for one marker only; a newly found one must start afresh, or it would
        // inherit another block's cursor.
        if (marker_ != m) walk_ = TBlockWalk();
        // Bytes in front of the marker are noise.
        pos_ = m;
        marker_ = m;
        const qsizetype after = buffer_.size() - m - kMarkerSize;
        const TLengthVerdict verdict = CheckBlockLength(buffer_.constData() + m + kMarkerSize, after, &walk_);
        if (verdict == TLengthVerdict::Lies) {
            ++broken_;
            marker_ = -1;
            pos_ = m + 1;
            searchFrom_ = m + 1;
            continue;
        }
        // marker_ and walk_ stay set, so the next call neither searches again nor repeats the
        // records already walked.
        if (verdict == TLengthVerdict::Open) return false;
        const int32_t len = I32At(buffer_.constData(), m + kMarkerSize);
        if (after < len) return false;
        if (block) *block = buffer_.mid(m + kMarkerSize, len);
        marker_ = -1;
        pos_ = m + kMarkerSize + len;
        searchFrom_ = pos_;
        if (pos_ == buffer_.size()) {
            buffer_.clear();
            pos_ = searchFrom_ = 0;
        }
        return true;
    }
}

// Forgets the bytes and the place in them, but broken_ keeps its count.
void TFrameReceiver::Clear() {
    buffer_.clear();
    pos_ = searchFrom_ = 0;
    marker_ = -1;
    walk_ = TBlockWalk();
}

/*
 * Turns a NetworkObject into its byte record and back. Serialize and the private Read walk the
 * same field order, so a change to one needs the same change in the other and in GetSize.
 * Deserialize passes on just the count from Read, while FromBytes also wants its complete flag and
 * no bytes left over. ToBytes sizes its buffer with GetSize and cuts it to what Serialize wrote.
 */
#include "network/networkobject.h"

#include "model/bytecodec.h"

int NetworkObject::GetSize() const {
    // Summed in 64 bits so that large parts cannot wrap an int; a 3-byte name, two points and 10
    // payload bytes give 41 + 3 + 48 + 10 = 102.
    const qint64 size = qint64(kFixedSize) + header.name.toUtf8().size() + qint64(kPointSize) * points.size() +
                        payload.size();
    return size > INT32_MAX ? INT32_MAX : int(size);
}

int NetworkObject::Serialize(char* buf, int size) const {
    bytecodec::SerialWriter w(buf, size);
    const QByteArray name = header.name.toUtf8();
    unsigned char b8[8];
    bytecodec::PutU64(b8, uint64_t(code));
    // Each step stops the write as soon as the buffer is full.
    if (!w.I32(header.id) || !w.I32(header.reserved1) || !w.I32(header.reserved2) || !w.U8(header.flag) ||
        !w.Bytes(b8, 8) || !w.I32(type) || !w.I32(int32_t(name.size())) || !w.Bytes(name.constData(), int(name.size())) ||
        !w.I32(number) || !w.I32(int32_t(points.size())))
        return w.Pos();
    for (const tagDataPoint& p : points)
        if (!w.F64(p.lat) || !w.F64(p.lon) || !w.F64(p.height)) return w.Pos();
    if (!w.I32(int32_t(payload.size()))) return w.Pos();
    w.Bytes(payload.constData(), int(payload.size()));
    return w.Pos();
}

int NetworkObject::Deserialize(const char* buf, int size) {
    bool complete = false;
    return Read(buf, size, &complete);
}

int NetworkObject::Read(const char* buf, int size, bool* complete) {
    *complete = false;
    if (buf == nullptr || size <= 0) return 0;
    bytecodec::SerialReader r(buf, size);
    int32_t i32 = 0;
    uint8_t u8 = 0;
    if (!r.I32(i32)) return 0;
    header.id = i32;
    // pos trails the last whole field, so a short read reports where that field ended: with 10
    // bytes, id and reserved1 are taken and 8 is returned.
    int pos = r.Pos();
    if (!r.I32(i32)) return pos;
    header.reserved1 = i32;
    pos = r.Pos();
    if (!r.I32(i32)) return pos;
    header.reserved2 = i32;
    pos = r.Pos();
    if (!r.U8(u8)) return pos;
    header.flag = u8;
    pos = r.Pos();
    unsigned char b8[8];
    if (!r.Bytes(b8, 8)) return pos;
    code = int64_t(bytecodec::GetU64(b8));
    pos = r.Pos();
    if (!r.I32(i32)) return pos;
    type = i32;
    pos = r.Pos();
    int32_t n = 0;
    if (!r.I32(n)) return pos;
    if (n < 0) return -1;
    pos = r.Pos();
    if (n > r.Remaining()) return pos;
    header.name = QString::fromUtf8(buf + pos, n);
    // A second reader starts behind the name, so its positions are relative and base must be added
    // to each result from here on.
    bytecodec::SerialReader rest(buf + pos + n, size - pos - n);
    int base = pos + n;
    if (!rest.I32(i32)) return base;
    number = i32;
    int32_t k = 0;
    if (!rest.I32(k)) return base + 4;
    if (k < 0) return -1;
    // Points are added one by one as their bytes are really there, never sized by k.
    points.clear();
    for (int32_t i = 0; i < k; ++i) {
        // This one check covers all three doubles, which is why the reads below go untested.
        if (rest.Remaining() < kPointSize) return base + rest.Pos();
        tagDataPoint p;
        rest.F64(p.lat);
        rest.F64(p.lon);
        rest.F64(p.height);
        points.push_back(p);
    }
    int32_t m = 0;
    const int beforeM = rest.Pos();
    if (!rest.I32(m)) return base + beforeM;
    if (m < 0) return -1;
    if (m > rest.Remaining()) return base + rest.Pos();
    payload = QByteArray(buf + base + rest.Pos(), m);
    *complete = true;
    return base + rest.Pos() + m;
}

QByteArray NetworkObject::ToBytes() const {
    QByteArray bytes(GetSize(), Qt::Uninitialized);
    const int written = Serialize(bytes.data(), int(bytes.size()));
    bytes.truncate(written);
    return bytes;
}

bool NetworkObject::FromBytes(const char* buf, int size) {
    bool complete = false;
    const int used = Read(buf, size, &complete);
    return complete && used == size;
}

#include "documents/legendfile.h"

#include <QBuffer>
#include <QDataStream>
#include <cmath>
#include <cstring>

namespace legendfile {

namespace {

constexpr QDataStream::Version kVersion = QDataStream::Qt_4_8;

bool Finite(const QTransform& t) {
    const double m[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (double v : m)
        if (!std::isfinite(v)) return false;
    return true;
}

// The pixels of the picture that starts at the device's position: a non-null marker
// (int32), then a PNG whose header chunk gives its width and height. -1 when the bytes
// are not so (the decoder then refuses them), 0 for a null picture.
qint64 PicturePixels(QIODevice* device) {
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    const QByteArray head = device->peek(4 + 8 + 8 + 8);
    auto be32 = [&head](int at) {
        return (quint32(uchar(head[at])) << 24) | (quint32(uchar(head[at + 1])) << 16) |
               (quint32(uchar(head[at + 2])) << 8) | quint32(uchar(head[at + 3]));
    };
    if (head.size() >= 4 && be32(0) == 0) return 0;
    if (head.size() < 28 || std::memcmp(head.constData() + 4, kSignature, 8) != 0 ||
        head.mid(16, 4) != "IHDR")
        return -1;
    // A PNG's sizes are below 2^31; other values are for the decoder to refuse.
    const quint32 w = be32(20), h = be32(24);
    if (w > 0x7fffffffu || h > 0x7fffffffu) return -1;
    return qint64(w) * qint64(h);
}

}  // namespace

QByteArray Encode(const QVector<TLegendRecord>& records) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kVersion);
    out << qint32(records.size());
    for (const TLegendRecord& r : records) {
        out << qint32(r.kind);
        if (r.kind == TLegendRecord::Picture)
            out << r.image;
        else
            out << r.text;
        out << r.pos << r.transform << r.ratio;
    }
    return bytes;
}

int Decode(const QByteArray& bytes, QVector<TLegendRecord>* records) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(kVersion);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0) return kMalformed;
    // Records are read whole before any is handed on; the count is not trusted for
    // memory, only for the number of records that must follow.
    QVector<TLegendRecord> read;
    qint64 pixels = 0;
    for (qint32 i = 0; i < count; ++i) {
        TLegendRecord r;
        qint32 kind = 0;
        in >> kind;
        if (in.status() != QDataStream::Ok) return kMalformed;
        if (kind == TLegendRecord::PlainText || kind == TLegendRecord::HtmlText) {
            in >> r.text;
        } else if (kind == TLegendRecord::Picture) {
            const qint64 claimed = PicturePixels(&buffer);
            if (claimed > 0) {
                pixels += claimed;
                if (pixels > kMaxPicturePixels) return kTooLarge;
            }
            in >> r.image;
        } else {
            return kMalformed;
        }
        if (in.status() != QDataStream::Ok) return kMalformed;
        r.kind = kind;
        in >> r.pos;
        if (in.status() != QDataStream::Ok) return kMalformed;
        in >> r.transform;
        if (in.status() != QDataStream::Ok) return kMalformed;
        in >> r.ratio;
        if (in.status() != QDataStream::Ok) return kMalformed;
        if (!std::isfinite(r.pos.x()) || !std::isfinite(r.pos.y()) || !Finite(r.transform) ||
            !std::isfinite(r.ratio))
            return kMalformed;
        read.append(std::move(r));
    }
    if (records) *records = std::move(read);
    return int(count);
}

}  // namespace legendfile

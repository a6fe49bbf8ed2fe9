#include "documents/legendfile.h"

#include <QBuffer>
#include <QDataStream>
#include <cmath>

namespace legendfile {

namespace {

constexpr QDataStream::Version kVersion = QDataStream::Qt_4_8;

bool Finite(const QTransform& t) {
    const double m[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (double v : m)
        if (!std::isfinite(v)) return false;
    return true;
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
    for (qint32 i = 0; i < count; ++i) {
        TLegendRecord r;
        qint32 kind = 0;
        in >> kind;
        if (in.status() != QDataStream::Ok) return kMalformed;
        if (kind == TLegendRecord::PlainText || kind == TLegendRecord::HtmlText) {
            in >> r.text;
        } else if (kind == TLegendRecord::Picture) {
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

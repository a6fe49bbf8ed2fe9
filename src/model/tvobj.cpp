#include "model/tvobj.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/geometry.h"
#include "model/tf20map.h"
#include "model/tplane.h"

namespace {

// The fields between the font name and the code: offsets and lengths (16), extent (32),
// number and link number (8), kind, link status, link flags (3), extra (4), status and
// orientation (2), the two points (32) and the style (18).
constexpr int kFixedFieldBytes = 115;
// Offsets of the block fields within those fields.
constexpr int kSemOffsetAt = 0;
constexpr int kSemLengthAt = 4;
constexpr int kMetricOffsetAt = 8;
constexpr int kMetricLengthAt = 12;

double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

double SegmentDistance(double ax, double ay, double bx, double by, double qx, double qy) {
    return TPnt(ax, ay).DistanceToSegment(TPnt(bx, by), TPnt(qx, qy));
}

// Inside the polygon (x, y pairs) or on its border.
bool InsideOrOnBorder(const std::vector<double>& xy, double px, double py) {
    int count = int(xy.size());
    return count >= 4 && PointInPolygon(xy.data(), &count, px, py) >= 0;
}

// A zero-terminated text starting at pos; its length, or -1 when no terminator lies
// within the buffer.
int TextLength(const char* buf, int len, int pos) {
    if (pos < 0 || pos >= len) return -1;
    const void* z = std::memchr(buf + pos, 0, size_t(len - pos));
    return z ? int(static_cast<const char*>(z) - (buf + pos)) : -1;
}

}  // namespace

TVObj::TVObj() {
    // Interned once: every object starts with these codes.
    static const TInternedText kDefaultCode("15500000"), kDefaultCode2("00000000");
    Code = kDefaultCode;
    Code2 = kDefaultCode2;
    Type = kObjVector;
    Order = 0;
    Visible = 1;
}

TVObj::TVObj(const TVObj& o)
    : CPntContainer(o),
      Extent(o.Extent),
      FirstPnt(o.FirstPnt),
      LastPnt(o.LastPnt),
      SemText(o.SemText),
      SemOffset(o.SemOffset),
      SemLength(o.SemLength),
      MetricOffset(o.MetricOffset),
      MetricLength(o.MetricLength),
      Number(o.Number),
      LinkNumber(o.LinkNumber),
      Extra(o.Extra),
      FontName(o.FontName),
      Code(o.Code),
      Code2(o.Code2),
      Style(o.Style),
      Kind(o.Kind),
      LinkStatus(o.LinkStatus),
      LinkFlags(o.LinkFlags),
      Status(o.Status),
      Orientation(o.Orientation) {
    // A copy still reads its metric through the source's plane until it is inserted
    // somewhere else.
    Parent = o.Parent;
    Count = o.Count;
    Bounds = o.Bounds;
}

TVObj::~TVObj() {
    // The parent may already be gone (copies handed out by hit tests keep the link), so
    // nothing here may reach it.
    Parent = nullptr;
}

TObj* TVObj::Clone() const { return new TVObj(*this); }

TPlane* TVObj::OwnerPlane() const { return dynamic_cast<TPlane*>(Parent); }

TF20Map* TVObj::OwnerMap() const {
    TPlane* plane = OwnerPlane();
    return plane ? dynamic_cast<TF20Map*>(plane->Parent) : nullptr;
}

bool TVObj::InMemoryOnlyMap() const {
    TF20Map* map = OwnerMap();
    return map && map->IsMemoryOnly();
}

void TVObj::SyncMemoryMetric() {
    if (InMemoryOnlyMap()) MetricLength = uint32_t(std::size_t(Size()) * 16);
}

void TVObj::Clear() {
    CPntContainer::Clear();
    SyncMemoryMetric();
}

int TVObj::Remove(int index, bool erase) {
    int r = CPntContainer::Remove(index, erase);
    if (r == 0 && erase) SyncMemoryMetric();
    return r;
}

TPnt* TVObj::Insert(TPnt* point, int index) {
    TPnt* p = CPntContainer::Insert(point, index);
    if (p) SyncMemoryMetric();
    return p;
}

TPnt* TVObj::At(int index) const {
    if (index < 0 || index >= Count || index >= Size()) return nullptr;
    return (*Points)[size_t(index)].get();
}

int TVObj::IndexOf(const TPnt* point) const {
    if (!point) return -1;
    for (size_t i = 0; i < Points->size(); ++i) {
        const TPnt* p = (*Points)[i].get();
        if (p && p->X == point->X && p->Y == point->Y) return int(i);
    }
    return -1;
}

int TVObj::RecountMetric() {
    int n = LoadMetric();
    if (n <= 0) return 1;
    uint32_t bytes = uint32_t(n) * 16;
    if (bytes != MetricLength) {
        MetricLength = bytes;
        SaveMetric();
    }
    return int(MetricLength);
}

void TVObj::Reset() {
    Clear();
    FontName.clear();
    SemOffset = SemLength = MetricOffset = MetricLength = 0;
    Extent.SetZero();
    Number = 0;
    LinkNumber = 0;
    Kind = LinkStatus = Status = Orientation = '0';
    LinkFlags = 0;
    Extra = 0;
    FirstPnt = TPnt();
    LastPnt = TPnt();
    Style = TSignStyle();
    Code.clear();
    Code2.clear();
    SemText.clear();
}

int TVObj::GetPoints(double* xy) const {
    int n = 0;
    for (const auto& p : *Points) {
        if (!p) continue;
        xy[2 * n] = p->X;
        xy[2 * n + 1] = p->Y;
        ++n;
    }
    return n;
}

int TVObj::SetPoints(int n, const double* xy) {
    if (Points.Made()) Points->clear();
    if (n <= 0 || !xy) {
        Count = 0;
        SyncMemoryMetric();
        return n > 0 ? 0 : n;
    }
    Points->reserve(size_t(n));
    TRectD b(xy[0], xy[1], xy[0], xy[1]);
    for (int i = 0; i < n; ++i) {
        Points->push_back(std::make_shared<TPnt>(xy[2 * i], xy[2 * i + 1]));
        b.Unite(TRectD(xy[2 * i], xy[2 * i + 1], xy[2 * i], xy[2 * i + 1]));
    }
    Bounds = b;
    Count = n;
    SyncMemoryMetric();
    return n;
}

void TVObj::FreePoints() {
    if (Points.Made()) Points->clear();
    Count = 0;
    SyncMemoryMetric();
}

std::vector<double> TVObj::MetricPoints() const {
    std::vector<double> xy;
    if (!OwnerMap()) {
        // Not in a map: the points it holds are its metric.
        xy.resize(Points->size() * 2);
        xy.resize(size_t(GetPoints(xy.data())) * 2);
        return xy;
    }
    if (MetricLength == 0) return xy;
    // Room for the loaded points too: a memory-only object answers with those.
    size_t room = std::max<size_t>(MetricLength, std::size_t(Size()) * 16);
    std::vector<unsigned char> raw(room, 0);
    int got = ReadMetric(raw.data(), int(MetricLength));
    if (got <= 0) return xy;
    size_t n = std::min(size_t(got), room) / 16;
    xy.resize(n * 2);
    for (size_t i = 0; i < n * 2; ++i) xy[i] = bytecodec::GetF64(raw.data() + 8 * i);
    return xy;
}

bool TVObj::HitTest(TPnt p, double tol) const {
    TRectD box = Extent;
    box.Inflate(-4 * tol, -4 * tol, 4 * tol, 4 * tol);
    if (box.ContainsPoint(p.X, p.Y) == 0) return false;

    switch (Kind) {
        case kKindPoint:
            return std::fabs(FirstPnt.X - p.X) <= 4 * tol && std::fabs(FirstPnt.Y - p.Y) <= 4 * tol;
        case kKindArea:
        case kKindHole:
        case kKindText:
        case kKindTemplateText: {
            if (MetricLength < 32) return false;
            std::vector<double> xy = MetricPoints();
            if (xy.size() < 4) return false;
            if (Kind == kKindText || Kind == kKindTemplateText) {
                // A caption's metric is its box, open at the end: the baseline box of a
                // text, the four corners of a caption laid out by a template.
                xy.push_back(xy[0]);
                xy.push_back(xy[1]);
            }
            return InsideOrOnBorder(xy, p.X, p.Y);
        }
        case kKindCondLine:
            if (SegmentDistance(FirstPnt.X, FirstPnt.Y, LastPnt.X, LastPnt.Y, p.X, p.Y) <= 4 * tol) return true;
            [[fallthrough]];
        case kKindLine:
        case kKindCompactText:
        case kKindSpacedText: {
            if (MetricLength < 32) return false;
            std::vector<double> xy = MetricPoints();
            for (size_t i = 0; i + 3 < xy.size(); i += 2)
                if (SegmentDistance(xy[i], xy[i + 1], xy[i + 2], xy[i + 3], p.X, p.Y) <= tol + 2) return true;
            return false;
        }
        default:
            return false;
    }
}

double TVObj::GetArea() const {
    if (MetricLength / 16 < 3) return 0.0;
    std::vector<double> xy = MetricPoints();
    size_t m = xy.size() / 2;
    if (m < 2) return 0.0;
    auto X = [&](size_t i) { return xy[2 * i]; };
    auto Y = [&](size_t i) { return xy[2 * i + 1]; };
    // The last point repeats the first and is not used.
    double sum = 0.0;
    for (size_t i = 1; i <= m - 2; ++i) sum += (X(i - 1) - X(i)) * (Y(i) + Y(i - 1));
    sum += (X(m - 2) - X(0)) * (Y(m - 2) + Y(0));
    return std::fabs(sum) / 2.0;
}

double TVObj::GetLength() const {
    uint32_t n = MetricLength / 16;
    if (n <= 1) return 0.0;
    if (n == 2) return Dist(FirstPnt.X, FirstPnt.Y, LastPnt.X, LastPnt.Y);
    std::vector<double> xy = MetricPoints();
    double sum = 0.0;
    for (size_t i = 0; i + 3 < xy.size(); i += 2) sum += Dist(xy[i], xy[i + 1], xy[i + 2], xy[i + 3]);
    return sum;
}

void TVObj::BuildRectangle(TPnt base, int width, int length, TPnt* second, TPnt* third, TPnt* fourth) {
    Clear();
    if (!second || !third || !fourth) return;
    double dx = second->X - base.X, dy = second->Y - base.Y;
    double d = std::hypot(dx, dy);
    if (d < 1e-12) {
        // No direction to build along.
        *third = *fourth = *second;
        return;
    }
    second->X = base.X + length * dx / d + 0.5;
    second->Y = base.Y + length * dy / d + 0.5;
    if (std::fabs(dy) < 0.001) {
        double sign = dx < 0 ? -1.0 : 1.0;
        *third = TPnt(second->X, second->Y + width * sign);
        *fourth = TPnt(base.X, base.Y + width * sign);
    } else {
        *third = TPnt(second->X - width * dy / d, second->Y + width * dx / d);
        *fourth = TPnt(base.X - width * dy / d, base.Y + width * dx / d);
    }
}

// --- serialised form ---

int TVObj::GetSerialSize() const {
    int64_t size = kNodeHeaderSize + 4 + kFixedFieldBytes + int64_t(FontName.size() + Code.size() + Code2.size()) +
                   int64_t(MetricLength) + int64_t(std::max<size_t>(SemLength, SemText.size()));
    return ClampSerialSize(size);
}

int TVObj::SerializeBody(char* buf, int len) const {
    int pos = SerializeHeader(buf, len);
    if (pos >= len) return pos;
    bytecodec::SerialWriter w(buf + pos, len - pos);
    bool ok = w.Text(FontName) && w.I32(int32_t(SemOffset)) && w.I32(int32_t(SemLength)) &&
         w.I32(int32_t(MetricOffset)) && w.I32(int32_t(MetricLength)) && w.F64(Extent.x1) && w.F64(Extent.y1) &&
         w.F64(Extent.x2) && w.F64(Extent.y2) && w.I32(Number) && w.I32(LinkNumber) && w.U8(uint8_t(Kind)) &&
         w.U8(uint8_t(LinkStatus)) && w.U8(LinkFlags) && w.I32(Extra) && w.U8(uint8_t(Status)) &&
         w.U8(uint8_t(Orientation)) && w.F64(FirstPnt.X) && w.F64(FirstPnt.Y) && w.F64(LastPnt.X) &&
         w.F64(LastPnt.Y);
    if (ok) {
        unsigned char style[TSignStyle::kSize];
        Style.ToBytes(style);
        ok = w.Bytes(style, TSignStyle::kSize) && w.Text(Code) && w.Text(Code2);
    }
    if (ok && MetricLength > 0) {
        // Bytes that cannot be read go out as zeros; the buffer also has room for the
        // loaded points, which is what a memory-only object answers with.
        size_t room = std::max<size_t>(MetricLength, std::size_t(Size()) * 16);
        std::vector<unsigned char> metric(room, 0);
        if (OwnerMap())
            ReadMetric(metric.data(), int(MetricLength));
        else
            for (size_t i = 0; i < Points->size() && (i + 1) * 16 <= MetricLength; ++i) {
                bytecodec::PutF64(metric.data() + 16 * i, (*Points)[i]->X);
                bytecodec::PutF64(metric.data() + 16 * i + 8, (*Points)[i]->Y);
            }
        ok = w.Bytes(metric.data(), int(MetricLength));
    }
    if (ok) {
        std::string sem;
        ReadSem(sem);
        size_t z = sem.find('\0');
        if (z != std::string::npos) sem.resize(z);
        w.Text(sem);
    }
    return pos + w.Pos();
}

int TVObj::Serialize(char* buf, int len) const { return SerializeBody(buf, len); }

int TVObj::CheckSerial(const char* buf, int len, int32_t type) {
    if (!buf || len < kNodeHeaderSize) return kErrFormat;
    const auto* u = reinterpret_cast<const unsigned char*>(buf);
    if (bytecodec::GetI32(u) != type) return kErrFormat;
    int pos = kNodeHeaderSize;
    int font = TextLength(buf, len, pos);
    if (font < 0) return kErrFormat;
    pos += font + 1;
    if (len - pos < kFixedFieldBytes) return kErrFormat;
    const uint32_t semOffset = bytecodec::GetU32(u + pos + kSemOffsetAt);
    const uint32_t semLength = bytecodec::GetU32(u + pos + kSemLengthAt);
    const uint32_t metricOffset = bytecodec::GetU32(u + pos + kMetricOffsetAt);
    const uint32_t metricLength = bytecodec::GetU32(u + pos + kMetricLengthAt);
    // The lengths are the sender's file blocks, which a receiver may keep: a block past
    // the limits or past the end of any 32-bit file is damage.
    if (semLength > uint32_t(kMaxSerialSemBytes) || uint64_t(semOffset) + semLength > UINT32_MAX ||
        uint64_t(metricOffset) + metricLength > UINT32_MAX)
        return kErrFormat;
    pos += kFixedFieldBytes;
    for (int i = 0; i < 2; ++i) {  // code, second code
        int n = TextLength(buf, len, pos);
        if (n < 0) return kErrFormat;
        pos += n + 1;
    }
    if (metricLength % 16 != 0 || metricLength > uint32_t(kMaxSerialMetricBytes) ||
        metricLength > uint32_t(len - pos))
        return kErrFormat;
    pos += int(metricLength);
    int sem = TextLength(buf, len, pos);
    if (sem < 0) return kErrFormat;
    pos += sem + 1;
    if (type == kObjOto) {
        if (len - pos < 2) return kErrFormat;
        pos += 2;
    }
    return pos;
}

int TVObj::DeserializeBody(const char* buf, int len) {
    // Callers have checked the buffer with CheckSerial: every read below fits.
    const int32_t numberAtInsert = Number;
    int pos = DeserializeHeader(buf, len);
    bytecodec::SerialReader r(buf + pos, len - pos);
    int32_t semOffset = 0, semLength = 0, metricOffset = 0, metricLength = 0;
    uint8_t kind = 0, linkStatus = 0, status = 0, orientation = 0;
    std::string text;
    r.Text(text);
    FontName = text;
    r.I32(semOffset);
    r.I32(semLength);
    r.I32(metricOffset);
    r.I32(metricLength);
    r.F64(Extent.x1);
    r.F64(Extent.y1);
    r.F64(Extent.x2);
    r.F64(Extent.y2);
    r.I32(Number);
    r.I32(LinkNumber);
    r.U8(kind);
    r.U8(linkStatus);
    r.U8(LinkFlags);
    r.I32(Extra);
    r.U8(status);
    r.U8(orientation);
    r.F64(FirstPnt.X);
    r.F64(FirstPnt.Y);
    r.F64(LastPnt.X);
    r.F64(LastPnt.Y);
    unsigned char style[TSignStyle::kSize];
    r.Bytes(style, TSignStyle::kSize);
    Style.FromBytes(style);
    r.Text(text);
    Code = text;
    r.Text(text);
    Code2 = text;
    SemOffset = uint32_t(semOffset);
    SemLength = uint32_t(semLength);
    MetricOffset = uint32_t(metricOffset);
    MetricLength = uint32_t(metricLength);
    Kind = char(kind);
    LinkStatus = char(linkStatus);
    Status = char(status);
    Orientation = char(orientation);

    const int metricAt = pos + r.Pos();
    std::vector<double> xy(MetricLength / 16 * 2);
    const auto* u = reinterpret_cast<const unsigned char*>(buf + metricAt);
    for (size_t i = 0; i < xy.size(); ++i) xy[i] = bytecodec::GetF64(u + 8 * i);
    bytecodec::SerialReader tail(buf + metricAt + MetricLength, len - metricAt - int(MetricLength));
    std::string sem;
    tail.Text(sem);
    pos = metricAt + int(MetricLength) + tail.Pos();

    // The header's point count is the sender's; this object holds no points yet.
    if (Points.Made()) Points->clear();
    Count = 0;
    SemText.clear();

    TF20Map* map = OwnerMap();
    const bool memoryOnly = map && map->IsMemoryOnly();
    if (map && !memoryOnly) {
        // The sender's number indexes the sender's records. Here the object's record is
        // the one its number points at, so it keeps the number the plane gave it at
        // insertion (the next free record); with the sender's number later rewrites
        // would hit another object's record.
        if (numberAtInsert > 0)
            Number = numberAtInsert;
        else
            Number = map->LastNumber < INT32_MAX ? ++map->LastNumber : -1;
    }
    if (memoryOnly && Number > map->LastNumber) map->LastNumber = Number;
    // Stored when more bytes follow the semantics; a memory-only map keeps the points
    // and text in the object in any case, so that its metric length matches them.
    if (pos < len || memoryOnly) {
        WriteNew(xy.data(), int(MetricLength), sem, int(sem.size()));
        if (memoryOnly) {
            // No file blocks: the points and the text are the object's own.
            MetricOffset = 0;
            MetricLength = uint32_t(std::size_t(Size()) * 16);
            SemOffset = 0;
            SemLength = 0;
        }
        ExtendBounds(TRectD(), true);
    }
    return pos;
}

int TVObj::Deserialize(const char* buf, int len) {
    int size = CheckSerial(buf, len, Type);
    if (size < 0) return size;
    return DeserializeBody(buf, len);
}

#include "model/tplane.h"

#include <cstdint>
#include <cstring>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/storelookup.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tvobj.h"

namespace {

// The smallest serialised object: header, four empty texts and the fixed fields.
constexpr int kMinSerialObject = kNodeHeaderSize + 119;
constexpr int kSignRecordSize = 28;

bool IsObjectType(int32_t type) { return type == kObjVector || type == kObjOto; }

int TextLength(const char* buf, int len, int pos) {
    if (pos < 0 || pos >= len) return -1;
    const void* z = std::memchr(buf + pos, 0, size_t(len - pos));
    return z ? int(static_cast<const char*>(z) - (buf + pos)) : -1;
}

// Map point to screen point with a map's view parameters.
void ToScreen(const TParamMap& pm, double x, double y, double* sx, double* sy) {
    *sx = (x - pm.VisibleRect.x1) * pm.PixelsPerUnit + pm.ScreenRect.x1;
    *sy = (pm.VisibleRect.y2 - y) * pm.PixelsPerUnit + pm.ScreenRect.y1;
}

}  // namespace

TPlane::TPlane() {
    Type = kObjPlane;
    Count = 0;
    Order = 1;
    Visible = 1;
    // No room is reserved up front: planes also come from the network, where a small
    // message may describe many empty planes. The sheet reader knows its object counts.
}

TPlane::TPlane(const TPlane& o) : CObjContainer() {
    Type = kObjPlane;
    Children->reserve(o.Children->size());
    for (const auto& child : *o.Children) {
        if (!child) continue;
        TObj* copy = child->Clone();
        if (!copy) continue;
        if (!IsObjectType(copy->Type)) {
            delete copy;
            continue;
        }
        // No map yet: the clones keep their numbers.
        CObjContainer::Insert(copy, -1);
    }
    Count = o.Count;
    Parent = o.Parent;
    Order = o.Order;
    Visible = o.Visible;
    Name = o.Name;
    Code = o.Code;
    MaxMetric = o.MaxMetric;
    Attr1 = o.Attr1;
    Attr2 = o.Attr2;
    Style = o.Style;
    Deleted = 0;
}

TPlane::~TPlane() = default;

TObj* TPlane::Clone() const { return new TPlane(*this); }

TMap* TPlane::OwnerMap() const { return dynamic_cast<TMap*>(Parent); }

TF20Map* TPlane::OwnerF20Map() const { return dynamic_cast<TF20Map*>(Parent); }

TObj* TPlane::Insert(TObj* obj, int index) {
    if (!obj) return nullptr;
    if ((Type == kObjPlane || Type == kObjOtoPlane) && !IsObjectType(obj->Type)) return nullptr;
    return InsertHeld(TNodeRef(obj), index);
}

TObj* TPlane::InsertHeld(TNodeRef held, int index) {
    TObj* obj = held.get();
    if (!obj) return nullptr;
    if ((Type == kObjPlane || Type == kObjOtoPlane) && !IsObjectType(obj->Type)) return nullptr;
    CObjContainer::InsertHeld(std::move(held), index);
    TVObj* o = dynamic_cast<TVObj*>(obj);
    TF20Map* map = OwnerF20Map();
    if (o && map) {
        if (o->Number == -1 || uint32_t(o->Number) > uint32_t(map->LastNumber)) {
            // A counter at its end gives no further numbers: the object stays unnumbered.
            o->Number = map->LastNumber < INT32_MAX ? ++map->LastNumber : -1;
        }
    }
    return obj;
}

bool TPlane::IsActive() const { return (Style.ActiveMarker() & 0x7F) == 0x7F; }

void TPlane::SetActive(bool active) { Style.ActiveMarker() = active ? TPlaneStyle::kActiveMarker : 0; }

void TPlane::Reset() {
    Clear();
    Code.clear();
    Name.clear();
    MaxMetric = 0;
    std::memset(Style.Bytes, 0, sizeof Style.Bytes);
    Style.Palette = nullptr;
    Style.ColourCount = 0;
}

TVObj* TPlane::FindObjectByNumber(int number) const {
    // The map's number index first; with numbers shared between planes (the first one
    // found elsewhere) the plane is searched itself.
    if (const TMap* map = OwnerMap(); map != nullptr && map->IndexOf(this) >= 0) {
        TVObj* o = map->FindObjectByNumber(number);
        if (o == nullptr || o->Parent == this) return o;
    }
    for (const auto& child : *Children) {
        TVObj* o = dynamic_cast<TVObj*>(child.get());
        if (o && o->Number == number) return o;
    }
    return nullptr;
}

int TPlane::SetPalette(const TMap* map) {
    const unsigned char* data = nullptr;
    int32_t size = 0;
    if (!map || !FindStorePalette(map->Store, &data, &size)) return Style.ColourCount;
    Style.Palette = data;
    Style.ColourCount = size > 0 ? size / 4 : 0;
    return Style.ColourCount;
}

int TPlane::FindObjectsAt(TPnt p, double tol, std::vector<std::shared_ptr<TObj>>& found,
                          const TDrawnHitTest& drawnHit) const {
    const TMap* map = OwnerMap();
    if (!map || !map->Param) return 0;
    const TParamMap& pm = *map->Param;
    const size_t before = found.size();
    const unsigned char* lib = nullptr;
    int32_t libSize = 0;
    bool libLooked = false;

    for (const auto& child : *Children) {
        const TVObj* o = dynamic_cast<const TVObj*>(child.get());
        if (!o || o->Number == 0 || o->Deleted || (o->Style.StyleFlags & 2) || o->Visible != 1) continue;
        bool hit = false;
        const bool sign = (o->Kind == kKindPoint || o->Kind == kKindCondLine) && o->Style.LibraryKind == 1;
        // A sign is where it is drawn, at the size the present scale gives it, which its
        // library frame alone does not tell; a caption is where its text is drawn, which
        // its metric (a base line, or a box the template's lines overflow) need not cover.
        const int onDrawn = drawnHit && (sign || IsTextKind(o->Kind)) ? drawnHit(*o, p) : -1;
        if (onDrawn >= 0) {
            hit = onDrawn == 1;
        } else if (sign) {
            if (pm.VisibleRect.ContainsPoint(o->FirstPnt.X, o->FirstPnt.Y) == 0) continue;
            if (!libLooked) {
                libLooked = true;
                if (!FindStoreLibrary(map->Store, 1, &lib, &libSize)) lib = nullptr;
            }
            if (!lib || libSize < 4) return 0;
            int32_t signs = bytecodec::GetI32(lib);
            int s = o->Style.SignNumber;
            if (s < 1 || s > signs) s = 1;
            // A library too short for the sign's record cannot place it.
            if (int64_t(kSignRecordSize) * s + 20 > libSize) continue;
            const unsigned char* rec = lib + kSignRecordSize * s;
            int32_t f1 = bytecodec::GetI32(rec + 4), f2 = bytecodec::GetI32(rec + 8);
            int32_t f3 = bytecodec::GetI32(rec + 12), f4 = bytecodec::GetI32(rec + 16);
            double ax, ay, bx, by, px, py;
            ToScreen(pm, o->FirstPnt.X, o->FirstPnt.Y, &ax, &ay);
            ToScreen(pm, o->LastPnt.X, o->LastPnt.Y, &bx, &by);
            TRectD box(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
            // Frame values are sixths of a pixel.
            box.x1 -= f3 / 6;
            box.x2 -= f1 / 6;
            box.y1 += f2 / 6;
            box.y2 += f4 / 6;
            ToScreen(pm, p.X, p.Y, &px, &py);
            hit = px >= box.x1 && px <= box.x2 && py >= box.y1 && py <= box.y2;
        } else {
            hit = o->HitTest(p, tol);
        }
        if (hit) found.push_back(std::shared_ptr<TObj>(o->Clone()));
    }
    return int(found.size() - before);
}

// --- serialised form ---

int TPlane::GetSerialSize() const {
    int64_t size = kNodeHeaderSize + int64_t(Code.size() + Name.size()) + 18;
    for (const auto& child : *Children)
        if (child) size += child->GetSerialSize();
    return ClampSerialSize(size);
}

int TPlane::Serialize(char* buf, int len) const {
    int pos = SerializeHeader(buf, len);
    if (pos >= len) return pos;
    int count = 0;
    for (const auto& child : *Children)
        if (child) ++count;
    bytecodec::SerialWriter w(buf + pos, len - pos);
    w.Text(Code) && w.Text(Name) && w.I32(MaxMetric) && w.I32(Attr1) && w.I32(Attr2) && w.I32(count);
    pos += w.Pos();
    for (const auto& child : *Children) {
        if (pos >= len) break;
        if (child) pos += child->Serialize(buf + pos, len - pos);
    }
    return pos;
}

int TPlane::CheckSerial(const char* buf, int len) {
    if (!buf || len < kNodeHeaderSize) return kErrFormat;
    const auto* u = reinterpret_cast<const unsigned char*>(buf);
    int32_t type = bytecodec::GetI32(u);
    if (type != kObjPlane && type != kObjOtoPlane) return kErrFormat;
    int pos = kNodeHeaderSize;
    for (int i = 0; i < 2; ++i) {  // code, name
        int n = TextLength(buf, len, pos);
        if (n < 0) return kErrFormat;
        pos += n + 1;
    }
    if (len - pos < 16) return kErrFormat;
    int32_t n = bytecodec::GetI32(u + pos + 12);
    pos += 16;
    if (n < 0 || n > kMaxSerialPlaneObjects || int64_t(n) * kMinSerialObject > int64_t(len - pos))
        return kErrFormat;
    for (int32_t i = 0; i < n; ++i) {
        if (len - pos < 4) return kErrFormat;
        int32_t objType = bytecodec::GetI32(u + pos);
        if (!IsObjectType(objType)) return kErrFormat;
        int size = TVObj::CheckSerial(buf + pos, len - pos, objType);
        if (size < 0) return kErrFormat;
        pos += size;
    }
    return pos;
}

int TPlane::Deserialize(const char* buf, int len) {
    int checked = CheckSerial(buf, len);
    if (checked < 0) return checked;
    // The whole plane is known to be well formed: every read below fits.
    int pos = DeserializeHeader(buf, len);
    bytecodec::SerialReader r(buf + pos, len - pos);
    r.Text(Code);
    r.Text(Name);
    r.I32(MaxMetric);
    r.I32(Attr1);
    r.I32(Attr2);
    Clear();
    int32_t n = 0;
    r.I32(n);
    pos += r.Pos();
    for (int32_t i = 0; i < n; ++i) {
        TVObj* obj = uint8_t(buf[pos]) == kObjOto ? new TOtoObj : new TVObj;
        Insert(obj, -1);
        int used = obj->Deserialize(buf + pos, len - pos);
        if (used <= 0) break;  // cannot happen after the check
        ExtendBounds(obj->Bounds, true);
        pos += used;
    }
    return pos;
}

/*
 * Copies, destroys and serialises the state common to model nodes. A node's lifetime rests on one
 * atomic word that carries both the holder count and the arena flag: the last Release either
 * deletes the node or returns its memory to its block. The base Serialize and Deserialize handle
 * just the fixed header, whose fields are written and read in the same order.
 */
#include "model/tobj.h"

#include "model/bytecodec.h"
#include "model/tobjarena.h"

// Copies carry the node's values but never its place in a tree.
TObj::TObj(const TObj& o)
    : Parent(nullptr),
      Bounds(o.Bounds),
      Type(o.Type),
      Order(o.Order),
      Visible(o.Visible),
      Count(o.Count),
      Deleted(o.Deleted) {}

TObj& TObj::operator=(const TObj& o) {
    // Parent and the holder count stay the target's own.
    if (this != &o) {
        Type = o.Type;
        Bounds = o.Bounds;
        Count = o.Count;
        Deleted = o.Deleted;
        Order = o.Order;
        Visible = o.Visible;
    }
    return *this;
}

void TObj::Release() const noexcept {
    // acq_rel makes the other holders' writes visible to the thread that destroys the node. For an
    // arena node with one holder, before is 0x40000001 and the mask leaves 1.
    const int32_t before = refs_.fetch_sub(1, std::memory_order_acq_rel);
    if ((before & kRefMask) != 1) return;
    TObj* self = const_cast<TObj*>(this);
    if (before & kArenaBit) {
        // The block piece starts at the most derived object.
        void* piece = dynamic_cast<void*>(self);
        // Destroyed first, because giving the piece back may unmap its block.
        self->~TObj();
        objarena::Release(piece);
    } else {
        delete self;
    }
}

TObj::~TObj() {
    Deleted = 1;
    Parent = nullptr;
    Count = 0;
}

void TObj::ExtendBounds(const TRectD& rect, bool extend) {
    if (rect.IsEmpty() || !extend) {
        RecalcBounds();
        return;
    }
    if (Bounds.IsEmpty())
        Bounds = rect;
    else
        Bounds.Unite(rect);
}

int TObj::SerializeHeader(char* buf, int len) const {
    bytecodec::SerialWriter w(buf, len);
    // Stops at the first field refused; a whole header is 4 + 32 + 4 + 4 + 1 + 1 = 46 bytes.
    w.I32(Type) && w.F64(Bounds.x1) && w.F64(Bounds.y1) && w.F64(Bounds.x2) && w.F64(Bounds.y2) && w.I32(Count) &&
        w.I32(Deleted) && w.U8(Order) && w.U8(Visible);
    return w.Pos();
}

int TObj::DeserializeHeader(const char* buf, int len) {
    // The header is read whole or not at all, so a short buffer leaves the node as it was.
    if (len < kNodeHeaderSize) return 0;
    bytecodec::SerialReader r(buf, len);
    int32_t type = 0, count = 0, deleted = 0;
    TRectD b;
    uint8_t order = 0, visible = 0;
    r.I32(type);
    r.F64(b.x1);
    r.F64(b.y1);
    r.F64(b.x2);
    r.F64(b.y2);
    r.I32(count);
    r.I32(deleted);
    r.U8(order);
    r.U8(visible);
    Type = int16_t(type);
    Bounds = b;
    Count = count;
    Deleted = deleted;
    Order = order;
    Visible = visible;
    return r.Pos();
}

int TObj::Serialize(char* buf, int len) const { return SerializeHeader(buf, len); }

int TObj::Deserialize(const char* buf, int len) { return DeserializeHeader(buf, len); }

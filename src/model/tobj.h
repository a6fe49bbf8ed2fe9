#pragma once
// The common base of every node of the map model: region, map, plane, object.

#include <atomic>
#include <cstdint>

#include "model/trectd.h"

// Type codes of model nodes, stored as an int32 in every node.
enum TObjType : int32_t {
    kObjNone = 0,
    kObjOto = 1,        // tactical-situation object
    kObjVector = 2,     // vector map object
    kObjPlane = 3,      // plane
    kObjOtoPlane = 4,   // tactical plane
    kObjVectorMap = 5,  // vector map
    kObjMatrix = 6,     // height matrix (a code only)
    kObjRaster = 7,     // raster map
    kObjUserMap = 8,    // user map
    kObjRegion = 9,     // region
};

// Size of the node header of the serialised form.
constexpr int kNodeHeaderSize = 46;

// Serialised sizes add up in 64 bits: a sum that does not fit an int is no size a buffer
// can have, and stops at INT32_MAX instead of wrapping.
inline int ClampSerialSize(int64_t size) { return size > INT32_MAX ? INT32_MAX : int(size); }

class TObj {
public:
    TObj() = default;
    TObj(const TObj& other);
    TObj& operator=(const TObj& other);
    // Marks the node deleted and clears its parent link and count as it goes.
    virtual ~TObj();

    virtual void Clear() = 0;
    // A new heap copy; the caller owns it.
    virtual TObj* Clone() const = 0;
    // Grows the bounds by rect; an empty rect or extend false recomputes them instead.
    virtual void ExtendBounds(const TRectD& rect, bool extend);
    virtual void RecalcBounds() = 0;
    // Adjusts the count by delta (0: recount) and passes the change up the tree.
    virtual void AddCount(int delta) = 0;
    virtual void ClearBounds() { Bounds.SetZero(); }
    virtual int GetSerialSize() const { return kNodeHeaderSize; }
    // Writes the node into buf, never more than len bytes; returns the bytes written.
    virtual int Serialize(char* buf, int len) const;
    // Reads the node from buf, never more than len bytes; returns the bytes read.
    virtual int Deserialize(const char* buf, int len);

    // The 46-byte node header alone, under the same rules.
    int SerializeHeader(char* buf, int len) const;
    int DeserializeHeader(const char* buf, int len);

    // Holders of the node (TNodeRef): one more, one fewer; the node is destroyed with
    // its last holder. A node nobody holds yet is owned by whoever made it.
    void AddRef() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept;
    // Holders now (a figure for tests).
    int RefCount() const noexcept { return refs_.load(std::memory_order_relaxed) & kRefMask; }
    // Marks a node placed in an object block (objarena), which its last holder gives
    // back to the block instead of deleting.
    void MarkArenaPiece() noexcept { refs_.fetch_or(kArenaBit, std::memory_order_relaxed); }

    // Stored in an order that leaves no padding between the fields (every map object
    // carries them); the serialised header keeps its own order. The type codes fit 16
    // bits, which leaves room for the holder count without growing the node.
    TObj* Parent = nullptr;  // never owning
    TRectD Bounds;
    int16_t Type = kObjNone;
    uint8_t Order = 1;
    uint8_t Visible = 1;
    int32_t Count = 0;
    int32_t Deleted = 0;

private:
    static constexpr int32_t kArenaBit = 0x40000000;
    static constexpr int32_t kRefMask = kArenaBit - 1;
    // The holder count, with kArenaBit for a node in an object block; never copied.
    mutable std::atomic<int32_t> refs_{0};
};

/*
 * Keeps a map as an ordered list of planes, which it inserts, finds, sorts, hit-tests, and writes
 * to or reads from one block of bytes. The plane queries walk Children and use dynamic_cast to
 * skip nodes that are not planes. Looking up an object by number goes through a cached index
 * instead, which is checked, extended or rebuilt under a mutex because a const call may change it.
 * Reading checks the whole buffer before the old planes are cleared. New planes enter through
 * Insert, which may refuse one and then leaves it to the caller to delete.
 */
#include "model/tmap.h"

#include <unordered_map>
#include <utility>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/tmapstyle.h"
#include "model/totoplane.h"
#include "model/tparammap.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"

namespace {
// The smallest serialised plane: header, two empty texts and four int32.
constexpr int kMinSerialPlane = kNodeHeaderSize + 2 + 16;

// Bubble sort by order byte: equal orders keep their relative order.
template <typename Vec>
void BubbleByOrder(Vec& v) {
    if (v.size() < 2) return;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            // The strict comparison leaves equal orders in place and lets the loop end. A null
            // entry is never swapped, so entries do not move past it. Orders 3, 1, 2 become 1, 2,
            // 3 in the first pass, and a second pass without swaps stops the loop.
            if (v[i + 1] && v[i] && v[i + 1]->Order < v[i]->Order) {
                std::swap(v[i], v[i + 1]);
                exchanged = true;
            }
        }
    }
}
}  // namespace

TMap::TMap()
    : Passport(new TPasportReg1),
      ownStyle_(std::make_shared<TMapStyle>()),
      ownParam_(std::make_shared<TParamMap>()) {
    // With this type Insert takes only nodes of type kObjPlane.
    Type = kObjVectorMap;
    Style = ownStyle_.get();
    Param = ownParam_.get();
    Children->reserve(20);
}

// The base is default-constructed, not copied, so the new map starts without planes. Copying the
// two shared pointers keeps the record and parameters alive for Style and Param even after the
// source map is gone.
TMap::TMap(const TMap& o)
    : CObjContainer(),
      Passport(o.Passport ? o.Passport->Clone() : new TPasportReg1),
      SheetName(o.SheetName),
      Title(o.Title),
      Store(o.Store),
      Style(o.Style),
      Param(o.Param),
      Frame(o.Frame),
      FileName(o.FileName),
      ownStyle_(o.ownStyle_),
      ownParam_(o.ownParam_) {
    Type = o.Type;
    for (int i = 0; i < 8; ++i) Corners[i] = o.Corners[i];
    Children->reserve(20);
}

// Where each number's first object stands: its plane's and its own position, and the
// object count of every plane when they were taken, so that objects appended since can
// be taken in without reading the whole map again.
struct TMap::NumberIndex {
    // Entries may be stale after a change to the planes, so IndexedObject verifies each one it
    // uses.
    std::unordered_map<int32_t, std::pair<int, int>> at;
    // Also the position in each plane from which ExtendNumberIndex goes on reading.
    std::vector<int> counts;
    // Each plane and the last object indexed in it, compared by address only: a plane
    // moved, or an object taken out or put in before the end, changes them.
    std::vector<const TObj*> planes;
    // Null for a plane in which nothing has been indexed.
    std::vector<const TObj*> lastIndexed;
};

// Each map deletes its own passport; the copy constructor clones it so that two maps never share
// one.
TMap::~TMap() { delete Passport; }

TObj* TMap::Clone() const { return new TMap(*this); }

TObj* TMap::Insert(TObj* plane, int index) {
    if (!plane) return nullptr;
    // A null return means the node was not taken and still belongs to the caller, as GetOrAddPlane
    // and Deserialize rely on.
    if ((Type == kObjVectorMap || Type == kObjUserMap) && plane->Type != kObjPlane) return nullptr;
    CObjContainer::Insert(plane, index);
    if (TPlane* p = dynamic_cast<TPlane*>(plane)) p->SetPalette(this);
    return plane;
}

int TMap::ScreenToMap(TPnt screen, TPnt* map) const {
    if (!Param || !map) return 0;
    double x = 0.0, y = 0.0;
    // A failed transform returns 0, like a point outside the bounds, but leaves *map unwritten. A
    // point that is merely outside still gets its coordinates.
    if (TViewTransform(*Param).ScreenToMap(screen.X, screen.Y, &x, &y) != 0) return 0;
    map->X = x;
    map->Y = y;
    return Bounds.ContainsPoint(x, y);
}

bool TMap::IsInView(const TObj* node) const {
    if (!node || !Param) return false;
    const TRectD& v = Param->VisibleRect;
    const TRectD& b = node->Bounds;
    // Both ends of the node's box are tested, so a box with swapped ends works too: with a visible
    // right edge of 100, a box from 120 to 90 stays in view.
    if (b.x1 > v.x2 && b.x2 > v.x2) return false;
    if (b.x1 < v.x1 && b.x2 < v.x1) return false;
    if (b.y1 < v.y1 && b.y2 < v.y1) return false;
    if (b.y1 > v.y2 && b.y2 > v.y2) return false;
    return true;
}

int TMap::GetDetailLevel() const {
    if (!Param) return 0;
    double c = Param->CurrentScale * 100.0;
    // Clamped before the cast, because converting a double beyond the int range is undefined. A
    // CurrentScale of 250 gives 25000 here.
    if (c > 2147483647.0) c = 2147483647.0;
    if (c < -2147483648.0) c = -2147483648.0;
    return DetailLevelFor(int(c), Scale);
}

int TMap::GetMaxMetricSize() const {
    int size = 0;
    for (const auto& child : *Children)
        if (const TPlane* p = dynamic_cast<const TPlane*>(child.get())) size = std::max(size, int(p->MaxMetric));
    return size;
}

TPlane* TMap::GetActivePlane() const {
    for (const auto& child : *Children)
        if (TPlane* p = dynamic_cast<TPlane*>(child.get()); p && p->IsActive()) return p;
    return nullptr;
}

int TMap::FindPlaneIndexByName(std::string name) const {
    // An empty name finds nothing, so planes without a name are not matched by accident.
    if (name.empty()) return -1;
    for (size_t i = 0; i < Children->size(); ++i)
        if (const TPlane* p = dynamic_cast<const TPlane*>((*Children)[i].get()); p && p->Name == name) return int(i);
    return -1;
}

TPlane* TMap::FindPlaneByName(std::string name) const {
    // The static cast holds because the search returns only positions whose node passed the
    // dynamic cast to TPlane.
    return static_cast<TPlane*>(At(FindPlaneIndexByName(std::move(name))));
}

int TMap::FindPlaneIndexByCode(std::string code) const {
    if (code.empty()) return -1;
    for (size_t i = 0; i < Children->size(); ++i)
        if (const TPlane* p = dynamic_cast<const TPlane*>((*Children)[i].get()); p && p->Code == code) return int(i);
    return -1;
}

TPlane* TMap::FindPlaneByCode(std::string code) const {
    return static_cast<TPlane*>(At(FindPlaneIndexByCode(std::move(code))));
}

TPlane* TMap::FindPlaneByCodeLetter(std::string code) const {
    if (code.empty()) return nullptr;
    for (const auto& child : *Children)
        if (TPlane* p = dynamic_cast<TPlane*>(child.get()); p && !p->Code.empty() && p->Code[0] == code[0]) return p;
    return nullptr;
}

// Needs an existing numberIndex_, with the lock held by the caller. Positions are range-checked
// and the object's number compared again, so a stale entry gives null rather than a wrong object.
TVObj* TMap::IndexedObject(int number) const {
    auto it = numberIndex_->at.find(number);
    if (it == numberIndex_->at.end()) return nullptr;
    const auto [pi, oi] = it->second;
    if (pi < 0 || size_t(pi) >= Children->size()) return nullptr;
    const auto* plane = dynamic_cast<const TPlane*>((*Children)[size_t(pi)].get());
    if (plane == nullptr || oi < 0 || size_t(oi) >= plane->Children->size()) return nullptr;
    auto* obj = dynamic_cast<TVObj*>((*plane->Children)[size_t(oi)].get());
    return obj && obj->Number == number ? obj : nullptr;
}

bool TMap::NumberIndexHolds() const {
    const NumberIndex& index = *numberIndex_;
    if (index.planes.size() != Children->size()) return false;
    for (size_t pi = 0; pi < Children->size(); ++pi) {
        const TObj* node = (*Children)[pi].get();
        if (node != index.planes[pi]) return false;
        const auto* plane = dynamic_cast<const TPlane*>(node);
        // With 5 objects indexed, position 4 must still hold the same object. Appending keeps it
        // there; removing an earlier object shortens or shifts the list, and inserting one before
        // it shifts another object into position 4.
        const int indexed = index.counts[pi];
        if (indexed == 0) continue;
        if (plane == nullptr || int(plane->Children->size()) < indexed ||
            (*plane->Children)[size_t(indexed - 1)].get() != index.lastIndexed[pi])
            return false;
    }
    return true;
}

bool TMap::ExtendNumberIndex() const {
    NumberIndex& index = *numberIndex_;
    if (!NumberIndexHolds()) return false;
    for (size_t pi = 0; pi < Children->size(); ++pi) {
        const auto* plane = dynamic_cast<const TPlane*>((*Children)[pi].get());
        const int now = plane ? int(plane->Children->size()) : 0;
        // Only the tail is read: if 5 objects were indexed and the plane now has 7, positions 5
        // and 6 are added. emplace keeps an entry that already exists, so a repeated number does
        // not replace the earlier one.
        for (int oi = index.counts[pi]; oi < now; ++oi)
            if (const auto* obj = dynamic_cast<const TVObj*>((*plane->Children)[size_t(oi)].get()))
                index.at.emplace(obj->Number, std::make_pair(int(pi), oi));
        index.counts[pi] = now;
        index.lastIndexed[pi] = now > 0 ? (*plane->Children)[size_t(now - 1)].get() : nullptr;
    }
    return true;
}

void TMap::RebuildNumberIndex() const {
    numberIndex_ = std::make_unique<NumberIndex>();
    numberIndex_->counts.assign(Children->size(), 0);
    numberIndex_->lastIndexed.assign(Children->size(), nullptr);
    // The plane addresses must be filled in before extending, since ExtendNumberIndex first
    // compares them with Children and would otherwise give up with an empty index. The zero counts
    // then make it read every plane from the start.
    for (const auto& child : *Children) numberIndex_->planes.push_back(child.get());
    ExtendNumberIndex();
}

TVObj* TMap::FindObjectByNumber(int number) const {
    // Held for the whole look-up, since a rebuild replaces the index that another thread could be
    // reading. It guards the index, not the planes themselves.
    std::lock_guard<std::mutex> hold(numberIndexLock_);
    if (!numberIndex_ || !NumberIndexHolds()) RebuildNumberIndex();
    if (TVObj* o = IndexedObject(number)) return o;
    // Not indexed yet: an object appended since, else the index is out of date (a
    // number changed, an object removed or moved); a miss is only believed after a
    // whole rebuild.
    if (ExtendNumberIndex())
        if (TVObj* o = IndexedObject(number)) return o;
    RebuildNumberIndex();
    return IndexedObject(number);
}

// Moving planes changes their positions, which the next look-up by number notices from the stored
// plane addresses.
void TMap::SortPlanes() { BubbleByOrder(*Children); }

void SortObjectsByOrder(std::vector<std::shared_ptr<TObj>>& v) { BubbleByOrder(v); }

TPlane* TMap::GetOrAddPlane(std::string code, std::string name, bool clear) {
    // An existing plane keeps its name, and the name argument is ignored. An empty code never
    // matches, so it leads to a new plane on each call.
    if (TPlane* p = FindPlaneByCode(code)) {
        if (clear) p->Clear();
        return p;
    }
    TPlane* p = new TPlane;
    p->SetName(std::move(name));
    p->SetCode(std::move(code));
    if (!Insert(p, -1)) {
        delete p;
        return nullptr;
    }
    return p;
}

void TMap::MovePlane(int index, bool next) {
    int n = Size();
    if (index < 0 || index >= n) return;
    int other = next ? index + 1 : index - 1;
    // The first plane cannot move back nor the last one forward; such calls change nothing.
    if (other < 0 || other >= n) return;
    std::swap((*Children)[size_t(index)], (*Children)[size_t(other)]);
}

int TMap::FindObjectsAt(TPnt p, std::vector<std::shared_ptr<TObj>>& found,
                        const TDrawnHitTest& drawnHit) const {
    if (!Param) return 0;
    // The map distance of one screen millimetre.
    double tol = Param->CurrentScale * 0.1;
    if (Param->ScreenRect.IsDegenerate()) return 0;
    for (const auto& child : *Children) {
        const TPlane* plane = dynamic_cast<const TPlane*>(child.get());
        if (!plane || plane->Deleted || plane->Visible != 1) continue;
        plane->FindObjectsAt(p, tol, found, drawnHit);
    }
    // The list is not cleared here, so entries the caller left in it are sorted and counted with
    // the new ones.
    SortObjectsByOrder(found);
    return int(found.size());
}

// --- serialised form ---

int TMap::GetSerialSize() const {
    // Starts with the 4 bytes of the plane count. The sum is 64-bit so that many large planes
    // cannot overflow it before it is clamped.
    int64_t size = 4;
    for (const auto& child : *Children)
        if (child) size += child->GetSerialSize();
    return ClampSerialSize(size);
}

int TMap::Serialize(char* buf, int len) const {
    if (len < 1) return 0;
    // Null children are left out of the count because the loop below writes nothing for them. The
    // buffer needs GetSerialSize bytes for the count and the planes written to agree.
    int count = 0;
    for (const auto& child : *Children)
        if (child) ++count;
    bytecodec::SerialWriter w(buf, len);
    w.I32(count);
    int pos = w.Pos();
    for (const auto& child : *Children) {
        if (pos >= len) break;
        if (child) pos += child->Serialize(buf + pos, len - pos);
    }
    return pos;
}

int TMap::CheckSerial(const char* buf, int len) {
    if (!buf || len < 4) return kErrFormat;
    const auto* u = reinterpret_cast<const unsigned char*>(buf);
    // The count is tested against the bytes left before any plane is read: each plane needs at
    // least kMinSerialPlane bytes, so a huge count in a short buffer fails at once. The product is
    // 64-bit to avoid overflow. Bytes after the last plane are allowed and not counted in the
    // result.
    int32_t n = bytecodec::GetI32(u);
    int pos = 4;
    if (n < 0 || n > kMaxSerialMapPlanes || int64_t(n) * kMinSerialPlane > int64_t(len - pos)) return kErrFormat;
    for (int32_t i = 0; i < n; ++i) {
        int size = TPlane::CheckSerial(buf + pos, len - pos);
        if (size < 0) return kErrFormat;
        pos += size;
    }
    return pos;
}

int TMap::Deserialize(const char* buf, int len) {
    if (len < 1) return 0;
    int checked = CheckSerial(buf, len);
    if (checked < 0) return checked;
    // Cleared only after the check has passed, so a refused buffer leaves the existing planes in
    // place.
    Clear();
    int32_t n = bytecodec::GetI32(reinterpret_cast<const unsigned char*>(buf));
    int pos = 4;
    for (int32_t i = 0; i < n; ++i) {
        // The first byte of a serialised plane is its type and selects the class to create. The
        // check has walked the same planes, so pos lies within the buffer.
        TPlane* plane = uint8_t(buf[pos]) == kObjOtoPlane ? new TOtoPlane : new TPlane;
        if (!Insert(plane, -1)) {
            // A vector or user map takes no tactical plane: the reading ends here.
            delete plane;
            break;
        }
        // The map owns the plane from here on, so it is not deleted if reading stops.
        int used = plane->Deserialize(buf + pos, len - pos);
        if (used <= 0) break;  // cannot happen after the check
        pos += used;
    }
    return pos;
}

/*
 * Manages a window's maps and their render caches as two parallel lists, where position gives both
 * the stacking order and the link between a map and its cache. The finders walk the maps from
 * index 0 and judge each by its Type and the flags in its view parameters, which GetParamMap
 * fetches for plain maps and regions alike. Insertion and removal keep the union extent current;
 * RecalcExtents also converts it to the scene through the main map's parameters. Identifying takes
 * a scene point through IdentifyIn, which descends into regions and collects in the shared hits
 * list.
 */
#include "mapwindow/qadminmaps.h"

#include <QImage>
#include <algorithm>

#include "mapwindow/maprenderer.h"
#include "mapwindow/timage.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"
#include "render/drawmap.h"
#include "render/drawobject.h"

namespace {

constexpr int kReserved = 20;
// A click this many pixels beside a caption's drawn text or a sign's drawn image still
// picks it.
constexpr double kDrawnMargin = 2.0;

bool HasFlag(const TParamMap* p, uint8_t bit) {
    return p && (p->Flags & bit) != 0;
}

bool IsUserMap(const TObj* m) {
    return m && m->Type == kObjUserMap;
}

// The placement rule shared by maps and images.
template <typename T>
int Place(QVector<T*>& v, T* entry, int index) {
    // An index equal to the size appends as well: with three entries, 3 and -1 both give position
    // 3. If the entry was already listed at 1, appending it again returns 1, as indexOf finds the
    // first occurrence.
    if (!entry) return index;
    if (index < 0 || index >= v.size())
        v.append(entry);
    else
        v.insert(index, entry);
    return int(v.indexOf(entry));
}

}  // namespace

QAdminMaps::QAdminMaps() {
    images.reserve(kReserved);
    maps.reserve(kReserved);
}

QAdminMaps::~QAdminMaps() {
    for (TObj* m : maps) delete m;
    for (TImage* im : images) delete im;
    maps.clear();
    images.clear();
    hits.clear();
}

TObj* QAdminMaps::GetMap(int i) const {
    return i >= 0 && i < maps.size() ? maps[i] : nullptr;
}

int QAdminMaps::IndexOfMap(TObj* map) const {
    return map ? int(maps.indexOf(map)) : -1;
}

TImage* QAdminMaps::GetImage(int i) const {
    return i >= 0 && i < images.size() ? images[i] : nullptr;
}

TImage* QAdminMaps::GetImageOfMap(TObj* map) const {
    return GetImage(IndexOfMap(map));
}

TParamMap* QAdminMaps::GetParamMap(TObj* map) {
    if (!map) return nullptr;
    switch (map->Type) {
        case kObjVectorMap:
        case kObjRaster:
        case kObjUserMap:
            if (TMap* m = dynamic_cast<TMap*>(map)) return m->Param;
            return nullptr;
        case kObjRegion:
            // A region holds its parameters by value, so this pointer is valid only as long as the
            // region lives.
            if (TReg* r = dynamic_cast<TReg*>(map)) return &r->Param;
            return nullptr;
        default:
            return nullptr;
    }
}

TObj* QAdminMaps::GetMainMap() const {
    for (TObj* m : maps) {
        if (!m) continue;
        if (m->Type != kObjVectorMap && m->Type != kObjRaster && m->Type != kObjRegion) continue;
        if (HasFlag(GetParamMap(m), kParamMainMap)) return m;
    }
    return nullptr;
}

TParamMap* QAdminMaps::GetMainParamMap() const {
    return GetParamMap(GetMainMap());
}

TResFStore* QAdminMaps::GetMainMapResources() const {
    TObj* m = GetMainMap();
    if (!m) return nullptr;
    if (m->Type == kObjRegion) return static_cast<TReg*>(m)->Store;
    if (m->Type == kObjVectorMap) return static_cast<TMap*>(m)->Store;
    return nullptr;
}

TObj* QAdminMaps::GetActiveMap() const {
    for (TObj* m : maps) {
        if (!m) continue;
        if (m->Type != kObjVectorMap && m->Type != kObjRaster && m->Type != kObjUserMap &&
            m->Type != kObjRegion)
            continue;
        if (HasFlag(GetParamMap(m), kParamActiveMap)) return m;
    }
    return nullptr;
}

TObj* QAdminMaps::GetActiveVectorMap() const {
    for (TObj* m : maps) {
        if (!m) continue;
        if ((m->Type == kObjVectorMap || m->Type == kObjUserMap) && HasFlag(GetParamMap(m), kParamActiveMap))
            return m;
        if (m->Type == kObjRegion && HasFlag(GetParamMap(m), kParamActiveMap))
            return static_cast<TReg*>(m)->At(0);
    }
    return nullptr;
}

TObj* QAdminMaps::GetActiveMapAt(QPointF scenePoint) const {
    for (TObj* m : maps) {
        if (!m) continue;
        if ((m->Type == kObjVectorMap || m->Type == kObjUserMap) && HasFlag(GetParamMap(m), kParamActiveMap))
            return m;
        if (m->Type == kObjRegion && HasFlag(GetParamMap(m), kParamActiveMap)) {
            TReg* reg = static_cast<TReg*>(m);
            // Sheets are tried in index order. When none holds the point the outer scan goes on,
            // so an active map higher up can still answer.
            for (int i = 0; i < reg->Size(); ++i) {
                TMap* sheet = dynamic_cast<TMap*>(reg->At(i));
                TPnt mapPoint;
                if (sheet && sheet->ScreenToMap(TPnt(scenePoint.x(), scenePoint.y()), &mapPoint) != 0)
                    return sheet;
            }
        }
    }
    return nullptr;
}

TObj* QAdminMaps::GetActiveUserMap() const {
    for (TObj* m : maps)
        if (IsUserMap(m) && HasFlag(GetParamMap(m), kParamActiveMap)) return m;
    return nullptr;
}

TObj* QAdminMaps::GetUserMap() const {
    TObj* first = nullptr;
    TObj* lastActive = nullptr;
    for (TObj* m : maps) {
        if (!IsUserMap(m)) continue;
        if (!first) first = m;
        // Each later active map replaces the earlier one: of user maps A, B and C with A and B
        // active the result is B, with none active it is A.
        if (HasFlag(GetParamMap(m), kParamActiveMap)) lastActive = m;
    }
    return lastActive ? lastActive : first;
}

TObj* QAdminMaps::GetVirtualMap() const {
    for (TObj* m : maps) {
        if (!m || (m->Type != kObjVectorMap && m->Type != kObjUserMap)) continue;
        if (const TF20Map* f = dynamic_cast<const TF20Map*>(m); f && f->IsMemoryOnly()) return m;
    }
    return nullptr;
}

bool QAdminMaps::IsOperationalMap(const TObj* map) {
    const auto* f = dynamic_cast<const TF20Map*>(map);
    // A null map fails the cast and gives false. The name sets this map apart from other
    // memory-only user maps, which GetFileUserMap may still return.
    return f && f->Type == kObjUserMap && f->IsMemoryOnly() && f->GetFileName() == kOperationalMapFile;
}

TObj* QAdminMaps::GetOperationalMap() const {
    for (TObj* m : maps)
        if (IsOperationalMap(m)) return m;
    return nullptr;
}

TObj* QAdminMaps::GetFileUserMap() const {
    TObj* first = nullptr;
    TObj* lastActive = nullptr;
    for (TObj* m : maps) {
        if (!IsUserMap(m) || IsOperationalMap(m)) continue;
        if (!first) first = m;
        if (HasFlag(GetParamMap(m), kParamActiveMap)) lastActive = m;
    }
    return lastActive ? lastActive : first;
}

TObj* QAdminMaps::GetActiveRasterMap() const {
    for (TObj* m : maps)
        if (m && m->Type == kObjRaster && HasFlag(GetParamMap(m), kParamActiveMap)) return m;
    return nullptr;
}

bool QAdminMaps::HasUserMapFile(QString path) const {
    for (TObj* m : maps) {
        if (!IsUserMap(m)) continue;
        const TMap* map = dynamic_cast<const TMap*>(m);
        if (!map) continue;
        const std::string name = map->GetFileName();
        // The stored name is taken as local 8-bit text and the comparison is exact, case included,
        // so another spelling of the same path does not match.
        if (QString::fromLocal8Bit(name.data(), qsizetype(name.size())) == path) return true;
    }
    return false;
}

void QAdminMaps::ExtendUnion(const TObj* map, bool first) {
    const TRectD& b = map->Bounds;
    // The first map replaces the old extent instead of joining it, so that no leftover value stays
    // in the union. After that, x from 0 to 10 joined with 5 to 20 gives 0 to 20.
    if (first) {
        unionExtent = b;
        return;
    }
    unionExtent.x1 = std::min(unionExtent.x1, b.x1);
    unionExtent.y1 = std::min(unionExtent.y1, b.y1);
    unionExtent.x2 = std::max(unionExtent.x2, b.x2);
    unionExtent.y2 = std::max(unionExtent.y2, b.y2);
}

int QAdminMaps::AddMap(TObj* map, int index) {
    if (!map) return index;
    const int at = Place(maps, map, index);
    // A size of 1 means that this map is alone. Only unionExtent is updated; sceneRect waits for
    // RecalcExtents.
    ExtendUnion(map, maps.size() == 1);
    return at;
}

int QAdminMaps::AddImage(TImage* image, int index) {
    return Place(images, image, index);
}

int QAdminMaps::InsertMap(TImage* image, TObj* map, int index) {
    // Both get the same index, so the lists stay parallel provided they had equal length and
    // neither pointer is null, as Place skips null.
    AddImage(image, index);
    return AddMap(map, index);
}

int QAdminMaps::RemoveMap(int index) {
    if (maps.isEmpty()) return -1;
    if (index < 0 || index >= maps.size()) return -2;
    if (index < images.size()) {
        delete images[index];
        images.removeAt(index);
    }
    delete maps[index];
    maps.removeAt(index);
    // A union cannot be shrunk by taking one map out, so it is built anew from those left.
    RecalcExtents();
    return 0;
}

int QAdminMaps::SwapMaps(int i, int j) {
    if (!GetMap(i) || !GetMap(j) || !GetImage(i) || !GetImage(j)) return 0;
    std::swap(images[i], images[j]);
    std::swap(maps[i], maps[j]);
    return 1;
}

void QAdminMaps::KeepUserMapOnTop(TObj* map) {
    int u = 0;
    for (int i = 0; i < maps.size(); ++i)
        if (IsUserMap(maps[i])) u = i;
    int m = 0;
    for (int i = 0; i < maps.size(); ++i)
        if (map && maps[i] == map) m = i;
    // With the last user map at 1 and map at 3, the two trade places and the entry at 2 stays. A
    // null map, or one not in the stack, leaves m at 0, so nothing moves.
    if (u < m) SwapMaps(u, m);
}

void QAdminMaps::RecalcExtents() {
    bool first = true;
    for (TObj* m : maps) {
        if (!m) continue;
        ExtendUnion(m, first);
        first = false;
    }
    const TParamMap* p = GetMainParamMap();
    // Without a main map there is no scale to convert by, and sceneRect keeps its last value.
    if (!p) return;
    const TViewTransform t(*p);
    double ax = 0, ay = 0, bx = 0, by = 0;
    // The corner with the smallest x and largest y becomes the top left, since map y grows north
    // and scene y grows down.
    t.MapToScreenScrolled(unionExtent.x1, unionExtent.y2, &ax, &ay);
    t.MapToScreenScrolled(unionExtent.x2, unionExtent.y1, &bx, &by);
    sceneRect = QRectF(ax, ay, bx - ax, by - ay);
}

void QAdminMaps::IdentifyIn(TObj* map, QPointF scenePoint, const TDrawnHitTest& drawnHit) {
    // A hidden region stops here, which leaves out its sheets as well, whatever their own Visible
    // says.
    if (!map || map->Visible != 1) return;
    if (map->Type == kObjVectorMap || map->Type == kObjUserMap) {
        const TMap* m = dynamic_cast<const TMap*>(map);
        if (!m) return;
        TPnt p;
        if (m->ScreenToMap(TPnt(scenePoint.x(), scenePoint.y()), &p) > 0) m->FindObjectsAt(p, hits, drawnHit);
    } else if (map->Type == kObjRegion) {
        const TReg* reg = dynamic_cast<const TReg*>(map);
        if (!reg) return;
        for (int i = 0; i < reg->Size(); ++i) IdentifyIn(reg->At(i), scenePoint, drawnHit);
    }
}

namespace {

// A caption is picked where the window draws its text: laid out as the drawing of its
// map lays it out, with the window's flags and the font metrics of an image like the
// window's render images (`device`). A sign is picked where the window draws it, at the
// size the present scale gives it.
TDrawnHitTest DrawnHitTest(const QImage& device) {
    // The returned function holds device by reference, so the image must outlive it; both callers
    // keep theirs in a local variable.
    return [&device](const TVObj& object, TPnt p) {
        const TPlane* plane = object.OwnerPlane();
        const TMap* map = plane ? plane->OwnerMap() : nullptr;
        if (!map || !map->Param) return -1;
        const QPointF at = TScreenMapping(*map->Param).Map(p.X, p.Y);
        const DrawFlags flags(kWindowDrawFlags);
        if (IsTextKind(object.Kind))
            return TextObjectHit(object, at, flags, kWindowSignFactor, &device, kDrawnMargin);
        return SignObjectHit(object, at, flags, kWindowSignFactor, kDrawnMargin);
    };
}

}  // namespace

int QAdminMaps::IdentifyAt(QPointF scenePoint, bool clear) {
    // With clear false the new hits join the old ones and the result counts both.
    if (clear) hits.clear();
    TObj* active = GetActiveMap();
    if (!active) return 0;
    const QImage device(1, 1, QImage::Format_ARGB32);
    IdentifyIn(active, scenePoint, DrawnHitTest(device));
    return int(hits.size());
}

bool QAdminMaps::ObjectOfOtherMapAt(QPointF scenePoint) {
    TObj* active = GetActiveMap();
    // IdentifyIn reports only through hits, so the present hits are set aside here and put back at
    // the end. One found object is enough to stop the scan.
    std::vector<std::shared_ptr<TObj>> kept = std::move(hits);
    hits.clear();
    const QImage device(1, 1, QImage::Format_ARGB32);
    const TDrawnHitTest onDrawn = DrawnHitTest(device);
    for (TObj* map : maps) {
        if (map == active) continue;
        IdentifyIn(map, scenePoint, onDrawn);
        if (!hits.empty()) break;
    }
    const bool found = !hits.empty();
    hits = std::move(kept);
    return found;
}

void QAdminMaps::HideOtherHits(TObj* keep) {
    // The hits stay in the list with Visible at 0, so their number does not change. A null keep
    // hides them all.
    for (auto& h : hits)
        if (h && h.get() != keep) h->Visible = 0;
}

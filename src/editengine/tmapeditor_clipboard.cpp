// The clipboard: copy, cut and paste. Entries name their sources and are looked up at
// paste time; copies are written into the target map's files at once.

#include <cmath>
#include <set>

#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "geodesy/projections.h"
#include "model/errortext.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"

namespace {

// Carries a point of the source map's frame into the target map's frame. Maps on the
// same axial meridian share their plane coordinates; otherwise the point goes to
// geodetic coordinates with the source map's parameters and on with the target's.
void CarryPoint(const TMap* from, const TMap* to, double& x, double& y) {
    // Whenever a point cannot be carried, because a map or its parameters are absent or a
    // conversion fails, x and y stay as they came. The conversions write into locals first, so the
    // caller never gets a half-converted pair.
    if (from == to || from == nullptr || to == nullptr || from->Param == nullptr || to->Param == nullptr) return;
    const TParamMap& a = *from->Param;
    const TParamMap& b = *to->Param;
    if (std::fabs(a.AxialMeridian - b.AxialMeridian) < 1e-12) return;
    double lat = 0, lon = 0, u = 0, v = 0;
    if (MapFrameToGeo(x, y, a.AxialMeridian, a.Projection, a.Ellipsoid, from->Frame.X0, from->Frame.Y0,
                      from->Frame.Sin, from->Frame.Cos, lat, lon) < 0)
        return;
    if (GeoToMapFrame(lat, lon, b.AxialMeridian, b.Projection, b.Ellipsoid, to->Frame.X0, to->Frame.Y0, to->Frame.Sin,
                      to->Frame.Cos, u, v) < 0)
        return;
    x = u;
    y = v;
}

// A clipboard entry resolved for the length of one paste. The map is the one found to hold the
// object, which may be a sheet of a region; the pointers are borrowed and the entry points into
// the caller's list.
struct Source {
    const TBufObj* entry;
    TVObj* obj;
    TMap* map;
};

// What a paste did for one entry, so that a failure later in the entry is taken back.
struct Taken {
    // Notes a caption pair only; the main object and its copy are handled apart from this list.
    TVObj* source;
    TVObj* copy;
};

}  // namespace

int TMapEditor::FillClipboard(const Selection& selection, bool copy) {
    clipboard.clear();
    for (TObj* sel : selection) {
        auto* obj = dynamic_cast<TVObj*>(sel);
        auto* plane = sel ? dynamic_cast<TPlane*>(sel->Parent) : nullptr;
        if (obj == nullptr || plane == nullptr) break;
        TMap* map = MapOfPlane(plane);
        // The selection holds copies, so the live object is found by number. A cut searches the
        // whole map because the object may have changed its layer since it was selected.
        TVObj* live = copy || map == nullptr ? plane->FindObjectByNumber(obj->Number) : map->FindObjectByNumber(obj->Number);
        // An object that is gone or already deleted is passed over and the filling goes on, unlike
        // the missing plane above, which stops it.
        if (live == nullptr || live->Deleted) continue;
        clipboard.push_back({TObjRef::Of(live), uint8_t(copy ? 1 : 0)});
    }
    return int(clipboard.size());
}

// Works in stages: resolve the entries, refuse unwritable maps, work out one common shift, then
// copy entry by entry, and finally regroup and measure the layers. Everything before the copying
// loop can still return without having changed a map object.
int TMapEditor::PasteObjs(TMap* map, const std::vector<TBufObj>& entries, QPointF point,
                          const std::vector<TObj*>& maps) {
    if (const int refused = RefuseReadOnly(map)) return refused;
    pastedObjs.clear();
    ClearTouched();
    if (map == nullptr) return kErrOpenFile;
    TPlane* target = map->GetActivePlane();
    if (target == nullptr) return kErrOpenFile;

    // The target map is always a candidate, so entries taken from it resolve even with the default
    // empty list. Entries that no longer resolve are dropped silently.
    std::vector<TObj*> candidates = maps;
    candidates.push_back(map);
    std::vector<Source> sources;
    for (const TBufObj& e : entries) {
        TMap* from = nullptr;
        if (TVObj* obj = e.source.Resolve(candidates, &from)) sources.push_back({&e, obj, from});
    }
    // A cut source goes from its map with the paste.
    for (const Source& s : sources)
        if (s.entry->copyFlag == 0)
            if (const int refused = RefuseReadOnly(s.map)) return refused;

    // The reference corner, in the target's frame: the lower left corner of the
    // sources' common extent (a point sign or a conditional line by its first point).
    bool haveCorner = false;
    double cornerX = 0, cornerY = 0;
    for (const Source& s : sources) {
        const bool byPoint = s.obj->Kind == kKindPoint || s.obj->Kind == kKindCondLine;
        double x = byPoint ? s.obj->FirstPnt.X : s.obj->Extent.x1;
        double y = byPoint ? s.obj->FirstPnt.Y : s.obj->Extent.y1;
        CarryPoint(s.map, map, x, y);
        // The minimum is taken for each axis on its own, so the corner need not belong to an
        // object: extents starting at (100, 500) and (300, 200) give (100, 200).
        if (!haveCorner || x < cornerX) cornerX = x;
        if (!haveCorner || y < cornerY) cornerY = y;
        haveCorner = true;
    }
    double dx = 0, dy = 0;
    // With the null point the shift stays zero. Otherwise a click at map x 1000 with the corner at
    // x 100 moves every point by 900, which keeps the objects' places relative to each other.
    if (!point.isNull() && haveCorner && map->Param != nullptr) {
        double mx = 0, my = 0;
        if (TViewTransform(*map->Param).ScreenToMap(point.x(), point.y(), &mx, &my) < 0) return kErrMeridianMismatch;
        dx = mx - cornerX;
        dy = my - cornerY;
    }

    RecordsScope files(map);
    bool anyCut = false;
    Selection regroup;
    std::set<TPlane*> cutPlanes;
    // The list owns clones, so each return from here on has to free them.
    auto freeRegroup = [&regroup] {
        qDeleteAll(regroup);
        regroup.clear();
    };
    auto place = [&](const Source& s, const TVObj* obj) {
        std::vector<double> pts = ReadAllMetric(*obj);
        // The shift is measured in the target's frame, so a point must be carried there before it
        // is added.
        for (size_t i = 0; i + 1 < pts.size(); i += 2) {
            CarryPoint(s.map, map, pts[i], pts[i + 1]);
            pts[i] += dx;
            pts[i + 1] += dy;
        }
        return pts;
    };

    for (const Source& s : sources) {
        TVObj* src = s.obj;
        // This also stops a source listed twice in a cut: the first pass marks it deleted, the
        // second skips it.
        if (src->Deleted) continue;
        if (src->OwnerPlane() == nullptr) {
            freeRegroup();
            return kErrNoIdentPlane;
        }
        const bool cut = s.entry->copyFlag == 0;

        TVObj* copy = InsertCopy(src, target);
        if (copy == nullptr) continue;
        // Stored without semantics at first, because the final text needs the numbers of caption
        // copies that do not exist yet.
        int r = StoreCopy(copy, place(s, src), std::string());
        if (r < 0) {
            RemoveCopy(copy);
            freeRegroup();
            return r;
        }

        std::vector<Taken> taken;
        // Takes back the current entry only; entries finished earlier stay pasted with their undo
        // records.
        auto fail = [&](int code) {
            for (const Taken& t : taken) {
                Withdraw(t.copy);
                if (cut) MarkObject(t.source, true);
            }
            Withdraw(copy);
            freeRegroup();
            return code;
        };
        if (SemLengthOf(*src) > 0) {
            std::string text = WorkingText(*src);
            const bool grouped = HasItem(text, kItemGroup);
            // The clone inherited its source's link status; it becomes '1' again only if at least
            // one caption copy is stored.
            copy->LinkStatus = '0';
            if (src->LinkStatus != '0') {
                std::vector<int> captions, fresh;
                GetSemIntList(text, kItemCaption, captions);
                for (int n : captions) {
                    TVObj* dep = s.map->FindObjectByNumber(n);
                    if (dep == nullptr) continue;
                    const std::vector<double> pts = place(s, dep);
                    if (pts.empty()) continue;
                    TVObj* x = InsertCopy(dep, target);
                    if (x == nullptr) continue;
                    std::string depText = WorkingText(*dep);
                    // The caption's link must follow its new owner: if object 12 was copied as 57,
                    // the 12 in item 18 is exchanged for 57.
                    ReplaceSemValue(depText, kItemCaption, std::to_string(src->Number), kItemCaption,
                                    std::to_string(copy->Number));
                    // A caption that cannot be stored is left out and the paste goes on without
                    // it.
                    r = StoreCopy(x, pts, StoredText(depText));
                    if (r < 0) {
                        RemoveCopy(x);
                        continue;
                    }
                    x->ExtendBounds(TRectD(), false);
                    target->ExtendBounds(x->Bounds, true);
                    fresh.push_back(x->Number);
                    if (cut) {
                        r = MarkObject(dep, false);
                        if (r < 0) return fail(r);
                    }
                    taken.push_back({dep, x});
                }
                if (!fresh.empty()) {
                    // The old numbers name the source's captions. If 7 and 8 were copied as 58 and
                    // 59, "/18:7,8/" becomes "/18:58,59/".
                    SetSemIntList(text, kItemCaption, fresh);
                    copy->LinkStatus = '1';
                }
            }
            if (grouped) {
                // Item 98 refers to the source's group, which the copy does not belong to. The
                // mask clears the two top bits and keeps the rest, so 0xC5 becomes 0x05.
                DeleteSemValue(kItemGroup, text);
                copy->LinkFlags &= uint8_t(~(kGroupHead | kGroupMember));
            }
            std::string stored = StoredText(text);
            if (!stored.empty()) {
                r = copy->WriteSem(stored, int(stored.size()));
            } else {
                ClearSem(*copy);
                r = copy->UpdateRecord();
            }
            if (r < 0) return fail(r);
            copy->ExtendBounds(TRectD(), true);
            // Cloned only now, when the copy has its final text and flags, for the grouping after
            // the loop.
            if (grouped) regroup.push_back(copy->Clone());
        }

        TOtkatRec rec;
        // A plain copy leaves the first number 0, so undo has only the copy to delete. A cut of
        // object 12 pasted as 57 gives (12, 0, 57), with separate map keys since the two may lie
        // in different maps.
        rec.thirdNumber = copy->Number;
        rec.thirdMap = TMapKey::Of(map);
        rec.sheetIndex = SheetIndexOf(map);
        rec.kind = 1;
        if (cut) {
            // The source is marked deleted only after its copy is completely stored, so an earlier
            // failure leaves it live.
            r = MarkObject(src, false);
            if (r < 0) return fail(r);
            Touch(s.map, src->Number);
            cutPlanes.insert(src->OwnerPlane());
            rec.firstNumber = src->Number;
            rec.firstMap = TMapKey::Of(s.map);
            anyCut = true;
        }
        // One record is written for each entry, not one for the whole paste.
        PushOtkat(rec);
        pastedObjs.push_back(TObjRef::Of(copy));
        target->ExtendBounds(copy->Bounds, true);
    }

    // All copies of grouped sources go into one call, even if the sources came from different
    // groups; a single one stays ungrouped.
    if (regroup.size() > 1) CreateGroup(regroup);
    freeRegroup();
    // A copy enters its layer with its source's bounds and gets its own only once its
    // points are stored: the layers are measured again over their live objects.
    for (TPlane* plane : cutPlanes) RecalcLiveBounds(plane);
    RecalcLiveBounds(target);
    // The answer is also 1 when no entry resolved and nothing was pasted.
    return anyCut ? 0 : 1;
}

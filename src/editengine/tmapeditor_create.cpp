// Creating objects from entered points, deleting objects with their groups and linked
// objects, and gathering objects into a selection.

#include <algorithm>
#include <cctype>
#include <set>

#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/geometry.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

// Adds one object to the active plane of a map, deletes selected objects along with their group or
// linked objects, and gathers objects by region or by code and kind. Creating and deleting both
// end in PushOtkat, with a created object named in the third slot of the undo record and a deleted
// one in the first. Deletion works on the live objects found by number, and the affected planes
// get their bounds recalculated at the end or on an error. One scanning method serves region
// searches. The small helper trims text to just after its last slash and empties it when there is
// none.
void CutSemTail(std::string& text) {
    const size_t last = text.rfind('/');
    if (last == std::string::npos)
        text.clear();
    else
        text.erase(last + 1);
}

// The checks all come before the object is allocated, so a refusal leaves nothing to take back.
// The points are then flattened into x, y pairs, and the object is inserted in the plane, styled
// and written, in that order.
int TMapEditor::CreateObjFromPoints(TMap* map, std::vector<TPnt> points, const TNewSemantic& ns) {
    if (const int refused = RefuseReadOnly(map)) return refused;
    const size_t n = points.size();
    const char kind = ns.kind;
    // Both cases of the letter U count. The cast matters because toupper is undefined for a
    // negative char.
    const bool pointLike = kind == kKindPoint || std::toupper(static_cast<unsigned char>(kind)) == 'U';
    if (pointLike && n > 2) return kErrPointCount;
    if ((kind == kKindLine || kind == kKindArea) && n < 3) return kErrPointCount;
    if (map == nullptr) return kErrNoActivePlane;
    TPlane* plane = map->GetActivePlane();
    if (plane == nullptr) return kErrNoActivePlane;
    if (map->Store == nullptr) return kErrOpenFile;
    const TResF* table = map->Store->GetTextResource(kind, map->Type == kObjUserMap);
    if (table == nullptr) return -12;
    // An empty list gets past the first count check for point-like kinds, and kinds outside both
    // checks are not counted at all. It has to stop here, before points[0] is read.
    if (n == 0) return kErrPointCount;

    std::vector<double> metric;
    if (kind == kKindPoint) {
        metric = {points[0].X, points[0].Y};
    } else if (pointLike) {
        // Only the first entered point is used; the second is placed 10 units along X. Entering
        // (100, 200) gives 100, 200, 110, 200.
        metric = {points[0].X, points[0].Y, points[0].X + 10, points[0].Y};
    } else {
        for (const TPnt& p : points) {
            metric.push_back(p.X);
            metric.push_back(p.Y);
        }
    }

    RecordsScope files(map);
    auto* obj = new TVObj;
    // When Insert returns null the plane has not taken the object, so it is still ours to delete.
    if (plane->Insert(obj, -1) == nullptr) {
        delete obj;
        return kErrNoActivePlane;
    }
    obj->Code = ns.code;
    obj->Kind = kind;
    obj->Code2 = plane->GetCode();
    SetObjBoundsFromPoints(metric.data(), int(metric.size()), obj);
    obj->Orientation = 0;
    obj->ApplyClassStyle(table);
    // The metric length is passed in bytes, 16 for each x, y pair: three points make six doubles
    // and a length of 48.
    const int r =
        obj->WriteNew(metric.data(), int(metric.size() / 2) * 16, ns.semantics, int(ns.semantics.size()));
    // The object already sits in the plane at this point, so it must leave through RemoveCopy and
    // not by a plain delete.
    if (r < 0) {
        RemoveCopy(obj);
        return r;
    }
    obj->ExtendBounds(TRectD(), false);
    // The plane takes in the new object before the map's bounds are recomputed.
    plane->ExtendBounds(obj->Bounds, true);
    map->RecalcBounds();

    TOtkatRec rec;
    rec.thirdNumber = obj->Number;
    rec.thirdMap = TMapKey::Of(map);
    // The map's own sheet index, so that the window undoes it on this sheet.
    rec.sheetIndex = SheetIndexOf(map);
    rec.kind = 1;
    PushOtkat(rec);
    return 1;
}

// Returns 1 when every selected entry is accounted for, 0 when at least one was skipped, and the
// error code as soon as a step fails. With two members of one group selected, the first entry
// deletes the whole group and the second is found in deletedNow, so both count and the result is
// 1.
int TMapEditor::DeleteObjs(const Selection& selection) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    ClearTouched();
    std::set<TVObj*> deletedNow;
    std::set<TPlane*> planes;
    int deletedEntries = 0;
    int result = 1;

    // Remembers the object and its plane only after MarkObject succeeds, so deletedNow can tell
    // objects deleted by this call from those that were deleted before it.
    auto remove = [&](TVObj* obj) {
        const int r = MarkObject(obj, false);
        if (r < 0) return r;
        deletedNow.insert(obj);
        if (TPlane* p = obj->OwnerPlane()) planes.insert(p);
        return 1;
    };
    // Runs before the error returns in the loop as well, because objects marked before the failure
    // stay marked and their planes need fresh bounds.
    auto finish = [&] {
        for (TPlane* p : planes) RecalcLiveBounds(p);
    };

    for (TObj* sel : selection) {
        auto* selObj = dynamic_cast<TVObj*>(sel);
        TPlane* plane = sel ? dynamic_cast<TPlane*>(sel->Parent) : nullptr;
        if (selObj == nullptr || plane == nullptr) {
            finish();
            return kErrNoIdentPlane;
        }
        TMap* map = MapOfPlane(plane);
        TVObj* live = plane->FindObjectByNumber(selObj->Number);
        if (live == nullptr) continue;
        if (live->Deleted) {
            // Deleted a moment ago with its group or its owner: that entry is done too.
            if (deletedNow.count(live)) ++deletedEntries;
            continue;
        }
        RecordsScope files(map);
        const bool grouped = (selObj->LinkFlags & (kGroupHead | kGroupMember)) != 0;
        if (grouped) {
            // Without a notifier nobody can agree, so a grouped object is left alone and the
            // result becomes 0.
            const bool yes =
                notifier_ && notifier_->Confirm(QString::fromUtf8("Удаление"),
                                                QString::fromUtf8("Объект в группе.Удалять всю группу?"));
            if (!yes) continue;
            std::string text = WorkingText(*live);
            if (HasItem(text, kItemGroup)) {
                // A selected member is swapped for its head, because the head's item 98 holds the
                // full member list. If no head is found, the loop below works from the member's
                // own text.
                if (live->LinkFlags & kGroupMember) {
                    int head = 0;
                    std::string headText;
                    if (FindGroupHead(map, text, head, headText)) {
                        if (TVObj* h = plane->FindObjectByNumber(head)) {
                            live = h;
                            text = WorkingText(*h);
                        }
                    }
                }
                std::vector<int> members;
                GetSemIntList(text, kItemGroup, members);
                for (int n : members) {
                    TVObj* m = map ? map->FindObjectByNumber(n) : nullptr;
                    // The object in live is passed over because it is deleted after the loop,
                    // where the undo record is made for it. The Deleted test also covers a number
                    // listed twice.
                    if (m == nullptr || m->Deleted || m == live) continue;
                    const int r = remove(m);
                    if (r < 0) {
                        finish();
                        return r;
                    }
                }
            }
        } else if (live->LinkStatus != '0') {
            const std::string text = WorkingText(*live);
            for (const char* code : {kItemParts, kItemCaption}) {
                std::vector<int> linked;
                GetSemIntList(text, code, linked);
                for (int n : linked) {
                    TVObj* d = map ? map->FindObjectByNumber(n) : nullptr;
                    if (d == nullptr || d->Deleted) continue;
                    const int r = remove(d);
                    if (r < 0) {
                        finish();
                        return r;
                    }
                }
            }
        }
        // The peers are told the selected numbers only: the group members and linked
        // objects deleted with them are not named.
        Touch(map, selObj->Number);
        if (live->Deleted) continue;  // a head already taken with another entry's group
        const int r = remove(live);
        if (r < 0) {
            finish();
            return r;
        }
        // One record is kept per entry. For a group it names the head, even when a member was
        // selected.
        TOtkatRec rec;
        rec.firstNumber = live->Number;
        rec.firstMap = TMapKey::Of(map);
        rec.sheetIndex = SheetIndexOf(map);
        rec.kind = 1;
        PushOtkat(rec);
        ++deletedEntries;
    }
    finish();
    if (deletedEntries != int(selection.size())) result = 0;
    return result;
}

// Each hit carries 0 when the object's bounds lie inside rect and 1 when its polyline crosses the
// outline. The return value is the largest metric length in bytes among the hits, or 0 without
// any. The hits point at the plane's own objects.
int TMapEditor::CollectObjsInRegion(TMap* map, const TRectD& rect, const double* outline, int outlineLength,
                                    std::vector<std::pair<TVObj*, int>>& hits) {
    int largest = 0;
    if (map == nullptr) return 0;
    for (int i = 0; i < map->Count; ++i) {
        auto* plane = dynamic_cast<TPlane*>(map->At(i));
        if (plane == nullptr || plane->Count == 0 || plane->Visible != 1) continue;
        for (int k = 0; k < plane->Count; ++k) {
            auto* obj = dynamic_cast<TVObj*>(plane->At(k));
            if (obj == nullptr || obj->Code == "14000000" || obj->Visible != 1 || obj->Deleted ||
                obj->Kind == kKindHole)
                continue;
            int flag = -1;
            if (obj->Bounds.IsInside(rect)) {
                flag = 0;
            } else if (obj->Kind != kKindPoint && obj->Bounds.Intersects(rect)) {
                const std::vector<double> pts = ReadAllMetric(*obj);
                // A metric that was not read in full is not tested against the outline, since 8
                // bytes per double must add up to MetricLength. Objects of a map held only in
                // memory are exempt from this comparison.
                if (pts.size() * 8 == obj->MetricLength || obj->InMemoryOnlyMap()) {
                    std::vector<TPolylineCrossing> crossings;
                    if (IntersectPolylines(pts.data(), int(pts.size()), outline, outlineLength, true,
                                           crossings))
                        flag = 1;
                }
            }
            if (flag < 0) continue;
            hits.push_back({obj, flag});
            largest = std::max(largest, int(obj->MetricLength));
        }
    }
    return largest;
}

int TMapEditor::FindUserObjsInRegion(TMap* map, const TRectD& rect, Selection& out) {
    if (map == nullptr || map->Type != kObjUserMap) return kErrOpenFile;
    // Five corners, the last repeating the first so that the outline is closed, make ten doubles.
    const double outline[10] = {rect.x1, rect.y1, rect.x1, rect.y2, rect.x2,
                                rect.y2, rect.x2, rect.y1, rect.x1, rect.y1};
    std::vector<std::pair<TVObj*, int>> hits;
    CollectObjsInRegion(map, rect, outline, 10, hits);
    for (const auto& hit : hits) out.push_back(hit.first);
    // The count includes whatever the caller already had in out.
    return int(out.size());
}

// Grouped objects are left out, and the list receives clones, unlike FindUserObjsInRegion, which
// hands over the live objects.
void TMapEditor::SelectObjsOfOneType(TMap* map, std::string code, char kind, Selection& out) {
    if (map == nullptr) return;
    for (int i = 0; i < map->Count; ++i) {
        auto* plane = dynamic_cast<TPlane*>(map->At(i));
        if (plane == nullptr || plane->Count == 0 || plane->Visible != 1) continue;
        for (int k = 0; k < plane->Count; ++k) {
            auto* obj = dynamic_cast<TVObj*>(plane->At(k));
            if (obj == nullptr || obj->Visible != 1 || obj->Deleted ||
                (obj->LinkFlags & (kGroupHead | kGroupMember)))
                continue;
            if (obj->Code == code && obj->Kind == kind) out.push_back(obj->Clone());
        }
    }
}

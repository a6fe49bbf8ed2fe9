// Moving, rotating and re-layering the selected objects.

#include <cmath>
#include <cstdlib>

#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"

namespace {

TPlane* PlaneOf(const TObj* copy) {
    return copy ? dynamic_cast<TPlane*>(copy->Parent) : nullptr;
}

// The head number a member's working text names in its item 98 (leading decimal).
int HeadNumberOf(const std::string& text) {
    std::string value;
    GetSemValue(text, kItemGroup, &value);
    return int(std::strtol(value.c_str(), nullptr, 10));
}

bool IsMemberWithItem(const TVObj& obj, const std::string& text) {
    return (obj.LinkFlags & kGroupMember) != 0 && HasItem(text, kItemGroup);
}

// Moves a caption in place: same number, new metric, no undo record.
int MoveInPlace(TVObj* obj, double dx, double dy) {
    std::vector<double> pts = ReadAllMetric(*obj);
    if (pts.empty()) return 1;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        pts[i] += dx;
        pts[i + 1] += dy;
    }
    // Kept so that a failed write leaves the object as its record still has it.
    const TRectD extent = obj->Extent, bounds = obj->Bounds;
    const TPnt first = obj->FirstPnt, last = obj->LastPnt;
    const char orientation = obj->Orientation;
    SetObjBoundsFromPoints(pts.data(), int(pts.size()), obj);
    const int r = obj->WriteMetric(pts.data(), int(pts.size() / 2) * 16);
    if (r < 0) {
        obj->Extent = extent;
        obj->Bounds = bounds;
        obj->FirstPnt = first;
        obj->LastPnt = last;
        obj->Orientation = orientation;
        return r;
    }
    obj->ExtendBounds(TRectD(), false);
    ExtendOwnerBounds(obj);
    return 1;
}

}  // namespace

int TMapEditor::MoveObjs(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    ClearTouched();
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    TPlane* firstPlane = PlaneOf(selection.front());
    TMap* map = MapOfPlane(firstPlane);
    if (firstPlane == nullptr || map == nullptr || map->Param == nullptr) return kErrNoIdentPlane;
    if (points.size() < 2) return 0;

    const TViewTransform vt(*map->Param);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (vt.ScreenToMap(points[0].x(), points[0].y(), &x1, &y1) < 0 ||
        vt.ScreenToMap(points[1].x(), points[1].y(), &x2, &y2) < 0)
        return kErrMeridianMismatch;
    const double dx = x2 - x1, dy = y2 - y1;
    RecordsScope files(map);

    for (TObj* sel : selection) {
        TPlane* plane = PlaneOf(sel);
        auto* selObj = dynamic_cast<TVObj*>(sel);
        if (plane == nullptr || selObj == nullptr) continue;
        TVObj* live = plane->FindObjectByNumber(selObj->Number);
        if (live == nullptr || live->Deleted) continue;
        std::string text = WorkingText(*live);

        if (live->LinkStatus == '0' && HasItem(text, kItemCaption)) {
            const int r = MoveInPlace(live, dx, dy);
            if (r < 0) return r;
            continue;
        }
        if (IsMemberWithItem(*live, text)) {
            const int head = HeadNumberOf(text);
            if (head < 1) return kErrNoObject;
            if (TVObj* h = map->FindObjectByNumber(head)) {
                if (h->OwnerPlane() == nullptr || h->Deleted) continue;
                live = h;
                if (SemLengthOf(*h) > 0) text = WorkingText(*h);
            }
        }
        if ((live->LinkFlags & kGroupHead) && live->LinkStatus == '0') {
            // The members follow the head; the flag goes into the head's record too, so
            // that an undo, which makes the head live again, also brings its members.
            live->LinkStatus = '1';
            const int r = live->UpdateRecord();
            if (r < 0) {
                live->LinkStatus = '0';
                return r;
            }
        }

        std::vector<double> pts = ReadAllMetric(*live);
        for (size_t i = 0; i + 1 < pts.size(); i += 2) {
            pts[i] += dx;
            pts[i + 1] += dy;
        }
        const CopyResult res = ReplaceObject(map, live, pts, text, dx, dy, 0, 0);
        if (res.result < 0) return res.result;
        Touch(MapOfPlane(plane), selObj->Number);
    }
    return 1;
}

int TMapEditor::RotateObjs(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (points.size() < 3) {
        ClearTouched();
        if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
        return 0;
    }
    // The angle of the traced vector on the screen; a level vector (dy exactly 0) gives
    // its length in degrees, which is how the keypad builds a turn of so many degrees.
    const double dx = points[2].x() - points[0].x(), dy = points[2].y() - points[0].y();
    const double angle = dy != 0 ? std::atan2(dy, dx) : dx / kDegreesPerRadian;
    return RotateObjs(selection, points[0], angle);
}

int TMapEditor::RotateObjs(const Selection& selection, QPointF centre, double angle) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    ClearTouched();
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    TMap* map = MapOfPlane(PlaneOf(selection.front()));
    if (map == nullptr || map->Param == nullptr) return kErrNoIdentPlane;
    const double cx = centre.x(), cy = centre.y();
    RecordsScope files(map);

    for (TObj* sel : selection) {
        auto* selObj = dynamic_cast<TVObj*>(sel);
        if (selObj == nullptr) continue;
        std::string text = WorkingText(*selObj);
        TVObj* live = map->FindObjectByNumber(selObj->Number);
        if (live == nullptr || live->Deleted) continue;
        if (IsMemberWithItem(*live, text)) {
            const int head = HeadNumberOf(text);
            if (head < 1) return kErrNoObject;
            TVObj* h = map->FindObjectByNumber(head);
            if (h == nullptr) return kErrNoObject;
            if (h->OwnerPlane() == nullptr || h->Deleted) continue;
            live = h;
            if (SemLengthOf(*h) > 0) text = WorkingText(*h);
        }
        std::vector<double> pts = ReadAllMetric(*live);
        RotateScenePoints(map, pts, cx, cy, angle);
        const CopyResult res = ReplaceObject(map, live, pts, text, cx, cy, angle, 1);
        if (res.result < 0) return res.result;
        Touch(map, selObj->Number);
    }
    return 1;
}

namespace {

// Points the items of the objects that name `oldNumber` in their item of `code` at
// `newNumber`: the numbers in the list are replaced where they stand.
int PointDependentsAt(TMap* map, const std::string& ownerText, int oldNumber, int newNumber) {
    for (const char* code : {kItemParts, kItemCaption, kItemGroup}) {
        std::vector<int> list;
        GetSemIntList(ownerText, code, list);
        for (int n : list) {
            TVObj* x = map->FindObjectByNumber(n);
            if (x == nullptr || x->Deleted) continue;
            std::string text = WorkingText(*x);
            std::vector<int> named;
            if (HasItem(text, code)) GetSemIntList(text, code, named);
            bool changed = false;
            for (int& v : named)
                if (v == oldNumber) {
                    v = newNumber;
                    changed = true;
                }
            const bool linkChanged = x->LinkNumber == oldNumber;
            if (linkChanged) x->LinkNumber = newNumber;
            if (changed) {
                SetSemIntList(text, code, named);
                std::string stored = StoredText(text);
                const int r = x->WriteSem(stored, int(stored.size()));
                if (r < 0) return r;
            }
            if (linkChanged) {
                const int r = x->UpdateRecord();
                if (r < 0) return r;
            }
        }
    }
    return 1;
}

}  // namespace

int TMapEditor::MoveToActiveLayer(TMap* map, const Selection& selection, TPlane* plane) {
    if (const int refused = RefuseReadOnly(map)) return refused;
    if (const int refused = RefuseReadOnly(selection)) return refused;
    ClearTouched();
    TPlane* target = plane ? plane : (map ? map->GetActivePlane() : nullptr);
    if (target == nullptr) return kErrNoActivePlane;
    RecordsScope files(map);

    // An object already in the target layer needs nothing: it is no missing layer, and
    // the others are transferred. When nothing is transferred (every object was there
    // already, or none is in the map any more) nothing is done.
    int transferred = 0;
    for (TObj* sel : selection) {
        auto* selObj = dynamic_cast<TVObj*>(sel);
        TPlane* from = PlaneOf(sel);
        if (selObj == nullptr || from == nullptr || from == target) continue;
        TVObj* live = from->FindObjectByNumber(selObj->Number);
        if (live == nullptr || live->Deleted || from->IndexOf(live) < 0) continue;
        TMap* owner = MapOfPlane(from);

        // The copy is a new record of the sheet with the source's metric and semantics;
        // the source stays in its plane, deleted, so that nobody's pointer to it dangles.
        TVObj* copy = InsertCopy(live, target);
        if (copy == nullptr) continue;
        const std::vector<double> pts = ReadAllMetric(*live);
        const std::string text = WorkingText(*live);
        const std::string stored = StoredText(text);
        int r = copy->WriteNew(pts.empty() ? nullptr : pts.data(), int(pts.size() / 2) * 16, stored,
                               int(stored.size()));
        if (r < 0) {
            const int index = target->IndexOf(copy);
            if (index >= 0) target->Remove(index, true);
            return r;
        }
        if (stored.empty()) ClearSem(*copy);
        if (pts.empty()) copy->MetricLength = 0;
        copy->ExtendBounds(TRectD(), false);
        target->ExtendBounds(copy->Bounds, true);

        live->Deleted = 1;
        r = live->SetRecordActive(0);
        if (r < 0) {
            live->Deleted = 0;
            copy->Deleted = 1;
            copy->SetRecordActive(0);
            return r;
        }
        if (owner != nullptr && live->LinkStatus != '0') {
            r = PointDependentsAt(owner, text, live->Number, copy->Number);
            if (r < 0) return r;
        }
        Touch(MapOfPlane(target), copy->Number);
        ++transferred;
        RecalcLiveBounds(from);
    }
    return transferred == 0 ? 0 : 1;
}

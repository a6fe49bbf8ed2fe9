// Line surgery: joining two lines, splitting a line or an area, extending and
// shortening a line, and replacing a section of an object by a section of another
// object or by an entered trajectory.

#include <algorithm>

#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/geometry.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"

namespace {

TPlane* PlaneOf(const TObj* copy) {
    return copy ? dynamic_cast<TPlane*>(copy->Parent) : nullptr;
}

// The live object that the selected copy's plane holds under its number.
TVObj* LiveOf(const TObj* selected, TPlane* plane) {
    auto* sel = dynamic_cast<const TVObj*>(selected);
    if (sel == nullptr || plane == nullptr) return nullptr;
    TVObj* obj = plane->FindObjectByNumber(sel->Number);
    return (obj && !obj->Deleted) ? obj : nullptr;
}

// The plane and the live object of one selected copy: 1, or -7 without a live
// object, -33 without its plane.
int SelectedLive(const TObj* selected, TPlane*& plane, TVObj*& live) {
    if (selected == nullptr) return kErrNoObject;
    plane = PlaneOf(selected);
    if (plane == nullptr) return kErrNoIdentPlane;
    live = LiveOf(selected, plane);
    return live != nullptr ? 1 : kErrNoObject;
}

// Scene points in map coordinates of the map's view; -5 without the map's view, -6 at
// zero scale.
int ToMap(const TMap* map, const QVector<QPointF>& scene, std::vector<double>& out) {
    out.assign(size_t(scene.size()) * 2, 0.0);
    if (map == nullptr || map->Param == nullptr) return kErrNoOrientation;
    const TViewTransform vt(*map->Param);
    for (int k = 0; k < scene.size(); ++k) {
        const int r = vt.ScreenToMap(scene[k].x(), scene[k].y(), &out[2 * k], &out[2 * k + 1]);
        if (r < 0) return r;
    }
    return 1;
}

double Dist2(const double* a, const double* b) {
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

void ReversePoints(std::vector<double>& pts) {
    for (size_t i = 0, j = pts.size() - 2; pts.size() >= 4 && i < j; i += 2, j -= 2) {
        std::swap(pts[i], pts[j]);
        std::swap(pts[i + 1], pts[j + 1]);
    }
}

// The whole metric of an object, or empty when it does not read whole.
std::vector<double> WholeMetric(const TVObj& obj) {
    std::vector<double> pts = ReadAllMetric(obj);
    if (!obj.InMemoryOnlyMap() && pts.size() * 8 != size_t(obj.MetricLength / 16) * 16) return {};
    return pts;
}

// What extending, shortening and both replacements start from: the plane and live
// object of the object to change, and the entered points in its map's coordinates.
struct Reshape {
    TPlane* plane = nullptr;
    TVObj* live = nullptr;
    std::vector<double> entered;
};

// The opening those operations share: the first selected copy's plane and live object
// (-7, -33), at least minPoints entered points (-32), converted (-5, -6).
int OpenReshape(const QVector<TObj*>& selection, const QVector<QPointF>& points, int minPoints,
                Reshape& out) {
    if (selection.isEmpty()) return kErrNoObject;
    if (const int found = SelectedLive(selection.front(), out.plane, out.live); found < 0) return found;
    if (points.size() < minPoints) return kErrPointCount;
    return ToMap(MapOfPlane(out.plane), points, out.entered);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Joining

int TMapEditor::JoinLines(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.size() < 2 || selection[0] == nullptr || selection[1] == nullptr) return kErrNoObject;
    TPlane* plane = PlaneOf(selection[0]);
    if (plane == nullptr) return kErrNoIdentPlane;
    TVObj* line1 = LiveOf(selection[0], plane);
    if (line1 == nullptr) return kErrNoObject;
    TVObj* line2 = LiveOf(selection[1], plane);
    if (line2 == nullptr) return kErrDifferentPlanes;
    if (line1 == line2) return kErrNoObject;
    TMap* map = MapOfPlane(plane);

    std::vector<double> trajectory;
    int r = ToMap(map, points, trajectory);
    if (r < 0) return r;
    std::vector<double> p1 = WholeMetric(*line1), p2 = WholeMetric(*line2);
    if (p1.empty() || p2.empty()) return kErrReadFile;

    std::vector<double> joined(p1.size() + p2.size() + trajectory.size());
    int count = 0;
    r = JoinPolylines(p1.data(), int(p1.size()), p2.data(), int(p2.size()), trajectory.data(),
                      int(trajectory.size()), joined.data(), &count);
    if (r < 0) return r;
    joined.resize(size_t(count));

    // Line 1 takes the joined points under a new number; line 2 goes with its
    // dependents, and the one record brings both back.
    RecordsScope files(map);
    r = ReplaceMetric(line1, joined);
    if (r < 0) return r;
    DeleteObject(map, line2, true);
    TOtkatRec& rec = *journal.back();
    rec.secondNumber = line2->Number;
    rec.secondMap = TMapKey::Of(map);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Splitting

int TMapEditor::SplitLine(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    auto* sel = dynamic_cast<TVObj*>(selection.front());
    TPlane* plane = PlaneOf(selection.front());
    if (sel == nullptr) return kErrNoObject;
    if (plane == nullptr) return kErrNoIdentPlane;
    const std::vector<double> pts = ReadAllMetric(*sel);
    if (pts.empty()) return kErrReadFile;
    TVObj* src = LiveOf(sel, plane);
    if (src == nullptr) return kErrNoIdentPlane;
    TMap* map = MapOfPlane(plane);
    if (points.isEmpty()) return kErrPointCount;
    std::vector<double> cut;
    int r = ToMap(map, points, cut);
    if (r < 0) return r;

    const int count = int(pts.size());
    std::vector<double> piece1, piece2;
    const bool area = src->Kind == kKindArea;
    if (area) {
        if (cut.size() < 4) return kErrPointCount;
        piece1.resize(pts.size() + cut.size() + 2);
        piece2.resize(pts.size() + cut.size() + 2);
        int n1 = 0, n2 = 0;
        SplitPolyline(pts.data(), count, cut.data(), int(cut.size()), piece1.data(), &n1, piece2.data(), &n2);
        piece1.resize(size_t(n1));
        piece2.resize(size_t(n2));
        // Both pieces turn the way the area did.
        for (std::vector<double>* piece : {&piece1, &piece2}) {
            if (src->Orientation != '0' && piece->size() >= 4 &&
                PolygonOrientation(piece->data(), int(piece->size())) != src->Orientation)
                ReversePoints(*piece);
        }
    } else {
        double fx = 0, fy = 0;
        int seg = 0;
        if (NearestPointOnPolyline(count, pts.data(), &fx, &fy, cut[cut.size() - 2], cut.back(), &seg) == 0)
            return kErrPointNotFound;
        piece1.assign(pts.begin(), pts.begin() + seg + 2);
        if (fx != pts[size_t(seg)] || fy != pts[size_t(seg) + 1]) {
            piece1.push_back(fx);
            piece1.push_back(fy);
        }
        // A split exactly at a vertex gives both pieces that vertex once.
        piece2 = {fx, fy};
        const bool atNext = fx == pts[size_t(seg) + 2] && fy == pts[size_t(seg) + 3];
        piece2.insert(piece2.end(), pts.begin() + seg + (atNext ? 4 : 2), pts.end());
    }
    // A piece of one point (a split at an end) would be no object.
    if (piece1.size() < 4 || piece2.size() < 4) return kErrPointNotFound;

    // Both pieces keep the source's semantics as stored, links included: the objects
    // linked to the source are not re-linked.
    std::string stored;
    if (src->InMemoryOnlyMap())
        src->ReadSem(stored);
    else if (src->SemLength > 0 && src->ReadSem(stored) != 1)
        return kErrReadFile;

    RecordsScope files(map);
    TVObj* pieces[2] = {nullptr, nullptr};
    // Takes back what was stored when a later step fails: the source stays live and no
    // record is written.
    auto fail = [&](int code) {
        for (TVObj* piece : pieces)
            if (piece) Withdraw(piece);
        return code;
    };
    const std::vector<double>* piecePoints[2] = {&piece1, &piece2};
    for (int k = 0; k < 2; ++k) {
        TVObj* copy = InsertCopy(src, plane);
        if (copy == nullptr) return fail(kErrNoIdentPlane);
        copy->Clear();
        r = StoreCopy(copy, *piecePoints[k], stored);
        if (r < 0) {
            RemoveCopy(copy);
            return fail(r);
        }
        copy->ExtendBounds(TRectD(), false);
        pieces[k] = copy;
    }
    r = MarkObject(src, false);
    if (r < 0) return fail(r);
    if (area) plane->RecalcBounds();
    for (TVObj* piece : pieces) ExtendOwnerBounds(piece);

    TOtkatRec rec;
    rec.firstNumber = src->Number;
    rec.secondNumber = pieces[0]->Number;
    rec.thirdNumber = pieces[1]->Number;
    rec.sheetIndex = SheetIndexOf(map);
    rec.kind = 3;
    rec.firstMap = rec.secondMap = rec.thirdMap = TMapKey::Of(map);
    PushOtkat(rec);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Extending and shortening

int TMapEditor::ExtendLine(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    Reshape o;
    if (const int r = OpenReshape(selection, points, 1, o); r < 0) return r;
    const std::vector<double> pts = ReadAllMetric(*o.live);
    if (pts.empty()) return kErrReadFile;
    const std::vector<double>& t = o.entered;

    std::vector<double> out;
    const size_t last = pts.size() - 2;
    if (Dist2(t.data(), pts.data()) < Dist2(t.data(), pts.data() + last)) {
        // At the start: the entered points, nearest last, then the line.
        for (size_t k = t.size() - 2; k >= 2; k -= 2) {
            out.push_back(t[k]);
            out.push_back(t[k + 1]);
        }
        out.insert(out.end(), pts.begin(), pts.end());
    } else {
        out = pts;
        out.insert(out.end(), t.begin() + 2, t.end());
    }
    return ReplaceMetric(o.live, out);
}

int TMapEditor::ShortenLine(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    Reshape o;
    if (const int r = OpenReshape(selection, points, 2, o); r < 0) return r;
    const std::vector<double> pts = ReadAllMetric(*o.live);
    if (pts.empty()) return kErrReadFile;
    const std::vector<double>& t = o.entered;

    double fx = 0, fy = 0;
    int seg = 0;
    if (NearestPointOnPolyline(int(pts.size()), pts.data(), &fx, &fy, t[2], t[3], &seg) == 0)
        return kErrPointNotFound;
    std::vector<double> out;
    const size_t last = pts.size() - 2;
    if (Dist2(t.data(), pts.data()) < Dist2(t.data(), pts.data() + last)) {
        out = {fx, fy};
        out.insert(out.end(), pts.begin() + seg + 2, pts.end());
    } else {
        out.assign(pts.begin(), pts.begin() + seg + 2);
        out.push_back(fx);
        out.push_back(fy);
    }
    return ReplaceMetric(o.live, out);
}

// ---------------------------------------------------------------------------------------
// Section replacement

int TMapEditor::ReplaceSection(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.size() < 2 || selection[0] == nullptr || selection[1] == nullptr) return kErrNoObject;
    Reshape o;
    if (const int r = OpenReshape(selection, points.mid(0, 3), 3, o); r < 0) return r;
    TPlane* plane2 = nullptr;
    TVObj* s2 = nullptr;
    if (const int found = SelectedLive(selection[1], plane2, s2); found < 0) return found;
    const std::vector<double>& marks = o.entered;

    const std::vector<double> other = WholeMetric(*s2);
    if (other.empty()) return kErrReadFile;
    std::vector<double> section(other.size() + 4 + 2);
    int sectionCount = 0;
    if (ExtractSection(other.data(), int(other.size()), MatchingCenz, marks.data(), section.data(),
                       &sectionCount) < 0)
        return kErrPointNotFound;
    section.resize(size_t(sectionCount));
    // The third point is the side point of a closed contour.
    section.push_back(marks[4]);
    section.push_back(marks[5]);

    const std::vector<double> own = WholeMetric(*o.live);
    if (own.empty()) return kErrReadFile;
    std::vector<double> out(own.size() + section.size());
    int outCount = 0;
    ReplacePolylineSection(own.data(), int(own.size()), section.data(), int(section.size()), out.data(),
                           &outCount);
    out.resize(size_t(outCount));
    return ReplaceMetric(o.live, out);
}

int TMapEditor::ReplaceByTrajectory(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    Reshape o;
    if (const int r = OpenReshape(selection, points, 2, o); r < 0) return r;
    const std::vector<double>& t = o.entered;
    const std::vector<double> own = WholeMetric(*o.live);
    if (own.empty()) return kErrReadFile;
    std::vector<double> out(own.size() + t.size());
    int outCount = 0;
    ReplacePolylineSection(own.data(), int(own.size()), t.data(), int(t.size()), out.data(), &outCount);
    out.resize(size_t(outCount));
    return ReplaceMetric(o.live, out);
}

// Metric edits of one object: point finding for the point-editing handlers, reversal,
// the quick-scale write-back, thinning and smoothing, the write-back of an edited point
// list, and the metric replacement they and the line surgery store their result by.

#include <algorithm>
#include <cmath>

#include "editengine/metricedit.h"
#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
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

// Smoothing needs (n - 1) x steps + 3 points: refuse a step count that would ask for
// more than this many doubles instead of trying to allocate them.
constexpr double kMaxSmoothDoubles = 64.0 * 1024 * 1024;

double Dist(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Points that came from the map to the scene and back differ from the stored ones by
// the rounding of the two conversions, some billionths of a map unit; an edit by hand
// moves a point by a fraction of a pixel at least.
constexpr double kSamePointTolerance = 1e-6;

bool SameMetric(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > kSamePointTolerance) return false;
    return true;
}

}  // namespace

TPnt PerpendicularPoint(TPnt a, TPnt b, TPnt base, double distance) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    if (dx == 0.0 && dy == 0.0) return base;
    if (std::fabs(dy) < 0.001 && dx != 0.0) return TPnt(base.X, base.Y + dx * distance / std::fabs(dx));
    const double len = std::sqrt(dx * dx + dy * dy);
    return TPnt(base.X - dy * distance / len, base.Y + dx * distance / len);
}

// ---------------------------------------------------------------------------------------
// Point finding

void TMapEditor::FindNearestSegment(const Points& points, QPointF point, double& x, double& y, int& index) {
    if (points.size() < 2) {
        index = -1;
        return;
    }
    const TPnt q(point.x(), point.y());
    double best = 0.0;
    for (int i = 1; i < points.size(); ++i) {
        TPnt foot;
        const double d = TPnt(points[i - 1].x(), points[i - 1].y())
                             .NearestOnSegment(TPnt(points[i].x(), points[i].y()), q, &foot);
        // Ties keep the earlier segment.
        if (i == 1 || d < best) {
            best = d;
            x = foot.X;
            y = foot.Y;
            index = i - 1;
        }
    }
}

void TMapEditor::FindNearestVertex(const Points& points, QPointF point, int& index, double& distance) {
    index = 0;
    for (int i = 0; i < points.size(); ++i) {
        const double d = Dist(points[i], point);
        if (i == 0 || d < distance) {
            distance = d;
            index = i;
        }
    }
}

void TMapEditor::FindVertexInRadius(const Points& points, QPointF point, int& index, double& radius) {
    index = -1;
    double best = radius;
    for (int i = 0; i < points.size(); ++i) {
        const double d = Dist(points[i], point);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (index >= 0) radius = best;
}

void TMapEditor::InsertVertex(const Points& points, QPointF point, double& x, double& y, int& index) {
    index = -1;
    const int count = int(points.size());
    if (count < 2) return;
    int s = 0;
    FindNearestSegment(points, point, x, y, s);
    if (s != 0) {
        index = s;
        return;
    }
    // On a closed contour the first and the closing segment meet at the first vertex:
    // a point as near to both goes before the closing point.
    const TPnt q(point.x(), point.y());
    TPnt foot;
    const double first =
        TPnt(points[0].x(), points[0].y()).NearestOnSegment(TPnt(points[1].x(), points[1].y()), q, &foot);
    const double closing =
        TPnt(points[count - 2].x(), points[count - 2].y())
            .NearestOnSegment(TPnt(points[count - 1].x(), points[count - 1].y()), q, &foot);
    index = closing == first ? count - 2 : 0;
}

// ---------------------------------------------------------------------------------------
// In-place edits

int TMapEditor::ReverseDirection(const Selection& selection) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    auto* sel = dynamic_cast<TVObj*>(selection.front());
    TPlane* plane = PlaneOf(selection.front());
    if (sel == nullptr) return kErrNoObject;
    if (plane == nullptr) return kErrNoIdentPlane;
    TMap* map = MapOfPlane(plane);
    TVObj* obj = map ? map->FindObjectByNumber(sel->Number) : plane->FindObjectByNumber(sel->Number);
    if (obj == nullptr) return kErrNoObject;
    if (obj->MetricLength == 0 && obj->Count == 0) return 1;

    std::vector<double> pts = ReadAllMetric(*obj);
    if (pts.empty()) return 1;
    for (size_t i = 0, j = pts.size() - 2; i < j; i += 2, j -= 2) {
        std::swap(pts[i], pts[j]);
        std::swap(pts[i + 1], pts[j + 1]);
    }
    RecordsScope files(map);
    SetObjBoundsFromPoints(pts.data(), int(pts.size()), obj);
    const int r = obj->WriteMetric(pts.data(), int(pts.size() / 2) * 16);
    if (r < 0) return r;
    obj->ExtendBounds(TRectD(), false);
    return 1;
}

int TMapEditor::ApplyScaledMetrics(const Selection& selection, const QVector<Points>& pointLists) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    TPlane* firstPlane = PlaneOf(selection.front());
    if (firstPlane == nullptr) return kErrNoIdentPlane;
    TMap* map = MapOfPlane(firstPlane);
    if (map == nullptr || map->Param == nullptr) return kErrNoOrientation;
    const TViewTransform vt(*map->Param);
    RecordsScope files(map);

    for (int i = 0; i < selection.size(); ++i) {
        auto* sel = dynamic_cast<TVObj*>(selection[i]);
        TPlane* plane = PlaneOf(selection[i]);
        TVObj* obj = (sel && plane) ? plane->FindObjectByNumber(sel->Number) : nullptr;
        if (obj == nullptr) return kErrNoObject;
        // A missing or empty list would wipe the object's metric.
        if (i + 1 >= pointLists.size() || pointLists[i + 1].isEmpty()) return kErrNoObject;
        const Points& scene = pointLists[i + 1];
        std::vector<double> pts(size_t(scene.size()) * 2);
        for (int k = 0; k < scene.size(); ++k) {
            const int r = vt.ScreenToMap(scene[k].x(), scene[k].y(), &pts[2 * k], &pts[2 * k + 1]);
            if (r < 0) return r;
        }
        obj->Clear();
        SetObjBoundsFromPoints(pts.data(), int(pts.size()), obj);
        const int r = obj->WriteMetric(pts.data(), int(pts.size() / 2) * 16);
        if (r < 0) return r;
        obj->ExtendBounds(TRectD(), false);
        ExtendOwnerBounds(obj);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Metric replacement

int TMapEditor::ReplaceMetric(TVObj* src, const std::vector<double>& points, bool keepSourceCode) {
    if (const int refused = RefuseReadOnly(src ? MapOfPlane(src->OwnerPlane()) : nullptr)) return refused;
    if (src == nullptr) return kErrNoObject;
    // A line or area of fewer than two points is no object the map can keep.
    if (points.size() < 4) return kErrPointNotFound;
    TMap* map = MapOfPlane(src->OwnerPlane());
    if (map == nullptr) return kErrNoIdentPlane;
    RecordsScope files(map);
    const std::string sourceCode = src->Code2;
    const CopyResult res = ReplaceObject(map, src, points, WorkingText(*src), 0, 0, 0, 0);
    if (res.result < 0) return res.result;
    if (keepSourceCode && res.copy->Code2 != sourceCode) {
        res.copy->Code2 = sourceCode;
        res.copy->UpdateRecord();
    }
    return 1;
}

int TMapEditor::FilterObj(const Selection& selection, double value, int mode) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    auto* sel = dynamic_cast<TVObj*>(selection.front());
    TPlane* plane = PlaneOf(selection.front());
    if (sel == nullptr) return kErrNoObject;
    if (plane == nullptr) return kErrNoIdentPlane;

    double stepsValue = std::trunc(value);
    if (stepsValue == 0) stepsValue = 1;
    std::vector<double> pts = ReadAllMetric(*sel);
    if (pts.empty()) return kErrReadFile;
    int count = int(pts.size());

    if (mode == 0) {
        const int before = count;
        if (count >= 5) {
            // The reduction keeps a stack of two ints per double of the line.
            std::vector<int> work(size_t(count) * 2);
            SimplifyPolyline(work.data(), pts.data(), &count, &value);
            pts.resize(size_t(count));
        }
        // Every point stands further from the line than the tolerance: the object
        // stays as it is, and its files are not touched.
        if (count == before) return 0;
    } else {
        if (!(stepsValue >= 2) || count <= 8) return kErrSmoothPoints;
        const double room = 2.0 * ((count / 2 - 1) * stepsValue + 3);
        if (room > kMaxSmoothDoubles) return kErrNoMemory;
        const int steps = int(stepsValue);
        pts.resize(size_t(room));
        if (SmoothPolyline(pts.data(), &count, steps) < 0) return kErrSmoothPoints;
        pts.resize(size_t(count));
    }

    TVObj* live = plane->FindObjectByNumber(sel->Number);
    if (live == nullptr) return kErrNoObject;
    return ReplaceMetric(live, pts);
}

int TMapEditor::ApplyEditedMetric(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    ClearTouched();
    if (points.isEmpty() || selection.isEmpty() || selection.front() == nullptr) return kErrNoObject;
    auto* sel = dynamic_cast<TVObj*>(selection.front());
    TPlane* plane = PlaneOf(selection.front());
    if (sel == nullptr) return kErrNoObject;
    if (plane == nullptr) return kErrNoIdentPlane;
    TVObj* live = plane->FindObjectByNumber(sel->Number);
    if (live == nullptr || live->Deleted) return kErrNoObject;
    TMap* map = MapOfPlane(plane);
    if (map == nullptr || map->Param == nullptr) return kErrNoOrientation;

    const TViewTransform vt(*map->Param);
    std::vector<double> pts(size_t(points.size()) * 2);
    for (int k = 0; k < points.size(); ++k) {
        const int r = vt.ScreenToMap(points[k].x(), points[k].y(), &pts[2 * k], &pts[2 * k + 1]);
        if (r < 0) return r;
    }
    const size_t n = pts.size();
    if (live->Kind == kKindArea && (pts[n - 2] != pts[0] || pts[n - 1] != pts[1])) {
        pts.push_back(pts[0]);
        pts.push_back(pts[1]);
    }
    // The object's own points, back from the scene (a filtering that removed nothing,
    // an edit undone by hand): nothing to store, and the files stay as they are.
    if (SameMetric(pts, ReadAllMetric(*live))) return 0;
    Touch(map, live->Number);
    return ReplaceMetric(live, pts, true);
}

// Union of two areas, optionally through a bridge polygon, by the contour overlay.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "editengine/overlay.h"
#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/cp1251.h"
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

// Passes (and pair replacements) allowed per contour present: two areas and a bridge
// unite in two replacements; more means contours that keep crossing again.
constexpr int kOverlayBudgetPerContour = 4;
// How many vertices of each source the containment test looks at.
constexpr int kContainmentSamples = 64;
// A source vertex this close outside the outline still counts as held by it: crossings
// less than 1 unit apart are merged.
constexpr double kContainmentTolerance = 1.0;

void Reverse(std::vector<double>& pts) {
    for (size_t i = 0, j = pts.size() - 2; pts.size() >= 4 && i < j; i += 2, j -= 2) {
        std::swap(pts[i], pts[j]);
        std::swap(pts[i + 1], pts[j + 1]);
    }
}

// A clone of src in the overlay plane holding the points in memory.
TVObj* OverlayClone(const TVObj* src, TPlane* overlay, const std::vector<double>& pts) {
    auto* c = static_cast<TVObj*>(src->Clone());
    c->Parent = nullptr;
    c->Deleted = 0;
    overlay->Insert(c, -1);
    c->SetPoints(int(pts.size() / 2), pts.data());
    SetObjBoundsFromPoints(pts.data(), int(pts.size()), c);
    return c;
}

double DistanceToRing(const std::vector<double>& ring, double x, double y) {
    double best = INFINITY;
    for (size_t k = 0; k + 3 < ring.size(); k += 2) {
        double fx = 0, fy = 0;
        best = std::min(best,
                        NearestOnSegmentSq(&fx, &fy, x, y, ring[k], ring[k + 1], ring[k + 2], ring[k + 3]));
    }
    return std::sqrt(best);
}

// Whether the outline holds the source: sampled vertices of it lie inside, on, or
// within the tolerance outside the outline.
bool Holds(const std::vector<double>& outline, const std::vector<double>& source) {
    const int points = int(source.size() / 2);
    if (points == 0) return false;
    const int count = int(outline.size());
    const int step = std::max(1, points / kContainmentSamples);
    for (int k = 0; k < points; k += step) {
        const double x = source[2 * size_t(k)], y = source[2 * size_t(k) + 1];
        if (PointInPolygon(outline.data(), &count, x, y) >= 0) continue;
        if (DistanceToRing(outline, x, y) > kContainmentTolerance) return false;
    }
    return true;
}

}  // namespace

int TMapEditor::UniteAreas(const Selection& selection, Points points) {
    if (const int refused = RefuseReadOnly(selection)) return refused;
    if (selection.size() < 2 || selection[0] == nullptr || selection[1] == nullptr) return kErrNoObject;
    TPlane* planeR = PlaneOf(selection[0]);
    if (planeR == nullptr) return kErrNoIdentPlane;
    auto* selR = dynamic_cast<TVObj*>(selection[0]);
    TVObj* r = selR ? planeR->FindObjectByNumber(selR->Number) : nullptr;
    if (r == nullptr || r->Deleted) return kErrNoObject;
    TPlane* planeS = PlaneOf(selection[1]);
    if (planeS == nullptr) return kErrNoIdentPlane;
    auto* selS = dynamic_cast<TVObj*>(selection[1]);
    TVObj* s = selS ? planeS->FindObjectByNumber(selS->Number) : nullptr;
    if (s == nullptr || s->Deleted) return kErrNoObject;
    if (r == s) return 0;
    TMap* map = MapOfPlane(planeR);
    if (map == nullptr) return kErrNoIdentPlane;

    const std::vector<double> ptsR = ReadAllMetric(*r), ptsS = ReadAllMetric(*s);
    if (ptsR.size() < 8 || ptsS.size() < 8) return kErrReadFile;

    auto overlay = std::make_unique<TPlane>();
    overlay->Name = "OVERLAY";
    overlay->Code = "95300000";
    OverlayClone(r, overlay.get(), ptsR);
    OverlayClone(s, overlay.get(), ptsS);
    if (!points.isEmpty()) {
        if (map->Param == nullptr) return kErrNoOrientation;
        const TViewTransform vt(*map->Param);
        std::vector<double> bridge(size_t(points.size()) * 2);
        for (int k = 0; k < points.size(); ++k) {
            const int rc = vt.ScreenToMap(points[k].x(), points[k].y(), &bridge[2 * k], &bridge[2 * k + 1]);
            if (rc < 0) return rc;
        }
        bridge.push_back(bridge[0]);
        bridge.push_back(bridge[1]);
        TVObj* b = OverlayClone(r, overlay.get(), bridge);
        // Number 1 unless a source has it: a pair of one number is never overlaid.
        int number = 1;
        while (number == r->Number || number == s->Number) ++number;
        b->Number = number;
    }

    int budget = kOverlayBudgetPerContour * overlay->Count;
    for (int pass = 0; pass <= budget && OverlayContours(overlay.get(), &budget);) ++pass;
    if (budget < 0) return kErrObjectType;

    const double total = r->GetArea() + s->GetArea();
    char turning = r->Orientation;
    if (turning == '0') turning = PolygonOrientation(ptsR.data(), int(ptsR.size()));

    // Every outline that passes is stored as a copy of r with its own undo record;
    // nothing passing leaves the map unchanged, and the answer is 1 all the same.
    std::optional<RecordsScope> files;
    const int count = overlay->Count;
    for (int i = 0; i < count; ++i) {
        auto* o = dynamic_cast<TVObj*>(overlay->At(i));
        if (o == nullptr || o->Deleted || o->Count < 3) continue;
        std::vector<double> pts(size_t(o->Count) * 2);
        pts.resize(size_t(o->GetPoints(pts.data())) * 2);
        const size_t n = pts.size() / 2;
        auto X = [&](size_t k) { return pts[2 * k]; };
        auto Y = [&](size_t k) { return pts[2 * k + 1]; };
        double sum = 0;
        for (size_t k = 1; k <= n - 2; ++k) sum += (X(k - 1) - X(k)) * (Y(k) + Y(k - 1));
        sum += (Y(n - 2) + Y(0)) * (X(n - 2) - X(0));
        const double twiceArea = std::fabs(sum);
        if (total > twiceArea) continue;
        // An outline that leaves out either area is no union: for two areas apart the
        // larger one's outline alone would pass the area test and the smaller area be
        // deleted with nothing standing for it.
        if (!Holds(pts, ptsR) || !Holds(pts, ptsS)) continue;

        if (PolygonOrientation(pts.data(), int(pts.size())) != turning) Reverse(pts);
        if (!files) files.emplace(map);
        TVObj* united = InsertCopy(r, planeR);
        if (united == nullptr) return kErrNoIdentPlane;
        united->Clear();
        // Stored first without semantics, so that a failed store leaves the links of
        // both sources untouched.
        int rc = StoreCopy(united, pts, std::string());
        if (rc < 0) {
            RemoveCopy(united);
            return rc;
        }
        std::string text;
        rc = TransferLinks(r, s, united, text);
        if (rc >= 0 && !text.empty()) rc = united->WriteSem(text, int(text.size()));
        if (rc >= 0) rc = united->UpdateRecord();
        if (rc < 0) {
            Withdraw(united);
            return rc;
        }
        united->ExtendBounds(TRectD(), false);
        ExtendOwnerBounds(united);

        TOtkatRec rec;
        rec.firstNumber = r->Number;
        rec.secondNumber = s->Number;
        rec.thirdNumber = united->Number;
        rec.sheetIndex = SheetIndexOf(map);
        rec.kind = 1;
        rec.firstMap = rec.thirdMap = TMapKey::Of(map);
        rec.secondMap = TMapKey::Of(MapOfPlane(planeS));
        PushOtkat(rec);
        MarkObject(r, false);
        MarkObject(s, false);
    }
    return 1;
}

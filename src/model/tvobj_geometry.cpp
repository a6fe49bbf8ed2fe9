// Geometry of vector objects with each other: crossings, nearest points and the
// area of an area without its holes.

#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/semantics.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace {

// Whether the points read hold the whole metric of metricLength bytes.
bool WholeMetric(const std::vector<double>& xy, uint32_t metricLength) {
    return !xy.empty() && xy.size() >= size_t(metricLength / 16) * 2;
}

}  // namespace

bool TVObj::Intersections(const TVObj& other, TPolylineCrossing* out, int* outCount) const {
    *outCount = 0;
    if (MetricLength == 0 || other.MetricLength == 0) return false;
    const std::vector<double> a = MetricPoints();
    const std::vector<double> b = other.MetricPoints();
    const int na = int(a.size()), nb = int(b.size());
    return IntersectPolylines(a.data(), &na, b.data(), &nb, false, out, outCount);
}

bool TVObj::Intersections(const TVObj& other, std::vector<TPolylineCrossing>& out) const {
    out.clear();
    if (MetricLength == 0 || other.MetricLength == 0) return false;
    const std::vector<double> a = MetricPoints();
    const std::vector<double> b = other.MetricPoints();
    return IntersectPolylines(a.data(), int(a.size()), b.data(), int(b.size()), false, out);
}

bool TVObj::NearestPoints(const TVObj& other, double* distance, TPnt* p1, TPnt* p2) const {
    *distance = -1.0;
    if (MetricLength == 0 || other.MetricLength == 0) return false;
    const std::vector<double> a = MetricPoints();
    const std::vector<double> b = other.MetricPoints();
    if (!WholeMetric(a, MetricLength) || !WholeMetric(b, other.MetricLength)) return false;
    const int na = int(a.size()), nb = int(b.size());

    // Only the first crossing is needed: stop at the first crossing segment of this object.
    std::vector<TPolylineCrossing> crossings;
    if (IntersectPolylines(a.data(), na, b.data(), nb, true, crossings)) {
        *distance = 0.0;
        *p1 = TPnt(crossings[0].X, crossings[0].Y);
        *p2 = *p1;
        return true;
    }
    double o1[2], o2[2];
    *distance = PolylinesNearestPoints(a.data(), &na, b.data(), &nb, o1, o2);
    *p1 = TPnt(o1[0], o1[1]);
    *p2 = TPnt(o2[0], o2[1]);
    return true;
}

double TVObj::AreaWithoutHoles() const {
    if (Kind != kKindArea && Kind != kKindHole) return -1.0;
    double area = GetArea();
    if (LinkStatus <= '0') return area;
    std::string sem;
    if (ReadSem(sem) <= 0 || sem.empty()) return area;
    // The hole list is the item of code 91 exactly: searched with its leading slash
    // so that codes ending in 91 (191, 291, ...) are not taken for it.
    std::vector<int> holes;
    GetSemIntList("/" + sem, "/91:", holes);
    const TPlane* plane = OwnerPlane();
    if (!plane) return area;
    for (int number : holes)
        if (const TVObj* hole = plane->FindObjectByNumber(number)) area -= hole->GetArea();
    return area;
}

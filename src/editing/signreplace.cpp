/*
 * Reshapes an object's coordinate list and carries one semantics item along when the object's sign
 * is replaced by one of another kind. The two functions share no state, so a caller may run them
 * in either order.
 */
#include "editing/signreplace.h"

#include "model/semantics.h"
#include "model/tvobj.h"

namespace {

// The side of the line or square a point object becomes.
constexpr double kSide = 250.0;

}  // namespace

std::vector<double> AdaptPointsToKind(const std::vector<double>& points, char oldKind, char newKind) {
    // Without one full x, y pair there is no first point to build from, so the list goes back as
    // it came.
    if (points.size() < 2) return points;
    const double x1 = points[0], y1 = points[1];
    const bool toLine = newKind == kKindLine || newKind == kKindCondLine;
    switch (oldKind) {
        case kKindPoint:
            if (toLine) return {x1, y1, x1 + kSide, y1};
            if (newKind == kKindArea) return {x1, y1, x1 + kSide, y1, x1 + kSide, y1 + kSide, x1, y1};
            break;
        case kKindLine:
            if (newKind == kKindPoint) return {x1, y1};
            if (newKind == kKindArea) {
                std::vector<double> out = points;
                // A line (0,0)-(100,0) becomes (0,0), (100,0), (100,250), (0,0); closed without
                // the third point it would enclose nothing.
                if (out.size() == 4) {
                    out.push_back(points[2]);
                    out.push_back(y1 + kSide);
                }
                out.push_back(x1);
                out.push_back(y1);
                return out;
            }
            if (newKind == kKindCondLine) return {points.begin(), points.begin() + std::min<size_t>(4, points.size())};
            break;
        case kKindArea:
            if (newKind == kKindPoint) return {x1, y1};
            if (newKind == kKindCondLine) return {points.begin(), points.begin() + std::min<size_t>(4, points.size())};
            break;
        default:
            break;
    }
    return points;
}

void CarryItem19(const std::string& from, std::string& sem) {
    std::string value;
    GetSemValue(from, "19:", &value);
    int len = -1;
    const int pos = FindSemItem(sem, "19:", &len);
    // The old item goes before the new one is appended, so both do not stand side by side; without
    // a positive length the cut runs to the end.
    if (pos >= 0) sem.erase(size_t(pos), len > 0 ? size_t(len) : std::string::npos);
    AppendSemValue("19:", value, sem);
}

/*
 * Plans the kilometre grid of a Gauss-Kruger map as lines and labels in window pixels. PlanKmGrid
 * samples the sheet frame into a chain of geodetic points, cuts it at the six-degree zone borders
 * where needed, and hands each piece to PlanKmZoneGrid. There the piece and the visible rectangle
 * are both in the zone's plane, and each grid line is drawn where it lies inside both.
 * ThinKmGridLabels is a separate pass for a filled picture, since it needs font metrics. The order
 * of points in a chain matters: labels are placed by edge number.
 */
#include "mapbound/kmgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "geodesy/projections.h"
#include "model/tparammap.h"

namespace {

// Distance in plane units within which a vertex counts as lying on a grid line.
constexpr double kTouch = 1e-10;
constexpr double kSixDeg = 6.0 / kDegPerRad;
constexpr double kTwoPi = 6.283185307179586;
// More lines than any screen shows: a guard against absurd frames, not a limit met in use.
constexpr int kMaxLines = 20000;

// At is the crossing's coordinate along the grid line, Edge the index of the chain edge it was
// found on.
struct Crossing {
    double At = 0.0;
    int Edge = -1;
};

// Where the line `value` (in coordinate `axis` of x, y pairs) meets the chain: at most
// two crossings, taken in edge order. Edges lying on the line are passed over; a
// crossing at a vertex is taken once, and not at all when the vertex lies at either end
// of the range [lo, hi], where the line can only touch the chain.
int FindCrossings(const double* pts, int count, int axis, double value, double lo, double hi, Crossing out[2]) {
    const int other = 1 - axis;
    int found = 0;
    auto atRangeEnd = [&](double v) { return std::fabs(v - lo) < kTouch || std::fabs(v - hi) < kTouch; };
    // The chain is not closed here, so count points give count - 1 edges; a caller wanting a
    // closed outline repeats the first point.
    for (int i = 0; i + 1 < count && found < 2; ++i) {
        const double* a = pts + 2 * i;
        const double* b = a + 2;
        const double va = a[axis], vb = b[axis];
        const bool onA = std::fabs(va - value) < kTouch, onB = std::fabs(vb - value) < kTouch;
        if (onA && onB) continue;
        // The first vertex has no edge before it that could have reported it.
        if (onA && i == 0) {
            if (!atRangeEnd(va)) out[found++] = {a[other], i};
            continue;
        }
        if (onA) continue;  // taken with the edge before
        if (onB) {
            if (!atRangeEnd(vb)) out[found++] = {b[other], i};
            ++i;  // the edge after the vertex is not tested
            continue;
        }
        if ((va < value && value < vb) || (vb < value && value < va)) {
            // Linear along the edge: from (0, 0) to (4000, 100), the line x = 1000 gives t = 0.25
            // and At = 25.
            const double t = (value - va) / (vb - va);
            out[found++] = {a[other] + (b[other] - a[other]) * t, i};
        }
    }
    return found;
}

// The rectangle a label covers in window pixels.
struct LabelBox {
    double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
    // A box without area, as a label has before its first text is added.
    bool Empty() const { return !(X1 < X2 && Y1 < Y2); }
    // Strict comparisons: boxes that share just a border do not overlap.
    bool Overlaps(const LabelBox& o) const { return X1 < o.X2 && o.X1 < X2 && Y1 < o.Y2 && o.Y1 < Y2; }
    void Add(const LabelBox& o) {
        if (o.Empty()) return;
        // The first box replaces the empty one; merging would stretch the result to the origin.
        if (Empty()) {
            *this = o;
            return;
        }
        X1 = std::min(X1, o.X1), Y1 = std::min(Y1, o.Y1), X2 = std::max(X2, o.X2), Y2 = std::max(Y2, o.Y2);
    }
};

// Whether any two of the labels overlap: swept along the axis the labels follow (x for
// eastings, y for northings), so that labels standing apart cost little to check.
bool AnyOverlap(std::vector<const LabelBox*> boxes, bool alongX) {
    auto lo = [alongX](const LabelBox* b) { return alongX ? b->X1 : b->Y1; };
    auto hi = [alongX](const LabelBox* b) { return alongX ? b->X2 : b->Y2; };
    std::sort(boxes.begin(), boxes.end(), [&](const LabelBox* a, const LabelBox* b) { return lo(a) < lo(b); });
    // With the boxes sorted by their near side, the first one starting at or past this box's far
    // side ends the inner search, as those after it start no earlier.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size() && lo(boxes[j]) < hi(boxes[i]); ++j)
            if (boxes[i]->Overlaps(*boxes[j])) return true;
    return false;
}

// The round step after k of the series 1, 2, 5, 10, 20, 50 ...
long long NextRoundStep(long long k) {
    // Expects k of at least 1. For k = 20 the decade is 10 and the leading digit 2, so 50 follows;
    // for 50 it is 100.
    long long decade = 1;
    while (decade * 10 <= k) decade *= 10;
    return k / decade == 1 ? 2 * decade : k / decade == 2 ? 5 * decade : 10 * decade;
}

// First multiple of step in the range: not below lo when lo is negative, above it
// otherwise.
double FirstMultiple(double lo, double step) {
    // With step 1000, -2500 gives -2000 and -3000 gives itself, while 3000 gives 4000.
    return lo < 0.0 ? std::ceil(lo / step) * step : (std::floor(lo / step) + 1.0) * step;
}

}  // namespace

// h is the spacing in radians at which the frame is sampled, d the distance between grid lines in
// metres. An unlisted scale still sets h, but d is 0 and the result false.
bool KmGridSteps(int scale, double& h, double& d) {
    switch (scale) {
        case 10000:
            h = 0.0010908307824964549, d = 1000.0;
            return true;
        case 25000:
            h = 0.0021816615649929098, d = 1000.0;
            return true;
        case 50000:
            h = 0.0043633231299858195, d = 1000.0;
            return true;
        case 100000:
            h = 0.0043633231299858195, d = 2000.0;
            return true;
        case 200000:
            h = 0.0043633231299858195, d = 4000.0;
            return true;
        case 500000:
            h = 0.008726646259971639, d = 10000.0;
            return true;
        case 1000000:
            h = 0.017453292519943278, d = 20000.0;
            return true;
        default:
            h = 0.0010908307824964549, d = 0.0;
            return false;
    }
}

std::vector<double> KmGridFramePolygon(const double corners[8], double h) {
    std::vector<double> poly;
    const double width = corners[5] - corners[3];  // L_NE - L_NW
    // Also refuses NaN and a frame whose east longitude is not greater than its west one; the
    // empty result is what PlanKmGrid tests for.
    if (!(h > 0.0) || !(width > 0.0) || width > kTwoPi) return poly;
    // Points per side: width / h rounded to the nearest whole number, plus one. A width of 2h
    // gives 3, at 0, h and 2h.
    const int k = static_cast<int>(std::trunc(width / h + 1.5));
    poly.reserve(4 * k + 2);
    // The chain runs from the south-west corner along the north side eastward, then back along the
    // south side westward. With k points per side it has 2k + 1 points: edge 0 is the west side,
    // edges 1 to k - 1 the north, edge k the east, the rest the south.
    poly.push_back(corners[0]);
    poly.push_back(corners[1]);
    for (int i = 0; i < k; ++i) {
        poly.push_back(corners[2]);
        poly.push_back(corners[3] + i * h);
    }
    for (int j = 0; j < k; ++j) {
        poly.push_back(corners[6]);
        poly.push_back(corners[5] - j * h);
    }
    return poly;
}

void ThinKmGridLabels(TGridPicture& picture, const TGridTextMetrics& metrics) {
    const size_t count = picture.Labels.size();
    // A single label has nothing to overlap, and without a width function no box can be measured.
    if (count < 2 || !metrics.Width) return;
    std::vector<LabelBox> boxes(count);
    for (const TGridText& t : picture.Texts) {
        if (t.Label < 0 || static_cast<size_t>(t.Label) >= count) continue;
        const double width = std::max(0, metrics.Width(t.Text));
        // Y is the baseline, so the box reaches up by the ascent and down by the descent. An
        // easting's two texts merge into one box and are kept or dropped together.
        boxes[static_cast<size_t>(t.Label)].Add({t.X, t.Y - metrics.Ascent, t.X + width, t.Y + metrics.Descent});
    }
    // Labels side by side are read as one number unless a digit's width parts them.
    const double gap = std::max(0, metrics.Width("0"));
    for (LabelBox& box : boxes)
        if (!box.Empty()) box.X2 += gap;

    // The labels of one kind and zone, eastings first and zones from west to east.
    std::vector<size_t> order(count);
    // Sorting indices leaves Labels in place, so the Label numbers held by the texts stay valid.
    for (size_t i = 0; i < count; ++i) order[i] = i;
    auto key = [&](size_t i) {
        const TGridLabel& l = picture.Labels[i];
        return std::make_tuple(l.Kind == 'e' ? 0 : 1, l.Zone, l.Line);
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    std::vector<char> keep(count, 1);
    for (size_t begin = 0; begin < count;) {
        const TGridLabel& first = picture.Labels[order[begin]];
        size_t end = begin;
        // Sorting has put the labels of one kind and zone side by side, so a group is a run in
        // order.
        while (end < count && picture.Labels[order[end]].Kind == first.Kind &&
               picture.Labels[order[end]].Zone == first.Zone)
            ++end;
        auto onStep = [&](size_t i, long long k) {
            // Selection goes by line number, not by position in the group, so the labels that stay
            // are at round values.
            const long long line = picture.Labels[i].Line;
            return ((line % k) + k) % k == 0;
        };
        // Steps 1, 2, 5, 10, 20, 50 ... until the labels stand apart or one is left;
        // where a step leaves none, one label of the step before stays.
        std::vector<size_t> chosen, before;
        for (long long k = 1;; k = NextRoundStep(k)) {
            chosen.clear();
            for (size_t at = begin; at < end; ++at)
                if (onStep(order[at], k)) chosen.push_back(order[at]);
            if (chosen.empty() && !before.empty()) chosen.push_back(before.front());
            std::vector<const LabelBox*> chosenBoxes;
            for (size_t i : chosen) chosenBoxes.push_back(&boxes[i]);
            if (chosen.size() <= 1 || !AnyOverlap(chosenBoxes, first.Kind == 'e')) break;
            before = chosen;
        }
        for (size_t at = begin; at < end; ++at) keep[order[at]] = 0;
        for (size_t i : chosen) keep[i] = 1;
        begin = end;
    }

    // Labels of different kinds or zones that still meet: the one met first stays.
    std::vector<const LabelBox*> kept;
    // Eastings come first in order, so a northing that meets a kept easting is the one dropped.
    for (size_t i : order) {
        if (!keep[i]) continue;
        const LabelBox& box = boxes[i];
        if (std::any_of(kept.begin(), kept.end(), [&](const LabelBox* k) { return k->Overlaps(box); }))
            keep[i] = 0;
        else
            kept.push_back(&box);
    }
    // Texts go but grid lines and Labels stay; texts that belong to no label are left alone.
    picture.Texts.erase(std::remove_if(picture.Texts.begin(), picture.Texts.end(),
                                       [&](const TGridText& t) {
                                           return t.Label >= 0 && static_cast<size_t>(t.Label) < count &&
                                                  !keep[static_cast<size_t>(t.Label)];
                                       }),
                        picture.Texts.end());
}

// polygon holds geodetic B, L pairs in radians; visible holds five plane points, the first
// repeated at the end, already in the plane of axial meridian L0. Northings are labelled when
// labelNorthings is 1.
int PlanKmZoneGrid(const TParamMap& param, const double visible[10], const std::vector<double>& polygon,
                   double L0, double step, int zone, int labelNorthings, TGridPicture& out) {
    const int count = static_cast<int>(polygon.size() / 2);
    if (count < 2 || !(step > 0.0)) return 0;
    std::vector<double> plane(2 * count);
    for (int i = 0; i < count; ++i)
        GeoToGaussKras(polygon[2 * i], polygon[2 * i + 1], L0, plane[2 * i], plane[2 * i + 1]);

    double xlo = plane[0], xhi = plane[0], ylo = plane[1], yhi = plane[1];
    for (int i = 1; i < count; ++i) {
        xlo = std::min(xlo, plane[2 * i]);
        xhi = std::max(xhi, plane[2 * i]);
        ylo = std::min(ylo, plane[2 * i + 1]);
        yhi = std::max(yhi, plane[2 * i + 1]);
    }
    double vxlo = visible[0], vxhi = visible[0], vylo = visible[1], vyhi = visible[1];
    for (int i = 1; i < 5; ++i) {
        vxlo = std::min(vxlo, visible[2 * i]);
        vxhi = std::max(vxhi, visible[2 * i]);
        vylo = std::min(vylo, visible[2 * i + 1]);
        vyhi = std::max(vyhi, visible[2 * i + 1]);
    }
    // Grid lines are needed just where the frame and the visible rectangle share a range; if they
    // share none, the loops below do not run.
    xlo = std::max(xlo, vxlo);
    xhi = std::min(xhi, vxhi);
    ylo = std::max(ylo, vylo);
    yhi = std::min(yhi, vyhi);
    if (!std::isfinite(xlo) || !std::isfinite(xhi) || !std::isfinite(ylo) || !std::isfinite(yhi)) return 0;

    const double mapL0 = param.AxialMeridian;
    const double p = param.PixelsPerUnit;
    const double x1 = param.VisibleRect.x1, y2 = param.VisibleRect.y2;
    const double sx = param.ScreenRect.x1 + param.OffsetRect.x1, sy = param.ScreenRect.y1 + param.OffsetRect.y1;
    // Zone plane point to window pixels through the map's own plane.
    auto toPixels = [&](double e, double n, double& px, double& py) {
        double B = 0.0, L = 0.0, mx = 0.0, my = 0.0;
        // The map is drawn in the plane of its own axial meridian, so a point of another zone goes
        // back to geodetic coordinates first. Plane y grows north and window y down, hence y2 -
        // my.
        GaussToGeoKras(e, n, B, L, L0);
        GeoToGaussKras(B, L, mapL0, mx, my);
        px = std::trunc((mx - x1) * p + sx + 0.5);
        py = std::trunc((y2 - my) * p + sy + 0.5);
    };
    // Edge j of the chain: the north edge when 1 <= j and 2j < T - 1, the east side when
    // 2j = T - 1.
    auto isNorthEdge = [count](int j) { return j >= 1 && 2 * j < count - 1; };
    auto isEastSide = [count](int j) { return 2 * j == count - 1; };
    char buf[32];

    int lines = 0;
    // The cap counts the lines tried, including those skipped by continue.
    for (double e = FirstMultiple(xlo, step); e < xhi && lines < kMaxLines; e += step, ++lines) {
        Crossing f[2], v[2];
        if (FindCrossings(plane.data(), count, 0, e, xlo, xhi, f) < 2) continue;
        if (FindCrossings(visible, 5, 0, e, xlo, xhi, v) < 2) continue;
        // The part common to both spans: a frame from 100 to 900 and a view from 300 to 1200 leave
        // 300 to 900.
        const double south = std::max(std::min(f[0].At, f[1].At), std::min(v[0].At, v[1].At));
        const double north = std::min(std::max(f[0].At, f[1].At), std::max(v[0].At, v[1].At));
        if (!(south < north)) continue;
        TGridLine line;
        toPixels(e, south, line.X1, line.Y1);
        toPixels(e, north, line.X2, line.Y2);
        out.Lines.push_back(line);
        // An easting that leaves the frame through its sides gets a line but no label.
        if (!isNorthEdge(f[0].Edge) && !isNorthEdge(f[1].Edge)) continue;
        // The zone number leads and 500 km is added, so eastings west of the axis stay positive:
        // zone 7 with e = 12000 gives 7512, written "75" and "12". The added 0.5 keeps a value a
        // hair under a whole kilometre from dropping to the one before.
        const int km = static_cast<int>(std::trunc((zone * 1000000.0 + 500000.0 + 0.5 + e) / 1000.0));
        const int lead = km / 100;
        const int label = static_cast<int>(out.Labels.size());
        out.Labels.push_back({'e', zone, std::llround(e / step)});
        const int n = std::snprintf(buf, sizeof buf, "%i", lead);
        // The leading digits end just left of the line, allowing 10 pixels a digit, and the last
        // two start just right of it.
        out.Texts.push_back({line.X2 - 10.0 * n - 1.0, line.Y2 + 20.0, buf, label});
        // Two digits with a leading zero, so 7503 reads "75" and "03", not "75" and "3".
        std::snprintf(buf, sizeof buf, "%02i", km - 100 * lead);
        out.Texts.push_back({line.X2 + 1.0, line.Y2 + 20.0, buf, label});
    }

    lines = 0;
    for (double g = FirstMultiple(ylo, step); g < yhi && lines < kMaxLines; g += step, ++lines) {
        Crossing f[2], v[2];
        if (FindCrossings(plane.data(), count, 1, g, ylo, yhi, f) < 2) continue;
        if (FindCrossings(visible, 5, 1, g, ylo, yhi, v) < 2) continue;
        const double west = std::max(std::min(f[0].At, f[1].At), std::min(v[0].At, v[1].At));
        const double east = std::min(std::max(f[0].At, f[1].At), std::max(v[0].At, v[1].At));
        if (!(west < east)) continue;
        TGridLine line;
        toPixels(west, g, line.X1, line.Y1);
        toPixels(east, g, line.X2, line.Y2);
        out.Lines.push_back(line);
        // Northings are labelled where the line leaves through the east side of the frame, and in
        // one piece of a map with several zones.
        if (labelNorthings != 1 || (!isEastSide(f[0].Edge) && !isEastSide(f[1].Edge))) continue;
        const int n = std::snprintf(buf, sizeof buf, "%i", static_cast<int>(std::trunc((g + 0.5) / 1000.0)));
        const int label = static_cast<int>(out.Labels.size());
        out.Labels.push_back({'n', zone, std::llround(g / step)});
        out.Texts.push_back({line.X2 - 10.0 * n - 1.0, line.Y2 - 2.0, buf, label});
    }
    return 0;
}

// Returns 1 when planned, 0 without parameters or frame corners, -1 for another projection, -23
// for an unlisted scale and -21 for an unusable frame or one outside the view.
int PlanKmGrid(const TObj* map, int scale, TGridPicture& out) {
    const TParamMap* param = GridViewParams(map);
    double corners[8];
    if (!param || !GridFrameCorners(map, corners)) return 0;
    if (param->Projection != kProjectionGaussKruger) return -1;

    const TRectD& vr = param->VisibleRect;
    // Clockwise from the lower left corner, with the first point repeated so that FindCrossings
    // sees all four sides.
    double visible[10] = {vr.x1, vr.y1, vr.x1, vr.y2, vr.x2, vr.y2, vr.x2, vr.y1, vr.x1, vr.y1};
    double vBmin = 0, vBmax = 0, vLmin = 0, vLmax = 0;
    for (int i = 0; i < 5; ++i) {
        double B = 0.0, L = 0.0;
        GaussToGeoKras(visible[2 * i], visible[2 * i + 1], B, L, param->AxialMeridian);
        // The first corner seeds the ranges; starting from 0 would stretch them to the equator and
        // the zero meridian.
        if (i == 0) vBmin = vBmax = B, vLmin = vLmax = L;
        vBmin = std::min(vBmin, B), vBmax = std::max(vBmax, B);
        vLmin = std::min(vLmin, L), vLmax = std::max(vLmax, L);
    }

    double h = 0.0, d = 0.0;
    const bool hasStep = KmGridSteps(scale, h, d);
    const std::vector<double> frame = KmGridFramePolygon(corners, h);
    if (!hasStep) return -23;
    if (frame.size() < 6) return -21;

    double fBmin = frame[0], fBmax = frame[0], fLmin = frame[1], fLmax = frame[1];
    for (size_t i = 0; i + 1 < frame.size(); i += 2) {
        fBmin = std::min(fBmin, frame[i]), fBmax = std::max(fBmax, frame[i]);
        fLmin = std::min(fLmin, frame[i + 1]), fLmax = std::max(fLmax, frame[i + 1]);
    }
    if (!(vBmax > fBmin && fBmax > vBmin) || !(vLmax > fLmin && fLmax > vLmin)) return -21;

    const int westZone = static_cast<int>(std::trunc(fLmin * kDegPerRad / 6.0 + 1.0));
    int eastZone = static_cast<int>(std::trunc(fLmax * kDegPerRad / 6.0 + 1.0));
    // A frame ending on a zone border belongs to the zone west of it: 36 to 42 degrees gives zones
    // 7 and 8, and the second drops back to 7.
    if (std::fmod(fLmax * kDegPerRad, 6.0) < 1e-10) --eastZone;
    if (westZone >= eastZone) {
        // One zone is gridded in the map's own plane, about the map's axial meridian.
        PlanKmZoneGrid(*param, visible, frame, param->AxialMeridian, d, westZone, 1, out);
        return 1;
    }

    // Several zones: the frame's latitude box cut at the zone borders, each piece gridded
    // in its own zone's plane.
    const double s0 = frame[frame.size() - 3] - frame[1];
    // Normally h; a frame with skewed corners must not sample its pieces finer.
    const double s = s0 >= h / 16.0 ? s0 : h;
    const double dB = corners[2] - corners[0];
    std::vector<double> sideLats;
    // With level north and south sides dB spans the whole height and just fBmin is stored. The cap
    // and the break below bound the list when dB is tiny or not positive.
    for (int i = 0; fBmin + i * dB < fBmax && i < 1000; ++i) {
        sideLats.push_back(fBmin + i * dB);
        if (!(dB > 0.0)) break;
    }

    int labelFlag = 0;
    const double start = std::max(vLmin, fLmin);
    // The small addend keeps a start on a border in the zone east of it when rounding puts it a
    // hair short: 42 degrees gives zone 8. Zones wholly west of the view are skipped.
    int zone = static_cast<int>(std::trunc(start * kDegPerRad / 6.0 + 1e-9)) + 1;
    double west = std::max((zone - 1) * kSixDeg, fLmin);
    double east = zone * kSixDeg;
    std::vector<double> piece;
    // A frame is at most a full turn wide, and 360 degrees starting inside a zone touches 61 of
    // them.
    for (int guard = 0; guard < 61; ++guard) {
        // The last piece, ended by the frame or by the view, is the one that gets northing labels,
        // so they appear once, at the east.
        if (east >= fLmax) {
            east = fLmax;
            labelFlag = 1;
        }
        if (east >= vLmax) labelFlag = 1;
        // The zone's middle meridian: zone 7 gives 39 degrees.
        const double L0 = (6.0 * zone - 3.0) / kDegPerRad;

        piece.clear();
        for (double B : sideLats) piece.insert(piece.end(), {B, west});
        const int steps = static_cast<int>(std::floor((east - west) / s + 1e-9));
        for (int i = 0; i <= steps; ++i) piece.insert(piece.end(), {fBmax, west + i * s});
        // Closes the north side at the border even when the width is no multiple of s; at an exact
        // multiple it repeats the last point.
        piece.insert(piece.end(), {fBmax, east});
        for (size_t i = sideLats.size(); i-- > 1;) piece.insert(piece.end(), {sideLats[i], east});
        // Goes up to one step past the west border, which gives the south side as many points as
        // the north. The edge numbering in PlanKmZoneGrid relies on that balance.
        for (int i = 0; east - i * s >= west - s - 1e-12; ++i) piece.insert(piece.end(), {fBmin, east - i * s});

        double zoneVisible[10];
        for (int i = 0; i < 5; ++i) {
            double B = 0.0, L = 0.0;
            // The view's corners are moved into this zone's plane, since crossings are compared
            // there with those of the piece.
            GaussToGeoKras(visible[2 * i], visible[2 * i + 1], B, L, param->AxialMeridian);
            GeoToGaussKras(B, L, L0, zoneVisible[2 * i], zoneVisible[2 * i + 1]);
        }
        PlanKmZoneGrid(*param, zoneVisible, piece, L0, d, zone, labelFlag, out);

        west = east;
        // Stops once the border reached is at or past the east end of the view or of the frame.
        if (!(west < vLmax && west < fLmax)) break;
        east = west + kSixDeg;
        zone = static_cast<int>(std::trunc(west * kDegPerRad / 6.0 + 1e-9)) + 1;
    }
    return 1;
}

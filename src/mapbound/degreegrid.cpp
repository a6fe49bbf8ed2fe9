/*
 * Lays parallels and meridians at round values across a map's sheet frame and stores their
 * segments and labels in a picture. PlanDegreeGrid runs the chain: frame corners give ranges,
 * ranges give steps, LineEnds finds where each multiple of a step crosses the frame, and TraceLine
 * projects the line between those ends. Ranges and steps are compared as whole arc seconds, so
 * that divisibility is exact, while the geometry works in radians. A label is planned before its
 * line is drawn, because PlanDegreeLabel decides where the line resumes. Results are appended; the
 * picture is not cleared here.
 */
#include "mapbound/degreegrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geodesy/geodetic.h"
#include "geodesy/projections.h"
#include "model/tmap.h"
#include "model/tviewtransform.h"

namespace {

// Slack in radians for the span and end-of-line tests; an edge coefficient no larger than this
// counts as zero.
constexpr double kEps = 1e-12;
constexpr double kRadPerSec = 4.848136811095355e-06;
// Floor for the tracing step, in force for lines shorter than 0.001 radian, so that a short line
// is cut into fewer pieces rather than tinier ones.
constexpr double kMinStep = 1e-5;  // radians
// A label's resume point is normally reached within a few hundred steps of the
// tracing; when the line bends away from it (a line shorter than its label) it never
// is, and the search gives up here and draws the label alone.
constexpr int kMaxResumeSteps = 10000;
constexpr int kMaxTraceSteps = 1000000;

// One frame edge as u L + v B + w = 0 with its spans.
struct FrameEdge {
    // u is zero on an edge along a parallel and v on an edge along a meridian, so LineEnds tests
    // them before dividing.
    double u, v, w, Bmin, Bmax, Lmin, Lmax;
};

void FrameEdges(const double c[8], FrameEdge edges[4]) {
    for (int k = 0; k < 4; ++k) {
        const double Bk = c[2 * k], Lk = c[2 * k + 1];
        // The modulo joins the fourth corner back to the first and closes the frame.
        const double Bn = c[(2 * k + 2) % 8], Ln = c[(2 * k + 3) % 8];
        edges[k] = {Bk - Bn, Ln - Lk, Lk * Bn - Ln * Bk, std::min(Bk, Bn), std::max(Bk, Bn), std::min(Lk, Ln),
                    std::max(Lk, Ln)};
    }
}

// The two ends of a parallel (fixed B) or meridian (fixed L) across the frame: the other
// coordinate of the first and of the last crossing. False with fewer than two.
bool LineEnds(const FrameEdge edges[4], bool parallel, double value, double& first, double& last) {
    int found = 0;
    for (int k = 0; k < 4; ++k) {
        const FrameEdge& e = edges[k];
        double at;
        if (parallel) {
            // An edge running along the line has no single crossing and is passed over; its
            // neighbours supply the ends. The slack keeps a crossing that rounding puts just
            // outside a corner.
            if (value < e.Bmin - kEps || value > e.Bmax + kEps || !(std::fabs(e.u) > kEps)) continue;
            at = -(e.v * value + e.w) / e.u;
            if (at < e.Lmin - kEps || at > e.Lmax + kEps) continue;
        } else {
            if (value < e.Lmin - kEps || value > e.Lmax + kEps || !(std::fabs(e.v) > kEps)) continue;
            at = -(e.u * value + e.w) / e.v;
            if (at < e.Bmin - kEps || at > e.Bmax + kEps) continue;
        }
        (found == 0 ? first : last) = at;
        // A line through a corner can meet more than two edges; each further crossing overwrites
        // last, while first stays.
        ++found;
    }
    return found >= 2;
}

long long WholeSeconds(double angle) {
    return std::llround(angle * kDegPerRad * 3600.0);
}

// Frame corners carry milliseconds of arc and rounding noise; the grid works on whole
// seconds. (Cutting to whole minutes instead would turn the 3.75' and 7.5' widths of
// the 1:10000 and 1:25000 sheets into 3' or 4' and 7' or 8' and put their lines off
// the sheet's own divisions.)
double RoundToSeconds(double angle) {
    return static_cast<double>(WholeSeconds(angle)) / 3600.0 / kDegPerRad;
}

// Takes a geodetic point through the Gauss plane and the map frame to scene coordinates. Param and
// Frame are references, so both must outlive the projector. A failed conversion or a result that
// is not finite gives false.
struct Projector {
    const TParamMap& Param;
    const TMapFrame& Frame;
    TViewTransform View;
    bool operator()(double B, double L, double& x, double& y) const {
        double e = 0.0, n = 0.0, u = 0.0, v = 0.0;
        if (GeoToGauss(B, L, Param.AxialMeridian, e, n, Param.Ellipsoid, Param.Projection) != 0) return false;
        GaussToMapFrame(e, n, Frame.X0, Frame.Y0, Frame.Sin, Frame.Cos, u, v);
        View.MapToScreenScrolled(u, v, &x, &y);
        return std::isfinite(x) && std::isfinite(y);
    }
};

// Traces one line from its labelled end t0 to its far end t1 (the varying coordinate
// of a parallel or meridian at `value`), label first.
void TraceLine(const Projector& project, bool parallel, double value, double t0, double t1, double labelAngle,
               char mode, const TDegreeLabelMetrics& metrics, TGridPicture& out) {
    auto at = [&](double t, double& x, double& y) {
        return parallel ? project(value, t, x, y) : project(t, value, x, y);
    };
    double sx, sy, fx, fy;
    if (!at(t0, sx, sy) || !at(t1, fx, fy)) return;
    // A hundredth of the line, signed, so that a line from east to west walks down in longitude. A
    // 20' line is 0.00582 radian long and gets steps of 0.0000582.
    double q = (t1 - t0) * 0.01;
    if (std::fabs(q) < kMinStep) q = t1 >= t0 ? kMinStep : -kMinStep;

    // The far end goes in to tell PlanDegreeLabel which way the line runs, and comes back as the
    // point just past the label.
    double rx = fx, ry = fy;
    PlanDegreeLabel(metrics, labelAngle, mode, sx, sy, rx, ry, out);
    char dir;
    // The same comparison as in PlanDegreeLabel, ties going to the vertical, so the coordinate
    // tested by reached is the one the label moved.
    if (std::fabs(fx - sx) > std::fabs(fy - sy))
        dir = fx > sx ? 'r' : 'l';
    else
        dir = fy > sy ? 'd' : 'u';
    auto reached = [&](double x, double y) {
        switch (dir) {
            case 'r':
                return x >= rx;
            case 'l':
                return x <= rx;
            case 'd':
                return y >= ry;
            default:
                return y <= ry;
        }
    };

    double t = t0, px = sx, py = sy;
    // Steps along the line without drawing until it is past the label, which keeps the line from
    // running through the text.
    for (int n = 0; !reached(px, py); ++n) {
        if (n >= kMaxResumeSteps) return;
        t += q;
        if (!at(t, px, py)) return;
    }
    for (int n = 0; n < kMaxTraceSteps; ++n) {
        double tn = t + q;
        // The slack lets a step ending within rounding of t1 count as the last, so no sliver
        // segment follows it.
        const bool last = q < 0.0 ? tn <= t1 + kEps : tn >= t1 - kEps;
        if (last) tn = t1;
        double nx, ny;
        // A point that cannot be projected ends the line here; the segments already stored remain.
        if (!at(tn, nx, ny)) return;
        out.Lines.push_back({px, py, nx, ny});
        px = nx, py = ny, t = tn;
        if (last) break;
    }
}

// Zero alone is widened to two digits: 0 gives "00", but 7 gives "7".
std::string Number(int value, bool twoZeros) {
    if (value == 0 && twoZeros) return "00";
    return std::to_string(value);
}

}  // namespace

int DegreeGridBounds(const double c[8], double latRange[2], double lonRange[2]) {
    const double BSW = c[0], LSW = c[1], BNW = c[2], LNW = c[3], BNE = c[4], LNE = c[5], BSE = c[6], LSE = c[7];
    // The range shared by the west and east sides: sides from 54.0 to 54.3 and from 54.1 to 54.4
    // degrees leave 54.1 to 54.3. Longitudes are treated alike with the north and south sides.
    latRange[0] = std::max(std::min(BSW, BNW), std::min(BNE, BSE));
    latRange[1] = std::min(std::max(BSW, BNW), std::max(BNE, BSE));
    lonRange[0] = std::max(std::min(LNW, LNE), std::min(LSW, LSE));
    lonRange[1] = std::min(std::max(LNW, LNE), std::max(LSW, LSE));
    // Written as negations so that a NaN bound is refused as well.
    if (!(latRange[0] <= latRange[1]) || !(lonRange[0] <= lonRange[1])) return -6;
    for (double* v : {&latRange[0], &latRange[1], &lonRange[0], &lonRange[1]}) *v = RoundToSeconds(*v);
    return 1;
}

bool DegreeGridStep(long long span, long long& step, int& intervals) {
    static const long long kSteps[] = {3600, 1800, 900, 600, 300, 60, 45, 30, 15, 5};
    for (long long j : kSteps) {
        // For a 20' span, 1200 seconds, 300 divides it into 4 intervals, which is too few; 60
        // gives 20, regrouped as 5 intervals of 240 seconds. For 7.5', 450 seconds, 45 gives 10,
        // regrouped as 5 of 90. A span of 0 fits no step.
        if (!(j < span) || span % j != 0) continue;
        const long long i = span / j;
        long long candidate = j, n = i;
        if (i % 6 == 0)
            candidate = span / 6, n = 6;
        else if (i % 5 == 0)
            candidate = span / 5, n = 5;
        else if (i % 4 == 0)
            candidate = span / 4, n = 4;
        if (n > 4) {
            step = candidate;
            intervals = static_cast<int>(std::min<long long>(n, 1 << 30));
            return true;
        }
    }
    return false;
}

char DegreeLabelMode(long long step) {
    // The coarsest unit that writes the step exactly: 240 seconds needs minutes, 90 needs seconds.
    if (step % 3600 == 0) return 'g';
    if (step >= 60 && step % 60 == 0) return 'm';
    return 's';
}

void PlanDegreeLabel(const TDegreeLabelMetrics& metrics, double angle, char mode, double sx, double sy, double& ox,
                     double& oy, TGridPicture& out) {
    int d, m, s, ms;
    RadToDms(angle, d, m, s, ms);
    const bool showMinutes = mode != 'g', showSeconds = mode == 's';
    // Degrees carry the sign; minutes and seconds are written as magnitudes.
    const std::string dText = std::to_string(d), mText = Number(std::abs(m), true), sText = Number(std::abs(s), true);
    auto width = [&](const std::string& t) { return metrics.Width ? metrics.Width(t) : 0; };
    // W must match the advances made while drawing below: 4 for the degree circle, 4 for the
    // minute tick and 6 for the two second ticks. If they drift apart, the line resumes inside the
    // label or too far from it.
    int W = width(dText) + 4;
    if (showMinutes) W += width(mText) + 4;
    if (showSeconds) W += width(sText) + 6;
    const int A = metrics.Ascent;

    double x, y0;
    // Along a horizontal line the label sits on the line's own height, 2 pixels clear at either
    // end: from sx = 100 to the right with W = 36, the text starts at 102 and the line resumes at
    // 140. Otherwise it is centred on sx, below or above the start.
    if (std::fabs(sx - ox) > std::fabs(sy - oy)) {
        y0 = sy - (A / 2 + 3);
        if (ox > sx) {
            x = sx + 2;
            ox = x + W + 2;
        } else {
            x = sx - W - 2;
            ox = x - 2;
        }
        oy = sy;
    } else {
        x = sx - W / 2;
        if (oy > sy) {
            y0 = sy + 2;
            oy = sy + A + 4;
        } else {
            y0 = sy - A - 2;
            oy = sy - A - 4;
        }
        ox = sx;
    }

    const double base = y0 + A - 1;
    out.Texts.push_back({x, base, dText});
    x += width(dText);
    // Cut to whole pixels, so the small circle sits on the pixel grid.
    out.Circles.push_back({std::trunc(x), std::trunc(y0), 4.0});
    x += 4;
    if (showMinutes) {
        out.Texts.push_back({x, base, mText});
        x += width(mText);
        out.Lines.push_back({x + 2, y0, x + 2, y0 + 4});
        x += 4;
    }
    if (showSeconds) {
        out.Texts.push_back({x, base, sText});
        x += width(sText);
        x += 2;
        out.Lines.push_back({x, y0, x, y0 + 4});
        x += 3;
        out.Lines.push_back({x, y0, x, y0 + 4});
    }
}

int PlanDegreeGrid(const TObj* map, const TDegreeLabelMetrics& metrics, TGridPicture& out) {
    double corners[8];
    const TMap* projMap = GridProjectionMap(map);
    if (!projMap || !GridFrameCorners(map, corners)) return 0;
    const TParamMap& param = *projMap->Param;
    double a = 0.0, f = 0.0;
    // The call is made for its verdict on the ellipsoid; a and f are not used afterwards.
    if (!EllipsoidParams(param.Ellipsoid, a, f)) return 0;

    double lat[2], lon[2];
    if (DegreeGridBounds(corners, lat, lon) != 1) return -6;
    const long long latLo = WholeSeconds(lat[0]), latHi = WholeSeconds(lat[1]);
    const long long lonLo = WholeSeconds(lon[0]), lonHi = WholeSeconds(lon[1]);
    long long latStep = 0, lonStep = 0;
    int latIntervals = 0, lonIntervals = 0;
    if (!DegreeGridStep(std::llabs(latHi - latLo), latStep, latIntervals) ||
        !DegreeGridStep(std::llabs(lonHi - lonLo), lonStep, lonIntervals))
        return -6;
    const char latMode = DegreeLabelMode(latStep), lonMode = DegreeLabelMode(lonStep);

    FrameEdge edges[4];
    FrameEdges(corners, edges);
    const Projector project{param, projMap->Frame, TViewTransform(param, projMap->Frame)};

    auto values = [](long long lo, long long hi, long long step, auto&& each) {
        // Division truncates toward zero, so starting one multiple early also covers negative
        // ranges. Multiples on the range ends are left out, as the frame runs there: 194400 to
        // 195600 by 240 gives four lines, from 194640 to 195360.
        const long long a = std::min(lo, hi), b = std::max(lo, hi);
        for (long long k = a / step - 1; k * step < b; ++k)
            if (k * step > a) each(k * step * kRadPerSec);
    };
    values(latLo, latHi, latStep, [&](double B) {
        double L1, L2;
        if (!LineEnds(edges, true, B, L1, L2)) return;
        // The crossings come in edge order, so they are sorted here to put the label at the east
        // end.
        const double east = lon[1] > lon[0] ? std::max(L1, L2) : std::min(L1, L2);
        const double west = lon[1] > lon[0] ? std::min(L1, L2) : std::max(L1, L2);
        TraceLine(project, true, B, east, west, B, latMode, metrics, out);
    });
    values(lonLo, lonHi, lonStep, [&](double L) {
        double B1, B2;
        if (!LineEnds(edges, false, L, B1, B2)) return;
        const double north = lat[1] > lat[0] ? std::max(B1, B2) : std::min(B1, B2);
        const double south = lat[1] > lat[0] ? std::min(B1, B2) : std::max(B1, B2);
        TraceLine(project, false, L, north, south, L, lonMode, metrics, out);
    });
    return 1;
}

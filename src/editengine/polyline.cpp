/*
 * Works on polylines held as flat arrays of x, y doubles: measures them, finds nearest points and
 * crossings, and joins, cuts, patches or extracts pieces of them. Counts are counts of doubles,
 * and a segment is named by the even index of its start point's x, so the segment at i ends at i +
 * 2. The editing functions share one pattern: project the given points onto the line, compare the
 * resulting segment indexes to learn their order along it, then copy index ranges and the drawn
 * trajectory into the caller's array. A ring is a line whose last point repeats its first. Output
 * arrays belong to the caller and are filled without a bounds check.
 */
#include "editengine/polyline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Writes points one after the other into a caller's array.
struct Writer {
    double* out;
    // Doubles written so far, not points; the callers hand it out as the output count.
    int n = 0;
    void Put(double x, double y) {
        out[n++] = x;
        out[n++] = y;
    }
    void Put(const TPnt& p) { Put(p.X, p.Y); }
    // The points at indices from .. to (inclusive, both indices of x); nothing when to < from.
    void PutRange(const double* pts, int from, int to) {
        for (int k = from; k <= to; k += 2) Put(pts[k], pts[k + 1]);
    }
    // The same points in reverse order.
    void PutRangeReversed(const double* pts, int from, int to) {
        for (int k = to; k >= from; k -= 2) Put(pts[k], pts[k + 1]);
    }
};

// Walks from both ends towards the middle and swaps whole points, so each x stays ahead of its y.
// With an odd number of points the middle one stays put.
void ReversePoints(double* pts, int count) {
    for (int a = 0, b = count - 2; a < b; a += 2, b -= 2) {
        std::swap(pts[a], pts[b]);
        std::swap(pts[a + 1], pts[b + 1]);
    }
}

double Sq(double x) {
    return x * x;
}
double DistSq(double ax, double ay, double bx, double by) {
    return Sq(bx - ax) + Sq(by - ay);
}

// FindSegmentNear with the tolerance doubled after every failed attempt.
int FindWidening(int count, const double* pts, double mx, double my, double tolSq, int attempts, double* outX,
                 double* outY) {
    double tol = tolSq;
    // The tolerance is a squared distance, so each retry widens the radius by about 1.41. Fourteen
    // attempts end at 8192 times the starting value (about 90 times the radius), ten at 512 times
    // (about 23 times).
    for (int a = 0; a < attempts; ++a) {
        // FindSegmentNear overwrites its tolerance on a match, so it gets a copy.
        double t = tol;
        const int seg = FindSegmentNear(count, pts, outX, outY, mx, my, &t);
        if (seg >= 0) return seg;
        tol *= 2.0;
    }
    return -1;
}

}  // namespace

// Needs at least one point, since the first is read before the loop to seed the box.
TRectD PointsBounds(TRectD& out, const double* points, int count) {
    // TRectD::Unite with each point, worked out in place.
    double x1 = points[0], y1 = points[1], x2 = points[0], y2 = points[1];
    for (int k = 2; k + 1 < count; k += 2) {
        x1 = std::min(x1, points[k]);
        y1 = std::min(y1, points[k + 1]);
        x2 = std::max(x2, points[k]);
        y2 = std::max(y2, points[k + 1]);
    }
    out = TRectD(x1, y1, x2, y2);
    return out;
}

// Sets *code to 0 for a single crossing, with both segments' ends included, and leaves it at 1
// with the output point untouched when non-parallel segments miss each other.
void IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double* outX, double* outY, int* code) {
    *code = 1;
    // Cross product of the two directions, zero when they are parallel. For (0,0)-(10,0) and
    // (4,-2)-(4,2) it is 10 * 4 = 40, t below is 16 / 40 = 0.4, u is 0.5, and the crossing is (4,
    // 0).
    const double den = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    if (den != 0.0) {
        const double t = ((y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3)) / den;
        if (t > 1.0 || t < 0.0) return;
        // Position along the second segment, taken from x unless that segment is vertical. In that
        // case y4 differs from y3, because den is not zero, so the division holds.
        const double u =
            (x4 == x3) ? ((y2 - y1) * t + y1 - y3) / (y4 - y3) : ((x2 - x1) * t + x1 - x3) / (x4 - x3);
        if (u > 1.0 || u < 0.0) return;
        *outX = x1 + (x2 - x1) * t;
        *outY = y1 + (y2 - y1) * t;
        *code = 0;
        return;
    }
    if (y1 == y2 && y3 == y4) {
        double a = x1, b = x2;
        if (a > b) std::swap(a, b);
        const bool in3 = a < x3 && x3 < b;
        const bool in4 = a < x4 && x4 < b;
        if (in3) *outX = x3, *outY = y3;
        if (in4) *outX = x4, *outY = y4;
        if (in3 && in4) *code = 2;
    }
    if (x1 == x2 && x3 == x4) {
        double a = y1, b = y2;
        if (a > b) std::swap(a, b);
        const bool in3 = a < y3 && y3 < b;
        const bool in4 = a < y4 && y4 < b;
        if (in3) *outX = x3, *outY = y3;
        if (in4) *outX = x4, *outY = y4;
        if (in3 && in4) *code = 2;
    }
}

// Cosine of the angle at b between the legs to a and c: -1 when the line runs straight on, 1 when
// it folds back on itself. A leg of zero length gives 0, the same value as a right angle.
double VertexAngleCos(TPnt a, TPnt b, TPnt c) {
    const double ux = a.X - b.X, uy = a.Y - b.Y;
    const double vx = c.X - b.X, vy = c.Y - b.Y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0.0 || lv == 0.0) return 0.0;
    return (ux * vx + uy * vy) / (lu * lv);
}

double PointDistance(TPnt a, TPnt b) {
    return std::sqrt(Sq(b.X - a.X) + Sq(b.Y - a.Y));
}

TPnt NearestPointOnSegment(TPnt a, TPnt b, TPnt p) {
    // Equal ends leave here, before the division by the squared length below.
    if (a == b) return a;
    if (std::fabs(p.X - a.X) < 1e-7 && std::fabs(p.Y - a.Y) < 1e-7) return a;
    if (std::fabs(p.X - b.X) < 1e-7 && std::fabs(p.Y - b.Y) < 1e-7) return b;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    // Position of the projection, 0 at a and 1 at b. For a = (0,0), b = (10,0), p = (4,3) it is 40
    // / 100 = 0.4, giving (4, 0); outside that range the nearer end is returned, a on a tie.
    const double r = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / (dx * dx + dy * dy);
    if (r > 0.0 && r < 1.0) return TPnt(a.X + r * dx, a.Y + r * dy);
    return DistSq(p.X, p.Y, b.X, b.Y) >= DistSq(p.X, p.Y, a.X, a.Y) ? a : b;
}

// Returns 0 and leaves the outputs untouched when there is no segment, so callers that ignore the
// result must check the count first.
int NearestPointOnPolyline(int count, const double* points, double* outX, double* outY, double x, double y,
                           int* segIndex) {
    if (count < 4) return 0;
    const TPnt q(x, y);
    double best = 0.0;
    TPnt bestFoot;
    int bestSeg = 0;
    for (int i = 0; i + 3 < count; i += 2) {
        TPnt foot;
        const double dist =
            TPnt(points[i], points[i + 1]).NearestOnSegment(TPnt(points[i + 2], points[i + 3]), q, &foot);
        // The strict comparison keeps the earliest segment on a tie. A point nearest to a shared
        // vertex is therefore normally reported on the segment that ends there, not the one that
        // starts there.
        if (i == 0 || dist < best) {
            best = dist;
            bestFoot = foot;
            bestSeg = i;
        }
    }
    *outX = bestFoot.X;
    *outY = bestFoot.Y;
    *segIndex = bestSeg;
    return 1;
}

double NearestOnSegmentSq(double* outX, double* outY, double px, double py, double x1, double y1, double x2,
                          double y2) {
    // f and e are the projections measured from the start and from the end; their sum is the
    // squared length. A segment of zero length gives f = 0 and returns its start, so e + f is
    // positive at the division.
    const double f = (px - x1) * (x2 - x1) + (py - y1) * (y2 - y1);
    if (f <= 0.0) {
        *outX = x1;
        *outY = y1;
        return DistSq(px, py, x1, y1);
    }
    const double e = (x2 - px) * (x2 - x1) + (y2 - py) * (y2 - y1);
    if (e <= 0.0) {
        *outX = x2;
        *outY = y2;
        return DistSq(px, py, x2, y2);
    }
    // Each end is weighted by the projection from the opposite one. For (0,0)-(10,0) and the point
    // (4,3), f = 40 and e = 60, so qx = 400 / 100 = 4.
    const double qx = (e * x1 + f * x2) / (e + f);
    const double qy = (e * y1 + f * y2) / (e + f);
    // Measured to the true foot before the output may be moved to the start. For (0,0)-(1,0) and
    // the point (0.6, 0.5) the output is (0, 0) but the result is 0.25, so it need not match the
    // distance to the written point.
    const double result = DistSq(px, py, qx, qy);
    // On a segment about a metre long or shorter the start stands for the whole segment.
    if (std::fabs(qx - x1) <= 1.0 && std::fabs(qy - y1) <= 1.0 && std::fabs(qx - x2) <= 1.0 &&
        std::fabs(qy - y2) <= 1.0) {
        *outX = x1;
        *outY = y1;
    } else {
        *outX = qx;
        *outY = qy;
    }
    return result;
}

// Returns 0 for no intersection, 1 for a single crossing, 2 for an overlap along a common line,
// where *out is one of the four end points. *out is written only with 1 or 2.
int SegmentIntersection(TPnt a, TPnt b, TPnt c, TPnt d, TPnt* out) {
    const double minX = std::min(a.X, b.X), maxX = std::max(a.X, b.X);
    const double minY = std::min(a.Y, b.Y), maxY = std::max(a.Y, b.Y);
    if ((c.X < minX && d.X < minX) || (c.X > maxX && d.X > maxX) || (c.Y < minY && d.Y < minY) ||
        (c.Y > maxY && d.Y > maxY))
        return 0;
    const double ux = b.X - a.X, uy = b.Y - a.Y;
    const double wx = a.X - c.X, wy = a.Y - c.Y;
    const double vx = d.X - c.X, vy = d.Y - c.Y;
    // With P = a + t * u = c + s * v, crossing both sides with v gives t = nt / den, and with u
    // gives s = ns / den.
    const double den = ux * vy - uy * vx;
    const double nt = wy * vx - wx * vy;
    const double ns = wy * ux - wx * uy;
    if (std::fabs(den) > 1e-12) {
        const double t = nt / den, s = ns / den;
        // The slack of 1e-12 applies to the positions t and s, not to distances, so a crossing at
        // an end survives rounding.
        if (t + 1e-12 < 0.0 || t - 1e-12 > 1.0 || s + 1e-12 < 0.0 || s - 1e-12 > 1.0) return 0;
        *out = TPnt(a.X + t * ux, a.Y + t * uy);
        return 1;
    }
    // Parallel segments: when the offset from c to a has a clear cross product with both
    // directions, they lie on separate lines.
    if (std::fabs(nt) > 1e-12 && std::fabs(ns) > 1e-12) return 0;
    if (std::max(c.X, d.X) < minX || std::min(c.X, d.X) > maxX || std::max(c.Y, d.Y) < minY ||
        std::min(c.Y, d.Y) > maxY)
        return 0;
    // Collinear: compare along x, or along y for a nearly vertical A-B.
    const bool alongY = std::fabs(maxX - minX) < 0.001;
    auto coord = [alongY](const TPnt& p) { return alongY ? p.Y : p.X; };
    const double ca = coord(a), cb = coord(b), cc = coord(c), cd = coord(d);
    const double lo = std::min(std::min(ca, cb), std::min(cc, cd));
    const double hi = std::max(std::max(ca, cb), std::max(cc, cd));
    // Lengths that add up to the joint span mean the segments only touch end to end. Along x, 0..4
    // and 4..10 give 4 + 6 - 10 = 0 and count as no intersection, while 0..6 and 4..10 leave 2 and
    // go on.
    if (std::fabs(std::fabs(cc - cd) + std::fabs(ca - cb) - (hi - lo)) < 1e-12) return 0;
    const TPnt* cand[4] = {&a, &b, &c, &d};
    // Takes the first end point strictly inside the joint span, which is an end of the overlap:
    // for 0..6 and 4..10 that is b at 6. When all four lie at the extremes, as with identical
    // segments, d is used below.
    for (const TPnt* p : cand) {
        const double v = coord(*p);
        if (std::fabs(v - lo) > 1e-12 && std::fabs(v - hi) > 1e-12) {
            *out = *p;
            return 2;
        }
    }
    *out = d;
    return 2;
}

// Returns the first segment in list order that lies within the tolerance, not the nearest one. On
// such a match *tolSq receives the squared distance found; an exact hit on a vertex leaves it as
// it was.
int FindSegmentNear(int count, const double* points, double* outX, double* outY, double px, double py,
                    double* tolSq) {
    // The box test below works in plain distances, so it needs the root of the squared tolerance.
    const double r = std::sqrt(*tolSq);
    for (int i = 0; i + 3 < count; i += 2) {
        const double ax = points[i], ay = points[i + 1], bx = points[i + 2], by = points[i + 3];
        if ((px == ax && py == ay) || (px == bx && py == by)) {
            *outX = px;
            *outY = py;
            return i;
        }
        const double minX = std::min(ax, bx), maxX = std::max(ax, bx);
        const double minY = std::min(ay, by), maxY = std::max(ay, by);
        if (px < minX - r || px > maxX + r || py < minY - r || py > maxY + r) continue;
        double nx = 0.0, ny = 0.0;
        const double t = NearestOnSegmentSq(&nx, &ny, px, py, ax, ay, bx, by);
        // t == 0: a point lying on the segment's interior is not matched by it.
        if (t <= *tolSq && t != 0.0 && nx >= minX && nx <= maxX && ny >= minY && ny <= maxY) {
            *tolSq = t;
            *outX = nx;
            *outY = ny;
            return i;
        }
    }
    return -1;
}

// Joins two open lines, directly or through a trajectory, by their closest ends; -24 refuses a
// closed line. The input arrays may be reversed in place. All points are kept, joints included, so
// out needs room for the sum of the counts.
int JoinPolylines(double* line1, int count1, double* line2, int count2, double* trajectory, int countT,
                  double* out, int* outCount) {
    if ((line1[0] == line1[count1 - 2] && line1[1] == line1[count1 - 1]) ||
        (line2[0] == line2[count2 - 2] && line2[1] == line2[count2 - 1]))
        return -24;
    const double first1X = line1[0], first1Y = line1[1];
    // The second piece: line2 when joined directly, else the trajectory.
    double* second = countT > 0 ? trajectory : line2;
    const int countS = countT > 0 ? countT : count2;
    const double f1x = line1[0], f1y = line1[1], l1x = line1[count1 - 2], l1y = line1[count1 - 1];
    const double f2x = second[0], f2y = second[1], l2x = second[countS - 2], l2y = second[countS - 1];
    // The first digit is the end of line1 (1 first, 2 last), the second digit the end of the
    // second piece. Strict comparisons let the earlier candidate win a tie, 21 first of all.
    int code = 21;
    double best = DistSq(l1x, l1y, f2x, f2y);
    const double d22 = DistSq(l1x, l1y, l2x, l2y);
    if (d22 < best) best = d22, code = 22;
    const double d11 = DistSq(f1x, f1y, f2x, f2y);
    if (d11 < best) best = d11, code = 11;
    const double d12 = DistSq(f1x, f1y, l2x, l2y);
    if (d12 < best) best = d12, code = 12;
    // Turns the pieces so that line1 ends and the second piece starts at the joint. For
    // (0,0)-(10,0) and (30,0)-(12,0) the squared distances are 400 for 21 and 4 for 22, so the
    // second is reversed and x runs 0, 10, 12, 30.
    if (code == 22 || code == 12) ReversePoints(second, countS);
    if (code == 11 || code == 12) ReversePoints(line1, count1);
    Writer w{out};
    w.PutRange(line1, 0, count1 - 2);
    w.PutRange(second, 0, countS - 2);
    if (countT <= 0) {
        *outCount = w.n;
        return 0;
    }
    const double lastX = out[w.n - 2], lastY = out[w.n - 1];
    // By now out is filled and inputs may be reversed, but *outCount is not set, so the return
    // code has to be checked before the count is used.
    if (lastX == first1X && lastY == first1Y) return -24;
    // line2 is entered at the end nearer to the trajectory's last point; on a tie it is reversed.
    if (DistSq(lastX, lastY, line2[0], line2[1]) >=
        DistSq(lastX, lastY, line2[count2 - 2], line2[count2 - 1]))
        ReversePoints(line2, count2);
    w.PutRange(line2, 0, count2 - 2);
    *outCount = w.n;
    return 0;
}

// Cuts a line along a trajectory into two pieces and returns 1, or 0 with both counts zero when
// the input is too short. Each output can need up to count + countT doubles.
int SplitPolyline(const double* line, int count, const double* trajectory, int countT, double* out1,
                  int* count1, double* out2, int* count2) {
    if (count < 4 || countT < 2) {
        *count1 = *count2 = 0;
        return 0;
    }
    double s0x, s0y, s1x, s1y;
    int i = 0, j = 0;
    NearestPointOnPolyline(count, line, &s0x, &s0y, trajectory[0], trajectory[1], &i);
    NearestPointOnPolyline(count, line, &s1x, &s1y, trajectory[countT - 2], trajectory[countT - 1], &j);
    // A copy, because the trajectory is const and its ends are moved onto the line here.
    std::vector<double> c(trajectory, trajectory + countT);
    c[0] = s0x, c[1] = s0y;
    c[countT - 2] = s1x, c[countT - 1] = s1y;
    const int vend = count - 2;
    Writer w1{out1}, w2{out2};
    // out1 keeps the line's ends with the trajectory in place of the middle; out2 is the middle
    // closed into a ring by the reversed trajectory. With points V0..V4, i = 2 and j = 6, out1 is
    // V0 V1 S0..S1 V4 and out2 is V2 V3 S1..S0 V2.
    if (i < j) {
        w1.PutRange(line, 0, i);
        w1.PutRange(c.data(), 0, countT - 2);
        w1.PutRange(line, j + 2, vend);
        w2.PutRange(line, i + 2, j);
        w2.PutRangeReversed(c.data(), 0, countT - 2);
        w2.Put(line[i + 2], line[i + 3]);
    } else if (j < i) {
        // The trajectory runs against the line, so the roles swap: out1 is the closed middle and
        // out2 keeps the line's ends.
        w1.PutRange(line, j + 2, i);
        w1.PutRange(c.data(), 0, countT - 2);
        w1.Put(line[j + 2], line[j + 3]);
        w2.PutRange(line, 0, j);
        w2.PutRangeReversed(c.data(), 0, countT - 2);
        w2.PutRange(line, i + 2, vend);
    } else {
        // Both ends fall on one segment, so no vertex lies between them: out1 is the line with the
        // trajectory inserted, out2 the trajectory closed back to S0.
        w1.PutRange(line, 0, i);
        w1.PutRange(c.data(), 0, countT - 2);
        w1.PutRange(line, i + 2, vend);
        w2.PutRange(c.data(), 0, countT - 2);
        w2.Put(s0x, s0y);
    }
    *count1 = w1.n;
    *count2 = w2.n;
    return 1;
}

// Replaces one part of a line by a trajectory whose last point is no part of the new course but
// marks the side to drop. It returns 0 in every case; *outCount tells whether there is a result.
// out can need up to count + countT doubles.
int ReplacePolylineSection(const double* line, int count, const double* trajectory, int countT, double* out,
                           int* outCount) {
    *outCount = 0;
    // At least one trajectory point besides the side point.
    if (count < 4 || countT < 4) return 0;
    // Number of trajectory points; index k - 1 is the side point and k - 2 the last point of the
    // new course. With k = 2 both S0 and S1 come from point 0.
    const int k = countT / 2;
    double s0x, s0y, s1x, s1y;
    int i = 0, j = 0;
    NearestPointOnPolyline(count, line, &s0x, &s0y, trajectory[0], trajectory[1], &i);
    NearestPointOnPolyline(count, line, &s1x, &s1y, trajectory[2 * (k - 2)], trajectory[2 * (k - 2) + 1], &j);
    // The replacement chain: S0, trajectory points 1 .. k - 3, S1.
    std::vector<double> c;
    c.reserve(2 * (k - 1) + 2);
    c.push_back(s0x), c.push_back(s0y);
    for (int p = 1; p <= k - 3; ++p) c.push_back(trajectory[2 * p]), c.push_back(trajectory[2 * p + 1]);
    c.push_back(s1x), c.push_back(s1y);
    const int cEnd = int(c.size()) - 2;
    const int vend = count - 2;

    const bool closed = line[0] == line[vend] && line[1] == line[vend + 1];
    // The side point matters only when both parts could form a ring: the line is closed, or its
    // ends are less than 20 units apart in x and in y. Otherwise the section between the cuts is
    // the one replaced.
    const bool sideUsed =
        closed || (std::fabs(line[0] - line[vend]) < 20.0 && std::fabs(line[1] - line[vend + 1]) < 20.0);
    // True when the section between S0 and S1, in line order, is dropped; false when it is kept
    // and the rest goes.
    bool inside = true;
    int p = -1;
    if (sideUsed) {
        double spx, spy;
        NearestPointOnPolyline(count, line, &spx, &spy, trajectory[countT - 2], trajectory[countT - 1], &p);
        const int lo = std::min(i, j), hi = std::max(i, j);
        if (p > lo && p < hi) {
            inside = true;
        } else if (p == i || p == j) {
            if (i == j) {
                inside = true;
            } else {
                // Squared distances from the cut segment's start decide the order on it.
                const double dsp = DistSq(line[p], line[p + 1], spx, spy);
                if (p == i) {
                    const double ds0 = DistSq(line[p], line[p + 1], s0x, s0y);
                    // For i < j the section starts at S0 on this segment and runs to its end, so a
                    // side point at or past S0 is in it. For j < i the section ends at S0 and the
                    // test turns round.
                    inside = i < j ? dsp >= ds0 : dsp <= ds0;
                } else {
                    const double ds1 = DistSq(line[p], line[p + 1], s1x, s1y);
                    // The mirror case: for i < j the section ends at S1, so the side point must
                    // not lie beyond it.
                    inside = i < j ? dsp <= ds1 : dsp >= ds1;
                }
            }
        } else {
            inside = false;
        }
    }
    Writer w{out};
    if (sideUsed && i == j && p != i) {
        // Only a trajectory of two points besides the side point makes a closed sliver.
        if (k == 3) {
            w.Put(s0x, s0y);
            w.Put(s1x, s1y);
            w.Put(s0x, s0y);
        }
        *outCount = w.n;
        return 0;
    }
    if (inside) {
        if (i < j) {
            w.PutRange(line, 0, i);
            w.PutRange(c.data(), 0, cEnd);
            w.PutRange(line, j + 2, vend);
        } else if (j < i) {
            w.PutRange(line, 0, j);
            w.PutRangeReversed(c.data(), 0, cEnd);
            w.PutRange(line, i + 2, vend);
        } else {
            // With both cuts on one segment, the distance from its start tells which comes first,
            // and the chain is written in that order. Equal distances give no order, so nothing is
            // written and the count stays 0.
            const double d0 = DistSq(line[i], line[i + 1], s0x, s0y);
            const double d1 = DistSq(line[i], line[i + 1], s1x, s1y);
            if (d0 != d1) {
                w.PutRange(line, 0, i);
                if (d0 < d1)
                    w.PutRange(c.data(), 0, cEnd);
                else
                    w.PutRangeReversed(c.data(), 0, cEnd);
                w.PutRange(line, i + 2, vend);
            }
        }
    } else if (i < j) {
        // Keeps the section between the cuts and closes it with the new course. With V0..V4, i = 2
        // and j = 6 the result is V2 V3 S1..S0 V2.
        w.PutRange(line, i + 2, j);
        w.PutRangeReversed(c.data(), 0, cEnd);
        w.Put(line[i + 2], line[i + 3]);
    } else {
        // Only j < i arrives here, because cuts on one segment either set inside or returned
        // above.
        w.PutRange(line, j + 2, i);
        w.PutRange(c.data(), 0, cEnd);
        w.Put(line[j + 2], line[j + 3]);
    }
    *outCount = w.n;
    return 0;
}

// Copies the part of a line between the first two marks. On a ring, where two ways lead from one
// to the other, the third mark picks the way; on an open line it is not read. Returns -1, with
// *outCount not set, when a mark finds no segment. out needs up to count + 4 doubles.
int ExtractSection(const double* points, int count, double tolSq, const double marks[6], double* out,
                   int* outCount) {
    if (count < 4) return -1;
    const int last = count - 2;
    Writer w{out};
    double f0x, f0y, f1x, f1y;
    if (points[0] == points[last] && points[1] == points[last + 1]) {
        const int s0 = FindWidening(count, points, marks[0], marks[1], tolSq, 14, &f0x, &f0y);
        if (s0 < 0) return -1;
        // The ring rotated to start and end at F0.
        std::vector<double> ring;
        ring.reserve(count + 4);
        ring.push_back(f0x), ring.push_back(f0y);
        // The rest of the ring after F0, then its beginning up to F0's segment. The ring's closing
        // point is copied from both ends and so appears twice in a row, which makes the size count
        // + 4.
        for (int k = s0 + 2; k <= last; k += 2) ring.push_back(points[k]), ring.push_back(points[k + 1]);
        for (int k = 0; k <= s0; k += 2) ring.push_back(points[k]), ring.push_back(points[k + 1]);
        ring.push_back(f0x), ring.push_back(f0y);
        const int rc = int(ring.size());
        const int a = FindWidening(rc, ring.data(), marks[2], marks[3], tolSq, 14, &f1x, &f1y);
        if (a < 0) return -1;
        double f2x, f2y;
        int c = FindWidening(rc, ring.data(), marks[4], marks[5], tolSq, 14, &f2x, &f2y);
        if (c < 0) return -1;
        // Start index of the rotated ring's last segment, the one ending at F0.
        const int e = rc - 4;
        // Settles a third mark on the same segment as F1 or on the first segment. It then counts
        // as lying before F1, unless F1 is on the last segment and the mark on the first, where
        // both are treated as the last.
        if ((c == a && c != e) || c == 0) c = (a == e) ? e : 0;
        // A third mark before F1 picks the way from F0 forward to F1, one after it the way from F1
        // on to F0. With a = 4, c = 2 gives F0, ring points 1 and 2, F1; c = 6 gives F1 and the
        // ring from point 3 to F0.
        if (c < a) {
            w.PutRange(ring.data(), 0, a);
            w.Put(f1x, f1y);
        } else if (a != c || (c != e && c != 0)) {
            w.Put(f1x, f1y);
            w.PutRange(ring.data(), a + 2, rc - 2);
        } else {
            // Here a equals c on the first or last segment, and the section is the straight piece
            // between the two marks.
            w.Put(f1x, f1y);
            w.Put(f0x, f0y);
        }
    } else {
        const int s = FindWidening(count, points, marks[0], marks[1], tolSq, 10, &f0x, &f0y);
        if (s < 0) return -1;
        const int t = FindWidening(count, points, marks[2], marks[3], tolSq, 14, &f1x, &f1y);
        if (t < 0) return -1;
        // The result follows the line's direction whichever mark was given first. With s = 2 and t
        // = 6 it is F0, points 2 and 3 counted from zero, F1.
        if (s < t) {
            w.Put(f0x, f0y);
            w.PutRange(points, s + 2, t);
            w.Put(f1x, f1y);
        } else if (t < s) {
            w.Put(f1x, f1y);
            w.PutRange(points, t + 2, s);
            w.Put(f0x, f0y);
        } else {
            w.Put(f1x, f1y);
            w.Put(f0x, f0y);
        }
    }
    *outCount = w.n;
    return 0;
}

/*
 * Builds the outline of the zone within a distance of a point, an open line or a closed contour.
 * Coordinates travel as flat arrays x, y, x, y, and their counts are numbers, not points.
 * BuildBufferZone has a closed contour turned and cleaned by PrepareClosedContour, which may
 * bridge bays found from the signs of curvature. It then offsets the line to both sides and joins
 * the pieces the caller's side asks for. AppendRoundCap rounds the ends of a two-sided zone around
 * an open line.
 */
#include "editengine/bufferzone.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editengine/offsetline.h"
#include "editengine/polyline.h"
#include "model/geometry.h"

namespace {

// The corner angle threshold of RemoveSmallCorners: about 91.99 degrees.
constexpr double kRightishCos = -0.0346410161513775;

// The tolerance is a square, not a circle: with tol 0.05 a point off by 0.04 in both axes is near,
// though it lies 0.057 away.
bool Near(const TPnt& a, const TPnt& b, double tol) {
    return std::fabs(a.X - b.X) < tol && std::fabs(a.Y - b.Y) < tol;
}

void PutPoint(std::vector<double>& v, double x, double y) {
    v.push_back(x);
    v.push_back(y);
}

// Appends pts[0 .. count) point by point in reverse order.
void PutReversed(std::vector<double>& v, const double* pts, int count) {
    for (int k = count - 2; k >= 0; k -= 2) PutPoint(v, pts[k], pts[k + 1]);
}

// A ring that already ends on its first point is left alone, so no point is doubled. PutPoint
// takes its coordinates by value, so v[0] and v[1] may be passed even if the vector reallocates.
void CloseRing(std::vector<double>& v) {
    if (v.size() >= 2 && (std::fabs(v[v.size() - 2] - v[0]) >= 1e-12 || std::fabs(v.back() - v[1]) >= 1e-12))
        PutPoint(v, v[0], v[1]);
}

// PointDistance, worked out in place (the corner rule asks for four per vertex).
double Distance(const TPnt& a, const TPnt& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// Zero counts as positive, so each vertex has one of two signs and a straight stretch joins the
// positive run.
int Sign(double c) {
    return c >= 0.0 ? 1 : -1;
}

}  // namespace

// Compacts the list in place. With tol 0.05 the points (0,0), (0.01,0), (5,0), (9,0), (9,4) become
// (0,0), (9,0), (9,4): the second is too near the first, and the third lies on the line to the
// fourth. False is answered for a null list alone.
bool DropNearAndCollinear(TPntList* list, double tol) {
    if (list == nullptr) return false;
    TPntList& v = *list;
    if (v.size() < 2) return true;
    // The vertices before the current one are final, so one streaming pass does it.
    size_t kept = 0;  // index of the current vertex A in the compacted front
    size_t b = 1;     // the next vertex B in the input
    while (b < v.size()) {
        const TPnt& a = v[kept];
        if (Near(a, v[b], tol)) {
            ++b;
            continue;
        }
        // The last vertex has no successor, so only nearness can drop it. In a closed ring that
        // may remove the closing point, and the caller has to close the ring again.
        if (b + 1 < v.size()) {
            const TPnt& bb = v[b];
            const TPnt& c = v[b + 1];
            // The cross product of A-B and B-C is zero on a straight line in either direction, so
            // a vertex where the line turns straight back on itself is dropped too.
            if (std::fabs((c.Y - bb.Y) * (bb.X - a.X) - (bb.Y - a.Y) * (c.X - bb.X)) < 1e-6) {
                ++b;
                continue;
            }
        }
        // kept stays below b, so this write never covers a vertex still to be read.
        v[++kept] = v[b++];
    }
    v.resize(kept + 1);
    return true;
}

bool RemoveSmallCorners(TPntList* list, double dist) {
    if (list == nullptr) return false;
    TPntList& v = *list;
    if (v.empty()) return true;
    bool closed = false;
    if (std::fabs(v.front().X - v.back().X) < 1e-12 && std::fabs(v.front().Y - v.back().Y) < 1e-12) {
        // A closed triangle has four entries and is left as it is.
        if (v.size() < 5) return true;
        v.pop_back();
        closed = true;
    }
    if (v.size() >= 4) {
        size_t i = 1;
        // Removals may leave fewer than three vertices, which form no corner.
        while (i < v.size() && v.size() >= 3) {
            const size_t n = v.size();
            // These references and the cached angle hold for one pass: an erase shifts the
            // vertices, so each pass takes them anew and reads nothing through them after erasing.
            const TPnt& prev = v[i - 1];
            const TPnt& cur = v[i];
            const TPnt& next = v[(i + 1) % n];
            const TPnt& after = v[(i + 2) % n];
            // The angles take two square roots each: they are worked out only where the
            // lengths leave a rule open, and the one at the next vertex only once rule A
            // or B applies.
            double cosIValue = 0.0;
            bool cosIKnown = false;
            auto cosI = [&] {
                if (!cosIKnown) cosIValue = VertexAngleCos(prev, cur, next), cosIKnown = true;
                return cosIValue;
            };
            auto cosN = [&] { return VertexAngleCos(cur, next, after); };
            // The angle's cosine is above 0 only where the sides turn back (their dot
            // product is positive).
            auto turnsBack = [&] {
                return (prev.X - cur.X) * (next.X - cur.X) + (prev.Y - cur.Y) * (next.Y - cur.Y) > 0.0;
            };
            const double curNext = Distance(cur, next);
            // Rule A: a short side after a wide corner, followed by a long side. With dist 10, the
            // vertices (0,0), (40,0), (45,1), (20,10) have a side of 5.1 followed by one of 26.6.
            // The angle at (45,1) is acute, so (40,0) goes and the tip stays.
            if (curNext <= dist && Distance(next, after) > 2.0 * dist && cosI() <= kRightishCos) {
                if (cosN() > 0.0)
                    v.erase(v.begin() + long(i));
                else
                    ++i;
            } else if (curNext <= dist && Distance(prev, cur) > 2.0 * dist && cosI() > 0.0) {
                if (cosN() < kRightishCos) {
                    const size_t gone = (i + 1) % n;
                    v.erase(v.begin() + long(gone));
                    if (gone < i) --i;  // the first vertex went: the current one moved down
                } else {
                    ++i;
                }
            } else if (Distance(prev, next) <= dist && turnsBack() && cosI() > 0.7) {
                v.erase(v.begin() + long(i));
                // The vertex before the spike has a new neighbour and is examined again; the index
                // does not go below 1, since v[i - 1] is read.
                if (i >= 2) --i;
            } else {
                ++i;
            }
        }
    }
    // The first vertex may have been removed, so the ring is closed with whichever now stands at
    // the front.
    if (closed) v.push_back(v.front());
    return true;
}

void ComputeCurvatures(const TPntList& list, std::vector<double>* curv) {
    curv->clear();
    const size_t n = list.size();
    curv->assign(n, 0.0);
    if (n < 3) return;
    for (size_t k = 1; k + 1 < n; ++k) (*curv)[k] = list[k - 1].TurnCurvature(list[k], list[k + 1]);
    const TPnt& first = list.front();
    const TPnt& last = list.back();
    // An open line has no turn at its ends, so they take over their neighbours' values. In a
    // closed one both ends are the same vertex and share the turn across the seam.
    if (std::fabs(first.X - last.X) >= 0.001 || std::fabs(first.Y - last.Y) >= 0.001) {
        (*curv)[0] = (*curv)[1];
        (*curv)[n - 1] = (*curv)[n - 2];
    } else {
        const double c = list[n - 2].TurnCurvature(first, list[1]);
        (*curv)[0] = c;
        (*curv)[n - 1] = c;
    }
}

// Neighbouring runs overlap by two vertices: a run ends on the first vertex of the new sign, and
// the next starts on the last vertex of the old one. An open line with the signs + + - - + gives
// the runs 0-2, 1-4 and 3-4.
void SplitByCurvatureSign(const TPntList& list, const std::vector<double>& curv,
                          std::vector<TCurveRun>* runs) {
    runs->clear();
    const int n = int(std::min(list.size(), curv.size()));
    if (n == 0) return;
    const bool closed = std::fabs(list.front().X - list[n - 1].X) < 0.001 &&
                        std::fabs(list.front().Y - list[n - 1].Y) < 0.001;
    int start = 0, scanFrom = 1, sign = Sign(curv[0]);
    if (closed) {
        // A closed line starts at its first change of sign, so that no run is cut at the closing
        // vertex. With the signs + + - - - + + the first run is 1-5 and the last goes from 4 over
        // the end to 2. If the sign does not change, one run covers everything and its deviation
        // stays -1.
        int k = 1;
        while (k < n && Sign(curv[k]) == sign) ++k;
        if (k >= n) {
            TCurveRun whole;
            whole.Start = 0;
            whole.End = n - 1;
            whole.Direction = sign;
            whole.Deviation = -1.0;
            runs->push_back(whole);
            return;
        }
        start = k - 1;
        sign = Sign(curv[k]);
        scanFrom = k + 1;
    }
    const int firstStart = start;
    for (int i = scanFrom; i < n; ++i) {
        if (Sign(curv[i]) != sign) {
            runs->push_back(TCurveRun{-1.0, TPnt(), start, i, sign});
            start = i - 1;
            sign = Sign(curv[i]);
        }
    }
    runs->push_back(TCurveRun{-1.0, TPnt(), start, closed ? firstStart + 1 : n - 1, sign});

    for (size_t r = 0; r < runs->size(); ++r) {
        TCurveRun& run = (*runs)[r];
        if (run.Start == run.End) continue;
        const bool wraps = closed && r + 1 == runs->size() && run.End <= run.Start;
        const TPnt& a = list[run.Start];
        const TPnt& b = list[run.End];
        // Candidates in order: strictly between the ends, over the closing vertex when wrapped.
        std::vector<int> cand;
        if (wraps) {
            // Vertex n - 1 repeats vertex 0 and is left out. For the run from 4 to 2 of seven
            // vertices the candidates are 5, 0 and 1.
            for (int k = run.Start + 1; k <= n - 2; ++k) cand.push_back(k);
            for (int k = 0; k <= run.End - 1; ++k) cand.push_back(k);
        } else {
            cand.push_back(run.Start + 1);
            for (int k = run.Start + 2; k < run.End; ++k) cand.push_back(k);
        }
        if (cand.empty()) continue;
        run.Farthest = list[cand[0]];
        run.Deviation = a.DistanceToSegment(b, list[cand[0]]);
        for (size_t c = 1; c < cand.size(); ++c) {
            const double dist = a.DistanceToSegment(b, list[cand[c]]);
            if (dist > run.Deviation) {
                run.Deviation = dist;
                run.Farthest = list[cand[c]];
            }
        }
    }
}

// Turns the contour to a new start, reverses it into out and, if it has enough points, cleans it.
// The caller's points are rewritten in the turned order too, once the orientation has been
// accepted. At least four points are needed, the closing one included.
bool PrepareClosedContour(double* points, int count, double d, double* out, int outRoom, int* outCount) {
    if (count < 8 || count > outRoom) return false;
    const int m = count / 2;  // points, the closing one included
    int maxX = 0, minY = 0;
    for (int k = 1; k < m; ++k) {
        if (points[2 * k] > points[2 * maxX]) maxX = k;
        if (points[2 * k + 1] < points[2 * minY + 1]) minY = k;
    }
    TRectD ext;
    PointsBounds(ext, points, count);
    // The start is an extreme vertex, taken across the longer side of the bounding box: a contour
    // 100 wide and 40 high starts at its rightmost point.
    int start = (ext.y2 - ext.y1 <= ext.x2 - ext.x1) ? maxX : minY;
    if (start == m - 1) start = 0;  // the closing point stands for the first one

    std::vector<double> rotated;
    rotated.reserve(count);
    for (int k = 0; k < m - 1; ++k) {
        // The closing point is left out of the turn and added afterwards. With m = 5 and start = 3
        // the order is 3, 0, 1, 2 and then 3 again.
        const int src = (start + k) % (m - 1);
        PutPoint(rotated, points[2 * src], points[2 * src + 1]);
    }
    PutPoint(rotated, rotated[0], rotated[1]);
    if (PolygonOrientation(rotated.data(), count) != '1') return false;
    std::copy(rotated.begin(), rotated.end(), points);
    // Read backwards from the closing point, the contour keeps its start and runs the other way
    // round, so out is clockwise.
    for (int k = 0; k < m; ++k) {
        out[2 * k] = rotated[count - 2 - 2 * k];
        out[2 * k + 1] = rotated[count - 1 - 2 * k];
    }
    *outCount = count;
    // Up to six points, closing one included, stay as they are; out already holds a complete
    // result here and at the later early return.
    if (count < 13) return true;

    TPntList v;
    v.reserve(m);
    for (int k = 0; k < m; ++k) v.emplace_back(out[2 * k], out[2 * k + 1]);
    TPntList w;
    if (d <= 700.0) {
        w = std::move(v);
    } else {
        std::vector<double> curv;
        std::vector<TCurveRun> runs;
        ComputeCurvatures(v, &curv);
        SplitByCurvatureSign(v, curv, &runs);
        if (runs.size() < 3) return true;
        // The ring is closed exactly, so the last run is the one that passes over the closing
        // vertex. Its vertices are put first, without the repeated one.
        const TCurveRun& wrap = runs.back();
        for (int k = wrap.Start; k <= m - 2; ++k) w.push_back(v[k]);
        for (int k = 0; k <= wrap.End; ++k) w.push_back(v[k]);
        const size_t wrapLen = w.size();
        bool skipped = false;
        // Every run but the wrapping one, which already stands at the start.
        for (size_t r = 0; r + 1 < runs.size(); ++r) {
            const TCurveRun& run = runs[r];
            // A bay bending left of the clockwise contour, deeper than 10, is bridged.
            if (run.Direction == 1 && run.Deviation > 10.0) {
                skipped = true;
                continue;
            }
            int from = run.Start;
            // The first run begins on vertices the wrapping run has already supplied, so copying
            // starts behind them.
            if (from <= wrap.End) from = wrap.End + 1;
            if (skipped && from <= run.End) {
                // After a bridged bay both sides meet halfway: a last vertex (0,0) and a next one
                // (10,4) give (5,2). If this run adds no vertex, skipped stays set for the next
                // one.
                const TPnt mid((w.back().X + v[from].X) * 0.5, (w.back().Y + v[from].Y) * 0.5);
                w.back() = mid;
                w.push_back(mid);
                skipped = false;
            }
            for (int k = from; k <= run.End; ++k) w.push_back(v[k]);
        }
        // The second-to-last run ends on the first vertices of the wrapping one: drop that
        // repetition, the ring is closed again below.
        for (size_t rep = std::min<size_t>(2, wrapLen); rep > 0; --rep) {
            // The tail compared must lie wholly behind the wrapping run, or that run would be
            // matched with itself.
            if (w.size() < rep + wrapLen) continue;
            if (std::equal(w.end() - long(rep), w.end(), w.begin())) {
                w.resize(w.size() - rep);
                break;
            }
        }
    }
    // This also removes the overlap of runs copied one after the other. In 5, 6, 5, 6, 7 the first
    // 6 goes as a turn straight back and the second 5 as a near point, which leaves 5, 6, 7.
    DropNearAndCollinear(&w, 0.05);
    RemoveSmallCorners(&w, std::fabs(d));
    std::vector<double> res;
    res.reserve(2 * w.size() + 2);
    for (const TPnt& p : w) PutPoint(res, p.X, p.Y);
    CloseRing(res);
    if (int(res.size()) > outRoom) return false;
    std::copy(res.begin(), res.end(), out);
    *outCount = int(res.size());
    return true;
}

bool AppendRoundCap(double x0, double y0, double r, int step, const double* polygon, int polygonCount,
                    const double* line, int lineCount, double* out, int* outCount, int outRoom) {
    if (step < 1 || step > 360 || lineCount < 2) return false;
    if (PolygonOrientation(polygon, polygonCount) == '0') return false;
    // The cap is centred on the end of the line nearer to (x0, y0), the first one on a tie.
    TPnt centre(line[0], line[1]);
    const double dFirst = std::hypot(line[0] - x0, line[1] - y0);
    const double dLast = std::hypot(line[lineCount - 2] - x0, line[lineCount - 1] - y0);
    if (dFirst > dLast) centre = TPnt(line[lineCount - 2], line[lineCount - 1]);
    const int n = 360 / step;
    std::vector<double> ring(2 * n + 2);
    centre.MakeCircle(r, step, ring.data());
    int k = 0;
    double best = 0.0;
    for (int j = 0; j < n; ++j) {
        const double dist = std::hypot(ring[2 * j] - x0, ring[2 * j + 1] - y0);
        if (j == 0 || dist < best) best = dist, k = j;
    }
    // R runs from the vertex after the nearest one round to the nearest one.
    auto rx = [&](int idx) { return ring[2 * ((k + 1 + idx) % n)]; };
    auto ry = [&](int idx) { return ring[2 * ((k + 1 + idx) % n) + 1]; };
    // The test vertex lies about a quarter turn from the nearest one. If it is outside the
    // polygon, the cap goes forward, otherwise backward, so that it bulges away from the band.
    // With step 10 there are 36 vertices and the test vertex is 90 degrees on.
    const int test = (n - 1) / 4;
    const bool forward = PointInPolygon(polygon, &polygonCount, rx(test), ry(test)) == -1;
    // Forward starts behind the nearest vertex, backward on it: with step 10 that makes 18 or 20
    // vertices.
    const int vertices = forward ? n / 2 : (n + 2) / 2 + 1;  // n / 2 == ceil((n - 1) / 2)
    // Checked before the first write, so a refused cap leaves the output and its count unchanged.
    if (*outCount + 2 * vertices > outRoom) return false;
    for (int j = 0; j < vertices; ++j) {
        const int idx = forward ? j : ((n - 1 - j) % n + n) % n;
        out[(*outCount)++] = rx(idx);
        out[(*outCount)++] = ry(idx);
    }
    return true;
}

// Answers 1, or -1 on failure, and writes out and outCount only on success. A closed contour's
// points may still have been turned to another start. Kind '1' draws a circle around the first
// point and ignores side.
int BuildBufferZone(double* points, int count, char kind, double d, int side, double* out, int outRoom,
                    int* outCount, int step) {
    if (points == nullptr || out == nullptr || count < 2 || step < 1 || step > 360) return -1;
    if (kind == '1') {
        const int need = 2 * (360 / step) + 2;
        if (need > outRoom) return -1;
        *outCount = TPnt(points[0], points[1]).MakeCircle(d, step, out);
        return 1;
    }
    if (count < 4) return -1;
    const bool closed =
        std::fabs(points[0] - points[count - 2]) < 1e-12 && std::fabs(points[1] - points[count - 1]) < 1e-12;
    // Work arrays are written before they are read: no need to clear them first.
    const std::unique_ptr<double[]> workStore(new double[4 * size_t(count)]);
    double* const work = workStore.get();
    int m = count;
    if (closed) {
        if (!PrepareClosedContour(points, count, d, work, 4 * count, &m)) return -1;
    } else {
        std::copy(points, points + count, work);
    }
    // The ends are noted before SimplifyPolyline works on the array; they decide below between an
    // open and a closed zone.
    const double ax = work[0], ay = work[1], bx = work[m - 2], by = work[m - 1];
    if (kind == '2') {
        std::vector<int> scratch(4 * size_t(m));
        const double tol = d > 90.0 ? 0.5 : 0.2;
        SimplifyPolyline(scratch.data(), work, &m, &tol);
    }
    if (m < 4) return -1;
    const int sideRoom = 2 * m + 16;
    const std::unique_ptr<double[]> leftStore(new double[size_t(sideRoom)]),
        rightStore(new double[size_t(sideRoom)]);
    double* const left = leftStore.get();
    double* const right = rightStore.get();
    int lc = 0, rc = 0;
    if (OffsetPolyline(work, m - 1, d, left, right, &lc, &rc, sideRoom) < 0) return -1;

    std::vector<double> zone;
    zone.reserve(size_t(m) + size_t(lc) + size_t(rc) + 4 * size_t(360 / step + 2) + 4);
    if (std::fabs(ax - bx) >= 1e-12 || std::fabs(ay - by) >= 1e-12) {
        switch (side) {
            case kBufferBoth: {
                // The band with flat ends serves as the polygon that tells AppendRoundCap which
                // way is outward.
                std::vector<double> band(right, right + rc);
                PutReversed(band, left, lc);
                PutPoint(band, band[0], band[1]);
                const int bandCount = int(band.size());
                const int capRoom = 2 * (360 / step + 2);
                zone.assign(right, right + rc);
                int zc = int(zone.size());
                // AppendRoundCap writes through a plain pointer, so the vector is enlarged
                // beforehand and cut back to the real count afterwards.
                zone.resize(zc + capRoom);
                const bool first = AppendRoundCap(right[rc - 2], right[rc - 1], d, step, band.data(),
                                                  bandCount, work, m, zone.data(), &zc, int(zone.size()));
                zone.resize(zc);
                PutReversed(zone, left, lc);
                // The second cap is tried only after the first succeeded; without caps the zone
                // keeps straight ends.
                if (first) {
                    zc = int(zone.size());
                    zone.resize(zc + capRoom);
                    AppendRoundCap(left[0], left[1], d, step, band.data(), bandCount, work, m, zone.data(),
                                   &zc, int(zone.size()));
                    zone.resize(zc);
                }
                break;
            }
            // A one-sided zone runs along the line itself and back along the offset, without caps.
            case kBufferRight:
                zone.assign(work, work + m);
                PutReversed(zone, right, rc);
                break;
            case kBufferLeft:
                zone.assign(work, work + m);
                PutReversed(zone, left, lc);
                break;
            default:
                return -1;
        }
        PutPoint(zone, zone[0], zone[1]);
    } else {
        // The contour's sides indexed once for the three questions.
        const TPolygonSides contour(work, m);
        const int inL = contour.PointsInPolygon(left, lc);
        const int inR = contour.PointsInPolygon(right, rc);
        const char o = contour.Orientation();
        int s = side;
        // The caller's sides refer to the line as given, but work runs the other way. The left of
        // the given counterclockwise line is its inside, which is why left means inner when work
        // is clockwise.
        if (kind == '2' && (side == kBufferRight || side == kBufferLeft)) {
            if (o == '2')
                s = side == kBufferLeft ? kBufferInner : kBufferOuter;
            else
                s = side == kBufferRight ? kBufferInner : kBufferOuter;
        }
        switch (s) {
            case kBufferBoth:
                // One offset ring must lie inside the contour and the other outside, or there is
                // no band between them.
                if (!((inL == 1 && inR == -1) || (inL == -1 && inR == 1))) return -1;
                // Both rings closed, so that the seam between them has no width and the
                // zone is the band between them, nothing less.
                zone.assign(right, right + rc);
                CloseRing(zone);
                if (std::fabs(left[lc - 2] - left[0]) >= 1e-12 || std::fabs(left[lc - 1] - left[1]) >= 1e-12)
                    PutPoint(zone, left[0], left[1]);
                PutReversed(zone, left, lc);
                break;
            case kBufferInner:
            case kBufferOuter: {
                // For kind '2' the contour itself bounds the zone together with the offset ring;
                // for other kinds the offset ring alone is the zone.
                if (kind == '2') zone.assign(work, work + m);
                // The inner offset lies right of a clockwise contour, left of a counterclockwise one.
                const bool wantRight = (s == kBufferInner) == (o == '2');
                const int in = wantRight ? inR : inL;
                if (o != '1' && o != '2') return -1;
                // The chosen ring must lie on the side asked for, 1 being inside and -1 outside;
                // any other answer fails.
                if (in != (s == kBufferInner ? 1 : -1)) return -1;
                if (wantRight)
                    zone.insert(zone.end(), right, right + rc);
                else
                    zone.insert(zone.end(), left, left + lc);
                break;
            }
            default:
                return -1;
        }
        CloseRing(zone);
    }
    if (int(zone.size()) > outRoom) return -1;
    std::copy(zone.begin(), zone.end(), out);
    *outCount = int(zone.size());
    return 1;
}

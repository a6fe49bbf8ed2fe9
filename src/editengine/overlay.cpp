// Contour overlay: cutting two closed contours at their crossings, keeping the pieces
// outside the other contour and chaining them into the outlines of the union.

#include "editengine/overlay.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "editengine/polyline.h"
#include "model/cp1251.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace {

// Rings of fewer segments are searched pair by pair.
constexpr int kPlainSearchSegments = 32;
// The axis count is the square root of the segment count, so this cap only takes effect above 1024
// x 1024 segments; it holds the cell table to about a million entries.
constexpr int kMaxCellsPerAxis = 1024;

// Less than 1 unit apart in x and in y (the integer parts of both differences are 0).
bool WithinUnit(double ax, double ay, double bx, double by) {
    // Each axis is judged alone and strictly: (0, 0) and (0.9, 0.9) count as together although
    // they lie about 1.27 apart, while a difference of exactly 1 in x separates them.
    return std::fabs(ax - bx) < 1.0 && std::fabs(ay - by) < 1.0;
}

// An area is accepted by its kind without looking at its ends; a line has to return to its start
// within 1e-12 on both axes. The size test comes first because the end point is read at n - 2 and
// n - 1.
bool IsContour(const TVObj* o, const std::vector<double>& pts) {
    if (pts.size() < 4) return false;
    if (o->Kind == kKindArea) return true;
    if (o->Kind != kKindLine) return false;
    const size_t n = pts.size();
    return std::fabs(pts[0] - pts[n - 2]) < 1e-12 && std::fabs(pts[1] - pts[n - 1]) < 1e-12;
}

// The buffer is sized from Count and then cut to the number of points GetPoints reports, so the
// size of the result is the real number of doubles.
std::vector<double> PointsOf(const TVObj* o) {
    std::vector<double> pts(size_t(o->Count) * 2);
    const int n = o->GetPoints(pts.data());
    pts.resize(size_t(n) * 2);
    return pts;
}

// count is in doubles. Whole x, y pairs change places, so x stays before y: with count 8, pair 0
// swaps with pair 6 and pair 2 with pair 4. A closed ring stays closed.
void ReverseInPlace(double* pts, int count) {
    for (int i = 0, j = count - 2; i < j; i += 2, j -= 2) {
        std::swap(pts[i], pts[j]);
        std::swap(pts[i + 1], pts[j + 1]);
    }
}

// Every crossing of A with B in IntersectPolylines order (by A's segment, then B's):
// the longer ring is indexed and the shorter one walked.
void AllCrossings(const double* a, int na, const double* b, int nb, std::vector<TPolylineCrossing>& out) {
    // With equal lengths B is indexed, which already yields A's segment as Segment1 and the wanted
    // order, so nothing has to be rearranged.
    if (nb >= na) {
        TSegmentIndex index(b, nb);
        index.Crossings(a, na, 0, false, out);
        return;
    }
    TSegmentIndex index(a, na);
    index.Crossings(b, nb, 0, false, out);
    // Here B was the walked line and its segments stand in Segment1. The swap gives the fields
    // back their A, B meaning, and the sort then restores the order by A's segment that the other
    // branch delivers by itself.
    for (TPolylineCrossing& c : out) std::swap(c.Segment1, c.Segment2);
    std::stable_sort(out.begin(), out.end(), [](const TPolylineCrossing& p, const TPolylineCrossing& q) {
        return p.Segment1 != q.Segment1 ? p.Segment1 < q.Segment1 : p.Segment2 < q.Segment2;
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Segment index

TSegmentIndex::TSegmentIndex(const double* ring, int count) : ring_(ring), count_(count) {
    // count is in doubles, so 66 doubles are 33 points and 32 segments. The index keeps the ring's
    // pointer, not a copy: the ring must stay in place and unchanged while the index is used.
    const int segments = count >= 4 ? count / 2 - 1 : 0;
    stamp_.assign(size_t(segments) + 1, 0);
    // Leaving here keeps cellStart_ empty, and that is the sign by which Crossings chooses the
    // plain scan.
    if (segments < kPlainSearchSegments) return;
    double minX = ring[0], maxX = ring[0], minY = ring[1], maxY = ring[1];
    for (int k = 2; k + 1 < count; k += 2) {
        minX = std::min(minX, ring[k]);
        maxX = std::max(maxX, ring[k]);
        minY = std::min(minY, ring[k + 1]);
        maxY = std::max(maxY, ring[k + 1]);
    }
    // The grid has about as many cells as the ring has segments: 100 segments give 10 x 10 cells.
    const int cells = std::clamp(int(std::sqrt(double(segments))), 1, kMaxCellsPerAxis);
    cellsX_ = cellsY_ = cells;
    x0_ = minX;
    y0_ = minY;
    w_ = (maxX - minX) / cells;
    h_ = (maxY - minY) / cells;
    // A ring without extent along an axis would give a cell width of 0 and a division by zero in
    // CellRange; any positive width does, since all its coordinates then fall into cell 0.
    if (!(w_ > 0)) w_ = 1;
    if (!(h_ > 0)) h_ = 1;

    // One entry more than there are cells: each cell is counted one place further on, so that the
    // running sum turns the counts into start positions. Cells holding 2, 0 and 3 segments give 0,
    // 2, 0, 3 and then 0, 2, 2, 5.
    std::vector<int> counts(size_t(cellsX_) * cellsY_ + 1, 0);
    auto forCells = [&](int j, auto&& visit) {
        int cx0, cx1, cy0, cy1;
        CellRange(std::min(ring[j], ring[j + 2]), std::max(ring[j], ring[j + 2]), x0_, w_, cellsX_, cx0, cx1);
        CellRange(std::min(ring[j + 1], ring[j + 3]), std::max(ring[j + 1], ring[j + 3]), y0_, h_, cellsY_, cy0, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) visit(cy * cellsX_ + cx);
    };
    for (int j = 0; j + 3 < count; j += 2) forCells(j, [&](int cell) { ++counts[size_t(cell) + 1]; });
    for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
    // The starts are copied before the second pass, because that pass moves the values in counts
    // forward as it fills the cells.
    cellStart_ = counts;
    cellItems_.resize(size_t(counts.back()));
    // A segment is entered in every cell its bounding box touches, so it can appear several times;
    // Crossings filters the repeats.
    for (int j = 0; j + 3 < count; j += 2) forCells(j, [&](int cell) { cellItems_[size_t(counts[size_t(cell)]++)] = j; });
}

void TSegmentIndex::CellRange(double lo, double hi, double origin, double width, int cells, int& first,
                              int& last) const {
    // The same mapping for every coordinate, so boxes that share a coordinate share its
    // cell; values outside the grid fall into its edge cells.
    auto cell = [&](double v) {
        const double c = std::floor((v - origin) / width);
        // The negated comparison also sends a NaN to cell 0. The upper limit is compared while the
        // value is still a double, so a far-off coordinate never reaches the int conversion. With
        // origin 0, width 10 and 5 cells, -3 gives 0, 47 gives 4 and 63 gives 4.
        if (!(c >= 0)) return 0;
        return c >= cells - 1 ? cells - 1 : int(c);
    };
    first = cell(lo);
    last = cell(hi);
}

// from, limit and the reported segments are offsets in doubles, so vertex 3 is offset 6. Stamps,
// query number and candidate list belong to the index and change with each call, so one index must
// not serve two calls at the same time.
bool TSegmentIndex::Crossings(const double* line, int lineCount, int from, bool stopAtFirst,
                              std::vector<TPolylineCrossing>& out, int limit) {
    out.clear();
    // A negative or too large limit means the whole ring.
    if (limit < 0 || limit > count_) limit = count_;
    const int four = 4;
    auto test = [&](int i, int j) {
        TPolylineCrossing c;
        int n = 0;
        if (IntersectPolylines(line + i, &four, ring_ + j, &four, false, &c, &n)) {
            // IntersectPolylines sees only two lone segments of four doubles each, so the places
            // in the full line and ring have to be entered here.
            c.Segment1 = i;
            c.Segment2 = j;
            out.push_back(c);
        }
    };
    for (int i = std::max(from, 0); i + 3 < lineCount; i += 2) {
        const size_t before = out.size();
        if (cellStart_.empty()) {
            for (int j = 0; j + 3 < limit; j += 2) test(i, j);
        } else {
            // A new query number makes all earlier stamps stale at once, without clearing the
            // array for each segment of the line.
            ++query_;
            candidates_.clear();
            int cx0, cx1, cy0, cy1;
            CellRange(std::min(line[i], line[i + 2]), std::max(line[i], line[i + 2]), x0_, w_, cellsX_, cx0, cx1);
            CellRange(std::min(line[i + 1], line[i + 3]), std::max(line[i + 1], line[i + 3]), y0_, h_, cellsY_, cy0,
                      cy1);
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx) {
                    const int cell = cy * cellsX_ + cx;
                    for (int k = cellStart_[size_t(cell)]; k < cellStart_[size_t(cell) + 1]; ++k) {
                        const int j = cellItems_[size_t(k)];
                        // Only segments lying wholly below the limit count. For a ring of 10
                        // doubles a limit of 8 admits the starts 0, 2 and 4 and leaves out the
                        // closing segment at 6.
                        if (j + 3 >= limit || stamp_[size_t(j / 2)] == query_) continue;
                        stamp_[size_t(j / 2)] = query_;
                        candidates_.push_back(j);
                    }
                }
            // The cells deliver segments in grid order; sorting makes the crossings come out in
            // the same order as in the plain scan.
            std::sort(candidates_.begin(), candidates_.end());
            for (int j : candidates_) test(i, j);
        }
        // The stop comes after the whole segment of the line has been tested, so out holds all
        // crossings of that segment and they share one Segment1. CutContour relies on this when it
        // goes on with the next segment.
        if (stopAtFirst && out.size() > before) break;
    }
    return !out.empty();
}

// ---------------------------------------------------------------------------------------
// Crossings and rings

void SortCrossings(double x, double y, std::vector<TPolylineCrossing>& crossings) {
    // Twins are dropped before sorting, so of several crossings within a unit the one that came
    // first in the input stays, not the one nearest to (x, y). The list may shrink to a single
    // entry.
    std::vector<TPolylineCrossing> kept;
    kept.reserve(crossings.size());
    for (const TPolylineCrossing& c : crossings) {
        bool twin = false;
        for (const TPolylineCrossing& k : kept)
            if ((k.X == c.X && k.Y == c.Y) || WithinUnit(k.X, k.Y, c.X, c.Y)) {
                twin = true;
                break;
            }
        if (!twin) kept.push_back(c);
    }
    if (kept.size() >= 2) {
        // Squared distances order the same way as distances, so no root is needed.
        auto d2 = [&](const TPolylineCrossing& c) { return (c.X - x) * (c.X - x) + (c.Y - y) * (c.Y - y); };
        std::stable_sort(kept.begin(), kept.end(),
                         [&](const TPolylineCrossing& p, const TPolylineCrossing& q) { return d2(p) < d2(q); });
    }
    crossings.swap(kept);
}

// Opens a closed ring at a point on one of its segments; the result starts and ends with exactly
// that point. The square (0,0) (10,0) (10,10) (0,10) (0,0) opened at (5,0) on segment 0 becomes
// (5,0) (10,0) (10,10) (0,10) (0,0) (5,0).
void RotateRing(const double* ring, int count, std::vector<double>& out, int segmentIndex, double x, double y) {
    out.clear();
    out.reserve(size_t(count) + 4);
    const int s = segmentIndex;
    // When the point is the end vertex of the segment, the copying below writes that vertex first,
    // and writing it here too would begin the ring with a segment of zero length.
    if (!(s + 3 < count && x == ring[s + 2] && y == ring[s + 3])) {
        out.push_back(x);
        out.push_back(y);
    }
    // The last vertex repeats the first and is left out here; the second loop supplies it as
    // vertex 0.
    for (int k = s + 2; k + 1 <= count - 3; k += 2) {  // vertices s + 1 .. m - 2
        out.push_back(ring[k]);
        out.push_back(ring[k + 1]);
    }
    for (int k = 0; k <= s && k + 1 < count; k += 2) {  // vertices 0 .. s
        out.push_back(ring[k]);
        out.push_back(ring[k + 1]);
    }
    out.push_back(x);
    out.push_back(y);
}

// ---------------------------------------------------------------------------------------
// Segments

void AddSegment(TPlane* segmentPlane, int& nextNumber, int sourceNumber, std::vector<double>& piece, double x,
                double y, const double* otherRing, int otherCount) {
    // The end point is added to the caller's piece itself, which must already hold at least its
    // start; the caller has to begin a new piece afterwards.
    piece.push_back(x);
    piece.push_back(y);
    const int points = int(piece.size() / 2);
    double tx, ty;
    // The ends of a piece lie on the other contour and say nothing about inside or outside. A
    // longer piece is tested at its second vertex, a short one halfway along its first segment:
    // (0,0) to (10,0) is tested at (5,0). One point is enough because the pieces are cut at the
    // crossings.
    if (points > 3) {
        tx = piece[2];
        ty = piece[3];
    } else {
        tx = (piece[0] + piece[2]) / 2;
        ty = (piece[1] + piece[3]) / 2;
    }
    const char mark = PointInPolygon(otherRing, &otherCount, tx, ty) == 1 ? '1' : '0';

    auto* seg = new TVObj;
    seg->Number = nextNumber++;
    seg->SetSignStyle(9, 3, 2, 2);
    seg->Style.StyleFlags |= 0x20;
    seg->Kind = mark;
    // The source number lets AssembleContours continue a chain with a piece of the other contour.
    seg->LinkNumber = sourceNumber;
    seg->SetPoints(points, piece.data());
    SetObjBoundsFromPoints(piece.data(), int(piece.size()), seg);
    segmentPlane->Insert(seg, -1);
}

// Walks a ring that starts and ends at a crossing, as RotateRing leaves it, and collects vertices
// in piece until the next crossing closes it. Each new piece starts with the same doubles the last
// one ended with, so that neighbouring ends can be found again when chaining.
void CutContour(int& nextNumber, const double* ring, int count, int sourceNumber, const double* otherRing,
                int otherCount, TPlane* segmentPlane, TSegmentIndex* otherIndex) {
    if (count < 4 || otherCount < 4) return;
    std::unique_ptr<TSegmentIndex> own;
    if (otherIndex == nullptr) {
        own = std::make_unique<TSegmentIndex>(otherRing, otherCount);
        otherIndex = own.get();
    }
    const double* o = otherRing;
    const int m = otherCount;
    const double r0x = ring[0], r0y = ring[1];
    std::vector<double> piece = {r0x, r0y};
    std::vector<TPolylineCrossing> cr;
    auto add = [&](double x, double y) { AddSegment(segmentPlane, nextNumber, sourceNumber, piece, x, y, o, m); };
    auto restart = [&](double x, double y) { piece.assign({x, y}); };
    auto lastIs = [&](double x, double y) { return piece[piece.size() - 2] == x && piece.back() == y; };

    // The crossings on the first segment besides the start itself: the other ring's
    // closing segment, which ends at the start too, is left out.
    if (otherIndex->Crossings(ring, count, 0, true, cr, m - 2) && cr.front().Segment1 == 0 && cr.size() > 1) {
        SortCrossings(r0x, r0y, cr);
        // Sorting from the start puts the start's own crossing first, so the cutting begins with
        // the second entry.
        for (size_t q = 1; q < cr.size(); ++q) {
            if (lastIs(cr[q].X, cr[q].Y)) continue;
            add(cr[q].X, cr[q].Y);
            restart(cr[q].X, cr[q].Y);
        }
    }

    const int points = count / 2;
    // The ring is done at a crossing less than 1 unit from its start only when nothing
    // of the ring beyond that crossing's segment leaves that neighbourhood: a crossing
    // near the start but in the middle of the ring (two crossings less than 1 unit
    // apart, counted as one) must not end it early and lose the rest.
    auto endsRing = [&](const TPolylineCrossing& c) {
        if (!WithinUnit(c.X, c.Y, r0x, r0y)) return false;
        for (int v = c.Segment1 / 2 + 1; v < points; ++v)
            if (!WithinUnit(ring[2 * v], ring[2 * v + 1], r0x, r0y)) return false;
        return true;
    };
    bool done = false;
    int k = 0;
    while (!done && k < points) {
        ++k;
        if (k >= points) break;
        // Only the nearest crossed segment from vertex k on is wanted, together with all crossings
        // on it.
        if (!otherIndex->Crossings(ring, count, 2 * k, true, cr)) {
            // Nothing crosses up to the end, where the ring returns to its start (a
            // crossing that rounding hid there): the piece ends with the ring.
            for (int v = k; v < points - 1; ++v)
                if (!lastIs(ring[2 * v], ring[2 * v + 1])) {
                    piece.push_back(ring[2 * v]);
                    piece.push_back(ring[2 * v + 1]);
                }
            add(ring[count - 2], ring[count - 1]);
            break;
        }
        const int j = cr.front().Segment1 / 2;
        // The crossings arrive in the order of the other ring's segments; they have to be cut in
        // the order met when travelling along segment j.
        if (cr.size() > 1) SortCrossings(ring[2 * j], ring[2 * j + 1], cr);
        // The vertices passed on the way, up to the start of the crossed segment, belong to the
        // piece before the crossing is added.
        for (int v = k; v <= j; ++v)
            if (!lastIs(ring[2 * v], ring[2 * v + 1])) {
                piece.push_back(ring[2 * v]);
                piece.push_back(ring[2 * v + 1]);
            }
        // The start, found on the other ring's first and on its closing segment, is one.
        const int closing = m - 4;
        if (cr.size() == 2 && cr[0].Segment2 == 0 && cr[1].Segment2 == closing)
            cr.pop_back();
        else if (cr.size() > 2 && cr.front().Segment2 == 0 && cr.back().Segment2 == closing)
            cr.pop_back();

        if (cr.size() == 1) {
            add(cr[0].X, cr[0].Y);
            if (endsRing(cr[0]))
                done = true;
            else
                restart(cr[0].X, cr[0].Y);
        } else {
            for (const TPolylineCrossing& c : cr) {
                // A crossing less than 1 unit from the end of the current piece makes no cut,
                // which avoids tiny pieces; the piece simply runs on.
                if (WithinUnit(c.X, c.Y, piece[piece.size() - 2], piece.back())) continue;
                add(c.X, c.Y);
                if (endsRing(c)) {
                    done = true;
                    break;
                }
                restart(c.X, c.Y);
            }
        }
        // All crossings of segment j are dealt with, so the next round starts at vertex j + 1.
        k = j;
    }
}

int IntersectContours(int numberA, const double* pointsA, int countA, int numberB, double* pointsB, int countB,
                      TPlane* segmentPlane) {
    // Eight doubles are four points, the least a closed triangle needs.
    if (countA < 8 || countB < 8) return -1;
    const char oA = PolygonOrientation(pointsA, countA);
    const char oB = PolygonOrientation(pointsB, countB);
    if (oA == '0' || oB == '0') return -1;
    // Both rings must run the same way round so that the pieces outside the other contour follow
    // one another end to start. The reversal happens in the caller's array and before the search,
    // so Segment2 refers to the reversed order.
    if (oA != oB) ReverseInPlace(pointsB, countB);

    std::vector<TPolylineCrossing> crossings;
    AllCrossings(pointsA, countA, pointsB, countB, crossings);
    // Contours that do not cross give -1, also when one lies wholly inside the other.
    if (crossings.empty()) return -1;
    if (crossings.size() > 1) {
        const int s = crossings.front().Segment1;
        SortCrossings(pointsA[s], pointsA[s + 1], crossings);
    }
    const TPolylineCrossing p = crossings.front();
    std::vector<double> ringA, ringB;
    // Both rings are opened at the same crossing, so their first and last pieces meet in identical
    // coordinates.
    RotateRing(pointsA, countA, ringA, p.Segment1, p.X, p.Y);
    RotateRing(pointsB, countB, ringB, p.Segment2, p.X, p.Y);

    int next = 1;
    // Numbering continues after the last piece already on the plane, or starts at 1 on an empty
    // one.
    if (segmentPlane->Count > 0)
        if (auto* last = dynamic_cast<TVObj*>(segmentPlane->At(segmentPlane->Count - 1))) next = last->Number + 1;
    TSegmentIndex indexA(ringA.data(), int(ringA.size())), indexB(ringB.data(), int(ringB.size()));
    CutContour(next, ringA.data(), int(ringA.size()), numberA, ringB.data(), int(ringB.size()), segmentPlane,
               &indexB);
    CutContour(next, ringB.data(), int(ringB.size()), numberB, ringA.data(), int(ringA.size()), segmentPlane,
               &indexA);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Chaining

int FindSegmentByEnd(TPlane* segmentPlane, double x, double y, double tolerance, int& number, int& end, char mark,
                     int excludedSource, int* index) {
    // On failure number is 0, the index is -1 and end keeps the value it had.
    number = 0;
    int best = -1, bestEnd = 2;
    double bestD = 0;
    for (int i = 0; i < segmentPlane->Count; ++i) {
        auto* s = dynamic_cast<TVObj*>(segmentPlane->At(i));
        // Deleted marks a piece already used in a chain, and the source test shuts out pieces of
        // the contour the caller names.
        if (s == nullptr || s->Deleted || s->Kind != mark || s->LinkNumber == excludedSource) continue;
        auto inBox = [&](const TPnt& p) { return std::fabs(p.X - x) <= tolerance && std::fabs(p.Y - y) <= tolerance; };
        if (!inBox(s->FirstPnt) && !inBox(s->LastPnt)) continue;
        const double d1 = (s->FirstPnt.X - x) * (s->FirstPnt.X - x) + (s->FirstPnt.Y - y) * (s->FirstPnt.Y - y);
        const double d2 = (s->LastPnt.X - x) * (s->LastPnt.X - x) + (s->LastPnt.Y - y) * (s->LastPnt.Y - y);
        const double d = std::min(d1, d2);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
            // 2 means that the piece's first point is the nearer one, also on a tie, and 1 that
            // its last point is.
            bestEnd = d1 <= d2 ? 2 : 1;
        }
        // Nothing can be nearer than an exact hit, so the search ends with the first one.
        if (d == 0) break;
    }
    if (index) *index = best;
    if (best < 0) return -1;
    number = static_cast<TVObj*>(segmentPlane->At(best))->Number;
    end = bestEnd;
    return 0;
}

void RemoveRepeatedPoints(std::vector<TPnt>& points) {
    std::vector<TPnt> out;
    out.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // Each point is compared with its successor, so the last of a run of near-equal points
        // remains: of x = 0, 0.00005 and 5 on one height, the first is dropped.
        if (i + 1 < points.size() && std::fabs(points[i].X - points[i + 1].X) < 1e-4 &&
            std::fabs(points[i].Y - points[i + 1].Y) < 1e-4)
            continue;
        out.push_back(points[i]);
    }
    points.swap(out);
}

// Uses up the plane's pieces: each one taken into a chain is marked Deleted, even if the chain
// never closes. Pieces are joined in their stored point order, which relies on both rings having
// been given the same orientation beforehand.
int AssembleContours(TPlane* segmentPlane, std::vector<std::vector<TPnt>>& contours) {
    const int count = segmentPlane->Count;
    auto pointsOf = [](const TVObj* s) {
        std::vector<TPnt> pts;
        pts.reserve(size_t(s->Count));
        for (int k = 0; k < s->Count; ++k)
            if (const TPnt* p = s->At(k)) pts.push_back(*p);
        return pts;
    };
    for (int i = 0; i < count; ++i) {
        auto* seg = dynamic_cast<TVObj*>(segmentPlane->At(i));
        if (seg == nullptr || seg->Deleted || seg->Kind != '0') continue;
        const std::vector<TPnt> first = pointsOf(seg);
        if (first.empty()) continue;
        std::deque<TPnt> chain(first.begin(), first.end());
        // Marked before the search, otherwise the piece could be found again as a continuation.
        seg->Deleted = 1;
        // Each end of the chain continues with a piece of another source than the
        // piece it ends with.
        int sourceAtEnd = seg->LinkNumber, sourceAtStart = seg->LinkNumber;
        bool atStart = false;
        bool closed = false;
        for (;;) {
            int number = 0, end = 0, found = -1;
            auto lookEnd = [&] {
                FindSegmentByEnd(segmentPlane, chain.back().X, chain.back().Y, 10, number, end, '0', sourceAtEnd,
                                 &found);
                return found >= 0;
            };
            auto lookStart = [&] {
                FindSegmentByEnd(segmentPlane, chain.front().X, chain.front().Y, 10, number, end, '0', sourceAtStart,
                                 &found);
                return found >= 0;
            };
            bool growEnd;
            // Growth stays at the end where the last piece was added and turns to the other end
            // only when nothing fits there. When neither end finds a piece within 10 units, the
            // chain stays open and is dropped below.
            if (!atStart) {
                growEnd = lookEnd();
                if (!growEnd && !lookStart()) break;
            } else {
                growEnd = !lookStart();
                if (growEnd && !lookEnd()) break;
            }
            auto* next = static_cast<TVObj*>(segmentPlane->At(found));
            next->Deleted = 1;
            const std::vector<TPnt> pts = pointsOf(next);
            if (growEnd) {
                // The joint now occurs twice in the chain; RemoveRepeatedPoints later merges the
                // two when they are within 1e-4.
                chain.insert(chain.end(), pts.begin(), pts.end());
                sourceAtEnd = next->LinkNumber;
                atStart = false;
            } else {
                chain.insert(chain.begin(), pts.begin(), pts.end());
                sourceAtStart = next->LinkNumber;
                atStart = true;
            }
            // Closure is tested after each join, with less than 2 units allowed per axis; the
            // remaining gap is closed exactly further down.
            if (std::fabs(chain.back().X - chain.front().X) < 2.0 && std::fabs(chain.back().Y - chain.front().Y) < 2.0) {
                closed = true;
                break;
            }
        }
        if (!closed) continue;
        std::vector<TPnt> contour(chain.begin(), chain.end());
        RemoveRepeatedPoints(contour);
        if (contour.size() < 3) continue;
        // The outline returns exactly to its start.
        const TPnt& f = contour.front();
        TPnt& l = contour.back();
        if (std::fabs(l.X - f.X) < 1e-4 && std::fabs(l.Y - f.Y) < 1e-4)
            l = f;
        else
            contour.push_back(f);
        // Cross products of neighbouring vertices sum to twice the signed area, and the absolute
        // value makes the direction irrelevant. An outline of 8 x 5 has area 40 and is dropped; 8
        // x 6 gives a sum of 96, area 48, and is kept.
        double sum = 0;
        for (size_t k = 0; k + 1 < contour.size(); ++k)
            sum += contour[k].X * contour[k + 1].Y - contour[k + 1].X * contour[k].Y;
        if (std::fabs(sum) / 2 > 40.0) contours.push_back(std::move(contour));
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// One pass

bool OverlayContours(TPlane* plane, int* budget) {
    auto segments = std::make_unique<TPlane>();
    segments->Name = Cp1251("Сегменты");
    segments->Code = "9S000000";
    if (plane == nullptr || plane->Count == 0) return false;

    int next = 1;
    // Deleted objects count too, so a new outline never takes a number still present on the plane.
    for (int i = 0; i < plane->Count; ++i)
        if (auto* o = dynamic_cast<TVObj*>(plane->At(i))) next = std::max(next, o->Number + 1);
    const std::string fontName = Cp1251("Оверлеи");

    bool result = false;
    // Count is read anew each round, so outlines inserted during the pass extend the loop.
    for (int n = 0; n < plane->Count - 1; ++n) {
        auto* x = dynamic_cast<TVObj*>(plane->At(n));
        if (x == nullptr || x->Deleted || x->Count == 0) continue;
        const std::vector<double> xp = PointsOf(x);
        if (!IsContour(x, xp)) continue;
        const int count = plane->Count;
        for (int i = n + 1; i < count; ++i) {
            auto* y = dynamic_cast<TVObj*>(plane->At(i));
            if (y == nullptr || y->Deleted || y->Count == 0 || y->Number == x->Number) continue;
            // The extent is copied and grown by 1 unit on each side, so contours that merely touch
            // still pass this cheap test, made before the points are fetched.
            TRectD grown = y->Extent;
            grown.x1 -= 1;
            grown.y1 -= 1;
            grown.x2 += 1;
            grown.y2 += 1;
            if (!grown.Intersects(x->Extent) && !x->Extent.Intersects(grown)) continue;
            // A separate copy for each pair, because IntersectContours may reverse it; the object
            // itself keeps its order.
            std::vector<double> yp = PointsOf(y);
            if (!IsContour(y, yp)) continue;

            segments->Clear();
            if (IntersectContours(x->Number, xp.data(), int(xp.size()), y->Number, yp.data(), int(yp.size()),
                                  segments.get()) < 0 ||
                segments->Count == 0)
                continue;
            std::vector<std::vector<TPnt>> contours;
            AssembleContours(segments.get(), contours);
            segments->Clear();
            // Without a usable outline both contours stay as they are and the next partner is
            // tried.
            if (contours.empty()) continue;
            // The budget counts merges, and a null pointer means no limit. It is checked only once
            // a merge is ready, so -1 tells the caller that work was left over: with a budget of
            // 1, the second merge found sets it and ends the pass.
            if (budget) {
                if (*budget <= 0) {
                    *budget = -1;
                    return result;
                }
                --*budget;
            }
            for (const std::vector<TPnt>& c : contours) {
                std::vector<double> flat;
                flat.reserve(c.size() * 2);
                for (const TPnt& p : c) {
                    flat.push_back(p.X);
                    flat.push_back(p.Y);
                }
                auto* o = new TVObj;
                o->Number = next++;
                o->Kind = kKindArea;
                o->Code = "95300000";
                o->FontName = fontName;
                o->SetSignStyle(7, 30, 2, 2);
                o->Visible = 1;
                o->SetPoints(int(c.size()), flat.data());
                SetObjBoundsFromPoints(flat.data(), int(flat.size()), o);
                plane->Insert(o, -1);
            }
            // The sources are only flagged, not removed, so the positions n and i stay valid.
            x->Deleted = 1;
            y->Deleted = 1;
            result = true;
            // x is used up, so it merges with at most one partner per pass.
            break;
        }
    }
    plane->RecalcBounds();
    return result;
}

#include "editengine/offsetline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "editengine/polyline.h"
#include "editengine/tcorner.h"

namespace {

TPnt At(const double* pts, int i) {
    return TPnt(pts[i], pts[i + 1]);
}

// The first earlier segment (ending at i = 2, 4, ... < count - 2) that the new segment from
// the last kept point to the pending point properly crosses; -1 when there is none.
int ScanFirstCrossing(const double* pts, int count, TPnt* x) {
    const TPnt a = At(pts, count - 2), b = At(pts, count);
    // A segment of zero length crosses nothing properly (a repeated point after a very
    // sharp corner).
    if (a == b) return -1;
    for (int i = 2; i < count - 2; i += 2) {
        if (SegmentIntersection(a, b, At(pts, i - 2), At(pts, i), x) == 1) return i;
    }
    return -1;
}

// Cuts the loop between X and the pending point: X replaces the point at i, the pending
// point follows it.
void CutOpen(double* pts, int* count, int i, const TPnt& x) {
    pts[i + 2] = pts[*count];
    pts[i + 3] = pts[*count + 1];
    pts[i] = x.X;
    pts[i + 1] = x.Y;
    *count = i + 2;
}

// The side becomes X, the points from i up to `last` (index of x), and X again unless
// closeWithX is false.
void BecomeLoop(double* pts, int* count, int i, int last, const TPnt& x, bool closeWithX) {
    std::vector<double> loop;
    loop.reserve(last - i + 6);
    loop.push_back(x.X), loop.push_back(x.Y);
    loop.insert(loop.end(), pts + i, pts + last + 2);
    if (closeWithX) loop.push_back(x.X), loop.push_back(x.Y);
    std::copy(loop.begin(), loop.end(), pts);
    *count = int(loop.size());
}

// The new segment from the last kept point A to the pending point closes the side's ring
// at X, on the segment ending at i. Where the part of it from A to X also crosses later
// segments, the side's last turn made a loop of its own before the ring closes: the
// first such segment (ending at j, crossed at Y) cuts it, and the ring runs X, the
// points from i up to the start of segment j, Y, X.
void CloseAtCrossing(double* pts, int* count, int i, const TPnt& x) {
    const TPnt a = At(pts, *count - 2);
    for (int j = i + 2; j < *count - 2; j += 2) {
        TPnt y;
        if (SegmentIntersection(a, x, At(pts, j - 2), At(pts, j), &y) != 1) continue;
        BecomeLoop(pts, count, i, j - 2, x, false);
        pts[*count] = y.X, pts[*count + 1] = y.Y;
        pts[*count + 2] = x.X, pts[*count + 3] = x.Y;
        *count += 4;
        return;
    }
    BecomeLoop(pts, count, i, *count - 2, x, true);
}

bool ApplyLeft(const TRectD& rect, double* pts, int* count, int i, const TPnt& x, bool final, bool closed) {
    if (!closed) {
        CutOpen(pts, count, i, x);
        return false;
    }
    TRectD loopRect(x.X, x.Y, x.X, x.Y);
    for (int k = i; k < *count; k += 2) {
        loopRect.x1 = std::min(loopRect.x1, pts[k]);
        loopRect.y1 = std::min(loopRect.y1, pts[k + 1]);
        loopRect.x2 = std::max(loopRect.x2, pts[k]);
        loopRect.y2 = std::max(loopRect.y2, pts[k + 1]);
    }
    // A loop that holds the whole source contour is the offset contour itself.
    if (rect.IsInside(loopRect) || (final && (i == 2 || i == 4))) {
        CloseAtCrossing(pts, count, i, x);
        return true;
    }
    if (final) {
        CutOpen(pts, count, i, x);
        *count += 2;
        return true;
    }
    CutOpen(pts, count, i, x);
    return false;
}

bool ApplyRight(double* pts, int* count, int i, const TPnt& x, bool final, bool closed) {
    if (final && (i == 2 || i == 4)) {
        BecomeLoop(pts, count, i, *count - 2, x, closed);
        return true;
    }
    if (closed && i < *count - i - 10) {
        BecomeLoop(pts, count, i, *count - 4, x, true);
        return true;
    }
    CutOpen(pts, count, i, x);
    return false;
}

// Earlier segments of one offset side in a grid of cells a few sides wide, so that a new
// segment is tested only against the segments near it. Only the cells the offsets pass
// hold anything, so they live in a hash table keyed by the cell's column and row. Every
// kept segment is filed under the cells along it with its current points; a cell may
// also still hold an index that a cut removed and a later segment took over, or a
// segment from before a cut shortened it. Every candidate is tested exactly on the
// current points and the smallest crossing index wins, so the crossing found is the one
// the plain scan finds.
class SegmentGrid {
public:
    // Cells of the given size from the corner (x0, y0); `points` is the expected number of
    // segments, which sizes the table.
    SegmentGrid(double cell, double x0, double y0, double x1, double y1, int points)
        : inv_(1.0 / cell), ox_(x0), oy_(y0) {
        // The crossing test rejects only segments whose boxes are apart; a shortened
        // segment ends at a computed crossing, which may lie a rounding error outside
        // its old box: a little slack keeps it in the cells it was filed under.
        slack_ = 1e-9 * (1.0 + std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)}));
        loX_ = ox_ + slack_, loY_ = oy_ + slack_, hiX_ = ox_ - slack_, hiY_ = oy_ - slack_;
        int bits = 10;
        while (bits < 30 && (size_t(1) << bits) < size_t(std::max(points, 1)) * 2) ++bits;
        Resize(bits);
        pool_.reserve(size_t(std::max(points, 1)) * 3);
    }

    // The first earlier segment (ending at i = 2, 4, ... < count - 2) that the segment from
    // points[count - 2] to points[count] properly crosses; -1 when there is none.
    int FirstCrossing(const double* pts, int count) {
        if (count - 2 <= 2) return -1;
        // Every kept segment is filed: usually each was filed right after its own query.
        while (indexedUpTo_ + 2 <= count - 2) {
            indexedUpTo_ += 2;
            Insert(pts, indexedUpTo_);
        }
        const TPnt a = At(pts, count - 2), b = At(pts, count);
        if (a == b) return -1;
        const double minX = std::min(a.X, b.X), maxX = std::max(a.X, b.X);
        const double minY = std::min(a.Y, b.Y), maxY = std::max(a.Y, b.Y);
        int best = count - 2;  // no crossing yet: every candidate below it counts
        // The box test is the first step of SegmentIntersection, which answers 0 for boxes
        // apart; only the others need the call.
        auto test = [&](int i) {
            if (i >= best) return;
            const double* c = pts + i - 2;
            if ((c[0] < minX && c[2] < minX) || (c[0] > maxX && c[2] > maxX) ||
                (c[1] < minY && c[3] < minY) || (c[1] > maxY && c[3] > maxY))
                return;
            TPnt x;
            if (SegmentIntersection(a, b, TPnt(c[0], c[1]), TPnt(c[2], c[3]), &x) == 1) {
                best = i;
                x_ = x;
            }
        };
        // A crossing point lies on the new segment, so only the cells along it can hold
        // the earlier segment that makes it. A segment along very many cells is cheaper to
        // test against everything.
        visited_.clear();
        const bool covered =
            ForCellsAlong(a.X, a.Y, b.X, b.Y, std::max(64.0, count / 4.0), [&](uint32_t key) {
                const size_t slot = FindSlot(key);
                visited_.push_back({key, slot});
                if (cells_[slot].key != key) return;
                for (int32_t e = cells_[slot].head; e != 0; e = pool_[size_t(e - 1)].next)
                    test(pool_[size_t(e - 1)].segment);
            });
        if (!covered) return ScanFirstCrossing(pts, count, &x_);
        for (int i : big_) test(i);
        if (best < count - 2) return best;
        // Without a crossing the new segment is kept (the caller takes the pending point):
        // it is filed now, under the cells just visited, which are the ones Insert finds.
        FileVisited(count);
        indexedUpTo_ = count;
        return -1;
    }
    // After an open cut at i the segments beyond i are gone, and the one ending at i now
    // ends at the crossing point: it is filed again, since a computed crossing of nearly
    // parallel segments may stray from the segment by more than the cells' slack.
    void Truncate(int i) { indexedUpTo_ = std::min(indexedUpTo_, i - 2); }
    const TPnt& Crossing() const { return x_; }

private:
    struct Entry {
        int32_t segment;
        int32_t next;  // the pool index + 1 of the cell's previous entry; 0 none
    };
    struct Visit {
        uint32_t key;
        size_t slot;
    };
    static constexpr uint32_t kEmpty = ~uint32_t(0);
    // A column and a row pack into one 32-bit key (never the empty one); the cell size
    // keeps the area within this many cells a side.
    static constexpr double kMaxCell = 65534.0;

    static uint32_t Key(int32_t cx, int32_t cy) { return (uint32_t(cx) << 16) | uint32_t(cy); }
    size_t Slot(uint32_t key) const { return size_t((key * 0x9E3779B1u) >> (32 - bits_)); }
    // The slot that holds the key, or the empty slot where the search for it ends.
    size_t FindSlot(uint32_t key) const {
        size_t s = Slot(key);
        while (cells_[s].key != key && cells_[s].key != kEmpty) s = (s + 1) & mask_;
        return s;
    }
    // Files segment i under the cells of the last query. Two absent keys may have ended
    // their search at the same empty slot: the second one searches again.
    void FileVisited(int i) {
        if (2 * (used_ + visited_.size()) > cells_.size()) {
            for (const Visit& v : visited_) Prepend(v.key, i);  // may grow the table
            return;
        }
        for (const Visit& v : visited_) {
            if (cells_[v.slot].key == kEmpty) {
                cells_[v.slot].key = v.key;
                cells_[v.slot].head = 0;
                ++used_;
            }
            if (cells_[v.slot].key == v.key)
                PrependAt(cells_[v.slot].head, i);
            else
                Prepend(v.key, i);
        }
    }
    int32_t& HeadFor(uint32_t key) {
        for (size_t s = Slot(key);; s = (s + 1) & mask_) {
            if (cells_[s].key == key) return cells_[s].head;
            if (cells_[s].key == kEmpty) {
                if (2 * (used_ + 1) > cells_.size()) {
                    Resize(bits_ + 1);
                    return HeadFor(key);
                }
                ++used_;
                cells_[s].key = key;
                cells_[s].head = 0;
                return cells_[s].head;
            }
        }
    }
    void Resize(int bits) {
        std::vector<Cell> old;
        old.swap(cells_);
        bits_ = bits;
        mask_ = (size_t(1) << bits) - 1;
        cells_.assign(size_t(1) << bits, Cell{kEmpty, 0});
        for (const Cell& c : old) {
            if (c.key == kEmpty) continue;
            size_t s = Slot(c.key);
            while (cells_[s].key != kEmpty) s = (s + 1) & mask_;
            cells_[s] = c;
        }
    }

    // False for coordinates that are not numbers (or infinities of both signs). Cells beyond
    // the grid's corner or astronomically far are clamped; the mapping stays monotonic, so
    // boxes that meet keep meeting cells.
    bool Range(double x1, double y1, double x2, double y2, int32_t* cx0, int32_t* cy0, int32_t* cx1,
               int32_t* cy1) const {
        if (std::isnan(x1 + y1 + x2 + y2)) return false;
        // Truncation is the floor for the values left after the clamp. A cell size that
        // underflows to zero makes 0 * inf, not a number: that coordinate is at the corner,
        // cell 0 (the comparison is false for it).
        auto cell = [](double v) { return v > 0.0 ? int32_t(std::min(v, kMaxCell)) : 0; };
        *cx0 = cell((x1 - loX_) * inv_);
        *cy0 = cell((y1 - loY_) * inv_);
        *cx1 = cell((x2 - hiX_) * inv_);
        *cy1 = cell((y2 - hiY_) * inv_);
        return true;
    }
    // Entries at or above i are left from before a cut and stale: dropping them from the
    // big list's back keeps it increasing and free of repeats.
    static void Append(std::vector<int>& list, int i) {
        while (!list.empty() && list.back() >= i) list.pop_back();
        list.push_back(i);
    }
    // The same for a cell's list, whose latest entries come first.
    void Prepend(uint32_t key, int i) { PrependAt(HeadFor(key), i); }
    void PrependAt(int32_t& head, int i) {
        while (head != 0 && pool_[size_t(head - 1)].segment >= i) head = pool_[size_t(head - 1)].next;
        pool_.push_back({i, head});
        head = int32_t(pool_.size());
    }
    void Insert(const double* pts, int i) {
        if (pts[i - 2] == pts[i] && pts[i - 1] == pts[i + 1]) return;  // never crossed properly
        if (!ForCellsAlong(pts[i - 2], pts[i - 1], pts[i], pts[i + 1], 4096.0,
                           [&](uint32_t key) { Prepend(key, i); }))
            Append(big_, i);
    }
    // Calls fn with the key of every cell that a point of the segment (x0, y0)-(x1, y1),
    // or one within the crossing test's tolerance of it, may fall into: the cells of its
    // box for a short segment, else column by column the cells of the part of the
    // segment over that column, widened by the slack. False, with nothing called, for
    // coordinates that are not numbers or when more than `most` cells would be called.
    template <class Fn>
    bool ForCellsAlong(double x0, double y0, double x1, double y1, double most, Fn&& fn) const {
        if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
        int32_t cx0, cy0, cx1, cy1;
        if (!Range(x0, std::min(y0, y1), x1, std::max(y0, y1), &cx0, &cy0, &cx1, &cy1)) return false;
        const double cells = double(cx1 - cx0 + 1) * double(cy1 - cy0 + 1);
        auto box = [&] {
            if (cells > most) return false;
            for (int32_t cx = cx0; cx <= cx1; ++cx)
                for (int32_t cy = cy0; cy <= cy1; ++cy) fn(Key(cx, cy));
            return true;
        };
        if (cells <= 16.0) return box();
        const double slope = cx0 == cx1 ? 0.0 : (y1 - y0) / (x1 - x0);
        // A long slanting segment: its part over one column spans only a few rows.
        const double strip = double(cx1 - cx0 + 1) * (std::fabs(slope) + 3.0);
        if (!(strip < cells)) return box();
        if (strip > most) return false;
        const double cell = 1.0 / inv_;
        const double margin = slack_ + 1e-6 * cell;
        const double pad = margin * (1.0 + std::fabs(slope));
        for (int32_t cx = cx0; cx <= cx1; ++cx) {
            const double xa = std::max(x0, ox_ + cx * cell - margin);
            const double xb = std::min(x1, ox_ + (cx + 1) * cell + margin);
            const double ya = xa <= x0 ? y0 : xa >= x1 ? y1 : y0 + (xa - x0) * slope;
            const double yb = xb >= x1 ? y1 : xb <= x0 ? y0 : y0 + (xb - x0) * slope;
            int32_t rx0, ry0, rx1, ry1;
            if (!Range(xa, std::min(ya, yb) - pad, xb, std::max(ya, yb) + pad, &rx0, &ry0, &rx1, &ry1))
                return false;
            for (int32_t cy = std::max(ry0, cy0); cy <= std::min(ry1, cy1); ++cy) fn(Key(cx, cy));
        }
        return true;
    }

    double inv_, ox_, oy_, slack_ = 0.0;
    double loX_ = 0.0, loY_ = 0.0, hiX_ = 0.0, hiY_ = 0.0;  // the corner moved by the slack
    int bits_ = 0;
    size_t mask_ = 0, used_ = 0;
    struct Cell {
        uint32_t key;
        int32_t head;  // the pool index + 1 of the cell's latest entry; 0 none
    };
    std::vector<Cell> cells_;  // open addressing: a key's search ends at an empty slot
    int indexedUpTo_ = 0;
    std::vector<Entry> pool_;
    std::vector<int> big_;        // segments over too many cells, tested every time
    std::vector<Visit> visited_;  // the cells of the last query
    TPnt x_;
};

// The inner side of a corner (0 left, 1 right) whose mitre point at distance d lies
// beyond the end of one of its sides, with the ends of the two sides' offsets at the
// vertex; -1 for any other corner. The mitre point's foot on either side lies
// d / tan(half the inner angle) from the vertex.
int ShortSideInnerEnds(const TCorner& c, double d, TPnt* from, TPnt* to) {
    const double ax = c.x1 - c.x0, ay = c.y1 - c.y0, bx = c.x2 - c.x1, by = c.y2 - c.y1;
    const double a = std::hypot(ax, ay), b = std::hypot(bx, by);
    if (a == 0.0 || b == 0.0) return -1;
    const double cross = ax * by - ay * bx, dot = ax * bx + ay * by;
    if (cross == 0.0) return -1;
    // Corners so sharp that BisectorPair writes no points keep their own rule (its test,
    // worked out the same way).
    const double c2 = std::hypot(c.x0 - c.x2, c.y0 - c.y2);
    const double h = (1.0 - (b * b + a * a - c2 * c2) / (2.0 * a * b)) * 0.5;
    if (std::sqrt(h > 0.0 ? h : 0.0) < 0.1) return -1;
    // The turn's angle is the inner angle's supplement: tan(half the inner angle) is
    // (1 + cos turn) / sin turn.
    const double sinTurn = std::fabs(cross) / (a * b), cosTurn = dot / (a * b);
    const double foot = d * sinTurn / (1.0 + cosTurn);
    if (!(foot > std::min(a, b))) return -1;
    // The inner side is where the line turns: the left one for a turn to the left.
    const double s = cross > 0.0 ? d : -d;
    *from = TPnt(c.x1 - s * ay / a, c.y1 + s * ax / a);
    *to = TPnt(c.x1 - s * by / b, c.y1 + s * bx / b);
    return cross > 0.0 ? 0 : 1;
}

// The grid's cell size in average sides of the source line.
constexpr double kCellSides = 2.5;

struct Side {
    std::unique_ptr<double[]> pts;  // written before it is read
    int count = 0;
    bool finished = false;
};

}  // namespace

bool CutOffsetLoopLeft(const TRectD& rect, double* points, int* count, int room, int processed, int lastIndex,
                       bool closed) {
    if (*count < 2 || *count + 2 > room) return false;
    TPnt x;
    const int i = ScanFirstCrossing(points, *count, &x);
    if (i < 0) return false;
    return ApplyLeft(rect, points, count, i, x, processed == lastIndex + 1, closed);
}

bool CutOffsetLoopRight(double* points, int* count, int room, int processed, int lastIndex, bool closed) {
    if (*count < 2 || *count + 2 > room) return false;
    TPnt x;
    const int i = ScanFirstCrossing(points, *count, &x);
    if (i < 0) return false;
    return ApplyRight(points, count, i, x, processed == lastIndex + 1, closed);
}

void ThinSharpVertices(double* points, int* count) {
    if (*count < 6) return;
    int n = *count / 2;
    bool removed = true;
    while (removed && n >= 3) {
        removed = false;
        // One pass: a removed vertex's place is examined again with its new neighbours.
        int kept = 1;  // points[0 .. kept-1] are final for this pass
        TPnt cur = At(points, 2);
        for (int v = 2; v < n; ++v) {
            const TPnt next = At(points, 2 * v);
            const TPnt prev = At(points, 2 * (kept - 1));
            // A vertex whose sides do not turn back (their dot product is not positive)
            // has a cosine of at most 0 and stays; only the others need the lengths.
            const double dot = (prev.X - cur.X) * (next.X - cur.X) + (prev.Y - cur.Y) * (next.Y - cur.Y);
            if (!(dot <= 0.0) && VertexAngleCos(prev, cur, next) >= 0.4) {
                removed = true;
            } else {
                points[2 * kept] = cur.X;
                points[2 * kept + 1] = cur.Y;
                ++kept;
            }
            cur = next;
        }
        points[2 * kept] = cur.X;
        points[2 * kept + 1] = cur.Y;
        n = kept + 1;
    }
    *count = 2 * n;
}

int OffsetPolyline(const double* points, int lastIndex, double d, double* left, double* right, int* leftCount,
                   int* rightCount, int room, int gridFrom) {
    // The side test of the perpendicular pair ignores the sign of d: exchange the sides here.
    if (d < 0.0)
        return OffsetPolyline(points, lastIndex, -d, right, left, rightCount, leftCount, room, gridFrom);
    const int n = lastIndex + 1;
    if (n < 4) return -1;
    const int last = n - 2;
    const bool closed =
        std::fabs(points[0] - points[last]) < 1e-12 && std::fabs(points[1] - points[last + 1]) < 1e-12;
    TRectD rect(0.0, 0.0, 0.0, 0.0);
    if (closed) PointsBounds(rect, points, n);

    // Each side takes at most two points per vertex, the closing corner and a copy of its
    // first point, plus the pending point of the loop cut.
    Side sides[2];
    for (Side& s : sides) s.pts.reset(new double[2 * size_t(n) + 16]);
    std::vector<SegmentGrid> grids;
    if (n / 2 >= gridFrom) {
        double length = 0.0;
        for (int k = 2; k <= last; k += 2) {
            const double dx = points[k] - points[k - 2], dy = points[k + 1] - points[k - 1];
            length += std::sqrt(dx * dx + dy * dy);
        }
        TRectD box;
        PointsBounds(box, points, n);
        const double reach = 2.0 * d;
        const double extent = std::max(box.x2 - box.x1, box.y2 - box.y1) + 2 * reach;
        // Cells of a few average sides hold a few sides of every pass of the offset, and
        // a side's box spans a few of them. Never so small that the area needs more cells
        // a side than a key holds.
        const double cell = std::max({kCellSides * length / (n / 2), extent / 60000.0, 1e-6});
        grids.reserve(2);
        for (int k = 0; k < 2; ++k)
            grids.emplace_back(cell, box.x1 - reach, box.y1 - reach, box.x2 + reach, box.y2 + reach, n / 2);
    }

    // Writes the side's pending point and runs its loop cut.
    auto add = [&](int which, const TPnt& p, int processed, int minCount) {
        Side& s = sides[which];
        if (s.finished) return;
        s.pts[s.count] = p.X;
        s.pts[s.count + 1] = p.Y;
        if (s.count >= minCount) {
            TPnt x;
            int i;
            if (grids.empty()) {
                i = ScanFirstCrossing(s.pts.get(), s.count, &x);
            } else {
                i = grids[which].FirstCrossing(s.pts.get(), s.count);
                x = grids[which].Crossing();
            }
            if (i >= 0) {
                const bool final = processed == lastIndex + 1;
                s.finished = which == 0 ? ApplyLeft(rect, s.pts.get(), &s.count, i, x, final, closed)
                                        : ApplyRight(s.pts.get(), &s.count, i, x, final, closed);
                if (s.finished) return;
                if (!grids.empty()) grids[which].Truncate(i);
            }
        }
        s.count += 2;
    };

    int flag = 1;
    TPnt l, r;
    TCorner(points[0], points[1], points[0], points[1], points[2], points[3]).OffsetPair(d, &flag, &l, &r);
    sides[0].pts[0] = l.X, sides[0].pts[1] = l.Y, sides[0].count = 2;
    sides[1].pts[0] = r.X, sides[1].pts[1] = r.Y, sides[1].count = 2;

    // One vertex's points on both sides. On the inner side of a corner whose mitre point
    // lies farther along than a side is long, the mitre point would stand nearer than d
    // to the sides beyond that one: the ends of the two sides' offsets go in instead, and
    // the loop cut finds where the offset really turns.
    auto addCorner = [&](const TCorner& corner, int processed, int minCount) {
        // A very sharp corner leaves l and r at the previous vertex's points.
        if (corner.BisectorPair(d, &l, &r) == 0) {
            corner.OffsetPair(d, &flag, &l, &r);
        } else {
            TPnt from, to;
            const int inner = ShortSideInnerEnds(corner, d, &from, &to);
            if (inner >= 0) {
                add(inner, from, processed, minCount);
                add(inner, to, processed, minCount);
                add(1 - inner, inner == 0 ? r : l, processed, minCount);
                return;
            }
        }
        add(0, l, processed, minCount);
        add(1, r, processed, minCount);
    };
    for (int k = 2; k < last; k += 2)
        addCorner(
            TCorner(points[k - 2], points[k - 1], points[k], points[k + 1], points[k + 2], points[k + 3]), k,
            4);

    TCorner(points[last - 2], points[last - 1], points[last], points[last + 1], points[last],
            points[last + 1])
        .OffsetPair(d, &flag, &l, &r);
    add(0, l, n, 8);
    add(1, r, n, 8);

    if (closed && !sides[0].finished) {
        addCorner(
            TCorner(points[last - 2], points[last - 1], points[last], points[last + 1], points[2], points[3]),
            n, 8);
        const Side& ls = sides[0];
        if (std::fabs(ls.pts[ls.count - 2] - ls.pts[0]) >= 1e-12 ||
            std::fabs(ls.pts[ls.count - 1] - ls.pts[1]) >= 1e-12) {
            for (int which = 0; which < 2; ++which) {
                const Side& s = sides[which];
                add(which, TPnt(s.pts[0], s.pts[1]), n, 0);
            }
        }
    }

    for (Side& s : sides) ThinSharpVertices(s.pts.get(), &s.count);
    if (sides[0].count > room || sides[1].count > room) return -1;
    std::copy(sides[0].pts.get(), sides[0].pts.get() + sides[0].count, left);
    std::copy(sides[1].pts.get(), sides[1].pts.get() + sides[1].count, right);
    *leftCount = sides[0].count;
    *rightCount = sides[1].count;
    return 1;
}

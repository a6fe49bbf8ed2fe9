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

bool ApplyLeft(const TRectD& rect, double* pts, int* count, int i, const TPnt& x, bool final, bool closed) {
    if (!closed) {
        CutOpen(pts, count, i, x);
        return false;
    }
    TRectD loopRect(x.X, x.Y, x.X, x.Y);
    for (int k = i; k < *count; k += 2) loopRect.Unite(TRectD(pts[k], pts[k + 1], pts[k], pts[k + 1]));
    // A loop that holds the whole source contour is the offset contour itself.
    if (rect.IsInside(loopRect) || (final && (i == 2 || i == 4))) {
        BecomeLoop(pts, count, i, *count - 2, x, true);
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

// Earlier segments of one offset side in a uniform grid, so that a new segment is tested
// only against the segments near it. A cell may still hold a segment that a cut shortened
// (it only shrank) or removed; every candidate is tested exactly on the current points,
// in index order, so the crossing found is the one the plain scan finds.
//
// A cell's segments are a list through one pool, the latest first; the cells' heads are
// one array allocated zeroed, whose pages the system provides only where the offsets
// pass, so cells a few segments wide cost little even when there are a million of them.
class SegmentGrid {
public:
    // Cells of the given size over the rectangle (x1, y1)-(x2, y2) where the offsets lie;
    // anything beyond it falls into the border cells, which keeps every pair of segments
    // whose cells meet in a shared cell.
    SegmentGrid(double cell, double x1, double y1, double x2, double y2) : cell_(cell) {
        // Larger cells where the rectangle would need too many.
        for (int k = 0; k < 64; ++k) {
            int64_t cx0, cy0, cx1, cy1;
            if (!Range(x1, y1, x2, y2, &cx0, &cy0, &cx1, &cy1)) break;
            if (double(cx1 - cx0 + 1) * double(cy1 - cy0 + 1) <= double(kMaxCells)) {
                ox_ = cx0, oy_ = cy0;
                nx_ = cx1 - cx0 + 1;
                ny_ = cy1 - cy0 + 1;
                break;
            }
            cell_ *= 2.0;
        }
        head_.reset(static_cast<int32_t*>(std::calloc(size_t(nx_ * ny_), sizeof(int32_t))));
        if (!head_) throw std::bad_alloc();
    }

    int FirstCrossing(const double* pts, int count) {
        if (count - 2 <= 2) return -1;
        while (indexedUpTo_ + 2 < count - 2) {
            indexedUpTo_ += 2;
            Insert(pts, indexedUpTo_);
        }
        const TPnt a = At(pts, count - 2), b = At(pts, count);
        if (a == b) return -1;
        int64_t cx0, cy0, cx1, cy1;
        // A segment over very many cells is cheaper to test against everything.
        if (!Range(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y), &cx0, &cy0,
                   &cx1, &cy1) ||
            double(cx1 - cx0 + 1) * double(cy1 - cy0 + 1) > std::max(64.0, count / 2.0))
            return ScanFirstCrossing(pts, count, &x_);
        candidates_.clear();
        for (int i : big_) {
            if (i >= count - 2) break;
            candidates_.push_back(i);
        }
        int64_t lx0, ly0, lx1, ly1;
        Local(cx0, cy0, cx1, cy1, &lx0, &ly0, &lx1, &ly1);
        for (int64_t cx = lx0; cx <= lx1; ++cx) {
            for (int64_t cy = ly0; cy <= ly1; ++cy) {
                // Latest first: entries from count - 2 on (left from before a cut) lead.
                for (int32_t e = head_[cy * nx_ + cx]; e != 0; e = pool_[size_t(e - 1)].next) {
                    const int i = pool_[size_t(e - 1)].segment;
                    if (i < count - 2) candidates_.push_back(i);
                }
            }
        }
        // One cell's list is decreasing and free of repeats already.
        if (!big_.empty() || lx0 != lx1 || ly0 != ly1) {
            std::sort(candidates_.begin(), candidates_.end());
            candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
        } else {
            std::reverse(candidates_.begin(), candidates_.end());
        }
        for (int i : candidates_) {
            if (SegmentIntersection(a, b, At(pts, i - 2), At(pts, i), &x_) == 1) return i;
        }
        return -1;
    }
    // After an open cut at i the segments beyond i are gone; the one ending at i shrank
    // within its old cells.
    void Truncate(int i) { indexedUpTo_ = std::min(indexedUpTo_, i); }
    const TPnt& Crossing() const { return x_; }

private:
    struct Entry {
        int32_t segment;
        int32_t next;  // the pool index + 1 of the cell's previous entry; 0 none
    };
    struct Free {
        void operator()(int32_t* p) const { std::free(p); }
    };

    // False for coordinates that no cell index can hold (not finite, or astronomically far).
    bool Range(double x1, double y1, double x2, double y2, int64_t* cx0, int64_t* cy0, int64_t* cx1,
               int64_t* cy1) const {
        // A little slack: the crossing test accepts parameters within 1e-12 beyond the ends.
        const double slack =
            1e-9 * (1.0 + std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)}));
        const double f[4] = {std::floor((x1 - slack) / cell_), std::floor((y1 - slack) / cell_),
                             std::floor((x2 + slack) / cell_), std::floor((y2 + slack) / cell_)};
        for (double v : f)
            if (!(std::fabs(v) < 1e15)) return false;
        *cx0 = int64_t(f[0]);
        *cy0 = int64_t(f[1]);
        *cx1 = int64_t(f[2]);
        *cy1 = int64_t(f[3]);
        return true;
    }
    // Entries at or above i are left from before a cut and stale: dropping them from the
    // big list's back keeps it increasing and free of repeats.
    static void Append(std::vector<int>& list, int i) {
        while (!list.empty() && list.back() >= i) list.pop_back();
        list.push_back(i);
    }
    // The same for a cell's list, whose latest entries come first.
    void Prepend(int64_t cell, int i) {
        int32_t& head = head_[cell];
        while (head != 0 && pool_[size_t(head - 1)].segment >= i) head = pool_[size_t(head - 1)].next;
        pool_.push_back({i, head});
        head = int32_t(pool_.size());
    }
    void Insert(const double* pts, int i) {
        if (pts[i - 2] == pts[i] && pts[i - 1] == pts[i + 1]) return;  // never crossed properly
        int64_t cx0, cy0, cx1, cy1;
        if (!Range(std::min(pts[i - 2], pts[i]), std::min(pts[i - 1], pts[i + 1]),
                   std::max(pts[i - 2], pts[i]), std::max(pts[i - 1], pts[i + 1]), &cx0, &cy0, &cx1, &cy1) ||
            double(cx1 - cx0 + 1) * double(cy1 - cy0 + 1) > 64.0) {
            Append(big_, i);
            return;
        }
        int64_t lx0, ly0, lx1, ly1;
        Local(cx0, cy0, cx1, cy1, &lx0, &ly0, &lx1, &ly1);
        for (int64_t cx = lx0; cx <= lx1; ++cx)
            for (int64_t cy = ly0; cy <= ly1; ++cy) Prepend(cy * nx_ + cx, i);
    }
    // Cell indices of the grid's store, clamped to its border.
    void Local(int64_t cx0, int64_t cy0, int64_t cx1, int64_t cy1, int64_t* lx0, int64_t* ly0, int64_t* lx1,
               int64_t* ly1) const {
        *lx0 = std::clamp<int64_t>(cx0 - ox_, 0, nx_ - 1);
        *lx1 = std::clamp<int64_t>(cx1 - ox_, 0, nx_ - 1);
        *ly0 = std::clamp<int64_t>(cy0 - oy_, 0, ny_ - 1);
        *ly1 = std::clamp<int64_t>(cy1 - oy_, 0, ny_ - 1);
    }

    static constexpr int64_t kMaxCells = int64_t(1) << 20;
    double cell_;
    int64_t ox_ = 0, oy_ = 0, nx_ = 1, ny_ = 1;
    int indexedUpTo_ = 0;
    std::unique_ptr<int32_t[], Free> head_;
    std::vector<Entry> pool_;
    std::vector<int> big_;  // segments over too many cells, tested every time
    std::vector<int> candidates_;
    TPnt x_;
};

struct Side {
    std::vector<double> pts;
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

    // Each side takes at most one point per vertex, the closing corner and a copy of its
    // first point, plus the pending point of the loop cut.
    Side sides[2];
    for (Side& s : sides) s.pts.assign(n + 16, 0.0);
    std::vector<SegmentGrid> grids;
    if (n / 2 >= gridFrom) {
        double length = 0.0;
        for (int k = 2; k <= last; k += 2)
            length += std::hypot(points[k] - points[k - 2], points[k + 1] - points[k - 1]);
        TRectD box;
        PointsBounds(box, points, n);
        const double area = (box.x2 - box.x1 + 2 * d) * (box.y2 - box.y1 + 2 * d);
        // A contour is a line through the area: cells as large as the area per vertex
        // hold dozens of segments of every pass. Smaller cells, of about two average
        // segments, but no more than 65536 of them over the area: the cells' heads then
        // stay in the processor's cache, and a long segment's rectangle spans few cells.
        const double cell = std::max({2.0 * length / (n / 2), std::sqrt(area / 65536.0), 1e-6});
        const double reach = 2.0 * d;
        grids.reserve(2);
        for (int k = 0; k < 2; ++k) grids.emplace_back(cell, box.x1 - reach, box.y1 - reach, box.x2 + reach, box.y2 + reach);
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
                i = ScanFirstCrossing(s.pts.data(), s.count, &x);
            } else {
                i = grids[which].FirstCrossing(s.pts.data(), s.count);
                x = grids[which].Crossing();
            }
            if (i >= 0) {
                const bool final = processed == lastIndex + 1;
                s.finished = which == 0 ? ApplyLeft(rect, s.pts.data(), &s.count, i, x, final, closed)
                                        : ApplyRight(s.pts.data(), &s.count, i, x, final, closed);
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

    for (int k = 2; k < last; k += 2) {
        const TCorner corner(points[k - 2], points[k - 1], points[k], points[k + 1], points[k + 2],
                             points[k + 3]);
        // A very sharp corner leaves l and r at the previous vertex's points.
        if (corner.BisectorPair(d, &l, &r) == 0) corner.OffsetPair(d, &flag, &l, &r);
        add(0, l, k, 4);
        add(1, r, k, 4);
    }

    TCorner(points[last - 2], points[last - 1], points[last], points[last + 1], points[last],
            points[last + 1])
        .OffsetPair(d, &flag, &l, &r);
    add(0, l, n, 8);
    add(1, r, n, 8);

    if (closed && !sides[0].finished) {
        const TCorner corner(points[last - 2], points[last - 1], points[last], points[last + 1], points[2],
                             points[3]);
        if (corner.BisectorPair(d, &l, &r) == 0) corner.OffsetPair(d, &flag, &l, &r);
        add(0, l, n, 8);
        add(1, r, n, 8);
        const Side& ls = sides[0];
        if (std::fabs(ls.pts[ls.count - 2] - ls.pts[0]) >= 1e-12 ||
            std::fabs(ls.pts[ls.count - 1] - ls.pts[1]) >= 1e-12) {
            for (int which = 0; which < 2; ++which) {
                const Side& s = sides[which];
                add(which, TPnt(s.pts[0], s.pts[1]), n, 0);
            }
        }
    }

    for (Side& s : sides) ThinSharpVertices(s.pts.data(), &s.count);
    if (sides[0].count > room || sides[1].count > room) return -1;
    std::copy(sides[0].pts.begin(), sides[0].pts.begin() + sides[0].count, left);
    std::copy(sides[1].pts.begin(), sides[1].pts.begin() + sides[1].count, right);
    *leftCount = sides[0].count;
    *rightCount = sides[1].count;
    return 1;
}

#include "route/roadnearest.h"

#include <algorithm>
#include <cmath>

#include "route/troadgraph.h"

namespace {

// A node's box spanning more cells than this on a side is offered to every query.
constexpr int32_t kWideCells = 8;
// Grid sides are bounded, so that a cell index always fits and the cell table stays small.
constexpr int32_t kMaxSide = 4096;

struct Box {
    double x1, y1, x2, y2;
};

// The node and the far ends of its candidate edges.
Box NodeBox(int32_t i, const TRoadNode* positions, std::span<const TSearchEdge> list, int32_t stored) {
    const TRoadNode& n = positions[i];
    Box b{n.x, n.y, n.x, n.y};
    for (const TSearchEdge& e : list) {
        if (e.to < 0 || e.to >= stored) continue;
        const TRoadNode& m = positions[e.to];
        b.x1 = std::min(b.x1, m.x), b.y1 = std::min(b.y1, m.y);
        b.x2 = std::max(b.x2, m.x), b.y2 = std::max(b.y2, m.y);
    }
    return b;
}

// The Chebyshev distance from (x, y) to the rectangle.
double GapTo(double x, double y, double x1, double y1, double x2, double y2) {
    const double gx = std::max({x1 - x, 0.0, x - x2});
    const double gy = std::max({y1 - y, 0.0, y - y2});
    return std::max(gx, gy);
}

}  // namespace

void TNearestGrid::Clear() {
    ready_ = false;
    std::vector<int32_t>().swap(first_);
    std::vector<int32_t>().swap(items_);
    std::vector<int32_t>().swap(wide_);
    nx_ = ny_ = 0;
    stored_ = 0;
    widest_ = 0.0;
}

bool TNearestGrid::Build(const TRoadNode* positions, const TSearchEdgeLists& lists, int32_t stored) {
    Clear();
    if (stored <= 0 || lists.size() < size_t(stored)) return false;
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    int32_t offered = 0;
    for (int32_t i = 0; i < stored; ++i) {
        if (lists[size_t(i)].empty()) continue;
        const Box b = NodeBox(i, positions, lists[size_t(i)], stored);
        // Distances to a position that is not finite never compare: the scan stays the
        // judge of such a copy.
        if (!std::isfinite(b.x1) || !std::isfinite(b.y1) || !std::isfinite(b.x2) || !std::isfinite(b.y2))
            return false;
        x1 = std::min(x1, b.x1), y1 = std::min(y1, b.y1);
        x2 = std::max(x2, b.x2), y2 = std::max(y2, b.y2);
        ++offered;
    }
    if (offered == 0) return false;
    // About two nodes a cell.
    const double w = x2 - x1, h = y2 - y1;
    const double area = std::max(w * h, 1e-300);
    double cell = std::sqrt(area / std::max(1.0, offered / 2.0));
    cell = std::max({cell, w / kMaxSide, h / kMaxSide, 1e-9 * (1.0 + std::fabs(x1) + std::fabs(y1) + w + h)});
    if (!(cell > 0.0) || !std::isfinite(cell)) return false;
    x0_ = x1, y0_ = y1, cell_ = cell, inv_ = 1.0 / cell;
    nx_ = std::clamp(int32_t(std::floor(w * inv_)) + 1, 1, kMaxSide);
    ny_ = std::clamp(int32_t(std::floor(h * inv_)) + 1, 1, kMaxSide);
    stored_ = stored;

    // A box is filed a little grown, so that rounding in the cell arithmetic never
    // leaves a node out of a cell its box reaches into.
    const double pad = cell * 1e-6;
    auto range = [&](const Box& b, int32_t r[4]) {
        auto at = [&](double v, double v0, int32_t n) {
            return std::clamp(int32_t(std::floor((v - v0) * inv_)), 0, n - 1);
        };
        r[0] = at(b.x1 - pad, x0_, nx_), r[1] = at(b.y1 - pad, y0_, ny_);
        r[2] = at(b.x2 + pad, x0_, nx_), r[3] = at(b.y2 + pad, y0_, ny_);
    };
    first_.assign(size_t(nx_) * size_t(ny_) + 1, 0);
    // Counted, then filed.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int32_t> fill;
        if (pass == 1) {
            for (size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
            items_.resize(size_t(first_.back()));
            fill.assign(first_.begin(), first_.end() - 1);
        }
        for (int32_t i = 0; i < stored; ++i) {
            if (lists[size_t(i)].empty()) continue;
            const Box b = NodeBox(i, positions, lists[size_t(i)], stored);
            int32_t r[4];
            range(b, r);
            if (r[2] - r[0] >= kWideCells || r[3] - r[1] >= kWideCells) {
                if (pass == 0) wide_.push_back(i);
                continue;
            }
            if (pass == 0) widest_ = std::max({widest_, b.x2 - b.x1, b.y2 - b.y1});
            for (int32_t cy = r[1]; cy <= r[3]; ++cy)
                for (int32_t cx = r[0]; cx <= r[2]; ++cx) {
                    const size_t c = size_t(cy) * size_t(nx_) + size_t(cx);
                    if (pass == 0)
                        ++first_[c + 1];
                    else
                        items_[size_t(fill[c]++)] = i;
                }
        }
    }
    ready_ = true;
    return true;
}

void TNearestGrid::Find(NearestCandidate& c, const TRoadNode* positions,
                        const TSearchEdgeLists& lists) const {
    auto offer = [&](int32_t i) {
        const TRoadNode& n = positions[i];
        c.OfferInAnyOrder(i, n.x, n.y, lists[size_t(i)], stored_, positions);
    };
    for (int32_t i : wide_) offer(i);
    if (!ready_ || !std::isfinite(c.x) || !std::isfinite(c.y)) {
        for (int32_t i = 0; i < stored_; ++i) offer(i);
        return;
    }
    const int32_t cx =
        std::clamp(int32_t(std::floor(std::clamp((c.x - x0_) * inv_, -1.0, double(nx_)))), 0, nx_ - 1);
    const int32_t cy =
        std::clamp(int32_t(std::floor(std::clamp((c.y - y0_) * inv_, -1.0, double(ny_)))), 0, ny_ - 1);
    auto offerCell = [&](int32_t x, int32_t y) {
        const size_t cell = size_t(y) * size_t(nx_) + size_t(x);
        for (int32_t k = first_[cell]; k < first_[cell + 1]; ++k) offer(items_[size_t(k)]);
    };
    for (int32_t r = 0;; ++r) {
        const int32_t ax = cx - r, bx = cx + r, ay = cy - r, by = cy + r;
        // The ring of cells r away, within the grid.
        for (int32_t x = std::max(ax, 0); x <= std::min(bx, nx_ - 1); ++x) {
            if (ay >= 0) offerCell(x, ay);
            if (by < ny_ && by != ay) offerCell(x, by);
        }
        for (int32_t y = std::max(ay + 1, 0); y <= std::min(by - 1, ny_ - 1); ++y) {
            if (ax >= 0) offerCell(ax, y);
            if (bx < nx_ && bx != ax) offerCell(bx, y);
        }
        // The cells not offered yet lie in up to four strips beside the square offered.
        const bool left = ax > 0, right = bx<nx_ - 1, below = ay> 0, above = by < ny_ - 1;
        if (!left && !right && !below && !above) return;
        const double gx1 = x0_, gy1 = y0_, gx2 = x0_ + nx_ * cell_, gy2 = y0_ + ny_ * cell_;
        double gap = INFINITY;
        if (left) gap = std::min(gap, GapTo(c.x, c.y, gx1, gy1, x0_ + ax * cell_, gy2));
        if (right) gap = std::min(gap, GapTo(c.x, c.y, x0_ + (bx + 1) * cell_, gy1, gx2, gy2));
        if (below) gap = std::min(gap, GapTo(c.x, c.y, gx1, gy1, gx2, y0_ + ay * cell_));
        if (above) gap = std::min(gap, GapTo(c.x, c.y, gx1, y0_ + (by + 1) * cell_, gx2, gy2));
        // A node filed only in those cells has its box at least `gap` away, and every
        // distance the scan would work out for it at least this much (the scan's own
        // margin for the rounding of the distance from the angle, for ends up to the
        // widest box farther).
        const double bound = gap * (1.0 - 1.6e-5) - 1.6e-5 * widest_ - 1e-9;
        if (bound > c.best) return;
    }
}

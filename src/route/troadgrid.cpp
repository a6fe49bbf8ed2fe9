/*
 * Hashes boxes into square cells so that nearby ids are found without comparing all boxes. Add and
 * Query turn a box into an inclusive cell range through the same CellRange, so boxes that meet
 * share a cell unless the stored one went to oversized_. Keys depend on cell_, which is why Reset
 * empties both stores whenever it sets the size.
 */
#include "route/troadgrid.h"

#include <algorithm>
#include <cmath>

namespace {
// Cell indices stay well inside 32 bits; boxes beyond are handled as oversized.
constexpr double kMaxCellIndex = 1.0e9;
// A box spanning more cells than this is kept in the oversized list.
constexpr int64_t kMaxAddCells = 256;
// A query spanning more cells than this falls back to a full scan.
constexpr int64_t kMaxQueryCells = 4096;
}  // namespace

void TRoadGrid::Reset(double cellSize) {
    cell_ = (std::isfinite(cellSize) && cellSize > 0.0) ? cellSize : 64.0;
    cells_.clear();
    oversized_.clear();
}

bool TRoadGrid::CellRange(double x1, double y1, double x2, double y2, int64_t range[4]) const {
    const double c[4] = {std::floor(std::min(x1, x2) / cell_), std::floor(std::min(y1, y2) / cell_),
                         std::floor(std::max(x1, x2) / cell_), std::floor(std::max(y1, y2) / cell_)};
    for (int i = 0; i < 4; ++i) {
        // The negated test also rejects NaN. The bound lets Key cut indices to 32 bits without
        // collisions and keeps the callers' cell-count products within int64_t.
        if (!(std::fabs(c[i]) <= kMaxCellIndex)) return false;
        range[i] = int64_t(c[i]);
    }
    return true;
}

void TRoadGrid::Add(int32_t id, double x1, double y1, double x2, double y2) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    int64_t r[4];
    // With 64-unit cells, a box from (0,0) to (960,960) covers 16 x 16 = 256 cells and is still
    // hashed; reaching (1024,1024) makes it 289, so it goes to oversized_.
    if (!CellRange(x1, y1, x2, y2, r) || (r[2] - r[0] + 1) * (r[3] - r[1] + 1) > kMaxAddCells) {
        oversized_.push_back(id);
        return;
    }
    for (int64_t cx = r[0]; cx <= r[2]; ++cx)
        for (int64_t cy = r[1]; cy <= r[3]; ++cy) cells_[Key(cx, cy)].push_back(id);
}

bool TRoadGrid::Query(double x1, double y1, double x2, double y2, std::vector<int32_t>& out) const {
    int64_t r[4];
    if (!CellRange(x1, y1, x2, y2, r) || (r[2] - r[0] + 1) * (r[3] - r[1] + 1) > kMaxQueryCells) return false;
    for (int64_t cx = r[0]; cx <= r[2]; ++cx) {
        for (int64_t cy = r[1]; cy <= r[3]; ++cy) {
            auto it = cells_.find(Key(cx, cy));
            if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }
    out.insert(out.end(), oversized_.begin(), oversized_.end());
    return true;
}

void SortUnique(std::vector<int32_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

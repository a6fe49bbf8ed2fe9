#pragma once
// A hashed uniform grid of ids keyed by boxes, for the build's searches.
//
// The grid only narrows a search: a query returns every id whose box meets the query
// box (and possibly more), and the caller still applies the exact test to each and
// keeps the first in index order, as a scan of everything would. Boxes that span too
// many cells are kept in a list every query returns; a query box that spans too many
// cells is refused, and the caller then scans everything.

#include <cstdint>
#include <unordered_map>
#include <vector>

class TRoadGrid {
public:
    explicit TRoadGrid(double cellSize = 64.0) { Reset(cellSize); }

    void Reset(double cellSize);
    // Boxes with a coordinate that is not finite are not kept: their distances and
    // comparisons never hold, so they are never a candidate.
    void Add(int32_t id, double x1, double y1, double x2, double y2);
    // Appends the candidate ids (unsorted, possibly repeated) and returns true, or
    // returns false when the caller must scan everything.
    bool Query(double x1, double y1, double x2, double y2, std::vector<int32_t>& out) const;

private:
    bool CellRange(double x1, double y1, double x2, double y2, int64_t range[4]) const;
    static uint64_t Key(int64_t cx, int64_t cy) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy); }

    double cell_ = 64.0;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> oversized_;
};

// Sorts candidate ids and drops repeats.
void SortUnique(std::vector<int32_t>& ids);

#pragma once
// The nearest node or segment of a search copy to a point, through a grid of cells over
// the copy's nodes, instead of a scan of every node: a search attaches its start and end
// this way without reading the whole copy.
//
// The grid gives the candidate the scan in node and edge order gives (only a strictly
// smaller distance replacing the one found), bit for bit: every node whose box (the node
// and the far ends of its candidate edges) could hold a nearer or equally near candidate
// is offered, and among equal distances the first in scan order wins.

#include <cstdint>
#include <vector>

#include "route/roadedgelists.h"

struct NearestCandidate;

class TNearestGrid {
public:
    // Files nodes [0, stored) with their lists; edges to nodes from stored on are no
    // candidates. The lists and positions must stay as they are while the grid serves.
    // False, with the grid empty, when it cannot serve (positions that are not finite,
    // no node with edges): the caller then scans.
    bool Build(const TRoadNode* positions, const TSearchEdgeLists& lists, int32_t stored);
    void Clear();
    bool Ready() const { return ready_; }
    // Offers c every node that may hold its nearest candidate; c then holds what a scan
    // of every node in order would give it.
    void Find(NearestCandidate& c, const TRoadNode* positions, const TSearchEdgeLists& lists) const;

private:
    bool ready_ = false;
    int32_t stored_ = 0;
    double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0, inv_ = 1.0;
    int32_t nx_ = 0, ny_ = 0;
    // Node ids per cell: cell c's are items_[first_[c] .. first_[c + 1]).
    std::vector<int32_t> first_, items_;
    // Nodes whose boxes span too many cells, offered to every query.
    std::vector<int32_t> wide_;
    // The largest side of the box of a node filed in cells.
    double widest_ = 0.0;
};

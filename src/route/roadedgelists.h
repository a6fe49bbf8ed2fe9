#pragma once
// The edge lists of many nodes held in one array: node i's edges are the slice
// [First(i), First(i) + Count(i)) of it, so a search walks contiguous memory and making
// the lists anew costs no allocation once the array has grown to its size.
//
// Lists are filled in node order, each appended right after the previous one. A list
// that grows later while it does not end the array is first moved to the end (its order
// kept); a search changes only the lists of its temporary nodes and the few nodes they
// attach to, so the array stays nearly as long as its edges.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "route/roadrecords.h"

template <class Edge>
class TEdgeLists {
public:
    // The number of lists.
    size_t size() const { return first_.size(); }
    std::span<const Edge> operator[](size_t i) const {
        return {edges_.data() + first_[i], size_t(count_[i])};
    }
    std::span<Edge> operator[](size_t i) { return {edges_.data() + first_[i], size_t(count_[i])}; }
    int64_t First(size_t i) const { return first_[i]; }
    int32_t Count(size_t i) const { return count_[i]; }
    // The edges of every list and the gaps moved lists left behind.
    size_t EdgeRoom() const { return edges_.size(); }

    // `lists` empty lists and room for `edges` edges; the arrays keep their capacity.
    void Reset(size_t lists, size_t edges) {
        edges_.clear();
        edges_.reserve(edges);
        first_.assign(lists, 0);
        count_.assign(lists, 0);
    }
    // Adds empty lists up to `lists` (never removes any).
    void Grow(size_t lists) {
        if (lists <= first_.size()) return;
        first_.resize(lists, int64_t(edges_.size()));
        count_.resize(lists, 0);
    }
    // Appends e to list i and returns the stored edge. Kept small so that it inlines into
    // the loops that fill lists in order; moving a list is out of line.
    Edge& Append(size_t i, const Edge& e) {
        // e may lie in the array, which appending can move.
        const Edge copy = e;
        Edge& added = AppendNew(i);
        added = copy;
        return added;
    }
    // Appends a default edge to list i and returns it, to be filled in place (no edge
    // made elsewhere and copied in).
    Edge& AppendNew(size_t i) {
        const int32_t n = count_[i];
        if (n == 0)
            first_[i] = int64_t(edges_.size());
        else if (first_[i] + n != int64_t(edges_.size()))
            MoveToEnd(i);
        Edge& added = edges_.emplace_back();
        ++count_[i];
        return added;
    }
    // Empties list i.
    void Clear(size_t i) { count_[i] = 0; }
    // Removes edge k of list i, the later ones moving up one place.
    void Erase(size_t i, size_t k) {
        Edge* list = edges_.data() + first_[i];
        for (size_t m = k + 1; m < size_t(count_[i]); ++m) list[m - 1] = list[m];
        --count_[i];
    }
    // Puts list i back as the slice [first, first + edges.size()) holding edges; the
    // slice must lie within the array.
    void Restore(size_t i, int64_t first, std::span<const Edge> edges) {
        std::copy(edges.begin(), edges.end(), edges_.begin() + first);
        first_[i] = first;
        count_[i] = int32_t(edges.size());
    }
    // Lets list i name the slice [first, first + count) again, which must still hold
    // its edges (a list emptied and refilled leaves its old slice as it was).
    void Reslice(size_t i, int64_t first, int32_t count) {
        first_[i] = first;
        count_[i] = count;
    }
    // Keeps the first `lists` lists, empties those from `from` on, and cuts the array to
    // its first `room` edges (no kept list may reach beyond them).
    void CutBack(size_t lists, size_t from, size_t room) {
        edges_.resize(std::min(room, edges_.size()));
        first_.resize(lists, int64_t(edges_.size()));
        count_.resize(lists, 0);
        for (size_t i = from; i < lists; ++i) first_[i] = int64_t(edges_.size()), count_[i] = 0;
    }
    // Frees the arrays.
    void Release() {
        std::vector<Edge>().swap(edges_);
        std::vector<int64_t>().swap(first_);
        std::vector<int32_t>().swap(count_);
    }

private:
    // Moves list i (not empty, not ending the array) to the array's end, its order kept.
    [[gnu::noinline]] void MoveToEnd(size_t i) {
        const int32_t n = count_[i];
        const int64_t from = first_[i];
        first_[i] = int64_t(edges_.size());
        // Room for the moved list and the new edge; grown by a quarter at least, so that
        // many moves do not copy the whole array each time.
        const size_t need = edges_.size() + size_t(n) + 1;
        if (need > edges_.capacity())
            edges_.reserve(std::max(need, edges_.capacity() + edges_.capacity() / 4));
        for (int32_t k = 0; k < n; ++k) edges_.push_back(edges_[size_t(from + k)]);
    }

    std::vector<Edge> edges_;
    std::vector<int64_t> first_;
    std::vector<int32_t> count_;
};

// An edge of the search copy: what the search reads of a stored edge, a third of its
// size, so that making the copy anew for every search moves little memory. The stored
// edge it copies is `source` (its code, crossings and other fields are read there); an
// edge added for a temporary node has none.
struct TSearchEdge {
    int32_t from = 0;
    int32_t to = 0;
    int32_t source = -1;  // index in the stored edges; -1 for an edge of a temporary node
    int32_t reserved = 0;
    double length = 0.0;
    double weight = 0.0;
};
static_assert(sizeof(TSearchEdge) == 32);

// An edge of the junction graph: a chain of search-copy edges from junction `from` to
// junction `to` through nodes of degree 2. The chain's node ids are junctionChains
// [chain, chain + chainCount); it starts with edge `firstEdge` of its first node.
struct TJunctionEdge {
    int32_t from = 0;
    int32_t to = 0;
    int32_t firstEdge = 0;
    int32_t chainCount = 0;
    int64_t chain = -1;
    double length = 0.0;
    double weight = 0.0;
};
static_assert(sizeof(TJunctionEdge) == 40);

using TSearchEdgeLists = TEdgeLists<TSearchEdge>;
using TJunctionEdgeLists = TEdgeLists<TJunctionEdge>;

#pragma once
// Blocks from which the sheet reader takes its map objects, many to a block; an object
// carries its own holder count (TNodeRef), so a piece is the object alone.
//
// An object allocated on its own paid the allocator's header and rounding, and its
// control block a second allocation; a region of a million objects made two million
// allocations and as many frees. Here a thread carves objects from its current block
// (2 MiB, aligned to its size so that any object finds its block's header by masking
// its address) without a lock; a block goes back to the system when the last object in
// it is freed, by whatever thread. Memory of an object freed alone is reused only when
// its whole block is free: the sheets loaded together are freed together.

#include <cstddef>
#include <memory>
#include <new>

namespace objarena {

// Memory for one piece of `bytes` (at most kMaxPiece) aligned to 16.
void* Allocate(std::size_t bytes);
// Gives the piece back; the block is freed with its last piece.
void Release(void* piece) noexcept;

inline constexpr std::size_t kMaxPiece = 4096;

// Blocks held now (a figure for tests and benchmarks).
std::size_t BlocksHeld();

// A new model node T() in a piece of its own, marked so that its last holder
// (TNodeRef) gives the piece back to its block; nobody holds it yet.
template <class T>
T* New() {
    static_assert(sizeof(T) <= kMaxPiece && alignof(T) <= 16);
    void* piece = Allocate(sizeof(T));
    T* node;
    try {
        node = new (piece) T();
    } catch (...) {
        Release(piece);
        throw;
    }
    node->MarkArenaPiece();
    return node;
}

}  // namespace objarena

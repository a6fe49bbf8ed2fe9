#pragma once
// Blocks from which the sheet reader takes its map objects, shared-pointer control
// block and object in one piece (std::allocate_shared), many to a block.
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

template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes > kMaxPiece || alignof(T) > 16) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(Allocate(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) > kMaxPiece || alignof(T) > 16)
            ::operator delete(p);
        else
            Release(p);
    }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

// A new T() held by a shared pointer whose control block shares the object's piece.
template <class T>
std::shared_ptr<T> Make() {
    return std::allocate_shared<T>(Allocator<T>());
}

}  // namespace objarena

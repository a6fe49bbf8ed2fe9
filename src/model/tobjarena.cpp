#include "model/tobjarena.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace objarena {
namespace {

constexpr std::size_t kBlockSize = 2 * 1024 * 1024;
constexpr std::size_t kAlign = 16;

struct alignas(kAlign) BlockHeader {
    // Pieces handed out and not yet given back, plus one while the block is some
    // thread's current block.
    std::atomic<long> live{1};
};

std::atomic<std::size_t> blocksHeld{0};

void Unref(BlockHeader* b) noexcept {
    if (b->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        b->~BlockHeader();
        munmap(b, kBlockSize);
        blocksHeld.fetch_sub(1, std::memory_order_relaxed);
    }
}

// The block a thread is carving from; dropped (and freed if empty) when the thread ends.
struct Current {
    BlockHeader* block = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    ~Current() {
        if (block) Unref(block);
    }
};

thread_local Current current;

// A block straight from the system, aligned to its size: twice the size is mapped and
// the ends beyond the aligned block given back. Neighbouring blocks merge into one
// mapping in the kernel, so a region of millions of objects does not run into the
// limit on the number of mappings, as blocks from the C allocator (each a mapping of
// its own at this size) would. Pages are resident only once written.
void* MapAlignedBlock() {
    void* raw = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kBlockSize - 1) & ~(kBlockSize - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + 2 * kBlockSize, blockEnd = aligned + kBlockSize;
    if (end > blockEnd) munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
    // The block is about to be filled: as one huge page where the system gives them
    // for the asking, and made in one call rather than by a fault per page (a system
    // that refuses either gives its pages by faults as before).
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), kBlockSize, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(aligned), kBlockSize, MADV_POPULATE_WRITE);
#endif
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* Allocate(std::size_t bytes) {
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    Current& c = current;
    if (c.block == nullptr || std::size_t(c.end - c.next) < bytes) {
        void* raw = MapAlignedBlock();
        auto* fresh = new (raw) BlockHeader;
        blocksHeld.fetch_add(1, std::memory_order_relaxed);
        if (c.block) Unref(c.block);
        c.block = fresh;
        c.next = static_cast<char*>(raw) + sizeof(BlockHeader);
        c.end = static_cast<char*>(raw) + kBlockSize;
    }
    void* p = c.next;
    c.next += bytes;
    c.block->live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void Release(void* piece) noexcept {
    if (piece == nullptr) return;
    auto* b = reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(piece) & ~(kBlockSize - 1));
    Unref(b);
}

std::size_t BlocksHeld() { return blocksHeld.load(std::memory_order_relaxed); }

}  // namespace objarena

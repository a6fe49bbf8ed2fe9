#include "model/tinternedtext.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace {

// Texts live in chunks that never move, so that a reader needs no lock: a chunk is
// published before any index in it is handed out.
constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kMaxChunks = 1u << 14;  // 64 million distinct texts

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class Table {
public:
    Table() { Add(std::string_view()); }

    uint32_t Find(std::string_view text) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = index_.find(text);
        if (it != index_.end()) return it->second;
        return Add(text);
    }

    const std::string& At(uint32_t id) const {
        const std::string* chunk = chunks_[id >> kChunkBits].load(std::memory_order_acquire);
        return chunk[id & (kChunkSize - 1)];
    }

    std::size_t Size() {
        std::lock_guard<std::mutex> guard(lock_);
        return count_;
    }

private:
    // Under the lock (or from the constructor).
    uint32_t Add(std::string_view text) {
        const uint32_t id = count_;
        const uint32_t c = id >> kChunkBits;
        if (c >= kMaxChunks) std::abort();  // beyond any map the program can hold
        if (owned_.size() <= c) {
            owned_.push_back(std::make_unique<std::string[]>(kChunkSize));
            chunks_[c].store(owned_.back().get(), std::memory_order_release);
        }
        std::string& slot = owned_[c][id & (kChunkSize - 1)];
        slot.assign(text.data(), text.size());
        ++count_;
        index_.emplace(slot, id);
        return id;
    }

    std::mutex lock_;
    uint32_t count_ = 0;
    std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> index_;
    std::vector<std::unique_ptr<std::string[]>> owned_;
    std::array<std::atomic<const std::string*>, kMaxChunks> chunks_{};
};

Table& TheTable() {
    // Never destroyed: objects of static lifetime may still read their texts at exit.
    static Table* table = new Table;
    return *table;
}

}  // namespace

uint32_t TInternedText::Intern(std::string_view text) {
    if (text.empty()) return 0;
    // Each thread remembers the texts it has interned: the loaders intern a code per
    // object from many threads at once, and the shared table's lock would be contended.
    thread_local std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> cache;
    auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    const uint32_t id = TheTable().Find(text);
    cache.emplace(std::string(text), id);
    return id;
}

const std::string& TInternedText::Text(uint32_t id) { return TheTable().At(id); }

std::size_t TInternedText::TableSize() { return TheTable().Size(); }

std::ostream& operator<<(std::ostream& s, const TInternedText& t) { return s << t.str(); }

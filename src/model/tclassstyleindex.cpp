/*
 * Finds codes and caption items in one classifier table and reads its numbers. Style and caption
 * look-ups both go through FirstOccurrence, which answers from a hash table built on the first use
 * of a key length, or by a plain search. Look-ups are const but fill shared state: call_once
 * guards the tables, a lock per shard the remembered captions.
 */
#include "model/tclassstyleindex.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "model/tresf.h"

int TableNumber(std::string_view text, std::size_t pos, std::size_t* end) {
    std::size_t i = pos;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Past INT_MAX further digits are stepped over but not added, so v cannot overflow and
        // *end still lies after the whole number: 99999999999 gives INT_MAX.
        if (v <= INT_MAX) v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (end) *end = i;
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

TClassStyleIndex::TClassStyleIndex(const TResF* table, bool indexed) : indexed_(indexed) {
    if (table == nullptr || table->Data == nullptr || table->Size <= 0) return;
    // The length is bounded by Size, as a table may have no zero byte.
    text_ = std::string_view(table->Data, strnlen(table->Data, std::size_t(table->Size)));
}

uint64_t TClassStyleIndex::Hash(const char* p, std::size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
    return h ^ (h >> 29);
}

std::size_t TClassStyleIndex::FirstOccurrence(std::string_view key) const {
    // The tables hold only pieces that start with a digit, byLength_ ends at kMaxIndexedKey, and a
    // cell keeps position + 1 in 32 bits; other keys take the plain search.
    if (!indexed_ || key.empty() || key.size() > kMaxIndexedKey || key[0] < '0' || key[0] > '9' ||
        text_.size() >= UINT32_MAX)
        return text_.find(key);
    if (key.size() > text_.size()) return npos;
    const std::size_t len = key.size();
    ByLength& index = byLength_[len];
    std::call_once(index.built, [&] {
        std::size_t count = 0;
        for (std::size_t i = 0; i + len <= text_.size(); ++i) count += text_[i] >= '0' && text_[i] <= '9';
        // The size is a power of two, so that the mask can pick a slot, and at least twice the
        // pieces, so that an empty cell ends every probe: 100 pieces get 256 cells.
        std::size_t size = 16;
        while (size < 2 * count) size *= 2;
        index.cells.assign(size, 0);
        // Positions go in increasing order; a piece already present keeps its first one.
        for (std::size_t i = 0; i + len <= text_.size(); ++i) {
            if (text_[i] < '0' || text_[i] > '9') continue;
            std::size_t slot = Hash(text_.data() + i, len) & (size - 1);
            while (index.cells[slot] != 0) {
                if (text_.compare(index.cells[slot] - 1, len, text_.data() + i, len) == 0) break;
                slot = (slot + 1) & (size - 1);
            }
            if (index.cells[slot] == 0) index.cells[slot] = uint32_t(i + 1);
        }
    });
    const std::size_t mask = index.cells.size() - 1;
    for (std::size_t slot = Hash(key.data(), len) & mask; index.cells[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t at = index.cells[slot] - 1;
        // Different pieces can share a run of slots, so only equal text counts as found.
        if (text_.compare(at, len, key) == 0) return at;
    }
    return npos;
}

std::size_t TClassStyleIndex::FindStyleLine(const std::string& code, char kind) const {
    if (text_.empty() || code.empty()) return npos;
    std::string key = code;
    key.push_back(kind == 'W' ? '3' : kind);
    std::size_t at = FirstOccurrence(key);
    if (at == npos) {
        at = FirstOccurrence(code);
        if (at == npos) return npos;
    }
    // Code "123" found at 40 gives 44, with the kind matched or not. The cap covers a code that
    // ends the text.
    return std::min(at + code.size() + 1, text_.size());
}

TClassStyleIndex::CaptionMatch TClassStyleIndex::FindCaptionUncached(const std::string& code,
                                                                     const std::string& ownerItem) const {
    CaptionMatch match;
    const std::size_t at = FirstOccurrence(code);
    if (at == npos) return match;
    const std::size_t x99 = text_.find("X99:", at);
    if (x99 == npos) return match;
    // Each prefix is searched from the same "X99:", not from the last match. An item shorter than
    // len is searched whole again; a miss keeps the position after the longest prefix found.
    for (std::size_t len = 5; len <= 11; ++len) {
        const std::string_view prefix = std::string_view(ownerItem).substr(0, len);
        const std::size_t found = text_.find(prefix, x99);
        if (found == npos) return match;
        match.valuesAt = found + prefix.size();
    }
    match.complete = true;
    return match;
}

TClassStyleIndex::CaptionMatch TClassStyleIndex::FindCaptionStyle(const std::string& code,
                                                                  const std::string& ownerItem) const {
    if (text_.empty() || code.empty()) return {};
    std::string key = code;
    // The zero byte keeps code "12" with item "3" apart from "1" with "23". Only the item's first
    // 11 characters affect the result.
    key.push_back('\0');
    key.append(ownerItem, 0, 11);
    CaptionShard& shard = captions_[std::hash<std::string>{}(key) % kCaptionShards];
    {
        std::lock_guard<std::mutex> guard(shard.lock);
        auto it = shard.matches.find(key);
        if (it != shard.matches.end()) return it->second;
    }
    // The search runs outside the lock. Two threads may both do it for one key; their results are
    // equal, and emplace keeps the first.
    const CaptionMatch match = FindCaptionUncached(code, ownerItem);
    std::lock_guard<std::mutex> guard(shard.lock);
    shard.matches.emplace(std::move(key), match);
    return match;
}

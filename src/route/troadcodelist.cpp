/*
 * Matches classifier codes against a fixed table of zero-padded entries. Add fills the slot at
 * count, and Match scans the slots below it, skipping empty ones.
 */
#include "route/troadcodelist.h"

#include <algorithm>
#include <cstring>

int TRoadCodeList::Match(const std::string& code) const {
    return Match(code.data(), int(code.size()));
}

int TRoadCodeList::Match(const char* code, int length) const {
    const int n = std::clamp(count, 0, kMaxCodes);
    auto codeAt = [&](int k) -> char { return k < length ? code[k] : '\0'; };
    int result = 0;
    for (int e = 0; e < n; ++e) {
        const char* entry = entries[e];
        if (entry[0] == '\0') continue;
        int k = 0;
        bool group = false;
        bool differs = false;
        // Entry "61200000" against code "61210000": 612 agrees, then the '0' at index 3 makes a
        // group. Code "612" ends before that '0' and does not match.
        for (;;) {
            const char c = codeAt(k);
            if (c == '\0' || k >= 8) break;
            if (entry[k] == '0') {
                group = true;
                break;
            }
            if (entry[k] != c) {
                differs = true;
                break;
            }
            ++k;
            if (entry[k] == '\0') break;
        }
        if (group) {
            // Only remembered, since a later entry may still match in full and return 1.
            result = 2;
            continue;
        }
        if (!differs && k == 8) return 1;
    }
    return result;
}

bool TRoadCodeList::Add(const std::string& code) {
    if (count < 0) count = 0;
    if (count >= kMaxCodes) return false;
    char* entry = entries[count];
    // Zeroing all 10 bytes leaves a terminator after an 8-character code, where Match stops.
    std::memset(entry, 0, kEntrySize);
    std::memcpy(entry, code.data(), std::min<size_t>(code.size(), 8));
    ++count;
    return true;
}

void TRoadCodeList::Clear() {
    count = 0;
    std::memset(entries, 0, sizeof(entries));
}

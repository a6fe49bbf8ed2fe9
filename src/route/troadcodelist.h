#pragma once
// A fixed list of classifier codes (up to 1000 codes of up to 8 characters) with the
// group-matching rule of the road graph: a '0' in an entry stands for any characters
// from that position on, so "61200000" takes every code beginning "612".

#include <cstdint>
#include <string>

class TRoadCodeList {
public:
    static constexpr int kMaxCodes = 1000;
    static constexpr int kEntrySize = 10;

    // 1: some entry equals the code in all 8 characters; 2: no such entry, but an entry
    // matched as a group; 0: no entry matches.
    int Match(const std::string& code) const;
    int Match(const char* code, int length) const;

    // Appends a code (cut to 8 characters); false when the list is full.
    bool Add(const std::string& code);
    void Clear();

    int32_t count = 0;
    char entries[kMaxCodes][kEntrySize] = {};
};

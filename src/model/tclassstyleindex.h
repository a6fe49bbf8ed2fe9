#pragma once
// One classifier text table (signs, lines, fills or texts) with the look-ups the object
// styling makes in it remembered.
//
// Styling an object starts with a plain text search of the table for the object's code;
// searching the whole table once per object makes a sheet load quadratic. The index
// answers the same searches from hash tables: for each key length asked for, one pass
// over the table enters every piece of text of that length that starts with a digit,
// at its first position. Codes are decimal, so every answer is exactly the plain
// search's; other keys are searched plainly. Caption look-ups are remembered by key.
//
// The table's bytes are borrowed: the resource must outlive the index. Look-ups may
// come from several threads at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TResF;

class TClassStyleIndex {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    // The table's text up to its first zero byte; a null or empty resource gives an
    // empty index. A look-up for one object alone (indexed false) searches plainly:
    // building the hash tables only pays for many objects.
    explicit TClassStyleIndex(const TResF* table, bool indexed = true);
    TClassStyleIndex(const TClassStyleIndex&) = delete;
    TClassStyleIndex& operator=(const TClassStyleIndex&) = delete;

    bool Empty() const { return text_.empty(); }
    std::string_view Text() const { return text_; }

    // Where the style line of an object starts: just after the first occurrence of the
    // code followed by the kind character ('W' searched as '3'), or else of the code
    // alone, plus the one character after it. npos when neither occurs.
    std::size_t FindStyleLine(const std::string& code, char kind) const;

    // The caption style a text object takes from its owner's "X99:" item: the prefixes
    // of 5 to 11 characters of the item, each searched from the first "X99:" after the
    // caption's code. `valuesAt` is where the values after the last matching prefix
    // start (npos when none matched); `complete` whether every prefix matched.
    struct CaptionMatch {
        std::size_t valuesAt = npos;
        bool complete = false;
    };
    CaptionMatch FindCaptionStyle(const std::string& code, const std::string& ownerItem) const;

    // The first position of key in the text, or npos.
    std::size_t FirstOccurrence(std::string_view key) const;

private:
    static constexpr std::size_t kMaxIndexedKey = 11;  // ten digits of a code and a kind
    CaptionMatch FindCaptionUncached(const std::string& code, const std::string& ownerItem) const;

    // Open addressing over the text positions: cell = position + 1, 0 empty. A flat
    // table keeps a look-up to about one cache miss.
    struct ByLength {
        std::once_flag built;
        std::vector<uint32_t> cells;
    };
    static uint64_t Hash(const char* p, std::size_t n);
    // Remembered caption look-ups, spread over several locks: captions are common and
    // every worker of a region load asks.
    struct CaptionShard {
        std::mutex lock;
        std::unordered_map<std::string, CaptionMatch> matches;
    };
    static constexpr std::size_t kCaptionShards = 16;

    std::string_view text_;
    bool indexed_ = true;
    mutable std::array<ByLength, kMaxIndexedKey + 1> byLength_;
    mutable std::array<CaptionShard, kCaptionShards> captions_;
};

// Decimal numbers of the classifier's tables as a C decimal conversion reads them:
// leading white space, an optional sign, then digits; 0 when there are none. The
// value is held within the int range. *end is set just past the digits.
int TableNumber(std::string_view text, std::size_t pos, std::size_t* end);

// Code lists: the group-matching rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "route/troadcodelist.h"

namespace test_codelist_cases {

namespace {

// Add's result is dropped, so the empty-entry row passes whether Add refuses the entry or Match
// skips it.
TRoadCodeList ListOf(const std::vector<std::string>& codes) {
    TRoadCodeList l;
    for (const std::string& c : codes) l.Add(c);
    return l;
}

struct MatchCase {
    const char* name;
    std::vector<std::string> list;
    std::string code;
    // 0 for no match, 1 for an entry equal to the whole eight-character code, 2 for a group entry.
    int expected;
};

// A group's prefix is what stands before its first zero: "61200000" gives "612", which 61210000
// starts with and 61300000 does not. A group hit does not settle the answer, since an exact entry
// later in the list still turns 2 into 1.
const MatchCase kMatch[] = {
    {"group entry takes its prefix", {"61200000"}, "61210000", 2},
    {"group entry against itself", {"61200000"}, "61200000", 2},
    {"short entry without zero matches nothing", {"6121"}, "61210000", 0},
    {"different digit", {"61220000"}, "61210000", 0},
    {"exact eight characters", {"66666666"}, "66666666", 1},
    {"empty list", {}, "61210000", 0},
    {"group of 612 takes 61230000", {"61200000"}, "61230000", 2},
    {"group of 612 leaves 61300000", {"61200000"}, "61300000", 0},
    {"group of 452", {"45200000"}, "45212345", 2},
    {"group of 62311", {"62311000"}, "62311999", 2},
    {"zero in second place takes the first character", {"60000000"}, "69999999", 2},
    {"code shorter than the group prefix", {"61200000"}, "61", 0},
    {"exact match wins over an earlier group", {"61200000", "61211111"}, "61211111", 1},
    {"empty entry skipped", {"", "61211111"}, "61211111", 1},
    {"seven characters never exact", {"6121111"}, "6121111", 0},
};

TEST(RoadCodeList, Match) {
    for (const MatchCase& c : kMatch) {
        const TRoadCodeList l = ListOf(c.list);
        EXPECT_EQ(l.Match(c.code), c.expected) << c.name;
    }
}

TEST(RoadCodeList, StopsAtThousandCodes) {
    TRoadCodeList l;
    // Equal codes are not merged: each repeat takes a slot of its own, so one code is enough to
    // fill the list.
    for (int i = 0; i < TRoadCodeList::kMaxCodes; ++i) EXPECT_TRUE(l.Add("66666666"));
    EXPECT_FALSE(l.Add("61220000"));
    EXPECT_EQ(l.count, TRoadCodeList::kMaxCodes);
    l.count = 5000;  // a damaged count never reads past the entries
    EXPECT_EQ(l.Match("66666666"), 1);
}

}  // namespace

}  // namespace test_codelist_cases

// The nomenclature printed on topographic maps, from compact sheet codes.

#include <gtest/gtest.h>

#include "geodesy/formatnomenclature.h"

namespace test_formatnomenclature_cases {

// The three digits after the column print as a plain number at 1:100000, a Roman one at 1:200000
// and a Cyrillic letter at 1:500000, so 003 gives В. At 1:50000 the next digit adds a letter, 4
// giving Г.
TEST(SheetNomenclature, PrintedFormByScale) {
    struct Case {
        int scale;
        const char* code;
        const char* printed;
    };
    // Scale 25000 returns the code unchanged; blank or absent digits print as 0.
    const Case cases[] = {
        {100000, "0N37001000000000", "N-37-1"},
        {50000, "0N37144400000000", "N-37-144-Г"},
        {5, "0N37144400000000", "N-37-144-Г"},
        {200000, "0N37036000000000", "N-37-XXXVI"},
        {200000, "0N37010000000000", "N-37-X"},
        {200000, "0N37009000000000", "N-37-IX"},
        {500000, "0N37003000000000", "N-37-В"},
        {1000000, "0N37003000000000", "N-37"},
        {1000000, "0N07003000000000", "N-7"},
        {25000, "0N37003000000000", "0N37003000000000"},
        {1000000, "0N  003000000000", "N-0"},
        {100000, "0N37", "N-37-0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNomenclature(c.scale, QString::fromUtf8(c.code)), QString::fromUtf8(c.printed)) << c.code;
}

}  // namespace test_formatnomenclature_cases

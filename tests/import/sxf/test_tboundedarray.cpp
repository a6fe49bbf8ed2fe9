// The converter's fixed work buffers refuse what would not fit.

#include <gtest/gtest.h>

#include "import/sxf/qkonvsxf_f20m.h"
#include "import/sxf/tboundedarray.h"

namespace test_tboundedarray_cases {

// A refused push or resize reports false and leaves the contents alone. at() answers null past the
// size, not just past the capacity: after clear() even at(0) is null.
TEST(SxfBoundedArray, RefusesWhatDoesNotFit) {
    TBoundedArray<uint32_t, 3> a;
    EXPECT_TRUE(a.push_back(1));
    EXPECT_TRUE(a.push_back(2));
    EXPECT_TRUE(a.push_back(3));
    EXPECT_FALSE(a.push_back(4));
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a.at(3), nullptr);
    ASSERT_NE(a.at(2), nullptr);
    EXPECT_EQ(*a.at(2), 3u);
    EXPECT_FALSE(a.resize(4));
    EXPECT_EQ(a.size(), 3u);
    EXPECT_TRUE(a.pop_front());
    EXPECT_EQ(a[0], 2u);
    EXPECT_EQ(a.size(), 2u);
    // The array holds 2 and 3 here, so growing it back to 3 must give a zeroed last slot, not a
    // value left from the earlier pushes.
    EXPECT_TRUE(a.resize(3));
    EXPECT_EQ(a[2], 0u);
    a.clear();
    EXPECT_FALSE(a.pop_front());
    EXPECT_EQ(a.at(0), nullptr);
}

// A converter built without inputs already has these capacities and defaults.
TEST(SxfBoundedArray, ConverterBuffersHaveTheirFixedSizes) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    EXPECT_EQ(k.frameGeo.capacity(), 512u);
    EXPECT_EQ(k.frameRect.capacity(), 512u);
    EXPECT_EQ(k.framePoints.capacity(), 256u);
    EXPECT_EQ(k.frameEdges.capacity(), 256u);
    EXPECT_EQ(k.labelRefs.capacity(), 1000u);
    EXPECT_EQ(k.labelPos.capacity(), 1000u);
    EXPECT_EQ(k.ktiScale, -1);
    EXPECT_DOUBLE_EQ(k.textScale, 1.3);
}

}  // namespace test_tboundedarray_cases

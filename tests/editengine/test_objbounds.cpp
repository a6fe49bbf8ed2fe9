// SetObjBoundsFromPoints: the record fields and node bounds of an object from its points.

#include <gtest/gtest.h>

#include <vector>

#include "editengine/polyline.h"
#include "model/tvobj.h"

namespace test_objbounds_cases {

namespace {

using Pts = std::vector<double>;

TEST(SetObjBoundsFromPoints, ExtentEndsOrientationAndBounds) {
    TVObj obj;
    const Pts ccw = {100, 200, 300, 200, 300, 400, 100, 400, 100, 200};
    SetObjBoundsFromPoints(ccw.data(), 10, &obj);
    EXPECT_EQ(obj.Extent, TRectD(100.0, 200.0, 300.0, 400.0));
    EXPECT_EQ(obj.Bounds, obj.Extent);
    EXPECT_EQ(obj.FirstPnt, TPnt(100, 200));
    EXPECT_EQ(obj.LastPnt, TPnt(100, 200));
    EXPECT_EQ(obj.Orientation, '1');
    const Pts cw = {100, 200, 100, 400, 300, 400, 300, 200, 100, 200};
    SetObjBoundsFromPoints(cw.data(), 10, &obj);
    EXPECT_EQ(obj.Orientation, '2');
    const Pts line = {5, 6, 7, 1};
    SetObjBoundsFromPoints(line.data(), 4, &obj);
    EXPECT_EQ(obj.Extent, TRectD(5.0, 1.0, 7.0, 6.0));
    EXPECT_EQ(obj.Bounds, obj.Extent);  // the old bounds are dropped, not united
    EXPECT_EQ(obj.LastPnt, TPnt(7, 1));
    EXPECT_EQ(obj.Orientation, '0');
}

}  // namespace

}  // namespace test_objbounds_cases

// Rectangles, view parameters, scale and detail levels, screen transforms.

#include <gtest/gtest.h>

#include <cmath>

#include "model/tparammap.h"
#include "model/tviewtransform.h"

namespace test_viewparams_cases {

namespace {

// The answer is three-valued: 1 strictly inside, 2 on the border, 0 outside. The border has a
// tolerance: x = 1e-13 still counts as lying on the edge x = 0, while x = 10.0000001, 1e-7 past
// the east edge, is already outside.
TEST(RectD, ContainsPoint) {
    const TRectD r(0.0, 0.0, 10.0, 10.0);
    struct Case {
        double x, y;
        int expected;
    } cases[] = {
        {5, 5, 1}, {10, 3, 2}, {10.0000001, 3, 0}, {0.0000000000001, 5, 2}, {-1, 5, 0}, {5, 0, 2}, {5, 11, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(r.ContainsPoint(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Rectangles are closed, so a single shared corner is enough, but a gap of 1e-6 is not bridged. In
// "cross" neither rectangle holds a corner of the other, so a test of corners alone would miss it.
// Each pair is asked both ways because the answer must not depend on the order.
TEST(RectD, Intersects) {
    struct Case {
        const char* name;
        TRectD a, b;
        bool expected;
    } cases[] = {
        {"shared corner", {0.0, 0.0, 1.0, 1.0}, {1.0, 1.0, 2.0, 2.0}, true},
        {"gap", {0.0, 0.0, 1.0, 1.0}, {1.000001, 0.0, 2.0, 1.0}, false},
        {"cross", {0.0, -5.0, 1.0, 5.0}, {-5.0, 0.0, 5.0, 1.0}, true},
        {"inside", {2.0, 2.0, 3.0, 3.0}, {0.0, 0.0, 10.0, 10.0}, true},
        {"apart", {0.0, 0.0, 1.0, 1.0}, {5.0, 5.0, 6.0, 6.0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.expected) << c.name;
        EXPECT_EQ(c.b.Intersects(c.a), c.expected) << c.name << " (swapped)";
    }
}

// Emptiness is not about area: a 5 by 5 rectangle wholly in negative coordinates counts as empty,
// and moving only its x2 to 5 makes it non-empty. Degenerate means that both sides are zero; a
// vertical segment is not degenerate.
TEST(RectD, EmptinessAndDegeneracy) {
    EXPECT_TRUE(TRectD().IsEmpty());
    EXPECT_TRUE(TRectD(-10.0, -10.0, -5.0, -5.0).IsEmpty());
    EXPECT_FALSE(TRectD(-10.0, -10.0, 5.0, -5.0).IsEmpty());
    EXPECT_TRUE(TRectD(3.0, 4.0, 3.0, 4.0).IsDegenerate());
    EXPECT_FALSE(TRectD(3.0, 4.0, 3.0, 5.0).IsDegenerate());
}

TEST(RectD, UniteInsideNormalizeAndPolygon) {
    TRectD r(0.0, 0.0, 1.0, 1.0);
    // Each edge takes the outer of the two values: y1 = min(0, -2) = -2, x2 = max(1, 6) = 6, while
    // y2 stays 1.
    r.Unite(TRectD(5.0, -2.0, 6.0, 0.0));
    EXPECT_EQ(r, TRectD(0.0, -2.0, 6.0, 1.0));
    // Shared edges still count as inside.
    EXPECT_TRUE(TRectD(1.0, 1.0, 2.0, 2.0).IsInside(TRectD(1.0, 1.0, 5.0, 5.0)));
    EXPECT_FALSE(TRectD(0.0, 1.0, 2.0, 2.0).IsInside(TRectD(1.0, 1.0, 5.0, 5.0)));
    TRectD n(5.0, 6.0, 1.0, 2.0);
    n.Normalize();
    EXPECT_EQ(n, TRectD(1.0, 2.0, 5.0, 6.0));
    double poly[10];
    n.ToPolygon(poly);
    // Five x, y pairs, so the buffer needs ten doubles: the ring starts at (x1, y1), goes to (x1,
    // y2) first and repeats its first point to close.
    const double expected[10] = {1, 2, 1, 6, 5, 6, 5, 2, 1, 2};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(poly[i], expected[i]);
    EXPECT_EQ(n.Center(), TPnt(3.0, 4.0));
}

// The rectangle is moved, never resized. One too large for the frame cannot fit, so one edge is
// chosen: 200 wide in a frame of 100 gets x1 = 0 and sticks out to x2 = 200, and 200 tall gets y2
// = 100, the north edge, and reaches down to y1 = -100. The call returns true in these cases too.
TEST(RectD, KeepInside) {
    struct Case {
        const char* name;
        TRectD moving, frame, expected;
    } cases[] = {
        {"shift right", {-5.0, 0.0, 5.0, 10.0}, {0.0, 0.0, 100.0, 100.0}, {0.0, 0.0, 10.0, 10.0}},
        {"shift down", {10.0, 95.0, 20.0, 105.0}, {0.0, 0.0, 100.0, 100.0}, {10.0, 90.0, 20.0, 100.0}},
        {"wider aligns west", {-50.0, 10.0, 150.0, 20.0}, {0.0, 0.0, 100.0, 100.0}, {0.0, 10.0, 200.0, 20.0}},
        {"taller aligns north", {10.0, -50.0, 20.0, 150.0}, {0.0, 0.0, 100.0, 100.0}, {10.0, -100.0, 20.0, 100.0}},
        {"already inside", {10.0, 10.0, 20.0, 20.0}, {0.0, 0.0, 100.0, 100.0}, {10.0, 10.0, 20.0, 20.0}},
    };
    for (const auto& c : cases) {
        TRectD r = c.moving;
        EXPECT_TRUE(r.KeepInside(c.frame));
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST(ParamMap, Defaults) {
    TParamMap p;
    EXPECT_EQ(p.PixelsPerCm, 34.0);
    EXPECT_EQ(p.PixelsPerUnit, 1.0);
    // The meridian is held in radians; the factor is 180/pi, giving 27 degrees.
    EXPECT_NEAR(p.AxialMeridian * 57.29577951308238, 27.0, 1e-12);
    EXPECT_EQ(p.Ellipsoid, 1);
    EXPECT_EQ(p.Flags, 1);
    p.NominalScale = 5;
    p.Extent = TRectD(1.0, 1.0, 2.0, 2.0);
    p.Reset();
    EXPECT_EQ(p.NominalScale, 0);
    EXPECT_TRUE(p.Extent.IsEmpty());
}

TEST(ParamMap, SetScale) {
    TParamMap p;
    p.ScreenRect = TRectD(0.0, 0.0, 800.0, 600.0);
    p.VisibleRect = TRectD(1000.0, 2000.0, 2000.0, 2500.0);
    ASSERT_TRUE(p.SetScale(0.034));
    // 34 pixels per cm / 0.034 pixels per unit = 1000.
    EXPECT_EQ(p.CurrentScale, 1000.0);
    // The visible rectangle is resized to the device around its north-west corner.
    EXPECT_DOUBLE_EQ(p.VisibleRect.x1, 1000.0);
    EXPECT_DOUBLE_EQ(p.VisibleRect.y2, 2500.0);
    EXPECT_DOUBLE_EQ(p.VisibleRect.x2, 1000.0 + 800.0 / 0.034);
    EXPECT_DOUBLE_EQ(p.VisibleRect.y1, 2500.0 - 600.0 / 0.034);

    ASSERT_TRUE(p.SetScale(0.03));
    // The scale is rounded up to a whole number: 34 / 0.03 = 1133.3 becomes 1134.
    EXPECT_EQ(p.CurrentScale, std::ceil(34.0 / 0.03));

    TParamMap fit;
    fit.ScreenRect = TRectD(0.0, 0.0, 800.0, 600.0);
    fit.VisibleRect = TRectD(0.0, 0.0, 1000.0, 500.0);
    // A negative argument asks to fit the visible rectangle into the screen. The smaller ratio
    // wins, min(800/1000, 600/500) = 0.8, so that both sides fit, and the rectangle is left as it
    // was instead of being stretched to the device.
    ASSERT_TRUE(fit.SetScale(-1.0));
    EXPECT_DOUBLE_EQ(fit.PixelsPerUnit, 0.8);
    EXPECT_EQ(fit.VisibleRect, TRectD(0.0, 0.0, 1000.0, 500.0));
}

TEST(ParamMap, SetScaleRefusals) {
    TParamMap p;
    p.ScreenRect = TRectD(0.0, 0.0, 800.0, 600.0);
    p.VisibleRect = TRectD(5.0, 5.0, 5.0, 5.0);
    p.PixelsPerUnit = 2.0;
    EXPECT_FALSE(p.SetScale(-1.0));  // fit a degenerate rectangle
    // A refused fit keeps the previous scale.
    EXPECT_EQ(p.PixelsPerUnit, 2.0);

    // A zero scale divides nothing and marks the scale unusable.
    TParamMap z;
    z.ScreenRect = TRectD(0.0, 0.0, 800.0, 600.0);
    z.VisibleRect = TRectD(0.0, 0.0, 100.0, 100.0);
    EXPECT_FALSE(z.SetScale(0.0));
    // -6 is the mark of an unusable scale, not a scale value.
    EXPECT_EQ(z.CurrentScale, -6.0);
    EXPECT_EQ(z.VisibleRect, TRectD(0.0, 0.0, 100.0, 100.0));
    EXPECT_TRUE(std::isfinite(z.VisibleRect.y1));

    // Fitting into a screen of zero height gives a zero scale.
    TParamMap flat;
    flat.ScreenRect = TRectD(0.0, 0.0, 800.0, 0.0);
    flat.VisibleRect = TRectD(0.0, 0.0, 100.0, 100.0);
    // The fit gives min(800/100, 0/100) = 0 and still returns true, unlike the explicit zero
    // above, so here only CurrentScale tells that the scale is unusable.
    EXPECT_TRUE(flat.SetScale(-1.0));
    EXPECT_EQ(flat.CurrentScale, -6.0);
}

// For a nominal scale of 100000 the limits are 2000, 4000, 8000 and 16000; each doubling costs one
// level, and a limit itself belongs to the more detailed side. The unusable mark -6 gets the
// highest level, 4, and a huge scale stays at 0.
TEST(ParamMap, DetailLevelBoundaries) {
    struct Case {
        double currentScale;
        int level;
    } cases[] = {
        {1000, 4}, {2000, 4}, {2001, 3}, {4000, 3}, {4001, 2}, {8000, 2}, {8001, 1}, {16000, 1}, {16001, 0}, {-6, 4},
        {1e300, 0},
    };
    for (const auto& c : cases) {
        TParamMap p;
        p.NominalScale = 100000;
        p.CurrentScale = c.currentScale;
        EXPECT_EQ(p.GetDetailLevel(), c.level) << c.currentScale;
    }
}

// The result is PixelsPerCm / PixelsPerUnit, e.g. 40 / 0.1 = 400. A PixelsPerUnit of exactly 1e-12
// is still divided by; anything smaller gives the mark -6.
TEST(ParamMap, DisplayScale) {
    struct Case {
        const char* name;
        double pixelsPerCm;
        double pixelsPerUnit;
        double hundreds;
    } cases[] = {
        {"default screen", 34.0, 0.34, 100.0},
        {"other screen", 40.0, 0.1, 400.0},
        {"at the limit", 34.0, 1e-12, 34e12},
        {"below the limit", 34.0, 0.9e-12, -6.0},
        {"zero", 34.0, 0.0, -6.0},
    };
    for (const auto& c : cases) {
        TParamMap p;
        p.PixelsPerCm = c.pixelsPerCm;
        p.PixelsPerUnit = c.pixelsPerUnit;
        EXPECT_DOUBLE_EQ(p.GetDisplayScale(), c.hundreds) << c.name;
    }
}

// The screen origin and the scroll offset are both non-zero, so a transform that drops either of
// them shows up. The scale is set directly, not through SetScale, which leaves VisibleRect alone
// and lets a test pass zero.
TParamMap ViewAt(double ppu) {
    TParamMap p;
    p.ScreenRect = TRectD(20.0, 30.0, 820.0, 630.0);
    p.VisibleRect = TRectD(5000.0, 6000.0, 7000.0, 8000.0);
    p.OffsetRect = TRectD(-13.0, 7.5, 0.0, 0.0);
    p.PixelsPerUnit = ppu;
    return p;
}

// MapToScreen leaves out the scroll offset of (-13, 7.5), hence exactly (20, 30). Screen y grows
// southward: 10 units south at 0.5 is 5 pixels further down.
TEST(ViewTransform, NorthWestCornerIsScreenOrigin) {
    TViewTransform t(ViewAt(0.5));
    double sx = 0, sy = 0;
    t.MapToScreen(5000.0, 8000.0, &sx, &sy);
    EXPECT_DOUBLE_EQ(sx, 20.0);
    EXPECT_DOUBLE_EQ(sy, 30.0);
    t.MapToScreen(5000.0, 7990.0, &sx, &sy);
    EXPECT_DOUBLE_EQ(sy, 30.0 + 10.0 * 0.5);
}

// ScreenToMap undoes MapToScreenScrolled, not MapToScreen: at 0.034 a forgotten 13 pixel offset
// would be an error of about 382 units. Points outside the visible rectangle must come back too,
// so nothing is clipped.
TEST(ViewTransform, ScrolledRoundTrip) {
    const double points[][2] = {{5000, 8000}, {6123.25, 7001.5}, {-300, 12000}, {7000, 6000}};
    for (double ppu : {0.034, 0.5, 3.0}) {
        TViewTransform t(ViewAt(ppu));
        for (const auto& p : points) {
            double sx, sy, x, y;
            t.MapToScreenScrolled(p[0], p[1], &sx, &sy);
            ASSERT_EQ(t.ScreenToMap(sx, sy, &x, &y), 0);
            EXPECT_NEAR(x, p[0], 1e-9);
            EXPECT_NEAR(y, p[1], 1e-9);
        }
    }
}

TEST(ViewTransform, ZeroScaleAnswersMinusSixAndWritesNothing) {
    TViewTransform t(ViewAt(0.0));
    // Recognisable values, to show that a failed call leaves the caller's outputs untouched.
    double x = 11.0, y = 12.0;
    EXPECT_EQ(t.ScreenToMap(100.0, 100.0, &x, &y), -6);
    EXPECT_EQ(t.ScreenToGeo(100.0, 100.0, &x, &y), -6);
    EXPECT_EQ(x, 11.0);
    EXPECT_EQ(y, 12.0);
}

TEST(ViewTransform, ScreenToGeoGoesThroughTheFrame) {
    // A point on the axial meridian at the equator: plane (0, 0) gives B = 0 and L = L0.
    TParamMap p;
    p.ScreenRect = TRectD(0.0, 0.0, 100.0, 100.0);
    p.VisibleRect = TRectD(-50.0, -50.0, 50.0, 50.0);
    p.PixelsPerUnit = 1.0;
    TViewTransform t(p);
    double sx, sy;
    t.MapToScreenScrolled(0.0, 0.0, &sx, &sy);
    // Both start away from the expected answers, so outputs that were never written fail the
    // checks.
    double b = 1.0, l = 1.0;
    ASSERT_GE(t.ScreenToGeo(sx, sy, &b, &l), 0);
    EXPECT_NEAR(b, 0.0, 1e-9);
    EXPECT_NEAR(l, p.AxialMeridian, 1e-9);
}

}  // namespace

}  // namespace test_viewparams_cases

// Plane geometry of the road graph: tiles, tile selection, segment crossings and
// segment distances.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/tf20map.h"
#include "route/roadgeometry.h"

namespace test_geometry_cases {

namespace {

// Checks the plane geometry helpers on coordinates small enough to work out by hand. The tile
// tests go from SplitRect, which cuts a rectangle into the asked number of tiles, through
// GrowRects, which adds a margin, to MakeTiles, whose results match both steps applied to the
// map's extent. The segment tests run tables of named cases, and the name is printed to show which
// row failed. The tests share no changing state, so their order does not matter.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RoadTiles, SplitRectFortyOfASquare) {
    // Tiles come out depth first, lower side of each cut first, and an odd count gives its smaller
    // share to that side. Five tiles over y 0 .. 500 become 2 and 3, cut at 500 * 2 / 5 = 200. The
    // index checks below rely on this order.
    const std::vector<TRectD> tiles = SplitRect(TRectD(0.0, 0.0, 1000.0, 1000.0), 40);
    ASSERT_EQ(tiles.size(), 40u);
    // 40 -> 20 + 20 (cut at x 500) -> 10 + 10 (y 500) -> 5 + 5 (x 250) -> 2 + 3 (y 200),
    // 2 -> 1 + 1 (x 125), 3 -> 1 + 2 (y 300), 2 -> 1 + 1 (x 125).
    const TRectD first[] = {{0.0, 0.0, 125.0, 200.0},   {125.0, 0.0, 250.0, 200.0}, {0.0, 200.0, 250.0, 300.0},
                            {0.0, 300.0, 125.0, 500.0}, {125.0, 300.0, 250.0, 500.0}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tiles[size_t(i)], first[i]) << i;
    EXPECT_EQ(tiles[5], TRectD(250.0, 0.0, 375.0, 200.0));
    EXPECT_EQ(tiles[20].x1, 500.0);
    // The last five tiles share x 750 .. 1000, y 500 .. 1000. Cuts at y 700 and y 800 leave two
    // tiles in a piece 250 wide and 200 high, which is then cut at x 875.
    EXPECT_EQ(tiles[39], TRectD(875.0, 800.0, 1000.0, 1000.0));
    // Cutting in proportion to the counts keeps the areas equal although the shapes differ: 1000 *
    // 1000 / 40 = 25000.
    for (const TRectD& t : tiles) EXPECT_DOUBLE_EQ((t.x2 - t.x1) * (t.y2 - t.y1), 25000.0);
}

TEST(RoadTiles, SplitRectSmallCounts) {
    const TRectD r(0.0, 0.0, 30.0, 60.0);
    // A count below one gives an empty list, not the uncut rectangle.
    EXPECT_TRUE(SplitRect(r, 0).empty());
    EXPECT_TRUE(SplitRect(r, -3).empty());
    ASSERT_EQ(SplitRect(r, 1).size(), 1u);
    EXPECT_EQ(SplitRect(r, 1)[0], r);
    // Taller than wide: cut across y; three gives one tile and then two.
    const std::vector<TRectD> three = SplitRect(r, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], TRectD(0.0, 0.0, 30.0, 20.0));
    EXPECT_EQ(three[1], TRectD(0.0, 20.0, 30.0, 40.0));
    EXPECT_EQ(three[2], TRectD(0.0, 40.0, 30.0, 60.0));
    // A square is cut along x.
    const std::vector<TRectD> two = SplitRect(TRectD(0.0, 0.0, 10.0, 10.0), 2);
    EXPECT_EQ(two[0], TRectD(0.0, 0.0, 5.0, 10.0));
}

TEST(RoadTiles, GrowRectsByTheLargestSide) {
    // The margin is a percentage of the longest side in the whole list, not of each rectangle's
    // own side. One percent of 300 is 3, so the 100 by 50 rectangle grows by 3 as well.
    const std::vector<TRectD> grown = GrowRects({{0.0, 0.0, 100.0, 50.0}, {100.0, 0.0, 150.0, 300.0}}, 1.0);
    ASSERT_EQ(grown.size(), 2u);
    EXPECT_EQ(grown[0], TRectD(-3.0, -3.0, 103.0, 53.0));
    EXPECT_EQ(grown[1], TRectD(97.0, -3.0, 153.0, 303.0));
    EXPECT_TRUE(GrowRects({}, 1.0).empty());
}

TEST(RoadTiles, MakeTilesCoverBoundsAndSheet) {
    TF20Map map;
    map.SheetRect = TRectD(1000.0, 2000.0, 3000.0, 4000.0);
    map.Bounds = TRectD(900.0, 2500.0, 2500.0, 4100.0);
    std::vector<TRectD> tiles = MakeTiles(map, 40, 1.0);
    ASSERT_EQ(tiles.size(), 40u);
    // Extent 900 .. 3000 by 2000 .. 4100 (2100 square); largest tile side 2100 / 4 = 525.
    EXPECT_DOUBLE_EQ(tiles[0].x1, 900.0 - 5.25);
    EXPECT_DOUBLE_EQ(tiles[0].y1, 2000.0 - 5.25);
    EXPECT_DOUBLE_EQ(tiles[39].x2, 3000.0 + 5.25);
    EXPECT_DOUBLE_EQ(tiles[39].y2, 4100.0 + 5.25);
    // Bounds never set leave the sheet alone.
    map.Bounds = TRectD();
    tiles = MakeTiles(map, 40, 1.0);
    // The sheet alone is 2000 square, so the longest tile side is 2000 / 4 = 500 and one percent
    // of it is 5.
    EXPECT_DOUBLE_EQ(tiles[0].x1, 1000.0 - 5.0);
    EXPECT_DOUBLE_EQ(tiles[0].y1, 2000.0 - 5.0);
}

struct TouchCase {
    const char* name;
    // Flat x, y pairs; half the size is passed as the point count.
    std::vector<double> xy;
    bool expected;
};

TEST(RoadTiles, ObjectTouchesRect) {
    const TRectD r(0.0, 0.0, 10.0, 10.0);
    // A lone point must lie strictly inside, while a segment counts once it meets a side it is not
    // parallel to, even with its end. So 1 .. 9 along the bottom touches nothing, but -5 .. 15 on
    // the same line meets the left and right sides at their corners.
    const TouchCase cases[] = {
        {"point strictly inside", {5.0, 5.0}, true},
        {"point on the edge", {0.0, 5.0}, false},
        {"point outside", {-1.0, 5.0}, false},
        {"vertical segment ending below the bottom", {5.0, -5.0, 5.0, -0.0001}, false},
        {"vertical segment ending on the bottom", {5.0, -5.0, 5.0, 0.0}, true},
        {"vertical segment crossing the bottom", {5.0, -5.0, 5.0, -0.5, 5.0, 20.0}, true},
        {"vertical segment crossing the top only", {3.0, 12.0, 3.0, 8.0}, true},
        {"horizontal segment crossing the left side", {-5.0, 4.0, 5.0, 4.0}, true},
        {"horizontal segment through both sides", {-5.0, 4.0, 15.0, 4.0}, true},
        {"segment along the bottom side meets the corners", {-5.0, 0.0, 15.0, 0.0}, true},
        {"segment along the bottom side between the corners", {1.0, 0.0, 9.0, 0.0}, false},
        {"diagonal through the rectangle", {-1.0, -2.0, 12.0, 11.0}, true},
        {"segment wholly outside", {11.0, -1.0, 20.0, 30.0}, false},
        {"no points", {}, false},
    };
    for (const TouchCase& c : cases)
        EXPECT_EQ(ObjectTouchesRect(r, c.xy.data(), int(c.xy.size() / 2)), c.expected) << c.name;
}

struct CrossingCase {
    const char* name;
    TPnt a1, a2, b1, b2;
    int expected;
    // Compared only when expected is 1; in the other rows the zeros are fillers.
    double x, y;
};

TEST(RoadGeometry, SegmentCrossing) {
    // One segment's end on the other's inside is a crossing, but a shared end point is not, so
    // roads that merely join at a node do not cross. Parallel and overlapping segments give 0 too.
    // In the row outside the segments, the lines meet at (2.5, 2.5), beyond both.
    const CrossingCase cases[] = {
        {"crossing diagonals", {0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 5, 5},
        {"vertical against slanted", {4, -5}, {4, 5}, {0, 0}, {8, 4}, 1, 4, 2},
        {"slanted against vertical", {0, 0}, {8, 4}, {4, -5}, {4, 5}, 1, 4, 2},
        {"vertical misses in y", {4, 3}, {4, 5}, {0, 0}, {8, 4}, 0, 0, 0},
        {"end on the other's inside counts", {0, 0}, {5, 5}, {0, 10}, {10, 0}, 1, 5, 5},
        {"shared end point", {0, 0}, {5, 5}, {5, 5}, {10, 0}, 0, 0, 0},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, 0, 0},
        {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, 0, 0, 0},
        {"both vertical", {0, 0}, {0, 10}, {0, 5}, {0, 15}, 0, 0, 0},
        {"lines cross outside the segments", {0, 0}, {1, 1}, {5, 0}, {4, 1}, 0, 0, 0},
        {"horizontal against vertical", {-5, 3}, {5, 3}, {1, -10}, {1, 10}, 1, 1, 3},
    };
    for (const CrossingCase& c : cases) {
        double x = -1.0, y = -1.0;
        ASSERT_EQ(SegmentCrossing(c.a1, c.a2, c.b1, c.b2, &x, &y), c.expected) << c.name;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(x, c.x) << c.name;
            EXPECT_DOUBLE_EQ(y, c.y) << c.name;
        }
    }
}

struct DistanceCase {
    const char* name;
    double ax, ay, bx, by, px, py;
    double expected;  // NaN: not a number expected
};

TEST(RoadGeometry, SegmentDistance) {
    // The two ends are not treated alike: a point on A gives 0, a point on B gives not-a-number,
    // and so does a segment without length. A caller has to expect that result.
    const DistanceCase cases[] = {
        {"foot inside the segment", 0, 0, 10, 0, 4, 3, 3.0},
        {"beyond A: distance to A", 0, 0, 10, 0, -3, 4, 5.0},
        {"beyond B: distance to B", 0, 0, 10, 0, 13, 4, 5.0},
        {"on A", 0, 0, 10, 0, 0, 0, 0.0},
        {"on the segment", 0, 0, 10, 0, 5, 0, 0.0},
        {"on the line beyond A", 0, 0, 10, 0, -2, 0, 2.0},
        {"on the line beyond B", 0, 0, 10, 0, 12, 0, 2.0},
        {"on B is not a number", 0, 0, 10, 0, 10, 0, kNaN},
        {"zero-length segment is not a number", 3, 3, 3, 3, 0, 7, kNaN},
    };
    for (const DistanceCase& c : cases) {
        const double d = SegmentDistance(c.ax, c.ay, c.bx, c.by, c.px, c.py);
        // Not-a-number never compares equal, not even to itself, so these rows need isnan instead
        // of a comparison.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(d)) << c.name << " gave " << d;
        else
            EXPECT_NEAR(d, c.expected, 1e-9) << c.name;
    }
}

// Points on a slanted segment: the cosine at B rounds past 1 for many of them. They must
// still lie at (almost) zero distance, never at not-a-number.
TEST(RoadGeometry, SegmentDistanceOfPointsOnTheSegment) {
    struct Segment {
        double ax, ay, bx, by;
    };
    const Segment segments[] = {{0.1, 0.7, 1234.5, 987.3}, {7412345.25, 5501234.5, 7412905.75, 5500120.125},
                                {-3.0, 2.0, 3.0, 2.000001}};
    for (const Segment& s : segments) {
        // Both ends are left out: i = 1000 would be B itself, where not-a-number is the expected
        // answer.
        for (int i = 1; i < 1000; ++i) {
            const double t = i / 1000.0;
            const double px = s.ax + (s.bx - s.ax) * t, py = s.ay + (s.by - s.ay) * t;
            const double d = SegmentDistance(s.ax, s.ay, s.bx, s.by, px, py);
            ASSERT_FALSE(std::isnan(d)) << i;
            // The bound is loose because a cosine near 1 hides small angles: an error of 1e-16
            // there turns into about 1e-8 in the sine, or some 1e-5 over a length of 1580.
            EXPECT_LT(d, 1e-3) << i;
        }
    }
}

TEST(RoadGeometry, PointsCentre) {
    const double xy[] = {0.0, 0.0, 4.0, 0.0, 4.0, 2.0, 0.0, 2.0};
    EXPECT_EQ(PointsCentre(xy, 4), TPnt(2.0, 1.0));
    // The second argument counts points, not doubles; zero points give the origin instead of a
    // division by zero.
    EXPECT_EQ(PointsCentre(xy, 0), TPnt(0.0, 0.0));
}

}  // namespace

}  // namespace test_geometry_cases

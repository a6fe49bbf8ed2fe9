// Plane geometry: point in polygon, orientation, overlap, crossings, nearest points,
// simplification and smoothing, and the point distance helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/geometry.h"
#include "model/tpnt.h"

namespace test_geometry_cases {

namespace {

using Pts = std::vector<double>;

// Checks the plane geometry functions against small figures whose answers can be worked out by
// hand. Lines and rings are flat lists of x, y, x, y, and this helper gives their length in
// numbers, not points, which is what the functions expect: a closed square of five points counts
// 10. A ring is closed when its first point is repeated at the end. Many functions take the count
// by pointer, and those that change a line write the new count back through it. Most tests run a
// table of named cases, and several fill outputs with a marker first to show what was written.
int Count(const Pts& p) {
    return int(p.size());
}

const Pts kSquare = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
// The top and bottom vertices share x = 5, so a vertical ray from a point at x = 5 passes exactly
// through a vertex.
const Pts kDiamond = {5, 0, 10, 5, 5, 10, 0, 5, 5, 0};
// The top edge is bent down to (5, 5), which makes (5, 6) an outside point between two lobes.
const Pts kNotch = {0, 0, 10, 0, 10, 10, 5, 5, 0, 10, 0, 0};
// The same square with a repeated vertex and listed clockwise.
const Pts kSquareRepeated = {0, 0, 0, 10, 0, 10, 10, 10, 10, 0, 0, 0};

// The expected value is 1 for inside, 0 for on the border and -1 for outside. The ring is held by
// pointer, so it must outlive the case; the shared constants do.
struct PipCase {
    const char* name;
    const Pts* polygon;
    double x, y;
    int expected;
};

// Vertices on the ray are the hard part, as each must count neither twice nor not at all. From (5,
// 7) in the diamond, the ray down meets the vertex (5, 0), where two edges join, and the point is
// inside. From (5, 6) above the notch it meets (5, 5) and then the bottom edge, two crossings, so
// the point is outside.
TEST(Geometry, PointInPolygonTable) {
    const PipCase cases[] = {
        {"square centre", &kSquare, 5, 5, 1},
        {"square right edge", &kSquare, 10, 5, 0},
        {"square bottom edge", &kSquare, 5, 0, 0},
        {"square corner 0,0", &kSquare, 0, 0, 0},
        {"square corner 10,0", &kSquare, 10, 0, 0},
        {"square corner 10,10", &kSquare, 10, 10, 0},
        {"square corner 0,10", &kSquare, 0, 10, 0},
        {"square right of", &kSquare, 15, 5, -1},
        {"square left of", &kSquare, -1, 5, -1},
        {"square below", &kSquare, 5, -1, -1},
        {"square above", &kSquare, 5, 11, -1},
        {"diamond ray through bottom vertex", &kDiamond, 5, 7, 1},
        {"diamond above top", &kDiamond, 5, 12, -1},
        {"diamond below bottom", &kDiamond, 5, -2, -1},
        {"diamond right vertex", &kDiamond, 10, 5, 0},
        {"diamond left edge midpoint", &kDiamond, 2.5, 2.5, 0},
        {"notch below turning vertex", &kNotch, 5, 4, 1},
        {"notch above turning vertex", &kNotch, 5, 6, -1},
        {"notch on turning vertex", &kNotch, 5, 5, 0},
        {"notch left lobe", &kNotch, 1, 8, 1},
        {"notch on slanted edge", &kNotch, 2, 8, 0},
        {"repeated vertex inside", &kSquareRepeated, 3, 3, 1},
        {"repeated vertex on it", &kSquareRepeated, 0, 10, 0},
        {"repeated vertex outside", &kSquareRepeated, 3, 13, -1},
    };
    for (const auto& c : cases) {
        const int n = Count(*c.polygon);
        EXPECT_EQ(PointInPolygon(c.polygon->data(), &n, c.x, c.y), c.expected) << c.name;
    }
}

TEST(Geometry, PointInPolygonWithoutClosingEdge) {
    // An open ring is tested without its closing edge: a point on the missing left
    // edge is not on the border, and the ray through the lone vertex (0, 0) there
    // counts no crossing.
    const Pts open = {0, 0, 10, 0, 10, 10, 0, 10};
    const int n = Count(open);
    // The missing edge lies along x = 0 and the ray from (5, 5) runs down along x = 5, so this
    // answer does not depend on the closing edge.
    EXPECT_EQ(PointInPolygon(open.data(), &n, 5, 5), 1);
    EXPECT_EQ(PointInPolygon(open.data(), &n, 0, 5), -1);
}

// Mode 0 asks that no point be outside, and the border point (10, 5) passes. Mode 1 goes by the
// first point, so the same two points give 1 or -1 depending on their order. An empty list gives 1
// in mode 0 and -1 in mode 1.
TEST(Geometry, PointsInPolygonModes) {
    const int n = Count(kSquare);
    const Pts allIn = {1, 1, 5, 5, 10, 5};
    const Pts oneOut = {1, 1, 50, 5};
    const Pts firstOut = {50, 5, 1, 1};
    struct Case {
        const char* name;
        const Pts points;
        short mode;
        int expected;
    } cases[] = {
        {"mode 0 all in or on", allIn, 0, 1},  {"mode 0 one out", oneOut, 0, -1},
        {"mode 0 empty list", {}, 0, 1},       {"mode 1 first in", oneOut, 1, 1},
        {"mode 1 first out", firstOut, 1, -1}, {"mode 1 empty list", {}, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointsInPolygon(kSquare.data(), n, c.points.data(), Count(c.points), c.mode), c.expected)
            << c.name;
    // A negative count is refused with -1 even in mode 0, where an empty list gives 1.
    EXPECT_EQ(PointsInPolygon(kSquare.data(), n, allIn.data(), -2, 0), -1) << "negative count";
}

// The result is a character, not a number: '1' for counterclockwise, '2' for clockwise and '0'
// when no direction can be told, as for points in one line or fewer than three points. Comparing
// it with the integer 1 would fail.
TEST(Geometry, PolygonOrientationTable) {
    struct Case {
        const char* name;
        Pts polygon;
        char expected;
    } cases[] = {
        {"ccw triangle", {0, 0, 10, 0, 0, 10, 0, 0}, '1'},
        {"cw triangle", {0, 0, 0, 10, 10, 0, 0, 0}, '2'},
        {"collinear closed", {0, 0, 5, 0, 10, 0, 0, 0}, '0'},
        {"three collinear points", {0, 0, 5, 0, 10, 0}, '0'},
        {"ccw square", kSquare, '1'},
        {"cw square", {0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, '2'},
        // Vertex (10,0) is skipped (the midpoint of its neighbours is on the border);
        // (10,10) decides.
        {"ccw notch", kNotch, '1'},
        {"two points", {0, 0, 1, 1}, '0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PolygonOrientation(c.polygon.data(), Count(c.polygon)), c.expected) << c.name;
}

// A shared point is enough for an overlap, as the line from the corner (10, 10) shows. A closed
// ring around A overlaps it although no edges meet. The same ring without its closing point gives
// false: its edges pass A at a distance, and it is not taken as an area.
TEST(Geometry, PolygonsOverlapTable) {
    struct Case {
        const char* name;
        Pts b;
        bool expected;
    } cases[] = {
        {"B starts inside A", {5, 5, 20, 20}, true},
        {"B line crosses A", {-5, 5, 15, 5}, true},
        {"B line beside A", {-5, 20, 15, 20}, false},
        {"B closed ring around A", {-10, -10, 20, -10, 20, 20, -10, 20, -10, -10}, true},
        {"B open ring around A", {-10, -10, 20, -10, 20, 20, -10, 20}, false},
        {"B line touches A corner", {10, 10, 20, 20}, true},
        {"B closed ring apart", {20, 20, 30, 20, 30, 30, 20, 20}, false},
    };
    const int na = Count(kSquare);
    for (const auto& c : cases) {
        const int nb = Count(c.b);
        TRectD bounds;
        // The caller supplies the bounds of B, so they have to be worked out for the current B
        // before each call.
        PointsBounds(c.b.data(), &nb, bounds);
        EXPECT_EQ(PolygonsOverlap(kSquare.data(), &na, c.b.data(), &nb, bounds), c.expected) << c.name;
    }
}

TEST(Geometry, SegmentsCrossTable) {
    struct Case {
        const char* name;
        // A TRectD serves here as a segment from its first corner to its second. The ends keep
        // their order, so the second y may be smaller than the first, as in {2, 1, 2, -1}.
        TRectD s1, s2;
        bool expected;
        double x, y;
    } cases[] = {
        {"x cross", {0.0, 0.0, 2.0, 2.0}, {0.0, 2.0, 2.0, 0.0}, true, 1, 1},
        {"touching ends", {0.0, 0.0, 2.0, 0.0}, {2.0, 0.0, 3.0, 5.0}, true, 2, 0},
        {"beyond the end", {0.0, 0.0, 1.0, 0.0}, {2.0, 1.0, 2.0, -1.0}, false, 2, 0},
        {"collinear overlapping", {0.0, 0.0, 4.0, 0.0}, {2.0, 0.0, 6.0, 0.0}, true, 2, 0},
        {"collinear with C outside", {2.0, 0.0, 6.0, 0.0}, {0.0, 0.0, 4.0, 0.0}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // The crossing point can be written even when the answer is false: "beyond the end" gives
        // (2, 0), where the lines meet but the first segment does not reach. For collinear
        // segments the start of the second is written, and the answer tells whether it lies on the
        // first: (2, 0) is within 0 to 4, while (0, 0) is not within 2 to 6.
        double out[2] = {-99, -99};
        EXPECT_EQ(SegmentsCross(c.s1, c.s2, out), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(out[0], c.x) << c.name;
        EXPECT_DOUBLE_EQ(out[1], c.y) << c.name;
    }
    double out[2] = {-99, -99};
    // Both ends of the second segment lie above the first, at y = 1 and y = 3. The function
    // returns before it works out a point, so callers must not read the output after such a
    // result.
    EXPECT_FALSE(SegmentsCross({0.0, 0.0, 2.0, 0.0}, {0.0, 1.0, 2.0, 3.0}, out)) << "same side";
    EXPECT_EQ(out[0], -99) << "same side writes nothing";
}

TEST(Geometry, PointsBounds) {
    const Pts p = {3, -1, -2, 4, 7, 0};
    const int n = Count(p);
    TRectD r;
    PointsBounds(p.data(), &n, r);
    EXPECT_EQ(r, TRectD(-2.0, -1.0, 7.0, 4.0));
    // A count of 2 means one point, which gives a rectangle of no size. The result replaces the
    // old rectangle instead of extending it, so r shrinks to (3, -1).
    const int two = 2;
    PointsBounds(p.data(), &two, r);
    EXPECT_EQ(r, TRectD(3.0, -1.0, 3.0, -1.0));
}

TEST(Geometry, IntersectPolylines) {
    TPolylineCrossing out[8];
    // The count starts at -1 so that a 0 afterwards proves the function wrote it even though it
    // found nothing.
    int outCount = -1;

    // Identical overlapping segments are collinear: no crossing.
    const Pts seg = {0, 0, 10, 0};
    const int ns = Count(seg);
    EXPECT_FALSE(IntersectPolylines(seg.data(), &ns, seg.data(), &ns, false, out, &outCount));
    EXPECT_EQ(outCount, 0);

    // A zigzag crossing the first segment twice, then a second segment of line 1 also
    // crossed: stopAtFirst keeps both crossings of segment 0 and nothing after.
    const Pts line1 = {0, 0, 10, 0, 10, 10};
    // The zigzag meets y = 0 at x = 3 and x = 5. Its last segment, from (11, -1) to (9, 5),
    // reaches y = 0 at about 10.67, past the end of the first segment, and then meets x = 10 at y
    // = 2, on the second.
    const Pts zig = {2, -1, 4, 1, 6, -1, 11, -1, 9, 5};
    const int n1 = Count(line1), n2 = Count(zig);
    ASSERT_TRUE(IntersectPolylines(line1.data(), &n1, zig.data(), &n2, true, out, &outCount));
    ASSERT_EQ(outCount, 2);
    EXPECT_DOUBLE_EQ(out[0].X, 3);
    EXPECT_DOUBLE_EQ(out[0].Y, 0);
    EXPECT_EQ(out[0].Segment1, 0);
    EXPECT_EQ(out[0].Segment2, 0);
    EXPECT_DOUBLE_EQ(out[1].X, 5);
    // Segment numbers are offsets into the flat list, not counts of segments: the second segment
    // starts at number 2 and the fourth at 6. They can be used directly as an index to the
    // segment's first x.
    EXPECT_EQ(out[1].Segment2, 2);

    ASSERT_TRUE(IntersectPolylines(line1.data(), &n1, zig.data(), &n2, false, out, &outCount));
    ASSERT_EQ(outCount, 3);
    EXPECT_DOUBLE_EQ(out[2].X, 10);
    EXPECT_DOUBLE_EQ(out[2].Y, 2);
    EXPECT_EQ(out[2].Segment1, 2);
    EXPECT_EQ(out[2].Segment2, 6);

    // Touching at an end point counts.
    const Pts touch = {10, 0, 20, 0.5};
    const int nt = Count(touch);
    EXPECT_TRUE(IntersectPolylines(seg.data(), &ns, touch.data(), &nt, false, out, &outCount));
    EXPECT_EQ(outCount, 1);
    // The size is that of two doubles and two 4-byte integers with no padding. A change to the
    // struct that alters it stops the build here.
    static_assert(sizeof(TPolylineCrossing) == 24);
}

TEST(Geometry, IntersectPolylinesGrowingList) {
    // A comb of 3000 teeth across one long segment: more crossings than any fixed room
    // the callers used to give; the list form holds them all, in the array form's order.
    const Pts line = {0, 0, 3001, 0};
    // Points at x = k + 0.5 lie in turn below and above the line. Each of the 2999 segments
    // between 3000 points therefore crosses it once, at x = k + 1, and all of those lie between 0
    // and 3001.
    Pts comb;
    for (int k = 0; k < 3000; ++k) {
        comb.push_back(k + 0.5);
        comb.push_back(k % 2 ? 1.0 : -1.0);
    }
    // The list starts with one entry in it, so a size of exactly 2999 also proves that old content
    // is dropped and not added to.
    std::vector<TPolylineCrossing> list = {TPolylineCrossing{}};
    ASSERT_TRUE(IntersectPolylines(line.data(), Count(line), comb.data(), Count(comb), false, list));
    ASSERT_EQ(list.size(), 2999u);
    std::vector<TPolylineCrossing> fixed(3000);
    int n = 0;
    const int n1 = Count(line), n2 = Count(comb);
    IntersectPolylines(line.data(), &n1, comb.data(), &n2, false, fixed.data(), &n);
    ASSERT_EQ(n, 2999);
    for (int k = 0; k < n; ++k) {
        // The comparison is exact on purpose of the contract that both forms give the same values
        // in the same order, not merely close ones.
        EXPECT_EQ(list[k].X, fixed[k].X);
        EXPECT_EQ(list[k].Segment2, fixed[k].Segment2);
    }
    // stopAtFirst and no crossing, the list emptied first.
    const Pts far = {0, 5, 10, 5};
    EXPECT_FALSE(IntersectPolylines(far.data(), Count(far), comb.data(), Count(comb), true, list));
    EXPECT_TRUE(list.empty());
}

// The foot of the perpendicular is held to the segment: (5, 5) falls on (5, 0), while (-3, 4) and
// (13, -1) fall outside and give the nearer end.
TEST(Geometry, NearestPointOnSegment) {
    const double seg[4] = {0, 0, 10, 0};
    struct Case {
        double px, py, x, y;
    } cases[] = {{5, 5, 5, 0}, {-3, 4, 0, 0}, {13, -1, 10, 0}, {0, 7, 0, 0}};
    for (const auto& c : cases) {
        const double p[2] = {c.px, c.py};
        double out[2];
        NearestPointOnSegment(seg, p, out);
        EXPECT_DOUBLE_EQ(out[0], c.x);
        EXPECT_DOUBLE_EQ(out[1], c.y);
    }
    // A segment of no length has no direction to project on, and the answer is its single point.
    const double zero[4] = {2, 3, 2, 3};
    const double p[2] = {9, 9};
    double out[2];
    NearestPointOnSegment(zero, p, out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
}

TEST(Geometry, PolylinesNearestPoints) {
    const Pts a = {0, 0, 10, 0};
    const Pts b = {4, 3, 6, 5, 20, 5};
    const int na = Count(a), nb = Count(b);
    double o1[2], o2[2];
    // The shortest distance is from the vertex (4, 3) straight down to the first line. The first
    // output point lies on a and the second on b, in the order of the arguments.
    EXPECT_DOUBLE_EQ(PolylinesNearestPoints(a.data(), &na, b.data(), &nb, o1, o2), 3.0);
    EXPECT_DOUBLE_EQ(o1[0], 4);
    EXPECT_DOUBLE_EQ(o1[1], 0);
    EXPECT_DOUBLE_EQ(o2[0], 4);
    EXPECT_DOUBLE_EQ(o2[1], 3);

    // A degenerate segment is skipped; the first points still give a start.
    const Pts dot = {5, 9, 5, 9};
    const int nd = Count(dot);
    // The start value is the distance between the first points, (0, 0) and (5, 9), the square root
    // of 106 or about 10.30.
    EXPECT_DOUBLE_EQ(PolylinesNearestPoints(a.data(), &na, dot.data(), &nd, o1, o2), std::hypot(5, 9));
}

// A vertex is kept when it lies further from the line between the kept ends than the tolerance,
// and the parts on both sides are then examined. In "clearly over", (5, 0.7) is 0.2 past the
// limit, so the search goes on and finds (4.9, -0.45) far from the new line. In "barely over" the
// excess is 0.00005, below 1e-4, and that vertex is not looked for.
TEST(Geometry, SimplifyPolylineTable) {
    struct Case {
        const char* name;
        Pts in;
        double tolerance;
        Pts expected;
    } cases[] = {
        {"zigzag to corners",
         {0, 0, 1, 0.1, 2, -0.1, 3, 5, 4, 6, 5, 7, 6, 8.1, 7, 9, 8, 9},
         0.5,
         {0, 0, 2, -0.1, 3, 5, 7, 9, 8, 9}},
        {"square with midpoints",
         {0, 0, 5, 0, 10, 0, 10, 5, 10, 10, 5, 10, 0, 10, 0, 5, 0, 0},
         0.1,
         {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}},
        {"straight line", {0, 0, 1, 0, 2, 0, 3, 0}, 0.1, {0, 0, 3, 0}},
        {"two points unchanged", {0, 0, 1, 1}, 0.1, {0, 0, 1, 1}},
        {"zero tolerance keeps corners", {0, 0, 1, 1, 2, 0}, 0.0, {0, 0, 1, 1, 2, 0}},
        // Exceeding the tolerance by no more than 1e-4 keeps that vertex without
        // looking for others between it and the start.
        {"barely over tolerance", {0, 0, 4.9, -0.45, 5, 0.50005, 10, 0}, 0.5, {0, 0, 5, 0.50005, 10, 0}},
        {"clearly over tolerance", {0, 0, 4.9, -0.45, 5, 0.7, 10, 0}, 0.5, {0, 0, 4.9, -0.45, 5, 0.7, 10, 0}},
        // A closed line with every vertex on its start has no vertex to split at: it
        // collapses to its single point.
        {"all points on the start", {1, 1, 1, 1, 1, 1, 1, 1}, 0.1, {1, 1}},
    };
    for (const auto& c : cases) {
        // The function shortens the line in place, so it works on a copy and the case keeps its
        // input. The work area has two ints for each number of the line.
        Pts p = c.in;
        int n = Count(p);
        std::vector<int> work(2 * n);
        const int r = SimplifyPolyline(work.data(), p.data(), &n, &c.tolerance);
        EXPECT_EQ(r, n) << c.name;
        // The loop below indexes the expected list up to n, so a wrong count must end the test
        // here.
        ASSERT_EQ(n, Count(c.expected)) << c.name;
        for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(p[i], c.expected[i]) << c.name << " at " << i;
    }
}

TEST(Geometry, SmoothPolylinePointCounts) {
    // Every step count gives (n - 1) * steps + 3 points, both ends kept exactly.
    const Pts five = {0, 0, 10, 3, 20, -4, 30, 6, 40.5, 1};
    for (int steps = 2; steps <= 25; ++steps) {
        // The smoothed line is written over the input, so the caller has to provide the final room
        // beforehand: for 2 steps, 4 * 2 + 3 = 11 points or 22 numbers. The spline takes (n - 1) *
        // steps + 1 points and the two original ends make the other two.
        Pts p(2 * ((5 - 1) * steps + 3), -1.0);
        std::copy(five.begin(), five.end(), p.begin());
        int n = Count(five);
        ASSERT_EQ(SmoothPolyline(p.data(), &n, steps), 0) << steps;
        EXPECT_EQ(n, 2 * ((5 - 1) * steps + 3)) << steps;
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[n - 2], 40.5);
        EXPECT_EQ(p[n - 1], 1);
        // The spline starts at the midpoint of the first segment and ends at the
        // midpoint of the last; no slot is left unwritten.
        EXPECT_NEAR(p[2], 5, 1e-12) << steps;
        EXPECT_NEAR(p[3], 1.5, 1e-12) << steps;
        // The last segment runs from (30, 6) to (40.5, 1), so its midpoint is (35.25, 3.5). The
        // tolerance is wider than at the start.
        EXPECT_NEAR(p[n - 4], 35.25, 1e-9) << steps;
        EXPECT_NEAR(p[n - 3], 3.5, 1e-9) << steps;
        for (double v : p) EXPECT_NE(v, -1.0) << steps;
    }
}

// Four points are too few and one step is too small; five points and two steps are accepted in the
// test above. A refusal returns -1 and leaves the count and the points as they were, so a caller
// can go on with the unsmoothed line.
TEST(Geometry, SmoothPolylineRefusals) {
    Pts four = {0, 0, 1, 1, 2, 0, 3, 1};
    int n = Count(four);
    EXPECT_EQ(SmoothPolyline(four.data(), &n, 4), -1);
    EXPECT_EQ(n, 8);
    Pts five = {0, 0, 1, 1, 2, 0, 3, 1, 4, 0};
    const Pts copy = five;
    n = Count(five);
    EXPECT_EQ(SmoothPolyline(five.data(), &n, 1), -1);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(five, copy);
}

TEST(Geometry, BSpline) {
    const double c[4] = {0, 6, 12, 18};
    // A linear control sequence gives a linear curve from c1 to c2.
    EXPECT_DOUBLE_EQ(BSplineValue(c, 0), 6);
    EXPECT_DOUBLE_EQ(BSplineValue(c, 0.5), 9);
    EXPECT_DOUBLE_EQ(BSplineValue(c, 1), 12);

    const double v[5] = {0, 6, 12, 18, 24};
    double out[16];
    int last = -1;
    // The last argument receives the index of the last value, not the number of values. Five
    // values give two spans of four neighbours, and three steps in each end at index 6, with
    // out[6] = 6 + 2 * 6 = 18.
    SampleBSpline(v, 5, 3, out, &last);
    EXPECT_EQ(last, 6);
    for (int i = 0; i <= last; ++i) EXPECT_NEAR(out[i], 6 + 2 * i, 1e-12);
    // Three values do not make a full span of four. The last index is then 2 and holds the third
    // value unchanged.
    SampleBSpline(v, 3, 3, out, &last);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(out[2], 12);
}

TEST(Geometry, PointAzimuthAndDistances) {
    const double pi = std::acos(-1.0);
    struct Case {
        TPnt b;
        double angle, distance;
    } cases[] = {
        {{1, 1}, pi / 4, std::sqrt(2.0)}, {{0, -1}, 3 * pi / 2, 1}, {{-1, 0}, pi, 1}, {{0, 2}, pi / 2, 2},
        {{1e-13, -5}, 3 * pi / 2, 5},
    };
    // Angles run counterclockwise from the x axis and stay positive, so straight down is 3 * pi /
    // 2 and not -pi / 2. In the last case an x difference of 1e-13 has to be treated as none: the
    // true angle differs by about 2e-14, more than this comparison allows.
    for (const auto& c : cases) {
        double d = -1;
        EXPECT_DOUBLE_EQ(TPnt::AzimuthTo(TPnt(0, 0), c.b, &d), c.angle);
        EXPECT_DOUBLE_EQ(d, c.distance);
    }
    double d = 77;
    EXPECT_EQ(TPnt::AzimuthTo(TPnt(0, 0), TPnt(0, 0), &d), 0.0);
    EXPECT_EQ(d, 77) << "distance untouched for equal points";

    EXPECT_DOUBLE_EQ(TPnt(0, 0).Distance(TPnt(3, 4)), 5);
    const TPnt a(0, 0), b(10, 0);
    EXPECT_DOUBLE_EQ(a.DistanceToSegment(b, TPnt(5, 5)), 5);
    // Beyond either end the distance is taken to that end: (-3, 4) is 3 and 4 away from a, and
    // (13, 4) is the same from b, so both give 5.
    EXPECT_DOUBLE_EQ(a.DistanceToSegment(b, TPnt(-3, 4)), 5);
    EXPECT_DOUBLE_EQ(a.DistanceToSegment(b, TPnt(13, 4)), 5);
    EXPECT_DOUBLE_EQ(a.DistanceToSegment(a, TPnt(3, 4)), 5) << "zero-length segment";
    TPnt foot;
    // The distance carries no sign for the side of the line: a point 2 below it gives 2. The foot
    // is returned through the pointer, and past the start it is exactly a.
    EXPECT_DOUBLE_EQ(a.NearestOnSegment(b, TPnt(7, -2), &foot), 2);
    EXPECT_EQ(foot, TPnt(7, 0));
    EXPECT_DOUBLE_EQ(a.NearestOnSegment(b, TPnt(-3, 4), &foot), 5);
    EXPECT_EQ(foot, a);
}

}  // namespace

}  // namespace test_geometry_cases

// Point-array functions: circles, segment crossings, nearest points, joins, splits,
// section replacement and extraction.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editengine/polyline.h"

namespace test_polyline_cases {

namespace {

using Pts = std::vector<double>;
// No expected result in the tables equals this value, so an output prefilled with it shows whether
// the call wrote there at all.
constexpr double kSentinel = -777.0;

// The count is in doubles, not points. The accepted rows follow 2 * (360 / step + 1) with integer
// division: step 7 gives 51 vertices, the repeated first point makes 52, hence 104. A step outside
// the range gives 0.
TEST(MakeCircle, CountsAndClosure) {
    struct Case {
        const char* name;
        int step;
        int expected;
    } cases[] = {
        {"step 10", 10, 74},
        {"step 360", 360, 4},
        {"step 7", 7, 104},
        {"step 30", 30, 26},
        {"step 0 refused", 0, 0},
        {"step 361 refused", 361, 0},
        {"negative step refused", -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 120 doubles exceed the longest ring in the table, 104, so the read of out[n] below stays
        // inside the vector.
        Pts out(120, kSentinel);
        const int n = TPnt(1000.0, 2000.0).MakeCircle(50.0, c.step, out.data());
        EXPECT_EQ(n, c.expected);
        // A refused step must leave the buffer alone. The loop also has to skip the ring checks
        // here, because out[n - 2] with n = 0 would index before the start.
        if (n == 0) {
            EXPECT_EQ(out[0], kSentinel);
            continue;
        }
        // The closing point is compared exactly, without a tolerance: it must be the first point
        // again, not one recomputed at the full angle.
        EXPECT_EQ(out[n - 2], out[0]);
        EXPECT_EQ(out[n - 1], out[1]);
        EXPECT_EQ(out[n], kSentinel);  // nothing past the ring
        for (int k = 0; k < n; k += 2)
            EXPECT_NEAR(std::hypot(out[k] - 1000.0, out[k + 1] - 2000.0), 50.0, 1e-9);
    }
}

// Pins that the vertices are spaced by 6.28 / n and not by 2 * pi / n. Replacing 6.28 by the exact
// value would move all vertices but the first and fail here.
TEST(MakeCircle, AngleUnitLeavesALongerClosingSegment) {
    Pts out(26);
    TPnt(0.0, 0.0).MakeCircle(1.0, 30, out.data());
    const int n = 12;
    // std::remainder brings the expected angle into the range atan2 returns. For j = 9 the angle
    // 4.71 becomes about -1.573.
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR(std::atan2(out[2 * j + 1], out[2 * j]), std::remainder(j * 6.28 / n, 2 * M_PI), 1e-12);
    // atan2 gives about -0.5265 for the last distinct vertex, j = 11. Adding a full turn and
    // taking fmod restores 5.7567, so the gap to the first vertex is 0.5265 against a regular step
    // of 0.5233.
    const double last = std::atan2(out[2 * (n - 1) + 1], out[2 * (n - 1)]);
    const double closing = 2 * M_PI - std::fmod(last + 2 * M_PI, 2 * M_PI);
    EXPECT_NEAR(closing, 2 * M_PI - 6.28 + 6.28 / n, 1e-12);
    EXPECT_NEAR(closing - 6.28 / n, 0.0031853, 1e-7);
    // Counterclockwise: positive shoelace area.
    double area = 0.0;
    // The ring holds 13 points in 26 doubles, the last one equal to the first, so summing over
    // adjacent pairs covers the closing segment without wrapping the index.
    for (int k = 0; k + 3 < 26; k += 2) area += out[k] * out[k + 3] - out[k + 2] * out[k + 1];
    EXPECT_GT(area, 0.0);
}

// Code 0 is a single crossing, touching ends included. Code 2 is a horizontal or vertical second
// segment lying inside the first, and the point is then the second segment's far end. Code 1
// covers the rest, oblique overlaps among them.
TEST(IntersectSegments, Table) {
    struct Case {
        const char* name;
        double s[8];
        int code;
        // Kept apart from the code because code 1 does not settle it: with one end inside a
        // collinear segment the code is 1 and the point (5, 0) is still written.
        bool written;
        double x, y;
    } cases[] = {
        {"crossing", {0, 0, 10, 10, 0, 10, 10, 0}, 0, true, 5, 5},
        {"T at an end counts", {0, 0, 10, 0, 5, 0, 5, 5}, 0, true, 5, 0},
        {"none", {0, 0, 1, 0, 0, 1, 1, 2}, 1, false, 0, 0},
        {"beyond the first segment", {0, 0, 1, 1, 3, 0, 0, 3}, 1, false, 0, 0},
        {"collinear horizontal inside", {0, 0, 10, 0, 2, 0, 5, 0}, 2, true, 5, 0},
        {"collinear horizontal reversed first", {10, 0, 0, 0, 2, 0, 5, 0}, 2, true, 5, 0},
        {"collinear one end inside", {0, 0, 10, 0, 5, 0, 15, 0}, 1, true, 5, 0},
        {"collinear end touch", {0, 0, 10, 0, 10, 0, 15, 0}, 1, false, 0, 0},
        {"oblique parallel overlap", {0, 0, 10, 10, 2, 2, 5, 5}, 1, false, 0, 0},
        {"vertical collinear inside", {0, 0, 0, 10, 0, 2, 0, 5}, 2, true, 0, 5},
        {"vertical second segment", {0, 5, 10, 5, 4, 0, 4, 10}, 0, true, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = kSentinel, y = kSentinel;
        // -1 is not among the expected codes, so a call that leaves the code unset fails the
        // check.
        int code = -1;
        IntersectSegments(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], &x, &y, &code);
        EXPECT_EQ(code, c.code);
        if (c.written) {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        } else {
            EXPECT_EQ(x, kSentinel);
            EXPECT_EQ(y, kSentinel);
        }
    }
}

// The result is 0 for none, 1 for a crossing and 2 for a collinear overlap, unlike the codes of
// IntersectSegments. In the overlap rows the point is the first segment's end b. Collinear
// segments that share just an end give 0. In the 1e-12 row the second segment passes y = 0 at x =
// 10 + 1e-12, just past the end, and still counts.
TEST(SegmentIntersection, Table) {
    struct Case {
        const char* name;
        TPnt a, b, c, d;
        int result;
        TPnt point;
    } cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, {5, 5}},
        {"crossing at an end", {0, 0}, {10, 0}, {10, -5}, {10, 5}, 1, {10, 0}},
        {"end within 1e-12", {0, 0}, {10, 0}, {10 + 2e-12, -5}, {10, 5}, 1, {10, 0}},
        {"end missed by 1e-9", {0, 0}, {10, 0}, {10 + 1e-9, -5}, {10 + 1e-9, 5}, 0, {}},
        {"collinear shared end", {0, 0}, {10, 0}, {10, 0}, {20, 0}, 0, {}},
        {"identical", {0, 0}, {10, 0}, {0, 0}, {10, 0}, 2, {10, 0}},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, 2, {10, 0}},
        {"vertical overlap", {0, 0}, {0, 10}, {0, 5}, {0, 20}, 2, {0, 10}},
        {"parallel apart", {0, 0}, {10, 10}, {1, 0}, {11, 10}, 0, {}},
        {"boxes apart", {0, 0}, {1, 1}, {2, 0}, {3, -5}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPnt out(kSentinel, kSentinel);
        EXPECT_EQ(SegmentIntersection(c.a, c.b, c.c, c.d, &out), c.result);
        // The point is compared only for a non-zero result; what the output holds after a 0 is
        // left open by this table.
        if (c.result) {
            EXPECT_NEAR(out.X, c.point.X, 1e-11);
            EXPECT_NEAR(out.Y, c.point.Y, 1e-11);
        }
    }
}

// The foot of the perpendicular is clamped to the segment, and a zero-length segment gives its
// single point. The snap rows place the point about 7e-8 from an end.
TEST(NearestPointOnSegment, Table) {
    struct Case {
        const char* name;
        TPnt a, b, p, expected;
    } cases[] = {
        {"middle", {0, 0}, {10, 0}, {5, 3}, {5, 0}},
        {"beyond the start", {0, 0}, {10, 0}, {-4, 3}, {0, 0}},
        {"beyond the end", {0, 0}, {10, 0}, {14, -3}, {10, 0}},
        {"zero length", {3, 4}, {3, 4}, {10, 10}, {3, 4}},
        {"snap to start within 1e-7", {1e5, 1e5}, {1e5 + 10, 1e5}, {1e5 + 5e-8, 1e5 + 5e-8}, {1e5, 1e5}},
        {"snap to end within 1e-7", {0, 0}, {10, 10}, {10 - 5e-8, 10 + 5e-8}, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPnt r = NearestPointOnSegment(c.a, c.b, c.p);
        // The comparison is exact because a snapped result must be the end itself, bit for bit.
        // Near 1e5 a double still resolves steps of about 1.5e-11, so an unsnapped 5e-8 would
        // show.
        EXPECT_EQ(r.X, c.expected.X);
        EXPECT_EQ(r.Y, c.expected.Y);
    }
    // 2e-7 from the start is outside the snap: the projection, not the start itself.
    const TPnt r = NearestPointOnSegment({0, 0}, {10, 0}, {2e-7, 5e-8});
    EXPECT_DOUBLE_EQ(r.X, 2e-7);
    EXPECT_EQ(r.Y, 0.0);
}

// The return value is a squared distance: (-3, 4) to the origin gives 25. For the segments of
// length 1 and 1.5 the point reported is the start, while the distance stays the one to the
// projection: 9 for (0.5, 3), not the 9.25 to the reported point.
TEST(NearestOnSegmentSq, EndsAndOneUnitSnap) {
    struct Case {
        const char* name;
        double p[2], seg[4];
        double dist2;
        double x, y;
    } cases[] = {
        {"before the start", {-3, 4}, {0, 0, 10, 0}, 25, 0, 0},
        {"after the end", {13, 4}, {0, 0, 10, 0}, 25, 10, 0},
        {"inside", {4, 3}, {0, 0, 10, 0}, 9, 4, 0},
        {"one unit segment gives its start", {0.5, 3}, {0, 0, 1, 0}, 9, 0, 0},
        {"1.5 unit segment gives its start", {0.75, 3}, {0, 0, 1.5, 0}, 9, 0, 0},
        {"2.5 unit segment projects", {1.25, 3}, {0, 0, 2.5, 0}, 9, 1.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = kSentinel, y = kSentinel;
        EXPECT_DOUBLE_EQ(NearestOnSegmentSq(&x, &y, c.p[0], c.p[1], c.seg[0], c.seg[1], c.seg[2], c.seg[3]),
                         c.dist2);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
}

TEST(PointHelpers, AngleDistanceCurvature) {
    // The cosine is that of the angle at the middle point between the two sides, so going straight
    // on is -1, a right angle 0 and a full reversal 1.
    EXPECT_DOUBLE_EQ(VertexAngleCos({0, 0}, {1, 0}, {2, 0}), -1.0);
    EXPECT_NEAR(VertexAngleCos({0, 0}, {1, 0}, {1, 5}), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(VertexAngleCos({0, 0}, {1, 0}, {0, 0}), 1.0);
    // The first side has no length, so no angle exists; the function answers exactly 0, the same
    // value as for a right angle.
    EXPECT_EQ(VertexAngleCos({1, 0}, {1, 0}, {3, 3}), 0.0);
    EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5.0);
    // The sign gives the turn with y pointing up: positive to the left, negative to the right,
    // zero when straight.
    EXPECT_GT(TPnt(0, 0).TurnCurvature({10, 0}, {20, 5}), 0.0);
    EXPECT_LT(TPnt(0, 0).TurnCurvature({10, 0}, {20, -5}), 0.0);
    EXPECT_EQ(TPnt(0, 0).TurnCurvature({10, 0}, {20, 0}), 0.0);
    // A left right angle between unit sides: sqrt(8) x 1 / 2.
    EXPECT_NEAR(TPnt(0, 0).TurnCurvature({1, 0}, {1, 1}), std::sqrt(8.0) / 2.0, 1e-12);
    TRectD r;
    const Pts pts = {3, -1, -2, 4, 7, 0};
    // The count is in doubles, so 6 means three points. The rectangle is ordered min x, min y, max
    // x, max y.
    PointsBounds(r, pts.data(), 6);
    EXPECT_EQ(r, TRectD(-2.0, -1.0, 7.0, 4.0));
}

TEST(NearestPointOnPolyline, FirstOfEqualDistancesWins) {
    const Pts line = {0, 0, 10, 0, 10, 10};
    double x = kSentinel, y = kSentinel;
    int seg = -1;
    // A line of one point has no segment and returns 0; the calls below return 1.
    EXPECT_EQ(NearestPointOnPolyline(2, line.data(), &x, &y, 0, 0, &seg), 0);
    EXPECT_EQ(NearestPointOnPolyline(6, line.data(), &x, &y, 11, -1, &seg), 1);
    // The segment is given as the index in the coordinate array of its first x, so values step by
    // 2: the second segment is 2, as in the next call.
    EXPECT_EQ(seg, 0);  // (10, 0) is on both segments
    EXPECT_EQ(x, 10.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(NearestPointOnPolyline(6, line.data(), &x, &y, 8, 7, &seg), 1);
    EXPECT_EQ(seg, 2);
    EXPECT_EQ(x, 10.0);
    EXPECT_EQ(y, 7.0);
}

// The return value is the array index of the segment's first x, or -1. The tolerance is both input
// and output: a hit inside a segment lowers it to the distance found, for example 4 to 1 at (5,
// 1), while a hit on a vertex or a miss leaves it at 4. The last vertex belongs to the segment
// before it, index 4.
TEST(FindSegmentNear, Table) {
    const Pts line = {0, 0, 10, 0, 10, 10, 0, 10};
    struct Case {
        const char* name;
        double px, py, tol;
        int index;
        double tolAfter, x, y;
    } cases[] = {
        {"on a vertex: first segment with it", 10, 0, 4, 0, 4, 10, 0},
        {"on the last vertex", 0, 10, 4, 4, 4, 0, 10},
        {"near an interior", 5, 1, 4, 0, 1, 5, 0},
        {"near the second segment", 9, 5, 4, 2, 1, 10, 5},
        {"exactly on an interior is not matched", 5, 0, 4, -1, 4, 0, 0},
        {"too far", 5, 5, 4, -1, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double tol = c.tol, x = kSentinel, y = kSentinel;
        EXPECT_EQ(FindSegmentNear(8, line.data(), &x, &y, c.px, c.py, &tol), c.index);
        EXPECT_EQ(tol, c.tolAfter);
        // The nearest point is compared only after a match; the x and y of the two -1 rows are
        // placeholders.
        if (c.index >= 0) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

// The closest pair of ends is joined, and the rows follow the order in which ties are settled:
// last to first, last to last, first to first, first to last. In the tie row, last to first and
// first to last are both 5 apart and the former wins.
TEST(JoinPolylines, PreferenceOrderAndReversal) {
    struct Case {
        const char* name;
        Pts line2;
        Pts expected;
        Pts line1After;
    } cases[] = {
        {"last to first", {11, 0, 20, 0}, {0, 0, 10, 0, 11, 0, 20, 0}, {0, 0, 10, 0}},
        {"last to last", {20, 0, 11, 0}, {0, 0, 10, 0, 11, 0, 20, 0}, {0, 0, 10, 0}},
        {"first to first", {-1, 0, -10, 0}, {10, 0, 0, 0, -1, 0, -10, 0}, {10, 0, 0, 0}},
        {"first to last", {-10, 0, -1, 0}, {10, 0, 0, 0, -1, 0, -10, 0}, {10, 0, 0, 0}},
        {"tie keeps the earlier pair", {10, 5, 0, 5}, {0, 0, 10, 0, 10, 5, 0, 5}, {0, 0, 10, 0}},
        {"shared end written twice", {10, 0, 20, 0}, {0, 0, 10, 0, 10, 0, 20, 0}, {0, 0, 10, 0}},
    };
    // The cases are not const because the call may also reverse line2 in place, just as it does
    // line1.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pts line1 = {0, 0, 10, 0};
        // Room for both lines and nothing more: a shared end is not merged, so the count is the
        // plain sum 4 + 4.
        Pts out(8, kSentinel);
        int n = -1;
        EXPECT_EQ(JoinPolylines(line1.data(), 4, c.line2.data(), 4, nullptr, 0, out.data(), &n), 0);
        EXPECT_EQ(n, 8);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(line1, c.line1After);  // the caller sees the reversal
    }
}

// A closed line in either position is refused with -24, before the count or the output is written.
// A trajectory goes between the two lines, and it and line2 are reversed in place where needed so
// that the result runs in one direction.
TEST(JoinPolylines, ClosedLinesAndTrajectories) {
    {
        SCOPED_TRACE("closed line");
        Pts a = {0, 0, 10, 0, 10, 10, 0, 0}, b = {20, 0, 30, 0}, out(12, kSentinel);
        int n = -1;
        EXPECT_EQ(JoinPolylines(a.data(), 8, b.data(), 4, nullptr, 0, out.data(), &n), -24);
        EXPECT_EQ(n, -1);
        EXPECT_EQ(out[0], kSentinel);
        EXPECT_EQ(JoinPolylines(b.data(), 4, a.data(), 8, nullptr, 0, out.data(), &n), -24);
    }
    {
        SCOPED_TRACE("trajectory in line direction");
        Pts a = {0, 0, 10, 0}, b = {20, 10, 30, 10}, t = {11, 0, 19, 10}, out(12);
        int n = -1;
        EXPECT_EQ(JoinPolylines(a.data(), 4, b.data(), 4, t.data(), 4, out.data(), &n), 0);
        EXPECT_EQ(n, 12);
        EXPECT_EQ(out, (Pts{0, 0, 10, 0, 11, 0, 19, 10, 20, 10, 30, 10}));
    }
    {
        SCOPED_TRACE("trajectory and line2 reversed");
        Pts a = {0, 0, 10, 0}, b = {30, 10, 20, 10}, t = {19, 10, 11, 0}, out(12);
        int n = -1;
        EXPECT_EQ(JoinPolylines(a.data(), 4, b.data(), 4, t.data(), 4, out.data(), &n), 0);
        EXPECT_EQ(out, (Pts{0, 0, 10, 0, 11, 0, 19, 10, 20, 10, 30, 10}));
        EXPECT_EQ(t, (Pts{11, 0, 19, 10}));
        EXPECT_EQ(b, (Pts{20, 10, 30, 10}));
    }
    {
        SCOPED_TRACE("trajectory back to line1's start");
        // The trajectory starts at line1's last point and ends at its first, so both its ends
        // belong to line1 and it leads nowhere near line2.
        Pts a = {0, 0, 10, 0}, b = {20, 10, 30, 10}, t = {10, 0, 5, 5, 0, 0}, out(14);
        int n = -1;
        EXPECT_EQ(JoinPolylines(a.data(), 4, b.data(), 4, t.data(), 6, out.data(), &n), -24);
        EXPECT_EQ(n, -1);
    }
}

// The trajectory's ends are moved to their nearest points on the line, so (5, 1) becomes (5, 0).
// Here i and j are the segments where it starts and ends. One output is the line rerouted along
// the trajectory, the other a closed ring of the section cut off. When the trajectory runs against
// the line, the ring comes first.
TEST(SplitPolyline, ThreeCases) {
    const Pts line = {0, 0, 10, 0, 20, 0, 30, 0};
    struct Case {
        const char* name;
        Pts traj;
        Pts out1, out2;
    } cases[] = {
        {"i < j",
         {5, 1, 5, 5, 25, 5, 25, 1},
         {0, 0, 5, 0, 5, 5, 25, 5, 25, 0, 30, 0},
         {10, 0, 20, 0, 25, 0, 25, 5, 5, 5, 5, 0, 10, 0}},
        {"j < i",
         {25, 1, 25, 5, 5, 5, 5, 1},
         {10, 0, 20, 0, 25, 0, 25, 5, 5, 5, 5, 0, 10, 0},
         {0, 0, 5, 0, 5, 5, 25, 5, 25, 0, 30, 0}},
        {"same segment",
         {12, 1, 12, 5, 18, 5, 18, 1},
         {0, 0, 10, 0, 12, 0, 12, 5, 18, 5, 18, 0, 20, 0, 30, 0},
         {12, 0, 12, 5, 18, 5, 18, 0, 12, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly the stated room, so that a write past it is caught.
        const int room = 8 + 8 + 2;
        std::vector<double> o1(room), o2(room);
        int n1 = -1, n2 = -1;
        EXPECT_EQ(SplitPolyline(line.data(), 8, c.traj.data(), 8, o1.data(), &n1, o2.data(), &n2), 1);
        EXPECT_EQ(Pts(o1.begin(), o1.begin() + n1), c.out1);
        EXPECT_EQ(Pts(o2.begin(), o2.begin() + n2), c.out2);
    }
}

// The trajectory's ends are moved onto the line and the section between them is replaced; on an
// open line its direction does not matter. On a closed line the side point picks the part to keep.
// (96, 3) lies nearest to the cut-off corner, yet being inside the square it keeps the large
// remainder; (-10, 50) outside keeps the corner.
TEST(ReplacePolylineSection, Rules) {
    const Pts open = {0, 0, 10, 0, 20, 0, 30, 0, 40, 0};
    const Pts square = {0, 0, 100, 0, 100, 100, 0, 100, 0, 0};
    struct Case {
        const char* name;
        const Pts* line;
        Pts traj;  // the last point is the side point
        Pts expected;
    } cases[] = {
        {"open, forward",
         &open,
         {5, 1, 5, 5, 25, 5, 25, 1, 500, 500},
         {0, 0, 5, 0, 5, 5, 25, 5, 25, 0, 30, 0, 40, 0}},
        {"open, reversed trajectory",
         &open,
         {25, 1, 25, 5, 5, 5, 5, 1, 500, 500},
         {0, 0, 5, 0, 5, 5, 25, 5, 25, 0, 30, 0, 40, 0}},
        {"open, one segment",
         &open,
         {12, 1, 12, 5, 18, 5, 18, 1, 500, 500},
         {0, 0, 10, 0, 12, 0, 12, 5, 18, 5, 18, 0, 20, 0, 30, 0, 40, 0}},
        {"open, one segment reversed",
         &open,
         {18, 1, 18, 5, 12, 5, 12, 1, 500, 500},
         {0, 0, 10, 0, 12, 0, 12, 5, 18, 5, 18, 0, 20, 0, 30, 0, 40, 0}},
        {"open, equal distances give nothing", &open, {15, 1, 14, 5, 15, 2, 500, 500}, {}},
        {"closed, side point inside",
         &square,
         {50, -5, 120, -20, 105, 50, 96, 3},
         {0, 0, 50, 0, 120, -20, 100, 50, 100, 100, 0, 100, 0, 0}},
        {"closed, side point outside",
         &square,
         {50, -5, 120, -20, 105, 50, -10, 50},
         {100, 0, 100, 50, 120, -20, 50, 0, 100, 0}},
        {"closed, outside, reversed",
         &square,
         {105, 50, 120, -20, 50, -5, -10, 50},
         {100, 0, 100, 50, 120, -20, 50, 0, 100, 0}},
        {"closed, one segment, side elsewhere", &square, {20, -5, 80, -5, -1, 50}, {20, 0, 80, 0, 20, 0}},
        {"closed, one segment, side elsewhere, longer trajectory",
         &square,
         {20, -5, 50, -9, 80, -5, -1, 50},
         {}},
        {"closed, one segment, side on it",
         &square,
         {20, -5, 80, -5, 50, 3},
         {0, 0, 20, 0, 80, 0, 100, 0, 100, 100, 0, 100, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = int(c.line->size()), countT = int(c.traj.size());
        std::vector<double> out(count + countT);
        int n = -1;
        // The call returns 0 even when it produces nothing, so a caller has to look at the count
        // to tell an empty result.
        EXPECT_EQ(ReplacePolylineSection(c.line->data(), count, c.traj.data(), countT, out.data(), &n), 0);
        ASSERT_GE(n, 0);  // the count is always written
        EXPECT_EQ(Pts(out.begin(), out.begin() + n), c.expected);
    }
}

// Ends 10 apart are handled as closed, ends 30 apart as open. The same trajectory then gives the
// cut-off corner in the first call and the rerouted whole line in the second, where the side point
// has no effect.
TEST(ReplacePolylineSection, NearlyClosedLineUsesTheSidePoint) {
    // Ends 10 apart: the side point counts, and lying outside it keeps the cut-off part.
    const Pts line = {0, 0, 100, 0, 100, 100, 0, 100, 0, 10};
    const Pts traj = {50, -5, 120, -20, 105, 50, -10, 50};
    std::vector<double> out(18);
    int n = -1;
    ReplacePolylineSection(line.data(), 10, traj.data(), 8, out.data(), &n);
    EXPECT_EQ(Pts(out.begin(), out.begin() + n), (Pts{100, 0, 100, 50, 120, -20, 50, 0, 100, 0}));
    const Pts far = {0, 0, 100, 0, 100, 100, 0, 100, 0, 30};
    ReplacePolylineSection(far.data(), 10, traj.data(), 8, out.data(), &n);
    EXPECT_EQ(Pts(out.begin(), out.begin() + n),
              (Pts{0, 0, 50, 0, 120, -20, 100, 50, 100, 100, 0, 100, 0, 30}));
}

// The marks fit a limit on the squared distance that starts at 4 and doubles with each attempt. A
// mark 7 away needs 49, which the fifth limit, 64, is the first to cover; 50 away needs 2500,
// above the tenth limit of 2048 but below the eleventh of 4096.
TEST(ExtractSection, OpenLine) {
    const Pts line = {0, 0, 10, 0, 20, 0, 30, 0};
    struct Case {
        const char* name;
        // Three x, y pairs: the two cut marks M0 and M1, then the third mark, which picks the part
        // on a closed line and is left at zero in these open rows.
        double marks[6];
        int result;
        Pts expected;
    } cases[] = {
        {"forward", {5, 1, 25, 1, 0, 0}, 0, {5, 0, 10, 0, 20, 0, 25, 0}},
        {"backward", {25, 1, 5, 1, 0, 0}, 0, {5, 0, 10, 0, 20, 0, 25, 0}},
        {"one segment", {12, 1, 18, 1, 0, 0}, 0, {18, 0, 12, 0}},
        {"found at the fifth widening", {5, 7, 25, 1, 0, 0}, 0, {5, 0, 10, 0, 20, 0, 25, 0}},
        // 2500 needs the eleventh attempt: beyond M0's ten, within M1's fourteen.
        {"M0 beyond ten widenings", {5, 50, 25, 1, 0, 0}, -1, {}},
        {"M1 within fourteen widenings", {25, 1, 5, 50, 0, 0}, 0, {5, 0, 10, 0, 20, 0, 25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out(12, kSentinel);
        int n = -1;
        EXPECT_EQ(ExtractSection(line.data(), 8, 4.0, c.marks, out.data(), &n), c.result);
        if (c.result == 0) {
            EXPECT_EQ(Pts(out.begin(), out.begin() + n), c.expected);
        } else {
            // A mark that is not found must leave the count as the caller set it.
            EXPECT_EQ(n, -1);
        }
    }
}

// The cuts fall at (50, 0) and (0, 50), and the third mark chooses between the two ways round. The
// short way passes the point where the ring starts and ends, so (0, 0) appears twice in the
// result: the closing point is not merged.
TEST(ExtractSection, ClosedLineKeepsThePartWithTheThirdMark) {
    const Pts square = {0, 0, 100, 0, 100, 100, 0, 100, 0, 0};
    struct Case {
        const char* name;
        double marks[6];
        Pts expected;
    } cases[] = {
        {"third mark on the right side", {50, -1, -1, 50, 101, 50}, {50, 0, 100, 0, 100, 100, 0, 100, 0, 50}},
        {"third mark on the top", {50, -1, -1, 50, 50, 101}, {50, 0, 100, 0, 100, 100, 0, 100, 0, 50}},
        {"third mark on the lower bottom", {50, -1, -1, 50, 20, -1}, {0, 50, 0, 0, 0, 0, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out(14);
        int n = -1;
        EXPECT_EQ(ExtractSection(square.data(), 10, 4.0, c.marks, out.data(), &n), 0);
        EXPECT_EQ(Pts(out.begin(), out.begin() + n), c.expected);
    }
    std::vector<double> out(14);
    int n = -1;
    // The first mark is 500 away, 250000 squared, far above the 2048 that M0's tenth attempt
    // reaches, so the call fails on a closed line too.
    const double lost[6] = {50, -500, -1, 50, 101, 50};
    EXPECT_EQ(ExtractSection(square.data(), 10, 4.0, lost, out.data(), &n), -1);
}

}  // namespace

}  // namespace test_polyline_cases

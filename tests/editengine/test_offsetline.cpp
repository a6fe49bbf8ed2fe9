// Offset lines: corner rules, loop cuts, thinning, output room, and GEOS's mitred offset
// curve as the reference on random gentle lines.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "editengine/offsetline.h"
#include "editengine/polyline.h"
#include "editengine/tcorner.h"
#include "geomtest.h"

namespace test_offsetline_cases {

namespace {

using geomtest::Pts;

struct Offsets {
    int result = 0;
    Pts left, right;
};

Offsets Offset(const Pts& line, double d, int gridFrom = 64) {
    const int room = 2 * int(line.size()) + 16;
    // Arrays of exactly the room, so that a write past it is caught.
    std::unique_ptr<double[]> l(new double[room]), r(new double[room]);
    int lc = 0, rc = 0;
    Offsets o;
    o.result =
        OffsetPolyline(line.data(), int(line.size()) - 1, d, l.get(), r.get(), &lc, &rc, room, gridFrom);
    if (o.result == 1) {
        o.left.assign(l.get(), l.get() + lc);
        o.right.assign(r.get(), r.get() + rc);
    }
    return o;
}

void ExpectPts(const Pts& got, const Pts& expected, double tol) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], tol) << "at " << k;
}

// Whether two non-adjacent segments of the line properly cross.
bool SelfCrosses(const Pts& line) {
    for (size_t i = 0; i + 3 < line.size(); i += 2)
        for (size_t j = i + 4; j + 3 < line.size(); j += 2) {
            TPnt x;
            if (SegmentIntersection({line[i], line[i + 1]}, {line[i + 2], line[i + 3]},
                                    {line[j], line[j + 1]}, {line[j + 2], line[j + 3]}, &x) == 1 &&
                !(i == 0 && j + 4 == line.size() && line[0] == line[j + 2] && line[1] == line[j + 3]))
                return true;
        }
    return false;
}

TEST(TCorner, OffsetPairSides) {
    struct Case {
        const char* name;
        TCorner corner;
        int flag;
        TPnt left, right;
    } cases[] = {
        {"first vertex east", {0, 0, 0, 0, 10, 0}, 1, {0, 5}, {0, -5}},
        {"first vertex west", {0, 0, 0, 0, -10, 0}, 1, {0, -5}, {0, 5}},
        {"first vertex north", {0, 0, 0, 0, 0, 10}, 1, {-5, 0}, {5, 0}},
        {"last vertex south", {0, 10, 0, 0, 0, 0}, 2, {5, 0}, {-5, 0}},
        {"last vertex north-east", {0, 0, 3, 4, 3, 4}, 2, {3 - 4, 4 + 3}, {3 + 4, 4 - 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int flag = c.flag;
        TPnt l, r;
        c.corner.OffsetPair(5.0, &flag, &l, &r);
        EXPECT_EQ(flag, 2);
        EXPECT_NEAR(l.X, c.left.X, 1e-12);
        EXPECT_NEAR(l.Y, c.left.Y, 1e-12);
        EXPECT_NEAR(r.X, c.right.X, 1e-12);
        EXPECT_NEAR(r.Y, c.right.Y, 1e-12);
    }
}

TEST(TCorner, BisectorPairRules) {
    const TPnt unset(-777, -777);
    struct Case {
        const char* name;
        TCorner corner;
        int result;
        bool written;
        TPnt left, right;
    } cases[] = {
        {"left right angle", {0, 0, 10, 0, 10, 10}, 1, true, {10 - 2, 2}, {10 + 2, -2}},
        {"right right angle", {0, 0, 10, 0, 10, -10}, 1, true, {10 + 2, 2}, {10 - 2, -2}},
        {"zero-length side", {0, 0, 0, 0, 10, 0}, 0, false, {}, {}},
        {"straight continuation", {0, 0, 10, 0, 20, 0}, 0, false, {}, {}},
        {"sharper than 11.48 degrees", {0, 0, 100, 0, 0, 15}, 1, false, {}, {}},
        {"just wider than 11.48 degrees", {0, 0, 100, 0, 0, 21}, 1, true, {}, {}},
        {"full reversal", {0, 0, 100, 0, 50, 0}, 1, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPnt l = unset, r = unset;
        EXPECT_EQ(c.corner.BisectorPair(2.0, &l, &r), c.result);
        if (!c.written) {
            EXPECT_EQ(l, unset);
            EXPECT_EQ(r, unset);
        } else if (c.left != TPnt()) {
            EXPECT_NEAR(l.X, c.left.X, 1e-12);
            EXPECT_NEAR(l.Y, c.left.Y, 1e-12);
            EXPECT_NEAR(r.X, c.right.X, 1e-12);
            EXPECT_NEAR(r.Y, c.right.Y, 1e-12);
        } else {
            EXPECT_NE(l, unset);
            // The mitre reaches at most d / 0.1.
            EXPECT_LE(PointDistance(l, {100, 0}), 20.0 + 1e-9);
        }
    }
}

TEST(OffsetPolyline, EastBoundLine) {
    const Offsets o = Offset({0, 0, 100, 0}, 10.0);
    ASSERT_EQ(o.result, 1);
    EXPECT_EQ(o.left, (Pts{0, 10, 100, 10}));
    EXPECT_EQ(o.right, (Pts{0, -10, 100, -10}));
    // A negative distance exchanges the sides.
    const Offsets n = Offset({0, 0, 100, 0}, -10.0);
    EXPECT_EQ(n.left, o.right);
    EXPECT_EQ(n.right, o.left);
}

TEST(OffsetPolyline, VerySharpCornerRepeatsThePreviousPoints) {
    const Offsets o = Offset({0, 0, 100, 0, 0, 5}, 10.0);
    ASSERT_EQ(o.result, 1);
    ASSERT_EQ(o.left.size(), 6u);
    EXPECT_EQ(o.left[2], o.left[0]);
    EXPECT_EQ(o.left[3], o.left[1]);
    EXPECT_EQ(o.right[2], o.right[0]);
    EXPECT_EQ(o.right[3], o.right[1]);
    // Without the rule the bisector point would stand about 400 from the vertex.
    for (size_t k = 0; k < o.left.size(); k += 2)
        EXPECT_LT(std::hypot(o.left[k] - 100, o.left[k + 1]), 101.0);
}

TEST(OffsetPolyline, LoopOfTheInnerSideIsCutAtTheCrossing) {
    const Pts line = {0, -100, 100, 0, 100, 5, 0, 105, -50, 130};
    const double d = 10.0;
    const Offsets o = Offset(line, d);
    ASSERT_EQ(o.result, 1);
    EXPECT_FALSE(SelfCrosses(o.left));
    // The crossing point replaced the inner mitre points: it lies d from the first and
    // the third source segments.
    ASSERT_EQ(o.left.size(), 8u);
    const double x = o.left[2], y = o.left[3];
    EXPECT_NEAR(geomtest::SegDistance(x, y, 0, -100, 100, 0), d, 1e-9);
    EXPECT_NEAR(geomtest::SegDistance(x, y, 100, 5, 0, 105), d, 1e-9);
    EXPECT_LT(x, 90.0);
    // The outer side keeps its mitres.
    EXPECT_EQ(o.right.size(), 10u);
}

TEST(OffsetPolyline, InnerCornerWithAShortSideTurnsWhereTheOffsetsMeet) {
    // A left turn of 72 degrees onto a side of 3.2, then on up to the north-west: the
    // mitre point of the first corner lies 7.2 back along the first side, beyond the short
    // one, and only 5.9 from the third. The left side turns where the first side's offset
    // meets the third's instead.
    const Pts line = {0, 0, 100, 0, 101, 3, 90, 40};
    const double d = 10.0;
    const Offsets o = Offset(line, d);
    ASSERT_EQ(o.result, 1);
    EXPECT_FALSE(SelfCrosses(o.left));
    for (size_t k = 0; k + 1 < o.left.size(); k += 2)
        EXPECT_GT(geomtest::LineDistance(line, o.left[k], o.left[k + 1]), d * (1 - 1e-9)) << k;
    ASSERT_EQ(o.left.size(), 6u);
    EXPECT_NEAR(geomtest::SegDistance(o.left[2], o.left[3], 0, 0, 100, 0), d, 1e-9);
    EXPECT_NEAR(geomtest::SegDistance(o.left[2], o.left[3], 101, 3, 90, 40), d, 1e-9);
    // The outer side keeps its mitres.
    EXPECT_EQ(o.right.size(), 8u);
}

TEST(OffsetPolyline, ClosedSquare) {
    // Counterclockwise: the left side is inner; its last segment crosses its first, and the
    // loop there is the whole inner ring. With the left side finished the closing corner
    // is not added to either side.
    const Offsets o = Offset({0, 0, 100, 0, 100, 100, 0, 100, 0, 0}, 10.0);
    ASSERT_EQ(o.result, 1);
    ExpectPts(o.left, {10, 10, 90, 10, 90, 90, 10, 90, 10, 10}, 1e-12);
    ExpectPts(o.right, {0, -10, 110, -10, 110, 110, -10, 110, -10, 0}, 1e-12);
    // Clockwise: the right side is inner, the left one gets the closing corner and its
    // first point again.
    const Offsets cw = Offset({0, 0, 0, 100, 100, 100, 100, 0, 0, 0}, 10.0);
    ASSERT_EQ(cw.result, 1);
    EXPECT_NEAR(std::fabs(geomtest::SignedArea2(cw.right)) / 2, 80.0 * 80.0, 1e-6);
    EXPECT_EQ(cw.left[0], cw.left[cw.left.size() - 2]);
    EXPECT_EQ(cw.left[1], cw.left.back());
    EXPECT_FALSE(SelfCrosses(cw.left));
    EXPECT_NEAR(std::fabs(geomtest::SignedArea2(cw.left)) / 2, 120.0 * 120.0, 1e-6);
}

TEST(OffsetPolyline, NothingWrittenPastTheRoom) {
    const Pts line = {0, 0, 100, 0, 100, 100, 0, 100};
    std::unique_ptr<double[]> l(new double[4]), r(new double[4]);
    l[0] = r[0] = -777;
    int lc = -1, rc = -1;
    EXPECT_EQ(OffsetPolyline(line.data(), 7, 10.0, l.get(), r.get(), &lc, &rc, 4), -1);
    EXPECT_EQ(l[0], -777);
    EXPECT_EQ(lc, -1);
    EXPECT_EQ(OffsetPolyline(line.data(), 1, 10.0, l.get(), r.get(), &lc, &rc, 4), -1);  // one point

    // A loop cut needs the pending point inside the room.
    Pts side = {0, 0, 10, 0, 10, 10, 5, 10, 5, -5};
    int count = 8;
    EXPECT_FALSE(CutOffsetLoopRight(side.data(), &count, 9, 4, 10, false));
    EXPECT_EQ(count, 8);
    EXPECT_EQ(side[2], 10.0);
    EXPECT_FALSE(CutOffsetLoopRight(side.data(), &count, 10, 4, 10, false));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Pts(side.begin(), side.begin() + 6), (Pts{0, 0, 5, 0, 5, -5}));
}

TEST(CutOffsetLoop, FinalAndClosedRules) {
    // A side (0,0) (10,0) (10,10) (0,10) and a pending point that crosses the first segment.
    const Pts base = {0, 0, 10, 0, 10, 10, 5, 10, 5, -5};
    struct Case {
        const char* name;
        bool left, closed, final;
        TRectD rect;
        bool finished;
        Pts expected;
    } cases[] = {
        {"open, not final: cut", true, false, false, {}, false, {0, 0, 5, 0, 5, -5}},
        {"open, final, right: X and the rest", false, false, true, {}, true, {5, 0, 10, 0, 10, 10, 5, 10}},
        {"closed, final, right: the loop", false, true, true, {}, true, {5, 0, 10, 0, 10, 10, 5, 10, 5, 0}},
        {"closed, final, left: the loop",
         true,
         true,
         true,
         {100, 100, 200, 200},
         true,
         {5, 0, 10, 0, 10, 10, 5, 10, 5, 0}},
        {"closed, left, loop holds the source",
         true,
         true,
         false,
         {6, 1, 9, 9},
         true,
         {5, 0, 10, 0, 10, 10, 5, 10, 5, 0}},
        {"closed, left, source elsewhere: cut",
         true,
         true,
         false,
         {100, 100, 200, 200},
         false,
         {0, 0, 5, 0, 5, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pts side = base;
        side.resize(12);
        int count = 8;
        const int processed = c.final ? 11 : 4;
        const bool finished =
            c.left ? CutOffsetLoopLeft(c.rect, side.data(), &count, 12, processed, 10, c.closed)
                   : CutOffsetLoopRight(side.data(), &count, 12, processed, 10, c.closed);
        EXPECT_EQ(finished, c.finished);
        // An unfinished side still holds its pending point after the count.
        const int shown = finished ? count : count + 2;
        EXPECT_EQ(Pts(side.begin(), side.begin() + shown), c.expected);
    }
}

TEST(ThinSharpVertices, Table) {
    struct Case {
        const char* name;
        Pts in, out;
    } cases[] = {
        {"right angle stays", {0, 0, 10, 0, 10, 10}, {0, 0, 10, 0, 10, 10}},
        {"70 degrees stays",
         {0, 0, 10, 0, 10 - 10 * std::cos(70 * M_PI / 180), 10 * std::sin(70 * M_PI / 180)},
         {0, 0, 10, 0, 10 - 10 * std::cos(70 * M_PI / 180), 10 * std::sin(70 * M_PI / 180)}},
        {"60 degrees goes",
         {0, 0, 10, 0, 5, 10 * std::sin(60 * M_PI / 180)},
         {0, 0, 5, 10 * std::sin(60 * M_PI / 180)}},
        {"spike goes, ends stay", {0, 0, 10, 0, 0, 1, 0, 2}, {0, 0, 0, 1, 0, 2}},
        {"two points untouched", {0, 0, 10, 0}, {0, 0, 10, 0}},
        {"sharp only after a later removal", {0, 0, 10, 0, 20, 0, 5, 1, 5, 20}, {0, 0, 5, 1, 5, 20}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        int count = int(c.in.size());
        ThinSharpVertices(c.in.data(), &count);
        ExpectPts(Pts(c.in.begin(), c.in.begin() + count), c.out, 1e-12);
    }
}

TEST(OffsetPolylineOracle, RandomGentleLinesAgainstGeos) {
    std::mt19937 rng(1810);
    geomtest::Geos geos;
    for (int n = 0; n < 200; ++n) {
        const double d = std::uniform_real_distribution<double>(5.0, 500.0)(rng);
        const Pts line = geomtest::GentleLine(rng, 3 + n % 40, 2.0 * d, 6.0 * d, 45.0, 60.0);
        SCOPED_TRACE(n);
        const Offsets o = Offset(line, d);
        ASSERT_EQ(o.result, 1);
        for (int s = 0; s < 2; ++s) {
            const Pts& side = s == 0 ? o.left : o.right;
            for (size_t k = 0; k < side.size(); k += 2) {
                int seg = 0;
                const double dist = geomtest::LineDistance(line, side[k], side[k + 1], &seg);
                EXPECT_GE(dist, d * (1 - 1e-9));
                EXPECT_LE(dist, d / 0.1);
                const double cross = (line[seg + 2] - line[seg]) * (side[k + 1] - line[seg + 1]) -
                                     (line[seg + 3] - line[seg + 1]) * (side[k] - line[seg]);
                EXPECT_EQ(cross > 0, s == 0) << "vertex " << k;
            }
            const auto mine = geos.Line(side);
            const auto ref = geos.Offset(geos.Line(line), s == 0 ? d : -d);
            ASSERT_TRUE(ref);
            EXPECT_LE(geos.Hausdorff(mine, ref), 0.05 * d);
        }
    }
}

TEST(OffsetPolylineOracle, GridFindsTheSameCrossingsAsTheScan) {
    std::mt19937 rng(1811);
    int cut = 0;
    for (int n = 0; n < 60; ++n) {
        const double d = 50.0;
        const Pts line = geomtest::GentleLine(rng, 50 + n * 5, 0.2 * d, 3.0 * d, 150.0, 85.0);
        Pts closed = line;
        if (n % 3 == 0) closed.insert(closed.end(), {line[0], line[1]});
        SCOPED_TRACE(n);
        const Offsets scan = Offset(closed, d, INT_MAX);
        const Offsets grid = Offset(closed, d, 0);
        ASSERT_EQ(scan.result, 1);
        EXPECT_EQ(grid.left, scan.left);
        EXPECT_EQ(grid.right, scan.right);
        cut += int(scan.left.size() + scan.right.size() < 2 * closed.size());
    }
    EXPECT_GT(cut, 30);  // the lines do make loops
}

// A closed wavy contour of many short sides, whose inner offset cuts a loop in every bay
// it cannot follow: cells a few sides wide, lists emptied by cuts and refilled, against
// the plain scan.
TEST(OffsetPolylineOracle, GridCutsTheLoopsOfAWavyContourAsTheScan) {
    for (const double d : {150.0, 300.0, 450.0, -300.0}) {
        SCOPED_TRACE(d);
        Pts contour;
        const int vertices = 3000;
        for (int k = 0; k < vertices; ++k) {
            const double a = 2 * M_PI * k / vertices;
            const double r = 10000.0 + 500.0 * std::sin(25 * a) + 40.0 * std::sin(310 * a);
            contour.push_back(500000.0 + r * std::cos(a));
            contour.push_back(6000000.0 + r * std::sin(a));
        }
        contour.push_back(contour[0]);
        contour.push_back(contour[1]);
        const Offsets scan = Offset(contour, d, INT_MAX);
        const Offsets grid = Offset(contour, d, 0);
        ASSERT_EQ(scan.result, 1);
        EXPECT_EQ(grid.left, scan.left);
        EXPECT_EQ(grid.right, scan.right);
        // Loops were cut on one side.
        EXPECT_LT(std::min(scan.left.size(), scan.right.size()), contour.size() - 200);
    }
}

}  // namespace

namespace {

// Random closed contours of many short sides broken by long slanting chords (bays bridged
// as a large buffer distance does), at distances below and above the bays' curvature
// radius: the grid's cells along a long side and along a long new segment must hold
// every crossing the plain scan finds.
TEST(OffsetPolylineOracle, GridCutsRandomContoursWithLongChordsAsTheScan) {
    std::mt19937 rng(1813);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Case {
        const char* name;
        int vertices;
        int waves;
        double amplitude;
        int chordEvery;  // every so many vertices the next ones are skipped: a long chord
        double d;
    };
    const Case cases[] = {
        {"gentle, small d", 2000, 15, 300.0, 0, 100.0},
        {"tight bays, d past their radius", 2500, 40, 900.0, 0, 700.0},
        {"chords, small d", 3000, 30, 600.0, 97, 150.0},
        {"chords, large d", 3000, 30, 600.0, 61, 900.0},
        {"chords, right side outward", 3000, 30, 600.0, 83, -500.0},
    };
    int cut = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int variant = 0; variant < 3; ++variant) {
            const double phase = unit(rng) * 2 * M_PI, wobble = 0.1 + 0.2 * unit(rng);
            Pts contour;
            for (int k = 0; k < c.vertices; ++k) {
                if (c.chordEvery > 0 && k % c.chordEvery == c.chordEvery - 1) k += 1 + int(unit(rng) * 25);
                const double a = 2 * M_PI * k / c.vertices;
                const double r = 20000.0 + c.amplitude * std::sin(c.waves * a + phase) +
                                 wobble * c.amplitude * std::sin(7 * c.waves * a) + 5.0 * unit(rng);
                contour.push_back(400000.0 + r * std::cos(a));
                contour.push_back(6100000.0 + r * std::sin(a));
            }
            contour.push_back(contour[0]);
            contour.push_back(contour[1]);
            const Offsets scan = Offset(contour, c.d, INT_MAX);
            const Offsets grid = Offset(contour, c.d, 0);
            ASSERT_EQ(scan.result, 1);
            ASSERT_EQ(grid.result, 1);
            EXPECT_EQ(grid.left, scan.left);
            EXPECT_EQ(grid.right, scan.right);
            cut += int(std::min(scan.left.size(), scan.right.size()) + 20 < contour.size());
        }
    }
    EXPECT_GE(cut, 6);  // the contours do make loops
}

TEST(OffsetPolylineOracle, GridSurvivesCoordinatesNoCellHolds) {
    std::mt19937 rng(1812);
    Pts line = geomtest::GentleLine(rng, 100, 10.0, 150.0, 150.0, 85.0);
    line[41] = NAN;
    line[80] = 1e300;
    const Offsets scan = Offset(line, 50.0, INT_MAX);
    const Offsets grid = Offset(line, 50.0, 0);
    ASSERT_EQ(grid.result, 1);
    ASSERT_EQ(grid.left.size(), scan.left.size());
    ASSERT_EQ(grid.right.size(), scan.right.size());
    EXPECT_EQ(std::memcmp(grid.left.data(), scan.left.data(), 8 * grid.left.size()), 0);
    EXPECT_EQ(std::memcmp(grid.right.data(), scan.right.data(), 8 * grid.right.size()), 0);
}

}  // namespace

}  // namespace test_offsetline_cases

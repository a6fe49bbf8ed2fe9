// Buffer zones: points, lines with caps and bands, closed contours, contour preparation,
// output room, and GEOS buffers as the reference on random lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "editengine/bufferzone.h"
#include "editengine/polyline.h"
#include "geomtest.h"
#include "model/geometry.h"

namespace test_bufferzone_cases {

namespace {

using geomtest::Pts;

struct Zone {
    int result = 0;
    int count = -1;
    Pts pts;
};

// The zone in an array of exactly the room the site search gives (2 x count + 100, or
// more when asked), so that a write past it is caught.
Zone Buffer(Pts points, char kind, double d, int side, int step = 30, int room = -1) {
    if (room < 0) room = 2 * int(points.size()) + 100;
    std::unique_ptr<double[]> out(new double[room]);
    Zone z;
    z.result =
        BuildBufferZone(points.data(), int(points.size()), kind, d, side, out.get(), room, &z.count, step);
    if (z.result == 1) z.pts.assign(out.get(), out.get() + z.count);
    return z;
}

bool Closed(const Pts& p) {
    return p.size() >= 4 && p[0] == p[p.size() - 2] && p[1] == p.back();
}

int Inside(const Pts& ring, double x, double y) {
    const int n = int(ring.size());
    return PointInPolygon(ring.data(), &n, x, y);
}

TEST(BuildBufferZone, PointGivesAClosedRing) {
    const Zone z = Buffer({500, 700}, '1', 100.0, 0);
    ASSERT_EQ(z.result, 1);
    EXPECT_EQ(z.count, 26);
    EXPECT_TRUE(Closed(z.pts));
    for (size_t k = 0; k < z.pts.size(); k += 2)
        EXPECT_NEAR(std::hypot(z.pts[k] - 500, z.pts[k + 1] - 700), 100.0, 1e-9);
    EXPECT_GT(geomtest::SignedArea2(z.pts), 0.0);
    // Room for the ring only at step 30: step 5 (146 doubles) does not fit into 2 x 2 + 100.
    const Zone fine = Buffer({500, 700}, '1', 100.0, 0, 5);
    EXPECT_EQ(fine.result, -1);
    EXPECT_EQ(fine.count, -1);
}

TEST(BuildBufferZone, EastBoundLineBothSides) {
    const Zone z = Buffer({0, 0, 1000, 0}, '2', 100.0, kBufferBoth);
    ASSERT_EQ(z.result, 1);
    ASSERT_EQ(z.count, 34);
    const Pts& p = z.pts;
    // The south offset line from west to east.
    EXPECT_EQ(Pts(p.begin(), p.begin() + 4), (Pts{0, -100, 1000, -100}));
    // Half a circle around the east end, counterclockwise from the south-east.
    for (int k = 4; k < 16; k += 2) {
        EXPECT_NEAR(std::hypot(p[k] - 1000, p[k + 1]), 100.0, 1e-9);
        EXPECT_GE(p[k], 1000.0 - 1e-9);
    }
    EXPECT_LT(p[5], 0.0);
    EXPECT_GT(p[15], 99.0);
    // The north offset line from east to west.
    EXPECT_EQ(Pts(p.begin() + 16, p.begin() + 20), (Pts{1000, 100, 0, 100}));
    // Half a circle around the west end, then the closing point.
    for (int k = 20; k < 32; k += 2) {
        EXPECT_NEAR(std::hypot(p[k], p[k + 1]), 100.0, 1e-9);
        EXPECT_LE(p[k], 1e-9);
    }
    EXPECT_GT(p[21], 0.0);
    EXPECT_LT(p[31], -99.0);
    EXPECT_TRUE(Closed(p));
    EXPECT_GT(geomtest::SignedArea2(p), 0.0);
}

TEST(BuildBufferZone, EastBoundLineBands) {
    struct Case {
        const char* name;
        int side;
        int result;
        Pts expected;
    } cases[] = {
        {"right band", kBufferRight, 1, {0, 0, 1000, 0, 1000, -100, 0, -100, 0, 0}},
        {"left band", kBufferLeft, 1, {0, 0, 1000, 0, 1000, 100, 0, 100, 0, 0}},
        {"inner is for closed contours", kBufferInner, -1, {}},
        {"side 5", 5, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Zone z = Buffer({0, 0, 1000, 0}, '2', 100.0, c.side);
        EXPECT_EQ(z.result, c.result);
        EXPECT_EQ(z.pts, c.expected);
        if (c.result < 0) {
            EXPECT_EQ(z.count, -1);
        }
    }
}

TEST(BuildBufferZone, ClosedSquare) {
    const Pts ccw = {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0};
    const Pts cw = {0, 0, 0, 1000, 1000, 1000, 1000, 0, 0, 0};
    struct Case {
        const char* name;
        const Pts* square;
        char kind;
        int side;
        int result;
        double area;  // of the offset ring alone
    } cases[] = {
        {"outer ring", &ccw, '3', kBufferOuter, 1, 1200.0 * 1200.0},
        {"inner ring", &ccw, '3', kBufferInner, 1, 800.0 * 800.0},
        {"both rings", &ccw, '3', kBufferBoth, 1, 0},
        {"closed line, left band is the inner one", &ccw, '2', kBufferLeft, 1, 800.0 * 800.0},
        {"closed line, right band is the outer one", &ccw, '2', kBufferRight, 1, 1200.0 * 1200.0},
        {"side 5", &ccw, '3', 5, -1, 0},
        {"clockwise, outer", &cw, '3', kBufferOuter, -1, 0},
        {"clockwise, inner", &cw, '3', kBufferInner, -1, 0},
        {"clockwise, both", &cw, '3', kBufferBoth, -1, 0},
        {"clockwise line, band", &cw, '2', kBufferLeft, -1, 0},
        {"clockwise line, band", &cw, '2', kBufferRight, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Zone z = Buffer(*c.square, c.kind, 100.0, c.side);
        EXPECT_EQ(z.result, c.result);
        if (c.result < 0) {
            EXPECT_EQ(z.count, -1);
            continue;
        }
        EXPECT_TRUE(Closed(z.pts));
        if (c.side == kBufferBoth) {
            // The inner ring followed by the outer ring reversed.
            EXPECT_EQ(Inside(z.pts, 500, 500), -1);
            EXPECT_EQ(Inside(z.pts, 500, -50), 1);
            EXPECT_EQ(Inside(z.pts, 500, 50), 1);
            continue;
        }
        // A band of a closed line starts with the contour (5 points), then the ring.
        const Pts ring = c.kind == '2' ? Pts(z.pts.begin() + 10, z.pts.end() - 2) : z.pts;
        EXPECT_NEAR(std::fabs(geomtest::SignedArea2(ring)) / 2, c.area, 1e-6);
        if (c.kind == '2') {
            EXPECT_EQ(Pts(z.pts.begin(), z.pts.begin() + 10),
                      (Pts{1000, 0, 0, 0, 0, 1000, 1000, 1000, 1000, 0}));
        }
    }
}

TEST(BuildBufferZone, ClosedInputIsRotatedInPlace) {
    // Taller than wide: it starts at its lowest point; the input becomes that rotation.
    Pts tall = {0, 100, 50, 0, 100, 100, 100, 2000, 0, 2000, 0, 100};
    std::vector<double> out(2 * tall.size() + 100);
    int n = 0;
    ASSERT_EQ(BuildBufferZone(tall.data(), 12, '3', 10.0, kBufferOuter, out.data(), int(out.size()), &n, 30),
              1);
    EXPECT_EQ(tall, (Pts{50, 0, 100, 100, 100, 2000, 0, 2000, 0, 100, 50, 0}));
}

TEST(BuildBufferZone, NothingWrittenPastTheRoom) {
    // A short line at step 1: the two caps alone need about 2 x 180 points.
    const Zone fine = Buffer({0, 0, 10, 0}, '2', 100.0, kBufferBoth, 1);
    EXPECT_EQ(fine.result, -1);
    EXPECT_EQ(fine.count, -1);
    const Zone roomy = Buffer({0, 0, 10, 0}, '2', 100.0, kBufferBoth, 1, 2000);
    EXPECT_EQ(roomy.result, 1);
    EXPECT_GT(roomy.count, 700);
    // The stated room of 2 x count + 100 holds a zigzag line of step 30.
    std::mt19937 rng(1820);
    const Pts line = geomtest::GentleLine(rng, 200, 20.0, 200.0, 110.0, 55.0);
    EXPECT_EQ(Buffer(line, '2', 50.0, kBufferBoth).result, 1);
    EXPECT_EQ(Buffer(line, '2', 50.0, kBufferBoth, 30, 50).result, -1);
    EXPECT_EQ(Buffer({0, 0}, '2', 50.0, kBufferBoth).result, -1);  // one point is no line
    EXPECT_EQ(Buffer({0, 0, 10, 0}, '2', 50.0, kBufferBoth, 0).result, -1);
}

TEST(AppendRoundCap, DegenerateBandAndDirection) {
    const Pts line = {0, 0, 1000, 0};
    const Pts band = {0, -100, 1000, -100, 1000, 100, 0, 100, 0, -100};
    Pts out(40, -777);
    int n = 0;
    // The far end of the band: 6 vertices of the outer half, in ring order.
    ASSERT_TRUE(AppendRoundCap(1000, -100, 100, 30, band.data(), 10, line.data(), 4, out.data(), &n, 40));
    EXPECT_EQ(n, 12);
    for (int k = 0; k < n; k += 2) EXPECT_GE(out[k], 1000 - 1e-9);
    // A band that holds the test vertex gets 8 vertices in reverse order from the nearest.
    const Pts wide = {-500, -500, 2000, -500, 2000, 500, -500, 500, -500, -500};
    n = 0;
    ASSERT_TRUE(AppendRoundCap(1000, -100, 100, 30, wide.data(), 10, line.data(), 4, out.data(), &n, 40));
    EXPECT_EQ(n, 16);
    // Too little room: nothing is written.
    n = 30;
    out[30] = -777;
    EXPECT_FALSE(AppendRoundCap(1000, -100, 100, 30, band.data(), 10, line.data(), 4, out.data(), &n, 40));
    EXPECT_EQ(n, 30);
    EXPECT_EQ(out[30], -777);
    const Pts flat = {0, 0, 10, 0, 20, 0, 0, 0};
    n = 0;
    EXPECT_FALSE(AppendRoundCap(1000, -100, 100, 30, flat.data(), 8, line.data(), 4, out.data(), &n, 40));
    EXPECT_EQ(n, 0);
}

TEST(RemoveSmallCorners, Table) {
    struct Case {
        const char* name;
        TPntList in, out;
    } cases[] = {
        {"closed triangle unchanged", {{0, 0}, {10, 0}, {0, 5}, {0, 0}}, {{0, 0}, {10, 0}, {0, 5}, {0, 0}}},
        {"four corners, none small",
         {{0, 0}, {1000, 0}, {1000, 10}, {0, 10}, {0, 0}},
         {{0, 0}, {1000, 0}, {1000, 10}, {0, 10}, {0, 0}}},
        {"four corners, obtuse corner before a short edge",
         {{0, 0}, {1000, 0}, {1050, 50}, {0, 500}, {0, 0}},
         {{0, 0}, {1050, 50}, {0, 500}, {0, 0}}},
        // Rule C drops the acute corner's vertex, rule B then the spike after the short edge.
        {"acute corner with close neighbours",
         {{0, 0}, {1000, 0}, {1000, 1000}, {960, 0.5}, {900, 1000}, {0, 1000}, {0, 0}},
         {{0, 0}, {1000, 0}, {900, 1000}, {0, 1000}, {0, 0}}},
        {"open line, taken as a ring",
         {{0, 0}, {1000, 0}, {1000, 1000}, {960, 0.5}, {900, 1000}},
         {{0, 0}, {1000, 0}, {900, 1000}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RemoveSmallCorners(&c.in, 100.0));
        EXPECT_EQ(c.in, c.out);
    }
    EXPECT_FALSE(RemoveSmallCorners(nullptr, 100.0));
    EXPECT_FALSE(DropNearAndCollinear(nullptr, 0.05));
}

TEST(DropNearAndCollinear, Table) {
    struct Case {
        const char* name;
        TPntList in, out;
    } cases[] = {
        {"near copies", {{0, 0}, {0.01, 0.04}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        {"collinear run", {{0, 0}, {5, 0}, {7, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        {"0.05 apart stays", {{0, 0}, {0.05, 0}, {0.05, 10}}, {{0, 0}, {0.05, 0}, {0.05, 10}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DropNearAndCollinear(&c.in, 0.05));
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(CurvatureRuns, OpenAndClosedLists) {
    // An S: left turns, then right turns.
    const TPntList s = {{0, 0}, {10, 0}, {20, 5}, {30, 15}, {40, 20}, {50, 20}};
    std::vector<double> curv;
    ComputeCurvatures(s, &curv);
    ASSERT_EQ(curv.size(), s.size());
    EXPECT_EQ(curv[0], curv[1]);
    EXPECT_EQ(curv[5], curv[4]);
    EXPECT_GT(curv[1], 0.0);
    EXPECT_LT(curv[4], 0.0);
    std::vector<TCurveRun> runs(3);  // old content is dropped
    SplitByCurvatureSign(s, curv, &runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Start, 0);
    EXPECT_EQ(runs[0].Direction, 1);
    EXPECT_EQ(runs[1].End, 5);
    EXPECT_EQ(runs[1].Direction, -1);
    EXPECT_EQ(runs[1].Start, runs[0].End - 1);  // consecutive runs share two vertices

    // A closed convex ring is one run.
    const TPntList ring = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    ComputeCurvatures(ring, &curv);
    SplitByCurvatureSign(ring, curv, &runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Start, 0);
    EXPECT_EQ(runs[0].End, 4);
    EXPECT_EQ(runs[0].Deviation, -1.0);
}

// A 24-gon of radius 5000 with shallow dents (runs of both signs, no bay deeper than 10),
// its rightmost vertex split into three on a vertical edge. The middle one comes first, so
// the prepared contour starts on a straight vertex: the run before the wrapping last run
// is then a convex stretch with vertices of its own.
Pts DentedRing(double dentDepth) {
    Pts ring = {105000, 200000, 105000, 200100};
    for (int j = 1; j < 24; ++j) {
        const double a = j * 2 * M_PI / 24;
        const double r = (j % 6 == 3) ? 5000 * std::cos(M_PI / 12) - dentDepth : 5000;
        ring.push_back(100000 + r * std::cos(a));
        ring.push_back(200000 + r * std::sin(a));
    }
    ring.insert(ring.end(), {105000, 199900, 105000, 200000});
    return ring;
}

std::vector<std::pair<double, double>> Vertices(const Pts& p) {
    std::vector<std::pair<double, double>> v;
    for (size_t k = 0; k < p.size(); k += 2) v.emplace_back(p[k], p[k + 1]);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

TEST(PrepareClosedContour, LargeDistanceKeepsEveryRun) {
    // Dented by 5 below the chord of the neighbours: concave vertices, shallow bays.
    Pts ring = DentedRing(5.0);
    const int count = int(ring.size());
    std::vector<double> near(4 * count), far(4 * count);
    int nNear = 0, nFar = 0;
    Pts a = ring, b = ring;
    ASSERT_TRUE(PrepareClosedContour(a.data(), count, 600.0, near.data(), 4 * count, &nNear));
    ASSERT_TRUE(PrepareClosedContour(b.data(), count, 800.0, far.data(), 4 * count, &nFar));
    // The runs do alternate.
    TPntList list;
    for (int k = 0; k < nNear; k += 2) list.emplace_back(near[k], near[k + 1]);
    std::vector<double> curv;
    std::vector<TCurveRun> runs;
    ComputeCurvatures(list, &curv);
    SplitByCurvatureSign(list, curv, &runs);
    ASSERT_GE(runs.size(), 6u);

    const Pts pn(near.begin(), near.begin() + nNear), pf(far.begin(), far.begin() + nFar);
    EXPECT_TRUE(Closed(pf));
    // The same vertices, but for the straight start vertex, which the contour built from the
    // runs no longer starts with and so drops as collinear.
    auto expected = Vertices(pn);
    expected.erase(std::find(expected.begin(), expected.end(), std::pair{105000.0, 200000.0}));
    EXPECT_EQ(Vertices(pf), expected);
    // Only the closing point repeats the start.
    for (int k = 2; k + 2 < nFar; k += 2) EXPECT_FALSE(pf[k] == pf[0] && pf[k + 1] == pf[1]) << k;
    // No chord across skipped vertices: every edge is a ring edge.
    for (int k = 0; k + 3 < nFar; k += 2)
        EXPECT_LT(std::hypot(pf[k + 2] - pf[k], pf[k + 3] - pf[k + 1]), 1310.0) << k;
    EXPECT_LT(geomtest::SignedArea2(pf), 0.0);  // clockwise
}

TEST(PrepareClosedContour, LargeDistanceBridgesDeepBays) {
    // A square of 10000 with a bay 450 deep bowing into it from the bottom and the top edge.
    Pts ring = {0,     0,    3000,  0,    4000, 300,  5000, 450,  6000, 300,  7000,  0, 10000, 0, 10000,
                10000, 7000, 10000, 6000, 9700, 5000, 9550, 4000, 9700, 3000, 10000, 0, 10000, 0, 0};
    const int count = int(ring.size());
    std::vector<double> near(4 * count), far(4 * count);
    int nNear = 0, nFar = 0;
    Pts a = ring, b = ring;
    ASSERT_TRUE(PrepareClosedContour(a.data(), count, 600.0, near.data(), 4 * count, &nNear));
    ASSERT_TRUE(PrepareClosedContour(b.data(), count, 800.0, far.data(), 4 * count, &nFar));
    const Pts pn(near.begin(), near.begin() + nNear), pf(far.begin(), far.begin() + nFar);
    EXPECT_EQ(nNear, count);
    EXPECT_TRUE(Closed(pf));
    auto has = [](const Pts& p, double x, double y) {
        for (size_t k = 0; k + 1 < p.size(); k += 2)
            if (p[k] == x && p[k + 1] == y) return true;
        return false;
    };
    // The bays' inner vertices are left out. In the bottom bay the vertex before it moves
    // half-way to the one after; the top bay, where the contour starts and ends, is closed
    // across.
    for (auto [x, y] : {std::pair{5000.0, 450.0}, {6000.0, 300.0}, {5000.0, 9550.0}}) {
        EXPECT_TRUE(has(pn, x, y));
        EXPECT_FALSE(has(pf, x, y)) << x << " " << y;
    }
    EXPECT_TRUE(has(pf, 5000, 300));
    EXPECT_TRUE(has(pf, 4000, 9700));
    EXPECT_TRUE(has(pf, 6000, 9700));
    EXPECT_TRUE(has(pf, 10000, 10000));
    EXPECT_EQ(nFar, count - 4);
    EXPECT_LT(geomtest::SignedArea2(pf), 0.0);
}

TEST(PrepareClosedContour, RefusesClockwiseAndShortRoom) {
    Pts cw = {0, 0, 0, 1000, 1000, 1000, 1000, 0, 0, 0};
    std::vector<double> out(40);
    int n = -1;
    EXPECT_FALSE(PrepareClosedContour(cw.data(), 10, 100.0, out.data(), 40, &n));
    EXPECT_EQ(n, -1);
    Pts ccw = {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0};
    EXPECT_FALSE(PrepareClosedContour(ccw.data(), 10, 100.0, out.data(), 8, &n));
    EXPECT_EQ(n, -1);
}

TEST(BuildBufferZoneOracle, RandomGentleLinesAgainstGeos) {
    std::mt19937 rng(1830);
    geomtest::Geos geos;
    for (int n = 0; n < 120; ++n) {
        const double d = std::uniform_real_distribution<double>(10.0, 1000.0)(rng);
        // No corner under 70 degrees: turns of at most 110.
        const Pts line = geomtest::GentleLine(rng, 2 + n % 30, 1.5 * d, 6.0 * d, 110.0, 55.0);
        SCOPED_TRACE(n);
        const Zone z = Buffer(line, '2', d, kBufferBoth);
        ASSERT_EQ(z.result, 1);
        ASSERT_TRUE(Closed(z.pts));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int s = 0; s < 200; ++s) {
            // Near points: around a random point of the line.
            const int seg = 2 * int(unit(rng) * (line.size() / 2 - 1));
            const double t = unit(rng), ang = unit(rng) * 2 * M_PI, r = unit(rng) * 0.95 * d;
            const double x = line[seg] + t * (line[seg + 2] - line[seg]) + r * std::cos(ang);
            const double y = line[seg + 1] + t * (line[seg + 3] - line[seg + 1]) + r * std::sin(ang);
            if (geomtest::LineDistance(line, x, y) < 0.95 * d) {
                EXPECT_EQ(Inside(z.pts, x, y), 1) << x << " " << y;
            }
            // Far points: beyond 10 d.
            const double fx = line[seg] + 12 * d * std::cos(ang), fy = line[seg + 1] + 12 * d * std::sin(ang);
            if (geomtest::LineDistance(line, fx, fy) > 10 * d) {
                EXPECT_EQ(Inside(z.pts, fx, fy), -1);
            }
        }
        const double mine = std::fabs(geomtest::SignedArea2(z.pts)) / 2;
        const double ref = geos.Area(geos.Buffer(geos.Line(line), d, 3));
        EXPECT_NEAR(mine / ref, 1.0, 0.05);
    }
}

// A closed contour's band covers what GEOS's buffer of the same (prepared) closed line
// covers: a wavy ring whose crests curve tighter than 800, so that at d = 800 its deep
// bays are bridged and every bridge meets a crest in a sharp inner corner of the outer
// side, and the ring's own start lies at such a corner. The outer ring must turn where
// the bridge's offset meets the crest's (not at the mitre point, which stands nearer than
// d to the crest), and the two rings of the zone must join without a gap.
TEST(BuildBufferZoneOracle, WavyContourBandAgainstGeos) {
    geomtest::Geos geos;
    for (int vertices : {800, 2000}) {
        const Pts ring = geomtest::WavyContour(vertices);
        for (double d : {600.0, 800.0}) {
            SCOPED_TRACE(testing::Message() << vertices << " vertices, d = " << d);
            Pts copy = ring;
            std::vector<double> prepared(ring.size() + 16);
            int n = 0;
            ASSERT_TRUE(PrepareClosedContour(copy.data(), int(copy.size()), d, prepared.data(),
                                             int(prepared.size()), &n));
            const Pts contour(prepared.begin(), prepared.begin() + n);
            const Zone z = Buffer(ring, '3', d, kBufferBoth, 30, 4 * int(ring.size()) + 1000);
            ASSERT_EQ(z.result, 1);
            // No vertex of the zone lies nearer than d to the contour.
            for (size_t k = 0; k + 1 < z.pts.size(); k += 2)
                ASSERT_GT(geomtest::LineDistance(contour, z.pts[k], z.pts[k + 1]), d * (1 - 1e-9)) << k;
            const double mine = std::fabs(geomtest::SignedArea2(z.pts)) / 2;
            const double ref = geos.Area(geos.Buffer(geos.Line(contour), d, 3));
            EXPECT_NEAR(mine / ref, 1.0, 2e-4);
        }
    }
}

}  // namespace

}  // namespace test_bufferzone_cases

// The segment and nearest-point functions against Boost.Geometry on reproducible random input,
// away from the ends where the functions snap or accept a tolerance on purpose.

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "editengine/polyline.h"
#include "geomtest.h"

namespace test_polyline_oracle_cases {

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BSegment = bg::model::segment<BPoint>;
using BLine = bg::model::linestring<BPoint>;
using BRing = bg::model::ring<BPoint, false>;  // counterclockwise

// Number of random draws per test. Filters drop some of them, so the crossing test counts what is
// left instead of assuming 4000 comparisons.
constexpr int kPairs = 4000;

// Segment parameters of the crossing of lines a-b and c-d (den 0: parallel).
bool Params(const double* s, double* t, double* u) {
    // s holds a, b, c, d as x, y pairs. With r = b - a and q = d - c the lines meet where a + t*r
    // = c + u*q, and den is the cross product of r and q. For a(0,0) b(2,0) c(1,-1) d(1,3): den =
    // 8, t = 4/8 = 0.5, u = 2/8 = 0.25, and both give the point (1,0).
    const double rx = s[2] - s[0], ry = s[3] - s[1], qx = s[6] - s[4], qy = s[7] - s[5];
    const double den = rx * qy - ry * qx;
    // On false t and u stay unwritten, so the caller must not read them.
    if (std::fabs(den) < 1e-6) return false;
    *t = ((s[4] - s[0]) * qy - (s[5] - s[1]) * qx) / den;
    *u = ((s[4] - s[0]) * ry - (s[5] - s[1]) * rx) / den;
    return true;
}

// Params only filters the input. Whether the segments cross, and where, is taken from Boost, so an
// error in Params could change which pairs are compared but not the expected answer.
TEST(PolylineOracle, SegmentCrossingsMatchBoost) {
    std::mt19937 rng(1801);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
    int crossings = 0, compared = 0;
    for (int n = 0; n < kPairs; ++n) {
        double s[8];
        for (double& v : s) v = coord(rng);
        double t, u;
        if (!Params(s, &t, &u)) continue;
        // Skip pairs that cross within a hair of an end: both answers are right there.
        if (std::fabs(t) < 1e-6 || std::fabs(t - 1) < 1e-6 || std::fabs(u) < 1e-6 || std::fabs(u - 1) < 1e-6)
            continue;
        ++compared;
        std::vector<BPoint> ref;
        bg::intersection(BSegment({s[0], s[1]}, {s[2], s[3]}), BSegment({s[4], s[5]}, {s[6], s[7]}), ref);
        // Lines that are not parallel share at most one point, so ref[0] below is the whole
        // answer.
        ASSERT_LE(ref.size(), 1u);

        double x = 0, y = 0;
        // Starts at a value that neither branch expects, so a call that leaves code unwritten
        // fails.
        int code = -1;
        IntersectSegments(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], &x, &y, &code);
        TPnt p;
        // The two functions report the opposite way round: a crossing is code 0 from
        // IntersectSegments but a result of 1 here.
        const int r = SegmentIntersection({s[0], s[1]}, {s[2], s[3]}, {s[4], s[5]}, {s[6], s[7]}, &p);
        if (ref.empty()) {
            EXPECT_EQ(code, 1) << n;
            EXPECT_EQ(r, 0) << n;
            continue;
        }
        ++crossings;
        EXPECT_EQ(code, 0) << n;
        EXPECT_NEAR(x, bg::get<0>(ref[0]), 1e-9);
        EXPECT_NEAR(y, bg::get<1>(ref[0]), 1e-9);
        EXPECT_EQ(r, 1) << n;
        EXPECT_NEAR(p.X, bg::get<0>(ref[0]), 1e-9);
        EXPECT_NEAR(p.Y, bg::get<1>(ref[0]), 1e-9);
    }
    // Without this floor a filter that skipped nearly all pairs would let the test pass empty.
    // More than 2000 of the 4000 draws must be compared.
    EXPECT_GT(compared, kPairs / 2);
    EXPECT_GT(crossings, compared / 10);  // both answers well represented
}

TEST(PolylineOracle, DistancesMatchBoost) {
    std::mt19937 rng(1802);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
    for (int n = 0; n < kPairs; ++n) {
        const TPnt a(coord(rng), coord(rng)), b(coord(rng), coord(rng)), p(coord(rng), coord(rng));
        if (PointDistance(a, b) < 10.0 || PointDistance(p, a) < 1e-3 || PointDistance(p, b) < 1e-3) continue;
        const double ref = bg::distance(BPoint(p.X, p.Y), BSegment({a.X, a.Y}, {b.X, b.Y}));
        const TPnt foot = NearestPointOnSegment(a, b, p);
        // Boost gives only the distance, so the foot is checked through its own distance to p.
        EXPECT_NEAR(PointDistance(foot, p), ref, 1e-9) << n;
        double x, y;
        // Segments of 10 or more: the one-unit snap cannot apply.
        EXPECT_NEAR(std::sqrt(NearestOnSegmentSq(&x, &y, p.X, p.Y, a.X, a.Y, b.X, b.Y)), ref, 1e-9) << n;
        // Ties the point written to x and y to the squared distance returned, which could
        // otherwise be right on its own.
        EXPECT_NEAR(std::hypot(x - p.X, y - p.Y), ref, 1e-9) << n;
    }
}

TEST(PolylineOracle, NearestOnPolylineAndFindSegmentMatchBoost) {
    std::mt19937 rng(1803);
    std::uniform_real_distribution<double> off(-300.0, 300.0);
    for (int n = 0; n < 300; ++n) {
        const geomtest::Pts line = geomtest::GentleLine(rng, 12, 50.0, 200.0, 80.0, 80.0, 0.0, 0.0);
        BLine bl;
        for (size_t k = 0; k < line.size(); k += 2) bl.push_back(BPoint(line[k], line[k + 1]));
        // The query point lies within 300 of a vertex on each axis, and n % 12 walks through the
        // first twelve vertices in turn.
        const double px = line[2 * (n % 12)] + off(rng), py = line[2 * (n % 12) + 1] + off(rng);
        const double ref = bg::distance(BPoint(px, py), bl);
        double x, y;
        int seg = -1;
        // The first argument counts doubles, not points: two for each vertex.
        ASSERT_EQ(NearestPointOnPolyline(int(line.size()), line.data(), &x, &y, px, py, &seg), 1);
        EXPECT_NEAR(std::hypot(x - px, y - py), ref, 1e-9) << n;
        // The tolerance is squared; a point farther away is not found.
        double tol = (ref + 1.0) * (ref + 1.0);
        const int found = FindSegmentNear(int(line.size()), line.data(), &x, &y, px, py, &tol);
        ASSERT_GE(found, 0) << n;
        // tol is passed by pointer and may come back changed, but it must not have grown beyond
        // the limit given.
        EXPECT_LE(std::sqrt(tol), ref + 1.0);
        // The square of half the true distance: for ref = 40 this is 400, a reach of 20, so no
        // segment may be found.
        double tight = 0.25 * ref * ref;
        EXPECT_EQ(FindSegmentNear(int(line.size()), line.data(), &x, &y, px, py, &tight), -1) << n;
    }
}

TEST(PolylineOracle, TurnSignAndCircleAreaMatchBoost) {
    std::mt19937 rng(1804);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
    for (int n = 0; n < kPairs; ++n) {
        const TPnt a(coord(rng), coord(rng)), b(coord(rng), coord(rng)), c(coord(rng), coord(rng));
        // The ring type is closed by default, so the first corner is repeated. As it is declared
        // counterclockwise, a left turn a-b-c gives a positive area.
        const BRing tri = {{a.X, a.Y}, {b.X, b.Y}, {c.X, c.Y}, {a.X, a.Y}};
        const double area = bg::area(tri);
        // For nearly collinear corners the sign would hang on rounding.
        if (std::fabs(area) < 1e-3) continue;
        const double k = a.TurnCurvature(b, c);
        EXPECT_EQ(k > 0, area > 0) << n;
    }
    for (int step : {1, 5, 30, 45, 90}) {
        // Room for 360/step vertices and one more pair: step 30 needs 2 * 12 + 2 = 26 doubles.
        std::vector<double> ring(2 * (360 / step) + 2);
        const int count = TPnt(100.0, -50.0).MakeCircle(10.0, step, ring.data());
        BRing br;
        // count is in doubles, hence the step of two.
        for (int k = 0; k < count; k += 2) br.push_back(BPoint(ring[k], ring[k + 1]));
        EXPECT_GT(bg::area(br), 0.0) << step;
        EXPECT_NEAR(bg::area(br), geomtest::SignedArea2(ring) / 2, 1e-9);
    }
}

}  // namespace

}  // namespace test_polyline_oracle_cases

// The column index of PointsInPolygon against the plain walk over every side, on random
// borders with a fixed rng: points inside, outside, on sides and on vertices, borders
// with repeated vertices, sides along the ray, and borders left open.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "model/geometry.h"

namespace test_pointsinpolygon_cases {

namespace {

using Pts = std::vector<double>;

struct BorderCase {
    const char* name;
    int vertices;
    bool lattice;    // whole coordinates: many points fall exactly on sides and vertices
    bool repeats;    // some vertices listed twice
    bool closed;     // last point repeats the first
};

// A star-shaped border round (500, 500): radii vary, so it winds in and out.
Pts MakeBorder(const BorderCase& c, std::mt19937& rng) {
    std::uniform_real_distribution<double> radius(100.0, 400.0), unit(0.0, 1.0);
    Pts p;
    for (int i = 0; i < c.vertices; ++i) {
        const double a = 2.0 * M_PI * i / c.vertices;
        double x = 500.0 + radius(rng) * std::cos(a), y = 500.0 + radius(rng) * std::sin(a);
        if (c.lattice) x = std::round(x / 4.0) * 4.0, y = std::round(y / 4.0) * 4.0;
        // Now and then a side along the x axis or the y axis.
        if (c.lattice && i > 0 && unit(rng) < 0.15) y = p[p.size() - 1];
        if (c.lattice && i > 0 && unit(rng) < 0.15) x = p[p.size() - 2];
        p.push_back(x);
        p.push_back(y);
        if (c.repeats && unit(rng) < 0.1) {
            p.push_back(x);
            p.push_back(y);
        }
    }
    if (c.closed) {
        p.push_back(p[0]);
        p.push_back(p[1]);
    }
    return p;
}

// Points of every kind against the border: vertices, midpoints of sides (exact on a
// lattice with even coordinates), lattice points and random points.
Pts MakePoints(const Pts& border, std::mt19937& rng) {
    std::uniform_real_distribution<double> at(0.0, 1000.0);
    std::uniform_int_distribution<int> grid(0, 500);
    Pts q;
    for (size_t i = 0; i + 3 < border.size(); i += 2) {
        q.push_back(border[i]);
        q.push_back(border[i + 1]);
        q.push_back((border[i] + border[i + 2]) / 2);
        q.push_back((border[i + 1] + border[i + 3]) / 2);
    }
    for (int k = 0; k < 500; ++k) {
        q.push_back(grid(rng) * 2.0);
        q.push_back(grid(rng) * 2.0);
        q.push_back(at(rng));
        q.push_back(at(rng));
    }
    return q;
}

TEST(PointsInPolygonIndex, SameAnswersAsThePlainWalk) {
    const BorderCase cases[] = {
        {"lattice, closed", 400, true, false, true},
        {"lattice with repeated vertices", 300, true, true, true},
        {"lattice, open", 250, true, false, false},
        {"real coordinates, closed", 500, false, false, true},
        {"real coordinates with repeats", 200, false, true, true},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(777);
        const Pts border = MakeBorder(c, rng);
        const Pts points = MakePoints(border, rng);
        const int n = int(border.size());
        int inside = 0, onBorder = 0, outside = 0;
        for (size_t i = 0; i + 1 < points.size(); i += 2) {
            // One point sixteen times: enough points for the index, and the list's
            // answer is that point's.
            Pts same;
            for (int k = 0; k < 16; ++k) same.insert(same.end(), {points[i], points[i + 1]});
            const int single = PointInPolygon(border.data(), &n, points[i], points[i + 1]);
            const int expected = single != -1 ? 1 : -1;
            ASSERT_EQ(PointsInPolygon(border.data(), n, same.data(), int(same.size()), 0), expected)
                << "point " << points[i] << ", " << points[i + 1];
            ASSERT_EQ(PointsInPolygonPlain(border.data(), n, same.data(), int(same.size()), 0), expected);
            // The same list led by a point on the border: the first point is answered
            // before the index is built, the others by the index.
            Pts led = {border[0], border[1]};
            led.insert(led.end(), same.begin(), same.end());
            ASSERT_EQ(PointsInPolygon(border.data(), n, led.data(), int(led.size()), 0), expected)
                << "point " << points[i] << ", " << points[i + 1] << " after a border point";
            (single == 1 ? inside : single == 0 ? onBorder : outside)++;
        }
        // Every kind of point occurred.
        EXPECT_GT(inside, 100);
        EXPECT_GT(onBorder, 50);
        EXPECT_GT(outside, 100);

        // Whole lists: runs of points that are all inside or on the border, and the
        // same runs with one point outside.
        std::vector<double> notOutside, withOne;
        for (size_t i = 0; i + 1 < points.size(); i += 2)
            if (PointInPolygon(border.data(), &n, points[i], points[i + 1]) != -1)
                notOutside.insert(notOutside.end(), {points[i], points[i + 1]});
        EXPECT_EQ(PointsInPolygon(border.data(), n, notOutside.data(), int(notOutside.size()), 0), 1);
        withOne = notOutside;
        withOne.insert(withOne.begin() + 40, {-5.0, -5.0});
        EXPECT_EQ(PointsInPolygon(border.data(), n, withOne.data(), int(withOne.size()), 0), -1);
    }
}

}  // namespace

namespace {

// A border indexed once answers every point, every list and the orientation as the free
// functions do, also for the border run the other way round.
TEST(TPolygonSides, SameAnswersAsTheFreeFunctions) {
    const BorderCase cases[] = {
        {"lattice, closed", 400, true, false, true},
        {"lattice with repeated vertices", 300, true, true, true},
        {"real coordinates, closed", 500, false, false, true},
        {"short border, no index", 20, false, false, true},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(778);
        Pts border = MakeBorder(c, rng);
        const Pts points = MakePoints(border, rng);
        for (int turn = 0; turn < 2; ++turn) {
            const int n = int(border.size());
            const TPolygonSides sides(border.data(), n);
            EXPECT_EQ(sides.Orientation(), PolygonOrientation(border.data(), n));
            int outside = 0;
            for (size_t i = 0; i + 1 < points.size(); i += 2) {
                const Pts one = {points[i], points[i + 1]};
                const int expected = PointsInPolygonPlain(border.data(), n, one.data(), 2, 0);
                ASSERT_EQ(sides.PointsInPolygon(one.data(), 2), expected)
                    << "point " << points[i] << ", " << points[i + 1];
                outside += expected == -1;
            }
            EXPECT_GT(outside, 50);
            // Whole lists, and the empty and negative ones.
            EXPECT_EQ(sides.PointsInPolygon(points.data(), int(points.size())),
                      PointsInPolygon(border.data(), n, points.data(), int(points.size()), 0));
            EXPECT_EQ(sides.PointsInPolygon(points.data(), 0), 1);
            EXPECT_EQ(sides.PointsInPolygon(points.data(), -2), -1);
            // The other way round.
            Pts reversed;
            for (size_t k = border.size(); k >= 2; k -= 2)
                reversed.insert(reversed.end(), {border[k - 2], border[k - 1]});
            border = reversed;
        }
    }
}

}  // namespace

}  // namespace test_pointsinpolygon_cases

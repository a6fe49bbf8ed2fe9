// Triangulation of the reference points, the band index and the writing of the reference file.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "reffixtures.h"

namespace test_triangulate_cases {

namespace {

using Triangle = std::array<int32_t, 3>;

// Runs QBlock_Pr on hand-made and seeded random point sets and checks the triangles, the band
// index and the file it leaves. The fit works on the caller's block through a pointer and stores
// the triangle count there, so the block must outlive it. TrianglesOf regroups the fit's flat
// index list into triples, and ExpectSound judges them by the signs of Orient, independently of
// how they were found. The band test goes through the file: Fit writes it, QCoor_Pr reads it back
// and Listed recomputes each list.
std::vector<Triangle> TrianglesOf(const QBlock_Pr& fit) {
    std::vector<Triangle> out;
    for (int32_t t = 0; t < fit.TriangleCount(); ++t) {
        const int32_t* v = &fit.Triangles()[static_cast<size_t>(3) * t];
        out.push_back({v[0], v[1], v[2]});
    }
    return out;
}

// Source and target coordinates are made equal, so a triangle has the same orientation in both
// planes and the checks may use either.
std::vector<RefPoint> PlanePoints(const std::vector<std::array<double, 2>>& xy) {
    std::vector<RefPoint> out;
    for (const auto& p : xy) out.push_back({p[0], p[1], p[0], p[1]});
    return out;
}

// Twice the signed area of the triangle, computed in the source plane: positive when c lies left
// of the way from a to b with y pointing up, zero when the three are in line. For (0, 0), (1, 0),
// (0, 1) it is 1.
double Orient(const std::vector<RefPoint>& p, int32_t a, int32_t b, int32_t c) {
    return (p[b].sx - p[a].sx) * (p[c].sy - p[a].sy) - (p[b].sy - p[a].sy) * (p[c].sx - p[a].sx);
}

// True when the open interiors of two non-degenerate triangles meet: no side of either separates them.
bool InteriorsMeet(const std::vector<RefPoint>& p, Triangle s, Triangle t) {
    // Turns its own copy of the first triangle counter-clockwise, so that the inside is left of
    // each side, then looks for a side that has the whole second triangle on it or to its right.
    // Triangles that merely share a side or a corner count as separated, because zero is accepted.
    auto separated = [&p](Triangle a, Triangle b) {
        if (Orient(p, a[0], a[1], a[2]) < 0) std::swap(a[1], a[2]);
        for (int e = 0; e < 3; ++e) {
            const int32_t u = a[e], v = a[(e + 1) % 3];
            bool allOutside = true;
            for (int32_t w : b) allOutside = allOutside && Orient(p, u, v, w) <= 0.0;
            if (allOutside) return true;
        }
        return false;
    };
    // Both orders are needed: the separating line may run along a side of just one of the two
    // triangles.
    return !separated(s, t) && !separated(t, s);
}

// The three signs must agree and none may be zero, so either vertex order works, and a point on a
// side or coinciding with a corner is not inside. Duplicate points in the random sets depend on
// that.
bool StrictlyInside(const std::vector<RefPoint>& p, Triangle t, int32_t q) {
    const double c0 = Orient(p, t[0], t[1], q), c1 = Orient(p, t[1], t[2], q), c2 = Orient(p, t[2], t[0], q);
    return (c0 > 0 && c1 > 0 && c2 > 0) || (c0 < 0 && c1 < 0 && c2 < 0);
}

// The properties every triangulation must have: found on the right of its edge, no overlap, no foreign
// point inside, fewer than 2n triangles.
void ExpectSound(const std::vector<RefPoint>& p, const std::vector<Triangle>& tris, const char* name) {
    const int n = static_cast<int>(p.size());
    // A triangulation of n points has at most 2n - 5 triangles, so reaching 2n means some overlap
    // or repeat.
    EXPECT_LT(static_cast<int>(tris.size()), 2 * n) << name;
    for (size_t i = 0; i < tris.size(); ++i) {
        const Triangle& t = tris[i];
        // Zero or negative means clockwise: the expected triple 0, 2, 1 over (0, 0), (1, 0), (0,
        // 1) gives -1.
        EXPECT_LE(Orient(p, t[0], t[1], t[2]), 0.0) << name << ": apex left of its edge";
        for (int32_t q = 0; q < n; ++q) {
            if (q == t[0] || q == t[1] || q == t[2]) continue;
            EXPECT_FALSE(StrictlyInside(p, t, q)) << name << ": point " << q << " inside triangle " << i;
        }
        for (size_t j = i + 1; j < tris.size(); ++j) {
            EXPECT_FALSE(InteriorsMeet(p, t, tris[j]))
                << name << ": triangles " << i << " and " << j << " overlap";
        }
    }
}

class TriangulateTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(TriangulateTest, PhotoHandCases) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> points;
        std::vector<Triangle> expected;  // empty with count -1: only the number is checked
        int count;
    };
    const Case cases[] = {
        {"three points", {{0, 0}, {1, 0}, {0, 1}}, {{0, 2, 1}}, 1},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, 2},
        {"one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}}, {}, 0},
        {"the largest angle would cover point 2", {{14, 8}, {0, 19}, {10, 9}, {12, 2}}, {{2, 1, 0}}, 1},
        // The start chain leaves the third point on the left of both its edges.
        {"three points left of the start chain", {{50, 40}, {1950, 60}, {1980, 1460}}, {{1, 0, 2}}, 1},
    };
    for (const Case& c : cases) {
        const std::vector<RefPoint> pts = PlanePoints(c.points);
        TRepPointBlock block = MakeBlock('S', '0', 1, pts);
        QBlock_Pr fit(Path("hand.itc"));
        fit.block = &block;
        // Triangulate returns 1 even for points on one line, where the count is 0; it is Fit that
        // turns this into -9, as the next test shows.
        ASSERT_EQ(fit.Triangulate(), 1) << c.name;
        const std::vector<Triangle> tris = TrianglesOf(fit);
        EXPECT_EQ(static_cast<int>(tris.size()), c.count) << c.name;
        EXPECT_EQ(block.TriangleCount, c.count) << c.name;
        if (!c.expected.empty()) {
            // The comparison includes the order of the corners, the edge first and its apex last,
            // so the same triangle listed from another corner fails.
            EXPECT_EQ(tris, c.expected) << c.name;
        }
        ExpectSound(pts, tris, c.name);
    }
}

TEST_F(TriangulateTest, NoTriangleKeepsTheOldFile) {
    const QString path = Path("kept.itc");
    // The old contents are arbitrary bytes rather than a valid reference file; they show whether a
    // failed fit truncates or rewrites the file.
    const std::vector<unsigned char> old(5000, 0x33);
    WriteBytes(path, old);
    struct Case {
        const char* name;
        TRepPointBlock block;
    };
    const Case cases[] = {
        {"points on one line", MakeBlock('S', '0', 1, PlanePoints({{0, 0}, {1, 2}, {2, 4}, {3, 6}}))},
        {"unknown image kind", MakeBlock('X', '0', 1, PlanePoints({{0, 0}, {1, 0}, {0, 1}}))},
        // Counter-clockwise frame: nothing lies on the right of its sides.
        {"counter-clockwise frame",
         MakeBlock('R', '0', 1, PlanePoints({{0, 800}, {0, 0}, {1000, 0}, {1000, 800}, {400, 300}}), 4)},
    };
    for (const Case& c : cases) {
        // The fit may write into its block, so it gets a copy and the table stays constant.
        TRepPointBlock block = c.block;
        QBlock_Pr fit(path);
        fit.block = &block;
        EXPECT_EQ(fit.Fit(), -9) << c.name;
        EXPECT_EQ(ReadBytes(path), old) << c.name;
    }
}

TEST_F(TriangulateTest, RasterFrameBoundsTheTriangles) {
    // Ground plane: x east, y north; the frame NW, NE, SE, SW runs clockwise. Pixels count rows down.
    std::vector<RefPoint> pts;
    const double ground[][2] = {{0, 800},   {1000, 800}, {1000, 0},  {0, 0},    {250, 600},
                                {700, 250}, {400, 400},  {820, 640}, {150, 120}};
    // The pixel row is 800 minus the northing, so the corner (0, 800) becomes pixel (0, 0). This
    // mirrors the plane: a triangle that is clockwise on the ground is counter-clockwise in
    // pixels.
    for (const auto& g : ground) pts.push_back({g[0], 800 - g[1], g[0], g[1]});
    TRepPointBlock block = MakeBlock('R', '0', 1, pts, 4);
    QBlock_Pr fit(Path("frame.itc"));
    fit.block = &block;
    ASSERT_EQ(fit.Triangulate(), 1);
    const std::vector<Triangle> tris = TrianglesOf(fit);
    ASSERT_GT(tris.size(), 0u);
    std::set<int32_t> corners;
    std::vector<RefPoint> onGround;
    // Orient reads the source coordinates, so the ground position is put in both places. With the
    // pixel positions the mirrored orientation would fail the clockwise check in ExpectSound.
    for (const RefPoint& p : pts) onGround.push_back({p.dx, p.dy, p.dx, p.dy});
    for (const Triangle& t : tris) {
        double cx = 0, cy = 0;
        for (int32_t v : t) {
            cx += ground[v][0] / 3;
            cy += ground[v][1] / 3;
            corners.insert(v);
        }
        // The centroid has to be strictly inside, so a flat triangle lying along a side of the
        // frame fails as well.
        EXPECT_TRUE(cx > 0 && cx < 1000 && cy > 0 && cy < 800) << "triangle outside the frame";
    }
    // Points 0 to 3 are the frame corners; the control points 4 to 8 must each be used as a corner
    // of some triangle.
    for (int32_t i = 4; i < 9; ++i)
        EXPECT_TRUE(corners.count(i)) << "control point " << i << " in no triangle";
    ExpectSound(onGround, tris, "raster frame");
}

TEST_F(TriangulateTest, RandomPointSetsStaySound) {
    struct Case {
        int points;
        unsigned variant;
        bool grid;  // small integer grid: duplicates and collinear triples are common
    };
    std::vector<Case> cases = {
        {12, 1, false}, {12, 2, false}, {40, 3, false}, {120, 4, false}, {250, 5, false}};
    // Few points on a 21 x 21 grid: here the largest angle alone often picks an apex that covers
    // another point or crosses a side.
    for (unsigned variant = 1; variant <= 60; ++variant) cases.push_back({static_cast<int>(4 + variant % 9), variant, true});
    for (const Case& c : cases) {
        // The variant is the seed and is part of the name in the messages, so a failing set can be
        // generated again.
        std::mt19937 gen(c.variant);
        std::uniform_real_distribution<double> coord(0.0, 1000.0);
        std::uniform_int_distribution<int> cell(0, 20);
        std::vector<std::array<double, 2>> xy;
        for (int i = 0; i < c.points; ++i) {
            if (c.grid) {
                const double x = cell(gen);
                xy.push_back({x, static_cast<double>(cell(gen))});
            } else {
                const double x = coord(gen);
                xy.push_back({x, coord(gen)});
            }
        }
        const std::vector<RefPoint> pts = PlanePoints(xy);
        TRepPointBlock block = MakeBlock('S', '0', 1, pts);
        QBlock_Pr fit(Path("random.itc"));
        fit.block = &block;
        ASSERT_EQ(fit.Triangulate(), 1);
        const std::vector<Triangle> tris = TrianglesOf(fit);
        const std::string name =
            (c.grid ? "grid " : "uniform ") + std::to_string(c.points) + " variant " + std::to_string(c.variant);
        // A small grid set may fall on a single line and rightly give no triangle, so a non-empty
        // result is required of the uniform sets alone.
        if (!c.grid) {
            EXPECT_GT(tris.size(), 0u) << name;
        }
        ExpectSound(pts, tris, name.c_str());
    }
}

// The listing rule of the band index, restated: a vertex inside the band, or a side spanning it.
bool Listed(const TRepPointBlock& b, const std::vector<int32_t>& tris, int32_t t, const TRefBand& band) {
    for (int s = 0; s < 3; ++s) {
        const double x = b.SrcX[tris[3 * t + s]];
        const double xn = b.SrcX[tris[3 * t + (s + 1) % 3]];
        // Both bounds are inclusive, so a vertex exactly on a shared bound puts its triangle in
        // both neighbouring bands.
        if (x >= band.lower && x <= band.upper) return true;
        // Strict on both sides, since an end lying on a bound is already caught by the vertex
        // test. For the band 12.5 to 25, a side from 0 to 100 has no vertex inside but still
        // crosses it.
        if (std::min(x, xn) < band.lower && std::max(x, xn) > band.upper) return true;
    }
    return false;
}

TEST_F(TriangulateTest, BandIndexCoversTheSourceRange) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> points;
    };
    const Case cases[] = {
        // Long thin triangles: the middle bands hold no vertex and list them by their spanning sides.
        {"spanning sides", {{0, 0}, {100, 1}, {0, 10}, {100, 11}}},
        {"scattered", {{3, 7}, {41, 2}, {77, 19}, {15, 44}, {60, 60}, {90, 35}, {33, 25}, {-12, 30}}},
    };
    for (const Case& c : cases) {
        TRepPointBlock block = MakeBlock('S', '0', 1, PlanePoints(c.points));
        const QString path = Path("bands.itc");
        QBlock_Pr fit(path);
        fit.block = &block;
        // Fit is used rather than Triangulate because the bands are checked as read back from the
        // file.
        ASSERT_EQ(fit.Fit(), 1) << c.name;
        QCoor_Pr coor(path);
        ASSERT_EQ(coor.ReadRefFile(), 1) << c.name;
        const std::vector<TRefBand>& bands = coor.Bands();
        ASSERT_EQ(bands.size(), 8u);
        double xmin = c.points[0][0], xmax = c.points[0][0];
        for (const auto& p : c.points) {
            xmin = std::min(xmin, p[0]);
            xmax = std::max(xmax, p[0]);
        }
        EXPECT_EQ(bands.front().lower, xmin) << c.name;
        EXPECT_EQ(bands.back().upper, xmax) << c.name;
        for (size_t j = 0; j < bands.size(); ++j) {
            if (j > 0) {
                // The bounds must be equal to the last bit; an x falling in a gap between two
                // bands would belong to neither.
                EXPECT_EQ(bands[j].lower, bands[j - 1].upper) << c.name << " band " << j;
            }
            // The last band is left out because its upper bound is checked exactly against xmax
            // above. For the spanning case the width is 100 / 8 = 12.5.
            if (j + 1 < bands.size()) {
                EXPECT_NEAR(bands[j].upper - bands[j].lower, (xmax - xmin) / 8, 1e-12)
                    << c.name << " band " << j;
            }
            std::vector<int32_t> expected;
            for (int32_t t = 0; t < block.TriangleCount; ++t) {
                if (Listed(*coor.Block(), coor.Triangles(), t, bands[j])) expected.push_back(t);
            }
            // The lists must be in ascending triangle order as well as complete, since a search
            // through them that stops at the first hit depends on the order.
            EXPECT_EQ(coor.BandLists()[j], expected) << c.name << " band " << j;
            EXPECT_EQ(bands[j].count, static_cast<int32_t>(expected.size()));
        }
        if (std::string(c.name) == "spanning sides") {
            // The end bands are skipped because the vertices, at x = 0 and x = 100, lie there. Any
            // triangle of these four points has corners at both ends, so each inner band must list
            // them all.
            for (size_t j = 1; j + 1 < bands.size(); ++j) EXPECT_EQ(bands[j].count, block.TriangleCount);
        }
    }
}

}  // namespace

}  // namespace test_triangulate_cases

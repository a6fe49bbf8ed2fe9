// The grid PixelToGeo finds its triangle through against the scan of the bands it
// replaced, on random blocks with a fixed rng: random pixels, the reference points
// themselves, points on the triangles' sides and on band bounds.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>
#include <vector>

#include "raster/qblock_pr.h"
#include "raster/qcoor_pr.h"
#include "reffixtures.h"

namespace test_trianglegrid_cases {

namespace {

// The search as the conversion first did it: bands from the last, each band's
// triangles from the last listed, the first holding the point.
int32_t ScanBands(const QCoor_Pr& coor, double x, double y) {
    QSolveM s;
    const TRepPointBlock& b = *coor.Block();
    for (size_t j = coor.Bands().size(); j-- > 0;) {
        const TRefBand& band = coor.Bands()[j];
        if (!(band.lower <= x && x <= band.upper)) continue;
        const std::vector<int32_t>& list = coor.BandLists()[j];
        for (size_t i = list.size(); i-- > 0;) {
            const int32_t* v = &coor.Triangles()[static_cast<size_t>(3) * list[i]];
            double p[3][2];
            for (int k = 0; k < 3; ++k) RefSourceFitPoint(b, v[k], p[k][0], p[k][1]);
            if (s.InTriangle(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1], x, y)) return list[i];
        }
    }
    return -1;
}

struct BlockCase {
    const char* name;
    int points;
    int degree;
    bool lattice;  // whole pixel positions on a coarse lattice: collinear points, thin triangles
};

TEST(TriangleGrid, FindsTheTriangleTheScanFinds) {
    const BlockCase cases[] = {
        {"250 random points, cubic", 250, 3, false},
        {"60 random points, linear", 60, 1, false},
        {"lattice points, quadratic", 120, 2, true},
    };
    QTemporaryDir dir;
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(9001);
        std::uniform_real_distribution<double> px(0.0, 4000.0), py(0.0, 3000.0), noise(-1e-6, 1e-6);
        std::uniform_int_distribution<int> lx(0, 20), ly(0, 15);
        std::vector<RefPoint> points;
        for (int i = 0; i < c.points; ++i) {
            const double x = c.lattice ? lx(rng) * 200.0 : px(rng), y = c.lattice ? ly(rng) * 200.0 : py(rng);
            bool repeated = false;
            for (const RefPoint& p : points) repeated = repeated || (p.sx == x && p.sy == y);
            if (repeated) continue;
            points.push_back({x, y, 27.2 + 9.5e-5 * x + 2e-9 * x * y + noise(rng),
                              54.6 - 6e-5 * y + 1e-9 * y * y + noise(rng)});
        }
        TRepPointBlock block = MakeBlock('S', '1', c.degree, points);
        const QString path = dir.filePath(QString::fromLatin1("grid%1.itc").arg(c.points));
        {
            QBlock_Pr fit(path);
            fit.block = &block;
            ASSERT_EQ(fit.Fit(), 1);
        }
        QCoor_Pr coor(path);
        ASSERT_EQ(coor.ReadRefFile(), 1);

        std::vector<std::pair<double, double>> queries;
        std::uniform_real_distribution<double> qx(-300.0, 4300.0), qy(-300.0, 3300.0), t(0.0, 1.0);
        for (int k = 0; k < 20000; ++k) queries.push_back({qx(rng), qy(rng)});
        const TRepPointBlock& b = *coor.Block();
        for (size_t tri = 0; tri + 2 < coor.Triangles().size(); tri += 3) {
            double p[3][2];
            for (int k = 0; k < 3; ++k) RefSourceFitPoint(b, coor.Triangles()[tri + k], p[k][0], p[k][1]);
            for (int k = 0; k < 3; ++k) {
                const double* a = p[k];
                const double* e = p[(k + 1) % 3];
                queries.push_back({a[0], a[1]});
                queries.push_back({(a[0] + e[0]) / 2, (a[1] + e[1]) / 2});
                const double s = t(rng);
                queries.push_back({a[0] + s * (e[0] - a[0]), a[1] + s * (e[1] - a[1])});
            }
        }
        for (const TRefBand& band : coor.Bands()) {
            queries.push_back({band.lower, qy(rng)});
            queries.push_back({band.upper, qy(rng)});
        }
        int found = 0;
        for (const auto& [x, y] : queries) {
            const int32_t expected = ScanBands(coor, x, y);
            ASSERT_EQ(coor.FindTriangle(x, y), expected) << x << ", " << y;
            found += expected >= 0;
        }
        // Points inside and outside the triangles both occurred.
        EXPECT_GT(found, int(queries.size()) / 4);
        EXPECT_LT(found, int(queries.size()));
    }
}

}  // namespace

}  // namespace test_trianglegrid_cases

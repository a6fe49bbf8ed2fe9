// The 3D view's surface worked out without OpenGL: the window copy, the strips with
// their vertices, normals, colours and texture coordinates, the vertex normals of planes
// against their geometry, the height palette, the camera and the signs.

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <cmath>
#include <functional>

#include "model/tmtr.h"
#include "terrain/surface3d.h"
#include "terraintest.h"

namespace test_surface3d_cases {

namespace {

// A matrix of rows x columns float cells (or byte cells) with values f(row, column).
struct Matrix {
    Matrix(int rows, int columns, const std::function<double(int, int)>& f, double low = 0, double high = 0,
           char type = '3', int cell = 10) {
        MatrixFixture m;
        m.CellType = type;
        m.SetGrid(uint16_t(rows), uint16_t(columns), uint16_t(cell), 0, 10000);
        m.Fill(f);
        m.MinHeight = low;
        m.MaxHeight = high;
        static int n = 0;
        const QString path = terraintest::WriteMatrix(m, "surface" + std::to_string(++n) + ".mvr");
        EXPECT_EQ(mtr.Open(QDir::toNativeSeparators(path).toStdString(), false), 0);
    }
    TMtr mtr;
};

// The ring of a vertex as (row, column) offsets: S, SE, E, NE, N, NW, W, SW and S again.
const std::vector<std::pair<int, int>> kRing = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                                {-1, -1}, {0, -1}, {1, -1}, {1, 0}};

// A grid copy of the plane h = a x + b z (scene units: x along columns, z along rows),
// optionally with holes (-32768) at some cells.
TSurfaceGrid PlaneGrid(int rows, int columns, double a, double b,
                       std::vector<std::pair<int, int>> holes = {}) {
    TSurfaceGrid g;
    g.rows = rows;
    g.columns = columns;
    g.minHeight = 0;
    g.invCell = 1;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) g.cells.push_back(float(20 + a * j + b * i));
    for (auto [i, j] : holes) g.cells[size_t(i * columns + j)] = -32768.0f;
    return g;
}

// What the ring rule gives at a vertex of the plane h = a x + b z, from geometry alone:
// every neighbour direction lies in the plane, so the cross product of two directions
// is the plane's upward unit normal times the sine of their angle (taken here from their
// dot product), with the sign of their turn seen from above. The rule sums x and z over
// the pairs and takes twice the last pair's y. `visits` are the neighbours that count,
// in ring order.
QVector3D PlaneRingNormal(double a, double b, const std::vector<std::pair<int, int>>& visits) {
    const double len = std::sqrt(a * a + 1 + b * b);
    const double ux = -a / len, uy = 1 / len, uz = -b / len;
    double sum = 0, last = 0;
    for (size_t k = 1; k < visits.size(); ++k) {
        const double px = visits[k - 1].second, pz = visits[k - 1].first, qx = visits[k].second,
                     qz = visits[k].first;
        const double py = a * px + b * pz, qy = a * qx + b * qz;
        const double c = (px * qx + py * qy + pz * qz) /
                         std::sqrt((px * px + py * py + pz * pz) * (qx * qx + qy * qy + qz * qz));
        const double turn = pz * qx - px * qz;
        const double sine = (turn < 0 ? -1 : 1) * std::sqrt(std::max(0.0, 1 - c * c));
        sum += sine;
        last = sine;
    }
    return QVector3D(float(ux * sum), float(2 * uy * last), float(uz * sum));
}

void ExpectNear(QVector3D a, QVector3D b, const std::string& what) {
    EXPECT_NEAR(a.x(), b.x(), 1e-4) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-4) << what;
    EXPECT_NEAR(a.z(), b.z(), 1e-4) << what;
}

}  // namespace

TEST(Surface3D, ThreeByThreeWindowGivesTwoStripsOfSixAgainstTheReference) {
    // Heights rising to the east and south, one hole in the middle of the last row.
    Matrix m(
        3, 3, [](int r, int c) { return r == 2 && c == 1 ? -32768.0 : 100 + 10 * c + 5 * r * r; }, 100, 160);
    TSurfaceGrid g;
    ASSERT_TRUE(MakeSurfaceGrid(m.mtr, 0, 3, 0, 3, g));
    EXPECT_EQ(g.z0, -1);
    EXPECT_EQ(g.z1, 1);
    EXPECT_EQ(g.x0, -1);
    EXPECT_EQ(g.x1, 1);
    EXPECT_FLOAT_EQ(g.invCell, 0.1f);
    for (int mode : {0, 2}) {
        const THeightPalette pal = BuildPalette(g.minHeight, g.maxHeight);
        const TSurfaceStrips s = FillSurface(g, mode, pal);
        ASSERT_EQ(s.strips, 2);
        ASSERT_EQ(s.perStrip, 6);
        ASSERT_EQ(s.vertices.size(), 12u);
        QVector3D last(0, 0, 1);
        for (int strip = 0; strip < 2; ++strip) {
            for (int k = 0; k < 6; ++k) {
                const TSurfaceVertex& v = s.vertices[size_t(strip * 6 + k)];
                const int i = strip + k % 2, j = k / 2;
                const std::string what = "mode " + std::to_string(mode) + " row " + std::to_string(i) +
                                         " column " + std::to_string(j);
                EXPECT_FLOAT_EQ(v.s, j / 3.0f) << what;
                EXPECT_FLOAT_EQ(v.t, (3 - i) / 3.0f) << what;
                EXPECT_FLOAT_EQ(v.position.x(), -1 + j) << what;
                EXPECT_FLOAT_EQ(v.position.z(), -1 + i) << what;
                const float cell = g.At(i, j);
                if (cell == -32768.0f) {
                    EXPECT_FALSE(v.hasNormal) << what;
                    EXPECT_FLOAT_EQ(v.position.y(), -1) << what;
                    EXPECT_FLOAT_EQ(v.colour[3], 0) << what;
                    ExpectNear(v.normal, last, what + " keeps the previous normal");
                    continue;
                }
                EXPECT_TRUE(v.hasNormal) << what;
                EXPECT_FLOAT_EQ(v.position.y(), (cell - 100) * 0.1f) << what;
                EXPECT_FLOAT_EQ(v.colour[3], 1) << what;
                const QVector3D n = VertexNormal(g, i, j, QVector3D(0, g.Height(cell), 0));
                ExpectNear(v.normal, QVector3D(n.x(), -n.y(), n.z()), what);
                last = v.normal;
                if (mode == 0) {
                    EXPECT_FLOAT_EQ(v.colour[2], 0.95f) << what;
                } else {
                    const QColor c = PaletteColour(pal, cell);
                    EXPECT_FLOAT_EQ(v.colour[0], float(c.redF())) << what;
                    EXPECT_FLOAT_EQ(v.colour[1], float(c.greenF())) << what;
                }
            }
        }
    }
}

TEST(Surface3D, NormalsAtEdgesHolesAndOnTheFlat) {
    // A flat window: every counting pair gives k.x = k.z = 0, the normal is (0, 2 k.y, 0).
    Matrix flat(
        4, 5, [](int, int) { return 50.0; }, 0, 100);
    TSurfaceGrid g;
    ASSERT_TRUE(MakeSurfaceGrid(flat.mtr, 0, 4, 0, 5, g));
    for (auto [i, j] : {std::pair{0, 0}, {1, 2}, {3, 4}, {0, 2}}) {
        const QVector3D n = VertexNormal(g, i, j, QVector3D(0, g.Height(50), 0));
        EXPECT_FLOAT_EQ(n.x(), 0) << i << "," << j;
        EXPECT_FLOAT_EQ(n.z(), 0) << i << "," << j;
        EXPECT_NE(n.y(), 0) << i << "," << j;
    }
    // Inside the ring all neighbours count; the last pair (SW, S) gives k.y = 1 / sqrt 2.
    EXPECT_NEAR(VertexNormal(g, 1, 2, QVector3D(0, g.Height(50), 0)).y(), std::sqrt(2.0), 1e-5);
}

// On a plane every vertex normal leans downhill: its horizontal part points along
// (-a, -b) for the plane h = a x + b z, and its size follows from the angles of the ring
// (PlaneRingNormal). Neighbours outside the window or without data leave the ring.
TEST(Surface3D, PlaneNormalsLeanDownhill) {
    struct Case {
        const char* name;
        double a, b;
        int rows, columns, i, j;
        std::vector<std::pair<int, int>> holes;
        std::vector<std::pair<int, int>> visits;  // the ring offsets that count, in order
    };
    const auto all = kRing;
    auto without = [](std::vector<std::pair<int, int>> ring, std::pair<int, int> gone) {
        ring.erase(std::remove(ring.begin(), ring.end(), gone), ring.end());
        return ring;
    };
    const Case cases[] = {
        {"rising east", 0.5, 0, 5, 5, 2, 2, {}, all},
        {"falling south", 0, -0.8, 5, 5, 2, 2, {}, all},
        {"rising east and south", 0.3, 0.4, 5, 5, 2, 2, {}, all},
        {"steep, falling east", -2.5, 0.7, 5, 5, 2, 2, {}, all},
        {"north-west corner", 0.3, 0.4, 5, 5, 0, 0, {}, {{1, 0}, {1, 1}, {0, 1}, {1, 0}}},
        {"hole north-east", 0.3, 0.4, 5, 5, 2, 2, {{1, 3}}, without(all, {-1, 1})},
        {"east edge of a narrow window",
         0.6,
         -0.2,
         5,
         3,
         2,
         2,
         {},
         {{1, 0}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSurfaceGrid g = PlaneGrid(c.rows, c.columns, c.a, c.b, c.holes);
        const QVector3D n = VertexNormal(g, c.i, c.j, QVector3D(0, g.Height(g.At(c.i, c.j)), 0));
        ExpectNear(n, PlaneRingNormal(c.a, c.b, c.visits), c.name);
        // Along (-a, -b) seen from above.
        EXPECT_NEAR(n.x() * c.b, n.z() * c.a, 1e-5);
        if (c.visits == all) {
            EXPECT_GT(n.y(), 0);
            EXPECT_GT(-n.x() * c.a - n.z() * c.b, 0) << "downhill";
        }
    }
}

TEST(Surface3D, PaletteBands) {
    const THeightPalette p = BuildPalette(100, 420);
    ASSERT_EQ(p.size(), 32u);
    EXPECT_DOUBLE_EQ(p.begin()->first, 110);
    EXPECT_DOUBLE_EQ(p.rbegin()->first, 420);
    struct Row {
        double height;
        QColor colour;
    };
    const Row rows[] = {
        {100, QColor(0, 64, 48)},     // the lowest height: band 0
        {50, QColor(0, 64, 48)},      // below it: band 0
        {110, QColor(0, 64, 48)},     // at band 0's bound
        {110.5, QColor(12, 82, 42)},  // just above: band 1
        {175, QColor(84, 190, 6)},    // band 7 (up to 180)
        {185, QColor(160, 192, 0)},   // band 8 (up to 190)
        {255, QColor(244, 248, 0)},   // band 15 (up to 260)
        {265, QColor(240, 224, 0)},   // band 16 (up to 270)
        {275, QColor(234, 210, 0)},   // band 17
        {419, QColor(150, 14, 0)},    // band 31
        {420, QColor(150, 14, 0)},    // the highest height: band 31
        {1000, QColor(150, 14, 0)},   // above every band: the last colour
    };
    for (const Row& r : rows) EXPECT_EQ(PaletteColour(p, r.height), r.colour) << r.height;
    // One height everywhere: all bounds coincide and the last band's colour wins.
    const THeightPalette one = BuildPalette(7, 7);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(PaletteColour(one, 7), QColor(150, 14, 0));
}

TEST(Surface3D, WindowCopyClampsSamplesAndRefuses) {
    // Byte cells are copied as heights; the no-data value 0 of a byte matrix becomes a hole.
    {
        MatrixFixture f;
        f.CellType = '4';
        f.NoDataDigit = '3';
        f.SetGrid(3, 3, 10, 0, 10000);
        f.Fill([](int r, int c) { return r == 1 && c == 1 ? 0 : 20 + r + c; });
        const QString path = terraintest::WriteMatrix(f, "bytes.mvr");
        TMtr m;
        ASSERT_EQ(m.Open(path.toStdString(), false), 0);
        TSurfaceGrid g;
        ASSERT_TRUE(MakeSurfaceGrid(m, 0, 3, 0, 3, g));
        EXPECT_FLOAT_EQ(g.At(0, 0), 20);
        EXPECT_FLOAT_EQ(g.At(2, 2), 24);
        EXPECT_FLOAT_EQ(g.At(1, 1), kNoHeight);
        // No range in the header: the copied cells give it.
        EXPECT_FLOAT_EQ(g.minHeight, 20);
        EXPECT_FLOAT_EQ(g.maxHeight, 24);
    }
    Matrix m(
        6, 8, [](int r, int c) { return r * 100 + c; }, 0, 1000);
    struct Case {
        int row0, row1, col0, col1;
        bool ok;
        int r0, r1, c0, c1;
    };
    const Case cases[] = {
        {1, 4, 2, 6, true, 1, 4, 2, 6},
        {-5, 3, 6, 20, true, 0, 3, 6, 8},   // corners outside the matrix are clamped
        {4, 1, 6, 2, true, 1, 4, 2, 6},     // corners in either order
        {2, 3, 0, 8, false, 0, 0, 0, 0},    // one row
        {0, 6, 7, 30, false, 0, 0, 0, 0},   // one column left after clamping
        {10, 20, 0, 8, false, 0, 0, 0, 0},  // wholly outside
    };
    for (const Case& c : cases) {
        TSurfaceGrid g;
        const bool ok = MakeSurfaceGrid(m.mtr, c.row0, c.row1, c.col0, c.col1, g);
        ASSERT_EQ(ok, c.ok) << c.row0 << " " << c.row1 << " " << c.col0 << " " << c.col1;
        if (!ok) continue;
        EXPECT_EQ(g.row0, c.r0);
        EXPECT_EQ(g.row1, c.r1);
        EXPECT_EQ(g.col0, c.c0);
        EXPECT_EQ(g.col1, c.c1);
        EXPECT_EQ(g.rows, c.r1 - c.r0);
        EXPECT_EQ(g.columns, c.c1 - c.c0);
        EXPECT_FLOAT_EQ(g.At(g.rows - 1, g.columns - 1), float((c.r1 - 1) * 100 + c.c1 - 1));
    }
}

TEST(Surface3D, LargeWindowsAreSampledToFit) {
    Matrix m(
        1030, 2100, [](int r, int c) { return r + c * 0.001; }, 0, 2000, '3', 5);
    TSurfaceGrid g;
    ASSERT_TRUE(MakeSurfaceGrid(m.mtr, 0, 1030, 0, 2100, g));
    EXPECT_EQ(g.step, 3);
    EXPECT_EQ(g.rows, 344);
    EXPECT_EQ(g.columns, 700);
    EXPECT_FLOAT_EQ(g.At(2, 5), float(6 + 15 * 0.001));
    EXPECT_FLOAT_EQ(g.invCell, 1.0f / 15.0f);
    // At the limit nothing is sampled.
    ASSERT_TRUE(MakeSurfaceGrid(m.mtr, 0, 1024, 0, 1024, g));
    EXPECT_EQ(g.step, 1);
    EXPECT_EQ(g.rows, 1024);
    EXPECT_EQ(g.columns, 1024);
}

TEST(Surface3D, CameraOfAFourHundredSquareWindowAndSigns) {
    Matrix m(
        400, 400, [](int r, int c) { return 300 + (r + c) % 7; }, 300, 310);
    TSurfaceGrid g;
    ASSERT_TRUE(MakeSurfaceGrid(m.mtr, 0, 400, 0, 400, g));
    EXPECT_EQ(g.z0, -199);
    EXPECT_EQ(g.z1, 200);
    EXPECT_EQ(g.x0, -199);
    EXPECT_EQ(g.x1, 200);
    TCamera3D cam;
    cam.Setup(g.rows, g.columns);
    EXPECT_FLOAT_EQ(cam.pitch, 1);
    EXPECT_FLOAT_EQ(cam.camZ, -215);
    EXPECT_FLOAT_EQ(cam.camY, -30);
    EXPECT_FLOAT_EQ(cam.vScale, 3);
    cam.Setup(200, 300);
    EXPECT_FLOAT_EQ(cam.pitch, 1.5f);

    // Signs: cell (row 10, column 20) of a window from (5, 15), height 305.
    TSurfaceGrid w;
    ASSERT_TRUE(MakeSurfaceGrid(m.mtr, 5, 45, 15, 35, w));
    TBillboard b;
    b.x = 20;
    b.y = 305;
    b.z = 10;
    PlaceSign(w, b);
    EXPECT_FLOAT_EQ(b.x, 20 - 15 + w.x0);
    EXPECT_FLOAT_EQ(b.y, (305 - 300) * 0.1f);
    EXPECT_FLOAT_EQ(b.z, 10 - 5 + w.z0);

    QVector3D q[4];
    TBillboard up;
    up.auxCode = 10;
    up.width = 6;
    up.height = 4;
    SignQuad(up, q);
    EXPECT_EQ(q[0], QVector3D(0, 0, 0));
    EXPECT_EQ(q[2], QVector3D(6, 4, 0));
    up.angle = 180;  // facing west: the quad spans x from -W to 0
    SignQuad(up, q);
    EXPECT_EQ(q[0], QVector3D(-6, 0, 0));
    EXPECT_EQ(q[2], QVector3D(0, 4, 0));
    TBillboard flat;
    flat.auxCode = 1;
    flat.width = 6;
    flat.height = 4;
    SignQuad(flat, q);
    EXPECT_EQ(q[0], QVector3D(-3, 1, 2));
    EXPECT_EQ(q[1], QVector3D(-3, 1, -2));
    EXPECT_EQ(q[3], QVector3D(3, 1, 2));
}

TEST(Surface3D, Navigation) {
    struct Step {
        const char* what;
        std::function<void(TCamera3D&)> act;
        TCamera3D expected;
    };
    auto cam = [](float x, float y, float z, float pitch, float yaw, float vs) {
        TCamera3D c;
        c.camX = x;
        c.camY = y;
        c.camZ = z;
        c.pitch = pitch;
        c.yaw = yaw;
        c.vScale = vs;
        return c;
    };
    const Step steps[] = {
        {"wheel away many notches stops at -1500",
         [](TCamera3D& c) {
             for (int k = 0; k < 3000; ++k) c.Wheel(120);
         },
         cam(0, -1500, 0, 0, 0, 3)},
        {"wheel towards many notches stops at -0.5",
         [](TCamera3D& c) {
             for (int k = 0; k < 100; ++k) c.Wheel(-120);
         },
         cam(0, -0.5f, 0, 0, 0, 3)},
        {"one notch away moves one unit", [](TCamera3D& c) { c.Wheel(120); }, cam(0, -31, 0, 0, 0, 3)},
        {"a drag over the whole width turns yaw by 180 with one wrap",
         [](TCamera3D& c) {
             c.Drag({0, 50}, {200, 50}, 200, 100, true);
         },
         cam(0, -30, 0, 0, 180, 3)},
        {"a drag without the left button only clamps",
         [](TCamera3D& c) {
             c.pitch = 500;
             c.yaw = -10;
             c.Drag({0, 0}, {200, 100}, 200, 100, false);
         },
         cam(0, -30, 0, 180, 350, 3)},
        {"pitch stays within -180 .. 180",
         [](TCamera3D& c) {
             for (int k = 0; k < 5; ++k) c.Drag({0, 0}, {0, 100}, 100, 100, true);
         },
         cam(0, -30, 0, -180, 0, 3)},
        {"yaw of 360 wraps to 0",
         [](TCamera3D& c) {
             c.Drag({100, 0}, {0, 0}, 50, 50, true);
         },
         cam(0, -30, 0, 0, 0, 3)},
        {"up with yaw 0", [](TCamera3D& c) { c.Key(Qt::Key_Up); }, cam(0, -30, 1, 0, 0, 3)},
        {"down with yaw 0", [](TCamera3D& c) { c.Key(Qt::Key_Down); }, cam(0, -30, -1, 0, 0, 3)},
        {"left with yaw 0", [](TCamera3D& c) { c.Key(Qt::Key_Left); }, cam(1, -30, 0, 0, 0, 3)},
        {"right with yaw 0", [](TCamera3D& c) { c.Key(Qt::Key_Right); }, cam(-1, -30, 0, 0, 0, 3)},
        {"up with yaw 90",
         [](TCamera3D& c) {
             c.yaw = 90;
             c.Key(Qt::Key_Up);
         },
         cam(-1, -30, 0, 0, 90, 3)},
        {"plus twice",
         [](TCamera3D& c) {
             c.Key(Qt::Key_Plus);
             c.Key(Qt::Key_Plus);
         },
         cam(0, -30, 0, 0, 0, 3 * 1.21f)},
        {"minus", [](TCamera3D& c) { c.Key(Qt::Key_Minus); }, cam(0, -30, 0, 0, 0, 3 / 1.1f)},
        {"another key", [](TCamera3D& c) { EXPECT_FALSE(c.Key(Qt::Key_A)); }, cam(0, -30, 0, 0, 0, 3)},
    };
    for (const Step& s : steps) {
        TCamera3D c = cam(0, -30, 0, 0, 0, 3);
        s.act(c);
        EXPECT_NEAR(c.camX, s.expected.camX, 1e-5) << s.what;
        EXPECT_NEAR(c.camY, s.expected.camY, 1e-5) << s.what;
        EXPECT_NEAR(c.camZ, s.expected.camZ, 1e-5) << s.what;
        EXPECT_NEAR(c.pitch, s.expected.pitch, 1e-5) << s.what;
        EXPECT_NEAR(c.yaw, s.expected.yaw, 1e-5) << s.what;
        EXPECT_NEAR(c.vScale, s.expected.vScale, 1e-5) << s.what;
    }
}

}  // namespace test_surface3d_cases

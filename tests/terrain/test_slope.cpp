// The slope indicator: steepness and aspect over the window's relief matrices (against
// gdaldem's Horn slope and aspect at grid nodes), the rose's orientation, its tool tip
// and picture, its mouse handling, and the window's ShowSlopeAt.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <map>
#include <memory>

#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "model/tf20map.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "support/scriptedprompter.h"

#include "terraintest.h"
#include "terrain/measurements.h"
#include "terrain/slope.h"

namespace test_slope_cases {

using namespace terraintest;

namespace {

// 21 x 21 nodes of 100 m, node (0, 0) at (0, 6102000); the middle node is (1000, 6101000).
constexpr double kX1 = 0, kY2 = 6102000, kMidX = 1000, kMidY = 6101000;

MatrixFixture Grid(const std::function<double(double, double)>& f, int cell = 100, int n = 21) {
    return PlaneMatrix(n, n, cell, kX1, kY2, f);
}

// A matrix opened from its file, kept with the list that points at it.
struct Matrices {
    void Add(const MatrixFixture& m, const std::string& name) {
        auto mtr = std::make_unique<TMtr>();
        EXPECT_EQ(mtr->Open(WriteMatrix(m, name).toStdString(), false), 0);
        list.append(mtr.get());
        owned.push_back(std::move(mtr));
    }
    QVector<TMtr*> list;
    std::vector<std::unique_ptr<TMtr>> owned;
};

double Cone(double x, double y) {
    return 1000.0 - 0.3 * std::hypot(x - kMidX, y - kMidY);
}

}  // namespace

TEST(Slope, SteepnessAndAspectOfSurfaces) {
    const double tilt = std::atan(0.1) * kDegPerRad;
    struct Row {
        const char* name;
        std::function<double(double, double)> f;
        double x, y;
        int status;
        double steepness, aspect;
    } rows[] = {
        {"falls east", [](double x, double) { return 500 - 0.1 * x; }, kMidX, kMidY, 0, tilt, 90},
        {"falls north", [](double, double y) { return 500 - 0.1 * (y - 6100000); }, kMidX, kMidY, 0, tilt, 360},
        {"falls south", [](double, double y) { return 0.1 * (y - 6100000); }, kMidX, kMidY, 0, tilt, 180},
        {"falls west", [](double x, double) { return 0.1 * x; }, kMidX, kMidY, 0, tilt, 270},
        {"cone north-east of the top", Cone, kMidX + 300, kMidY + 300, 0, -1, 45.0},
        {"one cell inside the edge", [](double x, double) { return 500 - 0.1 * x; }, 100, kMidY, 0, tilt, 90},
        {"on the outermost row", [](double x, double) { return 500 - 0.1 * x; }, kMidX, kY2, -41, 0, 0},
        {"outside", [](double x, double) { return 500 - 0.1 * x; }, 5000, kMidY, -41, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Matrices m;
        m.Add(Grid(row.f), "surface.mvr");
        Slope s(&m.list, GeoOf(row.x, row.y), nullptr);
        EXPECT_EQ(s.status, row.status);
        if (row.status != 0) continue;
        if (row.steepness >= 0) { EXPECT_NEAR(s.steepness, row.steepness, 1e-3); }
        // Points are projected to whole centimetres: a hundredth of a degree.
        EXPECT_NEAR(s.aspect, row.aspect, 1e-2);
    }
}

TEST(Slope, FlatGroundKeepsTheAspect) {
    Matrices tilted, flat;
    tilted.Add(Grid([](double x, double) { return 500 - 0.1 * x; }), "tilted.mvr");
    flat.Add(Grid([](double, double) { return 250.0; }), "flat.mvr");
    Slope s(&tilted.list, GeoOf(kMidX, kMidY), nullptr);
    ASSERT_EQ(s.status, 0);
    Slope f(&flat.list, GeoOf(kMidX, kMidY), nullptr);
    EXPECT_EQ(f.status, 2);
    EXPECT_EQ(f.steepness, 0.0);
    EXPECT_EQ(f.aspect, 0.0);
    f.aspect = 123.0;
    EXPECT_EQ(f.SetPoint(GeoOf(kMidX + 100, kMidY)), 2);
    EXPECT_EQ(f.aspect, 123.0);
}

TEST(Slope, NeighboursWithoutDataAndOverlappingMatrices) {
    // A hole one cell east of the point.
    MatrixFixture holed = Grid([](double x, double) { return 500 - 0.1 * x; });
    holed.At(10, 11) = -32768;
    Matrices a;
    a.Add(holed, "holed.mvr");
    Slope s(&a.list, GeoOf(kMidX, kMidY), nullptr);
    EXPECT_EQ(s.status, -41);
    // The hole filled by a second matrix of the list: known again.
    Matrices b;
    b.Add(holed, "holed2.mvr");
    b.Add(Grid([](double x, double) { return 500 - 0.1 * x; }), "whole.mvr");
    Slope t(&b.list, GeoOf(kMidX, kMidY), nullptr);
    EXPECT_EQ(t.status, 0);
    EXPECT_NEAR(t.aspect, 90, 1e-3);

    // The first matrix has no data at the point: the second one, of 50 m cells, is the
    // reference, and its cell sets the neighbours' distance. The kink 75 m east of the
    // point lies beyond neighbours 50 m away (a steady fall of 0.1) but not beyond
    // neighbours 100 m away (which would give 0.075).
    Matrices c;
    c.Add(Grid([](double, double) { return -32768.0; }), "empty.mvr");
    c.Add(Grid([](double x, double) { return 0.1 * std::fabs(x - (kMidX + 75)); }, 50, 41), "fine.mvr");
    Slope u(&c.list, GeoOf(kMidX, kMidY), nullptr);
    EXPECT_EQ(u.status, 0);
    EXPECT_EQ(u.orientMatrix, c.list[1]);
    EXPECT_NEAR(u.steepness, std::atan(0.1) * kDegPerRad, 1e-3);
    EXPECT_NEAR(u.aspect, 90, 1e-3);

    // No matrix at all.
    QVector<TMtr*> none{nullptr};
    Slope v(&none, GeoOf(kMidX, kMidY), nullptr);
    EXPECT_EQ(v.status, -40);
    EXPECT_EQ(v.orientMatrix, nullptr);
    EXPECT_TRUE(v.toolTip().isEmpty());
}

namespace {

// A grid written for gdaldem, as the matrix holds it (node values at cell centres).
void WriteAsciiGrid(const MatrixFixture& m, const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QString text = QString("ncols %1\nnrows %2\nxllcorner %3\nyllcorner %4\ncellsize %5\nNODATA_value -32768\n")
                       .arg(m.Columns)
                       .arg(m.Rows)
                       .arg(m.X1 - m.CellSize / 2.0, 0, 'f', 3)
                       .arg(m.Y1 - m.CellSize / 2.0, 0, 'f', 3)
                       .arg(m.CellSize);
    for (int r = 0; r < m.Rows; ++r) {
        QStringList row;
        for (int c = 0; c < m.Columns; ++c) row << QString::number(float(m.Values[size_t(r) * m.Columns + c]), 'g', 9);
        text += row.join(' ') + '\n';
    }
    f.write(text.toLatin1());
}

// The values of an ASCII grid, row-major; empty when it does not read.
std::vector<double> ReadAsciiGrid(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::vector<double> out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.isEmpty() || words[0].isEmpty() || std::isalpha(static_cast<unsigned char>(words[0][0]))) continue;
        for (const QByteArray& w : words) out.push_back(w.toDouble());
    }
    return out;
}

}  // namespace

TEST(Slope, MatchesGdaldemHornAtGridNodes) {
    const QString gdaldem = QStandardPaths::findExecutable("gdaldem");
    if (gdaldem.isEmpty()) GTEST_SKIP() << "gdaldem is not installed";
    QTemporaryDir dir;
    // A cone with its top at the middle node, and a saddle, both curved everywhere.
    struct Surface {
        const char* name;
        std::function<double(double, double)> f;
    } surfaces[] = {
        {"cone", Cone},
        {"saddle", [](double x, double y) { return 300 + 1e-4 * ((x - 900) * (x - 900) - (y - kMidY) * (y - 6101200)); }},
    };
    for (const Surface& surface : surfaces) {
        SCOPED_TRACE(surface.name);
        const MatrixFixture grid = Grid(surface.f);
        Matrices m;
        m.Add(grid, std::string(surface.name) + ".mvr");
        WriteAsciiGrid(grid, dir.filePath("in.asc"));
        for (const char* what : {"slope", "aspect"})
            ASSERT_EQ(QProcess::execute(gdaldem, {what, dir.filePath("in.asc"), dir.filePath(QString(what) + ".asc"),
                                                  "-of", "AAIGrid", "-q"}),
                      0);
        const std::vector<double> slope = ReadAsciiGrid(dir.filePath("slope.asc"));
        const std::vector<double> aspect = ReadAsciiGrid(dir.filePath("aspect.asc"));
        ASSERT_EQ(slope.size(), 441u);
        ASSERT_EQ(aspect.size(), 441u);
        int compared = 0;
        // Nodes two cells or more inside the edge: a point projected to whole
        // centimetres may fall a hair short of the edge's neighbours.
        for (int r = 2; r < 19; r += 3)
            for (int c = 2; c < 19; c += 2) {
                const double x = kX1 + 100.0 * c, y = kY2 - 100.0 * r;
                Slope s(&m.list, GeoOf(x, y), nullptr);
                const double gdalSlope = slope[size_t(r) * 21 + c], gdalAspect = aspect[size_t(r) * 21 + c];
                if (gdalSlope < 1e-3) continue;  // the top: flat for both
                ASSERT_EQ(s.status, 0) << r << " " << c;
                EXPECT_NEAR(s.steepness, gdalSlope, 2e-3) << r << " " << c;
                // GDAL's aspect 0 (north) is 360 here.
                EXPECT_NEAR(s.aspect, gdalAspect == 0.0 ? 360.0 : gdalAspect, 2e-2) << r << " " << c;
                ++compared;
            }
        EXPECT_GT(compared, 30);
    }
}

TEST(Slope, RoseAngleFromTheHeaderPoints) {
    // Point 1 relative to point 2 in the projected plane; a = 60 degrees for the slanted rows.
    struct Row {
        const char* name;
        double e1, n1, e2, n2;
        double angle;
    } rows[] = {
        {"same easting", 0, 6101000, 0, 6100000, 0},
        {"same northing", 500, 6101000, -500, 6101000, 90},
        {"west and south", 900, 6100826.795, 1000, 6101000, 30},
        {"west and north", 900, 6101173.205, 1000, 6101000, 150},
        {"east and north", 1100, 6101173.205, 1000, 6101000, 210},
        {"east and south", 1100, 6100826.795, 1000, 6101000, 330},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TMtr m;
        m.AxialMeridian = kAxial27;
        const TPnt p1 = GeoOf(row.e1, row.n1), p2 = GeoOf(row.e2, row.n2);
        m.Kept56[0] = p1.X;
        m.Kept56[1] = p1.Y;
        m.Kept56[6] = p2.X;
        m.Kept56[7] = p2.Y;
        EXPECT_NEAR(Slope::RoseAngleOf(m), row.angle, 0.01);
    }
}

namespace {

bool DarkRed(QRgb c) {
    return qRed(c) > 90 && qRed(c) < 170 && qGreen(c) < 50 && qBlue(c) < 50;
}

}  // namespace

TEST(Slope, ToolTipAndPicture) {
    Matrices tilted, flat;
    tilted.Add(Grid([](double x, double) { return 500 - 0.1 * x; }), "tip_tilted.mvr");
    flat.Add(Grid([](double, double) { return 250.0; }), "tip_flat.mvr");
    struct Row {
        const char* name;
        QVector<TMtr*>* list;
        double x;
        const char* tip;
        bool arrow;
    } rows[] = {
        {"slope", &tilted.list, kMidX, " крутизна склона -  5.71 град.\n экспозиция - 90.00 град.", true},
        {"flat", &flat.list, kMidX, " крутизна склона -  0.00 град.\n экспозиция не определена", false},
        {"edge", &tilted.list, kX1, "склон частично или полностью за пределами матрицы", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built inside the matrix, so it has its orientation matrix; then moved.
        Slope s(row.list, GeoOf(kMidX, kMidY), nullptr);
        s.SetPoint(GeoOf(row.x, kMidY));
        EXPECT_EQ(s.toolTip(), QString::fromUtf8(row.tip));
        EXPECT_EQ(s.size(), QSize(110, 110));
        EXPECT_EQ(s.sizeHint(), QSize(110, 110));
        const QImage shot = s.grab().toImage();
        // The rose turns by roseAngle - 90 (the header points here are equal: 0), the
        // arrow by the aspect on top: it points up for an eastward slope.
        const double turn = (s.roseAngle - 90 + s.aspect) / kDegPerRad;
        const QPoint along(55 + int(std::lround(22 * std::sin(turn))), 55 - int(std::lround(22 * std::cos(turn))));
        const QPoint behind(55 - int(std::lround(7 * std::sin(turn))), 55 + int(std::lround(7 * std::cos(turn))));
        EXPECT_EQ(DarkRed(shot.pixel(along)), row.arrow);
        // The disc, of radius 10, only without an arrow.
        EXPECT_EQ(DarkRed(shot.pixel(behind)), !row.arrow);
        EXPECT_TRUE(DarkRed(shot.pixel(55, 55)));
        // Outside the round mask nothing of the rose is drawn.
        EXPECT_FALSE(s.mask().contains(QPoint(2, 2)));
        EXPECT_TRUE(s.mask().contains(QPoint(55, 55)));
    }
}

TEST(Slope, RightPressClosesLeftPressDoesNot) {
    Matrices m;
    m.Add(Grid([](double x, double) { return 500 - 0.1 * x; }), "press.mvr");
    Slope s(&m.list, GeoOf(kMidX, kMidY), nullptr);
    s.show();
    QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, QPoint(55, 55));
    EXPECT_TRUE(s.isVisible());
    QTest::mousePress(&s, Qt::RightButton, Qt::NoModifier, QPoint(55, 55));
    EXPECT_FALSE(s.isVisible());
    // The context menu's one action closes it too.
    s.show();
    ASSERT_EQ(s.actions().size(), 1);
    EXPECT_EQ(s.actions()[0]->text(), QString::fromUtf8("В&ыход"));
    s.actions()[0]->trigger();
    EXPECT_FALSE(s.isVisible());
}

TEST(ShowSlopeAt, ShowsBesideThePointAndAnswersTheCode) {
    MapWindow w;
    ASSERT_NE(w.map, nullptr);
    TScriptedPrompter said;
    double steep = -1, aspect = -1;
    const QPointF mid = w.Scene(kMidX, kMidY);

    // Off without an indicator: nothing.
    EXPECT_EQ(ShowSlopeAt(&w.v(), mid, &steep, &aspect, false, &said), 0);
    // Without matrices.
    EXPECT_EQ(ShowSlopeAt(&w.v(), mid, &steep, &aspect, true, &said), -40);
    EXPECT_EQ(said.Texts(TUserPrompter::Icon::Critical), QStringList{QString::fromUtf8("Не загружена матрица высот")});
    EXPECT_EQ(w.v().slopeWidget, nullptr);

    ASSERT_EQ(w.Open({WriteMatrix(Grid([](double x, double) { return 500 - 0.1 * x; }), "window.mvr")}), 1);
    w.v().show();
    EXPECT_EQ(ShowSlopeAt(&w.v(), mid, &steep, &aspect, true, &said), 0);
    EXPECT_NEAR(steep, std::atan(0.1) * kDegPerRad, 1e-3);
    EXPECT_NEAR(aspect, 90, 1e-3);
    QWidget* shown = w.v().slopeWidget;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->parentWidget(), &w.v());
    EXPECT_EQ(shown->pos(), w.v().viewport()->mapTo(&w.v(), w.v().mapFromScene(mid)) - QPoint(5, 5));

    // Released: closed, kept for the next point.
    EXPECT_EQ(ShowSlopeAt(&w.v(), mid, &steep, &aspect, false, &said), 0);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(w.v().slopeWidget, shown);
    // Outside the matrix: the code, nothing shown, the values untouched.
    steep = aspect = -1;
    const QPointF outside = w.Scene(15000, kMidY);
    EXPECT_EQ(ShowSlopeAt(&w.v(), outside, &steep, &aspect, true, &said), -41);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(steep, -1);

    // Without an active map the point has no position: no data, nothing shown.
    w.map->Param->Flags &= ~kParamActiveMap;
    EXPECT_EQ(ShowSlopeAt(&w.v(), mid, &steep, &aspect, true, &said), -41);
    EXPECT_FALSE(shown->isVisible());
    w.map->Param->Flags |= kParamActiveMap;
}

TEST(ShowSlopeAt, TheIndicatorIsDroppedWhenTheMatricesChange) {
    MapWindow w;
    ASSERT_NE(w.map, nullptr);
    const QString file = WriteMatrix(Grid([](double x, double) { return 500 - 0.1 * x; }), "drop.mvr");
    double steep = 0, aspect = 0;
    const QPointF mid = w.Scene(kMidX, kMidY);
    for (int change = 0; change < 2; ++change) {
        ASSERT_EQ(w.Open({file}), 1);
        ASSERT_EQ(ShowSlopeAt(&w.v(), mid, &steep, &aspect, true), 0);
        ASSERT_NE(w.v().slopeWidget, nullptr);
        if (change == 0)
            w.Open({file});  // one more matrix
        else
            w.v().CloseAllMatrices();
        EXPECT_EQ(w.v().slopeWidget, nullptr);
    }
    // Made again with the matrices of now, it reads them (the sanitizer would catch a
    // freed one).
    ASSERT_EQ(w.Open({file}), 1);
    EXPECT_EQ(ShowSlopeAt(&w.v(), mid, &steep, &aspect, true), 0);
    EXPECT_NEAR(aspect, 90, 1e-3);
}

}  // namespace test_slope_cases

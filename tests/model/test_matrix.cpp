// Height matrices: header fields, nearest-cell look-ups in plane and geodetic
// coordinates, no-data rules, and refusal of damaged files.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>

#include "fixtures/matrixfixture.h"
#include "geodesy/projections.h"
#include "model/tmtr.h"

namespace test_matrix_cases {

namespace {

// Each test gets its own fixture object and so its own temporary directory, which is deleted with
// it. File names need to be unique only within a test, and some loops write the same name again on
// purpose.
class MatrixTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    // 3 rows x 2 columns, cell size 100, node (0, 0) at (1000, 5000); cell (r, c)
    // holds 10 r + c + 1.5.
    static MatrixFixture Small(char cellType = '3') {
        MatrixFixture m;
        m.CellType = cellType;
        m.SetGrid(3, 2, 100, 1000, 5000);
        m.Fill([](int r, int c) { return 10 * r + c + 1.5; });
        return m;
    }

    std::string WriteSmall(const char* name, const MatrixFixture& m) {
        const std::string p = Path(name);
        EXPECT_TRUE(WriteMatrixFile(p, m));
        return p;
    }

    // Writes raw bytes as a file.
    std::string WriteBytes(const char* name, const std::vector<unsigned char>& bytes) {
        // The QFile closes when the function returns, which flushes the data, so the caller can
        // open the path straight away.
        const std::string p = Path(name);
        QFile f(QString::fromStdString(p));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return p;
    }

    QTemporaryDir dir;
};

TEST_F(MatrixTest, NewMatrixDefaults) {
    TMtr m;
    EXPECT_EQ(m.CellType, 3);
    EXPECT_EQ(m.EllipsoidCode, 1);
    EXPECT_EQ(m.ProjectionCode, 1);
    EXPECT_EQ(m.NoDataDigit, 1);
    EXPECT_EQ(m.NoDataValue, -32768.0);
    EXPECT_EQ(m.Code24, 2);
    EXPECT_EQ(m.Code25, 1);
    EXPECT_EQ(m.Code27, 1);
    EXPECT_EQ(m.Code29, 6);
    EXPECT_EQ(m.Rows, 0);
    EXPECT_EQ(m.Columns, 0);
    EXPECT_EQ(m.RotationCos, 1.0);
    EXPECT_EQ(m.RotationSin, 0.0);
    EXPECT_TRUE(m.Mapped);
    EXPECT_EQ(m.Cells, nullptr);
    // A matrix without cells answers with its no-data value and does not touch the null cell
    // pointer.
    EXPECT_EQ(m.CellValue(0, 0), -32768.0);
}

TEST_F(MatrixTest, HeaderFields) {
    MatrixFixture f = Small();
    f.Ellipsoid = 9;
    f.Projection = 15;
    f.AxialMeridian = 0.5;
    f.FrameX0 = 12.5;
    f.FrameY0 = -7.25;
    f.Rotation = 90.0;
    TMtr m;
    ASSERT_EQ(m.Open(WriteSmall("h.mvr", f), true), 0);
    EXPECT_EQ(m.Rows, 3);
    EXPECT_EQ(m.Columns, 2);
    EXPECT_EQ(m.CellSize, 100.0);
    EXPECT_EQ(m.EllipsoidCode, 9);
    EXPECT_EQ(m.ProjectionCode, 15);
    EXPECT_EQ(m.AxialMeridian, 0.5);
    EXPECT_EQ(m.GridX1, 1000);
    EXPECT_EQ(m.GridY2, 5000);
    // The far edges are derived from node (0, 0), with rows running south: X2 = 1000 + (2 - 1) *
    // 100 = 1100 and Y1 = 5000 - (3 - 1) * 100 = 4800. They are positions of the outermost nodes,
    // not of the cell borders.
    EXPECT_EQ(m.GridX2, 1100);
    EXPECT_EQ(m.GridY1, 4800);
    EXPECT_EQ(m.FrameX0, 12.5);
    EXPECT_EQ(m.FrameY0, -7.25);
    EXPECT_EQ(m.Rotation, 90.0);
    EXPECT_DOUBLE_EQ(m.RotationSin, 1.0);
    // The cosine of 90 degrees does not come out as an exact zero in floating point, hence the
    // tolerance.
    EXPECT_NEAR(m.RotationCos, 0.0, 1e-14);
    EXPECT_EQ(m.FileName, Path("h.mvr"));
    EXPECT_TRUE(m.Mapped);
    EXPECT_EQ(m.Cells, m.Header + 256) << "cells are read in place from the mapping";
}

// The nearest node wins: row = (5000 - y) / 100 and column = (x - 1000) / 100, each rounded. For
// (1149, 4951) that is 0.49 and 1.49, so cell (0, 1) with 2.5. Rounding has to work below zero
// too: x = 880 gives -1.2, which is column -1 and outside, whereas 960 gives -0.4 and still
// belongs to column 0.
TEST_F(MatrixTest, NearestCellLookups) {
    struct Case {
        const char* name;
        double x, y, expected;
    } cases[] = {
        {"row 0 column 1 inside", 1149, 4951, 11.5 - 9},  {"column 2 is outside", 1151, 5000, -32768},
        {"half a cell before column 0", 960, 5000, 1.5},  {"1.2 cells before column 0", 880, 5000, -32768},
        {"1.6 cells before column 0", 840, 5000, -32768}, {"half a cell above row 0", 1000, 5049, 1.5},
        {"0.51 cells above row 0", 1000, 5051, -32768},   {"last row", 1000, 4751, 21.5},
        {"below the last row", 1000, 4749, -32768},       {"last cell", 1100, 4800, 22.5},
    };
    const std::string p = WriteSmall("s.mvr", Small());
    // Mapped and loaded files must give identical answers.
    for (bool mapped : {true, false}) {
        TMtr m;
        ASSERT_EQ(m.Open(p, mapped), 0);
        EXPECT_EQ(m.Mapped, mapped);
        for (const auto& c : cases)
            EXPECT_EQ(m.HeightAtMap(c.x, c.y), c.expected) << c.name << " mapped " << mapped;
    }
}

TEST_F(MatrixTest, CellValueBoundsAndTypes) {
    MatrixFixture bytes = Small('4');
    // The extremes 0 and 255 show that byte cells are read as unsigned. Whole numbers are all they
    // hold, so the 11.5 of cell (1, 0) comes back as 11.
    bytes.At(0, 0) = 0;
    bytes.At(2, 1) = 255;
    MatrixFixture other = Small('5');
    TMtr b, o;
    ASSERT_EQ(b.Open(WriteSmall("b.mvr", bytes), true), 0);
    ASSERT_EQ(o.Open(WriteSmall("o.mvr", other), true), 0);
    EXPECT_EQ(b.CellValue(0, 0), 0);
    EXPECT_EQ(b.CellValue(2, 1), 255);
    EXPECT_EQ(b.CellValue(1, 0), 11);
    struct Outside {
        int row, column;
    } outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}};
    for (const auto& c : outside) EXPECT_EQ(b.CellValue(c.row, c.column), -32768);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(o.CellValue(r, c), -32768) << "cell type 5 has no data";
}

TEST_F(MatrixTest, NoDataDigit) {
    struct Case {
        char digit;
        double noData;
    } cases[] = {{'1', -32768}, {'2', -32768}, {'3', 0}, {'9', 0}, {'x', -32768}, {'0', -32768}};
    // Digits 3 and 9 make zero the no-data value; the other characters tried here, including ones
    // that are not digits, give -32768. A point far outside the grid returns whichever value the
    // header chose. With zero as that value, a real height of zero cannot be told from a missing
    // one.
    for (const auto& c : cases) {
        MatrixFixture f = Small();
        f.NoDataDigit = c.digit;
        f.At(1, 1) = 0;
        TMtr m;
        ASSERT_EQ(m.Open(WriteSmall("n.mvr", f), true), 0);
        EXPECT_EQ(m.NoDataValue, c.noData) << c.digit;
        EXPECT_EQ(m.HeightAtMap(-1e6, 0), c.noData) << c.digit;
        if (c.noData == 0) { EXPECT_TRUE(m.IsNoData(m.CellValue(1, 1))) << "a zero cell reads as no data"; }
    }
}

TEST_F(MatrixTest, CellPositionRoundTrip) {
    TMtr m;
    ASSERT_EQ(m.Open(WriteSmall("r.mvr", Small()), true), 0);
    // The third point lies outside the grid. The conversions neither round nor clamp, so it has to
    // come back unchanged like the others.
    const double pts[][2] = {{1000, 5000}, {1149, 4951}, {873.25, 5123.5}, {1100, 4800}};
    for (const auto& p : pts) {
        double r, c, x, y;
        m.MapToCell(p[0], p[1], r, c);
        m.CellToMap(r, c, x, y);
        EXPECT_DOUBLE_EQ(x, p[0]);
        EXPECT_DOUBLE_EQ(y, p[1]);
    }
    double r, c;
    // Row (5000 - 4750) / 100 = 2.5 and column (1150 - 1000) / 100 = 1.5: positions are fractional
    // and half a cell past the last node.
    m.MapToCell(1150, 4750, r, c);
    EXPECT_DOUBLE_EQ(r, 2.5);
    EXPECT_DOUBLE_EQ(c, 1.5);
}

TEST_F(MatrixTest, GeodeticLookups) {
    // A 5 x 5 grid of 100 m cells around the point (55 N, 37 E), axial meridian 39 E.
    const double B = 55.0 / kDegPerRad, L = 37.0 / kDegPerRad, L0 = 39.0 / kDegPerRad;
    double e, n;
    ASSERT_EQ(GeoToGauss(B, L, L0, e, n, 1, 1), 0);
    struct Frame {
        const char* name;
        double x0, y0, rotation;
        double u, v;  // the point in the frame
    } frames[] = {
        {"plain", 0, 0, 0, e, n},
        // Rotated by 90 degrees about (x0, y0): u = dN, v = -dE.
        {"rotated", e - 300, n + 200, 90, -200, -300},
    };
    for (const auto& fr : frames) {
        MatrixFixture f;
        // Node (0, 0) is put 200 to the left of and 200 above the point, so the point falls on row
        // 2, column 2, where the cell holds 100 * 2 + 2 = 202. Rounding the origin moves it by at
        // most half a unit, far less than half a cell.
        f.SetGrid(5, 5, 100, std::round(fr.u) - 200, std::round(fr.v) + 200);
        f.Fill([](int r, int c) { return 100.0 * r + c; });
        f.AxialMeridian = L0;
        f.FrameX0 = fr.x0;
        f.FrameY0 = fr.y0;
        f.Rotation = fr.rotation;
        TMtr m;
        ASSERT_EQ(m.Open(WriteSmall("g.mvr", f), true), 0);
        // Starting values that no valid cell can have, so outputs left unset would show.
        int row = -9, column = -9;
        EXPECT_TRUE(m.GeoToCell(B, L, row, column)) << fr.name;
        EXPECT_EQ(row, 2) << fr.name;
        EXPECT_EQ(column, 2) << fr.name;
        EXPECT_TRUE(m.ContainsGeo(B, L)) << fr.name;
        EXPECT_EQ(m.HeightAtGeo(B, L), 202) << fr.name;
        // The offset is in radians; 0.001 is over 6 km on the ground, while the grid spans only a
        // few hundred metres.
        EXPECT_FALSE(m.ContainsGeo(B + 0.001, L)) << fr.name << ": 6 km north";
        EXPECT_EQ(m.HeightAtGeo(B + 0.001, L), -32768) << fr.name;
    }
}

TEST_F(MatrixTest, UnknownEllipsoidTakesFrameOrigin) {
    // Without a projection the point is taken as (0, 0).
    MatrixFixture f;
    f.SetGrid(2, 2, 10, 0, 0);
    f.Fill([](int r, int c) { return 1 + r * 2 + c; });
    f.Ellipsoid = 77;
    TMtr m;
    ASSERT_EQ(m.Open(WriteSmall("e.mvr", f), true), 0);
    // The substitute point (0, 0) is exactly node (0, 0) of this grid, whose cell holds 1.
    EXPECT_EQ(m.HeightAtGeo(1.0, 1.0), 1);
}

TEST_F(MatrixTest, DamagedFilesAreRefused) {
    const std::vector<unsigned char> good = EncodeMatrix(Small());
    std::vector<unsigned char> truncated(good.begin(), good.end() - 1);
    std::vector<unsigned char> lying = good;
    // Byte 32 is the low byte of the row count, and byte 35 below is the high byte of the column
    // count, so 2 becomes 256 + 2 = 258. Both then ask for more cells than the file has.
    lying[32] = 0xFF;  // rows 255 instead of 3
    std::vector<unsigned char> lyingColumns = good;
    lyingColumns[35] = 0x01;  // 258 columns
    std::vector<unsigned char> headerOnly(good.begin(), good.begin() + 256);
    std::vector<unsigned char> shortHeader(good.begin(), good.begin() + 100);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"one cell byte missing", truncated},
        {"rows beyond the file", lying},
        {"columns beyond the file", lyingColumns},
        {"header cut short", shortHeader},
        {"empty file", {}},
    };
    for (const auto& c : cases) {
        const std::string p = WriteBytes("bad.mvr", c.bytes);
        // Both ways of opening must refuse the file with the same code and leave no header or cell
        // pointer behind, so a later look-up returns no data.
        for (bool mapped : {true, false}) {
            TMtr m;
            EXPECT_EQ(m.Open(p, mapped), -4) << c.name << " mapped " << mapped;
            EXPECT_EQ(m.Cells, nullptr) << c.name;
            EXPECT_EQ(m.Header, nullptr) << c.name;
            EXPECT_EQ(m.HeightAtMap(1000, 5000), m.NoDataValue) << c.name;
        }
    }
    TMtr m;
    EXPECT_EQ(m.Open(Path("missing.mvr"), true), -4);
    EXPECT_EQ(m.Open(WriteBytes("h256.mvr", headerOnly), false), -4) << "a header alone holds no cells";

    // A refused reopen leaves the matrix empty, not holding the earlier file.
    ASSERT_EQ(m.Open(WriteBytes("ok.mvr", good), true), 0);
    EXPECT_EQ(m.HeightAtMap(1000, 5000), 1.5);
    EXPECT_EQ(m.Open(WriteBytes("bad2.mvr", truncated), true), -4);
    EXPECT_EQ(m.Cells, nullptr);
    EXPECT_EQ(m.CellValue(0, 0), m.NoDataValue);
}

TEST_F(MatrixTest, LongerFileIsAccepted) {
    std::vector<unsigned char> longer = EncodeMatrix(Small());
    // The size implied by the header is a minimum; the ten extra bytes are ignored.
    longer.resize(longer.size() + 10, 0xAB);
    TMtr m;
    ASSERT_EQ(m.Open(WriteBytes("long.mvr", longer), false), 0);
    EXPECT_EQ(m.CellValue(2, 1), 22.5);
    // After Release the same cell gives no data, not the height it held a moment ago.
    m.Release();
    EXPECT_EQ(m.Cells, nullptr);
    EXPECT_EQ(m.CellValue(2, 1), m.NoDataValue);
}

TEST_F(MatrixTest, ZeroCellSizeIsOutside) {
    MatrixFixture f = Small();
    // Dividing by this cell size would mean 0 / 0 at the node itself and 1 / 0 one unit away.
    // Neither may turn into a cell index, so both points are looked up.
    f.CellSize = 0;
    TMtr m;
    ASSERT_EQ(m.Open(WriteSmall("z.mvr", f), true), 0);
    EXPECT_EQ(m.HeightAtMap(1000, 5000), -32768);
    EXPECT_EQ(m.HeightAtMap(1001, 4999), -32768);
    EXPECT_FALSE(m.ContainsGeo(0.9, 0.6));
}

}  // namespace

}  // namespace test_matrix_cases

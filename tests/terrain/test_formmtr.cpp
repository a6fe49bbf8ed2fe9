// The matrix builder: GeoTIFFs written by gdal_translate become matrices that the map
// window opens, with the heights gdallocationinfo reads at the same places; rasters it
// cannot use are skipped and logged.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "geodesy/projections.h"
#include "mapwindow/mapchild.h"
#include "model/tmtr.h"
#include "support/testpaths.h"

namespace test_formmtr_cases {

namespace {

QString RunTool(const QString& program, const QStringList& args, int* rc = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// An ASCII grid of rows x columns cells turned into a GeoTIFF in srs; cell (r, c)
// holds 100 + 3r + 0.5c, the first cell no data (-9999).
void WriteGeoTiff(const QString& tif, const QString& srs, double west, double south, int cell, int rows,
                  int columns) {
    const QString asc = tif + ".asc";
    {
        QFile f(asc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString text = QString("ncols %1\nnrows %2\nxllcorner %3\nyllcorner %4\ncellsize %5\nNODATA_value -9999\n")
                           .arg(columns)
                           .arg(rows)
                           .arg(west, 0, 'f', 2)
                           .arg(south, 0, 'f', 2)
                           .arg(cell);
        for (int r = 0; r < rows; ++r) {
            QStringList line;
            for (int c = 0; c < columns; ++c)
                line << (r == 0 && c == 0 ? QString("-9999") : QString::number(100 + 3 * r + 0.5 * c));
            text += line.join(' ') + '\n';
        }
        f.write(text.toLatin1());
    }
    int rc = -1;
    RunTool("gdal_translate", {"-q", "-of", "GTiff", "-a_srs", srs, asc, tif}, &rc);
    ASSERT_EQ(rc, 0);
    QFile::remove(asc);
}

bool HaveGdalTools() {
    return !QStandardPaths::findExecutable("gdal_translate").isEmpty() &&
           !QStandardPaths::findExecutable("gdallocationinfo").isEmpty();
}

}  // namespace

TEST(FormMtr, BuildsReadableMatricesFromGeoTiffs) {
    if (!HaveGdalTools()) GTEST_SKIP() << "GDAL tools are not installed";
    QTemporaryDir dir;
    // Gauss-Kruger zone 5 on Krassowsky with the zone in the false easting, and UTM
    // zone 35 on WGS-84.
    struct Raster {
        const char* name;
        QString srs;
        double west, south;
        int cell;
        int ellipsoid, projection;
        double axialDeg, falseEasting;
    } rasters[] = {
        {"gk", "+proj=tmerc +lat_0=0 +lon_0=27 +k=1 +x_0=5500000 +y_0=0 +ellps=krass +units=m +no_defs", 5501000,
         6100000, 30, 1, 1, 27, 5500000},
        {"utm", "+proj=utm +zone=35 +datum=WGS84 +units=m +no_defs", 400000, 6100000, 25, 9, 15, 27, 500000},
    };
    for (const Raster& r : rasters) WriteGeoTiff(dir.filePath(QString(r.name) + ".tif"), r.srs, r.west, r.south, r.cell, 12, 17);
    // Not rasters of a kind a matrix can carry.
    QFile junk(dir.filePath("broken.tif"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("II*\0garbage");
    junk.close();
    WriteGeoTiff(dir.filePath("lonlat.tif"), "EPSG:4326", 27.0, 55.0, 1, 12, 17);

    int rc = -1;
    const QString log = RunTool(QString::fromStdString(testpaths::FormmtrProgram()), {dir.path(), "3"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(log.contains("skipped broken.tif: not a raster GDAL reads")) << log.toStdString();
    EXPECT_TRUE(log.contains("skipped lonlat.tif: not a transverse Mercator projection")) << log.toStdString();
    EXPECT_TRUE(log.contains("matrices built: 2")) << log.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("broken.mvr")));
    EXPECT_FALSE(QFile::exists(dir.filePath("lonlat.mvr")));
    // The log is kept in the folder too.
    QFile kept(dir.filePath("formmtr.log"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(kept.readAll()).trimmed(), log);

    for (const Raster& r : rasters) {
        SCOPED_TRACE(r.name);
        const QString tif = dir.filePath(QString(r.name) + ".tif");
        TMtr m;
        ASSERT_EQ(m.Open(QFile::encodeName(dir.filePath(QString(r.name) + ".mvr")).toStdString(), true), 0);
        EXPECT_EQ(MapChild::CheckMatrix(m), 1);
        EXPECT_EQ(m.Rows, 12);
        EXPECT_EQ(m.Columns, 17);
        EXPECT_EQ(m.CellSize, r.cell);
        EXPECT_EQ(m.CellType, TMtr::kCellFloat);
        EXPECT_EQ(m.EllipsoidCode, r.ellipsoid);
        EXPECT_EQ(m.ProjectionCode, r.projection);
        EXPECT_NEAR(m.AxialMeridian * kDegPerRad, r.axialDeg, 1e-12);
        // The cell without data is no data in the matrix.
        EXPECT_TRUE(m.IsNoData(m.CellValue(0, 0)));
        EXPECT_FLOAT_EQ(float(m.Kept48), 100 + 3 * 11 + 0.5 * 16);
        EXPECT_FLOAT_EQ(float(m.Kept52), 100.5f);
        // Heights at cell centres and between them, by plane and by geodetic point,
        // against gdallocationinfo.
        for (const auto& [dx, dy] : {std::pair{1.5, 2.5}, {7.2, 3.9}, {16.5, 11.5}, {0.6, 10.3}}) {
            const double e = r.west + dx * r.cell, n = r.south + dy * r.cell;
            bool ok = false;
            const double want = RunTool("gdallocationinfo", {"-valonly", "-geoloc", tif, QString::number(e, 'f', 3),
                                                         QString::number(n, 'f', 3)})
                                    .toDouble(&ok);
            ASSERT_TRUE(ok);
            EXPECT_DOUBLE_EQ(m.HeightAtMap(e - r.falseEasting, n), want) << dx << " " << dy;
            double B = 0, L = 0;
            ASSERT_EQ(GaussToGeo(e - r.falseEasting, n, B, L, m.AxialMeridian, m.EllipsoidCode, m.ProjectionCode), 0);
            EXPECT_DOUBLE_EQ(m.HeightAtGeo(B, L), want) << dx << " " << dy;
        }
    }
}

TEST(FormMtr, RefusesBadArguments) {
    int rc = -1;
    RunTool(QString::fromStdString(testpaths::FormmtrProgram()), {}, &rc);
    EXPECT_EQ(rc, 2);
    RunTool(QString::fromStdString(testpaths::FormmtrProgram()), {QDir::tempPath(), "7"}, &rc);
    EXPECT_EQ(rc, 2);
    // A folder that is not there: nothing built, a failure.
    RunTool(QString::fromStdString(testpaths::FormmtrProgram()), {QDir::temp().filePath("tervan_no_such_folder_xyz"), "3"}, &rc);
    EXPECT_EQ(rc, 1);
}

}  // namespace test_formmtr_cases

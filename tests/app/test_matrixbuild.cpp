// "Приложения" → "Построение матриц..." → "Высот рельефа" with the real matrix builder:
// when it ends the program says how many matrices it built and why it left out what it
// did not build, in the program's words.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "desk.h"
#include "menuclicks.h"
#include "support/testpaths.h"

namespace test_matrixbuild_cases {

using desk::Desk;
using Icon = TUserPrompter::Icon;

namespace {

// An ESRI ASCII grid of 4 x 5 cells of 100 m, south-west corner at (west, south).
void WriteGrid(const QString& path, double west, double south) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("ncols 5\nnrows 4\nxllcorner %1\nyllcorner %2\ncellsize 100\nNODATA_value -9999\n")
                .arg(west, 0, 'f', 1)
                .arg(south, 0, 'f', 1)
                .toLatin1());
    for (int r = 0; r < 4; ++r) f.write("150 151 152 153 154\n");
}

// Gauss-Kruger zone 7 on the Krassowsky ellipsoid, as an ESRI ".prj" beside a grid.
const char kGaussKruger[] =
    R"(PROJCS["Pulkovo_1942_GK_Zone_7",GEOGCS["GCS_Pulkovo_1942",DATUM["D_Pulkovo_1942",)"
    R"(SPHEROID["Krasovsky_1940",6378245.0,298.3]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
    R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",7500000.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",39.0],PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",0.0],)"
    R"(UNIT["Meter",1.0]])";

}  // namespace

TEST(MatrixBuild, TellsHowManyWereBuiltAndWhyNot) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    // The builder where the technological file names it.
    ASSERT_TRUE(QFile::link(QString::fromStdString(testpaths::FormmtrProgram()),
                            d.world.folders.baseDir + QStringLiteral("/FormMtr")));
    ASSERT_NE(d.Open(d.sheet), nullptr);
    const QString folder = QFileInfo(d.sheet).absolutePath();
    // The map's own files; the window's overview picture beside them is no raster either,
    // and not counted among them.
    int mapFiles = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (!name.endsWith("_tmp_nav.png", Qt::CaseInsensitive)) ++mapFiles;

    struct Row {
        const char* name;
        std::function<void()> add;  // into the map folder before the run
        Icon icon;
        QString message;
    } rows[] = {
        {"only the map's own files", [] {}, Icon::Warning,
         "Построено матриц высот рельефа: 0\nВ папке карты нет растров высот: " + folder +
             QString("\nФайлов, которые не являются растрами, пропущено: %1").arg(mapFiles)},
        {"a grid without a coordinate system", [&] { WriteGrid(folder + "/flat.asc", 7400000, 6100000); },
         Icon::Warning,
         "Построено матриц высот рельефа: 0\nНе построены:\nflat.asc: у растра нет системы координат" +
             QString("\nФайлов, которые не являются растрами, пропущено: %1").arg(mapFiles)},
        {"and a grid in Gauss-Kruger",
         [&] {
             WriteGrid(folder + "/hill.asc", 7400000, 6100000);
             QFile prj(folder + "/hill.prj");
             ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
             prj.write(kGaussKruger);
         },
         Icon::Information,
         "Построено матриц высот рельефа: 1\nhill.mvr\nНе построены:\nflat.asc: у растра нет системы координат" +
             QString("\nФайлов, которые не являются растрами, пропущено: %1").arg(mapFiles)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.add();
        d.said->shown.clear();
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->menuBar(), {"Приложения", "Построение матриц...", "Высот рельефа"}));
        EXPECT_TRUE(d.w->ui.statusBar->currentMessage().contains(folder));
        ASSERT_TRUE(apptest::SpinUntil([&] { return !d.said->shown.empty(); }, 30000)) << "nothing was said";
        ASSERT_EQ(d.said->shown.size(), 1u);
        EXPECT_EQ(d.said->shown[0].icon, row.icon);
        EXPECT_EQ(d.said->shown[0].title, "ТЕРВАН");
        EXPECT_EQ(d.said->shown[0].text.toStdString(), row.message.toStdString());
    }
    EXPECT_TRUE(QFileInfo::exists(folder + "/hill.mvr"));
}

}  // namespace test_matrixbuild_cases

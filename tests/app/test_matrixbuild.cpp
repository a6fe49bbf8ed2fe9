// "Приложения" → "Построение матриц..." → "Высот рельефа" with the real matrix builder:
// when it ends the program says how many matrices it built and why it left out what it
// did not build, in the program's words, whatever the state of the system's temporary
// folder; a builder that does not start is told by its cause.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "desk.h"
#include "menuclicks.h"
#include "model/replacedfile.h"
#include "support/smalldisk.h"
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

// The files of `folder` the builder counts as no rasters: the map's own, not the
// window's overview picture.
int MapFiles(const QString& folder) {
    int count = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (!name.endsWith("_tmp_nav.png", Qt::CaseInsensitive)) ++count;
    return count;
}

// What the builder says of a map folder with no raster in it.
QString NothingToBuild(const QString& folder) {
    return "Построено матриц высот рельефа: 0\nВ папке карты нет растров высот: " + folder +
           QString("\nФайлов, которые не являются растрами, пропущено: %1").arg(MapFiles(folder));
}

// The hidden folders and files of `folder`: what scratch work left there.
QStringList Hidden(const QString& folder) {
    return QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// "Высот рельефа" chosen from its menu; the boxes shown until the first came (the build's
// end, or why it did not start).
std::vector<TScriptedPrompter::Shown> Build(Desk& d) {
    d.said->shown.clear();
    if (!apptest::ChooseFromMenu(d.w->menuBar(), {"Приложения", "Построение матриц...", "Высот рельефа"})) {
        ADD_FAILURE() << "no menu command";
        return {};
    }
    if (!apptest::SpinUntil([&] { return !d.said->shown.empty(); }, 30000))
        ADD_FAILURE() << "nothing was said";
    return d.said->shown;
}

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

// The system's temporary folder full, on a read-only disk or naming a file: the builder's
// report goes beside its matrices, and the user is told what it built; nothing of the
// report is left anywhere. Only when the map folder's disk is full too is the build not
// started, told with each folder and why. Before, a full temporary folder was told
// "модуль не сообщил итога" though the builder had run to its end, and the two others
// "Не  найден исполняемый файл модуля" though the builder was there.
TEST(MatrixBuild, TellsItsResultWhateverTheTemporaryFolder) {
    enum class Temporary { Full, ReadOnly, AFile, FullAndMapDiskFull };
    const struct {
        const char* name;
        Temporary temporary;
    } rows[] = {
        {"the temporary folder full", Temporary::Full},
        {"the temporary folder read-only", Temporary::ReadOnly},
        {"TMPDIR naming a file", Temporary::AFile},
        {"the map folder's disk full too", Temporary::FullAndMapDiskFull},
    };
    const QString noSpace = SystemErrorText(ENOSPC);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const QString program = d.world.folders.baseDir + QStringLiteral("/FormMtr");
        ASSERT_TRUE(QFile::link(QString::fromStdString(testpaths::FormmtrProgram()), program));
        ASSERT_NE(d.Open(d.sheet), nullptr);
        const QString folder = QFileInfo(d.sheet).absolutePath();
        const QString expected = NothingToBuild(folder);

        smalldisk::SmallDisk temporary;
        ASSERT_TRUE(temporary.Mounted()) << temporary.Error().toStdString();
        std::unique_ptr<smalldisk::SmallDisk> mapDisk;
        QString named = temporary.Path();
        switch (row.temporary) {
            case Temporary::Full:
                ASSERT_TRUE(temporary.Fill());
                break;
            case Temporary::ReadOnly:
                ASSERT_TRUE(temporary.MakeReadOnly());
                break;
            case Temporary::AFile:
                named = d.world.dir.filePath("not-a-folder");
                desk::WriteBytes(named, "a file\n");
                break;
            case Temporary::FullAndMapDiskFull:
                ASSERT_TRUE(temporary.Fill());
                // The map folder's own files hidden under a small disk that filled up.
                mapDisk = std::make_unique<smalldisk::SmallDisk>(folder);
                ASSERT_TRUE(mapDisk->Mounted()) << mapDisk->Error().toStdString();
                ASSERT_TRUE(mapDisk->Fill());
                break;
        }
        const smalldisk::TemporaryFolderAt moved(named);
        const auto shown = Build(d);
        ASSERT_EQ(shown.size(), 1u);
        if (row.temporary == Temporary::FullAndMapDiskFull) {
            EXPECT_EQ(shown[0].icon, Icon::Critical);
            EXPECT_EQ(shown[0].text.toStdString(),
                      ("Не запущен модуль построения матриц высот рельефа " + program +
                       "\nнет места для отчета модуля:\n" + QDir(temporary.Path()).canonicalPath() + ": " +
                       noSpace + "\n" + folder + ": " + noSpace)
                          .toStdString());
            EXPECT_EQ(mapDisk->Names(), QStringList{"fill"}) << "nothing left beside the map";
        } else {
            EXPECT_EQ(shown[0].icon, Icon::Warning);
            EXPECT_EQ(shown[0].title, "ТЕРВАН");
            EXPECT_EQ(shown[0].text.toStdString(), expected.toStdString());
            EXPECT_EQ(Hidden(folder), QStringList()) << "nothing left beside the map";
        }
        if (row.temporary != Temporary::AFile)
            EXPECT_EQ(temporary.Names(),
                      row.temporary == Temporary::ReadOnly ? QStringList() : QStringList{"fill"})
                << "nothing left in the temporary folder";
    }
}

// A builder that is there but does not start is told so with the system's reason; only a
// builder that is not there at all is "not found". Before, every one of them was told
// "Не  найден исполняемый файл модуля".
TEST(MatrixBuild, AStartFailureIsToldByItsCause) {
    const struct {
        const char* name;
        std::function<void(const QString& program)> make;  // the file at the configured name
        bool missing;
        QString cause;
    } rows[] = {
        {"not there", [](const QString&) {}, true, QString()},
        {"not executable",
         [](const QString& program) {
             ASSERT_TRUE(QFile::copy(QString::fromStdString(testpaths::FormmtrProgram()), program));
             ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0644), 0);
         },
         false, SystemErrorText(EACCES)},
        {"a folder", [](const QString& program) { ASSERT_TRUE(QDir().mkpath(program)); }, false,
         "это папка, а не файл"},
        {"no program",
         [](const QString& program) {
             desk::WriteBytes(program, "not a program\n");
             ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
         },
         false, SystemErrorText(ENOEXEC)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const QString program = d.world.folders.baseDir + QStringLiteral("/FormMtr");
        row.make(program);
        ASSERT_NE(d.Open(d.sheet), nullptr);
        const auto shown = Build(d);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, Icon::Critical);
        EXPECT_EQ(
            shown[0].text.toStdString(),
            (row.missing ? "Не  найден исполняемый файл модуля" + program
                         : "Не запущен модуль построения матриц высот рельефа " + program + "\n" + row.cause)
                .toStdString());
        EXPECT_EQ(Hidden(QFileInfo(d.sheet).absolutePath()), QStringList());
    }
}

}  // namespace test_matrixbuild_cases

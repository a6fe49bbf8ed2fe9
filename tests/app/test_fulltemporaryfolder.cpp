// The per-user settings and the workspace written where they lie, whatever the state of
// the system's temporary folder: with TMPDIR on a small disk that filled up (a /tmp full
// of other programs' files), a sheet opened is remembered and the windows come back at the
// next start, and nothing is told. With the user folder's own disk full, the old files
// stay byte for byte and the user is told that disk's "No space left on device" and the
// file. No scratch of the writers is left in either folder. A region whose sheet is
// carried to the region's axial meridian opens whatever the state of the temporary folder,
// /tmp itself full included.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <map>
#include <memory>
#include <vector>

#include "desk.h"
#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/replacedfile.h"
#include "model/tpasportreg0.h"
#include "support/smalldisk.h"

namespace test_fulltemporaryfolder_cases {

namespace {

using desk::Desk;
using desk::FolderBytes;
using desk::WriteBytes;
using smalldisk::SmallDisk;
using smalldisk::TemporaryFolderAt;

QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// The file the per-user settings remember as the last map opened, as a file's real name,
// read as the program reads it.
QString RememberedMap(const QString& settings) {
    return Canonical(QSettings(settings, QSettings::IniFormat).value("NameMap").toString());
}

// The map files the main window shows, in the order of their windows.
QStringList Shown(const Brevane& w) {
    QStringList out;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList(QMdiArea::CreationOrder))
        out << Canonical(sub->widget()->accessibleName());
    return out;
}

// What the scratch work of the settings writers could leave in a folder: its folders.
QStringList Folders(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A region passport "carried.rag" in `folder` over a sheet of the desk's written there,
// the region on 42 degrees and the sheet on 39: opening it carries the sheet over.
QString WriteCarriedRegion(const Desk& d, const QString& folder) {
    fixtures::F20SSheetSpec spec = d.spec;
    spec.Folder = apptest::Std(folder);
    fixtures::WriteF20SSheet(spec);
    const QString rag = folder + "/carried.rag";
    fixtures::WriteRegionPassport(apptest::Std(rag), {spec});
    QByteArray bytes = desk::ReadBytes(rag);
    TPasportReg0 record;
    record.FromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()));
    record.AxialMeridian = 42.0 / 57.29577951308238;
    record.ToBytes(reinterpret_cast<unsigned char*>(bytes.data()));
    WriteBytes(rag, bytes);
    return rag;
}

// The test `name` of this program run in a child process of its own, TMPDIR naming
// `temporary`, GoogleTest's sharding left out: its exit code (-1 when it did not end
// normally) and all it printed.
std::pair<int, QString> RunInChild(const QString& name, const QString& temporary) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* key : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT"}) env.remove(key);
    env.insert("TMPDIR", temporary);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=" + name});
    const bool ended = child.waitForFinished(200000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    return {ended && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1, output};
}

// "Файл" → "Открыть карту..." chosen and `file` typed into its file dialog, until the
// load has ended: the map window that came, or null (the user told why).
MapChild* OpenByMenuOrTold(Desk& d, const QString& file) {
    const int before = int(d.w->mdiArea->subWindowList().size());
    typednames::TypedFileNames answers({typednames::TypeName(file)});
    if (!apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openMapAct"))) return nullptr;
    // A load that failed is told in one box, its thread kept until the next load.
    if (!apptest::SpinUntil([&] {
            return (!d.w->loadThread && d.w->mdiArea->subWindowList().size() > before) ||
                   !d.said->shown.empty();
        }))
        return nullptr;
    QApplication::processEvents();
    return d.w->mdiArea->subWindowList().size() > before ? d.Child() : nullptr;
}

}  // namespace

// The region carried to its meridian as the user opens it, the system's temporary folder
// in each state, in a process of its own, whose /tmp can be a disk that filled up (a
// mount namespace of its own). The files of the test lie in /var/tmp meanwhile.
TEST(FullTemporaryFolder, ARegionIsCarriedToItsMeridianWhateverTheTemporaryFolder) {
    TestApp();
    QTemporaryDir files(QStringLiteral("/var/tmp/tervan-test-XXXXXX"));
    ASSERT_TRUE(files.isValid());
    const auto [code, output] = RunInChild(
        "FullTemporaryFolder.DISABLED_ARegionIsCarriedToItsMeridian_InAProcessOfItsOwn", files.path());
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

// Run by the test above. "Открыть карту..." of a region on 42 degrees over a sheet on 39:
// with /tmp full (TMPDIR naming it, or naming nothing), TMPDIR on a read-only disk or
// naming a file, the sheet is carried in a copy beside it and the region opens, nothing
// told. With /tmp full and the sheet on a read-only disk, no folder takes the copy: the
// user is told so, each folder with its reason. Before, the copy went to /tmp whatever
// TMPDIR said, and a full /tmp was told as a read error of the region.
TEST(FullTemporaryFolder, DISABLED_ARegionIsCarriedToItsMeridian_InAProcessOfItsOwn) {
    const smalldisk::FullSystemTemporaryFolder systemFull;
    ASSERT_TRUE(systemFull.Full()) << systemFull.Error().toStdString();
    enum class Temporary { System, ReadOnly, AFile };
    const struct {
        const char* name;
        Temporary temporary;
        bool sheetReadOnly;
    } rows[] = {
        {"/tmp full", Temporary::System, false},
        {"TMPDIR on a read-only disk", Temporary::ReadOnly, false},
        {"TMPDIR naming a file", Temporary::AFile, false},
        {"/tmp full, the sheet on a read-only disk", Temporary::System, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        QString folder = QFileInfo(d.sheet).absolutePath();
        std::unique_ptr<SmallDisk> sheetDisk;
        if (row.sheetReadOnly) {
            folder = d.world.dir.filePath("readonly");
            ASSERT_TRUE(QDir().mkpath(folder));
            sheetDisk = std::make_unique<SmallDisk>(folder, 4 * SmallDisk::kBytes);
            ASSERT_TRUE(sheetDisk->Mounted()) << sheetDisk->Error().toStdString();
        }
        const QString rag = WriteCarriedRegion(d, folder);
        if (sheetDisk) ASSERT_TRUE(sheetDisk->MakeReadOnly());
        SmallDisk temporary;
        ASSERT_TRUE(temporary.Mounted()) << temporary.Error().toStdString();
        QString named = QStringLiteral("/tmp");
        if (row.temporary == Temporary::ReadOnly) {
            ASSERT_TRUE(temporary.MakeReadOnly());
            named = temporary.Path();
        } else if (row.temporary == Temporary::AFile) {
            named = d.world.dir.filePath("not-a-folder");
            WriteBytes(named, "a file\n");
        }
        const TemporaryFolderAt moved(named);
        MapChild* opened = OpenByMenuOrTold(d, rag);
        if (!row.sheetReadOnly) {
            EXPECT_NE(opened, nullptr);
            EXPECT_EQ(d.Boxes().join('|').toStdString(), "");
            continue;
        }
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(d.Boxes().join('|').toStdString(),
                  ("Не выполнено\n,Район не загружен\nКарта не загружена: " + rag + "\n" +
                   GetErrorText(kErrWriteFile) + "\nМетрика объекта не переведена N3701\n/tmp: " +
                   SystemErrorText(ENOSPC) + "\n" + folder + ": " + SystemErrorText(EROFS))
                      .toStdString());
    }
}

// TMPDIR on a small disk that filled up, the user folder on a disk with room: the program
// started anew tells nothing, the sheet opened with "Открыть карту..." is remembered in
// SetParam.ini, and after "Выход" the next start brings its window back, nothing told on
// the way. Before, the start said at once that SetParam.ini was not saved ("No space left
// on device"), the sheet was not remembered, and "Выход" said the workspace was not saved
// ("No such file or directory"): no window came back.
TEST(FullTemporaryFolder, SettingsAndWorkspaceAreWrittenWhereTheyLie) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    SmallDisk temporary;
    ASSERT_TRUE(temporary.Mounted()) << temporary.Error().toStdString();
    ASSERT_TRUE(temporary.Fill());
    const TemporaryFolderAt moved(temporary.Path());
    d.Restart();
    ASSERT_NE(d.w, nullptr);
    const QString settings = QDir::cleanPath(d.w->settingsPath);
    const QString userDir = d.world.folders.userDir;

    ASSERT_NE(d.OpenByMenu(d.sheet), nullptr);
    EXPECT_EQ(RememberedMap(settings).toStdString(), Canonical(d.sheet).toStdString());
    EXPECT_EQ(d.Exit().join('|').toStdString(), "") << "nothing told, from the start to the end";
    ASSERT_FALSE(d.w);
    ASSERT_TRUE(QFileInfo::exists(userDir + "/UserSaveParam.ini"));

    d.StartRestored();
    ASSERT_NE(d.w, nullptr);
    EXPECT_EQ(Shown(*d.w), QStringList{Canonical(d.sheet)}) << "the window back at the next start";
    EXPECT_EQ(d.Boxes().join('|').toStdString(), "");
    EXPECT_EQ(temporary.Names(), QStringList{"fill"}) << "no scratch left in the temporary folder";
    EXPECT_EQ(Folders(userDir), QStringList()) << "no scratch left beside the files";
}

// The user folder on a small disk of its own that filled up, the temporary folder with
// room or full too: the sheet's window comes back from the last good workspace; a region
// opened with "Открыть карту..." is not remembered and "Выход" saves no workspace, and the
// user is told so once for each file, with the disk's "No space left on device"; every
// file of the user folder stays byte for byte, and no scratch is left. Before, with the
// temporary folder full too, the workspace's failure was told as "No such file or
// directory".
TEST(FullTemporaryFolder, AFullUserDiskKeepsTheOldFilesAndSaysWhy) {
    const struct {
        const char* name;
        bool temporaryFull;
    } cases[] = {
        {"the temporary folder with room", false},
        {"the temporary folder full too", true},
    };
    const QString noSpace = SystemErrorText(ENOSPC);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const QString settings = QDir::cleanPath(d.w->settingsPath);
        const QString userDir = d.world.folders.userDir;
        const QString ini = QDir::cleanPath(userDir + "/UserSaveParam.ini");
        ASSERT_NE(d.OpenByMenu(d.sheet), nullptr);
        ASSERT_EQ(d.Exit().join('|').toStdString(), "");

        // The user folder moved onto a small disk with its files, which then fills up.
        std::map<QString, QByteArray> files = FolderBytes(userDir);
        ASSERT_TRUE(files.count("UserSaveParam.ini") && files.count("SetParam.ini"));
        SmallDisk userDisk(userDir);
        ASSERT_TRUE(userDisk.Mounted()) << userDisk.Error().toStdString();
        for (const auto& [name, bytes] : files) WriteBytes(userDir + "/" + name, bytes);
        ASSERT_TRUE(userDisk.Fill());
        files = FolderBytes(userDir);
        SmallDisk temporary;
        ASSERT_TRUE(temporary.Mounted()) << temporary.Error().toStdString();
        if (c.temporaryFull) ASSERT_TRUE(temporary.Fill());
        const TemporaryFolderAt moved(temporary.Path());

        d.StartRestored();
        ASSERT_NE(d.w, nullptr);
        EXPECT_EQ(Shown(*d.w), QStringList{Canonical(d.sheet)});
        ASSERT_NE(d.OpenByMenu(d.rag), nullptr);
        const QStringList told = d.Exit();
        ASSERT_FALSE(d.w);

        ASSERT_EQ(told.size(), 2) << told.join('|').toStdString();
        EXPECT_EQ(told[0].toStdString(), ("Настройки пользователя не сохранены в файл " + settings + "\n" +
                                          WriteFailureText(settings, noSpace))
                                             .toStdString());
        const QStringList lines = told[1].split('\n');
        ASSERT_EQ(lines.size(), 4) << told[1].toStdString();
        EXPECT_EQ(lines[0].toStdString(), ("Настройки программы не сохранены в файл " + ini).toStdString());
        EXPECT_EQ(lines[1], GetErrorText(kErrWriteFile));
        EXPECT_TRUE(lines[2].startsWith(QDir::cleanPath(userDir) + "/")) << lines[2].toStdString();
        EXPECT_EQ(lines[3].toStdString(), noSpace.toStdString());
        EXPECT_TRUE(FolderBytes(userDir) == files) << "every file of the user folder as it was";
        EXPECT_EQ(Folders(userDir), QStringList()) << "no scratch left beside the files";
        EXPECT_EQ(temporary.Names(), c.temporaryFull ? QStringList{"fill"} : QStringList())
            << "no scratch left in the temporary folder";
    }
}

}  // namespace test_fulltemporaryfolder_cases

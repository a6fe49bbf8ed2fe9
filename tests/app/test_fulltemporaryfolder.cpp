// The per-user settings and the workspace written where they lie, whatever the state of
// the system's temporary folder: with TMPDIR on a small disk that filled up (a /tmp full
// of other programs' files), a sheet opened is remembered and the windows come back at the
// next start, and nothing is told. With the user folder's own disk full, the old files
// stay byte for byte and the user is told that disk's "No space left on device" and the
// file. No scratch of the writers is left in either folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include <cerrno>
#include <map>

#include "desk.h"
#include "model/errortext.h"
#include "model/replacedfile.h"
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

}  // namespace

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

// The file side of start-up on temporary base folders.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "app/startup.h"

namespace test_startup_cases {

namespace {

// The ASSERT ends only this helper when the file cannot be opened: the failure is recorded, but
// the calling test runs on. The file's folder must exist already; earlier content is replaced.
void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A file that cannot be opened reads as empty, so comparing with a non-empty text also checks that
// the file is there.
QByteArray Read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Only "bin" is made on disk: the program path is just a string to compute from, and the user
// folder is left for each test to make. The temporary folder goes with the Tree.
struct Tree {
    QTemporaryDir dir;
    QString appDir;
    StartupFolders folders;
    Tree() {
        appDir = dir.filePath("bin");
        QDir().mkpath(appDir);
        folders = ComputeStartupFolders(appDir + "/tervan", "UnName");
    }
};

TEST(Startup, Folders) {
    Tree t;
    EXPECT_EQ(t.folders.appDir, QDir(t.appDir).absolutePath());
    EXPECT_EQ(t.folders.baseDir, QDir(t.dir.path()).absolutePath());
    EXPECT_EQ(t.folders.userDir, t.folders.baseDir + "/UnName/");
    EXPECT_EQ(t.folders.masterOptions, t.folders.baseDir + "/tervan_options.ini");
    // userDir ends in a slash, unlike baseDir, so the name is joined without one.
    EXPECT_EQ(t.folders.workingOptions, t.folders.userDir + "tervan_options.ini");
    EXPECT_TRUE(ComputeStartupFolders(QString(), "UnName").appDir.isEmpty());
}

TEST(Startup, FirstRunCopiesOptionsAndLaterRunsKeepTheUsersCopy) {
    Tree t;
    Write(t.folders.masterOptions, "[OPTIONS]\nSaveTimer=15\n");
    ASSERT_TRUE(PrepareUserFolder(t.folders));
    EXPECT_TRUE(QDir(t.folders.userDir).exists());
    EXPECT_EQ(Read(t.folders.workingOptions), "[OPTIONS]\nSaveTimer=15\n");
    // 5 against the master's 15: a second copying would bring 15 back and show below.
    Write(t.folders.workingOptions, "[OPTIONS]\nSaveTimer=5\n");
    ASSERT_TRUE(PrepareUserFolder(t.folders));
    EXPECT_EQ(Read(t.folders.workingOptions), "[OPTIONS]\nSaveTimer=5\n");
}

TEST(Startup, MissingMasterOptionsIsReportedAndTheUserFolderStillMade) {
    Tree t;
    EXPECT_FALSE(PrepareUserFolder(t.folders));
    EXPECT_TRUE(QDir(t.folders.userDir).exists());
}

TEST(Startup, TechnologicalFileSearch) {
    Tree t;
    QDir().mkpath(t.folders.userDir);
    const QString settings = SettingsPathFor(t.folders.appDir, "UnName");
    // Nothing recorded and no fallback: "NoINI", nothing written.
    EXPECT_EQ(FindTechnologicalFile(settings, t.folders.appDir), "NoINI");
    EXPECT_FALSE(QSettings(settings, QSettings::IniFormat).contains("NAMEINI"));
    // The fallback beside the program's folder is taken and recorded.
    Write(t.folders.baseDir + "/tervanw.ini", "[TABLIB]\n");
    const QString found = FindTechnologicalFile(settings, t.folders.appDir);
    // Compared as text, so the ".." has to stay unresolved in the result.
    EXPECT_EQ(found, t.folders.appDir + "/../tervanw.ini");
    EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value("NAMEINI").toString(), found);
    // A recorded file that no longer exists is used unchanged.
    QSettings(settings, QSettings::IniFormat).setValue("NAMEINI", "/nowhere/tervan.ini");
    // The fallback tervanw.ini still exists here, so the record wins over it even when its file is
    // missing.
    EXPECT_EQ(FindTechnologicalFile(settings, t.folders.appDir), "/nowhere/tervan.ini");
}

}  // namespace

}  // namespace test_startup_cases

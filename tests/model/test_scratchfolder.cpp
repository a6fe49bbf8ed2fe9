// What the removal of scratch folders left by killed copies of the program takes: only a
// folder of this user's under the exact name a scratch folder of its kind has, that no
// copy holds; inside it, what is this user's, links as links. And a scratch folder in use
// is gone with everything in it once its work is done.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "model/scratchfolder.h"

namespace test_scratchfolder_cases {

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

TEST(ScratchFolder, OnlyAnUnusedFolderOfItsKindAndThisUsersGoes) {
    const struct {
        const char* name;
        const char* entry;  // under the folder swept for "print"
        std::function<void(const QString& path, const QString& elsewhere)> make;
        bool gone;
    } rows[] = {
        {"a left folder with a file and a folder in it", ".tervan~print-aB3dE9",
         [](const QString& path, const QString&) {
             Write(path + "/print.pdf", "%PDF");
             Write(path + "/inner/deeper/file", "x");
         },
         true},
        {"a left folder holding a link to a folder elsewhere", ".tervan~print-L1nk00",
         [](const QString& path, const QString& elsewhere) {
             ASSERT_TRUE(QDir().mkpath(path));
             ASSERT_TRUE(QFile::link(elsewhere, path + "/link"));
         },
         true},
        {"another kind's folder", ".tervan~settings-aB3dE9",
         [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
        {"seven characters after the kind", ".tervan~print-aB3dE9x",
         [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
        {"a character mkdtemp does not make", ".tervan~print-aB3d.9",
         [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
        {"a file under the name", ".tervan~print-F1le00",
         [](const QString& path, const QString&) { Write(path, "a file"); }, false},
        {"a link under the name", ".tervan~print-L1nk01",
         [](const QString& path, const QString& elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, path)); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath("folder"), elsewhere = root.filePath("elsewhere");
        Write(elsewhere + "/kept.txt", "kept");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/" + row.entry;
        row.make(path, elsewhere);
        RemoveLeftScratchFolders(folder, "print");
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st) != 0, row.gone);
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{"kept.txt"}) << "nothing elsewhere goes";
    }
}

// A scratch folder in use stays, whoever sweeps; once its work is done it is gone with
// what it holds.
TEST(ScratchFolder, AFolderInUseStaysAndGoesWhenDone) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QString path;
    {
        const TScratchFolder scratch(HiddenScratchPattern(root.path(), "print"));
        ASSERT_TRUE(scratch.Made()) << scratch.Error();
        path = scratch.Path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(".tervan~print-"));
        Write(scratch.FilePath("print.pdf"), "%PDF");
        RemoveLeftScratchFolders(root.path(), "print");
        EXPECT_TRUE(QFileInfo::exists(scratch.FilePath("print.pdf"))) << "a folder in use stays";
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace test_scratchfolder_cases

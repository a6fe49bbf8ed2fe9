// The files of a set kept before a command writes it, put back when what it made cannot
// be used: the files that were there come back byte for byte, those that were not go,
// and nothing is left beside them; a folder that may not be written is told with the file
// and the reason, and the new files stay as they are.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

#include "model/f20sfiles.h"
#include "model/replacedfile.h"
#include "model/userfiles.h"

namespace test_filesbefore_cases {

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every file of a folder by name (hidden ones too: temporaries, journals), with its bytes.
std::map<QString, QByteArray> FolderBytes(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(folder + QLatin1Char('/') + name);
        out[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unread");
    }
    return out;
}

const char* const kSet[] = {"u.ppc", "u.spc", "u.mpc", "u.hpc"};

}  // namespace

TEST(FilesBefore, PutBackLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        std::map<QString, QByteArray> before;  // the files of the set there before
    };
    const Case cases[] = {
        {"a whole set replaced", {{"u.ppc", "old p"}, {"u.spc", "old s"}, {"u.mpc", ""}, {"u.hpc", "old h"}}},
        {"no set before", {}},
        {"one file of a set before", {{"u.spc", "old s"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path();
        Write(folder + "/other.txt", "not of the set");
        for (const auto& [name, bytes] : c.before) Write(folder + "/" + name, bytes);
        const auto before = FolderBytes(folder);
        QStringList files;
        for (const char* f : kSet) files << folder + "/" + f;

        const TFilesBefore kept(files);
        // The command's new set, every file of it.
        for (const QString& f : files) Write(f, "new set");
        EXPECT_EQ(kept.PutBack(nullptr), QString());
        EXPECT_EQ(FolderBytes(folder), before);
    }
}

TEST(FilesBefore, AFolderThatMayNotBeWrittenIsTold) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    QStringList files;
    for (const char* f : kSet) files << folder + "/" + f;
    Write(files[1], "old s");
    const TFilesBefore kept(files);
    for (const QString& f : files) Write(f, "new set");
    const auto made = FolderBytes(folder);

    SetReadOnlyFolderForTest(folder.toStdString());
    const QString told = kept.PutBack(nullptr);
    SetReadOnlyFolderForTest(std::string());
    EXPECT_TRUE(told.startsWith(files[1] + "\n")) << told.toStdString();
    EXPECT_TRUE(told.endsWith(SystemErrorText(EROFS))) << told.toStdString();
    EXPECT_EQ(FolderBytes(folder), made) << "the new files as they were";
}

}  // namespace test_filesbefore_cases

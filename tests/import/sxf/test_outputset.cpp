// The set writer both converters put their files in place with: the names a save
// dialog may return, and the commit with its roll-back.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "import/toutputset.h"

namespace test_outputset_cases {

namespace {

// Exercises the writer that replaces a set of files as a whole, and the naming that derives the
// members of a set from one chosen path. A set is created with its final paths, the test fills the
// temporary files it hands out, and Commit renames them into place. Failures are injected at each
// file in turn, and the folder is read back to show that the old contents stand and no stray files
// remain. Read answers "missing" for a file it cannot open, so an absent file does not pass for an
// empty one.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

// The ASSERT macros return without a value, so this helper has to be void.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

TEST(OutputSetNames, AnySuffixOfTheSetOrNone) {
    struct Row {
        const char* chosen;
        const char* records;
        const char* passport;
        const char* protocol;
    };
    // The tail after the letter is checked as well as the letter: .map and .shp begin with m and
    // s, yet stay part of the base name. A dot in a folder name, as in /d.v2, is not taken for a
    // suffix.
    const Row rows[] = {
        {"/d/N3701.p06", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d/N3701.m06", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d/N3701.H16", "/d/N3701.S16", "/d/N3701.P16", "/d/N3701.txt"},
        {"/d/N3701.ppc", "/d/N3701.spc", "/d/N3701.ppc", "/d/N3701.txt"},
        {"/d/N3701", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d/N3701.", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d/N3701.p", "/d/N3701.s06", "/d/N3701.p06", "/d/N3701.txt"},
        {"/d.v2/N3701", "/d.v2/N3701.s06", "/d.v2/N3701.p06", "/d.v2/N3701.txt"},
        {"/d/N3701.map", "/d/N3701.map.s06", "/d/N3701.map.p06", "/d/N3701.map.txt"},
        {"/d/roads.shp", "/d/roads.shp.s06", "/d/roads.shp.p06", "/d/roads.shp.txt"},
        {"/d/user.PVC", "/d/user.SVC", "/d/user.PVC", "/d/user.txt"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chosen);
        const TF20SSetNames names = F20SSetNames(QString::fromLatin1(r.chosen), QStringLiteral("06"));
        EXPECT_EQ(names.Records(), QString::fromLatin1(r.records));
        EXPECT_EQ(names.Passport(), QString::fromLatin1(r.passport));
        EXPECT_EQ(names.Protocol(), QString::fromLatin1(r.protocol));
    }
}

// A rename that fails half way through the commit brings the old set back whole, and
// the old files' permissions go to the new ones.
TEST(OutputSet, CommitRollsBackAndKeepsPermissions) {
    QTemporaryDir dir;
    const QStringList finals = {dir.filePath(QStringLiteral("a.s06")), dir.filePath(QStringLiteral("a.m06")),
                                dir.filePath(QStringLiteral("a.p06"))};
    Write(finals[0], "old s");
    Write(finals[2], "old p");  // no old metric file
    QFile::setPermissions(finals[0],
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    // Running failAt over 0, 1 and 2 puts the failure at the first, middle and last file, so the
    // roll-back is tried from each stage.
    for (int failAt = 0; failAt < 3; ++failAt) {
        SCOPED_TRACE(failAt);
        TOutputSet set;
        ASSERT_TRUE(set.Create(finals));
        for (int i = 0; i < 3; ++i) Write(set.Temp(i), "new " + QByteArray::number(i));
        set.renameFault = [failAt](int n) { return n != failAt; };
        EXPECT_FALSE(set.Commit());
        EXPECT_EQ(set.ErrorFile(), finals[failAt]);
        EXPECT_FALSE(set.ErrorText().isEmpty());
        EXPECT_EQ(Read(finals[0]), "old s");
        // This name had no earlier file, so rolling back means it is gone again, also when the
        // failure comes at the third file.
        EXPECT_FALSE(QFile::exists(finals[1]));
        EXPECT_EQ(Read(finals[2]), "old p");
        // The two files are the old s and p. Hidden names are listed too, so a temporary starting
        // with a dot would be counted.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << "no temporary, no backup";
    }

    TOutputSet set;
    ASSERT_TRUE(set.Create(finals));
    for (int i = 0; i < 3; ++i) Write(set.Temp(i), "new " + QByteArray::number(i));
    ASSERT_TRUE(set.Commit());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(finals[i]), "new " + QByteArray::number(i));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // Only group and others bits are compared: the old file had group read but neither group write
    // nor others read, so ReadGroup alone must remain.
    EXPECT_EQ(QFile::permissions(finals[0]) &
                  (QFileDevice::WriteGroup | QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::ReadGroup);
}

// A final name taken by a folder, and a folder that does not exist, refuse the set at
// once; nothing is left behind.
TEST(OutputSet, CreateRefusesAndLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.h06")));
    TOutputSet set;
    // The first path is usable and the second is not, so anything prepared for the first has to be
    // gone as well after the refusal.
    EXPECT_FALSE(set.Create({dir.filePath(QStringLiteral("a.s06")), dir.filePath(QStringLiteral("a.h06"))}));
    EXPECT_EQ(set.ErrorFile(), dir.filePath(QStringLiteral("a.h06")));
    EXPECT_FALSE(set.IsActive());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(set.Create({dir.filePath(QStringLiteral("none/a.s06"))}));
    EXPECT_EQ(set.ErrorFile(), dir.filePath(QStringLiteral("none/a.s06")));
}

}  // namespace test_outputset_cases

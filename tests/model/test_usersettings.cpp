// The one writer of the per-user settings file: a change written whole or not at all (a
// full disk at any byte leaves the old file byte for byte and says why), nothing written
// when nothing changed, what was remembered before kept, the listener told of each write
// tried, and changes from two threads at once both kept.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "model/limitedstream.h"
#include "model/usersettings.h"

namespace test_usersettings_cases {

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file as the program leaves it after some sessions.
QString WriteRemembered(const QTemporaryDir& dir) {
    const QString path = dir.filePath("SetParam.ini");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(
        "[General]\n"
        "NAMEINI=/opt/tervan/tervanw.ini\n"
        "NAMEOPTION=/opt/tervan/UnName/tervan_options.ini\n"
        "NameMap=/maps/N3701.p06\n"
        "pr_visualisation=false\n"
        "\n"
        "[Mtr]\n"
        "0=/maps/relief.mvm\n"
        "MaxNum=1\n");
    return path;
}

// What the listener of a file heard, while this lives.
struct Heard {
    std::vector<std::pair<bool, QString>> writes;
    int id = 0;
    explicit Heard(const QString& path)
        : id(AddUserSettingsListener(path, [this](bool written, const QString& reason) {
              writes.push_back({written, reason});
          })) {}
    ~Heard() { RemoveUserSettingsListener(id); }
};

QString NoSpace() {
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

TEST(UserSettings, AChangeIsWrittenWholeOrTheOldFileStays) {
    QTemporaryDir dir;
    const QString path = WriteRemembered(dir);
    const QByteArray before = ReadBytes(path);
    auto remember = [](QSettings& s) { s.setValue("NameMap", "/maps/другая/N3702.p06"); };
    // Written anew, the file's bytes as QSettings writes them: a full disk at each of them.
    QTemporaryDir sample;
    QFile::copy(path, sample.filePath("SetParam.ini"));
    ASSERT_TRUE(ChangeUserSettings(sample.filePath("SetParam.ini"), remember));
    const long long size = ReadBytes(sample.filePath("SetParam.ini")).size();
    ASSERT_GT(size, 0);
    for (long long room : {0LL, 1LL, size / 2, size - 1}) {
        SCOPED_TRACE(room);
        Heard heard(dir.filePath("../" + QFileInfo(dir.path()).fileName() + "/SetParam.ini"));
        QString reason;
        SetFileWriteLimitForTest(FailAfterBytes(room));
        const bool written = ChangeUserSettings(path, remember, &reason);
        SetFileWriteLimitForTest({});
        EXPECT_FALSE(written);
        EXPECT_EQ(reason, NoSpace());
        EXPECT_EQ(ReadBytes(path), before) << "the old file as it was";
        EXPECT_EQ(QDir(dir.path()).entryList({".tervan~*"}, QDir::Files | QDir::Hidden), QStringList());
        // The listener of the file, however its path is spelt, hears why.
        EXPECT_EQ(heard.writes, (std::vector<std::pair<bool, QString>>{{false, NoSpace()}}));
    }

    Heard heard(path);
    ASSERT_TRUE(ChangeUserSettings(path, remember));
    EXPECT_EQ(heard.writes, (std::vector<std::pair<bool, QString>>{{true, QString()}}));
    const QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(s.value("NameMap").toString(), QString::fromUtf8("/maps/другая/N3702.p06"));
    // What was remembered besides stays.
    EXPECT_EQ(s.value("NAMEINI").toString(), "/opt/tervan/tervanw.ini");
    EXPECT_EQ(s.value("NAMEOPTION").toString(), "/opt/tervan/UnName/tervan_options.ini");
    EXPECT_EQ(s.value("Mtr/0").toString(), "/maps/relief.mvm");
    EXPECT_EQ(s.value("Mtr/MaxNum").toInt(), 1);
    EXPECT_FALSE(s.value("pr_visualisation").toBool());
}

// A change that changes nothing writes nothing (not on a full disk either), and the
// listener hears of no write: the restyle flag set again after every load, the
// matrices' entries written back as they are.
TEST(UserSettings, NothingChangedNothingWritten) {
    QTemporaryDir dir;
    const QString path = WriteRemembered(dir);
    // The file as the writer lays it out.
    ASSERT_TRUE(ChangeUserSettings(path, [](QSettings& s) { s.setValue("NameMap", "/maps/N3702.p06"); }));
    const QByteArray before = ReadBytes(path);
    const struct {
        const char* name;
        TUserSettingsChange change;
    } cases[] = {
        {"nothing set", [](QSettings&) {}},
        {"a flag set again", [](QSettings& s) { s.setValue("pr_visualisation", false); }},
        {"entries written back",
         [](QSettings& s) {
             s.beginGroup("Mtr");
             s.remove("0");
             s.setValue("0", "/maps/relief.mvm");
             s.setValue("MaxNum", 1);
             s.endGroup();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard(path);
        SetFileWriteLimitForTest(FailAfterBytes(0));
        QString reason;
        const bool kept = ChangeUserSettings(path, c.change, &reason);
        SetFileWriteLimitForTest({});
        EXPECT_TRUE(kept);
        EXPECT_TRUE(reason.isEmpty());
        EXPECT_TRUE(heard.writes.empty());
        EXPECT_EQ(ReadBytes(path), before);
    }
}

// Every key forgotten ("Закрыть матрицы..." in a settings file that held only them): the
// file is emptied, not left as it was.
TEST(UserSettings, ForgettingEverythingEmptiesTheFile) {
    QTemporaryDir dir;
    const QString path = WriteRemembered(dir);
    Heard heard(path);
    ASSERT_TRUE(ChangeUserSettings(path, [](QSettings& s) { s.clear(); }));
    EXPECT_EQ(ReadBytes(path), QByteArray());
    EXPECT_EQ(heard.writes, (std::vector<std::pair<bool, QString>>{{true, QString()}}));
}

// The load thread clears the restyle flag while the window remembers a file: neither
// change is lost.
TEST(UserSettings, ChangesFromTwoThreadsAreBothKept) {
    QTemporaryDir dir;
    const QString path = WriteRemembered(dir);
    constexpr int kEach = 20;
    auto changes = [&path](const QString& key) {
        for (int i = 0; i < kEach; ++i)
            ChangeUserSettings(path, [&](QSettings& s) { s.setValue(key + QString::number(i), i); });
    };
    std::thread other(changes, QStringLiteral("Thread"));
    changes(QStringLiteral("Window"));
    other.join();
    const QSettings s(path, QSettings::IniFormat);
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(s.value("Thread" + QString::number(i)).toInt(), i);
        EXPECT_EQ(s.value("Window" + QString::number(i)).toInt(), i);
    }
    EXPECT_EQ(s.value("NAMEINI").toString(), "/opt/tervan/tervanw.ini");
}

// A file edited by hand may hold entries QSettings reads but cannot give back by their
// keys (an empty section "[]"): a change keeps them as QSettings' own save keeps them,
// their values included, rather than writing them empty.
TEST(UserSettings, EntriesOfAnOddSectionKeepTheirValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SetParam.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[]\nNAMEINI=/opt/tervan/tervanw.ini\nNAMEOPTION=/opt/tervan/UnName/tervan_options.ini\n");
    }
    ASSERT_TRUE(ChangeUserSettings(path, [](QSettings& s) { s.setValue("NameMap", "/maps/N3701.p06"); }));
    const QString copy = dir.filePath("readback.ini");
    ASSERT_TRUE(QFile::copy(path, copy));
    QSettings read(copy, QSettings::IniFormat);
    EXPECT_EQ(read.value("NameMap").toString(), "/maps/N3701.p06");
    EXPECT_EQ(read.value("NAMEINI").toString(), "/opt/tervan/tervanw.ini") << ReadBytes(path).toStdString();
    EXPECT_EQ(read.value("NAMEOPTION").toString(), "/opt/tervan/UnName/tervan_options.ini");
}

}  // namespace

}  // namespace test_usersettings_cases

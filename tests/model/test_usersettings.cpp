// The one writer of the per-user settings file: a change written whole or not at all (a
// full disk at any byte leaves the old file byte for byte and says why), nothing written
// when nothing changed, what was remembered before kept, the listener told of each write
// tried, and changes from two threads at once both kept. A file edited by hand that
// QSettings reads takes a change as QSettings' own save makes it; a failure names its
// real cause.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "model/limitedstream.h"
#include "model/replacedfile.h"
#include "model/settingsfile.h"
#include "model/usersettings.h"
#include "support/otheruser.h"
#include "support/settingsbytes.h"
#include "support/smalldisk.h"
#include "support/testpaths.h"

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

// The settings file as the program leaves it, the base of the hand edits below.
const QByteArray kRemembered =
    "[General]\n"
    "NAMEINI=/opt/tervan/tervanw.ini\n"
    "NAMEOPTION=/opt/tervan/UnName/tervan_options.ini\n"
    "NameMap=/maps/N3701.p06\n"
    "NameDirShape=/maps/shape\n"
    "pr_visualisation=true\n"
    "\n"
    "[Mtr]\n"
    "0=/maps/relief.mvm\n"
    "MaxNum=1\n";

// The bytes QSettings' own save leaves of a file of `bytes` after `change`.
QByteArray SavedByQSettings(const QByteArray& bytes, const TUserSettingsChange& change) {
    QTemporaryDir dir;
    const QString path = dir.filePath("own.ini");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    f.close();
    {
        QSettings s(path, QSettings::IniFormat);
        change(s);
    }
    return ReadBytes(path);
}

void WriteSettings(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Files edited by hand (in an editor that puts a byte order mark in front, with notes,
// with stray lines) that QSettings reads: a change of the program is written as
// QSettings' own save writes it, with the change and every other value QSettings reads
// by its key, and the user is told nothing. Before, each of them but the ";" note and the
// odd section was refused as an error of the disk ("Input/output error").
TEST(UserSettings, HandEditedFilesTakeAChange) {
    const QByteArray shape = "NameDirShape=/maps/shape\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"as the program writes it", kRemembered},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + kRemembered},
        {"a # note", "# \xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xBE\n" + kRemembered},
        {"a ; note", "; edited by hand\n" + kRemembered},
        {"a line without =", QByteArray(kRemembered).replace(shape, shape + "just a line\n")},
        {"a key with an escaped backslash", QByteArray(kRemembered).replace(shape, shape + "k\\\\x=1\n")},
        {"bytes after the ini", kRemembered + "\x01\x02\xFF\xFE"},
        {"an odd section []", "[]\nNote=odd\n" + kRemembered},
        {"a section of its own twice", kRemembered + "[General]\nNameUser=/maps/old.ppc\n"},
        {"Windows line ends", QByteArray(kRemembered).replace("\n", "\r\n")},
        // An empty list of texts, which QSettings' own save writes as no value ("@Invalid()").
        {"an empty list", kRemembered + "[General]\nk=@Variant(\\0\\0\\0\\xb\\0\\0\\0\\0)\n"},
    };
    // A file remembered, a new one remembered, the matrices forgotten.
    const QString map = QString::fromUtf8("/maps/другая/N3702.p06");
    const TUserSettingsChange change = [&map](QSettings& s) {
        s.setValue("NameMap", map);
        s.setValue("NameUser", "/maps/u1.ppc");
        s.setValue("pr_visualisation", false);
        s.remove("Mtr");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("SetParam.ini");
        WriteSettings(path, c.bytes);
        const QVariantMap before = ReadableSettingsValues(c.bytes);
        ASSERT_EQ(before.value("NAMEINI").toString(), "/opt/tervan/tervanw.ini");
        Heard heard(path);
        QString reason;
        EXPECT_TRUE(ChangeUserSettings(path, change, &reason));
        EXPECT_EQ(reason.toStdString(), "");
        EXPECT_EQ(heard.writes, (std::vector<std::pair<bool, QString>>{{true, QString()}}));
        const QByteArray now = ReadBytes(path);
        EXPECT_EQ(now.toStdString(), SavedByQSettings(c.bytes, change).toStdString())
            << "the file as QSettings' own save writes it";
        const QVariantMap after = ReadableSettingsValues(now);
        EXPECT_EQ(after.value("NameMap").toString(), map);
        EXPECT_EQ(after.value("NameUser").toString(), "/maps/u1.ppc");
        EXPECT_EQ(after.value("pr_visualisation").toString(), "false");
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            if (it.key().startsWith("Mtr/"))
                EXPECT_FALSE(after.contains(it.key())) << "forgotten";
            else if (it.key() != "NameMap" && it.key() != "NameUser" && it.key() != "pr_visualisation")
                EXPECT_TRUE(after.contains(it.key()) && SameSettingsValue(it.value(), after.value(it.key())))
                    << "kept";
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"SetParam.ini"});
    }
}

// A change that QSettings' own save would spoil: a key removed that an entry of an odd
// section brings back with another value. The file stays byte for byte, and the user is
// told which key to put right, not of an error of the disk. Before, the file was written
// with the removed key back.
TEST(UserSettings, AChangeTheSaveWouldSpoilNamesTheKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SetParam.ini");
    const QByteArray bytes = "[]\nNameMtr=1\n[General]\nNAMEINI=/opt/tervan/tervanw.ini\nNameMtr=2\n";
    WriteSettings(path, bytes);
    Heard heard(path);
    QString reason;
    EXPECT_FALSE(ChangeUserSettings(path, [](QSettings& s) { s.remove("NameMtr"); }, &reason));
    const QString told = QString::fromUtf8(
        "значение ключа NameMtr изменилось бы при записи файла: исправьте этот ключ в файле");
    EXPECT_EQ(reason.toStdString(), told.toStdString());
    EXPECT_EQ(heard.writes, (std::vector<std::pair<bool, QString>>{{false, told}}));
    EXPECT_EQ(ReadBytes(path), bytes);
}

// A write that fails names its real cause. The program run by a user who is not the
// administrator (whom permissions stop) over a user folder that user may not write: the
// file stays byte for byte and the reason is the system's "Permission denied", whether
// the file was edited by hand or not, and also when the system's temporary folder takes
// no scratch either. Before, a file with a byte order mark was refused with
// "Input/output error".
TEST(UserSettings, AFailedWriteNamesItsCause) {
    if (!otheruser::CanTakeOtherAccounts()) GTEST_SKIP() << "needs to run a user who is not the administrator";
    const struct {
        const char* name;
        QByteArray bytes;
        bool temporaryRefused;  // the system's temporary folder refuses the user too
    } cases[] = {
        {"as the program writes it", kRemembered, false},
        {"a byte order mark", "\xEF\xBB\xBF" + kRemembered, false},
        {"a # note, no temporary folder", "# note\n" + kRemembered, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders of the administrator the user may read but not write.
        QTemporaryDir user, temporary;
        ASSERT_EQ(::chmod(QFile::encodeName(user.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(temporary.path()).constData(), 0755), 0);
        const QString path = user.filePath("SetParam.ini");
        WriteSettings(path, c.bytes);
        QProcess process;
        process.setProgram(QString::fromStdString(testpaths::SecondCopyProgram()));
        process.setArguments({"remember", path, "NameMap", "/maps/N3702.p06"});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (c.temporaryRefused) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TMPDIR", temporary.path());
            process.setProcessEnvironment(env);
        }
        otheruser::RunAs(process, otheruser::kUser);
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString(),
                  ("failed " + SystemErrorText(EACCES)).toStdString());
        EXPECT_EQ(ReadBytes(path), c.bytes) << "the old file as it was";
        EXPECT_EQ(QDir(user.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"SetParam.ini"});
    }
}

// The settings writers on a full disk, each a small tmpfs of its own: the system's
// temporary folder (a /tmp that filled up), the folder of the file written, or both. A
// file whose own disk has room is written, whatever the state of the temporary folder,
// and nothing is told; one whose own disk is full stays byte for byte and the reason is
// that disk's "No space left on device". No scratch is left in either folder. Before, a
// full temporary folder stopped every write with "No space left on device" (the per-user
// settings) or "No such file or directory" (a file written whole).
TEST(UserSettings, AFullTemporaryFolderStopsNoWrite) {
    const struct {
        const char* name;
        bool temporaryFull, targetFull;
    } disks[] = {
        {"the temporary folder full", true, false},
        {"the file's own disk full", false, true},
        {"both full", true, true},
    };
    const struct {
        const char* name;
        // Writes the key NameMap into the file that holds `remembered`: true when written,
        // else *reason says why.
        bool (*write)(const QString& path, const QVariantMap& remembered, QString* reason);
    } writers[] = {
        {"a change of the per-user settings",
         [](const QString& path, const QVariantMap&, QString* reason) {
             return ChangeUserSettings(path, [](QSettings& s) { s.setValue("NameMap", "/maps/N3702.p06"); }, reason);
         }},
        {"a settings file written whole",
         [](const QString& path, const QVariantMap& remembered, QString* reason) {
             return ReplaceSettingsFile(
                 path,
                 [&remembered](QSettings& s) {
                     for (auto it = remembered.constBegin(); it != remembered.constEnd(); ++it)
                         s.setValue(it.key(), it.value());
                     s.setValue("NameMap", "/maps/N3702.p06");
                 },
                 reason);
         }},
    };
    const QVariantMap remembered = ReadableSettingsValues(kRemembered);
    for (const auto& d : disks) {
        for (const auto& w : writers) {
            SCOPED_TRACE(std::string(d.name) + ", " + w.name);
            smalldisk::SmallDisk temporary, target;
            ASSERT_TRUE(temporary.Mounted()) << temporary.Error().toStdString();
            ASSERT_TRUE(target.Mounted()) << target.Error().toStdString();
            const QString path = target.Path() + "/SetParam.ini";
            WriteSettings(path, kRemembered);
            if (d.temporaryFull) ASSERT_TRUE(temporary.Fill());
            if (d.targetFull) ASSERT_TRUE(target.Fill());
            QString reason;
            bool written = false;
            {
                const smalldisk::TemporaryFolderAt moved(temporary.Path());
                written = w.write(path, remembered, &reason);
            }
            if (d.targetFull) {
                EXPECT_FALSE(written);
                EXPECT_EQ(reason.toStdString(), NoSpace().toStdString());
                EXPECT_EQ(ReadBytes(path), kRemembered) << "the old file as it was";
            } else {
                EXPECT_TRUE(written);
                EXPECT_EQ(reason.toStdString(), "");
                const QVariantMap now = ReadableSettingsValues(ReadBytes(path));
                EXPECT_EQ(now.value("NameMap").toString().toStdString(), "/maps/N3702.p06");
                EXPECT_EQ(now.value("NAMEINI").toString().toStdString(), "/opt/tervan/tervanw.ini") << "the rest kept";
            }
            EXPECT_EQ(temporary.Names(), d.temporaryFull ? QStringList{"fill"} : QStringList());
            EXPECT_EQ(target.Names(), d.targetFull ? (QStringList{"SetParam.ini", "fill"}) : QStringList{"SetParam.ini"});
        }
    }
}

// A settings file written whole with nothing set in it (a template of no objects):
// QSettings' own save makes no file, and the file is written empty, not refused. Before,
// it was refused as "No such file or directory" and the old file stayed.
TEST(UserSettings, NothingSetIsWrittenAsAnEmptyFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("template.ini");
    WriteSettings(path, kRemembered);
    QString reason;
    EXPECT_TRUE(ReplaceSettingsFile(path, [](QSettings&) {}, &reason));
    EXPECT_EQ(reason.toStdString(), "");
    EXPECT_EQ(ReadBytes(path), QByteArray());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"template.ini"});
}

}  // namespace

}  // namespace test_usersettings_cases

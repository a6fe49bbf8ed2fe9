// The journal of a cut write that another account left beside a user's map set, in a
// folder both may write (and one with the sticky bit, where each may remove only their
// own files), as the user's loader meets it. A journal acts only on files of its own
// writer: one that names the user's files touches nothing, the set opens as it lies and
// the user is told which journal, whose and why; a cut write of the user's own, or of the
// other user over his own files, is undone.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/loadmap.h"
#include "model/replacedfile.h"
#include "model/tf20map.h"
#include "model/toutputset.h"
#include "model/tsetjournal.h"
#include "support/classifierstore.h"
#include "support/otheruser.h"
#include "support/secondcopy.h"
#include "support/testpaths.h"

namespace test_otheruserjournal_cases {

namespace {

using fixtures::ScratchDir;
using otheruser::Planted;
using Point = TOutputSet::Point;
using Files = std::map<std::string, std::string>;

TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("otheruserjournal_classifier");
    return *classifier.store;
}

std::string Member(const std::string& folder, char letter) {
    return folder + "/N3701." + letter + "06";
}

std::string Bytes(const std::string& path) {
    const std::vector<unsigned char> bytes = fixtures::ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// The files of a folder, hidden ones and links too (a link by its target), but the load
// report a load writes there.
Files Folder(const std::string& folder) {
    Files out;
    for (const QFileInfo& f : QDir(QString::fromStdString(folder))
                                  .entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (f.fileName() != QStringLiteral("report_load.txt"))
            out[f.fileName().toStdString()] =
                f.isSymLink() ? "-> " + f.symLinkTarget().toStdString() : Bytes(f.filePath().toStdString());
    return out;
}

// A settled set (loaded once, so that a load changes nothing more) in `folder`, its bytes
// by name; its frame starts at x0.
Files SettledSet(const std::string& folder, double x0) {
    QDir().mkpath(QString::fromStdString(folder));
    fixtures::WriteF20SSheet(fixtures::SampleSheet(folder, "N3701", x0, 0));
    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost(), Member(folder, 'p'), &Store(), result));
    EXPECT_NE(map, nullptr);
    return Folder(folder);
}

// A folder every user may write (with the sticky bit: where each may remove and rename
// only their own files), holding `set` as files of the user `owner`.
void SharedFolderWith(const std::string& folder, bool sticky, const Files& set, uid_t owner) {
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    ASSERT_EQ(::chmod(folder.c_str(), sticky ? 01777 : 0777), 0);
    std::vector<Planted> files;
    for (const auto& [name, bytes] : set) files.push_back({folder + "/" + name, bytes});
    ASSERT_TRUE(otheruser::PlantAs(owner, files));
}

// A journal of a cut write of the set N3701 of `folder` (see otheruser::CutWriteJournal).
Planted Journal(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files,
                mode_t mode = 0644) {
    return otheruser::CutWriteJournal(folder, TSetJournal::Kind::Set, "N3701.s06", files, mode);
}

// What a load of the set told and gave.
struct Opened {
    int result = 0;
    QStringList told;
};

// The set loaded by this process (the administrator).
Opened LoadHere(const std::string& folder) {
    Opened o;
    TLoadHost host;
    host.Unwritten = [&o](const QString& text) { o.told << text; };
    std::unique_ptr<TF20Map> map(LoadSheet(host, Member(folder, 'p'), &Store(), o.result));
    return o;
}

// The set loaded by a second copy of the program run by the user `uid`.
Opened LoadAs(uid_t uid, const std::string& folder) {
    Opened o;
    QProcess process;
    process.setProgram(QString::fromStdString(testpaths::SecondCopyProgram()));
    process.setArguments({QStringLiteral("load"), QString::fromStdString(Member(folder, 'p'))});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    otheruser::RunAs(process, uid);
    process.start();
    EXPECT_TRUE(process.waitForFinished(60000));
    o.result = -9999;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QLatin1String("opened "))) o.result = text.mid(7).toInt();
        if (text.startsWith(QLatin1String("told ")))
            o.told << text.mid(5).replace(QLatin1String("\\n"), QLatin1String("\n"));
    }
    return o;
}

// What the user is told of a journal of the other user left as it lies.
void ExpectToldLeft(const Opened& o, const std::string& journal, const QString& why) {
    ASSERT_EQ(o.told.size(), 1) << o.told.join('|').toStdString();
    EXPECT_EQ(o.told[0].toStdString(),
              QStringLiteral("Журнал прерванной записи %1 оставлен другим пользователем (%2) и не применен: "
                             "%3. Файлы оставлены как есть; удалить журнал может его владелец")
                  .arg(QString::fromStdString(journal), QString::number(otheruser::kOther), why)
                  .toStdString());
}

class OtherUserJournal : public testing::Test {
protected:
    void SetUp() override {
        if (!otheruser::CanTakeOtherAccounts()) GTEST_SKIP() << "other accounts are taken as root";
        for (const uid_t uid : {otheruser::kOther, otheruser::kUser})
            ASSERT_EQ(::getpwuid(uid), nullptr) << "an account of the machine has the number " << uid;
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        // What the cut writes write: a set whose frame lies 334 km off the user's.
        SettledSet(dir.Path() + "/new", 334000.0);
        set = SettledSet(dir.Path() + "/old", 0.0);
    }
    ScratchDir dir{"otheruserjournal"};
    Files set;  // the user's set, settled
};

}  // namespace

// A journal of another user beside the set in a folder both write, opened by the
// administrator's loader: one naming the user's files touches nothing, whatever it says
// (a new file of its write, an old file of its own put back, a file of its own beside a
// file of the user's, or a link in a journal's place), and the set opens as it lies; a
// cut write of the user's own, or of the other user over his own set, is undone.
TEST_F(OtherUserJournal, OnlyTheFilesOfItsOwnWriterAreActedOn) {
    const std::string folder = dir.Path() + "/shared";
    const std::string journal = Journal(folder, {{"N3701.s06", ""}}).path;
    const std::string kept = otheruser::SideName("N3701.s06", "abcdef", "old");
    const std::string his = "records of another user";
    const QString records = QString::fromStdString(Member(folder, 's'));
    enum Expect { kLeft, kUndone };
    const struct Case {
        const char* name;
        uid_t owner;                                  // whose the set's files are
        std::function<std::vector<Planted>()> plant;  // what the other user leaves, as the files lie
        std::function<bool()> cut;                    // a real write cut by a kill instead
        Expect expect;
        QString why;
    } cases[] = {
        {"the user's records file taken for a new file of his write", 0,
         [&] {
             return std::vector<Planted>{Journal(folder, {{"N3701.s06", ""}})};
         },
         nullptr, kLeft, QStringLiteral("файл %1 ему не принадлежит").arg(records)},
        {"an old file of his put back over the user's records file", 0,
         [&] {
             return std::vector<Planted>{{folder + "/" + kept, his}, Journal(folder, {{"N3701.s06", kept}})};
         },
         nullptr, kLeft, QStringLiteral("файл %1 ему не принадлежит").arg(records)},
        {"a file of his the set lacks, and the user's passport", 0,
         [&] {
             const std::string protocol = folder + "/N3701.txt";
             EXPECT_TRUE(otheruser::PlantAs(otheruser::kOther, {{protocol, his}}));
             return std::vector<Planted>{Journal(folder, {{"N3701.txt", ""}, {"N3701.p06", ""}})};
         },
         nullptr, kLeft,
         QStringLiteral("файл %1 ему не принадлежит").arg(QString::fromStdString(Member(folder, 'p')))},
        {"a link in a journal's place", 0,
         [&] { return std::vector<Planted>{Planted::Link(journal, Member(folder, 's'))}; }, nullptr, kLeft,
         QString::fromLocal8Bit(std::strerror(ELOOP))},
        {"the user's own write cut by a kill", 0, nullptr,
         [&] {
             return WriteSetKilledAt(int(Point::Rename), 2, QString::fromStdString(Member(folder, 'p')),
                                     QString::fromStdString(Member(dir.Path() + "/new", 'p')));
         },
         kUndone, QString()},
        {"his own write over his own set, cut by a kill", otheruser::kOther, nullptr,
         [&] {
             return WriteSetKilledAt(int(Point::Rename), 2, QString::fromStdString(Member(folder, 'p')),
                                     QString::fromStdString(Member(dir.Path() + "/new", 'p')),
                                     otheruser::kOther);
         },
         kUndone, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFolderWith(folder, false, set, c.owner);
        if (c.plant) {
            ASSERT_TRUE(otheruser::PlantAs(otheruser::kOther, c.plant()));
        } else {
            ASSERT_TRUE(c.cut());
        }
        const Files before = Folder(folder);
        const Opened o = LoadHere(folder);
        EXPECT_EQ(o.result, 1);
        if (c.expect == kLeft) {
            EXPECT_EQ(Folder(folder), before) << "nothing touched";
            ExpectToldLeft(o, journal, c.why);
        } else {
            EXPECT_EQ(Folder(folder), set) << "the old set, whole, and nothing of the write beside it";
            ASSERT_EQ(o.told.size(), 1) << o.told.join('|').toStdString();
            EXPECT_TRUE(o.told[0].startsWith(
                QStringLiteral("Запись файлов была прервана: прежние файлы восстановлены")))
                << o.told[0].toStdString();
        }
    }
}

// The same in a folder with the sticky bit, the set opened by a user who is not the
// administrator: a journal of another user that names the user's files, that the user
// may not read, or whose first step the folder refuses the user (a file of his removed)
// touches nothing and never keeps the set from opening; the user's own cut write is
// undone.
TEST_F(OtherUserJournal, InAStickyFolderNoneKeepsTheSetFromOpening) {
    const std::string folder = dir.Path() + "/sticky";
    const std::string journal = Journal(folder, {{"N3701.s06", ""}}).path;
    const QString records = QString::fromStdString(Member(folder, 's'));
    const std::string protocol = folder + "/N3701.txt";
    const struct Case {
        const char* name;
        std::function<std::vector<Planted>()> plant;  // what the other user leaves
        QString why;                                  // empty: the user's own write, cut
    } cases[] = {
        // Writable by all: nothing but whose it is keeps the user from acting on it.
        {"the user's records file taken for a new file of his write",
         [&] {
             return std::vector<Planted>{Journal(folder, {{"N3701.s06", ""}}, 0666)};
         },
         QStringLiteral("файл %1 ему не принадлежит").arg(records)},
        {"a journal the user may not read",
         [&] {
             return std::vector<Planted>{Journal(folder, {{"N3701.s06", ""}}, 0600)};
         },
         QString::fromLocal8Bit(std::strerror(EACCES))},
        {"a file of his the folder keeps the user from removing",
         [&] {
             EXPECT_TRUE(otheruser::PlantAs(otheruser::kOther, {{protocol, "his"}}));
             return std::vector<Planted>{Journal(folder, {{"N3701.txt", ""}})};
         },
         QStringLiteral("%1: %2").arg(QString::fromStdString(protocol),
                                      QString::fromLocal8Bit(std::strerror(EPERM)))},
        {"the user's own write cut by a kill", nullptr, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFolderWith(folder, true, set, otheruser::kUser);
        if (c.plant) {
            ASSERT_TRUE(otheruser::PlantAs(otheruser::kOther, c.plant()));
        } else {
            ASSERT_TRUE(WriteSetKilledAt(int(Point::Rename), 2, QString::fromStdString(Member(folder, 'p')),
                                         QString::fromStdString(Member(dir.Path() + "/new", 'p')),
                                         otheruser::kUser));
        }
        const Files before = Folder(folder);
        const Opened o = LoadAs(otheruser::kUser, folder);
        EXPECT_EQ(o.result, 1) << "opened, never refused";
        if (c.plant) {
            EXPECT_EQ(Folder(folder), before) << "nothing touched";
            ExpectToldLeft(o, journal, c.why);
        } else {
            EXPECT_EQ(Folder(folder), set);
            ASSERT_EQ(o.told.size(), 1) << o.told.join('|').toStdString();
            EXPECT_TRUE(o.told[0].startsWith(
                QStringLiteral("Запись файлов была прервана: прежние файлы восстановлены")));
        }
    }
}

// The user's own write cut by a kill, whose final the user replaced since: the old file
// under its second name is kept beside the final as "N3701_old.s06", and the user is told
// so; when another user put a file of his under that second name, the user is told whose
// the file kept beside is.
TEST_F(OtherUserJournal, AFileKeptBesideTellsWhoseItIs) {
    const std::string folder = dir.Path() + "/kept";
    const std::string kept = otheruser::SideName("N3701.s06", "abcdef", "old");
    const QString final = QString::fromStdString(Member(folder, 's'));
    const QString keptBeside = QString::fromStdString(folder + "/N3701_old.s06");
    const struct Case {
        const char* name;
        uid_t owner;  // whose the file under the second name is
        QString told;
    } cases[] = {
        {"the user's own", ::geteuid(),
         QStringLiteral("Запись файлов была прервана, а файл %1 с тех пор заменен: он оставлен как есть, "
                        "прежний файл сохранен как %2")
             .arg(final, keptBeside)},
        {"another user's", otheruser::kOther,
         QStringLiteral("Запись файлов была прервана, а файл %1 с тех пор заменен: он оставлен как есть, "
                        "прежний файл другого пользователя (%3) сохранен как %2")
             .arg(final, keptBeside, QString::number(otheruser::kOther))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFolderWith(folder, false, set, ::geteuid());
        // The user's write put the records file in place; the user moved a copy of it over
        // it since, so the final is the write's own no more.
        const Planted journal = Journal(folder, {{"N3701.s06", kept}});
        fixtures::WriteAll(folder + "/copy", fixtures::ReadAll(Member(folder, 's')));
        ASSERT_EQ(std::rename((folder + "/copy").c_str(), Member(folder, 's').c_str()), 0);
        ASSERT_TRUE(otheruser::PlantAs(c.owner, {{folder + "/" + kept, "the old records"}}));
        ASSERT_TRUE(otheruser::PlantAs(::geteuid(), {journal}));
        const Opened o = LoadHere(folder);
        EXPECT_EQ(o.result, 1);
        Files expected = set;
        expected["N3701_old.s06"] = "the old records";
        EXPECT_EQ(Folder(folder), expected);
        ASSERT_EQ(o.told.size(), 1) << o.told.join('|').toStdString();
        EXPECT_EQ(o.told[0].toStdString(), c.told.toStdString());
    }
}

// Another user's folder in a folder every user writes (with the sticky bit) holds his
// image group and the journal of a cut write of it that names his files alone. While the
// group is read, he swaps his folder with a symbolic link to a private folder of the
// user's that holds files of the same names, as fast as he can. Every reading acts in his
// folder or not at all: through hundreds of readings the user's files stay byte for byte.
TEST_F(OtherUserJournal, AFolderSwappedUnderTheReadingLeavesTheUsersFilesAlone) {
    constexpr int kReadings = 600;
    const std::string shared = dir.Path() + "/swapped", his = shared + "/his", link = shared + "/link";
    const std::string mine = dir.Path() + "/mine";
    const std::vector<std::string> group{"photo.tif", "f1", "f2"};
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mine)));
    ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
    for (const char* name : {"f1", "f2"}) {
        const std::string bytes = std::string("the user's ") + name;
        fixtures::WriteAll(mine + "/" + name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    const Files users = Folder(mine);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(his)));
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chown(his.c_str(), otheruser::kOther, otheruser::kOther), 0);
    ASSERT_TRUE(otheruser::PlantAs(otheruser::kOther, {Planted::Link(link, mine)}));
    otheruser::Swapper swapper(otheruser::kOther, his, link);
    std::string journal;
    int undone = 0;
    for (int reading = 0; reading < kReadings && !HasFailure(); ++reading) {
        // His folder lies at its name between the readings. Once his cut write is undone,
        // he leaves his group and the journal of its cut write there again.
        if (journal.empty() || !QFile::exists(QString::fromStdString(journal))) {
            for (const QString& name :
                 QDir(QString::fromStdString(his)).entryList(QDir::Files | QDir::Hidden | QDir::System))
                ASSERT_EQ(::unlink((his + "/" + name.toStdString()).c_str()), 0);
            std::vector<Planted> files;
            std::vector<std::pair<std::string, std::string>> written;
            for (const std::string& name : group) {
                files.push_back({his + "/" + name, "his " + name});
                written.emplace_back(name, "");
            }
            ASSERT_TRUE(otheruser::PlantAs(otheruser::kOther, files));
            const Planted cut = otheruser::CutWriteJournal(his, TSetJournal::Kind::Group, "photo.tif", written);
            ASSERT_TRUE(otheruser::PlantAs(otheruser::kOther, {cut}));
            journal = cut.path;
        }
        ASSERT_TRUE(swapper.Start());
        undone += RecoverGroupWrites(QString::fromStdString(his + "/photo.tif"), 0).undone;
        ASSERT_TRUE(swapper.Pause());
        EXPECT_EQ(Folder(mine), users) << "reading " << reading;
    }
    EXPECT_GT(undone, 0) << "his cut write undone in his folder";
}

// Another user's write of a group that removes a file with it (a save of a profile in a
// folder both write, a dropped legend removed), cut by a kill after the removal, read by
// the administrator: a write whose files are all his is undone, the removed file back;
// one that set aside a file of the user's touches nothing, the user's file is kept under
// the name the write gave it, and the user is told whose journal it is and why.
TEST_F(OtherUserJournal, ARemovalIsUndoneOnlyOverItsWritersOwnFiles) {
    const std::string folder = dir.Path() + "/profiles", source = dir.Path() + "/profile";
    QDir().mkpath(QString::fromStdString(source));
    fixtures::WriteAll(source + "/w.ini", std::vector<unsigned char>{'n', 'e', 'w'});
    const std::string ini = folder + "/w.ini", legend = folder + "/w.ini_a_tmp.lgd";
    const struct Case {
        const char* name;
        uid_t legendOwner;
        bool undone;
    } cases[] = {
        {"his own legend removed", otheruser::kOther, true},
        {"the user's legend removed", otheruser::kUser, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        ASSERT_TRUE(otheruser::PlantAs(otheruser::kOther, {{ini, "old ini"}}));
        ASSERT_TRUE(otheruser::PlantAs(c.legendOwner, {{legend, "old legend"}}));
        const Files before = Folder(folder);
        ASSERT_TRUE(WriteFilesKilledAt(int(Point::Renamed), 0,
                                       {QString::fromStdString(ini), QString::fromStdString(source + "/w.ini"),
                                        QString::fromStdString(legend), QStringLiteral("--remove")},
                                       otheruser::kOther));
        ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(legend))) << "killed after the removal";
        const Files cut = Folder(folder);
        const TSetRecovery r = RecoverGroupWrites(QString::fromStdString(ini), 0);
        EXPECT_EQ(r.error, 0);
        if (c.undone) {
            EXPECT_EQ(Folder(folder), before) << "his old files back, the legend among them";
            EXPECT_TRUE(r.foreign.empty());
        } else {
            EXPECT_EQ(Folder(folder), cut) << "nothing touched";
            ASSERT_EQ(r.foreign.size(), 1u);
            EXPECT_TRUE(r.foreign[0].reason.startsWith(QStringLiteral("файл ") + QString::fromStdString(folder) +
                                                       QStringLiteral("/.tervan~")))
                << r.foreign[0].reason.toStdString();
            EXPECT_TRUE(r.foreign[0].reason.endsWith(QStringLiteral(".old ему не принадлежит")))
                << r.foreign[0].reason.toStdString();
        }
    }
}

}  // namespace test_otheruserjournal_cases

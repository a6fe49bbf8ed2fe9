// A set written whole and cut in the middle: a writer in a process of its own (the
// second copy's "write-set") killed at each point of its commit, the set then opened by
// the program's loader, or written again. The set is whole (old or new byte for byte,
// never some of each), nothing is left beside it, and a writer that still lives is left
// to finish.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/loadmap.h"
#include "model/replacedfile.h"
#include "model/tf20map.h"
#include "model/toutputset.h"
#include "model/tsetjournal.h"
#include "support/classifierstore.h"
#include "support/secondcopy.h"
#include "support/testpaths.h"

namespace test_interruptedsetwrite_cases {

namespace {

using fixtures::ScratchDir;
using Point = TOutputSet::Point;

TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("interruptedsetwrite_classifier");
    return *classifier.store;
}

const char* const kLetters[] = {"p", "s", "m", "h"};

// What the program's file dialogs offer, as their filters say.
const char* const kDialogFilters[] = {"*.p**", "*.P**", "*.s**", "*.S**", "*.ppc",  "*.pvc", "*.p06", "*.rag",
                                      "*.txt", "*.shp", "*.sxf", "*.SXF", "*.tif",  "*.png", "*.ini", "*.lgd",
                                      "*.grf", "*.itc", "*.bmp", "*.jpg", "*.html", "*.pdf"};

std::string Member(const std::string& folder, const char* letter) {
    return folder + "/N3701." + letter + "06";
}

// The files of the folder (hidden ones included) but the load report a load writes there.
std::map<std::string, std::vector<unsigned char>> Folder(const std::string& folder) {
    std::map<std::string, std::vector<unsigned char>> out;
    for (const QString& name : QDir(QString::fromStdString(folder))
                                   .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (name != QStringLiteral("report_load.txt"))
            out[name.toStdString()] = fixtures::ReadAll(folder + "/" + name.toStdString());
    return out;
}

// The set as the loader leaves it: written, then loaded once (a load puts the styles it
// finds into the records), so that loading it again changes nothing.
std::map<std::string, std::vector<unsigned char>> SettledSet(const std::string& folder, double x0) {
    fixtures::WriteF20SSheet(fixtures::SampleSheet(folder, "N3701", x0, 0));
    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost(), Member(folder, "p"), &Store(), result));
    EXPECT_NE(map, nullptr);
    return Folder(folder);
}

// Makes the folder hold exactly `files`.
void Restore(const std::string& folder, const std::map<std::string, std::vector<unsigned char>>& files) {
    for (const auto& [name, bytes] : Folder(folder))
        if (!files.count(name)) std::remove((folder + "/" + name).c_str());
    for (const auto& [name, bytes] : files) fixtures::WriteAll(folder + "/" + name, bytes);
}

// The second copy writing the set of `folder` with the bytes of the set of `source`,
// stopped at the point.
struct Writer {
    QProcess process;
    Writer(const std::string& folder, const std::string& source, Point point, int n, const char* how) {
        process.setProgram(QString::fromStdString(testpaths::SecondCopyProgram()));
        process.setArguments({QStringLiteral("write-set"), QString::fromStdString(Member(folder, "p")),
                              QString::fromStdString(Member(source, "p")), QString::number(int(point)),
                              QString::number(n), QLatin1String(how)});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
    }
    QString Line() {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(30000)) return QString();
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    // Killed at its point: true when it died of SIGKILL there.
    bool Killed() {
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::CrashExit &&
               process.readAllStandardOutput().isEmpty();
    }
};

// The journals of the set in the folder.
QStringList Journals(const std::string& folder) {
    QStringList out;
    for (const QString& name :
         QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.endsWith(QLatin1String(".jnl")) || name.endsWith(QLatin1String(".jnd"))) out << name;
    return out;
}

// Where the loaded sheet's frame begins: 0 for the old set, 334 km for the new one.
double FrameStart(const TF20Map& map) {
    return std::min(map.SheetRect.x1, map.SheetRect.x2);
}

void CutJournal(const std::string& folder, bool truncate) {
    const QStringList journals = Journals(folder);
    ASSERT_EQ(journals.size(), 1);
    const std::string path = folder + "/" + journals.front().toStdString();
    std::vector<unsigned char> bytes = fixtures::ReadAll(path);
    ASSERT_GT(bytes.size(), 40u);
    // What a power cut leaves of a journal not yet synced: its start, or a block of it
    // not yet on the disk.
    if (truncate)
        bytes.resize(bytes.size() / 2);
    else
        bytes[bytes.size() / 2] ^= 0x5A;
    fixtures::WriteAll(path, bytes);
}

// The group of `finals` written again by this process, its first rename refused: the
// write acts on what a cut write left before it begins, and its own failure leaves the
// group as it found it.
void WriteAgainRefusedAtFirstRename(const QStringList& finals) {
    TOutputSet next;
    ASSERT_TRUE(next.Create(finals)) << next.ErrorText().toStdString();
    for (int i = 0; i < next.Count(); ++i) std::fputs("next", next.Open(i));
    next.renameFault = [](int n) { return n != 0; };
    EXPECT_FALSE(next.Commit());
}

}  // namespace

// A writer killed at each point of its commit, then the set opened by the loader: the
// old set byte for byte until the journal says every rename was made, the new one from
// then on, opened whole, and nothing of the write left beside it. A set that did not
// exist before the write is not there at all until the write is complete.
TEST(InterruptedSetWrite, AWriterKilledAnywhereLeavesTheOldSetOrTheNewOneWhole) {
    ScratchDir dir("interruptedsetwrite_kill");
    const std::string set = dir.Path() + "/set", source = dir.Path() + "/new";
    QDir().mkpath(QString::fromStdString(set));
    QDir().mkpath(QString::fromStdString(source));
    // The new set lies 334 km off the old one: a header of one over the records of the
    // other puts the frame there.
    const auto newSet = SettledSet(source, 334000.0);
    const auto oldSet = SettledSet(set, 0.0);
    const std::map<std::string, std::vector<unsigned char>> none;

    enum Cut { kNone, kTruncated, kChanged };
    struct Case {
        const char* name;
        bool oldExists;
        Point point;
        int n;
        Cut cut;
        bool expectNew;
    } cases[] = {
        {"journal written, not synced", true, Point::JournalWritten, 0, kNone, false},
        {"journal cut short on the disk", true, Point::JournalSynced, 0, kTruncated, false},
        {"journal with a block lost", true, Point::JournalSynced, 0, kChanged, false},
        {"journal synced", true, Point::JournalSynced, 0, kNone, false},
        {"two old files kept", true, Point::OldKept, 1, kNone, false},
        {"before the first rename", true, Point::Rename, 0, kNone, false},
        {"after 1 rename", true, Point::Rename, 1, kNone, false},
        {"after 2 renames", true, Point::Rename, 2, kNone, false},
        {"after 3 renames", true, Point::Rename, 3, kNone, false},
        {"after the last rename", true, Point::Renamed, 0, kNone, false},
        {"journal marked done", true, Point::Complete, 0, kNone, true},
        {"old files' second names going", true, Point::KeptRemoved, 1, kNone, true},
        {"new set, after 2 renames", false, Point::Rename, 2, kNone, false},
        {"new set, journal marked done", false, Point::Complete, 0, kNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore(set, c.oldExists ? oldSet : none);
        {
            Writer writer(set, source, c.point, c.n, "kill");
            ASSERT_TRUE(writer.Killed());
        }
        if (c.cut != kNone) CutJournal(set, c.cut == kTruncated);
        int result = 0;
        std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost(), Member(set, "p"), &Store(), result));
        const auto& expected = c.expectNew ? newSet : c.oldExists ? oldSet : none;
        EXPECT_EQ(map != nullptr, !expected.empty()) << result;
        if (map) EXPECT_DOUBLE_EQ(FrameStart(*map), c.expectNew ? 334000.0 : 0.0);
        map.reset();
        const auto now = Folder(set);
        QStringList names;
        for (const auto& [name, bytes] : now) names << QString::fromStdString(name);
        EXPECT_EQ(now.size(), expected.size()) << names.join(' ').toStdString();
        for (const auto& [name, bytes] : expected)
            EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << name;
    }
}

// The next write of a set after a writer was killed between its renames takes the old
// set back first: its failure leaves the old set, not the mixed one with the old files'
// only copies removed; its success leaves its own set and nothing beside it.
TEST(InterruptedSetWrite, TheNextWriteAfterAKillKeepsTheOldSet) {
    ScratchDir dir("interruptedsetwrite_next");
    const std::string set = dir.Path() + "/set", source = dir.Path() + "/new";
    QDir().mkpath(QString::fromStdString(set));
    QDir().mkpath(QString::fromStdString(source));
    SettledSet(source, 334000.0);
    const auto oldSet = SettledSet(set, 0.0);
    QStringList finals;
    for (const char* letter : kLetters) finals << QString::fromStdString(Member(set, letter));

    const struct Case {
        const char* name;
        bool fails;
    } cases[] = {{"the next write fails at its first rename", true}, {"the next write succeeds", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore(set, oldSet);
        {
            Writer writer(set, source, Point::Rename, 2, "kill");
            ASSERT_TRUE(writer.Killed());
        }
        TOutputSet next;
        ASSERT_TRUE(next.Create(finals)) << next.ErrorText().toStdString();
        for (int i = 0; i < next.Count(); ++i) {
            FILE* f = next.Open(i);
            ASSERT_NE(f, nullptr);
            std::fputs(kLetters[i], f);
        }
        if (c.fails) next.renameFault = [](int n) { return n != 0; };
        EXPECT_EQ(next.Commit(), !c.fails);
        const auto now = Folder(set);
        if (c.fails) {
            EXPECT_EQ(now, oldSet);
            continue;
        }
        EXPECT_EQ(now.size(), 4u);
        for (const char* letter : kLetters) {
            const std::vector<unsigned char> bytes = fixtures::ReadAll(Member(set, letter));
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), letter);
        }
    }
}

// A writer of another copy that still lives, stopped between its renames: an opening of
// the set meanwhile leaves its journal and its files alone, whether the set's hold keeps
// the opening off (an old set is there) or only the journal's lock does (a new set whose
// records file is not in place yet); past its wait the loader shows nothing of the set,
// part old and part new as it lies, and says why. The writer then puts its set in place
// whole, and the set opens.
TEST(InterruptedSetWrite, AWriterThatLivesIsLeftToFinish) {
    ScratchDir dir("interruptedsetwrite_live");
    const std::string set = dir.Path() + "/set", source = dir.Path() + "/new";
    QDir().mkpath(QString::fromStdString(set));
    QDir().mkpath(QString::fromStdString(source));
    const auto newSet = SettledSet(source, 334000.0);
    const auto oldSet = SettledSet(set, 0.0);
    // The loader's wait for the other copy, shortened.
    struct ShortWait {
        ShortWait() { SetSetWriteWaitForTest(100); }
        ~ShortWait() { SetSetWriteWaitForTest(-1); }
    } wait;
    const struct Case {
        const char* name;
        bool oldExists;
        int renames;
    } cases[] = {{"over an old set", true, 2}, {"a new set, its passport alone in place", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore(set, c.oldExists ? oldSet : std::map<std::string, std::vector<unsigned char>>());
        Writer writer(set, source, Point::Rename, c.renames, "wait");
        ASSERT_EQ(writer.Line(), QStringLiteral("stopped"));
        const auto during = Folder(set);
        ASSERT_EQ(Journals(set).size(), 1);
        // The journal and the old files' second names are hidden and offered by no file
        // dialog of the program.
        for (const auto& [name, bytes] : during) {
            if (newSet.count(name)) continue;
            const QString text = QString::fromStdString(name);
            EXPECT_TRUE(text.startsWith(QLatin1Char('.'))) << name;
            for (const char* filter : kDialogFilters)
                EXPECT_FALSE(QDir::match(QString::fromLatin1(filter), text)) << name << " " << filter;
        }

        const TSetRecovery opened = RecoverSetWrites(Member(set, "p"), 0);
        EXPECT_TRUE(opened.busy);
        EXPECT_EQ(opened.error, 0);
        int result = 0;
        std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost(), Member(set, "p"), &Store(), result));
        EXPECT_EQ(map, nullptr) << "shown with new records over the old metric";
        EXPECT_EQ(result, kErrSetBeingWritten);
        map.reset();
        EXPECT_EQ(Folder(set), during);

        writer.process.write("go\n");
        EXPECT_EQ(writer.Line(), QStringLiteral("written"));
        EXPECT_TRUE(writer.process.waitForFinished(30000));
        EXPECT_EQ(Folder(set), newSet);
        map.reset(LoadSheet(TLoadHost(), Member(set, "p"), &Store(), result));
        ASSERT_NE(map, nullptr);
        EXPECT_DOUBLE_EQ(FrameStart(*map), 334000.0);
    }
}

// A writer killed after two of its renames; before the set is opened again the user puts
// a set of their own in its place, copied into the files (cp) or moved over them (mv).
// The opening undoes nothing of the user's: the four files stay the user's byte for byte
// and open as the user's set, each old file whose final the user replaced is kept beside
// under "N3701_old" (so the old set, where it is whole, opens as a set of its own), and
// the user is told which files were kept and where. Nothing of the write is left.
TEST(InterruptedSetWrite, ARollbackLeavesTheUsersOwnFilesAndKeepsTheOldBeside) {
    ScratchDir dir("interruptedsetwrite_users");
    const std::string set = dir.Path() + "/set", source = dir.Path() + "/new", mine = dir.Path() + "/mine";
    for (const std::string& folder : {set, source, mine}) QDir().mkpath(QString::fromStdString(folder));
    SettledSet(source, 334000.0);
    const auto userSet = SettledSet(mine, 100000.0);
    const auto oldSet = SettledSet(set, 0.0);
    const struct Case {
        const char* name;
        bool moved;
        std::vector<const char*> keptOld;  // the letters whose old file is kept beside
    } cases[] = {
        // Copied in place: the two renamed finals are the write's files no more; the other
        // two are the old files themselves, now holding the user's bytes.
        {"copied over the files (cp)", false, {"p", "s"}},
        {"moved over the files (mv)", true, {"p", "s", "m", "h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore(set, oldSet);
        {
            Writer writer(set, source, Point::Rename, 2, "kill");
            ASSERT_TRUE(writer.Killed());
        }
        for (const char* letter : kLetters) {
            const std::string name = "N3701." + std::string(letter) + "06";
            if (c.moved) {
                fixtures::WriteAll(dir.Path() + "/" + name, userSet.at(name));
                ASSERT_EQ(std::rename((dir.Path() + "/" + name).c_str(), Member(set, letter).c_str()), 0);
            } else {
                fixtures::WriteAll(Member(set, letter), userSet.at(name));
            }
        }
        QStringList told;
        TLoadHost host;
        host.Unwritten = [&](const QString& text) { told << text; };
        int result = 0;
        std::unique_ptr<TF20Map> map(LoadSheet(host, Member(set, "p"), &Store(), result));
        ASSERT_NE(map, nullptr) << result;
        EXPECT_DOUBLE_EQ(FrameStart(*map), 100000.0) << "the user's set";
        map.reset();
        std::map<std::string, std::vector<unsigned char>> expected;
        for (const auto& [name, bytes] : userSet) expected[name] = bytes;
        for (const char* letter : c.keptOld) {
            const std::string name = "N3701." + std::string(letter) + "06";
            expected["N3701_old." + std::string(letter) + "06"] = oldSet.at(name);
        }
        EXPECT_EQ(Folder(set), expected);
        ASSERT_EQ(told.size(), c.keptOld.size()) << told.join('|').toStdString();
        for (size_t i = 0; i < c.keptOld.size(); ++i) {
            EXPECT_TRUE(told[int(i)].contains(QString::fromStdString(Member(set, c.keptOld[i])))) << told[int(i)].toStdString();
            EXPECT_TRUE(told[int(i)].contains(QStringLiteral("N3701_old.") + QLatin1String(c.keptOld[i]) + QStringLiteral("06")))
                << told[int(i)].toStdString();
        }
        if (c.moved) {
            // The old set kept beside opens whole, as it was.
            std::unique_ptr<TF20Map> old(LoadSheet(TLoadHost(), set + "/N3701_old.p06", &Store(), result));
            ASSERT_NE(old, nullptr) << result;
            EXPECT_DOUBLE_EQ(FrameStart(*old), 0.0);
        }
    }
}

// A group of files that is no map set (the raster transform's image with its transform
// and world files) written whole by a writer of another copy killed at each point of its
// commit, then read (the image's next reader undoes what the cut write left) or written
// again: the old files byte for byte until the journal says every rename was made, the
// new ones from then on, never an image beside the world file of another write; nothing
// left beside them. The next write after a kill, refused at its first rename, leaves the
// old group as it was: the old files' second names are not lost.
TEST(InterruptedSetWrite, AGroupWriteKilledAnywhereIsUndoneByItsNextReader) {
    ScratchDir dir("interruptedsetwrite_group");
    const std::string group = dir.Path() + "/group", source = dir.Path() + "/new";
    QDir().mkpath(QString::fromStdString(group));
    QDir().mkpath(QString::fromStdString(source));
    const char* const kNames[] = {"scan.tif", "scan.itt", "scan.tfw"};
    std::map<std::string, std::vector<unsigned char>> oldGroup, newGroup;
    QStringList files, finals;
    for (const char* name : kNames) {
        const std::string o = std::string("old ") + name, n = std::string("new, longer ") + name;
        oldGroup[name] = {o.begin(), o.end()};
        newGroup[name] = {n.begin(), n.end()};
        fixtures::WriteAll(source + "/" + name, newGroup[name]);
        finals << QString::fromStdString(group + "/" + name);
        files << finals.back() << QString::fromStdString(source + "/" + name);
    }
    const std::map<std::string, std::vector<unsigned char>> none;
    const QString lead = finals.front();

    const struct Case {
        const char* name;
        bool oldExists;
        Point point;
        int n;
        bool expectNew;
        bool nextWrite;  // written again (and refused at its first rename) instead of read
    } cases[] = {
        {"journal written, not synced", true, Point::JournalWritten, 0, false, false},
        {"journal synced", true, Point::JournalSynced, 0, false, false},
        {"old files kept", true, Point::OldKept, 2, false, false},
        {"after 1 rename", true, Point::Rename, 1, false, false},
        {"after 2 renames", true, Point::Rename, 2, false, false},
        {"after the last rename", true, Point::Renamed, 0, false, false},
        {"journal marked done", true, Point::Complete, 0, true, false},
        {"old files' second names going", true, Point::KeptRemoved, 1, true, false},
        {"new group, after 2 renames", false, Point::Rename, 2, false, false},
        {"new group, journal marked done", false, Point::Complete, 0, true, false},
        {"after 1 rename, then written again", true, Point::Rename, 1, false, true},
        {"after 2 renames, then written again", true, Point::Rename, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore(group, c.oldExists ? oldGroup : none);
        ASSERT_TRUE(WriteFilesKilledAt(int(c.point), c.n, files));
        if (c.nextWrite) {
            WriteAgainRefusedAtFirstRename(finals);
        } else {
            const TSetRecovery r = RecoverGroupWrites(lead, 0);
            EXPECT_EQ(r.error, 0);
            EXPECT_FALSE(r.busy);
            // What the user is told: a write undone, or nothing when it was complete.
            EXPECT_EQ(SetRecoveryTexts(r).isEmpty(), c.expectNew || c.point == Point::JournalWritten ||
                                                         c.point == Point::JournalSynced ||
                                                         c.point == Point::OldKept)
                << SetRecoveryTexts(r).join('|').toStdString();
        }
        const auto& expected = c.expectNew ? newGroup : c.oldExists ? oldGroup : none;
        EXPECT_EQ(Folder(group), expected);
    }
}

// A group of many files (a workspace of many windows, each with its map list, pictures
// and legends) written whole by a writer killed half way through its renames, then read:
// the old group comes back whole, however many files it has.
TEST(InterruptedSetWrite, ALargeGroupKilledHalfWayIsUndoneWhole) {
    ScratchDir dir("interruptedsetwrite_large");
    const std::string group = dir.Path() + "/group", source = dir.Path() + "/new";
    QDir().mkpath(QString::fromStdString(group));
    QDir().mkpath(QString::fromStdString(source));
    std::map<std::string, std::vector<unsigned char>> oldGroup;
    QStringList files;
    for (int i = 0; i < 90; ++i) {
        const std::string name = i == 0 ? "ws.ini" : "ws.ini_w" + std::to_string(i) + "_tmp.png";
        const std::string o = "old " + name, n = "new, longer " + name;
        oldGroup[name] = {o.begin(), o.end()};
        fixtures::WriteAll(source + "/" + name, {n.begin(), n.end()});
        files << QString::fromStdString(group + "/" + name) << QString::fromStdString(source + "/" + name);
    }
    for (const int renames : {1, 45, 89}) {
        SCOPED_TRACE(renames);
        Restore(group, oldGroup);
        ASSERT_TRUE(WriteFilesKilledAt(int(Point::Rename), renames, files));
        const TSetRecovery r = RecoverGroupWrites(files.front(), 0);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.done.restored.size(), renames);
        EXPECT_TRUE(Folder(group) == oldGroup) << "the old group whole, nothing beside it";
    }
}

// A group write that removes files with it (a save of the workspace, its ini and a map
// list written, a closed window's list and a dropped legend removed), its writer killed
// at each point of its commit, then read or written again: until the journal says every
// step was made the old files are all back byte for byte, the removed ones among them;
// from then on the new files are there and the removed ones are not; never some of each,
// and nothing of the write left beside them. The user is told the old files are back
// when an undo brought one back.
TEST(InterruptedSetWrite, AFileRemovedWithAGroupGoesOnlyWithTheWholeNewGroup) {
    ScratchDir dir("interruptedsetwrite_removal");
    const std::string group = dir.Path() + "/group", source = dir.Path() + "/new";
    QDir().mkpath(QString::fromStdString(group));
    QDir().mkpath(QString::fromStdString(source));
    std::map<std::string, std::vector<unsigned char>> oldGroup, newGroup;
    QStringList files, finals;
    for (const char* name : {"w.ini", "w.ini_a.adm"}) {
        const std::string o = std::string("old ") + name, n = std::string("new, longer ") + name;
        oldGroup[name] = {o.begin(), o.end()};
        newGroup[name] = {n.begin(), n.end()};
        fixtures::WriteAll(source + "/" + name, newGroup[name]);
        finals << QString::fromStdString(group + "/" + name);
        files << finals.back() << QString::fromStdString(source + "/" + name);
    }
    for (const char* name : {"w.ini_a_tmp.lgd", "w.ini_b.adm"}) {
        const std::string o = std::string("old, removed ") + name;
        oldGroup[name] = {o.begin(), o.end()};
        files << QString::fromStdString(group + "/" + name) << QStringLiteral("--remove");
    }
    const QString lead = finals.front();

    const struct Case {
        const char* name;
        Point point;
        int n;
        bool expectNew;
        bool nextWrite;  // written again (and refused at its first rename) instead of read
    } cases[] = {
        {"journal written, not synced", Point::JournalWritten, 0, false, false},
        {"journal synced", Point::JournalSynced, 0, false, false},
        {"the removed files set aside too", Point::OldKept, 3, false, false},
        {"after 1 rename", Point::Rename, 1, false, false},
        {"after both renames", Point::Rename, 2, false, false},
        {"after one removal", Point::Rename, 3, false, false},
        {"after the last removal", Point::Renamed, 0, false, false},
        {"journal marked done", Point::Complete, 0, true, false},
        {"second names going", Point::KeptRemoved, 2, true, false},
        {"after one removal, then written again", Point::Rename, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore(group, oldGroup);
        ASSERT_TRUE(WriteFilesKilledAt(int(c.point), c.n, files));
        if (c.nextWrite) {
            WriteAgainRefusedAtFirstRename(finals);
        } else {
            const TSetRecovery r = RecoverGroupWrites(lead, 0);
            EXPECT_EQ(r.error, 0);
            EXPECT_FALSE(r.busy);
            // A removed file brought back is told as an old file restored.
            const QString removed = QString::fromStdString(group + "/w.ini_a_tmp.lgd");
            EXPECT_EQ(r.done.restored.contains(removed),
                      (c.point == Point::Rename && c.n == 3) || c.point == Point::Renamed)
                << r.done.restored.join('|').toStdString();
        }
        EXPECT_EQ(Folder(group), c.expectNew ? newGroup : oldGroup);
    }
}

// A folder hard-linked to another (cp -al) whose records file alone was given an inode of
// its own, as a load's write does: the next opening gives each other member a copy of its
// own, one at a time. A copy of the program killed before any member or between the two:
// both folders still hold whole sets byte for byte alike, and the next opening parts the
// rest, so that no member is shared any more and both sets open.
TEST(InterruptedSetWrite, APartingKilledBetweenItsMembersIsFinishedByTheNextOpening) {
    for (const int killedAt : {0, 1}) {
        SCOPED_TRACE(killedAt);
        ScratchDir dir("interruptedsetwrite_parting");
        const std::string a = dir.Path() + "/a", b = dir.Path() + "/b";
        QDir().mkpath(QString::fromStdString(a));
        QDir().mkpath(QString::fromStdString(b));
        const auto settled = SettledSet(a, 0.0);
        for (const auto& [name, bytes] : settled)
            std::filesystem::create_hard_link(a + "/" + name, b + "/" + name);
        const std::string records = Member(a, "s");
        std::filesystem::copy_file(records, records + ".copy");
        std::filesystem::rename(records + ".copy", records);
        {
            SecondCopy other;
            ASSERT_TRUE(other.Started());
            ASSERT_EQ(other.Send(QStringLiteral("kill-parting-at ") + QString::number(killedAt)), QStringLiteral("armed"));
            EXPECT_EQ(other.Send(QStringLiteral("open ") + QString::fromStdString(Member(a, "p"))), QString())
                << "killed as it parted the set";
        }
        EXPECT_EQ(Folder(a), settled);
        EXPECT_EQ(Folder(b), settled);

        int result = 0;
        std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost(), Member(a, "p"), &Store(), result));
        ASSERT_NE(map, nullptr) << result;
        map.reset();
        for (const std::string& folder : {a, b})
            for (const char* letter : {"s", "m", "h"})
                EXPECT_EQ(std::filesystem::hard_link_count(Member(folder, letter)), 1u) << folder << " " << letter;
        EXPECT_EQ(Folder(a), settled);
        EXPECT_EQ(Folder(b), settled);
        map.reset(LoadSheet(TLoadHost(), Member(b, "p"), &Store(), result));
        EXPECT_NE(map, nullptr) << result;
    }
}

// Sets that cannot be shown as they lie are refused with the file and the reason: a
// write cut between its renames whose undo the folder takes no rename for (a read-only
// medium) is refused as such, naming the file the undo stopped at, and opens whole once
// the folder takes it; a records file that is a symbolic link to a file too short for
// the header names that records file, not the passport.
TEST(InterruptedSetWrite, SetsThatCannotBeReadWholeNameTheFileAndTheReason) {
    ScratchDir dir("interruptedsetwrite_refused");
    const std::string set = dir.Path() + "/set", source = dir.Path() + "/new";
    QDir().mkpath(QString::fromStdString(set));
    QDir().mkpath(QString::fromStdString(source));
    SettledSet(source, 334000.0);
    const auto oldSet = SettledSet(set, 0.0);
    auto load = [&](int* result, QStringList* told) {
        TLoadHost host;
        host.Unwritten = [told](const QString& text) { *told << text; };
        return std::unique_ptr<TF20Map>(LoadSheet(host, Member(set, "p"), &Store(), *result));
    };

    {
        SCOPED_TRACE("an undo the folder takes no rename for");
        Restore(set, oldSet);
        {
            Writer writer(set, source, Point::Rename, 2, "kill");
            ASSERT_TRUE(writer.Killed());
        }
        const auto cut = Folder(set);
        SetReadOnlyFolderForTest(set);
        int result = 0;
        QStringList told;
        EXPECT_EQ(load(&result, &told), nullptr);
        SetReadOnlyFolderForTest("");
        EXPECT_EQ(result, kErrCutWriteNotUndone);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], QStringLiteral("Прерванная запись не отменена - файл %1: %2")
                               .arg(QString::fromStdString(Member(set, "p")), QString::fromLocal8Bit(std::strerror(EROFS))));
        EXPECT_EQ(Folder(set), cut) << "nothing acted on";
        told.clear();
        std::unique_ptr<TF20Map> map = load(&result, &told);
        ASSERT_NE(map, nullptr) << result;
        EXPECT_DOUBLE_EQ(FrameStart(*map), 0.0);
        map.reset();
        EXPECT_EQ(Folder(set), oldSet);
    }
    {
        SCOPED_TRACE("a records file linked to a short file");
        Restore(set, oldSet);
        fixtures::WriteAll(dir.Path() + "/junk", {'j', 'u', 'n', 'k'});
        std::filesystem::remove(Member(set, "s"));
        std::filesystem::create_symlink(dir.Path() + "/junk", Member(set, "s"));
        int result = 0;
        QStringList told;
        EXPECT_EQ(load(&result, &told), nullptr);
        EXPECT_EQ(result, kErrReadFile);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], QStringLiteral("Файл не читается! %1: в файле 4 байт, меньше заголовка")
                               .arg(QString::fromStdString(Member(set, "s"))));
    }
}

// A journal that no writer of the set wrote (copied in, or made to harm): whole and with
// a right check sum, it is still acted on only for the set's own files, by the names a
// writer gives them. Read, it goes; the set, another set beside it and the files
// outside the folder stay byte for byte.
TEST(InterruptedSetWrite, AJournalFromElsewhereTouchesNothingButItsSet) {
    ScratchDir dir("interruptedsetwrite_crafted");
    const std::string set = dir.Path() + "/set";
    QDir().mkpath(QString::fromStdString(set));
    const auto side = [](const char* file, const char* unique, const char* kind) {
        return SideNamePrefix(file) + unique + kind;
    };
    std::map<std::string, std::vector<unsigned char>> files;
    for (const char* letter : kLetters) {
        const std::string name = std::string("N3701.") + letter + "06";
        files[name] = std::vector<unsigned char>(name.begin(), name.end());
    }
    const std::string crafted = "crafted";
    files["N3702.s06"] = {'o', 't', 'h', 'e', 'r'};
    files[side("N3702.s06", "abcdef", ".old").toStdString()] = {crafted.begin(), crafted.end()};
    files[side("N3702.s06", "abcdef", ".tmp").toStdString()] = {crafted.begin(), crafted.end()};
    const std::string outside = dir.Path() + "/N3701.s06";

    const struct Case {
        const char* name;
        QByteArray final, kept;
        uint64_t inode;  // 0: the inode of the file it names
    } cases[] = {
        {"a file of another set, from a second name", "N3702.s06", side("N3702.s06", "abcdef", ".old"), 7},
        {"a file outside the folder, made by this write", "../N3701.s06", QByteArray(), 0},
        {"the set's file, from another file's second name", "N3701.s06", side("N3702.s06", "abcdef", ".old"),
         7},
        {"the set's file, from a temporary", "N3701.s06", side("N3702.s06", "abcdef", ".tmp"), 7},
        {"the set's file, made by another write", "N3701.s06", QByteArray(), 7},
        {"another set's file, made by this write", "N3702.s06", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore(set, files);
        fixtures::WriteAll(outside, {'o', 'u', 't'});
        TSetJournal journal;
        journal.lead = "N3701.s06";
        struct stat st {};
        ::stat((set + "/" + c.final.toStdString()).c_str(), &st);
        journal.entries.push_back({c.final, side(c.final.constData(), "ghijkl", ".tmp"), c.kept,
                                   c.inode != 0 ? c.inode : uint64_t(st.st_ino)});
        QByteArray name = SetJournalPattern(QString::fromStdString(set), "N3701.s06");
        name.replace(name.size() - 10, 6, "zzzzzz");
        const QByteArray bytes = EncodeSetJournal(journal);
        fixtures::WriteAll(name.toStdString(), std::vector<unsigned char>(bytes.begin(), bytes.end()));

        const TSetRecovery r = RecoverSetWrites(Member(set, "p"), 0);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(Folder(set), files);
        EXPECT_EQ(fixtures::ReadAll(outside), (std::vector<unsigned char>{'o', 'u', 't'}));
    }
}

}  // namespace test_interruptedsetwrite_cases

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

// The workspace files without windows: map-list bytes, the ini plan, saved-image names,
// the auto-save period and the whole-or-nothing writing of a save.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "app/workspacefile.h"
#include "model/limitedstream.h"
#include "model/replacedfile.h"
#include "model/theldfile.h"
#include "support/testapp.h"
#include "support/testpaths.h"
#include "support/watchdog.h"

namespace test_workspace_file_cases {

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

const QString kUser = QStringLiteral("C:/tervan/UnName");

struct GoldenCase {
    const char* file;
    QStringList entries;
};

std::vector<GoldenCase> GoldenCases() {
    return {
        {"reg1.adm",
         {"main_map", "D:/maps/reg1.rag", kUser + "/reg1_tmp.png", kUser + "/reg1_tmp_nav.png", "UnName",
          "img_map", "D:/img/photo.tif", kUser + "/photo_img_tmp.png", kUser + "/photo_img_tmp_nav.png",
          kUser + "/photo_img_tmp.lgd"}},
        {"empty.adm", {}},
        {"cyrillic.adm",
         {"main_map", QString::fromUtf8("D:/карты/лист.p06"), QStringLiteral(""), QString(), "UnName"}},
    };
}

TEST(WorkspaceMapList, EncodesAndDecodesTheGoldenBytes) {
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.file);
        const QByteArray golden =
            ReadBytes(QString::fromStdString(testpaths::SourceDir() + "/data/") + c.file);
        ASSERT_FALSE(golden.isEmpty());
        EXPECT_EQ(WorkspaceFile::EncodeMapList(c.entries), golden);
        QStringList decoded;
        EXPECT_EQ(WorkspaceFile::DecodeMapList(golden, &decoded), c.entries.size());
        EXPECT_EQ(decoded, c.entries);
        // The bytes are what a data stream of the old version reads as a string list.
        QDataStream in(golden);
        in.setVersion(QDataStream::Qt_4_8);
        QStringList streamed;
        in >> streamed;
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_EQ(streamed, c.entries);
    }
    // A null string stays null through the codec, an empty one empty.
    QStringList decoded;
    WorkspaceFile::DecodeMapList(WorkspaceFile::EncodeMapList({QString(), QStringLiteral("")}), &decoded);
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_TRUE(decoded[0].isNull());
}

TEST(WorkspaceMapList, RefusesDamagedBytes) {
    const QByteArray good = WorkspaceFile::EncodeMapList({"main_map", "D:/maps/reg1.rag"});
    auto withCount = [&](quint32 count) {
        QByteArray b = good;
        b[0] = char(count >> 24), b[1] = char(count >> 16), b[2] = char(count >> 8), b[3] = char(count);
        return b;
    };
    QByteArray oddLength = good;
    oddLength[7] = char(oddLength[7] + 1);
    QByteArray hugeLength = good;
    hugeLength[4] = char(0x7F);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"short count", good.left(3)},
        {"truncated string", good.left(good.size() - 1)},
        {"truncated length", good.left(6)},
        {"count beyond the bytes", withCount(0xFFFFFFF0u)},
        {"count one too many", withCount(3)},
        {"bytes left over", good + QByteArray(2, '\0')},
        {"odd byte length", oddLength},
        {"length beyond the end", hugeLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList out{"stale"};
        EXPECT_EQ(WorkspaceFile::DecodeMapList(c.bytes, &out), -9);
        EXPECT_TRUE(out.isEmpty());
    }
    QStringList out;
    EXPECT_EQ(WorkspaceFile::ReadMapList(QStringLiteral("/nonexistent/x.adm"), &out), -1);
}

// A map list is read only when it is a regular file (a link to one is followed) of at
// most kMaxMapListBytes: a folder, a device or a named pipe is not opened for reading (a
// pipe would block, a device never end), and each refusal says why.
TEST(WorkspaceMapList, OnlyARegularFileOfABoundedSizeIsRead) {
    TestApp();
    QTemporaryDir dir;
    const QStringList entries = {"main_map", "/m/a.rag", "a_tmp.png", "a_tmp_nav.png", "UnName"};
    const QString good = dir.filePath("a.adm");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(WorkspaceFile::EncodeMapList(entries));
    }
    ASSERT_TRUE(QFile::link(good, dir.filePath("link.adm")));
    ASSERT_TRUE(QFile::link(dir.filePath("none.adm"), dir.filePath("dangling.adm")));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder.adm")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.adm")).constData(), 0644), 0);
    {
        QFile f(dir.filePath("cut.adm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(WorkspaceFile::EncodeMapList(entries).left(7));
        QFile huge(dir.filePath("huge.adm"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(WorkspaceFile::kMaxMapListBytes + 1));
    }
    const QString noFile = QStringLiteral("это не обычный файл (устройство, канал или сокет)");
    const struct {
        const char* name;
        QString path;
        int result;
        QString reason;
    } cases[] = {
        {"a list", good, 5, QString()},
        {"a link to a list", dir.filePath("link.adm"), 5, QString()},
        {"missing", dir.filePath("none.adm"), -1, QStringLiteral("файл не найден")},
        {"a link to nothing", dir.filePath("dangling.adm"), -1, QStringLiteral("файл не найден")},
        {"a folder", dir.filePath("folder.adm"), -1, QStringLiteral("это папка, а не файл")},
        {"a named pipe", dir.filePath("pipe.adm"), -1, noFile},
        {"the zero device", QStringLiteral("/dev/zero"), -1, noFile},
        {"larger than a list can be", dir.filePath("huge.adm"), -1, QStringLiteral("файл слишком велик (больше 16 МБ)")},
        {"cut to 7 bytes", dir.filePath("cut.adm"), -9, QStringLiteral("файл поврежден: это не список карт")},
    };
    Watchdog dog("reading the map lists", 120);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList read{"stale"};
        QString reason;
        EXPECT_EQ(WorkspaceFile::ReadMapList(c.path, &read, &reason), c.result);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(read, c.result > 0 ? entries : QStringList());
    }
    // A save over an ini that names such lists reads none of them: they name nothing more.
    const QString ini = dir.filePath("prof.ini");
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("ChildWindow/numchild", 3);
        s.setValue("ChildWindow/child0/type", "map");
        s.setValue("ChildWindow/child0/admin", "/dev/zero");
        s.setValue("ChildWindow/child1/type", "map");
        s.setValue("ChildWindow/child1/admin", dir.filePath("pipe.adm"));
        s.setValue("ChildWindow/child2/type", "map");
        s.setValue("ChildWindow/child2/admin", good);
    }
    EXPECT_EQ(WorkspaceFile::NamedFiles(ini),
              QStringList({"/dev/zero", dir.filePath("pipe.adm"), good, "a_tmp.png", "a_tmp_nav.png"}));
    // Nor is a workspace ini that is no file read.
    const struct {
        const char* name;
        QString path;
        QString reason;
    } inis[] = {
        {"an ini that is a named pipe", dir.filePath("pipe.adm"), noFile},
        {"an ini that is a device", QStringLiteral("/dev/zero"), noFile},
        {"an ini that is a folder", dir.filePath("folder.adm"), QStringLiteral("это папка, а не файл")},
        {"no ini", dir.filePath("none.ini"), QString()},
    };
    for (const auto& c : inis) {
        SCOPED_TRACE(c.name);
        WorkspacePlan plan;
        QString reason = "stale";
        EXPECT_EQ(WorkspaceFile::ReadPlan(c.path, &plan, &reason), 0);
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(plan.children.isEmpty());
    }
}

TEST(WorkspaceNames, BaseNamesAndStems) {
    EXPECT_EQ(WorkspaceFile::BaseName("D:/maps/a.b.rag"), "a");
    EXPECT_EQ(WorkspaceFile::BaseName("/home/u/maps/reg1.rag"), "reg1");
    EXPECT_EQ(WorkspaceFile::WorkspacePath("/opt/tervan/bin", "UnName"),
              "/opt/tervan/bin/../UnName/UserSaveParam.ini");

    // Two owners of one base name never share a stem; an owner keeps its own.
    WorkspaceFile save;
    EXPECT_EQ(save.UniqueStem("reg1", "/a/reg1.rag"), "reg1");
    EXPECT_EQ(save.UniqueStem("reg1", "/b/reg1.rag"), "reg1_2");
    EXPECT_EQ(save.UniqueStem("reg1", "/a/reg1.rag"), "reg1");
    EXPECT_EQ(save.UniqueStem("reg1_2", "/c/reg1_2.rag"), "reg1_2_2");
    EXPECT_EQ(save.UniqueStem("reg1", "/c/reg1.p06"), "reg1_3");
    // Map-list names are counted apart from image names.
    EXPECT_EQ(save.UniqueListStem("reg1", "/b/reg1.rag"), "reg1");
}

// A save of `ini` as the program makes one: its names given by the rule of the ini's
// files, its own recorded (SavedFiles); `fill` adds the files and keys.
int SaveRecorded(const QString& ini, const std::function<void(WorkspaceFile&)>& fill) {
    WorkspaceFile save;
    save.SetFilePrefix(WorkspaceFile::ProfilePrefix(ini));
    save.KeepFilesOfOthers(ini);
    fill(save);
    save.RecordOwnFiles();
    return save.Write(ini, 80);
}

// The record of `ini` with one more entry, as the user may edit it by hand: `file`, with
// `size` and `sha256` when given.
void AddRecordEntry(const QString& ini, const QString& file, const QString& size = {},
                    const QString& sha256 = {}) {
    QSettings s(ini, QSettings::IniFormat);
    const int k = s.value("SavedFiles/count").toInt();
    s.setValue("SavedFiles/count", k + 1);
    s.setValue(QStringLiteral("SavedFiles/%1").arg(k), file);
    if (!size.isEmpty()) s.setValue(QStringLiteral("SavedFiles/size/%1").arg(k), size);
    if (!sha256.isEmpty()) s.setValue(QStringLiteral("SavedFiles/sha256/%1").arg(k), sha256);
}

// The names a save gives its files pass over every file that exists and that no save of
// the same ini wrote there as it is now: another profile's, the workspace's, the user's
// own, one the user put in place of a file of the ini's, one a record edited by hand
// names, one of a record that does not say what was written; and every name a window
// holds, its file there or not. The files its own saves wrote are written again under
// their names.
TEST(WorkspaceNames, FilesOfOthersArePassedOver) {
    TestApp();
    QTemporaryDir dir;
    const QString ini = dir.filePath("prof.ini");
    EXPECT_EQ(WorkspaceFile::ProfilePrefix(ini), "prof.ini_");
    EXPECT_EQ(WorkspaceFile::ProfilePrefix(dir.filePath("prof")), "prof_");
    // The previous save of prof.ini: its list and the pictures and legend it names.
    const QString ownList = dir.filePath("prof.ini_own.adm");
    const QString own = dir.filePath("prof.ini_own_tmp");
    // Maps of the window whose pictures come to be a link, a file shown, a file shown
    // and moved away, a file deleted while shown, the user's file in place of one, the
    // user's legend beside them.
    const char* const others[] = {"linked", "shown", "moved", "deleted", "replaced", "legend"};
    auto previousSave = [&](WorkspaceFile& previous) {
        previous.SetValue("ChildWindow/numchild", 1);
        previous.SetValue("ChildWindow/child0/type", "map");
        previous.SetValue("ChildWindow/child0/admin", ownList);
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::white);
        previous.AddMapList(ownList, WorkspaceFile::MapGroup("main_map", "/m/own.rag", own, own + ".lgd"));
        previous.AddImage(own + ".png", image);
        previous.AddImage(own + "_nav.png", image);
        previous.AddFile(own + ".lgd", "legend");
        for (const char* stem : others) {
            const QString prefix = dir.filePath(QStringLiteral("prof.ini_%1_tmp").arg(stem));
            previous.mapLists[0].second << WorkspaceFile::MapGroup("map", "/m/x.rag", prefix, "UnName");
            previous.AddImage(prefix + ".png", image);
            previous.AddImage(prefix + "_nav.png", image);
        }
    };
    ASSERT_EQ(SaveRecorded(ini, previousSave), 1);
    QStringList named{ownList, own + ".png", own + "_nav.png", own + ".lgd"};
    for (const char* stem : others)
        named << dir.filePath(QStringLiteral("prof.ini_%1_tmp.png").arg(stem))
              << dir.filePath(QStringLiteral("prof.ini_%1_tmp_nav.png").arg(stem));
    EXPECT_EQ(WorkspaceFile::NamedFiles(ini), named);
    // Files of others under names this save would give.
    for (const char* name : {"prof.ini_list.adm", "prof.ini_pic_tmp_nav.png", "prof.ini_theirs_tmp.lgd",
                             "prof.ini_theirs_2_tmp.png", "mine.png", "prof.ini_legend_tmp.lgd",
                             "prof.ini_hand.adm", "prof.ini_copied.adm"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("prof.ini_link.adm")));
    // An own picture the user made a link to a file of his, and one a window shows.
    ASSERT_TRUE(QFile::remove(dir.filePath("prof.ini_linked_tmp.png")));
    ASSERT_TRUE(QFile::link(dir.filePath("mine.png"), dir.filePath("prof.ini_linked_tmp.png")));
    auto hold = [&](const char* name) {
        return THeldFile::Take(QFile::encodeName(dir.filePath(name)).toStdString(), &dir,
                               THeldFile::Kind::Raster);
    };
    const auto shown = hold("prof.ini_shown_tmp.png");
    // Pictures shown in a window, then moved away (`mv`) or deleted.
    const auto moved = hold("prof.ini_moved_tmp.png"), deleted = hold("prof.ini_deleted_tmp.png");
    ASSERT_TRUE(QFile::rename(dir.filePath("prof.ini_moved_tmp.png"), dir.filePath("kept.png")));
    ASSERT_TRUE(QFile::remove(dir.filePath("prof.ini_deleted_tmp.png")));
    // The user's own picture put in place of one (`cp his.png prof.ini_replaced_tmp.png`).
    ASSERT_TRUE(QFile::remove(dir.filePath("prof.ini_replaced_tmp_nav.png")));
    QFile his(dir.filePath("prof.ini_replaced_tmp_nav.png"));
    ASSERT_TRUE(his.open(QIODevice::WriteOnly));
    his.write("his own picture");
    his.close();
    // Entries added to the record by hand: one naming a file of his, one with what a save
    // wrote into another file.
    WorkspacePlan plan;
    WorkspaceFile::ReadPlan(ini, &plan);
    ASSERT_FALSE(plan.savedFiles.isEmpty());
    const WorkspaceSavedFile& first = plan.savedFiles.first();
    ASSERT_TRUE(first.Written());
    AddRecordEntry(ini, dir.filePath("prof.ini_hand.adm"));
    AddRecordEntry(ini, dir.filePath("prof.ini_copied.adm"), QString::number(first.size),
                   QString::fromLatin1(first.sha256.toHex()));

    WorkspaceFile save;
    save.SetFilePrefix(WorkspaceFile::ProfilePrefix(ini));
    save.KeepFilesOfOthers(ini);
    const struct {
        const char* name;
        bool list;  // a map list's name, else a picture's prefix
        const char* stem;
        const char* expected;  // the name given, without the folder
    } cases[] = {
        {"its own list", true, "/m/own.rag", "prof.ini_own.adm"},
        {"its own pictures", false, "own", "prof.ini_own_tmp"},
        {"a list of another", true, "/m/list.rag", "prof.ini_list_2.adm"},
        {"a navigator picture of another", false, "pic", "prof.ini_pic_2_tmp"},
        {"a legend of another, then a picture", false, "theirs", "prof.ini_theirs_3_tmp"},
        {"a link to nowhere", true, "/m/link.rag", "prof.ini_link_2.adm"},
        {"its own picture made a link", false, "linked", "prof.ini_linked_2_tmp"},
        {"its own picture shown in a window", false, "shown", "prof.ini_shown_2_tmp"},
        {"its own picture shown in a window and moved away", false, "moved", "prof.ini_moved_2_tmp"},
        {"its own picture shown in a window and deleted", false, "deleted", "prof.ini_deleted_2_tmp"},
        {"the user's picture in place of its own", false, "replaced", "prof.ini_replaced_2_tmp"},
        {"the user's legend beside its own pictures", false, "legend", "prof.ini_legend_2_tmp"},
        {"a file of his a hand-edited entry names", true, "/m/hand.rag", "prof.ini_hand_2.adm"},
        {"a file of his named with what a save wrote elsewhere", true, "/m/copied.rag",
         "prof.ini_copied_2.adm"},
        {"a new name", true, "/m/new.rag", "prof.ini_new.adm"},
    };
    int window = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString given = c.list ? save.MapListPath(dir.path(), QLatin1String(c.stem), window)
                                     : save.ImagePrefix(dir.path(), QLatin1String(c.stem), window, c.stem);
        EXPECT_EQ(given, dir.filePath(QLatin1String(c.expected)));
        ++window;
    }
    // The ini itself is never one of its files.
    WorkspaceFile odd;
    odd.KeepFilesOfOthers(dir.filePath("odd.adm"));
    EXPECT_EQ(odd.MapListPath(dir.path(), "/m/odd.rag", 0), dir.filePath("odd_2.adm"));
}

// A record written before it said what each save wrote names no file of the ini's: its
// files stay as they are, and a save takes new names beside them.
TEST(WorkspaceNames, ARecordThatDoesNotSayWhatWasWrittenNamesNoFileOfItsIni) {
    TestApp();
    QTemporaryDir dir;
    const QString ini = dir.filePath("prof.ini"), list = dir.filePath("prof.ini_old.adm");
    const QString prefix = dir.filePath("prof.ini_old_tmp");
    {
        WorkspaceFile older;
        older.SetValue("ChildWindow/numchild", 1);
        older.SetValue("ChildWindow/child0/type", "map");
        older.SetValue("ChildWindow/child0/admin", list);
        older.AddMapList(list, WorkspaceFile::MapGroup("main_map", "/m/old.rag", prefix, prefix + ".lgd"));
        older.AddFile(prefix + ".lgd", "legend");
        older.SetValue("SavedFiles/count", 2);
        older.SetValue("SavedFiles/0", list);
        older.SetValue("SavedFiles/1", prefix + ".lgd");
        ASSERT_EQ(older.Write(ini, 80), 1);
    }
    WorkspacePlan plan;
    WorkspaceFile::ReadPlan(ini, &plan);
    EXPECT_EQ(plan.savedFiles, (QVector<WorkspaceSavedFile>{{list, -1, {}}, {prefix + ".lgd", -1, {}}}));
    WorkspaceFile save;
    save.SetFilePrefix(WorkspaceFile::ProfilePrefix(ini));
    save.KeepFilesOfOthers(ini);
    EXPECT_EQ(save.MapListPath(dir.path(), "/m/old.rag", 0), dir.filePath("prof.ini_old_2.adm"));
    EXPECT_EQ(save.ImagePrefix(dir.path(), "old", 0, "/m/old.rag"), dir.filePath("prof.ini_old_2_tmp"));
}

// A save takes its own names again: the pictures and legend of a map that saves of the
// ini wrote are its own, a legend the previous save dropped included, so the name does
// not move on. Nothing is removed: what the previous save named and this one does not
// write stays where a copy of the ini finds it, and is recorded as the ini's own (group
// "SavedFiles", with what was written) so that a later save writes it again in place.
// Only names of the save's own rule in the ini's folder are recorded: not the ini, not a
// file of another rule (a profile saved before its files had its whole name), not a file
// elsewhere.
TEST(WorkspaceNames, ASaveTakesItsOwnNamesAgainAndRemovesNothing) {
    TestApp();
    QTemporaryDir dir;
    QDir().mkdir(dir.filePath("elsewhere"));
    const QString ini = dir.filePath("prof.ini");
    const QString own = dir.filePath("prof.ini_own_tmp"), closed = dir.filePath("prof.ini_closed_tmp");
    const QString closedList = dir.filePath("prof.ini_closed.adm");
    const QString oldStyle = dir.filePath("prof_own.adm"),
                  elsewhere = dir.filePath("elsewhere/prof.ini_far.adm");
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QString lists[] = {dir.filePath("prof.ini_own.adm"), closedList, oldStyle, elsewhere};
    auto window = [&](WorkspaceFile& save, int i) {
        save.SetValue(QStringLiteral("ChildWindow/child%1/type").arg(i), "map");
        save.SetValue(QStringLiteral("ChildWindow/child%1/admin").arg(i), lists[i]);
    };
    // An older save with a legend on the own map, which the previous one dropped.
    auto olderSave = [&](WorkspaceFile& older) {
        older.SetValue("ChildWindow/numchild", 1);
        window(older, 0);
        older.AddMapList(lists[0], WorkspaceFile::MapGroup("main_map", "/m/own.rag", own, own + ".lgd"));
        older.AddFile(own + ".lgd", "the older captions");
    };
    ASSERT_EQ(SaveRecorded(ini, olderSave), 1);
    auto previousSave = [&](WorkspaceFile& previous) {
        previous.SetValue("ChildWindow/numchild", 4);
        for (int i = 0; i < 4; ++i) window(previous, i);
        // The names of the own map, which the older save wrote, given again.
        EXPECT_EQ(previous.MapListPath(dir.path(), "/m/own.rag", 0), lists[0]);
        EXPECT_EQ(previous.ImagePrefix(dir.path(), "own", 0, "/m/own.rag"), own);
        previous.AddMapList(lists[0], WorkspaceFile::MapGroup("main_map", "/m/own.rag", own, "UnName"));
        previous.AddMapList(lists[1],
                            WorkspaceFile::MapGroup("main_map", "/m/closed.rag", closed, closed + ".lgd"));
        // A list of the rule before profiles had their whole names, naming the ini itself.
        previous.AddMapList(
            lists[2], WorkspaceFile::MapGroup("main_map", "/m/own.rag", dir.filePath("prof_own_tmp"), ini));
        for (const QString& prefix : {own, closed}) {
            previous.AddImage(prefix + ".png", image);
            previous.AddImage(prefix + "_nav.png", image);
        }
        previous.AddFile(closed + ".lgd", "legend");
    };
    ASSERT_EQ(SaveRecorded(ini, previousSave), 1);
    ASSERT_TRUE(WorkspaceFile::WriteFileAtomic(elsewhere, WorkspaceFile::EncodeMapList({})));
    const QStringList before =
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);

    auto saveOwn = [&](WorkspaceFile& save) {
        save.SetFilePrefix(WorkspaceFile::ProfilePrefix(ini));
        save.KeepFilesOfOthers(ini);
        const QString prefix = save.ImagePrefix(dir.path(), "own", 0, "/m/own.rag");
        EXPECT_EQ(prefix, own);
        const QString list = save.MapListPath(dir.path(), "/m/own.rag", 0);
        EXPECT_EQ(list, dir.filePath("prof.ini_own.adm"));
        save.AddMapList(list, WorkspaceFile::MapGroup("main_map", "/m/own.rag", prefix, prefix + ".lgd"));
        save.AddImage(prefix + ".png", image);
        save.AddImage(prefix + "_nav.png", QImage());  // not written: named all the same
        save.AddFile(prefix + ".lgd", "captions");
        save.SetValue("ChildWindow/numchild", 1);
        save.SetValue("ChildWindow/child0/type", "map");
        save.SetValue("ChildWindow/child0/admin", list);
        save.RecordOwnFiles();
        return save.Write(ini, 80);
    };
    const QStringList record = {dir.filePath("prof.ini_own.adm"),
                                own + ".png",
                                own + "_nav.png",
                                own + ".lgd",
                                closedList,
                                closed + ".png",
                                closed + "_nav.png",
                                closed + ".lgd"};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        WorkspaceFile save;
        ASSERT_EQ(saveOwn(save), 1);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), before)
            << "nothing removed, nothing beside";
        EXPECT_TRUE(QFileInfo::exists(elsewhere));
        WorkspacePlan plan;
        WorkspaceFile::ReadPlan(ini, &plan);
        QStringList paths;
        for (const WorkspaceSavedFile& file : plan.savedFiles) {
            paths << file.path;
            // Each with what lies there, written by this save or an earlier one.
            QFile f(file.path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.path.toStdString();
            const QByteArray bytes = f.readAll();
            EXPECT_EQ(file.size, bytes.size()) << file.path.toStdString();
            EXPECT_EQ(file.sha256, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256))
                << file.path.toStdString();
        }
        EXPECT_EQ(paths, record);
    }

    // The closed window's map comes again: its names are the ini's own although the last
    // save did not name them; a name of another rule is not.
    WorkspaceFile again;
    again.SetFilePrefix(WorkspaceFile::ProfilePrefix(ini));
    again.KeepFilesOfOthers(ini);
    EXPECT_EQ(again.ImagePrefix(dir.path(), "closed", 0, "/m/closed.rag"), closed);
    EXPECT_EQ(again.MapListPath(dir.path(), "/m/closed.rag", 0), closedList);
    QFile(dir.filePath("prof.ini_user.adm")).open(QIODevice::WriteOnly);
    EXPECT_EQ(again.MapListPath(dir.path(), "/m/user.rag", 1), dir.filePath("prof.ini_user_2.adm"));
}

TEST(WorkspaceAutoSave, PeriodFromSaveTimer) {
    const struct {
        double minutes;
        int ms;
    } cases[] = {
        {15, 900000},
        {2.9, 120000},
        {1, 60000},
        {1.5, 60000},
        {0.5, 60000},
        {0, 60000},
        {-3, 60000},
        {std::numeric_limits<double>::quiet_NaN(), 60000},
        {1e12, (INT_MAX / 60000) * 60000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(WorkspaceFile::AutoSaveIntervalMs(c.minutes), c.ms);
    }
}

TEST(WorkspacePlanRead, ReadsGroupsDefaultsAndGaps) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("UserSaveParam.ini");
    {
        QSettings s(ini, QSettings::IniFormat);
        s.beginGroup("ChildWindow");
        s.setValue("numchild", 3);
        s.setValue("child0/type", "map");
        s.setValue("child0/filename", "/m/reg1.rag");
        s.setValue("child0/admin", "/u/reg1.adm");
        s.setValue("child0/geometry/BoundWind_l", 1.5);
        s.setValue("child0/geometry/BoundWind_b", -2.25);
        s.setValue("child0/geometry/rectw_t", 40.0);
        s.setValue("child0/Transp", 128);
        s.setValue("child0/bview", false);
        s.setValue("child0/Scale_nav", 0.25);
        s.setValue("child0/profileMap/count_code", 3);
        s.setValue("child0/profileMap/0", "A1");
        s.setValue("child0/profileMap/1", "B2");  // the third is missing
        s.setValue("child0/activ", true);
        // An added map's look without its transparency, and a group that names no map.
        s.setValue("child0/maps/2/bview", false);
        s.setValue("child0/maps/x/bview", false);
        s.setValue("child2/type", "doc");
        s.setValue("child2/filename", "/d/notes.txt");
        s.setValue("checkNavigator", true);
        s.setValue("showEditItemsBar", true);
        s.endGroup();
    }
    WorkspacePlan plan;
    ASSERT_EQ(WorkspaceFile::ReadPlan(ini, &plan), 3);
    ASSERT_EQ(plan.children.size(), 3);
    const WorkspaceChild& m = plan.children[0];
    EXPECT_EQ(m.type, "map");
    EXPECT_EQ(m.admin, "/u/reg1.adm");
    EXPECT_EQ(m.boundWind[0], 1.5);
    EXPECT_EQ(m.boundWind[3], -2.25);
    EXPECT_EQ(m.rectw[2], 40.0);
    EXPECT_EQ(m.transp, 128);
    EXPECT_FALSE(m.bview);
    EXPECT_EQ(m.scaleNav, 0.25);
    EXPECT_EQ(m.codes, QStringList({"A1", "B2"}));
    EXPECT_TRUE(m.activ);
    EXPECT_EQ(m.mapViews, (QVector<WorkspaceMapView>{{2, false, 255}}));
    EXPECT_EQ(m.size, QSize(200, 200));
    EXPECT_FALSE(m.placed);  // no size nor state flags saved: the window keeps its own
    EXPECT_TRUE(plan.children[1].type.isEmpty());  // a gap: no group
    EXPECT_EQ(plan.children[2].type, "doc");
    EXPECT_TRUE(plan.docks.checkNavigator);
    EXPECT_TRUE(plan.docks.showEditItemsBar);
    EXPECT_FALSE(plan.docks.checkLayers);

    EXPECT_EQ(WorkspaceFile::ReadPlan(dir.filePath("none.ini"), &plan), 0);
    EXPECT_TRUE(plan.children.isEmpty());
}

// A count of windows far beyond the groups the ini holds reads as that many, the groups
// there in their places and the others gaps; beyond what is trusted for allocation it is
// clamped. (Each window's group is looked up in the list of groups read once.)
TEST(WorkspacePlanRead, ACountFarBeyondItsGroupsReadsTheGroupsThere) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("UserSaveParam.ini");
    for (const int count : {100000, 2000000}) {
        SCOPED_TRACE(count);
        {
            QSettings s(ini, QSettings::IniFormat);
            s.clear();
            s.setValue("ChildWindow/numchild", count);
            s.setValue("ChildWindow/child3/type", "map");
            s.setValue("ChildWindow/child3/admin", "/u/a.adm");
            s.setValue("ChildWindow/child99999/type", "doc");
            s.setValue("ChildWindow/child99999/filename", "/d/notes.txt");
            s.setValue("ChildWindow/child100000/type", "doc");
        }
        WorkspacePlan plan;
        ASSERT_EQ(WorkspaceFile::ReadPlan(ini, &plan), count);
        ASSERT_EQ(plan.children.size(), 100000);
        int groups = 0;
        for (const WorkspaceChild& c : plan.children) groups += c.type.isEmpty() ? 0 : 1;
        EXPECT_EQ(groups, 2);
        EXPECT_EQ(plan.children[3].admin, "/u/a.adm");
        EXPECT_EQ(plan.children[99999].index, 99999);
        EXPECT_EQ(plan.children[99999].fileName, "/d/notes.txt");
    }
}

TEST(WorkspacePlanRead, ReadsBackWhatASaveWrites) {
    // The save's own keys (head, a map and a document window with the look of its added
    // maps, docks) come back as written.
    TestApp();
    QTemporaryDir dir;
    const QString ini = dir.filePath("UserSaveParam.ini");
    WorkspaceFile save;
    save.SetHead(2, 3);
    WorkspaceChild m;
    m.index = 0;
    m.type = "map";
    m.fileName = QString::fromUtf8("/m/район.rag");
    m.admin = save.MapListPath(dir.path(), m.fileName, 0);
    m.size = QSize(640, 480);
    m.pos = QPoint(7, 9);
    for (int k = 0; k < 4; ++k) {
        m.boundWind[k] = 1000.5 + k;
        m.boundWindP[k] = -k;
        m.rectw[k] = 10.0 * k;
    }
    m.transp = 200;
    m.bview = false;
    m.scaleNav = 0.125;
    m.codes = {"L1", QString::fromUtf8("Ж2")};
    m.activ = true;
    m.windowState = Qt::WindowMaximized;
    m.mapViews = {{3, false, 100}, {1, true, 255}};
    const QString prefix = save.ImagePrefix(dir.path(), WorkspaceFile::BaseName(m.fileName), 0, m.fileName);
    save.AddMapList(m.admin, WorkspaceFile::MapGroup("main_map", m.fileName, prefix, "UnName"));
    save.SetChild(m);
    WorkspaceChild d;
    d.index = 2;
    d.type = "doc";
    d.fileName = "/d/notes.txt";
    save.SetChild(d);
    WorkspaceDocks docks;
    docks.checkLayers = docks.showEditBar = true;
    save.SetTail(docks);
    ASSERT_EQ(save.Write(ini, 80), 1);

    EXPECT_EQ(QFileInfo(m.admin).fileName(), QString::fromUtf8("район.adm"));
    QStringList list;
    ASSERT_EQ(WorkspaceFile::ReadMapList(m.admin, &list), 5);
    EXPECT_EQ(list, QStringList({"main_map", m.fileName, dir.filePath(QString::fromUtf8("район_tmp.png")),
                                 dir.filePath(QString::fromUtf8("район_tmp_nav.png")), "UnName"}));
    WorkspacePlan plan;
    ASSERT_EQ(WorkspaceFile::ReadPlan(ini, &plan), 3);
    ASSERT_EQ(plan.children.size(), 3);
    const WorkspaceChild& r = plan.children[0];
    EXPECT_EQ(r.type, m.type);
    EXPECT_EQ(r.fileName, m.fileName);
    EXPECT_EQ(r.admin, m.admin);
    EXPECT_EQ(r.size, m.size);
    EXPECT_EQ(r.pos, m.pos);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.boundWind[k], m.boundWind[k]);
        EXPECT_EQ(r.boundWindP[k], m.boundWindP[k]);
        EXPECT_EQ(r.rectw[k], m.rectw[k]);
    }
    EXPECT_EQ(r.transp, m.transp);
    EXPECT_EQ(r.bview, m.bview);
    EXPECT_EQ(r.scaleNav, m.scaleNav);
    EXPECT_EQ(r.codes, m.codes);
    EXPECT_TRUE(r.activ);
    EXPECT_EQ(r.windowState, uint(Qt::WindowMaximized));
    EXPECT_EQ(r.mapViews, (QVector<WorkspaceMapView>{{1, true, 255}, {3, false, 100}}));
    EXPECT_TRUE(r.placed);
    EXPECT_TRUE(plan.children[1].type.isEmpty());
    EXPECT_EQ(plan.children[2].type, "doc");
    EXPECT_EQ(plan.children[2].fileName, d.fileName);
    EXPECT_TRUE(plan.docks.checkLayers);
    EXPECT_TRUE(plan.docks.showEditBar);
    EXPECT_FALSE(plan.docks.checkNavigator);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("ChildWindow/mdiAreastates").toUInt(), 2u);
}

TEST(WorkspaceWrite, WholeSnapshotOrPreviousFiles) {
    TestApp();
    QTemporaryDir dir;
    const QString ini = dir.filePath("UserSaveParam.ini");
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(0x00FFFFFF);
    image.setPixel(3, 4, 0xFF112233);

    WorkspaceFile save;
    save.SetValue("Date", "2026.12.14 ");
    save.SetValue("ChildWindow/numchild", 1);
    save.AddImage(dir.filePath("reg1_tmp.png"), image);
    save.AddMapList(dir.filePath("reg1.adm"), {"main_map", "/m/reg1.rag", "a", "b", "UnName"});
    EXPECT_EQ(save.Write(ini, 90), 1);

    EXPECT_EQ(QImage(dir.filePath("reg1_tmp.png")).convertToFormat(QImage::Format_ARGB32), image);
    QStringList list;
    EXPECT_EQ(WorkspaceFile::ReadMapList(dir.filePath("reg1.adm"), &list), 5);
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(s.value("Date").toString(), "2026.12.14 ");
        EXPECT_EQ(s.value("ChildWindow/numchild").toInt(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(ini + ".part"));

    // Each save replaces the whole ini: keys of the previous save do not survive.
    WorkspaceFile second;
    second.SetValue("ChildWindow/numchild", 0);
    EXPECT_EQ(second.Write(ini, 90), 1);
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_FALSE(s.contains("Date"));
        EXPECT_EQ(s.value("ChildWindow/numchild").toInt(), 0);
    }

    // A save that cannot write one of its files (an image whose folder is a file, a full
    // disk at any byte) writes none of them: the previous ini, lists, images and legend
    // stay byte for byte, nothing is left beside them, and the file and the reason are
    // given.
    const QStringList saved = {"UserSaveParam.ini", "reg1.adm", "reg1_tmp.png"};
    ASSERT_TRUE(WorkspaceFile::WriteFileAtomic(dir.filePath("reg1_tmp.lgd"), "the captions of the last save"));
    auto files = [&] {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            out[name] = ReadBytes(dir.filePath(name));
        return out;
    };
    const std::map<QString, QByteArray> before = files();
    WorkspaceFile partial;
    partial.AddImage(dir.filePath("missing/x_tmp.png"), image);
    partial.AddMapList(dir.filePath("reg1.adm"), {"main_map", "/m/other.rag", "a", "b", "UnName"});
    partial.SetValue("ChildWindow/numchild", 2);
    QString file, reason;
    EXPECT_LT(partial.Write(ini, 90, &file, &reason), 0);
    EXPECT_FALSE(file.isEmpty());
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(files(), before);

    WorkspaceFile full;
    full.AddImage(dir.filePath("reg1_tmp.png"), image.mirrored());
    full.AddMapList(dir.filePath("reg1.adm"), {"main_map", "/m/other.rag", "a", "b", "UnName"});
    full.SetValue("ChildWindow/numchild", 3);
    QByteArray wholeIni;
    ASSERT_TRUE(full.IniBytes(&wholeIni, &reason));
    // Every byte the save puts down: the list, the picture and the ini.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(90);
        ASSERT_TRUE(writer.write(image.mirrored()));
    }
    const long long all = WorkspaceFile::EncodeMapList(full.mapLists[0].second).size() + png.size() + wholeIni.size();
    for (long long room : {0LL, 1LL, 7LL, all / 3, all / 2, all - 1}) {
        SetFileWriteLimitForTest(FailAfterBytes(room));
        file.clear();
        reason.clear();
        EXPECT_LT(full.Write(ini, 90, &file, &reason), 0) << room;
        SetFileWriteLimitForTest({});
        EXPECT_TRUE(saved.contains(QFileInfo(file).fileName())) << file.toStdString();
        EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOSPC))) << room;
        EXPECT_EQ(files(), before) << room;
    }
    EXPECT_EQ(full.Write(ini, 90), 1);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("ChildWindow/numchild").toInt(), 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              QStringList({"UserSaveParam.ini", "reg1.adm", "reg1_tmp.lgd", "reg1_tmp.png"}))
        << "the legend a save no longer names kept, nothing beside";
}

// A picture of the save that a window came to show after its name was given (the user
// opened it as a raster while the save was under way) is not replaced under the window:
// the save fails, told by what shows the file, and every file stays byte for byte.
TEST(WorkspaceWrite, ACompanionAWindowCameToShowStopsTheSave) {
    TestApp();
    QTemporaryDir dir;
    const QString ini = dir.filePath("UserSaveParam.ini"), picture = dir.filePath("reg1_tmp.png");
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    WorkspaceFile first;
    first.AddImage(picture, image);
    first.AddMapList(dir.filePath("reg1.adm"), {"main_map", "/m/reg1.rag", "a", "b", "UnName"});
    first.SetValue("ChildWindow/numchild", 1);
    ASSERT_EQ(first.Write(ini, 90), 1);
    auto files = [&] {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            out[name] = ReadBytes(dir.filePath(name));
        return out;
    };
    const std::map<QString, QByteArray> before = files();

    const auto shown = THeldFile::Take(QFile::encodeName(picture).toStdString(), &dir, THeldFile::Kind::Raster);
    WorkspaceFile second = first;
    second.images[0].second = image.mirrored();
    second.SetValue("ChildWindow/numchild", 2);
    QString file, reason;
    EXPECT_LT(second.Write(ini, 90, &file, &reason), 0);
    EXPECT_EQ(file, picture);
    EXPECT_EQ(reason, QStringLiteral("Файл открыт как растр"));
    EXPECT_EQ(files(), before);
}

// What came at a name of a save after the name was given (its snapshot taken, its
// writing not yet begun) is not written over: the user's file in place of the save's
// own, a file where there was none, a name a window came to hold and whose file was then
// moved away. The save fails, told the file and why, and every file stays byte for byte.
TEST(WorkspaceWrite, WhatCameAtANameSinceItWasGivenStopsTheSave) {
    TestApp();
    enum What { Replaced, Appeared, HeldAndMoved };
    const struct {
        const char* name;
        What what;
        const char* file;  // the file told, after the save's prefix
        QString reason;
    } rows[] = {
        {"the user's file in place of the save's own", Replaced, ".png", SystemErrorText(EEXIST)},
        {"a file where there was none", Appeared, "_nav.png", SystemErrorText(EEXIST)},
        {"a name a window came to hold, its file moved away", HeldAndMoved, ".png",
         QStringLiteral("Файл открыт как растр")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString ini = dir.filePath("prof.ini"), prefix = dir.filePath("prof.ini_reg1_tmp");
        const QString list = dir.filePath("prof.ini_reg1.adm");
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::white);
        auto fill = [&](WorkspaceFile& save) {
            save.AddMapList(list, WorkspaceFile::MapGroup("main_map", "/m/reg1.rag", prefix, "UnName"));
            save.AddImage(prefix + ".png", image);
            save.SetValue("ChildWindow/numchild", 1);
        };
        ASSERT_EQ(SaveRecorded(ini, fill), 1);

        WorkspaceFile second;
        second.SetFilePrefix(WorkspaceFile::ProfilePrefix(ini));
        second.KeepFilesOfOthers(ini);
        ASSERT_EQ(second.ImagePrefix(dir.path(), "reg1", 0, "/m/reg1.rag"), prefix);
        ASSERT_EQ(second.MapListPath(dir.path(), "/m/reg1.rag", 0), list);
        fill(second);
        second.AddImage(prefix + "_nav.png", image);
        second.RecordOwnFiles();

        std::shared_ptr<THeldFile> shown;
        switch (row.what) {
            case Replaced:
                ASSERT_TRUE(QFile::remove(prefix + ".png"));
                ASSERT_TRUE(WorkspaceFile::WriteFileAtomic(prefix + ".png", "his own picture"));
                break;
            case Appeared:
                ASSERT_TRUE(WorkspaceFile::WriteFileAtomic(prefix + "_nav.png", "his own overview"));
                break;
            case HeldAndMoved:
                shown = THeldFile::Take(QFile::encodeName(prefix + ".png").toStdString(), &dir,
                                        THeldFile::Kind::Raster);
                ASSERT_TRUE(QFile::rename(prefix + ".png", dir.filePath("kept.png")));
                break;
        }
        auto files = [&] {
            std::map<QString, QByteArray> out;
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
                out[name] = ReadBytes(dir.filePath(name));
            return out;
        };
        const std::map<QString, QByteArray> before = files();
        QString file, reason;
        EXPECT_LT(second.Write(ini, 80, &file, &reason), 0);
        EXPECT_EQ(file.toStdString(), (prefix + QLatin1String(row.file)).toStdString());
        EXPECT_EQ(reason.toStdString(), row.reason.toStdString());
        EXPECT_EQ(files(), before);
    }
}

// The ini of a save is what QSettings writes, read back and checked before anything is
// replaced: every kind of value the workspace keeps comes back as it was set.
TEST(WorkspaceWrite, IniBytesHoldEveryValue) {
    TestApp();
    QTemporaryDir dir;
    WorkspaceFile save;
    const std::pair<const char*, QVariant> values[] = {
        {"Date", QStringLiteral("2026.12.14 ")},
        {"ChildWindow/numchild", 3},
        {"ChildWindow/mdiAreastates", 4294967295u},
        {"ChildWindow/child0/geometry/size", QSize(640, 480)},
        {"ChildWindow/child0/geometry/pos", QPoint(-3, 7)},
        {"ChildWindow/child0/geometry/BoundWind_l", 0.1},
        {"ChildWindow/child0/geometry/BoundWind_r", -1e-300},
        {"ChildWindow/child0/geometry/rectw_l", std::nan("")},
        {"ChildWindow/child0/filename", QString::fromUtf8("/карты/район 1.rag")},
        {"ChildWindow/child0/bview", false},
        {"ChildWindow/child0/profileMap/0", QString()},
        {"ChildWindow/showLayers", true},
    };
    for (const auto& [key, value] : values) save.SetValue(QLatin1String(key), value);
    QByteArray bytes;
    QString reason;
    ASSERT_TRUE(save.IniBytes(&bytes, &reason)) << reason.toStdString();
    const QString ini = dir.filePath("back.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QSettings back(ini, QSettings::IniFormat);
    EXPECT_EQ(back.allKeys().size(), qsizetype(std::size(values)));
    for (const auto& [key, value] : values) {
        QVariant read = back.value(QLatin1String(key));
        if (value.typeId() == QMetaType::Double) {
            const double a = value.toDouble(), b = read.toDouble();
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << key;
            continue;
        }
        ASSERT_TRUE(read.convert(value.metaType())) << key;
        EXPECT_EQ(read, value) << key;
    }
}

}  // namespace

}  // namespace test_workspace_file_cases

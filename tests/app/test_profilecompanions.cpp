// The files a profile keeps beside it (its map lists, the saved pictures of its maps and
// its legend), as the user meets them through "Сохранить настройки программы..." and
// "Загрузить настройки программы...": each profile keeps its own, whatever the names of
// two profiles, and no save (a profile's, the auto-save, the save at close) writes over
// a file that another profile or the workspace of the user folder names. A profile saved
// before its files were named by its whole name still loads. Saved again and again, a
// profile keeps the names of its files and removes nothing (a copy of it may still name
// what it no longer names): a kill anywhere in such a save leaves the old profile or the
// new one, whole.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/workspacefile.h"
#include "desk.h"
#include "documents/documentinput.h"
#include "documents/mytextitem.h"
#include "menuclicks.h"
#include "model/toutputset.h"
#include "support/secondcopy.h"
#include "typedcommands.h"

namespace test_profilecompanions_cases {

namespace {

using apptest::SpinUntil;
using desk::Desk;
using desk::RealDialogsDesk;
using desk::Typed;
using desk::TypedCommand;
using desk::FolderBytes;
using Icon = TUserPrompter::Icon;

// "Сохранить настройки программы..." from the menu, the chooser answered with `profile`;
// true once it is written and nothing was told.
bool SaveProfile(Desk& d, const QString& profile) {
    d.said->names = {profile};
    if (!apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("saveAct"))) return false;
    return d.w->WaitWorkspaceSaved() == 1 && d.said->Texts(Icon::Critical).isEmpty();
}

// "Загрузить настройки программы..." from the menu, answered with `profile`, and the
// windows rebuilt.
bool LoadProfile(Desk& d, const QString& profile) {
    d.said->names = {profile};
    if (!apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("loadOptionsAct"))) return false;
    return SpinUntil([&] { return !d.w->IsRestoringWorkspace() && d.w->loadThread == nullptr; });
}

// The auto-save as its timer runs it, written.
bool AutoSave(Desk& d) {
    d.w->autoSaveTimer.start(0);
    // The save restarts the timer with the saved period.
    if (!SpinUntil([&] { return d.w->autoSaveTimer.interval() > 0; }, 20000)) return false;
    return d.w->WaitWorkspaceSaved() == 1;
}

void Caption(MapChild* child, const QString& text) {
    TDocumentInput::CreateTextItem(child, {40.0 + 30.0 * TDocumentInput::SceneItems(child).size(), 50}, text,
                                   true);
}

// A window as the user sees it: its map's file and the captions on it, in order.
struct Window {
    QString file;
    QStringList captions;
    bool operator==(const Window& o) const { return file == o.file && captions == o.captions; }
};

void PrintTo(const Window& w, std::ostream* os) {
    *os << w.file.toStdString() << " [" << w.captions.join(", ").toStdString() << "]";
}

std::vector<Window> Windows(Brevane& w) {
    std::vector<Window> out;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        Window shown{sub->widget()->accessibleName(), {}};
        if (auto* child = qobject_cast<MapChild*>(sub->widget()))
            for (QGraphicsItem* item : TDocumentInput::SceneItems(child))
                if (item->type() == kTextItemType)
                    shown.captions << static_cast<MyTextItem*>(item)->toPlainText();
        std::sort(shown.captions.begin(), shown.captions.end());
        out.push_back(shown);
    }
    return out;
}

QString Canonical(const QString& file) {
    return QFileInfo(file).canonicalFilePath();
}

// Every file that `before` holds is still there with its bytes, but those named in
// `rewritten` (the per-user settings, a profile saved again).
void ExpectKept(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after,
                const QStringList& rewritten = {"SetParam.ini"}) {
    for (const auto& [name, bytes] : before) {
        if (rewritten.contains(name)) continue;
        auto it = after.find(name);
        ASSERT_NE(it, after.end()) << name.toStdString();
        EXPECT_TRUE(it->second == bytes) << name.toStdString() << " was written over";
    }
}

// A profile as the program saved it before a profile's files were named by its whole
// name: named by the part of its name before the first dot ("prof_region.adm" beside
// "prof.ini"). Saved under that part alone, whose files have those names, then renamed:
// its ini names its map lists by their full paths.
bool SaveOldStyleProfile(Desk& d, const QString& profile) {
    const QString bare = QFileInfo(profile).absolutePath() + "/" + QFileInfo(profile).baseName();
    return SaveProfile(d, bare) && QFile::rename(bare, profile);
}

// A caption where the window shows it, as "Вставить" puts one.
void VisibleCaption(MapChild* child, const QString& text) {
    TDocumentInput::CreateTextItem(child, child->GetVisibleSceneRect().center(), text, true);
}

// Every caption of the window taken off as the user does it: a right click on it and
// "Удалить" in its menu.
void RemoveCaptions(MapChild* child) {
    for (QGraphicsItem* item : TDocumentInput::SceneItems(child)) {
        child->ensureVisible(item);
        QApplication::processEvents();
        const QPoint at = child->mapFromScene(item->sceneBoundingRect().center());
        apptest::ContextCommand(child->viewport(), at, QStringLiteral("Удалить"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The names of the files of a folder.
QStringList NamesOf(const std::map<QString, QByteArray>& files) {
    QStringList names;
    for (const auto& [name, bytes] : files) names << name;
    return names;
}

// What a profile's folder is to hold: the files `kept` (another profile's), the profile
// itself and the files it names.
QStringList ProfileFolder(const std::map<QString, QByteArray>& kept, const QString& profile) {
    QStringList names = NamesOf(kept);
    names << QFileInfo(profile).fileName();
    for (const QString& file : WorkspaceFile::NamedFiles(profile)) names << QFileInfo(file).fileName();
    names.removeDuplicates();
    names.sort();
    return names;
}

}  // namespace

// Two profiles of one folder whose names differ after the first dot, or only in their
// suffix: the second, saved with the same window, another caption and another window,
// leaves every byte of the first's files, and each loads back its own. Before, both were
// named by "prof": the second save wrote over the first's map list, pictures and legend,
// and the first then came back with the second's captions.
TEST(ProfileCompanions, EachProfileKeepsItsOwnFiles) {
    const struct {
        const char* name;
        const char* first;
        const char* second;
    } rows[] = {
        {"another part after the first dot", "prof.ini", "prof.v2.ini"},
        {"one more dot", "prof.old.ini", "prof.ini"},
        {"another suffix", "prof.ini", "prof.txt"},
        {"the suffix in capitals", "prof.ini", "prof.INI"},
        {"a bare dot", "prof.ini", "prof."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const QString folder = d.world.dir.filePath("profiles");
        QDir().mkpath(folder);
        const QString first = folder + "/" + row.first, second = folder + "/" + row.second;
        MapChild* region = d.Open(d.rag);
        ASSERT_NE(region, nullptr);
        Caption(region, QStringLiteral("первая"));
        ASSERT_TRUE(SaveProfile(d, first));
        const std::map<QString, QByteArray> firstFiles = FolderBytes(folder);

        Caption(region, QStringLiteral("вторая"));
        ASSERT_NE(d.Open(d.sheet), nullptr);
        ASSERT_TRUE(SaveProfile(d, second));
        ExpectKept(firstFiles, FolderBytes(folder));

        d.Restart();
        ASSERT_TRUE(LoadProfile(d, first));
        EXPECT_EQ(Windows(*d.w), (std::vector<Window>{{Canonical(d.rag), {QStringLiteral("первая")}}}));
        d.Restart();
        ASSERT_TRUE(LoadProfile(d, second));
        EXPECT_EQ(Windows(*d.w), (std::vector<Window>{
                                     {Canonical(d.rag), {QStringLiteral("вторая"), QStringLiteral("первая")}},
                                     {Canonical(d.sheet), {}}}));
    }
}

// Names that still meet: a profile's name running on into the other's files' names
// ("a.ini" with the region "b_c", "a.ini_b" with "c": both "a.ini_b_c.adm"), a profile
// without a suffix in the user folder beside the workspace saved there (by the auto-save
// or at close: "x" with "r", the workspace with "x_r"), and a new profile without a
// suffix beside one saved before ("prof" beside "prof.ini", both "prof_region.adm"). The
// later save takes the next free name for its own files: the earlier one's stay byte for
// byte, and each loads back its own.
TEST(ProfileCompanions, ANameAnotherSaveHoldsIsPassedOver) {
    enum Writer { Profile, OldProfile, AutoSaved, SavedAtClose };
    struct Save {
        Writer writer;
        const char* ini;  // a profile's name; none for the workspace of the user folder
        const char* map;  // the region's name
    };
    const struct {
        const char* name;
        bool userFolder;  // the profiles lie in the user folder, else in a folder of their own
        Save first, second;
        const char* secondList;  // the map list the second save names
    } rows[] = {
        {"a profile's name running on",
         false,
         {Profile, "a.ini", "b_c"},
         {Profile, "a.ini_b", "c"},
         "a.ini_b_c_2.adm"},
        {"the auto-save beside a profile", true, {Profile, "x", "r"}, {AutoSaved, "", "x_r"}, "x_r_2.adm"},
        {"a profile beside the workspace saved at close",
         true,
         {SavedAtClose, "", "x_r"},
         {Profile, "x", "r"},
         "x_r_2.adm"},
        {"a new profile beside one saved before",
         false,
         {OldProfile, "prof.ini", "region"},
         {Profile, "prof", "region"},
         "prof_region_2.adm"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const QString folder =
            row.userFolder ? QDir::cleanPath(d.world.folders.userDir) : d.world.dir.filePath("profiles");
        QDir().mkpath(folder);
        const QString maps = QFileInfo(d.rag).absolutePath();
        auto iniOf = [&](const Save& save) {
            return *save.ini ? folder + "/" + save.ini : d.w->WorkspaceFilePath();
        };
        auto save = [&](const Save& s, const QString& caption) {
            const QString rag = maps + "/" + s.map + ".rag";
            if (!QFileInfo::exists(rag)) fixtures::WriteRegionPassport(apptest::Std(rag), {d.spec});
            MapChild* child = d.Open(rag);
            if (!child) return false;
            Caption(child, caption);
            switch (s.writer) {
                case Profile:
                    return SaveProfile(d, iniOf(s));
                case OldProfile:
                    return SaveOldStyleProfile(d, iniOf(s));
                case AutoSaved:
                    return AutoSave(d);
                case SavedAtClose:
                    return d.w->close() && d.w->WaitWorkspaceSaved() == 1;
            }
            return false;
        };
        ASSERT_TRUE(save(row.first, QStringLiteral("первая")));
        const std::map<QString, QByteArray> firstFiles = FolderBytes(folder);
        d.Restart();
        ASSERT_TRUE(save(row.second, QStringLiteral("вторая")));
        ExpectKept(firstFiles, FolderBytes(folder));
        EXPECT_EQ(QSettings(iniOf(row.second), QSettings::IniFormat)
                      .value("ChildWindow/child0/admin")
                      .toString()
                      .toStdString(),
                  (folder + "/" + row.secondList).toStdString());

        const std::pair<Save, QString> saved[] = {{row.first, QStringLiteral("первая")},
                                                  {row.second, QStringLiteral("вторая")}};
        for (const auto& [s, caption] : saved) {
            d.Restart();
            ASSERT_TRUE(LoadProfile(d, iniOf(s)));
            EXPECT_EQ(Windows(*d.w),
                      (std::vector<Window>{{Canonical(maps + "/" + s.map + ".rag"), {caption}}}));
        }
    }
}

// A profile saved before its files were named by its whole name loads, and saved again
// it writes files of the new names: the old ones stay as they were (nothing deletes them),
// and a further save writes its own files again, under the same names.
TEST(ProfileCompanions, AProfileSavedBeforeLoadsAndIsSavedUnderTheNewNames) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    const QString folder = d.world.dir.filePath("profiles");
    QDir().mkpath(folder);
    const QString profile = folder + "/prof.ini";
    MapChild* region = d.Open(d.rag);
    ASSERT_NE(region, nullptr);
    Caption(region, QStringLiteral("первая"));
    ASSERT_TRUE(SaveOldStyleProfile(d, profile));
    const std::map<QString, QByteArray> old = FolderBytes(folder);
    ASSERT_TRUE(old.count("prof_region.adm") && old.count("prof_region_tmp.lgd"));

    d.Restart();
    ASSERT_TRUE(LoadProfile(d, profile));
    EXPECT_EQ(Windows(*d.w), (std::vector<Window>{{Canonical(d.rag), {QStringLiteral("первая")}}}));

    region = d.w->activeMapChild();
    ASSERT_NE(region, nullptr);
    Caption(region, QStringLiteral("вторая"));
    ASSERT_TRUE(SaveProfile(d, profile));
    const std::map<QString, QByteArray> resaved = FolderBytes(folder);
    ExpectKept(old, resaved, {"prof.ini"});
    EXPECT_EQ(
        QSettings(profile, QSettings::IniFormat).value("ChildWindow/child0/admin").toString().toStdString(),
        (folder + "/prof.ini_region.adm").toStdString());
    ASSERT_TRUE(SaveProfile(d, profile));
    std::vector<std::string> names, again;
    for (const auto& [name, bytes] : resaved) names.push_back(name.toStdString());
    for (const auto& [name, bytes] : FolderBytes(folder)) again.push_back(name.toStdString());
    EXPECT_EQ(again, names) << "saved again, the profile's own files under the same names";

    d.Restart();
    ASSERT_TRUE(LoadProfile(d, profile));
    EXPECT_EQ(
        Windows(*d.w),
        (std::vector<Window>{{Canonical(d.rag), {QStringLiteral("вторая"), QStringLiteral("первая")}}}));
}

// A profile saved ten times over, a caption put on its window before every other save
// and taken off before the next, beside another profile of the same map: after each save
// the folder holds the other profile's files byte for byte, the profile and what it
// names, under the same names every time, and at most the one legend the last save did
// not write; the profile loads with its last caption. Before, a save that dropped the
// legend left it; the next took it for another's file and moved on to "_2", "_3", and the
// folder grew by up to three files a save.
TEST(ProfileCompanions, SavedAgainAndAgainAProfileKeepsItsNamesAndLeavesAtMostOneLegend) {
    RealDialogsDesk d;
    ASSERT_NE(d.w, nullptr);
    const QString folder = d.world.dir.filePath("profiles");
    QDir().mkpath(folder);
    const QString profile = folder + "/prof.ini";
    MapChild* region = d.OpenOwn(d.rag);
    ASSERT_NE(region, nullptr);
    VisibleCaption(region, QStringLiteral("чужая"));
    Typed saved = TypedCommand(d, "saveAct", folder + "/other.ini");
    ASSERT_TRUE(saved.done) << saved.unexpected.join('|').toStdString();
    const std::map<QString, QByteArray> others = FolderBytes(folder);
    RemoveCaptions(region);
    ASSERT_TRUE(TDocumentInput::SceneItems(region).isEmpty());

    const QString own = folder + "/prof.ini_region";
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        MapChild* child = d.w->activeMapChild();
        ASSERT_NE(child, nullptr);
        const bool captioned = i % 2 == 0;
        const QString caption = QStringLiteral("подпись ") + QString::number(i);
        if (captioned)
            VisibleCaption(child, caption);
        else
            RemoveCaptions(child);
        saved = TypedCommand(d, "saveAct", profile);
        ASSERT_TRUE(saved.done) << saved.unexpected.join('|').toStdString();
        EXPECT_EQ(WorkspaceFile::NamedFiles(profile),
                  QStringList({own + ".adm", own + "_tmp.png", own + "_tmp_nav.png"}) +
                      (captioned ? QStringList{own + "_tmp.lgd"} : QStringList()));
        const std::map<QString, QByteArray> now = FolderBytes(folder);
        QStringList expected = ProfileFolder(others, profile);
        if (!captioned) expected << "prof.ini_region_tmp.lgd";
        expected.sort();
        EXPECT_EQ(NamesOf(now), expected);
        ExpectKept(others, now, {});

        const Typed loaded = TypedCommand(d, "loadOptionsAct", profile);
        ASSERT_TRUE(loaded.done) << loaded.unexpected.join('|').toStdString();
        EXPECT_EQ(loaded.unexpected, QStringList());
        EXPECT_EQ(Windows(*d.w), (std::vector<Window>{
                                     {Canonical(d.rag), captioned ? QStringList{caption} : QStringList()}}));
    }
}

// The save of a profile that drops its window's caption (its legend no longer named),
// its writing killed at each point by a second copy that writes the same files, then
// "Загрузить настройки программы...": the old profile byte for byte and its caption back,
// until the write's journal says every step was made; the new one, without the caption,
// from then on; the legend kept in either case, nothing of the write left beside them,
// and the user told when old files were put back.
TEST(ProfileCompanions, ASaveKilledAnywhereLeavesTheOldProfileOrTheNewOneWhole) {
    using Point = TOutputSet::Point;
    RealDialogsDesk d;
    ASSERT_NE(d.w, nullptr);
    const QString folder = d.world.dir.filePath("profiles"), source = d.world.dir.filePath("saved");
    QDir().mkpath(folder);
    QDir().mkpath(source);
    const QString profile = folder + "/prof.ini";
    MapChild* region = d.OpenOwn(d.rag);
    ASSERT_NE(region, nullptr);
    VisibleCaption(region, QStringLiteral("подпись"));
    ASSERT_TRUE(TypedCommand(d, "saveAct", profile).done);
    const std::map<QString, QByteArray> old = FolderBytes(folder);
    RemoveCaptions(region);
    ASSERT_TRUE(TypedCommand(d, "saveAct", profile).done);
    const std::map<QString, QByteArray> fresh = FolderBytes(folder);
    ASSERT_EQ(NamesOf(fresh), NamesOf(old)) << "the legend kept";
    ASSERT_FALSE(WorkspaceFile::NamedFiles(profile).contains(folder + "/prof.ini_region_tmp.lgd"));

    // The second copy's write: the new files, the ini first (the write's journal goes by it).
    QStringList files{profile, source + "/prof.ini"};
    for (const auto& [name, bytes] : fresh) {
        desk::WriteBytes(source + "/" + name, bytes);
        if (name != "prof.ini" && old.at(name) != bytes) files << folder + "/" + name << source + "/" + name;
    }
    ASSERT_GE(files.size(), 4);
    const int renames = int(files.size() / 2);
    auto restore = [&](const std::map<QString, QByteArray>& files) {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder + "/" + name);
        for (const auto& [name, bytes] : files) desk::WriteBytes(folder + "/" + name, bytes);
    };

    const struct Case {
        const char* name;
        Point point;
        int n;
        bool expectNew;
        bool told;  // old files put back
    } cases[] = {
        {"journal written, not synced", Point::JournalWritten, 0, false, false},
        {"journal synced", Point::JournalSynced, 0, false, false},
        {"every old file set aside", Point::OldKept, renames - 1, false, false},
        {"after 1 rename", Point::Rename, 1, false, true},
        {"every new file in place but the ini", Point::Rename, renames - 1, false, true},
        {"every new file in place", Point::Renamed, 0, false, true},
        {"journal marked done", Point::Complete, 0, true, false},
        {"second names going", Point::KeptRemoved, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore(old);
        ASSERT_TRUE(WriteFilesKilledAt(int(c.point), c.n, files));
        const Typed loaded = TypedCommand(d, "loadOptionsAct", profile);
        EXPECT_TRUE(loaded.done);
        ASSERT_EQ(loaded.unexpected.size(), c.told ? 1 : 0) << loaded.unexpected.join('|').toStdString();
        if (c.told)
            EXPECT_TRUE(loaded.unexpected.front().startsWith(
                QStringLiteral("Запись файлов была прервана: прежние файлы восстановлены")));
        const std::map<QString, QByteArray> now = FolderBytes(folder);
        EXPECT_EQ(NamesOf(now), NamesOf(c.expectNew ? fresh : old));
        EXPECT_TRUE(now == (c.expectNew ? fresh : old)) << "byte for byte";
        EXPECT_EQ(Windows(*d.w), (std::vector<Window>{{Canonical(d.rag), c.expectNew
                                                                             ? QStringList()
                                                                             : QStringList{QStringLiteral("подпись")}}}));
    }
}

// The window in front closed as the user closes it: "Окно" → "Закрыть".
bool CloseWindowOf(Desk& d, MapChild* child) {
    const qsizetype before = d.w->mdiArea->subWindowList().size();
    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
        if (sub->widget() == child) d.w->mdiArea->setActiveSubWindow(sub);
    if (d.w->activeMapChild() != child || !apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("closeAct")))
        return false;
    return SpinUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return d.w->mdiArea->subWindowList().size() == before - 1;
        },
        10000);
}

// The map windows of the main window closed from the menu, one after the other.
bool CloseMapWindows(Desk& d) {
    while (MapChild* child = d.w->activeMapChild())
        if (!CloseWindowOf(d, child)) return false;
    return d.w->mdiArea->subWindowList().isEmpty();
}

// The sheet and the region opened in windows of their own, "на листе" on the sheet and
// "подпись" on the region; nulls when one does not open.
std::pair<MapChild*, MapChild*> TwoCaptionedWindows(RealDialogsDesk& d) {
    MapChild* sheet = d.OpenOwn(d.sheet);
    if (sheet) VisibleCaption(sheet, QStringLiteral("на листе"));
    MapChild* region = sheet ? d.OpenOwn(d.rag) : nullptr;
    if (region) VisibleCaption(region, QStringLiteral("подпись"));
    return {sheet, region};
}

// A copy of a profile (`cp prof.ini backup.ini`) made while the profile had a sheet
// window and a region window, each with a caption; then the sheet window closed, and the
// profile saved ten times over while the region's caption goes and comes: the copy,
// loaded in a fresh program, brings back both windows, nothing told: the sheet's with its
// caption, the region's as the original last saved it (the two inis name the same map
// list for it, which the original writes again in place). After every save the folder
// holds what the two inis name and at most the one legend the last save did not write.
// Before, the first save after the copy removed the sheet's list, pictures and the
// region's legend, and the copy brought back the region alone.
TEST(ProfileCompanions, ACopyOfAProfileBringsBackItsWindowsAfterTenSavesOfTheOriginal) {
    RealDialogsDesk d;
    ASSERT_NE(d.w, nullptr);
    const QString folder = d.world.dir.filePath("profiles");
    QDir().mkpath(folder);
    const QString profile = folder + "/prof.ini", backup = folder + "/backup.ini";
    const auto [sheet, region] = TwoCaptionedWindows(d);
    ASSERT_TRUE(sheet && region);
    Typed saved = TypedCommand(d, "saveAct", profile);
    ASSERT_TRUE(saved.done) << saved.unexpected.join('|').toStdString();
    ASSERT_TRUE(QFile::copy(profile, backup));

    ASSERT_TRUE(CloseWindowOf(d, sheet));
    QString last;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        MapChild* child = d.w->activeMapChild();
        ASSERT_NE(child, nullptr);
        RemoveCaptions(child);
        const bool captioned = i % 2 == 1;
        last = captioned ? QStringLiteral("подпись ") + QString::number(i) : QString();
        if (captioned) VisibleCaption(child, last);
        saved = TypedCommand(d, "saveAct", profile);
        ASSERT_TRUE(saved.done) << saved.unexpected.join('|').toStdString();
        QStringList named = WorkspaceFile::NamedFiles(profile) + WorkspaceFile::NamedFiles(backup);
        for (QString& file : named) file = QFileInfo(file).fileName();
        named << "prof.ini" << "backup.ini";
        if (!captioned) named << "prof.ini_region_tmp.lgd";
        named.removeDuplicates();
        named.sort();
        EXPECT_EQ(NamesOf(FolderBytes(folder)).join(' ').toStdString(), named.join(' ').toStdString())
            << "the folder holds what the two inis name, and at most the legend not written";
    }

    const QStringList regionCaptions = last.isEmpty() ? QStringList() : QStringList{last};
    d.RestartReal();
    const Typed copy = TypedCommand(d, "loadOptionsAct", backup);
    ASSERT_TRUE(copy.done);
    EXPECT_EQ(copy.unexpected, QStringList());
    EXPECT_EQ(Windows(*d.w), (std::vector<Window>{{Canonical(d.sheet), {QStringLiteral("на листе")}},
                                                  {Canonical(d.rag), regionCaptions}}));
    d.RestartReal();
    const Typed original = TypedCommand(d, "loadOptionsAct", profile);
    ASSERT_TRUE(original.done);
    EXPECT_EQ(original.unexpected, QStringList());
    EXPECT_EQ(Windows(*d.w), (std::vector<Window>{{Canonical(d.rag), regionCaptions}}));
}

// The workspace of the user folder copied by hand into a profile (`cp
// UnName/UserSaveParam.ini profiles/today.ini`, as profiles were made while the profile
// command wrote only the workspace) with two windows and a caption on each; one window
// closed and the other's caption removed, the auto-save runs: every file the copy names
// is still there, and "Загрузить настройки программы..." of the copy in a fresh program
// brings back both windows, the closed one with its caption, nothing told. Before, the
// auto-save removed the closed window's list and pictures and the legends, and the copy
// brought back one window of two.
TEST(ProfileCompanions, ACopyOfTheWorkspaceBringsBackItsWindowsAfterTheAutoSave) {
    RealDialogsDesk d;
    ASSERT_NE(d.w, nullptr);
    const QString folder = d.world.dir.filePath("profiles");
    QDir().mkpath(folder);
    const QString today = folder + "/today.ini";
    const auto [sheet, region] = TwoCaptionedWindows(d);
    ASSERT_TRUE(sheet && region);
    ASSERT_TRUE(AutoSave(d));
    ASSERT_TRUE(QFile::copy(d.w->WorkspaceFilePath(), today));
    const QStringList named = WorkspaceFile::NamedFiles(today);
    ASSERT_EQ(named.size(), 8) << named.join('|').toStdString();

    ASSERT_TRUE(CloseWindowOf(d, sheet));
    RemoveCaptions(region);
    ASSERT_TRUE(AutoSave(d));
    for (const QString& file : named) EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    d.RestartReal();
    ASSERT_TRUE(CloseMapWindows(d));
    const Typed loaded = TypedCommand(d, "loadOptionsAct", today);
    ASSERT_TRUE(loaded.done);
    EXPECT_EQ(loaded.unexpected, QStringList());
    EXPECT_EQ(Windows(*d.w), (std::vector<Window>{{Canonical(d.sheet), {QStringLiteral("на листе")}},
                                                  {Canonical(d.rag), {}}}));
}

// What the user may put at the name of a profile's saved picture, and the save after it:
// the picture opened in a window of its own ("Открыть снимок (растровую карту)..."), a
// symbolic link to a file of his in the same folder, a link into another folder. The
// save passes over it as over another's file: it is written (nothing told), the thing
// at the name is as it was (the shown picture's inode and bytes, the link and the bytes
// of the file it leads to), and the profile loads back its region. Before, the save
// replaced the shown picture, wrote into the file the link led to, and a link into
// another folder stopped every save with "Файл набора лежит не в одной папке...".
TEST(ProfileCompanions, ASavePassesOverAPictureAWindowShowsAndALinkAtItsName) {
    enum What { Shown, LinkHere, LinkElsewhere };
    const struct {
        const char* name;
        What what;
    } rows[] = {
        {"the picture shown in a window", Shown},
        {"a link to a file of the folder", LinkHere},
        {"a link into another folder", LinkElsewhere},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RealDialogsDesk d;
        ASSERT_NE(d.w, nullptr);
        const QString folder = d.world.dir.filePath("profiles"), other = d.world.dir.filePath("other");
        QDir().mkpath(folder);
        QDir().mkpath(other);
        const QString profile = folder + "/prof.ini", picture = folder + "/prof.ini_region_tmp.png";
        MapChild* region = d.OpenOwn(d.rag);
        ASSERT_NE(region, nullptr);
        ASSERT_TRUE(TypedCommand(d, "saveAct", profile).done);
        ASSERT_TRUE(QFileInfo(picture).isFile());

        const QString target = (row.what == LinkElsewhere ? other : folder) + "/mine.png";
        switch (row.what) {
            case Shown: {
                typednames::TypedFileNames answers({typednames::TypeName(picture)});
                ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("OpenImageAct")));
                ASSERT_TRUE(SpinUntil([&] { return d.w->mdiArea->subWindowList().size() == 2; }, 20000));
                ASSERT_TRUE(answers.Done());
                break;
            }
            case LinkHere:
            case LinkElsewhere:
                desk::WriteBytes(target, "his own bytes");
                ASSERT_TRUE(QFile::remove(picture));
                ASSERT_TRUE(QFile::link(target, picture));
                break;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(picture).constData(), &before), 0);
        const QByteArray bytes = desk::ReadBytes(picture);

        const Typed saved = TypedCommand(d, "saveAct", profile);
        EXPECT_TRUE(saved.done);
        EXPECT_EQ(saved.unexpected, QStringList());
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(picture).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(desk::ReadBytes(picture), bytes);
        if (row.what != Shown) EXPECT_EQ(desk::ReadBytes(target), QByteArray("his own bytes"));
        EXPECT_FALSE(WorkspaceFile::NamedFiles(profile).contains(picture));

        d.RestartReal();
        const Typed loaded = TypedCommand(d, "loadOptionsAct", profile);
        ASSERT_TRUE(loaded.done);
        EXPECT_EQ(loaded.unexpected, QStringList());
        const std::vector<Window> windows = Windows(*d.w);
        ASSERT_FALSE(windows.empty());
        EXPECT_EQ(windows.front(), (Window{Canonical(d.rag), {}}));
    }
}

// The main window closed and started again over the same folders, the workspace of the
// user folder restored as the program restores it as it starts.
bool RestartRestored(Desk& d) {
    d.ReleaseMapWindows();
    d.w->mdiArea->closeAllSubWindows();
    d.w.reset();
    d.StartRestored();
    return d.w != nullptr;
}

// How a file lies at its name: its inode and bytes.
struct Lying {
    ino_t inode = 0;
    QByteArray bytes;
    bool operator==(const Lying& o) const { return inode == o.inode && bytes == o.bytes; }
};

Lying LyingAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_ino, desk::ReadBytes(path)};
}

// The workspace's saved picture of the region, shown in a window of its own ("Открыть
// снимок (растровую карту)...") and then moved away (`mv region_tmp.png kept.png`) or
// deleted: the auto-save after it passes over the name the window holds, as over a file a
// window shows, and is written with nothing told; nothing is written at that name, and the
// moved file keeps its inode and bytes. "Выход" saves too, told nothing, and the next
// start brings back both windows (the picture put back at its name by the user) or the
// region's (the picture gone). Before, every auto-save and the save at "Выход" failed,
// told "Файл открыт как растр", and the next start brought back the region alone.
TEST(ProfileCompanions, ASaveMovesOnFromTheNameOfAShownPictureMovedAwayOrDeleted) {
    enum What { Moved, Deleted };
    const struct {
        const char* name;
        What what;
        int windows;  // brought back at the next start
    } rows[] = {
        {"moved away, and put back before the next start", Moved, 2},
        {"deleted", Deleted, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const QString folder = QDir::cleanPath(d.world.folders.userDir);
        const QString picture = folder + "/region_tmp.png", kept = folder + "/kept.png";
        ASSERT_NE(d.Open(d.rag), nullptr);
        ASSERT_TRUE(AutoSave(d));
        ASSERT_TRUE(QFileInfo(picture).isFile());
        {
            typednames::TypedFileNames answers({typednames::TypeName(picture)});
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("OpenImageAct")));
            ASSERT_TRUE(SpinUntil([&] { return d.w->mdiArea->subWindowList().size() == 2; }, 20000));
            ASSERT_TRUE(answers.Done());
        }
        // What was told by then (the picture has no binding file).
        const QStringList earlier = d.Boxes();
        const Lying shown = LyingAt(picture);
        if (row.what == Moved)
            ASSERT_TRUE(QFile::rename(picture, kept));
        else
            ASSERT_TRUE(QFile::remove(picture));

        EXPECT_TRUE(AutoSave(d));
        EXPECT_EQ(d.Boxes(), earlier);
        EXPECT_FALSE(QFileInfo::exists(picture)) << "nothing written at the name the window holds";
        if (row.what == Moved) EXPECT_TRUE(LyingAt(kept) == shown);
        EXPECT_EQ(d.Exit(), earlier);
        EXPECT_FALSE(QFileInfo::exists(picture));
        if (row.what == Moved) {
            EXPECT_TRUE(LyingAt(kept) == shown);
            ASSERT_TRUE(QFile::rename(kept, picture));
        }

        d.StartRestored();
        ASSERT_NE(d.w, nullptr);
        const std::vector<Window> windows = Windows(*d.w);
        EXPECT_EQ(windows.size(), size_t(row.windows)) << d.Boxes().join('|').toStdString();
        if (windows.empty()) continue;
        EXPECT_EQ(windows.front(), (Window{Canonical(d.rag), {}}));
        if (row.what == Moved) EXPECT_EQ(windows.back().file, Canonical(picture));
    }
}

// What the user put at a name a save of an ini gave a file of its own, and the next save
// of that ini, by each writer of its files ("Сохранить настройки программы..." with the
// name typed into Qt's file dialog, the auto-save, "Выход"): his legend where the last
// save wrote none (a caption put on the window since), his own file in place of the
// save's picture, overview or map list, a file of his that an entry added to the ini's
// record by hand names, bare or with what a save wrote into another file. The save
// passes over it as over another's file: his file keeps its inode and bytes, nothing
// told, and the ini loaded in a fresh program brings back every window, the caption
// with it. Before, the save wrote over his file.
TEST(ProfileCompanions, AUsersFileAtANameOfTheIniIsNotWrittenOver) {
    enum Writer { Profile, AutoSaved, AtExit };
    enum What { Legend, Picture, Overview, List, HandEntry, CopiedEntry };
    const struct Row {
        const char* name;
        Writer writer;
        What what;
        const char* file;  // his file, after the ini's prefix
    } rows[] = {
        {"his legend beside a profile's pictures", Profile, Legend, "region_tmp.lgd"},
        {"his picture in place of a profile's", Profile, Picture, "region_tmp.png"},
        {"his overview in place of the workspace's, auto-saved", AutoSaved, Overview, "region_tmp_nav.png"},
        {"his map list in place of the workspace's, saved at the end", AtExit, List, "region.adm"},
        {"his legend beside the workspace's pictures, saved at the end", AtExit, Legend, "region_tmp.lgd"},
        {"his map list named by a hand-edited entry of a profile", Profile, HandEntry, "N3701.adm"},
        {"his map list named with what a save wrote elsewhere, auto-saved", AutoSaved, CopiedEntry,
         "N3701.adm"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RealDialogsDesk d;
        ASSERT_NE(d.w, nullptr);
        const bool profileRow = row.writer == Profile;
        const QString folder =
            profileRow ? d.world.dir.filePath("profiles") : QDir::cleanPath(d.world.folders.userDir);
        QDir().mkpath(folder);
        const QString ini = profileRow ? folder + "/prof.ini" : d.w->WorkspaceFilePath();
        const QString his = folder + "/" + (profileRow ? "prof.ini_" : "") + row.file;
        const bool sheetToo = row.what == HandEntry || row.what == CopiedEntry;
        // A save by the row's writer; a save at the end starts the program again, restored.
        auto save = [&] {
            switch (row.writer) {
                case Profile: {
                    const Typed saved = TypedCommand(d, "saveAct", ini);
                    return saved.done && saved.unexpected.isEmpty();
                }
                case AutoSaved: {
                    // A box the save shows is kept and closed.
                    typednames::TypedFileNames boxes({});
                    return AutoSave(d) && boxes.unexpected.isEmpty();
                }
                case AtExit:
                    if (!apptest::ExitFromMenu(*d.w)) return false;
                    d.ReleaseMapWindows();
                    d.w.reset();
                    d.StartRestored();
                    return d.w != nullptr && d.Boxes().isEmpty();
            }
            return false;
        };
        ASSERT_NE(d.OpenOwn(d.rag), nullptr);
        ASSERT_TRUE(save());

        // What the user does between two saves.
        QFile::remove(his);
        desk::WriteBytes(his, "his own file, twenty-nine b.\n");
        if (sheetToo) {
            QSettings record(ini, QSettings::IniFormat);
            const int k = record.value("SavedFiles/count").toInt();
            ASSERT_GT(k, 0);
            record.setValue("SavedFiles/count", k + 1);
            record.setValue(QStringLiteral("SavedFiles/%1").arg(k), his);
            if (row.what == CopiedEntry) {
                record.setValue(QStringLiteral("SavedFiles/size/%1").arg(k),
                                record.value("SavedFiles/size/0"));
                record.setValue(QStringLiteral("SavedFiles/sha256/%1").arg(k),
                                record.value("SavedFiles/sha256/0"));
            }
        }
        const Lying before = LyingAt(his);
        MapChild* region = d.w->activeMapChild();
        ASSERT_NE(region, nullptr);
        VisibleCaption(region, QStringLiteral("подпись"));
        if (sheetToo) ASSERT_NE(d.OpenOwn(d.sheet), nullptr);
        ASSERT_TRUE(save());
        EXPECT_TRUE(LyingAt(his) == before) << "his file, inode and bytes";
        EXPECT_FALSE(WorkspaceFile::NamedFiles(ini).contains(his));

        std::vector<Window> expected{{Canonical(d.rag), {QStringLiteral("подпись")}}};
        if (sheetToo) expected.push_back({Canonical(d.sheet), {}});
        if (profileRow) {
            d.RestartReal();
            const Typed loaded = TypedCommand(d, "loadOptionsAct", ini);
            ASSERT_TRUE(loaded.done);
            EXPECT_EQ(loaded.unexpected, QStringList());
        } else if (row.writer == AutoSaved) {
            ASSERT_TRUE(RestartRestored(d));
            EXPECT_EQ(d.Boxes(), QStringList());
        }
        EXPECT_EQ(Windows(*d.w), expected);
        EXPECT_TRUE(LyingAt(his) == before);
    }
}

}  // namespace test_profilecompanions_cases

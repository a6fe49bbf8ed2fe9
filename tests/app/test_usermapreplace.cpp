// A new user map made over a set the user already has, by "Создать пользовательскую
// карту..." and by "Поиск площадок": a disk that fills up after any number of bytes
// leaves the old set byte for byte with nothing beside it and a box that names the file
// and the reason; with room on the disk the new set takes the old one's place and is
// what opens again.
// A replacement that cannot be put in place (a file of the old set that may not be
// replaced) leaves the old set whole; what a copy of the program killed in the middle of
// a write left beside the set is offered by no dialog and goes with the next write.
// "Поиск площадок" over a set another window shows says so before asking to replace it.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "desk.h"
#include "filedialoganswers.h"
#include "fixtures/filesizelimit.h"
#include "menuclicks.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/replacedfile.h"
#include "model/tmap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "support/secondcopy.h"
#include "tactical/tcreatusermap.h"
#include "terrain/paramsearcharea.h"
#include "terrain/tppoisk_set.h"

namespace test_usermapreplace_cases {

namespace {

using desk::Desk;

using desk::FolderBytes;

// Answers the boxes as the desk's script does, and keeps the files of a folder as they
// were while each box was shown: what the user could find there before pressing "OK".
class FolderWatch : public TScriptedPrompter {
public:
    explicit FolderWatch(QString folder) : folder_(std::move(folder)) {}
    void Message(Icon icon, const QString& title, const QString& text) override {
        whileShown.push_back(FolderBytes(folder_));
        TScriptedPrompter::Message(icon, title, text);
    }
    std::vector<std::map<QString, QByteArray>> whileShown;

private:
    QString folder_;
};

// The desk's boxes, the main window's and its map window's, answered by a FolderWatch
// over `folder`.
FolderWatch* WatchFolder(Desk& d, const QString& folder) {
    auto watch = std::make_unique<FolderWatch>(folder);
    FolderWatch* raw = watch.get();
    d.w->SetPrompter(std::move(watch));
    d.said = raw;
    if (MapChild* child = d.Child()) child->prompter = raw;
    return raw;
}

// Whether the folder held `files` and nothing else whenever a box was shown.
bool UnchangedWhileShown(const FolderWatch& watch, const std::map<QString, QByteArray>& files) {
    for (const auto& seen : watch.whileShown)
        if (seen != files) return false;
    return !watch.whileShown.empty();
}

// A disk that fills up after `budget` bytes while it lives, played through one of two
// seams: the program's write limit, which counts the bytes of all its writes, or the
// system's file size limit, which refuses the bytes of any file grown beyond it.
class FullDisk {
public:
    FullDisk(bool fileSize, long long budget) {
        if (fileSize)
            size_.emplace(budget);
        else
            SetFileWriteLimitForTest(FailAfterBytes(budget));
    }
    ~FullDisk() {
        if (!size_) SetFileWriteLimitForTest({});
    }
    // What the system says of the refused write.
    static QString Reason(bool fileSize) { return SystemErrorText(fileSize ? EFBIG : ENOSPC); }

private:
    std::optional<fixtures::FileSizeLimit> size_;
};

// The seams a full disk is played through, with the budgets up to which the new set
// cannot be written whole.
struct Seam {
    const char* name;
    bool fileSize;
};
const Seam kSeams[] = {{"the system's file size limit", true}, {"the program's write limit", false}};

// What a new set needs of the disk, learnt from one made in a folder of its own by
// `make`: the bytes its writes put down, and its largest file.
struct Needs {
    long long written = 0, largest = 0;
    long long Budgets(const Seam& seam) const { return seam.fileSize ? largest : written; }
};
Needs NeedsOf(const QString& folder, const std::function<bool()>& make) {
    Needs needs;
    SetFileWriteLimitForTest([&needs](long long n) {
        needs.written += n;
        return n;
    });
    const bool made = make();
    SetFileWriteLimitForTest({});
    EXPECT_TRUE(made);
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        needs.largest = std::max(needs.largest, f.size());
    return needs;
}

// The live objects of a map, or those of one classifier code.
int LiveObjects(TObj* map, const char* code = nullptr) {
    int n = 0;
    auto* m = dynamic_cast<TMap*>(map);
    for (int i = 0; m && i < m->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(m->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && (!code || o->Code == code))
                    ++n;
    return n;
}

// An old user map set in the desk's map folder, every file of it unlike the new set's:
// the sample sheet's objects, at another scale; its passport's path.
QString WriteOldSet(const Desk& d, const std::string& base, const std::string& suffix, bool upperCase) {
    fixtures::F20SSheetSpec old = fixtures::SampleSheet(apptest::Std(QFileInfo(d.rag).path()), base, 0, 0);
    old.Scale = 50000;
    old.Title = "Old situation";
    old.Suffix = suffix;
    old.UpperCaseExtension = upperCase;
    return QString::fromStdString(fixtures::WriteF20SSheet(old).Passport);
}

// Runs `command` on a disk full after every budget below what the new set needs, through
// each seam, then `check` with the reason the box must give; `check` puts the file the
// box named into its second argument. Through the program's write limit every file of
// the set fails in turn; the system's file size limit refuses those that grow beyond it.
void OnEveryFullDisk(const Needs& needs, const std::function<void()>& command,
                     const std::function<void(const QString& reason, QString* named)>& check) {
    for (const Seam& seam : kSeams) {
        SCOPED_TRACE(seam.name);
        QStringList named;
        for (long long budget = 0; budget < needs.Budgets(seam); ++budget) {
            SCOPED_TRACE(budget);
            {
                FullDisk full(seam.fileSize, budget);
                command();
            }
            QString file;
            check(FullDisk::Reason(seam.fileSize), &file);
            // One budget's failure tells it all.
            if (::testing::Test::HasFailure()) return;
            if (!named.contains(file)) named << file;
        }
        if (!seam.fileSize) EXPECT_EQ(named.size(), 4) << named.join('|').toStdString();
        EXPECT_FALSE(named.isEmpty());
    }
}

// The failure box among the boxes shown: it names one file of `set` and the reason.
// The file named, or empty.
QString NamedFile(const QStringList& boxes, const QStringList& set, const QString& reason) {
    for (const QString& box : boxes)
        for (const QString& file : set)
            if (box == WriteFailureText(file, reason)) return file;
    return QString();
}

}  // namespace

// "Создать пользовательскую карту..." over the region open in the window, named as a set
// that is there and shown as the window's user map: the set of the chosen name, a
// longer name whose set the user agrees to replace, and a set copied from Windows whose
// extensions are in upper case. Typed as Ctrl+N, for every number of bytes the disk
// takes before it is full, up to all the new set needs, the old set stays byte for byte,
// no file is left beside it, the window keeps the old map and the box says which file
// and why. Then, from the "Файл" menu, the set is made: the window shows the new map,
// which is also what opens again.
TEST(UserMapReplace, CreateUserMapOverAnOldSet) {
    const struct {
        const char* name;
        bool upperCase;
        const char* chosen;  // what the save dialog gives
        bool asked;          // whether replacing is asked first
    } rows[] = {
        {"the set's own name", false, "situation.ppc", false},
        {"a longer name of that set, replacing agreed", false, "situation.map.ppc", true},
        {"a set copied from Windows", true, "situation.PPC", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.rag);
        ASSERT_NE(child, nullptr);
        const QString folder = QFileInfo(d.rag).path();
        const QString old = WriteOldSet(d, "situation", "pc", row.upperCase);
        {
            apptest::FileDialogAnswers answers({old});
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
        }
        TObj* shown = child->adminMaps->GetUserMap();
        ASSERT_NE(shown, nullptr) << d.Boxes().join('|').toStdString();
        const int oldObjects = LiveObjects(shown);
        ASSERT_GT(oldObjects, 1);
        const QString stem = old.left(old.size() - 3);
        const QString suffix = old.right(2);
        QStringList set;
        for (const char* letter : {"p", "s", "m", "h"})
            set << stem + (row.upperCase ? QString(letter).toUpper() : QString(letter)) + suffix;
        const auto before = FolderBytes(folder);
        FolderWatch* watch = WatchFolder(d, folder);

        // What the new set needs, made from the same region elsewhere.
        fixtures::ScratchDir probe("usermapreplace");
        const Needs needs = NeedsOf(QString::fromStdString(probe.Path()), [&] {
            QString name = QString::fromStdString(probe.Path() + "/probe.ppc");
            return TCreatUserMap().CreateFiles(d.rag, name, 5, 1, 3);
        });

        const QString chosen = folder + QLatin1Char('/') + QString::fromUtf8(row.chosen);
        OnEveryFullDisk(
            needs,
            [&] {
                d.said->shown.clear();
                d.said->names.push_back(chosen);
                if (row.asked) d.said->answers.push_back(true);
                d.Shortcut(Qt::Key_N);
            },
            [&](const QString& reason, QString* named) {
                ASSERT_TRUE(FolderBytes(folder) == before) << "the old set byte for byte, nothing beside it";
                ASSERT_TRUE(UnchangedWhileShown(*watch, before)) << "nor while the box is open";
                watch->whileShown.clear();
                *named = NamedFile(d.Boxes(), set, reason);
                ASSERT_FALSE(named->isEmpty()) << d.Boxes().join('|').toStdString();
                ASSERT_EQ(child->adminMaps->GetUserMap(), shown);
            });
        if (::testing::Test::HasFailure()) return;

        // With room on the disk, from the "Файл" menu.
        d.said->shown.clear();
        d.said->names.push_back(chosen);
        if (row.asked) d.said->answers.push_back(true);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
        EXPECT_TRUE(d.said->Texts(TUserPrompter::Icon::Warning).isEmpty()) << d.Boxes().join('|').toStdString();
        const auto after = FolderBytes(folder);
        QStringList names, namesBefore;
        for (const auto& [name, bytes] : after) names << name;
        for (const auto& [name, bytes] : before) namesBefore << name;
        EXPECT_EQ(names, namesBefore) << "the set's own names, no second set beside";
        for (const QString& file : set)
            EXPECT_NE(after.at(QFileInfo(file).fileName()), before.at(QFileInfo(file).fileName())) << file.toStdString();
        TObj* made = child->adminMaps->GetUserMap();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(LiveObjects(made), 1) << "the frame alone, in place of the old map";

        // Opened again, it is the new set.
        d.said->shown.clear();
        {
            apptest::FileDialogAnswers answers({old});
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
        }
        TObj* reopened = child->adminMaps->GetUserMap();
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
        EXPECT_EQ(LiveObjects(reopened), 1);
        EXPECT_EQ(LiveObjects(reopened, "14000000"), 1);
    }
}

// A user map u2.ppc with the sample sheet's objects, shown nowhere; "Создать
// пользовательскую карту..." in a window of the region, named in other letters ("U2.PPC",
// "U2.ppc"). One question names every file of the set as it lies on disk: "Нет" leaves
// the set byte for byte and no map in the window; "Да" replaces the set under its own
// names, with no second set beside, and the window shows the new map, which is also what
// opens again.
TEST(UserMapReplace, AnOldSetByAnotherSpellingOfItsNameIsAskedAbout) {
    for (const char* typed : {"U2.PPC", "U2.ppc"}) {
        SCOPED_TRACE(typed);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.rag);
        ASSERT_NE(child, nullptr);
        const QString folder = QFileInfo(d.rag).path();
        const QString old = WriteOldSet(d, "u2", "pc", false);
        QStringList set;
        for (const char* letter : {"p", "s", "m", "h"}) set << folder + QStringLiteral("/u2.") + QString::fromLatin1(letter) + QStringLiteral("pc");
        ASSERT_EQ(old, set[0]);
        const auto before = FolderBytes(folder);
        const QString chosen = folder + QLatin1Char('/') + QString::fromLatin1(typed);

        for (const bool agree : {false, true}) {
            SCOPED_TRACE(agree ? "yes" : "no");
            d.said->shown.clear();
            d.said->names.push_back(chosen);
            d.said->answers.push_back(agree);
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
            int questions = 0;
            for (const auto& box : d.said->shown) {
                if (box.title != QStringLiteral("Подтвердите")) continue;
                ++questions;
                for (const QString& file : set) EXPECT_TRUE(box.text.contains(file)) << box.text.toStdString();
            }
            EXPECT_EQ(questions, 1) << d.Boxes().join('|').toStdString();
            if (!agree) {
                EXPECT_TRUE(FolderBytes(folder) == before) << "the old set byte for byte";
                EXPECT_EQ(child->adminMaps->GetUserMap(), nullptr);
            }
        }
        const auto after = FolderBytes(folder);
        QStringList names, namesBefore;
        for (const auto& [name, bytes] : after) names << name;
        for (const auto& [name, bytes] : before) namesBefore << name;
        EXPECT_EQ(names, namesBefore) << "the set's own names, no second set beside";
        for (const QString& file : set)
            EXPECT_NE(after.at(QFileInfo(file).fileName()), before.at(QFileInfo(file).fileName())) << file.toStdString();
        TObj* made = child->adminMaps->GetUserMap();
        ASSERT_NE(made, nullptr) << d.Boxes().join('|').toStdString();
        EXPECT_EQ(LiveObjects(made), 1);

        d.said->shown.clear();
        {
            apptest::FileDialogAnswers answers({old});
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
        }
        TObj* reopened = child->adminMaps->GetUserMap();
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(LiveObjects(reopened), 1);
    }
}

// "Создать пользовательскую карту..." named in other letters than the set's files have,
// over a set that may not be replaced: a user map u2.ppc another window of the region
// shows. The refusal names the set's passport as it lies on disk, as the question before
// a replacement names it, and nothing changes. Before, it named "U2.PPC", a file that
// does not exist.
TEST(UserMapReplace, ARefusalNamesTheSetAsItLiesOnDisk) {
    const struct {
        const char* name;
        const char* typed;
        int code;
        const char* named;  // in the folder of the region
    } rows[] = {
        {"another window's user map, in capitals", "U2.PPC", kErrMapHeldElsewhere, "u2.ppc"},
        {"another window's user map, its stem in capitals", "U2.ppc", kErrMapHeldElsewhere, "u2.ppc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const QString folder = QFileInfo(d.rag).path();
        const QString old = WriteOldSet(d, "u2", "pc", false);
        MapChild* here = d.Open(d.rag);
        MapChild* there = d.Open(d.rag);
        ASSERT_TRUE(here && there && d.Child() == there);
        {
            apptest::FileDialogAnswers answers({old});
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
        }
        ASSERT_NE(there->adminMaps->GetUserMap(), nullptr) << d.Boxes().join('|').toStdString();
        for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
            if (sub->widget() == here) d.w->mdiArea->setActiveSubWindow(sub);
        ASSERT_EQ(d.Child(), here);
        const auto before = FolderBytes(folder);

        d.said->shown.clear();
        d.said->names.push_back(folder + QLatin1Char('/') + QString::fromLatin1(row.typed));
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
        EXPECT_EQ(d.said->Texts(TUserPrompter::Icon::Warning),
                  QStringList{"Не выполнено\n" + GetErrorText(row.code) + "\n" + folder + "/" + row.named})
            << d.Boxes().join('|').toStdString();
        EXPECT_TRUE(FolderBytes(folder) == before) << "nothing written";
        EXPECT_EQ(here->adminMaps->GetUserMap(), nullptr);
    }
}

// "Поиск площадок" over the sheet open in the window, beside which a user data set of
// the sheet's name is there: the user agrees to replace it, and the disk fills up after
// any number of bytes up to all the new set needs. The old set stays byte for byte with
// nothing beside it, the box names the file and the reason before "Не создана
// пользовательская карта", and the task ends. With room on the disk the sites are built
// in the new set's map, and the set opened again is the new one.
TEST(UserMapReplace, SiteSearchOverAnOldSet) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    const QString folder = QFileInfo(d.sheet).path();
    const QString old = WriteOldSet(d, "N3701", "vc", false);
    const QString stem = old.left(old.size() - 3);
    QStringList set;
    for (const char* letter : {"p", "s", "m", "h"}) set << stem + QLatin1String(letter) + QStringLiteral("vc");
    const auto before = FolderBytes(folder);
    FolderWatch* watch = WatchFolder(d, folder);
    QAction* search = d.Act("searchSitesAct");
    ASSERT_NE(search, nullptr);
    // The rectangle dragged over a part of what the window shows.
    const QPointF from = child->mapToScene(QPoint(100, 100));
    const QPointF to = child->mapToScene(QPoint(500, 400));

    fixtures::ScratchDir probe("sitesearchreplace");
    const Needs needs = NeedsOf(QString::fromStdString(probe.Path()), [&] {
        return TCreatUserMap().CreateEmptyFiles(QString::fromStdString(probe.Path() + "/probe.pvc"),
                                                child->adminMaps->GetMainMap(), false);
    });

    OnEveryFullDisk(
        needs,
        [&] {
            d.said->shown.clear();
            d.said->answers = {true, true};  // without relief; the set replaced
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, search));
            d.Drag(from, to);
        },
        [&](const QString& reason, QString* named) {
            ASSERT_TRUE(FolderBytes(folder) == before) << "the old set byte for byte, nothing beside it";
            ASSERT_TRUE(UnchangedWhileShown(*watch, before)) << "nor while the boxes are open";
            watch->whileShown.clear();
            const QStringList boxes = d.Boxes();
            ASSERT_GE(boxes.size(), 2) << boxes.join('|').toStdString();
            EXPECT_EQ(boxes.last(), QString::fromUtf8("Не создана пользовательская карта"));
            *named = NamedFile(boxes, set, reason);
            ASSERT_FALSE(named->isEmpty()) << boxes.join('|').toStdString();
            ASSERT_FALSE(search->isChecked()) << "the task ends";
            ASSERT_EQ(child->adminMaps->GetVirtualMap(), nullptr);
        });
    if (::testing::Test::HasFailure()) return;

    // With room on the disk: the sites the dialog proposes (200 m), without relief.
    Tppoisk_set::DialogRunner() = [](ParamSearchArea* dialog) {
        dialog->pushButton_2->click();
        return dialog->result();
    };
    d.said->shown.clear();
    d.said->answers = {true, true};
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, search));
    d.Drag(from, to);
    Tppoisk_set::DialogRunner() = nullptr;
    EXPECT_TRUE(d.Boxes().contains(QString::fromUtf8("Площадки построены"))) << d.Boxes().join('|').toStdString();
    auto* sites = dynamic_cast<TMap*>(child->adminMaps->GetVirtualMap());
    ASSERT_NE(sites, nullptr);
    EXPECT_EQ(QString::fromStdString(sites->GetFileName()), old);
    for (const QString& file : set)
        EXPECT_NE(FolderBytes(folder).at(QFileInfo(file).fileName()), before.at(QFileInfo(file).fileName()))
            << file.toStdString();

    // The window closed (its sites not kept), the sheet opened again and the set with it:
    // it holds the frame alone, the sites lived in memory only.
    d.w->mdiArea->closeAllSubWindows();
    ASSERT_TRUE(apptest::SpinUntil([&] { return d.w->mdiArea->subWindowList().isEmpty(); }, 10000));
    MapChild* again = d.Open(d.sheet);
    ASSERT_NE(again, nullptr);
    d.said->shown.clear();
    {
        apptest::FileDialogAnswers answers({old});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
    }
    // A user data map is shown as the window's memory-only map.
    TObj* reopened = again->adminMaps->GetVirtualMap();
    ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(LiveObjects(reopened), 1);
    EXPECT_EQ(LiveObjects(reopened, "14000000"), 1);
}

// "Создать пользовательскую карту..." over the user map the window shows, a file of whose
// set may not be replaced (immutable): the box names that file and the system's reason,
// the old set stays whole, byte for byte, nothing is left beside it, and the window keeps
// the old map.
TEST(UserMapReplace, AReplacementThatCannotBePutInPlaceLeavesTheOldSetWhole) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.rag);
    ASSERT_NE(child, nullptr);
    const QString folder = QFileInfo(d.rag).path();
    const QString old = WriteOldSet(d, "situation", "pc", false);
    {
        apptest::FileDialogAnswers answers({old});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
    }
    TObj* shown = child->adminMaps->GetUserMap();
    ASSERT_NE(shown, nullptr) << d.Boxes().join('|').toStdString();
    const QString metric = folder + QStringLiteral("/situation.mpc");
    const std::string quoted = "'" + apptest::Std(metric) + "'";
    if (std::system(("chattr +i " + quoted + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no immutable files here";
    const auto before = FolderBytes(folder);
    d.said->shown.clear();
    d.said->names.push_back(old);
    d.Shortcut(Qt::Key_N);
    std::system(("chattr -i " + quoted).c_str());
    EXPECT_TRUE(d.Boxes().contains(WriteFailureText(metric, SystemErrorText(EPERM)))) << d.Boxes().join('|').toStdString();
    EXPECT_TRUE(FolderBytes(folder) == before) << "the old set byte for byte, nothing beside it";
    EXPECT_EQ(child->adminMaps->GetUserMap(), shown);
}

// A copy of the program killed while it wrote a user map set over the old one leaves its
// temporaries beside the set: hidden, and matched by no filter of the program's file
// dialogs ("Открыть карту...", the user maps'); the next "Создать пользовательскую
// карту..." over the set removes them and puts the new set in place.
TEST(UserMapReplace, WhatAKilledCopyLeftBesideASetGoesWithItsNextWrite) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.rag);
    ASSERT_NE(child, nullptr);
    const QString folder = QFileInfo(d.rag).path();
    const QString old = WriteOldSet(d, "situation", "pc", false);
    const auto before = FolderBytes(folder);
    {
        SecondCopy other;
        ASSERT_TRUE(other.Started());
        ASSERT_EQ(other.Send(QStringLiteral("write-and-hang ") + old), QStringLiteral("writing"));
        other.Kill();
    }
    QStringList left;
    for (const auto& [name, bytes] : FolderBytes(folder))
        if (!before.count(name)) left << name;
    ASSERT_EQ(left.size(), 4) << left.join(' ').toStdString();
    for (const QString& name : left) {
        EXPECT_TRUE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
        for (const char* filter : {"*.p**", "*.P**", "*.rag", "*.RAG", "*.ppc", "*.PPC", "*.pvc", "*.PVC", "*.s**"})
            EXPECT_FALSE(QDir::match(QString::fromLatin1(filter), name)) << name.toStdString() << " " << filter;
    }

    d.said->shown.clear();
    d.said->names.push_back(old);
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
    EXPECT_TRUE(d.said->Texts(TUserPrompter::Icon::Warning).isEmpty()) << d.Boxes().join('|').toStdString();
    const auto after = FolderBytes(folder);
    QStringList names, namesBefore;
    for (const auto& [name, bytes] : after) names << name;
    for (const auto& [name, bytes] : before) namesBefore << name;
    EXPECT_EQ(names, namesBefore) << "the set alone, nothing left beside it";
    ASSERT_NE(child->adminMaps->GetUserMap(), nullptr);
    EXPECT_EQ(LiveObjects(child->adminMaps->GetUserMap()), 1);
}

// "Поиск площадок" in a window of the sheet while another window of the sheet shows the
// user data set the search would make beside it: refused with the reason and the set's
// name before the user is asked whether to replace it; the set stays as it was.
TEST(UserMapReplace, SiteSearchOverASetAnotherWindowShowsIsRefusedBeforeTheQuestion) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* first = d.Open(d.sheet);
    ASSERT_NE(first, nullptr);
    const QString folder = QFileInfo(d.sheet).path();
    const QString set = folder + QStringLiteral("/N3701.pvc");
    ASSERT_TRUE(TCreatUserMap().CreateEmptyFiles(set, first->adminMaps->GetMainMap(), false));
    MapChild* second = d.Open(d.sheet);
    ASSERT_NE(second, nullptr);
    {
        apptest::FileDialogAnswers answers({set});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
    }
    ASSERT_NE(second->adminMaps->GetVirtualMap(), nullptr) << d.Boxes().join('|').toStdString();
    const auto before = FolderBytes(folder);

    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
        if (sub->widget() == first) d.w->mdiArea->setActiveSubWindow(sub);
    ASSERT_EQ(d.Child(), first);
    d.said->shown.clear();
    d.said->answers = {true, true};  // without relief; the set replaced
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("searchSitesAct")));
    d.Drag(first->mapToScene(QPoint(100, 100)), first->mapToScene(QPoint(500, 400)));
    const QStringList boxes = d.Boxes();
    for (const QString& box : boxes) EXPECT_FALSE(box.contains(QString::fromUtf8("заменить?"))) << box.toStdString();
    EXPECT_TRUE(boxes.contains(QString::fromUtf8("Не выполнено\n") + GetErrorText(kErrMapHeldElsewhere) +
                               QLatin1Char('\n') + set))
        << boxes.join('|').toStdString();
    EXPECT_TRUE(FolderBytes(folder) == before);
    EXPECT_EQ(first->adminMaps->GetVirtualMap(), nullptr);
}

}  // namespace test_usermapreplace_cases

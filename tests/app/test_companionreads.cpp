// The files a saved workspace or profile keeps for its windows (the saved picture of a
// map, its navigator picture, the window's legend, and the navigator picture beside a map
// added to the window), as the user meets them at the next start and through "Загрузить
// настройки программы...": whatever lies at their names (a named pipe, a folder), the
// start does not wait on it, the user is told which file was not read and why, and the
// window comes back without it: its map drawn anew instead of from the picture, or
// without its captions. What lies there is left as it is, and the next save names files
// of its own elsewhere, so the start after it tells nothing more.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/workspacefile.h"
#include "desk.h"
#include "documents/documentinput.h"
#include "documents/mytextitem.h"
#include "filedialoganswers.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "menuclicks.h"
#include "model/errortext.h"
#include "model/replacedfile.h"
#include "support/pipereleaser.h"
#include "support/notafile.h"

namespace test_companionreads_cases {

namespace {

using desk::Desk;

// The files of a saved window that a restore reads besides its maps.
enum class Companion { Picture, NavPicture, Legend, AddedNavPicture };
using notafile::Kind;
using notafile::KindAt;
// How the saved windows are brought back.
enum class Way { Start, LoadProfile };

// The group of five of the main map in the map list of the ini's first map window.
QStringList MainGroup(const QString& ini) {
    WorkspacePlan plan;
    WorkspaceFile::ReadPlan(ini, &plan);
    for (const WorkspaceChild& c : plan.children) {
        QStringList list;
        if (c.type != QLatin1String("map") || WorkspaceFile::ReadMapList(c.admin, &list) < 0) continue;
        for (int at = 0; at + WorkspaceFile::kGroupSize <= list.size(); at += WorkspaceFile::kGroupSize)
            if (list[at] == QLatin1String("main_map")) return list.mid(at, WorkspaceFile::kGroupSize);
    }
    return {};
}

QStringList Captions(MapChild* child) {
    QStringList out;
    for (QGraphicsItem* item : TDocumentInput::SceneItems(child))
        if (item->type() == kTextItemType) out << static_cast<MyTextItem*>(item)->toPlainText();
    return out;
}

}  // namespace

// The region's window with a caption (and, for the picture beside an added region, a
// second region added with "Карту..."), saved by "Выход" (or by "Сохранить настройки
// программы..." as prof.ini first); a pipe or a folder put at the name of one file the
// window's restore reads; then the program started again (or started and the profile
// loaded). Before, a pipe at any of them kept the start
// waiting in open() for ever, and a folder at a picture was passed over without a word.
TEST(CompanionReads, WhatIsNoFileAtACompanionIsToldAndTheWindowComesBack) {
    const struct {
        const char* name;
        Companion companion;
    } companions[] = {
        {"the map's saved picture", Companion::Picture},
        {"the map's saved navigator picture", Companion::NavPicture},
        {"the window's legend", Companion::Legend},
        {"the navigator picture beside the added region", Companion::AddedNavPicture},
    };
    const std::vector<notafile::KindRow> kinds = notafile::Kinds();
    const struct {
        const char* name;
        Way way;
    } ways[] = {
        {"the next start", Way::Start},
        {"\"Загрузить настройки программы...\"", Way::LoadProfile},
    };
    for (const auto& way : ways) {
        for (const auto& companion : companions) {
            for (const auto& kind : kinds) {
                // A profile's windows come back by the same steps as the workspace's: the
                // pipe, which hung them, is enough for each of its files.
                if (way.way == Way::LoadProfile && kind.kind == Kind::Folder) continue;
                SCOPED_TRACE(std::string(way.name) + ", " + companion.name + ", " + kind.name);
                Desk d;
                ASSERT_NE(d.w, nullptr);
                MapChild* child = d.Open(d.rag);
                ASSERT_NE(child, nullptr);
                TDocumentInput::CreateTextItem(child, child->GetVisibleSceneRect().center(),
                                               QStringLiteral("высота"), true);
                const bool adding = companion.companion == Companion::AddedNavPicture;
                const QString added = d.world.dir.filePath("maps/b/regb.rag");
                if (adding) {
                    apptest::WriteTwoSheetRegion(QFileInfo(added).absolutePath(), added, 0.5);
                    apptest::FileDialogAnswers answers({added});
                    d.Act("addMapAct")->trigger();
                    ASSERT_TRUE(apptest::SpinUntil(
                        [&] { return !d.w->loadThread && child->adminMaps->Count() == 2; }));
                }
                const QString profile = d.world.dir.filePath("profiles/prof.ini");
                QString ini = QDir::cleanPath(d.world.folders.userDir + "/UserSaveParam.ini");
                if (way.way == Way::LoadProfile) {
                    QDir().mkpath(QFileInfo(profile).absolutePath());
                    d.said->names = {profile};
                    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("saveAct")));
                    ASSERT_EQ(d.w->WaitWorkspaceSaved(), 1);
                    ini = profile;
                }
                ASSERT_EQ(d.Exit().join('|').toStdString(), "");

                const QStringList group = MainGroup(ini);
                ASSERT_EQ(group.size(), WorkspaceFile::kGroupSize) << ini.toStdString();
                const QString file = companion.companion == Companion::Picture      ? group[2]
                                     : companion.companion == Companion::NavPicture ? group[3]
                                     : companion.companion == Companion::Legend
                                         ? group[4]
                                         : MapChild::NavImageFileName(added);
                ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
                ASSERT_TRUE(QFile::remove(file));
                ASSERT_TRUE(notafile::PutAt(file, kind.kind));
                // Older than the map's files, as what was put there long ago: a saved
                // picture that old is passed over, but what is no file is told all the same.
                const timespec past[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), past, AT_SYMLINK_NOFOLLOW), 0);
                const std::string left = KindAt(file);

                int released = 0;
                {
                    PipeReleaser releaser({QFile::encodeName(file).toStdString()});
                    if (way.way == Way::Start) {
                        d.StartRestored();
                        ASSERT_NE(d.w, nullptr);
                    } else {
                        // Started without the workspace of the user folder, which names the
                        // same navigator picture beside the added region.
                        auto script = std::make_unique<TScriptedPrompter>();
                        d.said = script.get();
                        d.w = d.world.StartWindow(std::move(script));
                        ASSERT_NE(d.w, nullptr);
                        d.said->names = {profile};
                        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("loadOptionsAct")));
                        ASSERT_TRUE(apptest::SpinUntil(
                            [&] { return !d.w->IsRestoringWorkspace() && d.w->loadThread == nullptr; }));
                    }
                    released = releaser.Released();
                }
                EXPECT_EQ(released, 0) << "the restore waited on the pipe";
                EXPECT_EQ(d.Told().join('|').toStdString(), ReadFailureText(file, kind.reason).toStdString())
                    << "told once, the file and why";

                const QList<QMdiSubWindow*> windows = d.w->mdiArea->subWindowList();
                ASSERT_EQ(windows.size(), 1);
                auto* back = qobject_cast<MapChild*>(windows.front()->widget());
                ASSERT_NE(back, nullptr);
                back->prompter = d.said;
                EXPECT_EQ(back->accessibleName(), QFileInfo(d.rag).canonicalFilePath());
                EXPECT_EQ(back->adminMaps->Count(), adding ? 2 : 1);
                TObj* main = back->adminMaps->GetMainMap();
                ASSERT_NE(main, nullptr);
                const TImage* shown = back->adminMaps->GetImageOfMap(main);
                ASSERT_TRUE(shown && shown->image && !shown->image->isNull());
                EXPECT_EQ(Captions(back).join('|').toStdString(),
                          companion.companion == Companion::Legend ? "" : "высота");
                EXPECT_EQ(KindAt(file), left) << "what lies at the name stays";

                // Saved again by "Выход", the window's files take names where nothing else
                // lies: the start after that has nothing to tell.
                if (way.way != Way::Start || adding) continue;
                d.said->shown.clear();
                ASSERT_EQ(d.Exit().join('|').toStdString(), "");
                {
                    PipeReleaser releaser({QFile::encodeName(file).toStdString()});
                    d.StartRestored();
                    ASSERT_NE(d.w, nullptr);
                    released = releaser.Released();
                }
                EXPECT_EQ(released, 0);
                EXPECT_EQ(d.Told().join('|').toStdString(), "") << "told once";
                EXPECT_EQ(d.w->mdiArea->subWindowList().size(), 1);
                EXPECT_EQ(KindAt(file), left);
            }
        }
    }
}

}  // namespace test_companionreads_cases

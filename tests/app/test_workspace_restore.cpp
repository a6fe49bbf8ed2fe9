// The workspace as the user meets it through the main window: a profile saved under a
// name by "Сохранить настройки программы..." and loaded back by "Загрузить настройки
// программы...", a load over open windows, and a fresh start that brings back tiled and
// maximised windows, the user map opened into a region's window and the main map's
// shown layers.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSettings>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/brevane.h"
#include "app/workspacefile.h"
#include "documents/textchild.h"
#include "fixtures/f20sfixture.h"
#include "inspect/layerlist.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "model/errortext.h"
#include "model/tf20map.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

#include "appworld.h"
#include "filedialoganswers.h"
#include "menuclicks.h"

namespace test_workspace_restore_cases {

namespace {

using apptest::FileDialogAnswers;
using apptest::SpinUntil;
using apptest::Std;

// Two regions of two sheets each, a user data map over the first, and a text document.
struct World : apptest::AppWorld {
    QString regionA, regionB, userMap, tacticalMap, docFile;

    World() {
        regionA = WriteRegion("maps/a", 0.0);
        regionB = WriteRegion("maps/b", 0.5);
        auto spec = fixtures::SampleSheet(Std(dir.filePath("maps/a")), "U3701", 0, 0, 55.0, 37.0);
        spec.Suffix = "vc";
        spec.Objects.resize(1);  // the frame alone: the user maps have layers of their own
        userMap = QString::fromStdString(fixtures::WriteF20SSheet(spec).Passport);
        spec.BaseName = "T3701";
        spec.Suffix = "pc";
        tacticalMap = QString::fromStdString(fixtures::WriteF20SSheet(spec).Passport);
        docFile = dir.filePath("notes.txt");
        QFile f(docFile);
        if (f.open(QIODevice::WriteOnly)) f.write("first line\n");
    }

    QString WriteRegion(const QString& sub, double lonShift) {
        const QString folder = dir.filePath(sub);
        return apptest::WriteTwoSheetRegion(folder, folder + "/reg" + QFileInfo(folder).fileName() + ".rag", lonShift);
    }
    QString UserFile(const QString& name) const { return QDir::cleanPath(folders.userDir + "/" + name); }
};

// Answers every message box that comes up while it lives, keeping the texts.
struct BoxAnswerer {
    QStringList texts;
    QTimer timer;
    BoxAnswerer() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        timer.start(5);
    }
};

using apptest::OpenMap;

bool RestoreDone(Brevane& w) {
    return SpinUntil([&] { return !w.IsRestoringWorkspace() && w.loadThread == nullptr; });
}

// "Загрузить настройки программы..." from the menu, the dialog answered with `profile`.
bool LoadProfile(Brevane& w, const QString& profile) {
    if (!QFileInfo::exists(profile)) return false;
    FileDialogAnswers answers({profile});
    w.ui.loadOptionsAct->trigger();
    if (!answers.files.isEmpty()) return false;
    return RestoreDone(w);
}

// The files of the sub windows in creation order, as text that reads well in a failure.
std::vector<std::string> Names(Brevane& w) {
    std::vector<std::string> out;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList(QMdiArea::CreationOrder))
        out.push_back(sub->widget()->accessibleName().toStdString());
    return out;
}

// The user maps of a window, by file name: the maps it holds in memory only.
QStringList UserMaps(MapChild* child) {
    QStringList names;
    for (TObj* m : child->adminMaps->maps)
        if (auto* map = dynamic_cast<TF20Map*>(m); map && map->IsMemoryOnly())
            names << QString::fromStdString(map->GetFileName());
    return names;
}

QString Canonical(const QString& file) {
    return QFileInfo(file).canonicalFilePath();
}

TEST(WorkspaceProfile, SavedUnderANameAndLoadedFromIt) {
    TestApp();
    World world;
    const QString profile = world.dir.filePath("profiles/work.ini");
    QDir().mkpath(world.dir.filePath("profiles"));
    {
        auto w = world.StartWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(OpenMap(*w, world.regionA), nullptr);
        FileDialogAnswers answers({profile});
        w->ui.saveAct->trigger();
        EXPECT_TRUE(answers.files.isEmpty());
        EXPECT_EQ(answers.titles.value(0), QString::fromUtf8("Сохранить файл как"));
        EXPECT_EQ(w->WaitWorkspaceSaved(), 1);
        // Later the workspace of the user folder holds another map; the profile keeps its own.
        w->mdiArea->closeAllSubWindows();
        ASSERT_NE(OpenMap(*w, world.regionB), nullptr);
        w->SaveWorkspace();
        ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
    }
    // The profile and its files lie in the chosen folder, named after the profile.
    QSettings ini(profile, QSettings::IniFormat);
    EXPECT_EQ(ini.value("ChildWindow/numchild").toInt(), 1);
    EXPECT_EQ(ini.value("ChildWindow/child0/filename").toString(), world.regionA);
    const QString list = ini.value("ChildWindow/child0/admin").toString();
    EXPECT_EQ(list, QDir::cleanPath(world.dir.filePath("profiles/work.ini_rega.adm")));
    QStringList entries;
    ASSERT_EQ(WorkspaceFile::ReadMapList(list, &entries), 5);
    EXPECT_EQ(entries[1], world.regionA);
    EXPECT_EQ(entries[2], QDir::cleanPath(world.dir.filePath("profiles/work.ini_rega_tmp.png")));
    EXPECT_FALSE(QImage(entries[2]).isNull());
    // The workspace of the user folder is the last save's, with no part of the profile.
    QSettings own(world.UserFile("UserSaveParam.ini"), QSettings::IniFormat);
    EXPECT_EQ(own.value("ChildWindow/child0/filename").toString(), world.regionB);

    auto w = world.StartWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(LoadProfile(*w, profile));
    EXPECT_EQ(Names(*w), std::vector<std::string>{Canonical(world.regionA).toStdString()});
    auto* child = qobject_cast<MapChild*>(w->mdiArea->subWindowList().value(0)->widget());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->renderCount, 0);  // drawn from the profile's own images
}

// The process's current folder for as long as it lives, then the one before.
struct CurrentFolder {
    QString before = QDir::currentPath();
    explicit CurrentFolder(const QString& folder) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(before); }
};

// Both profile dialogs, chosen from the "Файл" menu with the mouse, start where the
// profiles are (the last one loaded or saved, also after a restart), before any, or once
// its folder has gone, in the folder of the last map opened: never in the folder the
// program was started from.
TEST(WorkspaceProfile, DialogsStartAtTheLastProfileNotInTheCurrentFolder) {
    TestApp();
    World world;
    QDir().mkpath(world.dir.filePath("elsewhere"));
    QDir().mkpath(world.dir.filePath("profiles"));
    const CurrentFolder started(world.dir.filePath("elsewhere"));
    const QString maps = QFileInfo(world.regionA).absolutePath();
    const QString profiles = QFileInfo(world.dir.filePath("profiles")).absoluteFilePath();
    const QString profile = profiles + "/work.ini";
    {
        auto w = world.StartWindow();
        ASSERT_NE(w, nullptr);
        // Nothing opened yet: no dialog starts in the current folder.
        {
            FileDialogAnswers answers({});
            ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.loadOptionsAct));
            ASSERT_EQ(answers.folders.size(), 1);
            EXPECT_NE(answers.folders[0], QDir::currentPath());
        }
        {
            FileDialogAnswers answers({world.regionA});
            ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.openMapAct));
            ASSERT_TRUE(SpinUntil([&] { return w->loadThread == nullptr && w->activeMapChild(); }));
        }
        struct Step {
            const char* name;
            QAction* action;
            QString answer, folder;
        };
        const Step steps[] = {
            {"save, first time: the maps' folder", w->ui.saveAct, profile, maps},
            {"load: the profile saved", w->ui.loadOptionsAct, QString(), profiles},
            {"save again: the profile saved", w->ui.saveAct, QString(), profiles},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            FileDialogAnswers answers(step.answer.isEmpty() ? QStringList() : QStringList{step.answer});
            ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, step.action));
            ASSERT_EQ(answers.folders.size(), 1);
            EXPECT_EQ(answers.folders[0], step.folder);
        }
        EXPECT_EQ(w->WaitWorkspaceSaved(), 1);
        ASSERT_TRUE(QFileInfo::exists(profile));
        w->mdiArea->closeAllSubWindows();
    }
    // After a restart, a profile loaded from another folder is where the dialogs start.
    const QString other = world.UserFile("UserSaveParam.ini");
    QFile::copy(profile, other);
    auto w = world.StartWindow();
    ASSERT_NE(w, nullptr);
    {
        FileDialogAnswers answers({other});
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.loadOptionsAct));
        ASSERT_EQ(answers.folders.size(), 1);
        EXPECT_EQ(answers.folders[0], profiles);
        ASSERT_TRUE(RestoreDone(*w));
    }
    {
        FileDialogAnswers answers({});
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.saveAct));
        ASSERT_EQ(answers.folders.size(), 1);
        EXPECT_EQ(answers.folders[0], QFileInfo(other).absolutePath());
    }
    // The folder of the last profile gone: the dialogs start in the maps' folder again.
    {
        FileDialogAnswers answers({profile});
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.loadOptionsAct));
        ASSERT_TRUE(RestoreDone(*w));
    }
    ASSERT_TRUE(QDir(profiles).removeRecursively());
    FileDialogAnswers answers({});
    ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.saveAct));
    ASSERT_EQ(answers.folders.size(), 1);
    EXPECT_EQ(answers.folders[0], maps);
    w->mdiArea->closeAllSubWindows();
}

// A profile whose name cannot take a file is told with the real reason, and nothing is
// written: a "folder" that is a file, a folder, a named pipe (told before as a folder).
TEST(WorkspaceProfile, AProfileThatCannotBeWrittenIsReported) {
    TestApp();
    World world;
    const QString folder = QFileInfo(world.docFile).absolutePath() + "/folder.ini";
    const QString pipe = QFileInfo(world.docFile).absolutePath() + "/pipe.ini";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const struct {
        const char* name;
        QString profile;
        QString reason;
    } rows[] = {
        {"a folder that is a file", world.docFile + "/work.ini", QString::fromLocal8Bit(std::strerror(ENOTDIR))},
        {"a folder", folder, QString::fromLocal8Bit(std::strerror(EISDIR))},
        {"a named pipe", pipe, QStringLiteral("это не обычный файл (устройство, канал или сокет)")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto script = std::make_unique<TScriptedPrompter>();
        TScriptedPrompter* said = script.get();
        auto w = world.StartWindow(std::move(script));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(OpenMap(*w, world.regionA), nullptr);
        said->names.push_back(row.profile);
        w->ui.saveAct->trigger();
        ASSERT_EQ(said->shown.size(), 2u);  // the chooser, then the box
        EXPECT_EQ(said->shown[1].icon, TUserPrompter::Icon::Critical);
        EXPECT_EQ(said->shown[1].text, QString::fromUtf8("Настройки программы не сохранены в файл ") +
                                           row.profile + "\n" + WriteFailureText(row.profile, row.reason));
        EXPECT_FALSE(QFileInfo(row.profile).isFile());
        EXPECT_FALSE(QFileInfo::exists(world.UserFile("UserSaveParam.ini")));
        EXPECT_TRUE(QDir(QFileInfo(row.profile).absolutePath())
                        .entryList({"*.adm", "*.png", ".*tmp*"}, QDir::Files | QDir::Hidden)
                        .isEmpty());
        w->mdiArea->closeAllSubWindows();
    }
}

TEST(WorkspaceProfile, LoadingReplacesTheWindowsItRestores) {
    TestApp();
    World world;
    // The workspace of the user folder, chosen in the dialog.
    const QString profile = world.UserFile("UserSaveParam.ini");
    auto w = world.StartWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(OpenMap(*w, world.regionA), nullptr);
    TextChild* doc = w->CreateTextChild();
    ASSERT_TRUE(doc->LoadFile(world.docFile));
    doc->setAccessibleName(Canonical(world.docFile));
    doc->show();
    ASSERT_NE(OpenMap(*w, world.regionB), nullptr);
    w->SaveWorkspace();
    ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
    const std::vector<std::string> before = Names(*w);
    ASSERT_EQ(before.size(), 3);

    // Loaded over the same windows: each once, in the saved order.
    ASSERT_TRUE(LoadProfile(*w, profile));
    EXPECT_EQ(Names(*w), before);

    // A changed document stays with its changes and is not opened a second time; a window
    // the profile does not hold stays too.
    w->mdiArea->subWindowList(QMdiArea::CreationOrder)[0]->close();
    QCoreApplication::processEvents();
    auto* kept = qobject_cast<TextChild*>(w->mdiArea->subWindowList(QMdiArea::CreationOrder)[0]->widget());
    ASSERT_NE(kept, nullptr);
    kept->append("unsaved line");
    ASSERT_TRUE(LoadProfile(*w, profile));
    const std::vector<std::string> after = Names(*w);
    EXPECT_EQ(after.size(), 3u);
    for (const QString& file : {world.docFile, world.regionA, world.regionB})
        EXPECT_EQ(std::count(after.begin(), after.end(), Canonical(file).toStdString()), 1) << file.toStdString();
    EXPECT_TRUE(kept->toPlainText().contains("unsaved line"));
}

// The geometry of each map window, and whether it is maximised.
struct Placed {
    QRect geometry;
    bool maximized = false;
};

QVector<Placed> Placement(Brevane& w) {
    QVector<Placed> out;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList(QMdiArea::CreationOrder))
        out.append({sub->geometry(), sub->isMaximized()});
    return out;
}

TEST(WorkspaceRestart, TiledAndMaximisedWindowsComeBackInPlace) {
    TestApp();
    World world;
    for (bool tiled : {true, false}) {
        SCOPED_TRACE(tiled ? "tiled" : "maximised");
        QVector<Placed> saved;
        {
            auto w = world.StartWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_NE(OpenMap(*w, world.regionA), nullptr);
            ASSERT_NE(OpenMap(*w, world.regionB), nullptr);
            if (tiled) w->ui.tileAct->trigger();
            QCoreApplication::processEvents();
            saved = Placement(*w);
            ASSERT_EQ(saved.size(), 2);
            EXPECT_EQ(saved[1].maximized, !tiled);
            EXPECT_TRUE(w->close());  // closing with windows open saves them
            ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
        }
        auto w = world.StartWindow();
        ASSERT_NE(w, nullptr);
        w->readMapSettings();
        ASSERT_TRUE(RestoreDone(*w));
        QCoreApplication::processEvents();
        const QVector<Placed> restored = Placement(*w);
        ASSERT_EQ(restored.size(), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(restored[i].maximized, saved[i].maximized);
            if (tiled || i == 1) {
                EXPECT_EQ(restored[i].geometry, saved[i].geometry);
            }
        }
        if (!tiled) {
            // Un-maximised, the window takes the size it was saved with, not a tiny one.
            QMdiSubWindow* sub = w->mdiArea->activeSubWindow();
            ASSERT_NE(sub, nullptr);
            sub->showNormal();
            EXPECT_EQ(sub->size(), saved[1].geometry.size());
        }
        w->mdiArea->closeAllSubWindows();
    }
}

TEST(WorkspaceRestart, TheUserMapAndTheMainMapsLayersComeBack) {
    TestApp();
    World world;
    // A user data map (a sheet held in memory) and a tactical one.
    for (const QString& userMap : {world.userMap, world.tacticalMap}) {
        SCOPED_TRACE(userMap.toStdString());
        std::vector<std::string> mainCodes;
        {
            auto w = world.StartWindow();
            ASSERT_NE(w, nullptr);
            MapChild* child = OpenMap(*w, world.regionA);
            ASSERT_NE(child, nullptr);
            {
                FileDialogAnswers answers({userMap});
                w->ui.openUserMapAct->trigger();
            }
            ASSERT_EQ(UserMaps(child), QStringList{userMap});
            // The user map is the window's active map when the workspace is saved.
            ASSERT_NE(child->adminMaps->GetActiveMap(), child->adminMaps->GetMainMap());
            mainCodes = ShownLayerCodes(child->adminMaps->GetMainMap());
            ASSERT_FALSE(mainCodes.empty());
            ASSERT_NE(mainCodes, ShownLayerCodes(child->adminMaps->GetActiveMap()));
            EXPECT_TRUE(w->close());
            ASSERT_EQ(w->WaitWorkspaceSaved(), 1);
        }
        QStringList entries;
        ASSERT_EQ(WorkspaceFile::ReadMapList(world.UserFile("rega.adm"), &entries), 10);
        EXPECT_EQ(entries[5], "user_map");
        EXPECT_EQ(entries[6], userMap);

        auto w = world.StartWindow();
        ASSERT_NE(w, nullptr);
        BoxAnswerer boxes;
        w->readMapSettings();
        ASSERT_TRUE(RestoreDone(*w));
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
        auto* child = qobject_cast<MapChild*>(w->mdiArea->subWindowList()[0]->widget());
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->accessibleName(), Canonical(world.regionA));
        // The user map is in the window again, drawn over the main map.
        ASSERT_EQ(UserMaps(child), QStringList{userMap});
        TObj* user = nullptr;
        for (TObj* m : child->adminMaps->maps)
            if (auto* map = dynamic_cast<TF20Map*>(m); map && map->IsMemoryOnly()) user = m;
        const TImage* image = child->adminMaps->GetImageOfMap(user);
        ASSERT_TRUE(image && image->image);
        EXPECT_FALSE(image->image->isNull());
        // The main map shows the layers it showed, not the user map's.
        EXPECT_EQ(ShownLayerCodes(child->adminMaps->GetMainMap()), mainCodes);
        w->mdiArea->closeAllSubWindows();
    }
}

}  // namespace

}  // namespace test_workspace_restore_cases

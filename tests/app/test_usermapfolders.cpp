// A user map made with "Создать пользовательскую карту..." in a folder whose name holds
// "VirtMap" (maps/VirtMap/u3.ppc, maps/VirtMaps_2026/u3.ppc) or itself named so
// (maps/VirtMap.ppc), as the user meets it at the next start and in a profile: saved by
// "Выход" (its sign kept with "Сохранить в один файл"), by the auto-save, or by
// "Сохранить настройки программы...", it comes back into the region's window with what
// its set holds. Only the operational map, which lives in memory only under the name
// "VirtMap", is left out of the workspace; a map list that still names it brings the
// window back without a word.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>

#include "app/workspacefile.h"
#include "desk.h"
#include "editing/qqorharobj.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "support/typedfilenames.h"
#include "tactical/ui/qcreateoto.h"
#include "typedcommands.h"

namespace test_usermapfolders_cases {

namespace {

using desk::RealDialogsDesk;
using Icon = TUserPrompter::Icon;

// Accepts the characteristics dialog of a sign while it lives, as "Сохранить" does.
struct AcceptCharacteristics {
    AcceptCharacteristics() {
        QQorHarObj::SetRunner([](QQorHarObj&) { return int(QDialog::Accepted); });
    }
    ~AcceptCharacteristics() { QQorHarObj::SetRunner({}); }
};

// The live objects of a map with this classifier code.
int ObjectsOfCode(TObj* map, const std::string& code) {
    int n = 0;
    auto* m = dynamic_cast<TMap*>(map);
    for (int i = 0; m && i < m->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(m->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && o->Code == code) ++n;
    return n;
}

constexpr char kCommandPost[] = "10110000";

// A command post placed with the mouse: "Спецобстановка", the first layer and the first
// sign of the dock, "Нанести знак", then two clicks on the map.
void PlaceCommandPost(desk::Desk& d) {
    AcceptCharacteristics accept;
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("specSituationAct")));
    QCreateOTO* dock = d.w->createOTO;
    auto* layers = dock->findChild<QTableView*>(QStringLiteral("tablePlane"));
    ASSERT_NE(layers, nullptr);
    QTest::mouseClick(layers->viewport(), Qt::LeftButton, {},
                      layers->visualRect(layers->model()->index(0, 0)).center());
    auto* list = dock->findChild<QListView*>(QStringLiteral("listView_Obj"));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QTest::mouseClick(dock->findChild<QPushButton*>(QStringLiteral("Button_OK")), Qt::LeftButton);
    for (const QPointF at : {QPointF(3000, 7000), QPointF(3500, 7000)}) {
        d.Send(QEvent::MouseMove, d.At(at.x(), at.y()));
        d.Click(d.At(at.x(), at.y()));
    }
}

// The boxes shown since the desk's window started, without the choosers and questions.
QStringList Told(const desk::Desk& d) {
    QStringList out;
    for (const auto& s : d.said->shown)
        if (s.icon != Icon::Question) out << s.text;
    return out;
}

// The desk's scripted prompter answers from now on, in the main window and in `child`.
void Scripted(desk::Desk& d, MapChild* child) {
    auto script = std::make_unique<TScriptedPrompter>();
    d.said = script.get();
    d.w->SetPrompter(std::move(script));
    if (child) child->prompter = d.said;
}

// The program started over the desk's folders without the workspace of the user folder.
void StartPlain(desk::Desk& d) {
    auto script = std::make_unique<TScriptedPrompter>();
    d.said = script.get();
    d.w = d.world.StartWindow(std::move(script));
}

// The maps of the only window that live in memory (its user maps and the operational
// map), by the canonical path of their files (the operational map by its bare name);
// `signs` gets the command posts of the one of `file`.
QStringList MemoryMaps(desk::Desk& d, const QString& file, int* signs) {
    QStringList out;
    const QList<QMdiSubWindow*> windows = d.w->mdiArea->subWindowList();
    if (windows.size() != 1) return {QStringLiteral("%1 windows").arg(windows.size())};
    auto* child = qobject_cast<MapChild*>(windows.front()->widget());
    if (!child) return {QStringLiteral("no map window")};
    child->prompter = d.said;
    for (TObj* m : child->adminMaps->maps) {
        auto* map = dynamic_cast<TF20Map*>(m);
        if (!map || !map->IsMemoryOnly()) continue;
        const QString name = QFile::decodeName(map->GetFileName().c_str());
        const QString canonical = QFileInfo(name).canonicalFilePath();
        out << (canonical.isEmpty() ? name : canonical);
        if (!canonical.isEmpty() && canonical == QFileInfo(file).canonicalFilePath())
            *signs = ObjectsOfCode(m, kCommandPost);
    }
    return out;
}

}  // namespace

// The region open, its operational map made ("Построение буферных зон..."), then
// "Создать пользовательскую карту..." with the name typed in its dialog and a command
// post placed in it or not; then saved one way and brought back. Before, the map list
// left out every user map whose path held "VirtMap": it came back in no way, and nothing
// was told.
TEST(UserMapFolders, AUserMapInAFolderNamedVirtMapComesBack) {
    enum class Way { Exit, AutoSave, Profile };
    const struct {
        const char* file;  // in the region's folder
        const char* name;
        Way way;
        bool sign;
    } rows[] = {
        {"VirtMap/u3.ppc", "\"Выход\", a sign saved with \"Сохранить в один файл\", the next start",
         Way::Exit, true},
        {"VirtMaps_2026/u3.ppc", "the same", Way::Exit, true},
        {"VirtMap.ppc", "the same", Way::Exit, true},
        {"VirtMap/u3.ppc", "\"Выход\" with nothing placed, the next start", Way::Exit, false},
        {"VirtMaps_2026/u3.ppc", "the auto-save, the program ended without \"Выход\", the next start",
         Way::AutoSave, false},
        {"VirtMap.ppc",
         "\"Сохранить настройки программы...\", \"Выход\" with the sign saved, \"Загрузить настройки "
         "программы...\"",
         Way::Profile, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.name);
        RealDialogsDesk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.OpenOwn(d.rag);
        ASSERT_NE(child, nullptr);
        // The operational map over the region, then the user map, which takes the signs.
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("zoneAct")));
        ASSERT_NE(child->adminMaps->GetOperationalMap(), nullptr);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("zoneAct")));  // the task off again
        const QString file = QFileInfo(d.rag).absolutePath() + QLatin1Char('/') + QLatin1String(row.file);
        QDir().mkpath(QFileInfo(file).absolutePath());
        {
            typednames::TypedFileNames typed({typednames::TypeName(file)});
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
            ASSERT_TRUE(apptest::SpinUntil([&] { return typed.Done(); }, 30000));
            EXPECT_EQ(typed.unexpected.join('|').toStdString(), "");
        }
        TObj* user = child->adminMaps->GetFileUserMap();
        ASSERT_NE(user, nullptr);
        ASSERT_EQ(static_cast<TMap*>(user)->GetFileName(), QFile::encodeName(file).toStdString());
        Scripted(d, child);
        if (row.sign) {
            PlaceCommandPost(d);
            ASSERT_EQ(ObjectsOfCode(user, kCommandPost), 1) << d.Boxes().join('|').toStdString();
        }

        const QString profile = QDir::cleanPath(d.world.dir.filePath("profiles/prof.ini"));
        if (row.way == Way::Profile) {
            QDir().mkpath(QFileInfo(profile).absolutePath());
            d.said->names = {profile};
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("saveAct")));
            ASSERT_EQ(d.w->WaitWorkspaceSaved(), 1);
        }
        if (row.way == Way::AutoSave) {
            d.w->autoSaveTimer.start(0);
            ASSERT_TRUE(apptest::SpinUntil([&] { return d.w->autoSaveTimer.interval() > 0; }));
            ASSERT_EQ(d.w->WaitWorkspaceSaved(), 1);
            // Ended without "Выход" (a kill, a power cut): the auto-saved workspace stays.
            d.ReleaseMapWindows();
            d.w.reset();
        } else {
            if (row.sign) {
                d.said->choices.push_back(2);  // "Сохранить в один файл", over its own set
                d.said->names.push_back(file);
            }
            const QStringList told = d.Exit();
            ASSERT_FALSE(d.w);
            if (row.sign) {
                EXPECT_TRUE(told.join('|').contains(QString::fromUtf8("Записано объектов: 1")))
                    << told.join('|').toStdString();
            }
        }

        if (row.way == Way::Profile) {
            StartPlain(d);
            ASSERT_NE(d.w, nullptr);
            d.said->names = {profile};
            ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("loadOptionsAct")));
            ASSERT_TRUE(apptest::SpinUntil([&] { return !d.w->IsRestoringWorkspace() && !d.w->loadThread; }));
        } else {
            d.StartRestored();
            ASSERT_NE(d.w, nullptr);
        }
        int signs = -1;
        EXPECT_EQ(MemoryMaps(d, file, &signs).join('|').toStdString(),
                  QFileInfo(file).canonicalFilePath().toStdString())
            << "the user map back, the operational map not";
        EXPECT_EQ(signs, row.sign ? 1 : 0);
        EXPECT_EQ(Told(d).join('|').toStdString(), "");
    }
}

// A map list that names the operational map as a user map (by its bare name, or with the
// folder the program ran in before it): the window comes back with its other user map,
// and nothing is told. Before, the restore tried to open it as a set and told that the
// file did not open, at every start.
TEST(UserMapFolders, AListNamingTheOperationalMapBringsTheWindowBackWithoutAWord) {
    const struct {
        const char* name;
        bool withFolder;
    } rows[] = {{"its bare name", false}, {"with a folder", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        desk::Desk d;
        ASSERT_NE(d.w, nullptr);
        MapChild* child = d.Open(d.rag);
        ASSERT_NE(child, nullptr);
        const QString file = QFileInfo(d.rag).absolutePath() + QStringLiteral("/u3.ppc");
        QDir().mkpath(QFileInfo(file).absolutePath());
        d.said->names = {file};
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
        ASSERT_NE(child->adminMaps->GetFileUserMap(), nullptr) << d.Boxes().join('|').toStdString();
        ASSERT_EQ(d.Exit().join('|').toStdString(), "");

        // The operational map's group put into the window's list as an older save wrote it.
        WorkspacePlan plan;
        const QString ini = QDir::cleanPath(d.world.folders.userDir + "/UserSaveParam.ini");
        ASSERT_EQ(WorkspaceFile::ReadPlan(ini, &plan), 1);
        QStringList list;
        ASSERT_GE(WorkspaceFile::ReadMapList(plan.children[0].admin, &list), WorkspaceFile::kGroupSize);
        const QString named =
            row.withFolder ? QDir::currentPath() + QStringLiteral("/VirtMap") : QStringLiteral("VirtMap");
        list << WorkspaceFile::MapGroup(QStringLiteral("user_map"), named,
                                        d.world.folders.userDir + QStringLiteral("/VirtMap_user_tmp"),
                                        QString::fromLatin1(WorkspaceFile::kUnName));
        desk::WriteBytes(plan.children[0].admin, WorkspaceFile::EncodeMapList(list));

        d.StartRestored();
        ASSERT_NE(d.w, nullptr);
        int signs = -1;
        EXPECT_EQ(MemoryMaps(d, file, &signs).join('|').toStdString(),
                  QFileInfo(file).canonicalFilePath().toStdString());
        EXPECT_EQ(Told(d).join('|').toStdString(), "");
    }
}

}  // namespace test_usermapfolders_cases

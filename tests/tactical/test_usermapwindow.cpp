// User maps a map window makes: the file set beside the main map opened memory-only,
// the operational map, and the file set over the main map's region.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/cp1251.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/tmapstyle.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tplanestyle.h"
#include "model/tresfstore.h"
#include "support/samplemapwindow.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_usermapwindow_cases {

namespace {

// Writes a classifier set into the folder and opens a store on the two paths it returns. A
// LoadMain result other than 0 is recorded with EXPECT, so the test is marked failed but still
// gets the store and runs on.
std::unique_ptr<TResFStore> Store(const std::string& folder, const fixtures::ClassifierSetOptions& options = {}) {
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(folder, options);
    auto store = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
    EXPECT_EQ(store->LoadMain(), 0);
    return store;
}

// A window whose main map is the sample sheet "N37" of `folder` (shown from memory: its
// bounds, corners and scale), answering through a scripted prompter.
struct UserMapWindow {
    // Members are destroyed in reverse order, so the directory outlives the store and the window,
    // and the store and prompter outlive the window that was given raw pointers to them. Keep view
    // declared after them.
    fixtures::ScratchDir dir{"usermapwindow"};
    std::unique_ptr<TResFStore> store;
    TScriptedPrompter prompter;
    std::unique_ptr<MapChild> view;
    // Plain pointer from LoadSampleMainMap; this struct never deletes it.
    TF20Map* main = nullptr;

    // The order matters: Qt needs its application object before a window is made, and MakeWindow
    // takes the finished store and the prompter. The classifier set goes into its own subfolder,
    // apart from the map files the tests look for beside the sheet.
    explicit UserMapWindow(const fixtures::ClassifierSetOptions& options = {}) {
        TestApp();
        store = Store(dir.Path() + "/classif", options);
        fixtures::WriteF20SSheet(fixtures::SampleSheet(dir.Path(), "N37", 0, 0, 55.0, 37.0));
        view = samplewindow::MakeWindow(store.get(), &prompter);
        main = samplewindow::LoadSampleMainMap(view.get(), store.get(), dir.Path());
    }
    ~UserMapWindow() { view.reset(); }

    // Joins without a separator, so the name must begin with a slash, as in "/N37.ppc".
    std::string Path(const char* name) const { return dir.Path() + name; }
};

}  // namespace

TEST(UserMapWindow, FileBesideTheMainMapOpensMemoryOnly) {
    UserMapWindow w;
    // The second argument picks the kind of set: true gives the .ppc family, false the .pvc family
    // used in later tests.
    TF20Map* made = w.view->CreateUserMapFile(w.main, true);
    ASSERT_NE(made, nullptr);
    // With no N37.ppc on disk yet, the window has nothing to confirm, so no prompt may appear.
    EXPECT_TRUE(w.prompter.shown.empty());
    EXPECT_EQ(made->Type, kObjUserMap);
    EXPECT_EQ(made->StorageFlags, MemoryOnlyMask);
    EXPECT_EQ(made->GetFileName(), w.Path("/N37.ppc"));
    EXPECT_EQ(w.view->adminMaps->GetVirtualMap(), made);
    EXPECT_GE(w.view->adminMaps->IndexOfMap(made), 0);
    // The new map joins the window's list without taking over the main role, which the GetMainMap
    // check below confirms from the other side.
    EXPECT_FALSE(made->Param->Flags & kParamMainMap);
    for (const char* f : {"/N37.ppc", "/N37.spc", "/N37.mpc", "/N37.hpc"})
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(w.Path(f)))) << f;
    EXPECT_EQ(w.view->adminMaps->GetMainMap(), w.main);

    // The set exists: "Нет" and no name given make nothing.
    w.prompter.answers = {false};
    EXPECT_EQ(w.view->CreateUserMapFile(w.main, true), nullptr);
    // Two prompts in order: the question about replacing, then the save dialog, which gets no name
    // because the script holds none. ASSERT stops the test here, before shown[0] and shown[1] are
    // indexed.
    ASSERT_EQ(w.prompter.shown.size(), 2u);
    EXPECT_EQ(w.prompter.shown[0].title, QString("Подтвердите"));
    EXPECT_EQ(w.prompter.shown[0].text,
              QString("Файл %1 уже существует, заменить?").arg(QString::fromStdString(w.Path("/N37.ppc"))));
    EXPECT_EQ(w.prompter.shown[1].title, QString("Сохранить карту как..."));
    EXPECT_EQ(fixtures::SizeOf(w.Path("/N37.spc")), 240) << "the shown set is untouched";

    // "Нет" with another name makes that set.
    w.prompter.answers = {false};
    w.prompter.names = {QString::fromStdString(w.Path("/other.ppc"))};
    TF20Map* other = w.view->CreateUserMapFile(w.main, true);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetFileName(), w.Path("/other.ppc"));
}

// "Нет" to replacing the set beside the main map, then a name typed in the save dialog:
// the map made is the set of that name of the map's own kind, whatever extension was
// typed; a name with nothing before its extension is refused, and nothing is made.
TEST(UserMapWindow, AnotherNameGivesTheSetOfTheMapsKind) {
    // One row per typed name. The kind flag decides the extension, not the typing: "/o2.pvc" with
    // tactical true becomes "/o2.ppc", while "/o4.ppc" with false becomes "/o4.pvc".
    struct Case {
        const char* typed;
        bool tactical;
        const char* made;  // null: refused
    };
    const Case cases[] = {
        {"/o1.txt", true, "/o1.ppc"}, {"/o2.pvc", true, "/o2.ppc"}, {"/o3.hpc", true, "/o3.ppc"},
        {"/o4.ppc", false, "/o4.pvc"}, {"/.ppc", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh window per row, so files and recorded prompts of one case cannot affect the
        // next.
        UserMapWindow w;
        const char* beside = c.tactical ? "/N37.ppc" : "/N37.pvc";
        // A three-byte file is enough to trigger the replace question, and its size shows later
        // whether it was overwritten.
        fixtures::WriteAll(w.Path(beside), {1, 2, 3});
        w.prompter.answers = {false};
        w.prompter.names = {QString::fromStdString(w.Path(c.typed))};
        TF20Map* made = w.view->CreateUserMapFile(w.main, c.tactical);
        EXPECT_EQ(fixtures::SizeOf(w.Path(beside)), 3) << "the set beside is untouched";
        if (!c.made) {
            EXPECT_EQ(made, nullptr);
            // The third prompt is the refusal, after the replace question and the save dialog.
            ASSERT_EQ(w.prompter.shown.size(), 3u);
            EXPECT_EQ(w.prompter.shown[2].text,
                      QString::fromUtf8("Не выполнено\nНе задано имя файла: ") + QString::fromStdString(w.Path(c.typed)));
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(w.Path("/.spc"))));
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetFileName(), w.Path(c.made));
        // The set's four files, and no file by the name typed unless it is one of them.
        const std::string stem = w.Path(c.made).substr(0, w.Path(c.made).size() - 3);
        // The stem keeps its dot and loses the last three characters: "/o1.ppc" gives "/o1.", and
        // adding "s" and "pc" gives "/o1.spc".
        const std::string kind = c.tactical ? "pc" : "vc";
        for (const char* letter : {"p", "s", "m", "h"})
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(stem + letter + kind))) << letter;
        const QString typed = QString::fromStdString(w.Path(c.typed));
        // "/o3.hpc" ends in "pc" and is itself a member of the set made, so it is skipped;
        // "/o1.txt" and "/o2.pvc" must not appear on disk.
        if (!typed.endsWith(QString::fromStdString(kind)))
            EXPECT_FALSE(QFileInfo::exists(typed));
    }
}

TEST(UserMapWindow, ExistingDataMapReplacedOnYes) {
    UserMapWindow w;
    fixtures::WriteAll(w.Path("/N37.pvc"), {1, 2, 3});
    fixtures::WriteAll(w.Path("/N37.svc"), {1, 2, 3});
    w.prompter.answers = {true};
    TF20Map* made = w.view->CreateUserMapFile(w.main, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type, kObjVectorMap);
    EXPECT_TRUE(made->IsMemoryOnly());
    // The size going from 3 to 240 shows the old file was really replaced, not just opened.
    EXPECT_EQ(fixtures::SizeOf(w.Path("/N37.svc")), 240);
    // Only the replace question is asked; a yes leads to no save dialog.
    ASSERT_EQ(w.prompter.shown.size(), 1u);
}

TEST(UserMapWindow, MissingTacticalLibrary) {
    fixtures::ClassifierSetOptions options;
    // Leaves this one key out of the written set; Store still expects LoadMain to return 0 without
    // it.
    options.omitKeys = {"LIBQOR/SignQor LibFile"};
    UserMapWindow w(options);
    EXPECT_EQ(w.view->CreateUserMapFile(w.main, true), nullptr);
    ASSERT_FALSE(w.prompter.shown.empty());
    // The text is compared exactly, including its doubled and trailing spaces.
    EXPECT_EQ(w.prompter.shown.back().text, QString("Не  найдена библиотека знаков ОТО  "));
    EXPECT_EQ(w.prompter.shown.back().icon, TUserPrompter::Icon::Critical);
    // Counted beforehand so that the next check proves CreateVirtMap adds exactly one message of
    // its own.
    const size_t shown = w.prompter.shown.size();
    EXPECT_EQ(w.view->CreateVirtMap(w.main, true), nullptr);
    EXPECT_EQ(w.prompter.shown.size(), shown + 1);
    // Only the main map remains, so neither failed call left a map in the list.
    EXPECT_EQ(w.view->adminMaps->Count(), 1);
}

TEST(UserMapWindow, OperationalMap) {
    UserMapWindow w;
    TOtoMap* virt = w.view->CreateVirtMap(w.main, true);
    ASSERT_NE(virt, nullptr);
    EXPECT_EQ(virt->StorageFlags, MemoryOnlyMask);
    EXPECT_EQ(virt->GetTitle(), Cp1251("Оперативная карта"));
    EXPECT_EQ(virt->GetFileName(), "VirtMap");
    EXPECT_EQ(virt->GetName(), "0N35000000000000");
    EXPECT_EQ(virt->Scale, 25000);
    EXPECT_EQ(w.view->adminMaps->GetVirtualMap(), virt);
    ASSERT_EQ(virt->Size(), 2);

    // Rows follow the plane order in the map; the frame is looked up below in plane 0.
    struct PlaneRow {
        const char* name;
        const char* code;
        bool active;
    } rows[] = {{"Системный", "00000000", false}, {"Обстановка", "T0000000", true}};
    for (int i = 0; i < 2; ++i) {
        auto* plane = dynamic_cast<TPlane*>(virt->At(i));
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->GetName(), Cp1251(rows[i].name));
        EXPECT_EQ(plane->GetCode(), rows[i].code);
        EXPECT_EQ(plane->IsActive(), rows[i].active) << rows[i].code;
        EXPECT_TRUE(plane->Style.PlaneFlags() & TPlaneStyle::kAntialias) << rows[i].code;
    }
    auto* system = dynamic_cast<TPlane*>(virt->At(0));
    ASSERT_EQ(system->Size(), 1);
    auto* frame = dynamic_cast<TOtoObj*>(system->At(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Code.str(), "14000000");
    EXPECT_EQ(frame->Code2.str(), "00000000");
    EXPECT_EQ(frame->Kind, '2');
    EXPECT_EQ(frame->Flag, '0');
    EXPECT_EQ(frame->Style.ColourIndex, 13);
    EXPECT_EQ(frame->Style.SignNumber, 1);
    double ring[10] = {};
    ASSERT_EQ(frame->GetPoints(ring), 5);
    // Five x, y pairs tracing a square of side 10000, with the first corner repeated to close it.
    const double expected[10] = {0, 0, 10000, 0, 10000, 10000, 0, 10000, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ring[i], expected[i]) << i;
    EXPECT_EQ(frame->FirstPnt.X, 0.0);
    EXPECT_EQ(frame->LastPnt.Y, 0.0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(w.Path("/N37.ppc")))) << "nothing written";

    // A user map as source gives none.
    EXPECT_EQ(w.view->CreateVirtMap(virt, true), nullptr);
    EXPECT_EQ(w.view->CreateVirtMap(nullptr, true), nullptr);
}

TEST(UserMapWindow, FromWindowNeedsARegionPassport) {
    UserMapWindow w;
    QString name = QString::fromStdString(w.Path("/from.ppc"));
    EXPECT_FALSE(w.view->CreateUserMapFromWindow(name)) << "a sheet's file has no \"rag\"";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(w.Path("/from.spc"))));
    QString asked;
    // Without a name the window opens the save dialog, and the empty script makes the call fail.
    // The single recorded prompt also shows that the earlier call, which had a name, asked
    // nothing.
    EXPECT_FALSE(w.view->CreateUserMapFromWindow(asked));
    ASSERT_EQ(w.prompter.shown.size(), 1u);
    EXPECT_EQ(w.prompter.shown[0].title, QString("Сохранить файл как..."));

    TestApp();
    fixtures::ScratchDir dir("usermapwindowbare");
    auto store = Store(dir.Path());
    // No main map is loaded into this window, so the call must fail even with a name given.
    MapChild bare(store.get(), QString());
    QString none = QString::fromStdString(dir.Path() + "/x.ppc");
    EXPECT_FALSE(bare.CreateUserMapFromWindow(none));
}

}  // namespace test_usermapwindow_cases

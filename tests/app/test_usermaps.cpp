// The main window's user-map commands: open (in place of the shown user map), add,
// create; the tactical sign set a ".ppc" name needs; the remembered names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/brevane.h"
#include "filedialoganswers.h"
#include "menuclicks.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/mythreadloadw.h"
#include "model/tf20map.h"
#include "model/tresfstore.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_usermaps_cases {

namespace {

using apptest::FileDialogAnswers;

// Also keeps the filters the choosers were given.
class FilterPrompter : public TScriptedPrompter {
public:
    // The filter is noted before the base class answers, so it is kept even when the scripted
    // answer is an empty name.
    QString OpenFileName(const QString& title, const QString& folder, const QString& filter) override {
        filters << filter;
        return TScriptedPrompter::OpenFileName(title, folder, filter);
    }
    QString SaveFileName(const QString& title, const QString& proposed, const QString& filter) override {
        filters << filter;
        return TScriptedPrompter::SaveFileName(title, proposed, filter);
    }
    // Open and save choosers append to this one list in call order and nothing clears it. A test
    // that opens first and then saves finds the open filter at 0 and the save filter at 1.
    QStringList filters;
};

// Runs the event loop in slices of up to 20 ms until the condition holds or the time runs out. A
// timeout only returns false, so a caller that depends on the condition has to check the result or
// the state itself.
bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met during the last slice still counts.
    return done();
}

// A classifier (optionally without its tactical sign library), a sample sheet, a region
// passport over it and user maps of both kinds.
struct Files {
    explicit Files(bool tacticalLibrary) : dir("app_usermaps") {
        fixtures::ClassifierSetOptions options;
        // Without this key the classifier names no tactical sign library, which makes a later
        // request for the set fail while the rest of the classifier still loads.
        if (!tacticalLibrary) options.omitKeys = {"LIBQOR/SignQor LibFile"};
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/classif", options);
        ini = set.iniPath;
        optionsFile = set.optionsPath;
        const fixtures::F20SSheetSpec sheetSpec = fixtures::SampleSheet(dir.Path(), "N3701", 0, 0, 55.0, 37.0);
        sheet = Q(fixtures::WriteF20SSheet(sheetSpec).Passport);
        rag = Path("region.rag");
        fixtures::WriteRegionPassport(rag.toStdString(), {sheetSpec});
        tac = User("tac", "pc");
        tac2 = User("tac2", "pc");
        data = User("dat", "vc");
        // A user data map whose base name contains "_ppc": its extension is pvc, but the name
        // still meets the tactical pattern.
        dataPpcName = User("map_ppc", "vc");
    }
    // Writes a map at the same position as the sample sheet and returns its passport's path. The
    // suffix completes the extension: "pc" gives tac.ppc with its spc, mpc and hpc companions,
    // "vc" gives dat.pvc.
    QString User(const std::string& base, const std::string& suffix) {
        fixtures::F20SSheetSpec s = fixtures::SampleSheet(dir.Path(), base, 0, 0, 55.0, 37.0);
        s.Suffix = suffix;
        return Q(fixtures::WriteF20SSheet(s).Passport);
    }
    static QString Q(const std::string& s) { return QString::fromStdString(s); }
    QString Path(const QString& name) const { return Q(dir.Path()) + "/" + name; }

    fixtures::ScratchDir dir;
    std::string ini, optionsFile;
    QString sheet, rag, tac, tac2, data, dataPpcName;
};

// A main window over a file set of its own, so that loaded signs, remembered names and opened maps
// do not pass from one instance to the next.
struct UserMapMain {
    explicit UserMapMain(bool tacticalLibrary = true) : files(tacticalLibrary) {
        // Comes before the window is built, because a QWidget needs an existing QApplication.
        TestApp();
        w = std::make_unique<Brevane>();
        w->resourceStore = new TResFStore(files.ini, files.optionsFile);
        EXPECT_GE(w->resourceStore->LoadMain(), 0);
        // Points the remembered names at an ini file in the scratch folder; Setting() reads the
        // same path back.
        w->settingsPath = files.Path("SetParam.ini");
        w->appDir = files.Q(files.dir.Path());
        auto script = std::make_unique<FilterPrompter>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        said = script.get();
        w->SetPrompter(std::move(script));
        w->show();
    }
    ~UserMapMain() {
        w->mdiArea->closeAllSubWindows();
        w.reset();
    }
    // The load runs on a thread, so the call returns before the sheet is there. The wait needs
    // both the thread gone and a map window active; then the progress bar gets up to 5 seconds to
    // hide. Callers check the result for null, which is how a load that never finished shows up.
    MapChild* LoadSheet() {
        w->StartMapLoad(files.sheet, {}, false, false);
        WaitFor([&] { return !w->loadThread && w->activeMapChild(); });
        WaitFor([&] { return !w->progressBar->isVisible(); }, 5000);
        return w->activeMapChild();
    }
    // The user maps of a window, by file name.
    static QStringList UserMaps(MapChild* child) {
        QStringList names;
        // Keeps the window's own order, so the tests can compare whole lists: a map added second
        // is expected second. IsMemoryOnly() is what separates user maps from the sheets.
        for (TObj* m : child->adminMaps->maps)
            if (auto* map = dynamic_cast<TF20Map*>(m); map && map->IsMemoryOnly())
                names << QString::fromStdString(map->GetFileName());
        return names;
    }
    // A key that was never written reads as an empty string, so comparing it with a path fails
    // cleanly.
    QString Setting(const QString& key) const {
        return QSettings(w->settingsPath, QSettings::IniFormat).value(key).toString();
    }

    // Declared before the window, so the files are made first and outlive it.
    Files files;
    std::unique_ptr<Brevane> w;
    FilterPrompter* said = nullptr;
};

const QString kFilter = QString::fromUtf8("Пользовательские карты ОТО (*.ppc *.PPC);;Карты пользовательских данных (*.pvc *.PVC)");

}  // namespace

TEST(UserMapCommands, FiltersKeysAndNoChoice) {
    UserMapMain m;
    MapChild* child = m.LoadSheet();
    ASSERT_NE(child, nullptr);

    {
        // The answers live only for this block, so the add below starts with its own file and an
        // empty filter list. value(0) gives an empty string if no dialog was opened, which fails
        // the comparison instead of going out of range.
        FileDialogAnswers answers({m.files.tac});
        m.w->openUserMap();
        EXPECT_EQ(answers.filters.value(0), kFilter);
    }
    EXPECT_EQ(m.Setting("NameUser"), QFileInfo(m.files.tac).absoluteFilePath());
    EXPECT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.tac});

    {
        FileDialogAnswers answers({m.files.data});
        m.w->addUserMap();
        EXPECT_EQ(answers.filters.value(0), kFilter);
    }
    // Open and add remember their last file under separate keys, NameUser and NameAddUserMap, both
    // as absolute paths.
    EXPECT_EQ(m.Setting("NameAddUserMap"), QFileInfo(m.files.data).absoluteFilePath());
    EXPECT_EQ(UserMapMain::UserMaps(child), (QStringList{m.files.tac, m.files.data}));

    // No file chosen: the warning, nothing changes.
    for (int add = 0; add < 2; ++add) {
        // Cleared on each pass, so the count of one belongs to this command alone: pass 0 is open,
        // pass 1 is add.
        m.said->shown.clear();
        FileDialogAnswers answers({});
        add ? m.w->addUserMap() : m.w->openUserMap();
        ASSERT_EQ(m.said->shown.size(), 1u) << add;
        EXPECT_EQ(m.said->shown[0].icon, TUserPrompter::Icon::Warning);
        EXPECT_EQ(m.said->shown[0].title, QString("ТЕРВАН"));
        EXPECT_EQ(m.said->shown[0].text, QString("Нет пользовательских данных "));
        EXPECT_EQ(UserMapMain::UserMaps(child), (QStringList{m.files.tac, m.files.data})) << add;
    }
}

TEST(UserMapCommands, TacticalSetByName) {
    struct Case {
        const char* name;
        // A pointer to a member, since the paths do not exist until each case builds its own
        // Files; it is resolved below with m.files.*(c.file).
        QString Files::*file;
        bool loads;
    } cases[] = {
        {"x.ppc", &Files::tac, true},
        {"x.pvc", &Files::data, false},
        {"map_ppc.pvc: the dot of the pattern matches '_'", &Files::dataPpcName, true},
    };
    for (const Case& c : cases) {
        UserMapMain m;
        MapChild* child = m.LoadSheet();
        ASSERT_NE(child, nullptr) << c.name;
        // The set must not be there before the map is opened, or the counts below would say
        // nothing about what the name caused. This is why each case has a new window and store.
        ASSERT_EQ(m.w->resourceStore->Count("LIBQOR"), 0) << c.name;
        EXPECT_GT(m.w->OpenUserMapInWindow(m.files.*(c.file), child), 0) << c.name;
        // Compares in both directions: a tactical name must fill the library and its table, a
        // plain data name must leave both empty.
        EXPECT_EQ(m.w->resourceStore->Count("LIBQOR") > 0, c.loads) << c.name;
        EXPECT_EQ(m.w->resourceStore->Count("TABLIBQOR") > 0, c.loads) << c.name;
    }
    // Upper case alike.
    UserMapMain m;
    MapChild* child = m.LoadSheet();
    ASSERT_NE(child, nullptr);
    const QString upper = m.files.Path("UP.PPC");
    // All four files of the set are copied under upper-case extensions. For SPC, "tac.ppc" loses
    // its last three letters, gains "spc", and is copied to "UP.SPC".
    for (const char* ext : {"PPC", "SPC", "MPC", "HPC"})
        ASSERT_TRUE(QFile::copy(m.files.tac.left(m.files.tac.size() - 3) + QString(ext).toLower(),
                                m.files.Path(QString("UP.") + ext)));
    EXPECT_GT(m.w->OpenUserMapInWindow(upper, child), 0);
    EXPECT_GT(m.w->resourceStore->Count("LIBQOR"), 0);
}

TEST(UserMapCommands, MissingTacticalLibraryKeepsTheShownMap) {
    UserMapMain m(false);
    MapChild* child = m.LoadSheet();
    ASSERT_NE(child, nullptr);
    // A data map needs no tactical signs, so it opens even without the library and gives the
    // failed open something to keep.
    m.w->openUserMap(m.files.data);
    ASSERT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.data});
    m.said->shown.clear();
    m.w->openUserMap(m.files.tac);
    ASSERT_EQ(m.said->shown.size(), 1u);
    EXPECT_EQ(m.said->shown[0].icon, TUserPrompter::Icon::Critical);
    EXPECT_EQ(m.said->shown[0].title, QString());
    EXPECT_EQ(m.said->shown[0].text, QString("Не  найдена библиотека знаков ОТО  SignQor LibFile"));
    EXPECT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.data}) << "a failed open keeps the old map";
}

TEST(UserMapCommands, OpenReplacesAddRefusesTwice) {
    UserMapMain m;
    MapChild* child = m.LoadSheet();
    ASSERT_NE(child, nullptr);
    m.w->openUserMap(m.files.tac);
    ASSERT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.tac});
    // Kept only to compare addresses: after the same file is opened again the list of names looks
    // the same, and only a different object shows that the map was really replaced.
    TObj* first = child->adminMaps->GetUserMap();

    // The same map again: it replaces the shown one.
    m.said->shown.clear();
    m.w->openUserMap(m.files.tac);
    EXPECT_TRUE(m.said->shown.empty());
    EXPECT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.tac});
    EXPECT_NE(child->adminMaps->GetUserMap(), first);

    // Another one replaces it too.
    m.w->openUserMap(m.files.tac2);
    EXPECT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.tac2});

    // A failed open keeps the shown map.
    m.w->openUserMap(m.files.Path("none.ppc"));
    // The list was last cleared before the second open, so a count of one also proves that the two
    // successful opens said nothing.
    ASSERT_EQ(m.said->shown.size(), 1u);
    EXPECT_EQ(m.said->shown[0].icon, TUserPrompter::Icon::Critical);
    EXPECT_EQ(m.said->shown[0].text, GetErrorText(kErrOpenRecords));
    EXPECT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.tac2});

    // Added twice: -46 the second time.
    m.said->shown.clear();
    {
        FileDialogAnswers answers({m.files.tac2});
        m.w->addUserMap();
    }
    ASSERT_EQ(m.said->shown.size(), 1u);
    // Add refuses a map that is already in the window, whereas open with the same file replaces it
    // without a message.
    EXPECT_EQ(m.said->shown[0].text, GetErrorText(kErrMapLoaded));
    EXPECT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.tac2});
}

TEST(UserMapCommands, CreateUserMap) {
    UserMapMain m;
    // Without a map window: the set is made from a region passport and not opened.
    m.said->names = {m.files.rag, m.files.Path("fresh.map.ppc")};
    m.w->createUserMap();
    // The script records choosers along with messages, so entries 0 and 1 are the open and save
    // dialogs; more may follow them.
    ASSERT_GE(m.said->shown.size(), 2u);
    EXPECT_EQ(m.said->shown[0].title, QString("Открыть паспорт района топоосновы "));
    EXPECT_EQ(m.said->filters.value(0), QString("Файл паспорта района  (*.rag)"));
    EXPECT_EQ(m.said->shown[1].title, QString("Сохранить пользовательскую карту как..."));
    EXPECT_EQ(m.said->filters.value(1),
              QString("Пользовательские карты ОТО (*.ppc);;Карты пользовательских данных (*.pvc)"));
    // The chosen name is cut at its first dot before the extensions are added: "fresh.map.ppc"
    // becomes fresh.ppc, fresh.spc, fresh.mpc and fresh.hpc.
    for (const char* f : {"fresh.ppc", "fresh.spc", "fresh.mpc", "fresh.hpc"})
        EXPECT_TRUE(QFileInfo::exists(m.files.Path(f))) << f;
    EXPECT_EQ(m.w->mdiArea->subWindowList().size(), 0);

    // No passport chosen: nothing.
    m.said->shown.clear();
    // An empty name stands for a cancelled chooser. The count of one below means the save dialog
    // was never reached.
    m.said->names = {QString()};
    m.w->createUserMap();
    EXPECT_EQ(m.said->shown.size(), 1u);

    // In a window of a sheet (its file is no region passport): nothing is made, the
    // shown user map stays.
    MapChild* child = m.LoadSheet();
    ASSERT_NE(child, nullptr);
    m.w->openUserMap(m.files.tac);
    // Only a save name is queued, because with a map window open the command takes that window's
    // file instead of asking for a passport.
    m.said->names = {m.files.Path("fromsheet.ppc")};
    m.w->createUserMap();
    EXPECT_FALSE(QFileInfo::exists(m.files.Path("fromsheet.spc")));
    EXPECT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.tac});

    // Then the new set opens in the window in place of the shown one.
    m.w->openUserMap(m.files.Path("fresh.ppc"));
    EXPECT_EQ(UserMapMain::UserMaps(child), QStringList{m.files.Path("fresh.ppc")});
}

// "Построение буферных зон..." with a user map active: the operational map is refused
// with "Не выполнено,не создана виртуальная карта", and the command does not stay armed:
// no prompt to pick objects, its button up, and a click with Ctrl on an object of the
// sheet picks nothing for it.
TEST(UserMapCommands, ABufferZoneRefusedDoesNotStayArmed) {
    UserMapMain m;
    MapChild* child = m.LoadSheet();
    ASSERT_NE(child, nullptr);
    m.w->openUserMap(m.files.tac);
    TObj* user = child->adminMaps->GetUserMap();
    ASSERT_NE(user, nullptr);
    // The refusal depends on the user map being the active one, so this is checked before the
    // command is given.
    ASSERT_EQ(child->adminMaps->GetActiveMap(), user);
    // The map window has a prompter of its own; sharing the script puts its refusal in the same
    // list.
    child->prompter = m.said;
    m.said->shown.clear();
    // The status text before the command, to be found unchanged after the refusal.
    const QString prompt = m.w->statusField0->text();

    QAction* zone = m.w->ui.ActionByName(QStringLiteral("zoneAct"));
    ASSERT_TRUE(apptest::ChooseFromMenu(m.w->ui.menuBar, zone));
    ASSERT_TRUE(WaitFor([&] { return !m.said->shown.empty(); }, 10000));
    ASSERT_EQ(m.said->shown.size(), 1u);
    EXPECT_EQ(m.said->shown[0].text, QString::fromUtf8("Не выполнено,не создана виртуальная карта"));
    // Lets anything queued behind the message run first, so that a late change of prompt or button
    // would be caught by the checks.
    QApplication::processEvents();
    EXPECT_EQ(m.w->statusField0->text(), prompt);
    EXPECT_FALSE(zone->isChecked());
    for (QToolButton* button : apptest::ToolButtonsOf(*m.w, zone)) EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(child->modeFunTask, ModeFunTask::NoTask);
    EXPECT_EQ(child->modeFun, ModeFun::None);

    // The sheet's point sign, clicked with Ctrl.
    double sx = 0, sy = 0;
    // The sign's place goes from map to scene coordinates and then to viewport pixels, which is
    // what the mouse event takes.
    child->MapToScene(1000.0, 1000.0, &sx, &sy);
    QTest::mouseClick(child->viewport(), Qt::LeftButton, Qt::ControlModifier, child->mapFromScene(QPointF(sx, sy)));
    QApplication::processEvents();
    EXPECT_TRUE(child->selectedObjs.isEmpty());
    EXPECT_TRUE(child->editObjs.isEmpty());
    // Still the one refusal from before: the click brought up no further message.
    EXPECT_EQ(m.said->shown.size(), 1u);
}

}  // namespace test_usermaps_cases

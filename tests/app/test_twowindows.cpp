// One map set shown in two map windows, through the main window as the user drives it:
// "Открыть карту..." with its file dialog, Ctrl+A and a click to pick, the keys 6 and 5
// to move, Delete, the selection menu's "Копирование " and "Вставка в точку", "Отмена"
// (the undo), then the set reopened from its files.
// - A region whose sheet another window shows does not carry that sheet to its own
//   meridian on disk: it shows the sheet carried in memory and refuses its edits with the
//   reason, while the sheet's own window edits on the sheet's meridian; the region opened
//   later carries those edits to the right place.
// - A window whose set another window has written since it read it refuses its edits
//   with the reason, and the other window's edit stays as it was made; a window that read
//   the set after that edit edits it.
// - A new user map is not written over a set another window shows, by any name that
//   derives to it, nor over a sheet of the window's own region; "Поиск площадок" says so
//   before asking to replace the set.
// - A region reached through a folder of hard links to its files is the same set.
// - A sheet carried in memory while another window held it says, in the status bar and
//   in its refusals, that reopening the region makes it editable.
// Two copies of the program on one set (the second one a process of its own, see
// tests/secondcopy) keep the same guarantees: no carry of a set the other holds, an edit
// made by the other refused rather than undone, nothing left held by a copy killed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QDockWidget>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/brevane.h"
#include "appworld.h"
#include "desk.h"
#include "filedialoganswers.h"
#include "editing/qqorharobj.h"
#include "inspect/dialoglayer.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/shownobjects.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapinput.h"
#include "mapwindow/qadminmaps.h"
#include "menuclicks.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/loadmap.h"
#include "model/mythreadloadw.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tpasportreg0.h"
#include "model/tplane.h"
#include "model/toutputset.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "support/secondcopy.h"
#include "tactical/tcreatusermap.h"
#include "support/testapp.h"

namespace test_twowindows_cases {

namespace {

using fixtures::ReadAll;
using fixtures::Shown;
using fixtures::ShownOf;
using Files = std::map<std::string, std::vector<unsigned char>>;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr const char* kLineCode = "31120000";
constexpr const char* kPointCode = "41100000";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Every file of a folder but the load report and the pictures, byte for byte.
Files Snapshot(const std::string& folder) {
    Files out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (e.is_regular_file() && name != "report_load.txt" && e.path().extension() != ".PNG")
            out[name] = ReadAll(e.path());
    }
    return out;
}

// A second folder `other` holding every file of `folder`: hard links to them, or copies.
void FolderBeside(const std::string& folder, const std::string& other, bool hardLinks) {
    std::filesystem::create_directory(other);
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const std::string to = other + "/" + e.path().filename().string();
        if (hardLinks)
            std::filesystem::create_hard_link(e.path(), to);
        else
            std::filesystem::copy_file(e.path(), to);
    }
}

// Two sample sheets on 39 degrees side by side in a folder with their region passport,
// the region on `meridianDeg`.
struct Sheets : fixtures::TwoSheetRegion {
    Sheets(const std::string& parent, const std::string& name, double meridianDeg)
        : fixtures::TwoSheetRegion(fixtures::WriteTwoSheetRegion(parent + "/" + name, meridianDeg)) {}
};

double MeridianOf(const std::string& records) {
    TF20SHeader header;
    header.FromBytes(ReadAll(records).data());
    return header.AxialMeridian;
}

using desk::ChooseNumber;

// The live object of the code in the map, the one of the highest number when several are.
TVObj* LiveOf(const TMap* map, const char* code) {
    TVObj* found = nullptr;
    for (int i = 0; map && i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k));
                    o && !o->Deleted && o->Code.str() == code && (!found || o->Number > found->Number))
                    found = o;
    return found;
}

int LiveCount(const TMap* map, const char* code) {
    int n = 0;
    for (int i = 0; map && i < map->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && o->Code.str() == code)
                    ++n;
    return n;
}

// The points of an object as its map reads them from its files.
std::vector<double> PointsOf(const TVObj* o) {
    std::vector<double> xy;
    if (!o || o->MetricLength == 0) return xy;
    std::vector<unsigned char> raw(o->MetricLength);
    const int got = o->ReadMetric(raw.data(), 0);
    xy.resize(std::size_t(std::max(got, 0)) / 8);
    std::memcpy(xy.data(), raw.data(), xy.size() * 8);
    return xy;
}

// The main window over a generated classifier, boxes answered and recorded by a script.
struct Desk {
    apptest::AppWorld world;
    std::unique_ptr<Brevane> w;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    ChooseNumber chooser;

    Desk() {
        TestApp();
        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = world.StartWindow(std::move(script));
        if (w) w->resize(1000, 760);
    }
    ~Desk() {
        if (!w) return;
        Release();
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        w.reset();
    }
    void Release() {
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (auto* c = qobject_cast<MapChild*>(sub->widget())) {
                c->prompter = nullptr;
                c->SetObjectChooser(nullptr);
            }
    }
    std::string Base() const { return apptest::Std(world.folders.baseDir); }
    QAction* Act(const char* name) const { return w->ui.ActionByName(QLatin1String(name)); }

    // "Открыть карту..." from the menu, the file chosen in its dialog: the new window, or
    // null when none came.
    MapChild* Open(const std::string& file) {
        const int windows = int(w->mdiArea->subWindowList().size());
        const std::size_t boxes = said->shown.size();
        {
            apptest::FileDialogAnswers answers({Q(file)});
            if (!apptest::ChooseFromMenu(w->ui.menuBar, Act("openMapAct"))) return nullptr;
            apptest::SpinUntil([&] {
                return (!w->loadThread || w->loadThread->isFinished()) &&
                       (int(w->mdiArea->subWindowList().size()) > windows || said->shown.size() > boxes);
            });
            for (int i = 0; i < 20; ++i) QApplication::processEvents();
        }
        if (int(w->mdiArea->subWindowList().size()) == windows) return nullptr;
        MapChild* child = w->activeMapChild();
        child->prompter = said;
        child->SetObjectChooser(&chooser);
        return child;
    }
    // Brings the window to the front, as a click on its title does.
    void Front(MapChild* child) {
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (sub->widget() == child) w->mdiArea->setActiveSubWindow(sub);
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    void CloseAll() {
        Release();
        w->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
    }
    // Every window closed and the sheet opened again from its files: what it shows.
    Shown Reopened(const std::string& sheet) {
        CloseAll();
        MapChild* child = Open(sheet);
        auto* map = child ? dynamic_cast<TF20Map*>(child->adminMaps->GetMainMap()) : nullptr;
        return map ? ShownOf(*map) : Shown();
    }
    QPoint ViewPoint(MapChild* child, double x, double y) const {
        double sx = 0, sy = 0;
        child->MapToScene(x, y, &sx, &sy);
        return child->mapFromScene(QPointF(sx, sy));
    }
    // A point of the object away from its vertices, where nothing else lies.
    QPoint PointOn(MapChild* child, const TVObj* o) const {
        const std::vector<double> xy = PointsOf(o);
        if (xy.size() >= 4) return ViewPoint(child, (xy[0] + xy[2]) / 2, (xy[1] + xy[3]) / 2);
        return ViewPoint(child, o->GetFirstPnt().X, o->GetFirstPnt().Y);
    }
    // Ctrl+A, then a click on the object: true when it is the window's current object.
    bool Pick(MapChild* child, const TVObj* o) {
        Front(child);
        if (child->modeFun != ModeFun::PickObjects) QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
        if (child->modeFun != ModeFun::PickObjects) return false;
        chooser.sheet = o->OwnerMap();
        chooser.number = o->Number;
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, PointOn(child, o));
        auto* current = dynamic_cast<TVObj*>(child->currentObj.get());
        return current && current->Number == o->Number;
    }
    // The picked object moved a step to the right with the keys 6 and 5.
    void MoveRight(MapChild* child) {
        QTest::keyClick(child, Qt::Key_6);
        QTest::keyClick(child, Qt::Key_5);
        QApplication::processEvents();
    }
    void Delete(MapChild* child) {
        QTest::keyClick(child, Qt::Key_Delete);
        QApplication::processEvents();
    }
    // "Копирование " from the picked object's menu, then "Вставка в точку" and a click at
    // the map point.
    bool CopyAndPaste(MapChild* child, const TVObj* o, double x, double y) {
        // The paste goes into the active layer: the object's own.
        if (TPlane* plane = o->OwnerPlane()) plane->SetActive(true);
        const QPoint on = PointOn(child, o);
        apptest::MenuChoice copy(U("Копирование "));
        apptest::RightClick(child->viewport(), on, copy);
        if (!copy.chosen) return false;
        if (!Pick(child, o)) return false;
        apptest::MenuChoice paste(U("Вставка в точку"));
        apptest::RightClick(child->viewport(), on, paste);
        if (!paste.chosen) return false;
        QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, ViewPoint(child, x, y));
        QApplication::processEvents();
        return true;
    }
    // A right click on the row of the object's layer in "Слои карты", "Удалить " and "Да"
    // to the question.
    bool DeleteLayerOf(MapChild* child, const TVObj* o) {
        Front(child);
        if (!w->ui.layersAct->isChecked() && !apptest::ChooseFromMenu(w->ui.menuBar, w->ui.layersAct)) return false;
        w->layersDock->raise();
        QApplication::processEvents();
        w->layerDialog->SetPrompter(said);
        QTreeWidget* tree = w->layerDialog->Tree();
        const QList<QTreeWidgetItem*> rows = tree->findItems(FromCp1251(o->OwnerPlane()->GetName()), Qt::MatchExactly);
        if (rows.size() != 1) return false;
        tree->scrollToItem(rows.front());
        said->answers.push_back(true);
        apptest::MenuChoice choice(U("Удалить "));
        apptest::RightClick(tree->viewport(), tree->visualItemRect(rows.front()).center(), choice);
        QApplication::processEvents();
        w->layerDialog->SetPrompter(nullptr);
        return choice.chosen;
    }
    // "Отмена" from the edit menu, Ctrl+Z.
    void Undo(MapChild* child) {
        Front(child);
        apptest::ChooseFromMenu(w->ui.menuBar, Act("otkatObjAct"));
        QApplication::processEvents();
    }
    QString Status() const { return w->statusField0->text(); }
    // "Создать пользовательскую карту..." in the window in front, the name typed in its
    // dialog; the boxes it showed.
    std::vector<TScriptedPrompter::Shown> CreateUserMap(MapChild* child, const QString& name) {
        Front(child);
        const std::size_t from = said->shown.size();
        said->names = {name};
        said->answers = {true, true};  // "yes" to any question of replacing a set
        if (!apptest::ChooseFromMenu(w->ui.menuBar, Act("CreateUserMapAct"))) return {};
        QApplication::processEvents();
        return BoxesSince(from);
    }
    // Closes one window, as its close button does.
    void Close(MapChild* child) {
        for (QMdiSubWindow* sub : w->mdiArea->subWindowList())
            if (sub->widget() == child) {
                child->prompter = nullptr;
                child->SetObjectChooser(nullptr);
                sub->close();
            }
        QApplication::processEvents();
    }
    std::vector<TScriptedPrompter::Shown> BoxesSince(std::size_t from) const {
        return {said->shown.begin() + long(std::min(from, said->shown.size())), said->shown.end()};
    }
};

// Whether a box since `from` said the text of `code`.
bool Told(const std::vector<TScriptedPrompter::Shown>& boxes, int code) {
    for (const auto& box : boxes)
        if (box.text == GetErrorText(code)) return true;
    return false;
}

std::string Texts(const std::vector<TScriptedPrompter::Shown>& boxes) {
    QStringList out;
    for (const auto& b : boxes) out << b.text;
    return out.join(QLatin1Char('|')).toStdString();
}

TF20Map* SheetOf(MapChild* child) {
    return dynamic_cast<TF20Map*>(child->adminMaps->GetMainMap());
}

// The region's sheet whose set is `passport`.
TF20Map* SheetIn(MapChild* child, const std::string& passport) {
    auto* region = dynamic_cast<TReg*>(child->adminMaps->GetMainMap());
    for (int i = 0; region && i < region->Size(); ++i)
        if (auto* s = dynamic_cast<TF20Map*>(region->At(i));
            s &&
            QFileInfo(Q(s->GetFileName())).canonicalFilePath() == QFileInfo(Q(passport)).canonicalFilePath())
            return s;
    return nullptr;
}

// The region read from its files as a load reads it, outside any window.
std::unique_ptr<TReg> LoadedRegion(const std::string& rag, TResFStore* store) {
    FILE* f = std::fopen(rag.c_str(), "rb");
    auto region = std::make_unique<TReg>(f, store, rag);
    std::fclose(f);
    region->PassportFile = nullptr;
    int result = 0;
    if (LoadRegion(TLoadHost(), region.get(), rag, store, result) != region.get()) return nullptr;
    return region;
}

}  // namespace

// A sheet on 39 degrees open in one window, its region on 42 in another: the region shows
// the sheet carried in memory, leaves its files as they are and refuses its edits saying
// why; the sheet's window moves and copies its objects on the sheet's own meridian. The
// region opened later, alone, carries the sheet with those edits: every object lies where
// the region carries it from the sheet as edited, none is placed on the wrong meridian.
TEST(TwoWindows, ARegionLeavesOnDiskASheetAnotherWindowShows) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 42.0);
    const std::string& sheet = r.sheets[0].Passport;

    MapChild* alone = d.Open(sheet);
    ASSERT_NE(alone, nullptr);
    const Files before = Snapshot(r.folder);
    const std::size_t boxes = d.said->shown.size();
    MapChild* region = d.Open(r.rag);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(d.BoxesSince(boxes).empty());
    // The sheet shown alone stays on its meridian, byte for byte; the other one is carried.
    const Files now = Snapshot(r.folder);
    for (const std::string* file :
         {&r.sheets[0].Passport, &r.sheets[0].Records, &r.sheets[0].Metric, &r.sheets[0].Semantics}) {
        const std::string name = std::filesystem::path(*file).filename();
        EXPECT_EQ(now.at(name), before.at(name)) << name;
    }
    EXPECT_DOUBLE_EQ(MeridianOf(r.sheets[0].Records), 39.0 * kDeg);
    EXPECT_DOUBLE_EQ(MeridianOf(r.sheets[1].Records), 42.0 * kDeg);

    // In the region the held sheet takes no edit, and says why.
    TF20Map* carried = SheetIn(region, sheet);
    ASSERT_NE(carried, nullptr);
    const std::vector<double> carriedLine = PointsOf(LiveOf(carried, kLineCode));
    TVObj* carriedPoint = LiveOf(carried, kPointCode);
    ASSERT_NE(carriedPoint, nullptr);
    ASSERT_TRUE(d.Pick(region, carriedPoint));
    std::size_t from = d.said->shown.size();
    d.Delete(region);
    auto told = d.BoxesSince(from);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, GetErrorText(kErrCarriedWhileHeldElsewhere));
    EXPECT_FALSE(carriedPoint->Deleted);

    // In the sheet's window: the line moved, the point copied and pasted.
    TF20Map* own = SheetOf(alone);
    ASSERT_NE(own, nullptr);
    TVObj* line = LiveOf(own, kLineCode);
    ASSERT_TRUE(d.Pick(alone, line));
    from = d.said->shown.size();
    d.MoveRight(alone);
    EXPECT_EQ(d.Status(), U("Операция  выполнена"));
    TVObj* point = LiveOf(own, kPointCode);
    ASSERT_TRUE(d.Pick(alone, point));
    ASSERT_TRUE(d.CopyAndPaste(alone, point, 7000.0, 4000.0));
    EXPECT_TRUE(d.BoxesSince(from).empty()) << Texts(d.BoxesSince(from));
    EXPECT_EQ(LiveCount(own, kPointCode), 2);
    EXPECT_DOUBLE_EQ(MeridianOf(r.sheets[0].Records), 39.0 * kDeg);

    // Where the region puts every object of the sheet as edited: the sheet's files now,
    // copied with the region beside them and carried there by a load.
    const std::string reference = d.Base() + "/reference";
    std::filesystem::create_directories(reference);
    for (const auto& e : std::filesystem::directory_iterator(r.folder))
        if (e.is_regular_file() && e.path().filename() != "report_load.txt")
            std::filesystem::copy_file(e.path(), reference + "/" + e.path().filename().string());
    std::unique_ptr<TReg> expected = LoadedRegion(reference + "/region.rag", d.w->resourceStore);
    ASSERT_NE(expected, nullptr);

    d.CloseAll();
    MapChild* reopened = d.Open(r.rag);
    ASSERT_NE(reopened, nullptr);
    auto* shown = dynamic_cast<TReg*>(reopened->adminMaps->GetMainMap());
    ASSERT_NE(shown, nullptr);
    EXPECT_DOUBLE_EQ(MeridianOf(r.sheets[0].Records), 42.0 * kDeg) << "carried once nothing held it";
    const std::vector<Shown> want = ShownOf(*expected), got = ShownOf(*shown);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t s = 0; s < got.size(); ++s) {
        ASSERT_EQ(got[s].size(), want[s].size()) << "sheet " << s;
        for (std::size_t k = 0; k < got[s].size(); ++k) {
            const auto& g = std::get<4>(got[s][k]);
            const auto& e = std::get<4>(want[s][k]);
            ASSERT_EQ(g.size(), e.size());
            for (std::size_t i = 0; i < g.size(); ++i)
                EXPECT_NEAR(g[i], e[i], 1e-3) << "sheet " << s << " object " << std::get<0>(got[s][k]);
        }
    }
    // And the moved line lies a step to the right of where the region first showed it.
    TVObj* moved = LiveOf(SheetIn(reopened, sheet), kLineCode);
    ASSERT_NE(moved, nullptr);
    const std::vector<double> xy = PointsOf(moved), was = carriedLine;
    ASSERT_EQ(xy.size(), was.size());
    EXPECT_GT(xy[0] - was[0], 1.0);
    EXPECT_LT(std::abs(xy[0] - was[0]), 1000.0) << "placed on another meridian";
}

// One sheet in two windows A and B. What A does first is in the files at once; B, which
// read the set before, refuses what it is asked next with the reason, leaves A's edit as
// it is and writes nothing. The sheet reopened shows A's edit alone.
TEST(TwoWindows, AWindowBehindAnotherWindowsEditRefusesItsOwn) {
    struct Row {
        const char* name;
        const char* code;  // the object both act on
        std::function<bool(Desk&, MapChild*, TVObj*)> first, then;
    };
    auto move = [](Desk& d, MapChild* c, TVObj* o) {
        if (!d.Pick(c, o)) return false;
        d.MoveRight(c);
        return true;
    };
    auto remove = [](Desk& d, MapChild* c, TVObj* o) {
        if (!d.Pick(c, o)) return false;
        d.Delete(c);
        return true;
    };
    auto paste = [](Desk& d, MapChild* c, TVObj* o) {
        return d.Pick(c, o) && d.CopyAndPaste(c, o, 7000.0, 4000.0);
    };
    // "Семантика" and a click on the object: its dialog does not come when the change
    // could be stored nowhere.
    auto characteristics = [](Desk& d, MapChild* c, TVObj* o) {
        int dialogs = 0;
        QQorHarObj::SetRunner([&dialogs](QQorHarObj&) {
            ++dialogs;
            return int(QDialog::Accepted);
        });
        d.Front(c);
        const bool chosen = apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("edmapChangeSemObjAct"));
        d.chooser.sheet = o->OwnerMap();
        d.chooser.number = o->Number;
        if (chosen) QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, d.PointOn(c, o));
        QApplication::processEvents();
        QQorHarObj::SetRunner({});
        return chosen && dialogs == 0;
    };
    const Row rows[] = {
        {"A deletes the line, B moves it", kLineCode, remove, move},
        {"A deletes the point, B moves it", kPointCode, remove, move},
        {"A moves the line, B deletes it", kLineCode, move, remove},
        {"A moves the line, B moves it", kLineCode, move, move},
        {"A moves the point, B copies and pastes it", kPointCode, move, paste},
        {"A pastes a copy of the point, B moves the point", kPointCode, paste, move},
        {"A deletes the point, B edits its characteristics", kPointCode, remove, characteristics},
        {"A moves the line, B deletes its layer in Слои карты", kLineCode, move,
         [](Desk& d, MapChild* c, TVObj* o) { return d.DeleteLayerOf(c, o); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        Sheets r(d.Base(), "maps", 39.0);
        const std::string& sheet = r.sheets[0].Passport;
        MapChild* a = d.Open(sheet);
        MapChild* b = d.Open(sheet);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(a, b);

        const Shown initial = ShownOf(*SheetOf(a));
        std::size_t from = d.said->shown.size();
        ASSERT_TRUE(row.first(d, a, LiveOf(SheetOf(a), row.code)));
        EXPECT_TRUE(d.BoxesSince(from).empty()) << Texts(d.BoxesSince(from));
        const Shown afterA = ShownOf(*SheetOf(a));
        ASSERT_NE(afterA, initial);
        const Files files = Snapshot(r.folder);

        from = d.said->shown.size();
        TVObj* stale = LiveOf(SheetOf(b), row.code);
        ASSERT_NE(stale, nullptr);
        const int planes = SheetOf(b)->Size();
        EXPECT_TRUE(row.then(d, b, stale));
        EXPECT_TRUE(Told(d.BoxesSince(from), kErrMapChangedElsewhere)) << Texts(d.BoxesSince(from));
        EXPECT_EQ(Snapshot(r.folder), files) << "B wrote into the set";
        EXPECT_EQ(SheetOf(b)->Size(), planes) << "B's picture lost a layer its files keep";

        EXPECT_EQ(d.Reopened(sheet), afterA);
    }
}

// A window that read the set after another window's edit is up to date with it and edits
// it; the first window is then behind, and its undo is refused rather than undo over the
// second window's edit.
TEST(TwoWindows, AWindowOpenedAfterAnEditEditsAndTheFirstIsBehindIt) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const std::string& sheet = r.sheets[0].Passport;
    MapChild* a = d.Open(sheet);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(d.Pick(a, LiveOf(SheetOf(a), kLineCode)));
    d.MoveRight(a);
    ASSERT_EQ(d.Status(), U("Операция  выполнена"));

    MapChild* b = d.Open(sheet);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(d.Pick(b, LiveOf(SheetOf(b), kPointCode)));
    std::size_t from = d.said->shown.size();
    d.Delete(b);
    EXPECT_TRUE(d.BoxesSince(from).empty());
    EXPECT_EQ(LiveCount(SheetOf(b), kPointCode), 0);
    const Shown afterB = ShownOf(*SheetOf(b));

    from = d.said->shown.size();
    d.Undo(a);
    EXPECT_TRUE(Told(d.BoxesSince(from), kErrMapChangedElsewhere)) << Texts(d.BoxesSince(from));

    EXPECT_EQ(d.Reopened(sheet), afterB);
}

// "Создать пользовательскую карту..." in a window of the region, named like the user map
// another window of the region shows: refused with the reason before anything is asked
// or written, and the shown map's files stay as they are.
TEST(TwoWindows, ANewUserMapIsNotWrittenOverOneAnotherWindowShows) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const QString user = Q(r.folder + "/plan.ppc");
    MapChild* first = d.Open(r.rag);
    ASSERT_NE(first, nullptr);
    d.said->names = {user};
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
    QApplication::processEvents();
    ASSERT_NE(first->adminMaps->GetUserMap(), nullptr) << Texts(d.BoxesSince(0));
    const Files made = Snapshot(r.folder);

    MapChild* second = d.Open(r.rag);
    ASSERT_NE(second, nullptr);
    const std::size_t from = d.said->shown.size();
    d.said->names = {user};
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
    QApplication::processEvents();
    // The name asked, then the refusal: no question of replacing the set.
    const auto told = d.BoxesSince(from);
    ASSERT_EQ(told.size(), 2u) << Texts(told);
    EXPECT_EQ(told[1].icon, TUserPrompter::Icon::Warning);
    EXPECT_EQ(told[1].text,
              U("Не выполнено\n") + GetErrorText(kErrMapHeldElsewhere) + QStringLiteral("\n") + user);
    EXPECT_EQ(second->adminMaps->GetUserMap(), nullptr);
    EXPECT_EQ(Snapshot(r.folder), made);
}

// "Создать пользовательскую карту..." in a window of the region, named so that the set
// it makes is the user map another window of the region shows: a longer name whose set
// is that one ("u2.v2.ppc" makes "u2.ppc"), and a name without an extension. Refused with
// the reason, naming the set it would have written, before any question; nothing is
// written.
TEST(TwoWindows, ANewUserMapByAnotherNameOfASetAnotherWindowShowsIsRefused) {
    for (const char* typed : {"u2.v2.ppc", "u2"}) {
        SCOPED_TRACE(typed);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        Sheets r(d.Base(), "maps", 39.0);
        const QString user = Q(r.folder + "/u2.ppc");
        MapChild* second = d.Open(r.rag);
        ASSERT_NE(second, nullptr);
        d.CreateUserMap(second, user);
        ASSERT_NE(second->adminMaps->GetUserMap(), nullptr) << Texts(d.BoxesSince(0));
        const Files made = Snapshot(r.folder);

        MapChild* first = d.Open(r.rag);
        ASSERT_NE(first, nullptr);
        const auto told = d.CreateUserMap(first, Q(r.folder + "/") + QString::fromLatin1(typed));
        // The name asked, then the refusal: no question of replacing the set.
        ASSERT_EQ(told.size(), 2u) << Texts(told);
        EXPECT_EQ(told[1].icon, TUserPrompter::Icon::Warning);
        EXPECT_EQ(told[1].text, U("Не выполнено\n") + GetErrorText(kErrMapHeldElsewhere) + QStringLiteral("\n") + user);
        EXPECT_EQ(first->adminMaps->GetUserMap(), nullptr);
        EXPECT_EQ(Snapshot(r.folder), made);
    }
}

// Whether `after` holds every file of `before` byte for byte and, beside them, exactly
// the four files of the tactical user map of the sheet's name (`sheet` with ".ppc").
void ExpectSheetKeptAndUserMapBeside(const Files& before, const Files& after, const std::string& sheet) {
    const std::string stem = std::filesystem::path(sheet).stem().string();
    Files rest = after;
    for (const char* suffix : {".ppc", ".spc", ".mpc", ".hpc"}) EXPECT_EQ(rest.erase(stem + suffix), 1u) << suffix;
    EXPECT_EQ(rest, before) << "the sheet's files byte for byte";
}

// A window of the region names its new user map as one of the region's own sheets (its
// ".p06" passport): that is no user map's name, and the map made is the tactical user map
// of the sheet's name beside it; the sheet is not replaced.
TEST(TwoWindows, ANewUserMapNamedAsASheetOfTheWindowsOwnRegionGoesBesideIt) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const std::string& sheet = r.sheets[0].Passport;
    MapChild* region = d.Open(r.rag);
    ASSERT_NE(region, nullptr);
    const Files before = Snapshot(r.folder);
    const auto told = d.CreateUserMap(region, Q(sheet));
    ASSERT_EQ(told.size(), 1u) << Texts(told);
    auto* user = dynamic_cast<TMap*>(region->adminMaps->GetUserMap());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(std::filesystem::path(user->GetFileName()).filename().string(),
              std::filesystem::path(sheet).stem().string() + ".ppc");
    ExpectSheetKeptAndUserMapBeside(before, Snapshot(r.folder), sheet);
}

// A region opened once, then reached from a second folder of hard links to its files:
// one set. A moves a line; B, behind it, refuses to delete that line or to move a point
// of the sheet, saying why, and writes nothing; the sheet reopened shows A's move.
TEST(TwoWindows, ARegionReachedThroughHardLinksIsOneSet) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const std::string& sheet = r.sheets[0].Passport;
    // In use before it is linked: the first opening writes into the set.
    ASSERT_NE(d.Open(r.rag), nullptr);
    d.CloseAll();
    const std::string other = d.Base() + "/other";
    FolderBeside(r.folder, other, true);
    const std::string linkedSheet = other + "/" + std::filesystem::path(sheet).filename().string();

    MapChild* a = d.Open(r.rag);
    MapChild* b = d.Open(other + "/region.rag");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(d.Pick(a, LiveOf(SheetIn(a, sheet), kLineCode)));
    d.MoveRight(a);
    ASSERT_EQ(d.Status(), U("Операция  выполнена"));
    const Shown afterA = ShownOf(*SheetIn(a, sheet));
    const Files files = Snapshot(r.folder);

    for (const char* code : {kLineCode, kPointCode}) {
        SCOPED_TRACE(code);
        TVObj* stale = LiveOf(SheetIn(b, linkedSheet), code);
        ASSERT_NE(stale, nullptr);
        ASSERT_TRUE(d.Pick(b, stale));
        const std::size_t from = d.said->shown.size();
        if (code == kLineCode)
            d.Delete(b);
        else
            d.MoveRight(b);
        EXPECT_TRUE(Told(d.BoxesSince(from), kErrMapChangedElsewhere)) << Texts(d.BoxesSince(from));
        EXPECT_EQ(Snapshot(r.folder), files) << "B wrote into the set";
    }
    EXPECT_EQ(d.Reopened(sheet), afterA);
}

// A sheet carried in memory, read only, because another window (or another copy of the
// program) showed it as the region opened; that window is closed (the copy ends). The
// region's window still shows the sheet: "Создать пользовательскую карту..." named as the
// sheet makes the tactical user map of the sheet's name beside it, with no question, and
// the sheet's files stay.
TEST(TwoWindows, ANewUserMapNamedAsASheetTheWindowShowsReadOnlyGoesBesideIt) {
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "another copy" : "another window");
        Desk d;
        ASSERT_NE(d.w, nullptr);
        Sheets r(d.Base(), "maps", 42.0);
        const std::string& sheet = r.sheets[0].Passport;
        MapChild* region = nullptr;
        if (copy) {
            SecondCopy other;
            ASSERT_TRUE(other.Started());
            ASSERT_EQ(other.Open(Q(sheet)).front(), QStringLiteral("opened 1 1"));
            region = d.Open(r.rag);
            ASSERT_NE(region, nullptr);
            EXPECT_EQ(d.Status(), GetErrorText(kErrCarriedWhileHeldByOtherProgram));
        } else {
            MapChild* alone = d.Open(sheet);
            ASSERT_NE(alone, nullptr);
            region = d.Open(r.rag);
            ASSERT_NE(region, nullptr);
            EXPECT_EQ(d.Status(), GetErrorText(kErrCarriedWhileHeldElsewhere));
            d.Close(alone);
        }
        const Files before = Snapshot(r.folder);
        const auto told = d.CreateUserMap(region, Q(sheet));
        ASSERT_EQ(told.size(), 1u) << Texts(told);
        EXPECT_NE(region->adminMaps->GetUserMap(), nullptr);
        ExpectSheetKeptAndUserMapBeside(before, Snapshot(r.folder), sheet);
    }
}

// Window A makes the user map r2.ppc; window B of the region opens the same user map.
// A's "Создать пользовательскую карту..." of r2.ppc again, "Да" to every question, is
// refused with the reason: the set B shows stays as it was, file for file.
TEST(TwoWindows, AWindowsOwnUserMapIsNotWrittenOverWhileAnotherWindowShowsIt) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const QString user = Q(r.folder + "/r2.ppc");
    MapChild* a = d.Open(r.rag);
    ASSERT_NE(a, nullptr);
    d.CreateUserMap(a, user);
    ASSERT_NE(a->adminMaps->GetUserMap(), nullptr) << Texts(d.BoxesSince(0));
    MapChild* b = d.Open(r.rag);
    ASSERT_NE(b, nullptr);
    {
        apptest::FileDialogAnswers answers({user});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
    }
    ASSERT_NE(b->adminMaps->GetUserMap(), nullptr) << Texts(d.BoxesSince(0));
    const Files before = Snapshot(r.folder);
    struct stat was {};
    ASSERT_EQ(::stat((r.folder + "/r2.spc").c_str(), &was), 0);

    const auto told = d.CreateUserMap(a, user);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().text,
              U("Не выполнено\n") + GetErrorText(kErrMapHeldElsewhere) + QStringLiteral("\n") + user)
        << Texts(told);
    EXPECT_EQ(Snapshot(r.folder), before);
    struct stat now {};
    ASSERT_EQ(::stat((r.folder + "/r2.spc").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << "the set was written whole under window B";

    // With B closed, A makes it again.
    d.Close(b);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto again = d.CreateUserMap(a, user);
    for (const auto& box : again) EXPECT_NE(box.icon, TUserPrompter::Icon::Warning) << box.text.toStdString();
    ASSERT_EQ(::stat((r.folder + "/r2.spc").c_str(), &now), 0);
    EXPECT_NE(now.st_ino, was.st_ino);
}

// A region's folder hard-linked to another (as cp -al and snapshot tools make them)
// before the region was ever opened, or after an opening that gave one folder a records
// file of its own: each folder opened in a window of its own becomes a set of its own,
// whole. A's move of a line leaves the other folder's files as they were; B deletes that
// line and moves a point of its own sheet; each folder reopened shows its own edits only.
TEST(TwoWindows, HardLinkedFoldersArePartedWhole) {
    for (const bool recordsApart : {false, true}) {
        SCOPED_TRACE(recordsApart ? "records file already apart" : "never opened");
        Desk d;
        ASSERT_NE(d.w, nullptr);
        Sheets r(d.Base(), "maps", 39.0);
        const std::string& sheet = r.sheets[0].Passport;
        const std::string other = d.Base() + "/other";
        FolderBeside(r.folder, other, true);
        if (recordsApart) {
            // What a copy stopped between giving the records file its own inode and the
            // other members theirs leaves: the records file alone apart.
            const std::string copy = r.sheets[0].Records + ".copy";
            std::filesystem::copy_file(r.sheets[0].Records, copy);
            std::filesystem::rename(copy, r.sheets[0].Records);
        }
        const std::string linkedSheet = other + "/" + std::filesystem::path(sheet).filename().string();

        MapChild* a = d.Open(r.rag);
        ASSERT_NE(a, nullptr);
        MapChild* b = d.Open(other + "/region.rag");
        ASSERT_NE(b, nullptr);
        for (const std::string& folder : {r.folder, other})
            for (const auto& e : std::filesystem::directory_iterator(folder)) {
                const std::string ext = e.path().extension();
                if (ext.size() == 4 && (ext[1] == 's' || ext[1] == 'm' || ext[1] == 'h'))
                    EXPECT_EQ(std::filesystem::hard_link_count(e.path()), 1u) << e.path();
            }

        const Files otherBefore = Snapshot(other);
        ASSERT_TRUE(d.Pick(a, LiveOf(SheetIn(a, sheet), kLineCode)));
        d.MoveRight(a);
        ASSERT_EQ(d.Status(), U("Операция  выполнена"));
        const Shown afterA = ShownOf(*SheetIn(a, sheet));
        EXPECT_EQ(Snapshot(other), otherBefore) << "A's move reached the other folder";

        TVObj* line = LiveOf(SheetIn(b, linkedSheet), kLineCode);
        ASSERT_TRUE(d.Pick(b, line));
        std::size_t from = d.said->shown.size();
        d.Delete(b);
        EXPECT_TRUE(d.BoxesSince(from).empty()) << Texts(d.BoxesSince(from));
        EXPECT_EQ(LiveCount(SheetIn(b, linkedSheet), kLineCode), 0);
        ASSERT_TRUE(d.Pick(b, LiveOf(SheetIn(b, linkedSheet), kPointCode)));
        from = d.said->shown.size();
        d.MoveRight(b);
        EXPECT_TRUE(d.BoxesSince(from).empty()) << Texts(d.BoxesSince(from));
        EXPECT_EQ(d.Status(), U("Операция  выполнена"));
        const Shown afterB = ShownOf(*SheetIn(b, linkedSheet));

        EXPECT_EQ(d.Reopened(sheet), afterA);
        EXPECT_EQ(d.Reopened(linkedSheet), afterB);
        EXPECT_NE(afterA, afterB);
    }
}

// A copy of the program killed between the renames of a whole write of a sheet's set
// (the other sheet's files written over it); "Открыть карту..." on the sheet then shows
// the old set, whole, and says that the cut write was undone, naming the files put back.
TEST(TwoWindows, AnOpeningThatUndidACutWriteSaysSo) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const fixtures::F20SSheetFiles& sheet = r.sheets[0];
    ASSERT_NE(d.Open(sheet.Passport), nullptr);
    d.CloseAll();
    // The closed window's maps go, and with them the hold on the set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const Files before = Snapshot(r.folder);
    const fixtures::F20SSheetFiles& other = r.sheets[1];
    QStringList files;
    for (const auto& [to, from] : {std::pair{sheet.Passport, other.Passport}, std::pair{sheet.Records, other.Records},
                                   std::pair{sheet.Metric, other.Metric}, std::pair{sheet.Semantics, other.Semantics}})
        files << Q(to) << Q(from);
    ASSERT_TRUE(WriteFilesKilledAt(int(TOutputSet::Point::Rename), 2, files));
    ASSERT_NE(Snapshot(r.folder), before) << "left mixed by the kill";

    const std::size_t from = d.said->shown.size();
    MapChild* shown = d.Open(sheet.Passport);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Snapshot(r.folder), before) << "the old set whole, nothing beside it";
    const auto boxes = d.BoxesSince(from);
    ASSERT_EQ(boxes.size(), 1u) << Texts(boxes);
    EXPECT_EQ(boxes[0].text, U("Запись файлов была прервана: прежние файлы восстановлены\n") + Q(sheet.Passport) +
                                 QStringLiteral("\n") + Q(sheet.Records));
}

// A settled region folder copied, then the records file of its sheet alone hard-linked
// into the copy (ln), so that both folders have one records file and metric files of
// their own. Linked while nothing shows either, the first opening parts the sets whole:
// A's move stays in A's folder, B opens with every object and B's move stays in B's
// folder. Linked while A's window shows the region, A's next edit is refused with the
// reason and writes nothing into either folder; the region opened again is parted and
// takes the edit.
TEST(TwoWindows, ARecordsFileAloneHardLinkedIntoACopyIsPartedWhole) {
    for (const bool shownWhileLinked : {false, true}) {
        SCOPED_TRACE(shownWhileLinked ? "linked while A shows it" : "linked while closed");
        Desk d;
        ASSERT_NE(d.w, nullptr);
        Sheets r(d.Base(), "maps", 39.0);
        const std::string& sheet = r.sheets[0].Passport;
        ASSERT_NE(d.Open(r.rag), nullptr);
        d.CloseAll();
        const std::string other = d.Base() + "/other";
        FolderBeside(r.folder, other, false);
        const std::string linkedSheet = other + "/" + std::filesystem::path(sheet).filename().string();
        const std::string linkedRecords = other + "/" + std::filesystem::path(r.sheets[0].Records).filename().string();
        auto link = [&] {
            std::filesystem::remove(linkedRecords);
            std::filesystem::create_hard_link(r.sheets[0].Records, linkedRecords);
        };

        MapChild* a = nullptr;
        if (shownWhileLinked) {
            a = d.Open(r.rag);
            ASSERT_NE(a, nullptr);
            link();
            const Files mine = Snapshot(r.folder), theirs = Snapshot(other);
            ASSERT_TRUE(d.Pick(a, LiveOf(SheetIn(a, sheet), kLineCode)));
            const std::size_t from = d.said->shown.size();
            d.MoveRight(a);
            EXPECT_TRUE(Told(d.BoxesSince(from), kErrSetPartlyShared)) << Texts(d.BoxesSince(from));
            EXPECT_EQ(Snapshot(r.folder), mine);
            EXPECT_EQ(Snapshot(other), theirs);
            d.CloseAll();
        } else {
            link();
        }
        a = d.Open(r.rag);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(std::filesystem::hard_link_count(r.sheets[0].Records), 1u) << "parted as it opened";
        EXPECT_EQ(std::filesystem::hard_link_count(linkedRecords), 1u);
        const Files otherBefore = Snapshot(other);
        ASSERT_TRUE(d.Pick(a, LiveOf(SheetIn(a, sheet), kLineCode)));
        d.MoveRight(a);
        ASSERT_EQ(d.Status(), U("Операция  выполнена"));
        const Shown afterA = ShownOf(*SheetIn(a, sheet));
        EXPECT_EQ(Snapshot(other), otherBefore) << "A's move reached the copy";

        const Files aBefore = Snapshot(r.folder);
        MapChild* b = d.Open(other + "/region.rag");
        ASSERT_NE(b, nullptr);
        const int shownInB = int(ShownOf(*SheetIn(b, linkedSheet)).size());
        EXPECT_EQ(shownInB, int(afterA.size())) << "every object of the copy";
        ASSERT_TRUE(d.Pick(b, LiveOf(SheetIn(b, linkedSheet), kPointCode)));
        d.MoveRight(b);
        EXPECT_EQ(d.Status(), U("Операция  выполнена"));
        const Shown afterB = ShownOf(*SheetIn(b, linkedSheet));
        EXPECT_EQ(Snapshot(r.folder), aBefore) << "B's move reached A's folder";

        EXPECT_EQ(d.Reopened(sheet), afterA);
        EXPECT_EQ(d.Reopened(linkedSheet), afterB);
        EXPECT_NE(afterA, afterB);
    }
}

// A sheet on 39 degrees open alone, its region on 42 opened beside it: the region's
// window says in the status bar that the sheet is read only and that reopening the
// region makes it editable. Once the sheet's window is closed the sheet still takes no
// edit, with those words, not with a window that is no longer there; the region opened
// again edits it.
TEST(TwoWindows, ASheetCarriedWhileAnotherWindowHeldItSaysHowToEditIt) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 42.0);
    const std::string& sheet = r.sheets[0].Passport;
    const QString note = GetErrorText(kErrCarriedWhileHeldElsewhere);
    ASSERT_TRUE(note.contains(U("откройте район заново")));
    MapChild* alone = d.Open(sheet);
    ASSERT_NE(alone, nullptr);
    MapChild* region = d.Open(r.rag);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(d.Status(), note);
    d.Front(alone);
    EXPECT_NE(d.Status(), note) << "the sheet's own window takes edits";
    d.Close(alone);
    d.Front(region);
    EXPECT_EQ(d.Status(), note);

    ASSERT_TRUE(d.Pick(region, LiveOf(SheetIn(region, sheet), kPointCode)));
    std::size_t from = d.said->shown.size();
    d.Delete(region);
    auto told = d.BoxesSince(from);
    ASSERT_EQ(told.size(), 1u) << Texts(told);
    EXPECT_EQ(told[0].text, note);

    d.CloseAll();
    MapChild* again = d.Open(r.rag);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(d.Status(), note);
    ASSERT_TRUE(d.Pick(again, LiveOf(SheetIn(again, sheet), kPointCode)));
    from = d.said->shown.size();
    d.Delete(again);
    EXPECT_TRUE(d.BoxesSince(from).empty()) << Texts(d.BoxesSince(from));
    EXPECT_EQ(LiveCount(SheetIn(again, sheet), kPointCode), 0);
}

// A sheet on 39 degrees open in this copy's window; its region on 42 opened by a second
// copy of the program: that copy shows the sheet carried in memory, read only, and leaves
// its files as they are, so this copy's move of the line lands where it was made and is
// there when the sheet is opened again.
TEST(TwoCopies, ARegionInAnotherCopyLeavesOnDiskASheetThisCopyShows) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 42.0);
    const std::string& sheet = r.sheets[0].Passport;
    MapChild* alone = d.Open(sheet);
    ASSERT_NE(alone, nullptr);
    const Files before = Snapshot(r.folder);

    SecondCopy other;
    ASSERT_TRUE(other.Started());
    const QStringList opened = other.Open(Q(r.rag));
    ASSERT_EQ(opened.size(), 3) << opened.join('|').toStdString();
    EXPECT_EQ(opened[1], QStringLiteral("sheet 0 1 %1").arg(kErrCarriedWhileHeldByOtherProgram));
    const Files now = Snapshot(r.folder);
    for (const std::string* file :
         {&r.sheets[0].Passport, &r.sheets[0].Records, &r.sheets[0].Metric, &r.sheets[0].Semantics}) {
        const std::string name = std::filesystem::path(*file).filename();
        EXPECT_EQ(now.at(name), before.at(name)) << name;
    }
    EXPECT_DOUBLE_EQ(MeridianOf(r.sheets[0].Records), 39.0 * kDeg);

    TVObj* line = LiveOf(SheetOf(alone), kLineCode);
    const std::vector<double> was = PointsOf(line);
    ASSERT_TRUE(d.Pick(alone, line));
    const std::size_t from = d.said->shown.size();
    d.MoveRight(alone);
    EXPECT_TRUE(d.BoxesSince(from).empty()) << Texts(d.BoxesSince(from));
    EXPECT_EQ(d.Status(), U("Операция  выполнена"));
    const Shown moved = ShownOf(*SheetOf(alone));
    other.Kill();
    EXPECT_EQ(d.Reopened(sheet), moved);
    const std::vector<double> xy = PointsOf(LiveOf(SheetOf(d.w->activeMapChild()), kLineCode));
    ASSERT_EQ(xy.size(), was.size());
    EXPECT_GT(xy[0] - was[0], 1.0);
    EXPECT_LT(std::abs(xy[0] - was[0]), 1000.0) << "placed on another meridian";
}

// Both copies show the sheet; the other copy moves the line. This copy's window, behind
// the files now, refuses its own move of the line with the reason and writes nothing; the
// sheet opened again shows the other copy's move.
TEST(TwoCopies, AnEditByAnotherCopyIsNotUndoneByThisOne) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const std::string& sheet = r.sheets[0].Passport;
    MapChild* a = d.Open(sheet);
    ASSERT_NE(a, nullptr);
    SecondCopy other;
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(other.Open(Q(sheet)).front(), QStringLiteral("opened 1 1"));
    TVObj* line = LiveOf(SheetOf(a), kLineCode);
    const std::vector<double> was = PointsOf(line);
    ASSERT_EQ(other.Send(QStringLiteral("move 0 %1 500 0").arg(line->Number)), QStringLiteral("result 1"));
    const Files files = Snapshot(r.folder);

    ASSERT_TRUE(d.Pick(a, line));
    const std::size_t from = d.said->shown.size();
    d.MoveRight(a);
    EXPECT_TRUE(Told(d.BoxesSince(from), kErrMapChangedByOtherProgram)) << Texts(d.BoxesSince(from));
    EXPECT_EQ(Snapshot(r.folder), files) << "this copy wrote into the set";

    other.Send(QStringLiteral("close"));
    d.Reopened(sheet);
    const std::vector<double> xy = PointsOf(LiveOf(SheetOf(d.w->activeMapChild()), kLineCode));
    ASSERT_EQ(xy.size(), was.size());
    EXPECT_NEAR(xy[0] - was[0], 500.0, 1e-6) << "the other copy's move";
}

// A copy of the program killed while it showed the sheet keeps nothing of it: the region
// opened next carries the sheet on disk and edits it; a user map set it showed is made
// again over it.
TEST(TwoCopies, ACopyKilledHoldsNothing) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 42.0);
    const std::string& sheet = r.sheets[0].Passport;
    {
        SecondCopy other;
        ASSERT_TRUE(other.Started());
        ASSERT_EQ(other.Open(Q(sheet)).front(), QStringLiteral("opened 1 1"));
        other.Kill();
    }
    MapChild* region = d.Open(r.rag);
    ASSERT_NE(region, nullptr);
    EXPECT_DOUBLE_EQ(MeridianOf(r.sheets[0].Records), 42.0 * kDeg);
    ASSERT_TRUE(d.Pick(region, LiveOf(SheetIn(region, sheet), kPointCode)));
    const std::size_t from = d.said->shown.size();
    d.Delete(region);
    EXPECT_TRUE(d.BoxesSince(from).empty()) << Texts(d.BoxesSince(from));
    EXPECT_EQ(LiveCount(SheetIn(region, sheet), kPointCode), 0);
}

// A user map set another copy shows is not made again over by this copy's "Создать
// пользовательскую карту...": refused with the reason before any question, the set as
// it was.
TEST(TwoCopies, ANewUserMapIsNotWrittenOverOneAnotherCopyShows) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const QString user = Q(r.folder + "/plan.ppc");
    MapChild* region = d.Open(r.rag);
    ASSERT_NE(region, nullptr);
    d.CreateUserMap(region, user);
    ASSERT_NE(region->adminMaps->GetUserMap(), nullptr) << Texts(d.BoxesSince(0));
    d.CloseAll();
    SecondCopy other;
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(other.Open(user).front(), QStringLiteral("opened 1 1"));
    const Files made = Snapshot(r.folder);

    region = d.Open(r.rag);
    ASSERT_NE(region, nullptr);
    const auto told = d.CreateUserMap(region, user);
    ASSERT_EQ(told.size(), 2u) << Texts(told);
    EXPECT_EQ(told[1].text, U("Не выполнено\n") + GetErrorText(kErrMapHeldByOtherProgram) + QStringLiteral("\n") + user);
    EXPECT_EQ(region->adminMaps->GetUserMap(), nullptr);
    EXPECT_EQ(Snapshot(r.folder), made);
}

// A user map opened while another copy of the program is writing its set whole: after
// the wait the map is shown read only, and the status bar says so and that opening it
// again makes it editable. That copy gone, the map shown still takes no edit (it was read
// while the set was being written); opened again, it does.
TEST(TwoCopies, AUserMapOpenedWhileAnotherCopyWritesItSaysHowToEditIt) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    Sheets r(d.Base(), "maps", 39.0);
    const QString user = Q(r.folder + "/plan.ppc");
    MapChild* region = d.Open(r.rag);
    ASSERT_NE(region, nullptr);
    d.CreateUserMap(region, user);
    ASSERT_NE(region->adminMaps->GetUserMap(), nullptr) << Texts(d.BoxesSince(0));
    d.CloseAll();
    region = d.Open(r.rag);
    ASSERT_NE(region, nullptr);
    const QString note = GetErrorText(kErrOpenedWhileRewrittenElsewhere);
    ASSERT_TRUE(note.contains(U("откройте ее заново")));
    auto openUserMap = [&] {
        apptest::FileDialogAnswers answers({user});
        EXPECT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openUserMapAct")));
        QApplication::processEvents();
        return dynamic_cast<TF20Map*>(region->adminMaps->GetUserMap());
    };
    {
        SecondCopy other;
        ASSERT_TRUE(other.Started());
        ASSERT_EQ(other.Send(QStringLiteral("write-and-hang ") + user), QStringLiteral("writing"));
        TF20Map* shown = openUserMap();
        ASSERT_NE(shown, nullptr) << Texts(d.BoxesSince(0));
        EXPECT_TRUE(shown->ReadOnly);
        EXPECT_EQ(d.Status(), note);
        other.Kill();
    }
    EXPECT_EQ(d.Status(), note);
    TF20Map* again = openUserMap();
    ASSERT_NE(again, nullptr) << Texts(d.BoxesSince(0));
    EXPECT_FALSE(again->ReadOnly);
    EXPECT_NE(d.Status(), note);
}

}  // namespace test_twowindows_cases

// The edit mouse of the codes that pick, modify, turn, move and ungroup objects, and
// the undo, each as a script of mouse events on a shown sheet; after each the sheet read
// again from its files must hold what the window shows.

#include <gtest/gtest.h>

#include <cmath>

#include "editengine/tmapeditor.h"
#include "editing/editmodesetup.h"
#include "editing/editwindow.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/tparammap.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"

namespace test_editmouse_cases {

using namespace edtest;

namespace {

const QString kDone = QString::fromUtf8("Операция  выполнена");
// This text has two spaces between the first words, while cancelling from the point menu prompts
// with one; the two cannot stand in for each other in a comparison.
const QString kFailed = QString::fromUtf8("Операция  не выполнена");

// The numbers of the live objects whose points are these (map units, within tol).
std::vector<int> ObjectsWithPoints(TF20Map& map, const std::vector<double>& expected, double tol) {
    // Edits give the result a new number, so results are searched for by their points. Coordinates
    // must agree in order: the same line digitized the other way round is not found. The caller
    // checks that exactly one number comes back.
    std::vector<int> out;
    for (const auto& [number, state] : edittest::StateOf(map)) {
        // Sizes count coordinates, not points: a two-point line has 4. The check also keeps the
        // index below within both vectors.
        if (state.points.size() != expected.size()) continue;
        bool same = true;
        for (size_t i = 0; i < expected.size(); ++i)
            if (std::fabs(state.points[i] - expected[i]) > tol) same = false;
        if (same) out.push_back(number);
    }
    return out;
}

std::vector<double> Flat(std::initializer_list<TPnt> points) {
    // Gives the x, y, x, y order in which the points of a map state are stored, so the two can be
    // compared index by index.
    std::vector<double> out;
    for (const TPnt& p : points) {
        out.push_back(p.X);
        out.push_back(p.Y);
    }
    return out;
}

}  // namespace

TEST(EditModify, DragInsertDeleteAndApply) {
    EditWindow w;
    MapChild& v = w.v();
    // The mode comes first, because the pick is handled by it: it takes 28 into the selection,
    // loads its three vertices into inputPoints and goes on to step 2.
    v.setEditMode(ModeEditTask::ModifPoint);
    w.Pick(28);
    ASSERT_EQ(v.selectedObjs.size(), 1);
    ASSERT_EQ(v.inputPoints.size(), 3);
    EXPECT_EQ(v.editStep, 2);
    EXPECT_EQ(v.modeFun, ModeFun::None);
    EXPECT_EQ(w.Prompts().last(),
              QString::fromUtf8("Укажите точку метрики и перемещайте мышь с нажатой левой клавишей"));

    // The first move after a press drags the vertex nearest to the pointer, however far.
    const QPointF far = w.At(9500, 9500), q = w.At(6000, 5000);
    w.Press(far);
    // The press only starts the entry. The vertex is gripped by the first move, so gripIndex is
    // checked after that.
    EXPECT_TRUE(v.pointEntryStarted);
    w.Move(q);
    // Of the three vertices, the last one (index 2) lies nearest to the press at (9500, 9500); -1
    // stands for no grip.
    EXPECT_EQ(v.editEngine->gripIndex, 2);
    EXPECT_EQ(v.inputPoints[2], w.Snapped(q));
    w.Release(q);
    EXPECT_EQ(v.editEngine->gripIndex, -1);
    EXPECT_FALSE(v.pointEntryStarted);

    // "Вставить точку ": the release point itself goes after the nearest segment's start.
    w.input.pointMenuStep = 4;
    // The right press opens the point menu and the scripted input answers it with pointMenuStep: 4
    // inserts a point, 3 deletes one, 5 ends the edit and 1 cancels it.
    w.RightPress(w.At(9500, 9500));
    const QPointF r = w.At(2000, 5700);
    w.Click(r);
    ASSERT_EQ(v.inputPoints.size(), 4);
    // The click lies closest to the segment from vertex 0 to vertex 1, so the new point takes
    // index 1 and the later ones move up: three vertices become four.
    EXPECT_EQ(v.inputPoints[1], w.Snapped(r));
    EXPECT_EQ(v.editEngine->vertexIndex, 1);

    // Delete the vertex nearest to the release point.
    w.input.pointMenuStep = 3;
    w.RightPress(w.At(9500, 9500));
    // The nearest vertex is the first one, so what remains is the inserted point, the untouched
    // vertex at (3000, 5600) and the dragged one, in the order expected lists them.
    w.Click(w.At(1000, 5600));
    ASSERT_EQ(v.inputPoints.size(), 3);

    // End: the new metric is applied.
    const std::vector<double> expected =
        Flat({w.MapPoint(w.Snapped(r)), TPnt(edittest::kX0 + 3000, edittest::kY0 + 5600),
              w.MapPoint(w.Snapped(q))});
    w.input.pointMenuStep = 5;
    w.RightPress(w.At(9500, 9500));
    EXPECT_EQ(int(v.modeEditTask), 0);
    // The window's own right press in mode 0 then blanks the prompt.
    EXPECT_TRUE(w.Prompts().contains(kDone));
    // The edit replaces the object: 28 stops being live and the new points belong to an object
    // with another number.
    EXPECT_FALSE(w.Live(28));
    EXPECT_EQ(ObjectsWithPoints(w.Map(), expected, 1e-6).size(), 1u);
    EXPECT_TRUE(w.Boxes().isEmpty());
    EXPECT_TRUE(w.FilesMatchMemory());
}

TEST(EditModify, CancelAndGroupedAndPointless) {
    struct Case {
        const char* name;
        int pick;
        QStringList boxes;
        QString prompt;
    };
    const Case cases[] = {
        {"cancel from the point menu", 28, {}, QString::fromUtf8("Операция не выполнена")},
        {"a group member is refused",
         12,
         {QString::fromUtf8("Объект в группе - функция не поддерживается")},
         kFailed},
    };
    for (const Case& c : cases) {
        EditWindow w;
        // The state of the whole sheet is compared afterwards, so a change to any other object
        // would be noticed as well.
        const edittest::MapState before = edittest::StateOf(w.Map());
        w.v().setEditMode(ModeEditTask::ModifPoint);
        w.Pick(c.pick);
        w.input.pointMenuStep = 1;
        // An empty boxes list also tells the rows apart: the cancel row still needs its right
        // press, while the group member has already been refused by the pick, which ended the
        // mode.
        if (c.boxes.isEmpty()) w.RightPress(w.At(9500, 9500));
        EXPECT_EQ(int(w.v().modeEditTask), 0) << c.name;
        EXPECT_EQ(w.Boxes(), c.boxes) << c.name;
        // Looks through all prompts, not just the last, because the right press that cancels is
        // followed by another prompt.
        EXPECT_TRUE(w.Prompts().contains(c.prompt)) << c.name;
        EXPECT_EQ(edittest::StateOf(w.Map()), before) << c.name;
        EXPECT_EQ(w.v().modeFun, ModeFun::None) << c.name;
    }
}

TEST(EditTurn, LevelDragTurnsAsThePreviewShowed) {
    struct Case {
        const char* name;
        double dx;  // scene pixels of a level drag
        std::vector<double> expected;
    };
    using edittest::kX0;
    using edittest::kY0;
    // Object 22 runs from x = 4000 to 5000 at y = 5000. A half turn about its first end takes the
    // far end to 2 * 4000 - 5000 = 3000 and keeps y.
    const Case cases[] = {
        {"to the left: a half turn", -60, {kX0 + 4000, kY0 + 5000, kX0 + 3000, kY0 + 5000}},
        {"to the right: no turn", 60, {kX0 + 4000, kY0 + 5000, kX0 + 5000, kY0 + 5000}},
    };
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        v.setEditMode(ModeEditTask::MoveTurnObj);
        w.Pick(22);
        ASSERT_EQ(v.editObjs.size(), 1) << c.name;
        EXPECT_EQ(w.Prompts().last(),
                  QString::fromUtf8("Укажите точку и перемещайте мышь с нажатой левой кнопкой"));
        // Snapping may put the centre a distance d away from the vertex. A half turn then places
        // that vertex 2d from where it was, which is why the search by points below allows a wide
        // tolerance.
        const QPointF centre = w.Snapped(w.Vertex(22, 0));
        const QPointF end = w.Snapped(w.Vertex(22, 1));
        w.Press(centre);
        // The press alone sets up all three input points, so the first move already has a complete
        // turn to show.
        ASSERT_EQ(v.inputPoints.size(), 3) << c.name;
        // The drag has no y part, so the sign of dx alone sets the direction: 180 degrees to the
        // left, 0 to the right.
        w.Move(centre + QPointF(c.dx, 0));
        // The preview: the far end turned about the press point.
        const QPointF shown = v.editObjs[0][1];
        // A half turn about the centre maps p to 2 * centre - p; without a turn the far end stays
        // on its vertex.
        const QPointF want = c.dx < 0 ? 2 * centre - w.Vertex(22, 1) : w.Vertex(22, 1);
        EXPECT_NEAR(shown.x(), want.x(), 1e-6) << c.name;
        EXPECT_NEAR(shown.y(), want.y(), 1e-6) << c.name;
        (void)end;
        w.Release(centre + QPointF(c.dx, 0));
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        EXPECT_EQ(w.Prompts().last(), kDone) << c.name;
        // Even the drag that turns by nothing replaces the object, so 22 is no longer live in
        // either row.
        EXPECT_FALSE(w.Live(22)) << c.name;
        // The press point may lie up to half a pixel off the vertex.
        EXPECT_EQ(ObjectsWithPoints(w.Map(), c.expected, 6.0).size(), 1u) << c.name;
        EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
    }
}

TEST(EditDelete, CtrlClickAddsOnceAndPlainClickAgain) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        int copies;
    };
    // A second plain click adds the same object again, giving 2 entries; a second Ctrl click takes
    // it out, leaving 0.
    const Case cases[] = {{"plain clicks", Qt::NoModifier, 2},
                          {"Ctrl clicks toggle in the view tool", Qt::ControlModifier, 0}};
    for (const Case& c : cases) {
        EditWindow w;
        w.v().setEditMode(ModeEditTask::DelObj);
        w.Pick(20, 0, c.mods);
        EXPECT_EQ(w.v().selectedObjs.size(), 1) << c.name;
        w.Pick(20, 0, c.mods);
        EXPECT_EQ(w.v().selectedObjs.size(), c.copies) << c.name;
        // The right press is sent only with something selected, and void() gives both branches the
        // same type. With nothing selected, the expected 0 calls also shows that the picks
        // themselves open no quick menu.
        w.v().selectedObjs.isEmpty() ? void() : w.RightPress(w.At(9500, 9500));
        EXPECT_EQ(w.input.quickMenuCalls, c.copies ? 1 : 0) << c.name;
    }
}

TEST(EditMove, DragMovesTheLiveSelection) {
    struct Case {
        const char* name;
        bool emptyEntry;
        QStringList boxes;
    };
    const Case cases[] = {{"all moved", false, {}},
                          {"an entry gone", true, {QString::fromUtf8("Перемещены не все объекты")}}};
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        v.setEditMode(ModeEditTask::MoveObj);
        w.Pick(20);
        w.Pick(22);
        ASSERT_EQ(v.selectedObjs.size(), 2) << c.name;
        // The null entry plays an object that can no longer be found. It must cause the message
        // without stopping the move of the other two.
        if (c.emptyEntry) v.selectedObjs.append(nullptr);
        // What the quick-edit menu's "Выполнить " does before the drag.
        v.moveNeedsPick = false;
        // With the null entry in the list the result may be false, so true is demanded only of the
        // clean selection.
        ASSERT_TRUE(v.ObjMetrToVec(&v.selectedObjs, false) || c.emptyEntry);
        const QPointF a = w.Snapped(w.At(3000, 3000));
        // The shift is taken from two converted points, not from an assumed scale, so it stays
        // right if the view's scale changes. The drag is level, so X alone is enough.
        const TPnt from = w.MapPoint(a), to = w.MapPoint(a + QPointF(40, 0));
        const double shift = to.X - from.X;
        w.Press(a);
        w.Move(a + QPointF(40, 0));
        w.Release(a + QPointF(40, 0));
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        EXPECT_EQ(w.Prompts().last(), kDone) << c.name;
        // The skipped entry brings up a message box, yet the operation counts as done: the prompt
        // above is the same in both rows.
        EXPECT_EQ(w.Boxes(), c.boxes) << c.name;
        using edittest::kX0;
        using edittest::kY0;
        // Object 20 first, then 22 below, both moved by the same shift. A size of 1 also rules out
        // that a selected object was applied twice.
        EXPECT_EQ(
            ObjectsWithPoints(w.Map(), {kX0 + 1000 + shift, kY0 + 5000, kX0 + 2000 + shift, kY0 + 5000}, 1e-6)
                .size(),
            1u)
            << c.name;
        EXPECT_EQ(
            ObjectsWithPoints(w.Map(), {kX0 + 4000 + shift, kY0 + 5000, kX0 + 5000 + shift, kY0 + 5000}, 1e-6)
                .size(),
            1u)
            << c.name;
        EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
    }
}

TEST(EditUngroup, GroupHeadIsUngroupedAtOnce) {
    EditWindow w;
    w.v().setEditMode(ModeEditTask::NoGroupingObj);
    // Picking the group head is enough: the ungrouping runs inside the pick, with no right press,
    // and the mode is back at 0 when it returns.
    w.Pick(11);
    EXPECT_EQ(int(w.v().modeEditTask), 0);
    ASSERT_EQ(w.prompter.shown.size(), 1u);
    EXPECT_EQ(w.prompter.shown[0].icon, TUserPrompter::Icon::Information);
    EXPECT_EQ(w.prompter.shown[0].title, QString::fromUtf8("ТЕРВАН"));
    EXPECT_EQ(w.prompter.shown[0].text, QString::fromUtf8("Разруппирование выполнено"));
    // Looks at every object of the sheet and not just the picked head, since the members must lose
    // their group bits too.
    for (const auto& [number, state] : edittest::StateOf(w.Map())) EXPECT_EQ(state.groupBits, 0) << number;
    EXPECT_TRUE(w.FilesMatchMemory());
}

TEST(EditRefusals, GroupedAndWrongKind) {
    struct Case {
        const char* name;
        ModeEditTask mode;
        int pick;
        QString box;
    };
    const QString grouped = QString::fromUtf8("Объект в группе - функция не поддерживается");
    const QString kind = QString::fromUtf8("Объект данного типа не обрабатывается");
    // Groups are refused for a head (11) as well as for a member (12, 15). The other text is for
    // objects of a kind the mode cannot handle: a point to divide, an area to extend.
    const Case cases[] = {
        {"turn a group member", ModeEditTask::MoveTurnObj, 12, grouped},
        {"thin a group head", ModeEditTask::FilterObj, 11, grouped},
        {"divide a point", ModeEditTask::ClipLine, 2, kind},
        {"divide a group member", ModeEditTask::ClipLine, 15, grouped},
        {"extend an area", ModeEditTask::LongLine, 25, kind},
        {"shorten a group member", ModeEditTask::CutLine, 12, grouped},
        {"replace in a group member", ModeEditTask::RepNewTraject, 15, grouped},
    };
    for (const Case& c : cases) {
        EditWindow w;
        const edittest::MapState before = edittest::StateOf(w.Map());
        // Connected before the mode is set, so it also hears the change into the mode; the last
        // value must then be the 0 of the return.
        QSignalSpy modes(&w.v(), &MapChild::changeMode);
        w.v().setEditMode(c.mode);
        w.Pick(c.pick);
        EXPECT_EQ(int(w.v().modeEditTask), 0) << c.name;
        // Comparing the whole list makes sure that the refusal is reported once.
        EXPECT_EQ(w.Boxes(), QStringList{c.box}) << c.name;
        EXPECT_EQ(w.Prompts().last(), kFailed) << c.name;
        EXPECT_EQ(w.v().modeFun, ModeFun::None) << c.name;
        EXPECT_EQ(Ints(modes).last(), 0) << c.name;
        EXPECT_EQ(edittest::StateOf(w.Map()), before) << c.name;
    }
}

TEST(EditUndo, RecordsAreUndoneInTheirOwnMap) {
    // A move in the sheet, then undo with no user map in the window: the sheet gets the
    // object back (the record is never applied to another map).
    EditWindow w;
    MapChild& v = w.v();
    const edittest::MapState before = edittest::StateOf(w.Map());
    v.setEditMode(ModeEditTask::MoveObj);
    w.Pick(22);
    v.moveNeedsPick = false;
    v.ObjMetrToVec(&v.selectedObjs, false);
    // Not snapped here: the distance moved does not matter, as the test only needs some change to
    // undo.
    const QPointF a = w.At(3000, 3000);
    w.Press(a);
    w.Move(a + QPointF(20, 0));
    w.Release(a + QPointF(20, 0));
    ASSERT_FALSE(w.Live(22));
    // One drag leaves one record, so a single undo must be enough to restore the sheet.
    ASSERT_EQ(v.editEngine->JournalSize(), 1);

    // Drops what the move reported. Otherwise its kDone prompt and mode 0 could satisfy the checks
    // meant for the undo.
    w.status->clear();
    w.editModes->clear();
    // The undo runs inside setEditMode and needs no mouse event; the mode is back at 0 when the
    // call returns.
    v.setEditMode(ModeEditTask::OtkatObj);
    EXPECT_EQ(w.Prompts().last(), kDone);
    EXPECT_TRUE(w.Boxes().isEmpty());
    EXPECT_EQ(Ints(*w.editModes).last(), 0);
    // States are keyed by object number, so equality means that 22 is live again under its old
    // number and its moved copy no longer counts.
    EXPECT_EQ(edittest::StateOf(w.Map()), before);
    EXPECT_EQ(v.editEngine->JournalSize(), 0);
    EXPECT_TRUE(w.FilesMatchMemory());

    // Empty journal now: nothing, no message.
    w.status->clear();
    v.setEditMode(ModeEditTask::OtkatObj);
    EXPECT_TRUE(w.Boxes().isEmpty());
    EXPECT_FALSE(w.Prompts().contains(kDone));
}

// The refusal is reported by the end of the operation and again by the refused set-up.
TEST(EditUndo, RecordOfAMapThatLeftTheWindowIsRefusedAndReportedTwice) {
    EditWindow w;
    MapChild& v = w.v();
    // A user map over the sheet, with one line.
    auto user = mwtest::MakeMap(edittest::kX0, edittest::kY0, edittest::kX0 + 10000, edittest::kY0 + 10000,
                                25000, true);
    // The smart pointer gives the map up in Show below, so a plain pointer is kept to read its
    // state afterwards.
    TF20Map* userMap = user.get();
    auto* plane = new TPlane;
    plane->Code = "USER";
    userMap->Insert(plane, -1);
    auto* line = new TVObj;
    plane->Insert(line, -1);
    line->Number = 1;
    line->Kind = kKindLine;
    const double xy[] = {edittest::kX0 + 100, edittest::kY0 + 100, edittest::kX0 + 900, edittest::kY0 + 100};
    // The count is in points, not numbers: 2 points take the 4 values of xy.
    line->SetPoints(2, xy);
    ASSERT_EQ(mwtest::Show(v, user.release()), 1);
    const edittest::MapState userBefore = edittest::StateOf(*userMap);

    // A record in the sheet, then the sheet leaves the window.
    v.setEditMode(ModeEditTask::MoveObj);
    w.Pick(22);
    v.moveNeedsPick = false;
    v.ObjMetrToVec(&v.selectedObjs, false);
    const QPointF a = w.At(3000, 3000);
    w.Press(a);
    w.Move(a + QPointF(20, 0));
    w.Release(a + QPointF(20, 0));
    ASSERT_EQ(v.editEngine->JournalSize(), 1);
    // Kept in a local because w.map is cleared below, while the removal still needs the address.
    TObj* sheet = w.map;
    // The window gives up its entries for the sheet first, while the sheet still exists, and then
    // the sheet is taken out of the map list.
    v.DropEntriesOf({sheet});
    ASSERT_EQ(v.adminMaps->RemoveMap(v.adminMaps->IndexOfMap(sheet)), 0);
    // The fixture must not reach for the sheet once it has been removed.
    w.map = nullptr;

    // All three records are emptied, so the two boxes and two prompts counted below come from the
    // undo alone.
    w.prompter.shown.clear();
    w.status->clear();
    w.editModes->clear();
    v.setEditMode(ModeEditTask::OtkatObj);
    EXPECT_EQ(w.Boxes(), QStringList({GetErrorText(kErrNoObject), GetErrorText(kErrNoObject)}));
    EXPECT_EQ(w.Prompts().count(kFailed), 2);
    EXPECT_EQ(Ints(*w.editModes).last(), 0);
    // The user map is the one left in the window, and the sheet's record must not be applied to
    // it.
    EXPECT_EQ(edittest::StateOf(*userMap), userBefore);
    // The refused record is dropped from the journal, so a further undo would not meet it again.
    EXPECT_EQ(v.editEngine->JournalSize(), 0);
}

namespace {

// A line of a memory-only map, in a plane of its own.
TVObj* AddMemoryLine(TMap* map, int number, double x1, double y1, double x2, double y2) {
    // The line goes into the plane and the plane into the map; the returned pointer is for access
    // and is not to be deleted by the caller.
    auto* plane = new TPlane;
    plane->Code = "USER";
    map->Insert(plane, -1);
    auto* line = new TVObj;
    plane->Insert(line, -1);
    line->Number = number;
    line->Kind = kKindLine;
    const double xy[] = {x1, y1, x2, y2};
    line->SetPoints(2, xy);
    return line;
}

}  // namespace

TEST(EditUndo, UserMapAndRegionSheetRecords) {
    struct Case {
        const char* name;
        bool region;
        QString prompt;
    };
    const Case cases[] = {
        {"a user map's record", false, kDone},
        {"a region sheet's record", true, QString::fromUtf8("Операция  восстановления выполнена")},
    };
    for (const Case& c : cases) {
        // A plain window without the edit fixture, so the prompter and the mode set-up have to be
        // installed by hand below.
        mwtest::Window w;
        MapChild& v = *w.view;
        TScriptedPrompter prompter;
        v.prompter = &prompter;
        // Connects setEditMode to the edit set-up, through which the undo mode does its work.
        v.SetEditModeSetup([&v](int mode) { return SetupEditMode(&v, mode); });
        TMap* target = nullptr;
        if (c.region) {
            // Two sheets side by side that meet at x = 10000. The line added below runs from x =
            // 12000 to 13000 and so lies within the second sheet, the target.
            auto region = mwtest::MakeRegion({TRectD(0, 0, 10000, 10000), TRectD(10000, 0, 20000, 10000)});
            for (int i = 0; i < region->Count; ++i) {
                auto* sheet = static_cast<TF20Map*>(region->At(i));
                // Marks the sheets as held in memory only, as they have no files behind them.
                sheet->StorageFlags = kMemoryOnlyFlags;
                sheet->Passport->Position = i + 1;
            }
            target = static_cast<TMap*>(region->At(1));
            // Taken before release() empties the smart pointer, because the region's flags are set
            // after it has been shown.
            TReg* reg = region.get();
            ASSERT_EQ(mwtest::Show(v, region.release()), 1) << c.name;
            reg->Param.Flags |= kParamActiveMap;
        } else {
            auto main = mwtest::MakeMap(0, 0, 20000, 10000);
            auto user = mwtest::MakeMap(0, 0, 20000, 10000, 25000, true);
            // The target is the user map, not the main map shown beneath it, so the undo has to
            // find the right one of the two.
            target = user.get();
            ASSERT_EQ(mwtest::Show(v, main.release()), 1) << c.name;
            ASSERT_EQ(mwtest::Show(v, user.release()), 1) << c.name;
        }
        TVObj* line = AddMemoryLine(target, 1, 12000, 5000, 13000, 5000);
        const edittest::MapState before = edittest::StateOf(*target);
        QVector<TObj*> selection{line->Clone()};
        // Calls the engine directly, without mouse events: the two points are the start and end of
        // a move by 10 along x, and the result is the number of objects moved.
        const int moved = v.editEngine->MoveObjs(selection, {QPointF(0, 0), QPointF(10, 0)});
        // The clones still belong to the test after the move. They are freed before the assertion,
        // so a failure there does not leak them.
        qDeleteAll(selection);
        ASSERT_EQ(moved, 1) << c.name;
        // Makes sure the move really changed the map; otherwise the comparison after the undo
        // would hold without any undo.
        ASSERT_NE(edittest::StateOf(*target), before) << c.name;
        // Connected after the move, so the last message it holds comes from the undo.
        QSignalSpy status(&v, &MapChild::SendStatusBar);
        v.setEditMode(ModeEditTask::OtkatObj);
        EXPECT_EQ(status.last().at(0).toString(), c.prompt) << c.name;
        EXPECT_TRUE(prompter.shown.empty()) << c.name;
        EXPECT_EQ(edittest::StateOf(*target), before) << c.name;
        // prompter is declared after w and is destroyed before it, so the window must not keep its
        // address.
        v.prompter = nullptr;
    }
}

}  // namespace test_editmouse_cases

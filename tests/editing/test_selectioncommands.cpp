// The selection commands of a map window over the edit tests' sheet: clipboard and
// paste, deletion with its message to the exchange server, transfer into the active
// layer, moves, one-type selection, reversal, caption size, information, modification
// and cancel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "editing/editwindow.h"
#include "editing/qaddpoint.h"
#include "editing/selectioncommands.h"
#include "mapwindow/qadminmaps.h"
#include "model/f20sfiles.h"
#include "model/tf20sobjrec.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "support/recordingnetworklink.h"

namespace test_selectioncommands_cases {

namespace {

using edtest::EditWindow;

// The live object under the number, or null.
// Picks the object as the pick tool does: a copy among the identify hits is current.
void SetCurrent(EditWindow& w, int number) {
    // The window is put into pick mode before the object is set, so a command that should end the
    // mode has something to end: the copy and cut test expects None afterwards.
    w.v().slotSetMode(ModeFun::PickObjects);
    w.SetCurrent(number);
}

// Sorted, so that a comparison does not depend on the order of selection. Entries that are not a
// TVObj are skipped, while a number selected twice appears twice.
std::vector<int> Numbers(const QVector<TObj*>& objs) {
    std::vector<int> out;
    for (TObj* o : objs)
        if (auto* v = dynamic_cast<TVObj*>(o)) out.push_back(v->Number);
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the number from the source reference of each entry, so it also works when the source
// object is no longer there. Duplicates are kept and would show up in a comparison.
std::vector<int> ClipboardNumbers(EditWindow& w) {
    std::vector<int> out;
    for (const TBufObj& e : w.Engine().clipboard) out.push_back(e.source.number);
    std::sort(out.begin(), out.end());
    return out;
}

// Walks the planes of the sheet and leaves out objects marked Deleted, which still stand in their
// plane. The ascending order is what Added needs.
std::vector<int> LiveNumbers(EditWindow& w) {
    std::vector<int> out;
    for (int i = 0; i < w.Map().Count; ++i)
        if (auto* plane = dynamic_cast<TPlane*>(w.Map().At(i)))
            for (int k = 0; k < plane->Count; ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted) out.push_back(o->Number);
    std::sort(out.begin(), out.end());
    return out;
}

// Both lists must be sorted ascending, as std::set_difference requires; LiveNumbers delivers them
// so. The result is ascending too, so added[0] is the lowest new number. Numbers that vanished in
// between are not reported.
std::vector<int> Added(const std::vector<int>& before, const std::vector<int>& after) {
    std::vector<int> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
    return out;
}

// Makes the plane of the object the active one (and no other).
void ActivatePlaneOf(EditWindow& w, int number) {
    // The other planes are switched off first; otherwise a layer left active earlier could receive
    // the paste.
    for (int i = 0; i < w.Map().Count; ++i)
        if (auto* plane = dynamic_cast<TPlane*>(w.Map().At(i))) plane->SetActive(false);
    w.LiveObj(number)->OwnerPlane()->SetActive(true);
}

// Objects 11, 12 and 15 form a group with 11 as its head. Picking the head or a member takes the
// whole group, and the clipboard and the selection then hold the same numbers.
TEST(SelectionCommands, CopyAndCutFillTheClipboardWithTheGroup) {
    struct Row {
        const char* name;
        int current;
        bool copy;
        std::vector<int> clipboard;
    } rows[] = {
        {"ungrouped copy", 14, true, {14}},
        {"ungrouped cut", 14, false, {14}},
        {"group member", 12, true, {11, 12, 15}},
        {"group head", 11, false, {11, 12, 15}},
    };
    for (const Row& r : rows) {
        EditWindow w;
        SetCurrent(w, r.current);
        // Kept as a bare pointer, just to compare identity after the command.
        TObj* current = w.v().currentObj.get();
        if (r.copy)
            w.v().editcopyobjs();
        else
            w.v().editcutobjs();
        EXPECT_EQ(ClipboardNumbers(w), r.clipboard) << r.name;
        EXPECT_EQ(Numbers(w.v().selectedObjs), r.clipboard) << r.name;
        // The flag tells a copy (1) from a cut (0); it decides later whether the paste can be
        // repeated.
        for (const TBufObj& e : w.Engine().clipboard) EXPECT_EQ(e.copyFlag, r.copy ? 1 : 0) << r.name;
        EXPECT_EQ(w.v().currentObj.get(), current) << r.name << ": the current object stays";
        EXPECT_EQ(w.v().modeFun, ModeFun::None) << r.name;
        // The selection holds an object with the current number but not the current object itself,
        // so the two have to be told apart by pointer.
        EXPECT_FALSE(w.v().selectedObjs.contains(current)) << r.name;
    }
}

// Runs the point mode twice: first with a copy, which stays in the clipboard until the right
// button ends the mode, then with a cut, which ends the mode by itself after one paste.
TEST(SelectionCommands, PasteAtPointsRepeatsCopiesAndPastesACutOnce) {
    EditWindow w;
    ActivatePlaneOf(w, 14);
    SetCurrent(w, 14);
    w.v().editcopyobjs();
    w.v().editpasteobjspoint();
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::PasteObjPoint);
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Укажите точку для вставки объекта"));
    // Taken after the mode has started and before the first press, so that the difference holds
    // just the pasted objects.
    std::vector<int> before = LiveNumbers(w);
    w.Press(w.At(1000, 9000));
    w.Release(w.At(1000, 9000));
    w.Press(w.At(3000, 9000));
    w.Release(w.At(3000, 9000));
    const std::vector<int> added = Added(before, LiveNumbers(w));
    ASSERT_EQ(added.size(), 2u) << "each press pastes the copy again";
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::PasteObjPoint);
    EXPECT_EQ(ClipboardNumbers(w), std::vector<int>{14});
    EXPECT_TRUE(w.Live(14));
    // The first corner of the pasted extent lands on the press point.
    const TPnt at = w.MapPoint(w.Snapped(w.At(1000, 9000)));
    // Points are a flat list x, y, x, y. The smaller of the two x values and the smaller of the
    // two y values make the corner that must lie on the press point, whichever way the line was
    // drawn. The lowest new number is taken as the first paste.
    const std::vector<double> p = w.Points(added[0]);
    ASSERT_GE(p.size(), 2u);
    EXPECT_NEAR(std::min(p[0], p[2]), at.X, 1e-6);
    EXPECT_NEAR(std::min(p[1], p[3]), at.Y, 1e-6);
    // The right button ends the mode.
    w.RightPress(w.At(3000, 9000));
    // Leaving the mode also empties the clipboard, so the cut below starts from nothing.
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit);
    EXPECT_TRUE(w.Engine().clipboard.empty());

    SetCurrent(w, 16);
    w.v().editcutobjs();
    w.v().editpasteobjspoint();
    before = LiveNumbers(w);
    w.Press(w.At(5000, 9000));
    w.Release(w.At(5000, 9000));
    EXPECT_EQ(Added(before, LiveNumbers(w)).size(), 1u);
    EXPECT_FALSE(w.Live(16)) << "the cut source is deleted";
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit) << "a cut is pasted once";
    EXPECT_TRUE(w.Engine().clipboard.empty());
    before = LiveNumbers(w);
    // The mode is over and the clipboard empty, so this press must not create an object.
    w.Press(w.At(6000, 9000));
    EXPECT_TRUE(Added(before, LiveNumbers(w)).empty());
    EXPECT_TRUE(w.FilesMatchMemory(false));
}

// The paste without a point needs no copy command before it: it fills the clipboard from the
// current object with the copy flag set, and the new object has exactly the coordinates of its
// source.
TEST(SelectionCommands, RepeatedPasteDuplicatesInPlace) {
    EditWindow w;
    ActivatePlaneOf(w, 14);
    const std::vector<double> source = w.Points(14);
    for (int round = 1; round <= 2; ++round) {
        SetCurrent(w, 14);
        const std::vector<int> before = LiveNumbers(w);
        w.v().editpasteobjs();
        const std::vector<int> added = Added(before, LiveNumbers(w));
        ASSERT_EQ(added.size(), 1u) << round;
        EXPECT_EQ(w.Points(added[0]), source) << round;
        ASSERT_EQ(w.Engine().clipboard.size(), 1u);
        EXPECT_EQ(w.Engine().clipboard[0].copyFlag, 1);
        // Ends the round and drops the current object and the clipboard, which is why each round
        // picks object 14 again.
        w.v().editcansel();
    }
}

// Without an active layer the paste warns, makes the first layer whose code begins with
// "1" active and pastes into it; further pastes go there without a word.
TEST(SelectionCommands, PasteWithoutAnActiveLayerTakesTheFirstLayerOfCodeOne) {
    EditWindow w;
    for (int i = 0; i < w.Map().Count; ++i)
        if (auto* plane = dynamic_cast<TPlane*>(w.Map().At(i))) plane->SetActive(false);
    // Looked up before the paste, so that the layer the command chooses can be compared with the
    // one expected by code.
    TPlane* first = w.Map().FindPlaneByCodeLetter("1");
    ASSERT_NE(first, nullptr);
    SetCurrent(w, 14);
    w.v().editcopyobjs();
    // Taken once for both pastes: the first difference then has one number and the second has two,
    // with the later object in added[1].
    const std::vector<int> before = LiveNumbers(w);
    // Called directly, without entering the point mode, since just the choice of the layer matters
    // here.
    w.v().PasteAtPoint(w.At(2000, 9500));
    // The box names the layer the copies go into.
    EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Не указан активный слой\n"
                                                       "Объекты помещаются в слой «Математическая основа»")});
    // The layer stays active after the paste, which is why the second paste finds it and shows no
    // box.
    EXPECT_TRUE(first->IsActive());
    std::vector<int> added = Added(before, LiveNumbers(w));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(w.LiveObj(added[0])->OwnerPlane(), first);

    w.v().PasteAtPoint(w.At(2000, 9500));
    added = Added(before, LiveNumbers(w));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(w.LiveObj(added[1])->OwnerPlane(), first);
    // The list of boxes grows over the whole test, so a size of 1 means that the second paste
    // added none.
    EXPECT_EQ(w.Boxes().size(), 1);
    EXPECT_EQ(RequireActiveLayer(&w.v(), &w.Map()), first);
}

TEST(SelectionCommands, APasteErrorIsShownAndTheModeStays) {
    EditWindow w;
    ActivatePlaneOf(w, 14);
    SetCurrent(w, 14);
    w.v().editcopyobjs();
    w.v().editpasteobjspoint();
    // The metric file taken read-only: the copy cannot be stored.
    w.Map().CloseFiles(false, true, false);
    // A stream opened with "rb" refuses writes, so the paste fails at storing the points, after
    // the mode and the clipboard have been set up normally.
    w.Map().MetricFile = std::fopen(w.files.Metric.c_str(), "rb");
    const std::vector<int> before = LiveNumbers(w);
    w.Press(w.At(1000, 9000));
    // A failed paste must not leave a half-made object among the live ones.
    EXPECT_EQ(LiveNumbers(w), before);
    ASSERT_FALSE(w.prompter.shown.empty());
    EXPECT_EQ(w.prompter.shown.back().title, QString::fromUtf8("ТЕРВАН"));
    EXPECT_FALSE(w.prompter.shown.back().text.isEmpty());
    // The mode and the clipboard survive the error, so the user can press again without copying
    // anew.
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::PasteObjPoint);
    EXPECT_EQ(ClipboardNumbers(w), std::vector<int>{14});
}

// A copy from a user map that is then removed or replaced: the paste finds nothing of
// it and touches no freed object.
TEST(SelectionCommands, TheClipboardNeverOutlivesItsMap) {
    // Runs once with DropEntriesOf called before the map goes and once without it. In the second
    // run the stale entry stays in the clipboard, and the paste itself has to cope with it.
    for (bool dropped : {true, false}) {
        EditWindow w;
        auto user = mwtest::MakeMap(edittest::kX0, edittest::kY0, edittest::kX0 + 10000,
                                    edittest::kY0 + 10000, 25000, true);
        user->SetFileName("/tmp/user.ppc");
        auto* plane = new TPlane;
        plane->Code = "10000000";
        user->Insert(plane, -1);
        // The layer of the user map is active while the object is copied; the sheet gets its own
        // active layer further down.
        plane->SetActive(true);
        auto* obj = new TVObj;
        obj->Number = 1;
        obj->Kind = kKindLine;
        obj->Code = std::string("31120000");
        plane->Insert(obj, -1);
        const double pts[4] = {edittest::kX0 + 100, edittest::kY0 + 100, edittest::kX0 + 900,
                               edittest::kY0 + 300};
        obj->SetPoints(2, pts);
        // Show receives the map through release(), so the bare pointer is kept to find the map
        // again. It is valid only until RemoveMap.
        TF20Map* userMap = user.get();
        ASSERT_EQ(mwtest::Show(w.v(), user.release(), "/tmp/user.ppc"), 1);
        // The clone stands for an identify hit: the hit list, the current object and this local
        // pointer share it.
        std::shared_ptr<TObj> hit(obj->Clone());
        w.v().adminMaps->hits.push_back(hit);
        w.v().currentObj = hit;
        w.v().editcopyobjs();
        ASSERT_EQ(w.Engine().clipboard.size(), 1u);
        w.v().editcansel();
        w.v().currentObj = nullptr;
        // editcansel empties the clipboard; copy again and replace the map.
        w.v().adminMaps->hits.push_back(hit);
        w.v().currentObj = hit;
        w.v().editcopyobjs();
        w.v().currentObj = nullptr;
        w.v().adminMaps->ClearHits();
        // The last of the three holders lets go here, after the current object and the hit list,
        // so nothing in the test keeps the clone alive when its map is removed.
        hit.reset();
        if (dropped) w.v().DropEntriesOf({userMap});
        // Empty exactly when the entries were dropped. Without that call the entry still names an
        // object of the old map.
        EXPECT_EQ(w.Engine().clipboard.empty(), dropped);
        w.v().adminMaps->RemoveMap(w.v().adminMaps->IndexOfMap(userMap));
        auto again = mwtest::MakeMap(edittest::kX0, edittest::kY0, edittest::kX0 + 10000,
                                     edittest::kY0 + 10000, 25000, true);
        // The replacement has the same file name, but object 1 is not put into it, so a lookup by
        // name and number must not end in a paste.
        again->SetFileName("/tmp/user.ppc");
        ASSERT_EQ(mwtest::Show(w.v(), again.release(), "/tmp/user.ppc"), 1);
        // Gives the sheet an active layer, so that a missing target cannot be the reason why
        // nothing is pasted.
        ActivatePlaneOf(w, 14);
        const std::vector<int> before = LiveNumbers(w);
        w.v().PasteAtPoint(w.At(1000, 9000));
        EXPECT_EQ(LiveNumbers(w), before) << dropped;
    }
}

// Compares three things per row: the numbers sent over the link, the box about objects left over,
// and what is really gone. They differ on purpose: with member 12 and a yes to the group question,
// just 12 is sent, although 11, 12 and 15 are deleted.
TEST(SelectionCommands, DeletionReportsWhatWasDeleted) {
    struct Row {
        const char* name;
        int current;
        std::vector<int> selection;
        std::vector<bool> answers;  // to the group question
        std::vector<int> sent;      // the selected numbers, not those deleted with them
        bool notAll;
        std::vector<int> gone;
    } rows[] = {
        {"ungrouped", 14, {}, {}, {14}, false, {14}},
        {"member, whole group", 12, {}, {true}, {12}, false, {11, 12, 15}},
        {"member, group declined", 12, {}, {false}, {}, true, {}},
        {"lone line and a declined member", 14, {14, 12}, {false}, {14}, true, {14}},
    };
    for (const Row& r : rows) {
        EditWindow w;
        edittest::RecordingNotifier notifier;
        // One answer serves for all group questions of a row. A row without answers gets no, which
        // is harmless for the ungrouped line.
        notifier.answer = r.answers.empty() ? false : r.answers.front();
        // The engine and the window keep bare pointers to these two locals. The window is declared
        // before them and is destroyed after them, so both pointers are taken back at the end of
        // the loop body.
        w.Engine().SetNotifier(&notifier);
        TRecordingNetworkLink link;
        w.v().SetNetworkLink(&link);
        SetCurrent(w, r.current);
        // The selection receives clones, as after a pick, and not the live objects that the
        // deletion is going to mark.
        for (int n : r.selection) w.v().selectedObjs.append(w.LiveObj(n)->Clone());
        w.v().editdel();
        std::vector<int> sent;
        // The link records one list per call. They are joined here, so the number of calls is not
        // pinned, just their content.
        for (const QVector<TDeletedObject>& call : link.deleted)
            for (const TDeletedObject& o : call) {
                EXPECT_EQ(o.map, &w.Map()) << r.name << " " << o.number;
                sent.push_back(int(o.number));
            }
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, r.sent) << r.name;
        EXPECT_EQ(w.Boxes().contains(QString::fromUtf8("Удалены не все объекты")), r.notAll) << r.name;
        for (int n : r.gone) EXPECT_FALSE(w.Live(n)) << r.name << " " << n;
        // Where nothing was deleted, the declined object must still be live.
        if (r.gone.empty()) EXPECT_TRUE(w.Live(r.current)) << r.name;
        // The state is cleaned up in all four rows, also where the group was declined: no mode, no
        // selection and no current object.
        EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit) << r.name;
        EXPECT_TRUE(w.v().selectedObjs.isEmpty()) << r.name;
        EXPECT_EQ(w.v().currentObj, nullptr) << r.name;
        w.Engine().SetNotifier(nullptr);
        w.v().SetNetworkLink(nullptr);
    }
}

TEST(SelectionCommands, AFailingDeletionShowsItsBoxOnceAndSendsNothing) {
    EditWindow w;
    TRecordingNetworkLink link;
    w.v().SetNetworkLink(&link);
    SetCurrent(w, 14);
    // A selected copy without a layer.
    TObj* orphan = w.LiveObj(14)->Clone();
    // Without a parent the clone belongs to no layer, which makes the deletion fail although its
    // number, 14, exists in the sheet.
    orphan->Parent = nullptr;
    w.v().selectedObjs.append(orphan);
    w.v().editdel();
    // Exactly one box, and no message to the server: other windows must not be told of a deletion
    // that did not take place.
    EXPECT_EQ(w.Boxes().size(), 1);
    EXPECT_TRUE(link.deleted.empty());
    EXPECT_TRUE(w.Live(14));
    w.v().SetNetworkLink(nullptr);
}

TEST(SelectionCommands, TransferIntoTheActiveLayer) {
    EditWindow w;
    // The layer of object 2 serves as target. The check below makes sure it is not already the
    // layer of 14, since the transfer could not be seen otherwise.
    TPlane* target = w.LiveObj(2)->OwnerPlane();
    ASSERT_NE(target, w.LiveObj(14)->OwnerPlane());
    for (int i = 0; i < w.Map().Count; ++i)
        if (auto* plane = dynamic_cast<TPlane*>(w.Map().At(i))) plane->SetActive(false);
    SetCurrent(w, 14);
    // The point of the press is set by hand to the first vertex of 14, because no mouse event
    // comes before the command.
    w.v().pressPoint = w.Vertex(14, 0);
    w.v().editduplicat();
    EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Укажите активный слой")});
    EXPECT_TRUE(w.Live(14)) << "without an active layer nothing moves";
    EXPECT_FALSE(w.v().selectedObjs.isEmpty()) << "the operation stays open";

    target->SetActive(true);
    // The selection of the refused attempt is still there, so the same command is simply called
    // again once a layer is active.
    const std::vector<int> before = LiveNumbers(w);
    w.v().editduplicat();
    // The transfer makes a new object with a new number in the target layer and deletes the old
    // one, so code that holds the old number must not expect to find it afterwards.
    EXPECT_FALSE(w.Live(14));
    const std::vector<int> added = Added(before, LiveNumbers(w));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(w.LiveObj(added[0])->OwnerPlane(), target);
    // Where the object went: the layer may be drawn beneath another.
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Перенесено в слой «Населённые пункты» объектов: 1"));
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit);
}

// Drives a whole move: the command takes over the current object, then press, move and release
// carry it. As with the transfer, the moved object has a new number and 14 is gone.
TEST(SelectionCommands, MoveByDragging) {
    EditWindow w;
    SetCurrent(w, 14);
    const std::vector<double> before = w.Points(14);
    w.v().editmove();
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::MoveObj);
    // The object has passed from the current object into editObjs, so no further pick is needed
    // before the drag.
    EXPECT_EQ(w.v().currentObj, nullptr);
    EXPECT_FALSE(w.v().moveNeedsPick);
    EXPECT_EQ(w.v().editObjs.size(), 1);
    EXPECT_EQ(w.Prompts().last(),
              QString::fromUtf8("Укажите точку и перемещайте мышь с нажатой левой кнопкой"));
    // Both ends are snapped beforehand, so that the shift computed from them below is the one the
    // window applies.
    const QPointF from = w.Snapped(w.At(5000, 5000)), to = w.Snapped(w.At(5500, 4000));
    w.Press(from);
    w.Move(to);
    w.Release(to);
    const std::vector<int> live = LiveNumbers(w);
    EXPECT_FALSE(w.Live(14));
    // The list is ascending, so its last number is the highest; the moved object is expected to
    // have received it.
    const int moved = live.back();
    const std::vector<double> after = w.Points(moved);
    ASSERT_EQ(after.size(), before.size());
    const TPnt a = w.MapPoint(from), b = w.MapPoint(to);
    // The shift is compared in map units: the first vertex must have moved by the difference of
    // the two map points.
    EXPECT_NEAR(after[0] - before[0], b.X - a.X, 1e-6);
    EXPECT_NEAR(after[1] - before[1], b.Y - a.Y, 1e-6);

    // Without a current object only the point entry (drag) flag is cleared.
    w.v().pointEntryStarted = true;
    // The first move has used up the current object, so this call has nothing to move and must not
    // enter the mode.
    w.v().editmove();
    EXPECT_FALSE(w.v().pointEntryStarted);
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit);
}

// Goes through the dialog in three stages: a read-out sent by signal, a real press that fills the
// degrees, and a point executed with the button. Picking member 12 selects its whole group, whose
// head 11 is the object that goes to the point.
TEST(SelectionCommands, MoveToATypedPoint) {
    EditWindow w;
    SetCurrent(w, 12);
    w.v().editmovetoPoint();
    QAddPoint* dialog = w.v().addPointDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Ввод координат с клавиатуры"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Numbers(w.v().selectedObjs), (std::vector<int>{11, 12, 15}));
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Укажите точку"));

    // The read-out of a press reaches the dialog.
    emit w.v().SendKoordinates("X= 6000123.0 m", "Y= 7500456.0 m", 9);
    // The prefix "X= " and the unit are cut off, but the blank before the unit stays, so the
    // expected text ends with one.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("lineEdit_x")->text(), "6000123.0 ");
    // Selects the geographic read-out, so that the following press fills the degree field and not
    // the metre field checked above.
    w.v().modeCoord = ModeCoord::GeoSK42;
    w.Press(w.At(5000, 5000));
    w.Release(w.At(5000, 5000));
    EXPECT_FALSE(dialog->findChild<QLineEdit*>("lineEdit_x_g")->text().isEmpty())
        << "a left press fills the degrees";

    // The head's first point goes to the typed point; the members go along.
    const std::vector<double> head = w.Points(11), member = w.Points(15);
    const QPointF target(edittest::kX0 + 2000, edittest::kY0 + 2000);
    // The point is put straight into the dialog's list together with its count, past the input
    // fields; the two have to agree.
    dialog->points.append(target);
    dialog->pointCount = 1;
    // "Выполнить" itself: the dialog goes once its button has finished the click.
    auto* execute = dialog->findChild<QPushButton*>("pushButton");
    ASSERT_NE(execute, nullptr);
    // The point did not come through the fields, so the button is enabled by hand; a disabled
    // button would ignore click().
    execute->setEnabled(true);
    execute->click();
    // The window forgets the dialog during the click, while the dialog object itself lives on
    // until its deferred deletion.
    EXPECT_EQ(w.v().addPointDialog, nullptr);
    // No event loop runs in the test, so the pending deletion is carried out here. The local
    // pointers to the dialog and its button must not be used after this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.Live(11));
    EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Операция  выполнена"));
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit);
    // The new head: the live object of code 31120000 whose first point is the target.
    bool found = false, memberMoved = false;
    // The shift that brings the first point of the head to the target; member 15 has to show the
    // same one.
    const double dx = target.x() - head[0], dy = target.y() - head[1];
    // The new numbers are not known, so the moved objects are found by their number of coordinates
    // and the place of their first point, within 0.01.
    for (int n : LiveNumbers(w)) {
        const std::vector<double> p = w.Points(n);
        if (p.size() == head.size() && std::abs(p[0] - target.x()) < 0.01 &&
            std::abs(p[1] - target.y()) < 0.01)
            found = true;
        if (p.size() == member.size() && std::abs(p[0] - member[0] - dx) < 0.01 &&
            std::abs(p[1] - member[1] - dy) < 0.01)
            memberMoved = true;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(memberMoved);
}

TEST(SelectionCommands, MoveToAPointWithoutAnActiveMapWarns) {
    EditWindow w;
    SetCurrent(w, 14);
    // No map of the window is active.
    for (TObj* map : w.v().adminMaps->maps)
        if (TParamMap* p = QAdminMaps::GetParamMap(map)) p->Flags &= uint8_t(~kParamActiveMap);
    // Only the active-map bit is cleared above and the other flags stay. This makes sure that the
    // window really has no active vector map before the command runs.
    ASSERT_EQ(w.v().adminMaps->GetActiveVectorMap(), nullptr);
    w.v().editmovetoPoint();
    EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Не выбрана активная карта")});
    EXPECT_EQ(w.v().addPointDialog, nullptr);
    // The command gives up completely: there is no dialog, and the selection is empty as well.
    EXPECT_TRUE(w.v().selectedObjs.isEmpty());
}

TEST(SelectionCommands, SelectObjectsOfOneType) {
    EditWindow w;
    SetCurrent(w, 14);
    w.v().pressPoint = w.Vertex(14, 0);
    w.v().editSelectObjOfOneType();
    // Lines of 31120000: the sample's 3, the fixture's 14 and 16 and the lines 20 to 24
    // and 28; group members and deleted objects are left out.
    const std::vector<int> got = Numbers(w.v().selectedObjs);
    EXPECT_NE(std::find(got.begin(), got.end(), 14), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), 16), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), 12), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), 6), got.end());
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit);
}

// Object 14 is current but 28 is the one in the selection, and the command turns 28 alone.
TEST(SelectionCommands, ReversalTurnsTheFirstSelectedObject) {
    EditWindow w;
    const std::vector<double> first = w.Points(28), other = w.Points(14);
    SetCurrent(w, 14);
    w.v().selectedObjs.append(w.LiveObj(28)->Clone());
    w.v().editchangeroute();
    const std::vector<double> now = w.Points(28);
    ASSERT_EQ(now.size(), first.size());
    // The pairs are reversed, but x stays before y within a pair. For three points, six values,
    // now[0] is compared with first[4] and now[1] with first[5].
    for (size_t i = 0; i + 1 < first.size(); i += 2) {
        EXPECT_EQ(now[i], first[first.size() - 2 - i]);
        EXPECT_EQ(now[i + 1], first[first.size() - 1 - i]);
    }
    EXPECT_EQ(w.Points(14), other);
    // The command ends by dropping the current object and the selection, so a second call would
    // not turn the line back.
    EXPECT_EQ(w.v().currentObj, nullptr);
    EXPECT_TRUE(w.v().selectedObjs.isEmpty());
}

// The steps of each kind of object that takes them, and what the files hold afterwards:
// the sheet read again has the style that is drawn (the two-point sign's size step is a
// user map's, kept with the map's own save).
TEST(SelectionCommands, ScaleCaptionSteps) {
    struct Step {
        int direction;
        int value;  // the height, the sign number or the scale byte afterwards
    };
    // A row prepares the live object, names the style field that counts, and lists the steps with
    // the value expected after each. The repeated values check the ends of the range: a caption
    // goes 48, 96 and stays at 96, then goes back to 48 and stays there.
    struct Row {
        const char* name;
        int number;
        std::function<void(TVObj&)> make;
        std::function<int(const TVObj&)> value;
        std::vector<Step> steps;
        bool inRecords;  // the step is in the object's record afterwards
    } rows[] = {
        {"caption",
         8,
         [](TVObj& o) {
             o.Code = std::string("91000000");
             o.Style.PenWidth = 48;
         },
         [](const TVObj& o) { return int(o.Style.PenWidth); },
         {{1, 96}, {1, 96}, {-1, 48}, {-1, 48}},
         true},
        {"line sign",
         22,
         [](TVObj& o) {
             o.Style.LibraryKind = 12;
             o.Style.SignNumber = 9;
         },
         [](const TVObj& o) { return int(o.Style.SignNumber); },
         {{1, 10}, {1, 10}, {-1, 9}},
         true},
        {"two-point sign of a user map",
         22,
         [](TVObj& o) {
             o.Kind = kKindCondLine;
             o.Style.LibraryKind = 11;
             o.Style.SizeStep = 4;
             o.OwnerMap()->Type = kObjUserMap;
         },
         [](const TVObj& o) { return int(o.Style.SizeStep); },
         {{1, 5}, {1, 5}, {-1, 4}},
         false},
    };
    for (const Row& r : rows) {
        EditWindow w;
        TVObj* live = w.LiveObj(r.number);
        // The style is set before the pick, because the current object is a copy and would
        // otherwise carry the old one.
        r.make(*live);
        // Cleared so that the mark found after the steps must come from the command and not from
        // the fixture.
        live->Style.ChangeMark = 0;
        SetCurrent(w, r.number);
        for (const Step& s : r.steps) {
            w.v().ScaleCaption(s.direction);
            // The value is read from the live object of the sheet and not from the picked copy:
            // the step has to reach the sheet itself.
            EXPECT_EQ(r.value(*live), s.value) << r.name;
        }
        EXPECT_EQ(live->Style.ChangeMark, kStyleChanged) << r.name;
        // Both bits of the mask 5 must be set, not just one of them.
        EXPECT_EQ(w.Map().StorageFlags & 5u, 5u) << r.name;
        EXPECT_TRUE(w.Boxes().isEmpty()) << r.name;
        if (!r.inRecords) continue;
        // Opens the records file anew instead of using the map's own stream, so the test sees what
        // has really been written.
        FILE* records = OpenMapFile(w.files.Passport, "s", "ro");
        ASSERT_NE(records, nullptr) << r.name;
        TF20SObjRec rec;
        const int read = rec.ReadAt(records, r.number);
        // Closed before the result is checked, since a failing ASSERT leaves the function at once
        // and would leak the stream.
        std::fclose(records);
        ASSERT_EQ(read, 1) << r.name;
        // A fresh object is filled from the record, so the row's value function reads the stored
        // style in the same way as the live one.
        TVObj stored;
        TF20SObjRec::ToObject(rec, stored);
        EXPECT_EQ(r.value(stored), r.steps.back().value) << r.name << ": the records file holds the step";
    }
}

// The semantics are a text of key:value entries, each ended by a slash. The step from 48 to 96
// must also replace the entry 214:48/ with 214:96/, and the old entry must not remain beside it.
TEST(SelectionCommands, ScaleCaptionWritesTheHeightIntoItsSemantics) {
    EditWindow w;
    TVObj* live = w.LiveObj(8);
    live->Code = std::string("91000000");
    live->Style.PenWidth = 48;
    std::string sem = "9:T5/214:48/";
    ASSERT_GT(live->WriteSem(sem, int(sem.size())), 0);
    SetCurrent(w, 8);
    w.v().editscalePlus();
    std::string now;
    // Read back from the object after the command, since the local string still holds the text
    // written before it.
    live->ReadSem(now);
    EXPECT_NE(now.find("214:96/"), std::string::npos) << now;
    EXPECT_EQ(now.find("214:48/"), std::string::npos) << now;
}

// Objects whose kind has no size the command steps: points, areas, lines that are not
// a plain line of a width (a cased road, a pattern), a two-point sign of a sheet (its
// size step is neither drawn nor stored there) and a caption of a kind other than text.
// The user is told so; the style and the records stay as they were.
TEST(SelectionCommands, ScaleCaptionRefusesPointsAndAreas) {
    const struct {
        const char* name;
        int number;
        std::function<void(TVObj&)> make;
    } rows[] = {
        {"point", 2, [](TVObj&) {}},
        {"area", 27, [](TVObj&) {}},
        {"cased line",
         22,
         [](TVObj& o) {
             o.Style.LibraryKind = 12;
             o.Style.SignNumber = 11;
         }},
        {"patterned line",
         22,
         [](TVObj& o) {
             o.Style.LibraryKind = 2;
             o.Style.SignNumber = 15;
         }},
        {"two-point sign of a sheet",
         22,
         [](TVObj& o) {
             o.Kind = kKindCondLine;
             o.Style.LibraryKind = 11;
             o.Style.SizeStep = 2;
         }},
        {"caption of another kind",
         22,
         [](TVObj& o) {
             o.Code = std::string("91000000");
             o.Style.PenWidth = 48;
         }},
    };
    for (const auto& r : rows) {
        // Both directions are tried in a window of their own, so a refusal cannot depend on the
        // object already being at one end of a range.
        for (const int direction : {1, -1}) {
            EditWindow w;
            // Comes before the pick, so that the picked copy has this style as well. The last row
            // gives object 22 the same code and width as the caption that is accepted above, so it
            // is the kind that makes the difference.
            r.make(*w.LiveObj(r.number));
            SetCurrent(w, r.number);
            // A copy taken after the row's changes; the refusal must leave the live style equal to
            // it.
            const TSignStyle style = w.LiveObj(r.number)->Style;
            w.v().ScaleCaption(direction);
            EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Объект данного типа не обрабатывается")})
                << r.name << " " << direction;
            EXPECT_EQ(w.LiveObj(r.number)->Style, style) << r.name;
            // Neither of the two bits that a successful step sets may be set here.
            EXPECT_EQ(w.Map().StorageFlags & 5u, 0u) << r.name;
        }
    }
}

TEST(SelectionCommands, InformationModificationAndCancel) {
    EditWindow w;
    // Information: the chooser shows the current object; accepted, it stays current.
    SetCurrent(w, 14);
    // Tells the test's chooser beforehand which object to pick, so that no user input is needed.
    w.chooser.wanted = 14;
    w.v().editsprav();
    ASSERT_NE(w.v().currentObj, nullptr);
    EXPECT_EQ(dynamic_cast<TVObj*>(w.v().currentObj.get())->Number, 14);

    // Modification: code 1 on the current object's points.
    w.v().editmodif();
    // The command works on the current object: the selection holds 14, and its vertices become the
    // input points in window coordinates. The object's points are a flat list, hence half their
    // number.
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::ModifPoint);
    EXPECT_EQ(w.v().editStep, 2);
    EXPECT_EQ(Numbers(w.v().selectedObjs), std::vector<int>{14});
    EXPECT_EQ(w.v().inputPoints.size(), int(w.Points(14).size() / 2));
    EXPECT_EQ(w.v().inputPoints[0], w.Vertex(14, 0));
    EXPECT_EQ(w.Prompts().last(),
              QString::fromUtf8("Укажите точку метрики,и перемещайте мышь с нажатой левой клавишей"));

    // Cancel: everything dropped, edit mode 0.
    w.Engine().clipboard.push_back({TObjRef::Of(w.LiveObj(14)), 1});
    // Forgets the edit modes reported so far; the single 0 expected below then comes from the
    // cancel alone.
    w.editModes->clear();
    w.v().editcansel();
    EXPECT_EQ(w.v().currentObj, nullptr);
    EXPECT_TRUE(w.v().selectedObjs.isEmpty());
    EXPECT_TRUE(w.v().inputPoints.isEmpty());
    EXPECT_TRUE(w.Engine().clipboard.empty());
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::NoEdit);
    EXPECT_EQ(edtest::Ints(*w.editModes), QList<int>{0});

    // Without a current object modification only sets the code.
    w.v().editmodif();
    EXPECT_EQ(w.v().modeEditTask, ModeEditTask::ModifPoint);
    // With no object to take points from, the mode is set but nothing is selected.
    EXPECT_TRUE(w.v().selectedObjs.isEmpty());
}

TEST(SelectionCommands, PointMenuItemsSetTheSubStep) {
    EditWindow w;
    // One row per menu item: the slot, the step it sets, the prompt it shows, or null for none,
    // and whether the cursor changes. One window serves for all rows, so the state is reset at the
    // start of each.
    struct Row {
        void (MapChild::*slot)();
        int step;
        const char* prompt;
        bool cross;
    } rows[] = {
        {&MapChild::insAct, 4, "Вставьте точку ", true},
        {&MapChild::delAct, 3, "Удалите точку ", true},
        {&MapChild::contAct, 2, "Укажите точку,и перемещайте мышь с нажатой левой кнопкой", true},
        {&MapChild::canselAct, 1, "  ", false},
        {&MapChild::endAct, 5, nullptr, false},
    };
    for (const Row& r : rows) {
        w.v().viewport()->setCursor(Qt::ArrowCursor);
        // A grip that is not -1, so that the reset by contAct can be seen.
        w.Engine().gripIndex = 3;
        // Counted before the call, because for endAct the test is that no prompt is added, not
        // what the last one says.
        const int prompts = w.Prompts().size();
        (w.v().*r.slot)();
        EXPECT_EQ(w.v().editStep, r.step);
        if (r.prompt)
            EXPECT_EQ(w.Prompts().last(), QString::fromUtf8(r.prompt));
        else
            EXPECT_EQ(w.Prompts().size(), prompts);
        // Compares two truth values: the cursor must still be the arrow exactly where the row
        // expects no cross.
        EXPECT_EQ(w.v().viewport()->cursor().shape() == Qt::ArrowCursor, !r.cross) << r.step;
        // Going on with moving points starts without a held grip; for the other steps the index is
        // not checked.
        if (r.step == 2) EXPECT_EQ(w.Engine().gripIndex, -1);
    }
}

}  // namespace

}  // namespace test_selectioncommands_cases

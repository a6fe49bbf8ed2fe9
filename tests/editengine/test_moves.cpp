// Moving, rotating and re-layering objects, and what a failed store leaves behind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/errortext.h"
#include "model/tf20sobjrec.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_moves_cases {

using namespace edittest;

namespace {

// Radians in one degree: multiply to get radians, divide to get degrees.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A trace of two scene points. The start is the same whichever object is moved, so the expected
// shift comes from the difference of the two points and not from the object's position.
QVector<QPointF> Drag(const MapFixture& f, double pxX, double pxY) {
    const QPointF from = f.Scene(kX0 + 3000, kY0 + 3000);
    return {from, from + QPointF(pxX, pxY)};
}

}  // namespace

class Moves : public ::testing::TestWithParam<Storage> {};

TEST_P(Moves, DragInScenePixelsShiftsByMapUnits) {
    struct Case {
        double pxX, pxY, dx, dy;
    };
    // 5 map units a pixel; scene y grows downwards.
    const Case cases[] = {{10, 0, 50, 0}, {0, 10, 0, -50}, {-4, 6, -20, -30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pxX << "," << c.pxY);
        MapFixture f(GetParam());
        TMapEditor engine(&Store());
        const int last = f.Map().LastNumber;
        const std::vector<double> old = f.Points(3);
        Selection sel;
        f.Select(sel, {3});
        ASSERT_EQ(engine.MoveObjs(sel.items, Drag(f, c.pxX, c.pxY)), 1);
        // A move does not edit the object: it stores a shifted copy under the next number and
        // marks the source deleted.
        const int copy = last + 1;
        const std::vector<double> moved = f.Points(copy);
        ASSERT_EQ(moved.size(), old.size());
        for (size_t i = 0; i < old.size(); i += 2) {
            EXPECT_NEAR(moved[i], old[i] + c.dx, 1e-6);
            EXPECT_NEAR(moved[i + 1], old[i + 1] + c.dy, 1e-6);
        }
        EXPECT_EQ(f.Obj(3)->Deleted, 1);
        // The semantics travel with the copy unchanged.
        EXPECT_EQ(f.Text(copy), "/9:A1/198:7/");
        const TOtkatRec* rec = engine.NewestOtkat();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(std::vector<int>(
                      {rec->firstNumber, rec->secondNumber, rec->thirdNumber, rec->sheetIndex, rec->kind}),
                  std::vector<int>({3, 0, copy, 0, 1}));
        // The touched list names the source, not the copy.
        EXPECT_EQ(engine.touchedNumbers, std::vector<int32_t>{3});
        EXPECT_TRUE(f.FilesMatchMemory());

        // Undo swaps the two deletion marks. The copy stays in the map under its number, so
        // numbers are not handed back, and the files must show the change too.
        EXPECT_EQ(engine.Otkat(&f.Map()), 1);
        EXPECT_EQ(f.Obj(3)->Deleted, 0);
        EXPECT_EQ(f.Obj(copy)->Deleted, 1);
        EXPECT_TRUE(f.FilesMatchMemory());
    }
}

TEST_P(Moves, PointTakesItsCaptionAlong) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    Selection sel;
    f.Select(sel, {2});
    ASSERT_EQ(engine.MoveObjs(sel.items, Drag(f, 10, 0)), 1);
    // Copies are numbered in the order they are made: the point first, then its caption.
    const int point = last + 1, caption = last + 2;
    // Both links have to be rewritten. If they were copied as they stood, the new pair would still
    // name the deleted objects 2 and 10.
    EXPECT_EQ(LinkItems(f.Text(point)), "18:" + std::to_string(caption) + "/");
    EXPECT_EQ(LinkItems(f.Text(caption)), "18:" + std::to_string(point) + "/");
    // The deleted caption can still be read under its old number, so it serves as the reference:
    // 10 pixels are 50 map units.
    EXPECT_NEAR(f.Points(caption)[0], f.Points(10)[0] + 50, 1e-6);
    EXPECT_EQ(f.Obj(2)->Deleted, 1);
    EXPECT_EQ(f.Obj(10)->Deleted, 1);
    EXPECT_TRUE(f.FilesMatchMemory());

    // One undo call brings back the whole pair, though two objects were replaced.
    EXPECT_EQ(engine.Otkat(&f.Map()), 1);
    for (int n : {2, 10}) EXPECT_EQ(f.Obj(n)->Deleted, 0) << n;
    for (int n : {point, caption}) EXPECT_EQ(f.Obj(n)->Deleted, 1) << n;
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(Moves, CaptionAloneMovesInPlace) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    const std::vector<double> old = f.Points(10);
    Selection sel;
    f.Select(sel, {10});
    // Two pixels up are +10 map units in y. A caption moved without its point is edited in place,
    // so there is no new number, no touched number and nothing to undo.
    ASSERT_EQ(engine.MoveObjs(sel.items, Drag(f, 0, -2)), 1);
    EXPECT_EQ(f.Map().LastNumber, last);
    EXPECT_EQ(f.Obj(10)->Deleted, 0);
    EXPECT_NEAR(f.Points(10)[1], old[1] + 10, 1e-6);
    // The separately held first point must follow the point list.
    EXPECT_NEAR(f.Obj(10)->FirstPnt.Y, old[1] + 10, 1e-6);
    EXPECT_TRUE(engine.touchedNumbers.empty());
    EXPECT_EQ(engine.JournalSize(), 0);
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(Moves, MemberMovesItsGroupOnce) {
    // Object 11 is the head of members 12 and 15. The lists pick a member alone, the whole group,
    // and a member ahead of its head.
    for (const auto& picked :
         {std::vector<int>{12}, std::vector<int>{11, 12, 15}, std::vector<int>{15, 11}}) {
        MapFixture f(GetParam());
        TMapEditor engine(&Store());
        const int last = f.Map().LastNumber;
        const size_t live = f.LiveNumbers().size();
        Selection sel;
        // Objects are added one call at a time in the listed order, because the touched number
        // expected below is the first one picked.
        for (int n : picked) f.Select(sel, {n});
        ASSERT_EQ(engine.MoveObjs(sel.items, Drag(f, 10, 0)), 1);
        // Three copies are made whatever was picked, one for each object of the group; picking
        // several of them must not copy the group again.
        EXPECT_EQ(f.Map().LastNumber, last + 3);
        EXPECT_EQ(engine.JournalSize(), 1);
        EXPECT_EQ(engine.touchedNumbers, std::vector<int32_t>{picked.front()});
        // Three objects were deleted and three added, so the live count is unchanged.
        EXPECT_EQ(f.LiveNumbers().size(), live);
        // The head's copy comes first even when only a member was picked, so the members' copies
        // can name it.
        const int head = last + 1;
        EXPECT_EQ(f.Obj(head)->LinkFlags & kGroupHead, kGroupHead);
        EXPECT_EQ(LinkItems(f.Text(head)),
                  "98:" + std::to_string(last + 2) + "," + std::to_string(last + 3) + "/");
        EXPECT_EQ(LinkItems(f.Text(last + 3)), "98:" + std::to_string(head) + "/");
        EXPECT_TRUE(f.FilesMatchMemory());
    }
}

TEST_P(Moves, RotationTable) {
    struct Case {
        const char* name;
        double endX, endY;  // the traced vector's end, scene pixels from the centre
        double degrees;     // the turn expected, as the scene shows it
    };
    // A vector with no vertical part gives its signed length as the angle in degrees: 90 pixels
    // right turn by 90, 90 pixels left by -90. Any other vector gives its direction, positive
    // downwards because scene y grows down: (90, 1) gives atan(1 / 90), about 0.6366 degrees.
    const Case cases[] = {
        {"level right: 90 taken as degrees", 90, 0, 90},
        {"level left: -90 taken as degrees", -90, 0, -90},
        {"down", 0, 90, 90},
        {"up", 0, -90, -90},
        {"diagonal", 90, 90, 45},
        {"one pixel below", 90, 1, 0.6366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f(GetParam());
        TMapEditor engine(&Store());
        const std::vector<double> old = f.Points(14);
        const QPointF centre = f.Scene(old[0], old[1]);
        Selection sel;
        f.Select(sel, {14});
        const int last = f.Map().LastNumber;
        // The first point of the trace is the centre and the last one ends the vector; the point
        // between them does not affect the angle.
        ASSERT_EQ(engine.RotateObjs(sel.items, {centre, centre, centre + QPointF(c.endX, c.endY)}), 1);
        const std::vector<double> turned = f.Points(last + 1);
        ASSERT_EQ(turned.size(), 4u);
        // In the scene (y down) the vector (u, v) turns to (u cos - v sin, v cos + u sin).
        const double u = (old[2] - old[0]) / kUnitsPerPixel, v = -(old[3] - old[1]) / kUnitsPerPixel;
        const double a = c.degrees * kDeg;
        const double su = u * std::cos(a) - v * std::sin(a), sv = v * std::cos(a) + u * std::sin(a);
        // The centre is the line's own first vertex, so that vertex must not move.
        EXPECT_NEAR(turned[0], old[0], 1e-6);
        EXPECT_NEAR(turned[1], old[1], 1e-6);
        // The table's 0.6366 is a rounded angle, so the turned end is compared more loosely than
        // the fixed one.
        EXPECT_NEAR(turned[2], old[0] + su * kUnitsPerPixel, 0.05);
        EXPECT_NEAR(turned[3], old[1] - sv * kUnitsPerPixel, 0.05);
        EXPECT_TRUE(f.FilesMatchMemory());
    }
}

TEST_P(Moves, KeyStepsTurnByTheirSum) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    const std::vector<double> old = f.Points(14);
    const QPointF centre = f.Scene(old[0], old[1]);
    Selection sel;
    f.Select(sel, {14});
    const int last = f.Map().LastNumber;
    // Fifteen key steps of 2 build a level vector of 30 from the centre: 30 degrees.
    ASSERT_EQ(engine.RotateObjs(sel.items, {centre, centre + QPointF(28, 0), centre + QPointF(30, 0)}), 1);
    const std::vector<double> turned = f.Points(last + 1);
    // Negating y gives the angle as the scene shows it. The difference below is not wrapped, so
    // the check relies on the turn not carrying the line across 180 degrees.
    const double before = std::atan2(-(old[3] - old[1]), old[2] - old[0]);
    const double after = std::atan2(-(turned[3] - turned[1]), turned[2] - turned[0]);
    EXPECT_NEAR((after - before) / kDeg, 30.0, 1e-9);
    // A turn must keep the length, which the angle alone would not show.
    EXPECT_NEAR(std::hypot(turned[2] - turned[0], turned[3] - turned[1]),
                std::hypot(old[2] - old[0], old[3] - old[1]), 1e-6);
}

TEST_P(Moves, RotatingAPointTurnsItsCaptionAboutTheSameCentre) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    const std::vector<double> point = f.Points(2), caption = f.Points(10);
    const QPointF centre = f.Scene(point[0], point[1]);
    Selection sel;
    f.Select(sel, {2});
    const int last = f.Map().LastNumber;
    // This overload takes the centre and the angle directly, the angle in radians.
    ASSERT_EQ(engine.RotateObjs(sel.items, centre, 180 * kDeg), 1);
    const std::vector<double> turned = f.Points(last + 2);
    // A half turn sends p to 2c - p. Had the caption turned about its own first point, it would
    // have stayed where it was.
    EXPECT_NEAR(turned[0], 2 * point[0] - caption[0], 1e-6);
    EXPECT_NEAR(turned[1], 2 * point[1] - caption[1], 1e-6);
    EXPECT_EQ(LinkItems(f.Text(last + 2)), "18:" + std::to_string(last + 1) + "/");
    EXPECT_TRUE(f.FilesMatchMemory());
}

TEST_P(Moves, RotatingAMemberOfAMissingHeadGivesMinus7) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    // Replaces the member's link with one to head 77, which the map does not have. The lookup of
    // the head must then fail before anything is copied or deleted.
    std::string text = "98:77/";
    ASSERT_GT(f.Obj(12)->WriteSem(text, int(text.size())), 0);
    Selection sel;
    f.Select(sel, {12});
    EXPECT_EQ(engine.RotateObjs(sel.items, QPointF(0, 0), 0.5), kErrNoObject);
    EXPECT_EQ(f.Obj(12)->Deleted, 0);
}

TEST_P(Moves, NoSelectionOrNoPlane) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    // With nothing selected there is no object to report on, so the error differs from that of an
    // object that lies in no plane.
    EXPECT_EQ(engine.MoveObjs({}, Drag(f, 1, 1)), kErrNoObject);
    TVObj loose;
    EXPECT_EQ(engine.MoveObjs({&loose}, Drag(f, 1, 1)), kErrNoIdentPlane);
    EXPECT_EQ(engine.RotateObjs({&loose}, QPointF(), 1.0), kErrNoIdentPlane);
}

TEST_P(Moves, LayerTransferReachesTheFiles) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    // The target is taken from an object known to lie in it, so the test does not depend on the
    // order of the planes.
    TPlane* target = f.Obj(4)->OwnerPlane();
    target->SetActive(true);
    const int last = f.Map().LastNumber;
    TVObj* source = f.Obj(2);
    Selection sel;
    f.Select(sel, {2, 4});
    // Object 4 lies in the target already: it needs nothing, and object 2 is transferred.
    EXPECT_EQ(engine.MoveToActiveLayer(&f.Map(), sel.items, nullptr), 1);
    const int copy = last + 1;
    // Unlike MoveObjs, the transfer reports the new number and not the source's.
    EXPECT_EQ(engine.touchedNumbers, std::vector<int32_t>{copy});
    EXPECT_EQ(f.Obj(copy)->OwnerPlane(), target);
    EXPECT_EQ(f.Obj(copy)->Code2, target->Code);
    // The copy keeps its link to caption 10, because the caption is not copied; only the caption's
    // own link has to change, as checked below.
    EXPECT_EQ(f.Text(copy), "/9:\xCA\xEE\xEB\xEE\xE4\xE5\xF6/18:10/");
    EXPECT_EQ(f.Points(copy), f.Points(2));
    // The source stays in its plane, deleted; its caption names the copy.
    EXPECT_EQ(f.Obj(2), source);
    EXPECT_EQ(source->Deleted, 1);
    EXPECT_EQ(LinkItems(f.Text(10)), "18:" + std::to_string(copy) + "/");
    // A transfer leaves no undo record, although it deletes the source.
    EXPECT_EQ(engine.JournalSize(), 0);
    EXPECT_TRUE(f.FilesMatchMemory(false));
    if (GetParam() == Storage::File) {
        // The copy's record carries the target plane's code.
        FILE* records = std::fopen(f.Files().Records.c_str(), "rb");
        ASSERT_NE(records, nullptr);
        TF20SObjRec rec;
        // EXPECT is used here on purpose: a failing ASSERT would return from the test and leave
        // the file open.
        EXPECT_EQ(rec.ReadAt(records, copy), 1);
        std::fclose(records);
        EXPECT_EQ(rec.Number, copy);
        // The record holds the code as a number, so the plane's text code is converted before
        // comparing.
        EXPECT_EQ(rec.SecondCode, TF20SObjRec::CodeToNumber(target->Code));
    }
}

TEST_P(Moves, LayerTransferOfObjectsAllInTheTargetDoesNothing) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    f.Obj(4)->OwnerPlane()->SetActive(true);
    const int last = f.Map().LastNumber;
    Selection sel;
    f.Select(sel, {4});
    // Here 0 means that nothing needed moving; failures are negative.
    EXPECT_EQ(engine.MoveToActiveLayer(&f.Map(), sel.items, nullptr), 0);
    EXPECT_TRUE(engine.touchedNumbers.empty());
    EXPECT_EQ(f.Map().LastNumber, last);
    EXPECT_EQ(f.Obj(4)->Deleted, 0);
    EXPECT_TRUE(f.FilesMatchMemory(false));
}

TEST_P(Moves, LayerTransferWithoutActiveLayerGivesMinus34) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    // Every plane is switched off, so the result does not depend on which one the fixture starts
    // with as active.
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    Selection sel;
    f.Select(sel, {14});
    EXPECT_EQ(engine.MoveToActiveLayer(&f.Map(), sel.items, nullptr), kErrNoActivePlane);
    EXPECT_EQ(f.Obj(14)->Deleted, 0);
}

INSTANTIATE_TEST_SUITE_P(Storage, Moves, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

// A store that fails leaves the source live, writes no record and leaves no live copy.
TEST(FailedStore, SourceStaysLiveWithoutDuplicate) {
    struct Case {
        const char* name;
        bool metric;  // else semantics
        int number;
    };
    // The cases fail the metric and the semantics write in turn, on a lone object and on ones
    // whose linked objects are copied too, where copies could be left behind.
    const Case cases[] = {
        {"metric of a plain line", true, 14},
        {"semantics of a plain line", false, 14},
        {"metric of a point with its caption", true, 2},
        {"semantics of a point with its caption", false, 2},
        {"semantics of a group head", false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f(Storage::File);
        TMapEditor engine(&Store());
        const std::vector<int> live = f.LiveNumbers();
        // Writes are made to fail only once the fixture is complete, so its own files are whole.
        if (c.metric)
            f.FailMetricWrites();
        else
            f.FailSemanticsWrites();
        Selection sel;
        f.Select(sel, {c.number});
        EXPECT_LT(engine.MoveObjs(sel.items, Drag(f, 10, 0)), 0);
        f.RestoreWrites();
        // Equal live numbers rule out both a lost source and a copy left live beside it.
        EXPECT_EQ(f.LiveNumbers(), live);
        EXPECT_EQ(engine.JournalSize(), 0);
        EXPECT_TRUE(engine.touchedNumbers.empty());
        // Compared after writes work again: the files and the memory must agree in spite of the
        // broken store.
        EXPECT_TRUE(f.FilesMatchMemory());
    }
}

// A head whose link flag was cleared (one member left) still takes its member along,
// and undo brings the old member back: the flag the move sets reaches the head's record.
TEST_P(Moves, HeadWithClearedLinkFlagMovesAndUndoes) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    Selection member;
    f.Select(member, {12});
    // Taking 12 out leaves head 11 with the single member 15, which clears the head's link flag.
    // The next check makes sure the test really starts from that state.
    ASSERT_EQ(engine.RemoveFromGroup(member.items), 1);
    ASSERT_EQ(f.Obj(11)->LinkStatus, '0');
    // Read after the removal, so that the numbers below count from the state the move starts with.
    const int last = f.Map().LastNumber;
    Selection head;
    f.Select(head, {11});
    ASSERT_EQ(engine.MoveObjs(head.items, Drag(f, 10, 0)), 1);
    // Member 15 was replaced by a copy although the head's flag was cleared, so the flag alone
    // does not decide whether members follow.
    EXPECT_EQ(f.Obj(15)->Deleted, 1);
    EXPECT_EQ(LinkItems(f.Text(last + 2)), "98:" + std::to_string(last + 1) + "/");
    EXPECT_TRUE(f.FilesMatchMemory());
    ASSERT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(f.Obj(11)->Deleted, 0);
    EXPECT_EQ(f.Obj(15)->Deleted, 0);
    // Undo must retire the member's copy as well, or the old and the new member would both be
    // live.
    EXPECT_EQ(f.Obj(last + 2)->Deleted, 1);
    EXPECT_TRUE(f.FilesMatchMemory());
}

}  // namespace test_moves_cases

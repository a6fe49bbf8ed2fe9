// The clipboard: filling it, pasting copies and cuts, captions and groups taken along,
// sources that went away, and pastes across maps.

#include <gtest/gtest.h>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "geodesy/projections.h"
#include "model/errortext.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_clipboard_cases {

using namespace edittest;

namespace {

TPlane* PlaneByCode(TMap& map, const char* code) { return map.FindPlaneByCode(code); }

// The lines' plane is the active one: pasted copies land there.
void ActivateLines(MapFixture& f) {
    // Every plane is switched off first, so the plane with code 30000000 ends up as the sole
    // active one whatever the fixture had set. The cast relies on the map's direct children being
    // planes.
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    PlaneByCode(f.Map(), "30000000")->SetActive(true);
}

// Fills the engine's clipboard from object numbers and returns what FillClipboard returns, which
// the tests compare with the number of objects they asked for. Passing true for copy leaves the
// sources in place on paste; false makes it a cut. The selection dies when this function returns,
// so a later paste must work from the clipboard entries alone.
int Fill(TMapEditor& e, const MapFixture& f, std::initializer_list<int> numbers, bool copy) {
    Selection sel;
    f.Select(sel, numbers);
    return e.FillClipboard(sel.items, copy);
}

}  // namespace

// The parameter is the storage kind handed to each MapFixture, so every case below runs once on
// files and once in memory with the same expectations.
class Clipboard : public ::testing::TestWithParam<Storage> {};

// A default QPointF means "no target point": the copy keeps the source's coordinates. It takes the
// next free number, last + 1, and the source stays undeleted.
TEST_P(Clipboard, NullPointPastesInPlace) {
    MapFixture f(GetParam());
    ActivateLines(f);
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, f, {14}, true), 1);
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.PasteObjs(&f.Map(), engine.clipboard, QPointF()), 1);
    EXPECT_EQ(f.Points(last + 1), f.Points(14));
    EXPECT_EQ(f.Text(last + 1), "/9:Lone/");
    EXPECT_EQ(f.Obj(14)->Deleted, 0);
    ASSERT_EQ(engine.pastedObjs.size(), 1u);
    EXPECT_EQ(engine.pastedObjs[0].number, last + 1);
    const TOtkatRec* rec = engine.NewestOtkat();
    // For a copy the journal record carries the new object in the third slot and zeros in the
    // first two, since no existing object was changed.
    EXPECT_EQ(std::vector<int>({rec->firstNumber, rec->secondNumber, rec->thirdNumber, rec->kind}),
              std::vector<int>({0, 0, last + 1, 1}));
    EXPECT_TRUE(f.FilesMatchMemory(false));
}

// One object is selected, yet two are created: point 2 brings its caption 10 along. The copies are
// numbered last + 1 and last + 2, and their 18 links must name each other, not the originals.
TEST_P(Clipboard, PointLandsOnQWithItsCaption) {
    MapFixture f(GetParam());
    ActivateLines(f);
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, f, {2}, true), 1);
    const int last = f.Map().LastNumber;
    // PasteObjs takes the target in scene coordinates, so the map position goes through the
    // fixture's Scene first; the copied point must then come back at exactly that map position.
    const QPointF q = f.Scene(kX0 + 4000, kY0 + 4500);
    EXPECT_EQ(engine.PasteObjs(&f.Map(), engine.clipboard, q), 1);
    const int point = last + 1, caption = last + 2;
    EXPECT_EQ(f.Points(point), (std::vector<double>{kX0 + 4000, kY0 + 4500}));
    EXPECT_EQ(LinkItems(f.Text(point)), "18:" + std::to_string(caption) + "/");
    EXPECT_EQ(LinkItems(f.Text(caption)), "18:" + std::to_string(point) + "/");
    EXPECT_EQ(f.Obj(point)->LinkStatus, '1');
    const std::vector<double> old = f.Points(10), moved = f.Points(caption);
    // The caption is shifted by the same offset as its point, so it keeps its place relative to
    // the point instead of landing on the target itself.
    EXPECT_DOUBLE_EQ(moved[0] - old[0], kX0 + 4000 - f.Points(2)[0]);
    EXPECT_TRUE(f.FilesMatchMemory(false));
}

// Object 12 comes from the fixture's group headed by 11, and 16 from the group made here with 14.
// Pasted together they form one new group: the first copy is the head, the second a member, and
// their 98 links list each other and none of the old partners.
TEST_P(Clipboard, TwoGroupsBecomeOne) {
    MapFixture f(GetParam());
    ActivateLines(f);
    TMapEditor engine(&Store());
    Selection second;
    f.Select(second, {14, 16});
    ASSERT_EQ(engine.CreateGroup(second.items), 1);
    ASSERT_EQ(Fill(engine, f, {12, 16}, true), 2);
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.PasteObjs(&f.Map(), engine.clipboard, QPointF()), 1);
    const int a = last + 1, b = last + 2;
    EXPECT_EQ(f.Obj(a)->LinkFlags & (kGroupHead | kGroupMember), kGroupHead);
    EXPECT_EQ(f.Obj(b)->LinkFlags & (kGroupHead | kGroupMember), kGroupMember);
    EXPECT_EQ(LinkItems(f.Text(a)), "98:" + std::to_string(b) + "/");
    EXPECT_EQ(LinkItems(f.Text(b)), "98:" + std::to_string(a) + "/");
    EXPECT_TRUE(f.FilesMatchMemory(false));
}

// A group needs at least two objects, so a single copied member loses its 98 link and both group
// flags but keeps its other text. The source group is untouched: 11 still lists 12 and 15.
TEST_P(Clipboard, LoneGroupedObjectComesOutUngrouped) {
    MapFixture f(GetParam());
    ActivateLines(f);
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, f, {15}, true), 1);
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.PasteObjs(&f.Map(), engine.clipboard, QPointF()), 1);
    EXPECT_EQ(f.Text(last + 1), "/9:M15/");
    EXPECT_EQ(f.Obj(last + 1)->LinkFlags & (kGroupHead | kGroupMember), 0);
    EXPECT_EQ(LinkItems(f.Text(11)), "98:12,15/");
}

// Pasting copies does not use up the clipboard. Three pastes of two objects give 3 x 2 = 6 new
// numbers and 6 journal records, one per object, while the clipboard still holds 2 entries.
TEST_P(Clipboard, CopiesPasteAgainAndAgain) {
    MapFixture f(GetParam());
    ActivateLines(f);
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, f, {14, 16}, true), 2);
    const int last = f.Map().LastNumber;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(engine.PasteObjs(&f.Map(), engine.clipboard, f.Scene(kX0 + i * 100, kY0)), 1);
    EXPECT_EQ(f.Map().LastNumber, last + 6);
    EXPECT_EQ(engine.JournalSize(), 6);
    EXPECT_EQ(engine.clipboard.size(), 2u);
    EXPECT_TRUE(f.FilesMatchMemory(false));
}

// A completed cut returns 0 where a copy returns 1. One Otkat call reverses both halves: the
// source is restored and the pasted object is marked deleted, not removed, so its number stays
// taken.
TEST_P(Clipboard, CutReturnsZeroAndUndoBringsTheSourceBack) {
    MapFixture f(GetParam());
    ActivateLines(f);
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, f, {14}, false), 1);
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.PasteObjs(&f.Map(), engine.clipboard, f.Scene(kX0 + 100, kY0 + 100)), 0);
    EXPECT_EQ(f.Obj(14)->Deleted, 1);
    EXPECT_EQ(engine.touchedNumbers, std::vector<int32_t>{14});
    EXPECT_TRUE(f.FilesMatchMemory(false));
    EXPECT_EQ(engine.Otkat(&f.Map()), 1);
    EXPECT_EQ(f.Obj(14)->Deleted, 0);
    EXPECT_EQ(f.Obj(last + 1)->Deleted, 1);
    EXPECT_TRUE(f.FilesMatchMemory(false));
}

// The sources are deleted after the clipboard was filled. The paste then returns 1 even though
// this is a cut, and it uses no number and writes no journal record.
TEST_P(Clipboard, DeletedSourcesAreSkipped) {
    MapFixture f(GetParam());
    ActivateLines(f);
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, f, {14, 3}, false), 2);
    ASSERT_EQ(DeleteObject(&f.Map(), f.Obj(3), false), 1);
    ASSERT_EQ(DeleteObject(&f.Map(), f.Obj(14), false), 1);
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.PasteObjs(&f.Map(), engine.clipboard, QPointF()), 1);
    EXPECT_EQ(f.Map().LastNumber, last);
    EXPECT_EQ(engine.JournalSize(), 0);
}

TEST_P(Clipboard, NoActivePlaneGivesMinus1) {
    MapFixture f(GetParam());
    for (int i = 0; i < f.Map().Count; ++i) static_cast<TPlane*>(f.Map().At(i))->SetActive(false);
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, f, {14}, true), 1);
    EXPECT_EQ(engine.PasteObjs(&f.Map(), engine.clipboard, QPointF()), kErrOpenFile);
}

// Entries can lose their source in two ways: the layer is cleared while its map is still open, or
// the map itself is destroyed. In both cases the paste returns 1 and adds nothing to the target.
TEST_P(Clipboard, ClearedLayerOrClosedMapLeavesNothingDangling) {
    MapFixture target(GetParam(), "edit_target");
    ActivateLines(target);
    TMapEditor engine(&Store());
    {
        // The source lives in this inner block so that it is destroyed before the last paste,
        // while the engine and its clipboard live on.
        MapFixture source(GetParam(), "edit_source");
        ASSERT_EQ(Fill(engine, source, {14, 3}, true), 2);
        PlaneByCode(source.Map(), "30000000")->Clear();
        const int last = target.Map().LastNumber;
        EXPECT_EQ(engine.PasteObjs(&target.Map(), engine.clipboard, QPointF(), {&source.Map()}), 1);
        EXPECT_EQ(target.Map().LastNumber, last);
        ASSERT_EQ(Fill(engine, source, {2}, true), 1);
    }
    // The source map is gone: its entries no longer resolve.
    const int last = target.Map().LastNumber;
    EXPECT_EQ(engine.PasteObjs(&target.Map(), engine.clipboard, QPointF()), 1);
    EXPECT_EQ(target.Map().LastNumber, last);
}

// Both maps come from the same fixture and so both have an object 14. The cut must delete the one
// in a and leave its namesake in b alone, which is why the journal record keeps a map beside the
// numbers and Otkat is given both maps.
TEST_P(Clipboard, CutIntoAnotherMapIsUndoneOnBoth) {
    MapFixture a(GetParam(), "edit_a"), b(GetParam(), "edit_b");
    ActivateLines(b);
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, a, {14}, false), 1);
    const int last = b.Map().LastNumber;
    EXPECT_EQ(engine.PasteObjs(&b.Map(), engine.clipboard, QPointF(), {&a.Map()}), 0);
    EXPECT_EQ(a.Obj(14)->Deleted, 1);
    EXPECT_EQ(b.Obj(14)->Deleted, 0);
    EXPECT_EQ(b.Points(last + 1), a.Points(14));
    const TOtkatRec* rec = engine.NewestOtkat();
    EXPECT_TRUE(rec->firstMap.Matches(&a.Map()));
    EXPECT_TRUE(rec->thirdMap.Matches(&b.Map()));
    EXPECT_EQ(engine.Otkat(std::vector<TObj*>{&b.Map(), &a.Map()}), 1);
    EXPECT_EQ(a.Obj(14)->Deleted, 0);
    EXPECT_EQ(b.Obj(last + 1)->Deleted, 1);
    EXPECT_TRUE(a.FilesMatchMemory(false));
    EXPECT_TRUE(b.FilesMatchMemory(false));
}

TEST_P(Clipboard, PasteAcrossAxialMeridiansKeepsTheGroundPoint) {
    MapFixture a(GetParam(), "edit_a"), b(GetParam(), "edit_b");
    ActivateLines(b);
    const double deg = 3.14159265358979323846 / 180.0;
    // The maps must differ in axial meridian before the paste, otherwise the coordinates would
    // need no conversion and the test would prove nothing.
    b.Map().Param->AxialMeridian = 45 * deg;
    // Plane coordinates of the fixture are taken as they stand (no frame shift), so
    // that they are points of the real ground near 54 degrees north.
    a.Map().Frame = TMapFrame();
    b.Map().Frame = TMapFrame();
    TMapEditor engine(&Store());
    ASSERT_EQ(Fill(engine, a, {14}, true), 1);
    const int last = b.Map().LastNumber;
    ASSERT_EQ(engine.PasteObjs(&b.Map(), engine.clipboard, QPointF(), {&a.Map()}), 1);
    const std::vector<double> from = a.Points(14), to = b.Points(last + 1);
    ASSERT_EQ(from.size(), to.size());
    const TParamMap& pa = *a.Map().Param;
    const TParamMap& pb = *b.Map().Param;
    for (size_t i = 0; i < from.size(); i += 2) {
        double b1 = 0, l1 = 0, b2 = 0, l2 = 0;
        const TMapFrame& fa = a.Map().Frame;
        const TMapFrame& fb = b.Map().Frame;
        MapFrameToGeo(from[i], from[i + 1], pa.AxialMeridian, pa.Projection, pa.Ellipsoid, fa.X0, fa.Y0, fa.Sin, fa.Cos,
                      b1, l1);
        MapFrameToGeo(to[i], to[i + 1], pb.AxialMeridian, pb.Projection, pb.Ellipsoid, fb.X0, fb.Y0, fb.Sin, fb.Cos, b2,
                      l2);
        // The projection keeps centimetres: about 2e-9 radians.
        EXPECT_NEAR(b1, b2, 1e-8);
        // On a sphere of 6371 km, 1e-8 radians is about 6.4 cm north to south and, at 54 degrees
        // north, about 3.7 cm east to west.
        EXPECT_NEAR(l1, l2, 1e-8);
        EXPECT_GT(std::fabs(to[i] - from[i]), 1.0);  // really carried
    }
}

// The lambda supplies the suffix of each test name, so StorageName must give distinct names made
// of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Storage, Clipboard, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

}  // namespace test_clipboard_cases

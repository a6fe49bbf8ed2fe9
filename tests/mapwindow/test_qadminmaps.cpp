// The map stack: finders, placement, removal, exchange, extents and identify.

#include <gtest/gtest.h>

#include <QImage>

#include "mapwindow/qadminmaps.h"
#include "mapwindow/timage.h"
#include "mapwindowtest.h"
#include "model/timmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_qadminmaps_cases {

using namespace mwtest;

namespace {

enum Kind { V, U, R, G };  // vector, user, raster, region

// Flags are bits, so 3 marks a map as both main and active. memoryOnly matters for V and U entries
// only; the R and G branches of Stack ignore it.
struct Entry {
    Kind kind;
    uint8_t flags;  // main 1, active 2
    bool memoryOnly = false;
};

// A stack built from entries; each map lies in its own 100 m square along x.
struct Stack {
    // Maps are appended in the order of the entries, so an entry's position in the list is also
    // its stack index. The expected indexes in the tables below rely on that.
    explicit Stack(const std::vector<Entry>& entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const double x = 100.0 * double(i);
            TObj* m = nullptr;
            switch (entries[i].kind) {
                case V:
                case U: {
                    auto map = MakeMap(x, 0, x + 100, 100, 25000, entries[i].kind == U);
                    // With the storage flags cleared the map counts as held by files. A
                    // memory-only entry keeps the flags that MakeMap gave it, and GetVirtualMap
                    // then finds it.
                    if (!entries[i].memoryOnly) map->StorageFlags = 0;
                    m = map.release();
                    break;
                }
                case R:
                    m = MakeRaster(x, 0, x + 100, 100);
                    break;
                case G:
                    // Two sheets of 50 m side by side fill the same 100 m square as a single map
                    // would. For entry 0, sheet 0 covers x 0 to 50 and sheet 1 covers x 50 to 100.
                    m = MakeRegion({TRectD(x, 0.0, x + 50, 100.0), TRectD(x + 50, 0.0, x + 100, 100.0)})
                            .release();
                    break;
            }
            // A region holds its parameters by value and a map through a pointer, so the flags are
            // set through GetParamMap, which serves both.
            QAdminMaps::GetParamMap(m)->Flags = entries[i].flags;
            s.InsertMap(new TImage(nullptr, QRectF(), nullptr), m, -1);
        }
    }
    TObj* at(int i) const { return s.GetMap(i); }
    QAdminMaps s;
};

// Turns a finder's result into a table value: a null result becomes -1, the tables' mark for none.
// The const_cast is needed because IndexOfMap takes a non-const pointer.
int IndexOf(const Stack& st, const TObj* m) {
    return m ? st.s.IndexOfMap(const_cast<TObj*>(m)) : -1;
}

}  // namespace

TEST(AdminMapsFinders, Table) {
    struct Case {
        const char* name;
        std::vector<Entry> stack;
        // In activeVector the value -2 stands for the first sheet of the region at index 0, which
        // has no stack index of its own.
        int main, active, activeVector, activeUser, user, virt, raster;  // expected index, -1 none
    };
    // The user map finders differ in direction. With V 3, U 0, U 2, U 2 the active user map is
    // index 2, the first active one, while GetUserMap gives index 3, the last active one. When no
    // user map is active, GetUserMap falls back to the first, and GetActiveUserMap gives none.
    const Case cases[] = {
        {"empty", {}, -1, -1, -1, -1, -1, -1, -1},
        {"user maps only have no main map", {{U, 3}, {U, 1}}, -1, 0, 0, 0, 0, -1, -1},
        {"first flagged vector map is main", {{V, 0}, {V, 1}, {V, 3}}, 1, 2, 2, -1, -1, -1, -1},
        {"raster can be main and active", {{R, 3}, {V, 1}}, 0, 0, -1, -1, -1, -1, 0},
        {"region main and active", {{G, 3}, {U, 0}}, 0, 0, -2, -1, 1, -1, -1},
        {"last active user map", {{V, 3}, {U, 0}, {U, 2}, {U, 2}}, 0, 0, 0, 2, 3, -1, -1},
        {"first user map when none active", {{V, 1}, {U, 0}, {U, 0}}, 0, -1, -1, -1, 1, -1, -1},
        {"memory-only user map is virtual", {{V, 1, false}, {U, 2, true}}, 0, 1, 1, 1, 1, 1, -1},
        {"memory-only vector map is virtual", {{V, 1, true}, {U, 0, true}}, 0, -1, -1, -1, 1, 0, -1},
        {"raster active but not first active", {{V, 2}, {R, 2}}, -1, 0, 0, -1, -1, -1, 1},
    };
    for (const Case& c : cases) {
        Stack st(c.stack);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IndexOf(st, st.s.GetMainMap()), c.main);
        // Without a main map the parameters must be null too, so callers have to test the result
        // before using it.
        EXPECT_EQ(st.s.GetMainParamMap(), c.main < 0 ? nullptr : QAdminMaps::GetParamMap(st.at(c.main)));
        EXPECT_EQ(IndexOf(st, st.s.GetActiveMap()), c.active);
        // A sheet belongs to its region and is not an entry of the stack, so its pointer is
        // compared directly instead of through IndexOf.
        if (c.activeVector == -2) {
            // An active region yields its first sheet.
            EXPECT_EQ(st.s.GetActiveVectorMap(), static_cast<TReg*>(st.at(0))->At(0));
        } else {
            EXPECT_EQ(IndexOf(st, st.s.GetActiveVectorMap()), c.activeVector);
        }
        EXPECT_EQ(IndexOf(st, st.s.GetActiveUserMap()), c.activeUser);
        EXPECT_EQ(IndexOf(st, st.s.GetUserMap()), c.user);
        EXPECT_EQ(IndexOf(st, st.s.GetVirtualMap()), c.virt);
        EXPECT_EQ(IndexOf(st, st.s.GetActiveRasterMap()), c.raster);
    }
}

TEST(AdminMapsFinders, ParamsAndResources) {
    Stack st({{G, 3}, {V, 1}, {R, 0}});
    TReg* reg = static_cast<TReg*>(st.at(0));
    EXPECT_EQ(QAdminMaps::GetParamMap(reg), &reg->Param);
    EXPECT_EQ(QAdminMaps::GetParamMap(st.at(1)), static_cast<TMap*>(st.at(1))->Param);
    EXPECT_EQ(QAdminMaps::GetParamMap(nullptr), nullptr);
    // A plane is a TObj but neither map, raster nor region, so it has no parameters to give and
    // the result is null.
    TPlane plane;
    EXPECT_EQ(QAdminMaps::GetParamMap(&plane), nullptr);
    auto store = MakeStore("");
    reg->Store = store.get();
    EXPECT_EQ(st.s.GetMainMapResources(), store.get());

    // A raster can be the main map, yet it has no resources. A main map therefore does not
    // guarantee a non-null result here.
    Stack raster({{R, 3}});
    EXPECT_EQ(raster.s.GetMainMapResources(), nullptr);
    EXPECT_EQ(st.s.GetMap(-1), nullptr);
    // The stack holds three maps, so 3 is the first index past the end. Both ends of the range
    // give null.
    EXPECT_EQ(st.s.GetMap(3), nullptr);
    EXPECT_EQ(st.s.GetImage(3), nullptr);
    EXPECT_EQ(st.s.GetImageOfMap(st.at(1)), st.s.GetImage(1));
    EXPECT_EQ(st.s.GetImageOfMap(nullptr), nullptr);
}

TEST(AdminMapsFinders, ActiveMapAtTriesRegionSheetsThenGoesOn) {
    Stack st({{G, 3}, {V, 0}, {U, 2}});
    TReg* reg = static_cast<TReg*>(st.at(0));
    // Scene = map coordinates shifted: one pixel per metre, top edge at y = 100.
    reg->Param.ScreenRect = TRectD(0, 0, 1000, 1000);
    // The left edge is x = 0 and the top edge y = 100 at one pixel per metre, so scene point (70,
    // 50) is map point (70, 50). That lies in sheet 1, which covers x 50 to 100.
    reg->Param.VisibleRect = TRectD(0, 0, 1000, 100);
    reg->Param.PixelsPerUnit = 1.0;
    EXPECT_EQ(st.s.GetActiveMapAt(QPointF(10, 50)), reg->At(0));
    EXPECT_EQ(st.s.GetActiveMapAt(QPointF(70, 50)), reg->At(1));
    // Outside both sheets: the scan goes on to the active user map.
    EXPECT_EQ(st.s.GetActiveMapAt(QPointF(500, 50)), st.at(2));

    Stack regionOnly({{G, 3}, {V, 0}});
    TReg* r2 = static_cast<TReg*>(regionOnly.at(0));
    // The assignment copies Flags along with the rectangles. Both regions were built with flags 3,
    // so this one stays main and active.
    r2->Param = reg->Param;
    // The vector map behind the region has flags 0, so the scan finds no further active map and
    // ends with null.
    EXPECT_EQ(regionOnly.s.GetActiveMapAt(QPointF(500, 50)), nullptr);
}

TEST(AdminMapsFinders, UserMapFileIsMatchedExactly) {
    Stack st({{V, 3}, {U, 0}});
    static_cast<TMap*>(st.at(1))->SetFileName("/maps/Tac.ppc");
    static_cast<TMap*>(st.at(0))->SetFileName("/maps/Sheet.p06");
    EXPECT_TRUE(st.s.HasUserMapFile("/maps/Tac.ppc"));
    // The comparison is case-sensitive. The next check shows that a vector map's name does not
    // count, even when it matches exactly.
    EXPECT_FALSE(st.s.HasUserMapFile("/maps/tac.ppc"));
    EXPECT_FALSE(st.s.HasUserMapFile("/maps/Sheet.p06"));
}

// The operational map is the memory-only user map the window made itself (file name
// "VirtMap"); a user map of files, memory-only as well and maybe first, is the user map
// of files and never the operational map, whatever its path holds.
TEST(AdminMapsFinders, OperationalMapAndUserMapOfFiles) {
    struct Map {
        Kind kind;
        uint8_t flags;
        const char* file;
        // The default is the opposite of the one in Entry: here a map is memory-only unless the
        // row says otherwise.
        bool memoryOnly = true;
    };
    struct Case {
        const char* name;
        std::vector<Map> stack;
        int operational, fileUser, virt;  // expected index, -1 none
    };
    const char* const op = kOperationalMapFile;
    // The operational map needs three things at once: user kind, memory-only storage and exactly
    // the name in op. Changing any one of them gives -1, as the last four rows show. Among several
    // the first wins even if a later one is active: in "operational maps alone" index 1 is
    // expected although index 2 has the active flag. The virtual map is simply the first
    // memory-only one, vector or user, whatever its name.
    const Case cases[] = {
        {"user map of files first, then the operational map",
         {{G, 1, "/maps/r.rag"}, {U, 2, "/maps/u3.ppc"}, {U, 0, op}}, 2, 1, 1},
        {"operational map first and active", {{G, 1, "/maps/r.rag"}, {U, 2, op}, {U, 0, "/maps/u3.ppc"}}, 1, 2, 1},
        {"the last active user map of files",
         {{G, 1, "/maps/r.rag"}, {U, 0, "/maps/a.ppc"}, {U, 0, op}, {U, 2, "/maps/b.ppc"}}, 2, 3, 1},
        {"operational maps alone", {{G, 3, "/maps/r.rag"}, {U, 0, op}, {U, 2, op}}, 1, -1, 1},
        {"a path holding the name", {{G, 3, "/maps/r.rag"}, {U, 0, "/maps/VirtMap.ppc"}}, -1, 1, 1},
        {"a user map held by files", {{G, 3, "/maps/r.rag"}, {U, 0, op, false}}, -1, 1, -1},
        {"a memory-only vector map", {{G, 3, "/maps/r.rag"}, {V, 0, op}}, -1, -1, 1},
        {"no user map", {{V, 3, "/maps/s.p06", false}}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries;
        for (const Map& m : c.stack) entries.push_back({m.kind, m.flags, m.memoryOnly});
        Stack st(entries);
        // The names go in after the maps have been inserted, so the finders must read them when
        // called and cannot rely on anything remembered from insertion. Entries that are not a
        // TMap keep no name, and the table's text for them has no effect.
        for (size_t i = 0; i < c.stack.size(); ++i)
            if (auto* map = dynamic_cast<TMap*>(st.at(int(i)))) map->SetFileName(c.stack[i].file);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IndexOf(st, st.s.GetOperationalMap()), c.operational);
        EXPECT_EQ(IndexOf(st, st.s.GetFileUserMap()), c.fileUser);
        EXPECT_EQ(IndexOf(st, st.s.GetVirtualMap()), c.virt);
    }
}

TEST(AdminMapsChanges, Placement) {
    QAdminMaps s;
    // A null map or image is not inserted, and the requested position comes back unchanged. The
    // return value alone therefore does not tell that something was added.
    EXPECT_EQ(s.AddMap(nullptr, 3), 3);
    EXPECT_EQ(s.AddImage(nullptr, 7), 7);
    EXPECT_EQ(s.Count(), 0);
    TObj* a = MakeMap(0, 0, 10, 10).release();
    TObj* b = MakeMap(-5, 2, 5, 20).release();
    TObj* c = MakeMap(3, -1, 8, 4).release();
    EXPECT_EQ(s.InsertMap(new TImage(nullptr, {}, nullptr), a, -1), 0);
    EXPECT_EQ(s.unionExtent, TRectD(0.0, 0.0, 10.0, 10.0));
    EXPECT_EQ(s.InsertMap(new TImage(nullptr, {}, nullptr), b, 0), 0);   // before a
    // A position past the end is cut down to an append, and the real index is returned. The order
    // is now b, a, c.
    EXPECT_EQ(s.InsertMap(new TImage(nullptr, {}, nullptr), c, 99), 2);  // appended
    EXPECT_EQ(s.GetMap(1), a);
    // The union takes each side from a different map where needed: left -5 and top value 20 from
    // b, low y -1 from c, right 10 from a.
    EXPECT_EQ(s.unionExtent, TRectD(-5.0, -1.0, 10.0, 20.0));
    // Beyond the reserved twenty the stack grows.
    for (int i = 0; i < 20; ++i)
        s.InsertMap(new TImage(nullptr, {}, nullptr), MakeMap(0, 0, 1, 1).release(), -1);
    EXPECT_EQ(s.Count(), 23);
    // Images and maps are parallel lists, matched by index, so they have to grow together.
    EXPECT_EQ(s.images.size(), 23);
}

TEST(AdminMapsChanges, RemoveMap) {
    QAdminMaps empty;
    EXPECT_EQ(empty.RemoveMap(0), -1);

    Stack st({{V, 3}, {U, 0}, {V, 0}});
    st.s.GetMap(0)->Bounds = TRectD(0.0, 0.0, 100.0, 100.0);
    // The codes tell the failures apart: -1 for an empty stack, -2 for an index out of range, 0
    // for success. A failed call leaves the stack as it was.
    EXPECT_EQ(st.s.RemoveMap(5), -2);
    EXPECT_EQ(st.s.RemoveMap(-1), -2);
    EXPECT_EQ(st.s.Count(), 3);
    TObj* last = st.at(2);
    // Removing the middle map moves the last one down to index 1 and drops the image at the same
    // index. The squares at x 0 to 100 and 200 to 300 remain, so the union still spans the gap, 0
    // to 300.
    EXPECT_EQ(st.s.RemoveMap(1), 0);
    EXPECT_EQ(st.s.Count(), 2);
    EXPECT_EQ(st.s.images.size(), 2);
    EXPECT_EQ(st.at(1), last);
    // Extents follow the maps that remain.
    EXPECT_EQ(st.s.unionExtent, TRectD(0.0, 0.0, 300.0, 100.0));
    EXPECT_EQ(st.s.RemoveMap(1), 0);
    EXPECT_EQ(st.s.unionExtent, TRectD(0.0, 0.0, 100.0, 100.0));
}

TEST(AdminMapsChanges, SwapAndKeepUserMapOnTop) {
    struct Case {
        const char* name;
        std::vector<Entry> stack;
        int given;                // index of the map handed in
        std::vector<Kind> after;  // kinds bottom to top
        int givenAfter;           // where the given map ends up
    };
    // The given map changes places with the last user map only if that one lies below it. In the
    // last row the user maps are at 0 and 2 and the given map at 3, so 2 and 3 are exchanged and
    // the user map at 0 stays. Without a user map the partner is index 0.
    const Case cases[] = {
        {"user map below is exchanged", {{V, 3}, {U, 0}, {V, 0}}, 2, {V, V, U}, 1},
        {"user map already on top", {{V, 3}, {V, 0}, {U, 0}}, 1, {V, V, U}, 1},
        {"no user map: exchanged with index 0", {{V, 3}, {V, 0}, {R, 0}}, 2, {R, V, V}, 0},
        {"no user map, given map at 0", {{V, 3}, {V, 0}}, 0, {V, V}, 0},
        {"last of several user maps", {{U, 0}, {V, 3}, {U, 0}, {V, 0}}, 3, {U, V, V, U}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack st(c.stack);
        TObj* given = st.at(c.given);
        // The image is remembered before the exchange, to check afterwards that it moved together
        // with its map.
        TImage* givenImage = st.s.GetImage(c.given);
        st.s.KeepUserMapOnTop(given);
        ASSERT_EQ(st.s.Count(), int(c.after.size()));
        for (size_t i = 0; i < c.after.size(); ++i) {
            const int t = st.at(int(i))->Type;
            const Kind k = t == kObjUserMap ? U : t == kObjRaster ? R : t == kObjRegion ? G : V;
            EXPECT_EQ(k, c.after[i]) << i;
        }
        EXPECT_EQ(st.s.IndexOfMap(given), c.givenAfter);
        EXPECT_EQ(st.s.GetImage(c.givenAfter), givenImage);
    }

    Stack st({{V, 3}, {V, 0}});
    // Index 2 is one past the end. SwapMaps returns 0 when nothing was exchanged and 1 when it
    // was.
    EXPECT_EQ(st.s.SwapMaps(0, 2), 0);
    EXPECT_EQ(st.s.SwapMaps(-1, 0), 0);
    // The list holds raw pointers, so removeAt alone would not free the image.
    delete st.s.images[1];
    st.s.images.removeAt(1);  // a map without an image is not exchanged
    TObj* bottom = st.at(0);
    EXPECT_EQ(st.s.SwapMaps(0, 1), 0);
    EXPECT_EQ(st.at(0), bottom);
    st.s.images.append(new TImage(nullptr, {}, nullptr));
    EXPECT_EQ(st.s.SwapMaps(0, 1), 1);
    EXPECT_EQ(st.at(1), bottom);
}

TEST(AdminMapsChanges, RecalcExtentsThroughMainMap) {
    Stack st({{V, 3}, {V, 0}});
    TParamMap* p = QAdminMaps::GetParamMap(st.at(0));
    p->VisibleRect = TRectD(0.0, 0.0, 200.0, 100.0);
    p->ScreenRect = TRectD(0.0, 0.0, 400.0, 200.0);
    p->PixelsPerUnit = 2.0;
    // The rectangle is given by its edges, 10 to 410 and 20 to 220, while QRectF takes a corner
    // and a size. Hence the expected scene rectangle (10, 20, 400, 200).
    p->OffsetRect = TRectD(10.0, 20.0, 410.0, 220.0);
    st.s.RecalcExtents();
    EXPECT_EQ(st.s.unionExtent, TRectD(0.0, 0.0, 200.0, 100.0));
    EXPECT_EQ(st.s.sceneRect, QRectF(10, 20, 400, 200));

    // A user map is never the main map, even with flags 3, so there is no main map to take the
    // scene from and sceneRect keeps its old value.
    Stack userOnly({{U, 3}});
    userOnly.s.sceneRect = QRectF(1, 2, 3, 4);
    userOnly.s.RecalcExtents();
    EXPECT_EQ(userOnly.s.sceneRect, QRectF(1, 2, 3, 4));
}

namespace {

// Takes the coordinates as a flat list x0, y0, x1, y1 and so on, which must hold at least one
// pair. The plane keeps the object; the returned pointer is only for comparing in the tests.
TVObj* AddLine(TPlane* plane, std::vector<double> xy) {
    auto* o = new TVObj;
    plane->Insert(o, -1);
    o->Kind = kKindLine;
    o->SetPoints(int(xy.size() / 2), xy.data());
    o->FirstPnt = TPnt(xy[0], xy[1]);
    o->LastPnt = TPnt(xy[xy.size() - 2], xy.back());
    // Extent copies Bounds as it stands once the points are set, so this line has to follow
    // SetPoints.
    o->Extent = o->Bounds;
    return o;
}

// An active user map with three lines crossing at (50, 50), on a scene of one pixel
// per metre whose top edge is y = 100.
struct HitStack {
    // The user map has index 1 and so starts at x = 100. Scene point (50, 50) is map point (100 +
    // 50, 100 - 50) = (150, 50), where lines a and b cross. The third line ends at map point (110,
    // 10), far from there, so two hits are expected. Scene x = 150 would be map x = 250, beyond
    // the right bound of 200.
    HitStack() : st({{V, 1}, {U, 2, true}}) {
        map = static_cast<TMap*>(st.at(1));
        TParamMap* p = map->Param;
        p->ScreenRect = TRectD(0.0, 0.0, 100.0, 100.0);
        p->VisibleRect = TRectD(100.0, 0.0, 200.0, 100.0);
        p->PixelsPerUnit = 1.0;
        p->CurrentScale = 10.0;
        auto* plane = new TPlane;
        map->Insert(plane, -1);
        a = AddLine(plane, {100, 50, 200, 50});
        b = AddLine(plane, {150, 0, 150, 100});
        AddLine(plane, {100, 0, 110, 10});
        map->Bounds = TRectD(100.0, 0.0, 200.0, 100.0);
    }
    Stack st;
    TMap* map = nullptr;
    TVObj* a = nullptr;
    TVObj* b = nullptr;
};

}  // namespace

TEST(AdminMapsIdentify, HitsAreCopiesOfTheActiveMapsObjects) {
    HitStack h;
    EXPECT_EQ(h.st.s.IdentifyAt(QPointF(50, 50), true), 2);
    // The hits own their objects, so changing a hit must not touch the map's own object.
    for (const auto& hit : h.st.s.hits) {
        EXPECT_NE(hit.get(), h.a);
        EXPECT_NE(hit.get(), h.b);
    }
    // Without clearing the hits add up.
    EXPECT_EQ(h.st.s.IdentifyAt(QPointF(50, 50), false), 4);
    // The return value is the size of the whole hit list, not the number newly found: the second
    // call found two more and returned 4. Clearing first brings it back to 2.
    EXPECT_EQ(h.st.s.IdentifyAt(QPointF(50, 50), true), 2);
    // Outside the map's bounds nothing is searched.
    EXPECT_EQ(h.st.s.IdentifyAt(QPointF(150, 50), true), 0);
    // A hidden map is not searched.
    h.map->Visible = 0;
    EXPECT_EQ(h.st.s.IdentifyAt(QPointF(50, 50), true), 0);
}

TEST(AdminMapsIdentify, RasterOrNoActiveMap) {
    HitStack h;
    h.st.s.IdentifyAt(QPointF(50, 50), true);
    h.map->Param->Flags = 0;
    // On this path the returned 0 is not the size of the list, which still holds the two earlier
    // hits.
    EXPECT_EQ(h.st.s.IdentifyAt(QPointF(50, 50), false), 0);  // no active map: 0, hits kept
    EXPECT_EQ(h.st.s.hits.size(), 2u);
    Stack raster({{R, 3}});
    EXPECT_EQ(raster.s.IdentifyAt(QPointF(50, 50), true), 0);
    h.st.s.ClearHits();
    EXPECT_TRUE(h.st.s.hits.empty());
}

TEST(AdminMapsIdentify, HideOtherHits) {
    HitStack h;
    ASSERT_EQ(h.st.s.IdentifyAt(QPointF(50, 50), true), 2);
    // The pointer is borrowed from the hit list and stays valid only while that hit is kept, so no
    // IdentifyAt with clearing may come in between.
    TObj* keep = h.st.s.hits[1].get();
    h.st.s.HideOtherHits(keep);
    EXPECT_EQ(h.st.s.hits[0]->Visible, 0);
    EXPECT_EQ(keep->Visible, 1);
    // An object that is not a hit: every hit is hidden.
    h.st.s.HideOtherHits(h.a);
    EXPECT_EQ(keep->Visible, 0);
    EXPECT_EQ(h.a->Visible, 1);
}

}  // namespace test_qadminmaps_cases

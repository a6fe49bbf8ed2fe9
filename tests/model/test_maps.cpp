// Maps and regions: defaults, what they accept, plane finders and ordering, detail
// levels, view culling, the map-wide hit test, the serialised form and its checks, and
// the open files that copies of a map share.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/tf20map.h"
#include "model/timmap.h"
#include "model/tmapstyle.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/totoplane.h"
#include "model/tparammap.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"

namespace test_maps_cases {

namespace {

// The map owns the plane once Insert has accepted it, so callers keep the returned pointer only as
// a borrowed handle. Passing -1 appends, which means planes stand in the map in the order of the
// AddPlane calls; many index checks below rely on that.
TPlane* AddPlane(TMap& map, const std::string& code, const std::string& name, uint8_t order = 1) {
    TPlane* p = new TPlane;
    p->SetCode(code);
    p->SetName(name);
    p->Order = order;
    EXPECT_EQ(map.Insert(p, -1), p);
    return p;
}

// xy is a flat list of x, y pairs and must hold at least one pair, because the first and last
// pairs are read without a check. For example {0, 500, 1000, 500} gives two points, with FirstPnt
// (0, 500) and LastPnt (1000, 500). The object goes into the plane before it gets its points, so a
// test that depends on the plane's own bounds has to recompute them afterwards.
TVObj* AddLine(TPlane& plane, std::vector<double> xy, bool tactical = false) {
    TVObj* o = tactical ? new TOtoObj : new TVObj;
    plane.Insert(o, -1);
    o->Kind = kKindLine;
    o->SetPoints(int(xy.size() / 2), xy.data());
    o->FirstPnt = TPnt(xy[0], xy[1]);
    o->LastPnt = TPnt(xy[xy.size() - 2], xy.back());
    o->Extent = o->Bounds;
    return o;
}

// The buffer is sized from GetSerialSize and then cut to the count Serialize returns. Comparing
// the result's size with GetSerialSize therefore checks that the announced and the written sizes
// agree.
std::vector<char> SerialOf(const TObj& o) {
    std::vector<char> buf(size_t(o.GetSerialSize()));
    buf.resize(size_t(o.Serialize(buf.data(), int(buf.size()))));
    return buf;
}

// Does no conversion: the bytes of the literal are compared as they stand, so the titles have to
// be stored in that same single-byte form and not as UTF-8.
std::string Cp1251(const char* s) { return s; }

TEST(Map, Defaults) {
    TMap m;
    EXPECT_EQ(m.Type, kObjVectorMap);
    ASSERT_NE(m.Passport, nullptr);
    EXPECT_EQ(m.Passport->Position, 0);
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Frame.Cos, 1.0);
    EXPECT_EQ(m.Frame.Sin, 0.0);
    ASSERT_NE(m.Style, nullptr);
    EXPECT_EQ(m.Style->ColourCount, 20);
    ASSERT_NE(m.Param, nullptr);
    EXPECT_EQ(m.Param->PixelsPerCm, 34.0);
    EXPECT_EQ(m.Scale, 0);

    TF20Map f;
    EXPECT_EQ(f.Type, kObjVectorMap);
    EXPECT_EQ(f.LastNumber, 0);
    EXPECT_EQ(f.StorageFlags, 0u);
    EXPECT_FALSE(f.IsMemoryOnly());
    f.StorageFlags = kMemoryOnlyFlags;
    EXPECT_TRUE(f.IsMemoryOnly());
    // A non-zero value is not enough to make a map memory-only; 0xC0 must still answer false.
    f.StorageFlags = 0xC0;
    EXPECT_FALSE(f.IsMemoryOnly());

    TOtoMap u;
    EXPECT_EQ(u.Type, kObjUserMap);
    EXPECT_EQ(u.Title, Cp1251("\xCE\xEF\xE5\xF0\xE0\xF2\xE8\xE2\xED\xE0\xFF \xCE\xE1\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0"));
    EXPECT_EQ(u.Attr1, 3);
    EXPECT_EQ(u.Attr2, 0);
    EXPECT_EQ(u.TimeText, "21.00.00");
    EXPECT_EQ(u.Factor, 1.0);

    TImMap r(nullptr, 640, 480);
    EXPECT_EQ(r.Type, kObjRaster);
    EXPECT_EQ(r.Title, Cp1251("\xD0\xE0\xF1\xF2\xF0\xEE\xE2\xE0\xFF \xEA\xE0\xF0\xF2\xE0"));
    // The corners are four x, y pairs running along the top row and then the bottom row, not
    // around the outline. Elements 6 and 7 are therefore the corner opposite the origin, which
    // equals width and height.
    const double corners[8] = {0, 0, 640, 0, 0, 480, 640, 480};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.Corners[i], corners[i]) << i;
    EXPECT_EQ(r.FactorX, 1.0);
    // Without a size the corners stay at zero until SetImageSize supplies one; the far corner then
    // becomes (10, 20).
    TImMap lazy(nullptr);
    EXPECT_EQ(lazy.Corners[6], 0.0);
    lazy.SetImageSize(10, 20);
    EXPECT_EQ(lazy.Corners[6], 10.0);
    EXPECT_EQ(lazy.Corners[7], 20.0);

    TReg g;
    EXPECT_EQ(g.Type, kObjRegion);
    EXPECT_EQ(g.Order, 1);
    EXPECT_EQ(g.Visible, 1);
    // A region without sheets serialises to nothing beyond the node header, both in the size it
    // announces and in the count it returns.
    EXPECT_EQ(g.GetSerialSize(), kNodeHeaderSize);
    std::vector<char> buf(64, '\x5A');
    EXPECT_EQ(g.Serialize(buf.data(), int(buf.size())), kNodeHeaderSize);
}

TEST(Map, InsertRules) {
    struct Case {
        const char* name;
        // Factories instead of ready objects: each row needs a fresh pair, since an accepted child
        // passes to its container and dies with it.
        TObj* (*container)();
        TObj* (*child)();
        bool accepted;
    };
    // The casts give every lambda the return type TObj*, without which they would not convert to
    // the function pointers in Case.
    auto f20 = [] { return static_cast<TObj*>(new TF20Map); };
    auto user = [] { return static_cast<TObj*>(new TOtoMap); };
    auto raster = [] { return static_cast<TObj*>(new TImMap(nullptr)); };
    auto region = [] { return static_cast<TObj*>(new TReg); };
    auto plane = [] { return static_cast<TObj*>(new TPlane); };
    auto tacPlane = [] { return static_cast<TObj*>(new TOtoPlane); };
    auto object = [] { return static_cast<TObj*>(new TVObj); };
    const Case cases[] = {
        {"plane into vector map", f20, plane, true},
        {"tactical plane into vector map", f20, tacPlane, false},
        {"tactical plane into user map", user, tacPlane, false},
        {"plane into user map", user, plane, true},
        {"tactical plane into raster map", raster, tacPlane, true},
        {"object into vector map", f20, object, false},
        {"vector map into region", region, f20, true},
        {"user map into region", region, user, true},
        {"raster map into region", region, raster, false},
        {"plane into region", region, plane, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TObj> container(c.container());
        std::unique_ptr<TObj> child(c.child());
        auto* box = dynamic_cast<CObjContainer*>(container.get());
        ASSERT_NE(box, nullptr);
        TObj* r = box->Insert(child.get(), -1);
        EXPECT_EQ(r != nullptr, c.accepted) << c.name;
        // On acceptance the container owns the child, so the unique_ptr has to let go or the child
        // would be deleted twice. A refused child stays with the test and is freed by its
        // unique_ptr.
        if (r) {
            EXPECT_EQ(child->Parent, container.get()) << c.name;
            child.release();
        }
    }
}

TEST(Map, PlanesTakeTheMapPalette) {
    TF20Map m;
    EXPECT_EQ(AddPlane(m, "1", "a")->Style.ColourCount, 0);  // no store, no palette
    TResFStore store("", "");
    TResF pal;
    pal.Adopt(new char[83](), 83);
    pal.Name = "LogPal";
    store.Add("PALITRA", pal);
    // The store has to be set before the plane is inserted, since the plane picks up its palette
    // on the way in.
    m.Store = &store;
    TPlane* p = AddPlane(m, "2", "b");
    EXPECT_EQ(p->Style.ColourCount, 20);
    // Comparing addresses shows that the plane points at the store's own record and holds no copy,
    // so the palette is only usable while that record exists.
    EXPECT_EQ(static_cast<const void*>(p->Style.Palette), static_cast<const void*>(store.First("PALITRA")->Data));
}

TEST(Map, PlaneFinders) {
    TF20Map m;
    TPlane* a = AddPlane(m, "31000000", "Hydro");
    TPlane* b = AddPlane(m, "23000000", "Relief 3");
    TPlane* c = AddPlane(m, "", "Empty code");
    TPlane* d = AddPlane(m, "33000000", "Hydro");
    // Planes a and d share the name; the first one in map order wins.
    EXPECT_EQ(m.FindPlaneByName("Hydro"), a);
    EXPECT_EQ(m.FindPlaneIndexByName("Empty code"), 2);
    EXPECT_EQ(m.FindPlaneIndexByName(""), -1);
    EXPECT_EQ(m.FindPlaneByName("hydro"), nullptr);
    EXPECT_EQ(m.FindPlaneByCode("33000000"), d);
    // Plane c does have an empty code, yet an empty search string finds nothing. Empty means "no
    // code" here and is not a key.
    EXPECT_EQ(m.FindPlaneIndexByCode(""), -1);
    EXPECT_EQ(m.FindPlaneByCodeLetter("3"), a);  // starts with '3', not merely contains it
    // Only the first character of the argument counts: "2x" finds "23000000" although no code
    // holds an x.
    EXPECT_EQ(m.FindPlaneByCodeLetter("2x"), b);
    EXPECT_EQ(m.FindPlaneByCodeLetter(""), nullptr);
    EXPECT_EQ(m.FindPlaneByCodeLetter("9"), nullptr);
    EXPECT_EQ(m.GetActivePlane(), nullptr);
    // Activating d does not switch c off. With two active planes the earlier one in the map is
    // returned.
    c->SetActive(true);
    d->SetActive(true);
    EXPECT_EQ(m.GetActivePlane(), c);
    a->MaxMetric = 160;
    d->MaxMetric = 3200;
    // The answer is the largest MaxMetric of the planes, here 3200 against 160, and not the value
    // of the first or the active plane.
    EXPECT_EQ(m.GetMaxMetricSize(), 3200);
    TVObj* o = AddLine(*b, {0, 0, 1, 1});
    // The search goes over the whole map, so the object is found in the second plane without
    // naming that plane.
    EXPECT_EQ(m.FindObjectByNumber(o->Number), o);
    EXPECT_EQ(m.FindObjectByNumber(99), nullptr);
}

// The code alone is the key. For a plane that already exists the name argument is ignored, and the
// last argument decides whether its objects are thrown out; the plane itself, with its name, code
// and flags, survives either way. Only an unknown code adds a plane, which goes to the end and
// takes both strings.
TEST(Map, GetOrAddPlane) {
    TF20Map m;
    TPlane* roads = AddPlane(m, "60000000", "Roads");
    roads->Style.PlaneFlags() = TPlaneStyle::kAntialias;
    AddLine(*roads, {0, 0, 1, 1});
    EXPECT_EQ(m.GetOrAddPlane("60000000", "Other", false), roads);
    EXPECT_EQ(roads->Size(), 1);
    EXPECT_EQ(m.GetOrAddPlane("60000000", "Other", true), roads);
    EXPECT_EQ(roads->Size(), 0);
    EXPECT_EQ(roads->Name, "Roads");
    EXPECT_EQ(roads->Code, "60000000");
    EXPECT_EQ(roads->Style.PlaneFlags(), TPlaneStyle::kAntialias);
    TPlane* added = m.GetOrAddPlane("T0000000", "Tactical", true);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(m.Size(), 2);
    EXPECT_EQ(m.At(1), added);
    EXPECT_EQ(added->Name, "Tactical");
    EXPECT_EQ(added->Code, "T0000000");
}

// A move swaps the plane with one neighbour: the following one when next is true, otherwise the
// preceding one. Index 0 with next turns abc into bac, and index 2 without next turns it into acb.
// A move past either end, or an index outside the map, leaves the order alone.
TEST(Map, MovePlane) {
    struct Case {
        const char* name;
        int index;
        bool next;
        const char* order;
    };
    const Case cases[] = {
        {"first back", 0, false, "abc"},
        {"last on", 2, true, "abc"},
        {"first on", 0, true, "bac"},
        {"last back", 2, false, "acb"},
        {"middle on", 1, true, "acb"},
        {"bad index", 3, false, "abc"},
        {"negative index", -1, true, "abc"},
    };
    for (const Case& c : cases) {
        TF20Map m;
        for (const char* n : {"a", "b", "c"}) AddPlane(m, n, n);
        m.MovePlane(c.index, c.next);
        std::string got;
        for (int i = 0; i < m.Size(); ++i) got += static_cast<TPlane*>(m.At(i))->Name;
        EXPECT_EQ(got, c.order) << c.name;
    }
}

// Equal orders must keep their insertion sequence. Here f has 0, b and d have 1, c has 2, a and e
// have 3, which gives fbdcae; an unstable sort could swap b with d or a with e.
TEST(Map, SortByOrderIsStable) {
    TF20Map m;
    const uint8_t orders[] = {3, 1, 2, 1, 3, 0};
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) AddPlane(m, names[i], names[i], orders[i]);
    m.SortPlanes();
    std::string got;
    for (int i = 0; i < m.Size(); ++i) got += static_cast<TPlane*>(m.At(i))->Name;
    EXPECT_EQ(got, "fbdcae");

    std::vector<std::shared_ptr<TObj>> v;
    for (uint8_t o : {2, 0, 2, 1}) {
        auto obj = std::make_shared<TVObj>();
        obj->Order = o;
        // Taken before the push, so Number is the object's original position. Orders 2, 0, 2, 1
        // then sort to positions 1, 3, 0, 2, with the two objects of order 2 still in sequence.
        obj->Number = int(v.size());
        v.push_back(obj);
    }
    SortObjectsByOrder(v);
    std::vector<int> numbers;
    for (auto& o : v) numbers.push_back(static_cast<TVObj*>(o.get())->Number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 0, 2}));
}

// The level falls by one each time the current denominator passes 2, 4, 8 and 16 times the nominal
// one. A current scale of 1000 means 1:100000, exactly twice 1:50000, and still gets level 4;
// 1000.02 is just past the limit and gets 3. Each limit belongs to the more detailed level, and
// beyond 16 times the level stays at 0.
TEST(Map, DetailLevel) {
    struct Case {
        double currentScale;
        int level;
    };
    // Nominal scale 50000; the current scale is the denominator / 100.
    const Case cases[] = {{1000.0, 4}, {1000.02, 3}, {2000.0, 3}, {4000.0, 2}, {8000.0, 1}, {8000.02, 0}};
    for (const Case& c : cases) {
        TF20Map m;
        m.Scale = 50000;
        m.Param->CurrentScale = c.currentScale;
        EXPECT_EQ(m.GetDetailLevel(), c.level) << c.currentScale;
    }
}

// The test is for overlap with closed edges: a node that starts exactly at x = 100 counts as
// visible, one at 100.5 does not. The covering case matters because none of that node's corners
// lies in the view, so a check of corners alone would miss it.
TEST(Map, IsInView) {
    struct Case {
        const char* name;
        TRectD bounds;
        bool inView;
    };
    const Case cases[] = {
        {"inside", TRectD(10.0, 10.0, 20.0, 20.0), true},
        {"covering", TRectD(-10.0, -10.0, 200.0, 200.0), true},
        {"touching the east edge", TRectD(100.0, 10.0, 120.0, 20.0), true},
        {"east of it", TRectD(100.5, 10.0, 120.0, 20.0), false},
        {"west of it", TRectD(-20.0, 10.0, -0.5, 20.0), false},
        {"south of it", TRectD(10.0, -20.0, 20.0, -1.0), false},
        {"north of it", TRectD(10.0, 101.0, 20.0, 120.0), false},
        {"across a corner", TRectD(90.0, 90.0, 110.0, 110.0), true},
    };
    TF20Map m;
    m.Param->VisibleRect = TRectD(0.0, 0.0, 100.0, 100.0);
    TReg region;
    region.Param.VisibleRect = TRectD(0.0, 0.0, 100.0, 100.0);
    for (const Case& c : cases) {
        // The node is not inserted anywhere; the answer depends on its bounds and on the view held
        // by the map or region that is asked.
        TPlane node;
        node.Bounds = c.bounds;
        EXPECT_EQ(m.IsInView(&node), c.inView) << c.name;
        EXPECT_EQ(region.IsInView(&node), c.inView) << c.name;
    }
    EXPECT_FALSE(m.IsInView(nullptr));
}

// Screen y runs downwards and map y upwards. Screen (10, 90) is therefore map (1010, 2010), inside
// the bounds, answer 1; (90, 10) is (1090, 2090), outside, answer 0; (50, 60) is (1050, 2040),
// exactly on the east edge, answer 2.
TEST(Map, ScreenToMap) {
    TF20Map m;
    m.Param->ScreenRect = TRectD(0.0, 0.0, 100.0, 100.0);
    m.Param->VisibleRect = TRectD(1000.0, 2000.0, 1100.0, 2100.0);
    m.Param->PixelsPerUnit = 1.0;
    m.Bounds = TRectD(1000.0, 2000.0, 1050.0, 2050.0);
    struct Case {
        double sx, sy;
        int answer;
    };
    const Case cases[] = {{10, 90, 1}, {90, 10, 0}, {50, 60, 2}};
    for (const Case& c : cases) {
        TPnt p;
        EXPECT_EQ(m.ScreenToMap(TPnt(c.sx, c.sy), &p), c.answer) << c.sx;
    }
}

// A map with two planes where one pixel is one map unit and the view equals the screen. The
// vertical flip leaves the centre in place, so screen (500, 500) is also map (500, 500), the point
// where the lines of the tests cross. The map owns the planes; low and high are only borrowed
// pointers.
struct HitMap {
    HitMap() {
        map.StorageFlags = kMemoryOnlyFlags;
        map.Param->ScreenRect = TRectD(0.0, 0.0, 1000.0, 1000.0);
        map.Param->VisibleRect = TRectD(0.0, 0.0, 1000.0, 1000.0);
        map.Param->PixelsPerUnit = 1.0;
        map.Param->CurrentScale = 10.0;  // tol 1
        low = AddPlane(map, "1", "low", 1);
        high = AddPlane(map, "2", "high", 1);
    }
    TF20Map map;
    TPlane* low = nullptr;
    TPlane* high = nullptr;
};

TEST(MapHitTest, FindsCopiesSortedByOrder) {
    HitMap h;
    TVObj* a = AddLine(*h.high, {0, 500, 1000, 500});
    // Both planes have order 1, so the expected sequence rests on the orders of the objects: b
    // with 2 comes before a with 5.
    a->Order = 5;
    TVObj* b = AddLine(*h.low, {500, 0, 500, 1000});
    b->Order = 2;
    AddLine(*h.low, {0, 0, 10, 10});  // far away
    std::vector<std::shared_ptr<TObj>> found;
    ASSERT_EQ(h.map.FindObjectsAt(TPnt(500, 500), found), 2);
    EXPECT_EQ(static_cast<TVObj*>(found[0].get())->Number, b->Number);
    EXPECT_EQ(static_cast<TVObj*>(found[1].get())->Number, a->Number);
    // The results are copies: cutting the found object down to one point must leave the original b
    // with its two. The temporary vector lives until the end of the statement, long enough for the
    // call to read it.
    static_cast<TVObj*>(found[0].get())->SetPoints(1, std::vector<double>{1, 1}.data());
    EXPECT_EQ(b->Count, 2);
    EXPECT_NE(found[0].get(), b);

    // A hidden plane and a deleted plane are both left out of the search, so the count drops from
    // two to one and then to none although the lines are still there.
    h.high->Visible = 0;
    found.clear();
    EXPECT_EQ(h.map.FindObjectsAt(TPnt(500, 500), found), 1);
    h.low->Deleted = 1;
    found.clear();
    EXPECT_EQ(h.map.FindObjectsAt(TPnt(500, 500), found), 0);
}

TEST(MapHitTest, NoScreenNoSearch) {
    HitMap h;
    AddLine(*h.low, {0, 500, 1000, 500});
    // A screen rectangle without width or height ends the search with nothing found, even though
    // the line passes right through the point.
    h.map.Param->ScreenRect = TRectD(5.0, 5.0, 5.0, 5.0);
    std::vector<std::shared_ptr<TObj>> found;
    EXPECT_EQ(h.map.FindObjectsAt(TPnt(500, 500), found), 0);
    EXPECT_TRUE(found.empty());
}

// --- serialised form ---

TEST(Map, RoundTripIntoMemoryOnlyMap) {
    struct Case {
        const char* name;
        TF20Map* (*make)();
    };
    const Case cases[] = {
        {"vector map", [] { return new TF20Map; }},
        {"user map", [] { return static_cast<TF20Map*>(new TOtoMap); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TF20Map> from(c.make());
        from->StorageFlags = kMemoryOnlyFlags;
        TPlane* p1 = AddPlane(*from, "10000000", "first", 2);
        TPlane* p2 = AddPlane(*from, "20000000", "second", 1);
        AddLine(*p1, {100, 100, 105, 105})->SemText = "9:a/";
        // One tactical object next to a plain one in the same plane, so both object kinds pass
        // through the serialised form.
        AddLine(*p2, {101, 101, 102, 102, 103, 101}, true);
        AddLine(*p2, {104, 104, 106, 106});
        // The points were set after the objects went into the planes, so the bounds are brought up
        // to date before they are written.
        p1->RecalcBounds();
        p2->RecalcBounds();
        std::vector<char> buf = SerialOf(*from);
        EXPECT_EQ(int(buf.size()), from->GetSerialSize()) << c.name;

        std::unique_ptr<TF20Map> to(c.make());
        to->StorageFlags = kMemoryOnlyFlags;
        // A successful read replaces what the map held: this plane must be gone, leaving just the
        // two that were read.
        AddPlane(*to, "99999999", "old");
        ASSERT_EQ(to->Deserialize(buf.data(), int(buf.size())), int(buf.size())) << c.name;
        ASSERT_EQ(to->Size(), 2) << c.name;
        EXPECT_EQ(static_cast<TPlane*>(to->At(0))->Name, "first");
        EXPECT_EQ(static_cast<TPlane*>(to->At(1))->Size(), 2);
        EXPECT_EQ(static_cast<TVObj*>(static_cast<TPlane*>(to->At(0))->At(0))->SemText, "9:a/");
        // Writing the copy again and comparing all bytes also covers the serialised fields that
        // have no check of their own here.
        EXPECT_EQ(SerialOf(*to), buf) << c.name;
    }
}

// A raster map may hold a tactical plane, a vector map may not. When a vector map meets one in the
// data it stops there without an error, keeps the planes read so far and returns the number of
// bytes used. That differs from an unknown plane type, which fails the whole read.
TEST(Map, TacticalPlaneEndsTheReading) {
    TImMap from(nullptr);
    AddPlane(from, "1", "plain");
    TOtoPlane* tac = new TOtoPlane;
    ASSERT_EQ(from.Insert(tac, -1), tac);
    AddPlane(from, "3", "after");
    std::vector<char> buf = SerialOf(from);

    TF20Map vector;
    vector.StorageFlags = kMemoryOnlyFlags;
    int read = vector.Deserialize(buf.data(), int(buf.size()));
    // More than the four bytes of the plane count were used, so the first plane was really read;
    // the plane after the tactical one was not reached.
    EXPECT_GT(read, 4);
    EXPECT_LT(read, int(buf.size()));
    EXPECT_EQ(vector.Size(), 1);

    TImMap raster(nullptr);
    EXPECT_EQ(raster.Deserialize(buf.data(), int(buf.size())), int(buf.size()));
    ASSERT_EQ(raster.Size(), 3);
    EXPECT_EQ(raster.At(1)->Type, kObjOtoPlane);
}

TEST(MapInput, MalformedBuffersAreRefused) {
    TF20Map from;
    from.StorageFlags = kMemoryOnlyFlags;
    AddLine(*AddPlane(from, "1", "a"), {0, 0, 1, 1});
    AddLine(*AddPlane(from, "2", "b"), {0, 0, 1, 1}, true);
    const std::vector<char> good = SerialOf(from);

    struct Case {
        const char* name;
        void (*spoil)(std::vector<char>&);
    };
    // The buffer opens with a four-byte plane count, followed at byte 4 by the type of the first
    // plane. The good buffer holds two planes, so a count of 3 asks for one that is not there, and
    // a length of 3 cuts into the count itself.
    const Case cases[] = {
        {"negative plane count",
         [](std::vector<char>& b) { bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()), -2); }},
        {"huge plane count",
         [](std::vector<char>& b) { bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()), 0x40000000); }},
        {"one plane too many",
         [](std::vector<char>& b) { bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()), 3); }},
        {"unknown plane type", [](std::vector<char>& b) { b[4] = 5; }},
        {"cut short", [](std::vector<char>& b) { b.resize(b.size() - 3); }},
        {"count only", [](std::vector<char>& b) { b.resize(3); }},
    };
    for (const Case& c : cases) {
        std::vector<char> buf = good;
        c.spoil(buf);
        TF20Map to;
        to.StorageFlags = kMemoryOnlyFlags;
        // A refused read must leave the map as it was. The plane put in beforehand shows that
        // nothing is cleared or half loaded before the error is returned.
        AddPlane(to, "7", "kept");
        EXPECT_EQ(to.Deserialize(buf.data(), int(buf.size())), kErrFormat) << c.name;
        ASSERT_EQ(to.Size(), 1) << c.name;
        EXPECT_EQ(static_cast<TPlane*>(to.At(0))->Name, "kept") << c.name;
    }
    TF20Map empty;
    // An empty buffer is not an error: it reads zero bytes.
    EXPECT_EQ(empty.Deserialize(good.data(), 0), 0);
    // Every shorter prefix has to be refused, wherever the cut falls, because the count still
    // promises two full planes.
    for (size_t len = 1; len < good.size(); ++len) {
        std::vector<char> cut(good.begin(), good.begin() + long(len));
        TF20Map to;
        to.StorageFlags = kMemoryOnlyFlags;
        ASSERT_EQ(to.Deserialize(cut.data(), int(cut.size())), kErrFormat) << len;
    }
    // The fixed seed makes each round repeatable. Changed bytes may still form a readable map, so
    // either outcome is accepted, but a successful read must report a count between 1 and the
    // buffer length.
    std::mt19937 rng(4242);
    for (int round = 0; round < 2000; ++round) {
        std::vector<char> buf = good;
        for (int f = 0; f < 3; ++f) buf[rng() % buf.size()] = char(rng());
        TF20Map to;
        to.StorageFlags = rng() % 2 ? kMemoryOnlyFlags : 0;
        int r = to.Deserialize(buf.data(), int(buf.size()));
        ASSERT_TRUE(r == kErrFormat || (r > 0 && r <= int(buf.size()))) << r;
    }
}

// --- copies ---

// A FILE that counts how often it is closed.
struct CountedFile {
    // Reading reports end of file at once and writing claims to take all n bytes, so neither ever
    // fails and no real file is needed.
    static ssize_t Read(void*, char*, size_t) { return 0; }
    static ssize_t Write(void*, const char*, size_t n) { return ssize_t(n); }
    // The cookie is the test's own counter. It has to outlive the stream, because closing the
    // stream writes to it.
    static int Close(void* cookie) {
        ++*static_cast<int*>(cookie);
        return 0;
    }
    static FILE* Open(int* closes) {
        cookie_io_functions_t io{};
        io.read = Read;
        io.write = Write;
        io.close = Close;
        return fopencookie(closes, "r+", io);
    }
};

TEST(MapCopy, SharedFilesCloseOnceWithTheLastCopy) {
    struct Case {
        const char* name;
        bool destroySourceFirst;
        bool closeInBetween;
    };
    const Case cases[] = {
        {"source goes first", true, false},
        {"copy goes first", false, false},
        {"records closed by the source while the copy lives", true, true},
    };
    // Clone hands the copy the same FILE pointers. Whichever map goes first, the streams must stay
    // open for the other, and at the end each counter must read exactly 1: 0 would be a leak and 2
    // a double close.
    for (const Case& c : cases) {
        int rec = 0, met = 0, sem = 0;
        auto source = std::make_unique<TF20Map>();
        source->RecFile = CountedFile::Open(&rec);
        source->MetricFile = CountedFile::Open(&met);
        source->SemFile = CountedFile::Open(&sem);
        auto copy = std::unique_ptr<TF20Map>(static_cast<TF20Map*>(source->Clone()));
        EXPECT_EQ(copy->MetricFile, source->MetricFile) << c.name;
        if (c.closeInBetween) {
            // The arguments select the record, metric and semantic files in that order. The source
            // drops its own pointer, but the stream remains open since the copy still uses it.
            source->CloseFiles(true, false, false);
            EXPECT_EQ(source->RecFile, nullptr);
            EXPECT_EQ(rec, 0) << c.name;
            EXPECT_GE(std::fputs("x", copy->RecFile), 0) << c.name;
        }
        if (c.destroySourceFirst) {
            source.reset();
            EXPECT_EQ(met, 0) << c.name;
            EXPECT_GE(std::fputs("x", copy->MetricFile), 0) << c.name;
            copy.reset();
        } else {
            copy.reset();
            EXPECT_EQ(met, 0) << c.name;
            source.reset();
        }
        EXPECT_EQ(rec, 1) << c.name;
        EXPECT_EQ(met, 1) << c.name;
        EXPECT_EQ(sem, 1) << c.name;
    }
}

TEST(MapCopy, CloseFilesAloneAndNotOpen) {
    int closes = 0;
    TF20Map m;
    m.MetricFile = CountedFile::Open(&closes);
    m.CloseFiles(true, false, true);  // not the metric file; the others are not open
    EXPECT_EQ(closes, 0);
    EXPECT_NE(m.MetricFile, nullptr);
    // No copy shares the file, so it closes at once. The pointer becomes null, which is what makes
    // the later call for all three files harmless.
    m.CloseFiles(false, true, false);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(m.MetricFile, nullptr);
    m.CloseFiles(true, true, true);
    EXPECT_EQ(closes, 1);
}

TEST(MapCopy, CopiesOfEveryKind) {
    TOtoMap u;
    u.SheetName = "N-37-1";
    u.FileName = "/maps/a.ppc";
    u.Scale = 100000;
    u.SheetRect = TRectD(1.0, 1.0, 2.0, 2.0);
    u.Corners[3] = 7.0;
    u.Attr1 = 9;
    u.TimeText = "10.00.00";
    u.LastNumber = 33;
    u.StorageFlags = kMemoryOnlyFlags;
    u.Passport->Position = 4;
    AddPlane(u, "1", "p");
    // A clone takes over the descriptive fields but not everything: the scale and sheet rectangle
    // return to their defaults and the planes stay behind. Style and Param are shared with the
    // source, while the passport is a separate copy, so a change to it does not reach the other
    // map.
    std::unique_ptr<TObj> c(u.Clone());
    TOtoMap* copy = dynamic_cast<TOtoMap*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Type, kObjUserMap);
    EXPECT_EQ(copy->SheetName, "N-37-1");
    EXPECT_EQ(copy->GetFileName(), "/maps/a.ppc");
    EXPECT_EQ(copy->Scale, 0);
    EXPECT_EQ(copy->SheetRect, TRectD());
    EXPECT_EQ(copy->Corners[3], 7.0);
    EXPECT_EQ(copy->Attr1, 9);
    EXPECT_EQ(copy->TimeText, "10.00.00");
    EXPECT_EQ(copy->LastNumber, 33);
    EXPECT_EQ(copy->StorageFlags, kMemoryOnlyFlags);
    EXPECT_EQ(copy->Size(), 0);
    EXPECT_EQ(copy->Style, u.Style);  // borrowed records are shared
    EXPECT_EQ(copy->Param, u.Param);
    ASSERT_NE(copy->Passport, u.Passport);
    EXPECT_EQ(copy->Passport->Position, 4);

    TImMap r(nullptr, 4, 4);
    r.Text = "photo";
    std::unique_ptr<TObj> rc(r.Clone());
    EXPECT_EQ(rc->Type, kObjRaster);
    // The clone of a raster map keeps the raster type code but is not a TImMap object. Code that
    // gets a map by cloning cannot choose its cast by Type alone.
    EXPECT_EQ(dynamic_cast<TImMap*>(rc.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMap*>(rc.get()), nullptr);

    // A copy keeps the records it borrows alive after its source has gone.
    std::unique_ptr<TObj> survivor;
    {
        TF20Map source;
        source.Style->Opacity() = 77;
        survivor.reset(source.Clone());
    }
    EXPECT_EQ(static_cast<TMap*>(survivor.get())->Style->Opacity(), 77);
    // A region cannot be cloned and answers with null, so callers of Clone have to check the
    // result.
    EXPECT_EQ(TReg().Clone(), nullptr);
}

TEST(Region, SheetsShareTheRegionRecords) {
    TReg region;
    TF20Map* sheet = new TF20Map;
    // Style and Param are members of the region, so the sheet can only borrow them and must not
    // free them when it is removed. A change made through the region shows in the sheet at once.
    sheet->Style = &region.Style;
    sheet->Param = &region.Param;
    ASSERT_EQ(region.Insert(sheet, -1), sheet);
    region.Style.Opacity() = 10;
    EXPECT_EQ(sheet->Style->Opacity(), 10);
    EXPECT_EQ(region.GetFileName(), "");
    EXPECT_EQ(region.Remove(0, true), 0);
    EXPECT_EQ(region.Size(), 0);
}

}  // namespace

}  // namespace test_maps_cases
